#include "scene_file_select.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "gvda/records.h"
#include "scene_save.h"
#include "scene_title.h"
#include "scene_words.h"
#include "sub16/block_compressor.h"
#include "velkor/recomp.h"

namespace gvda::boot {

namespace {

namespace rec = gvda::records;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;
using namespace words;

// The game's behaviour segment (0x13) and the area's graphics segment (7), the test's: the menu's
// behaviour, the button behaviour at the address the spawners name, and the cursor's two pictures.
constexpr uint8_t behaviour_segment = 0x13, graphics_segment = 7;
constexpr uint32_t behaviour_rom = rom::scene + 0x10000, behaviour_size = 0x3100;
constexpr uint32_t graphics_rom = rom::scene + 0x20000, graphics_size = 0xDD68;
constexpr uint32_t menu_behaviour = 0x100, button_behaviour = 0x2FE4;
constexpr uint32_t cursor_pictures[] = {0x73A0, 0x73B8};
constexpr uint32_t slot_name_lists[] = {0xBC40, 0xBC98, 0xDD60}; // and the course number's frame
// The page texts of the menu's data (the test's), in the game's text encoding: every text is one
// glyph and the end code; the bytes between them are end codes too.
constexpr uint32_t texts_start = 0x801A7D54, texts_end = 0x801A7F40;
constexpr uint32_t texts[] = {
    0x801A7D54, 0x801A7D5C, 0x801A7D68, 0x801A7D74, 0x801A7D80, 0x801A7D88, 0x801A7D90, 0x801A7D98, 0x801A7DA0,
    0x801A7DA8, 0x801A7DB0, 0x801A7DB8, 0x801A7DBC, 0x801A7DC0, 0x801A7DC4, 0x801A7DD0, 0x801A7DD8, 0x801A7DE0,
    0x801A7DE8, 0x801A7DF4, 0x801A7E0C, 0x801A7E18, 0x801A7E2C, 0x801A7E44, 0x801A7E58, 0x801A7E6C, 0x801A7E84,
    0x801A7E90, 0x801A7E98, 0x801A7EB0, 0x801A7EC4, 0x801A7ED8, 0x801A7EEC, 0x801A7EF0, 0x801A7EF4, 0x801A7EFC,
    0x801A7F04, 0x801A7F0C, 0x801A7F14, 0x801A7F1C, 0x801A7F24, 0x801A7F30, 0x801A7F3C,
};
constexpr uint8_t text_end = 0xFF;
constexpr uint32_t area_layout = own_script_offset + 0x300;

// Menu routines: the set-up, the main page's spawner, the per-frame dispatch, the button state
// step, the menu's loop (one object pass, then the chosen slot) and the cursor's display callback.
constexpr uint32_t menu_setup = 0x801766DC, main_page_spawn = 0x80172D70, dispatch = 0x80173430;
constexpr uint32_t button_step = 0x80170B1C, menu_loop = 0x801768A0, cursor_callback = 0x80176688;

// Menu state.
constexpr uint32_t active_button = 0x801A7D10, button_mode = 0x801A7D14;
constexpr uint32_t cursor_x = 0x801A7D1C, cursor_y = 0x801A7D20, click_counter = 0x801A7D24;
constexpr uint32_t click_x = 0x801A7D28, click_y = 0x801A7D2A, chosen_slot = 0x801A7D4C;
constexpr uint32_t score_view = 0x801A7D50, buttons = 0x801B99F8;
constexpr uint32_t slot_records = 0x80207700, option_number = 0x801A7D40;
constexpr uint32_t button_state = 0xF4, button_scale = 0x108;
// The menu's data, the test's: the click test's projection constant and the sub-pages' scales.
constexpr uint32_t projection = 0x801A7F40, page_scales = 0x801A7F9C, page_scales_end = 0x801A7FFC;
constexpr float projection_value = 50.0f, page_scale = 0.5f;
// Segment 2 of the test's: the score page's row names (a table of 26 segmented text addresses, of
// which rows 0-14 and the final row 25 are read), each one glyph and the end code.
constexpr uint32_t row_names = 0x010F68, row_texts = 0x018000, row_text_size = 4;
constexpr uint32_t row_count = 26;
// The item names of the item-row screen: six a course from 0x01192C, course 1's here.
constexpr uint32_t item_names = 0x01192C, item_name_texts = 0x018100, item_name_count = 6;
// The save file of the test's: slot 1 holds data, so that its button on page 4 opens the score page.
const std::vector<uint8_t> entry_flags = {0x01, 0x03};
// The current slot, 1: the cursor starts on the first slot button.
constexpr uint32_t current_slot = rec::global::save_file_number;
constexpr int32_t main_page[] = {0, 1, 2, 3, 4, 5, 6, 28};
// The scripted input opens page 4, its first slot's score page (A twice there) and back, closes
// page 4, opens page 5, switches to page 6 and closes it, opens the option page and picks option 3.
constexpr uint32_t pages_opened = 5, pages_left = 4, score_toggles = 2;

Script load_to_segment(uint8_t number, uint32_t rom_start, uint32_t size) {
    Script s;
    s.u8(command::load_to_segment).u8(12).s16(number).u32(rom_start).u32(rom_start + size);
    return s;
}

// The menu segment, this image's behaviour and graphics segments, and an area holding one object
// of the given behaviour, made current; the caller appends the loop.
Script menu_area_script(uint32_t behaviour) {
    using namespace commands;
    const auto at = [](uint32_t offset) { return uint32_t(scene::segment) << 24 | offset; };
    Script s;
    append(s, callback(0, scene::audio_tasks_on));
    append(s, load_to_segment(behaviour_segment, behaviour_rom, behaviour_size));
    append(s, load_to_segment(graphics_segment, graphics_rom, graphics_size));
    append(s, menu_segment_load());
    append(s, black_video(0));
    append(s, plain(command::scene_setup));
    append(s, plain(command::open_subpool));
    append(s, select_slot(scene::slot, at(area_layout)));
    append(s, placement(31, 0, {0, 0, 0}, {0, 0, 0}, 0, uint32_t(behaviour_segment) << 24 | behaviour));
    append(s, plain(command::end_selection));
    append(s, plain(command::close_subpool));
    append(s, activate_slot(scene::slot));
    return s;
}

Script file_select_script() {
    using namespace commands;
    Script s = menu_area_script(menu_behaviour);
    // The menu's loop until it gives the chosen slot, then object passes for ever.
    append(s, open_loop_start());
    append(s, callback(0, menu_loop));
    append(s, wait(1));
    append(s, cond_loop_end(3, 0));
    append(s, open_loop_start());
    append(s, callback(0, scene::object_update));
    append(s, wait(1));
    append(s, cond_loop_end(8, 0));
    return s;
}

Script area_layout_script(uint32_t node_callback) {
    Script s;
    s.u8(layout::root).u8(0).s16(0).s16(160).s16(120).s16(160).s16(120);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::ortho).u8(0).s16(100);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::node298).u8(0).s16(0).u32(node_callback);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

std::vector<uint32_t> menu_behaviour_script() {
    return {
        op(object::object_list, scene::object_list, 0),
        op(object::native, 0, 0), menu_setup,
        op(object::native, 0, 0), main_page_spawn,
        op(object::forever, 0, 0),
        op(object::native, 0, 0), dispatch,
        op(object::forever_end, 0, 0),
    };
}

std::vector<uint32_t> button_behaviour_script() {
    return {
        op(object::object_list, scene::object_list, 0),
        op(object::forever, 0, 0),
        op(object::native, 0, 0), button_step,
        op(object::forever_end, 0, 0),
    };
}

void put_words(Image& image, uint32_t offset, const std::vector<uint32_t>& words) {
    for (size_t i = 0; i < words.size(); ++i) image.word(offset + 4 * uint32_t(i), words[i]);
}

std::vector<uint8_t> shared_segment() {
    std::vector<uint8_t> bytes = shared::expanded();
    bytes.resize(item_name_texts + item_name_count * row_text_size, 0);
    const auto texts = [&](uint32_t table, uint32_t first, uint32_t count, uint8_t glyph) {
        for (uint32_t r = 0; r < count; ++r) {
            const uint32_t text = first + r * row_text_size;
            const uint32_t address = uint32_t(shared::segment) << 24 | text;
            for (uint32_t b = 0; b < 4; ++b) bytes[table + 4 * r + b] = uint8_t(address >> (24 - 8 * b));
            bytes[text] = uint8_t(glyph + r);
            bytes[text + 1] = text_end;
        }
    };
    texts(row_names, row_texts, row_count, 0x20);
    texts(item_names, item_name_texts, item_name_count, 0x40);
    return bytes;
}

// The image of a screen of the menu segment: its script, the area whose function node calls
// `node_callback`, the behaviour and graphics segments, the menu's texts and data, segment 2.
Image file_select_image(const Script& script, uint32_t node_callback) {
    Image image = image_with_script(script);
    const std::vector<uint8_t> block = sub16::compress_block(shared_segment());
    if (block.size() > rom::shared_data_end - rom::shared_data) {
        std::fprintf(stderr, "boot image: the file select's segment-2 block of %zu bytes does not fit\n", block.size());
        std::abort();
    }
    image.bytes(rom::shared_data, block);
    image.bytes(rom::scene + area_layout, area_layout_script(node_callback).bytes());
    for (uint32_t list : cursor_pictures) put_words(image, graphics_rom + list, {0xB8000000, 0});
    for (uint32_t list : slot_name_lists) put_words(image, graphics_rom + list, {0xB8000000, 0});
    std::vector<uint8_t> text_bytes(texts_end - texts_start, text_end);
    for (size_t i = 0; i < std::size(texts); ++i) text_bytes[texts[i] - texts_start] = uint8_t(0x10 + i);
    image.bytes(menu_rom_offset(texts_start), text_bytes);
    image.word(menu_rom_offset(projection), std::bit_cast<uint32_t>(projection_value));
    for (uint32_t at = page_scales; at < page_scales_end; at += 4) {
        image.word(menu_rom_offset(at), std::bit_cast<uint32_t>(page_scale));
    }
    image.main_word(current_slot, 1u << 16);
    return image;
}

Image image() {
    Image image = file_select_image(file_select_script(), cursor_callback);
    put_words(image, behaviour_rom + menu_behaviour, menu_behaviour_script());
    put_words(image, behaviour_rom + button_behaviour, button_behaviour_script());
    return image;
}

void write_save(const std::filesystem::path& folder, const std::vector<uint8_t>& flags) {
    const std::filesystem::path file = save::file(folder);
    std::filesystem::create_directories(file.parent_path());
    const std::vector<uint8_t> bytes = save::image(flags);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

float load_f32(uint8_t* rdram, uint32_t vram) { return std::bit_cast<float>(load_u32(rdram, vram)); }
int16_t load_s16(uint8_t* rdram, uint32_t vram) { return int16_t(load_u16(rdram, vram)); }
uint32_t button(uint8_t* rdram, int32_t n) { return load_u32(rdram, buttons + 4 * uint32_t(n)); }
int32_t state(uint8_t* rdram, int32_t n) { return int32_t(load_u32(rdram, button(rdram, n) + button_state)); }
bool live(uint8_t* rdram, int32_t n) {
    return button(rdram, n) != 0 && rec::object::active::load(rdram, button(rdram, n)) != 0;
}

// The cursor's move by a stick value: -1, 0 and 1 count as 0, then the value / 8 toward zero.
float stick_step(int32_t stick) { return stick >= -1 && stick <= 1 ? 0.0f : float(stick / 8); }
float clamp(float v, float bound) { return v > bound ? bound : v < -bound ? -bound : v; }

// The click test of a button at the depth its page's step gives: the button's place projected by
// the data's constant, a box of 25 by 21 around it, strict bounds.
bool in_box(uint8_t* rdram, int32_t n, float depth, int16_t cx, int16_t cy) {
    const uint32_t b = button(rdram, n);
    const float k = load_f32(rdram, projection);
    const float x = float(int32_t(rec::object::pos_x::load(rdram, b)));
    const float y = float(int32_t(load_f32(rdram, b + 0xA4)));
    const float px = float(double(x) * 160.0 / double(depth * k));
    const float py = float(double(y) * 120.0 / double(depth * (k * 3.0f / 4.0f)));
    const int16_t xmax = int16_t(int32_t(px + 25)), xmin = int16_t(int32_t(px - 25));
    const int16_t ymax = int16_t(int32_t(py + 21)), ymin = int16_t(int32_t(py - 21));
    return xmin < cx && cx < xmax && ymin < cy && cy < ymax;
}

// The main page's click order: button 28 first, then 0 to 6, each at depth 200.
int32_t main_page_hit(uint8_t* rdram, int16_t cx, int16_t cy) {
    if (in_box(rdram, 28, 200.0f, cx, cy)) return 28;
    for (int32_t n = 0; n <= 6; ++n) {
        if (in_box(rdram, n, 200.0f, cx, cy)) return n;
    }
    return -1;
}

// Checks at the end of each object pass, which comes after the cursor's draw of the frame before:
// the set-up and the main page's buttons, the cursor's move by the stick read in the pass before,
// and the pages: a click (A with the cursor counter at 0) on a main-page button makes it the active
// button and opens its page with its seven buttons under it; a page's close and switch buttons leave
// it (its buttons end); the copy page copies one slot into another; a slot button chosen ends the
// menu's loop with its number.
class FileSelectChecks : public SceneChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        const uint32_t controller = load_u32(rdram, rec::global::main_controller);
        const float x = load_f32(rdram, cursor_x), y = load_f32(rdram, cursor_y);
        const int8_t active = int8_t(load_u8(rdram, active_button));
        if (pass == 1) setup(rdram);
        if (pass > 1) {
            const float want_x = clamp(last_x_ + stick_step(stick_x_), 132.0f);
            const float want_y = clamp(last_y_ + stick_step(stick_y_), 90.0f);
            if (x != want_x || y != want_y) {
                fail("file select: pass %u: the cursor went from (%g, %g) by the stick (%d, %d) to (%g, %g), not to "
                     "(%g, %g)", pass, last_x_, last_y_, stick_x_, stick_y_, x, y, want_x, want_y);
            } else if (x != last_x_ || y != last_y_) {
                ++moves_;
            }
            if (clicked_) clicked(rdram, pass, active);
            if (score_pressed_) score_press(rdram, pass);
        }
        if (active != last_active_) {
            note("file select: pass %u: active button %d", pass, active);
            page_change(rdram, pass, active);
        }
        // The menu's loop gives, after its object pass, the chosen slot: the value of the pass before
        // is the slot chosen then, and the loop ends with the first that is not 0.
        const int32_t v = int32_t(load_u32(rdram, rec::global::value_register));
        if (pass > 1 && chosen_ == 0) {
            if (v != last_chosen_) fail("file select: pass %u: the menu's loop gave %d, not %d", pass, v, last_chosen_);
            if (v != 0) {
                chosen_ = v;
                note("file select: pass %u: the menu chose slot %d", pass, v);
            }
        }
        last_chosen_ = load_u8(rdram, chosen_slot);
        const uint16_t pressed = load_u16(rdram, controller + 0x12);
        const bool on_score_page = active >= 7 && active <= 10;
        const bool ready = load_s16(rdram, click_counter) == 0;
        clicked_ = (pressed & (on_score_page ? 0x5000 : 0xD000)) != 0 && ready;
        score_pressed_ = on_score_page && ready && (pressed & 0x5000) == 0 && (pressed & 0x8000) != 0;
        toggle_before_ = load_u8(rdram, score_view);
        click_at_[0] = int16_t(int32_t(x)), click_at_[1] = int16_t(int32_t(y));
        clicked_active_ = active;
        timer_ = load_s16(rdram, rec::global::message_timer);
        last_x_ = x, last_y_ = y;
        stick_x_ = load_s16(rdram, controller), stick_y_ = load_s16(rdram, controller + 2);
        last_active_ = active;
    }

