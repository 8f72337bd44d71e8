// The lights, sound, script, world-info and sensor nodes: what they write, where they stand
// in the class tree, which of them are pointing-device sensors, the factory that makes
// every VRML97 node, and the drag base's press and release.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "NodeTestSupport.h"
#include "PartitionTestSupport.h"
#include "VlClassInfo.h"
#include "VlCustomNode.h"
#include "VlDuplicate.h"
#include "VlGeometryNodes.h"
#include "VlInterpolatorNodes.h"
#include "VlPartition.h"
#include "VlRoute.h"
#include "VlSensorNodes.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::ReadNodes;
using vrmltest::VlEventLog;
using vrmltest::WrittenText;

TEST(SensorNodes, EveryMemberIsWrittenDefaultsToo) {
    struct Row {
        const char* text;
        const char* written;
    };
    const Row rows[] = {
        {"TimeSensor { }",
         "TimeSensor\n{\n  cycleInterval 1\n  enabled TRUE \n  loop FALSE \n  startTime 0\n"
         "  stopTime 0\n}\n"},
        {"SphereSensor { }",
         "SphereSensor\n{\n  autoOffset TRUE \n  enabled TRUE \n  offset 1 0 0 0\n}\n"},
        {"TouchSensor { enabled FALSE }", "TouchSensor\n{\n  enabled FALSE \n}\n"},
        {"WorldInfo { title \"A world\" info [ \"made here\" \"and there\" ] }",
         "WorldInfo\n{\n  info [\n    \"made here\",\n    \"and there\"\n  ]\n\n"
         "  title \"A world\" \n}\n"},
        {"Sound { source AudioClip { pitch 2 } spatialize FALSE }",
         "Sound\n{\n  direction 0 0 1\n  intensity 1\n  location 0 0 0\n  maxBack 10\n"
         "  maxFront 10\n  minBack 1\n  minFront 1\n  priority 0\n  source AudioClip\n  {\n"
         "    description \"\" \n    loop FALSE \n    pitch 2\n    startTime 0\n"
         "    stopTime 0\n    url [\n    ]\n\n  }\n\n  spatialize FALSE \n}\n"},
        {"PlaneSensor { maxPosition 1 1 }",
         "PlaneSensor\n{\n  autoOffset TRUE \n  enabled TRUE \n  maxPosition 1 1\n"
         "  minPosition 0 0\n  offset 0 0 0\n}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CapturedDiagnostics diagnostics;
        const ReadNodes read(row.text);
        ASSERT_TRUE(read[0]);
        EXPECT_EQ(WrittenText(*read[0]), row.written);
        EXPECT_EQ(diagnostics.Error(), "");
    }
    // TRUE is stored as 0, FALSE as 1.
    const VlTimeSensor time;
    EXPECT_EQ(time.loop.GetValue(), 1);
    EXPECT_EQ(time.enabled.GetValue(), 0);
}

TEST(SensorNodes, WorldInfoChangesReachNoRoute) {
    VlWorldInfo info;
    VlEventLog log({"title", "info"});
    VlRouter router;
    router.AddRoute(&info, "title", &log, "title");
    router.AddRoute(&info, "info", &log, "info");
    info.title.SetValue("new");
    info.info.SetValues(1, &info.title.GetValue());
    EXPECT_TRUE(log.log.empty());
}

TEST(SensorNodes, ClassTreeAndPointingSensors) {
    const VlPlaneSensor plane;
    const VlClassInfo* info = VlPlaneSensor::ClassInfo();
    EXPECT_EQ(VlClassInfo::IsKindOf(info, "VlPlaneSensor"), 1);
    EXPECT_EQ(VlClassInfo::IsKindOf(info, "VlDragSensor"), 2);
    EXPECT_EQ(VlClassInfo::IsKindOf(info, "VlNode"), 3);
    EXPECT_EQ(VlClassInfo::IsKindOf(info, "VlObject"), 4);
    EXPECT_EQ(VlClassInfo::IsKindOf(info, "VlGroup"), 0);
    const VlScalarInterpolator scalar;
    EXPECT_EQ(scalar.IsKindOf("VlInterpolatorBase"), 2);

    // Per keyword: IsNotPointingSensor, IsNotDragSensor.
    struct Row {
        const char* keyword;
        int pointing;
        int drag;
    };
    const Row rows[] = {
        {"TouchSensor", 0, 1},   {"PlaneSensor", 0, 0},      {"TimeSensor", 1, 1},
        {"Sound", 1, 1},         {"CylinderSensor", 1, 1},   {"SphereSensor", 1, 1},
        {"PointLight", 1, 1},    {"ProximitySensor", 1, 1},  {"Group", 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keyword);
        const VlNodeRef node(VlCreateBuiltInNode(row.keyword));
        EXPECT_EQ(node->IsNotPointingSensor(), row.pointing);
        EXPECT_EQ(node->IsNotDragSensor(), row.drag);
    }
    const VlDragSensor drag;
    EXPECT_EQ(drag.IsNotPointingSensor(), 0);
    EXPECT_EQ(drag.IsNotDragSensor(), 0);
}

// Every node class under its parent, the classes no keyword names too.
TEST(SensorNodes, TheWholeNodeTree) {
    std::map<std::string, std::string> parents;
    for (int i = 0; i < VlNodeNameCount(); ++i) {
        const VlNodeRef node(VlCreateBuiltInNode(VlNodeName(i)));
        parents[node->GetClassName()] = node->GetClassInfo()->parent->name;
    }
    VlPartition definition;
    const VlNodeRef custom(new VlCustomNode(&definition));
    const VlNodeRef drag(new VlDragSensor);
    VlNodeDuplicator entry(nullptr);
    for (const VlClassInfo* info :
         {custom->GetClassInfo(), drag->GetClassInfo(), VlInterpolatorBase::ClassInfo(),
          VlNode::ClassInfo(), entry.GetClassInfo()})
        parents[info->name] = info->parent != nullptr ? info->parent->name : "";
    std::map<std::string, std::string> expected;
    for (const auto& [name, parent] : parents)
        expected[name] = "VlNode";
    for (const char* child :
         {"VlTransform", "VlAnchor", "VlCollision", "VlBillboard", "VlInline"})
        expected[child] = "VlGroup";
    for (const char* kind : {"Scalar", "Normal", "Color", "Position", "Coordinate", "Orientation"})
        expected[std::string("Vl") + kind + "Interpolator"] = "VlInterpolatorBase";
    expected["VlPlaneSensor"] = "VlDragSensor";
    expected["VlNode"] = "VlObject";
    expected["VlNodeDuplicator"] = "VlObject";
    EXPECT_EQ(parents, expected);
    EXPECT_EQ(parents.size(), 59u);
}

TEST(SensorNodes, TheFactoryMakesTheFiftyFourNodesAndNoOther) {
    ASSERT_EQ(VlNodeNameCount(), 54);
    EXPECT_EQ(VlNodeKeywordCount(), 54);
    for (int i = 0; i < VlNodeNameCount(); ++i) {
        const std::string name = VlNodeName(i);
        SCOPED_TRACE(name);
        EXPECT_TRUE(VlHasNodeClass(name.c_str()));
        const VlNodeRef node(VlCreateBuiltInNode(name.c_str()));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetClassName(), "Vl" + name);
    }
    for (const char* other : {"InterpolatorBase", "DragSensor", "Node", "timesensor", "",
                              "CustomNode", "Interpolator"})
        EXPECT_EQ(VlCreateBuiltInNode(other), nullptr) << other;
}

