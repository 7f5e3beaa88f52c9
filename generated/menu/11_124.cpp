// Animator update: the frame of an animator applied to each of its animated objects.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <utility>

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;

namespace {

// Plays stored animation frames onto a group of objects. An update runs the animator's own routine
// if it has one, works out a position in frames, wraps it at the ends, and splits it into a whole
// frame and a fraction. The entry's kind then decides the record size, how a record is decoded,
// and whether two neighbouring frames are blended. The result is applied to each member in turn
// after that member has been selected.
constexpr uint32_t scale_factor = 0x801B5E98;

// Frame locals of the update: the two 36-byte frames and a matrix.
constexpr uint32_t frame_a = 0x18, frame_b = 0x3C, frame_matrix = 0x60, frame_size = 0xA8;

// The halfword is signed: 0xFFFF becomes -1.0.
float from_s16(uint8_t* rdram, uint32_t at) { return static_cast<float>(lh(rdram, at)); }

// Three s16 at `from` as floats at `to`, times `k` when it is given.
void decode3(uint8_t* rdram, uint32_t from, uint32_t to, const float* k) {
    // The source advances by 2 bytes and the target by 4. A null `k` keeps the stored numbers as
    // they are.
    for (uint32_t i = 0; i < 3; ++i) {
        const float v = from_s16(rdram, from + 2 * i);
        swc1(rdram, to + 4 * i, k != nullptr ? v * *k : v);
    }
}

void blend(uint8_t* rdram, velkor_context* ctx, uint32_t a, uint32_t b, float t) {
    // The fraction is passed as float bits in an integer argument register.
    call_with(rdram, ctx, fn::func_8017F564, {a, b, f32_to_bits(t)});
}

} // namespace

