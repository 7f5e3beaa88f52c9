// View sequence steps and sequence endings (0x80297A64-0x80299360).
#include "game_test_kit.h"
#include "16b_kit.h"

#include <deque>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using sub16b::Step;

namespace {

// Runs view functions of the game against a simulated console memory and checks what they leave
// there, which other functions they call and with what arguments. Kit lays out a view, a target
// and the shared globals, then passes the view's address to the function under test. FollowKit
// adds a followed record and queued answers for the helpers that turn points, ease values and find
// floors. Fakes replace the callees, so a test creates them before the call. Each case builds a
// fresh kit, because a call changes memory that the next one would read.
constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t record = 0x80300200;
constexpr uint32_t surface = 0x80300300;
constexpr uint32_t flags = 0x8033C84A;
constexpr uint32_t frame = 0x8033CA5C;

// Pairs of start address and byte count. The last range, 0x8033CA50 to 0x8033CA5F, takes in the
// frame halfword at 0x8033CA5C.
const std::initializer_list<Range> changes = {{view, 0x40}, {flags, 2}, {0x8033C780, 4}, {0x8033C850, 0x200}, {0x8033CA50, 0x10}};

using Vec = std::array<float, 3>;

// Members initialise in the order of their declaration, so script has to stand before steps and
// events, which are references into it. A copied kit would go on referring to the first kit's
// recorder.
struct Kit {
    Harness h;
    sub16b::ScriptRecorder script{view};
    std::vector<Step>& steps = script.steps;
    std::vector<std::pair<uint32_t, int16_t>>& events = script.events;
    Kit() {
        // The functions receive just the view's address, so they have to find the target through
        // this global pointer.
        h.rdram.write_words(0x8032DF60, {target});
        vec(target + 4, {10.0f, 20.0f, 30.0f});
        // Three halfwords, 0x1111, 0x2222 and 0x3333, end up at target + 0x10, + 0x12 and + 0x14.
        // They differ so that a read from the wrong one shows in the result.
        h.rdram.write_words(target + 0x10, {0x11112222, 0x33330000});
        vec(view + 0x04, {1.0f, 2.0f, 3.0f});
        vec(view + 0x10, {-100.0f, 200.0f, 300.0f});
        // Byte 0 starts as 1, a value no mode assertion below expects, so a missing store of the
        // mode cannot pass.
        h.rdram.write({view}, {1, 3});
        h.rdram.write({view + 0x30}, {150});
        h.rdram.write({flags}, {0x00, 0x02});
        set16(frame, 12);
    }
    // Console memory is big-endian, so the high byte goes first: 0x7FFF is stored as 7F FF.
    void set16(uint32_t at, uint16_t value) { h.rdram.write({at}, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }
    void vec(uint32_t at, Vec v) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(at + 4 * i, v[i]);
    }
    Vec vec(uint32_t at) { return {h.rdram.f32(at), h.rdram.f32(at + 4), h.rdram.f32(at + 8)}; }
    void call(velkor_func_t* f) { h.args({view}).call(f, changes); }
};

} // namespace

// Past frame 120 the function asks func_802D8C6C. An answer of -1 moves the frame counter to
// 0x7FFF, while 3 leaves it at 121. The events, the steps and the pitch limits must come out the
// same in each case.
TEST(Group16_149, TheEventFiveScriptHoldsPastFrame120WhenNoRequestIsServed) {
    struct Case {
        int16_t frame;
        int32_t served;
        bool asks, holds;
    };
    // Frame -5 is stored as 0xFFFB. Read as unsigned it would be 65531, past 120, and the function
    // would ask; expecting no question pins a signed read.
    for (const Case& c : {Case{120, -1, false, false}, Case{121, -1, true, true}, Case{121, 3, true, false}, Case{500, -1, true, true},
                          Case{-5, -1, false, false}}) {
        SCOPED_TRACE(c.frame);
        Kit k;
        k.set16(frame, static_cast<uint16_t>(c.frame));
        Fake<fn::func_802D8C6C> served{[&](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, static_cast<uint32_t>(c.served)); }};
        Fake<fn::func_80289214> pitch_limit;
        k.call(func_80297A64);
        EXPECT_EQ(k.events, (std::vector<std::pair<uint32_t, int16_t>>{{5, 0}}));
        EXPECT_EQ(k.steps, (std::vector<Step>{{0x80297748, 0, 0}, {0x802904A8, 65, 65}, {0x802975C4, 0, 0}, {0x80297560, 65, 65},
                                              {0x8029758C, 83, 83}}));
        EXPECT_EQ(served.calls().size(), c.asks ? 1u : 0u);
        EXPECT_EQ(k.h.rdram.half(frame), c.holds ? 0x7FFFu : static_cast<uint16_t>(c.frame));
        ASSERT_EQ(pitch_limit.calls().size(), 1u);
        EXPECT_EQ(pitch_limit.calls()[0].a[0], view + 0x10);
        EXPECT_EQ(pitch_limit.calls()[0].a[1], view + 0x04);
        // The limits are 16-bit arguments, so the cast compares the low half of the register and
        // ignores the bits above it.
        EXPECT_EQ(static_cast<int16_t>(pitch_limit.calls()[0].a[2]), 0x3B00);
        EXPECT_EQ(static_cast<int16_t>(pitch_limit.calls()[0].a[3]), -0x3B00);
    }
}

