// Scene library memory, display-list bundles and frame output.
#include "game_dl_kit.h"
#include "game_test_kit.h"
#include "sub16_support.h"

#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Runs game routines one at a time against planted memory and checks the words they write, the
// values they return and the calls they make to faked neighbours. A Kit plants a bundle and a view
// behind global pointers; a test then fills in the areas and fields its routine reads, calls it
// and reads the memory back. An area is a count, a capacity and a base, so a written command or
// viewport shows up both as a raised count and as an entry at base plus count times size. The last
// test chains three routines over one command area and hands the result to the interpreter.
constexpr uint32_t bundle_pointer = 0x801A888C;
constexpr uint32_t view_pointer = 0x801A8868;
constexpr uint32_t display_view_pointer = 0x801A886C;
constexpr uint32_t frame_index = 0x801A8840;
// The addresses above are globals the routines look up themselves. From here on they are blocks
// chosen for the tests, spaced at least 0x1000 apart so that no block runs into the next.
constexpr uint32_t bundle = 0x80300000;
constexpr uint32_t view = 0x80301000;
constexpr uint32_t owner = 0x80302000;
constexpr uint32_t commands = 0x80310000;
constexpr uint32_t viewports = 0x80311000;


// A new Kit per case keeps counts and fields from leaking between cases. Its constructor links the
// view to its owner at +0x88, but leaves all areas and the owner's fields for the test to plant.
struct Kit {
    Harness h;
    Kit() {
        h.rdram.write_words(bundle_pointer, {bundle});
        h.rdram.write_words(view_pointer, {view});
        h.rdram.write_words(view + 0x88, {owner});
    }
    // Writes three consecutive words. Count and capacity are signed here so that a test can plant
    // a negative count.
    void area(uint32_t offset, int32_t count, int32_t capacity, uint32_t base) {
        h.rdram.write_words(bundle + offset, {static_cast<uint32_t>(count), static_cast<uint32_t>(capacity), base});
    }
    int32_t count(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(bundle + offset)); }
};

} // namespace

// A reservation returns base + size * count and then raises the count by one. With size 72 and
// count 4 that is 0x80340000 + 288 = 0x80340120, and the count becomes 5.
TEST(Group16_111, EachReservationHandsOutTheNextEntryOfItsArea) {
    struct Case {
        velkor_func_t* func;
        uint32_t area, size, message;
    };
    // Each row gives the offset of the area in the bundle, the size of one entry in bytes and the
    // message address passed on when the area is full.
    const Case cases[] = {{func_8019B304, 0x00, 16, 0x801B8EA0},
                          {func_8019B278, 0x0C, 64, 0x801B8E8C},
                          {func_8019B1E4, 0x18, 72, 0x801B8E78},
                          {func_8019B158, 0x24, 8, 0x801B8E64},
                          {func_8019B390, 0x34, 16, 0x801B8EB4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        // count 4 of 5 gives entry 4; 5 of 5, 6 of 5 and 0 of 0 are full.
        struct State {
            int32_t count, capacity;
            bool full;
        };
        // The state -1 of 0 shows that the comparison is signed: as an unsigned number the count
        // would be huge and the area full. The entry then lies one size below the base and the
        // count becomes 0.
        for (const State& s : {State{4, 5, false}, State{0, 1, false}, State{5, 5, true}, State{6, 5, true},
                               State{0, 0, true}, State{-1, 0, false}}) {
            SCOPED_TRACE(::testing::Message() << s.count << " of " << s.capacity);
            Kit k;
            // All five areas first get another count and a base of their own, so a routine that
            // used the wrong area would return a different address or change the wrong count.
            for (uint32_t a : {0x00u, 0x0Cu, 0x18u, 0x24u, 0x34u}) k.area(a, 2, 3, 0x80320000 + a);
            k.area(c.area, s.count, s.capacity, 0x80340000);
            // Both fakes append to the same string, which shows that the report comes before the
            // stop and not just that both were called.
            std::string order;
            Fake<fn::func_8019B0D0> report{[&](uint8_t*, velkor_context*) { order += "report "; }};
            Fake<fn::func_8018D298> stop{[&](uint8_t*, velkor_context*) { order += "stop "; }};
            if (s.full) {
                // The faked stop returns, so the routine runs on after it; even then the count
                // must stay as planted.
                k.h.call(c.func);
                EXPECT_EQ(order, "report stop ");
                ASSERT_EQ(stop.calls().size(), 1u);
                EXPECT_EQ(stop.calls()[0].a[0], c.message);
                EXPECT_EQ(k.count(c.area), s.count);
            } else {
                k.h.sets({reg::v0}).call(c.func, {{bundle + c.area, 4}});
                EXPECT_EQ(order, "");
                EXPECT_EQ(k.h.v0(), 0x80340000 + c.size * static_cast<uint32_t>(s.count));
                EXPECT_EQ(k.count(c.area), s.count + 1);
            }
        }
    }
}

// The size passes through as the first argument, 15 is added as the second, and the address from
// the allocator comes back unchanged.
TEST(Group16_111, MemoryOfKind15) {
    Kit k;
    Fake<fn::func_8019BC88> alloc{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80250008); }};
    k.h.args({1234}).sets({reg::v0}).call(func_8019BD90);
    ASSERT_EQ(alloc.calls().size(), 1u);
    EXPECT_EQ(alloc.calls()[0].a[0], 1234u);
    EXPECT_EQ(alloc.calls()[0].a[1], 15u);
    EXPECT_EQ(k.h.v0(), 0x80250008u);
}

