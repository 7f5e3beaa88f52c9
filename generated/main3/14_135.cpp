// Camera update, mode dispatch and mode transitions.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_136.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera;

namespace {

// Updates one camera record per frame and starts timed moves from one mode to another. The frame
// routine first keeps last frame's target status, then reloads the record from the saved globals,
// gathers input, and runs either a running sequence or the routine of the current mode. Finishing
// calls and requests to change the view come last. func_80286188 writes a new mode to both the
// record and the saved globals and fills a "from" and a "to" record for the move. Much of the work
// passes through callee slots, and the two flag words carry one-time requests between steps.
constexpr uint32_t mode_table = 0x8032DFA8;    // u32 routine per mode number
constexpr uint32_t flash_count = 0x8032DF58;   // u8
constexpr uint32_t shake_extra_speed = global::shake_extra_speed; // u32 at 0x8033C744
constexpr uint32_t shake_eased = global::smoothing_factors_themselves_eased; // u32 at 0x8033C748
// Compared with the target's whole first word, not used as a mask.
constexpr uint32_t target_flags_strong = 0x010208B8;
constexpr uint32_t input_bits_mode_change = 0x200000;

using saved_default_mode = Field<uint8_t, 0x01>; // at camera_saved_mode + 1

uint16_t pressed(uint8_t* rdram) { return controller::buttons_pressed::load(rdram, lw(rdram, global::main_controller)); }

int32_t menu_choice(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_80288624);
    return gpr_s(ctx, reg::v0);
}

// Sets a0 afresh on each use, since an earlier call may have overwritten it.
void call_with(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, uint32_t cam) {
    set_gpr(ctx, reg::a0, cam);
    slot(rdram, ctx);
}

void subtract(uint8_t* rdram, velkor_context* ctx, uint32_t v, uint32_t from) {
    set_gpr(ctx, reg::a0, v);
    set_gpr(ctx, reg::a1, from);
    GVDA_CALL(func_80287DE8);
}

// Distance, pitch and yaw of a transition record from its focus to its position.
void measure_record(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t record) {
    // A record is 32 bytes: focus at +0x00, position at +0x0C, distance at +0x18, then the 16-bit
    // pitch and yaw.
    measure(rdram, ctx, frame, record, record + 0x0C, record + 0x18, record + 0x1C, record + 0x1E);
}

} // namespace

