#pragma once

#include "engine/foundation/Clonable.h"
#include "engine/foundation/Ref.h"

#include <string>

namespace engine {

class DataVisitor;

// A reference-counted text, as the legacy containers hold it.
class __String : public Ref, public Clonable {
public:
    static __String* create(const std::string& text);

    const char* getCString() const { return text_.c_str(); }
    const std::string& getString() const { return text_; }
    // atoi of the text: 0 for empty or non-numeric text.
    int intValue() const;
    // The same number as unsigned (a negative number wraps).
    unsigned int uintValue() const;

    // True for another __String with exactly the same bytes.
    virtual bool isEqual(const Ref* other) const;
    virtual void acceptVisitor(DataVisitor& visitor);
    __String* clone() const override;

protected:
    explicit __String(const std::string& text);

private:
    std::string text_;
};

}  // namespace engine
