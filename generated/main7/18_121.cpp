// Current-object movement, position, path and animation-step helpers.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_101.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t saved_x = global::data_80361468;
constexpr uint32_t saved_y = global::data_8036146c;
constexpr uint32_t saved_z = global::three_f32;

// Object fields of the path walk.
constexpr uint32_t path_start = 0xFC;      // address of the first waypoint
constexpr uint32_t path_current = 0x100;   // address of the current waypoint
constexpr uint32_t path_start_tag = 0x104; // s32
constexpr uint32_t path_pitch = 0x108;     // s32
constexpr uint32_t path_heading = 0x10C;   // s32
constexpr uint32_t path_walk_enabled = 0x00800000;
constexpr uint32_t path_loops = 0x01000000;
constexpr uint32_t waypoint_size = 8;
// A waypoint list has no stated length: the walk stops after as many waypoints as 8 MB of RDRAM holds.
constexpr uint32_t waypoint_bound = 0x800000 / waypoint_size;
constexpr uint32_t child_model = 225;
constexpr uint32_t child_behaviour = 0x13004AF4;

int32_t s16_arg(const velkor_context* ctx, int r) { return static_cast<int16_t>(gpr(ctx, r)); }

uint32_t arctangent(uint8_t* rdram, velkor_context* ctx, float f12, float f14) {
    set_f32(ctx, 12, f12);
    set_f32(ctx, 14, f14);
    GVDA_CALL(func_8037A9A8);
    return gpr(ctx, reg::v0);
}

void select_animation(uint8_t* rdram, velkor_context* ctx, uint32_t index) { CALL_ARGS(func_8029F4B4, index); }

struct Point {
    float x, y, z;
};

} // namespace

// v0 = bit 0 of the current object's flag halfword.
GVDA_FUNC(func_802F9730) { set_gpr(ctx, reg::v0, object::node_flags::load(rdram, cur(rdram)) & 0x1); }

// v0 = the negated 16-bit angle of (forward speed, vertical velocity).
GVDA_FUNC(func_802F9770) {
    const uint32_t o = cur(rdram);
    const auto angle = static_cast<int32_t>(
        arctangent(rdram, ctx, object::forward_speed::load(rdram, o), object::vel_y::load(rdram, o)));
    set_gpr(ctx, reg::v0, s16_word(-angle));
}

// One step of a message exchange with message a0; status 2 releases the hand-over. v0 = the status.
GVDA_FUNC(func_802F97BC) {
    const uint32_t message = s16_word(gpr_s(ctx, reg::a0));
    const uint32_t r = CALL_ARGS(func_802A4BE4, 2, 0x11, 0xA3, message);
    if (r == 2) {
        CALL_ARGS(func_80257640, 0);
        GVDA_CALL(func_802A5498);
    }
    set_gpr(ctx, reg::v0, r);
}

// Places the object on the circle of radius f12 around its home, at its heading.
GVDA_FUNC(func_802F9820) {
    const float radius = get_f32(ctx, 12);
    const uint32_t o = cur(rdram);
    const uint16_t heading = static_cast<uint16_t>(object::heading_s16::load(rdram, o));
    object::pos_x::store(rdram, o, object::home_x::load(rdram, o) + radius * cosine(rdram, heading));
    object::pos_z::store(rdram, o, object::home_z::load(rdram, o) + radius * sine(rdram, heading));
}

// v0 = 1 when the reference object is nearer than f12 and within a1 of the heading.
GVDA_FUNC(func_802F9890) {
    const float range = get_f32(ctx, 12);
    const int32_t limit = s16_arg(ctx, reg::a1);
    const uint32_t o = cur(rdram);
    if (!(range > object::reference_distance::load(rdram, o))) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const auto size = static_cast<int32_t>(CALL_ARGS(func_802A11A8, static_cast<uint32_t>(object::heading::load(rdram, o)),
                                                     static_cast<uint32_t>(object::reference_angle::load(rdram, o))));
    set_gpr(ctx, reg::v0, size < limit ? 1 : 0);
}

// Position save (mode 0), move since the save as velocity (1), back to the save (2).
GVDA_FUNC(func_802F9904) {
    const uint32_t mode = gpr(ctx, reg::a0);
    const uint32_t o = cur(rdram);
    const uint32_t saved[3] = {saved_x, saved_y, saved_z};
    const uint32_t position[3] = {object::pos_x::offset, object::pos_y::offset, object::pos_z::offset};
    const uint32_t velocity[3] = {object::vel_x::offset, object::vel_y::offset, object::vel_z::offset};
    for (int k = 0; k < 3; ++k) {
        if (mode == 0) {
            swc1(rdram, saved[k], lwc1(rdram, o + position[k]));
        } else if (mode == 1) {
            swc1(rdram, o + velocity[k], lwc1(rdram, o + position[k]) - lwc1(rdram, saved[k]));
        } else if (mode == 2) {
            swc1(rdram, o + position[k], lwc1(rdram, saved[k]));
        }
    }
}

