// Point strips, spring links and point updates.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

// This word carries the previous strip from one call of the linking routine to the next within a
// walk. Zero means that no strip came before.
constexpr uint32_t last_strip = 0x801BA080;
constexpr uint32_t updated = g::current_body_object; // 0x801BAC80
constexpr uint32_t point_seen = 0x801B9FCC;
constexpr uint32_t new_point_word = 0x801B9FD0;
constexpr int32_t strip_capacity = 4; // a strip's record holds four point addresses
constexpr uint32_t run_length = 3;      // points made by a new emitting point

// Limiting the count keeps the index inside the four address words at +0x34 to +0x40. A stored
// count of 6 is treated as 4.
int32_t strip_points(uint8_t* rdram, uint32_t strip) {
    const int32_t n = lw_s(rdram, strip + 0x30);
    return n > strip_capacity ? strip_capacity : n;
}
uint32_t strip_point(uint8_t* rdram, uint32_t strip, int32_t i) {
    return lw(rdram, strip + 0x34 + 4 * static_cast<uint32_t>(i));
}

// The product is formed in double precision and narrowed once, so the double constants keep their
// precision until the end.
float times(float v, double k) { return static_cast<float>(static_cast<double>(v) * k); }

} // namespace

// Links the points of strip a0 in a row and to every point of the strip linked before.
GVDA_FUNC(func_80181E54) {
    const uint32_t strip = gpr(ctx, reg::a0);
    const int32_t n = strip_points(rdram, strip);
    // A strip of no points or one point makes no link here, and four points make three.
    for (int32_t i = 0; i + 1 < n; ++i) {
        call_with(rdram, ctx, fn::func_80181D40, {strip_point(rdram, strip, i), strip_point(rdram, strip, i + 1)});
    }
    const uint32_t before = lw(rdram, last_strip);
    if (before != 0) {
        const int32_t m = strip_points(rdram, before);
        // Each point meets each point of the earlier strip. Two strips of three points add nine
        // links to the two made within the new strip.
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = 0; j < m; ++j) {
                call_with(rdram, ctx, fn::func_80181D40, {strip_point(rdram, strip, i), strip_point(rdram, before, j)});
            }
        }
    }
    // This is stored last, because the loop above still needs the earlier strip. The next strip in
    // the walk then links to this one.
    sw(rdram, last_strip, strip);
}

// The spring force of spring link a0 on the velocities of its two points.
GVDA_FUNC(func_801821C8) {
    const uint32_t link = gpr(ctx, reg::a0);
    // Links marked with bit 0 are handled entirely by the other routine. The mark is set when a
    // link is made between two points that both carry flag 0x4.
    if ((lw(rdram, link + 0x28) & 0x1) != 0) {
        call_with(rdram, ctx, fn::func_80181FF0, {link});
        return;
    }
    const uint32_t a = lw(rdram, link + 0x1C), b = lw(rdram, link + 0x20);
    StackFrame frame(ctx, 0x28);
    const uint32_t d = frame.slot(0x18);
    const Vec3 pa = load_vec3(rdram, a + 0x20), pb = load_vec3(rdram, b + 0x20);
    // The difference points from b to a, which fixes the signs used when the force is applied
    // below.
    store_vec3(rdram, d, {pa.x - pb.x, pa.y - pb.y, pa.z - pb.z});
    call_with(rdram, ctx, fn::func_80194CD8, {d});
    const float len = get_f32(ctx, 0);
    const Vec3 dv = load_vec3(rdram, d);
    const float dir[3] = {dv.x / len, dv.y / len, dv.z / len};
    // The stretch is the present length minus the stored one: 12 against 10 gives 2. With positive
    // constants, a positive stretch draws the points together and a negative one pushes them
    // apart.
    const float stretch = len - lwc1(rdram, link + 0x24);
    const uint32_t constants[3] = {0x801B5F98, 0x801B5FA0, 0x801B5FA8};
    for (uint32_t i = 0; i < 3; ++i) {
        const float f = times(stretch * dir[i], ldc1(rdram, constants[i]));
        // The same amount is taken from one point and given to the other, so the sum of the two
        // velocities does not change apart from rounding.
        swc1(rdram, a + 0x38 + 4 * i, lwc1(rdram, a + 0x38 + 4 * i) - f);
        swc1(rdram, b + 0x38 + 4 * i, lwc1(rdram, b + 0x38 + 4 * i) + f);
    }
}

