#include "scene_tail.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gvda/functions.h"
#include "gvda/records.h"
#include "scene_pelbo.h"
#include "scene_touch.h"
#include "boot_scene.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::tail {

namespace {

using velkor::load_u16;
using velkor::load_u32;
using namespace words;

constexpr uint8_t plain_list = 8;
// Object flags: the transform from the place (0x01), the facing kept as the heading (0x08), the
// distance (0x40) and the angle (0x2000) to Pelbo measured before the script's frame.
constexpr uint16_t measured = 0x2049;

// One object of a scene: the routine its script runs every frame, where it stands, its placement's
// parameter word and the script words run once before its loop (values its routine reads).
struct Placed {
    uint32_t routine;
    int16_t position[3];
    uint32_t parameter = 0;
    std::vector<uint32_t> set_up = {};
    // The key of the rules that check it (0: the state its set-up ends with).
    int32_t tag = 0;
    // Script words run after the wait, in the frame of the routine's first run.
    std::vector<uint32_t> started = {};
};

constexpr uint32_t scripts_at = 0x5000, script_words = 24;
constexpr uint32_t animations_at = 0x7E00, animation_at = 0x7FC0, floor_at = 0x7C00;
uint32_t script_offset(size_t k, uint32_t base = scripts_at) { return base + 4 * script_words * uint32_t(k); }

// The behaviour of a placed object: list 8, the measured flags, the animation table of the test's
// (every entry the one animation of frames 0 to 20), physics (wall radius 40, gravity -4,
// buoyancy 0.5, drag 0.25, friction 0.75, mass 2), its home at its place, its own set-up, a wait
// of two frames, then its routine once a frame.
std::vector<uint32_t> behaviour(const Placed& p) {
    std::vector<uint32_t> w = {
        op(object::object_list, plain_list, 0),
        op(object::or_int, variable(0x8C), measured),
        op(object::set_word, variable(0x120), 0), in_objects(animations_at),
        op(object::physics, 0, 0), pair(40, -400), pair(50, 25), pair(75, 200), 0,
        op(object::home, 0, 0),
        op(object::collision, 0, 0), in_objects(floor_at),
    };
    w.insert(w.end(), p.set_up.begin(), p.set_up.end());
    w.push_back(op(object::wait, 0, 2));
    w.insert(w.end(), p.started.begin(), p.started.end());
    for (uint32_t v : {op(object::forever, 0, 0), op(object::native, 0, 0), p.routine, op(object::forever_end, 0, 0)}) {
        w.push_back(v);
    }
    if (w.size() > script_words) {
        std::fprintf(stderr, "objects-tail: the script of 0x%08X has %zu words, more than %u\n", p.routine, w.size(),
                     script_words);
        std::abort();
    }
    return w;
}

Image level_image(const std::vector<Placed>& placed, pelbo::Level level = {}, uint32_t base = scripts_at) {
    level.data.push_back(touch::table());
    for (size_t k = 0; k < placed.size(); ++k) {
        const Placed& p = placed[k];
        pelbo::Extra e{behaviour(p), {p.position[0], p.position[1], p.position[2]}};
        e.parameter = p.parameter;
        e.at = script_offset(k, base);
        level.extra.push_back(e);
    }
    level.object_words.push_back({animations_at, std::vector<uint32_t>(48, in_objects(animation_at))});
    level.object_words.push_back({animation_at, {0, 0, 20u << 16, 0, 0}});
    level.object_words.push_back({floor_at, pelbo::object_floor(100, 100, 50)});
    return pelbo::image(level);
}

// --- objects-tail ----------------------------------------------------------------------------------

const std::vector<Placed>& tail_objects() {
    static const std::vector<Placed> placed = [] {
        const uint32_t routines[] = {
            0x802A6CF4, 0x802AC2C0, 0x802C0768, 0x80313FC0, 0x802B9BD8, 0x802AA3F4,
            0x802C14B0, 0x802B0BEC, 0x802BA5BC, 0x80307CF8, 0x802ACAC8,
        };
        std::vector<Placed> v;
        for (size_t k = 0; k < std::size(routines); ++k) {
            v.push_back({routines[k], {int16_t(800 + 300 * (k % 9)), 0, int16_t(1400 + 350 * (k / 9))}});
        }
        return v;
    }();
    return placed;
}

// --- states-tail -----------------------------------------------------------------------------------

// A dispatcher of the game's whose objects start in a state of their script's: its routine, the
// states (one object each) and the script words that come before the state.
struct StartStates {
    uint32_t routine;
    std::vector<int32_t> states;
    std::vector<uint32_t> set_up = {};
};

std::vector<uint32_t> set_word(uint32_t offset, uint32_t v) { return {op(object::set_word, variable(offset), 0), v}; }
std::vector<uint32_t> joined(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Placed>& tail_states() {
    static const std::vector<Placed> placed = [] {
        const StartStates dispatchers[] = {
            {0x802FD7F8, {0, 1, 2, 3}, set_word(0xF8, 0)},
            {0x802FD7F8, {0, 1, 2, 3}, set_word(0xF8, 1)},
            {0x802FD7F8, {0, 1, 4, 5, 6}, set_word(0xF8, 2)},
            {0x80303F64, {0, 1}, set_word(0x144, 1)},
            {0x80305A58, {1}},
            {0x80312070, {4, 5}},
            {0x8030D2F0, {1}},
            {0x80313FC0, {1, 3}},
            {0x802F965C, {0, 1, 3, 10}},
            {0x8030B2F4, {0, 1}},
            {0x802F8DAC, {0}, set_word(0x124, 2)},
            {0x802F8DAC, {0}, set_word(0x124, 3)},
            {0x802FF040, {3}},
            {0x8030369C, {0, 1, 2, 3}},
            {0x80302910, {1, 2}},
            {0x80313110, {0, 1, 2}},
            {0x8030D598, {0, 1}},
            {0x802FE3B0, {2}},
            {0x8030BFD0, {1}},
            {0x802F6228, {0}, set_word(0x124, 1)},
            {0x802F6228, {0}, set_word(0x124, 2)},
            {0x802F6228, {0}, set_word(0x124, 3)},
            {0x802F23A8, {1}},
            {0x802F105C, {1, 2, 3, 4}},
            {0x802F6984, {0}},
            {0x802F05B4, {1, 2}},
            {0x8030BC90, {1}},
            {0x802FE8B4, {1}},
            {0x80308D6C, {6, 7}},
            {0x8030A11C, {0, 1, 2}},
        };
        std::vector<Placed> v;
        for (const StartStates& d : dispatchers) {
            for (int32_t s : d.states) {
                const size_t k = v.size();
                v.push_back({d.routine, {int16_t(800 + 250 * (k % 11)), 0, int16_t(1400 + 280 * (k / 11))}, 0,
                             joined(d.set_up, set_word(0x14C, uint32_t(s)))});
            }
        }
        return v;
    }();
    return placed;
}

// --- tables-tail -----------------------------------------------------------------------------------

// Objects whose routines read what only the game's image holds: state-routine tables, movement
// command lists, byte scripts, a path, the view sequences of their talks and constants. The
// image holds values of the test's for each (below), and each object's script starts it as the
// game's own scripts do: its animation started where its routine holds one, its set-up routine
// run once before its loop, or its dispatcher started from state 0 where that state builds what
// the later ones read.

// Records of the test's in the main segment's code range (from 0x80302000; the harness's own
// records end below 0x80302000).
constexpr uint32_t records_at = 0x80302000;
// A movement command list of four s16 a command (kind, frames, yaw, speed in hundredths): a
// quarter turn at 5.0 for 31 frames, the opposite turn at 2.5 for 31 frames, then the stop that
// starts the list again.
constexpr uint32_t commands_at = records_at;
constexpr int16_t commands[] = {2, 30, 0x4000, 500, 2, 30, -0x4000, 250, 3, 0, 0, 0};
// A byte script of states 1, 2, 3, ended by -1 (the script starts again).
constexpr uint32_t bytes_at = records_at + 0x20;
constexpr uint8_t byte_states[] = {1, 2, 3, 0xFF};
// A path of four waypoints (tag, x, y, z) about the travelling object's place, the last tag -1.
constexpr uint32_t path_at = records_at + 0x40;

// The tables of the image's that the routines index by their variant (+0x144, 0 here): the
// movement command lists (0x80330828) and the byte scripts (0x803308CC).
constexpr uint32_t command_lists = 0x80330828, byte_scripts = 0x803308CC;
// State-routine tables of the image's (the test's choice of each kind's handlers): the kind of
// func_802A9498 (0x80330140: 0 stops it and waits 100 frames, 1 ends after 3 frames), the talking
// kind of func_802A7170 (0x803300AC: 0 a wait; 1 its wake-up, which ends facing Pelbo in state 2;
// 2 its talk) and the carried kind's free state func_802A7FBC (0x803300BC: 0 its greeting, 1 its
// walk, 2 its jump home).
constexpr uint32_t counter_states = 0x80330140, talker_states = 0x803300AC, carried_states = 0x803300BC;
constexpr uint32_t counter_table[] = {0x802A9F54, 0x802A9460};
constexpr uint32_t talker_table[] = {0x802A7B1C, 0x802A78D8, 0x802A7A60};
constexpr uint32_t carried_table[] = {0x802A7264, 0x802A73D8, 0x802A7D14};
// Constants of the image's: the distance within which the carried kind is shown (0x80337918), the
// hop's height (the double at 0x80337C98), the height below which the falling wanderer ends
// (0x80338974) and the travelling object's speed step (0x80338B68).
constexpr float shown_within = 3000.0f, end_height = -600.0f, travel_step = 0.5f;
// The sinking rate of the object of the hit counter (0x80338C50, the image's) and its full height
// (+0xF4, from its script): its size +0xF8 goes toward 0 by their product, 0.05 a frame.
constexpr float sink_rate = 0.01f, sink_height = 5.0f;
constexpr double hop_height = 40.0;

// Where each routine's object stands: rows ahead of Pelbo's walk.
int16_t row_x(size_t k) { return int16_t(800 + 250 * (k % 11)); }
int16_t row_z(size_t k) { return int16_t(1400 + 280 * (k / 11)); }

std::vector<uint32_t> native(uint32_t routine) { return {op(object::native, 0, 0), routine}; }
const std::vector<uint32_t> start_animation = {op(object::animation, 0, 0)};

// The tags of the objects whose checks a rule names (their routine and tag).
enum Tag : int32_t {
    tag_talk = 100, tag_commands, tag_bytes, tag_hop, tag_counter, tag_talker, tag_scaled, tag_carried,
    tag_leader, tag_travel_start, tag_travel, tag_held, tag_turner, tag_faller, tag_guard,
    tag_tether = 200, // + the sub-mode
};

const std::vector<Placed>& table_objects() {
    static const std::vector<Placed> placed = [] {
        std::vector<Placed> v;
        auto add = [&](uint32_t routine, int32_t tag, std::vector<uint32_t> set_up, std::vector<uint32_t> started = {}) {
            const size_t k = v.size();
            v.push_back({routine, {row_x(k), 0, row_z(k)}, 0, std::move(set_up), tag, std::move(started)});
        };
        add(0x802A708C, tag_talk, {});
        add(0x802BC0F0, tag_commands, {});
        add(0x802BDC7C, tag_bytes, native(0x802BDD14));
        add(0x802BDB04, tag_hop, native(0x802BDD14));
        add(0x802A9498, tag_counter, joined(set_word(0xF8, 1), set_word(0x14C, 1)));
        // Its wake-up runs from its first frame: the state is set in the frame of the first run.
        add(0x802A7170, tag_talker, start_animation, set_word(0x14C, 1));
        add(0x8030D2F0, tag_scaled, joined(start_animation, joined(set_word(0xF8, f32_bits(1.25f)), set_word(0xF4, f32_bits(sink_height)))));
        add(0x802A8064, tag_carried, start_animation);
        add(0x80302154, tag_leader, {});
        add(0x80305A58, tag_travel_start, set_word(0xFC, path_at));
        add(0x80305A58, tag_travel, joined(joined(set_word(0xFC, path_at), set_word(0x100, path_at)), set_word(0x14C, 2)));
        add(0x8030EA9C, tag_held, set_word(0x14C, 4));
        add(0x802F965C, tag_turner, joined(start_animation, set_word(0x14C, 2)));
        add(0x802F965C, tag_faller, joined(start_animation, set_word(0x14C, 4)));
        add(0x802FD7F8, tag_guard, joined(set_word(0xF8, 2), set_word(0x14C, 2)));
        for (int32_t mode = 1; mode <= 5; ++mode) add(0x80300E40, tag_tether + mode, set_word(0x1AC, uint32_t(mode)));
        return v;
    }();
    return placed;
}

// The travelling object's place (the path lies about it).
const Placed& travel_object() {
    for (const Placed& p : table_objects()) {
        if (p.tag == tag_travel) return p;
    }
    std::abort();
}

// The leader's segments (the script the game names, 0x130048E0): each places itself behind its
// record of the leader's trail every frame.
constexpr uint32_t segment_script_at = 0x48E0;
// The placed objects' scripts lie from 0x6400 of the segment, clear of the scripts the game names
// that these routines spawn.
constexpr uint32_t tables_scripts_at = 0x6400;
constexpr uint32_t tether_link_at = 0x47E4;
constexpr float tether_within = 3000.0f;

std::vector<uint32_t> s16_words(std::initializer_list<int16_t> v) {
    std::vector<uint32_t> w((v.size() + 1) / 2, 0);
    size_t i = 0;
    for (int16_t h : v) w[i / 2] |= uint32_t(uint16_t(h)) << (i % 2 == 0 ? 16 : 0), ++i;
    return w;
}

Image tables_image() {
    pelbo::Level level;
    std::vector<uint32_t> list;
    for (size_t i = 0; i < std::size(commands); i += 2) list.push_back(pair(commands[i], commands[i + 1]));
    level.data.push_back({commands_at, list});
    level.data.push_back({bytes_at, {uint32_t(byte_states[0]) << 24 | uint32_t(byte_states[1]) << 16 |
                                     uint32_t(byte_states[2]) << 8 | byte_states[3]}});
    const Placed& t = travel_object();
    const int16_t x = t.position[0], z = t.position[2];
    level.data.push_back({path_at, s16_words({0, x, 0, z, 1, int16_t(x + 600), 0, z, 2, int16_t(x + 600), 0,
                                              int16_t(z + 600), -1, x, 0, int16_t(z + 600)})});
    level.data.push_back({command_lists, {commands_at}});
    level.data.push_back({byte_scripts, {bytes_at}});
    level.data.push_back({counter_states, {std::begin(counter_table), std::end(counter_table)}});
    level.data.push_back({talker_states, {std::begin(talker_table), std::end(talker_table)}});
    level.data.push_back({carried_states, {std::begin(carried_table), std::end(carried_table)}});
    level.data.push_back({0x80337918, {f32_bits(shown_within)}});
    const uint64_t hop = std::bit_cast<uint64_t>(hop_height);
    level.data.push_back({0x80337C98, {uint32_t(hop >> 32), uint32_t(hop)}});
    level.data.push_back({0x80338974, {f32_bits(end_height)}});
    level.data.push_back({0x80338B68, {f32_bits(travel_step)}});
    level.data.push_back({0x80338C50, {f32_bits(sink_rate)}});
    for (uint32_t at : view_sequence_tables) level.data.push_back({at, {view_sequence_end, 0}});
    // A segment's flags keep its face angles its own (no 0x08: the heading is not copied into them).
    std::vector<uint32_t> segment = behaviour({0x80301210, {0, 0, 0}});
    segment[1] = op(object::or_int, variable(0x8C), measured & ~0x08);
    level.object_words.push_back({segment_script_at, segment});
    // The tethered objects' anchors and links (the script the game names, 0x130047E4, the test's:
    // they stay) and the distance within which they set up (0x80338A8C, the image's).
    level.object_words.push_back({tether_link_at, {op(object::object_list, plain_list, 0), op(object::forever, 0, 0),
                                                   op(object::forever_end, 0, 0)}});
    level.data.push_back({0x80338A8C, {f32_bits(tether_within)}});
    // The children its hit counter's object makes as it rises (the script the game names,
    // 0x13005158, the test's: they stay).
    level.object_words.push_back({0x5158, {op(object::object_list, plain_list, 0), op(object::forever, 0, 0),
                                           op(object::forever_end, 0, 0)}});
    return level_image(table_objects(), level, tables_scripts_at);
}

// The object's record as the pass before left it.
struct Before {
    std::vector<uint32_t> words;
    uint32_t w(uint32_t offset) const { return words[offset / 4]; }
    int32_t s(uint32_t offset) const { return int32_t(words[offset / 4]); }
    float f(uint32_t offset) const { return std::bit_cast<float>(words[offset / 4]); }
};

// What one object's routine leaves in it at the end of a pass, checked from the routine's first
// run (the object's third pass): the broken relation, or "" while it holds. `first` is whether
// this is that run; `before` the object as the pass before left it.
struct Rule {
    uint32_t routine;
    int32_t key; // the object's tag, or the state its set-up ends with
    std::string (*broken)(uint8_t* rdram, uint32_t o, bool first, const Before& before);
};

int32_t state_of(uint8_t* rdram, uint32_t o) { return s32_at(rdram, o + 0x14C); }
int32_t timer_of(uint8_t* rdram, uint32_t o) { return s32_at(rdram, o + 0x154); }
// A 16-bit angle moved toward `target` by at most `step`.
int16_t turned(int16_t from, int16_t target, int32_t step) {
    const int16_t d = int16_t(target - from);
    if (d > step) return int16_t(from + step);
    if (d < -step) return int16_t(from - step);
    return target;
}
// The state the byte script gives after `state` (1, 2, 3, then 1 again).
int32_t next_byte_state(int32_t state) { return state == 3 ? 1 : state + 1; }

std::string tether_broken(uint8_t* rdram, uint32_t o, bool first, const Before& before);

const Rule rules[] = {
    // The patroller walks its square at 10.0: from state 0 it takes the side of its parameter
    // (0 here: state 1) and then goes round the states 1 to 4.
    {0x802B0BEC, 0,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         const float speed = f32_at(rdram, o + 0xB8);
         const int32_t now = state_of(rdram, o), state = before.s(0x14C);
         if (speed != 10.0f) return touch::text("speed %.3f, not 10.0", double(speed));
         if (first && now != 1) return touch::text("state %d after its first run from state 0, not 1", now);
         if (!first && now != state && now != (state == 4 ? 1 : state + 1)) {
             return touch::text("state %d after %d, not %d or the next side", now, state, state);
         }
         return "";
     }},
    // The group's head in state 2 with parameter 0 lets its members go, hides at home and waits in
    // state 3.
    {0x8030369C, 2,
     [](uint8_t* rdram, uint32_t o, bool first, const Before&) -> std::string {
         const int32_t now = state_of(rdram, o);
         if (first && now != 3) return touch::text("state %d after its first run from state 2, not 3", now);
         return "";
     }},
    // The talk that waits for its scale: over the state's first five frames its y scale goes from
    // 0.5 toward 0.1 by the frame (0.5 - 0.1 t), then it asks for its talk's view sequence (161),
    // which the image's ending step never answers: it keeps its state.
    {0x802A708C, tag_talk,
     [](uint8_t* rdram, uint32_t o, bool, const Before& before) -> std::string {
         const int32_t t = before.s(0x154);
         const float y = f32_at(rdram, o + 0x30), want = 0.5f + float(t) / 4.0f * (0.1f - 0.5f);
         if (t < 5 && y != want) return touch::text("y scale %.4f at frame %d, not %.4f", double(y), t, double(want));
         if (state_of(rdram, o) != 0) return touch::text("state %d while its talk goes on, not 0", state_of(rdram, o));
         return "";
     }},
    // The dipping platform runs the image's command list from its index +0xF8: each frame the
    // command there sets its yaw and speed (a stop sets 0 and the index 0), and its height is its
    // home's with the bob and the dip.
    {0x802BC0F0, tag_commands,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         const int32_t i = first ? 0 : before.s(0xF8), now = s32_at(rdram, o + 0xF8);
         if (first) return now == 0 && state_of(rdram, o) == 1 ? "" : touch::text("index %d, state %d after its first run, not 0 and 1", now, state_of(rdram, o));
         if (i < 0 || i + 3 >= int32_t(std::size(commands))) return touch::text("index %d outside the list", i);
         const float speed = f32_at(rdram, o + 0xB8), want = float(commands[i + 3]) / 100.0f;
         const int16_t yaw = int16_t(s32_at(rdram, o + 0xC8));
         if (commands[i] == 3 && (speed != 0.0f || now != 0)) return touch::text("speed %.3f, index %d after a stop", double(speed), now);
         if (commands[i] == 2) {
             if (std::fabs(speed - want) > 1e-4f || yaw != commands[i + 2]) {
                 return touch::text("speed %.3f, yaw %d by command %d, not %.3f, %d", double(speed), yaw, i, double(want), commands[i + 2]);
             }
             if (now != i && now != i + 4) return touch::text("index %d after %d", now, i);
         }
         const float y = f32_at(rdram, o + 0xA4), home = f32_at(rdram, o + 0x168) + f32_at(rdram, o + 0x100) + f32_at(rdram, o + 0x108);
         if (y != home) return touch::text("height %.3f, not its home's with the bob and the dip, %.3f", double(y), double(home));
         return "";
     }},
    // The byte script's object: set up in state 1 (the script's first byte), then every 20 frames
    // the next byte.
    {0x802BDC7C, tag_bytes,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         const int32_t now = state_of(rdram, o), was = first ? 1 : before.s(0x14C);
         if (s32_at(rdram, o + 0x1AC) != int32_t(0x80000000u | bytes_at)) return touch::text("byte script 0x%08X", s32_at(rdram, o + 0x1AC));
         if (now != was && (now != next_byte_state(was) || before.s(0x154) != 20)) {
             return touch::text("state %d after %d at frame %d, not %d at 20", now, was, before.s(0x154), next_byte_state(was));
         }
         return "";
     }},
    // The hopping block's hop forward: speed 64.0 and none sideways, its pitch on by 2048 a frame,
    // and at its frame 7 the next state of the byte script.
    {0x802BDB04, tag_hop,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         const int32_t now = state_of(rdram, o), was = first ? 1 : before.s(0x14C);
         if (f32_at(rdram, o + 0xB8) != 64.0f || f32_at(rdram, o + 0xC0) != 0.0f) {
             return touch::text("speeds %.3f %.3f, not 64.0 0.0", double(f32_at(rdram, o + 0xB8)), double(f32_at(rdram, o + 0xC0)));
         }
         if (!first && int16_t(s32_at(rdram, o + 0xD0) - before.s(0xD0)) != 2048) {
             return touch::text("pitch %d after %d, not 2048 on", s32_at(rdram, o + 0xD0), before.s(0xD0));
         }
         if (now != was && (now != next_byte_state(was) || before.s(0x154) != 7)) {
             return touch::text("state %d after %d at frame %d, not %d at 7", now, was, before.s(0x154), next_byte_state(was));
         }
         return "";
     }},
    // The counting object: its counter +0xF8 steps by one, its contacts are cleared, and its state
    // 1 (the image's short wait) gives state 0 once it has run more than 3 frames.
    {0x802A9498, tag_counter,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         const int32_t counter = s32_at(rdram, o + 0xF8), now = state_of(rdram, o), was = first ? 1 : before.s(0x14C);
         if (!first && counter != before.s(0xF8) + 1) return touch::text("counter %d after %d", counter, before.s(0xF8));
         if (s32_at(rdram, o + 0x134) != 0) return touch::text("contacts 0x%X left", s32_at(rdram, o + 0x134));
         if (was == 1 && now == 0 && before.s(0x154) <= 3) return touch::text("state 1 ended at frame %d", before.s(0x154));
         if (was == 1 && now == 1 && !first && before.s(0x154) > 3) return touch::text("state 1 kept at frame %d", before.s(0x154));
         return "";
     }},
    // The talking object's wake-up (the image's state 1): +0x130 8 from its first frame while its
    // first animation runs, 2 once the second has ended; then it turns to Pelbo by at most 2048 a
    // frame and, facing him, starts its talk (state 2).
    {0x802A7170, tag_talker,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         const int32_t now = state_of(rdram, o), sub = s32_at(rdram, o + 0x150), was_sub = before.s(0x150);
         if (first || before.s(0x14C) != 1) return "";
         const int32_t marks = s32_at(rdram, o + 0x130);
         if (now == 1 && sub == 0 && timer_of(rdram, o) >= 1 && marks != 8) return touch::text("+0x130 %d in sub-state 0", marks);
         if (now == 1 && sub == 2 && was_sub == 1 && marks != 2) return touch::text("+0x130 %d after sub-state 1", marks);
         if (was_sub == 2) {
             const int16_t target = int16_t(s32_at(rdram, o + 0x160)), yaw = int16_t(s32_at(rdram, o + 0xC8));
             const int16_t want = turned(int16_t(before.s(0xC8)), target, 2048);
             if (yaw != want) return touch::text("yaw %d after %d toward %d, not %d", yaw, int16_t(before.s(0xC8)), target, want);
             if (now == 2 && yaw != target) return touch::text("talks facing %d, not %d", yaw, target);
         }
         if (now == 2 && was_sub != 2) return touch::text("state 2 from sub-state %d", was_sub);
         return "";
     }},
    // The object of the hit counter scales itself by its size +0xF8 (1.25 from its script) on all
    // axes before its state 0 sinks it: the size goes toward 0 by 0.05 a frame (after 100 frames
    // its state 1 raises it again).
    {0x8030D2F0, tag_scaled,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         const float size = first ? 1.25f : before.f(0xF8), now = f32_at(rdram, o + 0xF8);
         if (!first && (before.s(0x14C) != 0 || state_of(rdram, o) != 0)) return "";
         for (uint32_t axis = 0; axis < 3; ++axis) {
             if (f32_at(rdram, o + 0x2C + 4 * axis) != size) return touch::text("scale %u %.3f, not its size %.3f", axis, double(f32_at(rdram, o + 0x2C + 4 * axis)), double(size));
         }
         if (std::fabs(now - std::max(0.0f, size - sink_rate * sink_height)) > 1e-5f) return touch::text("size %.3f after %.3f", double(now), double(size));
         return "";
     }},
    // The carried kind while free: its interaction flags keep 0x4, its contacts are cleared, and its
    // greeting (the image's state 0) holds it still and names it the talking object (0x8032DF30)
    // with three tries.
    {0x802A8064, tag_carried,
     [](uint8_t* rdram, uint32_t o, bool, const Before&) -> std::string {
         if ((load_u32(rdram, o + 0x190) & 4) == 0 || s32_at(rdram, o + 0x134) != 0) {
             return touch::text("interaction flags 0x%X, contacts 0x%X", load_u32(rdram, o + 0x190), s32_at(rdram, o + 0x134));
         }
         if (state_of(rdram, o) == 0 && s32_at(rdram, o + 0x150) == 0 &&
             (f32_at(rdram, o + 0xB8) != 0.0f || f32_at(rdram, o + 0xB0) != 0.0f || s32_at(rdram, o + 0x184) != 3 ||
              load_u32(rdram, 0x8032DF30) != o)) {
             return touch::text("greeting with speeds %.2f %.2f, tries %d, talker 0x%08X", double(f32_at(rdram, o + 0xB8)),
                                double(f32_at(rdram, o + 0xB0)), s32_at(rdram, o + 0x184), load_u32(rdram, 0x8032DF30));
         }
         return "";
     }},
    // The travelling object's set-up (state 0) from its start record (+0xFC, the image's path):
    // the record's first point as its home and place, the record kept as the current one, its
    // step count 0, state 1.
    {0x80305A58, tag_travel_start,
     [](uint8_t* rdram, uint32_t o, bool first, const Before&) -> std::string {
         if (!first) return "";
         const uint32_t record = 0x80000000u | path_at;
         const float x = float(s16_at(rdram, record + 2)), z = float(s16_at(rdram, record + 6));
         if (state_of(rdram, o) != 1 || load_u32(rdram, o + 0x100) != record || s32_at(rdram, o + 0x88) != 0 ||
             f32_at(rdram, o + 0xA0) != x || f32_at(rdram, o + 0x16C) != z) {
             return touch::text("state %d, record 0x%08X, steps %d, x %.1f, home z %.1f after its set-up", state_of(rdram, o),
                                load_u32(rdram, o + 0x100), s32_at(rdram, o + 0x88), double(f32_at(rdram, o + 0xA0)),
                                double(f32_at(rdram, o + 0x16C)));
         }
         return "";
     }},
    // Its travel (state 2): the speed toward 10.0 by the image's step, the distance of the step
    // toward 300.0 by the speed; a step ended starts the next at 0 and counts one.
    {0x80305A58, tag_travel,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         if (first || before.s(0x14C) != 2 || state_of(rdram, o) != 2) return "";
         const float speed = f32_at(rdram, o + 0xB8), want = std::min(10.0f, before.f(0xB8) + travel_step);
         if (speed != want) return touch::text("speed %.3f after %.3f, not %.3f", double(speed), double(before.f(0xB8)), double(want));
         const float d = f32_at(rdram, o + 0xF4), on = before.f(0xF4) + speed;
         const int32_t steps = s32_at(rdram, o + 0x88);
         if (on >= 300.0f ? (d != 0.0f || steps != ((before.s(0x88) + 1) & 0xFFFF)) : (std::fabs(d - on) > 1e-3f || steps != before.s(0x88))) {
             return touch::text("step %.3f, count %d after %.3f, %d at speed %.3f", double(d), steps, double(before.f(0xF4)), before.s(0x88), double(speed));
         }
         return "";
     }},
    // State 4 of the pair's parent asks for its closing talk at frame 60 (view sequence 162, which
    // the image's ending step never answers) and holds its frame at 60 while it waits.
    {0x8030EA9C, tag_held,
     [](uint8_t* rdram, uint32_t o, bool, const Before& before) -> std::string {
         if (before.s(0x154) >= 60 && (timer_of(rdram, o) != 60 || state_of(rdram, o) != 4)) {
             return touch::text("frame %d, state %d after frame %d, not held at 60 in state 4", timer_of(rdram, o), state_of(rdram, o), before.s(0x154));
         }
         return "";
     }},
    // The wanderer's state 2 turns it toward Pelbo by at most 1280 a frame.
    {0x802F965C, tag_turner,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         if (first || before.s(0x14C) != 2) return "";
         const int16_t target = int16_t(s32_at(rdram, o + 0x160)), from = int16_t(before.s(0xC8));
         const int16_t yaw = int16_t(s32_at(rdram, o + 0xC8));
         if (from != target && yaw != turned(from, target, 1280)) return touch::text("yaw %d after %d toward %d", yaw, from, target);
         return "";
     }},
    // Its state 4 falls: the vertical speed loses 2.0 a frame.
    {0x802F965C, tag_faller,
     [](uint8_t* rdram, uint32_t o, bool first, const Before& before) -> std::string {
         if (first || before.s(0x14C) != 4) return "";
         const float v = f32_at(rdram, o + 0xB0), want = float(double(before.f(0xB0)) - 2.0);
         if (v != want) return touch::text("vertical speed %.3f after %.3f, not %.3f", double(v), double(before.f(0xB0)), double(want));
         return "";
     }},
    // The guard in its sub-state 2 keeps its sound.
    {0x802FD7F8, tag_guard,
     [](uint8_t* rdram, uint32_t o, bool, const Before&) -> std::string {
         return load_u32(rdram, o + 0x1C4) == 0x5063B081u ? "" : touch::text("sound 0x%08X", load_u32(rdram, o + 0x1C4));
     }},
    {0x80300E40, tag_tether + 1, tether_broken}, {0x80300E40, tag_tether + 2, tether_broken},
    {0x80300E40, tag_tether + 3, tether_broken}, {0x80300E40, tag_tether + 4, tether_broken},
    {0x80300E40, tag_tether + 5, tether_broken},
};