TEST(SensorNodes, AFractionRouteIsWrittenWithItsEventForms) {
    const CapturedDiagnostics diagnostics;
    VlPartition partition;
    ASSERT_EQ(vrmltest::ReadScene(partition,
                                  "DEF T TimeSensor { }\nDEF S ScalarInterpolator { }\n"
                                  "ROUTE T.fraction_changed TO S.set_fraction\n"),
              0);
    const std::string written = vrmltest::WrittenScene(partition);
    EXPECT_NE(written.find("ROUTE T.fraction_changed TO S.set_fraction\n"), std::string::npos)
        << written;
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST(DragSensors, PressAndReleaseSendIsActive) {
    VlPlaneSensor sensor;
    VlEventLog log({"isActive", "trackPoint", "translation", "offset"});
    VlRouter router;
    for (const char* event : {"isActive", "trackPoint", "translation", "offset"})
        router.AddRoute(&sensor, event, &log, event);
    sensor.offset.SetValue(VlVec3f(1.0f, 2.0f, 3.0f));
    log.log.clear();

    VlMatrix matrix;
    matrix.Translate(5.0f, 0.0f, 0.0f);
    EXPECT_EQ(sensor.PointerPress(matrix, 10, 20), 0);
    EXPECT_EQ(VlDragSensor::GetActive(), &sensor);
    EXPECT_EQ(sensor.GetPressX(), 10);
    EXPECT_EQ(sensor.GetCurrentY(), 20);
    EXPECT_EQ(sensor.GetDragMatrix().At(0, 3), 5.0f);
    EXPECT_EQ(sensor.GetLastTranslation(), VlVec3f(1.0f, 2.0f, 3.0f));
    // A press and a release without a drag leave the offset as it was, sent again.
    EXPECT_EQ(sensor.PointerRelease(), 0);
    EXPECT_EQ(VlDragSensor::GetActive(), nullptr);
    EXPECT_EQ(log.log, (std::vector<std::string>{"isActive TRUE", "isActive FALSE", "offset 1 2 3"}));
    EXPECT_EQ(sensor.offset.GetValue(), VlVec3f(1.0f, 2.0f, 3.0f));

    // A partition made during a press forgets the active sensor; so does its end.
    sensor.PointerPress(matrix, 0, 0);
    { const VlPartition partition; }
    EXPECT_EQ(VlDragSensor::GetActive(), nullptr);
    {
        VlDragSensor other;
        other.PointerPress(matrix, 0, 0);
        EXPECT_EQ(VlDragSensor::GetActive(), &other);
    }
    EXPECT_EQ(VlDragSensor::GetActive(), nullptr);
}

TEST(SensorNodes, OnlySomeCanBeDuplicated) {
    const CapturedDiagnostics diagnostics;
    const VlPointLight light;
    EXPECT_EQ(light.Duplicate(), nullptr);
    EXPECT_EQ(diagnostics.Error(),
              "VlNode::NewInstance is called.\n  This function must not be called.\n"
              "  Owner = VlPointLight\n");
    const VlNodeRef time(VlTimeSensor().Duplicate());
    ASSERT_TRUE(time);
    EXPECT_STREQ(time->GetClassName(), "VlTimeSensor");
}

}  // namespace

