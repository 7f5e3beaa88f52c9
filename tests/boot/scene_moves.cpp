#include "scene_moves.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_actions56.h"
#include "scene_dialog.h"
#include "scene_pelbo.h"
#include "scene_states1.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::moves {

namespace {

namespace rec = gvda::records;
namespace player = gvda::records::player;
using actions56::MoveChecks;
using actions56::start;
using actions56::State;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;
using namespace words;

constexpr uint32_t player_record = player::address;

// The actions the scenes name.
namespace act {
enum : uint32_t {
    standing = 0x0C400201,
    walking = 0x04000440,
    falling = 0x0100088C,
    fall_landing = 0x04000471,
    hanging = 0x0800034B,
    let_go = 0x010208B6,
    climb_slow = 0x0000054C,
    climb_slow_end = 0x0000054D,
    climb_down = 0x0000054E,
    climb_fast = 0x0000054F,
    ceiling_hang = 0x08200348,
    ceiling_still = 0x00200349,
    ceiling_move = 0x0020054A,
    burnt_jump = 0x010208B7,
    burnt_end = 0x08000239,
};
} // namespace act

bool airborne(uint32_t action) { return (action & 0x1C0) == 0x080; }

// How far Pelbo came along his facing from `was` to `now`.
float ahead(const State& was, const State& now) {
    const float a = float(now.yaw) * float(M_PI) / 32768.0f;
    return (now.x - was.x) * std::sin(a) + (now.z - was.z) * std::cos(a);
}

// --- the box and its ledges ------------------------------------------------------------------------

// A box of the test's, 300 high, in the list of surfaces: its script enters its collision data into
// the dynamic grid every frame (func_803839CC) and rebuilds its transform from its place. Its top is
// a floor and its four sides walls (surface kind 0); with a lip, the top reaches 60 out over its
// near side.
constexpr uint32_t box_at = 0x5000, box_collision_at = 0x5100;
constexpr uint32_t dynamic_collision = 0x803839CC;
constexpr int16_t box_place[3] = {2000, 0, 1500}, box_half = 150, box_top = 300, box_lip = 60;
constexpr uint8_t surfaces_list = 9;
constexpr float top = float(box_place[1] + box_top);
constexpr float near_face = float(box_place[2] - box_half), far_face = float(box_place[2] + box_half);

std::vector<uint32_t> box_collision(int16_t lip) {
    const int16_t h = box_half, m = int16_t(-box_half), l = int16_t(-box_half - lip), t = box_top, b = 0;
    return pelbo::object_collision({
        {{{{h, t, l}, {h, t, h}, {m, t, h}, {m, t, l}}}, {0, 1, 0}},
        {{{{h, b, m}, {h, t, m}, {m, t, m}, {m, b, m}}}, {0, 0, -1}},
        {{{{h, b, h}, {h, t, h}, {m, t, h}, {m, b, h}}}, {0, 0, 1}},
        {{{{h, b, m}, {h, t, m}, {h, t, h}, {h, b, h}}}, {1, 0, 0}},
        {{{{m, b, m}, {m, t, m}, {m, t, h}, {m, b, h}}}, {-1, 0, 0}},
    });
}

// The script of an object whose collision data lie at `collision` in segment 0x13.
std::vector<uint32_t> surface_behaviour(uint32_t collision) {
    return {
        op(object::object_list, surfaces_list, 0),
        op(object::or_int, variable(0x8C), 0x0821),
        op(object::collision, 0, 0), 0x13000000u | collision,
        op(object::forever, 0, 0),
        op(object::native, 0, 0), dynamic_collision,
        op(object::forever_end, 0, 0),
    };
}

Image box_image(std::vector<uint32_t> collision, pelbo::Level level = {}) {
    level.data.push_back(touch::table());
    pelbo::Extra box{surface_behaviour(box_collision_at), {box_place[0], box_place[1], box_place[2]}};
    box.at = box_at;
    level.extra.push_back(box);
    level.object_words.push_back({box_collision_at, std::move(collision)});
    return pelbo::image(level);
}
Image lip_image() { return box_image(box_collision(box_lip)); }
Image bare_image() { return box_image(box_collision(0)); }

// A block in the box's place, too high for a ledge (1,000), whose near side is a wall of the
// burning kind 1. The burnt jump's fall rate (the f32 at 0x803366B0) is a value of the game image:
// the image holds the test's, 3.0 a frame.
constexpr int16_t burning_kind = 1, block_top = 1000;
constexpr uint32_t burnt_fall_rate = 0x803366B0;
std::vector<uint32_t> burning_collision() {
    const int16_t h = box_half, m = int16_t(-box_half), t = block_top, b = 0;
    return pelbo::object_collision({
        {{{{h, t, m}, {h, t, h}, {m, t, h}, {m, t, m}}}, {0, 1, 0}},
        {{{{h, b, m}, {h, t, m}, {m, t, m}, {m, b, m}}}, {0, 0, -1}, burning_kind},
        {{{{h, b, h}, {h, t, h}, {m, t, h}, {m, b, h}}}, {0, 0, 1}},
        {{{{h, b, m}, {h, t, m}, {h, t, h}, {h, b, h}}}, {1, 0, 0}},
        {{{{m, b, m}, {m, t, m}, {m, t, h}, {m, b, h}}}, {-1, 0, 0}},
    });
}
Image burning_image() {
    pelbo::Level level;
    level.data.push_back({burnt_fall_rate, {f32_bits(3.0f)}});
    return box_image(burning_collision(), level);
}

// The checks of the ledge's hold shared by the box's scenes: the hold taken from a jump against the
// near side (from the air, the wall's push leaving his point 50 out from its face, the ledge test
// standing him 60 into the wall on the top's floor, facing the wall (+z) with no pitch), the hold
// kept on the top's floor (he stays where he took it), the let-go (60 back from where he held and
// 100 down, no rise, his speed -8, then one step of -8), the slow climb (at the hold's frame 10 with
// the stick within a quarter turn of his facing: 0x54C, which becomes 0x54D at its animation's frame
// 17) and the standing up 14 on along his facing at a climb's end.
class LedgeChecks : public MoveChecks {
public:
    using MoveChecks::MoveChecks;

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        const uint32_t r = player_record;
        if (now.action == act::hanging && was.action != act::hanging) {
            held_at_ = now;
            ++holds_;
            if (was.action != act::climb_down) {
                const float floor_y = player::floor_height::load(rdram, r);
                const int16_t pitch = player::facing_pitch::load(rdram, r);
                if (!airborne(was.action) || now.y != top || std::fabs(now.z - (near_face + 10.0f)) > 0.01f ||
                    now.yaw != 0 || pitch != 0 || floor_y != top) {
                    report("Pelbo took hold of the ledge from 0x%08X at y %.3f z %.3f facing %d (pitch %d, floor %.3f), "
                           "not from the air on the top (%.0f) 10 inside the near face (%.0f) facing it with no pitch",
                           was.action, double(now.y), double(now.z), now.yaw, pitch, double(floor_y), double(top),
                           double(near_face + 10.0f));
                }
            }
        }
        if (was.action == act::hanging && now.action == act::hanging &&
            (now.x != was.x || now.y != was.y || now.z != was.z || now.y != top)) {
            report("holding the ledge Pelbo went from %.3f %.3f %.3f to %.3f %.3f %.3f, not staying on its top (%.0f)",
                   double(was.x), double(was.y), double(was.z), double(now.x), double(now.y), double(now.z), double(top));
        }
        if (now.action == act::let_go && was.action == act::hanging) {
            fell_ = pass;
            const float back = std::hypot(now.x - was.x, now.z - was.z);
            if (now.speed != -8.0f || now.vy > 0.0f || std::fabs(back - 68.0f) > 0.01f || now.y != was.y - 100.0f) {
                report("Pelbo let go of the ledge at %.3f rising %.3f, %.3f back and %.3f down, not at -8 without "
                       "rising, 68 back (60 and a step of 8) and 100 down",
                       double(now.speed), double(now.vy), double(back), double(was.y - now.y));
            }
        }
        if (fell_ != 0 && landed_ == 0 && now.y == 0.0f && !airborne(now.action)) {
            landed_ = pass;
            note("%s: pass %u: Pelbo lands in 0x%08X at %.1f %.1f", scene_, pass, now.action, double(now.x), double(now.z));
        }
        if (now.action == act::climb_slow && was.action != act::climb_slow) {
            slow_ = pass;
            const int16_t d = int16_t(now.intended_yaw - was.yaw);
            if (was.action != act::hanging || was.timer != 9 || now.intended <= 0.0f || d < -0x4000 || d > 0x4000 ||
                now.y != top) {
                report("Pelbo climbed slowly from 0x%08X at its frame %u with the stick %.2f at %d from his facing, at "
                       "%.3f, not from the hold's frame 10 with the stick within a quarter turn on the top",
                       was.action, was.timer + 1u, double(now.intended), d, double(now.y));
            }
        }
        if (now.action == act::climb_slow_end && was.action != act::climb_slow_end) {
            const int16_t frame = int16_t(load_u16(rdram, now.body + 0x40));
            if (was.action != act::climb_slow || frame != 17) {
                report("the slow climb went on from 0x%08X at its animation's frame %d, not from 0x%08X at 17",
                       was.action, frame, act::climb_slow);
            }
        }
        if (now.action == act::standing && (was.action == act::climb_slow_end || was.action == act::climb_fast)) {
            up_ = pass;
            if (std::fabs(ahead(was, now) - 14.0f) > 0.01f || now.y != top) {
                report("Pelbo stood up from his climb (0x%08X) %.3f along his facing at %.3f, not 14 on the top",
                       was.action, double(ahead(was, now)), double(now.y));
            }
        }
    }

