#include "RemeshMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "CommandKit.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace remeshkit {

Mesh Octahedron() {
    return {
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
        {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}};
}

Mesh Tetrahedron() {
    return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
            {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}};
}

Mesh TriangleGrid(int nx, int ny) {
    Mesh m;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            m.points.emplace_back(i, j, 0);
    const auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return m;
}

Mesh HexagonFan() {
    Mesh m;
    const double step = std::acos(-1.0) / 3.0;
    for (int k = 0; k < 6; ++k)
        m.points.emplace_back(std::cos(k * step), std::sin(k * step), 0.0);
    m.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
    return m;
}

Mesh SplitRectangle(double w, double h) {
    return {{{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}}, {{0, 1, 2}, {0, 2, 3}}};
}

Mesh Rhombus() {
    const double h = std::sqrt(3.0) / 2.0;
    return {{{0, 0, 0}, {1, 0, 0}, {0.5, h, 0}, {0.5, -h, 0}}, {{0, 1, 2}, {1, 0, 3}}};
}

Mesh QuadBesideTriangles() {
    return {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
            {{0, 1, 4, 3}, {1, 2, 5}, {1, 5, 4}}};
}

Mesh FoldedPair() {
    return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}};
}

Counts CountsOf(const znShell* shell) {
    Counts c;
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        ++c.vertices;
    for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next())
        ++c.edges;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
        ++c.faces;
    return c;
}

ModelState Now() {
    const znModel* model = zn_World->CurrentModel();
    return {topo::DumpModel(*model), cmdkit::NodeCount(model->History()),
            cmdkit::CurrentIndex(model->History())};
}

void ExpectOneExactStep(const ModelState& before) {
    znModel* model = zn_World->CurrentModel();
    EXPECT_EQ(topo::CheckInvariants(*model), "");
    const ModelState after = Now();
    EXPECT_EQ(after.current, before.current + 1);
    zn_World->HistoryOps()->Undo(model);
    EXPECT_EQ(topo::DumpModel(*model), before.dump);
    zn_World->HistoryOps()->Redo(model);
    EXPECT_EQ(Now(), after);
}

BentLink::BentLink(znHalfEdge* h, znHalfEdge* to, Link link)
    : h_(h), link_(link), old_(link == kNext ? h->Next() : h->Prev()) {
    Set(to);
}

BentLink::~BentLink() {
    Set(old_);
}

void BentLink::Set(znHalfEdge* to) {
    if (link_ == kNext)
        h_->SetNext(to);
    else
        h_->SetPrev(to);
}

}  // namespace remeshkit
