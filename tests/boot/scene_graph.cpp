#include "scene_graph.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_pelbo.h"
#include "scene_words.h"
#include "velkor/overlays.h"
#include "velkor/recomp.h"

namespace gvda::boot::graph {

namespace {

namespace rec = gvda::records;
namespace player = gvda::records::player;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;
using namespace words;

constexpr uint32_t player_record = player::address;
constexpr uint32_t drawing = 1; // the call code of the walk that draws the frame

// Display-list commands the routines write.
constexpr uint32_t dl_call = 0x06000000, dl_end = 0xB8000000, physical = 0x1FFFFFFF;

// A segmented address of segment 7, the level's block.
constexpr uint32_t in_level(uint32_t offset) { return uint32_t(pelbo::segment) << 24 | offset; }

uint32_t resolved(uint8_t* rdram, uint32_t segmented) {
    const uint32_t base = load_u32(rdram, rec::global::segment_table + 4 * (segmented >> 24));
    return 0x80000000u | (base + (segmented & 0xFFFFFF));
}

// The layer a routine put into the node's flags (their high byte).
uint32_t layer_of(uint8_t* rdram, uint32_t node) { return load_u16(rdram, node + 2) >> 8; }

// The engine's sine of a 16-bit angle, as the game reads it from its table.
float sine_of(uint8_t* rdram, uint32_t angle) { return f32_at(rdram, 0x80386000 + 4 * ((angle & 0xFFFF) >> 4)); }
float cosine_of(uint8_t* rdram, uint32_t angle) { return f32_at(rdram, 0x80387000 + 4 * ((angle & 0xFFFF) >> 4)); }

// One standard vertex as the vertex writer leaves it.
struct Vertex {
    int16_t x, y, z, s, t;
    uint8_t r, g, b, a;
    static Vertex at(uint8_t* rdram, uint32_t v) {
        const auto byte = [&](uint32_t o) { return load_u8(rdram, v + o); };
        return {s16_at(rdram, v), s16_at(rdram, v + 2), s16_at(rdram, v + 4), s16_at(rdram, v + 8),
                s16_at(rdram, v + 10), byte(12), byte(13), byte(14), byte(15)};
    }
};

// --- the checks, and the routines they watch ----------------------------------------------------

class GraphChecks;
GraphChecks* checks = nullptr;

// A watched routine: its check wraps every call (it reads what the routine reads, runs it, and
// holds what it left), and counts the calls of the drawing walk.
using Check = void (*)(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original);
struct Watch {
    fn::Id id;
    uint32_t vram;
    Check check;
    const char* what;
};

// The hooks: one per watched routine, by its place in the scene's list. The walk calls a node's
// routine through the function lookup by its address, so each hook takes the routine's place there
// once the game's sections are loaded (the first pass), keeping the routine to run it.
constexpr size_t most_watched = 32;
std::array<velkor_func_t*, most_watched> originals{};
std::array<Check, most_watched> hooked_checks{};

template <size_t i>
void hooked(uint8_t* rdram, velkor_context* ctx) {
    hooked_checks[i](rdram, ctx, originals[i]);
}

template <size_t... i>
void install(const std::vector<Watch>& watches, std::index_sequence<i...>) {
    static constexpr velkor_func_t* hooks[] = {hooked<i>...};
    for (size_t k = 0; k < watches.size(); ++k) {
        hooked_checks[k] = watches[k].check;
        originals[k] = velkor::overlays::exchange_loaded_function(int32_t(watches[k].vram), hooks[k]);
    }
}

class GraphChecks : public SceneChecks {
public:
    /// `sights`: what the scene must show at least once (named by the checks' `saw`).
    GraphChecks(const char* scene, std::vector<Watch> watches, std::vector<std::string> sights)
        : scene_(scene), watches_(std::move(watches)) {
        drawn_.resize(watches_.size(), 0);
        for (std::string& s : sights) sights_.emplace(std::move(s), 0);
    }

    void pass(uint8_t*, uint32_t pass) override {
        pass_ = pass;
        if (pass == 1) install(watches_, std::make_index_sequence<most_watched>());
    }
    void finish(uint8_t*, uint32_t) override {
        std::string counts;
        for (size_t i = 0; i < watches_.size(); ++i) {
            if (drawn_[i] == 0) report("the walk never drew with %s", watches_[i].what);
            counts += std::string(counts.empty() ? "" : ", ") + watches_[i].what + " " + std::to_string(drawn_[i]);
        }
        note("%s: drawing calls: %s", scene_, counts.c_str());
        for (const auto& [what, times] : sights_) {
            if (times == 0) report("the scene never showed %s", what.c_str());
            else note("%s: %s %u times", scene_, what.c_str(), times);
        }
    }
    void saw(const std::string& what) {
        const auto found = sights_.find(what);
        if (found != sights_.end()) ++found->second;
    }

    void report(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list values;
        va_start(values, format);
        const std::string text = vformatted(format, values);
        va_end(values);
        fail("%s: pass %u: %s", scene_, pass_, text.c_str());
    }
    void drew(fn::Id id) {
        for (size_t i = 0; i < watches_.size(); ++i) {
            if (watches_[i].id == id) ++drawn_[i];
        }
    }
    const std::vector<Watch>& watches() const { return watches_; }

private:
    const char* scene_;
    std::vector<Watch> watches_;
    std::vector<uint32_t> drawn_;
    std::map<std::string, uint32_t> sights_;
    uint32_t pass_ = 0;
};

// What every check of a drawing call shares: the node, the code, and the count.
struct NodeCall {
    uint32_t code, node;
    int32_t parameter;
    static NodeCall of(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t node = uint32_t(gpr(ctx, reg::a1));
        return {uint32_t(gpr(ctx, reg::a0)), node, s32_at(rdram, node + 0x18)};
    }
};

uint32_t result(velkor_context* ctx) { return uint32_t(gpr(ctx, reg::v0)); }

// --- water: the heights of the area's regions and their display list (14.162) ------------------

// The area's water regions (the word 0x80361184 names the collision stream's table: an s16 count,
// then 12-byte regions of six s16, the height at +10), the height input (the f32 0x80330F3C) and
// the flag of the drawing run that set the heights (0x80330F40). The image's double at 0x80338160
// is the test's.
constexpr uint32_t water_regions = 0x80361184, height_input = 0x80330F3C, heights_set = 0x80330F40;
constexpr uint32_t water_low_level = 0x80338160;
constexpr double water_low_value = -500.0;

std::vector<int16_t> region_heights(uint8_t* rdram) {
    std::vector<int16_t> heights;
    const uint32_t regions = load_u32(rdram, water_regions);
    if (regions == 0) return heights;
    for (int32_t i = 0; i < s16_at(rdram, regions); ++i) heights.push_back(s16_at(rdram, regions + 2 + 12 * uint32_t(i) + 10));
    return heights;
}

double f64_at(uint8_t* rdram, uint32_t at) {
    return std::bit_cast<double>(uint64_t(load_u32(rdram, at)) << 32 | load_u32(rdram, at + 4));
}

// In a drawing run the heights are set once: every region takes 31 when the image's low level is
// at or above the input, else 1024 below 1600, else 2816, and the flag is set; any other call
// clears the flag; the routine gives 0.
void water_heights(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const std::vector<int16_t> before = region_heights(rdram);
    const uint32_t set = load_u32(rdram, heights_set);
    const float input = f32_at(rdram, height_input);
    original(rdram, ctx);
    const std::vector<int16_t> after = region_heights(rdram);
    if (call.code != drawing) {
        if (load_u32(rdram, heights_set) != 0 || after != before) {
            checks->report("water heights: call %u left the flag %u and changed the heights", call.code,
                           load_u32(rdram, heights_set));
        }
        return;
    }
    checks->drew(fn::func_802D0080);
    if (before.empty() || set != 0) {
        if (after != before || load_u32(rdram, heights_set) != set) {
            checks->report("water heights: with the flag %u set (or no regions) the heights or the flag changed", set);
        }
    } else {
        const int16_t want = f64_at(rdram, water_low_level) >= double(input) ? 31 : input < 1600.0f ? 1024 : 2816;
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] != want) {
                checks->report("water heights: region %zu at height %d for the input %.1f, not %d", i, after[i], double(input), want);
            }
        }
        if (load_u32(rdram, heights_set) != 1) checks->report("water heights: the heights set, the flag stays %u", load_u32(rdram, heights_set));
        checks->saw("the water's heights set");
    }
    if (result(ctx) != 0) checks->report("water heights: gave 0x%08X, not 0", result(ctx));
}

// The water's list of the node's key (0x2601: its table of regions in segment 7 at 0x6E6C, the
// game's own key table names it): each entry {s16 region id, u32 part} names the part of that
// region, whose elements (28 bytes: mode, alpha, texture, four corners x z, angle, speed, scale) are
// the image's, the test's. The list opens with the call the key asks for, calls the list of each
// region the table names, then 0x02017670, and ends.
constexpr int16_t water_key = 0x2601;
constexpr uint32_t water_table_at = 0x6E6C, water_part_at = 0x6F00;
constexpr uint32_t textures = 0x80330F44; // a texture address per texture number (the image's)
constexpr uint32_t element_size = 28;
struct Element {
    int16_t mode;
    uint8_t alpha;
    int16_t texture;
    int16_t corners[4][2];
    int16_t angle, speed, scale;
};
constexpr Element elements[] = {
    {0, 200, 2, {{-3000, -1000}, {-3000, 4000}, {500, 4000}, {500, -1000}}, 0, 512, 2},
    {1, 120, 2, {{-2000, 0}, {-2000, 1000}, {-1000, 1000}, {-1000, 0}}, 1000, -256, 3},
    {0, 255, 1, {{-500, 0}, {-500, 500}, {0, 500}, {0, 0}}, 0, 0, 1},
};
constexpr uint32_t water_textures[] = {0x07010000, 0x07010100, 0x07010200};
constexpr uint32_t scroll_stamp_a = 0x80330F30, scroll_stamp_b = 0x80330F34, loaded_texture = 0x803612E0;
constexpr int16_t corner_turns[2][4] = {{0, 0x4000, -0x8000, -0x4000}, {0, -0x4000, -0x8000, 0x4000}};

std::vector<uint32_t> water_words() {
    // The part: an s16 count, then the 28-byte elements (the alpha is the byte +3).
    std::vector<uint16_t> halves = {uint16_t(std::size(elements))};
    for (const Element& e : elements) {
        halves.insert(halves.end(), {uint16_t(e.mode), uint16_t(e.alpha), uint16_t(e.texture)});
        for (const auto& c : e.corners) halves.insert(halves.end(), {uint16_t(c[0]), uint16_t(c[1])});
        halves.insert(halves.end(), {uint16_t(e.angle), uint16_t(e.speed), uint16_t(e.scale)});
    }
    if (halves.size() % 2 != 0) halves.push_back(0);
    std::vector<uint32_t> w;
    for (size_t i = 0; i < halves.size(); i += 2) w.push_back(uint32_t(halves[i]) << 16 | halves[i + 1]);
    return w;
}

// An element's snapshot before the call, for the list the call must build.
struct ElementNow {
    int16_t texture, angle, speed, scale, mode;
    uint8_t alpha;
    int16_t corners[4][2];
    static ElementNow at(uint8_t* rdram, uint32_t e) {
        ElementNow n{};
        n.mode = s16_at(rdram, e), n.alpha = load_u8(rdram, e + 3), n.texture = s16_at(rdram, e + 4);
        for (uint32_t k = 0; k < 4; ++k) n.corners[k][0] = s16_at(rdram, e + 6 + 4 * k), n.corners[k][1] = s16_at(rdram, e + 8 + 4 * k);
        n.angle = s16_at(rdram, e + 0x16), n.speed = s16_at(rdram, e + 0x18), n.scale = s16_at(rdram, e + 0x1A);
        return n;
    }
};

// One element's list: the texture loaded when it is not the one loaded last (intensity-alpha for
// texture 1), the four vertices (each corner at the region's height, its texture coordinates turned
// by the element's angle, stepped by its speed while the stamps differ, and the corner's turn; white
// with the element's alpha), and the fixed call.
void check_element_list(uint8_t* rdram, uint32_t list, const ElementNow& e, int16_t height, bool load, bool step) {
    uint32_t at = list;
    const auto word = [&](uint32_t o) { return load_u32(rdram, at + o); };
    if (load) {
        const bool ia = e.texture == 1;
        const uint32_t want[10] = {ia ? 0xFD700000u : 0xFD100000u, load_u32(rdram, textures + 4 * uint32_t(e.texture)), 0xE8000000, 0,
                                   ia ? 0xF5700000u : 0xF5100000u, 0x07000000, 0xE6000000, 0, 0xF3000000, 0x073FF100};
        for (uint32_t k = 0; k < 10; ++k) {
            if (word(4 * k) != want[k]) {
                checks->report("water: an element's texture load has word %u 0x%08X, not 0x%08X", k, word(4 * k), want[k]);
                return;
            }
        }
        at += 40;
    }
    if (word(0) != 0x04300040 || word(8) != dl_call || word(12) != 0x02017350 || word(16) != dl_end) {
        checks->report("water: an element's list (texture %d) reads 0x%08X 0x%08X 0x%08X, not its vertices, the call of "
                       "0x02017350 and the end",
                       e.texture, word(0), word(8), word(16));
        return;
    }
    const uint32_t vertices = 0x80000000u | word(4);
    const int16_t angle = int16_t(step ? e.angle + e.speed : e.angle);
    const double k = (double(float(e.scale)) * 32.0 - 1.0) * 32.0;
    for (uint32_t c = 0; c < 4; ++c) {
        const Vertex v = Vertex::at(rdram, vertices + 16 * c);
        const uint32_t theta = uint16_t(angle + corner_turns[e.mode != 0 ? 1 : 0][c]);
        const int16_t s = int16_t(int32_t(k * double(sine_of(rdram, theta))));
        const int16_t t = int16_t(int32_t(k * double(cosine_of(rdram, theta))));
        if (v.x != e.corners[c][0] || v.y != height || v.z != e.corners[c][1] || v.s != s || v.t != t || v.r != 255 ||
            v.g != 255 || v.b != 255 || v.a != e.alpha) {
            checks->report("water: corner %u of an element is (%d %d %d) s %d t %d colour %u %u %u %u, not (%d %d %d) s %d t %d "
                           "white with alpha %u",
                           c, v.x, v.y, v.z, v.s, v.t, v.r, v.g, v.b, v.a, e.corners[c][0], height, e.corners[c][1], s, t, e.alpha);
            return;
        }
    }
}

