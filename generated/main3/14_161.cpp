// Ground shadow builder.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t shadow_floor_type = global::shadow_floor_type;       // s16
// The entry clears this byte with a halfword store, so the byte after it is cleared too.
constexpr uint32_t shadow_on_water = global::shadow_on_water;           // u8, with the next byte
constexpr uint32_t shadow_special_floor = 0x803612B5;                  // u8
constexpr uint32_t shadow_special_floor_2 = global::shadow_special_floor_2; // u8
constexpr uint32_t level_15_selector = global::shadow_special_floor_2_803612f0; // s8
constexpr uint32_t water_table = global::water_regions;
constexpr uint32_t lowest_floor_probe = 0x803380A0;  // f64
constexpr uint32_t right_angle = 0x803380A8;         // f64
constexpr uint32_t lowest_floor_square = 0x803380F0; // f64
constexpr uint32_t scroll_factor = 0x80338140;       // f64
constexpr uint32_t scroll_counters = global::data_803612c0; // u16, 16 bytes apart
// Twelve words: the point at 0x00 to 0x08, then the fields below, ending with the word at 0x2C
// that holds the opacity byte.
constexpr uint32_t probe_size = 48;

// ShadowProbe fields.
constexpr uint32_t p_floor = 0x0C, p_size = 0x10, p_nx = 0x14, p_ny = 0x18, p_nz = 0x1C, p_d = 0x20;
constexpr uint32_t p_direction = 0x24, p_tilt = 0x28, p_opacity = 0x2C;

// Takes a block through func_80278F2C. The callers treat 0 as no memory and give up on the shadow.
uint32_t take(uint8_t* rdram, velkor_context* ctx, uint32_t size) {
    set_gpr(ctx, reg::a0, size);
    GVDA_CALL(func_80278F2C);
    return gpr(ctx, reg::v0);
}

// The five builder arguments in the caller's frame: f12 x, f14 y, a2 z, a3 scale, stack opacity.
void builder_arguments(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, float x, float y, uint32_t z,
                       int16_t scale, uint8_t opacity) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, z);
    // Sign-extended to a full word, so a scale of -2 travels as 0xFFFFFFFE.
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(scale)));
    sw(rdram, frame.outgoing_arg(0), opacity);
}

// Only the first two floats travel in f12 and f14; z follows as raw bits in a2. The height comes
// back in f0, and the word at record_out then points to the floor's record, which func_802CD6C4
// reads for the plane.
float floor_height(uint8_t* rdram, velkor_context* ctx, float x, float y, float z, uint32_t record_out) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, record_out);
    GVDA_CALL(func_803814B8);
    return get_f32(ctx, 0);
}

float arc_angle(uint8_t* rdram, velkor_context* ctx, float a, float b) {
    set_f32(ctx, 12, a);
    set_f32(ctx, 14, b);
    GVDA_CALL(func_802CD328);
    return get_f32(ctx, 0);
}

// func_802CD9EC for vertex k of a four-vertex shadow.
void quad_vertex(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t vertices, uint32_t k, float x,
                 float y, float z, uint8_t opacity) {
    // The first argument here is an integer, so no float goes in a float register: x, y and z all
    // travel as raw bits, the last one on the stack.
    set_gpr(ctx, reg::a0, vertices);
    set_gpr(ctx, reg::a1, k);
    set_gpr(ctx, reg::a2, f32_to_bits(x));
    set_gpr(ctx, reg::a3, f32_to_bits(y));
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(z));
    sw(rdram, frame.outgoing_arg(1), opacity);
    sw(rdram, frame.outgoing_arg(2), 1);
    GVDA_CALL(func_802CD9EC);
}

// `four` is 0 for the nine-vertex shadow and 1 for the four-vertex ones. The turned rectangle
// passes a prefix of 20, the other two pass 10.
void mesh_commands(uint8_t* rdram, velkor_context* ctx, uint32_t list, uint32_t vertices, uint32_t four, uint32_t prefix) {
    set_gpr(ctx, reg::a0, list);
    set_gpr(ctx, reg::a1, vertices);
    set_gpr(ctx, reg::a2, four);
    set_gpr(ctx, reg::a3, prefix);
    GVDA_CALL(func_802CE128);
}

} // namespace

