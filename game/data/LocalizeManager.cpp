/*
 * Keeps the languages read from the language list file and the current language saved in the user
 * defaults, and looks up texts by key. getInstance builds the implementation, whose init reads the
 * list and then restores the saved language. The overriding setLanguage loads the current
 * language's platform and generic tables, and loads the fallback language's two tables once.
 * getString tries the current tables, then the fallback tables, then the caller's English, and
 * rejects a translation whose printf conversions differ from that reference. getCountedString
 * picks a plural form and formats the count through the same lookup.
 */
#include "game/data/LocalizeManager.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Value.h"
#include "engine/foundation/__String.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/__Dictionary.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/PluralRules.h"
#include "game/data/SummaryText.h"

#include <cctype>
#include <cstring>
#include <new>

using namespace engine;

namespace {

LocalizeManager* gInstance = nullptr;  // retained for the life of the process

// The text under key in the table; "" when the table or the key is missing.
std::string lookup(const __Dictionary* table, const char* key)
{
    if (table == nullptr) {
        return std::string();
    }
    const auto* text = dynamic_cast<const __String*>(table->objectForKey(key));
    return text != nullptr ? text->getString() : std::string();
}

// The printf conversions of a text ("%d", "%.2f", "%s", ...), "%%" left out.
std::vector<std::string> formatSpecifiers(const std::string& text)
{
    static const char* const kFlags = "-+ #0'";
    static const char* const kLengths = "hlLqjzt";
    static const char* const kConversions = "diouxXeEfFgGaAcspn@";
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        // j scans what follows the '%'. A '%' without a complete conversion after it adds nothing,
        // and the scan resumes at the next character.
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) != 0) ++j;
        // A positional argument such as "%1$d" keeps its digits and '$' in the specifier; without
        // a '$', j steps back so the digits are read as a width. Trace of "%1$-5.2f": position
        // "1$", flag '-', width and precision "5.2", conversion 'f', so "%1$-5.2f" is kept whole,
        // and "%5d" therefore differs from "%d" when lists are compared.
        if (j < text.size() && text[j] == '$') {
            ++j;
        } else {
            j = i + 1;
        }
        while (j < text.size() && std::strchr(kFlags, text[j]) != nullptr) ++j;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) != 0 ||
                                   text[j] == '*' || text[j] == '.')) {
            ++j;
        }
        while (j < text.size() && std::strchr(kLengths, text[j]) != nullptr) ++j;
        if (j < text.size() && std::strchr(kConversions, text[j]) != nullptr) {
            found.push_back(text.substr(i, j - i + 1));
            i = j;
        }
    }
    return found;
}

LanguageRecord readRecord(const ValueMap& entry)
{
    auto text = [&entry](const char* key) {
        auto found = entry.find(key);
        return found != entry.end() ? found->second.asString() : std::string();
    };
    LanguageRecord record;
    auto id = entry.find("ID");
    // An entry without "ID" gets id 0, which is kFallbackLanguageId; missing texts become "".
    record.id = id != entry.end() ? id->second.asInt() : 0;
    record.name = text("Name");
    record.suffix = text("Suffix");
    record.localizeFileName = text("LocalizeFileName");
    return record;
}

}  // namespace

LocalizeManager* LocalizeManager::getInstance()
{
    if (gInstance == nullptr) {
        auto* manager = new (std::nothrow) LocalizeManager_impl();
        if (manager == nullptr) {
            return nullptr;
        }
        // The pointer is stored before init, so a getInstance call made while init runs returns
        // this instance instead of building a second one. A failed allocation stores nothing, and
        // the next call tries again.
        gInstance = manager;
        // init runs after construction is complete, so the virtual setLanguage it reaches through
        // restoreLanguage is the override that loads the tables; its result is not checked.
        manager->init();
    }
    return gInstance;
}

void LocalizeManager::destroyInstance()
{
    LocalizeManager* instance = gInstance;
    gInstance = nullptr;
    if (instance != nullptr) {
        instance->release();
    }
}

const char* LocalizeManager::getKey(int id)
{
    if (id < 0 || id >= kStringIdCount) {
        return "";
    }
    return localizekeys::kKeys[id];
}

