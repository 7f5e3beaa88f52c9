// Object creation from a script, list unlinking, distance-to-level value, debug text lists and
// debug spawning.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t list_head_size = 104;
constexpr uint32_t default_list = 8;
constexpr uint32_t debug_spawn_gate = 0x8033D2DE; // s16, 1 lets the spawner act

// Labels of the position page (game-image strings).
constexpr uint32_t label_title = 0x80337EB4;
constexpr uint32_t label_cell = 0x80337EBC;
constexpr uint32_t label_x = 0x80337EC4;
constexpr uint32_t label_y = 0x80337ECC;
constexpr uint32_t label_z = 0x80337ED4;
constexpr uint32_t label_floor = 0x80337EDC;
constexpr uint32_t label_yaw = 0x80337EE4;
constexpr uint32_t label_surface_kind = 0x80337EEC;
constexpr uint32_t label_surface_flags = 0x80337EF8;
constexpr uint32_t label_surface_room = 0x80337F04;
constexpr uint32_t label_water = 0x80337F10;
constexpr uint32_t yaw_divisor = 0x80337FF0;     // f64
constexpr uint32_t audible_distance = 0x80337E10; // f32

void print_value(uint8_t* rdram, velkor_context* ctx, uint32_t label, int32_t value) {
    set_gpr(ctx, reg::a0, label);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(value));
    GVDA_CALL(func_802CA618);
}

void print_title(uint8_t* rdram, velkor_context* ctx, uint32_t label) {
    set_gpr(ctx, reg::a0, label);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_802CA680);
}

} // namespace

// Unlinks node a1 from its doubly linked list and pushes it on the free list a0; v0 the node.
GVDA_FUNC(func_802C9950) {
    const uint32_t head = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    const uint32_t previous = lw(rdram, node + 0x00);
    const uint32_t next = lw(rdram, node + 0x04);
    sw(rdram, previous + 0x04, next);
    sw(rdram, next + 0x00, previous);
    sw(rdram, node + 0x00, lw(rdram, head + 0x00));
    sw(rdram, head + 0x00, node);
    set_gpr(ctx, reg::v0, node);
}

// Creates an object running the behaviour script a0 in the list its first word names; v0 the
// object.
GVDA_FUNC(func_802C9F04) {
    const uint32_t script = gpr(ctx, reg::a0);
    const uint32_t first = lw(rdram, script);
    const uint32_t list = first < 0x01000000u ? first >> 16 : default_list;
    set_gpr(ctx, reg::a0, lw(rdram, global::object_list_heads) + list * list_head_size);
    GVDA_CALL(func_802C9C00);
    const uint32_t o = gpr(ctx, reg::v0);
    object::script_position::store(rdram, o, script);
    object::behaviour_script::store(rdram, o, script);
    if (list == 12) {
        object::active::store(rdram, o, static_cast<int16_t>(object::active::load(rdram, o) | 0x10));
    } else if (list == 4 || list == 5 || list == 10) {
        set_gpr(ctx, reg::a0, o);
        GVDA_CALL(func_802C9E5C);
    }
    set_gpr(ctx, reg::v0, o);
}

// Maps the distance f12 to a value 0..127: 127 near, 0 beyond the limit.
GVDA_FUNC(func_802CA230) {
    const float distance = get_f32(ctx, 12);
    int32_t value;
    if (distance < 500.0f) {
        value = 127;
    } else if (lwc1(rdram, audible_distance) < distance) {
        value = 0;
    } else {
        value = trunc_w((distance - 500.0f) / 1000.0f * 64.0f + 60.0f);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(value));
}

// Does nothing.
GVDA_FUNC(func_802CA370) {}

// Spills a0 and a1 to the argument area; returns the 64-bit value 0.
GVDA_FUNC(func_802CA3E0) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 0, gpr(ctx, reg::a0));
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    set_gpr(ctx, reg::v0, 0);
    set_gpr(ctx, reg::v1, 0);
}