void water_list(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t regions = load_u32(rdram, water_regions);
    std::vector<ElementNow> before;
    const uint32_t part = resolved(rdram, in_level(water_part_at));
    for (size_t i = 0; i < std::size(elements); ++i) before.push_back(ElementNow::at(rdram, part + 2 + element_size * uint32_t(i)));
    const bool step = s16_at(rdram, scroll_stamp_a) != s16_at(rdram, scroll_stamp_b);
    original(rdram, ctx);
    const uint32_t list = result(ctx);
    if (call.code != drawing) {
        if (list != 0) checks->report("water list: call %u gave 0x%08X, not 0", call.code, list);
        return;
    }
    checks->drew(fn::func_802D104C);
    if (regions == 0) {
        if (list != 0) checks->report("water list: no regions, yet the list 0x%08X", list);
        return;
    }
    if (list == 0 || layer_of(rdram, call.node) != 7 || load_u8(rdram, 0x80330F38) != 0) {
        checks->report("water list: gave 0x%08X with layer %u and tint %u, not a list in layer 7 with tint 0", list,
                       layer_of(rdram, call.node), load_u8(rdram, 0x80330F38));
        return;
    }
    if (load_u32(rdram, list) != dl_call || load_u32(rdram, list + 4) != 0x020175F0) {
        checks->report("water list: opens with 0x%08X 0x%08X, not the call of 0x020175F0 that key 0x%04X asks for",
                       load_u32(rdram, list), load_u32(rdram, list + 4), uint32_t(call.parameter));
        return;
    }
    // Region 0 of the level is the one its table names: one call of its list.
    const int16_t height = s16_at(rdram, regions + 2 + 10);
    const uint32_t region_list = 0x80000000u | load_u32(rdram, list + 12);
    if (load_u32(rdram, list + 8) != dl_call || load_u32(rdram, list + 16) != dl_call || load_u32(rdram, list + 20) != 0x02017670 ||
        load_u32(rdram, list + 24) != dl_end) {
        checks->report("water list: after the key's call 0x%08X 0x%08X 0x%08X, not one region's call, the call of 0x02017670 and "
                       "the end",
                       load_u32(rdram, list + 8), load_u32(rdram, list + 16), load_u32(rdram, list + 20));
        return;
    }
    int16_t last = -1;
    for (size_t i = 0; i < before.size(); ++i) {
        const uint32_t at = region_list + 8 * uint32_t(i);
        if (load_u32(rdram, at) != dl_call) {
            checks->report("water list: the region's list has 0x%08X for element %zu, not a call", load_u32(rdram, at), i);
            return;
        }
        check_element_list(rdram, 0x80000000u | load_u32(rdram, at + 4), before[i], height, before[i].texture != last, step);
        last = before[i].texture;
    }
    if (load_u32(rdram, region_list + 8 * uint32_t(before.size())) != dl_end) checks->report("water list: the region's list does not end");
    if (s16_at(rdram, loaded_texture) != last) {
        checks->report("water list: the texture last loaded is %d, not the last element's %d", s16_at(rdram, loaded_texture), last);
    }
}

// --- fans: the rows of the scroll table and of tables A and B (13.164, 14.162, 15.157) --------

// A row (36 bytes): its key, texture number, vertex count, source points (segmented), the three
// lists it calls, the vertices' colour bytes and its layer. The tables are the image's: the scroll
// table 0x803311A4 (its rows serve the scrolled surface and the fan of the node's key), table A at
// 0x80330F64 and table B at 0x8033127C; a row whose points are 0 ends each.
constexpr uint32_t scroll_table = 0x803311A4, table_a = 0x80330F64, table_b = 0x8033127C;
struct Row {
    int32_t key, texture, count;
    uint32_t points, first, last, vertices;
    uint8_t colour[4];
    int32_t layer;
    std::vector<uint32_t> words() const {
        return {uint32_t(key), uint32_t(texture), uint32_t(count), points, first, last, vertices,
                uint32_t(colour[0]) << 24 | uint32_t(colour[1]) << 16 | uint32_t(colour[2]) << 8 | colour[3], uint32_t(layer)};
    }
};
// The lists a row calls: empty lists of segment 2.
constexpr uint32_t row_lists[3] = {0x020173A8, 0x020173F0, 0x02017438};
constexpr int32_t scroll_key = 0x1401, fan_key = 0x1402, a_key = 0x1403, b_key = 0x1404;
constexpr uint32_t points_at[4] = {0x7000, 0x7100, 0x7200, 0x7300};
const Row rows[4] = {
    {scroll_key, 0, 4, in_level(points_at[0]), row_lists[0], row_lists[1], row_lists[2], {10, 20, 30, 200}, 4},
    {fan_key, 1, 3, in_level(points_at[1]), row_lists[1], row_lists[2], row_lists[0], {40, 50, 60, 150}, 6},
    {a_key, 2, 5, in_level(points_at[2]), row_lists[2], row_lists[0], row_lists[1], {70, 80, 90, 100}, 3},
    {b_key, 0, 2, in_level(points_at[3]), row_lists[0], row_lists[2], row_lists[1], {1, 2, 3, 4}, 2},
};
// The source points of a row of n: element i (16 bytes) at (100 i, 50, -200 i), its first halfword a
// scroll step (element 0's: 24 and up), its texture coordinates and colour halves at +8 to +0xE; the
// layout of colours from the points reads a vertex's t at +0x10, the next element's first halfword,
// so one more halfword follows the last.
std::vector<uint32_t> points(int32_t n, int16_t seed) {
    std::vector<uint32_t> w;
    for (int32_t i = 0; i < n; ++i) {
        const int16_t step = i == 0 ? int16_t(24 + seed) : int16_t(-300 + 11 * i);
        w.insert(w.end(), {pair(step, int16_t(100 * i + seed)), pair(50, int16_t(-200 * i)),
                           pair(int16_t(1000 + 10 * i), int16_t(-1000 + 7 * i)), pair(int16_t(0x33 + i), int16_t(500 + i))});
    }
    w.push_back(pair(-777, 0));
    return w;
}

// The source element i of a row's points, as the vertex writers read it.
struct Source {
    int16_t x, y, z, h8, ha, hc, he, h10;
    static Source at(uint8_t* rdram, uint32_t source, uint32_t i) {
        const uint32_t e = source + 16 * i;
        return {s16_at(rdram, e + 2), s16_at(rdram, e + 4), s16_at(rdram, e + 6), s16_at(rdram, e + 8),
                s16_at(rdram, e + 0xA), s16_at(rdram, e + 0xC), s16_at(rdram, e + 0xE), s16_at(rdram, e + 0x10)};
    }
};

// The ten commands of the row's list and its vertices: each at its element's place; in mode 0 with
// the texture coordinates of the element's +8 and +0xA and the row's colour, in mode 1 with those of
// its +0xE and +0x10 and the low bytes of its +8, +0xA and +0xC; the row's alpha.
void check_fan(uint8_t* rdram, const char* what, uint32_t list, uint32_t row, uint32_t source, int mode) {
    const auto word = [&](uint32_t k) { return load_u32(rdram, list + 4 * k); };
    const uint32_t n = load_u32(rdram, row + 8);
    const uint32_t want[20] = {dl_call, load_u32(rdram, row + 0x10), 0xFD100000,
                               load_u32(rdram, textures + 4 * load_u32(rdram, row + 4)), 0xE8000000, 0, 0xF5100000, 0x07000000,
                               0xE6000000, 0, 0xF3000000, 0x073FF100, 0x04000000u | (((n - 1) << 4) & 0xFF) << 16 | ((n * 16) & 0xFFFF),
                               word(13), dl_call, load_u32(rdram, row + 0x18), dl_call, load_u32(rdram, row + 0x14), dl_end, 0};
    for (uint32_t k = 0; k < 20; ++k) {
        if (word(k) != want[k]) {
            checks->report("%s: word %u of its list is 0x%08X, not 0x%08X", what, k, word(k), want[k]);
            return;
        }
    }
    const uint32_t buffer = 0x80000000u | word(13);
    for (uint32_t i = 0; i < n; ++i) {
        const Vertex v = Vertex::at(rdram, buffer + 16 * i);
        const Source e = Source::at(rdram, source, i);
        const int16_t s = mode == 0 ? e.h8 : e.he, t = mode == 0 ? e.ha : e.h10;
        const uint8_t r = mode == 0 ? load_u8(rdram, row + 0x1C) : uint8_t(e.h8);
        const uint8_t g = mode == 0 ? load_u8(rdram, row + 0x1D) : uint8_t(e.ha);
        const uint8_t b = mode == 0 ? load_u8(rdram, row + 0x1E) : uint8_t(e.hc);
        if (v.x != e.x || v.y != e.y || v.z != e.z || v.s != s || v.t != t || v.r != r || v.g != g || v.b != b ||
            v.a != load_u8(rdram, row + 0x1F)) {
            checks->report("%s: vertex %u is (%d %d %d) s %d t %d colour %u %u %u %u, not (%d %d %d) s %d t %d colour %u %u %u %u",
                           what, i, v.x, v.y, v.z, v.s, v.t, v.r, v.g, v.b, v.a, e.x, e.y, e.z, s, t, r, g, b,
                           load_u8(rdram, row + 0x1F));
            return;
        }
    }
}

// The row of a table whose key the node names.
uint32_t row_of(uint8_t* rdram, uint32_t table, int32_t key) {
    for (uint32_t r = table; load_u32(rdram, r + 0x0C) != 0; r += 36) {
        if (s32_at(rdram, r) == key) return r;
    }
    return 0;
}

// A scroll step of the halfword `index` of a source array by its first halfword while the stamps
// differ, wrapped into -1023..1023.
int16_t scrolled(int16_t value, int16_t step, bool stepping) {
    int32_t v = stepping ? int16_t(value + step) : value;
    if (v >= 1024) v -= 1024;
    if (v < -1023) v += 1024;
    return int16_t(v);
}

// A fan routine's call: the row of the node's key in `table` (none: 0 given, the node untouched),
// the node's layer taken from the row, the source's halfword `scroll` stepped first (none: -1),
// and the list of the row in `mode`.
void fan_call(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original, fn::Id id, const char* what, uint32_t table,
              int scroll, int mode) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t row = call.code == drawing ? row_of(rdram, table, call.parameter) : 0;
    const uint32_t source = row != 0 ? resolved(rdram, load_u32(rdram, row + 0x0C)) : 0;
    const bool stepping = s16_at(rdram, scroll_stamp_a) != s16_at(rdram, scroll_stamp_b);
    const int16_t value = source != 0 && scroll >= 0 ? s16_at(rdram, source + 2 * uint32_t(scroll)) : 0;
    const int16_t step = source != 0 ? s16_at(rdram, source) : 0;
    const uint16_t flags = load_u16(rdram, call.node + 2);
    original(rdram, ctx);
    const uint32_t list = result(ctx);
    if (call.code == drawing) checks->drew(id);
    if (row == 0) {
        if (list != 0 || load_u16(rdram, call.node + 2) != flags) {
            checks->report("%s: no row for the call %u with key 0x%X, yet the list 0x%08X and flags 0x%04X", what, call.code,
                           uint32_t(call.parameter), list, load_u16(rdram, call.node + 2));
        }
        return;
    }
    if (layer_of(rdram, call.node) != (load_u32(rdram, row + 0x20) & 0xFF) || (load_u16(rdram, call.node + 2) & 0xFF) != (flags & 0xFF)) {
        checks->report("%s: the node's flags 0x%04X -> 0x%04X, not its low byte kept with the row's layer %u", what, flags,
                       load_u16(rdram, call.node + 2), load_u32(rdram, row + 0x20));
    }
    if (scroll >= 0 && stepping) checks->saw("a scroll step");
    if (scroll >= 0 && s16_at(rdram, source + 2 * uint32_t(scroll)) != scrolled(value, step, stepping)) {
        checks->report("%s: the halfword %d of its points went %d -> %d by the step %d (stamps %s), not to %d", what, scroll, value,
                       s16_at(rdram, source + 2 * uint32_t(scroll)), step, stepping ? "differ" : "equal",
                       scrolled(value, step, stepping));
    }
    if (list == 0) {
        checks->report("%s: the row of key 0x%X gave no list", what, uint32_t(call.parameter));
        return;
    }
    check_fan(rdram, what, list, row, source, mode);
}

