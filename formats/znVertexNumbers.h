// The number of each vertex of a shell in a file, asked for by both KWF writers at every
// corner of every face. Kept beside the model rather than on it: a look-up by pointer
// costs a fraction of an attribute's look-up by name, and open addressing keeps the
// numbers of hundreds of thousands of vertices in one block.
//
// A vertex's search starts at its id: a shell built in one go has its vertices' ids in
// the order its faces are walked, so that the walk reads the block in step instead of all
// over it. Ids that crowd one stretch of the block (a shell pieced together from many
// others) start from the vertex's address, spread, instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "znVertex.h"

namespace znExchange {

class VertexNumbers {
  public:
    // The vertices' numbers are their places in the list (a vertex listed twice keeps its
    // first); no other vertex has one.
    void Assign(const std::vector<znVertex*>& vertices) {
        std::size_t size = 16;
        while (size < 2 * vertices.size())
            size *= 2;
        spread_ = false;
        if (!Fill(vertices, size)) {
            spread_ = true;
            Fill(vertices, size);
        }
    }
    // -1 for a vertex without a number.
    int Of(const znVertex* vertex) const { return slots_[Place(vertex).first].number; }

  private:
    struct Slot {
        const znVertex* key = nullptr;
        int number = -1;
    };

    // False when the places started from ids took more than a few steps each on average.
    bool Fill(const std::vector<znVertex*>& vertices, std::size_t size) {
        slots_.assign(size, Slot{});
        std::size_t steps = 0;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const auto [place, taken] = Place(vertices[i]);
            steps += taken;
            if (!spread_ && steps > 4 * vertices.size()) return false;
            if (slots_[place].key == nullptr) slots_[place] = {vertices[i], static_cast<int>(i)};
        }
        return true;
    }

    // Where the search for the vertex's slot starts, before it wraps round the block.
    std::size_t Start(const znVertex* vertex) const {
        if (!spread_) return static_cast<std::size_t>(vertex->Id());
        // Elements come from pools in address order: the multiplier spreads neighbours.
        const auto address = reinterpret_cast<std::uintptr_t>(vertex) >> 4;
        return static_cast<std::size_t>(address * 0x9E3779B97F4A7C15ull >> 32);
    }

    // The vertex's slot, or the empty one where it would go, and the steps taken to it.
    std::pair<std::size_t, std::size_t> Place(const znVertex* vertex) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Start(vertex) & mask;
        std::size_t steps = 0;
        while (slots_[i].key != nullptr && slots_[i].key != vertex) {
            i = (i + 1) & mask;
            ++steps;
        }
        return {i, steps};
    }

    std::vector<Slot> slots_ = std::vector<Slot>(1);
    bool spread_ = false;
};

}  // namespace znExchange
