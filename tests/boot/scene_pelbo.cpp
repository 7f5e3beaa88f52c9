#include "scene_pelbo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "gvda/records.h"
#include "scene_words.h"

namespace gvda::boot::pelbo {

namespace {

using namespace words;

// --- the scene's block: offsets in segment 7 -------------------------------------------------

constexpr uint32_t script_at = 0x0000, script_end = 0x1000;
constexpr uint32_t area_layout_at = 0x1000, second_area_layout_at = 0x1100;
constexpr uint32_t model_layout_at = 0x1200;
constexpr uint32_t behaviour_at = 0x1300;
constexpr uint32_t level_list_at = 0x1400;
constexpr uint32_t model_list_at = 0x1500;
constexpr uint32_t collision_at = 0x2000, second_collision_at = 0x3000;

// Segment 0x13, the objects' behaviour scripts (the block the level loads there): each extra
// object's script at the offset it asks for (one the game names) or at the next free place from
// `free_behaviours_at`.
constexpr uint32_t objects_rom = rom_start + 0x50000;
constexpr uint32_t free_behaviours_at = 0x5000;

uint32_t segmented(uint32_t offset) { return uint32_t(segment) << 24 | offset; }

void append(Script& to, const Script& from) {
    for (uint8_t b : from.bytes()) to.u8(b);
}

Script head(uint8_t opcode, uint8_t length) {
    Script s;
    s.u8(opcode).u8(length);
    return s;
}

// --- the command script ----------------------------------------------------------------------

// The player's placement record: the node of model `model`, the parameter word (bit 0 marks the
// player's object) and the behaviour.
Script player_placement(uint8_t model, uint32_t parameter, uint32_t behaviour) {
    Script s = head(command::single_placement, 12);
    s.u8(0).u8(model).u32(parameter).u32(behaviour);
    return s;
}

// The player's start: area, yaw in degrees and position.
Script player_start(uint8_t in_area, int16_t yaw_degrees, const int16_t (&position)[3]) {
    Script s = head(command::area_select, 12);
    s.u8(in_area).u8(0).s16(yaw_degrees);
    for (int16_t v : position) s.s16(v);
    return s;
}

Script slot_collision(uint32_t stream) {
    Script s = head(command::slot_address_1, 8);
    s.s16(0).u32(stream);
    return s;
}

Script callback_until_true(int16_t argument, uint32_t function) {
    Script s = head(command::callback_until_true, 8);
    s.s16(argument).u32(function);
    return s;
}

// The common graphics of segment 3, which the start-up loads: the heads-up display's overlay
// calls three of its lists (the meter's frame, its variable part and its close). Here each ends at
// once; with the segment unbound the calls run from address 0 on through live game memory.
constexpr uint8_t common_segment = 3;
constexpr uint32_t common_rom = rom_start + 0x10000;
constexpr uint32_t overlay_lists[] = {0x029480, 0x029570, 0x0295A0};
constexpr uint32_t common_size = 0x0295A8;

Script load_to_segment(uint8_t number, uint32_t rom, uint32_t size) {
    Script s = head(command::load_to_segment, 12);
    s.s16(number).u32(rom).u32(rom + size);
    return s;
}

// A warp node: a twelve-byte record of the selected slot (id, destination level, area, node).
Script warp_node(const WarpNode& n) {
    Script s = head(command::twelve_byte, 8);
    s.u8(n.id).u8(n.level).u8(n.to_area).u8(n.to_node).u8(0).u8(0);
    return s;
}

// The menu segment's code, whose first routine ends a demonstration's input (a0 not 0: it clears
// the controller script's word and returns a0).
constexpr uint32_t menu_rom = 0x21F4C0, menu_rom_end = 0x269EA0, menu_vram = 0x8016F000;
constexpr uint32_t demonstration_end = 0x8016F000;

// Where each extra object's behaviour lies in segment 0x13: the first level's objects, then the
// second level's.
std::vector<uint32_t> behaviour_offsets(const Level& level) {
    std::vector<uint32_t> at;
    uint32_t next = free_behaviours_at;
    for (const std::vector<Extra>* objects : {&level.extra, &level.next_extra}) {
        for (const Extra& e : *objects) {
            if (e.at != 0) {
                at.push_back(e.at);
                continue;
            }
            at.push_back(next);
            next += uint32_t(e.behaviour.size()) * 4;
        }
    }
    return at;
}

uint32_t objects_segmented(uint32_t offset) { return uint32_t(objects_segment) << 24 | offset; }

// One area's slot: its node graph, collision, warp nodes and objects (those of the second level
// with `next`, whose one area has the second area's floor and layout).
void area_slot(Script& s, const Level& level, uint8_t which, bool next = false) {
    using namespace commands;
    const bool first = which == area && !next;
    append(s, select_slot(which, segmented(first ? area_layout_at : second_area_layout_at)));
    append(s, slot_collision(segmented(first ? collision_at : second_collision_at)));
    for (const WarpNode& n : next ? level.next_nodes : level.nodes) {
        if (n.area == which) append(s, warp_node(n));
    }
    const std::vector<uint32_t> at = behaviour_offsets(level);
    const std::vector<Extra>& objects = next ? level.next_extra : level.extra;
    const size_t base = next ? level.extra.size() : 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Extra& e = objects[i];
        if (e.area != which) continue;
        append(s, placement(31, 0, e.position, {0, e.yaw_degrees, 0}, e.parameter, objects_segmented(at[base + i])));
    }
    append(s, plain(command::end_selection));
}

// Where segment 7 loads from once a scene's words make it outgrow its block (after segment 0x13's
// block), how far it may reach, and where a scene's own segments lie after it, each in a place of
// `own_segment_room` bytes.
constexpr uint32_t wide_rom = objects_rom + 0x10000, wide_rom_end = wide_rom + 0x40000;
constexpr uint32_t own_segments_rom = wide_rom_end, own_segment_room = 0x10000;

// A scene's own segment: as many bytes as its words reach.
uint32_t segment_size(const Level::Segment& segment) {
    uint32_t size = 0;
    for (const ObjectWords& w : segment.words) size = std::max(size, (w.at + 4 * uint32_t(w.words.size()) + 15) & ~15u);
    if (size > own_segment_room) {
        std::fprintf(stderr, "pelbo scene: segment 0x%02X of 0x%X bytes does not fit its ROM place\n", segment.number, size);
        std::abort();
    }
    return size;
}

// The value register's test of a conditional jump: equal.
constexpr uint8_t equal = 2;

Script cond_jump(uint8_t kind, uint32_t operand, uint32_t target) {
    Script s = head(command::cond_jump, 12);
    s.u8(kind).u8(0).u32(operand).u32(target);
    return s;
}

Script command_script(const Level& level) {
    using namespace commands;
    Script s;
    append(s, callback(0, scene::audio_tasks_on));
    append(s, load_to_segment(common_segment, common_rom, common_size));
    append(s, load_to_segment(objects_segment, objects_rom, objects_size));
    for (size_t i = 0; i < level.segments.size(); ++i) {
        append(s, load_to_segment(level.segments[i].number, own_segments_rom + own_segment_room * uint32_t(i),
                                  segment_size(level.segments[i])));
    }
    if (!level.scripted) {
        Script menu;
        menu.u8(command::load_to_address).u8(16).s16(0).u32(menu_vram).u32(menu_rom).u32(menu_rom_end);
        append(s, menu);
    }
    append(s, black_video(0));
    append(s, set_value(level_number));
    append(s, callback(0, level_start_reset));
    const uint32_t setup_at = uint32_t(s.size());
    append(s, plain(command::scene_setup));
    append(s, plain(command::open_subpool));
    append(s, node_graph_by_id(pelbo_model, segmented(model_layout_at)));
    for (const auto& [id, layout] : level.models) append(s, node_graph_by_id(id, layout));
    area_slot(s, level, area);
    if (level.second_area) area_slot(s, level, 2);
    append(s, plain(command::close_subpool));
    append(s, player_placement(pelbo_model, 1, segmented(behaviour_at)));
    const int16_t at[3] = {level.start[0], level.start[1], level.start[2]};
    append(s, player_start(area, start_yaw_degrees, at));
    append(s, callback(0, level_routine));
    if (!level.scripted) append(s, callback(1, demonstration_end));
    append(s, callback_until_true(1, level_routine));
    if (level.reenter) {
        // The level exits: its area goes, the scene is torn down and set up again for the next,
        // whose number the level's frame gave in the value register.
        append(s, plain(command::area_call));
        append(s, plain(command::scene_teardown));
        if (level.next == 0) {
            append(s, jump(segmented(script_at + setup_at)));
            return s;
        }
        const uint32_t next_at = uint32_t(s.size()) + 12 + 8;
        append(s, cond_jump(equal, uint32_t(level.next), segmented(script_at + next_at)));
        append(s, jump(segmented(script_at + setup_at)));
        // The second level: its set-up, its start with its music, its frames and its exit, back
        // into the first level's set-up.
        append(s, plain(command::scene_setup));
        append(s, plain(command::open_subpool));
        append(s, node_graph_by_id(pelbo_model, segmented(model_layout_at)));
        area_slot(s, level, area, true);
        append(s, plain(command::close_subpool));
        append(s, player_placement(pelbo_model, 1, segmented(behaviour_at)));
        append(s, player_start(area, 0, next_start));
        append(s, callback(0, level_routine));
        if (level.next_music >= 0) append(s, sequence(level.next_music));
        append(s, callback_until_true(1, level_routine));
        append(s, plain(command::area_call));
        append(s, plain(command::scene_teardown));
        append(s, jump(segmented(script_at + setup_at)));
    }
    return s;
}

// --- node layouts ----------------------------------------------------------------------------

Script area_layout(uint8_t mode, uint32_t perspective_routine, uint32_t nodes_at = 0) {
    Script s;
    s.u8(layout::root).u8(0).s16(0).s16(160).s16(120).s16(160).s16(120);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::node4).u8(1).s16(0); // the master list, with the depth buffer
    s.u8(layout::open).u8(0).s16(0);
    // The perspective: field of view, near, far, and the routine that sets the field of view each frame.
    s.u8(layout::node259).u8(perspective_routine != 0 ? 1 : 0).s16(45).s16(100).s16(20000);
    if (perspective_routine != 0) s.u32(perspective_routine);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::camera).u8(0).s16(mode);
    s.s16(start[0]).s16(start[1] + 500).s16(start[2] - 1000); // position
    s.s16(start[0]).s16(start[1]).s16(start[2]);              // focus
    s.u32(camera_node_routine);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::node27).u8(1).s16(0).u32(segmented(level_list_at)); // the level's surfaces, opaque
    if (nodes_at != 0) s.u8(layout::call).u8(0).s16(0).u32(uint32_t(objects_segment) << 24 | nodes_at);
    s.u8(layout::selector).u8(0).s16(0);                             // the object list
    for (int i = 0; i < 4; ++i) s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

