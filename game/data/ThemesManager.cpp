/*
 * Loads the theme list and each theme dictionary at start-up, keeps them retained in display
 * order, and lets the remote "THEMES" text narrow and reorder them, first from its default value
 * and then from each callback. Selecting a theme swaps the sprite sheets in the shared frame
 * cache, and the colour and image-name accessors read only the theme whose sheets are loaded. The
 * list and the loaded theme are held separately: a remote re-sort can drop a theme from the list
 * while its sheets stay loaded until the next selection.
 */
#include "game/data/ThemesManager.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/__Array.h"
#include "engine/foundation/__String.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/__Dictionary.h"
#include "engine/scene/SpriteFrameCache.h"

#include <cctype>
#include <cstdlib>

using namespace engine;

namespace {

// The comma-separated parts of a text, untrimmed; "a,,b" gives three parts.
std::vector<std::string> splitAtCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // When no comma is left, comma is npos and substr takes the rest of the text, so the last
        // part is always pushed.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return parts;
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Stored into a colour byte as the theme files have always been read: the low 8 bits.
uint8_t lowByte(long value)
{
    // 300 gives 44 and -1 gives 255.
    return static_cast<uint8_t>(static_cast<unsigned long>(value) & 0xFFu);
}

std::string joined(const std::string& first, const char* separator, const std::string& second)
{
    return first + separator + second;
}

}  // namespace

ThemesManager::~ThemesManager()
{
    // Unregistered first so that no remote callback can re-sort the list while it is being
    // released.
    RemoteConfigManager::getInstance()->removeDelegate(this);
    clearThemes();
    if (loadedTheme_ != nullptr) {
        loadedTheme_->release();
        loadedTheme_ = nullptr;
    }
    log("ThemesManager released");
}

bool ThemesManager::init()
{
    currentThemeId_ = -1;
    pendingThemeId_ = -1;
    themeFlag_ = false;
    FileUtils* files = FileUtils::getInstance();
    // Only a missing list file fails init; a list with no readable theme still succeeds with no
    // themes.
    if (!files->isFileExist(kThemeListFile)) {
        log("ThemesManager::init: the bundle has no %s; the game cannot show any theme",
            kThemeListFile);
        return false;
    }
    __Dictionary* list = __Dictionary::createWithContentsOfFile(kThemeListFile);
    clearThemes();
    readNewThemeIds(list);
    if (!readThemes(list)) {
        log("ThemesManager::init: %s names no readable theme", kThemeListFile);
    }
    registerRemoteConfig();
    return true;
}

void ThemesManager::readNewThemeIds(const __Dictionary* list)
{
    const auto* ids = dynamic_cast<const __Array*>(list->objectForKey("NewThemesIDs"));
    if (ids == nullptr) {
        return;
    }
    for (int64_t i = 0; i < ids->count(); ++i) {
        if (const auto* id = dynamic_cast<const __String*>(ids->getObjectAtIndex(i))) {
            // An id that is not a number reads as 0 through atoi.
            newThemeIds_.push_back(std::atoi(id->getCString()));
        }
    }
}

bool ThemesManager::readThemes(const __Dictionary* list)
{
    const std::string path = list->valueForKey("Path")->getString();
    const auto* names = dynamic_cast<const __Array*>(list->objectForKey("Themes"));
    if (names == nullptr) {
        return false;
    }
    bool loaded = false;
    FileUtils* files = FileUtils::getInstance();
    for (int64_t i = 0; i < names->count(); ++i) {
        const auto* name = dynamic_cast<const __String*>(names->getObjectAtIndex(i));
        if (name == nullptr) {
            continue;
        }
        // An empty "Path" means theme file names are used as given.
        const std::string file = path.empty() ? name->getString() : path + "/" + name->getString();
        log("Loading Theme %s", file.c_str());
        if (!files->isFileExist(file)) {
            log("ThemesManager::readThemes: no theme file %s; the theme is skipped", file.c_str());
            continue;
        }
        __Dictionary* theme = __Dictionary::createWithContentsOfFile(file.c_str());
        // An empty dictionary is skipped like an unreadable file.
        if (theme == nullptr || theme->count() == 0) {
            log("ThemesManager::readThemes: %s is not a theme; it is skipped", file.c_str());
            continue;
        }
        addTheme(theme);
        loaded = true;
        log("Loaded Theme %s", file.c_str());
    }
    return loaded;
}

void ThemesManager::addTheme(__Dictionary* theme)
{
    if (theme == nullptr) {
        return;
    }
    // Retained because the dictionary comes autoreleased; clearThemes releases it again.
    theme->retain();
    themes_.push_back(theme);
}

