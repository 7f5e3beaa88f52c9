#include "scene_states2.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gvda/functions.h"
#include "gvda/records.h"
#include "scene_pelbo.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::states2 {

namespace {

namespace rec = gvda::records;
namespace player = gvda::records::player;
using velkor::load_u16;
using velkor::load_u32;
using namespace words;

constexpr uint32_t player_record = player::address;
constexpr uint8_t plain_list = 8;
// Object flags: the transform from the place (0x01), the facing kept as the heading (0x08), the
// distance (0x40) and the angle (0x2000) to Pelbo measured before the script's frame.
constexpr uint16_t measured = 0x2049;
// The gravity of the objects' physics, which the move after their states adds to their vertical speed.
constexpr float gravity = -4.0f;

// Whether `a` comes before `b` in the object list they share (the order the object pass runs them
// in): the list's head record (104 bytes an entry from the word at 0x803610E8) links its objects
// through +0x60.
bool runs_before(uint8_t* rdram, uint32_t a, uint32_t b) {
    const uint32_t head = load_u32(rdram, 0x803610E8) + 104 * uint32_t(plain_list);
    uint32_t o = load_u32(rdram, head + 0x60);
    for (uint32_t n = 0; n < rec::object::pool_count && o != head && o != 0; ++n, o = load_u32(rdram, o + 0x60)) {
        if (o == a) return true;
        if (o == b) return false;
    }
    return false;
}

// An animation table of the test's at `at`: `count` entries, each its own animation of frames 0
// to 20 (flags 0: it holds its last frame), the records after the table. The routines select their
// animations by number and wait for a frame or the end of each, so each entry starts anew.
std::vector<pelbo::ObjectWords> animations(uint32_t at, uint32_t count, uint32_t flags = 0) {
    pelbo::ObjectWords table{at, {}}, records{at + 4 * count, {}};
    for (uint32_t i = 0; i < count; ++i) {
        table.words.push_back(in_objects(records.at + 20 * i));
        for (uint32_t w : {flags << 16, 0u, 20u << 16, 0u, 0u}) records.words.push_back(w);
    }
    return {table, records};
}

// The behaviour of an object that runs `routine` every frame after `set_up`: list 8, the measured
// flags, an animation table, physics (wall radius 40, gravity -4, buoyancy 0.5, drag 0.25,
// friction 0.75, mass 2) and its home at its place.
std::vector<uint32_t> behaviour(uint32_t routine, uint32_t animation_table, const std::vector<uint32_t>& set_up) {
    std::vector<uint32_t> w = {
        op(object::object_list, plain_list, 0),
        op(object::or_int, variable(0x8C), measured),
        op(object::set_word, variable(0x120), 0), in_objects(animation_table),
        op(object::physics, 0, 0), pair(40, -400), pair(50, 25), pair(75, 200), 0,
        op(object::home, 0, 0),
    };
    w.insert(w.end(), set_up.begin(), set_up.end());
    for (uint32_t v : {op(object::forever, 0, 0), op(object::native, 0, 0), routine, op(object::forever_end, 0, 0)}) {
        w.push_back(v);
    }
    return w;
}

std::vector<uint32_t> set_float(uint32_t offset, float v) { return {op(object::set_word, variable(offset), 0), f32_bits(v)}; }
std::vector<uint32_t> set_word(uint32_t offset, uint32_t v) { return {op(object::set_word, variable(offset), 0), v}; }
std::vector<uint32_t> joined(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> w;
    for (const auto& p : parts) w.insert(w.end(), p.begin(), p.end());
    return w;
}

// Each state an object went through, by the passes of its changes.
class StateTrail {
public:
    void saw(uint32_t pass, int32_t state) {
        if (!trail_.empty() && trail_.back().second == state) return;
        trail_.emplace_back(pass, state);
    }
    bool has(int32_t from, int32_t to) const {
        for (size_t i = 1; i < trail_.size(); ++i) {
            if (trail_[i - 1].second == from && trail_[i].second == to) return true;
        }
        return false;
    }
    std::string text() const {
        std::string t;
        for (const auto& [pass, state] : trail_) t += touch::text("%s%d@%u", t.empty() ? "" : " ", state, pass);
        return t;
    }

private:
    std::vector<std::pair<uint32_t, int32_t>> trail_;
};

// Checks of scenes whose objects each run a script of their own.
class StatesChecks : public SceneChecks {
protected:
    // The one object of the pool that runs the script at `offset`, or 0; from the second pass a
    // count other than one fails, named by `what`.
    uint32_t only(uint8_t* rdram, uint32_t pass, uint32_t offset, const char* what) {
        const std::vector<uint32_t> found = objects_running(rdram, offset);
        if (found.size() == 1) return found[0];
        if (pass > 1) fail("%s: pass %u: %zu such objects in the pool, not 1", what, pass, found.size());
        return 0;
    }
};

// --- the thrower ---------------------------------------------------------------------------------

// The object that rises from the ground (func_80308D6C, the states of 18.211) and the object it
// spawns, holds and throws (script 0x13004E08, which the game names; its loop func_80309154 with
// the states of 18.212). The thrower's script gives it its scale 1.0 (+0xF4), its buried height
// offset -200.0 (+0x10C) and the one spawn of its fall still due (+0xF0). It picks its object up,
// sinks in (state 1, hidden) until Pelbo comes within 1000, rises by its pushes to 24.0 (state 2),
// turns to face him (state 3), throws after more than 60 frames facing him (state 4) and picks a
// new object up (state 0, then 3 again, risen); once Pelbo is beyond its give-up distance it lets
// its object fall and sinks back to -200.0 by 4.0 a frame (state 5), and waits buried again.
constexpr uint32_t thrower_loop = 0x80308D6C, thrown_loop = 0x80309154;
constexpr uint32_t thrown_at = 0x4E08, thrower_animations_at = 0x6000, thrown_animations_at = 0x6200;
constexpr int16_t thrower_place[3] = {2000, 0, 2100};
// The image's constants: the distance beyond which it gives up (0x80338BC0), its shrinking step
// (0x80338BC4) and the thrown object's rise per unit of distance (0x80338BE8).
constexpr float give_up = 1500.0f, shrink = 0.05f, rise_per_unit = 0.1f;
constexpr float buried = -200.0f, risen = 24.0f;

class ThrowerChecks : public StatesChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        const uint32_t t = only(rdram, pass, thrower_at_, "thrower");
        if (t == 0) return;
        const Thrower now = Thrower::read(rdram, t);
        trail_.saw(pass, now.state);
        if (pass > 2) held_to_text(rdram, pass, now);
        watch_children(rdram, pass, t, now);
        last_ = now;
    }
    void finish(uint8_t*, uint32_t) override {
        note("thrower: states %s", trail_.text().c_str());
        const std::pair<int32_t, int32_t> steps[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 3}, {3, 5}, {5, 0}};
        for (const auto& [from, to] : steps) {
            if (!trail_.has(from, to)) fail("thrower: never went from state %d to state %d (%s)", from, to, trail_.text().c_str());
        }
        if (rises_ == 0) fail("thrower: its rise was never held to its pushes");
        if (sinks_ == 0) fail("thrower: its sinking was never held to its step");
        if (throws_ == 0) fail("thrower: it never threw its object");
        if (bursts_ == 0) fail("thrower: no thrown object burst where it came down");
        if (dropped_ == 0) fail("thrower: no object was let go without a throw when it gave up");
        note("thrower: %u rise passes, %u sink passes, %u throws, %u dropped, %u bursts, %u held passes", rises_, sinks_,
             throws_, dropped_, bursts_, held_);
    }

