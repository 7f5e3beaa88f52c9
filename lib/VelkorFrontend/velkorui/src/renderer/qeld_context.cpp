/*
 * Runs the game's graphics tasks on a QELD application. The constructor builds the application
 * from the runtime's graphics settings, process_display_list feeds it tasks, and present_vi_frame
 * copies the video registers and updates the screen. A failed setup leaves no application, so the
 * methods that use it check the pointer first and otherwise do nothing or return a fixed value.
 * map_graphics_config translates the settings both at start and on later changes. News for the
 * settings page is posted to the UI thread.
 */
#include "velkorui/qeld_context.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "ostrakern/events.h"
#include "qeld/app/setup_choices.h"
#include "qeld/shaderlib/render_target_formats.h"
#include "velkor/message_box.h"
#include "velkor/mods.h"
#include "velkor/save.h"
#include "velkorui/config_tabs.h"
#include "velkorui/render_hooks.h"
#include "velkorui/ui.h"

namespace velkorui::renderer {

namespace {

std::atomic<bool> developer_mode{false};
std::atomic<int> display_format_mode{0};

using Config = QELD::UserConfiguration;
using ostrakern::renderer::GraphicsConfig;

// Keeps the low 26 bits of a task's addresses: 0x80123456 becomes 0x00123456.
constexpr uint32_t AddressMask = 0x3FFFFFF;

// Decides whether a change is applied at all: a field missing from this list would be ignored when
// it is the only one that changed.
bool same_values(const GraphicsConfig& a, const GraphicsConfig& b) {
    return a.developer_mode == b.developer_mode && a.res_option == b.res_option && a.wm_option == b.wm_option &&
           a.hr_option == b.hr_option && a.api_option == b.api_option && a.ar_option == b.ar_option &&
           a.msaa_option == b.msaa_option && a.rr_option == b.rr_option && a.rr_manual_value == b.rr_manual_value &&
           a.hpfb_option == b.hpfb_option && a.ds_option == b.ds_option;
}

int32_t runtime_api_number(Config::GraphicsAPI api) {
    switch (api) {
    case Config::GraphicsAPI::D3D12: return 1;
    case Config::GraphicsAPI::Vulkan: return 2;
    case Config::GraphicsAPI::Metal: return 3;
    default: return 0;
    }
}

// Runs on the UI thread, which owns the configuration store. A program without the graphics
// settings page (a test program) has nothing to tell.
template <typename F> void tell_settings_page(F update) {
    // The callable is moved into the posted work, which may run after the caller has returned, so
    // it must own what it uses. Only std::runtime_error is swallowed here.
    post_ui_work([update = std::move(update)] {
        try {
            update();
        } catch (const std::runtime_error&) {
        }
    });
}

} // namespace

void on_screen_update_noop() {}
void on_dma_noop(uint32_t) {}

void set_developer_mode(bool enabled) { developer_mode.store(enabled); }
bool get_developer_mode() { return developer_mode.load(); }
int get_display_format_mode() { return display_format_mode.load(); }

// Writes into `out` without clearing it, so fields not set here keep their values. The
// constructor's calls pass true for `include_api`; later changes pass false, which leaves the
// graphics API of the running application alone.
void map_graphics_config(const GraphicsConfig& config, Config& out, bool include_api) {
    // A factor below 1 counts as 1. The resolution multiplier is scaled up by the same factor:
    // option 1 with a factor of 2 gives a multiplier of 4.0 and a downsample of 2, a net scale of
    // 2.
    const int32_t downsample = std::max(1, config.ds_option);
    switch (config.res_option) {
    case 0:
        out.resolution = Config::Resolution::Manual;
        out.resolutionMultiplier = double(downsample);
        out.downsampleMultiplier = downsample;
        break;
    case 1:
        out.resolution = Config::Resolution::Manual;
        out.resolutionMultiplier = 2.0 * double(downsample);
        out.downsampleMultiplier = downsample;
        break;
    default:
        out.resolution = Config::Resolution::WindowIntegerScale;
        out.downsampleMultiplier = 1;
        break;
    }
    switch (config.hr_option) {
    case 1:
        out.extAspectRatio = Config::AspectRatio::Manual;
        out.extAspectTarget = 16.0 / 9.0;
        break;
    case 2: out.extAspectRatio = Config::AspectRatio::Expand; break;
    default: out.extAspectRatio = Config::AspectRatio::Original; break;
    }
    out.aspectRatio = Config::AspectRatio(config.ar_option);
    out.antialiasing = Config::Antialiasing(config.msaa_option);
    out.refreshRate = Config::RefreshRate(config.rr_option);
    out.refreshRateTarget = config.rr_manual_value;
    switch (config.hpfb_option) {
    case 0: out.internalColorFormat = Config::InternalColorFormat::Automatic; break;
    case 1: out.internalColorFormat = Config::InternalColorFormat::High; break;
    case 2: out.internalColorFormat = Config::InternalColorFormat::Standard; break;
    default: break;
    }
    out.displayBuffering = 1;
    if (include_api) {
        out.graphicsAPI = config.api_option >= 1 && config.api_option <= 3 ? Config::GraphicsAPI(config.api_option - 1)
                                                                           : Config::GraphicsAPI::Automatic;
    }
}

float resolution_scale(const Config& config, uint32_t window_height) {
    switch (config.resolution) {
    case Config::Resolution::Manual: return float(config.resolutionMultiplier);
    // Rounds up to whole multiples of 240 lines: a height of 720 gives 959 / 240 = 3, while 721
    // gives 960 / 240 = 4. Height 0 means the size is not known and gives 1.
    case Config::Resolution::WindowIntegerScale:
        return window_height == 0 ? 1.0f : float(std::max<uint32_t>(1, (window_height + 239) / 240));
    default: return 1.0f;
    }
}

QELDContext::QELDContext(uint8_t* rdram, ostrakern::renderer::WindowHandle window, int32_t present_mode,
                         bool developer_mode_flag, QELD::GraphicsInterfaceFactory factory,
                         std::function<uint64_t()> clock)
    : rdram_(rdram) {
    velkorui::register_render_hooks();
    QELD::Core core;
    core.window = window.window;
    core.rdram = rdram;
    // The register pointers lead into this object, so it has to stay at the same address for as
    // long as the application uses them.
    core.dpRegisters = dpRegisters_;
    core.miInterruptRegister = &miInterrupt_;
    core.viRegisters = viRegisters_;
    // The runtime sends the SP and DP events itself.
    core.checkInterrupts = [] {};
    QELD::ApplicationPathsRequest paths;
    paths.appName = "qeld";
    paths.useConfigurationFile = true;

    app = std::make_unique<QELD::Application>(core, paths, std::move(factory));
    // This flag follows the global switch, while developerMode below takes the constructor's
    // argument, so the two can differ.
    app->setFlagA = get_developer_mode();
    app->flagB = false;
    const GraphicsConfig graphics = ostrakern::renderer::get_graphics_config();
    map_graphics_config(graphics, app->userConfig, true);
    // The runtime's settings are the player's: they stand over the values of "qeld.json".
    app->configurationOverride = [graphics](Config& config) { map_graphics_config(graphics, config, true); };
    app->developerMode = developer_mode_flag;
    app->flagC = true;
    app->flagD = true;
    app->presentMode = present_mode;
    app->messageBox = [](const char* title, const char* text) { velkor::show_error_message_box(title, text); };
    // The save writer writes what is pending before it stops.
    app->preExitHook = [] { velkor::join_saving_thread(); };
    if (clock) app->clock = std::move(clock);

    const QELD::Application::SetupResult result = app->setup(uint32_t(window.thread_id));
    if (int32_t(result) > 4 || int32_t(result) < 0) {
        fprintf(stderr, "Unhandled QELD::Application::SetupResult ?\n");
        std::exit(1);
    }
    // Stored before the success check, as is the API below, so that both remain readable after a
    // failed setup has dropped the application.
    setupResult = int32_t(result);
    const int32_t api = int32_t(app->resolvedGraphicsApi);
    if (api < 0 || api > 3) {
        fprintf(stderr, "Unhandled QELD::UserConfiguration::GraphicsAPI ?\n");
        std::exit(1);
    }
    chosenGraphicsApi = runtime_api_number(app->resolvedGraphicsApi);
    if (result != QELD::Application::SetupResult::Success) {
        app.reset();
        return;
    }
    app->state->frameCounter = 0;
    if (graphics.wm_option == 1) app->setFullScreen(true);
    const vlarn::RenderDeviceCapabilities& capabilities = app->device->getCapabilities();
    // Depends on the device's sample locations and on the sample counts of both the colour and the
    // depth format, so it can only be worked out once setup has succeeded. Until then
    // get_display_format_mode returns 0.
    display_format_mode = QELD::displayMultisamplingLevel(
        capabilities.sampleLocations, app->device->getSampleCountsSupported(vlarn::RenderFormat::R8G8B8A8_UNORM),
        app->device->getSampleCountsSupported(vlarn::RenderFormat::D32_FLOAT));
    tell_settings_page([supported = capabilities.sampleLocations] {
        velkorui::config::update_msaa_availability(supported);
    });
}

// Destroys the application while the register arrays it was given pointers to still exist, since
// members are destroyed only after this body.
QELDContext::~QELDContext() {
    enabledTexturePacks.clear();
    disabledSecondaryPacks.clear();
    app.reset();
}

// Returns whether any compared setting differed. A change of api_option alone also returns true,
// although the API itself is not switched here.
bool apply_graphics_config_to(QELD::Application& app, const GraphicsConfig& old_config,
                              const GraphicsConfig& new_config) {
    if (same_values(old_config, new_config)) return false;
    // map_graphics_config does not cover the window mode, so it is passed on separately, and only
    // when it changed.
    if (old_config.wm_option != new_config.wm_option) app.setFullScreen(new_config.wm_option == 1);
    map_graphics_config(new_config, app.userConfig, false);
    const bool resolution_changed = old_config.res_option != new_config.res_option ||
                                    old_config.ar_option != new_config.ar_option ||
                                    old_config.ds_option != new_config.ds_option ||
                                    old_config.msaa_option != new_config.msaa_option;
    app.updateUserConfig(resolution_changed);
    // Comes after the mapping and the configuration update, so that userConfig already holds the
    // new antialiasing value.
    if (old_config.msaa_option != new_config.msaa_option) app.updateMultisampling();
    return true;
}

bool QELDContext::apply_graphics_config(const GraphicsConfig& old_config, const GraphicsConfig& new_config) {
    if (same_values(old_config, new_config)) return false;
    if (app == nullptr) return true;
    return apply_graphics_config_to(*app, old_config, new_config);
}

void QELDContext::set_instant_present() {
    if (app == nullptr) return;
    app->presentMode = 2;
    app->updateEmulatorConfig();
}

void QELDContext::process_display_list(const ostrakern::OSTask& task) {
    if (app == nullptr) return;
    // A device-loss restart made a new texture cache: the packs go into it again.
    const bool new_cache = packSetupCount_ != app->setupCount;
    packSetupCount_ = app->setupCount;
    apply_texture_pack_actions(
        enabledTexturePacks, disabledSecondaryPacks, *app->textureCache,
        [](const std::string& mod_id) { return velkor::mods::get_mod_path_by_id(mod_id); },
        new_cache && !enabledTexturePacks.empty());
    app->state->rsp.reset();
    app->interpreter->loadUCodeGBI(task.ucode & AddressMask, task.ucode_dmem_image & AddressMask, true);
    app->processDisplayLists(rdram_, task.command_list & AddressMask, 0, true);
}

// Fills a rectangle in the colour image at `framebuffer` and returns the CPU time measured up to
// the end of the full sync, or 0.0 without an application.
double QELDContext::send_dummy_workload(uint32_t framebuffer) {
    if (app == nullptr) return 0.0;
    QELD::State& state = *app->state;
    state.startCPUTimer();
    state.rdp.setColorImage(0, 2, 320, framebuffer);
    state.rdp.setOtherMode(0x382C30, 0);
    state.rdp.fillRect(0, 0, 1280, 960);
    state.fullSync();
    return state.endCPUTimer();
}

void QELDContext::present_vi_frame() {
    if (app == nullptr) return;
    const uint32_t rate = uint32_t(std::max(0, get_refresh_rate()));
    // Tells the settings page only about changes. A rate of 0 means none is known: it is
    // remembered but not sent, so the sequence 60, 0, 60 sends 60 twice.
    if (rate != lastDisplayRate) {
        if (rate != 0) tell_settings_page([rate] { velkorui::config::set_detected_refresh_rate(rate); });
        lastDisplayRate = rate;
    }
    const ostrakern::vi_registers registers = ostrakern::get_vi_registers();
    static_assert(sizeof(registers) == sizeof(viRegisters_));
    // The application was given a pointer to this array in the constructor, so the copy has to
    // come before updateScreen. The assertion stops the build if the two layouts differ in size.
    std::memcpy(viRegisters_, &registers, sizeof(viRegisters_));
    app->updateScreen();
}

void QELDContext::stop() {
    if (app != nullptr) app->end();
}

int32_t QELDContext::get_refresh_rate() {
    if (app == nullptr || app->sharedFrameState == nullptr) return 0;
    std::lock_guard lock(app->sharedFrameState->mutex);
    return int32_t(app->sharedFrameState->displayRate);
}

// The height is copied under the lock and stays 0 without shared frame state, which
// resolution_scale turns into 1 in the window-scaled mode.
float QELDContext::get_resolution_factor() {
    if (app == nullptr) return 1.0f;
    uint32_t height = 0;
    if (app->sharedFrameState != nullptr) {
        std::lock_guard lock(app->sharedFrameState->mutex);
        height = app->sharedFrameState->swapChainHeight;
    }
    return resolution_scale(app->userConfig, height);
}

std::unique_ptr<ostrakern::renderer::RendererContext> create_qeld_context(uint8_t* rdram,
                                                                          ostrakern::renderer::WindowHandle window,
                                                                          bool developer_mode_flag) {
    return std::make_unique<QELDContext>(rdram, window, 2, developer_mode_flag);
}

} // namespace velkorui::renderer
