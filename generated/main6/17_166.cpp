// Object routines 0x802F8CF8-0x8030A1C0: a launch, set-ups from game tables, a chain of links and state dispatch.
#include "gvda/game.h"
#include "gvda/records.h"

#include "../main7/18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;

namespace {

constexpr uint32_t kind_table = 0x803328D0;       // 12-byte records
constexpr uint32_t kind_interaction = 0x803328C0;
constexpr uint32_t kind_gravity = 0x80338A70;     // f32
constexpr uint32_t model_pair = 0x803353A8;       // two segmented addresses
constexpr uint32_t height_pair = 0x803353B0;      // two s8, after the pair above
constexpr uint32_t effect_record = 0x80332B10;

constexpr uint32_t link_size = 20;
constexpr uint32_t link_count = 4;

void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

uint32_t segmented(uint8_t* rdram, velkor_context* ctx, uint32_t address) {
    set_gpr(ctx, reg::a0, address);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

// The angle of (f12, f14).
int16_t angle_of(uint8_t* rdram, velkor_context* ctx, float a, float b) {
    set_f32(ctx, 12, a);
    set_f32(ctx, 14, b);
    GVDA_CALL(func_8037A9A8);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

// Turns the s16 angle at `angle` toward `target`, by at most 8192 either way.
void bend(uint8_t* rdram, velkor_context* ctx, uint32_t angle, int16_t target, uint32_t slot) {
    const int16_t current = lh(rdram, angle);
    sh(rdram, slot, static_cast<uint16_t>(static_cast<int16_t>(target - current)));
    set_gpr(ctx, reg::a0, slot);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(-8192));
    set_gpr(ctx, reg::a2, 8192);
    GVDA_CALL(func_802FA25C);
    sh(rdram, angle, static_cast<uint16_t>(current + lh(rdram, slot)));
}

} // namespace

// Launches the object: visible, animation 2, forward 25 and up 20, state 3.
GVDA_FUNC(func_802F8CF8) {
    GVDA_CALL(func_8029F820);
    uint32_t obj = cur(rdram);
    object::node_flags::store(rdram, obj, object::node_flags::load(rdram, obj) & ~0x10u);
    sw(rdram, obj + 0x124, 0);
    object::flags::store(rdram, obj, object::flags::load(rdram, obj) & ~0x08u);
    set_gpr(ctx, reg::a0, 2);
    GVDA_CALL(func_8029F464);
    GVDA_CALL(func_802A05D4);
    obj = cur(rdram);
    object::forward_speed::store(rdram, obj, 25.0f);
    object::vel_y::store(rdram, obj, 20.0f);
    set_state(rdram, 3);
}

// Sets the object up from entry (parameter & 3) of its kind table.
GVDA_FUNC(func_802FF408) {
    uint32_t obj = cur(rdram);
    const uint32_t i = static_cast<uint32_t>(object::parameter::load(rdram, obj)) & 3;
    const uint32_t r = kind_table + 12 * i;
    sw(rdram, obj + 0xF4, i);
    sw(rdram, obj + 0xF8, lw(rdram, r + 0));
    sw(rdram, obj + 0x1C4, lw(rdram, r + 4));
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, kind_interaction);
    GVDA_CALL(func_802A34A4);
    obj = cur(rdram);
    swc1(rdram, obj + 0x19C, static_cast<float>(lh(rdram, r + 8)));
    sw(rdram, obj + 0x180, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, r + 0xA))));
    object::gravity::store(rdram, obj, lwc1(rdram, kind_gravity) * lwc1(rdram, obj + 0xF8));
}

