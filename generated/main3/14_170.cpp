// Particle field update and triangle display lists.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t entry_size = 56;
// The position given on the last call of func_802DE888, kept so the next call can tell how far it
// has moved.
constexpr uint32_t anchor = global::particle_anchor;           // s32 x 3
constexpr uint32_t centre = global::particle_centre;           // s16 x, y, z
// Read from game memory as doubles: x and z movement is divided by its constant, while y movement
// is multiplied.
constexpr uint32_t drift_x_divisor = 0x803382A0;               // f64
constexpr uint32_t drift_y_factor = 0x803382A8;                // f64
constexpr uint32_t drift_z_divisor = 0x803382B0;               // f64
constexpr uint32_t ground_probe_height = 0x803382C0;           // f32
constexpr uint32_t vertex_templates = 0x80331758;              // 3 x 16 bytes
constexpr uint32_t group_vertex_templates = 0x803317A8;
constexpr uint32_t vertex_size = 16;

using live = Field<uint8_t, 0x00>;
using frame_number = Field<int16_t, 0x02>;
using pos_x = Field<int32_t, 0x04>;
using pos_y = Field<int32_t, 0x08>;
using pos_z = Field<int32_t, 0x0C>;

// The base address is read afresh each time and the index is not checked, so it must lie within
// the allotted entries.
uint32_t slot_entry(uint8_t* rdram, int32_t index) {
    return lw(rdram, global::particle_entries) + entry_size * static_cast<uint32_t>(index);
}

// Wraps to 16 bits before further sums: 40000 becomes -25536.
int32_t s16_of(int32_t value) { return static_cast<int16_t>(value); }

// Appends a command at the particle cursor.
void put(uint8_t* rdram, uint32_t word0, uint32_t word1) {
    // Unlike append_command, this writes at a cursor of its own, which must point into a block
    // with 8 bytes left for each call.
    const uint32_t cursor = lw(rdram, global::particle_dl_cursor);
    sw(rdram, cursor, word0);
    sw(rdram, cursor + 4, word1);
    sw(rdram, global::particle_dl_cursor, cursor + 8);
}

} // namespace

// Drifting particles around the anchor a0, a1, a2.
GVDA_FUNC(func_802DE888) {
    // Copied to locals first, because the calls in the loop overwrite the argument registers.
    const int32_t ax = gpr_s(ctx, reg::a0);
    const int32_t ay = gpr_s(ctx, reg::a1);
    const int32_t az = gpr_s(ctx, reg::a2);
    // Movement since the last call. It has to be taken before the anchor is replaced at the end.
    const int32_t dx = ax - lw_s(rdram, anchor);
    const int32_t dy = ay - lw_s(rdram, anchor + 4);
    const int32_t dz = az - lw_s(rdram, anchor + 8);
    for (int32_t i = 0; i < lh(rdram, global::particle_count); ++i) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(i));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(ax));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(ay));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(az));
        GVDA_CALL(func_802DE360);
        live::store(rdram, slot_entry(rdram, i), static_cast<uint8_t>(gpr(ctx, reg::v0)));
        // Drawn before the branch because both sides use it, for x. The order of the draws decides
        // which axis gets which number.
        float r = random_unit(rdram, ctx);
        const uint32_t slot = slot_entry(rdram, i);
        if (live::load(rdram, slot) != 0) {
            // A live particle follows part of the anchor's movement, with a jitter of -1 to 1 and
            // a steady 20 along x. At x = 100 with step 3 and r = 0.5 it moves to 123.
            const int32_t step_x = s16_of(trunc_w(static_cast<double>(dx) / ldc1(rdram, drift_x_divisor)));
            pos_x::store(rdram, slot, trunc_w(static_cast<float>(pos_x::load(rdram, slot)) +
                                              ((static_cast<float>(step_x) + (2.0f * r - 1.0f)) + 20.0f)));
            // Each call lowers the particle by 5, apart from its share of the vertical movement.
            pos_y::store(rdram, slot, pos_y::load(rdram, slot) +
                                          s16_of(trunc_w(ldc1(rdram, drift_y_factor) * static_cast<double>(dy))) - 5);
            r = random_unit(rdram, ctx);
            const int32_t step_z = s16_of(trunc_w(static_cast<double>(dz) / ldc1(rdram, drift_z_divisor)));
            pos_z::store(rdram, slot, trunc_w(static_cast<float>(pos_z::load(rdram, slot)) +
                                              (static_cast<float>(step_z) + (2.0f * r - 1.0f))));
        } else {
            // A particle that is out of range is placed anew up to 200 from the anchor, moved on
            // by twice the last movement. With ax = 1000, dx = 30 and r = 0.75 that is 1000 + 100
            // + 60 = 1160. Height gets no such shift.
            pos_x::store(rdram, slot, trunc_w(r * 400.0f - 200.0f + static_cast<float>(ax) +
                                              static_cast<float>(s16_of(dx * 2))));
            r = random_unit(rdram, ctx);
            pos_z::store(rdram, slot, trunc_w(r * 400.0f - 200.0f + static_cast<float>(az) +
                                              static_cast<float>(s16_of(dz * 2))));
            r = random_unit(rdram, ctx);
            pos_y::store(rdram, slot, trunc_w(r * 400.0f - 200.0f + static_cast<float>(ay)));
            live::store(rdram, slot, 1);
        }
    }
    // Saved after the loop, for the next call's differences.
    sw(rdram, anchor, static_cast<uint32_t>(ax));
    sw(rdram, anchor + 4, static_cast<uint32_t>(ay));
    sw(rdram, anchor + 8, static_cast<uint32_t>(az));
}

