// The F3DEX family, the F3DEX2 table and the F3DZEX2 and L3DEX2 tables built on it.
#include <gtest/gtest.h>

#include <cstring>

#include "dl_kit.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// Runs short display lists through the interpreter under named microcode descriptors and checks
// what the handlers leave in the RSP, the RDP and the workload. A test sets up a rig, picks its
// command table by descriptor name or through a microcode database, writes vertices, lights or
// matrices to RDRAM at the fixed addresses, and runs a list from kList. The commands refer to that
// data by address, so it has to be in RDRAM before the run. A rig keeps its state from one run to
// the next, and several tests rely on this to see what a second list adds or leaves alone.
constexpr uint32_t kList = 0x10000, kTarget = 0x18000, kVertices = 0x20000, kData = 0x21000;

// Element [0][0] is enough to tell the matrices apart in the checks: 2 for kDouble, 1 for
// kIdentity, and 0 where nothing was computed.
const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
const float kDouble[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};

// Vertex i sits at (10 * i, i, 0), so a loaded position names its vertex: x = 30 can only be
// vertex 3.
std::vector<ConsoleVertex> sixteenVertices() {
    std::vector<ConsoleVertex> v;
    for (int16_t i = 0; i < 16; i++) v.push_back(ConsoleVertex{int16_t(i * 10), int16_t(i), 0});
    return v;
}

// The workload vertex numbers of the triangles drawn.
std::vector<uint32_t> trianglesOf(const char* descriptorName, const ListBuilder& list) {
    // A rig of its own for each call starts the workload's vertex numbers at 0 again, which the
    // expected lists count on. The indices are returned by value because the rig ends with the
    // call.
    Rig rig;
    rig.useDescriptor(descriptorName);
    writeVertices(rig.rdram, kVertices, sixteenVertices());
    rig.run(kList, list);
    return rig.state->workload().drawData.triangleIndices;
}

TEST(F3DEXCommands, VerticesAndTrianglesUseSlotsTimesTwo) {
    // Used by the F3DEX2 list, which loads its vertices from slot 0, so slot and vertex numbers
    // are equal there. The last command passes b before a, which shows that the order of the two
    // triangles is kept.
    const uint32_t a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    // Used by the F3DEX list, whose load begins at slot 4: c becomes vertices 0, 1, 2 and d
    // becomes 3, 4, 5. The quad 4, 5, 6, 7 splits along its first corner into 0, 1, 2 and 0, 2, 3.
    const uint32_t c[3] = {4, 5, 6}, d[3] = {7, 8, 9};
    // Slots 4-11 hold workload vertices 0-7.
    EXPECT_EQ(trianglesOf("F3DEX 1.23", ListBuilder()
                                            .exVertices(4, 8, kVertices)
                                            .exTriangle(4, 5, 6)
                                            .exTriangles(c, d)
                                            .exQuad(4, 5, 6, 7)
                                            .end()),
              (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 3, 4, 5, 0, 1, 2, 0, 2, 3}));
    // The F3DEX2 triangle commands: G_TRI1 in w0, G_TRI2 and G_QUAD in both words.
    EXPECT_EQ(trianglesOf("F3DEX2.fifo 2.08", ListBuilder()
                                                  .ex2Vertices(0, 8, kVertices)
                                                  .ex2Triangle(1, 2, 3)
                                                  .ex2Triangles(0x06, a, b)
                                                  .ex2Triangles(0x07, b, a)
                                                  .ex2End()),
              (std::vector<uint32_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6, 1, 2, 3}));
}

