// Rippling surfaces and the swaying grid.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::w;
using unit16c::put_s16;

namespace {

constexpr uint32_t surface = 0x80240000;
constexpr uint32_t toucher = 0x80241234;
constexpr uint32_t pool_record = 0x80330000;

// func_80277F50 of the tests: segment s, offset o -> 0x80400000 + (s & 3) * 0x100000 + o.
uint32_t virtual_of(uint32_t segmented) { return 0x80400000 + ((segmented >> 24) & 3) * 0x100000 + (segmented & 0xFFFFF); }
void to_virtual(uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, virtual_of(gpr(ctx, reg::a0))); }

std::vector<uint32_t> words(Harness& h, uint32_t at, uint32_t n) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(h.rdram.word(at + 4 * i));
    return out;
}

} // namespace

// The type byte at 0x6C picks a pair of starters and the state byte at 7 one of that pair: type 10
// uses func_802D34FC and func_802D36AC, type 20 uses func_802D379C and func_802D393C. State 2 and
// the types 0 and 30 start nothing.
TEST(Group16_172, TheRippleStarterFollowsTypeAndState) {
    struct Case {
        uint8_t type, state;
        int which;  // 0 none, 1 func_802D34FC, 2 func_802D36AC, 3 func_802D379C, 4 func_802D393C
    };
    const Case cases[] = {{10, 0, 1}, {10, 1, 2}, {20, 0, 3}, {20, 1, 4}, {10, 2, 0}, {20, 2, 0}, {30, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.type) << " " << int(c.state));
        Harness h;
        h.rdram.write({surface + 7}, {c.state});
        h.rdram.write({surface + 0x6C}, {c.type});
        Fake<fn::func_802D34FC> f1;
        Fake<fn::func_802D36AC> f2;
        Fake<fn::func_802D379C> f3;
        Fake<fn::func_802D393C> f4;
        h.args({surface, toucher}).call(func_802D5AA0);
        const size_t counts[] = {f1.calls().size(), f2.calls().size(), f3.calls().size(), f4.calls().size()};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(counts[k], c.which == k + 1 ? 1u : 0u) << k;
        if (c.which != 0) {
            // The counts above have established a single starter call, so the last log entry is
            // the chosen one. It must receive both pointers unchanged.
            const gvda::testing::Call& call = gvda::testing::call_log().back();
            EXPECT_EQ(call.a[0], surface);
            EXPECT_EQ(call.a[1], toucher);
        }
    }
}

// A ripple starts when the byte at 0x70 is non-zero and the byte at 5 has at least one of its low
// three bits set. 0x38 has none of them, while 0xFC contains 4 and passes.
TEST(Group16_172, TheRipplingTypeTwentySurfaceAnswersLowTouches) {
    struct Case {
        uint8_t enabled, bits;
        bool ripple;
    };
    const Case cases[] = {{0, 0x07, false}, {1, 0x38, false}, {1, 0x00, false}, {1, 0x01, true},
                          {1, 0x02, true},  {1, 0x04, true},  {0x80, 0xFC, true}, {0, 0x01, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.enabled) << " " << int(c.bits));
        Harness h;
        h.rdram.write({surface + 5}, {c.bits});
        h.rdram.write({surface + 0x70}, {c.enabled});
        Fake<fn::func_802D2EB8> start;
        h.args({surface, toucher}).call(func_802D393C);
        ASSERT_EQ(start.calls().size(), c.ripple ? 1u : 0u);
        if (c.ripple) {
            const auto& call = start.calls()[0];
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{2, surface, toucher, 40}));
            EXPECT_EQ(call.stack_words<2>(), (std::array<uint32_t, 2>{70, w(-56)}));
        }
    }
}

