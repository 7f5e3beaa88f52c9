#include "scene_commands.h"

#include <bit>
#include <cmath>
#include <algorithm>
#include <string>
#include <vector>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_pelbo.h"
#include "scene_touch.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::script_commands {

namespace {

namespace rec = gvda::records;
using touch::Snapshot;
using touch::text;
using velkor::load_u16;
using velkor::load_u32;
using namespace words;

constexpr uint8_t var(uint32_t offset) { return uint8_t((offset - 0x88) / 4); }
uint32_t f32(float v) { return std::bit_cast<uint32_t>(v); }

// The object fields the commands write, beyond those of records.h.
constexpr uint32_t o_node_flags = 0x02, o_model = 0x14, o_animation_word = 0x3A, o_animation = 0x3C,
                   o_animation_frame = 0x40, o_animation_step = 0x48, o_child = 0x6C, o_active = 0x74,
                   o_parent = 0x68, o_x = 0xA0, o_y = 0xA4, o_z = 0xA8, o_rise = 0xB0, o_forward = 0xB8,
                   o_gravity = 0xE4, o_move = 0xEC, o_animations = 0x120, o_bounce = 0x128, o_drag = 0x12C,
                   o_kind = 0x130, o_parameter = 0x144, o_buoyancy = 0x158, o_home = 0x164, o_friction = 0x170,
                   o_mass = 0x174, o_flags = 0x190, o_marked = 0x194, o_wait = 0x1F4, o_hit = 0x1F8,
                   o_hit_height = 0x1FC, o_hurt = 0x200, o_hurt_height = 0x204, o_hit_offset = 0x208,
                   o_script = 0x20C, o_collision = 0x218, o_cursor = 0x1CC, o_scale = 0x2C;
// The variables the scripts use: the frame's tag and seven of their own (the generic words of an
// object whose behaviour has no routine).
constexpr uint32_t v_tag = 0xF4, v_a = 0xF8, v_b = 0xFC, v_c = 0x100, v_d = 0x104, v_e = 0x108, v_f = 0x10C,
                   v_g = 0x110;
constexpr uint8_t list = 8;

// Where the scripts and their words lie in segment 0x13: the commanding object's script, the
// one at the address whose objects the marks command gives a size to, the model's, the called
// script, the spawned ones, the animation table with its two animations; and the spawn
// descriptor in the main segment's data, at the address the game's own descriptor has.
constexpr uint32_t script_at = 0x6000, marked_at = 0x32E0, model_at = 0x6800, called_at = 0x6900;
constexpr uint32_t spawned_at[4] = {0x6A00, 0x6A40, 0x6A80, 0x6AC0};
constexpr uint32_t animations_at = 0x6B00, animation_at[2] = {0x6B10, 0x6B30};
constexpr int16_t animation_flags[2] = {0, 2}, animation_start[2] = {5, 10};
constexpr uint32_t descriptor = 0x80330D0C;
constexpr float descriptor_values[6] = {5.0f, 2.0f, 10.0f, 4.0f, 1.0f, 0.5f}; // speed, rise, scale: base, spread
// The collision data the collision command names: the level's own stream.
constexpr uint32_t collision_stream = 0x07002000;
// The model the table command takes: Pelbo's (the level registers it under this id).
constexpr uint16_t model_id = pelbo::pelbo_model;
// Where the objects stand: above the level's floor (height 0), away from Pelbo.
constexpr int16_t place_x = 1200, place_y = 300, place_z = 3000;
constexpr float floor_height = 0.0f;

uint32_t seg13(uint32_t offset) { return 0x13000000u | offset; }

// The game's random seed (u16).
constexpr uint32_t random_seed = 0x8038EEE0;

// The game's 16-bit random generator, one step from `seed`.
uint16_t random_step(uint16_t& seed) {
    if (seed == 0x560A) seed = 0;
    uint16_t t = uint16_t(uint16_t((seed & 0xFF) << 8) ^ seed);
    seed = uint16_t(t << 8 | t >> 8);
    t = uint16_t(((t & 0xFF) << 1) ^ seed);
    const uint16_t u = uint16_t((t >> 1) ^ 0xFF80);
    if ((t & 1) != 0) {
        seed = uint16_t(u ^ 0x8180);
    } else {
        seed = u == 0xAA55 ? 0 : uint16_t(u ^ 0x1FF4);
    }
    return seed;
}
float random_unit(uint16_t& seed) { return float(double(float(random_step(seed))) / 65536.0); }

// One frame of an object, as its checks see it: the object before and after the frame, the
// random seed and the game's frame counter before it, and its segment 0x13's base.
struct Frame {
    uint8_t* rdram;
    uint32_t object;
    Snapshot before, after;
    uint16_t seed;
    uint32_t frame_counter;
    uint32_t base13;
    uint32_t parent_variable; // the parent's variable v_b
    uint32_t address(uint32_t segmented13) const { return (base13 + (segmented13 & 0xFFFFFF)) | 0x80000000u; }
};

std::string equal_s32(const Frame& f, uint32_t at, int32_t want, const char* what) {
    const int32_t got = f.after.s32(at);
    return got == want ? "" : text("%s %d, not %d", what, got, want);
}
std::string equal_u32(const Frame& f, uint32_t at, uint32_t want, const char* what) {
    const uint32_t got = f.after.u32(at);
    return got == want ? "" : text("%s 0x%08X, not 0x%08X", what, got, want);
}
std::string equal_f32(const Frame& f, uint32_t at, float want, const char* what) {
    const float got = f.after.f32(at);
    return got == want ? "" : text("%s %.9g, not %.9g", what, double(got), double(want));
}
std::string first_of(std::initializer_list<std::string> parts) {
    for (const std::string& p : parts) {
        if (!p.empty()) return p;
    }
    return "";
}

// The active object of the pool whose script starts at `script`, spawned by `parent`, other than
// `not`; 0 for none.
uint32_t spawned(uint8_t* rdram, uint32_t script, uint32_t parent) {
    for (uint32_t i = 0; i < rec::object::pool_count; ++i) {
        const uint32_t o = rec::object::pool + rec::object::size * i;
        if (load_u16(rdram, o + o_active) != 0 && load_u32(rdram, o + o_script) == script &&
            load_u32(rdram, o + o_parent) == parent) {
            return o;
        }
    }
    return 0;
}

std::string at_parent(const Frame& f, uint32_t child, const char* what) {
    if (child == 0) return text("no %s object was spawned", what);
    const Snapshot c(f.rdram, child, rec::object::size);
    for (uint32_t at : {o_x, o_y, o_z}) {
        if (c.u32(at) != f.after.u32(at)) {
            return text("the %s object stands at %.3f %.3f %.3f, not at its parent's %.3f %.3f %.3f", what,
                        double(c.f32(o_x)), double(c.f32(o_y)), double(c.f32(o_z)), double(f.after.f32(o_x)),
                        double(f.after.f32(o_y)), double(f.after.f32(o_z)));
        }
    }
    return "";
}

// --- the commanding object's script, frame by frame ------------------------------------------------

// Each frame sets its tag first (variable v_tag), so that the checks know which commands ran. The
// frames' tags, in the order the flow commands give them: a loop of n runs its body n times, a
// wait of n frames holds the script n frames including the one in which it ends.
enum Tag : int32_t {
    integers = 1, randoms, sizes, box, fields, to_the_floor, counting, animation_new, animation_other,
    animation_same, parent_bits, node_flags, spawns, described, called, jumped, waiting, looping, looping_now,
    parked,
};
constexpr int32_t count_loop = 6, wait_frames = 3, body_loop = 3, quick_loop = 4;

std::vector<int32_t> tag_order() {
    std::vector<int32_t> t = {integers, randoms, sizes, box, fields, to_the_floor};
    t.insert(t.end(), count_loop, counting);
    t.insert(t.end(), {animation_new, animation_other, animation_same, parent_bits, node_flags, spawns, described,
                       called, jumped});
    t.insert(t.end(), wait_frames, waiting);
    t.insert(t.end(), body_loop, looping);
    t.insert(t.end(), {looping_now, parked});
    return t;
}

class Words {
public:
    explicit Words(uint32_t at) : at_(at) {}
    Words& add(std::initializer_list<uint32_t> ws) {
        words_.insert(words_.end(), ws);
        return *this;
    }
    Words& tag(int32_t t) { return add({op(object::set_int, var(v_tag), uint16_t(t))}); }
    // The segment-0x13 address of the next word.
    uint32_t here() const { return seg13(at_ + 4 * uint32_t(words_.size())); }
    std::vector<uint32_t>& words() { return words_; }

private:
    uint32_t at_;
    std::vector<uint32_t> words_;
};

// The physics command's operands: bounce (an integer), gravity, buoyancy, drag, friction and mass
// (hundredths).
constexpr int16_t physics_values[6] = {30, -400, 50, 25, 75, 200};

// The command that ends a frame and goes on with the next command in the next one: a wait of one
// frame.
const uint32_t next_frame = op(object::wait, 0, 1);

std::vector<uint32_t> commanding_script() {
    using namespace object;
    Words w(script_at);
    w.add({op(object_list, list, 0)});
    // The integer commands; the two that drop their operands go on at once.
    w.tag(integers).add({
        op(skip_byte, 0, 0),
        op(skip_pair, 3, 7),
        op(set_short, var(v_a), 0), pair(1, -10),
        op(set_word, var(v_b), 0), 0xF0F0F0F0,
        op(clear_bits, var(v_b), 0x00F0),
        op(set_int, var(v_d), 25),
        op(sum_int, var(v_c), uint16_t(var(v_d) << 8 | var(v_a))),
        op(set_float, var(v_e), 3),
        op(set_float, var(v_f), uint16_t(-1)),
        op(sum_float, var(v_g), uint16_t(var(v_e) << 8 | var(v_f))),
        next_frame,
    });
    // Five random commands, each drawing the next value of the game's generator.
    w.tag(randoms).add({
        op(random_float, var(v_a), 10), pair(100, 0),
        op(random_int, var(v_b), uint16_t(-5)), pair(1000, 0),
        op(random_bits, var(v_c), 7), pair(12, 0),
        op(add_random_float, var(v_e), 2), pair(10, 0),
        op(add_random_bits, var(v_d), 1), pair(4, 0),
        next_frame,
    });
    w.tag(sizes).add({op(hit_size, 0, 0), pair(120, 80), op(hurt_size, 0, 0), pair(60, 40), next_frame});
    w.tag(box).add({op(hit_box, 0, 0), pair(90, 70), pair(30, 0), next_frame});
    w.tag(fields).add({
        op(interaction_kind, 0, 0), 0x00800000,
        op(interaction_flags, 0, 0), 0x00000401,
        op(scale, 0, 150),
        op(physics, 0, 0), pair(physics_values[0], physics_values[1]), pair(physics_values[2], physics_values[3]),
        pair(physics_values[4], physics_values[5]), 0,
        op(collision, 0, 0), collision_stream,
        op(home, 0, 0),
        next_frame,
    });
    w.tag(to_the_floor).add({op(to_floor, 0, 0), next_frame});
    // Every third frame of the game's counter adds 1: six frames of a counted loop.
    w.tag(counting).add({
        op(set_int, var(v_f), 0),
        op(loop_byte, count_loop, 0),
        op(count_every, var(v_f), 3),
        op(loop_end, 0, 0),
    });
    // The animation table's entries: a new animation, another, the same one again.
    w.tag(animation_new).add({op(set_word, var(o_animations), 0), seg13(animations_at), op(animation, 1, 0),
                              next_frame});
    w.tag(animation_other).add({op(animation, 0, 0), next_frame});
    w.tag(animation_same).add({op(animation, 0, 0), next_frame});
    w.tag(parent_bits).add({op(parent_clear, var(v_b), 0), 0x00003000, next_frame});
    w.tag(node_flags).add({op(hide_flag, 0, 0), op(clear_flag, 0, 0), op(set_flag, 0, 0), op(script_marks, 0, 0),
                           next_frame});
    w.tag(spawns).add({
        op(spawn, 0, 0), 0, seg13(spawned_at[0]),
        op(spawn_child, 0, 0), 0, seg13(spawned_at[1]),
        op(spawn_kept, 0, 7), 0, seg13(spawned_at[2]),
        next_frame,
    });
    w.tag(described).add({op(spawn_described, 0, 0), descriptor, next_frame});
    w.tag(called).add({op(call, 0, 0), seg13(called_at), next_frame});
    w.tag(jumped).add({op(jump, 0, 0)});
    const uint32_t target = w.here() + 4 * 3;
    w.add({target, op(set_int, var(v_c), 1), next_frame});
    if (w.here() != target) return {};
    w.add({next_frame});
    w.add({op(set_int, var(v_a), wait_frames)}).tag(waiting).add({op(wait_variable, var(v_a), 0)});
    w.add({op(set_int, var(v_d), 0), op(loop, 0, body_loop)}).tag(looping).add({op(add_int, var(v_d), 1),
                                                                                op(loop_end, 0, 0)});
    w.add({op(set_int, var(v_d), 0), op(loop, 0, quick_loop), op(add_int, var(v_d), 1), op(loop_end_now, 0, 0)})
        .tag(looping_now)
        .add({next_frame});
    w.tag(parked).add({op(end_frame_b, 0, 0)});
    return w.words();
}

// The frame's relation by its tag, with the object before the frame (the variables its earlier
// frames set).
std::string check(const Frame& f, int32_t tag, bool first) {
    const Snapshot &b = f.before, &a = f.after;
    switch (tag) {
    case integers:
        return first_of({equal_s32(f, v_a, -10, "the short value"), equal_u32(f, v_b, 0x0000F000, "the cleared word"),
                         equal_s32(f, v_c, 15, "the integer sum"), equal_f32(f, v_g, 2.0f, "the float sum")});
    case randoms: {
        uint16_t seed = f.seed;
        const float r1 = random_unit(seed), r2 = random_unit(seed);
        const uint16_t r3 = random_step(seed);
        const float r4 = random_unit(seed);
        const uint16_t r5 = random_step(seed);
        return first_of({
            equal_f32(f, v_a, 10.0f + 100.0f * r1, "the random float"),
            equal_s32(f, v_b, -5 + int32_t(1000.0f * r2), "the random integer"),
            equal_s32(f, v_c, 7 + (r3 >> 12), "the random bits"),
            equal_f32(f, v_e, (2.0f + b.f32(v_e)) + 10.0f * r4, "the float with a random addend"),
            equal_s32(f, v_d, (r5 >> 4) + (1 + b.s32(v_d)), "the integer with random bits added"),
        });
    }
    case sizes:
        return first_of({equal_f32(f, o_hit, 120.0f, "the hit radius"), equal_f32(f, o_hit_height, 80.0f, "the hit height"),
                         equal_f32(f, o_hurt, 60.0f, "the hurt radius"),
                         equal_f32(f, o_hurt_height, 40.0f, "the hurt height")});
    case box:
        return first_of({equal_f32(f, o_hit, 90.0f, "the hit radius"), equal_f32(f, o_hit_height, 70.0f, "the hit height"),
                         equal_f32(f, o_hit_offset, 30.0f, "the hit offset"),
                         equal_f32(f, o_hurt, 60.0f, "the hurt radius kept")});
    case fields: {
        const uint32_t base7 = load_u32(f.rdram, rec::global::segment_table + 4 * pelbo::segment);
        std::string scales;
        for (uint32_t k = 0; k < 3; ++k) scales += equal_f32(f, o_scale + 4 * k, 1.5f, "a scale");
        return first_of({
            equal_u32(f, o_kind, 0x00800000, "the interaction kind"), equal_u32(f, o_flags, 0x00000401, "the flags"),
            scales, equal_f32(f, o_bounce, float(physics_values[0]), "the bounce"),
            equal_f32(f, o_gravity, float(physics_values[1]) / 100.0f, "the gravity"),
            equal_f32(f, o_buoyancy, float(physics_values[2]) / 100.0f, "the buoyancy"),
            equal_f32(f, o_drag, float(physics_values[3]) / 100.0f, "the drag"),
            equal_f32(f, o_friction, float(physics_values[4]) / 100.0f, "the friction"),
            equal_f32(f, o_mass, float(physics_values[5]) / 100.0f, "the mass"),
            equal_u32(f, o_collision, (base7 + (collision_stream & 0xFFFFFF)) | 0x80000000u, "the collision data"),
            equal_u32(f, o_home, b.u32(o_x), "home x"), equal_u32(f, o_home + 4, b.u32(o_y), "home y"),
            equal_u32(f, o_home + 8, b.u32(o_z), "home z"),
        });
    }
    case to_the_floor:
        return first_of({equal_f32(f, o_y, floor_height, "the height on the floor"),
                         (a.u32(o_move) & 2) != 0 ? "" : text("the move status 0x%08X lacks 2", a.u32(o_move))});
    case counting: // the first frame counts from the 0 it sets
        return equal_s32(f, v_f, (first ? 0 : b.s32(v_f)) + (f.frame_counter % 3 == 0 ? 1 : 0), "the frame count");
    case animation_new:
    case animation_other:
    case animation_same: {
        const int i = tag == animation_new ? 1 : 0;
        const uint32_t anim = f.address(seg13(animation_at[i]));
        if (tag == animation_same) {
            return first_of({equal_u32(f, o_animation, anim, "the animation"),
                             a.s16(o_animation_frame) == b.s16(o_animation_frame)
                                 ? ""
                                 : text("the current animation's frame went from %d to %d", b.s16(o_animation_frame),
                                        a.s16(o_animation_frame))});
        }
        const int16_t frame = int16_t(animation_start[i] + ((animation_flags[i] & 2) != 0 ? 1 : -1));
        return first_of({equal_u32(f, o_animation, anim, "the animation"),
                         a.s16(o_animation_frame) == frame
                             ? ""
                             : text("the animation frame %d, not %d", a.s16(o_animation_frame), frame),
                         equal_u32(f, o_animation_step, 0, "the animation step"),
                         a.s16(o_animation_word) == 0 ? "" : text("+0x3A %d, not 0", a.s16(o_animation_word))});
    }
    case parent_bits: {
        const uint32_t q = b.u32(o_parent);
        if (q == 0) return "the object has no parent";
        if (q == f.object) return equal_u32(f, v_b, b.u32(v_b) & ~0x3000u, "the variable of its parent, itself,");
        const uint32_t got = load_u32(f.rdram, q + v_b);
        return got == (f.parent_variable & ~0x3000u) ? "" : text("the parent 0x%08X's variable 0x%08X", q, got);
    }
    case node_flags: {
        const uint16_t want = uint16_t((b.u16(o_node_flags) | 0x10 | 0x04) & ~0x01);
        return first_of({a.u16(o_node_flags) == want ? "" : text("node flags 0x%04X, not 0x%04X", a.u16(o_node_flags), want),
                         equal_u32(f, o_marked, b.u32(o_marked), "the mark of an object of another script")});
    }
    case spawns: {
        const uint32_t first = spawned(f.rdram, f.address(seg13(spawned_at[0])), f.object);
        const uint32_t child = spawned(f.rdram, f.address(seg13(spawned_at[1])), f.object);
        const uint32_t kept = spawned(f.rdram, f.address(seg13(spawned_at[2])), f.object);
        return first_of({at_parent(f, first, "first spawned"), at_parent(f, child, "child"),
                         at_parent(f, kept, "kept spawned"), equal_u32(f, o_child, child, "the child object"),
                         kept == 0 || load_u32(f.rdram, kept + o_parameter) == 7
                             ? ""
                             : text("the kept object's +0x144 %d, not 7", int32_t(load_u32(f.rdram, kept + o_parameter)))});
    }
    case described: {
        const uint32_t e = spawned(f.rdram, f.address(seg13(spawned_at[3])), f.object);
        if (e == 0) return "no object was spawned from the descriptor";
        uint16_t seed = f.seed;
        const float u1 = random_unit(seed), u2 = random_unit(seed), u3 = random_unit(seed);
        const Snapshot c(f.rdram, e, rec::object::size);
        const float speed = descriptor_values[0] + u1 * descriptor_values[1];
        const float rise = descriptor_values[2] + u2 * descriptor_values[3];
        const float scale = descriptor_values[4] + u3 * descriptor_values[5];
        if (c.f32(o_forward) != speed || c.f32(o_rise) != rise || c.f32(o_scale) != scale ||
            c.f32(o_scale + 4) != scale || c.f32(o_scale + 8) != scale) {
            return text("the described object's speed %.6g, rise %.6g, scale %.6g %.6g %.6g, not %.6g, %.6g and %.6g",
                        double(c.f32(o_forward)), double(c.f32(o_rise)), double(c.f32(o_scale)),
                        double(c.f32(o_scale + 4)), double(c.f32(o_scale + 8)), double(speed), double(rise), double(scale));
        }
        return "";
    }
    case called:
        return equal_s32(f, v_c, 77, "the called script's value");
    case jumped:
        return equal_s32(f, v_c, 77, "the value the jump passed over");
    case looping: // each frame runs the body once, the first from the 0 it sets
        return equal_s32(f, v_d, (first ? 0 : b.s32(v_d)) + 1, "the loop body's count");
    case looping_now: // a loop end that goes on at once runs every pass of the body in one frame
        return equal_s32(f, v_d, quick_loop, "the count of a loop that goes on at once");
    case waiting:
    case parked:
        return ""; // their frames' relations are in Checks::commanding
    default:
        return text("no frame has tag %d", tag);
    }
}

// --- the checks -----------------------------------------------------------------------------------

class Checks;
Checks* active = nullptr;
velkor_func_t* original_frame = nullptr;

class Checks : public SceneChecks {
public:
    void pass(uint8_t*, uint32_t pass) override { pass_ = pass; }

