#include "scene_menus.h"

#include <bit>
#include <cmath>
#include <fstream>

#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_save.h"
#include "sub16/block_compressor.h"
#include "velkor/recomp.h"

namespace gvda::boot {

namespace {

namespace rec = gvda::records;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;

// The level's per-frame step (a0 = 1: the update of the current mode) and its mode dispatcher,
// at whose end each pass is checked; the dialog request (a0 = the dialog's number).
constexpr uint32_t level_step = 0x8024BCD8;
constexpr uint32_t dialog_request = 0x802D8C88;
constexpr int16_t dialog_run = 30; // the script's runs before it asks for the dialog
constexpr int16_t dialog_number = 1;

// Game state the checks read.
constexpr uint32_t update_mode = rec::global::interaction_mode; // u16: 0 normal, 2 paused
constexpr uint32_t menu_screen = 0x803314F8;                    // s16: -1 none, 1 the pause screen
constexpr uint32_t dialog_id = rec::global::dialog_id;          // s16: -1 none
constexpr uint32_t box_state = 0x80331470;                      // u8: 0 opening, 1 shown, 2 scrolling, 3 closing
constexpr uint32_t box_turn = 0x80331474;                       // f32: 90 closed, 0 open
constexpr uint32_t follow_on = 0x80331488;                      // s16: -1 the text ends on this page
constexpr uint32_t selection = 0x80331490;                      // s8: the pause list's entry
constexpr uint32_t cursor_dirs = 0x80331498;                    // u8: directions of the last counted frame
constexpr uint16_t button_a = 0x8000, button_b = 0x4000, button_start = 0x1000;
constexpr int32_t stick_threshold = 60;

// Segment 2 data of the test's: the dialog table, the dialog's record and text, the glyph
// texture table with one texture place per glyph code, and the pause list's entry names.
constexpr uint32_t dialog_table = 0x010A68, glyph_table = 0x0077E8, entry_names = 0x010F68;
constexpr uint32_t glyph_textures = 0x018000, glyph_texture_size = 0x20;
constexpr uint32_t dialog_record = 0x01A000, dialog_text = 0x01A020, names = 0x01A100;
constexpr uint32_t segment_size = 0x01A400;
constexpr uint8_t dialog_lines = 3;
// Three lines: two glyphs, a blank and a glyph; three glyphs; one glyph.
constexpr uint8_t text[] = {0x11, 0x12, 0x9E, 0x13, 0xFE, 0x21, 0x22, 0x23, 0xFE, 0x31, 0xFF};
constexpr uint8_t blank = 0x9E, new_line = 0xFE, end = 0xFF;
// The glyph widths (game data at 0x80331370, one byte a code) and the game's short strings of the
// pause screen.
constexpr uint32_t glyph_widths = 0x80331370;
const std::pair<uint32_t, std::vector<uint8_t>> screen_strings[] = {
    {0x803316B4, {0x30, 0x31, 0x32, 0x33, 0x34, end}}, {0x803316BC, {0x35, end}},
    {0x803316C0, {0x36, 0x37, end}}, {0x803316C4, {0x38, 0x39, end}},
};
// The save file's entry flags (entry 0 up): the pause list steps over the entries without.
const std::vector<uint8_t> entry_flags = {0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x7F};

int16_t load_s16(uint8_t* rdram, uint32_t vram) { return int16_t(load_u16(rdram, vram)); }

uint32_t seg2(uint32_t offset) { return 0x02000000u | offset; }

std::vector<uint8_t> shared_segment() {
    std::vector<uint8_t> bytes = shared::expanded();
    bytes.resize(segment_size, 0);
    auto word = [&](uint32_t at, uint32_t value) {
        for (uint32_t b = 0; b < 4; ++b) bytes[at + b] = uint8_t(value >> (24 - 8 * b));
    };
    word(dialog_table + 4 * uint32_t(dialog_number), seg2(dialog_record));
    bytes[dialog_record + 4] = dialog_lines;
    bytes[dialog_record + 6] = 0, bytes[dialog_record + 7] = 95;  // x
    bytes[dialog_record + 8] = 0, bytes[dialog_record + 9] = 200; // y
    word(dialog_record + 0x0C, seg2(dialog_text));
    std::copy(std::begin(text), std::end(text), bytes.begin() + dialog_text);
    for (uint32_t c = 0; c < 256; ++c) word(glyph_table + 4 * c, seg2(glyph_textures + glyph_texture_size * c));
    for (uint32_t e = 0; e < 26; ++e) {
        word(entry_names + 4 * e, seg2(names + 0x10 * e));
        const uint8_t name[] = {0x40, 0x41, 0x42, uint8_t(0x50 + e), end};
        std::copy(std::begin(name), std::end(name), bytes.begin() + names + 0x10 * e);
    }
    return bytes;
}

// The area of the scene with the game's follow-record callback on its camera node, which builds
// the record that the level's update hands to the camera step.
constexpr uint32_t area_layout = own_script_offset + 0x200;
constexpr uint32_t camera_callback = 0x80287D30;
constexpr int16_t camera_mode = 1;

Script area_layout_script() {
    const auto at = [](uint32_t offset) { return uint32_t(scene::segment) << 24 | offset; };
    Script s;
    s.u8(layout::root).u8(0).s16(0).s16(160).s16(120).s16(160).s16(120);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::ortho).u8(0).s16(100);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::camera).u8(0).s16(camera_mode).s16(0).s16(0).s16(1000).s16(0).s16(0).s16(0).u32(camera_callback);
    s.u8(layout::open).u8(0).s16(0);
    s.u8(layout::translation).u8(0x80).s16(0).s16(0).s16(0).u32(at(scene::display_list_offset));
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::close).u8(0).s16(0);
    s.u8(layout::ret).u8(0).s16(0);
    return s;
}

