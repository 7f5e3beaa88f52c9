// View transitions, preset checks and wall avoidance.
#include "object_test_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using gvda::testing::objects::put_s16;

namespace {

// Addresses inside the emulated RDRAM. The tests themselves store the subject's address in the
// word at subject_pointer, because the routines reach the subject through that word. The others
// are locations the routines read or write directly, so changing one here moves what every test
// using it looks at.
constexpr uint32_t view = 0x80300000;
constexpr uint32_t subject_pointer = 0x8032DF60;
constexpr uint32_t subject = 0x80310000;
constexpr uint32_t fixed = 0x8032DF6C;
constexpr uint32_t flags_a = 0x8033C848;
constexpr uint32_t flags_b = 0x8033C84A;
constexpr uint32_t sequence_records = 0x8033CA60;
constexpr uint32_t active_camera = 0x8033CBD0;
constexpr Range view_record{view, 0x80};
constexpr Range fixed_vector{fixed, 12};
// flags_a and flags_b are neighbouring 16-bit words, so the four bytes from flags_a cover both.
constexpr Range flags{flags_a, 4};

uint32_t s32(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

// A record is 36 bytes: a word at 0, vectors at 4 and 0x10, angles at 0x1C and a half at 0x22. The
// two helpers are faked without bodies, so the vectors and angles are checked through the recorded
// calls, and memory is checked only for the fields the routine clears itself.
TEST(Group14_141, SequenceRecordsAreClearedAllTen) {
    Fake<fn::func_80378840> vector;
    Fake<fn::func_8037897C> angles;
    Harness h;
    // Records 0 and 9 are the ends of the table. Index 10 lies at byte 360, just past it, and
    // works as a guard: its word must still be 0xFFFFFFFF at the end, which catches a loop that
    // runs one record too far.
    for (uint32_t k : {0u, 9u, 10u}) {
        h.rdram.write_words(sequence_records + 36 * k, {0xFFFFFFFF});
        h.rdram.write(sequence_records + 36 * k + 0x22, {0x12, 0x34});
    }
    h.call(func_8028C038, {{sequence_records, 360}});
    for (uint32_t k : {0u, 9u}) {
        EXPECT_EQ(h.rdram.word(sequence_records + 36 * k), 0u);
        EXPECT_EQ(h.rdram.half(sequence_records + 36 * k + 0x22), 0u);
    }
    ASSERT_EQ(vector.calls().size(), 20u);
    ASSERT_EQ(angles.calls().size(), 10u);
    // Two vector calls and one angle call belong to each record, hence the 2 * k and 2 * k + 1
    // indices. Record 3, for example, owns vector calls 6 and 7 and angle call 3.
    for (uint32_t k = 0; k < 10; ++k) {
        const uint32_t rec = sequence_records + 36 * k;
        EXPECT_EQ(vector.calls()[2 * k].a, (std::array<uint32_t, 4>{rec + 4, 0, 0, 0}));
        EXPECT_EQ(vector.calls()[2 * k + 1].a, (std::array<uint32_t, 4>{rec + 0x10, 0, 0, 0}));
        EXPECT_EQ(angles.calls()[k].a, (std::array<uint32_t, 4>{rec + 0x1C, 0, 0, 0}));
    }
    EXPECT_EQ(h.rdram.word(sequence_records + 360), 0xFFFFFFFFu);
}

// In the MIPS o32 convention the caller reserves four words at sp for a0 to a3, and a callee may
// store its arguments there. Those stores are the one visible effect checked here.
TEST(Group14_141, EmptyRoutineSpillsItsArguments) {
    Harness h;
    h.args({1, 2, 3, 4}).call(func_8028C9AC);
    const uint32_t sp = gvda::testing::stack_top;
    EXPECT_EQ(h.rdram.word(sp), 1u);
    EXPECT_EQ(h.rdram.word(sp + 4), 2u);
    EXPECT_EQ(h.rdram.word(sp + 8), 3u);
    EXPECT_EQ(h.rdram.word(sp + 12), 4u);
}

// The steps share one harness and depend on their order. The first stores the point, the second
// finds it unchanged, and the third repeats it with another mode in the view's first byte.
// Reordering them or giving each its own harness would change the expected results.
TEST(Group14_141, FixedPointReportsAChangeOnce) {
    Harness h;
    h.rdram.write_words(subject_pointer, {subject});
    h.rdram.write_f32(subject + 0x8, 77.5f);
    h.rdram.write(view, {13});
    h.rdram.write_f32(view + 0x10, 1);
    struct Step {
        const char* name;
        uint8_t mode;
        uint32_t want_v0;
        bool moves_view;
    };
    const Step steps[] = {
        {"new point", 13, 1, false},
        {"same point", 13, 0, false},
        {"same point, other mode", 5, 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The mode is written again for each step because the routine may change it: the step that
        // enters with 5 must leave 13 behind.
        h.rdram.write(view, {s.mode});
        // Both low bits are set before each call. Bit 0 must go when the point is new or the view
        // moves, while bit 1 must survive, giving 0x0002; the step that changes nothing keeps
        // 0x0003.
        h.rdram.write(flags_b, {0x00, 0x03});
        // The s16 point in the low halves: -1893, 320, 2327.
        h.args({view, 0x1234F89B, 0xABCD0140, 0x56780917}).sets({reg::v0}).call(func_8028D44C, {view_record, fixed_vector, flags});
        EXPECT_EQ(h.v0(), s.want_v0);
        EXPECT_EQ(h.rdram.f32(fixed), -1893.0f);
        EXPECT_EQ(h.rdram.f32(fixed + 4), 320.0f);
        EXPECT_EQ(h.rdram.f32(fixed + 8), 2327.0f);
        EXPECT_EQ(h.rdram.half(flags_b), s.want_v0 == 1 || s.moves_view ? 0x0002u : 0x0003u);
        EXPECT_EQ(h.rdram.byte(view), 13u);
        if (s.moves_view) {
            EXPECT_EQ(h.rdram.f32(view + 0x10), -1893.0f);
            // The height comes from the subject's float at offset 8 and not from the point, whose
            // y is 320. Only x and z are taken over from the point.
            EXPECT_EQ(h.rdram.f32(view + 0x14), 77.5f);
            EXPECT_EQ(h.rdram.f32(view + 0x18), 2327.0f);
        } else {
            EXPECT_EQ(h.rdram.f32(view + 0x10), 1.0f);
        }
    }
    // A point new in x alone is a change too.
    h.rdram.write(flags_b, {0x00, 0x03});
    // 0xF89A is -1894 as an s16, one less than before, with y and z kept. The view is still in
    // mode 13 from the last step, so the change is reported with 1.
    h.args({view, 0x1234F89A, 0xABCD0140, 0x56780917}).sets({reg::v0}).call(func_8028D44C, {view_record, fixed_vector, flags});
    EXPECT_EQ(h.v0(), 1u) << "x alone";
    EXPECT_EQ(h.rdram.f32(fixed), -1894.0f);
    EXPECT_EQ(h.rdram.half(flags_b), 0x0002u);
}

// Each preset routine takes just the view and must leave its own constant point at the fixed
// vector. A new harness per case keeps one preset's point from being found already stored by the
// next, and lets the byte at view + 0x64 show which routine sets it.
TEST(Group14_141, PresetPoints) {
    struct Case {
        velkor_func_t* func;
        float x, y, z;
        bool sets_flag;
    };
    const Case cases[] = {
        {func_8028E758, -1893, 320, 2327, false},
        {func_8028E790, 1371, 360, -1302, false},
        {func_8028EBC0, -204, 807, 204, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Harness h;
        h.rdram.write(view, {13});
        h.args({view}).call(c.func, {view_record, fixed_vector, flags});
        EXPECT_EQ(h.rdram.f32(fixed), c.x);
        EXPECT_EQ(h.rdram.f32(fixed + 4), c.y);
        EXPECT_EQ(h.rdram.f32(fixed + 8), c.z);
        EXPECT_EQ(h.rdram.byte(view + 0x64), c.sets_flag ? 1u : 0u);
    }
}

// These routines are small enough to share one harness. Each fake keeps its own calls, so the
// count of 1 after a routine also shows that no earlier routine reached that fake.
TEST(Group14_141, FlagSettersAndForwarders) {
    Fake<fn::func_80286088> mode;
    Fake<fn::func_8028DCA4> distance;
    Fake<fn::func_8028E298> other;
    Fake<fn::func_8028D658> preset;
    Fake<fn::func_8037893C> copy;
    Fake<fn::func_80320EC4> music;
    Fake<fn::func_8028B754> after;
    Harness h;
    // Each half starts with bits that must survive. Over the three calls flags_a goes from 0x8001
    // to 0x8041, gaining 0x0040, and flags_b from 0x4002 to 0x5012, gaining 0x1010. The halves are
    // read after the third call, so the test does not say which routine sets which bit.
    h.rdram.write(flags_a, {0x80, 0x01, 0x40, 0x02});
    h.args({view}).call(func_8028DBF4, {flags});
    h.args({view}).call(func_8028EC04, {flags});
    h.args({view}).call(func_8028DF6C, {flags});
    EXPECT_EQ(h.rdram.half(flags_a), 0x8041u);
    EXPECT_EQ(h.rdram.half(flags_b), 0x5012u);
    ASSERT_EQ(mode.calls().size(), 1u);
    // The last element compares a3 with itself. Only the view, 2 and 90 are pinned, and whatever
    // a3 holds is accepted.
    EXPECT_EQ(mode.calls()[0].a, (std::array<uint32_t, 4>{view, 2, 90, mode.calls()[0].a[3]}));

    h.args({view}).call(func_8028DE2C);
    ASSERT_EQ(distance.calls().size(), 1u);
    EXPECT_EQ(distance.calls()[0].a[0], view);
    // With an integer as first argument, o32 passes a following float in an integer register, so
    // the distance is compared as the bits of 1536.0f in a1.
    EXPECT_EQ(distance.calls()[0].a[1], f32_to_bits(1536.0f));

    h.args({view}).call(func_8028E3F0);
    ASSERT_EQ(other.calls().size(), 1u);
    EXPECT_EQ(other.calls()[0].a[0], view);

    h.args({view}).call(func_8028E868, {view_record});
    EXPECT_EQ(h.rdram.byte(view + 0x64), 1u);
    ASSERT_EQ(preset.calls().size(), 1u);
    EXPECT_EQ(preset.calls()[0].a[0], view);

    // Only the low bytes of the two middle arguments are stored: 0x1234 becomes 0x34 at view and
    // 0x5678 becomes 0x78 at view + 1. The fourth argument is passed on as the source for the
    // helper that gets view + 2.
    h.args({view, 0x1234, 0x5678, 0x80320000}).call(func_802901A4, {view_record});
    EXPECT_EQ(h.rdram.byte(view), 0x34u);
    EXPECT_EQ(h.rdram.byte(view + 1), 0x78u);
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[0], view + 2);
    EXPECT_EQ(copy.calls()[0].a[1], 0x80320000u);

    h.call(func_802904E4);
    ASSERT_EQ(music.calls().size(), 1u);
    EXPECT_EQ(music.calls()[0].a[0], 0u);
    EXPECT_EQ(music.calls()[0].a[1], 60u);
    // Five other fakes were hit earlier in this test, so a size of 2 relies on the log covering
    // just the latest call. Entry 1 then fixes the order: func_8028B754 comes after the call with
    // 0 and 60.
    ASSERT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[1].callee, fn::func_8028B754);
}

TEST(Group14_141, ModeByTheSubjectsStateCode) {
    // 6443 and 6444 are the two codes that suppress the call. 6442 and 6445 sit directly on either
    // side, so a range test that is off by one fails here.
    for (uint32_t code : {6443u, 6444u, 6445u, 6442u}) {
        SCOPED_TRACE(code);
        Fake<fn::func_8028C13C> mode;
        Harness h;
        h.rdram.write_words(subject_pointer, {subject});
        h.rdram.write_words(subject, {code});
        h.args({view}).call(func_8028E098);
        const bool called = code != 6443 && code != 6444;
        ASSERT_EQ(mode.calls().size(), called ? 1u : 0u);
        if (called) {
            EXPECT_EQ(mode.calls()[0].a[0], view);
            EXPECT_EQ(mode.calls()[0].a[1], 181u);
        }
    }
}

// The point moves only when the floor is high enough and the counter is 0. A floor of exactly -110
// does not count as high enough, while -100 does. The last case repeats -100 with a counter of 1
// and must leave the point alone.
TEST(Group14_141, HighFloorMovesTheViewPoint) {
    struct Case {
        float floor;
        int16_t counter;
        bool moves;
    };
    const Case cases[] = {{-100, 0, true}, {-110, 0, false}, {-200, 0, false}, {-100, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        // A float result is returned in f0, which is why the fake sets register 0.
        Fake<fn::func_80381900> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); });
        Harness h;
        put_s16(h, 0x8033C768, c.counter);
        h.rdram.write_f32(view + 0x10, 5);
        h.rdram.write_f32(view + 0x14, 6);
        h.rdram.write_f32(view + 0x18, 7);
        h.args({view}).call(func_8028E210, {view_record});
        // The floor is asked for once in every case, even when the counter blocks the move.
        ASSERT_EQ(floor.calls().size(), 1u);
        // Two leading float arguments travel in f12 and f14, and the third goes in a2 as raw bits.
        // All three must be the point from before the move.
        EXPECT_EQ(floor.calls()[0].f12, 5.0f);
        EXPECT_EQ(floor.calls()[0].f14, 6.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(7.0f));
        EXPECT_EQ(h.rdram.f32(view + 0x10), c.moves ? -980.0f : 5.0f);
        EXPECT_EQ(h.rdram.f32(view + 0x14), c.moves ? 249.0f : 6.0f);
        EXPECT_EQ(h.rdram.f32(view + 0x18), c.moves ? -1398.0f : 7.0f);
    }
}