// The command gives the count and the slot after the last one, so the first slot is end - n: 10 -
// 4 = 6.
TEST(F3DEX2Commands, VerticesLoadTheSlotsBelowTheEnd) {
    Rig rig;
    rig.useDescriptor("F3DEX2.fifo 2.08");
    writeVertices(rig.rdram, kVertices, sixteenVertices());
    // n = 4, end = 10: slots 6-9.
    rig.run(kList, ListBuilder().raw(0x01000000 | 4u << 12 | 10u << 1, kVertices).ex2End());
    const RSP& rsp = rig.state->rsp;
    for (uint32_t slot = 6; slot < 10; slot++) EXPECT_EQ(rsp.vertexIndices[slot], slot - 6) << slot;
    EXPECT_EQ(rig.state->workload().drawData.positions.size(), 4u);
    EXPECT_EQ(rig.state->workload().drawData.positions[3].x, 30.0f);
    // An end below the count loads nothing.
    rig.run(kList, ListBuilder().raw(0x01000000 | 4u << 12 | 3u << 1, kVertices).ex2End());
    // Still the four positions of the first run, as the workload carries over. With n = 4 and end
    // = 3 the first slot would be -1, and the whole load is dropped, not just the part below slot
    // 0.
    EXPECT_EQ(rig.state->workload().drawData.positions.size(), 4u);
}

// The length is a + 1 and the shift 31 - a - b, held at 0 or above. For a = 0, b = 27 that is one
// bit at shift 4, so clearing it turns 0xFFFFFFFF into 0xFFFFFFEF.
TEST(F3DEX2Commands, OtherModeLengthAndShiftFromTheirTwoBytes) {
    struct Case {
        uint32_t a, b, mode, data, expected;
    };
    const Case cases[] = {
        {1, 30, 0xFFFFFFFF, 0, 0xFFFFFFFC},  // length 2, shift 0
        {0, 27, 0xFFFFFFFF, 0, 0xFFFFFFEF},  // length 1, shift 4
        {5, 30, 0xFFFFFFFF, 0, 0xFFFFFFC0},  // a + b above 31: shift clamped to 0, length 6
        {255, 0, 0x12345678, 0x9, 0x9},      // length 256 clears the whole word
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.useDescriptor("F3DEX2.fifo 2.08");
        // Seeded directly, so the bits outside the field have a known value that the command must
        // keep.
        rig.state->rsp.otherModeStack[0][0] = c.mode;
        rig.run(kList, ListBuilder().ex2OtherModeL(c.a, c.b, c.data).ex2End());
        EXPECT_EQ(rig.state->rsp.otherModeStack[0][0], c.expected) << c.a << " " << c.b;
        // The RDP has its own copy of the word, which has to follow the one on the RSP's stack.
        EXPECT_EQ(rig.state->rdp.otherModeL, c.expected);
    }
}

TEST(F3DEX2Commands, SpecialOneRecomputesTheProductOnTheHBuildOnly) {
    for (const char* name : {"F3DEX2.fifo 2.08", "F3DEX2.NoN.fifo 2.08H"}) {
        Rig rig;
        rig.useDescriptor(name);
        writeFixedMatrix(rig.rdram, kData, kDouble);
        writeFixedMatrix(rig.rdram, kData + 0x40, kIdentity);
        // Load the model-view and the projection (push bit set: no push), then G_SPECIAL_1 with 2.
        rig.run(kList,
                ListBuilder().ex2Matrix(kData, 0x03).ex2Matrix(kData + 0x40, 0x07).raw(0xD5000002, 0).ex2End());
        // Neither the two loads nor the parameter 2 computes the product, on either build. A 2.0
        // after the next list can therefore only come from the parameter 1.
        EXPECT_EQ(rig.state->rsp.modelViewProjection[0][0], 0.0f) << name;
        rig.run(kList, ListBuilder().raw(0xD5000001, 0).ex2End());
        // Works as a test for the build because neither name has another capital H.
        const bool hBuild = std::strchr(name, 'H') != nullptr;
        EXPECT_EQ(rig.state->rsp.modelViewProjection[0][0], hBuild ? 2.0f : 0.0f) << name;
    }
}

