#include "engine/scene/Component.h"

#include <functional>
#include <new>
#include <vector>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/ScriptEngineManager.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// The script event kind of a component event.
constexpr int kComponentEvent = 10;

}  // namespace

Component* Component::create()
{
    auto* component = new (std::nothrow) Component();
    if (component != nullptr && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

Component::Component() : scriptType_(ScriptEngineManager::getScriptType()) {}

Component::~Component() = default;

void Component::update(float /*delta*/)
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked) {
        sendScriptComponentEvent(kUpdate);
    }
}

void Component::onEnter()
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked) {
        sendScriptComponentEvent(kEnter);
    }
}

void Component::onExit()
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked) {
        sendScriptComponentEvent(kExit);
    }
}

void Component::onAdd()
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked) {
        sendScriptComponentEvent(kAdd);
    }
}

void Component::onRemove()
{
    if (scriptType_ == ScriptEngineManager::kScriptTypeChecked) {
        sendScriptComponentEvent(kRemove);
    }
}

void Component::sendScriptComponentEvent(int action)
{
    ScriptEngineInterface* engine = ScriptEngineManager::registeredEngine();
    if (engine == nullptr) {
        return;
    }
    if (engine->isReentered()) {
        engine->setReentered(false);
        return;
    }
    struct ComponentEventData {
        Component* component;
        int action;
    } data{this, action};
    ScriptEvent event{kComponentEvent, &data};
    engine->deliverEvent(&event);
}

// ---- container

ComponentContainer::ComponentContainer(Node* owner) : owner_(owner)
{
    components_.max_load_factor(1.0f);
}

ComponentContainer::~ComponentContainer()
{
    // The owner empties the container first; a component added by another's removal meanwhile
    // goes with it, without its owner.
    for (auto& entry : components_) {
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
}

Component* ComponentContainer::get(const std::string& name) const
{
    const auto found = components_.find(name);
    return found != components_.end() ? found->second : nullptr;
}

bool ComponentContainer::add(Component* component)
{
    if (component == nullptr) {
        return false;
    }
    if (components_.count(component->getName()) != 0) {
        return false;
    }
    components_.emplace(component->getName(), component);
    component->retain();
    component->setOwner(owner_);
    // The owner is held while the component hears of it: the hook may take the owner out of
    // the tree, and its caller (Node::addComponent, an override) goes on after this.
    const CallOutScope callOut;
    const RefHold holdOwner(owner_);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    const auto found = components_.find(name);
    if (found == components_.end()) {
        return false;
    }
    Component* component = found->second;
    components_.erase(found);
    const CallOutScope callOut;
    const RefHold holdOwner(owner_);
    component->onRemove();
    letGoOf(component);
    return true;
}

void ComponentContainer::letGoOf(Component* component)
{
    // The component's removal may have added it back, here or to another node: it keeps the
    // owner it has now. Only one that stayed out loses this owner.
    if (component->getOwner() == owner_ && get(component->getName()) != component) {
        component->setOwner(nullptr);
    }
    component->release();
}

bool ComponentContainer::remove(Component* component)
{
    if (component == nullptr || get(component->getName()) != component) {
        return false;
    }
    return remove(component->getName());
}

bool ComponentContainer::removeAll()
{
    if (components_.empty()) {
        return false;
    }
    // Emptied first: a component's onRemove may look the others up.
    std::unordered_map<std::string, Component*> removed;
    removed.swap(components_);
    // The owner is held while the components hear of it: a removal may take the owner out of
    // the tree, and its caller (Node::removeAllComponents) reads this container after it.
    const CallOutScope callOut;
    const RefHold holdOwner(owner_);
    for (auto& entry : removed) {
        entry.second->onRemove();
        letGoOf(entry.second);
    }
    return true;
}

void ComponentContainer::visit(float delta)
{
    forEachComponent([delta](Component* component) { component->update(delta); });
}

void ComponentContainer::onEnter()
{
    forEachComponent([](Component* component) { component->onEnter(); });
}

void ComponentContainer::onExit()
{
    forEachComponent([](Component* component) { component->onExit(); });
}

void ComponentContainer::forEachComponent(const std::function<void(Component*)>& call)
{
    if (components_.empty()) {
        return;
    }
    // Held: a component may remove its owner from the tree from its callback, and what it lets
    // go of waits for the outermost call, as the owner's own update goes on after this.
    const CallOutScope callOut;
    const RefHold holdOwner(owner_);
    // A snapshot, each component held while its callback runs: a component may add or remove
    // components, itself included. One added meanwhile waits for the next walk; one removed
    // before the walk reaches it is skipped.
    std::vector<Component*> snapshot;
    snapshot.reserve(components_.size());
    for (auto& entry : components_) {
        entry.second->retain();
        snapshot.push_back(entry.second);
    }
    for (Component* component : snapshot) {
        if (component->getOwner() == owner_) {
            call(component);
        }
        component->release();
    }
}

}  // namespace engine
