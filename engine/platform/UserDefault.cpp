#include "engine/platform/UserDefault.h"

#include "engine/foundation/Base64.h"
#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/PropertyList.h"
#include "engine/platform/RegularFile.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace engine {

namespace {

UserDefault* s_userDefault = nullptr;

// The store's two sections: plain values and byte buffers.
constexpr const char* kValuesSection = "values";
constexpr const char* kDataSection = "data";

// How each kind is read from the legacy file's text (only data can fail).
bool toBool(const char* text, bool* value)
{
    *value = std::strcmp(text, "true") == 0;
    return true;
}

bool toInt(const char* text, int* value)
{
    *value = std::atoi(text);
    return true;
}

bool toFloat(const char* text, float* value)
{
    *value = static_cast<float>(std::atof(text));
    return true;
}

bool toDouble(const char* text, double* value)
{
    *value = std::atof(text);
    return true;
}

bool toString(const char* text, std::string* value)
{
    *value = text;
    return true;
}

// False when the text is not base64 or holds no bytes.
bool decodeBase64(const char* text, Data* out)
{
    unsigned char* bytes = nullptr;
    const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text),
                                         static_cast<unsigned int>(std::strlen(text)), &bytes);
    if (length <= 0 || bytes == nullptr) {
        std::free(bytes);
        return false;
    }
    out->fastSet(bytes, length);
    return true;
}

// Moves the file at path to a name beside it that nothing has, so that its bytes stay for
// whoever can make sense of them. The new name, or empty when it could not be moved.
std::string keepAside(const std::string& path)
{
    const std::string target = unusedNameBeside(path, ".corrupt-");
    return std::rename(path.c_str(), target.c_str()) == 0 ? target : std::string();
}

std::string& legacyPath()
{
    static Lasting<std::string> path;
    return *path;
}

// One key of the older XML store: the parsed document (kept so the entry can be removed) and
// the key's element, if there is one.
class LegacyEntry {
public:
    // Reads the legacy file; false when there is none, it is unreadable, or it has no such key.
    // A file without any entry left is deleted.
    bool find(const char* key)
    {
        FileUtils* files = FileUtils::getInstance();
        const std::string& path = UserDefault::getLegacyFilePath();
        if (key == nullptr || files == nullptr || !files->isFileExist(path)) {
            return false;
        }
        const std::string text = files->getStringFromFile(path);
        if (text.empty()) {
            log("can not read xml file");
            return false;
        }
        document_.Parse(text.c_str(), text.size());
        tinyxml2::XMLElement* root = document_.RootElement();
        if (root == nullptr) {
            log("read root node error");
            return false;
        }
        if (root->FirstChildElement() == nullptr) {
            files->removeFile(path);
            return false;
        }
        for (tinyxml2::XMLElement* e = root->FirstChildElement(); e != nullptr;
             e = e->NextSiblingElement()) {
            if (std::strcmp(e->Name(), key) == 0) {
                element_ = e;
                return true;
            }
        }
        return false;
    }

    // The value text, or null when the element is empty.
    const char* text() const
    {
        const tinyxml2::XMLNode* child = element_ != nullptr ? element_->FirstChild() : nullptr;
        return child != nullptr ? child->Value() : nullptr;
    }

    // Removes the element and writes the rest of the document back.
    void drop()
    {
        if (element_ == nullptr) {
            return;
        }
        element_->Parent()->DeleteChild(element_);
        element_ = nullptr;
        tinyxml2::XMLPrinter printer(nullptr, false);
        document_.Print(&printer);
        FileUtils::getInstance()->writeStringToFile(printer.CStr(),
                                                    UserDefault::getLegacyFilePath());
    }

private:
    tinyxml2::XMLDocument document_;
    tinyxml2::XMLElement* element_ = nullptr;  // weak: owned by document_
};

