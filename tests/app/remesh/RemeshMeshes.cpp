#include "RemeshMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "CommandKit.h"
#include "Invariants.h"
#include "ModelDump.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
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

Mesh HeightField(int n) {
    Mesh m = TriangleGrid(n - 1, n - 1);
    const double mid = (n - 1) / 2.0;
    const double spread = n / 5.0;
    for (znVector& p : m.points) {
        const double dx = p[0] - mid, dy = p[1] - mid;
        p[2] = n / 5.0 * std::exp(-(dx * dx + dy * dy) / (2.0 * spread * spread));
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

Mesh Icosahedron() {
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    Mesh m;
    for (const auto& p : std::vector<std::array<double, 3>>{{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                                           {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                                           {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}}) {
        znVector v(p[0], p[1], p[2]);
        m.points.push_back(v / v.Length());
    }
    m.faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
               {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    return Outward(m);
}

Mesh Icosphere(int level) {
    Mesh m = Icosahedron();
    for (int l = 0; l < level; ++l) {
        std::map<std::pair<int, int>, int> middles;
        const auto middle = [&m, &middles](int a, int b) {
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            const auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            znVector p = (m.points[static_cast<std::size_t>(a)] + m.points[static_cast<std::size_t>(b)]) / 2.0;
            m.points.push_back(p / p.Length());
            const int index = static_cast<int>(m.points.size()) - 1;
            middles.emplace(key, index);
            return index;
        };
        std::vector<std::vector<int>> faces;
        for (const std::vector<int>& f : m.faces) {
            const int ab = middle(f[0], f[1]);
            const int bc = middle(f[1], f[2]);
            const int ca = middle(f[2], f[0]);
            faces.push_back({f[0], ab, ca});
            faces.push_back({f[1], bc, ab});
            faces.push_back({f[2], ca, bc});
            faces.push_back({ab, bc, ca});
        }
        m.faces = std::move(faces);
    }
    return m;
}

Mesh TriangleTorus(int n, int m) {
    Mesh t;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i) {
        const double u = 2.0 * pi * i / n;
        for (int j = 0; j < m; ++j) {
            const double v = 2.0 * pi * j / m;
            const double r = 2.0 + 0.5 * std::cos(v);
            t.points.emplace_back(r * std::cos(u), r * std::sin(u), 0.5 * std::sin(v));
        }
    }
    const auto at = [n, m](int i, int j) { return ((i + n) % n) * m + (j + m) % m; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            t.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            t.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return t;
}

Mesh UvSphere(int segments, int rings) {
    Mesh m;
    const double pi = std::acos(-1.0);
    m.points.emplace_back(0, 0, 1);
    for (int r = 1; r < rings; ++r) {
        const double theta = pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2.0 * pi * s / segments;
            m.points.emplace_back(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        }
    }
    m.points.emplace_back(0, 0, -1);
    const int south = static_cast<int>(m.points.size()) - 1;
    const auto at = [segments](int r, int s) { return 1 + (r - 1) * segments + (s + segments) % segments; };
    for (int s = 0; s < segments; ++s) {
        m.faces.push_back({0, at(1, s), at(1, s + 1)});
        m.faces.push_back({south, at(rings - 1, s + 1), at(rings - 1, s)});
        for (int r = 1; r + 1 < rings; ++r) {
            m.faces.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            m.faces.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
    }
    return Outward(m);
}

Mesh Bipyramid(int k) {
    Mesh m;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < k; ++i) m.points.emplace_back(std::cos(2.0 * pi * i / k), std::sin(2.0 * pi * i / k), 0.0);
    m.points.emplace_back(0, 0, 1);
    m.points.emplace_back(0, 0, -1);
    for (int i = 0; i < k; ++i) {
        m.faces.push_back({k, i, (i + 1) % k});
        m.faces.push_back({k + 1, (i + 1) % k, i});
    }
    return Outward(m);
}

Mesh Outward(Mesh m) {
    znVector centre;
    for (const znVector& p : m.points) centre += p;
    centre /= static_cast<double>(m.points.size());
    for (std::vector<int>& f : m.faces) {
        const znVector& a = m.points[static_cast<std::size_t>(f[0])];
        const znVector& b = m.points[static_cast<std::size_t>(f[1])];
        const znVector& c = m.points[static_cast<std::size_t>(f[2])];
        if (znVector::Cross(b - a, c - a) * ((a + b + c) / 3.0 - centre) < 0.0) std::reverse(f.begin(), f.end());
    }
    return m;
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

int TrianglesFacingDown(const znShell* shell) {
    int down = 0;
    for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
        if (f->Surface() == nullptr) continue;
        const znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
        const znVector a = h->Vertex()->Position();
        const znVector b = h->Next()->Vertex()->Position();
        const znVector c = h->Next()->Next()->Vertex()->Position();
        down += znVector::Cross(b - a, c - a)[2] > 0.0 ? 0 : 1;
    }
    return down;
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

std::string DumpWithoutParams() {
    const std::string dump = topo::DumpModel(*zn_World->CurrentModel());
    std::string out;
    std::size_t at = 0;
    while (at < dump.size()) {
        std::size_t end = dump.find('\n', at);
        end = end == std::string::npos ? dump.size() : end + 1;
        const std::string line = dump.substr(at, end - at);
        const std::size_t name = line.find("attr ");
        // Application attributes: a name whose second character is '#'.
        if (name == std::string::npos || line.size() < name + 7 || line[name + 6] != '#') out += line;
        at = end;
    }
    return out;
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
