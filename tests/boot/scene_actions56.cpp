#include "scene_actions56.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_dialog.h"
#include "scene_pelbo.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::actions56 {

namespace {

namespace rec = gvda::records;
namespace player = gvda::records::player;
using velkor::load_u16;
using velkor::load_u32;
using namespace words;

constexpr uint32_t player_record = player::address;

// The actions the scenes name.
namespace act {
enum : uint32_t {
    standing = 0x0C400201,
    punching = 0x00800380,
    picking_up = 0x00000383,
    dive_picking_up = 0x00000385,
    slide_stop = 0x00000386,
    placing_down = 0x00000387,
    taking_by_tail = 0x00000390,
    swinging = 0x00000391,
    letting_go = 0x00000392,
    holding = 0x08000207,
    holding_heavy = 0x08000208,
    heavy_walking = 0x00000447,
    heavy_throw = 0x80000589,
    dive = 0x0188088A,
    dive_slide = 0x00880456,
    pole_catch_slow = 0x00100341,
    pole_hold = 0x08100340,
    pole_climb = 0x00100343,
    pole_to_top = 0x00100344,
    pole_top = 0x00100345,
    pole_top_jump = 0x0300088D,
};
} // namespace act

// --- the pole ------------------------------------------------------------------------------------

// A pole (the kind that catches Pelbo in a jump, func_8024F8BC), 400 high, right ahead of Pelbo's
// start. He walks up to it and jumps on the spot: slower than 10.0 he takes hold slowly
// (0x00100341: his animation, then holding it, 0x08100340). With the stick pushed up he climbs
// (0x00100343): each pass his height on the pole grows by an eighth of the stick's y, up to 100
// below the pole's top, where with the stick past 50 he pulls himself onto the top (0x00100344,
// then 0x00100345, at that height). On the top A jumps him off (0x0300088D), and he lands on the
// floor. On the pole his x and z are the pole's.
constexpr uint32_t pole_at = 0x5000;
constexpr int16_t pole_place[3] = {2000, 0, 1250}, pole_height = 400, pole_radius = 30;
constexpr float pole_reach = float(pole_height) - 100.0f;

class PoleChecks : public MoveChecks {
public:
    PoleChecks()
        : MoveChecks("pole_top", {touch::kind::blown},
                     {act::pole_catch_slow, act::pole_hold, act::pole_climb, act::pole_to_top, act::pole_top,
                      act::pole_top_jump}) {}

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        const uint32_t pole = object_running(rdram, pole_at);
        if (pole == 0) return;
        const float px = rec::object::pos_x::load(rdram, pole), py = rec::object::pos_y::load(rdram, pole),
                    pz = rec::object::pos_z::load(rdram, pole);
        const bool on_pole = (now.action & 0xFFF0FFF0u) == 0x00100340u || now.action == act::pole_hold;
        if (on_pole && (now.x != px || now.z != pz)) {
            report("Pelbo on the pole (0x%08X) at %.3f %.3f, not at the pole's %.3f %.3f", now.action, double(now.x),
                   double(now.z), double(px), double(pz));
        }
        // A climbing step: his height on the pole up by the stick's y over 8, at most to its reach.
        if (was.action == act::pole_climb && now.action == act::pole_climb) {
            const float want = std::fmin(was.on_object + now.stick_y * 0.125f, pole_reach);
            ++climbs_;
            if (now.on_object != want || now.y != py + want) {
                report("Pelbo climbed to %.3f on the pole (at %.3f), not %.3f (from %.3f by the stick's %.3f / 8)",
                       double(now.on_object), double(now.y), double(want), double(was.on_object), double(now.stick_y));
            }
        }
        if (now.action == act::pole_to_top && was.action != act::pole_to_top) {
            if (was.on_object < pole_reach - 0.4f || now.stick_y <= 50.0f) {
                report("Pelbo went for the pole's top from %.3f on it with the stick at %.3f, not from %.3f with more "
                       "than 50",
                       double(was.on_object), double(now.stick_y), double(pole_reach));
            }
        }
        if (now.action == act::pole_top && now.on_object != pole_reach) {
            report("Pelbo is on the pole's top %.3f on it, not at %.3f", double(now.on_object), double(pole_reach));
        }
        if (was.action == act::pole_top && now.action == act::pole_top_jump) {
            jumped_ = pass;
            if ((was.input & 0x2) == 0 && (now.input & 0x2) == 0) report("Pelbo jumped off the pole's top without A");
        }
        if (jumped_ != 0 && landed_ == 0 && (now.action & 0x1C0) != 0x080 && now.y == 0.0f) {
            landed_ = pass;
            note("pole_top: pass %u: Pelbo lands on the floor in 0x%08X at %.1f %.1f", pass, now.action, double(now.x),
                 double(now.z));
        }
    }
    void finished(uint8_t*, uint32_t) override {
        if (climbs_ < 10) report("Pelbo climbed the pole in %u passes, not 10 or more", climbs_);
        if (jumped_ != 0 && landed_ == 0) report("Pelbo jumped off the pole's top and never landed");
        note("pole_top: %u climbing steps, jumped off in pass %u, landed in pass %u", climbs_, jumped_, landed_);
    }

private:
    uint32_t climbs_ = 0, jumped_ = 0, landed_ = 0;
};

