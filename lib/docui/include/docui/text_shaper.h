#pragma once
#include <docui/computed_values.h>
#include <docui/font_engine.h>
#include <docui/render_interface.h>

#include <string>
#include <string_view>
#include <vector>

namespace docui {

/// The text properties of a run, resolved to a sized face.
struct TextStyle {
    FontFaceHandle font = 0;
    float font_size = 16;     ///< pixels; sizes the line even when there is no face
    float letter_spacing = 0; ///< pixels after every glyph
    Style::Length line_height = Style::Length::MakeAuto();
    Style::WhiteSpace white_space = Style::WhiteSpace::Normal;
    Style::TextAlign text_align = Style::TextAlign::Left;
    Style::TextTransform text_transform = Style::TextTransform::None;
    Colourb colour{0, 0, 0, 255};

    /// The style of an element's text: its font at font-size pixels and its text properties.
    static TextStyle FromComputedValues(const ComputedValues& values);
};

namespace TextShaper {

/// Applies text-transform to UTF-8 text (capitalize: the first letter of every word).
std::string TransformText(std::string_view text, Style::TextTransform transform);

/// Applies white-space to raw text: normal and nowrap turn every run of spaces, tabs and
/// newlines into one space; pre-line does so for spaces and tabs but keeps newlines (without
/// the spaces around them); pre and pre-wrap keep everything, a tab becoming four spaces.
/// Carriage returns are dropped in every mode.
std::string ProcessWhiteSpace(std::string_view text, Style::WhiteSpace white_space);

/// Both of the above, as text boxes need them.
std::string PrepareText(std::string_view text, const TextStyle& style);

/// Whether lines may wrap at spaces in this mode.
bool CanWrap(Style::WhiteSpace white_space);
/// Whether spaces at the start and end of a line are dropped in this mode.
bool CollapsesSpaces(Style::WhiteSpace white_space);

/// Distance between baselines: line-height in pixels, a percentage of the font size, or
/// 1.2 times the font size for auto (normal).
float GetLineHeight(const TextStyle& style);
/// The baseline's distance below the top of a line box of line_height: half the leading,
/// then the ascent.
float GetBaselineOffset(const TextStyle& style, float line_height);

/// One line cut from prepared text.
struct LineFit {
    size_t begin = 0, end = 0; ///< bytes of the line's text, trailing spaces excluded
    size_t next = 0;           ///< where the next line starts (past the break and skipped spaces)
    float width = 0;           ///< advance width of [begin, end)
    bool forced_break = false; ///< ended at a newline
    bool finished = false;     ///< no text is left after this line
};

/// Takes the next line from prepared text starting at start: the longest run of whole words
/// whose width fits available (negative: no limit), breaking only at spaces and only where
/// the mode wraps. A first word wider than available is taken whole when line_is_empty, and
/// not at all otherwise (end == begin). Collapsing modes skip spaces at the line's start.
LineFit FitLine(std::string_view text, size_t start, const TextStyle& style, float available, bool line_is_empty);

/// A laid-out line of a block of text.
struct Line {
    std::string text;
    float x = 0;            ///< offset from the left of the box, for text-align
    float baseline = 0;     ///< from the top of the box
    float width = 0;        ///< advance width without the added word spacing
    float word_spacing = 0; ///< extra advance of each space (justify)
    bool forced_break = false;
};

struct Layout {
    std::vector<Line> lines;
    float width = 0;  ///< of the widest line
    float height = 0; ///< number of lines times the line height
};

/// Lays out text (raw: transform and white-space are applied) in a box max_width wide
/// (negative: unlimited; alignment then uses the widest line). Justify stretches every line
/// that wraps, not the last one nor one ending at a newline.
Layout LayoutText(std::string_view text, const TextStyle& style, float max_width);

/// Geometry of a layout whose box's top-left corner is at origin.
void GenerateGeometry(const Layout& layout, const TextStyle& style, Vector2f origin, TextGeometry& out);

} // namespace TextShaper

} // namespace docui
