#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/foundation/Ref.h"

namespace engine {

class Node;

// A named behaviour attached to a node; the node forwards its enter, exit and per-frame
// update to it.
class Component : public Ref {
public:
    static Component* create();

    virtual bool init() { return true; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The container's key: set it before the component is added.
    virtual void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    virtual void setOwner(Node* owner) { owner_ = owner; }
    Node* getOwner() const { return owner_; }

    virtual void update(float delta);
    virtual bool serialize(void* /*data*/) { return true; }
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();

protected:
    Component();
    ~Component() override;

    // Script event actions.
    static constexpr int kEnter = 0;
    static constexpr int kExit = 1;
    static constexpr int kAdd = 2;
    static constexpr int kRemove = 3;
    static constexpr int kUpdate = 4;
    void sendScriptComponentEvent(int action);

private:
    Node* owner_ = nullptr;  // weak: the owner's container holds this component
    std::string name_;
    bool enabled_ = true;
    int scriptType_ = 0;
};

// The components of one node, by name. Owned by the node.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    ~ComponentContainer();
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    Component* get(const std::string& name) const;
    // False, leaving the component untouched, when the name is taken.
    bool add(Component* component);
    bool remove(const std::string& name);
    bool remove(Component* component);
    // False when there was nothing to remove.
    bool removeAll();
    bool isEmpty() const { return components_.empty(); }

    // Updates every component, enabled or not.
    void visit(float delta);
    void onEnter();
    void onExit();

private:
    // Calls each component held at the start that is still held when reached.
    void forEachComponent(const std::function<void(Component*)>& call);
    // After a component's removal: the container's reference goes, and the owner too unless
    // the removal added the component back.
    void letGoOf(Component* component);

    std::unordered_map<std::string, Component*> components_;  // retained
    Node* owner_ = nullptr;                                   // weak: the owner owns this container
};

}  // namespace engine
