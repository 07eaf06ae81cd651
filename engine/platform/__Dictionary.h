#pragma once

#include "engine/foundation/Clonable.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class DataVisitor;
class __String;

// The legacy dictionary of objects, keyed by text or by integer (one kind per dictionary,
// fixed by the first insertion), kept in insertion order. Each element retains its object.
class __Dictionary : public Ref, public Clonable {
public:
    enum class KeyType { UNDEFINED = 0, STRING = 1, INT = 2 };

    // A new empty dictionary, autoreleased.
    static __Dictionary* create();
    // A property-list file read through the file layer, autoreleased; a missing or unreadable
    // file gives an empty dictionary.
    static __Dictionary* createWithContentsOfFile(const char* path);
    // The same, not autoreleased: the caller owns one reference.
    static __Dictionary* createWithContentsOfFileThreadSafe(const char* path);
    // Maps become dictionaries, vectors arrays, everything else __String; not autoreleased.
    static __Dictionary* createWithValueMap(const ValueMap& map);

    // Null when absent (or the dictionary holds the other kind of key).
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(int64_t key) const;
    // The __String under the key, or a new empty one (autoreleased); never null.
    const __String* valueForKey(const std::string& key) const;

    // Adds or replaces; a replaced key moves to the end of the order. A null object, or a key
    // of the other kind than the dictionary holds, is refused with a log line. A text key
    // longer than kMaxTextKeyLength is stored as its last kMaxTextKeyLength characters.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, int64_t key);
    void removeAllObjects();

    int64_t count() const { return static_cast<int64_t>(elements_.size()); }
    KeyType getKeyType() const { return keyType_; }
    // Text keys in insertion order.
    std::vector<std::string> allKeys() const;

    virtual void acceptVisitor(DataVisitor& visitor);
    // The clones of the Clonable objects under the same keys, in order; others are skipped.
    __Dictionary* clone() const override;

protected:
    __Dictionary();
    ~__Dictionary() override;

    // In bytes.
    static constexpr size_t kMaxTextKeyLength = 256;

private:
    struct Element {
        std::string textKey;
        int64_t intKey = 0;
        Ref* object = nullptr;  // retained
    };
    using ElementList = std::list<Element>;

    bool acceptKeyType(KeyType type, const char* operation);
    void replace(ElementList::iterator found, Ref* object);
    void append(Element element);

    KeyType keyType_ = KeyType::UNDEFINED;
    ElementList elements_;
    std::unordered_map<std::string, ElementList::iterator> textIndex_;
    std::unordered_map<int64_t, ElementList::iterator> intIndex_;
};

}  // namespace engine