// One frame of the camera record a0.
GVDA_FUNC(func_802868F8) {
    const uint32_t cam = gpr(ctx, reg::a0);
    sw(rdram, global::active_camera, cam);
    call_with(rdram, ctx, callee_slots[fn::func_80288E68], cam);

    // While a sequence runs, neither the button nor the menu choice is looked at here.
    if (records::camera::sequence::load(rdram, cam) == 0) {
        if (menu_choice(rdram, ctx) == 1 && (pressed(rdram) & 0x10) != 0) {
            set_gpr(ctx, reg::a0, 0);
            GVDA_CALL(func_80288718);
            // Swaps between two choices: an answer of 2 is followed by 1, and any other answer by
            // 2.
            set_gpr(ctx, reg::a0, gpr_s(ctx, reg::v0) == 2 ? 1 : 2);
            GVDA_CALL(func_80288718);
        }
        GVDA_CALL(func_8028B954);
    }

    // Bit 0x4 is up only in a frame that found request 0x800 pending. That request is cleared
    // after the call, so the called routine still sees it.
    sh(rdram, flags_b, lhu(rdram, flags_b) & ~0x4);
    if ((lhu(rdram, flags_a) & 0x800) != 0) {
        call_with(rdram, ctx, callee_slots[fn::func_8028724C], cam);
        sh(rdram, flags_a, lhu(rdram, flags_a) & ~0x800);
        sh(rdram, flags_b, lhu(rdram, flags_b) | 0x4);
    }

    const uint32_t status = global::camera_target_status, prev = global::camera_target_status_prev;
    // Copied before func_8028FC9C receives the status address, so the previous record keeps the
    // values from before that call. The two layouts differ: the halfword at +0x10 goes to +0x14
    // and the word at +0x14 goes to +0x10, so one block copy would mix them up.
    sw(rdram, prev + 0x00, lw(rdram, status + 0x00));
    sw(rdram, prev + 0x04, lw(rdram, status + 0x04));
    sh(rdram, prev + 0x08, lhu(rdram, status + 0x08));
    sw(rdram, prev + 0x0C, lw(rdram, status + 0x0C));
    sh(rdram, prev + 0x14, lhu(rdram, status + 0x10));
    sw(rdram, prev + 0x10, lw(rdram, status + 0x14));
    set_gpr(ctx, reg::a0, status);
    GVDA_CALL(func_8028FC9C);

    // Stays 1 until the mode routine and the finishing calls are done. There is no return in
    // between, so it is cleared on every path.
    sh(rdram, global::camera_updating, 1);
    // From here the record is rebuilt from the saved globals. A change made only to the record's
    // position, focus, yaws or modes before this point is lost.
    copy_vector(rdram, ctx, cam + 0x10, global::camera_saved_position);
    copy_vector(rdram, ctx, cam + 0x04, global::camera_saved_focus);
    records::camera::yaw::store(rdram, cam, lh(rdram, global::camera_saved_yaw));
    records::camera::next_yaw::store(rdram, cam, lh(rdram, global::camera_saved_next_yaw));
    records::camera::mode::store(rdram, cam, lbu(rdram, global::camera_saved_mode));
    records::camera::default_mode::store(rdram, cam, saved_default_mode::load(rdram, global::camera_saved_mode));

    call_with(rdram, ctx, callee_slots[fn::func_8028EEB0], cam);
    call_with(rdram, ctx, callee_slots[fn::func_80287DD4], cam);
    const uint32_t pad = lw(rdram, global::main_controller);
    // The old bits go in and the result replaces the whole word, so a pending mode-change bit
    // lasts only if this call keeps it.
    set_gpr(ctx, reg::a0, lw(rdram, global::camera_input_bits));
    set_gpr(ctx, reg::a1, controller::buttons_pressed::load(rdram, pad));
    set_gpr(ctx, reg::a2, controller::buttons_held::load(rdram, pad));
    GVDA_CALL(func_80288CE4);
    sw(rdram, global::camera_input_bits, gpr(ctx, reg::v0));

    if (records::camera::sequence::load(rdram, cam) != 0) {
        sh(rdram, global::camera_view_angle, 0);
        call_with(rdram, ctx, callee_slots[fn::func_802994E8], cam);
        // Starting from 0 here gives a flash that follows the sequence its full length.
        sb(rdram, flash_count, 0);
    } else if (lbu(rdram, global::camera_flash_on) != 0 && lbu(rdram, flash_count) < 8) {
        // A flash lasts eight of these updates: the count goes from 0 to 8, and the eighth step
        // switches the flag off and resets the count.
        sb(rdram, flash_count, static_cast<uint8_t>(lbu(rdram, flash_count) + 1));
        if (lbu(rdram, flash_count) > 7) {
            sb(rdram, global::camera_flash_on, 0);
            sb(rdram, flash_count, 0);
        }
    }

    // The field is read again because the sequence call may have ended the sequence. In that case
    // the mode routine still runs in the same frame.
    if (records::camera::sequence::load(rdram, cam) == 0) {
        sh(rdram, global::camera_view_angle, 1024);
        const uint8_t mode = records::camera::mode::load(rdram, cam);
        set_gpr(ctx, reg::a0, cam);
        // With bit 0 set, modes without a case fall back to func_80284D38. In the other table a
        // mode without a case, such as 5, runs nothing.
        if ((lhu(rdram, global::camera_alt_modes) & 1) != 0) {
            switch (mode) {
            case 3: GVDA_CALL(func_802839E4); break;
            case 6: GVDA_CALL(func_80285D20); break;
            case 8: GVDA_CALL(func_80283A34); break;
            case 10: GVDA_CALL(func_80285F60); break;
            default: GVDA_CALL(func_80284D38); break;
            }
        } else {
            switch (mode) {
            case 1: GVDA_CALL(func_8028146C); break;
            case 2: GVDA_CALL(func_802817FC); break;
            case 3: GVDA_CALL(func_802839E4); break;
            case 4:
            case 16: GVDA_CALL(func_80284CFC); break;
            case 6: GVDA_CALL(func_80285D20); break;
            case 8: GVDA_CALL(func_80283A34); break;
            case 9: GVDA_CALL(func_802851DC); break;
            case 10: GVDA_CALL(func_80285F60); break;
            case 11: GVDA_CALL(func_80282C3C); break;
            case 12: GVDA_CALL(func_80282C7C); break;
            case 13: GVDA_CALL(func_80282CE0); break;
            case 14: GVDA_CALL(func_80281588); break;
            case 17: GVDA_CALL(func_802850AC); break;
            default: break;
            }
        }
    }

    call_with(rdram, ctx, callee_slots[fn::func_8028C2C8], cam);
    // The low byte of the result moves to a1 before the next call can overwrite v0.
    set_gpr(ctx, reg::a1, static_cast<uint8_t>(gpr(ctx, reg::v0)));
    set_gpr(ctx, reg::a0, cam);
    GVDA_CALL(func_8028C13C);
    call_with(rdram, ctx, callee_slots[fn::func_80287DC0], cam);
    sh(rdram, global::camera_updating, 0);

    if (lh(rdram, global::level_number) == 6) {
        // Level 6 has its own reaction and skips the yaw reset and the mode-change bit. The button
        // is tested first, so the menu is queried only after a press.
        if ((pressed(rdram) & 0x10) != 0 && menu_choice(rdram, ctx) == 2) {
            GVDA_CALL(func_8028B8EC);
        }
    } else {
        const bool requested = records::camera::sequence::load(rdram, cam) == 0 && (pressed(rdram) & 0x10) != 0 &&
                               menu_choice(rdram, ctx) == 2;
        if (requested || (lhu(rdram, flags_a) & 0x40) != 0 || lw(rdram, target(rdram)) == target_flags_strong) {
            if (requested) {
                // The bit is set before the call so that the callee can see it. If it is still set
                // in a later frame without a trigger, the last branch repeats the call and clears
                // it.
                sw(rdram, global::camera_input_bits, lw(rdram, global::camera_input_bits) | input_bits_mode_change);
                call_with(rdram, ctx, callee_slots[fn::func_8028B920], cam);
            }
            sw(rdram, shake_extra_speed, 0);
            sw(rdram, shake_eased, 0);
            // All three triggers stop the extra shake and give both yaws the same angle, computed
            // from the focus and position globals.
            set_gpr(ctx, reg::a0, global::camera_focus);
            set_gpr(ctx, reg::a1, global::camera_position);
            GVDA_CALL(func_8028AAD8);
            records::camera::next_yaw::store(rdram, cam, static_cast<int16_t>(gpr(ctx, reg::v0)));
            records::camera::yaw::store(rdram, cam, records::camera::next_yaw::load(rdram, cam));
            sh(rdram, flags_a, lhu(rdram, flags_a) & ~0x40);
        } else if ((lw(rdram, global::camera_input_bits) & input_bits_mode_change) != 0) {
            call_with(rdram, ctx, callee_slots[fn::func_8028B920], cam);
            sw(rdram, global::camera_input_bits, lw(rdram, global::camera_input_bits) & ~input_bits_mode_change);
        }
    }

    call_with(rdram, ctx, callee_slots[fn::func_80286420], cam);
    // Stored at the very end, so the next frame can compare the target's flags with this frame's.
    sw(rdram, global::camera_target_flags_prev, lw(rdram, target(rdram)));
}

