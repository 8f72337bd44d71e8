// The node base: member and event-in tables, reading a body, events, writing with DEF and
// USE, walks over the graph and their depth cap, copies, counted handles and the drawing's
// bookkeeping. The node classes of the library have tests of their own; here nodes of
// test classes show the base alone.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "VlIsTable.h"
#include "VlMFields.h"
#include "VlSFields.h"
#include "VlTraversal.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::NodeContext;
using vrmltest::PassOverText;
using vrmltest::WrittenText;

// A node with a member of each kind: "value" is a field that the later event-in of its
// name opens; "late" is an event-in registered before the field of its name, which stays
// closed; "count" is exposed; "child" and "children" hold nodes; "poke" is an event-in
// without a member. Its special events are logged.
class VlProbe : public VlNode {
    VL_NODE_CLASS(VlProbe)

    VlProbe() {
        VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
        RegisterEventIn("late");
        RegisterMember("value", &value, 1);
        RegisterMember("late", &late, 1);
        RegisterMember("count", &count, 0);
        RegisterMember("child", &child, 0);
        RegisterMember("children", &children, 0);
        RegisterEventIn("value");
        RegisterEventIn("poke");
        RegisterDone();
    }
    VlNode* NewInstance() const override { return new VlProbe; }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter*) override {
        log.push_back(std::string("special ") + eventName + " " + field.GetClassName());
        return specialResult;
    }

    VlSFFloat value;
    VlSFFloat late;
    VlSFInt count;
    VlSFNode child;
    VlMFNode children;

    int specialResult = 0;
    std::vector<std::string> log;
};

// Derived: its own members follow the probe's.
class VlProbeChild : public VlProbe {
    VL_NODE_CLASS(VlProbeChild)

    VlProbeChild() {
        VlClassManager::Register(classInfo_, kClassName, VlProbe::ClassInfo());
        RegisterMember("extra", &extra, 0);
        RegisterMember("more", &extra, 0);
        RegisterDone();
    }
    VlSFInt extra;
};

// A node of class Base that clears *alive when it dies.
template <typename Base>
struct Mortal : Base {
    explicit Mortal(bool* alive_) : alive(alive_) {}
    ~Mortal() override { *alive = false; }
    bool* alive;
};

std::vector<std::string> MemberNames(const VlNode& node) {
    std::vector<std::string> names;
    for (int i = 0; i < node.GetMemberCount(); ++i)
        names.emplace_back(node.GetMember(i).name);
    return names;
}

TEST(NodeTables, TheBaseMembersComeFirstAndConstructorsMayNest) {
    // A node constructed while another registers does not disturb its tables.
    struct Nesting : VlProbe {
        Nesting() : inner(new VlProbeChild) {
            RegisterMember("own", &own, 0);
            RegisterDone();
        }
        VlSFInt own;
        VlNodeRef inner;
    };
    const Nesting node;
    EXPECT_EQ(MemberNames(node),
              (std::vector<std::string>{"value", "late", "count", "child", "children", "own"}));
    EXPECT_EQ(MemberNames(*node.inner.Get()),
              (std::vector<std::string>{"value", "late", "count", "child", "children", "extra",
                                        "more"}));
    ASSERT_EQ(node.GetEventInCount(), 3);
    EXPECT_STREQ(node.GetEventInName(0), "late");
    EXPECT_STREQ(node.GetEventInName(2), "poke");
    // Fields know their owner and first name.
    const VlProbeChild child;
    EXPECT_EQ(child.extra.GetOwner(), &child);
    EXPECT_STREQ(child.extra.GetName(), "extra");
    EXPECT_EQ(child.LookUpMember("more"), &child.extra);
}

