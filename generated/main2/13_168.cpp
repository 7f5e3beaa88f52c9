// Random offset, point rotation and a spawn routine.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main2::call;

// v0 a random signed magnitude in (-2000, -1000] or [1000, 2000).
GVDA_FUNC(func_802DFE00) {
    const float r = objects::random_unit(rdram, ctx);
    const int32_t t = trunc_w(r * 2000.0f - 1000.0f);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(t < 0 ? t - 1000 : t + 1000));
}

// Rotates the s32 point (*a0, *a1, *a2) about the rotation record's point by its two angles.
GVDA_FUNC(func_802E065C) {
    const uint32_t ax = gpr(ctx, reg::a0), ay = gpr(ctx, reg::a1), az = gpr(ctx, reg::a2);
    const int32_t px = lh(rdram, global::data_80361428), py = lh(rdram, global::height), pz = lh(rdram, global::data_8036142c);
    const int32_t x = lw_s(rdram, ax) - px, y = lw_s(rdram, ay) - py, z = lw_s(rdram, az) - pz;
    const uint16_t a = lhu(rdram, global::data_80361430);
    const uint16_t b = static_cast<uint16_t>(-lh(rdram, global::data_80361432));
    const float ca = cosine(rdram, a), sa = sine(rdram, a), cb = cosine(rdram, b), sb = sine(rdram, b);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
    const float u = cb * fx - (ca * sb) * fy - (sb * sa) * fz;
    const float v = sb * fx + (ca * cb) * fy - (cb * sa) * fz;
    const float w = ca * fz + sa * fy;
    sw(rdram, ax, static_cast<uint32_t>(trunc_w(u) + px));
    sw(rdram, ay, static_cast<uint32_t>(trunc_w(v) + py));
    sw(rdram, az, static_cast<uint32_t>(trunc_w(w) + pz));
}

// Spawns model a0 with behaviour a1 at the s16 position (a2, a3, arg 5), turned by the
// angle of arg 6, with arg 7 in the top byte of +0x188; v0 the object. a1 = 0 spawns nothing.
GVDA_FUNC(func_802E21DC) {
    const uint32_t model = gpr(ctx, reg::a0), behaviour = gpr(ctx, reg::a1);
    if (behaviour == 0) {
        return;
    }
    auto s16w = [](uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); };
    const uint32_t x = s16w(gpr(ctx, reg::a2)), y = s16w(gpr(ctx, reg::a3)), z = s16w(stack_arg(rdram, ctx, 0));
    const uint32_t turn = s16w(stack_arg(rdram, ctx, 1)), parameter = stack_arg(rdram, ctx, 2);
    const uint32_t n = s16w(call(rdram, ctx, GVDA_SLOT(func_802E20A0), {turn}));
    StackFrame frame(ctx, 0x30);
    const uint32_t words[] = {x, y, z, 0, n, 0};
    for (uint32_t i = 0; i < 6; ++i) {
        sw(rdram, frame.outgoing_arg(i), words[i]);
    }
    const uint32_t o = call(rdram, ctx, GVDA_SLOT(func_8029E9AC), {global::placed_object_parent, 0, model, behaviour});
    object::parameter_word::store(rdram, o, static_cast<uint32_t>(static_cast<int16_t>(parameter)) << 24);
    set_gpr(ctx, reg::v0, o);
}
