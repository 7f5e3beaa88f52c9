// Timed action end, waiting spawner, home-bound chaser and group spawner.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// This is the address of a pointer word, not of an object: the helper below stores obj there, and
// the routines under test find their object by loading it. The other three bases lie 0x2000 bytes
// apart, far enough that the field offsets used here, up to child + 0x8C8, do not run into each
// other.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t watched = 0x80312000;
constexpr uint32_t child = 0x80314000;

// Writes three consecutive words from +0x14C, so the action lands at +0x14C, the sub-action at
// +0x150 and the timer at +0x154. Call it after the Harness is built and before h.call; a test
// that needs other fields sets them itself.
Harness& with_active(Harness& h, int32_t action, int32_t sub, int32_t timer) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action), static_cast<uint32_t>(sub),
                                      static_cast<uint32_t>(timer)});
    return h;
}

uint32_t action_of(Harness& h) { return h.rdram.word(obj + 0x14C); }

// func_802A0568 as its callers rely on it: the object's +0x74 = 0.
void end_object(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }

} // namespace

TEST(Group15_150, TimedActionEnd) {
    // The limit is strict: a timer of 300 keeps action 5, and 301 moves on to action 2.
    for (const auto& [t, after] : {std::pair{300, 5u}, std::pair{301, 2u}}) {
        Harness h;
        with_active(h, 5, 0, t);
        h.call(func_802C1988, {{obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), after);
    }
}

TEST(Group15_150, WaitingSpawnerFindsAndWaits) {
    // The lookup's result is both stored at +0xF8 and used as the condition: a null result stores
    // 0 and leaves action 0, so the object is still searching, while a found object advances it to
    // action 1.
    for (const uint32_t found : {0u, watched}) {
        Fake<fn::func_8029F66C> hide;
        Fake<fn::func_802A05B4> off;
        Fake<fn::func_8029F95C> find(gives(found));
        Harness h;
        with_active(h, 0, 0, 0);
        h.rdram.write_words(obj + 0x134, {0x8000});
        // The log is shared by the fakes and outlives a loop pass, so it is emptied just before
        // the call; the indexes below count from this call's first entry.
        call_log().clear();
        h.call(func_802C22B8, {{obj + 0xF8, 4}, {obj + 0x14C, 4}, {obj + 0x134, 4}});
        ASSERT_EQ(call_log().size(), 3u);
        EXPECT_EQ(call_log()[0].callee, fn::func_8029F66C);
        EXPECT_EQ(call_log()[1].callee, fn::func_802A05B4);
        EXPECT_EQ(call_log()[2].a[0], 0x13002568u);
        EXPECT_EQ(h.rdram.word(obj + 0xF8), found);
        EXPECT_EQ(action_of(h), found ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
    // Only action 2 of the watched object releases the waiting one. The value 3 stays at 1 as
    // well, so the comparison is equality and not "at least 2".
    for (const auto& [its_action, after] : {std::pair{2u, 2u}, std::pair{1u, 1u}, std::pair{3u, 1u}}) {
        Harness h;
        with_active(h, 1, 0, 0);
        h.rdram.write_words(obj + 0xF8, {watched});
        h.rdram.write_words(watched + 0x14C, {its_action});
        h.call(func_802C22B8, {{obj + 0x14C, 4}, {obj + 0x134, 4}});
        EXPECT_EQ(action_of(h), after);
    }
}

TEST(Group15_150, WaitingSpawnerShownUntilHitOrBlinkedOut) {
    struct Case {
        uint32_t hits, blinked_out;
        size_t spawned, ended;
    };
    // 0x8000 against 0x7FFF isolates bit 15: with all the lower bits set but not that one, nothing
    // is spawned. The last row meets both conditions and expects two end calls, so the hit and the
    // blink are handled one after the other and not as alternatives.
    for (const Case c : {Case{0x8000, 0, 1, 1}, Case{0x7FFF, 0, 0, 0}, Case{0, 1, 0, 1}, Case{0x8000, 1, 1, 2}}) {
        SCOPED_TRACE(c.hits);
        Fake<fn::func_8029F620> show;
        Fake<fn::func_802A05D4> on;
        Fake<fn::func_8029EDCC> make(gives(child));
        Fake<fn::func_802A0568> end(end_object);
        Fake<fn::func_802A36A4> blink(gives(c.blinked_out));
        Harness h;
        with_active(h, 2, 0, 0);
        // These are single bytes in big-endian order, so {0, 1} reads back as the halfword 1.
        h.rdram.write(obj + 0x74, {0, 1});
        h.rdram.write_words(obj + 0x134, {c.hits});
        h.call(func_802C22B8, {{obj + 0x74, 2}, {obj + 0x134, 4}});
        EXPECT_EQ(show.calls().size(), 1u);
        EXPECT_EQ(on.calls().size(), 1u);
        ASSERT_EQ(make.calls().size(), c.spawned);
        // Without a spawn there is no recorded call to index, so the arguments are looked at only
        // when one is expected.
        if (c.spawned) {
            EXPECT_EQ(make.calls()[0].a[0], obj);
            EXPECT_EQ(make.calls()[0].a[1], 149u);
            EXPECT_EQ(make.calls()[0].a[2], 0x13000A14u);
        }
        ASSERT_EQ(blink.calls().size(), 1u);
        EXPECT_EQ(blink.calls()[0].a[0], 200u);
        EXPECT_EQ(blink.calls()[0].a[1], 20u);
        ASSERT_EQ(end.calls().size(), c.ended);
        for (const auto& call : end.calls()) {
            EXPECT_EQ(call.a[0], obj);
        }
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.ended ? 0u : 1u);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
}

TEST(Group15_150, ChaserStaysNearHome) {
    // turned_to tells which branch ran: 0x1111 is the faked angle towards home, 0x2222 the word
    // planted at +0x160. The reference is the distance word at +0x15C, which is compared with the
    // limit planted at 0x80337D3C.
    struct Case {
        const char* name;
        int32_t parameter, sub;
        float primary_from_home, self_from_home, reference;
        uint32_t player_action;
        uint32_t turned_to, action, sub_after;
        bool printed;
    };
    // Chasing needs sub-action 0 and the primary object inside the range; with parameter 3, 299.5
    // is inside and 300.0 is not, and with parameter 0 even 0.0 is outside. The two ways to end
    // differ in sense: going home ends below 200, chasing ends above 3000. The player's action
    // raises the sub-action to 1 but the heading of that frame is still 0x2222; the rows with
    // sub-action 1 show the next frames heading home.
    const Case cases[] = {
        {"chases inside the range", 3, 0, 299.5f, 500.0f, 100.0f, 0, 0x2222, 7, 0, true},
        {"the range edge goes home", 3, 0, 300.0f, 500.0f, 100.0f, 0, 0x1111, 7, 0, false},
        {"the player's action counts a step", 3, 0, 10.0f, 500.0f, 100.0f, 0x108008A4, 0x2222, 7, 1, true},
        {"a parameter of 0 always goes home", 0, 0, 0.0f, 500.0f, 100.0f, 0, 0x1111, 7, 0, false},
        {"a later sub-action goes home", 3, 1, 10.0f, 500.0f, 100.0f, 0, 0x1111, 7, 1, false},
        {"home within 200 ends", 3, 1, 10.0f, 199.5f, 100.0f, 0, 0x1111, 2, 1, false},
        {"home at 200 goes on", 3, 1, 10.0f, 200.0f, 100.0f, 0, 0x1111, 7, 1, false},
        {"beyond the chase limit ends", 3, 0, 10.0f, 500.0f, 3000.5f, 0, 0x2222, 2, 0, true},
        {"at the chase limit goes on", 3, 0, 10.0f, 500.0f, 3000.0f, 0, 0x2222, 7, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A2748> home_angle(gives(0x1111));
        Fake<fn::func_802CA190> sound;
        // A float result is returned in f0, so these two fakes set that register and not v0. The
        // captured row outlives the call, since both belong to the same loop pass.
        Fake<fn::func_802A15AC> primary([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.primary_from_home); });
        Fake<fn::func_802A1634> self([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.self_from_home); });
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802CA5B8> print;
        Fake<fn::func_802A2320> floor_check;
        Fake<fn::func_802A2348> move;
        Fake<fn::func_802C2CE8> pulse;
        Fake<fn::func_8029EDCC> make(gives(child));
        Harness h;
        with_active(h, 7, c.sub, 0);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.parameter)});
        h.rdram.write_words(obj + 0x160, {0x2222});
        h.rdram.write_f32(obj + 0x15C, c.reference);
        h.rdram.write_f32(0x80337D3C, 3000.0f);
        h.rdram.write_words(0x8033B17C, {c.player_action});
        h.call(func_802C2FBC, {{obj + 0xB8, 4}, {obj + 0x14C, 8}, {obj + 0x1BC, 4}});
        // The home angle is stored in each row, also in those that chase and do not turn to it.
        EXPECT_EQ(h.rdram.word(obj + 0x1BC), 0x1111u);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x40050001u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 20.0f);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], c.turned_to);
        EXPECT_EQ(turn.calls()[0].a[1], 512u);
        ASSERT_EQ(print.calls().size(), c.printed ? 1u : 0u);
        if (c.printed) {
            EXPECT_EQ(print.calls()[0].a[0], 0x8033789Cu);
            EXPECT_EQ(print.calls()[0].a[1], 0u);
        }
        // The object's own distance from home is asked for only on the way home, so the 500.0 in
        // the chasing rows plays no part in their outcome.
        EXPECT_EQ(self.calls().size(), c.turned_to == 0x1111 ? 1u : 0u);
        EXPECT_EQ(action_of(h), c.action);
        EXPECT_EQ(h.rdram.word(obj + 0x150), c.sub_after);
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].a[0], 60u);
        ASSERT_EQ(pulse.calls().size(), 1u);
        EXPECT_EQ(pulse.calls()[0].f12, 1.0f);
        ASSERT_EQ(make.calls().size(), 1u);
        // The fourth argument is compared with itself, which leaves it open while the other three
        // are fixed.
        EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{obj, 159, 0x13002634, make.calls()[0].a[3]}));
    }
}

