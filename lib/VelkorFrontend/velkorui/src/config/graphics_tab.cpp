/*
 * Builds the settings tab with the id "graphics" and passes its values on to the renderer.
 * create_graphics_tab adds the options and makes apply_graphics_config the handler for saves and
 * loads; that function packs the stored values into one GraphicsConfig record. Facts found out
 * later, such as the display's refresh rate and MSAA support, arrive through
 * set_detected_refresh_rate and update_msaa_availability, which adjust texts and choices of the
 * existing tab. Apart from the description builder, the public functions need create_graphics_tab
 * to have run, or graphics() throws.
 */
#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ostrakern/ostrakern.h"
#include "ostrakern/renderer_context.h"
#include "velkorui/config_tabs.h"
#include "velkorui/renderer.h"

namespace velkorui::config {

namespace {

using velkor::config::ConfigOptionEnumOption;
using velkor::config::ConfigValueVariant;
using velkor::config::OptionChangeContext;

bool g_graphics_created = false;

const std::vector<ConfigOptionEnumOption> resolution_choices = {
    {0, "Original", "Original"}, {1, "Original2x", "Original 2x"}, {2, "Auto", "Auto"}};
// The values are the sampling factors themselves, not positions in the list. The parser in
// create_graphics_tab accepts exactly these numbers, and update_downsampling_note compares against
// 2 and 4, so a new choice needs a look at both.
const std::vector<ConfigOptionEnumOption> downsampling_choices = {{0, "Off", "Off"}, {2, "2x", "2x"}, {4, "4x", "4x"}};
const std::vector<ConfigOptionEnumOption> aspect_ratio_choices = {{0, "Original", "Original"}, {1, "Expand", "Expand"}};
const std::vector<ConfigOptionEnumOption> window_mode_choices = {{0, "Windowed", "Windowed"},
                                                                 {1, "Fullscreen", "Fullscreen"}};
const std::vector<ConfigOptionEnumOption> refresh_rate_choices = {
    {0, "Original", "Original"}, {1, "Display", "Display"}, {2, "Manual", "Manual"}};
const std::vector<ConfigOptionEnumOption> msaa_choices = {{0, "None", "None"}, {1, "MSAA2X", "2X"}, {2, "MSAA4X", "4X"}};
const std::vector<ConfigOptionEnumOption> hud_ratio_choices = {
    {0, "Original", "Original"}, {1, "Clamp16x9", "16:9"}, {2, "Expand", "Expand"}};
const std::vector<ConfigOptionEnumOption> graphics_api_choices = {{0, "Auto", "Auto"}, {1, "D3D12", "D3D12"},
                                                                  {2, "Vulkan", "Vulkan"}};
const std::vector<ConfigOptionEnumOption> high_precision_choices = {{0, "Auto", "Auto"}, {1, "On", "On"},
                                                                    {2, "Off", "Off"}};

velkor::config::Config& graphics() {
    if (!g_graphics_created) {
        throw std::runtime_error("Graphics config has not been created yet. Call create_graphics_tab() first.");
    }
    return get_config("graphics");
}

// Throws std::bad_variant_access when the option does not hold a uint32_t, so it may only be used
// for enum options.
uint32_t enum_value(velkor::config::Config& config, const char* id) {
    return std::get<uint32_t>(config.get_option_value(id));
}

} // namespace

std::string make_framerate_description(uint32_t rate_hz) {
    return "Sets the game's output framerate. This option does not affect gameplay.<br /><br />Note: If you have "
           "issues with <velkor-color primary>Display</velkor-color> mode while using an external frame limiter, use "
           "<velkor-color primary>Manual</velkor-color> mode instead and configure it to that same frame "
           "limit.<br /><br /><velkor-color primary>Detected display refresh rate: " +
           std::to_string(rate_hz) + "hz</velkor-color>";
}

velkor::config::Config& create_graphics_tab(const std::string& name) {
    g_graphics_created = true;
    velkor::config::Config& config = create_config_tab(name, "graphics", true);
    // Both handlers look options up by id, so the configuration must not be loaded or saved before
    // the options below have been added.
    config.on_save = apply_graphics_config;
    config.on_load = apply_graphics_config;

    config.add_bool_option("developer_mode", "Dev Mode", "Enables developer features.", false, true);
    config.add_enum_option(
        "res_option", "Resolution",
        "Sets the output resolution of the game. <velkor-color primary>Original</velkor-color> matches the game's "
        "original 240p resolution. <velkor-color primary>Original 2x</velkor-color> will render at 480p. "
        "<velkor-color primary>Auto</velkor-color> will scale based on the game window's resolution.",
        resolution_choices, 2);
    // Passes on the new resolution from the callback's argument, while the note function looks up
    // the downsampling value itself, in the same context. The note thus follows either the
    // temporary or the stored pair, never a mix.
    config.set_option_change_callback("res_option", [](ConfigValueVariant value, ConfigValueVariant,
                                                       OptionChangeContext context) {
        update_downsampling_note(std::get<uint32_t>(value), context);
    });
    config.add_enum_option(
        "ds_option", "Downsampling Quality",
        "Renders at a higher resolution and scales it down to the output resolution for increased quality. Only "
        "available in <velkor-color primary>Original</velkor-color> and <velkor-color primary>Original "
        "2x</velkor-color> resolution.<br /><br />Note: <velkor-color primary>4x</velkor-color> downsampling quality "
        "at <velkor-color primary>Original 2x</velkor-color> resolution may cause performance issues on low end "
        "devices, as it will cause the game to render <velkor-color warning>at almost 4k internal "
        "resolution</velkor-color>.",
        downsampling_choices, 0);
    // The mirror of the callback above: here the resolution is looked up and the changed
    // downsampling value is read back by the note function, so it relies on the new value being in
    // the configuration when the callback runs.
    config.set_option_change_callback("ds_option", [](ConfigValueVariant, ConfigValueVariant,
                                                      OptionChangeContext context) {
        update_downsampling_note(std::get<uint32_t>(get_graphics_option_value("res_option", context)), context);
    });
    // Value 2 is "Auto", the resolution for which update_downsampling_note says that downsampling
    // is not available.
    config.add_option_disable_dependency("ds_option", "res_option", {ConfigValueVariant(uint32_t(2))});
    // Stored as the plain number 0, 2 or 4 rather than a choice key. A missing member or
    // anything but one of those numbers reads as Off.
    config.value_parsers["ds_option"] = [](const nlohmann::json& value) -> ConfigValueVariant {
        // Negative numbers, fractions and strings fail this test and fall through to Off.
        if (value.is_number_unsigned()) {
            // Read as 64 bits so that a huge number is compared whole. Cut to 32 bits, 4294967298
            // would turn into 2 and pass as a valid choice.
            const uint64_t number = value.get<uint64_t>();
            for (const ConfigOptionEnumOption& choice : downsampling_choices) {
                if (choice.value == number) {
                    return choice.value;
                }
            }
        }
        // Reached for a number outside the list too: a stored 3 gives 0, while a stored 4 has
        // already returned 4.
        return uint32_t(0);
    };
    // Must stay the counterpart of the parser above: it writes the bare number, so 2x is saved as
    // 2 and read back as 2.
    config.value_writers["ds_option"] = [](const ConfigValueVariant& value) -> nlohmann::json {
        return std::get<uint32_t>(value);
    };
    config.add_enum_option(
        "ar_option", "Aspect Ratio",
        "Sets the horizontal aspect ratio. <velkor-color primary>Original</velkor-color> uses the game's original 4:3 "
        "aspect ratio. <velkor-color primary>Expand</velkor-color> will adjust to match the game window's aspect "
        "ratio.",
        aspect_ratio_choices, 1);
    config.add_enum_option(
        "wm_option", "Window Mode",
        "Sets whether the game should display <velkor-color primary>Windowed</velkor-color> or <velkor-color "
        "primary>Fullscreen</velkor-color>. You can also use <velkor-color primary>F11</velkor-color> or "
        "<velkor-color primary>Alt + Enter</velkor-color> to toggle this option.",
        window_mode_choices, ostrakern::is_handheld_device() ? 1 : 0);
    // 60 stands in until set_detected_refresh_rate replaces the text with the real rate. Both
    // framerate options share the text.
    const std::string framerate_text = make_framerate_description(60);
    config.add_enum_option("rr_option", "Framerate", framerate_text, refresh_rate_choices, 1);
    // The limits 20 and 240 are repeated in apply_graphics_config, which clamps to them again;
    // change them in both places.
    config.add_number_option("rr_manual_value", "", framerate_text, 20.0, 240.0, 1.0, 0, false, 60.0);
    // Hidden for "Original" (0) and "Display" (1), so the number shows only with "Manual" (2). A
    // new framerate choice would show it too unless added to this list.
    config.add_option_hidden_dependency("rr_manual_value", "rr_option",
                                        {ConfigValueVariant(uint32_t(0)), ConfigValueVariant(uint32_t(1))});
    config.add_enum_option(
        "msaa_option", "MS Anti-Aliasing",
        "Sets the multisample anti-aliasing (MSAA) quality level. This reduces jagged edges in the final image at the "
        "expense of rendering performance.<br /><br /><velkor-color primary>Note: This option won't be available if "
        "your GPU does not support programmable MSAA sample positions, as it is currently required to avoid "
        "rendering glitches.</velkor-color>",
        msaa_choices, 1);
    config.add_enum_option("hr_option", "HUD Placement",
                           "Adjusts the placement of HUD elements to fit the selected aspect ratio. <velkor-color "
                           "primary>Expand</velkor-color> will use the aspect ratio of the game's output window.",
                           hud_ratio_choices, 1);
    config.add_enum_option("api_option", "Graphics API", "Selects the graphics API to use.", graphics_api_choices, 0,
                           true);
    config.add_enum_option("hpfb_option", "High Precision Framebuffer",
                           "Sets whether to use a high precision framebuffer.", high_precision_choices, 2, true);
    return config;
}

// Reads the stored values, not the temporary ones, so changes that are still staged do not reach
// the renderer. The whole record is rebuilt and handed over in a single call, whichever option
// changed.
void apply_graphics_config() {
    velkor::config::Config& config = graphics();
    ostrakern::renderer::GraphicsConfig record;
    record.developer_mode = std::get<bool>(config.get_option_value("developer_mode"));
    record.res_option = int32_t(enum_value(config, "res_option"));
    record.wm_option = int32_t(enum_value(config, "wm_option"));
    record.hr_option = int32_t(enum_value(config, "hr_option"));
    record.api_option = int32_t(enum_value(config, "api_option"));
    record.ar_option = int32_t(enum_value(config, "ar_option"));
    record.msaa_option = int32_t(enum_value(config, "msaa_option"));
    record.rr_option = int32_t(enum_value(config, "rr_option"));
    record.hpfb_option = int32_t(enum_value(config, "hpfb_option"));
    // A hand-edited file may hold any number; only 20 to 240 converts to an integer safely.
    const double manual_rate = std::get<double>(config.get_option_value("rr_manual_value"));
    // 500 becomes 240 and 5 becomes 20, while 59.9 is cut to 59. The comparison is written so that
    // NaN fails it and also ends at 20.
    record.rr_manual_value = int32_t(manual_rate >= 20.0 ? std::min(manual_rate, 240.0) : 20.0);
    record.ds_option = int32_t(enum_value(config, "ds_option"));
    ostrakern::renderer::set_graphics_config(record);
}

// Callbacks pass on the context they were given, so that options they look up come from the same
// side, temporary or stored, as the change being reported.
ConfigValueVariant get_graphics_option_value(const std::string& option_id, OptionChangeContext context) {
    velkor::config::Config& config = graphics();
    return context == OptionChangeContext::Temporary ? config.get_temp_option_value(option_id)
                                                     : config.get_option_value(option_id);
}

// Takes the resolution from the caller but reads the downsampling value itself. The heights follow
// from base times factor: resolution 0 is 240p, so 4x gives 960p; resolution 1 is 480p, so 2x
// gives 960p as well. With downsampling off the note is empty, which replaces an earlier note.
void update_downsampling_note(uint32_t resolution, OptionChangeContext context) {
    const uint32_t downsampling = std::get<uint32_t>(get_graphics_option_value("ds_option", context));
    std::string note;
    if (resolution == 0) {
        note = downsampling == 4 ? "Rendered in 960p and scaled to 240p"
               : downsampling == 2 ? "Rendered in 480p and scaled to 240p"
                                   : "";
    } else if (resolution == 1) {
        note = downsampling == 4 ? "Rendered in 4K and scaled to 480p"
               : downsampling == 2 ? "Rendered in 960p and scaled to 480p"
                                   : "";
    } else {
        // Covers resolution 2, "Auto", and any other value.
        note = "Downsampling is not available at auto resolution";
    }
    graphics().set_option_note("ds_option", note);
}

// Only ever disables choices and never enables them again, so a second call with better support
// does not undo the first.
void update_msaa_availability(bool sample_positions_supported) {
    velkor::config::Config& config = graphics();
    if (sample_positions_supported) {
        const int level = velkorui::renderer::get_display_format_mode();
        // A level of 0 or below leaves only "None", level 1 also leaves 2X, and from level 2 on
        // nothing is disabled.
        if (level <= 0) {
            config.set_enum_option_value_disabled("msaa_option", 1, true);
            config.set_enum_option_value_disabled("msaa_option", 2, true);
        } else if (level == 1) {
            config.set_enum_option_value_disabled("msaa_option", 2, true);
        }
    } else {
        // Without sample positions the whole option is locked, whatever levels the display format
        // would allow, and the note tells the player why.
        config.set_option_note("msaa_option", "Not available (missing sample positions support)");
        config.set_option_disabled("msaa_option", true);
    }
}

// Both options were created with the same text, so both are replaced; the manual one would
// otherwise go on showing the rate it was created with.
void set_detected_refresh_rate(uint32_t rate_hz) {
    velkor::config::Config& config = graphics();
    const std::string text = make_framerate_description(rate_hz);
    config.set_option_description("rr_option", text);
    config.set_option_description("rr_manual_value", text);
}

// Flips the window mode and puts it into effect at once, without a visit to the tab.
void toggle_fullscreen() {
    velkor::config::Config& config = graphics();
    // Starts from the temporary value, so a window mode the player has picked but not yet applied
    // is the one that gets flipped.
    const uint32_t mode = std::get<uint32_t>(config.get_temp_option_value("wm_option"));
    // 0, "Windowed", becomes 1, and anything else becomes 0.
    config.set_option_value("wm_option", uint32_t(mode == 0 ? 1 : 0));
    // Names only this option, and must come before apply_graphics_config, which builds its record
    // from stored values.
    config.apply_option("wm_option");
    apply_graphics_config();
}

} // namespace velkorui::config