Script model_layout() {
    Script s;
    s.u8(layout::plain).u8(0).s16(0);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::node40).u8(0).s16(1).s16(180).s16(100); // shadow: kind, opacity, size
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::node25).u8(1).s16(0).s16(0).s16(0).u32(segmented(model_list_at)); // the body, animated
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

// --- the behaviour ---------------------------------------------------------------------------

// Object variable i is the word at +0x88 + 4i: the hit cylinder's radius and height at +0x1F8, +0x1FC.
constexpr uint8_t hit_radius_variable = (0x1F8 - 0x88) / 4, hit_height_variable = (0x1FC - 0x88) / 4;
constexpr uint8_t player_list = 0;

std::vector<uint32_t> behaviour() {
    return {
        op(object::object_list, player_list, 0),
        op(object::set_float, hit_radius_variable, 37),
        op(object::set_float, hit_height_variable, 160),
        op(object::native, 0, 0), scene::overlap_on,
        op(object::forever, 0, 0),
        op(object::native, 0, 0), player_behaviour_routine,
        op(object::forever_end, 0, 0),
    };
}

// --- Pelbo's animations -------------------------------------------------------------------------

// The ROM table of Pelbo's animations that the start-up loads (a count, the ROM base, then an
// offset and a size per entry): every entry names the one animation of the test's, a header and
// its index and value tables, copied into the animation buffer when an action starts it. The
// header: flags (0: loops, runs forward), start frame 0, loop start 0, end frame
// `animation_frames`, and the offsets of the index table (a count and a first value per channel:
// the part's translation x, y, z, then its rotation x, y, z) and of the value table from the
// header. The body sways about its vertical axis.
constexpr uint32_t animation_table = 0x004EC000;
constexpr uint32_t animation_entries = 256;
constexpr int16_t animation_frames = 20;

std::vector<uint8_t> animation_block() {
    Script anim;
    constexpr uint32_t header = 0x18, index = header, channels = 6, values = index + 4 * channels;
    anim.s16(0).s16(0).s16(0).s16(0).s16(animation_frames).s16(1).u32(index).u32(values);
    anim.u32(values + 2 * (1 + animation_frames));
    // Translation and the x and z rotations hold value 0; the y rotation runs through the sway.
    for (uint32_t c = 0; c < channels; ++c) {
        if (c == 4) {
            anim.s16(animation_frames).s16(1);
        } else {
            anim.s16(1).s16(0);
        }
    }
    anim.s16(0);
    for (int16_t f = 0; f < animation_frames; ++f) anim.s16(int16_t((f < animation_frames / 2 ? f : animation_frames - f) * 300));
    const uint32_t table_size = 8 + 8 * animation_entries;
    Script table;
    table.u32(animation_entries).u32(0);
    for (uint32_t i = 0; i < animation_entries; ++i) table.u32(table_size).u32(uint32_t(anim.size()));
    append(table, anim);
    return table.bytes();
}