TEST(Group16_149, PathPairsByStageArea) {
    // Columns are the code, then the sources of the first and second path. The last four rows
    // share one fallback pair. 0x10041 has 65 in its low 16 bits, so a lookup that dropped the
    // upper half would pick the first row's pair instead.
    const std::vector<std::array<uint32_t, 3>> cases = {
        {65, 0x8032F9C4, 0x8032F9E4},  {82, 0x8032F974, 0x8032F99C},  {113, 0x8032FA04, 0x8032FA2C}, {129, 0x8032FAE4, 0x8032FB14},
        {145, 0x8032F884, 0x8032F8AC}, {161, 0x8032FBB4, 0x8032FBD4}, {177, 0x8032FBF4, 0x8032FC14}, {193, 0x8032F924, 0x8032F94C},
        {209, 0x8032FC94, 0x8032FCCC}, {211, 0x8032FA54, 0x8032FA6C}, {225, 0x8032FD04, 0x8032FD24}, {241, 0x8032FD44, 0x8032FD64},
        {321, 0x8032FD84, 0x8032FDAC}, {354, 0x8032FA84, 0x8032FAB4}, {369, 0x8032FB44, 0x8032FB7C}, {370, 0x8032FE24, 0x8032FE4C},
        {385, 0x8032F8D4, 0x8032F8FC}, {449, 0x8032FDD4, 0x8032FDFC}, {577, 0x8032FC34, 0x8032FC64}, {81, 0x8032FE74, 0x8032FE94},
        {0, 0x8032FE74, 0x8032FE94},   {66, 0x8032FE74, 0x8032FE94},  {0x10041, 0x8032FE74, 0x8032FE94},
    };
    for (const auto& [code, a, b] : cases) {
        SCOPED_TRACE(code);
        Kit k;
        k.h.rdram.write_words(0x8032DF38, {code});
        // Non-zero patterns, because func_80297C40 passes both words by address and must not reset
        // them itself.
        k.h.rdram.write_words(0x8033CA50, {0x12345678, 0x9ABCDEF0});
        k.h.rdram.write({0x8032DDF4}, {0, 3});
        k.h.rdram.write({0x8033BAC6}, {0xFF, 0xFF}); // course -1: the read is signed
        Fake<fn::func_802901FC> copy_path;
        Fake<fn::func_802882E4> path;
        Fake<fn::func_8029053C> stick;
        Fake<fn::func_8027A1C8> save_bits{[](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, 0x10); }};
        k.call(func_80297C40);
        EXPECT_EQ(k.steps, (std::vector<Step>{{0x80297C14, 0, 0}}));
        ASSERT_EQ(copy_path.calls().size(), 2u);
        // The copies land 0x100 bytes apart, and the same two addresses come back below as second
        // arguments of func_802882E4: the first copy serves view + 0x10, the second view + 0x04.
        EXPECT_EQ(copy_path.calls()[0].a[0], 0x8033C850u);
        EXPECT_EQ(copy_path.calls()[0].a[1], a);
        EXPECT_EQ(copy_path.calls()[1].a[0], 0x8033C950u);
        EXPECT_EQ(copy_path.calls()[1].a[1], b);
        ASSERT_EQ(path.calls().size(), 2u);
        EXPECT_EQ(path.calls()[0].a, (std::array<uint32_t, 4>{view + 0x10, 0x8033C850, 0x8033CA50, 0x8033CA54}));
        EXPECT_EQ(path.calls()[1].a, (std::array<uint32_t, 4>{view + 0x04, 0x8033C950, 0x8033CA50, 0x8033CA54}));
        ASSERT_EQ(stick.calls().size(), 1u);
        EXPECT_EQ(stick.calls()[0].a[0], view);
        EXPECT_EQ(static_cast<int16_t>(stick.calls()[0].a[1]), -8192);
        EXPECT_EQ(static_cast<int16_t>(stick.calls()[0].a[2]), 8192);
        EXPECT_EQ(static_cast<int16_t>(stick.calls()[0].a[3]), -0x4000);
        // The calling convention has four argument registers, so the fifth argument is found on
        // the stack.
        EXPECT_EQ(static_cast<int16_t>(stick.calls()[0].stack[0]), 0x4000);
        EXPECT_EQ(k.h.rdram.word(0x8033CA50), 0x12345678u);
        EXPECT_EQ(k.h.rdram.word(0x8033CA54), 0x9ABCDEF0u);
        ASSERT_EQ(save_bits.calls().size(), code == 81 ? 1u : 0u);
        // Both arguments are the stored values less one: 3 gives 2, and the halfword 0xFFFF,
        // sign-extended to -1, gives -2, which is 0xFFFFFFFE. An unsigned read would give 0xFFFE.
        if (code == 81) {
            EXPECT_EQ(save_bits.calls()[0].a[0], 2u);
            EXPECT_EQ(save_bits.calls()[0].a[1], 0xFFFFFFFEu);
        }
    }
}

