// Scrolling text lines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

constexpr uint32_t first_line = g::debug_text_list;   // 0x80361290
constexpr uint32_t second_line = g::debug_text_list_2; // 0x803612A0
constexpr uint32_t frame_parity = g::debug_flags;     // word at 0x8033D260
constexpr uint32_t out_of_range_text = 0x80337EA8;

using done = Field<int16_t, 0x0>;
using line_x = Field<int16_t, 0x2>;
using line_y = Field<int16_t, 0x4>;
using lowest = Field<int16_t, 0x6>;
using highest = Field<int16_t, 0x8>;
using step = Field<int16_t, 0xA>;

uint32_t s(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

// Prints the line a0 with the text a1 and value a2 and moves it by its step; once it
// has left its range, prints the out-of-range text once.
GVDA_FUNC(func_802CA460) {
    const uint32_t line = gpr(ctx, reg::a0), text = gpr(ctx, reg::a1), value = gpr(ctx, reg::a2);
    if (done::load(rdram, line) != 0) {
        return;
    }
    const int16_t y = line_y::load(rdram, line);
    if (y < lowest::load(rdram, line) || highest::load(rdram, line) < y) {
        call(rdram, ctx, GVDA_SLOT(func_802D6554), {s(line_x::load(rdram, line)), s(y), out_of_range_text});
        done::store(rdram, line, static_cast<int16_t>(done::load(rdram, line) + 1));
    } else {
        call(rdram, ctx, GVDA_SLOT(func_802D62D8), {s(line_x::load(rdram, line)), s(y), text, value});
        line_y::store(rdram, line, static_cast<int16_t>(line_y::load(rdram, line) + step::load(rdram, line)));
    }
}

// Shifts the first line by a0 and a1 steps.
GVDA_FUNC(func_802CA51C) {
    const int32_t dx = gpr_s(ctx, reg::a0), steps = gpr_s(ctx, reg::a1);
    line_x::store(rdram, first_line, static_cast<int16_t>(line_x::load(rdram, first_line) + dx));
    line_y::store(rdram, first_line, static_cast<int16_t>(line_y::load(rdram, first_line) + step::load(rdram, first_line) * steps));
}

// The first line, on odd frames.
GVDA_FUNC(func_802CA680) {
    if ((lw(rdram, frame_parity) & 1) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_802CA460), {first_line, gpr(ctx, reg::a0), gpr(ctx, reg::a1)});
    }
}

// Two lines of routine 1.
GVDA_FUNC(func_802CA94C) {
    call(rdram, ctx, GVDA_SLOT(func_802CA680), {0x80337F28, 0});
    call(rdram, ctx, GVDA_SLOT(func_802CA680), {0x80337F34, s(lh(rdram, g::toggle_state))});
}

// The lines of routine 5.
GVDA_FUNC(func_802CAAA8) {
    call(rdram, ctx, GVDA_SLOT(func_802CA680), {0x80337F50, 0});
    call(rdram, ctx, GVDA_SLOT(func_802CA990), {0x80330E64});
}

// Resets the printed values and both lines.
GVDA_FUNC(func_802CAC20) {
    sw(rdram, g::data_8033d264, 0);
    sw(rdram, g::data_8033d26c, 0);
    sw(rdram, g::step_2, 0);
    sb(rdram, g::data_80330e9c, 0);
    sh(rdram, g::s16_values, 0);
    sh(rdram, g::selection_number, 0);
    {
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), 200);
        sw(rdram, frame.outgoing_arg(1), s(-15));
        call(rdram, ctx, GVDA_SLOT(func_802CA418), {first_line, 20, 185, 40});
        sw(rdram, frame.outgoing_arg(0), 150);
        sw(rdram, frame.outgoing_arg(1), 15);
        call(rdram, ctx, GVDA_SLOT(func_802CA418), {second_line, 180, 30, 0});
    }
    GVDA_CALL(func_802CAAE4);
}

// Per frame: the lines of the selected routine, then the printed values.
GVDA_FUNC(func_802CB0C0) {
    if (lw(rdram, g::reference_object) != 0) {
        switch (lb(rdram, g::debug_text_suppress)) {
        case 1: GVDA_CALL(func_802CA918); break;
        case 4: GVDA_CALL(func_802CAA6C); break;
        case 5: GVDA_CALL(func_802CAAA8); break;
        default: break;
        }
    }
    call(rdram, ctx, GVDA_SLOT(func_802CA618), {0x80337F5C, lw(rdram, g::step_2)});
    if (lw(rdram, g::data_8033d264) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_802CA568), {0x80337F64, lw(rdram, g::data_8033d264)});
    }
    if (lw(rdram, g::data_8033d26c) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_802CA568), {0x80337F70, lw(rdram, g::data_8033d26c)});
    }
}