TEST(Group14_141, ModeByPlace) {
    struct Case {
        int16_t place;
        uint8_t mode;
        std::optional<uint32_t> want;
    };
    // An empty want means that no mode call may be made. Mode 4 suppresses the call at place 121,
    // yet at 105 the same mode still leads to 14 and at 7 to 1, so the exception belongs to the
    // place and not to the mode alone.
    const Case cases[] = {
        {11, 0, 16}, {102, 1, 16}, {121, 2, 16}, {121, 4, std::nullopt}, {105, 4, 14}, {105, 0, 14}, {7, 4, 1}, {0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        Fake<fn::func_80286088> mode;
        Harness h;
        put_s16(h, 0x8033C5F0, c.place);
        h.rdram.write(view, {c.mode});
        h.args({view}).call(func_8028ED98);
        ASSERT_EQ(mode.calls().size(), c.want ? 1u : 0u);
        if (c.want) {
            EXPECT_EQ(mode.calls()[0].a, (std::array<uint32_t, 4>{view, *c.want, 90, mode.calls()[0].a[3]}));
        }
    }
}

// The result tells three outcomes apart: 1 when the code is handed on, 0xFFFFFFFF when it is
// already current, and 0 when a running sequence or a pending mode holds it back. Only the first
// may reach the fake.
TEST(Group14_141, PendingCodeRequest) {
    struct Case {
        const char* name;
        uint8_t sequence, pending, current;
        uint32_t want;
        bool passes;
    };
    const Case cases[] = {
        {"passed on", 0, 0, 3, 1, true},
        {"already current", 0, 0, 0x25, 0xFFFFFFFF, false},
        {"a sequence runs", 1, 0, 3, 0, false},
        {"a mode is pending", 0, 2, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8028FE24> pass;
        Harness h;
        h.rdram.write_words(active_camera, {view});
        h.rdram.write(view + 0x30, {c.sequence});
        h.rdram.write(0x8032DF50, {c.pending});
        h.rdram.write(0x8032DF54, {c.current});
        // The request carries a bit above the low byte. 0x125 is cut to 0x25, which is both what
        // the fake must receive and what the second case finds as the current code.
        h.args({0x125, 9}).sets({reg::v0}).call(func_8029000C);
        EXPECT_EQ(h.v0(), c.want);
        ASSERT_EQ(pass.calls().size(), c.passes ? 1u : 0u);
        if (c.passes) {
            EXPECT_EQ(pass.calls()[0].a[0], 0x25u);
            EXPECT_EQ(pass.calls()[0].a[1], 9u);
        }
    }
}

namespace {

constexpr uint32_t frames_left = 0x8033C5D0;
constexpr uint32_t remembered_subject = 0x8033C5D4;
// The angles are s16 and the distances f32, so the position group uses offsets 0, 2 and 4 and the
// focus group 8, 0xA and 0xC. frames_left follows at 0x10 and the remembered subject at 0x14,
// which fills the 0x20 bytes of transition_state.
constexpr uint32_t offsets = 0x8033C5C0; // position pitch, yaw, distance; focus pitch, yaw, distance
constexpr uint32_t no_floor = 0x8033736C;
constexpr uint32_t out_position = 0x80320000, out_focus = 0x80320010, goal_position = 0x80320020,
                   goal_focus = 0x80320030, start_position = 0x80320040, start_focus = 0x80320050;
constexpr Range transition_state{offsets, 0x20};
constexpr Range outs{out_position, 0x20};

// Radians per s16 angle unit: 0x8000 is half a turn and 0x4000 a quarter.
constexpr double angle_unit = 3.14159265358979323846 / 32768.0;

void put_vec(Harness& h, uint32_t at, float x, float y, float z) {
    h.rdram.write_f32(at, x);
    h.rdram.write_f32(at + 4, y);
    h.rdram.write_f32(at + 8, z);
}
std::array<float, 3> vec(Harness& h, uint32_t at) { return {h.rdram.f32(at), h.rdram.f32(at + 4), h.rdram.f32(at + 8)}; }

// The view helpers as their service entries say: distance, pitch and yaw between two points, the
// point at a distance, pitch and yaw from an origin, and the steppers of an s16 and an f32.
struct ViewMaths {
    // The differences run from a0's point to a1's. Yaw is atan2 of x over z, so a target straight
    // along +z has yaw 0 and one along +x has 0x4000; a higher target has positive pitch. The
    // fifth argument, the address for the yaw, lies at sp + 0x10, above the four words reserved
    // for a0 to a3.
    Fake<fn::func_8037A69C> measure{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t from = gpr(c, reg::a0), to = gpr(c, reg::a1);
        double d[3];
        for (uint32_t i = 0; i < 3; ++i) {
            d[i] = static_cast<double>(lwc1(rdram, to + 4 * i)) - lwc1(rdram, from + 4 * i);
        }
        const double flat = std::sqrt(d[0] * d[0] + d[2] * d[2]);
        swc1(rdram, gpr(c, reg::a2), static_cast<float>(std::sqrt(flat * flat + d[1] * d[1])));
        sh(rdram, gpr(c, reg::a3), static_cast<uint16_t>(std::lround(std::atan2(d[1], flat) / angle_unit)));
        sh(rdram, lw(rdram, gpr(c, reg::sp) + 0x10),
           static_cast<uint16_t>(std::lround(std::atan2(d[0], d[2]) / angle_unit)));
    }};
    // The inverse of measure, with the same angle convention: distance 200 with pitch and yaw 0
    // gives the origin plus (0, 0, 200). If the two conventions drifted apart, a transition would
    // no longer land on its goal.
    Fake<fn::func_8037A788> place{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t origin = gpr(c, reg::a0), out = gpr(c, reg::a1);
        const double d = bits_to_f32(gpr(c, reg::a2));
        const double p = static_cast<int16_t>(gpr(c, reg::a3)) * angle_unit;
        const double y = static_cast<int16_t>(lw(rdram, gpr(c, reg::sp) + 0x10)) * angle_unit;
        const double v[3] = {d * std::cos(p) * std::sin(y), d * std::sin(p), d * std::cos(p) * std::cos(y)};
        for (uint32_t i = 0; i < 3; ++i) {
            swc1(rdram, out + 4 * i, static_cast<float>(lwc1(rdram, origin + 4 * i) + v[i]));
        }
    }};
    // Moves the value toward the target without passing it and returns 1 until it arrives. The
    // sign of the step is ignored. The comparison is plain and does not take the shorter way round
    // the circle: from 0 toward 0x7FFE with step 0x1FFF it goes up to 0x1FFF.
    Fake<fn::func_8028976C> step_s16{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t at = gpr(c, reg::a0);
        const int32_t target = static_cast<int16_t>(gpr(c, reg::a1));
        const int32_t step = std::abs(static_cast<int32_t>(static_cast<int16_t>(gpr(c, reg::a2))));
        int32_t v = lh(rdram, at);
        v = v < target ? std::min(v + step, target) : std::max(v - step, target);
        sh(rdram, at, static_cast<uint16_t>(v));
        set_gpr(c, reg::v0, v != target ? 1 : 0);
    }};
    // The same rule for a float: 200 toward 1000 by 200 becomes 400 and returns 1.
    Fake<fn::func_802899CC> step_f32{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t at = gpr(c, reg::a0);
        const float target = bits_to_f32(gpr(c, reg::a1)), step = std::fabs(bits_to_f32(gpr(c, reg::a2)));
        float v = lwc1(rdram, at);
        v = v < target ? std::min(v + step, target) : std::max(v - step, target);
        swc1(rdram, at, v);
        set_gpr(c, reg::v0, v != target ? 1 : 0);
    }};
};