Script menus_script() {
    using namespace commands;
    Script s = area_setup(area_layout);
    append(s, set_value(1));
    append(s, value_variable(0, 0)); // the current save file is file 1
    append(s, loop_start(dialog_run));
    append(s, callback(1, level_step));
    append(s, wait(1));
    append(s, plain(command::loop_end));
    append(s, callback(dialog_number, dialog_request));
    append(s, open_loop_start());
    append(s, callback(1, level_step));
    append(s, wait(1));
    append(s, cond_loop_end(8, 0));
    return s;
}

Image image() {
    Image image = image_with_script(menus_script());
    image.bytes(rom::scene + area_layout, area_layout_script().bytes());
    // The dialog box's turn and scale as the game's reset leaves them: closed.
    image.main_word(box_turn, std::bit_cast<uint32_t>(90.0f));
    image.main_word(box_turn + 4, std::bit_cast<uint32_t>(19.0f));
    // The camera's two subject records (the game's data words name them): the test's, zero.
    image.main_word(0x8032DF60, 0x80300600);
    image.main_word(0x8032DF64, 0x80300680);
    const std::vector<uint8_t> block = sub16::compress_block(shared_segment());
    if (block.size() > rom::shared_data_end - rom::shared_data) {
        std::fprintf(stderr, "boot image: the menus' segment-2 block of %zu bytes does not fit\n", block.size());
        std::abort();
    }
    image.bytes(rom::shared_data, block);
    std::vector<uint8_t> widths(0x9E, 8);
    widths.push_back(4); // the blank
    image.bytes(main_offset(glyph_widths), widths);
    for (const auto& [vram, bytes] : screen_strings) image.bytes(main_offset(vram), bytes);
    return image;
}

// The glyph codes the dialog's walk draws: every code but the blank, the new line and the end.
std::vector<uint8_t> drawn_glyphs() {
    std::vector<uint8_t> glyphs;
    for (uint8_t c : text) {
        if (c != blank && c != new_line && c != end) glyphs.push_back(c);
    }
    return glyphs;
}

// The pause list's move by the Part's rule: one step by a newly counted direction (down +1, up -1,
// bounded by -1 and 16, which wrap to 15 and 0), then over the entries without flags in the
// direction of the move up to entry 15 (the place after the last).
int8_t expected_selection(int8_t old, int32_t stick_y, uint8_t last_dirs) {
    const uint8_t dirs = uint8_t((stick_y > stick_threshold ? 1 : 0) | (stick_y < -stick_threshold ? 2 : 0));
    const uint8_t fresh = dirs & uint8_t(~last_dirs);
    int32_t s = old;
    if (fresh == 2 && s != 16) ++s;
    if (fresh == 1 && s != -1) --s;
    if (s == 16) s = 0;
    if (s == -1) s = 15;
    while (s != 15) {
        const uint8_t flags = size_t(s) < entry_flags.size() ? entry_flags[size_t(s)] & 0x7F : 0;
        if (flags != 0) break;
        s += s < old ? -1 : 1;
        if (s == 15 || s == -1) s = 15;
    }
    return int8_t(s);
}

class MenusChecks;
MenusChecks* checks = nullptr;
velkor_func_t* original[fn::count] = {};

void call_original(fn::Id id, uint8_t* rdram, velkor_context* ctx) { original[id](rdram, ctx); }

uint16_t newly_pressed(uint8_t* rdram) {
    return load_u16(rdram, load_u32(rdram, rec::global::controller_copy) + 0x12);
}

