#pragma once
#include <docui/types.h>

#include <cstdint>

// The interface theme: named colours, typography presets, sizes and the pulsing highlight.
namespace velkorui {

/// Four bytes, r, g, b, a: the document library's byte colour.
using Color = docui::Colourb;

/// Rows of the theme colour table; a base colour, L (lighter), D (darker) and the base with
/// alpha 13, 51, 77, 128 and 204 (A5 ... A80).
enum class ThemeColor : uint32_t {
    Background1, Background2, Background3, BGOverlay, ModalOverlay, BGShadow, BGShadow2, Text, TextActive,
    TextDim, TextInactive, TextA5, TextA20, TextA30, TextA50, TextA80, Primary, PrimaryL, PrimaryD,
    PrimaryA5, PrimaryA20, PrimaryA30, PrimaryA50, PrimaryA80, Secondary, SecondaryL, SecondaryD,
    SecondaryA5, SecondaryA20, SecondaryA30, SecondaryA50, SecondaryA80, Warning, WarningL, WarningD,
    WarningA5, WarningA20, WarningA30, WarningA50, WarningA80, Danger, DangerL, DangerD, DangerA5, DangerA20,
    DangerA30, DangerA50, DangerA80, Success, SuccessL, SuccessD, SuccessA5, SuccessA20, SuccessA30,
    SuccessA50, SuccessA80, Border, BorderSoft, BorderHard, BorderSolid, Elevated, ElevatedSoft,
    ElevatedBorder, ElevatedBorderHard, Transparent, A, AL, AD, AA5, AA20, AA30, AA50, AA80, White, WhiteA5,
    WhiteA20, WhiteA30, WhiteA50, WhiteA80, BW05, BW10, BW25, BW50, BW75, BW90, Player1, Player2, Player3,
    Player4, Player5, Player6, Player7, Player8, Count
};

enum class FontStyle : uint32_t { Normal = 0, Italic = 1 };

/// Sizes in dp.
struct TypographyPreset {
    float size;
    float line_height;
    float letter_spacing;
    uint32_t weight;
    FontStyle style;
};

enum class Typography : uint32_t { Heading1, Heading2, Heading3, LabelLarge, LabelMedium, LabelSmall, Caption, Body,
                                   Count };

namespace theme {
/// Borders of buttons, inputs, modals and the focus border (dp).
constexpr float border_width = 1.1f;
/// Corner radii (dp): inputs, sliders, options; buttons, selects; modals, prompts, pages.
constexpr float border_radius_small = 8.0f;
constexpr float border_radius_medium = 12.0f;
constexpr float border_radius_large = 16.0f;
} // namespace theme

/// The table row of a colour; callers pass valid indices only.
const Color& get_theme_color(ThemeColor color);
/// The row's name, as style sheets may write it.
const char* get_theme_color_name(ThemeColor color);
const TypographyPreset& get_typography(Typography typography);

/// from + t x (to - from) per channel, exactly to at t = 1, truncated toward zero and saturated.
Color lerp_color(const Color& from, const Color& to, float t);
/// Secondary at the middle of each period, SecondaryL at its ends; period_ms must not be 0.
Color get_pulse_color(uint32_t period_ms);
/// The same at a given time since start, in nanoseconds.
Color get_pulse_color(uint32_t period_ms, int64_t now_ns);

/// The clock of the interface's animations and pulses: ostrakern::time_since_start in nanoseconds.
int64_t ui_time_ns();

namespace detail {
/// Replaces the animation clock (null restores the system one). For tests and golden images.
void set_ui_clock(int64_t (*clock)());
} // namespace detail

} // namespace velkorui