int LocalizeManager::indexOfKey(const std::string& key)
{
    // Reserved ids have the key "", so an empty key is turned away here rather than matching the
    // first reserved id in the loop.
    if (key.empty()) {
        return kStringIdCount;
    }
    for (int id = 0; id < kStringIdCount; ++id) {
        if (key == localizekeys::kKeys[id]) {
            return id;
        }
    }
    return kStringIdCount;
}

bool LocalizeManager::init()
{
    FileUtils* files = FileUtils::getInstance();
    // Without the list the language list stays empty, so getLanguageById gives a record with id -1
    // and no file name, no table loads, and every lookup ends at the caller's English;
    // restoreLanguage still runs.
    if (!files->isFileExist(kLanguageListFile)) {
        log("LocalizeManager::init: no %s; every text shows its English fallback",
            kLanguageListFile);
    } else {
        ValueMap list = files->getValueMapFromFile(kLanguageListFile);
        auto path = list.find("Path");
        path_ = path != list.end() ? path->second.asString() : std::string();
        auto entries = list.find("Localizes");
        // Only a vector of maps is read; other entries are skipped, and addLanguage drops an entry
        // whose id is already listed.
        if (entries != list.end() && entries->second.getType() == Value::Type::VECTOR) {
            for (const Value& entry : entries->second.asValueVector()) {
                if (entry.getType() == Value::Type::MAP) {
                    addLanguage(readRecord(entry.asValueMap()));
                }
            }
        }
        if (languages_.empty()) {
            log("LocalizeManager::init: %s lists no language", kLanguageListFile);
        }
    }
    restoreLanguage();
    return true;
}

std::string LocalizeManager::getString(const char*, const char* fallback)
{
    return fallback != nullptr ? fallback : "";
}

LanguageRecord LocalizeManager::setLanguage(int id)
{
    LanguageRecord record = getLanguageById(id);
    // record.id == id holds only for a listed id, because getLanguageById answers an unknown id
    // with the first record. With ids {0, 3} listed, setLanguage(5) gets the record of 0, changes
    // nothing and returns that record.
    if (id != currentLanguageId_ && record.id == id) {
        UserDefault::getInstance()->setIntegerForKey(kCurrentLanguageKey, id);
        currentLanguageId_ = id;
    }
    // Han characters are drawn with the forms of the language they are read in.
    Device::setTextLanguage(getLanguageById(currentLanguageId_).suffix);
    return record;
}

size_t LocalizeManager::addLanguage(const LanguageRecord& record)
{
    for (const LanguageRecord& known : languages_) {
        if (known.id == record.id) {
            return languages_.size();
        }
    }
    languages_.push_back(record);
    return languages_.size();
}

LanguageRecord LocalizeManager::getLanguageById(int id) const
{
    for (const LanguageRecord& record : languages_) {
        if (record.id == id) {
            return record;
        }
    }
    return languages_.empty() ? LanguageRecord() : languages_.front();
}

