// Audio frame: output buffers and the audio task record.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cstring>

#include "gvda/rsp/aspMain.h"
#include "ostrakern/os_task.h"
#include "ostrakern/rsp.h"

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
        {4 * 200, 160, 170, 110, 170},    // a minimum just below nominal + 16 is kept
        {4 * 200, 160, 32, 0, 32},        // at the minimum; nothing queued for an empty next buffer
        {0, 0x9000, 0, 110, 0x9010},      // a count past 0x7FFF is passed on as the s16 it is stored as
        {4 * 300, 160, 100, 110, 176},    // -76 masked to 16 bits is 0xFFB0: above nominal + 16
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
        ASSERT_EQ(build.calls().size(), 1u);
        EXPECT_EQ(build.calls()[0].a[3], static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(c.count))));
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

namespace {

// The microcode's command table, planted in its data image at +0x10 (game data: the entry of
// each command number in the microcode).
constexpr uint16_t microcode_entries[] = {0x1118, 0x1470, 0x11DC, 0x1B38, 0x1214, 0x187C, 0x1254, 0x12D0, 0x12EC,
                                          0x1328, 0x140C, 0x1294, 0x1E24, 0x138C, 0x170C, 0x144C};

ostrakern::rsp::ucode_func_t* audio_microcode(const ostrakern::OSTask* task) {
    return task->type == 2 ? aspMain_run : nullptr;
}

} // namespace

// One frame from the planted voice to the output buffer: the frame's list (this stretch's
// segment command and one voice's buffer, volume and envelope commands, between the load,
// interleave and save commands the all-voices step adds) and the task record run through the
// translated audio microcode.
TEST(Group15_187, FrameThroughTheAudioMicrocode) {
    constexpr uint32_t voice = 0x80240000, volumes = 0x80240100, source = 0x80242000, state = 0x80244000;
    constexpr uint32_t samples_per_frame = 160;
    Fake<fn::osAiGetLength_velkor> length(gives(0));
    Fake<fn::osAiSetNextBuffer_velkor> queue(gives(0));
    Fake<fn::func_8031E240> piece_step;
    Fake<fn::func_803181EC> age;
    // func_80314F64, for one voice: the voice's commands between loading
    // its samples and saving the interleaved piece at the output address.
    Fake<fn::func_80314F64> all_voices([&](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t output = gpr(ctx, reg::a0), size = gpr(ctx, reg::a1);
        uint32_t cmd = gpr(ctx, reg::a2);
        const auto put = [&](uint32_t w0, uint32_t w1) {
            sw(rdram, cmd, w0);
            sw(rdram, cmd + 4, w1);
            cmd += 8;
        };
        put(0x020004C0, 0x500); // clears the four mix buffers
        put(0x08000000, 2 * size); // in 0x000, count
        put(0x04000000, source & 0x00FFFFFF);
        set_gpr(ctx, reg::a0, cmd);
        set_gpr(ctx, reg::a1, voice);
        set_gpr(ctx, reg::a2, size);
        set_gpr(ctx, reg::a3, 0);
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), 0);
        sw(rdram, frame.outgoing_arg(1), volumes);
        func_8031619C(rdram, ctx);
        cmd = gpr(ctx, reg::v0);
        put(0x08000000, 2 * size); // interleave the two dry channels into 0x000
        put(0x0D000000, (0x04C0u << 16) | 0x0600);
        put(0x08000000, 4 * size);
        put(0x06000000, output & 0x00FFFFFF);
        set_gpr(ctx, reg::v0, cmd);
    });
    Harness h;
    plant_frame(h, 0, 0, 144, 100); // 160 samples this frame
    h.rdram.plant_table<int16_t>(0x80226C4C, {0, 0, 0});
    h.rdram.write(0x80226B7E, {1});   // one piece per frame
    h.rdram.write(0x80220DB1, {0});   // no effect path
    h.rdram.write_words(0x80332E54, {0});
    std::vector<int16_t> wave(samples_per_frame);
    for (uint32_t i = 0; i < samples_per_frame; ++i) {
        wave[i] = static_cast<int16_t>(i % 32 < 16 ? 0x3000 : -0x3000);
    }
    h.rdram.plant_table<int16_t>(source, std::span<const int16_t>(wave));
    h.rdram.write_words(voice, {0x08000000}); // volume forced, no resampling
    h.rdram.write_words(voice + 0x34, {state});
    h.rdram.write(voice + 0xA2, {0, 0});
    h.rdram.write(0x80220EA0, {0x7F, 0xFF}); // dry gain
    h.rdram.plant_table<uint16_t>(volumes, {0x7000, 0x7000, 0x7000, 0x7000});
    const std::vector<float> ones(128, 1.0f), unit_rate(128, 65536.0f);
    h.rdram.plant_table<float>(0x803343F4, std::span<const float>(ones));
    h.rdram.plant_table<float>(0x803345F4, std::span<const float>(unit_rate));
    constexpr uint32_t image = 0x8033A2C0;
    for (uint32_t n = 0; n < std::size(microcode_entries); ++n) {
        h.rdram.write(image + 0x10 + 2 * n,
                      {static_cast<uint8_t>(microcode_entries[n] >> 8), static_cast<uint8_t>(microcode_entries[n])});
    }
    h.sets({reg::v0}).call(func_8031E7B8, {{0x80226B80, 0x100}, {0x80226C40, 0x14}, {0x80226CB8, 4},
                                            {0x80361190, 4}, {0x80220DB2, 2}, {lists[1], 0x100}, {0x80226BA0, 160}});
    const uint32_t task_at = h.v0();
    ASSERT_EQ(task_at, 0x80226BA0u + 80);
    ASSERT_EQ(all_voices.calls().size(), 1u);
    EXPECT_EQ(all_voices.calls()[0].a[0], buffers[1]);
    EXPECT_EQ(all_voices.calls()[0].a[1], samples_per_frame);

    ostrakern::OSTask task{};
    std::memcpy(&task, h.rdram.data() + (task_at - 0x80000000u), sizeof(task)); // host-order words
    EXPECT_EQ(task.type, 2u);
    EXPECT_EQ(task.command_list, lists[1]);
    ostrakern::rsp::set_ucode_lookup_callback(&audio_microcode);
    ASSERT_TRUE(ostrakern::rsp::run_task(h.rdram.data(), &task));

    std::vector<int16_t> out(2 * samples_per_frame);
    size_t loud = 0;
    for (uint32_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<int16_t>(h.rdram.half(buffers[1] + 2 * i));
        loud += out[i] != 0 ? 1 : 0;
    }
    EXPECT_EQ(loud, out.size()) << "the frame's output has silent samples";
    // A steady volume of 0x7000 and the full dry gain: each sample is the input scaled twice.
    for (uint32_t i = 0; i < samples_per_frame; ++i) {
        const int expected = ((wave[i] * 0x7000) >> 15) * 0x7FFF >> 15;
        EXPECT_NEAR(out[2 * i], expected, 2) << i;
        EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "both channels carry the centred voice at " << i;
    }
}