// The tethered object from its set-up in each sub-mode: in state 1 the chain's first point is the
// object less its anchor, at most five link units long, and the object drags the anchor behind it.
std::string tether_broken(uint8_t* rdram, uint32_t o, bool, const Before& before) {
    if (before.s(0x14C) != 1 || state_of(rdram, o) != 1) return "";
    const uint32_t chain = load_u32(rdram, o + 0xF4), anchor = load_u32(rdram, o + 0x68);
    float length = 0.0f;
    for (uint32_t axis = 0; axis < 3; ++axis) {
        const float v = f32_at(rdram, chain + 4 * axis), d = f32_at(rdram, o + 0xA0 + 4 * axis) - f32_at(rdram, anchor + 0xA0 + 4 * axis);
        if (std::fabs(v - d) > 1e-2f) return touch::text("chain %u %.3f, the object less its anchor %.3f", axis, double(v), double(d));
        length += v * v;
    }
    if (std::sqrt(length) > 5.0f * f32_at(rdram, o + 0xF8) * 1.001f) {
        return touch::text("chain %.3f long, past five units of %.3f", double(std::sqrt(length)), double(f32_at(rdram, o + 0xF8)));
    }
    return "";
}
// A leader's segment (func_80301210) at the end of a pass: its angles are those of its record of
// the leader's trail (+0xF8, 20 bytes a segment by its +0x144), and the record keeps its height.
std::string segment_broken(uint8_t* rdram, uint32_t s) {
    const uint32_t leader = load_u32(rdram, s + 0x68);
    const uint32_t record = load_u32(rdram, leader + 0xF8) + 20 * load_u32(rdram, s + 0x144);
    if (s32_at(rdram, s + 0xD0) != s16_at(rdram, record + 0x0C) || s32_at(rdram, s + 0xD4) != s16_at(rdram, record + 0x0E)) {
        return touch::text("angles %d %d, its record's %d %d", s32_at(rdram, s + 0xD0), s32_at(rdram, s + 0xD4),
                           s16_at(rdram, record + 0x0C), s16_at(rdram, record + 0x0E));
    }
    if (f32_at(rdram, record + 4) != f32_at(rdram, s + 0xA4)) {
        return touch::text("height %.3f, its record's %.3f", double(f32_at(rdram, s + 0xA4)), double(f32_at(rdram, record + 4)));
    }
    return "";
}