// A transition frame's scene: subject at (0, 0, 0), remembered there; goals given by the case.
struct TransitionKit : ViewMaths {
    Harness h;
    float floor_height = -11000.0f;
    Fake<fn::func_80381900> floor{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, floor_height); }};
    Fake<fn::func_80380DE8> walls;
    // A recognisable yaw, so a test can tell that v0 came from this helper.
    Fake<fn::func_8028AAD8> yaw_between{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0x1234); }};
    TransitionKit(int32_t frames) {
        h.rdram.write_words(subject_pointer, {subject});
        h.rdram.write_words(active_camera, {view});
        h.rdram.write_words(frames_left, {static_cast<uint32_t>(frames)});
        // The word at no_floor holds the same height as floor_height's default, so unless a case
        // sets another height the query answers that there is no floor.
        h.rdram.write_f32(no_floor, -11000.0f);
    }
    void call() {
        // Four arguments fill a0 to a3; the two start points and the last value go on the stack.
        h.args({out_position, out_focus, goal_position, goal_focus})
            .stack_args({start_position, start_focus, 0x7777})
            .call(func_8028CE24, {outs, transition_state, {frames_left, 0x10}, flags});
    }
};

} // namespace

TEST(Group14_141, ATransitionOfOneFrameLandsOnTheGoals) {
    TransitionKit k(1);
    put_s16(k.h, flags_b, 0x0C00); // a new transition
    // With the subject's move of 40 added, the start position becomes (500, 50, 100), which is 400
    // from the goal focus at yaw 0x4000. The goal position lies 500 away at yaw 0 and pitched
    // upward, so distance, pitch and yaw all have a gap to close in the single frame.
    put_vec(k.h, subject + 4, 40, 0, 0); // the subject moved by 40 in x since the last frame
    put_vec(k.h, remembered_subject, 0, 0, 0);
    put_vec(k.h, goal_focus, 100, 50, 100);
    put_vec(k.h, goal_position, 100, 350, 500);
    put_vec(k.h, start_position, 460, 50, 100);
    put_vec(k.h, start_focus, -40, 50, 400);
    k.call();
    EXPECT_EQ(k.h.v0(), 0x1234u);
    EXPECT_EQ(k.h.rdram.half(flags_b) & 0x0400, 0u);
    for (int i = 0; i < 3; ++i) {
        // The position is rebuilt from angles rounded to whole s16 units, which costs a few
        // hundredths at a distance of 500, so it is compared with a tolerance.
        EXPECT_NEAR(vec(k.h, out_position)[i], vec(k.h, goal_position)[i], 0.5f) << i;
        EXPECT_EQ(vec(k.h, out_focus)[i], vec(k.h, goal_focus)[i]) << i; // its distance steps to 0
    }
    // the start offsets were recorded from the goal focus, each start moved with the subject
    ASSERT_GE(k.measure.calls().size(), 2u);
    // The focus offset is measured first and the position offset second, as the two distance
    // addresses show.
    EXPECT_EQ(k.measure.calls()[0].a[0], goal_focus);
    EXPECT_EQ(k.measure.calls()[0].a[2], offsets + 0xC);
    EXPECT_EQ(k.measure.calls()[1].a[2], offsets + 4);
    EXPECT_EQ(k.h.rdram.word(frames_left), 0u);
    EXPECT_EQ(vec(k.h, remembered_subject), (std::array<float, 3>{40, 0, 0}));
}

