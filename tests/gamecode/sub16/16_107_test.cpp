// Warps and level exits.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
constexpr uint32_t request = 0x8033B248;
constexpr uint32_t area = 0x80270000;
constexpr uint32_t camera = 0x80271000;

void set_s16(Harness& h, uint32_t at, int16_t v) { h.rdram.write(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }
void answer(velkor_context* c, uint32_t v) { set_gpr(c, reg::v0, v); }

// Copies the eight bytes into an array, so that a whole request can be compared in one check.
std::array<uint8_t, 8> request_bytes(Harness& h) {
    const auto b = h.rdram.read(request, 8);
    return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
}

} // namespace

// The kind follows from how far the warp goes: 3 within the same area, 2 to another area of the
// same level and 1 to another level. A node of 248 or more gives 1 even when nothing else changes,
// while 247 still gives 3.
TEST(Group16_107, WarpRequestKinds) {
    struct Case {
        // The node is compared as a signed halfword: 0x10005 counts as 5 and 0xFFFF as -1, both
        // under 248. Only its low byte is stored, so the second one leaves 0xFF in the request.
        uint32_t level, area_number, node;
        uint8_t kind;
    } cases[] = {{9, 2, 10, 3}, {9, 1, 10, 2}, {8, 2, 10, 1}, {9, 2, 248, 1}, {9, 2, 247, 3}, {9, 2, 0x10005, 3}, {9, 2, 0xFFFF, 3}};
    for (const Case& c : cases) {
        Harness h;
        set_s16(h, 0x8032DDF8, 9);
        h.rdram.write_words(0x8032DDCC, {area});
        // The first byte of the area record is its number, reached through the pointer at
        // 0x8032DDCC, so the current area here is 2.
        h.rdram.write(area, {2});
        h.args({c.level, c.area_number, c.node, 0x11223344}).call(func_8024A700, {{request, 8}});
        EXPECT_EQ(request_bytes(h), (std::array<uint8_t, 8>{c.kind, static_cast<uint8_t>(c.level),
                                                            static_cast<uint8_t>(c.area_number),
                                                            static_cast<uint8_t>(c.node), 0x11, 0x22, 0x33, 0x44}))
            << c.node;
    }
}

// The level is compared as the s16 it is kept in: level -1 matches a0 = 0xFFFFFFFF.
TEST(Group16_107, WarpRequestComparesTheLevelAsAHalfword) {
    // Read without its sign, the stored level would be 0x0000FFFF, would differ from the argument,
    // and would give kind 1 in place of 3.
    Harness h;
    set_s16(h, 0x8032DDF8, -1);
    h.rdram.write_words(0x8032DDCC, {area});
    h.rdram.write(area, {2});
    h.args({0xFFFFFFFF, 2, 10, 0}).call(func_8024A700, {{request, 8}});
    EXPECT_EQ(request_bytes(h)[0], 3u);
}

namespace {

// Groups the fakes so that each test replaces the same callees with one declaration. They last
// until the end of the enclosing scope, so a declaration inside a loop gives each pass new ones.
struct WarpFakes {
    Fake<fn::func_802D8D90> start;
    Fake<fn::func_8024978C> exit_code;
    Fake<fn::func_80279BC8> op20;
    Fake<fn::func_8032180C> op21;
    Fake<fn::func_8032174C> op24;
    Fake<fn::func_8027A9C8> find;
    Fake<fn::func_8027A6B0> return_point;
    Fake<fn::func_8024B798> exit_timer;
};

constexpr uint32_t sequence = 0x8032D7CC;

// Plants an operation, its timer, node id 7 and argument 0xABCD, with level 9 and area 2 as the
// current place. A later request for level 9, area 2 is therefore a warp within the area.
void plant_pending(Harness& h, int16_t op, int16_t timer) {
    set_s16(h, 0x8033B252, op);
    set_s16(h, 0x8033B254, timer);
    set_s16(h, 0x8033B256, 7);
    h.rdram.write_words(0x8033B258, {0xABCD});
    set_s16(h, 0x8032DDF8, 9);
    h.rdram.write_words(0x8032DDCC, {area});
    h.rdram.write(area, {2});
}

} // namespace