void fan_scroll(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    fan_call(rdram, ctx, original, fn::func_802D1CDC, "scrolled surface", scroll_table, 7, 1);
}
void fan_of_key(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    fan_call(rdram, ctx, original, fn::func_802D1E48, "fan of the key", scroll_table, -1, 1);
}
void fan_a(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    fan_call(rdram, ctx, original, fn::func_802D1B70, "table A", table_a, 4, 0);
}
void fan_b(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    fan_call(rdram, ctx, original, fn::func_802D1FA8, "table B", table_b, -1, 1);
}

// --- small routines of the area -----------------------------------------------------------------

// The scroll stamps: a drawing call makes the stamp 0x80330F34 the last one of 0x80330F30 and that
// one the tick counter; any other call puts the counter less one in the first.
void scroll_stamps(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint16_t tick = load_u16(rdram, rec::global::tick_counter), last = load_u16(rdram, scroll_stamp_a);
    original(rdram, ctx);
    const uint16_t a = load_u16(rdram, scroll_stamp_a), b = load_u16(rdram, scroll_stamp_b);
    if (call.code == drawing) checks->drew(fn::func_802D01E0);
    const uint16_t want_b = call.code == drawing ? last : uint16_t(tick - 1);
    if (a != tick || b != want_b || result(ctx) != 0) {
        checks->report("scroll stamps: call %u left %u %u for the tick %u after %u, not %u %u", call.code, a, b, tick, last, tick, want_b);
    }
}


// The fixed list once the counter (the s16 0x8033B264) has passed 9 and the file's flag bit 1 is
// clear; here the counter stays 0: no list, the node untouched.
void counter_list(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const int16_t counter = s16_at(rdram, 0x8033B264);
    const uint16_t flags = load_u16(rdram, call.node + 2);
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_802D2360);
    if (counter <= 9 && (result(ctx) != 0 || load_u16(rdram, call.node + 2) != flags)) {
        checks->report("counter list: the counter %d, yet the list 0x%08X and flags 0x%04X", counter, result(ctx),
                       load_u16(rdram, call.node + 2));
    }
    if (counter > 9) checks->report("counter list: the counter is %d, past the scene's 9", counter);
}

// The floor under Pelbo's object: its surface kind into 0x80361300 and his object's place into
// 0x80361304..; the stamps 0x8033135C and 0x80331358 take the last one and the tick counter.
void floor_record(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint16_t tick = load_u16(rdram, rec::global::tick_counter), last = load_u16(rdram, 0x80331358);
    original(rdram, ctx);
    const uint16_t now = load_u16(rdram, 0x80331358), before = load_u16(rdram, 0x8033135C);
    if (call.code != drawing) {
        if (now != tick || before != uint16_t(tick - 1)) {
            checks->report("floor record: call %u left the stamps %u %u for the tick %u, not %u and %u", call.code, now, before, tick,
                           tick, uint16_t(tick - 1));
        }
        return;
    }
    checks->drew(fn::func_802D5D0C);
    if (now != tick || before != last) {
        checks->report("floor record: the stamps %u %u, not the tick %u and the last %u", now, before, tick, last);
    }
    const uint32_t pelbo = load_u32(rdram, rec::global::reference_object);
    for (uint32_t k = 0; k < 3; ++k) {
        if (load_u32(rdram, 0x80361304 + 4 * k) != load_u32(rdram, pelbo + 0xA0 + 4 * k)) {
            checks->report("floor record: coordinate %u is 0x%08X, not Pelbo's object's 0x%08X", k, load_u32(rdram, 0x80361304 + 4 * k),
                           load_u32(rdram, pelbo + 0xA0 + 4 * k));
        }
    }
    // Standing on the level's floor, the floor under him is the one he stands on.
    const uint32_t floor = player::floor::load(rdram, player_record);
    if (player::action::load(rdram, player_record) == pelbo::standing && floor != 0 &&
        f32_at(rdram, pelbo + 0xA4) == player::floor_height::load(rdram, player_record) && s16_at(rdram, 0x80361300) != s16_at(rdram, floor)) {
        checks->report("floor record: the kind %d, not %d of the floor Pelbo stands on", s16_at(rdram, 0x80361300), s16_at(rdram, floor));
    }
}

// The phase (0x803312F8) steps by 1024 in a drawing call whose watched tick counter differs from
// the one seen the call before; any other call starts it again from 0.
void phase_counter(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint16_t watched = load_u16(rdram, rec::global::tick_counter), seen = load_u16(rdram, 0x803312F0);
    const uint16_t phase = load_u16(rdram, 0x803312F8);
    original(rdram, ctx);
    const uint16_t after = load_u16(rdram, 0x803312F8);
    if (call.code != drawing) {
        if (after != 0 || load_u16(rdram, 0x803312F4) != uint16_t(watched - 1) || load_u16(rdram, 0x803312F0) != watched ||
            load_u8(rdram, 0x803612F0) != 0) {
            checks->report("phase: the reset of call %u left the phase %u and the values %u %u for %u", call.code, after,
                           load_u16(rdram, 0x803312F4), load_u16(rdram, 0x803312F0), watched);
        }
        return;
    }
    checks->drew(fn::func_802D2470);
    const uint16_t want = seen != watched ? uint16_t(phase + 1024) : phase;
    if (after != want || load_u16(rdram, 0x803312F4) != seen || load_u16(rdram, 0x803312F0) != watched || result(ctx) != 0) {
        checks->report("phase: %u -> %u with the value %u after %u, not %u", phase, after, watched, seen, want);
    }
}

// The record of parameter 2049 names the halfwords at 0x07004930: the eighth steps by the first
// while the stamps differ.
constexpr uint32_t scrolled_values_at = 0x4930;
void record_scroll(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t values = resolved(rdram, in_level(scrolled_values_at));
    const int16_t value = s16_at(rdram, values + 14), step = s16_at(rdram, values);
    const bool stepping = s16_at(rdram, scroll_stamp_a) != s16_at(rdram, scroll_stamp_b);
    original(rdram, ctx);
    const int16_t after = s16_at(rdram, values + 14);
    if (call.code != drawing) {
        if (after != value) checks->report("record scroll: call %u moved the value %d -> %d", call.code, value, after);
        return;
    }
    checks->drew(fn::func_802D2108);
    if (after != scrolled(value, step, stepping) || result(ctx) != 0) {
        checks->report("record scroll: the value %d -> %d by %d (stamps %s), not %d", value, after, step,
                       stepping ? "differ" : "equal", scrolled(value, step, stepping));
    }
}

// A three-command list (calls of 0x020174C0 and 0x07026400, the end) in layer 1.
constexpr uint32_t fixed_list_at = 0x26400;
void fixed_list(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint16_t flags = load_u16(rdram, call.node + 2);
    original(rdram, ctx);
    const uint32_t list = result(ctx);
    if (call.code != drawing) {
        if (list != 0) checks->report("fixed list: call %u gave 0x%08X", call.code, list);
        return;
    }
    checks->drew(fn::func_802D28CC);
    const uint32_t want[6] = {dl_call, 0x020174C0, dl_call, in_level(fixed_list_at), dl_end, 0};
    for (uint32_t k = 0; list != 0 && k < 6; ++k) {
        if (load_u32(rdram, list + 4 * k) != want[k]) {
            checks->report("fixed list: word %u is 0x%08X, not 0x%08X", k, load_u32(rdram, list + 4 * k), want[k]);
            return;
        }
    }
    if (list == 0 || load_u16(rdram, call.node + 2) != ((flags & 0xFF) | 0x100)) {
        checks->report("fixed list: gave 0x%08X with flags 0x%04X -> 0x%04X, not a list in layer 1", list, flags,
                       load_u16(rdram, call.node + 2));
    }
}

// --- the particle field of the node's kind (13.120, 15.164 and their per-kind code) ------------

// The node's +0x1A names the field's kind (the low half of its parameter), +0x18 the tick it was
// built in. While the camera node is drawn (0x8032DEFC), a drawing call in a tick the node has not
// built in yet asks for the field's list; a list makes its own four words (the matrix of the call,
// a2, in fixed point, and the branch to the field's list) and marks the node 0x400; the node then
// keeps the tick. Calls of the same tick, and other calls, give 0.
constexpr uint32_t camera_node = 0x8032DEFC, field_owner = 0x80331750;

// The fixed-point form of a 4x4 f32 matrix as the console's matrix command takes it: the integer
// halves of the sixteen 16.16 values in the first 32 bytes, their fractions in the next 32.
bool fixed_point_of(uint8_t* rdram, uint32_t fixed, uint32_t matrix) {
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t ints = load_u32(rdram, fixed + 4 * (i / 2)), fracs = load_u32(rdram, fixed + 0x20 + 4 * (i / 2));
        const uint32_t hi = i % 2 == 0 ? ints >> 16 : ints & 0xFFFF, lo = i % 2 == 0 ? fracs >> 16 : fracs & 0xFFFF;
        const double value = double(int32_t(hi << 16 | lo)) / 65536.0;
        if (std::fabs(value - double(f32_at(rdram, matrix + 4 * i))) > 2.0 / 65536.0) return false;
    }
    return true;
}

void particle_field(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t matrix = uint32_t(gpr(ctx, reg::a2));
    const int16_t stamp = s16_at(rdram, call.node + 0x18), kind = s16_at(rdram, call.node + 0x1A);
    const int16_t tick = s16_at(rdram, rec::global::tick_counter);
    const uint16_t flags = load_u16(rdram, call.node + 2);
    const bool builds = call.code == drawing && load_u32(rdram, camera_node) != 0 && stamp != tick;
    original(rdram, ctx);
    const uint32_t r = result(ctx);
    if (call.code == drawing) checks->drew(fn::func_802761D0);
    if (!builds) {
        if (r != 0 || s16_at(rdram, call.node + 0x18) != stamp) {
            checks->report("particles: call %u in the tick %d it was built in gave 0x%08X and the stamp %d", call.code, tick, r,
                           s16_at(rdram, call.node + 0x18));
        }
        return;
    }
    if (s16_at(rdram, call.node + 0x18) != tick) checks->report("particles: the node kept the stamp %d, not the tick %d", s16_at(rdram, call.node + 0x18), tick);
    if (r == 0) {
        if (load_u16(rdram, call.node + 2) != flags) checks->report("particles: no list, yet the flags 0x%04X", load_u16(rdram, call.node + 2));
        return;
    }
    checks->saw("a particle field drawn");
    const uint32_t fixed = 0x80000000u | load_u32(rdram, r + 4);
    if (load_u32(rdram, r) != 0x01020040 || load_u32(rdram, r + 8) != 0x06010000 || load_u32(rdram, r + 12) == 0 ||
        !fixed_point_of(rdram, fixed, matrix) || load_u16(rdram, call.node + 2) != ((flags & 0xFF) | 0x400)) {
        checks->report("particles: the list 0x%08X 0x%08X 0x%08X 0x%08X with flags 0x%04X, not the call's matrix in fixed point, "
                       "the branch to the field's list and the mark 0x400",
                       load_u32(rdram, r), load_u32(rdram, r + 4), load_u32(rdram, r + 8), load_u32(rdram, r + 12),
                       load_u16(rdram, call.node + 2));
    }
    if (int8_t(load_u8(rdram, field_owner)) != kind) {
        checks->report("particles: the field is owned by kind %d, not the node's %d", int8_t(load_u8(rdram, field_owner)), kind);
    }
}

// --- rippling surfaces: the selector records of the node's table and entry (12.138, 12.139 and the
// routines of their display data and ripples) -------------------------------------------------

// The node's parameter names table h (its bits 8-15: the word at 0x8033134C + 4h, the image's, a
// table of segmented record addresses) and entry e (bits 0-7). Four records of the test's in segment
// 7, one of each kind and decider family: kind 10 or 20 (+0x6C), +0x08 zero (the deciders by the
// last alternative) or not (the deciders by the ripple state), each a surface of trigger index n
// (+0x00), whose codes 3n + 166..168 set its bits 0x38 and 3n + 211..213 its bits 7: the floors
// Pelbo walks over have the kinds 166 and 169, the first codes of the indices 0 and 1 and the
// second ones of -15 and -14 (the kinds from 211 on are the floors that enter a painting, whose
// warps the level does not hold). The first record is table 1's entry 7, the one whose level steps.
// Each holds its four values (amplitude, damping, phase step, spread) with two alternatives, its
// placement, the bound +0x74 of its computed values, its lists and its mesh (mode 1: the ripple's
// points, mode 0: its parts).
constexpr uint32_t record_tables = 0x8033134C, saved_level_state = 0x8036131C, last_switched = 0x80361318;
constexpr uint32_t records_at = 0x8000, record_size = 0x78;
// The two tables of record addresses lie in the main segment's data, where the game's table names
// them; the image's bytes there are those of the tables of the flying object (0x80332CBC on),
// which no object of this scene reads.
constexpr uint32_t table0_at = 0x80332CBC, table1_at = 0x80332CC8;
constexpr uint32_t still_list_at = 0x7E00, start_list_at = 0x7E10, points_ref_at = 0x7E20, texture_ref_at = 0x7E28;
constexpr uint32_t mesh_points_at = 0x7E40, parts_at = 0x7E80, part_textures_at = 0x7E90;
struct Painting {
    int16_t index;
    uint8_t mode;
    float family; // +0x08
    int8_t kind;
    int16_t parameter; // of its node
};
// The height below which a record's height flag is set (its +0x14).
constexpr float threshold = 12.0f;
constexpr Painting paintings[4] = {
    {0, 1, 0.0f, 10, 0x0107},
    {-15, 0, 0.0f, 20, 0x0000},
    {1, 1, 1.0f, 10, 0x0100},
    {-14, 0, 1.0f, 20, 0x0001},
};
constexpr float values[4][3] = {{0.0f, 20.0f, 30.0f}, {0.0f, 0.98f, 0.9f}, {0.0f, 0.25f, 0.3f}, {0.0f, 40.0f, 60.0f}};
constexpr float painting_size = 600.0f;
uint32_t record_at(size_t i) { return records_at + record_size * uint32_t(i); }

