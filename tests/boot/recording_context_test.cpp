// The boot harness's renderer context: a graphics task's display list walked by the real
// interpreter, its draw calls counted, and a list the interpreter refuses reported.
#include "recording_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "boot_scene.h"
#include "velkor/recomp.h"

namespace {

constexpr uint32_t rdram_size = 8u << 20;
constexpr uint32_t microcode_text = 0x00100000, microcode_data = 0x00101000;
constexpr uint32_t list = 0x00300000, vertices = 0x00300100;

struct Walk {
    // Declared before the context, which takes its data pointer during construction. The callback
    // captures this, so a Walk must stay where it was built.
    std::vector<uint8_t> rdram = std::vector<uint8_t>(rdram_size);
    std::vector<gvda::boot::FrameRecord> frames;
    gvda::boot::RecordingContext context{rdram.data(), rdram_size,
                                         [this](const gvda::boot::FrameRecord& f) { frames.push_back(f); }};

    Walk() {
        // Covers twice the 0x100 bytes that are hashed; the data area at 0x00101000 stays zero.
        for (uint32_t i = 0; i < 0x200; i += 4) velkor::store_u32(rdram.data(), 0x80000000u + microcode_text + i, i);
        uint32_t at = 0x80000000u + list;
        for (uint32_t w : gvda::boot::scene::display_list(vertices)) {
            velkor::store_u32(rdram.data(), at, w);
            at += 4;
        }
        const int16_t corners[3][2] = {{-100, -100}, {100, -100}, {0, 100}};
        for (uint32_t v = 0; v < 3; ++v) {
            const uint32_t base = 0x80000000u + vertices + 16 * v;
            // The inner cast stops a negative y from sign-extending over x: (-100, -100) packs to
            // 0xFF9CFF9C. The words in between keep the zeros of the fresh vector.
            velkor::store_u32(rdram.data(), base, uint32_t(uint16_t(corners[v][0])) << 16 | uint16_t(corners[v][1]));
            velkor::store_u32(rdram.data(), base + 12, 0xFF8040FF);
        }
    }
    void task(uint32_t command_list) {
        ostrakern::OSTask t{};
        t.type = ostrakern::task_type_graphics;
        t.ucode = 0x80000000u | microcode_text;
        t.ucode_dmem_image = 0x80000000u | microcode_data;
        t.command_list = command_list;
        context.process_display_list(t);
    }
};

TEST(BootRecordingContext, WalksEachTaskAndCountsItsDrawCalls) {
    // After masking, the second list starts at 0x7FFFFC, leaving 4 bytes where a command takes 8,
    // and the third at 0x3F00000, far above the 0x800000 limit.
    const struct {
        const char* what;
        uint32_t command_list;
        bool draws;
        bool fault;
    } cases[] = {
        {"the scene's list", 0x80000000u | list, true, false},
        {"a list past the end of RDRAM", 0x80000000u | (rdram_size - 4), false, true},
        {"a list far outside RDRAM", 0x83F00000u, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Walk for each case starts the frame index and the draw-call total from zero.
        Walk w;
        w.task(c.command_list);
        w.task(c.command_list); // a second frame counts only its own draw calls
        ASSERT_EQ(w.frames.size(), 2u);
        for (uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(w.frames[i].index, i + 1);
            // True for the bad lists as well, since the microcode addresses are valid in each
            // case.
            EXPECT_TRUE(w.frames[i].microcode);
            EXPECT_EQ(w.frames[i].draw_calls > 0, c.draws);
            EXPECT_EQ(w.frames[i].fault, c.fault);
        }
        // A running total in place of a difference would make the second frame's count larger than
        // the first's.
        EXPECT_EQ(w.frames[0].draw_calls, w.frames[1].draw_calls);
        EXPECT_EQ(w.context.frames(), 2u);
    }
}

} // namespace
