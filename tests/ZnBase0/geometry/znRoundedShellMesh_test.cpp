// The display meshes of rounded shells, end to end: closed shells of a Gregory shell whose
// edges bulge outwards, every face filled with a patch and meshed as the display asks.
// What a user sees: no cracks along the edges, meshes on their patches, normals outwards,
// the enclosed volume of the rounded solid, and the same mesh every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "SurfaceWorld.h"
#include "znBox.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znPolygon.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

constexpr double kCoincide = 1e-9;
constexpr double kBulge = 0.3;

znVector Unit(znVector v) {
    v.Normalize();
    return v;
}

// A closed solid: corner positions and faces as corner cycles, counter-clockwise seen from
// outside.
struct Solid {
    const char* name;
    std::vector<znVector> corners;
    std::vector<std::vector<int>> faces;
};

const Solid kSolids[] = {
    {"cube",
     {{-1, -1, -1},
      {1, -1, -1},
      {1, 1, -1},
      {-1, 1, -1},
      {-1, -1, 1},
      {1, -1, 1},
      {1, 1, 1},
      {-1, 1, 1}},
     {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}}},
    // Three faces around the moved corner are no longer flat.
    {"cube with a corner pulled out",
     {{-1, -1, -1},
      {1, -1, -1},
      {1, 1, -1},
      {-1, 1, -1},
      {-1, -1, 1},
      {1, -1, 1},
      {1.3, 1.2, 1.4},
      {-1, 1, 1}},
     {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}}},
    // Three-sided patches next to four-sided ones.
    {"triangular prism",
     {{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {0, 1, 1}},
     {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}},
};

znVector Centre(const Solid& s) {
    znVector c;
    for (const znVector& p : s.corners)
        c += p;
    return c / static_cast<double>(s.corners.size());
}

// Calls f(a, b, c) for every triangle of the mesh's runs, taken as fans.
template <class F>
void ForTriangles(const znPolygon& mesh, F&& f) {
    const znArray<std::int32_t>& r = mesh.PointRuns();
    int start = 0, end = 0, from = 0;
    while (mesh.NextRun(from, start, end) > 0) {
        for (int i = start + 1; i + 1 < end; ++i)
            f(r[start], r[i], r[i + 1]);
        from = end;
    }
}

// The volume enclosed by the triangles, positive when they face outwards.
template <class F>
double SignedVolume(int count, F&& meshOf) {
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        const znPolygon& m = meshOf(k);
        const znArray<znVector>& p = m.Points();
        ForTriangles(m,
                     [&](int a, int b, int c) { sum += p[a] * znVector::Cross(p[b], p[c]) / 6.0; });
    }
    return sum;
}

bool HasPointNear(const znPolygon& mesh, const znVector& at) {
    const znArray<znVector>& p = mesh.Points();
    for (int i = 0; i < p.Size(); ++i)
        if ((p[i] - at).Length() <= kCoincide) return true;
    return false;
}

// The points on the mesh's open boundary: ends of triangle sides that only one triangle
// has (points at one position count as one).
std::vector<znVector> OpenBoundary(const znPolygon& mesh) {
    const znArray<znVector>& p = mesh.Points();
    std::vector<int> same(static_cast<std::size_t>(p.Size()));
    for (int i = 0; i < p.Size(); ++i) {
        same[static_cast<std::size_t>(i)] = i;
        for (int j = 0; j < i; ++j) {
            if ((p[i] - p[j]).Length() <= 1e-12) {
                same[static_cast<std::size_t>(i)] = same[static_cast<std::size_t>(j)];
                break;
            }
        }
    }
    std::vector<std::pair<int, int>> sides;
    ForTriangles(mesh, [&](int a, int b, int c) {
        const int t[3] = {same[static_cast<std::size_t>(a)], same[static_cast<std::size_t>(b)],
                          same[static_cast<std::size_t>(c)]};
        for (int k = 0; k < 3; ++k)
            sides.emplace_back(std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3]));
    });
    std::sort(sides.begin(), sides.end());
    std::vector<int> ends;
    for (std::size_t i = 0; i < sides.size();) {
        std::size_t j = i;
        while (j < sides.size() && sides[j] == sides[i])
            ++j;
        if (j - i == 1 && sides[i].first != sides[i].second) {
            ends.push_back(sides[i].first);
            ends.push_back(sides[i].second);
        }
        i = j;
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::vector<znVector> out;
    for (const int e : ends)
        out.push_back(p[e]);
    return out;
}

bool Identical(const znVector& a, const znVector& b) {
    return a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetZ() == b.GetZ();
}
bool Identical(std::int32_t a, std::int32_t b) {
    return a == b;
}

