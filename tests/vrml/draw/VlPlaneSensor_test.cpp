// Plane-sensor drags on an 800 x 600 viewport seen from the default viewpoint (at 0 0 10,
// looking down -z with a 45 degree field of view): where the pointer meets the sensor's
// plane, the limits, the offset the release leaves, the events in order, and the drags
// that cannot be projected.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrawFixture.h"
#include "VlDraw.h"
#include "NodeTestSupport.h"
#include "PartitionTestSupport.h"
#include "VlBindableNodes.h"
#include "VlPartition.h"
#include "VlTraversal.h"
#include "VlRoute.h"
#include "VlSensorNodes.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::Near;
using vrmltest::VlEventLog;

VlVec3f Plus(const VlVec3f& a, const VlVec3f& b) {
    return VlVec3f(a.x + b.x, a.y + b.y, a.z + b.z);
}

class PlaneSensorDrag : public vrmltest::DrawFixture {
  protected:
    void SetUp() override {
        DrawFixture::SetUp();
        ASSERT_EQ(VlViewpoint::GetCurrent(), VlViewpoint::GetDefault());
        for (const char* event : {"isActive", "trackPoint", "translation"})
            router.AddRoute(&sensor, event, &log, event);
    }
    // Where the ray through pixel (x, y) meets the plane z = depth, for the default view.
    static VlVec3f Hit(int x, int y, float depth) {
        const float top = std::tan(0.785398f / 2.0f);
        const float right = top * 800.0f / 600.0f;
        const float u = static_cast<float>(x) / 800.0f;
        const float v = static_cast<float>(y) / 600.0f;
        const float distance = 10.0f - depth;
        return VlVec3f(distance * (2.0f * u - 1.0f) * right, distance * (1.0f - 2.0f * v) * top,
                       depth);
    }
    // The value the log holds last under name.
    VlVec3f Last(const std::string& name) const {
        VlVec3f value;
        for (const std::string& line : log.log) {
            if (line.rfind(name + " ", 0) == 0)
                std::sscanf(line.c_str() + name.size() + 1, "%f %f %f", &value.x, &value.y, &value.z);
        }
        return value;
    }

    VlPlaneSensor sensor;
    VlEventLog log{"isActive", "trackPoint", "translation"};
    VlRouter router;
    VlMatrix identity;
};

TEST_F(PlaneSensorDrag, TheLimitsClampOnlyWhenTheyHoldARange) {
    // Press at the centre, drag right and down: t = (2.07, -0.69, 5) on the plane z = 5.
    const VlVec3f t = Plus(Hit(700, 400, 5.0f) - Hit(400, 300, 5.0f), VlVec3f(0.0f, 0.0f, 5.0f));
    ASSERT_GT(t.x, 1.0f);
    ASSERT_LT(t.y, 0.0f);
    struct Row {
        const char* what;
        VlVec2f max;
        VlVec2f min;
        VlVec3f translation;
    };
    const Row rows[] = {
        {"the default limits", VlVec2f(-1.0f, -1.0f), VlVec2f(0.0f, 0.0f), t},
        {"max 1 1, min 0 0", VlVec2f(1.0f, 1.0f), VlVec2f(0.0f, 0.0f), VlVec3f(1.0f, 0.0f, 5.0f)},
        {"equal y limits", VlVec2f(1.0f, 0.0f), VlVec2f(0.0f, 0.0f), t},
        {"equal x limits", VlVec2f(0.0f, 1.0f), VlVec2f(0.0f, 0.0f), t},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sensor.maxPosition.SetValue(row.max);
        sensor.minPosition.SetValue(row.min);
        sensor.offset.SetValue(VlVec3f(0.0f, 0.0f, 5.0f));
        sensor.autoOffset.SetValue(kVlFalse);
        log.log.clear();
        sensor.PointerPress(identity, 400, 300);
        EXPECT_EQ(sensor.PointerDrag(700, 400), 0);
        EXPECT_TRUE(Near(Last("trackPoint"), t));
        EXPECT_TRUE(Near(Last("translation"), row.translation));
        EXPECT_TRUE(Near(sensor.GetLastTranslation(), row.translation));
        EXPECT_EQ(sensor.GetCurrentX(), 700);
        sensor.PointerRelease();
    }
}