// Moves a key's value out of the legacy file through the store's own setter: true, with the
// value, when it was there. Text that does not convert stays in the file.
template <typename T, typename Convert, typename Set>
bool migrateLegacy(UserDefault& store, const char* key, Convert convert, Set set, T* out)
{
    LegacyEntry legacy;
    if (!legacy.find(key)) {
        return false;
    }
    const char* text = legacy.text();
    if (text == nullptr) {
        legacy.drop();
        return false;
    }
    T value{};
    if (!convert(text, &value)) {
        return false;
    }
    set(key, value);
    store.flush();
    legacy.drop();
    *out = std::move(value);
    return true;
}

}  // namespace

UserDefault* UserDefault::getInstance()
{
    if (s_userDefault == nullptr) {
        // Taken when the store opens: the folders may differ from one run of it to the next.
        legacyPath() = PlatformFolders::caches() + kLegacyFileName;
        s_userDefault = new (std::nothrow) UserDefault();
    }
    return s_userDefault;
}

void UserDefault::destroyInstance()
{
    delete s_userDefault;
    s_userDefault = nullptr;
}

const std::string& UserDefault::getLegacyFilePath()
{
    if (legacyPath().empty()) {
        legacyPath() = PlatformFolders::caches() + kLegacyFileName;
    }
    return legacyPath();
}

UserDefault::UserDefault() : storePath_(PlatformFolders::config() + kStoreFileName)
{
    load();
}

UserDefault::~UserDefault()
{
    flush();
}

void UserDefault::load()
{
    unread_ = readStoreFile(&values_, &data_, false) == Found::kUnreadable;
}

UserDefault::Found UserDefault::readStoreFile(ValueMap* values, ValueMap* data, bool quiet)
{
    std::vector<unsigned char> bytes;
    int64_t size = 0;
    const FileUtils::Status status =
        readRegularFile(storePath_, FileUtils::kMaxReadBytes, &bytes, &size);
    if (status != FileUtils::Status::OK) {
        const int error = errno;
        if (!hasEntry(storePath_)) {
            return Found::kNothing;
        }
        // The player's settings may be in it, unseen: a save would replace them all with this
        // run's few.
        if (!quiet) {
            log("UserDefault::load: %s is there but cannot be read (%s): the defaults stand "
                "and nothing of this run is stored over it until it reads",
                storePath_.c_str(),
                refusalReason(status, size, FileUtils::kMaxReadBytes, error).c_str());
        }
        return Found::kUnreadable;
    }
    Value root;
    if (bytes.empty()) {
        log("UserDefault::load: %s is empty; the defaults stand", storePath_.c_str());
        return Found::kNothing;
    }
    if (!plist::parse(bytes.data(), bytes.size(), &root) || root.getType() != Value::Type::MAP) {
        // Bytes that are not the store cannot be read in a later run either: kept aside, they
        // lose nothing and leave the name free for the settings of this run.
        const std::string kept = keepAside(storePath_);
        if (kept.empty()) {
            if (!quiet) {
                log("UserDefault::load: %s is not a settings store and cannot be moved aside: "
                    "the defaults stand and nothing of this run is stored over it",
                    storePath_.c_str());
            }
            return Found::kUnreadable;
        }
        log("UserDefault::load: %s is not a settings store; kept as %s and the defaults stand",
            storePath_.c_str(), kept.c_str());
        return Found::kNothing;
    }
    const ValueMap& sections = root.asValueMap();
    auto found = sections.find(kValuesSection);
    if (found != sections.end() && found->second.getType() == Value::Type::MAP) {
        *values = found->second.asValueMap();
    }
    found = sections.find(kDataSection);
    if (found != sections.end() && found->second.getType() == Value::Type::MAP) {
        *data = found->second.asValueMap();
    }
    return Found::kStore;
}

bool UserDefault::mergeStoreFile()
{
    ValueMap values;
    ValueMap data;
    if (readStoreFile(&values, &data, true) == Found::kUnreadable) {
        return false;
    }
    // What this run set or deleted is newer than anything the file holds.
    for (const auto& entry : values_) {
        data.erase(entry.first);
        values[entry.first] = entry.second;
    }
    for (const auto& entry : data_) {
        values.erase(entry.first);
        data[entry.first] = entry.second;
    }
    for (const std::string& key : deletedUnread_) {
        values.erase(key);
        data.erase(key);
    }
    values_ = std::move(values);
    data_ = std::move(data);
    deletedUnread_.clear();
    unread_ = false;
    log("UserDefault::save: %s reads again; the values set since are stored into it",
        storePath_.c_str());
    return true;
}

