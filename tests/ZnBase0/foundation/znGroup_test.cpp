#include "znGroup.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeModules.h"
#include "TopologyBuilder.h"
#include "znGrpHash.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

using Groups = std::vector<znGroup*>;

Groups ToVector(const znArray<znGroup*>& a) {
    return Groups(a.Data(), a.Data() + a.Size());
}

znArray<znGroup*> ToArray(const Groups& g) {
    znArray<znGroup*> a;
    for (znGroup* x : g)
        a.Append(x);
    return a;
}

class znGroupTest : public ModelFixture {
  protected:
    // A group with a rigid transform of its own (a turn about z and a shift), so that
    // products in the wrong order give different matrices.
    znGroup* Placed(double angle, const znVector& shift) {
        znGroup* g = build_->Group();
        znMatrix t;
        t.Rotate({0, 0, 1}, angle);
        t.Translate(shift);
        znMatrix inv = t;
        inv.Inverse();
        g->SetTransform(t, inv);
        return g;
    }
};

TEST_F(znGroupTest, SetsAndMembershipTests) {
    znGroup* g = build_->Group();
    znGroup* child = build_->Group();
    znShell* shell = build_->Shell();
    const struct {
        const char* name;
        int (znGroup::*test)(const znElem*) const;
        const znElem* member;
    } tests[] = {
        {"parents", &znGroup::TestSetA, nullptr},
        {"children", &znGroup::TestSetB, child},
        {"shells", &znGroup::TestSetC, shell},
    };
    for (const auto& t : tests) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ((g->*t.test)(nullptr), 0);
        EXPECT_EQ((g->*t.test)(child), 0);
    }
    EXPECT_EQ(g->GetChildGroups().Size(), 0);
    EXPECT_EQ(g->GetShells().Size(), 0);

    build_->AddChild(g, child);
    build_->AddShell(g, shell);
    EXPECT_EQ(g->TestSetA(nullptr), 0);
    EXPECT_EQ(g->TestSetB(nullptr), 1);
    EXPECT_EQ(g->TestSetB(child), 1);
    EXPECT_EQ(g->TestSetC(nullptr), 1);
    EXPECT_EQ(g->TestSetC(shell), 1);
    // Sets find members by id alone: the group of id 2 is no member shell.
    EXPECT_EQ(g->TestSetC(child), 0);
    EXPECT_EQ(child->TestSetA(g), 1);
    EXPECT_EQ(shell->Group(), g);

    znGroup* second = build_->Group();
    build_->AddChild(g, second);
    EXPECT_EQ(ToVector(g->GetChildGroups()), ToVector(g->Children()->ToArray<znGroup>()));
    EXPECT_EQ(g->GetChildGroups().Size(), 2);
    ASSERT_EQ(g->GetShells().Size(), 1);
    EXPECT_EQ(g->GetShells()[0], shell);
}