TEST(Group15_150, ChaserTakesTheWallHeading) {
    // 0x200 is bit 9 alone and 0x1FF is every bit below it, so the pair shows that no lower flag
    // triggers the wall heading.
    for (const uint32_t flags : {0x200u, 0x1FFu}) {
        Fake<fn::func_802A2748> home_angle(gives(0));
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802A15AC> primary([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.0f); });
        Fake<fn::func_802A1634> self([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 500.0f); });
        Fake<fn::func_8029E5EC> turn;
        // The flags reach +0xEC only when this fake runs. A routine that tested +0xEC before
        // calling it would miss them, so the test also fixes that order.
        Fake<fn::func_802A2320> floor_check([](uint8_t* rdram, velkor_context*) {
            sw(rdram, obj + 0xEC, lw(rdram, obj + 0xF0)); // the movement flags of this frame
        });
        Fake<fn::func_802A2348> move;
        Fake<fn::func_802C2CE8> pulse;
        Fake<fn::func_8029EDCC> make;
        Harness h;
        with_active(h, 7, 0, 0);
        h.rdram.write_words(obj + 0xC8, {0x3000});
        h.rdram.write_words(obj + 0xF0, {flags});
        // The upper half is set as well, so a copy of only the low halfword would give 0x9000 and
        // fail the check below.
        h.rdram.write_words(obj + 0x1B4, {0xFFFF9000});
        h.call(func_802C2FBC, {{obj + 0xB8, 4}, {obj + 0xC8, 4}, {obj + 0xEC, 4}, {obj + 0x1BC, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0xC8), flags == 0x200 ? 0xFFFF9000u : 0x3000u);
    }
}