::testing::AssertionResult Same(const znPolygon& a, const znPolygon& b) {
    const auto same = [](const auto& x, const auto& y) {
        if (x.Size() != y.Size()) return false;
        for (int i = 0; i < x.Size(); ++i)
            if (!Identical(x[i], y[i])) return false;
        return true;
    };
    if (!same(a.Points(), b.Points())) return ::testing::AssertionFailure() << "points differ";
    if (!same(a.PointRuns(), b.PointRuns())) return ::testing::AssertionFailure() << "runs differ";
    if (!same(a.Normals(), b.Normals())) return ::testing::AssertionFailure() << "normals differ";
    if (a.Flags() != b.Flags()) return ::testing::AssertionFailure() << "flags differ";
    return ::testing::AssertionSuccess();
}

class RoundedShellMeshTest : public geomtest::SurfaceWorld {
  protected:
    static std::vector<const znHalfEdge*> HalfEdges(const znLoop* loop) {
        std::vector<const znHalfEdge*> out;
        const znHalfEdge* h = loop->FirstHalfEdge();
        do {
            out.push_back(h);
            h = h->Next();
        } while (h != loop->FirstHalfEdge());
        return out;
    }

    // The solid as a Gregory shell: each edge a cubic bulging away from the centre, each
    // face with an owned surface.
    std::vector<znFace*> Build(const Solid& s) {
        znShell* shell = NewShell(1);
        const std::vector<znVertex*> v = build_->Vertices(shell, s.corners);
        const znVector centre = Centre(s);
        std::vector<znFace*> faces;
        for (const std::vector<int>& cy : s.faces) {
            std::vector<znVertex*> cycle;
            for (const int i : cy)
                cycle.push_back(v[static_cast<std::size_t>(i)]);
            faces.push_back(build_->Face(shell, cycle));
        }
        for (znFace* f : faces) {
            for (const znHalfEdge* h : HalfEdges(f->OuterLoop())) {
                znEdge* e = h->Edge();
                if (e->Curve() != nullptr) continue;
                const znVector a = e->FirstHalfEdge()->Vertex()->Position();
                const znVector b = e->SecondHalfEdge()->Vertex()->Position();
                const znVector bulge = kBulge * Unit((a + b) / 2.0 - centre);
                const znVector cps[4] = {a, a + (b - a) / 3.0 + bulge, b - (b - a) / 3.0 + bulge,
                                         b};
                auto* c = new znCurve;
                c->SetBezier(cps, 0.0);
                TieCurve(e, c);
            }
            TieOwnedSurface(f);
        }
        return faces;
    }

    // What the display asks for.
    static znPolygon Mesh(const znFace* f) {
        znPolygon mesh;
        f->Surface()->FaceMesh(mesh, 1, 1, 1, 4, 0, 0.0);
        return mesh;
    }

    // Each face's patch and display mesh.
    struct Meshed {
        std::vector<znFace*> faces;
        std::vector<znSurface> patches;
        std::vector<znPolygon> meshes;
    };
    Meshed BuildAndMesh(const Solid& s) {
        Meshed m;
        m.faces = Build(s);
        m.patches.resize(m.faces.size());
        for (std::size_t k = 0; k < m.faces.size(); ++k) {
            m.faces[k]->MakeSurface(m.patches[k], 1, 0);
            m.meshes.push_back(Mesh(m.faces[k]));
        }
        return m;
    }
};

// A Gregory shell fills four-sided faces only; a three-sided face keeps no patch and its mesh
// comes from the n-sided fill, so only the others have a patch to lie on.
TEST_F(RoundedShellMeshTest, FourSidedFacesAreMeshedOnTheirPatches) {
    for (const Solid& s : kSolids) {
        SCOPED_TRACE(s.name);
        const Meshed m = BuildAndMesh(s);
        for (std::size_t k = 0; k < m.faces.size(); ++k) {
            SCOPED_TRACE(k);
            const znArray<znVector>& p = m.meshes[k].Points();
            ASSERT_GT(p.Size(), 0);
            const znSurface& patch = m.patches[k];
            if (s.faces[k].size() != 4) {
                EXPECT_EQ(patch.Data(), nullptr);
                continue;
            }
            ASSERT_NE(patch.Data(), nullptr);
            EXPECT_EQ(patch.DataClass(), 2);
            // The face's own surface meshed the same patch.
            EXPECT_EQ(m.faces[k]->Surface()->IsSame(patch, 0), 1);
            // A Gregory patch lies within the box of its control points.
            znBox hull;
            patch.Box(hull, 0, 2);
            for (int i = 0; i < p.Size(); ++i) {
                znVector foot;
                double u = 0, v = 0, d = 1.0;
                ASSERT_EQ(patch.ProjectPoint(p[i], &foot, &u, &v, &d, 1, 0.0, 0, 0, 0), 1) << i;
                EXPECT_LE(d, 1e-7) << i;
                for (int a = 0; a < 3; ++a) {
                    EXPECT_GE(p[i][a], hull.Min()[a] - kCoincide) << i;
                    EXPECT_LE(p[i][a], hull.Max()[a] + kCoincide) << i;
                }
            }
        }
    }
}

