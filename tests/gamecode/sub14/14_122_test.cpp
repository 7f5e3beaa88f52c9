// Player action handlers and movement checks.
#include "object_test_kit.h"

#include <cmath>
#include <deque>
#include <map>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Address of the state block that links these tests together. A case plants fields behind P,
// passes P as the first argument, replaces the handler's callees with fakes, and then checks the
// recorded calls, the returned v0 and the fields left in memory. The halfword at P + 0x02 holds
// the input bits that most exits are chosen by.
constexpr uint32_t P = 0x8033B170;
// Covers P up to P + 0xC7, which takes in the highest field used below, the float at P + 0xC0.
// Tests that expect a field of P to change pass this range to call.
constexpr Range player_state{P, 0xC8};
constexpr uint32_t floor_surface = 0x80302000;
constexpr uint32_t ceiling_surface = 0x80302100;
// The object that player_scene links at P + 0x7C. The handlers compare its word at + 0x20C with
// the result of func_80277F50.
constexpr uint32_t held = child;

// Every callee of the handlers, each giving the v0 the case asks for (0 by default) and
// recording its calls; the three action setters give 1.
struct Callees {
    // Looked up at the moment a fake is called, so a case can fill it after the fakes are built.
    // It is declared before the fakes, so it exists before them and is destroyed after them. An id
    // that is not in the map gives 0.
    std::map<fn::Id, uint32_t> v0;
    template <fn::Id id>
    struct F {
        // Points back to the enclosing Callees, and the lambda below also captures the address of
        // this F. An instance therefore has to stay where it was built, which is why the cases
        // make a new local one instead of passing one around.
        Callees* owner;
        Fake<id> fake{[this](uint8_t*, velkor_context* c) {
            const auto it = owner->v0.find(id);
            set_gpr(c, reg::v0, it == owner->v0.end() ? 0 : it->second);
        }};
    };
    // The setters also give 0 until a case puts a value in v0. Tests that check the returned value
    // fill in 1 or 5, so that a setter's result can be told from a handler that did nothing.
    F<fn::func_80252CF4> set{this};
    F<fn::func_80253178> set_clean{this};
    F<fn::func_802530A0> set_jump{this};
    F<fn::func_80277F50> segment{this};
    F<fn::func_80250940> ended{this};
    F<fn::func_802509B8> animate{this};
    F<fn::func_80251120> sound_once{this};
    F<fn::func_8031EB00> sound{this};
    F<fn::func_8025DF04> spin_move{this};
    F<fn::func_8025DD70> spin_effect{this};
    F<fn::func_802510DC> lift{this};
    F<fn::func_80260AAC> leave_check{this};
    F<fn::func_80255A34> stand{this};
    F<fn::func_8026217C> stop_body{this};
    F<fn::func_80252E5C> jump_choice{this};
    F<fn::func_80253218> stick_choice{this};
    F<fn::func_80265458> slope_check{this};
    F<fn::func_80265244> walk_speed{this};
    F<fn::func_80255D88> ground{this};
    F<fn::func_80265B1C> turn{this};
    F<fn::func_80265514> keep{this};
    F<fn::func_80265080> brake{this};
    F<fn::func_8026409C> slide_stop{this};
    F<fn::func_80251274> effect{this};
    F<fn::func_8025177C> floor_class{this};
    F<fn::func_80265558> dive_check{this};
    F<fn::func_802651B0> stop_check{this};
    F<fn::func_802552FC> slide_step{this};
    F<fn::func_80250B04> animate_speed{this};
    F<fn::func_80263EE4> steps{this};
    F<fn::func_80264740> landing_over{this};
    F<fn::func_80267CE4> landing_step{this};
    F<fn::func_80264D80> slow{this};
    F<fn::func_80251510> sound_state{this};
    F<fn::func_80268F78> land_check{this};
    F<fn::func_80268DCC> stopping{this};
    F<fn::func_80269640> landing_body{this};
    F<fn::func_8026A400> early{this};
    F<fn::func_8025163C> sounds{this};
    F<fn::func_8026B444> air_body{this};
    F<fn::func_8025118C> jump_sound{this};
    F<fn::func_8026A090> prepare{this};
    F<fn::func_8026D1B0> knock_body{this};
    F<fn::func_80256B24> air_step{this};
    F<fn::func_80286188> camera_mode{this};
    F<fn::func_8026A12C> bounce{this};
    F<fn::func_80250D38> frame_passed{this};
    F<fn::func_80251CFC> leaves_ground{this};
};

// One recorded change of action: the setter that was used and its second and third arguments. The
// setter is part of the comparison, so the right action sent through the wrong setter still fails.
struct Setter {
    fn::Id setter;
    uint32_t action, argument;
    bool operator==(const Setter&) const = default;
};

// Lets a failed comparison print the action as a hexadecimal number, the way the tables write it.
std::ostream& operator<<(std::ostream& os, const Setter& s) {
    return os << s.setter << " " << std::hex << s.action << " " << s.argument;
}

// Picks the setter calls out of the shared call log, in call order, and checks on the way that
// they were given P. Callers compare the whole vector, so a second, unexpected change of action
// fails a case just as a missing one does, and an empty vector means the action was kept.
std::vector<Setter> setters() {
    std::vector<Setter> out;
    for (const auto& c : call_log()) {
        if (c.callee == fn::func_80252CF4 || c.callee == fn::func_80253178 || c.callee == fn::func_802530A0) {
            EXPECT_EQ(c.a[0], P);
            out.push_back({c.callee, c.a[1], c.a[2]});
        }
    }
    return out;
}

// Tells only whether the callee ran at all. It is used for the branch a handler took, where the
// arguments do not matter or are checked separately.
bool called(fn::Id id) {
    for (const auto& c : call_log()) {
        if (c.callee == id) return true;
    }
    return false;
}

// Plants the pointers the handlers follow before they read anything else. The floor goes to P +
// 0x68, the held object to P + 0x7C and the player object to P + 0x88. P + 0x80 is left null, and
// the sound test fills it later. The block behind P + 0x90 supplies the area halfword at + 2 and
// the camera pointer at + 0x24, and the one behind P + 0x98 receives the byte that standing
// writes.
void player_scene(Harness& h) {
    h.rdram.write_words(P + 0x88, {player});
    h.rdram.write_words(P + 0x68, {floor_surface});
    h.rdram.write_words(P + 0x7C, {held, 0});
    h.rdram.write_words(P + 0x98, {0x80302300});
    h.rdram.write_words(P + 0x90, {0x80302400});
}

// Short names for the table rows, so a row shows which of the three setters is expected.
const fn::Id clean = fn::func_80253178, jump = fn::func_802530A0, plain = fn::func_80252CF4;

} // namespace

