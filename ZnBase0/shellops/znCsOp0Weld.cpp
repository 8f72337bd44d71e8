// Welding the vertices of curve-set shells that lie on top of each other (the end of one
// polyline on the start of the next, the last point of a closed run on its first), and
// merging curve-set shells: each cleaned of edges shrunk to a point, then all welded.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "znAtData.h"
#include "znBox.h"
#include "znCsOp0.h"
#include "znEps.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znMergeSort.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp0.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znCsOp0";
constexpr int kLineMergeUntied = 1411;
constexpr int kLineMergeKind = 1412;
constexpr int kLineMergeGroup = 1413;

struct Entry {
    znVertex* vertex;
    double key;
};

// Sorting on the coordinate sum turns the all-pairs search into a sweep over a window.
double SortKey(const znVertex* v) {
    const znVector& p = v->Position();
    return p.GetZ() + p.GetY() + p.GetX();
}

// The vertex's point with its own tolerance, widened to the weld distance.
znPoint MatchPoint(const znVertex* v, double d) {
    znPoint p;
    v->Point()->CopyWith(p, -1.0);
    if (p.Tolerance() < d) {
        znPoint wide;
        v->Point()->CopyWith(wide, d);
        return wide;
    }
    return p;
}

// The first int of the vertex's value under the name, or false when it has none.
bool MatchValue(const znVertex* v, const char* name, std::int32_t& value) {
    const znAtDataPtr a = v->GetAttr(name);
    if (!a || a->ValueType() != 1 || a->Count() == 0) return false;
    value = *static_cast<const std::int32_t*>(a->Data());
    return true;
}

// W joins V: moved onto it, tied to it by an edge of no length, and that edge's removal
// takes W's vertex away. W's shell, when another, becomes part of V's.
void MergeInto(znVertex* v, znVertex* w) {
    znEuler& euler = *zn_World->Euler();
    znPoint at;
    v->Point()->CopyWith(at, -1.0);
    euler.TiePoint(w, &at);
    znHalfEdge* hv = v->HalfEdge();
    znHalfEdge* hw = w->HalfEdge();
    if (hv->Loop() == hw->Loop()) {
        euler.Mef(hv, hw, nullptr);
    } else {
        // Two loops of one face need no ring move before they are joined.
        if (hv->Face() != hw->Face()) euler.Kfmrh(hv->Face(), hw->Loop());
        euler.Mekr(hv, hw, nullptr);
    }
    euler.Jvke(hv->Prev(), hw->Prev());
}

}  // namespace

znArray<znShell*> znCsOp0::WeldVertices(const znArray<znShell*>& shells, double d,
                                        const char* name) {
    znArray<znShell*> result;
    if (shells.Size() == 0) return result;

    // A shell named twice is welded once: its vertices listed twice would match themselves.
    std::vector<int> ids;
    std::vector<Entry> entries;
    for (std::int32_t i = 0; i < shells.Size(); ++i) {
        znShell* s = shells[i];
        if (std::find(ids.begin(), ids.end(), s->Id()) != ids.end()) continue;
        ids.push_back(s->Id());
        if (s->EdgeRing() == nullptr) continue;
        for (znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
            entries.push_back({v, SortKey(v)});
    }

    // Within the distance tolerance the keys count as equal and the smaller id goes first,
    // so that of two coincident vertices the older survives. The comparator is not a strict
    // order inside such clusters, which the merge sort tolerates.
    const double t = zn_Eps->DistTol();
    znMergeSort(entries.data(), static_cast<std::int32_t>(entries.size()),
                [t](const Entry& a, const Entry& b) {
                    const double diff = a.key - b.key;
                    if (diff < -t || diff > t) return a.key < b.key ? -1 : 1;
                    return a.vertex->Id() < b.vertex->Id() ? -1 : 1;
                });

    const std::size_t n = entries.size();
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < n; ++i) {
        znVertex* v = entries[i].vertex;
        if (v == nullptr) continue;
        const znPoint vp = MatchPoint(v, d);
        std::int32_t vValue = 0;
        const bool vValued = name != nullptr && MatchValue(v, name, vValue);
        matches.clear();
        for (std::size_t j = i + 1; j < n; ++j) {
            znVertex* w = entries[j].vertex;
            if (w == nullptr) continue;
            if (std::fabs(entries[j].key - entries[i].key) > 3.0 * d) break;
            bool match = false;
            if (name != nullptr) {
                std::int32_t wValue = 0;
                match = vValued && MatchValue(w, name, wValue) && wValue == vValue;
            } else {
                match = vp.IsEqual(MatchPoint(w, d)) != 0;
            }
            if (match) matches.push_back(j);
        }
        for (const std::size_t j : matches) {
            MergeInto(v, entries[j].vertex);
            entries[j].vertex = nullptr;
        }
        entries[i].vertex = nullptr;
    }

    for (const int id : ids) {
        if (znShell* s = znSsOp0::LiveShell(id)) result.Append(s);
    }
    return result;
}

znArray<znCs*> znCsOp0::MergeShells(const znArray<znCs*>& shapes, double distance) {
    const std::int32_t n = shapes.Size();
    if (n == 0) return znArray<znCs*>();
    // Every refusal comes before the first change: the weld could not join shells of
    // different kinds at all. Each entry is held against the first.
    const znCs* first = shapes[0];
    for (std::int32_t i = 0; i < n; ++i) {
        const znCs* s = shapes[i];
        if (s == nullptr || s->Shell() == nullptr)
            throw znErrTempElem(kUnit, kLineMergeUntied);
        if (s->ShapeKind() != first->ShapeKind()) throw znErrInvCsType(kUnit, kLineMergeKind);
        if (s->Shell()->Group() != first->Shell()->Group())
            throw znErrInvCvSeq(kUnit, kLineMergeGroup);
    }

    if (distance < 0.0) {
        znBox all;
        for (std::int32_t i = 0; i < n; ++i) {
            znBox box;
            shapes[i]->Shell()->GetBox(box, 1);
            if (i == 0) {
                all = box;
            } else {
                all.Merge(box);
            }
        }
        distance = std::fabs(distance) * (all.Max() - all.Min()).Length();
    }
    const double d = std::max(distance, zn_Eps->DistTol());

    // Each clean-up runs in a mark of its own; one that fails is undone alone and its shell
    // is welded as it was. An undo brings a shell back as a new object under its id, so
    // shells are found again by id after every clean-up.
    std::vector<int> ids;
    std::unordered_set<int> named;
    named.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const int id = shapes[i]->Shell()->Id();
        if (named.insert(id).second) ids.push_back(id);
    }
    znHstOp& history = *zn_World->HistoryOps();
    znArray<znShell*> cleaned;
    for (const int id : ids) {
        znShell* shell = znSsOp0::LiveShell(id);
        if (shell == nullptr) continue;
        const int mark = history.NewMark();
        bool rolledBack = false;
        try {
            znSsOp0::RemoveDegenerateEdges(shell, d, 0);
        } catch (const znError&) {
            history.DropMark(mark);
            rolledBack = true;
        } catch (...) {
            history.EndMark(mark);
            throw;
        }
        if (!rolledBack) history.EndMark(mark);
        if (znShell* s = znSsOp0::LiveShell(id)) cleaned.Append(s);
    }

    const znArray<znShell*> welded = WeldVertices(cleaned, d, nullptr);
    znArray<znCs*> result;
    for (std::int32_t i = 0; i < welded.Size(); ++i) {
        if (znCs* cs = welded[i]->GetCs()) result.Append(cs);
    }
    return result;
}