Image pole_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra pole = touch::placed({touch::kind::blown, 0, 0, pole_radius, pole_height}, pole_place[0], pole_place[2]);
    pole.at = pole_at;
    level.extra.push_back(pole);
    return pelbo::image(level);
}

// --- the heavy object and the tail -----------------------------------------------------------------

// Two objects of the kind Pelbo picks up (func_8024FD2C), each holdable (object flags 0x400):
// a heavy one (interaction flags 0x4, turned away from him, so that it does not take him) that
// his punch picks up (0x383, then holding it heavy, 0x08000208); he walks with it (0x447) and B
// throws it (0x80000589), which lets it go at its frame 13 (dropped, carry state 3); then one whose
// script lies where the game names the object taken by its tail (0x13001850): his punch from
// behind it takes it (0x390: he faces its way), he swings it round with the stick (0x391: his
// angular speed follows the stick's turn by at most 128 a pass, and his facing turns by it every
// pass), and B lets it go (0x392, thrown in the action's first frame, carry state 2); he stands.
constexpr uint32_t heavy_at = 0x5000, tail_at = 0x1850;
constexpr int16_t heavy_place[3] = {2000, 0, 1250}, tail_place[3] = {1658, 0, 1223}, tail_yaw_degrees = -123;
// The image's factor of the stick's push while Pelbo walks with a heavy object (0x80336AE0): the test's.
constexpr uint32_t heavy_walk_factor = 0x80336AE0;

class HeavyChecks : public MoveChecks {
public:
    HeavyChecks()
        : MoveChecks("heavy_swing", {touch::kind::grab},
                     {act::punching, act::picking_up, act::holding_heavy, act::heavy_walking, act::heavy_throw,
                      act::taking_by_tail, act::swinging, act::letting_go}) {}

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        const uint32_t heavy = object_running(rdram, heavy_at), tail = object_running(rdram, tail_at);
        if (now.action == act::holding_heavy && heavy != 0 && now.held != heavy) {
            report("Pelbo holds 0x%08X heavy, not the heavy object 0x%08X", now.held, heavy);
        }
        if (heavy != 0 && let_go(rdram, was, now, heavy, act::heavy_throw, 13, 3)) thrown_ = pass;
        if (now.action == act::taking_by_tail && was.action != act::taking_by_tail && tail != 0) {
            const int16_t yaw = int16_t(load_u32(rdram, tail + 0xC8));
            if (now.yaw != yaw || now.used != tail) {
                report("Pelbo took the tail facing %d with the object 0x%08X, not its way %d with 0x%08X", now.yaw,
                       now.used, yaw, tail);
            }
        }
        // Held from the taking's first frame (the punch's pass enters it) to the letting go.
        const bool swings = now.action == act::swinging || (now.action == act::taking_by_tail && was.action == now.action);
        if (swings && tail != 0 && now.held != tail) {
            report("Pelbo swings 0x%08X, not the object he took by its tail 0x%08X", now.held, tail);
        }
        if (was.action == act::swinging && now.action == act::swinging) swing(was, now);
        if (tail != 0 && let_go(rdram, was, now, tail, act::letting_go, 1, 2)) released_ = pass;
    }
    void finished(uint8_t*, uint32_t) override {
        if (thrown_ == 0) report("Pelbo never let go of the heavy object in its throw");
        if (released_ == 0) report("Pelbo never let go of the object he swung");
        if (turns_ < 30 || fastest_ < 512) {
            report("Pelbo swung round in %u passes at most %d a pass, not in 30 or more at 512 or more", turns_, fastest_);
        }
        note("heavy_swing: thrown in pass %u, swung %u passes (at most %d a pass), let go in pass %u", thrown_, turns_,
             fastest_, released_);
    }

