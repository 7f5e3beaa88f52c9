// Pelbo's state set-up, inputs and surroundings.
#include "13_101.h"

#include <initializer_list>
#include <utility>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// Records the player-state record points to from its first set-up on.
constexpr uint32_t spawn_point = 0x8033B4B0;

// Input flags derived by the surroundings step and the stick.
constexpr uint16_t input_stick = 0x0001;
// More than 100 units above the ground: with the ground at 200, a height of 300 does not set it
// and 301 does.
constexpr uint16_t input_high_above_ground = 0x0004;
// Despite the name, this needs a height above the surface less 40, together with a non-zero answer
// from func_80251BD4.
constexpr uint16_t input_steep_below_surface = 0x0008;
constexpr uint16_t input_low_ceiling = 0x0040;
constexpr uint16_t input_below_second_level = 0x0100;
constexpr uint16_t input_below_surface = 0x0200;

// Tested against the action being left in func_80253488; when it is set, the pitch stays as it
// was.
constexpr uint32_t action_keeps_pitch = 0x80000;
constexpr uint32_t action_surface = 0x300022E2;
constexpr uint8_t view_mode_surface = 8;

using slow_stick = Field<uint8_t, 0xB4>;
using surface_height = Field<int16_t, 0x76>;
using counter_b8 = Field<int16_t, 0xB8>;

// The ground record: u8 +0x04 flags (bit 0), f32 normal x +0x1C and z +0x24.
using surface_flags = Field<uint8_t, 0x04>;
using normal_x = Field<float, 0x1C>;
using normal_z = Field<float, 0x24>;

// ORs the bits in, so flags set earlier by the stick or by another test survive. The cast is
// needed because the OR of two 16-bit values is an int.
void add_input(uint8_t* rdram, uint32_t m, uint16_t bits) {
    player::input::store(rdram, m, static_cast<uint16_t>(player::input::load(rdram, m) | bits));
}

// f0 = func_80381900(M's position, address of M+0x68); stored as the ground height.
void find_ground(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    // Two coordinates travel in float registers and the third as raw bits in an integer register.
    // The address of the floor field goes along too, and callers read that field again after this
    // helper.
    set_f32(ctx, 12, player::pos_x::load(rdram, m));
    set_f32(ctx, 14, player::pos_y::load(rdram, m));
    set_gpr(ctx, reg::a2, f32_to_bits(player::pos_z::load(rdram, m)));
    set_gpr(ctx, reg::a3, player::floor::at(m));
    GVDA_CALL(func_80381900);
    player::floor_height::store(rdram, m, get_f32(ctx, 0));
}

} // namespace

// Enters the surface action; v0 from the action change.
GVDA_FUNC(func_80253488) {
    const uint32_t m = gpr(ctx, reg::a0);
    // A quarter of the forward speed and half of the vertical speed are kept, so 32 forward
    // becomes 8 and -40 vertical becomes -20.
    player::forward_speed::store(rdram, m, player::forward_speed::load(rdram, m) * 0.25f);
    player::vel_y::store(rdram, m, player::vel_y::load(rdram, m) * 0.5f);
    // Places him 100 below the surface, so 1000 gives 900. That is deeper than the 10-unit margin
    // in func_80253A60, which will set input_below_surface at this height.
    player::pos_y::store(rdram, m, static_cast<float>(surface_height::load(rdram, m) - 100));
    player::facing_roll::store(rdram, m, 0);
    set_gpr(ctx, reg::a0, player::pitch_rate::at(m));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
    // This must run before the action change at the end. It asks about the old action, and
    // action_surface itself lacks this bit, so a later test would clear the pitch whatever he was
    // doing.
    if ((player::action::load(rdram, m) & action_keeps_pitch) == 0) {
        player::facing_pitch::store(rdram, m, 0);
    }
    const uint32_t view = view_record(rdram, m);
    // Skips the request when the view is already in mode 8, so the mode is not started a second
    // time.
    if (lbu(rdram, view) != view_mode_surface) {
        set_gpr(ctx, reg::a0, view);
        set_gpr(ctx, reg::a1, view_mode_surface);
        set_gpr(ctx, reg::a2, 1);
        GVDA_CALL(func_80286188);
    }
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, action_surface);
    set_gpr(ctx, reg::a2, 0);
    // Comes last because its v0 is also the result of this function.
    GVDA_CALL(func_80252CF4);
}

