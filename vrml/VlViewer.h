// What the nodes draw through. A node's ExecTraverse works out what it shows (which
// faces are kept, where the rings of an extrusion lie, what a warning says) and hands the
// result to the current viewer, which turns it into output. The library itself draws
// nothing: without a viewer set, the current one draws nothing and answers every question
// as a context without a viewport would, so that reading, routing and writing scenes need
// no graphics library at all. The OpenGL viewer lives in a library of its own.
//
// The calls come in drawing order, as an immediate-mode drawing would make them, and a
// viewer keeps its state between them (the current transform, material, colour,
// lighting, texture): a node relies on what the calls before it left.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "VlValue.h"
#include "VlVector.h"

// The client arrays of an indexed face set, ready to draw. Arrays hold three floats an
// entry (two for texture coordinates); corners index them.
struct VlFaceSetArrays {
    const void* vertices = nullptr;
    const void* normals = nullptr;   // never null: computed when the node has none
    const void* colours = nullptr;   // null: no colours
    const void* texture = nullptr;   // null: texture coordinates generated
    std::span<const int> faceSizes;  // the corners each face keeps, 0 for a face left out
    // The corners of the kept faces, face after face.
    std::span<const unsigned> corners;
    // Whether corners are 0, 1, 2, ... (the arrays were gathered per corner).
    bool cornersInOrder = false;
    // False for colours without normals, which show unlit.
    bool lit = true;
    bool solid = true;
    // The name each face gets when output is picked rather than shown.
    std::optional<unsigned> pickName;
};

// The triangles of the export's face set, three corners each, over arrays as above.
struct VlTriangleArrays {
    const void* vertices = nullptr;
    const void* normals = nullptr;  // null: the current normal
    const void* texture = nullptr;  // null: texture coordinates generated
    std::span<const int> corners;   // whole triangles, every corner inside every array
    bool solid = true;
    // The name of the whole batch when output is picked rather than shown.
    std::optional<unsigned> pickName;
};

class VlViewer {
  public:
    // What some outputs need made before they can be drawn.
    enum class Need {
        kFont,      // texts
        kQuadric,   // spheres
        kTextures,  // image and pixel textures
    };

    VlViewer() = default;
    virtual ~VlViewer() = default;
    VlViewer(const VlViewer&) = delete;
    VlViewer& operator=(const VlViewer&) = delete;

    // The viewer the nodes draw through: the one set last, or the library's own that
    // draws nothing. The setter returns the viewer set before (null for the library's
    // own); null puts the library's own back.
    static VlViewer& GetCurrent();
    static VlViewer* SetCurrent(VlViewer* viewer);

    // The viewport: x, y, width and height in pixels, all 0 when there is none.
    virtual void GetViewport(int viewport[4]) = 0;

    // The stack of pick names the output is tagged with.
    virtual void PushName(unsigned name) = 0;
    virtual void PopName() = 0;

    // A Transform's children are drawn between these: translation, then center, rotation,
    // scale about scaleOrientation, and center back.
    virtual void PushTransform(const VlVec3f& translation, const VlVec3f& center,
                               const VlRotation& rotation, const VlRotation& scaleOrientation,
                               const VlVec3f& scale) = 0;
    virtual void PopTransform() = 0;

    // A Shape's appearance and geometry are drawn between these: it starts untextured and
    // leaves the texture transform as it found none.
    virtual void BeginShape() = 0;
    virtual void EndShape() = 0;

    virtual void SetMaterial(float ambientIntensity, const VlCol& diffuse, const VlCol& emissive,
                             float shininess, const VlCol& specular, float transparency) = 0;
    // The texture transform of the shape being drawn; rotation in radians.
    virtual void SetTextureTransform(const VlVec2f& center, float rotation, const VlVec2f& scale,
                                     const VlVec2f& translation) = 0;
    // The scene's directional light, turned off when on is false (the other values are
    // then not used). The direction is a unit vector.
    virtual void SetDirectionalLight(bool on, float ambientIntensity, const VlCol& color,
                                     const VlVec3f& direction) = 0;
    // Points, lines and texts are drawn with lighting turned off, and turn it back on.
    virtual void SetLighting(bool on) = 0;
    // The colour of what follows until another is set.
    virtual void SetColour(const VlCol& colour) = 0;

    // Makes what an output needs when it is not made yet: false when the viewer cannot,
    // and the node then draws nothing of that kind.
    virtual bool Prepare(Need need) = 0;

    // Textures are numbered by the viewer; 0 is none.
    virtual bool IsTexture(unsigned name) = 0;
    // Fills texture *name (a new one when *name is 0) with width x height pixels of
    // components bytes each; the flags are TRUE (kVlTrue) to repeat, otherwise clamp.
    // 0; 1 with *name untouched for an empty image or no pixels.
    virtual int MakeTexture(int width, int height, int components, const unsigned char* pixels,
                            int repeatS, int repeatT, unsigned* name) = 0;
    virtual void DeleteTexture(unsigned name) = 0;
    // Textures what follows in the shape with texture name, coordinates generated from
    // object x and y times planeScale where the geometry gives none; replacesColour
    // for a texture whose colours stand in for the material's.
    virtual void BindTexture(unsigned name, float planeScale, bool replacesColour) = 0;

    // The four solids about the origin, as the VRML97 nodes define them.
    virtual void InsertBox(const VlVec3f& size) = 0;
    virtual void InsertSphere(float radius) = 0;
    virtual void InsertCylinder(float radius, float height, bool top, bool side, bool bottom) = 0;
    virtual void InsertCone(float bottomRadius, float height, bool side, bool bottom) = 0;

    // Points, each with colours[i] where the list reaches; uncoloured, when given, is the
    // colour (RGBA) set first.
    virtual void InsertPointSet(std::span<const VlVec3f> points, std::span<const VlCol> colours,
                                const float* uncoloured) = 0;
    // One polyline: a corner without a colour takes uncoloured (RGBA).
    virtual void InsertLineStrip(std::span<const VlVec3f* const> points,
                                 std::span<const VlCol* const> colours,
                                 const float uncoloured[4]) = 0;
    // One polygon: its normal when given, and per corner its colour when given.
    virtual void InsertPolygon(std::span<const VlVec3f> corners, const VlVec3f* normal,
                               std::span<const VlCol* const> colours) = 0;
    virtual void InsertFaceSet(const VlFaceSetArrays& faces) = 0;
    virtual void InsertTriangleSet(const VlTriangleArrays& triangles) = 0;
    // A line of bytes in the viewer's font, starting at the origin of the current
    // transform; an empty one shows nothing.
    virtual void InsertText(std::string_view text) = 0;
};
