#pragma once
// What the object behaviour tests share: words as they are read back, the arguments of
// recorded calls, positions, and the player-distance service answering by distance.
#include "object_test_kit.h"

#include <map>
#include <vector>

namespace gvda::testing::behaviour {

using Rows = std::vector<std::vector<uint32_t>>;

inline uint32_t w(int32_t v) { return static_cast<uint32_t>(v); }
inline int32_t s32(Harness& h, uint32_t at) { return static_cast<int32_t>(h.rdram.word(at)); }

/// The calls recorded, each with its arguments a0.. and then the stack words from sp+0x10.
inline void expect_args(const CallList& calls, const Rows& want) {
    ASSERT_EQ(calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        for (size_t j = 0; j < want[i].size(); ++j) {
            EXPECT_EQ(j < 4 ? calls[i].a[j] : calls[i].stack[j - 4], want[i][j]) << "call " << i << " argument " << j;
        }
    }
}

inline void put_position(Harness& h, uint32_t obj, float x, float y, float z) {
    h.rdram.write_f32(obj + 0xA0, x);
    h.rdram.write_f32(obj + 0xA4, y);
    h.rdram.write_f32(obj + 0xA8, z);
}

/// func_802E5208 answering by the distance asked (a3); 0 for any other distance.
struct Within {
    std::map<uint32_t, uint32_t> by_distance;
    Fake<fn::func_802E5208> fake{[this](uint8_t*, velkor_context* c) {
        const auto it = by_distance.find(gpr(c, reg::a3));
        set_gpr(c, reg::v0, it == by_distance.end() ? 0 : it->second);
    }};
};

} // namespace gvda::testing::behaviour
