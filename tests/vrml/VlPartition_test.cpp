// The partition: reading and realizing statements, labels and interface lists, writing
// with automatic names and ROUTE lines, and round trips over the scene corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PartitionTestSupport.h"
#include "VlGroupNodes.h"
#include "VlNodeFactory.h"
#include "VlPartition.h"

namespace {

using vrmltest::CapturedDiagnostics;
using vrmltest::ReadScene;
using vrmltest::SceneText;
using vrmltest::WrittenScene;

// The roots as class words, each followed by the nodes its node-valued members hold in
// parentheses.
std::string Outline(const VlNode* node) {
    if (node == nullptr) return "NULL";
    std::string text = node->GetClassName() + 2;
    std::string inside;
    for (int i = 0; i < node->GetMemberCount(); ++i) {
        const VlField* field = node->GetMember(i).field;
        const std::string_view type = field->GetClassName();
        std::vector<VlNode*> held;
        if (type == VlSFNode::kClassName) {
            if (VlNode* one = static_cast<const VlSFNode*>(field)->GetValue()) held.push_back(one);
        } else if (type == VlMFNode::kClassName) {
            const auto values = static_cast<const VlMFNode*>(field)->Values();
            held.assign(values.begin(), values.end());
        }
        for (const VlNode* child : held)
            inside += (inside.empty() ? "" : " ") + Outline(child);
    }
    return inside.empty() ? text : text + "(" + inside + ")";
}

std::string Outline(const VlPartition& partition) {
    std::string text;
    for (int i = 0; i < partition.GetNodeCount(); ++i)
        text += (i > 0 ? " " : "") + Outline(partition.GetNode(i));
    return text;
}

std::string ErrorTail(int line) {
    return (line > 0 ? "Line Number " + std::to_string(line) + "\n" : std::string()) +
           "Error at VlPartition::RealizeNode()\n\n";
}

TEST(PartitionRead, StatementsAndTheirReports) {
    struct Row {
        const char* what;
        const char* text;
        int result;
        std::string error;
        const char* roots;
        const char* problem = "";  // the first problem, as a reader tells its user
        int skipped = 0;           // the node statements that gave no node
    };
    const std::string unknownTag = "VlNode::RealizeMember\n  Unknown Tag bogus\n";
    const Row rows[] = {
        {"a Group holding a Shape", "Group { children [ Shape { } ] }", 0, "", "Group(Shape)"},
        {"DEF A and a top-level USE A", "DEF A Group { }\nUSE A\n", 0,
         "VlPartition::AppendNode()\n  Node is already included.\n", "Group"},
        {"USE before DEF", "USE B\nDEF B Group { }\n", 0,
         "Failed to USE B\nVlPartition::RealizeUse()\n  Error at line number 1\n"
         "Unknown Node Identifier B\nSkipping Unknown Node.\n",
         "Group", "Failed to USE \"B\" at 1", 1},
        {"an unknown node and its braces", "Foo { bar 1 }\nGroup { }\n", 0,
         "Unknown Node Identifier Foo\nSkipping Unknown Node.\n", "Group",
         "Unknown Node Identifier \"Foo\" at 1", 1},
        {"a sensor is a node like any", "TimeSensor { loop TRUE }\nGroup { }\n", 0, "",
         "TimeSensor Group"},
        {"a member error drops its node", "Shape { bogus 1 }\nGroup { }\n", 0,
         unknownTag + "  Class = VlShape\nFailed to Realize Member.\n" + ErrorTail(2), "Group",
         "Unknown Tag \"bogus\" in Shape at 1", 1},
        {"NULL at the top level", "NULL\nGroup { }\n", 0, "", "Group"},
        {"a PROTO statement", "PROTO Thing [ field SFFloat f 1 ] { Group { } }\nThing { }\n", 0,
         ErrorTail(1) +
             "Unknown Node Identifier Thing\nSkipping Unknown Node.\n"
             "Unknown Node Identifier []\nSkipping Unknown Node.\n"
             "Unknown Node Identifier Thing\nSkipping Unknown Node.\n",
         "", "PROTO at 1 is not read", 3},
        {"a PROTO whose body uses it", "PROTO A [ ] { A { } }\nA { }\n", 0,
         ErrorTail(1) +
             "Unknown Node Identifier A\nSkipping Unknown Node.\n"
             "Unknown Node Identifier []\nSkipping Unknown Node.\n"
             "Unknown Node Identifier A\nSkipping Unknown Node.\n",
         "", "PROTO at 1 is not read", 3},
        {"DEF inside DEF", "DEF A DEF B Group { }\nTransform { children [ USE B USE A ] }", 0, "",
         "Group Transform(Group Group)"},
        {"DEF as the last token", "Group { }\nDEF", 0,
         "VlPartition::RealizeDef()\n  Failed to fetch label for DEF.\n  Line number = 2\n",
         "Group", "DEF without a label at 2"},
        {"USE as the last token", "Group { }\nUSE", 0,
         "No label is defined for USE directive.\nVlPartition::RealizeUse()\n"
         "  Error at line number 2\n",
         "Group", "USE without a label at 2"},
        {"DEF and a label as the last tokens", "Group { }\nDEF A", 0, ErrorTail(0), "Group"},
        {"a node that fails after DEFs inside it, then USE and ROUTE of those names",
         "Group { children [ DEF M Transform { } ] bogus 1 }\nUSE M\nDEF T Transform { }\n"
         "ROUTE M.translation TO T.set_translation\n",
         0,
         unknownTag + "  Class = VlGroup\nFailed to Realize Member.\n" + ErrorTail(2) +
             "Failed to USE M\nVlPartition::RealizeUse()\n  Error at line number 2\n"
             "Unknown Node Identifier M\nSkipping Unknown Node.\n"
             "VlRouter::Realize()\n  Failed to look up M\n  LineNumber 4\n"
             "Failed to realize route.\n" +
             ErrorTail(0),
         "Transform", "Unknown Tag \"bogus\" in Group at 1", 2},
        {"a quoted label", "DEF \"a \\\"b\\\"\" Group { }\nTransform { children USE \"a \\\"b\\\"\" }",
         0, "", "Group Transform(Group)"},
        // The writer puts a label out byte for byte; one ending in a byte that starts no
        // Shift_JIS character must read back with its closing quote.
        {"a quoted label ending in a byte no character starts with",
         "DEF \"b\xFF\" Group { }\nTransform { children USE \"b\xFF\" }", 0, "",
         "Group Transform(Group)"},
        {"commas between statements", "Group { }, Group { },\n", 0, "", "Group Group"},
        {"a keyword without a body", "Group", 0, "", "Group"},
        {"an open brace", "Group { }\nGroup { children [ Shape { } ]\n", 1,
         "VlPartition::ReadFile()\n  '}' is missing for '{' at 2\n  File = /base/scenes/a.wrl\n",
         "Group Group", "'}' is missing for '{' at 2"},
        {"an open string", "Group { }\n\"abc } ]\n", 1,
         "VlPartition::ReadFile()\n  Open String at 2\n  File = /base/scenes/a.wrl\n",
         "Group", "Open String at 2"},
        {"a stray closer keeps what came before it", "Group { } } Shape { }\n", 0,
         "VlPartition::ReadFile()\n  Parentheses No Match at 1\n  File = /base/scenes/a.wrl\n",
         "Group", "Parentheses No Match at 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VlPartition partition;
        const CapturedDiagnostics diagnostics;
        EXPECT_EQ(ReadScene(partition, row.text), row.result);
        EXPECT_EQ(diagnostics.Error(), row.error);
        EXPECT_EQ(diagnostics.Output(), "");
        EXPECT_EQ(Outline(partition), row.roots);
        EXPECT_EQ(partition.GetFirstProblem(), row.problem);
        EXPECT_EQ(partition.GetSkippedCount(), row.skipped);
    }
}

TEST(PartitionRead, LabelsNameTheirNodes) {
    VlPartition partition;
    const CapturedDiagnostics diagnostics;
    ASSERT_EQ(ReadScene(partition, "DEF A DEF B Group { }\n"
                                   "DEF \"a \\\"b\\\"\" Shape { }\n"
                                   "DEF C Shape { bogus 1 }\n"
                                   "DEF D Group { }\nDEF D Transform { }\n"),
              0);
    VlNode* group = partition.GetNode(0);
    EXPECT_EQ(partition.LookUpLabel("A"), group);
    EXPECT_EQ(partition.LookUpLabel("B"), group);
    EXPECT_STREQ(group->GetDefineName(), "A");  // the outer label
    EXPECT_EQ(partition.LookUpLabel("a \"b\""), partition.GetNode(1));
    EXPECT_STREQ(partition.GetNode(1)->GetDefineName(), "a \"b\"");
    EXPECT_EQ(partition.LookUpLabel("C"), nullptr);  // its node failed
    EXPECT_EQ(partition.LookUpLabel("D"), partition.GetNode(3));  // the newest
    EXPECT_EQ(partition.GetNodeCount(), 4);
    EXPECT_EQ(partition.GetNode(4), nullptr);
    EXPECT_EQ(partition.GetNode(-1), nullptr);
    // Removing the newest D brings the older one back.
    EXPECT_EQ(partition.RemoveLabel("D"), 0);
    EXPECT_EQ(partition.LookUpLabel("D"), partition.GetNode(2));
}

TEST(PartitionRead, ANodeDestroyedTakesItsLabelsAndRoutesAlong) {
    // The failed Group's children die with it: their labels and the routes that name them
    // go, the routes between the living stay.
    VlPartition partition;
    const CapturedDiagnostics diagnostics;
    ReadScene(partition,
              "DEF Keep Transform { }\n"
              "Group { children [ DEF Gone Transform { } DEF Gone2 Transform { } ]\n"
              "  ROUTE Keep.translation TO Gone.translation\n"
              "  ROUTE Gone2.translation TO Keep.translation\n"
              "  ROUTE Keep.translation TO Keep.center\n"
              "  bogus 1 }\n");
    EXPECT_EQ(partition.LookUpLabel("Gone"), nullptr);
    EXPECT_EQ(partition.LookUpLabel("Gone2"), nullptr);
    EXPECT_EQ(partition.LookUpLabel("Keep"), partition.GetNode(0));
    const VlRouter& router = partition.GetRouter();
    ASSERT_EQ(router.GetRouteCount(), 1);
    VlNode* source = nullptr;
    VlNode* target = nullptr;
    std::string from, to;
    EXPECT_EQ(router.GetRoute(&source, &from, &target, &to, 0), 0);
    EXPECT_EQ(source, partition.GetNode(0));
    EXPECT_EQ(target, partition.GetNode(0));
    EXPECT_EQ(from + ">" + to, "translation>center");
    EXPECT_EQ(router.GetRoute(&source, &from, &target, &to, 1), 1);
    // An event sent along the living route arrives.
    auto* keep = static_cast<VlTransform*>(partition.GetNode(0));
    keep->translation.SetValue(VlVec3f(1, 2, 3));
    EXPECT_EQ(keep->center.GetValue(), VlVec3f(1, 2, 3));
}

TEST(PartitionRead, AnInterfaceListAndABody) {
    VlPartition partition;
    const CapturedDiagnostics diagnostics;
    EXPECT_EQ(ReadScene(partition,
                        "[ eventIn SFBool set_on  field SFFloat f 1.5  exposedField MFInt32 n [ 1 2 ]\n"
                        "  eventOut SFBool isOn_changed  badKind SFBool x  field SFNope y 3 4 5\n"
                        "  eventIn SFBool ]\n"
                        "{ Collision { collide IS set_on } Collision { collide IS on } }\n"
                        "Group { }\n"),
              0);
    EXPECT_EQ(diagnostics.Error(),
              "VlPartition::RealizeMemberTable()\n  Unknown Type Specifier badKind\n"
              "  Line number = 2\n"
              "VlCreateField()\n  Unknown Field Type SFNope\n"
              "VlPartition::RealizeMemberTable()\n  Unknown Field = SFNope\n  Line number = 2\n"
              // The default's tokens are left: the next declaration starts with them.
              "VlPartition::RealizeMemberTable()\n  Unknown Type Specifier 3\n"
              "  Line number = 2\n"
              "VlPartition::RealizeMemberTable()\n  Error in defining parameter table.\n"
              "  Line number = 3\n"
              "VlPartition::IsLookUp()\n  'IS' target not found.\n  Target Name  = collide\n"
              "  Export Name  = on\n  Owner Type   = VlCollision\n");
    ASSERT_EQ(partition.GetEventInDeclarations().size(), 1u);
    const VlFieldTable& on = *partition.GetEventInDeclarations()[0];
    EXPECT_EQ(on.name, "on");
    EXPECT_EQ(on.writtenName, "set_on");
    EXPECT_EQ(on.typeName, "SFBool");
    ASSERT_EQ(partition.GetFieldDeclarations().size(), 2u);
    const VlFieldTable& f = *partition.GetFieldDeclarations()[0];
    EXPECT_EQ(f.isField, 1);
    ASSERT_NE(f.defaultValue, nullptr);
    EXPECT_EQ(static_cast<const VlSFFloat&>(*f.defaultValue).GetValue(), 1.5f);
    EXPECT_EQ(partition.GetFieldDeclarations()[1]->isField, 0);
    ASSERT_EQ(partition.GetEventOutDeclarations().size(), 1u);
    EXPECT_EQ(partition.GetEventOutDeclarations()[0]->name, "isOn");
    // The body's nodes are the roots; nothing after the body is read.
    EXPECT_EQ(Outline(partition), "Collision Collision");
    ASSERT_EQ(partition.GetEventInBindings().size(), 1u);
    EXPECT_EQ(partition.GetEventInBindings()[0].node, partition.GetNode(0));
    EXPECT_EQ(partition.GetEventInBindings()[0].memberName, "collide");
    EXPECT_EQ(partition.GetEventInBindings()[0].interfaceName, "on");
}

// The DEF and USE lines of a written scene, and its ROUTE lines, in order.
std::string Heads(const std::string& text) {
    std::string heads;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        line.erase(0, start);
        if (line.rfind("DEF ", 0) == 0 || line.rfind("USE ", 0) == 0 ||
            line.rfind("ROUTE ", 0) == 0)
            heads += line + "|";
    }
    return heads;
}

TEST(PartitionWrite, AutomaticNamesAndRouteLines) {
    struct Row {
        const char* what;
        const char* text;
        const char* heads;
    };
    const Row rows[] = {
        {"a node used twice", "DEF A Group { }\nTransform { children [ USE A ] }",
         "DEF _VL00000 Group|USE _VL00000|"},
        {"shared nodes named VUR_X, apple, Apple",
         "Group { children [ DEF VUR_X Box { } USE VUR_X DEF apple Box { } USE apple\n"
         "                   DEF Apple Box { } USE Apple ] }",
         "DEF VUR_X Box|USE VUR_X|DEF apple Box|USE apple|DEF _VL00000 Box|USE _VL00000|"},
        {"two unshared nodes named A", "DEF A Group { }\nDEF A Group { }",
         "DEF A Group|DEF A Group|"},
        {"an unshared unrouted node keeps any name", "DEF Box Shape { }", "DEF Box Shape|"},
        {"a name that a file already uses is skipped",
         "DEF _VL00000 Group { }\nDEF S Group { }\nTransform { children [ USE S ] }",
         "DEF _VL00000 Group|DEF _VL00001 Group|USE _VL00001|"},
        {"translation to translation",
         "DEF A Transform { }\nDEF B Transform { }\nROUTE A.translation TO B.translation",
         "DEF A Transform|DEF B Transform|ROUTE A.translation_changed TO B.set_translation|"},
        {"a plain field and an event-in without a member",
         "DEF A Group { }\nDEF B Group { }\nROUTE A.bboxSize TO B.addChildren",
         "DEF A Group|DEF B Group|ROUTE A.bboxSize TO B.addChildren|"},
        {"value and fraction",
         "DEF A Switch { }\nDEF B Switch { }\nROUTE A.value TO B.fraction",
         "DEF A Switch|DEF B Switch|ROUTE A.value_changed TO B.set_fraction|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VlPartition partition;
        const CapturedDiagnostics diagnostics;
        ASSERT_EQ(ReadScene(partition, row.text), 0);
        EXPECT_EQ(diagnostics.Error(), "");
        int result = -1;
        const std::string text = WrittenScene(partition, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Heads(text), row.heads) << text;
        // Written again, the same text; read back, the same scene.
        EXPECT_EQ(WrittenScene(partition), text);
        VlPartition again;
        EXPECT_EQ(ReadScene(again, text), 0);
        EXPECT_EQ(SceneText(again).Text(), SceneText(partition).Text());
        EXPECT_EQ(diagnostics.Error(), "");
    }
}

TEST(PartitionWrite, WholeTexts) {
    {
        VlPartition empty;
        EXPECT_EQ(WrittenScene(empty), "#VRML V2.0 utf8\n");
    }
    {
        VlPartition partition;
        ReadScene(partition, "DEF A Group { }\nTransform { children [ USE A USE A ] }");
        EXPECT_EQ(WrittenScene(partition),
                  "#VRML V2.0 utf8\nDEF _VL00000 Group\n{\n}\nTransform\n{\nchildren [\n"
                  "USE _VL00000\n,\nUSE _VL00000\n\n]\n\n}\n");
    }
    {
        // A route between two unnamed nodes: both named in walk order.
        VlPartition partition;
        auto* first = new VlTransform;
        auto* second = new VlTransform;
        partition.AppendNode(second);
        partition.AppendNode(first);
        partition.GetRouter().AddRoute(first, "translation", second, "set_translation");
        EXPECT_EQ(WrittenScene(partition),
                  "#VRML V2.0 utf8\nDEF _VL00000 Transform\n{\n}\nDEF _VL00001 Transform\n"
                  "{\n}\nROUTE _VL00001.translation_changed TO _VL00000.set_translation\n");
        EXPECT_STREQ(second->GetDefineName(), "_VL00000");
    }
}

TEST(PartitionWrite, ARoutedNodeNeedsANameARouteLineCanCarry) {
    // A blank or a dot would split the line's "node.event" elsewhere.
    VlPartition partition;
    auto* blank = new VlTransform;
    auto* dotted = new VlTransform;
    auto* plain = new VlTransform;
    blank->SetDefineName("a b");
    dotted->SetDefineName("c.d");
    plain->SetDefineName("e");
    for (VlNode* node : {blank, dotted, plain})
        partition.AppendNode(node);
    partition.GetRouter().AddRoute(blank, "translation", dotted, "center");
    partition.GetRouter().AddRoute(plain, "translation", plain, "center");
    const std::string text = WrittenScene(partition);
    EXPECT_EQ(Heads(text),
              "DEF _VL00000 Transform|DEF _VL00001 Transform|DEF e Transform|"
              "ROUTE _VL00000.translation_changed TO _VL00001.set_center|"
              "ROUTE e.translation_changed TO e.set_center|");
    VlPartition again;
    const CapturedDiagnostics diagnostics;
    EXPECT_EQ(ReadScene(again, text), 0);
    EXPECT_EQ(diagnostics.Error(), "");
    EXPECT_EQ(SceneText(again).Text(), SceneText(partition).Text());
}

TEST(PartitionWrite, ARouteToANodeOutsideTheSceneIsLeftOut) {
    VlPartition partition;
    auto* inside = new VlTransform;
    partition.AppendNode(inside);
    const VlNodeRef outside(new VlTransform);
    partition.GetRouter().AddRoute(inside, "translation", outside.Get(), "translation");
    partition.GetRouter().AddRoute(inside, "translation", inside, "center");
    const CapturedDiagnostics diagnostics;
    EXPECT_EQ(WrittenScene(partition),
              "#VRML V2.0 utf8\nDEF _VL00000 Transform\n{\n}\n"
              "ROUTE _VL00000.translation_changed TO _VL00000.set_center\n");
    EXPECT_EQ(diagnostics.Error(),
              "VlPartition::Write()\n  A route names a node outside the scene: left out.\n"
              "  ROUTE VlTransform.translation TO VlTransform.translation\n");
    EXPECT_STREQ(outside->GetDefineName(), "");
}

TEST(PartitionWrite, NamesRunOutAtTheLastAutomaticOne) {
    VlPartition partition;
    std::string name;
    // The collected names are taken; the counter moves past each name made.
    partition.CollectNames();
    EXPECT_EQ(partition.MakeName(&name), 0);
    EXPECT_EQ(name, "_VL00000");
    EXPECT_EQ(partition.CountName("_VL00000"), 1);
    EXPECT_EQ(partition.MakeName(&name), 0);
    EXPECT_EQ(name, "_VL00001");
    for (int i = 2; i < VlPartition::kMaxAutomaticNames; ++i)
        ASSERT_EQ(partition.MakeName(&name), 0);
    EXPECT_EQ(name, "_VL99999");
    name = "kept";
    EXPECT_EQ(partition.MakeName(&name), 1);
    EXPECT_EQ(name, "kept");
}

TEST(PartitionWrite, ProtoDefinitionsComeFirst) {
    VlPartition partition;
    auto definition = std::make_unique<VlPartition>();
    ReadScene(*definition,
              "[ field SFFloat f 1.5 exposedField SFBool b TRUE eventIn SFBool set_on\n"
              "  eventOut SFTime t_changed ]\n"
              "{ Collision { collide IS set_on } }");
    definition->SetName("Thing");
    partition.AddProto(std::move(definition));
    ReadScene(partition, "Group { }");
    EXPECT_EQ(WrittenScene(partition),
              "#VRML V2.0 utf8\nPROTO Thing\n[\nfield SFFloat f 1.5\n"
              "exposedField SFBool b TRUE \neventIn SFBool on\neventOut SFTime t\n]\n{\n"
              // The binding's route ends at the Collision, which is named for it.
              "DEF _VL00000 Collision\n{\ncollide TRUE \nproxy NULL \ncollide IS on\n}\n}\n"
              "Group\n{\n}\n");
}

}  // namespace
