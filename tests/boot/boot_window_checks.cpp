#include "boot_window_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "boot_scene.h"
#include "qeld/frame_dump.h"
#include "velkor/recomp.h"
#include "velkor/runtime.h"

namespace gvda::boot {

namespace {

// The graphics microcode's data image that the game's graphics tasks name, and where its version
// text lies in it.
constexpr uint32_t graphics_microcode_data = 0x80339AC0;
constexpr uint32_t microcode_name_offset = 0x100;
constexpr char microcode_name[] = "RSP SW Version: 2.0D, 04-01-96";

// The display list the area draws, with its vertices, in a block of ROM that the level script loads
// as a segment the graphics microcode reaches (the scene's own segment, 0x14, lies past the 16 the
// frame start hands to it).
constexpr uint32_t drawn_segment = 4;
constexpr uint32_t drawn_block = rom::scene + 0x40000;
constexpr uint32_t drawn_elements = 0x80; // the elements' list, which goes on into the triangle's
constexpr uint32_t drawn_vertices = 0x100;
constexpr uint32_t drawn_block_size = 0x200;

// The area's display list, drawn visible: shade colour through the combiner, an opaque surface in
// one cycle, no lighting, no culling; the same three vertices and triangle.
std::vector<uint32_t> visible_display_list(uint32_t vertices_segmented) {
    return {
        0xFCFFFFFF, 0xFFFE793C, // combine: shade colour
        0xB6000000, 0xFFFFFFFF, // clear every geometry mode
        0xB7000000, 0x00000204, // shade, smooth
        0xBA001402, 0x00000000, // one cycle
        0xB900031D, 0x0F0A4000, // opaque surface
        0x04000000 | (2u << 20) | (0u << 16) | 48, vertices_segmented,
        0xBF000000, (0u << 16) | (10u << 8) | 20,
        0xB8000000, 0,
    };
}

// The 2-D elements in fill mode, each in its colour: an anchored one by the renderer's own fill
// rectangle (its commands under an opcode the microcode leaves free, switched on for it alone), one
// without an anchor by the console's; then on into the triangle's list, which sets its own modes.
constexpr uint32_t renderer_opcode = 0x64;
constexpr uint32_t renderer_control = 0x0051454C, renderer_fill_rectangle = 3;

std::vector<uint32_t> elements_display_list(uint32_t triangle_segmented) {
    std::vector<uint32_t> list = {0xBA001402, 0x00300000}; // fill cycle
    for (const Element& e : scene_elements) {
        const uint32_t colour = (e.rgba >> 27) << 11 | (e.rgba >> 19 & 0x1F) << 6 | (e.rgba >> 11 & 0x1F) << 1 | 1;
        list.insert(list.end(), {0xF7000000, colour << 16 | colour});
        // Quarter pixels; the last column and row are drawn in fill mode.
        const uint32_t ulx = uint32_t(e.left) * 4, uly = uint32_t(e.top) * 4;
        const uint32_t lrx = uint32_t(e.right - 1) * 4, lry = uint32_t(e.bottom - 1) * 4;
        if (e.origin == no_origin) {
            list.insert(list.end(), {0xF6000000 | lrx << 12 | lry, ulx << 12 | uly});
        } else {
            list.insert(list.end(), {renderer_control, 1u << 28 | renderer_opcode,
                                     renderer_opcode << 24 | renderer_fill_rectangle, uint32_t(e.origin) << 12 | e.origin,
                                     ulx << 16 | uly, lrx << 16 | lry, renderer_control, 2u << 28});
        }
    }
    list.insert(list.end(), {0x06010000, triangle_segmented});
    return list;
}

// The area as the window run draws it: the root's screen area, the orthographic node (scale 2.0:
// one unit a pixel, from the top left), a master list (kind 4, no depth buffer) that the graph walk
// files each node's display list into, and the translation node with the elements' and the
// triangle's list. (The
// scene's own area has no master list, so nothing of it is drawn, and its camera node's look-at
// needs the engine's arctangent data.)
constexpr int16_t area_centre[2] = {160, 120}, area_half[2] = {160, 120};
constexpr int16_t ortho_scale = 200; // hundredths
constexpr int16_t triangle_at[3] = {160, 120, 0};

Script drawn_area_layout() {
    Script s;
    s.u8(layout::root).u8(0).s16(0).s16(area_centre[0]).s16(area_centre[1]).s16(area_half[0]).s16(area_half[1]);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::ortho).u8(0).s16(ortho_scale);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::node4).u8(0).s16(0);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::translation).u8(0x80).s16(triangle_at[0]).s16(triangle_at[1]).s16(triangle_at[2]).u32(drawn_segment << 24 | drawn_elements);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

