// Sewing open shells and cutting faces free, on laminas built through the Euler module:
// whole shells closed from separate pieces, the choice between candidate edges, edges
// split where a vertex lies on them, chosen pairs joined, and groups of faces cut out.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LaminaKit.h"
#include "znAtValues.h"
#include "znEps.h"
#include "znEdSeq.h"
#include "znFcSet.h"

namespace {

using shellops::Bulge;
using shellops::CubeFaces;
using shellops::LaminaTest;
using shellops::PointAt;
using shellops::Square;

constexpr double kTol = 1e-3;

class SewTest : public LaminaTest {};

TEST_F(SewTest, SixLaminasOfACubeCloseIntoOneShellFacingOut) {
    std::vector<znShell*> pieces;
    std::vector<std::vector<znVector>> faces = CubeFaces();
    // Two of them wound the other way: their surfaces face into the cube.
    std::reverse(faces[1].begin(), faces[1].end());
    std::reverse(faces[4].begin(), faces[4].end());
    for (const auto& f : faces)
        pieces.push_back(Lamina(f));
    UndoneAfter([&] {
        int reversed = -1, ambiguous = -1;
        const znArray<znShell*> sewn =
            znSsOp0::SewShells(Shells(pieces), kTol, 0, 0, &reversed, &ambiguous);
        ASSERT_EQ(sewn.Size(), 1);
        EXPECT_EQ(Counts(sewn[0]), "8 12 6 6");
        EXPECT_EQ(BareFaces(sewn[0]), 0);
        EXPECT_EQ(reversed, 1);
        EXPECT_EQ(ambiguous, 0);
        EXPECT_GT(Volume(sewn[0]), 0.5);
    });
}

TEST_F(SewTest, CoincidentLaminasSewByOrientationAndMode) {
    const struct Case {
        const char* label;
        bool sameWinding;
        int mode;
        std::size_t shellsAfter;  // 1: sewn into one closed shell; 2: left as they were
        int reversed;
    } cases[] = {
        {"opposite windings, plain", false, 0, 1, 0},
        {"same windings, plain", true, 0, 1, 1},
        {"opposite windings, T-junction mode", false, 1, 2, 0},
        {"same windings, T-junction mode", true, 1, 2, 0},
    };
    double z = 0.0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // Each case at a height of its own: the shells of earlier cases stay.
        z += 10.0;
        znShell* a = Lamina(Square(z, false));
        znShell* b = Lamina(Square(z, !k.sameWinding));
        const int idB = b->Id();
        UndoneAfter([&] {
            int reversed = -1;
            const znArray<znShell*> sewn =
                znSsOp0::SewShells(Shells({a, b}), kTol, k.mode, 0, &reversed, nullptr);
            ASSERT_EQ(static_cast<std::size_t>(sewn.Size()), k.shellsAfter);
            EXPECT_EQ(sewn[0], a);
            EXPECT_EQ(reversed, k.reversed);
            if (k.shellsAfter == 1) {
                // A pillow: both surfaces, four shared edges, nothing open.
                EXPECT_EQ(Counts(a), "4 4 2 2");
                EXPECT_EQ(OpenEdges(a), 0);
                EXPECT_FALSE(Alive(idB));
            } else {
                EXPECT_EQ(sewn[1], b);
                EXPECT_EQ(Counts(a), "4 4 2 2");
                EXPECT_EQ(OpenEdges(a), 4);
                EXPECT_EQ(OpenEdges(b), 4);
            }
        });
    }
}

// Two straight edges pair when each end of one lies within the tolerance of the matching
// end of the other, along every axis and in distance, the way round their sides run;
// where either end lies farther, or a curve of its own makes one edge no line, they stay
// open.
TEST_F(SewTest, StraightEdgesPairWhenBothEndsLieWithinTheTolerance) {
    const struct Case {
        const char* label;
        znVector start, end;  // moves of the second square's corners on the shared side
        bool flipped;         // the second square winds the other way
        bool bulged;          // the shared side of the second square is a curve
        int mode;
        bool sewn;
    } cases[] = {
        {"both ends within, along one axis", {0.9 * kTol, 0, 0}, {0, -0.9 * kTol, 0}, false, false, 0, true},
        {"one end beyond", {1.1 * kTol, 0, 0}, {0, 0, 0}, false, false, 0, false},
        {"within along each axis, beyond in distance", {0.8 * kTol, 0.8 * kTol, 0}, {0, 0, 0}, false,
         false, 0, false},
        {"within along each axis and in distance", {0.6 * kTol, 0.6 * kTol, 0.3 * kTol}, {0, 0, 0},
         false, false, 0, true},
        {"wound the other way, plain", {0.5 * kTol, 0, 0}, {0, 0, 0.5 * kTol}, true, false, 0, true},
        // The T-junction mode pairs only after a junction.
        {"T-junction mode without a junction", {0.5 * kTol, 0, 0}, {0, 0, 0}, false, false, 1, false},
        {"a bulged side against a straight one", {0, 0, 0}, {0, 0, 0}, false, true, 0, false},
    };
    double z = 0.0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        z += 10.0;
        znShell* a = Lamina(Square(z, false));
        // The square to the right of a: its side from (1, 1) to (1, 0) runs back along a's
        // side from (1, 0) to (1, 1).
        std::vector<znVector> right = Square(z, false, 1.0);
        right[0] = right[0] + k.start;
        right[3] = right[3] + k.end;
        // The shared side, from right[3] to right[0], with the same ends as a's.
        std::vector<znCurve> curves(4);
        if (k.bulged) curves[3] = Bulge(right[3], right[0], {0.3, 0, 0});
        if (k.flipped) std::reverse(right.begin(), right.end());
        znShell* b = Lamina(right, 0, curves);
        const std::size_t openBefore = static_cast<std::size_t>(OpenEdges(a) + OpenEdges(b));
        UndoneAfter([&] {
            const znArray<znShell*> sewn =
                znSsOp0::SewShells(Shells({a, b}), kTol, k.mode, 0, nullptr, nullptr);
            EXPECT_EQ(Invariants(), "");
            ASSERT_EQ(sewn.Size(), k.sewn ? 1 : 2);
            EXPECT_EQ(static_cast<std::size_t>(OpenEdges(a) + (k.sewn ? 0 : OpenEdges(b))),
                      openBefore - (k.sewn ? 2u : 0u));
        });
    }
}

