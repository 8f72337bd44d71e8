// The indexed polygon mesh and the polyline compaction built on it.
#include "znPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <numbers>
#include <vector>

#include "GeomTestWorld.h"
#include "znError.h"
#include "znMergeSort.h"
#include "znPolyline.h"

namespace {

using Ints = std::vector<std::int32_t>;
using Vecs = std::vector<znVector>;

znVector P(int i) {
    return znVector(i, 10 * i, 100 * i);
}

template <class T>
znArray<T> Arr(const std::vector<T>& v) {
    return znArray<T>(v.data(), static_cast<std::int32_t>(v.size()));
}

template <class T>
std::vector<T> Vec(const znArray<T>& a) {
    return std::vector<T>(a.Data(), a.Data() + a.Size());
}

// The coordinates, for exact comparison and readable failures.
std::vector<double> Flat(const znArray<znVector>& a) {
    std::vector<double> out;
    for (std::int32_t i = 0; i < a.Size(); ++i) {
        for (int c = 0; c < 3; ++c)
            out.push_back(a[i][c]);
    }
    return out;
}
std::vector<double> Flat(const Vecs& v) {
    return Flat(Arr(v));
}

struct Mesh {
    Vecs points = {};
    Ints runs = {};
    Vecs normals = {};
    Vecs tex = {};
    Ints normalRuns = {};
    Ints texRuns = {};
    std::uint32_t flags = 3;

