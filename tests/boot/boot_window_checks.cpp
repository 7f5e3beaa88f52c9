#include "boot_window_checks.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The area as the window run draws it: the root's screen area, the orthographic node (scale 2.0:
// one unit a pixel, from the top left), a master list (kind 4, no depth buffer) that the graph walk
// files each node's display list into, and the translation node with the triangle's list. (The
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
    s.u8(layout::translation).u8(0x80).s16(triangle_at[0]).s16(triangle_at[1]).s16(triangle_at[2]).u32(drawn_segment << 24);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

// The area that shows the scene's object instead: the master list, a perspective node (whose field
// of view the objects' visibility test reads) holding the same orthographic node, a camera one unit
// in front of the plane z = 0 looking at it, and the object list. The object is drawn by its model,
// the node of the triangle's list.
constexpr int16_t camera_at[3] = {0, 0, 1};

Script object_area_layout() {
    Script s;
    s.u8(layout::root).u8(0).s16(0).s16(area_centre[0]).s16(area_centre[1]).s16(area_half[0]).s16(area_half[1]);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::node4).u8(0).s16(0);
    s.u8(layout::open).u8(0).s16(0);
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

// Math data of the main segment that the object's path reads (the engine's angle tables come with
// every scene image): the doubles of the sine and cosine routines (the polynomial's coefficients,
// 1/pi and pi as the reduction step) and of the perspective projection (degrees to radians).
constexpr uint32_t sine_coefficients = 0x80339828, sine_reduction = 0x80339848;
constexpr uint32_t cosine_coefficients = 0x803397D8, cosine_reduction = 0x803397F8;
constexpr uint32_t degrees_to_radians = 0x803397B0;

void write_math_data(Image& image) {
    auto put_double = [&](uint32_t vram, double v) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        image.main_word(vram, uint32_t(bits >> 32));
        image.main_word(vram + 4, uint32_t(bits));
    };
    const double coefficients[4] = {-1.0 / 6, 1.0 / 120, -1.0 / 5040, 1.0 / 362880};
    for (uint32_t i = 0; i < 4; ++i) {
        put_double(sine_coefficients + 8 * i, coefficients[i]);
        put_double(cosine_coefficients + 8 * i, coefficients[i]);
    }
    for (uint32_t reduction : {sine_reduction, cosine_reduction}) {
        put_double(reduction, 1.0 / M_PI);
        put_double(reduction + 8, M_PI);
        put_double(reduction + 16, 0.0);
    }
    put_double(degrees_to_radians, M_PI / 180.0);
}

} // namespace

void Vertex::write(Script& to) const { to.s16(x).s16(y).s16(z).s16(0).s16(0).s16(0).u32(rgba); }

