#pragma once
// Pelbo's actions that hold on to something, in his level driven by the harness's controller
// (scene_pelbo.h), with the checks every touching scene shares (scene_touch.h) and their own: a
// pole he catches in a standing jump, climbs to its top and jumps off; objects he picks up with a
// punch (a heavy one he walks with and throws, one he takes by its tail and swings round); dives
// that slide to a stop, one into an object he picks up and puts down at once; a star whose dance
// keeps him in the level and asks the save panel, and one under water whose dance leaves the level.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "boot_scenes.h"
#include "gvda/records.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::actions56 {

/// Pelbo's record and his object at the end of a pass, as the checks read them.
struct State {
    uint32_t action = 0, argument = 0, held = 0, used = 0, body = 0;
    uint16_t input = 0, timer = 0;
    int16_t yaw = 0, rate = 0, spin = 0, intended_yaw = 0;
    float x = 0, y = 0, z = 0, speed = 0, vy = 0, intended = 0, stick_x = 0, stick_y = 0;
    float on_object = 0; // his object's +0x110: his height along what he holds on to

    static State read(uint8_t* rdram) {
        const uint32_t r = records::player::address;
        State s;
        s.action = records::player::action::load(rdram, r);
        s.argument = records::player::action_argument::load(rdram, r);
        s.held = records::player::held_object::load(rdram, r);
        s.used = records::player::used_object::load(rdram, r);
        s.body = records::player::object::load(rdram, r);
        s.input = records::player::input::load(rdram, r);
        s.timer = records::player::action_timer::load(rdram, r);
        s.yaw = records::player::facing_yaw::load(rdram, r);
        s.rate = records::player::heading_rate::load(rdram, r);
        s.spin = int16_t(velkor::load_u16(rdram, r + 0x3A));
        s.intended_yaw = records::player::intended_yaw::load(rdram, r);
        s.x = records::player::pos_x::load(rdram, r), s.y = records::player::pos_y::load(rdram, r), s.z = records::player::pos_z::load(rdram, r);
        s.speed = records::player::forward_speed::load(rdram, r);
        s.vy = records::player::vel_y::load(rdram, r);
        s.intended = records::player::intended_magnitude::load(rdram, r);
        const uint32_t stick = records::player::controller::load(rdram, r);
        if (stick != 0) s.stick_x = words::f32_at(rdram, stick + 4), s.stick_y = words::f32_at(rdram, stick + 8);
        if (s.body != 0) s.on_object = words::f32_at(rdram, s.body + 0x110);
        return s;
    }
};

/// A held object's carry state (+0x124): 1 held, 2 thrown, 3 dropped.
constexpr uint32_t o_held_state = 0x124;

/// The checks of Pelbo's moves: the touching scenes' own, every action change noted (with where
/// Pelbo is), every action of `moves` shown, and each scene's relations between one pass's end and
/// the next's.
class MoveChecks : public touch::Checks {
public:
    MoveChecks(const char* scene, std::vector<uint32_t> kinds, std::vector<uint32_t> moves)
        : Checks(scene, std::move(kinds)), moves_(std::move(moves)) {}

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const State now = State::read(rdram);
        if (pass == 1 || now.action != before_.action) {
            note("%s: pass %u: Pelbo in 0x%08X (argument %u) at %.1f %.1f %.1f, yaw %d, speed %.2f", scene_, pass,
                 now.action, now.argument, double(now.x), double(now.y), double(now.z), now.yaw, double(now.speed));
            if (first_.count(now.action) == 0) first_[now.action] = pass;
        }
        if (pass > 1) moved(rdram, pass, before_, now);
        before_ = now;
    }
    void done(uint8_t* rdram, uint32_t passes) override {
        for (uint32_t a : moves_) {
            if (first_.count(a) == 0) report("Pelbo was never in action 0x%08X", a);
        }
        finished(rdram, passes);
    }
    /// The scene's relations between the pass before (`was`) and this one (`now`).
    virtual void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) = 0;
    virtual void finished(uint8_t*, uint32_t) {}

    /// A held object let go: in the pass whose action handler let it go, Pelbo holds nothing, the
    /// object's carry state is `carry` and it faces his way; the action and its frame counter are
    /// the handler's (`action` at `timer`). Returns true in that pass.
    bool let_go(uint8_t* rdram, const State& was, const State& now, uint32_t thing, uint32_t action, uint16_t timer,
                uint32_t carry) {
        if (thing == 0 || was.held != thing || now.held != 0) return false;
        const uint32_t state = velkor::load_u32(rdram, thing + o_held_state);
        const int16_t yaw = int16_t(velkor::load_u32(rdram, thing + 0xC8));
        if (now.action != action || now.timer != timer) {
            report("Pelbo let go of the object in 0x%08X at its frame %u, not in 0x%08X at %u", now.action, now.timer,
                   action, timer);
        }
        if (state != carry || yaw != now.yaw) {
            report("the object let go is in carry state %u facing %d, not %u facing Pelbo's %d", state, yaw, carry, now.yaw);
        }
        return true;
    }

private:
    std::vector<uint32_t> moves_;
    std::map<uint32_t, uint32_t> first_;
    State before_;
};

/// The start of a scene: its checks, with the touching scenes' hooks installed.
template <class Scene>
std::unique_ptr<SceneChecks> start(const std::filesystem::path&) {
    auto made = std::make_unique<Scene>();
    made->install();
    return made;
}


const SceneEntry& pole_top_scene();
const SceneEntry& heavy_swing_scene();
const SceneEntry& dive_place_scene();
const SceneEntry& star_stays_scene();
const SceneEntry& star_water_scene();

} // namespace gvda::boot::actions56
