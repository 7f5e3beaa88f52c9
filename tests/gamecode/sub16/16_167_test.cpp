// Object behaviours: dipping platforms, spinner, hopper and talkers.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t object = 0x80300000;
constexpr uint32_t partner = 0x80300400;
constexpr uint32_t cells = 0x80310000;

// The two objects and the four scratch words are the only memory these behaviours may change.
const std::initializer_list<Range> changes = {{object, 0x260}, {partner, 0x260}, {cells, 16}};

struct Kit {
    Harness h;
    Kit() {
        // Most behaviours here take no arguments and find their object through this pointer, so it
        // must be planted before any call.
        h.rdram.write_words(0x80361160, {object});
        sub16::plant_sine_table(h);
    }
    void w(uint32_t at, int32_t v) { h.rdram.write_words(at, {static_cast<uint32_t>(v)}); }
    // Writes a word field of the current object by its offset; `f` does the same for floats, and
    // `word` and `real` read them back.
    void o(uint32_t offset, int32_t v) { w(object + offset, v); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    // Looks up the planted table just as a 16-bit angle does: the low 4 bits are dropped, leaving
    // 4096 entries. Angle 0x1800 reads entry 0x180, and -24 wraps to 0xFFE8 and reads entry 0xFFE.
    // Expected values come from here, so float results can be compared exactly.
    float sine(int32_t angle) { return h.rdram.f32(0x80386000 + 4 * (static_cast<uint16_t>(angle) >> 4)); }
};

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

// One helper moves an angle toward 0x4000 while the platform is stood on and back toward 0
// otherwise, then stores sine times amplitude as the offset.
TEST(Group16_167, TheDip) {
    struct Case {
        int32_t angle;
        uint32_t on;
        int32_t step, amplitude;
        int32_t angle_after;
        uint32_t v0;
    };
    // A step is added without a clamp, so 0x3F00 becomes 0x4300 and only the next call brings it
    // back to 0x4000. On the way down, 100 becomes -24 and then 0. The result is 1 when the new
    // angle is exactly 0 or 0x4000, even if the step was 0; 0x4001 gives 0.
    const Case cases[] = {
        {0x3F00, 1, 1024, -80, 0x4300, 0}, {0x4300, 1, 1024, -80, 0x4000, 1}, {0x3FFF, 1, 1, -80, 0x4000, 1},
        {0x3FFF, 1, 2, 7, 0x4001, 0},      {0x4000, 1, 1024, 7, 0x4000, 1},   {0, 0, 124, -110, 0, 1},
        {100, 0, 124, -110, -24, 0},       {-24, 0, 124, -110, 0, 1},         {1, 0, 1, 3, 0, 1},
        {0x4000, 0, 1024, -80, 0x3C00, 0}, {0, 1, 0, 5, 0, 1},                {0x12345, 0, 0x10000, 9, 0x2345, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.angle << " " << c.on << " " << c.step);
        Kit k;
        k.w(cells, c.angle);
        // A starting value of -1 shows that the offset is stored even when it works out to 0.
        k.h.rdram.write_f32(cells + 4, -1.0f);
        Fake<fn::func_802A3CFC> on{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.on); }};
        k.h.args({cells, cells + 4, u(c.step), u(c.amplitude)});
        k.h.sets({reg::v0}).call(func_802BBFD8, changes);
        ASSERT_EQ(on.calls().size(), 1u);
        EXPECT_EQ(static_cast<int32_t>(k.h.rdram.word(cells)), c.angle_after);
        EXPECT_EQ(k.h.rdram.f32(cells + 4), k.sine(c.angle_after) * static_cast<float>(c.amplitude));
        EXPECT_EQ(k.h.v0(), c.v0);
    }
}

