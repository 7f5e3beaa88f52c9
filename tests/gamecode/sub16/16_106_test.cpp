// Player and object interaction.
#include "game_test_kit.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
// The objects form one array with a stride of 0x260 bytes. This is slot 3, at 0x8033DBA8, while
// body is slot 0, so the two never overlap.
constexpr uint32_t obj = 0x8033D488 + 3 * 0x260;
constexpr gvda::testing::Range player_area{ps, 0xC8};
// Spans 240 slots, 0x23A00 bytes from slot 0, so it takes in body as well as obj.
constexpr gvda::testing::Range objects{0x8033D488, 240 * 0x260};

void answer(velkor_context* c, uint32_t v) { set_gpr(c, reg::v0, v); }
// Halfwords are stored high byte first, the byte order of the emulated memory: -2 becomes 0xFF,
// 0xFE.
void set_s16(Harness& h, uint32_t at, int16_t v) { h.rdram.write(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

} // namespace

// Each row plants one player state and expects a single attack bit or 0. The rows also fix the
// priority between tests: a punch or stomp at speed 30 keeps its own bit and does not turn into
// 32, the fast attack bit.
TEST(Group16_106, AttackBitsByState) {
    struct Case {
        const char* what;
        // The code picks the kind of attack. Under the two punch codes the flags pick the window:
        // 0x100000 gives 2, 0x200000 gives 4 and 0x400000 gives 8. With 0x700000 all three are set
        // and 8 is the answer.
        uint32_t code, flags;
        // What counts is angle minus yaw, taken as a signed halfword. 0x7000 - (-0x7000) is
        // 0xE000, or -8192, which lies inside the punch window of -10922 to 10922. The kick window
        // is wider, -0x4000 to 0x4000, and both ends of each window still hit.
        int16_t angle, yaw, sub_state;
        // A stomp needs vy below zero; zero is not enough. Speed counts by its size, so 26 and -26
        // both pass while 25.5 in either direction fails. The two heights matter in the last rows:
        // 100 over 50 while falling gives 64, 10 under 50 gives 128, and equal heights give 0.
        float vy, speed, y, oy;
        uint32_t bits;
    } cases[] = {
        {"punch in front", 0x00800380, 0x100000, 100, 0, 0, 0, 0, 0, 0, 2},
        {"punch in front, fast: not also a fast attack", 0x00800380, 0x100000, 100, 0, 0, 0, 30, 0, 0, 2},
        {"punch just outside", 0x00800380, 0x100000, 10923, 0, 0, 0, 0, 0, 0, 0},
        {"punch at the window's other edge", 0x00800380, 0x100000, -10922, 0, 0, 0, 0, 0, 0, 2},
        {"punch just outside the other edge", 0x00800380, 0x100000, -10923, 0, 0, 0, 0, 0, 0, 0},
        {"the second window alone", 0x00800380, 0x200000, 10922, 0, 0, 0, 0, 0, 0, 4},
        {"the difference wraps into the window", 0x00800380, 0x100000, 0x7000, -0x7000, 0, 0, 0, 0, 0, 2},
        {"two windows: the last wins", 0x00800457, 0x700000, 0, 0, 0, 0, 0, 0, 0, 8},
        {"kick to the side", 0x018008AC, 0x400000, 16384, 0, 0, 0, 0, 0, 0, 8},
        {"kick behind", 0x018008AC, 0x400000, 16385, 0, 0, 0, 0, 0, 0, 0},
        {"kick to the other side", 0x018008AC, 0x400000, -0x4000, 0, 0, 0, 0, 0, 0, 8},
        {"kick behind the other side", 0x018008AC, 0x400000, -0x4001, 0, 0, 0, 0, 0, 0, 0},
        {"falling stomp", 0x008008A9, 0, 0, 0, 0, -1, 0, 0, 0, 1},
        {"falling stomp, fast: not also a fast attack", 0x008008A9, 0, 0, 0, 0, -1, 30, 0, 0, 1},
        {"rising: no stomp", 0x108008A4, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {"falling in 0x108008A4", 0x108008A4, 0, 0, 0, 0, -1, 0, 0, 0, 1},
        {"no vertical speed: no stomp", 0x008008A9, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"ground pound first phase", 0x0080023C, 0, 0, 0, 0, -1, 0, 0, 0, 1},
        {"ground pound later phase", 0x18800238, 0, 0, 0, 1, -1, 0, 0, 0, 0},
        {"ground pound first phase of 0x18800238", 0x18800238, 0, 0, 0, 0, -1, 0, 0, 0, 1},
        {"ground pound rising", 0x0080023C, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"slide kick", 0x018008AA, 0, 0, 0, 0, 0, 0, 0, 0, 16},
        {"slide kick of 0x0080045A", 0x0080045A, 0, 0, 0, 0, 0, 0, 0, 0, 16},
        {"fast attack state at 26", 0x00800000, 0, 0, 0, 0, 0, 26, 0, 0, 32},
        {"just too slow", 0x00800000, 0, 0, 0, 0, 0, 25.5f, 0, 0, 0},
        {"just too slow backwards", 0x00800000, 0, 0, 0, 0, 0, -25.5f, 0, 0, 0},
        {"fast attack state", 0x00800000, 0, 0, 0, 0, 0, -26, 0, 0, 32},
        {"attack property", 0x00810000, 0, 0, 0, 0, 0, 0, 0, 0, 32},
        {"slow: from above", 0x00800800, 0, 0, 0, 0, -1, 10, 100, 50, 64},
        {"airborne from below", 0x00000800, 0, 0, 0, 0, 0, 0, 10, 50, 128},
        {"airborne level", 0x00000800, 0, 0, 0, 0, -1, 0, 50, 50, 0},
        {"no attack states", 0x00000440, 0, 0, 0, 0, -1, 0, 100, 50, 0},
    };
    for (const Case& c : cases) {
        // The cast sign-extends the halfword, as a signed return value would arrive: -10922 is
        // answered as 0xFFFFD556.
        Fake<fn::func_8024C16C> angle([&](uint8_t*, velkor_context* ctx) { answer(ctx, static_cast<uint32_t>(c.angle)); });
        Harness h;
        // Three words in a row: flags at ps + 0x04, a zero at ps + 0x08 and the state code at ps +
        // 0x0C.
        h.rdram.write_words(ps + 0x04, {c.flags, 0, c.code});
        set_s16(h, ps + 0x2E, c.yaw);
        set_s16(h, ps + 0x18, c.sub_state);
        h.rdram.write_f32(ps + 0x4C, c.vy);
        h.rdram.write_f32(ps + 0x54, c.speed);
        h.rdram.write_f32(ps + 0x40, c.y);
        h.rdram.write_f32(obj + 0xA4, c.oy);
        h.args({ps, obj}).sets({reg::v0}).call(func_8024C1D8);
        EXPECT_EQ(h.v0(), c.bits) << c.what;
        // Only some states need the angle, so the number of calls is left open and just the
        // arguments are checked. For rows that never ask, the loop body does not run.
        for (const auto& call : angle.calls()) {
            EXPECT_EQ(call.a[0], ps);
            EXPECT_EQ(call.a[1], obj);
        }
    }
}

// The bits are matched as a whole value, not tested one at a time: 3 combines 1 and 2, yet gives 0
// and not either of their codes. The status word is written even then, as 0xC000 plus the code, so
// bits 64 leave 0xC003 and bits 0 leave 0xC000.
TEST(Group16_106, AttackCodeAndTheObjectsStatus) {
    const std::pair<uint32_t, uint32_t> cases[] = {{128, 6}, {64, 3}, {1, 4}, {2, 1}, {4, 2}, {8, 2}, {16, 5}, {32, 5}, {3, 0}, {0, 0}};
    for (const auto& [bits, code] : cases) {
        Harness h;
        h.args({obj, bits}).sets({reg::v0}).call(func_8024C51C, {objects});
        EXPECT_EQ(h.v0(), code) << bits;
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0xC000u + code) << bits;
    }
}

// Separates the effects of a hit. Bits 2 and 8 bring recoil, rumble and sound, 0x20 brings the
// sound alone, and 0x40 brings neither. State 0x00800380 changes to 0x00800457 and is pushed back
// at -48, while 0x00000880 stays as it is and gets -16.
TEST(Group16_106, RecoilAfterAHit) {
    struct Case {
        uint32_t code, bits;
        uint32_t code_after;
        float speed;
        bool sound;
    } cases[] = {
        {0x00800380, 2, 0x00800457, -48, true}, {0x00000880, 8, 0x00000880, -16, true},
        {0x00800380, 0x20, 0x00800380, 0, true}, {0x00800380, 0x40, 0x00800380, 0, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80251708> speed;
        Fake<fn::func_8027F590> rumble;
        Fake<fn::func_8031EB00> sound;
        Harness h;
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.rdram.write_words(ps + 0x88, {body});
        h.args({ps, c.bits}).call(func_8024D72C, {player_area});
        EXPECT_EQ(h.rdram.word(ps + 0x0C), c.code_after);
        // The mask joins bits 2, 4 and 8, the three results of the angle windows in the attack
        // test above.
        const bool recoil = (c.bits & 0x0E) != 0;
        ASSERT_EQ(speed.calls().size(), recoil ? 1u : 0u);
        if (recoil) {
            EXPECT_EQ(speed.calls()[0].a[0], ps);
            // The first argument is an integer, so by the MIPS o32 calling convention the float
            // that follows travels in a general register as raw bits and has to be converted back.
            EXPECT_EQ(bits_to_f32(speed.calls()[0].a[1]), c.speed);
            EXPECT_EQ(rumble.calls()[0].a[0], 1u);
        }
        // The word starts at zero, so this shows both that recoil sets 0x40000 and that the other
        // hits leave the word alone.
        EXPECT_EQ(h.rdram.word(ps + 0x08), recoil ? 0x40000u : 0u);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x0444B081u);
            // The sound gets the address of a position inside the player's object, found through
            // the pointer at ps + 0x88, not a copy of the position.
            EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
        }
    }
}

