/*
 * Runs display lists and raw RDP buffers through the interpreter and checks the state they leave
 * behind. A test builds command words, places them in the rig's RDRAM, starts a run at their
 * address and then reads registers, workload data, page stamps or captured stderr. State lives in
 * the rig and carries over from one run to the next, and several tests rely on that to show that
 * an aborted task does not disturb its successor. Sentinel values stored through opcodes 0xB4
 * (rdpHalf1) and 0xB3 (rdpHalf2) show which commands were reached. A microcode table has to be
 * selected on the rig before a list is run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dl_kit.h"

namespace {

using namespace QELD;
using namespace QELD::test;

// Returns what run printed to stderr, so it serves both to silence expected output and to compare
// messages exactly. GoogleTest allows one stderr capture at a time, so run must not call quietly
// itself, nor construct an F3DRig, whose constructor does.
std::string quietly(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

// Rig with the F3D table already selected. Whatever the selection prints is swallowed here, so it
// cannot mix with the messages a test captures later.
struct F3DRig : Rig {
    explicit F3DRig(uint32_t size = 1u << 20) : Rig(size) { quietly([this] { useF3D(); }); }
};

TEST(ListFlow, CallsReturnBranchesEndAndHalvesAreKept) {
    F3DRig rig;
    ListBuilder callee;
    callee.raw(0xB4000000, 0x11111111).end();
    rig.rdram.writeWords(0x20000, callee.words());
    ListBuilder tail;
    // The 0xDEAD command sits behind the end and must not run; if it did, it would replace the
    // 0x11111111 that the callee stored in rdpHalf1.
    tail.raw(0xB3000000, 0x22222222).end().raw(0xB4000000, 0xDEAD);
    rig.rdram.writeWords(0x30000, tail.words());
    ListBuilder list;
    // The call comes back, so the colour image is set afterwards. The branch does not, so 0xBAD is
    // not reached and the end of the tail closes the whole task.
    list.call(0x20000).setColorImage(0, 2, 320, 0x100000).branch(0x30000).raw(0xB4000000, 0xBAD);
    rig.run(0x10000, list);
    EXPECT_EQ(rig.state->rdpHalf1, 0x11111111u);
    EXPECT_EQ(rig.state->rdpHalf2, 0x22222222u);
    EXPECT_EQ(rig.state->rdp.colorImage.width, 320u);
    EXPECT_TRUE(rig.state->returnStack.empty());
    // The recorded address is where the task started, not the called or branched list that ran
    // last.
    EXPECT_EQ(rig.state->displayListAddress, 0x10000u);
    EXPECT_EQ(rig.state->displayListCounter, 1u);
}

TEST(ListFlow, SegmentedTargetsAndTheExtendedControlBranches) {
    F3DRig rig;
    rig.state->rsp.setSegment(6, 0x40000);
    ListBuilder target;
    target.raw(0xB4000000, 7).end();
    rig.rdram.writeWords(0x40100, target.words());
    ListBuilder list;
    // Segment 6 has base 0x40000, so 0x06000100 resolves to 0x40100. Control 3 acts as a call
    // here: rdpHalf2 becomes 9 only if the target's end returns to this list.
    list.control(3, 0x06000100).raw(0xB3000000, 9).end();
    rig.run(0x10000, list);
    EXPECT_EQ(rig.state->rdpHalf1, 7u);
    EXPECT_EQ(rig.state->rdpHalf2, 9u);
}

TEST(ListFlow, ATextureRectangleTakesThreeCommandsInAListAndTwoInARawBuffer) {
    F3DRig rig;
    ListBuilder list;
    list.textureRect(4, 8, 64, 32, 1, 0x20, 0x40, 0x400, 0x400).raw(0xB4000000, 0x55).end();
    rig.run(0x10000, list);
    // The halves are consumed, not run: the next RDPHALF_1 is the one after them.
    EXPECT_EQ(rig.state->rdpHalf1, 0x55u);
    EXPECT_EQ(rig.state->rdpHalf2, 0u);
    // Raw: the rectangle's second word, then a fill colour.
    rig.rdram.writeWords(0x50000, {0x24000000, 0, 0x00200040, 0x04000400, 0x37000000, 0xABCD});
    // The 24 bytes are a 16-byte rectangle followed by an 8-byte fill colour. Reading the
    // rectangle as three commands, as in a list, would swallow the fill colour.
    rig.runRaw(0x50000, 0, 24);
    EXPECT_EQ(rig.state->rdp.fillColors[0], 0xABCDu);
}

TEST(ListFlow, OpcodeZeroIsTheTableEntryWhileTheExtendedGBIIsOff) {
    F3DRig rig;
    ListBuilder list;
    // Setting the extended opcode to 0 means off, so opcode 0 keeps its ordinary table entry.
    // Control 0 still answers in that state by writing 1 to the given address.
    list.control(1, 0).control(0, 0x8000).end();
    rig.run(0x10000, list);
    EXPECT_EQ(rig.interpreter->extendedOpcode, 0);
    EXPECT_EQ(rig.rdram.word(0x8000), 1u);
    ListBuilder on;
    // Index 43 takes the scale in units of 1/1024, so 2048 gives 2.0. Index 60 is unknown and is
    // skipped, and control 2 then sets the opcode back to 0.
    on.control(1, 0x3A).extended(0x3A, 44, 1).extended(0x3A, 43, 2048).extended(0x3A, 60, 0).control(2, 0).end();
    rig.run(0x10000, on);
    EXPECT_TRUE(rig.state->extendedRDRAM);
    EXPECT_EQ(rig.state->extendedScale, 2.0f);
    EXPECT_EQ(rig.interpreter->extendedOpcode, 0);
}

TEST(ListFlow, PageStampsMarkTheFirstEightMebibytesOnly) {
    F3DRig rig(16u << 20);
    // Element 0 is the running counter, followed by one stamp per 256-byte page of the first 8
    // MiB: 1 + 32768 entries. A stamp for address 0x800000 would land at index 32769, one past the
    // end of the vector.
    std::vector<uint32_t> stamps(1 + (0x800000 >> 8));
    // Starting from 41 makes the next task's stamp 42, which cannot be confused with the zeros of
    // untouched pages.
    stamps[0] = 41;
    rig.state->pageStamps = stamps.data();
    ListBuilder list;
    list.branch(0x800000);
    rig.run(0x7FFF00, list);
    ListBuilder far;
    far.end();
    rig.run(0x800000, far);
    EXPECT_EQ(stamps[1 + (0x7FFF00 >> 8)], 42u);
    EXPECT_EQ(std::count(stamps.begin() + 1, stamps.end(), 42u), 1);
}

// A full sync counts as final only if the setup switch is on, no call is open and the end command
// follows directly. Each case changes one of the first two conditions and keeps the third.
TEST(FullSync, AtTheTopLevelBeforeEndItEndsTheList) {
    struct Case {
        const char* what;
        bool nested;
        bool switchOn;
        bool ended;
    };
    const Case cases[] = {
        {"top level", false, true, true},
        {"in a called list", true, true, false},
        {"switch off", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F3DRig rig;
        // The current setup is read, changed in one field and written back, so the rig's other
        // settings survive.
        StateSetup setup = rig.state->stateSetup();
        setup.endListAtFinalSync = c.switchOn;
        rig.state->setup(setup);
        std::vector<uint32_t> stamps(1 + (0x800000 >> 8));
        rig.state->pageStamps = stamps.data();
        // The full sync ends one page, its G_ENDDL starts the next.
        ListBuilder syncAndEnd;
        syncAndEnd.fullSync().end();
        const uint32_t at = c.nested ? 0x200F8 : 0x100F8;
        rig.rdram.writeWords(at, syncAndEnd.words());
        if (c.nested) {
            ListBuilder caller;
            caller.call(0x200F8).raw(0xB4000000, 5).end();
            rig.run(0x10000, caller);
            EXPECT_EQ(rig.state->rdpHalf1, 5u);
        } else {
            rig.runAt(0x100F8);
        }
        ASSERT_EQ(rig.spy.finalFlags.size(), 1u);
        EXPECT_EQ(rig.spy.finalFlags[0], c.ended);
        EXPECT_FALSE(rig.state->finalSync);
        // The DP interrupt is raised and checked once in each case, whether or not the sync was
        // the final one.
        EXPECT_EQ(rig.mi, MiInterruptDP);
        EXPECT_EQ(rig.interruptChecks, 1);
        // With at = 0x100F8 the end command lies at 0x10100, in page 0x101. A final sync stops the
        // list before that command is fetched, so the page stays unstamped; otherwise it gets
        // stamp 1, the first after a counter of 0.
        EXPECT_EQ(stamps[1 + ((at + 8) >> 8)], c.ended ? 0u : 1u);
    }
}

TEST(FullSync, TheSpySeesEveryCallAndTheWorkloadsAreNotNumberedWithoutAQueue) {
    F3DRig rig;
    ListBuilder list;
    // Only the third sync stands directly before the end. The first is followed by a no-op and the
    // second by another sync, so both report false.
    list.fullSync().noOp().fullSync().fullSync().end();
    rig.run(0x10000, list);
    EXPECT_EQ(rig.spy.finalFlags, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(rig.state->lastWorkloadId(), 0u);
}

TEST(RawLists, ATriangleSplitOverThreeCallsIsDispatchedOnceWithItsVertices) {
    F3DRig rig;
    // Shaded, textured, z-buffered (id 0x0F): 22 words, 176 bytes.
    std::vector<uint32_t> w(44, 0);
    w[0] = 0x0F000000 | (2u << 16) | (1u << 19) | uint32_t(40 * 4);  // tile 2, level 1, YL 40
    w[1] = (uint32_t(20 * 4) << 16) | uint32_t(10 * 4);              // YM 20, YH 10
    w[2] = 30u << 16;                                                 // XL 30
    w[4] = 10u << 16;                                                 // XH 10
    w[5] = 1u << 15;                                                  // DxHDy 0.5
    // Shade: R 100, G 50 at the top, DrDe 2, DgDx 1.
    w[8] = (100u << 16) | 50u;
    w[10] = 0;                     // DrDx 0
    w[10] = (0u << 16) | 1u;       // DgDx 1
    w[16] = (2u << 16) | 0u;       // DrDe 2
    // Texture: S 64, T 32 (no perspective), DsDe 16.
    w[24] = (64u << 16) | 32u;
    w[32] = (16u << 16) | 0u;
    // Depth: Z 2^30, DzDe 2^20.
    w[40] = 1u << 30;
    w[42] = 1u << 20;
    rig.rdram.writeWords(0x60000, w);
    int dispatched = 0;
    // The handler is a lambda without captures, so it can reach the local count only through a
    // static pointer. The pointer is set anew on each run of the test.
    static int* counter;
    counter = &dispatched;
    GBI* table = rig.interpreter->gbiManager.getRDPInterpreter();
    table->handlers[0x0F] = [](State& s, const GBICommand*& c) {
        (*counter)++;
        GBIHandlers::rawTriangle(s, c);
    };
    // The first cut, at byte 50, falls inside an 8-byte command word, so the carry has to work on
    // bytes. After the second call 120 of 176 bytes are held and nothing has been dispatched; the
    // last 56 complete the triangle.
    rig.runRaw(0x60000, 0, 50);
    rig.runRaw(0x60000, 50, 120);
    EXPECT_EQ(dispatched, 0);
    EXPECT_EQ(rig.state->rdp.rawListCarry.collected, 120u);
    rig.runRaw(0x60000, 120, 176);
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(rig.state->rdp.rawListCarry.collected, 0u);
    EXPECT_EQ(rig.state->rdp.rawListCarry.missing, 0u);
    const std::vector<float>& p = rig.state->rdp.trianglePositions;
    const std::vector<float>& col = rig.state->rdp.triangleColors;
    const std::vector<float>& tc = rig.state->rdp.triangleTexcoords;
    // Three vertices of four floats. Depth is divided by 2^31, so 2^30 gives 0.5 and DzDe 2^20
    // adds 2^-11 a line: 30 lines to the second vertex, 10 to the third. Red follows the edge the
    // same way: 100 + 2 * 30 = 160 and 100 + 2 * 10 = 120. Green changes only across the span, 50
    // + 1 * 15 = 65.
    ASSERT_EQ(p.size(), 12u);
    // E = 10. First (XH, YH); second along the major edge at YL: 10 + 0.5 * 30; third (XL, YM).
    const float expectedPositions[12] = {10, 10, 0.5f, 1, 25, 40, 0.5f + 30 * 0x1p-11f, 1,
                                         30, 20, 0.5f + 10 * 0x1p-11f + 0, 1};
    // dx3 = 30 - (10 + 0.5 * 10) = 15.
    const float expectedColors[12] = {100 / 255.f, 50 / 255.f, 0, 0, 160 / 255.f, 50 / 255.f, 0, 0,
                                      120 / 255.f, 65 / 255.f, 0, 0};
    // Coordinates come out divided by 16: S is 64 / 16 = 4, then (64 + 16 * 30) / 16 = 34 and (64
    // + 16 * 10) / 16 = 14. T has no slope and stays at 32 / 16 = 2.
    const float expectedTexcoords[6] = {4, 2, 34, 2, 14, 2};
    for (int i = 0; i < 12; i++) {
        EXPECT_FLOAT_EQ(p[i], expectedPositions[i]) << i;
        EXPECT_FLOAT_EQ(col[i], expectedColors[i]) << i;
    }
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(tc[i], expectedTexcoords[i]) << i;
}

TEST(BadInput, AMicrocodeLoadThatFindsNoTableLeavesNoReturnAddressForTheNextTask) {
    Rig rig;
    quietly([&] { rig.useDescriptor("F3DEX 1.23"); });
    // The called list loads microcode from empty memory: no table is found and the task ends there.
    ListBuilder callee;
    callee.loadUCode(0xAF, 0xB4, 0x50000, 0x60000).end();
    rig.rdram.writeWords(0x20000, callee.words());
    ListBuilder caller;
    caller.call(0x20000).raw(0xB4000000, 99).end();
    quietly([&] { rig.run(0x10000, caller); });
    EXPECT_TRUE(rig.state->returnStack.empty());

    // The next task, with its microcode found again, ends at its own G_ENDDL instead of returning
    // into the caller above.
    quietly([&] { rig.loadUCode(0x1000, 0x3000); });
    ListBuilder next;
    next.raw(0xB4000000, 77).end();
    rig.run(0x30000, next);
    // With a stale return address, the end would resume after the earlier call and the caller's 99
    // would replace this 77.
    EXPECT_EQ(rig.state->rdpHalf1, 77u);
}

TEST(BadInput, AFrameStopsAddingGeometryAndLoadsAtItsLimitsWithOneMessage) {
    // The list alone takes more than 4 MiB at 8 bytes a command, so the 1 MiB used by other tests
    // would not hold it.
    Rig rig(16u << 20);
    quietly([&] { rig.useDescriptor("F3DEX 1.23"); });
    writeVertices(rig.rdram, 0x20000, std::vector<ConsoleVertex>(32));
    ListBuilder list;
    // 32 vertices a command, one command past the vertex limit; then two triangles a command, past
    // the triangle limit; then one texture load past the load limit.
    const uint32_t vertexCommands = uint32_t(State::kWorkloadVertexLimit / 32) + 1;
    for (uint32_t i = 0; i < vertexCommands; i++) list.exVertices(0, 32, 0x20000);
    for (uint64_t i = 0; i < State::kWorkloadTriangleLimit / 2 + 1; i++) list.exTriangles({0, 1, 2}, {2, 1, 0});
    list.raw(0xFD100000, 0x20000);  // a 16-bit texture image
    // 128 bytes of TMEM a load: inside the replay limit.
    for (uint64_t i = 0; i <= State::kWorkloadLoadLimit; i++) list.raw(0xF3000000, 0x07000000 | 0x0FC000);
    list.end();
    const std::string messages = quietly([&] { rig.run(0x100000, list); });
    const DrawData& data = rig.state->workload().drawData;
    EXPECT_EQ(data.transformIndices.size(), State::kWorkloadVertexLimit);
    EXPECT_EQ(data.triangleIndices.size(), 3 * State::kWorkloadTriangleLimit);
    EXPECT_EQ(data.loadOperations.size(), State::kWorkloadLoadLimit);
    // The exact comparison allows one line for the whole run, although vertices, triangles and
    // loads all pass their limits.
    EXPECT_EQ(messages,
              "Display list at 0x00100000: its frame holds more than 1048576 vertices or triangles; the rest are not "
              "drawn.\n");
    // The list went on to its end: a full sync still closes the frame.
    ListBuilder sync;
    sync.fullSync().end();
    quietly([&] { rig.run(0x30000, sync); });
    EXPECT_EQ(rig.spy.finalFlags.size(), 1u);
}

// Loads whose replays would write more TMEM than the workload's limit end the list there; the
// workload keeps the loads before it, and the next list of the frame ends at its first load.
TEST(BadInput, LoadsPastTheReplayLimitEndTheList) {
    Rig rig(1u << 20);
    quietly([&] { rig.useDescriptor("F3DEX 1.23"); });
    ListBuilder list;
    list.raw(0xFD100000, 0x20000).raw(0xF5100000, 0x07000000); // 16-bit texture image and tile 7
    // 1024 bytes a row, four rows: 4096 bytes of TMEM a load.
    const uint64_t whole = State::kWorkloadLoadBytesLimit / 4096;
    for (uint64_t i = 0; i <= whole; i++) list.raw(0xF4000000, 0x07000000 | 0x7FC00C);
    list.raw(0xB4000000, 77).end(); // RDPHALF_1
    const std::string messages = quietly([&] { rig.run(0x40000, list); });
    EXPECT_EQ(rig.state->workload().drawData.loadOperations.size(), whole);
    EXPECT_NE(rig.state->rdpHalf1, 77u);
    EXPECT_EQ(messages, "Display list at 0x00040000 ended: its frame's texture loads would write more than 16777216 "
                        "bytes of TMEM.\n");
    ListBuilder next;
    next.raw(0xF4000000, 0x07000000 | 0x7FC00C).raw(0xB4000000, 78).end();
    // The byte total belongs to the frame, not to the list. No full sync has closed the frame yet,
    // so this list's first load is already too much and 78 is not stored.
    EXPECT_NE(quietly([&] { rig.run(0x80000, next); }).find("would write more than"), std::string::npos);
    EXPECT_NE(rig.state->rdpHalf1, 78u);
    ListBuilder sync;
    sync.fullSync().end();
    quietly([&] { rig.run(0x30000, sync); });
    // The two refused loads are not added, so the total stays at 4096 * 4096 = 16777216.
    EXPECT_EQ(rig.state->replayedLoadBytes, whole * 4096);
}

TEST(BadInput, EachFaultEndsTheTaskWithOneMessageAndWritesNothingOutsideRDRAM) {
    struct Case {
        const char* what;
        std::function<void(F3DRig&)> run;
        const char* message;
    };
    const uint32_t size = 1u << 20;
    const Case cases[] = {
        {"into the guard page",
         [&](F3DRig& rig) {
             // Fills the last 64 bytes with eight no-ops and no end command, so the interpreter
             // walks straight off the end of RDRAM.
             for (uint32_t a = size - 64; a < size; a += 8) rig.rdram.writeWords(a, {0xC0000000, 0});
             rig.runAt(size - 64);
         },
         "Display list at 0x000FFFC0 ended: it runs outside RDRAM.\n"},
        {"a branch to itself",
         [](F3DRig& rig) {
             ListBuilder list;
             // The loop never grows the return stack, so only the command count can stop it.
             list.branch(0x10000);
             rig.run(0x10000, list);
         },
         "Display list at 0x00010000 ended: more than 16777216 commands.\n"},
        {"push-and-branch recursion",
         [](F3DRig& rig) {
             ListBuilder list;
             // Each pass pushes another return address, so the nesting limit of 64 is hit long
             // before the command limit.
             list.call(0x10000);
             rig.run(0x10000, list);
         },
         "Display list at 0x00010000 ended: calls nest deeper than 64.\n"},
        {"a branch at 512 MiB",
         [](F3DRig& rig) {
             rig.state->setExtendedRDRAM(true);
             ListBuilder list;
             // Counted from 0x80000000, the target is 0x20000000, or 512 MiB, far beyond the rig's
             // 1 MiB even with extended RDRAM on.
             list.branch(0xA0000000).end();
             rig.run(0x10000, list);
         },
         "Display list at 0x00010000 ended: a branch leaves RDRAM.\n"},
        {"sub-command 0 past the end",
         [](F3DRig& rig) {
             rig.state->rsp.setSegment(1, 0xFFFFFFF0);
             ListBuilder list;
             // This fault does not end the list. Both requests resolve to an address outside
             // RDRAM, yet one message is expected, and the 3 stored afterwards shows that the list
             // went on.
             list.control(0, 0x01000000).control(0, 0x01000000).raw(0xB4000000, 3).end();
             rig.run(0x10000, list);
             EXPECT_EQ(rig.state->rdpHalf1, 3u);
         },
         "Display list at 0x00010000: the extended GBI answer lies outside RDRAM.\n"},
        {"a rectangle cut by the end",
         [&](F3DRig& rig) {
             // A rectangle in a list needs 24 bytes, but only 16 are left: the command and its
             // first half. The second half would have to be read from beyond the end.
             rig.rdram.writeWords(size - 16, {0xE4000000, 0, 0xB4000000, 0});
             rig.runAt(size - 16);
         },
         "Display list at 0x000FFFF0 ended: a command runs past the end of RDRAM.\n"},
        {"a raw range past the end",
         [&](F3DRig& rig) {
             rig.rdram.writeWords(size - 8, {0x37000000, 0x1234});
             // The end pointer lies 4096 bytes past RDRAM. The range is clamped rather than
             // rejected, so the fill colour in the last 8 bytes still takes effect.
             rig.interpreter->processRDPLists(size - 8, rig.state->fromRDRAM(size - 8), rig.state->fromRDRAM(size + 4096));
             EXPECT_EQ(rig.state->rdp.fillColors[0], 0x1234u);
         },
         "RDP list at 0x000FFFF8 clamped to the end of RDRAM.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F3DRig rig(size);
        EXPECT_EQ(quietly([&] { c.run(rig); }), c.message);
        // This matters most after the recursion case, which stops with its return addresses still
        // pushed.
        EXPECT_TRUE(rig.state->returnStack.empty());
        // The next task runs normally.
        ListBuilder list;
        list.raw(0xB4000000, 77).end();
        EXPECT_EQ(quietly([&] { rig.run(0x20000, list); }), "");
        EXPECT_EQ(rig.state->rdpHalf1, 77u);
    }
}

} // namespace

namespace {

TEST(ExtendedGBI, CommandsDecodeIntoTheStateAndUnknownIndicesAreSkippedAsOneWord) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;   // after the opcode byte 0x3A is switched on
        std::function<void(const State&)> check;
    };
    // The opcode byte 0x3A goes in the top bits and the command index is OR-ed into the low ones;
    // the loop below enables that same opcode first.
    const uint32_t x = 0x3A000000;
    const Case cases[] = {
        {"scissor with origins", {x | 5, 1u | (1024u << 2) | (2048u << 14), 0x00040008, 0x00800100},
         [](const State& s) {
             // Left origin 1024 moves the left edge by the full image width in quarter pixels, 320
             // * 4 = 1280. With origin 2048 the right edge keeps its plain 128.
             EXPECT_EQ(s.rdp.scissors[0], FixedRect(4 + 1280, 8, 128, 256));
             EXPECT_EQ(s.rdp.scissorModes[0], 1);
             EXPECT_EQ(s.rdp.scissorLeftOrigins[0], 1024);
         }},
        {"rectangle alignment", {x | 6, 512u | (2048u << 12), 0xFFFC0002, 0x00030004},
         [](const State& s) {
             RectAlignment a;
             a.leftOrigin = 512;
             // Offsets are signed 16-bit halves, so 0xFFFC reads as -4.
             a.leftOffset = -4;
             a.topOffset = 2;
             a.rightOffset = 3;
             a.bottomOffset = 4;
             EXPECT_EQ(s.rdp.rectAlignment, a);
         }},
        {"scissor alignment with clamps", {x | 8, 2048u | (2048u << 12), 0, 0, 0x00000000, 0x01000080},
         [](const State& s) {
             EXPECT_EQ(s.rdp.scissorAlignment.maxX, 256);
             EXPECT_EQ(s.rdp.scissorAlignment.maxY, 128);
             EXPECT_EQ(s.rdp.scissorAlignment.minX, 0);
         }},
        {"overrides, scale and offsets", {x | 9, 50, x | 18, 1, x | 43, 512, x | 50, 0xFFF80010},
         [](const State& s) {
             EXPECT_EQ(s.refreshRateOverride, 50);
             EXPECT_EQ(s.copyToRAMOverride, 1);
             // The scale is 512 / 1024 = 0.5. The offsets are signed quarters: 0xFFF8 is -8,
             // giving -2.0, and 0x0010 is 16, giving 4.0.
             EXPECT_EQ(s.extendedScale, 0.5f);
             EXPECT_EQ(s.extendedOffsetX, -2.0f);
             EXPECT_EQ(s.extendedOffsetY, 4.0f);
         }},
        {"draw flags and rectangle flags", {x | 14, 1, x | 15, 3, x | 16, 1, x | 51, 2},
         [](const State& s) {
             // The three commands pass 1, 3 and 1, which together set four separate bits, hence
             // 0xF. Index 51 goes to its own field.
             EXPECT_EQ(s.rdp.extendedDrawFlags, 0xFu);
             EXPECT_EQ(s.rdp.rectFlags, 2);
         }},
        {"stack pushes and pops", {x | 27, 0, x | 23, 0, x | 23, 0, x | 24, 0, x | 31, 0},
         [](const State& s) {
             // Depths start at 1, so a single push gives 2, and so do two pushes followed by a
             // pop.
             EXPECT_EQ(s.rdp.combineDepth, 2);
             EXPECT_EQ(s.rdp.scissorDepth, 2);
             EXPECT_EQ(s.rdp.envDepth, 2);
         }},
        {"an index above 51", {x | 52, 0xB4000000, 0xB4000000, 9},
         [](const State& s) { EXPECT_EQ(s.rdpHalf1, 9u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F3DRig rig;
        // The scissor case needs this width of 320 to turn its origin into an offset, so the image
        // must be set before the list runs.
        rig.state->rdp.setColorImage(0, 2, 320, 0x100000);
        ListBuilder list;
        list.control(1, 0x3A);
        // Words go in as pairs, one 8-byte command each. In the unknown-index case the second word
        // of the skipped command looks like opcode 0xB4 but must not be run; the next pair then
        // stores 9.
        for (size_t i = 0; i < c.words.size(); i += 2) list.raw(c.words[i], c.words[i + 1]);
        list.end();
        rig.run(0x10000, list);
        c.check(*rig.state);
    }
}

} // namespace
