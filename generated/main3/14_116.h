#pragma once
// What the player's motion steps, scripted actions and action handlers share: one run of a
// routine on the PlayerState of a0, whose v0 is the result of its last action change.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

namespace gvda::player_steps {

class Run {
public:
    Run(uint8_t* rdram, velkor_context* ctx) : rdram_(rdram), ctx_(ctx), p_(gpr(ctx, reg::a0)) {}

    uint32_t p() const { return p_; }
    uint32_t object() const { return records::player::object::load(rdram_, p_); }

    uint32_t call(velkor_func_t* slot, std::initializer_list<uint32_t> args) {
        int n = reg::a0;
        for (uint32_t a : args) {
            set_gpr(ctx_, n++, a);
        }
        slot(rdram_, ctx_);
        return gpr(ctx_, reg::v0);
    }

    /// func_80252CF4(p, action, argument); v0 of the run becomes its result.
    uint32_t set_action(uint32_t action, uint32_t argument = 0) {
        v0_ = call(callee_slots[fn::func_80252CF4], {p_, action, argument});
        return v0_;
    }
    /// An action change through another setter (func_80253178, func_802530A0) with its result.
    uint32_t set_action_with(velkor_func_t* setter, uint32_t action, uint32_t argument = 0) {
        v0_ = call(setter, {p_, action, argument});
        return v0_;
    }
    /// Takes the result of a routine that may have changed the action.
    void take(uint32_t v0) {
        if (v0 != 0) {
            v0_ = v0;
        }
    }
    /// func_802509B8(p, n): the animation's frame.
    int16_t animate(uint32_t n) { return static_cast<int16_t>(call(callee_slots[fn::func_802509B8], {p_, n})); }
    /// func_80251120(p, sound, flag): the sound once per flag bit.
    void sound_once(uint32_t sound, uint32_t flag) { call(callee_slots[fn::func_80251120], {p_, sound, flag}); }
    /// func_8031EB00 at the player object's sound position.
    void sound_at_object(uint32_t sound) {
        call(callee_slots[fn::func_8031EB00], {sound, object() + records::object::sound_position});
    }
    void transition(uint32_t kind) { call(callee_slots[fn::func_8024A9CC], {p_, kind}); }
    void to_object() { call(callee_slots[fn::func_802559B0], {p_}); }

    void finish() { set_gpr(ctx_, reg::v0, v0_); }
    uint32_t result() const { return v0_; }

private:
    uint8_t* rdram_;
    velkor_context* ctx_;
    uint32_t p_;
    uint32_t v0_ = 0;
};

inline uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

} // namespace gvda::player_steps
