// The renderer's own display-list commands.
#include <array>

#include "qeld/dl/gbi.h"
#include "qeld/dl/interpreter.h"
#include "qeld/dl/state.h"
#include "dl_internal.h"

namespace QELD::ExtendedGBI {

namespace {

// Runs the extended display-list commands through a table indexed by the low 24 bits of a
// command's first word. fillTable must run before dispatch has any effect, since empty entries are
// skipped. A handler gets the cursor by reference and leaves it on the last command it consumed;
// those that span several commands first check with takeCommands that the rest lie inside RDRAM.
// control is a separate entry that answers the program's query, sets or clears the extended
// opcode, and calls or branches to other lists.
std::array<GBIHandler, kCommandCount> table{};

// Sign-extends the low half: 0xFFFF becomes -1 and 0x7FFF stays 32767.
int32_t s16(uint32_t value) { return int16_t(value & 0xFFFF); }

// The four signed halves of a word pair: w0 high, w0 low, w1 high, w1 low.
struct Quad {
    int32_t a, b, c, d;
};
// A w0 of 0xFFFC0010 gives a = -4 and b = 16.
Quad quad(const GBICommand& command) {
    return {s16(command.w0 >> 16), s16(command.w0), s16(command.w1 >> 16), s16(command.w1)};
}

void textureRect(State& s, const GBICommand*& c) {
    // On failure takeCommands has already ended the list, so the handlers return without touching
    // the cursor or the state.
    if (!takeCommands(s, c, 2)) return;
    // The start is kept because the cursor moves on to the last of the three commands before their
    // words are read.
    const GBICommand* words = c;
    c += 2;
    const uint32_t w1 = words[0].w1;
    const Quad rect = quad(words[1]), tex = quad(words[2]);
    s.rdp.extendedTextureRect(uint8_t(bitField(w1, 0, 3)), uint16_t(bitField(w1, 3, 12)),
                              uint16_t(bitField(w1, 15, 12)), bitField(w1, 7, 1) != 0, rect.a, rect.b, rect.c, rect.d,
                              int16_t(tex.a), int16_t(tex.b), int16_t(tex.c), int16_t(tex.d));
}

void fillRect(State& s, const GBICommand*& c) {
    if (!takeCommands(s, c, 1)) return;
    // Read before the cursor moves: the settings are in the first command and the rectangle in the
    // second.
    const uint32_t w1 = c->w1;
    const Quad rect = quad(*++c);
    s.rdp.extendedFillRect(uint16_t(bitField(w1, 0, 12)), uint16_t(bitField(w1, 12, 12)), rect.a, rect.b, rect.c,
                           rect.d);
}

void setViewport(State& s, const GBICommand*& c) {
    if (!takeCommands(s, c, 1)) return;
    // The origin is taken in its own statement because the call below advances the cursor among
    // its arguments, whose order of evaluation is not fixed.
    const uint32_t origin = bitField(c->w1, 0, 12);
    s.rsp.setViewportAligned((++c)->w1, uint16_t(origin), 0, 0);
}

void setScissor(State& s, const GBICommand*& c) {
    if (!takeCommands(s, c, 1)) return;
    const uint32_t w1 = c->w1;
    const Quad rect = quad(*++c);
    RectAlignment alignment;
    // The two low bits hold the scissor mode, so the origins sit at bits 2-13 and 14-25 here,
    // unlike in alignmentOf. The offsets keep their defaults.
    alignment.leftOrigin = uint16_t(bitField(w1, 2, 12));
    alignment.rightOrigin = uint16_t(bitField(w1, 14, 12));
    s.rdp.setExtendedScissor(uint8_t(bitField(w1, 0, 2)), rect.a, rect.b, rect.c, rect.d, alignment);
}

// Origins at bits 0-11 and 12-23 of the first word, four offsets in the second.
RectAlignment alignmentOf(const GBICommand* c) {
    // Reads the command after c without moving the cursor, so the caller must have claimed at
    // least one more and must advance past it itself.
    RectAlignment alignment;
    alignment.leftOrigin = uint16_t(bitField(c[0].w1, 0, 12));
    alignment.rightOrigin = uint16_t(bitField(c[0].w1, 12, 12));
    const Quad offsets = quad(c[1]);
    alignment.leftOffset = offsets.a;
    alignment.topOffset = offsets.b;
    alignment.rightOffset = offsets.c;
    alignment.bottomOffset = offsets.d;
    return alignment;
}

void setRectAlignment(State& s, const GBICommand*& c) {
    if (!takeCommands(s, c, 1)) return;
    s.rdp.setRectAlignment(alignmentOf(c));
    // Advanced only after alignmentOf has read both commands relative to the cursor.
    c += 1;
}

void setViewportAlignment(State& s, const GBICommand*& c) {
    if (!takeCommands(s, c, 1)) return;
    const uint32_t origin = bitField(c->w1, 0, 12);
    const GBICommand& next = *++c;
    // Both offsets come from the first word of the second command; its w1 is not read.
    s.rsp.setViewportAlignment(uint16_t(origin), int16_t(next.w0 >> 16), int16_t(next.w0 & 0xFFFF));
}

void setScissorAlignment(State& s, const GBICommand*& c) {
    // Takes one command more than the rectangle alignment does: the third holds the limits minX,
    // minY, maxX and maxY.
    if (!takeCommands(s, c, 2)) return;
    RectAlignment alignment = alignmentOf(c);
    const Quad clamps = quad(c[2]);
    alignment.minX = clamps.a;
    alignment.minY = clamps.b;
    alignment.maxX = clamps.c;
    alignment.maxY = clamps.d;
    s.rdp.setScissorAlignment(alignment);
    c += 2;
}

// The second word: bit 0 push (replace when clear), bit 1 the projection stack, then the settings.
void pushTransformGroup(State& s, const GBICommand*& c, bool edit) {
    if (!takeCommands(s, c, 1)) return;
    const uint32_t id = c->w1;
    // The whole 26-bit field is passed on, including the two bits that are also split out. A value
    // of 3 pushes on the projection stack, and 2 replaces its top.
    const uint32_t fields = bitField((++c)->w0, 0, 26);
    s.rsp.pushTransformGroup(id, fields, uint8_t(fields & 1), uint8_t((fields >> 1) & 1), edit);
}
void pushTransformGroup(State& s, const GBICommand*& c) { pushTransformGroup(s, c, false); }
void editTransformGroup(State& s, const GBICommand*& c) { pushTransformGroup(s, c, true); }

void loadVertices(State& s, const GBICommand*& c) {
    if (!takeCommands(s, c, 1)) return;
    const uint32_t w1 = c->w1;
    s.rsp.loadExtendedVertices((++c)->w1, uint8_t(bitField(w1, 8, 8)), uint8_t(bitField(w1, 0, 8)));
}

void loadFloatMatrix(State& s, const GBICommand*& c) {
    if (!takeCommands(s, c, 1)) return;
    const uint32_t params = bitField(c->w1, 0, 8);
    const uint32_t address = (++c)->w1;
    // Flips the push bit for command families that encode it the other way round. With a
    // matrixPushBit of 1, params of 1 become 0; with 0 they pass unchanged.
    s.rsp.loadFloatMatrix(address, uint8_t(params ^ s.rsp.matrixPushBit));
}

void setSlot(State& s, const GBICommand*& c) {
    if (!takeCommands(s, c, 1)) return;
    const uint32_t w1 = c->w1;
    const GBICommand& next = *++c;
    // Bit 0 is a flag and bits 1-4 are the slot number, 0 to 15: a w1 of 7 gives true and slot 3.
    // The slot's value is the whole second command.
    s.rsp.setExtendedSlot(bitField(w1, 0, 1) != 0, uint8_t(bitField(w1, 1, 4)), next.w0, next.w1);
}

// Defines a handler for a command that fits in one word pair, so it neither checks for more
// commands nor moves the cursor. Calls without an argument leave w1 unused.
#define QELD_CALL(name, call)                                                                                          \
    void name(State& s, const GBICommand*& c) {                                                                        \
        [[maybe_unused]] const uint32_t w1 = c->w1;                                                                    \
        call;                                                                                                          \
    }
// Some arguments below are converted: setScale counts in 1/1024, so 2048 is 2.0; setOffsets takes
// signed quarters, so a half of 0xFFFC is -1.0; setNoN passes true when its bit is clear.
QELD_CALL(setU16Override, s.setExtendedU16Override(uint16_t(w1)))
QELD_CALL(beginVertexTest, s.rsp.beginVertexTest(uint8_t(w1)))
QELD_CALL(endVertexTest, s.rsp.endVertexTest())
QELD_CALL(popTransformGroup, s.rsp.popTransformGroup(uint8_t(w1), bitField(w1, 8, 1) != 0))
QELD_CALL(setDrawFlag0, s.rdp.setExtendedDrawFlag0(bitField(w1, 0, 1) != 0))
QELD_CALL(setDrawMode, s.rdp.setExtendedDrawMode(bitField(w1, 0, 2)))
QELD_CALL(setDrawFlag3, s.rdp.setExtendedDrawFlag3(bitField(w1, 0, 1) != 0))
QELD_CALL(setForceBranch, s.rsp.setForceBranch(bitField(w1, 0, 1) != 0))
QELD_CALL(setToggleOverride, s.setExtendedToggleOverride(bitField(w1, 0, 1) != 0))
QELD_CALL(pushViewport, s.rsp.pushViewport())
QELD_CALL(popViewport, s.rsp.popViewport())
QELD_CALL(pushScissor, s.rdp.pushScissor())
QELD_CALL(popScissor, s.rdp.popScissor())
QELD_CALL(pushOtherMode, s.rsp.pushOtherMode())
QELD_CALL(popOtherMode, s.rsp.popOtherMode())
QELD_CALL(pushCombine, s.rdp.pushCombine())
QELD_CALL(popCombine, s.rdp.popCombine())
QELD_CALL(pushProjection, s.rsp.pushProjection())
QELD_CALL(popProjection, s.rsp.popProjection())
QELD_CALL(pushEnvColor, s.rdp.pushEnvColor())
QELD_CALL(popEnvColor, s.rdp.popEnvColor())
QELD_CALL(pushBlendColor, s.rdp.pushBlendColor())
QELD_CALL(popBlendColor, s.rdp.popBlendColor())
QELD_CALL(pushFogColor, s.rdp.pushFogColor())
QELD_CALL(popFogColor, s.rdp.popFogColor())
QELD_CALL(pushFillColor, s.rdp.pushFillColor())
QELD_CALL(popFillColor, s.rdp.popFillColor())
QELD_CALL(pushPrimColor, s.rdp.pushPrimColor())
QELD_CALL(popPrimColor, s.rdp.popPrimColor())
QELD_CALL(pushGeometryMode, s.rsp.pushGeometryMode())
QELD_CALL(popGeometryMode, s.rsp.popGeometryMode())
QELD_CALL(setScale, s.setExtendedScale(float(bitField(w1, 0, 16)) / 1024.0f))
QELD_CALL(setExtendedRDRAM, s.setExtendedRDRAM(bitField(w1, 0, 1) != 0))
QELD_CALL(loadMatrix0, s.rsp.loadExtendedMatrix0(w1))
QELD_CALL(loadMatrix1, s.rsp.loadExtendedMatrix1(w1))
QELD_CALL(setNoN, s.rsp.setNoN(bitField(w1, 0, 1) == 0))
QELD_CALL(setOffsets, s.setExtendedOffsets(float(s16(w1 >> 16)) * 0.25f, float(s16(w1)) * 0.25f))
QELD_CALL(setRectFlags, s.rdp.setRectFlags(uint8_t(bitField(w1, 0, 2))))
#undef QELD_CALL

void noOp(State&, const GBICommand*&) {}

} // namespace

void fillTable() {
    // The position in this list is the command number that display lists use: textureRect is 2 and
    // fillRect is 3. A new handler belongs at the end, because inserting one would renumber those
    // after it.
    table = {noOp,
             noOp,
             textureRect,
             fillRect,
             setViewport,
             setScissor,
             setRectAlignment,
             setViewportAlignment,
             setScissorAlignment,
             setU16Override,
             beginVertexTest,
             endVertexTest,
             pushTransformGroup,
             popTransformGroup,
             setDrawFlag0,
             setDrawMode,
             setDrawFlag3,
             setForceBranch,
             setToggleOverride,
             editTransformGroup,
             loadVertices,
             pushViewport,
             popViewport,
             pushScissor,
             popScissor,
             pushOtherMode,
             popOtherMode,
             pushCombine,
             popCombine,
             pushProjection,
             popProjection,
             pushEnvColor,
             popEnvColor,
             pushBlendColor,
             popBlendColor,
             pushFogColor,
             popFogColor,
             pushFillColor,
             popFillColor,
             pushPrimColor,
             popPrimColor,
             pushGeometryMode,
             popGeometryMode,
             setScale,
             setExtendedRDRAM,
             loadMatrix0,
             loadMatrix1,
             setNoN,
             loadFloatMatrix,
             setSlot,
             setOffsets,
             setRectFlags};
}

void dispatch(State& state, const GBICommand*& cursor) {
    const uint32_t index = cursor->w0 & 0xFFFFFF;
    // An unknown number does nothing and leaves the cursor in place, so the list carries on with
    // the next command.
    if (index < kCommandCount && table[index] != nullptr) table[index](state, cursor);
}

void control(State& state, const GBICommand*& cursor) {
    // A command without the magic value is treated as a no-op.
    if ((cursor->w0 & 0xFFFFFF) != kControlMagic) return;
    // The top four bits of w1 choose the operation and the lower 28 are its argument: 0x10000064
    // is operation 1 with opcode 0x64.
    const uint32_t argument = cursor->w1 & 0x0FFFFFFF;
    switch (cursor->w1 >> 28) {
    case 0: {
        // One aligned word, inside RDRAM only.
        const uint32_t address = state.rsp.fromSegmentedMasked(argument);
        // A rejected address costs the program its answer, but the list continues. The alignment
        // test matters because the store below is a single 32-bit write.
        if ((address & 3) != 0 || !state.inRDRAM(address, 4)) {
            state.reportOnce("Display list at 0x%08X: the extended GBI answer lies outside RDRAM.\n",
                             state.displayListAddress);
            return;
        }
        *reinterpret_cast<uint32_t*>(state.fromRDRAM(address)) = 1;
        break;
    }
    case 1:
        state.setExtendedOpcode(uint8_t(argument & 0xFF));
        break;
    case 2:
        state.clearExtendedOpcode();
        break;
    case 3:
        // The return address is pushed before branchTo replaces the cursor. If it can't be pushed,
        // the null cursor ends the list instead of entering one that couldn't return.
        if (!state.pushReturnAddress(cursor)) {
            cursor = nullptr;
            return;
        }
        branchTo(state, cursor, state.rsp.fromSegmentedMasked(argument));
        break;
    // A plain branch: nothing is pushed, so the target list doesn't come back here.
    case 4:
        branchTo(state, cursor, state.rsp.fromSegmentedMasked(argument));
        break;
    default:
        break;
    }
}

} // namespace QELD::ExtendedGBI