TEST_F(znGroupTest, ChainsUpAndDown) {
    znGroup* root = Placed(0.3, {1, 2, 3});
    znGroup* mid = Placed(-1.1, {0, 5, 0});
    znGroup* leaf = Placed(2.0, {4, 0, -1});
    build_->AddChild(root, mid);
    build_->AddChild(mid, leaf);
    // Points are row vectors: the leaf's transform applies first.
    const znMatrix expected = *leaf->Transform() * *mid->Transform() * *root->Transform();

    const struct {
        const char* name;
        znGroup* from;
        int direction;
        Groups chain;
    } cases[] = {
        {"up from the leaf", leaf, 0, {root, mid, leaf}},
        {"down from the root", root, 1, {root, mid, leaf}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        znArray<znGroup*> groups;
        znMatrix M, Minv;
        znGroup::GetChain(c.from, groups, &M, &Minv, c.direction);
        EXPECT_EQ(ToVector(groups), c.chain);
        EXPECT_TRUE(M.IsEqual(expected));
        EXPECT_TRUE((M * Minv).IsIdentity());
        EXPECT_TRUE((Minv * M).IsIdentity());
    }

    // A root alone: its own transform.
    znArray<znGroup*> groups;
    znMatrix M;
    znGroup::GetChain(root, groups, &M, nullptr, 0);
    EXPECT_EQ(ToVector(groups), Groups{root});
    EXPECT_TRUE(M.IsEqual(*root->Transform()));

    // No group: nothing, and identities.
    M.Translate({1, 1, 1});
    znGroup::GetChain(nullptr, groups, &M, nullptr, 0);
    EXPECT_EQ(groups.Size(), 0);
    EXPECT_TRUE(M.IsIdentity());

    // A shell takes its placement from its group's chain.
    znShell* shell = build_->Shell();
    znMatrix S, Sinv;
    shell->GetTransform(groups, &S, &Sinv);
    EXPECT_EQ(groups.Size(), 0);
    EXPECT_TRUE(S.IsIdentity());
    EXPECT_TRUE(Sinv.IsIdentity());
    build_->AddShell(leaf, shell);
    shell->GetTransform(groups, &S, &Sinv);
    EXPECT_EQ(ToVector(groups), (Groups{root, mid, leaf}));
    EXPECT_TRUE(S.IsEqual(expected));
}

// Repeated calls enumerate every path; the set order decides which parent or child
// comes first.
TEST_F(znGroupTest, PathEnumeration) {
    znGroup* top = Placed(0.2, {0, 0, 1});
    znGroup* p1 = Placed(0.7, {1, 0, 0});
    znGroup* p2 = Placed(-0.4, {0, 1, 0});
    znGroup* g = Placed(1.3, {2, 2, 2});
    build_->AddChild(p1, g);
    build_->AddChild(p2, g);
    const auto firstParent = g->Parents()->FirstEntry<znGroup>();
    znGroup* a = firstParent;
    znGroup* b = a == p1 ? p2 : p1;

    const auto enumerate = [](znGroup* from, int direction, Groups& first) {
        std::vector<Groups> paths;
        znArray<znGroup*> path;
        znMatrix M, Minv;
        znGroup::GetChain(from, path, &M, &Minv, direction);
        first = ToVector(path);
        while (path.Size() > 0) {
            paths.push_back(ToVector(path));
            // The path and the product it gives agree.
            znMatrix expected;
            for (znGroup* x : ToVector(path))
                expected = *x->Transform() * expected;
            EXPECT_TRUE(M.IsEqual(expected));
            EXPECT_TRUE((M * Minv).IsIdentity());
            znArray<znGroup*> next;
            znGroup::GetPathChain(from, next, path, &M, &Minv);
            path = next;
        }
        EXPECT_TRUE(M.IsIdentity());
        return paths;
    };

    // Two roots above g.
    Groups first;
    EXPECT_EQ(enumerate(g, 0, first), (std::vector<Groups>{{a, g}, {b, g}}));

    // A diamond: one root above both parents.
    build_->AddChild(top, p1);
    build_->AddChild(top, p2);
    EXPECT_EQ(enumerate(g, 0, first), (std::vector<Groups>{{top, a, g}, {top, b, g}}));
    znGroup* c = top->Children()->FirstEntry<znGroup>();
    znGroup* d = c == p1 ? p2 : p1;
    EXPECT_EQ(enumerate(top, 1, first), (std::vector<Groups>{{top, c, g}, {top, d, g}}));

    // The shell's path placement walks the same enumeration.
    znShell* shell = build_->Shell();
    build_->AddShell(g, shell);
    znArray<znGroup*> path, next;
    shell->GetTransform(path, nullptr, nullptr);
    shell->GetPathTransform(next, path, nullptr, nullptr);
    EXPECT_EQ(ToVector(next), (Groups{top, b, g}));
    // The same array may serve as path and result.
    shell->GetPathTransform(next, next, nullptr, nullptr);
    EXPECT_EQ(next.Size(), 0);
    znMatrix M;
    M.Translate({1, 0, 0});
    shell->GetPathTransform(next, ToArray({}), &M, nullptr);
    EXPECT_TRUE(M.IsIdentity());
}

}  // namespace
