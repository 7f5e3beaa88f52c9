// Cameras, transforms and render parameters.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;
namespace dl = gvda::records::menu_display_list;

namespace {

// Builds the camera matrices in the current display-list record and keeps the position and
// lighting words that go with them. Each camera loads a projection, then an identity model view,
// and resets the tracked position to zero. Later translations, relative or absolute, go through
// func_8019F224 and update that position, so a camera has to be set before an absolute move means
// anything. Render parameters either become geometry-mode commands or are stored as light values.
constexpr uint32_t current_position = 0x801BD8F8, origin = 0x801BD8E8;
constexpr uint32_t last_angles = 0x801A885C;
constexpr uint32_t ambient = 0x801BB320, light_colours = 0x801BB330, light_directions = 0x801BB348;
// Must stay 0 or 1: each light table has two 12-byte entries, and the directions end at
// 0x801BB360, where this word lies.
constexpr uint32_t light_index = 0x801BB360;
constexpr uint32_t segment_address = 0x801BD904, segment_base = 0x801BB0B8;
constexpr uint32_t camera_counter = 0x801B539C;
constexpr uint32_t text_position = 0x801BB278;

// The call runs on the same ctx and returns the slot in v0, so callers copy their register
// arguments to locals before the first emit.
void emit(uint8_t* rdram, velkor_context* ctx, uint32_t word0, uint32_t word1) {
    GVDA_CALL(func_8019B158);
    const uint32_t slot = gpr(ctx, reg::v0);
    sw(rdram, slot, word0);
    sw(rdram, slot + 4, word1);
}

uint32_t next_matrix(uint8_t* rdram) {
    const uint32_t record = lw(rdram, g::current_display_list_record);
    // A matrix takes 64 bytes, so a count of 3 gives base + 192. The count is not raised here; the
    // cameras call func_8019B278 after each load, before asking for another address.
    return dl::matrices_u32_14::load(rdram, record) + 64 * dl::matrices_u32::load(rdram, record);
}

void load_matrix(uint8_t* rdram, velkor_context* ctx, uint32_t command, uint32_t matrix) {
    // The mask turns a direct-mapped address into a physical one: 0x80123440 becomes 0x00123440.
    emit(rdram, ctx, command, matrix & 0x1FFFFFFF);
}

// Steps 4 and 5 of both cameras: the identity model view and the origin.
void identity_model_view(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t m = next_matrix(rdram);
    call_with_stack(rdram, ctx, fn::func_80325874, {m, f32_to_bits(0.0f), f32_to_bits(0.0f), f32_to_bits(0.0f)},
                    {f32_to_bits(1.0f)});
    load_matrix(rdram, ctx, 0x01020040, m);
    // The new matrix holds no translation, so the tracked position must return to zero too;
    // otherwise the next absolute move would subtract a stale position.
    call_xyz(rdram, ctx, fn::func_801A3464, 0.0f, 0.0f, 0.0f);
    GVDA_CALL(func_8019B278);
}

void geometry_mode(uint8_t* rdram, velkor_context* ctx, int32_t code, uint32_t bits) {
    // Code 0 clears the bits and 1 sets them; other codes emit nothing.
    if (code == 0) {
        emit(rdram, ctx, 0xB6000000, bits);
    } else if (code == 1) {
        emit(rdram, ctx, 0xB7000000, bits);
    }
}

} // namespace

// Does nothing with its argument.
GVDA_FUNC(func_801A338C) {}

// 0x801BD904 = the segment base word + the offset of segment address a0.
GVDA_FUNC(func_801A3434) {
    // The segment number in the top byte is dropped: 0x06001234 adds 0x1234 to the base.
    sw(rdram, segment_address, lw(rdram, segment_base) + (gpr(ctx, reg::a0) & 0x00FFFFFF));
}

// The origin and the tracked position = (f12, f14, a2).
GVDA_FUNC(func_801A3464) {
    const uint32_t x = get_fpr_bits(ctx, 12), y = get_fpr_bits(ctx, 14), z = gpr(ctx, reg::a2);
    for (const uint32_t at : {origin, current_position}) {
        sw(rdram, at, x);
        sw(rdram, at + 4, y);
        sw(rdram, at + 8, z);
    }
}

// Translates by (f12, f14, a2); the tracked position moves with it.
GVDA_FUNC(func_801A34B0) {
    const Vec3 d{get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(gpr(ctx, reg::a2))};
    call_xyz(rdram, ctx, fn::func_8019F224, d.x, d.y, d.z);
    const Vec3 p = load_vec3(rdram, current_position);
    store_vec3(rdram, current_position, {p.x + d.x, p.y + d.y, p.z + d.z});
}

// Translates to (f12, f14, a2) from the tracked position, which becomes it.
GVDA_FUNC(func_801A3538) {
    const Vec3 to{get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(gpr(ctx, reg::a2))};
    const Vec3 p = load_vec3(rdram, current_position);
    // Only the difference is applied. From (10, 0, 5) to (12, 3, 5) this passes (2, 3, 0), and the
    // exact target is then stored, so rounding does not build up in the tracked position.
    call_xyz(rdram, ctx, fn::func_8019F224, to.x - p.x, to.y - p.y, to.z - p.z);
    store_vec3(rdram, current_position, to);
}

// Keeps (f12, f14, a2) and applies them with func_8019F398.
GVDA_FUNC(func_801A35BC) {
    const uint32_t x = get_fpr_bits(ctx, 12), y = get_fpr_bits(ctx, 14), z = gpr(ctx, reg::a2);
    sw(rdram, last_angles, x);
    sw(rdram, last_angles + 4, y);
    sw(rdram, last_angles + 8, z);
    // f12, f14 and a2 are still untouched here, so the callee receives the same three values that
    // were just kept.
    GVDA_CALL(func_8019F398);
}

