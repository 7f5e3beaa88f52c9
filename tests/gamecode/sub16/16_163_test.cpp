// Water-level control, save-flag hider, view-quadrant floor, a wary walker and a guide.
#include "game_test_kit.h"
#include "sub16_support.h"
#include "unit16c_support.h"

#include <bit>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t object = 0x80300000;
constexpr uint32_t player = 0x80300400;
constexpr uint32_t partner = 0x80300800;
constexpr uint32_t regions = 0x80310000;
constexpr uint32_t surface = 0x80311000;

// The partner is in the list because the guide writes a command into the partner's +0x88. The
// array behind this braced list lives as long as the namespace-scope object itself, so every test
// may pass it.
const std::initializer_list<Range> changes = {{object, 0x260}, {partner, 0x260}};

struct Kit {
    Harness h;
    // The routines in this group are called without arguments, so the object's address is planted
    // at 0x80361160 before h.call. The tests then set fields through o and f as offsets from that
    // same record.
    Kit() { h.rdram.write_words(0x80361160, {object}); }
    void w(uint32_t at, int32_t v) { h.rdram.write_words(at, {static_cast<uint32_t>(v)}); }
    void o(uint32_t offset, int32_t v) { w(object + offset, v); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    void s16(uint32_t at, int16_t v) {
        // Guest memory is big-endian, so the high byte goes first: -5 is 0xFFFB and is stored as
        // FF FB. The cast to uint16_t keeps the shift off a negative number.
        h.rdram.write({at}, {static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)});
    }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    int16_t half(uint32_t at) { return static_cast<int16_t>(h.rdram.half(at)); }
};

// Gives the raw pattern of a float for arguments that arrive in an integer register. In the MIPS
// o32 convention a third float after two in f12 and f14 is passed in a2, which is how the floor
// call gets the player's +0xA8.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

// The routine first lets one of two callees set the shared heights and then copies their low
// halves into two region fields. The fakes write the heights during the call, so a copy made
// before the callee ran would store stale values and fail.
TEST(Group16_163, TheWaterRegionsFollowTheSharedHeights) {
    struct Case {
        int32_t variant;
        const char* runs;
    };
    for (const Case& c : {Case{0, "states"}, Case{3, "once"}, Case{-1, "once"}}) {
        SCOPED_TRACE(c.variant);
        Kit k;
        k.o(0xF8, c.variant);
        k.w(0x80361184, static_cast<int32_t>(regions));
        // These four halfwords lie directly before and after the targets +0x0C and +0x24. Their
        // values must survive, so a store wider than 16 bits or at a neighbouring offset is
        // caught.
        k.s16(regions + 0x0A, 0x1111);
        k.s16(regions + 0x0E, 0x2222);
        k.s16(regions + 0x22, 0x3333);
        k.s16(regions + 0x26, 0x4444);
        std::string ran;
        Fake<fn::func_802BA13C> once{[&](uint8_t* r, velkor_context*) {
            ran += "once";
            sw(r, 0x80361188, static_cast<uint32_t>(-2450));
            sw(r, 0x80361190, static_cast<uint32_t>(-2450));
        }};
        Fake<fn::func_802B9EFC> states{[&](uint8_t* r, velkor_context*) {
            ran += "states";
            // Neither value fits in 16 bits, which shows that the copy truncates instead of
            // clamping: 0x00017FFF becomes 0x7FFF, and -70000, or 0xFFFEEE90, becomes 0xEE90, that
            // is -4464.
            sw(r, 0x80361188, 0x00017FFF);
            sw(r, 0x80361190, static_cast<uint32_t>(-70000));
        }};
        k.h.call(func_802BA1E0, {{object, 0x260}, {regions, 0x30}, {0x80361188, 12}});
        EXPECT_EQ(ran, c.runs);
        const bool at_once = c.variant != 0;
        EXPECT_EQ(k.half(regions + 0x0C), at_once ? -2450 : 0x7FFF);
        EXPECT_EQ(k.half(regions + 0x24), at_once ? -2450 : static_cast<int16_t>(-70000));
        EXPECT_EQ(k.half(regions + 0x0A), 0x1111);
        EXPECT_EQ(k.half(regions + 0x0E), 0x2222);
        EXPECT_EQ(k.half(regions + 0x22), 0x3333);
        EXPECT_EQ(k.half(regions + 0x26), 0x4444);
    }
}

