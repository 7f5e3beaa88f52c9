// Rumble requests and the rumble update.
#include "10_101.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch;

namespace {

namespace queued = rumble_request;

// While this word is nonzero, new posts and tails are dropped, but a request already queued still
// runs. The update tests motor_hold instead.
constexpr uint32_t requests_ignored = global::hold_flag;
constexpr uint32_t motor_hold = global::stop_counter; // s8: positive holds the motor off
// Clocks both the pulses of a tail and the retry of an absent device.
constexpr uint32_t update_counter = global::retrace_count;
constexpr uint32_t probe_queue = global::controller_event_queue;

// Strength 70 is posted as kind 2 and 71 as kind 1.
constexpr int32_t pulse_strength_limit = 71; // below: pulsed
// Counts failures in a row, because one successful motor call sets the counter back to 0.
constexpr int32_t error_limit = 30;
constexpr uint32_t probe_interval = 60;

int16_t load_s16(uint8_t* rdram, uint32_t address) { return lh(rdram, address); }
// Just the low 16 bits are kept, so a value above 32767 reads back negative through load_s16.
void store_s16(uint8_t* rdram, uint32_t address, int32_t value) { sh(rdram, address, static_cast<uint16_t>(value)); }

bool ignored(uint8_t* rdram) { return lw(rdram, requests_ignored) != 0; }

void probe(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, probe_queue);
    set_gpr(ctx, reg::a1, var::rumble_device);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(osMotorInit_velkor);
    // The call reports success as 0, which is inverted here into a presence flag. Every later
    // motor call depends on this flag.
    sw(rdram, var::rumble_present, gpr(ctx, reg::v0) == 0 ? 1 : 0);
}

bool present(uint8_t* rdram) { return lw(rdram, var::rumble_present) != 0; }

// Reads v0, so it must directly follow the motor call whose result it judges.
void count(uint8_t* rdram, velkor_context* ctx) {
    sw(rdram, var::rumble_errors, gpr(ctx, reg::v0) == 0 ? 0 : lw(rdram, var::rumble_errors) + 1);
}

void motor_start(uint8_t* rdram, velkor_context* ctx) {
    // With no device the OS call is skipped and the error count stays as it was.
    if (present(rdram)) {
        set_gpr(ctx, reg::a0, var::rumble_device);
        GVDA_CALL(osMotorStart_velkor);
        count(rdram, ctx);
    }
}

// Reset and first-time setup pass false, so the stop that follows a probe leaves the error count
// alone.
void motor_stop(uint8_t* rdram, velkor_context* ctx, bool counted) {
    if (present(rdram)) {
        set_gpr(ctx, reg::a0, var::rumble_device);
        GVDA_CALL(osMotorStop_velkor);
        if (counted) {
            count(rdram, ctx);
        }
    }
}

// Tail 7 when none runs, 4 when one of 1 to 3 frames is left.
void start_tail(uint8_t* rdram) {
    // A tail of 4 or more is left alone. The update drives the motor solidly at 7, 6 and 5, pulses
    // it at 4, 3 and 2, and stops it at 1. Raising 1 to 3 back to 4 therefore prolongs the pulses
    // without repeating the solid burst.
    const int16_t tail = load_s16(rdram, var::rumble_tail);
    if (tail == 0) {
        store_s16(rdram, var::rumble_tail, 7);
    } else if (tail >= 1 && tail <= 3) {
        store_s16(rdram, var::rumble_tail, 4);
    }
}

void clear_queue(uint8_t* rdram) {
    store_s16(rdram, var::rumble_frames, 0);
    store_s16(rdram, var::rumble_tail, 0);
    // Kind 0 marks a slot as empty, so its other fields may stay stale. rumble_due is not touched
    // here: the reset clears it itself, and the first update overwrites it from the emptied
    // rumble_next.
    queued::kind::store(rdram, var::rumble_pending, 0);
    queued::kind::store(rdram, var::rumble_next, 0);
    sw(rdram, var::rumble_cooldown, 0);
}

// Copies empty slots as well, which is how a slot further down the queue becomes empty again.
void copy_request(uint8_t* rdram, uint32_t to, uint32_t from) {
    queued::kind::store(rdram, to, queued::kind::load(rdram, from));
    queued::strength::store(rdram, to, queued::strength::load(rdram, from));
    queued::duration::store(rdram, to, queued::duration::load(rdram, from));
    queued::decay::store(rdram, to, queued::decay::load(rdram, from));
}

} // namespace

