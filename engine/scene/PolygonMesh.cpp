/*
 * Holds the vertex and index arrays a mesh draws, with ownsData_ deciding whether
 * releaseVertsAndIndices frees them. Copying always gives a mesh its own arrays, while setQuad and
 * setTriangles only point at memory the caller must keep alive. Each setter releases the current
 * arrays first.
 */
#include "engine/scene/PolygonMesh.h"

#include "engine/renderer/Types.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {

// A mesh viewing a quad points here; ownsData_ is false then, so the array is never deleted.
GLushort kQuadIndices[] = {0, 1, 2, 3, 2, 1};

}  // namespace

// Assignment runs on members still at their default values, with ownsData_ true, so its first
// release has nothing of this mesh's to free.
PolygonMesh::PolygonMesh(const PolygonMesh& other)
{
    *this = other;
}

PolygonMesh& PolygonMesh::operator=(const PolygonMesh& other)
{
    if (this == &other) {
        return *this;
    }
    // Freed under the old ownership flag before it is forced to true.
    releaseVertsAndIndices();
    filename = other.filename;
    rect = other.rect;
    const TrianglesCommand::Triangles& source = other.triangles_;
    triangles_ = TrianglesCommand::Triangles();
    ownsData_ = true;
    // A failed allocation leaves that array null and its count uncopied, so a copy may have
    // vertices but no indices.
    if (source.vertCount > 0 && source.verts != nullptr) {
        triangles_.verts = new (std::nothrow) V3F_C4B_T2F[source.vertCount];
    }
    if (source.indexCount > 0 && source.indices != nullptr) {
        triangles_.indices = new (std::nothrow) GLushort[source.indexCount];
    }
    if (triangles_.verts != nullptr) {
        std::copy(source.verts, source.verts + source.vertCount, triangles_.verts);
        triangles_.vertCount = source.vertCount;
    }
    if (triangles_.indices != nullptr) {
        std::copy(source.indices, source.indices + source.indexCount, triangles_.indices);
        triangles_.indexCount = source.indexCount;
    }
    return *this;
}

PolygonMesh::~PolygonMesh()
{
    releaseVertsAndIndices();
}

void PolygonMesh::setQuad(V3F_C4B_T2F_Quad* quad)
{
    releaseVertsAndIndices();
    ownsData_ = false;
    // Read as four vertices starting at tl; indices 0, 1, 2 and 3, 2, 1 make the quad's two
    // triangles.
    triangles_.verts = &quad->tl;
    triangles_.indices = kQuadIndices;
    triangles_.vertCount = 4;
    triangles_.indexCount = 6;
}

void PolygonMesh::setTriangles(const TrianglesCommand::Triangles& triangles)
{
    releaseVertsAndIndices();
    ownsData_ = false;
    triangles_ = triangles;
}

void PolygonMesh::adoptTriangles(const TrianglesCommand::Triangles& triangles)
{
    // Release uses the previous flag, so the old arrays are freed only if the mesh owned them.
    releaseVertsAndIndices();
    ownsData_ = true;
    triangles_ = triangles;
}

void PolygonMesh::releaseVertsAndIndices()
{
    if (ownsData_) {
        delete[] triangles_.verts;
        delete[] triangles_.indices;
    }
    // Reset even for views, so no pointer to someone else's arrays outlives the release.
    triangles_ = TrianglesCommand::Triangles();
}

}  // namespace engine