TEST(Group16_163, TheSaveFlagHider) {
    // Bit 0x200 alone decides: 0x1FF sets every bit below it, 0xFFFFFDFF sets all the others, and
    // 0x80000200 adds the sign bit.
    for (uint32_t flags : {0x0u, 0x1FFu, 0x200u, 0xFFFFFDFFu, 0x80000200u}) {
        SCOPED_TRACE(flags);
        Kit k;
        Fake<fn::func_8027A16C> save{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, flags); }};
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_803839CC> visibility;
        k.h.call(func_802BA5BC, changes);
        const bool hidden = (flags & 0x200) != 0;
        ASSERT_EQ(model.calls().size(), hidden ? 1u : 0u);
        if (hidden) {
            EXPECT_EQ(model.calls()[0].a[0], 0u);
        }
        // Exactly one of the two callees runs per call, so the visibility update is skipped while
        // the object is hidden.
        EXPECT_EQ(visibility.calls().size(), hidden ? 0u : 1u);
    }
}

TEST(Group16_163, TheViewQuadrantFloor) {
    // State 0 moves to 1 at 4 frames with a surface of type 0; 3 frames, type 1 or no surface keep
    // it at 0. State 1 moves to 2 on types 244 to 246, while 243 and 247 leave it. Only the move
    // out of state 1 stores a quadrant, and then only if the behaviour matches; without a match
    // the state still becomes 2.
    struct Case {
        int32_t state, frames;
        bool has_surface;
        int16_t type;
        uint32_t behaviour_matches;
        uint16_t angle;
        int32_t state_after;
        int16_t quadrant; // -5: left alone
        bool rates;
    };
    // The angle limits are tested on both sides: below 2730 gives 3, 2730 to 27299 gives 1, 27300
    // to 38219 gives 2, 38220 to 62789 gives 0, and from 62790 it is 3 again, so quadrant 3 spans
    // the wrap at 65536.
    const Case cases[] = {
        {0, 4, true, 0, 1, 0, 1, -5, true},          {0, 3, true, 0, 1, 0, 0, -5, true},
        {0, 9, true, 1, 1, 0, 0, -5, true},          {0, 9, false, 0, 1, 0, 0, -5, true},
        {1, 0, true, 244, 1, 0, 2, 3, false},        {1, 0, true, 245, 1, 2729, 2, 3, false},
        {1, 0, true, 246, 1, 2730, 2, 1, false},     {1, 0, true, 244, 1, 27299, 2, 1, false},
        {1, 0, true, 244, 1, 27300, 2, 2, false},    {1, 0, true, 244, 1, 38219, 2, 2, false},
        {1, 0, true, 244, 1, 38220, 2, 0, false},    {1, 0, true, 244, 1, 62789, 2, 0, false},
        {1, 0, true, 244, 1, 62790, 2, 3, false},    {1, 0, true, 244, 1, 65535, 2, 3, false},
        {1, 0, true, 244, 0, 30000, 2, -5, false},   {1, 0, true, 243, 1, 30000, 1, -5, true},
        {1, 0, true, 247, 1, 30000, 1, -5, true},    {1, 0, false, 244, 1, 30000, 1, -5, true},
        {2, 0, true, 244, 1, 30000, 2, -5, false},   {-1, 0, true, 244, 1, 30000, -1, -5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.type << " " << c.angle);
        Kit k;
        k.w(0x80361158, static_cast<int32_t>(player));
        k.h.rdram.write_f32(player + 0xA0, 1.5f);
        k.h.rdram.write_f32(player + 0xA4, 2.5f);
        k.h.rdram.write_f32(player + 0xA8, -3.5f);
        k.s16(surface, c.type);
        k.o(0x14C, c.state);
        k.o(0x154, c.frames);
        // The upper half is filled because only the low 16 bits are the angle. If the full word
        // were compared, 0x7FFF0000 plus any angle would lie above 62790 and each matching row
        // would yield 3.
        k.o(0xD8, static_cast<int32_t>(0x7FFF0000u | c.angle));
        k.s16(0x80361258, -5);
        // The callee has two results: a surface pointer stored through a3, which is null when
        // there is no surface, and the floor height returned in f0. The height must reach +0xE8
        // even when the pointer is null.
        Fake<fn::func_80381900> floor{[&](uint8_t* r, velkor_context* x) {
            sw(r, gpr(x, reg::a3), c.has_surface ? surface : 0);
            set_f32(x, 0, -77.25f);
        }};
        Fake<fn::func_802A14FC> behaviour{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.behaviour_matches); }};
        Fake<fn::func_802A2BC4> rates;
        k.h.call(func_802BA608, {{object, 0x260}, {0x80361258, 2}});
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 1.5f);
        EXPECT_EQ(floor.calls()[0].f14, 2.5f);
        EXPECT_EQ(floor.calls()[0].a[2], bits(-3.5f));
        EXPECT_EQ(k.real(0xE8), -77.25f);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.half(0x80361258), c.quadrant);
        if (!behaviour.calls().empty()) {
            EXPECT_EQ(behaviour.calls()[0].a[0], 0x13001C7Cu);
        }
        EXPECT_EQ(rates.calls().size(), c.rates ? 1u : 0u);
    }
}

