/*
 * Turns raw text and a style into positioned lines and then into glyph geometry. LayoutText first
 * runs PrepareText, which collapses white space and changes case, then calls FitLine repeatedly,
 * each call starting where the previous one said the next line begins. Alignment is a second pass,
 * since without a width limit the box is as wide as the widest line. Offsets in a LineFit refer to
 * the prepared text, not the raw text. GenerateGeometry only adds an origin to the finished
 * layout, so it must get the same style that the layout was made with.
 */
#include "utf8.h"

#include <docui/text_shaper.h>

#include <algorithm>

namespace docui {

TextStyle TextStyle::FromComputedValues(const ComputedValues& values) {
    TextStyle style;
    // Measuring and drawing here go through this handle; GetBaselineOffset treats 0 as having no
    // face metrics.
    style.font = FontEngine::GetFaceHandle(values.font_family, values.font_style, values.font_weight,
                                           values.font_size);
    style.font_size = values.font_size;
    style.letter_spacing = values.letter_spacing;
    style.line_height = values.line_height;
    style.white_space = values.white_space;
    style.text_align = values.text_align;
    style.text_transform = values.text_transform;
    style.colour = values.color;
    return style;
}

namespace TextShaper {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
} // namespace

// Works on code points, so the result may differ in byte length from the input. With None the
// bytes are passed through untouched, while the other modes re-encode, which turns each malformed
// byte into U+FFFD.
std::string TransformText(std::string_view text, Style::TextTransform transform) {
    if (transform == Style::TextTransform::None) return std::string(text);
    std::string out;
    out.reserve(text.size());
    bool in_word = false;
    for (size_t pos = 0; pos < text.size();) {
        char32_t c = text::DecodeUtf8(text, pos);
        switch (transform) {
        case Style::TextTransform::Uppercase:
            c = text::ToUpper(c);
            break;
        case Style::TextTransform::Lowercase:
            c = text::ToLower(c);
            break;
        case Style::TextTransform::Capitalize: {
            // A character counts as a letter when either case mapping changes it.
            const bool cased = text::ToUpper(c) != c || text::ToLower(c) != c;
            if (c == ' ' || c == '\t' || c == '\n' || c == 0xA0) {
                in_word = false;
            } else if (!in_word && (cased || (c >= '0' && c <= '9'))) {
                c = text::ToUpper(c);
                in_word = true;
            }
            break;
        }
        case Style::TextTransform::None:
            break;
        }
        text::AppendUtf8(out, c);
    }
    return out;
}

// Works on bytes, which is enough because every byte of a multi-byte UTF-8 sequence is 0x80 or
// higher and cannot match the ASCII characters tested here. Carriage returns are dropped in all
// modes, so CRLF acts as a single newline.
std::string ProcessWhiteSpace(std::string_view text, Style::WhiteSpace white_space) {
    std::string out;
    out.reserve(text.size());
    switch (white_space) {
    case Style::WhiteSpace::Pre:
    case Style::WhiteSpace::PreWrap:
        for (char c : text) {
            if (c == '\r') continue;
            // A tab is four spaces whatever its column.
            if (c == '\t')
                out += "    ";
            else
                out += c;
        }
        break;
    case Style::WhiteSpace::PreLine:
        for (char c : text) {
            if (c == '\r') continue;
            if (c == '\n') {
                while (!out.empty() && out.back() == ' ') out.pop_back();
                out += '\n';
            } else if (c == ' ' || c == '\t') {
                if (!out.empty() && (out.back() == ' ' || out.back() == '\n')) continue;
                out += ' ';
            } else {
                out += c;
            }
        }
        break;
    case Style::WhiteSpace::Normal:
    case Style::WhiteSpace::Nowrap:
        for (char c : text) {
            if (c == '\r') continue;
            if (IsSpace(c)) {
                // Newlines count as spaces here, so "a\n  b" becomes "a b". One space at the very
                // start survives; FitLine skips it at the beginning of a line.
                if (!out.empty() && out.back() == ' ') continue;
                out += ' ';
            } else {
                out += c;
            }
        }
        break;
    }
    return out;
}

std::string PrepareText(std::string_view text, const TextStyle& style) {
    // White space goes first, so the case change sees the collapsed text. FitLine expects text
    // prepared this way: it breaks only at ' ' and '\n' and has no handling for tabs.
    return TransformText(ProcessWhiteSpace(text, style.white_space), style.text_transform);
}

bool CanWrap(Style::WhiteSpace white_space) {
    return white_space == Style::WhiteSpace::Normal || white_space == Style::WhiteSpace::PreWrap ||
           white_space == Style::WhiteSpace::PreLine;
}

bool CollapsesSpaces(Style::WhiteSpace white_space) {
    return white_space == Style::WhiteSpace::Normal || white_space == Style::WhiteSpace::Nowrap ||
           white_space == Style::WhiteSpace::PreLine;
}

// Percentages are relative to the font size: 150 at size 20 gives 30. Auto and None give 1.2 times
// the size, here 24. Explicit values are clamped at zero.
float GetLineHeight(const TextStyle& style) {
    switch (style.line_height.type) {
    case Style::Length::Type::Pixels:
        return std::max(0.0f, style.line_height.value);
    case Style::Length::Type::Percentage:
        return std::max(0.0f, style.line_height.value / 100.0f * style.font_size);
    case Style::Length::Type::Auto:
    case Style::Length::Type::None:
        break;
    }
    return 1.2f * style.font_size;
}

// Splits the space left over in the line equally above and below the glyphs. Without a face, size
// 20 gives ascent 16 and descent 4, so a line height of 24 puts the baseline at (24 - 20) / 2 + 16
// = 18. The leading is negative when the line is lower than the glyphs.
float GetBaselineOffset(const TextStyle& style, float line_height) {
    FaceMetrics metrics = FontEngine::GetMetrics(style.font);
    if (style.font == 0) {
        metrics.ascent = 0.8f * style.font_size;
        metrics.descent = 0.2f * style.font_size;
    }
    return (line_height - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
}

// Takes words greedily from start until one no longer fits, a newline is met or the text ends.
// With 10 units per character, no letter spacing and 50 available, "aaa bbb" stops before "bbb"
// (30 + 10 + 30 = 70): end is 3, next is 4 and width is 30. A negative available width means no
// limit. line_is_empty tells whether the caller has already put something else on this line.
LineFit FitLine(std::string_view text, size_t start, const TextStyle& style, float available, bool line_is_empty) {
    LineFit fit;
    const bool collapse = CollapsesSpaces(style.white_space);
    const bool wrap = CanWrap(style.white_space) && available >= 0;
    const auto measure = [&](size_t from, size_t to) {
        return FontEngine::GetStringWidth(style.font, text.substr(from, to - from), style.letter_spacing);
    };
    constexpr float kTolerance = 0.001f; // a line that fits exactly is not wrapped by rounding

    size_t cursor = std::min(start, text.size());
    if (collapse)
        while (cursor < text.size() && text[cursor] == ' ') ++cursor;
    // Begin and end start out equal, so a line without words is empty unless its spaces are
    // preserved.
    fit.begin = fit.end = cursor;
    bool has_word = false;
    float width = 0;
    while (true) {
        const size_t space_start = cursor;
        while (cursor < text.size() && text[cursor] == ' ') ++cursor;
        const float space_width = cursor > space_start ? measure(space_start, cursor) : 0.0f;
        if (cursor >= text.size() || text[cursor] == '\n') {
            // Spaces before the end of the text or a newline belong to the line unless they collapse.
            if (!collapse) {
                fit.end = cursor;
                width += space_width;
            }
            fit.forced_break = cursor < text.size();
            // The newline itself is consumed but is not part of the line. One that ends the text
            // sets finished, so "a\n" is laid out as one line, while "a\n\nb" gives three with an
            // empty one in the middle.
            fit.next = fit.forced_break ? cursor + 1 : cursor;
            fit.finished = fit.next >= text.size();
            break;
        }
        const size_t word_start = cursor;
        while (cursor < text.size() && text[cursor] != ' ' && text[cursor] != '\n') ++cursor;
        const float candidate = width + space_width + measure(word_start, cursor);
        // A word too wide for an empty line is placed anyway, since moving it to another line
        // would not help and would make no progress. On a line already in use nothing is taken and
        // next equals begin, so the caller can retry the word on a new line.
        if (wrap && candidate > available + kTolerance && (has_word || !line_is_empty)) {
            // Break before this word; the spaces before it hang at the end of the line.
            fit.next = has_word ? word_start : fit.begin;
            break;
        }
        // Spaces are added to the width only along with the word after them, which keeps hanging
        // spaces out of both width and end.
        width = candidate;
        fit.end = cursor;
        has_word = true;
    }
    fit.width = width;
    return fit;
}

// Text that is empty after preparation yields no lines and zero height. A negative max_width lays
// out without wrapping.
Layout LayoutText(std::string_view raw, const TextStyle& style, float max_width) {
    Layout layout;
    const std::string text = PrepareText(raw, style);
    const float line_height = GetLineHeight(style);
    const float baseline = GetBaselineOffset(style, line_height);
    // Runs parallel to layout.lines and marks lines ended by wrapping, the only ones that Justify
    // stretches.
    std::vector<bool> wrapped;
    size_t pos = 0;
    while (pos < text.size()) {
        const LineFit fit = FitLine(text, pos, style, max_width, true);
        Line line;
        line.text = text.substr(fit.begin, fit.end - fit.begin);
        line.width = fit.width;
        line.forced_break = fit.forced_break;
        line.baseline = static_cast<float>(layout.lines.size()) * line_height + baseline;
        layout.width = std::max(layout.width, line.width);
        layout.lines.push_back(std::move(line));
        wrapped.push_back(!fit.forced_break && !fit.finished);
        // The second test ends the loop should a fit ever fail to advance.
        if (fit.finished || fit.next <= pos) break;
        pos = fit.next;
    }
    layout.height = static_cast<float>(layout.lines.size()) * line_height;

    const float box = max_width >= 0 ? max_width : layout.width;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        Line& line = layout.lines[i];
        // A line wider than the box gets no free space and so starts at the left edge in every
        // alignment.
        const float free = std::max(0.0f, box - line.width);
        switch (style.text_align) {
        case Style::TextAlign::Left:
            break;
        case Style::TextAlign::Right:
            line.x = free;
            break;
        case Style::TextAlign::Center:
            line.x = free / 2;
            break;
        case Style::TextAlign::Justify: {
            const auto spaces = std::count(line.text.begin(), line.text.end(), ' ');
            // 20 units left over and 4 spaces give 5 extra units per space. A line ending in a
            // newline or at the end of the text keeps its natural spacing.
            if (wrapped[i] && spaces > 0) line.word_spacing = free / static_cast<float>(spaces);
            break;
        }
        }
    }
    return layout;
}

// The origin is the top left corner of the layout box; each line's baseline offset is added to
// reach the y position that the font engine is given.
void GenerateGeometry(const Layout& layout, const TextStyle& style, Vector2f origin, TextGeometry& out) {
    for (const Line& line : layout.lines)
        FontEngine::GenerateString(style.font, line.text, {origin.x + line.x, origin.y + line.baseline},
                                   style.colour, style.letter_spacing, line.word_spacing, out);
}

} // namespace TextShaper

} // namespace docui