// Turns the heading toward a0 by at most a1, mirrored at a wall first when the object touches one.
GVDA_FUNC(func_802FA158) {
    uint32_t target = static_cast<uint32_t>(s16_arg(ctx, reg::a0));
    const uint32_t step = static_cast<uint32_t>(s16_arg(ctx, reg::a1));
    if ((object::move_status::load(rdram, cur(rdram)) & 0x200) != 0) {
        target = CALL_V0(func_802A3268);
    }
    CALL_ARGS(func_8029E5EC, target, step);
}

// v0 = the angle of the height above home over the distance f12.
GVDA_FUNC(func_802FA1B0) {
    const float distance = get_f32(ctx, 12);
    const uint32_t o = cur(rdram);
    arctangent(rdram, ctx, distance, object::pos_y::load(rdram, o) - object::home_y::load(rdram, o));
}

// Splits the speed f12 by the pitch into forward speed and vertical velocity.
GVDA_FUNC(func_802FA1F8) {
    const float speed = get_f32(ctx, 12);
    const uint32_t o = cur(rdram);
    const uint16_t pitch = lhu(rdram, o + 0xC6);
    object::forward_speed::store(rdram, o, speed * cosine(rdram, pitch));
    object::vel_y::store(rdram, o, -speed * sine(rdram, pitch));
}

// Selects animation a0 and holds its frame one before the last.
GVDA_FUNC(func_802FA32C) {
    select_animation(rdram, ctx, gpr(ctx, reg::a0));
    GVDA_CALL(func_8029FEA4);
}

// Selects animation a0; v0 = 1 when the frame has reached the end.
GVDA_FUNC(func_802FA360) {
    select_animation(rdram, ctx, gpr(ctx, reg::a0));
    GVDA_CALL(func_8029FF04);
}

// Selects animation a0; v0 = 1 when the frame is a1.
GVDA_FUNC(func_802FA39C) {
    const uint32_t frame = gpr(ctx, reg::a1);
    select_animation(rdram, ctx, gpr(ctx, reg::a0));
    CALL_ARGS(func_802A0008, frame);
}