// The area that shows the scene's object instead: the master list, first the generated-list node
// without a callback (the game's screen clear: it fills the picture between the borders with its
// colour, opaque black, ahead of everything else in layer 0; the frame's start clears only the
// borders, so without it each framebuffer would keep every picture drawn into it), a perspective
// node (whose field of view the objects' visibility test reads) holding the same orthographic
// node, a camera one unit in front of the plane z = 0 looking at it, and the object list. The
// object is drawn by its model, the node of the triangle's list.
constexpr int16_t camera_at[3] = {0, 0, 1};
constexpr int16_t clear_colour = 0x0001; // 16-bit RGBA: black, opaque

Script object_area_layout(bool clear_screen) {
    Script s;
    s.u8(layout::root).u8(0).s16(0).s16(area_centre[0]).s16(area_centre[1]).s16(area_half[0]).s16(area_half[1]);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::node4).u8(0).s16(0);
    s.u8(layout::open).u8(0).s16(0);
    if (clear_screen) s.u8(layout::node300).u8(0).s16(clear_colour).u32(0);
    s.u8(layout::node259).u8(0).s16(45).s16(100).s16(5000);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::ortho).u8(0).s16(ortho_scale);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::camera).u8(0).s16(0).s16(camera_at[0]).s16(camera_at[1]).s16(camera_at[2]).s16(0).s16(0).s16(0).u32(0);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::selector).u8(0).s16(0);
    for (int i = 0; i < 5; ++i) s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

Script object_model_layout() {
    Script s;
    s.u8(layout::plain).u8(0).s16(0);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::translation).u8(0x80).s16(0).s16(0).s16(0).u32(drawn_segment << 24);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

// The object: placed facing the camera where its whole triangle shows, its behaviour asking first for
// the service that draws it where it is (flag word bit 0), then moving 2.0 along x a frame.
constexpr int16_t object_start[3] = {100, 120, 0};
// Its move along x a frame, as its behaviour steps it.
constexpr double object_step = 2.0;

void place_object(Image& image) {
    const std::vector<uint8_t> script = scene::command_script().bytes();
    for (size_t at = 0; at + 1 < script.size() && script[at + 1] != 0; at += script[at + 1]) {
        if (script[at] != command::placement) continue;
        Script placed;
        for (int16_t v : object_start) placed.s16(v);
        placed.s16(0).s16(0).s16(0);
        image.bytes(rom::scene + scene::script_offset + uint32_t(at) + 4, placed.bytes());
        break;
    }
    std::vector<uint32_t> words = scene::behaviour();
    words.insert(words.begin() + 1, uint32_t(object::set_int) << 24 | 1u << 16 | 1u);
    Script behaviour;
    for (uint32_t w : words) behaviour.u32(w);
    image.bytes(rom::scene + scene::behaviour_offset, behaviour.bytes());
}

} // namespace

void Vertex::write(Script& to) const { to.s16(x).s16(y).s16(z).s16(0).s16(0).s16(0).u32(rgba); }

Image window_scene_image(bool moving_object, bool clear_screen) {
    // The level script's start loads the drawn block as segment 4, then calls the scene's script.
    Script first;
    first.u8(command::load_to_segment).u8(12).s16(drawn_segment).u32(drawn_block).u32(drawn_block + drawn_block_size);
    const Script call = commands::frame_call(scene::segment, rom::scene, rom::scene + scene::end_offset,
                                             uint32_t(scene::segment) << 24);
    for (uint8_t b : call.bytes()) first.u8(b);
    Image image = scene_image(first);
    image.bytes(rom::scene + scene::area_layout_offset,
                (moving_object ? object_area_layout(clear_screen) : drawn_area_layout()).bytes());
    if (moving_object) {
        image.bytes(rom::scene + scene::model_layout_offset, object_model_layout().bytes());
        place_object(image);
        write_math_data(image);
    }
    Script block;
    for (uint32_t w : visible_display_list(drawn_segment << 24 | drawn_vertices)) block.u32(w);
    while (block.size() < drawn_elements) block.u8(0);
    for (uint32_t w : elements_display_list(drawn_segment << 24)) block.u32(w);
    while (block.size() < drawn_vertices) block.u8(0);
    for (const Vertex& v : scene_triangle) v.write(block);
    image.bytes(drawn_block, block.bytes());
    const auto* name = reinterpret_cast<const uint8_t*>(microcode_name);
    image.bytes(main_offset(graphics_microcode_data + microcode_name_offset), {name, sizeof(microcode_name)});
    return image;
}