TEST_F(PlaneSensorDrag, PressDragAndReleaseInOrder) {
    sensor.PointerPress(identity, 400, 300);
    sensor.PointerDrag(500, 300);
    sensor.PointerRelease();
    ASSERT_EQ(log.log.size(), 4u);
    EXPECT_EQ(log.log[0], "isActive TRUE");
    EXPECT_EQ(log.log[1].rfind("trackPoint ", 0), 0u);
    EXPECT_EQ(log.log[2].rfind("translation ", 0), 0u);
    EXPECT_EQ(log.log[3], "isActive FALSE");
    // The sensor's coordinates: the drag matrix moves the plane, the translation is local.
    VlMatrix moved;
    moved.Translate(3.0f, 0.0f, 0.0f);
    log.log.clear();
    sensor.autoOffset.SetValue(kVlFalse);
    sensor.offset.SetValue(VlVec3f(0.0f, 0.0f, 0.0f));
    sensor.PointerPress(moved, 400, 300);
    sensor.PointerDrag(600, 300);
    EXPECT_TRUE(Near(Last("translation"), Hit(600, 300, 0.0f) - Hit(400, 300, 0.0f)));
}

TEST_F(PlaneSensorDrag, AutoOffsetKeepsTheLastTranslation) {
    for (const int autoOffset : {kVlTrue, kVlFalse}) {
        SCOPED_TRACE(autoOffset == kVlTrue ? "autoOffset TRUE" : "autoOffset FALSE");
        sensor.autoOffset.SetValue(autoOffset);
        sensor.offset.SetValue(VlVec3f(1.0f, 1.0f, 0.0f));
        sensor.PointerPress(identity, 400, 300);
        sensor.PointerDrag(400, 200);
        const VlVec3f last = sensor.GetLastTranslation();
        EXPECT_TRUE(Near(last, Plus(Hit(400, 200, 0.0f), VlVec3f(1.0f, 1.0f, 0.0f))));
        sensor.PointerRelease();
        EXPECT_EQ(sensor.offset.GetValue(), autoOffset == kVlTrue ? last : VlVec3f(1.0f, 1.0f, 0.0f));
        // A second drag starts from the offset the first left.
        sensor.PointerPress(identity, 400, 300);
        EXPECT_EQ(sensor.GetLastTranslation(), sensor.offset.GetValue());
        sensor.PointerRelease();
    }
}

TEST_F(PlaneSensorDrag, DragsThatCannotBeProjectedSendNothing) {
    const CapturedDiagnostics diagnostics;
    VlMatrix flat;
    flat.Scale(0.0f, 1.0f, 1.0f);  // no inverse
    VlMatrix edgeOn;
    edgeOn.RotateX(1.5707964f);  // the plane holds the view direction
    for (const VlMatrix* matrix : {&flat, &edgeOn}) {
        log.log.clear();
        sensor.PointerPress(*matrix, 400, 300);
        EXPECT_EQ(sensor.PointerDrag(410, 300), 0);
        EXPECT_EQ(log.log, std::vector<std::string>{"isActive TRUE"});
        EXPECT_EQ(sensor.GetCurrentX(), 400);
        sensor.PointerRelease();
    }
    // The drag base itself sends nothing for a drag.
    VlDragSensor base;
    base.PointerPress(identity, 0, 0);
    EXPECT_EQ(base.PointerDrag(5, 5), 0);
    // The tests' reset forgets a press that was never released.
    VlResetDrawingState();
    EXPECT_EQ(VlDragSensor::GetActive(), nullptr);
    EXPECT_EQ(diagnostics.Error(), "");
}

}  // namespace

namespace {

class SensorAndProtoDrawing : public vrmltest::DrawFixture {};

// A PROTO instance draws its own body; a group's plane sensor is the sensor of its
// geometry when the group is drawn.
TEST_F(SensorAndProtoDrawing, InstancesDrawTheirBodiesAndGroupsTheirSensors) {
    const CapturedDiagnostics diagnostics;
    VlPartition scene;
    auto definition = std::make_unique<VlPartition>();
    ASSERT_EQ(vrmltest::ReadScene(*definition, "[ field SFVec3f size 2 2 2 ]\n"
                                               "{ Shape { geometry Box { size IS size } } }"),
              0);
    definition->SetName("Crate");
    scene.AddProto(std::move(definition));
    ASSERT_EQ(vrmltest::ReadScene(scene, "Group { children [ PlaneSensor { } Crate { } ] }"), 0);
    const auto drawn = Polygons(Feedback([&] { scene.Traverse(VlMatrix()); }));
    VlPartition plain;
    ASSERT_EQ(vrmltest::ReadScene(plain, "Shape { geometry Box { } }"), 0);
    const auto box = Polygons(Feedback([&] { plain.Traverse(VlMatrix()); }));
    EXPECT_FALSE(box.empty());
    EXPECT_EQ(drawn.size(), box.size());
    // The last partition made reset the sensor table; drawing the scene registers one.
    scene.Traverse(VlMatrix());
    ASSERT_GE(VlTraversal::GetSensorCount(), 1);
    EXPECT_STREQ(VlTraversal::GetSensor(0)->sensor->GetClassName(), "VlPlaneSensor");
    EXPECT_EQ(diagnostics.Error(), "");
}

}  // namespace
