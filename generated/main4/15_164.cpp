// Particle field: kind dispatch, set-up, placement and vertex groups.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Runs a shared particle field that belongs to one kind at a time, recorded in an owner byte where
// 0 means free. func_802DFBC8 is the entry: it turns a call for another kind into a release,
// handles kinds below 10 itself and forwards the others to func_802E1F48. That routine sets the
// field up through func_802E1238 if it is free, runs func_802E1ED8, then asks for a display list.
// Two further routines place one particle on the ground and build the vertices of five particles.
constexpr uint32_t particle_size = 56;
// The three coordinates must stay adjacent and in this order, because func_802E1618 reaches them
// as particle_x + 4 * axis.
constexpr uint32_t particle_x = 0x04, particle_y = 0x08, particle_z = 0x0C; // s32
constexpr uint32_t particle_variant = 0x02;                                 // s16
constexpr uint32_t field_count = 0x80361438;  // particle count of kinds 11 to 14
constexpr uint32_t field_state_size = 20;     // bytes at 0x80361420
constexpr uint32_t spread_x = 0x803382C4, offset_x = 0x803382C8; // f32 of the game image
constexpr uint32_t spread_z = 0x803382CC, offset_z = 0x803382D0;
constexpr uint32_t vertex_size = 16;

int32_t owner(uint8_t* rdram) { return lb(rdram, global::low_byte_a0); }

// A per-kind routine with the last two vectors exchanged.
uint32_t run_kind(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, int32_t kind, uint32_t a,
                  uint32_t b, uint32_t c) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(kind));
    set_gpr(ctx, reg::a1, a);
    // c goes to a2 and b to a3. The dispatchers pass a, b and c on in their own order, so the
    // exchange happens just once on each path.
    set_gpr(ctx, reg::a2, c);
    set_gpr(ctx, reg::a3, b);
    slot(rdram, ctx);
    return gpr(ctx, reg::v0);
}
// Uses the rdram and ctx of the calling routine, so it works only where both names exist.
#define RUN_KIND(name, kind, a, b, c) run_kind(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name], kind, a, b, c)

float random_unit(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

// Mirrors a coordinate at the border instead of carrying it to the opposite side: 8100 becomes
// 7900 and -8100 becomes -7900. One reflection is made, so the result is within range for inputs
// from -24000 to 24000.
int32_t wrap_8000(int32_t v) {
    if (v > 8000) {
        return 16000 - v;
    }
    if (v < -8000) {
        return -16000 - v;
    }
    return v;
}

} // namespace

// a0 = kind, a1, a2, a3 = three vectors: the field's display list for that kind, or 0; another
// kind than the owner's frees the field.
GVDA_FUNC(func_802DFBC8) {
    int32_t kind = gpr_s(ctx, reg::a0);
    const uint32_t a = gpr(ctx, reg::a1), b = gpr(ctx, reg::a2), c = gpr(ctx, reg::a3);
    GVDA_CALL(func_802D8C6C);
    // Any 16-bit result other than -1 ends the call with no list and leaves the field untouched.
    if (static_cast<int16_t>(gpr(ctx, reg::v0)) != -1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // This must come before the test for kind 10 and above. With owner 3 and kind 12, kind becomes
    // 0 and the call ends in the release below; otherwise kind 12 would run on a field set up for
    // kind 3. The new kind is set up only by a later call that finds the owner byte 0.
    if (owner(rdram) != 0 && owner(rdram) != kind) {
        kind = 0;
    }
    if (kind >= 10) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(kind));
        set_gpr(ctx, reg::a1, a);
        set_gpr(ctx, reg::a2, b);
        set_gpr(ctx, reg::a3, c);
        GVDA_CALL(func_802E1F48);
        // v0 is left as func_802E1F48 set it.
        return;
    }
    if (owner(rdram) == 0) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(kind));
        GVDA_CALL(func_802DDDF0);
        if (gpr(ctx, reg::v0) == 0) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
    }
    if (kind == 0) {
        set_gpr(ctx, reg::a0, lw(rdram, global::particle_entries));
        GVDA_CALL(func_802DE0BC);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (kind >= 1 && kind <= 3) {
        set_gpr(ctx, reg::v0, RUN_KIND(func_802DF748, kind, a, b, c));
        return;
    }
    // Kinds from 4 to 9 end here, without a list.
    set_gpr(ctx, reg::v0, 0);
}