// The stick as a target speed and direction.
GVDA_FUNC(func_8025395C) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t stick = player::controller::load(rdram, m);
    const float magnitude = controller::stick_magnitude::load(rdram, stick) * 0.015625f;
    // Squaring makes small tilts finer. A stick magnitude of 32 gives 0.5, then 16, then a target
    // speed of 8, while 64 gives 32. With slow_stick non-zero the same tilts give 2 and 8.
    const float v = magnitude * magnitude * 64.0f;
    player::intended_magnitude::store(rdram, m, slow_stick::load(rdram, m) != 0 ? v * 0.125f : v * 0.5f);
    if (player::intended_magnitude::load(rdram, m) > 0.0f) {
        set_f32(ctx, 12, -controller::stick_processed_y::load(rdram, stick));
        set_f32(ctx, 14, controller::stick_processed_x::load(rdram, stick));
        GVDA_CALL(func_8037A9A8);
        // The stick angle is relative to the view, so the view's own angle is added. The sum is
        // done unsigned and cut to 16 bits, which wraps round the circle: 0x7000 + 0x2000 is
        // stored as -0x7000.
        const uint32_t direction = static_cast<uint32_t>(lh(rdram, view_record(rdram, m) + 0x02)) + gpr(ctx, reg::v0);
        player::intended_yaw::store(rdram, m, static_cast<int16_t>(direction));
        add_input(rdram, m, input_stick);
    } else {
        // With the stick at rest the wanted direction equals the facing, so code that steers by
        // their difference sees no turn. input_stick is not added here.
        player::intended_yaw::store(rdram, m, player::facing_yaw::load(rdram, m));
    }
}

