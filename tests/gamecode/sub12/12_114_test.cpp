// State steps, display-node callbacks and scene bookkeeping.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The structures sit far enough apart that the largest offset used below, 0x188, cannot reach from
// one into the next.
constexpr uint32_t record = 0x80300400;
constexpr uint32_t object = 0x80301000;
constexpr uint32_t node = 0x80302000;
constexpr uint32_t held = 0x80303000;
constexpr uint32_t body_state = 0x80304000;

} // namespace

// The halfword at record + 2 holds the condition bits. 0x400 is tested before 0x4, and in
// func_802755FC 0x4 comes before 0x8; the first hit ends the step. The single log entry shows that
// no second change and no func_80274EB0 call follows. The two routines use different changers for
// 0x4, which is why the case names the callee.
TEST(Group12_114, StateStepExits) {
    struct Case {
        velkor_func_t* routine;
        uint16_t h;
        fn::Id changer;
        uint32_t action;
    };
    const Case cases[] = {
        {func_802755FC, 0x404, fn::func_80253178, 0x00020226}, // 0x400 wins over 0x4
        {func_802755FC, 0x00C, fn::func_80252CF4, 0x0100088C},
        {func_802755FC, 0x008, fn::func_80252CF4, 80},
        {func_802756C8, 0x40C, fn::func_80253178, 0x00020226},
        {func_802756C8, 0x00C, fn::func_80253178, 0x0100088C},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80253178> release(returns_one);
        Fake<fn::func_80252CF4> change(returns_one);
        Fake<fn::func_80274EB0> animate;
        Harness h;
        h.rdram.plant_table<uint16_t>(record + 2, {c.h});
        h.args({record}).sets({reg::v0}).call(c.routine);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 1u) << c.h;
        EXPECT_EQ(log[0].callee, c.changer);
        EXPECT_EQ(log[0].a[0], record);
        EXPECT_EQ(log[0].a[1], c.action);
        EXPECT_EQ(log[0].a[2], 0u);
        EXPECT_EQ(h.v0(), 1u);
    }
}

TEST(Group12_114, StateStepsWithoutExit) {
    {
        Fake<fn::func_80274EB0> animate;
        Harness h;
        // 0x0003 sets none of 0x4, 0x8 and 0x400, so the step falls through to its func_80274EB0
        // call and answers 0.
        h.rdram.plant_table<uint16_t>(record + 2, {0x0003});
        h.args({record}).sets({reg::v0}).call(func_802755FC);
        ASSERT_EQ(animate.calls().size(), 1u);
        // Comparing a[3] with itself leaves the fourth argument unchecked; only the first three
        // must match.
        EXPECT_EQ(animate.calls()[0].a, (std::array<uint32_t, 4>{record, 139, 0x08000207, animate.calls()[0].a[3]}));
        EXPECT_EQ(h.v0(), 0u);
    }
    struct Case {
        uint16_t counter;
        bool release;
    };
    // The release happens when the old count is exactly 7, that is, when it becomes 8. The 8 case
    // shows that this is an equality and not a lower limit, and 0xFFFF shows the halfword wrapping
    // to 0 without a release.
    for (const Case& c : {Case{6, false}, Case{7, true}, Case{8, false}, Case{0xFFFF, false}}) {
        Fake<fn::func_8024C6C0> let_go;
        Fake<fn::func_80274EB0> animate;
        Harness h;
        h.rdram.plant_table<uint16_t>(record + 2, {0x0003}); // bits next to the exits' 0x4 and 0x400
        h.rdram.plant_table<uint16_t>(record + 0x1A, {c.counter});
        h.args({record}).sets({reg::v0}).call(func_802756C8, {{record + 0x1A, 2}});
        EXPECT_EQ(h.rdram.half(record + 0x1A), static_cast<uint16_t>(c.counter + 1));
        ASSERT_EQ(let_go.calls().size(), c.release ? 1u : 0u) << c.counter;
        const auto& log = gvda::testing::call_log();
        // Taking the last log entry fixes the order: when there is a release, it comes before the
        // func_80274EB0 call.
        EXPECT_EQ(log.back().callee, fn::func_80274EB0);
        EXPECT_EQ(log.back().a, (std::array<uint32_t, 4>{record, 110, 0x0C400201, log.back().a[3]}));
        EXPECT_EQ(h.v0(), 0u);
    }
}