TEST(NodeTables, TablesHold256EntriesAndRefuseMore) {
    struct Wide : VlNode {
        Wide() {
            for (int i = 0; i < 257; ++i) {
                names[static_cast<std::size_t>(i)] = "m" + std::to_string(i);
                results[static_cast<std::size_t>(i)] =
                    RegisterMember(names[static_cast<std::size_t>(i)].c_str(),
                                   &fields[static_cast<std::size_t>(i)], 1);
                eventResults[static_cast<std::size_t>(i)] =
                    RegisterEventIn(names[static_cast<std::size_t>(i)].c_str());
            }
            RegisterDone();
        }
        std::array<std::string, 257> names;
        std::array<VlSFInt, 257> fields;
        std::array<int, 257> results{};
        std::array<int, 257> eventResults{};
    };
    const CapturedDiagnostics diagnostics;
    const Wide node;
    EXPECT_EQ(node.results[255], 0);
    EXPECT_EQ(node.results[256], 1);
    EXPECT_EQ(node.eventResults[255], 0);
    EXPECT_EQ(node.eventResults[256], 1);
    EXPECT_EQ(node.GetMemberCount(), 256);
    EXPECT_EQ(node.GetEventInCount(), 256);
    EXPECT_EQ(diagnostics.Error(),
              "VlNode::RegisterMember\n  Member Table Overflow.\n"
              "VlNode::RegisterEventIn\n  Event Table Overflow.\n");
    // The field that found no entry is not bound to the node.
    EXPECT_EQ(node.fields[256].GetOwner(), nullptr);
}

TEST(NodeTables, ALookUpMissGivesTheFourLineReport) {
    const CapturedDiagnostics diagnostics;
    const VlProbe node;
    EXPECT_EQ(node.LookUpMember("count"), &node.count);
    EXPECT_EQ(node.LookUpMember("Count"), nullptr);
    EXPECT_EQ(diagnostics.Error(),
              "VlNode::LookUpMember()\n  Member not found.\n  Node Type      : VlProbe\n"
              "  Requested Tag : Count\n");
}

TEST(NodeBodies, MembersReadFromTheTokens) {
    const CapturedDiagnostics diagnostics;
    const PassOverText text("{ value 2.5, count 3 child NULL late 1 }");
    VlProbe node;
    NodeContext context;
    VlToken cursor = text.pass.GetRoot();
    EXPECT_EQ(node.RealizeMember(cursor, context), 0);
    EXPECT_FALSE(cursor);
    EXPECT_EQ(node.value.GetValue(), 2.5f);
    EXPECT_EQ(node.count.GetValue(), 3);
    EXPECT_EQ(node.late.GetValue(), 1.0f);
    EXPECT_EQ(diagnostics.Error(), "");

    // Without braces: the statements to the end of the list; IS and ROUTE go to the
    // context.
    const PassOverText bare("value IS v ROUTE A.x TO B.y count 7 x");
    cursor = bare.pass.GetRoot();
    EXPECT_EQ(node.RealizeMember(cursor, context), 1);
    EXPECT_EQ(context.bindings, (std::vector<std::string>{"VlProbe.value IS v"}));
    EXPECT_EQ(context.routes, (std::vector<std::string>{"ROUTE A.x TO B.y"}));
    EXPECT_EQ(node.count.GetValue(), 7);
    EXPECT_EQ(diagnostics.Error(),
              "VlNode::RealizeMember\n  Unknown Tag x\n  Class = VlProbe\n");
    EXPECT_STREQ(cursor.Text(), "x");  // nothing more is read
}

TEST(NodeBodies, RoutesWithoutARouterAreSteppedOver) {
    // The fields' context has no router: the route is reported and skipped, and reading
    // goes on. A route reader that takes nothing does not hold the walk.
    struct Stuck : vrmltest::FakeContext {
        int RealizeRoute(VlToken&) override { return 1; }
    };
    const PassOverText text("{ ROUTE A.x TO B.y count 2 }");
    {
        const CapturedDiagnostics diagnostics;
        VlProbe node;
        vrmltest::FakeContext context;
        VlToken cursor = text.pass.GetRoot();
        EXPECT_EQ(node.RealizeMember(cursor, context), 0);
        EXPECT_EQ(node.count.GetValue(), 2);
        EXPECT_EQ(diagnostics.Error(),
                  "VlRouter::Realize()\n  ROUTE is ignored,\n"
                  "  because current Router is not set up.\n");
    }
    {
        const CapturedDiagnostics diagnostics;
        VlProbe node;
        Stuck context;
        VlToken cursor = text.pass.GetRoot();
        EXPECT_EQ(node.RealizeMember(cursor, context), 1);
        EXPECT_EQ(diagnostics.Error(),
                  "VlNode::RealizeMember\nFailed to realize route.\n"
                  "VlNode::RealizeMember\n  Unknown Tag A.x\n  Class = VlProbe\n");
    }
}