// In state 0 the call only resets the index and goes to state 1. Any other state tried runs a
// command first. The move and the dip follow in both cases.
TEST(Group16_167, TheCommandListPlatform) {
    struct Case {
        int32_t state, index;
        uint32_t on;
        int32_t dip_angle;
        int32_t state_after, index_after;
        bool bobs;
    };
    // list of variant 2 at 0x80312000; the next command index is 12
    const Case cases[] = {
        {0, 8, 0, 0, 1, 0, true},       {1, 8, 0, 0, 1, 12, true},   {5, 8, 0, 0x2000, 5, 12, false},
        {1, 8, 1, 0x3F00, 1, 12, false}, {1, 8, 1, 0x4000, 1, 12, true},
    };
    // The bob advances only when the dip has come to rest at one of its ends. Starting at 0x2000
    // unloaded or at 0x3F00 loaded leaves the dip in motion, so the bob fields must stay as they
    // were.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.dip_angle);
        Kit k;
        k.o(0x14C, c.state);
        k.o(0xF8, c.index);
        k.o(0x144, 2);
        // Only the third entry points at the expected list, so a wrong variant index shows up as a
        // different address in the command call.
        k.h.rdram.write_words(0x80330828, {0x11111111, 0x22222222, 0x80312000, 0x44444444});
        k.o(0x104, c.dip_angle);
        k.o(0xF4, 0x1000);
        k.f(0x100, 3.0f);
        k.f(0x168, 500.0f);
        // Each fake appends its name, which turns the order of calls into one string to compare.
        std::string order;
        Fake<fn::func_802BBD6C> command{[&](uint8_t*, velkor_context* x) {
            order += "command ";
            sub16::returns_v0(x, 12);
        }};
        Fake<fn::func_802CA5B8> print{[&](uint8_t*, velkor_context*) { order += "print "; }};
        Fake<fn::func_802A2644> move{[&](uint8_t*, velkor_context*) { order += "move "; }};
        Fake<fn::func_802A3CFC> on{[&](uint8_t*, velkor_context* x) {
            order += "on ";
            sub16::returns_v0(x, c.on);
        }};
        k.h.call(func_802BC0F0, changes);
        EXPECT_EQ(order, std::string(c.state == 0 ? "" : "command ") + "print move on ");
        if (c.state != 0) {
            EXPECT_EQ(command.calls()[0].a[0], 0x80312000u);
            EXPECT_EQ(command.calls()[0].a[1], u(c.index));
        }
        EXPECT_EQ(print.calls()[0].a[0], 0x80337890u);
        // The printed index is the new one, so the command's result has to be stored before the
        // print call.
        EXPECT_EQ(print.calls()[0].a[1], u(c.index_after));
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.word(0xF8), c.index_after);
        // The phase is advanced by 0x800 before its sine is used: from 0x1000 it goes to 0x1800,
        // and the bob drops from 3 to about 1.89.
        const float bob = c.bobs ? 3.0f - 2.0f * k.sine(0x1800) : 3.0f;
        EXPECT_EQ(k.word(0xF4), c.bobs ? 0x1800 : 0x1000);
        EXPECT_EQ(k.real(0x100), bob);
        const int32_t angle = k.word(0x104);
        EXPECT_EQ(k.real(0x108), k.sine(angle) * -80.0f);
        EXPECT_EQ(k.real(0xA4), 500.0f + bob + k.real(0x108));
    }
}

TEST(Group16_167, TheCommandListPlatformHeightIsHomePlusBobThenDip) {
    // (0.1 + 3.3) + dip rounds to 0xC23D67E5; either other grouping gives 0xC23D67E6
    Kit k;
    k.o(0x14C, 1);
    k.o(0x144, 0);
    // Unloaded, the dip goes from 0x2000 to 0x1C00 and is not at rest, so the bob does not run and
    // 3.3 enters the sum unchanged.
    k.o(0x104, 0x2000);
    k.f(0x100, 3.3f);
    k.f(0x168, 0.1f);
    Fake<fn::func_802BBD6C> command{sub16::zero};
    Fake<fn::func_802CA5B8> print;
    Fake<fn::func_802A2644> move;
    Fake<fn::func_802A3CFC> on{sub16::zero};
    k.h.call(func_802BC0F0, changes);
    EXPECT_EQ(k.word(0x104), 0x1C00);
    // The bit patterns are compared because the groupings differ only in the last bit, which a
    // tolerance would hide.
    EXPECT_EQ(bits(k.real(0xA4)), 0xC23D67E5u);
}

