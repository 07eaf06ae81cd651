#pragma once

#include "engine/foundation/Ref.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Value.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class PolygonMesh;
class SpriteFrame;
class Texture2D;

// The process-wide registry of sprite frames by name, filled from sprite-sheet property
// lists (frame layouts 0 to 3). A name keeps the frame of the first sheet that defined it;
// removing a sheet removes the frames that sheet added, and no others. Main thread only.
class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads the sheet and its texture (named by the sheet, next to it); a sheet or texture
    // that cannot be read adds nothing.
    void addSpriteFramesWithFile(const std::string& sheet);
    // Starts loading the sheet's texture on the texture cache's loader threads, in the pixel
    // format the sheet names, so that a later addSpriteFramesWithFile finds it decoded (or
    // already uploaded) instead of decoding it itself.
    void preloadSheetTexture(const std::string& sheet);
    // Adds the frames of a sheet already read, under the sheet path given.
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture,
                                       const std::string& sheet);
    void removeSpriteFramesFromFile(const std::string& sheet);
    // The frame of that name or alias; null when there is none.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    size_t getFrameCount() const { return frames_.size(); }

    // Splits at each single space; every token reads with atoi (an empty one as 0).
    static std::vector<int> parseIntegerList(const std::string& text);
    // Builds a format-3 mesh; false (logged) when the lists do not describe one.
    static bool initializePolygonInfo(const Size& textureSize, const Size& sourceSize,
                                      const std::vector<int>& vertices,
                                      const std::vector<int>& verticesUV,
                                      const std::vector<int>& triangles, PolygonMesh* mesh);

    // The texture of a sheet: the sheet's "textureFileName" taken from the sheet's folder (a
    // folder below it is fine), or the sheet's own name with ".png"; empty when there is none
    // or the name leaves the sheet's folder.
    static std::string texturePathForSheet(const ValueMap& dictionary, const std::string& sheet);

protected:
    SpriteFrameCache();
    ~SpriteFrameCache() override;

private:
    void insertFrame(const std::string& name, SpriteFrame* frame, const std::string& sheet);
    void eraseFrame(const std::string& name);

    ValueMap aliases_;                                     // alias -> frame name
    std::unordered_map<std::string, SpriteFrame*> frames_;  // each retained
    std::unordered_map<std::string, std::unordered_set<std::string>> framesBySheet_;
    std::unordered_map<std::string, std::string> sheetByFrame_;
};

}  // namespace engine
