#include "znGroup.h"

#include <memory>
#include <vector>

#include "znGrpHash.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

znGroup* FirstOf(const znGrpHash* set) {
    return set != nullptr ? set->FirstEntry<znGroup>() : nullptr;
}

// The member after x in the set's slot order, or null.
znGroup* After(const znGrpHash* set, const znGroup* x) {
    if (set == nullptr) return nullptr;
    int slot = 0;
    if (set->Find(x->Id(), &slot) == nullptr) return nullptr;
    return set->NextEntry<znGroup>(slot);
}

int TestSet(const znGrpHash* set, const znElem* elem) {
    if (set == nullptr) return 0;
    if (elem == nullptr) return 1;
    return set->Find(elem->Id()) != nullptr ? 1 : 0;
}

// Builds a chain and its products: upward each further group is applied after the ones
// before (M = M x T(g), Minv = I(g) x Minv), downward before them.
class ChainBuilder {
  public:
    ChainBuilder(znMatrix* M, znMatrix* Minv, bool upward) : M_(M), Minv_(Minv), upward_(upward) {
        if (M_ != nullptr) *M_ = znMatrix();
        if (Minv_ != nullptr) *Minv_ = znMatrix();
    }

    void Append(const znGroup* g) {
        groups_.push_back(const_cast<znGroup*>(g));
        const znMatrix* T = g->Transform();
        const znMatrix* I = g->Inverse();
        if (T == nullptr || I == nullptr) return;
        if (upward_) {
            if (M_ != nullptr) *M_ = *M_ * *T;
            if (Minv_ != nullptr) *Minv_ = *I * *Minv_;
        } else {
            if (M_ != nullptr) *M_ = *T * *M_;
            if (Minv_ != nullptr) *Minv_ = *Minv_ * *I;
        }
    }

    // Follows first parents (upward) or first children from g until a group has none.
    void Follow(const znGroup* g) {
        for (; g != nullptr; g = FirstOf(upward_ ? g->Parents() : g->Children()))
            Append(g);
    }

    // The list: upward reversed, so that it runs from the root down.
    void Finish(znArray<znGroup*>& out) const {
        znArray<znGroup*> list;
        if (upward_) {
            for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
                list.Append(*it);
        } else {
            for (znGroup* g : groups_)
                list.Append(g);
        }
        out = list;
    }

  private:
    znMatrix* M_;
    znMatrix* Minv_;
    bool upward_;
    std::vector<znGroup*> groups_;
};

}  // namespace

znGroup::znGroup(znModel* model) {
    Link(model->GroupRingAddress(), model);
    // The active marks, but not the change stamp (mark-word bit 1).
    if (zn_World != nullptr) OrFlags((zn_World->MarkWord() & 0xFFFFu & ~2u) << 16);
}

znGroup::~znGroup() {
    SetParents(nullptr);
    SetChildren(nullptr);
    SetShells(nullptr);
    ClearTransform();
    if (znModel* model = Model()) UnlinkFrom(model->GroupRingAddress());
}

znModel* znGroup::Model() const {
    return static_cast<znModel*>(Parent());
}

znGroup* znGroup::Next() const {
    znRingNode* next = RingNext();
    const znModel* model = Model();
    if (next == nullptr || model == nullptr || next == model->FirstGroup()) return nullptr;
    return static_cast<znGroup*>(next);
}

void znGroup::SetParents(znGrpHash* set) {
    if (parents_ != set) delete parents_;
    parents_ = set;
}

void znGroup::SetChildren(znGrpHash* set) {
    if (children_ != set) delete children_;
    children_ = set;
}

void znGroup::SetShells(znGrpHash* set) {
    if (shells_ != set) delete shells_;
    shells_ = set;
}

void znGroup::SetTransform(const znMatrix& transform, const znMatrix& inverse) {
    if (transform_ == nullptr) {
        auto t = std::make_unique<znMatrix>(transform);
        auto i = std::make_unique<znMatrix>(inverse);
        transform_ = t.release();
        inverse_ = i.release();
        return;
    }
    *transform_ = transform;
    *inverse_ = inverse;
}

void znGroup::ClearTransform() {
    delete transform_;
    delete inverse_;
    transform_ = nullptr;
    inverse_ = nullptr;
}

int znGroup::TestSetA(const znElem* elem) const {
    return TestSet(parents_, elem);
}
int znGroup::TestSetB(const znElem* elem) const {
    return TestSet(children_, elem);
}
int znGroup::TestSetC(const znElem* elem) const {
    return TestSet(shells_, elem);
}

znArray<znGroup*> znGroup::GetChildGroups() const {
    return children_ != nullptr ? children_->ToArray<znGroup>() : znArray<znGroup*>();
}

znArray<znShell*> znGroup::GetShells() const {
    return shells_ != nullptr ? shells_->ToList<znShell>() : znArray<znShell*>();
}

void znGroup::GetChain(const znGroup* group, znArray<znGroup*>& groups, znMatrix* M, znMatrix* Minv,
                       int direction) {
    ChainBuilder chain(M, Minv, direction == 0);
    chain.Follow(group);
    chain.Finish(groups);
}

void znGroup::GetPathChain(const znGroup* group, znArray<znGroup*>& groups,
                           const znArray<znGroup*>& path, znMatrix* M, znMatrix* Minv) {
    // The path is copied first: the caller may pass the same array for both.
    const std::vector<znGroup*> P(path.Data(), path.Data() + path.Size());
    const int n = static_cast<int>(P.size());
    const bool upward = n > 0 && P[n - 1] == group;
    ChainBuilder chain(M, Minv, upward);
    if (group == nullptr || n == 0) {
        chain.Finish(groups);
        return;
    }
    if (upward) {
        // The choice nearest the root changes first.
        for (int i = 0; i + 1 < n; ++i) {
            const znGroup* c = After(P[i + 1]->Parents(), P[i]);
            if (c == nullptr) continue;
            for (int k = n - 1; k > i; --k)
                chain.Append(P[k]);
            chain.Follow(c);
            break;
        }
    } else {
        // Depth first: the choice nearest the leaf changes first.
        for (int k = n - 1; k >= 1; --k) {
            const znGroup* c = After(P[k - 1]->Children(), P[k]);
            if (c == nullptr) continue;
            for (int j = 0; j < k; ++j)
                chain.Append(P[j]);
            chain.Follow(c);
            break;
        }
    }
    chain.Finish(groups);
}
