// Audio frame: output buffers and the audio task record.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t buffers[3] = {0x80250000, 0x80251000, 0x80252000};
constexpr uint32_t lists[2] = {0x80254000, 0x80256000};

void plant_frame(Harness& h, int32_t buffer_index, uint32_t task_index, int32_t nominal, int32_t minimum) {
    h.rdram.write_words(0x80335004, {0x76557364});
    h.rdram.write_words(0x80226B80, {41});
    h.rdram.write_words(0x80226B8C, {static_cast<uint32_t>(buffer_index)});
    h.rdram.write_words(0x80226B88, {task_index});
    h.rdram.write_words(0x80226C40, {buffers[0], buffers[1], buffers[2]});
    h.rdram.plant_table<int16_t>(0x80226C4C, {100, 110, 120});
    h.rdram.write_words(0x80226B74, {static_cast<uint32_t>(nominal), static_cast<uint32_t>(minimum)});
    h.rdram.write_words(0x80226B90, {lists[0], lists[1]});
    h.rdram.write_words(0x80226B84, {9});
    h.rdram.write_words(0x80226CB8, {3});
}

constexpr std::initializer_list<gvda::testing::Range> frame_ranges = {
    {0x80226B80, 4}, {0x80226B84, 0x100}, {0x80226C40, 0x14}, {0x80226CB8, 4}, {0x80361190, 4}, {0x80332E54, 4}};

} // namespace

TEST(Group15_187, GuardClosedOnlyCounts) {
    Fake<fn::osAiGetLength_velkor> length;
    Fake<fn::func_80314DE4> build;
    Fake<fn::func_803181EC> age;
    Harness h;
    plant_frame(h, 0, 0, 160, 100);
    h.rdram.write_words(0x80335004, {0x19710515});
    call_log().clear();
    h.sets({reg::v0}).call(func_8031E7B8, {{0x80226B80, 4}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.word(0x80226B80), 42u);
    EXPECT_TRUE(call_log().empty());
}

TEST(Group15_187, BuildsOneFrame) {
    Fake<fn::osAiGetLength_velkor> length(gives(0x103)); // 64 samples queued (bytes / 4)
    Fake<fn::osAiSetNextBuffer_velkor> queue(gives(0));
    Fake<fn::func_8031FDAC> step;
    Fake<fn::func_80314DE4> build([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a1), 5);
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 40);
    });
    Fake<fn::func_803181EC> age;
    Harness h;
    plant_frame(h, 2, 1, 160, 100);
    h.rdram.write_words(0x80332E54, {1});
    call_log().clear();
    h.sets({reg::v0}).call(func_8031E7B8, frame_ranges);
    const uint32_t task = 0x80226BA0; // record 0: the index toggled from 1
    EXPECT_EQ(h.v0(), task);
    EXPECT_EQ(h.rdram.word(0x80226B80), 42u);
    EXPECT_EQ(h.rdram.word(0x80226B8C), 0u);
    EXPECT_EQ(h.rdram.word(0x80226B88), 0u);
    ASSERT_EQ(queue.calls().size(), 1u);
    EXPECT_EQ(queue.calls()[0].a[0], buffers[1]);
    EXPECT_EQ(queue.calls()[0].a[1], 440u);
    EXPECT_EQ(h.rdram.word(0x80226B84), 0u);
    EXPECT_EQ(h.rdram.word(0x80226B9C), task);
    EXPECT_EQ(h.rdram.word(0x80361190), buffers[0]);
    EXPECT_EQ(h.rdram.half(0x80226C4C), 176u); // ((160 - 64 + 64) & 0xFFF0) + 16
    EXPECT_EQ(step.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(0x80332E54), 0u);
    ASSERT_EQ(build.calls().size(), 1u);
    EXPECT_EQ(build.calls()[0].a[0], lists[0]);
    EXPECT_LT(build.calls()[0].a[1], gvda::testing::stack_top);
    EXPECT_EQ(build.calls()[0].a[2], buffers[0]);
    EXPECT_EQ(build.calls()[0].a[3], 176u);
    EXPECT_EQ(h.rdram.word(0x80226B98), lists[0] + 40);
    EXPECT_EQ(h.rdram.word(0x80226CB8), 42u * (42u + 3u));
    const uint32_t expected[18] = {2, 0, 0x8032B260, 0xD0, 0x8032C740, 0x800, 0x8033A2C0, 0x2C0, 0, 0, 0, 0,
                                   lists[0], 40, 0, 0, 0, 0};
    for (uint32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(h.rdram.word(task + 4 * i), expected[i]) << i;
    }
    ASSERT_EQ(call_log().size(), 5u);
    EXPECT_EQ(call_log().back().callee, fn::func_803181EC);
}

TEST(Group15_187, NextBufferSize) {
    struct Case {
        uint32_t queued_bytes;
        int32_t nominal, minimum;
        int16_t next_count;
        uint16_t count;
    };
    const Case cases[] = {
        {0, 160, 100, 110, 176},          // ((160 + 64) & 0xFFF0) + 16 = 240, limited to nominal + 16
        {4 * 48, 160, 100, 110, 176},     // 176: exactly nominal + 16
        {4 * 49, 160, 100, 110, 176},     // (175 & 0xFFF0) + 16 = 176
        {4 * 65, 160, 100, 110, 160},     // (159 & 0xFFF0) + 16 = 160
        {4 * 200, 160, 100, 110, 100},    // 32: below the minimum
        {4 * 200, 160, 200, 110, 176},    // a minimum above nominal + 16
        {4 * 200, 160, 32, 0, 32},        // at the minimum; nothing queued for an empty next buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queued_bytes);
        Fake<fn::osAiGetLength_velkor> length(gives(c.queued_bytes));
        Fake<fn::osAiSetNextBuffer_velkor> queue;
        Fake<fn::func_80314DE4> build;
        Fake<fn::func_803181EC> age;
        Harness h;
        plant_frame(h, 0, 0, c.nominal, c.minimum);
        half(h, 0x80226C4C + 4, c.next_count); // buffer 2 is next after buffer 1
        h.call(func_8031E7B8, frame_ranges);
        EXPECT_EQ(h.rdram.half(0x80226C4C + 2), c.count);
        EXPECT_EQ(queue.calls().size(), c.next_count ? 1u : 0u);
    }
}

TEST(Group15_187, BuffersRotateAndTasksAlternate) {
    Fake<fn::osAiGetLength_velkor> length(gives(0));
    Fake<fn::osAiSetNextBuffer_velkor> queue;
    Fake<fn::func_80314DE4> build([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a1), 1);
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 8);
    });
    Fake<fn::func_803181EC> age;
    Harness h;
    plant_frame(h, 0, 0, 160, 100);
    for (uint32_t frame = 0; frame < 4; ++frame) {
        h.sets({reg::v0}).call(func_8031E7B8, frame_ranges);
        const uint32_t b = (frame + 1) % 3, t = (frame + 1) % 2;
        EXPECT_EQ(h.v0(), 0x80226BA0 + 80 * t) << frame;
        EXPECT_EQ(h.rdram.word(0x80361190), buffers[b]) << frame;
        EXPECT_EQ(build.calls().back().a[0], lists[t]) << frame;
        EXPECT_EQ(queue.calls().back().a[0], buffers[(b + 1) % 3]) << frame;
    }
    EXPECT_EQ(age.calls().size(), 4u);
}
