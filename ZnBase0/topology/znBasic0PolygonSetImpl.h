// Pieces shared by the builds of shells from an indexed polygon mesh, the one-pass build and
// the recorded one: the plan of the shells on flat index tables, and the making and
// numbering of their elements.
#pragma once

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "znArray.h"
#include "znBasic0Impl.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znLoop.h"
#include "znMemory.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPtData.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace znbasic0::polyset {

inline constexpr const char* kGen = "znBasic0Gen";
// Malformed input: tables that would not fit 32-bit counts.
inline constexpr int kLineTooLarge = 300;

using Index = std::int32_t;
inline constexpr Index kNone = -1;

// The scratch tables of a large mesh are laid on huge pages where the system offers them
// (see znNewLargeRaw): their first writes then fault once per 2 MiB instead of once per
// 4 KiB page, which took a large share of a million-face build.
template <class T>
struct ScratchAllocator {
    using value_type = T;

    ScratchAllocator() = default;
    template <class U>
    ScratchAllocator(const ScratchAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        void* p = znNewLargeRaw(n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { znFreeLargeArray(p); }
    friend bool operator==(const ScratchAllocator&, const ScratchAllocator&) { return true; }
};

template <class T>
using Table = std::vector<T, ScratchAllocator<T>>;

// Counts are kept in 32 bits; a mesh whose tables would not fit is malformed.
inline Index CheckedCount(std::int64_t n) {
    if (n > std::numeric_limits<Index>::max() / 4) throw znErrInvPolygon(kGen, kLineTooLarge);
    return static_cast<Index>(n);
}

// The scratch tables of the topology stage. Positions are in input order throughout.
struct Plan {
    // Faces of the input and the vertex of each corner.
    Table<Index> faceStart, faceCount, corners;
    // Per vertex: its block of neighbour slots (first slot, count) and whether its fan is
    // open (a boundary vertex).
    Table<Index> slotStart, slotCount;
    Table<char> boundary;
    // Per neighbour slot: the neighbour, and the edge and side of the half-edge that
    // leaves the vertex towards it.
    Table<Index> neighbour, slotEdge;
    Table<char> slotSide;
    // Per face corner: its slot.
    Table<Index> cornerSlot;
    // Loops: face loops first (as faces), then boundary loops with their corner vertices.
    Table<Index> loopStart, loopCount, loopVertex, loopSlot;
    Index faceLoops = 0;
    // Edges: side-0 slot.
    Table<Index> edgeSlot;
    // Per vertex: its shell; the shell count.
    Table<Index> shellOf;
    Index shells = 0;
    // What the elements are made and linked from, written over the slot tables once those
    // are done with: per loop corner its half-edge and per vertex its first half-edge (each
    // numbered 2 x edge + side), per edge its shell.
    Table<Index> loopHalf, vertexHalf, edgeShell;
};

// Frees a table's memory at once rather than with the plan.
template <class T>
void Drop(Table<T>& table) {
    Table<T>().swap(table);
}

// Stages 1 and 2: the plan of the shells, or false when the mesh is refused. Throws
// znErrInvPolygon for malformed input before anything is made.
bool PlanShells(const znPolygon& mesh, Plan& p);

// The elements, kind by kind in the order they are made; those made so far are taken back
// when a later one cannot be had. Each table is reserved once and appended to as its
// elements are made, so that no entry is written twice and none is ever null.
class MadeElements {
  public:
    MadeElements(znModel* model, Index shells, Index loops, Index edges, Index points) : model_(model) {
        this->shells.reserve(static_cast<std::size_t>(shells));
        ss.reserve(static_cast<std::size_t>(shells));
        faces.reserve(static_cast<std::size_t>(loops));
        this->loops.reserve(static_cast<std::size_t>(loops));
        this->edges.reserve(static_cast<std::size_t>(edges));
        halves.reserve(2 * static_cast<std::size_t>(edges));
        vertices.reserve(static_cast<std::size_t>(points));
        this->points.reserve(static_cast<std::size_t>(points));
        znHistory::CountersToTable(*model, counters_);
    }
    ~MadeElements() {
        if (committed_) return;
        for (znPoint* pt : points) {
            if (pt != nullptr && pt->Data()->Id() != 0) znbasic0::Unregister(model_, pt->Data());
        }
        DropGeometry(points, [](znPoint* pt) { return pt; });
        DropGeometry(edges, [](znEdge* e) { return e->Curve(); });
        DropGeometry(faces, [](znFace* f) { return f->Surface(); });
        for (znHalfEdge* h : halves) {
            if (h->Id() != 0) znbasic0::Unregister(model_, h);
            delete h;
        }
        DropLinked(vertices, [](znVertex* v) { v->SetPoint(nullptr); });
        DropLinked(edges, [](znEdge* e) { e->SetCurve(nullptr); });
        DropLinked(loops, [](znLoop*) {});
        DropLinked(faces, [](znFace* f) { f->SetSurface(nullptr); });
        DropLinked(ss, [](znSs*) {});
        DropLinked(shells, [](znShell* s) { s->SetShape(nullptr); });
        znHistory::TableToCounters(counters_, *model_);
    }
    MadeElements(const MadeElements&) = delete;
    MadeElements& operator=(const MadeElements&) = delete;

    void Commit() { committed_ = true; }

  private:
    // The curves and surfaces are linked to their edges and faces as they are made.
    template <class T, class Geometry>
    void DropGeometry(Table<T*>& owners, Geometry geometry) {
        for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
            auto* g = geometry(*it);
            if (g == nullptr) continue;
            if (g->DataNext() != nullptr) g->UnlinkFromData();
            if (g->Parent() != nullptr) g->DetachFromOwner();
            g->SetLink(nullptr);
            if (g->Id() != 0) znbasic0::Unregister(model_, g);
            delete g;
        }
    }
    template <class T, class Unhook>
    void DropLinked(Table<T*>& list, Unhook unhook) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            T* e = *it;
            if (e->Id() != 0) znbasic0::Unregister(model_, e);
            unhook(e);
            delete e;
        }
    }

    znModel* model_;
    int counters_[znHistoryNode::kIdTableSize] = {};
    bool committed_ = false;

  public:
    Table<znShell*> shells;
    Table<znSs*> ss;
    Table<znFace*> faces;
    Table<znLoop*> loops;
    Table<znEdge*> edges;
    Table<znHalfEdge*> halves;
    Table<znVertex*> vertices;
    Table<znPoint*> points;
};

