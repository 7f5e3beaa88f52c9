#include "scene_views.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::views {

namespace {

using touch::kind::held_by;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;
using namespace words;

// The view sequence player's counters and the id of the sequence that ended last; the view
// target (its position at +0x04) and the byte of the view state that names the running sequence.
constexpr uint32_t sequence_step = 0x8033CA5A, sequence_frame = 0x8033CA5C, last_sequence = 0x8032DF54,
                   view_target = 0x8032DF60, sequence_id = 0x30;
// Where func_802983B4's last row keeps the view target's x and z.
constexpr uint32_t kept_x = 0x8033CA88, kept_z = 0x8033CA90;

// The sequence the launcher's hold plays (id 133; its entries at 0x8032F5F4, three before the
// next id's): two scripts of shots, each for its frames, then the step that ends a sequence.
constexpr uint8_t launch_sequence = 133;
constexpr uint32_t entries_at = 0x8032F5F4;
constexpr uint32_t end_step = 0x802962F0;

// A script's rows: the shot routine and the frames it runs on (last -1: to the end).
struct Row {
    uint32_t routine;
    int32_t first, last;
    bool operator==(const Row&) const = default;
};
// A script, the frames its entry lasts and its rows in the order it hands them on.
struct Script {
    uint32_t routine;
    int16_t frames;
    std::vector<Row> rows;
};
const Script scripts[] = {
    {0x802968A0, 60,
     {{0x80296318, 0, 0}, {0x8029685C, 0, 0}, {0x802963B8, 0, -1}, {0x8029665C, 18, -1}, {0x8029652C, 0, -1},
      {0x802966E4, 41, 41}}},
    {0x802983B4, 60,
     {{0x802980DC, 0, 8}, {0x8029819C, 8, 8}, {0x80298218, 8, 28}, {0x80298254, 29, -1}, {0x80298290, 8, -1}}},
    {0x80293018, 130,
     {{0x80292C00, 0, 0}, {0x80292E2C, 0, 30}, {0x80292D80, 0, 30}, {0x80292F40, 55, 124}, {0x80292F98, 55, 124},
      {0x80292FE4, 40, 40}}},
    {0x802973B0, 130,
     {{0x80297148, 0, 0}, {0x8029720C, 0, 123}, {0x80297300, 124, -1}, {0x80297384, 79, 79}, {0x80297290, 70, 110},
      {0x802972EC, 112, 112}}},
    {0x80294DB4, 30, {{0x80294CC4, 0, 0}, {0x80294D48, 0, -1}}},
    {0x80293F70, 30, {{0x80293F2C, 0, 0}, {0x80293DD4, 0, -1}}},
    {0x802969F8, 30, {{0x8029695C, 0, 0}, {0x802963B8, 0, -1}, {0x8029652C, 0, -1}}},
    {0x80291870, 30, {{0x80290E74, 0, 0}, {0x802917E4, 0, 0}, {0x8029184C, 0, 499}, {0x802917E4, 500, -1}}},
    {0x80295418, 30, {{0x80295310, 0, 0}, {0x802953DC, 0, -1}}},
    {0x802924B8, 110,
     {{0x80292414, 0, 20}, {0x8029228C, 0, 39}, {0x80292484, 40, 40}, {0x8029244C, 75, 102}, {0x80292324, 50, -1},
      {0x80292370, 50, 80}, {0x802923B8, 70, 90}}},
    {0x80292A80, 50,
     {{0x802926DC, 0, 0}, {0x802927D0, 0, -1}, {0x80292868, 0, 32}, {0x80292974, 33, -1}, {0x80292A20, 33, 33},
      {0x80292A4C, 40, 40}}},
    {0x80294C5C, 30, {{0x80294BB4, 0, 0}, {0x80294C28, 0, -1}}},
    {0x80294EE8, 30, {{0x80294E24, 0, 0}, {0x80294EA8, 0, -1}}},
    {0x80295270, 60, {{0x80294CC4, 0, 0}, {0x802951F0, 0, -1}, {0x80295140, 0, -1}, {0x802950B0, 50, -1}}},
    {0x80296B30, 30, {{0x8029695C, 0, 0}, {0x80296A64, 0, 0}, {0x802963B8, 0, -1}, {0x8029652C, 0, -1}}},
    {0x80298AF8, 30, {{0x802987B0, 0, 0}, {0x8029894C, 5, -1}, {0x802989E8, 5, -1}}},
    {0x80297908, 80, {{0x80297784, 0, 0}, {0x802976BC, 0, -1}, {0x802977C8, 70, 70}, {0x802977F4, 250, 250}}},
    // Its first row is the one of a view not in mode 11.
    {0x80293CB0, 30, {{0x80293BF4, 0, 0}}},
    // No rows: the level registers no object for the view.
    {0x80293944, 30, {}},
    // Its one row; the rest of it runs only while a record to follow is set, which the level does not.
    {0x802984B4, 30, {{0x802984A0, 0, 0}}},
};
constexpr size_t script_count = sizeof scripts / sizeof scripts[0];
// The scenes: each plays two of the scripts in turn (the last one the one left).
constexpr size_t scene_count = (script_count + 1) / 2;
std::vector<const Script*> scene_scripts(size_t scene) {
    std::vector<const Script*> played;
    for (size_t i = 2 * scene; i < std::min(2 * scene + 2, script_count); ++i) played.push_back(&scripts[i]);
    return played;
}
// From this frame of func_802983B4 on, its last row keeps the view target's x and z.
constexpr uint32_t keeping_script = 0x802983B4;
constexpr int16_t kept_from = 8;

std::string rows_text(const std::vector<Row>& rows) {
    std::string s;
    for (const Row& r : rows) {
        char one[48];
        std::snprintf(one, sizeof one, " 0x%08X(%d,%d)", r.routine, r.first, r.last);
        s += one;
    }
    return s.empty() ? " none" : s;
}

// Puts `with` in the callee slot of `id`, keeping the routine it held.
void hook(fn::Id id, velkor_func_t* with, velkor_func_t*& original) {
    original = callee_slots[id];
    callee_slots[id] = with;
}

class ViewsChecks;
ViewsChecks* active = nullptr;
velkor_func_t* original_player = nullptr;
velkor_func_t* original_row = nullptr;

// Pelbo walks into an object that holds and launches him; its hold plays the view sequence of the
// launch, whose entries are the image's. Each frame of the player is held to its step: the entry's
// step runs (a script hands exactly its rows to the row runner), the frame counter counts up to the
// entry's duration and the next entry starts at frame 0; an entry of duration 0 resets both
// counters, and the step that ends the sequence leaves the view with no sequence and the id as the
// one that ended last.
class ViewsChecks : public touch::Checks {
public:
    explicit ViewsChecks(size_t scene) : Checks("views", {held_by}), played_(scene_scripts(scene)) {
        frames_.resize(played_.size());
    }

