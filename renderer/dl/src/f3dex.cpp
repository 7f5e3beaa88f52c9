// The F3DEX family on the F3D table, the F3DEX2 table, and F3DZEX2 and L3DEX2 built on it.
#include <algorithm>

#include "qeld/dl/gbi.h"
#include "qeld/dl/interpreter.h"
#include "qeld/dl/state.h"
#include "dl_internal.h"

namespace QELD {

namespace {

// Slots of the F3DEX-style commands: seven bits above a zero bit.
uint8_t slotAt(uint32_t word, uint32_t position) { return uint8_t(bitField(word, position, 7)); }

// The bytes start at bits 16, 8 and 0; reading one bit higher skips the zero bit, so byte 0x0A is
// slot 5.
void triangleOf(State& s, uint32_t word) {
    s.rsp.drawIndexedTriangle(slotAt(word, 17), slotAt(word, 9), slotAt(word, 1));
}

// The target comes from rdpHalf1, not from the branch command, so an earlier command must have
// stored it. A branch not taken leaves c where it is.
void branchIf(State& s, const GBICommand*& c, bool taken) {
    if (taken) branchTo(s, c, s.rsp.fromSegmentedMasked(s.rdpHalf1));
}

void branchLessZ(State& s, const GBICommand*& c) {
    branchIf(s, c, s.rsp.branchLessZ(bitField(c->w0, 1, 11), c->w1));
}

// The vertex (stored doubled) and the byte offset have fields of their own here, whereas F3D's
// moveWord splits one offset by 40.
void modifyVertex(State& s, const GBICommand*& c) {
    s.rsp.modifyVertex(bitField(c->w0, 1, 15), bitField(c->w0, 16, 8), c->w1);
}

// w0's triangle is drawn before w1's, which keeps the list's drawing order.
void twoTriangles(State& s, const GBICommand*& c) {
    triangleOf(s, c->w0);
    triangleOf(s, c->w1);
}

// F3DEX.

void f3dexVertices(State& s, const GBICommand*& c) {
    // The count is stored whole in six bits, not less one as in F3D, and the first slot is stored
    // doubled.
    s.rsp.loadVertices(c->w1, bitField(c->w0, 10, 6), bitField(c->w0, 17, 7));
}

void f3dexTriangle(State& s, const GBICommand*& c) { triangleOf(s, c->w1); }

void f3dexQuad(State& s, const GBICommand*& c) {
    const uint8_t a = slotAt(c->w1, 25), b = slotAt(c->w1, 17), cc = slotAt(c->w1, 9), d = slotAt(c->w1, 1);
    s.rsp.drawIndexedTriangle(a, b, cc);
    s.rsp.drawIndexedTriangle(a, cc, d);
}

// F3DEX2.

void f3dex2Vertices(State& s, const GBICommand*& c) {
    // The command names the slot after the last one instead of the first: count 4 with end 10
    // loads slots 6 to 9. The subtraction below is unsigned, so a smaller end would wrap to a huge
    // slot.
    const uint32_t count = bitField(c->w0, 12, 8), end = bitField(c->w0, 1, 7);
    // An end below the count names no slots.
    if (end < count) return;
    s.rsp.loadVertices(c->w1, count, end - count);
}

void f3dex2Triangle(State& s, const GBICommand*& c) { triangleOf(s, c->w0); }

// Acts only on a low byte of 1 while the current table has a non-zero top byte in its flags.
// Without an interpreter or a current table it does nothing.
void special1(State& s, const GBICommand*& c) {
    const Interpreter* interpreter = s.interpreter();
    const GBI* table = interpreter != nullptr ? interpreter->currentGBI : nullptr;
    if (bitField(c->w0, 0, 8) == 1 && table != nullptr && (table->flags >> 24) != 0) {
        s.rsp.computeModelViewProjection();
    }
}

void texture(State& s, const GBICommand*& c) {
    s.rsp.setTexture(uint8_t(bitField(c->w0, 8, 3)), uint8_t(bitField(c->w0, 11, 3)), uint8_t(bitField(c->w0, 1, 7)),
                     uint16_t(c->w1 >> 16), uint16_t(c->w1));
}

// w1 counts bytes, 64 to a matrix: 128 pops two, and anything below 64 asks for none.
void popMatrix(State& s, const GBICommand*& c) { s.rsp.popMatrix(c->w1 >> 6); }

// Both words go on in one call, where F3D clears and sets its mode with two commands.
void geometryMode(State& s, const GBICommand*& c) { s.rsp.modifyGeometryMode(bitField(c->w0, 0, 24), c->w1); }

// The lists carry the push bit inverted.
void matrix(State& s, const GBICommand*& c) {
    // The XOR changes the push bit alone: if that bit is 1, parameter 2 becomes 3 and 3 becomes 2.
    s.rsp.matrix(c->w1, uint8_t(bitField(c->w0, 0, 8) ^ s.rsp.matrixPushBit));
}

void moveMemory(State& s, const GBICommand*& c) {
    const uint32_t o = bitField(c->w0, 8, 8);
    switch (bitField(c->w0, 0, 8)) {
    case 14:
        s.rsp.forceMatrix(c->w1);
        break;
    case 10:
        // Look-ats at offsets 0-23, lights after them (the RSP bounds the light index).
        if (((o >> 1) & 0xF) < 3) {
            // Entries are three units of o apart: 0 gives look-at 0 and 3 gives look-at 1.
            s.rsp.setLookAt((o & 0x1F) / 3, c->w1);
        } else {
            // The first two entries are the look-ats, hence the - 2: o = 6 gives light 0 and o = 9
            // gives light 1.
            s.rsp.setLight((o & 0x1F) / 3 - 2, c->w1);
        }
        break;
    case 8:
        s.rsp.setViewport(c->w1);
        break;
    default:
        break;
    }
}

// F3DZEX2.

void branchW(State& s, const GBICommand*& c) { branchIf(s, c, s.rsp.branchW(bitField(c->w0, 1, 7), c->w1)); }

// L3DEX2: lines are not drawn.
void line(State&, const GBICommand*&) {}

void resetF3DEX2(State& s) { s.rsp.setClipRatios(2); }

} // namespace

namespace F3DEX2Handlers {

// The selector is in bits 16-23 and the offset in the low 16 bits, the reverse of F3D's moveWord,
// so the two handlers can't be exchanged.
void moveWord(State& s, const GBICommand*& c) {
    const uint32_t offset = bitField(c->w0, 0, 16), value = c->w1;
    switch (bitField(c->w0, 16, 8)) {
    case 0:
        s.rsp.modifyMatrix(int16_t(offset), value);
        break;
    case 2:
        // The value is a size in bytes at 24 per light: 48 means two lights.
        s.rsp.setLightCount(value / 24);
        break;
    case 4:
        s.rsp.setClipRatio((offset - 4) >> 3, int16_t(value));
        break;
    case 6:
        // Bits 2-5 are the offset divided by 4: offset 0x18 is segment 6.
        s.rsp.setSegment(bitField(c->w0, 2, 4), value);
        break;
    case 8:
        s.rsp.setFog(int16_t(value >> 16), int16_t(value));
        break;
    case 10:
        // Lights are 24 bytes apart here, not 32 as in F3D: offset 48 is light 2.
        s.rsp.setLightColor(offset / 24, value);
        break;
    case 12:
        // The flag is the inverse of the value: zero passes true.
        s.rsp.setModelViewProjectionDirty(value == 0);
        break;
    default:
        break;
    }
}

// Length a + 1 and shift 31 - a - b (at least 0) of the first word's two low bytes.
void setOtherModeL(State& s, const GBICommand*& c) {
    // Low bytes a = 1 and b = 10 give length 2 and shift 20. The values are signed so that a + b
    // above 31 goes negative and is held at 0 instead of wrapping to a huge shift.
    const int32_t a = int32_t(bitField(c->w0, 0, 8)), b = int32_t(bitField(c->w0, 8, 8));
    s.rsp.setOtherModeL(uint32_t(a + 1), uint32_t(std::max(31 - a - b, 0)), c->w1);
}

void setOtherModeH(State& s, const GBICommand*& c) {
    const int32_t a = int32_t(bitField(c->w0, 0, 8)), b = int32_t(bitField(c->w0, 8, 8));
    s.rsp.setOtherModeH(uint32_t(a + 1), uint32_t(std::max(31 - a - b, 0)), c->w1);
}

void setOtherMode(State& s, const GBICommand*& c) { s.rsp.setOtherMode(bitField(c->w0, 0, 24), c->w1); }

// Takes its second argument from rdpHalf1, so the command that stores it must come first in the
// list.
void loadUCode(State& s, const GBICommand*& c) {
    Interpreter* interpreter = s.interpreter();
    if (interpreter != nullptr) interpreter->loadUCodeGBI(c->w1, s.rdpHalf1, false);
}

} // namespace F3DEX2Handlers

// Replaces only the commands that differ and leaves others, such as 0x01 and 0xBC, as they are, so
// the F3D handlers must already be in the table. Run the other way round, setupF3DGeometry would
// put its own vertex, quad and triangle decoders back.
void setupF3DEX(GBI& table) {
    GBIHandler* h = table.handlers;
    h[0x04] = f3dexVertices;
    h[0xAF] = F3DEX2Handlers::loadUCode;
    h[0xB0] = branchLessZ;
    h[0xB1] = twoTriangles;
    h[0xB2] = modifyVertex;
    h[0xB5] = f3dexQuad;
    h[0xBE] = GBIHandlers::noOp;
    h[0xBF] = f3dexTriangle;
    table.resetHooks[0] = resetF3D;
    table.resetHooks[1] = resetF3D;
}

// Fills in the common commands and then the family's exceptions. The image commands come from the
// F3D helper, since their layout is the same.
void setupF3DEX2(GBI& table, uint32_t family) {
    using namespace F3DEX2Handlers;
    GBIHandler* h = table.handlers;
    h[0x01] = f3dex2Vertices;
    h[0x02] = modifyVertex;
    h[0x04] = branchLessZ;
    h[0x05] = f3dex2Triangle;
    h[0x06] = twoTriangles;
    // A quad arrives as two complete triangles, one per word, so it needs no handler of its own.
    h[0x07] = twoTriangles;
    h[0x08] = GBIHandlers::noOp;
    h[0xD5] = special1;
    h[0xD6] = GBIHandlers::noOp;
    h[0xD7] = texture;
    h[0xD8] = popMatrix;
    h[0xD9] = geometryMode;
    h[0xDA] = matrix;
    h[0xDB] = moveWord;
    h[0xDC] = moveMemory;
    h[0xDD] = loadUCode;
    h[0xE2] = setOtherModeL;
    h[0xE3] = setOtherModeH;
    h[0xEF] = setOtherMode;
    F3DHandlers::setupImageCommands(table);
    table.resetHooks[0] = resetF3DEX2;
    table.resetHooks[1] = resetF3DEX2;
    // Must follow the common entries, which put branchLessZ in this slot.
    if (GBIFamily(family) == GBIFamily::F3DZEX2) h[0x04] = branchW;
    if (GBIFamily(family) == GBIFamily::L3DEX2) h[0x08] = line;
}

} // namespace QELD