// The timer is counted down first and the warp acts only when that brings it to exactly zero. From
// 2 it drops to 1 and waits; from 0 it passes to 0xFFFF and nothing happens either. The tests
// below plant 1 so that the warp acts on the first call.
TEST(Group16_107, PendingWarpWaitsForItsTimer) {
    for (int16_t timer : {int16_t{2}, int16_t{0}}) {
        WarpFakes fakes;
        Harness h;
        plant_pending(h, 22, timer);
        h.call(func_8024AEDC, {{0x8033B254, 2}});
        EXPECT_TRUE(call_log().empty());
        EXPECT_EQ(h.rdram.half(0x8033B254), static_cast<uint16_t>(timer - 1)); // 0 wraps to 0xFFFF
    }
    // Here the operation is left at zero, and the call does nothing, whatever the timer holds.
    WarpFakes fakes;
    Harness h;
    h.call(func_8024AEDC);
    EXPECT_TRUE(call_log().empty()); // nothing pending
}

// The byte is looked at before the word. With the byte set, an operation containing bit 0x10 ends
// with -9 and one without it with -2, although that row sets the word too. With the word alone, 25
// ends with -8 and 20 with -2, where 20 would otherwise give -3.
TEST(Group16_107, PendingWarpActsByOperation) {
    struct Case {
        const char* what;
        int16_t op;
        uint8_t flag_byte;
        uint32_t hold_word;
        // The order counts as well: operation 20 makes its extra call before the exit code is set,
        // operation 21 after it.
        std::vector<fn::Id> calls;
        int32_t code;
    } cases[] = {
        {"ended by the byte", 0x13, 1, 0, {fn::func_802D8D90, fn::func_8024978C}, -9},
        {"the byte without bit 0x10", 0x20, 1, 1, {fn::func_802D8D90, fn::func_8024978C}, -2},
        {"ended by the word", 25, 0, 1, {fn::func_802D8D90, fn::func_8024978C}, -8},
        {"ended by the word, other", 20, 0, 1, {fn::func_802D8D90, fn::func_8024978C}, -2},
        {"20", 20, 0, 0, {fn::func_802D8D90, fn::func_80279BC8, fn::func_8024978C}, -3},
        {"21", 21, 0, 0, {fn::func_802D8D90, fn::func_8024978C, fn::func_8032180C}, -1},
        {"22", 22, 0, 0, {fn::func_802D8D90, fn::func_8024978C}, -2},
    };
    for (const Case& c : cases) {
        WarpFakes fakes;
        Harness h;
        plant_pending(h, c.op, 1);
        h.rdram.write(0x8032D58C, {c.flag_byte});
        h.rdram.write_words(0x8032D5F0, {c.hold_word});
        h.call(func_8024AEDC, {{0x8033B254, 2}});
        std::vector<fn::Id> seen;
        for (const auto& call : call_log()) {
            seen.push_back(call.callee);
        }
        EXPECT_EQ(seen, c.calls) << c.what;
        ASSERT_EQ(fakes.exit_code.calls().size(), 1u);
        EXPECT_EQ(static_cast<int32_t>(fakes.exit_code.calls()[0].a[0]), c.code) << c.what;
        if (c.op == 21 && c.hold_word == 0) {
            EXPECT_EQ(fakes.op21.calls()[0].a[0], 2u);
            EXPECT_EQ(fakes.op21.calls()[0].a[1], 0x3F0u);
        }
    }
}

