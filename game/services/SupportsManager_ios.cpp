/*
 * Builds and opens the support FAQ page: install stores the platform id and keeps the host only if
 * isHostName accepts it, and faqUrl joins that host to the fixed FAQ path. showFaqs hands the
 * address to the application's URL opener; an empty host means no page.
 */
#include "game/services/SupportsManager_ios.h"
#include "engine/foundation/Lasting.h"

#include "engine/foundation/Log.h"
#include "engine/platform/Application.h"

#include <cctype>

namespace {

// The FAQ page under the service's host, with the privacy and user-type settings the game
// opens it with.
constexpr const char* kFaqPath = "/faq?fullPrivacy=1&userType=vip";

}  // namespace

SupportsManager_ios* SupportsManager_ios::getInstance()
{
    static engine::Lasting<SupportsManager_ios> instance;
    return instance.get();
}

bool SupportsManager_ios::isHostName(const std::string& text)
{
    // An empty text or one that starts with a dot or dash is refused before the loop, so "-a" and
    // ".a" fail while "a.b-c" passes.
    if (text.empty() || text.front() == '.' || text.front() == '-') {
        return false;
    }
    for (char c : text) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127, which are then
        // refused like any other non-alphanumeric byte.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') {
            return false;
        }
    }
    return true;
}

void SupportsManager_ios::install(const std::string& platformId, const std::string& domain)
{
    platformId_ = platformId;
    domain_ = isHostName(domain) ? domain : std::string();
    // Logs only when a non-empty host was refused; an empty domain clears the host quietly.
    if (!domain.empty() && domain_.empty()) {
        engine::log("SupportsManager_ios::install: refused the support host");
    }
}

std::string SupportsManager_ios::faqUrl() const
{
    return domain_.empty() ? std::string() : "https://" + domain_ + kFaqPath;
}

bool SupportsManager_ios::showFaqs()
{
    const std::string url = faqUrl();
    engine::Application* application = engine::Application::getInstance();
    if (url.empty() || application == nullptr) {
        engine::log("SupportsManager_ios::showFaqs: no support page");
        return false;
    }
    // The result is whatever the application's openURL reports.
    return application->openURL(url);
}

void showSupportFaqs()
{
    // The result of showFaqs is dropped here.
    SupportsManager_ios::getInstance()->showFaqs();
}