// --- read-only values of the game image -------------------------------------------------------

// The f32 constants of the main segment's read-only data that the scene's routines read, with the
// test's values (each one's role is the code's; its value is the image's).
struct Constant {
    uint32_t address;
    float value;
};
constexpr Constant main_constants[] = {
    // Floor-normal limits by ground class (19, 20, 21, others): a slippery floor, a sloped floor,
    // a floor too steep to stand on; the first of each group applies in the slide terrain.
    {0x803365A0, 0.9998477f}, {0x803365A4, 0.9848077f}, {0x803365A8, 0.9396926f}, {0x803365AC, 0.7880108f},
    {0x803365B0, 0.9998477f}, {0x803365B4, 0.9961947f}, {0x803365B8, 0.9848077f}, {0x803365C0, 0.9396926f},
    {0x803365BC, 0.9659258f},
    {0x803365C4, 0.9659258f}, {0x803365C8, 0.9396926f}, {0x803365D0, 0.8987940f}, {0x803365CC, 0.7880108f},
    // Forward speed kept by the three jumps, and the squash of a landing.
    {0x80336658, 0.8f}, {0x8033665C, 0.8f}, {0x80336660, 0.8f},
    {0x80336664, 0.6f}, {0x80336668, 0.4f},
    // The sinking gauge's floor and reset value.
    {0x80336670, 1.1f}, {0x80336674, 1.1f},
    // The updraft: its reference height, lower bound and strength.
    {0x803366B8, -1500.0f}, {0x803366BC, -3000.0f}, {0x803366C0, 10000.0f},
    // A floor too steep to stand or walk on, and the fall that asks for a sound.
    {0x80336970, 0.29237169f}, {0x80336B00, 0.29237169f}, {0x80336C00, 1150.0f},
    // Walking: the speed steps and the floor that slows a runner without the stick; sliding
    // (friction factor and base by class, turning, slope push by class).
    {0x80336AC8, 1.1f}, {0x80336ACC, 1.1f}, {0x80336AD0, 0.95f},
    {0x80336A80, 0.02f}, {0x80336A84, 0.98f}, {0x80336A88, 0.02f}, {0x80336A8C, 0.96f},
    {0x80336A90, 0.02f}, {0x80336A94, 0.92f}, {0x80336A98, 0.02f}, {0x80336A9C, 0.92f},
    {0x80336AA0, 0.05f}, {0x80336AA4, 0.05f}, {0x80336AA8, 5.3f}, {0x80336AAC, 2.7f}, {0x80336AB0, 1.7f},
    // The second ground speed rule, the slowing by class and the braking floor.
    {0x80336AB4, 1.1f}, {0x80336AB8, 1.1f}, {0x80336ABC, 0.95f}, {0x80336AC0, 0.2f}, {0x80336AC4, 0.7f},
    {0x80336AD4, 0.17364818f},
    // The camera's "nothing found" heights, the values its routines compare the surface queries'
    // results with: no floor, no ceiling, no region.
    {0x803373B4, -11000.0f}, {0x803373B8, 20000.0f}, {0x80337150, 20000.0f}, {0x80337154, 20000.0f},
    {0x80337214, -11000.0f},
    // The camera's smoothing factors at its start (eye across, eye up, focus across), the focus
    // height factor of the region modes.
    {0x8033725C, 0.3f}, {0x80337260, 0.3f}, {0x80337268, 0.8f}, {0x8033716C, 0.7f},
    // The follow view: the extra distance zoomed out in the close view, the factor of the distance
    // while hanging, the focus lift's gain, the floor probes along the line to the eye (from, step),
    // the region query's "none", the eye's extra lift zoomed out (far and close view), the second
    // region query's "none", the ceilings of the hanging and riding states, the eye floor's and the
    // ceiling's "none".
    {0x803371C4, 1050.0f}, {0x803371C8, 0.8f}, {0x803371CC, 0.9f}, {0x803371D0, 0.1f}, {0x803371D4, 0.2f},
    {0x803371D8, -11000.0f}, {0x803371DC, 250.0f}, {0x803371E0, 125.0f}, {0x803371E4, -11000.0f},
    {0x803371E8, 20000.0f}, {0x803371EC, 20000.0f}, {0x803371F0, -11000.0f}, {0x803371F4, 20000.0f},
};

// The landing tables of the moving group's landing actions (24 bytes each, from 0x8032DC50): the
// frames the landing lasts, the frames a second jump stays possible, then the next action when
// the floor is too steep, when the landing ends, on A, when the floor is left and on a slope.
struct Landing {
    int16_t frames, second_jump_frames;
    uint32_t too_steep, end, on_a, off_floor, on_slope;
};
constexpr uint32_t landing_tables = 0x8032DC50;
constexpr uint32_t free_fall = 0x0100088C, held_free_fall = 0x010008A1, slide = 0x50, held_slide = 0x51;
constexpr Landing landings[] = {
    {4, 5, free_fall, 0x0C000230, 0x03000881, free_fall, slide},           // after a jump
    {4, 5, free_fall, 0x0C000231, 0x03000881, free_fall, slide},           // after a fall
    {4, 5, free_fall, 0x0C000233, 0x03000881, free_fall, slide},           // after a side jump
    {4, 5, held_free_fall, 0x08000234, 0x030008A0, held_free_fall, held_slide}, // holding, after a jump
    {4, 5, held_free_fall, 0x08000235, 0x030008A0, held_free_fall, held_slide}, // holding, after a fall
    {6, 5, free_fall, 0x0800023B, 0x03000888, free_fall, slide},           // after a long jump
    {4, 5, free_fall, 0x0C000232, 0x03000880, free_fall, slide},           // after a double jump
    {4, 0, free_fall, 0x0800023A, 0, free_fall, slide},                    // after the third jump
    {4, 0, free_fall, 0x0800022F, 0x01000883, free_fall, slide},           // after a back jump
};

// The camera's mode routines, by mode number, that a mode change calls.
constexpr uint32_t camera_mode_table = 0x8032DFA8;
constexpr std::pair<uint32_t, uint32_t> camera_modes[] = {
    {1, 0x8028146C}, {2, 0x802817FC}, {3, 0x802839E4}, {4, 0x80284CFC}, {6, 0x80285D20},  {8, 0x80283A34},
    {9, 0x802851DC}, {10, 0x80285F60}, {11, 0x80282C3C}, {12, 0x80282C7C}, {13, 0x80282CE0}, {14, 0x80281588},
    {16, 0x80284CFC}, {17, 0x802850AC},
};