TEST(Group16_107, PendingWarpThroughTheLevelSequence) {
    {
        WarpFakes fakes;
        Harness h;
        plant_pending(h, 23, 1);
        // Operation 23 points the sequence at its first entry, whose bytes are level 9 and area 3.
        // The node is 248, so the request gets kind 1 although level 9 is already the current one.
        h.rdram.write(sequence, {9, 3, 0});
        h.call(func_8024AEDC, {{0x8033B254, 2}, {0x8032DDD0, 4}, {request, 8}});
        EXPECT_EQ(h.rdram.word(0x8032DDD0), sequence);
        EXPECT_EQ(request_bytes(h), (std::array<uint8_t, 8>{1, 9, 3, 248, 0, 0, 0, 0}));
    }
    for (uint8_t next_level : {uint8_t{12}, uint8_t{0}}) {
        WarpFakes fakes;
        Harness h;
        plant_pending(h, 24, 1);
        h.rdram.write_words(0x8032DDD0, {sequence});
        // Entries are 16 bytes apart and operation 24 moves on by one. The third byte, 0x0D,
        // leaves 5 in the halfword at 0x8033BAC8, so its bit 0x08 is dropped.
        h.rdram.write(sequence + 16, {9, 1, 0x0D});
        // The entry after the new one decides the node: a level there gives 249, and a zero, which
        // ends the sequence, gives 250.
        h.rdram.write(sequence + 32, {next_level});
        h.call(func_8024AEDC, {{0x8033B254, 2}, {0x8032DDD0, 4}, {request, 8}, {0x8033BAC8, 2}});
        EXPECT_EQ(h.rdram.word(0x8032DDD0), sequence + 16);
        EXPECT_EQ(h.rdram.half(0x8033BAC8), 5u);
        EXPECT_EQ(request_bytes(h), (std::array<uint8_t, 8>{1, 9, 1, static_cast<uint8_t>(next_level ? 249 : 250), 0, 0, 0, 0}));
        EXPECT_EQ(fakes.op24.calls()[0].a[0], 2u);
        EXPECT_EQ(fakes.op24.calls()[0].a[1], 0x3FFu);
    }
}

TEST(Group16_107, PendingWarpToANode) {
    constexpr uint32_t node = 0x80272000;
    for (uint8_t level : {uint8_t{0x89}, uint8_t{0x04}}) {
        WarpFakes fakes;
        // Declared after the one in the group, this fake takes the calls while it is in scope, and
        // supplies the node address that the group's fake does not.
        Fake<fn::func_8027A9C8> find([](uint8_t*, velkor_context* c) { answer(c, node); });
        Harness h;
        plant_pending(h, 19, 1);
        // The level byte loses its top bit: 0x89 becomes 9, the current level, and with area 2
        // this gives kind 3. 0x04 is another level and gives kind 1, for which the exit timer must
        // not be started.
        h.rdram.write(node, {7, level, 2, 5});
        h.call(func_8024AEDC, {{0x8033B254, 2}, {request, 8}});
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 7u);
        const uint8_t kind = (level & 0x7F) == 9 ? 3 : 1;
        EXPECT_EQ(request_bytes(h), (std::array<uint8_t, 8>{kind, static_cast<uint8_t>(level & 0x7F), 2, 5, 0, 0, 0xAB, 0xCD}));
        EXPECT_EQ(fakes.return_point.calls()[0].a[0], node);
        ASSERT_EQ(fakes.exit_timer.calls().size(), kind != 1 ? 1u : 0u);
        if (kind != 1) {
            EXPECT_EQ(fakes.exit_timer.calls()[0].a[0], 2u);
            EXPECT_EQ(fakes.exit_timer.calls()[0].a[1], 0u);
        }
    }
}

