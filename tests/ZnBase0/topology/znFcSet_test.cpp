// Face sets over hand-built closed shells: connected pieces in both neighbourhood modes,
// boundary loops, the sorting of a region's vertices and edges, long regions, and that
// the scratch marks of face sets and edge sequences never outlive a call, whether it
// returns or refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "TopologyBuilder.h"
#include "TopologyFixture.h"
#include "TopologyKit.h"
#include "znEdSeq.h"
#include "znError.h"
#include "znFcSet.h"
#include "znHistory.h"
#include "znHstOp.h"

namespace {

class FcSetTest : public TopologyTest {
  protected:
    void SetUp() override {
        TopologyTest::SetUp();
        build_ = std::make_unique<topo::TopologyBuilder>(model_);
    }
    void TearDown() override {
        build_.reset();
        TopologyTest::TearDown();
    }

    // A closed shell of faces through the cycles of vertex numbers; every face has a
    // surface.
    std::vector<znFace*> Shell(int vertices, const std::vector<std::vector<int>>& cycles) {
        znShell* shell = build_->Shell();
        std::vector<znVertex*> v;
        for (int i = 0; i < vertices; ++i)
            v.push_back(build_->Vertex(shell));
        vertices_.insert(vertices_.end(), v.begin(), v.end());
        std::vector<znFace*> faces;
        for (const std::vector<int>& c : cycles) {
            std::vector<znVertex*> cycle;
            for (int i : c)
                cycle.push_back(v[i]);
            faces.push_back(build_->Face(shell, cycle, true));
        }
        faces_.insert(faces_.end(), faces.begin(), faces.end());
        return faces;
    }

    std::vector<znFace*> Cube() {
        return Shell(8, {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6},
                         {3, 0, 4, 7}});
    }

    // Vertices 0 +z, 1 +x, 2 +y, 3 -x, 4 -y, 5 -z; faces 0 to 3 around +z, 4 to 7 around -z.
    std::vector<znFace*> Octahedron() {
        return Shell(6, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {5, 2, 1}, {5, 3, 2},
                         {5, 4, 3}, {5, 1, 4}});
    }

    static znFcSet Set(const std::vector<znFace*>& faces) {
        return znFcSet(faces.data(), static_cast<std::int32_t>(faces.size()));
    }
    template <class T>
    static std::vector<T> Items(const znArray<T>& a) {
        return std::vector<T>(a.Data(), a.Data() + a.Size());
    }
    static std::vector<znHalfEdge*> LoopOf(const znFace* f) {
        std::vector<znHalfEdge*> hs;
        znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
        do {
            hs.push_back(h);
            h = h->Next();
        } while (h != f->OuterLoop()->FirstHalfEdge());
        return hs;
    }

    // Whether any face made here, or any of its half-edges, edges and vertices, carries an
    // attribute.
    bool AnyMark() const {
        for (const znFace* f : faces_) {
            if (f->GetAttrList().Size() > 0) return true;
            for (const znHalfEdge* h : LoopOf(f)) {
                if (h->GetAttrList().Size() > 0 || h->Vertex()->GetAttrList().Size() > 0 ||
                    h->Edge()->GetAttrList().Size() > 0)
                    return true;
            }
        }
        return false;
    }

    std::unique_ptr<topo::TopologyBuilder> build_;
    std::vector<znVertex*> vertices_;
    std::vector<znFace*> faces_;
};

TEST_F(FcSetTest, BuildTakesTheConnectedPieceInOrder) {
    const std::vector<znFace*> o = Octahedron();
    const std::vector<znFace*> c = Cube();
    const struct Case {
        const char* label;
        std::vector<znFace*> set;
        int start, mode;
        std::vector<znFace*> out, rest;
    } cases[] = {
        {"sharing a vertex, mode 0", {o[0], o[2]}, 0, 0, {o[0], o[2]}, {}},
        {"sharing a vertex, mode 1", {o[0], o[2]}, 0, 1, {o[0]}, {o[2]}},
        {"start 1", {o[0], o[3], c[0]}, 1, 1, {o[0], o[3]}, {c[0]}},
        {"opposite faces", {o[0], o[6]}, 1, 0, {o[6]}, {o[0]}},
        {"a whole shell across edges", {c[5], c[1], c[3], c[0], c[2], c[4]}, 3, 1,
         {c[5], c[1], c[3], c[0], c[2], c[4]}, {}},
    };
    for (const Case& k : cases) {
        znFcSet set = Set(k.set);
        znFcSet out = Set({c[1]});
        EXPECT_EQ(&set.Build(out, k.start, k.mode), &out) << k.label;
        EXPECT_EQ(Items(out), k.out) << k.label;
        EXPECT_EQ(Items(set), k.rest) << k.label;
        EXPECT_FALSE(AnyMark()) << k.label;
    }
}

