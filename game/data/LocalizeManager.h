#pragma once

#include "engine/foundation/Ref.h"
#include "game/data/LocalizeStringId.h"

#include <string>
#include <vector>

namespace engine {
class __Dictionary;
}

// One language of "localizes.plist".
struct LanguageRecord {
    int id = -1;
    std::string name;              // the language's own name, for the language menu
    std::string suffix;            // a short language code; "th" selects the Thai font
    std::string localizeFileName;  // base name of the language's two string tables
};

// The languages, the current one (remembered in the user default "CURRENT_LANG") and the
// lookup of texts: the current language's platform and generic tables, then the first
// language's two tables, then the caller's English text.
class LocalizeManager : public engine::Ref {
public:
    static constexpr const char* kLanguageListFile = "localizes.plist";
    static constexpr const char* kCurrentLanguageKey = "CURRENT_LANG";
    // The language whose tables every lookup falls back to.
    static constexpr int kFallbackLanguageId = 0;

    // Made, initialised and kept for the life of the process on first use.
    static LocalizeManager* getInstance();
    // Forgets the instance so the next getInstance reads the language list again (tests).
    static void destroyInstance();

    // The string-table key of a string id; "" for reserved and out-of-range ids.
    static const char* getKey(int id);
    // The string id whose key is the text, or kStringIdCount when none is (or the text is empty).
    static int indexOfKey(const std::string& key);

    virtual int getCurrentLanguageId() const { return currentLanguageId_; }
    virtual std::string getPath() const { return path_; }
    virtual std::vector<LanguageRecord> getLanguages() const { return languages_; }
    // The text of the key, or the fallback (null counts as "") when no table has one.
    virtual std::string getString(const char* key, const char* fallback);
    // A counted phrase ("12 moves", "12 ходов", "12手") of the current language: the text of
    // "<base>_<form>" for the form its plural rule gives the count, else of "<base>_other", with
    // the count in the place of its "%d"; the fallback ("%d moves") when no table has either.
    std::string getCountedString(const std::string& base, long long count, const char* fallback);
    // The text of a string id; the fallback for reserved and out-of-range ids.
    std::string getString(int id, const char* fallback) { return getString(getKey(id), fallback); }
    // Makes a known language current and remembers it; an unknown id changes nothing. Returns the
    // record of the id (the first record for an unknown id).
    virtual LanguageRecord setLanguage(int id);

    // Appends the record unless its id is listed already; returns the number of languages.
    size_t addLanguage(const LanguageRecord& record);
    // The record with the id, else the first record; a record with id -1 when the list is empty.
    LanguageRecord getLanguageById(int id) const;
    // The position of the language in the list, or 0 when it is not listed.
    int indexOfLanguage(int id) const;
    // Reads "CURRENT_LANG" and makes it current, once; true on the first call.
    bool restoreLanguage();
    // True when the current language's suffix is exactly the text.
    bool isCurrentSuffix(const std::string& suffix) const;

protected:
    LocalizeManager() = default;
    ~LocalizeManager() override = default;

    virtual bool init();

    int currentLanguageId_ = 0;
    std::string path_;
    std::vector<LanguageRecord> languages_;  // file order, no duplicate ids
    bool restored_ = false;
};

// The manager the game uses: it holds the string tables as dictionaries.
class LocalizeManager_impl : public LocalizeManager {
public:
    // The platform word in the platform table's name, "<file>.ios.plist".
    static constexpr const char* kPlatformWord = "ios";

    std::string getString(const char* key, const char* fallback) override;
    LanguageRecord setLanguage(int id) override;

    engine::__Dictionary* getGenericTable() const { return genericTable_; }
    void setGenericTable(engine::__Dictionary* table);
    engine::__Dictionary* getPlatformTable() const { return platformTable_; }
    void setPlatformTable(engine::__Dictionary* table);
    engine::__Dictionary* getFallbackGenericTable() const { return fallbackGenericTable_; }
    void setFallbackGenericTable(engine::__Dictionary* table);
    engine::__Dictionary* getFallbackPlatformTable() const { return fallbackPlatformTable_; }
    void setFallbackPlatformTable(engine::__Dictionary* table);

protected:
    friend class LocalizeManager;
    LocalizeManager_impl() = default;
    ~LocalizeManager_impl() override;

private:
    // The language's platform or generic table; null when the file does not exist.
    engine::__Dictionary* loadTable(const LanguageRecord& record, bool platform) const;

    engine::__Dictionary* genericTable_ = nullptr;          // retained
    engine::__Dictionary* platformTable_ = nullptr;         // retained
    engine::__Dictionary* fallbackGenericTable_ = nullptr;  // retained
    engine::__Dictionary* fallbackPlatformTable_ = nullptr; // retained
    int genericLanguageId_ = -1;
    int platformLanguageId_ = -1;
};
