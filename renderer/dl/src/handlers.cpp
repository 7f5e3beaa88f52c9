// The RDP commands every table shares, the list-flow commands and the family tables.
#include <cstdio>

#include "qeld/dl/gbi.h"
#include "qeld/dl/interpreter.h"
#include "qeld/dl/state.h"
#include "dl_internal.h"

namespace QELD {

// Checks that the command at the cursor and the next `count` commands lie in RDRAM, so a count of
// 2 tests three commands. It does not advance the cursor; the caller does that after success. On
// failure the cursor becomes null, which ends the list, and the caller must return at once.
bool takeCommands(State& state, const GBICommand*& cursor, uint32_t count) {
    if (state.inRDRAM(state.rdramOffset(cursor), uint64_t(count + 1) * sizeof(GBICommand))) return true;
    state.listFault("Display list at 0x%08X ended: a command runs past the end of RDRAM.\n", state.displayListAddress);
    cursor = nullptr;
    return false;
}

void branchTo(State& state, const GBICommand*& cursor, uint32_t address) {
    if (!state.inRDRAM(address, sizeof(GBICommand))) {
        state.listFault("Display list at 0x%08X ended: a branch leaves RDRAM.\n", state.displayListAddress);
        cursor = nullptr;
        return;
    }
    // The walker steps forward by one command after each handler, so the cursor is left one before
    // the target. Without the minus one the first command of the target list would be skipped.
    cursor = reinterpret_cast<const GBICommand*>(state.fromRDRAM(address)) - 1;
}

// An absent key gives 0, which a caller cannot tell from a key whose stored value is 0.
uint32_t GBI::constant(GBIConstant key) const {
    const auto found = constants.find(key);
    return found != constants.end() ? found->second : 0;
}

namespace GBIHandlers {

void noOp(State&, const GBICommand*&) {}

void displayList(State& state, const GBICommand*& cursor) {
    // Bit 16 of w0 clear means a call, which saves a return address; set means a plain branch,
    // which saves none. The push has to come before branchTo, which overwrites the cursor. If the
    // push fails, the list ends here.
    if (bitField(cursor->w0, 16, 1) == 0 && !state.pushReturnAddress(cursor)) {
        cursor = nullptr;
        return;
    }
    branchTo(state, cursor, state.rsp.fromSegmentedMasked(cursor->w1));
}

// fullSync detects the end of a list by comparing a table entry with this function's address, so a
// wrapper put in its slot would hide the end from it.
void endDisplayList(State& state, const GBICommand*& cursor) { cursor = state.popReturnAddress(); }

void rdpHalf1(State& state, const GBICommand*& cursor) { state.rdpHalf1 = cursor->w1; }

void rdpHalf2(State& state, const GBICommand*& cursor) { state.rdpHalf2 = cursor->w1; }

// Looks one command ahead to learn whether this sync is the last work of the outermost list, and
// if so ends the list here without running the end command. In an F3D table that means opcode 0xB8
// comes next, in an F3DEX2 table 0xDF.
void fullSync(State& state, const GBICommand*& cursor) {
    const Interpreter* interpreter = state.interpreter();
    const GBICommand* next = cursor + 1;
    bool early = false;
    bool final = false;
    // An empty return stack means the outermost list; inside a called list an end command only
    // returns to the caller. The bounds test comes before the next command is read.
    if (state.stateSetup().endListAtFinalSync && state.returnStack.empty() && interpreter != nullptr &&
        interpreter->currentGBI != nullptr && state.inRDRAM(state.rdramOffset(next), sizeof(GBICommand))) {
        const uint8_t op = opcodeOf(*next);
        // The extended opcode does not count as an end, whatever the table holds in that slot.
        // Zero means that no extended opcode is set.
        if (interpreter->extendedOpcode == 0 || op != interpreter->extendedOpcode) {
            early = true;
            final = interpreter->currentGBI->handlers[op] == endDisplayList;
        }
    }
    // The flag is true only while state.fullSync runs, so that call can see it and later syncs do
    // not inherit it. The interrupt is raised after the sync work.
    state.finalSync = early && final;
    state.fullSync();
    state.finalSync = false;
    state.raiseDPInterrupt();
    if (final) cursor = nullptr;
}

void rawTriangle(State& state, const GBICommand*& cursor) {
    RDP& rdp = state.rdp;
    RawTriangle triangle;
    decodeRawTriangle(cursor, rdp.otherModeH, triangle);
    // The buffers belong to the RDP and are reused. Without the clears, the call below, which
    // draws one triangle from the start of each buffer, would draw the oldest one again.
    rdp.triangleCommands.clear();
    rdp.trianglePositions.clear();
    rdp.triangleColors.clear();
    rdp.triangleTexcoords.clear();
    rdp.triangleCommands.push_back(cursor);
    for (int v = 0; v < 3; v++) {
        rdp.trianglePositions.insert(rdp.trianglePositions.end(), triangle.positions[v], triangle.positions[v] + 4);
        rdp.triangleColors.insert(rdp.triangleColors.end(), triangle.colors[v], triangle.colors[v] + 4);
        rdp.triangleTexcoords.insert(rdp.triangleTexcoords.end(), triangle.texcoords[v], triangle.texcoords[v] + 2);
    }
    // The data pointers are taken after the last insert, because an insert may move a buffer. Each
    // vertex gives four position values, four colour values and two texture coordinates.
    rdp.drawTriangles(1, rdp.trianglePositions.data(), rdp.triangleTexcoords.data(), rdp.triangleColors.data(),
                      triangle.tile, triangle.level);
}

} // namespace GBIHandlers

namespace {

using GBIHandlers::noOp;

// The command stores the width minus one: a field of 319 gives 320, and the largest field, 4095,
// gives 4096, which still fits in 16 bits.
void setColorImage(State& s, const GBICommand*& c) {
    s.rdp.setColorImage(uint8_t(bitField(c->w0, 21, 3)), uint8_t(bitField(c->w0, 19, 2)),
                        uint16_t(bitField(c->w0, 0, 12) + 1), c->w1);
}
void setDepthImage(State& s, const GBICommand*& c) { s.rdp.setDepthImage(c->w1); }
void setTextureImage(State& s, const GBICommand*& c) {
    s.rdp.setTextureImage(uint8_t(bitField(c->w0, 21, 3)), uint8_t(bitField(c->w0, 19, 2)),
                          uint16_t(bitField(c->w0, 0, 12) + 1), c->w1);
}
// The first command word goes into the low half of the 64-bit value and the second into the high
// half; code that takes the value apart must use the same order.
void setCombine(State& s, const GBICommand*& c) { s.rdp.setCombine(uint64_t(c->w0) | (uint64_t(c->w1) << 32)); }
void setEnvColor(State& s, const GBICommand*& c) { s.rdp.setEnvColor(c->w1); }
void setPrimColor(State& s, const GBICommand*& c) {
    s.rdp.setPrimColor(uint8_t(bitField(c->w0, 0, 8)), uint8_t(bitField(c->w0, 8, 5)), c->w1);
}
void setBlendColor(State& s, const GBICommand*& c) { s.rdp.setBlendColor(c->w1); }
void setFogColor(State& s, const GBICommand*& c) { s.rdp.setFogColor(c->w1); }
void setFillColor(State& s, const GBICommand*& c) { s.rdp.setFillColor(c->w1); }
// The upper left corner is in w1 and the lower right in w0, so w1 is read first. Coordinates have
// two fraction bits: 40 means pixel 10.
void fillRect(State& s, const GBICommand*& c) {
    s.rdp.fillRect(int32_t(bitField(c->w1, 12, 12)), int32_t(bitField(c->w1, 0, 12)), int32_t(bitField(c->w0, 12, 12)),
                   int32_t(bitField(c->w0, 0, 12)));
}
// For clamp mode, mask and shift, the T field is passed before its S partner, which is also why
// the bit positions do not run in order.
void setTile(State& s, const GBICommand*& c) {
    s.rdp.setTile(uint8_t(bitField(c->w1, 24, 3)), uint8_t(bitField(c->w0, 21, 3)), uint8_t(bitField(c->w0, 19, 2)),
                  uint16_t(bitField(c->w0, 9, 9)), uint16_t(bitField(c->w0, 0, 9)), uint8_t(bitField(c->w1, 20, 4)),
                  uint8_t(bitField(c->w1, 18, 2)), uint8_t(bitField(c->w1, 8, 2)), uint8_t(bitField(c->w1, 14, 4)),
                  uint8_t(bitField(c->w1, 4, 4)), uint8_t(bitField(c->w1, 10, 4)), uint8_t(bitField(c->w1, 0, 4)));
}
// The fields of G_LOADTILE, G_LOADBLOCK, G_SETTILESIZE and G_LOADTLUT.
#define QELD_TILE_FIELDS(c)                                                                                            \
    uint8_t(bitField(c->w1, 24, 3)), uint16_t(bitField(c->w0, 12, 12)), uint16_t(bitField(c->w0, 0, 12)),              \
        uint16_t(bitField(c->w1, 12, 12)), uint16_t(bitField(c->w1, 0, 12))
// These four commands share one bit layout, so one macro unpacks them all; the meaning of the
// values differs. For loadBlock the last two are a texel count and a step per line, not a corner.
void loadTile(State& s, const GBICommand*& c) { s.rdp.loadTile(QELD_TILE_FIELDS(c)); }
void loadBlock(State& s, const GBICommand*& c) { s.rdp.loadBlock(QELD_TILE_FIELDS(c)); }
void setTileSize(State& s, const GBICommand*& c) { s.rdp.setTileSize(QELD_TILE_FIELDS(c)); }
void loadTLUT(State& s, const GBICommand*& c) { s.rdp.loadTLUT(QELD_TILE_FIELDS(c)); }
#undef QELD_TILE_FIELDS
// Only the low 24 bits of w0 are mode bits; the top byte is the opcode and is cut off.
void setOtherMode(State& s, const GBICommand*& c) { s.rdp.setOtherMode(bitField(c->w0, 0, 24), c->w1); }
void setPrimDepth(State& s, const GBICommand*& c) {
    s.rdp.setPrimDepth(uint16_t(bitField(c->w1, 16, 16)), uint16_t(bitField(c->w1, 0, 16)));
}
// Here the upper left corner is in w0 and the lower right in w1, the reverse of fillRect.
void setScissor(State& s, const GBICommand*& c) {
    s.rdp.setScissor(uint8_t(bitField(c->w1, 24, 2)), int32_t(bitField(c->w0, 12, 12)), int32_t(bitField(c->w0, 0, 12)),
                     int32_t(bitField(c->w1, 12, 12)), int32_t(bitField(c->w1, 0, 12)));
}
// The third coefficient is split over both words: the low 4 bits of w0 are its upper bits and the
// top 5 bits of w1 its lower ones. With 3 and 10 it becomes (3 << 5) | 10 = 106.
void setConvert(State& s, const GBICommand*& c) {
    s.rdp.setConvert(int32_t(bitField(c->w0, 13, 9)), int32_t(bitField(c->w0, 4, 9)),
                     int32_t((bitField(c->w0, 0, 4) << 5) | bitField(c->w1, 27, 5)), int32_t(bitField(c->w1, 18, 9)),
                     int32_t(bitField(c->w1, 9, 9)), int32_t(bitField(c->w1, 0, 9)));
}
void setKeyR(State& s, const GBICommand*& c) {
    s.rdp.setKeyR(bitField(c->w1, 8, 8), bitField(c->w1, 0, 8), bitField(c->w1, 16, 12));
}
void setKeyGB(State& s, const GBICommand*& c) {
    s.rdp.setKeyGB(bitField(c->w1, 24, 8), bitField(c->w1, 16, 8), bitField(c->w0, 12, 12), bitField(c->w1, 8, 8),
                   bitField(c->w1, 0, 8));
}

// Shared by the list and raw forms, which differ only in where the two coordinate words come from.
// Each word holds two signed 16-bit values, S before T; the casts restore the sign, so 0xFC00
// becomes -1024.
void textureRect(State& s, const GBICommand* c, uint32_t half1, uint32_t half2, bool flip) {
    s.rdp.textureRect(int32_t(bitField(c->w1, 12, 12)), int32_t(bitField(c->w1, 0, 12)),
                      int32_t(bitField(c->w0, 12, 12)), int32_t(bitField(c->w0, 0, 12)),
                      uint8_t(bitField(c->w1, 24, 3)), int16_t(half1 >> 16), int16_t(half1 & 0xFFFF),
                      int16_t(half2 >> 16), int16_t(half2 & 0xFFFF), flip);
}
} // namespace

// In a list the two RDPHALF commands after the rectangle carry its coordinates.
void listTextureRect(State& s, const GBICommand*& c, bool flip) {
    // The rectangle's address is kept because c moves on. After the step c rests on the second
    // half command, and the walker's own step then goes past it. The halves are found by position;
    // their opcodes are not looked at.
    const GBICommand* command = c;
    if (!takeCommands(s, c, 2)) return;
    c += 2;
    textureRect(s, command, command[1].w1, command[2].w1, flip);
}

namespace {

void textureRectList(State& s, const GBICommand*& c) { listTextureRect(s, c, false); }
void textureRectFlipList(State& s, const GBICommand*& c) { listTextureRect(s, c, true); }
// In a raw buffer the second word of the command carries them; the walker skips it.
void textureRectRaw(State& s, const GBICommand*& c) { textureRect(s, c, c[1].w0, c[1].w1, false); }
void textureRectFlipRaw(State& s, const GBICommand*& c) { textureRect(s, c, c[1].w0, c[1].w1, true); }

// Fills every key, so constant never has to fall back on 0 for a list table set up here. The
// arrays are indexed by GBIConstant and must keep the enum's order. The same key can differ by
// style: key 1 is 0x1 in the first array and 0x4 in the second.
void setConstants(GBI& table, bool f3dex2Style) {
    static constexpr uint32_t f3d[GBIConstantCount] = {0, 0x1, 0, 0x2, 0, 0x4, 0x2, 0x200, 0x1000, 0x2000, 0x3000};
    static constexpr uint32_t f3dex2[GBIConstantCount] = {0, 0x4, 0, 0x2, 0, 0x1, 0, 0x200000, 0x200, 0x400, 0x600};
    table.constants.clear();
    for (uint32_t key = 0; key < GBIConstantCount; key++) table.constants[key] = f3dex2Style ? f3dex2[key] : f3d[key];
}

// The list flow of the F3D-style families (2-6, 9).
void setupF3DListFlow(GBI& table) {
    using namespace GBIHandlers;
    // Replaces the noOp that setupCommonHandlers put at 0x00, so this setup must run after it.
    table.handlers[0x00] = ExtendedGBI::control;
    table.handlers[0x06] = displayList;
    table.handlers[0x09] = noOp;
    // The halves run against the opcode order here: 0xB4 is the first and 0xB3 the second.
    table.handlers[0xB3] = rdpHalf2;
    table.handlers[0xB4] = rdpHalf1;
    table.handlers[0xB8] = endDisplayList;
    table.handlers[0xBE] = noOp;
    table.handlers[0xC0] = noOp;
    setConstants(table, false);
}

// The list flow of the F3DEX2-style families (7, 8, 10, 11).
void setupF3DEX2ListFlow(GBI& table) {
    using namespace GBIHandlers;
    table.handlers[0x03] = noOp;
    table.handlers[0xDE] = displayList;
    table.handlers[0xDF] = endDisplayList;
    table.handlers[0xE0] = ExtendedGBI::control;
    table.handlers[0xE1] = rdpHalf1;
    // 0xF1 is 0xC0 + 0x31, a slot that the common handlers below leave unset.
    table.handlers[0xF1] = rdpHalf2;
    setConstants(table, true);
}

} // namespace

void GBI::setupCommonHandlers(GBI& table, bool displayListForm) {
    // In a list the RDP commands occupy 0xC0 to 0xFF; a raw buffer uses only the low six bits.
    // setColorImage is thus 0xFF in a list table and 0x3F in a raw one.
    const uint32_t base = displayListForm ? 0xC0 : 0x00;
    GBIHandler* h = table.handlers;
    h[0x00] = noOp;
    h[base + 0x3F] = setColorImage;
    h[base + 0x3E] = setDepthImage;
    h[base + 0x3D] = setTextureImage;
    h[base + 0x3C] = setCombine;
    h[base + 0x3B] = setEnvColor;
    h[base + 0x3A] = setPrimColor;
    h[base + 0x39] = setBlendColor;
    h[base + 0x38] = setFogColor;
    h[base + 0x37] = setFillColor;
    h[base + 0x36] = fillRect;
    h[base + 0x35] = setTile;
    h[base + 0x34] = loadTile;
    h[base + 0x33] = loadBlock;
    h[base + 0x32] = setTileSize;
    h[base + 0x30] = loadTLUT;
    h[base + 0x2F] = setOtherMode;
    h[base + 0x2E] = setPrimDepth;
    h[base + 0x2D] = setScissor;
    h[base + 0x2C] = setConvert;
    h[base + 0x2B] = setKeyR;
    h[base + 0x2A] = setKeyGB;
    h[base + 0x29] = GBIHandlers::fullSync;
    h[base + 0x28] = noOp;
    h[base + 0x27] = noOp;
    h[base + 0x26] = noOp;
    // The two forms are not interchangeable: the list version moves the cursor past two more
    // commands, while the raw version reads the second word of the same command and leaves the
    // cursor alone.
    h[base + 0x25] = displayListForm ? textureRectFlipList : textureRectFlipRaw;
    h[base + 0x24] = displayListForm ? textureRectList : textureRectRaw;
    // Raw triangles go only into the raw table. In a list these low opcodes belong to the
    // microcode family; 0x09, for example, is a noOp in the F3D flow.
    if (!displayListForm) {
        for (uint32_t op = 0x08; op <= 0x0F; op++) h[op] = GBIHandlers::rawTriangle;
    }
}

// Expects the common handlers to be in place already. Within a case the order matters, since a
// later setup may overwrite entries of an earlier one.
void setupFamilyTable(GBI& table, uint32_t family) {
    switch (GBIFamily(family)) {
    case GBIFamily::F3D:
    case GBIFamily::F3DTri4:
    case GBIFamily::F3DTri4ColorTable:
        setupF3DListFlow(table);
        setupF3DGeometry(table, family);
        break;
    case GBIFamily::F3DEX:
        setupF3DListFlow(table);
        setupF3DGeometry(table, family);
        setupF3DEX(table);
        break;
    case GBIFamily::S2DEX:
        setupF3DListFlow(table);
        setupS2DEX(table, family);
        break;
    case GBIFamily::F3DIndex5:
        setupF3DListFlow(table);
        setupF3DGeometry(table, family);
        // This family has its half commands one opcode lower: the first moves from 0xB4 to 0xB3
        // and the second from 0xB3 to 0xB2. These lines must follow setupF3DListFlow, and 0xB4 is
        // cleared so that it no longer acts as the first half.
        table.handlers[0xB3] = GBIHandlers::rdpHalf1;
        table.handlers[0xB2] = GBIHandlers::rdpHalf2;
        table.handlers[0xB4] = nullptr;
        break;
    case GBIFamily::F3DEX2:
    case GBIFamily::F3DZEX2:
    case GBIFamily::L3DEX2:
        setupF3DEX2ListFlow(table);
        setupF3DEX2(table, family);
        break;
    case GBIFamily::S2DEX2:
        setupF3DEX2ListFlow(table);
        setupS2DEX(table, family);
        break;
    // Any other family keeps just the common handlers.
    default:
        break;
    }
}

} // namespace QELD
