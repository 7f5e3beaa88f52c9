// Music requests and sound-frame update.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t count = 0x8033323B;
constexpr uint32_t current = 0x803331AF;
constexpr uint32_t level = 0x8033322F;

} // namespace

TEST(Group14_183, StartOrStopMusic) {
    struct Case {
        uint32_t number, fade;
        uint8_t want_current;
        uint32_t want_number, want_fade;
    };
    for (const Case c : {Case{0x105, 0x10014, 7, 5, 0x14}, Case{0x100, 20, 255, 0, 20}}) {
        Fake<fn::func_8031E578> play;
        Harness h;
        h.rdram.write(current, {7});
        h.args({c.number, c.fade}).call(func_80320678, {{current, 1}});
        EXPECT_EQ(h.rdram.byte(current), c.want_current);
        ASSERT_EQ(play.calls().size(), 1u);
        EXPECT_EQ(play.calls()[0].a[0], c.want_number);
        EXPECT_EQ(play.calls()[0].a[1], c.want_fade);
    }
}

TEST(Group14_183, StopWhenTheSecondRequestMatches) {
    struct Case {
        uint8_t requests, second;
        uint32_t value;
        bool stops;
    };
    for (const Case c : {Case{2, 9, 9, true}, Case{2, 9, 0x109, true}, Case{2, 9, 8, false}, Case{0, 9, 9, false}}) {
        Fake<fn::func_8031E578> play;
        Harness h;
        h.rdram.write(count, {c.requests});
        h.rdram.write(0x80364B8B, {c.second});
        h.rdram.write(current, {7});
        h.args({c.value, 0x30}).call(func_80321CE4, {{current, 1}});
        ASSERT_EQ(play.calls().size(), c.stops ? 1u : 0u);
        if (c.stops) {
            EXPECT_EQ(play.calls()[0].a[0], 0u);
            EXPECT_EQ(play.calls()[0].a[1], 0x30u);
            EXPECT_EQ(h.rdram.byte(current), 255u); // the real stop path
        }
    }
}

TEST(Group14_183, KeepOnlyTheTopRequest) {
    for (const auto& [before, after] : {std::pair<uint8_t, uint8_t>{3, 1}, {1, 1}, {0, 0}}) {
        Harness h;
        h.rdram.write(count, {before});
        h.call(func_80321D38, {{count, 1}});
        EXPECT_EQ(h.rdram.byte(count), after);
    }
}

TEST(Group14_183, Jingles) {
    struct Case {
        velkor_func_t* func;
        uint32_t number;
        uint8_t level;
    };
    for (const Case c : {Case{func_80322078, 1, 128}, Case{func_803220B4, 29, 128}, Case{func_803220F0, 27, 148},
                         Case{func_8032212C, 18, 148}, Case{func_803221B8, 20, 148}}) {
        SCOPED_TRACE(c.number);
        Fake<fn::func_80320544> start;
        Fake<fn::func_80320F68> hold([&](uint8_t* rdram, velkor_context*) { EXPECT_EQ(lbu(rdram, level), c.level); });
        Harness h;
        call_log().clear();
        h.call(c.func, {{level, 1}});
        ASSERT_EQ(call_log().size(), 2u);
        EXPECT_EQ(call_log()[0].callee, fn::func_80320544);
        EXPECT_EQ(call_log()[0].a[0], 1u);
        EXPECT_EQ(call_log()[0].a[1], c.number);
        EXPECT_EQ(call_log()[0].a[2], 0u);
        EXPECT_EQ(call_log()[1].callee, fn::func_80320F68);
        EXPECT_EQ(call_log()[1].a[0], 50u);
        EXPECT_EQ(h.rdram.byte(level), c.level);
    }
}