// Starts a transition of the camera a0 to mode a1 (0: mode 4, -1: back) over a2 frames.
GVDA_FUNC(func_80286188) {
    const uint32_t cam = gpr(ctx, reg::a0);
    int32_t mode = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int16_t frames = static_cast<int16_t>(gpr(ctx, reg::a2));
    // Leaves before anything is written, so the running mode and any transition stay as they are.
    if (mode == 8 && lw(rdram, global::place_code) == 577) {
        return;
    }
    StackFrame frame(ctx, 0x28);
    // Keeps the high byte and bit 0x2 and drops the other low bits, including the 0x40 request:
    // 0x0842 becomes 0x0902.
    sh(rdram, flags_a, (lhu(rdram, flags_a) & 0xFF02) | 0x100);
    if (mode == 0) {
        mode = 4;
    }
    sh(rdram, yaw_offset, 0);
    sh(rdram, offset_a, 0);
    sh(rdram, offset_b, 0);
    sh(rdram, global::camera_roll_direction, 0);
    if (mode == -1) {
        // Must be read before the previous mode is overwritten below. With mode 4 current and 8
        // previous, -1 selects 8 and stores 4 as previous, so a second -1 goes back to 4.
        mode = lh(rdram, global::camera_prev_mode);
    }
    sh(rdram, global::camera_mode, static_cast<uint16_t>(mode));
    // Uses the record's mode before the new one replaces it.
    sh(rdram, global::camera_prev_mode, records::camera::mode::load(rdram, cam));
    sh(rdram, global::camera_transition_frames, static_cast<uint16_t>(frames));
    sh(rdram, global::camera_transition_frame, 1);
    records::camera::mode::store(rdram, cam, static_cast<uint8_t>(mode));
    // The frame routine reloads the mode from this global, so writing the record alone would not
    // last.
    sb(rdram, global::camera_saved_mode, records::camera::mode::load(rdram, cam));

    const uint32_t to = global::camera_transition_to, from = global::camera_transition_from;
    copy_vector(rdram, ctx, to, cam + 0x04);
    copy_vector(rdram, ctx, to + 0x0C, cam + 0x10);
    // The mode routine gets both vectors after this step, taken against the target's position.
    subtract(rdram, ctx, to, target_position(rdram));
    subtract(rdram, ctx, to + 0x0C, target_position(rdram));
    set_gpr(ctx, reg::a0, cam);
    set_gpr(ctx, reg::a1, to);
    set_gpr(ctx, reg::a2, to + 0x0C);
    // The table holds one 4-byte address per mode: mode 8 reads 0x8032DFA8 + 32 = 0x8032DFC8.
    call_indirect(rdram, ctx, lw(rdram, mode_table + 4 * static_cast<uint32_t>(mode)));
    // Saved at once, because the calls that follow may overwrite v0.
    sh(rdram, global::camera_transition_yaw, static_cast<uint16_t>(gpr(ctx, reg::v0)));
    // Repeated because the mode routine received the addresses of both vectors and may have
    // rewritten them.
    subtract(rdram, ctx, to, target_position(rdram));
    subtract(rdram, ctx, to + 0x0C, target_position(rdram));

    // The starting end comes from the view globals, not from the record. It is treated like the
    // other end, so the two can be measured in the same way.
    copy_vector(rdram, ctx, from, global::camera_view_focus);
    copy_vector(rdram, ctx, from + 0x0C, global::camera_view_position);
    subtract(rdram, ctx, from, target_position(rdram));
    subtract(rdram, ctx, from + 0x0C, target_position(rdram));
    measure_record(rdram, ctx, frame, from);
    measure_record(rdram, ctx, frame, to);
}

