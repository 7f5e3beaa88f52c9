// The F3D family's geometry commands and its three variants.
#include "qeld/dl/gbi.h"
#include "qeld/dl/state.h"
#include "dl_internal.h"

namespace QELD {

namespace F3DHandlers {

// The length (bits 0-7) and shift (bits 8-15) are taken as they stand; the F3DEX2 handler of the
// same name has to work them out first.
void setOtherModeL(State& s, const GBICommand*& c) {
    s.rsp.setOtherModeL(bitField(c->w0, 0, 8), bitField(c->w0, 8, 8), c->w1);
}
void setOtherModeH(State& s, const GBICommand*& c) {
    s.rsp.setOtherModeH(bitField(c->w0, 0, 8), bitField(c->w0, 8, 8), c->w1);
}

// The low byte of w0 selects the target, bits 8-23 hold a byte offset into it and w1 is the value.
// An unlisted selector is ignored.
void moveWord(State& s, const GBICommand*& c) {
    const uint32_t offset = bitField(c->w0, 8, 16), value = c->w1;
    switch (bitField(c->w0, 0, 8)) {
    case 0x02:
        // The count is stored as (lights + 1) * 32, and the mask drops any flag in the high bits:
        // 0x80000060 >> 5 ends in 3, less one gives 2 lights.
        s.rsp.setLightCount(((value >> 5) - 1) & 0xFF);
        break;
    case 0x04:
        // Offsets 4, 12, 20 and 28 select ratios 0 to 3.
        s.rsp.setClipRatio((offset - 4) >> 3, int16_t(value));
        break;
    case 0x06:
        // Bits 10-13 of w0 are the offset divided by 4: offset 0x18 is segment 6.
        s.rsp.setSegment(bitField(c->w0, 10, 4), value);
        break;
    case 0x08:
        s.rsp.setFog(int16_t(value >> 16), int16_t(value));
        break;
    case 0x0A:
        // Lights are 32 bytes apart, so offsets 0x40 and 0x44 both name light 2.
        s.rsp.setLightColor(offset >> 5, value);
        break;
    case 0x0C:
        // A vertex takes 40 bytes: offset 56 is byte 16 of vertex 1.
        s.rsp.modifyVertex(offset / 40, offset % 40, value);
        break;
    default:
        break;
    }
}

// The width is stored less one, so 319 means 320 and the 12-bit field covers 1 to 4096.
void setTextureImage(State& s, const GBICommand*& c) {
    s.rsp.setTextureImage(uint8_t(bitField(c->w0, 21, 3)), uint8_t(bitField(c->w0, 19, 2)),
                          uint16_t(bitField(c->w0, 0, 12) + 1), c->w1);
}
void setDepthImage(State& s, const GBICommand*& c) { s.rsp.setDepthImage(c->w1); }
void setColorImage(State& s, const GBICommand*& c) {
    s.rsp.setColorImage(uint8_t(bitField(c->w0, 21, 3)), uint8_t(bitField(c->w0, 19, 2)),
                        uint16_t(bitField(c->w0, 0, 12) + 1), c->w1);
}

// Shared with setupF3DEX2, so a change here reaches both command tables.
void setupImageCommands(GBI& table) {
    table.handlers[0xFD] = setTextureImage;
    table.handlers[0xFE] = setDepthImage;
    table.handlers[0xFF] = setColorImage;
}

} // namespace F3DHandlers

namespace {

using namespace F3DHandlers;

// The parameter byte goes on unchanged, while the F3DEX2 handler flips its push bit first.
void matrix(State& s, const GBICommand*& c) { s.rsp.matrix(c->w1, uint8_t(bitField(c->w0, 16, 8))); }

void moveMemory(State& s, const GBICommand*& c) {
    // (index - 0x80) rotated right by one bit: odd indices fall outside the table.
    const uint32_t n = (bitField(c->w0, 16, 8) - 0x80) & 0xFF;
    // Index 0x86 gives n = 6 and entry 3, which is light 0; 0x9E gives entry 15. An odd index such
    // as 0x81 gives 0x80, which matches no branch.
    const uint32_t entry = ((n >> 1) | (n << 7)) & 0xFF;
    const uint32_t address = c->w1;
    if (entry == 0) {
        s.rsp.setViewport(address);
    } else if (entry == 1) {
        // The look-ats come in reverse: entry 1 is look-at 1 and entry 2 is look-at 0.
        s.rsp.setLookAt(1, address);
    } else if (entry == 2) {
        s.rsp.setLookAt(0, address);
    } else if (entry >= 3 && entry <= 10) {
        s.rsp.setLight(entry - 3, address);
    } else if (entry == 15) {
        // The three move-memory commands after it carry the rest of the same matrix.
        if (!takeCommands(s, c, 3)) return;
        s.rsp.forceMatrix(address);
        // c refers to the caller's position, so this leaves it on the last of the four commands
        // and the other three are not handled on their own.
        c += 3;
    }
}

void vertices(State& s, const GBICommand*& c) {
    // The count is stored less one, so a load has 1 to 16 vertices; the first slot is not offset.
    s.rsp.loadVertices(c->w1, bitField(c->w0, 20, 4) + 1, bitField(c->w0, 16, 4));
}

// Lists store a corner as its slot times Scale: byte 30 is slot 3 at Scale 10 and slot 6 at Scale
// 5. The division rounds down.
template <uint32_t Scale>
uint8_t corner(uint32_t word, uint32_t position) {
    return uint8_t(bitField(word, position, 8) / Scale);
}

template <uint32_t Scale>
void triangle(State& s, const GBICommand*& c) {
    s.rsp.drawIndexedTriangle(corner<Scale>(c->w1, 16), corner<Scale>(c->w1, 8), corner<Scale>(c->w1, 0));
}

// Splits the quad along the diagonal from a to cc, so both triangles keep the same winding.
template <uint32_t Scale>
void quad(State& s, const GBICommand*& c) {
    const uint8_t a = corner<Scale>(c->w1, 24), b = corner<Scale>(c->w1, 16);
    const uint8_t cc = corner<Scale>(c->w1, 8), d = corner<Scale>(c->w1, 0);
    s.rsp.drawIndexedTriangle(a, b, cc);
    s.rsp.drawIndexedTriangle(a, cc, d);
}

void clearGeometryMode(State& s, const GBICommand*& c) { s.rsp.clearGeometryMode(c->w1); }
void setGeometryMode(State& s, const GBICommand*& c) { s.rsp.setGeometryMode(c->w1); }
void texture(State& s, const GBICommand*& c) {
    s.rsp.setTexture(uint8_t(bitField(c->w0, 8, 3)), uint8_t(bitField(c->w0, 11, 3)), uint8_t(bitField(c->w0, 0, 8)),
                     uint16_t(c->w1 >> 16), uint16_t(c->w1));
}

void popMatrix(State& s, const GBICommand*& c) {
    // Any other value of w1 pops nothing, and a single command never pops more than one matrix.
    if (c->w1 == 0) s.rsp.popMatrix(1);
}

// One triangle per byte of w1 up to its highest non-zero one, corners from its two nibbles and
// the matching nibble of w0.
void fourTriangles(State& s, const GBICommand*& c) {
    // With w1 = 0x5421 and w0 ending in 0x63, this draws (1, 2, 3), then (4, 5, 6), and stops
    // because the remaining 0x54 is below 256. A zero byte below a non-zero one still uses up its
    // nibble of w0.
    uint32_t a = c->w1, b = c->w0;
    if (a == 0) return;
    for (;;) {
        s.rsp.drawIndexedTriangle(uint8_t(a & 0xF), uint8_t((a >> 4) & 0xF), uint8_t(b & 0xF));
        if (a < 256) break;
        a >>= 8;
        b >>= 4;
    }
}

void colorTableVertices(State& s, const GBICommand*& c) {
    s.rsp.loadColorTableVertices(c->w1, bitField(c->w0, 20, 4) + 1, bitField(c->w0, 16, 4));
}
void setVertexColorBase(State& s, const GBICommand*& c) { s.rsp.setVertexColorBase(c->w1); }

// Unlike the base command, the count is stored whole, and the first slot is stored times five: 20
// means slot 4.
void index5Vertices(State& s, const GBICommand*& c) {
    s.rsp.loadVertices(c->w1, bitField(c->w0, 9, 7), bitField(c->w0, 16, 8) / 5);
}
// Each word holds one triangle in its low three bytes, and w0's is drawn first.
void index5Triangles(State& s, const GBICommand*& c) {
    s.rsp.drawIndexedTriangle(corner<5>(c->w0, 16), corner<5>(c->w0, 8), corner<5>(c->w0, 0));
    s.rsp.drawIndexedTriangle(corner<5>(c->w1, 16), corner<5>(c->w1, 8), corner<5>(c->w1, 0));
}

} // namespace

// Restores the look-at directions and fog that hold until a list sets its own. The F3DEX table
// uses this hook too.
void resetF3D(State& s) {
    s.rsp.setLookAtDirections({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    s.rsp.setFog(256, 0);
}

// Fills the base table first and then lets the family replace entries, so the switch has to stay
// last. A family without a case keeps the base commands.
void setupF3DGeometry(GBI& table, uint32_t family) {
    GBIHandler* h = table.handlers;
    h[0x01] = matrix;
    h[0x03] = moveMemory;
    h[0x04] = vertices;
    h[0xB5] = quad<10>;
    h[0xB6] = clearGeometryMode;
    h[0xB7] = setGeometryMode;
    h[0xB9] = setOtherModeL;
    h[0xBA] = setOtherModeH;
    h[0xBB] = texture;
    h[0xBC] = moveWord;
    h[0xBD] = popMatrix;
    h[0xBF] = triangle<10>;
    setupImageCommands(table);
    table.resetHooks[0] = resetF3D;
    switch (GBIFamily(family)) {
    case GBIFamily::F3DTri4:
        h[0xB1] = fourTriangles;
        // This replaces popMatrix, so the variant has no pop command; 0xBC still reaches moveWord
        // as well.
        h[0xBD] = moveWord;
        break;
    case GBIFamily::F3DTri4ColorTable:
        h[0x04] = colorTableVertices;
        h[0x07] = setVertexColorBase;
        h[0xB1] = fourTriangles;
        break;
    case GBIFamily::F3DIndex5:
        // These four change together because this variant scales its slots by 5. With a handler
        // for 10 left in place, byte 20 would read as slot 2 instead of 4.
        h[0x04] = index5Vertices;
        h[0xBF] = triangle<5>;
        h[0xB1] = index5Triangles;
        h[0xB5] = quad<5>;
        break;
    default:
        break;
    }
}

} // namespace QELD