std::vector<uint32_t> record_words(const Painting& p) {
    std::vector<uint32_t> w(record_size / 4, 0);
    const auto byte = [&](uint32_t at, uint8_t v) { w[at / 4] |= uint32_t(v) << (24 - 8 * (at % 4)); };
    w[0] = uint32_t(uint16_t(p.index)) << 16 | uint32_t(p.mode != 0 ? 0 : 1) << 8 | p.mode; // +0x02 parts, +0x03 mode
    w[0x08 / 4] = f32_bits(p.family);
    w[0x0C / 4] = 0x2000;
    w[0x14 / 4] = f32_bits(threshold);
    w[0x18 / 4] = f32_bits(-500.0f);
    for (uint32_t v = 0; v < 4; ++v) {
        for (uint32_t k = 0; k < 3; ++k) w[(0x1C + 12 * v) / 4 + k] = f32_bits(values[v][k]);
    }
    w[0x58 / 4] = in_level(still_list_at);
    w[0x5C / 4] = p.mode != 0 ? in_level(points_ref_at) : in_level(parts_at);
    w[0x60 / 4] = p.mode != 0 ? in_level(texture_ref_at) : in_level(part_textures_at);
    w[0x64 / 4] = uint32_t(32) << 16 | 32;
    w[0x68 / 4] = in_level(start_list_at);
    byte(0x6C, uint8_t(p.kind));
    byte(0x6D, 0x55);
    w[0x74 / 4] = f32_bits(painting_size);
    return w;
}

// The mesh every record draws: four corners and two triangles (the game's fixed blocks of segment 2
// at 0x020178C0, corners x y and a flag, and 0x020182A4, each corner's triangles for its normal),
// and a record's own points (corner number, s and t; the same triangles).
std::vector<uint32_t> halves_to_words(std::vector<uint16_t> h) {
    if (h.size() % 2 != 0) h.push_back(0);
    std::vector<uint32_t> w;
    for (size_t i = 0; i < h.size(); i += 2) w.push_back(uint32_t(h[i]) << 16 | h[i + 1]);
    return w;
}
std::vector<uint32_t> fixed_mesh() {
    return halves_to_words({4, 0, 0, 1, 300, 0, 1, 0, 300, 1, 300, 300, 0, 2, 0, 1, 2, 1, 3, 2});
}
std::vector<uint32_t> corner_triangles() { return halves_to_words({1, 0, 2, 0, 1, 2, 0, 1, 1, 1}); }
std::vector<uint32_t> own_points() {
    return halves_to_words({4, 0, 0, 0, 1, 1024, 0, 2, 0, 1024, 3, 1024, 1024, 2, 0, 1, 2, 1, 3, 2});
}

// What a record's display data must be: for a record with no alternative applied yet, its still
// list (its placement, its body, the matrix popped); else the mesh of its mode (mode 1: placement,
// 0x02017828, its start list, the mesh, pop, 0x02017860; mode 0: placement, 0x020177D0, its start
// list, one part, pop, 0x02017808).
void check_display(uint8_t* rdram, const char* what, uint32_t list, uint32_t record, int8_t applied) {
    const auto word = [&](uint32_t k) { return load_u32(rdram, list + 4 * k); };
    if (list == 0) {
        checks->report("%s: no display data", what);
        return;
    }
    if (applied == 0) {
        const uint32_t want[8] = {dl_call, word(1), dl_call, load_u32(rdram, record + 0x58), 0xBD000000, 0, dl_end, 0};
        for (uint32_t k = 0; k < 8; ++k) {
            if (word(k) != want[k] || word(1) == 0) {
                checks->report("%s: word %u of the still list is 0x%08X, not 0x%08X", what, k, word(k), want[k]);
                return;
            }
        }
        return;
    }
    const bool ripple = load_u8(rdram, record + 3) == 1;
    const uint32_t want[14] = {dl_call, word(1), dl_call, ripple ? 0x02017828u : 0x020177D0u, dl_call, load_u32(rdram, record + 0x68),
                               dl_call, word(7), 0xBD000000, 0, dl_call, ripple ? 0x02017860u : 0x02017808u, dl_end, 0};
    for (uint32_t k = 0; k < 14; ++k) {
        if (word(k) != want[k]) {
            checks->report("%s: word %u of the mesh list (mode %u) is 0x%08X, not 0x%08X", what, k, load_u8(rdram, record + 3), word(k),
                           want[k]);
            return;
        }
    }
}

// A record's state before a call of the node routine, and its trigger bits as the call derives them.
struct RecordNow {
    uint8_t bytes[8];
    uint8_t heights[3];
    uint32_t values[12];
    static RecordNow at(uint8_t* rdram, uint32_t r) {
        RecordNow n{};
        for (uint32_t k = 0; k < 8; ++k) n.bytes[k] = load_u8(rdram, r + k);
        for (uint32_t k = 0; k < 3; ++k) n.heights[k] = load_u8(rdram, r + 0x6E + k);
        for (uint32_t k = 0; k < 12; ++k) n.values[k] = load_u32(rdram, r + 0x1C + 4 * k);
        return n;
    }
};

uint8_t trigger_bits(int16_t index, int16_t code) {
    const int32_t n = index;
    const std::pair<int32_t, uint8_t> table[6] = {{3 * n + 166, 0x20}, {3 * n + 167, 0x10}, {3 * n + 168, 0x08},
                                                   {3 * n + 211, 0x04}, {3 * n + 212, 0x02}, {3 * n + 213, 0x01}};
    uint8_t b = 0;
    for (const auto& [c, bit] : table) {
        if (c == code) b |= bit;
    }
    return b;
}

// The switch a record's decider makes: the alternative (0: none) and whether it clears the phase.
// By its +0x08 (its integer part's low half) the record takes the deciders of its ripple state, by
// its kind: kind 10 in state 0 switches to 1 on a rising bit of 0x38 and to 2 when its height flag
// rises with a bit of 7 set, in state 1 only the latter; kind 20 in state 0 switches to 1 on a
// rising bit of 0x38, else to 2 on a set bit of 7, and in state 1, while its +0x70 is set (the rising
// height flag), to 2 on a set bit of 7, keeping the phase. Otherwise those of its last alternative:
// in 0 a rising bit of 0x38 gives 1, a rising bit of 7 gives 2; in 1 kind 10 switches to 2 on a
// rising bit of 7, and kind 20 does too, keeping the phase.
struct Decision {
    int alternative = 0;
    bool clears_phase = true;
};
Decision decide(int8_t kind, bool by_state, int8_t applied, uint8_t current, uint8_t rising, uint8_t height_rising) {
    const bool high = (rising & 0x38) != 0, low = (rising & 0x07) != 0, low_now = (current & 0x07) != 0;
    if (by_state) {
        if (kind == 10 && applied == 0) return {high ? 1 : height_rising && low_now ? 2 : 0};
        if (kind == 10 && applied == 1) return {height_rising && low_now ? 2 : 0};
        if (kind == 20 && applied == 0) return {high ? 1 : low_now ? 2 : 0};
        if (kind == 20 && applied == 1) return {height_rising && low_now ? 2 : 0, false};
        return {};
    }
    if (applied == 0) return {high ? 1 : low ? 2 : 0};
    if (applied == 1 && (kind == 10 || kind == 20)) return {low ? 2 : 0, kind == 10};
    return {};
}

void surface_record(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t h = (uint32_t(call.parameter) >> 8) & 0xFF, e = uint32_t(call.parameter) & 0xFF;
    const uint32_t table = load_u32(rdram, record_tables + 4 * h);
    const uint32_t r = resolved(rdram, load_u32(rdram, table + 4 * e));
    const RecordNow before = RecordNow::at(rdram, r);
    const int16_t code = s16_at(rdram, 0x80361300);
    const float height = f32_at(rdram, 0x80361308);
    const uint32_t height_word = load_u32(rdram, 0x80361308);
    const bool stepping = s16_at(rdram, 0x8033135C) != s16_at(rdram, 0x80331358);
    const float phase = f32_at(rdram, r + 0x4C);
    uint32_t last = load_u32(rdram, last_switched);
    original(rdram, ctx);
    char what[32];
    std::snprintf(what, sizeof what, "surface %u.%u", h, e);
    if (call.code != drawing) {
        for (uint32_t k : {4u, 5u, 6u}) {
            if (load_u8(rdram, r + k) != 0 || load_u8(rdram, r + 0x6A + k) != 0) {
                checks->report("%s: call %u left its trigger byte +%u at %u", what, call.code, k, load_u8(rdram, r + k));
            }
        }
        if (load_u32(rdram, last_switched) != 0 || result(ctx) != 0) checks->report("%s: call %u kept the last switched record or a list", what, call.code);
        return;
    }
    checks->drew(fn::func_802D5B98);
    check_display(rdram, what, result(ctx), r, int8_t(before.bytes[7]));
    // The display of an applied alternative steps its ripple while the stamps differ (the amplitude
    // damped, the phase one on) and ends it: kind 10 once the amplitude is 1.0 or less (state 0, no
    // record switched last), kind 20 in state 2 once it is no more than the first alternative's
    // (state 1 with the first alternative's values).
    const int8_t kind = int8_t(load_u8(rdram, r + 0x6C));
    int8_t applied = int8_t(before.bytes[7]);
    uint32_t values[4] = {before.values[0], before.values[3], before.values[6], before.values[9]};
    float stepped_phase = phase;
    if (applied != 0) {
        if (stepping) {
            values[0] = f32_bits(std::bit_cast<float>(values[0]) * std::bit_cast<float>(values[1]));
            stepped_phase = float(double(phase) + 1.0);
            checks->saw("a ripple step");
        }
        const float amplitude = std::bit_cast<float>(values[0]);
        if (kind == 10 && double(amplitude) <= 1.0) {
            applied = 0, last = 0;
            checks->saw("a ripple's end");
        } else if (kind == 20 && applied == 2 && amplitude <= std::bit_cast<float>(before.values[1])) {
            applied = 1;
            for (uint32_t v = 0; v < 4; ++v) values[v] = before.values[3 * v + 1];
            checks->saw("a ripple's return to its first alternative");
        }
    }
    // The trigger bits and the height flags of the call.
    const uint8_t b = trigger_bits(int16_t(before.bytes[0] << 8 | before.bytes[1]), code);
    const uint8_t below = height < f32_at(rdram, r + 0x14) ? 1 : 0;
    const uint8_t rising = b & (b ^ before.bytes[5]), height_rising = below & (below ^ before.heights[1]);
    if (load_u8(rdram, r + 4) != before.bytes[5] || load_u8(rdram, r + 5) != b || load_u8(rdram, r + 6) != rising ||
        load_u8(rdram, r + 0x6E) != before.heights[1] || load_u8(rdram, r + 0x6F) != below || load_u8(rdram, r + 0x70) != height_rising) {
        checks->report("%s: the code %d and height %.1f left the bits %02X %02X %02X and flags %u %u %u, not %02X %02X %02X and %u %u %u",
                       what, code, double(height), load_u8(rdram, r + 4), load_u8(rdram, r + 5), load_u8(rdram, r + 6),
                       load_u8(rdram, r + 0x6E), load_u8(rdram, r + 0x6F), load_u8(rdram, r + 0x70), before.bytes[5], b, rising,
                       before.heights[1], below, height_rising);
    }
    if (b != 0) checks->saw("a trigger code met");
    // A switch: every value takes its alternative, the alternative is kept (the phase cleared but
    // for the switches that keep it), the height handed to the water's input and the record named
    // the last switched.
    const bool by_state = (int32_t(f32_at(rdram, r + 0x08)) & 0xFFFF) != 0;
    const Decision d = decide(kind, by_state, applied, b, rising, height_rising);
    uint32_t want_input = load_u32(rdram, 0x80330F3C);
    if (d.alternative != 0) {
        applied = int8_t(d.alternative);
        for (uint32_t v = 0; v < 4; ++v) values[v] = before.values[3 * v + uint32_t(d.alternative)];
        if (d.clears_phase) stepped_phase = 0.0f;
        want_input = height_word, last = r;
        checks->saw(by_state ? "a switch by the ripple's state" : "a switch by the last alternative");
        checks->saw(kind == 10 ? "a switch of kind 10" : "a switch of kind 20");
    }
    bool same = int8_t(load_u8(rdram, r + 7)) == applied && f32_at(rdram, r + 0x4C) == stepped_phase &&
                load_u32(rdram, 0x80330F3C) == want_input && load_u32(rdram, last_switched) == last;
    for (uint32_t v = 0; v < 4; ++v) same = same && load_u32(rdram, r + 0x1C + 12 * v) == values[v];
    if (!same) {
        checks->report("%s: the call left the alternative %d, amplitude %.3f, phase %.1f, water input 0x%08X and last switched 0x%08X, "
                       "not %d, %.3f, %.1f, 0x%08X and 0x%08X (bits %02X rising %02X, height flag rising %u)",
                       what, int8_t(load_u8(rdram, r + 7)), double(f32_at(rdram, r + 0x1C)), double(f32_at(rdram, r + 0x4C)),
                       load_u32(rdram, 0x80330F3C), load_u32(rdram, last_switched), applied, double(std::bit_cast<float>(values[0])),
                       double(stepped_phase), want_input, last, b, rising, height_rising);
    }
    // The stepping level of table 1's entry 7: no flag of the current file set, the level low.
    if (h == 1 && e == 7 && (f32_at(rdram, r + 0x10) != 3456.0f || load_u8(rdram, saved_level_state) != 0)) {
        checks->report("%s: its level %.1f and state %u, not 3456.0 and 0", what, double(f32_at(rdram, r + 0x10)),
                       load_u8(rdram, saved_level_state));
    }
}

