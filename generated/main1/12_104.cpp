// Game-thread set-up, sound toggles, sequence-slot resets and two update-mode handlers.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t segment_17_block = 0x8033B060; // 0x4000 bytes from the main pool
constexpr uint32_t channel_mask = 890;
constexpr uint32_t camera_routine = 0xFFFFFFFF; // mode routine word: the camera routine

void call2(uint8_t* rdram, velkor_context* ctx, fn::Id id, uint32_t a0, uint32_t a1) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    callee_slots[id](rdram, ctx);
}

// Takes a left main-pool block of `size` bytes for base-address entry `segment` and
// prepares the ROM-table record `record` over ROM address `rom` in it.
void load_table_block(uint8_t* rdram, velkor_context* ctx, uint32_t size, uint32_t block_word, uint32_t segment,
                      uint32_t record, uint32_t rom) {
    call2(rdram, ctx, fn::func_80278120, size, 0);
    sw(rdram, block_word, gpr(ctx, reg::v0));
    call2(rdram, ctx, fn::func_80277EE0, segment, lw(rdram, block_word));
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, rom);
    set_gpr(ctx, reg::a2, lw(rdram, block_word));
    GVDA_CALL(func_80279028);
}

void empty_sequence_slots(uint8_t* rdram) {
    sh(rdram, global::sequence_slots, 0xFFFF);
    sh(rdram, global::pending_sound, 0xFFFF);
    sh(rdram, global::sequence_slots_8032d610, 0xFFFF);
}

uint32_t low_half_signed(uint32_t value) { return static_cast<uint32_t>(static_cast<int16_t>(value)); }

void clear_camera_flag(uint8_t* rdram) {
    sh(rdram, global::camera_flags_a, lhu(rdram, global::camera_flags_a) & 0x7FFF);
}

} // namespace

// First set-up step of the game thread: frame-end queues, framebuffers and the first
// data segments.
GVDA_FUNC(func_80248964) {
    call2(rdram, ctx, fn::func_80277EE0, 0, 0x80000000);
    set_gpr(ctx, reg::a2, 1);
    call2(rdram, ctx, fn::osCreateMesgQueue_velkor, global::console_message_queue_8033b028, global::data_8033b044);
    set_gpr(ctx, reg::a2, 1);
    call2(rdram, ctx, fn::osCreateMesgQueue_velkor, global::console_message_queue, global::data_8033b040);
    sw(rdram, global::address_depth_buffer, 1024);
    sw(rdram, global::colour_framebuffers + 0, 0x8038F800 & 0x1FFFFFFF);
    sw(rdram, global::colour_framebuffers + 4, 0x803B5000 & 0x1FFFFFFF);
    sw(rdram, global::colour_framebuffers + 8, 0x803DA800 & 0x1FFFFFFF);
    load_table_block(rdram, ctx, 0x4000, segment_17_block, 17, global::data_8033b080, 0x004EC000);
    load_table_block(rdram, ctx, 2048, global::address_2048_byte_block, 24, global::data_8033b090, 0x00579C20);
    set_gpr(ctx, reg::a2, 0x00108A40);
    set_gpr(ctx, reg::a3, 0);
    call2(rdram, ctx, fn::func_8027868C, 16, 0x00108A10);
    set_gpr(ctx, reg::a2, 0x00114750);
    call2(rdram, ctx, fn::func_802787D8, 2, 0x00108A40);
}

// Switches the channel flags of mask 890 on, once.
GVDA_FUNC(func_80248D78) {
    if (lbu(rdram, global::toggle_byte) == 0) {
        sb(rdram, global::toggle_byte, 1);
        call2(rdram, ctx, fn::func_8032174C, 2, channel_mask);
    }
}

// Switches the channel flags of mask 890 off, once.
GVDA_FUNC(func_80248DC0) {
    if (lbu(rdram, global::toggle_byte) == 1) {
        sb(rdram, global::toggle_byte, 0);
        call2(rdram, ctx, fn::func_8032180C, 2, channel_mask);
    }
}

// Hands the low half of a0 to the sequence routine, then empties the sequence slots.
GVDA_FUNC(func_8024922C) {
    set_gpr(ctx, reg::a0, low_half_signed(gpr(ctx, reg::a0)));
    GVDA_CALL(func_80321F9C);
    empty_sequence_slots(rdram);
}

// Stops player 0 with the low half of a0, then empties the sequence slots.
GVDA_FUNC(func_8024927C) {
    call2(rdram, ctx, fn::func_80320678, 0, low_half_signed(gpr(ctx, reg::a0)));
    empty_sequence_slots(rdram);
}

GVDA_FUNC(func_802494D8) { GVDA_CALL(func_8031FD84); }

// Selects update mode 4 with value a0.
GVDA_FUNC(func_8024978C) {
    sh(rdram, global::interaction_mode, 4);
    sh(rdram, global::data_8033b23a, 0);
    sh(rdram, global::data_8033b250, static_cast<uint16_t>(gpr(ctx, reg::a0)));
}

// Update mode 2.
GVDA_FUNC(func_8024B5D4) {
    const int16_t choice = lh(rdram, global::halves);
    if (choice == 0) {
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_802DA810);
    } else if (choice == 1) {
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_80248CE8);
        clear_camera_flag(rdram);
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_80249764);
    } else {
        if (lbu(rdram, global::data_8032d58c) != 0) {
            call2(rdram, ctx, fn::func_802497B8, static_cast<uint32_t>(-9), 1);
        } else {
            set_gpr(ctx, reg::a2, 31);
            set_gpr(ctx, reg::a3, 0);
            call2(rdram, ctx, fn::func_8024A700, 6, 1);
            call2(rdram, ctx, fn::func_802497B8, 0, 0);
            sh(rdram, global::transition_flag, 0);
        }
        clear_camera_flag(rdram);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Update mode 3: runs the mode routine and counts the mode timer down.
GVDA_FUNC(func_8024B7C0) {
    const uint32_t routine = lw(rdram, global::mode_routine);
    if (routine == camera_routine) {
        set_gpr(ctx, reg::a0, lw(rdram, lw(rdram, global::area_record) + 0x24));
        GVDA_CALL(func_802868F8);
    } else if (routine != 0) {
        set_gpr(ctx, reg::a0, global::mode_timer);
        call_indirect(rdram, ctx, routine);
    }
    const int16_t timer = lh(rdram, global::mode_timer);
    if (timer > 0) {
        sh(rdram, global::mode_timer, static_cast<uint16_t>(timer - 1));
    }
    if (lh(rdram, global::mode_timer) == 0) {
        sw(rdram, global::mode_routine, 0);
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_80249764);
    }
    set_gpr(ctx, reg::v0, 0);
}
