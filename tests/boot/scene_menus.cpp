#include "scene_menus.h"

#include <bit>
#include <cmath>
#include <fstream>

#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_dialog.h"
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
constexpr uint32_t box_state = dialog::box_state;               // u8: the pause screen's phase too
constexpr uint32_t selection = 0x80331490;                      // s8: the pause list's entry
constexpr uint32_t cursor_dirs = 0x80331498;                    // u8: directions of the last counted frame
constexpr uint16_t button_a = 0x8000, button_start = 0x1000;
constexpr int32_t stick_threshold = 60;

// The save file's entry flags (entry 0 up): the pause list steps over the entries without.
const std::vector<uint8_t> entry_flags = {0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x7F};

int16_t load_s16(uint8_t* rdram, uint32_t vram) { return int16_t(load_u16(rdram, vram)); }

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
    // The camera's two subject records (the game's data words name them): the test's, zero.
    image.main_word(0x8032DF60, 0x80300600);
    image.main_word(0x8032DF64, 0x80300680);
    dialog::put(image, dialog_number);
    write_pause_strings(image);
    return image;
}

// The pause list's move by the game's rule: one step by a newly counted direction (down +1, up -1,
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
        if (pass > 1 && last_mode_ == 0 && mode == 0 && (pressed & button_start) != 0 && box_.closed_in() > 0 &&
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
        if (box_.opened_in() == 0) fail("menus: the dialog box never opened");
        if (box_.closed_in() == 0) fail("menus: the dialog was never closed with A");
        if (box_.walks() == 0) fail("menus: the dialog's text was never drawn");
        if (pauses_ == 0) fail("menus: Start never paused the game");
        if (moves_ == 0) fail("menus: the pause screen's cursor never moved");
        if (closes_ == 0) fail("menus: Start never closed the pause screen");
        note("menus: dialog open after %u frames, closed in %u; %u text walks; %u pauses, %u cursor moves, %u "
             "closes",
             box_.opened_in(), box_.closed_in(), box_.walks(), pauses_, moves_, closes_);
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
    uint32_t pauses_ = 0, closes_ = 0, moves_ = 0;

public:
    dialog::Box box_{*this, "menus"};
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
    made->box_.install();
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