int64_t scene_object_value(uint8_t* rdram, uint32_t offset) {
    const uint32_t object = scene::object_record(rdram, scene::behaviour_offset);
    return object == 0 ? no_scene_object : int32_t(velkor::load_u32(rdram, object + offset));
}

std::vector<DumpedPicture> read_frame_dump(const std::filesystem::path& file) {
    std::vector<DumpedPicture> pictures;
    std::ifstream in(file, std::ios::binary);
    QELD::FrameDumpHeader header;
    while (in.read(reinterpret_cast<char*>(&header), sizeof(header))) {
        if (std::memcmp(header.magic, "QEFD", 4) != 0) break;
        DumpedPicture picture;
        picture.width = header.width;
        picture.height = header.height;
        picture.frame_index = header.frameIndex;
        picture.frame_count = header.frameCount;
        picture.present_id = header.presentId;
        picture.dropped = header.droppedFrames;
        picture.rgb.resize(size_t(header.width) * header.height * 3);
        if (!in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()))) break;
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::vector<float> read_float_samples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

void Report::fail(const char* format, ...) {
    ++failures;
    std::printf("boot window: FAIL ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
}

const char* stage_of(int tid, const std::string& name, int gfx_thread) {
    if (name.rfind("[Game] ", 0) == 0) return stage_names[0];
    if (tid == gfx_thread) return stage_names[1];
    if (name == "SP Task Thread") return stage_names[2];
    if (name == "QELD Present") return stage_names[3];
    if (name == "QELD Workload") return stage_names[4];
    if (name.rfind("llvmpipe", 0) == 0 || name == "Gfx Thread") return stage_names[5];
    return stage_names[6];
}

float resolution_scale_of(const std::string& resolution, uint32_t window_height) {
    if (resolution == "Original") return 1.0f;
    if (resolution == "Original2x") return 2.0f;
    return float(std::max<uint32_t>(1, (window_height + 239) / 240));
}

double Placement::x(double x, uint16_t origin) const {
    const double anchor = origin >= no_origin ? 160.0 : 320.0 * origin / 1024.0 * weight + (1.0 - weight) * 160.0;
    return (x - anchor) * scale + anchor * width / 320.0;
}

Placement placement_of(const std::string& resolution, const std::string& aspect, uint32_t window_width,
                       uint32_t window_height) {
    Placement p;
    p.scale = resolution_scale_of(resolution, window_height);
    double widened = 1.0;
    if (aspect == "Expand") {
        widened = std::max(1.0, double(window_width) / double(window_height) / (4.0 / 3.0));
        p.weight = 1.0f;
    }
    p.width = uint32_t(std::lround(320.0 * p.scale * widened));
    return p;
}

namespace {

// A sample of an eighth of full scale is sound.
constexpr float audible = 0.125f;

struct Point {
    double x, y;
};

// A point of the area's world where the root's viewport and the orthographic node put it, in
// console pixels (the orthographic box from the root's screen area scaled by the node, mapped onto
// the viewport).
Point area_to_screen(double x, double y) {
    const double s = ortho_scale / 100.0;
    const double left = (area_centre[0] - area_half[0]) * 0.5 * s, right = (area_centre[0] + area_half[0]) * 0.5 * s;
    const double bottom = (area_centre[1] + area_half[1]) * 0.5 * s, top = (area_centre[1] - area_half[1]) * 0.5 * s;
    const double nx = 2.0 * (x - left) / (right - left) - 1.0, ny = 2.0 * (y - bottom) / (top - bottom) - 1.0;
    return {area_centre[0] + area_half[0] * nx, area_centre[1] - area_half[1] * ny};
}

// Signed distance of p from the edge a-b, positive on the side of c.
double edge_distance(Point a, Point b, Point c, Point p) {
    const double nx = -(b.y - a.y), ny = b.x - a.x, length = std::hypot(nx, ny);
    const double side = (c.x - a.x) * nx + (c.y - a.y) * ny > 0 ? 1.0 : -1.0;
    return side * ((p.x - a.x) * nx + (p.y - a.y) * ny) / length;
}

bool is_colour(const uint8_t* c, uint32_t rgba) {
    const int want[3] = {int(rgba >> 24), int(rgba >> 16 & 0xFF), int(rgba >> 8 & 0xFF)};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(c[i]) - want[i]) > 8) return false;
    }
    return true;
}

} // namespace

