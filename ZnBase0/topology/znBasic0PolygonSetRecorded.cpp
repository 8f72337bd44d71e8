// An indexed polygon mesh to closed half-edge shells through the recorded Euler operations,
// for a model whose history must be able to take them back and bring them again. Discs and
// spheres go face by face (see FaceOrder), with records written as the operations would
// write them and elements made as the one-pass build makes them (see FaceByFaceBuild). Other
// meshes go the general way: the plan fixes every vertex's fan, so each new edge goes into
// the corner between the edges it lies between in the finished shell; the order keeps every
// operation's own walk short:
//   1. per shell one vertex (MVFS), and a spanning tree of its vertices, each vertex's edges
//      made in the order of its fan (MEV);
//   2. the edges that close handles (those neither in the tree nor in a spanning tree of the
//      loops across the other edges), each splitting a loop (MEF) or joining two (MEKR);
//   3. the other edges, loops farthest from the spanning tree's root first, each cutting off
//      exactly its loop (MEF), so that the walk of the operation is that loop's length;
//   4. any loop still sharing a face becomes a face of its own (MFKRH), and the faces of the
//      mesh's polygons get their surfaces.
// Points, curves and surfaces are new elements tied to their owners (MPT/TPT3, MCV/TCV3,
// MSF/TSF3); the shape element as the Euler module makes one (MSS, TTYSS, TSS).
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "znBasic0.h"
#include "znBasic0PolygonSetImpl.h"

using namespace znbasic0::polyset;

namespace {

// Per slot, in one place because the building and cutting orders meet the slots far apart:
// the slot of the same edge leaving the neighbour, the edge, the loop whose corner the slot
// is, and the block of the slot's vertex.
struct SlotFan {
    Index mate, edge, loop;
    Index start, count;
};

// A loop's corners lie one after another in the corner tables; its neighbours wrap.
Index LoopPrev(const Plan& p, Index c, Index l) {
    const Index st = p.loopStart[static_cast<std::size_t>(l)];
    return c > st ? c - 1 : st + p.loopCount[static_cast<std::size_t>(l)] - 1;
}
Index LoopNext(const Plan& p, Index c, Index l) {
    const Index st = p.loopStart[static_cast<std::size_t>(l)];
    return c + 1 < st + p.loopCount[static_cast<std::size_t>(l)] ? c + 1 : st;
}

// Where the made edges of loop l run, when they run in one piece short of the whole loop:
// the corner the run starts from and the first corner after it.
template <class Made>
std::pair<Index, Index> MadeRun(const Plan& p, Index l, Made made) {
    Index i = p.loopStart[static_cast<std::size_t>(l)];
    while (!made(i) || made(LoopPrev(p, i, l)))
        ++i;
    Index j = LoopNext(p, i, l);
    while (made(j))
        j = LoopNext(p, j, l);
    return {i, j};
}

// The order in which the recorded build makes a mesh face by face, when it can.
//
// Most meshes are discs and spheres, and those are made face by face: the first face of a
// shell from one vertex (MVFS, MEV round it, MEF to close it), every other face cut off the
// face still open, along the edges it shares with the faces made already (an MEV for each of
// its corners not made yet, then MEF). A face can be cut off when those edges run in one
// piece and none of its other corners is made, so that the made part stays a disc; a face
// that cannot waits until a neighbour's turn changes that. What is left open at the end is
// the shell's boundary, or, for a closed shell, its last face. A shell with more than one
// boundary, or with a handle, gets stuck on the way.
//
// The faces go in the mesh's own order wherever they can. Each one then mostly starts from
// the edge the one before it made, whose half-edges are already at the heads of their loop
// and vertex, so few marks are needed.
class FaceOrder {
  public:
    FaceOrder(const Plan& p, const Table<SlotFan>& slot, const Table<Index>& corner)
        : p_(p), slot_(slot), corner_(corner) {}

    // False when some shell cannot be made face by face.
    bool Find() {
        const std::size_t loops = p_.loopStart.size();
        const auto faces = static_cast<std::size_t>(p_.faceLoops);
        Table<char> bounded(static_cast<std::size_t>(p_.shells), 0);
        for (std::size_t l = faces; l < loops; ++l) {
            char& b = bounded[static_cast<std::size_t>(ShellOfLoop(static_cast<Index>(l)))];
            if (b != 0) return false;
            b = 1;
        }
        // Everything below works on corners, which lie face by face as the faces are met,
        // rather than on slots, which lie vertex by vertex.
        const std::size_t corners = p_.loopSlot.size();
        across_.resize(corners);
        loopOf_.resize(corners);
        for (std::size_t l = 0; l < loops; ++l) {
            for (Index c = p_.loopStart[l]; c < p_.loopStart[l] + p_.loopCount[l]; ++c) {
                const SlotFan& fan = slot_[static_cast<std::size_t>(p_.loopSlot[static_cast<std::size_t>(c)])];
                across_[static_cast<std::size_t>(c)] = corner_[static_cast<std::size_t>(fan.mate)];
                loopOf_[static_cast<std::size_t>(c)] = static_cast<Index>(l);
                // An edge with both sides in one loop is no edge to cut a face off along.
                if (slot_[static_cast<std::size_t>(fan.mate)].loop == static_cast<Index>(l)) return false;
            }
        }
        built_.assign(faces, 0);
        runs_.assign(faces, 0);
        madeCorners_.assign(faces, 0);
        state_.assign(faces, kPending);
        edgeMade_.assign(corners, 0);
        started_.assign(static_cast<std::size_t>(p_.shells), 0);
        order_.reserve(faces);
        for (Index l = 0; l < p_.faceLoops; ++l) {
            if (state_[static_cast<std::size_t>(l)] == kCut) continue;
            if (!Ready(l)) {
                state_[static_cast<std::size_t>(l)] = kWaiting;
                continue;
            }
            // On across each face's closing edge while the face there can follow, then to
            // the faces that waited, then on in the mesh's order.
            Index next = Cut(l);
            for (;;) {
                if (next != kNone && state_[static_cast<std::size_t>(next)] != kCut && Ready(next)) {
                    next = Cut(next);
                    continue;
                }
                if (waiting_.empty()) break;
                next = waiting_.back();
                waiting_.pop_back();
                if (state_[static_cast<std::size_t>(next)] != kWaiting) next = kNone;
            }
        }
        // Per closed shell one face is left, all of whose edges are made.
        last_.assign(static_cast<std::size_t>(p_.shells), kNone);
        for (Index l = 0; l < p_.faceLoops; ++l) {
            if (state_[static_cast<std::size_t>(l)] == kCut) continue;
            const auto s = static_cast<std::size_t>(ShellOfLoop(l));
            if (bounded[s] != 0 || last_[s] != kNone || built_[static_cast<std::size_t>(l)] != Count(l))
                return false;
            last_[s] = l;
        }
        for (std::size_t s = 0; s < last_.size(); ++s) {
            if (bounded[s] == 0 && last_[s] == kNone) return false;
        }
        return true;
    }

