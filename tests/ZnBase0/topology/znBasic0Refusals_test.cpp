// Refusals: each test a primitive makes fails with znErrInvBasic at its own line before
// anything changes and before anything is recorded; a model whose history has no open
// step refuses every recorded change the same way (znErrHstClosed).
#include <functional>

#include "TopologyBuilder.h"
#include "TopologyKit.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znPoint.h"

namespace {

using namespace topo;
using topotest::PrimitiveTest;

znBasic0& B() {
    return Basic0();
}

// What a scene hands to the call under test.
struct Scene {
    znHalfEdge* a = nullptr;
    znHalfEdge* b = nullptr;
    znEdge* edge = nullptr;
    znVertex* vertex = nullptr;
    znLoop* loop = nullptr;
    znLoop* ring = nullptr;
    znFace* face = nullptr;
    znFace* other = nullptr;
    std::vector<znHalfEdge*> top;
} S;

// Geometry and a group that the refusals look at but never follow.
znCurve curve;
znPoint point;

// ---- scenes: each leaves the heads exactly as the call needs them ----------------------------

void CubeTop(znModel* m) {
    const Cube c = MakeCube(m);
    S.face = c.top;
    S.top = HalfEdgesOf(c.top->OuterLoop());
}
znShell* ShellOf(const znHalfEdge* he) {
    return he->Vertex()->Shell();
}
// A half-edge leaving he's vertex other than he.
znHalfEdge* OtherAt(const znHalfEdge* he) {
    for (znHalfEdge* h : Fan(he->Vertex())) {
        if (h != he) return h;
    }
    return nullptr;
}
// A half-edge of he's loop other than he.
znHalfEdge* OtherIn(const znHalfEdge* he) {
    return he->Next();
}
template <class T>
T* OtherOf(const std::vector<T*>& ring, const T* not_) {
    for (T* x : ring) {
        if (x != not_) return x;
    }
    return nullptr;
}
void MefHeads(znHalfEdge* a, znHalfEdge* b) {
    B().Mrkhflp(a);
    if (a->Vertex() != b->Vertex()) B().Mrkhfvx(a);
    B().Mrkhfvx(b);
}

void Kvfs(znModel* m) {
    MakeCube(m);
    S.a = B().Mvfs(m);
}
void Mev(znModel* m) {
    CubeTop(m);
    S.a = S.top[0];
    B().Mrkhflp(S.a);
    B().Mrkhfvx(S.a);
}
void Kev(znModel* m) {
    CubeTop(m);
    const EdgeMade strut = MakeEdgeVertex(S.top[0]);
    S.edge = strut.edge;
    S.a = strut.second;
    S.b = strut.first;
    S.vertex = strut.vertex;
}
void Mve(znModel* m) {
    CubeTop(m);
    S.edge = S.top[1]->Edge();
    S.a = S.edge->FirstHalfEdge();
    B().Mrkhfvx(S.a);
}
void Kve(znModel* m) {
    CubeTop(m);
    const EdgeMade split = SplitEdge(S.top[1]->Edge());
    S.edge = split.edge;
    S.a = split.second;
    S.b = split.first;
    S.vertex = split.vertex;
}
void Svme(znModel* m) {
    CubeTop(m);
    const std::vector<znHalfEdge*> fan = Fan(S.top[0]->Vertex());
    S.a = fan[0];
    S.b = fan[1];
    B().Mrkhfvx(S.a);
}
void Jvke(znModel* m) {
    CubeTop(m);
    const std::vector<znHalfEdge*> fan = Fan(S.top[0]->Vertex());
    const EdgeMade made = SplitVertex(fan[0], fan[1]);
    S.edge = made.edge;
    S.a = made.second;
    S.b = made.first;
    S.vertex = made.vertex;
}
void Mef(znModel* m) {
    CubeTop(m);
    S.a = S.top[0];
    S.b = S.top[2];
    MefHeads(S.a, S.b);
}
void Kef(znModel* m) {
    CubeTop(m);
    const FaceMade made = MakeEdgeFace(S.top[0], S.top[2]);
    S.a = made.first;
    S.b = made.second;
    S.edge = made.edge;
    S.other = made.face;
}
// An edge from a lamina's corner to a square inside its face: both of its half-edges lie
// in the face's one loop and both its ends meet three edges.
void Kemr(znModel* m) {
    const Lamina l = MakeLamina(m, 4);
    const EdgeMade strut = MakeEdgeVertex(l.other->OuterLoop()->FirstHalfEdge());
    znHalfEdge* tip = strut.second;
    for (int i = 0; i < 3; ++i)
        tip = MakeEdgeVertex(tip).second;
    MakeEdgeFace(tip, strut.second);
    S.edge = strut.edge;
    S.a = strut.edge->FirstHalfEdge();
    S.b = strut.edge->SecondHalfEdge();
    MefHeads(S.a, S.b);
    B().Mrked(S.edge, 0);
}
RingFace Ring(znModel* m) {
    const RingFace r = MakeRingFace(m);
    S.face = r.face;
    S.other = r.inner;
    S.loop = r.ring;
    S.ring = r.ring;
    return r;
}
void RingScene(znModel* m) {
    Ring(m);
}
void Mekr(znModel* m) {
    const RingFace r = Ring(m);
    S.a = r.face->OuterLoop()->FirstHalfEdge();
    S.b = r.ring->FirstHalfEdge();
    B().Mrklp(r.ring);
    if (S.a->Vertex() != S.b->Vertex()) B().Mrkhfvx(S.a);
    B().Mrkhfvx(S.b);
}
void Kfmrh(znModel* m) {
    const RingFace r = Ring(m);
    S.loop = r.inner->OuterLoop();
    B().Mrkfc(r.inner, 0);
}
void Mfkrh(znModel* m) {
    Ring(m);
    B().Mrklp(S.loop);
}

// ---- the refusals ---------------------------------------------------------------------------

struct Refusal {
    const char* op;
    int line;
    std::function<void(znModel*)> scene;  // the scene, then what breaks the one test
    std::function<void(znModel*)> call;
};

void KevCall(znModel*) {
    B().Kev(S.a);
}
void KveCall(znModel*) {
    B().Kve(S.a);
}
void JvkeCall(znModel*) {
    B().Jvke(S.a, S.b);
}
void MefCall(znModel*) {
    B().Mef(S.a, S.b);
}
void KefCall(znModel*) {
    B().Kef(S.a, S.b);
}
void KemrCall(znModel*) {
    B().Kemr(S.a, S.b);
}
void MekrCall(znModel*) {
    B().Mekr(S.a, S.b);
}
void KfmrhCall(znModel*) {
    B().Kfmrh(S.face, S.loop);
}

// A scene followed by a change that breaks it.
template <class Break>
std::function<void(znModel*)> Then(void (*scene)(znModel*), Break breaker) {
    return [scene, breaker](znModel* m) {
        scene(m);
        breaker(m);
    };
}

const Refusal kRefusals[] = {
    {"NOP", 109, [](znModel*) {}, [](znModel*) { B().Nop(1, nullptr); }},
    {"MVFS", 148, [](znModel*) {}, [](znModel*) { B().Mvfs(nullptr); }},
    // KVFS: 164 is in the test below (it needs a group).
    {"KVFS", 168, Kvfs,
     [](znModel* m) {
         B().Kvfs(FacesOf(m->FirstShell()->Next())[2]->OuterLoop()->FirstHalfEdge());
     }},
    {"KVFS", 172, Then(Kvfs, [](znModel* m) { MakeCube(m); }), [](znModel*) { B().Kvfs(S.a); }},
    {"KVFS", 177,
     Then(Kvfs, [](znModel*) { S.a->Face()->SetSurface(TopologyBuilder::StandInSurface()); }),
     [](znModel*) { B().Kvfs(S.a); }},
    {"KVFS", 181, Then(Kvfs, [](znModel*) { S.a->Vertex()->SetPoint(&point); }),
     [](znModel*) { B().Kvfs(S.a); }},
    {"KVFS", 185, Then(Kvfs, [](znModel* m) { B().Mrkshl(m->FirstShell()->Next()); }),
     [](znModel* m) { B().Kvfs(m->FirstShell()->FaceRing()->OuterLoop()->FirstHalfEdge()); }},
    {"MEV", 193, Then(Mev, [](znModel*) { B().Mrkhflp(OtherIn(S.a)); }),
     [](znModel*) { B().Mev(S.a); }},
    {"MEV", 197, Then(Mev, [](znModel*) { B().Mrkhfvx(OtherAt(S.a)); }),
     [](znModel*) { B().Mev(S.a); }},
    {"KEV", 213, Kev, [](znModel*) { B().Kev(S.b); }},
    {"KEV", 217, Then(Kev, [](znModel*) { B().Mrkhflp(OtherIn(S.a)); }), KevCall},
    {"KEV", 221, Then(Kev, [](znModel*) { B().Mrkhfvx(OtherAt(S.b)); }), KevCall},
    {"KEV", 225, Then(Kev, [](znModel*) { B().Mrked(S.top[2]->Edge(), 0); }), KevCall},
    {"KEV", 229, Then(Kev, [](znModel*) { B().Mrkvx(S.top[2]->Vertex(), 0); }), KevCall},
    {"KEV", 234, Then(Kev, [](znModel*) { S.edge->SetCurve(&curve); }), KevCall},
    {"KEV", 238, Then(Kev, [](znModel*) { S.vertex->SetPoint(&point); }), KevCall},
    {"KEV", 242,
     Then(Kev,
          [](znModel*) {
              // A cube edge with every head as KEV wants them; its end is no strut's.
              znEdge* e = S.top[2]->Edge();
              znHalfEdge* he = e->SecondHalfEdge();
              B().Mrkhflp(he);
              B().Mrkhfvx(e->FirstHalfEdge());
              B().Mrked(e, 0);
              B().Mrkvx(he->Vertex(), 0);
              S.a = he;
          }),
     KevCall},
    {"MVE", 250, Mve, [](znModel*) { B().Mve(S.edge->SecondHalfEdge()); }},
    {"MVE", 254, Then(Mve, [](znModel*) { B().Mrkhfvx(OtherAt(S.a)); }),
     [](znModel*) { B().Mve(S.a); }},
    {"KVE", 270, Kve, [](znModel*) { B().Kve(S.b); }},
    {"KVE", 274, Then(Kve, [](znModel*) { B().Xchghf(S.a->Prev()->Edge()); }), KveCall},
    {"KVE", 278, Then(Kve, [](znModel*) { B().Mrkhflp(S.a); }), KveCall},
    {"KVE", 282, Then(Kve, [](znModel*) { B().Mrkhflp(S.b); }), KveCall},
    {"KVE", 286, Then(Kve, [](znModel*) { B().Mrkhfvx(OtherAt(S.b)); }), KveCall},
    {"KVE", 290, Then(Kve, [](znModel*) { B().Mrkhfvx(OtherAt(S.a)); }), KveCall},
    {"KVE", 294, Then(Kve, [](znModel*) { B().Mrked(S.top[2]->Edge(), 0); }), KveCall},
    {"KVE", 298, Then(Kve, [](znModel*) { B().Mrkvx(S.top[2]->Vertex(), 0); }), KveCall},
    {"KVE", 303, Then(Kve, [](znModel*) { S.edge->SetCurve(&curve); }), KveCall},
    {"KVE", 307, Then(Kve, [](znModel*) { S.vertex->SetPoint(&point); }), KveCall},
    {"KVE", 311,
     [](znModel* m) {
         // A cube edge with every head as KVE wants them; its vertex meets three edges.
         CubeTop(m);
         znEdge* e = S.top[2]->Edge();
         znHalfEdge* he = e->SecondHalfEdge();
         znHalfEdge* mate = e->FirstHalfEdge();
         if (he->Prev()->Edge()->SecondHalfEdge() != he->Prev()) B().Xchghf(he->Prev()->Edge());
         if (he->Loop()->FirstHalfEdge() == he) B().Mrkhflp(he->Prev());
         if (mate->Loop()->FirstHalfEdge() == mate) B().Mrkhflp(mate->Next());
         B().Mrkhfvx(mate);
         B().Mrkhfvx(he);
         B().Mrked(e, 0);
         B().Mrkvx(he->Vertex(), 0);
         S.a = he;
     },
     KveCall},
    {"SVME", 319, Then(Svme, [](znModel*) { B().Mrkhfvx(S.b); }),
     [](znModel*) { B().Svme(S.a, S.b); }},
    {"SVME", 321, Kvfs, [](znModel*) { B().Svme(S.a, S.a); }},
    {"SVME", 323, Svme, [](znModel*) { B().Svme(S.a, S.top[2]); }},
    {"JVKE", 334, Jvke, [](znModel*) { B().Jvke(S.b, S.a); }},
    {"JVKE", 338, Then(Jvke, [](znModel*) { B().Mrkhflp(S.b); }), JvkeCall},
    {"JVKE", 342, Then(Jvke, [](znModel*) { B().Mrkhflp(S.a); }), JvkeCall},
    {"JVKE", 346, Then(Jvke, [](znModel*) { B().Mrkhfvx(OtherAt(S.b)); }), JvkeCall},
    {"JVKE", 350, Then(Jvke, [](znModel*) { B().Mrkhfvx(OtherAt(S.a)); }), JvkeCall},
    {"JVKE", 354, Then(Jvke, [](znModel*) { B().Mrked(S.top[2]->Edge(), 0); }), JvkeCall},
    {"JVKE", 358, Then(Jvke, [](znModel*) { B().Mrkvx(S.top[2]->Vertex(), 0); }), JvkeCall},
    {"JVKE", 363, Then(Jvke, [](znModel*) { S.edge->SetCurve(&curve); }), JvkeCall},
    {"JVKE", 367, Then(Jvke, [](znModel*) { S.vertex->SetPoint(&point); }), JvkeCall},
    {"JVKE", 370,
     Then(Jvke,
          [](znModel*) {
              // Another half-edge that heads its vertex and not its loop.
              znHalfEdge* x = S.top[2];
              for (znHalfEdge* h : HalfEdgesOf(x->Loop())) {
                  if (h != x && h != S.a && h != S.b) {
                      B().Mrkhflp(h);
                      break;
                  }
              }
              B().Mrkhfvx(x);
              S.b = x;
          }),
     JvkeCall},
    {"MEF", 379, Then(Mef, [](znModel*) { B().Mrkhflp(S.top[1]); }), MefCall},
    {"MEF", 383, Then(Mef, [](znModel*) { B().Mrkhfvx(OtherAt(S.a)); }), MefCall},
    {"MEF", 387, Then(Mef, [](znModel*) { B().Mrkhfvx(OtherAt(S.b)); }), MefCall},
    {"MEF", 391,
     Then(Mef,
          [](znModel*) {
              // b heads its vertex but lies in another loop.
              S.b = OtherAt(S.b);
              B().Mrkhfvx(S.b);
          }),
     MefCall},
    {"KEF", 403,
     Then(Kef,
          [](znModel*) {
              // q in a ring of one vertex: no face's outer loop.
              S.b = KillEdgeMakeRing(MakeEdgeVertex(S.top[3]).edge)->FirstHalfEdge();
          }),
     KefCall},
    {"KEF", 407, Kef, [](znModel*) { B().Kef(S.b, S.a); }},
    {"KEF", 411, Then(Kef, [](znModel*) { B().Mrkhflp(OtherIn(S.a)); }), KefCall},
    {"KEF", 415, Then(Kef, [](znModel*) { B().Mrkhflp(OtherIn(S.b)); }), KefCall},
    {"KEF", 419, Then(Kef, [](znModel*) { B().Mrkhfvx(OtherAt(S.a)); }), KefCall},
    {"KEF", 423, Then(Kef, [](znModel*) { B().Mrkhfvx(OtherAt(S.b)); }), KefCall},
    {"KEF", 427,
     [](znModel* m) {
         // MEF(a, a): the new face's loop holds its half-edge alone; flipped, that one is
         // the first half-edge, alone, while the mate's loop holds more.
         CubeTop(m);
         MefHeads(S.top[0], S.top[0]);
         B().Mef(S.top[0], S.top[0]);
         znEdge* e = m->FirstShell()->EdgeRing();
         B().Xchghf(e);
         S.a = e->FirstHalfEdge();
         S.b = e->SecondHalfEdge();
         B().Mrkhfvx(S.b);
     },
     KefCall},
    {"KEF", 431, Then(Kef, [](znModel*) { B().Mrkfc(S.face, 0); }), KefCall},
    {"KEF", 435, Then(Kef, [](znModel*) { B().Mrked(S.top[1]->Edge(), 0); }), KefCall},
    {"KEF", 440,
     Then(Kef, [](znModel*) { S.other->SetSurface(TopologyBuilder::StandInSurface()); }), KefCall},
    {"KEF", 444, Then(Kef, [](znModel*) { S.edge->SetCurve(&curve); }), KefCall},
    {"KEF", 447,
     Then(Kef,
          [](znModel*) {
              // The face to kill holds a ring besides its outer loop.
              KillEdgeMakeRing(MakeEdgeVertex(S.b->Next()).edge);
              MefHeads(S.a, S.b);
              B().Mrkhflp(S.b);
              B().Mrkfc(S.other, 0);
              B().Mrked(S.edge, 0);
          }),
     KefCall},
    {"KEMR", 458, Kemr, [](znModel*) { B().Kemr(S.b, S.a); }},
    {"KEMR", 462, Then(Kemr, [](znModel*) { B().Mrkhflp(OtherIn(S.a)); }), KemrCall},
    {"KEMR", 466, Then(Kemr, [](znModel*) { B().Mrkhfvx(OtherAt(S.a)); }), KemrCall},
    {"KEMR", 470, Then(Kemr, [](znModel*) { B().Mrkhfvx(OtherAt(S.b)); }), KemrCall},
    {"KEMR", 474,
     Then(Kemr, [](znModel* m) { B().Mrked(OtherOf(EdgesOf(m->FirstShell()), S.edge), 0); }),
     KemrCall},
    {"KEMR", 479, Then(Kemr, [](znModel*) { S.edge->SetCurve(&curve); }), KemrCall},
    {"KEMR", 483,
     Then(Kef,
          [](znModel*) {
              // The half-edges lie in two loops.
              MefHeads(S.a, S.b);
              B().Mrked(S.edge, 0);
          }),
     KemrCall},
    {"MEKR", 493, Then(Mekr, [](znModel*) { S.b = S.other->OuterLoop()->FirstHalfEdge(); }),
     MekrCall},
    {"MEKR", 498, Mekr, [](znModel*) { B().Mekr(S.b, S.a); }},
    {"MEKR", 502, Then(Mekr, [](znModel*) { B().Mrkhflp(OtherIn(S.a)); }), MekrCall},
    {"MEKR", 506, Then(Mekr, [](znModel*) { B().Mrkhflp(OtherIn(S.b)); }), MekrCall},
    {"MEKR", 510, Then(Mekr, [](znModel*) { B().Mrkhfvx(OtherAt(S.a)); }), MekrCall},
    {"MEKR", 514, Then(Mekr, [](znModel*) { B().Mrkhfvx(OtherAt(S.b)); }), MekrCall},
    {"MEKR", 518, Then(Mekr, [](znModel*) { B().Mrklp(S.face->OuterLoop()); }), MekrCall},
    {"MEKR", 521, Mekr, [](znModel*) { B().Mekr(S.b, S.b); }},
    {"KFMRH", 532, Kfmrh, [](znModel*) { B().Kfmrh(S.other, S.ring); }},
    {"KFMRH", 536, Then(Kfmrh, [](znModel*) { B().Mrkfc(S.face, 0); }), KfmrhCall},
    {"KFMRH", 541,
     Then(Kfmrh, [](znModel*) { S.other->SetSurface(TopologyBuilder::StandInSurface()); }),
     KfmrhCall},
    {"KFMRH", 545, Kfmrh, [](znModel*) { B().Kfmrh(S.other, S.loop); }},
    {"MFKRH", 555, Mfkrh, [](znModel*) { B().Mfkrh(S.face->OuterLoop()); }},
    {"MFKRH", 560, Then(Mfkrh, [](znModel*) { B().Mrklp(S.face->OuterLoop()); }),
     [](znModel*) { B().Mfkrh(S.loop); }},
    {"RINGMV", 574, Then(RingScene, [](znModel* m) { S.other = B().Mvfs(m)->Face(); }),
     [](znModel*) { B().Ringmv(S.loop, S.other, nullptr); }},
    {"RINGMV", 578, RingScene, [](znModel*) { B().Ringmv(S.face->OuterLoop(), S.other, nullptr); }},
    {"RINGMV", 583, Then(RingScene, [](znModel*) { B().Mrklp(S.face->OuterLoop()); }),
     [](znModel*) { B().Ringmv(S.loop, S.other, nullptr); }},
    {"XCHGHF", 590, [](znModel*) {}, [](znModel*) { B().Xchghf(nullptr); }},
};

// Puts back what the breaks set directly on elements, so the model can be taken down.
void Unbreak(znModel* m) {
    for (znShell* s : ShellsOf(m)) {
        for (znFace* f : FacesOf(s))
            f->SetSurface(nullptr);
        for (znEdge* e : EdgesOf(s))
            e->SetCurve(nullptr);
        for (znVertex* v : VerticesOf(s))
            v->SetPoint(nullptr);
    }
}

TEST_F(PrimitiveTest, EveryTestRefusesAtItsLineBeforeAnythingChanges) {
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(std::string(r.op) + " " + std::to_string(r.line));
        S = Scene{};
        StartRecording();
        r.scene(model_);
        const std::string before = Dump();
        const int records = RecordCount();
        try {
            r.call(model_);
            ADD_FAILURE() << "accepted";
        } catch (const znErrInvBasic& e) {
            EXPECT_STREQ(e.File(), "znBasic0Topo");
            EXPECT_EQ(e.Line(), r.line);
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
        Unbreak(model_);
        DeleteShells(model_);
    }
}

TEST_F(PrimitiveTest, KvfsRefusesAShellInAGroup) {
    TopologyBuilder build(model_);
    Kvfs(model_);
    znShell* shell = ShellOf(S.a);
    shell->SetGroup(build.Group());
    const std::string before = Dump();
    try {
        B().Kvfs(S.a);
        ADD_FAILURE() << "accepted";
    } catch (const znErrInvBasic& e) {
        EXPECT_EQ(e.Line(), 164);
    }
    EXPECT_EQ(Dump(), before);
    shell->SetGroup(nullptr);
}

// Each scene above is accepted as it stands: the refusals come from the breaks.
TEST_F(PrimitiveTest, TheUnbrokenScenesAreAccepted) {
    const std::pair<const char*, std::function<void(znModel*)>> scenes[] = {
        {"KVFS",
         [](znModel* m) {
             Kvfs(m);
             B().Kvfs(S.a);
         }},
        {"MEV",
         [](znModel* m) {
             Mev(m);
             B().Mev(S.a);
         }},
        {"KEV",
         [](znModel* m) {
             Kev(m);
             KevCall(m);
         }},
        {"MVE",
         [](znModel* m) {
             Mve(m);
             B().Mve(S.a);
         }},
        {"KVE",
         [](znModel* m) {
             Kve(m);
             KveCall(m);
         }},
        {"SVME",
         [](znModel* m) {
             Svme(m);
             B().Svme(S.a, S.b);
         }},
        {"JVKE",
         [](znModel* m) {
             Jvke(m);
             JvkeCall(m);
         }},
        {"MEF",
         [](znModel* m) {
             Mef(m);
             MefCall(m);
         }},
        {"KEF",
         [](znModel* m) {
             Kef(m);
             KefCall(m);
         }},
        {"KEMR",
         [](znModel* m) {
             Kemr(m);
             KemrCall(m);
         }},
        {"MEKR",
         [](znModel* m) {
             Mekr(m);
             MekrCall(m);
         }},
        {"KFMRH",
         [](znModel* m) {
             Kfmrh(m);
             KfmrhCall(m);
         }},
        {"MFKRH",
         [](znModel* m) {
             Mfkrh(m);
             B().Mfkrh(S.loop);
         }},
        {"RINGMV",
         [](znModel* m) {
             Ring(m);
             B().Mrklp(S.loop);
             B().Ringmv(S.loop, S.other, nullptr);
         }},
    };
    for (const auto& [name, run] : scenes) {
        SCOPED_TRACE(name);
        S = Scene{};
        EXPECT_NO_THROW(run(model_));
        EXPECT_EQ(Check(), "");
        DeleteShells(model_);
    }
}

// With a history whose step is closed, a change of any kind is refused before it is made:
// makes, kills, marks and attribute changes alike.
TEST_F(PrimitiveTest, AClosedHistoryRefusesEveryChangeBeforeItIsMade) {
    const struct Call {
        const char* name;
        void (*scene)(znModel*);
        std::function<void(znModel*)> call;
    } calls[] = {
        {"MVFS", Kvfs, [](znModel* m) { B().Mvfs(m); }},
        {"KVFS", Kvfs, [](znModel*) { B().Kvfs(S.a); }},
        {"MEV", Mev, [](znModel*) { B().Mev(S.a); }},
        {"KEV", Kev, KevCall},
        {"MVE", Mve, [](znModel*) { B().Mve(S.a); }},
        {"KVE", Kve, KveCall},
        {"SVME", Svme, [](znModel*) { B().Svme(S.a, S.b); }},
        {"JVKE", Jvke, JvkeCall},
        {"MEF", Mef, MefCall},
        {"KEF", Kef, KefCall},
        {"KEMR", Kemr, KemrCall},
        {"MEKR", Mekr, MekrCall},
        {"KFMRH", Kfmrh, KfmrhCall},
        {"MFKRH", Mfkrh, [](znModel*) { B().Mfkrh(S.loop); }},
        {"RINGMV", Mfkrh, [](znModel*) { B().Ringmv(S.loop, S.face, nullptr); }},
        {"XCHGHF", Kve, [](znModel*) { B().Xchghf(S.edge); }},
        {"MRKFC", Kve, [](znModel* m) { B().Mrkfc(m->FirstShell()->LastFace(), 1); }},
        {"MRKED", Kve, [](znModel* m) { B().Mrked(m->FirstShell()->LastEdge(), 0); }},
        {"MRKHFLP", Kve, [](znModel*) { B().Mrkhflp(S.a); }},
        {"MRKHFVX", Kve, [](znModel*) { B().Mrkhfvx(S.a->Prev()->Mate()); }},
        {"MRKSHL", Kvfs, [](znModel* m) { B().Mrkshl(m->FirstShell()->Next()); }},
        {"SETAT", Kve,
         [](znModel*) {
             const znAtDataPtr v(new znAtInt("V$Colour"));
             B().Setat(S.vertex, v.Get());
         }},
        {"CHGAT", Kve,
         [](znModel*) {
             const znAtDataPtr v(new znAtInt("V$Colour"));
             B().Chgat(S.vertex, v.Get(), 0, 1);
         }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        S = Scene{};
        c.scene(model_);
        znHistory::Create(model_);
        const std::string before = Dump();
        EXPECT_THROW(c.call(model_), znErrHstClosed);
        EXPECT_EQ(Dump(), before);
        DeleteShells(model_);
    }
}

// Taking away an attribute that is not there changes nothing and is no change to refuse;
// one that is there is refused like any change.
TEST_F(PrimitiveTest, DelatOfAnAbsentNameNeedsNoOpenStep) {
    Kve(model_);
    const znAtDataPtr v(new znAtInt("V$Colour"));
    B().Setat(S.vertex, v.Get());
    znHistory::Create(model_);
    EXPECT_FALSE(B().Delat(S.vertex, "V$Size"));
    const std::string before = Dump();
    EXPECT_THROW(B().Delat(S.vertex, "V$Colour"), znErrHstClosed);
    EXPECT_EQ(Dump(), before);
}

}  // namespace
