// The look-ups the VRML97 read's joins and weld find positions through: the table of
// positions must keep every key once it has outgrown the room it started with. (The tree of
// boxes through which they find sides is the kernel's, tested with it.)
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "znPositionTable.h"

namespace {

TEST(PositionLookupsTest, APositionTableKeepsEveryKeyPastTheRoomItStartedWith) {
    using znExchange::IndexTable;
    using znExchange::Triple;
    // Far more keys than the first room holds, each again and again, and keys it never met.
    for (const std::size_t keys : {std::size_t{3}, std::size_t{1000}, std::size_t{300000}}) {
        SCOPED_TRACE(std::to_string(keys) + " keys");
        IndexTable<Triple> table(2 * keys);
        std::map<std::uint64_t, std::int32_t> first;
        for (std::size_t i = 0; i < 2 * keys; ++i) {
            const std::uint64_t k = (i * 7919) % keys;
            bool made = false;
            const std::int32_t index =
                table.Find(Triple{k, k * 3, ~k}, static_cast<std::int32_t>(i), made);
            const auto [at, fresh] = first.try_emplace(k, static_cast<std::int32_t>(i));
            ASSERT_EQ(made, fresh);
            ASSERT_EQ(index, at->second);
        }
        for (const auto& [k, index] : first)
            ASSERT_EQ(table.Get(Triple{k, k * 3, ~k}), index);
        for (std::uint64_t k = keys; k < keys + 100; ++k)
            ASSERT_EQ(table.Get(Triple{k, k * 3, ~k}), IndexTable<Triple>::kEmpty);
    }
}

}  // namespace