// A switch node's case from the zone of the floor under Pelbo's object (its room byte): the zone into
// 0x80361250 and the case the zone less one while that is not negative; any other call picks case 0.
void zone_case(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const int16_t before = s16_at(rdram, call.node + 0x1E);
    original(rdram, ctx);
    if (call.code != drawing) {
        if (s16_at(rdram, call.node + 0x1E) != 0) checks->report("zone case: call %u left the case %d", call.code, s16_at(rdram, call.node + 0x1E));
        return;
    }
    checks->drew(fn::func_8029DBD4);
    const uint32_t floor = player::floor::load(rdram, player_record);
    if (player::action::load(rdram, player_record) != pelbo::standing || floor == 0) return;
    const int8_t zone = int8_t(load_u8(rdram, floor + 5));
    const int16_t want = zone - 1 >= 0 ? int16_t(zone - 1) : before;
    if (s16_at(rdram, 0x80361250) != zone || s16_at(rdram, call.node + 0x1E) != want) {
        checks->report("zone case: the zone %d of Pelbo's floor left %d and the case %d, not the case %d", zone,
                       s16_at(rdram, 0x80361250), s16_at(rdram, call.node + 0x1E), want);
    }
}

// --- the scene ----------------------------------------------------------------------------------

// Node-layout scripts of the test's: a model's root with its parts, and the nodes the parts are.
Script layout_of(const std::vector<Script>& parts) {
    Script s;
    s.u8(layout::plain).u8(0).s16(0);
    s.u8(layout::open).u8(0).s16(0);
    for (const Script& p : parts) append(s, p);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}
Script function_node(int16_t parameter, uint32_t routine) {
    Script s;
    s.u8(layout::node298).u8(0).s16(parameter).u32(routine);
    return s;
}
// A switch node of `cases` children (plain nodes), its case chosen by `routine`.
Script switch_node(int16_t cases, uint32_t routine) {
    Script s;
    s.u8(layout::node300).u8(0).s16(cases).u32(routine);
    s.u8(layout::open).u8(0).s16(0);
    for (int16_t i = 0; i < cases; ++i) s.u8(layout::plain).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    return s;
}
Script rotation_node() {
    Script s;
    s.u8(layout::rotation).u8(0).s16(0).s16(0).s16(0);
    return s;
}
Script scale_node() {
    Script s;
    s.u8(layout::scale).u8(0).s16(0).u32(0x10000);
    return s;
}
Script transform_node() {
    Script s;
    s.u8(layout::transform).u8(0).s16(0).s16(0).s16(0).s16(0).s16(0).s16(0).s16(0);
    return s;
}
Script billboard_node() {
    Script s;
    s.u8(layout::node26).u8(0).s16(0).s16(50).s16(0);
    return s;
}

// The nodes of the area, called among the camera's children: a script of the test's in segment
// 0x13, each node a function node (its parameter, its routine).
constexpr uint32_t area_nodes_at = 0x4000;
struct FunctionNode {
    int16_t parameter;
    uint32_t routine;
};

std::vector<uint32_t> layout_words(const Script& s) {
    std::vector<uint32_t> w;
    const std::vector<uint8_t>& b = s.bytes();
    for (size_t i = 0; i + 3 < b.size(); i += 4) w.push_back(uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3]);
    return w;
}

// A script without its last command, the return.
Script without_return(const Script& s) {
    Script out;
    for (size_t i = 0; i + 4 < s.size(); ++i) out.u8(s.bytes()[i]);
    return out;
}