    void finish(uint8_t*, uint32_t) override {
        if (index_ < order_.size() - 1) {
            fail("object commands: the commanding object's frames reached tag %d of %zu, not the last (%d)",
                 index_ < order_.size() ? order_[index_] : -1, order_.size(), order_.back());
        }
        if (parked_ < 10) fail("object commands: the script stayed on its last command in %u frames, not 10 or more", parked_);
        if (!marked_seen_) fail("object commands: the object of the marked script never ran");
        if (!model_seen_) fail("object commands: the object that takes a model never ran");
        note("object commands: %zu frames checked, %u parked", index_ + 1, parked_);
    }

    // One object's frame: the objects of the test's scripts are held to their commands.
    void frame(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t o = load_u32(rdram, rec::global::current_object);
        const uint32_t base13 = load_u32(rdram, rec::global::segment_table + 4 * 0x13);
        const uint32_t script = load_u32(rdram, o + o_script);
        const auto at = [&](uint32_t offset) { return (base13 + offset) | 0x80000000u; };
        if (script != at(script_at) && script != at(marked_at) && script != at(model_at)) {
            original_frame(rdram, ctx);
            return;
        }
        const uint32_t parent = load_u32(rdram, o + o_parent);
        Frame f{rdram, o, Snapshot(rdram, o, rec::object::size), {}, load_u16(rdram, random_seed),
                load_u32(rdram, rec::global::frame_counter), base13, parent != 0 ? load_u32(rdram, parent + v_b) : 0};
        original_frame(rdram, ctx);
        f.after = Snapshot(rdram, o, rec::object::size);
        if (script == at(marked_at)) {
            if (!marked_seen_ && f.after.f32(o_marked) != 150.0f) {
                fail("object commands: pass %u: the object of script 0x130032E0 has the mark %.3f, not 150", pass_ + 1,
                     double(f.after.f32(o_marked)));
            }
            marked_seen_ = true;
        } else if (script == at(model_at)) {
            const uint32_t table = load_u32(rdram, rec::global::model_table_pointer);
            const uint32_t model = load_u32(rdram, table + 4 * model_id);
            if (!model_seen_ && (model == 0 || f.after.u32(o_model) != model || f.after.u16(o_active) != 0)) {
                fail("object commands: pass %u: the object took the model 0x%08X (active %u), not entry %u's 0x%08X and "
                     "inactive",
                     pass_ + 1, f.after.u32(o_model), f.after.u16(o_active), model_id, model);
            }
            model_seen_ = true;
        } else {
            commanding(f);
        }
    }

private:
    void commanding(const Frame& f) {
        // Each frame is the next of the order; the last one repeats for good.
        const size_t next = !started_ ? 0 : std::min(index_ + 1, order_.size() - 1);
        const int32_t tag = f.after.s32(v_tag);
        if (tag != order_[next]) {
            fail("object commands: pass %u: a frame of tag %d after tag %d, not tag %d", pass_ + 1, tag,
                 started_ ? order_[index_] : 0, order_[next]);
            return;
        }
        const bool first = !started_ || order_[index_] != tag;
        started_ = true;
        index_ = next;
        std::string why = check(f, tag, first);
        if (tag == parent_bits) {
            note("object commands: the commanding object 0x%08X has the parent 0x%08X", f.object, f.before.u32(o_parent));
        }
        const Snapshot &b = f.before, &a = f.after;
        // The wait holds the script n frames: its counter runs 1, 2, ... and is 0 when it ends.
        if (why.empty() && tag == waiting) {
            wait_frame_ = first ? 1 : wait_frame_ + 1;
            const int16_t want = int16_t(wait_frame_ == wait_frames ? 0 : wait_frame_);
            if (a.s16(o_wait) != want) {
                why = text("the wait's counter %d in its frame %d, not %d", a.s16(o_wait), wait_frame_, want);
            }
        }
        if (tag == parked) {
            if (!first && a.u32(o_cursor) != b.u32(o_cursor)) {
                why = text("the script moved from 0x%08X to 0x%08X on its last command", b.u32(o_cursor), a.u32(o_cursor));
            }
            ++parked_;
        }
        if (!why.empty()) fail("object commands: pass %u: frame of tag %d: %s", pass_ + 1, tag, why.c_str());
    }

