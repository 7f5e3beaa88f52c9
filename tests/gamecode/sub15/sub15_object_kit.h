#pragma once
// Object behaviour tests of this stretch: an active and a primary object in place, and the
// check of a callee sequence against the calls every fake recorded.
#include "game_test_kit.h"

#include <optional>
#include <string>
#include <vector>

namespace gvda::testing::sub15 {

constexpr uint32_t active_object_slot = 0x80361160;
constexpr uint32_t primary_object_slot = 0x80361158;

/// One call expected: the callee, its a0.. (as many as given; `skip` for one not checked),
/// f12, f14 and the stack words from sp + 0x10 (as many as given).
constexpr std::nullopt_t skip = std::nullopt;
struct Expected {
    fn::Id callee;
    std::vector<std::optional<uint32_t>> a = {};
    std::vector<float> f = {};
    std::vector<uint32_t> stack = {};
};

/// Bits of a float, for expected float arguments passed in general registers.
inline uint32_t bits(float value) { return f32_to_bits(value); }

/// Every call of `call_log()` since it was last cleared equals `expected`, in order.
inline void expect_calls(const std::vector<Expected>& expected) {
    const CallList& log = call_log();
    ASSERT_EQ(log.size(), expected.size()) << "calls recorded";
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(log[i].callee, expected[i].callee);
        for (size_t k = 0; k < expected[i].a.size(); ++k) {
            if (expected[i].a[k]) {
                EXPECT_EQ(log[i].a[k], *expected[i].a[k]) << "a" << k;
            }
        }
        if (!expected[i].f.empty()) {
            EXPECT_EQ(f32_to_bits(log[i].f12), f32_to_bits(expected[i].f[0])) << "f12";
        }
        if (expected[i].f.size() > 1) {
            EXPECT_EQ(f32_to_bits(log[i].f14), f32_to_bits(expected[i].f[1])) << "f14";
        }
        for (size_t k = 0; k < expected[i].stack.size(); ++k) {
            EXPECT_EQ(log[i].stack.at(k), expected[i].stack[k]) << "stack word " << k;
        }
    }
}

/// `active_object` = `obj` and `primary_object` = `primary`, with action, sub-step and timer.
inline void place_objects(Harness& h, uint32_t obj, uint32_t primary, int32_t action = 0, int32_t step = 0,
                          int32_t timer = 0) {
    h.rdram.write_words(active_object_slot, {obj});
    h.rdram.write_words(primary_object_slot, {primary});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action), static_cast<uint32_t>(step),
                                      static_cast<uint32_t>(timer)});
}

inline int32_t word_s(Harness& h, uint32_t at) { return static_cast<int32_t>(h.rdram.word(at)); }

} // namespace gvda::testing::sub15
