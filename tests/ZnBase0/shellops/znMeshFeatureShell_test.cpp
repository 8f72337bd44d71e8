// The grid recognition over whole shells: the classification stages, the diagonal plans,
// the propagation and the pass from mode 0 up on triangulated quad grids.
#include <algorithm>
#include <cmath>
#include <map>

#include "QEMKit.h"
#include "znMeshFeature.h"

namespace {

using qemtest::QEMTest;
using qemtest::SplitGrid;
using roundtest::Mesh;

// The 6 by 6 grid with its squares split alternately: stars of eight and crosses of four.
Mesh UnionJack() {
    return SplitGrid(6, 6, [](int i, int j) { return (i + j) % 2 == 0; });
}

class GridPassTest : public QEMTest {
  protected:
    // Corner index of a vertex.
    int CornerOf(const znVertex* v) const {
        for (int i = 0;; ++i)
            if (Vertex(i) == v) return i;
    }
    // The class of every corner with a nonzero class after ClassifyShell in the mode, the
    // straight partners found first; labels from the triangles when asked.
    std::map<int, int> Classes(znShell* shell, int mode, bool labels) {
        std::map<int, int> out;
        InStep([&] {
            znMeshFeature pass(shell);
            if (labels)
                for (znFace* f : qemtest::Faces(shell)) pass.LabelTriangle(f, M_PI / 4);
            for (znVertex* v : topo::VerticesOf(shell)) pass.FindStraightPartners(v);
            pass.ClassifyShell(shell, mode);
            for (znVertex* v : topo::VerticesOf(shell))
                if (pass.ClassOf(v) != 0) out[CornerOf(v)] = pass.ClassOf(v);
        });
        return out;
    }
};

// What a run in the mode leaves in the pass's tags, read before its step ends.
struct Tags {
    std::map<int, int> classes;             // corner -> class, nonzero ones
    std::map<std::pair<int, int>, int> edges;  // (lower, higher corner) -> edge tag
};

TEST_F(GridPassTest, GridsSplitOneWayOrAlternatelyComeBackAsQuads) {
    struct Row {
        const char* what;
        Mesh mesh;
        int lineClass;   // class of every inner vertex with no grid line through it missing
        int diagonalTag;  // the tag of every diagonal after the pass in mode 1
    };
    const std::vector<Row> rows = {
        // Nothing seeds the propagation: the pairing takes the diagonals.
        {"every square split the same way", qemtest::TriangleGrid(5, 5), 64, -1},
        // Crosses and stars seed it and it takes the diagonals.
        {"union jack", UnionJack(), 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        znShell* shell = BuildShell(r.mesh);
        InStep([] {});
        const std::string before = topo::DumpModel(*model_);
        Tags got;
        InStep([&] {
            znMeshFeature pass(shell);
            pass.Run(1, M_PI / 4);
            for (znVertex* v : topo::VerticesOf(shell))
                if (pass.ClassOf(v) != 0) got.classes[CornerOf(v)] = pass.ClassOf(v);
            for (znEdge* e : qemtest::Edges(shell)) {
                const int a = CornerOf(e->FirstHalfEdge()->Vertex());
                const int b = CornerOf(e->SecondHalfEdge()->Vertex());
                got.edges[{std::min(a, b), std::max(a, b)}] = pass.GetTag(e);
            }
        });
        EXPECT_EQ(topo::DumpModel(*model_), before) << "mode 1 decides only";
        EXPECT_EQ(qemtest::Leftovers(*model_), "");

        const int nx = static_cast<int>(std::lround(std::sqrt(static_cast<double>(r.mesh.points.size())))) - 1;
        for (int j = 1; j < nx; ++j)
            for (int i = 1; i < nx; ++i) {
                const int c = j * (nx + 1) + i;
                const int want = r.lineClass != 0 ? r.lineClass : (i + j) % 2 == 0 ? 19 : 16;
                EXPECT_EQ(got.classes[c], want) << "corner " << c;
            }
        for (const auto& [ends, tag] : got.edges) {
            const bool diagonal = ends.second - ends.first == nx + 2 || ends.second - ends.first == nx;
            const bool gridLine = ends.second - ends.first == 1 || ends.second - ends.first == nx + 1;
            if (diagonal && !gridLine)
                EXPECT_EQ(tag, r.diagonalTag) << ends.first << "-" << ends.second;
            else
                EXPECT_EQ(tag, 0) << ends.first << "-" << ends.second;
        }

        InStep([&] {
            znMeshFeature pass(shell);
            pass.Run(0, M_PI / 4);
        });
        EXPECT_EQ(topo::CheckInvariants(*model_), "");
        EXPECT_EQ(qemtest::Leftovers(*model_), "");
        EXPECT_EQ(qemtest::FacesNotOf(shell, 4), "");
        for (std::size_t i = 0; i < r.mesh.points.size(); ++i)
            EXPECT_TRUE(qemtest::Near(Vertex(static_cast<int>(i))->Position(), r.mesh.points[i], 0.0));
        topo::UndoStep(model_);
        EXPECT_EQ(topo::DumpModel(*model_), before);
    }
}

}  // namespace
