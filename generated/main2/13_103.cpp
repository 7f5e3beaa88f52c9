// Frame display-list routines and reset wipe.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Viewport record: s16 scale and translation in quarter pixels.
namespace viewport {
using scale_x = Field<int16_t, 0x00>;
using scale_y = Field<int16_t, 0x02>;
using translate_x = Field<int16_t, 0x08>;
using translate_y = Field<int16_t, 0x0A>;
} // namespace viewport

struct Edges {
    int32_t left, top, right, bottom;
};

// The viewport's edges in pixels; `inset` is subtracted from the far edges.
Edges viewport_edges(uint8_t* rdram, uint32_t record, int32_t inset) {
    const int32_t sx = viewport::scale_x::load(rdram, record);
    const int32_t sy = viewport::scale_y::load(rdram, record);
    const int32_t tx = viewport::translate_x::load(rdram, record);
    const int32_t ty = viewport::translate_y::load(rdram, record);
    return {
        static_cast<int16_t>(div32(tx - sx, 4).lo + 1),
        static_cast<int16_t>(div32(ty - sy, 4).lo + 1),
        static_cast<int16_t>(div32(sx + tx, 4).lo - static_cast<uint32_t>(inset)),
        static_cast<int16_t>(div32(sy + ty, 4).lo - static_cast<uint32_t>(inset)),
    };
}

constexpr uint32_t pipe_sync = 0xE7000000;
constexpr uint32_t full_sync = 0xE9000000;
constexpr uint32_t end_display_list = 0xB8000000;

// Reset wipe: the frame is 240 lines of 640 bytes; each step blacks out every 15th line.
constexpr int8_t wipe_steps = 15;
constexpr uint32_t line_bytes = 640;
constexpr uint32_t lines_per_step = 16;

// Sound of the one-shot trigger, and whether it was requested in this run of calls.
constexpr uint32_t trigger_sound = 0x39280081;
constexpr uint32_t trigger_requested = 0x8032D6C0;

constexpr uint32_t block = 1;

} // namespace

// Fills the viewport a0's area with the fill colour a1.
GVDA_FUNC(func_80247620) {
    const Edges e = viewport_edges(rdram, gpr(ctx, reg::a0), 2);
    const uint32_t colour = gpr(ctx, reg::a1);
    const auto field = [](int32_t value, uint32_t shift) { return (static_cast<uint32_t>(value) & 0x3FF) << shift; };
    append_command(rdram, pipe_sync, 0);
    append_command(rdram, 0xB900031D, 0x0F0A4000); // render mode
    append_command(rdram, 0xBA001402, 0x00300000); // fill cycle
    append_command(rdram, 0xF7000000, colour);
    append_command(rdram, 0xF6000000 | field(e.right, 14) | field(e.bottom, 2), field(e.left, 14) | field(e.top, 2));
    append_command(rdram, pipe_sync, 0);
    append_command(rdram, 0xBA001402, 0); // one cycle
}

// Sets the scissor to the viewport a0.
GVDA_FUNC(func_802479BC) {
    const Edges e = viewport_edges(rdram, gpr(ctx, reg::a0), 1);
    const auto quarter = [](int32_t value) {
        return static_cast<uint32_t>(trunc_w(static_cast<float>(value) * 4.0f)) & 0xFFF;
    };
    append_command(rdram, 0xED000000 | quarter(e.left) << 12 | quarter(e.top),
                   quarter(e.right) << 12 | quarter(e.bottom));
}

// Ends the frame's display list.
GVDA_FUNC(func_80247D14) {
    GVDA_CALL(func_8024784C);
    if (lbu(rdram, global::first_flag_input_sequence) != 0) {
        GVDA_CALL(func_8027F460);
    }
    append_command(rdram, full_sync, 0);
    append_command(rdram, end_display_list, 0);
    GVDA_CALL(func_80247B3C);
}

// One step of the reset wipe, then two retrace waits.
GVDA_FUNC(func_80247DB4) {
    const int8_t step = lb(rdram, global::stop_flag);
    if (lbu(rdram, global::stop_counter) != 0 && step < wipe_steps) {
        const uint16_t shown = lhu(rdram, global::framebuffer_index);
        const uint32_t index = shown != 0 ? shown - 1u : 2u;
        const uint32_t base = lw(rdram, global::colour_framebuffers + 4 * index) | 0x80000000;
        uint32_t at = base + line_bytes * static_cast<uint32_t>(static_cast<int32_t>(step));
        sb(rdram, global::stop_flag, static_cast<uint8_t>(step + 1));
        for (uint32_t line = 0; line < lines_per_step; ++line) {
            for (uint32_t pair = 0; pair < line_bytes / 8; ++pair, at += 8) {
                sw(rdram, at, 0);
                sw(rdram, at + 4, 0);
            }
            at += line_bytes * (wipe_steps - 1);
        }
    }
    GVDA_CALL(func_80322F40_velkor);
    for (int wait = 0; wait < 2; ++wait) {
        set_gpr(ctx, reg::a0, global::console_message_queue);
        set_gpr(ctx, reg::a1, global::controller_event_message);
        set_gpr(ctx, reg::a2, block);
        GVDA_CALL(osRecvMesg_velkor);
    }
}

// Selects sound mode a0 (0 to 2) from the table of modes.
GVDA_FUNC(func_80248E08) {
    const uint16_t mode = static_cast<uint16_t>(gpr(ctx, reg::a0));
    if (mode < 3) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, global::game_rom_data + 2 * mode))));
        GVDA_CALL(func_8032231C);
    }
}

// Requests a sound once at the start of each run of calls in which the watched record's
// byte +0x07 is 2.
GVDA_FUNC(func_80248FEC) {
    const uint32_t record = lw(rdram, global::ripple_record);
    if (record != 0 && lb(rdram, record + 0x07) == 2) {
        if (lbu(rdram, trigger_requested) == 0) {
            set_gpr(ctx, reg::a0, trigger_sound);
            set_gpr(ctx, reg::a1, player::object::load(rdram, player::address) + 0x54);
            GVDA_CALL(func_8031EB00);
        }
        sb(rdram, trigger_requested, 1);
    } else {
        sb(rdram, trigger_requested, 0);
    }
}

// Changes the music value to a0 and remembers it.
GVDA_FUNC(func_802492D0) {
    const uint16_t value = static_cast<uint16_t>(gpr(ctx, reg::a0));
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, value);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_803219AC);
    sh(rdram, global::sequence_slots, value);
}