private:
    // One pass of the swing: the angular speed steps toward the stick's turn (or, the stick let
    // go, back to 0 by 64), and the facing turns by it.
    void swing(const State& was, const State& now) {
        int32_t rate = was.rate;
        if (now.intended <= 20.0f) {
            rate = rate > 0 ? std::max(rate - 0x40, 0) : std::min(rate + 0x40, 0);
        } else if (was.argument != 0) {
            int32_t step = int16_t(now.intended_yaw - was.spin) / 128;
            step = std::clamp(step, -128, 128);
            rate = std::clamp(int32_t(int16_t(rate + step)), -0x1000, 0x1000);
        }
        if (now.rate != rate) {
            report("Pelbo's angular speed %d after %d (the stick's yaw %d, %d before), not %d", now.rate, was.rate,
                   now.intended_yaw, was.spin, rate);
        }
        if (now.yaw != int16_t(was.yaw + now.rate)) {
            report("Pelbo turned from %d to %d swinging, not by his angular speed %d", was.yaw, now.yaw, now.rate);
        }
        ++turns_;
        fastest_ = std::max<int32_t>(fastest_, std::abs(int32_t(now.rate)));
    }
    uint32_t thrown_ = 0, released_ = 0, turns_ = 0;
    int32_t fastest_ = 0;
};

Image heavy_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    touch::Touchable heavy{touch::kind::grab, 0, 0x4};
    heavy.object_flags = 0x400;
    pelbo::Extra h = touch::placed(heavy, heavy_place[0], heavy_place[2]);
    h.at = heavy_at;
    level.extra.push_back(h);
    touch::Touchable tail{touch::kind::grab};
    tail.object_flags = 0x400;
    pelbo::Extra t = touch::placed(tail, tail_place[0], tail_place[2]);
    t.at = tail_at;
    t.yaw_degrees = tail_yaw_degrees;
    level.extra.push_back(t);
    level.data.push_back({heavy_walk_factor, {std::bit_cast<uint32_t>(0.4f)}});
    return pelbo::image(level);
}

// --- dives -------------------------------------------------------------------------------------------

// Pelbo runs and dives (B at 29 or more with the stick pushed far: 0x0188088A), slides on his belly
// (0x00880456) and, slowed down, comes to a stop (0x386) and stands up. Then he dives into an object
// of the kind he picks up whose interaction flags have 0x40 (put down at once): he picks it up from
// the dive (0x385, then holding it, 0x08000207), which puts it down (0x387): at its frame 8 he
// lets it go (dropped, carry state 3) and stands.
constexpr uint32_t placed_at = 0x5000;
constexpr int16_t placed_place[3] = {1350, 0, 3350};

class DiveChecks : public MoveChecks {
public:
    DiveChecks()
        : MoveChecks("dive_place", {touch::kind::grab},
                     {act::dive, act::dive_slide, act::slide_stop, act::dive_picking_up, act::holding,
                      act::placing_down}) {}

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        const uint32_t thing = object_running(rdram, placed_at);
        // The dive: from a run at 29 or more, argument 1, rising at 20 in its take-off.
        if (now.action == act::dive && was.action != act::dive) {
            ++dives_;
            if (was.speed < 29.0f || now.argument != 1) {
                report("Pelbo dived from a run at %.3f with the argument %u, not at 29 or more with 1", double(was.speed),
                       now.argument);
            }
        }
        // The belly slide comes to its stop at speed 0, standing where it stopped.
        if (now.action == act::slide_stop && was.action != act::slide_stop) {
            ++stops_;
            if (was.action != act::dive_slide || now.speed != 0.0f) {
                report("Pelbo stopped sliding from 0x%08X at the speed %.3f, not from his belly slide at 0",
                       was.action, double(now.speed));
            }
        }
        if (was.action == act::slide_stop && (now.x != was.x || now.z != was.z)) {
            report("Pelbo moved from %.3f %.3f to %.3f %.3f after his slide had stopped", double(was.x), double(was.z),
                   double(now.x), double(now.z));
        }
        // The pick-up from the dive: the object he dived into is the one he holds.
        if (now.action == act::holding && thing != 0 && now.held != thing) {
            report("Pelbo holds 0x%08X after his dive, not the object 0x%08X", now.held, thing);
        }
        if (thing != 0 && let_go(rdram, was, now, thing, act::placing_down, 8, 3)) put_ = pass;
    }
    void finished(uint8_t*, uint32_t) override {
        if (dives_ < 2 || stops_ < 1) report("Pelbo dived %u times and his slide stopped %u times, not 2 and 1", dives_, stops_);
        if (put_ == 0) report("Pelbo never put the object down");
        note("dive_place: %u dives, %u stops, put the object down in pass %u", dives_, stops_, put_);
    }

