#include "scene_dialog.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "sub16/block_compressor.h"

namespace gvda::boot::dialog {

namespace {

namespace rec = gvda::records;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;

constexpr uint32_t follow_on = 0x80331488; // s16: -1 the text ends on this page
constexpr uint16_t button_a = 0x8000, button_b = 0x4000;

// Segment 2 data of the test's: the dialog table, the dialog's record and text, the glyph
// texture table with one texture place per glyph code, and the pause list's entry names.
constexpr uint32_t dialog_table = 0x010A68, glyph_table = 0x0077E8, entry_names = 0x010F68;
constexpr uint32_t glyph_textures = 0x018000, glyph_texture_size = 0x20;
constexpr uint32_t dialog_record = 0x01A000, dialog_text = 0x01A020, names = 0x01A100;
constexpr uint32_t segment_size = 0x01A400;
constexpr uint8_t dialog_lines = 3;
// Three lines: two glyphs, a blank and a glyph; three glyphs; one glyph.
constexpr uint8_t text[] = {0x11, 0x12, 0x9E, 0x13, 0xFE, 0x21, 0x22, 0x23, 0xFE, 0x31, 0xFF};
constexpr uint8_t blank = 0x9E, new_line = 0xFE, end = 0xFF;
// The glyph widths (game data at 0x80331370, one byte a code).
constexpr uint32_t glyph_widths = 0x80331370;

int16_t load_s16(uint8_t* rdram, uint32_t vram) { return int16_t(load_u16(rdram, vram)); }

uint32_t seg2(uint32_t offset) { return 0x02000000u | offset; }

std::vector<uint8_t> shared_segment(int16_t number) {
    std::vector<uint8_t> bytes = shared::expanded();
    bytes.resize(segment_size, 0);
    auto word = [&](uint32_t at, uint32_t value) {
        for (uint32_t b = 0; b < 4; ++b) bytes[at + b] = uint8_t(value >> (24 - 8 * b));
    };
    word(dialog_table + 4 * uint32_t(number), seg2(dialog_record));
    bytes[dialog_record + 4] = dialog_lines;
    bytes[dialog_record + 6] = 0, bytes[dialog_record + 7] = 95;  // x
    bytes[dialog_record + 8] = 0, bytes[dialog_record + 9] = 200; // y
    word(dialog_record + 0x0C, seg2(dialog_text));
    std::copy(std::begin(text), std::end(text), bytes.begin() + dialog_text);
    for (uint32_t c = 0; c < 256; ++c) word(glyph_table + 4 * c, seg2(glyph_textures + glyph_texture_size * c));
    for (uint32_t e = 0; e < 26; ++e) {
        word(entry_names + 4 * e, seg2(names + 0x10 * e));
        const uint8_t name[] = {0x40, 0x41, 0x42, uint8_t(0x50 + e), end};
        std::copy(std::begin(name), std::end(name), bytes.begin() + names + 0x10 * e);
    }
    return bytes;
}

// The glyph codes the dialog's walk draws: every code but the blank, the new line and the end.
std::vector<uint8_t> drawn_glyphs() {
    std::vector<uint8_t> glyphs;
    for (uint8_t c : text) {
        if (c != blank && c != new_line && c != end) glyphs.push_back(c);
    }
    return glyphs;
}

uint16_t newly_pressed(uint8_t* rdram) {
    return load_u16(rdram, load_u32(rdram, rec::global::controller_copy) + 0x12);
}

Box* box = nullptr;
velkor_func_t* original[fn::count] = {};

void call_original(fn::Id id, uint8_t* rdram, velkor_context* ctx) { original[id](rdram, ctx); }

template <void (Box::*step)(uint8_t*, velkor_context*)>
void hooked(uint8_t* rdram, velkor_context* ctx) {
    (box->*step)(rdram, ctx);
}

void hook(fn::Id id, velkor_func_t* with) {
    original[id] = callee_slots[id];
    callee_slots[id] = with;
}

} // namespace

void put(Image& image, int16_t number) {
    image.main_word(box_turn, std::bit_cast<uint32_t>(90.0f));
    image.main_word(box_turn + 4, std::bit_cast<uint32_t>(19.0f));
    const std::vector<uint8_t> block = sub16::compress_block(shared_segment(number));
    if (block.size() > rom::shared_data_end - rom::shared_data) {
        std::fprintf(stderr, "boot image: the dialog's segment-2 block of %zu bytes does not fit\n", block.size());
        std::abort();
    }
    image.bytes(rom::shared_data, block);
    std::vector<uint8_t> widths(0x9E, 8);
    widths.push_back(4); // the blank
    image.bytes(main_offset(glyph_widths), widths);
}

void Box::fail(const char* format, ...) {
    va_list values;
    va_start(values, format);
    const std::string line = vformatted(format, values);
    va_end(values);
    owner_.failures.push_back(std::string(scene_) + ": " + line);
}

void Box::install() {
    box = this;
    hook(fn::func_802DA1AC, hooked<&Box::panel>);
    hook(fn::func_802D982C, hooked<&Box::walk>);
    hook(fn::func_802D75DC, hooked<&Box::glyph>);
}

// The box's step: it opens in steps of 7.5 of the turn from 90 to 0 (12 frames), is shown, closes
// on A with the text at its end (steps of 10 back to 90) and frees the dialog.
void Box::panel(uint8_t* rdram, velkor_context* ctx) {
    const uint8_t state = load_u8(rdram, box_state);
    const float turn = std::bit_cast<float>(load_u32(rdram, box_turn));
    const uint16_t pressed = newly_pressed(rdram);
    const int16_t follow = load_s16(rdram, follow_on);
    if (state == 0 && turn == 90.0f) panel_frames_ = 0;
    call_original(fn::func_802DA1AC, rdram, ctx);
    ++panel_frames_;
    const uint8_t now = load_u8(rdram, box_state);
    const float now_turn = std::bit_cast<float>(load_u32(rdram, box_turn));
    if (state == 0) {
        const float want = turn - 7.5f;
        if (now_turn != want || (now == 1) != (want == 0.0f)) {
            fail("the opening box turned from %g to %g (state %u), not to %g", double(turn), double(now_turn), now,
                 double(want));
        }
        if (now == 1) {
            opened_at_ = panel_frames_;
            if (panel_frames_ != 12) fail("the box opened in %u frames, not 90 / 7.5 = 12", panel_frames_);
        }
    } else if (state == 1 && (pressed & (button_a | button_b)) != 0 && follow == -1) {
        if (now != 3) fail("A on the shown box with its text at the end left it in state %u", now);
        closing_from_ = panel_frames_;
        ++takes_;
    } else if (state == 3) {
        const float want = turn + 10.0f;
        if (now_turn != want) fail("the closing box turned from %g to %g", double(turn), double(now_turn));
        if (want == 90.0f) {
            if (load_s16(rdram, rec::global::dialog_id) != -1 || now != 0) {
                fail("the box closed, but the dialog %d is still open (state %u)",
                     load_s16(rdram, rec::global::dialog_id), now);
            }
            closed_at_ = panel_frames_ - closing_from_;
            if (closed_at_ != 9) fail("the box closed in %u frames, not 90 / 10 = 9", closed_at_);
        }
    }
}

// The text walk: every frame the box is drawn, the glyphs it placed, in the text's order.
void Box::walk(uint8_t* rdram, velkor_context* ctx) {
    placed_.clear();
    call_original(fn::func_802D982C, rdram, ctx);
    ++walks_;
    if (placed_ != drawn_glyphs()) {
        std::string got;
        for (uint8_t c : placed_) got += " " + std::to_string(c);
        fail("the walk placed the glyphs%s, not the text's %zu", got.c_str(), drawn_glyphs().size());
    }
}

// One glyph: its texture from the glyph table, then the glyph list.
void Box::glyph(uint8_t* rdram, velkor_context* ctx) {
    const uint8_t code = uint8_t(gpr(ctx, reg::a0));
    call_original(fn::func_802D75DC, rdram, ctx);
    placed_.push_back(code);
    const uint32_t head = load_u32(rdram, 0x8033B06C);
    const uint32_t base = load_u32(rdram, rec::global::segment_table + 4 * 2);
    const uint32_t texture = (base + glyph_textures + glyph_texture_size * code) & 0x1FFFFFFF;
    const uint32_t words[] = {load_u32(rdram, head - 24), load_u32(rdram, head - 20), load_u32(rdram, head - 16),
                              load_u32(rdram, head - 12), load_u32(rdram, head - 8), load_u32(rdram, head - 4)};
    const uint32_t want[] = {0xE7000000, 0, 0xFD700000, texture, 0x06000000, 0x02011CC8};
    if (!std::equal(std::begin(words), std::end(words), std::begin(want))) {
        fail("glyph 0x%02X drew %08X %08X, %08X %08X, %08X %08X", code, words[0], words[1], words[2], words[3],
             words[4], words[5]);
    }
}

} // namespace gvda::boot::dialog
