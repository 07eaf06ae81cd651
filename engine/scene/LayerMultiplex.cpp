/*
 * Holds a list of layers and keeps at most one of them as its child. initWithArray copies the list
 * and adds the first layer. switchTo removes the current child and adds the chosen one, and it
 * tolerates the leaving layer's exit switching again or detaching the multiplex. Layers that are
 * not shown are still held and get cleaned up when the multiplex is destroyed.
 */
#include "engine/scene/LayerMultiplex.h"

#include <new>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtils.h"

namespace engine {

LayerMultiplex* LayerMultiplex::create()
{
    auto* layer = new (std::nothrow) LayerMultiplex();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerMultiplex* LayerMultiplex::createWithArray(const Vector<Layer*>& layers)
{
    auto* layer = new (std::nothrow) LayerMultiplex();
    if (layer != nullptr && layer->initWithArray(layers)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerMultiplex::LayerMultiplex() = default;

LayerMultiplex::~LayerMultiplex()
{
    // Cleans up every held layer, including ones that are not children at the time.
    for (Layer* layer : layers_) {
        layer->cleanup();
    }
}

std::string LayerMultiplex::getDescription() const
{
    return StringUtils::format("<LayerMultiplex | Tag = %d, Layers = %d", getTag(),
                               static_cast<int>(layers_.size()));
}

bool LayerMultiplex::init()
{
    setContentSize(director_->getWinSize());
    // The list is empty here, so switchTo rejects every index until layers exist.
    enabledLayer_ = 0;
    return true;
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& layers)
{
    // An empty list fails, so a multiplex built this way always has a layer 0 to show.
    if (layers.empty()) {
        log("LayerMultiplex::initWithArray: no layers");
        return false;
    }
    setContentSize(director_->getWinSize());
    layers_.reserve(layers.size());
    for (Layer* layer : layers) {
        layers_.pushBack(layer);
    }
    enabledLayer_ = 0;
    // Only the first layer becomes a child; the rest wait in layers_ for switchTo.
    addChild(layers_.at(0));
    return true;
}

bool LayerMultiplex::isValidIndex(int n, const char* operation) const
{
    // Logs and refuses any index outside 0 to size - 1.
    if (n < 0 || n >= layers_.size()) {
        log("%s: index %d out of range (%d layers)", operation, n,
            static_cast<int>(layers_.size()));
        return false;
    }
    return true;
}

void LayerMultiplex::switchTo(int n)
{
    if (!isValidIndex(n, "LayerMultiplex::switchTo")) {
        return;
    }
    // The leaving layer's exit may switch again (that switch then wins) or take this
    // multiplex out of the tree.
    RefHold hold(this);
    Layer* leaving = layers_.at(enabledLayer_);
    // Recorded before removal so a nested switchTo during the exit can see and replace it.
    enabledLayer_ = static_cast<unsigned int>(n);
    removeChild(leaving, true);
    // Adds only if no nested switch changed the choice and the layer is not already parented, as
    // after a nested switch to the same index.
    if (enabledLayer_ == static_cast<unsigned int>(n) && layers_.at(n)->getParent() == nullptr) {
        addChild(layers_.at(n));
    }
}

}  // namespace engine