// One harness and one fake serve both calls on purpose of state: the first call clears ps + 0x84,
// and that zero is what makes the second call do nothing.
TEST(Group16_106, LettingGoAndTheFlagGroup) {
    Fake<fn::func_8024934C> music;
    Harness h;
    h.rdram.write_words(ps + 0x84, {obj});
    h.args({ps}).call(func_8024C618, {player_area, objects});
    EXPECT_EQ(h.rdram.word(obj + 0x134), 0x00400000u);
    EXPECT_EQ(h.rdram.word(ps + 0x84), 0u);
    EXPECT_EQ(music.calls().size(), 1u);
    h.args({ps}).call(func_8024C618);
    EXPECT_EQ(music.calls().size(), 1u); // nothing held any more

    // Only the low digit matters here: 0x11 and 0xF1 differ in the high digit and both give 1,
    // while 0x12 has the same high digit as 0x11 and gives 0.
    for (auto [flags, expected] : {std::pair{0x11u, 1u}, std::pair{0xF1u, 1u}, std::pair{0x12u, 0u}}) {
        h.rdram.write_words(ps + 4, {flags});
        h.args({ps}).sets({reg::v0}).call(func_8024C8FC);
        EXPECT_EQ(h.v0(), expected);
    }
}

// Follows a collision through its helpers: two records are filled, the exchange changes them, and
// the results are read back into player and object. The player starts at yaw 0x1000. A new heading
// up to 0x4000 away is kept with speed 5; beyond that the yaw is turned by 0x8000 and the speed is
// negative, so 0x5001 becomes 0xD001, which is -0x2FFF.
TEST(Group16_106, PushApartSetsHeadingsSpeedsAndTheNextState) {
    struct Case {
        int16_t new_heading;
        // Bit 0x800 in the code selects the pair of next states, and the heading test selects
        // within the pair: 0x00020465 or 0x010208B1 for a positive speed, 0x00020464 or 0x010208B0
        // for a negative one.
        uint32_t code, result;
        int16_t yaw_after;
        float speed_after;
        float r = 53.0f; // the object's radius
    } cases[] = {
        {0x5000, 0x00000000, 0x00020465, 0x5000, 5.0f},
        {0x5001, 0x00000000, 0x00020464, -0x2FFF, -5.0f},
        {0x1000 - 0x4000, 0x00000800, 0x010208B1, 0x1000 - 0x4000, 5.0f},
        {-0x4000, 0x00000800, 0x010208B0, 0x4000, -5.0f},
        // 3 · 40 / 53 is 0x4010E7D9; 3 · (40 / 53) would be 0x4010E7DA
        {0x5000, 0x00000000, 0x00020465, 0x5000, 5.0f, 40.0f},
    };
    for (const Case& c : cases) {
        // Answers are taken from the front, one per call: first the player's new heading, then
        // 0x0123 for the object. There are two, and a third call would find the list empty, so the
        // order of the two angle calls matters.
        std::vector<int16_t> headings = {c.new_heading, 0x0123};
        // The fake has to store x and z in the record itself, because the exchange fake below adds
        // to the x it finds there.
        Fake<fn::func_80255238> fill([](uint8_t* r, velkor_context* ctx) {
            const uint32_t rec = gpr(ctx, reg::a0);
            sw(r, rec + 0x08, gpr(ctx, reg::a1));
            sw(r, rec + 0x0C, gpr(ctx, reg::a2));
        });
        // Moves x by 1 in both records and leaves z as it was, so 10 becomes 11 and 30 becomes 31
        // at the end. Velocities of 3 and 4 give a speed of exactly 5, with no rounding in the way
        // of the equality checks.
        Fake<fn::func_802550C0> exchange([](uint8_t* r, velkor_context* ctx) {
            for (uint32_t rec : {gpr(ctx, reg::a0), gpr(ctx, reg::a1)}) {
                swc1(r, rec + 0x08, lwc1(r, rec + 0x08) + 1.0f);
                swc1(r, rec + 0x10, 3.0f);
                swc1(r, rec + 0x14, 4.0f);
            }
        });
        Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(headings.front())));
            headings.erase(headings.begin());
        });
        // A float argument arrives in f12 and a float result goes back in f0.
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        Harness h;
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.rdram.write_words(ps + 0x78, {obj});
        set_s16(h, ps + 0x2E, 0x1000);
        h.rdram.write_f32(ps + 0x3C, 10.0f);
        h.rdram.write_f32(ps + 0x44, 20.0f);
        h.rdram.write_f32(ps + 0x54, 7.0f);
        h.rdram.write_f32(obj + 0xA0, 30.0f);
        h.rdram.write_f32(obj + 0xA8, 40.0f);
        h.rdram.write_f32(obj + 0xB8, 2.0f);
        h.rdram.write_words(obj + 0xC8, {0x2000});
        h.rdram.write_f32(obj + 0x1F8, c.r);
        h.args({ps}).sets({reg::v0}).call(func_8024CE08, {player_area, objects});
        EXPECT_EQ(h.v0(), c.result) << c.new_heading;
        ASSERT_EQ(fill.calls().size(), 2u);
        // The record pointer, x, z and speed fill the four argument registers, so the yaw, the
        // size ratio and the radius are found on the stack.
        EXPECT_EQ(bits_to_f32(fill.calls()[0].a[3]), 7.0f);
        EXPECT_EQ(fill.calls()[0].stack[0], 0x1000u);
        EXPECT_EQ(bits_to_f32(fill.calls()[0].stack[1]), 3.0f * c.r / 53.0f);
        // The player's radius is a fixed 52, whatever the object's size. The object's record gets
        // 52 added to its own radius: 105 for 53, and 92 for 40.
        EXPECT_EQ(bits_to_f32(fill.calls()[0].stack[2]), 52.0f);
        EXPECT_EQ(bits_to_f32(fill.calls()[1].a[1]), 30.0f);
        EXPECT_EQ(fill.calls()[1].stack[0], 0x2000u);
        // The ratio runs the other way for the object. At radius 53 the player has 3 and the
        // object 1; at radius 40 the player's share shrinks while the object's grows to 1.325.
        EXPECT_EQ(bits_to_f32(fill.calls()[1].stack[1]), 53.0f / c.r);
        EXPECT_EQ(bits_to_f32(fill.calls()[1].stack[2]), 52.0f + c.r);
        EXPECT_EQ(angle.calls()[0].f12, 4.0f); // velocity z first
        EXPECT_EQ(angle.calls()[0].f14, 3.0f);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ps + 0x2E)), c.yaw_after);
        EXPECT_EQ(h.rdram.f32(ps + 0x54), c.speed_after);
        EXPECT_EQ(h.rdram.f32(ps + 0x3C), 11.0f);
        EXPECT_EQ(h.rdram.f32(ps + 0x44), 20.0f);
        // The object keeps its heading in a full word, whereas the player's yaw above is a
        // halfword.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x0123u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 5.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 31.0f);
    }
}

