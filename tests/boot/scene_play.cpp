#include "scene_play.h"

#include <algorithm>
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

namespace gvda::boot::play {

namespace {

namespace rec = gvda::records;
namespace player = gvda::records::player;
using velkor::load_u16;
using velkor::load_u32;
using namespace words;

constexpr uint32_t player_record = player::address;
constexpr uint32_t standing = pelbo::standing, walking = 0x04000440;

// The object whose surface Pelbo's floor is (0: a surface of the level's own, or none).
uint32_t floor_owner(uint8_t* rdram) {
    const uint32_t floor = player::floor::load(rdram, player_record);
    return floor == 0 ? 0 : load_u32(rdram, floor + 0x2C);
}

// --- the platform ----------------------------------------------------------------------------------

// A platform of the game's own routine: the shuttle (func_802B00E4), which moves along its yaw by
// its speed (+0x10C) for a leg of `leg` units, then back, setting its velocity from the speed each
// frame; its script rebuilds its transform from its place after every frame (object flags 0x20 and
// 0x800) and enters its collision data (a square floor `top` above its place) into the dynamic
// grid every frame (func_803839CC). It lies in the list of surfaces (9), which the object pass
// runs before it carries Pelbo (func_802C8EC0) and runs his object. Pelbo walks up, jumps onto it
// and stands: each pass he moves by the platform's step, its velocity of the pass; then he walks
// off its far side.
constexpr uint32_t shuttle = 0x802B00E4, collision_pass = 0x803839CC;
constexpr uint32_t platform_at = 0x5000, platform_floor_at = 0x5100;
constexpr float platform_speed = 3.0f, platform_leg = 150.0f;
constexpr int16_t platform_place[3] = {2000, 0, 1450}, platform_half = 150, platform_top = 100;
constexpr uint8_t surfaces_list = 9;

std::vector<uint32_t> platform_behaviour() {
    return {
        op(object::object_list, surfaces_list, 0),
        op(object::or_int, variable(0x8C), 0x0821),
        op(object::collision, 0, 0), 0x13000000u | platform_floor_at,
        op(object::set_word, variable(0x10C), 0), f32_bits(platform_speed),
        op(object::set_word, variable(0x110), 0), f32_bits(platform_leg),
        op(object::forever, 0, 0),
        op(object::native, 0, 0), shuttle,
        op(object::native, 0, 0), collision_pass,
        op(object::forever_end, 0, 0),
    };
}

class PlatformChecks : public touch::Checks {
public:
    PlatformChecks() : Checks("platform", {}) {}

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const uint32_t platform = object_running(rdram, platform_at);
        if (platform == 0) {
            if (pass > 1) report("the platform is not in the object pool");
            return;
        }
        const float px = rec::object::pos_x::load(rdram, platform), pz = rec::object::pos_z::load(rdram, platform);
        const float vx = rec::object::vel_x::load(rdram, platform), vz = rec::object::vel_z::load(rdram, platform);
        const float x = player::pos_x::load(rdram, player_record), y = player::pos_y::load(rdram, player_record),
                    z = player::pos_z::load(rdram, player_record);
        const uint32_t action = player::action::load(rdram, player_record);
        const uint32_t support = load_u32(rdram, rec::global::player_support_object);
        const uint32_t body = player::object::load(rdram, player_record);
        // The platform moves by its velocity, which its speed gives along its yaw.
        if (pass > 2 && (px != px_ + vx || pz != pz_ + vz || std::fabs(std::hypot(vx, vz) - platform_speed) > 1e-4f)) {
            report("the platform moved from %.3f %.3f to %.3f %.3f with the velocity %.3f %.3f (speed %.1f)", double(px_),
                   double(pz_), double(px), double(pz), double(vx), double(vz), double(platform_speed));
        }
        // Standing on its floor: his floor is the platform's, at its top, and the pass's end names
        // the platform as the object he stands on.
        const bool on_it = floor_owner(rdram) == platform && std::fabs(y - player::floor_height::load(rdram, player_record)) < 4.0f;
        if (on_it) {
            const float top = rec::object::pos_y::load(rdram, platform) + float(platform_top);
            if (y != top) report("Pelbo stands on the platform at the height %.3f, not its top %.3f", double(y), double(top));
            if (support != platform || (body != 0 && load_u32(rdram, body + 0x214) != platform)) {
                report("Pelbo stands on the platform 0x%08X, but the object he stands on is 0x%08X (his object's "
                       "+0x214 0x%08X)",
                       platform, support, body == 0 ? 0 : load_u32(rdram, body + 0x214));
            }
            if (landed_ == 0) {
                landed_ = pass;
                note("platform: pass %u: Pelbo lands on the platform (action 0x%08X) at %.3f %.3f %.3f", pass,
                     action, double(x), double(y), double(z));
                if ((previous_action_ & 0x1C0) != 0x080) {
                    report("Pelbo came onto the platform in action 0x%08X, not from the air", previous_action_);
                }
            }
        }
        // Carried: in a pass that starts with the platform under him, standing still, he moves by
        // the platform's step of the pass.
        if (support_ == platform && action == standing && previous_action_ == standing) {
            ++carried_;
            if (x != x_ + vx || z != z_ + vz) {
                ++missed_;
                report("Pelbo moved by %.3f %.3f on the platform, not by its step %.3f %.3f", double(x - x_),
                       double(z - z_), double(vx), double(vz));
            }
        }
        // Off: walked from the platform onto the level's floor.
        if (landed_ != 0 && left_ == 0 && carried_ > 0 && !on_it && floor_owner(rdram) == 0 &&
            (action & 0x1C0) <= 0x040 && y == 0.0f) {
            left_ = pass;
            note("platform: pass %u: Pelbo walked off the platform onto the floor at %.3f %.3f", pass, double(x),
                 double(z));
            if (support != 0) report("Pelbo is off the platform, but the object he stands on is 0x%08X", support);
        }
        if (left_ != 0 && support == platform) report("the platform carries Pelbo after he left it");
        px_ = px, pz_ = pz, x_ = x, z_ = z;
        support_ = support;
        previous_action_ = action;
    }
    void done(uint8_t*, uint32_t) override {
        if (landed_ == 0) report("Pelbo never landed on the platform");
        if (carried_ < carried_passes) report("the platform carried Pelbo in %u passes, not %u or more", carried_, carried_passes);
        if (left_ == 0) report("Pelbo never walked off the platform");
        note("platform: landed in pass %u, carried in %u of %u passes, walked off in pass %u", landed_,
             carried_ - missed_, carried_, left_);
    }

private:
    static constexpr uint32_t carried_passes = 60;
    float px_ = 0, pz_ = 0, x_ = 0, z_ = 0;
    uint32_t support_ = 0, previous_action_ = 0;
    uint32_t landed_ = 0, left_ = 0, carried_ = 0, missed_ = 0;
};

Image platform_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra platform{platform_behaviour(), {platform_place[0], platform_place[1], platform_place[2]}};
    platform.at = platform_at;
    level.extra.push_back(platform);
    level.object_words.push_back({platform_floor_at, pelbo::object_floor(platform_half, platform_half, platform_top)});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> platform_start(const std::filesystem::path&) {
    auto made = std::make_unique<PlatformChecks>();
    made->install();
    return made;
}

// --- the enemy -------------------------------------------------------------------------------------

// An enemy of the game's own routine: the walking object scaled by its size (its loop
// func_802FF96C with the state routines of 18.206), which heads for Pelbo from afar, chases him
// within 500 units and takes his touches through its interaction response (func_802FB518). Its
// interaction description and response table are the game image's (0x803328C0, 0x803328F4): the
// test's give it the attack kind (func_8024F1E0), a damage of 1, no hits to spare and three
// pieces, and answer a punch with the knock-back (code 2) and every other attack with the defeat
// (code 1). A touch while Pelbo does not attack pushes him back (his damage's knock-back); his
// punch knocks the enemy back (state 100: 50 away from him, 30 up), and where it comes down it is
// defeated: it spawns its pieces (behaviour 0x130009A4, whose script is the test's: a collectible
// of 1) and leaves the pool; Pelbo collects them and the heads-up counter follows the count.
constexpr uint32_t walker_loop = 0x802FF96C, collection_test = 0x802AB5C8;
constexpr uint32_t enemy_at = 0x5200, enemy_animations_at = 0x5280, enemy_animation_at = 0x5290;
constexpr uint32_t piece_at = 0x09A4; // the pieces' script: the game names 0x130009A4
constexpr uint32_t enemy_description = 0x803328C0, enemy_responses = 0x803328F4;
constexpr uint8_t enemy_pieces = 3;
constexpr int16_t enemy_radius = 72;
constexpr int16_t enemy_place[3] = {2000, 0, 1700};
// The walker's constants, the image's (0x80338A74 on): its hop's rise per unit of size, its
// acceleration, the target speed above which its steps sound, the distance from which it heads
// for Pelbo, its walking target speed and its animation's rate factor; and the two distances the
// home radius check puts in +0x15C (0x803389E4, 0x803389E8).
const float walker_constants[] = {30.0f, 1.0f, 3.0f, 400.0f, 4.0f, 0.4f};
constexpr float far_away = 20000.0f;

// Pelbo's knock-backs by where the object that hurts him lies and by the damage (columns: small,
// medium, large), the image's tables (0x8032DA48: the object behind him; 0x8032DA6C: in front,
// his speed turned back): the game's knock-back actions on the ground (row 0) and in the air (row
// 1). Row 2, in the water, is left empty: no scene hurts him there with these.
const pelbo::Data knock_backs[] = {
    {0x8032DA48, {0x00020465, 0x00020463, 0x00020461, 0x010208B1, 0x010208B1, 0x010208B3}},
    {0x8032DA6C, {0x00020464, 0x00020462, 0x00020460, 0x010208B0, 0x010208B0, 0x010208B2}},
};

std::vector<uint32_t> enemy_behaviour() {
    return {
        op(object::object_list, 2, 0),
        op(object::or_int, variable(0x8C), 0x2049),
        op(object::set_word, variable(0x120), 0), 0x13000000u | enemy_animations_at,
        op(object::set_word, variable(0xF8), 0), f32_bits(1.0f),
        // Its physics (hundredths, but the first): the wall radius 40, gravity -4, buoyancy 0.5,
        // drag 0.25, friction 0.75, mass 2.
        op(object::physics, 0, 0), pair(40, -400), pair(50, 25), pair(75, 200), 0,
        op(object::home, 0, 0),
        op(object::forever, 0, 0),
        op(object::native, 0, 0), walker_loop,
        op(object::forever_end, 0, 0),
    };
}

class EnemyChecks : public touch::Checks {
public:
    EnemyChecks() : Checks("enemy", {touch::kind::attack, touch::kind::coin}) {}

protected:
    void touched(uint8_t*, const touch::Dispatch& d) override {
        if (d.mask == touch::kind::attack && d.object == enemy_) {
            const uint32_t status = d.thing_after.u32(0x134);
            if (status == 0xA000 && pushed_ == 0) {
                pushed_ = d.pass;
                touch_x_ = d.thing.f32(0xA0), touch_z_ = d.thing.f32(0xA8);
                note("enemy: pass %u: the enemy's touch hurts Pelbo: 0x%08X -> 0x%08X", d.pass, d.player.u32(0x0C),
                     d.player_after.u32(0x0C));
            }
            if ((status & 0xFFFFFFF8u) == 0xC000 && hit_ == 0) {
                hit_ = d.pass;
                hit_code_ = status & 7;
            }
        }
        if (d.mask == touch::kind::coin && d.thing.u32(0x20C) == piece_script_) ++collected_;
    }
    void step(uint8_t* rdram, uint32_t pass) override {
        if (pass == 1) {
            enemy_ = object_running(rdram, enemy_at);
            const uint32_t base = load_u32(rdram, rec::global::segment_table + 4 * uint32_t(pelbo::objects_segment));
            piece_script_ = 0x80000000u | (base + piece_at);
            if (enemy_ == 0) report("the enemy is not in the object pool");
        }
        if (enemy_ == 0) return;
        const float x = player::pos_x::load(rdram, player_record), z = player::pos_z::load(rdram, player_record);
        const bool alive = rec::object::active::load(rdram, enemy_) != 0 && died_ == 0;
        const uint32_t state = load_u32(rdram, enemy_ + 0x14C);
        const float ex = rec::object::pos_x::load(rdram, enemy_), ez = rec::object::pos_z::load(rdram, enemy_);
        const float distance = std::hypot(ex - x, ez - z);
        if (alive) {
            // Its approach: chasing, its target is the way to Pelbo, and its yaw turns toward it by
            // at most 512 a frame.
            const int32_t yaw = int32_t(load_u32(rdram, enemy_ + 0xC8)), target = int32_t(load_u32(rdram, enemy_ + 0x100));
            const int16_t before = int16_t(target - yaw_), after = int16_t(target - yaw);
            if (state == 0 && state_ == 0 && load_u32(rdram, enemy_ + 0x108) == 0 && pass > 2 && !turned(before, after)) {
                report("the enemy turned from 0x%04X to 0x%04X toward 0x%04X, not by at most 512 toward it",
                       unsigned(uint16_t(yaw_)), unsigned(uint16_t(yaw)), unsigned(uint16_t(target)));
            }
            if (state == 0 && f32_at(rdram, enemy_ + 0x15C) < 500.0f && f32_at(rdram, enemy_ + 0x10C) == 20.0f) {
                if (uint16_t(target) != uint16_t(load_u32(rdram, enemy_ + 0x160)) && load_u32(rdram, enemy_ + 0x108) == 0) {
                    report("the chasing enemy heads for 0x%04X, not the way to Pelbo 0x%04X", unsigned(uint16_t(target)),
                           unsigned(uint16_t(load_u32(rdram, enemy_ + 0x160))));
                }
                ++chased_;
            }
            closest_ = std::min(closest_, distance);
            yaw_ = yaw;
            // The punch's knock-back: 50 away from Pelbo, 30 up, in state 100.
            if (hit_ != 0 && knocked_ == 0) {
                knocked_ = pass;
                const float speed = f32_at(rdram, enemy_ + 0xB8);
                if (state != 100 || std::fabs(speed - 50.0f) > 0.01f) {
                    report("Pelbo's punch (attack code %u) left the enemy in state %u at %.3f, not knocked back in "
                           "state 100 at 50",
                           hit_code_, state, double(speed));
                }
            }
        } else if (died_ == 0) {
            died_ = pass;
            if (knocked_ == 0) report("the enemy left the pool without a knock-back");
            note("enemy: pass %u: the enemy is defeated where it came down, at %.3f %.3f", pass, double(ex_), double(ez_));
            pieces_ = count_pieces(rdram, ex_, ez_);
            if (pieces_ != enemy_pieces) report("the defeated enemy left %u pieces at its place, not %u", pieces_, enemy_pieces);
        }
        state_ = state;
        ex_ = ex, ez_ = ez;
        if (pushed_ != 0 && pass <= pushed_ + 10 && died_ == 0) {
            pushed_away_ = std::max(pushed_away_, std::hypot(touch_x_ - x, touch_z_ - z) - touch_distance_);
        }
        if (pass == pushed_) touch_distance_ = std::hypot(touch_x_ - x, touch_z_ - z);
        // The heads-up counter steps by at most 1 a pass toward the count, never past it.
        const int16_t shown = int16_t(load_u16(rdram, hud_counter));
        const int16_t count = int16_t(load_u16(rdram, player_record + 0xA8));
        if (pass > 1 && (shown < shown_ || shown > shown_ + 1 || shown > count)) {
            report("the heads-up counter went from %d to %d with the count %d", shown_, shown, count);
        }
        shown_ = shown, count_ = count;
    }
    void done(uint8_t*, uint32_t) override {
        if (chased_ == 0) report("the enemy never chased Pelbo");
        if (pushed_ == 0) report("the enemy's touch never pushed Pelbo back");
        else if (pushed_away_ < 50.0f) report("the enemy's touch pushed Pelbo back by %.3f, not 50 or more", double(pushed_away_));
        if (hit_ == 0) report("Pelbo never hit the enemy");
        if (died_ == 0) report("the enemy was never defeated");
        if (collected_ != enemy_pieces) report("Pelbo collected %u of the enemy's %u pieces", collected_, enemy_pieces);
        if (count_ != enemy_pieces || shown_ != count_) {
            report("the count is %d and the heads-up counter shows %d, not %u", count_, shown_, enemy_pieces);
        }
        note("enemy: chased in %u passes (closest %.1f), pushed Pelbo back in pass %u by %.1f, hit in pass %u (code %u), "
             "defeated in pass %u with %u pieces, %u collected, counter %d",
             chased_, double(closest_), pushed_, double(pushed_away_), hit_, hit_code_, died_, pieces_, collected_, shown_);
    }

private:
    static constexpr uint32_t hud_counter = 0x8033B262;
    // A turn of at most 512 toward the target: the gap shrinks by 512, or closes when it was no wider.
    static bool turned(int16_t before, int16_t after) {
        const int32_t b = before, a = after;
        if (std::abs(b) <= 512) return a == 0;
        return (b > 0 ? b - 512 : b + 512) == a;
    }
    uint32_t count_pieces(uint8_t* rdram, float x, float z) const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < rec::object::pool_count; ++i) {
            const uint32_t o = rec::object::pool + rec::object::size * i;
            if (rec::object::active::load(rdram, o) == 0 || load_u32(rdram, o + 0x20C) != piece_script_) continue;
            if (rec::object::pos_x::load(rdram, o) == x && rec::object::pos_z::load(rdram, o) == z) ++n;
        }
        return n;
    }
    uint32_t enemy_ = 0, piece_script_ = 0, state_ = 0;
    int32_t yaw_ = 0;
    uint32_t chased_ = 0, pushed_ = 0, hit_ = 0, hit_code_ = 0, knocked_ = 0, died_ = 0, pieces_ = 0, collected_ = 0;
    float ex_ = 0, ez_ = 0, closest_ = 1e9f, touch_x_ = 0, touch_z_ = 0, touch_distance_ = 0, pushed_away_ = 0;
    int16_t shown_ = 0, count_ = 0;
};