namespace {

// How one picture holds the scene: its size against the placement's, and the pixels inside the
// triangle and the 2-D elements that do not show their colours and those lit away from them all.
struct SceneMatch {
    uint32_t n = 1; // the dump's block size
    uint32_t width = 0, height = 0;
    bool sized = false;
    Point corner[3] = {};
    struct Box {
        double left, top, right, bottom;
    } boxes[std::size(scene_elements)] = {};
    size_t inside = 0, wrong_inside = 0, wrong_outside = 0;
    size_t in_element[std::size(scene_elements)] = {}, wrong_element[std::size(scene_elements)] = {};

    bool holds_triangle() const { return inside != 0 && wrong_inside * 100 <= inside; }
    bool lit_away() const { return wrong_outside * 100 > inside; }
    bool holds_element(size_t i) const { return in_element[i] != 0 && wrong_element[i] * 100 <= in_element[i]; }
    bool holds_scene() const {
        if (!sized || !holds_triangle() || lit_away()) return false;
        for (size_t i = 0; i < std::size(scene_elements); ++i) {
            if (!holds_element(i)) return false;
        }
        return true;
    }
};

SceneMatch match_scene(const DumpedPicture& p, const Placement& placement) {
    SceneMatch m;
    // The dump keeps a picture wider than 640 as the means of its n x n blocks, n the least that
    // brings it to 640 or less.
    m.n = (placement.width + 639) / 640;
    const uint32_t n = m.n;
    const double scale = double(placement.scale) / n;
    m.width = placement.width / n;
    m.height = uint32_t(std::lround(240 * placement.scale)) / n;
    m.sized = p.width == m.width && p.height == m.height;
    if (!m.sized) return m;
    for (int i = 0; i < 3; ++i) {
        const Point at = area_to_screen(triangle_at[0] + scene_triangle[i].x, triangle_at[1] + scene_triangle[i].y);
        m.corner[i] = {placement.x(at.x, no_origin) / n, at.y * scale};
    }
    for (size_t i = 0; i < std::size(scene_elements); ++i) {
        const Element& e = scene_elements[i];
        m.boxes[i] = {placement.x(e.left, e.origin) / n, e.top * scale, placement.x(e.right, e.origin) / n,
                      e.bottom * scale};
    }
    // Every pixel whose centre lies more than a pixel inside the triangle shows its colour, every one
    // inside an element (more than a console pixel from its edges: anchored edges keep to the grid of
    // whole console pixels) the element's; every one more than that outside them all is black.
    const double margin = std::max(1.0, scale);
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const Point centre{x + 0.5, y + 0.5};
            double d = 1e9;
            for (int e = 0; e < 3; ++e) {
                d = std::min(d, edge_distance(m.corner[e], m.corner[(e + 1) % 3], m.corner[(e + 2) % 3], centre));
            }
            const uint8_t* c = &p.rgb[(size_t(y) * p.width + x) * 3];
            bool near_element = false;
            for (size_t i = 0; i < std::size(m.boxes); ++i) {
                const SceneMatch::Box& b = m.boxes[i];
                const double inner = std::min({centre.x - b.left, b.right - centre.x, centre.y - b.top, b.bottom - centre.y});
                if (inner > margin) {
                    ++m.in_element[i];
                    m.wrong_element[i] += !is_colour(c, scene_elements[i].rgba);
                }
                near_element = near_element || inner >= -margin;
            }
            if (d > 1.0) {
                ++m.inside;
                m.wrong_inside += !is_colour(c, scene_triangle[0].rgba);
            } else if (d < -1.0 && !near_element) {
                m.wrong_outside += std::max({c[0], c[1], c[2]}) > 8;
            }
        }
    }
    return m;
}

