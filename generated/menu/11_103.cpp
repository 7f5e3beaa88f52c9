// Menu state and button objects: set-up, spawning, the per-frame dispatch, pages and the click test.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

constexpr uint32_t buttons = global::button_objects_button_number; // u32[32]
constexpr uint32_t button_behaviour = 0x13002FE4;
constexpr uint32_t sound_position = global::sound_fixed_position;
constexpr int16_t no_click = -10000;

// Fields of a button object (a main-segment object).
namespace button {
using angle = object::rotation_y;
using state = Field<int32_t, 0xF4>;
using pair_a = Field<uint32_t, 0xFC>;
using pair_b = Field<uint32_t, 0x100>;
using copy_target = Field<uint32_t, 0x104>;
using copy_source = Field<uint32_t, 0xA8>;
using scale = Field<float, 0x108>;
using pair_source_a = Field<uint32_t, 0x138>;
using pair_source_b = Field<uint32_t, 0x13C>;
} // namespace button

uint32_t button_at(uint8_t* rdram, uint32_t number) { return lw(rdram, buttons + 4 * number); }
int32_t state_of(uint8_t* rdram, uint32_t object) { return button::state::load(rdram, object); }
uint32_t current_object(uint8_t* rdram) { return lw(rdram, global::current_object); }

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t code) {
    call_with(rdram, ctx, fn::func_8031EB00, {code, sound_position});
}

bool slot_has_data(uint8_t* rdram, velkor_context* ctx, uint32_t slot) {
    return call_with(rdram, ctx, fn::func_80279E44, {slot}) == 1;
}

struct Spawn {
    uint32_t number;
    uint32_t model;
    int32_t x, y, z;
};

// Creates a button object under `parent` and records it; v0 of the creator is the object.
void spawn(uint8_t* rdram, velkor_context* ctx, uint32_t parent, const Spawn& s, int32_t ry, float scale) {
    StackFrame frame(ctx, 48);
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(s.y));
    sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(s.z));
    sw(rdram, frame.outgoing_arg(2), 0);
    sw(rdram, frame.outgoing_arg(3), static_cast<uint32_t>(ry));
    sw(rdram, frame.outgoing_arg(4), 0);
    const uint32_t made =
        call_with(rdram, ctx, fn::func_8029EA24, {parent, s.model, button_behaviour, static_cast<uint32_t>(s.x)});
    sw(rdram, buttons + 4 * s.number, made);
    button::scale::store(rdram, made, scale);
}

// The seven buttons of a sub-page: four slot buttons, then three with the given models.
void spawn_page(uint8_t* rdram, velkor_context* ctx, uint32_t parent, uint32_t first, const uint32_t (&models)[3],
                uint32_t scales) {
    const int32_t slot_x[4] = {711, -166, 711, -166};
    const int32_t slot_y[4] = {311, 311, 0, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t model = slot_has_data(rdram, ctx, i) ? 3 : 9;
        spawn(rdram, ctx, parent, {first + i, model, slot_x[i], slot_y[i], -100}, -0x8000, lwc1(rdram, scales + 4 * i));
    }
    const int32_t other_x[3] = {711, 0, -711};
    for (uint32_t i = 0; i < 3; ++i) {
        spawn(rdram, ctx, parent, {first + 4 + i, models[i], other_x[i], -388, -100}, -0x8000,
              lwc1(rdram, scales + 4 * (4 + i)));
    }
}

// The buttons of the group of page `page`.
struct Range {
    uint32_t first, last;
};
bool group_of(uint32_t page, Range& range) {
    switch (page) {
    case 4: range = {7, 13}; return true;
    case 5: range = {14, 20}; return true;
    case 6: range = {21, 27}; return true;
    case 28: range = {29, 31}; return true;
    default: return false;
    }
}

void deactivate_group(uint8_t* rdram, velkor_context* ctx, uint32_t page) {
    Range range{};
    if (!group_of(page, range)) {
        return;
    }
    for (uint32_t i = range.first; i <= range.last; ++i) {
        call_with(rdram, ctx, fn::func_802CA028, {button_at(rdram, i)});
    }
}