// The new-transition bits are not set here, so the offsets written below are used as they stand.
// Each step is the remaining gap divided by the four frames left, and the focus gaps run toward 0.
TEST(Group14_141, TransitionStepsAreTheGapsOverTheFramesLeft) {
    TransitionKit k(4);
    put_vec(k.h, subject + 4, 0, 0, 0);
    put_vec(k.h, goal_focus, 0, 0, 0);
    // goal position 1000 away at yaw 0x8000 - 2, pitch 0
    const double yaw = (0x8000 - 2) * angle_unit;
    put_vec(k.h, goal_position, static_cast<float>(1000 * std::sin(yaw)), 0, static_cast<float>(1000 * std::cos(yaw)));
    k.h.rdram.write_f32(offsets + 4, 200.0f); // position distance 200, pitch and yaw 0
    put_s16(k.h, offsets + 8, 0x0400);        // focus pitch
    put_s16(k.h, offsets + 0xA, -0x0800);     // focus yaw
    k.h.rdram.write_f32(offsets + 0xC, 80.0f);
    k.call();
    const auto& steps = k.step_s16.calls();
    // The steps come in a fixed order: position pitch, position yaw, focus pitch, focus yaw. The
    // position pitch has no gap, so its step is 0.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].a[0], offsets);
    EXPECT_EQ(steps[0].a[2], 0u);
    EXPECT_EQ(steps[1].a[0], offsets + 2);
    EXPECT_EQ(static_cast<int16_t>(steps[1].a[1]), 0x7FFE);
    EXPECT_EQ(steps[1].a[2], 0x1FFFu);
    EXPECT_EQ(steps[2].a[2], 0x100u); // the stored focus pitch over four frames
    // The stored yaw is -0x0800, but the step is passed as the positive 0x200; the stepper finds
    // the direction from the target.
    EXPECT_EQ(steps[3].a[2], 0x200u); // and its yaw
    const auto& floats = k.step_f32.calls();
    ASSERT_EQ(floats.size(), 2u);
    EXPECT_EQ(floats[0].a[0], offsets + 4);
    EXPECT_FLOAT_EQ(bits_to_f32(floats[0].a[2]), 200.0f); // |1000 - 200| / 4
    EXPECT_EQ(floats[1].a[0], offsets + 0xC);
    EXPECT_EQ(bits_to_f32(floats[1].a[1]), 0.0f);
    EXPECT_EQ(bits_to_f32(floats[1].a[2]), 20.0f);
    EXPECT_EQ(k.h.rdram.word(frames_left), 3u);
    // One frame moves the stored distance from 200 to 400 and the yaw from 0 to 0x1FFF, ready for
    // the next call to divide what remains by three.
    EXPECT_FLOAT_EQ(k.h.rdram.f32(offsets + 4), 400.0f);
    EXPECT_EQ(static_cast<int16_t>(k.h.rdram.half(offsets + 2)), 0x1FFF);
}

