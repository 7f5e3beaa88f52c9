// The F3D family's commands, its three variants, and the renderer commands that reach the RSP.
#include <gtest/gtest.h>

#include <cstring>

#include "dl_kit.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// The regions must not overlap: the largest vertex load here is 16 vertices of 16 bytes, 0x100
// bytes, well below the 0x1000 between kVertices and kData.
constexpr uint32_t kList = 0x10000, kVertices = 0x20000, kData = 0x21000;

TEST(F3DCommands, MoveWordAndMoveMemoryDecodeTheirIndices) {
    Rig rig;
    rig.useF3D();
    RSP& rsp = rig.state->rsp;
    // The reset hook of a task's F3D microcode.
    EXPECT_EQ(rsp.lookAt[0][1], 1.0f);
    EXPECT_EQ(rsp.lookAt[1][0], 1.0f);
    EXPECT_EQ(rsp.fogMultiplier, 256.0f);
    writeLight(rig.rdram, kData, {1, 2, 3}, {4, 5, 6});
    const float forced[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}};
    writeFixedMatrix(rig.rdram, kData + 0x40, forced);
    // One list holds all the commands, so each writes a different register or slot and can be
    // checked at the end. The matrix load at 0x9E swallows the next three commands, so the fourth
    // 0xFB has to be the one that sets the environment colour; if it were swallowed too, the
    // colour would not become 4.
    rig.run(kList, ListBuilder()
                       .moveWord(0x02, 0, 0x80000040)
                       .moveWord(0x06, 3 * 4, 0x00123400)
                       .moveWord(0x08, 0, 0x0100FF00)
                       .moveWord(0x04, 12, 0xFFFE)
                       .moveWord(0x0A, 3 << 5, 0xAABBCC00)
                       .light(2, kData)
                       .moveMemory(0x87, kData)
                       .texture(3, 2, 1, 0x8000, 0x4000)
                       .raw(0xBA000000 | (20u << 8) | 2, 0x00200000)
                       .moveMemory(0x9E, kData + 0x40)
                       .raw(0xFB000000, 1)
                       .raw(0xFB000000, 2)
                       .raw(0xFB000000, 3)
                       .raw(0xFB000000, 4)
                       .raw(0xBD000000, 1)
                       .end());
    // The word carries (n + 1) * 32 under its top bit: 0x40 / 32 - 1 = 1.
    EXPECT_EQ(rsp.lightCount, 1u);
    EXPECT_EQ(rsp.segments[3], 0x00123400u);
    // The fog word packs two signed halves: 0x0100 is the multiplier 256 and 0xFF00 the offset
    // -256.
    EXPECT_EQ(rsp.fogMultiplier, 256.0f);
    EXPECT_EQ(rsp.fogOffset, -256.0f);
    // Byte offset 12 selects entry 1, and 0xFFFE is read as a signed 16-bit value.
    EXPECT_EQ(rsp.clipRatios[1], -2);
    uint32_t color;
    std::memcpy(&color, rsp.lights[3], 4);
    // Offset 3 << 5 is 96 bytes; at 32 bytes a light, that is the colour word of light 3.
    EXPECT_EQ(color, 0xAABBCC00u);
    EXPECT_EQ(std::memcmp(rsp.lights[2], rig.rdram.data() + kData, 16), 0);
    // An odd move-memory index falls outside the table.
    EXPECT_EQ(rsp.lights[0][0], 0);
    EXPECT_EQ(rsp.textureTile, 3);
    // The command carries the highest level, 2, and the RSP stores the number of levels, 3.
    EXPECT_EQ(rsp.textureLevels, 3);
    EXPECT_EQ(rsp.textureScaleS, 0x8000);
    // Shift 20 and length 2 address bits 20 and 21 of the high word. The RSP's stack entry and the
    // RDP's register must both follow.
    EXPECT_EQ(rsp.otherModeStack[0][1] & 0x00300000u, 0x00200000u);
    EXPECT_EQ(rig.state->rdp.otherModeH & 0x00300000u, 0x00200000u);
    EXPECT_EQ(rsp.modelViewProjection[0][0], 2.0f);
    // The forced matrix took the three commands after it.
    EXPECT_EQ(rig.state->rdp.envColors[0].w, 4.0f / 255.0f);
}

