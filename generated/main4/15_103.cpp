// Controller set-up, sound-driver requests and Start-key checks.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t controller_size = 28;
constexpr uint32_t status_entry_size = 4;
constexpr uint32_t pad_entry_size = 6;
constexpr uint16_t button_start = 0x1000;
constexpr uint16_t button_down = 0x0400;
constexpr uint16_t no_key_pressed = 0x8000; // in the s16 at 0x8033C848
constexpr uint32_t last_sequence = global::sequence_slots;
constexpr uint32_t fading_sequence = global::sequence_slots_8032d610;
constexpr uint32_t pressed = 0x12; // u16 of the controller record

uint32_t state_record(uint8_t* rdram) { return lw(rdram, global::player_state_pointer); }

void set_key_flag(uint8_t* rdram, bool none_pressed) {
    const uint16_t flags = lhu(rdram, global::camera_flags_a);
    sh(rdram, global::camera_flags_a, none_pressed ? flags | no_key_pressed : flags & ~no_key_pressed);
}

} // namespace

// Start-up: the controller and save-chip probe, and the first two ports with a controller bound
// to the two controller records.
GVDA_FUNC(func_80248824) {
    controller::status_entry::store(rdram, controller::address, global::status_array_out);
    controller::pad::store(rdram, controller::address, global::pad_data);
    set_gpr(ctx, reg::a0, global::controller_event_queue);
    set_gpr(ctx, reg::a1, global::controller_read_enabled);
    set_gpr(ctx, reg::a2, global::status_array_out);
    GVDA_CALL(osContInit_velkor);
    set_gpr(ctx, reg::a0, global::controller_event_queue);
    GVDA_CALL(osEepromProbe_velkor);
    sb(rdram, global::eeprom_present, static_cast<uint8_t>(gpr(ctx, reg::v0)));
    uint32_t bound = 0;
    for (uint32_t port = 0; port < 4 && bound < 2; ++port) {
        if (lbu(rdram, global::controller_read_enabled) & (1u << port)) {
            const uint32_t record = controller::address + controller_size * bound;
            controller::status_entry::store(rdram, record, global::status_array_out + status_entry_size * port);
            controller::pad::store(rdram, record, global::pad_data + pad_entry_size * port);
            ++bound;
        }
    }
}

// a0 = request bit (1 or 2): ends that sound-driver request and clears its bit.
GVDA_FUNC(func_80248CE8) {
    const uint32_t bit = gpr(ctx, reg::a0);
    if (bit == 1) {
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_803210D4);
    } else if (bit == 2) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 60);
        GVDA_CALL(func_80320EC4);
    }
    sb(rdram, global::active_sound_requests, lbu(rdram, global::active_sound_requests) & ~static_cast<uint8_t>(bit));
}

// a0 = mode, a1 = sequence id, a2 = argument: sets the sound mode and starts the sequence unless
// requests are off or it is the one last started.
GVDA_FUNC(func_80249178) {
    const uint32_t mode = gpr(ctx, reg::a0) & 0xFFFF;
    const uint32_t id = gpr(ctx, reg::a1) & 0xFFFF;
    const int16_t argument = static_cast<int16_t>(gpr(ctx, reg::a2));
    if (lb(rdram, global::stop_counter) != 0 || id == lhu(rdram, last_sequence)) {
        return;
    }
    set_gpr(ctx, reg::a0, lw(rdram, global::transition_record) != 0 ? 7 : mode);
    GVDA_CALL(func_80322230);
    if (!(lb(rdram, global::together_request_id_4) != 0 && id == 4)) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, id);
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(argument)));
        GVDA_CALL(func_803219AC);
        sh(rdram, last_sequence, static_cast<uint16_t>(id));
    }
}

// Starts sequence 0x48E and keeps it in its slot.
GVDA_FUNC(func_80249310) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0x48E);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_803219AC);
    sh(rdram, global::pending_sound, 0x48E);
}

