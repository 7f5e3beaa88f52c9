// Player frame update pieces.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t gauge_floor = 0x80336670; // f32
constexpr uint32_t gauge_reset = 0x80336674; // f32

namespace body {
using bits = Field<int16_t, 0x02>;
using b04 = Field<uint8_t, 0x04>;
using b05 = Field<uint8_t, 0x05>;
using b06 = Field<uint8_t, 0x06>;
using b07 = Field<uint8_t, 0x07>;
using shade = Field<uint16_t, 0x08>;
} // namespace body

using frame_bits = Field<uint16_t, 0x02>;
using last_object_word = Field<uint32_t, 0xA4>;
using countdown_a = Field<uint8_t, 0x2A>;
using countdown_b = Field<uint8_t, 0x2B>;
using counter_26 = Field<int16_t, 0x26>;
using shade_index = Field<uint8_t, 0xB5>;
using draw_size = Field<float, 0x1FC>;

void call_with_player(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, uint32_t p) {
    set_gpr(ctx, reg::a0, p);
    slot(rdram, ctx);
}

void lower(uint8_t* rdram, uint32_t at) {
    const uint8_t v = lbu(rdram, at);
    if (v != 0) {
        sb(rdram, at, static_cast<uint8_t>(v - 1));
    }
}

void add_gauge(uint8_t* rdram, uint32_t p, float d, float cap) {
    const float v = player::floor_gauge::load(rdram, p) + d;
    player::floor_gauge::store(rdram, p, v > cap ? cap : v);
}

} // namespace

// End-of-frame bookkeeping of the player record a0.
GVDA_FUNC(func_80253D58) {
    const uint32_t p = gpr(ctx, reg::a0);
    player::frame_flags::store(rdram, p, 0);
    frame_bits::store(rdram, p, 0);
    last_object_word::store(rdram, p, lw(rdram, player::object::load(rdram, p) + 0x70));
    player::state_flags::store(rdram, p, player::state_flags::load(rdram, p) & 0x00FFFFFF);
    call_with_player(rdram, ctx, callee_slots[fn::func_80253838], p);
    call_with_player(rdram, ctx, callee_slots[fn::func_8025395C], p);
    call_with_player(rdram, ctx, callee_slots[fn::func_80253A60], p);
    call_with_player(rdram, ctx, callee_slots[fn::func_80253720], p);
    const uint16_t camera = lhu(rdram, global::camera_flags_a);
    if ((camera & 0x2000) != 0) {
        if ((player::action::load(rdram, p) & 0x04000000) != 0) {
            frame_bits::store(rdram, p, static_cast<uint16_t>(frame_bits::load(rdram, p) | 0x10));
        } else {
            sh(rdram, global::camera_flags_a, static_cast<uint16_t>(camera & ~0x2000));
        }
    }
    if ((frame_bits::load(rdram, p) & 0x3) == 0) {
        frame_bits::store(rdram, p, static_cast<uint16_t>(frame_bits::load(rdram, p) | 0x20));
    }
    if ((object::interaction::load(rdram, player::object::load(rdram, p)) & 0x13) != 0) {
        frame_bits::store(rdram, p, static_cast<uint16_t>(frame_bits::load(rdram, p) | 0x400));
    }
    call_with_player(rdram, ctx, callee_slots[fn::func_8025509C], p);
    lower(rdram, countdown_a::at(p));
    lower(rdram, countdown_b::at(p));
}

// Resets the model-state record of the player record a0.
GVDA_FUNC(func_80254338) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t m = player::body_state::load(rdram, p);
    body::b04::store(rdram, m, 1);
    body::b05::store(rdram, m, 0);
    body::b06::store(rdram, m, 0);
    body::b07::store(rdram, m, 0);
    body::shade::store(rdram, m, 0);
    player::state_flags::store(rdram, p, player::state_flags::load(rdram, p) & ~0x40u);
}