// Drives the sub-network of object a0 by its state +0x3C: build it, then step it.
GVDA_FUNC(func_801824E0) {
    const uint32_t o = gpr(ctx, reg::a0);
    sw(rdram, updated, o);
    const uint32_t points = lw(rdram, o + 0x1A8);
    const int32_t state = lw_s(rdram, o + 0x3C);
    if (state == 1) {
        sw(rdram, o + 0x1C8, lw(rdram, points + 0x20));
        sw(rdram, o + 0x1C0, call_with(rdram, ctx, fn::func_8017DA04, {0}));
        // The chain must be cut before the walk, or the first strip of this object would be linked
        // to the last strip of an earlier walk.
        sw(rdram, last_strip, 0);
        walk(rdram, ctx, 0x80, 0x80181E54, lw(rdram, points + 0x1C));
        // The new state makes the build happen once. The first step follows on the next call, not
        // on this one.
        sw(rdram, o + 0x3C, 2);
    } else if (state == 2) {
        // The links change velocities first and the walk below then adds those velocities to the
        // positions, so a force already acts in the same step.
        for_each_member(rdram, lw(rdram, o + 0x1C0), [&](uint32_t link) {
            call_with(rdram, ctx, fn::func_801821C8, {link});
        });
        walk(rdram, ctx, 0x8, 0x80182DC4, lw(rdram, points + 0x6C));
    }
}

// v0 = a new point with flags a0 | 8, maker a1, at (a2, a3, stack word).
GVDA_FUNC(func_80182630) {
    const uint32_t flags = gpr(ctx, reg::a0), maker = gpr(ctx, reg::a1);
    // The coordinates travel as raw words and are stored without conversion, so callers must pass
    // the bits of a float and not an integer value.
    const uint32_t x = gpr(ctx, reg::a2), y = gpr(ctx, reg::a3), z = stack_arg(rdram, ctx, 0);
    const uint32_t p = call_with(rdram, ctx, fn::func_8017C300, {8});
    sw(rdram, p + 0x20, x);
    sw(rdram, p + 0x24, y);
    sw(rdram, p + 0x28, z);
    swc1(rdram, p + 0x40, 0.0f);
    swc1(rdram, p + 0x3C, 0.0f);
    sw(rdram, p + 0x58, maker);
    // Bit 8 is forced on because the point update skips a point that lacks it.
    sw(rdram, p + 0x54, flags | 8);
    sw(rdram, p + 0x5C, 0xFFFFFFFF);
    sw(rdram, p + 0x50, lw(rdram, new_point_word));
    sw(rdram, p + 0x1C, 0);
    // The value 1 marks a point that has not been updated yet. Its first full update changes it to
    // 2.
    sw(rdram, p + 0xB0, 1);
    set_gpr(ctx, reg::v0, p);
}

// v0 = a new spring link between points a0 and a1 at their present distance.
GVDA_FUNC(func_8018273C) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    // The 44 bytes reach exactly to the end of the last word used here, at +0x28.
    const uint32_t link = call_with(rdram, ctx, fn::func_8019BD58, {44});
    if (link == 0) {
        fatal(rdram, ctx, 0x801B5F40);
        return;
    }
    sw(rdram, link + 0x1C, a);
    sw(rdram, link + 0x20, b);
    GVDA_CALL(func_80183A50);
    StackFrame frame(ctx, 0x38);
    const uint32_t pa = frame.slot(0x18), pb = frame.slot(0x24);
    // Each position is fetched in two steps: select the point, then read into a slot. Grouping the
    // two selections together would read the same point twice.
    call_with(rdram, ctx, fn::func_80186C84, {a});
    call_with(rdram, ctx, fn::func_80188B7C, {pa});
    call_with(rdram, ctx, fn::func_80186C84, {b});
    call_with(rdram, ctx, fn::func_80188B7C, {pb});
    const Vec3 va = load_vec3(rdram, pa), vb = load_vec3(rdram, pb);
    // The difference overwrites the first position, and its length becomes the link's rest length.
    // Points that differ by (3, 4, 0) get 5.0.
    store_vec3(rdram, pa, {va.x - vb.x, va.y - vb.y, va.z - vb.z});
    call_with(rdram, ctx, fn::func_80194CD8, {pa});
    swc1(rdram, link + 0x24, get_f32(ctx, 0));
    if (kind_of(rdram, a) == 8 && (lw(rdram, a + 0x54) & 0x4) != 0 && (lw(rdram, b + 0x54) & 0x4) != 0) {
        sw(rdram, link + 0x28, lw(rdram, link + 0x28) | 1);
    }
    GVDA_CALL(func_80183A80);
    set_gpr(ctx, reg::v0, link);
}