    State held_at_;
    uint32_t holds_ = 0, fell_ = 0, landed_ = 0, slow_ = 0, up_ = 0;
};

// With the lip: he takes hold of the ledge in a jump against the near side and, the lip's floor 30
// behind him less than 100 below, climbs up at once (0x54F) and stands on the top.
class LipChecks : public LedgeChecks {
public:
    LipChecks() : LedgeChecks("ledge", {}, {act::hanging, act::climb_fast, act::standing}) {}

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        LedgeChecks::moved(rdram, pass, was, now);
        if (now.action == act::climb_fast && was.action == act::hanging) {
            fast_ = pass;
            if (was.timer > 1) report("Pelbo climbed up at the hold's frame %u, not at once", was.timer);
        }
    }
    void finished(uint8_t*, uint32_t) override {
        if (holds_ == 0 || fast_ == 0 || up_ == 0) {
            report("Pelbo took hold of the ledge %u times, climbed at once in pass %u and stood up in pass %u", holds_,
                   fast_, up_);
        }
        note("ledge: %u holds, climbed in pass %u, stood up in pass %u", holds_, fast_, up_);
    }

private:
    uint32_t fast_ = 0;
};

// Without the lip: the floor 30 behind him is the level's, far below, so the hold keeps him. A Z
// press lets go; walking back to the wall and jumping again, he takes hold again and, the stick
// pushed toward the box, climbs up slowly and stands on the top.
class BareChecks : public LedgeChecks {
public:
    BareChecks()
        : LedgeChecks("ledge_bare", {}, {act::hanging, act::let_go, act::climb_slow, act::climb_slow_end, act::standing}) {}

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        LedgeChecks::moved(rdram, pass, was, now);
        if (was.action == act::hanging && now.action == act::climb_fast) {
            report("holding a ledge without a lip, Pelbo climbed up at once");
        }
    }
    void finished(uint8_t*, uint32_t) override {
        if (holds_ < 2 || fell_ == 0 || landed_ == 0 || slow_ == 0 || up_ == 0) {
            report("Pelbo took hold of the ledge %u times, let go in pass %u, landed in pass %u, climbed slowly in pass "
                   "%u and stood up in pass %u",
                   holds_, fell_, landed_, slow_, up_);
        }
        note("ledge_bare: %u holds, let go in %u, landed in %u, climbed slowly in %u, stood up in %u", holds_, fell_,
             landed_, slow_, up_);
    }
};