namespace {

// The fakes capture this, so the kit has to stay where it was built. Answers leave the two queues
// front first, and a queue must hold one entry for each call, since front() on an empty deque is
// undefined.
struct FollowKit : Kit {
    std::deque<Vec> turned_points;
    struct Turn {
        uint32_t out, origin;
        Vec offset;
        std::array<uint16_t, 3> angles;
    };
    std::vector<Turn> turns;
    std::deque<float> floors;
    uint32_t floor_surface = surface;
    Fake<fn::func_8029AB94> setting;
    Fake<fn::func_8028CBF0> turned{[this](uint8_t* r, velkor_context* c) {
        // Offset and angles are copied while the call runs, because the caller is free to reuse
        // those buffers afterwards.
        const uint32_t off = gpr(c, reg::a2), ang = gpr(c, reg::a3);
        turns.push_back({gpr(c, reg::a0), gpr(c, reg::a1), {lwc1(r, off), lwc1(r, off + 4), lwc1(r, off + 8)},
                         {lhu(r, ang), lhu(r, ang + 2), lhu(r, ang + 4)}});
        const Vec p = turned_points.front();
        turned_points.pop_front();
        for (uint32_t i = 0; i < 3; ++i) swc1(r, gpr(c, reg::a0) + 4 * i, p[i]);
    }};
    // Goal and rate arrive as float bits in integer registers, since the first argument is a
    // pointer. The value moves by the rate's share of the distance, capped at 1 so that it cannot
    // overshoot: 1.0 with goal 0 and rate 0.1 becomes 0.9.
    Fake<fn::func_802893F4> ease{[](uint8_t* r, velkor_context* c) {
        const uint32_t at = gpr(c, reg::a0);
        const float v = lwc1(r, at), goal = bits_to_f32(gpr(c, reg::a1));
        swc1(r, at, v + std::min(bits_to_f32(gpr(c, reg::a2)), 1.0f) * (goal - v));
    }};
    Fake<fn::func_80381900> floor{[this](uint8_t* r, velkor_context* c) {
        const float h = floors.front();
        floors.pop_front();
        // The queue is checked after the pop, so the last answer reports floor_surface and earlier
        // ones a fixed address. With two entries, the first serves the eye's probe and the second
        // the target's.
        sw(r, gpr(c, reg::a3), floors.empty() ? floor_surface : 0x80390000);
        set_f32(c, 0, h);
    }};
    FollowKit() {
        h.rdram.write_words(0x80361318, {record});
        // 90 degrees reappears as 0x4000 in the angles given to func_8028CBF0: 90 / 360 · 65536 =
        // 16384.
        h.rdram.write_f32(record + 0x0C, 90.0f);
        vec(record + 0x10, {100.0f, 200.0f, 300.0f});
        h.rdram.write_f32(record + 0x74, 40.0f);
        // The code reads these four from memory: 0.3 is the focus's z rate, 400 the divisor of the
        // eye offset, and 0.4 and 0.6 the eye's z rates for ids 134 and 135.
        h.rdram.write_f32(0x80337648, 0.3f);
        h.rdram.write_f32(0x8033764C, 400.0f);
        h.rdram.write_f32(0x80337650, 0.4f);
        h.rdram.write_f32(0x80337654, 0.6f);
        set16(surface, 200);
        turned_points = {{0.0f, 10.0f, 20.0f}, {50.0f, 60.0f, 70.0f}};
        // The first floor is so low that it cannot lift the eye: -11000 + 125 stays below the goal
        // of 60.
        floors = {-11000.0f, 0.0f};
    }
};

// Unpacks the goal and rate of each easing call from the float bits in a1 and a2.
std::vector<std::pair<float, float>> goals(const gvda::testing::CallList& calls) {
    std::vector<std::pair<float, float>> out;
    for (const auto& c : calls) out.push_back({bits_to_f32(c.a[1]), bits_to_f32(c.a[2])});
    return out;
}

} // namespace