private:
    struct Thrower {
        int32_t state, pause, timer, held, spawned;
        float height_offset, rate, vel_y, distance;
        uint16_t flags;
        int32_t heading, angle;
        static Thrower read(uint8_t* rdram, uint32_t t) {
            return {s32_at(rdram, t + 0x14C), s32_at(rdram, t + 0x100), s32_at(rdram, t + 0x154), s32_at(rdram, t + 0x6C),
                    s32_at(rdram, t + 0xF8),  f32_at(rdram, t + 0x10C), f32_at(rdram, t + 0xFC),  f32_at(rdram, t + 0xB0),
                    f32_at(rdram, t + 0x15C), load_u16(rdram, t + 0x02), s32_at(rdram, t + 0xC8), s32_at(rdram, t + 0x160)};
        }
    };
    struct Child {
        int32_t state = 0;
        bool thrown = false, dropped = false, gone = false;
        float speed = 0;
    };

    void held_to_text(uint8_t* rdram, uint32_t pass, const Thrower& now) {
        (void)rdram;
        const Thrower& was = last_;
        // Buried: hidden while Pelbo is beyond 1000; he comes within it and it rises with a push of 42.
        if (was.state == 1 && now.state == 1 && (now.flags & 0x10) == 0) {
            fail("thrower: pass %u: buried with Pelbo %.1f away but not hidden (flags 0x%04X)", pass, double(now.distance), now.flags);
        }
        if (was.state == 1 && now.state == 2) {
            if (now.distance >= 1000.0f || now.rate != 42.0f || (now.flags & 0x10) != 0 || now.heading != now.angle) {
                fail("thrower: pass %u: rose with Pelbo %.1f away, the push %.1f, flags 0x%04X, heading 0x%X to 0x%X, not "
                     "within 1000, 42.0, shown and facing him",
                     pass, double(now.distance), double(now.rate), now.flags, unsigned(now.heading), unsigned(now.angle));
            }
        }
        // Rising: a pass adds the push to the height offset, which loses 10.0 a pass; a push below
        // 0 starts a pause of 5 passes and a new push of 47.0; past 24.0 it stands risen (state 3)
        // with the push as its vertical speed, which the pass's move after the state lowers by the
        // gravity of its physics.
        if (was.state == 2 && (now.state == 2 || now.state == 3)) {
            ++rises_;
            if (was.pause > 0) {
                if (now.pause != was.pause - 1 || now.height_offset != was.height_offset || now.state != 2) {
                    fail("thrower: pass %u: in a pause of %d the height offset went %.1f -> %.1f, the pause to %d", pass,
                         was.pause, double(was.height_offset), double(now.height_offset), now.pause);
                }
            } else if (was.height_offset + was.rate > risen) {
                if (now.state != 3 || now.height_offset != risen || now.vel_y != was.rate + gravity) {
                    fail("thrower: pass %u: past %.1f (%.1f + %.1f) it is in state %d at %.1f with the vertical speed %.1f, "
                         "not risen (state 3) at %.1f with %.1f",
                         pass, double(risen), double(was.height_offset), double(was.rate), now.state,
                         double(now.height_offset), double(now.vel_y), double(risen), double(was.rate + gravity));
                }
            } else {
                const bool renewed = was.rate - 10.0f < 0.0f;
                const float rate = renewed ? 47.0f : was.rate - 10.0f;
                if (now.height_offset != was.height_offset + was.rate || now.rate != rate || now.pause != (renewed ? 5 : 0)) {
                    fail("thrower: pass %u: rising from %.1f by %.1f it is at %.1f with the push %.1f and pause %d, not %.1f, "
                         "%.1f and %d",
                         pass, double(was.height_offset), double(was.rate), double(now.height_offset), double(now.rate),
                         now.pause, double(was.height_offset + was.rate), double(rate), renewed ? 5 : 0);
                }
            }
        }
        // Facing Pelbo for more than 60 frames: the throw.
        if (was.state == 3 && now.state == 4 && (was.timer <= 60 || std::abs(int16_t(now.angle - now.heading)) >= 2048)) {
            fail("thrower: pass %u: threw after %d frames facing 0x%X with Pelbo at 0x%X", pass, was.timer,
                 unsigned(now.heading), unsigned(now.angle));
        }
        // Giving up: Pelbo beyond the distance, the object let go.
        if (was.state == 3 && now.state == 5 && (now.distance <= give_up || now.held != 0 || now.spawned != 0)) {
            fail("thrower: pass %u: gave up with Pelbo %.1f away holding 0x%08X (spawned 0x%08X), not beyond %.1f with "
                 "nothing held",
                 pass, double(now.distance), unsigned(now.held), unsigned(now.spawned), double(give_up));
        }
        // Sinking: 4.0 a pass to -200.0, where it waits buried again (state 0).
        if (was.state == 5 && (now.state == 5 || now.state == 0)) {
            ++sinks_;
            const float want = std::max(was.height_offset - 4.0f, buried);
            if (now.height_offset != want || (now.state == 0) != (want == buried)) {
                fail("thrower: pass %u: sinking from %.1f it is at %.1f in state %d, not %.1f%s", pass,
                     double(was.height_offset), double(now.height_offset), now.state, double(want),
                     want == buried ? " in state 0" : "");
            }
        }
    }

    void watch_children(uint8_t* rdram, uint32_t pass, uint32_t t, const Thrower& now) {
        if (now.spawned != 0 && children_.count(uint32_t(now.spawned)) == 0) children_[uint32_t(now.spawned)] = Child{};
        for (auto& [c, child] : children_) {
            if (child.gone) continue;
            const bool active = rec::object::active::load(rdram, c) != 0 && load_u32(rdram, c + 0x68) == t &&
                                load_u32(rdram, c + 0x20C) == thrown_script_;
            if (!active) {
                child.gone = true;
                if (child.state != 2) fail("thrower: pass %u: the object 0x%08X left the pool in state %d, not in flight", pass, c, child.state);
                else ++bursts_;
                continue;
            }
            const int32_t state = s32_at(rdram, c + 0x14C);
            if (uint32_t(now.held) == c) {
                ++held_;
                const float ox = f32_at(rdram, c + 0x138), oy = f32_at(rdram, c + 0x13C), oz = f32_at(rdram, c + 0x140);
                if (state != 1 || ox != 190.0f || oy != -38.0f || oz != -38.0f) {
                    fail("thrower: pass %u: the held object is in state %d at the offset %.1f %.1f %.1f, not 1 at 190 -38 -38",
                         pass, state, double(ox), double(oy), double(oz));
                }
            }
            if (child.state == 1 && state == 2) {
                const float d = std::min(f32_at(rdram, c + 0x15C), 800.0f);
                const float speed = f32_at(rdram, c + 0xB8), rise = f32_at(rdram, c + 0xB0);
                const int32_t heading = s32_at(rdram, c + 0xC8);
                if (last_.state == 4 || now.state == 4) {
                    child.thrown = true, ++throws_;
                    const int32_t want = int32_t(float(int32_t(load_u32(rdram, t + 0xC8)) + 4000) - 4.0f * d);
                    if (speed != 40.0f || rise != rise_per_unit * d - 20.0f || heading != want) {
                        fail("thrower: pass %u: thrown %.1f from Pelbo at %.3f ahead, %.3f up, heading 0x%X, not 40, %.3f, "
                             "0x%X",
                             pass, double(d), double(speed), double(rise), unsigned(heading),
                             double(rise_per_unit * d - 20.0f), unsigned(want));
                    }
                } else {
                    child.dropped = true, ++dropped_;
                    if (speed != child.speed) {
                        fail("thrower: pass %u: let go in the thrower's state %d its speed went %.3f -> %.3f", pass,
                             now.state, double(child.speed), double(speed));
                    }
                }
            }
            child.state = state;
            child.speed = f32_at(rdram, c + 0xB8);
        }
        if (thrown_script_ == 0) {
            const uint32_t base = load_u32(rdram, rec::global::segment_table + 4 * uint32_t(pelbo::objects_segment));
            thrown_script_ = 0x80000000u | (base + thrown_at);
        }
    }

