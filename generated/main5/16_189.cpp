// Object behaviours at 0x80304FD4-0x80306F48: a thrown piece, a set-up, a tilting platform, a burst, a rider and a swinging object.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t piece_hitbox = 0x803329A8;     // game image
constexpr uint32_t data_table_a = 0x803329CC;     // eight segmented addresses
constexpr uint32_t data_table_b = 0x803329DC;     // sixteen segmented addresses
constexpr uint32_t burst_record = 0x80332A48;     // game image
constexpr uint32_t against_factor = 0x80338B80;   // f32 of the game image
constexpr uint32_t along_factor = 0x80338B84;     // f32 of the game image
constexpr uint32_t swing_mode = global::toggle_state; // s16 0x80361258

// The four accessors look up the current object again at each use, so no address is held across a
// call.
int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
float real(uint8_t* rdram, uint32_t offset) { return object_f32(rdram, current(rdram), offset); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
uint32_t to_address(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) { return STRETCH16_CALL(func_80277F50, segmented); }

} // namespace

// The thrown piece: held, thrown toward the player, burst on contact.
GVDA_FUNC(func_80304FD4) {
    // The interaction call runs before the switch, which then reads 0x14C afresh. A state changed
    // by that call is therefore acted on in the same frame.
    STRETCH16_CALL(func_802FB938, piece_hitbox, static_cast<uint32_t>(field(rdram, 0x14C)));
    switch (field(rdram, 0x14C)) {
    case 0:
        GVDA_CALL(func_80304E28);
        break;
    case 1:
        GVDA_CALL(func_80304F74);
        break;
    default:
        break;
    }
}

// The set-up from the behaviour parameter.
GVDA_FUNC(func_80305100) {
    const uint32_t o = current(rdram);
    // With this bit set nothing is written, so the fields below keep their earlier contents.
    if ((object::active_u16::load(rdram, o) & 0x8) != 0) {
        return;
    }
    const uint32_t parameter = object::parameter_word::load(rdram, o);
    // Bits 16 to 19 give k and bits 20 to 22 give kind. A parameter of 0x00250000 yields k = 5 and
    // kind = 2, which stores 2 at 0x1B0, 1 at 0x1AC and 1 at 0x1AE, and doubles the y scale at the
    // end.
    const int16_t k = static_cast<int16_t>((parameter >> 16) & 0xF);
    const int16_t kind = static_cast<int16_t>((parameter >> 20) & 7);
    sh(rdram, o + 0x1B0, static_cast<uint16_t>(kind));
    // Kind 0 stores -1 here, so readers must load this halfword as signed. The same holds for
    // 0x1AE when k is below 4.
    sh(rdram, o + 0x1AC, static_cast<uint16_t>(kind - 1));
    const uint32_t data = to_address(rdram, ctx, lw(rdram, data_table_a + 4 * static_cast<uint32_t>(lh(rdram, o + 0x1B0))));
    sw(rdram, current(rdram) + 0x218, data);
    sw(rdram, current(rdram) + 0xFC, to_address(rdram, ctx, lw(rdram, data_table_b + 4 * static_cast<uint32_t>(k))));
    sh(rdram, current(rdram) + 0x1AE, static_cast<uint16_t>(k - 4));
    set_field(rdram, 0x144, field(rdram, 0xC8));
    if (lh(rdram, current(rdram) + 0x1B0) == 2) {
        object::scale_y::store(rdram, current(rdram), 2.0f);
    }
}

// The tilting platform: the player's weight tilts it, a spring returns it.
GVDA_FUNC(func_80305C90) {
    // The angle moves by the speed left from the previous frame, before this frame's push or
    // spring changes it. Truncation drops the fraction, so a speed of 2.7 adds 2.
    set_field(rdram, 0xD0, field(rdram, 0xD0) + trunc_w(real(rdram, 0xF4)));
    set_f32(ctx, 12, real(rdram, 0xF4));
    GVDA_CALL(func_802A3634);
    if (get_f32(ctx, 0) > 10.0f) {
        STRETCH16_CALL(func_802CA190, 0x400B0001);
    }
    const uint32_t o = current(rdram);
    if (object::standing_on::load(rdram, player_object(rdram)) == o) {
        // The mask makes the difference wrap within one turn: 0x1000 - 0xF000 becomes 0x2000.
        const uint32_t angle = static_cast<uint32_t>(object::reference_angle::load(rdram, o) - object::heading::load(rdram, o)) & 0xFFFF;
        // The distance is projected on the heading axis and keeps its sign. At distance 100 an
        // angle of 0 gives 100 and 0x8000 gives -100, so the two ends of the platform push
        // opposite ways.
        float s = object::reference_distance::load(rdram, o) * cosine(rdram, angle);
        // A negative product means that the push opposes the present speed and takes its own
        // factor. A speed of zero counts as along.
        s *= s * real(rdram, 0xF4) < 0.0f ? lwc1(rdram, against_factor) : lwc1(rdram, along_factor);
        set_real(rdram, 0xF4, real(rdram, 0xF4) + s);
        STRETCH16_CALL(func_802FA2BC, current(rdram) + 0xF4, f32_to_bits(-50.0f), f32_to_bits(50.0f));
    } else {
        // The spring takes six arguments: four in registers, and acceleration and factor in the
        // stack slots that this frame provides. It works on the angle and speed in place, with
        // target angle 0.
        StackFrame frame(ctx, 0x20);
        set_args(ctx, {o + 0xD0, o + 0xF4, 0, f32_to_bits(6.0f)});
        sw(rdram, frame.outgoing_arg(0), f32_to_bits(3.0f));
        sw(rdram, frame.outgoing_arg(1), f32_to_bits(3.0f));
        GVDA_CALL(func_802FAC18);
    }
}

