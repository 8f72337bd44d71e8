// Drawing through the viewer interface without any graphics library: a scene drawn with
// no viewer set still walks its graph, and a recording viewer sees every push matched by
// its pop, pick names only in the pick modes, and nothing asked of it that it said it
// cannot give.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "PartitionTestSupport.h"
#include "VlAppearanceNodes.h"
#include "VlBindableNodes.h"
#include "VlDraw.h"
#include "VlPartition.h"
#include "VlTraversal.h"
#include "VlViewer.h"

namespace {

using vrmltest::CapturedDiagnostics;

// Every node that draws, under grouping nodes of each kind, with a pointing sensor.
constexpr char kEveryNode[] = R"(
DirectionalLight { direction 0 0 -2 }
Transform { translation 1 2 3 children [
  TouchSensor { }
  Shape {
    appearance Appearance {
      material Material { emissiveColor 0.5 0 0 }
      texture PixelTexture { image 1 1 3 0xFF0000 }
      textureTransform TextureTransform { rotation 1 }
    }
    geometry Box { }
  }
  Shape { geometry Sphere { } }
  Shape { geometry Cylinder { } }
  Shape { geometry Cone { } }
  Shape { geometry PointSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } } }
  Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }
                                    coordIndex [ 0 1 2 -1 2 0 ] } }
  Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 2 0 ] }
                                    coordIndex [ 0 1 2 -1 0 2 3 -1 0 1 2 4 3 -1 0 1 9 ] } }
  Shape { geometry Text { string [ "A" ] } }
  Shape { geometry Extrusion { } }
  Shape { geometry ElevationGrid { xDimension 2 zDimension 2 height [ 0 0 0 0 ] } }
] }
Anchor { children Shape { geometry Box { } } }
Collision { children Shape { geometry Box { } } }
LOD { level Shape { geometry Box { } } }
Switch { whichChoice 0 choice Shape { geometry Box { } } }
)";

// Counts what it is asked, keeps the depth of each stack, and fails the stacks that go
// below empty.
class RecordingViewer final : public VlViewer {
  public:
    explicit RecordingViewer(bool gives) : gives_(gives) {}

    void GetViewport(int viewport[4]) override {
        const int given[4] = {0, 0, 800, 600};
        for (int i = 0; i < 4; ++i) viewport[i] = given[i];
    }
    void PushName(unsigned name) override {
        ++names;
        pushedNames.push_back(name);
        Count("PushName");
    }
    void PopName() override { Pop(names, "PopName"); }
    void PushTransform(const VlVec3f& t, const VlVec3f&, const VlRotation&, const VlRotation&,
                       const VlVec3f&) override {
        ++transforms;
        translations.push_back(t);
        Count("PushTransform");
    }
    void PopTransform() override { Pop(transforms, "PopTransform"); }
    void BeginShape() override {
        ++shapes;
        Count("BeginShape");
    }
    void EndShape() override { Pop(shapes, "EndShape"); }
    void SetMaterial(float, const VlCol&, const VlCol&, float, const VlCol&, float) override { Count("SetMaterial"); }
    void SetTextureTransform(const VlVec2f&, float, const VlVec2f&, const VlVec2f&) override {
        Count("SetTextureTransform");
    }
    void SetDirectionalLight(bool, float, const VlCol&, const VlVec3f& d) override {
        lightDirection = d;
        Count("SetDirectionalLight");
    }
    void SetLighting(bool on) override {
        if (on == lit) ADD_FAILURE() << "lighting set to what it was";
        lit = on;
    }
    void SetColour(const VlCol&) override { Count("SetColour"); }
    bool Prepare(Need) override {
        Count("Prepare");
        return gives_;
    }
    bool IsTexture(unsigned name) override { return name != 0; }
    int MakeTexture(int, int, int, const unsigned char*, int, int, unsigned* name) override {
        Expect("MakeTexture");
        *name = 7;
        return 0;
    }
    void DeleteTexture(unsigned) override { Expect("DeleteTexture"); }
    void BindTexture(unsigned name, float, bool) override {
        Expect("BindTexture");
        EXPECT_EQ(name, 7u);
    }
    void InsertBox(const VlVec3f&) override { Count("InsertBox"); }
    void InsertSphere(float) override { Expect("InsertSphere"); }
    void InsertCylinder(float, float, bool, bool, bool) override { Count("InsertCylinder"); }
    void InsertCone(float, float, bool, bool) override { Count("InsertCone"); }
    void InsertPointSet(std::span<const VlVec3f> points, std::span<const VlCol>, const float*) override {
        Unlit("InsertPointSet");
        EXPECT_EQ(points.size(), 2u);
    }
    void InsertLineStrip(std::span<const VlVec3f* const> points, std::span<const VlCol* const>,
                         const float uncoloured[4]) override {
        Unlit("InsertLineStrip");
        EXPECT_FALSE(points.empty());
        EXPECT_EQ(uncoloured, VlGetEmissiveColor());
    }
    void InsertPolygon(std::span<const VlVec3f>, const VlVec3f*, std::span<const VlCol* const>) override {
        Count("InsertPolygon");
    }
    void InsertFaceSet(const VlFaceSetArrays& faces) override {
        Count("InsertFaceSet");
        faceSizes.assign(faces.faceSizes.begin(), faces.faceSizes.end());
        corners = faces.corners.size();
        facePickName = faces.pickName;
    }
    void InsertTriangleSet(const VlTriangleArrays&) override { Count("InsertTriangleSet"); }
    void InsertText(std::string_view text) override {
        Unlit("InsertText");
        EXPECT_EQ(text, "A");
    }

