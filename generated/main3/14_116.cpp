// Player motion steps and scripted actions.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_116.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

constexpr uint32_t conveyor_push = global::sine_table_803366ac; // f32
constexpr uint32_t free_move_scale = 0x803366D0;                // f32
constexpr uint32_t gauge_thresholds = 0x8032DB54;              // u8 x 6
constexpr uint32_t credits_record = 0x8032DB40;                // u32
constexpr uint32_t air_gravity_exempt = 0x10880899;

using angle_rate = Field<int16_t, 0x34>;
using wall_surface = Field<uint32_t, 0x60>;
using gauge_seen = Field<int16_t, 0xB8>;
using gauge = Field<int16_t, 0xAA>;
using display_gauge = Field<int16_t, 0xAE>;
using hurt_counter = Field<uint8_t, 0xB3>;
using object_yaw = Field<int16_t, 0x1C>;
using object_angles = Field<int16_t, 0x1A>;
using body_byte_05 = Field<uint8_t, 0x05>;

float fx(uint8_t* rdram, uint32_t v, int i) { return lwc1(rdram, v + 4 * i); }

void copy3(uint8_t* rdram, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, to + i, lw(rdram, from + i));
    }
}

uint32_t wall_push(uint8_t* rdram, velkor_context* ctx, uint32_t point, float offset, float radius) {
    set_gpr(ctx, reg::a0, point);
    set_gpr(ctx, reg::a1, f32_to_bits(offset));
    set_gpr(ctx, reg::a2, f32_to_bits(radius));
    GVDA_CALL(func_80251A48);
    return gpr(ctx, reg::v0);
}

struct Heights {
    float floor_y, ceiling_y, water;
    uint32_t floor, ceiling;
};

// Floor, ceiling and water level at the point, the surfaces in the two frame words.
Heights heights(uint8_t* rdram, velkor_context* ctx, uint32_t point, uint32_t floor_out, uint32_t ceiling_out) {
    Heights h{};
    set_f32(ctx, 12, fx(rdram, point, 0));
    set_f32(ctx, 14, fx(rdram, point, 1));
    set_gpr(ctx, reg::a2, f32_to_bits(fx(rdram, point, 2)));
    set_gpr(ctx, reg::a3, floor_out);
    GVDA_CALL(func_80381900);
    h.floor_y = get_f32(ctx, 0);
    set_gpr(ctx, reg::a0, point);
    set_gpr(ctx, reg::a1, f32_to_bits(h.floor_y));
    set_gpr(ctx, reg::a2, ceiling_out);
    GVDA_CALL(func_80251AFC);
    h.ceiling_y = get_f32(ctx, 0);
    set_f32(ctx, 12, fx(rdram, point, 0));
    set_f32(ctx, 14, fx(rdram, point, 2));
    GVDA_CALL(func_80381BA0);
    h.water = get_f32(ctx, 0);
    h.floor = lw(rdram, floor_out);
    h.ceiling = lw(rdram, ceiling_out);
    return h;
}

void place(uint8_t* rdram, uint32_t p, float x, float y, float z) {
    player::pos_x::store(rdram, p, x);
    player::pos_y::store(rdram, p, y);
    player::pos_z::store(rdram, p, z);
}

void stand_on(uint8_t* rdram, uint32_t p, const Heights& h) {
    player::floor::store(rdram, p, h.floor);
    player::floor_height::store(rdram, p, h.floor_y);
}

// The object takes the player's position and the angles (0, facing, 0).
void position_to_object(uint8_t* rdram, velkor_context* ctx, uint32_t p) {
    const uint32_t obj = player::object::load(rdram, p);
    set_gpr(ctx, reg::a0, object::node_pos_x::at(obj));
    set_gpr(ctx, reg::a1, player::pos_x::at(p));
    GVDA_CALL(func_80378800);
    set_gpr(ctx, reg::a0, object_angles::at(player::object::load(rdram, p)));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, s16_word(player::facing_yaw::load(rdram, p)));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
}

void after_motion(uint8_t* rdram, velkor_context* ctx, uint32_t p) {
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_802518A8);
    player::surface_sound_offset::store(rdram, p, gpr(ctx, reg::v0));
}

} // namespace

