#include "scene_actions3.h"

#include <bit>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::actions3 {

namespace {

namespace rec = gvda::records;
namespace player = gvda::records::player;
using velkor::load_u16;
using velkor::load_u32;
using namespace words;

constexpr uint32_t player_record = player::address;

// The actions of the submerged group the scenes take Pelbo through, by their codes.
namespace act {
enum : uint32_t {
    idle = 0x380022C0, idle_held = 0x380022C1, stroke_end = 0x300022C2, stroke_end_held = 0x300022C3,
    stroke = 0x300024D0, glide = 0x300024D1, kick = 0x300024D2, stroke_held = 0x300024D3, glide_held = 0x300024D4,
    kick_held = 0x300024D5, shell_kick = 0x300024D6, throw_ = 0x300024E0, punch = 0x300024E1,
    knocked_front = 0x300222C5, knocked_back = 0x300222C6, drowning = 0x300032C4, dead = 0x300032C7,
    metal_stand = 0x080042F0, metal_stand_held = 0x080042F1, metal_walk = 0x000044F2, metal_walk_held = 0x000044F3,
    metal_jump = 0x000044F8, metal_jump_held = 0x000044F9, metal_jump_land = 0x000044FA,
    metal_jump_land_held = 0x000044FB, metal_fall = 0x000042F4, metal_fall_held = 0x000042F5,
    metal_fall_land = 0x000042F6, metal_fall_land_held = 0x000042F7,
};
} // namespace act

bool one_of(uint32_t a, std::initializer_list<uint32_t> set) {
    for (uint32_t x : set) {
        if (a == x) return true;
    }
    return false;
}
// The actions of the bottom, which Pelbo's cap (his flags' 0x4) keeps him in; every other action
// of the group leaves for them at once while it is on.
bool metal(uint32_t a) { return (a & 0x0FFFF000) == 0x00004000 || (a & 0xFFFFFFF0u) == 0x080042F0; }
bool submerged(uint32_t a) { return (a & 0x1C0) == 0x0C0; }
// The actions whose handlers test the cap first (the punch, the throw, the shell's kick and the
// knock-backs do not).
bool tests_cap(uint32_t a) {
    return metal(a) || one_of(a, {act::idle, act::idle_held, act::stroke_end, act::stroke_end_held, act::stroke,
                                  act::glide, act::kick, act::stroke_held, act::glide_held, act::kick_held});
}
// The group's actions that carry an object, and those that carry none.
bool holding(uint32_t a) {
    return one_of(a, {act::idle_held, act::stroke_end_held, act::stroke_held, act::glide_held, act::kick_held,
                      act::shell_kick, act::metal_stand_held, act::metal_walk_held, act::metal_jump_held,
                      act::metal_jump_land_held, act::metal_fall_held, act::metal_fall_land_held});
}
bool empty_handed(uint32_t a) {
    return one_of(a, {act::idle, act::stroke_end, act::stroke, act::glide, act::kick, act::metal_stand, act::metal_walk,
                      act::metal_jump, act::metal_jump_land, act::metal_fall, act::metal_fall_land});
}

bool knocked(uint32_t a) { return a == act::knocked_front || a == act::knocked_back; }

float sine(uint8_t* rdram, uint16_t angle) {
    return std::bit_cast<float>(load_u32(rdram, rec::sine_table + 4u * (angle >> 4)));
}
float cosine(uint8_t* rdram, uint16_t angle) {
    return std::bit_cast<float>(load_u32(rdram, rec::cosine_table + 4u * (angle >> 4)));
}

// Pelbo's state at the end of a pass, as the checks compare it with the pass before.
struct Seen {
    uint32_t action = 0, flags = 0, held = 0, floor = 0;
    uint16_t timer = 0;
    float x = 0, y = 0, z = 0, vx = 0, vy = 0, vz = 0, speed = 0, floor_y = 0;
    int16_t yaw = 0, health = 0;
    static Seen read(uint8_t* rdram) {
        const uint32_t r = player_record;
        Seen s;
        s.action = player::action::load(rdram, r), s.flags = player::state_flags::load(rdram, r);
        s.held = player::held_object::load(rdram, r), s.floor = player::floor::load(rdram, r);
        s.timer = player::action_timer::load(rdram, r);
        s.x = player::pos_x::load(rdram, r), s.y = player::pos_y::load(rdram, r), s.z = player::pos_z::load(rdram, r);
        s.vx = player::vel_x::load(rdram, r), s.vy = player::vel_y::load(rdram, r), s.vz = player::vel_z::load(rdram, r);
        s.speed = player::forward_speed::load(rdram, r), s.floor_y = player::floor_height::load(rdram, r);
        s.yaw = player::facing_yaw::load(rdram, r), s.health = player::display_value::load(rdram, r);
        return s;
    }
};

// The relations every water scene holds Pelbo to at the end of each pass, and the actions each
// scene must show (`route`, in order): what the group's handlers leave, as the player sees it.
class WaterChecks : public touch::Checks {
public:
    WaterChecks(const char* scene, std::vector<uint32_t> kinds, std::vector<uint32_t> route)
        : Checks(scene, std::move(kinds)), route_(std::move(route)) {}

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const Seen now = Seen::read(rdram);
        const uint32_t a = now.action, before = was_.action;
        if (a != before) {
            note("%s: pass %u: Pelbo 0x%08X -> 0x%08X at %.1f %.1f %.1f (flags 0x%08X, held 0x%08X, health 0x%X)", scene_,
                 pass, before, a, double(now.x), double(now.y), double(now.z), now.flags, now.held, now.health);
            if (next_ < route_.size() && a == route_[next_]) ++next_;
        }
        if (pass > 1) relations(rdram, pass, now);
        was_ = now;
    }
    void done(uint8_t*, uint32_t) override {
        if (next_ < route_.size()) {
            report("Pelbo's route stopped before 0x%08X (step %zu of %zu)", route_[next_], next_ + 1, route_.size());
        }
    }
    /// The scene's own relations, after the shared ones.
    virtual void more(uint8_t* rdram, uint32_t pass, const Seen& now, const Seen& was) {
        (void)rdram, (void)pass, (void)now, (void)was;
    }
    uint32_t object_script(uint8_t* rdram, uint32_t offset) const {
        const uint32_t base = load_u32(rdram, rec::global::segment_table + 4 * uint32_t(pelbo::objects_segment));
        return 0x80000000u | (base + offset);
    }

private:
    void relations(uint8_t* rdram, uint32_t pass, const Seen& now) {
        const Seen& was = was_;
        const uint32_t a = now.action;
        const bool capped = (now.flags & 0x4) != 0;
        // The cap sinks him: with it on, an action of the group that tests it does not last a second
        // pass unless it is the bottom's, without it none of the bottom's does.
        if (a == was.action && tests_cap(a) && metal(a) != capped && metal(a) != ((was.flags & 0x4) != 0)) {
            report("Pelbo in 0x%08X for a second pass with his flags 0x%08X", a, now.flags);
        }
        // An object in hand in the actions that carry one, none in the others.
        if ((holding(a) && now.held == 0) || (empty_handed(a) && now.held != 0)) {
            report("Pelbo in 0x%08X holds 0x%08X", a, now.held);
        }
        // The carried stroke turns into the kick on its 17th frame.
        if (a == act::kick_held && was.action == act::stroke_held && was.timer != 16) {
            report("the carried stroke turned into the kick after frame %u, not 16", was.timer);
        }
        // Landings on the bottom: at the floor's height.
        if (a != was.action && one_of(a, {act::metal_fall_land, act::metal_fall_land_held, act::metal_jump_land,
                                          act::metal_jump_land_held}) && now.y != now.floor_y) {
            report("Pelbo landed (0x%08X) at %.3f, not on the floor at %.3f", a, double(now.y), double(now.floor_y));
        }
        // Walking on the bottom: the speed, at most 32, along his facing, no vertical speed.
        if (a == was.action && one_of(a, {act::metal_walk, act::metal_walk_held})) {
            const uint16_t yaw = uint16_t(now.yaw);
            const float vx = now.speed * sine(rdram, yaw), vz = now.speed * cosine(rdram, yaw);
            if (now.speed > 32.0f || now.vx != vx || now.vz != vz || now.vy != 0.0f) {
                report("walking on the bottom at %.3f with the velocity %.3f %.3f %.3f, not %.3f 0 %.3f", double(now.speed),
                       double(now.vx), double(now.vy), double(now.vz), double(vx), double(vz));
            }
            if (now.speed > 0.0f) ++walked_;
        }
        // A jump on the bottom falls back at the image's rate (2.0 a pass, to -16).
        if (a == was.action && one_of(a, {act::metal_jump, act::metal_jump_held})) {
            const float vy = std::max(was.vy - 2.0f, -16.0f);
            if (now.vy != vy) report("jumping on the bottom, the vertical speed went from %.3f to %.3f, not %.3f",
                                     double(was.vy), double(now.vy), double(vy));
            top_ = std::max(top_, now.y);
        }
        // A knock-back ends with its animation: into the swim, or with his health below 0x100 into
        // his death.
        if (knocked(was.action) && a != was.action) {
            const uint32_t want = now.health < 0x100 ? act::dead : act::idle;
            if (a != want) report("the knock-back ended with the health 0x%X in 0x%08X, not 0x%08X", now.health, a, want);
        }
        more(rdram, pass, now, was);
    }

protected:
    Seen was_;
    uint32_t walked_ = 0; // passes walking on the bottom
    float top_ = -1e9f;   // the highest point of the jumps on the bottom

private:
    std::vector<uint32_t> route_;
    size_t next_ = 0;
};

