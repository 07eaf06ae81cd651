/*
 * Builds a modal panel that asks the player to accept the privacy policy and terms of use, then
 * closes itself with a result code. create() refuses a missing parent, runs init() and shows the
 * dialog over that parent. init() lays out the title, an icon, the body text, two link items with
 * a conjunction between them, and an accept button, all inside one menu registered as the dialog's
 * buttons. The link handlers open a web page and leave the dialog up. Only the accept handler and
 * the back key set a result and dismiss.
 */
#include "game/screens/PolicyDialog.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/screens/MenuScreen.h"
#include "game/services/BuildSettings.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"

#include <new>

using namespace engine;

namespace {

// The language whose longer texts need the title larger and the link row lower.
constexpr int kTightLanguage = 13;
const Color3B kLinkColour(88, 155, 255);
constexpr int kLinkFontSize = 15;
constexpr const char* kLinkFont = "Helvetica-Bold";

// Top-aligned localized label with the given box and horizontal alignment; an empty Size lets the
// label size itself to its text.
LocalizeLabel* text(const std::string& value, const Size& dimensions, TextHAlignment horizontal,
                    float size)
{
    return LocalizeLabel::create(value, true, dimensions, static_cast<int>(horizontal),
                                 static_cast<int>(TextVAlignment::TOP), size);
}

void openPage(const char* url)
{
    // No page is opened when there is no application instance.
    if (Application* application = Application::getInstance()) {
        application->openURL(url);
    }
}

}  // namespace

PolicyDialog* PolicyDialog::create(PVLayer* parent, int tag, PVDialogDelegate* delegate)
{
    // Checked before allocating, so a missing parent never leaves a half-built dialog behind.
    if (parent == nullptr) {
        return nullptr;
    }
    auto* dialog = new (std::nothrow) PolicyDialog();
    if (dialog == nullptr || !dialog->init()) {
        delete dialog;
        return nullptr;
    }
    // Autoreleased before show(), so the parent it is shown in holds the dialog from then on.
    dialog->autorelease();
    dialog->show(parent, delegate, tag, 255, false);
    return dialog;
}