    // The faces in the order they are made, a shell's first face as -1 - its loop.
    const Table<Index>& Order() const { return order_; }
    // Per shell: the face closed last, or kNone for a shell with a boundary.
    const Table<Index>& Last() const { return last_; }
    // Per corner: the corner across its edge.
    const Table<Index>& Across() const { return across_; }

    Index ShellOfLoop(Index l) const {
        return p_.shellOf[static_cast<std::size_t>(p_.loopVertex[static_cast<std::size_t>(p_.loopStart[static_cast<std::size_t>(l)])])];
    }

  private:
    static constexpr char kPending = 0, kWaiting = 1, kCut = 2;

    Index Count(Index l) const { return p_.loopCount[static_cast<std::size_t>(l)]; }
    bool EdgeMade(Index c) const { return edgeMade_[static_cast<std::size_t>(c)] != 0; }

    // The made edges run in one piece, short of the whole loop, and no other corner is made.
    bool Ready(Index l) const {
        const auto i = static_cast<std::size_t>(l);
        if (built_[i] == 0) return started_[static_cast<std::size_t>(ShellOfLoop(l))] == 0;
        return built_[i] < Count(l) && runs_[i] == 1 && madeCorners_[i] == built_[i] + 1;
    }

    void Touch(Index l) {
        if (state_[static_cast<std::size_t>(l)] == kWaiting) waiting_.push_back(l);
    }

    void MakeVertex(Index v) {
        const Index b = p_.slotStart[static_cast<std::size_t>(v)];
        for (Index s = b; s < b + p_.slotCount[static_cast<std::size_t>(v)]; ++s) {
            const Index l = slot_[static_cast<std::size_t>(s)].loop;
            if (l >= p_.faceLoops) continue;
            ++madeCorners_[static_cast<std::size_t>(l)];
            Touch(l);
        }
    }

    // A made edge joins the runs of made edges on either side of it in each of its loops.
    void MakeEdge(Index corner) {
        const Index other = across_[static_cast<std::size_t>(corner)];
        edgeMade_[static_cast<std::size_t>(corner)] = 1;
        edgeMade_[static_cast<std::size_t>(other)] = 1;
        for (const Index c : {corner, other}) {
            const Index l = loopOf_[static_cast<std::size_t>(c)];
            if (l >= p_.faceLoops) continue;
            const auto i = static_cast<std::size_t>(l);
            ++built_[i];
            runs_[i] += 1 - (EdgeMade(LoopPrev(p_, c, l)) ? 1 : 0) - (EdgeMade(LoopNext(p_, c, l)) ? 1 : 0);
            Touch(l);
        }
    }

    // Cuts the face off and returns the face loop across the edge that closed it, or kNone.
    Index Cut(Index l) {
        state_[static_cast<std::size_t>(l)] = kCut;
        const Index st = p_.loopStart[static_cast<std::size_t>(l)], end = st + Count(l);
        if (built_[static_cast<std::size_t>(l)] == 0) {
            started_[static_cast<std::size_t>(ShellOfLoop(l))] = 1;
            order_.push_back(-1 - l);
            for (Index c = st; c < end; ++c)
                MakeVertex(p_.loopVertex[static_cast<std::size_t>(c)]);
            for (Index c = st; c < end; ++c)
                MakeEdge(c);
            return AcrossFace(st);
        }
        order_.push_back(l);
        const auto [i, j] = MadeRun(p_, l, [&](Index c) { return EdgeMade(c); });
        for (Index c = LoopNext(p_, j, l); c != i; c = LoopNext(p_, c, l))
            MakeVertex(p_.loopVertex[static_cast<std::size_t>(c)]);
        for (Index c = j; c != i; c = LoopNext(p_, c, l))
            MakeEdge(c);
        return AcrossFace(j);
    }

    Index AcrossFace(Index c) const {
        const Index l = loopOf_[static_cast<std::size_t>(across_[static_cast<std::size_t>(c)])];
        return l < p_.faceLoops ? l : kNone;
    }

    const Plan& p_;
    const Table<SlotFan>& slot_;
    const Table<Index>& corner_;
    Table<Index> across_, loopOf_;
    // Per face loop: its made edges, the pieces they run in, its corners whose vertex is made.
    Table<Index> built_, runs_, madeCorners_;
    // Per corner: whether its edge is made.
    Table<char> edgeMade_;
    Table<char> state_, started_;
    Table<Index> order_, last_;
    std::vector<Index> waiting_;
};

// Room in the open step's record list for about all the records a build makes, grown once:
// grown record by record it moves millions of handles several times over. An edge makes at
// most seven records (a tree edge: two marks, MEV, its point made and tied, its curve made
// and tied; any other: three marks, MEF or MEKR, its curve made and tied), a loop two (its
// surface made and tied); handles and shells add a few, which growing takes as usual. The
// spare room goes back when the step closes.
void ReserveRecords(znModel* model, std::int64_t edges, std::int64_t loops) {
    znHistory* history = model->History();
    if (history == nullptr || history->State() != znHistory::kOpen || history->Current() == nullptr) return;
    znRecordList& records = history->Current()->Records();
    const std::int64_t wanted = records.Size() + 7 * edges + 2 * loops;
    if (wanted > std::numeric_limits<std::int32_t>::max()) return;
    try {
        records.ReserveExactly(static_cast<std::int32_t>(wanted));
    } catch (const znErrNoMemory&) {
        // Room that cannot be had at once may still come record by record.
    }
}

// Takes the records written to the open step since it was made back out again, unless the
// build that wrote them is kept.
class WrittenRecords {
  public:
    explicit WrittenRecords(znHistory* history)
        : list_(history != nullptr && history->State() == znHistory::kOpen && history->Current() != nullptr
                    ? &history->Current()->Records()
                    : nullptr),
          size_(list_ != nullptr ? list_->Size() : 0) {}
    ~WrittenRecords() {
        if (list_ != nullptr && !kept_) list_->SetSize(size_);
    }
    WrittenRecords(const WrittenRecords&) = delete;
    WrittenRecords& operator=(const WrittenRecords&) = delete;

