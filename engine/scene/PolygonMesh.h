#pragma once

#include "engine/foundation/Rect.h"
#include "engine/renderer/TrianglesCommand.h"

#include <string>

namespace engine {

struct V3F_C4B_T2F_Quad;

// The triangles a sprite or sprite frame draws: either arrays of its own or a view of
// someone else's (a sprite's quad, its nine-slice grid).
class PolygonMesh {
public:
    PolygonMesh() = default;
    PolygonMesh(const PolygonMesh& other);
    PolygonMesh& operator=(const PolygonMesh& other);
    ~PolygonMesh();

    // Views the quad's four corners through the shared index list 0, 1, 2, 3, 2, 1.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // Views the given arrays; they stay the caller's.
    void setTriangles(const TrianglesCommand::Triangles& triangles);
    // Takes arrays allocated with new[]; the mesh frees them.
    void adoptTriangles(const TrianglesCommand::Triangles& triangles);
    void releaseVertsAndIndices();

    const TrianglesCommand::Triangles& getTriangles() const { return triangles_; }
    TrianglesCommand::Triangles& getTriangles() { return triangles_; }
    int getVertCount() const { return triangles_.vertCount; }
    bool ownsData() const { return ownsData_; }

    Rect rect;             // in pixels
    std::string filename;  // the texture the mesh was cut from

private:
    TrianglesCommand::Triangles triangles_;
    bool ownsData_ = true;
};

}  // namespace engine
