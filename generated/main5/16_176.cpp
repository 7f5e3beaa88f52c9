// Level placement spawning: byte angles and one placed object.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t spawn_root_object = global::placed_object_parent; // 0x80360E88

uint32_t s16_word(uint32_t value) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value))); }

} // namespace

// A byte angle as a 16-bit angle; the steps just short of a quarter turn snap to it.
GVDA_FUNC(func_802E20A0) {
    uint16_t v = static_cast<uint16_t>((gpr(ctx, reg::a0) & 0xFF) << 8);
    switch (v) {
    case 0x3F00: v = 0x4000; break;
    case 0x7F00: v = 0x8000; break;
    case 0xBF00: v = 0xC000; break;
    case 0xFF00: v = 0x0000; break;
    default: break;
    }
    set_gpr(ctx, reg::v0, s16_word(v));
}

// Spawns one placed object under the spawn root; its parameter goes into +0x188's upper half.
GVDA_FUNC(func_802E2134) {
    const uint32_t model = gpr(ctx, reg::a0);
    const uint32_t behaviour = gpr(ctx, reg::a1);
    const uint32_t x = s16_word(gpr(ctx, reg::a2));
    const uint32_t y = s16_word(gpr(ctx, reg::a3));
    const uint32_t sp = gpr(ctx, reg::sp);
    const uint32_t z = s16_word(lw(rdram, sp + 0x10));
    const uint32_t byte_angle = lw(rdram, sp + 0x14);
    const uint32_t parameter = lw(rdram, sp + 0x18);
    if (behaviour == 0) {
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t yaw = STRETCH16_CALL(func_802E20A0, byte_angle);
    set_args(ctx, {spawn_root_object, 0, model, behaviour});
    const uint32_t stack[6] = {x, y, z, 0, yaw, 0};
    for (uint32_t i = 0; i < 6; ++i) {
        sw(rdram, frame.outgoing_arg(i), stack[i]);
    }
    GVDA_CALL(func_8029E9AC);
    const uint32_t child = gpr(ctx, reg::v0);
    sw(rdram, child + 0x188, (parameter & 0xFFFF) << 16);
}