Image enemy_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra enemy{enemy_behaviour(), {enemy_place[0], enemy_place[1], enemy_place[2]}};
    enemy.at = enemy_at;
    enemy.yaw_degrees = 180;
    level.extra.push_back(enemy);
    // One animation: flags 0, start frame 0, end frame 20.
    level.object_words.push_back({enemy_animations_at, {0x13000000u | enemy_animation_at}});
    level.object_words.push_back({enemy_animation_at, {0, 0, 20u << 16, 0, 0}});
    // The pieces' script: a collectible of 1 with a wide hit cylinder, which Pelbo reaches walking on
    // past where the knocked-back enemy came down, and the game's collection test (func_802AB5C8),
    // which removes a piece once it is collected.
    touch::Touchable piece{touch::kind::coin, 1};
    piece.radius = 200;
    piece.routine = collection_test;
    level.object_words.push_back({piece_at, touch::behaviour(piece)});
    // The description: kind, down offset, damage, hits, pieces; hit cylinder; hurt cylinder.
    level.data.push_back({enemy_description,
                          {touch::kind::attack, 0x00010000u | enemy_pieces, uint32_t(enemy_radius) << 16 | 50u, 42u << 16 | 40u}});
    // The responses by attack code 1-6: the punch's knock-back, the defeat for the others.
    level.data.push_back({enemy_responses, {0x02010101, 0x0101'0000}});
    pelbo::Data constants{0x80338A74, {}};
    for (float c : walker_constants) constants.words.push_back(f32_bits(c));
    level.data.push_back(constants);
    level.data.push_back({0x803389E4, {f32_bits(far_away), f32_bits(far_away)}});
    for (const pelbo::Data& d : knock_backs) level.data.push_back(d);
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> enemy_start(const std::filesystem::path&) {
    auto made = std::make_unique<EnemyChecks>();
    made->install();
    return made;
}

// --- the launcher ------------------------------------------------------------------------------------

// A launcher of the game's own: an object of the held kind (func_8024E6EC) takes Pelbo in
// (0x1371, whose routine func_8025FC6C places him 350 above it and, once the object's state is 1,
// lets the stick aim: the pitch goes up by ten times the stick's downward push a frame, up to
// 0x38E3); A throws him (0x00880898) at 100 along the aim, 120 ahead of the launcher's top; in the
// flight his vertical speed loses 1.0 a pass (to -75) and each pass raises him by the speed of the
// pass before, until he comes down. The hold plays the view sequence 133, which the image holds:
// one entry, the step that ends a sequence.
constexpr uint32_t held = 0x00001371, thrown = 0x00880898;
constexpr int16_t launcher_place[3] = {1522, 0, 2566};
constexpr float launcher_lift = 350.0f;
constexpr int16_t aim_limit = 0x38E3;

class LauncherChecks : public touch::Checks {
public:
    LauncherChecks() : Checks("launcher", {touch::kind::held_by}) {}

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const uint32_t action = player::action::load(rdram, player_record);
        const float y = player::pos_y::load(rdram, player_record);
        const float vy = player::vel_y::load(rdram, player_record), forward = player::forward_speed::load(rdram, player_record);
        const int16_t pitch = player::facing_pitch::load(rdram, player_record);
        const uint32_t controller = player::controller::load(rdram, player_record);
        const float stick_y = controller == 0 ? 0.0f : rec::controller::stick_processed_y::load(rdram, controller);
        if (action == held) {
            const float top = float(launcher_place[1]) + launcher_lift;
            if (y != top) report("Pelbo is held at the height %.3f, not %.1f above the launcher (%.3f)", double(y), double(launcher_lift), double(top));
            if (held_ == 0) held_ = pass;
            // Aiming: the pitch follows the stick from the pass before.
            if (action_ == held && pitch != pitch_) {
                int32_t want = int32_t(pitch_) - int32_t(stick_y * 10.0f);
                want = std::clamp<int32_t>(want, 0, aim_limit);
                if (pitch != want) {
                    report("the aim went from 0x%04X to 0x%04X with the stick's y %.3f, not to 0x%04X", unsigned(uint16_t(pitch_)),
                           unsigned(uint16_t(pitch)), double(stick_y), unsigned(uint16_t(want)));
                }
                ++aimed_;
            }
        }
        if (action == thrown && action_ == held) {
            launched_ = pass;
            const uint32_t i = (uint32_t(uint16_t(pitch_)) >> 2) & 0x3FFC;
            const float s = f32_at(rdram, 0x80386000 + i), c = f32_at(rdram, 0x80387000 + i);
            launch_pitch_ = pitch_;
            if (vy != s * 100.0f || forward != c * 100.0f || y != y_ + s * 120.0f) {
                report("the throw at the aim 0x%04X starts at %.3f up and %.3f ahead from %.3f, not %.3f, %.3f from %.3f",
                       unsigned(uint16_t(pitch_)), double(vy), double(forward), double(y), double(s * 100.0f),
                       double(c * 100.0f), double(y_ + s * 120.0f));
            }
            top_ = y;
        } else if (action == thrown && action_ == thrown) {
            // The flight: the pass moves him up by the speed it starts with, and the speed loses 1.0.
            ++flight_;
            if (std::fabs((y - y_) - vy_) > 0.01f || vy != std::max(vy_ - 1.0f, -75.0f)) {
                report("in the flight Pelbo rose %.3f with the speed %.3f, which became %.3f, not his speed and %.3f",
                       double(y - y_), double(vy_), double(vy), double(std::max(vy_ - 1.0f, -75.0f)));
            }
            top_ = std::max(top_, y);
        } else if (action_ == thrown && action != thrown && landed_ == 0) {
            landed_ = pass;
            note("launcher: pass %u: the flight ends in action 0x%08X at %.3f (the top %.3f)", pass, action, double(y), double(top_));
        }
        action_ = action, y_ = y, vy_ = vy, pitch_ = pitch;
    }
    void done(uint8_t*, uint32_t) override {
        if (held_ == 0) report("the launcher never took Pelbo in");
        if (aimed_ == 0) report("the stick never moved the launcher's aim");
        if (launched_ == 0) report("the launcher never threw Pelbo");
        if (flight_ < 20) report("Pelbo flew %u passes, not 20 or more", flight_);
        if (landed_ == 0) report("Pelbo's flight never ended");
        note("launcher: held from pass %u, aimed in %u passes to 0x%04X, thrown in pass %u, %u passes of flight up to %.3f, "
             "down in pass %u",
             held_, aimed_, unsigned(uint16_t(launch_pitch_)), launched_, flight_, double(top_), landed_);
    }

private:
    uint32_t action_ = 0, held_ = 0, aimed_ = 0, launched_ = 0, flight_ = 0, landed_ = 0;
    float y_ = 0, vy_ = 0, top_ = 0;
    int16_t pitch_ = 0, launch_pitch_ = 0;
};

Image launcher_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    touch::Touchable launcher{touch::kind::held_by};
    launcher.state = 1;
    // It faces Pelbo's way in, and throws him back along the level.
    pelbo::Extra e = touch::placed(launcher, launcher_place[0], launcher_place[2], launcher_place[1]);
    e.yaw_degrees = 180;
    level.extra.push_back(e);
    // The hold's view sequence (id 133, its entries at 0x8032F5F4): the step that ends a sequence.
    level.data.push_back({0x8032F5F4, {0x802962F0, 0}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> launcher_start(const std::filesystem::path&) {
    auto made = std::make_unique<LauncherChecks>();
    made->install();
    return made;
}

// --- a pause -----------------------------------------------------------------------------------------

// A pause in the middle of the level: Pelbo walks beside the platform of the platform scene (the
// game's shuttle, moving every pass); Start pauses the level's update (update mode 2, the pause
// screen up) and a second Start leaves it. Every frame of the pause holds Pelbo and the platform
// where the last pass left them (the object pass does not run), with the pause screen up; the
// first pass after it goes on from there: the platform one step on along its leg, its leg's
// frame counter one up, Pelbo walking on.
constexpr uint32_t update_mode = rec::global::interaction_mode, menu_screen = 0x803314F8;
constexpr int16_t pause_platform_place[3] = {2400, 0, 1450};

class PauseChecks;
PauseChecks* pausing = nullptr;
velkor_func_t* frame_dispatcher = nullptr;

class PauseChecks : public touch::Checks {
public:
    PauseChecks() : Checks("pause", {}) {}

    // The level's frame, paused or not.
    void frame(uint8_t* rdram, velkor_context* ctx) {
        frame_dispatcher(rdram, ctx);
        const uint16_t mode = load_u16(rdram, update_mode);
        if (mode == 2 && mode_ == 2 && platform_ != 0) {
            ++paused_frames_;
            const State now = State::read(rdram, platform_);
            if (!(now == held_)) {
                report("while paused, Pelbo is at %.3f %.3f %.3f in 0x%08X and the platform at %.3f %.3f (leg frame %d), "
                       "not %.3f %.3f %.3f in 0x%08X and %.3f %.3f (%d) where the last pass left them",
                       double(now.x), double(now.y), double(now.z), now.action, double(now.px), double(now.pz), now.leg,
                       double(held_.x), double(held_.y), double(held_.z), held_.action, double(held_.px),
                       double(held_.pz), held_.leg);
            }
            if (int16_t(load_u16(rdram, menu_screen)) != 1) {
                report("paused, but the pause screen (%d) is not up", int16_t(load_u16(rdram, menu_screen)));
            }
        }
        if (mode == 2 && mode_ != 2) {
            ++pauses_;
            note("pause: after pass %u the level pauses", pass_);
        }
        if (mode == 0 && mode_ == 2) {
            resumed_ = true;
            note("pause: after pass %u and %u paused frames the level goes on", pass_, paused_frames_);
        }
        mode_ = mode;
    }

protected:
    void step(uint8_t* rdram, uint32_t) override {
        if (platform_ == 0) platform_ = object_running(rdram, platform_at);
        if (platform_ == 0) return;
        // The pause takes effect after the frame's pass: no pass runs while the level is paused.
        if (load_u16(rdram, update_mode) == 2) report("the object pass ran while the level was paused");
        const State now = State::read(rdram, platform_);
        if (resumed_) {
            resumed_ = false;
            ++resumes_;
            // On from where it was: one step along the leg (or the leg's turn), Pelbo walking on.
            const float vx = rec::object::vel_x::load(rdram, platform_), vz = rec::object::vel_z::load(rdram, platform_);
            if (now.px != held_.px + vx || now.pz != held_.pz + vz || (now.leg != held_.leg + 1 && now.leg != 0)) {
                report("after the pause the platform is at %.3f %.3f (leg frame %d), not one step on from %.3f %.3f (%d)",
                       double(now.px), double(now.pz), now.leg, double(held_.px), double(held_.pz), held_.leg);
            }
            if (now.action != walking || std::hypot(now.x - held_.x, now.z - held_.z) == 0.0f) {
                report("after the pause Pelbo is in 0x%08X at %.3f %.3f, not walking on from %.3f %.3f", now.action,
                       double(now.x), double(now.z), double(held_.x), double(held_.z));
            }
        }
        held_ = now;
    }
    void done(uint8_t*, uint32_t) override {
        if (pauses_ == 0) report("Start never paused the level");
        if (paused_frames_ < 30) report("the level was paused for %u frames, not 30 or more", paused_frames_);
        if (resumes_ == 0) report("the level never went on after the pause");
        note("pause: %u pauses, %u paused frames, %u resumes", pauses_, paused_frames_, resumes_);
    }

private:
    struct State {
        float x = 0, y = 0, z = 0, px = 0, pz = 0;
        uint32_t action = 0;
        int32_t leg = 0;
        bool operator==(const State&) const = default;
        static State read(uint8_t* rdram, uint32_t platform) {
            return {player::pos_x::load(rdram, player_record),
                    player::pos_y::load(rdram, player_record),
                    player::pos_z::load(rdram, player_record),
                    rec::object::pos_x::load(rdram, platform),
                    rec::object::pos_z::load(rdram, platform),
                    player::action::load(rdram, player_record),
                    int32_t(load_u32(rdram, platform + 0x154))};
        }
    };
    uint32_t platform_ = 0, pauses_ = 0, paused_frames_ = 0, resumes_ = 0;
    uint16_t mode_ = 0;
    bool resumed_ = false;
    State held_;
};

void paused_frame(uint8_t* rdram, velkor_context* ctx) { pausing->frame(rdram, ctx); }

Image pause_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra platform{platform_behaviour(), {pause_platform_place[0], pause_platform_place[1], pause_platform_place[2]}};
    platform.at = platform_at;
    level.extra.push_back(platform);
    level.object_words.push_back({platform_floor_at, pelbo::object_floor(platform_half, platform_half, platform_top)});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> pause_start(const std::filesystem::path&) {
    auto made = std::make_unique<PauseChecks>();
    made->install();
    pausing = made.get();
    frame_dispatcher = callee_slots[fn::func_8024B9B8];
    callee_slots[fn::func_8024B9B8] = paused_frame;
    return made;
}

// --- a second level ---------------------------------------------------------------------------------

// A warp into a second level of its own: a door of the first level (kind 4, door kind 3, its warp
// node 20) leads to node 30 of level 8, whose set-up the level script runs (scene_pelbo.h): its
// one area (the second area's floor), its objects (the arrival object of node 30, Pelbo coming out
// of its door, a collectible and a door of its own) and its start, which asks for the level's
// music (sequence 1: the run's sound is checked, silence before it and sound after). Pelbo comes
// out in level 8, collects its collectible and walks through its door, whose node 21 leads back
// to node 10 of level 7: the second level's exit, back into the first level's set-up, where he
// arrives standing at node 10's object.
constexpr uint8_t first_level = pelbo::level_number, second_level = 8;
constexpr uint8_t door_node = 20, door_out_node = 30, exit_node = 21, home_node = 10;
constexpr uint32_t home_arrival_at = 0x4000, door_out_at = 0x4300, next_coin_at = 0x4400, next_door_at = 0x4500,
                   first_door_at = 0x4600;
constexpr int16_t door_place[3] = {1962, 0, 1300}, home_place[3] = {2500, 0, 2000};
constexpr int16_t door_out_place[3] = {0, 0, -1000}, next_coin_place[3] = {0, 0, -300}, next_door_place[3] = {0, 0, 600};
constexpr uint8_t standing_arrival = 2, door_way_out = 1;

uint32_t door_parameter(uint8_t node) { return 3u << 24 | uint32_t(node) << 16; }

class SecondLevelChecks;
SecondLevelChecks* levels = nullptr;
velkor_func_t* level_originals[2] = {};

class SecondLevelChecks : public touch::Checks {
public:
    SecondLevelChecks() : Checks("second_level", {touch::kind::door, touch::kind::coin}) { sound_check = true; }

    void requested(uint8_t* rdram, velkor_context* ctx) {
        const Request r{uint32_t(gpr(ctx, reg::a0)) & 0xFF, uint32_t(gpr(ctx, reg::a1)) & 0xFF,
                        uint32_t(gpr(ctx, reg::a2)) & 0xFF};
        level_originals[0](rdram, ctx);
        requests_.push_back(r);
        // The second level's exit leaves its music behind.
        if (r.level == first_level && sound_ends == 0) sound_ends = pass_ + 1;
        note("second_level: pass %u: the warp request to level %u area %u node %u", pass_, r.level, r.area, r.node);
    }
    void arrived(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t kind = uint32_t(gpr(ctx, reg::a1));
        level_originals[1](rdram, ctx);
        const Arrival a{kind, load_u16(rdram, 0x8032DDF8), player::pos_x::load(rdram, player_record),
                        player::pos_z::load(rdram, player_record), player::action::load(rdram, player_record)};
        arrivals_.push_back(a);
        note("second_level: pass %u: Pelbo arrives (kind %u) in level %u at %.1f %.1f in 0x%08X", pass_, a.kind, a.level,
             double(a.x), double(a.z), a.action);
    }

protected:
    void touched(uint8_t*, const touch::Dispatch& d) override {
        if (d.mask == touch::kind::coin && d.thing_after.u32(0x134) == 0x8000) ++coins_;
    }
    void step(uint8_t* rdram, uint32_t) override {
        const uint16_t level = load_u16(rdram, 0x8032DDF8);
        const bool first_door = object_running(rdram, first_door_at) != 0;
        const bool second_coin = object_running(rdram, next_coin_at) != 0, second_door = object_running(rdram, next_door_at) != 0;
        // Each level holds its own objects and none of the other's.
        if (level == first_level && (second_coin || second_door || !first_door)) {
            report("in level %u the first level's door is %s and the second level's objects are %s", level,
                   first_door ? "there" : "missing", second_coin || second_door ? "there" : "gone");
        }
        if (level == second_level) {
            if (first_door || !second_door) {
                report("in level %u the first level's door is %s and the second level's door %s", level,
                       first_door ? "there" : "gone", second_door ? "there" : "missing");
            }
            ++second_passes_;
        }
        if (level == first_level && second_passes_ > 0) ++back_passes_;
    }
    void done(uint8_t*, uint32_t) override {
        const Request into{second_level, 1, door_out_node}, back{first_level, 1, home_node};
        if (requests_.size() < 2 || !(requests_[0] == into) || !(requests_[1] == back)) {
            report("the warp requests were not the door's into level %u (area 1 node %u) and then the second level's "
                   "door's back into level %u (area 1 node %u)",
                   second_level, door_out_node, first_level, home_node);
        }
        if (arrivals_.size() < 2) {
            report("Pelbo arrived %zu times, not twice", arrivals_.size());
        } else {
            const Arrival& a = arrivals_[0];
            if (a.kind != door_way_out || a.level != second_level || a.x != float(door_out_place[0]) ||
                a.z != float(door_out_place[2] + 300) || a.action != 0x1322) {
                report("Pelbo came into the second level (kind %u, level %u) at %.1f %.1f in 0x%08X, not out of its door "
                       "(kind 1, level %u) at %d %d in 0x1322",
                       a.kind, a.level, double(a.x), double(a.z), a.action, second_level, door_out_place[0],
                       door_out_place[2] + 300);
            }
            const Arrival& b = arrivals_[1];
            if (b.kind != standing_arrival || b.level != first_level || b.x != float(home_place[0]) ||
                b.z != float(home_place[2])) {
                report("Pelbo came back (kind %u, level %u) at %.1f %.1f, not standing (kind 2) in level %u at %d %d",
                       b.kind, b.level, double(b.x), double(b.z), first_level, home_place[0], home_place[2]);
            }
        }
        if (coins_ != 1) report("Pelbo collected %u of the second level's collectibles, not 1", coins_);
        if (second_passes_ == 0 || back_passes_ == 0) {
            report("the second level ran %u passes, the first after it %u", second_passes_, back_passes_);
        }
        note("second_level: %zu requests, %zu arrivals, %u passes in the second level, %u back in the first", requests_.size(),
             arrivals_.size(), second_passes_, back_passes_);
    }

private:
    struct Request {
        uint32_t level, area, node;
        bool operator==(const Request&) const = default;
    };
    struct Arrival {
        uint32_t kind;
        uint16_t level;
        float x, z;
        uint32_t action;
    };
    std::vector<Request> requests_;
    std::vector<Arrival> arrivals_;
    uint32_t coins_ = 0, second_passes_ = 0, back_passes_ = 0;
};

void level_requested(uint8_t* rdram, velkor_context* ctx) { levels->requested(rdram, ctx); }
void level_arrived(uint8_t* rdram, velkor_context* ctx) { levels->arrived(rdram, ctx); }

pelbo::Extra at_place(pelbo::Extra e, uint32_t at) {
    e.at = at;
    return e;
}

Image second_level_image() {
    pelbo::Level level;
    level.reenter = true;
    level.data.push_back(touch::table());
    pelbo::Extra door = touch::placed({touch::kind::door}, door_place[0], door_place[2]);
    door.parameter = door_parameter(door_node);
    level.extra.push_back(at_place(door, first_door_at));
    level.extra.push_back(touch::arrival_object(home_arrival_at, home_node, home_place[0], home_place[1], home_place[2]));
    level.nodes = {{1, door_node, second_level, 1, door_out_node}, {1, home_node, first_level, 1, home_node}};
    level.next = second_level;
    level.next_music = sound::music;
    level.next_extra.push_back(
        touch::arrival_object(door_out_at, door_out_node, door_out_place[0], door_out_place[1], door_out_place[2]));
    level.next_extra.push_back(at_place(touch::placed({touch::kind::coin, 1}, next_coin_place[0], next_coin_place[2]), next_coin_at));
    pelbo::Extra exit = touch::placed({touch::kind::door}, next_door_place[0], next_door_place[2]);
    exit.parameter = door_parameter(exit_node);
    exit.yaw_degrees = 180;
    level.next_extra.push_back(at_place(exit, next_door_at));
    level.next_nodes = {{1, exit_node, first_level, 1, home_node}, {1, door_out_node, second_level, 1, door_out_node}};
    for (const pelbo::Data& d : touch::arrival_table({{home_arrival_at, standing_arrival}, {door_out_at, door_way_out}})) {
        level.data.push_back(d);
    }
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> second_level_start(const std::filesystem::path&) {
    auto made = std::make_unique<SecondLevelChecks>();
    made->install();
    levels = made.get();
    level_originals[0] = callee_slots[fn::func_8024A700];
    callee_slots[fn::func_8024A700] = level_requested;
    level_originals[1] = callee_slots[fn::func_80249AB4];
    callee_slots[fn::func_80249AB4] = level_arrived;
    return made;
}

// --- the level's objects ---------------------------------------------------------------------------

// Per-frame object routines of the game's that no other scene runs, none of them taking arguments,
// each on an object of its own placed in Pelbo's level (a floor under them, Pelbo the object they
// measure themselves against, walking through their rows): each object's script gives it an
// animation table of the test's (every entry one short animation: routines select their
// animations by number) and runs its routine once a frame from its third frame. Every object must
// have run; two routines are held to what they write.
const uint32_t level_routines[] = {
    0x8029B49C, 0x8029D890, 0x802A56BC, 0x802A597C, 0x802AB860, 0x802AC068,
    0x802AC678, 0x802AE304, 0x802AE360, 0x802AFD1C, 0x802B1278, 0x802B1BB0,
    0x802B394C, 0x802B6A78, 0x802BA1E0, 0x802BD680, 0x802C2A24, 0x802C2FBC,
    0x802C65C0, 0x802C863C, 0x802CB1C0, 0x802E6628, 0x802E6A2C, 0x802E76AC,
    0x802E8AE4, 0x802E8F68, 0x802EF21C, 0x802EFEF4, 0x802F0104, 0x802F07F4,
    0x802F0898, 0x802F0950, 0x802F09A4, 0x802F24F4, 0x802F31BC, 0x802F6228,
    0x802F6A44, 0x802F6B2C, 0x802F8044, 0x802FD7F8, 0x802FDA28, 0x802FE3B0,
    0x802FF040, 0x80300ECC, 0x80302358, 0x80302910, 0x80303028, 0x80304FD4,
    0x8030699C, 0x8030AABC, 0x8030DFC4, 0x8030EB3C, 0x80310258, 0x8031129C,
    0x80313110, 0x803145D4,
};
constexpr uint32_t routines_at = 0x5800, routine_script_words = 8;
constexpr uint32_t routine_animations_at = 0x7F00, routine_animation_at = 0x7FE0;
// func_802F6A44 moves its object out along its facing less a quarter turn at 12.0 a frame, the
// distance it went in +0xF4, and stops at 384.0; func_802F6B2C moves it back, +0xF4 falling to 0.0.
// The follower func_8030AABC removes itself in its first run while its linked object (here itself)
// holds no arm (+0x1B2 is 0): its object is there for the two passes before it runs and then gone.
constexpr uint32_t out_routine = 0x802F6A44, back_routine = 0x802F6B2C, follower = 0x8030AABC;

uint32_t routine_offset(size_t k) { return routines_at + 4 * routine_script_words * uint32_t(k); }

class LevelObjectsChecks : public SceneChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        for (size_t k = 0; k < std::size(level_routines); ++k) {
            const uint32_t o = object_running(rdram, routine_offset(k));
            if (o == 0) continue;
            ++present_[k];
            if (level_routines[k] == out_routine || level_routines[k] == back_routine) {
                held_to_text(o, level_routines[k] == out_routine, pass, rdram);
            }
        }
        passes_ = pass;
    }
    void finish(uint8_t*, uint32_t) override {
        uint32_t ran = 0;
        for (size_t k = 0; k < std::size(level_routines); ++k) {
            if (level_routines[k] == follower) {
                if (present_[k] != 2) {
                    fail("objects-level: the follower 0x%08X was in the pool for %u passes, not the 2 before its first "
                         "run, which removes it",
                         follower, present_[k]);
                }
                ++ran;
            } else if (present_[k] > 2) {
                ++ran;
            } else {
                fail("objects-level: the object of routine 0x%08X was in the pool for %u passes, not long enough to run",
                     level_routines[k], present_[k]);
            }
        }
        if (checked_ == 0) fail("objects-level: the two moving routines were never checked");
        note("objects-level: %u of %zu routines ran; the moving pair checked in %u passes", ran, std::size(level_routines),
             checked_);
    }

private:
    // +0xF4 steps by 12.0 toward its end (384.0 out, 0.0 back) and stops there with the speed 0.
    void held_to_text(uint32_t o, bool out, uint32_t pass, uint8_t* rdram) {
        const float travelled = f32_at(rdram, o + 0xF4), speed = f32_at(rdram, o + 0xB8);
        const uint32_t k = out ? 0 : 1;
        if (seen_[k] > 2) {
            const float stepped = out ? travelled_[k] + 12.0f : travelled_[k] - 12.0f;
            const bool ends = out ? stepped > 384.0f : stepped < 0.0f;
            const float want = ends ? (out ? 384.0f : 0.0f) : stepped;
            if (travelled != want || speed != (ends ? 0.0f : 12.0f)) {
                fail("objects-level: pass %u: routine 0x%08X left +0xF4 at %.3f and the speed at %.3f after %.3f, not %.3f "
                     "and %.1f",
                     pass, out ? out_routine : back_routine, double(travelled), double(speed), double(travelled_[k]),
                     double(want), ends ? 0.0 : 12.0);
            }
            ++checked_;
        }
        travelled_[k] = travelled;
        ++seen_[k];
    }
    uint32_t present_[std::size(level_routines)] = {};
    uint32_t seen_[2] = {}, checked_ = 0, passes_ = 0;
    float travelled_[2] = {};
};

Image level_objects_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    for (size_t k = 0; k < std::size(level_routines); ++k) {
        pelbo::Extra e{{op(object::object_list, 8, 0), op(object::set_word, variable(0x120), 0),
                        0x13000000u | routine_animations_at, op(object::wait, 0, 2), op(object::forever, 0, 0),
                        op(object::native, 0, 0), level_routines[k], op(object::forever_end, 0, 0)},
                       {int16_t(800 + 250 * (k % 11)), 0, int16_t(1300 + 300 * (k / 11))}};
        e.at = routine_offset(k);
        level.extra.push_back(e);
    }
    // The animation table: every entry the one animation (flags 0, frames 0 to 20).
    level.object_words.push_back({routine_animations_at, std::vector<uint32_t>(48, 0x13000000u | routine_animation_at)});
    level.object_words.push_back({routine_animation_at, {0, 0, 20u << 16, 0, 0}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> level_objects_start(const std::filesystem::path&) { return std::make_unique<LevelObjectsChecks>(); }

} // namespace

const SceneEntry& level_objects_scene() {
    static const SceneEntry entry{"objects-level", level_objects_image, fn::func_8029D690, level_objects_start, true};
    return entry;
}

const SceneEntry& second_level_scene() {
    static const SceneEntry entry{"second_level", second_level_image, fn::func_8029D690, second_level_start, true};
    return entry;
}

const SceneEntry& pause_scene() {
    static const SceneEntry entry{"pause", pause_image, fn::func_8029D690, pause_start, true};
    return entry;
}

const SceneEntry& launcher_scene() {
    static const SceneEntry entry{"launcher", launcher_image, fn::func_8029D690, launcher_start, true};
    return entry;
}

const SceneEntry& enemy_scene() {
    static const SceneEntry entry{"enemy", enemy_image, fn::func_8029D690, enemy_start};
    return entry;
}

const SceneEntry& platform_scene() {
    static const SceneEntry entry{"platform", platform_image, fn::func_8029D690, platform_start};
    return entry;
}

} // namespace gvda::boot::play