    znPolygon Make() const {
        znPolygon m;
        m.Points() = Arr(points);
        m.PointRuns() = Arr(runs);
        m.Normals() = Arr(normals);
        m.TexCoords() = Arr(tex);
        m.NormalRuns() = Arr(normalRuns);
        m.TexRuns() = Arr(texRuns);
        m.SetFlags(flags);
        return m;
    }
};

void ExpectMesh(const znPolygon& m, const Mesh& want, const char* what) {
    EXPECT_EQ(Flat(m.Points()), Flat(want.points)) << what;
    EXPECT_EQ(Vec(m.PointRuns()), want.runs) << what;
    EXPECT_EQ(Flat(m.Normals()), Flat(want.normals)) << what;
    EXPECT_EQ(Flat(m.TexCoords()), Flat(want.tex)) << what;
    EXPECT_EQ(Vec(m.NormalRuns()), want.normalRuns) << what;
    EXPECT_EQ(Vec(m.TexRuns()), want.texRuns) << what;
    EXPECT_EQ(m.Flags(), want.flags) << what;
}

TEST(znPolygon, DefaultMesh) {
    const znPolygon m{};
    ExpectMesh(m, Mesh{}, "default");
}

TEST(znPolygon, NextRunWalksTheFaces) {
    znPolygon m;
    m.PointRuns() = Arr(Ints{-1, -1, 4, 5, 6, -1, 7, 8, 9});
    struct Step {
        int start, end, length;
    };
    const Step want[] = {{2, 5, 3}, {6, 9, 3}, {9, 9, 0}};
    int from = 0;
    for (const Step& w : want) {
        int start = -1, end = -1;
        EXPECT_EQ(m.NextRun(from, start, end), w.length);
        EXPECT_EQ(start, w.start);
        EXPECT_EQ(end, w.end);
        from = end;
    }
    int start = -1, end = -1;
    EXPECT_EQ(znPolygon().NextRun(0, start, end), 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
}

TEST(znPolygon, CompactAndExpand) {
    const znVector n0(1, 0, 0), n1(0, 1, 0), n2(0, 0, 1), t0(0.5, 0, 0), t1(0.25, 1, 0), z;
    struct Case {
        const char* what;
        Mesh in;
        int force;
        Mesh out;
    };
    const Case cases[] = {
        {"unused points dropped, bad entries -1",
         {{P(0), P(1), P(2), P(3)}, {3, 1, 3, -5, 2, 7}},
         0,
         {{P(3), P(1), P(2)}, {0, 1, 0, -1, 2, -1}}},
        {"per-point normals and texture follow their points",
         {{P(0), P(1), P(2)}, {2, 0, -1}, {n0, n1, n2}, {t0, t1, z}},
         0,
         {{P(2), P(0)}, {0, 1, -1}, {n2, n0}, {z, t0}}},
        {"no run entries", {{P(0)}, {}, {n0}, {}, {}, {}, 1}, 0, {{}, {}, {}, {}, {}, {}, 1}},
        {"no points", {{}, {0, 1, -1}, {}, {}, {}, {}, 2}, 1, {{}, {}, {}, {}, {}, {}, 2}},
        {"forced: normals compacted against their own runs",
         {{P(0), P(1), P(2)}, {2, 0, -1, 2}, {n0, n1, n2}, {}, {1, 1, -1, 9}},
         1,
         {{P(2), P(0)}, {0, 1, -1, 0}, {n1}, {}, {0, 0, -1, -1}}},
        {"separate runs expand to one point per corner",
         {{P(0), P(1)}, {0, 1, -1, 1, 0}, {n0, n1, n2}, {t0, t1}, {2, 1, -1, 7}, {}, 1},
         0,
         // The normal runs are one short and name a missing normal: those corners read 0.
         {{P(0), P(1), P(1), P(0)}, {0, 1, -1, 2, 3}, {n2, n1, z, z}, {t0, t1, t1, t0}, {}, {}, 1}},
        {"texture runs expand too",
         {{P(0), P(1), P(2)}, {2, -1, 0, 9}, {}, {t0, t1}, {}, {1, -1, 0, 1}},
         0,
         {{P(2), P(0)}, {0, -1, 1, -1}, {}, {t1, t0}}},
    };
    for (const Case& c : cases) {
        const znPolygon src = c.in.Make();
        znPolygon result = Mesh{{P(7)}, {0}}.Make();
        src.Compact(result, c.force);
        ExpectMesh(result, c.out, c.what);
        ExpectMesh(src, c.in, c.what);  // the source is left alone
    }
}

TEST(znPolygon, AppendRefusals) {
    const znVector n(0, 0, 1), t(1, 1, 0);
    struct Case {
        const char* what;
        Mesh target, other;
        int line;  // 0: accepted
    };
    const Case cases[] = {
        {"orientation differs", {}, {{P(0)}, {0}, {}, {}, {}, {}, 2}, 1266},
        {"orientation differs, even when empty", {{}, {}, {}, {}, {}, {}, 2}, {}, 1266},
        {"normals into a mesh without", {{P(0)}, {0}}, {{P(1)}, {0}, {n}}, 1272},
        {"no normals into a mesh with", {{P(0)}, {0}, {n}}, {{P(1)}, {0}}, 1272},
        {"texture differs", {{P(0)}, {0}, {}, {t}}, {{P(1)}, {0}}, 1272},
        {"runs without points count as content", {{}, {0, -1}}, {{P(1)}, {0}, {n}}, 1272},
        {"empty target takes anything", {}, {{P(1)}, {0}, {n}, {t}}, 0},
        {"same presence", {{P(0)}, {0}, {n}}, {{P(1)}, {0}, {n}}, 0},
    };
    for (const Case& c : cases) {
        znPolygon target = c.target.Make();
        const znPolygon other = c.other.Make();
        if (c.line == 0) {
            EXPECT_NO_THROW(target.Append(other)) << c.what;
            continue;
        }
        EXPECT_TRUE(ThrowsAt<znErrInvPolygon>([&] { target.Append(other); }, "znPolygon", c.line))
            << c.what;
        ExpectMesh(target, c.target, c.what);
    }
}

// The normal and texture runs stay parallel to the point-index runs whichever of the two
// meshes has them.
TEST(znPolygon, AppendMergesIndexRuns) {
    const znVector a(1, 0, 0), b(0, 1, 0), c(0, 0, 1), d(1, 1, 0), e(0, 1, 1);
    const Vecs perPoint3{a, b, c}, perPoint2{d, e};
    struct Case {
        const char* what;
        bool mineSeparate, theirsSeparate;
        Ints normalRuns;
        Vecs normals;
    };
    const Case cases[] = {
        {"neither", false, false, {}, {a, b, c, d, e}},
        {"both", true, true, {2, 1, 0, -1, 3, 3, -1}, {a, b, c, d}},
        {"only this mesh", true, false, {2, 1, 0, -1, 4, 3, -1}, {a, b, c, d, e}},
        {"only the other", false, true, {0, 1, 2, -1, 3, 3, -1}, {a, b, c, d}},
    };
    for (const Case& k : cases) {
        Mesh mine{{P(0), P(1), P(2)}, {0, 1, 2, -1}};
        mine.normals = perPoint3;
        if (k.mineSeparate) mine.normalRuns = {2, 1, 0, -1};
        Mesh theirs{{P(3), P(4)}, {1, 0, -1}};
        theirs.normals = perPoint2;
        if (k.theirsSeparate) {
            theirs.normals = {d};
            theirs.normalRuns = {0, 0, -1};
        }
        // The same rules for texture coordinates, exercised with the roles swapped.
        mine.tex = mine.normals;
        theirs.tex = theirs.normals;
        mine.texRuns = mine.normalRuns;
        theirs.texRuns = theirs.normalRuns;
        znPolygon m = mine.Make();
        m.Append(theirs.Make());
        const Mesh want{{P(0), P(1), P(2), P(3), P(4)},
                        {0, 1, 2, -1, 4, 3, -1},
                        k.normals,
                        k.normals,
                        k.normalRuns,
                        k.normalRuns};
        ExpectMesh(m, want, k.what);
    }
}

TEST(znPolygon, AppendKeepsTrianglesOnlyWhenBothHaveThem) {
    struct Case {
        std::uint32_t mine, theirs, result;
    };
    const Case cases[] = {{3, 3, 3}, {3, 1, 1}, {1, 3, 1}, {1, 1, 1}, {0, 2, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        znPolygon m = Mesh{{P(0)}, {0, -1}, {}, {}, {}, {}, c.mine}.Make();
        m.Append(Mesh{{P(1)}, {0, -1}, {}, {}, {}, {}, c.theirs}.Make());
        EXPECT_EQ(m.Flags(), c.result) << c.mine << " " << c.theirs;
    }
}

// Append works in place on shared blocks: meshes sharing them keep their own view, and a
// mesh appended to itself is read before it changes.
TEST(znPolygon, AppendOnSharedBlocks) {
    znPolygon a = Mesh{{P(0), P(1), P(2)}, {0, 1, 2, -1, 2}}.Make();
    const znPolygon copy(a);
    EXPECT_EQ(a.Points().ShareCount(), 2u);
    a.Append(a);
    ExpectMesh(a, {{P(0), P(1), P(2), P(0), P(1), P(2)}, {0, 1, 2, -1, 2, 3, 4, 5, -1, 5}}, "self");
    ExpectMesh(copy, {{P(0), P(1), P(2)}, {0, 1, 2, -1, 2}}, "copy");

    znPolygon b(copy);
    b.Append(Mesh{{P(5)}, {-3, 0}}.Make());
    ExpectMesh(b, {{P(0), P(1), P(2), P(5)}, {0, 1, 2, -1, 2, -3, 3}}, "grown");
    ExpectMesh(copy, {{P(0), P(1), P(2)}, {0, 1, 2, -1, 2}}, "copy after");
    znPolygon assigned;
    assigned.Assign(b).Assign(assigned);
    EXPECT_EQ(assigned.PointRuns().ShareCount(), b.PointRuns().ShareCount());
    ExpectMesh(assigned, {{P(0), P(1), P(2), P(5)}, {0, 1, 2, -1, 2, -3, 3}}, "assigned");
}

TEST(znPolyline, Compact) {
    znPolyline pl;
    pl.Points() = Arr(Vecs{P(0), P(1), P(2)});
    pl.Runs() = Arr(Ints{2, 0, -1});
    znPolyline out;
    pl.Compact(out);
    EXPECT_EQ(Flat(out.Points()), Flat(Vecs{P(2), P(0)}));
    EXPECT_EQ(Vec(out.Runs()), (Ints{0, 1, -1}));
    EXPECT_EQ(Flat(pl.Points()), Flat(Vecs{P(0), P(1), P(2)}));
}

// The weld sort trusts nothing of its comparator: answers that contradict each other
// still give a permutation of the range, and consistent ones a stable order.
TEST(znMergeSort, SortsAndNeverLeavesTheRange) {
    std::vector<int> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back((i * 7919) % 101);
    std::vector<int> indices(values.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int>(i);
    std::vector<int> sorted = indices;
    znMergeSort(sorted.data(), static_cast<std::int32_t>(sorted.size()),
                [&](int a, int b) { return values[a] > values[b] ? 1 : values[a] < values[b] ? -1 : 0; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const int a = sorted[i - 1], b = sorted[i];
        ASSERT_TRUE(values[a] < values[b] || (values[a] == values[b] && a < b)) << i;
    }
    unsigned seed = 1;
    std::vector<int> scrambled = indices;
    znMergeSort(scrambled.data(), static_cast<std::int32_t>(scrambled.size()), [&](int, int) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % 2 == 0 ? 1 : -1;
    });
    std::sort(scrambled.begin(), scrambled.end());
    EXPECT_EQ(scrambled, indices);
}

// The four ways the index runs let a mesh weld: p and p2 coincide but have different
// normals and the same texture coordinate.
TEST(znPolygon, WeldFollowsTheSeparateRuns) {
    const znVector p = P(1), q = P(2), p2 = P(1) + znVector(1e-8, 0, 0);
    const znVector nA(0, 0, 1), nB(1, 0, 0), nC(0, 1, 0), tA(0, 0, 0), tB(1, 0, 0);
    const struct Case {
        const char* label;
        Mesh in, out;
    } cases[] = {
        {"no separate runs: the normals keep p and p2 apart",
         {{p, q, p2}, {0, 1, 2, -1}, {nA, nB, nC}, {tA, tB, tA}},
         {{p, p2, q}, {0, 2, 1, -1}, {nA, nC, nB}, {tA, tA, tB}}},
        {"texture runs: points carry the normals",
         {{p, q, p2}, {0, 1, 2, -1}, {nA, nB, nC}, {tA, tB}, {}, {0, 1, 0, -1}},
         {{p, p2, q}, {0, 2, 1, -1}, {nA, nC, nB}, {tA, tB}, {}, {0, 1, 0, -1}}},
        {"normal runs: points carry the texture coordinates and merge",
         {{p, q, p2}, {0, 1, 2, -1}, {nA, nB, nC}, {tA, tB, tA}, {0, 1, 2, -1}},
         {{p, q}, {0, 1, 0, -1}, {nA, nC, nB}, {tA, tB}, {0, 2, 1, -1}}},
        {"both runs: each welds alone",
         {{p, q, p2}, {0, 1, 2, -1}, {nA, nB, nC}, {tA, tB, tA}, {0, 1, 2, -1}, {0, 1, 2, -1}},
         {{p, q}, {0, 1, 0, -1}, {nA, nC, nB}, {tA, tB}, {0, 2, 1, -1}, {0, 1, 0, -1}}},
        {"an unused point goes; a marker and the point count stay",
         {{P(1), P(2), P(3)}, {2, -1, 0, 3}},
         {{P(1), P(3)}, {1, -1, 0, 3}}},
        {"short companion arrays are not carried",
         {{p, q, p2}, {0, 1, 2, -1}, {nA}},
         {{p, q}, {0, 1, 0, -1}, {nA}}},
        {"no point runs empties every array", {{p, q}, {}, {nA, nB}, {tA}, {0}, {0}}, {}},
        {"no points empties every array", {{}, {0, -1}, {nA}}, {}},
    };
    for (const Case& c : cases) {
        znPolygon m = c.in.Make();
        m.Weld(1e-6);
        ExpectMesh(m, c.out, c.label);
    }
}

TEST(znPolygon, WeldArraysChangesSharedBlocksInPlace) {
    znArray<znVector> values = Arr(Vecs{P(2), P(1), P(2)});
    znArray<std::int32_t> runs = Arr(Ints{0, 1, 2, -1});
    const znArray<std::int32_t> sharer = runs;
    znArray<znVector> none;
    znPolygon::WeldArrays(values, runs, none, none, 1e-6);
    EXPECT_EQ(Flat(values), Flat(Vecs{P(1), P(2)}));
    EXPECT_EQ(Vec(sharer), (Ints{1, 0, 1, -1}));
}

znVector Tilted(double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    return znVector(std::sin(r), 0, std::cos(r));
}

TEST(znPolygon, CreaseNormalsSmoothWithinTheAngle) {
    const double deg = std::numbers::pi / 180.0;
    // Two triangles along one edge, each corner its own point, normals 10 degrees apart.
    const Mesh corners{{P(0), P(1), P(2), P(0), P(1), P(3)},
                       {0, 1, 2, -1, 3, 5, 4, -1},
                       {Tilted(5), Tilted(5), P(2), Tilted(-5), Tilted(-5), P(3)}};
    const znVector up(0, 0, 1);
    const Vecs smooth = {up, up, P(2), up, up, P(3)};
    // The same two meeting at one position only: no edge joins them.
    const Mesh touching{{P(0), P(1), P(2), P(0), P(3), P(4)},
                        {0, 1, 2, -1, 3, 4, 5, -1},
                        {Tilted(5), P(1), P(2), Tilted(-5), P(3), P(4)}};
    // The two triangles 140 degrees apart: within pi, but not within 4 radians taken as
    // they stand (cos 4 is above cos 140 degrees).
    const Mesh wide{corners.points, corners.runs,
                    {Tilted(70), Tilted(70), P(2), Tilted(-70), Tilted(-70), P(3)}};
    // A fan of three triangles round P(0), each pair on a side of its own, facing 0, 120
    // and 240 degrees round the y axis: within pi all three corners at P(0) join, and
    // their normals sum to nothing. Each rim point joins the two faces on its side.
    const Mesh three{{P(0), P(1), P(2), P(0), P(2), P(3), P(0), P(3), P(1)},
                     {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1},
                     {Tilted(0), Tilted(0), Tilted(0), Tilted(120), Tilted(120), Tilted(120),
                      Tilted(240), Tilted(240), Tilted(240)}};
    const Vecs threeSmooth = {Tilted(0),   Tilted(-60), Tilted(60),  Tilted(120), Tilted(60),
                              Tilted(180), Tilted(240), Tilted(180), Tilted(-60)};
    const struct Case {
        const char* label;
        Mesh in;
        double angle;
        Vecs normals;
    } cases[] = {
        {"30 degrees smooths", corners, 30 * deg, smooth},
        {"5 degrees keeps apart", corners, 5 * deg, corners.normals},
        {"angle 0", corners, 0, corners.normals},
        {"a negative angle", corners, -1, corners.normals},
        {"fewer normals than points", {corners.points, corners.runs, {Tilted(5)}}, 30 * deg,
         {Tilted(5)}},
        {"opposed normals stay", {corners.points, corners.runs, {Tilted(90), Tilted(90), P(2),
                                                                Tilted(-90), Tilted(-90), P(3)}},
         4.0, {Tilted(90), Tilted(90), P(2), Tilted(-90), Tilted(-90), P(3)}},
        {"corners that only touch keep apart", touching, 30 * deg, touching.normals},
        {"pi smooths 140 degrees", wide, std::numbers::pi, smooth},
        {"above pi acts as pi", wide, 4.0, smooth},
        {"normals that sum to nothing stay as they came", three, std::numbers::pi, threeSmooth},
    };
    for (const Case& c : cases) {
        znPolygon m = c.in.Make();
        EXPECT_EQ(&m.CreaseNormals(c.angle, 1e-6), &m) << c.label;
        for (std::int32_t i = 0; i < m.Normals().Size(); ++i)
            EXPECT_TRUE(Near(m.Normals()[i], c.normals[i], 1e-12)) << c.label << " " << i;
    }
}

TEST(znPolygon, CreaseNormalsGiveAClosedFanItsRingsMean) {
    const znVector n[] = {znVector(0, 0, 1), znVector(1, 0, 0), znVector(0, 1, 0),
                          znVector(-1, 0, 0), znVector(0, -1, 0), znVector(0, 0, -1)};
    const Vecs points = {P(0), P(1), P(2), P(3), P(4), P(5)};
    const Vecs normals(std::begin(n), std::end(n));
    znVector mean4 = n[1] + n[2] + n[3] + n[4] + znVector(0, 0, 0);
    mean4.Normalize();
    Vecs fan4 = normals;
    fan4[0] = mean4;  // the four side normals cancel: zero
    znVector mean5 = n[1] + n[2] + n[3] + n[5];
    mean5.Normalize();
    Vecs fan5 = normals;
    fan5[0] = mean5;
    const struct Case {
        const char* label;
        Ints runs;
        Vecs normals;
    } cases[] = {
        {"four triangles", {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 4, -1, 0, 4, 1, -1}, fan4},
        {"four triangles, another ring", {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 5, -1, 0, 5, 1, -1},
         fan5},
        {"three triangles", {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 1, -1}, normals},
        {"four that do not close", {0, 1, 2, -1, 0, 2, 3, -1, 0, 3, 4, -1, 0, 4, 5, -1}, normals},
    };
    for (const Case& c : cases) {
        znPolygon m = Mesh{points, c.runs, normals}.Make();
        m.CreaseNormals(0.1, 1e-6);
        EXPECT_EQ(Flat(m.Normals()), Flat(c.normals)) << c.label;
    }
}

// One corner of a unit box whose x = 0 side is cut into two triangles along its diagonal
// from the corner, each triangle corner its own point: the two coplanar halves of the side
// must not round the corner over its 90-degree edges. Their normals lie a rounding apart,
// as normals worked out from each half's own corners do, so that only joining the halves
// gives both -x.
TEST(znPolygon, CreaseNormalsKeepABoxCornerOfTrianglesSharpWithinTheAngle) {
    const znVector o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), yz(0, 1, 1);
    const Vecs points = {o, y, yz, o, yz, z, o, x, z, o, y, x};
    const znVector lower(-std::cos(1e-9), 0, -std::sin(1e-9));
    const znVector upper(-std::cos(1e-9), 0, std::sin(1e-9));
    const Vecs faces = {lower, lower, lower, upper, upper, upper, -y, -y, -y, -z, -z, -z};
    const Ints runs = {0, 1, 2, -1, 3, 4, 5, -1, 6, 8, 7, -1, 9, 11, 10, -1};
    znVector mean = -x * 2.0 - y - z;
    mean.Normalize();
    const struct Case {
        const char* label;
        double angle;
        Vecs atCorner;  // the normals of points 0, 3, 6 and 9
    } cases[] = {
        {"0.5 rad", 0.5, {-x, -x, -y, -z}},
        {"89 degrees", 89 * std::numbers::pi / 180, {-x, -x, -y, -z}},
        {"a tiny angle still joins the coplanar halves", 1e-4, {-x, -x, -y, -z}},
        {"100 degrees", 100 * std::numbers::pi / 180, {mean, mean, mean, mean}},
    };
    for (const Case& c : cases) {
        znPolygon m = Mesh{points, runs, faces}.Make();
        m.CreaseNormals(c.angle, 1e-6);
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(Near(m.Normals()[3 * k], c.atCorner[k], 1e-12)) << c.label << " " << k;
        // The far corner of the diagonal lies on the side alone.
        EXPECT_TRUE(Near(m.Normals()[2], -x, 1e-12)) << c.label;
        EXPECT_TRUE(Near(m.Normals()[4], -x, 1e-12)) << c.label;
    }
}

}  // namespace