// Numbers elements of one kind from the model's counter, past every id in use, and puts
// them into the reserved table without looking for duplicates. The counters are counted
// here and handed back to the model when the numbering ends, whichever way it ends.
class BulkNumbering {
  public:
    explicit BulkNumbering(znModel* model, std::int64_t extra) : model_(model), table_(model->ElementTable()) {
        table_->Resize(0, maxGeom_, maxTopo_, static_cast<int>(extra));
        for (int kind : kKinds) {
            const int highest = kind < 32 ? maxGeom_[kind % 16] : maxTopo_[kind % 16];
            if (model->IdCounter(kind) < highest) model->SetIdCounter(kind, highest);
            counter_[kind] = model->IdCounter(kind);
        }
    }
    ~BulkNumbering() {
        for (int kind : kKinds)
            model_->SetIdCounter(kind, counter_[kind]);
    }
    BulkNumbering(const BulkNumbering&) = delete;
    BulkNumbering& operator=(const BulkNumbering&) = delete;

    // Numbers an element; it enters the table with the run of its kind it belongs to, at
    // the latest when Flush is called. Until then the element is not found by its id, and
    // taking it back out of the table finds nothing to take.
    template <int Kind>
    void Number(znElem* e) {
        int& counter = counter_[Kind];
        if (counter == INT_MAX) throw znErrOverflow(znbasic0::kTopo, znbasic0::kLineNoNextId);
        if (pendingCount_ == kPending || (pendingCount_ > 0 && pendingKind_ != Kind)) Flush();
        e->SetId(++counter);
        pendingKind_ = Kind;
        pending_[pendingCount_++] = e;
    }
    // The id last given to the kind: the next one is one above it.
    int Last(int kind) const { return counter_[kind]; }
    // Enters the numbered elements not in the table yet.
    void Flush() {
        const int n = pendingCount_;
        if (n == 0) return;
        pendingCount_ = 0;
        table_->PutNumberedRun(pending_, n, pendingKind_, pending_[0]->Id());
    }

  private:
    static constexpr int kKinds[] = {ZN_KIND_PT_DATA, ZN_KIND_POINT, ZN_KIND_CURVE, ZN_KIND_SURFACE,
                                     ZN_KIND_SS,      ZN_KIND_VERTEX, ZN_KIND_HALF_EDGE, ZN_KIND_EDGE,
                                     ZN_KIND_LOOP,    ZN_KIND_FACE,  ZN_KIND_SHELL};
    // Elements numbered in a row enter the table a run at a time.
    static constexpr int kPending = 512;
    znModel* model_;
    znElHash* table_;
    znElem* pending_[kPending] = {};
    int pendingCount_ = 0;
    int pendingKind_ = 0;
    int maxGeom_[16] = {};
    int maxTopo_[16] = {};
    int counter_[64] = {};
};

// A new point with its own data, not numbered yet.
znPoint* NewPoint(const znVector& position, double tolerance);

// The geometry both builds make, as the recorded ties leave it: a surface owned by its face,
// a curve owned by its edge, numbered and in the model's lists.
void MakeOwnedSurface(znModel* model, BulkNumbering& numbering, znFace* face);
void MakeOwnedCurve(znModel* model, BulkNumbering& numbering, znEdge* edge);

// The points made, numbered (their data first) and entered in the model's list and in their
// data's rings.
void NumberPoints(znModel* model, BulkNumbering& numbering, const Table<znPoint*>& points);

}  // namespace znbasic0::polyset