TEST(Group14_141, TheTransitionsViewStaysAboveTheFloorAndOutOfWalls) {
    struct Case {
        const char* name;
        uint8_t sequence;
        uint16_t flags_a;
        float floor;
        float want_y;
        bool queried;
    };
    // the out position lands at y 300
    const Case cases[] = {
        {"a floor 10 above is cleared by 125", 0, 0, 310.0f, 435.0f, true},
        {"a floor far below leaves it", 0, 0, 0.0f, 300.0f, true},
        {"no floor leaves it", 0, 0, -11000.0f, 300.0f, true},
        {"a running sequence checks even with the flag", 1, 0x2000, 310.0f, 435.0f, true},
        {"the flag without a sequence skips the checks", 0, 0x2000, 310.0f, 300.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransitionKit k(1);
        k.floor_height = c.floor;
        k.h.rdram.write(view + 0x30, {c.sequence});
        put_s16(k.h, flags_a, static_cast<int16_t>(c.flags_a));
        put_vec(k.h, goal_focus, 0, 300, 0);
        put_vec(k.h, goal_position, 0, 300, 500);
        k.call();
        EXPECT_NEAR(k.h.rdram.f32(out_position + 4), c.want_y, 0.01f);
        ASSERT_EQ(k.floor.calls().size(), c.queried ? 1u : 0u);
        ASSERT_EQ(k.walls.calls().size(), c.queried ? 1u : 0u);
        if (c.queried) {
            EXPECT_NEAR(k.floor.calls()[0].f12, 0.0f, 0.01f);
            // The query sees y 300 even in the cases that end at 435, so it is made before the
            // point is raised.
            EXPECT_NEAR(k.floor.calls()[0].f14, 300.0f, 0.01f);
            EXPECT_NEAR(bits_to_f32(k.floor.calls()[0].a[2]), 500.0f, 0.01f);
            const auto& w = k.walls.calls()[0];
            // The wall helper gets the addresses of x, y and z, which lets it change the point in
            // place. Its fake has no body, so want_y shows the effect of the floor alone.
            EXPECT_EQ(w.a, (std::array<uint32_t, 4>{out_position, out_position + 4, out_position + 8, 0}));
            EXPECT_EQ(bits_to_f32(w.stack[0]), 100.0f);
        }
        // v0 is the yaw from the out focus to the out position
        ASSERT_EQ(k.yaw_between.calls().size(), 1u);
        EXPECT_EQ(k.yaw_between.calls()[0].a[0], out_focus);
        EXPECT_EQ(k.yaw_between.calls()[0].a[1], out_position);
    }
}

// With zero frames there is nothing to divide by, so the goals are copied straight to the outputs.
// The position offset is cleared, bit 0x0800 is dropped and the subject is still remembered, while
// the focus offset and the frame count keep their values.
TEST(Group14_141, WithNoFramesLeftTheTransitionOnlyResets) {
    TransitionKit k(0);
    put_s16(k.h, flags_b, 0x0800);
    put_vec(k.h, subject + 4, 7, 8, 9);
    put_vec(k.h, goal_position, 1, 2, 3);
    put_vec(k.h, goal_focus, 4, 5, 6);
    k.h.rdram.write_words(offsets, {0x11112222, 0x3F800000, 0x33334444, 0x3F800000});
    k.call();
    EXPECT_EQ(k.h.rdram.word(offsets), 0u);
    EXPECT_EQ(k.h.rdram.f32(offsets + 4), 0.0f);
    EXPECT_EQ(k.h.rdram.word(offsets + 8), 0x33334444u); // the focus offset stays
    EXPECT_EQ(k.h.rdram.half(flags_b) & 0x0800, 0u);
    EXPECT_EQ(vec(k.h, out_position), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(vec(k.h, out_focus), (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(vec(k.h, remembered_subject), (std::array<float, 3>{7, 8, 9}));
    EXPECT_TRUE(k.place.calls().empty());
    EXPECT_EQ(k.h.rdram.word(frames_left), 0u);
    // v0 still holds the value the harness put there. Had the yaw helper been called, it would
    // read 0x1234.
    EXPECT_EQ(k.h.v0(), static_cast<uint32_t>(gvda::testing::Context::sentinel(reg::v0)));
}

namespace {

// The wall sweep's scene: subject at (0, 0, 0), view position at (0, 0, 800); walls given per
// probe and test (outer or inner sphere).
struct SweepKit {
    Harness h;
    std::vector<std::pair<int, bool>> walls_at; // (probe, inner)
    std::vector<float> radii;
    std::vector<std::array<float, 4>> probes; // point and vertical offset
    uint32_t clear = 0, faces = 1, passes = 0;
    uint32_t pushed = 2; // walls a hit pushes out of; the query records the first four
    int queries = 0;
    static constexpr uint32_t wall = 0x80330000;
    Fake<fn::func_8037A69C> measure;
    Fake<fn::func_80380E8C> query{[this](uint8_t* rdram, velkor_context* c) {
        const uint32_t q = gpr(c, reg::a0);
        // The routine is expected to query twice per probe, outer sphere first, so the running
        // count identifies the call: count 5 is probe 2, inner.
        const int probe = queries / 2;
        const bool inner = (queries % 2) == 1;
        ++queries;
        probes.push_back({lwc1(rdram, q), lwc1(rdram, q + 4), lwc1(rdram, q + 8), lwc1(rdram, q + 0xC)});
        radii.push_back(lwc1(rdram, q + 0x10));
        uint32_t n = 0;
        for (const auto& w : walls_at) {
            if (w == std::pair{probe, inner}) {
                n = pushed;
            }
        }
        // The record has room for four walls, while v0 returns the full number. With pushed at 6,
        // four pointers and a count of 4 are written but 6 is returned, so code that used v0 as an
        // index would read past the list.
        const uint32_t recorded = n < 4 ? n : 4;
        // The slots before the last get a decoy address, so picking any wall but the last recorded
        // one shows up in the later checks.
        for (uint32_t i = 0; i + 1 < recorded; ++i) {
            sw(rdram, q + 0x18 + 4 * i, 0x80339999);
        }
        if (recorded != 0) {
            sw(rdram, q + 0x18 + 4 * (recorded - 1), wall);
        }
        sh(rdram, q + 0x16, static_cast<uint16_t>(recorded));
        set_gpr(c, reg::v0, n);
    }};
    Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0x1000); }};
    Fake<fn::func_8028A6BC> clear_of{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, clear); }};
    Fake<fn::func_8028A7EC> facing{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, faces); }};
    Fake<fn::func_8028A0F4> surface{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, passes); }};
    // Returns whichever of b and its opposite lies at least a quarter turn from a. For a 0x0100
    // and b 0x5000 the sum is 0x8F00, negative as an s16, so b itself is chosen. With b 0x1000 the
    // sum is 0x4F00 and the answer is 0x9000.
    Fake<fn::func_8028A080> side{[](uint8_t*, velkor_context* c) {
        const int16_t a = static_cast<int16_t>(gpr(c, reg::a0)), b = static_cast<int16_t>(gpr(c, reg::a1));
        set_gpr(c, reg::v0, static_cast<int16_t>(b - a + 0x4000) < 0 ? b : static_cast<int16_t>(b + 0x8000));
    }};
    // Adds a fixed 100 whatever the target and step, so a turned yaw is easy to recognise; the
    // arguments are checked from the recorded call.
    Fake<fn::func_8028976C> turn{[](uint8_t* rdram, velkor_context* c) {
        sh(rdram, gpr(c, reg::a0), static_cast<uint16_t>(lh(rdram, gpr(c, reg::a0)) + 100));
    }};
    SweepKit() {
        h.rdram.write_words(subject_pointer, {subject});
        put_vec(h, subject + 4, 0, 0, 0);
        put_vec(h, 0x80320000, 0, 0, 800);
        put_s16(h, 0x80320010, 0x0100);
        // The near-wall bit starts set, so a sweep that finds nothing has to clear it to pass.
        put_s16(h, flags_b, 0x0020);
        // The x and z of the wall's normal, which points along +x; the angle helper is checked for
        // receiving them.
        h.rdram.write_f32(wall + 0x1C, 1.0f);
        h.rdram.write_f32(wall + 0x24, 0.0f);
    }
    void call() { h.args({view, 0x80320000, 0x80320010, step}).sets({reg::v0}).call(func_8028F914, {{0x80320010, 2}, flags}); }
    uint32_t step = 0xABCD0040; // s16 step 64
};

} // namespace

