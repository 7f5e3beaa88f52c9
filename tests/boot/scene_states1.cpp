#include "scene_states1.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::states {

namespace {

namespace rec = gvda::records;
namespace player = gvda::records::player;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;
using namespace words;

constexpr uint32_t player_record = player::address;

// The sounds the objects ask for through the game's object sound request (func_802CA1E0), by the
// object that asked, in the pass they were asked in.
struct Sound {
    uint32_t object, code;
};
std::vector<Sound>* sounds = nullptr;
velkor_func_t* sound_request = nullptr;
void sound_asked(uint8_t* rdram, velkor_context* ctx) {
    if (sounds != nullptr) sounds->push_back({load_u32(rdram, rec::global::current_object), uint32_t(gpr(ctx, reg::a0))});
    sound_request(rdram, ctx);
}
void hook_sounds(std::vector<Sound>* into) {
    sounds = into;
    sound_request = callee_slots[fn::func_802CA1E0];
    callee_slots[fn::func_802CA1E0] = sound_asked;
}

// An animation table of the test's: every entry one animation of frames 0 to 20 (the routines
// select their animations by number and wait for their last frame).
constexpr uint32_t animation_entries = 16;
void put_animations(pelbo::Level& level, uint32_t table_at, uint32_t animation_at) {
    level.object_words.push_back({table_at, std::vector<uint32_t>(animation_entries, 0x13000000u | animation_at)});
    level.object_words.push_back({animation_at, {0, 0, 20u << 16, 0, 0}});
}

// --- the flyer -----------------------------------------------------------------------------------

// The flying object of func_8031129C (its actions 0-7 of 18.164): it circles its home point 300
// out at the speed 40 (action 0) until Pelbo's attack hits it (kind 0x400000, the hit by an
// attack, through its interaction description and its response table, both the image's
// (0x80332CBC, 0x80332CF0): the test's answer every attack code with reaction 5, the game's own
// func_8031126C). The hit turns it over (action 6) and at the end of that animation it climbs 500
// (7); levelled out it takes its cruising height, the image's 0x80338CE8, and circles there for
// 300 frames (5); then it heads for its start point (+0x104 to +0x10C, which its script keeps) (2),
// within 1000 of Pelbo it watches him (3), and facing him from more than 800 it swoops (4) and
// climbs back (2).
constexpr uint32_t flyer_loop = 0x8031129C;
constexpr uint32_t flyer_at = 0x5000, flyer_animations_at = 0x5100, flyer_animation_at = 0x5180;
constexpr uint32_t flyer_description = 0x80332CBC, flyer_responses = 0x80332CF0;
constexpr int16_t flyer_place[3] = {2000, 120, 1800};
// The image's constants (0x80338CDC on): the nearest-point limit, the slow speed rate, the turn
// factor, the cruising height, and the leaving distance and height.
constexpr float nearest_limit = 5000.0f, slow_rate = 1.0f, turn_factor = 0.02f, cruising_height = 300.0f;
constexpr float leave_distance = 3000.0f, leave_height = 2000.0f;
// The image's three points the flyer picks from (0x80332CCC).
constexpr float flyer_points[3][3] = {{1500, 400, 2500}, {2500, 400, 2500}, {2000, -700, 1150}};

std::vector<uint32_t> flyer_behaviour() {
    return {
        op(object::object_list, 2, 0),
        // The distance and the angle to Pelbo every frame (+0x15C, +0x160).
        op(object::or_int, variable(0x8C), 0x2041),
        op(object::set_word, variable(0x120), 0), 0x13000000u | flyer_animations_at,
        op(object::home, 0, 0),
        // Its start point, where its return leads it.
        op(object::set_float, variable(0x104), uint16_t(flyer_place[0])),
        op(object::set_float, variable(0x108), uint16_t(flyer_place[1])),
        op(object::set_float, variable(0x10C), uint16_t(flyer_place[2])),
        op(object::forever, 0, 0),
        op(object::native, 0, 0), flyer_loop,
        op(object::forever_end, 0, 0),
    };
}

// The saved record's flag word (0x80207698 + 112 x the save file's number, the s16 at 0x8032DDF4)
// and the byte that marks the save changed: the steal sets the cap's bit 0x20000 (func_8024CA68 through
// func_8027A0A8), the second hit clears it (func_8027A0F4), each with bit 0 and the mark.
constexpr uint32_t saved_records = 0x80207698, saved_record_size = 112, save_number = 0x8032DDF4, save_changed = 0x8033B4A6;
constexpr uint32_t cap_bit = 0x20000;
uint32_t flag_word(uint8_t* rdram) { return saved_records + saved_record_size * uint32_t(int32_t(s16_at(rdram, save_number))); }
// The flyer's sounds: its hit (0x50406081) and its swoop (0x503F4081).
constexpr uint32_t hit_sound = 0x50406081, swoop_sound = 0x503F4081;
// What the hit leaves behind when the flyer holds the cap: a child of model 136 running the script
// the game names (0x13003DF8, the test's: an object that stays).
constexpr uint32_t cap_at = 0x3DF8;

class FlyerChecks : public touch::Checks {
public:
    FlyerChecks() : Checks("flyer", {touch::kind::hit}) { hook_sounds(&sounds_); }

protected:
    void touched(uint8_t*, const touch::Dispatch& d) override {
        if (d.mask == touch::kind::hit && d.called && d.result != 0) hit_pass_ = d.pass;
    }
    void step(uint8_t* rdram, uint32_t pass) override {
        const uint32_t o = object_running(rdram, flyer_at);
        if (o == 0) {
            if (pass > 1) report("the flyer is not in the object pool");
            sounds_.clear();
            return;
        }
        const Now now = Now::read(rdram, o);
        const uint32_t word = load_u32(rdram, flag_word(rdram));
        if (pass > 1) {
            ++passes_in_state_;
            if (now.state != was_.state) transition(rdram, pass, o, now, word);
            else if (now.state == 4 && now.holding == 1 && was_.holding == 0) steal(rdram, pass, word);
        }
        if (now.state >= 0 && now.state < 8) seen_[now.state] = true;
        was_ = now;
        word_ = word;
        pelbo_flags_ = load_u32(rdram, player_record + 4);
        sounds_.clear();
    }
    void done(uint8_t*, uint32_t) override {
        for (int32_t s = 0; s < 8; ++s) {
            if (!seen_[s]) report("the flyer never reached its action %d", s);
        }
        if (hits_ < 2) report("Pelbo hit the flyer %u times, not twice", hits_);
        if (steals_ == 0) report("the flyer never took Pelbo's cap");
        if (rewards_ == 0) report("the flyer never let the cap go when it was hit");
        note("flyer: %u transitions checked, hit %u times, took the cap %u times and let it go %u times, %u picks",
             transitions_, hits_, steals_, rewards_, picks_);
    }

private:
    struct Now {
        int32_t state = -1, holding = 0, anim = 0;
        float x = 0, y = 0, z = 0, hx = 0, hy = 0, hz = 0, f4 = 0, gravity = 0;
        uint32_t flags = 0;
        int32_t overlap = 0, heading = 0, toward = 0, wait = 0;
        int16_t climb = 0, point = 0;
        static Now read(uint8_t* rdram, uint32_t o) {
            Now n;
            n.state = s32_at(rdram, o + 0x14C), n.holding = s32_at(rdram, o + 0xF0), n.anim = s32_at(rdram, o + 0x178);
            n.x = rec::object::pos_x::load(rdram, o), n.y = rec::object::pos_y::load(rdram, o), n.z = rec::object::pos_z::load(rdram, o);
            n.hx = f32_at(rdram, o + 0x164), n.hy = f32_at(rdram, o + 0x168), n.hz = f32_at(rdram, o + 0x16C);
            n.f4 = f32_at(rdram, o + 0xF4), n.gravity = f32_at(rdram, o + 0xE4);
            n.flags = load_u32(rdram, o + 0x8C), n.overlap = s32_at(rdram, o + 0x9C);
            n.heading = s32_at(rdram, o + 0xC8), n.toward = s32_at(rdram, o + 0x160), n.wait = s32_at(rdram, o + 0x110);
            n.climb = s16_at(rdram, o + 0x1AE), n.point = s16_at(rdram, o + 0x1AC);
            return n;
        }
    };
    bool asked(uint32_t object, uint32_t code) const {
        for (const Sound& s : sounds_) {
            if (s.object == object && s.code == code) return true;
        }
        return false;
    }
    void steal(uint8_t* rdram, uint32_t pass, uint32_t word) {
        ++steals_;
        const uint32_t flags = load_u32(rdram, player_record + 4);
        note("flyer: pass %u: the swooping flyer takes Pelbo's cap (his flags 0x%X -> 0x%X)", pass, pelbo_flags_, flags);
        if ((pelbo_flags_ & 0x1F) != 17 || (flags & 0x11) != 0) {
            report("the flyer took the cap with Pelbo's flags 0x%X -> 0x%X, not from the cap on his head (17) with bits "
                   "0x11 cleared",
                   pelbo_flags_, flags);
        }
        if (word != (word_ | cap_bit | 1) || load_u8(rdram, save_changed) != 1) {
            report("the cap taken left the saved flag word 0x%X -> 0x%X (the change mark %u), not with 0x%X and bit 0 set",
                   word_, word, load_u8(rdram, save_changed), cap_bit);
        }
    }
    void transition(uint8_t* rdram, uint32_t pass, uint32_t o, const Now& now, uint32_t word) {
        ++transitions_;
        const Now& b = was_;
        note("flyer: pass %u: action %d -> %d after %u passes at %.1f %.1f %.1f, home %.1f %.1f %.1f", pass, b.state,
             now.state, passes_in_state_, double(now.x), double(now.y), double(now.z), double(now.hx), double(now.hy),
             double(now.hz));
        const uint32_t in_state = passes_in_state_;
        passes_in_state_ = 0;
        const float px = player::pos_x::load(rdram, player_record), pz = player::pos_z::load(rdram, player_record);
        if (now.state == 6) {
            // Hit: the response turns it away from Pelbo, lets it fall, takes its overlap away and
            // asks for the hit's sound; holding the cap, it lets the cap go.
            ++hits_;
            if (hit_pass_ != pass) report("the flyer went into action 6 without Pelbo's hit in that pass");
            if (now.gravity != -2.0f || uint16_t(now.heading) != uint16_t(now.toward + 0x8000) || (now.flags & 8) != 0 ||
                now.holding != 0 || now.overlap != -1) {
                report("the hit left the flyer's gravity %.2f, heading 0x%04X (the way to Pelbo 0x%04X), flags 0x%X, "
                       "+0xF0 %d and +0x9C %d, not -2.0, the way away, bit 3 clear, 0 and -1",
                       double(now.gravity), unsigned(uint16_t(now.heading)), unsigned(uint16_t(now.toward)), now.flags,
                       now.holding, now.overlap);
            }
            if (!asked(o, hit_sound)) report("the hit asked for no sound 0x%08X", hit_sound);
            const std::vector<uint32_t> caps = objects_running(rdram, cap_at);
            if (b.holding == 1) {
                ++rewards_;
                if (word != ((word_ & ~cap_bit) | 1) || load_u8(rdram, save_changed) != 1) {
                    report("the cap let go left the saved flag word 0x%X -> 0x%X, not with 0x%X cleared and bit 0 set",
                           word_, word, cap_bit);
                }
                if (caps.size() != 1 || load_u32(rdram, caps[0] + 0x68) != o ||
                    std::hypot(rec::object::pos_x::load(rdram, caps[0]) - now.x, rec::object::pos_z::load(rdram, caps[0]) - now.z) > 100.0f) {
                    report("the cap let go made %zu objects of the script 0x1300%04X, not one child of the flyer at its place",
                           caps.size(), cap_at);
                }
            } else if (!caps.empty()) {
                report("the flyer let a cap go that it never held");
            }
        } else if (b.state == 6 && now.state == 7) {
            // Turned over: it climbs 500 from where it stands (it does not move across meanwhile).
            if (now.hx != b.x || now.hz != b.z || now.hy - 500.0f < std::min(b.y, now.y) - 0.01f ||
                now.hy - 500.0f > std::max(b.y, now.y) + 0.01f || now.gravity != 0.0f) {
                report("turned over at %.1f %.1f %.1f, the flyer heads for %.1f %.1f %.1f with the gravity %.2f, not 500 "
                       "above its place with none",
                       double(b.x), double(b.y), double(b.z), double(now.hx), double(now.hy), double(now.hz),
                       double(now.gravity));
            }
        } else if (b.state == 7 && now.state == 5) {
            if (now.hy != cruising_height || now.climb != -100 || (now.flags & 8) == 0 || now.overlap != 0) {
                report("levelled out, the flyer's height is %.1f, +0x1AE %d, flags 0x%X and +0x9C %d, not %.1f, -100, bit "
                       "3 set and 0",
                       double(now.hy), now.climb, now.flags, now.overlap, double(cruising_height));
            }
        } else if (b.state == 5 && now.state == 2) {
            if (in_state < 300 || in_state > 301 || now.hx != float(flyer_place[0]) || now.hy != float(flyer_place[1]) ||
                now.hz != float(flyer_place[2])) {
                report("after %u passes of circling the flyer heads for %.1f %.1f %.1f, not after 300 for its start point "
                       "%d %d %d",
                       in_state, double(now.hx), double(now.hy), double(now.hz), flyer_place[0], flyer_place[1],
                       flyer_place[2]);
            }
        } else if (b.state == 2 && now.state == 3) {
            const float d = std::hypot(px - b.x, pz - b.z);
            if (now.f4 >= 1000.0f || std::fabs(now.f4 - d) > 120.0f || (now.flags & 8) != 0) {
                report("the flyer watches Pelbo from %.1f (he is %.1f away) with flags 0x%X, not within 1000 with bit 3 "
                       "clear",
                       double(now.f4), double(d), now.flags);
            }
        } else if (b.state == 3 && now.state == 4) {
            if (now.f4 <= 800.0f || now.anim != 3 || (now.flags & 8) == 0 || !asked(o, swoop_sound)) {
                report("the flyer swoops from %.1f in animation %d with flags 0x%X (its sound %s), not from beyond 800 in "
                       "animation 3 with bit 3 set and the sound 0x%08X",
                       double(now.f4), now.anim, now.flags, asked(o, swoop_sound) ? "asked" : "not asked", swoop_sound);
            }
        } else if (b.state == 4 && (now.state == 2 || now.state == 0)) {
            // Back up: to watching again, or with the cap to picking a point at once.
            if ((now.state == 0) != (now.holding == 1) || (now.state == 0 && now.wait != 0)) {
                report("the swoop ended in action %d holding %d with +0x110 %d, not in 2 without the cap or in 0 with it "
                       "and 0",
                       now.state, now.holding, now.wait);
            }
        } else if (b.state == 0 && now.state == 1) {
            // With the cap: the next point, one of the image's three, raised by 400 a step of the
            // index, and the time until the next pick, 300 to 599.
            ++picks_;
            bool found = false;
            for (int k = 0; k < 3; ++k) {
                const float rise = float(std::abs(k - b.point) * 400);
                if (now.point == k && now.hx == flyer_points[k][0] && now.hz == flyer_points[k][2] &&
                    now.hy == flyer_points[k][1] + rise) {
                    found = true;
                }
            }
            if (!found || now.wait < 300 || now.wait >= 600 || now.holding != 1) {
                report("holding %d, the flyer picked the point %d at %.1f %.1f %.1f (from %d) with +0x110 %d, not one of "
                       "the image's points raised by 400 a step, with 300 to 599",
                       now.holding, now.point, double(now.hx), double(now.hy), double(now.hz), b.point, now.wait);
            }
        } else if (b.state == 1 && now.state == 0) {
            if (std::hypot(b.x - now.hx, b.z - now.hz) >= 1800.0f + 80.0f) {
                report("the flyer stopped flying to its point %.1f away, not within 1800", double(std::hypot(b.x - now.hx, b.z - now.hz)));
            }
        } else {
            report("the flyer went from action %d to %d", b.state, now.state);
        }
    }
    std::vector<Sound> sounds_;
    Now was_;
    uint32_t word_ = 0, pelbo_flags_ = 0, passes_in_state_ = 0, hit_pass_ = 0;
    uint32_t transitions_ = 0, hits_ = 0, steals_ = 0, rewards_ = 0, picks_ = 0;
    bool seen_[8] = {};
};

Image flyer_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra flyer{flyer_behaviour(), {flyer_place[0], flyer_place[1], flyer_place[2]}};
    flyer.at = flyer_at;
    level.extra.push_back(flyer);
    put_animations(level, flyer_animations_at, flyer_animation_at);
    level.object_words.push_back(
        {cap_at, {op(object::object_list, 8, 0), op(object::forever, 0, 0), op(object::end_frame, 0, 0), op(object::forever_end, 0, 0)}});
    // The description: the hit by an attack, no values; its hit cylinder 120 wide and 150 high from
    // 100 below its place; no hurt cylinder.
    level.data.push_back({flyer_description, {touch::kind::hit, 100u << 24, 120u << 16 | 150u, 0}});
    // Every attack code answered with the flyer's own reaction (5: func_8031126C).
    level.data.push_back({flyer_responses, {0x05050505, 0x05050000}});
    level.data.push_back({0x80338CDC,
                          {f32_bits(nearest_limit), f32_bits(slow_rate), f32_bits(turn_factor), f32_bits(cruising_height),
                           f32_bits(leave_distance), f32_bits(leave_height)}});
    pelbo::Data points{0x80332CCC, {}};
    for (const auto& p : flyer_points) {
        for (float c : p) points.words.push_back(f32_bits(c));
    }
    level.data.push_back(points);
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> flyer_start(const std::filesystem::path&) {
    auto made = std::make_unique<FlyerChecks>();
    made->install();
    return made;
}

// --- the pair and their parent ----------------------------------------------------------------------

// The parent of func_8030EA9C and its two children, each running func_8030FFF8 with the parent as
// its +0x68. The parent's script starts it as its introduction would leave it: in its fight (state
// 3) with both children active (+0xF8 2), the children made by its script as its state 0 makes them
// (func_8030E3E0: the parameters -1 and 1, 500 to each side and 300 ahead, turned a quarter toward
// the middle) and starting in their state 1. (The introduction's exchange with Pelbo plays a view
// sequence of the game's image and waits for a dialog's answer.) The children's hit description is
// the image's (0x80332CA4): the test's gives the hit by an attack and three hits to spare. Their
// scripts enter no collision data (their collision distance +0x194 is 0): the data their states
// select lies in the game image's segment 7.
constexpr uint32_t parent_loop = 0x8030EA9C, pair_loop = 0x8030FFF8;
constexpr uint32_t child_at[2] = {0x5200, 0x5280}, pair_animations_at = 0x5100, pair_animation_at = 0x5180;
constexpr uint32_t pair_description = 0x80332CA4;
// Pelbo watches the fight from 800 beyond the parent (the parent's turns and the children's sweeps
// ask for him more than 400 beyond them); in `pair-hit` he stands beside child 1's home, in its front,
// and punches it while it steps.
constexpr int16_t parent_place[3] = {2700, 0, 200}, hit_parent_place[3] = {2700, 0, 580};

uint32_t half_bits(int32_t v) { return uint16_t(int16_t(v)); }

std::vector<uint32_t> parent_behaviour() {
    return {
        op(object::object_list, 8, 0),
        op(object::or_int, variable(0x8C), 0x2041),
        op(object::home, 0, 0),
        op(object::set_word, variable(0xF8), 0), 2,
        op(object::set_word, variable(0x14C), 0), 3,
        op(object::spawn_kept, 0, uint16_t(half_bits(-1))), 0, 0x13000000u | child_at[0],
        op(object::spawn_kept, 0, 1), 0, 0x13000000u | child_at[1],
        op(object::forever, 0, 0),
        op(object::native, 0, 0), parent_loop,
        op(object::forever_end, 0, 0),
    };
}

std::vector<uint32_t> child_behaviour(int32_t side) {
    return {
        op(object::object_list, 2, 0),
        op(object::or_int, variable(0x8C), 0x2041),
        op(object::add_float, variable(0xA0), uint16_t(half_bits(-500 * side))),
        op(object::add_float, variable(0xA8), 300),
        op(object::set_word, variable(0xD4), 0), uint32_t(-side * 0x4000),
        op(object::home, 0, 0),
        op(object::set_word, variable(0x120), 0), 0x13000000u | pair_animations_at,
        op(object::animation, 0, 0),
        op(object::set_float, variable(0x194), 0),
        op(object::set_word, variable(0x14C), 0), 1,
        op(object::forever, 0, 0),
        op(object::native, 0, 0), pair_loop,
        op(object::forever_end, 0, 0),
    };
}

// The children's data by state: the game address the segmented address of each names.
uint32_t segment_7(uint8_t* rdram, uint32_t offset) {
    return 0x80000000u | (load_u32(rdram, rec::global::segment_table + 4 * 7) + offset);
}
constexpr uint32_t rest_data = 0x028274, step_data = 0x0282F8;
constexpr uint32_t landing_sound = 0x50684081;

class PairChecks : public touch::Checks {
public:
    explicit PairChecks(bool hits)
        : Checks(hits ? "pair-hit" : "pair", hits ? std::vector<uint32_t>{touch::kind::hit} : std::vector<uint32_t>{}),
          hits_(hits) {
        hook_sounds(&sounds_);
    }

protected:
    void touched(uint8_t*, const touch::Dispatch& d) override {
        if (d.mask == touch::kind::hit && d.called && d.result != 0) contact_pass_ = d.pass;
    }
    void step(uint8_t* rdram, uint32_t pass) override {
        const uint32_t q = object_running(rdram, parent_at);
        if (q == 0) {
            if (pass > 1) report("the parent is not in the object pool");
            sounds_.clear();
            return;
        }
        const Parent p = Parent::read(rdram, q);
        hopped_.clear();

        if (p.turn < -1 || p.turn > 1) report("the parent's turn +0x100 is %d, not -1, 0 or 1", p.turn);
        for (int i = 0; i < 2; ++i) {
            const std::vector<uint32_t> kids = objects_running(rdram, child_at[i]);
            if (kids.size() != (gone_[i] ? 0u : 1u)) {
                if (was_[i].state == 15 && kids.empty()) {
                    // State 15 breaks the child up at the end of its animation.
                    gone_[i] = true;
                    ++broken_;
                    note("%s: pass %u: the child of side %d is broken up", scene_, pass, was_[i].side);
                } else if (pass > 1) {
                    report("%zu children of side %d in the pool", kids.size(), i == 0 ? -1 : 1);
                }
                continue;
            }
            if (gone_[i]) continue;
            const uint32_t k = kids[0];
            const Child c = Child::read(rdram, k);
            if (pass > 1 && load_u32(rdram, k + 0x68) != q) report("the child of side %d belongs to 0x%08X, not its parent", c.side, load_u32(rdram, k + 0x68));
            if (pass > 2) {
                ++in_state_[i];
                if (c.state != was_[i].state) transition(rdram, pass, k, i, c, p);
                else if (c.state == 10) formation(c);
            }
            if (c.state >= 0 && c.state < 16) ++seen_[c.state];
            // A landing from a fall (states 7 and 11, func_8030ECA8) asks for its sound.
            if (asked(k, landing_sound)) {
                ++landings_;
                if (c.state != 7 && c.state != 11) report("the child of side %d asked for the landing's sound in state %d", c.side, c.state);
            }
            was_[i] = c;
        }
        // Each child that lost its last hit takes one from the parent's count of active children.
        if (p.state != 3 || p.mode != 2 - int32_t(last_hits_)) {
            report("the parent left its fight: state %d with +0xF8 %d (%u children lost their last hit)", p.state, p.mode,
                   last_hits_);
        }
        // The hop's end: the parent marked with the parameter of the child that ended it (the last
        // of two in one pass), as a word (its state 3 and the children's states 1 and 5 read it so).
        if (!hopped_.empty() && p.marked != hopped_.front() && p.marked != hopped_.back()) {
            report("the hop of side %d ended with the parent's mark 0x%X, not the child's parameter", hopped_.back(), p.marked);
        }
        hopped_.clear();
        parent_ = p;
        sounds_.clear();
    }
    void done(uint8_t*, uint32_t) override {
        std::string states;
        for (int s = 1; s <= 15; ++s) {
            // The scene of the hits reaches the recoil and the break-up, the other the sweep and the
            // formation.
            const bool wanted = hits_ ? s <= 7 || s >= 12 : s <= 11;
            if (wanted && seen_[s] == 0) report("no child reached its state %d", s);
        }
        if (hits_ && (hits_taken_ != 2 || broken_ != 1)) {
            report("the children took %u hits and %u was broken up, not 2 hits and one broken up", hits_taken_, broken_);
        }
        if (landings_ == 0) report("no child landed from a fall");
        for (int s = 0; s < 16; ++s) states += " " + std::to_string(seen_[s]);
        note("%s: %u state changes checked, %u landings; passes by state:%s", scene_, transitions_, landings_, states.c_str());
    }

private:
    struct Parent {
        int32_t state = 0, mode = 0, turn = 0, phase = 0, marked = 0;
        float x = 0;
        static Parent read(uint8_t* rdram, uint32_t q) {
            return {s32_at(rdram, q + 0x14C), s32_at(rdram, q + 0xF8), s32_at(rdram, q + 0x100), s32_at(rdram, q + 0x104),
                    s32_at(rdram, q + 0x1AC), rec::object::pos_x::load(rdram, q)};
        }
    };
    struct Child {
        int32_t side = 0, state = -1, heading = 0, facing = 0, toward = 0, step = 0, count = 0, timer = 0, hits = 0;
        uint32_t data = 0, move = 0;
        float x = 0, y = 0, z = 0, hx = 0, hy = 0, hz = 0, speed = 0, gravity = 0;
        static Child read(uint8_t* rdram, uint32_t k) {
            Child c;
            c.side = s32_at(rdram, k + 0x144), c.state = s32_at(rdram, k + 0x14C), c.heading = s32_at(rdram, k + 0xC8);
            c.facing = s32_at(rdram, k + 0xD4), c.toward = s32_at(rdram, k + 0x160), c.step = s32_at(rdram, k + 0xF0);
            c.count = s32_at(rdram, k + 0xFC), c.timer = s32_at(rdram, k + 0x100), c.data = load_u32(rdram, k + 0x218);
            c.move = load_u32(rdram, k + 0xEC), c.hits = s32_at(rdram, k + 0x184);
            c.x = rec::object::pos_x::load(rdram, k), c.y = rec::object::pos_y::load(rdram, k), c.z = rec::object::pos_z::load(rdram, k);
            c.hx = f32_at(rdram, k + 0x164), c.hy = f32_at(rdram, k + 0x168), c.hz = f32_at(rdram, k + 0x16C);
            c.speed = f32_at(rdram, k + 0xB8), c.gravity = f32_at(rdram, k + 0xE4);
            return c;
        }
    };
    bool asked(uint32_t object, uint32_t code) const {
        for (const Sound& s : sounds_) {
            if (s.object == object && s.code == code) return true;
        }
        return false;
    }
    // In the formation (state 10) the child keeps its place from the parent's sway: its height is
    // its home's raised by the parent's +0x110 times 300, which the parent keeps from 0 to 1.
    void formation(const Child& c) {
        if (c.y < c.hy - 0.01f || c.y > c.hy + 300.01f) {
            report("in the formation the child of side %d is %.2f above its home, not 0 to 300", c.side, double(c.y - c.hy));
        }
    }
    void transition(uint8_t* rdram, uint32_t pass, uint32_t k, int i, const Child& c, const Parent& p) {
        ++transitions_;
        const Child& b = was_[i];
        const uint32_t in_state = in_state_[i];
        in_state_[i] = 0;
        const int from = b.state, to = c.state;
        note("pair: pass %u: the child of side %d goes from state %d to %d after %u passes at %.1f %.1f %.1f", pass, c.side,
             b.state, c.state, in_state, double(c.x), double(c.y), double(c.z));
        const float px = player::pos_x::load(rdram, player_record);
        auto bad = [&](const char* what) {
            report("the child of side %d went from state %d to %d after %u passes (%s): at %.1f %.1f %.1f home %.1f %.1f "
                   "%.1f, heading 0x%04X facing 0x%04X, speed %.2f gravity %.2f, +0xF0 %d +0xFC %d +0x100 %d, data 0x%08X; "
                   "the parent's turn %d phase %d mark 0x%X",
                   c.side, from, to, in_state, what, double(c.x), double(c.y), double(c.z), double(c.hx), double(c.hy),
                   double(c.hz), unsigned(uint16_t(c.heading)), unsigned(uint16_t(c.facing)), double(c.speed),
                   double(c.gravity), c.step, c.count, c.timer, c.data, p.turn, p.phase, p.marked);
        };
        if (from == 1 && to == 2) {
            // The other child's turn: this one marks the parent and steps.
            if (parent_.turn == 0 || parent_.turn == c.side || parent_.phase != 0) bad("not the other child's turn");
        } else if (from == 2 && to == 3) {
            if (p.marked != c.side || c.count != 2 || c.timer != 60 || c.data != segment_7(rdram, step_data) ||
                (parent_.mode == 2 && uint16_t(c.heading) != 0)) {
                bad("not marked, with 2 steps of 60, the steps' data and the heading 0 while both are active");
            }
        } else if (from == 3 && to == 4) {
            if (parent_.turn != 0 || c.step <= 2) bad("its steps ended while the turn is set or with +0xF0 at most 2");
        } else if (from == 4 && to == 1) {
            if (parent_.turn != 0 || p.marked != 0 || c.data != segment_7(rdram, rest_data)) {
                bad("back to waiting without the turn and the mark cleared and the resting data");
            }
        } else if (from == 4 && to == 5) {
            if (parent_.mode == 2 || p.turn != c.side) bad("not alone, or without taking the turn");
        } else if (from == 3 && (to == 12 || to == 15)) {
            // Hit from its front while it steps: it loses a hit, turns round and recoils (12), or
            // with its last hit gone takes one from the parent's count and breaks (15).
            const bool last = to == 15;
            if (contact_pass_ != pass - 1 && contact_pass_ != pass) bad("no hit of Pelbo's in this pass or the one before");
            // Its rise of the pass: 30 (50 with its last hit), less the gravity of its first step.
            const float rise = f32_at(rdram, k + 0xB0);
            if (!asked(k, 0x935A0081) || c.hits != b.hits - 1 || (last ? c.hits > 1 : c.hits <= 1) ||
                rise != (last ? 50.0f : 30.0f) + c.gravity || uint16_t(c.heading) != uint16_t(b.facing + 0x8000) ||
                c.gravity != -4.0f || c.step != 3 || (last && p.mode != parent_.mode - 1)) {
                report("the hit child of side %d: sound %s, hits %d -> %d, rising %.2f, heading 0x%04X (facing 0x%04X before), "
                       "gravity %.2f, +0xF0 %d, the parent's count %d -> %d; not the hit's sound, one hit less (%s), 30 up "
                       "(50 with its last) less its gravity -4, turned round from its facing, +0xF0 3",
                       c.side, asked(k, 0x935A0081) ? "asked" : "not asked", b.hits, c.hits, double(rise),
                       unsigned(uint16_t(c.heading)), unsigned(uint16_t(b.facing)), double(c.gravity), c.step, parent_.mode,
                       p.mode, last ? "its last" : "some left");
            }
            ++hits_taken_;
            if (last) ++last_hits_;
        } else if (from == 12 && to == 13) {
            if (c.data != segment_7(rdram, rest_data)) bad("not with the resting data");
        } else if (from == 13 && to == 14) {
        } else if (from == 14 && to == 5) {
            if (p.turn != c.side) bad("without taking the turn");
        } else if (from == 1 && (to == 6 || to == 8)) {
            // Its own turn: it chases Pelbo (6) or sweeps past him (8).
            const int32_t sweep = parent_.x < px ? -2048 : 2048;
            if (parent_.turn != c.side || (to == 6 && (c.heading != c.toward || c.gravity != 0.0f)) ||
                (to == 8 && (uint16_t(c.heading) != uint16_t(c.toward + sweep) || c.gravity != -4.0f))) {
                bad("not its turn, or not headed at Pelbo (6, gravity 0) or 2048 past him (8, gravity -4)");
            }
        } else if (from == 6 && to == 7) {
            if (c.speed != 0.0f || std::fabs(c.y - (c.hy + 300.0f)) > 0.01f) bad("not stopped 300 above its home");
        } else if (from == 7 && (to == 5 || to == 9)) {
            if ((c.move & 3) == 0 || in_state <= 20 || (to == 9 && c.heading != 0x4000 && c.heading != -0x4000)) {
                bad("not on the ground after 20 passes, or turning away by other than a quarter");
            }
        } else if (from == 8 && to == 9) {
            const int32_t away = c.x < player::pos_x::load(rdram, player_record) ? 0x4000 : -0x4000;
            if (c.speed != 0.0f || in_state <= 5 || (c.heading != away && c.heading != -away)) {
                bad("not stopped after 5 passes with a quarter turn");
            }
        } else if (from == 9 && to == 5) {
            if (c.speed != 0.0f) bad("not stopped");
        } else if (from == 5 && to == 1) {
            // Home: at its home point, facing 0, its turn handed back and its mark cleared.
            if (c.x != c.hx || c.z != c.hz || c.y != c.hy || uint16_t(c.facing) != 0 || p.marked == c.side) {
                bad("not at its home facing 0 with its mark cleared");
            }
        } else if (from == 1 && to == 10) {
            if (parent_.phase == 0 || parent_.phase == 1 || c.gravity != 0.0f) bad("not in the parent's phase, or with gravity");
        } else if (from == 10 && to == 11) {
            if (parent_.phase >= 0 && parent_.turn != c.side) bad("neither the parent's phase below 0 nor its turn");
        } else if (from == 11 && to == 5) {
            // The hop's end: the parent's phase 1, and the parent marked with this child's parameter
            // (the word its state 3 and the children's states 1 and 5 read).
            if (parent_.phase != 1) bad("not in the parent's phase 1");
            hopped_.push_back(c.side);
        } else {
            bad("a change its states do not make");
        }
    }
    std::vector<Sound> sounds_;
    Parent parent_;
    Child was_[2];
    uint32_t in_state_[2] = {}, seen_[16] = {}, transitions_ = 0, landings_ = 0;
    std::vector<int32_t> hopped_;
    bool hits_ = false, gone_[2] = {};
    uint32_t broken_ = 0, hits_taken_ = 0, contact_pass_ = 0, last_hits_ = 0;
};

Image pair_level(const int16_t (&place)[3]) {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra parent{parent_behaviour(), {place[0], place[1], place[2]}};
    parent.at = parent_at;
    level.extra.push_back(parent);
    level.object_words.push_back({child_at[0], child_behaviour(-1)});
    level.object_words.push_back({child_at[1], child_behaviour(1)});
    put_animations(level, pair_animations_at, pair_animation_at);
    // The hit by an attack, three hits to spare; a hit cylinder 150 wide and 200 high.
    level.data.push_back({pair_description, {touch::kind::hit, 3u << 8, 150u << 16 | 200u, 0}});
    return pelbo::image(level);
}

Image pair_image() { return pair_level(parent_place); }
Image pair_hit_image() { return pair_level(hit_parent_place); }

std::unique_ptr<SceneChecks> pair_hit_start(const std::filesystem::path&) {
    auto made = std::make_unique<PairChecks>(true);
    made->install();
    return made;
}

std::unique_ptr<SceneChecks> pair_start(const std::filesystem::path&) {
    auto made = std::make_unique<PairChecks>(false);
    made->install();
    return made;
}

// --- the pair's start -----------------------------------------------------------------------------

// The parent of func_8030EA9C from its own start: in its first frame its state 0 makes the two
// children (func_8030E3E0: the script the game names, 0x130052D0, the test's; parameters -1 and 1,
// 500 to each side and 300 ahead, +0xD4 turned by a quarter against the parameter); when Pelbo comes
// within 500 it wakes (state 1, its sound), each child's state 0 then slides it home and at its
// animation's end adds one to the parent's count of active children (+0xF8) and waits in state 1
// with its resting data; with both active the parent starts its exchange with Pelbo (state 2). That
// exchange plays the view sequence 162, whose entries the image holds: the test's is the step that
// ends a sequence, so the exchange, which waits for the sequence's answer, goes on asking.
constexpr int16_t start_parent_place[3] = {2000, 0, 1600};
constexpr uint32_t wake_sound = 0x506D0081;

std::vector<uint32_t> made_child_behaviour() {
    return {
        op(object::object_list, 2, 0),
        op(object::or_int, variable(0x8C), 0x2041),
        op(object::home, 0, 0),
        op(object::set_word, variable(0x120), 0), 0x13000000u | pair_animations_at,
        op(object::animation, 0, 0),
        op(object::set_float, variable(0x194), 0),
        op(object::forever, 0, 0),
        op(object::native, 0, 0), pair_loop,
        op(object::forever_end, 0, 0),
    };
}

std::vector<uint32_t> starting_parent_behaviour() {
    return {
        op(object::object_list, 8, 0),
        op(object::or_int, variable(0x8C), 0x2041),
        op(object::home, 0, 0),
        op(object::forever, 0, 0),
        op(object::native, 0, 0), parent_loop,
        op(object::forever_end, 0, 0),
    };
}

class StartChecks : public touch::Checks {
public:
    StartChecks() : Checks("pair-start", {}) { hook_sounds(&sounds_); }

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const uint32_t q = object_running(rdram, parent_at);
        if (q == 0) {
            report("the parent is not in the object pool");
            sounds_.clear();
            return;
        }
        const int32_t state = s32_at(rdram, q + 0x14C), count = s32_at(rdram, q + 0xF8);
        const std::vector<uint32_t> kids = objects_running(rdram, made_child_at);
        if (pass == 1) {
            // The first frame's children: beside the parent, each with its side and the parent.
            const float qx = rec::object::pos_x::load(rdram, q), qz = rec::object::pos_z::load(rdram, q);
            int sides = 0;
            for (uint32_t k : kids) {
                const int32_t side = s32_at(rdram, k + 0x144);
                if (load_u32(rdram, k + 0x68) != q || rec::object::pos_x::load(rdram, k) != qx - 500.0f * float(side) ||
                    rec::object::pos_z::load(rdram, k) != qz + 300.0f || int32_t(load_u32(rdram, k + 0xD4)) != -side * 0x4000) {
                    report("the parent made its child of side %d at %.1f %.1f facing 0x%X, not 500 to that side and 300 "
                           "ahead, a quarter turned, its own",
                           side, double(rec::object::pos_x::load(rdram, k)), double(rec::object::pos_z::load(rdram, k)),
                           load_u32(rdram, k + 0xD4));
                }
                sides += side == -1 ? 1 : side == 1 ? 2 : 4;
            }
            if (kids.size() != 2 || sides != 3) report("the parent made %zu children (sides %d), not one of each side", kids.size(), sides);
        }
        for (uint32_t k : kids) {
            const int32_t side = s32_at(rdram, k + 0x144), st = s32_at(rdram, k + 0x14C);
            const int i = side < 0 ? 0 : 1;
            if (st != child_[i] && pass > 1) {
                note("pair-start: pass %u: the child of side %d goes from state %d to %d", pass, side, child_[i], st);
                if (child_[i] == 0 && st == 1) {
                    ++active_;
                    if (count != count_ + 1 || load_u32(rdram, k + 0x218) != segment_7(rdram, rest_data) || state_ == 0) {
                        report("the child of side %d became active with the parent's count %d -> %d and the data 0x%08X "
                               "(the parent in state %d), not one more, the resting data and the parent awake",
                               side, count_, count, load_u32(rdram, k + 0x218), state_);
                    }
                } else {
                    report("the child of side %d went from state %d to %d before the parent's fight", side, child_[i], st);
                }
            }
            child_[i] = st;
        }
        if (state != state_ && pass > 1) {
            note("pair-start: pass %u: the parent goes from state %d to %d (+0xF8 %d)", pass, state_, state, count);
            if (state_ == 0 && state == 1) {
                woke_ = pass;
                if (f32_at(rdram, q + 0x15C) >= 500.0f + 30.0f || !asked(q, wake_sound)) {
                    report("the parent woke with Pelbo %.1f away (its sound %s), not within 500 with the sound 0x%08X",
                           double(f32_at(rdram, q + 0x15C)), asked(q, wake_sound) ? "asked" : "not asked", wake_sound);
                }
            } else if (state_ == 1 && state == 2) {
                exchange_ = pass;
                if (count != 2) report("the parent started its exchange with +0xF8 %d, not both children active", count);
            } else {
                report("the parent went from state %d to %d", state_, state);
            }
        }
        state_ = state, count_ = count;
        sounds_.clear();
    }
    void done(uint8_t*, uint32_t) override {
        if (woke_ == 0) report("the parent never woke");
        if (active_ != 2) report("%u children became active, not 2", active_);
        if (exchange_ == 0) report("the parent never started its exchange");
        note("pair-start: woke in pass %u, %u children active, the exchange from pass %u", woke_, active_, exchange_);
    }

private:
    bool asked(uint32_t object, uint32_t code) const {
        for (const Sound& s : sounds_) {
            if (s.object == object && s.code == code) return true;
        }
        return false;
    }
    std::vector<Sound> sounds_;
    int32_t state_ = 0, count_ = 0, child_[2] = {0, 0};
    uint32_t woke_ = 0, active_ = 0, exchange_ = 0;
};

} // namespace

