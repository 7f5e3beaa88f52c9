// Plane-crossing objects (0x802EBF70-0x802EC9F0).
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;
using gvda::main2::call5;

namespace {

constexpr uint32_t radius_bias = 0x803385B8; // f64
constexpr uint32_t size_rate = 0x803385E8;   // f64
constexpr uint32_t size_base = 0x803385F0;   // f64
constexpr uint32_t size_limit = 0x803385F8;  // f64
constexpr uint32_t size_cap = 0x80338600;    // f32
// Unlike the constants above, this address is itself the argument passed to the sound call;
// nothing is loaded from it here.
constexpr uint32_t sound_origin = 0x803331F0;

using random_f4 = Field<int32_t, 0xF4>;
using random_f8 = Field<int32_t, 0xF8>;
using random_fc = Field<int32_t, 0xFC>;
using last_pass = Field<int32_t, 0xF8>;
using normal_x = Field<float, 0x100>;
using normal_y = Field<float, 0x104>;
using normal_z = Field<float, 0x108>;
using last_distance = Field<float, 0x10C>;
using pass_number = Field<int32_t, 0x110>;
using angle_a = Field<uint16_t, 0xD2>;
using angle_b = Field<uint16_t, 0xDA>;
using passes = Field<int32_t, 0x1AC>;
using size_1ac = Field<float, 0x1AC>;

float plane_distance(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_802EBF70);
    return get_f32(ctx, 0);
}

} // namespace

// f0 the signed distance of the reference object (80 above its feet) from the plane.
GVDA_FUNC(func_802EBF70) {
    const uint32_t o = current(rdram), r = player_object(rdram);
    // The difference runs from the reference object to the ring, so the result is negative when
    // the reference is on the side the normal points to. With a normal of (0, 1, 0) and the ring
    // at height 100, feet at 0 give 20 and feet at 50 give -30.
    const float dx = object::pos_x::load(rdram, o) - object::node_pos_x::load(rdram, r);
    const float dy = object::pos_y::load(rdram, o) - (object::node_pos_y::load(rdram, r) + 80.0f);
    const float dz = object::pos_z::load(rdram, o) - object::node_pos_z::load(rdram, r);
    set_f32(ctx, 0, (normal_x::load(rdram, o) * dx + normal_y::load(rdram, o) * dy) + normal_z::load(rdram, o) * dz);
}

// Three random values, the plane normal from the two angles and the first distance.
GVDA_FUNC(func_802EC030) {
    call(rdram, ctx, GVDA_SLOT(func_8029F464), {0});
    random_f4::store(rdram, current(rdram), trunc_w(random_unit(rdram, ctx) * 4096.0f) + 4096);
    random_f8::store(rdram, current(rdram), trunc_w(random_unit(rdram, ctx) * 4096.0f) + 4096);
    random_fc::store(rdram, current(rdram), trunc_w(random_unit(rdram, ctx) * 4096.0f) + 4096);
    const uint32_t o = current(rdram);
    const uint16_t a = angle_a::load(rdram, o), b = angle_b::load(rdram, o);
    // The three parts always form a vector of length one, which makes the dot product a true
    // distance. With both angles at 0 the normal points straight up.
    normal_x::store(rdram, o, -(cosine(rdram, a) * sine(rdram, b)));
    normal_y::store(rdram, o, cosine(rdram, a) * cosine(rdram, b));
    normal_z::store(rdram, o, sine(rdram, a));
    // This has to follow the normal, which plane_distance reads. It gives the first crossing test
    // a real earlier distance to compare with.
    last_distance::store(rdram, current(rdram), plane_distance(rdram, ctx));
}