    void Keep() { kept_ = true; }

  private:
    znRecordList* list_;
    std::int32_t size_;
    bool kept_ = false;
};

// The face-by-face build (see FaceOrder) without running its Euler operations one at a time.
// The operations are followed on index tables instead, the new elements numbered in the order
// the operations would make them, and each operation's records are written as the operation
// itself writes them. The elements are then made kind by kind, numbered and linked as the
// one-pass build makes them, with the links, heads and ids the operations would have left.
// Undo runs the records' inverses on these elements, and redo makes them again through the
// operations themselves, so the two must agree exactly; the operations' own steps are
// mirrored below one by one for that reason. Checks the operations make are left out: the
// face order has shown that every step finds what it needs.
//
// Made so, the elements lie kind by kind in memory, and the build touches each once or twice
// rather than in every operation around it, with a check and a lookup each time: about half
// the time the operations take.
class FaceByFaceBuild {
  public:
    FaceByFaceBuild(znModel* model, const Plan& p, const FaceOrder& order, const znPolygon& mesh, int kind)
        : model_(model), history_(model->History()), p_(p), order_(order), mesh_(mesh), kind_(kind & 7) {}

    znArray<znSs*> Run(znArray<znPoint*>& pointsOut) {
        znbasic0::CheckRecordable(model_, ZN_OP_MVFS);
        const auto points = static_cast<Index>(p_.slotStart.size());
        const auto loops = static_cast<Index>(p_.loopStart.size());
        const auto edges = static_cast<Index>(p_.edgeSlot.size());
        const std::int64_t extra = 3 * std::int64_t{points} + 2 * std::int64_t{loops} + 4 * std::int64_t{edges} +
                                   2 * std::int64_t{p_.shells} + p_.faceLoops;
        CheckedCount(extra);
        ReserveRecords(model_, edges, loops);

        MadeElements made(model_, p_.shells, loops, edges, points);
        BulkNumbering numbering(model_, extra);
        WrittenRecords written(history_);
        // The ids the operations would give: each kind's next ones, in the order made.
        const std::pair<int, std::int64_t> counts[] = {
            {ZN_KIND_SHELL, p_.shells}, {ZN_KIND_SS, p_.shells},     {ZN_KIND_FACE, loops},
            {ZN_KIND_LOOP, loops},      {ZN_KIND_EDGE, edges},       {ZN_KIND_HALF_EDGE, 2 * std::int64_t{edges}},
            {ZN_KIND_VERTEX, points},   {ZN_KIND_SURFACE, p_.faceLoops}, {ZN_KIND_CURVE, edges},
            {ZN_KIND_PT_DATA, points},  {ZN_KIND_POINT, points}};
        for (const auto& [kind, count] : counts) {
            base_[kind] = numbering.Last(kind);
            if (base_[kind] + count > INT_MAX) throw znErrOverflow(znbasic0::kTopo, znbasic0::kLineNoNextId);
        }

        half_.reserve(2 * static_cast<std::size_t>(edges));
        edgeShell_.reserve(static_cast<std::size_t>(edges));
        edgeFirst_.reserve(static_cast<std::size_t>(edges));
        edgeSecond_.reserve(static_cast<std::size_t>(edges));
        faceShell_.reserve(static_cast<std::size_t>(loops));
        loopHead_.reserve(static_cast<std::size_t>(loops));
        vertexShell_.reserve(static_cast<std::size_t>(points));
        vertexHead_.reserve(static_cast<std::size_t>(points));
        vertexPoint_.reserve(static_cast<std::size_t>(points));
        surfaceFace_.reserve(static_cast<std::size_t>(p_.faceLoops));
        madeShell_.assign(static_cast<std::size_t>(p_.shells), kNone);
        cornerHalf_.assign(p_.loopSlot.size(), kNone);
        made_ = &made;

        for (const Index entry : order_.Order()) {
            if (entry < 0) {
                const Index l = -1 - entry;
                TieSurface(FirstFace(l, order_.ShellOfLoop(l)));
            } else {
                TieSurface(CutOffFace(entry));
            }
        }
        // A closed shell's last face is the one left open; a shell with a boundary leaves
        // its boundary open, and that face has no surface.
        for (const Index last : order_.Last()) {
            if (last != kNone) TieSurface(Half(cornerHalf_[static_cast<std::size_t>(p_.loopStart[static_cast<std::size_t>(last)])]).loop);
        }
        Drop(cornerHalf_);
        // Two half-edges an edge, as the ids above were checked for: the first MEV of a shell
        // takes its lone half-edge for the new edge.
        ZN_ASSERT(half_.size() == 2 * static_cast<std::size_t>(edges), "znBasic0Gen", 310);

        znArray<znSs*> result = Make(made, numbering, pointsOut);
        written.Keep();
        return result;
    }

  private:
    // A half-edge as the operations leave it: its neighbours in its loop, its loop (the
    // index of its face, as each operation makes one face with one loop), vertex and edge.
    struct HalfLinks {
        Index next, prev, loop, vertex, edge;
    };

    HalfLinks& Half(Index h) { return half_[static_cast<std::size_t>(h)]; }
    int Id(int kind, Index i) const { return base_[kind] + i + 1; }
    int HalfId(Index h) const { return Id(ZN_KIND_HALF_EDGE, h); }