// A list entry of three values becomes a 10-byte record: x at 0, y at 2 and the height from
// func_802D3E6C at 4, while bytes 6 to 9 are not written. The count comes from the low half of the
// third argument, so 0x50003 means 3 records and a request for 30 bytes.
TEST(Group16_172, ThePointHeightsFillTheTable) {
    Harness h;
    h.rdram.write_words(0x8033B494, {pool_record});
    const uint32_t list = 0x80250000, table = 0x80260000;
    // count, three entries (x, y, flag), the closing s16
    const int16_t image[] = {3, -100, 250, 1, 77, -9, 0, 32000, -32000, -5, 42};
    for (size_t i = 0; i < std::size(image); ++i) put_s16(h, list + 2 * static_cast<uint32_t>(i), image[i]);
    std::vector<uint8_t> fill(30);
    for (size_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<uint8_t>(0xC0 + i);
    h.rdram.write({table}, fill);
    Fake<fn::func_80278C58> alloc{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, table); }};
    Fake<fn::func_802D3E6C> height{[](uint8_t*, velkor_context* x) {
        // x + 3 * y is lopsided, so swapped arguments give another height. The 0x10000 checks that
        // just the low 16 bits are stored: 32000 - 96000 = -64000 ends up as 1536.
        sub16::returns_v0(x, 0x10000 | ((gpr(x, reg::a2) + 3 * gpr(x, reg::a3)) & 0xFFFF));
    }};
    h.args({surface, list, 0x50003}).call(func_802D3EE4, {{0x80361310, 4}, {table, 30}});
    ASSERT_EQ(alloc.calls().size(), 1u);
    EXPECT_EQ(alloc.calls()[0].a[0], pool_record);
    EXPECT_EQ(alloc.calls()[0].a[1], 30u);
    EXPECT_EQ(h.rdram.word(0x80361310), table);
    ASSERT_EQ(height.calls().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int16_t x = image[1 + 3 * i], y = image[2 + 3 * i], flag = image[3 + 3 * i];
        EXPECT_EQ(height.calls()[i].a, (std::array<uint32_t, 4>{surface, w(flag), w(x), w(y)}));
        const uint32_t at = table + 10 * i;
        EXPECT_EQ(h.rdram.half(at), static_cast<uint16_t>(x));
        EXPECT_EQ(h.rdram.half(at + 2), static_cast<uint16_t>(y));
        EXPECT_EQ(h.rdram.half(at + 4), static_cast<uint16_t>(x + 3 * y));
        // The last four bytes of a record keep the fill pattern, so a reader of the table can't
        // count on finding zeros there.
        for (uint32_t k = 6; k < 10; ++k) EXPECT_EQ(h.rdram.byte(at + k), 0xC0 + 10 * i + k);
    }
}

TEST(Group16_172, APoolWithoutRoomWritesNoHeights) {
    // Count 0 still leads to a request, for 0 bytes.
    for (uint32_t n : {0u, 2u}) {
        SCOPED_TRACE(n);
        Harness h;
        // The global starts with an old value. A failed request must still overwrite it with 0, so
        // that readers find no table rather than a stale one.
        h.rdram.write_words(0x80361310, {0x12345678});
        h.rdram.write_words(0x8033B494, {pool_record});
        Fake<fn::func_80278C58> alloc{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0); }};
        Fake<fn::func_802D3E6C> height;
        h.args({surface, 0x80250000, n}).call(func_802D3EE4, {{0x80361310, 4}});
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[1], 10 * n);
        EXPECT_EQ(h.rdram.word(0x80361310), 0u);
        EXPECT_EQ(height.calls().size(), 0u);
    }
}

namespace {

// One surface that serves both list builders. Its point list is reached in two steps: the surface
// holds a segmented address, and the word found there is segmented as well, so both have to go
// through func_80277F50.
struct Surface {
    Harness h;
    uint32_t points = virtual_of(0x0E001000);
    Surface() {
        // The word 0xFFF0FF9C is two s16 values, -16 and -100, which the mesh builder receives
        // sign-extended.
        h.rdram.write_words(surface + 0x58, {0x0A0B0C0D, 0x0D000100, 0x0D000200, 0xFFF0FF9C, 0x09001234});
        h.rdram.write({surface + 0x6C}, {20, 0xE7});
        h.rdram.write_words(virtual_of(0x0D000100), {0x0E001000});
        h.rdram.write_words(virtual_of(0x0D000200), {0x07000500});
        // two points, then the closing s16 -77
        const int16_t image[] = {2, 1, 2, 3, 4, 5, 6, -77};
        for (size_t i = 0; i < std::size(image); ++i) put_s16(h, points + 2 * static_cast<uint32_t>(i), image[i]);
    }
};

} // namespace