TEST(Group16_149, WithoutARecordOnlyTheModeAndTheFlagsAreSet) {
    Kit k;
    k.h.rdram.write_words(0x80361318, {0});
    Fake<fn::func_8029AB94> setting;
    Fake<fn::func_80381900> floor;
    k.call(func_802984B4);
    EXPECT_EQ(k.steps, (std::vector<Step>{{0x802984A0, 0, 0}}));
    ASSERT_EQ(setting.calls().size(), 1u);
    EXPECT_EQ(setting.calls()[0].a[0] & 0xFF, 6u);
    EXPECT_EQ(k.h.rdram.byte(view), 4u);
    EXPECT_EQ(k.h.rdram.byte(view + 0x30), 150u);
    // Bit 0x0001 joins the 0x0002 that Kit wrote; a plain store of 1 would lose the older bit.
    EXPECT_EQ(k.h.rdram.half(flags), 0x0003u);
    EXPECT_TRUE(floor.calls().empty());
}

// The record's position is turned twice: the first result becomes the goal of the focus, the
// second that of the eye. Ids 134 and 135 differ in the eye's easing rates alone.
TEST(Group16_149, TheFollowedRecordPlacesFocusAndEye) {
    for (uint8_t id : {134, 135}) {
        SCOPED_TRACE(int(id));
        FollowKit k;
        k.h.rdram.write({view + 0x30}, {id});
        k.call(func_802984B4);
        ASSERT_EQ(k.turns.size(), 2u);
        EXPECT_EQ(k.turns[0].origin, record + 0x10);
        EXPECT_EQ(k.turns[0].offset, (Vec{20.0f, 20.0f, 0.0f}));
        EXPECT_EQ(k.turns[0].angles, (std::array<uint16_t, 3>{0, 0x4000, 0}));
        // The -50 is -(40 · 1000 · 0.5 / 400), built from the record's 40 and the divisor set in
        // FollowKit.
        EXPECT_EQ(k.turns[1].offset, (Vec{20.0f, 20.0f, -50.0f}));
        // Both turns write to one buffer, so the first point has to be read out before the second
        // turn overwrites it.
        EXPECT_EQ(k.turns[1].out, k.turns[0].out);
        ASSERT_EQ(k.ease.calls().size(), 6u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(k.ease.calls()[i].a[0], view + 4 + 4 * i);
        for (size_t i = 3; i < 6; ++i) EXPECT_EQ(k.ease.calls()[i].a[0], view + 0x10 + 4 * (i - 3));
        const auto g = goals(k.ease.calls());
        EXPECT_EQ(std::vector(g.begin(), g.begin() + 3), (std::vector<std::pair<float, float>>{{0, 0.1f}, {10, 0.1f}, {20, 0.3f}}));
        const std::vector<std::pair<float, float>> eye = id == 134 ? std::vector<std::pair<float, float>>{{50, 0.2f}, {60, 0.1f}, {70, 0.4f}}
                                                                    : std::vector<std::pair<float, float>>{{50, 0.9f}, {60, 0.9f}, {70, 0.6f}};
        EXPECT_EQ(std::vector(g.begin() + 3, g.end()), eye);
        ASSERT_EQ(k.floor.calls().size(), 2u);
        // The eye's floor is searched from 500 above its goal, 60 + 500 = 560, and the target's
        // from 50 above the target, 20 + 50 = 70.
        EXPECT_EQ(k.floor.calls()[0].f12, 50.0f);
        EXPECT_EQ(k.floor.calls()[0].f14, 560.0f);
        EXPECT_EQ(k.floor.calls()[0].a[2], f32_to_bits(70.0f));
        EXPECT_EQ(k.floor.calls()[1].f12, 10.0f);
        EXPECT_EQ(k.floor.calls()[1].f14, 70.0f);
        EXPECT_EQ(k.floor.calls()[1].a[2], f32_to_bits(30.0f));
        EXPECT_EQ(k.h.rdram.byte(view), 4u);
    }
}

// -(size · 1000 · 0.5 / d) left to right: size 9.9 over 311 gives 0xC17EA992 (0.5 / d first:
// 0xC17EA991); size 5e35 overflows at size · 1000, -inf (1000 · 0.5 first: -6.25e35).
TEST(Group16_149, TheEyeOffsetIsScaledInTheWrittenOrder) {
    // For size 9.9 the result is about -15.916, and the two orders differ in the last bit alone,
    // which is why z is compared as raw bits.
    for (const auto& [size, divisor, z] : {std::tuple{9.9f, 311.0f, 0xC17EA992u}, std::tuple{5e35f, 400.0f, 0xFF800000u}}) {
        SCOPED_TRACE(size);
        FollowKit k;
        k.h.rdram.write_f32(record + 0x74, size);
        k.h.rdram.write_f32(0x8033764C, divisor);
        k.call(func_802984B4);
        ASSERT_EQ(k.turns.size(), 2u);
        EXPECT_EQ(f32_to_bits(k.turns[1].offset[2]), z);
    }
}

TEST(Group16_149, TheEyeStays125AboveTheFloorBelowIt) {
    struct Case {
        float floor, goal_y;
    };
    // The goal is the larger of the turned point's 60 and the floor plus 125: -65.5 gives 59.5, so
    // 60 stands, while -64 gives 61 and 100 gives 225.
    for (const Case& c : {Case{-11000.0f, 60.0f}, Case{-65.5f, 60.0f}, Case{-64.0f, 61.0f}, Case{100.0f, 225.0f}}) {
        SCOPED_TRACE(c.floor);
        FollowKit k;
        k.floors = {c.floor, 0.0f};
        k.call(func_802984B4);
        ASSERT_EQ(k.ease.calls().size(), 6u);
        EXPECT_EQ(bits_to_f32(k.ease.calls()[4].a[1]), c.goal_y);
    }
}

TEST(Group16_149, TheTargetsFloorKeepsOrEndsTheSequence) {
    struct Case {
        int32_t type; // -1: no floor at all
        bool ends;
    };
    // Types 166 to 249 keep the sequence, both ends included. The field is 32 bits wide so that
    // -1, meaning no floor, stays apart from the surface type 0xFFFF.
    for (const Case& c : {Case{165, true}, Case{166, false}, Case{249, false}, Case{250, true}, Case{0xFFFF, true}, Case{0x8000, true},
                          Case{0x7FFF, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.type);
        FollowKit k;
        k.h.rdram.write({flags}, {0x00, 0x02});
        if (c.type < 0) {
            // The height returned is still 0.0, so the null surface pointer by itself has to end
            // the sequence.
            k.floor_surface = 0;
        } else {
            k.set16(surface, static_cast<uint16_t>(c.type));
        }
        k.call(func_802984B4);
        EXPECT_EQ(k.h.rdram.byte(view + 0x30), c.ends ? 0u : 150u);
        EXPECT_EQ(k.h.rdram.half(frame), c.ends ? 0x8000u : 12u);
        EXPECT_EQ(k.h.rdram.half(flags), 0x0003u);
        EXPECT_EQ(k.h.rdram.byte(view), 4u);
    }
}

TEST(Group16_149, TheEyeBesideTheTargetAndTheFocusAboveIt) {
    Kit k;
    std::array<float, 3> offset{};
    // The three values must really be stored, because the next fake reads the angles back from
    // that memory.
    Fake<fn::func_8037897C> set3{[](uint8_t* r, velkor_context* c) {
        EXPECT_EQ(gpr(c, reg::a0) % 2, 0u); // the console faults on a half store off its alignment
        for (uint32_t i = 0; i < 3; ++i) sh(r, gpr(c, reg::a0) + 2 * i, static_cast<uint16_t>(gpr(c, reg::a1 + static_cast<int>(i))));
    }};
    std::array<uint16_t, 3> angles{};
    Fake<fn::func_8028CBF0> turned{[&](uint8_t* r, velkor_context* c) {
        EXPECT_EQ(gpr(c, reg::a2) % 4, 0u);
        EXPECT_EQ(gpr(c, reg::a3) % 2, 0u);
        for (uint32_t i = 0; i < 3; ++i) {
            offset[i] = lwc1(r, gpr(c, reg::a2) + 4 * i);
            angles[i] = lhu(r, gpr(c, reg::a3) + 2 * i);
        }
    }};
    Fake<fn::func_8028C9CC> focus;
    k.call(func_80298BA0);
    ASSERT_EQ(turned.calls().size(), 1u);
    EXPECT_EQ(turned.calls()[0].a[0], view + 0x10);
    EXPECT_EQ(turned.calls()[0].a[1], target + 4);
    EXPECT_EQ(offset, (std::array<float, 3>{200.0f, 300.0f, 200.0f}));
    // 0x2222 is the middle of the target's three halfwords; the other two angles are zero rather
    // than copied.
    EXPECT_EQ(angles, (std::array<uint16_t, 3>{0, 0x2222, 0}));
    ASSERT_EQ(focus.calls().size(), 1u);
    EXPECT_EQ(focus.calls()[0].a, (std::array<uint32_t, 4>{view, 0, f32_to_bits(125.0f), 0}));
    EXPECT_EQ(focus.calls()[0].stack[0], 0u);
}

TEST(Group16_149, SequenceEndings) {
    struct Case {
        velkor_func_t* ending;
        uint8_t return_mode;
        uint8_t mode;
        uint16_t frame, flags;
        bool yaw, snap;
        float lift;
    };
    // return_mode goes into byte 1 of the view. func_80299360 restores mode 16 when it finds 16
    // there and picks 4 for 3 and 17, whereas func_80298CCC gives 4 even for 16. A frame of 12 or
    // a lift of 9.0 means that the ending left the starting value alone.
    const Case cases[] = {
        {func_80298CCC, 16, 4, 0x8000, 0x0001, true, false, 9.0f},
        {func_80298D44, 16, 10, 12, 0x0002, false, false, 800.0f},
        {func_80299360, 16, 16, 0x8000, 0x0001, true, true, 9.0f},
        {func_80299360, 3, 4, 0x8000, 0x0001, true, true, 9.0f},
        {func_80299360, 17, 4, 0x8000, 0x0001, true, true, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << int(c.return_mode));
        // Starting from either bit shows that an ending sets one and clears the other: 0x1002 and
        // 0x1001 both end as 0x1001, or both as 0x1002 for func_80298D44. The 0x1000 bit has to
        // survive.
        for (uint16_t before : {0x0002, 0x0001}) {
            Kit k;
            k.h.rdram.write({view}, {1, c.return_mode});
            k.h.rdram.write({flags}, {0x10, static_cast<uint8_t>(before)});
            k.h.rdram.write_f32(0x8033C780, 9.0f);
            Fake<fn::func_80290098> yaw;
            Fake<fn::func_80290B54> snap;
            call_log().clear();
            k.call(c.ending);
            EXPECT_EQ(k.h.rdram.byte(view + 0x30), 0u);
            EXPECT_EQ(k.h.rdram.byte(view), c.mode);
            EXPECT_EQ(k.h.rdram.half(frame), c.frame);
            EXPECT_EQ(k.h.rdram.half(flags), 0x1000u | c.flags);
            EXPECT_EQ(k.h.rdram.f32(0x8033C780), c.lift);
            ASSERT_EQ(yaw.calls().size(), c.yaw ? 1u : 0u);
            for (const auto& call : yaw.calls()) EXPECT_EQ(call.a[0], view);
            ASSERT_EQ(snap.calls().size(), c.snap ? 1u : 0u);
            if (c.snap) {
                EXPECT_EQ(snap.calls()[0].a[0], view);
                // The log keeps calls in order, so its last entry proves that the yaw call follows
                // the snap.
                EXPECT_EQ(call_log().back().callee, fn::func_80290098);
            }
        }
    }
}