// Conveyor floors (type 44) push the player along the floor's angle; v0 = 1 on one.
GVDA_FUNC(func_8025580C) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t floor = player::floor::load(rdram, p);
    if (surface::kind::load(rdram, floor) != 44) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint16_t along = static_cast<uint16_t>(surface::kind_parameter::load(rdram, floor) << 8);
    float push;
    if ((player::action::load(rdram, p) & 0x400) != 0) {
        const float speed = player::forward_speed::load(rdram, p);
        push = speed > 0.0f ? -0.5f * speed : -8.0f;
        const int16_t difference = static_cast<int16_t>(player::facing_yaw::load(rdram, p) - along);
        push *= cosine(rdram, static_cast<uint16_t>(difference));
        if (difference > -0x4000 && difference < 0x4000) {
            push = -push;
        }
    } else {
        push = static_cast<float>(lw(rdram, global::frame_counter) & 3) + lwc1(rdram, conveyor_push);
    }
    player::vel_x::store(rdram, p, player::vel_x::load(rdram, p) + push * sine(rdram, along));
    player::vel_z::store(rdram, p, player::vel_z::load(rdram, p) + push * cosine(rdram, along));
    set_gpr(ctx, reg::v0, 1);
}

// One ground quarter step to the point a1: v0 = 0 left the ground, 1 moved, 2 blocked, 3
// moved along a wall. A step that leaves the ground moves the position only: the floor he stood
// on stays his until the next frame's surroundings step finds the one below him.
GVDA_FUNC(func_80255B04) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t n = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x38);
    wall_push(rdram, ctx, n, 30.0f, 24.0f);
    const uint32_t wall = wall_push(rdram, ctx, n, 60.0f, 50.0f);
    const Heights h = heights(rdram, ctx, n, frame.slot(0x2C), frame.slot(0x28));
    const float x = fx(rdram, n, 0), y = fx(rdram, n, 1), z = fx(rdram, n, 2);
    uint32_t result;
    if (h.floor == 0) {
        result = 2;
    } else if (y > h.floor_y + 100.0f) {
        place(rdram, p, x, y, z);
        result = 0;
    } else if (h.floor_y > y + 100.0f || h.ceiling_y - h.floor_y < 160.0f) {
        result = 2;
    } else {
        place(rdram, p, x, h.floor_y, z);
        stand_on(rdram, p, h);
        player::ceiling::store(rdram, p, h.ceiling);
        player::ceiling_height::store(rdram, p, h.ceiling_y);
        wall_surface::store(rdram, p, wall);
        result = wall != 0 ? 3 : 1;
    }
    set_gpr(ctx, reg::v0, result);
}

// Ground motion in four quarter steps of the velocity scaled by the floor's slope.
GVDA_FUNC(func_80255D88) {
    const uint32_t p = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const uint32_t next = frame.slot(0x20);
    uint32_t result = 1;
    for (int i = 0; i < 4; ++i) {
        const float slope = surface::normal_y::load(rdram, player::floor::load(rdram, p));
        swc1(rdram, next, player::pos_x::load(rdram, p) + player::vel_x::load(rdram, p) / 4.0f * slope);
        swc1(rdram, next + 4, player::pos_y::load(rdram, p));
        swc1(rdram, next + 8, player::pos_z::load(rdram, p) + player::vel_z::load(rdram, p) / 4.0f * slope);
        set_gpr(ctx, reg::a0, p);
        set_gpr(ctx, reg::a1, next);
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_80255B04);
        result = gpr(ctx, reg::v0);
        if (result == 0 || result == 2) {
            break;
        }
    }
    after_motion(rdram, ctx, p);
    position_to_object(rdram, ctx, p);
    set_gpr(ctx, reg::v0, result == 3 ? 2 : result);
}