// Three state codes send the camera back to a mode. The fourth, 0x01000888, differs from the first
// by one and must change nothing, so the codes are compared in full.
TEST(Group16_106, CameraBackToItsModeAfterSomeStates) {
    constexpr uint32_t area = 0x80270000, camera = 0x80271000;
    for (uint32_t code : {0x01000889u, 0x00880898u, 0x10880899u, 0x01000888u}) {
        Fake<fn::func_80286188> mode;
        Harness h;
        h.rdram.write_words(ps + 0x0C, {code});
        h.rdram.write_words(ps + 0x90, {area});
        h.rdram.write_words(area + 0x24, {camera});
        // The second byte, 9, is the one expected as the mode argument; the first is 3 so that
        // mixing them up would show.
        h.rdram.write(camera, {3, 9});
        set_s16(h, ps + 0x2C, 0x300);
        h.args({ps}).call(func_8024DAAC, {player_area});
        const bool applies = code != 0x01000888u;
        ASSERT_EQ(mode.calls().size(), applies ? 1u : 0u);
        if (applies) {
            // The fourth element is copied from the call itself, so it always matches: only the
            // first three arguments are really checked.
            EXPECT_EQ(mode.calls()[0].a, (std::array<uint32_t, 4>{camera, 9, 1, mode.calls()[0].a[3]}));
        }
        EXPECT_EQ(h.rdram.half(ps + 0x2C), applies ? 0u : 0x300u);
    }
}