    Index NewHalf() {
        half_.push_back({kNone, kNone, kNone, kNone, kNone});
        return static_cast<Index>(half_.size() - 1);
    }
    Index NewShell() { return shells_++; }
    Index NewFace(Index shell) {
        faceShell_.push_back(shell);
        loopHead_.push_back(kNone);
        return static_cast<Index>(faceShell_.size() - 1);
    }
    Index NewEdge(Index shell) {
        edgeShell_.push_back(shell);
        edgeFirst_.push_back(kNone);
        edgeSecond_.push_back(kNone);
        return static_cast<Index>(edgeShell_.size() - 1);
    }
    Index NewVertex(Index shell) {
        vertexShell_.push_back(shell);
        vertexHead_.push_back(kNone);
        return static_cast<Index>(vertexShell_.size() - 1);
    }

    // The operations' insertion of a half-edge of the edge into the loop at the vertex: a new
    // one ringing to itself when at is none, at itself when it has no edge, otherwise the
    // spare linked in just before at.
    Index AddHalf(Index loop, Index edge, Index vertex, Index at, bool first, Index spare) {
        Index he = spare;
        if (at == kNone) {
            Half(he).next = Half(he).prev = he;
        } else if (Half(at).edge == kNone) {
            he = at;
        } else {
            const Index before = Half(at).prev;
            Half(he).prev = before;
            Half(he).next = at;
            Half(before).next = he;
            Half(at).prev = he;
        }
        HalfLinks& h = Half(he);
        h.loop = loop;
        h.edge = edge;
        h.vertex = vertex;
        if (edge != kNone) (first ? edgeFirst_ : edgeSecond_)[static_cast<std::size_t>(edge)] = he;
        return he;
    }

    void ExchangeSuccessors(Index x, Index y) {
        const Index sx = Half(x).next, sy = Half(y).next;
        Half(x).next = sy;
        Half(sy).prev = x;
        Half(y).next = sx;
        Half(sx).prev = y;
    }

    // MVFS: half-edge, shell, face with its loop and vertex, numbered in that order.
    Index Mvfs() {
        const Index spare = NewHalf();
        const Index s = NewShell();
        const Index f = NewFace(s);
        const Index v = NewVertex(s);
        const Index he = AddHalf(f, kNone, v, kNone, true, spare);
        vertexHead_[static_cast<std::size_t>(v)] = he;
        loopHead_[static_cast<std::size_t>(f)] = he;
        history_->AddMvfs(HalfId(he), Id(ZN_KIND_SHELL, s), Id(ZN_KIND_FACE, f), Id(ZN_KIND_LOOP, f),
                          Id(ZN_KIND_VERTEX, v));
        return he;
    }

    // MEV at he, which heads its loop and vertex.
    void Mev(Index he) {
        const Index v = Half(he).vertex, loop = Half(he).loop;
        const Index s = vertexShell_[static_cast<std::size_t>(v)];
        const Index e = NewEdge(s);
        const Index nv = NewVertex(s);
        const Index spare1 = Half(he).edge != kNone ? NewHalf() : kNone;
        const Index spare2 = NewHalf();
        const Index h1 = AddHalf(loop, e, v, he, true, spare1);
        const Index h2 = AddHalf(loop, e, nv, he, false, spare2);
        loopHead_[static_cast<std::size_t>(loop)] = h2;
        vertexHead_[static_cast<std::size_t>(v)] = h1;
        vertexHead_[static_cast<std::size_t>(nv)] = h2;
        history_->AddMev(HalfId(he), HalfId(h2), HalfId(h1), Id(ZN_KIND_EDGE, e), Id(ZN_KIND_VERTEX, nv));
    }

    // MEF from a, which heads its loop and vertex, to b, which heads its vertex: the
    // half-edges from a up to b go to the new face.
    void Mef(Index a, Index b) {
        const Index va = Half(a).vertex, vb = Half(b).vertex, la = Half(a).loop;
        const Index s = vertexShell_[static_cast<std::size_t>(va)];
        const Index nf = NewFace(s);
        const Index ne = NewEdge(s);
        const Index spare1 = Half(a).edge != kNone ? NewHalf() : kNone;
        const Index spare2 = Half(b).edge != kNone || b == a ? NewHalf() : kNone;
        for (Index x = a; x != b; x = Half(x).next)
            Half(x).loop = nf;
        const Index h1 = AddHalf(la, ne, va, a, true, spare1);
        const Index h2 = AddHalf(nf, ne, vb, b, false, spare2);
        ExchangeSuccessors(h1, h2);
        loopHead_[static_cast<std::size_t>(la)] = h1;
        loopHead_[static_cast<std::size_t>(nf)] = h2;
        vertexHead_[static_cast<std::size_t>(va)] = h1;
        vertexHead_[static_cast<std::size_t>(vb)] = h2;
        history_->AddMef(HalfId(a), HalfId(b), HalfId(h1), HalfId(h2), Id(ZN_KIND_FACE, nf), Id(ZN_KIND_LOOP, nf),
                         Id(ZN_KIND_EDGE, ne));
    }

    // The marks that put a half-edge at the head of its loop or of its vertex's half-edges,
    // made only where it is not there already.
    void LeadLoop(Index h) {
        Index& head = loopHead_[static_cast<std::size_t>(Half(h).loop)];
        if (head == h) return;
        history_->AddMrkhflp(HalfId(h), HalfId(head));
        head = h;
    }
    void LeadVertex(Index h) {
        Index& head = vertexHead_[static_cast<std::size_t>(Half(h).vertex)];
        if (head == h) return;
        history_->AddMrkhfvx(HalfId(h), HalfId(head));
        head = h;
    }

    // The point of vertex v (each vertex gets its point as it is made, so the point has the
    // vertex's place in the order), made now: its record keeps a copy of it.
    void TiePoint(Index v, Index meshPoint) {
        znPoint* pt = NewPoint(mesh_.Points()[meshPoint], model_->Tolerance());
        made_->points.push_back(pt);
        vertexPoint_.push_back(meshPoint);
        history_->AddMpt(Id(ZN_KIND_POINT, v), Id(ZN_KIND_PT_DATA, v), pt);
        history_->AddTpt3(Id(ZN_KIND_VERTEX, v), Id(ZN_KIND_POINT, v));
    }
    // Likewise each edge gets its curve, and the curve has the edge's place.
    void TieCurve(Index e) {
        history_->AddMcv(Id(ZN_KIND_CURVE, e), 0, &blankCurve_);
        history_->AddTcv3(Id(ZN_KIND_EDGE, e), Id(ZN_KIND_CURVE, e));
    }
    void TieSurface(Index f) {
        const auto sf = static_cast<Index>(surfaceFace_.size());
        surfaceFace_.push_back(f);
        history_->AddMsf(Id(ZN_KIND_SURFACE, sf), 0, &blankSurface_);
        history_->AddTsf3(Id(ZN_KIND_FACE, f), Id(ZN_KIND_SURFACE, sf));
    }

