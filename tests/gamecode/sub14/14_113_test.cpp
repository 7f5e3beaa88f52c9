// Player interactions with objects.
#include "object_test_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::objects::put_s16;
using gvda::testing::objects::returns;

namespace {

// Drives the object interaction routines on planted records and checks v0, memory and the faked
// calls, whose order call_log() keeps. The log sizes expected here count from zero for each
// Harness, so a case needs a fresh one even where the fakes are shared. The object records own, O
// and spawned lie 0x260 bytes apart, so the range {spawned, 0x260} ends where a next record would
// begin.
constexpr uint32_t P = 0x8033B170;
constexpr uint32_t own = 0x8033D488;
constexpr uint32_t O = 0x8033D6E8;
constexpr uint32_t spawned = 0x8033D948;
constexpr uint32_t mode = 0x8033B238;
constexpr uint32_t touch_block = 0x8033B272;
constexpr uint32_t touch_flag = 0x8033B270;
constexpr uint32_t collect_flag = 0x8032DA90;



} // namespace

// The mode picks one handler. A result of 0 ends there; a non-zero one runs func_80248C40 and then
// func_80248DC0. The value returned is still the handler's, which is why the follow-ups answer
// 0x55 and 0x66.
TEST(Group14_113, InteractionDispatchByMode) {
    struct Case {
        uint16_t mode;
        fn::Id handler; // fn::count: none
    };
    const Case cases[] = {{0, fn::func_8024B3E4}, {1, fn::count},          {2, fn::func_8024B5D4},
                          {3, fn::func_8024B7C0}, {4, fn::func_8024B880}, {5, fn::func_8024B6CC},
                          {6, fn::count},         {0x100, fn::count}};
    for (uint32_t result : {0u, 9u}) {
        Fake<fn::func_8024B3E4> h0([&](uint8_t*, velkor_context* c) { returns(c, result); });
        Fake<fn::func_8024B5D4> h2([&](uint8_t*, velkor_context* c) { returns(c, result); });
        Fake<fn::func_8024B7C0> h3([&](uint8_t*, velkor_context* c) { returns(c, result); });
        Fake<fn::func_8024B880> h4([&](uint8_t*, velkor_context* c) { returns(c, result); });
        Fake<fn::func_8024B6CC> h5([&](uint8_t*, velkor_context* c) { returns(c, result); });
        Fake<fn::func_80248C40> follow_1([](uint8_t*, velkor_context* c) { returns(c, 0x55); });
        Fake<fn::func_80248DC0> follow_2([](uint8_t*, velkor_context* c) { returns(c, 0x66); });
        for (const Case& c : cases) {
            Harness h;
            // The mode is stored high byte first. 0x100 has a zero low byte, so reading that byte
            // alone would wrongly run the handler for mode 0.
            h.rdram.write(mode, {static_cast<uint8_t>(c.mode >> 8), static_cast<uint8_t>(c.mode)});
            h.sets({reg::v0}).call(func_8024B9B8);
            const auto& log = call_log();
            if (c.handler == fn::count) {
                EXPECT_EQ(h.v0(), 0u);
                EXPECT_TRUE(log.empty()) << c.mode;
                continue;
            }
            EXPECT_EQ(h.v0(), result) << c.mode;
            ASSERT_EQ(log.size(), result ? 3u : 1u) << c.mode;
            EXPECT_EQ(log[0].callee, c.handler);
            if (result) {
                EXPECT_EQ(log[1].callee, fn::func_80248C40);
                EXPECT_EQ(log[2].callee, fn::func_80248DC0);
            }
        }
    }
}

// The selector counts by its low 16 bits, so 0x10000 behaves like 0. Selector 1 ends in the
// handler for mode 0, since mode is not planted, and that handler's 0 keeps the follow-ups out of
// the log.
TEST(Group14_113, InteractionBySelector) {
    Fake<fn::func_8024BA8C> selector_0([](uint8_t*, velkor_context* c) { returns(c, 4); });
    Fake<fn::func_8024B3E4> mode_0([](uint8_t*, velkor_context* c) { returns(c, 0); });
    struct Case {
        uint32_t selector, want;
        size_t calls;
    };
    for (const Case& c : {Case{0, 4, 1}, Case{0x10000, 4, 1}, Case{1, 0, 1}, Case{2, 0, 0}}) {
        Harness h;
        h.args({c.selector}).sets({reg::v0}).call(func_8024BCD8);
        EXPECT_EQ(h.v0(), c.want) << c.selector;
        EXPECT_EQ(call_log().size(), c.calls) << c.selector;
    }
}

