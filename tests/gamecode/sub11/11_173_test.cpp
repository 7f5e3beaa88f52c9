// Cameras, transforms and render parameters.
#include "scene_test_support.h"

#include <bit>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::vec3_at;
using scene_test::b;

namespace {

// The routines under test reach record through the pointer word at 0x801A888C. A matrix takes 64
// bytes and a command 8, so the expected addresses below are matrices + 64 * index and commands +
// 8 * i.
constexpr uint32_t record = 0x80290000;
constexpr uint32_t commands = 0x802A0000;
constexpr uint32_t matrices = 0x802B0000;
// Spans 0x801A8000 up to 0x801BE000, which takes in the globals read back below, such as
// 0x801BD8E8 and 0x801BB320.
constexpr Range segment{0x801A8000, 0x16000};

// A display-list record whose command slots and matrix area the services hand out.
struct Lists {
    Harness h;
    FatalTrap trap;
    uint32_t count = 0;
    // Each call hands out the next 8-byte slot, so count is also the number of commands asked for.
    // The lambda holds this, so a Lists must stay where it was built.
    Fake<fn::func_8019B158> slot{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, commands + 8 * count++); }};
    // Adds one to the matrix index at record + 0x0C. Without that step both camera matrices would
    // be placed at index 2.
    Fake<fn::func_8019B278> advance{[](uint8_t* rdram, velkor_context*) { sw(rdram, record + 0x0C, lw(rdram, record + 0x0C) + 1); }};
    Lists() {
        h.rdram.write_words(0x801A888C, {record});
        // The index starts at 2, not 0, so a routine that ignores it is caught: the first matrix
        // belongs at matrices + 128. The area's address sits at record + 0x14.
        h.rdram.write_words(record + 0x0C, {2, 10, matrices});
    }
    // Reads two words for each slot handed out, in the order of the requests, so a comparison
    // covers the number and order of commands as well as their contents.
    std::vector<std::pair<uint32_t, uint32_t>> emitted() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t i = 0; i < count; ++i) {
            out.push_back({h.rdram.word(commands + 8 * i), h.rdram.word(commands + 8 * i + 4)});
        }
        return out;
    }
};

} // namespace

