// Deep copies of partitions for PROTO instances, and the instances themselves: the map,
// shared nodes shared again, routes, labels and bindings carried over, the counts the copy
// holds; nodes that cannot be cloned, graphs that hold themselves and PROTOs that hold
// their own instances.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "PartitionTestSupport.h"
#include "VlAppearanceNodes.h"
#include "VlCustomNode.h"
#include "VlDuplicate.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlPartition.h"
#include "VlSensorNodes.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::ReadScene;
using vrmltest::SceneText;

const char kSharedGeometry[] =
    "DEF TOP Group { children [ Shape { geometry DEF G Box { size 1 2 3 } }\n"
    "                           Shape { geometry USE G } ] }\n";

VlNode* Child(VlNode* group, int index) {
    return static_cast<VlGroup*>(group)->children.GetNode(index);
}

VlNode* Geometry(VlNode* shape) {
    return static_cast<VlShape*>(shape)->geometry.GetValue();
}

TEST(Duplication, SharedNodesAreSharedAgain) {
    const CapturedDiagnostics diagnostics;
    VlPartition source;
    ASSERT_EQ(ReadScene(source, kSharedGeometry), 0);

    VlDuplicateMap map;
    {
        const VlNode::CountingStepScope uncounted(0);
        source.BuildDuplicateMap(&map);
    }
    ASSERT_EQ(map.GetCount(), 4);
    const char* order[] = {"VlGroup", "VlShape", "VlBox", "VlShape"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(map.GetEntry(i).source->GetClassName(), order[i]) << i;
    EXPECT_EQ(map.GetEntry(2).references, 2);
    EXPECT_EQ(map.GetEntry(0).references, 1);

    const std::unique_ptr<VlPartition> copy = source.DuplicateFrom();
    EXPECT_EQ(diagnostics.Error(), "");  // VerifyDuplicate passed
    ASSERT_EQ(copy->GetNodeCount(), 1);
    VlNode* group = copy->GetNode(0);
    EXPECT_NE(group, source.GetNode(0));
    VlNode* box = Geometry(Child(group, 0));
    EXPECT_NE(box, Geometry(Child(source.GetNode(0), 0)));
    EXPECT_EQ(box, Geometry(Child(group, 1)));
    EXPECT_NE(Child(group, 0), Child(group, 1));
    EXPECT_EQ(box->GetRefCount(), 2);
    EXPECT_EQ(group->GetRefCount(), 1);
    EXPECT_EQ(SceneText(*copy).Text(), SceneText(source).Text());
    // Labels name the clones.
    EXPECT_EQ(copy->LookUpLabel("G"), box);
    EXPECT_EQ(copy->LookUpLabel("TOP"), group);
    EXPECT_EQ(VlNode::GetCountingStep(), 1);
}

TEST(Duplication, TheCopyOutlivesItsSourceAndBackAgain) {
    const CapturedDiagnostics diagnostics;
    std::unique_ptr<VlPartition> copy;
    {
        VlPartition source;
        ASSERT_EQ(ReadScene(source, kSharedGeometry), 0);
        copy = source.DuplicateFrom();
    }
    // The copy's nodes are its own: they live on, and go with it (ASan tells).
    EXPECT_EQ(static_cast<VlBox*>(Geometry(Child(copy->GetNode(0), 1)))->size.GetValue(),
              VlVec3f(1.0f, 2.0f, 3.0f));
    copy.reset();
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST(Duplication, RoutesLabelsAndBindings) {
    const CapturedDiagnostics diagnostics;
    VlPartition source;
    ASSERT_EQ(ReadScene(source,
                        "[ field SFVec3f where 1 2 3 eventIn SFVec3f set_move\n"
                        "  eventOut SFVec3f moved ]\n"
                        "{ DEF A Box { } DEF A Transform { translation IS where }\n"
                        "  DEF T Transform { translation IS set_move }\n"
                        "  DEF O Transform { translation_changed IS moved }\n"
                        "  ROUTE A.translation_changed TO A.set_translation\n"
                        "  ROUTE T.translation_changed TO A.set_scale }\n"),
              0);
    ASSERT_EQ(diagnostics.Error(), "");
    source.SetName("Mover");
    const std::unique_ptr<VlPartition> copy = source.DuplicateFrom();
    EXPECT_EQ(diagnostics.Error(), "");
    EXPECT_EQ(copy->GetName(), "Mover");
    EXPECT_EQ(SceneText(*copy).Text(), SceneText(source).Text());

    // The newer of the two labels A names the clone of the newer node, as in the source.
    VlNode* transform = copy->LookUpLabel("A");
    ASSERT_NE(transform, nullptr);
    EXPECT_STREQ(transform->GetClassName(), "VlTransform");
    EXPECT_EQ(transform, copy->GetNode(1));
    // A route from a node to itself joins the clone to itself.
    bool self = false;
    for (int i = 0; i < copy->GetRouter().GetRouteCount(); ++i) {
        const VlRoute* route = copy->GetRouter().GetRouteAt(i);
        self = self || (route->GetSource() == transform && route->GetTarget() == transform);
        EXPECT_NE(route->GetSource(), source.LookUpLabel("A"));
    }
    EXPECT_TRUE(self);

    // Declarations, with their defaults, and bindings naming the clones.
    ASSERT_EQ(copy->GetFieldDeclarations().size(), 1u);
    EXPECT_EQ(vrmltest::Squeezed(*copy->GetFieldDeclarations()[0]->defaultValue), "1 2 3");
    EXPECT_NE(copy->GetFieldDeclarations()[0]->defaultValue,
              source.GetFieldDeclarations()[0]->defaultValue);
    EXPECT_EQ(copy->GetEventInDeclarations()[0]->writtenName, "set_move");
    EXPECT_EQ(copy->GetEventOutDeclarations()[0]->name, "moved");
    ASSERT_EQ(copy->GetFieldBindings().size(), 1u);
    EXPECT_EQ(copy->GetFieldBindings()[0].node, transform);
    ASSERT_EQ(copy->GetEventOutBindings().size(), 1u);
    EXPECT_EQ(copy->GetEventOutBindings()[0].node, copy->LookUpLabel("O"));

    // An empty body copies its name and interface.
    VlPartition empty;
    ASSERT_EQ(ReadScene(empty, "[ field SFFloat f 2 eventIn SFBool set_on ]"), 0);
    empty.SetName("Empty");
    const std::unique_ptr<VlPartition> emptyCopy = empty.DuplicateFrom();
    EXPECT_EQ(emptyCopy->GetName(), "Empty");
    EXPECT_EQ(emptyCopy->GetNodeCount(), 0);
    EXPECT_EQ(emptyCopy->GetFieldDeclarations().size(), 1u);
    EXPECT_EQ(emptyCopy->GetEventInDeclarations().size(), 1u);
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST(Duplication, ANodeHeldOutsideTheBodyIsReported) {
    const CapturedDiagnostics diagnostics;
    VlPartition source;
    ASSERT_EQ(ReadScene(source, kSharedGeometry), 0);
    const VlNodeRef outside(source.LookUpLabel("G"));
    const std::unique_ptr<VlPartition> copy = source.DuplicateFrom();
    EXPECT_EQ(diagnostics.Error(), "VlNodeDuplicator::Duplicate()\n  RefCount Mismatch 2 3\n");
    EXPECT_EQ(copy->LookUpLabel("G")->GetRefCount(), 2);
}

TEST(Duplication, NodesThatCannotBeClonedAreLeftOut) {
    const CapturedDiagnostics diagnostics;
    VlPartition source;
    ASSERT_EQ(ReadScene(source,
                        "DEF S Shape { geometry Box { } }\n"
                        "DEF L PointLight { }\n"
                        "Group { children [ USE L Sphere { } ] }\n"
                        "ROUTE L.on_changed TO S.set_appearance\n"),
              0);
    std::unique_ptr<VlPartition> copy = source.DuplicateFrom();
    const std::string& error = diagnostics.Error();
    EXPECT_NE(error.find("  Owner = VlPointLight\n"), std::string::npos) << error;
    EXPECT_NE(error.find("VlPartition::DuplicateNode()\n  Duplicate Failed.\n"), std::string::npos);
    EXPECT_NE(error.find("VlPartition::ApplyDuplicate()\n  Duplicate Failed.\n"), std::string::npos);
    EXPECT_NE(error.find("  Cannot get event launcher.\n"), std::string::npos);
    // The clone pass stops at the light: what was cloned before it stays, the rest of the
    // body is left out, and the light is never named by the copy.
    ASSERT_EQ(copy->GetNodeCount(), 1);
    EXPECT_STREQ(copy->GetNode(0)->GetClassName(), "VlShape");
    EXPECT_NE(copy->GetNode(0), source.GetNode(0));
    EXPECT_EQ(copy->LookUpLabel("L"), nullptr);
    EXPECT_EQ(copy->GetRouter().GetRouteCount(), 0);
    // Both die without a double release or a leak (ASan tells).
    copy.reset();
    EXPECT_EQ(source.GetNode(1)->GetRefCount(), 2);
}

TEST(Duplication, AGraphThatHoldsItselfIsMetOnce) {
    const CapturedDiagnostics diagnostics;
    VlPartition source;
    auto* group = new VlGroup;
    source.AppendNode(group);
    VlNode* self[] = {group, new VlBox};
    group->children.SetValues(2, self);
    VlDuplicateMap map;
    source.BuildDuplicateMap(&map);
    ASSERT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetEntry(0).references, 2);

    std::unique_ptr<VlPartition> copy = source.DuplicateFrom();
    EXPECT_EQ(diagnostics.Error(), "");
    VlNode* clone = copy->GetNode(0);
    EXPECT_EQ(Child(clone, 0), clone);
    EXPECT_EQ(clone->GetRefCount(), 2);
    // The cycles are broken by hand, as a program that made one must.
    static_cast<VlGroup*>(clone)->children.SetValues(0, nullptr);
    group->children.SetValues(0, nullptr);
}

TEST(Duplication, ALabelOutsideTheBodyNamesNull) {
    const CapturedDiagnostics diagnostics;
    VlPartition source;
    ASSERT_EQ(ReadScene(source, "Group { }\n"), 0);
    const VlNodeRef stray(new VlBox);
    source.AddLabel("STRAY", stray.Get());
    source.AddLabel("NONE", nullptr);
    const std::unique_ptr<VlPartition> copy = source.DuplicateFrom();
    EXPECT_EQ(diagnostics.Error(),
              "VlApplyDuplicate()\n  Node not found.\n"
              "VlPartition::DuplicateFrom()\n  Cannot Duplicate Definition\n");
    EXPECT_EQ(copy->LookUpLabel("STRAY"), nullptr);
    EXPECT_EQ(copy->GetLabels().Count(), 2);
}

// A scene with the PROTO Crate: a Transform moved by the event-in move, holding a box sized
// by size twice over, coloured by tint.
class Proto : public ::testing::Test {
  protected:
    void SetUp() override {
        auto definition = std::make_unique<VlPartition>();
        ASSERT_EQ(ReadScene(*definition,
                            "[ field SFVec3f size 3 3 3 exposedField SFColor tint 1 0 0\n"
                            "  eventIn SFVec3f set_move ]\n"
                            "{ DEF T Transform { translation IS set_move children [\n"
                            "    Shape { geometry Box { size IS size }\n"
                            "            appearance Appearance { material Material {\n"
                            "              diffuseColor IS tint } } }\n"
                            "    Shape { geometry Box { size IS size } } ] } }\n"),
                  0);
        definition->SetName("Crate");
        scene.AddProto(std::move(definition));
    }
    VlNode* Body(VlCustomNode* crate, int shape) {
        return Child(crate->GetInstance()->GetNode(0), shape);
    }
    VlVec3f BoxSize(VlCustomNode* crate, int shape) {
        return static_cast<VlBox*>(Geometry(Body(crate, shape)))->size.GetValue();
    }

    VlPartition scene;
};

TEST_F(Proto, AnInstanceHasTheInterfaceAndItsOwnBody) {
    const CapturedDiagnostics diagnostics;
    ASSERT_EQ(ReadScene(scene, "DEF C Crate { size 1 2 3 }\nDEF D Crate { }\n"), 0);
    ASSERT_EQ(scene.GetNodeCount(), 2);
    auto* c = static_cast<VlCustomNode*>(scene.GetNode(0));
    auto* d = static_cast<VlCustomNode*>(scene.GetNode(1));
    ASSERT_STREQ(c->GetClassName(), "VlCustomNode");
    EXPECT_EQ(vrmltest::MemberTableText(*d),
              "eventIn move\nfield size SFVec3f 3 3 3\nexposedField tint SFColor 1 0 0\n");
    EXPECT_EQ(vrmltest::Squeezed(*c->LookUpMember("size")), "1 2 3");
    // Members reach the bound body members, in each instance's own body.
    EXPECT_EQ(BoxSize(c, 0), VlVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(BoxSize(c, 1), VlVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(BoxSize(d, 0), VlVec3f(3.0f, 3.0f, 3.0f));
    EXPECT_NE(Body(c, 0), Body(d, 0));
    EXPECT_EQ(c->GetInstance()->GetOwnerNode(), c);
    EXPECT_EQ(vrmltest::WrittenText(*d),
              "DEF D Crate\n{\n  size 3 3 3\n  tint 1 0 0 \n}\n");
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST_F(Proto, EventsAndChangesReachTheBoundMembers) {
    const CapturedDiagnostics diagnostics;
    ASSERT_EQ(ReadScene(scene, "DEF C Crate { }\n"), 0);
    auto* crate = static_cast<VlCustomNode*>(scene.GetNode(0));
    // An interface event-in goes along the body's binding route.
    VlSFVec3f where;
    where.SetValue(VlVec3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(crate->AcceptEvent("set_move", where, nullptr), 0);
    EXPECT_EQ(static_cast<VlTransform*>(crate->GetInstance()->GetNode(0))->translation.GetValue(),
              VlVec3f(4.0f, 5.0f, 6.0f));
    // A member's change is copied into every member bound to it.
    static_cast<VlSFVec3f*>(crate->LookUpMember("size"))->SetValue(VlVec3f(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(BoxSize(crate, 0), VlVec3f(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(BoxSize(crate, 1), VlVec3f(7.0f, 7.0f, 7.0f));
    // The instance duplicates into another of the same PROTO.
    const VlNodeRef twin(crate->Duplicate());
    ASSERT_TRUE(twin);
    EXPECT_EQ(BoxSize(static_cast<VlCustomNode*>(twin.Get()), 0), VlVec3f(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST_F(Proto, ScansAndBoxesGoIntoTheBody) {
    const CapturedDiagnostics diagnostics;
    ASSERT_EQ(ReadScene(scene, "Crate { size 1 2 3 }\n"), 0);
    // The body's box, the Transform's translation 0.
    VlVec3f min, max;
    ASSERT_EQ(scene.GetBoundingBox(&min, &max), 0);
    EXPECT_EQ(min, VlVec3f(-0.5f, -1.0f, -1.5f));
    EXPECT_EQ(max, VlVec3f(0.5f, 1.0f, 1.5f));
    // A scan enters the body only when asked to.
    struct Names : VlNodeScanner {
        int Visit(VlNode* node) override {
            names += std::string(node->GetClassName() + 2) + " ";
            return 0;
        }
        std::string names;
    };
    Names outside;
    EXPECT_EQ(scene.ScanNodes(outside), 0);
    EXPECT_EQ(outside.names, "CustomNode ");
    Names inside;
    inside.skipProtoBodies = 0;
    EXPECT_EQ(scene.ScanNodes(inside), 0);
    EXPECT_EQ(inside.names,
              "CustomNode Transform Shape Appearance Material Box Shape Box ");
    EXPECT_EQ(diagnostics.Error(), "");
}

TEST(ProtoNesting, ABodyHoldingItsOwnInstanceStopsAtTheCap) {
    for (const bool throughSecond : {false, true}) {
        SCOPED_TRACE(throughSecond ? "through a second PROTO" : "directly");
        const CapturedDiagnostics diagnostics;
        VlPartition scene;
        auto p = std::make_unique<VlPartition>();
        p->SetName("P");
        auto q = std::make_unique<VlPartition>();
        q->SetName("Q");
        VlPartition* pp = p.get();
        VlPartition* qp = q.get();
        scene.AddProto(std::move(p));
        scene.AddProto(std::move(q));
        // The bodies are empty while the first instances are made, then take them.
        if (throughSecond) {
            pp->AppendNode(new VlCustomNode(qp));
            qp->AppendNode(new VlCustomNode(pp));
        } else {
            pp->AppendNode(new VlCustomNode(pp));
        }
        const VlNodeRef top(new VlCustomNode(pp));
        EXPECT_NE(diagnostics.Error().find("  PROTO instances nested deeper than 64.\n"),
                  std::string::npos);
        // The innermost instance is empty.
        VlCustomNode* inner = static_cast<VlCustomNode*>(top.Get());
        int depth = 0;
        while (inner->GetInstance()->GetNodeCount() > 0) {
            inner = static_cast<VlCustomNode*>(inner->GetInstance()->GetNode(0));
            ++depth;
        }
        EXPECT_EQ(depth, VlCustomNode::kMaxNesting);
        EXPECT_EQ(VlNode::GetCountingStep(), 1);
    }
}

TEST(ProtoNesting, ABodyHoldingTwoOfItsOwnInstancesEnds) {
    // Each level would double the instances below it: the count inside one is capped.
    const CapturedDiagnostics diagnostics;
    VlPartition scene;
    auto p = std::make_unique<VlPartition>();
    p->SetName("P");
    VlPartition* pp = p.get();
    scene.AddProto(std::move(p));
    pp->AppendNode(new VlCustomNode(pp));
    pp->AppendNode(new VlCustomNode(pp));
    {
        const VlNodeRef top(new VlCustomNode(pp));
        EXPECT_EQ(top->GetRefCount(), 1);
    }
    const std::string& error = diagnostics.Error();
    const std::string many = "  More than 1024 PROTO instances inside one.\n";
    const std::size_t at = error.find(many);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(error.find(many, at + 1), std::string::npos) << "reported once";
}

}  // namespace