class TailObjectsChecks : public SceneChecks {
public:
    TailObjectsChecks(const char* scene, const std::vector<Placed>& placed, uint32_t base = scripts_at)
        : scene_(scene), placed_(placed), base_(base) {
        present_.assign(placed.size(), 0);
        before_.assign(placed.size(), Before{});
        checked_.assign(std::size(rules), 0);
        for (const Placed& p : placed) leader_ = leader_ || p.tag == tag_leader;
    }
    void pass(uint8_t* rdram, uint32_t pass) override {
        for (size_t k = 0; k < placed_.size(); ++k) {
            const uint32_t o = object_running(rdram, script_offset(k, base_));
            if (o == 0) continue;
            ++present_[k];
            for (size_t r = 0; r < std::size(rules); ++r) {
                if (rules[r].routine != placed_[k].routine || key(k) != rules[r].key || present_[k] < 3) continue;
                const std::string broken = rules[r].broken(rdram, o, present_[k] == 3, before_[k]);
                if (!broken.empty()) fail("%s: pass %u: the object of 0x%08X: %s", scene_, pass, placed_[k].routine, broken.c_str());
                ++checked_[r];
            }
            before_[k].words.resize(records::object::size / 4);
            for (uint32_t i = 0; i < records::object::size / 4; ++i) before_[k].words[i] = load_u32(rdram, o + 4 * i);
        }
        if (!leader_) return;
        for (uint32_t s : objects_running(rdram, segment_script_at)) {
            if (++segment_passes_[s] < 3) continue;
            const std::string broken = segment_broken(rdram, s);
            if (!broken.empty()) fail("%s: pass %u: the segment 0x%08X: %s", scene_, pass, s, broken.c_str());
            ++segments_checked_;
        }
    }
    void finish(uint8_t*, uint32_t passes) override {
        for (size_t k = 0; k < placed_.size(); ++k) {
            // In the pool from the level's first pass, its routine running from the third.
            if (present_[k] < 2) {
                fail("%s: the object of 0x%08X (key %d) was in the pool for %u of %u passes", scene_, placed_[k].routine, key(k),
                     present_[k], passes);
            }
        }
        for (size_t r = 0; r < std::size(rules); ++r) {
            bool placed = false;
            for (size_t k = 0; k < placed_.size(); ++k) {
                if (placed_[k].routine == rules[r].routine && key(k) == rules[r].key) placed = true;
            }
            if (placed && checked_[r] == 0) fail("%s: the object of 0x%08X was never checked", scene_, rules[r].routine);
        }
        if (leader_ && segments_checked_ == 0) fail("%s: no segment of the leader was checked", scene_);
        note("%s: %zu objects ran", scene_, placed_.size());
    }

private:
    // The object's tag, or the state its script starts it in: the value of its last set-up word.
    int32_t key(size_t k) const {
        if (placed_[k].tag != 0) return placed_[k].tag;
        return placed_[k].set_up.empty() ? 0 : int32_t(placed_[k].set_up.back());
    }

