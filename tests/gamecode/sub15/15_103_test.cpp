// Controller set-up, sound-driver requests and Start-key checks.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Checks controller binding, sound requests, key and area conditions, and small routines that
// serve or set pending requests. Each case plants the globals and record fields its routine reads,
// runs it on a fresh Harness, then compares the results, the memory and the calls caught by fakes.
// Routines that reach the state, pad or area record through a global pointer need plant_state
// before the call. Many inputs carry extra high bits or the complement of a tested mask, so that a
// wrong width or mask changes the outcome.
constexpr uint32_t state = 0x80330000;
constexpr uint32_t pad = 0x80331000; // the controller record game logic reads
constexpr uint32_t area = 0x80332000;

// Writes just the three pointer words; the fields inside the records are left to each test, which
// sets the ones its routine reads.
void plant_state(Harness& h) {
    h.rdram.write_words(0x8032D93C, {state});
    h.rdram.write_words(0x8032D5E4, {pad});
    h.rdram.write_words(0x8032DDCC, {area});
}

} // namespace

// The faked init call reports ports as a bit mask, and the set bits among the low four are handed
// out from the lowest up. 0xE (ports 1, 2 and 3) binds ports 1 and 2 and leaves 3 out; 0x5 binds 0
// and 2. With none of the four set, as in 0xF0, the first controller falls back to port 0.
TEST(Group15_103, ControllersBoundToTheFirstTwoPorts) {
    struct Case {
        uint8_t ports;
        int bound0, bound1; // port, or -1 for unchanged / port 0's default
    };
    const Case cases[] = {{0x0, 0, -1}, {0x1, 0, -1}, {0xE, 1, 2}, {0x5, 0, 2}, {0x8, 3, -1}, {0xF0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ports);
        Fake<fn::osContInit_velkor> init([&](uint8_t* rdram, velkor_context* ctx) {
            sb(rdram, gpr(ctx, reg::a1), c.ports);
            set_gpr(ctx, reg::v0, 0);
        });
        Fake<fn::osEepromProbe_velkor> probe(gives(0x101));
        Harness h;
        // The second controller record starts 28 bytes after the first. Its two pointers are given
        // marker values, so that a case with fewer than two ports can prove they were left alone.
        h.rdram.write_words(0x8033AF90 + 28 + 0x14, {0x11111111, 0x22222222});
        h.call(func_80248824, {{0x8033AF90, 56}, {0x8033B078, 2}});
        ASSERT_EQ(init.calls().size(), 1u);
        EXPECT_EQ(init.calls()[0].a[0], 0x8033AF78u);
        EXPECT_EQ(init.calls()[0].a[1], 0x8033B078u);
        EXPECT_EQ(init.calls()[0].a[2], 0x8033AFE8u);
        ASSERT_EQ(probe.calls().size(), 1u);
        EXPECT_EQ(probe.calls()[0].a[0], 0x8033AF78u);
        // The probe fake returned 0x101, and its low byte 0x01 is what has to be found here.
        EXPECT_EQ(h.rdram.byte(0x8033B079), 0x01u);
        // Each port has a 4-byte entry in one array and a 6-byte entry in the other. For port 3
        // the pointers are 0x8033AFE8 + 12 = 0x8033AFF4 and 0x8033AFF8 + 18 = 0x8033B00A.
        EXPECT_EQ(h.rdram.word(0x8033AFA4), 0x8033AFE8u + 4 * static_cast<uint32_t>(c.bound0));
        EXPECT_EQ(h.rdram.word(0x8033AFA8), 0x8033AFF8u + 6 * static_cast<uint32_t>(c.bound0));
        if (c.bound1 < 0) {
            EXPECT_EQ(h.rdram.word(0x8033AFC0), 0x11111111u);
            EXPECT_EQ(h.rdram.word(0x8033AFC4), 0x22222222u);
        } else {
            EXPECT_EQ(h.rdram.word(0x8033AFC0), 0x8033AFE8u + 4 * static_cast<uint32_t>(c.bound1));
            EXPECT_EQ(h.rdram.word(0x8033AFC4), 0x8033AFF8u + 6 * static_cast<uint32_t>(c.bound1));
        }
    }
}