TEST(F3DCommands, PopMatrixPopsTheModelViewOnly) {
    Rig rig;
    rig.useF3D();
    const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    writeFixedMatrix(rig.rdram, kData, m);
    // Parameter 0x04 pushes, so two matrices take the depth from 1 to 3. The pop with argument 1
    // does not name the model view and leaves it there.
    rig.run(kList, ListBuilder().matrix(kData, 0x04).matrix(kData, 0x04).raw(0xBD000000, 1).end());
    EXPECT_EQ(rig.state->rsp.modelViewDepth, 3);
    // The stack survives between runs, so this pop starts from depth 3.
    rig.run(kList, ListBuilder().raw(0xBD000000, 0).end());
    EXPECT_EQ(rig.state->rsp.modelViewDepth, 2);
}

// All vertices are identical because only the indices matter. The result numbers the vertices in
// the draw data, not the RSP slots the commands name.
std::vector<uint32_t> trianglesOf(Rig& rig, const ListBuilder& list) {
    writeVertices(rig.rdram, kVertices, std::vector<ConsoleVertex>(16, ConsoleVertex{1, 1, 1}));
    rig.run(kList, list);
    return rig.state->workload().drawData.triangleIndices;
}

TEST(F3DVariants, FourTrianglesTwoTrianglesAndColourTableVertices) {
    {
        Rig rig;
        rig.useDescriptor("SW Version: 2.0G, 09-30-96 (F3DTri4)");
        // In tri4(0x3, 0x21), w1's low byte gives corners 1 and 2 and w0's low nibble gives 3. The
        // second command has w1 = 0, so its first two corners coincide and it adds no triangle.
        ASSERT_EQ(rig.interpreter->currentGBI->family, 3u);
        // Only the low byte of w1 is non-zero: one triangle (1, 2, 3).
        EXPECT_EQ(trianglesOf(rig, ListBuilder().vertices(0, 8, kVertices).tri4(0x3, 0x21).tri4(0x5, 0).end()),
                  (std::vector<uint32_t>{1, 2, 3}));
    }
    {
        Rig rig;
        rig.useDescriptor("SW Version: 2.0D, 04-01-96 (F3DIndex5)");
        // Slots 4 to 7 become vertices 0 to 3, so {7, 6, 5} turns into 3, 2, 1. The single
        // triangle's 20, 25, 30 divide by 5 to slots 4, 5, 6, which are vertices 0, 1, 2.
        EXPECT_EQ(trianglesOf(rig, ListBuilder().index5Vertices(4, 4, kVertices).index5Triangles({4, 5, 6}, {7, 6, 5})
                                       .raw(0xBF000000, 20 << 16 | 25 << 8 | 30).end()),
                  (std::vector<uint32_t>{0, 1, 2, 3, 2, 1, 0, 1, 2}));
    }
    {
        Rig rig;
        rig.useDescriptor("SW Version: Unknown (F3DTri4ColorTable)");
        // 12-byte vertices; colour offsets 4 and 0 into the table at kData.
        rig.rdram.writeWords(kVertices, {0x00010002, 0x00030004, 0x00200040, 0x00050006, 0x00070000, 0x00000000});
        rig.rdram.writeWords(kData, {0x11223344, 0x55667788});
        // Opcode 0x07 sets the colour table first, so the vertex load can look its colours up. The
        // count field holds count - 1, so 1 << 20 loads two vertices.
        rig.run(kList, ListBuilder().raw(0x07000000, kData).raw(0x04000000 | (1u << 20), kVertices).end());
        const DrawData& d = rig.state->workload().drawData;
        ASSERT_EQ(d.positions.size(), 2u);
        EXPECT_EQ(d.positions[0], (float3{1, 2, 3}));
        // Vertex 0 has offset 4, the word 0x55667788, whose top byte is red; vertex 1 has offset
        // 0, where 0x11223344 ends in alpha 0x44.
        EXPECT_EQ(d.colors[0].v[0], 0x55);
        EXPECT_EQ(d.colors[1].v[3], 0x44);
        EXPECT_EQ(d.positions[1], (float3{5, 6, 7}));
    }
}

