/*
 * Implements the reference-counted text. create builds and autoreleases one, the numeric readers
 * parse the text with atoi, isEqual compares bytes with another __String, and clone makes a fresh
 * autoreleased copy through create.
 */
#include "engine/foundation/__String.h"

#include "engine/foundation/DataVisitor.h"

#include <cstdlib>
#include <new>

namespace engine {

void DataVisitor::visit(const __String* string)
{
    visitObject(string);
}

__String* __String::create(const std::string& text)
{
    auto* string = new (std::nothrow) __String(text);
    if (string != nullptr) {
        string->autorelease();
    }
    return string;
}

__String::__String(const std::string& text) : text_(text) {}

int __String::intValue() const
{
    // The empty check only skips the call, since atoi of an empty string gives 0 too.
    return text_.empty() ? 0 : std::atoi(text_.c_str());
}

unsigned int __String::uintValue() const
{
    return static_cast<unsigned int>(intValue());
}

bool __String::isEqual(const Ref* other) const
{
    const auto* string = dynamic_cast<const __String*>(other);
    return string != nullptr && string->text_ == text_;
}

void __String::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__String* __String::clone() const
{
    return create(text_);
}

}  // namespace engine
