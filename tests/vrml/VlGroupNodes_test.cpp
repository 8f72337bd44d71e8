// The grouping nodes and the shape: events on a Group, transforms, bounding boxes, the
// choices of Switch and LOD, children access, copies, and graphs that hold themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NodeTestSupport.h"
#include "VlBindableNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"

namespace {

using vrmltest::CapturedDiagnostics;

constexpr float kPi = 3.14159265f;

// A Shape holding a Box of the given size, uncounted.
VlShape* BoxShape(float size) {
    auto* shape = new VlShape;
    auto* box = new VlBox;
    box->size.SetValue(VlVec3f(size, size, size));
    shape->geometry.SetValue(box);
    return shape;
}

void ExpectNear(const VlVec3f& actual, const VlVec3f& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(GroupEvents, WhatAGroupDoesWithEachEvent) {
    struct Row {
        const char* event;
        bool list;       // an MFNode value holding one Box, else an SFVec3f
        int result;
        int children;    // afterwards
        const char* error;
    };
    const Row rows[] = {
        {"set_children", true, 0, 1, ""},
        {"children_changed", true, 0, 1, ""},
        {"children", true, 0, 1, ""},
        {"bboxCenter", false, 1, 0,
         "VlNode::AcceptEvent()\nNode has no event.\n  Tag received   : bboxCenter\n"
         "  Field Received : VlSFVec3f\n  Accepter       : VlGroup\n"},
        {"addChildren", true, 1, 0,
         "VlNode::ExecSpecialEvent()\n  Special Event is not defined.\n  Owner Type = VlGroup\n"},
        {"set_removeChildren", true, 1, 0,
         "VlNode::ExecSpecialEvent()\n  Special Event is not defined.\n  Owner Type = VlGroup\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        const CapturedDiagnostics diagnostics;
        VlGroup group;
        VlMFNode nodes;
        VlNode* box = new VlBox;
        nodes.SetValues(1, &box);
        VlSFVec3f center;
        center.SetValue(VlVec3f(1, 2, 3));
        VlField& value = row.list ? static_cast<VlField&>(nodes) : center;
        EXPECT_EQ(group.AcceptEvent(row.event, value, nullptr), row.result);
        EXPECT_EQ(group.children.GetCount(), row.children);
        EXPECT_EQ(group.bboxCenter.GetValue(), VlVec3f());
        EXPECT_EQ(diagnostics.Error(), row.error);
        EXPECT_EQ(box->GetRefCount(), 1 + row.children);
    }
}

TEST(GroupTables, TheBaseMembersComeFirst) {
    const VlTransform transform;
    std::vector<std::string> names;
    for (int i = 0; i < transform.GetMemberCount(); ++i)
        names.emplace_back(transform.GetMember(i).name);
    EXPECT_EQ(names, (std::vector<std::string>{"children", "bboxCenter", "bboxSize", "center",
                                               "rotation", "scale", "scaleOrientation",
                                               "translation"}));
    EXPECT_EQ(transform.IsKindOf("VlGroup"), 2);
    EXPECT_EQ(transform.IsKindOf("VlNode"), 3);
    EXPECT_EQ(VlSwitch().IsKindOf("VlGroup"), 0);
}

TEST(Transforms, TheLocalMatrixTurnsAboutTheCenter) {
    struct Row {
        VlVec3f translation, center;
        VlRotation rotation;
        VlVec3f scale;
        VlRotation scaleOrientation;
        VlVec3f point, expected;
    };
    const Row rows[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1, kPi}, {1, 1, 1}, {}, {0, 0, 0}, {2, 0, 0}},
        {{1, 0, 0}, {0, 0, 0}, {}, {1, 1, 1}, {}, {0, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 1, kPi / 2}, {1, 1, 1}, {}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 5}, {0, 0, 0}, {}, {2, 3, 4}, {}, {1, 1, 1}, {2, 3, 9}},
        // A scale along axes turned by 90 degrees about z swaps the factors of x and y.
        {{0, 0, 0}, {0, 0, 0}, {}, {2, 1, 1}, {0, 0, 1, kPi / 2}, {1, 1, 0}, {1, 2, 0}},
    };
    for (const Row& row : rows) {
        VlTransform transform;
        transform.translation.SetValue(row.translation);
        transform.center.SetValue(row.center);
        transform.rotation.SetValue(row.rotation);
        transform.scale.SetValue(row.scale);
        transform.scaleOrientation.SetValue(row.scaleOrientation);
        VlMatrix matrix;
        transform.GetLocalMatrix(&matrix);
        ExpectNear(matrix.TransformPoint(row.point, 1.0f), row.expected);
        ExpectNear(matrix.InverseTransformPoint(row.expected, 1.0f), row.point);
    }
}