// Step 1 of every page close: a pressed object at rest and an open page start the close.
void start_close(uint8_t* rdram, velkor_context* ctx, uint32_t page, uint32_t pressed) {
    const uint32_t page_button = button_at(rdram, page);
    if (state_of(rdram, pressed) == 0 && state_of(rdram, page_button) == 2) {
        sound(rdram, ctx, 0x70070081);
        button::state::store(rdram, page_button, 3);
        sb(rdram, global::button_mode, 1);
    }
}

// Closes page a0 and, once it has closed, opens the page of button `next`.
void switch_page(uint8_t* rdram, velkor_context* ctx, uint32_t next, fn::Id spawner) {
    const uint32_t page = gpr(ctx, reg::a0) & 0xFFFF;
    const uint32_t pressed = gpr(ctx, reg::a1);
    start_close(rdram, ctx, page, pressed);
    if (state_of(rdram, button_at(rdram, page)) != 0) {
        return;
    }
    if (page >= 4 && page <= 6) {
        deactivate_group(rdram, ctx, page);
    }
    sb(rdram, global::active_button, static_cast<uint8_t>(next));
    sound(rdram, ctx, 0x70060081);
    const uint32_t next_button = button_at(rdram, next);
    button::state::store(rdram, next_button, 1);
    call_with(rdram, ctx, spawner, {next_button});
}

int16_t truncated_16(float value) { return static_cast<int16_t>(trunc_w(value)); }

} // namespace

// Menu set-up; v0 = the option number.
GVDA_FUNC(func_801766DC) {
    sb(rdram, global::active_button, 0xFF);
    sb(rdram, global::button_mode, 1);
    sb(rdram, global::menu_fade_alpha, 0);
    struct Start {
        float x, y;
    };
    static constexpr Start starts[4] = {{-94.0f, 46.0f}, {24.0f, 46.0f}, {-94.0f, 5.0f}, {24.0f, 5.0f}};
    const int32_t slot = lh(rdram, global::save_file_number);
    if (slot >= 1 && slot <= 4) {
        swc1(rdram, global::cursor_x, starts[slot - 1].x);
        swc1(rdram, global::cursor_y, starts[slot - 1].y);
    }
    sh(rdram, global::click_x, static_cast<uint16_t>(no_click));
    sh(rdram, global::click_y, static_cast<uint16_t>(no_click));
    sh(rdram, global::click_animation_counter, 0);
    sb(rdram, global::chosen_slot, 0);
    sb(rdram, global::data_801a7d2c, 0xFF);
    sb(rdram, global::message_fade_direction_message, 0);
    sb(rdram, global::message_number, 0);
    sb(rdram, global::message_fade_level, 0);
    sh(rdram, global::message_timer, 0);
    sb(rdram, global::data_801a7d44, 0);
    GVDA_CALL(func_8027A5B4);
    const uint32_t option = gpr(ctx, reg::v0);
    sb(rdram, global::option_number_0_2, static_cast<uint8_t>(option));
    set_gpr(ctx, reg::v0, option);
}

// v0 = the chosen slot, after the main segment's call.
GVDA_FUNC(func_801768A0) {
    GVDA_CALL(func_8027B164);
    set_gpr(ctx, reg::v0, lbu(rdram, global::chosen_slot));
}

