// Routes and the bindable nodes: ROUTE statements and their reports, event delivery in
// statement order and through cycles, binding viewpoints, fogs and backgrounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PartitionTestSupport.h"
#include "VlBindableNodes.h"
#include "VlGroupNodes.h"
#include "VlPartition.h"
#include "VlRoute.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::ReadScene;

// A node whose exposed members log every value they take, under the node's name.
class VlListener : public VlNode {
    VL_NODE_CLASS(VlListener)

    VlListener(std::string name_, std::vector<std::string>* log_) : name(std::move(name_)), log(log_) {
        VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
        RegisterMember("value", &value, 0);
        RegisterMember("flag", &flag, 0);
        RegisterMember("time", &time, 0);
        RegisterEventIn("note");
        RegisterDone();
    }
    int OwnerMemberChanged(const char* memberName, VlField& field) override {
        std::string entry = name + "." + memberName;
        if (&field == &value) entry += "=" + std::to_string(value.GetValue());
        log->push_back(entry);
        return 0;
    }
    int ExecSpecialEvent(const char* eventName, VlField&, VlRouter*) override {
        log->push_back(name + "<" + eventName);
        return 0;
    }

    std::string name;
    std::vector<std::string>* log;
    VlSFInt value;
    VlSFBool flag;
    VlSFTime time;
};

// Listeners named L1, L2, ... put in a partition as roots with their labels.
void AddListeners(VlPartition& partition, int count, std::vector<std::string>* log) {
    for (int i = 1; i <= count; ++i) {
        const std::string name = "L" + std::to_string(i);
        auto* node = new VlListener(name, log);
        node->SetDefineName(name.c_str());
        partition.AppendNode(node);
        partition.AddLabel(name.c_str(), node);
    }
}

VlListener* Listener(VlPartition& partition, const char* name) {
    return static_cast<VlListener*>(partition.LookUpLabel(name));
}