// Places point a0, the a2-th of the run that point a1 makes: 10.0 apart above a1.
GVDA_FUNC(func_801828B8) {
    const uint32_t p = gpr(ctx, reg::a0), maker = gpr(ctx, reg::a1);
    const uint32_t index = gpr(ctx, reg::a2);
    const Vec3 at = load_vec3(rdram, maker + 0x20);
    // Adding one keeps the first point off its maker: indexes 0, 1 and 2 lie 10, 20 and 30 above
    // it.
    store_vec3(rdram, p + 0x20, {at.x, at.y + 10.0f * static_cast<float>(index + 1), at.z});
}

// Gives point a0 a random velocity of components in [-6, 6), at most 5.0 long.
GVDA_FUNC(func_80182B48) {
    const uint32_t p = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 12; i += 4) {
        GVDA_CALL(func_8018D6A0);
        // The random value is spread around zero: 0 gives -6.0 and 0.5 gives 0.0.
        swc1(rdram, p + 0x38 + i, get_f32(ctx, 0) * 12.0f - 6.0f);
    }
    call_with(rdram, ctx, fn::func_80194CD8, {p + 0x38});
    const float len = get_f32(ctx, 0);
    // Scaling all components by one factor keeps the direction: (-6, 0, 0) becomes (-5, 0, 0). The
    // division is reached only for a length above 5.0, so a zero vector never gets there.
    if (len > 5.0f) {
        const float k = 5.0f / len;
        const Vec3 v = load_vec3(rdram, p + 0x38);
        store_vec3(rdram, p + 0x38, {v.x * k, v.y * k, v.z * k});
    }
}