// Offset 6 gives (6 >> 1) = 3, so light 6 / 3 - 2 = 0; offset 3 gives 1, so look-at 3 / 3 = 1.
// Offset 30 would be light 8, and is expected to change no slot. A -1 in the table means that no
// slot of that kind is written.
TEST(F3DEX2Commands, MoveMemoryTakesLightsAndLookAtsByOffset) {
    struct Case {
        uint32_t offset;
        int light, lookAt;
    };
    // ((o >> 1) AND 0xF) below 3 is a look-at (o / 3), else light (o AND 0x1F) / 3 - 2.
    const Case cases[] = {{6, 0, -1}, {3, -1, 1}, {0, -1, 0}, {9, 1, -1}, {27, 7, -1}, {30, -1, -1}};
    for (const Case& c : cases) {
        Rig rig;
        rig.useDescriptor("F3DEX2.fifo 2.08");
        writeLight(rig.rdram, kData, {10, 20, 30}, {0, 127, 0});
        rig.run(kList, ListBuilder().ex2MoveMemory(10, c.offset, kData).ex2End());
        const RSP& rsp = rig.state->rsp;
        for (int n = 0; n < int(RSP::kLights); n++) {
            // Both sides are truth values, so each slot is checked: the chosen one must hold the
            // red value 10 in byte 3, and the others must not.
            EXPECT_EQ(rsp.lights[n][3] == 10, n == c.light) << "offset " << c.offset << " light " << n;
        }
        for (int which = 0; which < 2; which++) {
            // The look-at direction (0, 127, 0) normalised.
            EXPECT_EQ(rsp.lookAt[which][1] > 0.99f, which == c.lookAt) << "offset " << c.offset;
        }
    }
}

TEST(F3DEX2Commands, TheMatrixPushBitIsInverted) {
    Rig rig;
    rig.useDescriptor("F3DEX2.fifo 2.08");
    writeFixedMatrix(rig.rdram, kData, kDouble);
    writeFixedMatrix(rig.rdram, kData + 0x40, kIdentity);
    // Load with bit 0 clear pushes, with it set does not.
    rig.run(kList, ListBuilder().ex2Matrix(kData, 0x02).ex2End());
    // Depth counts the matrices in use, so the top of the stack is at depth - 1, here index 1.
    EXPECT_EQ(rig.state->rsp.modelViewDepth, 2);
    EXPECT_EQ(rig.state->rsp.modelViewStack[1][0][0], 2.0f);
    rig.run(kList, ListBuilder().ex2Matrix(kData + 0x40, 0x03).ex2End());
    EXPECT_EQ(rig.state->rsp.modelViewDepth, 2);
    // The second load replaced the top in place: 2.0 became 1.0 at the same index.
    EXPECT_EQ(rig.state->rsp.modelViewStack[1][0][0], 1.0f);
    // G_POPMTX counts 64-byte matrices.
    rig.run(kList, ListBuilder().raw(0xD8380002, 64).ex2End());
    // The operand is in bytes: 64 / 64 = 1 matrix popped, which takes the depth from 2 to 1.
    EXPECT_EQ(rig.state->rsp.modelViewDepth, 1);
}