TEST(Group11_173, TrackedPositionAndTranslations) {
    Harness h;
    Fake<fn::func_8019F224> translate;
    // By the MIPS calling convention the first two floats travel in f12 and f14 and the third in
    // a2 as raw bits, hence b(3) after two filler words.
    h.float_args(1, 2).args({0, 0, b(3)}).call(func_801A3464, {segment});
    EXPECT_EQ(vec3_at(h.rdram, 0x801BD8E8), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(vec3_at(h.rdram, 0x801BD8F8), (std::array<float, 3>{1, 2, 3}));
    h.float_args(10, 20).args({0, 0, b(30)}).call(func_801A34B0, {segment});
    EXPECT_EQ(translate.calls()[0].f12, 10.0f);
    EXPECT_EQ(translate.calls()[0].a[2], b(30));
    // The move is relative: (1, 2, 3) plus (10, 20, 30) gives (11, 22, 33) here, while 0x801BD8E8
    // keeps the point set by func_801A3464.
    EXPECT_EQ(vec3_at(h.rdram, 0x801BD8F8), (std::array<float, 3>{11, 22, 33}));
    EXPECT_EQ(vec3_at(h.rdram, 0x801BD8E8), (std::array<float, 3>{1, 2, 3}));
    // Translating to the same point twice moves by zero the second time.
    size_t made = translate.calls().size();
    // The target is absolute, so the step passed on is target minus tracked position: 15 - 11 = 4
    // in x, and 0 in y and z. Then x is tracked as 15 and the next step is 0, which is still
    // passed on.
    for (const float want : {4.0f, 0.0f}) {
        h.float_args(15, 22).args({0, 0, b(33)}).call(func_801A3538, {segment});
        ASSERT_EQ(translate.calls().size(), ++made);
        EXPECT_EQ(translate.calls().back().f12, want);
        EXPECT_EQ(translate.calls().back().f14, 0.0f);
        EXPECT_EQ(translate.calls().back().a[2], b(0));
        EXPECT_EQ(vec3_at(h.rdram, 0x801BD8F8), (std::array<float, 3>{15, 22, 33}));
    }
    Fake<fn::func_8019F398> turn;
    h.float_args(0.5f, 1.5f).args({0, 0, b(2.5f)}).call(func_801A35BC, {segment});
    EXPECT_EQ(vec3_at(h.rdram, 0x801A885C), (std::array<float, 3>{0.5f, 1.5f, 2.5f}));
    ASSERT_EQ(turn.calls().size(), 1u);
    EXPECT_EQ(turn.calls()[0].f12, 0.5f);
    EXPECT_EQ(turn.calls()[0].a[2], b(2.5f));
    // The low 24 bits, 0x012345, are added to this word to give 0x80412345; the top byte 06 does
    // not reach the result.
    h.rdram.write_words(0x801BB0B8, {0x80400000});
    h.args({0x06012345}).call(func_801A3434, {segment});
    EXPECT_EQ(h.rdram.word(0x801BD904), 0x80412345u);
    h.float_args(9).call(func_801A338C);
}

TEST(Group11_173, CodesAreChecked) {
    Harness h;
    FatalTrap trap;
    for (const uint32_t ok : {9u, 10u}) {
        h.args({ok}).call(func_801A36B4);
    }
    // The neighbours of the accepted 9 and 10 on either side. The second argument of EXPECT_FATAL
    // is the address of the message format, so the right complaint is checked too.
    for (const uint32_t bad : {8u, 11u}) {
        h.args({bad});
        EXPECT_FATAL(h.call(func_801A36B4), 0x801B93B8);
    }
    h.args({3, 77}).sets({reg::v0}).call(func_801A371C);
    EXPECT_EQ(h.v0(), 1u);
    h.args({4});
    EXPECT_FATAL(h.call(func_801A371C), 0x801B93DC);
}

TEST(Group11_173, RenderParametersSwitchAndStore) {
    struct Case {
        int32_t kind;
        float x;
        std::vector<std::pair<uint32_t, uint32_t>> commands;
    };
    // For kinds 11 and 16 x is cut toward zero before it is compared: 1.9 counts as 1 and gives
    // 0xB7, -0.9 counts as 0 and gives 0xB6, and 2.7 counts as 2 and emits nothing.
    const Case cases[] = {
        {11, 1.9f, {{0xB7000000, 0x00020000}}}, {11, 0.0f, {{0xB6000000, 0x00020000}}}, {11, 2.7f, {}},
        {11, -0.9f, {{0xB6000000, 0x00020000}}}, {16, 1.0f, {{0xB7000000, 0x00002000}}},
        {16, 0.5f, {{0xB6000000, 0x00002000}}}, {16, -1.0f, {}}, {17, 1.0f, {}}, {21, 1.0f, {}},
        {4, 1.0f, {}}, {22, 24.5f, {}},
    };
    for (const Case& c : cases) {
        // A new Lists for each case restarts the slot count, so commands of an earlier case can't
        // appear in this one.
        Lists l;
        l.h.args({static_cast<uint32_t>(c.kind), b(c.x), b(5), b(6)}).call(func_801A3788, {{commands, 0x40}, segment});
        EXPECT_EQ(l.emitted(), c.commands) << c.kind << " " << c.x;
    }
    Lists l;
    l.h.args({12, b(0.25f), b(0.5f), b(0.75f)}).call(func_801A3788, {segment});
    EXPECT_EQ(vec3_at(l.h.rdram, 0x801BB320), (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
    // This index picks a 12-byte entry: 0x801BB330 + 12 * 1 = 0x801BB33C. Entry 0 must stay zero.
    // The index also holds for kind 15 below.
    l.h.rdram.write_words(0x801BB360, {1});
    l.h.args({13, b(1), b(2), b(3)}).call(func_801A3788, {segment});
    EXPECT_EQ(vec3_at(l.h.rdram, 0x801BB33C), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(vec3_at(l.h.rdram, 0x801BB330), (std::array<float, 3>{0, 0, 0}));
    // Each value is multiplied by 120 and cut toward zero: 0.5 gives 60, -0.999 gives -119.88 and
    // so -119 (0xFFFFFF89), and 1.0 gives 120.
    l.h.args({15, b(0.5f), b(-0.999f), b(1.0f)}).call(func_801A3788, {segment});
    EXPECT_EQ(l.h.rdram.read(0x801BB354, 12),
              (std::vector<uint8_t>{0, 0, 0, 60, 0xFF, 0xFF, 0xFF, 0x89, 0, 0, 0, 120}));
    EXPECT_TRUE(l.emitted().empty());
}

TEST(Group11_173, BadParameterCodesAreFatal) {
    struct Case {
        int32_t kind;
        float x;
        uint32_t format;
    };
    // Kinds 4 and 22 are known but refuse these values, each with its own format. The remaining
    // kinds are unknown and share 0x801B9428; -1 is passed as 0xFFFFFFFF.
    const Case cases[] = {{4, 2.0f, 0x801B9400}, {4, -1.0f, 0x801B9400}, {22, 22.0f, 0x801B9414}, {22, 26.0f, 0x801B9414},
                          {3, 0.0f, 0x801B9428}, {5, 0.0f, 0x801B9428},  {10, 0.0f, 0x801B9428}, {14, 0.0f, 0x801B9428},
                          {23, 0.0f, 0x801B9428}, {-1, 0.0f, 0x801B9428}};
    for (const Case& c : cases) {
        Lists l;
        l.h.args({static_cast<uint32_t>(c.kind), b(c.x), 0, 0});
        EXPECT_FATAL(l.h.call(func_801A3788, {segment}), c.format);
    }
}

TEST(Group11_173, TheOrthographicCamera) {
    Lists l;
    Fake<fn::func_80324D74> ortho;
    Fake<fn::func_80325874> rotate;
    Fake<fn::func_801A3464> origin;
    l.h.float_args(-160, 160).args({0, 0, b(-120), b(120)}).stack_args({b(1), b(500)}).call(func_801A3C30, {segment, {record, 0x40}, {commands, 0x40}});
    // The index is 2 on entry and 3 after the first advance, so m1 is 0x802B0080 and m2 is
    // 0x802B00C0. The commands carry them without the top three bits, as 0x002B0080 and
    // 0x002B00C0.
    const uint32_t m1 = matrices + 64 * 2, m2 = matrices + 64 * 3;
    EXPECT_EQ(l.emitted(), (std::vector<std::pair<uint32_t, uint32_t>>{
                               {0xB4000000, 0x0000FFFF}, {0x01030040, m1 & 0x1FFFFFFF}, {0x01020040, m2 & 0x1FFFFFFF}}));
    ASSERT_EQ(ortho.calls().size(), 1u);
    // The first argument is a pointer, so the floats after it travel in a1 to a3 and on the stack
    // as raw bits, not in f12 and f14.
    EXPECT_EQ(ortho.calls()[0].a, (std::array<uint32_t, 4>{m1, b(-160), b(160), b(-120)}));
    EXPECT_EQ(ortho.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{b(120), b(1), b(500), b(1)}));
    EXPECT_EQ(rotate.calls()[0].a, (std::array<uint32_t, 4>{m2, b(0), b(0), b(0)}));
    EXPECT_EQ(rotate.calls()[0].stack[0], b(1));
    // func_801A3464 sets both tracked positions, so setting up a camera also restarts the tracking
    // that the translations add to.
    EXPECT_EQ(origin.calls().size(), 1u);
    EXPECT_EQ(l.advance.calls().size(), 2u);
    EXPECT_EQ(l.h.rdram.word(record + 0x0C), 4u);
}

TEST(Group11_173, ThePerspectiveCamera) {
    Lists l;
    // Writes 0xBEEF through the pointer in a1. The same value must turn up in the 0xB4000000
    // command, which proves that the routine reads it back after this call.
    Fake<fn::func_80325010> perspective([](uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a1), 0xBEEF); });
    Fake<fn::func_80325874> rotate;
    Fake<fn::func_801A3464> origin;
    l.h.rdram.write_f32(0x801B539C, 1.0f);
    l.h.rdram.write_words(0x801B99D8, {0x3FE00000, 0}); // 0.5
    l.h.float_args(45, 1.5f).args({0, 0, b(10), b(1000)}).call(func_801A3DCC, {segment, {record, 0x40}, {commands, 0x40}});
    EXPECT_EQ(l.h.rdram.f32(0x801B539C), 1.5f);
    const uint32_t m1 = matrices + 64 * 2, m2 = matrices + 64 * 3;
    ASSERT_EQ(perspective.calls().size(), 1u);
    EXPECT_EQ(perspective.calls()[0].a[0], m1);
    EXPECT_EQ(perspective.calls()[0].a[2], b(45));
    EXPECT_EQ(perspective.calls()[0].a[3], b(1.5f));
    EXPECT_EQ(perspective.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{b(10), b(1000), b(1)}));
    EXPECT_EQ(l.emitted(), (std::vector<std::pair<uint32_t, uint32_t>>{
                               {0xB4000000, 0xBEEF}, {0x01030040, m1 & 0x1FFFFFFF}, {0x01020040, m2 & 0x1FFFFFFF}}));
    EXPECT_EQ(l.advance.calls().size(), 2u);
    // The counter's sum is taken in double, then rounded: 5.0 + 0.0262444019414627 (a single sum gives 5.0262441).
    Lists again;
    again.h.rdram.write_f32(0x801B539C, 5.0f);
    // One double in two words, high word first.
    again.h.rdram.write_words(0x801B99D8, {0x3F9ADFD0, 0x002AA93B});
    again.h.float_args(45, 1.5f).args({0, 0, b(10), b(1000)}).call(func_801A3DCC, {segment, {record, 0x40}, {commands, 0x40}});
    EXPECT_EQ(again.h.rdram.f32(0x801B539C), static_cast<float>(5.0 + std::bit_cast<double>(uint64_t{0x3F9ADFD0002AA93B})));
    // Rounding the addend to float before adding would round twice and give another result. This
    // line makes sure the chosen numbers can tell the two ways apart.
    EXPECT_NE(again.h.rdram.f32(0x801B539C), 5.0f + static_cast<float>(std::bit_cast<double>(uint64_t{0x3F9ADFD0002AA93B})));
}

TEST(Group11_173, TheTextPositionIsTakenFromTheViewsCentre) {
    Harness h;
    h.rdram.write_words(0x801A8868, {0x80290000});
    h.rdram.write_f32(0x80290054, 320);
    h.rdram.write_f32(0x80290058, 240);
    // x is measured from the middle: 10 - 320 / 2 = -150. y is turned over: 240 / 2 - 20 = 100. z
    // is passed through.
    h.float_args(10, 20).args({0, 0, b(-5)}).call(func_801A4578, {segment});
    EXPECT_EQ(vec3_at(h.rdram, 0x801BB278), (std::array<float, 3>{-150, 100, -5}));
}
