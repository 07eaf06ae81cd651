#pragma once

#include "engine/scene/Layer.h"

namespace engine {

// Holds several layers and shows one of them at a time.
class LayerMultiplex : public Layer {
public:
    static LayerMultiplex* create();
    static LayerMultiplex* createWithArray(const Vector<Layer*>& layers);

    std::string getDescription() const override;
    bool init() override;
    // Keeps the layers (retained) and shows the first; false for an empty list.
    bool initWithArray(const Vector<Layer*>& layers);

    // Replaces the shown layer (removed with cleanup) by layer n; a bad index is refused.
    void switchTo(int n);
    unsigned int getEnabledLayer() const { return enabledLayer_; }
    // Every layer held, shown or not, in index order.
    const Vector<Layer*>& getLayers() const { return layers_; }

protected:
    LayerMultiplex();
    ~LayerMultiplex() override;

private:
    bool isValidIndex(int n, const char* operation) const;

    unsigned int enabledLayer_ = 0;
    Vector<Layer*> layers_;
};

}  // namespace engine
