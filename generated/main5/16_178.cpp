// Object kinds at 0x802E6A8C-0x802E8ECC: the fused walker, the sliding replacement, the vortex source and the hover variant.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t vortex_hitbox = 0x80332654;      // HitboxSpec of the game image
constexpr uint32_t vortex_near = 0x803384F8;        // f32 of the game image
constexpr uint32_t env_requested_count = global::slot_count; // s16 0x8036142E
constexpr uint32_t env_origin = global::particle_centre;     // three s16 0x80361422
constexpr uint32_t env_pivot = global::data_80361428;        // three s16
constexpr uint32_t env_tilt = global::data_80361430;         // two s16

uint32_t word_of(int32_t v) { return static_cast<uint32_t>(v); }
int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, current(rdram), s); }
void remove_current(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }
void set_display_bits(uint8_t* rdram, uint16_t bits) {
    const uint32_t o = current(rdram);
    object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) | bits));
}
void clear_display_bits(uint8_t* rdram, uint16_t bits) {
    const uint32_t o = current(rdram);
    object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) & ~bits));
}

// The respawner of the fused walker (model 188, behaviour 0x13003174, distance 3000).
void leave_respawner(uint8_t* rdram, velkor_context* ctx) { STRETCH16_CALL(func_802EAF84, 188, 0x13003174, 3000); }

bool fuse_burnt(uint8_t* rdram) { return object_s32(rdram, current(rdram), 0xFC) > 150; }

} // namespace

// The burst leftover, given once per placement: one scattered object and the placement's bit 0x100.
GVDA_FUNC(func_802E6A8C) {
    if ((object::parameter_word::load(rdram, current(rdram)) & 0x100) == 0) {
        STRETCH16_CALL(func_802E5760, current(rdram), 1);
        object::parameter_word::store(rdram, current(rdram), 0x100);
        STRETCH16_CALL(func_8029CE58, current(rdram), 1);
    }
}

// The fused walker's free states, its interactions, and the burst once the fuse has burnt 150 frames.
GVDA_FUNC(func_802E6ED8) {
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_802E6CF0);
        break;
    case 1:
        GVDA_CALL(func_802E6E84);
        break;
    case 2:
        GVDA_CALL(func_802E6DC8);
        break;
    case 3:
        GVDA_CALL(func_802E6AF8);
        break;
    case 100:
        GVDA_CALL(func_802E5B18);
        if (gpr(ctx, reg::v0) == 1) {
            leave_respawner(rdram, ctx);
        }
        break;
    case 101:
        remove_current(rdram);
        leave_respawner(rdram, ctx);
        break;
    default:
        break;
    }
    GVDA_CALL(func_802E6BD4);
    if (fuse_burnt(rdram)) {
        set_state(rdram, 3);
    }
}

// The fused walker carried: hidden, held in front of the player, fuse lit; it bursts in the player's hands.
GVDA_FUNC(func_802E7180) {
    set_display_bits(rdram, 0x10);
    STRETCH16_CALL(func_8029F464, 1);
    STRETCH16_CALL(func_8029F6E0, player_object(rdram), f32_to_bits(0.0f), f32_to_bits(60.0f), f32_to_bits(100.0f));
    set_object_s32(rdram, current(rdram), 0xF8, 1);
    if (fuse_burnt(rdram)) {
        const uint32_t p = player_object(rdram);
        object::interaction::store(rdram, p, object::interaction::load(rdram, p) | 0x8);
        set_state(rdram, 3);
    }
}

// Blink: a counter of 0 starts a blink about one frame in a hundred; the look is 1, 0, 1 over 15 counts.
GVDA_FUNC(func_802E7324) {
    const uint32_t counter = gpr(ctx, reg::a0);
    const int32_t n = lw_s(rdram, counter);
    if (n == 0) {
        GVDA_CALL(func_80383CB4);
        const int32_t r = trunc_w(get_f32(ctx, 0) * 100.0f);
        if ((r & 0xFFFF) == 0) {
            set_object_s32(rdram, current(rdram), 0xF0, 1);
            sw(rdram, counter, 1);
        }
        return;
    }
    const int32_t m = n + 1;
    sw(rdram, counter, word_of(m));
    if (m > 5) {
        set_object_s32(rdram, current(rdram), 0xF0, 0);
    }
    if (m > 10) {
        set_object_s32(rdram, current(rdram), 0xF0, 1);
    }
    if (m > 15) {
        set_object_s32(rdram, current(rdram), 0xF0, 0);
        sw(rdram, counter, 0);
    }
}

// The sliding object is replaced at its home point once its saved flag is set.
GVDA_FUNC(func_802E7C90) {
    GVDA_CALL(func_8027A340);
    if (gpr(ctx, reg::v0) != 1) {
        return;
    }
    const uint32_t child = STRETCH16_CALL(func_8029EDCC, current(rdram), 128, 0x130004A8);
    const uint32_t o = current(rdram);
    object::parameter::store(rdram, child, object::parameter::load(rdram, o));
    object::pos_x::store(rdram, child, object::home_x::load(rdram, o));
    object::pos_y::store(rdram, child, object::home_y::load(rdram, o));
    object::pos_z::store(rdram, child, object::home_z::load(rdram, o));
    set_state(rdram, 3);
    remove_current(rdram);
}

// The vortex source's interaction sizes.
GVDA_FUNC(func_802E7FB8) { STRETCH16_CALL(func_802A34A4, current(rdram), vortex_hitbox); }

// The vortex source: near the player it shows, spins and centres the particle set on itself.
GVDA_FUNC(func_802E80DC) {
    if (lwc1(rdram, vortex_near) > object::reference_distance::load(rdram, current(rdram))) {
        clear_display_bits(rdram, 0x10);
        sh(rdram, env_requested_count, 60);
        const uint32_t o = current(rdram);
        const float x = object::pos_x::load(rdram, o), y = object::pos_y::load(rdram, o), z = object::pos_z::load(rdram, o);
        sh(rdram, env_origin, static_cast<uint16_t>(trunc_w(x)));
        sh(rdram, env_origin + 2, static_cast<uint16_t>(trunc_w(y + 800.0f)));
        sh(rdram, env_origin + 4, static_cast<uint16_t>(trunc_w(z)));
        sh(rdram, env_pivot, static_cast<uint16_t>(trunc_w(x)));
        sh(rdram, env_pivot + 2, static_cast<uint16_t>(trunc_w(y)));
        sh(rdram, env_pivot + 4, static_cast<uint16_t>(trunc_w(z)));
        sh(rdram, env_tilt, static_cast<uint16_t>(object_s32(rdram, o, 0xF4)));
        sh(rdram, env_tilt + 2, static_cast<uint16_t>(object_s32(rdram, o, 0xF8)));
        GVDA_CALL(func_802E7FEC);
        const uint32_t c = current(rdram);
        object::rotation_y::store(rdram, c, wrap_add(object::rotation_y::load(rdram, c), 8000));
    } else {
        set_display_bits(rdram, 0x10);
        sh(rdram, env_requested_count, 0);
    }
    STRETCH16_CALL(func_802CA190, 0x40090001);
    GVDA_CALL(func_802E7FB8);
}

// The hover object's second routine: only its hovering states.
GVDA_FUNC(func_802E8ECC) {
    switch (state(rdram)) {
    case 2:
        if (object::parameter::load(rdram, current(rdram)) == 3) {
            GVDA_CALL(func_802E8C18);
        } else {
            GVDA_CALL(func_802E8D98);
        }
        break;
    case 4:
        GVDA_CALL(func_802E8920);
        break;
    default:
        break;
    }
}