TEST(GroupBoxes, ChildrenTransformsAndShapes) {
    // A Box of size 2 and a Shape without geometry: the box's own extent, silently.
    const CapturedDiagnostics diagnostics;
    auto* group = new VlGroup;
    VlNode* children[] = {BoxShape(2.0f), new VlShape, nullptr};
    group->children.SetValues(3, children);
    VlVec3f min, max;
    EXPECT_EQ(group->GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(min, VlVec3f(-1, -1, -1));
    EXPECT_EQ(max, VlVec3f(1, 1, 1));

    VlTransform transform;
    VlNode* held = group;
    transform.children.SetValues(1, &held);
    transform.translation.SetValue(VlVec3f(1, 0, 0));
    EXPECT_EQ(transform.GetBoundingBox(&min, &max), 0);
    ExpectNear(min, VlVec3f(0, -1, -1));
    ExpectNear(max, VlVec3f(2, 1, 1));
    transform.translation.SetValue(VlVec3f(0, 0, 0));
    transform.rotation.SetValue(VlRotation(0, 0, 1, kPi / 4));
    EXPECT_EQ(transform.GetBoundingBox(&min, &max), 0);
    const float root2 = std::sqrt(2.0f);
    ExpectNear(min, VlVec3f(-root2, -root2, -1));
    ExpectNear(max, VlVec3f(root2, root2, 1));
    EXPECT_EQ(diagnostics.Error(), "");

    // No child with a box: none, the corners untouched.
    VlGroup empty;
    min = VlVec3f(7, 7, 7);
    EXPECT_EQ(empty.GetBoundingBox(&min, &max), 1);
    EXPECT_EQ(transform.GetBoundingBox(&min, &max), 0);
    VlTransform emptyTransform;
    EXPECT_EQ(emptyTransform.GetBoundingBox(&min, &max), 1);
}

TEST(GroupBoxes, AShapeWhoseGeometryHasNoBoxIsReportedAndLeftOut) {
    const CapturedDiagnostics diagnostics;
    VlGroup group;
    auto* shape = new VlShape;
    shape->geometry.SetValue(new VlIndexedFaceSet);
    VlNode* children[] = {shape, BoxShape(4.0f)};
    group.children.SetValues(2, children);
    VlVec3f min, max;
    EXPECT_EQ(group.GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(max, VlVec3f(2, 2, 2));
    EXPECT_EQ(diagnostics.Error(),
              "VlShape::GetBoundingBox()\n  Failed to calculate bounding box of\n"
              "  geometry node.\n    geometry node type = VlIndexedFaceSet\n");
}

TEST(Choices, SwitchAndLevelOfDetail) {
    struct Row {
        int whichChoice;
        int expected;  // index of the choice given, -1 for none
        const char* error;
    };
    const Row rows[] = {
        {-1, -1, ""},
        {-7, -1, ""},
        {0, 0, ""},
        {1, 1, ""},
        {2, -1, "VlMFNode::Get()\n  Index Out Of Range.\n  Requested 2\n  Maximum   2\n"},
        {5, -1, "VlMFNode::Get()\n  Index Out Of Range.\n  Requested 5\n  Maximum   2\n"},
    };
    VlSwitch choices;
    VlNode* two[] = {new VlBox, new VlGroup};
    choices.choice.SetValues(2, two);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.whichChoice);
        const CapturedDiagnostics diagnostics;
        choices.whichChoice.SetValue(row.whichChoice);
        EXPECT_EQ(choices.GetActiveChoice(), row.expected < 0 ? nullptr : two[row.expected]);
        EXPECT_EQ(diagnostics.Error(), row.error);
    }

    // The default viewpoint stands at 0 0 10: the level follows the distance to the
    // centre carried through the matrix.
    const CapturedDiagnostics diagnostics;
    VlLOD lod;
    VlMatrix far;
    far.Translate(0, 0, 1000);
    EXPECT_EQ(lod.GetActiveLevel(far), nullptr);
    EXPECT_EQ(diagnostics.Error(),
              "VlMFNode::Get()\n  Index Out Of Range.\n  Requested 0\n  Maximum   0\n");
    const float ranges[] = {10, 20};
    lod.range.SetValues(2, ranges);
    VlNode* levels[] = {new VlBox, new VlSphere, new VlCone};
    lod.level.SetValues(3, levels);
    ASSERT_EQ(VlViewpoint::GetCurrent(), VlViewpoint::GetDefault());
    struct Case {
        float distance;
        int level;
    };
    for (const Case& row : {Case{5, 0}, Case{10, 1}, Case{25, 2}, Case{1000 - 10, 2}}) {
        SCOPED_TRACE(row.distance);
        VlMatrix matrix;
        matrix.Translate(0, 0, 10 - row.distance);
        EXPECT_EQ(lod.GetActiveLevel(matrix), levels[row.level]);
    }
    // The centre is carried too.
    lod.center.SetValue(VlVec3f(0, 0, 9));
    EXPECT_EQ(lod.GetActiveLevel(VlMatrix()), levels[0]);
}