TEST(Routes, StatementsAndTheirReports) {
    struct Row {
        const char* what;
        const char* text;
        std::string error;
        const char* route;  // the route made, "" for none
    };
    const std::string tail = "Failed to realize route.\nError at VlPartition::RealizeNode()\n\n";
    const Row rows[] = {
        {"set_ and _changed are normalised", "ROUTE L1.value_changed TO L2.set_value", "",
         "L1.value>L2.value"},
        {"a missing TO warns and still routes", "ROUTE L1.value XX L2.value",
         "VlRouter::Realize()\n  Warning : ROUTE xx TO yy.\n  Unexpected \"XX\" is detected.\n"
         "  \"TO\" is expected.\n",
         "L1.value>L2.value"},
        {"an unknown target is named first", "ROUTE X.value TO Y.value",
         "VlRouter::Realize()\n  Failed to look up Y\n  LineNumber 1\n" + tail, ""},
        {"an unknown source", "ROUTE X.value TO L2.value",
         "VlRouter::Realize()\n  Failed to look up X\n  LineNumber 1\n" + tail, ""},
        {"a source without a dot", "ROUTE L1 TO L2.value",
         "VlSeparateEventString()\n  Error in ROUTE definition.\n    L1\n"
         "VlRouter::Realize()\n  LineNumber 1\n" + tail,
         ""},
        {"further dots stay in the event", "ROUTE L1.a.b TO L2.value", "", "L1.a.b>L2.value"},
        {"two tokens left at the end of a block", "Group { ROUTE L1.value TO }",
         "VlRouter::Realize()\n  Unexpected End Of File. (or End of block.)\n  line 1\n"
         "VlNode::RealizeMember\nFailed to realize route.\n"
         "VlNode::RealizeMember\n  Unknown Tag L1.value\n  Class = VlGroup\n"
         "Failed to Realize Member.\nError at VlPartition::RealizeNode()\n\n",
         ""},
        {"two tokens left at the end of the file", "ROUTE L1.value L2.value",
         "VlRouter::Realize()\n  Unexpected End Of File. (or End of block.)\n  line 1\n" +
             std::string("Failed to realize route.\nLine Number 1\nError at VlPartition::RealizeNode()\n\n") +
             "Unknown Node Identifier L1.value\nSkipping Unknown Node.\n"
             "Unknown Node Identifier L2.value\nSkipping Unknown Node.\n",
         ""},
        {"a route in a node's body", "Group { ROUTE L1.value TO L2.value }", "",
         "L1.value>L2.value"},
        // Exporters route a node's events from inside its own body, before its DEF ends.
        {"a route in its own node's body",
         "DEF T Transform { ROUTE L1.value TO T.set_translation }", "", "L1.value>T.translation"},
        {"a route in a DEF chain's body",
         "DEF A DEF B Transform { children DEF C Transform {\n"
         "  ROUTE B.translation_changed TO C.set_translation } }",
         "", "A.translation>C.translation"},
        // USE does not see it: no node may hold itself.
        {"a node's body cannot USE it", "DEF T Group { children USE T }",
         "Failed to USE T\nVlPartition::RealizeUse()\n  Error at line number 1\n"
         "VlNode::RealizeMember\n  Unknown Tag T\n  Class = VlGroup\n"
         "Failed to Realize Member.\nError at VlPartition::RealizeNode()\n\n",
         ""},
        {"after a failed body the label is gone from routes",
         "DEF T Group { bogus 1 } ROUTE L1.value TO T.children",
         "VlNode::RealizeMember\n  Unknown Tag bogus\n  Class = VlGroup\n"
         "Failed to Realize Member.\nLine Number 1\nError at VlPartition::RealizeNode()\n\n"
         "VlRouter::Realize()\n  Failed to look up T\n  LineNumber 1\n" + tail,
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> log;
        VlPartition partition;
        AddListeners(partition, 2, &log);
        const CapturedDiagnostics diagnostics;
        EXPECT_EQ(ReadScene(partition, row.text), 0);
        EXPECT_EQ(diagnostics.Error(), row.error);
        const VlRouter& router = partition.GetRouter();
        std::string made;
        if (router.GetRouteCount() == 1) {
            const VlRoute* route = router.GetRouteAt(0);
            made = std::string(route->GetSource()->GetDefineName()) + "." +
                   route->GetSourceEvent() + ">" + route->GetTarget()->GetDefineName() + "." +
                   route->GetTargetEvent();
        }
        EXPECT_EQ(made, row.route);
        EXPECT_LE(router.GetRouteCount(), 1);
    }
}

TEST(Routes, AReadSendsNoEvents) {
    // The bodies route their nodes' members before those are read: sent, the group C would
    // take itself as a child, and T would move before anything moved it.
    const CapturedDiagnostics diagnostics;
    VlPartition partition;
    ASSERT_EQ(ReadScene(partition,
                        "DEF A Group { children [ DEF C Group {\n"
                        "  ROUTE A.children_changed TO C.set_children } ] }\n"
                        "DEF S Transform { children [ DEF T Transform {\n"
                        "  ROUTE S.translation_changed TO T.set_translation } ]\n"
                        "  translation 1 2 3 }\n"),
              0);
    EXPECT_EQ(diagnostics.Error(), "");
    ASSERT_EQ(partition.GetRouter().GetRouteCount(), 2);
    EXPECT_EQ(static_cast<VlGroup*>(partition.LookUpLabel("C"))->children.GetCount(), 0);
    auto* t = static_cast<VlTransform*>(partition.LookUpLabel("T"));
    EXPECT_EQ(t->translation.GetValue(), VlVec3f(0.0f, 0.0f, 0.0f));
    // After the read, changes travel.
    static_cast<VlTransform*>(partition.LookUpLabel("S"))->translation.SetValue(VlVec3f(4, 5, 6));
    EXPECT_EQ(t->translation.GetValue(), VlVec3f(4.0f, 5.0f, 6.0f));
}

TEST(Routes, EventsGoInStatementOrderAndEveryEventOutOnce) {
    std::vector<std::string> log;
    VlPartition partition;
    AddListeners(partition, 4, &log);
    const CapturedDiagnostics diagnostics;
    ASSERT_EQ(ReadScene(partition,
                        "ROUTE L1.value TO L3.value\n"
                        "ROUTE L1.value TO L2.value\n"
                        "ROUTE L1.value TO L4.note\n"
                        // a cycle back to the start
                        "ROUTE L2.value TO L1.value\n"
                        "ROUTE L3.value TO L2.value\n"),
              0);
    EXPECT_EQ(partition.GetRouter().GetRouteCount(), 5);
    Listener(partition, "L1")->value.SetValue(7);
    // L1 sends once: to L3 (which sends on to L2, which sends back to L1, which has sent
    // already), then to L2 again (which has sent already) and to L4's event-in.
    EXPECT_EQ(log, (std::vector<std::string>{"L1.value=7", "L3.value=7", "L2.value=7",
                                             "L1.value=7", "L2.value=7", "L4<note"}));
    EXPECT_EQ(diagnostics.Error(), "");
    // The next event is a new cascade.
    log.clear();
    Listener(partition, "L3")->value.SetValue(8);
    EXPECT_EQ(log, (std::vector<std::string>{"L3.value=8", "L2.value=8", "L1.value=8",
                                             "L3.value=8", "L2.value=8", "L4<note"}));
}

// Routes from node to node, each target sending on, nest one send in the other: a chain of
// any length from flat text. The cascade stops at the walks' depth with one report, where
// it overflowed the stack.
TEST(Routes, AChainOfRoutesStopsAtTheCascadesDepth) {
    constexpr int kLength = 100000;
    std::vector<std::string> log;
    VlPartition partition;
    AddListeners(partition, kLength, &log);
    for (int i = 1; i < kLength; ++i) {
        const std::string from = "L" + std::to_string(i);
        const std::string to = "L" + std::to_string(i + 1);
        partition.GetRouter().AddRoute(Listener(partition, from.c_str()), "value",
                                       Listener(partition, to.c_str()), "value");
    }
    const CapturedDiagnostics diagnostics;
    Listener(partition, "L1")->value.SetValue(7);
    ASSERT_EQ(log.size(), static_cast<std::size_t>(VlNode::kMaxGraphDepth) + 1);
    EXPECT_EQ(log.back(), "L1001.value=7");
    EXPECT_EQ(diagnostics.Error(),
              "VlRouter::SendEvent()\n  Routes cascade deeper than 1000 levels.\n");
    // The next cascade starts afresh.
    log.clear();
    Listener(partition, "L99990")->value.SetValue(8);
    EXPECT_EQ(log.size(), 11u);
}

TEST(Routes, TheRouterIsLookedUpByIndexAndByNode) {
    std::vector<std::string> log;
    VlPartition partition;
    AddListeners(partition, 3, &log);
    ReadScene(partition, "ROUTE L1.value TO L2.value\nROUTE L2.flag TO L2.flag\n");
    const VlRouter& router = partition.GetRouter();
    EXPECT_EQ(router.LookUpNode(Listener(partition, "L1")), 0);
    EXPECT_EQ(router.LookUpNode(Listener(partition, "L2")), 0);
    EXPECT_EQ(router.LookUpNode(Listener(partition, "L3")), 1);
    VlNode* source = nullptr;
    VlNode* target = nullptr;
    std::string from, to;
    EXPECT_EQ(router.GetRoute(&source, &from, &target, &to, 1), 0);
    EXPECT_EQ(source, Listener(partition, "L2"));
    EXPECT_EQ(from, "flag");
    EXPECT_EQ(router.GetRoute(&source, &from, &target, &to, 2), 1);
    EXPECT_EQ(router.GetRoute(&source, &from, &target, &to, -1), 1);
    EXPECT_EQ(Listener(partition, "L1")->GetRouter(), &partition.GetRouter());
    EXPECT_EQ(Listener(partition, "L3")->GetRouter(), nullptr);
    std::string node, event;
    EXPECT_EQ(VlSeparateEventString(&node, &event, ".x"), 0);
    EXPECT_EQ(node + "|" + event, "|x");
}

TEST(Routes, ANodeThatOutlivesItsPartitionSendsNothing) {
    std::vector<std::string> log;
    VlNodeRef kept;
    {
        VlPartition partition;
        AddListeners(partition, 2, &log);
        ReadScene(partition, "ROUTE L1.value TO L2.value");
        kept = VlNodeRef(Listener(partition, "L1"));
    }
    EXPECT_EQ(kept->GetRouter(), nullptr);
    static_cast<VlListener*>(kept.Get())->value.SetValue(3);
    EXPECT_EQ(log, (std::vector<std::string>{"L1.value=3"}));
}

TEST(Routes, AnEventOutWithoutATargetNeedsAnOwner) {
    VlPartition partition;
    std::vector<std::string> log;
    AddListeners(partition, 1, &log);
    VlListener* source = Listener(partition, "L1");
    partition.GetRouter().AddRoute(source, "value", nullptr, "out");
    const CapturedDiagnostics diagnostics;
    source->value.SetValue(1);
    EXPECT_EQ(diagnostics.Error(),
              "VlRoute::EventOut()\n  Outbound event is launched.\n"
              "  But it does not have owner node.\n  VlPartition does not have an owner.\n");
}

TEST(Bindables, TheDefaultViewpointIsCurrentFromTheStart) {
    VlViewpoint* current = VlViewpoint::GetCurrent();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, VlViewpoint::GetDefault());
    EXPECT_EQ(current->position.GetValue(), VlVec3f(0, 0, 10));
    EXPECT_EQ(current->orientation.GetValue().angle, 0.0f);
    EXPECT_EQ(current->fieldOfView.GetValue(), 0.785398f);
    EXPECT_EQ(VlGetCurrentTime(), 0.1f);
    VlMatrix view;
    current->GetViewMatrix(&view);
    EXPECT_EQ(view.Origin(), VlVec3f(0, 0, 10));
}