TEST(Group14_122, CrouchExitsInOrder) {
    struct Case {
        uint16_t in;
        std::vector<Setter> want;
    };
    // Most rows set two bits so that the order of the tests decides the result: 0x0402 must take
    // the 0x0400 exit and not the jump, 0x0006 the jump before 0x0004, and 0x000C 0x0004 before
    // 0x0008. 0x4000 alone gives 0x0C008223, but together with 0x0010 or 0x0001 it gives
    // 0x0C008222. 0x0001 by itself is no exit, and 0x2000 is the one row with a nonzero argument,
    // 9.
    const Case cases[] = {
        {0x0402, {{plain, 0x00020226, 0}}}, {0x0006, {{jump, 0x01000883, 0}}}, {0x000C, {{plain, 0x0100088C, 0}}},
        {0x0018, {{plain, 0x00000050, 0}}}, {0x4010, {{plain, 0x0C008222, 0}}}, {0x4000, {{plain, 0x0C008223, 0}}},
        {0x4001, {{plain, 0x0C008222, 0}}}, {0x2000, {{plain, 0x00800380, 9}}}, {0x0001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Callees callees;
        callees.v0[fn::func_80252CF4] = callees.v0[fn::func_802530A0] = 1;
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        h.args({P}).sets({reg::v0}).call(func_80261DB4, {player_state});
        EXPECT_EQ(setters(), c.want);
        EXPECT_EQ(h.v0(), c.want.empty() ? 0u : 1u);
        // Comparing for equality checks both directions: the standing step must run when no exit
        // was taken, and must not run after a change of action.
        EXPECT_EQ(called(fn::func_80255A34), c.want.empty());
        if (c.want.empty()) {
            EXPECT_EQ(callees.animate.fake.calls()[0].a[1], 152u);
        }
    }
}

TEST(Group14_122, HoldingAndStandingHandlers) {
    // One table serves three handlers, so a row fills only what its handler reads. The flag
    // behaviour makes the held object match the special one, hit sets bit 0x8 at player + 0x134,
    // and leave is what the faked leave check returns.
    struct Case {
        const char* name;
        velkor_func_t* func;
        bool behaviour, hit;
        float heat;
        int16_t gauge;
        uint16_t in;
        uint32_t leave;
        std::vector<Setter> want;
        uint32_t want_v0;
        // The callee that must have run when the handler stays in its action; fn::count stands for
        // no such check.
        fn::Id otherwise;
    };
    // Rows switch on later conditions as well, to prove the order. The first has the special
    // object, a hit, heat 50 and a leave check of 1, and only the special object may count. The
    // limits are tested on both sides: heat 30.5 leaves and 30.0 stays, gauge 1280 leaves and 1279
    // stays. For standing, the order is hit, button, full gauge, leave check.
    const Case cases[] = {
        {"holding: the special object", func_802619D0, true, true, 50.0f, 0, 0, 1, {{plain, 0x000008AE, 0}}, 5, fn::count},
        {"holding: hit", func_802619D0, false, true, 50.0f, 0, 0, 1, {{clean, 0x0C400201, 0}}, 5, fn::count},
        {"holding: too hot", func_802619D0, false, false, 30.5f, 0, 0, 1, {{clean, 0x0002020D, 0}}, 5, fn::count},
        {"holding: at 30 it stays", func_802619D0, false, false, 30.0f, 0, 0, 0, {}, 0, fn::func_80255A34},
        {"holding: the leave check", func_802619D0, false, false, 0.0f, 0, 0, 1, {}, 1, fn::count},
        {"standing: hit", func_80262080, false, true, 0.0f, 0, 0x0400, 0, {{clean, 0x0C400205, 0}}, 5, fn::count},
        {"standing: button", func_80262080, false, false, 0.0f, 0, 0x0400, 0, {{clean, 0x00020226, 0}}, 5, fn::count},
        {"standing: gauge full", func_80262080, false, false, 0.0f, 1280, 0, 0, {{plain, 0x08000207, 0}}, 5, fn::count},
        {"standing: gauge below", func_80262080, false, false, 0.0f, 1279, 0, 0, {}, 0, fn::func_80255A34},
        {"standing: the leave check", func_80262080, false, false, 0.0f, 0, 0, 1, {}, 1, fn::count},
        {"standing: the button before a full gauge", func_80262080, false, false, 0.0f, 1280, 0x0400, 0,
         {{clean, 0x00020226, 0}}, 5, fn::count},
        {"standing: a full gauge before the leave check", func_80262080, false, false, 0.0f, 1280, 0, 1,
         {{plain, 0x08000207, 0}}, 5, fn::count},
        {"stopping: button", func_80262490, false, false, 0.0f, 0, 0x0404, 0, {{clean, 0x00020226, 0}}, 5, fn::count},
        {"stopping: fall", func_80262490, false, false, 0.0f, 0, 0x0004, 0, {{clean, 0x0100088C, 0}}, 5, fn::count},
        {"stopping: the body", func_80262490, false, false, 0.0f, 0, 0x0001, 0, {}, 7, fn::func_8026217C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees callees;
        // The results differ on purpose: 5 comes from a setter, 7 from the stopping body, and 0 or
        // 1 from the leave check. The expected v0 therefore shows whose result the handler passed
        // on.
        callees.v0[fn::func_80252CF4] = callees.v0[fn::func_80253178] = 5;
        callees.v0[fn::func_80260AAC] = c.leave;
        callees.v0[fn::func_8026217C] = 7;
        callees.v0[fn::func_80277F50] = 0x13009999;
        Harness h;
        player_scene(h);
        // The special object is recognised by this word being equal to what func_80277F50 returns,
        // which is 0x13009999 here. The other value makes the comparison fail without leaving the
        // field empty.
        h.rdram.write_words(held + 0x20C, {c.behaviour ? 0x13009999u : 0x13001111u});
        // Bit 0x10 is set in both values and only 0x8 differs, so a handler that took any nonzero
        // word for a hit would fail the rows without one.
        h.rdram.write_words(player + 0x134, {c.hit ? 0x18u : 0x10u});
        h.rdram.write_f32(P + 0xC0, c.heat);
        put_s16(h, P + 0xAE, c.gauge);
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        // The second range holds the byte at 0x80302305 that the standing handler writes when it
        // stays.
        h.args({P}).sets({reg::v0}).call(c.func, {player_state, {0x80302300, 8}});
        EXPECT_EQ(setters(), c.want);
        EXPECT_EQ(h.v0(), c.want_v0);
        if (c.otherwise != fn::count) {
            EXPECT_TRUE(called(c.otherwise));
        }
        if (c.func == func_80262080 && c.want_v0 == 0) {
            EXPECT_EQ(h.rdram.byte(0x80302305), 2u);
            EXPECT_EQ(callees.animate.fake.calls()[0].a[1], 186u);
        }
        if (c.func == func_802619D0 && c.want_v0 == 0) {
            EXPECT_EQ(callees.animate.fake.calls()[0].a[1], 63u);
        }
        if (c.func == func_80262490 && c.want_v0 == 7) {
            // The fourth expected value is read back from the recorded call itself, so only the
            // first three arguments are really compared. The same form is used below wherever a
            // callee takes fewer than four arguments.
            EXPECT_EQ(callees.stop_body.fake.calls()[0].a, (std::array<uint32_t, 4>{P, 141, 0x0C008220, callees.stop_body.fake.calls()[0].a[3]}));
        }
    }
}

TEST(Group14_122, CommonExits) {
    struct Case {
        uint16_t in;
        // Passed as the second argument. For input 0x0002 a nonzero value is itself the action
        // given to the jump setter, as 7 is here, while 0 leaves the choice to func_80252E5C.
        uint32_t follow_up;
        std::vector<Setter> want;
        fn::Id chooser;
    };
    // 0x0412 shows 0x0400 being tested before 0x0010 and 0x0002, and 0x0012 shows 0x0010 before
    // 0x0002. Bits 0x0002 and 0x0008 can end in a chooser function instead of a setter, and then
    // no setter call is expected from the handler itself.
    const Case cases[] = {
        {0x0412, 7, {{plain, 0x00020226, 0}}, fn::count}, {0x0012, 7, {{plain, 0x0C400201, 0}}, fn::count},
        {0x0002, 7, {{jump, 7, 0}}, fn::count},           {0x0002, 0, {}, fn::func_80252E5C},
        {0x0008, 0, {}, fn::func_80253218},               {0x2000, 0, {{plain, 0x00800380, 0}}, fn::count},
        {0x2008, 0, {}, fn::func_80253218}, // the step bits before 0x2000
        {0x0000, 0, {}, fn::count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in << " " << c.follow_up);
        Callees callees;
        callees.v0[fn::func_80252CF4] = callees.v0[fn::func_802530A0] = 1;
        // The choosers give 3 and the setters 1, so a v0 of 3 proves that the chooser's result was
        // returned unchanged.
        callees.v0[fn::func_80252E5C] = callees.v0[fn::func_80253218] = 3;
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        h.args({P, c.follow_up}).sets({reg::v0}).call(func_80262C34);
        EXPECT_EQ(setters(), c.want);
        if (c.chooser != fn::count) {
            EXPECT_TRUE(called(c.chooser));
            EXPECT_EQ(h.v0(), 3u);
        } else {
            EXPECT_EQ(h.v0(), c.want.empty() ? 0u : 1u);
        }
    }
}

TEST(Group14_122, WalkingExitsAndStep) {
    struct Case {
        const char* name;
        bool behaviour, hit;
        uint32_t slope;
        uint16_t in;
        uint32_t ground;
        float speed, magnitude;
        std::vector<Setter> want;
        // Speed after the call. It differs from the starting speed only when the ground step
        // reports a wall and the speed was above 16.
        float want_speed;
        // Whether the word at P + 0x08 becomes 1. With the scales below, magnitude 8 is first cut
        // to 4 and then multiplied by 4 to give 16. Speed 5 is 11 behind that and sets the word,
        // while speed 6 is exactly 10 behind and does not.
        bool effort;
    };
    // Magnitude scale 0.5, effort scale 4.0.
    const Case cases[] = {
        {"special object", true, true, 1, 0x2000, 1, 5.0f, 8.0f, {{plain, 0x000008AE, 0}}, 5.0f, false},
        {"hit", false, true, 1, 0x2000, 1, 5.0f, 8.0f, {{clean, 0x04000440, 0}}, 5.0f, false},
        {"slope", false, false, 1, 0x2000, 1, 5.0f, 8.0f, {{plain, 0x00000051, 0}}, 5.0f, false},
        {"0x2000", false, false, 0, 0x2002, 1, 5.0f, 8.0f, {{plain, 0x80000588, 0}}, 5.0f, false},
        {"jump", false, false, 0, 0x0022, 1, 5.0f, 8.0f, {{jump, 0x030008A0, 0}}, 5.0f, false},
        {"0x20", false, false, 0, 0x8020, 1, 5.0f, 8.0f, {{plain, 0x0000044B, 0}}, 5.0f, false},
        {"0x8000", false, false, 0, 0x8000, 1, 5.0f, 8.0f, {{clean, 0x04808459, 0}}, 5.0f, false},
        {"the stick alone walks on", false, false, 0, 0x0001, 1, 5.0f, 8.0f, {}, 5.0f, true},
        {"walks off", false, false, 0, 0, 0, 5.0f, 8.0f, {{plain, 0x010008A1, 0}}, 5.0f, false},
        {"wall caps the speed", false, false, 0, 0, 2, 20.0f, 8.0f, {}, 16.0f, false},
        {"wall at 16", false, false, 0, 0, 2, 16.0f, 8.0f, {}, 16.0f, false},
        {"pushing hard", false, false, 0, 0, 1, 5.0f, 8.0f, {}, 5.0f, true},
        {"effort at 10", false, false, 0, 0, 1, 6.0f, 8.0f, {}, 6.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees callees;
        callees.v0[fn::func_80252CF4] = callees.v0[fn::func_80253178] = callees.v0[fn::func_802530A0] = 1;
        callees.v0[fn::func_80265458] = c.slope;
        callees.v0[fn::func_80255D88] = c.ground;
        callees.v0[fn::func_80277F50] = 0x13009999;
        Harness h;
        player_scene(h);
        h.rdram.write_words(held + 0x20C, {c.behaviour ? 0x13009999u : 0u});
        h.rdram.write_words(player + 0x134, {c.hit ? 0x8u : 0u});
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        h.rdram.write_f32(P + 0x54, c.speed);
        h.rdram.write_f32(P + 0x20, c.magnitude);
        h.rdram.write_f32(0x80336AD8, 0.5f);
        h.rdram.write_f32(0x80336ADC, 4.0f);
        h.args({P}).sets({reg::v0}).call(func_80266734, {player_state});
        EXPECT_EQ(setters(), c.want);
        // Walking off the floor is the one change of action that comes after the ground step, so
        // ground 0 has to be counted as stepped even though a setter ran.
        const bool stepped = c.want.empty() || c.ground == 0;
        EXPECT_EQ(called(fn::func_80255D88), stepped);
        // The stick magnitude is halved only once every exit has been passed. An exit that came
        // after the scaling would leave 4.0 instead of 8.0 for the next action to read.
        EXPECT_EQ(h.rdram.f32(P + 0x20), stepped ? 4.0f : 8.0f);
        EXPECT_EQ(h.rdram.f32(P + 0x54), c.want_speed);
        EXPECT_EQ(h.rdram.word(P + 0x08), c.effort ? 1u : 0u);
        // Turning follows a ground step that kept the player on the floor; neither an early exit
        // nor walking off may reach it.
        EXPECT_EQ(called(fn::func_80265B1C), c.want.empty());
    }
}

TEST(Group14_122, BrakingHandler) {
    struct Case {
        const char* name;
        uint16_t in;
        uint32_t keep, brake, ground, ended;
        float speed;
        std::vector<Setter> want;
        // Either empty or exactly the two arguments expected by func_8026409C after P. When it is
        // filled, that callee's result, 4, must also be what the handler returns.
        std::vector<uint32_t> want_slide; // speed bits, action
        uint32_t want_animation;
    };
    // A brake result of 1 hands over with speed 8.0 and action 0x00000444. Otherwise speed 18.0
    // picks animation 188 and 17.5 picks 189. When animation 189 has ended, the speed handed over
    // depends on its sign: 6.0 is turned round to -6.0, while -2.0 is replaced by 8.0.
    const Case cases[] = {
        {"0x0008", 0x0008, 1, 0, 1, 0, 5.0f, {{plain, 0x00000050, 0}}, {}, 0},
        {"jump", 0x0002, 1, 0, 1, 0, 5.0f, {{jump, 0x01000887, 0}}, {}, 0},
        {"0x0020", 0x0020, 1, 0, 1, 0, 5.0f, {{plain, 0x04000445, 0}}, {}, 0},
        {"must leave", 0, 0, 0, 1, 0, 5.0f, {{plain, 0x04000440, 0}}, {}, 0},
        {"brake hands over", 0, 1, 1, 1, 0, 5.0f, {}, {f32_to_bits(8.0f), 0x00000444}, 0},
        {"falls off", 0, 1, 0, 0, 0, 5.0f, {{plain, 0x0100088C, 0}}, {}, 0},
        {"fast", 0, 1, 0, 1, 0, 18.0f, {}, {}, 188},
        {"slow, going", 0, 1, 0, 2, 0, 17.5f, {}, {}, 189},
        {"slow, stopped", 0, 1, 0, 1, 1, 6.0f, {}, {f32_to_bits(-6.0f), 0x04000440}, 189},
        {"backwards, stopped", 0, 1, 0, 1, 1, -2.0f, {}, {f32_to_bits(8.0f), 0x04000440}, 189},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees callees;
        callees.v0[fn::func_80252CF4] = callees.v0[fn::func_802530A0] = 1;
        callees.v0[fn::func_80265514] = c.keep;
        callees.v0[fn::func_80265080] = c.brake;
        callees.v0[fn::func_80255D88] = c.ground;
        callees.v0[fn::func_80250940] = c.ended;
        callees.v0[fn::func_8026409C] = 4;
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        // The sound id expected further down, 0x14010001, contains this planted bit.
        h.rdram.write_words(P + 0x14, {0x00010000});
        h.rdram.write_f32(P + 0x54, c.speed);
        h.args({P}).sets({reg::v0}).call(func_80266AF8, {player_state});
        EXPECT_EQ(setters(), c.want);
        ASSERT_EQ(callees.slide_stop.fake.calls().size(), c.want_slide.empty() ? 0u : 1u);
        if (!c.want_slide.empty()) {
            EXPECT_EQ(callees.slide_stop.fake.calls()[0].a[1], c.want_slide[0]);
            EXPECT_EQ(callees.slide_stop.fake.calls()[0].a[2], c.want_slide[1]);
            EXPECT_EQ(h.v0(), 4u);
        }
        if (c.want_animation != 0) {
            ASSERT_EQ(callees.animate.fake.calls().size(), 1u);
            EXPECT_EQ(callees.animate.fake.calls()[0].a[1], c.want_animation);
            ASSERT_EQ(callees.sound.fake.calls().size(), 1u);
            EXPECT_EQ(callees.sound.fake.calls()[0].a[0], 0x14010001u);
            // Only ground result 1 sets the word. The row that returns 2 still plays its animation
            // and sound, but must leave the word at 0.
            EXPECT_EQ(h.rdram.word(P + 0x08), c.ground == 1 ? 1u : 0u);
        }
    }
}

TEST(Group14_122, SlidingHandler) {
    struct Case {
        const char* name;
        uint16_t in;
        // Results given by the faked checks, in table order. A floor class of 19 selects the
        // separate slippery path, and ground uses 0 for no floor, 1 for a normal step and 2 for a
        // wall.
        uint32_t floor_class, slope, dive, stop, ground;
        float speed;
        std::vector<Setter> want;
        bool stepped;
        uint32_t want_anim_speed;
    };
    // Bit 0x0010 skips the slope and jump tests and goes to the stop test: with 0x0012 and slope 1
    // the result is 0x0C400201, or a normal step if there is no stop. The animation speeds fit
    // 0x4000 for each unit of speed: 8.0 gives 0x20000, while 0.2 would give 3276 and is raised to
    // 4096.
    const Case cases[] = {
        {"slope", 0x0000, 0, 1, 0, 0, 1, 8.0f, {{plain, 0x00000050, 0}}, false, 0},
        {"0x0010 skips to the stop test", 0x0012, 0, 1, 0, 1, 1, 8.0f, {{plain, 0x0C400201, 0}}, false, 0},
        {"0x0010 and no stop", 0x0012, 0, 1, 0, 0, 1, 8.0f, {}, true, 0x20000},
        {"jump chooser", 0x0002, 0, 0, 0, 0, 1, 8.0f, {}, false, 0},
        {"dive", 0x0000, 0, 0, 1, 0, 1, 8.0f, {}, false, 0},
        {"0x0001", 0x0001, 0, 0, 0, 0, 1, 8.0f, {{plain, 0x04000440, 0}}, false, 0},
        {"0x8000", 0x8000, 0, 0, 0, 0, 1, 8.0f, {{plain, 0x04808459, 0}}, false, 0},
        {"stop", 0x0000, 0, 0, 0, 1, 1, 8.0f, {{plain, 0x0C400201, 0}}, false, 0},
        {"falls off", 0x0000, 0, 0, 0, 0, 0, 8.0f, {{plain, 0x0100088C, 0}}, true, 0},
        {"slow: at least 4096", 0x0000, 0, 0, 0, 0, 1, 0.2f, {}, true, 4096},
        {"wall stops it", 0x0000, 0, 0, 0, 0, 2, 8.0f, {}, true, 4096},
        {"slippery floor", 0x0000, 19, 0, 0, 0, 2, 8.0f, {}, true, 0},
        // Each check in turn: the first that holds is the only one taken.
        {"slope before the jump", 0x0002, 0, 1, 0, 0, 1, 8.0f, {{plain, 0x00000050, 0}}, false, 0},
        {"slope before 0x0001", 0x0001, 0, 1, 0, 0, 1, 8.0f, {{plain, 0x00000050, 0}}, false, 0},
        {"the jump before 0x0001", 0x0003, 0, 0, 0, 0, 1, 8.0f, {}, false, 0},
        {"0x0001 before 0x8000", 0x8001, 0, 0, 0, 0, 1, 8.0f, {{plain, 0x04000440, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees callees;
        callees.v0[fn::func_80252CF4] = 1;
        // A value that no other fake returns here, so that a v0 of 6 can only have come from the
        // jump chooser.
        callees.v0[fn::func_80252E5C] = 6;
        callees.v0[fn::func_8025177C] = c.floor_class;
        callees.v0[fn::func_80265458] = c.slope;
        callees.v0[fn::func_80265558] = c.dive;
        callees.v0[fn::func_802651B0] = c.stop;
        callees.v0[fn::func_80255D88] = c.ground;
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        h.rdram.write_f32(P + 0x54, c.speed);
        h.args({P}).sets({reg::v0}).call(func_80266FC8, {player_state});
        EXPECT_EQ(setters(), c.want);
        EXPECT_EQ(called(fn::func_80255D88), c.stepped);
        if (c.name == std::string("jump chooser")) {
            EXPECT_EQ(h.v0(), 6u);
        }
        if (c.name == std::string("dive")) {
            EXPECT_EQ(h.v0(), 1u);
        }
        if (c.want_anim_speed != 0) {
            ASSERT_EQ(callees.animate_speed.fake.calls().size(), 1u);
            EXPECT_EQ(callees.animate_speed.fake.calls()[0].a[1], 72u);
            EXPECT_EQ(callees.animate_speed.fake.calls()[0].a[2], c.want_anim_speed);
            ASSERT_EQ(callees.steps.fake.calls().size(), 1u);
            // Frames 10 and 49 are the ones passed on to func_80263EE4, whose own choice of step
            // sound is tested with the same two frames in SoundRoutines.
            EXPECT_EQ(callees.steps.fake.calls()[0].a[1], 10u);
            EXPECT_EQ(callees.steps.fake.calls()[0].a[2], 49u);
        }
        if (c.name == std::string("wall stops it")) {
            // The wall clears the speed before the animation speed is worked out, which is why
            // that row expects the minimum 4096 and not the 0x20000 that speed 8.0 gives.
            EXPECT_EQ(h.rdram.f32(P + 0x54), 0.0f);
        }
        // On the slippery floor the wall result does not clear the speed: it stays 8.0 although
        // ground is 2. The slide step, animation 195 and the word at P + 0x08 take the place of
        // the usual animation speed and step sounds.
        if (c.floor_class == 19) {
            ASSERT_EQ(callees.slide_step.fake.calls().size(), 1u);
            EXPECT_EQ(callees.slide_step.fake.calls()[0].a[1], 1u);
            EXPECT_EQ(callees.animate.fake.calls()[0].a[1], 195u);
            EXPECT_EQ(h.rdram.word(P + 0x08), 1u);
            EXPECT_EQ(h.rdram.f32(P + 0x54), 8.0f);
        }
    }
}

TEST(Group14_122, LandingAndStoppingSteps) {
    struct Case {
        uint16_t timer, in;
        uint32_t over;
        std::vector<Setter> want;
        uint16_t want_timer;
        bool step;
    };
    // The timer counts up to 5 and stays there. The jump is allowed only when it was already 5 on
    // entry: starting from 4 with 0x0002 held, the call raises it to 5 but still takes the landing
    // step. If func_80264740 reports the end, the handler changes to the action in its second
    // argument.
    const Case cases[] = {
        {5, 0x0002, 0, {{jump, 0x300, 0}}, 5, false}, {5, 0x0000, 0, {}, 5, true}, {4, 0x0002, 0, {}, 5, true},
        {4, 0x0000, 1, {{plain, 0x200, 0}}, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.in);
        Callees callees;
        callees.v0[fn::func_80252CF4] = callees.v0[fn::func_802530A0] = 1;
        callees.v0[fn::func_80264740] = c.over;
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x1A, static_cast<int16_t>(c.timer));
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        // The distinct values show where the arguments end up. 0x200 is both the action at the end
        // and the step's second argument, 0x300 is used only by the jump, and 0x91 with the
        // stacked 0x92 move up to the step's third and fourth places.
        h.args({P, 0x200, 0x300, 0x91}).stack_args({0x92}).sets({reg::v0}).call(func_80267FA4, {player_state});
        EXPECT_EQ(setters(), c.want);
        EXPECT_EQ(h.rdram.half(P + 0x1A), c.want_timer);
        ASSERT_EQ(callees.landing_step.fake.calls().size(), c.step ? 1u : 0u);
        if (c.step) {
            EXPECT_EQ(callees.landing_step.fake.calls()[0].a, (std::array<uint32_t, 4>{P, 0x200, 0x91, 0x92}));
        }
    }

    struct Stop {
        const char* name;
        uint16_t in;
        float speed;
        uint32_t ground;
        int16_t floor_kind;
        uint16_t timer;
        std::vector<Setter> want;
        uint32_t want_animation;
        // Value of P + 0xC0 after the call, starting from 10. On a hot floor the change is (4 -
        // timer) x 3.5 - 0.5, so timer 1 adds 10.0 and timer 6 takes away 7.5.
        float want_heat;
        uint32_t want_v0; // the ground step's result, 0 without one (a side landing turns unless it is 2)
    };
    // Floor kinds 33 and 39 change the heat, and their neighbours 32 and 40 do not. The first row
    // has kind 33 as well, but the stick sends it to the slowing routine before the heat is
    // touched. Speed 16.0 already counts as fast and goes to the brake.
    const Stop stops[] = {
        {"the stick slides it", 0x0001, 5.0f, 2, 33, 0, {}, 0, 10.0f, 0},
        {"fast: braking", 0x0000, 16.0f, 2, 0, 0, {}, 0, 10.0f, 0},
        {"leaves the floor", 0x0000, 5.0f, 0, 0, 0, {{plain, 0x0ABC, 0}}, 0, 10.0f, 0},
        {"against a wall", 0x0000, 5.0f, 2, 0, 0, {}, 108, 10.0f, 2},
        {"stops on hot ground", 0x0000, 5.0f, 1, 33, 1, {}, 66, 10.0f + (3.0f * 3.5f - 0.5f), 1},
        {"stops on other hot ground", 0x0000, 5.0f, 1, 39, 6, {}, 66, 10.0f + (-2.0f * 3.5f - 0.5f), 1},
        {"not hot", 0x0000, 5.0f, 1, 40, 1, {}, 66, 10.0f, 1},
        {"not hot either", 0x0000, 5.0f, 1, 32, 1, {}, 66, 10.0f, 1},
        {"another step result", 0x0000, 5.0f, 3, 0, 0, {}, 66, 10.0f, 3},
    };
    for (const Stop& c : stops) {
        SCOPED_TRACE(c.name);
        Callees callees;
        callees.v0[fn::func_80252CF4] = 1;
        callees.v0[fn::func_80255D88] = c.ground;
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        h.rdram.write_f32(P + 0x54, c.speed);
        h.rdram.write_f32(P + 0xC0, 10.0f);
        put_s16(h, floor_surface, c.floor_kind);
        put_s16(h, P + 0x1A, static_cast<int16_t>(c.timer));
        h.args({P, 66, 0x0ABC}).sets({reg::v0}).call(func_80268DCC, {player_state});
        // The ground step's own result is returned, even when a setter ran: leaving the floor
        // gives 0 although the setter returned 1, and the unlisted result 3 comes back as 3.
        EXPECT_EQ(h.v0(), c.want_v0);
        EXPECT_EQ(setters(), c.want);
        EXPECT_EQ(called(fn::func_80264D80), c.in == 1);
        EXPECT_EQ(called(fn::func_80265080), c.in == 0 && c.speed >= 16.0f);
        if (c.in == 1) {
            EXPECT_EQ(callees.slow.fake.calls()[0].a[1], f32_to_bits(0.98f));
        }
        if (c.want_animation != 0) {
            EXPECT_EQ(callees.animate.fake.calls()[0].a[1], c.want_animation);
        }
        // The sound routine belongs to the ordinary stop only. The animation used against a wall,
        // 108, must not bring it along.
        EXPECT_EQ(called(fn::func_80251510), c.want_animation == 66);
        EXPECT_EQ(h.rdram.f32(P + 0xC0), c.want_heat);
    }
}

TEST(Group14_122, ShortHandlers) {
    {
        Callees callees;
        callees.v0[fn::func_80253178] = 1;
        Harness h;
        player_scene(h);
        h.rdram.write_words(player + 0x134, {0x8});
        h.args({P}).sets({reg::v0}).call(func_80269300, {player_state});
        EXPECT_EQ(setters(), (std::vector<Setter>{{clean, 0x0C000232, 0}}));
        EXPECT_TRUE(callees.land_check.fake.calls().empty()); // a hit is the whole step
        EXPECT_TRUE(callees.stopping.fake.calls().empty());
    }
    // The landing check comes first, and a nonzero result ends the handler with that result. Only
    // 0 lets it go on to the stopping body.
    for (uint32_t landed : {0u, 1u}) {
        Callees callees;
        callees.v0[fn::func_80268F78] = landed;
        Harness h;
        player_scene(h);
        h.args({P}).sets({reg::v0}).call(func_80269300, {player_state});
        ASSERT_EQ(callees.land_check.fake.calls().size(), 1u);
        // The third argument is the address of func_802530A0, so the check is handed the jump
        // setter as a function pointer. It has to be the address in the emulated program and not a
        // host pointer.
        EXPECT_EQ(callees.land_check.fake.calls()[0].a, (std::array<uint32_t, 4>{P, 0x8032DCB0, 0x802530A0, callees.land_check.fake.calls()[0].a[3]}));
        EXPECT_EQ(h.v0(), landed);
        ASSERT_EQ(callees.stopping.fake.calls().size(), landed ? 0u : 1u);
        if (!landed) {
            EXPECT_EQ(callees.stopping.fake.calls()[0].a, (std::array<uint32_t, 4>{P, 66, 0x010008A1, callees.stopping.fake.calls()[0].a[3]}));
        }
    }
    {
        Callees callees;
        callees.v0[fn::func_80269640] = 3;
        Harness h;
        h.args({P}).sets({reg::v0}).call(func_80269788);
        ASSERT_EQ(callees.landing_body.fake.calls().size(), 1u);
        // This handler only supplies constants. The fifth argument does not fit in the registers
        // and is read from the stack on the next line.
        EXPECT_EQ(callees.landing_body.fake.calls()[0].a, (std::array<uint32_t, 4>{P, 77, 78, 0x0C000230}));
        EXPECT_EQ(callees.landing_body.fake.calls()[0].stack_words<1>()[0], 0x0100088Cu);
        EXPECT_EQ(h.v0(), 3u);
    }
    struct Jump {
        velkor_func_t* func;
        uint32_t second_sound, landing;
    };
    for (const Jump& j : {Jump{func_8026B6A0, 0, 0x04000470}, Jump{func_8026B740, 0x24038081, 0x04000472}}) {
        // Path 0 lets the early check end the handler, path 1 gives it the 0x8000 input, and path
        // 2 leaves both off so that the air body runs. The body must not run in the first two.
        for (int path = 0; path < 3; ++path) {
            SCOPED_TRACE(path);
            Callees callees;
            callees.v0[fn::func_80252CF4] = 1;
            callees.v0[fn::func_8026A400] = path == 0 ? 1 : 0;
            callees.v0[fn::func_8026B444] = 2;
            Harness h;
            player_scene(h);
            put_s16(h, P + 0x02, path == 1 ? static_cast<int16_t>(0x8000) : 0);
            h.args({P}).sets({reg::v0}).call(j.func, {player_state});
            // The air body's fake gives 2, yet the handler must return 0 on path 2, so the body's
            // result is dropped and not passed on.
            EXPECT_EQ(h.v0(), path == 2 ? 0u : 1u);
            EXPECT_EQ(setters(), (path == 1 ? std::vector<Setter>{{plain, 0x008008A9, 0}} : std::vector<Setter>{}));
            ASSERT_EQ(callees.air_body.fake.calls().size(), path == 2 ? 1u : 0u);
            if (path == 2) {
                EXPECT_EQ(callees.sounds.fake.calls()[0].a, (std::array<uint32_t, 4>{P, 0x04008081, j.second_sound, callees.sounds.fake.calls()[0].a[3]}));
                EXPECT_EQ(callees.air_body.fake.calls()[0].a, (std::array<uint32_t, 4>{P, j.landing, 77, 3}));
            }
        }
    }
    {
        Callees callees;
        Harness h;
        h.args({P}).sets({reg::v0}).call(func_8026F614);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_TRUE(called(fn::func_8025118C));
        EXPECT_EQ(callees.air_body.fake.calls()[0].a, (std::array<uint32_t, 4>{P, 0x04000471, 10, 1}));
    }
    struct Knock {
        velkor_func_t* func;
        uint32_t land, wall, animation;
        bool sound;
    };
    // The two handlers differ in what they do before the shared body: the first calls
    // func_8026A090, the second plays a sound, and neither does both. The body's result of 1 is
    // dropped, and both return 0.
    for (const Knock& k : {Knock{func_8026D508, 0x00020461, 0x00020461, 45, false}, Knock{func_8026D560, 0x00020460, 0x00020460, 2, true}}) {
        Callees callees;
        callees.v0[fn::func_8026D1B0] = 1;
        Harness h;
        h.args({P}).sets({reg::v0}).call(k.func);
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(callees.knock_body.fake.calls().size(), 1u);
        EXPECT_EQ(callees.knock_body.fake.calls()[0].a, (std::array<uint32_t, 4>{P, k.land, k.wall, k.animation}));
        // The fifth argument is a float passed on the stack, so it is compared by its bits.
        EXPECT_EQ(callees.knock_body.fake.calls()[0].stack_words<1>()[0], f32_to_bits(16.0f));
        EXPECT_EQ(called(fn::func_8026A090), !k.sound);
        EXPECT_EQ(callees.sound_once.fake.calls().size(), k.sound ? 1u : 0u);
    }
}

TEST(Group14_122, ThrownForward) {
    struct Case {
        bool hit;
        uint32_t air;
        float speed;
        std::vector<Setter> want;
        float want_speed;
    };
    // Without a hit the speed is first raised to at least 15: 5 becomes 15 and 20 stays. Air
    // result 1 lands and changes the action, 2 brings 20 down to 15, and 6 calls the bounce and
    // keeps the speed. The hit row keeps its 5, since it leaves before the speed is raised.
    const Case cases[] = {{true, 0, 5.0f, {{clean, 0x0100088C, 0}}, 5.0f}, {false, 0, 5.0f, {}, 15.0f}, {false, 0, 20.0f, {}, 20.0f},
                          {false, 1, 20.0f, {{plain, 0x00000474, 0}}, 20.0f}, {false, 2, 20.0f, {}, 15.0f}, {false, 6, 20.0f, {}, 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hit << " " << c.air);
        Callees callees;
        callees.v0[fn::func_80252CF4] = callees.v0[fn::func_80253178] = 1;
        callees.v0[fn::func_80256B24] = c.air;
        Harness h;
        player_scene(h);
        h.rdram.write_words(player + 0x134, {c.hit ? 0x8u : 0u});
        h.rdram.write_f32(P + 0x54, c.speed);
        // The camera is reached in two steps, through P + 0x90 and then the pointer at + 0x24. Its
        // first two bytes differ, so the 7 expected as the second argument of func_80286188 can
        // only be the byte at + 1.
        h.rdram.write_words(0x80302400 + 0x24, {0x80306000});
        h.rdram.write(0x80306000, {3, 7});
        h.args({P}).sets({reg::v0}).call(func_8026C738, {player_state});
        EXPECT_EQ(setters(), c.want);
        EXPECT_EQ(h.rdram.f32(P + 0x54), c.want_speed);
        ASSERT_EQ(callees.camera_mode.fake.calls().size(), c.air == 1 && !c.hit ? 1u : 0u);
        if (c.air == 1) {
            EXPECT_EQ(callees.camera_mode.fake.calls()[0].a, (std::array<uint32_t, 4>{0x80306000, 7, 1, callees.camera_mode.fake.calls()[0].a[3]}));
        }
        EXPECT_EQ(called(fn::func_8026A12C), c.air == 6);
        if (!c.hit) {
            EXPECT_EQ(callees.animate.fake.calls()[0].a[1], 65u);
            EXPECT_EQ(callees.sounds.fake.calls()[0].a[1], 0x04328081u);
        }
    }
}

TEST(Group14_122, SpinHandlers) {
    // All four combinations are run because a nonzero result from func_8025DF04 is returned at
    // once. With 5, an ended animation must neither change the action nor call the spin effect.
    for (uint32_t moved : {0u, 5u}) {
        for (uint32_t ended : {0u, 1u}) {
            SCOPED_TRACE(::testing::Message() << moved << " " << ended);
            Callees callees;
            callees.v0[fn::func_80252CF4] = 1;
            callees.v0[fn::func_8025DF04] = moved;
            callees.v0[fn::func_80250940] = ended;
            Harness h;
            player_scene(h);
            h.args({P}).sets({reg::v0}).call(func_8025E7A4, {player_state});
            EXPECT_EQ(callees.sound_once.fake.calls()[0].a, (std::array<uint32_t, 4>{P, 0x2408C081, 0x20000, callees.sound_once.fake.calls()[0].a[3]}));
            EXPECT_EQ(callees.spin_move.fake.calls()[0].a[1], f32_to_bits(0.0f));
            EXPECT_EQ(setters(), (moved == 0 && ended ? std::vector<Setter>{{plain, 0x08100340, 0}} : std::vector<Setter>{}));
            EXPECT_EQ(h.v0(), moved != 0 ? 5u : ended);
            EXPECT_EQ(called(fn::func_8025DD70), moved == 0);
        }
    }
    struct Spin {
        int32_t spin;
        uint32_t ended;
        int32_t want_spin;
        uint32_t want_animation;
        bool changes;
    };
    // The spin is reduced to four fifths and cut towards zero: 4000 gives 3200, 2561 gives 2048
    // and -19 gives -15. An ended animation changes the action only on the slow side: 4000 goes on
    // with animation 7, while 2561 uses 8 and leaves.
    for (const Spin& c : {Spin{4000, 1, 3200, 7, false}, Spin{2561, 1, 2048, 8, true}, Spin{2561, 0, 2048, 8, false}, Spin{-19, 0, -15, 8, false}}) {
        SCOPED_TRACE(c.spin);
        Callees callees;
        callees.v0[fn::func_80252CF4] = 1;
        callees.v0[fn::func_80250940] = c.ended;
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x2E, 0x1000);
        h.rdram.write_words(player + 0x10C, {static_cast<uint32_t>(c.spin)});
        // The range over the player object is needed because the spin word at player + 0x10C is
        // written back.
        h.args({P}).sets({reg::v0}).call(func_8025E830, {player_state, {player, 0x260}});
        ASSERT_EQ(callees.sound_once.fake.calls().size(), 1u);
        EXPECT_EQ(callees.sound_once.fake.calls()[0].a[1], 0x2408C081u);
        EXPECT_EQ(callees.sound_once.fake.calls()[0].a[2], 0x20000u);
        // The angle is turned by the spin as it was before the reduction. It is a 16-bit value, so
        // a negative spin is compared after the cast: 0x1000 - 19 is 0x0FED.
        EXPECT_EQ(h.rdram.half(P + 0x2E), static_cast<uint16_t>(0x1000 + c.spin));
        // Changing the action clears the spin, so the reduced 2048 must not be left behind in that
        // row.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(player + 0x10C)), c.changes ? 0 : c.want_spin);
        EXPECT_EQ(callees.animate.fake.calls()[0].a[1], c.want_animation);
        EXPECT_EQ(setters(), (c.changes ? std::vector<Setter>{{plain, 0x08100340, 0}} : std::vector<Setter>{}));
    }
    struct Step {
        uint32_t argument;
        int16_t frame;
        uint32_t ended;
        std::vector<Setter> want;
        uint32_t want_animation;
    };
    // The argument at P + 0x1C selects the test for leaving. With 1 it is the frame at player +
    // 0x40 being 0, and with 0 it is the end of the animation. The last row has frame 0 and
    // argument 0 and must stay, which shows that the frame does not count there.
    for (const Step& c : {Step{1, 0, 0, {{plain, 0x08100340, 0}}, 12}, Step{1, 3, 0, {}, 12}, Step{0, 0, 1, {{plain, 0x00100345, 0}}, 11}, Step{0, 0, 0, {}, 11}}) {
        SCOPED_TRACE(::testing::Message() << c.argument << " " << c.frame << " " << c.ended);
        Callees callees;
        callees.v0[fn::func_80252CF4] = 1;
        callees.v0[fn::func_80250940] = c.ended;
        // A negative integer, so that the conversion shows: it has to reach func_8025DF04 as the
        // float -6.0. Once the action changes, that call is left out.
        callees.v0[fn::func_802510DC] = static_cast<uint32_t>(-6);
        callees.v0[fn::func_8025DF04] = 0;
        Harness h;
        player_scene(h);
        h.rdram.write_words(P + 0x1C, {c.argument});
        put_s16(h, player + 0x40, c.frame);
        h.rdram.write_words(player + 0x10C, {77});
        h.args({P}).sets({reg::v0}).call(func_8025E930, {player_state, {player, 0x260}});
        // The spin starts at 77 and is cleared in every row, whether or not the action changes.
        EXPECT_EQ(h.rdram.word(player + 0x10C), 0u);
        EXPECT_EQ(callees.animate.fake.calls()[0].a[1], c.want_animation);
        EXPECT_EQ(setters(), c.want);
        ASSERT_EQ(callees.spin_move.fake.calls().size(), c.want.empty() ? 1u : 0u);
        if (c.want.empty()) {
            EXPECT_EQ(callees.spin_move.fake.calls()[0].a[1], f32_to_bits(-6.0f));
        }
    }
}

TEST(Group14_122, HangingStep) {
    struct Case {
        const char* name;
        uint32_t floor, ceiling;
        int16_t ceiling_kind;
        float floor_y, ceiling_y, y;
        uint32_t want;
    };
    // The tests run in this order: no floor gives 1, no ceiling 2, a gap of 160 or less 1, and a
    // ceiling kind other than 5 gives 2. Then ceiling_y - (y + 160) must lie within -30 to 30: y
    // 370.5 gives -30.5 and result 1, y 309.5 gives 30.5 and result 2, and both limits still hang.
    const Case cases[] = {
        {"no floor and no ceiling", 0, 0, 5, 0.0f, 500.0f, 300.0f, 1},
        {"no ceiling", floor_surface, 0, 5, 0.0f, 500.0f, 300.0f, 2},
        {"gap of 160", floor_surface, ceiling_surface, 5, 0.0f, 160.0f, 0.0f, 1},
        {"not hangable", floor_surface, ceiling_surface, 4, 0.0f, 500.0f, 340.0f, 2},
        {"too far below", floor_surface, ceiling_surface, 5, 0.0f, 500.0f, 370.5f, 1},
        {"too far above", floor_surface, ceiling_surface, 5, 0.0f, 500.0f, 309.5f, 2},
        {"hangs", floor_surface, ceiling_surface, 5, 0.0f, 500.0f, 330.0f, 0},
        {"hangs at -30", floor_surface, ceiling_surface, 5, 0.0f, 500.0f, 370.0f, 0},
        {"hangs at 30", floor_surface, ceiling_surface, 5, 0.0f, 500.0f, 310.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80251A48> wall{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80302500); }};
        // The routine returns two things: the surface is stored through the pointer in a3, and the
        // height comes back in f0. The ceiling fake does the same with its pointer in a2.
        Fake<fn::func_80381900> floor{[&c](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), c.floor);
            set_f32(ctx, 0, c.floor_y);
        }};
        Fake<fn::func_80251AFC> ceiling{[&c](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a2), c.ceiling);
            set_f32(ctx, 0, c.ceiling_y);
        }};
        Harness h;
        player_scene(h);
        put_s16(h, ceiling_surface, c.ceiling_kind);
        // The wanted position, three floats that the handler gets by address. The state block
        // takes it over only when the result is 0.
        constexpr uint32_t N = 0x80303000;
        h.rdram.write_f32(N, 5.0f);
        h.rdram.write_f32(N + 4, c.y);
        h.rdram.write_f32(N + 8, 6.0f);
        h.args({P, N}).sets({reg::v0}).call(func_8025EB50, {player_state, {N, 12}});
        EXPECT_EQ(h.v0(), c.want);
        // The wall found is stored in every case, including those that end without hanging,
        // because the wall query comes before any refusal.
        EXPECT_EQ(h.rdram.word(P + 0x60), 0x80302500u);
        EXPECT_EQ(wall.calls()[0].a[1], f32_to_bits(50.0f));
        EXPECT_EQ(wall.calls()[0].a[2], f32_to_bits(50.0f));
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 5.0f);
        EXPECT_EQ(floor.calls()[0].f14, c.y);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(6.0f));
        if (c.want == 0) {
            EXPECT_EQ(h.rdram.f32(P + 0x3C), 5.0f);
            // The height is taken from the ceiling and not from the wanted position: 500 - 160 =
            // 340 for all three hanging rows, though they start from 330, 370 and 310.
            EXPECT_EQ(h.rdram.f32(P + 0x40), 340.0f);
            EXPECT_EQ(h.rdram.f32(P + 0x44), 6.0f);
            EXPECT_EQ(h.rdram.word(P + 0x64), ceiling_surface);
            EXPECT_EQ(h.rdram.word(P + 0x68), floor_surface);
            EXPECT_EQ(h.rdram.f32(P + 0x6C), 500.0f);
        } else {
            // A refused step must not move the player. This field was never planted, so it still
            // reads 0.
            EXPECT_EQ(h.rdram.f32(P + 0x40), 0.0f);
        }
    }
}