TEST_F(SewTest, CandidatesAreThinnedAndAmbiguityLeavesEdgesOpen) {
    const std::vector<znVector> up = Square(0, false);
    const std::vector<znVector> down = Square(0, true);
    // Squares meeting the first along the x axis edge only: fins above and below.
    const std::vector<znVector> finUp = {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const std::vector<znVector> finDown = {{1, 0, 0}, {0, 0, 0}, {0, 0, -1}, {1, 0, -1}};
    const struct Case {
        const char* label;
        std::vector<std::vector<znVector>> laminas;
        std::vector<int> openAfter;  // per lamina; -1: merged into another
        int reversed;
        int ambiguous;
    } cases[] = {
        {"forward candidate kept, reversed repeat struck", {up, down, up}, {0, -1, 4}, 1, 0},
        {"two forward candidates: all three left open", {up, finUp, finDown}, {4, 4, 4}, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        std::vector<znShell*> pieces;
        for (const auto& l : k.laminas)
            pieces.push_back(Lamina(l));
        UndoneAfter([&] {
            int reversed = -1, ambiguous = -1;
            const znArray<znShell*> sewn =
                znSsOp0::SewShells(Shells(pieces), kTol, 0, 0, &reversed, &ambiguous);
            std::vector<znShell*> expected;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (k.openAfter[i] < 0) continue;
                expected.push_back(pieces[i]);
                EXPECT_EQ(OpenEdges(pieces[i]), k.openAfter[i]);
            }
            ASSERT_EQ(static_cast<std::size_t>(sewn.Size()), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(sewn[static_cast<std::int32_t>(i)], expected[i]);
            EXPECT_EQ(reversed, k.reversed);
            EXPECT_EQ(ambiguous, k.ambiguous);
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

// Copies of one face on top of each other (a stack), faces sharing one edge (a book), and
// both mixed: at each place the first copy strikes every later one whose open boundary
// repeats its own, so only the last two copies of a kind are sewn, and a place of several
// kinds is left open. Exact copies are compared a kind at a time, copies a hair apart
// (within the distance tolerance, so never exact) one by one, and a copy whose outline
// meets itself (a square with a slit, whose lips sew within the copy, or a triangle
// round twice) one by one too, since no boundary repeats another of its own shell and
// two sides of one copy need not answer alike: all give the same pairs, wherever the
// stack lies. Each lamina reads "x" when sewn into another, else its open edges.
TEST_F(SewTest, StacksAndBooksSewTheLastCopiesOfAKindInPairs) {
    using Face = std::vector<znVector>;
    const Face t = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Face r = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    const auto moved = [](Face f, std::size_t corner, const znVector& by) {
        f[corner] = f[corner] + by;
        return f;
    };
    const auto repeat = [](const std::vector<Face>& kinds, int times) {
        std::vector<Face> out;
        for (int i = 0; i < times; ++i)
            out.insert(out.end(), kinds.begin(), kinds.end());
        return out;
    };
    // Twenty copies alternately turned, each moved a hair from the last along (1, 1, 1):
    // the last lies 0.9e-6 from the first, within the distance tolerance, so that all
    // repeat each other, while the means of their corners spread over a quarter of the
    // cells they are looked up in.
    std::vector<Face> hairs;
    for (int i = 0; i < 20; ++i) {
        Face f = i % 2 == 0 ? t : r;
        for (znVector& p : f)
            p = p + znVector(1, 1, 1) * (0.027e-6 * i);
        hairs.push_back(f);
    }
    std::vector<Face> book, doubled;
    for (int i = 0; i < 20; ++i) {
        const double a = 2.0 * M_PI * i / 20;
        book.push_back({{0, 0, 0}, {0, 0, 1}, {std::cos(a), std::sin(a), 0.5}});
    }
    for (std::size_t i = 0; i < 18; ++i)
        doubled.push_back(book[i]);
    doubled = repeat(doubled, 2);
    // A 2 x 2 square with a slit from the middle of its top side down to its centre.
    const Face slit = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const Face slitTurned(slit.rbegin(), slit.rend());
    // A triangle whose outline goes round twice, the second time a hair off the first
    // (within the distance tolerance, so never exact): its shell meets itself along every
    // side, and copies of it are compared one by one.
    const znVector hair(0.3e-6, 0.2e-6, 0.1e-6);
    const Face twice = {t[0], t[1], t[2], t[0] + hair, t[1] + hair, t[2] + hair};
    const Face twiceTurned(twice.rbegin(), twice.rend());
    const struct Case {
        const char* label;
        std::vector<Face> faces;
        int mode;
        const char* left;
    } cases[] = {
        {"four copies one way", repeat({t}, 4), 0, "3 3 0 x / r1 a0"},
        {"copies turned in turn", repeat({t, r}, 3), 0, "0 x 0 x 0 x / r1 a0"},
        {"a turned copy among many", {t, t, t, r, t, t}, 0, "0 3 3 x 0 x / r1 a0"},
        {"one copy with a corner off", {t, t, moved(t, 2, {0.3, 0, 0}), t}, 0, "4 0 x x / r1 a0"},
        {"twenty exact copies turned in turn", repeat({t, r}, 10), 0,
         "0 x 0 x 0 x 0 x 0 x 0 x 0 x 0 x 0 x 0 x / r1 a0"},
        {"twenty copies a hair apart, turned in turn", hairs, 0,
         "0 x 0 x 0 x 0 x 0 x 0 x 0 x 0 x 0 x 0 x / r1 a0"},
        {"a book of twenty pages", book, 0,
         "3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 / r1 a1"},
        {"a book of eighteen pages, each twice", doubled, 0,
         "2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 x x x x x x x x x x x x x x x x x x / r1 a1"},
        {"copies of a square with a slit", repeat({slit}, 3), 0, "5 0 x / r1 a0"},
        {"copies of a square with a slit, turned in turn", repeat({slit, slitTurned}, 2), 0,
         "4 x 4 x / r1 a1"},
        {"copies of a triangle round twice, turned in turn", repeat({twiceTurned, twice}, 2), 0,
         "6 6 6 6 / r1 a1"},
        {"two copies of a triangle round twice after two triangles", {t, t, twiceTurned, twiceTurned},
         0, "3 3 6 6 / r1 a1"},
        // With a strip over two squares beside them, whose T-junction lets the junction
        // mode sew at all.
        {"copies one way, junction mode", repeat({t}, 4), 1, "3 3 3 3 x 7 x / r0 a0"},
        {"copies turned in turn, junction mode", repeat({t, r}, 2), 1, "3 3 3 3 x 7 x / r0 a1"},
        {"copies turned in turn, two a hair apart, junction mode", {t, r, t, r, hairs[2], hairs[3]},
         1, "3 3 3 3 3 3 x 7 x / r0 a1"},
    };
    const struct Place {
        const char* label;
        znVector at;
        double scale;
    } places[] = {
        {"at the origin", {0, 0, 0}, 1.0},
        {"at map coordinates", {500000, 4000000, 0}, 1.0},
        {"scaled down", {0, 0, 0}, 1e-3},
    };
    for (const Place& place : places) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.label) + ", " + place.label);
            const auto placed = [&](const Face& f) {
                Face out;
                for (const znVector& p : f)
                    out.push_back(place.at + p * place.scale);
                return out;
            };
            std::vector<Face> faces = k.faces;
            if (k.mode == 1) {
                faces.push_back({{5, 5, 0}, {7, 5, 0}, {7, 6, 0}, {5, 6, 0}});
                faces.push_back({{5, 4, 0}, {6, 4, 0}, {6, 5, 0}, {5, 5, 0}});
                faces.push_back({{6, 4, 0}, {7, 4, 0}, {7, 5, 0}, {6, 5, 0}});
            }
            std::vector<znShell*> pieces;
            for (const Face& f : faces)
                pieces.push_back(Lamina(placed(f)));
            std::vector<int> ids;
            for (const znShell* s : pieces)
                ids.push_back(s->Id());
            UndoneAfter([&] {
                int reversed = -1, ambiguous = -1;
                znSsOp0::SewShells(Shells(pieces), kTol * place.scale, k.mode, 0, &reversed,
                                   &ambiguous);
                std::string left;
                for (const int id : ids)
                    left += (ShellById(id) != nullptr ? std::to_string(OpenEdges(ShellById(id))) : "x") + " ";
                left += "/ r" + std::to_string(reversed) + " a" + std::to_string(ambiguous);
                EXPECT_EQ(left, k.left);
            });
            for (znShell* s : topo::ShellsOf(model_))
                E().KillShell(s);
        }
    }
}

// The third lamina's vertices take their points from the first's, so that the two share
// point data crosswise along every edge.
TEST_F(SewTest, IndexModePairsByPointDataAndComparesNoCurves) {
    // a and two coincident copies against it; only the later copy is made from a's points.
    znShell* a = Lamina(Square(0, false));
    znShell* b = Lamina(Square(0, true));
    std::vector<znVertex*> corners;
    for (const znVector& p : Square(0, true)) {
        for (znVertex* v : topo::VerticesOf(a)) {
            if (shellops::Near(v->Position(), p)) corners.push_back(v);
        }
    }
    ASSERT_EQ(corners.size(), 4u);
    znHalfEdge* h0 = E().MakeSs(0, corners[0]->Point(), nullptr);
    znHalfEdge* current = h0;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        E().Mev(current, corners[i]->Point(), nullptr);
        current = current->Prev();
    }
    E().Mef(current, h0, nullptr);
    Tie(FaceAlong(h0, Square(0, true)));
    const int ids[3] = {a->Id(), b->Id(), h0->Vertex()->Shell()->Id()};

    for (const int indexMode : {1, 0}) {
        SCOPED_TRACE(indexMode);
        a = ShellById(ids[0]);
        b = ShellById(ids[1]);
        znShell* c = ShellById(ids[2]);
        UndoneAfter([&] {
            const znArray<znShell*> sewn =
                znSsOp0::SewShells(Shells({a, b, c}), kTol, 0, indexMode, nullptr, nullptr);
            ASSERT_EQ(sewn.Size(), 2);
            EXPECT_EQ(sewn[0], a);
            // Index mode takes the copy on a's points; plain mode the first coincident one.
            EXPECT_EQ(sewn[1], indexMode != 0 ? b : c);
            EXPECT_EQ(OpenEdges(a), 0);
        });
    }
}

// A sheet of n x n unit squares, each a lamina of its own, sews into one shell open only
// along its rim: every inner edge finds its partner wherever it lies, with corners moved
// apart within the tolerance (so the two copies of an edge lie a little apart), far from
// the origin on the negative side, and on a slanted plane where every edge has the same
// sort key.
TEST_F(SewTest, SheetOfLaminasSewsEveryInnerEdge) {
    constexpr int n = 5;
    const struct Case {
        const char* label;
        znVector origin;
        double slant;   // z rises by this much per unit of x + y
        double jitter;  // each lamina's corners moved up to this far along each axis
    } cases[] = {
        {"at the origin", {0, 0, 0}, 0.0, 0.0},
        {"corners apart within the tolerance", {0, 0, 0}, 0.0, 0.3 * kTol},
        {"far on the negative side", {-1e5, -2e5, -3e4}, 0.0, 0.3 * kTol},
        {"every edge of one sort key", {0, 0, 0}, -1.0, 0.3 * kTol},
    };
    unsigned seed = 12345;
    const auto wobble = [&](double size) {
        seed = seed * 1103515245u + 12345u;
        return size * (static_cast<double>((seed >> 8) % 2001) / 1000.0 - 1.0);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        std::vector<znShell*> pieces;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                std::vector<znVector> corners = Square(0.0, false, i, j);
                for (znVector& c : corners) {
                    c = znVector(c.GetX() + wobble(k.jitter), c.GetY() + wobble(k.jitter),
                                 k.slant * (c.GetX() + c.GetY()) + wobble(k.jitter)) +
                        k.origin;
                }
                pieces.push_back(Lamina(corners));
            }
        }
        UndoneAfter([&] {
            int ambiguous = -1;
            const znArray<znShell*> sewn =
                znSsOp0::SewShells(Shells(pieces), kTol, 0, 0, nullptr, &ambiguous);
            ASSERT_EQ(sewn.Size(), 1);
            EXPECT_EQ(OpenEdges(sewn[0]), 4 * n);
            EXPECT_EQ(BareFaces(sewn[0]), 1);
            EXPECT_EQ(ambiguous, 0);
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

TEST_F(SewTest, NothingToSewAnswersTheInput) {
    EXPECT_EQ(znSsOp0::SewShells(znArray<znShell*>(), kTol, 0, 0, nullptr, nullptr).Size(), 0);
    // Every face of a sewn pillow has a surface: no open edge.
    znShell* a = Lamina(Square(0, false));
    znShell* b = Lamina(Square(0, true));
    znSsOp0::SewShells(Shells({a, b}), kTol, 0, 0, nullptr, nullptr);
    znShell* apart = Lamina(Square(5, false));
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const std::string before = Dump();
        int reversed = -1, ambiguous = -1;
        const znArray<znShell*> input = Shells({a, apart});
        const znArray<znShell*> out =
            znSsOp0::SewShells(input, kTol, mode, 0, &reversed, &ambiguous);
        ASSERT_EQ(out.Size(), 2);
        EXPECT_EQ(out[0], a);
        EXPECT_EQ(out[1], apart);
        EXPECT_NE(out.Data(), input.Data());
        EXPECT_EQ(reversed, 0);
        EXPECT_EQ(ambiguous, 0);
        EXPECT_EQ(Dump(), before);
    }
}

TEST_F(SewTest, TJunctionsSplitTheLongEdgeFirst) {
    // A 2 x 1 strip above two unit squares: their shared corner lies inside its edge.
    const std::vector<znVector> strip = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    znShell* a = Lamina(strip);
    znShell* b = Lamina(Square(0, false, 0, -1));
    znShell* c = Lamina(Square(0, false, 1, -1));
    UndoneAfter([&] {
        const znArray<znShell*> sewn =
            znSsOp0::SewShells(Shells({a, b, c}), kTol, 1, 0, nullptr, nullptr);
        ASSERT_EQ(sewn.Size(), 1);
        EXPECT_EQ(sewn[0], a);
        // Eight corners, thirteen edges less three sewn pairs, one rim.
        EXPECT_EQ(topo::VerticesOf(a).size(), 8u);
        EXPECT_EQ(topo::EdgesOf(a).size(), 10u);
        EXPECT_EQ(BareFaces(a), 1);
        EXPECT_EQ(OpenEdges(a), 7);
    });
}

TEST_F(SewTest, TJunctionPassSplitsOnlyInsideAnEdge) {
    constexpr double kSew = 0.01;
    const std::vector<znVector> strip = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    const struct Case {
        const char* label;
        znVector apex;        // a triangle's corner near the strip's lower edge
        std::size_t stripVertices;
        bool changed;         // false: the input comes back untouched
        znVector apexAfter;
    } cases[] = {
        {"inside the edge", {1, -0.004, 0}, 5, true, {1, 0, 0}},
        {"within the sewing tolerance of an end", {0.005, -0.004, 0}, 4, false,
         {0.005, -0.004, 0}},
        {"foot within the distance tolerance of an end", {9e-7, -(kSew - 1e-11), 0}, 4, true,
         {9e-7, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* a = Lamina(strip);
        const znVector p = k.apex;
        znShell* t = Lamina({p, p + znVector(0.5, -1, 0), p + znVector(-0.5, -1, 0)});
        const std::string before = Dump();
        const znArray<znShell*> sewn =
            znSsOp0::SewShells(Shells({a, t}), kSew, 1, 0, nullptr, nullptr);
        EXPECT_EQ(Invariants(), "");
        ASSERT_EQ(sewn.Size(), 2);
        EXPECT_EQ(topo::VerticesOf(a).size(), k.stripVertices);
        if (!k.changed) {
            EXPECT_EQ(Dump(), before);
        }
        bool found = false;
        for (znVertex* v : topo::VerticesOf(t))
            found = found || shellops::Near(v->Position(), k.apexAfter, 1e-12);
        EXPECT_TRUE(found);
        E().KillShell(a);
        E().KillShell(t);
    }
}

// The junction pass remembers a place where a vertex met many edges and split none, so
// that later vertices there look only at that vertex's own edges; a junction elsewhere
// that moves an edge near the place must make it look again. Four laminas have a corner
// at p, with eight edges there; the long lower side of a triangle passes p a little
// farther than the tolerance, until its left end, within the tolerance of a slanted edge,
// is tied onto that edge and brings the side within reach of p. The first corner at p
// comes before that junction, the second after it and splits the side.
TEST_F(SewTest, TJunctionPassLooksAgainAtAQuietPlaceAfterAJunction) {
    constexpr double kSew = 0.01;
    const znVector p(1, 0, 0);
    const auto fan = [&](double x) {
        return Lamina({p, p + znVector(x, -1, 0), p + znVector(x + 0.2, -1, 0)});
    };
    znShell* first = fan(0.0);
    // At x = 1 the lower side runs 0.011 above p; once its left end drops onto the slanted
    // edge, at (-0.004, 0.012), about 0.009.
    znShell* side = Lamina({{0, 0.016, 0}, {2, 0.006, 0}, {1, 1, 0}});
    znShell* slant = Lamina({{-0.5, 0.508, 0}, {0.5, -0.492, 0}, {-0.5, -0.5, 0}});
    std::vector<znShell*> later = {fan(0.3), fan(0.6), fan(0.9)};
    std::vector<znShell*> all = {first, side, slant};
    all.insert(all.end(), later.begin(), later.end());
    const znArray<znShell*> sewn = znSsOp0::SewShells(Shells(all), kSew, 1, 0, nullptr, nullptr);
    EXPECT_EQ(Invariants(), "");
    EXPECT_EQ(sewn.Size(), 6);
    // The side split at x = 1 by the second corner, which moved onto it.
    EXPECT_EQ(topo::VerticesOf(side).size(), 4u);
    bool split = false;
    for (znVertex* v : topo::VerticesOf(side))
        split = split || std::fabs(v->Position()[0] - 1.0) < 1e-3;
    EXPECT_TRUE(split);
    const auto cornerAtP = [&](znShell* s) {
        for (znVertex* v : topo::VerticesOf(s)) {
            if (shellops::Near(v->Position(), p, 0.02)) return v->Position();
        }
        return znVector(1e9, 1e9, 1e9);
    };
    EXPECT_TRUE(shellops::Near(cornerAtP(first), p, 0.0));
    EXPECT_GT(cornerAtP(later[0])[1], 0.008);
    for (std::size_t i = 1; i < later.size(); ++i)
        EXPECT_TRUE(shellops::Near(cornerAtP(later[i]), p, 0.0)) << i;
}

// One face through every point of an n x n raster, its closing edge running back over
// n - 2 of its own vertices: the pass splits that one edge again and again, so that the
// edges it looks at later are pieces of edges split before, and the long edges across the
// face (the closing edge, and the rows' returns) are asked about by every vertex near them.
TEST_F(SewTest, TJunctionPassSplitsALongEdgeAtEveryVertexOnIt) {
    constexpr int n = 12;
    const struct Case {
        const char* label;
        bool serpentine;  // rows alternate in direction, so the closing edge is a column
        std::size_t vertices, edges;
        int atEachInnerPoint;  // vertices at each inner lattice point of the closing edge
    } cases[] = {
        // A vertex of its own where each of the n - 2 vertices lies on the diagonal, and
        // the edge in n - 1 pieces that pair with nothing.
        {"rows, closing along the diagonal", false, n * n + n - 2, n * n + n - 2, 2},
        // Every other piece runs back over a row's turn on the column and is sewn to it.
        {"alternating rows, closing along the first column", true, n * n,
         n * n + (n - 2) / 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        std::vector<znVector> path;
        for (int y = 0; y < n; ++y) {
            for (int i = 0; i < n; ++i) {
                const int x = k.serpentine && y % 2 == 1 ? n - 1 - i : i;
                path.push_back({static_cast<double>(x), static_cast<double>(y), 0});
            }
        }
        znShell* face = Lamina(path);
        const znArray<znShell*> sewn =
            znSsOp0::SewShells(Shells({face}), kTol, 1, 0, nullptr, nullptr);
        EXPECT_EQ(Invariants(), "");
        ASSERT_EQ(sewn.Size(), 1);
        EXPECT_EQ(topo::VerticesOf(face).size(), k.vertices);
        EXPECT_EQ(topo::EdgesOf(face).size(), k.edges);
        std::vector<int> onClosing(n, 0);
        for (znVertex* v : topo::VerticesOf(face)) {
            const znVector& p = v->Position();
            const double along = k.serpentine ? p[1] : p[0];
            const bool onIt = k.serpentine ? p[0] == 0.0 : p[0] == p[1];
            if (onIt && along == std::floor(along)) ++onClosing[static_cast<int>(along)];
        }
        for (int i = 1; i + 1 < n; ++i)
            EXPECT_EQ(onClosing[i], k.atEachInnerPoint) << i;
        E().KillShell(face);
    }
}

// Copies of one face whose corners lie within the tolerance of each other's make no
// T-junctions of each other: along a walk of copies, each moved along a side by a step
// below the tolerance, every copy's corners lie on that side of the copies far along the
// walk, and the pass split each of those sides at each such corner (a walk of 2,000 read
// from a file came back as a few hundred shells of tens of thousands of vertices). Sewn as
// the merge sews them (plain, then the junction pass), each copy stays as it is; the
// corner of another face on their side still splits it (once: the corner then lies on the
// split's new vertex).
TEST_F(SewTest, CopiesAlongAWalkSplitNoSidesOfEachOther) {
    using Face = std::vector<znVector>;
    const Face triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Face below = {{0.5, -1, 0}, {1.5, -1, 0}, {1.5, 0, 0}, {0.5, 0, 0}};
    const struct Case {
        const char* label;
        int copies;
        double step;
        bool square;  // a square below the walk, a corner of it on the copies' side
        const char* left;  // the kinds of shell, each as vertices/open edges, and their count
    } cases[] = {
        {"forty triangles 1e-4 apart", 40, 1e-4, false, "3/3 x40"},
        {"forty triangles 3e-5 apart", 40, 3e-5, false, "3/3 x40"},
        {"ten triangles 1e-4 apart over a square", 10, 1e-4, true, "7/7 3/3 x10"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        std::vector<znShell*> pieces;
        for (int i = 0; i < k.copies; ++i) {
            Face f = triangle;
            for (znVector& p : f)
                p = p + znVector(i * k.step, 0, 0);
            pieces.push_back(Lamina(f));
        }
        if (k.square) pieces.push_back(Lamina(below));
        UndoneAfter([&] {
            znArray<znShell*> sewn = znSsOp0::SewShells(Shells(pieces), kTol, 0, 0, nullptr, nullptr);
            sewn = znSsOp0::SewShells(sewn, kTol, 1, 0, nullptr, nullptr);
            std::string left;
            for (std::int32_t i = 0; i < sewn.Size(); ++i) {
                const std::string one = std::to_string(topo::VerticesOf(sewn[i]).size()) + "/" +
                                        std::to_string(OpenEdges(sewn[i]));
                if (left.find(one) == std::string::npos) left += one + " ";
            }
            left += "x" + std::to_string(sewn.Size());
            EXPECT_EQ(left, k.left);
            EXPECT_EQ(Invariants(), "");
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

// Copies of one face on one place are never joined in part. Three copies of a triangle in a
// chain: the middle one's top corner moved 0.75 of the tolerance from the first's, the last's
// as far again, so that the middle is a copy of each end and the ends are no copies of each
// other. Along the bottom side, which the moved corner does not bound, each copy has the other
// two as candidates and all are left open, unsure; along the two sides to the top corner the
// first in the sort finds only the middle one and pairs with it. Sewn side by side, two copies
// would be joined at every corner and left open along the bottom (or, where the last copy's
// other corners move too so that it comes first along one side, the middle joined to each end
// along a side of its own); each copy stays a whole triangle instead. Where only two of them
// can pair at all (the junction mode turns no shell) they close whole into a pillow. A
// triangle below them, its side along their bottom side the same line or curve (a book's
// spine), makes the bottom sides unsure by itself: the first two are then joined along their
// other sides by design, and left open along the spine, the same for curved sides (of the
// Gregory kind, whose edges take the seam's curve) as for straight ones. A triangle below
// whose side runs between the same corners as another curve (bulged out of the plane where
// the copies' sides are not, or farther) is no candidate of theirs and makes nothing unsure:
// each copy stays whole. Each shell reads its open edges, "x" when sewn into another, or its
// counts when it is no longer a whole triangle.
TEST_F(SewTest, CopiesInAChainAreNeverJoinedInPart) {
    using Face = std::vector<znVector>;
    const Face first = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const auto moved = [](Face f, std::size_t corner, const znVector& by) {
        f[corner] = f[corner] + by;
        return f;
    };
    const auto turned = [](Face f) {
        std::reverse(f.begin(), f.end());
        return f;
    };
    const Face middle = moved(first, 2, {0.75 * kTol, 0, 0});
    const Face last = moved(first, 2, {1.5 * kTol, 0, 0});
    // Its lower right corner moved back along every axis, 0.95 of the tolerance: first of
    // the three along the slanted side, where the first copy is no candidate of it.
    const Face lastLow = moved(last, 1, znVector(-0.55, -0.55, -0.55) * kTol);
    // The triangle below, its first side from the copies' bottom right corner to their
    // bottom left one: straight, or bulged out of the plane by its lift's height.
    const Face below = {{1, 0, 0}, {0, 0, 0}, {0.5, -1, 0}};
    const znVector copiesLift(0, 0, 0.1);
    const struct Below {
        bool present = false;
        znVector lift;
    } straightSpine{true, {0, 0, 0}}, curvedSpine{true, copiesLift}, otherCurve{true, {0, 0, 0.2}};
    const struct Case {
        const char* label;
        std::vector<Face> faces;
        int mode;
        bool curved;  // every side bulged out of the plane
        const char* left;
        int shells;
        Below below = {};
        int kind = 0;
    } cases[] = {
        {"one way", {first, middle, last}, 0, false, "3 3 3", 3},
        {"the middle turned", {first, turned(middle), last}, 0, false, "3 3 3", 3},
        {"two turned", {first, turned(middle), turned(last)}, 0, false, "3 3 3", 3},
        {"each end first along a side", {first, middle, lastLow}, 0, false, "3 3 3", 3},
        {"curved sides", {first, middle, last}, 0, true, "3 3 3", 3},
        // With a strip over two squares beside them, whose T-junction lets the junction
        // mode sew at all.
        {"two turned, junction mode", {first, turned(middle), turned(last)}, 1, false,
         "3 3 3 x 7 x", 4},
        {"the middle turned, junction mode", {first, turned(middle), last}, 1, false,
         "0 x 3 x 7 x", 3},
        {"a side of another curve below", {first, middle, last}, 0, false, "3 3 3 3", 4,
         otherCurve},
        {"curved sides, a side of another curve below", {first, middle, last}, 0, true, "3 3 3 3",
         4, otherCurve, 1},
        {"a book's spine below", {first, middle, last}, 0, false, "3 4 3 3 x 3 3", 3,
         straightSpine},
        {"curved sides, a book's spine below", {first, middle, last}, 0, true, "3 4 3 3 x 3 3", 3,
         curvedSpine, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        std::vector<Face> faces = k.faces;
        if (k.below.present) faces.push_back(below);
        if (k.mode == 1) {
            faces.push_back({{5, 5, 0}, {7, 5, 0}, {7, 6, 0}, {5, 6, 0}});
            faces.push_back({{5, 4, 0}, {6, 4, 0}, {6, 5, 0}, {5, 5, 0}});
            faces.push_back({{6, 4, 0}, {7, 4, 0}, {7, 5, 0}, {6, 5, 0}});
        }
        std::vector<znShell*> pieces;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const Face& f = faces[i];
            std::vector<znCurve> curves;
            for (std::size_t c = 0; k.curved && i < k.faces.size() && c < f.size(); ++c)
                curves.push_back(Bulge(f[c], f[(c + 1) % f.size()], copiesLift));
            if (i == k.faces.size() && k.below.present && k.below.lift.Length2() > 0.0) {
                curves.resize(f.size());
                curves[0] = Bulge(f[0], f[1], k.below.lift);
            }
            pieces.push_back(Lamina(f, k.kind, curves));
        }
        std::vector<int> ids;
        for (const znShell* s : pieces)
            ids.push_back(s->Id());
        UndoneAfter([&] {
            znArray<znShell*> sewn;
            EXPECT_NO_THROW(sewn = znSsOp0::SewShells(Shells(pieces), kTol, k.mode, 0, nullptr,
                                                      nullptr));
            EXPECT_EQ(sewn.Size(), k.shells);
            std::string left;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const znShell* s = ShellById(ids[i]);
                if (!left.empty()) left += " ";
                if (s == nullptr) {
                    left += "x";
                } else if (i < k.faces.size() && Counts(s) != "3 3 2 2") {
                    left += Counts(s);
                } else {
                    left += std::to_string(OpenEdges(s));
                }
            }
            EXPECT_EQ(left, k.left);
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

TEST_F(SewTest, PairAndSewJoinsChosenPairs) {
    EXPECT_EQ(S().PairAndSew(znArray<znHalfEdge*>(), znArray<znHalfEdge*>()).Size(), 0);

    // Two unit squares side by side; the right one's left edge lies off x = 1 by gap.
    for (const double gap : {0.4e-6, 0.9e-6}) {
        SCOPED_TRACE(gap);
        znShell* left = Lamina(Square(0, false));
        znShell* right = Lamina(Square(0, false, 1 + gap, 0));
        const int rightId = right->Id();
        znArray<znHalfEdge*> firsts, seconds;
        firsts.Append(FreeFrom(left, {1, 1, 0}, {1, 0, 0}));
        seconds.Append(FreeFrom(right, {1 + gap, 0, 0}, {1 + gap, 1, 0}));
        ASSERT_NE(firsts[0], nullptr);
        ASSERT_NE(seconds[0], nullptr);
        UndoneAfter([&] {
            const znArray<znShell*> sewn = S().PairAndSew(firsts, seconds);
            // The right shell is merged away; the seam stays straight.
            ASSERT_EQ(sewn.Size(), 1);
            EXPECT_EQ(sewn[0], left);
            EXPECT_FALSE(Alive(rightId));
            EXPECT_EQ(Counts(left), "6 7 3 3");
            // The first's vertices survive; they moved to the midpoint only when they lay
            // farther from it than a quarter of the distance tolerance.
            const double x = gap > 0.5e-6 ? 1 + gap / 2 : 1.0;
            int onSeam = 0;
            for (znVertex* v : topo::VerticesOf(left)) {
                const znVector& p = v->Position();
                if (std::fabs(p.GetX() - 1) < 1e-5) {
                    ++onSeam;
                    EXPECT_EQ(p.GetX(), x);
                }
            }
            EXPECT_EQ(onSeam, 2);
            for (znEdge* e : topo::EdgesOf(left))
                EXPECT_EQ(e->Curve()->IsOwned(), 1);
        });
    }
}

TEST_F(SewTest, PairWhoseFirstFollowsItsSecondJoinsOneEnd) {
    // Folding a triangle's two edges at the origin onto each other: only the far ends meet.
    znShell* t = Lamina({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    znArray<znHalfEdge*> firsts, seconds;
    znHalfEdge* a = FreeFrom(t, {0, 0, 0}, {1, 0, 0});
    znHalfEdge* b = FreeFrom(t, {0, 1, 0}, {0, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Next(), a);
    firsts.Append(a);
    seconds.Append(b);
    UndoneAfter([&] {
        const znArray<znShell*> sewn = S().PairAndSew(firsts, seconds);
        ASSERT_EQ(sewn.Size(), 1);
        EXPECT_EQ(topo::VerticesOf(t).size(), 2u);
        EXPECT_EQ(topo::EdgesOf(t).size(), 2u);
    });
}

TEST_F(SewTest, SeamCurveFollowsTheSideOfTheSecond) {
    // The seam runs from (0, 0, 0) to (3, 0, 0), the first lamina above it, the second
    // below; both in z = 0. The second's edges beside the seam either continue it
    // (tangent) or meet it at corners. Where the second's side is another curve a little
    // off the first's (or the first is straight and the second a curve as near), the seam
    // is the first's all the same: the side that goes follows it, and the thin face between
    // them folds away as between two straight sides whose ends are joined.
    const znVector s0(0, 0, 0), s3(3, 0, 0);
    const znCurve straightCubic = Bulge(s0, s3, {0, 0, 0});
    const znCurve bulged = Bulge(s0, s3, {0, 0.3, 0});
    const znCurve bulgedOff = Bulge(s0, s3, {0, 0.3 + 0.6 * kTol, 0});
    const znCurve slightlyBulged = Bulge(s0, s3, {0, 0.6 * kTol, 0});
    const znCurve straight;
    const struct Case {
        const char* label;
        const znCurve* top;
        const znCurve* bottom;  // null: a straight edge
        std::vector<znVector> below;
        int seamIndex;          // of the seam among below's edges
        int classAfter;         // 1 straight, 2 cubic
    } cases[] = {
        {"inner points on the thirds, smooth at both ends", &straightCubic, nullptr,
         {{4, 0, 0}, s3, s0, {-1, 0, 0}, {-1, -1, 0}, {4, -1, 0}}, 1, 1},
        {"inner points on the thirds, corners: kept", &straightCubic, &straightCubic,
         {s3, s0, {0, -1, 0}, {3, -1, 0}}, 0, 2},
        {"bulged, smooth at the start only", &bulged, &bulged,
         {{4, -0.3, 0}, s3, s0, {0, -1, 0}, {4, -1, 0}}, 1, 2},
        {"bulged, corners: kept", &bulged, &bulged, {s3, s0, {0, -1, 0}, {3, -1, 0}}, 0, 2},
        {"bulged, the second's bulge a little off, corners: the first's kept", &bulged, &bulgedOff,
         {s3, s0, {0, -1, 0}, {3, -1, 0}}, 0, 2},
        {"straight, the second's bulged a little, corners: straight", &straight, &slightlyBulged,
         {s3, s0, {0, -1, 0}, {3, -1, 0}}, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* top = Lamina({s0, s3, {3, 2, 0}, {0, 2, 0}}, 1,
                              {*k.top, znCurve(), znCurve(), znCurve()});
        std::vector<znCurve> curves(k.below.size());
        if (k.bottom != nullptr) curves[static_cast<std::size_t>(k.seamIndex)] = k.bottom->ReversedCopy();
        znShell* bottom = Lamina(k.below, 1, curves);
        znArray<znHalfEdge*> firsts, seconds;
        firsts.Append(FreeFrom(top, s3, s0));
        seconds.Append(FreeFrom(bottom, s0, s3));
        ASSERT_NE(firsts[0], nullptr);
        ASSERT_NE(seconds[0], nullptr);
        const int topId = top->Id();
        UndoneAfter([&] {
            S().PairAndSew(firsts, seconds);
            znEdge* sewn = nullptr;
            for (znEdge* e : topo::EdgesOf(ShellById(topId))) {
                const bool a = e->FirstHalfEdge()->Face()->Surface() != nullptr;
                const bool b = e->SecondHalfEdge()->Face()->Surface() != nullptr;
                if (a && b) sewn = e;
            }
            ASSERT_NE(sewn, nullptr);
            EXPECT_EQ(sewn->Curve()->IsOwned() != 0 ? 1 : sewn->Curve()->DataClass(),
                      k.classAfter);
            if (k.classAfter == 2) {
                // Rebuilt or kept, the cubic is the seam's own.
                znCurve along;
                znHalfEdge* h = sewn->FirstHalfEdge();
                h->GetCurve(along);
                const bool forward = shellops::Near(h->Vertex()->Position(), s0);
                EXPECT_EQ(along.IsSame(forward ? *k.top : k.top->ReversedCopy(), 0), 1);
            }
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

TEST_F(SewTest, ReversedPairsTurnTheSecondShellOrDrop) {
    {
        SCOPED_TRACE("two shells: the second turns once, later pairs flip");
        znShell* a = Lamina(Square(0, false));
        znShell* b = Lamina(Square(0, false));
        znArray<znHalfEdge*> firsts, seconds;
        znArray<int> orientations;
        const std::vector<znVector> sq = Square(0, false);
        for (int i = 0; i < 4; ++i) {
            const znVector& p = sq[static_cast<std::size_t>(i)];
            const znVector& q = sq[static_cast<std::size_t>((i + 1) % 4)];
            firsts.Append(FreeFrom(a, q, p));
            seconds.Append(FreeFrom(b, q, p));
            orientations.Append(1);
        }
        const std::vector<int> ids = {a->Id(), b->Id()};
        znArray<int> shellIds;
        for (int id : ids)
            shellIds.Append(id);
        UndoneAfter([&] {
            const znArray<znShell*> sewn = znSsOp0::JoinEdgePairs(
                firsts, seconds, orientations, 1e-6, 1, 0, &shellIds);
            ASSERT_EQ(sewn.Size(), 1);
            EXPECT_EQ(OpenEdges(sewn[0]), 0);
            EXPECT_EQ(orientations[0], 1);
            for (int i = 1; i < 4; ++i)
                EXPECT_EQ(orientations[i], 0);
        });
    }
    {
        SCOPED_TRACE("one shell: the pair is dropped");
        znShell* a = Lamina(Square(5, false));
        znArray<znHalfEdge*> firsts, seconds;
        znArray<int> orientations;
        firsts.Append(FreeFrom(a, {1, 0, 5}, {0, 0, 5}));
        seconds.Append(FreeFrom(a, {1, 1, 5}, {1, 0, 5}));
        ASSERT_NE(firsts[0], nullptr);
        ASSERT_NE(seconds[0], nullptr);
        orientations.Append(1);
        const std::string before = Dump();
        const znArray<znShell*> out =
            znSsOp0::JoinEdgePairs(firsts, seconds, orientations, 1e-6, 1, 0, nullptr);
        ASSERT_EQ(out.Size(), 1);
        EXPECT_EQ(out[0], a);
        EXPECT_EQ(firsts[0], nullptr);
        EXPECT_EQ(seconds[0], nullptr);
        EXPECT_EQ(orientations[0], 0);
        EXPECT_EQ(Dump(), before);
    }
}

TEST_F(SewTest, OrientationVoteTurnsOnlyAShellThatFacesIn) {
    const auto cube = [&](bool inward) {
        std::vector<znShell*> pieces;
        for (auto f : CubeFaces()) {
            if (inward) std::reverse(f.begin(), f.end());
            pieces.push_back(Lamina(f));
        }
        const znArray<znShell*> sewn = znSsOp0::SewShells(Shells(pieces), kTol, 0, 0, nullptr, nullptr);
        EXPECT_EQ(sewn.Size(), 1);
        return sewn[0];
    };
    const struct Case {
        const char* label;
        std::function<znShell*()> build;
        bool turned;
    } cases[] = {
        {"closed cube facing out", [&] { return cube(false); }, false},
        {"closed cube facing in", [&] { return cube(true); }, true},
        // Two edges at every vertex: no vertex votes, the tie keeps the shell.
        {"lamina facing down", [&] { return Lamina(Square(0, true)); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* shell = k.build();
        const double before = Volume(shell);
        znArray<int> ids;
        ids.Append(shell->Id());
        znArray<znHalfEdge*> none;
        znArray<int> noOrientations;
        UndoneAfter([&] {
            const znArray<znShell*> out =
                znSsOp0::JoinEdgePairs(none, none, noOrientations, 1e-6, 0, 1, &ids);
            ASSERT_EQ(out.Size(), 1);
            EXPECT_EQ(Volume(out[0]), k.turned ? -before : before);
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

TEST_F(SewTest, EdgeKeysOrderByPlaceThenId) {
    // Edges (0,0)-(1,0) and (0,1)-(0,0) share key 1, (1,0)-(1,1) has key 3; the lifted
    // copy's bottom edge lies within the distance tolerance of key 1.
    znShell* a = Lamina(Square(0, false));
    znShell* b = Lamina({{0, 0, 4e-7}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const auto edge = [](const znShell* s, const znVector& p, const znVector& q) {
        for (znEdge* e : topo::EdgesOf(s)) {
            const znVector& x = e->FirstHalfEdge()->Vertex()->Position();
            const znVector& y = e->SecondHalfEdge()->Vertex()->Position();
            if ((shellops::Near(x, p) && shellops::Near(y, q)) ||
                (shellops::Near(x, q) && shellops::Near(y, p)))
                return e;
        }
        return static_cast<znEdge*>(nullptr);
    };
    znEdge* bottom = edge(a, {0, 0, 0}, {1, 0, 0});
    znEdge* left = edge(a, {0, 1, 0}, {0, 0, 0});
    znEdge* right = edge(a, {1, 0, 0}, {1, 1, 0});
    znEdge* lifted = edge(b, {0, 0, 4e-7}, {1, 0, 0});
    ASSERT_TRUE(bottom && left && right && lifted);
    EXPECT_EQ(znSsOp0::EdgeSortKey(right), 3.0);
    const struct Case {
        const char* label;
        znEdge* x;
        znEdge* y;
        int order;
    } cases[] = {
        {"smaller key first", bottom, right, -1},
        {"greater key after", right, bottom, 1},
        {"equal keys by id", bottom->Id() < left->Id() ? bottom : left,
         bottom->Id() < left->Id() ? left : bottom, -1},
        {"equal keys by id, reversed", bottom->Id() < left->Id() ? left : bottom,
         bottom->Id() < left->Id() ? bottom : left, 1},
        {"keys within the distance tolerance by id", lifted, bottom,
         lifted->Id() < bottom->Id() ? -1 : 1},
        {"the same edge", bottom, bottom, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(znSsOp0::CompareEdgeKeys(&k.x, &k.y), k.order);
    }
}

TEST_F(SewTest, SewPointPlacesTheJoint) {
    char mark[16];
    zn_World->MakeTempAttrName("_%", mark);
    const struct Case {
        const char* label;
        double gap;             // of the right square from x = 1
        const char* attribute;
        double x;               // of the joint
    } cases[] = {
        {"ends coincide: midpoint", 0.4e-6, nullptr, 1.0 + 0.2e-6},
        // The right square was made later: its vertex has the greater id.
        {"ends apart: the vertex of the greater id", 0.1, nullptr, 1.1},
        {"ends apart, with an attribute: the collapse point", 0.1, mark, 1.05},
    };
    double y = 0.0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        y += 10.0;
        znShell* left = Lamina(Square(0, false, 0, y));
        znShell* right = Lamina(Square(0, false, 1 + k.gap, y));
        znHalfEdge* a = FreeFrom(left, {1, y + 1, 0}, {1, y, 0});
        znHalfEdge* b = FreeFrom(right, {1 + k.gap, y, 0}, {1 + k.gap, y + 1, 0});
        ASSERT_TRUE(a && b);
        znVector at, normal(7, 7, 7);
        EXPECT_EQ(znSsOp0::SewPoint(a, b, 0.2, k.attribute, &at, &normal), 1);
        EXPECT_NEAR(at.GetX(), k.x, 1e-12);
        EXPECT_EQ(at.GetY(), y + 1);
        // Flat neighbours: their corner normals are parallel, so the joint has none.
        EXPECT_TRUE(shellops::Near(normal, {0, 0, 0}, 0.0));
    }
    znShell* t = Lamina({{0, 0, 5}, {0, 1, 5}, {1, 0, 5}});
    znHalfEdge* a = FreeFrom(t, {0, 0, 5}, {1, 0, 5});
    znHalfEdge* b = FreeFrom(t, {0, 1, 5}, {0, 0, 5});
    ASSERT_TRUE(a && b);
    znVector at, normal;
    EXPECT_EQ(znSsOp0::SewPoint(a, b, 0.2, nullptr, &at, &normal), 0);
    EXPECT_TRUE(shellops::Near(at, {0, 0, 5}, 0.0));
}

TEST_F(SewTest, BoundaryLoopsCoincideOnlyAcrossShellsOfOneLoop) {
    znShell* a = Lamina(Square(0, false));
    znShell* b = Lamina(Square(0, false));
    znShell* t = Lamina({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}});
    const auto bottomOf = [](const znShell* s) {
        for (znEdge* e : topo::EdgesOf(s)) {
            const znVector& x = e->FirstHalfEdge()->Vertex()->Position();
            const znVector& y = e->SecondHalfEdge()->Vertex()->Position();
            if (x.GetY() == 0 && y.GetY() == 0) return e;
        }
        return static_cast<znEdge*>(nullptr);
    };
    znEdge* ea = bottomOf(a);
    znEdge* eb = bottomOf(b);
    znEdge* et = bottomOf(t);
    znEdge* other = topo::EdgesOf(a)[0] == ea ? topo::EdgesOf(a)[1] : topo::EdgesOf(a)[0];
    const struct Case {
        const char* label;
        znEdge* e;
        znEdge* f;
        int fa, fb;
        int answer;
    } cases[] = {
        {"one loop in two shells", ea, eb, 0, 1, 1},
        {"equal flags", ea, eb, 1, 1, 0},
        {"one shell", ea, other, 0, 1, 0},
        {"loops of different lengths", ea, et, 0, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(znSsOp0::BoundaryLoopsCoincide(k.e, k.f, k.fa, k.fb), k.answer);
    }
}

TEST_F(SewTest, PinchedVertexIsSplitOncePerExtraTouch) {
    // A triangle with further triangles hung at its corner at the origin through its bare
    // face: the open boundary passes the origin once per triangle.
    const auto fan = [&](int triangles) {
        const znVector o(0, 0, 0);
        znShell* shell = Lamina({o, {1, 0, 0}, {1, 1, 0}});
        for (int i = 1; i < triangles; ++i) {
            znHalfEdge* hb = nullptr;
            for (znEdge* e : topo::EdgesOf(shell)) {
                for (znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                    if (h->Face()->Surface() == nullptr && shellops::Near(h->Vertex()->Position(), o))
                        hb = h;
                }
            }
            const double angle = 2.0 * i;
            const znPoint p1 = PointAt({std::cos(angle), std::sin(angle), 0.1 * i});
            const znPoint p2 = PointAt({std::cos(angle + 0.5), std::sin(angle + 0.5), 0.1 * i});
            E().Mev(hb, &p1, nullptr);
            E().Mev(hb->Prev(), &p2, nullptr);
            znHalfEdge* far = hb->Prev()->Prev();
            E().Mef(far, hb, nullptr);
            Tie(far->Face());
        }
        return shell;
    };
    for (const int triangles : {1, 2, 3}) {
        SCOPED_TRACE(triangles);
        znShell* shell = fan(triangles);
        EXPECT_EQ(topo::VerticesOf(shell).size(), static_cast<std::size_t>(2 * triangles + 1));
        znVertex* origin = nullptr;
        for (znVertex* v : topo::VerticesOf(shell))
            if (shellops::Near(v->Position(), {0, 0, 0})) origin = v;
        znArray<znShell*> separated;
        UndoneAfter([&] {
            znSsOp0::SplitPinchedVertex(origin, separated);
            // Each triangle keeps a corner of its own at the origin, in a shell of its own.
            EXPECT_EQ(separated.Size(), triangles - 1);
            std::size_t vertices = topo::VerticesOf(shell).size();
            for (std::int32_t i = 0; i < separated.Size(); ++i)
                vertices += topo::VerticesOf(separated[i]).size();
            EXPECT_EQ(vertices, static_cast<std::size_t>(3 * triangles));
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

TEST_F(SewTest, CornerNormalsAndCollapsePoints) {
    char mark[16];
    zn_World->MakeTempAttrName("F%", mark);
    // A flat square, a warped quad (no plane fits it) and a warped pentagon with a
    // straight corner at (1, 0, 0).
    znShell* flat = Lamina(Square(0, false));
    znShell* warped = Lamina({{0, 0, 3}, {1, 0, 3}, {1, 1, 3.5}, {0, 1, 3}});
    znShell* penta = Lamina({{0, 0, 6}, {1, 0, 6}, {2, 0, 6}, {2, 1, 6.5}, {0, 1, 6}});
    const auto surfaced = [](const znShell* s, const znVector& from) {
        for (znEdge* e : topo::EdgesOf(s)) {
            for (znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                if (h->Face()->Surface() != nullptr && shellops::Near(h->Vertex()->Position(), from))
                    return h;
            }
        }
        return static_cast<znHalfEdge*>(nullptr);
    };
    znHalfEdge* straight = surfaced(penta, {1, 0, 6});
    ASSERT_NE(straight, nullptr);
    const struct NormalCase {
        const char* label;
        znHalfEdge* h;
        znVector normal;
        int planar;
    } normals[] = {
        {"bare face", FreeFrom(flat, {1, 0, 0}, {0, 0, 0}), {0, 0, 0}, 0},
        {"plane", surfaced(flat, {0, 0, 0}), {0, 0, 1}, 1},
        {"no surface to build: the corner's tangents", surfaced(warped, {0, 0, 3}), {0, 0, 1}, 0},
        {"no surface to build, straight corner: the loop's normal", straight,
         NormalOf(straight->Face()), 0},
    };
    for (const NormalCase& k : normals) {
        SCOPED_TRACE(k.label);
        ASSERT_NE(k.h, nullptr);
        int planar = 7;
        EXPECT_TRUE(shellops::Near(znSsOp0::CornerNormal(k.h, &planar), k.normal, 1e-12));
        EXPECT_EQ(planar, k.planar);
    }

    // Two flat regions meeting at a crease from (0, 1, 10) to (2, 1, 10).
    znHalfEdge* h0 = Wire(0,
                          {{0, 0, 10}, {2, 0, 10}, {2, 1, 10}, {2, 2, 11}, {0, 2, 11}, {0, 1, 10}},
                          true, true);
    znFace* outer = FaceAlong(h0, {{0, 0, 10}, {2, 0, 10}});
    znHalfEdge* from = h0;
    if (from->Face() != outer) from = from->Mate()->Next();
    // The crease: from the loop's third vertex to its sixth.
    znHalfEdge* c2 = from->Next()->Next();
    znHalfEdge* c5 = c2->Next()->Next()->Next();
    E().Mef(c2, c5, nullptr);
    Tie(c2->Face());
    Tie(c5->Face());
    znVertex* p = c5->Vertex();
    znVertex* q = c2->Vertex();
    ASSERT_TRUE(shellops::Near(p->Position(), {0, 1, 10}));
    ASSERT_TRUE(shellops::Near(q->Position(), {2, 1, 10}));
    znVertex* f0 = nullptr;
    znVertex* f1 = nullptr;
    for (znVertex* v : topo::VerticesOf(flat)) {
        if (shellops::Near(v->Position(), {0, 0, 0})) f0 = v;
        if (shellops::Near(v->Position(), {1, 0, 0})) f1 = v;
    }
    const struct CollapseCase {
        const char* label;
        znVertex* p;
        znVertex* q;
        double tolerance;
        bool markUpper;
        int answer;
        znVector point;
    } collapses[] = {
        {"one flat region: the midpoint whatever the tolerance", f0, f1, 1e-9, false, 1,
         {0.5, 0, 0}},
        {"crease: the feet's midpoint within the tolerance", p, q, 1.5, false, 1, {1, 1, 10}},
        {"crease: ends too far from it", p, q, 0.5, false, 0, {0, 0, 0}},
        {"crease, the upper face left out: one plane", p, q, 0.5, true, 1, {1, 1, 10}},
    };
    znFace* upper = c2->Face()->Surface() != nullptr &&
                            shellops::Near(c2->Next()->Vertex()->Position(), {2, 2, 11})
                        ? c2->Face()
                        : c5->Face();
    for (const CollapseCase& k : collapses) {
        SCOPED_TRACE(k.label);
        if (k.markUpper) upper->SetAttr(znAtDataPtr(new znAtInt(mark)).Get(), 0);
        znVector at(7, 7, 7);
        EXPECT_EQ(znSsOp0::CollapsePoint(k.p, k.q, k.tolerance, k.markUpper ? mark : nullptr, &at),
                  k.answer);
        EXPECT_TRUE(shellops::Near(at, k.point, 1e-12));
        upper->RemoveAttr(mark, 0);
    }
}

TEST_F(SewTest, CutOutFacesByGroupingWithMarks) {
    // A 2 x 2 sheet sewn from four unit squares; cells named by their lower-left corner.
    const auto sheet = [&] {
        std::vector<znShell*> pieces;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                pieces.push_back(Lamina(Square(0, false, i, j)));
        const znArray<znShell*> sewn =
            znSsOp0::SewShells(Shells(pieces), kTol, 0, 0, nullptr, nullptr);
        EXPECT_EQ(sewn.Size(), 1);
        return sewn[0];
    };
    const auto cell = [](const znShell* s, double x, double y) {
        for (znFace* f : topo::FacesOf(s)) {
            if (f->Surface() != nullptr && shellops::Near(f->OuterLoop()->Center(),
                                                          {x + 0.5, y + 0.5, 0}))
                return f;
        }
        return static_cast<znFace*>(nullptr);
    };
    char mark[16];
    zn_World->MakeTempAttrName("_%", mark);
    for (const int grouping : {0, 1}) {
        SCOPED_TRACE(grouping);
        znShell* s = sheet();
        // The two diagonal cells, which share only the centre vertex.
        znArray<znFace*> faces;
        faces.Append(cell(s, 0, 0));
        faces.Append(cell(s, 1, 1));
        znFace* rest = cell(s, 1, 0);
        UndoneAfter([&] {
            const znArray<znShell*> out = znSsOp0::CutOutFaces(faces, grouping, 0, mark);
            EXPECT_EQ(Invariants(), "");
            znShell* a = faces[0]->Shell();
            znShell* b = faces[1]->Shell();
            EXPECT_NE(a, rest->Shell());
            EXPECT_NE(b, rest->Shell());
            EXPECT_EQ(a == b, grouping == 0);
            ASSERT_GE(out.Size(), 1);
            for (std::int32_t i = 0; i < out.Size(); ++i) {
                const bool holds = out[i] == a || out[i] == b;
                EXPECT_EQ(static_cast<bool>(out[i]->GetAttr(mark)), holds);
            }
            EXPECT_TRUE(a->GetAttr(mark));
            EXPECT_TRUE(b->GetAttr(mark));
            EXPECT_FALSE(rest->Shell()->GetAttr(mark));
            for (znShell* piece : {a, b})
                EXPECT_EQ(OpenEdges(piece), grouping == 0 && piece == a ? 8 : 4);
        });
        for (znShell* x : topo::ShellsOf(model_))
            E().KillShell(x);
    }
    // A cell on the rim: edges whose outer face is bare are cut only when it is marked.
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        znShell* s = sheet();
        znFcSet group;
        group.Append(cell(s, 0, 0));
        znArray<znEdSeq> loops;
        group.BoundaryLoops(loops, 1);
        ASSERT_EQ(loops.Size(), 1);
        UndoneAfter([&] {
            // Temporary marks go when a step closes: set inside the step.
            for (znFace* f : topo::FacesOf(s)) {
                if (f->Surface() == nullptr && marked)
                    f->SetAttr(znAtDataPtr(new znAtInt(mark)).Get(), 0);
            }
            const znArray<znHalfEdge*> made =
                znSsOp0::CutAlongSequence(loops[0], marked ? mark : nullptr);
            EXPECT_EQ(made.Size(), marked ? 4 : 2);
            EXPECT_EQ(Invariants(), "");
        });
        for (znShell* x : topo::ShellsOf(model_))
            E().KillShell(x);
    }
}

}  // namespace
