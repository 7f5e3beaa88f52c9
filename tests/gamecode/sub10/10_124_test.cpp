// Rumble in the player's interactions, the level loop and the frame step.
#include "scene_kit.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Range;
using gvda::testing::Scene;
using Trace = std::vector<std::string>;

namespace {

constexpr uint32_t R = Scene::R, M = Scene::M, O = Scene::O, H = Scene::H, F = Scene::F;
// The flag is read as a byte and the block as a halfword two bytes later, so the two sit in one
// aligned word. The latch is a separate single byte.
constexpr uint32_t contact_flag = 0x8033B270, contact_block = 0x8033B272, grab_latch = 0x8032DA94;
constexpr uint32_t cooldown = 0x80877E10, hold_flag = 0x8032D5F0, no_damage = 0x8032D58C;
// Four bytes from contact_flag, so the range also takes in the halfword contact_block at +2. The
// tests whose handlers write the flag hand it to interact.
constexpr Range latches{0x8033B270, 4};

// Interaction handlers: a0 = R, a1 = type, a2 = O.
uint32_t interact(Scene& s, velkor_func_t* f, std::initializer_list<Range> more = {}) {
    // The type is 0x40 in each call, so no test here shows a handler depending on a1. The value
    // returned is the handler's v0, which the tests read as taken (1) or refused (0).
    return s.run_v0(f, {R, 0x40, O}, more);
}

// The segment table entry of segment 3 (for func_80277F50).
void plant_segment(Scene& s, uint32_t segment, uint32_t base) { s.word(0x8033B400 + 4 * segment, base); }

} // namespace

// The amount follows (3v + 1) / 2, truncated toward zero: 1 gives 2, 2 gives 3, 3 gives 5, 4 gives
// 6, and -4 gives -11 / 2 = -5. Flag 0x10 leaves v as it is, and flag 0x04 makes the amount 0 even
// when 0x10 is also set.
TEST(Group10_124, DamageAmountInQuarterUnitsAndItsSoundLevel) {
    struct Row {
        int32_t v;
        uint32_t flags;
        int32_t amount;
        // The level depends on v itself, not on the amount: below 2 it is 3, for 2 and 3 it is 4,
        // from 4 up it is 5. A value of 4 under flag 0x04 costs nothing yet still sounds at level
        // 5.
        int level;
    };
    // The last row sets 0xEB, which has both 0x04 and 0x10 clear, to show that the other low bits
    // do not change the amount: 9 gives 28 / 2 = 14.
    const Row rows[] = {
        {0, 0, 0, 3},    {1, 0, 2, 3},     {2, 0, 3, 4},    {3, 0, 5, 4},     {4, 0, 6, 5},
        {-4, 0, -5, 3},  {4, 0x10, 4, 5},  {4, 0x04, 0, 5}, {9, 0x14, 0, 5},  {9, 0xEB, 14, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.v << " flags " << r.flags);
        Scene s;
        // The value is reached through the pointer at R+0x78, not through a2. Several handlers
        // tested below leave O in that word, so a caller must store the pointer before it asks for
        // damage.
        s.word(R + 0x78, H);
        s.word(H + 0x180, static_cast<uint32_t>(r.v));
        s.word(O + 0x180, 1); // a2 is not the damaging object here
        s.word(R + 0x04, r.flags);
        s.byte(R + 0xB2, 7);
        EXPECT_EQ(s.run_v0(func_8024D8B0, {R, 0x40, O}), static_cast<uint32_t>(r.amount));
        // The byte grows by four per unit of damage and wraps modulo 256: an amount of -5 takes 7
        // to -13, which is stored as 243.
        EXPECT_EQ(s.byte(R + 0xB2), static_cast<uint8_t>(7 + 4 * r.amount));
        EXPECT_EQ(s.trace(), (Trace{"rumble(5,80)", "8027F590(" + std::to_string(r.level) + ")"}));
    }
}

// The spawn needs a course from 1 to 15 and a count that crosses 100 in this call: 98+3 and 99+1
// spawn, while 100+1 does not because the count had already reached 100. The rumble depends only
// on the value and starts at 2, so 99+1 spawns silently and 97+2 rumbles without a spawn.
TEST(Group10_124, CollectedItemAddsItsCountAndSpawnsAtTheHundredth) {
    // The object's word +0x180 is its value; its low half and low byte are the amounts.
    struct Row {
        int16_t course, count;
        int32_t value;
        bool spawn, rumble;
    };
    const Row rows[] = {
        {1, 98, 3, true, true},    {15, 98, 3, true, true},  {0, 98, 3, false, true}, {16, 98, 3, false, true},
        {1, 99, 1, true, false},   {1, 98, 1, false, false}, {1, 100, 1, false, false}, {1, 97, 2, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.course << " " << r.count << "+" << r.value);
        Scene s;
        s.half(0x8033BAC6, static_cast<uint16_t>(r.course));
        s.half(R + 0xA8, static_cast<uint16_t>(r.count));
        s.byte(R + 0xB3, 5);
        s.word(O + 0x180, static_cast<uint32_t>(r.value));
        EXPECT_EQ(interact(s, func_8024DB2C), 0u);
        Trace t;
        // The spawn must come before the rumble in the trace, so the expected list is built in
        // that order.
        if (r.spawn) {
            t.push_back("802AB558(6)");
        }
        if (r.rumble) {
            t.push_back("rumble(5,80)");
        }
        EXPECT_EQ(s.trace(), t);
        EXPECT_EQ(s.shalf(R + 0xA8), r.count + r.value);
        // Four counts are added per unit of value, the same factor that the damage test finds for
        // the byte at +0xB2.
        EXPECT_EQ(s.byte(R + 0xB3), 5u + 4u * static_cast<uint32_t>(r.value));
        // The handlers write a mark in this word of O when they take the contact. Refusing paths
        // that are checked leave it at 0.
        EXPECT_EQ(s.word(O + 0x134), 0x8000u);
    }
}

