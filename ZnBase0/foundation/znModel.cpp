#include "znModel.h"

#include <array>
#include <vector>

#include "znAssert.h"
#include "znAtValues.h"
#include "znElHash.h"
#include "znGeomElem.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znScratchMarks.h"
#include "znShape.h"
#include "znShell.h"

namespace {

int TempValue(const znGroup* g, const char* name) {
    const znAtDataPtr v = g->GetAttr(name);
    return static_cast<const int*>(v->Data())[0];
}

void SetTempValue(znGroup* g, const char* name, int value) {
    znAtDataPtr v(new znAtInt(name));
    v->SetValues(&value, 1);
    g->SetAttr(v.Get(), 0);
}

}  // namespace

znModel::znModel(znWorld* world) {
    ZN_ASSERT(world != nullptr, "znModel", 40);
    table_ = new znElHash;
    Link(world->OwnedHeadAddress(), world);
}

znModel::~znModel() {
    DestroyOwnedElements();
    delete table_;
    table_ = nullptr;
    if (auto* world = static_cast<znWorldObject*>(Parent())) UnlinkFrom(world->OwnedHeadAddress());
}

void znModel::ReplaceElementTable(znElHash* table) {
    if (table == table_) return;
    delete table_;
    table_ = table;
}

void znModel::DestroyOwnedElements() {
    // The topology goes before the model does, but nothing else destroys the shape and
    // geometry elements registered here. Their ties may point at shells, vertices, edges
    // and faces that are gone already, so they are cut without reading them.
    for (znRingNode* s : znRingNode::Members(shells_))
        static_cast<znShell*>(s)->SetShape(nullptr);
    // A group's destructor frees its own sets and leaves the others' alone, so the groups
    // can go in any order.
    for (znRingNode* g : znRingNode::Members(groups_))
        delete static_cast<znGroup*>(g);
    for (int kind : {ZN_KIND_SS, ZN_KIND_CS}) {
        for (znRingNode* n : znRingNode::Members(*RingHeadForKind(kind))) {
            static_cast<znShapeElem*>(n)->SetShell(nullptr);
            delete n;
        }
    }
    for (znRingNode** head : {&surfaces_, &curves_, &others_}) {
        for (znRingNode* n : znRingNode::Members(*head)) {
            const int kind = n->Type();
            if (kind != ZN_KIND_SURFACE && kind != ZN_KIND_CURVE && kind != ZN_KIND_POINT) continue;
            static_cast<znGeomElem*>(n)->SetLink(nullptr);
            delete n;
        }
    }
}

znRingNode** znModel::RingHeadForKind(int kind) {
    switch (kind) {
        case ZN_KIND_CURVE:
            return &curves_;
        case ZN_KIND_SURFACE:
            return &surfaces_;
        case ZN_KIND_CS:
            return &curveShapes_;
        case ZN_KIND_SS:
            return &surfaceShapes_;
        default:
            return &others_;
    }
}

znRingNode** znModel::ListHead(znElem* elem) {
    ZN_ASSERT(elem != nullptr, "znModel", 80);
    return RingHeadForKind(elem->Type());
}

znShell* znModel::FirstShell() const {
    return static_cast<znShell*>(shells_);
}
znGroup* znModel::FirstGroup() const {
    return static_cast<znGroup*>(groups_);
}

znArray<znShell*> znModel::GetShells() const {
    znArray<znShell*> shells;
    if (shells_ == nullptr) return shells;
    znRingNode* s = shells_;
    do {
        znShell* shell = static_cast<znShell*>(s);
        shells.Append(shell);
        s = s->RingNext();
    } while (s != shells_);
    return shells;
}

znShell* znModel::FindShell(int id) const {
    return static_cast<znShell*>(table_->Find(ZN_KIND_SHELL, id));
}

void znModel::RecomputeIdCounters(int clear) {
    int geom[16];
    int topo[16];
    table_->Resize(clear, geom, topo, 0);
    for (int i = 0; i < kIdCounters; ++i) {
        const int kind = kCounterKinds[i];
        idCounters_[i] = (kind & 0x30) == 0x10 ? geom[kind & 15] : topo[kind & 15];
    }
}

// Strongly connected components over the child sets (Tarjan). Each group's visit index
// lives in a temporary attribute; a finished component marks its members with the
// negated id of its root, so a group that does not carry its own negated id shares a
// component with another group: the hierarchy has a cycle. The walk keeps its own stack
// of frames, so that a deep hierarchy cannot exhaust the machine stack.
int znModel::NumberGroups() {
    if (groups_ == nullptr) return 0;
    znScratchMarks marks("G%");
    const char* name = marks.Name();

    struct Frame {
        znGroup* group;
        int index;
        int low;
        int slot;  // slot of the child set visited last; 0 before the first
    };
    std::vector<Frame> frames;
    std::vector<znGroup*> stack;
    int counter = 0;

    auto enter = [&](znGroup* g) {
        counter += 1;
        CountGroupsWalked(1);
        marks.Watch(g);
        SetTempValue(g, name, counter);
        stack.push_back(g);
        frames.push_back(Frame{g, counter, counter, 0});
    };
    auto lower = [](Frame& f, int o) {
        if (o > 0 && o < f.low) f.low = o;
    };

    znRingNode* node = groups_;
    do {
        znGroup* root = static_cast<znGroup*>(node);
        node = node->RingNext();
        if (root->GetAttr(name)) continue;
        enter(root);
        while (!frames.empty()) {
            Frame& f = frames.back();
            const znGrpHash* children = f.group->Children();
            int slot = 0;
            znGroup* child =
                children != nullptr ? children->NextEntry<znGroup>(f.slot, &slot) : nullptr;
            if (child != nullptr) {
                f.slot = slot;
                if (child->GetAttr(name)) {
                    lower(f, TempValue(child, name));
                } else {
                    enter(child);  // invalidates f
                }
                continue;
            }
            if (f.low == f.index) {
                const int mark = -f.group->Id();
                znGroup* popped = nullptr;
                do {
                    popped = stack.back();
                    stack.pop_back();
                    SetTempValue(popped, name, mark);
                } while (popped != f.group);
            }
            const int low = f.low;
            frames.pop_back();
            if (!frames.empty()) lower(frames.back(), low);
        }
    } while (node != groups_);

    // Every group gives its visit number back before the answer is known, so that a found
    // cycle leaves no scratch value on the groups after it.
    int result = 0;
    node = groups_;
    do {
        znGroup* g = static_cast<znGroup*>(node);
        node = node->RingNext();
        const int value = TempValue(g, name);
        g->RemoveAttr(name, 0);
        if (value != -g->Id()) result = -1;
    } while (node != groups_);
    return result;
}
