// The sprite microcodes: backgrounds and object textures turned into RDP images, tiles, loads
// and texture rectangles.
#include <algorithm>
#include <cstring>

#include "qeld/dl/gbi.h"
#include "qeld/dl/state.h"
#include "dl_internal.h"

namespace QELD {

namespace {

// The last field, imageYorig, starts at offset 32 and takes four bytes, so a bounds check of this
// length covers each read in readBackground.
constexpr uint32_t kBackgroundBytes = 36;

/// The background record as the console lays it out.
struct Background {
    // readBackground fills these one by one, so their order here need not match the record's
    // offsets: frameX is read from offset 4, between imageW and frameW. Image and frame sizes are
    // in quarter units (10.2), imageX, imageY and imageYorig have five fraction bits, and a scale
    // of 1024 means one texel per pixel.
    uint16_t imageX, imageW, frameW, imageY, imageH, frameH;
    int16_t frameX, frameY;
    uint32_t imagePtr;
    uint8_t imageLoad, imageFmt, imageSiz, imagePal;
    uint16_t imageFlip, scaleW, scaleH;
    int32_t imageYorig;
};

// Copies four bytes in host order, and through memcpy so that the offset needs no alignment.
uint32_t wordAt(const uint8_t* words, uint32_t offset) {
    uint32_t value;
    std::memcpy(&value, words + offset, 4);
    return value;
}

// False when the record does not lie inside RDRAM.
bool readBackground(State& s, uint32_t segmented, Background& bg) {
    const uint32_t address = s.rsp.fromSegmentedMasked(segmented);
    // The whole record is checked before a pointer is formed. On failure bg stays unfilled, so
    // callers must return without reading it.
    if (!s.inRDRAM(address, kBackgroundBytes)) return false;
    const uint8_t* r = s.fromRDRAM(address);
    bg.imageX = consoleU16(r, 0);
    bg.imageW = consoleU16(r, 2);
    bg.frameX = int16_t(consoleU16(r, 4));
    bg.frameW = consoleU16(r, 6);
    bg.imageY = consoleU16(r, 8);
    bg.imageH = consoleU16(r, 10);
    bg.frameY = int16_t(consoleU16(r, 12));
    bg.frameH = consoleU16(r, 14);
    bg.imagePtr = wordAt(r, 16);
    bg.imageLoad = consoleU8(r, 21);
    // The microcode writes these into the RDP's 3-bit format and 2-bit size fields.
    bg.imageFmt = consoleU8(r, 22) & 7;
    bg.imageSiz = consoleU8(r, 23) & 3;
    bg.imagePal = consoleU8(r, 25);
    bg.imageFlip = consoleU16(r, 26);
    bg.scaleW = consoleU16(r, 28);
    bg.scaleH = consoleU16(r, 30);
    bg.imageYorig = int32_t(wordAt(r, 32));
    return true;
}

// The fast path's check: a replacement, else a framebuffer a tile copy can take. Opens the
// background's group either way; true when the whole image can be drawn at once.
bool wholeBackground(State& s, const Background& bg, uint16_t lrs, uint16_t lrt, uint64_t& replacement) {
    RDP& rdp = s.rdp;
    bool usable = rdp.checkBackgroundReplacement(7, 0, 0, lrs, lrt, bg.imageSiz, bg.imageFmt, bg.imageLoad,
                                                 bg.imagePal, replacement);
    if (!usable) {
        // Drops whatever the failed check left behind, so neither the group nor tile 0 is given a
        // stale hash.
        replacement = 0;
        usable = rdp.checkBackgroundFramebuffer(7, 0, 0, lrs, lrt);
    }
    // From here on the group is open whatever the result, so callers must end it on each path,
    // whether they draw the whole image or fall back to strips.
    s.beginBackgroundGroup(replacement);
    return usable;
}

void drawWholeBackground(State& s, uint64_t replacement, uint16_t lrs, uint16_t lrt, const FixedRect& screen,
                         int16_t sStart, int16_t tStart, int16_t dsdx, int16_t dtdy) {
    RDP& rdp = s.rdp;
    // Tile 7 loads and tile 0 draws, so the caller must have set up both. The hash stays on tile 0
    // only for this one rectangle; left in place, it would carry over to later draws with that
    // tile.
    rdp.setTileReplacementHash(0, replacement);
    rdp.setTileSize(0, 0, 0, lrs, lrt);
    rdp.loadTile(7, 0, 0, lrs, lrt);
    rdp.textureRect(screen.left, screen.top, screen.right, screen.bottom, 0, sStart, tStart, dsdx, dtdy, false);
    rdp.clearTileReplacementHash(0);
}

void backgroundCopy(State& s, const GBICommand*& c) {
    Background bg;
    if (!readBackground(s, c->w1, bg)) return;
    RDP& rdp = s.rdp;
    s.rsp.setTextureImage(bg.imageFmt, bg.imageSiz, uint16_t(bg.imageW >> 2), bg.imagePtr);
    // TMEM words a row of imageW (10.2) texels; 32-bit rows are split into two 16-bit halves.
    const uint16_t line = uint16_t((uint32_t(bg.imageW) << std::min<uint32_t>(bg.imageSiz, 2)) >> 6);
    // Both tiles get the same layout at TMEM 0, so tile 0 samples what tile 7 loads. Example for
    // line: imageW 1280 (320 texels) at 16 bits gives (1280 << 2) >> 6 = 80 words, or 640 bytes a
    // row.
    for (uint8_t tile : {uint8_t(7), uint8_t(0)}) {
        rdp.setTile(tile, bg.imageFmt, bg.imageSiz, line, 0, bg.imagePal, 0, 0, 0, 0, 0, 0);
    }
    // Tile corners are inclusive, so the last texel is one texel (4) short of the width: 1280
    // gives 1276, which is texel 319.
    const uint16_t lrs = uint16_t(bg.imageW - 4);
    if (s.enhancements().s2dexFramebufferFastPath) {
        const uint16_t lrt = uint16_t(bg.imageH - 4);
        uint64_t replacement = 0;
        if (wholeBackground(s, bg, lrs, lrt, replacement)) {
            const FixedRect screen(bg.frameX, bg.frameY, bg.frameX + bg.frameW - 4, bg.frameY + bg.frameH - 4);
            // A copy-mode rectangle has inclusive right and bottom edges, hence the 4 taken off
            // above, and it steps four pixels at a time, so dsdx is 4096 for one texel per pixel
            // while dtdy stays 1024.
            drawWholeBackground(s, replacement, lrs, lrt, screen, 0, 0, 4096, 1024);
            s.endBackgroundGroup();
            return;
        }
    }
    // In this command scaleH is not a scale but the strip height in quarter rows. Colour-indexed
    // images (format 2) get half of it because their palette occupies the upper half of TMEM.
    const uint32_t h = bg.imageFmt == 2 ? bg.scaleH / 2u : bg.scaleH;
    // A strip height of 0 (or 1 halved) draws nothing.
    if (h != 0) {
        rdp.setTileSize(0, 0, 0, lrs, uint16_t(h - 4));
        // With imageH 960 and h 24 there are 40 strips of six rows. Strip 1 has l = 24, so it
        // loads from 24 to 44 and is drawn 24 quarter pixels below frameY. Each strip reuses the
        // same TMEM, so its load must come right before its rectangle.
        const uint32_t strips = bg.imageH >= h ? bg.imageH / h : 0;
        for (uint32_t i = 0; i < strips; i++) {
            const int32_t l = int32_t(h * i);
            rdp.loadTile(7, 0, uint16_t(l), lrs, uint16_t(int32_t(h) + l - 4));
            rdp.textureRect(bg.frameX, bg.frameY + l, bg.frameX + bg.frameW - 4, bg.frameY + l + int32_t(h) - 4, 0, 0,
                            0, 4096, 1024, false);
        }
    }
    s.endBackgroundGroup();
}

// Clamps instead of letting the cast wrap: a scale of 40000 becomes 32767, and its mirrored
// negative becomes -32768.
int16_t saturated16(int64_t value) { return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

// The scaled background: the part of the scaled image inside the frame and the scissor, drawn in
// strips of whole texel rows that fit TMEM, rows past the image's bottom taken again from
// imageYorig.
void backgroundOneCycle(State& s, const GBICommand*& c) {
    Background bg;
    if (!readBackground(s, c->w1, bg)) return;
    RDP& rdp = s.rdp;
    // A zero scale is taken as 1, since both scales are divisors below.
    const int64_t xScale = bg.scaleW != 0 ? bg.scaleW : 1, yScale = bg.scaleH != 0 ? bg.scaleH : 1;
    // The scaled image's last pixel, in quarter pixels from the frame's corner.
    const int64_t lastX = std::max<int64_t>((int64_t(bg.imageW) * 1024 / xScale - 1) & ~int64_t(3), 0);
    const int64_t lastY = std::max<int64_t>((int64_t(bg.imageH) * 1024 / yScale - 1) & ~int64_t(3), 0);
    // The smaller of scaled image and frame wins. With imageW 1280 and scaleW 512, lastX is 2556
    // and the image spans 2560 quarter pixels, or 640 pixels.
    const int64_t width = std::min<int64_t>(lastX + 4, bg.frameW), height = std::min<int64_t>(lastY + 4, bg.frameH);
    const FixedRect region(bg.frameX, bg.frameY, int32_t(bg.frameX + width), int32_t(bg.frameY + height));
    // Clips to the top of the scissor stack, which must hold at least one entry. An area under one
    // pixel (4) in either direction is not drawn.
    const FixedRect visible = region.intersection(rdp.scissors[rdp.scissorDepth - 1]);
    if (visible.isNull() || visible.right - visible.left < 4 || visible.bottom - visible.top < 4) {
        s.endBackgroundGroup();
        return;
    }
    const int64_t imageColumns = bg.imageW >> 2, imageRows = bg.imageH >> 2;
    // The clamps to imageColumns - 1 and imageRows - 1 below need at least one whole column and
    // row.
    if (imageColumns == 0 || imageRows == 0) {
        s.endBackgroundGroup();
        return;
    }
    const bool flip = (bg.imageFlip & 1) != 0;
    const bool bias = (s.rsp.objectRenderMode & 8) != 0 && s.enhancements().s2dexFixBilerpMismatch &&
                      (rdp.otherModeH & 0x3000) != 0x2000;
    // Texel positions in 10.5; a mirrored image starts from the region's right edge, so the
    // scissor's left side clips its right texels.
    const int64_t dx = flip ? region.right - visible.left : visible.left - region.left;
    // Quarter pixels times a scale with ten fraction bits, divided by 128, gives texels with five:
    // dx 40 (ten pixels) at scale 512 is 160, or five texels. The bias of 16 is half a texel.
    const int64_t sFirst = int64_t(bg.imageX) + dx * xScale / 128 - (bias ? 16 : 0);
    const int64_t sSpan = int64_t(visible.right - visible.left) * xScale / 128;
    const int64_t tFirst = int64_t(bg.imageY) + int64_t(visible.top - region.top) * yScale / 128 - (bias ? 16 : 0);
    const int16_t dsdx = saturated16(flip ? -xScale : xScale), dtdy = saturated16(yScale);

    if (s.enhancements().s2dexFramebufferFastPath) {
        s.rsp.setTextureImage(bg.imageFmt, bg.imageSiz, uint16_t(imageColumns), bg.imagePtr);
        // Row bytes are rounded up to whole 8-byte words: 322 texels at 16 bits are 644 bytes, so
        // 81 words.
        const uint16_t imageLine = uint16_t((((imageColumns << bg.imageSiz) >> 1) + 7) / 8);
        rdp.setTile(7, bg.imageFmt, bg.imageSiz, imageLine, 0, bg.imagePal, 0, 0, 0, 0, 0, 0);
        rdp.setTile(0, bg.imageFmt, bg.imageSiz, imageLine, 0, bg.imagePal, 1, 1, 15, 15, 0, 0);
        const uint16_t lrs = uint16_t(bg.imageW - 4), lrt = uint16_t(bg.imageH - 4);
        uint64_t replacement = 0;
        if (wholeBackground(s, bg, lrs, lrt, replacement)) {
            drawWholeBackground(s, replacement, lrs, lrt, visible, saturated16(sFirst), saturated16(tFirst), dsdx,
                                dtdy);
            s.endBackgroundGroup();
            return;
        }
    }

    // The columns the strips load (from a multiple of four texels), in the load tile's 16-bit
    // units (32-bit for 32-bit images, whose halves split over TMEM).
    const bool wide = bg.imageSiz == 3;
    const int64_t unitBytes = wide ? 4 : 2;
    // When mirrored, sFirst is the rightmost position, so the left end is sFirst - sSpan. Starting
    // on a multiple of four keeps even a 4-bit row on a 16-bit boundary.
    const int64_t column0 = std::clamp<int64_t>((flip ? sFirst - sSpan : sFirst) >> 5, 0, imageColumns - 1) & ~3;
    // The extra column is the right-hand neighbour the filter reads, limited to the image's last
    // column.
    const int64_t column1 = std::clamp<int64_t>(((flip ? sFirst : sFirst + sSpan) >> 5) + 1, column0, imageColumns - 1);
    const int64_t imageRowBytes = (imageColumns << bg.imageSiz) >> 1;
    const int64_t unit0 = ((column0 << bg.imageSiz) >> 1) / unitBytes;
    // The last unit is inclusive and rounded up. For 4-bit columns 4 to 9, unit0 is 1 and unit1 is
    // 2, which loads texels 4 to 11.
    const int64_t unit1 = std::max(unit0, ((((column1 + 1) << bg.imageSiz) >> 1) + unitBytes - 1) / unitBytes - 1);
    const int64_t units = unit1 - unit0 + 1;
    const int64_t line = (units * 2 + 7) / 8;
    // 32-bit texels keep half their bits in each half of TMEM, and colour-indexed images leave the
    // upper half to the palette, so both have 2048 bytes for rows.
    const int64_t tmemBytes = wide || bg.imageFmt == 2 ? 2048 : 4096;
    // A 320-texel 16-bit row takes 80 words, so six rows fit. At least two are needed: one to draw
    // and the one below it for the filter.
    const int64_t stripRows = tmemBytes / (line * 8);
    rdp.setTile(0, bg.imageFmt, bg.imageSiz, uint16_t(line), 0, bg.imagePal, 1, 1, 15, 15, 0, 0);
    // A row wider than TMEM draws nothing.
    if (stripRows < 2) {
        s.endBackgroundGroup();
        return;
    }
    // Loads go through 16-bit units (32-bit for wide images) whatever the texel size; tile 0 keeps
    // the real format and size for sampling.
    const uint8_t loadSiz = wide ? 3 : 2;
    // The upper limit keeps imageRows - wrapRow at 1 or more, which the remainder in the loop and
    // the repeated pieces rely on.
    const int64_t wrapRow = std::clamp<int64_t>(bg.imageYorig >> 5, 0, imageRows - 1);
    const uint32_t imageAddress = s.rsp.fromSegmentedMasked(bg.imagePtr);
    const uint16_t imageUnits = uint16_t((imageRowBytes + unitBytes - 1) / unitBytes);
    int64_t y = visible.top;
    int64_t t = tFirst;
    while (y < visible.bottom) {
        int64_t row = std::max<int64_t>(t >> 5, 0);
        // With 240 rows and wrapRow 200, row 250 becomes 200 + 10 % 40 = 210.
        if (row >= imageRows) row = wrapRow + (row - imageRows) % (imageRows - wrapRow);
        const int64_t fraction = t & 31;
        // The last row loaded is the one the filter reads below the strip's last pixel.
        int64_t stripHeight = (((stripRows - 1) * 32 - fraction) * 128 / yScale) & ~int64_t(3);
        // At least one pixel per strip, or a large yScale would round the height down to 0 and the
        // loop would never end. With six rows at scale 1024 and no fraction, the height is 20, or
        // five pixels.
        stripHeight = std::max<int64_t>(stripHeight, 4);
        // One to three pieces: down to the image's bottom, then again from imageYorig.
        int64_t loaded = 0, r = row;
        // Pieces are stacked in TMEM at loaded * line. With stripRows 6, 240 rows and wrapRow 0, a
        // strip from row 238 loads two rows, then four from row 0. A very short repeated span can
        // end with fewer rows than stripRows.
        for (int part = 0; part < 3 && loaded < stripRows; part++) {
            if (r >= imageRows) r = wrapRow;
            const int64_t n = std::min(stripRows - loaded, imageRows - r);
            rdp.setTile(7, 0, loadSiz, uint16_t(line), uint16_t(loaded * line), 0, 0, 0, 0, 0, 0, 0);
            // The image address itself moves to row r, so each load starts at row 0 and its
            // coordinates stay small however tall the image is.
            rdp.setTextureImage(0, loadSiz, imageUnits, uint32_t(imageAddress + r * imageRowBytes));
            rdp.loadTile(7, uint16_t(unit0 << 2), 0, uint16_t(unit1 << 2), uint16_t((n - 1) << 2));
            loaded += n;
            r += n;
        }
        rdp.setTileSize(0, 0, 0, uint16_t(((column1 - column0) << 2)), uint16_t((loaded - 1) << 2));
        const int64_t bottom = std::min<int64_t>(y + stripHeight, visible.bottom);
        // Tile 0 starts at column0 and the strip's first row, so s is taken relative to column0
        // and t is only the fraction within that row.
        rdp.textureRect(visible.left, int32_t(y), visible.right, int32_t(bottom), 0,
                        saturated16(sFirst - column0 * 32), int16_t(fraction), dsdx, dtdy, false);
        // t advances by what was drawn and is not wrapped here; the top of the loop maps it back
        // into the image.
        t += (bottom - y) * yScale / 128;
        y = bottom;
    }
    s.endBackgroundGroup();
}

void objectTextureLoad(State& s, const GBICommand*& c) {
    RSP& rsp = s.rsp;
    const uint32_t address = rsp.fromSegmentedMasked(c->w1) & 0xFFFFF8;
    // The command's low byte holds the length less one: 0x17 copies 24 bytes, just enough for the
    // mask at offset 20. A shorter copy leaves the earlier record's bytes in place for the reads
    // below.
    const uint32_t bytes = (c->w0 + 1) & 0xFF;
    if (!s.inRDRAM(address, bytes)) return;
    std::memcpy(rsp.objectRecord, s.fromRDRAM(address), bytes);
    const uint8_t* r = rsp.objectRecord;
    const uint32_t type = wordAt(r, 0), image = wordAt(r, 4), flag = wordAt(r, 16), mask = wordAt(r, 20);
    const uint16_t tmem = consoleU16(r, 8), size = consoleU16(r, 10), line = consoleU16(r, 12);
    // Four status words: the index keeps to them.
    uint32_t& status = rsp.objectStatus[(consoleU16(r, 14) >> 2) & 3];
    // The load is skipped when the masked status already equals flag. Otherwise the masked bits
    // are replaced, so repeating the same record does nothing: status 0x15 with mask 0x0F and flag
    // 0x02 becomes 0x12.
    if ((status & mask) == flag) return;
    status = (flag & mask) | (status & ~mask);
    rsp.objectLoadMarker = 0x81;
    RDP& rdp = s.rdp;
    rdp.setTextureImage(0, 2, uint16_t(size + 1), rsp.fromSegmentedMasked(image));
    // Packs the tile fields into one word: type's bits 8 to 15 supply format and size, and the
    // masked width supplies the row length. With size 31 and 0xFC in type's bits 16 to 23, 32 << 7
    // is 4096, and 4096 >> 9 gives a line of 8 words.
    const uint32_t f = ((uint32_t(size + 1) & bitField(type, 16, 8)) << 7) | tmem;
    const uint32_t e = ((type << 8) & 0xFF0000) | f;
    rdp.setTile(7, uint8_t(e >> 21), uint8_t((e >> 19) & 3), uint16_t((e >> 9) & 0x1FF), uint16_t(f & 0x1FF), 0, 0, 0,
                0, 0, 0, 0);
    // The last texel in 10.2, so size 31 gives 124, with line's top four bits merged in. The low
    // twelve bits of line serve as the bottom edge for a tile and as the last argument for a
    // block.
    const uint16_t h = uint16_t(((uint32_t(size) * 4) & 0xFFF) | (line >> 12));
    switch (type & 0x3F) {
    case 0x30:
        rdp.loadTLUT(7, 0, 0, h, 0);
        break;
    case 0x34:
        rdp.loadTile(7, 0, 0, h, uint16_t(line & 0xFFF));
        break;
    case 0x33:
        rdp.loadBlock(7, 0, 0, h, uint16_t(line & 0xFFF));
        break;
    default:
        break;
    }
}

void objectRenderMode(State& s, const GBICommand*& c) { s.rsp.setObjectRenderMode(c->w1); }

// The texture rectangle only with its halves after it: 0xB4 (S2DEX) or 0xE1 (S2DEX2).
template <uint8_t Half>
void textureRect(State& s, const GBICommand*& c) {
    // The next command's bounds are tested before its opcode is read. Without the expected half
    // the rectangle is dropped.
    if (!s.inRDRAM(s.rdramOffset(c + 1), sizeof(GBICommand)) || opcodeOf(c[1]) != Half) return;
    listTextureRect(s, c, false);
}

void s2dexMoveWord(State& s, const GBICommand*& c) {
    // Index 8 is ignored here; other indices go to the shared handler. The S2DEX2 variant below
    // does the same but takes the index from bits 16 to 23.
    if (bitField(c->w0, 0, 8) != 0x08) F3DHandlers::moveWord(s, c);
}

void s2dex2MoveWord(State& s, const GBICommand*& c) {
    if (bitField(c->w0, 16, 8) != 8) F3DEX2Handlers::moveWord(s, c);
}

void resetS2DEX(State& s) { s.rsp.setObjectRenderMode(0); }

void resetS2DEX2(State& s) {
    RSP& rsp = s.rsp;
    rsp.setObjectRenderMode(0);
    std::memset(rsp.objectRecord, 0, sizeof(rsp.objectRecord));
    // With the status words at zero, a record with a nonzero flag loads again, while one with flag
    // 0 counts as already loaded.
    std::memset(rsp.objectStatus, 0, sizeof(rsp.objectStatus));
    rsp.objectLoadMarker = 0x80;
}

} // namespace

void setupS2DEX(GBI& table, uint32_t family) {
    GBIHandler* h = table.handlers;
    // Runs first, so the assignments below take precedence for any opcode both set.
    F3DHandlers::setupImageCommands(table);
    if (GBIFamily(family) == GBIFamily::S2DEX) {
        h[0x01] = backgroundOneCycle;
        h[0x02] = backgroundCopy;
        h[0xAF] = F3DEX2Handlers::loadUCode;
        h[0xB1] = objectRenderMode;
        h[0xB9] = F3DHandlers::setOtherModeL;
        h[0xBA] = F3DHandlers::setOtherModeH;
        h[0xBC] = s2dexMoveWord;
        for (uint32_t op = 0xC1; op <= 0xC4; op++) h[op] = objectTextureLoad;
        h[0xE4] = textureRect<0xB4>;
        table.resetHooks[0] = resetS2DEX;
        return;
    }
    // Reached for any family other than S2DEX, whose branch returns above.
    for (uint32_t op = 0x05; op <= 0x08; op++) h[op] = objectTextureLoad;
    h[0x09] = backgroundOneCycle;
    h[0x0A] = backgroundCopy;
    h[0x0B] = objectRenderMode;
    h[0xDB] = s2dex2MoveWord;
    h[0xDD] = F3DEX2Handlers::loadUCode;
    h[0xE2] = F3DEX2Handlers::setOtherModeL;
    h[0xE3] = F3DEX2Handlers::setOtherModeH;
    h[0xE4] = textureRect<0xE1>;
    h[0xEF] = F3DEX2Handlers::setOtherMode;
    table.resetHooks[0] = resetS2DEX2;
    table.resetHooks[1] = resetS2DEX2;
}

} // namespace QELD