// Bit 0x800 of O+0x190 wins over the player's state and gives 0x1909 with argument 0. Otherwise
// state bit 0x2000 selects 0x1303, bit 0x800 selects 0x1904, and the rest get 0x1302, or 0x1307
// when flag 0x400 is set. Outside the 0x800 case the argument is 1 exactly when flag 0x400 is set.
TEST(Group10_124, CollectStateByTheObjectsFlagsAndThePlayersState) {
    struct Row {
        const char* what;
        uint32_t flags, state;
        int16_t b6;
        std::string change;
        // Flag 0x400 alone decides this: while it is clear the pending halfword is dropped and the
        // two extra calls are made, whichever state is chosen.
        bool music; // func_80321D38 and the B2 half cleared
        uint16_t b6_after;
    };
    // The timer rows end at 1 whether they start at 2, 600 or 0x9000. The last is negative as a
    // signed halfword, so a signed "greater than 1" test would leave it unchanged and fail here.
    const Row rows[] = {
        {"plain", 0x000, 0x0C400201, 2, "state(R,0x1302,0)", true, 1},
        {"plain, timer 1", 0x000, 0x0C400201, 1, "state(R,0x1302,0)", true, 1},
        {"plain, timer 600", 0x000, 0x0C400201, 600, "state(R,0x1302,0)", true, 1},
        {"plain, timer 0x9000", 0x000, 0x0C400201, static_cast<int16_t>(0x9000), "state(R,0x1302,0)", true, 1},
        {"kept flag", 0x400, 0x0C400201, 600, "state(R,0x1307,0x1)", false, 600},
        {"in water", 0x400, 0x300022C0, 5, "state(R,0x1303,0x1)", false, 5},
        {"plain in water", 0x000, 0x0000A000, 5, "state(R,0x1303,0)", true, 1},
        {"airborne", 0x400, 0x010208B0, 5, "state(R,0x1904,0x1)", false, 5},
        {"flag 0x800", 0xC00, 0x0C400201, 5, "state(R,0x1909,0)", false, 5},
        {"flag 0x800 alone", 0x800, 0x0C400201, 5, "state(R,0x1909,0)", true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        // 0x100 is the lowest health that still collects; the scene after the loop repeats the
        // call with 0xFF and gets nothing.
        s.half(R + 0xAE, 0x100);
        s.word(R + 0x0C, r.state);
        s.word(O + 0x190, r.flags);
        s.half(R + 0xB2, 0x0A0B);
        s.half(R + 0xB6, static_cast<uint16_t>(r.b6));
        // 0xFFF3 must arrive as -13 in the trace, so the count is passed on sign-extended.
        s.half(R + 0xA8, 0xFFF3);
        // 0xE6 reaches the call as 6, so the top three bits of the byte are dropped. They are set
        // here to make a missing mask visible.
        s.byte(O + 0x188, 0xE6);
        // The trace shows 2 for a stored 3: the number is counted from 1 in memory and from 0 in
        // the call.
        s.half(0x8032DDF4, 3);
        s.word(R + 0x80, H);
        // The planted result must come back in the halfword at R+0xAA, which shows that the return
        // value is stored and not recomputed.
        s.returns(fn::func_8027A010, {0x1234});
        EXPECT_EQ(interact(s, func_8024DC28), 1u);
        Trace t{"8024C894(R)", "rumble(5,80)", "8029EDCC(O,0,0x130038B0)", "80279C44(-13,6)", "8027A010(2,0,0x18)"};
        if (r.music) {
            // These two calls fall in the middle of the sequence, after the count has been
            // refreshed and before the sound. Appending them at the end would not match.
            t.insert(t.end(), {"80321D38()", "8024927C(0x7E)"});
        }
        t.insert(t.end(), {"sound(0x701EFF81,M+0x54)", "802521A0(R)", r.change});
        EXPECT_EQ(s.trace(), t);
        EXPECT_EQ(s.half(R + 0xB2), r.music ? 0u : 0x0A0Bu);
        EXPECT_EQ(s.half(R + 0xB6), r.b6_after);
        EXPECT_EQ(s.half(R + 0xAA), 0x1234u);
        EXPECT_EQ(s.word(O + 0x134), 0x8000u);
        EXPECT_EQ(s.word(R + 0x78), O);
        EXPECT_EQ(s.word(R + 0x80), O);
    }
    // Below 0x100 the handler returns 0 before its first traced call, so neither a rumble nor a
    // state change happens.
    Scene s;
    s.half(R + 0xAE, 0xFF);
    EXPECT_EQ(interact(s, func_8024DC28), 0u);
    EXPECT_TRUE(s.trace().empty());
}

// Bit 0 of O+0x193 picks the path. Clear, the object is grabbed at once with a rumble whose length
// depends on its kind. Set, the handler only moves to state 0x1336 and raises the latch, and only
// from four listed states and while the latch is down.
TEST(Group10_124, GrabRumblesByTheObjectsKindOrSetsTheLatch) {
    struct Row {
        const char* what;
        uint8_t flags;
        uint32_t state;
        uint8_t latch;
        // The word at O+0x218 is compared with segmented address 0x03009AC8 after conversion. With
        // segment 3 based at 0x00100000 that is 0x00109AC8, or 0x80109AC8 as a pointer, so
        // 0x80109AC9 already counts as another object.
        uint32_t collision;
        uint32_t v0;
        Trace trace;
        uint8_t latch_after;
        bool taken;
    };
    const Trace special{"80277F50(0x3009AC8)", "sound(0x7016A081,M+0x54)", "rumble(15,80)", "8024C618(R)",
                        "state(R,0x1300,0x40002)"};
    const Trace plain{"80277F50(0x3009AC8)", "sound(0x71198081,M+0x54)", "rumble(12,80)", "8024C618(R)",
                      "state(R,0x1300,0x40002)"};
    // State 0x1923 refuses a grab before the address is even converted. State 0x1337 raises the
    // latch but returns 0 and takes nothing. The first row uses 0xFE to show that bits other than
    // bit 0 do not matter to the choice of path.
    const Row rows[] = {
        {"grab the special object", 0xFE, 0x0C400201, 0, 0x80109AC8, 1, special, 0, true},
        {"grab another object", 0x00, 0x0C400201, 0, 0x80109AC9, 1, plain, 0, true},
        {"grab in state 0x1923", 0x00, 0x1923, 0, 0x80109AC8, 0, {}, 0, false},
        {"latch in 0x1337", 0x01, 0x1337, 0, 0, 0, {}, 1, false},
        {"latched", 0x01, 0x0C400201, 1, 0, 0, {}, 1, false},
        {"latch from 0x0C400201", 0x01, 0x0C400201, 0, 0, 1, {"state(R,0x1336,0)"}, 1, true},
        {"latch from 0x0C400205", 0x01, 0x0C400205, 0, 0, 1, {"state(R,0x1336,0)"}, 1, true},
        {"latch from 0x0C400209", 0x01, 0x0C400209, 0, 0, 1, {"state(R,0x1336,0)"}, 1, true},
        {"latch from 0x0C008220", 0x01, 0x0C008220, 0, 0, 1, {"state(R,0x1336,0)"}, 1, true},
        {"no latch from 0x0C400203", 0x01, 0x0C400203, 0, 0, 0, {}, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        // The comparison with the special object needs this table entry; without it the converted
        // address would not be 0x80109AC8.
        plant_segment(s, 3, 0x00100000);
        s.byte(O + 0x193, r.flags);
        s.word(R + 0x0C, r.state);
        s.byte(grab_latch, r.latch);
        s.word(O + 0x218, r.collision);
        // A decoy pointer, so that a refused contact can be seen to leave the word alone instead
        // of merely finding it zero.
        s.word(R + 0x80, H);
        EXPECT_EQ(interact(s, func_8024DF10, {{grab_latch, 1}}), r.v0);
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.byte(grab_latch), r.latch_after);
        EXPECT_EQ(s.word(R + 0x80), r.taken ? O : H);
        EXPECT_EQ(s.word(R + 0x78), r.taken ? O : 0u);
        // Only a real grab marks O. The latch path stores both pointers but leaves this word at 0.
        EXPECT_EQ(s.word(O + 0x134), (r.flags & 1) == 0 && r.taken ? 0x8000u : 0u);
    }
}

// Two handlers share the rumble of 30 at 60. The first refuses two states, one of them the state
// it would itself enter, so a contact that persists does not restart it. From 0x108008A4 it passes
// 1 to the new state, from 0x108008A5 it passes 0.
TEST(Group10_124, CaughtStatesRumbleForThirtyFrames) {
    for (uint32_t entry : {0x108008A4u, 0x108008A5u, 0x00020339u, 0x10020372u}) {
        SCOPED_TRACE(entry);
        Scene s;
        s.word(R + 0x0C, entry);
        s.flt(R + 0x40, 250.5f);
        s.flt(O + 0xA4, 100.25f);
        s.flt(R + 0x54, 9.0f);
        s.word(R + 0x80, H);
        const bool refused = entry == 0x00020339u || entry == 0x10020372u;
        EXPECT_EQ(interact(s, func_8024E7D4), refused ? 0u : 1u);
        if (refused) {
            EXPECT_TRUE(s.trace().empty());
            continue;
        }
        EXPECT_EQ(s.trace(), (Trace{"8024C894(R)", "speed(R,0)", "802521A0(R)", "sound(0x2410C081,M+0x54)",
                                    "rumble(30,60)",
                                    entry == 0x108008A4u ? "state(R,0x10020372,0x1)" : "state(R,0x10020372,0)"}));
        EXPECT_EQ(s.word(M + 0x10C), 0x400u);
        // The stored offset is the player's height less the object's: 250.5 - 100.25 = 150.25.
        EXPECT_EQ(s.flt(M + 0x110), 150.25f);
        EXPECT_EQ(s.word(O + 0x134), 0x8000u);
        EXPECT_EQ(s.word(R + 0x78), O);
        EXPECT_EQ(s.word(R + 0x80), O);
        // The pending request holds the rumble's arguments in reverse order, strength 60 before
        // duration 30, with the decay value last. No decay call was made, so that is 0.
        EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 60, 30, 0}));
    }
    // The second handler works the same way with a different target: it refuses 0x300222E3, which
    // it enters itself, and accepts the neighbouring 0x300222E2.
    for (uint32_t entry : {0x300222E3u, 0x300222E2u}) {
        Scene s;
        s.word(R + 0x0C, entry);
        s.flt(R + 0x40, 250.5f);
        s.flt(O + 0xA4, 100.25f);
        s.flt(R + 0x54, 9.0f);
        s.word(R + 0x80, H);
        const bool refused = entry == 0x300222E3u;
        EXPECT_EQ(interact(s, func_8024E8F0), refused ? 0u : 1u);
        if (refused) {
            EXPECT_TRUE(s.trace().empty());
            continue;
        }
        EXPECT_EQ(s.trace(), (Trace{"8024C894(R)", "sound(0x2410C081,M+0x54)", "rumble(30,60)",
                                    "state(R,0x300222E3,0)"}));
        // Here the speed is cleared by a direct store, since the trace holds no speed call as it
        // does for the first handler. The 9.0 planted above makes the store visible.
        EXPECT_EQ(s.flt(R + 0x54), 0.0f);
        EXPECT_EQ(s.flt(M + 0x110), 150.25f);
        EXPECT_EQ(s.word(R + 0x80), O);
        EXPECT_EQ(s.word(R + 0x78), O);
    }
}