// The argument is matched as a whole value when choosing a call, but used as a mask when clearing.
// So 3 makes neither call and still removes both bits.
TEST(Group15_103, EndsASoundRequest) {
    for (const uint32_t bit : {1u, 2u, 3u}) {
        SCOPED_TRACE(bit);
        Fake<fn::func_803210D4> pause;
        Fake<fn::func_80320EC4> fade;
        Harness h;
        h.rdram.write(0x8032D600, {0x07});
        h.args({bit}).call(func_80248CE8, {{0x8032D600, 1}});
        ASSERT_EQ(pause.calls().size(), bit == 1 ? 1u : 0u);
        ASSERT_EQ(fade.calls().size(), bit == 2 ? 1u : 0u);
        if (bit == 1) {
            EXPECT_EQ(pause.calls()[0].a[0], 0u);
        }
        if (bit == 2) {
            EXPECT_EQ(fade.calls()[0].a[0], 0u);
            EXPECT_EQ(fade.calls()[0].a[1], 60u);
        }
        // From 0x07 the byte becomes 0x06, 0x05 and 0x04 for arguments 1, 2 and 3; bit 0x04
        // survives each time.
        EXPECT_EQ(h.rdram.byte(0x8032D600), 0x07u & ~bit);
    }
}

// Two decisions are kept apart here, setting the mode and starting the sequence, because id 4 can
// be held back after the mode has been set. A nonzero mode word replaces the requested mode with
// 7. With requests off, or an id equal to the last one, neither call is made.
TEST(Group15_103, StartsTheLevelSequence) {
    struct Case {
        const char* name;
        int8_t off;
        uint16_t last;
        uint32_t mode_word;
        int8_t together;
        uint32_t id;
        bool mode_set, started;
        uint32_t mode;
    };
    const Case cases[] = {
        {"starts", 0, 9, 0, 0, 0x10005, true, true, 0x0003},
        {"mode 7 with a transition", 0, 9, 0x80300000, 0, 5, true, true, 7},
        {"requests off", 1, 9, 0, 0, 5, false, false, 0},
        {"the last one, other mode", 0, 5, 0, 0, 5, false, false, 0},
        {"id 4 held back", 0, 9, 0, 1, 4, true, false, 3},
        {"id 4 otherwise", 0, 9, 0, 0, 4, true, true, 3},
        {"another id while held", 0, 9, 0, 1, 6, true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80322230> mode;
        Fake<fn::func_803219AC> start;
        Harness h;
        h.rdram.write(0x8032D584, {static_cast<uint8_t>(c.off)});
        half(h, 0x8032D608, static_cast<int16_t>(c.last));
        h.rdram.write_words(0x8032DDD0, {c.mode_word});
        h.rdram.write(0x8033B26E, {static_cast<uint8_t>(c.together)});
        // All three arguments carry bits above the part that counts: 0xABC0003 must arrive as mode
        // 3, 0x10005 as id 5, and 0x1FFFE as the signed halfword -2.
        h.args({0xABC0003, c.id, 0x1FFFE}).call(func_80249178, {{0x8032D608, 2}});
        ASSERT_EQ(mode.calls().size(), c.mode_set ? 1u : 0u);
        if (c.mode_set) {
            EXPECT_EQ(mode.calls()[0].a[0], c.mode);
        }
        ASSERT_EQ(start.calls().size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(start.calls()[0].a[0], 0u);
            EXPECT_EQ(start.calls()[0].a[1], c.id & 0xFFFF);
            EXPECT_EQ(start.calls()[0].a[2], 0xFFFFFFFEu); // the argument as s16
        }
        // The remembered id changes only together with a start. When id 4 is held back the
        // halfword stays 9, so a later request for 4 is not taken for a repeat.
        EXPECT_EQ(h.rdram.half(0x8032D608), c.started ? c.id & 0xFFFF : c.last);
    }
}

TEST(Group15_103, FixedSequenceAndFade) {
    {
        Fake<fn::func_803219AC> start;
        Harness h;
        h.call(func_80249310, {{0x8032D60C, 2}});
        ASSERT_EQ(start.calls().size(), 1u);
        // The fourth register is compared with itself because no value is required of it; the
        // array comparison just needs something in that place.
        EXPECT_EQ(start.calls()[0].a, (std::array<uint32_t, 4>{0, 0x48E, 0, start.calls()[0].a[3]}));
        EXPECT_EQ(h.rdram.half(0x8032D60C), 0x48Eu);
    }
    // 0xFFFF stands for no sequence and makes no call. 0xFFFE is tried beside it to show that
    // other values with the sign bit set still fade, and that the id is passed on without sign
    // extension.
    for (const uint16_t id : {uint16_t{0xFFFF}, uint16_t{0x0102}, uint16_t{0xFFFE}}) {
        Fake<fn::func_80321CE4> fade;
        Harness h;
        half(h, 0x8032D610, static_cast<int16_t>(id));
        h.call(func_80249404);
        ASSERT_EQ(fade.calls().size(), id == 0xFFFF ? 0u : 1u);
        if (id != 0xFFFF) {
            EXPECT_EQ(fade.calls()[0].a[0], id);
            EXPECT_EQ(fade.calls()[0].a[1], 600u);
        }
    }
}

// The first case satisfies every condition, and each later one breaks a single condition, so a
// failing row names the test at fault. A pending result of 0xFFFFFFFF means no request, while 0
// counts as one. The last row presses every key except Start.
TEST(Group15_103, StartKeyMayAct) {
    struct Case {
        const char* name;
        uint32_t action;
        uint32_t pending;
        uint8_t blocked;
        int16_t kind;
        uint16_t keys;
        uint32_t result;
    };
    const Case cases[] = {
        {"may", 0x0C400201 & ~0x1000u, 0xFFFFFFFF, 0, 0, 0x1000, 1},
        {"action bit 0x1000", 0x00001000, 0xFFFFFFFF, 0, 0, 0x1000, 0},
        {"request pending", 0, 0, 0, 0, 0x1000, 0},
        {"blocked by the byte", 0, 0xFFFFFFFF, 1, 0, 0x1000, 0},
        {"blocked by the halfword", 0, 0xFFFFFFFF, 0, -1, 0x1000, 0},
        {"Start not pressed", 0, 0xFFFFFFFF, 0, 0, 0xEFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802D8C6C> pending(gives(c.pending));
        Harness h;
        plant_state(h);
        h.rdram.write_words(state + 0x0C, {c.action});
        h.rdram.write(0x8033BAB0, {c.blocked});
        half(h, 0x8033B252, c.kind);
        half(h, pad + 0x12, static_cast<int16_t>(c.keys));
        h.sets({reg::v0}).call(func_802496B8);
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(pending.calls().size(), 1u); // made before any test
    }
}

// Codes 0x81, 0x82 and 0x83 require flag bits 0x08, 0x04 and 0x02 in turn, and 0xFF requires
// nothing. An ordinary code such as 0x12 passes when func_8027A1C8 returns nonzero. The failing
// flag values 0xF7 and 0xFD have every other low bit set, so testing a wrong bit would let them
// through.
TEST(Group15_103, AreaConditionCodes) {
    struct Case {
        uint8_t code;
        uint32_t flags, saved;
        bool fails;
    };
    const Case cases[] = {
        {0x81, 0x08, 0, false}, {0x81, 0xF7, 0, true}, {0x82, 0x04, 0, false}, {0x82, 0x08, 0, true},
        {0x83, 0x02, 0, false}, {0x83, 0xFD, 0, true}, {0xFF, 0, 0, false},   {0x12, 0, 1, false},
        {0x12, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 0x100 + c.flags);
        Fake<fn::func_8027A16C> flags(gives(c.flags));
        Fake<fn::func_8027A1C8> saved(gives(c.saved));
        Fake<fn::func_8024B798> exit;
        Fake<fn::func_802D8C88> post;
        Harness h;
        plant_state(h);
        // The argument 2 indexes the bytes at area + 0x34, so the code goes third. The 0x55 bytes
        // before it would be treated as an ordinary code if the index were wrong.
        h.rdram.write(area + 0x34, {0x55, 0x55, c.code});
        half(h, 0x8032DDF4, 3);
        half(h, 0x8033BAC6, 0);
        h.args({2}).call(func_8024983C);
        const bool by_flags = c.code >= 0x81 && c.code <= 0x83;
        EXPECT_EQ(flags.calls().size(), by_flags ? 1u : 0u);
        ASSERT_EQ(saved.calls().size(), !by_flags && c.code != 0xFF ? 1u : 0u);
        if (!saved.calls().empty()) {
            EXPECT_EQ(saved.calls()[0].a[0], 2u);
            // Both arguments are one less than the planted halfwords: 3 gives 2, and 0 gives -1,
            // which shows that the second is passed signed and not clamped.
            EXPECT_EQ(saved.calls()[0].a[1], 0xFFFFFFFFu);
        }
        ASSERT_EQ(exit.calls().size(), c.fails ? 1u : 0u);
        ASSERT_EQ(post.calls().size(), c.fails ? 1u : 0u);
        if (c.fails) {
            EXPECT_EQ(exit.calls()[0].a[0], 0xFFFFFFFFu);
            EXPECT_EQ(exit.calls()[0].a[1], 0u);
            EXPECT_EQ(post.calls()[0].a[0], c.code);
        }
    }
}

// Mode 0 does nothing and modes 1 and 3 go straight to func_80249CD8. Mode 2 makes three set-up
// calls before it, and the shared log is what proves their order.
TEST(Group15_103, PendingModeServed) {
    for (const uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(mode);
        Fake<fn::func_802495E0> timer;
        Fake<fn::func_8027B038> reset;
        Fake<fn::func_8027AE44> area_setup;
        Fake<fn::func_80249CD8> consume;
        Harness h;
        h.rdram.write(0x8033B248, {mode, 0, 0x2A});
        call_log().clear();
        h.call(func_8024A124);
        if (mode == 0) {
            EXPECT_TRUE(call_log().empty());
            // Leaving here also keeps back() below from being used on an empty log.
            continue;
        }
        ASSERT_EQ(call_log().size(), mode == 2 ? 4u : 1u);
        if (mode == 2) {
            EXPECT_EQ(call_log()[0].callee, fn::func_802495E0);
            EXPECT_EQ(call_log()[0].a[0], 3u);
            EXPECT_EQ(call_log()[1].callee, fn::func_8027B038);
            EXPECT_EQ(call_log()[2].callee, fn::func_8027AE44);
            EXPECT_EQ(call_log()[2].a[0], 0x2Au);
        }
        EXPECT_EQ(call_log().back().callee, fn::func_80249CD8);
    }
}

// Ids 211 to 255 map to 4-byte entries, so 252 gives index 252 - 211 = 41. The tried ids from 253
// up also need a height below 80 above the floor: 79.5 finds entry 42, while 80.0 gives 0. Id 252
// is found even at 500.
TEST(Group15_103, FloorEntryOfTheArea) {
    constexpr uint32_t floor = 0x80333000, entries = 0x80334000;
    struct Case {
        int16_t id;
        float height;
        uint32_t result;
    };
    const Case cases[] = {{210, 0.0f, 0}, {211, 500.0f, entries}, {252, 500.0f, entries + 4 * 41},
                          {253, 79.5f, entries + 4 * 42}, {253, 80.0f, 0}, {255, 0.0f, entries + 4 * 44},
                          {256, 0.0f, 0}, {-1, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Harness h;
        plant_state(h);
        h.rdram.write_words(state + 0x68, {floor});
        half(h, floor, c.id);
        h.rdram.write_f32(state + 0x70, 100.0f);
        // The routine sees a position and a floor height, not a difference, so the height is added
        // to the same 100 that was planted as the floor.
        h.rdram.write_f32(state + 0x40, 100.0f + c.height);
        h.rdram.write_words(area + 0x18, {entries});
        h.sets({reg::v0}).call(func_8024A7B4);
        EXPECT_EQ(h.v0(), c.result);
    }
}

// Down wins when both keys are pressed, as 0x1400 shows. 0xEBFF is every key but these two and has
// to count as neither.
TEST(Group15_103, DownOrStartKey) {
    struct Case {
        uint16_t keys;
        int path; // 0 none, 1 down, 2 Start
    };
    for (const Case c : {Case{0x0400, 1}, Case{0x1400, 1}, Case{0x1000, 2}, Case{0xEBFF, 0}}) {
        SCOPED_TRACE(c.keys);
        Fake<fn::func_8024B3E4> down;
        Fake<fn::func_80248CE8> end;
        Fake<fn::func_80249764> mode;
        Harness h;
        plant_state(h);
        half(h, pad + 0x12, static_cast<int16_t>(c.keys));
        // Bit 0x8000 starts as the opposite of what the path should leave: no key sets it and
        // either key clears it. Bit 0x0001 is planted to show that the rest of the halfword is
        // kept.
        half(h, 0x8033C848, c.path == 0 ? 0x0001 : static_cast<int16_t>(0x8001));
        h.sets({reg::v0}).call(func_8024B6CC, {{0x8033C848, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.half(0x8033C848), c.path == 0 ? 0x8001u : 0x0001u);
        EXPECT_EQ(down.calls().size(), c.path == 1 ? 1u : 0u);
        ASSERT_EQ(end.calls().size(), c.path == 2 ? 1u : 0u);
        ASSERT_EQ(mode.calls().size(), c.path == 2 ? 1u : 0u);
        if (c.path == 2) {
            // Argument 1 is the case of func_80248CE8 that EndsASoundRequest shows clearing bit
            // 0x01.
            EXPECT_EQ(end.calls()[0].a[0], 1u);
            EXPECT_EQ(mode.calls()[0].a[0], 0u);
        }
    }
}

// The first argument is stored as a halfword, so 0xFFFF004A leaves 0x004A; the second is kept as a
// whole word.
TEST(Group15_103, PendingRequestSetter) {
    Harness h;
    h.args({0xFFFF004A, 0x8024B390}).call(func_8024B798, {{0x8033B23C, 2}, {0x8033B240, 4}});
    EXPECT_EQ(h.rdram.half(0x8033B23C), 0x004Au);
    EXPECT_EQ(h.rdram.word(0x8033B240), 0x8024B390u);
}