    void finish(uint8_t* rdram, uint32_t) override {
        // Page 5's two clicks, slot 1's file and then the empty slot 2, copy the one into the other.
        for (int32_t slot = 0; slot < 4; ++slot) {
            if (slot_data(rdram, slot) != (slot <= 1)) {
                fail("file select: slot %d %s data at the end", slot + 1, slot_data(rdram, slot) ? "holds" : "holds no");
            }
        }
        if (moves_ == 0) fail("file select: the cursor never moved");
        if (opened_ != pages_opened) fail("file select: %u pages opened, not %u", opened_, pages_opened);
        if (closed_ != pages_left) fail("file select: %u pages left, not %u", closed_, pages_left);
        if (chosen_ != 1) fail("file select: the menu chose slot %d, not 1", chosen_);
        if (toggles_ != score_toggles) fail("file select: %u score-view presses, not %u", toggles_, score_toggles);
        note("file select: %u cursor moves, %u pages opened, %u closed, slot %d chosen", moves_, opened_, closed_,
             chosen_);
    }

private:
    void setup(uint8_t* rdram) {
        const float x = load_f32(rdram, cursor_x), y = load_f32(rdram, cursor_y);
        if (int8_t(load_u8(rdram, active_button)) != -1 || load_u8(rdram, button_mode) != 1) {
            fail("file select: the set-up left button %d active in mode %u", int8_t(load_u8(rdram, active_button)),
                 load_u8(rdram, button_mode));
        }
        if (x != -94.0f || y != 46.0f) fail("file select: slot 1's cursor starts at (%g, %g), not (-94, 46)", x, y);
        if (load_s16(rdram, click_x) != -10000 || load_s16(rdram, click_y) != -10000) fail("file select: a click after the set-up");
        for (int32_t slot = 0; slot < 4; ++slot) {
            if (slot_data(rdram, slot) != (slot == 0)) fail("file select: slot %d's data is not the save file's", slot);
        }
        const uint32_t menu = rec::object::parent::load(rdram, button(rdram, 0));
        for (int32_t n : main_page) {
            const uint32_t b = button(rdram, n);
            if (b == 0) {
                fail("file select: main-page button %d was not spawned", n);
                continue;
            }
            const float scale = load_f32(rdram, b + button_scale);
            if (scale != 1.0f || rec::object::parent::load(rdram, b) != menu ||
                rec::object::behaviour_script::load(rdram, b) != segment_address(rdram, button_behaviour)) {
                fail("file select: main-page button %d: scale %g, parent 0x%08X, behaviour 0x%08X", n, scale,
                     rec::object::parent::load(rdram, b), rec::object::behaviour_script::load(rdram, b));
            }
        }
    }

