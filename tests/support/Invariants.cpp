#include "Invariants.h"

#include <algorithm>
#include <string>

#include "EulerSteps.h"
#include "ModelDump.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVector.h"
#include "znVertex.h"

namespace topo {

namespace {

std::string Num(long long x) {
    return std::to_string(x);
}

class Faults {
  public:
    void Expect(bool ok, const std::string& what) {
        if (!ok && ++count_ <= 20) text_ += what + "\n";
    }
    std::string text_;

  private:
    int count_ = 0;
};

bool Registered(const znModel& model, const znElem* e) {
    return e != nullptr && e->Id() > 0 && model.ElementTable()->Find(e->Type(), e->Id()) == e;
}

// An end of a curve lies on its vertex within the looser of the two tolerances, with a
// little room for the rounding of evaluating the curve.
bool Near(const znVector& a, const znVector& b, double tol) {
    return (a - b).Length() <= tol * 1.01 + 1e-9;
}

void CheckGeometry(const znModel& model, const znShell& s, Faults& f) {
    for (znVertex* v : VerticesOf(&s)) {
        const znPoint* p = v->Point();
        const std::string name = "vertex " + Num(v->Id());
        f.Expect(p != nullptr && p->Data() != nullptr, name + " has no point with data");
        if (p == nullptr) continue;
        f.Expect(p->Link() == v, name + ": its point is tied elsewhere");
        f.Expect(Registered(model, p), name + ": its point is not in the element table");
    }
    for (znEdge* e : EdgesOf(&s)) {
        const znCurve* c = e->Curve();
        const std::string name = "edge " + Num(e->Id());
        f.Expect(c != nullptr, name + " has no curve");
        if (c == nullptr) continue;
        f.Expect(c->Link() == e, name + ": its curve is tied elsewhere");
        f.Expect(Registered(model, c), name + ": its curve is not in the element table");
        if (c->IsOwned() || c->Data() == nullptr) continue;
        const znPoint* p1 = e->FirstHalfEdge()->Vertex()->Point();
        const znPoint* p2 = e->SecondHalfEdge()->Vertex()->Point();
        if (p1 == nullptr || p2 == nullptr) continue;
        znVector start, end;
        c->StartPoint(&start);
        c->EndPoint(&end);
        f.Expect(Near(start, p1->Position(), std::max(c->Tolerance(), p1->Tolerance())),
                 name + ": its curve does not start at its first vertex");
        f.Expect(Near(end, p2->Position(), std::max(c->Tolerance(), p2->Tolerance())),
                 name + ": its curve does not end at its second vertex");
    }
    for (znFace* face : FacesOf(&s)) {
        const znSurface* sf = face->Surface();
        if (sf == nullptr) continue;
        const std::string name = "face " + Num(face->Id());
        f.Expect(sf->Link() == face, name + ": its surface is tied elsewhere");
        f.Expect(Registered(model, sf), name + ": its surface is not in the element table");
    }
}

}  // namespace

int ShellGenus(const znShell& shell) {
    long long loops = 0;
    const std::vector<znFace*> faces = FacesOf(&shell);
    for (znFace* face : faces)
        loops += static_cast<long long>(LoopsOf(face).size());
    const long long v = static_cast<long long>(VerticesOf(&shell).size());
    const long long e = static_cast<long long>(EdgesOf(&shell).size());
    const long long fc = static_cast<long long>(faces.size());
    const long long chi = v - e + fc - (loops - fc);
    if (chi % 2 != 0 || chi > 2) return -1;
    return static_cast<int>(1 - chi / 2);
}

std::string CheckInvariants(const znModel& model, bool geometry, bool connected) {
    Faults f;
    f.text_ = CheckStructure(model);
    if (!f.text_.empty()) return f.text_;
    for (znShell* s : ShellsOf(&model)) {
        const std::string name = "shell " + Num(s->Id());
        f.Expect(s->FaceRing() != nullptr && s->VertexRing() != nullptr,
                 name + " lacks a face or a vertex");
        if (s->FaceRing() == nullptr || s->VertexRing() == nullptr) continue;
        if (connected)
            f.Expect(ShellGenus(*s) >= 0, name + ": V - E + F - (L - F) is not 2 (1 - G)");
        for (znFace* face : FacesOf(s)) {
            for (znLoop* l : LoopsOf(face)) {
                const znHalfEdge* h = l->FirstHalfEdge();
                f.Expect(h != nullptr && h->Loop() == l,
                         "loop " + Num(l->Id()) + ": its first half-edge is not in it");
            }
            f.Expect(face->OuterLoop() != nullptr && face->OuterLoop()->Face() == face,
                     "face " + Num(face->Id()) + ": its outer loop is not its own");
        }
        for (znEdge* e : EdgesOf(s)) {
            f.Expect(e->FirstHalfEdge()->Mate() == e->SecondHalfEdge() &&
                         e->SecondHalfEdge()->Mate() == e->FirstHalfEdge(),
                     "edge " + Num(e->Id()) + ": its half-edges are not mates");
        }
        if (geometry) CheckGeometry(model, *s, f);
    }
    return f.text_;
}

}  // namespace topo