// Both coordinates are changed in place through pointers. Each is limited on its own to 0 up to
// the view's width at +0x54 or height at +0x58, and the upper limit itself is allowed: 320 stays
// 320, while 320.5 becomes 320.
TEST(Group16_111, ClampingKeepsAPointInsideTheView) {
    struct Case {
        float x, y, x_after, y_after;
    };
    const Case cases[] = {{-0.5f, -3.0f, 0.0f, 0.0f},   {320.0f, 240.0f, 320.0f, 240.0f}, {320.5f, 241.0f, 320.0f, 240.0f},
                          {0.0f, 0.0f, 0.0f, 0.0f},     {12.25f, 239.75f, 12.25f, 239.75f}, {250.0f, 300.0f, 250.0f, 240.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y);
        Kit k;
        k.h.rdram.write_f32(view + 0x54, 320.0f);
        k.h.rdram.write_f32(view + 0x58, 240.0f);
        k.h.rdram.write_f32(0x80330000, c.x);
        k.h.rdram.write_f32(0x80330010, c.y);
        k.h.args({0x80330000, 0x80330010}).call(func_8019CE3C, {{0x80330000, 4}, {0x80330010, 4}});
        EXPECT_EQ(k.h.rdram.f32(0x80330000), c.x_after);
        EXPECT_EQ(k.h.rdram.f32(0x80330010), c.y_after);
    }
}

// With a count of 3 the command goes to commands + 3 * 8. Its second word keeps just the low 24
// bits of the buffer address: the planted 0x8F123440 has extra bits at the top, and a mask of
// 0x1FFFFFFF would leave 0x0F123440.
TEST(Group16_111, TheDepthImageIsTheOwnersDepthBuffer) {
    Kit k;
    k.area(0x24, 3, 10, commands);
    k.h.rdram.write_words(owner + 0x8C, {0x8F123440});
    k.h.call(func_8019E724, {{bundle + 0x24, 4}, {commands + 24, 8}});
    EXPECT_EQ(k.h.rdram.word(commands + 24), 0xFE000000u);
    EXPECT_EQ(k.h.rdram.word(commands + 28), 0x00123440u);
    EXPECT_EQ(k.count(0x24), 4);
}

