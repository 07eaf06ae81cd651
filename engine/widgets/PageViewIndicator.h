#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/Color.h"
#include "engine/foundation/Retained.h"
#include "engine/foundation/Vector.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace ui {

// A row (or column) of dots, one per page, with a brighter marker over the current page's dot.
// The dots and the marker are protected children, out of reach of ordinary child operations.
// Main thread only.
class PageViewIndicator : public ProtectedNode {
public:
    // The page view's horizontal direction; any other value lays the dots out vertically.
    static constexpr int kHorizontal = 2;
    // How indexNodesTextureFile names the dots' image.
    static constexpr int kLocalTexture = 0;  // an image file
    static constexpr int kPlistTexture = 1;  // a sprite-frame name
    // Texture-cache key of the marker's image.
    static constexpr const char* kMarkerTextureKey = "/__circleImage";
    static constexpr float kDefaultSpace = 23.0f;  // points between neighbouring dots
    static constexpr uint8_t kDotOpacity = 76;     // of each new dot
    static constexpr int kMarkerZOrder = 1;

    static PageViewIndicator* create();

    bool init() override;

    void setDirection(int direction);
    int getDirection() const { return direction_; }
    // Adds or removes dots until there are numberOfTotalPages; the caller indicates afterwards.
    void reset(long numberOfTotalPages);
    // Puts the marker over the dot of a page; out-of-range indices are ignored.
    void indicate(long index);
    void setSpaceBetweenIndexNodes(float space);
    float getSpaceBetweenIndexNodes() const { return spaceBetweenIndexNodes_; }
    void setIndexNodesScale(float scale);
    float getIndexNodesScale() const { return indexNodesScale_; }

    const Vector<Sprite*>& getIndexNodes() const { return indexNodes_; }
    Sprite* getCurrentIndexNode() const { return currentIndexNode_; }
    // The dot hidden under the marker, or null.
    Sprite* getCurrentOverlappingIndexNode() const { return currentOverlappingIndexNode_; }

protected:
    PageViewIndicator() = default;
    ~PageViewIndicator() override = default;

    void rearrangeIndexNodes();
    void addIndexNode();
    void removeIndexNode();
    // Shows the covered dot again; no dot counts as covered afterwards.
    void uncoverIndexNode();

    int direction_ = kHorizontal;
    Vector<Sprite*> indexNodes_;                     // in page order
    Retained<Sprite> currentIndexNode_;              // retained: a protected child
    Sprite* currentOverlappingIndexNode_ = nullptr;  // weak: held by indexNodes_
    float spaceBetweenIndexNodes_ = kDefaultSpace;   // points
    float indexNodesScale_ = 1.0f;
    Color3B indexNodesColor_ = Color3B::WHITE;
    uint8_t indexNodesOpacity_ = kDotOpacity;
    bool useDefaultTexture_ = true;
    std::string indexNodesTextureFile_;
    int indexNodesTexType_ = kLocalTexture;
};

}  // namespace ui
}  // namespace engine