TEST(Group14_122, LetGoAndCameraPoint) {
    // Letting go lowers the player by 100, but not below the floor: from 200 a floor at 150 gives
    // 150, and a floor at 50 gives 100.
    for (float floor_y : {150.0f, 50.0f}) {
        SCOPED_TRACE(floor_y);
        Fake<fn::func_80381900> floor{[floor_y](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, floor_y); }};
        Fake<fn::func_80252CF4> set{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); }};
        Harness h;
        player_scene(h);
        h.rdram.write_f32(P + 0x3C, 100.0f);
        h.rdram.write_f32(P + 0x40, 200.0f);
        h.rdram.write_f32(P + 0x44, 300.0f);
        h.rdram.write_f32(P + 0x4C, 9.0f);
        put_s16(h, P + 0x2E, 0x4000);
        plant_sine(h, 0x4000, 1.0f);
        h.args({P}).sets({reg::v0}).call(func_8025F384, {player_state});
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(set.calls()[0].a[1], 0x010208B6u);
        // The player is moved back by 60 along the facing angle. With a sine of 1 at 0x4000, x
        // goes from 100 to 40 and z stays the same.
        EXPECT_EQ(h.rdram.f32(P + 0x3C), 40.0f);
        EXPECT_EQ(h.rdram.f32(P + 0x44), 300.0f);
        EXPECT_EQ(h.rdram.f32(P + 0x4C), 0.0f);
        EXPECT_EQ(h.rdram.f32(P + 0x54), -8.0f);
        // The floor is looked up at the x already moved back, but at the old height of 200. A
        // query made before the move would see 100 here.
        EXPECT_EQ(floor.calls()[0].f12, 40.0f);
        EXPECT_EQ(floor.calls()[0].f14, 200.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(300.0f));
        EXPECT_GE(floor.calls()[0].a[3], floor.calls()[0].sp); // the surface word in the frame
        EXPECT_EQ(floor.calls()[0].a[3] % 4, 0u);               // a word's address
        EXPECT_LT(floor.calls()[0].a[3], gvda::testing::stack_top);
        EXPECT_EQ(h.rdram.f32(P + 0x40), floor_y < 100.0f ? 100.0f : floor_y);
    }
    // The distance grows with the timer up to 14: timer 3 puts the point at x 103, and timer 20
    // puts it at 114. The timer itself is not held at 14 and goes on to 21.
    for (uint16_t timer : {3, 20}) {
        Harness h;
        player_scene(h);
        h.rdram.write_words(P + 0x94, {0x80302600});
        h.rdram.write_f32(P + 0x3C, 100.0f);
        h.rdram.write_f32(P + 0x40, 200.0f);
        h.rdram.write_f32(P + 0x44, 300.0f);
        put_s16(h, P + 0x2E, 0x4000);
        put_s16(h, P + 0x1A, static_cast<int16_t>(timer));
        plant_sine(h, 0x4000, 1.0f);
        // The second range is the block behind P + 0x94, where the point is written as three
        // floats from + 4 on.
        h.args({P}).call(func_8025F560, {player_state, {0x80302600, 0x10}});
        EXPECT_EQ(h.rdram.f32(0x80302604), 100.0f + (timer > 14 ? 14.0f : timer));
        EXPECT_EQ(h.rdram.f32(0x80302608), 200.0f);
        EXPECT_EQ(h.rdram.f32(0x8030260C), 300.0f);
        EXPECT_EQ(h.rdram.half(P + 0x1A), timer + 1u);
        EXPECT_EQ(h.rdram.word(P + 0x04), 0x02000000u);
    }
}