// On the same box: a jump from farther back lands Pelbo on its top. Walking slowly (below 10) off its
// far side, he climbs down onto its ledge (0x54E: turned back to the box, the wall's way less a half
// turn, 20 in from where the wall query left his point, 10 out from the wall, and on the top's floor,
// the one he stood on), holds it (argument 1) and, the stick pushed toward the box, climbs up slowly.
class ClimbChecks : public LedgeChecks {
public:
    ClimbChecks()
        : LedgeChecks("ledge_climbs", {}, {act::climb_down, act::hanging, act::climb_slow, act::climb_slow_end, act::standing}) {}

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        LedgeChecks::moved(rdram, pass, was, now);
        if (now.action == act::climb_down && was.action != act::climb_down) {
            down_ = pass;
            if (was.action != act::walking || was.speed >= 10.0f || now.yaw != -0x8000 || now.z != far_face - 10.0f ||
                now.y != top) {
                report("Pelbo climbed down from 0x%08X at %.3f, facing %d at z %.3f y %.3f, not from a walk below 10 "
                       "facing the box (-32768) at z %.3f on its top (%.0f)",
                       was.action, double(was.speed), now.yaw, double(now.z), double(now.y), double(far_face - 10.0f),
                       double(top));
            }
        }
        if (was.action == act::climb_down && now.action == act::climb_down && now.y != top) {
            report("climbing down Pelbo is at %.3f, not on the top's height %.0f", double(now.y), double(top));
        }
        if (now.action == act::hanging && was.action != act::hanging && (was.action != act::climb_down || now.argument != 1)) {
            report("Pelbo held the ledge from 0x%08X (argument %u), not from climbing down (1)", was.action, now.argument);
        }
        if (was.action == act::hanging && now.action == act::climb_fast) report("Pelbo climbed up from the far ledge at once");
    }
    void finished(uint8_t*, uint32_t) override {
        if (down_ == 0 || holds_ == 0 || slow_ == 0 || up_ == 0) {
            report("Pelbo climbed down in pass %u, held the ledge %u times, climbed slowly in pass %u and stood up in "
                   "pass %u",
                   down_, holds_, slow_, up_);
        }
        note("ledge_climbs: climbed down in pass %u, %u holds, climbed slowly in %u, stood up in %u", down_, holds_,
             slow_, up_);
    }

