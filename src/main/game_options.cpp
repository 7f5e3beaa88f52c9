/*
 * Builds the settings tabs and ties the game's own graphics options to the code they control. Each
 * of these options is an enum with numbered choices, and its change callback turns the number into
 * a call on the patch settings, the font pack or the renderer. The numbers are therefore a
 * contract between the choice list and the callback. Setup runs in one pass that ends by
 * finalizing the configuration, once the tabs, options and callbacks are in place.
 */
#include "game_options.h"

#include <cstdio>
#include <filesystem>
#include <variant>

#include "hires_font.h"
#include "velkor/config.h"
#include "velkor/patch_symbols.h"
#include "velkorui/menus.h"
#include "velkorui/renderer.h"
#include "velkorui/ui.h"

namespace gvda {

namespace {

using velkor::config::ConfigOptionEnumOption;
using velkor::config::ConfigValueVariant;
using velkor::config::OptionChangeContext;

// The same id constant goes to the option, to its callback registration and to the error text; a
// mismatch would leave the option without its callback.
constexpr const char* input_lag_id = "input_lag";
constexpr const char* level_of_detail_id = "level_of_detail";
constexpr const char* draw_distance_id = "draw_distance";
constexpr const char* hires_font_id = "hires_font";
constexpr const char* copy_frames_id = "copy_frames_to_ram";

// Runs `apply` with the option's enum value; anything else is a registration mistake.
template <typename Apply>
velkor::config::OptionChangeCallback on_enum_change(const char* id, Apply apply) {
    // The callback keeps the id as a bare pointer, so it has to outlive the option; the constants
    // above last for the whole run. The previous value and the change context are ignored.
    return [id, apply](ConfigValueVariant value, ConfigValueVariant, OptionChangeContext) {
        // A value of another type gives a null pointer here instead of the exception std::get
        // would throw, so it is reported and the setting stays as it was.
        if (const uint32_t* choice = std::get_if<uint32_t>(&value)) {
            apply(*choice);
        } else {
            std::fprintf(stderr, "[ERROR] Option '%s' received a value that is not one of its choices\n", id);
        }
    };
}

} // namespace

void init_config() {
    const std::filesystem::path folder = velkorui::get_app_folder_path();
    // With an empty path no folder is made and setup goes on; a folder that already exists is no
    // error either.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder);
    }

    velkorui::config::create_general_tab({true, true, true}, "General");
    velkorui::config::create_controls_tab("Controls");
    velkor::config::Config& graphics = velkorui::config::create_graphics_tab("Graphics");

    graphics.add_enum_option(
        input_lag_id, "Input Lag",
        "<b>Reduced:</b> each frame is shown at the first refresh after the game has drawn it, so what you press "
        "shows on screen one frame (33 ms) sooner.<br/><b>Original:</b> each frame is shown a frame later, as on the "
        "console, which keeps one frame drawn ahead.",
        std::vector<ConfigOptionEnumOption>{{0, "Reduced", "Reduced"}, {1, "Original", "Original"}}, 0);
    // Choice 0 is Reduced, so the test is inverted from the usual 0 for off: 0 passes true and 1
    // passes false.
    graphics.set_option_change_callback(input_lag_id, on_enum_change(input_lag_id, [](uint32_t value) {
                                            velkor::patches::set_input_lag_reduced(value == 0);
                                        }));

    graphics.add_enum_option(
        level_of_detail_id, "Level of Detail",
        "How far away Pelbo and the other models switch to their less detailed versions.<br/><b>High:</b> 4 times "
        "as far as the game's own distances. <b>Highest:</b> always the most detailed. <b>Original:</b> the game's "
        "own distances.",
        std::vector<ConfigOptionEnumOption>{{0, "Original", "Original"}, {1, "High", "High"}, {2, "Highest", "Highest"}},
        1);
    // The number goes through unchanged, so 0, 1 and 2 must keep meaning Original, High and
    // Highest on the receiving side too.
    graphics.set_option_change_callback(level_of_detail_id, on_enum_change(level_of_detail_id, [](uint32_t value) {
                                            velkor::patches::set_level_of_detail(value);
                                        }));

    graphics.add_enum_option(
        draw_distance_id, "Draw Distance",
        "How far from Pelbo objects are drawn. The game hides an object further away than its own distance, 4000 "
        "units for most; out there it still moves and acts as the game has it, and only what is drawn "
        "changes.<br/><b>High:</b> 4 times as far as the game's own distances. <b>Original:</b> the game's own "
        "distances.",
        std::vector<ConfigOptionEnumOption>{{0, "Original", "Original"}, {1, "High", "High"}}, 1);
    // Also passed on unchanged. By the option's text, an object the game hides beyond 4000 units
    // is drawn up to 16000 with choice 1.
    graphics.set_option_change_callback(draw_distance_id, on_enum_change(draw_distance_id, [](uint32_t value) {
                                            velkor::patches::set_draw_distance(value);
                                        }));

    // Scanning comes before the option because it sets the pack folder: switching the font on
    // while that path is empty would hand the renderer an empty pack list.
    hires_font::scan_pack_folder();
    graphics.add_enum_option(
        hires_font_id, "Hi-res Font",
        "The HUD, the power meter and the letters of the dialogs and menus, smoothed from the game's own pixel art "
        "(each upscaled four times when it is first drawn, and kept in the app folder).<br/><b>On:</b> smooth at any "
        "resolution. <b>Original:</b> the game's own texels, as blocks at high resolution.",
        std::vector<ConfigOptionEnumOption>{{0, "On", "On"}, {1, "Original", "Original"}}, 1);
    // Choice 0 is On and the default, 1, is Original. The call also refreshes the renderer's pack
    // list, and the generator checks the same switch each time it runs.
    graphics.set_option_change_callback(hires_font_id, on_enum_change(hires_font_id, [](uint32_t value) {
                                            hires_font::set_enabled(value == 0);
                                        }));

    // Starts from the state that matches the option's default, Off, before a callback can change
    // it.
    velkorui::renderer::set_developer_mode(false);
    graphics.add_enum_option(
        copy_frames_id, "Copy Frames to RAM",
        "Whether every frame is also copied back into the console's memory, as the N64 leaves it there for the game "
        "to read. The copy is a second draw of each frame at 320x240.<br/><b>Off:</b> no copy. The game doesn't read "
        "its frames back. <b>Original:</b> every frame is copied, as on the console.<br/>Takes effect the next time "
        "the game is started.",
        std::vector<ConfigOptionEnumOption>{{0, "Off", "Off"}, {1, "Original", "Original"}}, 0);
    graphics.set_option_change_callback(copy_frames_id, on_enum_change(copy_frames_id, [](uint32_t value) {
                                            velkorui::renderer::set_developer_mode(value == 1);
                                        }));

    velkorui::config::create_sound_tab("Sound");
    velkorui::config::create_mods_tab("Mods");
    // Has to stay last: the configurations are loaded here, and the options they hold values for
    // must exist by then.
    velkorui::config::finalize();
}

} // namespace gvda