// Fills the probe at a0 for the point (a1, a2, a3); stack s16 scale, u8 opacity (0: no fade).
// v0 = 1 when there is no usable floor.
GVDA_FUNC(func_802CD6C4) {
    // The arguments are copied to locals first because the calls below reuse the same registers.
    const uint32_t probe = gpr(ctx, reg::a0);
    const float x = bits_to_f32(gpr(ctx, reg::a1));
    const float y = bits_to_f32(gpr(ctx, reg::a2));
    const float z = bits_to_f32(gpr(ctx, reg::a3));
    const int16_t scale = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    const uint8_t opacity = static_cast<uint8_t>(stack_arg(rdram, ctx, 1));
    StackFrame frame(ctx, 0x38);
    const uint32_t record_out = frame.slot(0x2C);

    swc1(rdram, probe + 0, x);
    swc1(rdram, probe + 4, y);
    swc1(rdram, probe + 8, z);
    const float floor = floor_height(rdram, ctx, x, y, z, record_out);
    // Stored before the floor is judged, so a probe rejected below is already partly filled.
    // Callers must look at v0 before using it.
    swc1(rdram, probe + p_floor, floor);
    float water = 0.0f;
    // func_802CD614 gets the probe itself, so the point must be stored first. With no water table
    // the height stays 0.0.
    if (lw(rdram, water_table) != 0) {
        set_gpr(ctx, reg::a0, probe);
        GVDA_CALL(func_802CD614);
        water = get_f32(ctx, 0);
    }
    if (lbu(rdram, shadow_on_water) != 0) {
        // The water surface becomes a level plane with normal (0, 1, 0) and d = -water. At water
        // 200, d is -200 and func_802CDB20 gives -(-200) / 1 = 200 at every x and z. Neither floor
        // check below applies on this path.
        swc1(rdram, probe + p_floor, water);
        swc1(rdram, probe + p_nx, 0.0f);
        swc1(rdram, probe + p_ny, 1.0f);
        swc1(rdram, probe + p_nz, 0.0f);
        swc1(rdram, probe + p_d, -water);
    } else {
        // Tested before the record is read, so a floor below the limit never has its record
        // followed. A floor exactly at the limit is accepted.
        if (ldc1(rdram, lowest_floor_probe) > static_cast<double>(floor)) {
            set_gpr(ctx, reg::v0, 1);
            return;
        }
        const uint32_t record = lw(rdram, record_out);
        // Offset 0x14 is the y part of the normal. Walls and ceilings are refused, which also
        // keeps p_ny above zero, as the division in func_802CDB20 needs.
        if (lwc1(rdram, record + 0x14) <= 0.0f) {
            set_gpr(ctx, reg::v0, 1);
            return;
        }
        // Copies nx, ny, nz and d as raw words. The last pass, i = 12, moves record + 0x1C to
        // probe + 0x20, which is p_d.
        for (uint32_t i = 0; i < 16; i += 4) {
            sw(rdram, probe + p_nx + i, lw(rdram, record + 0x10 + i));
        }
    }
    // With opacity 0 the byte at p_opacity keeps what the probe already held. Otherwise it is
    // worked out from the opacity and the height of the point above the floor.
    if (opacity != 0) {
        set_gpr(ctx, reg::a0, opacity);
        set_gpr(ctx, reg::a1, f32_to_bits(y - lwc1(rdram, probe + p_floor)));
        GVDA_CALL(func_802CD48C);
        sb(rdram, probe + p_opacity, static_cast<uint8_t>(gpr(ctx, reg::v0)));
    }
    // The size comes from the scale and the same height above the floor, so p_floor must be final
    // by now.
    set_f32(ctx, 12, static_cast<float>(scale));
    set_f32(ctx, 14, y - lwc1(rdram, probe + p_floor));
    GVDA_CALL(func_802CD388);
    swc1(rdram, probe + p_size, get_f32(ctx, 0));
    swc1(rdram, probe + p_direction, arc_angle(rdram, ctx, lwc1(rdram, probe + p_nz), lwc1(rdram, probe + p_nx)));
    const float nx = lwc1(rdram, probe + p_nx), nz = lwc1(rdram, probe + p_nz);
    // Squared horizontal part of the normal. It is 0 on a level floor, such as the water plane
    // above.
    set_f32(ctx, 12, nx * nx + nz * nz);
    GVDA_CALL(func_80323A50);
    const float r = get_f32(ctx, 0);
    if (r != 0.0f) {
        const float tilt = arc_angle(rdram, ctx, r, lwc1(rdram, probe + p_ny));
        // The tilt is the right angle less the angle from arc_angle. The subtraction is done in
        // double and narrowed once, at the store.
        swc1(rdram, probe + p_tilt, static_cast<float>(ldc1(rdram, right_angle) - static_cast<double>(tilt)));
    } else {
        swc1(rdram, probe + p_tilt, 0.0f);
    }
    set_gpr(ctx, reg::v0, 0);
}