// Fades the sequence of the slot over 600 when one is set.
GVDA_FUNC(func_80249404) {
    const uint16_t id = lhu(rdram, fading_sequence);
    if (id != 0xFFFF) {
        set_gpr(ctx, reg::a0, id);
        set_gpr(ctx, reg::a1, 600);
        GVDA_CALL(func_80321CE4);
    }
}

// v0 = 1 when the Start key may act now.
GVDA_FUNC(func_802496B8) {
    GVDA_CALL(func_802D8C6C);
    const int32_t pending = gpr_s(ctx, reg::v0);
    const bool may = (player::action::load(rdram, state_record(rdram)) & 0x1000u) == 0 && pending < 0 &&
                     lbu(rdram, global::transition_byte) == 0 && lh(rdram, global::transition_kind) == 0 &&
                     (lhu(rdram, lw(rdram, global::main_controller) + pressed) & button_start) != 0;
    set_gpr(ctx, reg::v0, may ? 1 : 0);
}

// a0 = index into the area's condition codes: when the condition fails, an exit request and the
// code as a pending request.
GVDA_FUNC(func_8024983C) {
    const uint8_t code = lbu(rdram, lw(rdram, global::area_record) + 0x34 + gpr(ctx, reg::a0));
    uint32_t condition;
    switch (code) {
    case 0x81: condition = (GVDA_CALL(func_8027A16C), gpr(ctx, reg::v0)) & 0x08; break;
    case 0x82: condition = (GVDA_CALL(func_8027A16C), gpr(ctx, reg::v0)) & 0x04; break;
    case 0x83: condition = (GVDA_CALL(func_8027A16C), gpr(ctx, reg::v0)) & 0x02; break;
    case 0xFF: condition = 1; break;
    default:
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(lh(rdram, global::selector_word) - 1));
        GVDA_CALL(func_8027A1C8);
        condition = gpr(ctx, reg::v0);
        break;
    }
    if (condition == 0) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(-1));
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_8024B798);
        set_gpr(ctx, reg::a0, code);
        GVDA_CALL(func_802D8C88);
    }
}

// Serves the pending mode: mode 2 first resets the area, then every mode is consumed.
GVDA_FUNC(func_8024A124) {
    const uint8_t mode = lbu(rdram, global::warp_request);
    if (mode == 0) {
        return;
    }
    if (mode == 2) {
        set_gpr(ctx, reg::a0, 3);
        GVDA_CALL(func_802495E0);
        GVDA_CALL(func_8027B038);
        set_gpr(ctx, reg::a0, lbu(rdram, global::data_8033b24a));
        GVDA_CALL(func_8027AE44);
    }
    GVDA_CALL(func_80249CD8);
}

// v0 = the area's entry for the floor's surface id 211-255 (253-255 only within 80 of the
// floor), else 0.
GVDA_FUNC(func_8024A7B4) {
    const uint32_t state = state_record(rdram);
    const int32_t k = lh(rdram, player::floor::load(rdram, state)) - 211;
    uint32_t entry = 0;
    if (k >= 0 && k < 45 && (k < 42 || player::pos_y::load(rdram, state) - player::floor_height::load(rdram, state) < 80.0f)) {
        entry = lw(rdram, lw(rdram, global::area_record) + 0x18) + 4 * static_cast<uint32_t>(k);
    }
    set_gpr(ctx, reg::v0, entry);
}

// The down key or the Start key of this frame. v0 = 0.
GVDA_FUNC(func_8024B6CC) {
    const uint16_t keys = lhu(rdram, lw(rdram, global::main_controller) + pressed);
    if (keys & button_down) {
        set_key_flag(rdram, false);
        GVDA_CALL(func_8024B3E4);
    } else if (keys & button_start) {
        set_key_flag(rdram, false);
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_80248CE8);
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_80249764);
    } else {
        set_key_flag(rdram, true);
    }
    set_gpr(ctx, reg::v0, 0);
}

// a0 = code, a1 = argument of the pending request.
GVDA_FUNC(func_8024B798) {
    sh(rdram, global::mode_timer, static_cast<uint16_t>(gpr(ctx, reg::a0)));
    sw(rdram, global::mode_routine, gpr(ctx, reg::a1));
}