// Lights are 24 bytes apart here, so 3 * 24 is a count of three and offset 2 * 24 names light 2.
// The fog word splits into signed halves, 0x0200 = 512 and 0xFF00 = -256, and the clip value
// 0xFFFD reads as -3.
TEST(F3DEX2Commands, MoveWordIndices) {
    Rig rig;
    rig.useDescriptor("F3DEX2.fifo 2.08");
    rig.run(kList, ListBuilder()
                       .ex2MoveWord(2, 0, 3 * 24)
                       .ex2Segment(5, 0x00345600)
                       .ex2MoveWord(8, 0, 0x0200FF00)
                       .ex2MoveWord(4, 12, 0xFFFD)
                       .ex2MoveWord(10, 2 * 24, 0x11223300)
                       .ex2MoveWord(12, 0, 1)
                       .ex2End());
    const RSP& rsp = rig.state->rsp;
    EXPECT_EQ(rsp.lightCount, 3u);
    EXPECT_EQ(rsp.segments[5], 0x00345600u);
    EXPECT_EQ(rsp.fogMultiplier, 512.0f);
    EXPECT_EQ(rsp.fogOffset, -256.0f);
    EXPECT_EQ(rsp.clipRatios[1], -3);
    uint32_t color;
    std::memcpy(&color, rsp.lights[2], 4);
    EXPECT_EQ(color, 0x11223300u);
    // A non-zero word marks the product as up to date, and a zero marks it as due for computing,
    // as the next list shows.
    EXPECT_EQ(rsp.modelViewProjectionDirty, 0);
    rig.run(kList, ListBuilder().ex2MoveWord(12, 0, 0).ex2End());
    EXPECT_EQ(rig.state->rsp.modelViewProjectionDirty, 1);
}

// Two microcodes the database tells apart.
struct TwoUCodeRig : Rig {
    // The synthetic microcodes have to be in RDRAM before the rows are made, since the rows are
    // built from those bytes. Text and data each get a row per descriptor, and the rig starts on
    // the first microcode.
    TwoUCodeRig(const char* first, const char* second) {
        writeSyntheticUCode(rdram, 0x1000, 0x3000, 7);
        writeSyntheticUCode(rdram, 0x5000, 0x7000, 9);
        GBIDatabase database;
        database.textRows = {rowFromPrefix(rdram, 0x1000, 0x100, {descriptor(first)}),
                             rowFromPrefix(rdram, 0x5000, 0x100, {descriptor(second)})};
        database.dataRows = {rowFromPrefix(rdram, 0x3000, 0x100, {descriptor(first)}),
                             rowFromPrefix(rdram, 0x7000, 0x100, {descriptor(second)})};
        useDatabase(database, 0x1000, 0x3000);
    }
};

TEST(LoadUCode, SwitchesTablesMidListAndRunsHookOne) {
    TwoUCodeRig rig("F3DEX 1.23", "F3DEX2.fifo 2.08");
    EXPECT_EQ(rig.interpreter->currentGBI->family, uint32_t(GBIFamily::F3DEX));
    EXPECT_EQ(rig.state->rsp.clipRatios[0], 1);
    // 0xDB and 0xDF mean nothing to F3DEX; after the load they set a segment and end the list.
    rig.run(kList, ListBuilder()
                       .loadUCode(0xAF, 0xB4, 0x5000, 0x7000)
                       .ex2Segment(2, 0x00100000)
                       .ex2End()
                       .ex2Segment(3, 0x00200000));
    EXPECT_EQ(rig.interpreter->currentGBI->family, uint32_t(GBIFamily::F3DEX2));
    // No command in the list sets a clip ratio, so the change from 1 to 2 comes from the switch of
    // tables itself.
    EXPECT_EQ(rig.state->rsp.clipRatios[0], 2);
    EXPECT_EQ(rig.state->rsp.clipRatios[3], -2);
    EXPECT_EQ(rig.state->rsp.segments[2], 0x00100000u);
    // The segment command after the end must not run, so 0xDF was read with the new table.
    EXPECT_EQ(rig.state->rsp.segments[3], 0u);
    EXPECT_EQ(rig.state->rsp.matrixPushBit, 0x1u);
    // And back, with F3DEX2's own opcode.
    rig.run(kList, ListBuilder().loadUCode(0xDD, 0xE1, 0x1000, 0x3000).end());
    EXPECT_EQ(rig.interpreter->currentGBI->family, uint32_t(GBIFamily::F3DEX));
}

