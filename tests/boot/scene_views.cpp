#include "scene_views.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "scene_touch.h"
#include "velkor/recomp.h"

namespace gvda::boot::views {

namespace {

using touch::kind::held_by;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;

// The view sequence player's counters and the id of the sequence that ended last; the view
// target (its position at +0x04) and the byte of the view state that names the running sequence.
constexpr uint32_t sequence_step = 0x8033CA5A, sequence_frame = 0x8033CA5C, last_sequence = 0x8032DF54,
                   view_target = 0x8032DF60, sequence_id = 0x30;
// Where the shot of the second script keeps the target's x and z.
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
// A script, the frames its entry lasts (past its last row's first frame) and its rows in the
// order it hands them on.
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
    // Its rows past the first only when a record to follow is set, which the level does not.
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

float f32_at(uint8_t* rdram, uint32_t address) { return std::bit_cast<float>(load_u32(rdram, address)); }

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
    original_player = callee_slots[fn::func_802994E8];
    callee_slots[fn::func_802994E8] = player_hook;
    original_row = callee_slots[fn::func_8029A2F8];
    callee_slots[fn::func_8029A2F8] = row_hook;
    return made;
}

template <size_t... scene>
std::vector<SceneEntry> entries(std::index_sequence<scene...>) {
    static const std::string names[] = {"views-" + std::to_string(scene + 1)...};
    return {SceneEntry{names[scene].c_str(), image<scene>, fn::func_8029D690, start<scene>, true}...};
}

} // namespace

const std::vector<SceneEntry>& views_scenes() {
    static const std::vector<SceneEntry> all = entries(std::make_index_sequence<scene_count>());
    return all;
}

} // namespace gvda::boot::views
