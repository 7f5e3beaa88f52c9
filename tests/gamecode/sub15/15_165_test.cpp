// Placement-list spawning and small screen routines.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Runs placement spawning, icon drawing, a counter watch, status text and a colour list on
// emulated memory and checks what they leave behind. Each test plants input words, calls one
// routine through the harness, then reads back memory, the return register or the calls that fakes
// recorded. Fakes stand in for the routines called underneath, so their arguments can be compared
// one by one. The address and length pairs given with a call cover the bytes that the routine
// writes.
constexpr uint32_t placements = 0x80300000;
// Holds the address of the next free command. The rectangle test points it at list and expects it
// to move on by the 48 bytes written.
constexpr uint32_t head_at = 0x8033B06C;
constexpr uint32_t list = 0x80306000;

// A record is five signed halfwords: kind, x, y, z and parameter, ten bytes in all with no padding
// between records.
void plant_placements(Harness& h, const std::vector<int16_t>& values) {
    h.rdram.plant_table<int16_t>(placements, std::span<const int16_t>(values));
}

std::vector<uint32_t> words(Harness& h, uint32_t at, size_t n) {
    std::vector<uint32_t> out;
    for (size_t k = 0; k < n; ++k) {
        out.push_back(h.rdram.word(at + 4 * static_cast<uint32_t>(k)));
    }
    return out;
}

} // namespace

TEST(Group15_165, SpawnsAPlacementList) {
    Fake<fn::func_802E2134> spawn;
    Harness h;
    // Kinds 0 to 4, 20 and 21 spawn, while 5, 19 and 22 are skipped without ending the list. The
    // negative kind ends it, so the valid kind 1 record behind it must stay unspawned.
    plant_placements(h, {0, 1, 2, 3, 4,       1, -10, 20, -30, 0x1234, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0,
                         4, 0, 0, 0, 0,       5, 0, 0, 0, 0,  19, 0, 0, 0, 0,  20, 7, 8, 9, 10,
                         21, 0, 0, 0, 0,      22, 0, 0, 0, 0, -1, 99, 99, 99, 99, 1, 0, 0, 0, 0});
    // A stack that holds old words, so every argument word must be written.
    for (uint32_t at = gvda::testing::stack_top - 0x200; at < gvda::testing::stack_top; at += 4) {
        h.rdram.write_words(at, {0x5A5A5A5A});
    }
    // Only the low byte of the first argument counts: 0x1234567A leaves 0x7A in both bytes.
    h.args({0x1234567A, placements}).call(func_802E2690, {{0x80360EA0, 2}});
    EXPECT_EQ(h.rdram.byte(0x80360EA0), 0x7Au);
    EXPECT_EQ(h.rdram.byte(0x80360EA1), 0x7Au);
    struct Expected {
        uint32_t model, behaviour;
        int32_t x, y, z, parameter;
    };
    const std::vector<Expected> expected = {
        {0, 0x13002898, 1, 2, 3, 4},   {54, 0x130028CC, -10, 20, -30, 0x1234}, {55, 0x13000C44, 0, 0, 0, 0},
        {57, 0x130028FC, 0, 0, 0, 0},  {58, 0x1300292C, 0, 0, 0, 0},           {116, 0x1300091C, 7, 8, 9, 10},
        {116, 0x1300091C, 0, 0, 0, 0},
    };
    // Stops the test on a wrong count, since the loop indexes the recorded calls by the expected
    // rows.
    ASSERT_EQ(spawn.calls().size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& c = spawn.calls()[k];
        EXPECT_EQ(c.a[0], expected[k].model);
        EXPECT_EQ(c.a[1], expected[k].behaviour);
        // The halfwords must arrive sign-extended: -10 is compared as 0xFFFFFFF6, not 0x0000FFF6.
        EXPECT_EQ(c.a[2], static_cast<uint32_t>(expected[k].x));
        EXPECT_EQ(c.a[3], static_cast<uint32_t>(expected[k].y));
        // The first four arguments travel in registers; z, the parameter and a final zero go on
        // the stack.
        EXPECT_EQ(c.stack[0], static_cast<uint32_t>(expected[k].z));
        EXPECT_EQ(c.stack[1], static_cast<uint32_t>(expected[k].parameter));
        EXPECT_EQ(c.stack[2], 0u);
    }
}