// What the scene shows, each relation read around the game function that keeps it:
// - the dialog: its box opens in steps of 7.5 of the turn from 90 to 0 (12 frames), is shown,
//   closes on A with the text at its end (steps of 10 back to 90) and frees the dialog; every frame
//   it is drawn, the walk places the text's glyphs one by one in the text's order, each with its
//   texture from the glyph table and the glyph list;
// - the pause: a newly pressed Start in the normal mode with no dialog open pauses the update (mode
//   2); the paused update puts the pause screen up; its entry list moves by the stick over the save
//   file's entries with flags; a newly pressed Start on the screen leaves it with the result 1,
//   and the next update is in the normal mode again with no screen.
class MenusChecks : public SceneChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        const uint16_t mode = load_u16(rdram, update_mode);
        const uint16_t pressed = load_u16(rdram, load_u32(rdram, rec::global::main_controller) + 0x12);
        if (pass > 1 && last_mode_ == 0 && mode == 2) {
            if ((pressed & button_start) == 0) fail("menus: pass %u: the update paused with no Start pressed", pass);
            ++pauses_;
            note("menus: pass %u: Start paused the game", pass);
        }
        if (pass > 1 && last_mode_ == 0 && mode == 0 && (pressed & button_start) != 0 && dialog_closed_at_ > 0 &&
            load_s16(rdram, dialog_id) == -1 && last_dialog_ == -1) {
            fail("menus: pass %u: Start pressed in the normal mode with no dialog open, and no pause", pass);
        }
        if (mode == 2 && last_mode_ == 2 && !left_) {
            if (load_s16(rdram, menu_screen) != 1) {
                fail("menus: pass %u: paused, but the pause screen (%d) is not up", pass, load_s16(rdram, menu_screen));
            }
        }
        if (left_) {
            left_ = false;
            if (mode != 0 || load_s16(rdram, menu_screen) != -1) {
                fail("menus: pass %u: the pause screen was left with Start, but the update mode is %u and the "
                     "screen %d",
                     pass, mode, load_s16(rdram, menu_screen));
            } else {
                ++closes_;
                note("menus: pass %u: Start closed the pause screen", pass);
            }
        }
        last_mode_ = mode;
        last_dialog_ = load_s16(rdram, dialog_id);
    }

    void finish(uint8_t*, uint32_t) override {
        if (opened_at_ == 0) fail("menus: the dialog box never opened");
        if (dialog_closed_at_ == 0) fail("menus: the dialog was never closed with A");
        if (walks_ == 0) fail("menus: the dialog's text was never drawn");
        if (pauses_ == 0) fail("menus: Start never paused the game");
        if (moves_ == 0) fail("menus: the pause screen's cursor never moved");
        if (closes_ == 0) fail("menus: Start never closed the pause screen");
        note("menus: dialog open after %u frames, closed in %u; %u text walks; %u pauses, %u cursor moves, %u "
             "closes",
             opened_at_, dialog_closed_at_, walks_, pauses_, moves_, closes_);
    }

    // The dialog box's step (state and turn before and after).
    void panel(uint8_t* rdram, velkor_context* ctx) {
        const uint8_t state = load_u8(rdram, box_state);
        const float turn = std::bit_cast<float>(load_u32(rdram, box_turn));
        const uint16_t pressed = newly_pressed(rdram);
        const int16_t follow = load_s16(rdram, follow_on);
        if (state == 0 && turn == 90.0f) panel_frames_ = 0;
        call_original(fn::func_802DA1AC, rdram, ctx);
        ++panel_frames_;
        const uint8_t now = load_u8(rdram, box_state);
        const float now_turn = std::bit_cast<float>(load_u32(rdram, box_turn));
        if (state == 0) {
            const float want = turn - 7.5f;
            if (now_turn != want || (now == 1) != (want == 0.0f)) {
                fail("menus: the opening box turned from %g to %g (state %u), not to %g", double(turn),
                     double(now_turn), now, double(want));
            }
            if (now == 1) {
                opened_at_ = panel_frames_;
                if (panel_frames_ != 12) fail("menus: the box opened in %u frames, not 90 / 7.5 = 12", panel_frames_);
            }
        } else if (state == 1 && (pressed & (button_a | button_b)) != 0 && follow == -1) {
            if (now != 3) fail("menus: A on the shown box with its text at the end left it in state %u", now);
            closing_from_ = panel_frames_;
        } else if (state == 3) {
            const float want = turn + 10.0f;
            if (now_turn != want) fail("menus: the closing box turned from %g to %g", double(turn), double(now_turn));
            if (want == 90.0f) {
                if (load_s16(rdram, dialog_id) != -1 || now != 0) {
                    fail("menus: the box closed, but the dialog %d is still open (state %u)",
                         load_s16(rdram, dialog_id), now);
                }
                dialog_closed_at_ = panel_frames_ - closing_from_;
                if (dialog_closed_at_ != 9) {
                    fail("menus: the box closed in %u frames, not 90 / 10 = 9", dialog_closed_at_);
                }
            }
        }
    }

    // The text walk: the glyphs it placed, in order.
    void walk(uint8_t* rdram, velkor_context* ctx) {
        placed_.clear();
        call_original(fn::func_802D982C, rdram, ctx);
        ++walks_;
        if (placed_ != drawn_glyphs()) {
            std::string got;
            for (uint8_t c : placed_) got += " " + std::to_string(c);
            fail("menus: the walk placed the glyphs%s, not the text's %zu", got.c_str(), drawn_glyphs().size());
        }
    }

    // One glyph: its texture from the glyph table, then the glyph list.
    void glyph(uint8_t* rdram, velkor_context* ctx) {
        const uint8_t code = uint8_t(gpr(ctx, reg::a0));
        call_original(fn::func_802D75DC, rdram, ctx);
        placed_.push_back(code);
        const uint32_t head = load_u32(rdram, 0x8033B06C);
        const uint32_t base = load_u32(rdram, rec::global::segment_table + 4 * 2);
        const uint32_t texture = (base + glyph_textures + glyph_texture_size * code) & 0x1FFFFFFF;
        const uint32_t words[] = {load_u32(rdram, head - 24), load_u32(rdram, head - 20), load_u32(rdram, head - 16),
                                  load_u32(rdram, head - 12), load_u32(rdram, head - 8), load_u32(rdram, head - 4)};
        const uint32_t want[] = {0xE7000000, 0, 0xFD700000, texture, 0x06000000, 0x02011CC8};
        if (!std::equal(std::begin(words), std::end(words), std::begin(want))) {
            fail("menus: glyph 0x%02X drew %08X %08X, %08X %08X, %08X %08X", code, words[0], words[1], words[2],
                 words[3], words[4], words[5]);
        }
    }

    // The pause screen's step: its result when Start leaves it.
    void pause_screen(uint8_t* rdram, velkor_context* ctx) {
        const uint8_t phase = load_u8(rdram, box_state);
        const uint16_t pressed = newly_pressed(rdram);
        call_original(fn::func_802DCA88, rdram, ctx);
        const uint32_t result = gpr(ctx, reg::v0);
        if (phase != 0 && (pressed & (button_a | button_start)) != 0) {
            if (result != 1 || load_s16(rdram, menu_screen) != -1) {
                fail("menus: Start on the pause screen gave %u with the screen %d", result, load_s16(rdram, menu_screen));
            }
            left_ = true;
        }
    }

    // The pause screen's entry list: the move the stick makes.
    void entry_list(uint8_t* rdram, velkor_context* ctx) {
        const int8_t old = int8_t(load_u8(rdram, selection));
        const uint8_t dirs = load_u8(rdram, cursor_dirs);
        const int32_t stick_y = load_s16(rdram, load_u32(rdram, rec::global::controller_copy) + 2);
        call_original(fn::func_802DC718, rdram, ctx);
        const int8_t now = int8_t(load_u8(rdram, selection));
        const int8_t want = expected_selection(old, stick_y, dirs);
        if (now != want) {
            fail("menus: the entry list moved from %d to %d with the stick's y %d, not to %d", old, now, stick_y, want);
        } else if (now != old) {
            ++moves_;
            note("menus: the pause list moved from entry %d to %d", old, now);
        }
    }