// Walls, ground, ceiling and levels around Pelbo, and the input flags they give.
GVDA_FUNC(func_80253A60) {
    const uint32_t m = gpr(ctx, reg::a0);
    {
        // The wall call takes a fifth argument, which needs stack space. The inner braces end the
        // frame's lifetime before the ground lookups.
        StackFrame frame(ctx, 0x20);
        // Two passes, the wider and higher one first. Both get the addresses of the coordinates,
        // so the second starts from wherever the first left him.
        for (const auto& [radius, height] : {std::pair{60.0f, 50.0f}, {30.0f, 24.0f}}) {
            set_gpr(ctx, reg::a0, player::pos_x::at(m));
            set_gpr(ctx, reg::a1, player::pos_y::at(m));
            set_gpr(ctx, reg::a2, player::pos_z::at(m));
            set_gpr(ctx, reg::a3, f32_to_bits(radius));
            swc1(rdram, frame.outgoing_arg(0), height);
            GVDA_CALL(func_80380DE8);
        }
    }
    find_ground(rdram, ctx, m);
    // Without ground, the position and the address 0x20 into his object go to func_80378800, and
    // the lookup is repeated once. A second miss is dealt with by the ground == 0 branch below.
    if (player::floor::load(rdram, m) == 0) {
        set_gpr(ctx, reg::a0, player::pos_x::at(m));
        set_gpr(ctx, reg::a1, player::object::load(rdram, m) + 0x20);
        GVDA_CALL(func_80378800);
        find_ground(rdram, ctx, m);
    }
    // The ceiling search takes the ground height as input, so it has to follow find_ground.
    set_gpr(ctx, reg::a0, player::pos_x::at(m));
    set_gpr(ctx, reg::a1, f32_to_bits(player::floor_height::load(rdram, m)));
    set_gpr(ctx, reg::a2, player::ceiling::at(m));
    GVDA_CALL(func_80251AFC);
    player::ceiling_height::store(rdram, m, get_f32(ctx, 0));
    set_f32(ctx, 12, player::pos_x::load(rdram, m));
    set_f32(ctx, 14, player::pos_z::load(rdram, m));
    GVDA_CALL(func_80381D3C);
    // Held in a local because the next call returns its own level in f0. It is used in the last
    // test of this function.
    const float second_level = get_f32(ctx, 0);
    set_f32(ctx, 12, player::pos_x::load(rdram, m));
    set_f32(ctx, 14, player::pos_z::load(rdram, m));
    GVDA_CALL(func_80381BA0);
    // Stored as a whole number with the fraction cut off, so 12.9 becomes 12. The surface tests
    // below, and func_80253488, work from this rounded value.
    surface_height::store(rdram, m, static_cast<int16_t>(trunc_w(get_f32(ctx, 0))));

    const uint32_t ground = player::floor::load(rdram, m);
    // Returns before anything reads the ground record, since the code below loads its normal and
    // flags. None of the flags below are added in this case.
    if (ground == 0) {
        set_gpr(ctx, reg::a0, m);
        set_gpr(ctx, reg::a1, 18);
        GVDA_CALL(func_8024A9CC);
        return;
    }
    // The z part goes in first and the x part second, the same order func_8025A494 uses to turn an
    // offset into a heading. The result is the heading in which the ground slopes down.
    set_f32(ctx, 12, normal_z::load(rdram, ground));
    set_f32(ctx, 14, normal_x::load(rdram, ground));
    GVDA_CALL(func_8037A9A8);
    player::floor_yaw::store(rdram, m, static_cast<int16_t>(gpr(ctx, reg::v0)));
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_802518A8);
    // Kept for sounds that depend on the ground: func_80261000 adds it to a base sound number.
    player::surface_sound_offset::store(rdram, m, gpr(ctx, reg::v0));
    if (player::pos_y::load(rdram, m) > static_cast<float>(surface_height::load(rdram, m) - 40)) {
        set_gpr(ctx, reg::a0, m);
        GVDA_CALL(func_80251BD4);
        if (gpr(ctx, reg::v0) != 0) {
            add_input(rdram, m, input_steep_below_surface);
        }
    }
    const uint32_t ceiling = player::ceiling::load(rdram, m);
    // Bit 0 on either the ground or the ceiling is enough. A ceiling of 0 means none was found, so
    // it is tested before its flags are read.
    if ((surface_flags::load(rdram, player::floor::load(rdram, m)) & 1) != 0 ||
        (ceiling != 0 && (surface_flags::load(rdram, ceiling) & 1) != 0)) {
        const float d = player::ceiling_height::load(rdram, m) - player::floor_height::load(rdram, m);
        // Both ends count: a gap of 0 or 150 sets the flag, while 151 or a ceiling below the
        // ground does not.
        if (0.0f <= d && d <= 150.0f) {
            add_input(rdram, m, input_low_ceiling);
        }
    }
    if (player::pos_y::load(rdram, m) > player::floor_height::load(rdram, m) + 100.0f) {
        add_input(rdram, m, input_high_above_ground);
    }
    // The comparison is strict. With the surface at 1000, a height of 989 sets the flag and 990
    // does not.
    if (player::pos_y::load(rdram, m) < static_cast<float>(surface_height::load(rdram, m) - 10)) {
        add_input(rdram, m, input_below_surface);
    }
    if (second_level - 100.0f > player::pos_y::load(rdram, m)) {
        add_input(rdram, m, input_below_second_level);
    }
}

// First set-up of the player-state record.
GVDA_FUNC(func_80254F44) {
    const uint32_t m = lw(rdram, global::player_state_pointer);
    sh(rdram, m + 0x00, 0);
    player::state_flags::store(rdram, m, 0);
    player::action::store(rdram, m, 0);
    player::spawn_record::store(rdram, m, spawn_point);
    player::area_camera::store(rdram, m, global::field_record);
    player::body_state::store(rdram, m, global::object_slots);
    player::controller::store(rdram, m, global::controllers);
    player::animation::store(rdram, m, global::data_8033b080);
    player::shown_counter::store(rdram, m, 0);
    // The save file number counts from 1 and the call takes an index from 0, so file 1 is passed
    // as 0.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 24);
    GVDA_CALL(func_8027A010);
    player::gauge::store(rdram, m, static_cast<int16_t>(gpr(ctx, reg::v0)));
    sb(rdram, m + 0xAC, 0);
    player::capped_count::store(rdram, m, 4);
    // This is 8 * 256 + 128. Steps such as func_8025A858 and func_8025E5A8 take a different exit
    // once the value falls below 256.
    player::display_value::store(rdram, m, 2176);
    // Copies the gauge after it has been loaded from the save file, so the two start out equal.
    counter_b8::store(rdram, m, player::gauge::load(rdram, m));
    player::animation_y_offset::store(rdram, m, 189);
    sh(rdram, global::hud_display_8033b262, 0);
    sh(rdram, global::overlay_argument, 8);
}

// f0 = 0.
GVDA_FUNC(func_80255080) { set_f32(ctx, 0, 0.0f); }