// Unlike the pending warp, this timer is tested before it is counted down, so 0 is the value that
// acts and then wraps to 0xFFFF. -1 just goes on to -2. On acting, the result is the requested
// level, or with no request the stored halfword, where -3 is sign-extended to 0xFFFFFFFD.
TEST(Group16_107, ExitTestAfterTheTimer) {
    struct Case {
        int16_t timer;
        uint8_t kind;
        uint32_t result;
    } cases[] = {{5, 1, 0}, {0, 1, 9}, {0, 0, 0xFFFFFFFD}, {-1, 1, 0}};
    for (const Case& c : cases) {
        Harness h;
        set_s16(h, 0x8033B23C, c.timer);
        h.rdram.write(request, {c.kind, 9});
        set_s16(h, 0x8033B250, -3);
        set_s16(h, 0x8033B26A, 0x44);
        h.sets({reg::v0}).call(func_8024B940, {{0x8033B23C, 2}, {0x8033B26A, 2}});
        EXPECT_EQ(h.v0(), c.result) << c.timer;
        EXPECT_EQ(h.rdram.half(0x8033B23C), static_cast<uint16_t>(c.timer - 1));
        EXPECT_EQ(h.rdram.half(0x8033B26A), c.timer == 0 ? 0u : 0x44u);
    }
}

// Types 27 to 30 choose entries 0 to 3 of the area's table, and 26 and 31 fall just outside. An
// inactive entry does nothing. Level 6 adds a condition of its own: a count of 69 still warps and
// 70 does not.
TEST(Group16_107, InstantWarpByTheFloor) {
    constexpr uint32_t floor_surface = 0x80380000, table = 0x80273000, new_area = 0x80274000, new_camera = 0x80275000;
    struct Case {
        int16_t level, type;
        uint32_t count;
        uint8_t active;
        bool warps;
    } cases[] = {{9, 28, 0, 1, true}, {9, 26, 0, 1, false}, {9, 31, 0, 1, false}, {9, 28, 0, 0, false},
                 {6, 28, 69, 1, true}, {6, 28, 70, 1, false}, {9, 27, 0, 1, true}, {9, 30, 0, 1, true}};
    for (const Case& c : cases) {
        Fake<fn::func_8027A010> count([&](uint8_t*, velkor_context* ctx) { answer(ctx, c.count); });
        // Changing the area replaces the global area pointer, as this fake does. The code under
        // test has to read the pointer again afterwards, or ps + 0x90 and the camera yaw would go
        // to the old area.
        Fake<fn::func_8027B0C0> change([](uint8_t* r, velkor_context*) { sw(r, 0x8032DDCC, new_area); });
        Fake<fn::func_8028C7A0> move_camera;
        Harness h;
        set_s16(h, 0x8032DDF8, c.level);
        set_s16(h, 0x8032DDF4, 2);
        h.rdram.write_words(0x8032D93C, {ps});
        h.rdram.write_words(ps + 0x68, {floor_surface});
        h.rdram.write_words(ps + 0x88, {body});
        set_s16(h, floor_surface, c.type);
        h.rdram.write_words(0x8032DDCC, {area});
        h.rdram.write_words(area + 0x1C, {table});
        h.rdram.write_words(area + 0x24, {camera});
        h.rdram.write_words(new_area + 0x24, {new_camera});
        set_s16(h, camera + 2, 0x1234);
        // the entry of types 27-30, entry 1 for the others: (10, -20, 30)
        const uint32_t entry = c.type >= 27 && c.type <= 30 ? static_cast<uint32_t>(c.type - 27) : 1;
        // An entry is 8 bytes: active, area number, then x, y and z as signed halfwords. 0xFF,
        // 0xEC is -20.
        h.rdram.write(table + 8 * entry, {c.active, 3, 0, 10, 0xFF, 0xEC, 0, 30});
        h.rdram.write_f32(ps + 0x3C, 100.0f);
        h.call(func_8024A374, {{ps, 0xC8}, {body, 0x260}, {new_camera, 4}, {0x8032DDCC, 4}});
        if (c.level == 6) {
            ASSERT_EQ(count.calls().size(), 1u);
            EXPECT_EQ(count.calls()[0].a[0], 1u);
            EXPECT_EQ(count.calls()[0].a[1], 0u);
            EXPECT_EQ(count.calls()[0].a[2], 24u);
        }
        if (!c.warps) {
            EXPECT_TRUE(change.calls().empty());
            EXPECT_EQ(h.rdram.f32(ps + 0x3C), 100.0f);
            continue;
        }
        // The entry holds a displacement, not a target: 100 + 10 gives 110. The object gets the
        // finished position, while the camera call below gets the bare displacement.
        EXPECT_EQ(h.rdram.f32(ps + 0x3C), 110.0f);
        EXPECT_EQ(h.rdram.f32(ps + 0x40), -20.0f);
        EXPECT_EQ(h.rdram.f32(ps + 0x44), 30.0f);
        EXPECT_EQ(h.rdram.f32(body + 0xA0), 110.0f);
        EXPECT_EQ(h.rdram.f32(body + 0xA8), 30.0f);
        EXPECT_EQ(change.calls()[0].a[0], 3u);
        EXPECT_EQ(h.rdram.word(ps + 0x90), new_area);
        ASSERT_EQ(move_camera.calls().size(), 1u);
        EXPECT_EQ(move_camera.calls()[0].f12, 10.0f);
        EXPECT_EQ(move_camera.calls()[0].f14, -20.0f);
        EXPECT_EQ(bits_to_f32(move_camera.calls()[0].a[2]), 30.0f);
        // The halfword at offset 2 is carried from the old area's camera to the new one.
        EXPECT_EQ(h.rdram.half(new_camera + 2), 0x1234u);
    }
}