void ThemesManager::registerRemoteConfig()
{
    RemoteConfigManager* remote = RemoteConfigManager::getInstance();
    remote->addDelegate(this);
    // The default value orders the themes at once; a fetched value later arrives through
    // callbackGetDataForKey.
    const std::string themes = remote->getDefaultValue(kRemoteThemesKey);
    log("Remote Config Theme is [%s]", themes.c_str());
    sortThemesByRemoteConfig(themes);
}

void ThemesManager::clearThemes()
{
    for (__Dictionary* theme : themes_) {
        theme->release();
    }
    themes_.clear();
}

void ThemesManager::callbackGetDataForKey(const std::string& key, const std::string& value)
{
    log("ThemesRC:callbackGetDataForKey %s Data= %s", key.c_str(), value.c_str());
    // An empty answer is ignored so that a failed fetch never empties the list.
    if (!value.empty() && key == kRemoteThemesKey) {
        sortThemesByRemoteConfig(value);
    }
}

void ThemesManager::sortThemesByRemoteConfig(const std::string& text)
{
    if (text.empty()) {
        return;
    }
    log("ThemesRC:sortThemesByRemoteConfig %s", text.c_str());
    std::vector<__Dictionary*> chosen;
    // Parts are not trimmed: "Dark, Light" looks up " Light" and misses a theme named "Light". A
    // name given twice adds the theme twice, retained once for each place.
    for (const std::string& part : splitAtCommas(text)) {
        log("Lookup %s themes", part.c_str());
        __Dictionary* theme = getThemeNamed(part);
        if (theme != nullptr) {
            chosen.push_back(theme);
            log("Added %s themes", part.c_str());
        } else {
            log("Not found %s themes", part.c_str());
        }
    }
    if (chosen.empty()) {
        log("ThemesManager::sortThemesByRemoteConfig: \"%s\" names no known theme; the list is "
            "kept",
            text.c_str());
        return;
    }
    // The chosen themes are retained before clearThemes releases the old list, since each of them
    // sits in it and could otherwise be freed.
    for (__Dictionary* theme : chosen) {
        theme->retain();
    }
    clearThemes();
    themes_ = chosen;
    // The list moved under the current theme: find its place again.
    const long index = indexOfTheme(currentThemeId_);
    // A current theme dropped by the text leaves the index at 0, though its sheets stay loaded.
    currentThemeIndex_ = index >= 0 ? index : 0;
}

void ThemesManager::setCurrentTheme(int id)
{
    if (id == currentThemeId_) {
        return;
    }
    // With id 7 not offered, 7 becomes pending and theme 0 is loaded instead, unless theme 0 is
    // already current.
    long index = indexOfTheme(id);
    if (index < 0) {
        pendingThemeId_ = id;
        id = kDefaultThemeId;
        if (id == currentThemeId_) {
            return;
        }
        index = indexOfTheme(id);
        if (index < 0) {
            log("ThemesManager::setCurrentTheme: neither theme %d nor the default theme is offered",
                pendingThemeId_);
            return;
        }
    }
    __Dictionary* theme = themes_[static_cast<size_t>(index)];
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The previous theme's sheets are removed before the new ones are added, so sheets both themes
    // name are loaded again rather than lost.
    if (loadedTheme_ != nullptr && loadedTheme_ != theme) {
        for (const std::string& sheet : resourcesOf(loadedTheme_)) {
            frames->removeSpriteFramesFromFile(sheet);
        }
    }
    for (const std::string& sheet : resourcesOf(theme)) {
        frames->addSpriteFramesWithFile(sheet);
    }
    // From here loadedTheme_ names the new theme, which every accessor below reads.
    assignRetained(loadedTheme_, theme);
    currentThemeId_ = id;
    currentThemeIndex_ = index;
}

__Dictionary* ThemesManager::getThemeAtIndex(long index) const
{
    if (index < 0 || static_cast<size_t>(index) >= themes_.size()) {
        return nullptr;
    }
    return themes_[static_cast<size_t>(index)];
}

