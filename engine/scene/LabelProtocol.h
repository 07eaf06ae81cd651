#pragma once

#include <string>

namespace engine {

// The text side of a node that shows a string; a secondary base beside Node.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

}  // namespace engine