TEST(Group15_165, AnEmptyPlacementListStillSetsTheParent) {
    Fake<fn::func_802E2134> spawn;
    Harness h;
    // Ends with -5 rather than -1, because any negative kind is an end mark. The kind 1 record
    // after it would spawn if only -1 were recognised.
    plant_placements(h, {-5, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    h.args({0x81, placements}).call(func_802E2690, {{0x80360EA0, 2}});
    EXPECT_TRUE(spawn.calls().empty());
    EXPECT_EQ(h.rdram.byte(0x80360EA0), 0x81u);
    EXPECT_EQ(h.rdram.byte(0x80360EA1), 0x81u);
}

TEST(Group15_165, AnUnendedPlacementListStopsAtTheObjectCount) {
    Fake<fn::func_802E2134> spawn;
    Harness h;
    // 300 records are 60 more than the 240 that may spawn, so the stop comes from the count and
    // not from the end of the planted data.
    std::vector<int16_t> values(5 * 300, 0); // kind 0 throughout, never a negative kind
    plant_placements(h, values);
    h.args({1, placements}).call(func_802E2690, {{0x80360EA0, 2}});
    EXPECT_EQ(spawn.calls().size(), 240u);
}

TEST(Group15_165, IconRectangle) {
    // The two coordinate words hold quarter units, with the far corner first and 15 units away.
    // For x 266 and y 205, (266 + 15) * 4 = 0x464 and (205 + 15) * 4 = 0x370 give 0xE4464370, and
    // 266 * 4 = 0x428 with 205 * 4 = 0x334 gives 0x00428334.
    struct Case {
        uint32_t x, y;
        uint32_t word0, word1;
    };
    for (const Case c : {Case{266, 205, 0xE4464370u, 0x00428334u}, Case{0, 0, 0xE403C03Cu, 0x00000000u}}) {
        SCOPED_TRACE(c.x);
        Harness h;
        h.rdram.write_words(head_at, {list});
        h.args({c.x, c.y, 0x80123450}).call(func_802E2CF0, {{head_at, 4}, {list, 48}});
        EXPECT_EQ(h.rdram.word(head_at), list + 48);
        // Only the seventh and eighth words depend on x and y; the third argument appears
        // unchanged as the fourth word.
        EXPECT_EQ(words(h, list, 12), (std::vector<uint32_t>{0xE7000000u, 0, 0xFD100000u, 0x80123450u, 0x06000000u,
                                                              0x02011AF8u, c.word0, c.word1, 0xB3000000u, 0,
                                                              0xB2000000u, 0x10000400u}));
    }
}

TEST(Group15_165, CounterWatch) {
    // The state goes from 1 to 2 only when the counter equals the limit, so 299 and 301 both leave
    // it alone. A cue of -1 clears the counter and skips the comparison: 300 becomes 0 and the
    // state stays 1.
    struct Case {
        int16_t cue;
        int32_t counter;
        int32_t counter_after;
        uint8_t state_after;
    };
    for (const Case c : {Case{0, 300, 300, 2}, Case{0, 299, 299, 1}, Case{0, 301, 301, 1}, Case{-1, 300, 0, 1},
                         Case{0x7FFF, 300, 300, 2}}) {
        SCOPED_TRACE(c.counter);
        Harness h;
        half(h, 0x8033B26A, c.cue);
        h.rdram.write_words(0x803325FC, {static_cast<uint32_t>(c.counter)});
        h.rdram.write(0x803325F0, {1});
        h.rdram.write_f64(0x803383C0, 300.0);
        h.call(func_802E33B8, {{0x803325FC, 4}, {0x803325F0, 1}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(0x803325FC)), c.counter_after);
        EXPECT_EQ(h.rdram.byte(0x803325F0), c.state_after);
    }
    // A limit that is not a whole number is never reached.
    Harness h;
    h.rdram.write_words(0x803325FC, {300});
    h.rdram.write(0x803325F0, {1});
    h.rdram.write_f64(0x803383C0, 300.5);
    h.call(func_802E33B8, {{0x803325F0, 1}});
    EXPECT_EQ(h.rdram.byte(0x803325F0), 1u);
    // A reset frame only clears the count, even against a limit of 0.
    half(h, 0x8033B26A, -1);
    // The counter still holds 300 here. With a limit of 0.0, comparing after the clear would match
    // and move the state to 2.
    h.rdram.write_f64(0x803383C0, 0.0);
    h.call(func_802E33B8, {{0x803325FC, 4}});
    EXPECT_EQ(h.rdram.word(0x803325FC), 0u);
    EXPECT_EQ(h.rdram.byte(0x803325F0), 1u);
}

TEST(Group15_165, StatusText) {
    Fake<fn::func_802D6554> text;
    Fake<fn::func_802D62D8> number;
    Harness h;
    half(h, 0x8033B262, -7);
    // The log is shared by both fakes, which is what lets the test check the order of text and
    // number calls. Emptying it first makes the size of 3 count this routine alone.
    call_log().clear();
    h.call(func_802E37A8);
    ASSERT_EQ(call_log().size(), 3u);
    const std::vector<std::array<uint32_t, 3>> expected = {{168, 209, 0x8033838C}, {184, 209, 0x80338390},
                                                           {198, 209, 0x80338394}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(call_log()[k].callee, k < 2 ? fn::func_802D6554 : fn::func_802D62D8);
        EXPECT_EQ(call_log()[k].a[0], expected[k][0]);
        EXPECT_EQ(call_log()[k].a[1], expected[k][1]);
        EXPECT_EQ(call_log()[k].a[2], expected[k][2]);
    }
    // The halfword is read as signed, so -7 reaches the fourth argument as 0xFFFFFFF9.
    EXPECT_EQ(number.calls()[0].a[3], static_cast<uint32_t>(-7));
}

TEST(Group15_165, ClearsTheFlagByte) {
    Harness h;
    // Starts from a nonzero byte so that the clearing store can be seen.
    h.rdram.write(0x80332618, {0x5A});
    h.call(func_802E3E50, {{0x80332618, 1}});
    EXPECT_EQ(h.rdram.byte(0x80332618), 0u);
}

TEST(Group15_165, EnvironmentColourList) {
    constexpr uint32_t node = 0x80308000, first = 0x8030A000, holder = 0x8030C000, held = 0x8030E000;
    constexpr uint32_t buffer = 0x80310000;
    // alpha_from names the object whose alpha is used, and is 0 where no list is built. A nonzero
    // holder_word replaces the first object with the one that the holder points to at 0x1C.
    struct Case {
        const char* name;
        uint32_t kind, holder_word, allocated;
        uint32_t alpha_from;
        bool builds;
    };
    const Case cases[] = {
        {"kind 1", 1, 0, buffer, first, true},
        {"kind 1 through the holder", 1, holder, buffer, held, true},
        {"kind 0", 0, 0, buffer, 0, false},
        {"kind 2", 2, 0, buffer, 0, false},
        {"an exhausted pool", 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80278F2C> alloc(gives(c.allocated));
        Harness h;
        h.rdram.write_words(0x8032DF00, {first, c.holder_word});
        h.rdram.write_words(holder + 0x1C, {held});
        h.rdram.write_words(first + 0x17C, {0x00000080});
        // Only the low byte of this word is alpha: 0x123456C8 must yield 0xFFFFFFC8.
        h.rdram.write_words(held + 0x17C, {0x123456C8});
        half(h, node + 0x02, 0x1234);
        h.sets({reg::v0}).args({c.kind, node}).call(func_802E3E68, {{node + 0x02, 2}, {buffer, 16}});
        EXPECT_EQ(alloc.calls().size(), c.kind == 1 ? 1u : 0u);
        if (c.kind == 1) {
            // The request is for 24 bytes, while the checked list fills the first 16.
            EXPECT_EQ(alloc.calls()[0].a[0], 24u);
        }
        EXPECT_EQ(h.v0(), c.builds ? buffer : 0u);
        // A build replaces the high byte of the halfword with 5 and keeps the low one, so 0x1234
        // becomes 0x0534. With a failed allocation or another kind it stays as it was.
        EXPECT_EQ(h.rdram.half(node + 0x02), c.builds ? 0x0534u : 0x1234u);
        if (c.builds) {
            const uint32_t alpha = c.alpha_from == first ? 0xFFFFFF80u : 0xFFFFFFC8u;
            EXPECT_EQ(words(h, buffer, 4), (std::vector<uint32_t>{0xFB000000u, alpha, 0xB8000000u, 0}));
        }
    }
}
