#include "RoundFixture.h"

#include "TopologyWorld.h"
#include "znBasic.h"
#include "znEdge.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znVertex.h"
#include "znWorld.h"

namespace roundtest {

Mesh Cube() {
    return {{{-1, -1, -1},
             {1, -1, -1},
             {1, 1, -1},
             {-1, 1, -1},
             {-1, -1, 1},
             {1, -1, 1},
             {1, 1, 1},
             {-1, 1, 1}},
            {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}}};
}

Mesh CubeWithSplitEdge(int extra) {
    Mesh m = Cube();
    // Corners 8, 9, ... run from corner 2 towards corner 6.
    std::vector<int> up;
    for (int i = 0; i < extra; ++i) {
        const double z = -1.0 + 2.0 * (i + 1) / (extra + 1);
        m.points.emplace_back(1, 1, z);
        up.push_back(8 + i);
    }
    m.faces[3] = {2, 3, 7, 6};
    m.faces[3].insert(m.faces[3].end(), up.rbegin(), up.rend());
    m.faces[5] = {1, 2};
    m.faces[5].insert(m.faces[5].end(), up.begin(), up.end());
    m.faces[5].insert(m.faces[5].end(), {6, 5});
    return m;
}

Mesh Grid(int nx, int ny) {
    Mesh m;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            m.points.emplace_back(i, j, 0);
    const auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    return m;
}

Mesh RightPrism() {
    return {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}},
            {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}};
}

Mesh Moved(Mesh m, const znVector& offset) {
    for (znVector& p : m.points)
        p += offset;
    return m;
}

void RoundFixture::SetUp() {
    RealWorldTest::SetUp();
    znHistory::Create(model_);
}

znSsOp0& RoundFixture::Ops() {
    return *static_cast<znSsOp0*>(zn_World->SurfaceShapeOps());
}

znPolygon PolygonSet(const Mesh& m) {
    znPolygon set;
    for (const znVector& p : m.points)
        set.Points().Append(p);
    for (const std::vector<int>& f : m.faces) {
        for (const int i : f)
            set.PointRuns().Append(i);
        set.PointRuns().Append(-1);
    }
    return set;
}

znSs* RoundFixture::Build(const Mesh& m) {
    znArray<znPoint*> points;
    const znArray<znSs*> shells =
        zn_World->Basic()->BuildFromPolygonSet(PolygonSet(m), 0, &points, model_);
    EXPECT_EQ(shells.Size(), 1);
    vertices_.clear();
    for (int i = 0; i < points.Size(); ++i)
        vertices_.push_back(points[i] != nullptr ? static_cast<znVertex*>(points[i]->Link())
                                                 : nullptr);
    return shells.Size() == 1 ? shells[0] : nullptr;
}

znHalfEdge* RoundFixture::HalfEdge(int a, int b) const {
    znHalfEdge* const start = Vertex(a)->HalfEdge();
    znHalfEdge* he = start;
    do {
        if (he->Next()->Vertex() == Vertex(b)) return he;
        he = he->Mate()->Next();
    } while (he != start);
    ADD_FAILURE() << "no edge from " << a << " to " << b;
    return nullptr;
}

znEdge* RoundFixture::Edge(int a, int b) const {
    znHalfEdge* he = HalfEdge(a, b);
    return he != nullptr ? he->Edge() : nullptr;
}

void RoundFixture::InStep(const std::function<void()>& work) {
    topo::OpenStep(model_);
    work();
    topo::CloseStep(model_);
}

void RoundFixture::Round(znSs* shape) {
    InStep([&] { Ops().RoundShell(shape); });
}

void RoundFixture::SetReal(znElem* elem, const char* name, const std::vector<double>& values) {
    znAtDataPtr value(new znAtReal(name));
    value->SetValues(values.data(), static_cast<int>(values.size()));
    elem->SetAttr(value.Get(), 0);
}

void RoundFixture::SetVector(znElem* elem, const char* name, const znVector& v) {
    znAtDataPtr value(new znAtVector(name));
    value->SetValues(&v, 1);
    elem->SetAttr(value.Get(), 0);
}

}  // namespace roundtest
