// Menu-segment vector, matrix and point-mass routines.
#include "../menu/11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using menu::call_with;

namespace {

constexpr uint32_t pull_scale = global::data_801b86f8;               // double
constexpr uint32_t coupling_factor = 0x801B5F90;                     // double
constexpr uint32_t smallest_determinant = global::fatal_printf_801b8a48; // double
constexpr uint32_t msg_singular = global::data_801b8990;

constexpr uint32_t still_flags = 0x01 | 0x40;
constexpr uint32_t keeps_first_triple = 2;

// Rotates the pair of floats at u and v by `angle` with the segment's pair rotation.
void rotate_pair(uint8_t* rdram, velkor_context* ctx, float angle, uint32_t u, uint32_t v) {
    set_f32(ctx, 12, angle);
    set_gpr(ctx, reg::a1, u);
    set_gpr(ctx, reg::a2, v);
    GVDA_CALL(func_801949C0);
}

// Adds `sign` times d to the triple at `at`, x, y and z in turn.
void add_triple(uint8_t* rdram, uint32_t at, const scene::Vec3& d, bool subtract) {
    const scene::Vec3 t = scene::load_vec3(rdram, at);
    if (subtract) {
        scene::store_vec3(rdram, at, {t.x - d.x, t.y - d.y, t.z - d.z});
    } else {
        scene::store_vec3(rdram, at, {t.x + d.x, t.y + d.y, t.z + d.z});
    }
}

} // namespace

// f0 = the dot product of the vectors a0 and a1, (y + x) rounded before z is added.
GVDA_FUNC(func_80194EF8) {
    const scene::Vec3 a = scene::load_vec3(rdram, gpr(ctx, reg::a0));
    const scene::Vec3 b = scene::load_vec3(rdram, gpr(ctx, reg::a1));
    const float yx = a.y * b.y + a.x * b.x;
    set_f32(ctx, 0, yx + a.z * b.z);
}

// Inverts the matrix a0 into a1: the adjugate divided by the determinant; a determinant
// too close to 0 stops the game.
GVDA_FUNC(func_80194FBC) {
    const uint32_t source = gpr(ctx, reg::a0);
    const uint32_t destination = gpr(ctx, reg::a1);
    call_with(rdram, ctx, fn::func_801950D0, {source, destination});
    call_with(rdram, ctx, fn::func_801956B8, {source});
    const float det = get_f32(ctx, 0);
    const float magnitude = det < 0.0f ? -det : det;
    if (static_cast<double>(magnitude) < ldc1(rdram, smallest_determinant)) {
        call_with(rdram, ctx, fn::func_8018D1F8, {msg_singular});
        return;
    }
    for (uint32_t i = 0; i < 64; i += 4) {
        swc1(rdram, destination + i, lwc1(rdram, destination + i) / det);
    }
}

// Rotates the vector a0 in place by the three global angles: (y, z), (x, z), (x, y).
GVDA_FUNC(func_80198228) {
    const uint32_t v = gpr(ctx, reg::a0);
    rotate_pair(rdram, ctx, lwc1(rdram, global::model_rotation_angles), v + 4, v + 8);
    rotate_pair(rdram, ctx, lwc1(rdram, global::model_rotation_angles_801badf4), v, v + 8);
    rotate_pair(rdram, ctx, lwc1(rdram, global::model_rotation_angles_801badf8), v, v + 4);
}

// Position step of the record a0: the step since the previous position, then the pull
// on y and the move unless bit 0x01 or 0x40 of +0x1BC holds it still.
GVDA_FUNC(func_80191A34) {
    const uint32_t record = gpr(ctx, reg::a0);
    const scene::Vec3 previous = scene::load_vec3(rdram, record + 0x30);
    const scene::Vec3 current = scene::load_vec3(rdram, record + 0x3C);
    scene::Vec3 step{current.x - previous.x, current.y - previous.y, current.z - previous.z};
    scene::store_vec3(rdram, record + 0x78, step);
    scene::store_vec3(rdram, record + 0x30, current);
    if ((lw(rdram, record + 0x1BC) & still_flags) != 0) {
        return;
    }
    step.y = static_cast<float>(-4.0 * ldc1(rdram, pull_scale) + static_cast<double>(step.y));
    swc1(rdram, record + 0x7C, step.y);
    scene::store_vec3(rdram, record + 0x3C, {current.x + step.x, current.y + step.y, current.z + step.z});
}

// Couples the heights of the two ends of the link a0: each end moves by the scaled height
// difference toward the other; an end with bit value 2 at +0x54 keeps its first triple.
GVDA_FUNC(func_80181FF0) {
    const uint32_t link = gpr(ctx, reg::a0);
    const uint32_t first = lw(rdram, link + 0x1C);
    const uint32_t second = lw(rdram, link + 0x20);
    const float h = lwc1(rdram, first + 0x24) - lwc1(rdram, second + 0x24);
    const scene::Vec3 d{0.0f, static_cast<float>(static_cast<double>(h) * ldc1(rdram, coupling_factor)), 0.0f};
    add_triple(rdram, first + 0x38, d, true);
    add_triple(rdram, second + 0x38, d, false);
    if ((lw(rdram, first + 0x54) & keeps_first_triple) == 0) {
        add_triple(rdram, first + 0x20, d, true);
    }
    if ((lw(rdram, second + 0x54) & keeps_first_triple) == 0) {
        add_triple(rdram, second + 0x20, d, false);
    }
}

// a0 word array, a1 vector, a2 float, a3 index, first stack word selector: reads what it
// was given into locals and writes the vector's own values back; no other effect.
GVDA_FUNC(func_80195B20) {
    const uint32_t words = gpr(ctx, reg::a0);
    const uint32_t vector = gpr(ctx, reg::a1);
    const scene::Vec3 copy = scene::load_vec3(rdram, vector);
    if (static_cast<int32_t>(stack_arg(rdram, ctx, 0)) >= 0) {
        const uint32_t index = gpr(ctx, reg::a3);
        uint32_t next = index + 1;
        if (next > 3) {
            next = 1;
        }
        uint32_t after = next + 1;
        if (after > 3) {
            after = 1;
        }
        // Local reads only; the values go nowhere.
        [[maybe_unused]] const uint32_t w1 = lw(rdram, words + 4 * next);
        [[maybe_unused]] const uint32_t w2 = lw(rdram, words + 4 * after);
        [[maybe_unused]] const uint32_t w0 = lw(rdram, words);
        [[maybe_unused]] const uint32_t wi = lw(rdram, words + 4 * index);
        [[maybe_unused]] const float twice = bits_to_f32(gpr(ctx, reg::a2)) * 2.0f;
    }
    scene::store_vec3(rdram, vector, copy);
}