TEST(Group12_114, ObjectReadyByCount) {
    struct Case {
        uint32_t kind, flags;
        int32_t count;
        bool ready;
        uint32_t choice;
    };
    // The least count depends on the kind: 25 for 76, 12 for 82 and 35 for 83, while 90 passes
    // even with -5. A single flag bit that belongs to the kind swaps the choice, 0x02000000
    // turning 76 into 155. The same bit does nothing for 83, which answers only to 0x04000000.
    const Case cases[] = {
        {76, 0, 24, false, 0},          {76, 0, 25, true, 76},  {76, 0x02000000, 25, true, 155},
        {82, 0, 11, false, 0},          {82, 0x01000000, 12, true, 154},
        {83, 0x04000000, 34, false, 0}, {83, 0x04000000, 35, true, 156}, {83, 0x02000000, 35, true, 83},
        {90, 0xFFFFFFFF, -5, true, 90},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8027A16C> flags([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.flags); });
        Fake<fn::func_8027A010> count([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(c.count)); });
        // Like the routine it replaces in this test, the fake gets the object in a0. It clears the
        // halfword at +0x74, the field the test sets to 1 beforehand.
        Fake<fn::func_802A0568> deactivate([](uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); });
        Harness h;
        h.rdram.write_words(0x80361160, {object});
        // The stored number 3 must reach the count routine as 2, so it is lowered by one on the
        // way.
        h.rdram.plant_table<int16_t>(0x8032DDF4, {3});
        // The kind is the top byte of the word. The filler in the low 24 bits would spoil the
        // comparison if the whole word were used.
        h.rdram.write_words(object + 0x188, {c.kind << 24 | 0x123456});
        // Sevens make a written 0 differ from an untouched word, and show that the object keeps
        // its old choice when the count is too low.
        h.rdram.write_words(object + 0x108, {7, 7, 7});
        h.rdram.write_words(object + 0x17C, {7});
        h.rdram.plant_table<int16_t>(object + 0x74, {1});
        h.call(func_80276910, {{object + 0x74, 2}, {object + 0x108, 12}, {object + 0x17C, 4}});
        ASSERT_EQ(count.calls().size(), 1u);
        EXPECT_EQ(count.calls()[0].a[0], 2u);
        EXPECT_EQ(count.calls()[0].a[1], 0u);
        EXPECT_EQ(count.calls()[0].a[2], 24u);
        EXPECT_EQ(deactivate.calls().size(), c.ready ? 0u : 1u) << c.kind << " " << c.count;
        if (c.ready) {
            EXPECT_EQ(h.rdram.word(object + 0x108), c.choice);
            EXPECT_EQ(h.rdram.word(object + 0x10C), 0u);
            EXPECT_EQ(h.rdram.word(object + 0x110), 0u);
            EXPECT_EQ(h.rdram.word(object + 0x17C), 81u);
        } else {
            EXPECT_EQ(deactivate.calls()[0].a[0], object);
            EXPECT_EQ(h.rdram.word(object + 0x108), 7u);
        }
    }
}

TEST(Group12_114, NodeCallbackOfTheFortyByteTable) {
    for (uint32_t code : {0u, 1u, 5u}) {
        Harness h;
        h.rdram.plant_table<int16_t>(node + 0x1C, {2, 0x1111});
        // Entries are 40 bytes, so index 2 is 80 bytes in, and the halfword read is at +8 of the
        // entry.
        h.rdram.plant_table<int16_t>(0x8033B3B0 + 80 + 8, {-0x1234});
        h.args({code, node, 0}).sets({reg::v0}).call(func_802776D8, {{node + 0x1E, 2}});
        // Only code 1 writes. -0x1234 is 0xEDCC as a halfword, and the signed shift by 8 gives
        // 0xFFED; an unsigned shift would give 0x00ED.
        EXPECT_EQ(h.rdram.half(node + 0x1E), code == 1 ? static_cast<uint16_t>(-0x1234 >> 8) : 0x1111u);
        EXPECT_EQ(h.v0(), 0u);
    }
    // The index is signed: -1 is the entry before the table.
    Harness h;
    h.rdram.plant_table<int16_t>(node + 0x1C, {-1, 0x1111});
    h.rdram.plant_table<int16_t>(0x8033B3B0 - 40 + 8, {0x5600});
    h.args({1, node, 0}).sets({reg::v0}).call(func_802776D8, {{node + 0x1E, 2}});
    EXPECT_EQ(h.rdram.half(node + 0x1E), 0x56u);
}