// Ledge of the wall an air step met (P+0x60): probed 60 into the wall along its normal from the
// pushed point a2, from 160 above that point. A floor there 100 to 160 above the point is a ledge:
// Pelbo stands on it at the probe point, facing the wall with no pitch, that floor his (v0 = 1), so
// that the hold that follows has its floor under him. Otherwise nothing is written (v0 = 0). The
// unpushed point a1 is not read: the wall's normal gives the way in.
GVDA_FUNC(func_80255EC4) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t pushed = gpr(ctx, reg::a2);
    const uint32_t wall = wall_surface::load(rdram, p);
    if (wall == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t floor_out = frame.slot(0x2C);
    const float nx = surface::normal_x::load(rdram, wall), nz = surface::normal_z::load(rdram, wall);
    const float x = fx(rdram, pushed, 0) - 60.0f * nx, y = fx(rdram, pushed, 1), z = fx(rdram, pushed, 2) - 60.0f * nz;
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y + 160.0f);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, floor_out);
    GVDA_CALL(func_80381900);
    const float floor_y = get_f32(ctx, 0);
    const uint32_t floor = lw(rdram, floor_out);
    const float rise = floor_y - y;
    if (floor == 0 || rise < 100.0f || rise > 160.0f) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    place(rdram, p, x, floor_y, z);
    player::floor::store(rdram, p, floor);
    player::floor_height::store(rdram, p, floor_y);
    set_f32(ctx, 12, nz);
    set_f32(ctx, 14, nx);
    GVDA_CALL(func_8037A9A8);
    player::facing_yaw::store(rdram, p, static_cast<int16_t>(gpr(ctx, reg::v0) - 0x8000));
    player::facing_pitch::store(rdram, p, 0);
    set_gpr(ctx, reg::v0, 1);
}

// One air quarter step to the point a1 (a2 step kind: bit 1, a wall's ledge may be taken; bit 2,
// a rising step may hang from a ceiling of kind 5): v0 = 0 in the air, 1 landed, 2 wall or no
// floor, 3 a ledge, 4 a ceiling to hang from, 6 a wall of the burning kind 1 (no ledge taken), the
// one the callers bounce off through func_8026A12C, as a floor of kind 1 burns (func_8025065C).
GVDA_FUNC(func_802560AC) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t n = gpr(ctx, reg::a1);
    const uint32_t kind = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x48);
    const uint32_t unpushed = frame.slot(0x30);
    copy3(rdram, unpushed, n);
    wall_surface::store(rdram, p, 0);
    const uint32_t upper = wall_push(rdram, ctx, n, 150.0f, 50.0f);
    const uint32_t lower = wall_push(rdram, ctx, n, 30.0f, 50.0f);
    const Heights h = heights(rdram, ctx, n, frame.slot(0x2C), frame.slot(0x28));
    const float x = fx(rdram, n, 0), y = fx(rdram, n, 1), z = fx(rdram, n, 2);
    uint32_t result = 0;
    if (h.floor == 0) {
        result = 2;
    } else if (y <= h.floor_y) {
        place(rdram, p, x, h.floor_y, z);
        stand_on(rdram, p, h);
        result = 1;
    } else if (y + 160.0f > h.ceiling_y) {
        if (player::vel_y::load(rdram, p) > 0.0f) {
            player::vel_y::store(rdram, p, 0.0f);
            if ((kind & 2) != 0 && h.ceiling != 0 && surface::kind::load(rdram, h.ceiling) == 5) {
                result = 4;
            }
        }
    } else if (upper != 0 || lower != 0) {
        const uint32_t wall = upper != 0 ? upper : lower;
        wall_surface::store(rdram, p, wall);
        set_gpr(ctx, reg::a0, p);
        set_gpr(ctx, reg::a1, unpushed);
        set_gpr(ctx, reg::a2, n);
        if ((kind & 1) != 0) {
            GVDA_CALL(func_80255EC4);
        }
        result = (kind & 1) != 0 && gpr(ctx, reg::v0) == 1 ? 3 : surface::kind::load(rdram, wall) == 1 ? 6 : 2;
        if (result != 3) {
            place(rdram, p, x, y, z);
        }
    } else {
        place(rdram, p, x, y, z);
        stand_on(rdram, p, h);
    }
    set_gpr(ctx, reg::v0, result);
}

