// Player frame update pieces: end-of-frame bookkeeping, squash and stretch, model state, heat gauge.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

using frame_bits = player::input;           // +0x02 flag bits of this frame
using countdown_2b = Field<uint8_t, 0x2B>;
using jump_count = Field<int16_t, 0x26>;
using interaction_copy = Field<uint32_t, 0xA4>;
using shade = Field<uint8_t, 0xB5>;

namespace model_state {
using eyes = Field<uint8_t, 0x04>;
using hands = Field<uint8_t, 0x05>;
using cap = Field<uint8_t, 0x06>;
using extra = Field<uint8_t, 0x07>;
using action_bits = Field<int16_t, 0x08>;
} // namespace model_state

// Address of the last of 16 curve bytes. func_80253588 subtracts an offset that falls from 15 to
// 0, so the bytes are read in rising address order.
constexpr uint32_t squash_curve_end = 0x8032DADB;
constexpr uint32_t squash_factor_y = 0x80336664;
constexpr uint32_t squash_factor_xz = 0x80336668;

// Adds bits without disturbing those already set this frame; func_80253D58 clears the field first.
void set_bits(uint8_t* rdram, uint32_t p, uint16_t bits) { frame_bits::store(rdram, p, static_cast<uint16_t>(frame_bits::load(rdram, p) | bits)); }

// Hands func_80378840 the address of the scale triple at +0x2C, with the three floats as raw bits
// in a1 to a3.
void set_object_scale(uint8_t* rdram, velkor_context* ctx, uint32_t obj, float x, float y, float z) {
    set_gpr(ctx, reg::a0, obj + 0x2C);
    set_gpr(ctx, reg::a1, f32_to_bits(x));
    set_gpr(ctx, reg::a2, f32_to_bits(y));
    set_gpr(ctx, reg::a3, f32_to_bits(z));
    GVDA_CALL(func_80378840);
}

// A body record of func_80255238: push share, radius, x, z, velocity x, z.
namespace body {
using share = Field<float, 0x00>;
using radius = Field<float, 0x04>;
using x = Field<float, 0x08>;
using z = Field<float, 0x0C>;
using vel_x = Field<float, 0x10>;
using vel_z = Field<float, 0x14>;
} // namespace body

using byte_28 = Field<uint8_t, 0x28>;
using byte_29 = Field<uint8_t, 0x29>;
using field_b3 = Field<uint8_t, 0xB3>;
using f32_7c = Field<float, 0x7C>;
using f32_80 = Field<float, 0x80>;
using f32_84 = Field<float, 0x84>;

// The cap also pulls down a gauge that is already higher: coming from 50 onto a floor with cap 10,
// the gauge drops to 10 at once. There is no lower bound here.
void add_capped(uint8_t* rdram, uint32_t p, float d, float cap) {
    float gauge = player::floor_gauge::load(rdram, p) + d;
    if (gauge > cap) {
        gauge = cap;
    }
    player::floor_gauge::store(rdram, p, gauge);
}

} // namespace

