#pragma once
// A dialog of the test's in the game's shared segment (its record, a text of three lines, the
// glyph textures and widths) and the checks of its box: the box's opening and closing steps, the
// close on A or B with the text at its end, and the text drawn glyph by glyph in its order.
#include <cstdint>
#include <vector>

#include "boot_image.h"
#include "boot_scenes.h"
#include "velkor/recomp.h"

namespace gvda::boot::dialog {

/// The box's state (u8: 0 opening, 1 shown, 2 scrolling, 3 closing) and turn (f32: 90 closed, 0 open).
constexpr uint32_t box_state = 0x80331470;
constexpr uint32_t box_turn = 0x80331474;

/// Puts the dialog of number `number` into the image: the segment-2 block with the dialog table's
/// entry, its record and text, the glyph table and the pause list's entry names, the glyph widths,
/// and the box as the game's reset leaves it (closed).
void put(Image& image, int16_t number);

/// The checks of the box, reported through `owner`; `install` hooks the box's step, the text walk
/// and the glyph printer (one box at a time).
class Box {
public:
    /// `scene` starts each failure's line.
    Box(SceneChecks& owner, const char* scene) : owner_(owner), scene_(scene) {}
    void install();
    /// Frames the box took to open and to close after A (0 until it did), and the text walks.
    uint32_t opened_in() const { return opened_at_; }
    uint32_t closed_in() const { return closed_at_; }
    uint32_t walks() const { return walks_; }
    /// How many presses of A or B the box has taken (closing on them).
    uint32_t takes() const { return takes_; }

    void panel(uint8_t* rdram, velkor_context* ctx);
    void walk(uint8_t* rdram, velkor_context* ctx);
    void glyph(uint8_t* rdram, velkor_context* ctx);

private:
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    SceneChecks& owner_;
    const char* scene_;
    uint32_t walks_ = 0, panel_frames_ = 0, opened_at_ = 0, closing_from_ = 0, closed_at_ = 0, takes_ = 0;
    std::vector<uint8_t> placed_;
};

} // namespace gvda::boot::dialog
