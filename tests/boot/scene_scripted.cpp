#include "scene_scripted.h"

#include <cmath>
#include <cstdarg>
#include <string>
#include <utility>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_touch.h"
#include "velkor/recomp.h"

namespace gvda::boot::scripted {

namespace {

namespace player = gvda::records::player;
using touch::Snapshot;
using touch::text;
using velkor::load_u16;
using velkor::load_u32;

constexpr uint32_t player_record = player::address, player_size = 0xC8;
constexpr uint32_t standing = pelbo::standing;

// Player record fields the steps write, beyond those of records.h.
constexpr uint32_t p_flags = 0x04, p_events = 0x08, p_action = 0x0C, p_state = 0x18, p_timer = 0x1A, p_argument = 0x1C,
                   p_yaw = 0x2E, p_x = 0x3C, p_y = 0x40, p_z = 0x44, p_speed = 0x54, p_lives = 0xAD, p_health = 0xAE,
                   p_healing = 0xB3, p_fade = 0xB5;
// Pelbo's object: its node flags (bit 0x1 shown) and its yaw.
constexpr uint32_t m_node = 0x02, m_yaw = 0x1C;

// --- the checks every scene shares ---------------------------------------------------------------

// The record of a pass: Pelbo's record and his object's at its end.
struct Pass {
    uint32_t pass = 0;
    Snapshot p, m;
};

class Scripted : public SceneChecks {
public:
    explicit Scripted(std::string scene) : scene_(std::move(scene)) {}

    void pass(uint8_t* rdram, uint32_t pass) override {
        Pass now{pass, Snapshot(rdram, player_record, player_size), {}};
        const uint32_t body = player::object::load(rdram, player_record);
        if (body != 0) now.m = Snapshot(rdram, body, 0x40);
        const uint32_t action = now.p.u32(p_action);
        if (passes_.empty() || action != passes_.back().p.u32(p_action)) {
            note("%s: pass %u: Pelbo in 0x%08X argument %u at %.1f %.1f %.1f", scene_.c_str(), pass, action,
                 now.p.u32(p_argument), double(now.p.f32(p_x)), double(now.p.f32(p_y)), double(now.p.f32(p_z)));
        }
        passes_.push_back(std::move(now));
        step(passes_.size() - 1);
    }
    void finish(uint8_t*, uint32_t passes) override { done(passes); }

protected:
    void report(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list values;
        va_start(values, format);
        const std::string line = vformatted(format, values);
        va_end(values);
        failures.push_back(scene_ + ": " + line);
    }
    /// A pass has been recorded (passes_[at]).
    virtual void step(size_t at) = 0;
    virtual void done(uint32_t passes) = 0;
    /// The first pass from `from` on in which Pelbo's action is `action`, or passes_.size().
    size_t first(uint32_t action, size_t from = 0) const {
        for (size_t i = from; i < passes_.size(); ++i) {
            if (passes_[i].p.u32(p_action) == action) return i;
        }
        return passes_.size();
    }
    std::string scene_;
    std::vector<Pass> passes_;
};

// --- arrivals ------------------------------------------------------------------------------------

// Each arrival scene: Pelbo walks into a door (kind 4, its warp node 20 in its parameter) whose
// warp leads to node 30 of area 1 of another level, so that the level script runs the level's
// set-up and start again; the start honours the warp: Pelbo arrives at node 30's object, and the
// arrival table (the image's) gives that object's script the scene's arrival kind, which puts him
// into its action (func_80249AB4). The rows are what the action's step leaves, pass by pass.
struct Arrival {
    uint8_t kind;
    uint32_t action;
    int16_t height;  // the arrival object's height above the floor
    float speed;     // the forward speed the step holds (NaN: none)
    uint16_t still;  // the step's frames before it moves him
    uint32_t lands;  // the action it enters once he lands (0: not given)
    bool held;       // his health held at 0x100 by every step
    bool turned;     // his object turned round from his facing by every step after it moves
    bool healed;     // his healing set to 31 on landing
    bool counted;    // the counter +0xAD one down on landing
    bool hidden;     // his object hidden while still
};
constexpr float none = NAN;
constexpr Arrival arrivals[] = {
    // The jump out (func_802594D4): up at 52 (the entry's), on at 8, landing into 0x0C000230.
    {3, 0x1923, 0, 8.0f, 0, 0x0C000230, false, false, false, false, false},
    // The fade-in (func_8025A6FC): 32 frames of the fade byte, then standing.
    {4, 0x1337, 0, none, 0, standing, false, false, false, false, false},
    // The fall from a height (func_80259608): on at 2 (the entry's), landing into 0x1325.
    {20, 0x1924, 800, 2.0f, 0, 0x1325, false, false, false, false, false},
    // The arrivals of a lost life: knocked back as he comes in, landing with his health at
    // 0x100, 31 of healing and his counter one down (func_80259D74, func_80259C30 after 16 frames,
    // func_80259CE8, func_80259EF8 hidden for 11 frames).
    {21, 0x192A, 400, 0.0f, 0, 0x20467, true, false, true, true, false},
    {33, 0x1928, 400, -32.0f, 16, 0x20467, true, false, true, true, false},
    {35, 0x1929, 400, 0.0f, 0, 0x0C000232, true, false, true, true, false},
    {37, 0x192C, 0, -24.0f, 11, 0x20460, true, false, true, true, true},
    // Knocked back facing away (func_802597AC, func_80259E00 rising at 64, func_80259854 into
    // 0x1327): his object turned round, 31 of healing on landing.
    {32, 0x1926, 400, -32.0f, 0, 0, false, true, true, false, false},
    {36, 0x192B, 0, -24.0f, 0, 0, false, true, true, false, false},
    {34, 0x192D, 400, 0.0f, 0, 0x1327, false, true, true, false, false},
};
constexpr size_t arrival_count = sizeof(arrivals) / sizeof(arrivals[0]);

constexpr uint8_t door_node = 20, arrival_node = 30, next_level = 8;
constexpr uint32_t arrival_at = 0x4100;
constexpr int16_t arrival_place[3] = {2000, 0, 2600};
constexpr uint32_t door_parameter = 3u << 24 | uint32_t(door_node) << 16;

// The view sequences the arrivals' actions start (the image's entries): ids 135 (0x1928), 160
// (0x1926), 157 and 169 (0x192B), 158 and 170 (0x192C), each one entry, the step that ends a
// sequence (func_802962F0), of duration 0.
constexpr uint32_t view_sequences[] = {0x8032F63C, 0x8032F64C, 0x8032F794, 0x8032F7B4, 0x8032F7A4, 0x8032F7C4};
constexpr uint32_t sequence_end = 0x802962F0;

class ArrivalChecks;
ArrivalChecks* arriving = nullptr;
velkor_func_t* original_arrival = nullptr;

class ArrivalChecks : public Scripted {
public:
    explicit ArrivalChecks(size_t row) : Scripted("arrival-" + std::to_string(arrivals[row].kind)), row_(arrivals[row]) {}