    // The half-edges of corner c's edge: h on the corner's side, m across.
    void MadeCorner(Index c, Index h, Index m) {
        cornerHalf_[static_cast<std::size_t>(c)] = h;
        cornerHalf_[static_cast<std::size_t>(order_.Across()[static_cast<std::size_t>(c)])] = m;
    }

    // MEV at the head of its loop and vertex, the new vertex that of corner c, whose edge
    // the half-edge back is the corner's: the next MEV or the MEF goes on from it.
    Index MevCorner(Index at, Index c) {
        LeadLoop(at);
        LeadVertex(at);
        const Index v = Half(at).vertex, loop = Half(at).loop;
        Mev(at);
        const Index out = vertexHead_[static_cast<std::size_t>(v)];
        const Index back = loopHead_[static_cast<std::size_t>(loop)];
        MadeCorner(c, back, out);
        TiePoint(Half(back).vertex, p_.loopVertex[static_cast<std::size_t>(c)]);
        TieCurve(Half(out).edge);
        return back;
    }

    // MEF from a to b, the new loop's half-edge that of corner c; returns the new face.
    Index MefCorner(Index a, Index b, Index c) {
        LeadLoop(a);
        LeadVertex(a);
        LeadVertex(b);
        const Index va = Half(a).vertex, vb = Half(b).vertex;
        Mef(a, b);
        const Index inner = vertexHead_[static_cast<std::size_t>(vb)];
        MadeCorner(c, inner, vertexHead_[static_cast<std::size_t>(va)]);
        TieCurve(Half(inner).edge);
        return Half(inner).loop;
    }

    // A shell's first face: from its first corner round backwards, so that the loop MEF
    // cuts off runs the face's way. The shell's shape element comes with its first vertex.
    Index FirstFace(Index l, Index planShell) {
        const Index st = p_.loopStart[static_cast<std::size_t>(l)];
        const Index n = p_.loopCount[static_cast<std::size_t>(l)];
        Index at = Mvfs();
        const Index s = shells_ - 1;
        madeShell_[static_cast<std::size_t>(planShell)] = s;
        const Index first = Half(at).vertex;
        TiePoint(first, p_.loopVertex[static_cast<std::size_t>(st)]);
        history_->AddMss(Id(ZN_KIND_SS, s));
        if (kind_ != 0) history_->AddTtyss(Id(ZN_KIND_SS, s), kind_);
        history_->AddTss(Id(ZN_KIND_SHELL, s), Id(ZN_KIND_SS, s));
        for (Index c = st + n - 1; c > st; --c)
            at = MevCorner(at, c);
        return MefCorner(at, vertexHead_[static_cast<std::size_t>(first)], st);
    }

    // A face cut off the open one along its run of made edges, from corner i to corner j:
    // the corners after j up to i are made (MEV back from i), then the edge from j closes it.
    Index CutOffFace(Index l) {
        const auto [i, j] =
            MadeRun(p_, l, [&](Index c) { return cornerHalf_[static_cast<std::size_t>(c)] != kNone; });
        const Index b = Half(cornerHalf_[static_cast<std::size_t>(LoopPrev(p_, j, l))]).next;
        Index a = cornerHalf_[static_cast<std::size_t>(i)];
        for (Index c = LoopPrev(p_, i, l); c != j; c = LoopPrev(p_, c, l))
            a = MevCorner(a, c);
        return MefCorner(a, b, j);
    }

    // The elements, kind by kind in the order the operations would make them, stamped as
    // the operations stamp them, then linked as they left them.
    znArray<znSs*> Make(MadeElements& made, BulkNumbering& numbering, znArray<znPoint*>& pointsOut) {
        for (Index s = 0; s < shells_; ++s) {
            made.shells.push_back(new znShell(model_));
            numbering.Number<ZN_KIND_SHELL>(made.shells.back());
            made.shells.back()->Stamp();
        }
        for (Index s = 0; s < shells_; ++s) {
            made.ss.push_back(new znSs(model_));
            made.ss.back()->SetShapeKind(kind_);
            numbering.Number<ZN_KIND_SS>(made.ss.back());
        }
        for (const Index s : faceShell_) {
            made.faces.push_back(new znFace(made.shells[static_cast<std::size_t>(s)]));
            numbering.Number<ZN_KIND_FACE>(made.faces.back());
            made.faces.back()->Stamp();
        }
        for (znFace* face : made.faces) {
            made.loops.push_back(new znLoop(face));
            numbering.Number<ZN_KIND_LOOP>(made.loops.back());
        }
        for (const Index s : edgeShell_) {
            made.edges.push_back(new znEdge(made.shells[static_cast<std::size_t>(s)]));
            numbering.Number<ZN_KIND_EDGE>(made.edges.back());
            made.edges.back()->Stamp();
        }
        for (std::size_t h = 0; h < half_.size(); ++h) {
            made.halves.push_back(new znHalfEdge);
            numbering.Number<ZN_KIND_HALF_EDGE>(made.halves.back());
        }
        for (const Index s : vertexShell_) {
            made.vertices.push_back(new znVertex(made.shells[static_cast<std::size_t>(s)]));
            numbering.Number<ZN_KIND_VERTEX>(made.vertices.back());
            made.vertices.back()->Stamp();
        }
        for (const Index f : surfaceFace_)
            MakeOwnedSurface(model_, numbering, made.faces[static_cast<std::size_t>(f)]);
        for (znEdge* edge : made.edges)
            MakeOwnedCurve(model_, numbering, edge);
        NumberPoints(model_, numbering, made.points);
        numbering.Flush();
        znArray<znSs*> out(p_.shells);
        znArray<znPoint*> pointsMade(static_cast<std::int32_t>(p_.slotStart.size()));
        made.Commit();

        const auto halfAt = [&](Index h) { return made.halves[static_cast<std::size_t>(h)]; };
        for (std::size_t h = 0; h < half_.size(); ++h) {
            const HalfLinks& links = half_[h];
            znHalfEdge* he = made.halves[h];
            he->SetNext(halfAt(links.next));
            he->SetPrev(halfAt(links.prev));
            he->SetLoop(made.loops[static_cast<std::size_t>(links.loop)]);
            he->SetVertex(made.vertices[static_cast<std::size_t>(links.vertex)]);
            if (links.edge != kNone) he->SetEdge(made.edges[static_cast<std::size_t>(links.edge)]);
        }
        for (std::size_t e = 0; e < made.edges.size(); ++e)
            made.edges[e]->SetHalfEdges(halfAt(edgeFirst_[e]), halfAt(edgeSecond_[e]));
        for (std::size_t f = 0; f < made.faces.size(); ++f) {
            made.loops[f]->SetFirstHalfEdge(halfAt(loopHead_[f]));
            made.faces[f]->SetOuterLoop(made.loops[f]);
        }
        for (std::size_t v = 0; v < made.vertices.size(); ++v) {
            znVertex* vertex = made.vertices[v];
            znPoint* pt = made.points[v];
            vertex->SetHalfEdge(halfAt(vertexHead_[v]));
            vertex->SetPoint(pt);
            pt->SetLink(vertex);
            pointsMade[vertexPoint_[v]] = pt;
        }
        for (std::size_t s = 0; s < made.shells.size(); ++s) {
            made.shells[s]->SetShape(made.ss[s]);
            made.ss[s]->SetShell(made.shells[s]);
        }
        for (Index s = 0; s < p_.shells; ++s)
            out[s] = made.ss[static_cast<std::size_t>(madeShell_[static_cast<std::size_t>(s)])];
        pointsOut = pointsMade;
        return out;
    }