long ThemesManager::indexOfThemeNamed(const std::string& name) const
{
    for (size_t i = 0; i < themes_.size(); ++i) {
        if (equalIgnoringCase(themeNameOf(themes_[i]), name)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

__Dictionary* ThemesManager::getThemeNamed(const std::string& name) const
{
    return getThemeAtIndex(indexOfThemeNamed(name));
}

long ThemesManager::indexOfTheme(int id) const
{
    for (size_t i = 0; i < themes_.size(); ++i) {
        if (themeIdOf(themes_[i]) == id) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

bool ThemesManager::isNewTheme(int id) const
{
    for (int newId : newThemeIds_) {
        if (newId == id) {
            return true;
        }
    }
    return false;
}

std::string ThemesManager::getThemeString(const char* key, const char* fallback) const
{
    // A missing theme, a missing key and an empty text all give the fallback; a null fallback
    // gives "".
    const std::string text = loadedTheme_ != nullptr ? textOf(loadedTheme_, key) : std::string();
    if (text.empty()) {
        return fallback != nullptr ? fallback : "";
    }
    return text;
}

Color3B ThemesManager::getThemeColor() const
{
    return themeColorOf(loadedTheme_);
}

Color3B ThemesManager::themeColorOf(const __Dictionary* theme)
{
    Color3B colour = Color3B::WHITE;
    if (theme == nullptr) {
        return colour;
    }
    const Ref* value = theme->objectForKey("Color");
    if (const auto* parts = dynamic_cast<const __Array*>(value)) {
        // An array of any other length keeps white; a non-text element reads as 0.
        if (parts->count() == 3) {
            uint8_t* channels[] = {&colour.r, &colour.g, &colour.b};
            for (int i = 0; i < 3; ++i) {
                const auto* part = dynamic_cast<const __String*>(parts->getObjectAtIndex(i));
                *channels[i] = lowByte(part != nullptr ? std::atoi(part->getCString()) : 0);
            }
        }
        return colour;
    }
    const auto* text = dynamic_cast<const __String*>(value);
    if (text == nullptr) {
        return colour;
    }
    const std::string& s = text->getString();
    if (!s.empty() && s[0] == '#') {
        // "#FF8000" gives 255, 128, 0; a shorter text after '#' keeps white, and unparsed hex
        // digits read as 0.
        if (s.size() >= 7) {
            colour.r = lowByte(std::strtol(s.substr(1, 2).c_str(), nullptr, 16));
            colour.g = lowByte(std::strtol(s.substr(3, 2).c_str(), nullptr, 16));
            colour.b = lowByte(std::strtol(s.substr(5, 2).c_str(), nullptr, 16));
        }
        return colour;
    }
    const std::vector<std::string> parts = splitAtCommas(s);
    // "10,20,30" gives those channels; extra parts are ignored and fewer than three keep white.
    if (parts.size() > 2) {
        colour.r = lowByte(std::atoi(parts[0].c_str()));
        colour.g = lowByte(std::atoi(parts[1].c_str()));
        colour.b = lowByte(std::atoi(parts[2].c_str()));
    }
    return colour;
}

std::string ThemesManager::getHintGuideImage(const std::string& base) const
{
    const std::string suffix = getThemeString("HintGuide", "");
    // Base "hint" with HintGuide "dark" gives "hint_dark".
    return suffix.empty() ? base : joined(base, "_", suffix);
}

std::string ThemesManager::getNavigateButtonImage(const std::string& base) const
{
    const std::string prefix = getThemeString("NavigateButton", "");
    // Base "back" with NavigateButton "blue" gives "blue-back".
    return prefix.empty() ? base : joined(prefix, "-", base);
}

std::string ThemesManager::getGameButtonImage(const std::string& base) const
{
    const std::string prefix = getThemeString("GameButton", "");
    return prefix.empty() ? base : joined(prefix, "-", base);
}

std::vector<std::string> ThemesManager::getGameButtonOverlayImages() const
{
    const std::string prefix = getThemeString("GameButtonOverlay", "");
    if (prefix.empty()) {
        return {};
    }
    return {joined(prefix, "_", "pause"), joined(prefix, "_", "hint"), joined(prefix, "_", "undo"),
            joined(prefix, "_", "reset")};
}

int ThemesManager::themeIdOf(const __Dictionary* theme)
{
    // A theme without a numeric "ID" reads as 0, the default theme's id.
    return std::atoi(textOf(theme, "ID").c_str());
}

std::string ThemesManager::themeNameOf(const __Dictionary* theme)
{
    return textOf(theme, "Name");
}

std::string ThemesManager::textOf(const __Dictionary* theme, const char* key)
{
    if (theme == nullptr || key == nullptr) {
        return std::string();
    }
    const auto* text = dynamic_cast<const __String*>(theme->objectForKey(key));
    return text != nullptr ? text->getString() : std::string();
}

std::vector<std::string> ThemesManager::resourcesOf(const __Dictionary* theme)
{
    std::vector<std::string> sheets;
    // theme must not be null; callers pass only themes from the list or the loaded one.
    const auto* list = dynamic_cast<const __Array*>(theme->objectForKey("Resources"));
    if (list == nullptr) {
        return sheets;
    }
    for (int64_t i = 0; i < list->count(); ++i) {
        if (const auto* sheet = dynamic_cast<const __String*>(list->getObjectAtIndex(i))) {
            sheets.push_back(sheet->getString());
        }
    }
    return sheets;
}