// Same dip as above with a step of 124 and an amplitude of -110: from 4096 the angle goes to 4220
// when stood on and to 3972 when not.
TEST(Group16_167, TheDipOnlyPlatform) {
    for (uint32_t on : {0u, 1u}) {
        Kit k;
        k.o(0x104, 0x1000);
        k.f(0x168, -20.0f);
        // A non-zero start shows that the call clears this field.
        k.f(0xDC, 9.0f);
        Fake<fn::func_802A3CFC> stands{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, on); }};
        k.h.call(func_802BC22C, changes);
        const int32_t angle = on ? 0x1000 + 124 : 0x1000 - 124;
        EXPECT_EQ(k.word(0x104), angle);
        EXPECT_EQ(k.real(0x108), k.sine(angle) * -110.0f);
        EXPECT_EQ(k.real(0xDC), 0.0f);
        EXPECT_EQ(k.real(0xA4), -20.0f + k.real(0x108));
    }
}

// Speed falls from 256 to 0 in state 1, rests in state 2 while the pieces routine runs, and rises
// again in state 3. It is then negated and added to the angle at 0xC8.
TEST(Group16_167, TheSpinner) {
    struct Case {
        int32_t state, t;
        uint32_t on;
        int32_t state_after;
        int32_t speed; // +0x118 before the negation; -9999: from the sine
        bool pieces;
    };
    // Timed states last through 128 and leave at 129. State 2 has two separate reasons to advance,
    // losing the rider and running out of time; with both true at t = 200 it goes up twice, to 4.
    // State 4 returns to 0.
    const Case cases[] = {
        {0, 3, 0, 0, 256, false},      {0, 3, 1, 1, 256, false},      {1, 0, 1, 1, 256, false},
        {1, 64, 1, 1, -9999, false},   {1, 128, 1, 1, -9999, false},  {1, 129, 1, 2, -9999, false},
        {2, 5, 1, 2, 0, true},         {2, 5, 0, 3, 0, true},         {2, 129, 1, 3, 0, true},
        {2, 128, 1, 2, 0, true},       {2, 200, 0, 4, 0, true},       {3, 64, 0, 3, -9999, false},
        {3, 128, 0, 3, -9999, false},
        {3, 129, 0, 0, -9999, false},  {4, 0, 0, 0, 77, false},       {5, 0, 1, 5, 77, false},
        {-1, 0, 1, -1, 77, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.t << " " << c.on);
        Kit k;
        k.o(0x14C, c.state);
        k.o(0x154, c.t);
        // States that set no speed still negate and add what is stored, so this 77 comes back as
        // -77 and the angle drops by 77.
        k.o(0x118, 77);
        k.o(0xC8, 0x10000);
        Fake<fn::func_802A3CFC> on{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.on); }};
        Fake<fn::func_802BC934> pieces;
        k.h.call(func_802BCA74, changes);
        EXPECT_EQ(k.real(0x194), 4000.0f);
        EXPECT_EQ(k.real(0x19C), 8000.0f);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        int32_t speed = c.speed;
        if (speed == -9999) {
            // The timer times 128 is the angle, so t = 128 reaches 0x4000 and a sine of 1. At t =
            // 64 the sine is about 0.707, which gives speeds of 74 in state 1 and 181 in state 3.
            const float s = k.sine((128 * c.t) & 0xFFFF);
            speed = static_cast<int32_t>(c.state == 1 ? 256.0f - 256.0f * s : 256.0f * s);
        }
        EXPECT_EQ(k.word(0x118), -speed);
        EXPECT_EQ(k.word(0xC8), 0x10000 - speed);
        EXPECT_EQ(pieces.calls().size(), c.pieces ? 1u : 0u);
    }
}

TEST(Group16_167, TheSpinnerTruncatesTowardZero) {
    // at t = 3 the planted sine of 384 is 0.0368, so 256 - 9.42 gives 246 and 9.42 gives 9
    for (int32_t state : {1, 3}) {
        Kit k;
        k.o(0x14C, state);
        k.o(0x154, 3);
        k.o(0xC8, 0);
        Fake<fn::func_802A3CFC> on{sub16::one};
        k.h.call(func_802BCA74, changes);
        // Rounding down after the negation would give -247 and -10 instead.
        EXPECT_EQ(k.word(0x118), state == 1 ? -246 : -9);
    }
}