bool PolicyDialog::init()
{
    if (!PVDialog::init(true)) {
        return false;
    }
    // Only failure that aborts init; every later element is skipped on its own when it cannot be
    // created.
    Sprite* panel = menuscreen::sprite(kPanelFrame);
    if (panel == nullptr) {
        return false;
    }
    const Size win = Director::getInstance()->getWinSize();
    panel->setPosition(Vec2(win.width / 2, win.height / 2));
    addChild(panel);
    setContent(panel);

    LocalizeManager* texts = LocalizeManager::getInstance();
    // The tight language gets the larger font, a slightly higher title and a lower link row.
    const bool tight = texts->getCurrentLanguageId() == kTightLanguage;
    const bool tablet = menuscreen::isTablet();
    const Size p = panel->getContentSize();
    const float fontSize = tight ? 19 : 18;

    titleLabel_ = text(texts->getString(kPolicyTitle, "STR_POLICY_TITLE"), Size(),
                       TextHAlignment::LEFT, fontSize);
    // Example: a 300-point panel on a phone in any other language puts the title at 300 - 44 =
    // 256; on a tablet in the tight language it is at 256 + 18 + 2 = 276.
    titleY_ = p.height - 44 + (tablet ? 18 : 0) + (tight ? 2 : 0);
    if (titleLabel_ != nullptr) {
        titleLabel_->setPosition(Vec2(p.width / 2, titleY_));
        titleLabel_->setColor(Color3B::WHITE);
        titleLabel_->enableShadow(Color4B(64, 64, 64, 255), Size(-1, 1), 0);
        panel->addChild(titleLabel_);
    }
    if (Sprite* icon = menuscreen::sprite("icon_disconnect")) {
        const Size size = icon->getContentSize();
        icon->setScale(0.8f);
        icon->setPosition(Vec2(p.width - 0.6f * size.width,
                               p.height - (tablet ? 0.53f : 0.95f) * size.height));
        panel->addChild(icon);
    }
    if (LocalizeLabel* body = text(texts->getString(kPolicyText1, "STR_POLICY_TEXT1"),
                                   Size(p.width - 20, p.height - 30), TextHAlignment::CENTER,
                                   fontSize)) {
        const float height = body->getContentSize().height;
        body->setPosition(Vec2(p.width / 2, p.height / 2 - (tablet ? 0.25f : 0.31f) * height));
        body->setColor(Color3B::WHITE);
        panel->addChild(body);
    }

    const float linkY = (tight ? 0.32f : 0.35f) * p.height;
    // These set the defaults for MenuItemFont items, so they must come before the two links are
    // created below.
    MenuItemFont::setFontSize(kLinkFontSize);
    MenuItemFont::setFontName(kLinkFont);
    float andWidth = 0;
    // The word between the links belongs to their English line: it is drawn in the links'
    // face and size, not switched to the language's own face (Thai draws it larger).
    if (Label* conjunction = Label::createWithSystemFont("and", kLinkFont, kLinkFontSize, Size(),
                                                         TextHAlignment::LEFT,
                                                         TextVAlignment::TOP)) {
        conjunction->setColor(Color3B::WHITE);
        conjunction->setPosition(Vec2(p.width / 2, linkY));
        panel->addChild(conjunction);
        // Stays 0 when the label cannot be made, and the links then close in on the middle.
        andWidth = conjunction->getContentSize().width;
    }
    Vector<MenuItem*> items;
    if (MenuItemFont* policy = MenuItemFont::create("Privacy Policy", [this](Ref* s) {
            policyButtonDidPress(s);
        })) {
        policy->setColor(kLinkColour);
        policy->setTag(kPolicyLinkTag);
        // Ends this link's right edge 0.9 conjunction widths left of the middle; the word is
        // centred there and covers half a width on each side, so the gap is 0.4 of its width. For
        // a 30-point word the gap is 12 points.
        policy->setPosition(
            Vec2(p.width / 2 - policy->getContentSize().width / 2 - 0.9f * andWidth, linkY));
        items.pushBack(policy);
    }
    if (MenuItemFont* terms = MenuItemFont::create("Terms of Use.", [this](Ref* s) {
            termsOfUseButtonDidPress(s);
        })) {
        terms->setColor(kLinkColour);
        terms->setTag(kTermsLinkTag);
        // Mirror of the policy link: its left edge starts 0.9 conjunction widths right of the
        // middle.
        terms->setPosition(
            Vec2(p.width / 2 + terms->getContentSize().width / 2 + 0.9f * andWidth, linkY));
        items.pushBack(terms);
    }
    if (MenuButton* accept = MenuButton::create(
            "btn_accept_continue", "btn_accept_continue_selected", "btn_accept_continue_selected",
            texts->getString(kPolicyAccept, "STR_POLICY_ACCEPT"),
            [this](Ref* s) { acceptButtonDidPress(s); }, fontSize)) {
        accept->setPosition(Vec2(p.width / 2, 0.1f * p.height));
        accept->setTag(kAcceptTag);
        items.pushBack(accept);
    }
    Menu* buttons = Menu::createWithArray(items);
    buttons->setPosition(Vec2());
    panel->addChild(buttons);
    // Registers the menu as the dialog's button menu, which handles the presses of all three
    // items.
    setButtonMenu(buttons);
    return true;
}

void PolicyDialog::policyButtonDidPress(Ref*)
{
    log("policyButtonDidPress");
    openPage(buildsettings::kPrivacyPolicyUrl);
}

void PolicyDialog::termsOfUseButtonDidPress(Ref*)
{
    log("termsOfUseButtonDidPress");
    openPage(buildsettings::kTermsOfUseUrl);
}

void PolicyDialog::acceptButtonDidPress(Ref* sender)
{
    menuscreen::click();
    auto* node = dynamic_cast<Node*>(sender);
    // Reports the pressed item's tag; the accept button carries kAcceptTag, which equals
    // kAccepted, and kAccepted is also used when the sender is not a Node.
    setResult(node != nullptr ? node->getTag() : kAccepted);
    dismiss();
}

void PolicyDialog::onKeyBack()
{
    // Back closes the dialog with its own code, so the delegate can tell it apart from acceptance.
    setResult(kBackKey);
    dismiss();
}