    static uint32_t segment_address(uint8_t* rdram, uint32_t offset) {
        return 0x80000000u |
               (load_u32(rdram, rec::global::segment_table + 4 * uint32_t(behaviour_segment)) + offset);
    }

    // The pass after a click: on the main page the button it hits becomes active; on page 4 its close
    // button (11, depth 22, once the message timer has passed 30) becomes active.
    void clicked(uint8_t* rdram, uint32_t pass, int8_t active) {
        int32_t want = clicked_active_;
        if (clicked_active_ == -1) {
            want = main_page_hit(rdram, click_at_[0], click_at_[1]);
            if (want == -1) want = clicked_active_;
        } else if (clicked_active_ == 28) {
            for (int32_t n = 29; n <= 31 && want == 28; ++n) {
                if (in_box(rdram, n, 22.0f, click_at_[0], click_at_[1])) want = n;
            }
        } else if (clicked_active_ != 4) {
            return;
        } else if (timer_ >= 31) {
            for (int32_t n = 7; n <= 13 && want == 4; ++n) {
                if (in_box(rdram, n, 22.0f, click_at_[0], click_at_[1])) want = n;
            }
            // A slot button whose slot holds no data stays where it is.
            if (want >= 7 && want <= 10 && !slot_data(rdram, want - 7)) want = 4;
        }
        if (active != want) {
            fail("file select: pass %u: a click at (%d, %d) with button %d active made %d active, not %d", pass,
                 click_at_[0], click_at_[1], clicked_active_, active, want);
        }
    }