// Gravity: the vertical speed falls by 4 a frame to at most 75 (scaled down by a large +0x34).
GVDA_FUNC(func_802564E0) {
    const uint32_t p = gpr(ctx, reg::a0);
    const int16_t rate = angle_rate::load(rdram, p);
    const float s = rate > 1024 ? 1024.0f / static_cast<float>(rate) : 1.0f;
    float vy = player::vel_y::load(rdram, p) - 4.0f * s;
    if (vy < -75.0f * s) {
        vy = -75.0f * s;
    }
    player::vel_y::store(rdram, p, vy);
}

GVDA_FUNC(func_80256584) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t action = player::action::load(rdram, p);
    const bool result = (player::state_flags::load(rdram, p) & 0x100) != 0 && (action & 0x21000) == 0 &&
                        (player::input::load(rdram, p) & 0x80) == 0 && player::vel_y::load(rdram, p) > 20.0f &&
                        (action & 0x02000000) != 0;
    set_gpr(ctx, reg::v0, result ? 1 : 0);
}

// Air motion in four quarter steps of the velocity; v0 = the last non-zero step result.
GVDA_FUNC(func_80256B24) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t kind = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x30);
    const uint32_t next = frame.slot(0x20);
    wall_surface::store(rdram, p, 0);
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        swc1(rdram, next, player::pos_x::load(rdram, p) + player::vel_x::load(rdram, p) / 4.0f);
        swc1(rdram, next + 4, player::pos_y::load(rdram, p) + player::vel_y::load(rdram, p) / 4.0f);
        swc1(rdram, next + 8, player::pos_z::load(rdram, p) + player::vel_z::load(rdram, p) / 4.0f);
        set_gpr(ctx, reg::a0, p);
        set_gpr(ctx, reg::a1, next);
        set_gpr(ctx, reg::a2, kind);
        GVDA_CALL(func_802560AC);
        const uint32_t step = gpr(ctx, reg::v0);
        if (step != 0) {
            result = step;
        }
        if (step == 1 || step == 3 || step == 4 || step == 6) {
            break;
        }
    }
    if (player::vel_y::load(rdram, p) >= 0.0f) {
        player::reference_height::store(rdram, p, player::pos_y::load(rdram, p));
    }
    after_motion(rdram, ctx, p);
    set_gpr(ctx, reg::a0, p);
    if (player::action::load(rdram, p) != air_gravity_exempt) {
        GVDA_CALL(func_8025661C);
    }
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_802569F8);
    position_to_object(rdram, ctx, p);
    set_gpr(ctx, reg::v0, result);
}

// Horizontal velocity from the forward speed along the facing; no vertical speed.
GVDA_FUNC(func_80256D8C) {
    const uint32_t p = gpr(ctx, reg::a0);
    const float speed = player::forward_speed::load(rdram, p);
    const uint16_t facing = static_cast<uint16_t>(player::facing_yaw::load(rdram, p));
    const float vx = speed * sine(rdram, facing), vz = speed * cosine(rdram, facing);
    player::forward_vel_x::store(rdram, p, vx);
    player::vel_x::store(rdram, p, vx);
    player::vel_y::store(rdram, p, 0.0f);
    player::forward_vel_z::store(rdram, p, vz);
    player::vel_z::store(rdram, p, vz);
}

// Draws the text lines of the record in 0x8032DB40 with the small font, then lets it go.
GVDA_FUNC(func_80256E88) {
    const uint32_t record = lw(rdram, credits_record);
    if (record == 0) {
        return;
    }
    GVDA_CALL(func_802DA85C);
    const uint8_t placement = lbu(rdram, record + 2);
    const uint32_t lines = lw(rdram, record + 0x0C);
    BoundedWalk walk(16, "text lines");
    for (uint32_t i = 0; lines != 0 && walk.next(); ++i) {
        const uint32_t text = lw(rdram, lines + 4 * i);
        if (text == 0) {
            break;
        }
        set_gpr(ctx, reg::a0, text);
        GVDA_CALL(func_80256E00);
        const int32_t width = gpr_s(ctx, reg::v0);
        const int32_t x = (placement & 0x10) != 0 ? 20 : 300 - width;
        const int32_t y = ((placement & 0x20) != 0 ? 40 : 160) + 16 * static_cast<int32_t>(i);
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(x));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(y));
        set_gpr(ctx, reg::a2, text);
        GVDA_CALL(func_802DAA34);
    }
    GVDA_CALL(func_802DA8E4);
    sw(rdram, credits_record, 0);
}