TEST(Children, GroupsGiveTheirChildren) {
    const CapturedDiagnostics diagnostics;
    VlAnchor anchor;
    VlNode* one = new VlBox;
    anchor.children.SetValues(1, &one);
    EXPECT_EQ(anchor.GetChildrenField(), &anchor.children);
    EXPECT_EQ(anchor.GetChild(0), one);
    EXPECT_EQ(anchor.GetChild(1), nullptr);
    EXPECT_EQ(diagnostics.Error(), "");
    EXPECT_EQ(anchor.GetChild(-1), nullptr);
    EXPECT_EQ(diagnostics.Error(),
              "VlMFNode::Get()\n  Index Out Of Range.\n  Requested -1\n  Maximum   1\n");
    VlShape shape;
    EXPECT_EQ(shape.GetChildrenField(), nullptr);
}

TEST(GroupCopies, DuplicatesKeepTheirValues) {
    VlInline source;
    const VlString url("a.wrl");
    source.url.SetValues(1, &url);
    VlNode* child = new VlBox;
    source.children.SetValues(1, &child);
    const VlNodeRef copy(source.Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->GetClassName(), "VlInline");
    auto* inlined = static_cast<VlInline*>(copy.Get());
    ASSERT_EQ(inlined->url.GetCount(), 1);
    EXPECT_STREQ(inlined->url.Values()[0].Get(), "a.wrl");
    EXPECT_EQ(inlined->children.GetNode(0), child);
    EXPECT_EQ(child->GetRefCount(), 2);
}

TEST(GroupGraphs, AGroupHoldingItselfStopsEveryWalkAtTheCap) {
    const std::string deep = "  Node graph deeper than 1000 levels.\n  Class = VlGroup\n";
    // Held by code, and held through an event; with a Box beside it.
    for (const bool byEvent : {false, true}) {
        SCOPED_TRACE(byEvent);
        auto* group = new VlGroup;
        const VlNodeRef keep(group);
        VlMFNode list;
        VlNode* members[] = {group, BoxShape(2.0f)};
        list.SetValues(2, members);
        if (byEvent) {
            EXPECT_EQ(group->AcceptEvent("set_children", list, nullptr), 0);
        } else {
            list.CopyTo(group->children);
        }
        {
            const CapturedDiagnostics diagnostics;
            vrmltest::StringStream stream;
            EXPECT_EQ(group->Write(stream, nullptr), 1);
            EXPECT_EQ(diagnostics.Error(), "VlNode::Write()\n" + deep);
        }
        {
            // A scan meets the group once and its own entry again: no cap is reached.
            const CapturedDiagnostics diagnostics;
            struct Going : VlNodeScanner {
                int Visit(VlNode*) override { return ++visits, 0; }
                int Revisit(VlNode*) override { return ++revisits, 0; }
                int visits = 0;
                int revisits = 0;
            } going;
            EXPECT_EQ(group->ScanMembers(going), 0);
            EXPECT_EQ(going.GetDepth(), 0);
            EXPECT_EQ(going.visits, 3);  // the group, the shape and its box
            EXPECT_EQ(going.revisits, 1);
            EXPECT_EQ(diagnostics.Error(), "");
        }
        {
            const CapturedDiagnostics diagnostics;
            VlVec3f min, max;
            EXPECT_EQ(group->GetBoundingBox(&min, &max), 1);
            EXPECT_EQ(diagnostics.Error(), "VlNode::GetBoundingBox()\n" + deep);
            // The next walk starts afresh.
            VlGroup other;
            VlNode* box = BoxShape(2.0f);
            other.children.SetValues(1, &box);
            EXPECT_EQ(other.GetBoundingBox(&min, &max), 0);
        }
        group->children.SetValues(0, nullptr);
        list.SetValues(0, nullptr);
    }

    // A loop through a shape's geometry and a face set's coordinates ends the same way,
    // with the one report of the cap.
    const CapturedDiagnostics diagnostics;
    auto* group = new VlGroup;
    const VlNodeRef keep(group);
    auto* shape = new VlShape;
    auto* faces = new VlIndexedFaceSet;
    shape->geometry.SetValue(faces);
    faces->coord.SetValue(group);
    VlNode* child = shape;
    group->children.SetValues(1, &child);
    VlVec3f min, max;
    EXPECT_EQ(group->GetBoundingBox(&min, &max), 1);
    // The 1001st level is the shape after the 334th group.
    EXPECT_EQ(diagnostics.Error(), "VlNode::GetBoundingBox()\n  Node graph deeper than 1000 "
                                   "levels.\n  Class = VlShape\n");
    faces->coord.SetValue(nullptr);
}

}  // namespace