    const char* scene_;
    const std::vector<Placed>& placed_;
    uint32_t base_;
    std::vector<uint32_t> present_;
    std::vector<Before> before_;
    std::vector<uint32_t> checked_;
    bool leader_ = false;
    std::map<uint32_t, uint32_t> segment_passes_;
    uint32_t segments_checked_ = 0;
};

std::unique_ptr<SceneChecks> tail_objects_start(const std::filesystem::path&) {
    return std::make_unique<TailObjectsChecks>("objects-tail", tail_objects());
}
std::unique_ptr<SceneChecks> tail_states_start(const std::filesystem::path&) {
    return std::make_unique<TailObjectsChecks>("states-tail", tail_states());
}
std::unique_ptr<SceneChecks> tables_start(const std::filesystem::path&) {
    return std::make_unique<TailObjectsChecks>("tables-tail", table_objects(), tables_scripts_at);
}


// --- graph-tail ------------------------------------------------------------------------------------

// A node-layout sub-script of the test's that the area's layout calls beside the level's surfaces:
// one node of each kind that no other drawn graph holds (a distance range, a translation with
// rotation, a rotation, a billboard, a scale, a case switch with its callback and three children) and display-list nodes whose callbacks are routines of the
// game's, each followed by the rotation node its callback writes.
constexpr uint32_t nodes_at = 0x7000, nodes_size = 0x400;
// Callbacks of display-list nodes that write the angles of the node after them: the player model's
// rotation (func_802773A4, body record 0), an angle triple of body record 0 (func_80277294) and the
// fixed angles 300, 300, 0 (func_802A45E4); and one that selects its drawing by its parameter
// (func_802D2108; the parameter 0 selects none).
constexpr uint32_t model_rotation = 0x802773A4, record_angles = 0x80277294, fixed_angles = 0x802A45E4,
                   by_parameter = 0x802D2108;