private:
    uint32_t dives_ = 0, stops_ = 0, put_ = 0;
};

Image dive_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    touch::Touchable thing{touch::kind::grab, 0, 0x40};
    thing.object_flags = 0x400;
    pelbo::Extra e = touch::placed(thing, placed_place[0], placed_place[2]);
    e.at = placed_at;
    level.extra.push_back(e);
    return pelbo::image(level);
}

// --- the star that keeps him in the level ------------------------------------------------------------

// A star (func_8024DC28) whose interaction flags have 0x400: the one that leaves Pelbo in the level.
// He collects it walking: its dance (0x1307, argument 1; its view sequence, id 175, is the image's
// one step that ends it) counts its frames from 1 (the star's object spawned, its music asked for
// without a level exit) to 80, where it opens the save panel of message 14 (the dialog of the
// test's in segment 2) and waits, in its state 1, for the panel's answer. A closes the panel,
// which hands on its choice (1); the dance goes on to state 2 and, its animation ended, Pelbo stands
// (0x0C400201) where he collected the star: no warp, no level exit.
constexpr int16_t star_place[3] = {2000, 0, 1250};
constexpr uint32_t star_dance = 0x00001307;
constexpr int16_t save_message = 14;
constexpr uint32_t panel_entry = 0x80331484, panel_choice_handed = 0x803314A0, panel_follow = 0x80331494;

class StarChecks : public MoveChecks {
public:
    StarChecks() : MoveChecks("star_stays", {touch::kind::star}, {star_dance, act::standing}) {}
    dialog::Box box_{*this, "star_stays"};

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        const uint16_t state = player::action_state::load(rdram, player_record);
        if (now.action == star_dance && was.action != star_dance) {
            danced_ = pass;
            at_[0] = now.x, at_[1] = now.z;
        }
        if (now.action == star_dance && state != state_) {
            note("star_stays: pass %u: the dance's state %u at its counter %u (the panel's answer %u)", pass, state,
                 now.timer, load_u32(rdram, panel_choice_handed));
            if (state == 1) {
                waited_ = pass;
                const int16_t entry = int16_t(load_u16(rdram, panel_entry));
                if (now.timer != 80 || entry != save_message || velkor::load_u8(rdram, panel_follow) != 1) {
                    report("the dance waits from its counter %u with the panel's message %d (follow-up %u), not from 80 "
                           "with message %d (1)",
                           now.timer, entry, velkor::load_u8(rdram, panel_follow), save_message);
                }
            }
            if (state == 2) {
                answered_ = pass;
                const uint32_t answer = load_u32(rdram, panel_choice_handed);
                if (state_ != 1 || answer != 1) {
                    report("the dance went on from its state %u with the answer %u, not from 1 with 1", state_, answer);
                }
            }
        }
        state_ = now.action == star_dance ? state : 0;
        if (was.action == star_dance && now.action != star_dance) {
            ended_ = pass;
            if (now.action != act::standing || answered_ == 0 || now.x != at_[0] || now.z != at_[1]) {
                report("the dance ended in 0x%08X at %.3f %.3f (answered in pass %u), not standing at %.3f %.3f after "
                       "the answer",
                       now.action, double(now.x), double(now.z), answered_, double(at_[0]), double(at_[1]));
            }
        }
    }
    void finished(uint8_t*, uint32_t) override {
        if (waited_ == 0 || answered_ == 0 || ended_ == 0) {
            report("the dance waited for the panel in pass %u, had its answer in pass %u and ended in pass %u", waited_,
                   answered_, ended_);
        }
        if (box_.opened_in() == 0 || box_.closed_in() == 0 || box_.walks() == 0) {
            report("the save panel opened in %u frames, was drawn %u times and closed in %u frames", box_.opened_in(),
                   box_.walks(), box_.closed_in());
        }
        note("star_stays: danced from pass %u, waited from %u, answered in %u, ended in %u", danced_, waited_,
             answered_, ended_);
    }

private:
    uint16_t state_ = 0;
    uint32_t danced_ = 0, waited_ = 0, answered_ = 0, ended_ = 0;
    float at_[2] = {};
};