Script function_nodes(const std::vector<FunctionNode>& nodes) {
    Script s;
    for (const FunctionNode& n : nodes) s.u8(layout::node298).u8(0).s16(n.parameter).u32(n.routine);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

// The particle fields' game data, the test's: the spread and offset of the ground placement
// (0x803382C4..), the three template vertices of a particle's triangle (0x803317A8), and segment
// 0x0B with the fields' texture tables (0x0B002008, 0x0B006020, 0x0B006848) and the three lists
// their lists call (0x0B006D38, 0x0B006D68, 0x0B006AB0, each ending at once).
constexpr int16_t ground_particles = 12, falling_particles = 1, drifting_particles = 11;
void particle_data(pelbo::Level& level) {
    level.data.push_back({0x803382C4, {f32_bits(2000.0f), f32_bits(1000.0f), f32_bits(3000.0f), f32_bits(1500.0f)}});
    std::vector<uint32_t> templates;
    for (uint32_t c = 0; c < 3; ++c) templates.insert(templates.end(), {0, 0, pair(int16_t(32 * c), 0), 0xFFFFFFFF});
    level.data.push_back({0x803317A8, templates});
    pelbo::Level::Segment field{0x0B, {}};
    const uint32_t texture = 0x0B007000;
    field.words.push_back({0x2008, std::vector<uint32_t>(8, texture)});
    field.words.push_back({0x6020, std::vector<uint32_t>(8, texture)});
    field.words.push_back({0x6848, {texture}});
    field.words.push_back({0x6AB0, {dl_end, 0}});
    field.words.push_back({0x6D38, {dl_end, 0}});
    field.words.push_back({0x6D68, {dl_end, 0}});
    field.words.push_back({0x7000, std::vector<uint32_t>(64, 0)});
    level.segments.push_back(field);
}

// The floors Pelbo walks over, each the top of an object's collision data of one surface kind: a
// floor of kind 166 20 up (above the records' threshold of 12), one of the same kind 5 up (below
// it: the height flag rises under the same code), the same two of kind 169, and kind 166 again.
constexpr uint32_t patches_at = 0x5800, patch_floors_at = 0x5A00;
struct Patch {
    int16_t kind, top, z;
};
constexpr Patch patches[5] = {{166, 20, 1300}, {166, 5, 1450}, {169, 20, 1600}, {169, 5, 1750}, {166, 20, 1900}};
constexpr int16_t patch_half = 70, patch_width = 800;

void surface_data(pelbo::Level& level) {
    for (size_t i = 0; i < std::size(paintings); ++i) level.segment_words.push_back({record_at(i), record_words(paintings[i])});
    level.data.push_back({record_tables, {table0_at, table1_at}});
    level.data.push_back({table0_at, {in_level(record_at(1)), in_level(record_at(3)), 0}});
    std::vector<uint32_t> table1(7, in_level(record_at(2)));
    table1.insert(table1.end(), {in_level(record_at(0)), 0});
    level.data.push_back({table1_at, table1});
    level.segment_words.push_back({still_list_at, {dl_end, 0}});
    level.segment_words.push_back({start_list_at, {dl_end, 0}});
    level.segment_words.push_back({points_ref_at, {in_level(mesh_points_at)}});
    level.segment_words.push_back({texture_ref_at, {0x07010300}});
    level.segment_words.push_back({mesh_points_at, own_points()});
    level.segment_words.push_back({parts_at, {in_level(mesh_points_at)}});
    level.segment_words.push_back({part_textures_at, {0x07010300}});
    level.shared_words.push_back({0x178C0, fixed_mesh()});
    level.shared_words.push_back({0x182A4, corner_triangles()});
    // The ripple's scales (the image's doubles 0x80338170, 0x80338178, 0x80338180).
    for (const auto& [at, value] : {std::pair{0x80338170u, 300.0}, std::pair{0x80338178u, 300.0}, std::pair{0x80338180u, 0.5}}) {
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        level.data.push_back({at, {uint32_t(bits >> 32), uint32_t(bits)}});
    }
    for (size_t i = 0; i < std::size(patches); ++i) {
        const uint32_t floor_at = patch_floors_at + 0x80 * uint32_t(i);
        pelbo::Extra patch{{op(object::object_list, 9, 0), op(object::or_int, variable(0x8C), 0x0821), op(object::collision, 0, 0),
                            0x13000000u | floor_at, op(object::forever, 0, 0), op(object::native, 0, 0), 0x803839CC,
                            op(object::forever_end, 0, 0)},
                           {pelbo::start[0], 0, patches[i].z}};
        patch.at = patches_at + 0x40 * uint32_t(i);
        level.extra.push_back(patch);
        level.object_words.push_back({floor_at, pelbo::object_floor(patch_width, patch_half, patches[i].top, patches[i].kind)});
    }
}

const std::vector<Watch>& area_watches() {
    static const std::vector<Watch> w = {
        {fn::func_802D01E0, 0x802D01E0, scroll_stamps, "func_802D01E0"},
        {fn::func_802D0080, 0x802D0080, water_heights, "func_802D0080"},
        {fn::func_802D104C, 0x802D104C, water_list, "func_802D104C"},
        {fn::func_802D1CDC, 0x802D1CDC, fan_scroll, "func_802D1CDC"},
        {fn::func_802D1E48, 0x802D1E48, fan_of_key, "func_802D1E48"},
        {fn::func_802D1B70, 0x802D1B70, fan_a, "func_802D1B70"},
        {fn::func_802D1FA8, 0x802D1FA8, fan_b, "func_802D1FA8"},
        {fn::func_802D2360, 0x802D2360, counter_list, "func_802D2360"},
        {fn::func_802D5D0C, 0x802D5D0C, floor_record, "func_802D5D0C"},
        {fn::func_802D2470, 0x802D2470, phase_counter, "func_802D2470"},
        {fn::func_802D2108, 0x802D2108, record_scroll, "func_802D2108"},
        {fn::func_802D28CC, 0x802D28CC, fixed_list, "func_802D28CC"},
        {fn::func_802761D0, 0x802761D0, particle_field, "func_802761D0"},
        {fn::func_802D5B98, 0x802D5B98, surface_record, "func_802D5B98"},
        {fn::func_8029DBD4, 0x8029DBD4, zone_case, "func_8029DBD4"},
    };
    return w;
}

Image area_image() {
    pelbo::Level level;
    const std::vector<FunctionNode> nodes = {
        {0, 0x802D01E0},
        {0, 0x802D0080},
        {water_key, 0x802D104C},
        {scroll_key, 0x802D1CDC},
        {fan_key, 0x802D1E48},
        {a_key, 0x802D1B70},
        {b_key, 0x802D1FA8},
        {0, 0x802D2360},
        {0, 0x802D5D0C},
        {0, 0x802D2470},
        {2049, 0x802D2108},
        {0, 0x802D28CC},
        {ground_particles, 0x802761D0},
        {paintings[0].parameter, 0x802D5B98},
        {paintings[1].parameter, 0x802D5B98},
        {paintings[2].parameter, 0x802D5B98},
        {paintings[3].parameter, 0x802D5B98},
    };
    Script area = function_nodes(nodes);
    area = without_return(area);
    append(area, switch_node(3, 0x8029DBD4));
    area.u8(layout::ret).u8(0).s16(0);
    level.object_words.push_back({area_nodes_at, layout_words(area)});
    level.area_nodes_at = area_nodes_at;
    // The image's low water level, and the texture table of the water's elements.
    level.data.push_back({water_low_level, {uint32_t(std::bit_cast<uint64_t>(water_low_value) >> 32),
                                            uint32_t(std::bit_cast<uint64_t>(water_low_value))}});
    level.data.push_back({textures, {water_textures[0], water_textures[1], water_textures[2]}});
    // The key's table of regions: region 0 names the part; -1 ends it.
    level.segment_words.push_back({water_table_at, {0x00000000, in_level(water_part_at), 0xFFFF0000, 0}});
    level.segment_words.push_back({water_part_at, water_words()});
    // The fan rows, their points, the record's halfwords and the fixed list's segment-7 part.
    std::vector<uint32_t> scroll_rows, a_rows, b_rows;
    for (const Row* r : {&rows[0], &rows[1]}) {
        const std::vector<uint32_t> w = r->words();
        scroll_rows.insert(scroll_rows.end(), w.begin(), w.end());
    }
    const std::vector<uint32_t> end_row(9, 0);
    scroll_rows.insert(scroll_rows.end(), end_row.begin(), end_row.end());
    a_rows = rows[2].words();
    a_rows.insert(a_rows.end(), end_row.begin(), end_row.end());
    b_rows = rows[3].words();
    b_rows.insert(b_rows.end(), end_row.begin(), end_row.end());
    level.data.push_back({scroll_table, scroll_rows});
    level.data.push_back({table_a, a_rows});
    level.data.push_back({table_b, b_rows});
    for (size_t i = 0; i < 4; ++i) level.segment_words.push_back({points_at[i], points(rows[i].count, int16_t(i))});
    level.segment_words.push_back({scrolled_values_at, {pair(40, 0), 0, 0, pair(0, 1000)}});
    level.segment_words.push_back({fixed_list_at, {dl_end, 0}});
    particle_data(level);
    surface_data(level);
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> area_start(const std::filesystem::path&) {
    auto made = std::make_unique<GraphChecks>("graph-area", area_watches(),
                                              std::vector<std::string>{"the water's heights set", "a scroll step", "a particle field drawn", "a trigger code met",
                                                                       "a switch by the ripple's state", "a switch by the last alternative",
                                                                       "a switch of kind 10", "a switch of kind 20", "a ripple step"});
    checks = made.get();
    return made;
}

// --- the objects' models -------------------------------------------------------------------------

// The object the walk draws (0x8032DF00), or, while a held object's node is drawn (0x8032DF04), that
// node's object.
uint32_t drawn_object(uint8_t* rdram) {
    const uint32_t held = load_u32(rdram, 0x8032DF04);
    return held != 0 ? load_u32(rdram, held + 0x1C) : load_u32(rdram, 0x8032DF00);
}

// The environment colour of the drawn object's opacity (+0x17C): white with it as alpha, in
// layer 5.
void env_colour(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t o = call.code == drawing ? drawn_object(rdram) : 0;
    const uint16_t flags = load_u16(rdram, call.node + 2);
    original(rdram, ctx);
    const uint32_t list = result(ctx);
    if (call.code != drawing) {
        if (list != 0) checks->report("environment colour: call %u gave 0x%08X", call.code, list);
        return;
    }
    checks->drew(fn::func_802E3E68);
    if (list == 0 || load_u32(rdram, list) != 0xFB000000 || load_u32(rdram, list + 4) != (load_u32(rdram, o + 0x17C) | 0xFFFFFF00u) ||
        load_u32(rdram, list + 8) != dl_end || load_u16(rdram, call.node + 2) != ((flags & 0xFF) | 0x500)) {
        checks->report("environment colour: the list 0x%08X (0x%08X 0x%08X) with flags 0x%04X, not white with the alpha %u in layer 5",
                       list, list ? load_u32(rdram, list) : 0, list ? load_u32(rdram, list + 4) : 0, load_u16(rdram, call.node + 2),
                       load_u32(rdram, o + 0x17C));
    }
}

// The environment alpha of the drawn object's opacity, the node's bucket by it (1 opaque, 5 not,
// 6 for a node of kind word 20) and the object's opacity mode +0xF0 (0 opaque, 1 not); a translucent
// object of a node kind other than 10 with its bit 0x80 active first clears the render mode.
void env_alpha(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t o = call.code == drawing ? drawn_object(rdram) : 0;
    const uint16_t flags = load_u16(rdram, call.node + 2);
    original(rdram, ctx);
    const uint32_t list = result(ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_8029D924);
    const uint32_t alpha = load_u32(rdram, o + 0x17C) & 0xFF;
    const uint32_t kind = load_u32(rdram, call.node + 0x18);
    const bool opaque = alpha == 255;
    const uint32_t bucket = kind == 20 ? 6 : opaque ? 1 : 5;
    const bool mode_first = !opaque && kind != 10 && (load_u16(rdram, o + 0x74) & 0x80) != 0;
    const uint32_t at = list + (mode_first ? 8 : 0);
    if (load_u16(rdram, call.node + 2) != (bucket << 8 | (flags & 0xFF)) || load_u32(rdram, o + 0xF0) != (opaque ? 0u : 1u) || list == 0 ||
        (mode_first && (load_u32(rdram, list) != 0xB9000002 || load_u32(rdram, list + 4) != 3)) || load_u32(rdram, at) != 0xFB000000 ||
        load_u32(rdram, at + 4) != (0xFFFFFF00u | alpha) || load_u32(rdram, at + 8) != dl_end) {
        checks->report("environment alpha: alpha %u, node kind %u: flags 0x%04X, mode %u, list 0x%08X, not bucket %u, mode %u and the "
                       "list of the alpha",
                       alpha, kind, load_u16(rdram, call.node + 2), load_u32(rdram, o + 0xF0), list, bucket, opaque ? 0 : 1);
    }
    checks->saw(opaque ? "an opaque object's alpha" : "a translucent object's alpha");
}

// The layer by the drawn object's opacity (1 opaque, 5 not) and a list that first clears a geometry
// mode bit when the object's +0x1B2 asks for it.
void opacity_layer(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t o = call.code == drawing ? drawn_object(rdram) : 0;
    const uint16_t flags = load_u16(rdram, call.node + 2);
    original(rdram, ctx);
    const uint32_t list = result(ctx);
    if (call.code != drawing) {
        if (list != 0) checks->report("opacity layer: call %u gave 0x%08X", call.code, list);
        return;
    }
    checks->drew(fn::func_802B7D44);
    const uint32_t layer = load_u32(rdram, o + 0x17C) == 255 ? 1 : 5;
    const bool clear = s16_at(rdram, o + 0x1B2) != 0;
    const uint32_t at = list + (clear ? 8 : 0);
    if (list == 0 || load_u16(rdram, call.node + 2) != (layer << 8 | (flags & 0xFF)) ||
        (clear && (load_u32(rdram, list) != 0xB6000000 || load_u32(rdram, list + 4) != 0x00020000)) || load_u32(rdram, at) != dl_end) {
        checks->report("opacity layer: the list 0x%08X with flags 0x%04X, not layer %u%s", list, load_u16(rdram, call.node + 2), layer,
                       clear ? " and the geometry mode cleared" : "");
    }
}

// The node's next sibling's +0x18: the address of the drawn object's +0xF4.
void sibling_pointer(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t sibling = load_u32(rdram, call.node + 8), before = load_u32(rdram, sibling + 0x18);
    const uint32_t o = call.code == drawing ? load_u32(rdram, 0x8032DF00) : 0;
    original(rdram, ctx);
    if (call.code != drawing) {
        if (load_u32(rdram, sibling + 0x18) != before) checks->report("sibling pointer: call %u wrote the sibling", call.code);
        return;
    }
    checks->drew(fn::func_802BA2B0);
    if (load_u32(rdram, sibling + 0x18) != o + 0xF4 || result(ctx) != 0) {
        checks->report("sibling pointer: the sibling's +0x18 is 0x%08X, not 0x%08X", load_u32(rdram, sibling + 0x18), o + 0xF4);
    }
}

// The sibling's three halves from +0x18: the drawn object's +0x1AC, +0x1AE and +0x1B0 (func_8030D93C),
// 300, 300 and 0 (func_802A45E4); six halves from the words at 0x8033D2C0 (func_802A462C); or its
// f32 +0x18 the drawn object's +0x1B2 in thousandths (func_8030D9AC).
enum class SiblingWrite { angles, fixed, copied, scale };
void sibling_write(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original, fn::Id id, const char* what, SiblingWrite kind) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t sibling = load_u32(rdram, call.node + 8);
    std::array<uint16_t, 6> before{};
    for (uint32_t k = 0; k < 6; ++k) before[k] = load_u16(rdram, sibling + 0x18 + 2 * k);
    const uint32_t o = load_u32(rdram, 0x8032DF00);
    original(rdram, ctx);
    std::array<uint16_t, 6> after{}, want = before;
    for (uint32_t k = 0; k < 6; ++k) after[k] = load_u16(rdram, sibling + 0x18 + 2 * k);
    if (call.code == drawing) {
        checks->drew(id);
        switch (kind) {
        case SiblingWrite::angles:
            for (uint32_t k = 0; k < 3; ++k) want[k] = load_u16(rdram, o + 0x1AC + 2 * k);
            break;
        case SiblingWrite::fixed: want[0] = 300, want[1] = 300, want[2] = 0; break;
        case SiblingWrite::copied:
            for (uint32_t k = 0; k < 6; ++k) want[k] = load_u16(rdram, 0x8033D2C0 + 2 * k);
            break;
        case SiblingWrite::scale: {
            const uint32_t bits = f32_bits(float(s16_at(rdram, o + 0x1B2)) / 1000.0f);
            want[0] = uint16_t(bits >> 16), want[1] = uint16_t(bits);
            break;
        }
        }
    }
    if (after != want || result(ctx) != 0) {
        checks->report("%s: call %u left the sibling's halves %04X %04X %04X %04X %04X %04X, not %04X %04X %04X %04X %04X %04X", what,
                       call.code, after[0], after[1], after[2], after[3], after[4], after[5], want[0], want[1], want[2], want[3], want[4],
                       want[5]);
    }
}
void sibling_angles(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    sibling_write(rdram, ctx, original, fn::func_8030D93C, "sibling angles", SiblingWrite::angles);
}
void sibling_fixed(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    sibling_write(rdram, ctx, original, fn::func_802A45E4, "sibling fixed angles", SiblingWrite::fixed);
}
void sibling_copied(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    sibling_write(rdram, ctx, original, fn::func_802A462C, "sibling copy", SiblingWrite::copied);
}
void sibling_scale(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    sibling_write(rdram, ctx, original, fn::func_8030D9AC, "sibling scale", SiblingWrite::scale);
}

// A switch node's case (+0x1E): by the frame counter (0x8032D5D4) over 50 frames (up to 42: 0, 44:
// 1, 46: 2, else 1), or 3 while the drawn object runs the script 0x13002088 faster than 5.
void variant_case(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t o = load_u32(rdram, 0x8032DF00);
    const uint32_t t = load_u32(rdram, 0x8032D5D4) % 50;
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_802BFBAC);
    int16_t want = t <= 42 ? 0 : t <= 44 ? 1 : t <= 46 ? 2 : 1;
    if (load_u32(rdram, o + 0x20C) == resolved(rdram, 0x13002088) && f32_at(rdram, o + 0xB8) > 5.0f) want = 3;
    if (s16_at(rdram, call.node + 0x1E) != want) {
        checks->report("variant case: case %d at the frame counter's %u, not %d", s16_at(rdram, call.node + 0x1E), t, want);
    }
    checks->saw(want == 3 ? "the fast object's case" : "a case of the frame counter");
}

// A switch node's case is the drawn object's counter +0xF0, which goes back to 0 once it reaches
// the node's limit (+0x1C).
void counter_case(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t o = call.code == drawing ? drawn_object(rdram) : 0;
    const int32_t counter = o != 0 ? s32_at(rdram, o + 0xF0) : 0, limit = s16_at(rdram, call.node + 0x1C);
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_8029DB48);
    const int32_t want = counter - limit >= 0 ? 0 : counter;
    if (s32_at(rdram, o + 0xF0) != want || s16_at(rdram, call.node + 0x1E) != int16_t(want)) {
        checks->report("counter case: the counter %d of limit %d left %d and the case %d, not %d", counter, limit, s32_at(rdram, o + 0xF0),
                       s16_at(rdram, call.node + 0x1E), want);
    }
    if (want == 0 && counter != 0) checks->saw("a counter reset at its limit");
}

// The swaying grid (the drawn object's model): 21 vertices of the grid at 0x07019080 (x, z, s, t
// each; the image's, the test's), each at the height the sway phase (0x803312F8) gives its row and
// column (sin(4096 row + phase + 16384 column) x 20, rounded half away from zero), green, in layer
// 1, between the grid's three lists; the touch mode 0x803612F0 is 2 while Pelbo stands on the drawn
// object, 1 while it moves, else 0.
constexpr uint32_t grid_at = 0x19080, grid_lists[3] = {0x19128, 0x19198, 0x19200};
int16_t rounded(float x) { return int16_t(x >= 0.0f ? int32_t(x + 0.5f) : int32_t(x - 0.5f)); }
void swaying_grid(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint16_t phase = load_u16(rdram, 0x803312F8), flags = load_u16(rdram, call.node + 2);
    const uint32_t o = load_u32(rdram, 0x8032DF00);
    original(rdram, ctx);
    const uint32_t list = result(ctx);
    if (call.code != drawing) {
        if (list != 0) checks->report("swaying grid: call %u gave 0x%08X", call.code, list);
        return;
    }
    checks->drew(fn::func_802D2520);
    const uint32_t vertices = 0x80000000u | load_u32(rdram, list + 12);
    const uint32_t want[14] = {dl_call, in_level(grid_lists[0]), 0x04B000C0, vertices & 0x7FFFFFFF, dl_call, in_level(grid_lists[1]),
                               0x04B000C0, (vertices + 144) & 0x7FFFFFFF, dl_call, in_level(grid_lists[1]), dl_call,
                               in_level(grid_lists[2]), dl_end, 0};
    for (uint32_t k = 0; k < 14; ++k) {
        if (load_u32(rdram, list + 4 * k) != want[k] && k != 3 && k != 7) {
            checks->report("swaying grid: word %u of its list is 0x%08X, not 0x%08X", k, load_u32(rdram, list + 4 * k), want[k]);
            return;
        }
    }
    const uint32_t grid = resolved(rdram, in_level(grid_at));
    for (uint32_t i = 0; i < 21; ++i) {
        const uint32_t a = (4096 * (i / 3) + phase + 16384 * (i % 3)) & 0xFFFF;
        const int16_t h = rounded(float(double(sine_of(rdram, a)) * 20.0));
        const Vertex v = Vertex::at(rdram, (0x80000000u | load_u32(rdram, list + 12)) + 16 * i);
        const uint32_t g = grid + 8 * i;
        if (v.x != s16_at(rdram, g) || v.y != h || v.z != s16_at(rdram, g + 2) || v.s != s16_at(rdram, g + 4) ||
            v.t != s16_at(rdram, g + 6) || v.r != 0 || v.g != 127 || v.b != 0 || v.a != 255) {
            checks->report("swaying grid: vertex %u is (%d %d %d) s %d t %d, not (%d %d %d) s %d t %d green", i, v.x, v.y, v.z, v.s, v.t,
                           s16_at(rdram, g), h, s16_at(rdram, g + 2), s16_at(rdram, g + 4), s16_at(rdram, g + 6));
            return;
        }
    }
    const uint32_t pelbo = load_u32(rdram, rec::global::reference_object);
    const uint8_t mode = o == load_u32(rdram, pelbo + 0x214) ? 2 : f32_at(rdram, o + 0xB8) != 0.0f ? 1 : 0;
    if (load_u8(rdram, 0x803612F0) != mode || load_u16(rdram, call.node + 2) != ((flags & 0xFF) | 0x100)) {
        checks->report("swaying grid: the touch mode %u and flags 0x%04X, not %u in layer 1", load_u8(rdram, 0x803612F0),
                       load_u16(rdram, call.node + 2), mode);
    }
}

