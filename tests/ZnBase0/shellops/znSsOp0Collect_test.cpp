// The element collections over flat grids of quadrilaterals and curve-set wires: the order
// of each walk, repeats kept out, bare faces never reported, curve-set elements where the
// query takes them, refusals before any mark, and no mark left behind.
#include "QueryKit.h"

namespace {

using querykit::Array;
using querykit::ErrorOf;
using querykit::Items;
using querykit::SameCycle;
using querykit::Sorted;

using Faces = std::vector<znSurface*>;
using Curves = std::vector<znCurve*>;
using Points = std::vector<znPoint*>;

class CollectTest : public QueryTest {};

TEST_F(CollectTest, FacesAroundVerticesComeInRotationOrderOnce) {
    Grid(4, 3);
    // Around an inner vertex the turn runs clockwise seen from +z.
    const Faces around = Items(Ops().CollectFacesOfVertices(Array(Points{P(1, 1)})));
    EXPECT_TRUE(SameCycle(around, Faces{Q(1, 1), Q(1, 0), Q(0, 0), Q(0, 1)}));

    const Faces both = Items(Ops().CollectFacesOfVertices(Array(Points{P(1, 1), P(2, 1)})));
    ASSERT_EQ(both.size(), 6u);
    EXPECT_EQ(Faces(both.begin(), both.begin() + 4), around);
    EXPECT_EQ(Sorted(both), Sorted(Faces{Q(0, 0), Q(1, 0), Q(2, 0), Q(0, 1), Q(1, 1), Q(2, 1)}));

    // The bare face that closes the rim is never reported.
    EXPECT_EQ(Items(Ops().CollectFacesOfVertices(Array(Points{P(0, 0)}))), Faces{Q(0, 0)});
    EXPECT_EQ(Sorted(Items(Ops().CollectFacesOfVertices(Array(Points{P(3, 1), P(3, 1)})))),
              Sorted(Faces{Q(2, 1), Q(2, 0)}));
    EXPECT_FALSE(AnyScratchMark());
}

TEST_F(CollectTest, FacesOfEdgesTakeTheFirstSideFirst) {
    Grid(3, 3);
    znCurve* inner = E(P(1, 0), P(1, 1));
    const znEdge* e = static_cast<const znEdge*>(inner->Link());
    const Faces sides = Items(Ops().CollectFacesOfEdges(Array(Curves{inner})));
    EXPECT_EQ(sides, (Faces{e->FirstHalfEdge()->Face()->Surface(),
                            e->SecondHalfEdge()->Face()->Surface()}));
    EXPECT_EQ(Sorted(sides), Sorted(Faces{Q(0, 0), Q(1, 0)}));

    const Faces more = Items(
        Ops().CollectFacesOfEdges(Array(Curves{inner, E(P(0, 0), P(1, 0)), E(P(1, 1), P(1, 2))})));
    EXPECT_EQ(more, (Faces{sides[0], sides[1], Q(0, 1), Q(1, 1)}));
    EXPECT_EQ(Items(Ops().CollectFacesOfEdges(Array(Curves{E(P(2, 1), P(2, 2))}))), Faces{Q(1, 1)});
    EXPECT_FALSE(AnyScratchMark());
}

TEST_F(CollectTest, CommonFaces) {
    Grid(3, 3);
    const struct Case {
        const char* label;
        znPoint* a;
        znPoint* b;
        Faces want;  // in any order
    } cases[] = {
        {"ends of an inner edge", P(1, 0), P(1, 1), {Q(0, 0), Q(1, 0)}},
        {"opposite corners", P(0, 0), P(1, 1), {Q(0, 0)}},
        {"centre and a rim corner", P(1, 1), P(2, 2), {Q(1, 1)}},
        {"nothing in common", P(0, 0), P(2, 2), {}},
        {"ends of a rim edge", P(0, 0), P(1, 0), {Q(0, 0)}},
        {"one vertex twice", P(1, 1), P(1, 1), {Q(0, 0), Q(1, 0), Q(0, 1), Q(1, 1)}},
    };
    for (const Case& k : cases) {
        const Faces got = Items(Ops().CollectCommonFaces(k.a, k.b));
        EXPECT_EQ(got.size(), k.want.size()) << k.label;
        EXPECT_EQ(Sorted(got), Sorted(k.want)) << k.label;
    }
    EXPECT_FALSE(AnyScratchMark());
}

TEST_F(CollectTest, EdgesOfFacesListASharedEdgeOnce) {
    Grid(3, 2);
    const Curves left = {E(P(0, 0), P(1, 0)), E(P(1, 0), P(1, 1)), E(P(1, 1), P(0, 1)),
                         E(P(0, 1), P(0, 0))};
    const Curves got = Items(Ops().CollectEdgesOfFaces(Array(Faces{Q(0, 0), Q(1, 0)})));
    ASSERT_EQ(got.size(), 7u);
    EXPECT_TRUE(SameCycle(Curves(got.begin(), got.begin() + 4), left));
    EXPECT_EQ(Sorted(Curves(got.begin() + 4, got.end())),
              Sorted(Curves{E(P(1, 0), P(2, 0)), E(P(2, 0), P(2, 1)), E(P(2, 1), P(1, 1))}));
    EXPECT_FALSE(AnyScratchMark());
}

TEST_F(CollectTest, EdgesOfVerticesComeInRotationOrderOnce) {
    Grid(3, 3);
    const Curves around = Items(Ops().CollectEdgesOfVertices(Array(Points{P(1, 1)})));
    EXPECT_TRUE(SameCycle(around, Curves{E(P(1, 1), P(2, 1)), E(P(1, 1), P(1, 0)),
                                         E(P(1, 1), P(0, 1)), E(P(1, 1), P(1, 2))}));
    const Curves both = Items(Ops().CollectEdgesOfVertices(Array(Points{P(1, 1), P(2, 1)})));
    ASSERT_EQ(both.size(), 6u);
    EXPECT_EQ(Curves(both.begin(), both.begin() + 4), around);
    EXPECT_EQ(Sorted(Curves(both.begin() + 4, both.end())),
              Sorted(Curves{E(P(2, 1), P(2, 0)), E(P(2, 1), P(2, 2))}));
    EXPECT_FALSE(AnyScratchMark());
}

TEST_F(CollectTest, VerticesOfEdgesAndFaces) {
    Grid(3, 3);
    znCurve* first = E(P(0, 0), P(1, 0));
    const znHalfEdge* h = static_cast<const znEdge*>(first->Link())->FirstHalfEdge();
    const Points chain =
        Items(Ops().CollectVerticesOfEdges(Array(Curves{first, E(P(1, 0), P(2, 0))})));
    EXPECT_EQ(chain, (Points{h->Vertex()->Point(), h->Mate()->Vertex()->Point(), P(2, 0)}));
    EXPECT_EQ(Sorted(Points(chain.begin(), chain.begin() + 2)), Sorted(Points{P(0, 0), P(1, 0)}));

    const Points corners = Items(Ops().CollectVerticesOfFaces(Array(Faces{Q(0, 0), Q(1, 1)})));
    ASSERT_EQ(corners.size(), 7u);
    EXPECT_TRUE(SameCycle(Points(corners.begin(), corners.begin() + 4),
                          Points{P(0, 0), P(1, 0), P(1, 1), P(0, 1)}));
    EXPECT_EQ(Sorted(Points(corners.begin() + 4, corners.end())),
              Sorted(Points{P(2, 1), P(2, 2), P(1, 2)}));
    EXPECT_FALSE(AnyScratchMark());
}

TEST_F(CollectTest, EdgesBetweenTwoVertices) {
    Grid(3, 3);
    const struct Case {
        const char* label;
        znPoint* a;
        znPoint* b;
        Curves want;
    } cases[] = {
        {"ends of an edge", P(1, 1), P(2, 1), {E(P(1, 1), P(2, 1))}},
        {"the other way", P(2, 1), P(1, 1), {E(P(1, 1), P(2, 1))}},
        {"ends of a rim edge", P(0, 0), P(0, 1), {E(P(0, 0), P(0, 1))}},
        {"a diagonal", P(0, 0), P(1, 1), {}},
        {"far apart", P(0, 0), P(2, 2), {}},
        {"one vertex twice", P(1, 1), P(1, 1), {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Items(Ops().GetEdgesBetween(k.a, k.b)), k.want) << k.label;
}

TEST_F(CollectTest, CurveSetElementsPassTheEdgeQueriesOnly) {
    Grid(2, 2);
    Wire({{5, 0, 0}, {6, 0, 0}, {7, 1, 0}});
    znPoint* w0 = wire_[0];
    znPoint* w1 = wire_[1];
    znCurve* c = E(w0, w1);
    EXPECT_EQ(Items(Ops().GetEdgesBetween(w0, w1)), Curves{c});
    EXPECT_EQ(Items(Ops().CollectEdgesOfVertices(Array(Points{w0}))), Curves{c});
    EXPECT_EQ(Items(Ops().CollectEdgesOfVertices(Array(Points{w1}))).size(), 2u);
    EXPECT_EQ(Sorted(Items(Ops().CollectVerticesOfEdges(Array(Curves{c})))),
              Sorted(Points{w0, w1}));

    const struct Case {
        const char* label;
        std::function<void()> call;
        const char* error;
    } refused[] = {
        {"faces of a wire vertex",
         [&] {
             Ops().CollectFacesOfVertices(Array(Points{P(0, 0), w0}));
         },
         "znErrInvPoint"},
        {"common faces, wire first", [&] { Ops().CollectCommonFaces(w0, P(0, 0)); },
         "znErrInvPoint"},
        {"common faces, wire second", [&] { Ops().CollectCommonFaces(P(0, 0), w1); },
         "znErrInvPoint"},
        {"faces of a wire edge",
         [&] {
             Ops().CollectFacesOfEdges(Array(Curves{E(P(0, 0), P(1, 0)), c}));
         },
         "znErrInvCurve"},
    };
    for (const Case& k : refused) {
        EXPECT_EQ(ErrorOf(k.call), k.error) << k.label;
        EXPECT_FALSE(AnyScratchMark()) << k.label;
    }
}

// Every argument is checked before the walk begins, so a bad one late in an array leaves
// no mark on the elements before it.
TEST_F(CollectTest, BadArgumentsAreRefusedBeforeAnything) {
    Grid(3, 3);
    znPoint loosePoint(new znPtData(znVector(1, 1, 0)), 0.0);
    znCurve looseCurve;
    znSurface looseSurface;
    znPoint* const good = P(1, 1);
    znCurve* const edge = E(P(1, 1), P(2, 1));
    znSurface* const face = Q(0, 0);
    const struct Case {
        const char* label;
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {"null vertex",
         [&] {
             Ops().CollectFacesOfVertices(Array(Points{good, nullptr}));
         },
         "znErrTempElem"},
        {"loose vertex",
         [&] {
             Ops().CollectFacesOfVertices(Array(Points{good, &loosePoint}));
         },
         "znErrTempElem"},
        {"null edge",
         [&] {
             Ops().CollectFacesOfEdges(Array(Curves{edge, nullptr}));
         },
         "znErrTempElem"},
        {"loose edge",
         [&] {
             Ops().CollectFacesOfEdges(Array(Curves{edge, &looseCurve}));
         },
         "znErrTempElem"},
        {"null first point", [&] { Ops().CollectCommonFaces(nullptr, good); }, "znErrTempElem"},
        {"null second point", [&] { Ops().CollectCommonFaces(good, nullptr); }, "znErrTempElem"},
        {"null between", [&] { Ops().GetEdgesBetween(good, nullptr); }, "znErrTempElem"},
        {"null in edges of vertices",
         [&] {
             Ops().CollectEdgesOfVertices(Array(Points{good, nullptr}));
         },
         "znErrTempElem"},
        {"null face",
         [&] {
             Ops().CollectEdgesOfFaces(Array(Faces{face, nullptr}));
         },
         "znErrTempElem"},
        {"loose face",
         [&] {
             Ops().CollectEdgesOfFaces(Array(Faces{face, &looseSurface}));
         },
         "znErrTempElem"},
        {"null in vertices of edges",
         [&] {
             Ops().CollectVerticesOfEdges(Array(Curves{edge, nullptr}));
         },
         "znErrTempElem"},
        {"null in vertices of faces",
         [&] {
             Ops().CollectVerticesOfFaces(Array(Faces{face, nullptr}));
         },
         "znErrTempElem"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ErrorOf(k.call), k.error) << k.label;
        EXPECT_FALSE(AnyScratchMark()) << k.label;
    }
}

}  // namespace