    void player(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t view = gpr(ctx, reg::a0);
        const uint8_t id = load_u8(rdram, view + sequence_id);
        const int16_t step = int16_t(load_u16(rdram, sequence_step)), frame = int16_t(load_u16(rdram, sequence_frame));
        rows_.clear();
        in_player_ = true;
        original_player(rdram, ctx);
        in_player_ = false;
        if (id != launch_sequence) {
            report("the view plays sequence %u, not the launch's %u", id, launch_sequence);
            return;
        }
        const int16_t step_after = int16_t(load_u16(rdram, sequence_step));
        const int16_t frame_after = int16_t(load_u16(rdram, sequence_frame));
        const size_t entries = played_.size() + 1;
        if (step < 0 || size_t(step) >= entries) {
            report("the sequence's step %d is past its %zu entries", step, entries);
            return;
        }
        const Script* script = size_t(step) < played_.size() ? played_[size_t(step)] : nullptr;
        const int16_t duration = script != nullptr ? script->frames : 0;
        int16_t want_frame = 0, want_step = 0;
        if (duration != 0 && frame >= 0) {
            want_frame = int16_t(frame < 0x3FFF ? frame + 1 : frame);
            want_step = step;
            if (want_frame == duration) want_step = int16_t(step + 1), want_frame = 0;
        }
        if (step_after != want_step || frame_after != want_frame) {
            report("the sequence at entry %d frame %d went on to entry %d frame %d, not %d frame %d", step, frame,
                   step_after, frame_after, want_step, want_frame);
        }
        if (script != nullptr) {
            ++frames_[size_t(step)];
            if (rows_ != script->rows) {
                report("0x%08X at frame %d ran the rows%s, not%s", script->routine, frame, rows_text(rows_).c_str(),
                       rows_text(script->rows).c_str());
            }
            if (script->routine == keeping_script && frame >= kept_from) kept(rdram, frame);
            return;
        }
        const uint8_t id_after = load_u8(rdram, view + sequence_id), last = load_u8(rdram, last_sequence);
        if (id_after != 0 || last != launch_sequence) {
            report("the ending step left the sequence %u and the last one ended %u, not 0 and %u", id_after, last,
                   launch_sequence);
        }
        ++endings_;
    }