// Four conditions refuse the contact outright. Past them the handler rumbles in both outcomes, and
// then height and state decide between a bounce, which returns 1, and a mere touch with another
// sound, which returns 0.
TEST(Group10_124, BounceOffAnObjectByHeightAndState) {
    struct Row {
        const char* what;
        uint16_t block;
        // The kind is the byte at R+0x0E, which holds bits 8 to 15 of the big-endian state word at
        // R+0x0C. So 0x20 here is state bit 0x2000, and 0x08 is state bit 0x800.
        uint8_t flags, object_flags, kind;
        int16_t height;
        float y, vy;
        uint32_t v0;
        Trace trace;
    };
    const Trace refused{};
    // With the height word at 300 the limit lies 50 below it: y = 250.0 bounces and 249.5 does
    // not. Kind bit 0x20 prevents the bounce even at 300. Kind bit 0x08 with a vertical speed of
    // zero or less gives 0x10208B5; still rising gives 0x10208B4. The "near the top" row sets the
    // complements of the refusing bits to show that the others are ignored.
    const Row rows[] = {
        {"blocked", 1, 0, 0, 0, 0, 0, 0, 0, refused},
        {"player can't be hurt", 0, 0x02, 0, 0, 0, 0, 0, 0, refused},
        {"player attacking", 0, 0x04, 0, 0, 0, 0, 0, 0, refused},
        {"object flag 2", 0, 0, 0x02, 0, 0, 0, 0, 0, refused},
        {"near the top", 0, 0xF9, 0xFD, 0x97, 300, 250.0f, 1.0f, 1,
         {"rumble(5,80)", "802521A0(R)", "sound(0x2414A081,M+0x54)", "80253178(R,0x10208B4,0x1)"}},
        {"low state, falling", 0, 0, 0, 0x08, 300, 251.5f, 0.0f, 1,
         {"rumble(5,80)", "802521A0(R)", "sound(0x2414A081,M+0x54)", "80253178(R,0x10208B5,0x1)"}},
        {"low state, rising", 0, 0, 0, 0x08, 300, 251.5f, 0.5f, 1,
         {"rumble(5,80)", "802521A0(R)", "sound(0x2414A081,M+0x54)", "80253178(R,0x10208B4,0x1)"}},
        {"too far below", 0, 0, 0, 0, 300, 249.5f, 0.0f, 0, {"rumble(5,80)", "sound(0x30038081,M+0x54)"}},
        {"swimming", 0, 0, 0, 0x20, 300, 300.0f, 0.0f, 0, {"rumble(5,80)", "sound(0x30038081,M+0x54)"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.half(contact_block, r.block);
        s.byte(R + 0x07, r.flags);
        s.byte(O + 0x193, r.object_flags);
        s.byte(R + 0x0E, r.kind);
        s.half(R + 0x76, static_cast<uint16_t>(r.height));
        s.flt(R + 0x40, r.y);
        s.flt(R + 0x4C, r.vy);
        s.word(M + 0x110, 0x77);
        EXPECT_EQ(interact(s, func_8024EAD8), r.v0);
        EXPECT_EQ(s.trace(), r.trace);
        if (!r.trace.empty()) {
            EXPECT_EQ(s.word(O + 0x134), 0x8000u);
            EXPECT_EQ(s.word(R + 0x78), O);
            // The bounce clears this word; a touch leaves the planted 0x77 in place.
            EXPECT_EQ(s.word(M + 0x110), r.v0 == 1 ? 0u : 0x77u);
        }
    }
}

// The attack bits choose the branch: 0x41 and 0x20 are attacks and push the object, while 0x80 and
// 0x100 are not and knock the player back. The rumble comes before the push in an attack but last
// in a knock-back.
TEST(Group10_124, HitByAnObjectAttacksItOrIsKnockedBack) {
    {
        Scene s; // an attack: rumble, push and the attack reactions
        s.returns(fn::func_8024C1D8, {0x41});
        s.half(R + 0x2E, 0xC123);
        s.flt(O + 0x1F8, 64.0f);
        EXPECT_EQ(interact(s, func_8024EE44), 1u);
        EXPECT_EQ(s.trace(), (Trace{"8024C1D8(R,O)", "rumble(5,80)", "8024D578(R,O,5)", "8024C51C(O,0x41)",
                                    "8024D72C(R,0x41)"}));
        EXPECT_EQ(s.flt(R + 0x54), -16.0f);
        // The player's yaw 0xC123 is copied into a full word with its sign, hence 0xFFFFC123.
        EXPECT_EQ(s.word(O + 0xC8), 0xFFFFC123u);
        // The push is inversely proportional to the value at O+0x1F8: 3392 / 64 = 53 here, and
        // 3392 / 100 = 33.92 in the next scene.
        EXPECT_EQ(s.flt(O + 0xB8), 53.0f);
        EXPECT_EQ(s.word(R + 0x78), O);
    }
    {
        Scene s; // attacking already: f = 0x20 without asking
        // With bit 0x04 set here the attack bits are not asked for: the trace has no 8024C1D8
        // call, and 0x20 is passed on instead.
        s.byte(R + 0x07, 0x04);
        s.flt(O + 0x1F8, 100.0f);
        EXPECT_EQ(interact(s, func_8024EE44), 1u);
        EXPECT_EQ(s.trace(), (Trace{"rumble(5,80)", "8024D578(R,O,5)", "8024C51C(O,0x20)", "8024D72C(R,0x20)"}));
        EXPECT_EQ(s.flt(O + 0xB8), 33.92f);
    }
    {
        Scene s; // not an attack: the knock-back state of func_8024CE08
        s.returns(fn::func_8024C1D8, {0x80});
        // The new state is whatever func_8024CE08 returns. It is asked after the 8024D578 call,
        // and its result goes straight into the state change.
        s.returns(fn::func_8024CE08, {0x00020304});
        EXPECT_EQ(interact(s, func_8024EE44), 1u);
        EXPECT_EQ(s.trace(), (Trace{"8024C1D8(R,O)", "802521A0(R)", "sound(0x24098081,M+0x54)",
                                    "sound(0x50178081,M+0x54)", "8024D578(R,O,5)", "8024CE08(R)",
                                    "80253178(R,0x20304,0)", "rumble(5,80)"}));
        EXPECT_EQ(s.shalf(R + 0x26), 2);
        EXPECT_EQ(s.word(O + 0x134), 0x8000u);
    }
    // Each round sets one of the three blocking conditions. The attack question is still asked and
    // O is still stored at R+0x78, so a blocked contact is not free of side effects.
    for (int blocker = 0; blocker < 3; ++blocker) {
        Scene s;
        s.returns(fn::func_8024C1D8, {0x100});
        if (blocker == 0) {
            s.half(contact_block, 1);
        } else if (blocker == 1) {
            s.byte(R + 0x07, 0x02);
        } else {
            s.byte(O + 0x193, 0x02);
        }
        EXPECT_EQ(interact(s, func_8024EE44), 0u);
        EXPECT_EQ(s.trace(), (Trace{"8024C1D8(R,O)"}));
        EXPECT_EQ(s.word(R + 0x78), O);
    }
}

// The contact first takes damage, with its own short rumble, and then starts a long one. The state
// argument is 1 only on the ground; state bits 0x800, 0x100000 and 0x200000 make it 0, and the
// swimming state goes to 0x300222C8 instead.
TEST(Group10_124, ShockTakesDamageAndRumblesTwice) {
    struct Row {
        const char* what;
        uint32_t entry;
        std::string change;
    };
    const Row rows[] = {
        {"on the ground", 0x0C400201, "80253178(R,0x20338,0x1)"},
        {"airborne", 0x010208B0, "80253178(R,0x20338,0)"},
        {"on a pole", 0x00100000, "80253178(R,0x20338,0)"},
        {"hanging", 0x00200000, "80253178(R,0x20338,0)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(R + 0x0C, r.entry);
        // A value of 2 gives the amount (3*2 + 1) / 2 = 3 and sound level 4. Four counts per unit
        // then take the planted byte from 1 to 13.
        s.word(O + 0x180, 2);
        s.byte(R + 0xB2, 1);
        EXPECT_EQ(interact(s, func_8024EFF8, {latches}), 1u);
        EXPECT_EQ(s.trace(), (Trace{"rumble(5,80)", "8027F590(4)", "sound(0x240AFF81,M+0x54)", "rumble(70,60)",
                                    "802521A0(R)", r.change}));
        EXPECT_EQ(s.byte(R + 0xB2), 13u);
        EXPECT_EQ(s.word(O + 0x134), 0xA000u);
        // The second rumble replaces the first: what stays pending is strength 60 for 70, not the
        // 5 at 80 of the damage step.
        EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 60, 70, 0}));
    }
    {
        Scene s;
        s.word(R + 0x0C, 0x300222C0); // swimming
        EXPECT_EQ(interact(s, func_8024EFF8, {latches}), 1u);
        EXPECT_EQ(s.trace().back(), "80253178(R,0x300222C8,0)");
    }
    for (int blocker = 0; blocker < 3; ++blocker) {
        Scene s;
        if (blocker == 0) {
            s.half(contact_block, 1);
        } else if (blocker == 1) {
            s.byte(R + 0x07, 0x02);
        } else {
            // 0xFE includes the blocking bit 0x02 while leaving bit 0 clear.
            s.byte(O + 0x193, 0xFE);
        }
        EXPECT_EQ(interact(s, func_8024EFF8, {latches}), 0u);
        EXPECT_TRUE(s.trace().empty());
        // The flag is raised for the player's two blocking reasons but not when O itself has bit
        // 0x02 set.
        EXPECT_EQ(s.byte(contact_flag), blocker == 2 ? 0u : 1u);
    }
}

// The two handlers differ over bit 0x80. func_8024F1E0 counts it as an attack and answers it with
// 8024D130; func_8024F354 does not, so 0x80 alone sends it to func_8024D998. In both, bit 0x40
// leads to 8024D0B4, and attack bits clear of 0x40 skip that call.
TEST(Group10_124, AttackHandlersByTheAttackBits) {
    struct Row {
        const char* what;
        velkor_func_t* f;
        uint32_t bits;
        // Bit 0x80 of O+0x193 goes with the strong rows, which pass 80 to 8024D0B4, change the
        // state and return 1. With it clear the call gets 30 and the handler returns 0. Bit 0x02
        // keeps the contact flag down.
        uint8_t object_flags;
        uint32_t handled; // v0 of func_8024D998
        uint32_t v0;
        Trace trace;
        // The flag ends at 1 only when the handler returns 0 and the object's bit 0x02 is clear. A
        // contact that was taken, or handled by func_8024D998, leaves it at 0.
        uint8_t flag_after;
    };
    // The rows with 1 and 7 as the result of func_8024D998 both expect v0 to be 1: a nonzero
    // answer counts as handled, and its value is not passed on.
    const Row rows[] = {
        {"F1E0 strong attack", func_8024F1E0, 0xC0, 0x80, 0, 1,
         {"8024C1D8(R,O)", "rumble(5,80)", "8024C51C(O,0xC0)", "8024D72C(R,0xC0)", "8024D130(R,O)",
          "8024D0B4(R,O,80)", "8024DAAC(R)", "sound(0x24348081,M+0x54)", "80253178(R,0x108008A4,0)"},
         0},
        {"F354 strong attack", func_8024F354, 0xC0, 0x80, 0, 1,
         {"8024C1D8(R,O)", "rumble(5,80)", "8024C51C(O,0xC0)", "8024D72C(R,0xC0)", "8024D0B4(R,O,80)",
          "8024DAAC(R)", "sound(0x24348081,M+0x54)", "80253178(R,0x108008A4,0)"},
         0},
        {"F1E0 attack 0x40", func_8024F1E0, 0x40, 0x7F, 0, 0,
         {"8024C1D8(R,O)", "rumble(5,80)", "8024C51C(O,0x40)", "8024D72C(R,0x40)", "8024D0B4(R,O,30)"}, 0},
        {"F1E0 attack 0x41, flag 2", func_8024F1E0, 0x41, 0x02, 0, 0,
         {"8024C1D8(R,O)", "rumble(5,80)", "8024C51C(O,0x41)", "8024D72C(R,0x41)", "8024D0B4(R,O,30)"}, 0},
        {"F1E0 attack 0x80", func_8024F1E0, 0x80, 0x00, 0, 0,
         {"8024C1D8(R,O)", "rumble(5,80)", "8024C51C(O,0x80)", "8024D72C(R,0x80)", "8024D130(R,O)"}, 1},
        {"F354 bit 0x80 is no attack", func_8024F354, 0x80, 0x00, 0, 0, {"8024C1D8(R,O)", "8024D998(R,O)"}, 1},
        {"F354 no attack, handled", func_8024F354, 0x100, 0x00, 1, 1, {"8024C1D8(R,O)", "8024D998(R,O)"}, 0},
        {"F1E0 no attack, handled", func_8024F1E0, 0x300, 0x00, 7, 1, {"8024C1D8(R,O)", "8024D998(R,O)"}, 0},
        {"F1E0 no attack, flag 2", func_8024F1E0, 0, 0xFE, 0, 0, {"8024C1D8(R,O)", "8024D998(R,O)"}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.returns(fn::func_8024C1D8, {r.bits});
        s.returns(fn::func_8024D998, {r.handled});
        s.byte(O + 0x193, r.object_flags);
        EXPECT_EQ(interact(s, r.f, {latches}), r.v0);
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.byte(contact_flag), r.flag_after);
    }
    // 0x20 is an attack, but it has neither bit 0x40 nor bit 0x80, so no bounce call follows the
    // two reactions and the result is 0.
    Scene s; // attacking already: f = 0x20, an attack for both
    s.byte(R + 0x07, 0x04);
    EXPECT_EQ(interact(s, func_8024F354, {latches}), 0u);
    EXPECT_EQ(s.trace(), (Trace{"rumble(5,80)", "8024C51C(O,0x20)", "8024D72C(R,0x20)"}));
}