TEST_F(FcSetTest, BuildRefusesBadFaces) {
    const std::vector<znFace*> c = Cube();
    znFace* bare = build_->Face(build_->Shell());
    const struct Case {
        const char* label;
        std::vector<znFace*> set;
        int line;
    } cases[] = {
        {"a missing face", {c[0], nullptr}, 338},
        {"a face without surface", {c[0], bare}, 338},
        {"a face twice", {c[0], c[1], c[0]}, 340},
    };
    for (const Case& k : cases) {
        znHistory::Create(model_);
        topo::OpenStep(model_);
        znFcSet set = Set(k.set);
        znFcSet out;
        try {
            set.Build(out, 0, 1);
            ADD_FAILURE() << k.label;
        } catch (const znErrInvFcSet& e) {
            EXPECT_EQ(e.Line(), k.line) << k.label;
        }
        EXPECT_EQ(Items(set), k.set) << k.label;
        EXPECT_FALSE(AnyMark()) << k.label;
        topo::CloseStep(model_);
        EXPECT_FALSE(AnyMark()) << k.label;
        znHistory::Delete(model_);
    }
}

TEST_F(FcSetTest, EdgeSequenceMarksGoWithTheRefusal) {
    const std::vector<znFace*> c = Cube();
    const std::vector<znHalfEdge*> loop = LoopOf(c[0]);
    znHistory::Create(model_);
    topo::OpenStep(model_);
    znEdSeq seq(loop.data(), 3);
    seq.Append(loop[1]);
    znEdSeq out;
    EXPECT_THROW(seq.SortChains(out, 0), znErrInvEdSeq);
    EXPECT_FALSE(AnyMark());
    topo::CloseStep(model_);
    EXPECT_FALSE(AnyMark());
}