// Updates animator a0 and applies its frame to every object it animates.
GVDA_FUNC(func_8017F704) {
    const uint32_t animator = gpr(ctx, reg::a0);
    const uint32_t routine = lw(rdram, animator + 0x48);
    // Runs before the fields below are loaded, so changes it makes to the animator count in this
    // same update.
    if (routine != 0) {
        set_gpr(ctx, reg::a0, animator);
        call_indirect(rdram, ctx, routine);
    }
    const uint32_t objects = lw(rdram, animator + 0x14);
    if (objects == 0) {
        return;
    }
    const uint32_t entries = member_at(rdram, lw(rdram, animator + 0x18), 0);
    const uint32_t attached = lw(rdram, animator + 0x44);
    float position;
    uint32_t entry;
    // An attached record overrides the animator's own position and picks the 12-byte entry: index
    // 2 is at +24, and 30.0 at +0x28 over 2.0 at +0x24 gives position 15. Otherwise the first
    // entry is used.
    if (attached != 0) {
        position = lwc1(rdram, attached + 0x28) / lwc1(rdram, attached + 0x24);
        entry = entries + 12 * static_cast<uint32_t>(lw_s(rdram, attached + 0x20));
    } else {
        position = lwc1(rdram, animator + 0x28);
        entry = entries;
    }
    const int32_t kind = lw_s(rdram, entry + 0x04);
    if (kind == 0) {
        return;
    }
    const int32_t frames = lw_s(rdram, entry + 0x00);
    const float last = static_cast<float>(frames);
    // Wrapping drops the excess: with 10 frames, 10.5 becomes 1.0 and -0.5 becomes 10.0, while
    // exactly 10.0 stays.
    if (position > last) {
        position = 1.0f;
    } else if (position < 0.0f) {
        position = last;
    }
    swc1(rdram, animator + 0x28, position);
    // With 10 frames, position 4.25 gives k = 4, t = 0.25 and next = 5, so record indexes 3 and 4.
    // At 10.0 next wraps to 1, index 0.
    const int32_t k = trunc_w(position);
    const float t = position - static_cast<float>(k);
    int32_t next = k + 1;
    if (next > frames) {
        next = 1;
    }
    const int32_t i0 = k - 1, i1 = next - 1;
    const uint32_t data = lw(rdram, entry + 0x08);
    auto at = [&](int32_t index, uint32_t size) { return data + static_cast<uint32_t>(index) * size; };

    StackFrame frame(ctx, frame_size);
    const uint32_t fa = frame.slot(frame_a), fb = frame.slot(frame_b), m = frame.slot(frame_matrix);
    const float factor = lwc1(rdram, scale_factor);
    // Declared outside the walk because kind 5 has to remember members from one pass to the next.
    uint32_t first = 0, second = 0;
    for_each_member(rdram, objects, [&](uint32_t object) {
        // The apply calls below mostly get no object argument, so the member has to be selected
        // first.
        call_with(rdram, ctx, fn::func_80186C84, {object});
        // Kinds 2, 3, 6, 7 and 8 blend two frames by t; kinds 1, 9 and 11 step in whole frames,
        // and kind 4 uses no frame index.
        switch (kind) {
        case 1:
            call_with(rdram, ctx, fn::func_8018B3A4, {at(k, 64)});
            break;
        case 2:
            blend(rdram, ctx, at(i0, 36), at(i1, 36), t);
            break;
        case 3:
            for (const auto& [to, index] : {std::pair{fa, i0}, std::pair{fb, i1}}) {
                // Nine s16 become nine floats: the triples at +0, +6 and +12 go to +0, +12 and
                // +24. The first two are scaled, the third is not.
                decode3(rdram, at(index, 18), to, &factor);
                decode3(rdram, at(index, 18) + 6, to + 12, &factor);
                decode3(rdram, at(index, 18) + 12, to + 24, nullptr);
            }
            blend(rdram, ctx, fa, fb, t);
            break;
        case 4:
            call_with(rdram, ctx, fn::func_801963C0, {m});
            call_with(rdram, ctx, fn::func_8019429C, {m, data});
            call_with(rdram, ctx, fn::func_80194360, {m, data + 12});
            call_with(rdram, ctx, fn::func_80194424, {m, data + 24});
            call_with(rdram, ctx, fn::func_8018B3A4, {m});
            break;
        case 5:
            // The first member is only remembered; the second triggers one call for the pair, and
            // a third is fatal. A group of one applies nothing.
            if (first == 0) {
                first = object;
            } else if (second == 0) {
                second = object;
                set_f32(ctx, 12, position);
                set_gpr(ctx, reg::a1, first);
                set_gpr(ctx, reg::a2, second);
                GVDA_CALL(func_8017F544);
            } else {
                fatal(rdram, ctx, 0x801B5C48);
                return;
            }
            break;
        case 6:
            for (const auto& [to, index] : {std::pair{fa, i0}, std::pair{fb, i1}}) {
                // The records hold only the middle triple. The blend reads whole 36-byte frames,
                // so the other two are filled by calls.
                call_with(rdram, ctx, fn::func_80188030, {to});
                decode3(rdram, at(index, 6), to + 12, &factor);
                call_with(rdram, ctx, fn::func_80187480, {to + 24});
            }
            blend(rdram, ctx, fa, fb, t);
            break;
        case 7:
            for (const auto& [to, index] : {std::pair{fa, i0}, std::pair{fb, i1}}) {
                call_with(rdram, ctx, fn::func_80188030, {to});
                call_with(rdram, ctx, fn::func_80187608, {to + 12});
                // Here only the last triple is stored, unscaled.
                decode3(rdram, at(index, 6), to + 24, nullptr);
            }
            blend(rdram, ctx, fa, fb, t);
            break;
        case 8:
            for (const auto& [to, index] : {std::pair{fa, i0}, std::pair{fb, i1}}) {
                call_with(rdram, ctx, fn::func_80188030, {to});
                decode3(rdram, at(index, 12), to + 12, &factor);
                decode3(rdram, at(index, 12) + 6, to + 24, nullptr);
            }
            blend(rdram, ctx, fa, fb, t);
            break;
        case 9: {
            // A record is a 64-byte matrix followed by three floats at +0x40, 76 bytes in all.
            const uint32_t record = at(i0, 76);
            call_with(rdram, ctx, fn::func_8018B3A4, {record});
            const Vec3 v = load_vec3(rdram, record + 0x40);
            call_xyz(rdram, ctx, fn::func_80189240, v.x, v.y, v.z);
            break;
        }
        case 11: {
            const uint32_t current = lw(rdram, current_object);
            // Members of other kinds are skipped without a report. +0x14 is also where the
            // position setter writes for this kind.
            if (kind_of(rdram, current) == 0x200) {
                decode3(rdram, at(i0, 12), current + 0x14, nullptr);
                decode3(rdram, at(i0, 12) + 6, current + 0x34, nullptr);
            }
            break;
        }
        default:
            fatal(rdram, ctx, 0x801B5C64);
            return;
        }
    });
}