// The point update of point a0 (kind 8).
GVDA_FUNC(func_80182DC4) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t flags = lw(rdram, p + 0x54);
    if ((flags & 0x2) != 0 || (flags & 0x8) == 0) {
        return;
    }
    const uint32_t v = lw(rdram, g::current_view_record);
    if (lw_s(rdram, p + 0x60) == 3 && v != 0) {
        swc1(rdram, p + 0x40, lwc1(rdram, v + 0x108) * -50.0f);
        swc1(rdram, p + 0x44, lwc1(rdram, v + 0x10C) * -50.0f);
        swc1(rdram, p + 0x48, lwc1(rdram, v + 0x110) * 50.0f);
        swc1(rdram, p + 0x34, lwc1(rdram, v + 0x108) * -20.0f);
        swc1(rdram, p + 0x38, lwc1(rdram, v + 0x10C) * -20.0f);
        swc1(rdram, p + 0x3C, lwc1(rdram, v + 0x110) * -20.0f);
    }
    // The position is read at the end from whichever object was selected last: the followed one,
    // or the picked one if the chain of records leads to it. A null at any step of that chain
    // leaves the followed object selected and the flags unchanged.
    const uint32_t followed = lw(rdram, p + 0xBC);
    if (followed != 0) {
        call_with(rdram, ctx, fn::func_80186C84, {followed});
        if (lw_s(rdram, followed + 0x60) == 3 && lw_s(rdram, followed + 0x64) == 3) {
            const uint32_t holder = lw(rdram, followed + 0xBC);
            const uint32_t record = holder != 0 ? lw(rdram, holder + 0x18C) : 0;
            const uint32_t picked = record != 0 ? lw(rdram, record + 0x30) : 0;
            if (picked != 0) {
                call_with(rdram, ctx, fn::func_80186C84, {picked});
                sw(rdram, p + 0x54, lw(rdram, p + 0x54) | 0x20);
            }
        } else {
            sw(rdram, p + 0x54, lw(rdram, p + 0x54) & ~0x30u);
        }
        call_with(rdram, ctx, fn::func_80188B7C, {p + 0x20});
    }
    // The velocity is added after the followed position was fetched, so a following point is still
    // displaced by it.
    for (uint32_t i = 0; i < 12; i += 4) {
        swc1(rdram, p + 0x20 + i, lwc1(rdram, p + 0x20 + i) + lwc1(rdram, p + 0x38 + i));
    }
    // This changes the velocity after the move, so the added amount first shows in the position on
    // the next update.
    if ((lw(rdram, p + 0x54) & 0x1) != 0) {
        swc1(rdram, p + 0x3C, lwc1(rdram, p + 0x3C) + lwc1(rdram, 0x801B5FB0));
    }
    call_with(rdram, ctx, fn::func_80183A10, {p});
    if (lw(rdram, p + 0xB0) == 1) {
        // The step to 2 comes before the test, so a point that does not qualify on its first
        // update never makes a run later through this path.
        sw(rdram, p + 0xB0, 2);
        if (lw_s(rdram, p + 0x60) == 3 && lw_s(rdram, p + 0x64) == 1) {
            const uint32_t run = call_with(rdram, ctx, fn::func_8017DA04, {0});
            sw(rdram, p + 0x6C, run);
            sw(rdram, p + 0x58, 0);
            for (uint32_t i = 0; i < run_length; ++i) {
                // The new point starts at the maker's position, passed as float bits. It is then
                // placed, given its velocity and added to the run's group.
                const Vec3 at = load_vec3(rdram, p + 0x20);
                const uint32_t q = call_with_stack(rdram, ctx, fn::func_80182630,
                                                   {0, p, f32_to_bits(at.x), f32_to_bits(at.y)}, {f32_to_bits(at.z)});
                call_with(rdram, ctx, fn::func_801828B8, {q, p, i});
                call_with(rdram, ctx, fn::func_80182B48, {q});
                call_with(rdram, ctx, fn::func_8017DC14, {lw(rdram, p + 0x6C), q});
            }
        }
    }
}

// Pass 3: the point update on every kind-8 object of group a0, timed.
GVDA_FUNC(func_801836B0) {
    const uint32_t group = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8018CEA0, {0x801B5F64});
    // The word is cleared so that the object of an earlier network update does not count as
    // current during this walk.
    sw(rdram, updated, 0);
    walk(rdram, ctx, 0x8, 0x80182DC4, group);
    call_with(rdram, ctx, fn::func_8018D088, {0x801B5F70});
}

// Reports point a0 by its label when it lies farther than 150.0 from the origin.
GVDA_FUNC(func_80183708) {
    const uint32_t p = gpr(ctx, reg::a0);
    const Vec3 at = load_vec3(rdram, p + 0x20);
    // Comparing squares avoids a root. The point (90, 120, 0) gives exactly 22500 and is not
    // reported.
    if (at.x * at.x + at.y * at.y + at.z * at.z <= 150.0f * 150.0f) {
        return;
    }
    StackFrame frame(ctx, 0x60);
    // The label has the 72 bytes from here to the end of the frame, so the text written into it
    // must fit there with its terminator.
    const uint32_t label = frame.slot(0x18);
    call_with(rdram, ctx, fn::func_8017D838, {label, p});
    call_with(rdram, ctx, fn::func_8019B53C, {label});
}

// Keeps object a0 as the point seen last.
GVDA_FUNC(func_80183A10) { sw(rdram, point_seen, gpr(ctx, reg::a0)); }

// Empty routines of one argument.
GVDA_FUNC(func_801839B0) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }
GVDA_FUNC(func_801839C4) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

// Empty routines of three arguments.
GVDA_FUNC(func_801839D8) {
    // No frame is opened, so these stores go to the caller's argument area, and nothing else
    // changes.
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp, gpr(ctx, reg::a0));
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
}
GVDA_FUNC(func_801839F4) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp, gpr(ctx, reg::a0));
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
}