TEST(Group16_163, TheWaryWalkerChoosesAState) {
    // With sight, a distance above 700 and below 1000 gives 1, while above 200 up to 700 gives 2
    // if the angle gap exceeds 4096. Without sight, a distance below 300 gives 1. Signal 2
    // overrides that with 4, and for variant 1 a height below the low height overrides the signal
    // with 7. The limits 1000, 300, 200 and 4096 themselves leave state 9.
    struct Case {
        uint32_t sight;
        float distance;
        uint32_t angle_gap;
        int16_t signal;
        int32_t variant;
        float height;
        int32_t state_after;
    };
    // state starts at 9; the low height is 100
    const Case cases[] = {
        {1, 700.5f, 0, 0, 0, 0.0f, 1},     {1, 999.5f, 0, 0, 0, 0.0f, 1},  {1, 1000.0f, 9999, 0, 0, 0.0f, 9},
        {1, 700.0f, 4097, 0, 0, 0.0f, 2},  {1, 700.0f, 4096, 0, 0, 0.0f, 9}, {1, 200.5f, 4097, 0, 0, 0.0f, 2},
        {1, 200.0f, 4097, 0, 0, 0.0f, 9},  {0, 299.5f, 0, 0, 0, 0.0f, 1},  {0, 300.0f, 0, 0, 0, 0.0f, 9},
        {1, 100.0f, 0, 0, 0, 0.0f, 9},     {0, 299.0f, 0, 2, 0, 0.0f, 4},  {0, 900.0f, 0, 2, 1, 99.5f, 7},
        {0, 900.0f, 0, 0, 1, 100.0f, 9},   {0, 900.0f, 0, 0, 2, 99.5f, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sight << " " << c.distance << " " << c.signal << " " << c.height);
        Kit k;
        k.o(0x14C, 9);
        k.f(0x15C, c.distance);
        k.o(0xC8, 0x1234);
        k.o(0x160, -0x4321);
        k.s16(object + 0x1AC, c.signal);
        k.o(0x144, c.variant);
        k.f(0xA4, c.height);
        k.h.rdram.write_f32(0x80337C04, 100.0f);
        // The string records order and count together: exactly one step and one sight check, in
        // this order, also in rows where the signal or the height settles the state.
        std::string order;
        Fake<fn::func_802BA958> step{[&](uint8_t*, velkor_context*) { order += "step "; }};
        Fake<fn::func_802BA868> sight{[&](uint8_t*, velkor_context* x) {
            order += "sight ";
            sub16::returns_v0(x, c.sight);
        }};
        Fake<fn::func_802A11A8> gap{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.angle_gap); }};
        k.h.call(func_802BAB7C, changes);
        EXPECT_EQ(order, "step sight ");
        EXPECT_EQ(k.word(0x14C), c.state_after);
        if (!gap.calls().empty()) {
            EXPECT_EQ(gap.calls()[0].a[0], 0x1234u);
            EXPECT_EQ(gap.calls()[0].a[1], u(-0x4321));
        }
        // Signal 2 is not consumed by the call, unlike signal 3, which the escape test below sees
        // turned into 4.
        EXPECT_EQ(k.half(object + 0x1AC), c.signal);
    }
}