TEST(Group16_172, TheRipplingListCallsTheMeshBetweenItsLists) {
    Surface s;
    unit16c::FramePool pool(0x80380000, 1);
    Fake<fn::func_80277F50> seg{to_virtual};
    Fake<fn::func_802D4EDC> place{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80391000); }};
    Fake<fn::func_802D47D0> mesh{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80392000); }};
    Fake<fn::func_802D3BEC> advance;
    const uint32_t d = 0x80380000 - 56;
    s.h.args({surface}).sets({reg::v0}).call(func_802D5354, {{d, 56}});
    EXPECT_EQ(s.h.v0(), d);
    EXPECT_EQ(pool.sizes, std::vector<uint32_t>{56});
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a[0], surface);
    ASSERT_EQ(mesh.calls().size(), 1u);
    EXPECT_EQ(mesh.calls()[0].a, (std::array<uint32_t, 4>{0x07000500, w(-16), w(-100), s.points}));
    // The closing s16 is found behind the entries: with 2 points it sits at index 1 + 3 * 2 = 7.
    // The byte 0xE7 from offset 0x6D goes in unsigned.
    EXPECT_EQ(mesh.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{2, w(-77), 0xE7}));
    ASSERT_EQ(advance.calls().size(), 1u);
    EXPECT_EQ(advance.calls()[0].a[0], surface);
    // the ripple advances after the mesh is built
    const auto& log = gvda::testing::call_log();
    // The size check keeps the two index steps below inside the log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 1].callee, fn::func_802D3BEC);
    EXPECT_EQ(log[log.size() - 2].callee, fn::func_802D47D0);
    // The block holds seven pairs of words. The results of func_802D4EDC and func_802D47D0 go in
    // as returned, and the surface's word at 0x68, 0x09001234, is copied without translation.
    EXPECT_EQ(words(s.h, d, 14), (std::vector<uint32_t>{0x06000000, 0x80391000, 0x06000000, 0x02017828, 0x06000000, 0x09001234,
                                                         0x06000000, 0x80392000, 0xBD000000, 0, 0x06000000, 0x02017860,
                                                         0xB8000000, 0}));
}

TEST(Group16_172, TheStillListCallsTheBody) {
    Surface s;
    unit16c::FramePool pool(0x80380000, 1);
    Fake<fn::func_802D4EDC> place{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x80391000); }};
    const uint32_t d = 0x80380000 - 32;
    s.h.args({surface}).sets({reg::v0}).call(func_802D568C, {{d, 32}});
    EXPECT_EQ(s.h.v0(), d);
    EXPECT_EQ(pool.sizes, std::vector<uint32_t>{32});
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a[0], surface);
    // The surface's word at 0x58 goes in untranslated, directly behind the result of
    // func_802D4EDC.
    EXPECT_EQ(words(s.h, d, 8), (std::vector<uint32_t>{0x06000000, 0x80391000, 0x06000000, 0x0A0B0C0D, 0xBD000000, 0, 0xB8000000, 0}));
}

TEST(Group16_172, SurfaceListsWithoutMemoryAreZero) {
    for (bool rippling : {true, false}) {
        SCOPED_TRACE(rippling);
        Surface s;
        unit16c::FramePool pool(0x80380000, 0);
        Fake<fn::func_80277F50> seg{to_virtual};
        Fake<fn::func_802D4EDC> place;
        Fake<fn::func_802D47D0> mesh;
        Fake<fn::func_802D3BEC> advance;
        s.h.args({surface}).sets({reg::v0}).call(rippling ? func_802D5354 : func_802D568C);
        EXPECT_EQ(s.h.v0(), 0u);
        EXPECT_EQ(pool.sizes, std::vector<uint32_t>{rippling ? 56u : 32u});
        // The block is requested before these calls, and without it the routine stops there, so
        // the ripple does not advance when no list is built.
        EXPECT_EQ(place.calls().size() + mesh.calls().size() + advance.calls().size(), 0u);
    }
}