// The objects with models of their own, ahead of Pelbo: each model a layout of the test's in
// segment 0x13 with the game's routines in its nodes.
constexpr uint32_t models_at = 0x4400, objects_at = 0x4C00;
struct Modelled {
    uint8_t model;
    Script layout;
    std::vector<uint32_t> fields; // object script commands that set its fields, before its frames
    std::vector<uint32_t> each_frame;
    int16_t x, z;
    uint32_t at = 0; // where its script lies (0: after the models)
};

std::vector<Modelled> modelled() {
    using namespace object;
    std::vector<Modelled> m;
    // Colour, alpha and layer routines, a sibling of the pointer: a translucent object that asks
    // for the geometry mode's clear.
    m.push_back({20,
                 layout_of({function_node(0, 0x802E3E68), function_node(0, 0x8029D924), function_node(20, 0x8029D924),
                            function_node(0, 0x802B7D44), function_node(0, 0x802BA2B0), function_node(0, 0)}),
                 {op(set_int, variable(0x17C), 180), op(set_word, variable(0x1B0), 0), pair(0, 1)},
                 {},
                 1700,
                 1900});
    // The same routines on an opaque object.
    m.push_back({21, layout_of({function_node(10, 0x8029D924), function_node(0, 0x802B7D44), function_node(0, 0x802E3E68)}),
                 {op(set_int, variable(0x17C), 255)},
                 {},
                 2300,
                 1900});
    // The routines that write their next sibling.
    m.push_back({22,
                 layout_of({function_node(0, 0x8030D93C), rotation_node(), function_node(0, 0x8030D9AC), scale_node(),
                            function_node(0, 0x802A462C), transform_node(), function_node(0, 0x802A45E4), rotation_node()}),
                 {op(set_word, variable(0x1AC), 0), pair(0x1234, -0x2345), op(set_word, variable(0x1B0), 0), pair(0x0456, 1500)},
                 {},
                 1700,
                 2400});
    // Switch nodes: the frame counter's case (the object runs the script the routine names, at
    // its forward speed 10), the counter case of limit 7 (+0xF0 counted up every frame).
    m.push_back({23, layout_of({switch_node(4, 0x802BFBAC), switch_node(7, 0x8029DB48)}),
                 {op(set_float, variable(0xB8), 10)},
                 {op(add_int, variable(0xF0), 1)},
                 2300,
                 2400,
                 0x2088});
    // The frame counter's case on an object of another script.
    m.push_back({25, layout_of({switch_node(4, 0x802BFBAC)}), {}, {}, 2000, 2000});
    // The swaying grid and a billboard.
    m.push_back({24, layout_of({function_node(0, 0x802D2520), billboard_node()}), {}, {}, 2000, 2800});
    return m;
}

std::vector<uint32_t> modelled_behaviour(const Modelled& m) {
    using namespace object;
    std::vector<uint32_t> b = {op(object_list, 8, 0), op(table_word, 0, m.model)};
    b.insert(b.end(), m.fields.begin(), m.fields.end());
    b.push_back(op(forever, 0, 0));
    b.insert(b.end(), m.each_frame.begin(), m.each_frame.end());
    b.push_back(op(forever_end, 0, 0));
    return b;
}

const std::vector<Watch>& object_watches() {
    static const std::vector<Watch> w = {
        {fn::func_802E3E68, 0x802E3E68, env_colour, "func_802E3E68"},
        {fn::func_8029D924, 0x8029D924, env_alpha, "func_8029D924"},
        {fn::func_802B7D44, 0x802B7D44, opacity_layer, "func_802B7D44"},
        {fn::func_802BA2B0, 0x802BA2B0, sibling_pointer, "func_802BA2B0"},
        {fn::func_8030D93C, 0x8030D93C, sibling_angles, "func_8030D93C"},
        {fn::func_8030D9AC, 0x8030D9AC, sibling_scale, "func_8030D9AC"},
        {fn::func_802A462C, 0x802A462C, sibling_copied, "func_802A462C"},
        {fn::func_802A45E4, 0x802A45E4, sibling_fixed, "func_802A45E4"},
        {fn::func_802BFBAC, 0x802BFBAC, variant_case, "func_802BFBAC"},
        {fn::func_8029DB48, 0x8029DB48, counter_case, "func_8029DB48"},
        {fn::func_802D2520, 0x802D2520, swaying_grid, "func_802D2520"},
        {fn::func_802761D0, 0x802761D0, particle_field, "func_802761D0"},
    };
    return w;
}

Image objects_image() {
    pelbo::Level level;
    uint32_t at = models_at, next_script = objects_at;
    for (const Modelled& m : modelled()) {
        const std::vector<uint32_t> words = layout_words(m.layout);
        level.object_words.push_back({at, words});
        level.models.emplace_back(m.model, words::in_objects(at));
        at += 4 * uint32_t(words.size());
        pelbo::Extra e{modelled_behaviour(m), {m.x, 0, m.z}};
        if (m.at != 0) {
            e.at = m.at;
        } else {
            e.at = next_script;
            next_script += 4 * uint32_t(e.behaviour.size());
        }
        level.extra.push_back(e);
    }
    // The particle field of the falling kind, among the area's nodes.
    level.object_words.push_back({area_nodes_at, layout_words(function_nodes({{falling_particles, 0x802761D0}}))});
    level.area_nodes_at = area_nodes_at;
    particle_data(level);
    // The six halves the copy routine takes (0x8033D2C0, the image's), the grid and its lists.
    level.data.push_back({0x8033D2C0, {pair(11, -22), pair(33, -44), pair(55, -66)}});
    std::vector<uint32_t> grid;
    for (int16_t i = 0; i < 21; ++i) grid.insert(grid.end(), {pair(int16_t(100 * (i % 3)), int16_t(-100 * (i / 3))), pair(int16_t(32 * i), int16_t(-16 * i))});
    level.segment_words.push_back({grid_at, grid});
    for (uint32_t l : grid_lists) level.segment_words.push_back({l, {dl_end, 0}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> objects_start(const std::filesystem::path&) {
    auto made = std::make_unique<GraphChecks>("graph-objects", object_watches(),
                                              std::vector<std::string>{"an opaque object's alpha", "a translucent object's alpha",
                                                                       "a case of the frame counter", "the fast object's case",
                                                                       "a counter reset at its limit", "a particle field drawn"});
    checks = made.get();
    return made;
}

// --- Pelbo's model ------------------------------------------------------------------------------

// The player's body records (40 bytes from 0x8033B3B0; Pelbo's is the first), which his model's
// routines read by the index their nodes give.
constexpr uint32_t body_records = 0x8033B3B0, body_size = 40;

// The alpha list of the body record's opacity (its +0x08: the low byte while bit 0x100 is set, else
// 255): layer 1 and no blend when opaque, else layer 5 after a blended render mode.
void body_alpha(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t body = body_records + body_size * uint32_t(call.parameter);
    const uint16_t flags = load_u16(rdram, call.node + 2);
    original(rdram, ctx);
    const uint32_t list = result(ctx);
    if (call.code != drawing) {
        if (list != 0) checks->report("body alpha: call %u gave 0x%08X", call.code, list);
        return;
    }
    checks->drew(fn::func_802770A4);
    const int16_t value = s16_at(rdram, body + 8);
    const uint32_t alpha = (value & 0x100) != 0 ? uint32_t(value & 0xFF) : 255;
    const uint32_t at = list + (alpha == 255 ? 0 : 8);
    if (list == 0 || load_u16(rdram, call.node + 2) != ((flags & 0xFF) | (alpha == 255 ? 0x100 : 0x500)) ||
        (alpha != 255 && (load_u32(rdram, list) != 0xB9000002 || load_u32(rdram, list + 4) != 3)) || load_u32(rdram, at) != 0xFB000000 ||
        load_u32(rdram, at + 4) != (0xFFFFFF00u | alpha) || load_u32(rdram, at + 8) != dl_end) {
        checks->report("body alpha: the list 0x%08X with flags 0x%04X for the alpha %u", list, load_u16(rdram, call.node + 2), alpha);
    }
}

// A switch node's case +0x1E: 1 (shown) unless the body record of its +0x1C has the bit 0x200.
void body_shown(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t body = body_records + body_size * uint32_t(s16_at(rdram, call.node + 0x1C));
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_80277150);
    const int16_t want = (load_u32(rdram, body) & 0x200) == 0 ? 1 : 0;
    if (s16_at(rdram, call.node + 0x1E) != want || result(ctx) != 0) {
        checks->report("body shown: the case %d, not %d for the flags 0x%08X", s16_at(rdram, call.node + 0x1E), want, load_u32(rdram, body));
    }
}

// The sibling's angle +0x18 swings with the frame counter (0x8032D5D4): by the body record of the
// node's index over two, (cos(512 (counter & 7)) + 1) x 6144 while its +0x07 asks for the fast swing,
// else (cos(256 (counter & 15)) + 1) x 4096, negated for an even index.
void body_swing(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t index = uint32_t(call.parameter), body = body_records + body_size * (index >> 1);
    const uint32_t counter = load_u32(rdram, 0x8032D5D4);
    const uint32_t sibling = load_u32(rdram, call.node + 8);
    const int16_t before = s16_at(rdram, sibling + 0x18);
    original(rdram, ctx);
    if (call.code != drawing) {
        if (s16_at(rdram, sibling + 0x18) != before) checks->report("body swing: call %u turned the sibling", call.code);
        return;
    }
    checks->drew(fn::func_80277824);
    const bool fast = load_u8(rdram, body + 7) != 0;
    const float c = fast ? cosine_of(rdram, 512 * (counter & 7) * 16) : cosine_of(rdram, 256 * (counter & 15) * 16);
    const int32_t a = int32_t((c + 1.0f) * (fast ? 6144.0f : 4096.0f));
    const int16_t want = int16_t((index & 1) != 0 ? a : -a);
    if (s16_at(rdram, sibling + 0x18) != want) {
        checks->report("body swing: the sibling's angle %d at the counter %u, not %d", s16_at(rdram, sibling + 0x18), counter, want);
    }
}

// The sibling rotation's angles: the view's pitch and yaw in the close camera mode (the camera node's
// mode 6), the body record's +0x14, +0x16 and +0x12 while its flags have 0x20000000, else none.
void body_turn(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t body = body_records + body_size * uint32_t(call.parameter);
    const uint32_t sibling = load_u32(rdram, call.node + 8);
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_802773A4);
    const uint32_t camera = load_u32(rdram, load_u32(rdram, 0x8032DEFC) + 0x18);
    int16_t want[3] = {0, 0, 0};
    bool check_y = true;
    if (load_u8(rdram, camera) == 6) {
        want[0] = s16_at(rdram, 0x8033C538), want[2] = s16_at(rdram, 0x8033C536), check_y = false;
    } else if ((load_u32(rdram, body) & 0x20000000) != 0) {
        want[0] = s16_at(rdram, body + 0x14), want[1] = s16_at(rdram, body + 0x16), want[2] = s16_at(rdram, body + 0x12);
    }
    if (s16_at(rdram, sibling + 0x18) != want[0] || (check_y && s16_at(rdram, sibling + 0x1A) != want[1]) ||
        s16_at(rdram, sibling + 0x1C) != want[2]) {
        checks->report("body turn: the sibling's angles %d %d %d, not %d %d %d", s16_at(rdram, sibling + 0x18), s16_at(rdram, sibling + 0x1A),
                       s16_at(rdram, sibling + 0x1C), want[0], want[1], want[2]);
    }
}

// The case of the player model's switch node: the body record's selector +0x06 (below 2 for a
// node of parameter 1, else 0; below 5 for parameter 0, else 1), or bit 28 of its flags while the
// selector is 0.
void body_case(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_802774F4);
    const int8_t selector = int8_t(load_u8(rdram, body_records + 6));
    const int16_t parameter = s16_at(rdram, call.node + 0x1C);
    const int16_t want = selector != 0 ? (parameter != 0 ? (selector < 2 ? selector : 0) : (selector < 5 ? selector : 1))
                                       : int16_t((load_u32(rdram, body_records) >> 28) & 1);
    if (s16_at(rdram, call.node + 0x1E) != want) {
        checks->report("body case: the case %d for the selector %d (parameter %d), not %d", s16_at(rdram, call.node + 0x1E), selector,
                       parameter, want);
    }
}