// Spawns the eight main-page buttons under the current object.
GVDA_FUNC(func_80172D70) {
    const uint32_t parent = current_object(rdram);
    const Spawn slots[4] = {{0, 0, -6400, 2800, 0}, {1, 0, 1500, 2800, 0}, {2, 0, -6400, 0, 0}, {3, 0, 1500, 0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        Spawn s = slots[i];
        s.model = slot_has_data(rdram, ctx, i) ? 8 : 10;
        spawn(rdram, ctx, parent, s, 0, 1.0f);
    }
    const Spawn others[4] = {{4, 7, -6400, -3500, 0}, {5, 5, -2134, -3500, 0}, {6, 4, 2134, -3500, 0},
                             {28, 11, 6400, -3500, 0}};
    for (const Spawn& s : others) {
        spawn(rdram, ctx, parent, s, 0, 1.0f);
    }
    sb(rdram, global::menu_fade_alpha, 0);
}

// Spawns the page of button 4 (buttons 7-13) under a0.
GVDA_FUNC(func_80170D60) {
    spawn_page(rdram, ctx, gpr(ctx, reg::a0), 7, {6, 5, 4}, 0x801A7F9C);
}

// Spawns the page of button 5 (buttons 14-20) under a0.
GVDA_FUNC(func_8017137C) {
    spawn_page(rdram, ctx, gpr(ctx, reg::a0), 14, {6, 7, 4}, 0x801A7FB8);
}

// Spawns the page of button 6 (buttons 21-27) under a0.
GVDA_FUNC(func_80171C0C) {
    spawn_page(rdram, ctx, gpr(ctx, reg::a0), 21, {6, 7, 5}, 0x801A7FD4);
}

// Spawns the buttons 29-31 under a0; the one of the current option gets state 5.
GVDA_FUNC(func_8017236C) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const int32_t xs[3] = {533, 0, -533};
    for (uint32_t i = 0; i < 3; ++i) {
        spawn(rdram, ctx, parent, {29 + i, 12, xs[i], 0, -100}, -0x8000, lwc1(rdram, 0x801A7FF0 + 4 * i));
    }
    button::state::store(rdram, button_at(rdram, 29 + lbu(rdram, global::option_number_0_2)), 5);
}

// Per-frame dispatch on the active button; then the click is cleared.
GVDA_FUNC(func_80173430) {
    const int32_t active = lb(rdram, global::active_button);
    auto step = [&](fn::Id callee, std::initializer_list<uint32_t> args) { call_with(rdram, ctx, callee, args); };
    switch (active) {
    case -1:
        step(fn::func_801731A8, {});
        break;
    case 0:
    case 1:
    case 2:
    case 3:
        step(fn::func_8017261C, {button_at(rdram, static_cast<uint32_t>(active)), static_cast<uint32_t>(active + 1)});
        break;
    case 4:
        step(fn::func_80171168, {button_at(rdram, 4)});
        break;
    case 5:
        step(fn::func_80171A2C, {button_at(rdram, 5)});
        break;
    case 6:
        step(fn::func_801721AC, {button_at(rdram, 6)});
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        step(fn::func_80170CB4, {button_at(rdram, static_cast<uint32_t>(active)), 4});
        break;
    case 11:
        step(fn::func_80172644, {4, button_at(rdram, 11)});
        break;
    case 12:
        step(fn::func_801729E0, {4, button_at(rdram, 12)});
        break;
    case 13:
        step(fn::func_80172BA8, {4, button_at(rdram, 13)});
        break;
    case 18:
        step(fn::func_80172644, {5, button_at(rdram, 18)});
        break;
    case 19:
        step(fn::func_80172818, {5, button_at(rdram, 19)});
        break;
    case 20:
        step(fn::func_80172BA8, {5, button_at(rdram, 20)});
        break;
    case 25:
        step(fn::func_80172644, {6, button_at(rdram, 25)});
        break;
    case 26:
        step(fn::func_80172818, {6, button_at(rdram, 26)});
        break;
    case 27:
        step(fn::func_801729E0, {6, button_at(rdram, 27)});
        break;
    case 28:
        step(fn::func_801724B8, {button_at(rdram, 28)});
        break;
    case 29:
    case 30:
    case 31:
        step(fn::func_80172644, {28, button_at(rdram, static_cast<uint32_t>(active))});
        break;
    default:
        break; // 14-17, 21-24 and values outside -1..31
    }
    sh(rdram, global::click_x, static_cast<uint16_t>(no_click));
    sh(rdram, global::click_y, static_cast<uint16_t>(no_click));
}

// Records a1 as the chosen slot when the object a0 is in state 2.
GVDA_FUNC(func_8017261C) {
    if (state_of(rdram, gpr(ctx, reg::a0)) == 2) {
        sb(rdram, global::chosen_slot, static_cast<uint8_t>(gpr(ctx, reg::a1)));
    }
}