TEST_F(RoundedShellMeshTest, NeighbouringMeshesMeetAlongTheirEdges) {
    for (const Solid& s : kSolids) {
        SCOPED_TRACE(s.name);
        const Meshed m = BuildAndMesh(s);
        for (std::size_t k = 0; k < m.faces.size(); ++k) {
            SCOPED_TRACE(k);
            const std::vector<znVector> rim = OpenBoundary(m.meshes[k]);
            ASSERT_GT(rim.size(), 0u);
            for (const znVector& p : rim) {
                bool onEdge = false;
                for (const znHalfEdge* h : HalfEdges(m.faces[k]->OuterLoop())) {
                    znCurve c;
                    h->GetCurve(c);
                    znVector foot;
                    double t = 0, d = 1.0;
                    if (c.ProjectPoint(p, &foot, &t, &d, 1, 0.0, 0, 0) != 1 || d > kCoincide)
                        continue;
                    onEdge = true;
                    const znFace* other = h->Mate()->Face();
                    const auto at = std::find(m.faces.begin(), m.faces.end(), other);
                    ASSERT_NE(at, m.faces.end());
                    EXPECT_TRUE(
                        HasPointNear(m.meshes[static_cast<std::size_t>(at - m.faces.begin())], p))
                        << "(" << p.GetX() << ", " << p.GetY() << ", " << p.GetZ() << ") t " << t;
                }
                EXPECT_TRUE(onEdge)
                    << "(" << p.GetX() << ", " << p.GetY() << ", " << p.GetZ() << ")";
            }
        }
    }
}

TEST_F(RoundedShellMeshTest, NormalsAreUnitAndPointOutwards) {
    for (const Solid& s : kSolids) {
        SCOPED_TRACE(s.name);
        const znVector centre = Centre(s);
        const Meshed m = BuildAndMesh(s);
        for (std::size_t k = 0; k < m.faces.size(); ++k) {
            SCOPED_TRACE(k);
            const znPolygon& mesh = m.meshes[k];
            ASSERT_EQ(mesh.NormalRuns().Size(), 0);
            ASSERT_EQ(mesh.Normals().Size(), mesh.Points().Size());
            for (int i = 0; i < mesh.Points().Size(); ++i) {
                const znVector& n = mesh.Normals()[i];
                EXPECT_NEAR(n.Length(), 1.0, 1e-9) << i;
                EXPECT_GT(n * (mesh.Points()[i] - centre), 0.0) << i;
            }
            // The triangles turn the same way as the normals.
            const znArray<znVector>& p = mesh.Points();
            ForTriangles(mesh, [&](int a, int b, int c) {
                const znVector area = znVector::Cross(p[b] - p[a], p[c] - p[a]);
                EXPECT_GT(area * (mesh.Normals()[a] + mesh.Normals()[b] + mesh.Normals()[c]), 0.0);
            });
        }
    }
}

// The rounded solid holds the straight-edged solid of its corners, and a closed surface
// encloses no more than its box.
TEST_F(RoundedShellMeshTest, TheMeshesEncloseTheRoundedSolid) {
    for (const Solid& s : kSolids) {
        SCOPED_TRACE(s.name);
        const Meshed m = BuildAndMesh(s);
        const double volume = SignedVolume(
            static_cast<int>(m.meshes.size()),
            [&](int k) -> const znPolygon& { return m.meshes[static_cast<std::size_t>(k)]; });
        std::vector<znPolygon> flat(s.faces.size());
        for (std::size_t k = 0; k < s.faces.size(); ++k) {
            for (const int i : s.faces[k]) {
                flat[k].Points().Append(s.corners[static_cast<std::size_t>(i)]);
                flat[k].PointRuns().Append(flat[k].Points().Size() - 1);
            }
        }
        const double inscribed = SignedVolume(
            static_cast<int>(flat.size()),
            [&](int k) -> const znPolygon& { return flat[static_cast<std::size_t>(k)]; });
        znVector lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
        for (const znPolygon& mesh : m.meshes) {
            for (int i = 0; i < mesh.Points().Size(); ++i) {
                const znVector& q = mesh.Points()[i];
                lo = znVector(std::min(lo.GetX(), q.GetX()), std::min(lo.GetY(), q.GetY()),
                              std::min(lo.GetZ(), q.GetZ()));
                hi = znVector(std::max(hi.GetX(), q.GetX()), std::max(hi.GetY(), q.GetY()),
                              std::max(hi.GetZ(), q.GetZ()));
            }
        }
        const znVector box = hi - lo;
        const double circumscribed = box.GetX() * box.GetY() * box.GetZ();
        EXPECT_GT(inscribed, 0.0);
        EXPECT_GT(volume, inscribed);
        EXPECT_LT(volume, circumscribed);
    }
}

TEST_F(RoundedShellMeshTest, BuildingTwiceGivesTheSameMeshes) {
    for (const Solid& s : kSolids) {
        SCOPED_TRACE(s.name);
        const Meshed first = BuildAndMesh(s);
        const Meshed second = BuildAndMesh(s);
        for (std::size_t k = 0; k < first.faces.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(Same(first.meshes[k], Mesh(first.faces[k])));
            EXPECT_TRUE(Same(first.meshes[k], second.meshes[k]));
        }
    }
}

}  // namespace
