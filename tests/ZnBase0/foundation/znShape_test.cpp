#include "znShape.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeModules.h"
#include "TopologyBuilder.h"
#include "znAtValues.h"
#include "znBox.h"
#include "znModel.h"
#include "znWorld.h"

namespace {

using fakes::Log;
using Points = std::vector<znPoint*>;

Points ToVector(const znArray<znPoint*>& a) {
    return Points(a.Data(), a.Data() + a.Size());
}

class znShapeTest : public ModelFixture {
  protected:
    static znAtDataPtr Int(const char* name, int value) {
        znAtDataPtr v(new znAtInt(name));
        v->SetValues(&value, 1);
        return v;
    }
};

TEST_F(znShapeTest, TiedElementsKeepAttributesOnTheirShell) {
    znShell* shell = build_->Shell();
    znSs* ss = build_->Ss(shell);
    ss->SetAttr(Int("S@RndFact", 3).Get());
    EXPECT_EQ(Log(), (std::vector<std::string>{"SetAttribute S@RndFact"}));  // recorded
    EXPECT_TRUE(shell->GetAttr("S@RndFact"));
    EXPECT_EQ(ss->AttrTable(), nullptr);
    EXPECT_TRUE(ss->GetAttr("S@RndFact"));
    EXPECT_EQ(ss->GetAttrList().Size(), 1);

    // A direct change stays on the element itself, where reading through it does not look.
    ss->SetAttr(Int("S!Cache", 1).Get(), znElem::kAttrDirect);
    EXPECT_NE(ss->AttrTable(), nullptr);
    EXPECT_FALSE(shell->GetAttr("S!Cache"));
    EXPECT_FALSE(ss->GetAttr("S!Cache"));

    ss->ReplaceAttr(Int("S@RndFact", 5).Get(), 0, 0);
    EXPECT_EQ(*static_cast<const int*>(shell->GetAttr("S@RndFact")->Data()), 5);
    EXPECT_TRUE(ss->RemoveAttr("S@RndFact"));
    EXPECT_FALSE(shell->GetAttr("S@RndFact"));

    // The curve-shape element forwards the same way; an untied one keeps its own.
    znShell* wire = build_->Shell();
    znCs* cs = build_->Cs(wire);
    cs->SetAttr(Int("S$Colour", 1).Get());
    EXPECT_TRUE(wire->GetAttr("S$Colour"));
    znCs* loose = new znCs(model_);
    loose->SetAttr(Int("S$Colour", 2).Get());
    EXPECT_TRUE(loose->AttrTable() != nullptr);
    delete loose;
}

TEST_F(znShapeTest, RingsKindsAndSurfaces) {
    znShell* shell = build_->Shell();
    znSs* first = build_->Ss(shell, 1);
    znSs* second = new znSs(model_);
    EXPECT_EQ(second->NextInRing(), first);
    EXPECT_EQ(first->NextInRing(), nullptr);
    EXPECT_EQ(first->ShapeKind(), 1);
    EXPECT_EQ(first->MarkBits(0xFF), 1);
    delete second;  // leaves the ring, whose head returns to first
    EXPECT_EQ(*model_->RingHeadForKind(ZN_KIND_SS), first);

    EXPECT_EQ(first->FirstSurface(), nullptr);
    std::vector<znVertex*> v = build_->Vertices(shell, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    build_->Face(shell, {v[0], v[1], v[2]}, false);
    build_->Face(shell, {v[0], v[2], v[1]}, true);
    EXPECT_EQ(first->FirstSurface(), topo::TopologyBuilder::StandInSurface());

    znBox box;
    first->GetBox(box, 0);
    EXPECT_TRUE(box.Max().IsEqual(znVector(1, 1, 0)));
}

// Wire shells by the cycles of their loops; consecutive vertices share an edge. Ends and
// junctions come in vertex-ring order: the last vertex made, then the others.
TEST_F(znShapeTest, CurveBoundaries) {
    const struct {
        const char* name;
        int vertices;
        std::vector<std::vector<std::vector<int>>> faces;  // loops of each face
        int result;
        std::vector<int> ends, junctions;
    } cases[] = {
        {"open chain", 3, {{{0, 1, 2, 1}}}, 1, {2, 0}, {}},
        {"closed loop", 3, {{{0, 1, 2}}, {{0, 2, 1}}}, 0, {}, {}},
        {"T network", 4, {{{0, 1, 0, 2, 0, 3}}}, 2, {3, 1, 2}, {0}},
        {"two chains", 4, {{{0, 1}}, {{2, 3}}}, 0, {3, 0, 1, 2}, {}},
        {"two loops in a face", 3, {{{0, 1}, {2}}}, -1, {}, {}},
        {"isolated vertex beside a chain", 3, {{{0, 1}}, {{2}}}, 1, {0, 1}, {}},
        {"no edges", 1, {{{0}}}, 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        znShell* shell = build_->Shell();
        std::vector<znVertex*> v;
        for (int i = 0; i < c.vertices; ++i)
            v.push_back(build_->Vertex(shell, {double(i), 0, 0}));
        for (const auto& loops : c.faces) {
            znFace* f = build_->Face(shell);
            for (const auto& cycle : loops) {
                std::vector<znVertex*> vs;
                for (int i : cycle)
                    vs.push_back(v[static_cast<std::size_t>(i)]);
                build_->Loop(f, vs);
            }
        }
        znCs* cs = build_->Cs(shell);
        znArray<znPoint*> ends, junctions;
        ends.Append(nullptr);  // emptied first
        EXPECT_EQ(cs->ClassifyBoundary(&ends, &junctions), c.result);
        Points expectedEnds, expectedJunctions;
        for (int i : c.ends)
            expectedEnds.push_back(v[static_cast<std::size_t>(i)]->Point());
        for (int i : c.junctions)
            expectedJunctions.push_back(v[static_cast<std::size_t>(i)]->Point());
        EXPECT_EQ(ToVector(ends), expectedEnds);
        EXPECT_EQ(ToVector(junctions), expectedJunctions);
        EXPECT_EQ(cs->ClassifyBoundary(nullptr, nullptr), c.result);
    }
}

// Surface shells by faces: each a cycle of vertex indices and whether it has a surface.
TEST_F(znShapeTest, SurfaceBoundaries) {
    struct Face {
        std::vector<std::vector<int>> loops;
        bool surface;
    };
    const struct {
        const char* name;
        int vertices;
        std::vector<Face> faces;
        int result;
        std::vector<int> junctions;
    } cases[] = {
        {"closed tetrahedron",
         4,
         {{{{0, 2, 1}}, true}, {{{0, 1, 3}}, true}, {{{0, 3, 2}}, true}, {{{1, 2, 3}}, true}},
         0,
         {}},
        {"open sheet", 4, {{{{0, 1, 2, 3}}, true}, {{{0, 3, 2, 1}}, false}}, 1, {}},
        {"two sheets touching at a vertex",
         5,
         {{{{0, 1, 2}}, true}, {{{0, 3, 4}}, true}, {{{0, 2, 1, 0, 4, 3}}, false}},
         2,
         {0}},
        {"no edges", 1, {{{{0}}, false}}, -1, {}},
        {"an edge without surface on both sides",
         3,
         {{{{0, 1, 2}}, false}, {{{0, 2, 1}}, false}},
         -1,
         {}},
        {"a face without surface with two loops",
         6,
         {{{{0, 1, 2}}, true}, {{{0, 2, 1}, {3, 4, 5}}, false}, {{{3, 5, 4}}, true}},
         -1,
         {}},
        {"an outer vertex loop",
         4,
         {{{{0, 1, 2}}, true}, {{{0, 2, 1}}, false}, {{{3}}, false}},
         -1,
         {}},
        {"an inner vertex loop", 4, {{{{0, 1, 2}}, true}, {{{0, 2, 1}, {3}}, true}}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        znShell* shell = build_->Shell();
        std::vector<znVertex*> v;
        for (int i = 0; i < c.vertices; ++i)
            v.push_back(build_->Vertex(shell));
        for (const Face& face : c.faces) {
            znFace* f = build_->Face(shell);
            for (const auto& cycle : face.loops) {
                std::vector<znVertex*> vs;
                for (int i : cycle)
                    vs.push_back(v[static_cast<std::size_t>(i)]);
                build_->Loop(f, vs);
            }
            if (face.surface) f->SetSurface(topo::TopologyBuilder::StandInSurface());
        }
        znSs* ss = build_->Ss(shell);
        znArray<znPoint*> junctions;
        EXPECT_EQ(ss->ClassifyBoundary(&junctions), c.result);
        Points expected;
        for (int i : c.junctions)
            expected.push_back(v[static_cast<std::size_t>(i)]->Point());
        EXPECT_EQ(ToVector(junctions), expected);
    }
}

}  // namespace
