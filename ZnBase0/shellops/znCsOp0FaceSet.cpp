// The boundary wires of a face set: the border of a surface shell's surfaced faces, one
// closed curve-set shell per border loop, which the lift-face tool extrudes back into the
// walls between the lifted faces and the faces left behind.
#include "znCsOp0.h"
#include "znCurve.h"
#include "znEdSeq.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFcSet.h"
#include "znHalfEdge.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znShellForward.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znCsOp0";
constexpr int kLineUntied = 1401;

// A polygon shell's border gives a polyline wire, a Gregory shell's a Bezier wire, any
// other shell's a composite one.
int WireKind(int ssKind) {
    return ssKind == 0 || ssKind == 1 ? ssKind : 2;
}

// One closed wire along the half-edges, from the start of the first: a chain of edges
// from a one-vertex curve set, then a zero-length closing edge whose removal joins the
// last vertex to the first. Answers the wire's curve-set element.
znCs* BuildWire(int kind, const znEdSeq& border) {
    znEuler& euler = *zn_World->Euler();
    znHalfEdge* h0 = euler.MakeCs(kind, border[0]->Vertex()->Point());
    znCs* wire = h0->Vertex()->Shell()->GetCs();
    znHalfEdge* current = h0;
    for (std::int32_t i = 0; i < border.Size(); ++i) {
        const znHalfEdge* b = border[i];
        znCurve curve;
        b->GetCurve(curve);
        // A straight piece becomes an edge of the wire's own straight kind.
        const bool straight = curve.DataClass() == 1;
        euler.Mev(current, b->Mate()->Vertex()->Point(), straight ? nullptr : &curve);
        current = current->Prev();
    }
    euler.Mef(h0, current, nullptr);
    euler.Jvke(h0->Prev(), current->Prev());
    return wire;
}

}  // namespace

znArray<znCs*> znCsOp0::FaceSetToCs(znSs* shape) {
    znShell* shell = znshellfwd::ShellOf(shape);
    if (shell == nullptr) throw znErrIndElem(kUnit, kLineUntied);
    znFcSet surfaced;
    for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() != nullptr) surfaced.Append(f);
    }
    znArray<znEdSeq> borders;
    surfaced.BoundaryLoops(borders, 0);

    const int kind = WireKind(shape->ShapeKind());
    znArray<znCs*> wires;
    for (std::int32_t i = 0; i < borders.Size(); ++i)
        wires.Append(BuildWire(kind, borders[i]));
    return wires;
}
