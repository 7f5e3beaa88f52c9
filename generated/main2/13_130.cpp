// Follow-state flags, reset and follow-record set-up.
#include "13_131.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

constexpr uint32_t second_subject_pointer = 0x8032DF64; // record Q
constexpr uint32_t follow_value_word = g::view_transition_frames;

// The owner X of a follow record (a node of the scene graph).
using owner_number = Field<uint32_t, 0x18>; // a number before the build, the record after
constexpr uint32_t owner_second = 0x1C;     // f32[3]
constexpr uint32_t owner_first = 0x28;      // f32[3]
using owner_word_28 = Field<uint32_t, 0x28>;
using owner_word_2c = Field<uint32_t, 0x2C>;
using owner_word_30 = Field<uint32_t, 0x30>;
using owner_angle = Field<int16_t, 0x3A>;

constexpr uint32_t record_size = 108;

void zero_s16(uint8_t* rdram, std::initializer_list<uint32_t> at) {
    for (uint32_t a : at) {
        sh(rdram, a, 0);
    }
}
void zero_words(uint8_t* rdram, std::initializer_list<uint32_t> at) {
    for (uint32_t a : at) {
        sw(rdram, a, 0);
    }
}
void zero_bytes(uint8_t* rdram, uint32_t at, uint32_t count) {
    for (uint32_t i = 0; i < count; i += 4) {
        sw(rdram, at + i, 0);
    }
}

} // namespace

// Sets follow flags 0x0C00 and the follow value a1 (s16) unless bit 0x4 blocks it.
GVDA_FUNC(func_8028603C) {
    home_a0(rdram, ctx);
    if ((lhu(rdram, flags) & 0x4) != 0) {
        return;
    }
    or_s16(rdram, flags, 0x0C00);
    sw(rdram, follow_value_word, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a1)))));
}

// Resets the whole follow state to the follow record a0.
GVDA_FUNC(func_80286F68) {
    const uint32_t x = gpr(ctx, reg::a0);
    sw(rdram, follow_record_pointer, x);
    sh(rdram, 0x8033C688, 0);
    sw(rdram, mode_flags, 0);
    sh(rdram, sequence_count, 0);
    sh(rdram, 0x8033CA5A, 0);
    zero_bytes(rdram, 0x8033CBC8, 8);
    zero_bytes(rdram, g::sequence_object_link, 16);
    sh(rdram, 0x8033C68E, 0);
    copy3(rdram, ctx, g::subject_position_last_frame, subject(rdram) + subject_position);
    sw(rdram, follow_value_word, 0);
    sw(rdram, 0x8032DF2C, 0xFFFFFFFF);
    sw(rdram, 0x8032DF28, 0xFFFFFFFF);
    sh(rdram, mode_flags, 0);
    or_s16(rdram, mode_flags, 0x0800);
    zero_s16(rdram, {0x8033C686, flags, 0x8033C68A, 0x8033C68C});
    sw(rdram, 0x8033C770, 0);
    sh(rdram, 0x8033C774, 0);
    sw(rdram, 0x8033C75C, 0);
    zero_s16(rdram, {0x8033C760, 0x8033C75A});
    zero_words(rdram, {0x8033C77C, 0x8033C780, 0x8033C764});
    zero_bytes(rdram, 0x8033C768, 8);
    zero_s16(rdram, {0x8033C776, 0x8033C778});
    sb(rdram, x + 0x64, 0);
    const uint32_t pp = subject(rdram), q = lw(rdram, second_subject_pointer);
    zero_s16(rdram, {pp + 0x16, pp + 0x18, q + 0x16, q + 0x18, pp + 0x1E});
    sw(rdram, pp + 0x20, 0);
    zero_s16(rdram, {0x8033C6EA, 0x8033C6EC, 0x8033C6EE, 0x8033C704, 0x8033C706, 0x8033C708});
    zero_words(rdram, {0x8033C6F8, 0x8033C6FC, 0x8033C700, 0x8033C750});
    call(rdram, ctx, GVDA_SLOT(func_8029AB94), {2});
    swc1(rdram, follow_value, 45.0f);
    zero_bytes(rdram, 0x8033C5A8, 8);
    sw(rdram, 0x8033C5B0, 0);
    sh(rdram, 0x8033C5B4, 0);
    sb(rdram, 0x8032DF50, 0);
    sb(rdram, 0x8032DF54, 0);
    zero_words(rdram, {0x8033C67C, 0x8033C680});
}

// Builds the follow record of X (a0) in the pool a1.
GVDA_FUNC(func_80287BE0) {
    const uint32_t owner = gpr(ctx, reg::a0);
    const uint32_t pool = gpr(ctx, reg::a1);
    const int16_t k = static_cast<int16_t>(owner_number::load(rdram, owner));
    const uint32_t n = call(rdram, ctx, GVDA_SLOT(func_80278AB8), {pool, record_size});
    owner_number::store(rdram, owner, n);
    if (n == 0) {
        return; // an exhausted pool gives no record to fill
    }
    sb(rdram, n, static_cast<uint8_t>(k));
    sb(rdram, n + 0x01, static_cast<uint8_t>(k));
    sb(rdram, n + 0x30, 0);
    sb(rdram, n + 0x64, 0);
    sw(rdram, n + 0x28, owner_word_28::load(rdram, owner));
    sw(rdram, n + 0x68, owner_word_2c::load(rdram, owner));
    sw(rdram, n + 0x2C, owner_word_30::load(rdram, owner));
    sh(rdram, n + 0x02, 0);
    copy3(rdram, ctx, n + second_point, owner + owner_second);
    copy3(rdram, ctx, n + first_point, owner + owner_first);
}

// Refreshes X (a0) from the follow state.
GVDA_FUNC(func_80287CB8) {
    const uint32_t owner = gpr(ctx, reg::a0);
    owner_angle::store(rdram, owner, lh(rdram, g::data_8033c712));
    copy3(rdram, ctx, owner + owner_second, g::camera_position);
    copy3(rdram, ctx, owner + owner_first, g::camera_focus);
    call(rdram, ctx, GVDA_SLOT(func_802879EC), {owner});
}

// Node callback: a0 0 builds the follow record of X (a1) in the pool a2, 1 refreshes X.
GVDA_FUNC(func_80287D30) {
    const uint32_t kind = gpr(ctx, reg::a0);
    const uint32_t owner = gpr(ctx, reg::a1);
    const uint32_t pool = gpr(ctx, reg::a2);
    if (kind == 0) {
        call(rdram, ctx, GVDA_SLOT(func_80287BE0), {owner, pool});
    } else if (kind == 1) {
        call(rdram, ctx, GVDA_SLOT(func_80287CB8), {owner});
    }
    result(ctx, 0);
}

// Empty routine.
GVDA_FUNC(func_80287DD4) { home_a0(rdram, ctx); }

// a0 = the position of the object a1.
GVDA_FUNC(func_80287E28) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a1);
    sw(rdram, out, lw(rdram, object::pos_x::at(o)));
    sw(rdram, out + 4, lw(rdram, object::pos_y::at(o)));
    sw(rdram, out + 8, lw(rdram, object::pos_z::at(o)));
}