constexpr uint32_t carried_object = 0x802AA97C, carried_descriptor = 0x803301C0;
constexpr uint32_t metal_cap_script = 0x3DD8, shell_script = 0x0708;

pelbo::Extra carried(int16_t x, int16_t y, int16_t z, uint32_t at = 0) {
    touch::Touchable t{touch::kind::grab};
    t.object_flags = 0x400;
    t.routine = carried_object;
    pelbo::Extra e = touch::placed(t, x, z, y);
    e.at = at;
    return e;
}

pelbo::Extra metal_cap(int16_t x, int16_t y, int16_t z) {
    pelbo::Extra e = touch::placed({touch::kind::cap, 0, 0, 60, 200}, x, z, y);
    e.at = metal_cap_script;
    return e;
}


// The fall rate of the actions that sink Pelbo (0x803366B4), the image's: the test's own.
const pelbo::Data metal_gravity{0x803366B4, {f32_bits(2.0f)}};
const pelbo::Data walk_constants{0x80336E48, {f32_bits(1.0f), f32_bits(1.0f), f32_bits(0.0f), f32_bits(0.5f), f32_bits(0.8f)}};

Image carry_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    level.data.push_back({carried_descriptor, {touch::kind::grab, 0, 80u << 16 | 600u, 0}});
    level.data.push_back(walk_constants);
    level.extra = {carried(-170, -670, 2172), carried(-1000, -850, 2197, shell_script), metal_cap(-1600, -700, 2223)};
    level.data.push_back(metal_gravity);
    return pelbo::image(level);
}