// The comparison is strict: w = 1 branches for the value 2 but not for 1, and depth 0 does not
// branch for the value 0. The forced cases reuse values that would not branch, so only the force
// can explain the jump.
TEST(Branches, DepthAndWBranchesJumpToTheHalfOneTarget) {
    enum Force { None, Enhancement, Extended };
    struct Case {
        const char* name;
        uint8_t opcode, half1;
        uint32_t value;
        Force force;
        bool taken;
    };
    // The vertex at slot 0 has clip w 1 and screen depth 0 under the identity. "Force Branch"
    // (the state's enhancement) or the extended GBI's switch takes every branch.
    const Case cases[] = {
        {"F3DZEX2.NoN.fifo 2.06H", 0x04, 0xE1, 2, None, true},
        {"F3DZEX2.NoN.fifo 2.06H", 0x04, 0xE1, 1, None, false},
        {"F3DZEX2.NoN.fifo 2.06H", 0x04, 0xE1, 1, Enhancement, true},
        {"F3DEX2.fifo 2.08", 0x04, 0xE1, 0x10000, None, true},
        {"F3DEX2.fifo 2.08", 0x04, 0xE1, 0, None, false},
        {"F3DEX2.fifo 2.08", 0x04, 0xE1, 0, Enhancement, true},
        {"F3DEX 1.23", 0xB0, 0xB4, 0x10000, None, true},
        {"F3DEX 1.23", 0xB0, 0xB4, 0, None, false},
        {"F3DEX 1.23", 0xB0, 0xB4, 0, Enhancement, true},
        {"F3DEX 1.23", 0xB0, 0xB4, 0, Extended, true},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.useDescriptor(c.name);
        EnhancementConfiguration enhancements;
        enhancements.f3dexForceBranch = c.force == Enhancement;
        rig.state->setEnhancementConfiguration(enhancements);
        rig.state->rsp.setForceBranch(c.force == Extended);
        // The opcode that carries the target address tells the two command sets apart, and with
        // them the encodings for matrices, vertices and list end.
        const bool ex2 = c.half1 == 0xE1;
        writeVertices(rig.rdram, kVertices, sixteenVertices());
        writeFixedMatrix(rig.rdram, kData, kIdentity);
        // The target writes 0x40 to segment 4 and ends. A branch does not come back, or the 0x80
        // after it in the calling list would overwrite this value.
        rig.rdram.writeWords(kTarget, ex2 ? ListBuilder().ex2Segment(4, 0x40).ex2End().words()
                                          : ListBuilder().segment(4, 0x40).end().words());
        ListBuilder list;
        if (ex2) {
            list.ex2Matrix(kData, 0x03).ex2Matrix(kData, 0x07).ex2Vertices(0, 1, kVertices);
        } else {
            list.matrix(kData, 0x02).matrix(kData, 0x03).exVertices(0, 1, kVertices);
        }
        list.branchZ(c.opcode, c.half1, 0, c.value, kTarget);
        if (ex2) {
            list.ex2Segment(4, 0x80).ex2End();
        } else {
            list.segment(4, 0x80).end();
        }
        rig.run(kList, list);
        EXPECT_EQ(rig.state->rsp.segments[4], c.taken ? 0x40u : 0x80u)
            << c.name << " " << c.value << " force " << c.force;
    }
}

TEST(L3DEX2Commands, LinesAreANoOpOfTheirOwn) {
    Rig rig;
    rig.useDescriptor("L3DEX2.fifo 2.08");
    const GBI* table = rig.interpreter->currentGBI;
    // The slot must hold a handler distinct from the shared no-op, although running it draws
    // nothing.
    ASSERT_NE(table->handlers[0x08], nullptr);
    EXPECT_NE(table->handlers[0x08], GBIHandlers::noOp);
    writeVertices(rig.rdram, kVertices, sixteenVertices());
    rig.run(kList, ListBuilder().ex2Vertices(0, 4, kVertices).raw(0x08000204, 0x00000006).ex2End());
    EXPECT_TRUE(rig.state->workload().drawData.triangleIndices.empty());
    EXPECT_EQ(rig.state->rsp.clipRatios[0], 2);
}

} // namespace
