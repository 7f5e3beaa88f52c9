// Main-segment routines 0x80246B14-0x8027FF00.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t pad = 0x80300000;       // the record that 0x8033AFA8 names
constexpr uint32_t other_pad = 0x80300010; // the record that 0x8033AFC4 names
constexpr uint32_t entries = 0x80301000;
constexpr gvda::testing::Range pads{pad, 0x20};
constexpr gvda::testing::Range script{entries, 0x10};
constexpr gvda::testing::Range cursor{0x8032D5F0, 4};

uint32_t bits(float f) { return f32_to_bits(f); }

} // namespace

TEST(Group17_141, RetraceClientBySelector) {
    struct Case {
        uint32_t selector;
        uint32_t client_1, client_2;
    };
    constexpr uint32_t record = 0x80302000;
    for (const Case& c : {Case{1, record, 0}, Case{2, 0, record}, Case{3, 0, 0}}) {
        Harness h;
        h.args({c.selector, record, 0x11111111, 0x22222222}).call(func_80246B14, {{record, 8}, {0x8032D560, 8}});
        EXPECT_EQ(h.rdram.word(record), 0x11111111u);
        EXPECT_EQ(h.rdram.word(record + 4), 0x22222222u);
        EXPECT_EQ(h.rdram.word(0x8032D560), c.client_1);
        EXPECT_EQ(h.rdram.word(0x8032D564), c.client_2);
    }
}