    // A slot holds data when bit 0 of its record's flag word is set (the test's save file: slot 0 only).
    static bool slot_data(uint8_t* rdram, int32_t slot) {
        return (load_u32(rdram, slot_records + 8 + 112 * uint32_t(slot)) & 1) != 0;
    }

    // On the score page (active 7-10) A flips the score view instead of clicking.
    void score_press(uint8_t* rdram, uint32_t pass) {
        const uint8_t toggle = load_u8(rdram, score_view);
        const uint8_t want = uint8_t(1 - toggle_before_);
        if (toggle != want) fail("file select: pass %u: A on the score page left the view %u, not %u", pass, toggle, want);
        ++toggles_;
    }

    // A page k (4-6, or the option page 28) that becomes active has its buttons under button k at
    // the page's scale, with button k opening (state 1 or 2). A page's close button (the fifth of
    // its seven; any of the option page's) leads back to no active button, and its switch buttons
    // (the sixth and seventh) to another page; either way the buttons of the page left are no
    // longer live.
    void page_change(uint8_t* rdram, uint32_t pass, int8_t active) {
        if ((active >= 4 && active <= 6) || active == 28) {
            for (int32_t n = page_first(active); n <= page_last(active); ++n) {
                const uint32_t b = button(rdram, n);
                if (!live(rdram, n) || rec::object::parent::load(rdram, b) != button(rdram, active) ||
                    load_f32(rdram, b + button_scale) != page_scale) {
                    fail("file select: pass %u: page %d's button %d is 0x%08X (parent 0x%08X)", pass, active, n, b,
                         b != 0 ? rec::object::parent::load(rdram, b) : 0);
                }
            }
            if (state(rdram, active) != 1 && state(rdram, active) != 2) {
                fail("file select: pass %u: the opened page's button %d is in state %d", pass, active,
                     state(rdram, active));
            }
            note("file select: pass %u: page %d opened", pass, active);
            ++opened_;
        }
        for (int32_t page : {4, 5, 6, 28}) {
            const int32_t close = page == 28 ? page_first(page) : page_first(page) + 4;
            if (last_active_ < close || last_active_ > page_last(page)) continue;
            const bool switched = page != 28 && last_active_ != close;
            if (switched ? !(active >= 4 && active <= 6 && active != page) : active != -1) {
                fail("file select: pass %u: page %d's button %d led to button %d", pass, page, last_active_, active);
            }
            for (int32_t n = page_first(page); n <= page_last(page); ++n) {
                if (live(rdram, n)) fail("file select: pass %u: page %d left but its button %d lives on", pass, page, n);
            }
            // The option page's buttons choose the option by their place.
            if (page == 28 && load_u8(rdram, option_number) != last_active_ - 29) {
                fail("file select: pass %u: option button %d left option %u", pass, last_active_,
                     load_u8(rdram, option_number));
            }
            note("file select: pass %u: page %d left for %d", pass, page, active);
            ++closed_;
        }
    }