// f0 = the plane height of the probe (by value) at the stack's (x, z).
GVDA_FUNC(func_802CDB20) {
    // The probe arrives by value as twelve words, four in a0 to a3 and eight on the stack. Stack
    // word 1 is therefore probe word 5, offset 0x14, and the two extra arguments start at stack
    // word 8.
    const float nx = bits_to_f32(stack_arg(rdram, ctx, 1));
    const float ny = bits_to_f32(stack_arg(rdram, ctx, 2));
    const float nz = bits_to_f32(stack_arg(rdram, ctx, 3));
    const float d = bits_to_f32(stack_arg(rdram, ctx, 4));
    const float x = bits_to_f32(stack_arg(rdram, ctx, 8));
    const float z = bits_to_f32(stack_arg(rdram, ctx, 9));
    // Solves the plane equation for y, so ny must not be zero. With normal (0.6, 0.8, 0) and d =
    // -80, x = 0 gives 100 and x = 40 gives 70.
    set_f32(ctx, 0, -(nz * z + nx * x + d) / ny);
}

// v0 = the s16 signed distance of the stack's (x, y, z) from the probe's plane through its
// floor point.
GVDA_FUNC(func_802CDE94) {
    // The same by-value layout: a0, a2 and a3 are probe words 0, 2 and 3. Word 1, the probe's own
    // y, is not needed because the plane is anchored at the floor height.
    const float px = bits_to_f32(gpr(ctx, reg::a0));
    const float pz = bits_to_f32(gpr(ctx, reg::a2));
    const float floor = bits_to_f32(gpr(ctx, reg::a3));
    const float nx = bits_to_f32(stack_arg(rdram, ctx, 1));
    const float ny = bits_to_f32(stack_arg(rdram, ctx, 2));
    const float nz = bits_to_f32(stack_arg(rdram, ctx, 3));
    const float x = bits_to_f32(stack_arg(rdram, ctx, 8));
    const float y = bits_to_f32(stack_arg(rdram, ctx, 9));
    const float z = bits_to_f32(stack_arg(rdram, ctx, 10));
    // Positive on the side the normal points to. The fraction is cut toward zero: on a level floor
    // at 100, y = 103.7 gives 3 and y = 96.3 gives -3.
    const float distance = nx * (x - px) + ny * (y - floor) + nz * (z - pz);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(trunc_w(distance)))));
}