private:
    uint32_t down_ = 0;
};

// --- the burning wall ---------------------------------------------------------------------------------

// A jump against the block's burning side: the air step answers 6 and the jump bounces off the wall
// (func_8026A12C): Pelbo faces the wall's way out (-z, -32768), at a speed of at least 24, his damage
// pending raised by 18 (12 with the cap's flag 0x10) and taken a unit a pass, in the burnt jump
// 0x010208B7 with argument 1; after its bounces on the plain floor away from the wall it ends in
// 0x08000239.
class BurnChecks : public MoveChecks {
public:
    BurnChecks() : MoveChecks("burning_wall", {}, {act::burnt_jump, act::burnt_end}) {}

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        const uint32_t r = player_record;
        const uint8_t damage = player::field_b2::load(rdram, r);
        if (now.action == act::burnt_jump && was.action != act::burnt_jump) {
            ++bounces_;
            const uint8_t want = (player::state_flags::load(rdram, r) & 0x10) != 0 ? 12 : 18;
            if (!airborne(was.action) || now.argument != 1 || now.yaw != -0x8000 || now.speed < 24.0f ||
                damage != uint8_t(damage_before_ + want - 1) || now.z > near_face) {
                report("Pelbo bounced off the wall from 0x%08X (argument %u) facing %d at %.3f, z %.3f, with %u damage "
                       "pending (%u before), not from the air with argument 1 facing away (-32768) at 24 or more "
                       "outside the face (%.0f) with %u more (less the pass's one)",
                       was.action, now.argument, now.yaw, double(now.speed), double(now.z), damage, damage_before_,
                       double(near_face), want - 1u);
            }
        }
        if (bounces_ != 0 && landed_ == 0 && now.y == 0.0f && !airborne(now.action)) {
            landed_ = pass;
            if (was.action != act::burnt_jump || now.action != act::burnt_end || now.z > near_face - 50.0f) {
                report("Pelbo came down from 0x%08X in 0x%08X at z %.3f, not from the burnt jump in 0x%08X away from "
                       "the wall",
                       was.action, now.action, double(now.z), act::burnt_end);
            }
        }
        damage_before_ = damage;
    }
    void finished(uint8_t*, uint32_t) override {
        if (bounces_ == 0 || landed_ == 0) report("Pelbo bounced off the wall %u times and came down in pass %u", bounces_, landed_);
        note("burning_wall: %u bounces, came down in pass %u", bounces_, landed_);
    }

private:
    uint32_t bounces_ = 0, landed_ = 0;
    uint8_t damage_before_ = 0;
};

// --- the hanging ceiling -----------------------------------------------------------------------------