// Refusals met after the first elements are marked. The marks are not recorded, so
// cancelling the step the call ran in could not take them away: the call itself must
// leave the model, its elements' attribute tables and their flag words as they were.
TEST_F(FcSetTest, RefusalsAfterTheFirstMarksLeaveTheModelAsItWas) {
    const std::vector<znFace*> c = Cube();
    znFace* bare = build_->Face(build_->Shell());
    const std::vector<znHalfEdge*> loop = LoopOf(c[0]);
    const auto group = [](const std::vector<znFace*>& faces) {
        znFcSet set = Set(faces);
        znFcSet out;
        set.Build(out, 0, 1);
    };
    const auto sort = [](const std::vector<znHalfEdge*>& entries) {
        znEdSeq seq(entries.data(), static_cast<std::int32_t>(entries.size()));
        znEdSeq out;
        seq.SortChains(out, 0);
    };
    const struct Case {
        const char* label;
        const std::type_info& error;
        std::function<void()> call;
    } cases[] = {
        {"faces grouped, one listed twice", typeid(znErrInvFcSet),
         [&] { group({c[0], c[1], c[2], c[1]}); }},
        {"faces grouped, a bare face after others", typeid(znErrInvFcSet),
         [&] { group({c[0], c[2], bare}); }},
        {"faces grouped, a missing face after others", typeid(znErrInvFcSet),
         [&] { group({c[3], c[4], nullptr}); }},
        {"a region sorted, one face listed twice", typeid(znErrInvFcSet),
         [&] { Set({c[0], c[1], c[0]}).Process(nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"a chain sorted, a half-edge listed twice", typeid(znErrInvEdSeq),
         [&] { sort({loop[0], loop[1], loop[2], loop[1]}); }},
        {"a chain sorted, a missing entry after others", typeid(znErrInvEdSeq),
         [&] { sort({loop[2], loop[3], nullptr}); }},
    };
    znHistory::Create(model_);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const std::string dump = topo::DumpModel(*model_);
        const std::string words = topotest::ElementWords(*model_);
        zn_World->HistoryOps()->Open(model_, 1);
        try {
            k.call();
            ADD_FAILURE() << "not refused";
        } catch (const znError& e) {
            EXPECT_EQ(typeid(e), k.error) << typeid(e).name();
        }
        zn_World->HistoryOps()->Cancel(model_);
        EXPECT_EQ(topo::DumpModel(*model_), dump);
        EXPECT_EQ(topotest::ElementWords(*model_), words);
    }
    znHistory::Delete(model_);
}

TEST_F(FcSetTest, BoundaryLoopsOfASquareFollowItsLoop) {
    const std::vector<znFace*> c = Cube();
    for (int mode : {0, 1}) {
        znArray<znEdSeq> loops;
        Set({c[2]}).BoundaryLoops(loops, mode);
        ASSERT_EQ(loops.Size(), 1) << mode;
        EXPECT_EQ(Items<znHalfEdge*>(loops[0]), LoopOf(c[2])) << mode;
        EXPECT_FALSE(AnyMark()) << mode;
    }
    znArray<znEdSeq> none;
    Set(c).BoundaryLoops(none, 0);
    EXPECT_EQ(none.Size(), 0);
}

TEST_F(FcSetTest, BoundaryLoopsAtAPinchedVertex) {
    // Two faces that touch at +z only: mode 1 keeps them apart, mode 0 makes one loop.
    const std::vector<znFace*> o = Octahedron();
    const struct Case {
        int mode;
        std::vector<int> sizes;
    } cases[] = {{1, {3, 3}}, {0, {6}}};
    for (const Case& k : cases) {
        znArray<znEdSeq> loops;
        Set({o[0], o[2]}).BoundaryLoops(loops, k.mode);
        std::vector<int> sizes;
        for (std::int32_t i = 0; i < loops.Size(); ++i) {
            sizes.push_back(loops[i].Size());
            znArray<znVertex*> ends, branches, inner;
            EXPECT_NE(loops[i].CheckChain(ends, branches, inner), -1) << k.mode;
        }
        EXPECT_EQ(sizes, k.sizes) << k.mode;
        EXPECT_FALSE(AnyMark()) << k.mode;
    }
}

TEST_F(FcSetTest, ProcessSortsTheRegion) {
    const std::vector<znFace*> c = Cube();
    const std::vector<znFace*> o = Octahedron();
    const struct Case {
        const char* label;
        std::vector<znFace*> set;
        int result;
        std::size_t pinched, boundaryVertices, innerVertices, boundaryEdges, innerEdges;
    } cases[] = {
        {"a closed shell", c, 0, 0, 0, 8, 0, 12},
        {"one face", {c[0]}, 1, 0, 4, 0, 4, 0},
        {"two faces across an edge", {c[0], c[2]}, 1, 0, 6, 0, 6, 1},
        {"five faces", {c[0], c[1], c[2], c[3], c[4]}, 1, 0, 4, 4, 4, 8},
        {"two faces at one vertex", {o[0], o[2]}, 2, 1, 4, 0, 6, 0},
        {"two pieces", {o[0], o[6]}, -1, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        znArray<znVertex*> pinched, bv, iv;
        znArray<znEdge*> be, ie;
        iv.Append(vertices_[0]);  // emptied first
        EXPECT_EQ(Set(k.set).Process(&pinched, &bv, &iv, &be, &ie), k.result) << k.label;
        EXPECT_EQ(static_cast<std::size_t>(pinched.Size()), k.pinched) << k.label;
        EXPECT_EQ(static_cast<std::size_t>(bv.Size()), k.boundaryVertices) << k.label;
        EXPECT_EQ(static_cast<std::size_t>(iv.Size()), k.innerVertices) << k.label;
        EXPECT_EQ(static_cast<std::size_t>(be.Size()), k.boundaryEdges) << k.label;
        EXPECT_EQ(static_cast<std::size_t>(ie.Size()), k.innerEdges) << k.label;
        EXPECT_FALSE(AnyMark()) << k.label;
    }
    // The pinch is +z, and absent arrays are fine.
    znArray<znVertex*> pinched;
    EXPECT_EQ(Set({o[0], o[2]}).Process(&pinched, nullptr, nullptr, nullptr, nullptr), 2);
    ASSERT_EQ(pinched.Size(), 1);
    EXPECT_EQ(pinched[0], o[0]->OuterLoop()->FirstHalfEdge()->Vertex());
}

// A strip of 2n triangles between two rails of n + 1 vertices; 4000 faces take the
// recursive walk, 200000 the walk with its own stack.
TEST_F(FcSetTest, LongRegionsBuildWithoutDeepRecursion) {
    for (const int n : {2000, 100000}) {
        std::vector<std::vector<int>> cycles;
        for (int i = 0; i < n; ++i) {
            cycles.push_back({i, i + 1, n + 2 + i});
            cycles.push_back({i, n + 2 + i, n + 1 + i});
        }
        std::vector<znFace*> region = Shell(2 * (n + 1), cycles);
        std::reverse(region.begin(), region.end());
        const std::size_t chosen = region.size();
        region.push_back(Octahedron()[0]);  // not connected to the strip
        for (const int mode : {0, 1}) {
            znFcSet set = Set(region);
            znFcSet out;
            set.Build(out, static_cast<std::int32_t>(chosen / 2), mode);
            EXPECT_EQ(Items(set), std::vector<znFace*>{region.back()}) << n << " " << mode;
            EXPECT_TRUE(Items(out) == std::vector<znFace*>(region.begin(), region.begin() + chosen))
                << n << " " << mode;
        }
        EXPECT_EQ(region.front()->GetAttrList().Size(), 0);
        EXPECT_EQ(region[chosen - 1]->GetAttrList().Size(), 0);
        faces_.clear();
    }
}

}  // namespace