TEST(Group16_111, TheViewportOfTheCurrentView) {
    struct Case {
        float x, y, width, height;
        uint16_t scale_x, scale_y, move_x, move_y;
    };
    // Scale is twice the size, and move is four times the position plus twice the size, both in
    // quarter pixels. The fraction is cut off toward zero after the sum, so -21.2 gives -21 where
    // rounding down would give -22.
    const Case cases[] = {
        {0.0f, 0.0f, 320.0f, 240.0f, 640, 480, 640, 480},
        {10.5f, 20.25f, 100.3f, 50.7f, 200, 101, 242, 182}, // 200.6 -> 200, 101.4 -> 101, 242.6 -> 242, 182.4 -> 182
        {-10.3f, 0.0f, 10.0f, 0.4f, 20, 0, static_cast<uint16_t>(-21), 0}, // -41.2 + 20 = -21.2 -> -21
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Kit k;
        k.area(0x24, 1, 10, commands);
        k.area(0x34, 2, 4, viewports);
        k.h.rdram.write_f32(view + 0x3C, c.x);
        k.h.rdram.write_f32(view + 0x40, c.y);
        k.h.rdram.write_f32(view + 0x54, c.width);
        k.h.rdram.write_f32(view + 0x58, c.height);
        // Clearing the top three bits makes the converted address differ from the one passed in,
        // so the command word shows which of the two was stored.
        Fake<fn::osVirtualToPhysical_velkor> physical{
            [](uint8_t*, velkor_context* x) { sub16::returns_v0(x, gpr(x, reg::a0) & 0x1FFFFFFF); }};
        // The viewport area holds 2 entries of 16 bytes, so the new one starts 32 bytes in.
        const uint32_t vp = viewports + 32;
        k.h.rdram.write(viewports, std::vector<uint8_t>(64, 0xEE)); // the entry and its neighbours hold other bytes
        k.h.call(func_801A194C, {{bundle + 0x24, 4}, {bundle + 0x34, 4}, {commands + 8, 8}, {vp, 16}});
        const std::vector<uint8_t> entry = k.h.rdram.read(vp, 16);
        // Halfwords lie in memory with the high byte first, so they are put together by hand,
        // whatever the byte order of the host.
        auto half = [&](int i) { return static_cast<uint16_t>(entry[2 * i] << 8 | entry[2 * i + 1]); };
        EXPECT_EQ(half(0), c.scale_x);
        EXPECT_EQ(half(1), c.scale_y);
        EXPECT_EQ(half(2), 511);
        EXPECT_EQ(half(3), 0);
        EXPECT_EQ(half(4), c.move_x);
        EXPECT_EQ(half(5), c.move_y);
        EXPECT_EQ(half(6), 511);
        EXPECT_EQ(half(7), 0);
        ASSERT_EQ(physical.calls().size(), 1u);
        EXPECT_EQ(physical.calls()[0].a[0], vp);
        EXPECT_EQ(k.h.rdram.word(commands + 8), 0x03800010u);
        EXPECT_EQ(k.h.rdram.word(commands + 12), vp & 0x1FFFFFFF);
        EXPECT_EQ(k.count(0x24), 2);
        EXPECT_EQ(k.count(0x34), 3);
    }
}

// Alpha 255 selects one mode whatever the flags are; for other values bit 0x10 of the view's flags
// at +0x34 chooses between two. The word planted for alpha has 0x00FF in its high half, so reading
// the wrong half would look like 255.
TEST(Group16_111, TheRenderModeByAlphaAndDepthFlag) {
    struct Case {
        int16_t alpha;
        uint32_t flags, mode;
    };
    // The full signed halfword is compared: -1 would pass for 255 if only its low byte were used.
    // 0xFFEF sets each of the low 16 bits except 0x10, so no other flag may select the depth mode.
    const Case cases[] = {{255, 0x10, 0x00442478}, {255, 0, 0x00442478},     {254, 0x10, 0x005049D8},
                          {0, 0xFFEF, 0x005041C8}, {256, 0x30, 0x005049D8}, {-1, 0x08, 0x005041C8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.alpha << " " << c.flags);
        Kit k;
        k.area(0x24, 0, 1, commands);
        // The alpha halfword is the low half of the word at 0x801BB314.
        k.h.rdram.write_words(0x801BB314, {0x00FF0000u | static_cast<uint16_t>(c.alpha)});
        k.h.rdram.write_words(view + 0x34, {c.flags});
        k.h.call(func_801A1B40, {{bundle + 0x24, 4}, {commands, 8}});
        EXPECT_EQ(k.h.rdram.word(commands), 0xB900031Du);
        EXPECT_EQ(k.h.rdram.word(commands + 4), c.mode);
    }
}