// Closes the page of button a0 for the pressed object a1.
GVDA_FUNC(func_80172644) {
    const uint32_t page = gpr(ctx, reg::a0) & 0xFFFF;
    start_close(rdram, ctx, page, gpr(ctx, reg::a1));
    if (state_of(rdram, button_at(rdram, page)) == 0) {
        sb(rdram, global::active_button, 0xFF);
        deactivate_group(rdram, ctx, page);
    }
}

// Closes page a0 and opens the page of button 4.
GVDA_FUNC(func_80172818) {
    switch_page(rdram, ctx, 4, fn::func_80170D60);
}

// Closes page a0 and opens the page of button 5.
GVDA_FUNC(func_801729E0) {
    switch_page(rdram, ctx, 5, fn::func_8017137C);
}

// Closes page a0 and opens the page of button 6.
GVDA_FUNC(func_80172BA8) {
    switch_page(rdram, ctx, 6, fn::func_80171C0C);
}

// v0 = 1 when the click lies inside the screen box of the point (a0, a1) at depth a2.
GVDA_FUNC(func_801702E8) {
    const float x = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a0)));
    const float y = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1)));
    const float depth = bits_to_f32(gpr(ctx, reg::a2));
    const float k = lwc1(rdram, 0x801A7F40);
    const float sx = static_cast<float>(static_cast<double>(x) * 160.0 / static_cast<double>(depth * k));
    const float sy = static_cast<float>(static_cast<double>(y) * 120.0 / static_cast<double>(depth * (k * 3.0f / 4.0f)));
    const int16_t xmax = truncated_16(sx + 25.0f), xmin = truncated_16(sx - 25.0f);
    const int16_t ymax = truncated_16(sy + 21.0f), ymin = truncated_16(sy - 21.0f);
    const int16_t cx = lh(rdram, global::click_x), cy = lh(rdram, global::click_y);
    set_gpr(ctx, reg::v0, (xmin < cx && cx < xmax && ymin < cy && cy < ymax) ? 1 : 0);
}

// Per-state step of the current button object.
GVDA_FUNC(func_80170B1C) {
    const uint8_t mode = lbu(rdram, global::button_mode);
    switch (state_of(rdram, current_object(rdram))) {
    case 0:
        button::copy_target::store(rdram, current_object(rdram), button::copy_source::load(rdram, current_object(rdram)));
        break;
    case 1:
    case 3: {
        const bool first = state_of(rdram, current_object(rdram)) == 1;
        if (mode == 1) {
            call_with(rdram, ctx, first ? fn::func_80170488 : fn::func_801705DC, {current_object(rdram)});
        } else if (mode == 2) {
            call_with(rdram, ctx, first ? fn::func_80170710 : fn::func_80170838, {current_object(rdram)});
        }
        sb(rdram, global::menu_fade_alpha, 0);
        sh(rdram, global::click_animation_counter, 4);
        break;
    }
    case 4:
        call_with(rdram, ctx, fn::func_8017096C, {current_object(rdram)});
        sh(rdram, global::click_animation_counter, 4);
        break;
    case 5:
        call_with(rdram, ctx, fn::func_80170A4C, {current_object(rdram)});
        sh(rdram, global::click_animation_counter, 4);
        break;
    case 6:
        call_with(rdram, ctx, fn::func_80170A9C, {current_object(rdram)});
        sh(rdram, global::click_animation_counter, 4);
        break;
    default:
        break; // state 2 and others
    }
    set_f32(ctx, 12, button::scale::load(rdram, current_object(rdram)));
    GVDA_CALL(func_8029F430);
}

// Current object: angle 0x8000, scale 9.0.
GVDA_FUNC(func_80170280) {
    button::angle::store(rdram, current_object(rdram), 0x8000);
    button::scale::store(rdram, current_object(rdram), 9.0f);
}

// The object scale 9.0.
GVDA_FUNC(func_801702B8) {
    set_f32(ctx, 12, 9.0f);
    GVDA_CALL(func_8029F430);
}

// Current object: the pair +0xFC/+0x100 from +0x138/+0x13C.
GVDA_FUNC(func_80170AEC) {
    button::pair_a::store(rdram, current_object(rdram), button::pair_source_a::load(rdram, current_object(rdram)));
    button::pair_b::store(rdram, current_object(rdram), button::pair_source_b::load(rdram, current_object(rdram)));
}