public:
    uint32_t thrower_at_ = 0;

private:
    uint32_t thrown_script_ = 0;
    Thrower last_{};
    StateTrail trail_;
    std::map<uint32_t, Child> children_;
    uint32_t rises_ = 0, sinks_ = 0, throws_ = 0, dropped_ = 0, bursts_ = 0, held_ = 0;
};

constexpr uint32_t thrower_script_at = 0x5000;

Image thrower_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra thrower{behaviour(thrower_loop, thrower_animations_at,
                                   joined({set_float(0xF4, 1.0f), set_float(0x10C, buried), set_word(0xF0, 1)})),
                         {thrower_place[0], thrower_place[1], thrower_place[2]}};
    thrower.at = thrower_script_at;
    thrower.yaw_degrees = 180;
    level.extra.push_back(thrower);
    for (const auto& w : animations(thrower_animations_at, 8)) level.object_words.push_back(w);
    for (const auto& w : animations(thrown_animations_at, 2)) level.object_words.push_back(w);
    level.object_words.push_back({thrown_at, behaviour(thrown_loop, thrown_animations_at, {})});
    level.data.push_back({0x80338BC0, {f32_bits(give_up), f32_bits(shrink)}});
    level.data.push_back({0x80338BE8, {f32_bits(rise_per_unit)}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> thrower_start(const std::filesystem::path&) {
    auto made = std::make_unique<ThrowerChecks>();
    made->thrower_at_ = thrower_script_at;
    return made;
}

// --- the hoppers and the slider ------------------------------------------------------------------

// Objects that claim a free partner (func_80304BA8, the states of 18.146): candidates of the
// script 0x13004A58, which the game names, run func_803043F8 (the first chains them all from the
// word 0x80361474 through +0x68; each counts its +0xF4 down to 0). A hopper in state 0 takes a free
// candidate (+0xF4 0) whose distance to Pelbo lies past its lower bound (100 while Pelbo stands, 200
// for a hopper of parameter +0x144 not 0) and below the image's bounds, marks it claimed (-1) and
// takes its place; then a short hop onto it (state 1, 3.0 up a frame until 50 above the floor)
// when Pelbo is more than 500 from the hopper, its bound is 200 or the random sign is negative,
// otherwise a high jump (state 7, 50.0 up, -4.0 a frame) that lands on it (state 3). On it the
// hopper waits for two animations (states 1, 2; one of parameter not 0 facing Pelbo spawns an
// object, 0x13004A78, holds it and lets it go on frame 10 of its animation 8: state 4), jumps
// (state 5: 40.0 up, -6.0 a frame), on the way down under 120 falls (state 6: its speed to -4.0 by
// 0.5) and on the floor gives the partner back (its +0xF4 30, so no hopper takes it again at once)
// and searches anew (state 0).
constexpr uint32_t hopper_loop = 0x80304BA8, candidate_loop = 0x803043F8;
constexpr uint32_t candidate_at = 0x4A58, hopper_child_at = 0x4A78;
constexpr uint32_t hopper_script_at = 0x5000, holding_hopper_script_at = 0x5100, slider_script_at = 0x5200;
constexpr uint32_t hopper_animations_at = 0x6000;
constexpr int16_t candidate_places[][2] = {{1700, 1300}, {2300, 1300}, {1700, 1700}, {2300, 1700}};
constexpr int16_t hopper_places[][2] = {{2000, 2300}, {2000, 2700}};
// The candidates' upper distance bounds of the two search passes (0x80338B34, 0x80338B38: the
// image's).
constexpr float search_bound = 3000.0f;

// An object that slides out along its yaw to 250 and back (func_80307670, the states of 18.210),
// its wait in state 0 given by its script (+0xF4: 20 frames). The image's constants: the rate's
// gain in state 1 (0x80338BB0), the spring's gain below and above 250 (0x80338BB4, 0x80338BB8) and
// its factor when it works against the rate (0x80338BBC); and the waits the game-wide selector 2
// picks from (0x80332AA4).
constexpr uint32_t slider_loop = 0x80307670;
constexpr int16_t slider_place[3] = {1000, 0, 2000};
constexpr int32_t slider_wait = 20;
constexpr float slider_gain = 0.5f, spring_below = 1.0f, spring_above = -1.0f, spring_against = 3.0f;

// An object that squashes as it lands and bounces (func_803067E8, the states of 18.209): its
// script starts it in state 1 (thrown down; state 0, where it flattens, is the one its spawner
// leaves), 300 above the floor, its linked object itself, whose +0xF4 (1 from its script) its end
// clears. Each landing counts one and starts the squash at -40.0, which gains 15.0 less the
// image's factor times the count a frame, the squash amount following it by the image's rate; deep
// enough it ends with a burst (state 3), high enough it springs up. The image's constants
// (0x80338B88 on): the count's factor, the rate, the depth that ends it, the height that springs
// it and the spring's factor.
constexpr uint32_t bouncer_loop = 0x803067E8, bouncer_script_at = 0x5300;
constexpr int16_t bouncer_place[3] = {2700, 300, 2200};
constexpr float squash_factor = 4.0f, squash_rate = 0.01f, squash_end = -0.9f, squash_spring = 0.1f, spring_factor = 1.0f;

class HopperChecks : public StatesChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        if (candidate_script_ == 0) {
            const uint32_t base = load_u32(rdram, rec::global::segment_table + 4 * uint32_t(pelbo::objects_segment));
            candidate_script_ = 0x80000000u | (base + candidate_at);
            child_script_ = 0x80000000u | (base + hopper_child_at);
        }
        const std::vector<uint32_t> candidates = objects_running(rdram, candidate_at);
        if (candidates.size() != std::size(candidate_places) && pass > 1) {
            fail("hopper: pass %u: %zu candidates in the pool, not %zu", pass, candidates.size(), std::size(candidate_places));
        }
        const uint32_t scripts[] = {hopper_script_at, holding_hopper_script_at};
        for (size_t k = 0; k < 2; ++k) {
            const uint32_t h = only(rdram, pass, scripts[k], k == 0 ? "hopper 0" : "hopper 1");
            if (h != 0) hop(rdram, pass, k, h);
        }
        // A partner given back counts its +0xF4 down from 30 and no hopper takes it meanwhile.
        for (uint32_t c : candidates) {
            const int32_t mark = s32_at(rdram, c + 0xF4);
            auto was = marks_.find(c);
            if (was != marks_.end() && was->second > 0 && mark != was->second - 1 && !(mark == 30 && was->second == -1)) {
                fail("hopper: pass %u: a partner given back went from %d to %d, not counting down", pass, was->second, mark);
            }
            marks_[c] = mark;
        }
        slide(rdram, pass);
        bounce(rdram, pass);
    }
    void finish(uint8_t*, uint32_t) override {
        for (size_t k = 0; k < 2; ++k) {
            note("hopper %zu: states %s", k, trail_[k].text().c_str());
            const bool holding = k == 1;
            std::vector<std::pair<int32_t, int32_t>> steps = {{0, 1}, {1, 2}, {3, 5}, {5, 6}, {6, 0}};
            steps.push_back(holding ? std::pair{2, 4} : std::pair{2, 3});
            if (holding) steps.push_back({4, 3});
            else steps.push_back({0, 7}), steps.push_back({7, 3});
            for (const auto& [from, to] : steps) {
                if (!trail_[k].has(from, to)) fail("hopper %zu: never went from state %d to state %d (%s)", k, from, to, trail_[k].text().c_str());
            }
            if (gave_back_[k] < 2) fail("hopper %zu: gave a partner back %u times, not 2 or more", k, gave_back_[k]);
        }
        note("slider: states %s", slider_trail_.text().c_str());
        for (const auto& [from, to] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}, {2, 3}, {3, 0}}) {
            if (!slider_trail_.has(from, to)) fail("slider: never went from state %d to state %d (%s)", from, to, slider_trail_.text().c_str());
        }
        note("bouncer: states %s", bouncer_trail_.text().c_str());
        if (landings_ != 3 || !bouncer_trail_.has(2, 3) || !burst_) {
            fail("bouncer: %u landings, %s, not three and a burst (%s)", landings_, burst_ ? "ended" : "never ended",
                 bouncer_trail_.text().c_str());
        }
        note("hopper: partners given back %u and %u times, slider checked in %u passes, the bouncer in %u", gave_back_[0],
             gave_back_[1], slid_, bounced_);
    }