// Ground particles within 3000 of the centre at a0.
GVDA_FUNC(func_802DFE80) {
    const uint32_t point = gpr(ctx, reg::a0);
    // x is at +0 and z at +4 of the point; the height between them is not used, as the particles
    // are set on the ground.
    const int32_t x = lh(rdram, point);
    const int32_t z = lh(rdram, point + 4);
    StackFrame frame(ctx, 0x30);
    const uint32_t floor_slot = frame.slot(0x24);
    for (int32_t i = 0; i < lw_s(rdram, global::ground_particle_count); ++i) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(i));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(x));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(z));
        set_gpr(ctx, reg::a3, 3000);
        GVDA_CALL(func_802DFD50);
        live::store(rdram, slot_entry(rdram, i), static_cast<uint8_t>(gpr(ctx, reg::v0)));
        const uint32_t slot = slot_entry(rdram, i);
        if (live::load(rdram, slot) != 0) {
            // The picture changes on every fourth frame and runs from 0 to 5, then starts over.
            if ((lw(rdram, global::frame_counter) & 3) == 0) {
                int16_t next = static_cast<int16_t>(frame_number::load(rdram, slot) + 1);
                if (next > 5) {
                    next = 0;
                }
                frame_number::store(rdram, slot, next);
            }
            continue;
        }
        // Reached by particles out of range: they get a new offset from the centre on each axis
        // and then a height from the probe.
        GVDA_CALL(func_802DFE00);
        pos_x::store(rdram, slot, x + gpr_s(ctx, reg::v0));
        GVDA_CALL(func_802DFE00);
        pos_z::store(rdram, slot, z + gpr_s(ctx, reg::v0));
        // Two leading floats travel in f12 and f14, but the third goes as bits in a2 and the
        // pointer in a3. The height comes back in f0.
        set_f32(ctx, 12, static_cast<float>(pos_x::load(rdram, slot)));
        set_f32(ctx, 14, lwc1(rdram, ground_probe_height));
        set_gpr(ctx, reg::a2, f32_to_bits(static_cast<float>(pos_z::load(rdram, slot))));
        set_gpr(ctx, reg::a3, floor_slot);
        GVDA_CALL(func_803814B8);
        pos_y::store(rdram, slot, trunc_w(get_f32(ctx, 0)));
        live::store(rdram, slot, 1);
        // A random first picture keeps the particles from changing in step: 0.5 gives 2.5, cut to
        // 2.
        frame_number::store(rdram, slot, static_cast<int16_t>(trunc_w(random_unit(rdram, ctx) * 5.0f)));
    }
}

