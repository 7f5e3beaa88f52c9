// View transitions, preset checks and wall avoidance.
#include "object_test_kit.h"

#include <array>
#include <optional>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using gvda::testing::objects::put_s16;

namespace {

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
constexpr Range flags{flags_a, 4};

uint32_t s32(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

TEST(Group14_141, SequenceRecordsAreClearedAllTen) {
    Fake<fn::func_80378840> vector;
    Fake<fn::func_8037897C> angles;
    Harness h;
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
    for (uint32_t k = 0; k < 10; ++k) {
        const uint32_t rec = sequence_records + 36 * k;
        EXPECT_EQ(vector.calls()[2 * k].a, (std::array<uint32_t, 4>{rec + 4, 0, 0, 0}));
        EXPECT_EQ(vector.calls()[2 * k + 1].a, (std::array<uint32_t, 4>{rec + 0x10, 0, 0, 0}));
        EXPECT_EQ(angles.calls()[k].a, (std::array<uint32_t, 4>{rec + 0x1C, 0, 0, 0}));
    }
    EXPECT_EQ(h.rdram.word(sequence_records + 360), 0xFFFFFFFFu);
}

TEST(Group14_141, EmptyRoutineSpillsItsArguments) {
    Harness h;
    h.args({1, 2, 3, 4}).call(func_8028C9AC);
    const uint32_t sp = gvda::testing::stack_top;
    EXPECT_EQ(h.rdram.word(sp), 1u);
    EXPECT_EQ(h.rdram.word(sp + 4), 2u);
    EXPECT_EQ(h.rdram.word(sp + 8), 3u);
    EXPECT_EQ(h.rdram.word(sp + 12), 4u);
}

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
        h.rdram.write(view, {s.mode});
        h.rdram.write(flags_b, {0x00, 0x03});
        h.args({view, s32(-1893), 320, 2327}).sets({reg::v0}).call(func_8028D44C, {view_record, fixed_vector, flags});
        EXPECT_EQ(h.v0(), s.want_v0);
        EXPECT_EQ(h.rdram.f32(fixed), -1893.0f);
        EXPECT_EQ(h.rdram.f32(fixed + 4), 320.0f);
        EXPECT_EQ(h.rdram.f32(fixed + 8), 2327.0f);
        EXPECT_EQ(h.rdram.half(flags_b), s.want_v0 == 1 || s.moves_view ? 0x0002u : 0x0003u);
        EXPECT_EQ(h.rdram.byte(view), 13u);
        if (s.moves_view) {
            EXPECT_EQ(h.rdram.f32(view + 0x10), -1893.0f);
            EXPECT_EQ(h.rdram.f32(view + 0x14), 77.5f);
            EXPECT_EQ(h.rdram.f32(view + 0x18), 2327.0f);
        } else {
            EXPECT_EQ(h.rdram.f32(view + 0x10), 1.0f);
        }
    }
}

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

TEST(Group14_141, FlagSettersAndForwarders) {
    Fake<fn::func_80286088> mode;
    Fake<fn::func_8028DCA4> distance;
    Fake<fn::func_8028E298> other;
    Fake<fn::func_8028D658> preset;
    Fake<fn::func_8037893C> copy;
    Fake<fn::func_80320EC4> music;
    Fake<fn::func_8028B754> after;
    Harness h;
    h.rdram.write(flags_a, {0x80, 0x01, 0x40, 0x02});
    h.args({view}).call(func_8028DBF4, {flags});
    h.args({view}).call(func_8028EC04, {flags});
    h.args({view}).call(func_8028DF6C, {flags});
    EXPECT_EQ(h.rdram.half(flags_a), 0x8041u);
    EXPECT_EQ(h.rdram.half(flags_b), 0x5012u);
    ASSERT_EQ(mode.calls().size(), 1u);
    EXPECT_EQ(mode.calls()[0].a, (std::array<uint32_t, 4>{view, 2, 90, mode.calls()[0].a[3]}));

    h.args({view}).call(func_8028DE2C);
    ASSERT_EQ(distance.calls().size(), 1u);
    EXPECT_EQ(distance.calls()[0].a[0], view);
    EXPECT_EQ(distance.calls()[0].a[1], f32_to_bits(1536.0f));

    h.args({view}).call(func_8028E3F0);
    ASSERT_EQ(other.calls().size(), 1u);
    EXPECT_EQ(other.calls()[0].a[0], view);

    h.args({view}).call(func_8028E868, {view_record});
    EXPECT_EQ(h.rdram.byte(view + 0x64), 1u);
    ASSERT_EQ(preset.calls().size(), 1u);
    EXPECT_EQ(preset.calls()[0].a[0], view);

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
    ASSERT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[1].callee, fn::func_8028B754);
}

TEST(Group14_141, ModeByTheSubjectsStateCode) {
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

TEST(Group14_141, HighFloorMovesTheViewPoint) {
    struct Case {
        float floor;
        int16_t counter;
        bool moves;
    };
    const Case cases[] = {{-100, 0, true}, {-110, 0, false}, {-200, 0, false}, {-100, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        Fake<fn::func_80381900> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); });
        Harness h;
        put_s16(h, 0x8033C768, c.counter);
        h.rdram.write_f32(view + 0x10, 5);
        h.rdram.write_f32(view + 0x14, 6);
        h.rdram.write_f32(view + 0x18, 7);
        h.args({view}).call(func_8028E210, {view_record});
        ASSERT_EQ(floor.calls().size(), 1u);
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
        h.args({0x125, 9}).sets({reg::v0}).call(func_8029000C);
        EXPECT_EQ(h.v0(), c.want);
        ASSERT_EQ(pass.calls().size(), c.passes ? 1u : 0u);
        if (c.passes) {
            EXPECT_EQ(pass.calls()[0].a[0], 0x25u);
            EXPECT_EQ(pass.calls()[0].a[1], 9u);
        }
    }
}
