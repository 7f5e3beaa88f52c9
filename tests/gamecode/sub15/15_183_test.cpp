// Sound memory pools and voice reset.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t voice = 0x80310000;
constexpr uint32_t sizes = 0x80311000;

// func_80317040 as it behaves: a bump allocation of the size rounded up to 16.
void allocate(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t pool = gpr(ctx, reg::a0);
    // 0x1F1 rounds up to 0x200, so the pool fills faster than the sizes asked for suggest.
    const uint32_t size = (gpr(ctx, reg::a1) + 15) & ~15u;
    const uint32_t current = lw(rdram, pool + 4);
    // An exact fit is allowed. A failure returns 0 and leaves the current address where it was, so
    // a later, smaller request could still succeed.
    if (current + size > lw(rdram, pool) + lw(rdram, pool + 8)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, pool + 4, current + size);
    set_gpr(ctx, reg::v0, current);
}

} // namespace

// The reset sets the top two flag bits, clears 0x36 and keeps 0x09, so 0xFF becomes 0xC9 and 0x36
// becomes 0xC0.
TEST(Group15_183, VoiceReset) {
    for (const uint8_t flags : {uint8_t{0xFF}, uint8_t{0x00}, uint8_t{0x09}, uint8_t{0x36}}) {
        SCOPED_TRACE(flags);
        Harness h;
        h.rdram.write(voice, {flags, 7});
        // The halves at +0x8 and +0xA lie outside the reset and must survive; the four after them
        // are cleared.
        h.rdram.plant_table<int16_t>(voice + 0x8, {0x1111, 0x2222, 3, 4, 5, 6});
        h.args({voice}).call(func_80316DB4, {{voice, 2}, {voice + 0xC, 8}});
        EXPECT_EQ(h.rdram.byte(voice), static_cast<uint8_t>((flags | 0xC0) & ~0x36));
        EXPECT_EQ(h.rdram.byte(voice + 1), 0u);
        EXPECT_EQ(h.rdram.half(voice + 0x8), 0x1111u);
        EXPECT_EQ(h.rdram.half(voice + 0xA), 0x2222u);
        for (const uint32_t at : {0xCu, 0xEu, 0x10u, 0x12u}) {
            EXPECT_EQ(h.rdram.half(voice + at), 0u) << at;
        }
    }
}

TEST(Group15_183, StopsThePlayersOfABank) {
    struct Player {
        uint32_t flags;
        uint8_t bank;
    };
    // Only a player with the top flag bit set counts: the second has each other bit set and is
    // still passed over.
    const Player players[3] = {{0x80000000, 5}, {0x7FFFFFFF, 5}, {0xC0000000, 5}};
    // 0x105 shares its low byte with bank 5 but matches nothing, so the argument is compared
    // whole.
    for (const uint32_t bank : {5u, 6u, 0x105u}) {
        SCOPED_TRACE(bank);
        Fake<fn::func_8031BE44> stop;
        Harness h;
        for (uint32_t i = 0; i < 3; ++i) {
            h.rdram.write_words(0x80222618 + 320 * i, {players[i].flags});
            h.rdram.write(0x80222618 + 320 * i + 5, {players[i].bank});
        }
        h.args({bank}).call(func_80316FB4);
        if (bank != 5) {
            EXPECT_TRUE(stop.calls().empty());
            continue;
        }
        ASSERT_EQ(stop.calls().size(), 2u);
        EXPECT_EQ(stop.calls()[0].a[0], 0x80222618u);
        EXPECT_EQ(stop.calls()[1].a[0], 0x80222618u + 640);
    }
}

TEST(Group15_183, CachesCarvedFromTheirPool) {
    struct Side {
        velkor_func_t* func;
        uint32_t pool, headers, records;
        fn::Id reset;
    };
    // The two sides differ in their addresses and in the reset they call. Both resets are faked
    // below, so a mix-up shows in the log.
    const Side sides[] = {{func_8031727C, 0x80220F08, 0x80220F2C, 0x80220F28, fn::func_803170D4},
                          {func_80317338, 0x80220F18, 0x802210C0, 0x802210BC, fn::func_803170E8}};
    for (const Side& s : sides) {
        SCOPED_TRACE(s.pool);
        Fake<fn::func_80317040> take(allocate);
        Fake<fn::func_803170B4> set_up;
        Fake<fn::func_803170D4> empty_persistent;
        Fake<fn::func_803170E8> empty_temporary;
        Harness h;
        // The current address starts away from the base, so ending at base + 0x300 shows that the
        // pool is rewound first. Blocks of 0x100 and 0x200 then fill it exactly.
        h.rdram.write_words(s.pool, {0x80260000, 0x80260999, 0x300, 0});
        h.rdram.write_words(sizes, {0x100, 0x1F1, 0x100}); // the third does not fit
        call_log().clear();
        h.args({sizes}).call(s.func, {{s.pool, 16}});
        EXPECT_EQ(h.rdram.word(s.pool + 4), 0x80260000u + 0x100 + 0x200);
        ASSERT_EQ(call_log().size(), 9u);
        const uint32_t blocks[3] = {0x80260000, 0x80260100, 0};
        const uint32_t wanted[3] = {0x100, 0x1F1, 0x100};
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(call_log()[2 * i].callee, fn::func_80317040);
            EXPECT_EQ(call_log()[2 * i].a[0], s.pool);
            EXPECT_EQ(call_log()[2 * i].a[1], wanted[i]);
            EXPECT_EQ(call_log()[2 * i + 1].callee, fn::func_803170B4);
            EXPECT_EQ(call_log()[2 * i + 1].a[0], s.headers + 0x1D0 * i);
            EXPECT_EQ(call_log()[2 * i + 1].a[1], blocks[i]); // a failed allocation is set up from 0
            // The size asked for is passed on: 0x1F1, not the rounded 0x200.
            EXPECT_EQ(call_log()[2 * i + 1].a[2], wanted[i]);
            // The three resets come after the last set-up, in the order of the caches.
            EXPECT_EQ(call_log()[6 + i].callee, s.reset);
            EXPECT_EQ(call_log()[6 + i].a[0], s.records + 0x1D0 * i);
        }
    }
}