// Pelbo swims into the water, punches beside an object (the game's carried object) and takes it,
// swims with it (the carried stroke, kick and glide) and throws it with B; punches beside the shell
// (its script where the game names it), which he rides kicking and throws; swims into the cap that
// sinks him (kind 4, his flags' 0x4, its timer 600): he falls to the bottom, lands, stands, walks,
// jumps and lands there, and swims again once the cap's timer has run out.
class CarryChecks : public WaterChecks {
public:
    CarryChecks()
        : WaterChecks("water_carry", {touch::kind::grab, touch::kind::cap},
                      {act::idle, act::punch, act::stroke_end_held, act::idle_held, act::stroke_held, act::kick_held,
                       act::glide_held, act::stroke_end_held, act::idle_held, act::throw_, act::idle, act::stroke,
                       act::punch, act::shell_kick, act::throw_, act::idle, act::metal_fall, act::metal_fall_land,
                       act::metal_stand, act::metal_walk, act::metal_jump, act::metal_jump_land, act::metal_stand,
                       act::idle}) {}

protected:
    void more(uint8_t* rdram, uint32_t pass, const Seen& now, const Seen& was) override {
        // The punch's pick-up: the shell starts its kick, any other object the carried swim.
        if (was.action == act::punch && now.action != act::punch) {
            const bool shell = now.held != 0 && load_u32(rdram, now.held + 0x20C) == object_script(rdram, shell_script);
            if (now.action != (shell ? act::shell_kick : act::stroke_end_held)) {
                report("the water punch took 0x%08X (the shell: %d) and left Pelbo in 0x%08X", now.held, shell, now.action);
            }
            if (shell) ++shells_;
        }
        // The cap: his flags gain 0x4 and its timer.
        if ((now.flags & 0x4) != 0 && (was.flags & 0x4) == 0) {
            capped_ = pass;
            // Its timer, counted down once in the pass that gave it.
            const uint16_t timer = player::timer::load(rdram, player_record);
            if (timer != cap_time - 1) report("the cap's timer is %u, not %u", timer, cap_time - 1);
        }
        if ((now.flags & 0x4) == 0 && (was.flags & 0x4) != 0) uncapped_ = pass;
    }
    void done(uint8_t* rdram, uint32_t passes) override {
        WaterChecks::done(rdram, passes);
        if (shells_ == 0) report("Pelbo never took the shell");
        if (walked_ == 0) report("Pelbo never walked on the bottom");
        if (top_ >= float(pelbo::geometry::water_height - 100)) {
            report("the jump on the bottom rose to %.3f, out of the water", double(top_));
        }
        if (capped_ == 0 || uncapped_ == 0 || uncapped_ - capped_ < cap_time - 1 || uncapped_ - capped_ > cap_time + 1) {
            report("the cap sank Pelbo from pass %u to pass %u, not for its %u frames", capped_, uncapped_, cap_time);
        }
        note("water_carry: the cap from pass %u to %u, walked %u passes on the bottom, jumped to %.1f", capped_,
             uncapped_, walked_, double(top_));
    }

private:
    static constexpr uint16_t cap_time = 600;
    uint32_t shells_ = 0, capped_ = 0, uncapped_ = 0;
};

