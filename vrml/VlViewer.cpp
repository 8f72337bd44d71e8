#include "VlViewer.h"

namespace {

// The viewer in force while none is set: it keeps nothing and shows nothing, and has no
// viewport, font, quadric or texture to give.
class NullViewer final : public VlViewer {
  public:
    void GetViewport(int viewport[4]) override {
        for (int i = 0; i < 4; ++i) viewport[i] = 0;
    }
    void PushName(unsigned) override {}
    void PopName() override {}
    void PushTransform(const VlVec3f&, const VlVec3f&, const VlRotation&, const VlRotation&,
                       const VlVec3f&) override {}
    void PopTransform() override {}
    void BeginShape() override {}
    void EndShape() override {}
    void SetMaterial(float, const VlCol&, const VlCol&, float, const VlCol&, float) override {}
    void SetTextureTransform(const VlVec2f&, float, const VlVec2f&, const VlVec2f&) override {}
    void SetDirectionalLight(bool, float, const VlCol&, const VlVec3f&) override {}
    void SetLighting(bool) override {}
    void SetColour(const VlCol&) override {}
    bool Prepare(Need) override { return false; }
    bool IsTexture(unsigned) override { return false; }
    int MakeTexture(int, int, int, const unsigned char*, int, int, unsigned*) override { return 1; }
    void DeleteTexture(unsigned) override {}
    void BindTexture(unsigned, float, bool) override {}
    void InsertBox(const VlVec3f&) override {}
    void InsertSphere(float) override {}
    void InsertCylinder(float, float, bool, bool, bool) override {}
    void InsertCone(float, float, bool, bool) override {}
    void InsertPointSet(std::span<const VlVec3f>, std::span<const VlCol>, const float*) override {}
    void InsertLineStrip(std::span<const VlVec3f* const>, std::span<const VlCol* const>,
                         const float[4]) override {}
    void InsertPolygon(std::span<const VlVec3f>, const VlVec3f*, std::span<const VlCol* const>) override {}
    void InsertFaceSet(const VlFaceSetArrays&) override {}
    void InsertTriangleSet(const VlTriangleArrays&) override {}
    void InsertText(std::string_view) override {}
};

NullViewer& Null() {
    static NullViewer viewer;
    return viewer;
}

VlViewer* current = nullptr;

}  // namespace

VlViewer& VlViewer::GetCurrent() {
    return current != nullptr ? *current : Null();
}

VlViewer* VlViewer::SetCurrent(VlViewer* viewer) {
    VlViewer* previous = current;
    current = viewer;
    return previous;
}