// When the current animation is on its last frame, selects animation a0 and v0 = 1; else v0 = 0.
GVDA_FUNC(func_802FA3DC) {
    const uint32_t index = gpr(ctx, reg::a0);
    if (CALL_V0(func_8029FFA4) != 0) {
        select_animation(rdram, ctx, index);
        set_gpr(ctx, reg::v0, 1);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// Requests sound a2 when the frame lies in the window of a frame step from frame a0 or from a1; v0 = 1 then.
GVDA_FUNC(func_802FA428) {
    const auto first = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(gpr(ctx, reg::a0))));
    const auto second = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(gpr(ctx, reg::a1))));
    const uint32_t sound = gpr(ctx, reg::a2);
    const int32_t step = object::animation_frame_step::load(rdram, cur(rdram));
    int32_t n = 1;
    if (step >= 0 && (step >> 16) != 0) {
        n = step >> 16;
    }
    if (CALL_ARGS(func_802A0050, first, static_cast<uint32_t>(n)) != 0 ||
        CALL_ARGS(func_802A0050, second, static_cast<uint32_t>(n)) != 0) {
        CALL_ARGS(func_802CA1E0, sound);
        set_gpr(ctx, reg::v0, 1);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// Turns the pitch toward the reference object as seen from f12 below the object; v0 = the target (s16).
GVDA_FUNC(func_802FA4C4) {
    const float offset = get_f32(ctx, 12);
    const uint32_t step = static_cast<uint32_t>(s16_arg(ctx, reg::a1));
    object::pos_y::store(rdram, cur(rdram), object::pos_y::load(rdram, cur(rdram)) - offset);
    const uint32_t v = CALL_ARGS(func_8029E714, cur(rdram), other(rdram), 15, step);
    object::pos_y::store(rdram, cur(rdram), object::pos_y::load(rdram, cur(rdram)) + offset);
    set_gpr(ctx, reg::v0, s16_word(static_cast<int32_t>(v)));
}

// Path walk from (a1, a2, a3) along the waypoints: a0 = 0 moves the object by its forward speed,
// a0 = k > 0 spawns a child k * 300 along the path.
GVDA_FUNC(func_802F9A28) {
    const int32_t k = gpr_s(ctx, reg::a0);
    Point at{bits_to_f32(gpr(ctx, reg::a1)), bits_to_f32(gpr(ctx, reg::a2)), bits_to_f32(gpr(ctx, reg::a3))};
    StackFrame frame(ctx, 96);
    if (k != 0 && (object::parameter_word::load(rdram, cur(rdram)) & path_walk_enabled) == 0) {
        return;
    }
    const uint32_t start = lw(rdram, cur(rdram) + path_current);
    uint32_t p = start;
    float budget;
    if (k != 0) {
        budget = static_cast<float>(k) * 300.0f;
    } else {
        CALL_ARGS(func_802F9904, 0);
        sw(rdram, cur(rdram) + path_start_tag, 0);
        budget = object::forward_speed::load(rdram, cur(rdram));
    }

    uint32_t q = p;
    Point d{};
    float length = 0.0f;
    BoundedWalk walk(waypoint_bound, "waypoint list");
    bool walked = false;
    while (walk.next()) {
        q = p;
        p += waypoint_size;
        if (lh(rdram, p) == -1) {
            if (k == 0) {
                sw(rdram, cur(rdram) + path_start_tag, static_cast<uint32_t>(-1));
            }
            if ((object::parameter_word::load(rdram, cur(rdram)) & path_loops) == 0) {
                return;
            }
            p = lw(rdram, cur(rdram) + path_start);
        }
        d = {static_cast<float>(lh(rdram, p + 2)) - at.x, static_cast<float>(lh(rdram, p + 4)) - at.y,
             static_cast<float>(lh(rdram, p + 6)) - at.z};
        set_f32(ctx, 12, d.x * d.x + d.y * d.y + d.z * d.z);
        GVDA_CALL(func_80323A50);
        length = get_f32(ctx, 0);
        budget = budget - length;
        at = {at.x + d.x, at.y + d.y, at.z + d.z};
        if (!(budget > 0.0f)) {
            walked = true;
            break;
        }
    }
    if (!walked) {
        return;
    }
    const float f = budget / length;
    at = {at.x + f * d.x, at.y + f * d.y, at.z + f * d.z};

    if (k != 0) {
        set_args(ctx, {static_cast<uint32_t>(k + lw_s(rdram, cur(rdram) + object::variable(0))), 0, 0, 0});
        sw(rdram, frame.outgoing_arg(0), cur(rdram));
        sw(rdram, frame.outgoing_arg(1), child_model);
        sw(rdram, frame.outgoing_arg(2), child_behaviour);
        const uint32_t child = CALL_V0(func_8029EF64);
        if (child != 0) {
            object::pos_x::store(rdram, child, at.x);
            object::pos_y::store(rdram, child, at.y);
            object::pos_z::store(rdram, child, at.z);
        }
        return;
    }
    if (q != start) {
        if (lw(rdram, cur(rdram) + path_start_tag) == 0) {
            sw(rdram, cur(rdram) + path_start_tag, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, start))));
        }
        sw(rdram, cur(rdram) + path_current, q);
    }
    const uint32_t o = cur(rdram);
    object::pos_x::store(rdram, o, at.x);
    object::pos_y::store(rdram, o, at.y);
    object::pos_z::store(rdram, o, at.z);
    CALL_ARGS(func_802F9904, 1);
    const float vx = object::vel_x::load(rdram, cur(rdram));
    const float vy = object::vel_y::load(rdram, cur(rdram));
    const float vz = object::vel_z::load(rdram, cur(rdram));
    sw(rdram, cur(rdram) + path_pitch, arctangent(rdram, ctx, std::sqrt(vx * vx + vz * vz), -vy));
    sw(rdram, cur(rdram) + path_heading, arctangent(rdram, ctx, vz, vx));
}

// While the forward speed is zero: places the object at its home offset by the extents f12 (sideways)
// and f14 (depth), or 50 up when airborne, rotated by the second angle triple.
GVDA_FUNC(func_802F9E28) {
    const float side = get_f32(ctx, 12);
    const float depth = get_f32(ctx, 14);
    const uint32_t o = cur(rdram);
    if (object::forward_speed::load(rdram, o) != 0.0f) {
        return;
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if ((object::move_status::load(rdram, o) & 0x80) != 0) {
        y = 50.0f;
    } else {
        const int32_t ax = object::rotation_x::load(rdram, o);
        const int32_t az = object::rotation_z::load(rdram, o);
        x = ax < 0 ? -side : (ax > 0 ? side : 0.0f);
        z = az < 0 ? -depth : (az > 0 ? depth : 0.0f);
    }
    uint16_t a = lhu(rdram, o + 0xD2);
    float cs = cosine(rdram, a), sn = sine(rdram, a);
    float p = cs * x + sn * y;
    float q = cs * y - sn * x;
    a = lhu(rdram, o + 0xDA);
    cs = cosine(rdram, a);
    sn = sine(rdram, a);
    const float r = cs * z + sn * q;
    q = cs * q - sn * z;
    a = lhu(rdram, o + 0xD6);
    cs = cosine(rdram, a);
    sn = sine(rdram, a);
    const float u = cs * r - sn * p;
    p = cs * p + sn * r;
    const float v = cs * z - sn * x;
    const float w = cs * x + sn * z;
    object::pos_x::store(rdram, o, (object::home_x::load(rdram, o) - v) + u);
    object::vertical_offset::store(rdram, o, y - q);
    object::pos_z::store(rdram, o, (w + object::home_z::load(rdram, o)) - p);
}