TEST(Group16_163, TheWaryWalkerEscapeProbe) {
    // Signal 3 tries up to three yaws relative to the player's: 0x1000 + 0x8000 = 0x9000, then
    // 0x5000, then -0x3000. The first probe that returns 1 ends the search with state 3; the
    // result 2 counts as a failure. If all fail, the state stays 9 but the last yaw tried remains
    // in +0xC8.
    struct Case {
        std::vector<uint32_t> probes;
        int32_t state_after, yaw_after;
    };
    // the player's yaw is 0x1000
    const Case cases[] = {
        {{1}, 3, 0x9000},
        {{0, 1}, 3, 0x5000},
        {{0, 0, 1}, 3, 0x1000 - 0x4000},
        {{0, 0, 0}, 9, 0x1000 - 0x4000},
        {{0, 2, 0}, 9, 0x1000 - 0x4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probes.size());
        Kit k;
        k.w(0x80361158, static_cast<int32_t>(player));
        k.w(player + 0xC8, 0x1000);
        k.o(0x14C, 9);
        // Without sight, 5000 is beyond the limit of 300, and variant 0 has no low-height rule, so
        // the state can change only through signal 3.
        k.f(0x15C, 5000.0f);
        k.o(0x144, 0);
        k.s16(object + 0x1AC, 3);
        Fake<fn::func_802BA958> step;
        Fake<fn::func_802BA868> sight{sub16::zero};
        std::vector<int32_t> yaws;
        size_t n = 0;
        Fake<fn::func_802B14F4> probe{[&](uint8_t* r, velkor_context* x) {
            // A probe too many fails here instead of reading past the planned results. ASSERT
            // returns only from the lambda, which compiles because the lambda returns void.
            ASSERT_LT(n, c.probes.size());
            yaws.push_back(static_cast<int32_t>(lw(r, object + 0xC8)));
            sub16::returns_v0(x, c.probes[n++]);
        }};
        k.h.call(func_802BAB7C, changes);
        ASSERT_EQ(probe.calls().size(), c.probes.size());
        for (const auto& call : probe.calls()) {
            EXPECT_EQ(call.f12, 50.0f);
            EXPECT_EQ(call.f14, 150.0f);
        }
        const std::vector<int32_t> tried = {0x9000, 0x5000, 0x1000 - 0x4000};
        EXPECT_EQ(yaws, std::vector<int32_t>(tried.begin(), tried.begin() + static_cast<long>(c.probes.size())));
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.word(0xC8), c.yaw_after);
        EXPECT_EQ(k.half(object + 0x1AC), 4);
    }
}