// Every pixel black (no channel above 8).
bool is_black(const DumpedPicture& p) {
    return std::all_of(p.rgb.begin(), p.rgb.end(), [](uint8_t c) { return c <= 8; });
}

// The commonest colour of a picture, for a message.
std::array<uint8_t, 3> commonest_colour(const DumpedPicture& p) {
    std::map<std::array<uint8_t, 3>, size_t> counts;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) ++counts[{p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]}];
    std::array<uint8_t, 3> best{};
    size_t most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) most = count, best = colour;
    }
    return best;
}

} // namespace

void check_pictures(Report& report, const std::vector<DumpedPicture>& pictures, const Placement& placement) {
    if (pictures.empty()) {
        report.fail("no picture was presented");
        return;
    }
    const DumpedPicture& p = pictures.back();
    const SceneMatch m = match_scene(p, placement);
    const uint32_t n = m.n;
    if (!m.sized) {
        report.fail("the last picture is %ux%u, not the %ux%u of scale %g%s", p.width * n, p.height * n,
                    m.width * n, m.height * n, double(placement.scale),
                    placement.width != uint32_t(std::lround(320 * placement.scale)) ? " widened for the window" : "");
        return;
    }
    std::printf("boot window: picture %ux%u (dumped at 1/%u): triangle (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f), %zu pixels inside, %zu of "
                "them not its colour, %zu lit outside\n",
                p.width, p.height, n, m.corner[0].x, m.corner[0].y, m.corner[1].x, m.corner[1].y, m.corner[2].x,
                m.corner[2].y, m.inside, m.wrong_inside, m.wrong_outside);
    if (!m.holds_triangle()) {
        report.fail("the presented picture does not hold the scene's triangle where its viewport and projection "
                    "put it");
    }
    if (m.lit_away()) {
        report.fail("%zu pixels of the presented picture are lit away from the scene's triangle and 2-D elements",
                    m.wrong_outside);
    }
    for (size_t i = 0; i < std::size(m.boxes); ++i) {
        const SceneMatch::Box& b = m.boxes[i];
        std::printf("boot window: element %zu (%s) at x %.1f-%.1f, y %.1f-%.1f: %zu pixels inside, %zu of them not its "
                    "colour\n",
                    i, scene_elements[i].origin == no_origin ? "no anchor" : "anchored", b.left, b.right, b.top,
                    b.bottom, m.in_element[i], m.wrong_element[i]);
        if (!m.holds_element(i)) {
            report.fail("the presented picture does not hold the scene's 2-D element %zu where its %s puts it", i,
                        scene_elements[i].origin == no_origin ? "place" : "anchor");
        }
    }
}

void check_first_picture(Report& report, const std::vector<DumpedPicture>& pictures, const Placement& placement) {
    size_t black = 0;
    for (const DumpedPicture& p : pictures) {
        if (p.dropped != 0) {
            report.fail("the dump left out %u pictures before the first one that is not black: the first picture is "
                        "unknown",
                        p.dropped);
            return;
        }
        if (is_black(p)) {
            ++black;
            continue;
        }
        std::printf("boot window: the first picture that is not black is picture %zu (present %llu), after %zu black "
                    "ones\n",
                    black + 1, static_cast<unsigned long long>(p.present_id), black);
        if (!match_scene(p, placement).holds_scene()) {
            const std::array<uint8_t, 3> c = commonest_colour(p);
            report.fail("the first picture that is not black (present %llu, %ux%u, mostly (%u, %u, %u)) is not the "
                        "scene's",
                        static_cast<unsigned long long>(p.present_id), p.width, p.height, c[0], c[1], c[2]);
        }
        return;
    }
}

namespace {

// The mean over the rows of the triangle's left edge, each row's first lit pixel less its offset from
// the top edge along the left side (half a pixel a row); -1 without a lit row.
double left_edge(const DumpedPicture& p, float scale) {
    const double top = (object_start[1] + scene_triangle[0].y) * scale;
    double sum = 0.0;
    size_t rows = 0;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t* c = &p.rgb[(size_t(y) * p.width + x) * 3];
            if (std::max({c[0], c[1], c[2]}) > 40) {
                sum += x - (y + 0.5 - top) / 2.0;
                ++rows;
                break;
            }
        }
    }
    return rows == 0 ? -1.0 : sum / double(rows);
}

} // namespace