TEST(Group14_122, SoundRoutines) {
    struct Case {
        uint32_t kind, passes;
        bool special;
        uint32_t want;
    };
    // Only kind 1 depends on the frame having passed, and it picks its sound by whether the object
    // at P + 0x80 matches the special one. Kinds 0 and 2 play their sound although passes is 0.
    for (const Case& c : {Case{1, 1, true, 0x043A8081}, Case{1, 1, false, 0x04418081}, Case{1, 0, true, 0}, Case{0, 0, true, 0x14128001},
                          Case{2, 0, false, 0x14110001}}) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.passes << " " << c.special);
        Callees callees;
        callees.v0[fn::func_80277F50] = 0x13005555;
        callees.v0[fn::func_80250D38] = c.passes;
        Harness h;
        player_scene(h);
        h.rdram.write_words(P + 0x80, {parent});
        h.rdram.write_words(parent + 0x20C, {c.special ? 0x13005555u : 0u});
        h.args({P, c.kind}).call(func_8025DE1C);
        EXPECT_EQ(callees.segment.fake.calls()[0].a[0], 0x13002AA4u);
        ASSERT_EQ(callees.sound.fake.calls().size(), c.want ? 1u : 0u);
        if (c.want) {
            EXPECT_EQ(callees.sound.fake.calls()[0].a[0], c.want);
            EXPECT_EQ(callees.sound.fake.calls()[0].a[1], player + 0x54);
        }
    }
    struct Frame {
        uint16_t sub;
        int16_t frame;
        bool sounds;
    };
    // The sound needs both the halfword at P + 0x18 and the animation frame to match. The second
    // and third rows each get one of them wrong.
    for (const Frame& c : {Frame{2, 7, true}, Frame{3, 7, false}, Frame{2, 8, false}}) {
        Fake<fn::func_8031EB00> sound;
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x18, static_cast<int16_t>(c.sub));
        put_s16(h, player + 0x40, c.frame);
        h.args({P, 2, 7, 0x12345678}).call(func_80260F94);
        ASSERT_EQ(sound.calls().size(), c.sounds ? 1u : 0u);
        if (c.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x12345678u);
            EXPECT_EQ(sound.calls()[0].a[1], player + 0x54);
        }
    }
    struct Step {
        uint32_t first, second;
        uint32_t flags;
        float heat;
        int16_t animation;
        fn::Id want_callee;
        uint32_t want_sound;
    };
    // Flag 0x4 gives the sounds 0x042F9081 and 0x042A9081, depending on whether the animation is
    // 146. Without the flag, heat above 50 uses the other sound routine, and exactly 50 still gets
    // the ordinary step. The last row passes neither frame and must stay silent.
    for (const Step& c : {Step{1, 0, 0x4, 0.0f, 146, fn::func_80251310, 0x042F9081}, Step{0, 1, 0x4, 0.0f, 145, fn::func_80251310, 0x042A9081},
                          Step{1, 1, 0, 50.5f, 146, fn::func_8031EB00, 0x042E0081}, Step{1, 0, 0, 50.0f, 146, fn::func_80251310, 0x06208081},
                          Step{1, 0, 0, 0.0f, 1, fn::func_80251310, 0x06108081}, Step{0, 0, 0, 0.0f, 1, fn::count, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.first << c.second << " " << c.flags << " " << c.heat);
        // Two answers in call order, one for each frame. A fixed result could not tell the first
        // frame from the second; here a row with 0 then 1 plays its sound only if the second
        // frame, 49, is asked about too.
        std::deque<uint32_t> passes{c.first, c.second};
        Fake<fn::func_80250D38> pass{[&passes](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, passes.front());
            passes.pop_front();
        }};
        Fake<fn::func_80251310> once;
        Fake<fn::func_8031EB00> sound;
        Harness h;
        player_scene(h);
        h.rdram.write_words(P + 0x04, {c.flags});
        h.rdram.write_f32(P + 0xC0, c.heat);
        put_s16(h, player + 0x38, c.animation);
        h.args({P, 10, 49}).call(func_80263EE4);
        EXPECT_EQ(pass.calls()[0].a[1], 10u);
        if (c.first == 0) {
            EXPECT_EQ(pass.calls()[1].a[1], 49u);
        }
        if (c.want_callee == fn::func_80251310) {
            ASSERT_EQ(once.calls().size(), 1u);
            EXPECT_EQ(once.calls()[0].a[1], c.want_sound);
            EXPECT_EQ(once.calls()[0].a[2], 0u);
        } else {
            EXPECT_TRUE(once.calls().empty());
        }
        ASSERT_EQ(sound.calls().size(), c.want_callee == fn::func_8031EB00 ? 1u : 0u);
    }
}