// Eight probes of two queries start at the subject and advance by 800 / 8 = 100, so the last is at
// 700 and the view position itself is not probed. The outer radius grows by 30 from 180 up to 250
// and the inner by 20 from 120 up to 200: at probe 3 the outer would be 270 and is held at 250.
TEST(Group14_141, TheWallSweepProbesTheLineWithGrowingSpheres) {
    SweepKit k;
    k.call();
    EXPECT_EQ(k.h.v0(), 0u);
    EXPECT_EQ(k.h.rdram.half(flags_b) & 0x0020, 0u);
    ASSERT_EQ(k.radii.size(), 16u);
    const float outer[8] = {180, 210, 240, 250, 250, 250, 250, 250};
    const float inner[8] = {120, 140, 160, 180, 200, 200, 200, 200};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(k.radii[2 * i], outer[i]) << i;
        EXPECT_EQ(k.radii[2 * i + 1], inner[i]) << i;
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(k.probes[2 * i + t], (std::array<float, 4>{0, 0, 100.0f * i, 0})) << i;
        }
    }
    ASSERT_EQ(k.measure.calls().size(), 1u);
    EXPECT_EQ(k.measure.calls()[0].a[0], subject + 4);
    EXPECT_EQ(k.measure.calls()[0].a[1], 0x80320000u);
}