// func_8024C8FC decides first; on 0 nothing else is called. Otherwise the spawned object is raised
// by 180, or by 120 if the action has bit 0x8000. Its heading is the facing plus 0x400, plus half
// a turn at negative speed; a speed of 0 counts as forwards.
TEST(Group14_113, ReleaseSpawnsTheContentAboveAndAhead) {
    struct Case {
        const char* name;
        uint32_t may, action;
        float speed;
        int16_t facing;
        float want_y;
        // The sum wraps to 16 bits and is stored as a signed word: 0x1000 + 0x400 + 0x8000 =
        // 0x9400, which is -0x6C00, and 0x7E00 + 0x400 = 0x8200, which is -0x7E00.
        int32_t want_heading;
    };
    const Case cases[] = {
        {"standing", 1, 0x0C400201, 5.0f, 0x1000, 280.0f, 0x1400},
        {"bit 0x8000 lifts less", 1, 0x00008000, 5.0f, 0x1000, 220.0f, 0x1400},
        {"moving backwards turns it round", 1, 0, -3.0f, 0x1000, 280.0f, -0x6C00},
        {"heading wraps as s16", 1, 0, 0.0f, 0x7E00, 280.0f, -0x7E00},
        {"nothing to release", 0, 0, 5.0f, 0x1000, 100.0f, 0x77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8024C8FC> may([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.may); });
        Fake<fn::func_8027A418> prepare;
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, spawned); });
        Harness h;
        h.rdram.write_words(P + 0x04, {0xFF});
        h.rdram.write_words(P + 0x0C, {c.action});
        put_s16(h, P + 0x2E, c.facing);
        h.rdram.write_words(P + 0x3C, {0x3F800000, 0x40000000, 0x40400000});
        h.rdram.write_f32(P + 0x54, c.speed);
        h.rdram.write_words(P + 0x88, {own});
        h.rdram.write_f32(spawned + 0xA4, 100.0f);
        h.rdram.write_words(spawned + 0xC8, {0x77});
        // The second parameter is a float passed by its bits in an integer register; it must end
        // up at +0xB8 of the spawned object.
        h.args({P, f32_to_bits(50.0f)}).call(func_8024C928, {{P + 4, 4}, {spawned, 0x260}});
        EXPECT_EQ(h.rdram.f32(spawned + 0xA4), c.want_y);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(spawned + 0xC8)), c.want_heading);
        ASSERT_EQ(may.calls().size(), 1u);
        EXPECT_EQ(may.calls()[0].a[0], P);
        if (!c.may) {
            EXPECT_EQ(call_log().size(), 1u);
            EXPECT_EQ(h.rdram.word(P + 4), 0xFFu);
            continue;
        }
        // Bits 0x01 and 0x10 are cleared and the other planted bits stay.
        EXPECT_EQ(h.rdram.word(P + 4), 0xEEu);
        EXPECT_EQ(h.rdram.f32(spawned + 0xB8), 50.0f);
        ASSERT_EQ(prepare.calls().size(), 1u);
        EXPECT_EQ(prepare.calls()[0].a[0], 0x3F800000u);
        EXPECT_EQ(prepare.calls()[0].a[1], 0x40000000u);
        EXPECT_EQ(prepare.calls()[0].a[2], 0x40400000u);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], own);
        EXPECT_EQ(spawn.calls()[0].a[1], 136u);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x13003DF8u);
    }
}

