/*
 * Stores display and tuning settings set by the host and hands derived values to guest code
 * through the register functions at the end. Each setting is a separate atomic, so reads and
 * writes may come from different threads, but several settings read together do not form one
 * snapshot.
 */
#include "velkor/patch_symbols.h"

#include "velkor/overlays.h"

#include <algorithm>
#include <atomic>

namespace velkor::patches {

namespace {

constexpr float max_hud_ratio = 16.0f / 9.0f;

DisplayState no_display() { return {}; }

// Never null: it starts as no_display and the setter substitutes that for null, so
// get_display_state can call it without a test.
std::atomic<display_state_provider_t> display_provider{no_display};
std::atomic<bool> reduced_input_lag{true};
std::atomic<uint32_t> level_of_detail{1};
std::atomic<uint32_t> draw_distance{1};

} // namespace

void set_display_state_provider(display_state_provider_t provider) {
    display_provider.store(provider != nullptr ? provider : no_display);
}

DisplayState get_display_state() { return display_provider.load()(); }

void set_input_lag_reduced(bool reduced) { reduced_input_lag.store(reduced); }
void set_level_of_detail(uint32_t level) { level_of_detail.store(level); }
void set_draw_distance(uint32_t value) { draw_distance.store(value); }

// Only ever widens. In mode 1, a 4:3 game in a 1920x1080 window gets about 1.78, while a window
// narrower than the game keeps the game ratio. The size checks also keep the division away from
// zero.
float target_aspect_ratio(float game_ratio, const DisplayState& display) {
    if (display.window_width > 0 && display.window_height > 0 && display.aspect_ratio_mode == 1) {
        const float window_ratio = static_cast<float>(display.window_width) / static_cast<float>(display.window_height);
        if (game_ratio <= window_ratio) {
            return window_ratio;
        }
    }
    return game_ratio;
}

float hud_aspect_ratio(float game_ratio, const DisplayState& display) {
    const float target = target_aspect_ratio(game_ratio, display);
    switch (display.hud_ratio_mode) {
    case 0:
        return game_ratio;
    case 1:
        // The target is capped at 16:9 but never drops below the game's ratio: a target of 2.33
        // becomes 1.78 for a 4:3 game, and a game ratio of 2.0 stays 2.0.
        return std::max(game_ratio, std::min(target, max_hud_ratio));
    default:
        return target;
    }
}

// The result does not rise with the level: 0 gives 1, 1 gives 4 and 2 gives 0.
uint32_t level_of_detail_scale() {
    switch (level_of_detail.load()) {
    case 0:
        return 1;
    case 1:
        return 4;
    case 2:
        return 0;
    default:
        return 1;
    }
}

uint32_t draw_distance_scale() { return draw_distance.load() == 1 ? 4 : 1; }

bool input_lag_reduced() { return reduced_input_lag.load(); }

} // namespace velkor::patches

using namespace velkor;

extern "C" {

void velkor_load_overlays(uint8_t*, velkor_context* ctx) {
    overlays::load_overlays(static_cast<uint32_t>(ctx->gpr[reg::a0]), static_cast<int32_t>(ctx->gpr[reg::a1]),
                            static_cast<uint32_t>(ctx->gpr[reg::a2]));
}

// The game's ratio arrives in f12 and the answer leaves in f0.
void velkor_get_target_aspect_ratio(uint8_t*, velkor_context* ctx) {
    set_f32(ctx, reg::f0, patches::target_aspect_ratio(get_f32(ctx, reg::f12), patches::get_display_state()));
}

void velkor_get_hud_aspect_ratio(uint8_t*, velkor_context* ctx) {
    set_f32(ctx, reg::f0, patches::hud_aspect_ratio(get_f32(ctx, reg::f12), patches::get_display_state()));
}

void velkor_get_input_lag_reduced(uint8_t*, velkor_context* ctx) {
    ctx->gpr[reg::v0] = patches::input_lag_reduced() ? 1 : 0;
}

void velkor_get_level_of_detail(uint8_t*, velkor_context* ctx) { ctx->gpr[reg::v0] = patches::level_of_detail_scale(); }

void velkor_get_draw_distance_scale(uint8_t*, velkor_context* ctx) {
    ctx->gpr[reg::v0] = patches::draw_distance_scale();
}

// Mode 1 removes the border; otherwise the size given in a0 is returned unchanged.
void velkor_get_screen_border_size(uint8_t*, velkor_context* ctx) {
    if (patches::get_display_state().aspect_ratio_mode == 1) {
        ctx->gpr[reg::v0] = 0;
    } else {
        ctx->gpr[reg::v0] = ctx->gpr[reg::a0];
    }
}

} // extern "C"