// Taking the push needs bit 0x04 of O+0x193 and a passed angle test. The contact block matters
// only while state bit 0x800 or 0x20000 is set, so a standing player is pushed even when blocked.
// A refused contact falls back to 8024D578 with -5.
TEST(Group10_124, PushedByAnObjectFacingIt) {
    struct Row {
        const char* what;
        uint32_t state;
        uint16_t block;
        uint8_t flags;
        uint32_t within;
        Trace trace;
    };
    // The angle test is the first call of a full push and runs only once the other conditions
    // hold. The rows refused earlier show 8024D578 alone. Its limit, 0x2AAA, is a sixth of
    // 0x10000.
    const Trace pushed{"8024C0B8(R,O,0x2AAA)", "8024C894(R)", "802521A0(R)", "sound(0x240B8081,M+0x54)",
                       "rumble(5,80)", "state(R,0x20370,0)"};
    const Row rows[] = {
        {"airborne, blocked", 0x00000800, 1, 0x04, 1, {"8024D578(R,O,-5)"}},
        {"on a pole, blocked", 0x00020000, 1, 0x04, 1, {"8024D578(R,O,-5)"}},
        {"airborne, free", 0x00000800, 0, 0x04, 1, pushed},
        {"standing, blocked", 0x0C400201, 1, 0xFF, 1, pushed},
        {"not pushable", 0x0C400201, 0, 0xFB, 1, {"8024D578(R,O,-5)"}},
        {"outside the angle", 0x0C400201, 0, 0x04, 0, {"8024C0B8(R,O,0x2AAA)", "8024D578(R,O,-5)"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(R + 0x0C, r.state);
        s.half(contact_block, r.block);
        s.byte(O + 0x193, r.flags);
        s.returns(fn::func_8024C0B8, {r.within});
        // The upper half of the word must be discarded: 0x00027654 becomes the yaw 0x7654.
        s.word(O + 0xC8, 0x00027654);
        s.half(R + 0x2E, 0x1111);
        s.word(R + 0x80, H);
        // The row has no separate result column; whether the push happens is read from which trace
        // it expects.
        const bool taken = r.trace == pushed;
        EXPECT_EQ(interact(s, func_8024F7A8), taken ? 1u : 0u);
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.half(R + 0x2E), taken ? 0x7654u : 0x1111u);
        EXPECT_EQ(s.word(O + 0x134), taken ? 0x8800u : 0u);
        EXPECT_EQ(s.word(R + 0x80), taken ? O : H);
        EXPECT_EQ(s.word(R + 0x78), taken ? O : 0u);
    }
}

// Speed above 10 gives state 0x100342 with a rumble and 4096 in M+0x10C. Exactly 10 is still slow:
// state 0x100341, no rumble and 0 in that word.
TEST(Group10_124, CaughtWhileAirborneByItsSpeed) {
    struct Row {
        const char* what;
        uint32_t state;
        // Bit 0x10 of this byte refuses the contact, but only while the word at R+0x80 still names
        // the same O. With another pointer there the catch goes ahead, which stops an immediate
        // return to what was just released and nothing else.
        uint8_t previous;
        uint32_t used;
        float speed;
        uint32_t v0;
        Trace trace;
        uint32_t scratch;
    };
    const Row rows[] = {
        {"fast", 0x0100088C, 0, Scene::O, 10.5f, 1,
         {"8024C894(R)", "8024DAAC(R)", "rumble(5,80)", "state(R,0x100342,0)"}, 4096},
        {"slow", 0x0100088C, 0, Scene::O, 10.0f, 1, {"8024C894(R)", "state(R,0x100341,0)"}, 0},
        {"not airborne", 0x0C400201, 0, Scene::O, 20.0f, 0, {}, 0x66},
        {"group 0x0A0", 0x010208B0, 0, Scene::O, 20.0f, 0, {}, 0x66},
        {"just let go of it", 0x0100088C, 0xEF | 0x10, O, 20.0f, 0, {}, 0x66},
        {"just let go of another", 0x0100088C, 0x10, H, 20.0f, 1,
         {"8024C894(R)", "8024DAAC(R)", "rumble(5,80)", "state(R,0x100342,0)"}, 4096},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(R + 0x0C, r.state);
        s.byte(R + 0x11, r.previous);
        s.word(R + 0x80, r.used);
        s.flt(R + 0x54, r.speed);
        s.flt(R + 0x4C, 12.0f);
        s.flt(R + 0x40, 80.0f);
        s.flt(O + 0xA4, 20.5f);
        // 0x66 and 0x67 are markers: a refusal must leave 0x66 in M+0x10C, while a catch
        // overwrites both words.
        s.word(M + 0x10C, 0x66);
        s.word(M + 0x108, 0x67);
        EXPECT_EQ(interact(s, func_8024F8BC), r.v0);
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.word(M + 0x10C), r.scratch);
        if (r.v0 == 1) {
            EXPECT_EQ(s.word(M + 0x108), 0u);
            // Again the player's height less the object's, 80 - 20.5 = 59.5.
            EXPECT_EQ(s.flt(M + 0x110), 59.5f);
            EXPECT_EQ(s.flt(R + 0x54), 0.0f);
            EXPECT_EQ(s.flt(R + 0x4C), 0.0f);
            EXPECT_EQ(s.word(R + 0x78), O);
            EXPECT_EQ(s.word(R + 0x80), O);
        }
    }
}

// The low part of the state must lie from 0x080 to 0x097; 0x078 and 0x098 fall outside. 0x180 is
// refused too, so bit 0x100 counts in the comparison. The time since the stamp must exceed 30, so
// 30 itself is refused and 31 taken.
TEST(Group10_124, TakenByAnObjectOnceThirtyFramesHavePassed) {
    struct Row {
        uint32_t state;
        int32_t since;
        bool taken;
        uint32_t now = 1000;
    };
    // The last row's counter has wrapped past 0x7FFFFFFF since the stamp: the difference wraps too.
    const Row rows[] = {{0x0C400080, 31, true},  {0x0C400097, 40, true},  {0x0C400098, 40, false},
                        {0x0C400078, 40, false}, {0x0C400080, 30, false}, {0x0C400180, 31, false},
                        {0x0C400080, 41, true, 0x80000028}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << r.state << " " << std::dec << r.since);
        Scene s;
        s.word(R + 0x0C, r.state);
        s.word(R + 0x80, H);
        s.word(0x8032D5D4, r.now);
        // The stamp is read from the object at R+0x80 before that word is replaced by O. In the
        // last row it is 0x80000028 - 41 = 0x7FFFFFFF, and the unsigned subtraction here mirrors
        // the wrapping difference.
        s.word(H + 0x110, r.now - static_cast<uint32_t>(r.since));
        EXPECT_EQ(interact(s, func_8024FA60), r.taken ? 1u : 0u);
        const Trace taken{"8024C894(R)", "rumble(5,80)", "802521A0(R)", "state(R,0x4A8,0)"};
        EXPECT_EQ(s.trace(), r.taken ? taken : Trace{});
        EXPECT_EQ(s.word(O + 0x134), r.taken ? 1u : 0u);
        EXPECT_EQ(s.word(R + 0x80), r.taken ? O : H);
    }
}

// A fall counts only below a vertical speed of -55, on floor 0 and outside state 0x108008A4. Above
// 3000 units it returns 1 with the state given in the second argument; above 1150 it costs less
// and returns 0. Both limits are exclusive.
TEST(Group10_124, FallsAbove3000And1150UnitsAndTheirDamage) {
    struct Row {
        const char* what;
        uint32_t state;
        int16_t floor;
        float vy, height;
        uint32_t flags, handled;
        uint32_t v0;
        Trace trace;
        // From the planted 3, a hard fall adds 24, or 16 with flag 0x10. A light one adds 12, or 8
        // with that flag.
        uint8_t damage;
        uint8_t squash;
    };
    const Trace hard{"rumble(5,80)", "8027F590(9)", "sound(0x240AFF81,M+0x54)", "80253178(R,0x20460,0x4)"};
    const Trace light{"80251BD4(R)", "rumble(5,80)", "8027F590(9)", "sound(0x240AFF81,M+0x54)"};
    // Flags 0xFFEF still give the full 27, so flag 0x04, which cancels damage in func_8024D8B0,
    // has no effect here. The NaN row expects no damage: a comparison with NaN is false, and a
    // negated form of the speed test would let it through.
    const Row rows[] = {
        {"above 3000", 0x010208B0, 0, -55.5f, 3000.5f, 0, 0, 1, hard, 27, 0},
        {"above 3000, light", 0x010208B0, 0, -60.0f, 4000.0f, 0x10, 0, 1, hard, 19, 0},
        {"above 3000, every flag but 0x10", 0x010208B0, 0, -60.0f, 4000.0f, 0xFFEF, 0, 1, hard, 27, 0},
        {"3000", 0x010208B0, 0, -60.0f, 3000.0f, 0, 0, 0, light, 15, 30},
        {"1150.5, light", 0x010208B0, 0, -60.0f, 1150.5f, 0xFFFF, 0, 0, light, 11, 30},
        {"taken over", 0x010208B0, 0, -60.0f, 2000.0f, 0, 1, 0, {"80251BD4(R)"}, 3, 0},
        {"1150", 0x010208B0, 0, -60.0f, 1150.0f, 0, 0, 0, {}, 3, 0},
        {"slow", 0x010208B0, 0, -55.0f, 4000.0f, 0, 0, 0, {}, 3, 0},
        {"speed not comparable", 0x010208B0, 0, std::nanf(""), 4000.0f, 0, 0, 0, {}, 3, 0},
        {"soft floor", 0x010208B0, 1, -90.0f, 4000.0f, 0, 0, 0, {}, 3, 0},
        {"spinning", 0x108008A4, 0, -90.0f, 4000.0f, 0, 0, 0, {}, 3, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(R + 0x0C, r.state);
        s.half(F, static_cast<uint16_t>(r.floor));
        s.flt(R + 0x4C, r.vy);
        s.flt(R + 0x40, -500.0f);
        // The height is the difference between the words at +0xBC and +0x40. Starting both from
        // -500 shows that neither is used alone.
        s.flt(R + 0xBC, -500.0f + r.height);
        s.word(R + 0x04, r.flags);
        s.byte(R + 0xB2, 3);
        // A nonzero answer from func_80251BD4 ends the light case without damage or rumble. The
        // hard case never asks it.
        s.returns(fn::func_80251BD4, {r.handled});
        EXPECT_EQ(s.run_v0(func_8026A224, {R, 0x00020460}), r.v0);
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.byte(R + 0xB2), r.damage);
        EXPECT_EQ(s.byte(R + 0xB4), r.squash);
    }
}

