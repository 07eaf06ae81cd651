/*
 * Builds the shared dialog panel. initWithTitle runs the dialog's own init, centres the panel
 * frame on the visible screen and makes the panel the dialog's content, then puts the title label
 * near its top edge. Subclasses lay out their content inside that panel afterwards.
 */
#include "game/ui/BaseDialog.h"

#include "engine/foundation/Director.h"
#include "engine/platform/FontDefinition.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

using namespace engine;

namespace {

// The title's distance below the panel's top edge, in points.
constexpr float kTitleDrop = 20, kTitleDropTablet = 18;

}  // namespace

bool BaseDialog::initWithTitle(const std::string& title)
{
    if (!init(true)) {
        return false;
    }
    Node* panel = uienv::frameSprite(kPanelFrame);
    const Size visible = Director::getInstance()->getVisibleSize();
    panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(panel);
    // Subclasses read the panel back as content_, so this must come before they lay anything out.
    setContent(panel);
    const Size size = panel->getContentSize();
    // On a 200-point-high panel, the title sits at y 180 on phones and 182 on tablets.
    titleY_ = size.height - (uienv::isTablet() ? kTitleDropTablet : kTitleDrop);
    titleLabel_ = LocalizeLabel::create(title, true, Size(), static_cast<int>(TextHAlignment::LEFT),
                                        static_cast<int>(TextVAlignment::TOP), kTitleSize);
    titleLabel_->setPosition(size.width / 2, titleY_);
    panel->addChild(titleLabel_);
    return true;
}

void BaseDialog::setTitlePosition(const Vec2& position)
{
    // Before initWithTitle has run there is no label, and the call does nothing.
    if (titleLabel_ != nullptr) {
        titleLabel_->setPosition(position);
    }
}