// The engine segment's constants of the surface queries: the heights a query returns when it finds
// nothing (no ceiling, no floor, no region), the normal's limits that sort a triangle into the
// floors, the ceilings or the walls (and a wall into the two projections), and the smallest normal
// length a triangle must have.
constexpr Constant engine_constants[] = {
    {0x8038BB94, 20000.0f}, {0x8038BB98, 20000.0f}, {0x8038BB9C, -11000.0f}, {0x8038BBA0, -11000.0f},
    {0x8038BBA4, -11000.0f}, {0x8038BBA8, -11000.0f}, {0x8038BBAC, -11000.0f},
};
struct Limit {
    uint32_t address;
    double value;
};
constexpr Limit main_doubles[] = {
    {0x803380A0, -10000.0}, {0x80338060, 65536.0}, {0x80338068, 360.0}, {0x80338070, 600.0}, {0x80338078, 600.0},
    {0x80338088, 600.0}, {0x803380B0, 3.14159265358979}, {0x803380B8, 180.0}, {0x803380C0, 3.14159265358979},
    {0x803380C8, 180.0}, {0x803383C0, meter_wait}, {0x803383C8, meter_stay},
};
constexpr Limit engine_limits[] = {
    {0x8038BBB0, 0.01}, {0x8038BBB8, -0.01}, {0x8038BBC0, -0.707}, {0x8038BBC8, 0.707}, {0x8038BBD0, 0.0001},
};

} // namespace

namespace {

// --- the level's collision ----------------------------------------------------------------------

struct Vec {
    int16_t x, y, z;
};

// A level's collision: vertices and triangles, each of a surface kind.
struct Shape {
    std::vector<Vec> vertices;
    std::vector<std::array<int16_t, 3>> triangles;
    std::vector<int16_t> kinds;

    int16_t vertex(Vec v) {
        vertices.push_back(v);
        return int16_t(vertices.size() - 1);
    }
    // A quad a b c d (in order around it) facing the side of `towards`.
    void quad(Vec a, Vec b, Vec c, Vec d, Vec towards, int16_t kind = 0) {
        const int16_t ia = vertex(a), ib = vertex(b), ic = vertex(c), id = vertex(d);
        for (std::array<int16_t, 3> t : {std::array<int16_t, 3>{ia, ib, ic}, std::array<int16_t, 3>{ia, ic, id}}) {
            const Vec& v1 = vertices[size_t(t[0])];
            const Vec& v2 = vertices[size_t(t[1])];
            const Vec& v3 = vertices[size_t(t[2])];
            // The normal as the collision loader takes it: (v2 - v1) x (v3 - v2).
            const int64_t nx = int64_t(v2.y - v1.y) * (v3.z - v2.z) - int64_t(v2.z - v1.z) * (v3.y - v2.y);
            const int64_t ny = int64_t(v3.x - v2.x) * (v2.z - v1.z) - int64_t(v3.z - v2.z) * (v2.x - v1.x);
            const int64_t nz = int64_t(v2.x - v1.x) * (v3.y - v2.y) - int64_t(v3.x - v2.x) * (v2.y - v1.y);
            if (nx * towards.x + ny * towards.y + nz * towards.z < 0) std::swap(t[1], t[2]);
            triangles.push_back(t);
            kinds.push_back(kind);
        }
    }
    // A piece of floor from x0 (height y0) west to x1 (height y1), from z0 to z1.
    void floor(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t z0, int16_t z1, int16_t kind = 0) {
        quad({x0, y0, z0}, {x0, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {0, 1, 0}, kind);
    }
};

// The level: a floor around the start with a wall across its far (+z) end; to its -x side a
// slope too steep to stand on, down to a lower floor; to its +x side a drop into a pool whose
// bottom rises, past the water's edge, back to the floor's height. With a second area, a patch of
// warp floor stands 2 units above the floor; the level's raised floors stand above it.
Shape level(const Level& level) {
    using namespace geometry;
    const bool warp = level.second_area;
    Shape l;
    l.floor(floor_east, 0, floor_west, 0, near_edge, wall_z);
    l.floor(floor_west, 0, slope_bottom_x, lower_floor, near_edge, wall_z);
    l.floor(slope_bottom_x, lower_floor, lower_west, lower_floor, shore_start, wall_z);
    // The shore: rising from the lower floor towards the near edge, then level.
    l.quad({slope_bottom_x, lower_floor, shore_start}, {lower_west, lower_floor, shore_start},
           {lower_west, shore, shore_end}, {slope_bottom_x, shore, shore_end}, {0, 1, 0});
    l.floor(slope_bottom_x, shore, lower_west, shore, near_edge, shore_end);
    // The wall across the far end, facing the floors.
    l.quad({floor_east, lower_floor - 200, wall_z}, {floor_east, wall_top, wall_z}, {lower_west, wall_top, wall_z},
           {lower_west, lower_floor - 200, wall_z}, {0, 0, -1});
    // The wall at the west end, facing east.
    l.quad({lower_west, lower_floor - 200, near_edge}, {lower_west, wall_top, near_edge}, {lower_west, wall_top, wall_z},
           {lower_west, lower_floor - 200, wall_z}, {1, 0, 0});
    if (warp) l.floor(warp_floor[2], 2, warp_floor[0], 2, warp_floor[1], warp_floor[3], warp_floor_kind);
    for (const Raised& r : level.raised) l.floor(r.x1, r.height, r.x0, r.height, r.z0, r.z1);
    return l;
}

// The vertices and the triangles of each surface kind, as the collision streams hold them.
void put_shape(Script& s, const Shape& l) {
    s.s16(0x40).s16(int16_t(l.vertices.size()));
    for (const Vec& v : l.vertices) s.s16(v.x).s16(v.y).s16(v.z);
    std::vector<int16_t> kinds = l.kinds;
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    for (int16_t kind : kinds) {
        s.s16(kind).s16(int16_t(std::count(l.kinds.begin(), l.kinds.end(), kind)));
        for (size_t i = 0; i < l.triangles.size(); ++i) {
            if (l.kinds[i] == kind) s.s16(l.triangles[i][0]).s16(l.triangles[i][1]).s16(l.triangles[i][2]);
        }
    }
}

// An object's collision stream as words of segment 0x13.
std::vector<uint32_t> object_words(const Shape& shape) {
    Script s;
    put_shape(s, shape);
    s.s16(0x41).s16(0x42);
    std::vector<uint32_t> words;
    const std::vector<uint8_t>& b = s.bytes();
    for (size_t i = 0; i < b.size(); i += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4; ++k) w = w << 8 | (i + k < b.size() ? b[i + k] : 0);
        words.push_back(w);
    }
    return words;
}

} // namespace

