#pragma once
// The renderer context the runtime's Gfx Thread drives: it owns the QELD application, maps the
// graphics settings into the renderer's configuration and applies texture-pack changes before
// each display list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "ostrakern/renderer_context.h"
#include "qeld/app/application.h"
#include "velkor/config.h"
#include "velkorui/renderer.h"

namespace velkorui::renderer {

/// The renderer's configuration for the runtime's graphics settings; the API only with
/// `include_api` (at creation).
void map_graphics_config(const ostrakern::renderer::GraphicsConfig& config, QELD::UserConfiguration& out,
                         bool include_api);
/// Hands a change of the runtime's graphics settings to a running application: maps it into the
/// user configuration and publishes that to the workload side (rebuilding for a new sample
/// count). False, doing nothing, when the two records hold the same values.
bool apply_graphics_config_to(QELD::Application& app, const ostrakern::renderer::GraphicsConfig& old_config,
                              const ostrakern::renderer::GraphicsConfig& new_config);
/// The resolution scale the game is told for the configuration and the window's height.
float resolution_scale(const QELD::UserConfiguration& config, uint32_t window_height);

/// What `enable_texture_pack` and `disable_texture_pack` queue for a mod: the enable, then the
/// HD layer's switch from the mod's value of the HD option when its schema has one.
void queue_texture_pack_enable(const std::string& mod_id, const velkor::config::ConfigSchema& schema,
                               const velkor::config::ConfigValueVariant& hd_value);
void queue_texture_pack_disable(const std::string& mod_id);

/// Applies the queued texture-pack actions to the two sets; when any arrived, loads the packs
/// that are enabled with their HD layer on (or clears them all); with `reload` also when none
/// arrived. True when it reloaded. `mod_path` gives a mod's file or folder.
bool apply_texture_pack_actions(std::unordered_set<std::string>& enabled,
                                std::unordered_set<std::string>& disabled_secondary, QELD::TextureCache& cache,
                                const std::function<std::filesystem::path(const std::string&)>& mod_path,
                                bool reload = false);

class QELDContext final : public ostrakern::renderer::RendererContext {
public:
    /// `clock` (nanoseconds), when given, is the one the renderer measures its frame budget on in
    /// place of the monotonic clock (a test's).
    QELDContext(uint8_t* rdram, ostrakern::renderer::WindowHandle window, int32_t present_mode, bool developer_mode,
                QELD::GraphicsInterfaceFactory factory = QELD::GraphicsInterfaceFactory::platform(),
                std::function<uint64_t()> clock = {});
    ~QELDContext() override;

    bool is_ready() override { return app != nullptr; }
    uint32_t get_setup_result() override { return uint32_t(setupResult); }
    uint32_t get_graphics_api() override { return uint32_t(chosenGraphicsApi); }
    bool apply_graphics_config(const ostrakern::renderer::GraphicsConfig& old_config,
                               const ostrakern::renderer::GraphicsConfig& new_config) override;
    void set_instant_present() override;
    void process_display_list(const ostrakern::OSTask& task) override;
    /// Draws a 320 x 240 fill into the framebuffer and closes it; returns the CPU time in ms.
    double send_dummy_workload(uint32_t framebuffer);
    void run_idle_workload(uint32_t framebuffer) override { send_dummy_workload(framebuffer); }
    void present_vi_frame() override;
    void stop() override;
    int32_t get_refresh_rate() override;
    float get_resolution_factor() override;
    void on_game_prepare() override {}

    int32_t setupResult = 0;
    int32_t chosenGraphicsApi = 0;
    std::unique_ptr<QELD::Application> app;
    std::unordered_set<std::string> enabledTexturePacks;
    std::unordered_set<std::string> disabledSecondaryPacks;
    uint32_t lastDisplayRate = 0;

private:
    uint8_t* rdram_;
    uint32_t viRegisters_[14] = {};
    uint32_t dpRegisters_[8] = {};
    uint32_t miInterrupt_ = 0;
    /// The application's set-up the packs were last loaded into.
    uint64_t packSetupCount_ = 0;
};

} // namespace velkorui::renderer
