#include "scene_scripted.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <cstdarg>
#include <string>
#include <utility>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_dialog.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::scripted {

namespace {

namespace player = gvda::records::player;
using touch::Snapshot;
using touch::text;
using velkor::load_u16;
using velkor::load_u32;
using namespace words;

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
    for (uint32_t at : view_sequence_tables) level.data.push_back({at, {view_sequence_end, 0}});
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

// --- touches ------------------------------------------------------------------------------------

// Each touching scene: Pelbo walks into an object of an interaction kind (the interaction table
// of touch::table()) whose handler puts him into a scripted action; the shared touching checks
// hold the dispatch to its handler, and the scene holds the actions that follow in their order
// and each one's steps to what they leave.
struct Touch {
    const char* name;
    touch::Touchable t;
    int16_t place[3];
    int16_t yaw;                    // the object's, in degrees
    uint32_t parameter;             // its placement's parameter word
    std::vector<uint32_t> actions;  // the actions he goes through, in order
    bool home = false;              // the level's warps lead home (touch::warps_home)
    int16_t dialog = 0;             // the image's dialog of that number (and the object's +0x144)
    int16_t floor_kind = -1;        // a floor object of that surface kind under the object
    bool ending = false;            // the image's path and level sequence of the ending (below)
};


// A floor object: its collision data (a square floor 5 above its place, its surface kind the
// scene's) entered into the dynamic grid every frame (func_803839CC) from the list of surfaces.
constexpr uint32_t floor_data_at = 0x5100, collision_pass = 0x803839CC;
constexpr int16_t floor_top = 5;
std::vector<uint32_t> floor_behaviour() {
    return {
        op(object::object_list, 9, 0),
        op(object::or_int, variable(0x8C), 0x0821),
        op(object::collision, 0, 0), 0x13000000u | floor_data_at,
        op(object::forever, 0, 0),
        op(object::native, 0, 0), collision_pass,
        op(object::forever_end, 0, 0),
    };
}

// The ending's game data, the image's: the path 0x1909 flies (0x8032DB5C: control points of a
// speed and x, y, z; the last one's speed 0 ends it), the level sequence (0x8032D7CC: entries of
// 16 bytes, level, area, a byte, the yaw's high byte, then x, y, z; a level of 0 ends it) and the
// scripts of the objects its steps spawn (0x13002A48 and the two of the trio, idle; 0x13002AF0,
// the effects spawned in pairs every frame, gone after one).
uint32_t halves(int16_t hi, int16_t lo) { return uint32_t(uint16_t(hi)) << 16 | uint16_t(lo); }
constexpr int16_t ending_spawn[3] = {2000, 400, 1500};
std::vector<pelbo::Data> ending_data() {
    const int16_t path[][4] = {{10, 2000, 600, 1500}, {10, 2400, 700, 1800}, {10, 2800, 800, 2200},
                               {10, 2400, 900, 2600}, {10, 2000, 1000, 2200}, {10, 1600, 900, 1800},
                               {10, 2000, 800, 1500}, {0, 2000, 700, 1500}};
    pelbo::Data points{0x8032DB5C, {}};
    for (const auto& p : path) points.words.insert(points.words.end(), {halves(p[0], p[1]), halves(p[2], p[3])});
    pelbo::Data sequence{0x8032D7CC, {uint32_t(pelbo::level_number) << 24 | uint32_t(pelbo::area) << 16,
                                      halves(ending_spawn[0], ending_spawn[1]), halves(ending_spawn[2], 0), 0, 0, 0, 0, 0}};
    return {points, sequence};
}
// The spline walker's weight constants (the engine segment's, 0x8038BAAC-0x8038BAE8): the values
// that make each state's four weights sum to 1 at every point of its segment, so that the path
// passes by its points.
void put_spline_constants(Image& image) {
    const float k[] = {11.0f / 12, 1.0f / 6, 7.0f / 12, 7.0f / 12, 1.0f / 6, 1.0f / 6, 1.0f / 6, 2.0f / 3,
                       1.0f / 6,  1.0f / 6, 1.0f / 6, 1.0f / 6, 7.0f / 12, 7.0f / 12, 1.0f / 6, 11.0f / 12};
    for (size_t i = 0; i < std::size(k); ++i) image.engine_word(0x8038BAAC + 4 * uint32_t(i), std::bit_cast<uint32_t>(k[i]));
}
std::vector<pelbo::ObjectWords> ending_scripts() {
    const std::vector<uint32_t> idle = {op(object::object_list, 4, 0), op(object::forever, 0, 0),
                                        op(object::forever_end, 0, 0)};
    const std::vector<uint32_t> gone = {op(object::object_list, 4, 0), op(object::deactivate, 0, 0)};
    return {{0x2A48, idle}, {0x2AF0, gone}, {0x0EAC, idle}, {0x0E88, idle}};
}

namespace kind = touch::kind;
const Touch touches[] = {
    // A door that asks for a count of 0 and opens with a star's way through (its flags 0x20):
    // 0x1331 walks him round it and stands him at its frame 48.
    {"scripted-door", {kind::count_door, 0, 0x20}, {1962, 0, 1300}, 0, 0, {0x1331, standing}},
    // Someone who talks (flags 0x4000) spoken to with A: he waits in 0x130A.
    {"scripted-talk", {kind::speaker, 0, 0x4000}, {1962, 0, 1300}, 0, 0, {0x130A}},
    // A knock of its own (flags 0x2000): 0x21317, his health 255, and the transition of a lost
    // life (kind 18) to the level's node 241, home, where with his health below 0x100 he falls
    // again (0x21311).
    {"scripted-knock", {kind::knock, 1, 0x2000}, {1962, 0, 1300}, 0, 0, {0x21317, 0x21311}, true},
    // A sign (flags 0x1000, facing him) read with A: 0x1308 steps him before it and opens its
    // dialog (3) at its frame 10.
    {"scripted-sign", {kind::speaker, 0, 0x1000}, {1955, 0, 1400}, 180, 0, {0x1308}, false, 3},
    // A door of kind 1 that the save file has not opened: locked, 0x20001305 asks for its
    // dialog (22), waits while it is shown, and stands him again.
    {"scripted-locked", {kind::door}, {1962, 0, 1300}, 0, 1u << 24, {0x20001305, standing}, false, 22},
    // An object he goes into standing (its flags 0x01): 0x1336 fades him out and, at its frame
    // 20, starts the transition of kind 5 to its own node (0), home.
    {"scripted-sink", {kind::enter, 0, 0x01}, {1962, 0, 1300}, 0, 0, {0x1336, standing}, true},
    // A star caught in a jump: 0x1904.
    {"scripted-star-air", {kind::star}, {1962, 150, 1290}, 0, 0, {0x1904}, true},
    // A star met swimming, under the water where he dives after sliding down the slope: 0x1303.
    {"scripted-star-water", {kind::star, 0, 0, 30, 100}, {-300, -850, 3022}, 0, 0, {0x1303}, true},
    // A burn that takes all his health: the burn (0x20338) ends with it below 0x100 (0x21313).
    {"scripted-burn", {kind::burn, 30}, {1962, 0, 1300}, 0, 0, {0x00020338, 0x21313}, true},
    // A star of the ending (its flags 0x800): 0x1909 sets him down at the level's origin, lifts
    // him, flies him along the image's path and, at its frame 500, starts the transition of kind
    // 23: the level sequence's first entry, whose arrival (node 248) starts 0x1918.
    {"scripted-ending", {kind::star, 0, 0x800}, {1962, 0, 1300}, 0, 0, {0x1909, 0x1918}, true, 0, -1, true},
    // A floor of kind 35 he walks onto: 0x21312 raises him on it and warps him home.
    {"scripted-floor", {0}, {1962, 0, 1300}, 0, 0, {0x21312, standing}, true, 0, 35},
};
constexpr size_t touch_count = sizeof(touches) / sizeof(touches[0]);

class TouchChecks : public touch::Checks {
public:
    explicit TouchChecks(const Touch& row)
        : Checks(row.name, row.t.kind == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{row.t.kind}), row_(row) {}

