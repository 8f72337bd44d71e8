// An edit storm: ten thousand random edits through the world's public modules (the Euler
// operators and edge entries, whole-shell entries, groups and group trees, attribute sets
// and changes) on a model of several shells, in steps that hold one edit or several in
// nested marks, with steps cancelled, reopened, merged, undone and redone on the way. The
// dump after every step is kept as a hash: undo of everything and redo of everything must
// pass through exactly those states, a refused edit must leave the model as it was, and the
// model saved with its history and read back (a binary and a text file on the way) must
// replay the same states and carry the storm on.
//
// Undo takes a motion back by its inverse, which floating point gets exactly only for some
// motions, and a zero may come back with the other sign. So that the dumps compare bit for
// bit, every coordinate of the storm is an odd multiple of a quarter (never zero), and
// shells and groups move only by whole steps of a half, doublings, mirrors in axis planes,
// signed permutations of the axes and turns by no angle, which all keep to those values.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "EulerSteps.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "RealWorld.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znCvLine.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znMdlOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

// ---- what the storm may do --------------------------------------------------------------

// Operation kinds that each showed a kernel fault once, described below as it was; a
// switch turns one off to tell whether a new failure comes from it.
//
// Changing an attribute's count: growing it and writing into the grown part cannot be
// undone, and shrinking it loses the cut values on undo.
constexpr bool kChangeAttributeCounts = true;
// Merging steps over a step that copies a shell: redo of the merged step hands out other
// ids than the original run.
constexpr bool kMergeOverCopies = true;
// Copying a shell in a step reopened after its close: redo hands out other ids than the
// original run, as for merged steps.
constexpr bool kReopenOverCopies = true;
// Linking groups into a cycle: the refusal leaves scratch marks on groups.
constexpr bool kGroupCycles = true;
// Kve on a half-edge whose edge is a closed loop at one vertex: refused only after the
// model has changed.
constexpr bool kKveOnClosedLoops = true;
// Points, vectors and matrices (group matrices among them) that are not finite: some
// entries take them, and the model then cannot be saved and read back.
constexpr bool kNonFiniteInputs = true;
// Shape kinds outside the defined ones: some entries keep their low bits, and a file
// holding such a kind is not read back.
constexpr bool kBadShapeKinds = true;

constexpr int kEdits = 10000;
// A step of the storm checks the model's structure and invariants this often.
constexpr int kCheckEvery = 50;
// Above this many registered elements the storm leans to kills.
constexpr int kCrowded = 120;

constexpr double kTol = 1e-6;

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : g_(seed) {}
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    // A coordinate: an odd multiple of a quarter.
    double Grid() { return 0.5 * Below(9) - 2.25; }
    // An offset: a multiple of a half.
    double Offset() { return 0.5 * Below(9) - 2.0; }
    template <class T>
    T Pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(Below(static_cast<int>(v.size())))];
    }

  private:
    std::mt19937_64 g_;
};

std::uint64_t Hash(const std::string& s) {
    return std::hash<std::string>{}(s);
}

znPoint PointAt(const znVector& v) {
    return znPoint(new znPtData(v), kTol);
}

znVector UnitAxis(int i) {
    const znVector axes[] = {znVector(1, 0, 0), znVector(0, 1, 0), znVector(0, 0, 1),
                             znVector(0.6, 0.8, 0), znVector(0, -0.6, 0.8)};
    return axes[i % 5];
}

template <class T>
std::vector<T*> Ring(T* head) {
    std::vector<T*> out;
    for (T* n = head; n != nullptr; n = n->Next())
        out.push_back(n);
    return out;
}