// The case switch's callback: the player model's case from body record 0 (func_802774F4).
constexpr uint32_t model_case = 0x802774F4;
constexpr int16_t angle_degrees[3] = {10, 20, 30};

Script node_command(uint8_t opcode, uint8_t byte = 0, int16_t half = 0) {
    Script s;
    s.u8(opcode).u8(byte).s16(half);
    return s;
}

Script rotation_node() {
    Script s;
    s.u8(layout::rotation).u8(0x00);
    for (int16_t d : angle_degrees) s.s16(d);
    return s;
}

std::vector<uint8_t> graph_nodes() {
    using namespace layout;
    Script s;
    append(s, node_command(node11).s16(-32768).s16(32767));
    append(s, node_command(open));
    append(s, node_command(plain));
    append(s, node_command(close));
    append(s, node_command(transform, 0x00).s16(100).s16(0).s16(100).s16(0).s16(90).s16(0));
    append(s, rotation_node());
    Script billboard;
    billboard.u8(node26).u8(0x00).s16(0).s16(50).s16(0);
    append(s, billboard);
    append(s, node_command(scale).u32(0x00018000)); // 1.5
    append(s, node_command(node268, 0, 3).u32(model_case));
    append(s, node_command(open));
    for (int i = 0; i < 3; ++i) append(s, node_command(plain));
    append(s, node_command(close));
    for (uint32_t callback : {model_rotation, record_angles, fixed_angles, by_parameter}) {
        append(s, node_command(node298, 0, 0).u32(callback));
        append(s, rotation_node());
    }
    append(s, node_command(ret));
    std::vector<uint8_t> b = s.bytes();
    if (b.size() > nodes_size) {
        std::fprintf(stderr, "graph-tail: the node script of %zu bytes does not fit\n", b.size());
        std::abort();
    }
    return b;
}

