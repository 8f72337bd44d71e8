// What of a VRML97 scene a save over the file would lose, by the names the file uses, for
// the prompt before that save. One table says it for every node type the library reads:
// where the import takes a node and the export writes it back; anything else is named.
#include <cassert>
#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VlAppearanceNodes.h"
#include "VlGeometryNodes.h"
#include "VlGroupNodes.h"
#include "VlObject.h"
#include "VlPartition.h"
#include "vlExchange.h"
#include "znReadReport.h"

namespace {

// What a save over the file does with a node of a type.
enum class Fate {
    // Taken by the import at the places the row gives, and written back by the export:
    // its node-valued fields are looked at in turn. Anywhere else it is named.
    kKept,
    // A grouping node whose children the import takes but whose own fields (an Anchor's
    // url, a Billboard's axis, a Collision's proxy) the export drops: named, and its
    // children looked at.
    kEntered,
    // Nothing of it reaches the model: named, and nothing below it looked at.
    kNamed,
};

// The place of the scene's roots and of a grouping node's children, as the rows name it;
// any other place is "Node.field" of the node that holds it.
constexpr std::string_view kChildren = "children";

// The name of a field of a node the import takes that the export does not write back as
// the file has it; null when it keeps all of them.
using DroppedField = const char* (*)(VlNode&);

struct NodeFate {
    std::string_view node;  // the VRML name
    Fate fate;
    // For kKept, the places where the import takes it, blank-separated.
    std::string_view at = {};
    DroppedField dropped = nullptr;
};

// The export writes every face set counter-clockwise.
const char* DroppedOfFaceSet(VlNode& node) {
    return static_cast<VlIndexedFaceSet&>(node).ccw.IsTrue() ? nullptr : "ccw";
}

// The export writes the first url alone; the others are the file's fall-backs.
const char* DroppedOfImageTexture(VlNode& node) {
    return static_cast<VlImageTexture&>(node).url.GetUrlCount() > 1 ? "url" : nullptr;
}

// Every node type of VRML97, in the order of the library's node table. The export writes
// each shell placed as one Group of Shapes of IndexedFaceSets (or IndexedLineSets, for
// curve shells) with their Coordinate, a Normal it makes again from the faces and their
// crease angle, TextureCoordinates, and an Appearance with the shell's Material and its
// Image or Pixel texture: the file's Groups and Transforms come back as the places of the
// shells, and what the import makes nothing of is lost.
constexpr NodeFate kFates[] = {
    {"Group", Fate::kKept, kChildren},
    {"Transform", Fate::kKept, kChildren},
    {"Anchor", Fate::kEntered},
    {"Collision", Fate::kEntered},
    {"Billboard", Fate::kEntered},
    // Its url is never loaded; children, if a file gives it any, are taken as a Group's.
    {"Inline", Fate::kEntered},
    // The import takes none of the levels or choices.
    {"LOD", Fate::kNamed},
    {"Switch", Fate::kNamed},
    {"DirectionalLight", Fate::kNamed},
    {"PointLight", Fate::kNamed},
    {"SpotLight", Fate::kNamed},
    {"Shape", Fate::kKept, kChildren},
    {"AudioClip", Fate::kNamed},
    {"Sound", Fate::kNamed},
    {"Script", Fate::kNamed},
    {"WorldInfo", Fate::kNamed},
    {"ProximitySensor", Fate::kNamed},
    {"TimeSensor", Fate::kNamed},
    {"VisibilitySensor", Fate::kNamed},
    {"TouchSensor", Fate::kNamed},
    {"CylinderSensor", Fate::kNamed},
    {"SphereSensor", Fate::kNamed},
    {"PlaneSensor", Fate::kNamed},
    {"Sphere", Fate::kNamed},
    {"Box", Fate::kNamed},
    {"Cylinder", Fate::kNamed},
    {"Cone", Fate::kNamed},
    {"Text", Fate::kNamed},
    {"PointSet", Fate::kNamed},
    {"IndexedLineSet", Fate::kKept, "Shape.geometry"},
    {"IndexedFaceSet", Fate::kKept, "Shape.geometry", DroppedOfFaceSet},
    {"Extrusion", Fate::kNamed},
    {"ElevationGrid", Fate::kNamed},
    {"Coordinate", Fate::kKept, "IndexedFaceSet.coord IndexedLineSet.coord"},
    // Normals are made again from the faces the model holds, smoothed by the shell's crease
    // angle: what the model shows is what the file then holds.
    {"Normal", Fate::kKept, "IndexedFaceSet.normal"},
    {"Color", Fate::kNamed},
    {"TextureCoordinate", Fate::kKept, "IndexedFaceSet.texCoord"},
    {"Appearance", Fate::kKept, "Shape.appearance"},
    {"Material", Fate::kKept, "Appearance.material"},
    {"ImageTexture", Fate::kKept, "Appearance.texture", DroppedOfImageTexture},
    {"PixelTexture", Fate::kKept, "Appearance.texture"},
    {"MovieTexture", Fate::kNamed},
    {"TextureTransform", Fate::kNamed},
    {"FontStyle", Fate::kNamed},
    {"ScalarInterpolator", Fate::kNamed},
    {"PositionInterpolator", Fate::kNamed},
    {"CoordinateInterpolator", Fate::kNamed},
    {"OrientationInterpolator", Fate::kNamed},
    {"NormalInterpolator", Fate::kNamed},
    {"ColorInterpolator", Fate::kNamed},
    {"Viewpoint", Fate::kNamed},
    {"Fog", Fate::kNamed},
    {"Background", Fate::kNamed},
    {"NavigationInfo", Fate::kNamed},
};

// A node of a class the table does not know (none the reader makes) is named.
constexpr NodeFate kUnknown{{}, Fate::kNamed};

// Whether the row takes its node at the place: in the field of a node of the holder's row,
// or among the children.
bool TakenAt(const NodeFate& row, const NodeFate* holder, std::string_view field) {
    if (row.fate != Fate::kKept) return false;
    const bool atChildren = holder == nullptr || field == kChildren;
    std::string_view places = row.at;
    while (!places.empty()) {
        const std::size_t blank = places.find(' ');
        const std::string_view place = places.substr(0, blank);
        places = blank == std::string_view::npos ? std::string_view() : places.substr(blank + 1);
        if (atChildren ? place == kChildren
                       : place.size() == holder->node.size() + 1 + field.size() &&
                             place.starts_with(holder->node) &&
                             place[holder->node.size()] == '.' && place.ends_with(field)) {
            return true;
        }
    }
    return false;
}

struct ClassFate;

// A field of a node class that holds nodes and that the walk looks into, with what it found
// there last: the class of the node held, and whether the import takes a node of that class
// there. The fields of a million Shapes hold nodes of the same few classes.
struct Slot {
    int member = 0;  // its index in the node's members
    // Where a single-node field lies, in bytes from its node's address. Fields are members
    // of their node, so every node of a class has each at the same place; reached so, the
    // node's table of members, a block of its own, is left alone.
    std::ptrdiff_t offset = 0;
    bool list = false;  // a VlMFNode, else a VlSFNode
    std::string_view field;
    const VlClassInfo* lastInfo = nullptr;
    ClassFate* lastClass = nullptr;
    bool lastTaken = false;
};

// What the walk knows of a node class: its row, and the fields it looks into (of a grouping
// node it names, the children alone).
struct ClassFate {
    const VlClassInfo* info;
    const NodeFate* row;
    std::vector<Slot> slots;
};

std::string_view NameOf(const VlNode& node) { return VlVrmlName(node.GetClassName()); }

// The single-node field of the slot in a node of its class, by its place; debug builds
// check it against the node's table of members.
VlSFNode& SingleField(VlNode& node, const Slot& slot) {
    auto* field = reinterpret_cast<VlSFNode*>(reinterpret_cast<char*>(&node) + slot.offset);
    assert(static_cast<VlField*>(field) == node.GetMember(slot.member).field);
    return *field;
}

// The walk over a scene that notes what a save over it would lose.
class Walk {
  public:
    Walk(znReadReport& report, const std::function<bool(VlNode&)>& kept)
        : report_(report), kept_(kept) {}