// The s16 at a0 becomes 0 once no dialog is open.
GVDA_FUNC(func_80257270) {
    const uint32_t record = gpr(ctx, reg::a0);
    GVDA_CALL(func_802D8C6C);
    if (gpr_s(ctx, reg::v0) == -1) {
        sh(rdram, record, 0);
    }
}

// v0 = 141 + the first of the six thresholds the gauge crossed since last time, else 0.
GVDA_FUNC(func_802572B0) {
    const uint32_t p = gpr(ctx, reg::a0);
    uint32_t result = 0;
    for (uint32_t i = 0; i < 6; ++i) {
        const int32_t t = lbu(rdram, gauge_thresholds + i);
        if (gauge_seen::load(rdram, p) < t && gauge::load(rdram, p) >= t) {
            result = 141 + i;
            break;
        }
    }
    gauge_seen::store(rdram, p, gauge::load(rdram, p));
    set_gpr(ctx, reg::v0, result);
}

// Spawns a1/a2 from the player's object at the player's position, turned by a3 from the facing.
GVDA_FUNC(func_80257450) {
    const uint32_t p = gpr(ctx, reg::a0);
    const int16_t offset = static_cast<int16_t>(gpr(ctx, reg::a3));
    set_gpr(ctx, reg::a0, player::object::load(rdram, p));
    GVDA_CALL(func_8029EDCC);
    const uint32_t spawned = gpr(ctx, reg::v0);
    object::rotation_y::store(rdram, spawned, static_cast<int16_t>(player::facing_yaw::load(rdram, p) + offset));
    copy3(rdram, object::pos_x::at(spawned), player::pos_x::at(p));
    set_gpr(ctx, reg::v0, spawned);
}

// Scripted wait: hidden, counting the argument down to its transition.
GVDA_FUNC(func_80257A0C) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    run.animate(14);
    run.to_object();
    const uint32_t obj = run.object();
    object::node_flags::store(rdram, obj, object::node_flags::load(rdram, obj) & ~1);
    const uint32_t argument = player::action_argument::load(rdram, p);
    if (argument != 0) {
        player::action_argument::store(rdram, p, argument - 1);
        if (((argument - 1) & 0xFFFF) == 0) {
            run.transition(s16_word(static_cast<int32_t>(argument - 1) >> 16));
        }
    }
    run.finish();
}

// Free movement by the main controller's stick, doubled while A is held.
GVDA_FUNC(func_80257EAC) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t pad = lw(rdram, global::main_controller);
    const float step = (controller::buttons_held::load(rdram, pad) & 0x8000) != 0 ? 32.0f : 16.0f;
    const float scale = lwc1(rdram, free_move_scale);
    run.animate(194);
    player::pos_x::store(rdram, p, player::pos_x::load(rdram, p) + controller::stick_processed_x::load(rdram, pad) / scale * step);
    player::pos_z::store(rdram, p, player::pos_z::load(rdram, p) - controller::stick_processed_y::load(rdram, pad) / scale * step);
    set_gpr(ctx, reg::a0, object::node_pos_x::at(run.object()));
    set_gpr(ctx, reg::a1, player::pos_x::at(p));
    GVDA_CALL(func_80378800);
    run.finish();
}

// Scripted fall: a cry on its first frame, the air step, and the landing.
GVDA_FUNC(func_802585C0) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    if (player::action_timer::load(rdram, p) == 0) {
        run.sound_at_object(0x0430C081);
        player::action_timer::store(rdram, p, 1);
    }
    if (run.call(callee_slots[fn::func_80256B24], {p, 0}) == 1) {
        run.call(callee_slots[fn::func_802514AC], {p, 0x04088081});
        run.call(callee_slots[fn::func_80252CF4], {p, 0x00001325, 0}); // v0 stays 0
    } else {
        run.animate(86);
    }
    run.finish();
}