    void set_rdram(uint8_t* rdram) { rdram_ = rdram; }

protected:
    void step(uint8_t* rdram, uint32_t pass) override {
        const Snapshot p(rdram, player_record, player_size);
        const uint32_t body = p.u32(0x88);
        const Snapshot m = body != 0 ? Snapshot(rdram, body, 0x120) : Snapshot();
        const uint32_t action = p.u32(p_action);
        if (!seen_.empty() && action != last_.u32(p_action)) {
            note("%s: pass %u: Pelbo 0x%08X -> 0x%08X (timer %u before) at %.1f %.1f %.1f, health 0x%X", scene_, pass,
                 last_.u32(p_action), action, last_.u16(p_timer), double(p.f32(p_x)), double(p.f32(p_y)),
                 double(p.f32(p_z)), p.s16(p_health));
        }
        if (seen_.empty() || seen_.back() != action) seen_.push_back(action);
        const bool again = !seen_.empty() && pass > 1 && last_.u32(p_action) == action;
        // The ending's step ran this pass when the pass before was in the same step.
        if (again && (action == 0x1909 || action == 0x1918) && p.u32(p_argument) == last_.u32(p_argument)) {
            ending(rdram, p, m, action);
        }
        switch (action) {
        case 0x1331: door_walk(rdram, p, m, again); break;
        case 0x130A:
            // The object he waits in keeps his place and his facing.
            for (uint32_t i = 0; i < 3; ++i) {
                if (m.f32(0x20 + 4 * i) != p.f32(p_x + 4 * i)) {
                    report("Pelbo's object at %.3f %.3f %.3f in 0x130A, not at his place %.3f %.3f %.3f",
                           double(m.f32(0x20)), double(m.f32(0x24)), double(m.f32(0x28)), double(p.f32(p_x)),
                           double(p.f32(p_y)), double(p.f32(p_z)));
                    break;
                }
            }
            if (m.s16(0x1A) != 0 || m.s16(0x1C) != p.s16(p_yaw) || m.s16(0x1E) != 0) {
                report("Pelbo's object's angles %d %d %d in 0x130A, not 0 %d 0", m.s16(0x1A), m.s16(0x1C), m.s16(0x1E),
                       p.s16(p_yaw));
            }
            ++waited_;
            break;
        case 0x21317:
        case 0x21311: lost_life(rdram, p, action, again); break;
        case 0x1336:
            // Below its frame 32 the fade byte is the low byte of eight times the inverted frame,
            // his flags hold 0x80; the transition of kind 5 is asked for at its frame 20.
            if (p.u16(p_timer) >= 1 && p.u16(p_timer) <= 32) {
                const uint32_t t = p.u16(p_timer) - 1u;
                if (p.u8(p_fade) != uint8_t(~t << 3) || (p.u32(p_flags) & 0x80) == 0) {
                    report("frame %u of 0x1336 left the fade byte %u and the flags 0x%08X, not %u and 0x80", t,
                           p.u8(p_fade), p.u32(p_flags), uint8_t(~t << 3));
                }
                const int16_t transition = int16_t(velkor::load_u16(rdram, 0x8033B252));
                if ((t >= 20) != (transition == 5)) {
                    report("frame %u of 0x1336 with the transition of kind %d pending", t, transition);
                }
            }
            break;
        case 0x20001305: {
            // It holds at its frame 10 (its timer +0x18 stepped back to 9) while the dialog it asked
            // for is up.
            const uint32_t t = p.u16(p_state);
            if (again && t == 9 && last_.u16(p_state) == 9) ++held_;
            break;
        }
        case 0x21312: {
            // From its second frame the value +0xC0 rises by 5 a frame until 180, where the
            // transition of a lost life (kind 18) is asked for.
            const float c = p.f32(0xC0), before = last_.f32(0xC0);
            if (again && last_.u16(p_state) == 1 && c != before + 5.0f) {
                report("0x21312 raised +0xC0 from %.1f to %.1f, not by 5", double(before), double(c));
            }
            if (c >= 180.0f && int16_t(velkor::load_u16(rdram, 0x8033B252)) == 18) raised_ = pass;
            break;
        }
        default: break;
        }
        // The animations the steps play (Pelbo's object's animation, s16 +0x38).
        const int16_t animation = m.s16(0x38);
        int16_t want = -1;
        if (action == 0x21317) want = 14;
        if (action == 0x21311) want = 50;
        if (action == 0x21313) want = 121;
        if (action == 0x130A) want = 194;
        if (action == 0x21312 && again) want = 118;
        if (again && want >= 0 && animation != want) report("Pelbo's object plays animation %d in 0x%08X, not %d", animation, action, want);
        if (last_.u32(p_action) == 0x1308 && action != 0x1308) {
            // Eleven steps took him to the point 105 before the sign along its heading.
            const uint32_t sign = p.u32(0x78);
            const uint16_t heading = uint16_t(velkor::load_u32(rdram, sign + 0xC8));
            const double a = heading * (2.0 * M_PI / 65536.0);
            const double x = double(std::bit_cast<float>(velkor::load_u32(rdram, sign + 0xA0))) + std::sin(a) * 105.0;
            const double z = double(std::bit_cast<float>(velkor::load_u32(rdram, sign + 0xA8))) + std::cos(a) * 105.0;
            if (std::fabs(double(p.f32(p_x)) - x) > 1.0 || std::fabs(double(p.f32(p_z)) - z) > 1.0 || last_.u16(p_timer) != 11) {
                report("0x1308 left Pelbo at %.1f %.1f after %u steps, not at %.1f %.1f (105 before the sign) after 11",
                       double(p.f32(p_x)), double(p.f32(p_z)), last_.u16(p_timer), x, z);
            }
        }
        if (last_.u32(p_action) == 0x20001305 && action != 0x20001305) {
            if (last_.u16(p_state) != 24 || action != standing) {
                report("0x20001305 ended after frame %u in 0x%08X, not after 24 standing", last_.u16(p_state), action);
            }
        }
        if (action == 0x1918 && last_.u32(p_action) != 0x1918) arrival_[0] = p.f32(p_x), arrival_[2] = p.f32(p_z);
        if (last_.u32(p_action) == 0x21317 && action != 0x21317) {
            // The lost life's transition took him to node 241, which leads home.
            if (action != 0x21311 || p.f32(p_x) != 2500.0f || p.f32(p_z) != 2000.0f) {
                report("after 0x21317 Pelbo is in 0x%08X at %.1f %.1f, not home (2500 2000) in 0x21311", action,
                       double(p.f32(p_x)), double(p.f32(p_z)));
            }
            note("%s: anim +0x38 %d +0x40 %d", scene_, m.s16(0x38), m.s16(0x40));
        }
        if (last_.u32(p_action) == 0x1331 && action != 0x1331) {
            if (last_.u16(p_timer) != 47 || action != standing) {
                report("Pelbo left 0x1331 after frame %u for 0x%08X, not after frame 47 standing", last_.u16(p_timer), action);
            }
        }
        last_ = p;
        last_m_ = m;
    }
    void done(uint8_t*, uint32_t) override {
        size_t at = 0;
        std::string all;
        for (uint32_t a : seen_) {
            all += text(" 0x%X", a);
            if (at < row_.actions.size() && a == row_.actions[at]) ++at;
        }
        if (at < row_.actions.size()) {
            std::string want;
            for (uint32_t a : row_.actions) want += text(" 0x%X", a);
            report("Pelbo went through%s, not through%s in that order", all.c_str(), want.c_str());
        }
        if (std::find(row_.actions.begin(), row_.actions.end(), 0x130A) != row_.actions.end() && waited_ < 100) {
            report("Pelbo waited %u passes in 0x130A, not the rest of the run", waited_);
        }
        if (row_.t.kind == kind::knock && deaths_ != 1) report("%u transitions of a lost life, not 1", deaths_);
        const auto has = [&](uint32_t a) { return std::find(row_.actions.begin(), row_.actions.end(), a) != row_.actions.end(); };
        if (has(0x20001305) && held_ < 10) report("0x20001305 held at its frame 10 for %u passes while its dialog was up", held_);
        if (has(0x1909)) {
            for (uint32_t want : {0x190900u, 0x190901u, 0x190902u, 0x191800u, 0x191801u, 0x191802u}) {
                if (steps_.count(want) == 0) report("the ending never ran step %u of 0x%X", want & 0xFF, want >> 8);
            }
            if (arrival_[0] != float(ending_spawn[0]) || arrival_[2] != float(ending_spawn[2])) {
                report("0x1918 started at %.1f %.1f, not at the level sequence's %d %d", double(arrival_[0]),
                       double(arrival_[2]), ending_spawn[0], ending_spawn[2]);
            }
        }
        if (has(0x21312) && raised_ == 0) report("0x21312 never raised +0xC0 to 180 with the transition of kind 18");
        note("%s: actions%s", scene_, all.c_str());
    }

private:
    // 0x1331: its frame 1 aims him at the point 150 beside the door (a twentieth of the way a
    // frame, kept on his object) and marks the door; frames 15 to 34 take those steps, from 35 he
    // walks 12 a frame along the door's heading.
    void door_walk(uint8_t* rdram, const Snapshot& p, const Snapshot& m, bool again) {
        const uint32_t n = p.u16(p_timer);
        const uint32_t door = p.u32(0x78);
        if (n == 1) {
            const uint32_t event = velkor::load_u32(rdram, door + 0x134);
            if (event != 0x10000) report("frame 1 of 0x1331 left the door's event word 0x%08X, not 0x10000", event);
        }
        if (!again) return;
        const float dx = p.f32(p_x) - last_.f32(p_x), dz = p.f32(p_z) - last_.f32(p_z);
        if (n >= 15 && n <= 34) {
            if (std::fabs(dx - m.f32(0x10C)) > 0.01f || std::fabs(dz - m.f32(0x110)) > 0.01f) {
                report("frame %u of 0x1331 moved Pelbo by %.3f %.3f, not by his object's step %.3f %.3f", n, double(dx),
                       double(dz), double(m.f32(0x10C)), double(m.f32(0x110)));
            }
            ++stepped_;
        } else if (n >= 35) {
            const int16_t heading = int16_t(velkor::load_u32(rdram, door + 0xC8));
            if (p.s16(p_yaw) != heading || std::fabs(std::hypot(dx, dz) - 12.0f) > 0.01f) {
                report("frame %u of 0x1331: Pelbo faces %d and moved %.3f, not the door's %d and 12", n, p.s16(p_yaw),
                       double(std::hypot(dx, dz)), heading);
            }
        } else if (dx != 0.0f || dz != 0.0f) {
            report("frame %u of 0x1331 moved Pelbo by %.3f %.3f before frame 15", n, double(dx), double(dz));
        }
    }
    // The ending's steps (the step index is +0x1C).
    void ending(uint8_t* rdram, const Snapshot& p, const Snapshot& m, uint32_t action) {
        const uint32_t step = p.u32(p_argument);
        steps_.insert(action << 8 | step);
        const int16_t transition = int16_t(velkor::load_u16(rdram, 0x8033B252));
        if (action == 0x1909) {
            if (step == 0 && (p.f32(p_x) != 0.0f || p.f32(p_z) != 0.0f || p.s16(p_yaw) != -0x8000 ||
                              (p.u32(p_flags) & 0x18) != 0x18)) {
                report("step 0 of 0x1909 left Pelbo at %.1f %.1f facing %d with the flags 0x%08X, not at 0 0 facing "
                       "-32768 with 0x18",
                       double(p.f32(p_x)), double(p.f32(p_z)), p.s16(p_yaw), p.u32(p_flags));
            }
            if (step == 1 && (p.f32(p_x) != 0.0f || p.f32(p_y) != 307.0f || p.f32(p_z) != m.f32(0x110))) {
                report("step 1 of 0x1909 left Pelbo at %.1f %.1f %.1f, not at 0 307 and his object's %.1f",
                       double(p.f32(p_x)), double(p.f32(p_y)), double(p.f32(p_z)), double(m.f32(0x110)));
            }
            if (step == 2) {
                const uint32_t body = p.u32(0x98);
                if (velkor::load_u8(rdram, body + 6) != 5) report("step 2 of 0x1909 left the body's byte +0x06 %u, not 5", velkor::load_u8(rdram, body + 6));
                // The timer's test reads the value before its step: 500 is met in the frame that leaves 501.
                if ((p.u16(p_timer) >= 501) != (transition == 23)) {
                    report("frame %u of step 2 of 0x1909 with the transition of kind %d pending", p.u16(p_timer), transition);
                }
                for (uint32_t i = 0; i < 3; ++i) {
                    if (m.f32(0x20 + 4 * i) != p.f32(p_x + 4 * i)) {
                        report("step 2 of 0x1909 left his object at %.1f %.1f %.1f, not at his place", double(m.f32(0x20)),
                               double(m.f32(0x24)), double(m.f32(0x28)));
                        break;
                    }
                }
            }
        } else {
            // Every frame of 0x1918 sets the sequence's viewport: a 320 x 180 view centred on the screen.
            const uint32_t v = 0x8032DB30;
            const int16_t sx = int16_t(velkor::load_u16(rdram, v)), sy = int16_t(velkor::load_u16(rdram, v + 2)),
                          tx = int16_t(velkor::load_u16(rdram, v + 8)), ty = int16_t(velkor::load_u16(rdram, v + 10));
            if (sx != 640 || sy != 360 || tx != 640 || ty != 480) {
                report("0x1918 left the viewport's scale %d %d and translation %d %d, not 640 360 and 640 480", sx, sy, tx, ty);
            }
            if (step == 0 && ((p.u32(p_flags) & 0x18) != 0x18 || (p.u16(0x02) & 0x80) == 0 || p.f32(p_speed) != 0.0f)) {
                report("step 0 of 0x1918 left the flags 0x%08X, the input 0x%04X and the speed %.1f, not 0x18, 0x80 and 0",
                       p.u32(p_flags), p.u16(0x02), double(p.f32(p_speed)));
            }
        }
    }
    // A lost life: his health held at 255 by the knock's action; the transition of kind 18 (to
    // node 241) asked for once in each.
    void lost_life(uint8_t* rdram, const Snapshot& p, uint32_t action, bool again) {
        if (action == 0x21317 && p.s16(p_health) != 255) {
            report("Pelbo's health 0x%X in 0x21317, not 255", p.s16(p_health));
        }
        const int16_t transition = int16_t(velkor::load_u16(rdram, 0x8033B252));
        if (transition == 18 && !dying_) ++deaths_;
        dying_ = transition == 18;
        (void)again;
    }