TEST(Group12_114, HeldObjectNodeCallback) {
    struct Case {
        uint32_t held_word;
        int8_t kind;
        uint32_t action;
        std::vector<uint32_t> triple; // empty: none set
    };
    // The kind byte picks the triple, and kind 4 sets none. For kind 1 the last value also depends
    // on the sign of the action word: 110 when it is 0 or more, 0 when bit 31 is set. Without a
    // held object the kind is not acted on at all.
    const Case cases[] = {
        {0, 1, 0, {}},
        {held, 1, 0x00000385, {50, 0, 110}},
        {held, 1, 0x80000385, {50, 0, 0}},
        {held, 1, 0, {50, 0, 110}}, // an action word of 0 is not below 0
        {held, 2, 0, {145, static_cast<uint32_t>(-173), 180}},
        {held, 3, 0, {80, static_cast<uint32_t>(-270), 1260}},
        {held, 4, 0, {}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8037897C> set_triple;
        Harness h;
        // The word at node + 0x18 is the index, here 1, into entries of 200 bytes.
        const uint32_t entry = 0x8033B170 + 200;
        h.rdram.write_words(node + 0x18, {1, 0xDEADBEEF});
        h.rdram.write_words(entry + 0x0C, {c.action});
        h.rdram.write_words(entry + 0x7C, {c.held_word});
        h.rdram.write_words(entry + 0x98, {body_state});
        h.rdram.write(body_state + 10, {static_cast<uint8_t>(c.kind)});
        h.args({1, node, 0}).sets({reg::v0}).call(func_8027795C, {{node + 0x1C, 4}});
        // The held word is copied to the node even when it is 0, so the stale 0xDEADBEEF never
        // survives code 1.
        EXPECT_EQ(h.rdram.word(node + 0x1C), c.held_word);
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(set_triple.calls().size(), c.triple.empty() ? 0u : 1u);
        if (!c.triple.empty()) {
            EXPECT_EQ(set_triple.calls()[0].a, (std::array<uint32_t, 4>{node + 0x20, c.triple[0], c.triple[1], c.triple[2]}));
        }
    }
    Fake<fn::func_8037A550> origin;
    Harness h;
    h.rdram.write_words(node + 0x18, {0, 0x12345678});
    h.rdram.write_words(0x8033B170 + 0x98, {body_state});
    h.rdram.write_words(0x8032DEFC, {0x80305000});
    h.rdram.write_words(0x80305000 + 0x34, {0x80306000});
    // Code 5 takes another path: it leaves the node's held word alone and passes on the third
    // argument, a position 24 bytes into the body state, and a pointer found through two loads,
    // 0x8032DEFC and then +0x34.
    h.args({5, node, 0x80307000}).sets({reg::v0}).call(func_8027795C);
    ASSERT_EQ(origin.calls().size(), 1u);
    EXPECT_EQ(origin.calls()[0].a[0], body_state + 24);
    EXPECT_EQ(origin.calls()[0].a[1], 0x80307000u);
    EXPECT_EQ(origin.calls()[0].a[2], 0x80306000u);
    EXPECT_EQ(h.rdram.word(node + 0x1C), 0x12345678u);
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group12_114, SavedRecordFlagsAndRequests) {
    {
        Harness h;
        h.rdram.plant_table<int16_t>(0x8032DDF4, {2});
        // Records are 112 bytes apart, so number 2 selects the word at 224.
        h.rdram.write_words(0x80207698 + 224, {0xF0F0F0F0});
        h.args({0x30300000}).call(func_8027A0F4, {{0x80207698 + 224, 4}, {0x8033B4A6, 1}});
        // The argument's bits are cleared, not set: 0xF0F0F0F0 without 0x30300000 is 0xC0C0F0F0.
        // Bit 0 is then set in the same word, and the byte at 0x8033B4A6 becomes 1.
        EXPECT_EQ(h.rdram.word(0x80207698 + 224), 0xC0C0F0F1u);
        EXPECT_EQ(h.rdram.byte(0x8033B4A6), 1u);
    }
    {
        // The record number is a signed halfword: -1 names the word 112 bytes before record 0.
        Harness h;
        h.rdram.plant_table<int16_t>(0x8032DDF4, {-1});
        h.rdram.write_words(0x80207698 - 112, {0xF0F0F0F0});
        h.args({0x30300000}).call(func_8027A0F4, {{0x80207698 - 112, 4}, {0x8033B4A6, 1}});
        EXPECT_EQ(h.rdram.word(0x80207698 - 112), 0xC0C0F0F1u);
    }
    {
        Harness h;
        h.rdram.write(0x8033B4A0, {9, 9, 9});
        h.call(func_8027A698, {{0x8033B4A1, 1}});
        EXPECT_EQ(h.rdram.byte(0x8033B4A0), 9u);
        EXPECT_EQ(h.rdram.byte(0x8033B4A1), 0u);
    }
    // Bit 7 of the second request byte decides whether the request counts. 0x7F has every other
    // bit set and still changes nothing, while 0x85 is stored as 0x05 with the mark removed.
    for (uint8_t stage : {uint8_t{0x7F}, uint8_t{0x85}}) {
        Harness h;
        constexpr uint32_t request = 0x80308000;
        h.rdram.write(request, {0x11, stage, 0x22, 0x33});
        // Only the low bytes of these halfwords are stored, and in swapped order: 0x77 from the
        // second, then 0x44 from the first.
        h.rdram.plant_table<int16_t>(0x8033BAC6, {0x0144, 0x0277});
        h.rdram.write(0x8033B4A0, {9, 9, 9, 9, 9});
        h.args({request}).call(func_8027A6B0, {{0x8033B4A0, 5}});
        // The parentheses in the second vector matter: (5, 9) is five nines, the untouched bytes,
        // while braces would make the two elements 5 and 9.
        const std::vector<uint8_t> expected =
            stage & 0x80 ? std::vector<uint8_t>{0x77, 0x44, 0x05, 0x22, 0x33} : std::vector<uint8_t>(5, 9);
        EXPECT_EQ(h.rdram.read(0x8033B4A0, 5), expected) << int(stage);
    }
}

TEST(Group12_114, FillColours) {
    struct Case {
        uint32_t r, g, b, word;
    };
    // The fill word is a 5-5-5-1 colour repeated in both halves. For 248, 15, 7 the top five bits
    // are 31, 1 and 0, so the half is 0xF800 + 0x40 + 0 + 1 = 0xF841. The last bit is set even for
    // black.
    const Case cases[] = {{255, 255, 255, 0xFFFFFFFF}, {0, 0, 0, 0x00010001}, {248, 15, 7, 0xF841F841}};
    for (const Case& c : cases) {
        Harness h;
        // Blue is the fifth argument and so travels on the stack, unlike in the three-argument
        // routine below.
        h.args({0x80101000, 0x80102000, c.r, c.g}).stack_args({c.b}).call(func_8027A7D0, {{0x8032DDD4, 16}});
        EXPECT_EQ(h.rdram.word(0x8032DDE0), c.word);
        EXPECT_EQ(h.rdram.word(0x8032DDD4), 0x80101000u);
        EXPECT_EQ(h.rdram.word(0x8032DDD8), 0x80102000u);
        Harness g;
        g.args({c.r, c.g, c.b}).call(func_8027A83C, {{0x8032DDE4, 16}});
        EXPECT_EQ(g.rdram.word(0x8032DDE4), c.word);
        // The second routine keeps the full components beside the packed word, one byte every four
        // bytes, so the low bits lost in packing remain available.
        EXPECT_EQ(g.rdram.byte(0x8032DDE8), c.r);
        EXPECT_EQ(g.rdram.byte(0x8032DDEC), c.g);
        EXPECT_EQ(g.rdram.byte(0x8032DDF0), c.b);
    }
}

TEST(Group12_114, BlinkingText) {
    struct Case {
        uint32_t frame;
        uint8_t two;
        size_t texts;
    };
    // The text shows for 20 frames out of 32. Frame 37 is 5 within its period and so shows again,
    // while 20 and 31 fall in the dark part. The byte at 0x8033B078 selects one centred line or
    // two lines.
    const Case cases[] = {{0, 0, 1}, {19, 0, 1}, {20, 0, 0}, {31, 1, 0}, {32 + 5, 1, 2}};
    for (const Case& c : cases) {
        Fake<fn::func_802D66C0> text;
        Harness h;
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.rdram.write(0x8033B078, {c.two});
        h.call(func_8027A8B0);
        ASSERT_EQ(text.calls().size(), c.texts) << c.frame;
        if (c.texts == 1) {
            EXPECT_EQ(text.calls()[0].a, (std::array<uint32_t, 4>{160, 20, 0x80336F70, text.calls()[0].a[3]}));
        } else if (c.texts == 2) {
            EXPECT_EQ(text.calls()[0].a, (std::array<uint32_t, 4>{60, 38, 0x80336F80, text.calls()[0].a[3]}));
            EXPECT_EQ(text.calls()[1].a, (std::array<uint32_t, 4>{60, 20, 0x80336F88, text.calls()[1].a[3]}));
        }
    }
}

TEST(Group12_114, SceneRelease) {
    for (bool current : {false, true}) {
        Fake<fn::func_8037C360> notify;
        Harness h;
        constexpr uint32_t scene = 0x80309000;
        h.rdram.write_words(0x8032DDCC, {current ? scene : 0});
        h.rdram.write_words(scene, {0x03070000, 0x8030A000});
        h.rdram.write(0x8033BAB0, {1});
        for (uint32_t i = 0; i < 8; ++i) {
            // Records 0, 3 and 6 are empty, so the loop must skip gaps and go on instead of
            // stopping at the first zero.
            h.rdram.write_words(0x8033B8D4 + 60 * i, {i % 3 == 0 ? 0 : 0x8030B000 + 16 * i});
        }
        // The word one record past the end is nonzero. A loop that ran too far would send one more
        // notice and break the call count below.
        h.rdram.write_words(0x8033B8D4 + 60 * 8, {0x8030C000}); // past the eight records
        h.call(func_8027AD74, {{0x8032DDCC, 4}, {0x8033BAB0, 1}, {0x8033B8D4, 8 * 60}});
        std::vector<std::pair<uint32_t, uint32_t>> expected;
        // The scene's own pointer is reported first, with code 2, and the record pointers follow
        // in order with code 4. Without a scene the records are still released, but the byte at
        // 0x8033BAB0 stays 1.
        if (current) {
            expected.push_back({0x8030A000, 2});
        }
        for (uint32_t i = 0; i < 8; ++i) {
            if (i % 3 != 0) expected.push_back({0x8030B000 + 16 * i, 4});
            EXPECT_EQ(h.rdram.word(0x8033B8D4 + 60 * i), 0u);
        }
        ASSERT_EQ(notify.calls().size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(notify.calls()[k].a[0], expected[k].first);
            EXPECT_EQ(notify.calls()[k].a[1], expected[k].second);
        }
        EXPECT_EQ(h.rdram.word(0x8032DDCC), 0u);
        EXPECT_EQ(h.rdram.byte(0x8033BAB0), current ? 0u : 1u);
    }
    for (bool current : {false, true}) {
        Fake<fn::func_8029CEDC> objects;
        Fake<fn::func_8037C360> notify;
        Harness h;
        constexpr uint32_t scene = 0x80309000;
        h.rdram.write_words(0x8032DDCC, {current ? scene : 0});
        // The first byte is 0x83 so that its top bit is set: it must arrive as 0x83 and not
        // sign-extended to 0xFFFFFF83. The second byte, 7, is the one that gets cleared.
        h.rdram.write_words(scene, {0x83070000, 0x8030A000});
        h.rdram.write(0x8033BAB0, {1});
        h.call(func_8027AF48, {{0x8032DDCC, 4}, {0x8033BAB0, 1}, {scene + 1, 1}});
        ASSERT_EQ(objects.calls().size(), current ? 1u : 0u);
        if (current) {
            EXPECT_EQ(objects.calls()[0].a[0], 0u);
            EXPECT_EQ(objects.calls()[0].a[1], 0x83u);
            ASSERT_EQ(notify.calls().size(), 1u);
            EXPECT_EQ(notify.calls()[0].a[0], 0x8030A000u);
            EXPECT_EQ(notify.calls()[0].a[1], 2u);
            EXPECT_EQ(h.rdram.byte(scene + 1), 0u);
            EXPECT_EQ(h.rdram.word(0x8032DDCC), 0u);
            EXPECT_EQ(h.rdram.byte(0x8033BAB0), 0u);
        } else {
            EXPECT_TRUE(notify.calls().empty());
        }
    }
}

TEST(Group12_114, UpdatePassAndChildWalk) {
    {
        Fake<fn::func_8029D690> pass;
        Harness h;
        // The neighbouring 0x1234 shows that the clear is a halfword store and not a word store.
        h.rdram.plant_table<uint16_t>(0x8032DF08, {0xFFFF, 0x1234});
        h.call(func_8027B164, {{0x8032DF08, 2}});
        EXPECT_EQ(h.rdram.half(0x8032DF08), 0u);
        EXPECT_EQ(h.rdram.half(0x8032DF0A), 0x1234u);
        ASSERT_EQ(pass.calls().size(), 1u);
        EXPECT_EQ(pass.calls()[0].a[0], 0u);
    }
    // The child pointer is at node + 0x10. A null child must end the routine without a call.
    for (uint32_t child : {0u, 0x8030C000u}) {
        Fake<fn::func_8027DEA8> walk;
        Harness h;
        h.rdram.write_words(node + 0x10, {child});
        h.args({node}).call(func_8027DE68);
        ASSERT_EQ(walk.calls().size(), child ? 1u : 0u);
        if (child) {
            EXPECT_EQ(walk.calls()[0].a[0], child);
        }
    }
}
