/*
 * Connects the recompiled game and its patch code to native functions. The game sections are
 * registered with the OS replacements already entered in the section at ROM address 0x1000. The
 * patches get their own data, sections and forwarders, plus a table of fixed addresses through
 * which patch code reaches native functions. The display state is handed over as a function, not
 * as a value.
 */
#include "game_code.h"

#include "hires_font.h"

#include "gvda/generated.h"
#include "ostrakern/renderer_context.h"
#include "velkor/os_replacements.h"
#include "velkor/overlays.h"
#include "velkor/patch_symbols.h"
#include "velkorui/ui.h"

namespace gvda {

namespace {

constexpr uint32_t main_section_rom = 0x1000;

// Addresses rise by 4 from 0x8F000000, one for each function, and the row with address 0 and a
// null function ends the list. Patched code calls these addresses, so an existing row has to keep
// its number.
const velkor::ManualPatchSymbol manual_patch_symbols[] = {
    {0x8F000000, velkor_load_overlays},
    {0x8F000004, osRecvMesg_velkor},
    {0x8F000008, osPiStartDma_velkor},
    {0x8F00000C, osInvalDCache_velkor},
    {0x8F000010, velkor_yield},
    {0x8F000014, velkor_get_target_aspect_ratio},
    {0x8F000018, velkor_get_hud_aspect_ratio},
    {0x8F00001C, velkor_get_input_lag_reduced},
    {0x8F000020, velkor_get_level_of_detail},
    {0x8F000024, osViSwapBuffer_velkor},
    {0x8F000028, hires_font::generate_textures},
    {0x8F00002C, velkor_get_draw_distance_scale},
    {0x8F000030, velkor_get_screen_border_size},
    {0x8F000034, osMotorInit_velkor},
    {0x8F000038, osMotorStart_velkor},
    {0x8F00003C, osMotorStop_velkor},
    {0, nullptr},
};

// Holds just the terminating row, so the list registered from it is empty.
const velkor::overlays::BaseExportRow no_base_exports[] = {{nullptr, 0}};
const char* const no_base_events[] = {nullptr};

} // namespace

void register_overlays() {
    namespace gen = generated;
    for (size_t i = 0; i < gen::section_table_size; ++i) {
        if (gen::section_table[i].rom_addr == main_section_rom) {
            velkor::overlays::enter_os_replacements(gen::section_table[i], velkor::os_replacements());
        }
    }
    velkor::overlays::register_overlays({gen::section_table, gen::section_table_size, gen::num_sections}, {});
}

// The window and the graphics settings that the aspect-ratio symbols follow.
velkor::patches::DisplayState current_display_state() {
    // Window size and configuration are read at the time of the call, so a later call sees a
    // resize or a changed setting without a new registration.
    velkor::patches::DisplayState state;
    velkorui::get_window_size(state.window_width, state.window_height);
    const ostrakern::renderer::GraphicsConfig config = ostrakern::renderer::get_graphics_config();
    state.aspect_ratio_mode = config.ar_option;
    state.hud_ratio_mode = config.hr_option;
    return state;
}

void register_patches() {
    namespace gen = generated;
    velkor::overlays::register_patches(gen::patch_data, gen::patch_data_size, gen::patch_section_table,
                                       gen::patch_section_table_size);
    velkor::overlays::register_patch_forwarders({gen::patch_forwarders, gen::num_patch_forwarders});
    velkor::overlays::register_base_exports(no_base_exports);
    velkor::overlays::register_base_events(no_base_events);
    velkor::overlays::register_manual_patch_symbols(manual_patch_symbols);
    velkor::patches::set_display_state_provider(current_display_state);
}

} // namespace gvda
