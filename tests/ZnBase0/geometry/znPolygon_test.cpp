// The indexed polygon mesh and the polyline compaction built on it.
#include "znPolygon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "GeomTestWorld.h"
#include "znError.h"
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

}  // namespace