// A door opens if flag 0x80 is set or if the flag for its kind is: 0x20 for kind 1, 0x10 for kind
// 2. Holding just the other kind's flag changes the message argument from 22 to 23. A kind that is
// neither 1 nor 2 opens with no flags at all.
TEST(Group16_106, Doors) {
    struct Case {
        const char* what;
        uint32_t code, kind, flags;
        uint8_t message_started;
        // An odd side enters 0x1320 and an even one 0x1321, or 0x132E when the key is used. The
        // argument is the side with 4 added: 1 gives 5, 2 gives 6 and 3 gives 7.
        uint32_t side;
        uint32_t result;
        uint32_t entered, argument; // 0: no state entered
    } cases[] = {
        {"not a door state", 0x00000880, 1, 0, 0, 1, 0, 0, 0},
        {"kind 1 opened", 0x04000440, 1, 0x80, 0, 1, 1, 0x1320, 5},
        {"kind 1 opened, even side", 0x0400044A, 1, 0x80, 0, 2, 1, 0x1321, 6},
        {"kind 1 with its key", 0x04000440, 1, 0x20, 0, 1, 1, 0x132E, 5},
        {"kind 1 locked", 0x04000440, 1, 0x00, 0, 1, 0, 0x20001305, 22},
        {"kind 1 locked, other key seen", 0x04000440, 1, 0x10, 0, 1, 0, 0x20001305, 23},
        {"kind 2 locked", 0x04000440, 2, 0x00, 0, 1, 0, 0x20001305, 22},
        {"kind 2 locked, other key seen", 0x04000440, 2, 0x20, 0, 1, 0, 0x20001305, 23},
        {"kind 2 with its key", 0x04000440, 2, 0x10, 0, 1, 1, 0x132E, 5},
        {"kind 1 locked, unrelated bits", 0x04000440, 1, 0x0F, 0, 1, 0, 0x20001305, 22},
        {"kind 2 locked, unrelated bits", 0x04000440, 2, 0x0F, 0, 1, 0, 0x20001305, 22},
        {"locked again: no message", 0x04000440, 1, 0x00, 1, 1, 0, 0, 0},
        {"another kind", 0x04000440, 7, 0x00, 0, 3, 1, 0x1320, 7},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8027A16C> flags([&](uint8_t*, velkor_context* ctx) { answer(ctx, c.flags); });
        Fake<fn::func_8024D804> side([&](uint8_t*, velkor_context* ctx) { answer(ctx, c.side); });
        // Answers 1 for locked doors too, where the expected result is 0, so in those rows the
        // result cannot just be this answer passed on.
        Fake<fn::func_80252CF4> set([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
        Harness h;
        h.rdram.write_words(ps + 0x0C, {c.code});
        // The kind sits in the top byte of the word: kind 2 is stored as 0x02000000.
        h.rdram.write_words(obj + 0x188, {c.kind << 24});
        h.rdram.write(0x8032DA90, {c.message_started});
        h.args({ps, 0x40, obj}).sets({reg::v0}).call(func_8024E0C4, {player_area, {0x8032DA90, 1}});
        EXPECT_EQ(h.v0(), c.result) << c.what;
        ASSERT_EQ(set.calls().size(), c.entered != 0 ? 1u : 0u) << c.what;
        if (c.entered != 0) {
            EXPECT_EQ(set.calls()[0].a[0], ps) << c.what;
            EXPECT_EQ(set.calls()[0].a[1], c.entered) << c.what;
            EXPECT_EQ(set.calls()[0].a[2], c.argument) << c.what;
        }
        for (const auto& call : side.calls()) {
            EXPECT_EQ(call.a[0], ps);
            EXPECT_EQ(call.a[1], obj);
        }
        // Turning one side into std::string makes this compare the text; two plain char pointers
        // would be compared by address.
        const bool locked = c.entered == 0x20001305 || c.what == std::string("locked again: no message");
        EXPECT_EQ(h.rdram.byte(0x8032DA90), locked ? 1u : c.message_started) << c.what;
        // A result of 1 goes together with the object being stored in both player fields. A locked
        // door must leave both at zero.
        const bool opened = c.result == 1;
        EXPECT_EQ(h.rdram.word(ps + 0x78), opened ? obj : 0u) << c.what;
        EXPECT_EQ(h.rdram.word(ps + 0x80), opened ? obj : 0u) << c.what;
    }
}

// Kinds 1 and 3 need the position to tell two doors apart. For kind 1, y = 501 gives 1024 but y =
// 500 gives 2048, so the limit itself belongs to the lower door. For kind 3 a negative x gives
// 4096 and x = 0 gives 8192. Kind 2 has no bit and gives 0.
TEST(Group16_106, DoorSaveFlagBits) {
    struct Case {
        uint32_t kind;
        float x, y;
        uint32_t bit;
    } cases[] = {{1, 0, 501, 1024}, {1, 0, 500, 2048}, {3, -1, 0, 4096}, {3, 0, 0, 8192},
                 {8, 0, 0, 0x4000}, {30, 0, 0, 0x8000}, {50, 0, 0, 0x100000}, {2, 0, 0, 0}};
    for (const Case& c : cases) {
        Harness h;
        // The low 24 bits are filled so that a read of the whole word, not just its top byte,
        // would match no kind.
        h.rdram.write_words(obj + 0x188, {c.kind << 24 | 0x123456});
        h.rdram.write_f32(obj + 0xA0, c.x);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.args({obj}).sets({reg::v0}).call(func_8024E2FC);
        EXPECT_EQ(h.v0(), c.bit) << c.kind;
    }
}

// Flag 0x2000 means a grab, and the knock is then not tried. Otherwise the knock's answer decides:
// 0 sets the byte at 0x8033B270 to 1, unless flag 0x0002 is set. The function returns 1 in all
// four rows, even for a refusal.
TEST(Group16_106, KnockBackOrGrab) {
    struct Case {
        uint32_t sub_flags, knock_answer;
        bool grabbed;
        uint8_t refused;
    } cases[] = {{0x2000, 0, true, 0}, {0x0000, 1, false, 0}, {0x0000, 0, false, 1}, {0x0002, 0, false, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set;
        Fake<fn::func_8024D998> knock([&](uint8_t*, velkor_context* ctx) { answer(ctx, c.knock_answer); });
        Harness h;
        h.rdram.write_words(obj + 0x190, {c.sub_flags});
        h.args({ps, 0x08, obj}).sets({reg::v0}).call(func_8024ED84, {player_area, objects, {0x8033B270, 1}});
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(h.rdram.byte(0x8033B270), c.refused);
        if (c.grabbed) {
            EXPECT_EQ(h.rdram.word(obj + 0x134), 0x8000u);
            EXPECT_EQ(h.rdram.word(ps + 0x78), obj);
            ASSERT_EQ(set.calls().size(), 1u);
            EXPECT_EQ(set.calls()[0].a[0], ps);
            EXPECT_EQ(set.calls()[0].a[1], 0x21317u);
            EXPECT_EQ(set.calls()[0].a[2], 0u);
            EXPECT_TRUE(knock.calls().empty());
        } else {
            ASSERT_EQ(knock.calls().size(), 1u);
            EXPECT_EQ(knock.calls()[0].a[0], ps);
            EXPECT_EQ(knock.calls()[0].a[1], obj);
        }
    }
}

// State 0x00400000 passes by itself. State 0x04000440 needs either the flag or one of the
// animations 108, 127 and 128, and 126 fails. Any other state tried here fails even with both, as
// the last row shows.
TEST(Group16_106, StateAllowsTheObjectToAct) {
    struct Case {
        uint32_t code, flag;
        int16_t animation;
        uint32_t result;
    } cases[] = {{0x00400000, 0, 0, 1}, {0x04000440, 1, 0, 1}, {0x04000440, 0, 127, 1}, {0x04000440, 0, 108, 1},
                 {0x04000440, 0, 128, 1},
                 {0x04000440, 0, 126, 0}, {0x00000880, 1, 128, 0}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.rdram.write_words(ps + 0x88, {body});
        set_s16(h, body + 0x38, c.animation);
        h.args({ps, c.flag}).sets({reg::v0}).call(func_8024FE6C);
        // std::hex stays in force on the stream, so a failure prints the animation in hexadecimal
        // as well: 126 appears as 7e.
        EXPECT_EQ(h.v0(), c.result) << std::hex << c.code << " " << c.animation;
    }
}

TEST(Group16_106, InteractionBySubType) {
    // 0x5000 has both bits set and must take the 0x1000 path, which fixes the order of the two
    // tests.
    for (uint32_t flags : {0x1000u, 0x4000u, 0x5000u, 0x0u}) {
        Fake<fn::func_8024FF04> first([](uint8_t*, velkor_context* ctx) { answer(ctx, 7); });
        Fake<fn::func_80250098> second([](uint8_t*, velkor_context* ctx) { answer(ctx, 9); });
        Fake<fn::func_8024D578> apart;
        Harness h;
        h.rdram.write_words(obj + 0x190, {flags});
        h.args({ps, 0x400, obj}).sets({reg::v0}).call(func_80250198);
        const uint32_t expected = (flags & 0x1000) ? 7 : (flags & 0x4000) ? 9 : 0;
        EXPECT_EQ(h.v0(), expected) << flags;
        // The log gathers calls to all three fakes, so a size of 1 also proves that the other two
        // paths were not taken.
        ASSERT_EQ(call_log().size(), 1u);
        EXPECT_EQ(call_log()[0].a[0], ps);
        EXPECT_EQ(call_log()[0].a[1], obj);
        if (flags == 0) {
            EXPECT_EQ(apart.calls()[0].a[1], obj);
            EXPECT_EQ(bits_to_f32(apart.calls()[0].a[2]), 2.0f);
        }
    }
}

// The pending byte is cleared in every case, also when the time is too long. 629 places the reward
// and 630 does not. With nothing pending, the fake's 10 would be short enough, but the timer is
// never asked.
TEST(Group16_106, TimedRewardOnlyBelow630Frames) {
    for (auto [pending, timer, placed] : {std::tuple{1, 629, true}, std::tuple{1, 630, false}, std::tuple{0, 10, false}}) {
        Fake<fn::func_802495E0> stop([timer](uint8_t*, velkor_context* ctx) { answer(ctx, static_cast<uint32_t>(timer)); });
        Fake<fn::func_802F2B88> place;
        Harness h;
        h.rdram.write(0x8032DA98, {static_cast<uint8_t>(pending)});
        h.rdram.write_words(ps + 0x88, {body});
        h.rdram.write_f32(0x80336414, -1000.0f);
        h.rdram.write_f32(0x80336418, 250.0f);
        h.args({ps}).call(func_80250778, {objects, {0x8032DA98, 1}});
        EXPECT_EQ(h.rdram.byte(0x8032DA98), 0u);
        EXPECT_EQ(stop.calls().size(), pending ? 1u : 0u);
        if (pending) {
            EXPECT_EQ(stop.calls()[0].a[0], 2u);
        }
        ASSERT_EQ(place.calls().size(), placed ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(body + 0x188), placed ? 0x01000000u : 0u);
        if (placed) {
            EXPECT_EQ(place.calls()[0].f12, -1000.0f);
            EXPECT_EQ(place.calls()[0].f14, 250.0f);
            // The first two floats travel in f12 and f14, but the third goes in a2 as raw bits.
            EXPECT_EQ(bits_to_f32(place.calls()[0].a[2]), 4700.0f);
        }
    }
}

// The floor type picks the effect and the state code can block it. Type 1 acts in 0x00000440 but
// not once 0x800 or 0x2000 is also present, and code 0x00000100 stops even type 10.
TEST(Group16_106, FloorEffectsByType) {
    constexpr uint32_t floor_surface = 0x80380000;
    struct Case {
        uint32_t code;
        int16_t type;
        std::vector<fn::Id> calls;
    } cases[] = {
        {0x00000440, 10, {fn::func_802505C8}},
        {0x00000440, 56, {fn::func_802505C8}},
        {0x00000440, 50, {fn::func_8024A9CC}},
        {0x00000440, 51, {fn::func_80250724}},
        {0x00000440, 52, {fn::func_802495E0}}, // the timed reward, for real
        {0x00000440, 1, {fn::func_8025065C}},
        {0x00000840, 1, {}},
        {0x00002440, 1, {}},
        {0x00000100, 10, {}}, // group 0x100
        {0x00000440, 0, {}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802505C8> deep;
        Fake<fn::func_8024A9CC> warp;
        Fake<fn::func_80250724> timer;
        // 1000 is not below 630, so the real reward code ends after asking the timer, and no fake
        // for placing the reward is needed here.
        Fake<fn::func_802495E0> stop([](uint8_t*, velkor_context* ctx) { answer(ctx, 1000); });
        Fake<fn::func_8025065C> quicksand;
        Harness h;
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.rdram.write_words(ps + 0x68, {floor_surface});
        set_s16(h, floor_surface, c.type);
        // Without this byte type 52 would return before reaching the timer, and its row would see
        // no call.
        h.rdram.write(0x8032DA98, {1});
        h.args({ps}).call(func_802507FC, {{0x8032DA98, 1}});
        std::vector<fn::Id> seen;
        for (const auto& call : call_log()) {
            seen.push_back(call.callee);
            EXPECT_EQ(call.a[0], call.callee == fn::func_802495E0 ? 2u : ps);
        }
        EXPECT_EQ(seen, c.calls) << c.type;
        if (c.type == 50) {
            EXPECT_EQ(warp.calls()[0].a[1], 19u);
        }
    }
}
