// The work a level's looks at what lies near may spend: a fixed multiple of what the level
// reads, counted, never timed, so that a read gives the same model on every machine and
// under any load.
#pragma once

#include <cstddef>
#include <cstdint>

namespace znExchange {

// The looks of one level (the quick look, then each look until one finds nothing) draw on
// one budget: kPerItem units for each corner and each position the level's face sets hold.
// A unit is a step of a look's inner walks: a node of a tree or a cell of a grid entered, a
// side or a position met there, a corner of a face compared, and each look's passes over
// the sides and positions. Whatever the shape of the faces, a level's looks then cost time
// in proportion to what it holds; a crowd whose looks would cost more (thousands of long
// sides through one place, each corner meeting most of them) has its looks end there, and
// what is left joins by exact position alone, as the weld joins it.
// kPerItem stands far above what real parts spend: the EDA part library, the repository's
// files and the assimp models spend at most a small share of it at any level.
class LookBudget {
  public:
    static constexpr std::uint64_t kPerItem = 400;

    // A budget for a level of so many corners and positions.
    explicit LookBudget(std::size_t items)
        : left_(kPerItem * (static_cast<std::uint64_t>(items) + 1)), lookStart_(left_) {}

    // Takes n units; false, now and from then on, once the level has spent its budget.
    bool Spend(std::uint64_t n = 1) {
        if (n > left_) {
            left_ = 0;
            spent_ = true;
        } else {
            left_ -= n;
        }
        return !spent_;
    }
    bool Spent() const { return spent_; }

    // Starts a look: false, and the budget spent, where what is left would not pay for a
    // look costing what the one before it did. Each look of a crowd costs about what the
    // last did, and one begun with too little left would only be cut short; the levels
    // whose looks keep finding more end there rather than a look later, so that the work
    // of a crowd a little past the bound is no more than that of one a little short of it.
    bool StartLook() {
        const std::uint64_t last = lookStart_ - left_;
        lookStart_ = left_;
        if (last > left_) Spend(left_ + 1);
        return !spent_;
    }

  private:
    std::uint64_t left_;
    std::uint64_t lookStart_;  // what was left as the last look began
    bool spent_ = false;
};

}  // namespace znExchange