    void arrived(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t kind = uint32_t(gpr(ctx, reg::a1));
        original_arrival(rdram, ctx);
        const uint32_t action = player::action::load(rdram, player_record);
        const uint32_t argument = player::action_argument::load(rdram, player_record);
        note("%s: Pelbo arrives (kind %u) in 0x%08X argument %u", scene_.c_str(), kind, action, argument);
        ++arrivals_;
        if (kind != row_.kind || action != row_.action || argument != 0) {
            report("the arrival of kind %u put Pelbo into 0x%08X argument %u, not kind %u into 0x%08X argument 0", kind,
                   action, argument, row_.kind, row_.action);
        }
    }

protected:
    void step(size_t at) override {
        const Pass& now = passes_[at];
        const uint32_t action = now.p.u32(p_action);
        if (at == 0) return;
        const Pass& before = passes_[at - 1];
        const uint32_t was = before.p.u32(p_action);
        if (action == row_.action && was != row_.action) {
            entered_ = at;
            spawn_[0] = now.p.f32(p_x), spawn_[1] = now.p.f32(p_y), spawn_[2] = now.p.f32(p_z);
            lives_ = before.p.u8(p_lives);
            if (std::fabs(spawn_[0] - arrival_place[0]) > 40.0f || std::fabs(spawn_[2] - arrival_place[2]) > 40.0f) {
                report("pass %u: Pelbo entered 0x%08X at %.1f %.1f, not at his arrival object (%d %d)", now.pass,
                       row_.action, double(spawn_[0]), double(spawn_[2]), arrival_place[0], arrival_place[2]);
            }
        }
        if (entered_ == 0) return;
        if (action == row_.action) {
            ++in_action_;
            top_ = std::max(top_, now.p.f32(p_y));
            held_pass(now, before);
        } else if (was == row_.action && left_ == 0) {
            left_ = at;
            landed(now, before);
        }
    }

