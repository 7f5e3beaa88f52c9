// Menu-segment profiling timers, text and image input, and start routine.
#include "../menu/11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using menu::call_with;

namespace {

constexpr uint32_t timer_count = 32;
constexpr uint32_t timer_name = 0x18;

constexpr uint32_t trace_token = global::trace_name; // 0x801B8ACC
constexpr uint32_t msg_line_end = global::start_fatal; // 0x801B8AD4
constexpr uint32_t token_capacity = 255;

constexpr uint32_t file_at_end = 4;
constexpr uint32_t image_mode = 0x801B94F8;
constexpr uint32_t msg_no_file = 0x801B94FC;
constexpr uint32_t msg_no_pixels = 0x801B9510;
constexpr uint32_t msg_loaded = 0x801B9534;
constexpr uint32_t msg_made = 0x801B9554;

constexpr uint32_t report_key = 0x2000;

bool line_end(uint8_t* rdram, velkor_context* ctx, uint32_t c) {
    return call_with(rdram, ctx, fn::func_80197C54, {c}) != 0;
}
bool blank(uint8_t* rdram, velkor_context* ctx, uint32_t c) {
    return call_with(rdram, ctx, fn::func_80197C8C, {c}) != 0;
}
uint32_t current_char(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80197B44);
    return gpr(ctx, reg::v0);
}
uint32_t take_char(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80197B70);
    return gpr(ctx, reg::v0);
}

} // namespace

// Accumulates the profiling timer a0 up to now, its sum never below 0, while timing is on.
GVDA_FUNC(func_8018CCC0) {
    const uint32_t timer = gpr(ctx, reg::a0);
    if (lw(rdram, global::timing_switch) == 0) {
        return;
    }
    GVDA_CALL(func_8019B080);
    const uint32_t now = gpr(ctx, reg::v0);
    sw(rdram, timer + 0x04, now);
    int32_t sum = static_cast<int32_t>(lw(rdram, timer + 0x08) + (now - lw(rdram, timer + 0x00)));
    if (sum < 0) {
        sum = 0;
    }
    sw(rdram, timer + 0x08, static_cast<uint32_t>(sum));
    GVDA_CALL(func_8019B0B0);
    swc1(rdram, timer + 0x10, static_cast<float>(lw_s(rdram, timer + 0x08)) / get_f32(ctx, 0));
    sw(rdram, timer + 0x00, lw(rdram, timer + 0x04));
}

// Accumulates every profiling timer in use.
GVDA_FUNC(func_8018CD9C) {
    for (uint32_t i = 0; i < timer_count; ++i) {
        const uint32_t timer = call_with(rdram, ctx, fn::func_8018CC54, {i});
        if (lw(rdram, timer + timer_name) != 0) {
            call_with(rdram, ctx, fn::func_8018CCC0, {timer});
        }
    }
}

// Keeps a copy of the 6-byte input record a0; bit 0x2000 of its first halfword prints
// the timer report.
GVDA_FUNC(func_8019C930) {
    const uint32_t record = gpr(ctx, reg::a0);
    menu::copy_bytes(rdram, record, global::copy_latest_input_record, 6);
    if ((lhu(rdram, record) & report_key) != 0) {
        GVDA_CALL(func_8018C86C);
    }
}

// Reads the next integer token of the text line into the word at a0; v0 = 1 when the
// token has a character.
GVDA_FUNC(func_80198028) {
    const uint32_t value = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x118);
    const uint32_t token = frame.slot(0x18); // 256 bytes
    scene::trace_push(rdram, ctx, trace_token);
    if (line_end(rdram, ctx, current_char(rdram, ctx))) {
        scene::fatal(rdram, ctx, msg_line_end);
        return;
    }
    BoundedWalk skip(256, "text line");
    while (blank(rdram, ctx, current_char(rdram, ctx)) && skip.next()) {
        take_char(rdram, ctx);
    }
    uint32_t length = 0;
    while (length < token_capacity) {
        const uint32_t c = take_char(rdram, ctx);
        if (c == 0 || blank(rdram, ctx, c) || line_end(rdram, ctx, c)) {
            break;
        }
        sb(rdram, token + length++, static_cast<uint8_t>(c));
    }
    sb(rdram, token + length, 0);
    sw(rdram, value, call_with(rdram, ctx, fn::func_8018D7E8, {token}));
    scene::trace_pop(rdram, ctx);
    set_gpr(ctx, reg::v0, length != 0 ? 1 : 0);
}

