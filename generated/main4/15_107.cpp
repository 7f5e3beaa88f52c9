// Carried-by-object routines and the mirrored spawn.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t carried_offset = 0x110; // f32 of the character's object: height above the carrier
constexpr uint32_t carrier_top = 0x1FC;    // f32 of the carrier
constexpr uint32_t carrier_lowest = 0x208; // f32 of the carrier
constexpr uint32_t ceiling_record = 0x64;  // character state: record whose first s16 is compared with 5
// Both counters are 32-bit words, but only their low halves serve as angles, so the running sums
// wrap round a full turn without any masking.
constexpr uint32_t phase_1 = global::data_8032dc34;
constexpr uint32_t phase_2 = global::data_8032dc38;
constexpr uint32_t mirrored_script = 0x13002AF0;

constexpr uint32_t action_release_floor = 0x0C400201;
constexpr uint32_t action_drop = 0x0100088C;
constexpr uint32_t action_push_off = 0x010208B6;

// Hands back the v0 of func_80252CF4, so an action routine can pass it straight on as its own
// result. Routines with result codes of their own ignore it.
uint32_t enter(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t action, uint32_t argument = 0) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, argument);
    GVDA_CALL(func_80252CF4);
    return gpr(ctx, reg::v0);
}

void start_animation(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t id) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, id);
    GVDA_CALL(func_802509B8);
}

// Passes the addresses of the three position floats, not their values, so the callee can move the
// character in place. The radius is the fifth argument and travels on the stack, which is why the
// caller's frame is needed. The caller reads the outcome from v0 afterwards.
void push_out_of_walls(uint8_t* rdram, velkor_context* ctx, StackFrame& frame, uint32_t r, float offset, float radius) {
    set_gpr(ctx, reg::a0, r + 0x3C);
    set_gpr(ctx, reg::a1, r + 0x40);
    set_gpr(ctx, reg::a2, r + 0x44);
    set_gpr(ctx, reg::a3, f32_to_bits(offset));
    swc1(rdram, frame.outgoing_arg(0), radius);
    GVDA_CALL(func_80380DE8);
}

} // namespace

// Spawns a mirrored pair of objects around the point (a0, a1, a2) at the radius a3, driven by
// two phase counters.
GVDA_FUNC(func_8025BC80) {
    // Only the low 16 bits of each coordinate count and they are sign-extended, so 0xFFF0 arrives
    // as -16.
    const int32_t x = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t y = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t z = static_cast<int16_t>(gpr(ctx, reg::a2));
    const float radius = bits_to_f32(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x48);
    // The halfword at +2 is the low half of the big-endian counter word.
    const uint16_t p1 = lhu(rdram, phase_1 + 2);
    const uint16_t p2 = lhu(rdram, phase_2 + 2);
    int16_t dx = static_cast<int16_t>(trunc_w(cosine(rdram, p1) * radius * sine(rdram, p2)));
    int16_t dy = static_cast<int16_t>(trunc_w(radius * sine(rdram, p1)));
    int16_t dz = static_cast<int16_t>(trunc_w(sine(rdram, p1) * radius * cosine(rdram, p2)));
    // Loads all argument registers afresh for each spawn, because the previous call may have
    // overwritten them. The position and three zeros go on the stack as arguments five to ten.
    const auto spawn = [&](int32_t px, int32_t py, int32_t pz) {
        set_gpr(ctx, reg::a0, lw(rdram, global::current_object));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, mirrored_script);
        const uint32_t words[] = {static_cast<uint32_t>(px), static_cast<uint32_t>(py), static_cast<uint32_t>(pz), 0, 0, 0};
        for (uint32_t i = 0; i < 6; ++i) {
            sw(rdram, frame.outgoing_arg(i), words[i]);
        }
        GVDA_CALL(func_8029E9AC);
    };
    spawn(x + dx, y + dy, z + dz);
    // The second object lies on the opposite side, a third farther out, using integer division
    // that truncates toward zero. With x = 50 and dx = 100 the first spawns at 150; dx then
    // becomes 400 / 3 = 133 and the second spawns at -83.
    dx = static_cast<int16_t>(static_cast<int32_t>(div32(dx * 4, 3).lo));
    dy = static_cast<int16_t>(static_cast<int32_t>(div32(dy * 4, 3).lo));
    dz = static_cast<int16_t>(static_cast<int32_t>(div32(dz * 4, 3).lo));
    spawn(x - dx, y - dy, z - dz);
    // Advanced only after both spawns, so a pair shares one set of angles. The steps are 78.75 and
    // 135 degrees; the first angle repeats after 32 calls and the second after 8.
    sw(rdram, phase_1, lw(rdram, phase_1) + 0x3800);
    sw(rdram, phase_2, lw(rdram, phase_2) + 0x6000);
}