// A sphere that pushes out of more walls than the query records uses the last one recorded.
TEST(Group14_141, AHitOfMoreThanFourWallsUsesTheLastRecordedWall) {
    SweepKit k;
    // Fills the stack below the entry pointer with a foreign address before the call. A read
    // beyond the four recorded slots then finds that address and not the right wall by luck.
    for (uint32_t at = gvda::testing::stack_top - 0x400; at < gvda::testing::stack_top; at += 4) {
        k.h.rdram.write_words(at, {0x80339990}); // an earlier frame's words
    }
    k.walls_at = {{2, true}};
    k.pushed = 6;
    k.step = 0xABCDFFC0; // s16 step -64
    k.call();
    EXPECT_EQ(k.h.v0(), 3u);
    ASSERT_EQ(k.clear_of.calls().size(), 1u);
    EXPECT_EQ(k.clear_of.calls()[0].a[2], SweepKit::wall);
    ASSERT_EQ(k.facing.calls().size(), 1u);
    EXPECT_EQ(k.facing.calls()[0].a[1], SweepKit::wall);
    ASSERT_EQ(k.turn.calls().size(), 1u);
    EXPECT_EQ(k.turn.calls()[0].a[0], 0x80320010u);
    EXPECT_EQ(k.turn.calls()[0].a[2], 0xFFFFFFC0u) << "the s16 step handed on signed";
}