// Initialises the debug text list a0: x a1, y a2, y range a3 and stack word 0, line step stack
// word 1.
GVDA_FUNC(func_802CA418) {
    const uint32_t list = gpr(ctx, reg::a0);
    sh(rdram, list + 0x00, 0);
    sh(rdram, list + 0x02, static_cast<uint16_t>(gpr(ctx, reg::a1)));
    sh(rdram, list + 0x04, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    sh(rdram, list + 0x06, static_cast<uint16_t>(gpr(ctx, reg::a3)));
    sh(rdram, list + 0x08, static_cast<uint16_t>(stack_arg(rdram, ctx, 0)));
    sh(rdram, list + 0x0A, static_cast<uint16_t>(stack_arg(rdram, ctx, 1)));
}

// Debug page of the active object's position, grid cell, floor, facing and water level.
GVDA_FUNC(func_802CA6D0) {
    StackFrame frame(ctx, 0x30);
    const uint32_t floor_slot = frame.slot(0x28);
    uint32_t o = lw(rdram, global::current_object);
    const int32_t yaw = trunc_w(static_cast<double>(object::heading::load(rdram, o)) / ldc1(rdram, yaw_divisor));
    o = lw(rdram, global::current_object);
    const float x = object::pos_x::load(rdram, o);
    const float y = object::pos_y::load(rdram, o);
    const float z = object::pos_z::load(rdram, o);
    const int32_t cell = div32(trunc_w(z) + 8192, 1024).lo * 16 + div32(trunc_w(x) + 8192, 1024).lo;

    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, floor_slot);
    GVDA_CALL(func_80381900);
    const float floor = get_f32(ctx, 0);
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, z);
    GVDA_CALL(func_80381BA0);
    const float water = get_f32(ctx, 0);

    print_title(rdram, ctx, label_title);
    print_value(rdram, ctx, label_cell, cell);
    print_value(rdram, ctx, label_x, trunc_w(x));
    print_value(rdram, ctx, label_y, trunc_w(y));
    print_value(rdram, ctx, label_z, trunc_w(z));
    print_value(rdram, ctx, label_floor, trunc_w(floor));
    print_value(rdram, ctx, label_yaw, yaw);
    const uint32_t surface = lw(rdram, floor_slot);
    if (surface != 0) {
        print_value(rdram, ctx, label_surface_kind, surface::kind::load(rdram, surface));
        print_value(rdram, ctx, label_surface_flags, lb(rdram, surface + 0x04));
        print_value(rdram, ctx, label_surface_room, surface::room_s8::load(rdram, surface));
    }
    if (y < water) {
        print_value(rdram, ctx, label_water, trunc_w(water));
    }
}

// Debug page of the eight values.
GVDA_FUNC(func_802CAA6C) {
    print_title(rdram, ctx, global::data_80337f44);
    set_gpr(ctx, reg::a0, global::data_80330e40);
    GVDA_CALL(func_802CA990);
}

// Repeat filter of the held direction buttons: first frame, seventh, then every second.
GVDA_FUNC(func_802CAAE4) {
    const uint32_t pad = lw(rdram, global::main_controller);
    const uint32_t buttons = controller::buttons_held::load(rdram, pad) & 0x0F00u;
    if (buttons == 0) {
        sw(rdram, global::repeat_counter, 0);
        sw(rdram, global::filtered_buttons, 0);
        return;
    }
    int32_t counter = lw_s(rdram, global::repeat_counter);
    sw(rdram, global::filtered_buttons, counter == 0 || counter == 6 ? buttons : 0);
    counter += 1;
    if (counter == 8) {
        counter = 6;
    }
    sw(rdram, global::repeat_counter, static_cast<uint32_t>(counter));
}

// Debug spawner: on page 3, the pressed buttons 0x100, 0x200 and 0x400 spawn an object in front
// of the active object.
GVDA_FUNC(func_802CB264) {
    StackFrame frame(ctx, 0x28);
    if (lb(rdram, global::debug_text_suppress) != 3 || lh(rdram, debug_spawn_gate) != 1) {
        return;
    }
    struct Spawn {
        uint16_t button;
        uint32_t model;
        uint32_t script;
    };
    constexpr Spawn spawns[] = {{0x100, 190, 0x13001F3C}, {0x200, 130, 0x13001650}, {0x400, 190, 0x13000708}};
    for (const Spawn& s : spawns) {
        const uint32_t pad = lw(rdram, global::main_controller);
        if ((controller::buttons_pressed::load(rdram, pad) & s.button) == 0) {
            continue;
        }
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 100);
        set_gpr(ctx, reg::a3, 200);
        sw(rdram, frame.outgoing_arg(0), lw(rdram, global::current_object));
        sw(rdram, frame.outgoing_arg(1), s.model);
        sw(rdram, frame.outgoing_arg(2), s.script);
        GVDA_CALL(func_8029EF64);
    }
}
