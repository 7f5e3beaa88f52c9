#include "scene_menu_segment.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "scene_title.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot::menu_segment {

namespace {

using velkor::load_u32;
using namespace words;

// The main segment's display callback that builds a mode's frame (its node's +0x18 the mode).
constexpr uint32_t frame_callback = 0x802764B0;
// The segment's data words the path reads, the test's values.
constexpr uint32_t update_switch = 0x801A81E0;
constexpr uint32_t digits_lower = 0x80335A70, digits_upper = 0x80335A84;
// The stepper's frame marks (the looping range's end and start, the frame after the rise) and the
// input's scales of the stick to the cursor.
constexpr uint32_t stepper_marks = 0x801B8E14;
constexpr float loop_end_mark = 650.0f, loop_start_mark = 645.0f, after_rise_mark = 640.0f;
constexpr uint32_t cursor_scales = 0x801B9978;
constexpr uint32_t camera_follow_share = 0x801B5DD4, turn_divisor = 0x801B8A40, look_bound = 0x801B8A2C;
constexpr double cursor_scale_x = 0.25, cursor_scale_y = 0.125;

// The data segment the set-ups build from: segment 4 of the game image at this ROM place, loaded
// whole (and relocated) for each build list; the game code names the lists by their segment
// addresses.
constexpr uint32_t data_rom = 0x2739A0, data_size = 0x32780;
constexpr uint32_t data_segment = 0x04000000;
constexpr uint32_t setup_lists[] = {0x04000000, 0x04000800};
constexpr uint32_t scene_list = 0x04001000;
// The lists the scene's list runs nested, the test's.
constexpr uint32_t setters_list = 0x04003000;
// The word of the segment that keeps the set-up's second object (the object its second list leaves
// current).
constexpr uint32_t second_setup_object = 0x801A8478;
// The test's texts in the data segment (names of the lists' objects).
constexpr uint32_t data_texts = 0x04008000;

// Build commands: opcode, words A and B, X, Y, Z; the list's header and end.
constexpr uint32_t list_header = 0xD1D4, list_end = 58;
namespace op {
enum : uint32_t {
    numeric_names = 0, vector = 1, position = 2, place = 3, direction = 4, scale = 5, angles = 6, header_flags = 7,
    set_bits = 8, clear_bits = 9, node_vector = 10, link_value = 11, nested = 12, draw_index = 13, make = 15,
    group_begin = 16, group_gather = 17, group_add = 18, flags_word = 19, scale_set = 20, second_group = 21,
    group_word = 22, third_group = 23, value_of = 24, named_value = 25, node_offset = 26, body_offset = 27,
    attach_named = 28, attach = 29, select = 30, body_word = 31, node_step = 32, material_colour = 33,
    colour = 34, word_value = 35, face_word = 36, match_groups = 37, meet_groups = 38, check_node = 39,
    attach_to = 40, offset_vector = 41, suffix = 43, selector_word = 44, list_word = 45, open_part = 46,
    chained_link = 47, close_part = 48, point_at = 49, child = 50, material_word = 52, plane_pair = 53,
    copy = 54, body_of = 55,
};
} // namespace op
// Maker numbers of the make command.
namespace maker {
enum : uint32_t {
    body = 1, node = 2, camera = 4, vertex = 5, face = 6, link = 8, material = 9, model = 10, panel = 11,
    label = 12, view = 13, animator = 14, records = 15, point = 16, group = 18,
};
} // namespace maker

class BuildList {
public:
    BuildList() { command(list_header); }
    BuildList& command(uint32_t opcode, uint32_t a = 0, uint32_t b = 0, float x = 0, float y = 0, float z = 0) {
        for (uint32_t w : {opcode, a, b, f32_bits(x), f32_bits(y), f32_bits(z)}) words_.push_back(w);
        return *this;
    }
    BuildList& make(uint32_t maker_number, uint32_t name) { return command(op::make, name, maker_number); }
    BuildList& xyz(uint32_t opcode, float x, float y, float z) { return command(opcode, 0, 0, x, y, z); }
    BuildList& named(uint32_t opcode, uint32_t name) { return command(opcode, name); }
    BuildList& value(uint32_t opcode, uint32_t b) { return command(opcode, 0, b); }
    std::vector<uint32_t> done() const {
        std::vector<uint32_t> w = words_;
        for (uint32_t v : {list_end, 0u, 0u, 0u, 0u, 0u}) w.push_back(v);
        return w;
    }

private:
    std::vector<uint32_t> words_;
};

// The data segment's bytes after the lists: texts and records, each at its own segment address.
class Data {
public:
    uint32_t text(const char* text) {
        const uint32_t at = here();
        for (const char* c = text; *c != 0; ++c) bytes_.push_back(uint8_t(*c));
        do bytes_.push_back(0); while (bytes_.size() % 4 != 0);
        return at;
    }
    uint32_t words(const std::vector<uint32_t>& words) {
        const uint32_t at = here();
        for (uint32_t w : words) {
            for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(uint8_t(w >> shift));
        }
        return at;
    }
    uint32_t halves(const std::vector<int16_t>& halves) {
        const uint32_t at = here();
        for (int16_t h : halves) {
            bytes_.push_back(uint8_t(uint16_t(h) >> 8));
            bytes_.push_back(uint8_t(h));
        }
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
        return at;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    uint32_t here() const { return data_texts + uint32_t(bytes_.size()); }
    std::vector<uint8_t> bytes_;
};

// A float holding an integer's bits (a setter's word given in a command's float field).
float f32_bits_as_float(uint32_t bits) { return std::bit_cast<float>(bits); }

uint32_t data_offset(uint32_t segment_address) { return data_rom + (segment_address - data_segment); }

void put_words(Image& image, uint32_t rom, const std::vector<uint32_t>& words) {
    for (size_t i = 0; i < words.size(); ++i) image.word(rom + 4 * uint32_t(i), words[i]);
}

void put_menu_text(Image& image, uint32_t vram, const char* text) {
    image.bytes(menu_rom_offset(vram), std::span(reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1));
}

void put_menu_double(Image& image, uint32_t vram, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    image.word(menu_rom_offset(vram), uint32_t(bits >> 32));
    image.word(menu_rom_offset(vram + 4), uint32_t(bits));
}

// The menu segment's data that the path reads, the test's: the names its code gives its objects
// and views, the formats of generated names.
void put_menu_data(Image& image) {
    const std::pair<uint32_t, const char*> texts[] = {
        {0x801B8D40, "STAGE"}, {0x801B8D50, "ANIM"}, {0x801B8D58, "CAMERA"},
        {0x801B96E8, "CURSOR"}, {0x801B96F0, "CURSOR"}, {0x801B96F8, "CURSOR"},
        {0x801B60CC, "N%d"}, {0x801B5FE0, "ANON"}, {0x801B6040, "%d"}, {0x801B602C, "%d"},
        {0x801B9168, "VIEW2"}, {0x801B9170, "VIEW3"}, {0x801A961C, "ROOT"}, {0x801A9700, "CURVIEW"},
        // The frame meters' report (Z asks for it): its heading and one line a meter, with each of the
        // debug formatter's conversions.
        {0x801B8370, "meters\n"}, {0x801B837C, "%s %4.1f %d %x %c %%\n"},
    };
    for (const auto& [vram, text] : texts) put_menu_text(image, vram, text);
    // The digits of the main segment's formatted print (its data), with which the segment names its
    // numbered objects and parts.
    for (const auto& [vram, digits] : {std::pair{digits_lower, "0123456789abcdef"}, std::pair{digits_upper, "0123456789ABCDEF"}}) {
        image.bytes(main_offset(vram), std::span(reinterpret_cast<const uint8_t*>(digits), 16));
    }
    // The switch of the views' update passes (a word of the segment's data): on.
    image.word(menu_rom_offset(update_switch), 1);
    for (const auto& [i, mark] : {std::pair{0u, loop_end_mark}, {1u, loop_start_mark}, {2u, after_rise_mark}}) {
        image.word(menu_rom_offset(stepper_marks + 4 * i), f32_bits(mark));
    }
    // The share of its followed object's turn that a camera takes each frame.
    image.word(menu_rom_offset(camera_follow_share), f32_bits(0.1f));
    // The look-at's bound of the sum of the eye's distances from its target (and the lengths that
    // replace a distance past it).
    image.word(menu_rom_offset(look_bound), f32_bits(100000.0f));
    for (uint32_t i = 1; i <= 3; ++i) image.word(menu_rom_offset(look_bound + 4 * i), f32_bits(1000.0f));
    // The divisor that turns the pair turns' angles into the sine's (degrees into radians).
    put_menu_double(image, turn_divisor, 180.0 / std::numbers::pi);
    put_menu_double(image, cursor_scales, cursor_scale_x);
    put_menu_double(image, cursor_scales + 8, cursor_scale_y);
}

Script menu_memory(int16_t mode) {
    Script s;
    s.u8(command::menu_memory).u8(4).s16(mode);
    return s;
}

constexpr uint32_t area_layout = own_script_offset + 0x400;

Script area_layout_script(int16_t mode) {
    Script s;
    s.u8(layout::root).u8(0).s16(0).s16(160).s16(120).s16(160).s16(120);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::ortho).u8(0).s16(100);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::node298).u8(0).s16(mode).u32(frame_callback);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

Script level_script(int16_t mode) {
    using namespace commands;
    const auto at = [](uint32_t offset) { return uint32_t(scene::segment) << 24 | offset; };
    Script s;
    append(s, callback(0, scene::audio_tasks_on));
    append(s, menu_segment_load());
    append(s, black_video(0));
    append(s, plain(command::scene_setup));
    append(s, menu_memory(mode));
    append(s, plain(command::open_subpool));
    append(s, select_slot(scene::slot, at(area_layout)));
    append(s, plain(command::end_selection));
    append(s, plain(command::close_subpool));
    append(s, activate_slot(scene::slot));
    append(s, open_loop_start());
    append(s, callback(0, scene::object_update));
    append(s, wait(1));
    append(s, cond_loop_end(8, 0));
    return s;
}

// A model named `name` (at most five characters) whose mesh the build converts from packed points
// (three halfwords each) and faces (a material number and three point numbers), with the materials
// of the group `materials` (0 for none). Its two sources are named after it.
void mesh_model(BuildList& l, Data& d, const std::string& name, const std::vector<int16_t>& points,
                const std::vector<int16_t>& faces, uint32_t materials) {
    const uint32_t point_records = d.text((name + "P").c_str()), face_records = d.text((name + "F").c_str());
    const uint32_t point_source = d.words({uint32_t(points.size() / 3), 1, d.halves(points)});
    const uint32_t face_source = d.words({uint32_t(faces.size() / 4), 1, d.halves(faces)});
    // Each source is the first member of a group of raw records.
    l.make(maker::records, point_records).named(op::attach, point_source);
    l.make(maker::records, face_records).named(op::attach, face_source);
    // The model: its points, then its faces (the conversion), then its materials.
    l.make(maker::model, d.text(name.c_str())).named(op::second_group, point_records).named(op::third_group, face_records);
    if (materials != 0) l.named(op::scale_set, materials);
}

// The set-up's first list: a pyramid of four points and four faces of two materials, which the
// set-up draws into a display list of its own.
std::vector<uint32_t> pyramid_build(Data& d) {
    const uint32_t mats = d.text("MATS");
    BuildList l;
    l.named(op::group_begin, mats);
    l.make(maker::material, d.text("MAT0")).value(op::word_value, 0).xyz(op::material_colour, 1.0f, 0.5f, 0.25f);
    l.make(maker::material, d.text("MAT1")).value(op::word_value, 1).xyz(op::colour, 0.25f, 0.5f, 1.0f);
    l.named(op::group_gather, mats);
    mesh_model(l, d, "MODEL", {-100, 0, -100, 100, 0, -100, 0, 0, 100, 0, 150, 0},
               {0, 0, 1, 2, 1, 0, 1, 3, 0, 1, 2, 3, 1, 2, 0, 3}, mats);
    return l.done();
}

// The set-up's second list, two more models it draws into display lists of their own: a strip
// model (a face through three points of the network kind, as a strip, and the group of the
// points) and a triangle, which the list leaves current.
std::vector<uint32_t> strip_build(Data& d) {
    const uint32_t strips = d.text("STRIPS"), points = d.text("SPTS");
    const uint32_t sp[] = {d.text("SP1"), d.text("SP2"), d.text("SP3")};
    BuildList l;
    l.named(op::group_begin, points);
    const float x[] = {-30.0f, 30.0f, 0.0f}, y[] = {0.0f, 0.0f, 40.0f};
    for (int i = 0; i < 3; ++i) l.make(maker::point, sp[i]).xyz(op::vector, x[i], y[i], 0.0f).value(op::set_bits, 0x4);
    l.named(op::group_gather, points);
    l.named(op::group_begin, strips);
    l.make(maker::face, d.text("STRIP"));
    for (const uint32_t p : sp) l.named(op::attach_named, p);
    l.named(op::group_gather, strips);
    l.make(maker::model, d.text("STRIPM")).named(op::second_group, points).named(op::third_group, strips);
    mesh_model(l, d, "TRI", {0, 0, 0, 50, 0, 0, 0, 50, 0}, {0, 0, 1, 2}, 0);
    return l.done();
}

// The setters of each kind of object the build makes, one command each, in a list of their own
// that the scene's list runs nested: nodes (one with a tracker), a link, a vertex, a face,
// materials, a panel and a label with their value bindings, a point, an animator, a body, the name
// suffix, a sub-assembly, a copy of the triangle and a body over the set-up's second model.
std::vector<uint32_t> setters_build(Data& d) {
    const uint32_t parts = d.text("PARTS"), n4 = d.text("N4"), n5 = d.text("N5"), link = d.text("L3");
    const uint32_t body = d.text("BODY"), face = d.text("FACE"), panel = d.text("PANEL"), label = d.text("LABEL");
    const uint32_t mats = d.text("MATS"), tri = d.text("TRI"), tracked = d.text("TRK");
    const uint32_t format = d.text("X %d");
    BuildList l;
    l.named(op::group_begin, parts);
    // A node with every node setter: its vector, working position, place, angles, offsets, mode
    // bits, values, shape (a display-listed model), a tracker of the pyramid's fourth vertex and
    // its attachment to the first body.
    l.make(maker::node, n4).xyz(op::vector, 0.0f, 200.0f, 0.0f).xyz(op::position, 0.0f, 200.0f, 0.0f);
    l.xyz(op::place, 0.0f, 200.0f, 0.0f).xyz(op::angles, 0.0f, 10.0f, 0.0f).xyz(op::node_offset, 1.0f, 2.0f, 3.0f);
    l.xyz(op::node_vector, 0.0f, 1.0f, 0.0f).xyz(op::scale, 1.0f, 1.0f, 1.0f);
    l.value(op::set_bits, 0x2).value(op::clear_bits, 0x2).value(op::draw_index, 0).value(op::word_value, 7);
    l.value(op::flags_word, 0).named(op::named_value, tri).command(op::node_step, 0, 3, 0.01f, 0.0f, 0.0f);
    l.named(op::check_node, n4).command(op::offset_vector, 0, 0, 1.0f, 2.0f, 3.0f);
    l.command(op::attach_to, body, 9);
    l.named(op::group_begin, tracked).named(op::select, n4).named(op::group_add, tracked);
    l.make(maker::node, n5).xyz(op::vector, 20.0f, 200.0f, 0.0f).value(op::value_of, 0);
    l.make(maker::link, link).named(op::attach_named, n4).named(op::attach_named, n5).xyz(op::link_value, 2.0f, 0, 0);
    l.value(op::set_bits, 0x8).named(op::group_add, d.text("NODES"));
    // A vertex, and a face through three points.
    l.make(maker::vertex, d.text("V1")).xyz(op::direction, 0.0f, 2.0f, 0.0f).command(op::plane_pair, 0, 0, 1.0f, 2.0f);
    l.command(op::selector_word, 0, 1, f32_bits_as_float(5)).value(op::word_value, 3);
    const uint32_t fp[] = {d.text("FP1"), d.text("FP2"), d.text("FP3")};
    for (int i = 0; i < 3; ++i) l.make(maker::point, fp[i]).xyz(op::vector, float(10 * i), float(i % 2), 0.0f);
    l.make(maker::face, face).command(op::face_word, 0, 1);
    for (const uint32_t p : fp) l.named(op::attach_named, p);
    // A face whose points are given by their numbers in a group of points (the strip model's),
    // which the groups' meeting resolves, and whose normal the points then take.
    const uint32_t numbered = d.text("IFACES");
    l.named(op::group_begin, numbered).make(maker::face, d.text("IF1"));
    for (uint32_t i = 0; i < 3; ++i) l.command(op::list_word, i, 1);
    l.named(op::group_gather, numbered).named(op::select, numbered).named(op::meet_groups, d.text("SPTS"));
    // A material's word and colours, and the materials matched with themselves.
    l.make(maker::material, d.text("MAT2")).value(op::material_word, 2).xyz(op::material_colour, 0.5f, 0.5f, 0.5f);
    l.named(op::select, mats).named(op::match_groups, mats);
    // A panel with its words and a value binding to the body's x, a label that shows it.
    l.make(maker::panel, panel).command(op::selector_word, 0, 2, f32_bits_as_float(1)).value(op::draw_index, 2);
    l.value(op::header_flags, 0x10).command(op::child, body, 2, float(0x14), float(0x40000));
    l.make(maker::label, label).command(op::list_word, format, 5).command(op::child, body, 2, float(0x14), float(0x40000));
    // A point that follows the second node, with its state and shape.
    l.make(maker::point, d.text("PT1")).xyz(op::vector, 0.0f, 300.0f, 0.0f).value(op::flags_word, 0);
    l.value(op::set_bits, 0x8).value(op::draw_index, 0).named(op::named_value, tri);
    l.command(op::attach_to, n5, 0);
    // Animators of one frame kind each (a matrix a frame, three halfwords of a position a frame,
    // three of angles, nine of a pose) over two frames, each moving one node; the build copies (and
    // converts) their tables out of the data segment.
    const std::vector<uint32_t> identity = {f32_bits(1), 0, 0, 0, 0, f32_bits(1), 0, 0,
                                            0, 0, f32_bits(1), 0, 0, 0, 0, f32_bits(1)};
    std::vector<uint32_t> matrices = identity;
    matrices.insert(matrices.end(), identity.begin(), identity.end());
    const struct {
        const char* table;
        const char* name;
        uint32_t kind, data;
        const char* node;
    } animators[] = {
        {"T1", "ANIM1", 1, d.words(matrices), "N5"},
        {"T6", "ANIM6", 6, d.halves({10, 20, 30, 40, 50, 60}), "N1"},
        {"T7", "ANIM7", 7, d.halves({1, 2, 3, 4, 5, 6}), "N2"},
        {"T3", "ANIM3", 3, d.halves({1, 2, 3, 0, 0, 0, 5, 6, 7, 2, 3, 4, 0, 0, 0, 8, 9, 10}), "N3"},
    };
    for (const auto& a : animators) {
        const uint32_t table = d.text(a.table), entries = d.words({2, a.kind, a.data, 0xFFFFFFFF, 0, 0});
        l.make(maker::records, table).named(op::attach, entries);
        l.make(maker::animator, d.text(a.name)).named(op::attach_named, d.text(a.node)).named(op::second_group, table);
    }
    // A body with its setters: offsets, scale, angles, words, its third group.
    l.make(maker::body, d.text("BODY4")).xyz(op::body_offset, 1.0f, 2.0f, 3.0f).xyz(op::scale, 1.0f, 1.0f, 1.0f);
    l.xyz(op::angles, 0.0f, 0.0f, 0.0f).value(op::body_word, 0).named(op::third_group, parts).named(op::group_word, n4);
    l.value(op::flags_word, 1);
    // The nested names: a suffix, a sub-assembly opened and closed, a copy of the triangle, and a
    // body over the planes of the set-up's second model (the word 0x801A8478 holds it).
    l.named(op::suffix, d.text("S")).make(maker::node, n4).named(op::suffix, 0);
    l.command(op::open_part, d.text("SUB"), 0).make(maker::node, d.text("N6"));
    l.command(op::chained_link, d.text("N7"), 0).named(op::close_part, d.text("SUB"));
    l.named(op::copy, tri).value(op::numeric_names, 0).named(op::body_of, second_setup_object);
    l.command(op::point_at, 0, 0, 10.0f, 20.0f, 30.0f);
    l.named(op::group_gather, parts);
    return l.done();
}

// The scene of the data segment's list: a body that draws the pyramid and one that runs three
// nodes and two links, a camera that follows the first body, the setters' list, and bodies of
// modes 4 (the tracker's node; the pyramid's vertices to track), 2 (the pyramid) and 5 (the strip
// model's network).
std::vector<uint32_t> scene_build(Data& d, uint32_t setters) {
    const uint32_t scene = d.text("SCENE"), model = d.text("MODEL");
    const uint32_t body = d.text("BODY"), nodes = d.text("NODES"), body2 = d.text("BODY2");
    const uint32_t n1 = d.text("N1"), n2 = d.text("N2"), n3 = d.text("N3");
    BuildList l;
    l.named(op::group_begin, scene);
    // Three nodes joined by two links.
    l.named(op::group_begin, nodes);
    l.make(maker::node, n1).xyz(op::vector, -50.0f, 50.0f, 0.0f);
    l.make(maker::node, n2).xyz(op::vector, 50.0f, 50.0f, 0.0f);
    l.make(maker::node, n3).xyz(op::vector, 0.0f, 120.0f, 0.0f);
    l.make(maker::link, d.text("L1")).named(op::attach_named, n1).named(op::attach_named, n2);
    l.make(maker::link, d.text("L2")).named(op::attach_named, n2).named(op::attach_named, n3);
    l.named(op::group_gather, nodes);
    // The first body can be picked and dragged (header flags 0x8 and 0x4).
    l.make(maker::body, body).named(op::named_value, model).value(op::flags_word, 1).xyz(op::place, 0.0f, 0.0f, 0.0f);
    l.value(op::header_flags, 0xC);
    l.make(maker::body, body2).named(op::second_group, nodes).value(op::flags_word, 7);
    // The camera: its place and its presets (at 1.0, 1.5 and 2.0 times it), which B steps and the C
    // buttons turn; it follows the first body.
    l.make(maker::camera, d.text("CAM")).xyz(op::position, 300.0f, 100.0f, 800.0f).value(op::set_bits, 0x4);
    l.named(op::attach_named, body);
    l.named(op::nested, setters);
    l.make(maker::body, d.text("BODY5")).named(op::second_group, d.text("TRK")).named(op::group_word, model);
    l.named(op::named_value, model).value(op::flags_word, 4);
    l.make(maker::body, d.text("BODY6")).named(op::named_value, model).value(op::flags_word, 2);
    l.make(maker::body, d.text("BODY7")).named(op::named_value, d.text("STRIPM")).value(op::flags_word, 5);
    l.named(op::group_gather, scene);
    l.named(op::select, scene);
    return l.done();
}

Image image_of(int16_t mode) {
    Image image = image_with_script(level_script(mode));
    image.bytes(rom::scene + area_layout, area_layout_script(mode).bytes());
    put_menu_data(image);
    write_math_data(image); // the main segment's sine, cosine and projection constants
    Data d;
    // Each list ends before the next one's place (the data's texts and records come last).
    const auto put_list = [&image](uint32_t at, uint32_t next, const std::vector<uint32_t>& list) {
        if (at + 4 * list.size() > next) {
            std::fprintf(stderr, "boot image: the menu scene's list at 0x%08X runs into 0x%08X\n", at, next);
            std::abort();
        }
        put_words(image, data_offset(at), list);
    };
    put_list(setup_lists[0], setup_lists[1], pyramid_build(d));
    put_list(setup_lists[1], scene_list, strip_build(d));
    put_list(setters_list, data_texts, setters_build(d));
    put_list(scene_list, setters_list, scene_build(d, setters_list));
    if (data_texts - data_segment + d.bytes().size() > data_size) {
        std::fprintf(stderr, "boot image: the menu scene's data of %zu bytes does not fit the data segment\n", d.bytes().size());
        std::abort();
    }
    image.bytes(data_offset(data_texts), d.bytes());
    return image;
}

Image mode2_image() { return image_of(2); }
Image mode3_image() { return image_of(3); }

// The segment's records the checks read.
constexpr uint32_t input_state = 0x801B9AB0, controller_record = 0x801BB000;
constexpr uint32_t buffer_index = 0x801A8840, main_records = 0x801BD950, record_table = 0x801BD970;
constexpr uint32_t shown_view = 0x801BB258, cursor_view = 0x801A8874, newest_object = 0x801BA01C;
constexpr uint32_t stepper = 0x8019A1A8, first_stepper = 0x8019A0E0, kind_animator = 0x10000;
constexpr uint32_t view_active = 0x800;
constexpr uint32_t heap_capacity = 0x801A8828, heap_used = 0x801A882C;

// The steppers of the stage's animator (its routine +0x48, stage +0x4C, frame +0x28, loop counter
// +0x50, hold counter +0x54 and entry word +0x20), one update with the hold input, from the image's
// frame marks: the first range's stepper hands over to the looping one.
struct Stepper {
    uint32_t routine = 0;
    int32_t stage = 0, loops = 0, hold_count = 0;
    float frame = 0;
    uint32_t entry = 0;
    bool operator==(const Stepper&) const = default;
};
Stepper step(Stepper s, bool hold) {
    if (s.routine == first_stepper) {
        if (s.stage == 0) {
            s.frame = 1.0f, s.entry = 1, s.stage = 1;
        } else if (s.stage == 1) {
            s.frame += 1.0f;
            if (s.frame == 166.0f) s.frame = 69.0f, s.stage = 4, s.routine = stepper, s.entry = 0;
        }
        return s;
    }
    int32_t next = 0;
    const auto restart = [&] {
        next = 2;
        s.loops = 5;
    };
    switch (s.stage) {
    case 0:
        s.frame = 1.0f;
        s.entry = 0;
        restart();
        break;
    case 2:
        if (hold) next = 5;
        s.frame += 1.0f;
        if (s.frame == loop_end_mark) {
            s.frame = loop_start_mark;
            if (--s.loops == 0) next = 3;
        }
        break;
    case 3:
        s.frame += 1.0f;
        if (s.frame == 820.0f) {
            s.frame = 69.0f;
            next = 4;
        }
        break;
    case 4:
        s.frame += 1.0f;
        if (s.frame == 660.0f) {
            s.frame = after_rise_mark;
            restart();
        }
        break;
    case 5:
        if (s.frame != 660.0f) {
            s.frame += s.frame < 660.0f ? 1.0f : -1.0f;
        } else {
            next = 7;
            s.hold_count = 150;
        }
        break;
    case 6:
        restart();
        break;
    case 7:
        if (hold) {
            s.hold_count = 300;
        } else if (--s.hold_count == 0) {
            next = 6;
        }
        s.frame = 660.0f;
        break;
    default:
        break;
    }
    if (next != 0) s.stage = next;
    return s;
}

// Each pass comes after the frame before it, whose display callback built the frame of mode 2 and
// whose end-of-frame routine read the controller into the segment's input state and flipped the
// display-list buffer. Every pass is held to:
// - the frame: the buffer flipped once; the main list of the buffer the frame drew calls the list
//   of the shown view and of the cursor's view, each as the view's record holds it, and ends;
// - the input: the input state's stick is the controller record the frame copied, and the cursor
//   moves by the image's scales of the stick (a stick within 5 leaves it) into the root view's
//   bounds; the cursor's view stands where the cursor was the frame before;
// - the stage's animator: its stage, frame and counters are one step of the stepper from the pass
//   before, with the hold input (A held) the stepper read then.
class Checks : public SceneChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        const uint32_t index = load_u32(rdram, buffer_index);
        if (pass > 1) {
            if (index == last_index_) fail("menu scene: pass %u: the display-list buffer did not flip", pass);
            frame(rdram, pass, index ^ 1);
            input(rdram, pass);
            animator(rdram, pass);
        } else {
            animator_ = find_animator(rdram);
            if (animator_ == 0) fail("menu scene: the stage has no animator with the stepper");
        }
        last_index_ = index;
        last_cursor_[0] = s32_at(rdram, input_state + 0xD0), last_cursor_[1] = s32_at(rdram, input_state + 0xD4);
        last_ = stepper_state(rdram);
        last_hold_ = s32_at(rdram, input_state + 0xD8) < 0;
        cursor_shown_ = (load_u32(rdram, load_u32(rdram, cursor_view) + 0x34) & view_active) != 0;
        if (cursor_shown_) ++cursor_frames_;
    }

    void finish(uint8_t* rdram, uint32_t) override {
        if (cursor_moves_ == 0) fail("menu scene: the cursor never moved");
        if (cursor_frames_ == 0) fail("menu scene: the cursor's view was never drawn");
        if (stages_.size() < 3) fail("menu scene: the stepper went through %zu stages", stages_.size());
        std::string stages;
        for (const auto& [at, stage] : stages_) stages += " " + std::to_string(stage) + " (pass " + std::to_string(at) + ")";
        note("menu scene: %u cursor moves, the cursor's view drawn in %u frames; the stepper's stages:%s; the segment's heap "
             "holds %u of %u bytes", cursor_moves_, cursor_frames_, stages.c_str(), load_u32(rdram, heap_used),
             load_u32(rdram, heap_capacity));
    }