    void row(uint8_t* rdram, velkor_context* ctx) {
        if (in_player_) {
            rows_.push_back({gpr(ctx, reg::a0), int32_t(gpr(ctx, reg::a2)), int32_t(gpr(ctx, reg::a3))});
        }
        original_row(rdram, ctx);
    }

protected:
    void done(uint8_t*, uint32_t) override {
        std::string ran;
        for (size_t i = 0; i < played_.size(); ++i) {
            if (frames_[i] < uint32_t(played_[i]->frames)) {
                report("0x%08X ran %u frames, not %d", played_[i]->routine, frames_[i], played_[i]->frames);
            }
            ran += " " + std::to_string(frames_[i]);
        }
        if (endings_ == 0) report("the launch's sequence never ended");
        note("views: the scripts ran%s frames, the sequence ended %u times", ran.c_str(), endings_);
    }

private:
    // func_802983B4's last row writes the view target's x and z where its shot keeps them.
    void kept(uint8_t* rdram, int16_t frame) {
        const uint32_t target = load_u32(rdram, view_target);
        const float x = f32_at(rdram, target + 0x04), z = f32_at(rdram, target + 0x0C);
        if (f32_at(rdram, kept_x) != x || f32_at(rdram, kept_z) != z) {
            report("frame %d of 0x%08X keeps %.3f %.3f, not the view target's %.3f %.3f", frame, keeping_script,
                   double(f32_at(rdram, kept_x)), double(f32_at(rdram, kept_z)), double(x), double(z));
        }
    }

    std::vector<const Script*> played_;
    std::vector<Row> rows_;
    bool in_player_ = false;
    std::vector<uint32_t> frames_;
    uint32_t endings_ = 0;
};

void player_hook(uint8_t* rdram, velkor_context* ctx) { active->player(rdram, ctx); }
void row_hook(uint8_t* rdram, velkor_context* ctx) { active->row(rdram, ctx); }

template <size_t scene>
Image image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    touch::Touchable launcher{held_by};
    launcher.state = 1;
    level.extra.push_back(touch::placed(launcher, 1962, 1300));
    std::vector<uint32_t> entries;
    for (const Script* s : scene_scripts(scene)) entries.insert(entries.end(), {s->routine, uint32_t(s->frames) << 16});
    entries.insert(entries.end(), {end_step, 0});
    level.data.push_back({entries_at, entries});
    touch::warps_home(level, 2500, 2000);
    return pelbo::image(level);
}

template <size_t scene>
std::unique_ptr<SceneChecks> start(const std::filesystem::path&) {
    auto made = std::make_unique<ViewsChecks>(scene);
    made->install();
    active = made.get();
    hook(fn::func_802994E8, player_hook, original_player);
    hook(fn::func_8029A2F8, row_hook, original_row);
    return made;
}

template <size_t... scene>
std::vector<SceneEntry> entries(std::index_sequence<scene...>) {
    static const std::string names[] = {"views-" + std::to_string(scene + 1)...};
    return {SceneEntry{names[scene].c_str(), image<scene>, fn::func_8029D690, start<scene>, true}...};
}