TEST(Group16_163, TheWaryWalkerKeepsItsDistance) {
    // Without sight the walker turns away from the player, 0x100 + 0x8000 = 0x8100, and state 2
    // follows once the distance exceeds the comfort distance. With sight it turns toward 0x100,
    // and state 2 follows below the comfort distance. Equality changes nothing in either case.
    struct Case {
        uint32_t sight;
        int32_t frames;
        float distance, comfort;
        // Matters only without sight and below distance 200. Bit 0x200 tries the escape yaw from
        // +0x1B4, then bit 0x400 tries the turned yaw plus half a circle, 0x2800 + 0x8000 =
        // 0xA800. A try succeeds when the fast call returns 1; if both return 0, yaw and state
        // stay as they were after the turn.
        int32_t wall;
        std::vector<uint32_t> fast;
        int32_t state_after, yaw_after;
        int32_t goal;
    };
    // yaw to the player 0x100, escape yaw 0x777, yaw 0x2000 before the turn of 0x800, state 9
    const Case cases[] = {
        {0, 5, 400.5f, 400.0f, 0, {}, 2, 0x2800, 0x8100},
        {0, 5, 400.0f, 400.0f, 0, {}, 9, 0x2800, 0x8100},
        {1, 5, 399.5f, 400.0f, 0, {}, 2, 0x1800, 0x100},
        {1, 5, 400.0f, 400.0f, 0, {}, 9, 0x1800, 0x100},
        {0, 5, 199.5f, 400.0f, 0x200, {1}, 3, 0x777, 0x8100},
        {0, 5, 199.5f, 400.0f, 0x600, {1}, 3, 0x777, 0x8100},
        {0, 5, 199.5f, 400.0f, 0x400, {1}, 3, 0xA800, 0x8100},
        {0, 5, 199.5f, 400.0f, 0x600, {0, 1}, 3, 0xA800, 0x8100},
        {0, 5, 199.5f, 400.0f, 0x600, {0, 0}, 9, 0x2800, 0x8100},
        {0, 5, 200.0f, 100.0f, 0x600, {}, 2, 0x2800, 0x8100},
        {1, 5, 10.0f, 400.0f, 0x600, {}, 2, 0x1800, 0x100},
        {0, 5, 199.5f, 400.0f, 0x1FF, {}, 9, 0x2800, 0x8100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sight << " " << c.distance << " " << c.wall);
        Kit k;
        k.o(0x14C, 9);
        k.o(0x154, c.frames);
        k.f(0x15C, c.distance);
        k.f(0x110, c.comfort);
        k.o(0xEC, c.wall);
        k.o(0x160, 0x100);
        k.o(0x1B4, 0x777);
        k.o(0xC8, 0x2000);
        k.h.rdram.write_f32(0x80337C0C, 0.625f);
        Fake<fn::func_802BA868> sight{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.sight); }};
        Fake<fn::func_8029F4B4> anim;
        // This fake has to move the yaw for real, because 0xA800 is derived from the yaw after the
        // turn; the unturned 0x2000 would give 0xA000.
        Fake<fn::func_8029E5EC> turn{unit16c::turn_toward};
        Fake<fn::func_8029FE00> speed;
        size_t n = 0;
        Fake<fn::func_802A404C> fast{[&](uint8_t*, velkor_context* x) {
            ASSERT_LT(n, c.fast.size());
            sub16::returns_v0(x, c.fast[n++]);
        }};
        k.h.call(func_802BB07C, changes);
        ASSERT_EQ(anim.calls().size(), 1u);
        EXPECT_EQ(anim.calls()[0].a[0], 0u);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], u(c.goal));
        EXPECT_EQ(turn.calls()[0].a[1], 2048u);
        ASSERT_EQ(speed.calls().size(), 1u);
        EXPECT_EQ(speed.calls()[0].f12, 20.0f);
        EXPECT_EQ(speed.calls()[0].f14, 0.625f);
        ASSERT_EQ(fast.calls().size(), c.fast.size());
        for (const auto& call : fast.calls()) EXPECT_EQ(call.a[0], 10u);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.word(0xC8), c.yaw_after);
        EXPECT_EQ(k.real(0x110), c.comfort);
    }
}

