#pragma once

#include "game/ui/PVPopup.h"

#include <string>
#include <vector>

class LocalizeLabel;

// A panel of text pages with an optional title and a blinking "Tap to continue": each tap shows
// the next page; the tap on the last page dismisses it.
class MessagePopup : public PVPopup {
public:
    static constexpr const char* kPanelFrame = "dialog_tutorial";
    static constexpr const char* kTapFallback = "Tap to continue";

    static MessagePopup* create(const std::string& title, const std::vector<std::string>& pages,
                                const engine::Vec2& home, bool dimBackground);
    static MessagePopup* create(const std::string& title, const std::string& page,
                                const engine::Vec2& home, bool dimBackground);

    virtual bool init(const std::string& title, const std::vector<std::string>& pages,
                      const engine::Vec2& home, bool dimBackground);
    // The tap hint shows only while modal.
    void setModal(bool modal) override;
    void onTap() override;

    LocalizeLabel* getTitleLabel() const { return titleLabel_; }
    LocalizeLabel* getPageLabel() const { return pageLabel_; }
    LocalizeLabel* getTapLabel() const { return tapLabel_; }
    const std::vector<std::string>& getPages() const { return pages_; }

    using PVPopup::init;

protected:
    MessagePopup() = default;
    ~MessagePopup() override;

private:
    LocalizeLabel* titleLabel_ = nullptr;  // weak: a child of the panel
    LocalizeLabel* pageLabel_ = nullptr;   // weak: a child of the panel
    LocalizeLabel* tapLabel_ = nullptr;    // weak: a child of the panel
    std::vector<std::string> pages_;
    engine::Rect pageBox_;  // the page's box in the panel, where a page that fits is centred

    void layoutTexts();
};