std::vector<uint32_t> object_floor(int16_t half_x, int16_t half_z, int16_t top, int16_t kind) {
    Shape shape;
    shape.floor(half_x, top, int16_t(-half_x), top, int16_t(-half_z), half_z, kind);
    return object_words(shape);
}

std::vector<uint32_t> object_collision(const std::vector<Quad>& quads) {
    Shape shape;
    const auto vec = [](const std::array<int16_t, 3>& v) { return Vec{v[0], v[1], v[2]}; };
    for (const Quad& q : quads) {
        shape.quad(vec(q.corners[0]), vec(q.corners[1]), vec(q.corners[2]), vec(q.corners[3]), vec(q.towards), q.kind);
    }
    return object_words(shape);
}

namespace {

// The second area: a square floor about the origin.
Shape second_area() {
    Shape l;
    l.floor(2000, second_floor, -2000, second_floor, -2000, 2000);
    return l;
}

// A collision stream: the vertices, one block a surface kind, `water` (the region over the pool),
// the end.
Script collision_stream(const Shape& l, bool water) {
    Script s;
    put_shape(s, l);
    using namespace geometry;
    if (water) s.s16(0x44).s16(1).s16(0).s16(lower_west).s16(near_edge).s16(floor_west).s16(wall_z).s16(water_height);
    s.s16(0x42);
    return s;
}

// --- the input: the game's own scripted controller ---------------------------------------------

// The controller script (the word 0x8032D5F0 points to its current entry): entries of a count,
// the raw stick x and y and the buttons packed into a byte (A B Z Start in the upper four bits,
// the C buttons in the lower four), each replayed for `count` controller reads; an entry of count
// 0 ends it. While it runs, the level starts Pelbo standing.
constexpr uint32_t controller_script_pointer = 0x8032D5F0;
// In the main segment's code range, which no host function reads as data, past the harness's
// records there (0x80300000 to 0x80300800).
constexpr uint32_t controller_script_at = 0x80301000;
constexpr uint32_t script_reads = frames + 200;       // the script's length, past the last frame

uint8_t packed(uint16_t buttons) {
    if ((buttons & ~0xF00Fu) != 0) {
        std::fprintf(stderr, "pelbo scene: buttons 0x%04X cannot be scripted\n", buttons);
        std::abort();
    }
    return uint8_t((buttons >> 12) << 4 | (buttons & 0xF));
}

std::vector<uint8_t> controller_script(const std::vector<Step>& steps, uint32_t polls) {
    Script s;
    for (size_t i = 0; i < steps.size(); ++i) {
        uint32_t left = (i + 1 < steps.size() ? steps[i + 1].poll : polls) - steps[i].poll;
        while (left > 0) {
            const uint32_t n = std::min<uint32_t>(left, 255);
            s.u8(uint8_t(n)).u8(uint8_t(steps[i].x)).u8(uint8_t(steps[i].y)).u8(packed(steps[i].buttons));
            left -= n;
        }
    }
    s.u32(0);
    return s.bytes();
}

} // namespace

std::vector<Step> input() {
    using namespace button;
    std::vector<Step> steps = {
        {0, 0, 0, 0},
        {40, a, 0, 0},      // jump on the spot, A held through the rise
        {58, 0, 0, 0},
    };
    // A pressed again every fourth read: the second jump as soon as the first lands.
    for (uint32_t p = 62; p < 74; p += 4) {
        steps.push_back({p, a, 0, 0});
        steps.push_back({p + 2, 0, 0, 0});
    }
    const std::vector<Step> on = {
        {100, 0, 0, 30},    // walk ahead
        {160, 0, 0, 80},    // run, into the wall, and push against it
        {300, 0, 80, 0},    // turn right, to the west: down the slope, into the water
        {380, 0, 0, 0},
    };
    steps.insert(steps.end(), on.begin(), on.end());
    // Swim strokes, rising, with a turn to the left (away from the slope, towards the shore) in the
    // second and third.
    for (uint32_t p = 390; p < 920; p += 20) {
        const int8_t turn = p == 410 || p == 430 ? -80 : 0;
        steps.push_back({p, a, turn, -60});
        steps.push_back({p + 4, 0, turn, -60});
        if (p == 430) steps.push_back({p + 10, 0, 0, -60});
    }
    const std::vector<Step> last = {
        {920, 0, 0, 0},     // gliding out on the shore
        {1030, b, 0, 0},    // punch
        {1034, 0, 0, 0},
        {1070, z, 0, 0},    // crouch
        {1100, 0, 0, 0},
        {1150, c_up, 0, 0}, // the close view
        {1154, 0, 0, 0},
    };
    steps.insert(steps.end(), last.begin(), last.end());
    return steps;
}

Image image() {
    Level level;
    level.scripted = true;
    return image(level);
}