private:
    uint16_t last_mode_ = 0;
    int16_t last_dialog_ = -1;
    bool left_ = false;
    uint32_t pauses_ = 0, closes_ = 0, moves_ = 0, walks_ = 0;
    uint32_t panel_frames_ = 0, opened_at_ = 0, closing_from_ = 0, dialog_closed_at_ = 0;
    std::vector<uint8_t> placed_;
};

template <void (MenusChecks::*step)(uint8_t*, velkor_context*)>
void hooked(uint8_t* rdram, velkor_context* ctx) {
    (checks->*step)(rdram, ctx);
}

void hook(fn::Id id, velkor_func_t* with) {
    original[id] = callee_slots[id];
    callee_slots[id] = with;
}

std::unique_ptr<SceneChecks> start(const std::filesystem::path& folder) {
    const std::filesystem::path file = save::file(folder);
    std::filesystem::create_directories(file.parent_path());
    const std::vector<uint8_t> bytes = save::image(entry_flags);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto made = std::make_unique<MenusChecks>();
    checks = made.get();
    hook(fn::func_802DA1AC, hooked<&MenusChecks::panel>);
    hook(fn::func_802D982C, hooked<&MenusChecks::walk>);
    hook(fn::func_802D75DC, hooked<&MenusChecks::glyph>);
    hook(fn::func_802DCA88, hooked<&MenusChecks::pause_screen>);
    hook(fn::func_802DC718, hooked<&MenusChecks::entry_list>);
    return made;
}

} // namespace

const SceneEntry& menus_scene() {
    static const SceneEntry entry{"menus", image, fn::func_8024B9B8, start};
    return entry;
}

} // namespace gvda::boot