TEST(Group14_122, MovementChecks) {
    struct Slow {
        uint32_t leaves;
        float speed, factor;
        float want_speed;
        uint32_t want;
    };
    // The speed is multiplied by the factor unless func_80251CFC reports 1, and the player counts
    // as stopped when the square of the new speed is below 1. From -1.5 and 0.5 comes -0.75, whose
    // square is 0.5625, so the test works for both directions.
    for (const Slow& c : {Slow{0, 10.0f, 0.5f, 5.0f, 0}, Slow{0, 1.0f, 0.98f, 0.98f, 1}, Slow{0, -1.5f, 0.5f, -0.75f, 1}, Slow{1, 1.0f, 0.5f, 1.0f, 0},
                          Slow{0, 2.0f, 0.5f, 1.0f, 0}}) { // a square of exactly 1 is not below 1
        SCOPED_TRACE(::testing::Message() << c.leaves << " " << c.speed);
        Callees callees;
        callees.v0[fn::func_80251CFC] = c.leaves;
        Fake<fn::func_80251708> speed;
        Fake<fn::func_80264B54> normal;
        Harness h;
        h.rdram.write_f32(P + 0x54, c.speed);
        h.args({P, f32_to_bits(c.factor)}).sets({reg::v0}).call(func_80264D80, {player_state});
        EXPECT_EQ(h.v0(), c.want);
        // The stop itself is left to func_80251708, which is a fake here and writes nothing. That
        // is why the stopped rows still expect the multiplied speed and not 0.
        EXPECT_EQ(h.rdram.f32(P + 0x54), c.want_speed);
        ASSERT_EQ(normal.calls().size(), 1u);
        ASSERT_EQ(speed.calls().size(), c.want);
        if (c.want) {
            EXPECT_EQ(speed.calls()[0].a[1], f32_to_bits(0.0f));
        }
    }
    struct Slope {
        uint16_t in, area;
        float speed;
        uint32_t check, want;
    };
    // Without bit 0x0008 the answer is 0 whatever else holds. With it, area 6 gives 1 at any
    // speed, and 0xE counts as the same area because only the low three bits differ from other
    // areas. Elsewhere a speed of -1 also gives 1, and only then is func_80251B54 asked, whose 7
    // is passed on as it is.
    for (const Slope& c : {Slope{0, 6, -5.0f, 1, 0}, Slope{8, 6, 5.0f, 0, 1}, Slope{8, 0xE, 5.0f, 0, 1}, Slope{8, 1, -1.0f, 0, 1},
                           Slope{8, 1, -0.5f, 7, 7}}) {
        Fake<fn::func_80251B54> check{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.check); }};
        Harness h;
        player_scene(h);
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        put_s16(h, 0x80302402, static_cast<int16_t>(c.area));
        h.rdram.write_f32(P + 0x54, c.speed);
        h.args({P}).sets({reg::v0}).call(func_80265458);
        EXPECT_EQ(h.v0(), c.want);
    }
    struct Dive {
        uint16_t in;
        float speed, ledge;
        std::vector<uint32_t> want; // action, argument
    };
    // The higher action needs both values: speed 29.0 with 48.5 is enough, but 28.5 with 50.0 and
    // 30.0 with 48.0 fall back to the lower one.
    for (const Dive& c : {Dive{0, 30.0f, 50.0f, {}}, Dive{0x2000, 29.0f, 48.5f, {0x0188088A, 1}}, Dive{0x2000, 28.5f, 50.0f, {0x00800457, 0}},
                          Dive{0x2000, 30.0f, 48.0f, {0x00800457, 0}}}) {
        Fake<fn::func_80252CF4> set{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); }};
        Harness h;
        player_scene(h);
        h.rdram.write_words(P + 0x9C, {0x80302700});
        h.rdram.write_f32(0x8030270C, c.ledge);
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        h.rdram.write_f32(P + 0x54, c.speed);
        h.args({P}).sets({reg::v0}).call(func_80265558, {player_state});
        EXPECT_EQ(h.v0(), c.want.empty() ? 0u : 1u);
        ASSERT_EQ(set.calls().size(), c.want.empty() ? 0u : 1u);
        if (!c.want.empty()) {
            EXPECT_EQ(set.calls()[0].a[1], c.want[0]);
            EXPECT_EQ(set.calls()[0].a[2], c.want[1]);
            // Only the higher action sets the upward speed to 20, and it is also the one with
            // argument 1, so the argument tells the two rows apart here.
            EXPECT_EQ(h.rdram.f32(P + 0x4C), c.want[1] ? 20.0f : 0.0f);
        }
    }
}

