// Game loop and controller input.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Run-length record of the first player's input: frames, stick x, stick y, buttons.
namespace input_record {
// Holds only the current run; when the input changes, func_802481E0 overwrites these four bytes
// with the new one.
constexpr uint32_t address = 0x8032D5F8;
using frames = Field<uint8_t, 0x00>;
using stick_x = Field<int8_t, 0x01>;
using stick_y = Field<int8_t, 0x02>;
using buttons = Field<uint8_t, 0x03>;
} // namespace input_record

constexpr int32_t stick_dead_zone = 7;
// One less than the dead zone, so the smallest non-zero result is 2, not 1: a raw 8 becomes 8 - 6
// = 2, and a raw -8 becomes -2.
constexpr int32_t stick_offset = 6;
constexpr float stick_limit = 64.0f;

constexpr uint32_t level_script_start = 0x10000000; // segmented
constexpr uint32_t retrace_client_record = 0x8033B048;
constexpr uint32_t retrace_message = 1;
constexpr uint32_t free_space_format = 0x80335B80;

float condition_axis(int16_t raw) {
    if (raw < -stick_dead_zone) {
        return static_cast<float>(raw + stick_offset);
    }
    if (raw > stick_dead_zone) {
        return static_cast<float>(raw - stick_offset);
    }
    return 0.0f;
}

// Unlike condition_axis, this subtracts no offset: a raw 8 is recorded as 8, while anything from
// -7 to 7 becomes 0, so jitter around the centre doesn't break a run.
int8_t recorded_axis(int16_t raw) {
    const int8_t value = static_cast<int8_t>(raw);
    return (value >= -stick_dead_zone && value <= stick_dead_zone) ? 0 : value;
}

} // namespace

// Packs the first player's input into the current run-length record.
GVDA_FUNC(func_802481E0) {
    const uint32_t pad = lw(rdram, global::main_controller);
    const uint16_t held = controller::buttons_held::load(rdram, pad);
    // Keeps bits 12-15 as the high nibble and bits 0-3 as the low one, so 0x9001 packs to 0x91.
    // Bits 4-11 are dropped, and a change in them alone doesn't start a new run.
    const uint8_t buttons = static_cast<uint8_t>(((held >> 12) << 4) | (held & 0xF));
    const int8_t sx = recorded_axis(controller::stick_x::load(rdram, pad));
    const int8_t sy = recorded_axis(controller::stick_y::load(rdram, pad));
    const uint32_t record = input_record::address;
    // The count is one byte, so a run that has reached 255 is restarted even with unchanged input;
    // otherwise the increment below would wrap it to 0.
    if (input_record::frames::load(rdram, record) == 255 || buttons != input_record::buttons::load(rdram, record) ||
        sx != input_record::stick_x::load(rdram, record) || sy != input_record::stick_y::load(rdram, record)) {
        // Zero, not one, because the increment after this block also runs for a new run and counts
        // its first frame.
        input_record::frames::store(rdram, record, 0);
        input_record::buttons::store(rdram, record, buttons);
        input_record::stick_x::store(rdram, record, sx);
        input_record::stick_y::store(rdram, record, sy);
    }
    input_record::frames::store(rdram, record, static_cast<uint8_t>(input_record::frames::load(rdram, record) + 1));
}

// Stick conditioning of one controller: dead zone of 7, then the length limited to 64.
GVDA_FUNC(func_80248304) {
    const uint32_t pad = gpr(ctx, reg::a0);
    controller::stick_processed_x::store(rdram, pad, 0.0f);
    controller::stick_processed_y::store(rdram, pad, 0.0f);
    float x = condition_axis(controller::stick_x::load(rdram, pad));
    float y = condition_axis(controller::stick_y::load(rdram, pad));
    controller::stick_processed_x::store(rdram, pad, x);
    controller::stick_processed_y::store(rdram, pad, y);
    // The squared length goes in through f12 and the result comes back in f0, where it is used as
    // the length of the stick vector.
    set_f32(ctx, 12, x * x + y * y);
    GVDA_CALL(func_80323A50);
    float magnitude = get_f32(ctx, 0);
    controller::stick_magnitude::store(rdram, pad, magnitude);
    // Both axes get the same factor, which keeps the direction. For example, (60, 80) has length
    // 100, is scaled by 0.64 to (38.4, 51.2), and its stored magnitude becomes 64.
    if (magnitude > stick_limit) {
        x = x * (stick_limit / magnitude);
        y = y * (stick_limit / magnitude);
        magnitude = stick_limit;
        controller::stick_processed_x::store(rdram, pad, x);
        controller::stick_processed_y::store(rdram, pad, y);
        controller::stick_magnitude::store(rdram, pad, magnitude);
    }
}

// The game's main loop: set-up, then one frame per pass; never returns.
GVDA_FUNC(func_80248AF0) {
    GVDA_CALL(func_80248964);
    GVDA_CALL(func_80248824);
    GVDA_CALL(func_802799DC);
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a1, retrace_client_record);
    set_gpr(ctx, reg::a2, global::console_message_queue);
    set_gpr(ctx, reg::a3, retrace_message);
    GVDA_CALL(func_80246B14);
    set_gpr(ctx, reg::a0, level_script_start);
    GVDA_CALL(func_80277F50);
    // The script position lives in this local because later calls reuse v0. Each pass hands it to
    // func_803805C8 and keeps the returned value for the next pass.
    uint32_t script = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_803219AC);
    GVDA_CALL(func_8027A5B4);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::v0));
    GVDA_CALL(func_80248E08);
    GVDA_CALL(func_80247F08);
    for (;;) {
        // While the counter is non-zero, a pass runs func_80247DB4 alone: no controller read is
        // started and the script position stays where it is.
        if (lbu(rdram, global::stop_counter) != 0) {
            GVDA_CALL(func_80247DB4);
            continue;
        }
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_8027E3E0);
        // This only starts the read; completion is signalled through the event queue, so the stick
        // and button data are not ready when the call returns.
        if (lbu(rdram, global::controller_read_enabled) != 0) {
            set_gpr(ctx, reg::a0, global::controller_event_queue);
            GVDA_CALL(osContStartReadData_velkor);
        }
        GVDA_CALL(func_802494D8);
        GVDA_CALL(func_80247FDC);
        GVDA_CALL(func_80248638);
        set_gpr(ctx, reg::a0, script);
        GVDA_CALL(func_803805C8);
        script = gpr(ctx, reg::v0);
        GVDA_CALL(func_80248090);
        if (lbu(rdram, global::show_free_pool_space) != 0) {
            set_gpr(ctx, reg::a0, 180);
            set_gpr(ctx, reg::a1, 20);
            set_gpr(ctx, reg::a2, free_space_format);
            // Bytes left between the write position and the end of the display-list pool, measured
            // after the script and the other calls of this pass have run.
            set_gpr(ctx, reg::a3, lw(rdram, global::display_list_end) - lw(rdram, global::display_list_head));
            GVDA_CALL(func_802D62D8);
        }
    }
}