Image window_scene_image(bool moving_object) {
    // The level script's start loads the drawn block as segment 4, then calls the scene's script.
    Script first;
    first.u8(command::load_to_segment).u8(12).s16(drawn_segment).u32(drawn_block).u32(drawn_block + drawn_block_size);
    const Script call = commands::frame_call(scene::segment, rom::scene, rom::scene + scene::end_offset,
                                             uint32_t(scene::segment) << 24);
    for (uint8_t b : call.bytes()) first.u8(b);
    Image image = scene_image(first);
    image.bytes(rom::scene + scene::area_layout_offset,
                (moving_object ? object_area_layout() : drawn_area_layout()).bytes());
    if (moving_object) {
        image.bytes(rom::scene + scene::model_layout_offset, object_model_layout().bytes());
        place_object(image);
        write_math_data(image);
    }
    Script block;
    for (uint32_t w : visible_display_list(drawn_segment << 24 | drawn_vertices)) block.u32(w);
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

void check_pictures(Report& report, const std::vector<DumpedPicture>& pictures, float scale) {
    if (pictures.empty()) {
        report.fail("no picture was presented");
        return;
    }
    const DumpedPicture& p = pictures.back();
    const uint32_t width = uint32_t(std::lround(320 * scale)), height = uint32_t(std::lround(240 * scale));
    if (p.width != width || p.height != height) {
        report.fail("the last picture is %ux%u, not the %ux%u of scale %g", p.width, p.height, width, height,
                    double(scale));
        return;
    }
    Point corner[3];
    for (int i = 0; i < 3; ++i) {
        const Point at = area_to_screen(triangle_at[0] + scene_triangle[i].x, triangle_at[1] + scene_triangle[i].y);
        corner[i] = {at.x * scale, at.y * scale};
    }
    // Every pixel whose centre lies more than a pixel inside the triangle shows its colour, every one
    // more than a pixel outside it is black; the edges' own pixels are left out.
    size_t inside = 0, wrong_inside = 0, wrong_outside = 0;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const Point centre{x + 0.5, y + 0.5};
            double d = 1e9;
            for (int e = 0; e < 3; ++e) {
                d = std::min(d, edge_distance(corner[e], corner[(e + 1) % 3], corner[(e + 2) % 3], centre));
            }
            const uint8_t* c = &p.rgb[(size_t(y) * p.width + x) * 3];
            if (d > 1.0) {
                ++inside;
                wrong_inside += !is_colour(c, scene_triangle[0].rgba);
            } else if (d < -1.0) {
                wrong_outside += std::max({c[0], c[1], c[2]}) > 8;
            }
        }
    }
    std::printf("boot window: picture %ux%u: triangle (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f), %zu pixels inside, %zu of "
                "them not its colour, %zu lit outside\n",
                p.width, p.height, corner[0].x, corner[0].y, corner[1].x, corner[1].y, corner[2].x, corner[2].y, inside,
                wrong_inside, wrong_outside);
    if (inside == 0 || wrong_inside * 100 > inside || wrong_outside * 100 > inside) {
        report.fail("the presented picture does not hold the scene's triangle where its viewport and projection "
                    "put it");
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

void check_motion(Report& report, const std::vector<DumpedPicture>& pictures, float scale) {
    // The game's own picture of each present after the first 30 (the last of its set), and its
    // interpolated one before it when there is one.
    struct Shown {
        double real = -1.0, interpolated = -1.0;
    };
    std::map<uint64_t, Shown> shown;
    for (const DumpedPicture& p : pictures) {
        if (p.present_id <= 30) continue;
        Shown& s = shown[p.present_id];
        if (p.frame_index == p.frame_count - 1) s.real = left_edge(p, scale);
        else s.interpolated = left_edge(p, scale);
    }
    size_t steps = 0, advanced = 0, halves = 0, halfway = 0;
    const Shown* before = nullptr;
    for (const auto& [id, s] : shown) {
        if (before != nullptr && before->real >= 0.0 && s.real >= 0.0) {
            ++steps;
            advanced += s.real > before->real + 0.5 * scale;
            if (s.interpolated >= 0.0) {
                ++halves;
                const double middle = (before->real + s.real) / 2.0;
                halfway += std::fabs(s.interpolated - middle) <= 0.25 * std::fabs(s.real - before->real) + 0.25;
            }
        }
        before = &s;
    }
    std::printf("boot window: the object's left edge moved on in %zu of %zu steps between presents; %zu of %zu "
                "interpolated pictures halfway\n",
                advanced, steps, halfway, halves);
    if (steps == 0 || advanced != steps) {
        report.fail("the object's pictures moved on in %zu of %zu presents, the game's object in every frame",
                    advanced, steps);
    }
    if (halfway != halves) report.fail("%zu of %zu interpolated pictures show the object halfway", halfway, halves);
}

void check_interpolation(Report& report, const std::vector<DumpedPicture>& pictures) {
    // Presents after the first second, each of which must give two pictures: the interpolated one
    // (index 0) and the game's own (index 1).
    std::map<uint64_t, std::vector<int32_t>> by_present;
    for (const DumpedPicture& p : pictures) {
        if (p.present_id > 30) by_present[p.present_id].push_back(p.frame_index);
    }
    // The renderer interpolates a workload only while the game's rate is known (its last three
    // frames each lasted the same number of video frames), and leaves out an interpolated frame that
    // comes too late: an interpolated present shows its pictures in order, the interpolated one
    // first, and no picture of the dump may be missing.
    size_t sets = 0, doubled = 0, dropped = 0, disordered = 0;
    for (const DumpedPicture& p : pictures) dropped += p.present_id > 30 ? p.dropped : 0;
    for (const auto& [id, indices] : by_present) {
        const bool interpolated = std::any_of(pictures.begin(), pictures.end(), [&](const DumpedPicture& p) {
            return p.present_id == id && p.frame_count == 2;
        });
        sets += interpolated;
        doubled += interpolated && indices.size() == 2;
        disordered += interpolated && (!std::is_sorted(indices.begin(), indices.end()) || indices.size() > 2 ||
                                       std::adjacent_find(indices.begin(), indices.end()) != indices.end());
    }
    std::printf("boot window: %zu presents after the first 30, %zu of them interpolated, %zu of those with both "
                "pictures, %zu pictures the dump left out\n",
                by_present.size(), sets, doubled, dropped);
    if (doubled == 0) report.fail("at twice the game's rate no present showed two pictures");
    if (disordered != 0 || dropped != 0) {
        report.fail("at twice the game's rate %zu presents showed their pictures out of order, %zu pictures missing",
                    disordered, dropped);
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
    // turns by the recorded step.
    size_t idle = 0, still = 0, held = 0, turned = 0;
    bool turning = false;
    for (size_t i = 1; i < frames.size(); ++i) {
        const GameFrame& a = frames[i - 1];
        const GameFrame& b = frames[i];
        if (a.yaw == no_scene_object || b.yaw == no_scene_object || b.counter != a.counter + 1) continue;
        const int32_t turn = int32_t(int16_t(uint16_t(b.yaw - a.yaw)));
        if (b.task < from) {
            ++idle;
            still += turn == 0;
        } else if (b.task <= to) {
            turning = turning || turn != 0;
            if (!turning) continue;
            ++held;
            turned += turn == step;
        }
    }
    std::printf("boot window: %zu frames turning with the key held, %zu of them by %d; %zu frames before it, %zu of "
                "them still\n",
                held, turned, step, idle, still);
    if (held == 0 || turned != held) {
        report.fail("holding the stick key turned the object in %zu of %zu frames by the recorded run's %d", turned,
                    held, step);
    }
    if (idle == 0 || still != idle) report.fail("the object turned in %zu of %zu frames before the key", idle - still, idle);
}

} // namespace gvda::boot