// End-of-frame bookkeeping of the player.
GVDA_FUNC(func_80253D58) {
    const uint32_t p = gpr(ctx, reg::a0);
    player::frame_flags::store(rdram, p, 0);
    // The clearing must come before the calls and tests below, since a later one would wipe the
    // bits gathered for this frame.
    frame_bits::store(rdram, p, 0);
    interaction_copy::store(rdram, p, lw(rdram, player::object::load(rdram, p) + 0x70));
    // Drops the top eight state bits each time, while lower ones such as 0x100 and 0x20000
    // survive.
    player::state_flags::store(rdram, p, player::state_flags::load(rdram, p) & 0x00FFFFFF);
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_80253838);
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_8025395C);
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_80253A60);
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_80253720);
    const uint16_t flags_a = lhu(rdram, global::camera_flags_a);
    // The camera bit lasts as long as the action carries 0x04000000, as 0x04000440 does, and
    // raises bit 0x10 on each pass. The first pass with another kind of action removes it.
    if ((flags_a & 0x2000) != 0) {
        if ((player::action::load(rdram, p) & 0x04000000) != 0) {
            set_bits(rdram, p, 0x10);
        } else {
            sh(rdram, global::camera_flags_a, static_cast<uint16_t>(flags_a & ~0x2000));
        }
    }
    // Bit 0x20 stands for neither 0x1 nor 0x2 being set, so it can be decided only after the calls
    // above.
    if ((frame_bits::load(rdram, p) & 0x3) == 0) {
        set_bits(rdram, p, 0x20);
    }
    if ((object::interaction::load(rdram, player::object::load(rdram, p)) & 0x13) != 0) {
        set_bits(rdram, p, 0x400);
    }
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_8025509C);
    // The zero test stops the byte from wrapping to 255; the same holds for the second countdown.
    if (player::field_2a::load(rdram, p) != 0) {
        player::field_2a::store(rdram, p, static_cast<uint8_t>(player::field_2a::load(rdram, p) - 1));
    }
    if (countdown_2b::load(rdram, p) != 0) {
        countdown_2b::store(rdram, p, static_cast<uint8_t>(countdown_2b::load(rdram, p) - 1));
    }
}

// Squash and stretch of the player's model after a landing.
GVDA_FUNC(func_80253588) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint8_t k = player::squash_timer::load(rdram, p);
    const uint32_t obj = player::object::load(rdram, p);
    // 255 is a hold value: neither the timer nor the scale is touched, so the present shape stays
    // until other code changes the timer.
    if (k == 255) {
        return;
    }
    if (k == 0) {
        set_object_scale(rdram, ctx, obj, 1.0f, 1.0f, 1.0f);
    } else if (k > 16) {
        // Above 16 the model stays fully squashed while the timer runs down. A timer of 20 gives
        // four such frames (20 to 17) before the curve takes over at 16.
        player::squash_timer::store(rdram, p, static_cast<uint8_t>(k - 1));
        set_object_scale(rdram, ctx, obj, 1.4f, 0.4f, 1.4f);
    } else {
        // The timer is lowered before it is used as the offset, so 16 reads the byte 15 before the
        // end and 1 reads the end itself. The next pass finds 0 and restores the plain scale.
        const uint8_t n = static_cast<uint8_t>(k - 1);
        player::squash_timer::store(rdram, p, n);
        const float v = static_cast<float>(lbu(rdram, squash_curve_end - n));
        // The curve byte works as a percentage weighted by a factor: the height shrinks as the
        // width grows. A byte of 0 gives scale 1 on each axis.
        object::scale_y::store(rdram, obj, 1.0f - v * lwc1(rdram, squash_factor_y) / 100.0f);
        object::scale_x::store(rdram, obj, 1.0f + v * lwc1(rdram, squash_factor_xz) / 100.0f);
        object::scale_z::store(rdram, obj, object::scale_x::load(rdram, obj));
    }
}

// Resets the model-state sub-record.
GVDA_FUNC(func_80254338) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t m = player::body_state::load(rdram, p);
    // func_80254588 writes eyes and cap only when the query's flags ask for it, so otherwise the
    // values set here remain.
    model_state::eyes::store(rdram, m, 1);
    model_state::hands::store(rdram, m, 0);
    model_state::cap::store(rdram, m, 0);
    model_state::extra::store(rdram, m, 0);
    model_state::action_bits::store(rdram, m, 0);
    player::state_flags::store(rdram, p, player::state_flags::load(rdram, p) & ~0x40u);
}