Image image(const Level& level) {
    uint32_t size = block_size;
    for (const ObjectWords& w : level.segment_words) {
        if (w.at < block_size) {
            std::fprintf(stderr, "pelbo scene: segment-7 words at 0x%X lie in the level's block\n", w.at);
            std::abort();
        }
        size = std::max(size, (w.at + 4 * uint32_t(w.words.size()) + 15) & ~15u);
    }
    const uint32_t block_rom = size == block_size ? rom_start : wide_rom;
    if (block_rom + size > (size == block_size ? rom_start + block_size : wide_rom_end)) {
        std::fprintf(stderr, "pelbo scene: segment 7 of 0x%X bytes does not fit its ROM place\n", size);
        std::abort();
    }
    const Script first = commands::frame_call(segment, block_rom, block_rom + size, segmented(0));
    Image image = scene_image(first);
    std::vector<uint8_t> block(size, 0), objects(objects_size, 0);
    // Around the extra objects' scripts, segment 0x13 holds runs of 63 words that name object list
    // 2 (a command that only drops its operand), each ended by one that makes the object inactive:
    // a child spawned with any other script there runs one frame and its record goes back to the
    // pool.
    for (uint32_t i = 0; i < objects_size / 4; ++i) {
        const uint32_t w = i % 64 == 63 ? op(object::deactivate, 0, 0) : op(object::object_list, 2, 0);
        for (uint32_t b = 0; b < 4; ++b) objects[4 * i + b] = uint8_t(w >> (24 - 8 * b));
    }
    auto put = [](std::vector<uint8_t>& into, uint32_t offset, uint32_t end, const std::vector<uint8_t>& bytes,
                  const char* what) {
        if (offset + bytes.size() > end || end > into.size()) {
            std::fprintf(stderr, "pelbo scene: %s of %zu bytes at 0x%X does not fit before 0x%X\n", what, bytes.size(),
                         offset, end);
            std::abort();
        }
        std::copy(bytes.begin(), bytes.end(), into.begin() + offset);
    };
    auto words = [](const std::vector<uint32_t>& w) {
        Script s;
        for (uint32_t v : w) s.u32(v);
        return s.bytes();
    };
    put(block, script_at, script_end, command_script(level).bytes(), "the command script");
    put(block, area_layout_at, second_area_layout_at,
        area_layout(level.camera_mode, level.perspective_routine, level.area_nodes_at).bytes(), "the area's layout");
    put(block, second_area_layout_at, model_layout_at, area_layout(level.camera_mode, level.perspective_routine).bytes(), "the second area's layout");
    put(block, model_layout_at, behaviour_at, model_layout().bytes(), "Pelbo's layout");
    put(block, behaviour_at, level_list_at, words(behaviour()), "Pelbo's behaviour");
    put(block, level_list_at, model_list_at, words({0xB8000000, 0}), "the level's display list");
    put(block, model_list_at, collision_at, words({0xB8000000, 0}), "Pelbo's display list");
    put(block, collision_at, second_collision_at, collision_stream(pelbo::level(level), true).bytes(),
        "the collision");
    put(block, second_collision_at, block_size, collision_stream(second_area(), false).bytes(), "the second collision");
    for (const ObjectWords& w : level.segment_words) put(block, w.at, size, words(w.words), "a scene's segment-7 words");
    // The extra objects' scripts: one at each place the game names, the others from the first free
    // place on, and the words beside them; none may run into another.
    const std::vector<uint32_t> at = behaviour_offsets(level);
    std::vector<ObjectWords> placed;
    for (size_t i = 0; i < level.extra.size(); ++i) placed.push_back({at[i], level.extra[i].behaviour});
    for (size_t i = 0; i < level.next_extra.size(); ++i) {
        placed.push_back({at[level.extra.size() + i], level.next_extra[i].behaviour});
    }
    placed.insert(placed.end(), level.object_words.begin(), level.object_words.end());
    std::vector<std::pair<uint32_t, uint32_t>> taken;
    for (const ObjectWords& p : placed) {
        const uint32_t end = p.at + uint32_t(p.words.size()) * 4;
        for (const auto& [from, to] : taken) {
            if (p.at < to && from < end) {
                std::fprintf(stderr, "pelbo scene: the segment-0x13 words at 0x%X run into others at 0x%X\n", p.at, from);
                std::abort();
            }
        }
        taken.emplace_back(p.at, end);
        put(objects, p.at, objects_size, words(p.words), "a behaviour or its words");
    }
    image.bytes(block_rom, block);
    image.bytes(objects_rom, objects);
    std::vector<uint8_t> common(common_size, 0);
    for (uint32_t list : overlay_lists) common[list] = 0xB8; // the end of a display list
    image.bytes(common_rom, common);
    image.bytes(animation_table, animation_block());

    for (size_t i = 0; i < std::size(landings); ++i) {
        const Landing& l = landings[i];
        Script t;
        t.s16(l.frames).s16(l.second_jump_frames).u32(l.too_steep).u32(l.end).u32(l.on_a).u32(l.off_floor).u32(l.on_slope);
        image.bytes(main_offset(landing_tables + 24 * uint32_t(i)), t.bytes());
    }
    for (const auto& [mode, routine] : camera_modes) image.main_word(camera_mode_table + 4 * mode, routine);
    for (const Constant& c : main_constants) image.main_word(c.address, std::bit_cast<uint32_t>(c.value));
    // Doubles: the shadow's lowest usable floor, its size and opacity by height, angles into
    // degrees and into radians, the time a lowered meter of the heads-up display waits before it
    // slides in and the time a full one stays.
    for (const Limit& d : main_doubles) put_double(image, d.address, d.value);
    image.main_word(0x803399D0, 0x7FC00000); // the sine of a NaN
    write_math_data(image);
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> shared;
    for (const ObjectWords& w : level.shared_words) shared.emplace_back(w.at, w.words);
    write_pause_screen(image, shared);
    for (size_t i = 0; i < level.segments.size(); ++i) {
        std::vector<uint8_t> bytes(segment_size(level.segments[i]), 0);
        for (const ObjectWords& w : level.segments[i].words) put(bytes, w.at, uint32_t(bytes.size()), words(w.words), "a scene's segment words");
        image.bytes(own_segments_rom + own_segment_room * uint32_t(i), bytes);
    }
    for (const Constant& c : engine_constants) image.engine_word(c.address, std::bit_cast<uint32_t>(c.value));
    for (const Limit& l : engine_limits) {
        const uint64_t bits = std::bit_cast<uint64_t>(l.value);
        image.engine_word(l.address, uint32_t(bits >> 32));
        image.engine_word(l.address + 4, uint32_t(bits));
    }
    // Game data the level's path reads: the player's spawn record, the save file in use.
    image.bytes(main_offset(0x8032FEC0), std::vector<uint8_t>{11, 9, 10, 0, 5, 4, 2, 6, 8, 12, 0xFF});
    image.main_word(0x8032DDC0, 0x8033B4B0);
    image.main_word(0x8032DF60, 0x8033C520);
    image.main_word(0x8032DF64, 0x8033C548);
    image.half(main_offset(0x8032DDF4), 1);
    // The controller script: the scene's input, or one read of nothing for the demonstration start.
    const std::vector<Step> none = {{0, 0, 0, 0}};
    image.bytes(main_offset(controller_script_at),
                level.scripted ? controller_script(input(), script_reads) : controller_script(none, 1));
    image.main_word(controller_script_pointer, controller_script_at);
    for (const Data& d : level.data) {
        for (size_t i = 0; i < d.words.size(); ++i) image.main_word(d.vram + 4 * uint32_t(i), d.words[i]);
    }
    return image;
}

} // namespace gvda::boot::pelbo

