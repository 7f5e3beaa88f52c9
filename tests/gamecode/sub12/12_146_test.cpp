// Object behaviour routines between 0x802E6628 and 0x802E8F68.
#include "game_test_kit.h"
#include "object_steps.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <array>
#include <string>
#include <vector>

using namespace gvda;
using namespace object_steps;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Runs object behaviour routines on a planted object record and checks the fields and calls that
// result. The fixture stores the record's address in a global word for the routines to find, while
// faked callees supply return values and log their arguments. A test must set its fields after the
// fixture is built, since the constructor fills them, and before run.
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t ref = 0x80301000;
constexpr uint32_t children = 0x80310000; // child k at children + 0x400 k
constexpr uint32_t whole = 0x260;

struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        // Gives the words from 0x88 to 0x1B0 a value made from their own offset, such as
        // 0x0100014C at 0x14C, so that a field left alone can be told from one that was written.
        for (uint32_t off = 0x88; off < 0x1B4; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // The second pair spans four children of 0x400 bytes, 0x1000 in all.
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {children, 0x1000}}); }
};

} // namespace

TEST(Group12_146, FiveStatesAndTheEventInEvery) {
    struct Case {
        int32_t state, timer;
        uint32_t events;
        int32_t state_after;
        std::vector<fn::Id> calls;
    };
    // In state 0 timer 14 stays and 15 moves to state 1; in state 3 timer 60 stays and 61 moves to
    // state 4. States 7 and -1 have no routine of their own, yet bit 15 of the events is still
    // acted on in state 7.
    const Case cases[] = {
        {0, 0, 0, 0, {fn::func_802A05B4, fn::func_802E4E90}},
        {0, 14, 0, 0, {fn::func_802E4E90}},
        {0, 15, 0, 1, {fn::func_802E4E90, fn::func_802A05D4}},
        {1, 3, 0, 1, {fn::func_802E631C}},
        {2, 3, 0, 2, {fn::func_802E63EC, fn::func_802E5360}},
        {3, 60, 0, 3, {fn::func_802E5DE8}},
        {3, 61, 0, 4, {fn::func_802E5DE8}},
        {4, 3, 0x8000, 4, {fn::func_802E5E6C, fn::func_802E5EA4}},
        {7, 0, 0x8000, 7, {fn::func_802E5EA4}},
        {-1, 0, 0x7FFF, -1, {}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A05B4> out;
        Fake<fn::func_802A05D4> in;
        Fake<fn::func_802E4E90> motion{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 3); }};
        Fake<fn::func_802E631C> s1;
        Fake<fn::func_802E63EC> s2;
        Fake<fn::func_802E5360> hide;
        // Writes through its first argument, so the caller must pass the address of writable
        // memory. The check after the run places that address within 0x100 bytes below the stack
        // top, which makes it a local.
        Fake<fn::func_802E5DE8> s3{[](uint8_t* rdram, velkor_context* ctx) {
            sh(rdram, gpr(ctx, reg::a0), 0x55);
            set_v0(ctx, 0);
        }};
        Fake<fn::func_802E5E6C> s4;
        Fake<fn::func_802E5EA4> burst;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x134, c.events);
        h.f32(0xB0, -3.0f);
        h.run(func_802E6628);
        const std::string tag = std::to_string(c.state) + "/" + std::to_string(c.timer);
        EXPECT_EQ(callees(), c.calls) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << tag;
        // Handling bit 15 clears the whole event word. Without that bit, as with 0x7FFF, the word
        // is kept.
        EXPECT_EQ(h.word(0x134), (c.events & 0x8000) != 0 ? 0u : c.events) << tag;
        EXPECT_EQ(h.f32(0xB0), c.state == 0 && c.timer == 0 ? 50.0f : -3.0f) << tag;
        if (!hide.calls().empty()) {
            EXPECT_EQ(hide.calls()[0].a[0], cur);
            EXPECT_EQ(hide.calls()[0].a[1], 3000u);
        }
        if (!s3.calls().empty()) {
            const uint32_t local = s3.calls()[0].a[0];
            EXPECT_LT(local, gvda::testing::stack_top);
            EXPECT_GE(local, gvda::testing::stack_top - 0x100);
        }
    }
}