    znModel* model_;
    znHistory* history_;
    const Plan& p_;
    const FaceOrder& order_;
    const znPolygon& mesh_;
    const int kind_;
    MadeElements* made_ = nullptr;
    std::array<int, 64> base_{};
    const znCurve blankCurve_;
    const znSurface blankSurface_;

    Table<HalfLinks> half_;
    Index shells_ = 0;
    Table<Index> faceShell_, loopHead_;
    Table<Index> edgeShell_, edgeFirst_, edgeSecond_;
    Table<Index> vertexShell_, vertexHead_, vertexPoint_;
    Table<Index> surfaceFace_;
    // Per shell of the plan, the shell in the order made.
    Table<Index> madeShell_;
    // Per corner: the half-edge of its edge on its side, kNone while the edge is not made.
    Table<Index> cornerHalf_;
};

class RecordedBuild {
  public:
    RecordedBuild(znBasic0& basic, znModel* model, const Plan& p, const znPolygon& mesh, int kind)
        : b_(basic), model_(model), p_(p), mesh_(mesh), kind_(kind) {}

    znArray<znSs*> Run(znArray<znPoint*>& pointsOut) {
        Prepare();
        {
            FaceOrder order(p_, slot_, corner_);
            if (order.Find()) return FaceByFaceBuild(model_, p_, order, mesh_, kind_).Run(pointsOut);
        }
        const Index points = static_cast<Index>(p_.slotStart.size());
        // Room in the element table for everything at once, as the one-pass build makes it.
        const std::int64_t loops = static_cast<std::int64_t>(p_.loopStart.size());
        const std::int64_t edges = static_cast<std::int64_t>(p_.edgeSlot.size());
        model_->ElementTable()->Resize(
            0, nullptr, nullptr, CheckedCount(4 * std::int64_t{points} + 2 * loops + 5 * edges));
        ReserveRecords(model_, edges, loops);
        points_ = znArray<znPoint*>(points);
        znArray<znSs*> result;
        for (Index v = 0; v < points; ++v) {
            if (vertex_[static_cast<std::size_t>(v)] == nullptr) result.Append(Tree(v));
        }
        PlanLoops();
        for (Index e = 0; e < static_cast<Index>(p_.edgeSlot.size()); ++e) {
            if (kindOf_[static_cast<std::size_t>(e)] == kHandle) Join(p_.edgeSlot[static_cast<std::size_t>(e)]);
        }
        for (auto it = cutSlots_.rbegin(); it != cutSlots_.rend(); ++it)
            CutOff(*it);
        Finish(result);
        pointsOut = points_;
        return result;
    }

  private:
    static constexpr char kTree = 1, kDual = 2, kHandle = 3;
    // Fans of more slots than this find their made neighbours through an ordered set.
    static constexpr Index kScanned = 32;

    void Prepare() {
        const std::size_t slots = p_.neighbour.size();
        const auto points = p_.slotStart.size();
        out_.assign(slots, nullptr);
        vertex_.assign(points, nullptr);
        slot_.resize(slots);
        for (std::size_t v = 0; v < points; ++v) {
            for (Index s = p_.slotStart[v]; s < p_.slotStart[v] + p_.slotCount[v]; ++s)
                slot_[static_cast<std::size_t>(s)] = {kNone, p_.slotEdge[static_cast<std::size_t>(s)], kNone,
                                                      p_.slotStart[v], p_.slotCount[v]};
        }
        for (std::size_t s = 0; s < slots; ++s) {
            if (p_.slotSide[s] == 0) continue;
            const Index first = p_.edgeSlot[static_cast<std::size_t>(p_.slotEdge[s])];
            slot_[s].mate = first;
            slot_[static_cast<std::size_t>(first)].mate = static_cast<Index>(s);
        }
        corner_.resize(slots);
        for (std::size_t l = 0; l < p_.loopStart.size(); ++l) {
            for (Index c = p_.loopStart[l]; c < p_.loopStart[l] + p_.loopCount[l]; ++c) {
                const auto s = static_cast<std::size_t>(p_.loopSlot[static_cast<std::size_t>(c)]);
                slot_[s].loop = static_cast<Index>(l);
                corner_[s] = c;
            }
        }
        kindOf_.assign(p_.edgeSlot.size(), 0);
    }

