// Open shells for the sewing and merging tests: laminas (one surfaced face and one bare
// face on the same edges) built through the Euler module, unit squares and the faces of
// the unit cube to build them from, and counts of what is left open.
#pragma once

#include <algorithm>
#include <vector>

#include "ShellOpKit.h"
#include "znElHash.h"
#include "znModel.h"

namespace shellops {

class LaminaTest : public ShellOpTest {
  protected:
    // A lamina through the points: its surfaced face runs along them, its bare face
    // against them.
    static znShell* Lamina(const std::vector<znVector>& points, int kind = 0,
                           const std::vector<znCurve>& curves = {}) {
        znHalfEdge* h0 = Wire(kind, points, true, true, curves);
        Tie(FaceAlong(h0, points));
        return h0->Vertex()->Shell();
    }
    // The face of the closed wire whose loop runs along the points.
    static znFace* FaceAlong(znHalfEdge* h0, const std::vector<znVector>& points) {
        for (znHalfEdge* h : {h0, h0->Mate()}) {
            if (shellops::Near(h->Vertex()->Position(), points[0]) &&
                shellops::Near(h->Next()->Vertex()->Position(), points[1]))
                return h->Face();
        }
        return h0->Mate()->Face();
    }
    // The free side (bare face) running from a to b.
    static znHalfEdge* FreeFrom(const znShell* shell, const znVector& a, const znVector& b) {
        return HalfEdgeFrom(shell, a, b, true);
    }
    static int BareFaces(const znShell* shell) {
        int n = 0;
        for (const znFace* f : topo::FacesOf(shell))
            n += f->Surface() == nullptr ? 1 : 0;
        return n;
    }
    static int OpenEdges(const znShell* shell) {
        int n = 0;
        for (const znEdge* e : topo::EdgesOf(shell)) {
            const bool a = e->FirstHalfEdge()->Face()->Surface() != nullptr;
            const bool b = e->SecondHalfEdge()->Face()->Surface() != nullptr;
            n += a != b ? 1 : 0;
        }
        return n;
    }
    // The volume the surfaced faces enclose, by their outer loops' vertices.
    static double Volume(const znShell* shell) {
        double v = 0.0;
        for (const znFace* f : topo::FacesOf(shell)) {
            if (f->Surface() == nullptr) continue;
            const std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(f->OuterLoop());
            const znVector o = hs[0]->Vertex()->Position();
            for (std::size_t i = 1; i + 1 < hs.size(); ++i) {
                const znVector a = hs[i]->Vertex()->Position();
                const znVector b = hs[i + 1]->Vertex()->Position();
                v += o * znVector::Cross(a, b) / 6.0;
            }
        }
        return v;
    }
    static znArray<znShell*> Shells(const std::vector<znShell*>& shells) {
        znArray<znShell*> out;
        for (znShell* s : shells)
            out.Append(s);
        return out;
    }
    // The shell of that id; an undo brings shells back as new objects under their ids.
    static znShell* ShellById(int id) {
        return static_cast<znShell*>(
            zn_World->CurrentModel()->ElementTable()->Find(ZN_KIND_SHELL, id));
    }
    static bool Alive(int id) { return ShellById(id) != nullptr; }

    // The half-edge from a to b whose face carries a surface (bare: whose face has none).
    static znHalfEdge* HalfEdgeFrom(const znShell* shell, const znVector& a, const znVector& b,
                                    bool bare = false) {
        for (znEdge* e : topo::EdgesOf(shell)) {
            for (znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                if ((h->Face()->Surface() == nullptr) == bare &&
                    shellops::Near(h->Vertex()->Position(), a) &&
                    shellops::Near(h->Next()->Vertex()->Position(), b))
                    return h;
            }
        }
        return nullptr;
    }
    // Two laminas in one shell that touch at a single corner, first[0] = second[0]: the
    // bare face round both passes that corner twice. Each surfaced face runs along its
    // points.
    static znShell* PinchedLamina(const std::vector<znVector>& first,
                                  const std::vector<znVector>& second) {
        znShell* shell = Lamina(first);
        znHalfEdge* out = HalfEdgeFrom(shell, first[0], first.back(), true);
        const znPoint p1 = PointAt(second[1]);
        E().Mev(out, &p1, nullptr);
        znHalfEdge* start = out->Prev()->Prev();
        znHalfEdge* tip = out->Prev();
        for (std::size_t i = 2; i < second.size(); ++i) {
            const znPoint p = PointAt(second[i]);
            E().Mev(tip, &p, nullptr);
            tip = tip->Prev();
        }
        E().Mef(tip, start, nullptr);
        Tie(start->Face());
        return shell;
    }
};

// The unit square at height z, counter-clockwise seen from +z, or clockwise when flipped.
inline std::vector<znVector> Square(double z, bool flipped, double x0 = 0.0, double y0 = 0.0) {
    std::vector<znVector> s = {{x0, y0, z}, {x0 + 1, y0, z}, {x0 + 1, y0 + 1, z}, {x0, y0 + 1, z}};
    if (flipped) std::reverse(s.begin(), s.end());
    return s;
}

// The six faces of the unit cube, each running counter-clockwise seen from outside.
inline std::vector<std::vector<znVector>> CubeFaces() {
    return {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},  // z = 0
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},  // z = 1
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},  // y = 0
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},  // y = 1
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},  // x = 0
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},  // x = 1
    };
}

}  // namespace shellops