TEST(Group12_146, FourChildrenWithFixedAnglesAndScales) {
    Object h;
    // Three scales for each child after the first: child 2 takes entries 3 to 5, so 1.5f, 1.6f and
    // 1.7f. Child 0 is expected to have 1.0f throughout.
    const float scales[9] = {0.5f, 0.6f, 0.7f, 1.5f, 1.6f, 1.7f, 2.5f, 2.6f, 2.7f};
    for (uint32_t i = 0; i < 9; ++i) {
        h.rdram.write_f32(0x803384BC + 4 * i, scales[i]);
    }
    int n = 0;
    std::vector<uint32_t> filled_at_draw;
    // n goes up after the address is formed, so inside the draw fake n - 1 is the newest child and
    // n the number created.
    Fake<fn::func_8029EDCC> spawn{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, children + 0x400u * n++); }};
    // One draw for each child but the first. The results fit the draw times 80 with the fraction
    // cut: 0.5f gives 40, 0.999f gives 79 and 0.0125f gives 1.
    const float draws[] = {0.5f, 0.999f, 0.0125f};
    int d = 0;
    Fake<fn::func_80383CB4> rnd{[&](uint8_t* rdram, velkor_context* ctx) {
        // The child drawn for is filled before its draw, and the next not yet created.
        filled_at_draw.push_back(lw(rdram, children + 0x400u * static_cast<uint32_t>(n - 1) + 0xD4));
        filled_at_draw.push_back(static_cast<uint32_t>(n));
        set_f32(ctx, 0, draws[d++]);
    }};
    h.rdram.plant_table<int16_t>(children + 0x40, {1234});
    h.run(func_802E67DC);
    ASSERT_EQ(spawn.calls().size(), 4u);
    for (const auto& s : spawn.calls()) {
        EXPECT_EQ(s.a[0], cur);
        EXPECT_EQ(s.a[1], 193u);
        EXPECT_EQ(s.a[2], 0x13003134u);
    }
    // The columns are the words at 0xD4, 0xD0 and 0xD8, which is not their order in memory.
    const int32_t expected[4][3] = {{14523, 5500, 9600}, {41800, 6102, 0}, {40500, 8700, 4100}, {57236, 9500, 0}};
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t c = children + 0x400 * k;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(c + 0xD4)), expected[k][0]) << k;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(c + 0xD0)), expected[k][1]) << k;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(c + 0xD8)), expected[k][2]) << k;
        for (uint32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(h.rdram.f32(c + 0x2C + 4 * j), k == 0 ? 1.0f : scales[3 * (k - 1) + j]) << k << " " << j;
        }
    }
    EXPECT_EQ(h.rdram.half(children + 0x40), 1234u); // the first keeps its own
    EXPECT_EQ(h.rdram.half(children + 0x440), 40u);
    EXPECT_EQ(h.rdram.half(children + 0x840), 79u);
    EXPECT_EQ(h.rdram.half(children + 0xC40), 1u);
    // Pairs of the newest child's word at 0xD4 and the number created. The first pair is 41800
    // with 2, so child 0 causes no draw and child 1 is filled before its own.
    EXPECT_EQ(filled_at_draw, (std::vector<uint32_t>{41800, 2, 40500, 3, 57236, 4}));
}

TEST(Group12_146, WalkingStepSoundsOnCountsFiveAndSixteen) {
    struct Case {
        int16_t before;
        bool sound;
    };
    // The sound plays when the count goes from 4 to 5 or from 15 to 16. 32767 covers the wrap to
    // -32768, which stays silent.
    const Case cases[] = {{4, true}, {5, false}, {15, true}, {16, false}, {-1, false}, {32767, false}};
    for (const Case& c : cases) {
        Object h;
        // Only the low 16 bits are set here, but the floor routine must get 0xFFFFFFF9: the result
        // is sign-extended from a halfword before it is passed on.
        Fake<fn::func_802E4E90> motion{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x0000FFF9); }};
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029E714> turn;
        Fake<fn::func_802E5A80> floor;
        h.rdram.plant_table<int16_t>(cur + 0x40, {c.before});
        h.rdram.write_words(0x80361450, {0x80320000});
        h.run(func_802E6DC8);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(cur + 0x40)), static_cast<int16_t>(c.before + 1));
        EXPECT_EQ(h.f32(0xB8), 20.0f);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << c.before;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50270081u);
        }
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{cur, ref, 16, 2048}));
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].a[0], 0xFFFFFFF9u);
        EXPECT_EQ(floor.calls()[0].a[1], 0x80320000u);
    }
}

