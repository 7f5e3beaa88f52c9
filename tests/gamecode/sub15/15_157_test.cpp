// Textured vertex-fan display lists.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// `rows` is the table scanned by key, with 36 bytes to a row, and `textures` is a table of image
// addresses indexed by a row's second word.
constexpr uint32_t rows = 0x803311A4;
constexpr uint32_t textures = 0x80330F44;
constexpr uint32_t points = 0x80340000;
constexpr uint32_t vertices = 0x80350000;
constexpr uint32_t list = 0x80350400;
constexpr uint32_t node = 0x80300000;

// The three 0x07 words are lists that the fan calls, but not in stored order: the first comes at
// the start, the third right after the vertices and the second last. A `source` of zero marks the
// end of the table.
void plant_row(Harness& h, uint32_t at, int32_t key, int32_t count, uint32_t source, int32_t layer) {
    h.rdram.write_words(at, {static_cast<uint32_t>(key), 2, static_cast<uint32_t>(count), source, 0x07001000, 0x07002000,
                             0x07003000, 0x11223344, static_cast<uint32_t>(layer)});
}

} // namespace

TEST(Group15_157, FanBuilder) {
    struct Case {
        int32_t count;
        // The second byte is (count - 1) << 4 and the low half is 16 * count: four vertices give
        // 0x30 and 0x0040, sixteen give 0xF0 and 0x0100.
        uint32_t vtx_word;
        uint32_t mode = 0x101, want_mode = 1; // a2's low byte, signed
    };
    // 17 vertices: (16 << 4) cut to a byte is 0
    for (const Case c : {Case{1, 0x04000010}, Case{4, 0x04300040}, Case{16, 0x04F00100}, Case{17, 0x04000110},
                         Case{2, 0x04100020, 0x1FF, 0xFFFFFFFF}}) {
        SCOPED_TRACE(c.count);
        int taken = 0;
        Fake<fn::func_80278F2C> take([&](uint8_t*, velkor_context* ctx) {
            // The vertices are requested first, 16 bytes for each, then a list of fixed size. The
            // comparison below covers ten commands, the first 80 of its 88 bytes.
            EXPECT_EQ(gpr(ctx, reg::a0), taken == 0 ? static_cast<uint32_t>(16 * c.count) : 88u);
            set_gpr(ctx, reg::v0, taken++ == 0 ? vertices : list);
        });
        Fake<fn::func_802D13CC> first;
        Fake<fn::func_802D1574> next;
        Harness h;
        constexpr uint32_t row = 0x80360000;
        plant_row(h, row, 7, c.count, 0x0E000100, 3);
        // Entry 2 of the texture table, matching the 2 that plant_row puts in the row's second
        // word.
        h.rdram.write_words(textures + 8, {0x09008000});
        h.sets({reg::v0}).args({points, row, c.mode}).call(func_802D18B4, {{list, 88}});
        EXPECT_EQ(h.v0(), list);
        ASSERT_EQ(first.calls().size(), 1u);
        EXPECT_EQ(first.calls()[0].a, (std::array<uint32_t, 4>{vertices, points, row, c.want_mode}));
        // Vertex 0 has a function of its own and the other one runs for 1 to count - 1, so a count
        // of 1 must not call it at all.
        ASSERT_EQ(next.calls().size(), static_cast<size_t>(c.count - 1));
        for (size_t i = 0; i < next.calls().size(); ++i) {
            EXPECT_EQ(next.calls()[i].a, (std::array<uint32_t, 4>{vertices, static_cast<uint32_t>(i + 1), points, row}));
            // The mode is the fifth argument and therefore travels on the stack; 0x1FF arrives as
            // the byte 0xFF, sign-extended to -1.
            EXPECT_EQ(next.calls()[i].stack[0], c.want_mode);
        }
        const std::vector<uint32_t> want = {0x06000000, 0x07001000, 0xFD100000, 0x09008000, 0xE8000000, 0,
                                            0xF5100000, 0x07000000, 0xE6000000, 0,          0xF3000000, 0x073FF100,
                                            c.vtx_word, vertices & 0x7FFFFFFF, 0x06000000, 0x07003000, 0x06000000,
                                            0x07002000, 0xB8000000, 0};
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(h.rdram.word(list + 4 * static_cast<uint32_t>(i)), want[i]) << i;
        }
    }
}