// The held object's node (+0x1C) of the player state record of its index (200 bytes from
// 0x8033B170): the object he holds (+0x7C), placed by the kind his body record gives (+0x0A of the
// record his +0x98 names: 1 ahead of his hands, 110 up unless he walks backwards, 2 and 3 further
// places), none when he holds nothing.
void held_node(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_8027795C);
    const uint32_t state = player_record + 200 * load_u32(rdram, call.node + 0x18);
    const uint32_t held = load_u32(rdram, state + 0x7C);
    if (load_u32(rdram, call.node + 0x1C) != held) {
        checks->report("held node: it names 0x%08X, not the held object 0x%08X", load_u32(rdram, call.node + 0x1C), held);
    }
}

// The sibling's angles from the body record of the node's index: its +0x0E, +0x10 and +0x0C; a
// record whose action word is none of the four held actions first takes the ROM's angles.
void body_angles(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t sibling = load_u32(rdram, call.node + 8);
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_80277294);
    const uint32_t body = body_records + body_size * load_u32(rdram, call.node + 0x18);
    if (s16_at(rdram, sibling + 0x18) != s16_at(rdram, body + 0x0E) || s16_at(rdram, sibling + 0x1A) != s16_at(rdram, body + 0x10) ||
        s16_at(rdram, sibling + 0x1C) != s16_at(rdram, body + 0x0C)) {
        checks->report("body angles: the sibling's %d %d %d, not the body record's %d %d %d", s16_at(rdram, sibling + 0x18),
                       s16_at(rdram, sibling + 0x1A), s16_at(rdram, sibling + 0x1C), s16_at(rdram, body + 0x0E), s16_at(rdram, body + 0x10),
                       s16_at(rdram, body + 0x0C));
    }
}

// The next node's scale: 1.0, or, for the instance its node names when the first body record's
// countdown (+0x0B) is of it (its top two bits), a tenth of the row's step for the countdown.
void body_scale(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t next = load_u32(rdram, call.node + 8);
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_802775CC);
    const uint8_t countdown = load_u8(rdram, body_records + 0x0B);
    const uint32_t instance = load_u32(rdram, call.node + 0x18);
    const float want = instance == uint32_t(countdown >> 6) ? float(int8_t(load_u8(rdram, 0x8032DD58 + instance * 6 + (countdown & 63)))) / 10.0f
                                                            : 1.0f;
    if (f32_at(rdram, next + 0x18) != want) checks->report("body scale: the next node's scale %.2f, not %.2f", double(f32_at(rdram, next + 0x18)), double(want));
}

// A switch node's case from the body record its count field names: that record's +0x08 shifted
// down by 8.
void record_case(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t entry = body_records + 40 * uint32_t(s16_at(rdram, call.node + 0x1C));
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_802776D8);
    if (s16_at(rdram, call.node + 0x1E) != int16_t(s16_at(rdram, entry + 8) >> 8)) {
        checks->report("record case: the case %d, not %d", s16_at(rdram, call.node + 0x1E), s16_at(rdram, entry + 8) >> 8);
    }
}

// A switch node's frame from the sequence's two cue bytes (0x8032DB44, 0x8032DB48): 4 b + a - 1
// with a set, else by the tick counter's half-rate phase t: 4 b + 1 past 6, else the image's byte
// of the frame table (0x8032DB4C) + 4 b.
void cue_frame(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint16_t tick = load_u16(rdram, rec::global::tick_counter);
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_80257198);
    const int32_t a = int8_t(load_u8(rdram, 0x8032DB44)), b = int8_t(load_u8(rdram, 0x8032DB48));
    const uint32_t t = ((uint32_t(tick) + 32) >> 1) & 0x1F;
    const int32_t want = a != 0 ? 4 * b + a - 1 : t > 6 ? 4 * b + 1 : load_u8(rdram, 0x8032DB4C + t) + 4 * b;
    if (s16_at(rdram, call.node + 0x1E) != int16_t(want)) {
        checks->report("cue frame: the frame %d at the tick %u, not %d", s16_at(rdram, call.node + 0x1E), tick, want);
    }
}

// The mirrored copy of Pelbo's object (the record at 0x8033B350): in a drawing call, while his
// object's x is past the image's threshold (0x80336F58), it takes his object's node (the word +0x14,
// the byte +0x18, the angles, place and scale and the animation words +0x38 to +0x48) with x
// mirrored about the image's doubles (0x80336F68 + (0x80336F60 - x)), its yaw and its x scale
// negated, and is shown (flags bit 1); else it is hidden.
constexpr uint32_t mirror = 0x8033B350, mirror_threshold = 0x80336F58;
constexpr float mirror_threshold_value = 1500.0f;
constexpr double mirror_d1 = 3000.0, mirror_d2 = 100.0;
void mirror_copy(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const uint32_t pelbo = player::object::load(rdram, player_record);
    original(rdram, ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_80277B14);
    const bool past = f32_at(rdram, pelbo + 0x20) > f32_at(rdram, mirror_threshold);
    const uint16_t flags = load_u16(rdram, mirror + 2);
    if (!past) {
        if ((flags & 1) != 0) checks->report("mirror: Pelbo's x %.1f is not past the threshold, yet the copy is shown", double(f32_at(rdram, pelbo + 0x20)));
        return;
    }
    checks->saw("the mirrored copy shown");
    const float x = float(mirror_d2 + double(float(mirror_d1 - double(f32_at(rdram, pelbo + 0x20)))));
    bool same = (flags & 1) != 0 && load_u32(rdram, mirror + 0x14) == load_u32(rdram, pelbo + 0x14) &&
                s16_at(rdram, mirror + 0x1C) == int16_t(-s16_at(rdram, pelbo + 0x1C)) && f32_at(rdram, mirror + 0x20) == x &&
                f32_at(rdram, mirror + 0x2C) == -f32_at(rdram, pelbo + 0x2C);
    for (uint32_t k = 0x24; k <= 0x28; k += 4) same = same && load_u32(rdram, mirror + k) == load_u32(rdram, pelbo + k);
    for (uint32_t k = 0x38; k <= 0x48; k += 4) same = same && load_u32(rdram, mirror + k) == load_u32(rdram, pelbo + k);
    if (!same) {
        checks->report("mirror: the copy (flags 0x%04X, x %.2f, yaw %d, x scale %.2f) of Pelbo's object at x %.2f, yaw %d, not mirrored to "
                       "%.2f",
                       flags, double(f32_at(rdram, mirror + 0x20)), s16_at(rdram, mirror + 0x1C), double(f32_at(rdram, mirror + 0x2C)),
                       double(f32_at(rdram, pelbo + 0x20)), s16_at(rdram, pelbo + 0x1C), double(x));
    }
}

// A list that swaps the two culling bits by the node's parameter (clear 0x1000 and set 0x2000 for a
// parameter not 0, the other way for 0), in layer 1, only while the mirrored copy is drawn.
void mirror_culling(uint8_t* rdram, velkor_context* ctx, velkor_func_t* original) {
    const NodeCall call = NodeCall::of(rdram, ctx);
    const bool copy = load_u32(rdram, 0x8032DF00) == mirror;
    const uint16_t flags = load_u16(rdram, call.node + 2);
    original(rdram, ctx);
    const uint32_t list = result(ctx);
    if (call.code != drawing) return;
    checks->drew(fn::func_80277D6C);
    if (!copy) {
        if (list != 0 || load_u16(rdram, call.node + 2) != flags) checks->report("mirror culling: Pelbo's own model gave 0x%08X", list);
        return;
    }
    checks->saw("the mirrored copy's culling");
    const bool selected = call.parameter != 0;
    const uint32_t want[6] = {0xB6000000, selected ? 0x1000u : 0x2000u, 0xB7000000, selected ? 0x2000u : 0x1000u, dl_end, 0};
    for (uint32_t k = 0; k < 6; ++k) {
        if (list == 0 || load_u32(rdram, list + 4 * k) != want[k]) {
            checks->report("mirror culling: word %u of its list 0x%08X, not 0x%08X", k, list ? load_u32(rdram, list + 4 * k) : 0, want[k]);
            return;
        }
    }
    if (load_u16(rdram, call.node + 2) != ((flags & 0xFF) | 0x100)) checks->report("mirror culling: the flags 0x%04X, not layer 1", load_u16(rdram, call.node + 2));
}

const std::vector<Watch>& pelbo_watches() {
    static const std::vector<Watch> w = {
        {fn::func_802770A4, 0x802770A4, body_alpha, "func_802770A4"},
        {fn::func_80277150, 0x80277150, body_shown, "func_80277150"},
        {fn::func_80277824, 0x80277824, body_swing, "func_80277824"},
        {fn::func_802773A4, 0x802773A4, body_turn, "func_802773A4"},
        {fn::func_802774F4, 0x802774F4, body_case, "func_802774F4"},
        {fn::func_8027795C, 0x8027795C, held_node, "func_8027795C"},
        {fn::func_80277294, 0x80277294, body_angles, "func_80277294"},
        {fn::func_802775CC, 0x802775CC, body_scale, "func_802775CC"},
        {fn::func_802776D8, 0x802776D8, record_case, "func_802776D8"},
        {fn::func_80257198, 0x80257198, cue_frame, "func_80257198"},
        {fn::func_80277B14, 0x80277B14, mirror_copy, "func_80277B14"},
        {fn::func_80277D6C, 0x80277D6C, mirror_culling, "func_80277D6C"},
        {fn::func_802761D0, 0x802761D0, particle_field, "func_802761D0"},
    };
    return w;
}

// A node of the held object (kind 302): its index, its place and its routine.
Script held_object_node(uint8_t index, uint32_t routine) {
    Script s;
    s.u8(layout::callback_node).u8(index).s16(0).s16(0).s16(0).u32(routine);
    return s;
}

Image pelbo_image() {
    pelbo::Level level;
    // Pelbo's model (model 1 of the model table) with the routines of his body's nodes, each where
    // its node kind puts it: function nodes, switch nodes, the held object's node, and the rotation
    // and scale nodes the routines turn.
    const Script layout = layout_of({function_node(0, 0x802770A4), switch_node(2, 0), function_node(0, 0x80277824), rotation_node(),
                                     function_node(1, 0x80277824), rotation_node(), function_node(0, 0x802773A4), rotation_node(),
                                     switch_node(0, 0x802774F4), switch_node(1, 0x802774F4), held_object_node(0, 0x8027795C),
                                     function_node(0, 0x80277294), rotation_node(), function_node(0, 0x802775CC), scale_node(),
                                     switch_node(0, 0x802776D8), switch_node(12, 0x80257198), function_node(1, 0x80277D6C),
                                     function_node(0, 0x80277D6C)});
    Script shown;
    shown.u8(layout::node300).u8(0).s16(0).u32(0x80277150);
    shown.u8(layout::open).u8(0).s16(0).u8(layout::plain).u8(0).s16(0).u8(layout::plain).u8(0).s16(0).u8(layout::close).u8(0).s16(0);
    const std::vector<uint32_t> words = layout_words(layout_of({shown}));
    std::vector<uint32_t> all = layout_words(layout);
    level.object_words.push_back({models_at, all});
    level.object_words.push_back({models_at + 0x400, words});
    level.models.emplace_back(pelbo::pelbo_model, words::in_objects(models_at));
    // A second model of the body's shown switch on an object beside him.
    level.models.emplace_back(26, words::in_objects(models_at + 0x400));
    level.extra.push_back({{op(object::object_list, 8, 0), op(object::table_word, 0, 26), op(object::forever, 0, 0),
                            op(object::forever_end, 0, 0)},
                           {2000, 0, 1500}});
    // The mirror room: the area's node of the mirrored copy, the image's threshold and doubles.
    level.object_words.push_back({area_nodes_at, layout_words(function_nodes({{0, 0x80277B14}, {drifting_particles, 0x802761D0}}))});
    particle_data(level);
    level.area_nodes_at = area_nodes_at;
    level.data.push_back({mirror_threshold, {f32_bits(mirror_threshold_value)}});
    for (const auto& [at, value] : {std::pair{0x80336F60u, mirror_d1}, std::pair{0x80336F68u, mirror_d2}}) {
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        level.data.push_back({at, {uint32_t(bits >> 32), uint32_t(bits)}});
    }
    // The frame table of the cue's frames (0x8032DB4C, seven bytes of the image).
    level.data.push_back({0x8032DB4C, {0x00010203, 0x02010000}});
    return pelbo::image(level);
}

std::unique_ptr<SceneChecks> pelbo_start(const std::filesystem::path&) {
    auto made = std::make_unique<GraphChecks>("graph-pelbo", pelbo_watches(),
                                              std::vector<std::string>{"the mirrored copy shown", "the mirrored copy's culling",
                                                                       "a particle field drawn"});
    checks = made.get();
    return made;
}

} // namespace

const std::vector<SceneEntry>& graph_scenes() {
    static const std::vector<SceneEntry> scenes = {{"graph-area", area_image, fn::func_8029D690, area_start},
                                                   {"graph-objects", objects_image, fn::func_8029D690, objects_start},
                                                   {"graph-pelbo", pelbo_image, fn::func_8029D690, pelbo_start}};
    return scenes;
}

} // namespace gvda::boot::graph