TEST(Group17_141, PadScriptReplaysEachEntryForItsCount) {
    Harness h;
    h.rdram.write_words(0x8033AFA8, {pad});
    h.rdram.write_words(0x8033AFC4, {other_pad});
    h.rdram.write_words(0x8032D5F0, {entries});
    h.rdram.write(entries, {2, 0x11, 0xEE, 0xA5, 1, 0x22, 0xDD, 0x3C, 0, 0, 0, 0});
    h.rdram.write(pad, {0x10, 0xC0, 0x55, 0x55}); // bit 0x1000 is kept, 0x00C0 cleared first
    h.rdram.write(other_pad, {0x12, 0x34, 0x56, 0x78});

    struct Frame {
        std::vector<uint8_t> pad;
        uint32_t cursor;
    };
    const Frame frames[] = {
        {{0xB0, 0x05, 0x11, 0xEE}, entries},      // 0xA << 12 | 5, with 0x1000 kept
        {{0xB0, 0x05, 0x11, 0xEE}, entries + 4},  // second call: on to the next entry
        {{0x30, 0x0C, 0x22, 0xDD}, entries + 8},
        {{0x00, 0x80, 0x00, 0x00}, entries + 8},  // count 0 ends the script and stays
    };
    for (const Frame& f : frames) {
        h.call(func_80248498, {pads, script, cursor});
        EXPECT_EQ(h.rdram.read(pad, 4), f.pad);
        EXPECT_EQ(h.rdram.word(0x8032D5F0), f.cursor);
        EXPECT_EQ(h.rdram.read(other_pad, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    }
    EXPECT_EQ(h.rdram.byte(entries), 0u);

    // Without a script only the two bits of the pad are cleared.
    h.rdram.write_words(0x8032D5F0, {0});
    h.rdram.write(pad, {0xFF, 0xFF, 0x12, 0x34});
    h.rdram.write(other_pad, {0x12, 0x34, 0x56, 0x78});
    h.call(func_80248498, {pads});
    EXPECT_EQ(h.rdram.read(pad, 4), (std::vector<uint8_t>{0xFF, 0x3F, 0x12, 0x34}));
    EXPECT_EQ(h.rdram.read(other_pad, 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
}

TEST(Group17_141, SoundModeDispatch) {
    for (uint32_t mode : {1u, 2u, 4u}) {
        Fake<fn::func_803210D4> one;
        Fake<fn::func_80320E3C> two;
        Harness h;
        h.rdram.write(0x8032D603 & ~3u, {0, 0, 0, 0x10});
        h.args({mode}).call(func_80248C58, {{0x8032D603, 1}});
        ASSERT_EQ(one.calls().size(), mode == 1 ? 1u : 0u);
        ASSERT_EQ(two.calls().size(), mode == 2 ? 1u : 0u);
        if (mode == 1) {
            EXPECT_EQ(one.calls()[0].a[0], 1u);
        }
        if (mode == 2) {
            EXPECT_EQ(two.calls()[0].a[0], 0u);
            EXPECT_EQ(two.calls()[0].a[1], 60u);
            EXPECT_EQ(two.calls()[0].a[2], 40u);
        }
        EXPECT_EQ(h.rdram.byte(0x8032D603), 0x10u | mode);
    }
}

TEST(Group17_141, AreaCameraStepPassesTheAreaWord) {
    for (uint32_t area : {0x80303000u, 0u}) {
        Fake<fn::func_8027B164> count;
        Fake<fn::func_8024B13C> step;
        Fake<fn::func_802868F8> camera;
        Harness h;
        h.rdram.write_words(0x8032DDCC, {area});
        if (area != 0) {
            h.rdram.write_words(area + 0x24, {0x80304000});
        }
        h.args({0x55}).call(func_8024B390);
        EXPECT_EQ(count.calls().size(), 1u);
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls()[0].a[0], 0x55u);
        ASSERT_EQ(camera.calls().size(), area != 0 ? 1u : 0u);
        if (area != 0) {
            EXPECT_EQ(camera.calls()[0].a[0], 0x80304000u);
        }
    }
}

TEST(Group17_141, PlayerChangeBySelector) {
    constexpr uint32_t player = 0x80305000;
    struct Case {
        uint32_t selector, accepted, request, v0;
    };
    for (const Case& c : {Case{1, 1, 0x20000, 1}, Case{2, 1, 0x40000, 1}, Case{0, 7, 0x40000, 1}, Case{1, 0, 0, 0}}) {
        Fake<fn::func_8024C8FC> test([&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.accepted); });
        Fake<fn::func_8027A0A8> change;
        Harness h;
        h.rdram.write_words(0x8032D93C, {player});
        h.rdram.write_words(player + 4, {0xFFFFFFFF});
        h.args({c.selector}).sets({reg::v0}).call(func_8024CA68, {{player + 4, 4}});
        EXPECT_EQ(h.v0(), c.v0);
        ASSERT_EQ(test.calls().size(), 1u);
        EXPECT_EQ(test.calls()[0].a[0], player);
        ASSERT_EQ(change.calls().size(), c.v0);
        if (c.v0 != 0) {
            EXPECT_EQ(change.calls()[0].a[0], c.request);
        }
        EXPECT_EQ(h.rdram.word(player + 4), c.v0 != 0 ? 0xFFFFFFEEu : 0xFFFFFFFFu);
    }
}

TEST(Group17_141, CeilingAbovePosition) {
    Fake<fn::func_80381264> ceiling([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 321.0f); });
    Harness h;
    constexpr uint32_t position = 0x80306000;
    h.rdram.write_words(position, {bits(10.0f), bits(20.0f), bits(-30.0f)});
    h.args({position, bits(5.5f), 0x80306100}).sets_float({0}).call(func_80251AFC);
    EXPECT_EQ(h.f0(), 321.0f); // the ceiling height comes back in f0
    ASSERT_EQ(ceiling.calls().size(), 1u);
    EXPECT_EQ(ceiling.calls()[0].f12, 10.0f);
    EXPECT_EQ(ceiling.calls()[0].f14, 85.5f);
    EXPECT_EQ(ceiling.calls()[0].a[2], bits(-30.0f));
    EXPECT_EQ(ceiling.calls()[0].a[3], 0x80306100u);
}

TEST(Group17_141, ActionStepCallsInOrder) {
    for (uint32_t ready : {1u, 0u}) {
        gvda::testing::call_log().clear();
        Fake<fn::func_80255A34> first;
        Fake<fn::func_802509B8> second;
        Fake<fn::func_80250940> test([ready](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::a0, 0x99); // a callee may change its argument registers
            set_gpr(ctx, reg::v0, ready);
        });
        Fake<fn::func_80252CF4> act;
        Harness h;
        h.args({0x80307000, 0x1234, 0x5678}).call(func_80274EB0);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), ready ? 4u : 3u);
        EXPECT_EQ(log[0].callee, fn::func_80255A34);
        EXPECT_EQ(log[0].a[0], 0x80307000u);
        EXPECT_EQ(log[1].callee, fn::func_802509B8);
        EXPECT_EQ(log[1].a[0], 0x80307000u);
        EXPECT_EQ(log[1].a[1], 0x1234u);
        EXPECT_EQ(log[2].callee, fn::func_80250940);
        EXPECT_EQ(log[2].a[0], 0x80307000u);
        if (ready) {
            EXPECT_EQ(log[3].callee, fn::func_80252CF4);
            EXPECT_EQ(log[3].a[0], 0x80307000u);
            EXPECT_EQ(log[3].a[1], 0x5678u);
            EXPECT_EQ(log[3].a[2], 0u);
        }
    }
}

TEST(Group17_141, NodeWalkOfChildAndNext) {
    constexpr uint32_t node = 0x80308000, child = 0x80308100, next = 0x80308200;
    struct Case {
        uint32_t child, next;
    };
    for (const Case& c : {Case{child, next}, Case{child, 0}, Case{0, next}, Case{0, 0}}) {
        std::vector<std::pair<uint32_t, uint32_t>> walked; // node, its parent word at the call
        Fake<fn::func_8027DEA8> walk([&walked](uint8_t* rdram, velkor_context* ctx) {
            walked.emplace_back(gpr(ctx, reg::a0), lw(rdram, gpr(ctx, reg::a0) + 0x0C));
        });
        Harness h;
        h.rdram.write_words(node + 0x10, {c.next, c.child});
        h.rdram.write_words(child + 0x0C, {0x77});
        h.rdram.write_words(next + 0x0C, {0x88});
        h.args({node}).call(func_8027DA10, {{child + 0x0C, 4}});
        std::vector<std::pair<uint32_t, uint32_t>> expected;
        if (c.child) {
            expected.emplace_back(child, node);
        }
        if (c.next) {
            expected.emplace_back(next, 0x88);
        }
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(h.rdram.word(child + 0x0C), c.child ? 0u : 0x77u);
    }
}