// The difference angle - facing is taken as a signed halfword. From -0x4000 to 0x4000, both
// included, the contact is ahead: the facing becomes the angle and the speed turns negative.
// Beyond that it is behind: the facing becomes angle + 0x8000 and the speed stays positive, so
// 0x4001 gives 0xC001, or -0x3FFF. In the last row 0x7000 + 0x7000 = 0xE000 wraps to -0x2000,
// still ahead.
TEST(Group14_113, BounceOffAnObject) {
    struct Case {
        const char* name;
        int16_t angle, facing;
        uint32_t action;
        float speed;
        // Ahead and behind give 0x00020464 and 0x00020465, or 0x010208B0 and 0x010208B1 when the
        // current action has bit 0x800 or 0x100000.
        uint32_t want;
        int16_t want_facing;
        // The raise to 16 must come before the sign change; the other way round, 4 would become -4
        // and then +16.
        float want_speed;
    };
    const Case cases[] = {
        {"from ahead", 0x1000, 0x0000, 0, 20, 0x00020464, 0x1000, -20},
        {"exactly a quarter turn", 0x4000, 0x0000, 0, 20, 0x00020464, 0x4000, -20},
        {"exactly minus a quarter turn", -0x4000, 0x0000, 0x800, 20, 0x010208B0, -0x4000, -20},
        {"from behind", 0x4001, 0x0000, 0, 20, 0x00020465, -0x3FFF, 20},
        {"from behind while airborne", 0x7000, 0x0000, 0x100000, 5, 0x010208B1, -0x1000, 16},
        {"slow is raised to 16 first", 0x0100, 0x0000, 0, 4, 0x00020464, 0x0100, -16},
        {"difference wraps as s16", 0x7000, -0x7000, 0, 20, 0x00020464, 0x7000, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8024C16C> angle([&](uint8_t*, velkor_context* ctx) {
            // Widening through int32_t sign-extends the angle, so -0x4000 is returned as
            // 0xFFFFC000.
            returns(ctx, static_cast<uint32_t>(static_cast<int32_t>(c.angle)));
        });
        Harness h;
        h.rdram.write_words(P + 0x0C, {c.action});
        put_s16(h, P + 0x2E, c.facing);
        h.rdram.write_f32(P + 0x54, c.speed);
        h.rdram.write_words(P + 0x78, {O});
        h.args({P}).sets({reg::v0}).call(func_8024D16C, {{P + 0x2E, 2}, {P + 0x54, 4}});
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(P + 0x2E)), c.want_facing);
        EXPECT_EQ(h.rdram.f32(P + 0x54), c.want_speed);
        EXPECT_EQ(angle.calls()[0].a[0], P);
        EXPECT_EQ(angle.calls()[0].a[1], O);
    }
}

// A non-zero halfword at touch_block, player flag 0x2 or object flag 0x2 is enough to return 0
// before any faked call. Past those checks the object is marked with 0xA000, stored at P + 0x78,
// and the action from func_8024D2BC goes to func_80253178.
TEST(Group14_113, DamageFromATouchedObject) {
    struct Case {
        const char* name;
        int16_t block;
        uint32_t player_flags, object_flags;
        // The sound needs a positive value: 3 plays it, 0 and -1 do not. The value reaches
        // func_8024D2BC with its sign.
        int32_t value;
        uint32_t want;
        bool sound;
        // Object flag 0x8 sets the speed to 40. The last row sets the object bits other than 0x2
        // and 0x8 and the player bits other than 0x2, and shows that none of them blocks the touch
        // or changes the speed.
        float want_speed;
    };
    const Case cases[] = {
        {"blocked globally", 1, 0, 0, 3, 0, false, 7},
        {"player flag 0x2", 0, 0x2, 0, 3, 0, false, 7},
        {"object flag 0x2", 0, 0, 0x2, 3, 0, false, 7},
        {"damage", 0, 0, 0, 3, 1, true, 7},
        {"knock-back only", 0, 0, 0x8, 0, 1, false, 40},
        {"negative value, other flags", 0, 0xFFFFFFFD, 0xFFFFFFF5, -1, 1, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8024D8B0> argument([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x2A); });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802521A0> clean_up;
        Fake<fn::func_8024D2BC> knock([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x00020470); });
        Fake<fn::func_80253178> set([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        put_s16(h, touch_block, c.block);
        h.rdram.write_words(P + 0x04, {c.player_flags});
        h.rdram.write_f32(P + 0x54, 7);
        h.rdram.write_words(P + 0x88, {own});
        h.rdram.write_words(O + 0x180, {static_cast<uint32_t>(c.value)});
        h.rdram.write_words(O + 0x190, {c.object_flags});
        h.args({P, O}).sets({reg::v0}).call(func_8024D998, {{O + 0x134, 4}, {P + 0x78, 4}, {P + 0x54, 4}});
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(h.rdram.f32(P + 0x54), c.want_speed);
        if (c.want == 0) {
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        EXPECT_EQ(h.rdram.word(O + 0x134), 0xA000u);
        EXPECT_EQ(h.rdram.word(P + 0x78), O);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x240AFF81u);
            EXPECT_EQ(sound.calls()[0].a[1], own + 0x54);
        }
        EXPECT_EQ(knock.calls()[0].a[1], static_cast<uint32_t>(c.value));
        ASSERT_EQ(set.calls().size(), 1u);
        // The fourth entry is compared with itself, so this checks the first three arguments and
        // leaves the fourth open.
        EXPECT_EQ(set.calls()[0].a, (std::array<uint32_t, 4>{P, 0x00020470, 0x2A, set.calls()[0].a[3]}));
        // The clean-up runs before the knock-back is chosen.
        const auto& log = call_log();
        // Counted from the end because the sound call before it is optional: func_8024D2BC and
        // func_80253178 take the last two places.
        EXPECT_EQ(log[log.size() - 3].callee, fn::func_802521A0);
    }
}