pelbo::Level pair_start_level() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra parent{starting_parent_behaviour(), {start_parent_place[0], start_parent_place[1], start_parent_place[2]}};
    parent.at = parent_at;
    level.extra.push_back(parent);
    level.object_words.push_back({made_child_at, made_child_behaviour()});
    put_animations(level, pair_animations_at, pair_animation_at);
    level.data.push_back({pair_description, {touch::kind::hit, 3u << 8, 150u << 16 | 200u, 0}});
    return level;
}

namespace {

Image pair_start_image() {
    pelbo::Level level = pair_start_level();
    // The view sequence 162 (its entries at 0x8032F7D4): the step that ends a sequence.
    level.data.push_back({talk_entries, {0x802962F0, 0}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> pair_start_start(const std::filesystem::path&) {
    auto made = std::make_unique<StartChecks>();
    made->install();
    return made;
}

// --- the asker -------------------------------------------------------------------------------------

// The object of func_80312070 (18.165): from its state 0 (func_80311954), once Pelbo is within 400
// and not below it, it asks him its message (state 1, func_803119E4: the message step func_802F97BC
// with the number of its parameter's row of the image's table 0x80332CF0, the test's 120), whose
// exchange turns it toward him by at most 2048 a frame and plays the view sequence 163 (its entries
// those of 162, at 0x8032F7D4: the test's, the step that ends a sequence), so the exchange goes on
// asking for the answer; it takes no other state. Its row of the image's table 0x80332CF8 (the
// test's) gives its push-out radius 100 within a height of 200.
constexpr uint32_t asker_loop = 0x80312070;
constexpr int16_t asker_place[3] = {2300, 0, 1000};
constexpr uint32_t sequence_link = 0x8032DF24, sequence_parameter = 0x8033C690;

class AskerChecks : public touch::Checks {
public:
    AskerChecks() : Checks("asker", {}) {}

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const uint32_t o = object_running(rdram, asker_at);
        if (o == 0) {
            report("the asker is not in the object pool");
            return;
        }
        const int32_t state = s32_at(rdram, o + 0x14C);
        const int32_t yaw = s32_at(rdram, o + 0xC8), toward = s32_at(rdram, o + 0x160);
        const float dx = player::pos_x::load(rdram, player_record) - rec::object::pos_x::load(rdram, o),
                    dz = player::pos_z::load(rdram, player_record) - rec::object::pos_z::load(rdram, o);
        if (state != state_ && pass > 1) {
            note("asker: pass %u: state %d -> %d with Pelbo %.1f away", pass, state_, state, double(std::hypot(dx, dz)));
            if (state_ != 0 || state != 1) report("the asker went from state %d to %d", state_, state);
            else if (std::hypot(dx, dz) > 400.0f || player::pos_y::load(rdram, player_record) < rec::object::pos_y::load(rdram, o)) {
                report("the asker asked with Pelbo %.1f away and %.1f below, not within 400 and not below", double(std::hypot(dx, dz)),
                       double(rec::object::pos_y::load(rdram, o) - player::pos_y::load(rdram, player_record)));
            } else {
                asked_ = pass;
            }
        }
        // The exchange asks for the view sequence linked to the asker (0x8032DF24) with its message
        // number as the request's parameter (the s16 0x8033C690).
        if (state == 1 && load_u32(rdram, sequence_link) == o && s16_at(rdram, sequence_parameter) == asked_message) {
            linked_ = true;
        }
        // Asking, it turns toward Pelbo by at most 2048 a frame until it faces him.
        if (state == 1 && state_ == 1) {
            const int16_t before = int16_t(toward_ - yaw_), after = int16_t(toward - yaw);
            const int32_t b = before, a = after;
            const bool turned = std::abs(b) <= 2048 ? a == 0 : a == (b > 0 ? b - 2048 : b + 2048);
            if (!turned && toward == toward_) {
                report("asking, the asker turned from 0x%04X to 0x%04X toward 0x%04X, not by at most 2048 toward Pelbo",
                       unsigned(uint16_t(yaw_)), unsigned(uint16_t(yaw)), unsigned(uint16_t(toward)));
            }
            if (after == 0) facing_ = true;
        }
        state_ = state, yaw_ = yaw, toward_ = toward;
    }
    void done(uint8_t*, uint32_t) override {
        if (asked_ == 0) report("the asker never asked Pelbo");
        if (!facing_) report("the asker never faced Pelbo");
        if (!linked_) report("the asker's exchange never asked for the sequence linked to it with its message %d", asked_message);
        note("asker: asked from pass %u, facing him: %s", asked_, facing_ ? "yes" : "no");
    }

private:
    int32_t state_ = 0, yaw_ = 0, toward_ = 0;
    uint32_t asked_ = 0;
    bool facing_ = false, linked_ = false;
};

} // namespace

pelbo::Level asker_level() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra asker{{op(object::object_list, 8, 0), op(object::or_int, variable(0x8C), 0x2041), op(object::home, 0, 0),
                        op(object::forever, 0, 0), op(object::native, 0, 0), asker_loop, op(object::forever_end, 0, 0)},
                       {asker_place[0], asker_place[1], asker_place[2]}};
    asker.at = asker_at;
    level.extra.push_back(asker);
    // Row 0 of 0x80332CF0 (its message number at +0x0A) overlaps row 0 of 0x80332CF8 (its radius
    // and height at +4 and +8).
    level.data.push_back({0x80332CF8, {uint32_t(uint16_t(asked_message)), f32_bits(100.0f), f32_bits(200.0f)}});
    // The image's distance below which the asking test looks at Pelbo at all (0x80337830).
    level.data.push_back({0x80337830, {f32_bits(1500.0f)}});
    return level;
}

namespace {

Image asker_image() {
    pelbo::Level level = asker_level();
    level.data.push_back({talk_entries, {0x802962F0, 0}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> asker_start(const std::filesystem::path&) {
    auto made = std::make_unique<AskerChecks>();
    made->install();
    return made;
}

} // namespace

const SceneEntry& pair_scene() {
    static const SceneEntry entry{"pair", pair_image, fn::func_8029D690, pair_start};
    return entry;
}

const SceneEntry& pair_hit_scene() {
    static const SceneEntry entry{"pair-hit", pair_hit_image, fn::func_8029D690, pair_hit_start};
    return entry;
}

const SceneEntry& pair_start_scene() {
    static const SceneEntry entry{"pair-start", pair_start_image, fn::func_8029D690, pair_start_start};
    return entry;
}

const SceneEntry& asker_scene() {
    static const SceneEntry entry{"asker", asker_image, fn::func_8029D690, asker_start};
    return entry;
}

const SceneEntry& flyer_scene() {
    static const SceneEntry entry{"flyer", flyer_image, fn::func_8029D690, flyer_start};
    return entry;
}

} // namespace gvda::boot::states
