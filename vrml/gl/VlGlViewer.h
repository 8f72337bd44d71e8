// The OpenGL viewer: what the nodes hand the viewer, drawn with OpenGL 1.1 and GLU into
// whatever context is current. The caller owns the context, the projection and the
// camera, and the drawing sets none of them. Texts, spheres and textures use the current
// resource manager (VlOGLControl); without one they are not drawn.
//
// How the output looks: a Transform's translation, center, rotation and scale as GL
// matrix calls; a material with alpha 1 - transparency on both sides, blended when
// transparent, the shininess times 128 truncated into GL's 0 to 128; the directional
// light as GL light 1 with no specular; textures modulating the lit colour with s and t
// generated from object x and y. Face sets are drawn from client arrays: in GL's render
// mode culled by "solid" (one-sided lighting then, two-sided otherwise), triangles and
// quadrilaterals as two batches and other faces one by one; in selection and feedback
// each face is a polygon under its own pick name.
#pragma once

#include "VlDrawScratch.h"
#include "VlViewer.h"

class VlGlViewer final : public VlViewer {
  public:
    // The viewer VlResetDrawingState makes current.
    static VlGlViewer* GetProcessInstance();

    void GetViewport(int viewport[4]) override;
    void PushName(unsigned name) override;
    void PopName() override;
    void PushTransform(const VlVec3f& translation, const VlVec3f& center, const VlRotation& rotation,
                       const VlRotation& scaleOrientation, const VlVec3f& scale) override;
    void PopTransform() override;
    void BeginShape() override;
    void EndShape() override;
    void SetMaterial(float ambientIntensity, const VlCol& diffuse, const VlCol& emissive,
                     float shininess, const VlCol& specular, float transparency) override;
    void SetTextureTransform(const VlVec2f& center, float rotation, const VlVec2f& scale,
                             const VlVec2f& translation) override;
    void SetDirectionalLight(bool on, float ambientIntensity, const VlCol& color,
                             const VlVec3f& direction) override;
    void SetLighting(bool on) override;
    void SetColour(const VlCol& colour) override;
    bool Prepare(Need need) override;
    bool IsTexture(unsigned name) override;
    int MakeTexture(int width, int height, int components, const unsigned char* pixels,
                    int repeatS, int repeatT, unsigned* name) override;
    void DeleteTexture(unsigned name) override;
    void BindTexture(unsigned name, float planeScale, bool replacesColour) override;
    void InsertBox(const VlVec3f& size) override;
    void InsertSphere(float radius) override;
    void InsertCylinder(float radius, float height, bool top, bool side, bool bottom) override;
    void InsertCone(float bottomRadius, float height, bool side, bool bottom) override;
    void InsertPointSet(std::span<const VlVec3f> points, std::span<const VlCol> colours,
                        const float* uncoloured) override;
    void InsertLineStrip(std::span<const VlVec3f* const> points,
                         std::span<const VlCol* const> colours, const float uncoloured[4]) override;
    void InsertPolygon(std::span<const VlVec3f> corners, const VlVec3f* normal,
                       std::span<const VlCol* const> colours) override;
    void InsertFaceSet(const VlFaceSetArrays& faces) override;
    void InsertTriangleSet(const VlTriangleArrays& triangles) override;
    void InsertText(std::string_view text) override;

    // Puts the batches' scratch arrays back as new.
    void ResetScratch();

  private:
    // The face sets' batches of triangles and quadrilaterals, kept between drawings.
    VlScratchVector<unsigned> triangles_, quads_;
};

// Puts the process-wide drawing state back as at start (tests) with the process's GL
// viewer current: the nodes' state (VlResetNodeDrawingState), the viewer's scratch
// arrays, and the resource manager, whose GL objects are deleted in the context current
// now.
void VlResetDrawingState();
