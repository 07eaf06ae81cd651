#pragma once

#include "engine/foundation/Color.h"
#include "engine/foundation/Vec2.h"
#include "engine/scene/MenuItem.h"

#include <string>

class LocalizeLabel;

// An image button (three sprite frames) with a bold localised caption (child tag kCaptionTag)
// and an optional "new" badge (child tag kBadgeTag). An empty disabled frame gives no disabled
// image.
class MenuButton : public engine::MenuItemSprite {
public:
    static constexpr int kCaptionTag = 0;
    static constexpr int kBadgeTag = 1;
    static constexpr float kDefaultFontSize = 18;
    static constexpr const char* kBadgeFrame = "new_puzzle_pack";

    // Caption centred on the image.
    static MenuButton* create(const std::string& normal, const std::string& selected,
                              const std::string& disabled, const std::string& caption,
                              const Callback& callback, float fontSize = kDefaultFontSize);
    // The selected image serves as the disabled image too.
    static MenuButton* create(const std::string& normal, const std::string& selected,
                              const std::string& caption, const Callback& callback);
    // With captionBeside the caption sits right of the image and is part of the touch area.
    static MenuButton* createWithSideCaption(const std::string& normal,
                                             const std::string& selected,
                                             const std::string& disabled,
                                             const std::string& caption, bool captionBeside,
                                             const Callback& callback,
                                             float fontSize = kDefaultFontSize);
    // Caption centre-aligned, a little above the middle.
    static MenuButton* createWithCenteredCaption(const std::string& normal,
                                                 const std::string& selected,
                                                 const std::string& disabled,
                                                 const std::string& caption,
                                                 const Callback& callback,
                                                 float fontSize = kDefaultFontSize);
    // An icon at the left end; the caption centred when captionAnchor is (0.5, 0.5), else placed
    // after the icon with that anchor.
    static MenuButton* createWithIcon(const std::string& normal, const std::string& selected,
                                      const std::string& disabled, const std::string& caption,
                                      const std::string& icon, const engine::Vec2& captionAnchor,
                                      const Callback& callback,
                                      float fontSize = kDefaultFontSize);

    void setCaptionStringIndex(int id);
    void setCaptionColor(const engine::Color3B& colour);
    void setCaptionShadow(const engine::Color4B& colour, const engine::Size& offset);
    void addNewBadge();
    void setBadgeVisible(bool visible);
    LocalizeLabel* getCaption() const;

protected:
    MenuButton() = default;
    ~MenuButton() override = default;

    enum class Layout { kCentred, kBeside, kCentreAligned, kIcon };
    bool initButton(const std::string& normal, const std::string& selected,
                    const std::string& disabled, const std::string& caption, Layout layout,
                    const std::string& icon, const engine::Vec2& captionAnchor,
                    const Callback& callback, float fontSize);

private:
    static MenuButton* make(const std::string& normal, const std::string& selected,
                            const std::string& disabled, const std::string& caption, Layout layout,
                            const std::string& icon, const engine::Vec2& captionAnchor,
                            const Callback& callback, float fontSize);
};
