// The scopes that put state back when they go: scratch attributes taken off vertices, the
// previous current model made current again. Each test leaves its scope by a throw, the
// path on which a forgotten clean-up would show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

#include "CubeFixture.h"
#include "EulerSteps.h"
#include "znAtValues.h"
#include "znCurrentModelScope.h"
#include "znEps.h"
#include "znModel.h"
#include "znScratchMarks.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

struct ScratchCase {
    const char* what;
    std::vector<int> listed;  // none: the whole shell
    std::vector<int> keepFirst;
    std::vector<int> keepSecond;
};

class ScratchAttrScopeTest : public CubeFixture, public ::testing::WithParamInterface<ScratchCase> {
  protected:
    void SetUp() override {
        CubeFixture::SetUp();
        for (char* name : {first_, second_, other_})
            zn_World->MakeTempAttrName("_%", name);
    }

    static void Mark(znVertex* v, const char* name) {
        const znAtDataPtr mark(new znAtInt(name));
        const std::int32_t one = 1;
        mark->SetValues(&one, 1);
        v->SetAttr(mark.Get(), 0);
    }
    static bool Has(const znVertex* v, const char* name) {
        return static_cast<bool>(v->GetAttr(name));
    }

    char first_[16] = {};
    char second_[16] = {};
    char other_[16] = {};
};

// Cube corners 0 to 3 carry both names, corner 4 only the first; every corner carries a
// third name the scope is not given. Inside the scope an edge is split and the new vertex
// (number 8) gets the first name.
TEST_P(ScratchAttrScopeTest, TakesItsNamesOffWhatItCoversOnly) {
    const ScratchCase& c = GetParam();
    std::vector<znVertex*> v(cube_.vertices.begin(), cube_.vertices.end());
    for (int i = 0; i < 8; ++i) {
        Mark(v[i], other_);
        if (i < 5) Mark(v[i], first_);
        if (i < 4) Mark(v[i], second_);
    }
    std::vector<znVertex*> listed;
    for (int i : c.listed)
        listed.push_back(v[i]);
    EXPECT_THROW(
        {
            std::optional<znScratchAttrScope> scope;
            if (c.listed.empty())
                scope.emplace(cube_.shell, std::initializer_list<const char*>{first_, second_});
            else
                scope.emplace(listed, std::initializer_list<const char*>{first_, second_});
            znVertex* made = topo::SplitEdge(cube_.edges[0]).vertex;
            Mark(made, first_);
            v.push_back(made);
            throw std::runtime_error("left early");
        },
        std::runtime_error);
    ASSERT_EQ(v.size(), 9u);
    const auto in = [](const std::vector<int>& list, int i) {
        return std::find(list.begin(), list.end(), i) != list.end();
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Has(v[i], first_), in(c.keepFirst, i));
        EXPECT_EQ(Has(v[i], second_), in(c.keepSecond, i));
        EXPECT_EQ(Has(v[i], other_), i < 8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Coverage, ScratchAttrScopeTest,
    ::testing::Values(
        // The shell as it is when the scope goes: the vertex made inside is covered too.
        ScratchCase{"WholeShell", {}, {}, {}},
        // A list covers what it names, a vertex without one of the names included.
        ScratchCase{"ListedVertices", {0, 1, 2, 4}, {3, 8}, {3}}),
    [](const ::testing::TestParamInfo<ScratchCase>& info) { return info.param.what; });

class CurrentModelScopeTest : public TopologyTest {};

// Through the Euler module the element tolerance follows the model both ways; at the world
// alone it stays what it was.
TEST_F(CurrentModelScopeTest, PutsThePreviousModelBack) {
    struct Case {
        znCurrentModelScope::Switch how;
        bool tolerancesFollow;
    };
    for (const Case& c : {Case{znCurrentModelScope::kThroughEuler, true},
                          Case{znCurrentModelScope::kWorldOnly, false}}) {
        SCOPED_TRACE(c.how);
        auto* other = new znModel(zn_World);
        model_->SetTolerance(1e-3);
        other->SetTolerance(1e-5);
        zn_Eps->SetElemTol(0.5);
        EXPECT_THROW(
            {
                const znCurrentModelScope scope(*zn_World, other, c.how);
                EXPECT_EQ(zn_World->CurrentModel(), other);
                EXPECT_EQ(zn_Eps->ElemTol(), c.tolerancesFollow ? 1e-5 : 0.5);
                throw std::runtime_error("left early");
            },
            std::runtime_error);
        EXPECT_EQ(zn_World->CurrentModel(), model_);
        EXPECT_EQ(zn_Eps->ElemTol(), c.tolerancesFollow ? 1e-3 : 0.5);
        delete other;
    }
}

}  // namespace