private:
    struct Hopper {
        int32_t state = -1, partner = 0, held = 0;
        float y = 0, floor = 0, vel_y = 0, accel = 0, distance = 0;
    };

    void hop(uint8_t* rdram, uint32_t pass, size_t k, uint32_t h) {
        Hopper now{s32_at(rdram, h + 0x14C), s32_at(rdram, h + 0xF4),  s32_at(rdram, h + 0x6C), f32_at(rdram, h + 0xA4),
                   f32_at(rdram, h + 0xE8),  f32_at(rdram, h + 0xB0), f32_at(rdram, h + 0xE4), f32_at(rdram, h + 0x15C)};
        const Hopper& was = hoppers_[k];
        trail_[k].saw(pass, now.state);
        const uint32_t p = uint32_t(now.partner);
        // The claim: a free candidate, now marked, whose place the hopper takes; its heading is the
        // partner's angle to Pelbo.
        if (was.state == 0 && (now.state == 1 || now.state == 7)) {
            const float px = f32_at(rdram, p + 0xA0), pz = f32_at(rdram, p + 0xA8);
            const float x = f32_at(rdram, h + 0xA0), z = f32_at(rdram, h + 0xA8);
            if (p == 0 || load_u32(rdram, p + 0x20C) != candidate_script_ || s32_at(rdram, p + 0xF4) != -1 || x != px || z != pz ||
                s32_at(rdram, h + 0xC8) != s32_at(rdram, p + 0x160)) {
                fail("hopper %zu: pass %u: claimed 0x%08X (mark %d) and stands at %.1f %.1f facing 0x%X, not a marked "
                     "candidate's place %.1f %.1f facing its angle to Pelbo 0x%X",
                     k, pass, p, s32_at(rdram, p + 0xF4), double(x), double(z), unsigned(s32_at(rdram, h + 0xC8)),
                     double(px), double(pz), unsigned(s32_at(rdram, p + 0x160)));
            }
            if (p != 0 && marks_.count(p) != 0 && marks_[p] != 0) {
                fail("hopper %zu: pass %u: claimed a partner whose mark was %d, not free", k, pass, marks_[p]);
            }
            const float partner_distance = f32_at(rdram, p + 0x15C), lower = k == 1 ? 200.0f : 100.0f;
            if (!(partner_distance > lower && partner_distance < search_bound)) {
                fail("hopper %zu: pass %u: claimed a partner %.1f from Pelbo, not between %.1f and %.1f", k, pass,
                     double(partner_distance), double(lower), double(search_bound));
            }
            const bool high = now.state == 7;
            if (high && (k == 1 || was.distance > 500.0f)) {
                fail("hopper %zu: pass %u: the high jump %.1f from Pelbo with the lower bound %.1f", k, pass,
                     double(was.distance), double(lower));
            }
            if (now.accel != (high ? -4.0f : 0.0f)) {
                fail("hopper %zu: pass %u: the %s hop falls by %.1f a frame, not %.1f", k, pass, high ? "high" : "short",
                     double(now.accel), high ? -4.0 : 0.0);
            }
            partners_[k] = p;
        }
        if (now.state != 0 && now.state == was.state && p != partners_[k]) {
            fail("hopper %zu: pass %u: its partner changed to 0x%08X in state %d", k, pass, p, now.state);
        }
        // The short hop: 3.0 up a frame, then held 50 above the floor.
        if (was.state == 1 && now.state == 1) {
            const float want = was.y - was.floor >= 49.0f ? now.floor + 50.0f : was.y + 3.0f;
            if (was.y - was.floor < 49.0f && now.y != want) {
                fail("hopper %zu: pass %u: the short hop went from %.1f to %.1f, not 3.0 up", k, pass, double(was.y), double(now.y));
            }
            if (was.y - was.floor >= 49.0f && (now.y != now.floor + 50.0f || now.vel_y != 0.0f)) {
                fail("hopper %zu: pass %u: on its partner at %.1f with the speed %.1f, not 50 above the floor %.1f", k,
                     pass, double(now.y), double(now.vel_y), double(now.floor));
            }
        }
        // The high jump lands on the partner, 50 above the floor.
        if (was.state == 7 && now.state == 3 && (now.y != now.floor + 50.0f || now.vel_y != 0.0f || now.accel != 0.0f)) {
            fail("hopper %zu: pass %u: the high jump landed at %.1f (floor %.1f) with %.1f, %.1f, not 50 above it at rest", k,
                 pass, double(now.y), double(now.floor), double(now.vel_y), double(now.accel));
        }
        // The held object: spawned on the turn to state 4, let go in it.
        if (was.state == 2 && now.state == 4) {
            if (now.held == 0 || load_u32(rdram, uint32_t(now.held) + 0x20C) != child_script_) {
                fail("hopper %zu: pass %u: state 4 holds 0x%08X, not an object of 0x13004A78", k, pass, unsigned(now.held));
            }
        }
        if (was.state == 4 && now.state == 3 && now.held != 0) {
            fail("hopper %zu: pass %u: still holds 0x%08X after its animation", k, pass, unsigned(now.held));
        }
        // The jump and the fall.
        if (was.state == 3 && now.state == 5 && now.accel != -6.0f) {
            fail("hopper %zu: pass %u: jumped with the fall %.1f a frame, not -6.0", k, pass, double(now.accel));
        }
        if (was.state == 5 && now.state == 6 && (was.vel_y >= 0.0f || was.y - was.floor >= 120.0f + 40.0f || now.accel != 0.0f)) {
            fail("hopper %zu: pass %u: fell from %.1f above the floor with %.1f, not on the way down", k, pass,
                 double(was.y - was.floor), double(was.vel_y));
        }
        if (was.state == 6 && now.state == 6 && was.vel_y > -4.0f && now.vel_y != std::max(was.vel_y - 0.5f, -4.0f)) {
            fail("hopper %zu: pass %u: falling its speed went %.2f -> %.2f, not toward -4.0 by 0.5", k, pass,
                 double(was.vel_y), double(now.vel_y));
        }
        // Given back on the floor: the partner's mark 30 (or 29 when its own step ran after), the
        // hopper searching.
        if (was.state == 6 && now.state != 6) {
            const uint32_t q = partners_[k];
            const int32_t mark = q == 0 ? 0 : s32_at(rdram, q + 0xF4);
            if (now.state != 0 && now.state != 1 && now.state != 7) {
                fail("hopper %zu: pass %u: landed into state %d, not searching", k, pass, now.state);
            }
            // The partner's own step, when it runs after the hopper's in the frame, has counted it once.
            const int32_t want = q != 0 && runs_before(rdram, h, q) ? 29 : 30;
            if (mark != want) {
                fail("hopper %zu: pass %u: gave its partner back with the mark %d, not 30%s", k, pass, mark,
                     want == 29 ? " counted once by its step (29)" : "");
            }
            ++gave_back_[k];
        }
        hoppers_[k] = now;
    }

    void slide(uint8_t* rdram, uint32_t pass) {
        const uint32_t o = only(rdram, pass, slider_script_at, "slider");
        if (o == 0) return;
        const Slider now{s32_at(rdram, o + 0x14C), s32_at(rdram, o + 0x154), f32_at(rdram, o + 0xFC), f32_at(rdram, o + 0x100)};
        const Slider was = slider_;
        slider_trail_.saw(pass, now.state);
        // Its place: home plus the displacement along its yaw.
        const float off = std::hypot(f32_at(rdram, o + 0xA0) - f32_at(rdram, o + 0x164), f32_at(rdram, o + 0xA8) - f32_at(rdram, o + 0x16C));
        if (std::fabs(off - std::fabs(now.out)) > 0.01f) {
            fail("slider: pass %u: %.3f from home with the displacement %.3f", pass, double(off), double(now.out));
        }
        if (pass > 3 && was.state >= 0) {
            ++slid_;
            // Each frame adds the rate of the frame before, then the state changes the rate.
            const float out = was.out + was.rate;
            const bool reset = now.state == 0 && was.state != 0;
            if (!reset && now.out != out) {
                fail("slider: pass %u: the displacement went %.3f -> %.3f with the rate %.3f", pass, double(was.out),
                     double(now.out), double(was.rate));
            }
            if (was.state == 0 && now.state == 1 && (was.timer <= slider_wait || now.rate != -8.0f)) {
                fail("slider: pass %u: started out after %d frames at %.1f, not after %d at -8.0", pass, was.timer,
                     double(now.rate), slider_wait);
            }
            if (was.state == 1) {
                const float rate = was.rate + slider_gain;
                const bool on = rate > 0.0f;
                if (now.state != (on ? 2 : 1) || now.rate != (on ? 29.0f : rate)) {
                    fail("slider: pass %u: in state 1 the rate %.2f became %.2f in state %d, not %.2f", pass,
                         double(was.rate), double(now.rate), now.state, double(on ? 29.0f : rate));
                }
            }
            if (was.state == 2) {
                const bool arrived = (out == 250.0f || (250.0f - out) * (250.0f - was.out) < 0.0f) && was.rate > -8.0f && was.rate < 8.0f;
                float a = out < 250.0f ? spring_below : spring_above;
                if (a * was.rate < 0.0f) a *= spring_against;
                if (arrived ? (now.state != 3 || now.rate != 0.0f) : (now.state != 2 || now.rate != was.rate + a)) {
                    fail("slider: pass %u: at %.3f with the rate %.3f it went to state %d at %.3f, not %s", pass,
                         double(out), double(was.rate), now.state, double(now.rate),
                         arrived ? "resting (state 3) at 0" : touch::text("state 2 at %.3f", double(was.rate + a)).c_str());
                }
            }
            if (was.state == 3) {
                const bool back = was.timer > 30;
                if (back && out < 0.0f ? (now.state != 0 || now.out != 0.0f || now.rate != 0.0f)
                                       : (now.state != 3 || now.rate != (back ? -5.0f : 0.0f))) {
                    fail("slider: pass %u: resting %d frames at %.3f it went to state %d at %.3f with %.3f", pass,
                         was.timer, double(out), now.state, double(now.out), double(now.rate));
                }
            }
        }
        slider_ = now;
    }

    struct Slider {
        int32_t state = -1, timer = 0;
        float out = 0, rate = 0;
    };
    uint32_t candidate_script_ = 0, child_script_ = 0;
    Hopper hoppers_[2];
    uint32_t partners_[2] = {}, gave_back_[2] = {};
    StateTrail trail_[2], slider_trail_;
    std::map<uint32_t, int32_t> marks_;
    Slider slider_;
    uint32_t slid_ = 0;

    struct Bouncer {
        int32_t state = -1, landed = 0;
        uint32_t contact = 0;
        float squash = 0, rate = 0, count = 0;
    };
    void bounce(uint8_t* rdram, uint32_t pass) {
        if (bouncer_ == 0) {
            const std::vector<uint32_t> found = objects_running(rdram, bouncer_script_at);
            if (found.empty()) return;
            bouncer_ = found[0];
        }
        const uint32_t o = bouncer_;
        if (burst_) return;
        if (rec::object::active::load(rdram, o) == 0) {
            // Its end: the linked object's word cleared, from state 3.
            burst_ = true;
            if (was_.state != 3 || s32_at(rdram, o + 0xF4) != 0) {
                fail("bouncer: pass %u: left the pool from state %d with its link's +0xF4 %d, not from 3 with 0", pass,
                     was_.state, s32_at(rdram, o + 0xF4));
            }
            return;
        }
        const Bouncer now{s32_at(rdram, o + 0x14C), s32_at(rdram, o + 0x100), load_u32(rdram, o + 0xEC),
                          f32_at(rdram, o + 0xF8), f32_at(rdram, o + 0xFC), f32_at(rdram, o + 0x104)};
        bouncer_trail_.saw(pass, now.state);
        const Bouncer was = was_;
        // Its first frame throws it down (state 1 into 2; the move is state 2's).
        if (was.state == -1 && (now.state != 2 || f32_at(rdram, o + 0xB0) != -40.0f)) {
            fail("bouncer: pass %u: thrown into state %d at %.1f, not state 2 at -40.0", pass, now.state,
                 double(f32_at(rdram, o + 0xB0)));
        }
        if (was.state == 2) {
            ++bounced_;
            // The state reads the contact the move of the frame before left.
            Bouncer want = was;
            int32_t state = 2;
            if ((was.contact & 0x8) != 0) {
                state = 3;
            } else if ((was.contact & 0x3) != 0) {
                if (was.landed == 0) want.landed = 1, want.count = was.count + 1.0f, want.rate = -40.0f, ++landings_;
                want.rate += 15.0f - squash_factor * want.count;
                want.squash += squash_rate * want.rate;
                if (squash_end > want.squash) state = 3;
            } else {
                want.squash = was.squash > 0.0f ? std::max(was.squash - 0.008f, 0.0f) : std::min(was.squash + 0.008f, 0.0f);
                want.landed = 0;
            }
            if (now.state != state || now.squash != want.squash || now.rate != want.rate || now.count != want.count ||
                now.landed != want.landed) {
                fail("bouncer: pass %u: from the squash %.4f (rate %.2f, %.0f landings, contact 0x%X) it went to %.4f "
                     "(%.2f, %.0f) in state %d, not %.4f (%.2f, %.0f) in state %d",
                     pass, double(was.squash), double(was.rate), double(was.count), was.contact, double(now.squash),
                     double(now.rate), double(now.count), now.state, double(want.squash), double(want.rate),
                     double(want.count), state);
            }
            // Its scale shows the squash: y grows by it, x and z shrink by it (four times after the third landing).
            const float sy = f32_at(rdram, o + 0x30), sx = f32_at(rdram, o + 0x2C), sz = f32_at(rdram, o + 0x34);
            const float across = 1.0f - (now.count == 3.0f ? now.squash * 4.0f : now.squash);
            if (sy != now.squash + 1.0f || sx != across || sz != across) {
                fail("bouncer: pass %u: the squash %.4f scaled it %.4f %.4f %.4f, not %.4f %.4f %.4f", pass,
                     double(now.squash), double(sx), double(sy), double(sz), double(across), double(now.squash + 1.0f),
                     double(across));
            }
        }
        was_ = now;
    }
    uint32_t bouncer_ = 0, landings_ = 0, bounced_ = 0;
    bool burst_ = false;
    Bouncer was_;
    StateTrail bouncer_trail_;
};