void check_motion(Report& report, const std::vector<DumpedPicture>& pictures, const std::vector<GfxEvent>& events,
                  float scale) {
    // The game's own picture of each present after the first 30 (the last of its set), and the
    // interpolated one before it in a set of two.
    struct Shown {
        double real = -1.0, interpolated = -1.0;
    };
    std::map<uint64_t, Shown> shown;
    for (const DumpedPicture& p : pictures) {
        if (p.present_id <= 30) continue;
        Shown& s = shown[p.present_id];
        if (p.frame_index == p.frame_count - 1) s.real = left_edge(p, scale);
        else if (p.frame_count == 2) s.interpolated = left_edge(p, scale);
    }
    std::map<uint64_t, uint64_t> workloads; // by present: the workload it names
    for (const GfxEvent& e : events) {
        if (e.kind == GfxEvent::Present) workloads[e.present] = e.workload;
    }
    // Between two presents the object moves on; or, while the game's frame is late, the newest
    // picture is shown again (a present of the workload the one before named): it stands still.
    // A picture older than one shown already is never right, nor a new frame that stands still.
    size_t steps = 0, advanced = 0, again = 0, back = 0, halves = 0, halfway = 0;
    uint64_t before_id = 0;
    const Shown* before = nullptr;
    for (const auto& [id, s] : shown) {
        if (before != nullptr && before->real >= 0.0 && s.real >= 0.0) {
            ++steps;
            const double moved = s.real - before->real;
            const auto named = workloads.find(id), named_before = workloads.find(before_id);
            const bool shown_again = id == before_id + 1 && named != workloads.end() &&
                                     named_before != workloads.end() && named->second == named_before->second;
            if (moved > 0.5 * scale) {
                ++advanced;
            } else if (moved < -0.5 * scale) {
                if (++back <= 10) {
                    report.fail("the object's picture stepped back %ld frames at present %llu",
                                std::lround(-moved / (object_step * scale)), static_cast<unsigned long long>(id));
                }
            } else if (shown_again) {
                ++again;
                std::printf("boot window: the object's picture stood still at present %llu (the picture of present "
                            "%llu shown again)\n",
                            static_cast<unsigned long long>(id), static_cast<unsigned long long>(before_id));
            } else if (steps - advanced - again - back <= 10) {
                std::printf("boot window: the object's picture stood still at present %llu, a new frame of the "
                            "game's\n",
                            static_cast<unsigned long long>(id));
            }
            if (s.interpolated >= 0.0) {
                ++halves;
                const double middle = (before->real + s.real) / 2.0;
                halfway += std::fabs(s.interpolated - middle) <= 0.25 * std::fabs(s.real - before->real) + 0.25;
            }
        }
        before = &s;
        before_id = id;
    }
    std::printf("boot window: the object's left edge moved on in %zu of %zu steps between presents, stood still in "
                "%zu (a picture shown again), stepped back in %zu; %zu of %zu interpolated pictures halfway\n",
                advanced, steps, again, back, halfway, halves);
    if (steps == 0 || advanced + again != steps) {
        report.fail("the object's pictures moved on in %zu of %zu presents, the game's object in every frame",
                    advanced, steps - again);
    }
    if (halfway != halves) report.fail("%zu of %zu interpolated pictures show the object halfway", halfway, halves);
}