// Result 1 with the bit set needs an outer hit late on the line: probe 5 counts and probe 4 does
// not. Result 3 needs an inner hit that passes every check; it ends the sweep and turns the yaw.
// The last three cases each change one check's answer, and each time the sweep runs on to the end.
TEST(Group14_141, AWallNearTheViewEndGivesOneAndABlockingWallThree) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> walls;
        uint32_t clear, faces, passes;
        uint32_t result;
        bool flag;
        int16_t yaw;
        int queries;
    };
    // The query counts show where a sweep stopped. A block at probe 2 ends after 3 * 2 = 6 queries
    // and one at probe 6 after 14, while 16 means the whole line was probed. In the fourth case
    // the bit set at probe 5 stays although the result rises from 1 to 3.
    const Case cases[] = {
        {"outer wall at probe 5", {{5, false}}, 0, 1, 0, 1, true, 0x0100, 16},
        {"outer wall at probe 4 only", {{4, false}}, 0, 1, 0, 0, false, 0x0100, 16},
        {"inner wall at probe 2 blocks", {{2, true}}, 0, 1, 0, 3, false, 0x0100 + 100, 6},
        {"after a near wall, a block still gives 3", {{5, false}, {6, true}}, 0, 1, 0, 3, true, 0x0100 + 100, 14},
        {"a view already clear of it", {{2, true}}, 1, 1, 0, 0, false, 0x0100, 16},
        {"a wall that does not face the view", {{2, true}}, 0, 0, 0, 0, false, 0x0100, 16},
        {"a surface that fails the test", {{2, true}}, 0, 1, 1, 0, false, 0x0100, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepKit k;
        k.walls_at = c.walls;
        k.clear = c.clear;
        k.faces = c.faces;
        k.passes = c.passes;
        k.call();
        EXPECT_EQ(k.h.v0(), c.result);
        EXPECT_EQ((k.h.rdram.half(flags_b) & 0x0020) != 0, c.flag);
        EXPECT_EQ(static_cast<int16_t>(k.h.rdram.half(0x80320010)), c.yaw);
        EXPECT_EQ(k.queries, c.queries);
    }
    // the blocking wall's checks get the subject, the view, the wall and its angle + 0x4000, and
    // the yaw turns by the step toward the side func_8028A080 picks
    SweepKit k;
    k.walls_at = {{2, true}};
    k.call();
    ASSERT_EQ(k.clear_of.calls().size(), 1u);
    // The angle fake returns 0x1000, so adding a quarter turn gives the 0x5000 expected here and
    // in the side helper's second argument.
    EXPECT_EQ(k.clear_of.calls()[0].a, (std::array<uint32_t, 4>{subject + 4, 0x80320000, SweepKit::wall, 0x5000}));
    EXPECT_EQ(k.facing.calls()[0].a[0], view);
    EXPECT_EQ(k.facing.calls()[0].a[1], SweepKit::wall);
    const auto& s = k.surface.calls()[0];
    EXPECT_EQ(s.a, (std::array<uint32_t, 4>{SweepKit::wall, f32_to_bits(-1.0f), f32_to_bits(150.0f), f32_to_bits(-1.0f)}));
    // The side helper gets the yaw from before the turn, 0x0100, not the 0x0164 left afterwards.
    EXPECT_EQ(k.side.calls()[0].a[0], 0x100u);
    EXPECT_EQ(k.side.calls()[0].a[1], 0x5000u);
    ASSERT_EQ(k.turn.calls().size(), 1u);
    EXPECT_EQ(k.turn.calls()[0].a[0], 0x80320010u);
    EXPECT_EQ(static_cast<int16_t>(k.turn.calls()[0].a[1]), 0x5000); // a quarter turn or more from the yaw
    // The low half of 0xABCD0040 is 64; the upper half must not reach the turn helper.
    EXPECT_EQ(k.turn.calls()[0].a[2], 64u);
    ASSERT_EQ(k.angle.calls().size(), 1u);
    EXPECT_EQ(k.angle.calls()[0].f12, 0.0f); // the normal's z, then its x
    EXPECT_EQ(k.angle.calls()[0].f14, 1.0f);
}