// --- view regions --------------------------------------------------------------------------------

// The level's view regions: its entry of the stage table at 0x8032ECB0 names a table of the
// image's, in the bytes of the sequence entries (which no sequence of these scenes reads), whose
// every region is one box round the whole level in area 1; each region routine then runs every
// frame the region walk lets them run, in the table's order. A routine that stops the walk's
// routines for the frame comes last.
constexpr uint32_t region_tables = 0x8032ECB0, regions_at = 0x8032F4D4, regions_end = 0x8032F7F4;
constexpr uint32_t view_flags = 0x8033C84A, fixed_point = 0x8032DF6C;
constexpr uint16_t walk_stopped = 0x1000;
constexpr int16_t region_half = 20000;
constexpr uint8_t region_area = 1;
// Each scene's routines; the one before the walk's stopper sets the fixed eye point to `point`.
struct Regions {
    std::vector<uint32_t> routines;
    std::array<int16_t, 3> point;
};
const Regions region_scenes[] = {
    {{0x8028DA18, 0x8028DE5C, 0x8028DD48, 0x8028E164, 0x8028E5CC, 0x8028E604, 0x8028E6C4, 0x8028E714, 0x8028E7C8,
      0x8028EA60, 0x8028EAE8, 0x8028DA50, 0x8028DAEC, 0x8028DE90, 0x8028E298, 0x8028E300, 0x8028E38C, 0x8028E450,
      0x8028E8A0, 0x8028E818, 0x8028EAB0, 0x8028EB38, 0x8028E594, 0x8028DC1C},
     {2591, 400, 1284}},
    {{0x8028D5AC, 0x8028D5FC, 0x8028D888, 0x8028DB38, 0x8028DBB4, 0x8028DEC4, 0x8028DFB4, 0x8028E0EC, 0x8028E3B8,
      0x8028E47C, 0x8028DBF4, 0x8028EC04, 0x8028DE2C, 0x8028E210, 0x8028E3F0, 0x8028E758, 0x8028E790, 0x8028E868,
      0x8028EBC0, 0x8028ED98, 0x802904E4, 0x8028EA28, 0x8028E63C, 0x8028DF6C},
     {-2172, 200, 675}},
    {{0x8028E594, 0x8028DF24}, {2591, 400, 1284}},
};
constexpr size_t region_scene_count = sizeof region_scenes / sizeof region_scenes[0];

class RegionChecks;
RegionChecks* regions_active = nullptr;
velkor_func_t* original_walk = nullptr;
velkor_func_t* original_box = nullptr;
velkor_func_t* original_gate = nullptr;

// Each walk tests every region of the area once, in the table's order, with its centre, half
// extents and yaw; in a frame in which the walk lets its routines run, the last routine before the
// stopper leaves its fixed eye point.
class RegionChecks : public touch::Checks {
public:
    explicit RegionChecks(size_t scene) : Checks("regions", {}), regions_(region_scenes[scene]) {}

    void walk(uint8_t* rdram, velkor_context* ctx) {
        tests_.clear();
        gate_ = -1;
        in_walk_ = true;
        original_walk(rdram, ctx);
        in_walk_ = false;
        const size_t n = regions_.routines.size();
        if (tests_.size() != n) {
            report("the region walk tested %zu boxes, not its %zu regions", tests_.size(), n);
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) {
                if (tests_[i].centre[k] != 0.0f || tests_[i].half[k] != float(region_half)) {
                    report("region %zu was tested with the centre %.1f and half extent %.1f on axis %d, not 0 and %d",
                           i, double(tests_[i].centre[k]), double(tests_[i].half[k]), k, region_half);
                    return;
                }
            }
            if (tests_[i].yaw != 0) report("region %zu was tested at the yaw %d, not 0", i, tests_[i].yaw);
        }
        if (gate_ != 0) return;
        ++ran_;
        for (int k = 0; k < 3; ++k) {
            const float got = f32_at(rdram, fixed_point + 4 * uint32_t(k));
            if (got != float(regions_.point[size_t(k)])) {
                report("after the walk's routines the fixed eye point's axis %d is %.1f, not %d", k, double(got),
                       regions_.point[size_t(k)]);
                return;
            }
        }
    }

    void box(uint8_t* rdram, velkor_context* ctx) {
        if (in_walk_) {
            Box b;
            for (uint32_t k = 0; k < 3; ++k) {
                b.centre[k] = f32_at(rdram, gpr(ctx, reg::a1) + 4 * k);
                b.half[k] = f32_at(rdram, gpr(ctx, reg::a2) + 4 * k);
            }
            b.yaw = int16_t(gpr(ctx, reg::a3));
            tests_.push_back(b);
        }
        original_box(rdram, ctx);
    }

    // The walk's gate: whether its routines may run this frame.
    void gate(uint8_t* rdram, velkor_context* ctx) {
        original_gate(rdram, ctx);
        if (in_walk_) gate_ = (load_u16(rdram, view_flags) & walk_stopped) != 0 ? 1 : 0;
    }