// Plays animation a1; at frame a2 the level transition 18 starts. v0 = the frame.
GVDA_FUNC(func_802586CC) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const int16_t end = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int16_t frame = run.animate(gpr(ctx, reg::a1));
    if (frame == end) {
        run.transition(18);
    }
    body_byte_05::store(rdram, player::body_state::load(rdram, p), 8);
    run.to_object();
    set_gpr(ctx, reg::v0, s16_word(frame));
}

// The lost lives' steps keep the action (the step asks for a transition only), so they answer 0
// whatever frame the step gives, as the group's steps do; the dispatcher would run them again in the
// same frame for a non-zero answer.
GVDA_FUNC(func_802587EC) {
    Run run(rdram, ctx);
    run.sound_once(0x2415FF81, 0x10000);
    run.call(callee_slots[fn::func_802586CC], {run.p(), 121, 43});
    set_gpr(ctx, reg::v0, 0);
}

GVDA_FUNC(func_802588F8) {
    Run run(rdram, ctx);
    run.sound_once(0x2415FF81, 0x10000);
    run.call(callee_slots[fn::func_802586CC], {run.p(), 46, 37});
    run.call(callee_slots[fn::func_80251574], {run.p(), 0x04188081});
    set_gpr(ctx, reg::v0, 0);
}

GVDA_FUNC(func_80258A7C) {
    Run run(rdram, ctx);
    run.sound_once(0x2415FF81, 0x10000);
    run.animate(14);
    display_gauge::store(rdram, run.p(), 255);
    run.transition(18);
    run.finish();
}

// Speed a3 and animation a2 for the air step; on landing the action a1. v0 = 1 when it landed.
GVDA_FUNC(func_80258B24) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    const uint32_t action = gpr(ctx, reg::a1);
    const uint32_t animation = gpr(ctx, reg::a2);
    run.call(callee_slots[fn::func_80251708], {p, gpr(ctx, reg::a3)});
    run.animate(animation);
    const bool landed = run.call(callee_slots[fn::func_80256B24], {p, 0}) == 1;
    if (landed) {
        run.set_action(action);
    }
    set_gpr(ctx, reg::v0, landed ? 1 : 0);
}

// Scripted landing at speed 8.
GVDA_FUNC(func_802594D4) {
    Run run(rdram, ctx);
    const uint32_t p = run.p();
    run.sound_once(0x24048081, 0x20000);
    if (lh(rdram, global::level_number) == lh(rdram, global::current_area_number)) {
        run.sound_once(0x24048081, 0x10000);
    }
    const uint32_t landed = run.call(callee_slots[fn::func_80258B24], {p, 0x0C000230, 86, f32_to_bits(8.0f)});
    run.call(callee_slots[fn::func_80251708], {p, f32_to_bits(player::forward_speed::load(rdram, p))});
    if (landed != 0) {
        run.call(callee_slots[fn::func_802514AC], {p, 0x04088081});
    }
    run.finish();
}

namespace {

// The knock-back steps: backward speed, a hurt counter on landing, the object turned about.
void knocked_back(Run& run, uint8_t* rdram, uint32_t action, uint32_t animation, float speed) {
    const uint32_t landed = run.call(callee_slots[fn::func_80258B24], {run.p(), action, animation, f32_to_bits(speed)});
    if (landed != 0) {
        hurt_counter::store(rdram, run.p(), 31);
    }
    const uint32_t obj = run.object();
    object_yaw::store(rdram, obj, static_cast<int16_t>(object_yaw::load(rdram, obj) - 0x8000));
}

} // namespace

GVDA_FUNC(func_802597AC) {
    Run run(rdram, ctx);
    knocked_back(run, rdram, 0x00020467, 0x56, -32.0f);
    run.finish();
}

GVDA_FUNC(func_80259E00) {
    Run run(rdram, ctx);
    run.sound_once(0x24048081, 0x20000);
    knocked_back(run, rdram, 0x00020460, 2, -24.0f);
    run.finish();
}