// Drags links 1 to 3 of the chain at +0xF8 behind link 0: each keeps the length
// scale x 35 from the one before and bends at most 8192 from its direction.
GVDA_FUNC(func_803016E0) {
    StackFrame frame(ctx, 0x30);
    const uint32_t slot = frame.slot(0x26);
    for (uint32_t k = 1; k < link_count; ++k) {
        const uint32_t obj = cur(rdram);
        const float length = object::scale_x::load(rdram, obj) * 35.0f;
        const uint32_t chain = lw(rdram, obj + 0xF8);
        const uint32_t prev = chain + link_size * (k - 1);
        const uint32_t link = chain + link_size * k;
        const float dx = lwc1(rdram, prev + 0) - lwc1(rdram, link + 0);
        const float dy = lwc1(rdram, link + 4) - lwc1(rdram, prev + 4);
        const float dz = lwc1(rdram, prev + 8) - lwc1(rdram, link + 8);
        bend(rdram, ctx, prev + 0xE, angle_of(rdram, ctx, dz, dx), slot);
        set_f32(ctx, 12, dx * dx + dz * dz);
        GVDA_CALL(func_80323A50);
        bend(rdram, ctx, prev + 0xC, angle_of(rdram, ctx, get_f32(ctx, 0), dy), slot);
        const uint16_t pitch = lhu(rdram, prev + 0xC);
        const uint16_t yaw = lhu(rdram, prev + 0xE);
        const float horizontal = length * cosine(rdram, pitch);
        swc1(rdram, link + 0, lwc1(rdram, prev + 0) - horizontal * sine(rdram, yaw));
        swc1(rdram, link + 4, lwc1(rdram, prev + 4) + length * sine(rdram, pitch));
        swc1(rdram, link + 8, lwc1(rdram, prev + 8) - horizontal * cosine(rdram, yaw));
    }
}

// Picks the model data and the height by bits 1 and 0 of the parameter.
GVDA_FUNC(func_80307760) {
    const uint32_t parameter = static_cast<uint32_t>(object::parameter::load(rdram, cur(rdram)));
    const uint32_t data = segmented(rdram, ctx, lw(rdram, model_pair + 4 * ((parameter >> 1) & 1)));
    const uint32_t obj = cur(rdram);
    sw(rdram, obj + 0x218, data);
    const uint32_t entry = (parameter & 1) == 0 ? 1 : 0;
    swc1(rdram, obj + 0xF4, static_cast<float>(lb(rdram, height_pair + entry)));
}

// Fills the shared effect record from the low bytes of a0-a3 and the stack word, and applies it.
GVDA_FUNC(func_80307FB8) {
    sb(rdram, effect_record + 1, static_cast<uint8_t>(gpr(ctx, reg::a0)));
    sb(rdram, effect_record + 3, static_cast<uint8_t>(gpr(ctx, reg::a1)));
    sb(rdram, effect_record + 4, static_cast<uint8_t>(gpr(ctx, reg::a2)));
    sb(rdram, effect_record + 6, static_cast<uint8_t>(gpr(ctx, reg::a3)));
    swc1(rdram, effect_record + 0xC, static_cast<float>(static_cast<int8_t>(stack_arg(rdram, ctx, 0))));
    set_gpr(ctx, reg::a0, effect_record);
    GVDA_CALL(func_802A32AC);
}

GVDA_FUNC(func_80309154) {
    switch (object::state::load(rdram, cur(rdram))) {
    case 0:
        GVDA_CALL(func_80308F08);
        break;
    case 1:
        GVDA_CALL(func_80308F94);
        break;
    case 2:
        GVDA_CALL(func_803090B8);
        break;
    default:
        break;
    }
}

GVDA_FUNC(func_8030A0E8) {
    GVDA_CALL(func_8029F6BC);
    set_state(rdram, 0);
}

// Set-up by the parameter: 1 takes the second path and state 3; others the first path.
GVDA_FUNC(func_8030A1C0) {
    const int32_t parameter = object::parameter::load(rdram, cur(rdram));
    if (parameter == 1) {
        const uint32_t path = segmented(rdram, ctx, 0x0700D240);
        const uint32_t obj = cur(rdram);
        sw(rdram, obj + 0xFC, path);
        set_state(rdram, 3);
        sw(rdram, obj + 0xF0, 1);
        sh(rdram, obj + 0x1B0, static_cast<uint16_t>(lw(rdram, obj + 0xC8)));
    } else {
        const uint32_t path = segmented(rdram, ctx, 0x0700D20C);
        const uint32_t obj = cur(rdram);
        sw(rdram, obj + 0xFC, path);
        if (parameter != 0) {
            set_state(rdram, 1);
        } else {
            sw(rdram, obj + 0xD0, static_cast<uint32_t>(-7600));
        }
    }
    const uint32_t obj = cur(rdram);
    sw(rdram, obj + 0x100, lw(rdram, obj + 0xFC));
}