// The index is flipped first and the buffer at the new index is shown: index 0 becomes 1 and gives
// 0x80200000.
TEST(Group16_111, TheSwapShowsTheOtherColourBuffer) {
    for (uint32_t index : {0u, 1u}) {
        SCOPED_TRACE(index);
        Kit k;
        const uint32_t shown = 0x80303000;
        const uint32_t shown_owner = 0x80304000;
        k.h.rdram.write_words(display_view_pointer, {shown});
        k.h.rdram.write_words(shown + 0x88, {shown_owner});
        k.h.rdram.write_words(shown_owner + 0x90, {0x80100000, 0x80200000});
        k.h.rdram.write_words(owner + 0x90, {0x1, 0x2}); // the current view's owner is not the one shown
        k.h.rdram.write_words(frame_index, {index});
        Fake<fn::osViSwapBuffer_velkor> swap;
        k.h.call(func_801A039C, {{frame_index, 4}});
        EXPECT_EQ(k.h.rdram.word(frame_index), index ^ 1);
        ASSERT_EQ(swap.calls().size(), 1u);
        EXPECT_EQ(swap.calls()[0].a[0], index == 0 ? 0x80200000u : 0x80100000u);
    }
}

// One receive takes place in each case. When the waiting count is at or above the capacity,
// another comes before it.
TEST(Group16_111, TheRetraceWaitEmptiesAFullQueueFirst) {
    struct Case {
        int32_t waiting, capacity;
        size_t receives;
    };
    // The fake leaves the waiting count as it is, so exactly two receives for 3 of 2 show a single
    // check and not a loop until there is room.
    for (const Case& c : {Case{0, 2, 1}, Case{1, 2, 1}, Case{2, 2, 2}, Case{3, 2, 2}, Case{0, 0, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.waiting << " of " << c.capacity);
        Kit k;
        // These are the words at +8, +12 and +16 of the queue at 0x801BEA40. The middle one is
        // filler that must not be taken for the count or the capacity.
        k.h.rdram.write_words(0x801BEA48, {static_cast<uint32_t>(c.waiting), 0x11111111,
                                           static_cast<uint32_t>(c.capacity)});
        Fake<fn::osRecvMesg_velkor> recv;
        k.h.call(func_801A032C);
        ASSERT_EQ(recv.calls().size(), c.receives);
        for (const auto& call : recv.calls()) {
            EXPECT_EQ(call.a[0], 0x801BEA40u);
            EXPECT_EQ(call.a[1], 0x801BEB0Cu);
            // The value 1 asks for a blocking receive, so the routine sleeps until a message
            // arrives.
            EXPECT_EQ(call.a[2], 1u);
        }
    }
}

// A size of zero or less starts no transfer. Otherwise full blocks of 4096 bytes are followed by
// the rest: 10000 gives 4096, 4096 and 1808.
TEST(Group16_111, TheRomCopyGoesIn4096ByteTransfers) {
    struct Case {
        int32_t size;
        std::vector<uint32_t> lengths;
    };
    const Case cases[] = {{0, {}}, {-5, {}}, {1, {1}}, {4096, {4096}}, {4097, {4096, 1}}, {10000, {4096, 4096, 1808}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Kit k;
        std::string order;
        Fake<fn::osPiStartDma_velkor> dma{[&](uint8_t*, velkor_context*) { order += "dma "; }};
        Fake<fn::osRecvMesg_velkor> recv{[&](uint8_t*, velkor_context*) { order += "wait "; }};
        k.h.args({0x002739A0, 0x80250000, static_cast<uint32_t>(c.size)}).call(func_801A6F98);
        ASSERT_EQ(dma.calls().size(), c.lengths.size());
        ASSERT_EQ(recv.calls().size(), c.lengths.size());
        uint32_t done = 0;
        // ROM and memory addresses both advance by the bytes already copied, so the third transfer
        // of 10000 bytes starts 8192 further on at both ends.
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const auto& d = dma.calls()[i];
            EXPECT_EQ(d.a[0], 0x801BEB10u);
            EXPECT_EQ(d.a[1], 0u);
            EXPECT_EQ(d.a[2], 0u);
            EXPECT_EQ(d.a[3], 0x002739A0u + done);
            // The first four arguments travel in registers; memory address, length and queue
            // follow on the stack.
            EXPECT_EQ(d.stack[0], 0x80250000u + done);
            EXPECT_EQ(d.stack[1], c.lengths[i]);
            EXPECT_EQ(d.stack[2], 0x801BEA58u);
            EXPECT_EQ(recv.calls()[i].a[0], 0x801BEA58u);
            EXPECT_EQ(recv.calls()[i].a[1], 0x801BEB0Cu);
            EXPECT_EQ(recv.calls()[i].a[2], 1u);
            done += c.lengths[i];
        }
        // Strict pairs mean that each transfer is waited for before the next one starts, which
        // matters because all of them use the same message block.
        std::string expected;
        for (size_t i = 0; i < c.lengths.size(); ++i) expected += "dma wait ";
        EXPECT_EQ(order, expected);
    }
}

// The calling convention reserves a stack slot in the caller's frame for each register argument.
// The routine's visible effect is storing its argument there.
TEST(Group16_111, TheEmptyRoutineKeepsItsArgumentInTheCallersSlot) {
    Kit k;
    k.h.args({0x12345678}).call(func_801A4550);
    EXPECT_EQ(k.h.rdram.word(gvda::testing::stack_top), 0x12345678u);
}

// The commands of a drawn view as the renderer's interpreter takes them: the depth image, the
// viewport of a 320 x 240 view and the render mode of a translucent depth-tested drawing.
TEST(Group16_111, TheViewCommandsRunThroughTheInterpreter) {
    Kit k;
    k.area(0x24, 0, 8, commands);
    k.area(0x34, 0, 2, viewports);
    k.h.rdram.write_words(owner + 0x8C, {0x80123440});
    k.h.rdram.write_f32(view + 0x54, 320.0f);
    k.h.rdram.write_f32(view + 0x58, 240.0f);
    k.h.rdram.write_words(view + 0x34, {0x10});
    k.h.rdram.write_words(0x801BB314, {128});
    Fake<fn::osVirtualToPhysical_velkor> physical{
        [](uint8_t*, velkor_context* x) { sub16::returns_v0(x, gpr(x, reg::a0) & 0x1FFFFFFF); }};
    // The three routines share the command count, so the order of the calls fixes the slots: depth
    // image at +0, viewport at +8, render mode at +16.
    k.h.call(func_8019E724, {{bundle + 0x24, 4}, {commands, 8}});
    k.h.call(func_801A194C, {{bundle + 0x24, 4}, {bundle + 0x34, 4}, {commands + 8, 8}, {viewports, 16}});
    k.h.call(func_801A1B40, {{bundle + 0x24, 4}, {commands + 16, 8}});
    // The interpreter is given exactly 24 bytes, so it must be certain first that three commands
    // were written.
    ASSERT_EQ(k.count(0x24), 3);
    auto rig = gvda::testing::interpret(k.h.rdram, commands, commands + 24);
    EXPECT_EQ(rig->state->rdp.depthImageAddress, 0x00123440u);
    EXPECT_EQ(rig->state->rdp.otherModeL, 0x005049D8u);
    const auto& vp = rig->state->rsp.viewportStack[rig->state->rsp.viewportDepth - 1];
    // The stored scales 640 and 480 are quarter pixels, which the interpreter turns into 160 and
    // 120, half the view's size.
    EXPECT_EQ(vp.scale[0], 160.0f);
    EXPECT_EQ(vp.scale[1], 120.0f);
}
