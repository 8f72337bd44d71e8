// The drawing of indexed face sets from client-side vertex arrays.
#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "VlDiagnostics.h"
#include "VlDraw.h"
#include "VlDrawScratch.h"
#include "VlExportFaceSet.h"
#include "VlGeometryNodes.h"

namespace {

// Scratch kept between drawings, so that a typical face set draws without allocating; a
// drawing that needs more than kScratchEntries entries lets its arrays go afterwards.
constexpr std::size_t kScratchEntries = 640;

// Leaves the elements of a resized vector uninitialised: every one is written before it
// is read, and a face set of millions of corners should not pay for zeroing them first.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using ScratchVector = std::vector<T, UninitialisedAllocator<T>>;

struct FaceSetScratch {
    std::vector<int> faceStart;  // where each face starts in coordIndex
    std::vector<int> faceSize;   // its corners kept, 0 for a face left out
    ScratchVector<float> vertices, normals, colours, texture;
    ScratchVector<GLuint> elements;  // per face, the array entries of its corners
    ScratchVector<GLuint> triangles, quads;

    void Clear() {
        for (auto* v : {&vertices, &normals, &colours, &texture}) v->clear();
        for (auto* v : {&elements, &triangles, &quads}) v->clear();
        faceStart.clear();
        faceSize.clear();
    }
    // Lets arrays grown past the scratch size go, keeping the scratch size.
    void Trim() {
        auto trim = [](auto& v) {
            if (v.capacity() > kScratchEntries * 3) {
                std::remove_reference_t<decltype(v)> fresh;
                fresh.reserve(kScratchEntries);
                v.swap(fresh);
            }
        };
        trim(faceStart), trim(faceSize), trim(vertices), trim(normals), trim(colours);
        trim(texture), trim(elements), trim(triangles), trim(quads);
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

void VlSetSolidCulling(bool solid) {
    glCullFace(GL_FRONT);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (solid) glEnable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, solid ? GL_FALSE : GL_TRUE);
}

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
                s.elements.push_back(static_cast<GLuint>(index[static_cast<std::size_t>(start + k)]));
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
        GLuint running = 0;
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

    const bool unlit = !hasNormals && hasColours;
    const bool wasLit = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (unlit) glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, shared ? static_cast<const void*>(points.data()) : s.vertices.data());
    glNormalPointer(GL_FLOAT, 0, shared ? static_cast<const void*>(normals.data()) : s.normals.data());
    if (hasColours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, s.colours.data());
    }
    if (hasTexture) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0,
                          shared ? static_cast<const void*>(textures.data()) : s.texture.data());
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    } else {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    if (glIsEnabled(GL_TEXTURE_2D) == GL_TRUE) {
        const GLfloat white[4] = {1, 1, 1, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    }
    GLint renderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    if (renderMode == GL_RENDER) {
        VlSetSolidCulling(solid.IsTrue());
        // Faces all of one kind need no batch of their own: the corners are one already.
        bool onlyTriangles = true, onlyQuads = true;
        for (int n : s.faceSize) {
            onlyTriangles = onlyTriangles && (n == 3 || n == 0);
            onlyQuads = onlyQuads && (n == 4 || n == 0);
        }
        const bool oneKind = onlyTriangles || onlyQuads;
        if (oneKind && !shared) {
            // Per-corner arrays of one kind of face are the batch itself, in order.
            glDrawArrays(onlyTriangles ? GL_TRIANGLES : GL_QUADS, 0, static_cast<GLsizei>(s.elements.size()));
        } else if (onlyTriangles) {
            s.triangles.swap(s.elements);
        } else if (onlyQuads) {
            s.quads.swap(s.elements);
        }
        std::size_t at = 0;
        for (std::size_t f = 0; f < s.faceSize.size() && !oneKind; ++f) {
            const int n = s.faceSize[f];
            const GLuint* corners = s.elements.data() + at;
            if (n == 3) s.triangles.insert(s.triangles.end(), corners, corners + 3);
            else if (n == 4) s.quads.insert(s.quads.end(), corners, corners + 4);
            at += static_cast<std::size_t>(n);
        }
        if (!s.triangles.empty())
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.triangles.size()), GL_UNSIGNED_INT, s.triangles.data());
        if (!s.quads.empty())
            glDrawElements(GL_QUADS, static_cast<GLsizei>(s.quads.size()), GL_UNSIGNED_INT, s.quads.data());
        at = 0;
        for (std::size_t f = 0; f < s.faceSize.size() && !oneKind; ++f) {
            const int n = s.faceSize[f];
            if (n != 3 && n != 4 && n > 0)
                glDrawElements(GL_POLYGON, n, GL_UNSIGNED_INT, s.elements.data() + at);
            at += static_cast<std::size_t>(n);
        }
    } else {
        std::size_t at = 0;
        for (int n : s.faceSize) {
            if (n > 0) {
                const VlPickNameScope name;
                glDrawElements(GL_POLYGON, n, GL_UNSIGNED_INT, s.elements.data() + at);
            }
            at += static_cast<std::size_t>(n);
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (unlit && wasLit) glEnable(GL_LIGHTING);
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

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, coordList->Values().data());
    if (normalList != nullptr) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, normalList->Values().data());
    }
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, textureList->Values().data());
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    } else {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    GLint renderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    if (renderMode == GL_RENDER) VlSetSolidCulling(solid.IsTrue());
    if (count > 0) {
        const VlPickNameScope name(renderMode != GL_RENDER);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, list);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    return 0;
}