// The landing test is asked first. If it accepts, the handler adds bit 0x10000 to the word at
// R+0x08, changes state and rumbles; otherwise the answer of func_8026A224 becomes the result.
TEST(Group10_124, LandingTakenByTheLandingTestOrTheFallDamage) {
    {
        Scene s;
        s.returns(fn::func_8026A494, {1});
        s.word(R + 0x08, 0x21);
        EXPECT_EQ(s.run_v0(func_8026A598, {R, 0x00020461}), 1u);
        EXPECT_EQ(s.trace(), (Trace{"8026A494(R)", "sound(0x240BD081,M+0x54)", "80253178(R,0x2033C,0)",
                                    "rumble(5,80)"}));
        // The bit is added to what was there: 0x21 becomes 0x10021.
        EXPECT_EQ(s.word(R + 0x08), 0x10021u);
    }
    for (float height : {4000.0f, 100.0f}) {
        Scene s;
        s.flt(R + 0x4C, -80.0f);
        s.flt(R + 0xBC, height);
        EXPECT_EQ(s.run_v0(func_8026A598, {R, 0x00020461}), height > 3000 ? 1u : 0u);
        // Entry 0 is the landing test, so entry 1 must be the fall-damage call, with the state
        // argument handed on unchanged.
        EXPECT_EQ(s.trace()[1], "8026A224(R,0x20461)");
    }
}