    void Scene(VlPartition& partition) {
        Slot roots{0, 0, true, kChildren};
        for (int i = 0; i < partition.GetNodeCount(); ++i) {
            Visit(partition.GetNode(i), roots, nullptr, 0);
            while (!open_.empty()) {
                Open& at = open_.back();
                if (at.slot >= at.of->slots.size()) {
                    open_.pop_back();
                    continue;
                }
                Slot& slot = at.of->slots[at.slot];
                const auto* list = static_cast<VlMFNode*>(at.node->GetMember(slot.member).field);
                if (at.entry >= list->GetCount()) {
                    ++at.slot;
                    at.entry = 0;
                    continue;
                }
                WarmAhead(*list, at.entry, slot);
                // Visit may push, and the reference go.
                VlNode* child = list->GetNode(at.entry++);
                Visit(child, slot, at.of->row, 0);
            }
        }
        report_.NoteLeftOut("ROUTE", partition.GetRouter().GetRouteCount());
    }

  private:
    // Parts of parts the table could take, at most; a table that took a node among its own
    // parts would otherwise look round forever.
    static constexpr int kMostDepth = 8;
    // How far ahead in a list of children the walk asks for the memory it will read: the
    // nodes of a large scene lie far apart, and a Shape's parts are each a wait for memory
    // that only the Shape's own fields tell where to find. Every kStep entries ahead, one
    // level more is fetched, each from the level fetched kStep entries before.
    static constexpr int kStep = 4;
    static constexpr int kLevels = 3;