int LocalizeManager::indexOfLanguage(int id) const
{
    for (size_t i = 0; i < languages_.size(); ++i) {
        if (languages_[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

bool LocalizeManager::restoreLanguage()
{
    if (restored_) {
        return false;
    }
    restored_ = true;
    setLanguage(UserDefault::getInstance()->getIntegerForKey(kCurrentLanguageKey, 0));
    return true;
}

bool LocalizeManager::isCurrentSuffix(const std::string& suffix) const
{
    if (languages_.empty()) {
        return false;
    }
    return getLanguageById(currentLanguageId_).suffix == suffix;
}

LocalizeManager_impl::~LocalizeManager_impl()
{
    setGenericTable(nullptr);
    setPlatformTable(nullptr);
    setFallbackGenericTable(nullptr);
    setFallbackPlatformTable(nullptr);
}

std::string LocalizeManager::getCountedString(const std::string& base, long long count,
                                              const char* fallback)
{
    const std::string code = getLanguageById(getCurrentLanguageId()).suffix;
    const pluralrules::Category form = pluralrules::categoryOf(code, count);
    // getString is virtual, so this lookup also gets the conversion check. A null fallback yields
    // "" when the form's key is missing, which sends the search on to the "other" form with the
    // caller's fallback.
    std::string format = getString(pluralrules::countedKey(base, form).c_str(), nullptr);
    if (format.empty()) {
        format = getString(pluralrules::countedKey(base, pluralrules::Category::kOther).c_str(),
                           fallback);
    }
    return summarytext::format(format, {summarytext::number(count)});
}

std::string LocalizeManager_impl::getString(const char* key, const char* fallback)
{
    const std::string english = fallback != nullptr ? fallback : "";
    if (key == nullptr || key[0] == '\0') {
        return english;
    }
    std::string text = lookup(platformTable_, key);
    if (text.empty()) {
        text = lookup(genericTable_, key);
    }
    std::string reference = lookup(fallbackPlatformTable_, key);
    if (reference.empty()) {
        reference = lookup(fallbackGenericTable_, key);
    }
    if (text.empty()) {
        // The platform table wins over the generic one for the same key, and an empty text counts
        // as missing. With no translation, the fallback language's text is used; if that is
        // missing too, the caller's English is used.
        return reference.empty() ? english : reference;
    }
    // A translation whose conversions differ from the English text would make printf read
    // arguments that are not there; the English text is safe.
    if (reference.empty()) {
        reference = english;
    }
    // The check is skipped for the fallback language, whose text is itself the reference, and when
    // no reference or English exists. Example: reference "%d moves" against translation "%s moves"
    // gives ["%d"] and ["%s"], so the reference is returned; "%d %s" against "%s %d" fails the
    // same way.
    if (!reference.empty() && currentLanguageId_ != kFallbackLanguageId &&
        formatSpecifiers(text) != formatSpecifiers(reference)) {
        log("LocalizeManager::getString: the text of %s in language %d has other printf "
            "conversions than the English one; the English text is used",
            key, currentLanguageId_);
        return reference;
    }
    return text;
}

LanguageRecord LocalizeManager_impl::setLanguage(int id)
{
    LanguageRecord record = LocalizeManager::setLanguage(id);
    // A table is reloaded only when it is null or was loaded for another language;
    // platformLanguageId_ and genericLanguageId_ record which. A file that does not exist leaves
    // the table null, so it is tried again on every call.
    if (platformTable_ == nullptr || platformLanguageId_ != currentLanguageId_) {
        __Dictionary* table = loadTable(record, true);
        setPlatformTable(table);
        if (table != nullptr) table->release();
        platformLanguageId_ = currentLanguageId_;
    }
    if (genericTable_ == nullptr || genericLanguageId_ != currentLanguageId_) {
        __Dictionary* table = loadTable(record, false);
        setGenericTable(table);
        if (table != nullptr) table->release();
        genericLanguageId_ = currentLanguageId_;
    }
    // The fallback tables load only when a language other than the fallback is requested and the
    // fallback language is listed. Once loaded, they are never replaced.
    if (id != kFallbackLanguageId) {
        const LanguageRecord fallback = getLanguageById(kFallbackLanguageId);
        if (fallback.id == kFallbackLanguageId) {
            if (fallbackPlatformTable_ == nullptr) {
                __Dictionary* table = loadTable(fallback, true);
                setFallbackPlatformTable(table);
                if (table != nullptr) table->release();
            }
            if (fallbackGenericTable_ == nullptr) {
                __Dictionary* table = loadTable(fallback, false);
                setFallbackGenericTable(table);
                if (table != nullptr) table->release();
            }
        }
    }
    return record;
}

void LocalizeManager_impl::setGenericTable(__Dictionary* table)
{
    assignRetained(genericTable_, table);
}

void LocalizeManager_impl::setPlatformTable(__Dictionary* table)
{
    assignRetained(platformTable_, table);
}

void LocalizeManager_impl::setFallbackGenericTable(__Dictionary* table)
{
    assignRetained(fallbackGenericTable_, table);
}

void LocalizeManager_impl::setFallbackPlatformTable(__Dictionary* table)
{
    assignRetained(fallbackPlatformTable_, table);
}

__Dictionary* LocalizeManager_impl::loadTable(const LanguageRecord& record, bool platform) const
{
    if (record.localizeFileName.empty()) {
        return nullptr;
    }
    // Example: path "lang" and file name "fr" give "lang/fr.ios.plist" for the platform table and
    // "lang/fr.plist" for the generic one; an empty path drops the slash.
    std::string file = path_.empty() ? std::string() : path_ + "/";
    file += record.localizeFileName;
    if (platform) {
        file += std::string(".") + kPlatformWord;
    }
    file += ".plist";
    if (!FileUtils::getInstance()->isFileExist(file)) {
        return nullptr;
    }
    return __Dictionary::createWithContentsOfFileThreadSafe(file.c_str());
}