    int Calls(const std::string& name) const {
        const auto at = calls.find(name);
        return at == calls.end() ? 0 : at->second;
    }

    int names = 0, transforms = 0, shapes = 0;
    bool lit = true;
    std::map<std::string, int> calls;
    std::vector<unsigned> pushedNames;
    std::vector<VlVec3f> translations;
    VlVec3f lightDirection;
    std::vector<int> faceSizes;
    std::size_t corners = 0;
    std::optional<unsigned> facePickName;

  private:
    void Count(const std::string& name) { ++calls[name]; }
    void Pop(int& depth, const char* name) {
        if (--depth < 0) ADD_FAILURE() << name << " below an empty stack";
        Count(name);
    }
    // What a node may ask only after Prepare said yes.
    void Expect(const char* name) {
        if (!gives_) ADD_FAILURE() << name << " asked of a viewer that gives nothing";
        Count(name);
    }
    void Unlit(const char* name) {
        if (lit) ADD_FAILURE() << name << " drawn lit";
        Count(name);
    }

    bool gives_;
};

// Sets a viewer for a scope and puts the one before back.
class CurrentViewer {
  public:
    explicit CurrentViewer(VlViewer* viewer) : previous_(VlViewer::SetCurrent(viewer)) {}
    ~CurrentViewer() { VlViewer::SetCurrent(previous_); }
    CurrentViewer(const CurrentViewer&) = delete;
    CurrentViewer& operator=(const CurrentViewer&) = delete;

  private:
    VlViewer* previous_;
};

TEST(ViewerDrawing, WithoutAViewerTheSceneIsWalkedAndNothingIsShown) {
    VlResetNodeDrawingState();
    ASSERT_EQ(VlViewer::SetCurrent(nullptr), nullptr) << "no viewer is set unless a caller sets one";
    const CapturedDiagnostics diagnostics;
    VlPartition scene;
    ASSERT_EQ(vrmltest::ReadScene(scene, kEveryNode), 0);
    EXPECT_EQ(scene.Traverse(VlMatrix()), 0);
    // The walk still registers the sensor and mends the light's direction.
    EXPECT_EQ(VlTraversal::GetSensorCount(), 1);
    const auto* light = static_cast<VlDirectionalLight*>(scene.GetNode(0));
    EXPECT_EQ(light->direction.GetValue(), VlVec3f(0, 0, -1));
    EXPECT_NE(diagnostics.Error().find("Unnormalized Direction Detected."), std::string::npos);
    // No viewport: a square aspect and the ray through the middle.
    float fieldOfView = 0, aspect = 0, nearPlane = 0, farPlane = 0;
    VlGetProjection(&fieldOfView, &aspect, &nearPlane, &farPlane);
    EXPECT_EQ(aspect, 1.0f);
    VlVec3f eye, direction;
    VlViewpoint::GetDefault()->GetPickRay(&eye, &direction, 123, 456);
    EXPECT_EQ(direction, VlVec3f(0, 0, -1));
    VlResetNodeDrawingState();
}