// What the walk gives for each element, one after another.
template <class In, class Walk>
auto Gather(const std::vector<In*>& from, Walk walk) {
    decltype(walk(nullptr)) out;
    for (In* x : from) {
        const auto part = walk(x);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <class T>
std::vector<znElem*> AsElements(const std::vector<T*>& list) {
    return {list.begin(), list.end()};
}

// The recorded attribute types of the storm: one a kind of element, of each value class.
struct AttrType {
    const char* name;
    int kind;
    int valueClass;  // 0 ints, 1 reals, 2 points
};
const AttrType kAttrTypes[] = {
    {"V$Tone", ZN_KIND_VERTEX, 0}, {"H@Side", ZN_KIND_HALF_EDGE, 0}, {"E$Weight", ZN_KIND_EDGE, 1},
    {"L$Tag", ZN_KIND_LOOP, 0},    {"F@Name", ZN_KIND_FACE, 0},      {"F$Pins", ZN_KIND_FACE, 2},
    {"S$Name", ZN_KIND_SHELL, 0},  {"G$Size", ZN_KIND_GROUP, 1},     {"M$Note", ZN_KIND_MODEL, 0},
};

znAtDataPtr NewValue(const AttrType& t) {
    switch (t.valueClass) {
        case 0:
            return znAtDataPtr(new znAtInt(t.name));
        case 1:
            return znAtDataPtr(new znAtReal(t.name));
        default:
            return znAtDataPtr(new znAtPoints(t.name));
    }
}

// A value of the type with n items drawn from the generator.
znAtDataPtr RandomValue(const AttrType& t, int n, Rng& r) {
    znAtDataPtr v = NewValue(t);
    if (n == 0) return v;
    if (t.valueClass == 0) {
        std::vector<int> ints;
        for (int i = 0; i < n; ++i)
            ints.push_back(r.Below(1000) - 500);
        v->SetValues(ints.data(), n);
    } else if (t.valueClass == 1) {
        std::vector<double> reals;
        for (int i = 0; i < n; ++i)
            reals.push_back(0.125 * (r.Below(64) - 32));
        v->SetValues(reals.data(), n);
    } else {
        std::vector<znVector> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(r.Grid(), r.Grid(), r.Grid());
        v->SetValues(points.data(), n);
    }
    return v;
}

// ---- the storm ----------------------------------------------------------------------------

class EditStormTest : public RealWorldTest {
  protected:
    // One node of the history: the hash of the model's dump there.
    struct State {
        std::uint64_t hash = 0;
        std::string step;   // what the step that led here did
        bool copy = false;  // the step copied a shell
    };

    struct Kind {
        const char* name;
        int weight;
        bool on;
        // False when the model offers nothing to try the operation on; nothing was called.
        // Throws when the entry refuses.
        bool (EditStormTest::*run)();
        bool grows;  // leaned away from in a crowded model
        // Every call must be refused: such a kind counts as tried once it has been refused.
        bool refusedOnly = false;
    };

    void SetUp() override {
        RealWorldTest::SetUp();
        for (const AttrType& t : kAttrTypes)
            zn_World->RegisterAttrType(NewValue(t).Get());
        path_ = "/tmp/zn_storm_" + std::to_string(getpid()) + ".dmd";
        m_ = zn_World->ModelOps()->CreateModel(zn_World, 1);
        zn_World->ModelOps()->SetCurrentModel(m_);
    }

    void TearDown() override {
        if (m_ != nullptr) zn_World->ModelOps()->KillModel(m_, nullptr);
        zn_World->SetCurrentModel(model_);
        std::remove(path_.c_str());
        RealWorldTest::TearDown();
    }

    static znEuler& E() { return *zn_World->Euler(); }
    static znGrpOp& G() { return *zn_World->GroupOps(); }
    static znHstOp& H() { return *zn_World->HistoryOps(); }

    std::string Dump() const { return topo::DumpModel(*m_); }

    // ---- the elements to choose from ----------------------------------------------------

    // One of the elements, or null when there are none.
    template <class T>
    T* Any(const std::vector<T*>& from) {
        return from.empty() ? nullptr : r_.Pick(from);
    }
    // Runs the request on one of the elements; false when there are none.
    template <class T, class Request>
    bool On(const std::vector<T*>& from, const Request& request) {
        T* e = Any(from);
        if (e == nullptr) return false;
        request(e);
        return true;
    }

    std::vector<znShell*> Shells() const { return topo::ShellsOf(m_); }
    std::vector<znGroup*> Groups() const { return Ring(m_->FirstGroup()); }
    std::vector<znFace*> Faces() const { return Gather(Shells(), topo::FacesOf); }
    std::vector<znLoop*> Loops() const { return Gather(Faces(), topo::LoopsOf); }
    std::vector<znHalfEdge*> HalfEdges() const { return Gather(Loops(), topo::HalfEdgesOf); }
    std::vector<znHalfEdge*> Edged() const {
        std::vector<znHalfEdge*> out;
        for (znHalfEdge* h : HalfEdges())
            if (h->Edge() != nullptr) out.push_back(h);
        return out;
    }
    std::vector<znEdge*> Edges() const { return Gather(Shells(), topo::EdgesOf); }
    std::vector<znVertex*> Vertices() const { return Gather(Shells(), topo::VerticesOf); }
    // The half-edge of a one-vertex shell of the shape class, or null.
    znHalfEdge* VertexShell(int shapeKind) {
        std::vector<znHalfEdge*> found;
        for (znShell* s : Shells()) {
            const znShapeElem* shape = s->Shape();
            if (s->EdgeRing() == nullptr && s->FaceRing()->RingNext() == s->FaceRing() &&
                shape != nullptr && shape->Type() == shapeKind)
                found.push_back(s->VertexRing()->HalfEdge());
        }
        return Any(found);
    }
    // The elements of the kind an attribute type is for.
    std::vector<znElem*> ElementsOf(int kind) const {
        switch (kind) {
            case ZN_KIND_VERTEX:
                return AsElements(Vertices());
            case ZN_KIND_HALF_EDGE:
                return AsElements(HalfEdges());
            case ZN_KIND_EDGE:
                return AsElements(Edges());
            case ZN_KIND_LOOP:
                return AsElements(Loops());
            case ZN_KIND_FACE:
                return AsElements(Faces());
            case ZN_KIND_SHELL:
                return AsElements(Shells());
            case ZN_KIND_GROUP:
                return AsElements(Groups());
            default:
                return {m_};
        }
    }

    znPoint RandomPoint() { return PointAt(znVector(r_.Grid(), r_.Grid(), r_.Grid())); }
    // A point for a new vertex beside he's: now and then on it, for a later join.
    znPoint PointNear(const znHalfEdge* he) {
        if (r_.Chance(20)) return PointAt(he->Vertex()->Position());
        return RandomPoint();
    }
    // A signed permutation of the axes and a move on the grid: a motion whose inverse the
    // arithmetic gets exactly.
    znMatrix GridMatrix() {
        static const int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                          {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        const int* order = kOrders[r_.Below(6)];
        znMatrix m;
        for (int i = 0; i < 3; ++i) {
            const double sign = r_.Chance(50) ? 1.0 : -1.0;
            for (int j = 0; j < 3; ++j)
                m.Element(i, j) = j == order[i] ? sign : 0.0;
            m.Element(3, i) = r_.Offset();
        }
        m.SetFlags(0, m.Kind());
        return m;
    }

    // Two half-edges of one loop, leaving a and b.
    static std::pair<znHalfEdge*, znHalfEdge*> InOneLoop(znVertex* a, znVertex* b) {
        for (znHalfEdge* h : topo::Fan(a)) {
            if (znHalfEdge* k = topo::LeavingIn(h->Loop(), b)) return {h, k};
        }
        return {nullptr, nullptr};
    }

    // A unit box at the corner through the entries: a lamina of four vertices whose one
    // face is lifted by four struts and four side faces.
    void Box(const znVector& at) {
        const znVector corners[] = {znVector(0, 0, 0), znVector(1, 0, 0), znVector(1, 1, 0),
                                    znVector(0, 1, 0)};
        znPoint first = PointAt(at);
        znHalfEdge* start = E().MakeSs(1, &first, nullptr);
        znHalfEdge* tip = start;
        for (int i = 1; i < 4; ++i) {
            const znPoint p = PointAt(at + corners[i]);
            E().Mev(tip, &p, nullptr);
            tip = tip->Prev();
        }
        E().Mef(tip, start, nullptr);
        std::vector<znVertex*> top;
        for (znHalfEdge* h : topo::HalfEdgesOf(start->Face()->OuterLoop())) {
            const znPoint p = PointAt(h->Vertex()->Position() + znVector(0, 0, 1));
            E().Mev(h, &p, nullptr);
            top.push_back(h->Prev()->Vertex());
        }
        for (std::size_t i = 0; i < top.size(); ++i) {
            const auto [a, b] = InOneLoop(top[i], top[(i + 1) % top.size()]);
            E().Mef(a, b, nullptr);
        }
    }

    // ---- Euler operators ------------------------------------------------------------------

    bool Mev() {
        const std::vector<znHalfEdge*> all = HalfEdges();
        if (all.empty()) return false;
        znHalfEdge* he = r_.Pick(all);
        const znPoint p = PointNear(he);
        E().Mev(he, &p, nullptr);
        return true;
    }
    bool Mve() {
        const std::vector<znHalfEdge*> edged = Edged();
        if (edged.empty()) return false;
        znHalfEdge* he = r_.Pick(edged);
        znPoint p = RandomPoint();
        const znCurve* c = he->Edge()->Curve();
        if (c != nullptr && !c->IsOwned() && c->GeomData() != nullptr && r_.Chance(50)) {
            // A free-form curve takes a point on it only; at one of its ends the split leaves
            // the whole curve on one side.
            znVector at;
            if (r_.Chance(50))
                c->StartPoint(&at);
            else
                c->EndPoint(&at);
            p = PointAt(at);
        }
        E().Mve(he, &p);
        return true;
    }
    // One of the found half-edges, or in stray percent of the picks any half-edge of an
    // edge, which the entry mostly refuses; null when there is none to pick.
    znHalfEdge* Choose(const std::vector<znHalfEdge*>& found, int stray) {
        if (r_.Chance(stray)) {
            return Any(Edged());
        }
        return Any(found);
    }

    bool Kev() {
        std::vector<znHalfEdge*> struts;
        for (znHalfEdge* h : Edged())
            if (h->Prev() == h->Mate()) struts.push_back(h);
        znHalfEdge* h = Choose(struts, 10);
        if (h == nullptr) return false;
        E().Kev(h, nullptr, nullptr);
        return true;
    }
    bool Kve() {
        std::vector<znHalfEdge*> found;
        for (znHalfEdge* h : Edged()) {
            znHalfEdge* n = h->Mate()->Next();
            // The entry's own tests; an edge closed at one vertex passes them too.
            if (n == h || h->Prev() != n->Mate()) continue;
            if (h->Mate()->Vertex() == h->Vertex() && !kKveOnClosedLoops) continue;
            found.push_back(h);
        }
        if (found.empty()) return false;
        E().Kve(r_.Pick(found), nullptr);
        return true;
    }
    bool Svme() {
        const std::vector<znHalfEdge*> edged = Edged();
        if (edged.empty()) return false;
        znHalfEdge* a = r_.Pick(edged);
        const std::vector<znHalfEdge*> fan = topo::Fan(a->Vertex());
        znHalfEdge* b = r_.Pick(fan);
        if (a == b && r_.Chance(80)) return false;
        E().Svme(a, b);
        return true;
    }
    bool Jvke() {
        std::vector<znHalfEdge*> found;
        const std::vector<znHalfEdge*> edged = Edged();
        for (znHalfEdge* h : edged) {
            znHalfEdge* o = h->Mate();
            const znPoint* ph = h->Vertex()->Point();
            const znPoint* po = o->Vertex()->Point();
            if (h->Vertex() != o->Vertex() && h->Next() != o && o->Next() != h && ph != nullptr &&
                po != nullptr && ph->Coincides(*po, nullptr) == 1)
                found.push_back(h);
        }
        // Now and then an edge that is not short, which is refused.
        znHalfEdge* h = Choose(found, 10);
        if (h == nullptr) return false;
        E().Jvke(h, h->Mate());
        return true;
    }
    bool Mef() {
        const std::vector<znLoop*> loops = Loops();
        if (loops.empty()) return false;
        const std::vector<znHalfEdge*> hes = topo::HalfEdgesOf(r_.Pick(loops));
        znHalfEdge* a = r_.Pick(hes);
        znHalfEdge* b = r_.Pick(hes);
        if (a == b && r_.Chance(75)) return false;
        E().Mef(a, b, nullptr);
        return true;
    }
    bool Kef() {
        std::vector<znHalfEdge*> found;
        for (znHalfEdge* h : Edged()) {
            znHalfEdge* o = h->Mate();
            if (h->Loop() != o->Loop() && h->Face() != o->Face() &&
                (h->Loop() == h->Face()->OuterLoop() || o->Loop() == o->Face()->OuterLoop()))
                found.push_back(h);
        }
        znHalfEdge* h = Choose(found, 5);
        if (h == nullptr) return false;
        E().Kef(h, h->Mate(), nullptr);
        return true;
    }
    bool Kemr() {
        std::vector<znHalfEdge*> found;
        for (znHalfEdge* h : Edged())
            if (h->Loop() == h->Mate()->Loop()) found.push_back(h);
        if (found.empty()) return false;
        znHalfEdge* h = r_.Pick(found);
        E().Kemr(h, h->Mate(), nullptr);
        return true;
    }
    bool Mekr() {
        std::vector<znFace*> holed;
        for (znFace* f : Faces())
            if (f->LoopRing()->RingNext() != f->LoopRing()) holed.push_back(f);
        if (holed.empty()) return false;
        const std::vector<znLoop*> loops = topo::LoopsOf(r_.Pick(holed));
        znLoop* l1 = r_.Pick(loops);
        znLoop* l2 = r_.Pick(loops);
        if (l1 == l2 && r_.Chance(90)) return false;
        E().Mekr(r_.Pick(topo::HalfEdgesOf(l1)), r_.Pick(topo::HalfEdgesOf(l2)), nullptr);
        return true;
    }
    bool Kfmrh() {
        const std::vector<znFace*> faces = Faces();
        std::vector<znFace*> single;
        for (znFace* f : faces)
            if (f->LoopRing()->RingNext() == f->LoopRing()) single.push_back(f);
        if (single.empty()) return false;
        znFace* f = r_.Pick(faces);
        znFace* fl = r_.Pick(single);
        if (f == fl && r_.Chance(90)) return false;
        E().Kfmrh(f, fl->LoopRing());
        return true;
    }
    bool Mfkrh() {
        std::vector<znLoop*> inner;
        for (znLoop* l : Loops())
            if (l != l->Face()->OuterLoop()) inner.push_back(l);
        if (inner.empty()) return false;
        E().Mfkrh(r_.Pick(inner));
        return true;
    }
    bool Ringmv() {
        std::vector<znLoop*> inner;
        for (znLoop* l : Loops())
            if (l != l->Face()->OuterLoop()) inner.push_back(l);
        if (inner.empty()) return false;
        znLoop* l = r_.Pick(inner);
        E().Ringmv(l->Face()->OuterLoop(), l);
        return true;
    }
    bool Xchghf() {
        const std::vector<znEdge*> edges = Edges();
        if (edges.empty()) return false;
        E().Xchghf(r_.Pick(edges));
        return true;
    }
    // The edge entry: between two half-edges of a face, from one half-edge along a line, or
    // a new shell of one line.
    bool MakeEdge() {
        const std::vector<znHalfEdge*> all = HalfEdges();
        znHalfEdge* out1 = nullptr;
        znHalfEdge* out2 = nullptr;
        const int how = all.empty() ? 2 : r_.Below(3);
        if (how == 0) {
            znHalfEdge* a = r_.Pick(all);
            std::vector<znHalfEdge*> same;
            for (znLoop* l : topo::LoopsOf(a->Face()))
                for (znHalfEdge* h : topo::HalfEdgesOf(l))
                    same.push_back(h);
            E().MakeEdge(a, r_.Pick(same), nullptr, &out1, &out2, -1, -1);
            return true;
        }
        const znVector to(r_.Grid(), r_.Grid(), r_.Grid());
        if (how == 1) {
            znHalfEdge* a = r_.Pick(all);
            const znCurve line(new znCvLine(a->Vertex()->Position(), to), kTol);
            E().MakeEdge(a, nullptr, &line, &out1, &out2, -1, -1);
            return true;
        }
        const znCurve line(new znCvLine(znVector(r_.Grid(), r_.Grid(), r_.Grid()), to), kTol);
        const int kind = r_.Below(3);
        if (r_.Chance(50))
            E().MakeEdge(nullptr, nullptr, &line, &out1, &out2, kind, -1);
        else
            E().MakeEdge(nullptr, nullptr, &line, &out1, &out2, -1, kind);
        return true;
    }
    bool KillEdge() {
        const std::vector<znHalfEdge*> edged = Edged();
        if (edged.empty()) return false;
        znHalfEdge* h = r_.Pick(edged);
        znHalfEdge* out1 = nullptr;
        znHalfEdge* out2 = nullptr;
        E().KillEdge(h, h->Mate(), nullptr, &out1, &out2);
        return true;
    }
    bool TiePoint() {
        const std::vector<znVertex*> vertices = Vertices();
        if (vertices.empty()) return false;
        znPoint p = RandomPoint();
        E().TiePoint(r_.Pick(vertices), &p);
        return true;
    }
    // A free-form curve from the edge's first vertex to its second, bulging sideways.
    bool TieCurve() {
        const std::vector<znEdge*> edges = Edges();
        if (edges.empty()) return false;
        znEdge* e = r_.Pick(edges);
        const znVector a = e->FirstHalfEdge()->Vertex()->Position();
        const znVector b = e->SecondHalfEdge()->Vertex()->Position();
        const znVector bulge(0, 0.5 * (1 + r_.Below(3)), 0.5);
        znCurve c(new znCvBez3(a, a + bulge, b + bulge, b), kTol);
        E().TieCurve(e, &c);
        return true;
    }

    // ---- shells of one vertex ---------------------------------------------------------------

    bool MakeSs() {
        znPoint p = RandomPoint();
        E().MakeSs(r_.Below(3), &p, nullptr);
        return true;
    }
    bool MakeCs() {
        znPoint p = RandomPoint();
        E().MakeCs(r_.Below(3), &p);
        return true;
    }
    bool KillSs() {
        znHalfEdge* he = VertexShell(ZN_KIND_SS);
        if (he == nullptr) return false;
        E().KillSs(he, nullptr, nullptr, nullptr);
        return true;
    }
    bool KillCs() {
        znHalfEdge* he = VertexShell(ZN_KIND_CS);
        if (he == nullptr) return false;
        E().KillCs(he, nullptr, nullptr);
        return true;
    }

    // ---- whole shells -------------------------------------------------------------------------

    znShell* AnyShell() { return Any(Shells()); }
    template <class Request>
    bool OnShell(const Request& request) {
        return On(Shells(), request);
    }
    znVector RandomSpot() { return znVector(r_.Grid(), r_.Grid(), r_.Grid()); }

    bool MoveShell() {
        return OnShell(
            [&](znShell* s) { E().MoveShell(s, znVector(r_.Offset(), r_.Offset(), r_.Offset())); });
    }
    // A turn by no angle: any other turn is undone only to the last bit or so.
    bool RotateShell() {
        return OnShell([&](znShell* s) {
            // Now and then an axis that is not a unit vector, which is refused.
            const znVector axis = r_.Chance(10) ? znVector(1, 1, 0) : UnitAxis(r_.Below(5));
            E().RotateShell(s, RandomSpot(), axis, 0.0);
        });
    }
    // Doubles a shell that is not yet large (halving would leave the quarters), or asks for
    // a factor that is refused.
    bool ScaleShell() {
        return OnShell([&](znShell* s) {
            double factor = r_.Chance(10) ? (r_.Chance(50) ? 0.0 : 1e-9) : 2.0;
            for (znVertex* v : topo::VerticesOf(s)) {
                const znVector p = v->Position();
                if (std::max({std::abs(p[0]), std::abs(p[1]), std::abs(p[2])}) > 16.0) factor = 0.0;
            }
            E().ScaleShell(s, RandomSpot(), factor);
        });
    }
    bool MirrorShell() {
        return OnShell(
            [&](znShell* s) { E().MirrorShell(s, RandomSpot(), UnitAxis(r_.Below(3))); });
    }
    bool NegateShell() {
        return OnShell([&](znShell* s) { E().NegateShell(s); });
    }
    bool TransformShell() {
        return OnShell([&](znShell* s) {
            znMatrix m = GridMatrix();
            if (r_.Chance(10))
                m.Element(1, 1) = m.Element(1, 0) = m.Element(1, 2) = 0.0;  // refused
            E().TransformShell(s, m);
        });
    }
    bool CopyShell() {
        return OnShell([&](znShell* s) {
            E().CopyShell(s);
            copied_ = true;
        });
    }
    bool SetShellShape() {
        return OnShell([&](znShell* s) {
            const int kind = r_.Below(3);
            if (r_.Chance(50))
                E().SetShellShape(s, kind, -1);
            else
                E().SetShellShape(s, -1, kind);
        });
    }
    bool KillShell() {
        return OnShell([&](znShell* s) { E().KillShell(s); });
    }

    // A request with a number that is not finite, which every entry must refuse.
    bool NonFinite() {
        const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
        const double x = bad[r_.Below(3)];
        const znVector v(r_.Grid(), x, r_.Grid());
        znPoint p = PointAt(v);
        znMatrix m = GridMatrix();
        m.Element(r_.Below(4), r_.Below(3)) = x;
        const std::vector<znHalfEdge*> all = HalfEdges();
        znShell* s = AnyShell();
        znGroup* g = AnyGroup();
        const int which = r_.Below(9);
        if (all.empty() || s == nullptr || (which == 8 && g == nullptr)) return false;
        std::string what;
        switch (which) {
            case 0:
                what = "a point to Mev";
                E().Mev(r_.Pick(all), &p, nullptr);
                break;
            case 1:
                what = "a point to TiePoint";
                E().TiePoint(r_.Pick(all)->Vertex(), &p);
                break;
            case 2:
                what = "a point to MakeSs";
                E().MakeSs(1, &p, nullptr);
                break;
            case 3:
                what = "an offset to MoveShell";
                E().MoveShell(s, v);
                break;
            case 4:
                what = "a centre to ScaleShell";
                E().ScaleShell(s, v, 2.0);
                break;
            case 5:
                what = "an angle to RotateShell";
                E().RotateShell(s, RandomSpot(), UnitAxis(0), x);
                break;
            case 6:
                what = "a point to MirrorShell";
                E().MirrorShell(s, v, UnitAxis(1));
                break;
            case 7:
                what = "a matrix to TransformShell";
                E().TransformShell(s, m);
                break;
            default:
                what = "a matrix to TransformGroup";
                E().TransformGroup(g, m);
                break;
        }
        ADD_FAILURE() << "step " << stepNo_ << ": " << what << " is not finite and was taken";
        failed_ = true;
        return true;
    }

    // A shape kind outside the defined ones, which every entry must refuse.
    bool BadShapeKind() {
        const int bad[] = {4, 7, 8, 99, -2};
        const int kind = bad[r_.Below(5)];
        znPoint p = RandomPoint();
        znShell* s = AnyShell();
        const int which = r_.Below(4);
        if (which == 3 && s == nullptr) return false;
        const char* what[] = {"MakeSs", "MakeCs", "SetShellShape (surfaces)",
                              "SetShellShape (curves)"};
        switch (which) {
            case 0:
                E().MakeSs(kind, &p, nullptr);
                break;
            case 1:
                E().MakeCs(kind, &p);
                break;
            case 2:
                E().SetShellShape(s, -1, kind);
                break;
            default:
                E().SetShellShape(s, kind, -1);
                break;
        }
        ADD_FAILURE() << "step " << stepNo_ << ": " << what[which] << " took the shape kind "
                      << kind;
        failed_ = true;
        return true;
    }

    // ---- groups -------------------------------------------------------------------------------

    // Half the requests go through the Euler entries, half through the group module, which
    // hands them on.
    void Either(const std::function<void()>& euler, const std::function<void()>& groups) {
        (r_.Chance(50) ? euler : groups)();
    }

    znGroup* AnyGroup() { return Any(Groups()); }
    template <class Request>
    bool OnGroup(const Request& request) {
        return On(Groups(), request);
    }

    bool MakeGroup() {
        Either([&] { E().MakeGroup(); }, [&] { G().CreateGroup(); });
        return true;
    }
    bool KillGroup() {
        return OnGroup([&](znGroup* g) { E().KillGroup(g); });
    }
    bool DeleteGroup() {
        return OnGroup([&](znGroup* g) { G().DeleteGroup(g, r_.Chance(30) ? 1 : 0); });
    }
    bool CopyGroups() {
        return OnGroup([&](znGroup* g) {
            G().CopyGroups(g, r_.Chance(50) ? 1 : 0);
            copied_ = true;
        });
    }
    bool AddGroup() {
        const std::vector<znGroup*> groups = Groups();
        if (groups.size() < 2) return false;
        znGroup* a = r_.Pick(groups);
        znGroup* b = r_.Pick(groups);
        if (!kGroupCycles && a != b) {
            // Only links that close no cycle: b must not reach a.
            std::vector<znGroup*> pending{b};
            while (!pending.empty()) {
                znGroup* g = pending.back();
                pending.pop_back();
                if (g == a) return false;
                const znArray<znGroup*> children = g->GetChildGroups();
                for (int i = 0; i < children.Size(); ++i)
                    pending.push_back(children[i]);
            }
        }
        Either([&] { E().AddGroup(a, b); }, [&] { G().AddGroup(a, b); });
        return true;
    }
    bool ReleaseGroup() {
        std::vector<znGroup*> parents;
        for (znGroup* g : Groups())
            if (g->Children() != nullptr) parents.push_back(g);
        return On(parents, [&](znGroup* g) {
            const znArray<znGroup*> children = g->GetChildGroups();
            znGroup* child = children[r_.Below(children.Size())];
            Either([&] { E().ReleaseGroup(g, child); }, [&] { G().ReleaseGroup(g, child); });
        });
    }
    bool AddShell() {
        znGroup* g = AnyGroup();
        znShell* s = AnyShell();
        if (g == nullptr || s == nullptr) return false;
        Either([&] { E().AddShellToGroup(g, s); }, [&] { G().AddShell(g, s); });
        return true;
    }
    bool ReleaseShell() {
        std::vector<znShell*> grouped;
        for (znShell* s : Shells())
            if (s->Group() != nullptr) grouped.push_back(s);
        return On(grouped, [&](znShell* s) {
            Either([&] { E().ReleaseShellFromGroup(s->Group(), s); },
                   [&] { G().ReleaseShell(s->Group(), s); });
        });
    }
    bool TransformGroup() {
        return OnGroup([&](znGroup* g) {
            const znMatrix m = GridMatrix();
            Either([&] { E().TransformGroup(g, m); }, [&] { G().TransformGroup(g, m); });
        });
    }

    // ---- attributes ---------------------------------------------------------------------------

    const AttrType& AnyType() {
        return kAttrTypes[r_.Below(static_cast<int>(std::size(kAttrTypes)))];
    }

    // An element of the type's kind that holds a value of the type, or null.
    znElem* Holder(const AttrType& t) {
        std::vector<znElem*> holders;
        for (znElem* e : ElementsOf(t.kind))
            if (e->GetAttr(t.name)) holders.push_back(e);
        return Any(holders);
    }

    bool SetAttribute() {
        const AttrType& t = AnyType();
        // Now and then an element the type is not for, which is refused.
        const AttrType& on = r_.Chance(5) ? AnyType() : t;
        const std::vector<znElem*> elems = ElementsOf(on.kind);
        if (elems.empty()) return false;
        const znAtDataPtr value = RandomValue(t, 1 + r_.Below(4), r_);
        E().SetAttribute(r_.Pick(elems), value.Get());
        return true;
    }
    bool DeleteAttribute() {
        const AttrType& t = AnyType();
        znElem* e = Holder(t);
        if (e == nullptr) {
            const std::vector<znElem*> elems = ElementsOf(t.kind);
            if (elems.empty()) return false;
            e = r_.Pick(elems);  // holds none: nothing to take away
        }
        E().DeleteAttribute(e, t.name);
        return true;
    }
    // Values written over part of a stored value, its count kept.
    bool ChangeAttribute() {
        const AttrType& t = AnyType();
        znElem* e = Holder(t);
        if (e == nullptr) return false;
        const int count = e->GetAttr(t.name)->Count();
        const int n = 1 + r_.Below(count);
        const int index = r_.Below(count - n + 1);
        const znAtDataPtr value = RandomValue(t, n, r_);
        E().ChangeAttribute(e, value.Get(), index, 0);
        return true;
    }
    // The count grown or shrunk, and values written inside the new count, or none.
    bool ChangeAttributeCount() {
        const AttrType& t = AnyType();
        znElem* e = Holder(t);
        if (e == nullptr) return false;
        const int count = e->GetAttr(t.name)->Count();
        int extra = r_.Below(count + 3) - count + 1;  // from 1 - count to 3
        if (extra == 0) extra = 1;
        const int after = count + extra;
        const int n = r_.Below(after + 1);
        const int index = r_.Below(after - n + 1);
        const znAtDataPtr value = RandomValue(t, n, r_);
        E().ChangeAttribute(e, value.Get(), index, extra);
        return true;
    }
    bool Nop() {
        E().Nop(1 + r_.Below(50));
        return true;
    }

    // ---- steps and their states -------------------------------------------------------------

    const Kind& Named(const char* name) const {
        for (const Kind& k : kinds_)
            if (std::string(k.name) == name) return k;
        throw std::logic_error(name);
    }

    static bool Copies(const Kind& k) {
        return k.run == &EditStormTest::CopyShell || k.run == &EditStormTest::CopyGroups;
    }

    const Kind& PickKind(bool copies) {
        const bool crowded = m_->ElementTable()->LiveCount() > kCrowded;
        auto eligible = [&](const Kind& k) {
            return k.on && !(crowded && k.grows) && (copies || !Copies(k));
        };
        int total = 0;
        for (const Kind& k : kinds_)
            total += eligible(k) ? k.weight : 0;
        int x = r_.Below(total);
        for (const Kind& k : kinds_) {
            if (!eligible(k)) continue;
            if (x < k.weight) return k;
            x -= k.weight;
        }
        return kinds_.back();
    }

    enum class Outcome { Done, Nothing, Refused };

    // Runs one edit of the kind. A refused edit must leave the model exactly as it was
    // before; the dump from before is given where it is at hand.
    Outcome Edit(const Kind& k, const std::string* before, std::string& what) {
        what += std::string(what.empty() ? "" : "+") + k.name;
        try {
            if (!(this->*k.run)()) {
                what += "(nothing)";
                return Outcome::Nothing;
            }
        } catch (const znError& e) {
            what += std::string("(refused ") + e.File() + ":" + std::to_string(e.Line()) + ")";
            if (before != nullptr) ExpectUnchanged(*before, what + " changed the model");
            ++refused_[k.name];
            return Outcome::Refused;
        }
        ++done_[k.name];
        ++edits_;
        return Outcome::Done;
    }

    void ExpectUnchanged(const std::string& before, const std::string& what) {
        const std::string now = Dump();
        if (now == before) return;
        ADD_FAILURE() << "step " << stepNo_ << ": " << what << "\n--- before\n"
                      << before << "--- after\n"
                      << now;
        failed_ = true;
    }

    int RecordCount() const { return m_->History()->Current()->RecordCount(); }

    // One step: an open step holding one edit, or several each in a nested mark. The first
    // edit's refusal is compared with the dump of the step before; a later one (whose model
    // before was not dumped, to save the time) must have recorded nothing that dropping its
    // mark takes back. A step whose edits were all refused is cancelled or closed empty.
    void Step() {
        ++stepNo_;
        copied_ = false;
        const bool keep = r_.Chance(50);
        const int count = r_.Chance(25) ? 1 : 2 + r_.Below(11);
        H().Open(m_, keep);
        std::string what;
        int done = 0;
        for (int i = 0; i < count && !failed_; ++i) {
            const bool marked = count > 1 || !keep;
            const int mark = marked ? H().NewMark() : 0;
            const int records = RecordCount();
            const Outcome outcome = Edit(PickKind(true), i == 0 ? &last_ : nullptr, what);
            if (outcome == Outcome::Done) {
                ++done;
                if (marked) H().EndMark(mark);
            } else if (outcome == Outcome::Refused && i > 0 && RecordCount() > records) {
                const std::string refused = Dump();
                H().DropMark(mark);
                ExpectUnchanged(refused, what + " recorded changes");
            } else if (marked) {
                H().DropMark(mark);
            }
        }
        if (done == 0 && keep) {
            H().Cancel(m_);
            ExpectUnchanged(last_, "cancelling " + what + " left another model");
            return;
        }
        H().Close(m_);
        last_ = Dump();
        states_.resize(static_cast<std::size_t>(at_) + 1);
        states_.push_back({Hash(last_), what, copied_});
        ++at_;
        if (stepNo_ % kCheckEvery == 0) Check("step " + std::to_string(stepNo_) + " " + what);
    }

    void Check(const std::string& where) {
        const std::string faults = topo::CheckInvariants(*m_);
        if (!faults.empty()) {
            ADD_FAILURE() << where << ":\n" << faults;
            failed_ = true;
        }
    }

    State& StateAt(int node) { return states_[static_cast<std::size_t>(node)]; }

    // Compares the model with the state of the node it is at.
    void ExpectState(const char* how) {
        const std::string now = Dump();
        if (Hash(now) == StateAt(at_).hash) {
            last_ = now;
            return;
        }
        const State& s = StateAt(at_);
        ADD_FAILURE() << how << " to node " << at_ << " (after " << s.step
                      << ") gives another model; the next step was "
                      << (static_cast<std::size_t>(at_) + 1 < states_.size() ? StateAt(at_ + 1).step
                                                                             : std::string("none"))
                      << ":\n"
                      << now;
        failed_ = true;
        last_ = now;
    }

    void Undo() {
        try {
            H().Undo(m_);
        } catch (const znError& e) {
            ADD_FAILURE() << "undo of node " << at_ << " (" << StateAt(at_).step << ") throws "
                          << typeid(e).name() << " at " << e.File() << ":" << e.Line();
            failed_ = true;
            return;
        }
        --at_;
        ExpectState("undo");
    }

    void Redo() {
        try {
            H().Redo(m_);
        } catch (const znError& e) {
            ADD_FAILURE() << "redo of node " << at_ + 1 << " (" << StateAt(at_ + 1).step
                          << ") throws " << typeid(e).name() << " at " << e.File() << ":"
                          << e.Line();
            failed_ = true;
            return;
        }
        ++at_;
        ExpectState("redo");
    }

    // Joins the current node with up to count nodes before it; the states in between go.
    void Merge(int count) {
        const int target = std::max(1, at_ - count);
        if (at_ < 2 || target == at_) return;
        bool copies = false;
        std::string joined;
        for (int i = target; i <= at_; ++i) {
            copies = copies || (i > target && StateAt(i).copy);
            joined += (i > target ? " | " : "") + StateAt(i).step;
        }
        if (copies && !kMergeOverCopies) return;
        H().Merge(m_, count);
        State merged = StateAt(at_);
        merged.step = "merged[" + joined + "]";
        for (int i = target; i <= at_; ++i)
            merged.copy = merged.copy || StateAt(i).copy;
        states_.erase(states_.begin() + target, states_.begin() + at_ + 1);
        states_.insert(states_.begin() + target, merged);
        at_ = target;
        ++merges_;
    }

    // Now and then a few steps back and some of them forward again, or a merge.
    void Wander() {
        if (r_.Chance(3)) {
            const int back = std::min(at_, 1 + r_.Below(6));
            for (int i = 0; i < back && !failed_; ++i)
                Undo();
            const int forward = r_.Below(back + 1);
            for (int i = 0; i < forward && !failed_; ++i)
                Redo();
        } else if (r_.Chance(20)) {
            Merge(1 + r_.Below(3));
        } else if (r_.Chance(5) && at_ > 0) {
            Reopen();
        }
    }

    // One more edit in the step of the node the model is at, which becomes the last.
    void Reopen() {
        ++stepNo_;
        copied_ = false;
        H().Reopen(m_);
        std::string what;
        // Copies are what a close in the middle of a step upsets: half the reopened steps
        // get one.
        const bool copy = kReopenOverCopies && r_.Chance(50);
        Edit(copy ? Named("CopyShell") : PickKind(kReopenOverCopies), &last_, what);
        H().Close(m_);
        last_ = Dump();
        states_.resize(static_cast<std::size_t>(at_) + 1);
        State& s = states_.back();
        s.hash = Hash(last_);
        s.step += " reopened for " + what;
        s.copy = s.copy || copied_;
    }

    // Saves the model with its history a few steps back from its end, reads it back, checks
    // the copy and carries on with it in the model's place.
    void SaveAndReload(int text, int order) {
        const int back = std::min(at_, 2);
        for (int i = 0; i < back; ++i)
            Undo();
        const std::string now = Dump();
        zn_World->ModelOps()->SaveModel(m_, path_.c_str(), text, order, 1);
        EXPECT_EQ(Dump(), now) << "saving changed the model";
        znModel* read = nullptr;
        try {
            read = zn_World->ModelOps()->LoadModel(path_.c_str(), nullptr, nullptr);
        } catch (const znError& e) {
            FAIL() << "reading the saved model: " << typeid(e).name() << " at " << e.File() << ":"
                   << e.Line();
        }
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->History(), nullptr);
        EXPECT_EQ(topo::DumpModel(*read), now) << "the model read back is another";
        zn_World->ModelOps()->SetCurrentModel(read);
        zn_World->ModelOps()->KillModel(m_, nullptr);
        m_ = read;
        EXPECT_EQ(topo::CheckStructure(*m_), "");
        // The steps held for redo come back from the file.
        for (int i = 0; i < back; ++i)
            Redo();
    }

    void UndoAll() {
        while (at_ > 0 && !failed_)
            Undo();
    }
    void RedoAll() {
        while (static_cast<std::size_t>(at_) + 1 < states_.size() && !failed_)
            Redo();
    }

    void Run(std::uint64_t seed);

    std::vector<Kind> kinds_ = {
        {"Mev", 12, true, &EditStormTest::Mev, true},
        {"Mve", 6, true, &EditStormTest::Mve, true},
        {"Kev", 8, true, &EditStormTest::Kev, false},
        {"Kve", 5, true, &EditStormTest::Kve, false},
        {"Svme", 3, true, &EditStormTest::Svme, true},
        {"Jvke", 4, true, &EditStormTest::Jvke, false},
        {"Mef", 10, true, &EditStormTest::Mef, true},
        {"Kef", 8, true, &EditStormTest::Kef, false},
        {"Kemr", 3, true, &EditStormTest::Kemr, false},
        {"Mekr", 3, true, &EditStormTest::Mekr, true},
        {"Kfmrh", 3, true, &EditStormTest::Kfmrh, false},
        {"Mfkrh", 3, true, &EditStormTest::Mfkrh, true},
        {"Ringmv", 2, true, &EditStormTest::Ringmv, false},
        {"Xchghf", 2, true, &EditStormTest::Xchghf, false},
        {"MakeEdge", 4, true, &EditStormTest::MakeEdge, true},
        {"KillEdge", 4, true, &EditStormTest::KillEdge, false},
        {"TiePoint", 3, true, &EditStormTest::TiePoint, false},
        {"TieCurve", 3, true, &EditStormTest::TieCurve, true},
        {"MakeSs", 2, true, &EditStormTest::MakeSs, true},
        {"MakeCs", 1, true, &EditStormTest::MakeCs, true},
        {"KillSs", 2, true, &EditStormTest::KillSs, false},
        {"KillCs", 1, true, &EditStormTest::KillCs, false},
        {"MoveShell", 2, true, &EditStormTest::MoveShell, false},
        {"RotateShell", 2, true, &EditStormTest::RotateShell, false},
        {"ScaleShell", 1, true, &EditStormTest::ScaleShell, false},
        {"MirrorShell", 1, true, &EditStormTest::MirrorShell, false},
        {"NegateShell", 1, true, &EditStormTest::NegateShell, false},
        {"TransformShell", 1, true, &EditStormTest::TransformShell, false},
        {"CopyShell", 2, true, &EditStormTest::CopyShell, true},
        {"SetShellShape", 2, true, &EditStormTest::SetShellShape, false},
        {"KillShell", 2, true, &EditStormTest::KillShell, false},
        {"MakeGroup", 2, true, &EditStormTest::MakeGroup, true},
        {"KillGroup", 1, true, &EditStormTest::KillGroup, false},
        {"DeleteGroup", 1, true, &EditStormTest::DeleteGroup, false},
        {"CopyGroups", 1, true, &EditStormTest::CopyGroups, true},
        {"AddGroup", 3, true, &EditStormTest::AddGroup, false},
        {"ReleaseGroup", 2, true, &EditStormTest::ReleaseGroup, false},
        {"AddShell", 3, true, &EditStormTest::AddShell, false},
        {"ReleaseShell", 2, true, &EditStormTest::ReleaseShell, false},
        {"TransformGroup", 2, true, &EditStormTest::TransformGroup, false},
        {"SetAttribute", 6, true, &EditStormTest::SetAttribute, true},
        {"DeleteAttribute", 3, true, &EditStormTest::DeleteAttribute, false},
        {"ChangeAttribute", 4, true, &EditStormTest::ChangeAttribute, false},
        {"ChangeAttributeCount", 3, kChangeAttributeCounts, &EditStormTest::ChangeAttributeCount,
         false},
        {"Nop", 1, true, &EditStormTest::Nop, false},
        {"NonFinite", 2, kNonFiniteInputs, &EditStormTest::NonFinite, false, true},
        {"BadShapeKind", 1, kBadShapeKinds, &EditStormTest::BadShapeKind, false, true},
    };

    znModel* m_ = nullptr;
    std::string path_;
    Rng r_{0};
    std::vector<State> states_;
    int at_ = 0;
    std::string last_;
    int stepNo_ = 0;
    int edits_ = 0;
    int merges_ = 0;
    bool copied_ = false;
    bool failed_ = false;
    std::map<std::string, int> done_;  // edits that went through, by kind
    std::map<std::string, int> refused_;  // refusals, by kind
};

void EditStormTest::Run(std::uint64_t seed) {
    r_ = Rng(seed);
    last_ = Dump();
    states_ = {{Hash(last_), "start", false}};
    for (int i = 0; i < 3; ++i) {
        H().Open(m_, 0);
        Box(znVector(3.0 * i + 0.25, 0.25, 0.25));
        H().Close(m_);
        last_ = Dump();
        states_.push_back({Hash(last_), "box", false});
        ++at_;
    }
    ASSERT_EQ(topo::CheckInvariants(*m_), "");
    // The model is saved and read back twice on the way, in a binary and a text file.
    struct Reload {
        int after;  // edits
        int text;
        int order;
    };
    const Reload reloads[] = {{kEdits / 3, 0, 1}, {2 * kEdits / 3, 1, 0}};
    std::size_t reloaded = 0;
    while (edits_ < kEdits && !failed_) {
        Step();
        if (failed_) break;
        Wander();
        if (reloaded < std::size(reloads) && edits_ >= reloads[reloaded].after) {
            SaveAndReload(reloads[reloaded].text, reloads[reloaded].order);
            ++reloaded;
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    ASSERT_FALSE(failed_);
    // The storm may have stopped a few steps back from the end of the history.
    RedoAll();
    Check("the end of the storm");
    const std::string end = Dump();
    UndoAll();
    ASSERT_FALSE(failed_);
    RedoAll();
    ASSERT_FALSE(failed_);
    EXPECT_EQ(Dump(), end);
    Check("after undo and redo of everything");

    // Every kind of edit that is on went through at least once.
    std::string never;
    for (const Kind& k : kinds_)
        if (k.on && (k.refusedOnly ? refused_ : done_)[k.name] == 0) never += std::string(" ") + k.name;
    EXPECT_EQ(never, "") << "kinds that never went through";
    EXPECT_GT(merges_, 0);
}

TEST_F(EditStormTest, TenThousandEditsUndoRedoAndReloadExactly) {
    Run(20240611);
}

}  // namespace