TEST(Group16_167, TheHopForward) {
    Kit k;
    Fake<fn::func_802BD91C> hop;
    k.h.call(func_802BDB04, changes);
    ASSERT_EQ(hop.calls().size(), 1u);
    // The first two arguments travel in float registers, so the third and fourth are found in a2
    // and a3.
    EXPECT_EQ(hop.calls()[0].f12, 64.0f);
    EXPECT_EQ(hop.calls()[0].f14, 0.0f);
    EXPECT_EQ(hop.calls()[0].a[2], 2048u);
    EXPECT_EQ(hop.calls()[0].a[3], 0u);
}

TEST(Group16_167, TheByteScriptStarter) {
    Kit k;
    // Index 1 must pick the middle of the three script addresses. The starter's return value then
    // replaces the state, 9 becoming 0xF3.
    k.o(0x144, 1);
    k.o(0x14C, 9);
    k.h.rdram.write_words(0x803308CC, {0x80320000, 0x80320100, 0x80320200});
    Fake<fn::func_802A3A4C> start{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0xF3); }};
    k.h.call(func_802BDD14, changes);
    ASSERT_EQ(start.calls().size(), 1u);
    EXPECT_EQ(start.calls()[0].a[0], 0x80320100u);
    EXPECT_EQ(k.word(0x14C), 0xF3);
}

TEST(Group16_167, TheActivityFlagReset) {
    // Only the bit of value 2 matters. 0xFFFD has every other bit set and still leaves the state
    // at 6, while 0x0002 and 0x0003 reset it to 0.
    for (uint16_t flags : {0x0000, 0x0002, 0xFFFD, 0x0003, 0x8000}) {
        Kit k;
        k.o(0x14C, 6);
        k.h.rdram.write({object + 0x74}, {static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags)});
        k.h.call(func_802BE0B8, changes);
        EXPECT_EQ(k.word(0x14C), (flags & 2) ? 0 : 6) << flags;
    }
}

TEST(Group16_167, TheFastPlayerTest) {
    struct Case {
        float vertical, forward;
        uint32_t v0;
    };
    // Either speed must be strictly above 10, so exactly 10 in both gives 0. The sign counts: -20
    // is not treated as fast.
    for (const Case& c : {Case{10.0f, 10.0f, 0}, Case{10.5f, 0.0f, 1}, Case{0.0f, 10.5f, 1}, Case{-20.0f, 10.0f, 0},
                          Case{20.0f, 20.0f, 1}}) {
        Kit k;
        k.h.rdram.write_f32(0x8033B1BC, c.vertical);
        k.h.rdram.write_f32(0x8033B1C4, c.forward);
        k.h.sets({reg::v0}).call(func_802BE49C, changes);
        EXPECT_EQ(k.h.v0(), c.v0) << c.vertical << " " << c.forward;
    }
}