TEST(Group16_163, TheWaryWalkerDrawsItsComfortDistanceOnTheFirstFrame) {
    for (float r : {0.0f, 0.5f, 0.99f}) {
        Kit k;
        k.o(0x154, 0);
        k.f(0x15C, 5000.0f);
        k.f(0x110, -1.0f);
        // With sight, 5000 is far above the comfort distance and the wall tries do not apply, so
        // this test needs no fake for func_802A404C.
        Fake<fn::func_802BA868> sight{sub16::one};
        Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, r); }};
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_8029FE00> speed;
        k.h.call(func_802BB07C, changes);
        ASSERT_EQ(random.calls().size(), 1u);
        // A random value of 0.0 gives 350 and 0.5 gives 400, so for values under 1 the distance
        // stays below 450.
        EXPECT_EQ(k.real(0x110), r * 100.0f + 350.0f);
    }
}

TEST(Group16_163, TheGuide) {
    // Each row is one call in one sub-state. The guide goes from 0 to 1 when the path call returns
    // -1, from 2 to 3 after the talk, from 3 to 4 after the turn, from 4 to 5 with the jump, from
    // 5 to 6 when contact bit 0 is set, and from 6 to 7 when the counter runs out.
    struct Case {
        int32_t sub;
        bool has_partner;
        // A single value answers all four fakes, so sub-state 1 with result 1 passes both the near
        // check and the talk in one call, plays animations 5 and 10 and ends in 3.
        uint32_t callee_result; // path, sight, talk or turn result of the sub-state
        int32_t contact;
        // Sub-state 6 lowers this 16-bit counter by one per call. 1 becomes 0 and stays in 6, 0
        // becomes -1 and moves to 7, and -32768 wraps to 32767 without moving. Starting from the
        // 32 set in sub-state 5, the 33rd call makes the move.
        int16_t spin;
        float height;
        int32_t sub_after;
        float speed_after; // -9: unchanged
        int32_t command;   // partner's +0x88 after, 7 = unchanged
        int16_t spin_after;
        const char* animations;
    };
    // partner distance 40 (d < 50), speed starts at -9, low height 100
    const Case cases[] = {
        {0, true, 0, 0, 5, 0.0f, 0, 10.0f, 7, 5, "0"},
        {0, true, u(-1), 0, 5, 0.0f, 1, 0.0f, 7, 5, "0"},
        {0, true, 1, 0, 5, 0.0f, 0, 10.0f, 7, 5, "0"},
        {1, true, 0, 0, 5, 0.0f, 1, -9.0f, 7, 5, "5"},
        {1, true, 1, 0, 5, 0.0f, 3, -9.0f, 7, 5, "5 10"},
        {2, true, 0, 0, 5, 0.0f, 2, -9.0f, 7, 5, "10"},
        {2, true, 4, 0, 5, 0.0f, 3, -9.0f, 7, 5, "10"},
        {3, true, 0, 0, 5, 0.0f, 3, -9.0f, 7, 5, "0"},
        {3, true, 1, 0, 5, 0.0f, 4, 10.0f, 7, 5, "0"},
        {4, true, 0, 0, 5, 0.0f, 5, 36.0f, 7, 5, ""},
        {5, true, 0, 0, 5, 0.0f, 5, 0.0f, 7, 5, ""},
        {5, true, 0, 1, 5, 0.0f, 6, 0.0f, 1, 32, "5"},
        {5, true, 0, 2, 5, 0.0f, 5, 0.0f, 7, 5, ""},
        {5, false, 0, 0, 5, 0.0f, 5, 0.0f, 7, 5, ""},
        {5, false, 0, 3, 5, 0.0f, 6, 0.0f, 7, 32, "5"},
        {6, true, 0, 0, 1, 0.0f, 6, -9.0f, 7, 0, ""},
        {6, true, 0, 0, 0, 0.0f, 7, -9.0f, 2, -1, ""},
        {6, true, 0, 0, -32768, 0.0f, 6, -9.0f, 7, 32767, ""},
        {6, false, 0, 0, 0, 0.0f, 7, -9.0f, 7, -1, ""},
        {7, true, 0, 0, 5, 99.5f, 7, -9.0f, 7, 5, ""},
        {7, true, 0, 0, 5, 100.0f, 7, -9.0f, 7, 5, ""},
        {8, true, 0, 1, 5, 0.0f, 8, -9.0f, 7, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sub << " " << c.has_partner << " " << c.callee_result << " " << c.spin);
        Kit k;
        constexpr uint32_t marker = 0x80300C00;
        k.w(marker + 0x68, static_cast<int32_t>(partner));
        k.w(partner + 0x88, 7);
        k.o(0x150, c.sub);
        // Bits 0x100 and 0x1 are set beforehand, so the result 0x181 proves that 0x80 is ORed in
        // rather than stored over them.
        k.o(0x8C, 0x101);
        k.o(0x9C, 3);
        k.o(0xEC, c.contact);
        k.s16(object + 0x1B0, c.spin);
        k.f(0xA4, c.height);
        k.f(0xE8, 33.0f);
        k.f(0xB8, -9.0f);
        k.o(0xC8, 0x100);
        k.o(0x10C, 0x2345);
        k.o(0x160, -0x1234);
        k.h.rdram.write_f32(0x80337C30, 100.0f);
        std::string animations;
        const auto anim_note = [&](uint32_t index) {
            if (!animations.empty()) animations += " ";
            animations += std::to_string(index);
        };
        Fake<fn::func_8029F95C> nearest{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.has_partner ? marker : 0); }};
        Fake<fn::func_8029E27C> distance{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, 40.0f); }};
        Fake<fn::func_8029E694> yaw{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, u(-0x3000)); }};
        Fake<fn::func_8029F4B4> anim{[&](uint8_t*, velkor_context* x) { anim_note(gpr(x, reg::a0)); }};
        Fake<fn::func_802A2C5C> path{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.callee_result); }};
        Fake<fn::func_802A47A0> near{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.callee_result); }};
        Fake<fn::func_802A4BE4> talk{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.callee_result); }};
        Fake<fn::func_8029E5EC> turn{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.callee_result); }};
        Fake<fn::func_802A0198> jump;
        Fake<fn::func_803220F0> music;
        Fake<fn::func_802A0568> remove;
        k.h.call(func_802BB3B8, changes);
        ASSERT_EQ(nearest.calls().size(), 1u);
        EXPECT_EQ(nearest.calls()[0].a[0], 0x13000F14u);
        ASSERT_EQ(distance.calls().size(), c.has_partner ? 1u : 0u);
        if (c.has_partner) {
            EXPECT_EQ(distance.calls()[0].a[0], object);
            EXPECT_EQ(distance.calls()[0].a[1], partner);
            EXPECT_EQ(yaw.calls()[0].a[0], object);
            EXPECT_EQ(yaw.calls()[0].a[1], partner);
        }
        EXPECT_EQ(k.word(0x9C), -1);
        EXPECT_EQ(k.word(0x8C), 0x181);
        EXPECT_EQ(k.word(0x150), c.sub_after);
        EXPECT_EQ(k.real(0xB8), c.speed_after);
        EXPECT_EQ(static_cast<int32_t>(k.h.rdram.word(partner + 0x88)), c.command);
        EXPECT_EQ(k.half(object + 0x1B0), c.spin_after);
        EXPECT_EQ(animations, c.animations);
        switch (c.sub) {
        case 0:
            EXPECT_EQ(k.h.rdram.word(object + 0xFC), 0x803306DCu);
            ASSERT_EQ(path.calls().size(), 1u);
            EXPECT_EQ(path.calls()[0].a[0], 0u);
            // While the path goes on, the guide turns and its height is set to the floor value
            // 33.0 from +0xE8. On the call where the path ends both steps are skipped, so the
            // height stays 0.0.
            ASSERT_EQ(turn.calls().size(), c.callee_result != u(-1) ? 1u : 0u);
            if (c.callee_result != u(-1)) {
                EXPECT_EQ(turn.calls()[0].a[0], 0x2345u);
                EXPECT_EQ(turn.calls()[0].a[1], 1024u);
                EXPECT_EQ(k.real(0xA4), 33.0f);
            } else {
                EXPECT_EQ(k.real(0xA4), 0.0f);
            }
            break;
        case 1:
            ASSERT_EQ(turn.calls().size(), 1u);
            EXPECT_EQ(turn.calls()[0].a[0], u(-0x1234));
            EXPECT_EQ(turn.calls()[0].a[1], 1024u);
            ASSERT_EQ(near.calls().size(), 1u);
            EXPECT_EQ(near.calls()[0].f12, 200.0f);
            EXPECT_EQ(near.calls()[0].f14, 30.0f);
            EXPECT_EQ(near.calls()[0].a[2], 0x7FFFu);
            EXPECT_EQ(talk.calls().size(), c.callee_result == 1 ? 1u : 0u);
            break;
        case 2:
            ASSERT_EQ(talk.calls().size(), 1u);
            EXPECT_EQ(talk.calls()[0].a, (std::array<uint32_t, 4>{3, 1, 162, 80}));
            break;
        case 3:
            ASSERT_EQ(turn.calls().size(), 1u);
            EXPECT_EQ(turn.calls()[0].a[0], u(-0x3000));
            EXPECT_EQ(turn.calls()[0].a[1], 1024u);
            break;
        case 4:
            ASSERT_EQ(jump.calls().size(), 1u);
            EXPECT_EQ(jump.calls()[0].f12, 55.0f);
            // Under o32 the float in f12 also uses up the first argument slot, which puts the
            // integer that follows into a1.
            EXPECT_EQ(jump.calls()[0].a[1], 8u);
            break;
        case 5:
            EXPECT_EQ(music.calls().size(), (c.contact & 1) != 0 ? 1u : 0u);
            break;
        case 6:
            EXPECT_EQ(k.word(0xC8), 0x900);
            break;
        case 7:
            // Removal needs a height strictly below the planted 100.0. The sub-state stays 7
            // either way.
            ASSERT_EQ(remove.calls().size(), c.height < 100.0f ? 1u : 0u);
            if (!remove.calls().empty()) {
                EXPECT_EQ(remove.calls()[0].a[0], object);
            }
            break;
        default:
            // Sub-state 8 has no step of its own. The checks above the switch still hold for it,
            // so the common part runs, and contact bit 0 has no effect.
            EXPECT_EQ(music.calls().size() + jump.calls().size() + remove.calls().size() + turn.calls().size(), 0u);
            break;
        }
    }
}