// A ceiling of surface kind 5 (the kind Pelbo hangs from), 300 above the floor over a square of 600
// ahead of him, in the list of surfaces as the box is. Walking under it, he jumps with A held: rising
// into it, the jump's air step answers 4 and he hangs (0x08200348, his height the ceiling's less 160,
// no speed); once its animation ends he hangs still (0x00200349), the stick moves him along under it
// (0x0020054A, at most 4 a pass, at the same height) and, A let go, he drops (0x0100088C) and lands.
constexpr uint32_t ceiling_at = 0x5000, ceiling_collision_at = 0x5100;
constexpr int16_t ceiling_place[3] = {2000, 0, 1500}, ceiling_half = 300, ceiling_height = 300;
constexpr int16_t hanging_kind = 5;
constexpr float hang_y = float(ceiling_place[1] + ceiling_height) - 160.0f;

std::vector<uint32_t> ceiling_collision() {
    const int16_t h = ceiling_half, m = int16_t(-ceiling_half), y = ceiling_height;
    return pelbo::object_collision({{{{{h, y, h}, {h, y, m}, {m, y, m}, {m, y, h}}}, {0, -1, 0}, hanging_kind}});
}

bool hanging(uint32_t action) {
    return action == act::ceiling_hang || action == act::ceiling_still || action == act::ceiling_move;
}

class HangChecks : public MoveChecks {
public:
    HangChecks()
        : MoveChecks("hang", {}, {act::ceiling_hang, act::ceiling_still, act::ceiling_move, act::falling}) {}

protected:
    void moved(uint8_t*, uint32_t pass, const State& was, const State& now) override {
        if (now.action == act::ceiling_hang && was.action != act::ceiling_hang) {
            ++hangs_;
            if (!airborne(was.action) || was.vy <= 0.0f || now.y + 160.0f > float(ceiling_height)) {
                report("Pelbo hung from the ceiling from 0x%08X rising %.3f at %.3f, not from a jump rising below it "
                       "(%d)",
                       was.action, double(was.vy), double(now.y), ceiling_height);
            }
        } else if (hanging(now.action) && hanging(was.action)) {
            if (now.y != hang_y || now.vy != 0.0f) {
                report("hanging (0x%08X) Pelbo is at %.3f moving up %.3f, not at the ceiling less 160 (%.0f) without "
                       "rising",
                       now.action, double(now.y), double(now.vy), double(hang_y));
            }
            const float moved = std::hypot(now.x - was.x, now.z - was.z);
            if (now.action == act::ceiling_move) {
                if (moved > 4.001f) report("hanging, Pelbo moved %.3f in a pass, not at most 4", double(moved));
                along_ += moved;
            } else if (moved != 0.0f && was.action != act::ceiling_move) {
                report("hanging still (0x%08X), Pelbo moved %.3f", now.action, double(moved));
            }
        }
        if (now.action == act::ceiling_still && still_ == 0) still_ = pass;
        if (now.action == act::ceiling_move && move_ == 0) move_ = pass;
        if (now.action == act::falling && hanging(was.action)) {
            dropped_ = pass;
            if ((now.input & 0x80) != 0) report("Pelbo dropped from the ceiling with A held");
        }
        if (dropped_ != 0 && landed_ == 0 && now.y == 0.0f && !airborne(now.action)) landed_ = pass;
    }
    void finished(uint8_t*, uint32_t) override {
        if (hangs_ == 0 || still_ == 0 || move_ == 0 || along_ < 8.0f || dropped_ == 0 || landed_ == 0) {
            report("Pelbo hung %u times, hung still in pass %u, moved from pass %u (%.1f along it), dropped in pass %u "
                   "and landed in pass %u",
                   hangs_, still_, move_, double(along_), dropped_, landed_);
        }
        note("hang: %u hangs, still in %u, moving in %u (%.1f along), dropped in %u, landed in %u", hangs_, still_,
             move_, double(along_), dropped_, landed_);
    }

private:
    uint32_t hangs_ = 0, still_ = 0, move_ = 0, dropped_ = 0, landed_ = 0;
    float along_ = 0;
};

Image hang_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    pelbo::Extra ceiling{surface_behaviour(ceiling_collision_at), {ceiling_place[0], ceiling_place[1], ceiling_place[2]}};
    ceiling.at = ceiling_at;
    level.extra.push_back(ceiling);
    level.object_words.push_back({ceiling_collision_at, ceiling_collision()});
    return pelbo::image(level);
}

// --- a long fall -------------------------------------------------------------------------------------