void check_interpolation(Report& report, const std::vector<DumpedPicture>& pictures,
                         const std::vector<GfxEvent>& events) {
    // The game's rate as the renderer counts it: the screen updates from one change of the
    // displayed VI to the next, the last three of them when a workload is handed over. A workload
    // that another one follows before the next present has its pictures taken over by that one.
    std::map<uint64_t, bool> regular;       // by workload: made at two ticks a frame, not taken over
    std::map<uint64_t, uint64_t> workloads; // by present: the workload it names
    uint32_t intervals[3] = {}, next = 0, unchanged = 0;
    uint64_t since_present = 0; // the last workload handed over since the last present
    for (const GfxEvent& e : events) {
        if (e.kind == GfxEvent::ScreenUpdate && e.displaying) {
            if (e.changed) {
                intervals[next] = unchanged + 1;
                next = (next + 1) % 3;
                unchanged = 0;
            } else {
                ++unchanged;
            }
        } else if (e.kind == GfxEvent::Workload) {
            if (since_present != 0) regular[since_present] = false;
            regular[e.workload] = intervals[0] == 2 && intervals[1] == 2 && intervals[2] == 2;
            since_present = e.workload;
        } else if (e.kind == GfxEvent::Present) {
            workloads[e.present] = e.workload;
            since_present = 0;
        }
    }
    // Presents after the first second that the record names (the dump goes on meanwhile); the last
    // picture of the dump may still wait for the next capture, so the last present is left out.
    std::map<uint64_t, std::vector<const DumpedPicture*>> by_present;
    for (const DumpedPicture& p : pictures) {
        if (p.present_id > 30 && workloads.count(p.present_id) != 0) by_present[p.present_id].push_back(&p);
    }
    if (!by_present.empty()) by_present.erase(std::prev(by_present.end()));
    size_t doubled = 0, expected_doubled = 0, wrong = 0, dropped = 0;
    for (const auto& [id, shown] : by_present) {
        for (const DumpedPicture* p : shown) dropped += p->dropped;
        const bool twice = regular[workloads[id]];
        expected_doubled += twice;
        std::vector<int32_t> order;
        bool counts = true;
        for (const DumpedPicture* p : shown) {
            order.push_back(p->frame_index);
            counts = counts && p->frame_count == (twice ? 2 : 1);
        }
        const bool both = order == std::vector<int32_t>{0, 1};
        doubled += twice && counts && both;
        wrong += !counts || (twice ? !both : order != std::vector<int32_t>{0});
    }
    std::printf("boot window: %zu presents after the first 30, %zu of them of frames the game made at two VI ticks, "
                "%zu of those with both pictures in order; %zu presents not as their workload's rate asks, %zu "
                "pictures the dump left out\n",
                by_present.size(), expected_doubled, doubled, wrong, dropped);
    if (expected_doubled == 0) report.fail("at twice the game's rate no present was of a frame the game made at its rate");
    if (wrong != 0 || dropped != 0) {
        report.fail("at twice the game's rate %zu presents did not show the pictures their workload's rate asks for, "
                    "%zu pictures missing",
                    wrong, dropped);
    }
}

void check_swap_ticks(Report& report, const std::vector<SwapRequest>& swaps, const std::vector<Commit>& commits) {
    std::map<int64_t, size_t> ticks; // by the ticks a swap took: how many did
    size_t unshown = 0;
    for (size_t i = 1; i < swaps.size(); ++i) {
        const SwapRequest& swap = swaps[i];
        if (swap.tick < 60 || swap.framebuffer == swaps[i - 1].framebuffer) continue;
        const uint32_t physical = swap.framebuffer & 0x1FFFFFFF;
        const auto shown = std::find_if(commits.begin(), commits.end(), [&](const Commit& c) {
            return c.tick >= swap.tick && c.framebuffer == physical;
        });
        // The run may end before the last swap is shown.
        if (shown == commits.end()) {
            unshown += i + 1 < swaps.size();
            continue;
        }
        ticks[shown->tick - swap.tick]++;
    }
    std::printf("boot window: VI ticks from a swap request to the commit of the present that shows it:");
    for (const auto& [n, count] : ticks) std::printf(" %lld in %zu", static_cast<long long>(n), count);
    std::printf("; %zu swaps never shown\n", unshown);
    const size_t next_retrace = ticks.count(1) != 0 ? ticks.at(1) : 0;
    size_t all = 0;
    for (const auto& [n, count] : ticks) all += count;
    if (all == 0 || next_retrace != all || unshown != 0) {
        report.fail("%zu of %zu swaps reached the screen at the next retrace (%zu never shown)", next_retrace, all,
                    unshown);
    }
}