namespace gvda::boot::pelbo {

namespace {

namespace player = gvda::records::player;
namespace controller = gvda::records::controller;

// Action codes of the game, and the groups (bits 6 to 8 of the code).
constexpr uint32_t idle = 0x0C400201, walking = 0x04000440, jump = 0x03000880, double_jump = 0x03000881;
constexpr uint32_t stroke = 0x300024D0, punch = 0x00800380, close_view = 0x0C000227;
constexpr uint32_t group_mask = 0x1C0, stationary = 0x000, moving = 0x040, airborne = 0x080, submerged = 0x0C0;
uint32_t group(uint32_t action) { return action & group_mask; }
bool on_ground(uint32_t action) { return group(action) == stationary || group(action) == moving; }

// Pelbo's input flags: A, B and Z newly pressed; A held.
constexpr uint16_t a_pressed = 0x0002, b_pressed = 0x2000, z_pressed = 0x8000, a_held = 0x0080;
// Gravity in the jump while A is held, the jump's speed from its base and the forward speed.
constexpr float gravity = 4.0f, jump_base = 42.0f, jump_factor = 0.25f;
// The walls keep the player this far from them (the ground step's wall query radius).
constexpr float wall_radius = 50.0f;
// The camera's modes: the area's, the water's and the close view's.
constexpr uint8_t water_mode = 8, close_mode = 6;
// The follow view of the area's mode: its base distance, which zooming out (bit 0x0002 of the
// view flags) lengthens by 400, or by the constant at 0x803371C4 in the close view (bit 0 of the
// alternative modes); the eye stays within that distance of the focus.
constexpr uint32_t view_base_distance = 0x8032DF4C, view_flags2 = 0x8033C848, alternative_modes = 0x8033C684;
constexpr uint32_t zoomed_out_close_extra = 0x803371C4;
constexpr float follow_distance = 800.0f, zoomed_out_extra = 400.0f;

enum Milestone : size_t {
    at_start, walked, ran, at_wall, turned, jumped, jumped_twice, landed, slid, into_water, swam, water_camera,
    left_water, camera_back, punched, closed_view, milestones
};
const char* const milestone_names[milestones] = {
    "standing at the start",
    "walking",
    "running",
    "pushing against the wall",
    "turned round",
    "a jump",
    "a second jump",
    "a landing",
    "sliding down the slope",
    "going into the water",
    "a swim stroke",
    "the camera's water mode",
    "out of the water on the shore",
    "the camera back in the area's mode",
    "a punch",
    "the close view",
};

uint32_t camera(uint8_t* rdram) {
    const uint32_t area_record = velkor::load_u32(rdram, gvda::records::global::area_record);
    return area_record == 0 ? 0 : velkor::load_u32(rdram, area_record + 0x24);
}

bool in_water_region(float x, float z) {
    using namespace geometry;
    return x > lower_west && x < floor_west && z > near_edge && z < wall_z;
}

// The height of the slope at x.
float slope_height(float x) {
    using namespace geometry;
    return float(lower_floor) * (float(floor_west) - x) / float(floor_west - slope_bottom_x);
}

} // namespace

Checks::Checks(Fail fail) : fail_(std::move(fail)) {
    for (const char* name : milestone_names) seen_.push_back({name, 0});
    step_shown_.assign(pelbo::input().size(), false);
}

void Checks::report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformatted(format, args);
    va_end(args);
    fail_(std::string("pelbo: FAIL pass ") + std::to_string(pass_) + ": " + text + "\n");
}

void Checks::saw(size_t which) {
    if (seen_[which].pass == 0) seen_[which].pass = pass_;
}

// The controller holds what the script's entry in force gives: the game replays each entry for
// its count of reads, then moves to the next.
void Checks::check_input(uint8_t* rdram) {
    const std::vector<Step> steps = pelbo::input();
    uint32_t read = 0; // the controller reads the script has had, from its entries' counts
    const uint32_t entry = velkor::load_u32(rdram, controller_script_pointer);
    const uint32_t first = controller_script_at;
    if (entry < first) {
        report("the controller script's pointer 0x%08X lies before the script", entry);
        return;
    }
    const uint32_t left = velkor::load_u8(rdram, entry);
    // The entries before the current one, replayed in full, and what the current one has had.
    std::vector<uint8_t> counts;
    for (size_t i = 0; i < steps.size(); ++i) {
        uint32_t n = (i + 1 < steps.size() ? steps[i + 1].poll : script_reads) - steps[i].poll;
        while (n > 0) {
            counts.push_back(uint8_t(std::min<uint32_t>(n, 255)));
            n -= counts.back();
        }
    }
    const size_t at = (entry - first) / 4;
    if (at > counts.size()) {
        report("the controller script's pointer 0x%08X lies past the script", entry);
        return;
    }
    for (size_t i = 0; i < at; ++i) read += counts[i];
    if (at < counts.size()) read += counts[at] - left;
    if (read == 0) return;
    // The step of read `read - 1`.
    size_t step = 0;
    while (step + 1 < steps.size() && steps[step + 1].poll <= read - 1) ++step;
    const Step& want = steps[step];
    const uint16_t held = controller::buttons_held::load(rdram, controller::address);
    const int16_t x = controller::stick_x::load(rdram, controller::address);
    const int16_t y = controller::stick_y::load(rdram, controller::address);
    if (held != want.buttons || x != want.x || y != want.y) {
        report("controller 0 holds buttons 0x%04X stick %d %d, not 0x%04X %d %d of scripted read %u", unsigned(held),
               x, y, unsigned(want.buttons), want.x, want.y, read - 1);
    } else {
        step_shown_[step] = true;
    }
}

// The first jump: its initial vertical speed from the forward speed at the take-off, and the
// height it rises to from that speed and gravity (A held through the rise: no cut).
void Checks::check_jump(uint8_t* rdram, uint32_t action, uint32_t before) {
    const uint32_t p = player::address;
    const float y = player::pos_y::load(rdram, p);
    if (!jump_started_) {
        if (action != jump || before == jump) return;
        jump_started_ = true;
        takeoff_y_ = y_;
        takeoff_forward_ = forward_;
        // The pass moved by the initial speed, then gravity took its share.
        jump_speed_ = player::vel_y::load(rdram, p) + gravity;
        jump_top_ = y;
        const float want = jump_base + jump_factor * takeoff_forward_;
        if (std::fabs(jump_speed_ - want) > 0.5f) {
            report("the jump starts at %.3f a frame, not %.3f (42 + forward speed %.3f / 4)", double(jump_speed_),
                   double(want), double(takeoff_forward_));
        }
        if (std::fabs(y - (takeoff_y_ + jump_speed_)) > 0.01f) {
            report("the jump's first frame rises %.3f, not its speed %.3f", double(y - takeoff_y_), double(jump_speed_));
        }
        return;
    }
    if (jump_done_) return;
    if (action == jump && player::vel_y::load(rdram, p) + gravity > 0.0f) {
        jump_top_ = std::max(jump_top_, y);
        if ((player::input::load(rdram, p) & a_held) == 0) jump_held_ = false;
        return;
    }
    jump_done_ = true;
    jump_top_ = std::max(jump_top_, y);
    if (!jump_held_) {
        report("A was let go in the first jump's rise: the script must hold it");
        return;
    }
    // Each frame the height grows by the speed, which then loses `gravity`: the rise is the sum
    // of the positive speeds.
    float rise = 0;
    for (float v = jump_speed_; v > 0; v -= gravity) rise += v;
    if (std::fabs((jump_top_ - takeoff_y_) - rise) > 0.05f) {
        report("the jump rose %.3f, not %.3f (initial speed %.3f, gravity %.1f)", double(jump_top_ - takeoff_y_),
               double(rise), double(jump_speed_), double(gravity));
    }
}