TEST(NodeEvents, EventsReachMembersOpenToThemThenEventIns) {
    struct Row {
        const char* event;
        float sent;
        int result;
        float value;  // the members afterwards
        float late;
        const char* log;  // special events
        const char* error;
    };
    const Row rows[] = {
        // A field opened by a later event-in takes the value, then the event-in runs.
        {"set_value", 2.0f, 0, 2.0f, 0.0f, "special value VlSFFloat", ""},
        {"value_changed", 3.0f, 0, 3.0f, 0.0f, "special value VlSFFloat", ""},
        // An event-in registered before the field of its name leaves the field closed.
        {"late", 4.0f, 0, 0.0f, 0.0f, "special late VlSFFloat", ""},
        {"set_nothing", 5.0f, 1, 0.0f, 0.0f, "",
         "VlNode::AcceptEvent()\nNode has no event.\n  Tag received   : set_nothing\n"
         "  Field Received : VlSFFloat\n  Accepter       : VlProbe\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        const CapturedDiagnostics diagnostics;
        VlProbe node;
        VlSFFloat sent;
        sent.SetValue(row.sent);
        EXPECT_EQ(node.AcceptEvent(row.event, sent, nullptr), row.result);
        EXPECT_EQ(node.value.GetValue(), row.value);
        EXPECT_EQ(node.late.GetValue(), row.late);
        std::string log;
        for (const std::string& line : node.log)
            log += line;
        EXPECT_EQ(log, row.log);
        EXPECT_EQ(diagnostics.Error(), row.error);
    }

    // A copy between fields of different classes fails; a special event that fails too.
    const CapturedDiagnostics diagnostics;
    VlProbe node;
    VlSFInt wrong;
    EXPECT_EQ(node.AcceptEvent("value", wrong, nullptr), 1);
    EXPECT_TRUE(node.log.empty());
    node.specialResult = 1;
    EXPECT_EQ(node.AcceptEvent("poke", wrong, nullptr), 1);
    EXPECT_EQ(node.log, (std::vector<std::string>{"special poke VlSFInt"}));
}

TEST(NodeEvents, TheBaseDefinesNoSpecialEvent) {
    const CapturedDiagnostics diagnostics;
    VlNode node;
    VlSFInt value;
    EXPECT_EQ(node.ExecSpecialEvent("x", value, nullptr), 1);
    EXPECT_EQ(diagnostics.Error(),
              "VlNode::ExecSpecialEvent()\n  Special Event is not defined.\n  Owner Type = VlNode\n");
}

TEST(NodeEvents, AnEventThatLetsGoOfItsNodeEndsFirst) {
    // A node held only by itself that an event empties dies once the event is through.
    bool alive = true;
    auto* node = new Mortal<VlProbe>(&alive);
    VlNode* self = node;
    node->children.SetValues(1, &self);
    VlMFNode none;
    EXPECT_EQ(node->AcceptEvent("set_children", none, nullptr), 0);
    EXPECT_FALSE(alive);
}

TEST(NodeWrite, NamesAreWrittenOnceThenUsed) {
    VlProbe root;
    auto* shared = new VlProbe;
    shared->SetDefineName("A");
    auto* unnamed = new VlProbe;
    VlNode* children[] = {shared, shared, unnamed, unnamed};
    root.children.SetValues(4, children);
    const std::string text = WrittenText(root);
    // The named node once in full, then as USE; the unnamed one in full twice.
    EXPECT_NE(text.find("DEF A Probe\n"), std::string::npos) << text;
    EXPECT_NE(text.find("USE A\n"), std::string::npos) << text;
    std::size_t probes = 0;
    for (std::size_t at = text.find("Probe\n"); at != std::string::npos;
         at = text.find("Probe\n", at + 1))
        ++probes;
    EXPECT_EQ(probes, 4u) << text;  // root, A, and the unnamed one twice
}

TEST(NodeWrite, NamesThatAreNoWordGoInQuotes) {
    struct Row {
        const char* name;
        const char* written;
    };
    const Row rows[] = {
        {"plain", "plain"},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {"q\"uote", "\"q\\\"uote\""},
        {"back\\slash", "back\\slash"},
        {"back\\ slash", "\"back\\\\ slash\""},
        {"a#b", "\"a#b\""},
        {"a,b", "\"a,b\""},
        {"a[b]", "\"a[b]\""},
        {"a{b}", "\"a{b}\""},
        {"it's", "\"it's\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VlProbe root;
        auto* named = new VlProbe;
        named->SetDefineName(row.name);
        VlNode* twice[] = {named, named};
        root.children.SetValues(2, twice);
        vrmltest::StringStream stream;
        root.Write(stream, nullptr);
        const std::string def = std::string("DEF ") + row.written + " Probe\n";
        const std::string use = std::string("USE ") + row.written + "\n";
        EXPECT_NE(stream.text.find(def), std::string::npos) << stream.text;
        EXPECT_NE(stream.text.find(use), std::string::npos) << stream.text;
        // The word reader takes the name back as one word or one string.
        const std::vector<std::string> words = vrmltest::Words(def, true);
        ASSERT_GE(words.size(), 2u);
        EXPECT_EQ(words.back(), "Probe");
        EXPECT_TRUE(words.size() == 3 || (words.size() == 5 && words[1] == "\"")) << def;
    }
}

TEST(NodeWrite, DefineNamesHoldUpTo255Characters) {
    const CapturedDiagnostics diagnostics;
    VlProbe node;
    const std::string longest(255, 'n');
    node.SetDefineName(longest.c_str());
    EXPECT_EQ(node.GetDefineName(), longest);
    node.SetDefineName(std::string(256, 'x').c_str());
    EXPECT_EQ(node.GetDefineName(), longest);
    EXPECT_EQ(diagnostics.Error(), "VlNode::SetDefineName\n  Name is too long.\n");
    node.SetDefineName(nullptr);
    EXPECT_STREQ(node.GetDefineName(), "");
}

TEST(NodeWrite, LinesOfTheBaseWriter) {
    // Every member in table order, a field of two names once under the first; IS lines of
    // the context's records that name the node, without set_ and _changed.
    VlProbeChild node;
    node.count.SetValue(3);
    VlIsTable field, eventIn, other;
    field.node = &node;
    field.memberName = "set_value";
    field.interfaceName = "v";
    eventIn.node = &node;
    eventIn.memberName = "poke";
    eventIn.interfaceName = "in_changed";
    other.memberName = "count";
    other.interfaceName = "elsewhere";
    const VlIsTable fields[] = {field, other};
    VlIsTableSet context(fields, std::span(&eventIn, 1), {});
    vrmltest::StringStream stream;
    EXPECT_EQ(node.Write(stream, &context), 0);
    EXPECT_EQ(stream.text,
              "ProbeChild\n{\nvalue 0\nlate 0\ncount 3 \nchild NULL \nchildren [\n]\n\n"
              "extra 0 \nvalue IS v\npoke IS in\n}\n");
}

// Scans that record the depth at each visit and stop at a chosen node.
class Recorder : public VlNodeScanner {
  public:
    int Visit(VlNode* node) override {
        depths.push_back(GetDepth());
        stackTop.push_back(GetStackNode(GetDepth() - 1) == node);
        return node == stopAt ? 1 : 0;
    }
    int Revisit(VlNode* node) override {
        revisits.push_back(node);
        return 0;
    }
    std::vector<int> depths;
    std::vector<VlNode*> revisits;
    std::vector<bool> stackTop;
    VlNode* stopAt = nullptr;
};

TEST(NodeScan, TheStackKeeps32LevelsAndTheDepthStaysInStep) {
    // A chain 40 deep: every node visited, the first 32 on the stack.
    VlNodeRef top(new VlProbe);
    auto* last = static_cast<VlProbe*>(top.Get());
    std::vector<VlNode*> chain = {last};
    for (int i = 1; i < 40; ++i) {
        auto* next = new VlProbe;
        last->child.SetValue(next);
        last = next;
        chain.push_back(next);
    }
    Recorder scanner;
    EXPECT_EQ(top->ScanMembers(scanner), 0);
    EXPECT_EQ(scanner.GetDepth(), 0);
    ASSERT_EQ(scanner.depths.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(scanner.depths[i], static_cast<int>(i) + 1);
        EXPECT_EQ(scanner.stackTop[i], i < 32) << i;
    }
    // A visit that stops ends the whole walk, the depth back at 0.
    scanner.stopAt = chain[20];
    scanner.depths.clear();
    EXPECT_EQ(top->ScanMembers(scanner), 1);
    EXPECT_EQ(scanner.depths.size(), 21u);
    EXPECT_EQ(scanner.GetDepth(), 0);

    // Push and Pop on their own.
    VlNodeScanner plain;
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(plain.Push(chain[static_cast<std::size_t>(i)]), i < 32 ? 0 : 1);
    EXPECT_EQ(plain.GetDepth(), 40);
    EXPECT_EQ(plain.GetStackNode(31), chain[31]);
    EXPECT_EQ(plain.GetStackNode(32), nullptr);
    for (int i = 0; i < 40; ++i)
        plain.Pop();
    EXPECT_EQ(plain.GetDepth(), 0);
    EXPECT_EQ(plain.Visit(chain[0]), 1);
    EXPECT_EQ(plain.skipProtoBodies, 1);
    EXPECT_STREQ(plain.NewInstance()->GetClassName(), "VlNodeScanner");
}

TEST(NodeScan, ANodeReachedTwiceIsVisitedOnce) {
    VlProbe root;
    auto* shared = new VlProbe;
    root.child.SetValue(shared);
    VlNode* list[] = {shared, nullptr};
    root.children.SetValues(2, list);
    Recorder scanner;
    EXPECT_EQ(root.ScanMembers(scanner), 0);
    EXPECT_EQ(scanner.depths, (std::vector<int>{1, 2}));
    EXPECT_EQ(scanner.revisits, (std::vector<VlNode*>{shared}));
    // A new walk from the top meets everything afresh.
    EXPECT_EQ(root.ScanMembers(scanner), 0);
    EXPECT_EQ(scanner.depths, (std::vector<int>{1, 2, 1, 2}));
}

TEST(NodeScan, LevelsSharedTwiceOverAreScannedOncePerNode) {
    // 40 levels, each holding the one below twice: 2^40 paths, 41 nodes.
    VlNodeRef top(new VlProbe);
    auto* level = static_cast<VlProbe*>(top.Get());
    for (int i = 0; i < 40; ++i) {
        auto* below = new VlProbe;
        level->child.SetValue(below);
        VlNode* twice[] = {below, below};
        level->children.SetValues(2, twice);
        level = below;
    }
    Recorder scanner;
    EXPECT_EQ(top->ScanMembers(scanner), 0);
    EXPECT_EQ(scanner.depths.size(), 41u);
    EXPECT_EQ(scanner.revisits.size(), 80u);
}

TEST(NodeGraphDepth, AGraphThatHoldsItselfStopsAtTheCap) {
    for (const int times : {1, 2}) {
        SCOPED_TRACE(times);
        auto* node = new VlProbe;
        const VlNodeRef keep(node);
        VlNode* self[] = {node, node};
        node->children.SetValues(times, self);
        {
            const CapturedDiagnostics diagnostics;
            vrmltest::StringStream stream;
            EXPECT_EQ(node->Write(stream, nullptr), 1);
            EXPECT_EQ(diagnostics.Error(),
                      "VlNode::Write()\n  Node graph deeper than 1000 levels.\n"
                      "  Class = VlProbe\n");
            // Every level opened is closed.
            std::size_t open = 0, close = 0;
            for (const char c : stream.text) {
                open += c == '{' ? 1 : 0;
                close += c == '}' ? 1 : 0;
            }
            EXPECT_EQ(open, 1000u);
            EXPECT_EQ(close, 1000u);
        }
        {
            // A scan meets the node once; its entries of itself are revisits.
            const CapturedDiagnostics diagnostics;
            Recorder scanner;
            EXPECT_EQ(node->ScanMembers(scanner), 0);
            EXPECT_EQ(scanner.GetDepth(), 0);
            EXPECT_EQ(scanner.depths.size(), 1u);
            EXPECT_EQ(scanner.revisits.size(), static_cast<std::size_t>(times));
            EXPECT_EQ(diagnostics.Error(), "");
        }
        node->children.SetValues(0, nullptr);
    }
}

TEST(NodeGraphDepth, AChainOf1000NodesIsWrittenWhole) {
    VlNodeRef top(new VlProbe);
    auto* last = static_cast<VlProbe*>(top.Get());
    for (int i = 1; i < 1000; ++i) {
        auto* next = new VlProbe;
        last->child.SetValue(next);
        last = next;
    }
    const CapturedDiagnostics diagnostics;
    vrmltest::StringStream stream;
    EXPECT_EQ(top->Write(stream, nullptr), 0);
    EXPECT_EQ(diagnostics.Error(), "");
    Recorder scanner;
    EXPECT_EQ(top->ScanMembers(scanner), 0);
    EXPECT_EQ(scanner.depths.back(), 1000);

    // One more is one too many; the next walk starts afresh.
    last->child.SetValue(new VlProbe);
    EXPECT_EQ(top->Write(stream, nullptr), 1);
    EXPECT_EQ(last->Write(stream, nullptr), 0);
}

TEST(NodeGraphDepth, ABodyNestedBeyondTheCapIsRefused) {
    // Bodies read one inside the other: the 1001st is refused, and reading unwinds.
    struct Nested : VlRealizeContext {
        VlNode* RealizeNode(VlToken& cursor) override {
            cursor = cursor.Next();
            auto* node = new VlProbe;
            ++made;
            VlToken body = start;
            if (node->RealizeMember(body, *this) != 0) ++failed;
            return node;
        }
        const char* GetBasePath() const override { return ""; }
        VlToken start;
        int made = 0;
        int failed = 0;
    };
    const PassOverText text("child Probe");
    Nested context;
    context.start = text.pass.GetRoot();
    const CapturedDiagnostics diagnostics;
    VlProbe top;
    VlToken cursor = context.start;
    EXPECT_EQ(top.RealizeMember(cursor, context), 0);
    EXPECT_EQ(context.made, 1000);
    EXPECT_EQ(context.failed, 1);
    EXPECT_EQ(diagnostics.Error(),
              "VlNode::RealizeMember\n  Node graph deeper than 1000 levels.\n"
              "  Class = VlProbe\n");
}

TEST(NodeCopies, DuplicateCopiesTheMembersAndSharesTheirNodes) {
    VlProbe node;
    node.value.SetValue(1.5f);
    node.count.SetValue(9);
    auto* shared = new VlProbe;
    node.child.SetValue(shared);
    node.SetDefineName("N");
    const VlNodeRef copy(node.Duplicate());
    ASSERT_TRUE(copy);
    auto* probe = static_cast<VlProbe*>(copy.Get());
    EXPECT_EQ(probe->value.GetValue(), 1.5f);
    EXPECT_EQ(probe->count.GetValue(), 9);
    EXPECT_EQ(probe->child.GetValue(), shared);
    EXPECT_EQ(shared->GetRefCount(), 2);
    EXPECT_STREQ(probe->GetDefineName(), "");
    EXPECT_EQ(copy->GetRefCount(), 1);
}

TEST(NodeCopies, ClassesWithoutNewInstanceCannotBeDuplicated) {
    const CapturedDiagnostics diagnostics;
    const VlNode plain;
    EXPECT_EQ(plain.Duplicate(), nullptr);
    EXPECT_EQ(diagnostics.Error(),
              "VlNode::NewInstance is called.\n  This function must not be called.\n"
              "  Owner = VlNode\n");

    // A clone without one of the members is told so, and the copy goes on.
    struct Narrow : VlProbeChild {
        VlNode* NewInstance() const override { return new VlProbe; }
    };
    const CapturedDiagnostics more;
    Narrow node;
    node.count.SetValue(4);
    const VlNodeRef copy(node.Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(static_cast<VlProbe*>(copy.Get())->count.GetValue(), 4);
    const std::string missing =
        "VlNode::LookUpMember()\n  Member not found.\n  Node Type      : VlProbe\n"
        "  Requested Tag : extra\n"
        "VlNode::Duplicate()\n  Clone node does not have a member extra\n";
    EXPECT_EQ(more.Error(), missing + "VlNode::LookUpMember()\n  Member not found.\n"
                                      "  Node Type      : VlProbe\n  Requested Tag : more\n"
                                      "VlNode::Duplicate()\n  Clone node does not have a member "
                                      "more\n");
}

TEST(NodeCounting, HandlesHoldOneReferenceEach) {
    bool alive = true;
    auto* node = new Mortal<VlNode>(&alive);
    {
        const VlNodeRef first(node);
        VlNodeRef second = first;
        EXPECT_EQ(node->GetRefCount(), 2);
        VlNodeRef third = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(node->GetRefCount(), 2);
        third = VlNodeRef();
        EXPECT_EQ(node->GetRefCount(), 1);
    }
    EXPECT_FALSE(alive);
}

TEST(NodeBase, TheSlotsOfTheBase) {
    const CapturedDiagnostics diagnostics;
    VlNode node;
    VlVec3f min(7, 7, 7), max(7, 7, 7);
    EXPECT_EQ(node.GetBoundingBox(&min, &max), 1);
    EXPECT_EQ(min, VlVec3f(7, 7, 7));
    EXPECT_EQ(node.IsNotPointingSensor(), 1);
    EXPECT_EQ(node.IsNotDragSensor(), 1);
    EXPECT_EQ(node.GetChildrenField(), nullptr);
    EXPECT_EQ(node.GetChild(0), nullptr);
    EXPECT_EQ(node.Invalidate(), 0);
    vrmltest::StringStream stream;
    EXPECT_EQ(node.Write(stream, nullptr), 0);
    EXPECT_EQ(stream.text, "Node\n{\n}\n");

    // The base drawing warns five times in a process, then never.
    VlNode::ResetTraverseWarnings();
    const VlMatrix identity;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(node.ExecTraverse(identity), 0);
    std::string five;
    for (int i = 0; i < 5; ++i)
        five += "Warning!!  VlNode::ExecTraverse is called.\n   Owner = VlNode\n";
    EXPECT_EQ(diagnostics.Error(), five);

    // The classes of the base's helpers have their descriptors.
    const VlNodeScanner scanner;
    const VlIsTable record;
    const VlIsTableSet set;
    const VlSensorDescriptor sensor;
    const VlProbe probe;
    EXPECT_EQ(scanner.IsKindOf("VlObject"), 2);
    EXPECT_EQ(record.IsKindOf("VlObject"), 2);
    EXPECT_EQ(probe.GetMember(0).IsKindOf("VlMemberTable"), 1);
    EXPECT_EQ(probe.GetMember(0).IsKindOf("VlObject"), 2);
    EXPECT_EQ(probe.IsKindOf("VlObject"), 3);
    EXPECT_EQ(VlClassInfo::IsKindOf(set.GetClassInfo(), "VlIsTableSet"), 1);
    EXPECT_EQ(VlClassInfo::IsKindOf(set.GetClassInfo(), "VlObject"), 0);
    EXPECT_EQ(VlClassInfo::IsKindOf(sensor.GetClassInfo(), "VlObject"), 0);
}

TEST(TraversalBookkeeping, PathSensorsAndPickMode) {
    VlTraversal::Reset();
    EXPECT_EQ(VlTraversal::TopPath(), -1);
    for (int i = 0; i < 256; ++i)
        VlTraversal::PushPath(i);
    EXPECT_EQ(VlTraversal::TopPath(), 255);
    VlTraversal::PushPath(256);  // counted, not stored
    EXPECT_EQ(VlTraversal::TopPath(), -1);
    VlTraversal::PopPath();
    EXPECT_EQ(VlTraversal::TopPath(), 255);
    for (int i = 0; i < 300; ++i)
        VlTraversal::PopPath();
    EXPECT_EQ(VlTraversal::TopPath(), -1);
    VlTraversal::PushPath(7);
    EXPECT_EQ(VlTraversal::TopPath(), 7);

    VlProbe sensor, group;
    VlMatrix matrix;
    matrix.Translate(1.0f, 2.0f, 3.0f);
    const VlSensorDescriptor descriptor(&sensor, &group, matrix);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(VlTraversal::RegisterSensor(descriptor), i);
    EXPECT_EQ(VlTraversal::RegisterSensor(descriptor), -1);
    ASSERT_NE(VlTraversal::GetSensor(255), nullptr);
    EXPECT_EQ(VlTraversal::GetSensor(255)->group, &group);
    EXPECT_EQ(VlTraversal::GetSensor(255)->matrix.Origin(), VlVec3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(VlTraversal::GetSensor(256), nullptr);

    EXPECT_EQ(VlTraversal::GetCurrentSensor(), -1);
    EXPECT_EQ(VlTraversal::SwapCurrentSensor(4), -1);
    EXPECT_EQ(VlTraversal::SwapCurrentSensor(5), 4);
    VlTraversal::SetCurrentSensor(6);
    EXPECT_EQ(VlTraversal::GetCurrentSensor(), 6);
    EXPECT_EQ(VlTraversal::GetPickMode(), 0);

    VlTraversal::Reset();
    EXPECT_EQ(VlTraversal::TopPath(), -1);
    EXPECT_EQ(VlTraversal::GetSensorCount(), 0);
    EXPECT_EQ(VlTraversal::GetCurrentSensor(), -1);
}

}  // namespace