// With a partner, sub-state 3 turns toward the yaw computed between the two objects; without one
// the goal passed is 0.
TEST(Group16_163, AGuideWithoutPartnerTurnsTowardYawZero) {
    Kit k;
    k.o(0x150, 3);
    Fake<fn::func_8029F95C> nearest{sub16::zero};
    Fake<fn::func_8029F4B4> anim;
    Fake<fn::func_8029E5EC> turn{sub16::zero};
    k.h.call(func_802BB3B8, changes);
    ASSERT_EQ(turn.calls().size(), 1u);
    EXPECT_EQ(turn.calls()[0].a[0], 0u);
}

TEST(Group16_163, TheLandingGuideStopsOnlyCloseToItsPartner) {
    // d below 50.0 stops the guide; at 50.0 and beyond it keeps its speed
    for (const auto& [d, speed_after] : {std::pair{49.5f, 0.0f}, std::pair{50.0f, -9.0f}, std::pair{80.0f, -9.0f}}) {
        SCOPED_TRACE(d);
        Kit k;
        constexpr uint32_t marker = 0x80300C00;
        k.w(marker + 0x68, static_cast<int32_t>(partner));
        k.o(0x150, 5);
        // Contact bit 0 is clear, so the guide stays in sub-state 5 and only the speed can differ
        // between the runs.
        k.o(0xEC, 0);
        k.f(0xB8, -9.0f);
        Fake<fn::func_8029F95C> nearest{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, marker); }};
        Fake<fn::func_8029E27C> distance{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, d); }};
        Fake<fn::func_8029E694> yaw{sub16::zero};
        k.h.call(func_802BB3B8, changes);
        EXPECT_EQ(k.real(0xB8), speed_after);
        EXPECT_EQ(k.word(0x150), 5);
    }
}