// Model state from the flags of the model-state query.
GVDA_FUNC(func_80254588) {
    const uint32_t p = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_802543E8);
    const uint32_t f = gpr(ctx, reg::v0);
    const uint32_t m = player::body_state::load(rdram, p);
    // The cast to 16 bits avoids sign extension when the stored s16 has its top bit set.
    auto bits = [&] { return static_cast<uint16_t>(model_state::action_bits::load(rdram, m)); };
    auto set_action_bits = [&](uint32_t v) { model_state::action_bits::store(rdram, m, static_cast<int16_t>(static_cast<uint16_t>(v))); };
    if ((f & 0x2) != 0) {
        // A plain store, so it must come before the two that add 0x200. Flags 0x2 and 0x4 together
        // give 0x380; in the other order the 0x200 would be lost.
        set_action_bits(0x180);
    }
    if ((f & 0x4) != 0) {
        set_action_bits(bits() | 0x200);
    }
    if ((f & 0x40) != 0) {
        set_action_bits(bits() | 0x200);
    }
    // Takes effect on odd frames only. The object comes from the global player pointer and not
    // from p.
    if (jump_count::load(rdram, p) > 2 && (lw(rdram, global::frame_counter) & 1) != 0) {
        const uint32_t obj = player::object::load(rdram, lw(rdram, global::player_state_pointer));
        object::node_flags::store(rdram, obj, static_cast<uint16_t>(object::node_flags::load(rdram, obj) | 0x10));
    }
    if ((f & 0x20) != 0) {
        // Bit 0x8 has no effect alone; it chooses between the two values for the cap and for the
        // eyes once 0x20 or 0x10 is set.
        model_state::cap::store(rdram, m, (f & 0x8) != 0 ? 4 : 3);
    }
    if ((f & 0x10) != 0) {
        model_state::eyes::store(rdram, m, (f & 0x8) != 0 ? 2 : 0);
    }
    object::hit_height::store(rdram, player::object::load(rdram, p), (player::action::load(rdram, p) & 0x8000) != 0 ? 100.0f : 160.0f);
    if ((player::state_flags::load(rdram, p) & 0x80) != 0 && shade::load(rdram, p) != 255) {
        // Runs last because it replaces the low byte set above and keeps the high one: 0x380 with
        // shade 0x40 becomes 0x340.
        set_action_bits((bits() & 0xFF00) | (0x100 + shade::load(rdram, p)));
    }
}

// Button shortcut: sets a state flag and raises the timer while the trigger button is held.
GVDA_FUNC(func_80254768) {
    const uint32_t mask = gpr(ctx, reg::a0) & 0xFFFF;
    const uint32_t flag = gpr(ctx, reg::a1);
    const uint16_t minimum = static_cast<uint16_t>(gpr(ctx, reg::a2));
    const uint32_t id = gpr(ctx, reg::a3) & 0xFFFF;
    const uint32_t pad = lw(rdram, global::main_controller);
    const uint32_t p = lw(rdram, global::player_state_pointer);
    // The button 0x2000 must be held while one in the mask is newly pressed. A flag already set
    // stops the routine, so the timer and the call are not repeated.
    if ((controller::buttons_held::load(rdram, pad) & 0x2000) == 0 || (controller::buttons_pressed::load(rdram, pad) & mask) == 0 ||
        (player::state_flags::load(rdram, p) & flag) != 0) {
        return;
    }
    // Adding 16 sets bit 0x10 along with the flag, so flag 0x2 stores 0x12. This relies on the
    // flag not containing 0x10 itself, as the addition would carry.
    player::state_flags::store(rdram, p, player::state_flags::load(rdram, p) | (flag + 16));
    // The timer is only raised, so a longer time already running is not cut short.
    if (player::timer::load(rdram, p) < minimum) {
        player::timer::store(rdram, p, minimum);
    }
    set_gpr(ctx, reg::a0, id);
    GVDA_CALL(func_80249398);
}

// Spills a0 to its home slot.
GVDA_FUNC(func_8025509C) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

