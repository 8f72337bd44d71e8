// The quadric reduction on 200 seeded meshes: closed spheres, tori and double pyramids with
// their points pushed about, some with triangular holes and some with a hole of four
// sides, each reduced to a random count. Whatever the mesh, the model stays sound, no
// coordinate is left non-finite, and one undo gives it back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "Invariants.h"
#include "MeshProbe.h"
#include "QemKit.h"
#include "hlDiagnostics.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znLoop.h"
#include "znModel.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

class RandomReductionTest : public qemkit::QemTest, public ::testing::WithParamInterface<int> {
  protected:
    // A closed mesh of the seed's kind, its points moved along their directions from the
    // centre and a little aside.
    static roundtest::Mesh RandomMesh(std::mt19937& random) {
        std::uniform_int_distribution<int> kind(0, 3);
        roundtest::Mesh m;
        switch (kind(random)) {
            case 0: m = remeshkit::Icosphere(1); break;
            case 1: m = remeshkit::Icosphere(2); break;
            case 2: m = remeshkit::TriangleTorus(std::uniform_int_distribution<int>(6, 12)(random),
                                                 std::uniform_int_distribution<int>(5, 8)(random));
                break;
            default: m = remeshkit::Bipyramid(std::uniform_int_distribution<int>(4, 14)(random)); break;
        }
        std::uniform_real_distribution<double> scale(0.85, 1.15);
        std::uniform_real_distribution<double> aside(-0.02, 0.02);
        for (znVector& p : m.points) p = p * scale(random) + znVector(aside(random), aside(random), aside(random));
        return m;
    }
    // Takes surfaces off a few faces beside no hole; with a second face beside the
    // first, joined to it, one hole has four sides.
    void MakeHoles(znShell* shell, std::mt19937& random) {
        std::uniform_int_distribution<int> holes(0, 2);
        const int count = holes(random);
        for (int i = 0; i < count; ++i) {
            std::vector<znFace*> real;
            for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
                bool free = f->Surface() != nullptr;
                for (const znHalfEdge* h = f->OuterLoop()->FirstHalfEdge(); free;) {
                    // Beside no hole yet.
                    free = hlRefTopology::IsReal(h->Mate());
                    h = h->Next();
                    if (h == f->OuterLoop()->FirstHalfEdge()) break;
                }
                if (free) real.push_back(f);
            }
            if (real.empty()) return;
            znFace* face = real[std::uniform_int_distribution<std::size_t>(0, real.size() - 1)(random)];
            const bool square = std::uniform_int_distribution<int>(0, 3)(random) == 0;
            InStep([&] {
                znHalfEdge* h = face->OuterLoop()->FirstHalfEdge();
                znFace* beside = h->Mate()->Face();
                zn_World->Euler()->DetachSurface(face);
                if (!square) return;
                zn_World->Euler()->DetachSurface(beside);
                zn_World->Euler()->Kef(h, h->Mate(), nullptr);
            });
        }
    }
    static bool AllFinite(const znShell* shell) {
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            for (int i = 0; i < 3; ++i)
                if (!std::isfinite(v->Position()[i])) return false;
        return true;
    }
};

TEST_P(RandomReductionTest, StaysSoundFiniteAndUndoable) {
    std::mt19937 random(static_cast<unsigned>(20240700 + GetParam()));
    znShell* shell = Build(RandomMesh(random));
    ASSERT_NE(shell, nullptr);
    MakeHoles(shell, random);
    std::ostringstream lines;
    const hlremesh::DiagnosticsRedirect redirect(lines);
    const std::string start = remeshkit::DumpWithoutParams();
    if (Initialise({shell}) != 0) {
        // A mesh the initialisation refuses is left as it was.
        EXPECT_EQ(remeshkit::DumpWithoutParams(), start);
        return;
    }
    hlMCmdReduction reduction(messages_);
    ASSERT_EQ(Run(reduction, {shell}), 0);
    const int vertices = reduction.GetVertexCount();
    const int target = std::uniform_int_distribution<int>(vertices / 4, vertices)(random);
    const std::string before = remeshkit::DumpWithoutParams();
    const int current = cmdkit::CurrentIndex(Model()->History());
    int done = 0;
    ASSERT_EQ(reduction.RunPass([&] {
        while (done < vertices - target && reduction.CollapseMinEdge()) ++done;
    }),
              0);
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_EQ(reduction.GetVertexCount(), vertices - done);
    EXPECT_EQ(topo::CheckInvariants(*Model()), "");
    EXPECT_TRUE(AllFinite(shell));
    EXPECT_EQ(cmdkit::CurrentIndex(Model()->History()), current + 1);
    const std::string after = remeshkit::DumpWithoutParams();
    zn_World->HistoryOps()->Undo(Model());
    EXPECT_EQ(remeshkit::DumpWithoutParams(), before);
    zn_World->HistoryOps()->Redo(Model());
    EXPECT_EQ(remeshkit::DumpWithoutParams(), after);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomReductionTest, ::testing::Range(0, 200));

}  // namespace