// Updates the model-state record of the player record a0 from its model-state flags.
GVDA_FUNC(func_80254588) {
    const uint32_t p = gpr(ctx, reg::a0);
    GVDA_CALL(func_802543E8);
    const uint32_t f = gpr(ctx, reg::v0);
    const uint32_t m = player::body_state::load(rdram, p);
    if ((f & 0x2) != 0) {
        body::shade::store(rdram, m, 0x180);
    }
    if ((f & 0x4) != 0) {
        body::shade::store(rdram, m, static_cast<uint16_t>(body::shade::load(rdram, m) | 0x200));
    }
    if ((f & 0x40) != 0) {
        body::shade::store(rdram, m, static_cast<uint16_t>(body::shade::load(rdram, m) | 0x200));
    }
    if (counter_26::load(rdram, p) > 2 && (lw(rdram, global::frame_counter) & 1) != 0) {
        const uint32_t o = player::object::load(rdram, lw(rdram, global::player_state_pointer));
        object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) | 0x10));
    }
    if ((f & 0x20) != 0) {
        body::b06::store(rdram, m, (f & 0x8) != 0 ? 4 : 3);
    }
    if ((f & 0x10) != 0) {
        body::b04::store(rdram, m, (f & 0x8) != 0 ? 2 : 0);
    }
    draw_size::store(rdram, player::object::load(rdram, p), (player::action::load(rdram, p) & 0x8000) != 0 ? 100.0f : 160.0f);
    if ((player::state_flags::load(rdram, p) & 0x80) != 0 && shade_index::load(rdram, p) != 255) {
        body::shade::store(rdram, m,
                           static_cast<uint16_t>((body::shade::load(rdram, m) & 0xFF00) | (0x100 + shade_index::load(rdram, p))));
    }
}

// Button shortcut: with bit 0x2000 held and a button of a0 newly pressed, sets the flag a1 + 16,
// raises the timer to a2 and plays a3.
GVDA_FUNC(func_80254768) {
    const uint16_t mask = static_cast<uint16_t>(gpr(ctx, reg::a0));
    const uint32_t flag = gpr(ctx, reg::a1);
    const uint16_t least = static_cast<uint16_t>(gpr(ctx, reg::a2));
    const uint16_t id = static_cast<uint16_t>(gpr(ctx, reg::a3));
    const uint32_t pad = lw(rdram, global::main_controller);
    const uint32_t p = lw(rdram, global::player_state_pointer);
    if ((controller::buttons_held::load(rdram, pad) & 0x2000) == 0 || (controller::buttons_pressed::load(rdram, pad) & mask) == 0 ||
        (player::state_flags::load(rdram, p) & flag) != 0) {
        return;
    }
    player::state_flags::store(rdram, p, player::state_flags::load(rdram, p) | (flag + 16));
    if (player::timer::load(rdram, p) < least) {
        player::timer::store(rdram, p, least);
    }
    set_gpr(ctx, reg::a0, id);
    GVDA_CALL(func_80249398);
}

// Keeps a0 in its home word.
GVDA_FUNC(func_8025509C) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

// Floor-heat gauge of the player record a0, raised by a1 (f32 bits) on hot floors; v0 the action
// result when the heat ends the action, else 0.
GVDA_FUNC(func_80255414) {
    const uint32_t p = gpr(ctx, reg::a0);
    const float d = bits_to_f32(gpr(ctx, reg::a1));
    if ((player::action::load(rdram, p) & 0x10000) != 0) {
        player::floor_gauge::store(rdram, p, 0.0f);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (player::floor_gauge::load(rdram, p) < lwc1(rdram, gauge_floor)) {
        player::floor_gauge::store(rdram, p, lwc1(rdram, gauge_reset));
    }
    bool burn = false;
    switch (lh(rdram, player::floor::load(rdram, p))) {
    case 0x21: add_gauge(rdram, p, d, 10.0f); break;
    case 0x25: add_gauge(rdram, p, d, 25.0f); break;
    case 0x26:
    case 0x27: add_gauge(rdram, p, d, 60.0f); break;
    case 0x22:
    case 0x24:
        player::floor_gauge::store(rdram, p, player::floor_gauge::load(rdram, p) + d);
        burn = player::floor_gauge::load(rdram, p) >= 160.0f;
        break;
    case 0x23:
    case 0x2D: burn = true; break;
    default: player::floor_gauge::store(rdram, p, 0.0f); break;
    }
    if (burn) {
        set_gpr(ctx, reg::a0, p);
        GVDA_CALL(func_802521A0);
        set_gpr(ctx, reg::a0, p);
        set_gpr(ctx, reg::a1, 0x00021312);
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_80253178);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}