TEST(Group15_157, ExhaustedPoolWritesNothing) {
    // Either request may be the one that fails. Both are made in any case, and no vertex is built
    // unless both succeed.
    for (const int failing : {0, 1}) {
        int taken = 0;
        Fake<fn::func_80278F2C> take([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, taken++ == failing ? 0 : vertices);
        });
        Fake<fn::func_802D13CC> first;
        Fake<fn::func_802D1574> next;
        Harness h;
        plant_row(h, 0x80360000, 7, 3, 0x0E000100, 3);
        h.sets({reg::v0}).args({points, 0x80360000, 1}).call(func_802D18B4);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(taken, 2);
        EXPECT_TRUE(first.calls().empty());
        EXPECT_TRUE(next.calls().empty());
    }
}

TEST(Group15_157, ATableWithoutItsEndRowStopsAtTheSizeOfRDRAM) {
    Fake<fn::func_80277F50> resolve;
    Fake<fn::func_802D18B4> build;
    Harness h;
    // Every row has points and another key: the scan would run on past RDRAM.
    for (uint32_t r = 0; r < 0x800000 / 36 + 2; r++) plant_row(h, rows + 36 * r, 7, 3, 0x0E000100, 1);
    h.rdram.write_words(node + 0x18, {9});
    ::testing::internal::CaptureStderr();
    // Key 9 is in none of the rows, so nothing but the size limit can stop the scan. It must then
    // give zero and a message on stderr instead of reading on.
    h.sets({reg::v0}).args({1, node, 0}).call(func_802D1E48);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_TRUE(build.calls().empty());
    EXPECT_NE(report.find("fan row table"), std::string::npos) << report;
}

TEST(Group15_157, NodeEntryFindsTheRowByKey) {
    struct Case {
        uint32_t code;
        int32_t key;
        int row; // -1: none
    };
    // Code 1 is the one that draws; 0 and 2 give nothing even for a key in the table. Key 8 gives
    // nothing either, although the end row carries it: the end is recognised before its key could
    // match.
    for (const Case c : {Case{1, 9, 1}, Case{1, 7, 0}, Case{1, 8, -1}, Case{0, 9, -1}, Case{2, 9, -1}}) {
        SCOPED_TRACE(c.key);
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80400000 | (gpr(ctx, reg::a0) & 0xFFFFFF)); });
        Fake<fn::func_802D18B4> build([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, list); });
        Harness h;
        plant_row(h, rows, 7, 3, 0x0E000100, 0x105);
        plant_row(h, rows + 36, 9, 3, 0x0E000200, 6);
        plant_row(h, rows + 72, 8, 3, 0, 4); // the end of the table
        h.rdram.write_words(node + 0x18, {static_cast<uint32_t>(c.key)});
        // The first byte is replaced by the low byte of the row's layer, so 0x105 turns 0x012A
        // into 0x052A. The second byte, 0x2A, has to survive.
        h.rdram.write(node + 0x02, {0x01, 0x2A});
        h.sets({reg::v0}).args({c.code, node, 0}).call(func_802D1E48, {{node + 0x02, 2}});
        if (c.row < 0) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(h.rdram.half(node + 0x02), 0x012Au);
            EXPECT_TRUE(build.calls().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), list);
        EXPECT_EQ(h.rdram.half(node + 0x02), c.row == 0 ? 0x052Au : 0x062Au);
        ASSERT_EQ(build.calls().size(), 1u);
        // The builder gets the resolved address of the points: 0x0E000100 passes through the fake
        // as 0x80400100.
        EXPECT_EQ(build.calls()[0].a[0], c.row == 0 ? 0x80400100u : 0x80400200u);
        EXPECT_EQ(build.calls()[0].a[1], rows + 36 * static_cast<uint32_t>(c.row));
        // This 1 is not passed on from a2, which came in as 0.
        EXPECT_EQ(build.calls()[0].a[2], 1u);
    }
}

TEST(Group15_157, RoundingHalfAwayFromZero) {
    // The result is cut to a signed halfword: 40000 - 65536 = -25536. The last case is the largest
    // float below one half; adding 0.5 in single precision would round the sum to 1.0 and give 1
    // instead of 0.
    const std::pair<float, int32_t> cases[] = {{2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-0.4f, 0}, {40000.0f, -25536},
                                               {0.0f, 0}, {-32768.4f, -32768}, {0.49999997f, 0}};
    for (const auto& [x, want] : cases) {
        Harness h;
        h.sets({reg::v0}).float_args(x).call(func_802D22C4);
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), want) << x;
    }
}