TEST(ExtendedCommands, StackViewportMatrixAndVertexCommandsReachTheRSP) {
    Rig rig;
    rig.useF3D();
    RSP& rsp = rig.state->rsp;
    writeViewport(rig.rdram, kData, {40, 40, 0, 0}, {400, 400, 0, 0});
    float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    std::vector<uint32_t> words(16);
    // This matrix is read as host floats, not in the console's fixed-point format, so its bits are
    // copied unchanged.
    std::memcpy(words.data(), m, sizeof(m));
    rig.rdram.writeWords(kData + 0x100, words);
    // A 24-byte vertex moved from (1, 2, 3) to (4, 6, 8).
    rig.rdram.writeWords(kVertices, {0x00040006, 0x00080000, 0, 0xFF, 0x00010002, 0x00030000});
    // The control command comes first because it chooses 0xD0 as the extended opcode. Commands 7,
    // 4 and 20 take the following raw pair as their operands. 21/22, 25/26, 41/42 and 29/30 are
    // push and pop pairs around a change, so each stack must end at depth 1 with the change gone.
    ListBuilder list;
    list.control(1, 0xD0)
        .extended(0xD0, 7, 0x400).raw(0x00080000, 0)  // alignment: origin 0x400, x offset 8
        .viewport(kData)
        .extended(0xD0, 21, 0).extended(0xD0, 4, 0x800).raw(0, kData).extended(0xD0, 22, 0)
        .extended(0xD0, 25, 0).raw(0xB9000000 | (3u << 8) | 1, 0x8).extended(0xD0, 26, 0)
        .extended(0xD0, 41, 0).setGeometryMode(0x4).extended(0xD0, 42, 0)
        .extended(0xD0, 29, 0).extended(0xD0, 30, 0)
        .extended(0xD0, 45, kData + 0x100)
        .extended(0xD0, 17, 1)
        .extended(0xD0, 20, 1u << 8).raw(0, kVertices)
        .end();
    rig.run(kList, list);
    // The pushed viewport was replaced and popped: the aligned one of the plain command is back.
    EXPECT_EQ(rsp.viewportOrigins[0], 0x400);
    // The origin moves the x translation through anchorX, then the offset of 8 quarter pixels is
    // added; dividing by 4 gives pixels.
    EXPECT_EQ(rsp.viewportStack[0].translate[0], float(rig.state->rdp.anchorX(400, 0x400) + 8) / 4.0f);
    EXPECT_EQ(rsp.viewportDepth, 1);
    EXPECT_EQ(rsp.otherModeDepth, 1);
    // Bit 0x8 was set between the push and the pop, so finding it here would mean the pop did not
    // restore the old word.
    EXPECT_EQ(rsp.otherModeStack[0][0] & 0x8u, 0u);
    EXPECT_EQ(rsp.geometryModeDepth, 1);
    EXPECT_EQ(rsp.geometryMode() & 0x4u, 0u);
    EXPECT_EQ(rsp.projectionDepth, 1);
    EXPECT_EQ(rsp.extendedProduct[0][0], 2.0f);
    // The inverse of a scale by 2, kept alongside the product.
    EXPECT_EQ(rsp.extendedMatrix0Inverse[1][1], 0.5f);
    EXPECT_EQ(rsp.forceBranch, 1);
    const DrawData& d = rig.state->workload().drawData;
    ASSERT_EQ(d.motion.size(), 1u);
    // Motion is the new position minus the old one: (4, 6, 8) - (1, 2, 3).
    EXPECT_EQ(d.motion[0], (float3{3, 4, 5}));
    EXPECT_EQ(d.positions[0], (float3{4, 6, 8}));
    // The branch is taken because of the force flag set by command 17.
    EXPECT_TRUE(rsp.branchLessZ(0, 0));
}

} // namespace