    Index Mate(Index slot) const { return slot_[static_cast<std::size_t>(slot)].mate; }

    // The half-edge leaving the slot's vertex in the corner the slot's edge goes into: that of
    // the nearest made slot before it in the fan, or the vertex's lone half-edge.
    znHalfEdge* Before(Index slot) const {
        const SlotFan& fan = slot_[static_cast<std::size_t>(slot)];
        const Index b = fan.start, m = fan.count;
        const Index i = slot - b;
        if (m > kScanned) {
            const auto found = made_.find(b);
            if (found == made_.end() || found->second.empty()) return lone_;
            const std::set<Index>& set = found->second;
            auto it = set.lower_bound(i);
            const Index j = it == set.begin() ? *set.rbegin() : *--it;
            return out_[static_cast<std::size_t>(b + j)];
        }
        for (Index k = 1; k < m; ++k) {
            const Index j = i - k >= 0 ? i - k : i - k + m;
            if (znHalfEdge* h = out_[static_cast<std::size_t>(b + j)]) return h;
        }
        return lone_;
    }

    void SetOut(Index slot, znHalfEdge* h) {
        out_[static_cast<std::size_t>(slot)] = h;
        const SlotFan& fan = slot_[static_cast<std::size_t>(slot)];
        if (fan.count > kScanned) made_[fan.start].insert(slot - fan.start);
    }

    // The ties skip the refresh of the faces around: none of the shell's faces has a
    // surface before step 4 and nothing has cached geometry of them (the surfaces of step 4
    // are tied as nothing looks at them), so there is nothing to drop, only millions of
    // faces to walk.
    void TiePoint(znVertex* vertex, Index v) {
        auto pt = std::make_unique<znPoint>(new znPtData(mesh_.Points()[v]), model_->Tolerance());
        b_.Mpt(pt.get(), model_);
        znPoint* tied = pt.release();
        b_.Tpt3AfterDetach(vertex, tied);
        vertex_[static_cast<std::size_t>(v)] = vertex;
        points_[v] = tied;
    }

    void TieCurve(znEdge* edge) {
        auto cv = std::make_unique<znCurve>();
        b_.Mcv(cv.get(), model_);
        b_.Tcv3AfterDetach(edge, cv.release());
    }

    // The marks that put a half-edge at the head of its loop or of its vertex's half-edges,
    // made only where it is not there already (where the mark would record nothing).
    void LeadLoop(znHalfEdge* h) {
        if (h->Loop()->FirstHalfEdge() != h) b_.Mrkhflp(h);
    }
    void LeadVertex(znHalfEdge* h) {
        if (h->Vertex()->HalfEdge() != h) b_.Mrkhfvx(h);
    }

    void TieSurface(znFace* face) {
        auto sf = std::make_unique<znSurface>();
        b_.Msf(sf.get(), model_);
        b_.Tsf3AfterDetach(face, sf.release());
    }

    // Step 1 for the shell of vertex root: its shape element.
    znSs* Tree(Index root) {
        znHalfEdge* he = b_.Mvfs(model_);
        TiePoint(he->Vertex(), root);
        znSs* ss = b_.Mss(model_);
        b_.Ttyss(ss, kind_);
        b_.Tss(he->Vertex()->Shell(), ss);
        lone_ = he;
        std::vector<Index> queue{root};
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const Index u = queue[q];
            const Index b = p_.slotStart[static_cast<std::size_t>(u)];
            const Index m = p_.slotCount[static_cast<std::size_t>(u)];
            // From the edge that reached u, so that each new edge follows the one made before.
            Index start = 0;
            while (start < m && out_[static_cast<std::size_t>(b + start)] == nullptr)
                ++start;
            if (start == m) start = 0;
            // The fan from start round to just before it, wrapping without a division.
            for (Index k = 0, s = b + start; k < m; ++k, s = s + 1 < b + m ? s + 1 : b) {
                const Index w = p_.neighbour[static_cast<std::size_t>(s)];
                if (vertex_[static_cast<std::size_t>(w)] != nullptr) continue;
                znHalfEdge* at = Before(s);
                LeadLoop(at);
                LeadVertex(at);
                b_.Mev(at);
                znVertex* uv = vertex_[static_cast<std::size_t>(u)];
                znHalfEdge* h1 = uv->HalfEdge();
                znHalfEdge* h2 = at->Loop()->FirstHalfEdge();
                SetOut(s, h1);
                SetOut(Mate(s), h2);
                kindOf_[static_cast<std::size_t>(slot_[static_cast<std::size_t>(s)].edge)] = kTree;
                TiePoint(h2->Vertex(), w);
                TieCurve(h1->Edge());
                queue.push_back(w);
            }
            lone_ = nullptr;
        }
        return ss;
    }

    // The spanning tree of the loops across the edges outside the vertex tree, from the
    // first loop of each shell; edges outside both trees close handles.
    void PlanLoops() {
        const std::size_t loops = p_.loopStart.size();
        Table<char> seen(loops, 0);
        loopOrder_.reserve(loops);
        cutSlots_.reserve(loops);
        for (std::size_t root = 0; root < loops; ++root) {
            if (seen[root]) continue;
            seen[root] = 1;
            std::size_t q = loopOrder_.size();
            loopOrder_.push_back(static_cast<Index>(root));
            for (; q < loopOrder_.size(); ++q) {
                const auto f = static_cast<std::size_t>(loopOrder_[q]);
                for (Index c = p_.loopStart[f]; c < p_.loopStart[f] + p_.loopCount[f]; ++c) {
                    const Index s = p_.loopSlot[static_cast<std::size_t>(c)];
                    const auto e = static_cast<std::size_t>(slot_[static_cast<std::size_t>(s)].edge);
                    if (kindOf_[e] != 0) continue;
                    const Index across = Mate(s);
                    const auto g = static_cast<std::size_t>(slot_[static_cast<std::size_t>(across)].loop);
                    if (seen[g]) continue;
                    seen[g] = 1;
                    kindOf_[e] = kDual;
                    cutSlots_.push_back(across);
                    loopOrder_.push_back(static_cast<Index>(g));
                }
            }
        }
        for (char& k : kindOf_) {
            if (k == 0) k = kHandle;
        }
    }

