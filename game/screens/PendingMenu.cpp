/*
 * Stands in for an unfinished screen: a MenuLayer whose only content is a navigation bar with a
 * localized title, and whose back key slides it out to a fixed screen index.
 */
#include "game/screens/PendingMenu.h"

#include "game/ui/LocalizeManager.h"

#include <new>

PendingMenu* PendingMenu::create(const std::string& titleKey, const std::string& title, int backTo)
{
    auto* menu = new (std::nothrow) PendingMenu();
    if (menu != nullptr && menu->init()) {
        // Set only after init succeeds; initMenus reads them later when the screen is built.
        menu->titleKey_ = titleKey;
        menu->title_ = title;
        menu->backTo_ = backTo;
        menu->setSlideCounter(-1);
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

void PendingMenu::initMenus()
{
    // The bar is added once; later calls run only the base step.
    if (!areMenusBuilt()) {
        addNavigationBar(
            LocalizeManager::getInstance()->getString(titleKey_.c_str(), title_.c_str()),
            LocalizeManager::indexOfKey(titleKey_));
    }
    MenuLayer::initMenus();
}

void PendingMenu::onKeyBack()
{
    // The index is copied so the lambda carries it, rather than reading the member when the slide
    // ends.
    const int backTo = backTo_;
    slideOutToRightThen([this, backTo] { switchToMenu(backTo); });
}