// Pelbo starts on a floor 1,400 above the level's (a square of the level's collision) and walks off
// its edge: he falls (0x0100088C) from his height there and lands on the level's floor, more than
// 1,150 below: the landing's fall damage (func_8026A224) adds 12 to his damage pending (8 with the
// cap's bit), which the shared ledger counts and the health step takes 0x40 of his health for, a
// unit a pass; its squash timer (+0xB4) is set to 30.
constexpr int16_t high_floor = 1400;
constexpr pelbo::Raised high_square = {1700, 700, 2300, 1300, high_floor};

class FallChecks : public MoveChecks {
public:
    FallChecks() : MoveChecks("long_fall", {}, {act::falling, act::fall_landing}) {}

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State& was, const State& now) override {
        const uint32_t r = player_record;
        const int16_t health = player::display_value::load(rdram, r);
        const uint8_t damage = player::field_b2::load(rdram, r);
        if (now.action == act::falling && was.action != act::falling) {
            fell_ = pass;
            if (was.y != float(high_floor)) report("Pelbo fell from %.3f, not from the high floor's %d", double(was.y), high_floor);
        }
        if (fell_ != 0 && landed_ == 0 && !airborne(now.action)) {
            landed_ = pass;
            const uint8_t squash = player::squash_timer::load(rdram, r);
            const float from = player::reference_height::load(rdram, r);
            note("long_fall: pass %u: Pelbo lands in 0x%08X at %.1f from %.1f, damage %u pending, squash %u, health 0x%X",
                 pass, now.action, double(now.y), double(from), damage, squash, health);
            const uint8_t want = (player::state_flags::load(rdram, r) & 0x10) != 0 ? 8 : 12;
            taken_ = want;
            if (now.y != 0.0f || from - now.y <= 1150.0f || damage != want - 1 || squash == 0) {
                report("Pelbo landed at %.3f from %.3f with %u damage pending and the squash timer %u, not on the floor "
                       "from more than 1150 above with %u (less the pass's one) and the timer set",
                       double(now.y), double(from), damage, squash, want - 1u);
            }
            start_health_ = health_before_;
        }
        if (landed_ != 0 && damage == 0 && ended_ == 0) {
            ended_ = pass;
            const int16_t want = int16_t(start_health_ - taken_ * 0x40);
            if (health != want) report("the fall's damage took Pelbo's health from 0x%X to 0x%X, not 0x%X", start_health_, health, want);
        }
        health_before_ = health;
    }
    void finished(uint8_t*, uint32_t) override {
        if (fell_ == 0 || landed_ == 0 || ended_ == 0) {
            report("Pelbo fell in pass %u, landed in pass %u and had his damage taken by pass %u", fell_, landed_, ended_);
        }
    }

private:
    uint32_t fell_ = 0, landed_ = 0, ended_ = 0;
    int16_t health_before_ = 0, start_health_ = 0, taken_ = 0;
};

Image fall_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    level.raised.push_back(high_square);
    level.start = {2000, high_floor, 1000};
    return pelbo::image(level);
}

// --- the questions answered ----------------------------------------------------------------------------

// The view sequences 162 and 163 share their entries (the image's, at 0x8032F7D4): here the image's
// first entry is the script func_80295E8C, of 0x7FFF frames, which posts the question at its frame
// 10: for 163, through func_802D8D48, a dialog with two answers; for 162 a plain one. Once the
// dialog is closed it hands the answer on as the sequence's result (for 162, 3) and sets its frame
// to 0x7FFF, the entry's end: the second entry, the step that ends a sequence, ends it, and the
// exchange that asked for the sequence ends with its result.
constexpr uint32_t question_script = 0x80295E8C, end_step = 0x802962F0;
const std::vector<uint32_t> question_entries = {question_script, 0x7FFFu << 16, end_step, 0};
constexpr uint32_t sequence_result = 0x8032DF5C, answer_word = 0x803314A0;
constexpr uint32_t dialog_entry = 0x80331484, two_answers = 0x80331494;

