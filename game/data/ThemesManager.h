#pragma once

#include "engine/foundation/Color.h"
#include "game/services/RemoteConfigManager.h"
#include "game/services/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class __Dictionary;
}

// The looks of the board: reads the theme list "themes.plist" and each theme's dictionary, lets
// the remote "THEMES" text choose and order the themes offered, keeps the current theme's sprite
// sheets loaded (dropping the previous theme's) and answers the colour and image names of the
// current theme.
class ThemesManager : public Singleton<ThemesManager>, public RemoteConfigManagerDelegate {
public:
    static constexpr const char* kThemeListFile = "themes.plist";
    static constexpr const char* kRemoteThemesKey = "THEMES";
    // The theme used for an id that is not offered.
    static constexpr int kDefaultThemeId = 0;

    virtual int getCurrentThemeId() const { return currentThemeId_; }
    virtual int64_t getCurrentThemeIndex() const { return currentThemeIndex_; }
    // A flag the themes menu keeps here.
    virtual bool getThemeFlag() const { return themeFlag_; }
    virtual void setThemeFlag(bool flag) { themeFlag_ = flag; }
    // The remote configuration's answer: a non-empty "THEMES" text re-selects the themes.
    void callbackGetDataForKey(const std::string& key, const std::string& value) override;

    // Keeps, in the text's order, the themes named in the comma-separated text (names compared
    // ignoring case). A text naming no known theme keeps the current list.
    void sortThemesByRemoteConfig(const std::string& text);
    // Loads the theme's sheets and drops the previous theme's; an id not offered is remembered as
    // pending and the default theme is used instead.
    void setCurrentTheme(int id);

    size_t getThemeCount() const { return themes_.size(); }
    // Null when index is out of range.
    engine::__Dictionary* getThemeAtIndex(long index) const;
    // The theme whose sheets are loaded; null before any.
    engine::__Dictionary* getCurrentTheme() const { return loadedTheme_; }
    // -1 when no offered theme has the name (ignoring case) or the id.
    long indexOfThemeNamed(const std::string& name) const;
    engine::__Dictionary* getThemeNamed(const std::string& name) const;
    long indexOfTheme(int id) const;
    bool isNewTheme(int id) const;
    int getPendingThemeId() const { return pendingThemeId_; }

    // The current theme's text for the key, else the fallback.
    std::string getThemeString(const char* key, const char* fallback) const;
    // The current theme's "Color"; white without a current theme.
    engine::Color3B getThemeColor() const;
    // A theme's "Color": an array of three integers, "#RRGGBB" or "r,g,b"; white otherwise.
    static engine::Color3B themeColorOf(const engine::__Dictionary* theme);
    // base + "_" + the theme's "HintGuide", or base.
    std::string getHintGuideImage(const std::string& base) const;
    // The theme's "NavigateButton" + "-" + base, or base.
    std::string getNavigateButtonImage(const std::string& base) const;
    // The theme's "GameButton" + "-" + base, or base.
    std::string getGameButtonImage(const std::string& base) const;
    // "<GameButtonOverlay>_pause", "_hint", "_undo", "_reset"; empty without an overlay.
    std::vector<std::string> getGameButtonOverlayImages() const;

    // Every theme's "ID", "Name" and "Resources" entries, as read by this manager.
    static int themeIdOf(const engine::__Dictionary* theme);
    static std::string themeNameOf(const engine::__Dictionary* theme);

protected:
    friend class Singleton<ThemesManager>;
    ThemesManager() = default;
    ~ThemesManager() override;

    virtual bool init();

private:
    void readNewThemeIds(const engine::__Dictionary* list);
    bool readThemes(const engine::__Dictionary* list);
    void addTheme(engine::__Dictionary* theme);
    void registerRemoteConfig();
    void clearThemes();
    // The theme's text for the key, "" when absent.
    static std::string textOf(const engine::__Dictionary* theme, const char* key);
    static std::vector<std::string> resourcesOf(const engine::__Dictionary* theme);

    int currentThemeId_ = -1;
    int64_t currentThemeIndex_ = 0;
    bool themeFlag_ = false;
    std::vector<engine::__Dictionary*> themes_;   // each retained; display order
    std::vector<int> newThemeIds_;
    int pendingThemeId_ = -1;
    engine::__Dictionary* loadedTheme_ = nullptr;  // retained: the theme whose sheets are loaded
};