// Slope-following nine-vertex shadow: f12 x, f14 y, a2 z, a3 scale; stack opacity and the word
// for func_802CE524. v0 = the display list or 0.
GVDA_FUNC(func_802CE79C) {
    const float x = get_f32(ctx, 12), y = get_f32(ctx, 14);
    const uint32_t z = gpr(ctx, reg::a2);
    const int16_t scale = static_cast<int16_t>(gpr(ctx, reg::a3));
    const uint8_t opacity = static_cast<uint8_t>(stack_arg(rdram, ctx, 0));
    const uint32_t word = stack_arg(rdram, ctx, 1);
    StackFrame frame(ctx, 0x78);
    // The 48 bytes of the probe fill the frame from 0x48 to its end at 0x78. The outgoing copy
    // below it ends with the word at 0x38.
    const uint32_t probe = frame.slot(0x48);

    // The floor type was stored by func_802CF34C. Selector 1 sets both flags, 2 only the first,
    // and other values leave them as they are.
    if (lh(rdram, global::level_number) == 15 && lh(rdram, shadow_floor_type) != 10) {
        const int8_t selector = lb(rdram, level_15_selector);
        if (selector == 1) {
            sb(rdram, shadow_special_floor, 1);
            sb(rdram, shadow_special_floor_2, 1);
        } else if (selector == 2) {
            sb(rdram, shadow_special_floor, 1);
        }
    }
    set_gpr(ctx, reg::a0, word);
    set_gpr(ctx, reg::a1, opacity);
    set_gpr(ctx, reg::a2, probe);
    GVDA_CALL(func_802CE524);
    const uint32_t mode = gpr(ctx, reg::v0);
    // Only modes 1 and 2 draw; anything else ends with no list.
    if (mode != 1 && mode != 2) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, probe);
    set_gpr(ctx, reg::a1, f32_to_bits(x));
    set_gpr(ctx, reg::a2, f32_to_bits(y));
    set_gpr(ctx, reg::a3, z);
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(scale)));
    // Mode 2 lets func_802CD6C4 fade the opacity with height. Mode 1 passes 0, which skips the
    // fade and leaves the probe's opacity byte alone.
    sw(rdram, frame.outgoing_arg(1), mode == 2 ? opacity : 0);
    GVDA_CALL(func_802CD6C4);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Nine vertices of 16 bytes each.
    const uint32_t vertices = take(rdram, ctx, 144);
    if (vertices == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Room for five 8-byte commands.
    const uint32_t list = take(rdram, ctx, 40);
    if (list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, probe);
    GVDA_CALL(func_802CE690);
    for (uint32_t i = 0; i < 9; ++i) {
        // The probe by value: its first 8 bytes in a2/a3, the other 40 on the stack, then 0.
        set_gpr(ctx, reg::a0, vertices);
        set_gpr(ctx, reg::a1, i);
        set_gpr(ctx, reg::a2, lw(rdram, probe));
        set_gpr(ctx, reg::a3, lw(rdram, probe + 4));
        // Offset 8 goes to slot 0x10, the first stack argument, and offset 44 to slot 0x34. The
        // copy is made again for each vertex because a callee may overwrite its argument area.
        for (uint32_t k = 8; k < probe_size; k += 4) {
            sw(rdram, frame.slot(0x10 + k - 8), lw(rdram, probe + k));
        }
        sw(rdram, frame.slot(0x38), 0);
        GVDA_CALL(func_802CDF3C);
    }
    mesh_commands(rdram, ctx, list, vertices, 0, 10);
    set_gpr(ctx, reg::v0, list);
}

