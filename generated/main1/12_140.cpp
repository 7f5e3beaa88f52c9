// Matrix, glyph and two-digit number emitters and the digit converter.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

constexpr uint32_t glyph_table = 0x020077E8; // segmented
constexpr uint32_t glyph_list = 0x02011CC8;  // segmented
constexpr uint32_t drawn_number = 0x803613F4; // s32
constexpr uint32_t position_advance = 0x8033140E; // u8
constexpr uint32_t digit_advance = 0x80331370;    // u8 x 10

uint32_t physical(uint32_t address) { return address & 0x1FFFFFFF; }

// func_802D7070: a translation matrix command (mode 2) for x.
void translate(uint8_t* rdram, velkor_context* ctx, float x) {
    call_fn(rdram, ctx, fn::func_802D7070, 2, f32_to_bits(x), f32_to_bits(0.0f), f32_to_bits(0.0f));
}

void glyph(uint8_t* rdram, velkor_context* ctx, int32_t number) {
    call_fn(rdram, ctx, fn::func_802D75DC, static_cast<uint32_t>(number));
}

} // namespace

// Appends a matrix command (mode a0: 1 push, 2 load) for the matrix of the four parameters a1..[sp+0x10].
GVDA_FUNC(func_802D7174) {
    const int8_t mode = static_cast<int8_t>(gpr(ctx, reg::a0));
    const uint32_t p1 = gpr(ctx, reg::a1), p2 = gpr(ctx, reg::a2), p3 = gpr(ctx, reg::a3);
    const uint32_t p4 = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 0x20);
    const uint32_t m = call_fn(rdram, ctx, fn::func_80278F2C, 64);
    if (m == 0) {
        return;
    }
    sw(rdram, frame.outgoing_arg(0), p4);
    call_fn(rdram, ctx, fn::func_80325874, m, p1, p2, p3);
    if (mode == 1) {
        append_command(rdram, 0x01040040, physical(m));
    } else if (mode == 2) {
        append_command(rdram, 0x01000040, physical(m));
    }
}

// Appends the commands that draw glyph a0 of the glyph table.
GVDA_FUNC(func_802D75DC) {
    const uint32_t number = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t table = call_fn(rdram, ctx, fn::func_80277F50, glyph_table);
    const uint32_t texture = call_fn(rdram, ctx, fn::func_80277F50, lw(rdram, table + 4 * number));
    append_command(rdram, 0xE7000000, 0);
    append_command(rdram, 0xFD700000, physical(texture));
    append_command(rdram, 0x06000000, glyph_list);
}

// Digit bytes of a0 (below 1000) at a1, most significant first, ended by 0xFF.
GVDA_FUNC(func_802D8B34) {
    const int32_t n = gpr_s(ctx, reg::a0);
    uint32_t out = gpr(ctx, reg::a1);
    if (n >= 1000) {
        sb(rdram, out, 0);
        sb(rdram, out + 1, 0xFF);
        return;
    }
    const int32_t h = n / 100;
    const int32_t t = (n - 100 * h) / 10;
    const int32_t o = n - 100 * h - 10 * t;
    if (h != 0) {
        sb(rdram, out++, static_cast<uint8_t>(h));
    }
    if (t != 0 || h != 0) {
        sb(rdram, out++, static_cast<uint8_t>(t));
    }
    sb(rdram, out++, static_cast<uint8_t>(o));
    sb(rdram, out, 0xFF);
}

// Draws the number at 0x803613F4 (up to two digits) glyph by glyph: a0 = s8 position state,
// a1 = s16 glyph counter.
GVDA_FUNC(func_802D944C) {
    const uint32_t position = gpr(ctx, reg::a0), counter = gpr(ctx, reg::a1);
    const int32_t number = lw_s(rdram, drawn_number);
    const int8_t tens = static_cast<int8_t>(number / 10);
    const int32_t ones = number - 10 * tens;
    const uint32_t advance = lbu(rdram, position_advance);
    auto p = [&] { return lb(rdram, position); };
    auto count = [&] {
        sh(rdram, counter, static_cast<uint16_t>(lh(rdram, counter) + 1));
        sb(rdram, position, 1);
    };
    if (tens != 0) {
        if (p() != 1) {
            translate(rdram, ctx, static_cast<float>(static_cast<int32_t>(advance) * p()));
        }
        glyph(rdram, ctx, tens);
        translate(rdram, ctx, static_cast<float>(lbu(rdram, digit_advance + static_cast<uint32_t>(tens))));
        count();
    }
    if (p() != 1) {
        translate(rdram, ctx, static_cast<float>(static_cast<int32_t>(advance) * (p() - 1)));
    }
    glyph(rdram, ctx, ones);
    translate(rdram, ctx, static_cast<float>(lbu(rdram, digit_advance + static_cast<uint32_t>(ones))));
    count();
}