// Posts a request: a0 duration in frames, a1 strength (below 71 pulsed, else continuous).
GVDA_FUNC(func_80801A50) {
    if (ignored(rdram)) {
        return;
    }
    const int32_t strength = gpr_s(ctx, reg::a1);
    // There is one pending slot, so a second post before the next update replaces the first.
    queued::kind::store(rdram, var::rumble_pending, strength < pulse_strength_limit ? 2 : 1);
    queued::strength::store(rdram, var::rumble_pending, static_cast<uint8_t>(strength));
    queued::duration::store(rdram, var::rumble_pending, static_cast<uint16_t>(gpr(ctx, reg::a0)));
    // Clears the decay of an earlier post. A caller that wants decay must set it after posting and
    // before the next update moves the slot on.
    queued::decay::store(rdram, var::rumble_pending, 0);
}

// Sets the decay per frame of the posted request.
GVDA_FUNC(func_80801A8C) {
    // Does not look at the hold word or at the kind. Without a posted request the value has no
    // effect, since kind 0 is never loaded and the next post zeroes it.
    queued::decay::store(rdram, var::rumble_pending, static_cast<uint16_t>(gpr(ctx, reg::a0)));
}

// v0 = 1 when the rumble is idle: fewer than 4 frames left and nothing queued.
GVDA_FUNC(func_80801A9C) {
    // All three queue slots count, as a request passes through each before it starts. A running
    // tail does not count. With no start frames, 3 remaining frames are idle and 4 are not.
    const bool idle = load_s16(rdram, var::rumble_start_frames) + load_s16(rdram, var::rumble_frames) < 4 &&
                      queued::kind::load(rdram, var::rumble_pending) == 0 &&
                      queued::kind::load(rdram, var::rumble_next) == 0 &&
                      queued::kind::load(rdram, var::rumble_due) == 0;
    set_gpr(ctx, reg::v0, idle ? 1 : 0);
}

// Starts or extends a tail of period 7.
GVDA_FUNC(func_80801AE0) {
    if (ignored(rdram)) {
        return;
    }
    start_tail(rdram);
    store_s16(rdram, var::rumble_period, 7);
}

// Starts or extends a tail of period 5 - a0 (the period stays for a0 of 5 or more).
GVDA_FUNC(func_80801B34) {
    if (ignored(rdram)) {
        return;
    }
    start_tail(rdram);
    const uint32_t n = gpr(ctx, reg::a0);
    // The compare is unsigned, so a negative a0 also keeps the period. An a0 of 0 gives 5 and 4
    // gives 1, so a zero divisor is never stored here.
    if (n < 5) {
        store_s16(rdram, var::rumble_period, static_cast<int32_t>(5 - n));
    }
}

// Starts a tail of length 4 and period 4.
GVDA_FUNC(func_80801BA0) {
    if (ignored(rdram)) {
        return;
    }
    store_s16(rdram, var::rumble_period, 4);
    // Overwrites a longer tail too. Starting at 4 skips the solid burst and goes straight to the
    // pulses.
    store_s16(rdram, var::rumble_tail, 4);
}

// Reset: probes the device, stops the motor and clears every request.
GVDA_FUNC(func_80801BD0) {
    // The probe comes first because motor_stop acts only if the device is marked present.
    probe(rdram, ctx);
    motor_stop(rdram, ctx, false);
    queued::kind::store(rdram, var::rumble_due, 0);
    clear_queue(rdram);
}