// The area's mode follows Pelbo from its base distance, lengthened when zoomed out: the eye never
// lies farther from the focus.
void Checks::check_follow_view(uint8_t* rdram, uint32_t cam, uint32_t action) {
    auto f32 = [&](uint32_t at) { return std::bit_cast<float>(velkor::load_u32(rdram, at)); };
    const float base = f32(view_base_distance);
    if (base != follow_distance) {
        report("the follow view's base distance is %.3f, not %.1f", double(base), double(follow_distance));
        return;
    }
    // A target in the states that scale the distance is out of this check's reach.
    if ((action & 0x00200000) != 0 || action == 0x4A8) return;
    float want = base;
    if ((velkor::load_u16(rdram, view_flags2) & 0x0002) != 0) {
        want += (velkor::load_u16(rdram, alternative_modes) & 1) != 0 ? f32(zoomed_out_close_extra) : zoomed_out_extra;
    }
    const float dx = f32(cam + 0x10) - f32(cam + 0x04), dy = f32(cam + 0x14) - f32(cam + 0x08),
                dz = f32(cam + 0x18) - f32(cam + 0x0C);
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance > want + 0.5f) {
        report("the eye lies %.3f from the focus in the follow view, more than its %.1f", double(distance), double(want));
    }
    follow_checked_ = true;
}

void Checks::pass(uint8_t* rdram) {
    ++pass_;
    const uint32_t p = player::address;
    const uint32_t action = player::action::load(rdram, p);
    const float x = player::pos_x::load(rdram, p), y = player::pos_y::load(rdram, p), z = player::pos_z::load(rdram, p);
    const float floor_y = player::floor_height::load(rdram, p);
    const float forward = player::forward_speed::load(rdram, p);
    const uint32_t cam = camera(rdram);
    const uint8_t mode = cam == 0 ? 0 : velkor::load_u8(rdram, cam);
    const uint8_t area_mode = cam == 0 ? 0 : velkor::load_u8(rdram, cam + 1);
    const uint16_t flags = player::input::load(rdram, p);
    input_seen_ |= flags;
    check_input(rdram);

    if (pass_ == 1) {
        if (x != start[0] || y != start[1] || z != start[2] || action != idle || mode != camera_mode) {
            report("Pelbo starts at %.2f %.2f %.2f in action 0x%08X, camera mode %u, not at the level's start %d %d %d "
                   "standing (0x%08X), mode %u",
                   double(x), double(y), double(z), action, unsigned(mode), start[0], start[1], start[2], idle,
                   unsigned(camera_mode));
        } else {
            saw(at_start);
        }
    }
    // A landing ends the airborne action: no pass ends in the air's group on the floor.
    if (group(action) == airborne && y <= floor_y) {
        report("action 0x%08X of the air's group ends the frame on the floor (%.3f, floor %.3f)", action, double(y),
               double(floor_y));
    }
    if (group(action_) == airborne && on_ground(action) && y == floor_y) saw(landed);
    // The wall holds Pelbo off by the radius of the wall query.
    if (z > float(geometry::wall_z) - wall_radius + 0.01f) {
        report("Pelbo at z %.3f is past the wall at %d (radius %.0f)", double(z), geometry::wall_z, double(wall_radius));
    }
    if (action == walking && forward > 0 && forward < 16) saw(walked);
    if (action == walking && forward >= 28) saw(ran);
    if (group(action) == moving && z >= float(geometry::wall_z) - wall_radius - 0.01f) saw(at_wall);
    if (group(action) == moving && std::abs(int(player::facing_yaw::load(rdram, p))) >= 0x4000) saw(turned);
    if (action == jump) saw(jumped);
    if (action == double_jump) saw(jumped_twice);
    if (group(action) == moving && action != walking && x < geometry::floor_west && x > geometry::slope_bottom_x &&
        y == floor_y && std::fabs(y - slope_height(x)) < 1.0f && y < y_) {
        saw(slid);
    }
    // Under the surface by more than 100, the next frame is the water's: the plunge.
    if (pass_ > 1 && in_water_region(x, z) && y_ < float(geometry::water_height) - 100.0f && group(action_) != submerged &&
        group(action) != submerged) {
        report("Pelbo is %.3f under the water's surface in action 0x%08X", double(geometry::water_height - y), action);
    }
    if (group(action) == submerged) saw(into_water);
    if (action == stroke) saw(swam);
    if (group(action) == submerged && group(action_) == submerged && mode != water_mode) {
        report("camera mode %u in the water, not %u", unsigned(mode), unsigned(water_mode));
    }
    if (group(action) == submerged && mode == water_mode) saw(water_camera);
    if (seen_[into_water].pass != 0 && on_ground(action) && y > float(geometry::water_height) - 100.0f &&
        z < geometry::shore_start) {
        saw(left_water);
    }
    if (seen_[left_water].pass != 0 && mode == area_mode && area_mode == camera_mode) saw(camera_back);
    // The camera runs after the object pass: from the second frame of the mode on.
    if (mode == camera_mode && mode_ == camera_mode && cam != 0) check_follow_view(rdram, cam, action);
    if (action == punch) saw(punched);
    if (action == close_view && mode == close_mode) saw(closed_view);
    check_jump(rdram, action, action_);

    action_ = action;
    y_ = y;
    forward_ = forward;
    mode_ = mode;
}

void Checks::finish() {
    for (const Seen& s : seen_) {
        if (s.pass == 0) report("the scene never showed %s", s.what);
    }
    if (!jump_done_) report("the first jump never came down");
    if (!follow_checked_) report("the follow view was never checked");
    for (const auto& [flag, name] : {std::pair{a_pressed, "A"}, std::pair{b_pressed, "B"}, std::pair{z_pressed, "Z"}}) {
        if ((input_seen_ & flag) == 0) report("%s never reached Pelbo's input", name);
    }
    const std::vector<Step> steps = pelbo::input();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!step_shown_[i]) {
            report("the controller never showed the scripted step from read %u (buttons 0x%04X, stick %d %d)",
                   steps[i].poll, unsigned(steps[i].buttons), steps[i].x, steps[i].y);
        }
    }
    std::string order;
    for (const Seen& s : seen_) order += std::string(" ") + s.what + " " + std::to_string(s.pass) + ";";
    std::printf("pelbo: seen at passes:%s\n", order.c_str());
}

} // namespace gvda::boot::pelbo