TEST(Group14_122, DeepFall) {
    struct Case {
        const char* name;
        bool floor;
        uint16_t area;
        int16_t kind;
        uint8_t flags;
        float height, slope;
        uint32_t want;
    };
    // y 0; limit 0.7.
    const Case cases[] = {
        {"a deep fall", true, 2, 0, 0, 1000.5f, 0.7f, 1},   {"area 3", true, 3, 0, 0, 1000.5f, 0.9f, 1},
        {"no floor", false, 2, 0, 0, 1000.5f, 0.9f, 0},     {"area 1", true, 1, 0, 0, 1000.5f, 0.9f, 0},
        {"kind 1", true, 2, 1, 0, 1000.5f, 0.9f, 0},        {"kind 48", true, 2, 48, 0, 1000.5f, 0.9f, 0},
        {"kind 53", true, 2, 53, 0, 1000.5f, 0.9f, 0},      {"kind 55", true, 2, 55, 0, 1000.5f, 0.9f, 0},
        {"kind 56", true, 2, 56, 0, 1000.5f, 0.9f, 1},      {"flagged floor", true, 2, 0, 1, 1000.5f, 0.9f, 0},
        {"1000 only", true, 2, 0, 0, 1000.0f, 0.9f, 0},     {"too steep", true, 2, 0, 0, 1000.5f, 0.69f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        player_scene(h);
        if (!c.floor) h.rdram.write_words(P + 0x68, {0});
        // The added bit 8, and the 2 added to the floor's flags below, are there to be ignored. A
        // comparison of the whole halfword or byte instead of the relevant bits would fail the
        // accepted rows.
        put_s16(h, 0x80302402, static_cast<int16_t>(c.area | 8));
        put_s16(h, floor_surface, c.kind);
        h.rdram.write(floor_surface + 4, {static_cast<uint8_t>(c.flags | 2)});
        h.rdram.write_f32(floor_surface + 0x20, c.slope);
        h.rdram.write_f32(P + 0xBC, c.height);
        h.rdram.write_f32(0x80336C0C, 0.7f);
        h.args({P}).sets({reg::v0}).call(func_8026A494);
        EXPECT_EQ(h.v0(), c.want);
    }
}

TEST(Group14_122, ConveyorUnderASlide) {
    struct Case {
        int16_t kind;
        uint16_t in;
        uint32_t action;
        float vx, vz;
        uint32_t want;
        float want_vx, want_vz;
    };
    // Angle 0x1000: sin 0.5, cos 0.25; pushes 2.0 and 4.0. The pair (31, 41) is 51.4 long:
    // (v x limit) / length, not v x (limit / length) (0x419A654E for x at 32); the pair (41, 31) shows the
    // same for z.
    const Case cases[] = {
        {43, 0, 0x03000880, 1.0f, 1.0f, 0, 1.0f, 1.0f},
        {44, 0, 0x03000880, 1.0f, 1.0f, 1, 2.0f, 2.0f},
        {44, 0, 0x03000880, 30.0f, 40.0f, 1, bits_to_f32(0x419A654D), bits_to_f32(0x41CC3366)},
        {44, 1, 0x03000880, 30.0f, 40.0f, 1, bits_to_f32(0x419A654D), bits_to_f32(0x41CC3366)}, // the stick does not choose
        {44, 0, 0x03000880, 40.0f, 30.0f, 1, bits_to_f32(0x41CC3366), bits_to_f32(0x419A654D)},
        {44, 0, 0x03000888, 30.0f, 40.0f, 1, bits_to_f32(0x41E797F4), bits_to_f32(0x4219268D)}, // the dive's limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.vx);
        Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x2345); }};
        Harness h;
        player_scene(h);
        // The second halfword holds the direction in its low byte. Shifted up by eight bits, 0x10
        // becomes the angle 0x1000 whose sine and cosine are planted below.
        put_s16_rows<2>(h, floor_surface, {{c.kind, 0x10}});
        put_s16(h, P + 0x02, static_cast<int16_t>(c.in));
        h.rdram.write_words(P + 0x0C, {c.action});
        h.rdram.write_f32(P + 0x58, c.vx);
        h.rdram.write_f32(P + 0x5C, c.vz);
        h.rdram.write_f32(0x80336C10, 2.0f);
        h.rdram.write_f32(0x80336C14, 4.0f);
        plant_sine(h, 0x1000, 0.5f);
        // The cosine table is indexed by the angle divided by 16, so 0x1000 reads entry 0x100.
        h.rdram.plant_table<float>(0x80387000 + 4 * 0x100, {0.25f});
        h.args({P}).sets({reg::v0}).call(func_8026A62C, {player_state});
        EXPECT_EQ(h.v0(), c.want);
        EXPECT_EQ(h.rdram.f32(P + 0x58), c.want_vx);
        EXPECT_EQ(h.rdram.f32(P + 0x5C), c.want_vz);
        if (c.want) {
            // The limited values are also copied to the velocity at P + 0x48 and P + 0x50, and the
            // angle is worked out from them with z as the first argument. Using the speeds before
            // the limit would show up in f12.
            EXPECT_EQ(h.rdram.f32(P + 0x48), c.want_vx);
            EXPECT_EQ(h.rdram.f32(P + 0x50), c.want_vz);
            EXPECT_EQ(h.rdram.half(P + 0x38), 0x2345u);
            EXPECT_EQ(angle.calls()[0].f12, c.want_vz);
        }
    }
}