// Keeps a0 on the carrier object that holds it, a1 above its carried height, out of walls and
// below the ceiling; v0 = 0 still carried, 1 released onto the floor, 2 dropped.
GVDA_FUNC(func_8025DF04) {
    const uint32_t r = gpr(ctx, reg::a0);
    const float extra = bits_to_f32(gpr(ctx, reg::a1));
    StackFrame frame(ctx, 0x40);
    const uint32_t surface_slot = frame.slot(0x2C);
    const uint32_t k = player::used_object::load(rdram, r);
    const uint32_t m = player::object::load(rdram, r);

    // Caps the carried height at 100 below the carrier's top value: with a top of 500, an offset
    // of 450 becomes 400. The lowered value is stored, so it also holds for later frames.
    const float top = lwc1(rdram, k + carrier_top) - 100.0f;
    if (top < lwc1(rdram, m + carried_offset)) {
        swc1(rdram, m + carried_offset, top);
    }
    // The position is rebuilt from the carrier on every call, so sideways pushes from walls do not
    // add up over frames. The extra height goes into y only and not into the stored offset here.
    player::pos_x::store(rdram, r, object::pos_x::load(rdram, k));
    player::pos_z::store(rdram, r, object::pos_z::load(rdram, k));
    player::pos_y::store(rdram, r, extra + lwc1(rdram, m + carried_offset) + object::pos_y::load(rdram, k));

    // Two probes at different heights and radii. The first v0 must be saved before the second call
    // replaces it, since contact in either one counts below.
    push_out_of_walls(rdram, ctx, frame, r, 60.0f, 50.0f);
    uint32_t walls = gpr(ctx, reg::v0);
    push_out_of_walls(rdram, ctx, frame, r, 30.0f, 24.0f);
    walls |= gpr(ctx, reg::v0);

    set_gpr(ctx, reg::a0, r + 0x3C);
    set_gpr(ctx, reg::a1, f32_to_bits(player::pos_y::load(rdram, r)));
    set_gpr(ctx, reg::a2, surface_slot);
    GVDA_CALL(func_80251AFC);
    const float ceiling = get_f32(ctx, 0);
    // Keeps 160 units free below the ceiling and stores the matching offset, so the next frame
    // starts from the reduced height. With a ceiling of 1000 and the carrier at 600, a y of 900
    // becomes 840 and the offset 240.
    if (ceiling - 160.0f < player::pos_y::load(rdram, r)) {
        player::pos_y::store(rdram, r, ceiling - 160.0f);
        swc1(rdram, m + carried_offset, player::pos_y::load(rdram, r) - object::pos_y::load(rdram, k));
    }

    // The floor is looked up only now, because the walls and the ceiling may have moved the
    // character since the position was first set.
    set_f32(ctx, 12, player::pos_x::load(rdram, r));
    set_f32(ctx, 14, player::pos_y::load(rdram, r));
    set_gpr(ctx, reg::a2, f32_to_bits(player::pos_z::load(rdram, r)));
    set_gpr(ctx, reg::a3, surface_slot);
    GVDA_CALL(func_80381900);
    const float floor = get_f32(ctx, 0);

    uint32_t result = 0;
    // The order of the tests decides the outcome: reaching the floor wins over sinking below the
    // carrier, and that wins over wall contact.
    if (floor > player::pos_y::load(rdram, r)) {
        player::pos_y::store(rdram, r, floor);
        enter(rdram, ctx, r, action_release_floor);
        result = 1;
    } else if (lwc1(rdram, m + carried_offset) < -lwc1(rdram, k + carrier_lowest)) {
        // Pins y to the lowest allowed point before dropping. With a lowest value of 75, an offset
        // under -75 puts the character exactly 75 below the carrier.
        player::pos_y::store(rdram, r, object::pos_y::load(rdram, k) - lwc1(rdram, k + carrier_lowest));
        enter(rdram, ctx, r, action_drop);
        result = 2;
    } else if (walls != 0) {
        // At a wall, the height above the floor picks the exit. Over a floor at 0, a y of 21 is
        // pushed off backward, while a y of 20 is released as if standing.
        if (floor + 20.0f < player::pos_y::load(rdram, r)) {
            player::forward_speed::store(rdram, r, -2.0f);
            enter(rdram, ctx, r, action_push_off);
            result = 2;
        } else {
            enter(rdram, ctx, r, action_release_floor);
            result = 1;
        }
    }

    // Runs for every outcome, even after an action change, so the drawn object matches the final
    // position. Pitch and roll follow the carrier, but yaw is the character's own.
    object::node_pos_x::store(rdram, m, player::pos_x::load(rdram, r));
    object::node_pos_y::store(rdram, m, player::pos_y::load(rdram, r));
    object::node_pos_z::store(rdram, m, player::pos_z::load(rdram, r));
    object::node_angle_x::store(rdram, m, static_cast<int16_t>(object::angle_x::load(rdram, k)));
    object::node_angle_y::store(rdram, m, player::facing_yaw::load(rdram, r));
    object::node_angle_z::store(rdram, m, static_cast<int16_t>(object::angle_z::load(rdram, k)));
    set_gpr(ctx, reg::v0, result);
}