// Counts a pass of the reference object through the plane within r on the parent, in
// order (a1 the object that remembers the last pass); state 1 on a pass.
GVDA_FUNC(func_802EC200) {
    // Both inputs are taken out first because the calls below reuse the argument registers.
    const float r = get_f32(ctx, 12);
    const uint32_t counter = gpr(ctx, reg::a1);
    const float d = plane_distance(rdram, ctx);
    const uint32_t ref = player_object(rdram);
    // The reach follows the ring's size: each 1.0 added to r widens it by 120 units.
    const uint32_t radius = static_cast<uint32_t>(trunc_w((static_cast<double>(r) + ldc1(rdram, radius_bias)) * 120.0));
    const uint32_t within = call5(rdram, ctx, GVDA_SLOT(func_802E52B8),
                                  {current(rdram), lw(rdram, object::node_pos_x::at(ref)),
                                   f32_to_bits(object::node_pos_y::load(rdram, ref) + 80.0f), lw(rdram, object::node_pos_z::at(ref))},
                                  radius);
    uint32_t o = current(rdram);
    // A negative product means the sign changed since the last frame, as from 20 to -30, so the
    // reference object went through the plane.
    if (within != 0 && d * last_distance::load(rdram, o) < 0.0f) {
        const uint32_t q = object::parent::load(rdram, o);
        if (q != 0) {
            // With the last pass at 2, ring 3 adds one, while ring 5 sets a running count back to
            // 0. When the count is already 0, any ring starts a new run at 1.
            if (last_pass::load(rdram, counter) + 1 != pass_number::load(rdram, o) && passes::load(rdram, q) != 0) {
                passes::store(rdram, q, 0);
            } else {
                passes::store(rdram, q, passes::load(rdram, q) + 1);
                if (passes::load(rdram, q) < 6) {
                    call(rdram, ctx, GVDA_SLOT(func_802E5C6C),
                         {static_cast<uint32_t>(passes::load(rdram, q)), 0, static_cast<uint32_t>(-40), 0});
                    // The count is added into bits 16 to 23 of the sound number, so counts 1 to 5
                    // give 0x70302081 to 0x70342081.
                    call(rdram, ctx, GVDA_SLOT(func_8031EB00),
                         {0x702F2081 + ((static_cast<uint32_t>(passes::load(rdram, q)) & 0xFF) << 16), sound_origin});
                }
                last_pass::store(rdram, counter, pass_number::load(rdram, current(rdram)));
            }
        }
        // Any pass within reach sets state 1, even one out of order or on a ring without a parent.
        object::state::store(rdram, current(rdram), 1);
    }
    // The distance is stored on every call, crossing or not, so the next call compares
    // neighbouring frames.
    last_distance::store(rdram, current(rdram), d);
}

// A growing ring that fades after 150 frames; pulses while it is the next of four passes.
GVDA_FUNC(func_802EC9F0) {
    uint32_t o = current(rdram);
    const float t = static_cast<float>(object::state_timer::load(rdram, o)) / 50.0f;
    float s = static_cast<float>(ldc1(rdram, size_base) + ldc1(rdram, size_rate) * static_cast<double>(t));
    if (ldc1(rdram, size_limit) < static_cast<double>(s)) {
        s = lwc1(rdram, size_cap);
    }
    // The parent holds the count of passes and the grandparent remembers the last ring passed,
    // which is why g goes in a1 below.
    const uint32_t q = object::parent::load(rdram, o);
    const uint32_t g = object::parent::load(rdram, q);
    if (object::state_timer::load(rdram, o) > 150) {
        object::opacity::store(rdram, o, object::opacity::load(rdram, o) - 2);
        // Opacity falls by 2, so it may skip 0; testing for less than 3 catches both odd and even
        // values. From 255 this would take 127 frames.
        if (object::opacity::load(rdram, o) < 3) {
            object::active::store(rdram, o, 0);
        }
    }
    set_f32(ctx, 12, s);
    set_gpr(ctx, reg::a1, g);
    GVDA_CALL(func_802EC200);
    // The size is put in f12 again because the call before may have overwritten the register.
    set_f32(ctx, 12, s);
    GVDA_CALL(func_802EC3D0);
    call(rdram, ctx, GVDA_SLOT(func_802E5360), {current(rdram), 5000});
    o = current(rdram);
    if (passes::load(rdram, q) == 4 && last_pass::load(rdram, g) + 1 == pass_number::load(rdram, o)) {
        // Shifting by 12 makes one full turn every 16 frames: timer 0 gives opacity 50 and timer 4
        // gives 250. This comes after the fade and replaces its opacity, but does not restore an
        // active field already cleared.
        const uint16_t angle = static_cast<uint16_t>(object::state_timer::load(rdram, o) << 12);
        object::opacity::store(rdram, o, trunc_w(sine(rdram, angle) * 200.0f + 50.0f));
    }
    // Here +0x1AC is the ring's own size as a float, while on the parent the same offset is the
    // integer count of passes.
    size_1ac::store(rdram, current(rdram), s);
}