// 1 when slot a0 is within 1000 of the centre horizontally and at most 1500 above it.
GVDA_FUNC(func_802E0E24) {
    const int32_t index = gpr_s(ctx, reg::a0);
    // a0 still holds the slot index from the caller, so just a1 to a3 are set for the range test.
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, centre))));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, centre + 4))));
    set_gpr(ctx, reg::a3, 1000);
    GVDA_CALL(func_802DFD50);
    const bool near = gpr(ctx, reg::v0) != 0;
    // The height limit includes its end and there is no lower one: with the centre at 100, a
    // particle at 1600 passes and one at 1601 does not.
    set_gpr(ctx, reg::v0, near && pos_y::load(rdram, slot_entry(rdram, index)) <= lh(rdram, centre + 2) + 1500 ? 1 : 0);
}

// Turns three s16 offsets by the angles p (a3) and q (stack).
GVDA_FUNC(func_802DEF2C) {
    const uint32_t offsets[3] = {gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)};
    const uint32_t p = static_cast<uint16_t>(gpr(ctx, reg::a3));
    // The second angle is negated and then wrapped to 16 bits, so 0x4000 becomes 0xC000.
    const uint32_t q = static_cast<uint16_t>(-static_cast<int32_t>(static_cast<int16_t>(stack_arg(rdram, ctx, 0))));
    const float cp = cosine(rdram, p), sp = sine(rdram, p);
    const float cq = cosine(rdram, q), sq = sine(rdram, q);
    for (uint32_t v : offsets) {
        // All three parts are read before any is written, because the result replaces the input in
        // place.
        const float x = lh(rdram, v), y = lh(rdram, v + 2), z = lh(rdram, v + 4);
        // This is a turn by p that mixes y and z, followed by one by q that mixes x and z. With
        // both angles 0 the offsets come out unchanged.
        const float nx = x * cq + y * (sp * sq) - z * (cp * sq);
        const float ny = y * cp + z * sp;
        const float nz = x * sq - y * (sp * cq) + z * (cp * cq);
        // Fractions are cut towards zero, so 2.9 is stored as 2. Turning the same offsets
        // repeatedly would add up this loss.
        sh(rdram, v, static_cast<uint16_t>(trunc_w(nx)));
        sh(rdram, v + 2, static_cast<uint16_t>(trunc_w(ny)));
        sh(rdram, v + 4, static_cast<uint16_t>(trunc_w(nz)));
    }
}

// Fifteen vertices for five particles from slot a1 on, and the command that loads them.
GVDA_FUNC(func_802DF334) {
    const uint32_t command = gpr(ctx, reg::a0);
    const int32_t first = gpr_s(ctx, reg::a1);
    const uint32_t corners[3] = {gpr(ctx, reg::a2), gpr(ctx, reg::a3), stack_arg(rdram, ctx, 0)};
    // Room for 15 vertices of 16 bytes.
    set_gpr(ctx, reg::a0, 240);
    GVDA_CALL(func_80278F2C);
    const uint32_t buffer = gpr(ctx, reg::v0);
    if (buffer == 0) {
        return;
    }
    for (uint32_t i = 0; i < 15; i += 3) {
        // Three vertices share a slot: i = 6 belongs to slot first + 2. All five slots are read
        // whether live or not, so they must exist.
        const uint32_t slot = slot_entry(rdram, first + static_cast<int32_t>(i / 3));
        for (uint32_t corner = 0; corner < 3; ++corner) {
            const uint32_t vertex = buffer + vertex_size * (i + corner);
            const uint32_t source = vertex_templates + vertex_size * corner;
            for (uint32_t w = 0; w < 4; ++w) {
                // The whole template is copied first, then its first three s16 are replaced by the
                // position. Done the other way round, the copy would wipe the position out.
                sw(rdram, vertex + 4 * w, lw(rdram, source + 4 * w));
            }
            const uint32_t offset = corners[corner];
            // The sum is cut to 16 bits, so a particle's position plus its offset must stay within
            // -32768 to 32767.
            sh(rdram, vertex, static_cast<uint16_t>(pos_x::load(rdram, slot) + lh(rdram, offset)));
            sh(rdram, vertex + 2, static_cast<uint16_t>(pos_y::load(rdram, slot) + lh(rdram, offset + 2)));
            sh(rdram, vertex + 4, static_cast<uint16_t>(pos_z::load(rdram, slot) + lh(rdram, offset + 4)));
        }
    }
    // Vertex load command: the E holds the vertex count less one, 14, and 0xF0 is the length of
    // 240 bytes.
    sw(rdram, command, 0x04E000F0);
    sw(rdram, command + 4, buffer & 0x1FFFFFFF);
}

