// Frame start and controller reading.
#include "game_test_kit.h"

#include "ostrakern/controller.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Tests the start of a frame, which sets up the display-list buffer and steps the frame counters,
// and the controller reading, which turns pad data into per-port records. Memory is planted at the
// game's own addresses and the callees are fakes, some of which do just enough work for later
// steps to have an effect. For controllers the path is input callback, pad data, port record,
// stick processing, then a copy of the main record; a flag in memory decides whether the first
// step happens.
constexpr uint32_t dl_head = 0x8033B06C;
constexpr uint32_t dl_end = 0x8033B070;
constexpr uint32_t dl_start = 0x8033B074;
constexpr uint32_t dl_limit = 0x8033B068;
constexpr uint32_t frame_counter = 0x8032D5D4;
constexpr uint32_t frame_counter_16 = 0x8032D5DC;
constexpr uint32_t read_enabled = 0x8033B078;
constexpr uint32_t pad_data = 0x8033AFF8;
constexpr uint32_t controllers = 0x8033AF90;
constexpr uint32_t main_controller = 0x8032D5E4;
constexpr uint32_t controller_copy = 0x8032D5EC;
constexpr uint32_t copy_record = 0x80320000;

// Leaves the processed stick values as the stick processing would: x / 2, y / 2, 9.0.
void process_stick(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t r = gpr(ctx, reg::a0);
    swc1(rdram, r + 4, static_cast<float>(lh(rdram, r + 0)) / 2);
    swc1(rdram, r + 8, static_cast<float>(lh(rdram, r + 2)) / 2);
    swc1(rdram, r + 12, 9.0f);
}

struct ControllerFakes {
    Fake<fn::osRecvMesg_velkor> recv{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0); }};
    Fake<fn::func_80248498> step;
    Fake<fn::func_80248304> stick{process_stick};
};

// Pads as the input layer's replacement fills them: port 0 holds a button and the stick.
struct Input {
    static inline uint16_t buttons = 0;
    static inline float x = 0, y = 0;
    static bool get(uint32_t port, uint16_t* b, float* sx, float* sy) {
        if (port != 0) {
            return false;
        }
        *b = buttons;
        *sx = x;
        *sy = y;
        return true;
    }
};

} // namespace

TEST(Group14_111, PrologueAppendsFourCommands) {
    Harness h;
    constexpr uint32_t buffer = 0x80207D00;
    h.rdram.write_words(dl_head, {buffer});
    h.call(func_802471A4, {{dl_head, 4}, {buffer, 32}});
    // Four commands of two words each take 32 bytes, and the head has to move by exactly that much
    // so the next writer continues right after them.
    EXPECT_EQ(h.rdram.word(dl_head), buffer + 32);
    const uint32_t want[] = {0xB6000000, 0x001F3204, 0xB7000000, 0x00022204,
                             0xBC000002, 0x80000040, 0xBB000000, 0x00000000};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(h.rdram.word(buffer + 4 * i), want[i]) << "word " << i;
    }
}

TEST(Group14_111, FrameStartSetsThePoolRunsTheSetUpAndCounts) {
    uint32_t head_at_builder = 0;
    // Stores the address with its top three bits removed, so segment 1 gets 0x00207D00 at
    // 0x8033B404. That is the word named in the list of ranges below.
    Fake<fn::func_80277EE0> segment([](uint8_t* r, velkor_context* c) {
        sw(r, 0x8033B400 + 4 * gpr(c, reg::a0), gpr(c, reg::a1) & 0x1FFFFFFF);
        set_gpr(c, reg::v0, gpr(c, reg::a1) & 0x1FFFFFFF);
    });
    Fake<fn::func_80247CCC> builder([&](uint8_t* r, velkor_context*) {
        // The head is read on entry to show that it was set before the builder runs. Moving it on
        // by 0x98 then shows that the frame start does not reset it afterwards: the expected end
        // value is 0x80207D98.
        head_at_builder = lw(r, dl_head);
        sw(r, dl_head, head_at_builder + 0x98); // what the display-list start appends
    });
    Fake<fn::func_802474B8> patch_step;
    Fake<fn::func_80247D14> step;
    Fake<fn::func_80246C10> submit;
    Harness h;
    h.rdram.write_words(frame_counter, {41});
    // The 16-bit counter starts at 0xFFFF, so a single step has to wrap to 0, while the 32-bit one
    // goes from 41 to 42.
    h.rdram.write(frame_counter_16, {0xFF, 0xFF});
    h.call(func_80247F08, {{dl_start, 4}, {dl_head, 4}, {dl_end, 4}, {dl_limit, 4}, {0x8033B404, 4},
                           {frame_counter, 4}, {frame_counter_16, 2}});

    EXPECT_EQ(h.rdram.word(dl_start), 0x80207D00u);
    EXPECT_EQ(h.rdram.word(dl_end), 0x80214500u);
    EXPECT_EQ(h.rdram.word(dl_limit), 0x80214500u);
    EXPECT_EQ(head_at_builder, 0x80207D00u);
    EXPECT_EQ(h.rdram.word(dl_head), 0x80207D00u + 0x98);
    EXPECT_EQ(h.rdram.word(frame_counter), 42u);
    EXPECT_EQ(h.rdram.half(frame_counter_16), 0u); // wraps
    const auto& log = call_log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].callee, fn::func_80277EE0);
    EXPECT_EQ(log[0].a[0], 1u);
    EXPECT_EQ(log[0].a[1], 0x80207D00u);
    EXPECT_EQ(log[1].callee, fn::func_80247CCC);
    EXPECT_EQ(log[2].callee, fn::func_802474B8);
    EXPECT_EQ(log[2].a[0], 0u);
    EXPECT_EQ(log[3].callee, fn::func_80247D14);
    EXPECT_EQ(log[4].callee, fn::func_80246C10);
    EXPECT_EQ(log[4].a[0], 0x80214500u);
}