    // Pages 4-6 have seven buttons from 7, 14 and 21; the option page (28) three from 29.
    static int32_t page_first(int32_t page) { return page == 28 ? 29 : 7 + 7 * (page - 4); }
    static int32_t page_last(int32_t page) { return page == 28 ? 31 : page_first(page) + 6; }

    int8_t last_active_ = 0, clicked_active_ = -1;
    bool score_pressed_ = false;
    uint8_t toggle_before_ = 0;
    uint32_t toggles_ = 0;
    bool clicked_ = false;
    int16_t click_at_[2] = {0, 0}, timer_ = 0;
    float last_x_ = 0, last_y_ = 0;
    int32_t stick_x_ = 0, stick_y_ = 0, chosen_ = 0, last_chosen_ = 0;
    uint32_t moves_ = 0, opened_ = 0, closed_ = 0;
};

std::unique_ptr<SceneChecks> start(const std::filesystem::path& folder) {
    write_save(folder, entry_flags);
    return std::make_unique<FileSelectChecks>();
}

// The item-row screen: the screen's object counts the items and builds the row once, then moves
// the selection each frame; each item runs the item step from the behaviour at 0x1300302C.
constexpr uint32_t item_count = 0x80177560, row_build = 0x80176B20, selection = 0x80176DF0;
constexpr uint32_t item_step = 0x801768E0, item_texts = 0x80177518;
constexpr uint32_t screen_behaviour = 0x200, item_behaviour = 0x302C;
constexpr uint32_t items = 0x801B9A80, collected = 0x801B9AA1, shown = 0x801B9AA2, first_missing = 0x801B9AA3;
constexpr uint32_t raw_cursor = 0x801A81A4, selected_item = 0x801A81A0;
constexpr uint32_t current_course = 0x8033BAC6;
constexpr uint32_t screen_text = 0x801A81AC, item_number_text = 0x801A81B4;
constexpr uint32_t score_labels[] = {0x803314B0, 0x803314B4};
// The item step's doubles and float (segment data, the test's): shrink, growth, growth bound, the
// scale at the bound.
constexpr uint32_t shrink_at = 0x801A81C0, grow_at = 0x801A81C8, bound_at = 0x801A81D0, top_at = 0x801A81D8;
constexpr double shrink = 0.0625, grow = 0.125, bound = 1.5;
constexpr float top = 1.25f;
// Course 1's flags in the save file: items 0 and 2 collected, so item 1 is the first missing and the
// row shows three.
const std::vector<uint8_t> course_flags = {0x05};
// The first selection (the first missing item) and the four moves the scripted stick makes within
// the row's three (two presses at its ends change nothing).
constexpr uint32_t selections = 5;

