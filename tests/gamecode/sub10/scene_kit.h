#pragma once
// A planted scene for the rumble patches: the state record and the records it points to,
// the current object, and every callee of those patches faked at once. Fakes do what the
// callees' service entries say (the state change, animation, speed, vector copies and
// approaches), record every call, and can be given results; the rumble requests reach the
// landed rumble engine after being recorded, so its request record can be read as well.
#include "patch_kit.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gvda::testing {

class Scene {
public:
    // Where the planted records lie.
    static constexpr uint32_t R = 0x80310000;    // state record
    static constexpr uint32_t M = 0x80311000;    // its model record (R+0x88, the player's object)
    static constexpr uint32_t O = 0x80312000;    // interacting object (R+0x80)
    static constexpr uint32_t H = 0x80313000;    // held object (R+0x7C when set by a test)
    static constexpr uint32_t K = 0x80314000;    // current object (0x80361160)
    static constexpr uint32_t F = 0x80315000;    // floor surface (R+0x68)
    static constexpr uint32_t W = 0x80315100;    // wall surface (R+0x60 when set by a test)
    static constexpr uint32_t C = 0x80315200;    // ceiling surface (R+0x64)
    static constexpr uint32_t A = 0x80315300;    // animation record (M+0x3C)
    static constexpr uint32_t I = 0x80315400;    // input record (R+0x9C)
    static constexpr uint32_t Q = 0x80315500;    // area record (R+0x90)
    static constexpr uint32_t P = 0x80315580;    // its byte pair (Q+0x24)
    static constexpr uint32_t B = 0x80315600;    // body record (R+0x98)
    static constexpr uint32_t V = 0x80315700;    // camera-side record (R+0x94)
    static constexpr uint32_t L = 0x803331F0;    // the listener point
    static constexpr Range block{R, 0x8000};      // all of the above
    static constexpr Range rumble_vars{0x80877E10, 0xAC};

    using Body = std::function<void(uint8_t* rdram, velkor_context* ctx)>;

    Harness h;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Replaces what the fake of `id` does (the call is still recorded).
    void on(fn::Id id, Body body);
    /// Successive v0 (f0) results of `id`; the last one repeats.
    void returns(fn::Id id, std::initializer_list<uint32_t> v0s);
    void returns_float(fn::Id id, std::initializer_list<float> f0s);

    /// Calls `func` with a0-a3; RDRAM may change in the planted block, the rumble variables
    /// and `more`.
    void run(velkor_func_t* func, std::initializer_list<uint32_t> args = {R}, std::initializer_list<Range> more = {});
    /// As run, and v0 must be set; returns it.
    uint32_t run_v0(velkor_func_t* func, std::initializer_list<uint32_t> args = {R},
                    std::initializer_list<Range> more = {});

    /// The calls of the last run as text, e.g. "rumble(5,80)", "sound(0x240BD081,M+0x54)".
    std::vector<std::string> trace() const;
    /// Only the calls of the given callees.
    std::vector<std::string> trace(std::initializer_list<fn::Id> only) const;
    /// The rumble requests of the last run (rumble, decay and the pulses).
    std::vector<std::string> rumbles() const;
    /// The calls of one callee in the last run.
    CallList calls(fn::Id id) const;

    // Planting and reading, in the console's byte order.
    void word(uint32_t at, uint32_t v);
    void half(uint32_t at, uint16_t v);
    void byte(uint32_t at, uint8_t v);
    void flt(uint32_t at, float v);
    uint32_t word(uint32_t at) const;
    uint16_t half(uint32_t at) const;
    int16_t shalf(uint32_t at) const { return static_cast<int16_t>(half(at)); }
    uint8_t byte(uint32_t at) const;
    float flt(uint32_t at) const;

    /// The pending request record of the rumble engine: {kind, strength, duration, decay}.
    std::vector<uint32_t> pending_request() const;

    // Used by the hooks.
    void dispatch(fn::Id id, uint8_t* rdram, velkor_context* ctx);
    static Scene* current();

private:
    struct Script {
        Body body;
        std::deque<uint32_t> v0s;
        std::deque<float> f0s;
    };
    std::map<fn::Id, Script> scripts_;
    std::map<fn::Id, velkor_func_t*> saved_;
    Scene* previous_; // a scene made while another lives takes the calls until it ends
};

/// The text of one recorded call, as in Scene::trace.
std::string describe(const Call& call);

/// One scenario of a state handler: the planting, the handler's v0, its calls as text and
/// what else to check.
struct Case {
    const char* what;
    std::function<void(Scene&)> setup;
    uint32_t v0;
    std::vector<std::string> trace;
    std::function<void(Scene&)> check = {};
};

/// Runs each case in a scene of its own, after `common`, with a0-a3 = `args` and the
/// further ranges `more` that may change.
void run_cases(velkor_func_t* func, const std::vector<Case>& cases, std::function<void(Scene&)> common = {},
               std::initializer_list<uint32_t> args = {Scene::R}, std::initializer_list<Range> more = {});

/// a, then b.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b);

/// The movement step (func_80256B24) and the ground step (func_80255D88) give `outcome`.
std::function<void(Scene&)> moves(uint32_t outcome);
std::function<void(Scene&)> steps(uint32_t outcome);

} // namespace gvda::testing
