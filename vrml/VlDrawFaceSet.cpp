// The drawing of indexed face sets from client-side vertex arrays.
#include <GL/gl.h>

#include <cstddef>
#include <vector>

#include "VlDiagnostics.h"
#include "VlDraw.h"
#include "VlDrawScratch.h"
#include "VlGeometryNodes.h"

namespace {

// Scratch kept between drawings, so that a typical face set draws without allocating; a
// drawing that needs more than kScratchEntries entries lets its arrays go afterwards.
constexpr std::size_t kScratchEntries = 640;

struct FaceSetScratch {
    std::vector<int> faceStart;  // where each face starts in coordIndex
    std::vector<int> faceSize;   // its corners kept, 0 for a face left out
    std::vector<float> vertices, normals, colours, texture;
    std::vector<GLuint> elements;  // per face, the array entries of its corners
    std::vector<GLuint> triangles, quads;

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

void Append(std::vector<float>& to, const VlVec3f& v) { to.insert(to.end(), {v.x, v.y, v.z}); }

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
    // Faces: cut at negative entries, each keeping its first corners.
    for (std::size_t p = 0; p < index.size();) {
        s.faceStart.push_back(static_cast<int>(p));
        int kept = 0;
        for (; p < index.size() && index[p] >= 0; ++p)
            if (kept < kMaxFaceCorners) ++kept;
        s.faceSize.push_back(kept);
        if (p < index.size()) ++p;  // the face's terminator
    }
    int leftOut = 0;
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
                inside = At(points, i) && At(normals, i) && (!hasColours || At(colours, i)) &&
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
        for (std::size_t f = 0; f < s.faceSize.size(); ++f) {
            const int start = s.faceStart[f], n = s.faceSize[f];
            const int face = static_cast<int>(f);
            bool inside = true;
            for (int k = 0; k < n && inside; ++k) {
                const int p = start + k;
                inside = At(points, index[static_cast<std::size_t>(p)]) &&
                         (!hasNormals || normalOf(face, p)) && (!hasColours || colourOf(face, p)) &&
                         (!hasTexture || textureOf(p));
            }
            if (!inside) {
                s.faceSize[f] = 0;
                ++leftOut;
                continue;
            }
            for (int k = 0; k < n; ++k) {
                const int p = start + k;
                // Corners around the face, the one before the first being the last.
                auto point = [&](int corner) {
                    const int at = start + (corner + n) % n;
                    return points[static_cast<std::size_t>(index[static_cast<std::size_t>(at)])];
                };
                s.elements.push_back(static_cast<GLuint>(s.vertices.size() / 3));
                Append(s.vertices, point(k));
                if (hasNormals) {
                    Append(s.normals, *normalOf(face, p));
                } else {
                    VlVec3f faceNormal;
                    VlFaceNormal(&faceNormal, point(k - 1), point(k), point(k + 1));
                    faceNormal.Normalize();
                    Append(s.normals, faceNormal);
                }
                if (hasColours) {
                    const VlCol& c = *colourOf(face, p);
                    s.colours.insert(s.colours.end(), {c.r, c.g, c.b});
                }
                if (hasTexture) {
                    const VlVec2f& t = *textureOf(p);
                    s.texture.insert(s.texture.end(), {t.x, t.y});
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
        std::size_t at = 0;
        for (int n : s.faceSize) {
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
        for (int n : s.faceSize) {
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