    // Step 3: the edge of the slot closes the slot's loop, whose other edges are all made.
    void CutOff(Index slot) {
        const Index mate = Mate(slot);
        znHalfEdge* a = Before(mate);
        znHalfEdge* b = Before(slot);
        if (a->Loop() != b->Loop()) {
            Join(slot);
            return;
        }
        Split(a, b, mate, slot);
    }

    // A new edge between the corners of a and b, made by make (MEF or MEKR) once a leads its
    // loop and both lead their vertices.
    template <class Make>
    void Connect(znHalfEdge* a, znHalfEdge* b, Index slotA, Index slotB, Make make) {
        LeadLoop(a);
        LeadVertex(a);
        LeadVertex(b);
        znVertex* va = a->Vertex();
        znVertex* vb = b->Vertex();
        make(a, b);
        SetOut(slotA, va->HalfEdge());
        SetOut(slotB, vb->HalfEdge());
        TieCurve(va->HalfEdge()->Edge());
    }

    // MEF from the corner of a to that of b: the loop from a to b is the new one.
    void Split(znHalfEdge* a, znHalfEdge* b, Index slotA, Index slotB) {
        Connect(a, b, slotA, slotB, [&](znHalfEdge* x, znHalfEdge* y) { b_.Mef(x, y); });
    }

    // The edge of the slot wherever its corners lie: in one loop it splits it, in two loops
    // of one face it joins them, and two faces become one first.
    void Join(Index slot) {
        const Index mate = Mate(slot);
        znHalfEdge* a = Before(slot);
        znHalfEdge* b = Before(mate);
        if (a->Loop() == b->Loop()) {
            Split(a, b, slot, mate);
            return;
        }
        if (a->Face() != b->Face()) {
            znFace* fa = a->Face();
            znFace* fb = b->Face();
            if (fb->LoopRing()->Next() != nullptr) std::swap(fa, fb);
            // With rings on both, those of the face that goes move over first.
            while (fb->LoopRing()->Next() != nullptr) {
                znLoop* ring = fb->LoopRing() != fb->OuterLoop() ? fb->LoopRing() : fb->LoopRing()->Next();
                b_.Mrklp(ring);
                b_.Ringmv(ring, fa, nullptr);
            }
            b_.Mrkfc(fb, 0);
            b_.Kfmrh(fa, fb->OuterLoop());
            ringsMade_ = true;
        }
        // The loop that goes must not be the face's outer one, and must head the face's ring.
        Index pSlot = slot, qSlot = mate;
        if (b->Loop() == b->Face()->OuterLoop()) {
            std::swap(a, b);
            std::swap(pSlot, qSlot);
        }
        b_.Mrklp(b->Loop());
        LeadLoop(b);
        Connect(a, b, pSlot, qSlot, [&](znHalfEdge* x, znHalfEdge* y) { b_.Mekr(x, y); });
    }

    // Step 4.
    void Finish(const znArray<znSs*>& shells) {
        // Only KFMRH leaves a face with more than one loop.
        for (int i = 0; ringsMade_ && i < shells.Size(); ++i) {
            std::vector<znFace*> faces;
            for (znFace* f = shells[i]->Shell()->FaceRing(); f != nullptr; f = f->Next())
                faces.push_back(f);
            for (znFace* f : faces) {
                while (f->LoopRing()->Next() != nullptr) {
                    znLoop* ring = f->LoopRing() != f->OuterLoop() ? f->LoopRing()
                                                                   : f->LoopRing()->Next();
                    b_.Mrklp(ring);
                    b_.Mfkrh(ring);
                }
            }
        }
        // The faces of the boundary loops are the ones left without a surface. The others
        // get theirs in the order of their shells' rings, which is nearly the order they lie
        // in memory, rather than in the polygons' order, which sends every step elsewhere.
        std::vector<znFace*> holes;
        for (Index l = p_.faceLoops; l < static_cast<Index>(p_.loopStart.size()); ++l) {
            const Index slot = p_.loopSlot[static_cast<std::size_t>(p_.loopStart[static_cast<std::size_t>(l)])];
            holes.push_back(out_[static_cast<std::size_t>(slot)]->Face());
        }
        const std::less<znFace*> byAddress;
        std::sort(holes.begin(), holes.end(), byAddress);
        std::vector<znFace*> faces;
        faces.reserve(static_cast<std::size_t>(p_.faceLoops));
        for (int i = 0; i < shells.Size(); ++i) {
            for (znFace* f = shells[i]->Shell()->FaceRing(); f != nullptr; f = f->Next()) {
                if (!std::binary_search(holes.begin(), holes.end(), f, byAddress)) faces.push_back(f);
            }
        }
        for (znFace* face : faces)
            TieSurface(face);
    }

    znBasic0& b_;
    znModel* model_;
    const Plan& p_;
    const znPolygon& mesh_;
    int kind_;
    Table<znHalfEdge*> out_;
    Table<znVertex*> vertex_;
    // The points made, by vertex: what the build hands back, kept as they are made rather
    // than looked up through a million vertices afterwards.
    znArray<znPoint*> points_;
    Table<SlotFan> slot_;
    // Per slot: the place in the loop tables of the corner it leaves from.
    Table<Index> corner_;
    Table<Index> loopOrder_;
    // The slot across which each loop but a shell's first was reached, in the order the
    // loops were reached: step 3 walks it backwards, one table in its own order.
    Table<Index> cutSlots_;
    Table<char> kindOf_;
    std::map<Index, std::set<Index>> made_;
    znHalfEdge* lone_ = nullptr;
    bool ringsMade_ = false;
};

}  // namespace

znArray<znSs*> znBasic0::BuildFromPolygonSetRecorded(const znPolygon& mesh, int kind,
                                                    znArray<znPoint*>* pointsOut, znModel* model) {
    if (model == nullptr || pointsOut == nullptr) return {};
    if (model->History() == nullptr) return BuildFromPolygonSet(mesh, kind, pointsOut, model);
    Plan p;
    if (!PlanShells(mesh, p)) return {};
    return RecordedBuild(*this, model, p, mesh, kind).Run(*pointsOut);
}