// a0 = kind 10 or above, a1, a2, a3 = three vectors: sets the field up when free and gives the
// display list of kinds 11 to 14, or 0.
GVDA_FUNC(func_802E1F48) {
    const int32_t kind = gpr_s(ctx, reg::a0);
    const uint32_t a = gpr(ctx, reg::a1), b = gpr(ctx, reg::a2), c = gpr(ctx, reg::a3);
    // Set-up runs only for a free field. If it fails, the call stops before the routines that
    // would use the particles.
    if (owner(rdram) == 0) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(kind));
        GVDA_CALL(func_802E1238);
        if (gpr(ctx, reg::v0) == 0) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(kind));
    GVDA_CALL(func_802E1ED8);
    if (lw(rdram, global::ground_particle_count) == 0 || kind < 11 || kind > 14) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::v0, RUN_KIND(func_802E1BB8, kind, a, b, c));
}

// a0 = kind: allocates and clears the field of kinds 11 to 14; v0 = 1 when it was set up.
GVDA_FUNC(func_802E1238) {
    const int32_t kind = gpr_s(ctx, reg::a0);
    switch (kind) {
    case 0:
        set_gpr(ctx, reg::v0, 0);
        return;
    case 11:
        sw(rdram, field_count, 30);
        sw(rdram, global::ground_particle_count, 30);
        break;
    case 12:
        sw(rdram, field_count, 15);
        sw(rdram, global::ground_particle_count, 15);
        break;
    case 13:
    case 14:
        // Writes field_count alone. ground_particle_count stays as it is, and func_802E1F48 tests
        // it after func_802E1ED8 has run.
        sw(rdram, field_count, 60);
        break;
    default:
        break;
    }
    const int32_t count = lw_s(rdram, field_count);
    set_gpr(ctx, reg::a0, lw(rdram, global::startup_block_pool));
    // Kind 11 asks for 30 * 56 = 1680 bytes.
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(count * static_cast<int32_t>(particle_size)));
    GVDA_CALL(func_80278C58);
    const uint32_t field = gpr(ctx, reg::v0);
    // Stored before the check, so a failed allocation leaves a zero address here. The owner byte
    // is not written in that case, and a later call can try again.
    sw(rdram, global::particle_entries, field);
    if (field == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, field);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(count * static_cast<int32_t>(particle_size)));
    GVDA_CALL(func_80324570);
    set_gpr(ctx, reg::a0, global::rotation_record);
    set_gpr(ctx, reg::a1, field_state_size);
    GVDA_CALL(func_80324570);
    if (kind == 12) {
        for (int32_t k = 0; k < count; ++k) {
            // A random value from 0 up to but not including 1 gives a variant from 0 to 6.
            const int32_t variant = trunc_w(7.0f * random_unit(rdram, ctx));
            sh(rdram, lw(rdram, global::particle_entries) + particle_size * static_cast<uint32_t>(k) + particle_variant,
               static_cast<uint16_t>(variant));
        }
    }
    // Written last, so the field counts as owned only once its memory is allocated and cleared.
    sb(rdram, global::low_byte_a0, static_cast<uint8_t>(kind));
    set_gpr(ctx, reg::v0, 1);
}

