// The boundary wires of a surface shell's surfaced faces: one closed wire per border
// loop, starting where the loop starts, running its way, with its vertices on the
// border's and its curves copied along it; bare faces lie outside the set.
#include <functional>
#include <string>
#include <vector>

#include "ShellOpKit.h"
#include "znEdSeq.h"
#include "znFcSet.h"

namespace {

using shellops::AlongHalfEdge;
using shellops::Bulge;
using shellops::Near;
using shellops::ShellOpTest;

using FaceSetToCsTest = ShellOpTest;

const std::vector<znVector> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};

// The border loops of the shell's surfaced faces, as the face set gives them.
znArray<znEdSeq> Borders(const znShell* shell) {
    znFcSet faces;
    for (znFace* f : topo::FacesOf(shell)) {
        if (f->Surface() != nullptr) faces.Append(f);
    }
    znArray<znEdSeq> borders;
    faces.BoundaryLoops(borders, 0);
    return borders;
}

bool IsStraight(const znHalfEdge* h) {
    znCurve c;
    h->GetCurve(c);
    return c.DataClass() == 1;
}

// Whether the walk from w along its loop follows the border: one wire half-edge per
// border half-edge, from the same point, straight where the border is, along the same
// curve where it is curved.
bool Follows(const znHalfEdge* w, const znEdSeq& border) {
    for (std::int32_t k = 0; k < border.Size(); ++k, w = w->Next()) {
        const znHalfEdge* b = border[k];
        if (IsStraight(w) != IsStraight(b)) return false;
        for (double t : {0.0, 0.25, 0.5, 0.75}) {
            if (!Near(AlongHalfEdge(w, t), AlongHalfEdge(b, t))) return false;
        }
    }
    return true;
}

// How many half-edges of the wire leave its first vertex and walk along the border. The
// first vertex made keeps the lowest id; the closing edge's removal must keep it.
int WalksAlong(const znShell* wire, const znEdSeq& border) {
    const znVertex* first = nullptr;
    for (const znVertex* v : topo::VerticesOf(wire)) {
        if (first == nullptr || v->Id() < first->Id()) first = v;
    }
    int n = 0;
    for (const znFace* f : topo::FacesOf(wire)) {
        for (const znLoop* l : topo::LoopsOf(f)) {
            for (const znHalfEdge* h : topo::HalfEdgesOf(l)) {
                if (h->Vertex() == first && Follows(h, border)) ++n;
            }
        }
    }
    return n;
}

const znEdge* CurvedEdge(const znShell* shell) {
    for (const znEdge* e : topo::EdgesOf(shell)) {
        if (!e->Curve()->IsOwned()) return e;
    }
    return nullptr;
}

TEST_F(FaceSetToCsTest, OneWirePerBorderLoop) {
    const znVector bulge(0.5, 0.5, 0);
    const std::vector<znCurve> oneArc = {Bulge(kSquare[0], kSquare[1], bulge), znCurve(),
                                         znCurve(), znCurve()};
    const struct Case {
        const char* label;
        // The surface shell, its faces surfaced as the case needs.
        std::function<znShell*()> build;
        int wires;
        int csKind;
    } cases[] = {
        {"lamina surfaced on both sides (closed)",
         [] {
             znHalfEdge* h = Wire(0, kSquare, true, true);
             Tie(h->Face());
             Tie(h->Mate()->Face());
             return h->Vertex()->Shell();
         },
         0, 0},
        {"one quad beside a bare face",
         [] {
             znHalfEdge* h = Wire(0, kSquare, true, true);
             Tie(h->Face());
             return h->Vertex()->Shell();
         },
         1, 0},
        {"annulus", [] { return HoledSquare(0, false)->Shell(); }, 2, 0},
        // The curved edge's first half-edge lies in one face, its second in the other.
        {"Gregory quad with a curved edge along its first half-edge",
         [&] {
             znShell* shell = Wire(1, kSquare, true, true, oneArc)->Vertex()->Shell();
             Tie(CurvedEdge(shell)->FirstHalfEdge()->Face());
             return shell;
         },
         1, 1},
        {"Gregory quad with a curved edge along its second half-edge",
         [&] {
             znShell* shell = Wire(1, kSquare, true, true, oneArc)->Vertex()->Shell();
             Tie(CurvedEdge(shell)->SecondHalfEdge()->Face());
             return shell;
         },
         1, 1},
        {"composite quad",
         [] {
             znHalfEdge* h = Wire(2, kSquare, true, true);
             Tie(h->Face());
             return h->Vertex()->Shell();
         },
         1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* shell = k.build();
        const znArray<znEdSeq> borders = Borders(shell);
        ASSERT_EQ(borders.Size(), k.wires);
        if (k.wires == 0) {
            // Nothing to make: nothing changes.
            const std::string before = Dump();
            EXPECT_EQ(C().FaceSetToCs(shell->SurfaceSet()).Size(), 0);
            EXPECT_EQ(Dump(), before);
        }
        UndoneAfter([&] {
            const znArray<znCs*> wires = C().FaceSetToCs(shell->SurfaceSet());
            ASSERT_EQ(wires.Size(), k.wires);
            for (std::int32_t i = 0; i < wires.Size(); ++i) {
                const znShell* wire = wires[i]->Shell();
                const std::string n = std::to_string(borders[i].Size());
                EXPECT_EQ(Counts(wire), n + " " + n + " 2 2");
                EXPECT_EQ(wires[i]->ShapeKind(), k.csKind);
                // The wire starts at its border's first half-edge and runs its way.
                EXPECT_EQ(WalksAlong(wire, borders[i]), 1);
            }
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

}  // namespace