    std::vector<int32_t> order_ = tag_order();
    size_t index_ = 0;
    bool started_ = false, marked_seen_ = false, model_seen_ = false;
    uint32_t pass_ = 0, parked_ = 0;
    int32_t wait_frame_ = 0;
};

void frame_hook(uint8_t* rdram, velkor_context* ctx) { active->frame(rdram, ctx); }

Image image() {
    using namespace object;
    pelbo::Level level;
    pelbo::Extra commanding{commanding_script(), {place_x, place_y, place_z}};
    commanding.at = script_at;
    pelbo::Extra marked{{op(object_list, list, 0), op(script_marks, 0, 0), op(end_frame_b, 0, 0)},
                        {place_x + 200, place_y, place_z}};
    marked.at = marked_at;
    pelbo::Extra model{{op(object_list, list, 0), op(table_word, 0, model_id), op(deactivate, 0, 0)},
                       {place_x + 400, place_y, place_z}};
    model.at = model_at;
    level.extra = {commanding, marked, model};
    level.object_words.push_back({called_at, {op(set_int, var(v_c), 77), op(ret, 0, 0)}});
    // The spawned objects' scripts: each stays in its first command for good.
    for (uint32_t at : spawned_at) level.object_words.push_back({at, {op(object_list, list, 0), op(end_frame_b, 0, 0)}});
    level.object_words.push_back({animations_at, {seg13(animation_at[0]), seg13(animation_at[1])}});
    for (int i = 0; i < 2; ++i) {
        // An animation's header: flags, then at +4 its start frame.
        level.object_words.push_back({animation_at[i], {pair(animation_flags[i], 0), pair(animation_start[i], 0), 0, 0}});
    }
    // The descriptor: no flags, model 0, the spawned script, no yaw range or spread argument,
    // then base and spread of the forward speed, the rise and the scale.
    pelbo::Data d{descriptor, {0, seg13(spawned_at[3]), 0}};
    for (float v : descriptor_values) d.words.push_back(f32(v));
    level.data.push_back(d);
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> start(const std::filesystem::path&) {
    auto made = std::make_unique<Checks>();
    active = made.get();
    original_frame = callee_slots[fn::func_80385C00];
    callee_slots[fn::func_80385C00] = frame_hook;
    return made;
}

} // namespace

const SceneEntry& object_commands_scene() {
    static const SceneEntry entry{"object_commands", image, fn::func_8029D690, start};
    return entry;
}

} // namespace gvda::boot::script_commands