// Checks a code of 9 or 10.
GVDA_FUNC(func_801A36B4) {
    const uint32_t code = gpr(ctx, reg::a0);
    if (code != 9 && code != 10) {
        fatal(rdram, ctx, 0x801B93B8);
    }
}

// Checks a code of 3; v0 = 1.
GVDA_FUNC(func_801A371C) {
    if (gpr(ctx, reg::a0) != 3) {
        fatal(rdram, ctx, 0x801B93DC);
        return;
    }
    set_gpr(ctx, reg::v0, 1);
}

// Sets render parameter a0 from (a1, a2, a3).
GVDA_FUNC(func_801A3788) {
    const int32_t kind = gpr_s(ctx, reg::a0);
    const float x = bits_to_f32(gpr(ctx, reg::a1)), y = bits_to_f32(gpr(ctx, reg::a2)), z = bits_to_f32(gpr(ctx, reg::a3));
    // Mode codes arrive as floats and are truncated, so they must be passed as 1.0, not as an
    // integer 1.
    const int32_t code = trunc_w(x);
    const uint32_t index = lw(rdram, light_index);
    switch (kind) {
    case 4:
        if (code != 0 && code != 1) {
            fatal(rdram, ctx, 0x801B9400);
        }
        break;
    case 11:
        geometry_mode(rdram, ctx, code, 0x00020000);
        break;
    case 12:
        store_vec3(rdram, ambient, {x, y, z});
        break;
    case 13:
        store_vec3(rdram, light_colours + 12 * index, {x, y, z});
        break;
    case 15: {
        const uint32_t at = light_directions + 12 * index;
        // Unit components become integers from -120 to 120: (0, 1, 0) is stored as (0, 120, 0),
        // the same value the set-up writes.
        sw(rdram, at, static_cast<uint32_t>(trunc_w(static_cast<double>(x) * 120.0)));
        sw(rdram, at + 4, static_cast<uint32_t>(trunc_w(static_cast<double>(y) * 120.0)));
        sw(rdram, at + 8, static_cast<uint32_t>(trunc_w(static_cast<double>(z) * 120.0)));
        break;
    }
    case 16:
        geometry_mode(rdram, ctx, code, 0x00002000);
        break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        break;
    case 22:
        if (code != 23 && code != 24 && code != 25) {
            fatal(rdram, ctx, 0x801B9414);
        }
        break;
    default:
        fatal(rdram, ctx, 0x801B9428);
        break;
    }
}

// Orthographic camera: f12 l, f14 r, a2 b, a3 t, stack words n and f.
GVDA_FUNC(func_801A3C30) {
    const uint32_t l = get_fpr_bits(ctx, 12), r = get_fpr_bits(ctx, 14), b = gpr(ctx, reg::a2), t = gpr(ctx, reg::a3);
    const uint32_t n = stack_arg(rdram, ctx, 0), f = stack_arg(rdram, ctx, 1);
    // The same command carries the normalisation halfword of the perspective camera; this
    // projection has none and sends 0xFFFF.
    emit(rdram, ctx, 0xB4000000, 0x0000FFFF);
    const uint32_t m = next_matrix(rdram);
    call_with_stack(rdram, ctx, fn::func_80324D74, {m, l, r, b}, {t, n, f, f32_to_bits(1.0f)});
    load_matrix(rdram, ctx, 0x01030040, m);
    GVDA_CALL(func_8019B278);
    identity_model_view(rdram, ctx);
}

// Perspective camera: f12 fovy, f14 aspect, a2 near, a3 far.
GVDA_FUNC(func_801A3DCC) {
    const uint32_t fovy = get_fpr_bits(ctx, 12), aspect = get_fpr_bits(ctx, 14);
    const uint32_t near = gpr(ctx, reg::a2), far = gpr(ctx, reg::a3);
    swc1(rdram, camera_counter,
         static_cast<float>(static_cast<double>(lwc1(rdram, camera_counter)) + ldc1(rdram, 0x801B99D8)));
    StackFrame frame(ctx, 0x20);
    // The matrix routine writes its normalisation halfword through this address, so it must lie in
    // emulated memory and can be emitted only after the call.
    const uint32_t normal = frame.slot(0x18);
    const uint32_t m = next_matrix(rdram);
    call_with_stack(rdram, ctx, fn::func_80325010, {m, normal, fovy, aspect}, {near, far, f32_to_bits(1.0f)});
    emit(rdram, ctx, 0xB4000000, lhu(rdram, normal));
    load_matrix(rdram, ctx, 0x01030040, m);
    GVDA_CALL(func_8019B278);
    identity_model_view(rdram, ctx);
}

// The text position of (f12, f14, a2) from the current view's centre.
GVDA_FUNC(func_801A4578) {
    const float x = get_f32(ctx, 12), y = get_f32(ctx, 14);
    const uint32_t z = gpr(ctx, reg::a2);
    const uint32_t v = lw(rdram, g::current_view);
    const float half_w = records::menu_view::width::load(rdram, v) / 2.0f;
    const float half_h = records::menu_view::height::load(rdram, v) / 2.0f;
    // Moves the origin to the view's centre and turns y upwards: in a 320 by 240 view (0, 0)
    // becomes (-160, 120).
    swc1(rdram, text_position, x - half_w);
    swc1(rdram, text_position + 4, half_h - y);
    sw(rdram, text_position + 8, z);
}