Image star_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    level.extra.push_back(touch::placed({touch::kind::star, 0, 0x400}, star_place[0], star_place[2]));
    // The dance's view sequence (id 175, whose entries the image holds at 0x8032F74C): one entry,
    // the step that ends a sequence (func_802962F0), of duration 0.
    level.data.push_back({0x8032F74C, {0x802962F0, 0}});
    Image image = pelbo::image(level);
    dialog::put(image, save_message);
    return image;
}

std::unique_ptr<SceneChecks> star_start(const std::filesystem::path&) {
    auto made = std::make_unique<StarChecks>();
    made->install();
    made->box_.install();
    return made;
}

// --- a star under water ----------------------------------------------------------------------------

// A star (func_8024DC28, interaction flags 0) deep in the pool, where Pelbo swims to it: his dance
// under water (0x1303, argument 0) holds him where he took it while its counter steps by 1 a pass
// up to 80, where it starts the level's exit (transition 17); the level's warps send him home,
// where he stands.
constexpr int16_t water_star_place[3] = {-900, -990, 3880};
constexpr uint32_t water_dance = 0x00001303;
constexpr float home[2] = {2500.0f, 2000.0f};

class WaterStarChecks : public MoveChecks {
public:
    WaterStarChecks() : MoveChecks("star_water", {touch::kind::star}, {water_dance}) {}

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        if (now.action == water_dance && was.action != water_dance) {
            danced_ = pass;
            if ((was.action & 0x6000) == 0 || now.argument != 0) {
                report("Pelbo danced under water from 0x%08X with the argument %u, not from swimming with 0",
                       was.action, now.argument);
            }
        }
        if (was.action == water_dance && now.action == water_dance) {
            if (now.timer != was.timer + 1 || now.x != was.x || now.y != was.y || now.z != was.z) {
                report("the dance's counter went from %u to %u with Pelbo from %.3f %.3f %.3f to %.3f %.3f %.3f, not up "
                       "by 1 with him held",
                       was.timer, now.timer, double(was.x), double(was.y), double(was.z), double(now.x), double(now.y),
                       double(now.z));
            }
        }
        // The level's exit: the transition of kind 17 started in the pass whose counter reaches 80.
        if (now.action == water_dance) {
            const uint16_t kind = load_u16(rdram, rec::global::transition_kind);
            if (kind != 0 && exit_ == 0) exit_ = now.timer;
            if (kind != (now.timer < 80 ? 0 : 17)) {
                report("the dance's counter is %u with the transition of kind %u, not %s", now.timer, kind,
                       now.timer < 80 ? "none before 80" : "17 from 80");
            }
        }
        if (was.action == water_dance && now.action != water_dance) {
            home_ = pass;
            if (now.action != act::standing || now.x != home[0] || now.z != home[1]) {
                report("the dance ended in 0x%08X at %.3f %.3f, not with Pelbo standing at home %.0f %.0f", now.action,
                       double(now.x), double(now.z), double(home[0]), double(home[1]));
            }
        }
    }
    void finished(uint8_t*, uint32_t) override {
        if (home_ == 0) report("the dance under water never took Pelbo home");
        note("star_water: danced from pass %u, the exit asked for at its counter %u, home in pass %u", danced_, exit_,
             home_);
    }

private:
    uint32_t danced_ = 0, home_ = 0, exit_ = 0;
};

Image water_star_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    level.extra.push_back(touch::placed({touch::kind::star}, water_star_place[0], water_star_place[2], water_star_place[1]));
    touch::warps_home(level, 2500, 2000);
    return pelbo::image(level);
}

} // namespace

const SceneEntry& pole_top_scene() {
    static const SceneEntry entry{"pole_top", pole_image, fn::func_8029D690, start<PoleChecks>};
    return entry;
}

const SceneEntry& heavy_swing_scene() {
    static const SceneEntry entry{"heavy_swing", heavy_image, fn::func_8029D690, start<HeavyChecks>};
    return entry;
}

const SceneEntry& star_stays_scene() {
    static const SceneEntry entry{"star_stays", star_image, fn::func_8029D690, star_start, true};
    return entry;
}

const SceneEntry& star_water_scene() {
    static const SceneEntry entry{"star_water", water_star_image, fn::func_8029D690, start<WaterStarChecks>, true};
    return entry;
}

const SceneEntry& dive_place_scene() {
    static const SceneEntry entry{"dive_place", dive_image, fn::func_8029D690, start<DiveChecks>};
    return entry;
}

} // namespace gvda::boot::actions56
