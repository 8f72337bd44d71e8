#include "znGrpHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "znElem.h"

namespace {

class Member : public znElem {
  public:
    explicit Member(int id) { SetId(id); }
    int Type() const override { return ZN_KIND_GROUP; }
};

// Members by id, made on first use.
class Members {
  public:
    Member* operator()(int id) {
        auto& m = byId_[id];
        if (!m) m = std::make_unique<Member>(id);
        return m.get();
    }

  private:
    std::map<int, std::unique_ptr<Member>> byId_;
};

std::vector<int> Layout(const znGrpHash& set) {
    std::vector<int> ids(static_cast<std::size_t>(set.Size()), 0);
    for (int s = 1; s < set.Size(); ++s) {
        if (set.SlotAt(s) != nullptr) ids[static_cast<std::size_t>(s)] = set.SlotAt(s)->Id();
    }
    return ids;
}

// The layout the set must have for these ids in n slots, built independently of the
// set's own fix-ups. Which slots linear probing fills does not depend on the order of
// insertion; with an empty slot e as the start of the circle, every cluster lists its
// members by home slot counted from e, then by id.
std::vector<int> CanonicalLayout(std::vector<int> ids, int n) {
    std::vector<int> layout(static_cast<std::size_t>(n), 0);
    std::vector<bool> filled(static_cast<std::size_t>(n), false);
    const auto after = [n](int s) { return s % (n - 1) + 1; };
    for (int id : ids) {
        int s = znGrpHash::Home(id, n);
        while (filled[static_cast<std::size_t>(s)])
            s = after(s);
        filled[static_cast<std::size_t>(s)] = true;
    }
    int e = 1;
    while (filled[static_cast<std::size_t>(e)])
        ++e;
    const auto offset = [&](int id) {
        return (znGrpHash::Home(id, n) - after(e) + (n - 1)) % (n - 1);
    };
    std::sort(ids.begin(), ids.end(),
              [&](int a, int b) { return offset(a) != offset(b) ? offset(a) < offset(b) : a < b; });
    for (int id : ids) {
        int s = znGrpHash::Home(id, n);
        while (layout[static_cast<std::size_t>(s)] != 0)
            s = after(s);
        layout[static_cast<std::size_t>(s)] = id;
    }
    return layout;
}

TEST(znGrpHash, SizesFollowTheMemberCount) {
    Members m;
    znGrpHash set;
    const struct {
        bool insert;
        int id;
        int size;
    } steps[] = {
        {true, 1, 4},    // one member keeps the inline slots
        {true, 2, 8},    // 3 x 2 >= 6
        {true, 3, 8},    //
        {true, 4, 8},    //
        {true, 5, 16},   // 3 x 5 >= 14
        {false, 5, 16},  // 6 x 4 >= 15
        {false, 4, 16},  //
        {false, 3, 8},   // 6 x 2 < 15
        {false, 2, 4},   // 6 x 1 < 7
        {false, 1, 4},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.insert ? set.Insert(m(s.id)) : set.Remove(m(s.id)), 1);
        EXPECT_EQ(set.Size(), s.size) << (s.insert ? "insert " : "remove ") << s.id;
    }
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.First(), nullptr);
}

TEST(znGrpHash, MembershipAndWalk) {
    Members m;
    znGrpHash set;
    EXPECT_EQ(set.Insert(m(3)), 1);
    EXPECT_EQ(set.Insert(m(3)), 0);
    EXPECT_EQ(set.Remove(m(9)), 0);
    set.Insert(m(9));
    int slot = -1;
    EXPECT_EQ(set.Find(9, &slot), m(9));
    EXPECT_EQ(set.SlotAt(slot), m(9));
    EXPECT_EQ(set.Find(4, &slot), nullptr);
    EXPECT_EQ(slot, 0);

    const znArray<znElem*> all = set.ToArray();
    ASSERT_EQ(all.Size(), 2);
    int s0 = 0, s1 = 0;
    EXPECT_EQ(set.First(&s0), all[0]);
    EXPECT_EQ(set.Next(s0, &s1), all[1]);
    EXPECT_LT(s0, s1);
    EXPECT_EQ(set.Next(s1), nullptr);
    EXPECT_EQ(set.FirstEntry<Member>(), all[0]);
}

// Ids 1 and 8 share home slot 5 of an 8-slot set; 5 and 12 have home 7, the last slot,
// and 7 and 14 home 1, the first.
TEST(znGrpHash, ClustersKeepOneOrderWhateverTheInsertionOrder) {
    const struct {
        std::vector<int> ids;
        std::vector<int> layout;
    } cases[] = {
        {{1, 8}, {0, 0, 0, 0, 0, 1, 8, 0}},
        {{5, 12, 7}, {0, 12, 7, 0, 0, 0, 0, 5}},  // wraps from slot 7 into slots 1 and 2
        {{5, 7, 14}, {0, 7, 14, 0, 0, 0, 0, 5}},
        {{12, 5, 7, 1}, {0, 12, 7, 0, 0, 1, 0, 5}},
    };
    for (const auto& c : cases) {
        std::vector<int> order = c.ids;
        std::sort(order.begin(), order.end());
        do {
            Members m;
            znGrpHash set;
            for (int id : order)
                set.Insert(m(id));
            ASSERT_EQ(set.Size(), 8);
            EXPECT_EQ(Layout(set), c.layout) << "first inserted " << order[0];
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// Any history of inserts and removes leaves the layout that the ids and the size fix.
TEST(znGrpHash, EveryHistoryEndsInTheCanonicalLayout) {
    std::mt19937 rng(20240611);
    // Small ids collide often; large ones wrap the key at 32 bits.
    std::vector<int> pool;
    for (int id = 1; id <= 40; ++id)
        pool.push_back(id);
    for (int id : {0x40000001, 0x40000008, 0x7ffffff0, 1 << 30})
        pool.push_back(id);
    for (int history = 0; history < 40; ++history) {
        Members m;
        znGrpHash set;
        std::vector<int> members;
        for (int step = 0; step < 400; ++step) {
            const int id = pool[rng() % pool.size()];
            const auto it = std::find(members.begin(), members.end(), id);
            const bool grow = members.size() < 4 || rng() % 3 != 0;
            if (it == members.end() && grow) {
                ASSERT_EQ(set.Insert(m(id)), 1);
                members.push_back(id);
            } else if (it != members.end()) {
                ASSERT_EQ(set.Remove(m(id)), 1);
                members.erase(it);
            }
            ASSERT_EQ(set.Count(), static_cast<int>(members.size()));
            ASSERT_EQ(Layout(set), CanonicalLayout(members, set.Size()))
                << "history " << history << " step " << step;
        }
    }
}

}  // namespace