// The same pick-up, then the cap while he swims with the object: the bottom's carrying actions (he
// falls, lands, stands, walks and jumps there holding it) until the cap's timer runs out, when he
// swims holding it again and throws it.
class MetalCarryChecks : public WaterChecks {
public:
    MetalCarryChecks()
        : WaterChecks("water_metal_carry", {touch::kind::grab, touch::kind::cap},
                      {act::idle, act::punch, act::stroke_end_held, act::idle_held, act::stroke_held,
                       act::metal_fall_held, act::metal_fall_land_held, act::metal_stand_held, act::metal_walk_held,
                       act::metal_jump_held, act::metal_jump_land_held, act::metal_stand_held, act::idle_held,
                       act::throw_, act::idle}) {}

protected:
    void done(uint8_t* rdram, uint32_t passes) override {
        WaterChecks::done(rdram, passes);
        if (walked_ == 0) report("Pelbo never walked on the bottom");
        note("water_metal_carry: walked %u passes on the bottom, jumped to %.1f", walked_, double(top_));
    }
};

Image metal_carry_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    level.data.push_back({carried_descriptor, {touch::kind::grab, 0, 80u << 16 | 600u, 0}});
    level.data.push_back(walk_constants);
    level.data.push_back(metal_gravity);
    level.extra = {carried(-170, -670, 2172), metal_cap(-750, -700, 2192)};
    return pelbo::image(level);
}

// Pelbo's knock-backs by where the object that hurts him lies and by the damage, the image's tables
// (0x8032DA48: the object behind him, 0x8032DA6C: in front; rows on the ground, in the air and in
// the water, columns small, medium and large): the test's give the water's row the group's two
// knock-backs (0x300222C6 from behind, 0x300222C5 from the front); no scene hurts him elsewhere.
const pelbo::Data water_knock_backs[] = {
    {0x8032DA48, {0, 0, 0, 0, 0, 0, act::knocked_back, act::knocked_back, act::knocked_back}},
    {0x8032DA6C, {0, 0, 0, 0, 0, 0, act::knocked_front, act::knocked_front, act::knocked_front}},
};

pelbo::Extra hurting(uint32_t value, int16_t x, int16_t y, int16_t z) {
    return touch::placed({touch::kind::damage, value, 0, 100, 300}, x, z, y);
}

Image hurt_level(std::vector<pelbo::Extra> objects) {
    pelbo::Level level;
    level.data.push_back(touch::table());
    for (const pelbo::Data& d : water_knock_backs) level.data.push_back(d);
    level.extra = std::move(objects);
    return pelbo::image(level);
}

// Hurt twice from the front under water: each knock-back (0x300222C5) ends when its animation does;
// after the first he swims again, after the second, with his health below 0x100, he dies (0x300032C7).
class KnockedChecks : public WaterChecks {
public:
    KnockedChecks()
        : WaterChecks("water_knocked", {touch::kind::damage},
                      {act::idle, act::knocked_front, act::idle, act::knocked_front, act::dead}) {}

};

Image knocked_image() { return hurt_level({hurting(6, -1000, -830, 2176), hurting(6, -880, -1000, 2180)}); }