Script item_row_script() {
    using namespace commands;
    Script s = menu_area_script(screen_behaviour);
    append(s, open_loop_start());
    append(s, callback(0, scene::object_update));
    append(s, wait(1));
    append(s, cond_loop_end(8, 0));
    return s;
}

Image item_row_image() {
    Image image = file_select_image(item_row_script(), item_texts);
    put_words(image, behaviour_rom + screen_behaviour,
              {op(object::object_list, scene::object_list, 0), op(object::wait, 0, 2), op(object::native, 0, 0), item_count,
               op(object::native, 0, 0), row_build, op(object::forever, 0, 0), op(object::native, 0, 0), selection,
               op(object::forever_end, 0, 0)});
    put_words(image, behaviour_rom + item_behaviour,
              {op(object::object_list, scene::object_list, 0), op(object::forever, 0, 0), op(object::native, 0, 0),
               item_step, op(object::forever_end, 0, 0)});
    for (auto [vram, value] : {std::pair{shrink_at, shrink}, std::pair{grow_at, grow}, std::pair{bound_at, bound}}) {
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        image.word(menu_rom_offset(vram), uint32_t(bits >> 32));
        image.word(menu_rom_offset(vram + 4), uint32_t(bits));
    }
    image.word(menu_rom_offset(top_at), std::bit_cast<uint32_t>(top));
    // The screen's own texts (an 8-byte one and the 2-byte item number, whose first byte the screen
    // sets) and the two labels of the course's score text, each one glyph and the end code.
    const uint8_t one_glyph[] = {0x30, text_end, text_end, text_end};
    image.bytes(menu_rom_offset(screen_text), one_glyph);
    image.bytes(menu_rom_offset(screen_text + 4), one_glyph);
    image.bytes(menu_rom_offset(item_number_text), std::span(one_glyph, 2));
    for (uint32_t label : score_labels) image.bytes(main_offset(label), one_glyph);
    return image;
}

