// Rumble in object and menu functions: a pushed object, a collected item, a sinking
// level, and three menu screens that rumble with the button press.
#include "10_140.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

constexpr uint32_t menu_frames = global::data_801a81a8;
constexpr uint32_t choice_made = global::data_80331620;
constexpr uint32_t first_pending = 0x801A7C34; // half: the next call plays the follow-up sound
constexpr uint32_t second_pending = 0x801A7C38;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

// The high byte of the pressed-button half of the controller record at `pointer`.
uint8_t pressed_high(uint8_t* rdram, uint32_t pointer) {
    return lbu(rdram, controller::buttons_pressed::at(lw(rdram, pointer)));
}

// The two menu screens with a follow-up sound: the sound of step 1 plays on the call
// after the press of step 3; v0 = func_8016F000's.
void menu_screen(uint8_t* rdram, velkor_context* ctx, uint32_t pending, bool by_time, uint32_t first_sound) {
    if (lh(rdram, pending) == 1) {
        const bool early = !by_time || lw_s(rdram, global::frame_counter) < 129;
        sound_at_listener(rdram, ctx, early ? first_sound : 0x2433FFA1);
        sh(rdram, pending, 0);
    }
    GVDA_CALL(func_8027A8B0);
    int32_t n = 0;
    if ((pressed_high(rdram, global::main_controller) & 0x10) != 0) {
        sound_at_listener(rdram, ctx, 0x701EFF81);
        rumble(rdram, ctx, 60, 70);
        decay(rdram, ctx, 1);
        sh(rdram, pending, 1);
        n = lb(rdram, global::data_8032d58c) + 100;
    }
    call_fn(rdram, ctx, fn::func_8016F000, static_cast<uint32_t>(n));
}

} // namespace

// The object pushed in direction a0: its sound and a long rumble.
GVDA_FUNC(func_802F5010) {
    const int8_t direction = static_cast<int8_t>(gpr(ctx, reg::a0));
    object_field::word_f8::store(rdram, current(rdram), direction);
    object::state_timer::store(rdram, current(rdram), 0);
    sb(rdram, global::hit_count, 5);
    call_fn(rdram, ctx, fn::func_802CA1E0, 0x30404081);
    rumble(rdram, ctx, 50, 80);
}

// An item the player touches: collected with its sound and a rumble.
GVDA_FUNC(func_802F3C54) {
    if (call_fn(rdram, ctx, fn::func_802A1424, current(rdram), lw(rdram, global::reference_object)) != 1) {
        return;
    }
    sound_at_listener(rdram, ctx, 0x3058FF81);
    const uint32_t r = lw(rdram, global::player_state_pointer);
    state::counter_ad::store(rdram, r, static_cast<uint8_t>(state::counter_ad::load(rdram, r) + 1));
    object::active::store(rdram, current(rdram), 0);
    rumble(rdram, ctx, 5, 80);
}

// The sinking level: started by its trigger, then lowered by 5 a frame to -335 with a pulse.
GVDA_FUNC(func_802F8044) {
    const uint32_t k = current(rdram);
    const int32_t s = object::state::load(rdram, k);
    if (s == 0 && lw(rdram, object::behaviour_word_f4::at(k)) == 5) {
        GVDA_CALL(func_803220F0);
        call_fn(rdram, ctx, fn::func_803206BC, 0, 0x7F, 1000);
        object::state::store(rdram, current(rdram), 1);
        return;
    }
    const uint32_t p = lw(rdram, global::water_regions);
    if (s != 1 || p == 0) {
        return;
    }
    sh(rdram, p + 0x0C, static_cast<uint16_t>(lh(rdram, p + 0x0C) - 5));
    sound_at_listener(rdram, ctx, 0x41160001);
    call_fn(rdram, ctx, fn::func_8027F8B8, 9);
    if (lh(rdram, p + 0x0C) < -335) {
        sh(rdram, p + 0x0C, 0xFEB1);
        object::active::store(rdram, current(rdram), 0);
    }
    pulse_period(rdram, ctx, 2);
}

// A menu list: the press that chooses the selected entry; v0 = the selection.
GVDA_FUNC(func_80177610) {
    if (lw_s(rdram, menu_frames) >= 11 && (pressed_high(rdram, global::controller_copy) & 0xD0) != 0) {
        sound_at_listener(rdram, ctx, 0x7024FF81);
        rumble(rdram, ctx, 60, 70);
        decay(rdram, ctx, 1);
        const int8_t a = lb(rdram, global::selected_item);
        sb(rdram, choice_made, static_cast<uint8_t>(a + 1));
        const uint8_t limit = lbu(rdram, global::below_byte);
        sb(rdram, global::signed_byte, a < limit ? static_cast<uint8_t>(a + 1) : limit);
    }
    GVDA_CALL(func_8027B164);
    sw(rdram, menu_frames, lw(rdram, menu_frames) + 1);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, global::signed_byte))));
}

GVDA_FUNC(func_8016F3CC) { menu_screen(rdram, ctx, first_pending, true, 0x2432FF81); }

GVDA_FUNC(func_8016F4B0) { menu_screen(rdram, ctx, second_pending, false, 0x2431FF81); }