    const Touch& row_;
    uint8_t* rdram_ = nullptr;
    Snapshot last_, last_m_;
    std::vector<uint32_t> seen_;
    uint32_t waited_ = 0, stepped_ = 0, deaths_ = 0, held_ = 0, raised_ = 0;
    std::set<uint32_t> steps_;
    float arrival_[3] = {}; // the ending's actions and steps shown (action << 8 | step)
    bool dying_ = false;
};

template <size_t row>
Image touch_image() {
    const Touch& r = touches[row];
    pelbo::Level level;
    level.data.push_back(touch::table());
    if (r.t.kind != 0) {
        pelbo::Extra e = touch::placed(r.t, r.place[0], r.place[2], r.place[1]);
        if (r.dialog != 0) {
            e.behaviour.insert(e.behaviour.begin() + 1, {op(object::set_word, variable(0x144), 0), uint32_t(r.dialog)});
        }
        e.yaw_degrees = r.yaw;
        e.parameter = r.parameter;
        level.extra.push_back(e);
    }
    if (r.home) touch::warps_home(level, 2500, 2000);
    if (r.floor_kind >= 0) {
        level.extra.push_back({floor_behaviour(), {r.place[0], 0, r.place[2]}});
        std::vector<uint32_t> data = pelbo::object_floor(200, 200, floor_top);
        // The surface kind: the half after the vertices (a count and three halves each).
        const size_t half = 2 + 3 * size_t(data[0] & 0xFFFF);
        uint32_t& word = data[half / 2];
        word = half % 2 == 0 ? (word & 0xFFFF) | uint32_t(r.floor_kind) << 16 : (word & 0xFFFF0000u) | uint16_t(r.floor_kind);
        level.object_words.push_back({floor_data_at, data});
    }
    if (r.ending) {
        // The level sequence's arrival is another level's start: the level script sets it up again.
        level.reenter = true;
        for (const pelbo::Data& d : ending_data()) level.data.push_back(d);
        for (const pelbo::ObjectWords& w : ending_scripts()) level.object_words.push_back(w);
    }
    for (uint32_t at : view_sequence_tables) level.data.push_back({at, {view_sequence_end, 0}});
    Image image = pelbo::image(level);
    if (r.ending) put_spline_constants(image);
    if (r.dialog != 0) dialog::put(image, r.dialog);
    return image;
}

template <size_t row>
std::unique_ptr<SceneChecks> touch_start(const std::filesystem::path&) {
    auto made = std::make_unique<TouchChecks>(touches[row]);
    made->install();
    return made;
}

template <size_t... row>
std::vector<SceneEntry> touch_entries(std::index_sequence<row...>) {
    return {SceneEntry{touches[row].name, touch_image<row>, fn::func_8029D690, touch_start<row>, true}...};
}

} // namespace

const std::vector<SceneEntry>& scripted_scenes() {
    static const std::vector<SceneEntry> all = [] {
        std::vector<SceneEntry> v = arrival_entries(std::make_index_sequence<arrival_count>());
        const std::vector<SceneEntry> t = touch_entries(std::make_index_sequence<touch_count>());
        v.insert(v.end(), t.begin(), t.end());
        return v;
    }();
    return all;
}

} // namespace gvda::boot::scripted