// Each pass: the row as its build gives it for course 1's flags (three items, 152 apart about
// x 0, the second the first missing one), the selected item the raw cursor (every shown item
// counts), the selected item in state 1 and the others in state 0 (the screen's object sets them
// before the items step in the same pass), and each item's scale stepped by its state: state 0
// shrinks toward 1.0, state 1 grows until past the bound, where it takes the top scale.
class ItemRowChecks : public SceneChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        // The current course, as a level's start would leave it: the screen's object waits two
        // frames before it reads it.
        if (pass == 1) velkor::store_u16(rdram, current_course, 1);
        const uint32_t n = load_u8(rdram, shown);
        if (n == 0) return;
        if (!built_) {
            built_ = true;
            first_pass_ = pass;
            if (load_u8(rdram, collected) != 2 || n != 3 || load_u8(rdram, first_missing) != 2) {
                fail("item row: %u collected, %u shown, first missing %u; not 2, 3 and 2", load_u8(rdram, collected),
                     n, load_u8(rdram, first_missing));
            }
            for (uint32_t i = 0; i < n && i < 6; ++i) {
                const uint32_t item = load_u32(rdram, items + 4 * i);
                const float want_x = float(152 * int32_t(i) - 75 * int32_t(n) + 75);
                if (item == 0 || rec::object::pos_x::load(rdram, item) != want_x) {
                    fail("item row: item %u is 0x%08X, not at x %g", i, item, want_x);
                }
            }
        }
        const int8_t selected = int8_t(load_u8(rdram, selected_item));
        const int8_t raw = int8_t(load_u8(rdram, raw_cursor));
        if (selected != raw || raw < 0 || raw > 2) {
            fail("item row: pass %u: raw cursor %d selected item %d", pass, raw, selected);
        }
        if (selected != last_selected_) {
            note("item row: pass %u: item %d selected", pass, selected);
            ++moves_;
        }
        last_selected_ = selected;
        for (uint32_t i = 0; i < n && i < 6; ++i) {
            const uint32_t item = load_u32(rdram, items + 4 * i);
            const int32_t st = int32_t(load_u32(rdram, item + button_state));
            if (st != (int32_t(i) == selected ? 1 : 0)) fail("item row: pass %u: item %u in state %d", pass, i, st);
            const float scale = load_f32(rdram, item + button_scale);
            if (pass > first_pass_) {
                float want = last_scale_[i];
                if (st == 0) {
                    want = float(double(want) - shrink);
                    if (want < 1.0f) want = 1.0f;
                } else {
                    want = float(double(want) + grow);
                    if (bound < double(want)) want = top;
                }
                if (scale != want) {
                    fail("item row: pass %u: item %u in state %d went from scale %g to %g, not %g", pass, i, st,
                         last_scale_[i], scale, want);
                }
            }
            last_scale_[i] = scale;
        }
    }

    void finish(uint8_t*, uint32_t) override {
        if (moves_ != selections) fail("item row: %u selections, not %u", moves_, selections);
        note("item row: the selection moved %u times", moves_);
    }

private:
    bool built_ = false;
    int8_t last_selected_ = -1;
    uint32_t moves_ = 0, first_pass_ = 0;
    float last_scale_[6] = {};
};

std::unique_ptr<SceneChecks> start_item_row(const std::filesystem::path& folder) {
    write_save(folder, course_flags);
    return std::make_unique<ItemRowChecks>();
}

} // namespace

const SceneEntry& file_select_scene() {
    static const SceneEntry entry{"file_select", image, fn::func_8029D690, start};
    return entry;
}

const SceneEntry& item_row_scene() {
    static const SceneEntry entry{"item_row", item_row_image, fn::func_8029D690, start_item_row};
    return entry;
}

} // namespace gvda::boot