protected:
    void done(uint8_t*, uint32_t passes) override {
        // A routine's transition holds the walk's routines back for its frames; the scene's walks
        // let them run again many times.
        if (ran_ < 10) report("the region routines ran in %u walks of %u passes, not in 10 or more", ran_, passes);
        note("regions: the %zu routines ran in %u walks", regions_.routines.size(), ran_);
    }

private:
    struct Box {
        float centre[3], half[3];
        int16_t yaw;
    };
    const Regions& regions_;
    std::vector<Box> tests_;
    bool in_walk_ = false;
    int gate_ = -1;
    uint32_t ran_ = 0;
};

void walk_hook(uint8_t* rdram, velkor_context* ctx) { regions_active->walk(rdram, ctx); }
void box_hook(uint8_t* rdram, velkor_context* ctx) { regions_active->box(rdram, ctx); }
void gate_hook(uint8_t* rdram, velkor_context* ctx) { regions_active->gate(rdram, ctx); }

uint32_t halves(int16_t hi, int16_t lo) { return uint32_t(uint16_t(hi)) << 16 | uint16_t(lo); }

template <size_t scene>
Image region_image() {
    pelbo::Level level;
    level.data.push_back(touch::table());
    std::vector<uint32_t> table;
    for (uint32_t routine : region_scenes[scene].routines) {
        table.insert(table.end(), {uint32_t(region_area) << 24, routine, halves(0, 0), halves(0, region_half),
                                   halves(region_half, region_half), halves(0, 0)});
    }
    table.insert(table.end(), {0, 0, 0, 0, 0, 0});
    if (regions_at + 4 * table.size() > regions_end) {
        std::fprintf(stderr, "regions scene: %zu regions do not fit before 0x%08X\n", table.size() / 6 - 1, regions_end);
        std::abort();
    }
    level.data.push_back({regions_at, table});
    level.data.push_back({region_tables + 4 * uint32_t(pelbo::level_number), {regions_at}});
    return pelbo::image(level);
}

template <size_t scene>
std::unique_ptr<SceneChecks> region_start(const std::filesystem::path&) {
    auto made = std::make_unique<RegionChecks>(scene);
    made->install();
    regions_active = made.get();
    hook(fn::func_8028EEB0, walk_hook, original_walk);
    hook(fn::func_8028A8E8, box_hook, original_box);
    hook(fn::func_8028D92C, gate_hook, original_gate);
    return made;
}

template <size_t... scene>
std::vector<SceneEntry> region_entries(std::index_sequence<scene...>) {
    static const std::string names[] = {"regions-" + std::to_string(scene + 1)...};
    return {SceneEntry{names[scene].c_str(), region_image<scene>, fn::func_8029D690, region_start<scene>}...};
}

} // namespace

const std::vector<SceneEntry>& views_scenes() {
    static const std::vector<SceneEntry> all = [] {
        std::vector<SceneEntry> v = entries(std::make_index_sequence<scene_count>());
        const std::vector<SceneEntry> r = region_entries(std::make_index_sequence<region_scene_count>());
        v.insert(v.end(), r.begin(), r.end());
        return v;
    }();
    return all;
}

} // namespace gvda::boot::views