// One call walks 14 rows of 8 bytes, makes one spawn for each row in table order and moves the
// state on by one.
TEST(Group16_167, TheSpawnTable) {
    Kit k;
    k.o(0x14C, 4);
    std::vector<uint8_t> rows;
    for (int i = 0; i < 14; ++i) {
        // The first three bytes of a row are signed and run through negative values here. The
        // fourth, from 200 to 213, is unsigned and must not be sign-extended. A big-endian word
        // fills the rest of the row.
        const int8_t state = static_cast<int8_t>(i - 3), z = static_cast<int8_t>(-7 * i), x = static_cast<int8_t>(9 * i - 50);
        const uint32_t word = 0xA0000000u + static_cast<uint32_t>(i);
        rows.insert(rows.end(), {static_cast<uint8_t>(state), static_cast<uint8_t>(z), static_cast<uint8_t>(x),
                                 static_cast<uint8_t>(200 + i), static_cast<uint8_t>(word >> 24), 0, 0,
                                 static_cast<uint8_t>(word)});
    }
    k.h.rdram.write({0x80330AAC}, rows);
    Fake<fn::func_802BE628> spawn;
    // The scale arrives as a float argument and multiplies both coordinates before the division by
    // 10. For row 1, x is -41 * 3 / 10 = -12.3 and z is -2.1.
    k.h.float_args(3.0f);
    k.h.call(func_802BE6D4, changes);
    ASSERT_EQ(spawn.calls().size(), 14u);
    for (uint32_t i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        const auto& call = spawn.calls()[i];
        const float x = static_cast<float>(9 * static_cast<int>(i) - 50) * 3.0f / 10.0f;
        const float z = static_cast<float>(-7 * static_cast<int>(i)) * 3.0f / 10.0f;
        // The table stores z before x, but the spawn call takes x first. Both are compared as
        // float bits, so the order of multiplying and dividing has to match.
        EXPECT_EQ(call.a, (std::array<uint32_t, 4>{200 + i, 0x13002038, bits(x), bits(z)}));
        // The row's state, sign-extended to a word, and its 32-bit value are passed on the stack;
        // row 0 passes -3.
        EXPECT_EQ(call.stack_words<2>(), (std::array<uint32_t, 2>{u(static_cast<int32_t>(i) - 3), 0xA0000000u + i}));
    }
    EXPECT_EQ(k.word(0x14C), 5);
}

// The partner object is reached through the word at 0x6C. Substate 0 talks, substates 1 and 2
// finish once the partner's word at 0x124 is zero, and substate 3 changes nothing.
TEST(Group16_167, TheTalker) {
    struct Case {
        int32_t sub;
        uint32_t on;
        uint32_t partner_param;
        uint32_t answer;
        uint32_t carried;
        int32_t sub_after, state_after;
        uint32_t message;            // 0: no talk
        uint32_t partner_flags_after;
        uint32_t behaviour;          // 0: unchanged
        uint32_t cell_after;
    };
    // own +0x188 = 0x12345678 (bits 16-23: 0x34), own +0x190 = 2, partner +0x190 = 0x101, cell P+0x90 = 0xFF
    const Case cases[] = {
        {0, 1, 0x00340000, 1, 0, 0, 7, 0, 0x101, 0, 0xFF},
        {0, 0, 0xFF34FFFF, 0, 0, 0, 7, 58, 0x101, 0, 0xFF},
        {0, 0, 0xFF34FFFF, 1, 0, 1, 7, 58, 0x141, 0, 0xFF},
        {0, 0, 0x12335678, 2, 0, 2, 7, 59, 0x141, 0, 0xFF},
        {1, 0, 0, 0, 0, 1, 2, 0, 0x101, 0x130020E0, 0xBF},
        {1, 0, 0, 0, 5, 1, 7, 0, 0x101, 0, 0xFF},
        {2, 0, 0, 0, 0, 2, 2, 0, 0x101, 0x130020D8, 0xBF},
        {2, 0, 0, 0, 1, 2, 7, 0, 0x101, 0, 0xFF},
        {3, 0, 0, 1, 0, 3, 7, 0, 0x101, 0, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sub << " " << c.on << " " << std::hex << c.partner_param);
        Kit k;
        k.o(0x150, c.sub);
        k.o(0x14C, 7);
        k.o(0x6C, static_cast<int32_t>(partner));
        k.o(0x188, 0x12345678);
        k.o(0x190, 2);
        k.w(partner + 0x188, static_cast<int32_t>(c.partner_param));
        k.w(partner + 0x190, 0x101);
        k.w(partner + 0x124, static_cast<int32_t>(c.carried));
        // Finishing clears only the bit of value 0x40 here, so 0xFF becomes 0xBF.
        k.w(partner + 0x90, 0xFF);
        // The neighbouring words also have the 0x40 bit set, so clearing it one word too low or
        // too high would be noticed.
        k.w(partner + 0x8C, 0x4F);
        k.w(partner + 0x94, 0x4F);
        k.h.rdram.write_f32(0x80337CBC, 1.25f);
        k.h.rdram.write_f32(0x80337CC0, -2.5f);
        std::vector<uint32_t> animations;
        Fake<fn::func_8029F4B4> anim{[&](uint8_t*, velkor_context* x) { animations.push_back(gpr(x, reg::a0)); }};
        Fake<fn::func_802A3CFC> on{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.on); }};
        Fake<fn::func_802A4BE4> talk{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.answer); }};
        Fake<fn::func_802A14C4> behaviour;
        Fake<fn::func_802A5588> reward;
        k.h.call(func_802BEF8C, changes);
        EXPECT_EQ(k.word(0x150), c.sub_after);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.h.rdram.word(partner + 0x190), c.partner_flags_after);
        EXPECT_EQ(k.h.rdram.word(partner + 0x90), c.cell_after);
        EXPECT_EQ(k.h.rdram.word(partner + 0x8C), 0x4Fu);
        EXPECT_EQ(k.h.rdram.word(partner + 0x94), 0x4Fu);
        if (c.sub == 0) {
            // Animation 3 is requested in either case. Being stood on adds a request for animation
            // 0 and suppresses the talk.
            EXPECT_EQ(animations, (c.on ? std::vector<uint32_t>{3, 0} : std::vector<uint32_t>{3}));
        }
        ASSERT_EQ(talk.calls().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(talk.calls()[0].a, (std::array<uint32_t, 4>{2, 1, 162, c.message}));
        }
        ASSERT_EQ(behaviour.calls().size(), c.behaviour ? 1u : 0u);
        if (c.behaviour) {
            EXPECT_EQ(behaviour.calls()[0].a[0], partner);
            EXPECT_EQ(behaviour.calls()[0].a[1], c.behaviour);
        }
        // Only the finish of substate 1 gives the reward; substate 2 sets a different behaviour
        // and ends without one.
        const bool rewards = c.behaviour == 0x130020E0;
        ASSERT_EQ(reward.calls().size(), rewards ? 1u : 0u);
        if (rewards) {
            const auto log = gvda::testing::call_log();
            // Gives the position of a function's first entry in the log shared by all fakes. A
            // function that was never called would give the log's size, so the call counts are
            // asserted before positions are compared.
            const auto at = [&](fn::Id id) {
                return std::find_if(log.begin(), log.end(), [&](const auto& e) { return e.callee == id; }) - log.begin();
            };
            // The partner's behaviour has to be set before the reward call is made.
            EXPECT_LT(at(fn::func_802A14C4), at(fn::func_802A5588));
            EXPECT_EQ(reward.calls()[0].f12, 1.25f);
            EXPECT_EQ(reward.calls()[0].f14, -2.5f);
            // After two float arguments the remaining ones arrive in integer registers, so these
            // floats are compared by their bits.
            EXPECT_EQ(reward.calls()[0].a[2], bits(5108.0f));
            EXPECT_EQ(reward.calls()[0].a[3], bits(200.0f));
        }
    }
}