    void done(uint32_t) override {
        if (arrivals_ != 1) report("Pelbo arrived %u times, not once", arrivals_);
        if (entered_ == 0) {
            report("Pelbo was never in 0x%08X", row_.action);
            return;
        }
        if (left_ == 0) report("Pelbo stayed in 0x%08X for %u passes and never left it", row_.action, in_action_);
        if (row_.kind == 3 && !(top_ > spawn_[1] + 100.0f)) {
            report("the jump out rose to %.1f from %.1f, not 100 above it", double(top_), double(spawn_[1]));
        }
        if (row_.action == 0x1924 && !(in_action_ > 5)) report("the fall lasted %u passes", in_action_);
        // Where the action leads on: the fall's landing stands once its animation ends, and the
        // landing of 0x192D turns him round every step.
        if (row_.action == 0x1924) {
            const size_t after = first(0x1325);
            if (after == passes_.size() || first(standing, after) == passes_.size()) {
                report("Pelbo never stood after the fall's landing (0x1325)");
            }
        }
        if (row_.action == 0x192D && turned_landing_ == 0) report("Pelbo's landing 0x1327 never ran");
        note("%s: Pelbo in 0x%08X for %u passes from pass %u, highest %.1f", scene_.c_str(), row_.action, in_action_,
             passes_[entered_].pass, double(top_));
    }

private:
    // A pass that Pelbo ends in the action (its step ran in it).
    void held_pass(const Pass& now, const Pass& before) {
        const uint32_t t = now.p.u16(p_timer);
        const bool was_in = before.p.u32(p_action) == row_.action;
        const bool still = row_.still != 0 && t <= row_.still;
        if (still && was_in) {
            for (uint32_t o : {p_x, p_y, p_z}) {
                if (now.p.f32(o) != before.p.f32(o)) {
                    report("pass %u: Pelbo moved in frame %u of 0x%08X, before its %u still frames ended", now.pass, t,
                           row_.action, row_.still);
                    break;
                }
            }
        }
        if (row_.hidden && ((now.m.u16(m_node) & 1) != 0) != !still) {
            report("pass %u: Pelbo's object %s in frame %u of 0x%08X (node flags 0x%04X)", now.pass,
                   still ? "shown" : "hidden", t, row_.action, now.m.u16(m_node));
        }
        if (!still && !std::isnan(row_.speed) && now.p.f32(p_speed) != row_.speed) {
            report("pass %u: Pelbo's forward speed %.3f in 0x%08X, not %.1f", now.pass, double(now.p.f32(p_speed)),
                   row_.action, double(row_.speed));
        }
        if (row_.held && !still && now.p.s16(p_health) != 0x100) {
            report("pass %u: Pelbo's health 0x%X in 0x%08X, not 0x100", now.pass, now.p.s16(p_health), row_.action);
        }
        if (row_.turned && !still && now.m.s16(m_yaw) != int16_t(now.p.s16(p_yaw) - 0x8000)) {
            report("pass %u: Pelbo's object faces %d in 0x%08X, not turned round from his %d", now.pass, now.m.s16(m_yaw),
                   row_.action, now.p.s16(p_yaw));
        }
        if (row_.action == 0x1924 && was_in && !(now.p.f32(p_y) <= before.p.f32(p_y))) {
            report("pass %u: Pelbo rose from %.1f to %.1f in the fall", now.pass, double(before.p.f32(p_y)),
                   double(now.p.f32(p_y)));
        }
        if (row_.action == 0x1337) {
            // Below frame 32 the fade byte is eight times the frame and his flags hold 0x80.
            const uint32_t frame = t - 1u;
            if (frame < 32 && (now.p.u8(p_fade) != uint8_t(frame << 3) || (now.p.u32(p_flags) & 0x80) == 0)) {
                report("pass %u: frame %u of the fade-in left the fade byte %u and the flags 0x%08X, not %u and 0x80",
                       now.pass, frame, now.p.u8(p_fade), now.p.u32(p_flags), uint8_t(frame << 3));
            }
        }
    }
    // The pass in which he left the action.
    void landed(const Pass& now, const Pass& before) {
        const uint32_t next = now.p.u32(p_action);
        note("%s: pass %u: Pelbo lands into 0x%08X, healing %u, counter %u (from %u), health 0x%X", scene_.c_str(), now.pass,
             next, now.p.u8(p_healing), now.p.u8(p_lives), lives_, now.p.s16(p_health));
        if (row_.lands != 0 && next != row_.lands) {
            report("pass %u: Pelbo left 0x%08X for 0x%08X, not 0x%08X", now.pass, row_.action, next, row_.lands);
        }
        if (row_.action == 0x1337 && before.p.u16(p_timer) != 32) {
            report("pass %u: the fade-in ended after %u frames, not 32", now.pass, before.p.u16(p_timer));
        }
        // The step sets 31 of healing; the frame's health step then takes one of it, 0x40 onto
        // his health.
        if (row_.healed && now.p.u8(p_healing) != 30) {
            report("pass %u: Pelbo landed with %u healing pending, not 31 less the frame's 1", now.pass, now.p.u8(p_healing));
        }
        if (row_.held && row_.healed && now.p.s16(p_health) != 0x140) {
            report("pass %u: Pelbo landed with his health 0x%X, not 0x100 and one step of healing (0x140)", now.pass,
                   now.p.s16(p_health));
        }
        if (row_.counted && now.p.u8(p_lives) != uint8_t(lives_ - 1)) {
            report("pass %u: Pelbo's counter +0xAD %u after the landing, not one below %u", now.pass, now.p.u8(p_lives),
                   lives_);
        }
        if (next == 0x1327) {
            if (now.m.s16(m_yaw) != int16_t(now.p.s16(p_yaw) - 0x8000)) {
                report("pass %u: Pelbo's object faces %d in 0x1327, not turned round from his %d", now.pass,
                       now.m.s16(m_yaw), now.p.s16(p_yaw));
            } else {
                turned_landing_ = now.pass;
            }
        }
    }