// The checks of a question: `who` (the object running the script at `at` of segment 0x13) is in the
// pool, its message `message` comes in a dialog with two answers or without (`two`), and the
// dialog's box opens and closes as the box's checks hold it; each scene's own relations follow.
class QuestionChecks : public MoveChecks {
public:
    QuestionChecks(const char* scene, const char* who, const char* what, uint32_t at, int16_t message, bool two)
        : MoveChecks(scene, {}, {}), who_(who), what_(what), at_(at), message_(message), two_(two) {}
    dialog::Box box_{*this, scene_};

protected:
    void moved(uint8_t* rdram, uint32_t pass, const State&, const State&) override {
        const uint32_t o = object_running(rdram, at_);
        if (o == 0) {
            report("%s is not in the object pool", who_);
            return;
        }
        if (int16_t(load_u16(rdram, dialog_entry)) == message_ && asked_ == 0) {
            asked_ = pass;
            if ((load_u8(rdram, two_answers) == 1) != two_) report("%s came %s", what_, two_ ? "without its two answers" : "with two answers");
        }
        const int32_t state = s32_at(rdram, o + 0x14C);
        asking(rdram, pass, o, state);
        state_ = state;
    }
    /// The pass's relations of the object `o` in its state `state` (the state of the pass before: `state_`).
    virtual void asking(uint8_t* rdram, uint32_t pass, uint32_t o, int32_t state) = 0;
    virtual void answered() = 0;
    void finished(uint8_t*, uint32_t) override {
        answered();
        if (box_.opened_in() == 0 || box_.closed_in() == 0) {
            report("the dialog opened in %u frames and closed in %u", box_.opened_in(), box_.closed_in());
        }
    }

    const char *who_, *what_;
    uint32_t at_;
    int16_t message_;
    bool two_;
    int32_t state_ = 0;
    uint32_t asked_ = 0;
};

template <class Checks>
std::unique_ptr<SceneChecks> question_start(const std::filesystem::path&) {
    auto made = std::make_unique<Checks>();
    made->install();
    made->box_.install();
    return made;
}

// The image of a question's level: the sequences' entries of the question, and the dialog of the
// message in segment 2.
Image question_image(pelbo::Level level, int16_t message) {
    level.data.push_back({states::talk_entries, question_entries});
    Image image = pelbo::image(level);
    dialog::put(image, message);
    return image;
}

// The asker (scene `asker`) asks Pelbo its message 120 with the two-answer dialog; the stick moves
// the choice to the second answer and A gives it: the asker's message step answers 2, which puts it
// back into its state 0 with +0xF4 60, the frames it waits before it may ask again. It asks again,
// and A gives the first answer: 1 puts it into its state 2 with its path (+0xFC and +0x100, the
// address of the image's path it names) from its start (+0x104 0).
class AskerChecks : public QuestionChecks {
public:
    AskerChecks()
        : QuestionChecks("asker_answered", "the asker", "the asker's question", states::asker_at, states::asked_message,
                         true) {}

protected:
    void asking(uint8_t* rdram, uint32_t pass, uint32_t o, int32_t state) override {
        const uint32_t answer = load_u32(rdram, answer_word);
        if (answer != 0) answer_ = answer;
        if (state == state_) return;
        note("asker_answered: pass %u: state %d -> %d (the answer %u, the sequence's result %u)", pass, state_, state,
             answer_, load_u8(rdram, sequence_result));
        if (state_ == 0 && state == 1) {
            asking_ = pass;
        } else if (state_ == 1 && state == 0) {
            answered_ = pass;
            if (answer_ != 2 || load_u8(rdram, sequence_result) != 2 || s32_at(rdram, o + 0xF4) != 60) {
                report("the asker went back to state 0 on the answer %u (the sequence's result %u) waiting %d, not on "
                       "the second answer (2) waiting 60",
                       answer_, load_u8(rdram, sequence_result), s32_at(rdram, o + 0xF4));
            }
        } else if (state_ == 1 && state == 2) {
            agreed_ = pass;
            const uint32_t path = load_u32(rdram, o + 0xFC);
            if (answered_ == 0 || answer_ != 1 || load_u8(rdram, sequence_result) != 1 || path == 0 ||
                load_u32(rdram, o + 0x100) != path || s32_at(rdram, o + 0x104) != 0) {
                report("the asker went on to state 2 on the answer %u (the sequence's result %u, after the second in "
                       "pass %u) with its path 0x%08X 0x%08X from %d, not on the first (1) after the second, its path "
                       "from its start",
                       answer_, load_u8(rdram, sequence_result), answered_, path, load_u32(rdram, o + 0x100),
                       s32_at(rdram, o + 0x104));
            }
        } else {
            report("the asker went from state %d to %d", state_, state);
        }
    }
    void answered() override {
        if (asking_ == 0 || asked_ == 0 || answered_ == 0 || agreed_ == 0) {
            report("the asker asked from pass %u, its dialog opened in pass %u and it had the second answer in pass %u "
                   "and the first in pass %u",
                   asking_, asked_, answered_, agreed_);
        }
    }

private:
    uint32_t asking_ = 0, answered_ = 0, agreed_ = 0, answer_ = 0;
};