bool UserDefault::save()
{
    if (unread_ && !mergeStoreFile()) {
        return false;  // still unread: the values stay in memory, and dirty
    }
    ValueMap sections;
    sections[kValuesSection] = Value(values_);
    sections[kDataSection] = Value(data_);
    std::string text;
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr || !PlatformFolders::makeFolder(PlatformFolders::config()) ||
        !plist::writeXml(Value(sections), &text) || !files->writeStringToFile(text, storePath_)) {
        log("UserDefault::save: cannot write %s", storePath_.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

void UserDefault::store(const char* key, const Value& value, bool isData)
{
    if (key == nullptr) {
        return;
    }
    // An older legacy value must never later override this one.
    LegacyEntry legacy;
    if (legacy.find(key)) {
        legacy.drop();
    }
    if (unread_) {
        deletedUnread_.erase(key);
    }
    if (isData) {
        values_.erase(key);
        data_[key] = value;
    } else {
        data_.erase(key);
        values_[key] = value;
    }
    dirty_ = true;
    save();
}

const Value* UserDefault::find(const char* key) const
{
    if (key == nullptr) {
        return nullptr;
    }
    auto found = values_.find(key);
    return found != values_.end() ? &found->second : nullptr;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    bool value = false;
    if (migrateLegacy(
            *this, key, toBool, [this](const char* k, bool v) { setBoolForKey(k, v); }, &value)) {
        return value;
    }
    return readStored(key, defaultValue, &Value::asBool);
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    int value = 0;
    if (migrateLegacy(
            *this, key, toInt, [this](const char* k, int v) { setIntegerForKey(k, v); }, &value)) {
        return value;
    }
    return readStored(key, defaultValue, &Value::asInt);
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    float value = 0.0f;
    if (migrateLegacy(
            *this, key, toFloat, [this](const char* k, float v) { setFloatForKey(k, v); },
            &value)) {
        return value;
    }
    return readStored(key, defaultValue, &Value::asFloat);
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    double value = 0.0;
    if (migrateLegacy(
            *this, key, toDouble, [this](const char* k, double v) { setDoubleForKey(k, v); },
            &value)) {
        return value;
    }
    return readStored(key, defaultValue, &Value::asDouble);
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    std::string value;
    if (migrateLegacy(
            *this, key, toString,
            [this](const char* k, const std::string& v) { setStringForKey(k, v); }, &value)) {
        return value;
    }
    return readStored(key, defaultValue, &Value::asString);
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue)
{
    Data migrated;
    if (migrateLegacy(
            *this, key, decodeBase64, [this](const char* k, const Data& v) { setDataForKey(k, v); },
            &migrated)) {
        return migrated;
    }
    if (key == nullptr) {
        return defaultValue;
    }
    auto found = data_.find(key);
    if (found == data_.end()) {
        return defaultValue;
    }
    Data value;
    decodeBase64(found->second.asString().c_str(), &value);  // a stored empty buffer stays empty
    return value;
}

void UserDefault::setBoolForKey(const char* key, bool value)
{
    store(key, Value(value), false);
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    store(key, Value(value), false);
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    store(key, Value(value), false);
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    store(key, Value(value), false);
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    store(key, Value(value), false);
}

void UserDefault::setDataForKey(const char* key, const Data& value)
{
    const std::string text =
        value.isNull() ? std::string()
                       : base64Encode(value.getBytes(), static_cast<size_t>(value.getSize()));
    store(key, Value(text), true);
}

void UserDefault::flush()
{
    if (dirty_) {
        save();
    }
}

void UserDefault::deleteValueForKey(const char* key)
{
    if (key == nullptr) {
        return;
    }
    values_.erase(key);
    data_.erase(key);
    if (unread_) {
        deletedUnread_.insert(key);  // so that it goes from the file too, once that reads
    }
    dirty_ = true;
    flush();
}

}  // namespace engine
