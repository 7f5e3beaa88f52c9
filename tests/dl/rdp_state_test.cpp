/*
 * Exercises the RDP state in two ways: through direct setter calls, and through commands packed
 * into a display list. In the first test a table row builds a new rig, clears the change mask,
 * acts and then checks, so no row sees what another left behind. Rows that look at the mask
 * compare it for equality, which catches an unwanted mark as well as a missing one. The second
 * test runs one list through the interpreter and reads the decoded fields back, so it covers bit
 * positions rather than setter arithmetic.
 */
#include <gtest/gtest.h>

#include "dl_kit.h"

namespace {

using namespace QELD;
using namespace QELD::test;

TEST(RDPState, EdgeCases) {
    struct Case {
        const char* what;
        std::function<void(State&)> act;
        std::function<void(const State&)> check;
    };
    const Case cases[] = {
        {"reset", [](State&) {},
         [](const State& s) {
             EXPECT_EQ(s.rdp.scissors[0], FixedRect(0, 0, 8192, 8192));
             for (int32_t depth : {s.rdp.combineDepth, s.rdp.envDepth, s.rdp.primDepth, s.rdp.primDepthDepth,
                                   s.rdp.blendDepth, s.rdp.fogDepth, s.rdp.fillDepth, s.rdp.scissorDepth})
                 EXPECT_EQ(depth, 1);
         }},
        {"a push at 16 does nothing",
         [](State& s) {
             // The stack starts at depth 1, so 15 pushes fill it and the last two must leave depth
             // and contents alone. The colour set next then lands in level 15.
             for (int i = 0; i < 17; i++) s.rdp.pushFillColor();
             s.rdp.setFillColor(5);
         },
         [](const State& s) {
             EXPECT_EQ(s.rdp.fillDepth, 16);
             EXPECT_EQ(s.rdp.fillColors[15], 5u);
             EXPECT_EQ(s.changeMask, 1u << ChangeFillColor);
         }},
        {"a pop at 1 marks nothing",
         [](State& s) {
             s.rdp.popScissor();
             s.rdp.popCombine();
         },
         [](const State& s) {
             EXPECT_EQ(s.rdp.scissorDepth, 1);
             EXPECT_EQ(s.changeMask, 0u);
         }},
        {"a pop after a push marks its kind and restores the level",
         [](State& s) {
             // The two LOD values have different divisors: 128 / 256 and 16 / 32 both give the 0.5
             // checked below.
             s.rdp.setPrimColor(128, 16, 0xFF000080);
             s.changeMask = 0;
             s.rdp.pushPrimColor();
             s.rdp.setPrimColor(0, 0, 0);
             // Clears the marks of the push and the set, so what remains in the mask comes from
             // the pop alone.
             s.changeMask = 0;
             s.rdp.popPrimColor();
         },
         [](const State& s) {
             EXPECT_EQ(s.rdp.primDepth, 1);
             EXPECT_EQ(s.changeMask, 1u << ChangePrimColor);
             EXPECT_EQ(s.rdp.primColors[0], (float4{1, 0, 0, 128 / 255.0f}));
             EXPECT_EQ(s.rdp.primLODs[0], (float4{0.5f, 0.5f, 0, 0}));
         }},
        {"a scissor with the default alignment",
         [](State& s) { s.rdp.setScissor(2, 0, 0, 4096, 4096); },
         [](const State& s) {
             EXPECT_EQ(s.rdp.scissors[0], FixedRect(0, 0, 4096, 4096));
             EXPECT_EQ(s.rdp.scissorModes[0], 2);
             EXPECT_EQ(s.changeMask, 1u << ChangeScissor);
         }},
        {"origin 1024 on a 320-wide image",
         [](State& s) {
             // The image width must be known before the scissor is set, because the origin is a
             // fraction of it: 1024 / 1024 x 320 pixels x 4 = 1280 quarter pixels.
             s.rdp.setColorImage(0, 2, 320, 0x100000);
             RectAlignment a;
             a.leftOrigin = 1024;
             a.maxY = 100;
             s.rdp.setScissorAlignment(a);
             s.rdp.setScissor(0, 0, 0, 4096, 4096);
         },
         [](const State& s) {
             // The left edge is moved by 1280, the right edge keeps its 4096, and maxY cuts the
             // bottom from 4096 to 100.
             EXPECT_EQ(s.rdp.scissors[0], FixedRect(1280, 0, 4096, 100));
             EXPECT_EQ(s.rdp.scissorLeftOrigins[0], 1024);
         }},
        {"bit 31 with extended addressing off",
         [](State& s) {
             s.rdp.setColorImage(0, 2, 320, 0x80400000);
             s.rdp.setDepthImage(0x81000000);
             s.rdp.setTextureImage(0, 2, 32, 0x00123456);
         },
         [](const State& s) {
             EXPECT_EQ(s.rdp.colorImage.address, 0x400000u);
             // Bits 24 and 31 are both dropped here, so 0x81000000 becomes 0. That equals the
             // address after reset, which is why the changed flag stays down.
             EXPECT_EQ(s.rdp.depthImageAddress, 0u);
             EXPECT_EQ(s.rdp.depthImageChanged, 0);
             EXPECT_EQ(s.rdp.textureImage.address, 0x123456u);
         }},
        {"bit 31 with extended addressing on",
         [](State& s) {
             s.setExtendedRDRAM(true);
             s.rdp.setColorImage(0, 2, 320, 0x80400000);
             s.rdp.setDepthImage(0x81000000);
         },
         [](const State& s) {
             EXPECT_EQ(s.rdp.colorImage.address, 0x00400000u);
             // Bit 24 now survives and bit 31 alone is removed, so the address differs from the
             // reset value and raises the flag.
             EXPECT_EQ(s.rdp.depthImageAddress, 0x01000000u);
             EXPECT_EQ(s.rdp.depthImageChanged, 1);
             EXPECT_EQ(s.rsp.fromSegmented(0x86000010), 0x86000010u);
             EXPECT_EQ(s.rsp.fromSegmentedMasked(0x86000013), 0x06000013u);
         }},
        {"segments without extended addressing",
         [](State& s) { s.rsp.setSegment(6, 0x00200000); },
         [](const State& s) {
             // The low four bits of the top byte pick the segment: 0x86 gives 6, and 0x00200000 +
             // 0x13 follows. The masked form also clears the low three bits, turning 0x13 into
             // 0x10.
             EXPECT_EQ(s.rsp.fromSegmented(0x86000013), 0x00200013u);
             EXPECT_EQ(s.rsp.fromSegmentedMasked(0x86000013), 0x00200010u);
         }},
        {"the same colour image leaves the flag",
         [](State& s) {
             s.rdp.setColorImage(0, 2, 320, 0x100000);
             // Lowers the flag raised by the first call, so a repeat with equal values can be seen
             // to leave it alone.
             s.rdp.colorImageChanged = 0;
             s.rdp.setColorImage(0, 2, 320, 0x100000);
         },
         [](const State& s) { EXPECT_EQ(s.rdp.colorImageChanged, 0); }},
        {"commandLengths", [](State&) {},
         [](const State& s) {
             // Lengths count 64-bit words: 4 for the edges, 8 for shade, 8 for texture and 2 for
             // depth make 22.
             EXPECT_EQ(s.rdp.commandLengths[0x0F], 22);
             EXPECT_EQ(s.rdp.commandLengths[0x08], 4);
             EXPECT_EQ(s.rdp.commandLengths[0x24], 2);
             // The table is indexed by the whole command byte. 0xE4 and 0x24 share their low six
             // bits but have different lengths, so masking the index would break this.
             EXPECT_EQ(s.rdp.commandLengths[0xE4], 1);
             EXPECT_EQ(s.rdp.commandLengths[0xCF], 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // Building the rig may leave marks, and the equality checks need a mask that starts at
        // zero.
        rig.state->changeMask = 0;
        c.act(*rig.state);
        c.check(*rig.state);
    }
}

TEST(RDPState, TheCommonCommandsDecodeTheirFields) {
    Rig rig;
    // Output written to stderr while the microcode is selected is swallowed; the capture has to be
    // ended by the matching call before the list runs.
    testing::internal::CaptureStderr();
    rig.useF3D();
    testing::internal::GetCapturedStderr();
    ListBuilder list;
    list.setTile(0xF5101000, 0x07094250)
        .raw(0xFA000510, 0x10203040)
        .raw(0xEC1FFFFF, 0xF8000000 | (3u << 18) | (4u << 9) | 5u)
        .raw(0xEA000000, 0x11223344)
        .raw(0xEB000000, 0x00005566)
        .raw(0xEE000000, 0x80011234)
        .raw(0xEF382C30, 0x00504240)
        .raw(0xFC127E03, 0xFFFFF7F8)
        .end();
    rig.run(0x10000, list);
    const RDP& rdp = rig.state->rdp;
    const TileDescriptor& t = rdp.tiles[7];
    EXPECT_EQ(t.fmt, 0);
    EXPECT_EQ(t.siz, 2);
    // The line field starts at bit 9 of the first word: 0x1000 >> 9 = 8.
    EXPECT_EQ(t.line, 8);
    EXPECT_EQ(t.tmem, 0);
    EXPECT_EQ(t.cms, 2);
    EXPECT_EQ(t.cmt, 2);
    EXPECT_EQ(t.masks, 5);
    EXPECT_EQ(t.maskt, 5);
    EXPECT_EQ(t.shifts, 0);
    EXPECT_EQ(rdp.primLODs[0].x, 0x10 / 256.0f);
    EXPECT_EQ(rdp.primLODs[0].y, 5 / 32.0f);
    EXPECT_EQ(rdp.convert[0], 0xFF);
    // This field straddles both words: four bits end the first and five begin the second. The
    // result is 511, so nine-bit values are kept without sign extension.
    EXPECT_EQ(rdp.convert[2], (0xF << 5) | 0x1F);
    EXPECT_EQ(rdp.convert[3], 3);
    EXPECT_EQ(rdp.convert[5], 5);
    // Red arrives in its own command, after green and blue, so neither command may overwrite the
    // channels of the other.
    EXPECT_EQ(rdp.keyCenter, (float4{0x55 / 255.0f, 0x11 / 255.0f, 0x33 / 255.0f, 0}));
    EXPECT_EQ(rdp.keyScale, (float4{0x66 / 255.0f, 0x22 / 255.0f, 0x44 / 255.0f, 0}));
    // The top bit of the upper half is masked off: 0x8001 becomes 1 before the division by 32768.
    EXPECT_EQ(rdp.primDepths[0].x, 1 / 32768.0f);
    EXPECT_EQ(rdp.otherModeH, 0x382C30u);
    EXPECT_EQ(rdp.otherModeL, 0x00504240u);
    // The second command word forms the high half; the first forms the low half with its command
    // byte still in place.
    EXPECT_EQ(rdp.combines[0], 0xFFFFF7F8FC127E03ull);
}

} // namespace