TEST(Group15_150, CollisionThenActionTable) {
    Fake<fn::func_802A34A4> collision;
    Fake<fn::func_802A3E30> dispatch;
    Harness h;
    with_active(h, 0, 0, 0);
    // A nonzero start value is needed here, because the final check expects the routine to have
    // cleared the word.
    h.rdram.write_words(obj + 0x134, {1});
    call_log().clear();
    h.call(func_802C329C, {{obj + 0x134, 4}});
    ASSERT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0].callee, fn::func_802A34A4);
    EXPECT_EQ(call_log()[0].a[0], obj);
    EXPECT_EQ(call_log()[0].a[1], 0x80330C58u);
    EXPECT_EQ(call_log()[1].a[0], 0x80330C68u);
    EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
}

TEST(Group15_150, GroupSpawnerByTheCount) {
    // Read as unsigned, -1 would be 65535 and pass the minimum of 12; it is expected to end the
    // object just as 11 does.
    for (const int16_t count : {int16_t{11}, int16_t{12}, int16_t{-1}}) { // the count is signed
        SCOPED_TRACE(count);
        // Each call hands out an address 0x400 further on: child, child + 0x400, child + 0x800.
        // Their +0xC8 fields are the last three ranges passed to h.call.
        uint32_t next_child = child;
        Fake<fn::func_8029EF64> make([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, next_child);
            next_child += 0x400;
        });
        // The draws count up from 0x8000, so each child gets its own number and a mix-up would
        // show. With bit 15 set they also catch sign extension: the stored word must be
        // 0x00008000, not 0xFFFF8000.
        uint16_t draw = 0x8000;
        Fake<fn::func_80383BB0> random([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, draw++); });
        Fake<fn::func_802A0568> end(end_object);
        Harness h;
        with_active(h, 0, 0, 0);
        h.rdram.write(obj + 0x74, {0, 1});
        half(h, 0x8033B264, count);
        // Nine signed halfwords, read as three rows of three offsets. The negative ones must be
        // widened with their sign: -100 arrives in the register as 0xFFFFFF9C.
        h.rdram.plant_table<int16_t>(0x80330C84, {-100, 0, 50, 100, 5, -50, 0, -7, 200});
        h.call(func_802C3684, {{obj + 0x74, 2}, {child + 0xC8, 4}, {child + 0x4C8, 4}, {child + 0x8C8, 4}});
        if (count < 12) {
            EXPECT_TRUE(make.calls().empty());
            ASSERT_EQ(end.calls().size(), 1u);
            EXPECT_EQ(end.calls()[0].a[0], obj);
            continue;
        }
        EXPECT_TRUE(end.calls().empty());
        ASSERT_EQ(make.calls().size(), 3u);
        const int32_t offsets[3][3] = {{-100, 0, 50}, {100, 5, -50}, {0, -7, 200}};
        for (size_t i = 0; i < 3; ++i) {
            const auto& call = make.calls()[i];
            EXPECT_EQ(call.a[0], 1u);
            EXPECT_EQ(call.a[1], static_cast<uint32_t>(offsets[i][0]));
            EXPECT_EQ(call.a[2], static_cast<uint32_t>(offsets[i][1]));
            EXPECT_EQ(call.a[3], static_cast<uint32_t>(offsets[i][2]));
            // Four arguments fit in registers, so the parent, 84 and the script address are read
            // from the caller's stack.
            EXPECT_EQ(call.stack_words<3>(), (std::array<uint32_t, 3>{obj, 84, 0x13002804}));
            EXPECT_EQ(h.rdram.word(child + 0x400 * i + 0xC8), 0x8000u + i);
        }
    }
}