namespace {

constexpr uint32_t node = 0x80270000;
constexpr uint32_t drawn = 0x80280000;
constexpr uint32_t player = 0x80290000;

// The defaults describe an object at rest that nobody stands on: the player's pointer at 0x214 is
// 0x80281000 rather than `drawn`, and the speed at 0xB8 is 0. The mode byte starts as 0x5E so that
// a stored 0 can be told from no store at all.
struct Grid {
    Harness h;
    uint32_t entries = virtual_of(0x07019080);
    Grid(int16_t phase) {
        sub16::plant_sine_table(h);
        put_s16(h, 0x803312F8, phase);
        h.rdram.write({0x803612F0}, {0x5E});
        h.rdram.write_words(node, {0x11223344});
        put_s16(h, node + 2, 0x37A5);
        h.rdram.write_words(0x8032DF00, {drawn});
        h.rdram.write_words(0x80361158, {player});
        h.rdram.write_words(player + 0x214, {0x80281000});
        h.rdram.write_f32(drawn + 0xB8, 0.0f);
        for (uint32_t i = 0; i < 21; ++i) {
            // An entry is x, z, s and t; it has no height because the routine computes that
            // itself.
            const int16_t e[] = {static_cast<int16_t>(-1000 + 100 * i), static_cast<int16_t>(2000 - 7 * i),
                                 static_cast<int16_t>(32 * i), static_cast<int16_t>(-5 * i)};
            for (uint32_t k = 0; k < 4; ++k) put_s16(h, entries + 8 * i + 2 * k, e[k]);
        }
    }
};

} // namespace

// Vertex i lies in row i / 3 and column i % 3. Its height is 20 times the sine of phase + 4096 *
// row + 16384 * column, taken modulo 0x10000. With phase -0x2000, vertex 20 gets 24576 + 32768 -
// 8192 = 49152, three quarters of a turn, and so a height of -20.
TEST(Group16_172, TheGridSwaysWithItsPhase) {
    for (int16_t phase : {int16_t{0}, int16_t{0x1234}, int16_t{-0x2000}}) {
        SCOPED_TRACE(phase);
        Grid g(phase);
        unit16c::FramePool pool(0x80380000, 2);
        Fake<fn::func_80277F50> seg{to_virtual};
        std::vector<float> rounded;
        Fake<fn::func_802D22C4> round{[&](uint8_t* r, velkor_context* x) {
            rounded.push_back(get_f32(x, 12));
            unit16c::round_half_away(r, x);
        }};
        Fake<fn::func_802D2210> vertex;
        // The 21 vertices of 16 bytes take 336 bytes and are requested first; the command block
        // then lies 56 bytes below them.
        const uint32_t b = 0x80380000 - 336, d = b - 56;
        g.h.args({1, node, 0x80299999}).sets({reg::v0}).call(func_802D2520, {{d, 56}, {node + 2, 2}, {0x803612F0, 1}});
        EXPECT_EQ(g.h.v0(), d);
        EXPECT_EQ(pool.sizes, (std::vector<uint32_t>{336, 56}));
        ASSERT_EQ(seg.calls().size(), 1u);
        EXPECT_EQ(seg.calls()[0].a[0], 0x07019080u);
        // The half at node + 2 keeps its low byte and gets 1 as its high byte: 0x37A5 becomes
        // 0x01A5.
        EXPECT_EQ(g.h.rdram.half(node + 2), 0x01A5u);
        EXPECT_EQ(g.h.rdram.half(node), 0x1122u);
        ASSERT_EQ(vertex.calls().size(), 21u);
        ASSERT_EQ(rounded.size(), 21u);
        for (uint32_t i = 0; i < 21; ++i) {
            SCOPED_TRACE(i);
            const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(i / 3) * 4096 + phase + static_cast<int32_t>(i % 3) * 16384) & 0xFFFF;
            const float hf = static_cast<float>(static_cast<double>(records::sine(g.h.rdram.data(), a)) * 20.0);
            EXPECT_EQ(f32_to_bits(rounded[i]), f32_to_bits(hf));
            const double r = hf < 0 ? hf - 0.5 : hf + 0.5;
            const std::array<uint32_t, 11> expected = {b, i, w(-1000 + 100 * static_cast<int32_t>(i)), w(static_cast<int32_t>(r)),
                                                       w(2000 - 7 * static_cast<int32_t>(i)), w(32 * static_cast<int32_t>(i)),
                                                       w(-5 * static_cast<int32_t>(i)), 0, 127, 0, 255};
            EXPECT_EQ(unit16c::vertex_args(vertex.calls()[i]), expected);
        }
        // Columns 0, 1 and 2 of the first row stand at angles 0, 0x4000 and 0x8000, where the sine
        // is 0, 1 and 0.
        if (phase == 0) {
            EXPECT_EQ(vertex.calls()[0].a[3], 0u);
            EXPECT_EQ(vertex.calls()[1].a[3], 20u);
            EXPECT_EQ(vertex.calls()[2].a[3], 0u);
        }
        // The second vertex address, b + 144, is that of vertex 9, the start of row 3.
        EXPECT_EQ(words(g.h, d, 14), (std::vector<uint32_t>{0x06000000, 0x07019128, 0x04B000C0, b, 0x06000000, 0x07019198,
                                                             0x04B000C0, b + 144, 0x06000000, 0x07019198, 0x06000000,
                                                             0x07019200, 0xB8000000, 0}));
        EXPECT_EQ(g.h.rdram.byte(0x803612F0), 0u);
    }
}

