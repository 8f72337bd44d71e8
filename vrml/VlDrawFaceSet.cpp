// The drawing of indexed face sets: the faces kept and the client-side arrays they are
// drawn from, gathered for the viewer.
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "VlDiagnostics.h"
#include "VlDraw.h"
#include "VlDrawScratch.h"
#include "VlExportFaceSet.h"
#include "VlGeometryNodes.h"
#include "VlViewer.h"

namespace {

// Scratch kept between drawings, so that a typical face set draws without allocating.
struct FaceSetScratch {
    std::vector<int> faceStart;  // where each face starts in coordIndex
    std::vector<int> faceSize;   // its corners kept, 0 for a face left out
    VlScratchVector<float> vertices, normals, colours, texture;
    VlScratchVector<unsigned> elements;  // per face, the array entries of its corners

    void Clear() {
        for (auto* v : {&vertices, &normals, &colours, &texture}) v->clear();
        elements.clear();
        faceStart.clear();
        faceSize.clear();
    }
    void Trim() {
        VlTrimScratch(faceStart), VlTrimScratch(faceSize), VlTrimScratch(vertices);
        VlTrimScratch(normals), VlTrimScratch(colours), VlTrimScratch(texture);
        VlTrimScratch(elements);
    }
};

FaceSetScratch& Scratch() {
    static FaceSetScratch scratch;
    return scratch;
}

template <typename T>
const T* At(std::span<const T> list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

}  // namespace

void VlResetFaceSetScratch() {
    Scratch() = FaceSetScratch();
}

bool VlIndexedFaceSet::CanShareArrays() const {
    if (normal.GetValue() == nullptr || !normalPerVertex.IsTrue() || normalIndex.GetCount() != 0)
        return false;
    if (color.GetValue() != nullptr && (!colorPerVertex.IsTrue() || colorIndex.GetCount() != 0))
        return false;
    return texCoord.GetValue() == nullptr || texCoordIndex.GetCount() == 0;
}

int VlIndexedFaceSet::ExecTraverse(const VlMatrix&) {
    const std::span<const int> index = coordIndex.Values();
    if (index.size() <= 3) return 0;
    const VlMFVec3f* coordList = GetMFVec3f(coord.GetValue());
    if (coordList == nullptr) return 0;
    const VlMFVec3f* normalList = normal.GetValue() != nullptr ? GetMFVec3f(normal.GetValue()) : nullptr;
    const VlMFColor* colourList = color.GetValue() != nullptr ? GetMFColor(color.GetValue()) : nullptr;
    const VlMFVec2f* textureList =
        texCoord.GetValue() != nullptr ? GetMFVec2f(texCoord.GetValue()) : nullptr;
    const std::span<const VlVec3f> points = coordList->Values();
    const std::span<const VlVec3f> normals =
        normalList != nullptr ? normalList->Values() : std::span<const VlVec3f>();
    const std::span<const VlCol> colours =
        colourList != nullptr ? colourList->Values() : std::span<const VlCol>();
    const std::span<const VlVec2f> textures =
        textureList != nullptr ? textureList->Values() : std::span<const VlVec2f>();
    const std::span<const int> colourIndex = colorIndex.Values();
    const std::span<const int> normalIndices = normalIndex.Values();
    const std::span<const int> textureIndex = texCoordIndex.Values();
    const bool hasNormals = normalList != nullptr, hasColours = colourList != nullptr;
    const bool hasTexture = textureList != nullptr;
    const bool shared = CanShareArrays();
    const bool colourPerVertex = colorPerVertex.IsTrue();
    const bool normalPerVertex_ = normalPerVertex.IsTrue();

    FaceSetScratch& s = Scratch();
    s.Clear();
    // Faces: cut at negative entries, each keeping its first corners; a face naming a
    // point the list lacks is left out.
    int leftOut = 0;
    for (std::size_t p = 0; p < index.size();) {
        s.faceStart.push_back(static_cast<int>(p));
        int kept = 0;
        bool inside = true;
        for (; p < index.size() && index[p] >= 0; ++p) {
            if (kept == kMaxFaceCorners) continue;
            ++kept;
            inside = inside && static_cast<std::size_t>(index[p]) < points.size();
        }
        leftOut += inside ? 0 : 1;
        s.faceSize.push_back(inside ? kept : 0);
        if (p < index.size()) ++p;  // the face's terminator
    }
    const bool attributes = hasNormals || hasColours || hasTexture;
    // The attribute of a corner at position p of face f, or null outside its list.
    auto colourOf = [&](int f, int p) -> const VlCol* {
        const int* at = !colourPerVertex ? (colourIndex.empty() ? &f : At(colourIndex, f))
                                         : (colourIndex.empty() ? &index[static_cast<std::size_t>(p)]
                                                                : At(colourIndex, p));
        return at != nullptr ? At(colours, *at) : nullptr;
    };
    auto normalOf = [&](int f, int p) -> const VlVec3f* {
        if (!normalPerVertex_) {
            const int* at = normalIndices.empty() ? &f : At(normalIndices, f);
            return at != nullptr ? At(normals, *at) : nullptr;
        }
        const int* at = normalIndices.empty() ? &index[static_cast<std::size_t>(p)] : At(normalIndices, p);
        return at != nullptr ? At(normals, *at) : nullptr;
    };
    auto textureOf = [&](int p) -> const VlVec2f* {
        const int* at = textureIndex.empty() ? &index[static_cast<std::size_t>(p)] : At(textureIndex, p);
        return at != nullptr ? At(textures, *at) : nullptr;
    };

    if (shared) {
        for (std::size_t f = 0; f < s.faceSize.size(); ++f) {
            const int start = s.faceStart[f], n = s.faceSize[f];
            bool inside = true;
            for (int k = 0; k < n && inside; ++k) {
                const int i = index[static_cast<std::size_t>(start + k)];
                inside = At(normals, i) && (!hasColours || At(colours, i)) &&
                         (!hasTexture || At(textures, i));
            }
            if (!inside) {
                s.faceSize[f] = 0;
                ++leftOut;
                continue;
            }
            for (int k = 0; k < n; ++k)
                s.elements.push_back(static_cast<unsigned>(index[static_cast<std::size_t>(start + k)]));
        }
        for (const VlCol& c : colours) s.colours.insert(s.colours.end(), {c.r, c.g, c.b});
    } else {
        // A first pass leaves out the faces that name anything outside its list, so that
        // the arrays are sized once and filled without checks.
        std::size_t corners = 0;
        for (std::size_t f = 0; f < s.faceSize.size(); ++f) {
            const int start = s.faceStart[f], n = s.faceSize[f];
            const int face = static_cast<int>(f);
            bool inside = true;
            for (int k = 0; k < n && inside && attributes; ++k) {
                const int p = start + k;
                inside = (!hasNormals || normalOf(face, p)) && (!hasColours || colourOf(face, p)) &&
                         (!hasTexture || textureOf(p));
            }
            if (!inside) {
                s.faceSize[f] = 0;
                ++leftOut;
            }
            corners += static_cast<std::size_t>(s.faceSize[f]);
        }
        s.vertices.resize(3 * corners);
        s.normals.resize(3 * corners);
        s.elements.resize(corners);
        if (hasColours) s.colours.resize(3 * corners);
        if (hasTexture) s.texture.resize(2 * corners);
        float* vertex = s.vertices.data();
        float* normalAt = s.normals.data();
        float* colourAt = s.colours.data();
        float* textureAt = s.texture.data();
        unsigned running = 0;
        for (std::size_t f = 0; f < s.faceSize.size(); ++f) {
            const int start = s.faceStart[f], n = s.faceSize[f];
            const int face = static_cast<int>(f);
            const int* corner = &index[static_cast<std::size_t>(start)];
            // Corners around the face, the one before the first being the last.
            auto point = [&](int k) -> const VlVec3f& {
                return points[static_cast<std::size_t>(corner[(k + n) % n])];
            };
            // A triangle's corners all have the one normal of its plane.
            VlVec3f triangleNormal;
            if (!hasNormals && n == 3) {
                VlFaceNormal(&triangleNormal, point(0), point(1), point(2));
                triangleNormal.Normalize();
            }
            for (int k = 0; k < n; ++k) {
                const int p = start + k;
                s.elements[running] = running;
                ++running;
                const VlVec3f& v = point(k);
                *vertex++ = v.x, *vertex++ = v.y, *vertex++ = v.z;
                VlVec3f faceNormal = triangleNormal;
                if (!hasNormals && n != 3) {
                    VlFaceNormal(&faceNormal, point(k - 1), v, point(k + 1));
                    faceNormal.Normalize();
                }
                const VlVec3f& w = hasNormals ? *normalOf(face, p) : faceNormal;
                *normalAt++ = w.x, *normalAt++ = w.y, *normalAt++ = w.z;
                if (hasColours) {
                    const VlCol& c = *colourOf(face, p);
                    *colourAt++ = c.r, *colourAt++ = c.g, *colourAt++ = c.b;
                }
                if (hasTexture) {
                    const VlVec2f& t = *textureOf(p);
                    *textureAt++ = t.x, *textureAt++ = t.y;
                }
            }
        }
    }
    if (leftOut > 0) {
        VlReport(VlChannel::kError, "VlIndexedFaceSet::ExecTraverse\n");
        VlReportf(VlChannel::kError, "  %d faces name an entry outside its list: not drawn.\n", leftOut);
    }

    VlFaceSetArrays arrays;
    arrays.vertices = shared ? static_cast<const void*>(points.data()) : s.vertices.data();
    arrays.normals = shared ? static_cast<const void*>(normals.data()) : s.normals.data();
    arrays.colours = hasColours ? s.colours.data() : nullptr;
    if (hasTexture) arrays.texture = shared ? static_cast<const void*>(textures.data()) : s.texture.data();
    arrays.faceSizes = s.faceSize;
    arrays.corners = s.elements;
    arrays.cornersInOrder = !shared;
    arrays.lit = hasNormals || !hasColours;
    arrays.solid = solid.IsTrue();
    arrays.pickName = VlCurrentPickName();
    VlViewer::GetCurrent().InsertFaceSet(arrays);
    s.Trim();
    return 0;
}

int VlExportFaceSet::ExecTraverse(const VlMatrix& matrix) {
    if (triangles_.empty()) return VlIndexedFaceSet::ExecTraverse(matrix);
    if (coordIndex.GetCount() <= 2) return 0;
    const VlMFVec3f* coordList = GetMFVec3f(coord.GetValue());
    if (coordList == nullptr) return 0;
    const VlMFVec3f* normalList = normal.GetValue() != nullptr ? GetMFVec3f(normal.GetValue()) : nullptr;
    const VlMFVec2f* textureList =
        texCoord.GetValue() != nullptr ? GetMFVec2f(texCoord.GetValue()) : nullptr;
    const bool textured = textureList != nullptr && textureList->GetCount() > 0;
    // Every index must lie inside every array drawn from; the export's own lists always
    // do, so the list is copied only when one does not.
    std::size_t reach = static_cast<std::size_t>(coordList->GetCount());
    if (normalList != nullptr) reach = std::min(reach, static_cast<std::size_t>(normalList->GetCount()));
    if (textured) reach = std::min(reach, static_cast<std::size_t>(textureList->GetCount()));
    const std::size_t whole = triangles_.size() / 3 * 3;
    bool inside = true;
    for (std::size_t i = 0; i < whole && inside; ++i)
        inside = triangles_[i] >= 0 && static_cast<std::size_t>(triangles_[i]) < reach;
    std::vector<int> kept;
    if (!inside) {
        for (std::size_t i = 0; i < whole; i += 3) {
            const int* t = &triangles_[i];
            if (std::all_of(t, t + 3, [reach](int v) { return v >= 0 && static_cast<std::size_t>(v) < reach; }))
                kept.insert(kept.end(), t, t + 3);
        }
        VlReport(VlChannel::kError, "VlExportFaceSet::ExecTraverse\n");
        VlReportf(VlChannel::kError, "  %d triangles name an entry outside its list: not drawn.\n",
                  static_cast<int>((whole - kept.size()) / 3));
    }
    const int* list = inside ? triangles_.data() : kept.data();
    const std::size_t count = inside ? whole : kept.size();

    VlTriangleArrays arrays;
    arrays.vertices = coordList->Values().data();
    if (normalList != nullptr) arrays.normals = normalList->Values().data();
    if (textured) arrays.texture = textureList->Values().data();
    arrays.corners = std::span(list, count);
    arrays.solid = solid.IsTrue();
    arrays.pickName = VlCurrentPickName();
    VlViewer::GetCurrent().InsertTriangleSet(arrays);
    return 0;
}