// a0 = particle index, a1 = centre (three s16): places the particle at random around the centre
// and on the ground below it.
GVDA_FUNC(func_802E0120) {
    const uint32_t index = gpr(ctx, reg::a0);
    const uint32_t centre = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x30);
    const uint32_t surface_at = frame.slot(0x24);
    // x takes the first random value and z the second; exchanging the calls would change the
    // positions that a given random sequence produces.
    const float r1 = random_unit(rdram, ctx);
    int32_t x = trunc_w(lwc1(rdram, spread_x) * r1 - lwc1(rdram, offset_x) + static_cast<float>(lh(rdram, centre)));
    const float r2 = random_unit(rdram, ctx);
    int32_t z = trunc_w(lwc1(rdram, spread_z) * r2 - lwc1(rdram, offset_z) + static_cast<float>(lh(rdram, centre + 4)));
    x = wrap_8000(x);
    z = wrap_8000(z);
    const uint32_t particle = lw(rdram, global::particle_entries) + particle_size * index;
    sw(rdram, particle + particle_x, static_cast<uint32_t>(x));
    sw(rdram, particle + particle_z, static_cast<uint32_t>(z));
    set_f32(ctx, 12, static_cast<float>(x));
    // The height query starts 500 units above the centre, with x and z already reflected into
    // range.
    set_f32(ctx, 14, static_cast<float>(lh(rdram, centre + 2) + 500));
    set_gpr(ctx, reg::a2, f32_to_bits(static_cast<float>(z)));
    set_gpr(ctx, reg::a3, surface_at);
    GVDA_CALL(func_80381900);
    const int32_t h = trunc_w(get_f32(ctx, 0));
    const uint32_t surface = lw(rdram, surface_at);
    // The pointer is tested before its first halfword is read. With no surface, or a first
    // halfword other than 1, the particle is put at y = -10000.
    const int32_t y = (surface != 0 && lh(rdram, surface) == 1) ? static_cast<int16_t>(h) : -10000;
    sw(rdram, lw(rdram, global::particle_entries) + particle_size * index + particle_y, static_cast<uint32_t>(y));
}

// a0 = command address, a1 = first particle p, a2, a3, stack +16 = the three corner offsets,
// +20 = three template vertices: fifteen vertices for five particles and their G_VTX command.
GVDA_FUNC(func_802E1618) {
    const uint32_t command = gpr(ctx, reg::a0);
    const int32_t first = gpr_s(ctx, reg::a1);
    const uint32_t corners[3] = {gpr(ctx, reg::a2), gpr(ctx, reg::a3), stack_arg(rdram, ctx, 0)};
    const uint32_t templates = stack_arg(rdram, ctx, 1);
    // 15 * 16 = 240 bytes, the 0xF0 in the low half of the command word below.
    set_gpr(ctx, reg::a0, 15 * vertex_size);
    GVDA_CALL(func_80278F2C);
    const uint32_t vertices = gpr(ctx, reg::v0);
    // On failure neither command word is written, so the command's memory keeps its earlier
    // contents.
    if (vertices == 0) {
        return;
    }
    const uint32_t field = lw(rdram, global::particle_entries);
    for (uint32_t i = 0; i < 15; i += 3) {
        // i / 3 runs from 0 to 4, so the caller must make sure that first + 4 is still inside the
        // field.
        const uint32_t particle = field + particle_size * static_cast<uint32_t>(first + static_cast<int32_t>(i / 3));
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t v = vertices + vertex_size * (i + c);
            for (uint32_t w = 0; w < vertex_size; w += 4) {
                // The whole template goes in first, since the position written next replaces its
                // first six bytes and keeps the rest.
                sw(rdram, v + w, lw(rdram, templates + vertex_size * c + w));
            }
            for (uint32_t axis = 0; axis < 3; ++axis) {
                const int32_t at = lw_s(rdram, particle + particle_x + 4 * axis) + lh(rdram, corners[c] + 2 * axis);
                sh(rdram, v + 2 * axis, static_cast<uint16_t>(at));
            }
        }
    }
    sw(rdram, command, 0x04E000F0u);
    // Clears the top three address bits to give a physical address: 0x80200000 becomes 0x00200000.
    sw(rdram, command + 4, vertices & 0x1FFFFFFFu);
}