// Does nothing, yet the frame routine calls it through its slot just before it clears the updating
// flag.
GVDA_FUNC(func_80287DC0) {}

// The low halves of the object a1's angles +0xC4, +0xC8, +0xCC into the s16 triple at a0.
GVDA_FUNC(func_80287E78) {
    const uint32_t dst = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a1);
    // Only the low 16 bits are kept, so 0x00018000 is stored as 0x8000.
    sh(rdram, dst + 0, static_cast<uint16_t>(object::angle_x::load(rdram, obj)));
    sh(rdram, dst + 2, static_cast<uint16_t>(object::heading::load(rdram, obj)));
    sh(rdram, dst + 4, static_cast<uint16_t>(object::angle_z::load(rdram, obj)));
}

// Mode 13: the free mode.
GVDA_FUNC(func_80282CE0) {
    const uint32_t cam = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, lh(rdram, global::level_number) == 4 ? 7 : 4);
    GVDA_CALL(func_8029AB94);
    // The arguments are set again because the call before used a0. The vectors are passed by
    // address inside the record.
    set_gpr(ctx, reg::a0, cam);
    set_gpr(ctx, reg::a1, cam + 0x04);
    set_gpr(ctx, reg::a2, cam + 0x10);
    GVDA_CALL(func_80282280);
    // Both yaws take the same result, with no call in between that could change v0.
    records::camera::next_yaw::store(rdram, cam, static_cast<int16_t>(gpr(ctx, reg::v0)));
    records::camera::yaw::store(rdram, cam, static_cast<int16_t>(gpr(ctx, reg::v0)));
    call_with(rdram, ctx, callee_slots[fn::func_802804F4], cam);
    set_gpr(ctx, reg::a0, reference_offset);
    // Zero words are also the bit pattern of 0.0f, so they serve as float arguments.
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_80378840);
}

// Mode 9.
GVDA_FUNC(func_802851DC) {
    const uint32_t cam = gpr(ctx, reg::a0);
    const int16_t kind = lh(rdram, target_status_kind);
    if (kind == 11 || kind == 121) {
        // Hands over to the routine of modes 4 and 16. a0 still holds the camera, since nothing
        // has changed it, and the button check below is skipped.
        GVDA_CALL(func_80284CFC);
        return;
    }
    if ((pressed(rdram) & 0x8) != 0) {
        // The bit is only added here, never removed, so it outlasts the press.
        sh(rdram, flags_a, lhu(rdram, flags_a) | 0x2000);
    }
    call_with(rdram, ctx, callee_slots[fn::func_80283578], cam);
    // Only the next yaw is written, while mode 13 sets both.
    records::camera::next_yaw::store(rdram, cam, static_cast<int16_t>(gpr(ctx, reg::v0)));
}
