#include "scene_title.h"

#include <cstring>

#include "gvda/records.h"
#include "velkor/recomp.h"

namespace gvda::boot {

namespace {

namespace rec = gvda::records;

// The menu segment's code and data: its ROM place and game address (the game's section).
constexpr uint32_t menu_rom = 0x21F4C0, menu_rom_end = 0x269EA0, menu_vram = 0x8016F000;
// The screen dispatcher (a0 = the screen): 1 the start screen, 3 the number selector.
constexpr uint32_t screens = 0x8016F5B0;
constexpr int16_t start_screen = 1, selector_screen = 3;
// The selector's value and its texts (menu data, the test's): two captions, the number's format
// and the names of its 38 values, 16 bytes each.
constexpr uint32_t selector_value = 0x8032DDF8;
constexpr uint32_t captions[] = {0x801A7C40, 0x801A7C50};
constexpr uint32_t number_format = 0x801A7C64;
constexpr uint32_t value_names = 0x801A7830;
constexpr int32_t values = 38;
// The byte added to 100 in the start screen's result (0: no selector asked for).
constexpr uint32_t start_flag = 0x8032D58C;
constexpr uint16_t button_a = 0x8000, button_b = 0x4000, button_start = 0x1000;
constexpr uint16_t pad_up = 0x0800, pad_down = 0x0400, pad_left = 0x0200, pad_right = 0x0100;

// Runs `screen` once a frame after the object pass until it gives a value other than 0.
void screen_loop(Script& s, int16_t screen) {
    using namespace commands;
    append(s, open_loop_start());
    append(s, callback(0, scene::object_update));
    append(s, callback(screen, screens));
    append(s, wait(1));
    append(s, cond_loop_end(3, 0)); // V != 0
}

Script title_script() {
    using namespace commands;
    Script s = area_setup();
    append(s, menu_segment_load());
    screen_loop(s, start_screen);
    screen_loop(s, selector_screen);
    append(s, open_loop_start());
    append(s, callback(0, scene::object_update));
    append(s, wait(1));
    append(s, cond_loop_end(8, 0));
    return s;
}

void put_text(Image& image, uint32_t vram, const char* text) {
    image.bytes(menu_rom_offset(vram), std::span(reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1));
}

Image image() {
    Image image = image_with_script(title_script());
    put_text(image, captions[0], "SELECT");
    put_text(image, captions[1], "PRESS START");
    put_text(image, number_format, "%d");
    for (int32_t v = 1; v <= values; ++v) {
        const std::string name = "ROOM " + std::to_string(v);
        put_text(image, value_names + 16 * uint32_t(v - 1), name.c_str());
    }
    return image;
}

// The selector's step on the buttons newly pressed in its frame: A +1, B -1, up -1, down +1,
// left -10, right +10, then a value above 38 becomes 1 and one of 0 or less 38.
int32_t selector_step(int32_t value, uint16_t pressed) {
    if (pressed & button_a) value += 1;
    if (pressed & button_b) value -= 1;
    if (pressed & pad_up) value -= 1;
    if (pressed & pad_down) value += 1;
    if (pressed & pad_left) value -= 10;
    if (pressed & pad_right) value += 10;
    if (value > values) value = 1;
    if (value <= 0) value = values;
    return value;
}

// Each pass reads what the screen called after the pass before gave (the value register) and the
// buttons that screen saw (the main controller's, read in that pass): the start screen gives 0 until
// Start is newly pressed, then 100; the selector moves its value by the buttons and gives it on Start.
class TitleChecks : public SceneChecks {
public:
    void pass(uint8_t* rdram, uint32_t pass) override {
        const int32_t v = int32_t(velkor::load_u32(rdram, rec::global::value_register));
        const int32_t value = int16_t(velkor::load_u16(rdram, selector_value));
        if (pass > 2) {
            if (screen_ == start_screen) {
                const int32_t want = (pressed_ & button_start) != 0 ? 100 + int8_t(velkor::load_u8(rdram, start_flag)) : 0;
                if (v != want) fail("title: pass %u: the start screen gave %d, not %d", pass, v, want);
                if (v != 0) {
                    note("title: pass %u: Start left the start screen (%d)", pass, v);
                    screen_ = selector_screen;
                    entered_ = true;
                }
            } else if (screen_ == selector_screen && !chosen_) {
                const int32_t want = selector_step(last_value_, pressed_);
                if (!entered_ && value != want) {
                    fail("title: pass %u: the selector went from %d to %d with buttons 0x%04X, not to %d", pass,
                         last_value_, value, pressed_, want);
                } else if (!entered_ && value != last_value_) {
                    ++moves_;
                }
                const int32_t result = (pressed_ & button_start) != 0 && !entered_ ? value : 0;
                if (v != result) fail("title: pass %u: the selector gave %d, not %d", pass, v, result);
                if (v != 0) {
                    chosen_ = true;
                    note("title: pass %u: the selector chose %d", pass, v);
                }
                entered_ = false;
            }
        }
        last_value_ = value;
        pressed_ = velkor::load_u16(rdram, velkor::load_u32(rdram, rec::global::main_controller) + 0x12);
    }

    void finish(uint8_t*, uint32_t) override {
        if (screen_ != selector_screen) fail("title: Start never left the start screen");
        if (moves_ == 0) fail("title: the selector's value never moved");
        if (!chosen_) fail("title: the selector never chose a value");
        note("title: %u selector moves; stopped after the choice: the chosen room's scripts are not in the image",
             moves_);
    }

private:
    int16_t screen_ = start_screen;
    bool entered_ = false, chosen_ = false;
    int32_t last_value_ = 0;
    uint16_t pressed_ = 0;
    uint32_t moves_ = 0;
};

std::unique_ptr<SceneChecks> start(const std::filesystem::path&) { return std::make_unique<TitleChecks>(); }

} // namespace

uint32_t menu_rom_offset(uint32_t vram) { return menu_rom + (vram - menu_vram); }

Script menu_segment_load() {
    Script s;
    s.u8(command::load_to_address).u8(16).s16(0).u32(menu_vram).u32(menu_rom).u32(menu_rom_end);
    return s;
}

const SceneEntry& title_scene() {
    static const SceneEntry entry{"title", image, fn::func_8029D690, start};
    return entry;
}

} // namespace gvda::boot