// v0 = 4 when the file record a0 has reached the end of its data, else 0.
GVDA_FUNC(func_8018E128) { set_gpr(ctx, reg::v0, lw(rdram, gpr(ctx, reg::a0) + 0x0C) & file_at_end); }

// Loads the image file named a0 (3 bytes a pixel) into new 16-bit pixels and hands them,
// with a1-a3 and the first stack word, to func_801A45E0; v0 = the pixel buffer.
GVDA_FUNC(func_801A4724) {
    const uint32_t name = gpr(ctx, reg::a0);
    const uint32_t a1 = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2), a3 = gpr(ctx, reg::a3);
    const uint32_t fourth = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 0x28);
    const uint32_t bytes = frame.slot(0x20); // one pixel's three bytes
    const uint32_t file = call_with(rdram, ctx, fn::func_8018E16C, {name, image_mode});
    if (file == 0) {
        call_with(rdram, ctx, fn::func_8018D1F8, {msg_no_file});
        return;
    }
    const uint32_t size = call_with(rdram, ctx, fn::func_8018E4C4, {file});
    const uint32_t pixels = size / 3;
    const uint32_t buffer = call_with(rdram, ctx, fn::func_8019BD58, {pixels * 2});
    if (buffer == 0) {
        call_with(rdram, ctx, fn::func_8018D1F8, {msg_no_pixels});
        return;
    }
    for (uint32_t i = 0; i < pixels; ++i) {
        call_with(rdram, ctx, fn::func_8018E37C, {bytes, 3, 1, file});
        const uint32_t b0 = lbu(rdram, bytes), b1 = lbu(rdram, bytes + 1), b2 = lbu(rdram, bytes + 2);
        sh(rdram, buffer + 2 * i, static_cast<uint16_t>((b2 >> 3) << 11 | (b1 >> 3) << 6 | (b0 >> 3) << 1 | 1));
    }
    call_with(rdram, ctx, fn::func_8019B53C, {msg_loaded, name, size});
    call_with(rdram, ctx, fn::func_8018E4A8, {file});
    const uint32_t made = scene::call_with_stack(rdram, ctx, fn::func_801A45E0, {buffer, a1, a2, a3}, {fourth});
    call_with(rdram, ctx, fn::func_8019B53C, {msg_made, name, made});
    set_gpr(ctx, reg::v0, buffer);
}

// The menu segment's start routine: set-up, the input defaults and the timers, then one
// segment frame after another without end.
GVDA_FUNC(func_80177710) {
    call_with(rdram, ctx, fn::func_8019B53C, {0x801B54C0, 0x801A81E8, 0x801A81E0});
    scene::trace_push(rdram, ctx, 0x801B54C8);
    GVDA_CALL(func_801A5538);
    menu_input::field_88::store(rdram, menu_input::address, lwc1(rdram, 0x801B54F4));
    menu_input::field_a0::store(rdram, menu_input::address, -34.0f);
    menu_input::field_ac::store(rdram, menu_input::address, 34.0f);
    menu_input::mode::store(rdram, menu_input::address, 2);
    menu_input::start_toggle::store(rdram, menu_input::address, 0);
    menu_input::previous_copy::store(rdram, menu_input::address, global::data_801b9ba8);
    scene::trace_push(rdram, ctx, 0x801B54D0);
    GVDA_CALL(func_8017E34C);
    scene::trace_pop(rdram, ctx);
    GVDA_CALL(func_801A4468);
    GVDA_CALL(func_8018C7B4);
    call_with(rdram, ctx, fn::func_8018CEA0, {0x801B54E4});
    call_with(rdram, ctx, fn::func_8018D088, {0x801B54EC});
    GVDA_CALL(func_801780B0);
    for (;;) {
        GVDA_CALL(func_801A534C);
    }
}

// Clears the two frame flag words.
GVDA_FUNC(func_801781E0) {
    sw(rdram, global::data_801b9cb4, 0);
    sw(rdram, global::frame_flag_word, 0);
}

// a0 text, a1 vector: a report routine that shows nothing.
GVDA_FUNC(func_801970E8) {}

// Empty routines of the segment.
GVDA_FUNC(func_801A4A48) {}
GVDA_FUNC(func_801A5BC0) {}
GVDA_FUNC(func_801A5BE8) {}
GVDA_FUNC(func_801A6F84) {}

// Gives back its argument: v0 = a0, also kept in its home word at sp+0.
GVDA_FUNC(func_801A5AEC) {
    const uint32_t value = gpr(ctx, reg::a0);
    sw(rdram, gpr(ctx, reg::sp), value);
    set_gpr(ctx, reg::v0, value);
}