// Compares a count with the number the object asks for, where an equal count is enough. Too few
// sets action 0x20001305 and raises collect_flag, which stops a repeat. Enough stores the object
// at P + 0x78 and P + 0x80 and sets a taking action.
TEST(Group14_113, CollectibleWithACount) {
    struct Case {
        const char* name;
        uint32_t action;
        int8_t needed; // top byte of +0x188
        int32_t have;
        uint8_t collect;
        // Passed on as the argument of the taking action. Its bit 0 also selects that action: 0x11
        // gives 0x1320, 0x10 gives 0x1321.
        uint32_t argument_bits; // result of the argument service
        // Object flag 0x20 turns 0x1321 into 0x1331. Bits missing from the file flags take
        // precedence: 0x4 & ~0x3 is non-zero and gives 0x132F even with flag 0x20 set, while 0x4 &
        // ~0x4 = 0 leaves 0x1321.
        uint32_t object_flags, bits, file_flags;
        // When short, the high half of the argument depends on the number needed and the low half
        // is the number missing: 8 - 5 gives 0x1A0003, 70 - 60 gives 0x1D000A.
        uint32_t want_action, want_argument; // 0: no action set
        // Under action 0x0C400201 the flag has the opposite effect: it must already be 1 for the
        // object to be taken, and it stays 1.
        uint8_t want_collect;
    };
    const Case cases[] = {
        {"short of 8", 0x04000440, 8, 5, 0, 0, 0, 0, 0, 0x20001305, 0x1A0003, 1},
        {"short of 70", 0x0400044A, 70, 60, 0, 0, 0, 0, 0, 0x20001305, 0x1D000A, 1},
        {"short of an unlisted count", 0x04000440, 12, 2, 0, 0, 0, 0, 0, 0x20001305, 0x16000A, 1},
        {"short, already told", 0x04000440, 8, 5, 1, 0, 0, 0, 0, 0, 0, 1},
        {"enough, bit 1", 0x04000440, 8, 8, 0, 0x11, 0, 0, 0, 0x1320, 0x11, 0},
        {"enough, no bit 1", 0x04000440, 8, 9, 0, 0x10, 0, 0, 0, 0x1321, 0x10, 0},
        {"enough, flag 0x20", 0x04000440, 8, 9, 0, 0x10, 0x20, 0, 0, 0x1331, 0x10, 0},
        {"enough, every flag but 0x20", 0x04000440, 8, 9, 0, 0x10, 0x1F, 0, 0, 0x1321, 0x10, 0},
        {"enough, bits not yet in the file", 0x04000440, 8, 9, 0, 0x10, 0x20, 0x4, 0x3, 0x132F, 0x10, 0},
        {"enough, bits in the file", 0x04000440, 8, 9, 0, 0x10, 0, 0x4, 0x4, 0x1321, 0x10, 0},
        {"the last one after the count", 0x0C400201, 70, 70, 1, 0x7, 0, 0, 0, 0x1331, 0x7, 1},
        {"the last one needs the flag", 0x0C400201, 70, 70, 0, 0x7, 0, 0, 0, 0, 0, 0},
        {"other action", 0x0C400202, 70, 70, 1, 0x7, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8027A010> count([&](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(c.have)); });
        Fake<fn::func_8024D804> argument([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.argument_bits); });
        Fake<fn::func_8024E2FC> bits([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.bits); });
        Fake<fn::func_8027A16C> file([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.file_flags); });
        Fake<fn::func_80252CF4> set([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        put_s16(h, 0x8032DDF4, 3);
        h.rdram.write_words(P + 0x0C, {c.action});
        h.rdram.write(O + 0x188, {static_cast<uint8_t>(c.needed), 0xFF, 0xFF, 0xFF});
        h.rdram.write_words(O + 0x190, {c.object_flags});
        h.rdram.write(collect_flag, {c.collect});
        h.args({P, 0x77, O}).sets({reg::v0}).call(func_8024E420, {{collect_flag, 1}, {P + 0x78, 12}});
        ASSERT_EQ(count.calls().size(), 1u);
        // The halfword at 0x8032DDF4 holds 3 and the first argument is 2, so one is subtracted on
        // the way.
        EXPECT_EQ(count.calls()[0].a, (std::array<uint32_t, 4>{2, 0, 24, count.calls()[0].a[3]}));
        EXPECT_EQ(h.v0(), c.want_action ? 1u : 0u);
        ASSERT_EQ(set.calls().size(), c.want_action ? 1u : 0u);
        if (c.want_action) {
            EXPECT_EQ(set.calls()[0].a[0], P);
            EXPECT_EQ(set.calls()[0].a[1], c.want_action);
            EXPECT_EQ(set.calls()[0].a[2], c.want_argument);
        }
        EXPECT_EQ(h.rdram.byte(collect_flag), c.want_collect);
        // 0x20001305 means too few, so both object pointers must stay 0 after it.
        const bool takes = c.want_action != 0 && c.want_action != 0x20001305;
        EXPECT_EQ(h.rdram.word(P + 0x78), takes ? O : 0u);
        EXPECT_EQ(h.rdram.word(P + 0x80), takes ? O : 0u);
        EXPECT_EQ(file.calls().size(), c.bits != 0 ? 1u : 0u);
        for (const auto& a : argument.calls()) {
            EXPECT_EQ(a.a[0], P);
            EXPECT_EQ(a.a[1], O);
        }
        for (const auto& b : bits.calls()) {
            EXPECT_EQ(b.a[0], O);
        }
    }
}