private:
    uint32_t find_animator(uint8_t* rdram) const {
        for (uint32_t o = load_u32(rdram, newest_object), n = 0; o != 0 && n < 100000; o = load_u32(rdram, o + 4), ++n) {
            const uint32_t routine = load_u32(rdram, o + 0x48);
            if (load_u32(rdram, o + 0x0C) == kind_animator && (routine == stepper || routine == first_stepper)) return o;
        }
        return 0;
    }

    Stepper stepper_state(uint8_t* rdram) const {
        if (animator_ == 0) return {};
        return {load_u32(rdram, animator_ + 0x48), s32_at(rdram, animator_ + 0x4C), s32_at(rdram, animator_ + 0x50),
                s32_at(rdram, animator_ + 0x54), f32_at(rdram, animator_ + 0x28), load_u32(rdram, animator_ + 0x20)};
    }

    void frame(uint8_t* rdram, uint32_t pass, uint32_t drawn) {
        const uint32_t record = load_u32(rdram, main_records + 4 * drawn);
        const int32_t count = s32_at(rdram, record + 0x24);
        const uint32_t commands = load_u32(rdram, record + 0x2C);
        std::vector<uint32_t> want;
        for (const uint32_t view : {load_u32(rdram, shown_view), load_u32(rdram, cursor_view)}) {
            if (view == load_u32(rdram, cursor_view) && !cursor_shown_) continue;
            const uint32_t list = load_u32(rdram, load_u32(rdram, record_table + 4 * load_u32(rdram, view + 0x70)) + 0x2C);
            want.push_back(0x06000000), want.push_back(list & 0x0FFFFFFF);
        }
        want.push_back(0xB8000000), want.push_back(0);
        std::vector<uint32_t> got;
        for (int32_t i = 0; i < count && i < 16; ++i) got.push_back(load_u32(rdram, commands + 8 * uint32_t(i))), got.push_back(load_u32(rdram, commands + 8 * uint32_t(i) + 4));
        if (got != want) {
            fail("menu scene: pass %u: the frame's main list (%d commands) is not the calls of the shown view's list%s "
                 "and its end", pass, count, cursor_shown_ ? ", the cursor view's" : "");
        }
    }

    void input(uint8_t* rdram, uint32_t pass) {
        const int8_t sx = int8_t(velkor::load_u8(rdram, controller_record + 2));
        const int8_t sy = int8_t(velkor::load_u8(rdram, controller_record + 3));
        if (s32_at(rdram, input_state + 0xC8) != sx || s32_at(rdram, input_state + 0xCC) != sy) {
            fail("menu scene: pass %u: the input state's stick (%d, %d) is not the controller's (%d, %d)", pass,
                 s32_at(rdram, input_state + 0xC8), s32_at(rdram, input_state + 0xCC), sx, sy);
        }
        int32_t x = last_cursor_[0], y = last_cursor_[1];
        if (std::abs(sx) > 5) x = int32_t(double(sx) * cursor_scale_x + double(x));
        if (std::abs(sy) > 5) y = int32_t(double(y) - double(sy) * cursor_scale_y);
        x = std::clamp(x, 16, 320 - 48), y = std::clamp(y, 16, 240 - 32);
        const int32_t got_x = s32_at(rdram, input_state + 0xD0), got_y = s32_at(rdram, input_state + 0xD4);
        if (got_x != x || got_y != y) {
            fail("menu scene: pass %u: the cursor went from (%d, %d) by the stick (%d, %d) to (%d, %d), not to (%d, %d)",
                 pass, last_cursor_[0], last_cursor_[1], sx, sy, got_x, got_y, x, y);
        } else if (x != last_cursor_[0] || y != last_cursor_[1]) {
            ++cursor_moves_;
        }
        const uint32_t view = load_u32(rdram, cursor_view);
        if (f32_at(rdram, view + 0x3C) != float(got_x) || f32_at(rdram, view + 0x40) != float(got_y)) {
            fail("menu scene: pass %u: the cursor's view stands at (%g, %g), not at the cursor (%d, %d)", pass,
                 f32_at(rdram, view + 0x3C), f32_at(rdram, view + 0x40), got_x, got_y);
        }
    }

    void animator(uint8_t* rdram, uint32_t pass) {
        const Stepper got = stepper_state(rdram), want = step(last_, last_hold_);
        if (!(got == want)) {
            fail("menu scene: pass %u: the stepper 0x%08X went from stage %d frame %g (loops %d, hold %d, held %d) to "
                 "0x%08X stage %d frame %g (loops %d, hold %d, entry %u), not to 0x%08X stage %d frame %g (loops %d, "
                 "hold %d, entry %u)",
                 pass, last_.routine, last_.stage, last_.frame, last_.loops, last_.hold_count, last_hold_, got.routine,
                 got.stage, got.frame, got.loops, got.hold_count, got.entry, want.routine, want.stage, want.frame,
                 want.loops, want.hold_count, want.entry);
        }
        if (stages_.empty() || stages_.back().second != got.stage) stages_.push_back({pass, got.stage});
    }

    uint32_t animator_ = 0, last_index_ = 0, cursor_moves_ = 0;
    int32_t last_cursor_[2] = {};
    Stepper last_;
    bool last_hold_ = false, cursor_shown_ = false;
    uint32_t cursor_frames_ = 0;
    std::vector<std::pair<uint32_t, int32_t>> stages_; // pass, stage
};

std::unique_ptr<SceneChecks> start(const std::filesystem::path&) { return std::make_unique<Checks>(); }

} // namespace

const std::vector<SceneEntry>& scenes() {
    static const std::vector<SceneEntry> entries{{"menu_scene", mode2_image, fn::func_8029D690, start},
                                                 {"menu_scene_3", mode3_image, fn::func_8029D690, start}};
    return entries;
}

} // namespace gvda::boot::menu_segment
