// View transitions, preset checks and wall avoidance.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t view = 0x80300000;
constexpr uint32_t flags_a = 0x8033C848;
constexpr uint32_t flags_b = 0x8033C84A;

} // namespace

TEST(Group14_141, SequenceRecordsCleared) {
    Fake<fn::func_80378840> vector;
    Fake<fn::func_8037897C> angles;
    Harness h;
    for (uint32_t k = 0; k < 10; ++k) {
        h.rdram.write_words(0x8033CA60 + 36 * k, {0xFFFFFFFF});
        put_s16(h, 0x8033CA60 + 36 * k + 0x22, -1);
    }
    h.rdram.write_words(0x8033CA60 + 360, {0x5A5A5A5A});
    call_log().clear();
    h.call(func_8028C038, {{0x8033CA60, 360}});
    ASSERT_EQ(call_log().size(), 30u);
    for (uint32_t k = 0; k < 10; ++k) {
        const uint32_t r = 0x8033CA60 + 36 * k;
        EXPECT_EQ(h.rdram.word(r), 0u);
        EXPECT_EQ(h.rdram.half(r + 0x22), 0u);
        const uint32_t at[] = {r + 0x04, r + 0x10, r + 0x1C};
        for (uint32_t j = 0; j < 3; ++j) {
            const auto& call = call_log()[3 * k + j];
            EXPECT_EQ(call.callee, j < 2 ? fn::func_80378840 : fn::func_8037897C);
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{at[j], 0, 0, 0}));
        }
    }
    EXPECT_EQ(h.rdram.word(0x8033CA60 + 360), 0x5A5A5A5Au);
}

TEST(Group14_141, ArgumentsKeptInTheirHomeWords) {
    Harness h;
    h.args({1, 2, 3, 4}).call(func_8028C9AC);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4 * i), i + 1);
    }
}

TEST(Group14_141, FlagSetters) {
    Harness h;
    put_s16(h, flags_a, 0x0101);
    put_s16(h, flags_b, 0x0202);
    h.args({view}).call(func_8028DBF4, {{flags_a, 2}});
    EXPECT_EQ(h.rdram.half(flags_a), 0x0141u);
    h.args({view}).call(func_8028EC04, {{flags_b, 2}});
    EXPECT_EQ(h.rdram.half(flags_b), 0x0212u);
}

TEST(Group14_141, PresetsCallTheirRoutines) {
    {
        Fake<fn::func_8028DCA4> limit;
        Harness h;
        h.args({view}).call(func_8028DE2C);
        ASSERT_EQ(limit.calls().size(), 1u);
        EXPECT_EQ(limit.calls()[0].a[0], view);
        EXPECT_EQ(limit.calls()[0].a[1], f32_to_bits(1536.0f));
    }
    {
        Fake<fn::func_80286088> mode([](uint8_t* rdram, velkor_context*) {
            EXPECT_EQ(lhu(rdram, flags_b) & 0x1000, 0x1000u); // set before the call
        });
        Harness h;
        h.args({view}).call(func_8028DF6C, {{flags_b, 2}});
        ASSERT_EQ(mode.calls().size(), 1u);
        EXPECT_EQ(mode.calls()[0].a[0], view);
        EXPECT_EQ(mode.calls()[0].a[1], 2u);
        EXPECT_EQ(mode.calls()[0].a[2], 90u);
    }
    for (const bool flag_first : {false, true}) {
        Fake<fn::func_8028E298> a;
        Fake<fn::func_8028D658> b([](uint8_t* rdram, velkor_context*) { EXPECT_EQ(lbu(rdram, view + 0x64), 1u); });
        Harness h;
        h.args({view}).call(flag_first ? func_8028E868 : func_8028E3F0, {{view + 0x64, 1}});
        EXPECT_EQ(b.calls().size(), flag_first ? 1u : 0u);
        EXPECT_EQ(a.calls().size(), flag_first ? 0u : 1u);
        EXPECT_EQ(h.rdram.byte(view + 0x64), flag_first ? 1u : 0u);
    }
    struct Point {
        velkor_func_t* func;
        int32_t x, y, z;
        uint8_t flag;
    };
    for (const Point p : {Point{func_8028E758, -1893, 320, 2327, 0}, Point{func_8028E790, 1371, 360, -1302, 0},
                          Point{func_8028EBC0, -204, 807, 204, 1}}) {
        Fake<fn::func_8028D44C> fixed;
        Harness h;
        h.args({view}).call(p.func, {{view + 0x64, 1}});
        ASSERT_EQ(fixed.calls().size(), 1u);
        EXPECT_EQ(fixed.calls()[0].a, (std::array<uint32_t, 4>{view, static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y),
                                                               static_cast<uint32_t>(p.z)}));
        EXPECT_EQ(h.rdram.byte(view + 0x64), p.flag);
    }
}

TEST(Group14_141, ModeByTheLevelValue) {
    struct Case {
        int16_t value;
        uint8_t view_mode;
        int32_t want; // -1: no call
    };
    const Case cases[] = {{11, 0, 16}, {102, 3, 16}, {121, 5, 16}, {11, 4, -1}, {105, 4, 14}, {0, 0, 1}, {104, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Fake<fn::func_80286088> mode;
        Harness h;
        put_s16(h, 0x8033C5F0, c.value);
        h.rdram.write(view, {c.view_mode});
        h.args({view}).call(func_8028ED98);
        if (c.want < 0) {
            EXPECT_TRUE(mode.calls().empty());
            continue;
        }
        ASSERT_EQ(mode.calls().size(), 1u);
        EXPECT_EQ(mode.calls()[0].a[0], view);
        EXPECT_EQ(mode.calls()[0].a[1], static_cast<uint32_t>(c.want));
        EXPECT_EQ(mode.calls()[0].a[2], 90u);
    }
}

TEST(Group14_141, PendingCode) {
    struct Case {
        uint8_t busy, pending, current;
        uint32_t code;
        int32_t want;
        bool passes;
    };
    const Case cases[] = {{0, 0, 7, 7, -1, false}, {0, 0, 7, 0x108, 1, true}, {1, 0, 7, 8, 0, false}, {0, 1, 7, 8, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.busy} << " " << int{c.pending} << " " << c.code);
        Fake<fn::func_8028FE24> pass;
        Harness h;
        h.rdram.write_words(0x8033CBD0, {view});
        h.rdram.write(view + 0x30, {c.busy});
        h.rdram.write(0x8032DF50, {c.pending});
        h.rdram.write(0x8032DF54, {c.current});
        h.sets({reg::v0}).args({c.code, 0x55}).call(func_8029000C);
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), c.want);
        ASSERT_EQ(pass.calls().size(), c.passes ? 1u : 0u);
        if (c.passes) {
            EXPECT_EQ(pass.calls()[0].a[0], c.code & 0xFF);
            EXPECT_EQ(pass.calls()[0].a[1], 0x55u);
        }
    }
}

TEST(Group14_141, MusicThenReturn) {
    Fake<fn::func_80320EC4> music;
    Fake<fn::func_8028B754> back;
    Harness h;
    call_log().clear();
    h.args({view}).call(func_802904E4);
    ASSERT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0].callee, fn::func_80320EC4);
    EXPECT_EQ(call_log()[0].a[0], 0u);
    EXPECT_EQ(call_log()[0].a[1], 60u);
    EXPECT_EQ(call_log()[1].callee, fn::func_8028B754);
}
