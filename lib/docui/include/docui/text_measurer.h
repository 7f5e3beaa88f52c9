#pragma once
#include <docui/computed_values.h>

#include <string>
#include <string_view>

namespace docui {

/// The font a run of text is set in, taken from the text's computed values.
struct FontDescription {
    std::string family;
    float size = 16;  ///< pixels
    int weight = 400;
    Style::FontStyle style = Style::FontStyle::Normal;

    static FontDescription From(const ComputedValues& values) {
        return {values.font_family, values.font_size, values.font_weight, values.font_style};
    }
    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

/// Vertical metrics of a font at its size, in pixels.
struct FontMetrics {
    float ascent = 0;  ///< baseline to the top of the em box (positive)
    float descent = 0; ///< baseline to the bottom of the em box (positive)
};

/// Measures text for layout. The font library implements it; SimpleTextMeasurer is used until
/// one is installed.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual FontMetrics GetMetrics(const FontDescription& font) = 0;
    /// Advance width of utf8 text (no line breaks in it), letter_spacing added after every
    /// code point.
    virtual float GetStringWidth(const FontDescription& font, std::string_view utf8, float letter_spacing) = 0;
};

/// Every code point is half the font size wide; ascent 0.8 and descent 0.2 of the font size.
class SimpleTextMeasurer : public TextMeasurer {
public:
    FontMetrics GetMetrics(const FontDescription& font) override;
    float GetStringWidth(const FontDescription& font, std::string_view utf8, float letter_spacing) override;
};

/// Installs the measurer used by every layout from now on; not owned. Null restores the
/// simple measurer. Set it while no context is being laid out.
void SetTextMeasurer(TextMeasurer* measurer);
TextMeasurer& GetTextMeasurer();

} // namespace docui