// One handler makes the move, branches on its outcome and returns that outcome unchanged, even for
// 5 and 7, which do nothing more.
TEST(Group10_124, AirborneStepByTheMovementOutcome) {
    struct Row {
        const char* what;
        uint32_t outcome;
        std::function<void(Scene&)> setup;
        // Holds only what follows the two opening calls; the loop puts those in front.
        Trace after_move;
        std::function<void(Scene&)> check;
    };
    // A half turn adds 0x8000: 0x1234 becomes 0x9234. Two of the rows capture this lambda by
    // reference, so it must be declared before them.
    auto yaw_flipped = [](Scene& s) { EXPECT_EQ(s.half(R + 0x2E), 0x9234u); };
    // At the wall, speed up to 16 only stops the player. Above that it rumbles, reflects and turns
    // by 0x8000. With a wall pointer the state becomes 0x8A7; without one, a speed below 38 gives
    // -8 and 0x10208B6, and 38 or more gives 0x10208B0 and sets bit 0x2 at R+0x08.
    const Row rows[] = {
        {"in the air", 0, {}, {"anim(R,0xC1)"}, {}},
        {"landed, bounced", 1, [](Scene& s) { s.returns(fn::func_8026A494, {1}); },
         {"8026A494(R)", "sound(0x240BD081,M+0x54)", "80253178(R,0x2033C,0)", "rumble(5,80)"}, {}},
        {"landed", 1, {}, {"8026A494(R)", "8026A224(R,0x20460)", "state(R,0x4000478,0)"},
         [](Scene& s) { EXPECT_EQ(s.word(R + 0x0C), 0x04000478u); }},
        {"landed hard", 1,
         [](Scene& s) {
             // A speed below -55 and a 5000-unit drop make the fall damage return 1, so the
             // ordinary landing state 0x4000478 is not entered.
             s.flt(R + 0x4C, -80.0f);
             s.flt(R + 0xBC, 5000.0f);
         },
         {"8026A494(R)", "8026A224(R,0x20460)", "rumble(5,80)", "8027F590(9)", "sound(0x240AFF81,M+0x54)",
          "80253178(R,0x20460,0x4)"},
         {}},
        {"wall, slow", 2, [](Scene& s) { s.flt(R + 0x54, 16.0f); }, {"anim(R,0xC1)", "speed(R,0)"},
         [](Scene& s) { EXPECT_EQ(s.half(R + 0x2E), 0x1234u); }},
        {"wall, bounce off it", 2,
         [](Scene& s) {
             s.flt(R + 0x54, 16.5f);
             s.word(R + 0x60, Scene::W);
             // With a wall the reaction sets the yaw from the wall's normal.
             s.on(fn::func_802552FC, [](uint8_t* rdram, velkor_context* ctx) {
                 // Only a nonzero pointer at R+0x60 changes the yaw. The handler adds its half
                 // turn after this call, so 0x4567 + 0x8000 = 0xC567 is expected; the opposite
                 // order would leave 0x4567.
                 if (lw(rdram, gpr(ctx, reg::a0) + 0x60) != 0) {
                     sh(rdram, gpr(ctx, reg::a0) + 0x2E, 0x4567);
                 }
             });
         },
         {"anim(R,0xC1)", "rumble(5,40)", "802552FC(R,0)", "state(R,0x8A7,0)"},
         [](Scene& s) { EXPECT_EQ(s.half(R + 0x2E), 0xC567u); }},
        {"wall gone, slower than 38", 2,
         [](Scene& s) {
             s.flt(R + 0x54, 37.5f);
             // A rising speed is cut to zero when the player falls away from the wall. The fast
             // row starts at -3 and expects it to be kept.
             s.flt(R + 0x4C, 3.0f);
         },
         {"anim(R,0xC1)", "rumble(5,40)", "802552FC(R,0)", "speed(R,-8)", "state(R,0x10208B6,0)"},
         [&](Scene& s) {
             yaw_flipped(s);
             EXPECT_EQ(s.flt(R + 0x4C), 0.0f);
         }},
        {"wall gone, fast", 2,
         [](Scene& s) {
             s.flt(R + 0x54, 38.0f);
             s.flt(R + 0x4C, -3.0f);
         },
         {"anim(R,0xC1)", "rumble(5,40)", "802552FC(R,0)", "state(R,0x10208B0,0)"},
         [&](Scene& s) {
             yaw_flipped(s);
             EXPECT_EQ(s.flt(R + 0x4C), -3.0f);
             EXPECT_EQ(s.word(R + 0x08), 0x2u);
         }},
        {"ledge", 3, {}, {"anim(R,0x33)", "80253178(R,0x800034B,0)"}, {}},
        {"hang", 4, {}, {"state(R,0x8200348,0)"}, {}},
        {"outcome 5", 5, {}, {}, {}},
        {"bounce off", 6, {}, {"8026A12C(R)"}, {}},
        {"outcome 7", 7, {}, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.half(R + 0x2E, 0x1234);
        s.flt(R + 0x54, 20.0f);
        s.returns(fn::func_80256B24, {r.outcome});
        // The row's setup runs after the defaults, so its speed replaces the 20.0. An empty
        // std::function must not be called, as it would throw, hence this test and the one for
        // check.
        if (r.setup) {
            r.setup(s);
        }
        // The arguments are the landing state, the animation and the flags handed to the move;
        // 0x04000478, 0xC1 and 3 each reappear in the traces.
        EXPECT_EQ(s.run_v0(func_8026B444, {R, 0x04000478, 0xC1, 3}), r.outcome);
        Trace t{"8026AA48(R)", "move(R,0x3)"};
        t.insert(t.end(), r.after_move.begin(), r.after_move.end());
        EXPECT_EQ(s.trace(), t);
        if (r.check) {
            r.check(s);
        }
    }
}

// Pending damage or healing moves health by 0x40 per call and replaces the slow changes. Without
// either, moving costs 4, being underwater costs 1, or 3 in cold water, and being near the surface
// restores 0x1A. The results are capped at 0x880, and a result below 0x100 becomes 0xFF.
TEST(Group10_124, HealthDrainsAndHealsByTheState) {
    struct Row {
        const char* what;
        uint32_t state;
        uint8_t input, flags, spared, damage, healing;
        int16_t terrain, height;
        float y;
        int16_t health, after;
    };
    // The depth limit is 140 below the height word: with 500, y = 359.5 drains and 360.0 heals.
    // Terrain 0xFA counts as cold, like 2, so only its low bits matter. 0x120 - 0x40 = 0xE0
    // becomes 0xFF, and 0x850 + 0x40 = 0x890 becomes 0x880. One damage and one healing cancel out,
    // but both are used up.
    const Row rows[] = {
        {"in the water, moving", 0x0C002000, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x500, 0x4FC},
        {"in the water, moving, spared", 0x0C002000, 0x01, 0, 1, 0, 0, 0, 0, 0, 0x500, 0x500},
        {"in the water, moving, attacking", 0x0C002000, 0x01, 0x04, 0, 0, 0, 0, 0, 0, 0x500, 0x500},
        {"underwater at depth", 0x0C002000, 0, 0, 0, 0, 0, 0, 500, 359.5f, 0x500, 0x4FF},
        {"underwater in cold water", 0x0C002000, 0, 0, 0, 0, 0, 0xFA, 500, 400.0f, 0x500, 0x4FD},
        {"underwater, spared", 0x0C002000, 0, 0, 1, 0, 0, 2, 500, 100.0f, 0x500, 0x500},
        {"near the surface", 0x0C002000, 0, 0, 0, 0, 0, 0, 500, 360.0f, 0x500, 0x51A},
        {"state 0x1000 moving", 0x0C003000, 0x01, 0, 0, 0, 0, 0, 500, 400.0f, 0x500, 0x500},
        {"on land", 0x0C400201, 0x01, 0, 0, 0, 0, 0, 500, 400.0f, 0x500, 0x4FC},
        {"on land, still", 0x0C400201, 0xFE, 0, 0, 0, 0, 0, 500, 400.0f, 0x500, 0x500},
        {"pending damage", 0x0C400201, 0x01, 0, 0, 2, 0, 0, 0, 0, 0x500, 0x4C0},
        {"pending healing", 0x0C002000, 0, 0, 0, 0, 3, 0, 500, 360.0f, 0x500, 0x540},
        {"both", 0x0C400201, 0, 0, 0, 1, 1, 0, 0, 0, 0x500, 0x500},
        {"healed to full", 0x0C400201, 0, 0, 0, 0, 1, 0, 0, 0, 0x850, 0x880},
        {"drained to out", 0x0C400201, 0, 0, 0, 1, 0, 0, 0, 0, 0x120, 0xFF},
        {"drained to 0x100", 0x0C400201, 0, 0, 0, 1, 0, 0, 0, 0, 0x140, 0x100}, // not below 0x100: kept
        {"out already", 0x0C400201, 0x01, 0, 0, 1, 1, 0, 0, 0, 0xFF, 0xFF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(R + 0x0C, r.state);
        s.byte(R + 0x02, r.input);
        s.byte(R + 0x07, r.flags);
        s.byte(no_damage, r.spared);
        s.byte(R + 0xB2, r.damage);
        s.byte(R + 0xB3, r.healing);
        s.half(Scene::Q + 0x02, static_cast<uint16_t>(r.terrain));
        s.half(R + 0x76, static_cast<uint16_t>(r.height));
        s.flt(R + 0x40, r.y);
        s.half(R + 0xAE, static_cast<uint16_t>(r.health));
        s.run(func_80254060, {R});
        EXPECT_EQ(s.shalf(R + 0xAE), r.after);
        // Below 0x100 nothing moves: health stays, and the pending counters are not consumed.
        // Otherwise each nonzero counter drops by one per call.
        const bool counted = r.health >= 0x100;
        EXPECT_EQ(s.byte(R + 0xB2), counted && r.damage > 0 ? r.damage - 1 : r.damage);
        EXPECT_EQ(s.byte(R + 0xB3), counted && r.healing > 0 ? r.healing - 1 : r.healing);
    }
}

// The sound plays on each call while health is under 0x300 and the state group is 0x0C0. The
// rumble is tried only when the countdown is 0, and the countdown is cleared as soon as those
// conditions fail.
TEST(Group10_124, LowHealthRumblesEvery36FramesOnlyWhenIdle) {
    struct Row {
        const char* what;
        uint32_t state;
        int16_t health;
        uint32_t countdown;
        int16_t frames_left; // of a running rumble
        bool sound, rumble;
        uint32_t countdown_after;
    };
    // In the busy row the countdown restarts at 36 although no rumble is sent, so the attempt is
    // dropped and not retried on the next call. The counting row stays at 5: this function tests
    // the countdown but does not lower it.
    const Row rows[] = {
        {"stationary, low, idle", 0x0C0000C0, 0x2FF, 0, 0, true, true, 36},
        {"stationary, low, counting", 0x0C0000C0, 0x2FF, 5, 0, true, false, 5},
        {"stationary, low, busy", 0x0C0000C0, 0x2FF, 0, 4, true, false, 36},
        {"stationary, 0x300", 0x0C0000C0, 0x300, 5, 0, false, false, 0},
        {"moving, low", 0x0C000080, 0x2FF, 5, 0, false, false, 0},
        {"stationary group with other bits", 0x0C0001C0, 0x1FF, 5, 0, false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(R + 0x0C, r.state);
        s.half(R + 0xAE, static_cast<uint16_t>(r.health));
        s.word(cooldown, r.countdown);
        s.half(0x80877E30, static_cast<uint16_t>(r.frames_left));
        s.run(func_80254060, {R});
        Trace t;
        if (r.sound) {
            t.push_back("sound(0x1C180001,L)");
        }
        // The idle question is asked only when the countdown has run out, so the counting row has
        // no such call.
        if (r.sound && r.countdown == 0) {
            t.push_back("80801A9C()");
        }
        if (r.rumble) {
            t.push_back("rumble(3,30)");
        }
        EXPECT_EQ(s.trace(), t);
        EXPECT_EQ(s.word(cooldown), r.countdown_after);
    }
    // The state is still the stationary group here, so it is the health, not the state, that
    // silences the sound and clears the countdown.
    Scene s; // healed to full: the countdown is cleared
    s.half(R + 0xAE, 0x880);
    s.byte(R + 0xB3, 1);
    s.word(cooldown, 7);
    s.word(R + 0x0C, 0x0C0000C0);
    s.run(func_80254060, {R});
    EXPECT_EQ(s.word(cooldown), 0u);
    EXPECT_TRUE(s.trace().empty());
}

// The group is bits 6 to 8 of the state: 0x0C400201 gives 0 and 0x010208B0 gives 2. A handler that
// returns nonzero asks for another round, and the state is read again before the next dispatch.
TEST(Group10_124, PlayerUpdateRunsTheHandlersOfTheStateGroupUntilOneKeepsTheState) {
    Scene s;
    s.word(R + 0x0C, 0x0C400201); // group 0
    s.half(M + 0x02, 0x00FF);
    s.word(M + 0x134, 0x99);
    s.word(R + 0x08, 0x40000);
    // Group 0 changes to a group-2 state and asks again; group 2 keeps it.
    s.on(fn::func_80263898, [](uint8_t* rdram, velkor_context* ctx) {
        // Changing the state inside the handler shows that the second round uses the new group. A
        // loop that kept the first group would call the same handler again.
        sw(rdram, R + 0x0C, 0x010208B0);
        set_gpr(ctx, reg::v0, 1);
    });
    // The result is the event word from R+0x08. Its bit 0x40000 also causes the rumble that ends
    // the trace.
    EXPECT_EQ(s.run_v0(func_80254830, {M}), 0x40000u);
    EXPECT_EQ(s.trace(), (Trace{"80254338(R)", "80253D58(R)", "802507FC(R)", "802503F0(R)", "80263898(R)",
                                "8026FB04(R)", "80254390(R)", "80253588(R)", "80253EC0(R)", "80254060(R)",
                                "802542B4(R)", "80254588(R)", "80249070()", "rumble(5,80)"}));
    // Bit 0x10 is cleared and the remaining bits are kept: 0xFF becomes 0xEF.
    EXPECT_EQ(s.half(M + 0x02), 0x00EFu);
    EXPECT_EQ(s.word(M + 0x134), 0u);
}

TEST(Group10_124, PlayerUpdateDispatchesEveryGroupAndStopsAtGroupSeven) {
    const fn::Id handlers[] = {fn::func_80263898, fn::func_80269954, fn::func_8026FB04, fn::func_8027499C,
                               fn::func_8025D798, fn::func_802605D0, fn::func_80275FE0};
    for (uint32_t group = 0; group < 8; ++group) {
        SCOPED_TRACE(group);
        Scene s;
        // The group goes into bits 6 to 8, and the low six bits are all set so that a shift or
        // mask that is too wide would pick another handler.
        s.word(R + 0x0C, 0x0C400000 | (group << 6) | 0x3F);
        s.run_v0(func_80254830, {M});
        const auto all = s.trace();
        // Four preparation calls come first, so index 4 is the handler, or the first call after
        // the dispatch when the group has none.
        const std::string fifth = all.size() > 4 ? all[4] : "";
        if (group < 7) {
            EXPECT_EQ(s.calls(handlers[group]).size(), 1u);
            EXPECT_EQ(fifth, gvda::testing::describe(s.calls(handlers[group])[0]));
        } else {
            // Group 7 has no handler; the loop ends at once and the remaining steps still run.
            EXPECT_EQ(fifth, "80254390(R)");
        }
    }
}

// A zero state ends the update before its first call and leaves M+0x02 untouched.
TEST(Group10_124, PlayerUpdateWithoutAStateOrAFloor) {
    {
        Scene s;
        s.word(R + 0x0C, 0);
        s.half(M + 0x02, 0x10);
        EXPECT_EQ(s.run_v0(func_80254830, {M}), 0u);
        EXPECT_TRUE(s.trace().empty());
        EXPECT_EQ(s.half(M + 0x02), 0x10u);
    }
    {
        Scene s;
        s.word(R + 0x0C, 0x0C400201);
        // A zero pointer here stops the update after the four preparation calls. The result is
        // then 0 and not the event word, although 0x12 was planted and would otherwise rumble.
        s.word(R + 0x68, 0);
        s.word(R + 0x08, 0x12);
        EXPECT_EQ(s.run_v0(func_80254830, {M}), 0u);
        EXPECT_EQ(s.trace(), (Trace{"80254338(R)", "80253D58(R)", "802507FC(R)", "802503F0(R)"}));
    }
}

TEST(Group10_124, PlayerUpdateFloorEffectsEventRumbleAndHeldObjectPulse) {
    struct Row {
        const char* what;
        int16_t floor;
        uint32_t events;
        uint32_t held_behaviour; // 0: nothing held
        Trace tail;
    };
    // Event bits 0x2, 0x10 and 0x40000 each rumble; 0xFFFBFFED sets all other bits and does not.
    // The held object pulses only when its word equals 0x13003174 converted: 0x00100000 + 0x3174
    // gives 0x80103174.
    const Row rows[] = {
        {"flowing floor", 0x2C, 0, 0, {"802AE4C0(0,-30208)", "sound(0x40108001,M+0x54)", "80249070()"}},
        {"deep floor", 0x38, 0, 0, {"802AE4C0(1,0)", "sound(0x40108001,M+0x54)", "80249070()"}},
        {"plain floor, event 0x2", 0x01, 0x2, 0, {"80249070()", "rumble(5,80)"}},
        {"event 0x10", 0x01, 0x10, 0, {"80249070()", "rumble(5,80)"}},
        {"other events", 0x01, 0xFFFBFFED, 0, {"80249070()"}},
        {"holding the humming object", 0x01, 0, 0x80103174, {"80249070()", "80277F50(0x13003174)", "pulse()"}},
        {"holding another object", 0x01, 0, 0x80103175, {"80249070()", "80277F50(0x13003174)"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        plant_segment(s, 0x13, 0x00100000);
        s.word(R + 0x0C, 0x0C400201);
        s.half(F, static_cast<uint16_t>(r.floor));
        // The low byte 0x8A becomes a direction by moving up eight bits: 0x8A00 is -30208 as a
        // signed halfword. The deep floor ignores it and passes 0.
        s.half(F + 0x02, 0x1A8A); // byte +0x03 = 0x8A
        s.word(R + 0x08, r.events);
        if (r.held_behaviour != 0) {
            s.word(R + 0x7C, H);
            s.word(H + 0x20C, r.held_behaviour);
        }
        s.run_v0(func_80254830, {M});
        const Trace all = s.trace();
        // Skips four preparation calls, one handler and six later steps. This holds only while the
        // handler keeps the state; a second round would shift the tail by one.
        const Trace tail(all.begin() + 11, all.end());
        EXPECT_EQ(tail, r.tail);
    }
}

// Called directly, the function makes the same calls as the end of the player update. With no
// event and nothing held it does not even convert the address.
TEST(Group10_124, EventRumbleAsAFunctionOfItsOwn) {
    Scene s;
    plant_segment(s, 0x13, 0x00100000);
    s.word(R + 0x08, 0x00040000);
    s.word(R + 0x7C, H);
    s.word(H + 0x20C, 0x80103174);
    s.run(func_808027E0, {R});
    EXPECT_EQ(s.trace(), (Trace{"rumble(5,80)", "80277F50(0x13003174)", "pulse()"}));
    Scene quiet;
    quiet.run(func_808027E0, {R});
    EXPECT_TRUE(quiet.trace().empty());
}

namespace {

constexpr uint32_t scene_record = Scene::V;
constexpr uint32_t request = 0x80317000;

// A scene with a warp request at `request` of bytes b0-b3.
void plant_warp(Scene& s, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    // The warp needs a current record with a nonzero word at +0x18, a nonzero pointer at R+0x68, a
    // request, and a nonzero first byte in it. This sets up the record and the request; the
    // refusal scenes below then take away one condition each.
    s.word(0x8032DDCC, scene_record);
    s.word(scene_record + 0x18, 1);
    s.h.rdram.write(request, {b0, b1, b2, b3});
    s.returns(fn::func_8024A7B4, {request});
}

} // namespace

// The request is copied to a local before it is used, which is why two calls are traced with
// "local" as their argument. The long rumble comes last, and the decay call must follow it to
// apply to the same request.
TEST(Group10_124, WarpRequestRumblesStronglyAndCopiesTheRequest) {
    Scene s;
    plant_warp(s, 0x0A, 0x05, 0x07, 0x09);
    s.returns(fn::func_8027A718, {0xFFFFFFC3});
    std::vector<std::vector<uint8_t>> seen;
    // The four bytes are read during the call because they lie on the stack of the running
    // function and may be overwritten once it returns.
    s.on(fn::func_8027A6B0, [&](uint8_t*, velkor_context* ctx) { seen.push_back(s.h.rdram.read(gpr(ctx, reg::a0), 4)); });
    s.half(M + 0x02, 0x0033);
    s.run(func_8024A85C, {}, {{0x8032D944, 1}});
    EXPECT_EQ(s.trace(), (Trace{"8024A7B4()", "8027A718(local)", "8024A700(0x5,0x7,0x9,0)", "8027A6B0(local)",
                                "8027B35C(1,30,255,255,255,45)", "8024B798(0x4A,0x8024B390)", "state(R,0x1300,0)",
                                "sound(0x701EFF81,L)", "8024922C(0x18E)", "rumble(80,70)", "decay(1)"}));
    EXPECT_EQ(seen, (std::vector<std::vector<uint8_t>>{{0x0A, 0x05, 0x07, 0x09}}));
    // Only the low byte of the planted result 0xFFFFFFC3 is stored.
    EXPECT_EQ(s.byte(0x8032D944), 0xC3u);
    EXPECT_EQ(s.half(M + 0x02), 0x0032u);
    // The decay call shows up as the last entry, 1; the other rumbles checked this way leave 0
    // there.
    EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 70, 80, 1}));
}

TEST(Group10_124, WarpRequestWithoutTheByteStoreOrNotTaken) {
    {
        Scene s;
        // Bit 0x80 of the second byte skips the func_8027A718 call and its byte store, and is
        // removed before use: 0x85 is passed on as 5. The warp call therefore moves up to index 1.
        plant_warp(s, 0x0A, 0x85, 0x07, 0x09);
        s.run(func_8024A85C, {});
        EXPECT_EQ(s.trace()[1], "8024A700(0x5,0x7,0x9,0)");
    }
    {
        Scene s;
        // A zero first byte means no warp, even though the request pointer itself is valid.
        plant_warp(s, 0x00, 0x05, 0x07, 0x09);
        s.run(func_8024A85C, {});
        EXPECT_EQ(s.trace(), (Trace{"8024A7B4()"}));
    }
    {
        Scene s;
        plant_warp(s, 0x0A, 0x05, 0x07, 0x09);
        // This sets bit 0x1000 of the state word. The request is still looked up, but a different
        // function is called and the warp sequence does not start.
        s.byte(R + 0x0E, 0x10);
        s.run(func_8024A85C, {});
        EXPECT_EQ(s.trace(), (Trace{"8024A7B4()", "80248FEC()"}));
    }
    {
        Scene s;
        plant_warp(s, 0x0A, 0x05, 0x07, 0x09);
        s.returns(fn::func_8024A7B4, {0});
        s.run(func_8024A85C, {});
        EXPECT_EQ(s.trace(), (Trace{"8024A7B4()"}));
    }
    {
        Scene s;
        plant_warp(s, 0x0A, 0x05, 0x07, 0x09);
        // This is tested before the lookup, so not even func_8024A7B4 is called. The same goes for
        // the zero pointer at R+0x68 in the next scene.
        s.word(scene_record + 0x18, 0);
        s.run(func_8024A85C, {});
        EXPECT_TRUE(s.trace().empty());
    }
    {
        Scene s;
        plant_warp(s, 0x0A, 0x05, 0x07, 0x09);
        s.word(R + 0x68, 0);
        s.run(func_8024A85C, {});
        EXPECT_TRUE(s.trace().empty());
    }
}

// Six steps run first in each row. A warp request of 1 then selects mode 4, a nonzero timer mode
// 3, and otherwise func_802496B8 decides about the return to play, where the pak is initialised
// before mode 2 is set.
TEST(Group10_124, LevelUpdateInitialisesTheRumblePakAgainOnReturnToPlay) {
    struct Row {
        const char* what;
        std::function<void(Scene&)> setup;
        Trace tail; // after func_8024AEDC
    };
    const Row rows[] = {
        {"back to play",
         [](Scene& s) { s.returns(fn::func_802496B8, {1}); },
         {"802496B8()", "80248C58(1)", "80801BD0()", "80249764(2)"}},
        {"still paused", {}, {"802496B8()"}},
        {"warp request 1", [](Scene& s) { s.byte(0x8033B248, 1); }, {"80249764(4)"}},
        {"warp request 2", [](Scene& s) { s.byte(0x8033B248, 2); }, {"802496B8()"}},
        {"mode timer", [](Scene& s) { s.half(0x8033B23C, 1); }, {"80249764(3)"}},
        {"interaction mode", [](Scene& s) { s.half(0x8033B238, 2); }, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        // The warp step has its own tests above. An empty replacement keeps its inner calls out of
        // this trace, while the call itself is still recorded.
        s.on(fn::func_8024A85C, [](uint8_t*, velkor_context*) {});
        s.half(0x8033C848, 0x0101);
        if (r.setup) {
            r.setup(s);
        }
        EXPECT_EQ(s.run_v0(func_8024B3E4, {}, {{0x8033C848, 2}}), 0u);
        Trace t{"8024A124()", "8024A374()", "8027B164()", "8024B13C()", "8024A85C()", "8024AEDC()"};
        t.insert(t.end(), r.tail.begin(), r.tail.end());
        EXPECT_EQ(s.trace(), t);
        // Only the return to play has four calls in its tail, so the length tells which row must
        // set bit 0x8000: 0x0101 becomes 0x8101.
        EXPECT_EQ(s.half(0x8033C848), r.tail.size() == 4 ? 0x8101u : 0x0101u);
    }
}

// While the hold flag is set, a button check comes before the six usual steps. Button 0x80 in
// level 0x1B leads to 0x19; button 0x1000 leads to 0x16, but only with no transition and no kind
// set.
TEST(Group10_124, LevelUpdateWhileRumbleIsHeldAndItsCounters) {
    struct Row {
        const char* what;
        uint16_t buttons, level;
        uint8_t transition;
        uint16_t kind;
        Trace head;
    };
    // The second row has both buttons down in level 0x1C and still gets 0x16, so the 0x80 answer
    // depends on the level. The last row, 0x2F7F, has many other buttons down but neither of these
    // two.
    const Row rows[] = {
        {"button 0x80", 0x0080, 0x1B, 0, 0, {"8027A8B0()", "8024A9CC(R,0x19)"}},
        {"button 0x80, other level", 0x1080, 0x1C, 0, 0, {"8027A8B0()", "8024A9CC(R,0x16)"}},
        {"button 0x1000", 0x1000, 0x1B, 0, 0, {"8027A8B0()", "8024A9CC(R,0x16)"}},
        {"button 0x1000 in a transition", 0x1000, 0x1B, 1, 0, {"8027A8B0()"}},
        {"button 0x1000 with a kind", 0x1000, 0x1B, 0, 1, {"8027A8B0()"}},
        {"no button", 0x2F7F, 0x1B, 0, 0, {"8027A8B0()"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.on(fn::func_8024A85C, [](uint8_t*, velkor_context*) {});
        s.word(hold_flag, 1);
        s.word(0x8032D5E4, Scene::I);
        // The buttons are read through the pointer at 0x8032D5E4, from the halfword at +0x12 of
        // what it names.
        s.half(Scene::I + 0x12, r.buttons);
        s.half(0x8032DDF8, r.level);
        s.byte(0x8033BAB0, r.transition);
        s.half(0x8033B252, r.kind);
        s.half(0x8033B238, 1);
        s.run_v0(func_8024B3E4, {});
        Trace t = r.head;
        t.insert(t.end(), {"8024A124()", "8024A374()", "8027B164()", "8024B13C()", "8024A85C()", "8024AEDC()"});
        EXPECT_EQ(s.trace(), t);
    }
    struct Count {
        uint8_t active;
        int16_t before, after;
    };
    // The counter stops at 0x464F instead of passing it, and stands still while the active byte is
    // 0.
    for (const Count& c : {Count{1, 0x464E, 0x464F}, Count{1, 0x464F, 0x464F}, Count{0, 0x10, 0x10}}) {
        Scene s;
        s.on(fn::func_8024A85C, [](uint8_t*, velkor_context*) {});
        s.byte(0x8033B25E, c.active);
        s.half(0x8033B26C, static_cast<uint16_t>(c.before));
        s.word(0x8032DDCC, scene_record);
        s.word(scene_record + 0x24, 0x80345678);
        s.half(0x8033B238, 1);
        s.run_v0(func_8024B3E4, {}, {{0x8033B26C, 2}});
        EXPECT_EQ(s.shalf(0x8033B26C), c.after);
        // Filtered to the one function that concerns the record, which must receive the word at
        // +0x24 unchanged.
        EXPECT_EQ(s.trace({fn::func_802868F8}), (Trace{"802868F8(0x80345678)"}));
    }
}

// A nonzero byte at 0x8033B248 selects an arrival path, where the byte at 0x8033B24B picks one of
// two calls: 0xF7 is ordinary, 0xF8 and 0xFF are special. Otherwise the level is set up afresh.
// The rumble pak is initialised in each row except those with the hold flag set.
TEST(Group10_124, LevelStartPathsAndTheRumblePak) {
    constexpr uint32_t level_vars = 0x8033B23C;
    struct Row {
        const char* what;
        std::function<void(Scene&)> setup;
        Trace trace;
        uint32_t state;
    };
    const Trace head{"80249764(0)"};
    // Takes its argument by value and puts the opening mode call in front, since each path starts
    // by setting mode 0.
    auto with = [&](Trace body) {
        Trace t = head;
        t.insert(t.end(), body.begin(), body.end());
        return t;
    };
    auto scene_on = [](Scene& s) {
        s.word(0x8032DDCC, scene_record);
        s.word(scene_record + 0x24, 0x80345678);
        // Both halfwords are passed on sign-extended: 0x0021 stays 0x21, while 0xFFF0 arrives as
        // 0xFFFFFFF0.
        s.half(scene_record + 0x36, 0x0021);
        s.half(scene_record + 0x38, 0xFFF0);
        // The save file question gets 1 for a stored 2, again one less than the number in memory.
        s.half(0x8032DDF4, 2);
    };
    // State 0x0C400201 follows a saved file or a demo, and 0x04001301 a new file, which also gets
    // its own fade and the extra call at the end. A demo does not ask about the file. A zero state
    // stays zero, and the debug row skips two set-up calls and the state change.
    const Row rows[] = {
        {"saved file",
         [&](Scene& s) {
             scene_on(s);
             s.returns(fn::func_80279E44, {1});
         },
         with({"8027AFBC()", "80254B20()", "80286F68(0x80345678)", "80279E44(1)", "state(R,0xC400201,0)",
               "8027B1A0(8,16,255,255,255)", "80249178(0x21,0xFFFFFFF0,0)", "80801BD0()"}),
         0x0C400201},
        {"new file",
         [&](Scene& s) { scene_on(s); },
         with({"8027AFBC()", "80254B20()", "80286F68(0x80345678)", "80279E44(1)", "state(R,0x4001301,0)",
               "8027B1A0(0,90,255,255,255)", "80249178(0x21,0xFFFFFFF0,0)", "80801BD0()", "8032174C(2,0x330)"}),
         0x04001301},
        {"demo playing",
         [&](Scene& s) {
             scene_on(s);
             s.word(hold_flag, 1);
         },
         with({"8027AFBC()", "80254B20()", "80286F68(0x80345678)", "state(R,0xC400201,0)",
               "8027B1A0(8,16,255,255,255)"}),
         0x0C400201},
        {"no state yet",
         [&](Scene& s) {
             scene_on(s);
             s.word(R + 0x0C, 0);
         },
         with({"8027AFBC()", "80254B20()", "80286F68(0x80345678)", "8027B1A0(8,16,255,255,255)",
               "80249178(0x21,0xFFFFFFF0,0)", "80801BD0()"}),
         0},
        {"debug byte",
         [&](Scene& s) {
             scene_on(s);
             s.byte(no_damage, 1);
             s.byte(0x8033B4BC, 0x80);
         },
         with({"80286F68(0x80345678)", "8027B1A0(8,16,255,255,255)", "80249178(0x21,0xFFFFFFF0,0)",
               "80801BD0()"}),
         0x0C400203},
        {"no scene", [](Scene& s) { s.byte(0x8033B4BC, 0x7F); },
         with({"8027AFBC()", "80254B20()", "8027B1A0(8,16,255,255,255)", "80801BD0()"}), 0x0C400203},
        {"warp arrival", [](Scene& s) { s.byte(0x8033B248, 1); s.byte(0x8033B24B, 0xF7); },
         with({"8024A18C()", "80801BD0()"}), 0x0C400203},
        {"special arrival", [](Scene& s) { s.byte(0x8033B248, 1); s.byte(0x8033B24B, 0xF8); },
         with({"8024A1D8()", "80801BD0()"}), 0x0C400203},
        {"special arrival in a demo",
         [](Scene& s) {
             s.byte(0x8033B248, 1);
             s.byte(0x8033B24B, 0xFF);
             s.word(hold_flag, 1);
             // The last call depends on the state, not on the path: 0x04001301 brings it here
             // without a new file, and even while the hold flag suppresses the pak.
             s.word(R + 0x0C, 0x04001301);
         },
         with({"8024A1D8()", "8032174C(2,0x330)"}), 0x04001301},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        // Differs from both states the function can set, so a row expecting 0x0C400203 proves that
        // no change was made.
        s.word(R + 0x0C, 0x0C400203);
        // These variables start with nonzero values so that the checks below show they are
        // cleared. The rows' own setup runs afterwards and can override them.
        s.half(0x8033B23C, 1);
        s.half(0x8033B252, 2);
        s.half(0x8033B250, 3);
        s.byte(0x8033B25E, 4);
        s.word(0x8032DDD0, 0x80200000);
        s.half(0x8033B26A, 0x55);
        r.setup(s);
        // The range of 0x30 bytes starts at 0x8033B23C and ends just past the halfword at
        // 0x8033B26A, the last variable checked here.
        EXPECT_EQ(s.run_v0(func_8024BA8C, {}, {{level_vars, 0x30}}), 1u);
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.word(R + 0x0C), r.state);
        EXPECT_EQ(s.half(0x8033B23C), 0u);
        EXPECT_EQ(s.half(0x8033B252), 0u);
        EXPECT_EQ(s.half(0x8033B250), 0u);
        EXPECT_EQ(s.byte(0x8033B25E), 0u);
        EXPECT_EQ(s.half(0x8033B26A), 0u);
    }
    // That last variable depends on the word at 0x8032DDD0: nonzero gives 0 as in the rows above,
    // zero gives 0x3F.
    Scene s;
    s.word(0x8032DDD0, 0);
    s.run_v0(func_8024BA8C, {}, {{level_vars, 0x30}});
    EXPECT_EQ(s.half(0x8033B26A), 0x3Fu);
}

// The step starts at most one task, then runs the rumble update and sends the messages last. A
// waiting audio task goes before graphics. If something is already running, audio interrupts it
// through 8024659C, while graphics has to wait.
TEST(Group10_124, FrameStepRunsTheRumbleUpdateAndSendsTheRetraceMessages) {
    struct Row {
        const char* what;
        uint32_t audio, running, graphics, graphics_state;
        uint8_t enabled;
        Trace tasks;
    };
    // Graphics starts only in state 2 and with nothing running; state 3 is left alone. The enabled
    // byte matters when audio starts: 8024651C(2) is called with it set, 80246648 with it clear.
    const Row rows[] = {
        {"both running", 1, 1, 0, 0, 0, {"8024659C()"}},
        {"audio waiting, enabled", 1, 0, 0, 0, 1, {"8027E5CC()", "8024651C(2)"}},
        {"audio waiting", 1, 0, 0, 0, 0, {"8027E5CC()", "80246648()"}},
        {"audio and graphics waiting: the audio first", 1, 0, Scene::B, 2, 0, {"8027E5CC()", "80246648()"}},
        {"graphics waiting", 0, 0, Scene::B, 2, 0, {"8027E520(0)", "8024651C(1)"}},
        {"graphics done", 0, 0, Scene::B, 3, 0, {}},
        {"nothing", 0, 0, 0, 0, 0, {}},
        {"running only", 0, 1, Scene::B, 2, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(0x8032D56C, r.audio);
        s.word(0x8032D568, r.running);
        s.word(0x8032D570, r.graphics);
        s.word(Scene::B + 0x48, r.graphics_state);
        s.byte(0x8032D57C, r.enabled);
        s.word(0x8032D580, 41);
        s.byte(0x8032D584, 3);
        // The word names a pair of queue and message, which become the first two arguments of the
        // send. The third is 0, the flag by which osSendMesg returns at once on a full queue
        // instead of blocking.
        s.word(0x8032D564, Scene::A);
        s.word(Scene::A, 0x80330000);
        s.word(Scene::A + 4, 0x66);
        // Eight bytes cover both counters, the word at 0x8032D580 and the byte at 0x8032D584.
        s.run(func_8024669C, {}, {{0x8032D580, 8}});
        Trace t{"802461EC()", "802463EC()"};
        t.insert(t.end(), r.tasks.begin(), r.tasks.end());
        t.insert(t.end(), {"80801C4C()", "osSendMesg_velkor(0x80330000,0x66,0)"});
        EXPECT_EQ(s.trace(), t);
        EXPECT_EQ(s.word(0x8032D580), 42u);
        EXPECT_EQ(s.byte(0x8032D584), 4u);
    }
    // The byte counter advances from 3 to 4 above, but 0 stays 0 and 0xFF stays 0xFF. So 0 means
    // it is not counting, and the top value does not wrap round to it.
    for (uint8_t counter : {0x00, 0xFF}) {
        Scene s;
        s.byte(0x8032D584, counter);
        s.word(0x8032D560, Scene::A);
        s.word(0x8032D564, Scene::C);
        s.word(Scene::A, 0x80330000);
        s.word(Scene::A + 4, 1);
        s.word(Scene::C, 0x80330100);
        s.word(Scene::C + 4, 2);
        s.run(func_8024669C, {}, {{0x8032D580, 8}});
        EXPECT_EQ(s.byte(0x8032D584), counter);
        // With both pairs planted, the one at 0x8032D560 is sent before the one at 0x8032D564.
        EXPECT_EQ(s.trace({fn::osSendMesg_velkor}),
                  (Trace{"osSendMesg_velkor(0x80330000,0x1,0)", "osSendMesg_velkor(0x80330100,0x2,0)"}));
    }
}