Image hopper_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    const std::vector<uint32_t> none;
    // The candidates' script is short: the object the holding hopper spawns (0x13004A78) starts
    // eight words after it, in the runs of words that end a child after its first frame.
    const std::vector<uint32_t> candidate{op(object::object_list, plain_list, 0), op(object::or_int, variable(0x8C), measured),
                                          op(object::forever, 0, 0), op(object::native, 0, 0), candidate_loop,
                                          op(object::forever_end, 0, 0)};
    // The script lies once, with the first candidate; the others name its place.
    for (const auto& place : candidate_places) {
        pelbo::Extra c{level.extra.empty() ? candidate : std::vector<uint32_t>{}, {place[0], 0, place[1]}};
        c.at = candidate_at;
        level.extra.push_back(c);
    }
    pelbo::Extra hopper{behaviour(hopper_loop, hopper_animations_at, none), {hopper_places[0][0], 0, hopper_places[0][1]}};
    hopper.at = hopper_script_at;
    level.extra.push_back(hopper);
    pelbo::Extra holding{behaviour(hopper_loop, hopper_animations_at, set_word(0x144, 1)),
                         {hopper_places[1][0], 0, hopper_places[1][1]}};
    holding.at = holding_hopper_script_at;
    level.extra.push_back(holding);
    pelbo::Extra slider{behaviour(slider_loop, hopper_animations_at, set_word(0xF4, uint32_t(slider_wait))),
                        {slider_place[0], slider_place[1], slider_place[2]}};
    slider.at = slider_script_at;
    slider.yaw_degrees = 90;
    level.extra.push_back(slider);
    for (const auto& w : animations(hopper_animations_at, 10)) level.object_words.push_back(w);
    level.data.push_back({0x80338B34, {f32_bits(search_bound), f32_bits(search_bound)}});
    level.data.push_back({0x80338BB0, {f32_bits(slider_gain), f32_bits(spring_below), f32_bits(spring_above), f32_bits(spring_against)}});
    level.data.push_back({0x80332AA4, {0x14191E23}}); // 20, 25, 30, 35 frames
    pelbo::Extra bouncer{behaviour(bouncer_loop, hopper_animations_at, joined({set_word(0xF4, 1), set_word(0x14C, 1)})),
                         {bouncer_place[0], bouncer_place[1], bouncer_place[2]}};
    bouncer.at = bouncer_script_at;
    level.extra.push_back(bouncer);
    level.data.push_back({0x80338B88, {f32_bits(squash_factor), f32_bits(squash_rate), f32_bits(squash_end),
                                       f32_bits(squash_spring), f32_bits(spring_factor)}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> hopper_start(const std::filesystem::path&) { return std::make_unique<HopperChecks>(); }

// --- the wanderer --------------------------------------------------------------------------------

// The guard of func_802FD7F8 in its sub-state 1 (+0xF8, from its script: the wandering kind,
// func_802FC510 with the states of 18.123), its speed factor +0xF4 1.0. It idles until its
// animation 7 ends (state 0), wanders off (state 1: speeding up to 3.0, a pause on animation 9,
// slowing down to state 0), heading for Pelbo while he is beyond the image's distance, and flees
// when he is within 300 and in front of it (state 2: turned away by at most 1024 a frame, up to
// 17.0), until, after 30 frames and with him beyond 800, it has stopped. Its interaction
// description and response tables are the image's (0x80332840, 0x80332850, 0x80332858): the
// test's give it the attack kind and answer a punch with the squash (code 3: state 102, its y
// scale squashed toward the image's factor of its size; after 15 frames it is defeated). Pelbo
// waits for it to come, then runs after it and punches it from behind.
constexpr uint32_t guard_loop = 0x802FD7F8, wanderer_script_at = 0x5000, wanderer_animations_at = 0x6000;
constexpr int16_t wanderer_place[3] = {2000, 0, 1700};
// The image's constants: the walk's speed step (0x803389FC), the distance beyond which it heads
// for Pelbo (0x80338A00), the one beyond which a fleeing guard turns back (0x80338A04), the slide's
// step (0x80338A08), the size above which it bursts (0x80338A0C), the size above which it reacts
// by its state (0x80338A10); the squash's target and step factors (0x803389DC, 0x803389E0) and the
// home radius's two far distances (0x803389E4, 0x803389E8).
constexpr float walk_step = 0.5f, heads_for = 3000.0f, turns_back = 30000.0f, slide_step = 1.0f, bursts_above = 100.0f,
                reacts_above = 0.5f;
constexpr float squash_target = 0.4f, squash_step = 0.05f, far_away = 20000.0f;
constexpr uint32_t squashed = 102;

class WandererChecks : public touch::Checks {
public:
    WandererChecks() : Checks("states-wanderer", {touch::kind::attack}) {}

protected:
    void touched(uint8_t*, const touch::Dispatch& d) override {
        if (d.mask == touch::kind::attack && (d.thing_after.u32(0x134) & 0xFFFFFFF8u) == 0xC000 && hit_ == 0) {
            hit_ = d.pass;
            note("states-wanderer: pass %u: Pelbo's attack hits the guard (status 0x%X)", d.pass, d.thing_after.u32(0x134));
        }
    }
    void step(uint8_t* rdram, uint32_t pass) override {
        const std::vector<uint32_t> found = objects_running(rdram, wanderer_script_at);
        if (found.empty()) {
            if (pass > 1 && !defeated_) {
                defeated_ = true;
                if (was_.state != int32_t(squashed)) report("the guard left the pool from state %d, not squashed", was_.state);
                else note("states-wanderer: pass %u: the squashed guard is defeated", pass);
            }
            return;
        }
        const uint32_t o = found[0];
        const Guard now = Guard::read(rdram, o);
        const Guard& was = was_;
        trail_.saw(pass, now.state);
        if (was.state >= 0) held_to_text(was, now);
        was_ = now;
    }
    void done(uint8_t*, uint32_t) override {
        note("states-wanderer: states %s", trail_.text().c_str());
        const std::pair<int32_t, int32_t> steps[] = {{0, 1}, {1, 0}, {2, 0}};
        for (const auto& [from, to] : steps) {
            if (!trail_.has(from, to)) report("the guard never went from state %d to state %d (%s)", from, to, trail_.text().c_str());
        }
        if (!trail_.has(0, 2) && !trail_.has(1, 2)) report("the guard never fled (%s)", trail_.text().c_str());
        for (int32_t sub = 0; sub < 3; ++sub) {
            if (subs_[sub] == 0) report("the guard's walk never ran its sub-state %d", sub);
        }
        if (hit_ == 0 || !defeated_) report("Pelbo's punch never squashed and defeated the guard");
        note("states-wanderer: walk sub-states %u %u %u, %u fleeing passes, %u squashed passes", subs_[0], subs_[1], subs_[2],
             fled_, squashed_);
    }

private:
    struct Guard {
        int32_t state = -1, sub = 0, timer = 0, heading = 0, target = 0, pause = 0;
        float speed = 0, distance = 0, near = 0, scale_y = 0;
        int32_t angle = 0, toward = 0;
        static Guard read(uint8_t* rdram, uint32_t o) {
            return {s32_at(rdram, o + 0x14C), s32_at(rdram, o + 0x150), s32_at(rdram, o + 0x154), s32_at(rdram, o + 0xC8),
                    s32_at(rdram, o + 0xFC),  int16_t(load_u16(rdram, o + 0x1AC)), f32_at(rdram, o + 0xB8),
                    f32_at(rdram, o + 0x15C), f32_at(rdram, o + 0x108), f32_at(rdram, o + 0x30), s32_at(rdram, o + 0x10C),
                    s32_at(rdram, o + 0x160)};
        }
    };
    static int32_t gap(int32_t a, int32_t b) { return std::abs(int32_t(int16_t(a - b))); }
    // The move after the state takes the speed back from the velocity it set: a rounding off.
    static bool near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

    void held_to_text(const Guard& was, const Guard& now) {
        // Idle: standing; on its animation's end a wander target an eighth turn to a side.
        if (was.state == 0 && now.state == 0 && now.speed != 0.0f) report("the idle guard moves at %.3f", double(now.speed));
        if (was.state == 0 && now.state == 1 && gap(now.target, now.heading) != 0x2000) {
            report("the guard wanders off toward 0x%X from its heading 0x%X, not an eighth turn aside", unsigned(now.target),
                   unsigned(now.heading));
        }
        // Fleeing: Pelbo within 300 and in front of it.
        if ((was.state == 0 || was.state == 1) && now.state == 2 && (now.near >= 300.0f || gap(now.angle, now.heading) > 0x2FFF)) {
            report("the guard fled with Pelbo %.1f away at 0x%X to its heading 0x%X, not within 300 and in front",
                   double(now.near), unsigned(now.angle), unsigned(now.heading));
        }
        if (now.state == 1) {
            if (now.sub >= 0 && now.sub < 3) ++subs_[now.sub];
            // Sub-state 0 speeds up to 3.0 by the image's step; sub-state 1 counts its pause down.
            if (was.state == 1 && was.sub == 0 && now.sub == 0 && !near(now.speed, std::min(was.speed + walk_step, 3.0f))) {
                report("the walking guard's speed went %.9g -> %.9g, not toward 3.0 by %.1f", double(was.speed), double(now.speed), double(walk_step));
            }
            if (was.state == 1 && was.sub == 0 && now.sub == 1 && (now.pause < 30 || now.pause >= 130)) {
                report("the guard's pause is %d frames, not 30 to 129", now.pause);
            }
            if (was.sub == 1 && now.sub == 1 && was.pause > 0 && now.pause != was.pause - 1) {
                report("the guard's pause went %d -> %d", was.pause, now.pause);
            }
        }
        if (was.state == 2 && now.state == 2) {
            ++fled_;
            // Away from Pelbo: the heading turns toward the way from him by at most 1024, the speed up to 17.0
            // (until, after 30 frames with him beyond 800, it slows down to a stop).
            if (was.timer <= 30 || now.distance <= 800.0f) {
                const int32_t away = now.angle + 0x8000;
                const int32_t before = gap(away, was.heading), after = gap(away, now.heading);
                if (after != std::max(before - 1024, 0)) {
                    report("the fleeing guard turned from 0x%X to 0x%X away from Pelbo (0x%X), not by at most 1024", unsigned(was.heading), unsigned(now.heading), unsigned(away & 0xFFFF));
                }
                if (!near(now.speed, std::min(was.speed + 1.0f, 17.0f))) {
                    report("the fleeing guard's speed went %.9g -> %.9g, not toward 17.0 by 1.0", double(was.speed), double(now.speed));
                }
            }
        }
        if (was.state == 2 && now.state == 0 && (was.timer <= 30 || was.distance <= 800.0f || now.speed != 0.0f)) {
            report("the guard stopped fleeing after %d frames with Pelbo %.1f away at %.3f, not after 30, beyond "
                   "800 and stopped", was.timer, double(was.distance), double(now.speed));
        }
        // Squashed: its y scale toward the target by the step, then defeated after 15 frames.
        if (now.state == int32_t(squashed)) {
            ++squashed_;
            const float r = 1.5f, target = squash_target * r, step = squash_step * r;
            if (was.state == int32_t(squashed)) {
                const float want = std::max(was.scale_y - step, target);
                if (now.scale_y != want || now.speed != 0.0f) {
                    report("the squashed guard's y scale went %.3f -> %.3f at %.3f, not %.3f and stopped", double(was.scale_y), double(now.scale_y), double(now.speed), double(want));
                }
            }
        }
    }

    Guard was_;
    StateTrail trail_;
    uint32_t subs_[3] = {}, fled_ = 0, squashed_ = 0, hit_ = 0;
    bool defeated_ = false;
};

Image wanderer_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    std::vector<uint32_t> script = behaviour(guard_loop, wanderer_animations_at,
                                             joined({set_word(0xF8, 1), set_float(0xF4, 1.0f)}));
    script[0] = op(object::object_list, 2, 0); // the overlap pass tests Pelbo against it
    pelbo::Extra guard{script, {wanderer_place[0], wanderer_place[1], wanderer_place[2]}};
    guard.at = wanderer_script_at;
    guard.yaw_degrees = 180;
    level.extra.push_back(guard);
    for (const auto& w : animations(wanderer_animations_at, 12)) level.object_words.push_back(w);
    // The description: kind, down offset, damage, hits, pieces; hit cylinder; hurt cylinder. The
    // responses by attack code 1-6: the punch's squash, nothing for the others.
    level.data.push_back({0x80332840, {touch::kind::attack, 0x00010000u, 72u << 16 | 50u, 42u << 16 | 40u}});
    level.data.push_back({0x80332850, {0x03000000, 0x0000'0000, 0x03000000, 0x0000'0000}});
    level.data.push_back({0x803389DC, {f32_bits(squash_target), f32_bits(squash_step), f32_bits(far_away), f32_bits(far_away)}});
    level.data.push_back({0x803389FC, {f32_bits(walk_step), f32_bits(heads_for), f32_bits(turns_back), f32_bits(slide_step),
                                       f32_bits(bursts_above), f32_bits(reacts_above)}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> wanderer_start(const std::filesystem::path&) {
    auto made = std::make_unique<WandererChecks>();
    made->install();
    return made;
}

// --- the tethered object --------------------------------------------------------------------------

// The object tied to an anchor by a chain of five points (func_80300E40: its set-up of 18.207 and
// the states of 18.140). Once Pelbo is nearer than the image's distance it takes its chain's 100
// bytes from the pool and spawns its anchor and four links (script 0x130047E4, the test's: they
// stay), then (state 1) its chain keeps it within five link units of the anchor: it watches Pelbo
// (turning to him on the ground, hopping while he is more than an eighth turn aside) and after
// more than 40 frames facing him lunges (the link unit 180.0, 140.0 ahead) until the chain is taut,
// shakes and watches again; its link unit grows back toward 150.0 by 4.0 a frame. Pelbo walking
// beyond 4000 ends it (state 2: the chain back to the pool, state 0), and it waits while he stays
// beyond its set-up distance.
constexpr uint32_t tethered_loop = 0x80300E40, link_at = 0x47E4, tethered_script_at = 0x5000, tethered_animations_at = 0x6000;
constexpr int16_t tethered_place[3] = {3200, 0, -700};
constexpr float set_up_within = 3000.0f; // 0x80338A8C, the image's

class TetheredChecks : public StatesChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        const uint32_t o = only(rdram, pass, tethered_script_at, "tethered");
        if (o == 0) return;
        const int32_t state = s32_at(rdram, o + 0x14C), sub = s32_at(rdram, o + 0x150);
        const float unit = f32_at(rdram, o + 0xF8), reach = f32_at(rdram, o + 0x100), distance = f32_at(rdram, o + 0x15C);
        const float speed = f32_at(rdram, o + 0xB8);
        trail_.saw(pass, state);
        sub_trail_.saw(pass, state == 1 ? sub : -1);
        if (was_state_ == 0 && state == 1) {
            // Set up: its chain from the pool, its anchor spawned at its home.
            const uint32_t anchor = load_u32(rdram, o + 0x68), chain = load_u32(rdram, o + 0xF4);
            if (distance >= set_up_within || anchor == 0 || chain == 0 || objects_running(rdram, link_at).size() < 5) {
                fail("tethered: pass %u: set up with Pelbo %.1f away, the anchor 0x%08X, the chain 0x%08X and %zu links, "
                     "not within %.1f with the anchor and four links",
                     pass, double(distance), anchor, chain, objects_running(rdram, link_at).size(), double(set_up_within));
            }
            ++set_ups_;
        }
        if (state == 1 && was_state_ == 1) {
            const uint32_t anchor = load_u32(rdram, o + 0x68), chain = load_u32(rdram, o + 0xF4);
            // The chain's first point is the object less its anchor, at most five link units long.
            const float dx = f32_at(rdram, o + 0xA0) - f32_at(rdram, anchor + 0xA0);
            const float dy = f32_at(rdram, o + 0xA4) - f32_at(rdram, anchor + 0xA4);
            const float dz = f32_at(rdram, o + 0xA8) - f32_at(rdram, anchor + 0xA8);
            const float px = f32_at(rdram, chain), py = f32_at(rdram, chain + 4), pz = f32_at(rdram, chain + 8);
            if (std::fabs(px - dx) > 0.01f || std::fabs(py - dy) > 0.01f || std::fabs(pz - dz) > 0.01f ||
                reach > 5.0f * unit + 0.01f) {
                fail("tethered: pass %u: the chain's first point %.2f %.2f %.2f (reach %.2f) for the object %.2f %.2f %.2f "
                     "from its anchor, not the same within %.2f",
                     pass, double(px), double(py), double(pz), double(reach), double(dx), double(dy), double(dz),
                     double(5.0f * unit));
            }
            // The other points: none below the anchor, point i within 5 - i link units.
            for (uint32_t i = 1; i < 5; ++i) {
                const uint32_t n = chain + 20 * i;
                const float x = f32_at(rdram, n), y = f32_at(rdram, n + 4), z = f32_at(rdram, n + 8);
                const float length = std::sqrt(x * x + y * y + z * z);
                if (y < 0.0f || length > unit * float(5 - i) + 0.01f) {
                    fail("tethered: pass %u: the chain's point %u at %.2f %.2f %.2f, %.2f from the anchor, not above it "
                         "within %.2f",
                         pass, i, double(x), double(y), double(z), double(length), double(unit * float(5 - i)));
                }
            }
            // Watching, the link unit grows back toward 150.0 by 4.0.
            if (was_sub_ == 0 && sub == 0 && unit != (was_unit_ < 150.0f ? std::min(was_unit_ + 4.0f, 150.0f)
                                                                          : std::max(was_unit_ - 4.0f, 150.0f))) {
                fail("tethered: pass %u: watching, the link unit went %.2f -> %.2f, not toward 150.0 by 4.0", pass,
                     double(was_unit_), double(unit));
            }
            if (was_sub_ == 0 && sub == 1) {
                ++lunges_;
                if (was_timer_ <= 40 || unit != 180.0f || speed != 140.0f) {
                    fail("tethered: pass %u: lunged after %d frames with the link unit %.2f at %.2f, not after 40 at 180.0 "
                         "and 140.0",
                         pass, was_timer_, double(unit), double(speed));
                }
            }
            // The lunge reads the chain's tautness the step after the frame before left.
            if (sub == 1 && was_sub_ == 1 && was_speed_ != 0.0f && was_taut_ == 1 && speed != 0.0f) {
                fail("tethered: pass %u: the lunge's chain is taut but it flies on at %.2f", pass, double(speed));
            }
        }
        if (was_state_ == 1 && state == 2 && distance <= 4000.0f) {
            fail("tethered: pass %u: ended with Pelbo %.1f away, not beyond 4000", pass, double(distance));
        }
        if (was_state_ == 2 && state != 0) fail("tethered: pass %u: state 2 went to %d, not 0", pass, state);
        // Ended, it waits in state 0 while Pelbo is beyond its set-up distance.
        if (was_state_ == 0 && state == 0 && pass > 1) {
            if (distance < set_up_within) fail("tethered: pass %u: not set up with Pelbo %.1f away", pass, double(distance));
            ++far_passes_;
        }
        was_state_ = state, was_sub_ = sub, was_unit_ = unit, was_timer_ = s32_at(rdram, o + 0x154), was_speed_ = speed;
        was_taut_ = load_u32(rdram, o + 0x108);
    }
    void finish(uint8_t*, uint32_t) override {
        note("tethered: states %s; sub-states %s", trail_.text().c_str(), sub_trail_.text().c_str());
        if (set_ups_ != 1 || !trail_.has(1, 2) || !trail_.has(2, 0) || far_passes_ == 0) {
            fail("tethered: it was set up %u times and waited %u passes with Pelbo far, not set up once, ended and "
                 "waiting (%s)",
                 set_ups_, far_passes_, trail_.text().c_str());
        }
        if (lunges_ == 0 || !sub_trail_.has(1, 0)) fail("tethered: it lunged %u times, not once and back (%s)", lunges_, sub_trail_.text().c_str());
    }

private:
    StateTrail trail_, sub_trail_;
    int32_t was_state_ = 0, was_sub_ = 0, was_timer_ = 0; // objects start in state 0
    float was_unit_ = 0, was_speed_ = 0;
    uint32_t was_taut_ = 0, set_ups_ = 0, lunges_ = 0, far_passes_ = 0;
};

Image tethered_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    // Its script starts its animation 0 (a looping one), whose frame 0 its watch waits for.
    pelbo::Extra tethered{behaviour(tethered_loop, tethered_animations_at, {op(object::animation, 0, 0)}),
                          {tethered_place[0], tethered_place[1], tethered_place[2]}};
    tethered.at = tethered_script_at;
    level.extra.push_back(tethered);
    for (const auto& w : animations(tethered_animations_at, 2)) level.object_words.push_back(w);
    level.object_words.push_back({link_at, {op(object::object_list, plain_list, 0), op(object::forever, 0, 0),
                                            op(object::forever_end, 0, 0)}});
    level.data.push_back({0x80338A8C, {f32_bits(set_up_within)}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> tethered_start(const std::filesystem::path&) { return std::make_unique<TetheredChecks>(); }

} // namespace

const SceneEntry& thrower_scene() {
    static const SceneEntry entry{"states-thrower", thrower_image, fn::func_8029D690, thrower_start, true};
    return entry;
}

const SceneEntry& wanderer_scene() {
    static const SceneEntry entry{"states-wanderer", wanderer_image, fn::func_8029D690, wanderer_start};
    return entry;
}

const SceneEntry& tethered_scene() {
    static const SceneEntry entry{"states-tethered", tethered_image, fn::func_8029D690, tethered_start, true};
    return entry;
}

const SceneEntry& hopper_scene() {
    static const SceneEntry entry{"states-hopper", hopper_image, fn::func_8029D690, hopper_start, true};
    return entry;
}

} // namespace gvda::boot::states2