// Flat square shadow on the floor: f12 x, f14 y, a2 z, a3 scale, stack opacity.
GVDA_FUNC(func_802CEC04) {
    const float x = get_f32(ctx, 12), y = get_f32(ctx, 14);
    const float z = bits_to_f32(gpr(ctx, reg::a2));
    const int16_t scale = static_cast<int16_t>(gpr(ctx, reg::a3));
    const uint8_t opacity = static_cast<uint8_t>(stack_arg(rdram, ctx, 0));
    StackFrame frame(ctx, 0x40);
    const uint32_t record_out = frame.slot(0x3C);

    const float h = floor_height(rdram, ctx, x, y, z, record_out);
    // Halved as an integer before the conversion, so a scale of 75 gives 37.0, not 37.5.
    const float half = static_cast<float>(scale / 2);
    if (ldc1(rdram, lowest_floor_square) > static_cast<double>(h)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The vertices are relative to the point (x, y, z): with y = 300 and the floor at 100 the
    // square lies at -200. Only the height is used, so it stays level on a slope.
    const float dy = h - y;
    const uint32_t vertices = take(rdram, ctx, 64);
    if (vertices == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t list = take(rdram, ctx, 40);
    if (list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The position in this array is the vertex number: x changes first, then z.
    const float corners[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
    for (uint32_t k = 0; k < 4; ++k) {
        quad_vertex(rdram, ctx, frame, vertices, k, corners[k][0], dy, corners[k][1], opacity);
    }
    mesh_commands(rdram, ctx, list, vertices, 1, 10);
    set_gpr(ctx, reg::v0, list);
}

// Flat rectangle turned by the shadow's yaw: f12 half width, f14 half length, a2 height, a3
// opacity.
GVDA_FUNC(func_802CEDC0) {
    const float a = get_f32(ctx, 12), b = get_f32(ctx, 14);
    const float height = bits_to_f32(gpr(ctx, reg::a2));
    const uint8_t opacity = static_cast<uint8_t>(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x58);
    // These pairs must lie in RDRAM because func_802CD280 writes its results through addresses.
    const uint32_t turned = frame.slot(0x30); // four (x, z) pairs

    const uint32_t vertices = take(rdram, ctx, 64);
    if (vertices == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t list = take(rdram, ctx, 40);
    if (list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The half length comes first in each pair and the half width second, and z changes first
    // here, unlike in func_802CEC04.
    const float corners[4][2] = {{-b, -a}, {-b, a}, {b, -a}, {b, a}};
    for (uint32_t k = 0; k < 4; ++k) {
        set_gpr(ctx, reg::a0, turned + 8 * k);
        set_gpr(ctx, reg::a1, turned + 8 * k + 4);
        set_gpr(ctx, reg::a2, f32_to_bits(corners[k][0]));
        set_gpr(ctx, reg::a3, f32_to_bits(corners[k][1]));
        GVDA_CALL(func_802CD280);
    }
    for (uint32_t k = 0; k < 4; ++k) {
        quad_vertex(rdram, ctx, frame, vertices, k, lwc1(rdram, turned + 8 * k), height, lwc1(rdram, turned + 8 * k + 4),
                    opacity);
    }
    mesh_commands(rdram, ctx, list, vertices, 1, 20);
    set_gpr(ctx, reg::v0, list);
}

// The shadow entry: f12 x, f14 y, a2 z, a3 scale; stack u8 opacity and s8 kind. v0 = the
// display list of the shadow, or 0.
GVDA_FUNC(func_802CF34C) {
    const float x = get_f32(ctx, 12), y = get_f32(ctx, 14);
    const uint32_t z = gpr(ctx, reg::a2);
    const int16_t scale = static_cast<int16_t>(gpr(ctx, reg::a3));
    const uint8_t opacity = static_cast<uint8_t>(stack_arg(rdram, ctx, 0));
    const int8_t kind = static_cast<int8_t>(stack_arg(rdram, ctx, 1));
    StackFrame frame(ctx, 0x30);
    const uint32_t surface_out = frame.slot(0x2C);

    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, z);
    set_gpr(ctx, reg::a3, surface_out);
    GVDA_CALL(func_80381900);
    // The flags are cleared before the floor type is looked at and before a builder runs, so a
    // value from the previous shadow does not carry over.
    sh(rdram, shadow_on_water, 0);
    sb(rdram, shadow_special_floor_2, 0);
    const uint32_t floor = lw(rdram, surface_out);
    // With no floor under the point the stored floor type is not touched and keeps its last value.
    if (floor != 0) {
        const int16_t type = surface::kind::load(rdram, floor);
        if (type == 46) {
            sb(rdram, shadow_special_floor, 1);
        }
        sh(rdram, shadow_floor_type, static_cast<uint16_t>(type));
    }

    // Set again because func_80381900 was called with the same registers.
    builder_arguments(rdram, ctx, frame, x, y, z, scale, opacity);
    // The chosen builder's v0 is the result of this function. Kinds 0 to 2 take only the five
    // common arguments; the others get one more word, which is 0 for kind 99 and the sign-extended
    // kind for the rest.
    switch (kind) {
    case 0: GVDA_CALL(func_802CE9D0); break;
    case 1: GVDA_CALL(func_802CEAE8); break;
    case 2: GVDA_CALL(func_802CEC04); break;
    case 10:
    case 11:
    case 12:
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(static_cast<int32_t>(kind)));
        GVDA_CALL(func_802CF080);
        break;
    case 99:
        sw(rdram, frame.outgoing_arg(1), 0);
        GVDA_CALL(func_802CE79C);
        break;
    default:
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(static_cast<int32_t>(kind)));
        GVDA_CALL(func_802CF1F0);
        break;
    }
}

// Texture scroll of record a0 at the rate a1: v0 = 1280 - the scaled counter.
GVDA_FUNC(func_802CF5B0) {
    const int8_t i = static_cast<int8_t>(gpr(ctx, reg::a0));
    const float rate = bits_to_f32(gpr(ctx, reg::a1));
    const uint16_t c = lhu(rdram, scroll_counters + 16 * static_cast<int32_t>(i));
    // The rate divides, so it must not be zero. The quotient is narrowed to float before 0.5 is
    // added, which can affect the rounding.
    const double q = static_cast<float>(ldc1(rdram, scroll_factor) * c / (static_cast<double>(rate) * 65536.0));
    int32_t v = trunc_w(q + 0.5);
    // Exactly 1280 is kept and gives 0, while 1300 becomes 20 and gives 1260. The result lies
    // between 0 and 1280.
    if (v > 1280) {
        v %= 1280;
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(1280 - v));
}