// Hurt once from the front under water (0x300222C5), by so much that his health runs out after the
// knock-back: below 0x100 he drowns (0x300032C4).
class DrownChecks : public WaterChecks {
public:
    DrownChecks()
        : WaterChecks("water_drown", {touch::kind::damage},
                      {act::knocked_front, act::idle, act::drowning}) {}

protected:
    void more(uint8_t*, uint32_t, const Seen& now, const Seen& was) override {
        if (now.action == act::drowning && was.action != act::drowning && was.health >= 0x100 && now.health >= 0x100) {
            report("Pelbo drowns with the health 0x%X", now.health);
        }
        if (submerged(now.action) && now.action != act::drowning && !knocked(now.action) && now.health < 0x100 &&
            was.health < 0x100 && submerged(was.action) && !knocked(was.action)) {
            report("Pelbo in 0x%08X with the health 0x%X for a second pass", now.action, now.health);
        }
    }
};

Image drown_image() { return hurt_level({hurting(8, -1000, -830, 2176)}); }

// A whirl under water (kind 0x200) in Pelbo's way: it catches him (0x300222E3) and its step pulls
// him round and in, each pass to the distance the routine gives for the distance of the pass before
// (16 within 28; d + d / 32 - 12 below 256; d - 4 beyond), at the whirl's height plus his height
// above it (the object's +0x110, which falls by his vertical speed to 0), facing away from it; at
// its centre it asks for the level's warp of its kind (0x12) on its 17th pass there.
class WhirlChecks : public WaterChecks {
public:
    WhirlChecks() : WaterChecks("water_whirl", {touch::kind::whirl}, {act::idle, act::stroke, whirled}) {}

protected:
    void touched(uint8_t*, const touch::Dispatch& d) override {
        if (d.mask == touch::kind::whirl && whirl_ == 0) whirl_ = d.object;
    }
    void more(uint8_t* rdram, uint32_t pass, const Seen& now, const Seen& was) override {
        if (whirl_ == 0 || now.action != whirled) return;
        const float ox = rec::object::pos_x::load(rdram, whirl_), oy = rec::object::pos_y::load(rdram, whirl_),
                    oz = rec::object::pos_z::load(rdram, whirl_);
        const uint32_t body = player::object::load(rdram, player_record);
        const float above = std::bit_cast<float>(load_u32(rdram, body + 0x110));
        const float d = std::hypot(now.x - ox, now.z - oz);
        if (was.action == whirled) {
            const float before = std::hypot(was.x - ox, was.z - oz);
            const float r = before <= 28.0f ? 16.0f : before < 256.0f ? before + before * 0.03125f - 12.0f : before - 4.0f;
            if (std::fabs(d - r) > 0.01f) {
                report("the whirl pulled Pelbo from %.3f to %.3f of its centre, not to %.3f", double(before), double(d), double(r));
            }
            ++pulled_;
            if (d < 16.1f) ++centred_;
        }
        if (now.y != oy + above || above < 0.0f) {
            report("Pelbo in the whirl at the height %.3f, not the whirl's %.3f and his %.3f above it", double(now.y),
                   double(oy), double(above));
        }
        (void)pass;
    }
    void done(uint8_t* rdram, uint32_t passes) override {
        WaterChecks::done(rdram, passes);
        if (pulled_ < 20) report("the whirl pulled Pelbo in %u passes, not 20 or more", pulled_);
        if (centred_ == 0) report("the whirl never brought Pelbo to its centre");
        note("water_whirl: pulled in %u passes, %u of them at its centre", pulled_, centred_);
    }

private:
    static constexpr uint32_t whirled = 0x300222E3;
    uint32_t whirl_ = 0, pulled_ = 0, centred_ = 0;
};

Image whirl_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    level.extra = {touch::placed({touch::kind::whirl, 0, 0, 100, 400}, -400, 2176, -900)};
    touch::warps_home(level, 2500, 2000);
    return pelbo::image(level);
}

template <class Scene>
std::unique_ptr<SceneChecks> start(const std::filesystem::path&) {
    auto made = std::make_unique<Scene>();
    made->install();
    return made;
}

} // namespace

const std::vector<SceneEntry>& scenes() {
    static const std::vector<SceneEntry> all = {
        {"water_carry", carry_image, fn::func_8029D690, start<CarryChecks>},
        {"water_metal_carry", metal_carry_image, fn::func_8029D690, start<MetalCarryChecks>},
        {"water_knocked", knocked_image, fn::func_8029D690, start<KnockedChecks>},
        {"water_drown", drown_image, fn::func_8029D690, start<DrownChecks>},
        {"water_whirl", whirl_image, fn::func_8029D690, start<WhirlChecks>, true},
    };
    return all;
}

} // namespace gvda::boot::actions3