// The per-frame update: moves the queue on, shapes the motor signal and watches the
// device.
GVDA_FUNC(func_80801C4C) {
    if (lbu(rdram, var::rumble_initialised) == 0) {
        probe(rdram, ctx);
        motor_stop(rdram, ctx, false);
        sb(rdram, var::rumble_initialised, 1);
        clear_queue(rdram);
    } else if (queued::kind::load(rdram, var::rumble_due) != 0) {
        // Four full-on frames precede the duration and are not part of it, so a duration of 10
        // takes 14 updates. Loading replaces whatever request was still running.
        store_s16(rdram, var::rumble_start_frames, 4);
        // Each request starts its pulse pattern afresh, without credit left by the last one.
        store_s16(rdram, var::rumble_accumulator, 0);
        sh(rdram, var::rumble_kind, queued::kind::load(rdram, var::rumble_due));
        store_s16(rdram, var::rumble_strength, queued::strength::load(rdram, var::rumble_due));
        store_s16(rdram, var::rumble_frames, queued::duration::load(rdram, var::rumble_due));
        sh(rdram, var::rumble_decay, queued::decay::load(rdram, var::rumble_due));
    }

    // Slots move from the far end backwards, otherwise one request would fill two slots at once. A
    // request posted before update N reaches rumble_next in N and rumble_due in N+1, and is loaded
    // at the top of N+2.
    copy_request(rdram, var::rumble_due, var::rumble_next);
    copy_request(rdram, var::rumble_next, var::rumble_pending);
    queued::kind::store(rdram, var::rumble_pending, 0);

    // A hold freezes the start frames, duration and tail, which resume afterwards. The queue above
    // keeps moving, so a newly due request still replaces the frozen one.
    if (lb(rdram, motor_hold) > 0) {
        motor_stop(rdram, ctx, true);
    } else {
        const int16_t start_frames = load_s16(rdram, var::rumble_start_frames);
        const int16_t frames = load_s16(rdram, var::rumble_frames);
        if (start_frames > 0) {
            store_s16(rdram, var::rumble_start_frames, start_frames - 1);
            motor_start(rdram, ctx);
        } else if (frames > 0) {
            // Strength falls before use and stops at 0: 60 with a decay of 25 gives 35, 10, 0. For
            // kind 1 the motor ignores strength, and only the frame count ends the request.
            int32_t strength = load_s16(rdram, var::rumble_strength) - lhu(rdram, var::rumble_decay);
            strength = static_cast<int16_t>(strength < 0 ? 0 : strength);
            store_s16(rdram, var::rumble_strength, strength);
            store_s16(rdram, var::rumble_frames, frames - 1);
            if (lhu(rdram, var::rumble_kind) == 1) {
                motor_start(rdram, ctx);
            } else {
                const int16_t accumulator = load_s16(rdram, var::rumble_accumulator);
                // Each driven frame spends 256 of the accumulator and each stopped frame earns
                // some back, so strength sets the share of frames with the motor on.
                if (accumulator >= 256) {
                    store_s16(rdram, var::rumble_accumulator, accumulator - 256);
                    motor_start(rdram, ctx);
                } else {
                    const uint32_t cube = static_cast<uint32_t>(strength * strength * strength);
                    // The cube makes weak requests much sparser. Strength 32 earns 32768 >> 9 =
                    // 64, plus 4, so 0 grows through 68, 136 and 204 to 272 in four stopped
                    // frames, then one driven frame leaves 16. The added 4 lets even strength 0
                    // pulse occasionally.
                    store_s16(rdram, var::rumble_accumulator, accumulator + static_cast<int32_t>(cube >> 9) + 4);
                    motor_stop(rdram, ctx, true);
                }
            }
        } else {
            // Turns a negative count into 0 so that the idle test adds up properly.
            store_s16(rdram, var::rumble_frames, 0);
            const int16_t tail = load_s16(rdram, var::rumble_tail);
            if (tail >= 5) {
                motor_start(rdram, ctx);
            } else if (tail >= 2) {
                const uint32_t period = static_cast<uint32_t>(static_cast<int32_t>(load_s16(rdram, var::rumble_period)));
                // Starts the motor when the counter is a multiple of the period, such as 10 and 15
                // for a period of 5.
                if (divu32(lw(rdram, update_counter), period).hi == 0) {
                    GVDA_CALL(func_808020E8);
                } else {
                    motor_stop(rdram, ctx, true);
                }
            } else {
                motor_stop(rdram, ctx, true);
            }
        }
        // The tail also runs down while a request has the motor, so a tail shorter than the
        // request passes unnoticed.
        const int16_t tail = load_s16(rdram, var::rumble_tail);
        if (tail > 0) {
            store_s16(rdram, var::rumble_tail, tail - 1);
        }
    }

    if (present(rdram)) {
        // After 30 failures in a row the device counts as absent, which silences all motor calls.
        // It is probed again when the counter reaches a multiple of 60, with the errors zeroed to
        // give it a full new allowance.
        if (lw_s(rdram, var::rumble_errors) >= error_limit) {
            sw(rdram, var::rumble_present, 0);
        }
    } else if (lw(rdram, update_counter) % probe_interval == 0) {
        probe(rdram, ctx);
        sw(rdram, var::rumble_errors, 0);
    }

    // Counts down to 0 and stays there, even while the motor is held.
    const int32_t cooldown = lw_s(rdram, var::rumble_cooldown);
    if (cooldown > 0) {
        sw(rdram, var::rumble_cooldown, static_cast<uint32_t>(cooldown - 1));
    }
}

// Starts the motor and counts the result.
GVDA_FUNC(func_808020E8) { motor_start(rdram, ctx); }