TEST(Bindables, BindingSendsAndMakesCurrent) {
    std::vector<std::string> log;
    {
        VlPartition partition;
        AddListeners(partition, 1, &log);
        const CapturedDiagnostics diagnostics;
        ASSERT_EQ(ReadScene(partition,
                            "DEF V Viewpoint { position 1 2 3 }\nDEF W Viewpoint { }\n"
                            "DEF F Fog { }\nDEF N NavigationInfo { }\n"
                            "ROUTE V.isBound TO L1.flag\nROUTE V.bindTime TO L1.time\n"
                            "ROUTE F.isBound TO L1.flag\nROUTE N.bind TO L1.flag\n"),
                  0);
        EXPECT_EQ(diagnostics.Error(), "");
        // Read from a file, nothing is bound.
        EXPECT_EQ(VlViewpoint::GetCurrent(), VlViewpoint::GetDefault());
        EXPECT_EQ(VlFog::GetCurrent(), nullptr);
        auto* v = static_cast<VlViewpoint*>(partition.LookUpLabel("V"));
        VlListener* listener = Listener(partition, "L1");
        VlSFBool no;
        no.SetValue(kVlFalse);
        // The value an event carries is not looked at.
        EXPECT_EQ(v->AcceptEvent("set_bind", no, nullptr), 0);
        EXPECT_EQ(VlViewpoint::GetCurrent(), v);
        EXPECT_EQ(log, (std::vector<std::string>{"L1.flag", "L1.time"}));
        EXPECT_TRUE(listener->flag.IsTrue());
        EXPECT_EQ(listener->time.GetValue(), 0.1f);
        // Bound again, it sends again.
        log.clear();
        EXPECT_EQ(v->Bind(), 0);
        EXPECT_EQ(log.size(), 2u);
        // The fog sends isBound and bindTime (no route takes the time).
        log.clear();
        auto* fog = static_cast<VlFog*>(partition.LookUpLabel("F"));
        EXPECT_EQ(fog->AcceptEvent("bind", no, nullptr), 0);
        EXPECT_EQ(VlFog::GetCurrent(), fog);
        EXPECT_EQ(log, (std::vector<std::string>{"L1.flag"}));
        // NavigationInfo sends "bind" on with the value as it came; nothing changes.
        log.clear();
        auto* navigation = partition.LookUpLabel("N");
        EXPECT_EQ(navigation->AcceptEvent("set_bind", no, nullptr), 0);
        EXPECT_EQ(log, (std::vector<std::string>{"L1.flag"}));
        EXPECT_FALSE(listener->flag.IsTrue());
        EXPECT_EQ(VlViewpoint::GetCurrent(), v);
        // Other events are reported.
        EXPECT_EQ(v->ExecSpecialEvent("jump", no, nullptr), 1);
        EXPECT_EQ(navigation->ExecSpecialEvent("jump", no, nullptr), 1);
        EXPECT_EQ(fog->ExecSpecialEvent("x", no, nullptr), 1);
        EXPECT_EQ(diagnostics.Error(),
                  "VlViewpoint::ExecSpecialEvent()\n  Unknown Event jump is detected.\n"
                  "VlNavigaionInfo::ExecSpecialEvent()\n  Unknown Event jump is detected.\n"
                  "VlFog::ExecSpecialEvent()\n  Unknown Event x is detected.\n");
    }
    // Released with their partition: the default viewpoint is current again, no fog.
    EXPECT_EQ(VlViewpoint::GetCurrent(), VlViewpoint::GetDefault());
    EXPECT_EQ(VlFog::GetCurrent(), nullptr);
}

TEST(Bindables, TheFirstBackgroundBindsItself) {
    ASSERT_EQ(VlBackground::GetBound(), nullptr);
    VlNodeRef first(new VlBackground);
    const VlNodeRef second(new VlBackground);
    EXPECT_EQ(VlBackground::GetBound(), first.Get());
    first = VlNodeRef();
    EXPECT_EQ(VlBackground::GetBound(), nullptr);
    static_cast<VlBackground*>(second.Get())->Bind();
    EXPECT_EQ(VlBackground::GetBound(), second.Get());
    const CapturedDiagnostics diagnostics;
    VlSFBool yes;
    EXPECT_EQ(second->ExecSpecialEvent("x", yes, nullptr), 1);
    EXPECT_EQ(diagnostics.Error(),
              "VlBackground::ExecSpecialEvent()\n  Unknown Event x is detected.\n");
}

}  // namespace
