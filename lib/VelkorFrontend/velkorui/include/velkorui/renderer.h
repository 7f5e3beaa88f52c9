#pragma once
#include "ostrakern/renderer_context.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The renderer as the runtime sees it. The renderer's context here draws nothing: it
// is ready unless a test asks it to fail, counts what it is asked to do and reports a
// 60 Hz display.
namespace velkorui::renderer {

void on_screen_update_noop();
void on_dma_noop(uint32_t address);

/// The flag copied into each renderer context made afterwards.
void set_developer_mode(bool enabled);
bool get_developer_mode();

/// The device's multisampling level: 0 none, 1 up to 2x, 2 up to 4x, 3 up to 8x.
int get_display_format_mode();

/// The calls a null context received, for tests and diagnostics.
struct NullContextCalls {
    std::atomic<uint32_t> apply_graphics_config{0};
    std::atomic<uint32_t> set_instant_present{0};
    std::atomic<uint32_t> process_display_list{0};
    std::atomic<uint32_t> run_idle_workload{0};
    std::atomic<uint32_t> present_vi_frame{0};
    std::atomic<uint32_t> stop{0};
    std::atomic<uint32_t> on_game_prepare{0};
    /// The command-list word of the last graphics task.
    std::atomic<uint32_t> last_command_list{0};
};

/// Test switch: contexts made afterwards fail their set-up with `setup_result` (0: they
/// are ready) and report `graphics_api` as the API chosen.
void set_null_context_setup(uint32_t setup_result, uint32_t graphics_api = 0);

class NullRendererContext final : public ostrakern::renderer::RendererContext {
public:
    explicit NullRendererContext(bool developer_mode, uint32_t setup_result = 0, uint32_t graphics_api = 0)
        : developer_mode_(developer_mode), setup_result_(setup_result), graphics_api_(graphics_api) {}
    bool is_ready() override { return setup_result_ == 0; }
    uint32_t get_setup_result() override { return setup_result_; }
    uint32_t get_graphics_api() override { return graphics_api_; }
    bool apply_graphics_config(const ostrakern::renderer::GraphicsConfig&,
                               const ostrakern::renderer::GraphicsConfig&) override {
        ++calls_.apply_graphics_config;
        return true;
    }
    void set_instant_present() override { ++calls_.set_instant_present; }
    void process_display_list(const ostrakern::OSTask& task) override {
        calls_.last_command_list = task.command_list;
        ++calls_.process_display_list;
    }
    void run_idle_workload(uint32_t) override { ++calls_.run_idle_workload; }
    void present_vi_frame() override { ++calls_.present_vi_frame; }
    void stop() override { ++calls_.stop; }
    int32_t get_refresh_rate() override { return 60; }
    float get_resolution_factor() override { return 1.0f; }
    void on_game_prepare() override { ++calls_.on_game_prepare; }

    bool developer_mode() const { return developer_mode_; }
    const NullContextCalls& calls() const { return calls_; }

private:
    bool developer_mode_;
    uint32_t setup_result_;
    uint32_t graphics_api_;
    NullContextCalls calls_;
};

/// The application's `create_render_context` callback.
std::unique_ptr<ostrakern::renderer::RendererContext> create_qeld_context(uint8_t* rdram,
                                                                          ostrakern::renderer::WindowHandle window,
                                                                          bool developer_mode);

void trigger_texture_pack_update();
void enable_texture_pack(const std::string& mod_id);
void disable_texture_pack(const std::string& mod_id);

} // namespace velkorui::renderer