std::vector<uint32_t> as_words(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> w((bytes.size() + 3) / 4, 0);
    for (size_t i = 0; i < bytes.size(); ++i) w[i / 4] |= uint32_t(bytes[i]) << (24 - 8 * (i % 4));
    return w;
}

Image graph_image() {
    pelbo::Level level;
    level.area_nodes_at = nodes_at;
    level.object_words.push_back({nodes_at, as_words(graph_nodes())});
    return level_image({}, level);
}

// The node of `type` whose routine (+0x14) is `routine`, among the nodes the level's layouts built
// in the main pool, or 0.
uint32_t node_with(uint8_t* rdram, uint16_t type, uint32_t routine) {
    for (uint32_t at = 0x80000000u; at < 0x80400000u; at += 4) {
        if (load_u16(rdram, at) == type && load_u32(rdram, at + 0x14) == routine) return at;
    }
    return 0;
}

// The callbacks' writes, every pass from the third (once the graph was drawn): the rotation node
// after func_802A45E4's node holds 300, 300, 0; the case switch holds the case func_802774F4 takes
// from body record 0 (its selector byte +6, below 2 with the switch's +0x1C set, else bit 28 of
// its flags).
class GraphChecks : public SceneChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        if (pass < 3) return;
        if (angles_node_ == 0) angles_node_ = node_with(rdram, 0x12A, fixed_angles);
        if (switch_node_ == 0) switch_node_ = node_with(rdram, 0x10C, model_case);
        if (angles_node_ != 0) {
            const uint32_t next = load_u32(rdram, angles_node_ + 0x08);
            const int16_t a[3] = {s16_at(rdram, next + 0x18), s16_at(rdram, next + 0x1A), s16_at(rdram, next + 0x1C)};
            if (load_u16(rdram, next) != 0x17 || a[0] != 300 || a[1] != 300 || a[2] != 0) {
                fail("graph-tail: pass %u: the node after 0x%08X's is of type 0x%X with angles %d %d %d, not a rotation with "
                     "300 300 0",
                     pass, fixed_angles, load_u16(rdram, next), a[0], a[1], a[2]);
            }
            ++angle_passes_;
        }
        const uint32_t body = records::global::object_slots;
        // The graph is drawn after the pass: the case the switch holds now is the one taken from the
        // body record as the pass before left it.
        const int8_t selector = selector_;
        const uint32_t flags = flags_;
        selector_ = int8_t(rdram_u8(rdram, body + 6));
        flags_ = load_u32(rdram, body);
        if (switch_node_ != 0 && pass > 3) {
            const int16_t parameter = s16_at(rdram, switch_node_ + 0x1C);
            const int16_t want = selector != 0 ? (parameter != 0 ? (selector < 2 ? selector : 0) : (selector < 5 ? selector : 1))
                                               : int16_t((flags >> 28) & 1);
            if (s16_at(rdram, switch_node_ + 0x1E) != want) {
                fail("graph-tail: pass %u: the case switch selects case %d, not %d (selector %d, flags 0x%08X)", pass,
                     s16_at(rdram, switch_node_ + 0x1E), want, selector, flags);
            }
            ++switch_passes_;
        }
    }
    void finish(uint8_t*, uint32_t passes) override {
        if (angle_passes_ + 3 < passes) fail("graph-tail: the angles of 0x%08X were checked in %u of %u passes", fixed_angles, angle_passes_, passes);
        if (switch_passes_ + 4 < passes) fail("graph-tail: the case switch was checked in %u of %u passes", switch_passes_, passes);
    }

private:
    static uint8_t rdram_u8(uint8_t* rdram, uint32_t at) { return uint8_t(load_u32(rdram, at & ~3u) >> (24 - 8 * (at & 3))); }
    uint32_t angles_node_ = 0, switch_node_ = 0, angle_passes_ = 0, switch_passes_ = 0, flags_ = 0;
    int8_t selector_ = 0;
};

std::unique_ptr<SceneChecks> graph_start(const std::filesystem::path&) { return std::make_unique<GraphChecks>(); }

} // namespace

const std::vector<SceneEntry>& scenes() {
    static const std::vector<SceneEntry> entries = {
        {"objects-tail", [] { return level_image(tail_objects()); }, fn::func_8029D690, tail_objects_start, true},
        {"graph-tail", graph_image, fn::func_8029D690, graph_start, true},
        {"states-tail", [] { return level_image(tail_states()); }, fn::func_8029D690, tail_states_start, true},
        {"tables-tail", tables_image, fn::func_8029D690, tables_start, true},
    };
    return entries;
}

} // namespace gvda::boot::tail