// Being stood on wins over speed and gives mode 2 even at speed 0. Otherwise a speed that compares
// unequal to 0 gives 1, which takes in tiny values and NaN, while -0.0 counts as 0.
TEST(Group16_172, TheGridTellsHowItsObjectIsTouched) {
    struct Case {
        bool stood_on;
        float speed;
        uint8_t mode;
    };
    const Case cases[] = {{true, 0.0f, 2}, {true, 3.0f, 2}, {false, 0.5f, 1}, {false, -1e-30f, 1},
                          {false, std::nanf(""), 1}, {false, -0.0f, 0}, {false, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stood_on << " " << c.speed);
        Grid g(0);
        if (c.stood_on) g.h.rdram.write_words(player + 0x214, {drawn});
        g.h.rdram.write_f32(drawn + 0xB8, c.speed);
        unit16c::FramePool pool(0x80380000, 2);
        Fake<fn::func_80277F50> seg{to_virtual};
        Fake<fn::func_802D22C4> round{unit16c::round_half_away};
        Fake<fn::func_802D2210> vertex;
        g.h.args({1, node, 0}).sets({reg::v0}).call(func_802D2520, {{0x80380000 - 392, 56}, {node + 2, 2}, {0x803612F0, 1}});
        EXPECT_EQ(g.h.rdram.byte(0x803612F0), c.mode);
    }
}

TEST(Group16_172, TheGridBuildsNothingOutsideItsDrawingCall) {
    struct Case {
        uint32_t kind;
        int blocks;
        size_t asked;
    };
    // The kind is compared as a whole word, so 0x101 does not count as 1. Both blocks are
    // requested even if the first request fails, which is why 0 and 1 available blocks both show
    // two requests.
    const Case cases[] = {{0, 2, 0}, {2, 2, 0}, {0x101, 2, 0}, {1, 0, 2}, {1, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.blocks);
        Grid g(0);
        unit16c::FramePool pool(0x80380000, c.blocks);
        Fake<fn::func_80277F50> seg{to_virtual};
        Fake<fn::func_802D22C4> round{unit16c::round_half_away};
        Fake<fn::func_802D2210> vertex;
        g.h.args({c.kind, node, 0}).sets({reg::v0}).call(func_802D2520);
        EXPECT_EQ(g.h.v0(), 0u);
        EXPECT_EQ(pool.sizes.size(), c.asked);
        EXPECT_EQ(vertex.calls().size(), 0u);
        // The node and the mode byte are changed after both blocks are known to exist, so a failed
        // build leaves them as they were.
        EXPECT_EQ(g.h.rdram.half(node + 2), 0x37A5u);
        EXPECT_EQ(g.h.rdram.byte(0x803612F0), 0x5Eu);
    }
}