// Pick mode 0 names nothing; mode 1 names what lies beside the sensor by the sensor,
// mode 2 by the child index it is drawn under (the Transform is root 1, the face set its
// child 7). Whatever the mode and whether the viewer gives
// fonts, quadrics and textures, the stacks end as they began.
TEST(ViewerDrawing, EveryPushIsPoppedAndNamesFollowTheMode) {
    struct Row {
        int pickMode;
        bool gives;
        std::vector<unsigned> firstNames;  // the first names pushed
        std::optional<unsigned> facePickName;
    };
    const Row rows[] = {
        {0, true, {}, std::nullopt},
        {1, true, {0, 0}, 0u},  // the Box and the Sphere: the Transform is outside its sensor
        {2, false, {1, 1, 3}, 7u},  // the Transform, the Box, the Cylinder
        {2, true, {1, 1, 2}, 7u},   // the Transform, the Box, the Sphere
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("pick mode " + std::to_string(row.pickMode) + (row.gives ? "" : ", gives nothing"));
        const CapturedDiagnostics diagnostics;
        VlPartition scene;
        ASSERT_EQ(vrmltest::ReadScene(scene, kEveryNode), 0);
        VlResetNodeDrawingState();
        VlTraversal::SetPickMode(row.pickMode);
        RecordingViewer viewer(row.gives);
        {
            const CurrentViewer current(&viewer);
            EXPECT_EQ(&VlViewer::GetCurrent(), &viewer);
            EXPECT_EQ(scene.Traverse(VlMatrix()), 0);
        }
        EXPECT_NE(&VlViewer::GetCurrent(), &viewer);
        EXPECT_EQ(viewer.names, 0);
        EXPECT_EQ(viewer.transforms, 0);
        EXPECT_EQ(viewer.shapes, 0);
        EXPECT_TRUE(viewer.lit);
        EXPECT_EQ(viewer.Calls("PushTransform"), 1);
        ASSERT_EQ(viewer.translations.size(), 1u);
        EXPECT_EQ(viewer.translations[0], VlVec3f(1, 2, 3));
        EXPECT_EQ(viewer.lightDirection, VlVec3f(0, 0, -1)) << "a unit direction reaches the viewer";
        EXPECT_EQ(viewer.Calls("BeginShape"), 14);
        EXPECT_EQ(viewer.Calls("InsertBox"), 5);
        for (const char* once : {"SetMaterial", "SetTextureTransform", "InsertCylinder", "InsertCone",
                                 "InsertPointSet", "InsertFaceSet"})
            EXPECT_EQ(viewer.Calls(once), 1) << once;
        EXPECT_EQ(viewer.Calls("InsertLineStrip"), 2);
        for (const char* given : {"InsertSphere", "InsertText", "MakeTexture", "BindTexture"})
            EXPECT_EQ(viewer.Calls(given), row.gives ? 1 : 0) << given;
        EXPECT_EQ(viewer.Calls("DeleteTexture"), 0);
        // The face naming point 9 is left out; the others keep every corner.
        EXPECT_EQ(viewer.faceSizes, (std::vector<int>{3, 3, 5, 0}));
        EXPECT_EQ(viewer.corners, 11u);
        EXPECT_EQ(viewer.facePickName, row.facePickName);
        ASSERT_GE(viewer.pushedNames.size(), row.firstNames.size());
        EXPECT_EQ(std::vector<unsigned>(viewer.pushedNames.begin(),
                                        viewer.pushedNames.begin() + static_cast<std::ptrdiff_t>(row.firstNames.size())),
                  row.firstNames);
        if (row.pickMode == 0) {
            EXPECT_TRUE(viewer.pushedNames.empty());
        }
    }
    VlResetNodeDrawingState();
}

}  // namespace