// Fills the burst record with the bytes a0, a1 and a2 and spawns it.
GVDA_FUNC(func_803062A8) {
    // The record is shared and only these three bytes change, so they stay set until the next
    // call. Each argument is cut to its low byte.
    sb(rdram, burst_record + 3, static_cast<uint8_t>(gpr(ctx, reg::a0)));
    sb(rdram, burst_record + 5, static_cast<uint8_t>(gpr(ctx, reg::a1)));
    sb(rdram, burst_record + 6, static_cast<uint8_t>(gpr(ctx, reg::a2)));
    STRETCH16_CALL(func_802A32AC, burst_record);
}

// Rides its parent at most 500 above the parent's floor; gone when the parent reaches state 3.
GVDA_FUNC(func_803068C0) {
    const uint32_t p = object::parent::load(rdram, current(rdram));
    if (object::state::load(rdram, p) == 3) {
        STRETCH16_CALL(func_802A0568, current(rdram));
        return;
    }
    // Height is measured from the parent's floor. A parent at 900 over a floor at 100 is 800 up,
    // so the rider is held at 600, while a parent at 350 carries it at its own height.
    float h = object::pos_y::load(rdram, p) - object::floor_height::load(rdram, p);
    if (h > 500.0f) {
        h = 500.0f;
    }
    STRETCH16_CALL(func_8029F120, current(rdram), p);
    const uint32_t q = object::parent::load(rdram, current(rdram));
    // Stored after func_8029F120, so the capped height stands whatever that call leaves in y.
    object::pos_y::store(rdram, current(rdram), h + object::floor_height::load(rdram, q));
    STRETCH16_CALL(func_8029F3A8, current(rdram), q);
}

// The swinging object: swings between random pauses, with a stop sound.
GVDA_FUNC(func_80306D38) {
    // Mode 3 freezes both countdowns and the swing, but the last line still writes the held angle.
    const int16_t mode = lh(rdram, swing_mode);
    if (mode != 3) {
        // The sound plays only on the step from 1 to 0. This countdown runs on through a pause.
        if (field(rdram, 0x108) != 0) {
            set_field(rdram, 0x108, field(rdram, 0x108) - 1);
            if (field(rdram, 0x108) == 0) {
                STRETCH16_CALL(func_802CA1E0, 0x30380081);
            }
        }
        if (field(rdram, 0x104) != 0) {
            set_field(rdram, 0x104, field(rdram, 0x104) - 1);
        } else {
            // When 0xF4 has the same sign as the angle it is flipped, so that the acceleration
            // points back to the centre.
            if (real(rdram, 0xF4) * real(rdram, 0xF8) > 0.0f) {
                set_real(rdram, 0xF4, -real(rdram, 0xF4));
            }
            set_real(rdram, 0xFC, real(rdram, 0xFC) + real(rdram, 0xF4) * real(rdram, 0x100));
            // Zero speed marks the turning point. The test is exact, so the added steps must
            // cancel completely for the turn to be noticed.
            if (real(rdram, 0xFC) == 0.0f) {
                if (mode == 2) {
                    GVDA_CALL(func_80383BB0);
                    // One remainder in three selects the stronger 42. A second draw then decides
                    // whether there is a pause, for even values only.
                    set_real(rdram, 0x100, (gpr(ctx, reg::v0) & 0xFFFF) % 3 != 0 ? 13.0f : 42.0f);
                    GVDA_CALL(func_80383BB0);
                    if ((gpr(ctx, reg::v0) & 1) == 0) {
                        set_field(rdram, 0x104, static_cast<int16_t>(STRETCH16_CALL(func_802FA964, 5, 30)));
                    }
                }
                // A pause of 20 gives 35, so the sound comes 15 frames after the pause ends.
                // Without a pause 0x104 is 0 here and the delay is 15.
                set_field(rdram, 0x108, field(rdram, 0x104) + 15);
            }
            set_real(rdram, 0xF8, real(rdram, 0xF8) + real(rdram, 0xFC));
        }
    }
    set_field(rdram, 0xD8, trunc_w(real(rdram, 0xF8)));
}
