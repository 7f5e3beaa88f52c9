// What the group-0x0C0 handlers of 0x8027267C-0x80274864 share: the result of the last
// action change, the object test and the calls every handler makes.
#pragma once
#include "13_101.h"

namespace gvda::main2::c0 {

using interaction_bits = records::Field<uint32_t, 0x134>; // of the player's object
using level_height = records::Field<int16_t, 0x76>;
using body_byte_05 = records::Field<uint8_t, 0x05>; // of the record at the player's +0x98
using body_byte_0a = records::Field<uint8_t, 0x0A>;
using body_tilt = records::Field<int16_t, 0x12>;

/// One run of a handler: v0 is the result of the last action change it made, 0 when it
/// made none.
class Handler {
public:
    Handler(uint8_t* rdram, velkor_context* ctx) : rdram_(rdram), ctx_(ctx), m_(gpr(ctx, reg::a0)) {}

    uint32_t m() const { return m_; }

    /// Sets action `action` with `argument`; true, for the leave tests that return.
    bool set(uint32_t action, uint32_t argument = 0) {
        v0_ = set_action(rdram_, ctx_, m_, action, argument);
        return true;
    }
    /// Sets action `action` with `argument` and keeps v0 as it was: a change whose result the
    /// handler drops takes effect on the next frame.
    void drop(uint32_t action, uint32_t argument = 0) { set_action(rdram_, ctx_, m_, action, argument); }
    /// The change through func_80253178, which lets go of what the player holds first.
    bool set_releasing(uint32_t action, uint32_t argument = 0) {
        v0_ = call(rdram_, ctx_, GVDA_SLOT(func_80253178), {m_, action, argument});
        return true;
    }
    /// Writes v0.
    void finish() { result(ctx_, v0_); }

    bool on_surface_side() const { return (records::player::state_flags::load(rdram_, m_) & 0x4) != 0; }
    /// Bit 0x8 of the interaction bits of the player's object.
    bool object_hit() const {
        return (interaction_bits::load(rdram_, records::player::object::load(rdram_, m_)) & 0x8) != 0;
    }
    uint16_t input() const { return records::player::input::load(rdram_, m_); }

    /// func_802509B8(m, n): the animation's frame.
    int16_t animate(uint32_t n) { return static_cast<int16_t>(call(rdram_, ctx_, GVDA_SLOT(func_802509B8), {m_, n})); }
    bool animation_ended() { return call(rdram_, ctx_, GVDA_SLOT(func_80250940), {m_}) != 0; }
    void run(velkor_func_t* slot) { call(rdram_, ctx_, slot, {m_}); }

private:
    uint8_t* rdram_;
    velkor_context* ctx_;
    uint32_t m_;
    uint32_t v0_ = 0;
};

} // namespace gvda::main2::c0