    // A grouping node being looked into: the next of its list fields and the next entry of
    // it. An explicit stack, as a scene may nest groups deeper than the call stack goes.
    struct Open {
        VlNode* node;
        ClassFate* of;
        std::size_t slot = 0;
        int entry = 0;
    };

    // Asks for the memory of the entries ahead of entry, by the classes the slot and the
    // slots below it held last: the node and its fields, and, for a node already fetched,
    // the nodes its fields hold, as far as kLevels down. Changes nothing; a node of another
    // class than the last is fetched no further.
    static void WarmAhead(const VlMFNode& list, int entry, const Slot& slot) {
        const std::span<VlNode* const> nodes = list.Values();
        for (int level = 0; level < kLevels; ++level) {
            const auto ahead = static_cast<std::size_t>(entry + (kLevels - level) * kStep);
            if (ahead < nodes.size()) Warm(nodes[ahead], slot, level);
        }
    }

    static void Warm(VlNode* node, const Slot& slot, int levels) {
        const ClassFate* of = slot.lastClass;
        if (node == nullptr || of == nullptr) return;
        __builtin_prefetch(node);
        for (const Slot& in : of->slots) {
            if (!in.list) __builtin_prefetch(reinterpret_cast<char*>(node) + in.offset);
        }
        if (levels == 0 || node->GetClassInfo() != slot.lastInfo) return;
        for (const Slot& in : of->slots) {
            if (!in.list) Warm(SingleField(*node, in).GetValue(), in, levels - 1);
        }
    }