TEST(Group12_146, SetUpRoutines) {
    {
        struct Case {
            velkor_func_t* func;
            uint32_t value, k;
            uint32_t flags;
        };
        const Case cases[] = {{func_802E6A2C, 0x803384E0, 0x803384E4, 256}, {func_802E76AC, 0x803384EC, 0x803384F0, 0x4000}};
        for (const Case& c : cases) {
            Object h;
            h.rdram.write_f32(c.value, 0.75f);
            h.rdram.write_f32(c.k, 1.25f);
            h.run(c.func);
            EXPECT_EQ(h.f32(0xE4), 2.5f);
            EXPECT_EQ(h.f32(0x170), 0.75f);
            EXPECT_EQ(h.f32(0x174), 1.25f);
            EXPECT_EQ(h.word(0x190), c.flags);
        }
    }
    {
        Object h;
        h.word(0xD0, 0x1111);
        h.word(0xD4, 0x2222);
        // The upper bits are set to show that a whole word is moved to 0xF8, not a halfword. 0xD4
        // must stay as it was while its two neighbours are moved and cleared.
        h.word(0xD8, 0xFFFF3333);
        h.run(func_802E7F70);
        EXPECT_EQ(h.word(0xF4), 0x1111u);
        EXPECT_EQ(h.word(0xF8), 0xFFFF3333u);
        EXPECT_EQ(h.word(0xD0), 0u);
        EXPECT_EQ(h.word(0xD4), 0x2222u);
        EXPECT_EQ(h.word(0xD8), 0u);
    }
    {
        Object h;
        Fake<fn::func_8029F430> scale;
        h.rdram.write_f32(0x80338500, 0.125f);
        h.rdram.plant_table<float>(cur + 0xA0, {1.0f, 2.5f, 3.0f});
        h.rdram.plant_table<uint16_t>(cur + 0x02, {0x0021});
        h.run(func_802E8388);
        EXPECT_EQ(h.f32(0x164), 1.0f);
        EXPECT_EQ(h.f32(0x168), 2.5f);
        EXPECT_EQ(h.f32(0x16C), 3.0f);
        EXPECT_EQ(h.f32(0xE4), 0.0f);
        EXPECT_EQ(h.f32(0x170), 1.0f);
        EXPECT_EQ(h.f32(0x174), 1.0f);
        EXPECT_EQ(h.word(0xFC), f32_to_bits(2.5f));
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 0.125f);
        // Bit 0x10 is added to the flags already there, so 0x21 becomes 0x31.
        EXPECT_EQ(h.rdram.half(cur + 0x02), 0x0031u);
    }
    {
        Object h;
        Fake<fn::func_8029F464> animate;
        int n = 0;
        // The draws differ so that their order matters: 0.999f comes first and fits the 99 at 0xF4
        // as 0.999 times 100 with the fraction cut, and 0.5f leads to the 3 at 0x40.
        Fake<fn::func_80383CB4> rnd{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, n++ == 0 ? 0.999f : 0.5f); }};
        h.rdram.plant_table<float>(cur + 0xA0, {-1.0f, -2.0f, -3.0f});
        h.run(func_802E8F68);
        ASSERT_EQ(animate.calls().size(), 1u);
        EXPECT_EQ(animate.calls()[0].a[0], 1u);
        EXPECT_EQ(h.word(0xF4), 99u);
        EXPECT_EQ(h.rdram.half(cur + 0x40), 3u);
        EXPECT_EQ(h.f32(0x164), -1.0f);
        EXPECT_EQ(h.f32(0x168), -2.0f);
        EXPECT_EQ(h.f32(0x16C), -3.0f);
    }
}
