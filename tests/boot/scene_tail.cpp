#include "scene_tail.h"

#include <cstdio>
#include <cstdlib>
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
};

constexpr uint32_t scripts_at = 0x5000, script_words = 24;
constexpr uint32_t animations_at = 0x7E00, animation_at = 0x7FC0, floor_at = 0x7C00;
uint32_t script_offset(size_t k) { return scripts_at + 4 * script_words * uint32_t(k); }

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
    for (uint32_t v : {op(object::wait, 0, 2), op(object::forever, 0, 0), op(object::native, 0, 0), p.routine,
                       op(object::forever_end, 0, 0)}) {
        w.push_back(v);
    }
    if (w.size() > script_words) {
        std::fprintf(stderr, "objects-tail: the script of 0x%08X has %zu words, more than %u\n", p.routine, w.size(),
                     script_words);
        std::abort();
    }
    return w;
}

Image level_image(const std::vector<Placed>& placed, pelbo::Level level = {}) {
    level.data.push_back(touch::table());
    for (size_t k = 0; k < placed.size(); ++k) {
        const Placed& p = placed[k];
        pelbo::Extra e{behaviour(p), {p.position[0], p.position[1], p.position[2]}};
        e.parameter = p.parameter;
        e.at = script_offset(k);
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

// What one object's routine leaves in it at the end of a pass, checked from the routine's first
// run (the object's third pass): the broken relation, or "" while it holds. `first` is whether
// this is that run; `state` the object's state word before the pass.
struct Rule {
    uint32_t routine;
    int32_t start_state;
    std::string (*broken)(uint8_t* rdram, uint32_t o, bool first, int32_t state);
};

const Rule rules[] = {
    // The patroller walks its square at 10.0: from state 0 it takes the side of its parameter
    // (0 here: state 1) and then goes round the states 1 to 4.
    {0x802B0BEC, 0,
     [](uint8_t* rdram, uint32_t o, bool first, int32_t state) -> std::string {
         const float speed = f32_at(rdram, o + 0xB8);
         const int32_t now = s32_at(rdram, o + 0x14C);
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
     [](uint8_t* rdram, uint32_t o, bool first, int32_t) -> std::string {
         const int32_t now = s32_at(rdram, o + 0x14C);
         if (first && now != 3) return touch::text("state %d after its first run from state 2, not 3", now);
         return "";
     }},
};

class TailObjectsChecks : public SceneChecks {
public:
    TailObjectsChecks(const char* scene, const std::vector<Placed>& placed) : scene_(scene), placed_(placed) {
        present_.assign(placed.size(), 0);
        state_.assign(placed.size(), 0);
        checked_.assign(std::size(rules), 0);
    }
    void pass(uint8_t* rdram, uint32_t pass) override {
        for (size_t k = 0; k < placed_.size(); ++k) {
            const uint32_t o = object_running(rdram, script_offset(k));
            if (o == 0) continue;
            ++present_[k];
            for (size_t r = 0; r < std::size(rules); ++r) {
                if (rules[r].routine != placed_[k].routine || start_state(k) != rules[r].start_state || present_[k] < 3) continue;
                const std::string broken = rules[r].broken(rdram, o, present_[k] == 3, state_[k]);
                if (!broken.empty()) fail("%s: pass %u: the object of 0x%08X: %s", scene_, pass, placed_[k].routine, broken.c_str());
                ++checked_[r];
            }
            state_[k] = s32_at(rdram, o + 0x14C);
        }
    }
    void finish(uint8_t*, uint32_t passes) override {
        for (size_t k = 0; k < placed_.size(); ++k) {
            // In the pool from the level's first pass, its routine running from the third.
            if (present_[k] < 2) {
                fail("%s: the object of 0x%08X (state %d) was in the pool for %u of %u passes", scene_, placed_[k].routine,
                     start_state(k), present_[k], passes);
            }
        }
        for (size_t r = 0; r < std::size(rules); ++r) {
            bool placed = false;
            for (size_t k = 0; k < placed_.size(); ++k) {
                if (placed_[k].routine == rules[r].routine && start_state(k) == rules[r].start_state) placed = true;
            }
            if (placed && checked_[r] == 0) fail("%s: the object of 0x%08X was never checked", scene_, rules[r].routine);
        }
        note("%s: %zu objects ran", scene_, placed_.size());
    }

private:
    // The state the object's script starts it in: the value of its last set-up word.
    int32_t start_state(size_t k) const { return placed_[k].set_up.empty() ? 0 : int32_t(placed_[k].set_up.back()); }

    const char* scene_;
    const std::vector<Placed>& placed_;
    std::vector<uint32_t> present_;
    std::vector<int32_t> state_;
    std::vector<uint32_t> checked_;
};

std::unique_ptr<SceneChecks> tail_objects_start(const std::filesystem::path&) {
    return std::make_unique<TailObjectsChecks>("objects-tail", tail_objects());
}
std::unique_ptr<SceneChecks> tail_states_start(const std::filesystem::path&) {
    return std::make_unique<TailObjectsChecks>("states-tail", tail_states());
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
    };
    return entries;
}

} // namespace gvda::boot::tail