    // The class of the node, first met or known.
    ClassFate& ClassOf(const VlNode& node, const VlClassInfo* info) {
        for (ClassFate& known : met_) {
            if (known.info == info) return known;
        }
        const std::string_view name = VlVrmlName(node.GetClassName());
        ClassFate& made = met_.emplace_back(ClassFate{info, &kUnknown, {}});
        for (const NodeFate& row : kFates) {
            if (row.node == name) made.row = &row;
        }
        if (made.row->fate == Fate::kNamed) return made;
        // Every node of a class registers the same members in the same order.
        for (int i = 0; i < node.GetMemberCount(); ++i) {
            const VlMemberTable& member = node.GetMember(i);
            const bool list = member.kind == VlMemberKind::kNodeList;
            if ((member.kind != VlMemberKind::kNode && !list) || member.repeated) continue;
            if (made.row->fate == Fate::kEntered && member.name != kChildren) continue;
            const std::ptrdiff_t offset = reinterpret_cast<const char*>(member.field) -
                                          reinterpret_cast<const char*>(&node);
            made.slots.push_back(Slot{i, offset, list, member.name});
        }
        return made;
    }

    void Name(VlNode& node, std::string_view word) {
        if (seen_.insert(&node).second) report_.NoteLeftOut(word);
    }

    // The node held in the slot of a node of the holder's row (none for the roots), depth
    // parts below the last node among children.
    void Visit(VlNode* node, Slot& slot, const NodeFate* holder, int depth) {
        if (node == nullptr) return;
        const VlClassInfo* info = node->GetClassInfo();
        if (slot.lastInfo != info) {
            slot.lastClass = &ClassOf(*node, info);
            slot.lastTaken = TakenAt(*slot.lastClass->row, holder, slot.field);
            slot.lastInfo = info;
        }
        ClassFate& of = *slot.lastClass;
        const NodeFate& row = *of.row;
        const bool atChildren = holder == nullptr || slot.field == kChildren;
        if (slot.lastTaken && depth <= kMostDepth) {
            if (atChildren && !kept_(*node)) {
                // A Shape by the geometry the user put there and loses (a Box, a Sphere),
                // a Transform that hides what it holds by its own name.
                auto* shape = node->IsKindOf(VlShape::kClassName) ? static_cast<VlShape*>(node)
                                                                  : nullptr;
                VlNode* geometry = shape != nullptr ? shape->geometry.GetValue() : nullptr;
                Name(*node, NameOf(geometry != nullptr ? *geometry : *node));
                return;
            }
            if (row.dropped != nullptr) {
                if (const char* dropped = row.dropped(*node))
                    Name(*node, std::string(row.node) + "." + dropped);
            }
            LookInto(*node, of, atChildren, depth);
            return;
        }
        if (row.fate == Fate::kEntered && atChildren && kept_(*node)) {
            if (!seen_.insert(node).second) return;
            report_.NoteLeftOut(NameOf(*node));
            open_.push_back({node, &of});
            return;
        }
        Name(*node, NameOf(*node));
    }

    // The fields of a node the import takes. A grouping node's children wait on the stack,
    // the node looked into once however often it is used: a scene that shares its groups at
    // every level has twice as many paths for every level. The parts of a Shape, a few
    // deep at most, are looked at at once and not remembered: a large scene has millions.
    void LookInto(VlNode& node, ClassFate& of, bool atChildren, int depth) {
        bool lists = false;
        for (Slot& slot : of.slots) {
            if (slot.list) {
                lists = true;
                continue;
            }
            Visit(SingleField(node, slot).GetValue(), slot, of.row, atChildren ? 1 : depth + 1);
        }
        if (lists && (!atChildren || seen_.insert(&node).second)) open_.push_back({&node, &of});
    }

    znReadReport& report_;
    const std::function<bool(VlNode&)>& kept_;
    // A deque: the open nodes and slots keep their classes while more are met.
    std::deque<ClassFate> met_;
    // The nodes named, and the grouping nodes looked into.
    std::unordered_set<const VlNode*> seen_;
    std::vector<Open> open_;
};

}  // namespace

void vlNoteLeftOut(VlPartition& partition, znReadReport& report,
                   const std::function<bool(VlNode&)>& kept) {
    Walk(report, kept).Scene(partition);
}