// Heat gauge by the floor's surface type; v0 = the action result when the heat hurts.
GVDA_FUNC(func_80255414) {
    const uint32_t p = gpr(ctx, reg::a0);
    const float d = bits_to_f32(gpr(ctx, reg::a1));
    // Actions with bit 0x10000 empty the gauge before the floor is read, so no heat builds up
    // during them.
    if ((player::action::load(rdram, p) & 0x10000) != 0) {
        player::floor_gauge::store(rdram, p, 0.0f);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Lifts a gauge below the limit to the reset value before the floor's heat is added; the
    // default case still sets it back to 0.
    if (player::floor_gauge::load(rdram, p) < lwc1(rdram, global::limits)) {
        player::floor_gauge::store(rdram, p, lwc1(rdram, global::heat_gauge_floor_reset));
    }
    bool hurts = false;
    switch (surface::kind::load(rdram, player::floor::load(rdram, p))) {
    case 0x21:
        // The capped kinds never hurt, as their caps of 10, 25 and 60 stay below 160. They still
        // matter to the jump code, which weakens jumps once the gauge passes 1.
        add_capped(rdram, p, d, 10.0f);
        break;
    case 0x25:
        add_capped(rdram, p, d, 25.0f);
        break;
    case 0x26:
    case 0x27:
        add_capped(rdram, p, d, 60.0f);
        break;
    case 0x22:
    case 0x24:
        player::floor_gauge::store(rdram, p, player::floor_gauge::load(rdram, p) + d);
        // This gauge has no cap: 150 plus 10 reaches 160 and hurts, while 158 plus 1 does not.
        hurts = player::floor_gauge::load(rdram, p) >= 160.0f;
        break;
    case 0x23:
    case 0x2D:
        // Hurts at once, whatever the gauge holds, and leaves the gauge as it is.
        hurts = true;
        break;
    default:
        player::floor_gauge::store(rdram, p, 0.0f);
        break;
    }
    if (hurts) {
        set_gpr(ctx, reg::a0, p);
        GVDA_CALL(func_802521A0);
        set_gpr(ctx, reg::a0, p);
        set_gpr(ctx, reg::a1, 0x00021312);
        set_gpr(ctx, reg::a2, 0);
        // Returns without writing v0, so the caller receives the result of this call.
        GVDA_CALL(func_80253178);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Places the player's record and object at the spawn record after a warp.
GVDA_FUNC(func_80254B20) {
    const uint32_t p = lw(rdram, global::player_state_pointer);
    sw(rdram, global::player_init_flag, 0);
    player::action_timer::store(rdram, p, 0);
    byte_28::store(rdram, p, 255);
    byte_29::store(rdram, p, 255);
    jump_count::store(rdram, p, 0);
    GVDA_CALL(func_8027A16C);
    // 17 is 0x11, so bits 0x1 and 0x10 are set together when the query gives none of the bits in
    // 0xF0000.
    player::state_flags::store(rdram, p, (gpr(ctx, reg::v0) & 0xF0000) != 0 ? 0 : 17);
    player::forward_speed::store(rdram, p, 0.0f);
    player::squash_timer::store(rdram, p, 0);
    player::field_b2::store(rdram, p, 0);
    field_b3::store(rdram, p, 0);
    player::floor_gauge::store(rdram, p, 0.0f);
    f32_7c::store(rdram, p, 0.0f);
    f32_84::store(rdram, p, 0.0f);
    f32_80::store(rdram, p, 0.0f);

    const uint32_t spawn = lw(rdram, global::area_select_record);
    // The position is filled from the spawn record first, because the next call takes its x and z
    // from the player.
    set_gpr(ctx, reg::a0, player::pos_x::at(p));
    set_gpr(ctx, reg::a1, spawn);
    GVDA_CALL(func_80378AD0);
    set_f32(ctx, 12, player::pos_x::load(rdram, p));
    set_f32(ctx, 14, player::pos_z::load(rdram, p));
    GVDA_CALL(func_80381BA0);

    player::area::store(rdram, p, lw(rdram, global::area_record));
    const uint32_t obj = lw(rdram, global::reference_object);
    player::object::store(rdram, p, obj);
    object::animation_id::store(rdram, obj, -1);
    set_gpr(ctx, reg::a0, player::facing_pitch::at(p));
    set_gpr(ctx, reg::a1, spawn + 0x06);
    GVDA_CALL(func_8037893C);
    // Read after the call above has been given the facing triple, and widened with their sign,
    // since the object keeps angles as words: -0x4000 is stored as 0xFFFFC000.
    const int32_t angles[3] = {player::facing_pitch::load(rdram, p), player::facing_yaw::load(rdram, p),
                               player::facing_roll::load(rdram, p)};
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, object::angle_x::at(obj) + 4 * i, static_cast<uint32_t>(angles[i]));
        sw(rdram, object::rotation_x::at(obj) + 4 * i, static_cast<uint32_t>(angles[i]));
    }
    set_gpr(ctx, reg::a0, object::pos_x::at(obj));
    set_gpr(ctx, reg::a1, f32_to_bits(player::pos_x::load(rdram, p)));
    set_gpr(ctx, reg::a2, f32_to_bits(player::pos_y::load(rdram, p)));
    set_gpr(ctx, reg::a3, f32_to_bits(player::pos_z::load(rdram, p)));
    GVDA_CALL(func_80378840);
}

// Bounce of the two bodies a0 and a1: velocities exchanged along the line between them while
// they approach, then the two moved apart to the larger radius, each by its push share.
GVDA_FUNC(func_802550C0) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    const float dx = body::x::load(rdram, b) - body::x::load(rdram, a);
    const float dz = body::z::load(rdram, b) - body::z::load(rdram, a);
    set_f32(ctx, 12, dx * dx + dz * dz);
    GVDA_CALL(func_80323A50);
    const float length = get_f32(ctx, 0);
    const float wa = body::share::load(rdram, a), wb = body::share::load(rdram, b);
    const float shares = wa + wb;
    // Leaves both bodies untouched when they share a point or their shares add up to zero, as the
    // divisions below would have no valid divisor.
    if (length == 0.0f || shares == 0.0f) {
        return;
    }
    const float nx = dx / length, nz = dz / length;
    // The unit vector points from a to b, so a positive value means the gap is closing. Bodies
    // that are already parting keep their velocities.
    const float approach = (body::vel_x::load(rdram, a) - body::vel_x::load(rdram, b)) * nx +
                           (body::vel_z::load(rdram, a) - body::vel_z::load(rdram, b)) * nz;
    if (approach > 0.0f) {
        // The two changes add up to twice the approach speed, which reverses it. At approach 10,
        // equal shares change each body by 10, and shares 3 and 1 change them by 15 and 5.
        const float ka = 2.0f * approach * wa / shares, kb = 2.0f * approach * wb / shares;
        body::vel_x::store(rdram, a, body::vel_x::load(rdram, a) - nx * ka);
        body::vel_z::store(rdram, a, body::vel_z::load(rdram, a) - nz * ka);
        body::vel_x::store(rdram, b, body::vel_x::load(rdram, b) + nx * kb);
        body::vel_z::store(rdram, b, body::vel_z::load(rdram, b) + nz * kb);
    }
    const float ra = body::radius::load(rdram, a), rb = body::radius::load(rdram, b);
    const float reach = ra > rb ? ra : rb;
    if (length < reach) {
        const float gap = reach - length;
        // The two moves add up to the gap. With radii 50 and 30 at distance 40 the reach is 50 and
        // the gap 10, so equal shares move each body 5 along the line.
        const float ka = gap * wa / shares, kb = gap * wb / shares;
        body::x::store(rdram, a, body::x::load(rdram, a) - nx * ka);
        body::z::store(rdram, a, body::z::load(rdram, a) - nz * ka);
        body::x::store(rdram, b, body::x::load(rdram, b) + nx * kb);
        body::z::store(rdram, b, body::z::load(rdram, b) + nz * kb);
    }
}