namespace {

// Which classes draw nothing and which keep the base's warning.
TEST(SensorNodes, DrawingIsNothingOrTheBaseWarning) {
    struct Row {
        const char* keyword;
        bool warns;
    };
    const Row rows[] = {
        {"Sound", false},           {"TouchSensor", false},       {"TimeSensor", false},
        {"PlaneSensor", false},     {"ScalarInterpolator", false}, {"ColorInterpolator", false},
        {"PositionInterpolator", false}, {"OrientationInterpolator", false},
        {"NormalInterpolator", false},   {"CoordinateInterpolator", false},
        {"PointLight", true},       {"SpotLight", true},          {"Script", true},
        {"WorldInfo", true},        {"ProximitySensor", true},    {"VisibilitySensor", true},
        {"CylinderSensor", true},   {"SphereSensor", true},       {"AudioClip", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keyword);
        VlNode::ResetTraverseWarnings();
        const CapturedDiagnostics diagnostics;
        const VlNodeRef node(VlCreateBuiltInNode(row.keyword));
        EXPECT_EQ(node->ExecTraverse(VlMatrix()), 0);
        EXPECT_EQ(diagnostics.Error(),
                  row.warns ? "Warning!!  VlNode::ExecTraverse is called.\n   Owner = Vl" +
                                  std::string(row.keyword) + "\n"
                            : "");
    }
    VlNode::ResetTraverseWarnings();
}

}  // namespace