// Object flag 0x2 keeps touch_flag from being set. func_8024F55C tries damage first: a non-zero
// result skips the mark and returns plain 1, even for 5, while 0 leads to the same marking rule as
// in func_8024F134.
TEST(Group14_113, TouchMarks) {
    for (uint32_t flags : {0u, 2u}) {
        Harness h;
        h.rdram.write_words(O + 0x190, {flags});
        h.args({P, own, O}).sets({reg::v0}).call(func_8024F134, {{touch_flag, 1}}); // the object is a2, not a1
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.byte(touch_flag), flags ? 0u : 1u);
    }
    struct Case {
        uint32_t damage, flags, want;
        uint8_t want_flag;
    };
    for (const Case& c : {Case{1, 0, 1, 0}, Case{0, 0, 0, 1}, Case{0, 2, 0, 0}, Case{5, 2, 1, 0}}) {
        Fake<fn::func_8024D998> damage([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.damage); });
        Harness h;
        h.rdram.write_words(O + 0x190, {c.flags});
        // The object comes in as the third argument and must be handed to func_8024D998 as the
        // second.
        h.args({P, 0, O}).sets({reg::v0}).call(func_8024F55C, {{touch_flag, 1}});
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(h.rdram.byte(touch_flag), c.want_flag);
        ASSERT_EQ(damage.calls().size(), 1u);
        EXPECT_EQ(damage.calls()[0].a[0], P);
        EXPECT_EQ(damage.calls()[0].a[1], O);
    }
}