// Action: carried while the stick turns a0; a jump leaves, the stick pulled back lets go.
GVDA_FUNC(func_8025EA30) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (player::input::load(rdram, r) & 0x0002) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x0300088D));
        return;
    }
    const uint32_t pad = player::controller::load(rdram, r);
    if (controller::stick_processed_y::load(rdram, pad) < -16.0f) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x100344, 1));
        return;
    }
    const float facing = static_cast<float>(player::facing_yaw::load(rdram, r));
    // Each stick unit turns by 16 angle units, so a stick x of 64 lowers the yaw by 1024, about
    // 5.6 degrees per call. The cast to 16 bits wraps the angle.
    player::facing_yaw::store(
        rdram, r, static_cast<int16_t>(trunc_w(facing - controller::stick_processed_x::load(rdram, pad) * 16.0f)));
    start_animation(rdram, ctx, r, 9);
    set_gpr(ctx, reg::a0, r);
    GVDA_CALL(func_802510DC);
    // The low half of v0 is a signed height, which becomes the extra height above the carried
    // offset in func_8025DF04.
    const int16_t v = static_cast<int16_t>(gpr(ctx, reg::v0));
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, f32_to_bits(static_cast<float>(v)));
    GVDA_CALL(func_8025DF04);
    // Code 1 or 2 from func_8025DF04 is not passed on; the new action has already been entered
    // inside that call.
    set_gpr(ctx, reg::v0, 0);
}

// Action: hanging below a ceiling, by the input flags of a0.
GVDA_FUNC(func_8025F0B4) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, r);
    if (input & 0x0001) {
        // Hands on the current argument, so the next action receives the same value.
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x20054A, player::action_argument::load(rdram, r)));
        return;
    }
    // This flag must stay set for the hang to last; the first frame without it drops the
    // character.
    if ((input & 0x0080) == 0) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, action_drop));
        return;
    }
    if (input & 0x8000) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x8008A9));
        return;
    }
    if (lh(rdram, lw(rdram, r + ceiling_record)) == 5) {
        // The low argument bit picks the animation: an even argument gives 199, an odd one 198.
        start_animation(rdram, ctx, r, 0xC7 ^ (player::action_argument::load(rdram, r) & 1));
        set_gpr(ctx, reg::a0, r);
        GVDA_CALL(func_8025EED0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::v0, enter(rdram, ctx, r, action_drop));
}

// Settles a0, plays animation a1 and enters the action a2 on its last frame.
GVDA_FUNC(func_8025F644) {
    // Copied first, because the calls below reuse the argument registers.
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t animation = gpr(ctx, reg::a1);
    const uint32_t action = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a0, r);
    GVDA_CALL(func_802559B0);
    start_animation(rdram, ctx, r, animation);
    set_gpr(ctx, reg::a0, r);
    GVDA_CALL(func_80250940);
    if (gpr(ctx, reg::v0) != 0) {
        enter(rdram, ctx, r, action);
        // Only this target action needs the further call, and it comes after the entry.
        // func_8025FAE8 takes this path.
        if (action == action_release_floor) {
            set_gpr(ctx, reg::a0, r);
            GVDA_CALL(func_8025F4B4);
        }
    }
}

// Action: climbing up from a hold; v0 = 0.
GVDA_FUNC(func_8025FAE8) {
    const uint32_t r = gpr(ctx, reg::a0);
    // This flag replaces the climb for the frame, but func_8025F560 below still runs in both
    // cases.
    if (player::input::load(rdram, r) & 0x0004) {
        set_gpr(ctx, reg::a0, r);
        GVDA_CALL(func_8025F384);
    } else {
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, 0x2413D081);
        set_gpr(ctx, reg::a2, 0x20000);
        GVDA_CALL(func_80251120);
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, 52);
        set_gpr(ctx, reg::a2, action_release_floor);
        GVDA_CALL(func_8025F644);
        // Compared after the animation call and only for equality, so the call happens just while
        // the frame number is 8.
        if (object::animation_frame::load(rdram, player::object::load(rdram, r)) == 8) {
            set_gpr(ctx, reg::a0, r);
            set_gpr(ctx, reg::a1, 0x04088081);
            GVDA_CALL(func_802514AC);
        }
    }
    set_gpr(ctx, reg::a0, r);
    GVDA_CALL(func_8025F560);
    set_gpr(ctx, reg::v0, 0);
}
