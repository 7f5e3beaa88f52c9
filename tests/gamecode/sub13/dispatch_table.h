// Every row of an action dispatcher's table: each handler faked, each action checked.
#pragma once
#include "object_lists.h"

#include <utility>
#include <vector>

namespace sub13 {

/// Fakes every handler `ids` (each answers v0 = 0) while in scope.
template <gvda::fn::Id... ids>
struct FakeHandlers : gvda::testing::Fake<ids>... {
    FakeHandlers() : gvda::testing::Fake<ids>(zero)... {}
};

/// Runs `dispatcher` for each (action, handler) row with a0 = `m` and the action at +0x0C,
/// and checks that the callees are `before` and then that handler alone.
inline void expect_dispatch(velkor_func_t* dispatcher, uint32_t m, const std::vector<gvda::fn::Id>& before,
                            const std::vector<std::pair<uint32_t, gvda::fn::Id>>& rows) {
    for (const auto& [action, id] : rows) {
        gvda::testing::Harness h;
        h.rdram.write_words(m + 0x0C, {action});
        h.args({m}).call(dispatcher);
        std::vector<gvda::fn::Id> expected = before;
        expected.push_back(id);
        EXPECT_EQ(callees(), expected) << std::hex << action;
    }
}

} // namespace sub13