void check_music_wait(Report& report, const std::vector<GameFrame>& frames) {
    // The game's sound reset (0x80317948, from the level's music start 0x80249178 through the sound
    // mode's set-up 0x80322230) fades the voices and waits for one audio frame, then for three and
    // three more (0x80317914, polling the counter that each audio frame's 0x8031E7B8 steps).
    constexpr int64_t reset_wait = 1 + 3 + 3;
    constexpr size_t around = 4;
    const auto first_music = std::find_if(frames.begin(), frames.end(), [](const GameFrame& f) { return f.music; });
    if (first_music == frames.end() || first_music == frames.begin()) {
        report.fail("no frame of the run asked for the music");
        return;
    }
    const size_t request = size_t(first_music - frames.begin()) - 1;
    if (request < around || request + around >= frames.size()) {
        report.fail("the music request's frame %zu has not %zu frames on each side", request, around);
        return;
    }
    std::printf("boot window: VI ticks from a controller read to the frame's graphics task around the music request:");
    size_t wrong = 0;
    for (size_t i = request - around; i <= request + around; ++i) {
        const GameFrame& f = frames[i];
        const int64_t waited = f.task_tick < 0 ? -1 : f.task_tick - f.tick;
        std::printf(" %lld%s", static_cast<long long>(waited), i == request ? " (the request)" : "");
        wrong += waited != (i == request ? reset_wait : 0);
    }
    std::printf("\n");
    if (wrong != 0) {
        report.fail("%zu frames around the music request took other VI ticks from the read to the task than the "
                    "game's own (%lld for the request's sound reset, 0 for the others)",
                    wrong, static_cast<long long>(reset_wait));
    }
}

void check_sound(Report& report, const std::vector<float>& samples, int64_t music_offset) {
    if (music_offset < 0) {
        report.fail("the scene never asked for its music");
        return;
    }
    const size_t at = std::min(samples.size(), size_t(music_offset) / sizeof(float));
    float before = 0.0f;
    for (size_t i = 0; i < at; ++i) before = std::max(before, std::fabs(samples[i]));
    size_t first = samples.size();
    float after = 0.0f;
    for (size_t i = at; i < samples.size(); ++i) {
        after = std::max(after, std::fabs(samples[i]));
        if (first == samples.size() && std::fabs(samples[i]) >= audible) first = i;
    }
    std::printf("boot window: the device took %zu samples before the music was asked for (peak %g), %zu after "
                "(peak %g, sound from %zu samples after the request)\n",
                at, double(before), samples.size() - at, double(after), first - at);
    if (before != 0.0f) report.fail("sound (peak %g) reached the device before the music was asked for", double(before));
    if (first == samples.size()) {
        report.fail("no sound (peak %g or more) reached the device after the music request", double(audible));
    }
}

void check_turn(Report& report, const std::vector<GameFrame>& frames, uint32_t from, uint32_t to, int32_t step) {
    // Before the press the object stays; from the first frame that turned after it up to the release
    // (the key reaches the game a few frames after its task, however long that takes) every frame
    // turns by the recorded step. A frame's turn comes from the read before it (frame a): the key
    // is let go once task `to` was counted, so only a read made before that (a.task < to) is sure
    // to have seen it held; the renderer counts the tasks after the game's reads, and under load
    // several reads see the count at `to`, the later ones after the release.
    size_t idle = 0, still = 0, held = 0, turned = 0, at_release = 0;
    bool turning = false;
    for (size_t i = 1; i < frames.size(); ++i) {
        const GameFrame& a = frames[i - 1];
        const GameFrame& b = frames[i];
        at_release += a.task == to;
        if (a.yaw == no_scene_object || b.yaw == no_scene_object || b.counter != a.counter + 1) continue;
        const int32_t turn = int32_t(int16_t(uint16_t(b.yaw - a.yaw)));
        if (b.task < from) {
            ++idle;
            still += turn == 0;
        } else if (a.task < to) {
            turning = turning || turn != 0;
            if (!turning) continue;
            ++held;
            turned += turn == step;
        }
    }
    std::printf("boot window: %zu frames turning with the key held, %zu of them by %d; %zu frames before it, %zu of "
                "them still; %zu reads saw the release's task count\n",
                held, turned, step, idle, still, at_release);
    if (held == 0 || turned != held) {
        report.fail("holding the stick key turned the object in %zu of %zu frames by the recorded run's %d", turned,
                    held, step);
    }
    if (idle == 0 || still != idle) report.fail("the object turned in %zu of %zu frames before the key", idle - still, idle);
}

} // namespace gvda::boot
