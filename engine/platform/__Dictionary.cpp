/*
 * Builds a ref-counted dictionary, either from a ValueMap (maps become nested dictionaries,
 * vectors become __Array and anything else becomes __String) or by setting objects one by one.
 * Entries live in a list that keeps insertion order. One index per key kind, text or integer,
 * points into that list, and the kind is fixed by the first accepted insert. The dictionary
 * retains each object once in append and releases it on replace or removeAllObjects.
 */
#include "engine/platform/__Dictionary.h"

#include "engine/foundation/DataVisitor.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/__Array.h"
#include "engine/foundation/__String.h"
#include "engine/platform/FileUtils.h"

#include <new>

namespace engine {

namespace {

// A converted value, holding one reference the caller releases after inserting it.
Ref* convertValue(const Value& value)
{
    // Types other than MAP and VECTOR, such as numbers and booleans, are stored as text through
    // asString.
    switch (value.getType()) {
        case Value::Type::MAP:
            return __Dictionary::createWithValueMap(value.asValueMap());
        case Value::Type::VECTOR: {
            __Array* array = __Array::create();
            if (array == nullptr) {
                return nullptr;
            }
            // Retained so the array carries the one reference the caller releases, as the other
            // branches do.
            array->retain();
            for (const Value& item : value.asValueVector()) {
                if (Ref* element = convertValue(item)) {
                    array->addObject(element);
                    element->release();
                }
            }
            return array;
        }
        default: {
            __String* string = __String::create(value.asString());
            if (string != nullptr) {
                string->retain();
            }
            return string;
        }
    }
}

}  // namespace

void DataVisitor::visit(const __Dictionary* dictionary)
{
    visitObject(dictionary);
}

__Dictionary* __Dictionary::create()
{
    auto* dictionary = new (std::nothrow) __Dictionary();
    if (dictionary != nullptr) {
        dictionary->autorelease();
    }
    return dictionary;
}

__Dictionary* __Dictionary::createWithValueMap(const ValueMap& map)
{
    auto* dictionary = new (std::nothrow) __Dictionary();
    if (dictionary == nullptr) {
        return nullptr;
    }
    for (const auto& entry : map) {
        // setObject retains through append, so releasing afterwards leaves only the dictionary's
        // own reference.
        if (Ref* object = convertValue(entry.second)) {
            dictionary->setObject(object, entry.first);
            object->release();
        }
    }
    // Returned without autorelease; createWithContentsOfFile adds the autorelease for its callers.
    return dictionary;
}

__Dictionary* __Dictionary::createWithContentsOfFileThreadSafe(const char* path)
{
    // A null path is read as the empty path.
    const ValueMap map =
        FileUtils::getInstance()->getValueMapFromFile(path != nullptr ? path : "");
    return createWithValueMap(map);
}

__Dictionary* __Dictionary::createWithContentsOfFile(const char* path)
{
    __Dictionary* dictionary = createWithContentsOfFileThreadSafe(path);
    if (dictionary != nullptr) {
        dictionary->autorelease();
    }
    return dictionary;
}

__Dictionary::__Dictionary() = default;

__Dictionary::~__Dictionary()
{
    removeAllObjects();
}

// Looks the key up as given, while setObject stores a long key by its end only.
Ref* __Dictionary::objectForKey(const std::string& key) const
{
    const auto found = textIndex_.find(key);
    return found != textIndex_.end() ? found->second->object : nullptr;
}

Ref* __Dictionary::objectForKey(int64_t key) const
{
    const auto found = intIndex_.find(key);
    return found != intIndex_.end() ? found->second->object : nullptr;
}

// A missing key, or an object that is not a __String, gives an empty __String from
// __String::create.
const __String* __Dictionary::valueForKey(const std::string& key) const
{
    if (const auto* string = dynamic_cast<const __String*>(objectForKey(key))) {
        return string;
    }
    return __String::create("");
}

// The first typed insert fixes the kind. After setObject(x, "a"), setObject(y, 5) is logged and
// refused, and removeAllObjects does not reset the kind.
bool __Dictionary::acceptKeyType(KeyType type, const char* operation)
{
    if (keyType_ == KeyType::UNDEFINED) {
        keyType_ = type;
    }
    if (keyType_ != type) {
        log("__Dictionary::%s: refusing %s key in a dictionary of %s keys", operation,
            type == KeyType::INT ? "an integer" : "a text",
            keyType_ == KeyType::INT ? "integer" : "text");
        return false;
    }
    return true;
}

// Retains the object for the dictionary and indexes the new last element under the dictionary's
// key kind, overwriting any index entry for the same key.
void __Dictionary::append(Element element)
{
    element.object->retain();
    elements_.push_back(std::move(element));
    const auto position = std::prev(elements_.end());
    if (keyType_ == KeyType::INT) {
        intIndex_[position->intKey] = position;
    } else {
        textIndex_[position->textKey] = position;
    }
}

// Replacing moves the key to the end of the order: with keys a, b, c, replacing a leaves b, c, a.
void __Dictionary::replace(ElementList::iterator found, Ref* object)
{
    Ref* old = found->object;
    if (old == object) {
        return;
    }
    // The old object may own the new one: keep it alive until the new one is retained.
    old->retain();
    Element element;
    element.textKey = found->textKey;
    element.intKey = found->intKey;
    element.object = object;
    // Drops the dictionary's reference; the retain above still keeps old alive.
    found->object->release();
    elements_.erase(found);
    append(std::move(element));
    // Drops the extra hold, so old may be destroyed here.
    old->release();
}

void __Dictionary::setObject(Ref* object, const std::string& key)
{
    if (object == nullptr) {
        log("__Dictionary::setObject: refusing a null object for %s", key.c_str());
        return;
    }
    if (!acceptKeyType(KeyType::STRING, "setObject")) {
        return;
    }
    // A long key keeps its end. Looked up as stored, so setting it again replaces; a lookup
    // with the whole long key finds nothing.
    const std::string stored =
        key.size() > kMaxTextKeyLength ? key.substr(key.size() - kMaxTextKeyLength) : key;
    const auto found = textIndex_.find(stored);
    if (found != textIndex_.end()) {
        replace(found->second, object);
        return;
    }
    Element element;
    element.textKey = stored;
    element.object = object;
    append(std::move(element));
}

void __Dictionary::setObject(Ref* object, int64_t key)
{
    if (object == nullptr) {
        log("__Dictionary::setObject: refusing a null object for %lld",
            static_cast<long long>(key));
        return;
    }
    if (!acceptKeyType(KeyType::INT, "setObject")) {
        return;
    }
    const auto found = intIndex_.find(key);
    if (found != intIndex_.end()) {
        replace(found->second, object);
        return;
    }
    Element element;
    element.intKey = key;
    element.object = object;
    append(std::move(element));
}

void __Dictionary::removeAllObjects()
{
    textIndex_.clear();
    intIndex_.clear();
    while (!elements_.empty()) {
        Ref* object = elements_.front().object;
        // The element leaves the list before its object is released.
        elements_.pop_front();
        object->release();
    }
}

std::vector<std::string> __Dictionary::allKeys() const
{
    std::vector<std::string> keys;
    // Integer-keyed or still untyped dictionaries give an empty list; otherwise keys come in list
    // order, replaced keys last.
    if (keyType_ == KeyType::STRING) {
        for (const Element& element : elements_) {
            keys.push_back(element.textKey);
        }
    }
    return keys;
}

void __Dictionary::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

// The copy starts untyped and takes its key kind from its first setObject. Entries whose objects
// are not Clonable, or whose clone is not a Ref, are left out.
__Dictionary* __Dictionary::clone() const
{
    __Dictionary* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    for (const Element& element : elements_) {
        auto* clonable = dynamic_cast<Clonable*>(element.object);
        if (clonable == nullptr) {
            continue;
        }
        auto* cloned = dynamic_cast<Ref*>(clonable->clone());
        if (cloned == nullptr) {
            continue;
        }
        if (keyType_ == KeyType::INT) {
            copy->setObject(cloned, element.intKey);
        } else {
            copy->setObject(cloned, element.textKey);
        }
    }
    return copy;
}

}  // namespace engine