// Past 20 the speed is cleared and animation 2 requested on each call; past 40 the state changes
// as well.
TEST(Group16_167, TheStopThenNextState) {
    struct Case {
        int32_t t;
        float speed;
        size_t animations;
        int32_t state;
    };
    // The limits are strict, so 20 and 40 still belong to the earlier stage. The timer is signed:
    // -5 does nothing, where an unsigned reading would count as long expired.
    for (const Case& c : {Case{20, 5.0f, 0, 3}, Case{21, 0.0f, 1, 3}, Case{40, 0.0f, 1, 3}, Case{41, 0.0f, 1, 11}, Case{-5, 5.0f, 0, 3}}) {
        Kit k;
        k.o(0x154, c.t);
        k.o(0x14C, 3);
        // The next state is read from this field rather than being fixed, so 11 must appear in the
        // state word.
        k.o(0x100, 11);
        k.f(0xB8, 5.0f);
        Fake<fn::func_8029F4B4> anim;
        k.h.call(func_802BF6E4, changes);
        EXPECT_EQ(k.real(0xB8), c.speed) << c.t;
        ASSERT_EQ(anim.calls().size(), c.animations);
        if (c.animations) {
            EXPECT_EQ(anim.calls()[0].a[0], 2u);
        }
        EXPECT_EQ(k.word(0x14C), c.state) << c.t;
    }
}
