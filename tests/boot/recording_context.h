#pragma once
// A renderer context for the boot harness: every graphics task's display list is walked by the
// renderer's display-list interpreter (no drawing backend), and each frame is recorded.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ostrakern/renderer_context.h"

namespace QELD {
class Interpreter;
class State;
} // namespace QELD

namespace gvda::boot {

/// What one graphics task gave.
struct FrameRecord {
    uint32_t index = 0;        // 1 for the first task
    uint32_t list = 0;         // the display list's address as the task gives it
    uint32_t draw_calls = 0;   // draw calls the list added
    bool fault = false;        // the interpreter reported the list (outside RDRAM, too long, ...)
    bool microcode = false;    // a microcode family was detected for the task
};

class RecordingContext final : public ostrakern::renderer::RendererContext {
public:
    using FrameCallback = std::function<void(const FrameRecord&)>;

    /// `rdram` holds `rdram_size` bytes; the microcode a task names is taken as the F3D family,
    /// which the game's lists are made for.
    RecordingContext(uint8_t* rdram, uint32_t rdram_size, FrameCallback on_frame);
    ~RecordingContext() override;

    bool is_ready() override { return true; }
    uint32_t get_setup_result() override { return 0; }
    uint32_t get_graphics_api() override { return 0; }
    bool apply_graphics_config(const ostrakern::renderer::GraphicsConfig&,
                               const ostrakern::renderer::GraphicsConfig&) override {
        return true;
    }
    void set_instant_present() override {}
    void process_display_list(const ostrakern::OSTask& task) override;
    void run_idle_workload(uint32_t) override {}
    void present_vi_frame() override { presents_.fetch_add(1); }
    void stop() override {}
    int32_t get_refresh_rate() override { return 60; }
    float get_resolution_factor() override { return 1.0f; }
    void on_game_prepare() override {}

    uint32_t frames() const { return frames_.load(); }
    uint32_t presents() const { return presents_.load(); }

private:
    uint8_t* rdram_;
    uint32_t rdram_size_;
    FrameCallback on_frame_;
    uint32_t mi_ = 0;
    std::unique_ptr<QELD::State> state_;
    std::unique_ptr<QELD::Interpreter> interpreter_;
    uint64_t draw_calls_seen_ = 0;
    std::atomic<uint32_t> frames_{0};
    std::atomic<uint32_t> presents_{0};
};

} // namespace gvda::boot
