/*
 * Estimates text size from the font size alone and lets a program install its own measurer. The
 * installed pointer is not owned, so it must outlive its use; null brings back the built-in
 * estimate.
 */
#include <docui/text_measurer.h>

#include <atomic>

namespace docui {

namespace {
std::atomic<TextMeasurer*> g_measurer{nullptr};

size_t CountCodePoints(std::string_view utf8) {
    size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}
} // namespace

FontMetrics SimpleTextMeasurer::GetMetrics(const FontDescription& font) {
    return {font.size * 0.8f, font.size * 0.2f};
}

float SimpleTextMeasurer::GetStringWidth(const FontDescription& font, std::string_view utf8, float letter_spacing) {
    return static_cast<float>(CountCodePoints(utf8)) * (font.size * 0.5f + letter_spacing);
}

void SetTextMeasurer(TextMeasurer* measurer) { g_measurer = measurer; }

TextMeasurer& GetTextMeasurer() {
    static SimpleTextMeasurer simple;
    TextMeasurer* measurer = g_measurer.load();
    return measurer ? *measurer : simple;
}

} // namespace docui
