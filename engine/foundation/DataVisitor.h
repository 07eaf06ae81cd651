#pragma once

namespace engine {

class Ref;
class __String;
class __Dictionary;
class __Array;

// Double dispatch over the legacy containers: each container's acceptVisitor calls the
// operation for its own kind; by default every kind goes to visitObject.
class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void visitObject(const Ref* object) = 0;
    virtual void visit(const __String* string);
    virtual void visit(const __Dictionary* dictionary);
    virtual void visit(const __Array* array);
};

}  // namespace engine
