#pragma once

#include "engine/scene/MenuItem.h"

#include <string>

// Which piece of a cell column a GameModeMenuItem is.
enum GameModeCellType : int {
    kGameModeCellTop = 0,
    kGameModeCellMiddle = 1,
    kGameModeCellBottom = 2,
};

// A table-cell style button, 70 points high: an icon, a title and a two-line subtitle, both
// localised, and a separator under every cell but the bottom one.
class GameModeMenuItem : public engine::MenuItemSprite {
public:
    static constexpr const char* kSeparatorFrame = "table_separator70";
    static constexpr int kIconTag = 1;
    static constexpr int kTitleTag = 2;
    static constexpr int kSubtitleTag = 3;

    static GameModeMenuItem* create(int cellType, const std::string& title, int titleStringIndex,
                                    const std::string& subtitle, int subtitleStringIndex,
                                    const std::string& icon, const Callback& callback);

protected:
    GameModeMenuItem() = default;
    ~GameModeMenuItem() override = default;
    bool init(int cellType, const std::string& title, int titleStringIndex,
              const std::string& subtitle, int subtitleStringIndex, const std::string& icon,
              const Callback& callback);
    using engine::Node::init;
};