TEST(Group16_107, LevelStartReset) {
    // Both answers of the file check are tried: a file that does not exist sets the byte at
    // 0x8033B26E to 1.
    for (uint32_t exists : {0u, 1u}) {
        Fake<fn::func_80279E44> file([&](uint8_t*, velkor_context* ctx) { answer(ctx, exists); });
        Fake<fn::func_80254F44> a;
        Fake<fn::func_8027A698> b;
        Fake<fn::func_8027A5D4> c;
        Fake<fn::func_80287BC4> d;
        Fake<fn::func_802E3E50> e;
        Harness h;
        // The file number counts from 1 here but is passed on counting from 0, so 3 is expected as
        // 2.
        set_s16(h, 0x8032DDF4, 3);
        // These fields get nonzero values first, because memory that began at zero could not show
        // that the reset clears them.
        h.rdram.write(request, {2});
        set_s16(h, 0x8033B252, 20);
        set_s16(h, 0x8033BAC6, 4);
        set_s16(h, 0x8033BACC, 4);
        h.rdram.write_words(0x8032DDD0, {0x8032D7CC});
        h.rdram.write(0x8032DD94, {1});
        h.args({0, 16}).sets({reg::v0}).call(func_8024BD5C, {{0x8032D000, 0x1000}, {0x8033B000, 0x1000}});
        EXPECT_EQ(h.v0(), 16u);
        EXPECT_EQ(h.rdram.byte(request), 0u);
        EXPECT_EQ(h.rdram.half(0x8033B252), 0u);
        EXPECT_EQ(file.calls()[0].a[0], 2u);
        EXPECT_EQ(h.rdram.byte(0x8033B26E), exists ? 0u : 1u);
        EXPECT_EQ(h.rdram.half(0x8032DDF8), 16u);
        EXPECT_EQ(h.rdram.half(0x8033BAC6), 0u);
        EXPECT_EQ(h.rdram.half(0x8033BACC), 0u);
        EXPECT_EQ(h.rdram.word(0x8032DDD0), 0u);
        EXPECT_EQ(h.rdram.byte(0x8032DD94), 0u);
        // The file check comes first and the five resets follow in this order; the size check also
        // rules out a repeated call.
        const std::vector<fn::Id> order = {fn::func_80279E44, fn::func_80254F44, fn::func_8027A698, fn::func_8027A5D4,
                                           fn::func_80287BC4, fn::func_802E3E50};
        ASSERT_EQ(call_log().size(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(call_log()[i].callee, order[i]);
        }
    }
}
