#pragma once
// A renderer context that draws nothing, for runtime tests that only need one: it is ready
// unless a test asks it to fail, counts what it is asked to do and reports a 60 Hz display.
#include <atomic>
#include <cstdint>
#include <memory>

#include "ostrakern/renderer_context.h"

namespace velkor::test {

/// The calls a null context received.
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

inline std::atomic<uint32_t> null_setup_result{0};
inline std::atomic<uint32_t> null_graphics_api{0};

/// Contexts made afterwards fail their set-up with `setup_result` (0: they are ready) and
/// report `graphics_api` as the API chosen.
inline void set_null_context_setup(uint32_t setup_result, uint32_t graphics_api = 0) {
    null_setup_result = setup_result;
    null_graphics_api = graphics_api;
}

/// A `create_render_context` callback making null contexts.
inline std::unique_ptr<ostrakern::renderer::RendererContext> create_null_context(uint8_t*,
                                                                                 ostrakern::renderer::WindowHandle,
                                                                                 bool developer_mode) {
    return std::make_unique<NullRendererContext>(developer_mode, null_setup_result.load(), null_graphics_api.load());
}

} // namespace velkor::test
