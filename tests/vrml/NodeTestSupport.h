// What the node tests share: a stand-in for the partition that makes real nodes by their
// keywords with DEF and USE, texts read into nodes, nodes written through a file stream,
// a node's members and event-ins as a table, and a node that logs the events it takes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FieldTestSupport.h"
#include "VlNode.h"
#include "VlNodeFactory.h"
#include "VlStream.h"
#include "VrmlTestSupport.h"

namespace vrmltest {

// Reads node statements as a scene's reader does, without PROTOs and routes: "NULL",
// "DEF name node", "USE name" and a keyword with its braced body, the node made by make.
// A node whose body fails is let go and gives null. Routes and IS bindings met in bodies
// are kept as text.
class NodeContext : public VlRealizeContext {
  public:
    using Maker = VlNode* (*)(const char* keyword);
    explicit NodeContext(Maker make_ = nullptr) : make(make_) {}

    VlNode* RealizeNode(VlToken& cursor) override {
        const std::string word = cursor.Text();
        cursor = cursor.Next();
        if (word == "NULL") return nullptr;
        if (word == "DEF" || word == "USE") {
            const std::string name = cursor ? cursor.Text() : "";
            if (cursor) cursor = cursor.Next();
            if (word == "USE") {
                const auto found = labels.find(name);
                return found != labels.end() ? found->second : nullptr;
            }
            VlNode* node = cursor ? RealizeNode(cursor) : nullptr;
            if (node != nullptr) {
                node->SetDefineName(name.c_str());
                labels[name] = node;
            }
            return node;
        }
        VlNode* node = make != nullptr ? make(word.c_str()) : nullptr;
        const bool body = cursor && cursor.Kind() == VlTokenKind::kBlock;
        if (node == nullptr) {
            if (body) cursor = cursor.Next();
            return nullptr;
        }
        if (body && node->RealizeMember(cursor, *this) != 0) {
            const VlNodeRef discard(node);
            return nullptr;
        }
        return node;
    }
    const char* GetBasePath() const override { return "/base/scenes/a.wrl"; }
    int RealizeRoute(VlToken& cursor) override {
        std::string route;
        for (int i = 0; i < 4 && cursor; ++i, cursor = cursor.Next())
            route += std::string(i > 0 ? " " : "") + cursor.Text();
        routes.push_back(route);
        return 0;
    }
    int IsLookUp(VlNode* node, const char* memberName, const char* interfaceName) override {
        bindings.push_back(std::string(node->GetClassName()) + "." + memberName + " IS " +
                           interfaceName);
        return 0;
    }

    Maker make;
    std::map<std::string, VlNode*> labels;
    std::vector<std::string> routes;
    std::vector<std::string> bindings;
};

// The node statements of a text, read with the library's nodes and held.
struct ReadNodes {
    explicit ReadNodes(std::string_view text) : read(text), context(VlCreateBuiltInNode) {
        for (VlToken cursor = read.pass.GetRoot(); cursor;)
            nodes.emplace_back(context.RealizeNode(cursor));
    }
    VlNode* operator[](std::size_t i) const { return nodes[i].Get(); }

    PassOverText read;
    NodeContext context;
    std::vector<VlNodeRef> nodes;
};

// What a file stream writes for the nodes, one after the other into one file.
inline std::string WrittenText(std::initializer_list<const VlNode*> nodes,
                               int* result = nullptr) {
    TempDirectory directory;
    const std::string path = (directory.Path() / "out.wrl").string();
    VlFileOutStream stream;
    if (stream.Open(path.c_str()) != 0) return "(cannot open)";
    int written = 0;
    for (const VlNode* node : nodes)
        written |= node->Write(stream, nullptr);
    stream.Close();
    if (result != nullptr) *result = written;
    return ReadWholeFile(path);
}

inline std::string WrittenText(const VlNode& node) {
    return WrittenText({&node});
}

// A field's print with its white space runs made single blanks, trimmed.
inline std::string Squeezed(const VlField& field) {
    std::string text;
    for (const char c : Printed(field)) {
        const bool space = c == ' ' || c == '\n';
        if (space && (text.empty() || text.back() == ' ')) continue;
        text += space ? ' ' : c;
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A node's tables, one line each: "eventIn name" for every event-in, then "kind name Type
// default" for every member, kind being field or exposedField, followed by "+in" for a
// field that an event-in of its name opens, and the default the field's print.
inline std::string MemberTableText(const VlNode& node) {
    std::string text;
    for (int i = 0; i < node.GetEventInCount(); ++i)
        text += std::string("eventIn ") + node.GetEventInName(i) + "\n";
    for (int i = 0; i < node.GetMemberCount(); ++i) {
        const VlMemberTable& member = node.GetMember(i);
        text += member.isField != 0 ? "field" : "exposedField";
        if (member.isField != 0 && member.noEventIn == 0) text += "+in";
        text += std::string(" ") + member.name + " " + (member.field->GetClassName() + 2) + " " +
                Squeezed(*member.field) + "\n";
    }
    return text;
}

// A node that takes the named events and logs each as "name value", the value as
// Squeezed prints it.
class VlEventLog : public VlNode {
    VL_NODE_CLASS(VlEventLog)

    VlEventLog(std::initializer_list<const char*> events) {
        VlClassManager::Register(classInfo_, kClassName, VlNode::ClassInfo());
        for (const char* event : events)
            RegisterEventIn(event);
        RegisterDone();
    }
    int ExecSpecialEvent(const char* eventName, VlField& field, VlRouter*) override {
        log.push_back(std::string(eventName) + " " + Squeezed(field));
        return 0;
    }

    std::vector<std::string> log;
};

}  // namespace vrmltest