TEST(Group14_111, ControllerRecordsFromTheInputLayerOverTwoFrames) {
    ostrakern::input_callbacks input;
    input.get_input = &Input::get;
    ostrakern::set_input_callbacks(input);
    ControllerFakes fakes;
    Harness h;
    // A record is 28 bytes, and the word at +0x18 points to the port's pad data. A null pointer
    // there means no pad, as for port 1, whose other fields start with junk so that the zeroing
    // can be seen.
    const uint32_t port0 = controllers, port1 = controllers + 28;
    h.rdram.write_words(port0 + 0x18, {pad_data});
    h.rdram.write_words(port1 + 0x18, {0});
    h.rdram.write_words(port1, {0x12345678, 0x3F800000, 0x3F800000, 0x3F800000, 0xFFFFFFFF});
    h.rdram.write_words(main_controller, {port0});
    h.rdram.write_words(controller_copy, {copy_record});
    h.rdram.write(read_enabled, {1});

    // Frame 1: A (0x8000) held, stick full right; frame 2: A and B (0x4000), stick centred.
    struct Frame {
        uint16_t buttons;
        float x;
        uint16_t want_held, want_pressed;
        int16_t want_x;
    };
    // The half word at +0x12 holds the buttons that are down now but were not in the frame before.
    // In frame 2, 0xC000 without the earlier 0x8000 leaves 0x4000. Both frames use one harness
    // because the second depends on the held buttons stored by the first. A full stick of 1.0
    // arrives as 82.
    const Frame frames[] = {{0x8000, 1.0f, 0x8000, 0x8000, 82}, {0xC000, 0.0f, 0xC000, 0x4000, 0}};
    for (const Frame& f : frames) {
        Input::buttons = f.buttons;
        Input::x = f.x;
        h.call(func_80248638, {{pad_data, 24}, {controllers, 56}, {copy_record, 28}, {0x8033AF5C, 4}});
        EXPECT_EQ(h.rdram.half(pad_data), f.buttons);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(port0)), f.want_x);
        EXPECT_EQ(h.rdram.half(port0 + 2), 0u);
        EXPECT_EQ(h.rdram.half(port0 + 0x10), f.want_held);
        EXPECT_EQ(h.rdram.half(port0 + 0x12), f.want_pressed);
        EXPECT_EQ(h.rdram.f32(port0 + 4), f.want_x / 2.0f);
        // The copy gets the main record's fields.
        for (uint32_t offset : {0x00u, 0x04u, 0x08u, 0x0Cu, 0x10u}) {
            EXPECT_EQ(h.rdram.word(copy_record + offset), h.rdram.word(port0 + offset)) << offset;
        }
        // Port 1 has no pad: everything zeroed, its stick never processed.
        for (uint32_t offset : {0x00u, 0x04u, 0x08u, 0x0Cu, 0x10u}) {
            EXPECT_EQ(h.rdram.word(port1 + offset), 0u) << offset;
        }
    }
    ASSERT_EQ(fakes.recv.calls().size(), 2u);
    EXPECT_EQ(fakes.recv.calls()[0].a[0], 0x8033AF78u);
    EXPECT_EQ(fakes.recv.calls()[0].a[1], 0x8033AF5Cu);
    EXPECT_EQ(fakes.recv.calls()[0].a[2], 1u);
    // Two frames give two stick calls, so port 1 was skipped both times.
    ASSERT_EQ(fakes.stick.calls().size(), 2u);
    EXPECT_EQ(fakes.stick.calls()[0].a[0], port0);
    // The callbacks are shared by the whole process, so they are reset here to keep this input out
    // of later tests.
    ostrakern::set_input_callbacks({});
}

TEST(Group14_111, WithReadingOffTheRecordsComeFromTheLastPadData) {
    ControllerFakes fakes;
    Harness h;
    const uint32_t port0 = controllers;
    // Last read: buttons 0x0010, stick (-5, -100).
    h.rdram.write(pad_data, {0x00, 0x10, 0xFB, 0x9C, 0x00, 0x00});
    h.rdram.write_words(controllers + 56, {0x12345678}); // past the two records: untouched
    // Puts 0x0010 in the held field at +0x10 and 0 in the pressed field at +0x12. The pad data
    // shows the same button still down, so it must not count as newly pressed.
    h.rdram.write_words(port0 + 0x10, {0x00100000});
    h.rdram.write_words(port0 + 0x18, {pad_data});
    h.rdram.write_words(controllers + 28 + 0x18, {0});
    h.rdram.write_words(main_controller, {port0});
    h.rdram.write_words(controller_copy, {copy_record});
    h.call(func_80248638, {{controllers, 56}, {copy_record, 28}});
    EXPECT_TRUE(fakes.recv.calls().empty());
    // With reading off there is no wait on the queue, but this step still runs and the records are
    // still rebuilt.
    EXPECT_EQ(fakes.step.calls().size(), 1u);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(port0)), -5);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(port0 + 2)), -100);
    EXPECT_EQ(h.rdram.half(port0 + 0x10), 0x0010u);
    EXPECT_EQ(h.rdram.half(port0 + 0x12), 0u); // held over from the frame before
    EXPECT_EQ(h.rdram.half(copy_record + 0x12), 0u);
    // -100 / 2 is -50, so the copy is taken after the stick processing, in this mode too.
    EXPECT_EQ(h.rdram.f32(copy_record + 8), -50.0f);
}
