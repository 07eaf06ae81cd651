#pragma once

#include "engine/foundation/Lasting.h"

#include <string>

// The customer-support service on this platform: its FAQ page, opened with the desktop's URL
// opener. AppController installs it with the app's platform id and the service's host.
class SupportsManager_ios {
public:
    static SupportsManager_ios* getInstance();

    // The host must be a plain host name (letters, digits, dots and dashes); anything else
    // leaves the service without a page.
    void install(const std::string& platformId, const std::string& domain);
    bool isInstalled() const { return !domain_.empty(); }
    const std::string& getPlatformId() const { return platformId_; }
    // The FAQ page, or empty when the service has no page.
    std::string faqUrl() const;
    // Opens the FAQ page; false, logged, when there is none or it cannot be opened.
    bool showFaqs();

    static bool isHostName(const std::string& text);

private:
    friend class engine::Lasting<SupportsManager_ios>;
    SupportsManager_ios() = default;

    std::string platformId_;
    std::string domain_;
};

// What the settings menu calls.
void showSupportFaqs();