// Display list of the ground particles: groups of five triangles.
GVDA_FUNC(func_802E1BB8) {
    const uint32_t mode = gpr(ctx, reg::a0);
    const uint32_t word_2 = gpr(ctx, reg::a2);
    const uint32_t word_3 = gpr(ctx, reg::a3);
    const int32_t n = lw_s(rdram, global::ground_particle_count);
    // The 24 covers the three single commands around the loop, and the rest is the room for the
    // groups. For n = 10 it is 160 + 80 + 24 = 264. The count must be a multiple of 5, since n / 5
    // counts whole groups.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(80 * (n / 5) + 8 * n + 24));
    GVDA_CALL(func_80278F2C);
    const uint32_t buffer = gpr(ctx, reg::v0);
    if (buffer == 0) {
        // Tells the caller that there is no list to run.
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Must come before the first put, which writes wherever this cursor points.
    sw(rdram, global::particle_dl_cursor, buffer);
    StackFrame frame(ctx, 0x60);
    const uint32_t first_angle = frame.slot(0x4A), second_angle = frame.slot(0x48), third_angle = frame.slot(0x46);
    const uint32_t corner[3] = {frame.slot(0x28), frame.slot(0x30), frame.slot(0x38)};
    set_gpr(ctx, reg::a0, word_3);
    set_gpr(ctx, reg::a1, word_2);
    set_gpr(ctx, reg::a2, first_angle);
    set_gpr(ctx, reg::a3, second_angle);
    sw(rdram, frame.outgoing_arg(0), third_angle);
    GVDA_CALL(func_802DE114);
    set_gpr(ctx, reg::a0, mode);
    set_gpr(ctx, reg::a1, word_3);
    set_gpr(ctx, reg::a2, corner[0]);
    set_gpr(ctx, reg::a3, corner[1]);
    sw(rdram, frame.outgoing_arg(0), corner[2]);
    GVDA_CALL(func_802E1414);
    set_gpr(ctx, reg::a0, corner[0]);
    set_gpr(ctx, reg::a1, corner[1]);
    set_gpr(ctx, reg::a2, corner[2]);
    // Of the three angle slots, the second becomes p and the third q. This turns the corners in
    // place, so it has to run once, after func_802E1414 has been given them and before any group
    // uses them.
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, second_angle))));
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, third_angle))));
    GVDA_CALL(func_802DEF2C);

    put(rdram, 0x06000000, 0x0B006D38);
    constexpr uint32_t triangles[5] = {0x000A14, 0x1E2832, 0x3C4650, 0x5A646E, 0x788C96};
    for (int32_t i = 0; i < n; i += 5) {
        put(rdram, 0xE7000000, 0);
        set_gpr(ctx, reg::a0, mode);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(i));
        GVDA_CALL(func_802E1A20);
        // Sets aside 8 bytes for the vertex command and moves the cursor past them, so that the
        // triangles follow it in the list. The cursor is read after func_802E1A20 so that the
        // command comes behind anything added there.
        const uint32_t vertex_command = lw(rdram, global::particle_dl_cursor);
        sw(rdram, global::particle_dl_cursor, vertex_command + 8);
        set_gpr(ctx, reg::a0, vertex_command);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(i));
        set_gpr(ctx, reg::a2, corner[0]);
        set_gpr(ctx, reg::a3, corner[1]);
        // Fifth and sixth arguments, which go on the stack. They are written again for each group,
        // as a callee may change its argument area.
        sw(rdram, frame.outgoing_arg(0), corner[2]);
        sw(rdram, frame.outgoing_arg(1), group_vertex_templates);
        GVDA_CALL(func_802E1618);
        for (uint32_t triangle : triangles) {
            put(rdram, 0xBF000000, triangle);
        }
    }
    put(rdram, 0x06000000, 0x0B006AB0);
    // Ends the display list; nothing may be put after it.
    put(rdram, 0xB8000000, 0);
    // Returns the start of the block, not the cursor, which now points past the last command.
    set_gpr(ctx, reg::v0, buffer);
}