Image asker_image() { return question_image(states::asker_level(), states::asked_message); }

// The pair's parent (scene `pair-start`) starts its exchange with Pelbo (state 2, func_802A4BE4 with
// the sequence 162 and its message 117): the sequence shows the message in a plain dialog; A closes
// it, the sequence's result is 3, and the exchange takes it as its answer (+0x90 3) and goes on to
// its last step (+0x92 3), where it waits for Pelbo to leave his talking action (0x20001306).
constexpr int16_t pair_message = 117;
constexpr uint32_t exchange_answer = 0x90, exchange_step = 0x92;

class PairChecks : public QuestionChecks {
public:
    PairChecks()
        : QuestionChecks("pair_answered", "the parent", "the parent's message", states::parent_at, pair_message, false) {}

protected:
    void asking(uint8_t* rdram, uint32_t pass, uint32_t q, int32_t state) override {
        if (state != state_) {
            note("pair_answered: pass %u: the parent goes from state %d to %d (+0xF8 %d)", pass, state_, state,
                 s32_at(rdram, q + 0xF8));
            if (!((state_ == 0 && state == 1) || (state_ == 1 && state == 2) || (state_ == 2 && state == 3))) {
                report("the parent went from state %d to %d", state_, state);
            }
        }
        const int16_t answer = s16_at(rdram, q + exchange_answer), step = s16_at(rdram, q + exchange_step);
        if (state == 2 && answer != 0 && answered_ == 0) {
            answered_ = pass;
            note("pair_answered: pass %u: the exchange has the answer %d at its step %d (the sequence's result %u)", pass,
                 answer, step, load_u8(rdram, sequence_result));
            if (asked_ == 0 || box_.closed_in() == 0 || answer != 3 || step != 3 || load_u8(rdram, sequence_result) != 3) {
                report("the exchange had the answer %d at its step %d (the sequence's result %u, the message shown in "
                       "pass %u), not 3 at its last step once the message's dialog was closed",
                       answer, step, load_u8(rdram, sequence_result), asked_);
            }
        }
    }
    void answered() override {
        if (asked_ == 0 || answered_ == 0) {
            report("the parent's message was shown in pass %u and its exchange answered in pass %u", asked_, answered_);
        }
    }

private:
    uint32_t answered_ = 0;
};

Image pair_image() { return question_image(states::pair_start_level(), pair_message); }

} // namespace

const SceneEntry& ledge_scene() {
    static const SceneEntry entry{"ledge", lip_image, fn::func_8029D690, start<LipChecks>};
    return entry;
}

const SceneEntry& ledge_climbs_scene() {
    static const SceneEntry entry{"ledge_climbs", lip_image, fn::func_8029D690, start<ClimbChecks>};
    return entry;
}

const SceneEntry& bare_ledge_scene() {
    static const SceneEntry entry{"ledge_bare", bare_image, fn::func_8029D690, start<BareChecks>};
    return entry;
}

const SceneEntry& burning_wall_scene() {
    static const SceneEntry entry{"burning_wall", burning_image, fn::func_8029D690, start<BurnChecks>};
    return entry;
}

const SceneEntry& hang_scene() {
    static const SceneEntry entry{"hang", hang_image, fn::func_8029D690, start<HangChecks>};
    return entry;
}

const SceneEntry& long_fall_scene() {
    static const SceneEntry entry{"long_fall", fall_image, fn::func_8029D690, start<FallChecks>};
    return entry;
}

const SceneEntry& asker_answered_scene() {
    static const SceneEntry entry{"asker_answered", asker_image, fn::func_8029D690, question_start<AskerChecks>, true};
    return entry;
}

const SceneEntry& pair_answered_scene() {
    static const SceneEntry entry{"pair_answered", pair_image, fn::func_8029D690, question_start<PairChecks>, true};
    return entry;
}

} // namespace gvda::boot::moves