    const Arrival& row_;
    uint32_t arrivals_ = 0, in_action_ = 0, turned_landing_ = 0;
    size_t entered_ = 0, left_ = 0;
    float spawn_[3] = {}, top_ = -1e9f;
    uint8_t lives_ = 0;
};

void arrival_hook(uint8_t* rdram, velkor_context* ctx) { arriving->arrived(rdram, ctx); }

template <size_t row>
Image arrival_image() {
    const Arrival& r = arrivals[row];
    pelbo::Level level;
    level.reenter = true;
    level.data.push_back(touch::table());
    pelbo::Extra door = touch::placed({touch::kind::door}, 1962, 1300);
    door.parameter = door_parameter;
    level.extra.push_back(door);
    level.extra.push_back(touch::arrival_object(arrival_at, arrival_node, arrival_place[0], r.height, arrival_place[2]));
    level.nodes = {{1, door_node, next_level, 1, arrival_node}, {1, arrival_node, next_level, 1, arrival_node}};
    for (const pelbo::Data& d : touch::arrival_table({{arrival_at, r.kind}})) level.data.push_back(d);
    for (uint32_t at : view_sequences) level.data.push_back({at, {sequence_end, 0}});
    return pelbo::image(level);
}

template <size_t row>
std::unique_ptr<SceneChecks> arrival_start(const std::filesystem::path&) {
    auto made = std::make_unique<ArrivalChecks>(row);
    arriving = made.get();
    original_arrival = callee_slots[fn::func_80249AB4];
    callee_slots[fn::func_80249AB4] = arrival_hook;
    return made;
}

template <size_t... row>
std::vector<SceneEntry> arrival_entries(std::index_sequence<row...>) {
    static const std::string names[] = {"arrival-" + std::to_string(arrivals[row].kind)...};
    return {SceneEntry{names[row].c_str(), arrival_image<row>, fn::func_8029D690, arrival_start<row>, true}...};
}

} // namespace

const std::vector<SceneEntry>& scripted_scenes() {
    static const std::vector<SceneEntry> all = arrival_entries(std::make_index_sequence<arrival_count>());
    return all;
}

} // namespace gvda::boot::scripted
