// Object creation from a script, list unlinking, distance-to-level value, debug text lists and
// debug spawning.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The first three addresses hold pointers. A test writes the address of its own data there, and
// the routine under test has to follow it, so changing pad or obj below needs no other change as
// long as the pointers are planted from the same constants.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t list_heads_pointer = 0x803610E8;
constexpr uint32_t controller_pointer = 0x8032D5E4;
// filtered and counter are neighbouring words, which is why the direction test names both as one
// range of 8 bytes.
constexpr uint32_t filtered = 0x80330E88;
constexpr uint32_t counter = 0x80330E8C;
constexpr uint32_t page = 0x80330E94;
constexpr uint32_t spawn_gate = 0x8033D2DE;
constexpr uint32_t pad = 0x80300100;
constexpr uint32_t obj = 0x80310000;

} // namespace

// A node keeps its previous link at +0 and its next link at +4, while the free list is chained
// through +0 alone. The first word therefore changes its meaning during the call: a must be read
// from b before old is stored there, or a's next link can no longer be found.
TEST(Group15_153, UnlinkPushesTheNodeOnTheFreeList) {
    Harness h;
    constexpr uint32_t head = 0x80300000, a = 0x80300010, b = 0x80300020, c = 0x80300030, old = 0x80300040;
    h.rdram.write_words(head, {old});
    h.rdram.write_words(a, {0, b});
    h.rdram.write_words(b, {a, c});
    h.rdram.write_words(c, {b, 0});
    // The four ranges are the words that change. The next link of b is not among them, so it still
    // points to c after the call.
    h.sets({reg::v0}).args({head, b}).call(func_802C9950, {{head, 4}, {a + 4, 4}, {b, 4}, {c, 4}});
    EXPECT_EQ(h.v0(), b);
    EXPECT_EQ(h.rdram.word(a + 4), c);
    EXPECT_EQ(h.rdram.word(c), a);
    EXPECT_EQ(h.rdram.word(b), old);
    EXPECT_EQ(h.rdram.word(head), b);
}

// The first script word picks the list. Below 0x01000000 the list is bits 16 to 23, so 0x000500FF
// gives 5; from there up it is 8. Of the lists tried, only 12 sets the flag and only 4, 5 and 10
// lead to the call of func_802C9E5C.
TEST(Group15_153, ObjectCreationChoosesTheListFromTheScript) {
    struct Case {
        uint32_t first_word;
        uint32_t list;
        bool flag_0x10;
        bool snapped;
    };
    const Case cases[] = {
        {0x000C0000, 12, true, false}, {0x01000000, 8, false, false}, {0x00040000, 4, false, true},
        {0x000500FF, 5, false, true},  {0x000A0000, 10, false, true}, {0x00000000, 0, false, false},
        {0x00FFFFFF, 255, false, false}, {0xFFFF0000, 8, false, false}, // compared unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_word);
        constexpr uint32_t heads = 0x80320000, script = 0x80330000;
        // The halfword at +0x74 starts with bits already set, so that a plain store of 0x10 would
        // differ from the expected 0x0111.
        Fake<fn::func_802C9C00> take([](uint8_t* rdram, velkor_context* ctx) {
            sh(rdram, obj + 0x74, 0x0101);
            set_gpr(ctx, reg::v0, obj);
        });
        Fake<fn::func_802C9E5C> snap;
        Harness h;
        h.rdram.write_words(list_heads_pointer, {heads});
        h.rdram.write_words(script, {c.first_word});
        h.sets({reg::v0}).args({script}).call(func_802C9F04, {{obj, 0x260}});
        EXPECT_EQ(h.v0(), obj);
        ASSERT_EQ(take.calls().size(), 1u);
        // List heads lie 104 bytes apart: list 12 starts at heads + 1248.
        EXPECT_EQ(take.calls()[0].a[0], heads + 104 * c.list);
        EXPECT_EQ(h.rdram.word(obj + 0x1CC), script);
        EXPECT_EQ(h.rdram.word(obj + 0x20C), script);
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.flag_0x10 ? 0x0111u : 0x0101u);
        ASSERT_EQ(snap.calls().size(), c.snapped ? 1u : 0u);
        if (c.snapped) {
            EXPECT_EQ(snap.calls()[0].a[0], obj);
        }
    }
}

// Below 500 the value is a flat 127, so the formula starts with a drop to 60 at exactly 500. The
// limit itself still counts: 2500 / 1000 * 64 + 60 is 220, and just above it the value is 0.
TEST(Group15_153, DistanceToLevel) {
    struct Case {
        float distance;
        uint32_t value;
    };
    // limit 3000.0: (d - 500) / 1000 * 64 + 60
    const Case cases[] = {{0.0f, 127}, {499.99f, 127}, {500.0f, 60}, {1500.0f, 124}, {1000.0f, 92},
                          {3000.0f, 220}, {3000.5f, 0}, {-1.0f, 127},
                          {510.0f, 60}}; // 60.64 truncated
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Harness h;
        // The limit is read from memory, so each fresh harness needs it planted before the call.
        h.rdram.write_f32(0x80337E10, 3000.0f);
        h.sets({reg::v0}).float_args(c.distance).call(func_802CA230);
        EXPECT_EQ(h.v0(), c.value);
    }
}

TEST(Group15_153, EmptyAndConstantRoutines) {
    Harness h;
    h.call(func_802CA370);
    // The two arguments go to the stack words that the calling convention reserves for a0 and a1,
    // and both result registers come back as zero.
    h.sets({reg::v0, reg::v1}).args({0x11, 0x22}).call(func_802CA3E0, {{gvda::testing::stack_top, 8}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.v1(), 0u);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x11u);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), 0x22u);
}

// The record is six halfwords: a cleared one, then the five arguments in order. Wider arguments
// lose their upper half, so 0x12340050 is stored as 0x0050.
TEST(Group15_153, TextListInitialisation) {
    Harness h;
    constexpr uint32_t list = 0x803612A0;
    // Filling the record with ones first makes a field that is not written visible, above all the
    // leading zero.
    h.rdram.write_words(list, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    h.args({list, 180, 30, 0xFFFFFFF0}).stack_args({0x12340050, 15}).call(func_802CA418, {{list, 12}});
    EXPECT_EQ(h.rdram.read(list, 12),
              (std::vector<uint8_t>{0, 0, 0, 180, 0, 30, 0xFF, 0xF0, 0x00, 0x50, 0, 15}));
}

// The page prints a title and then label and value pairs, all truncated toward zero. Six lines are
// unconditional, the floor's height among them even when no surface was found; the surface adds
// three and water above the object one more.
TEST(Group15_153, PositionPagePrintsTheValuesInOrder) {
    struct Case {
        bool floor;
        float water;
        float x, z;
        int32_t cell;
        int32_t heading = 0x4000, yaw = 90; // 0x4000 / 182.0 = 90.02
    };
    // cell: (z + 8192) / 1024 x 16 + (x + 8192) / 1024, each quotient toward zero
    const Case cases[] = {
        {true, 600.0f, -1500.5f, 2100.0f, 166},   // 10 x 16 + 6
        {false, -100.0f, -1500.5f, 2100.0f, 166},
        {false, -100.0f, -1025.0f, 1023.0f, 134}, // 9215 / 1024 = 8, 7167 / 1024 = 6: one short of the next
        {false, -100.0f, -9000.7f, -8200.2f, 0},  // -808 / 1024 and -8 / 1024 are 0, not -1
        {false, 300.9f, -1500.5f, 2100.0f, 166, -0x4000, -90}, // water at y is not above it; a signed facing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        constexpr uint32_t surface = 0x80340000;
        gvda::testing::call_log().clear();
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            // The surface comes back through the pointer in a3 and the height in f0, so the two
            // can be set independently.
            sw(rdram, gpr(ctx, reg::a3), c.floor ? surface : 0);
            set_f32(ctx, 0, 120.75f);
        });
        Fake<fn::func_80381BA0> water([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.water); });
        Fake<fn::func_802CA680> title;
        Fake<fn::func_802CA618> value;
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0xC8, {static_cast<uint32_t>(c.heading)});
        h.rdram.write_f32(obj + 0xA0, c.x);
        h.rdram.write_f32(obj + 0xA4, 300.9f);
        h.rdram.write_f32(obj + 0xA8, c.z);
        h.rdram.write_words(0x80337FF0, {0x4066C000, 0}); // 182.0 as a double
        // The first halfword and the last two bytes are printed as signed numbers: 0x800A becomes
        // -0x7FF6 and 0xFE becomes -2. The 0x55 bytes between them must not show up in a line.
        h.rdram.write(surface, {0x80, 0x0A, 0x55, 0x55, 0xFE, 0x07});
        h.call(func_802CA6D0);

        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, c.x);
        EXPECT_EQ(floor.calls()[0].f14, 300.9f);
        // After two floats in f12 and f14 the convention passes the third in an integer register,
        // so z arrives as raw bits in a2.
        EXPECT_EQ(bits_to_f32(floor.calls()[0].a[2]), c.z);
        ASSERT_EQ(water.calls().size(), 1u);
        EXPECT_EQ(water.calls()[0].f12, c.x);
        EXPECT_EQ(water.calls()[0].f14, c.z);
        ASSERT_EQ(title.calls().size(), 1u);
        EXPECT_EQ(title.calls()[0].a[0], 0x80337EB4u);
        EXPECT_EQ(title.calls()[0].a[1], 0u);
        std::vector<std::pair<uint32_t, int32_t>> want = {{0x80337EBC, c.cell},
                                                          {0x80337EC4, static_cast<int32_t>(c.x)},
                                                          {0x80337ECC, 300},
                                                          {0x80337ED4, static_cast<int32_t>(c.z)},
                                                          {0x80337EDC, 120},
                                                          {0x80337EE4, c.yaw}};
        if (c.floor) {
            want.insert(want.end(), {{0x80337EEC, -0x7FF6}, {0x80337EF8, -2}, {0x80337F04, 7}});
        }
        // The comparison is strict, so water at exactly 300.9 adds no line.
        if (c.water > 300.9f) {
            want.push_back({0x80337F10, 600});
        }
        ASSERT_EQ(value.calls().size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(value.calls()[i].a[0], want[i].first) << i;
            EXPECT_EQ(static_cast<int32_t>(value.calls()[i].a[1]), want[i].second) << i;
        }
    }
}

TEST(Group15_153, EightValuePage) {
    Fake<fn::func_802CA680> title;
    Fake<fn::func_802CA990> values;
    Harness h;
    h.call(func_802CAA6C);
    ASSERT_EQ(title.calls().size(), 1u);
    EXPECT_EQ(title.calls()[0].a[0], 0x80337F44u);
    EXPECT_EQ(title.calls()[0].a[1], 0u);
    ASSERT_EQ(values.calls().size(), 1u);
    EXPECT_EQ(values.calls()[0].a[0], 0x80330E40u);
}

// The first report comes at once, the second six frames later and the next after two. The state
// lives in filtered and counter between calls, so all ten frames have to share one harness.
TEST(Group15_153, HeldDirectionReportsOnFramesOneSevenAndNine) {
    Harness h;
    h.rdram.write_words(controller_pointer, {pad});
    // Only the bits 0x0F00 of the held buttons pass, which turns 0x0230 into 0x0200.
    h.rdram.write(pad + 0x10, {0x02, 0x30}); // a direction and a non-direction bit
    std::vector<int> reported;
    for (int frame = 1; frame <= 10; ++frame) {
        h.call(func_802CAAE4, {{filtered, 8}});
        if (h.rdram.word(filtered) != 0) {
            EXPECT_EQ(h.rdram.word(filtered), 0x0200u);
            reported.push_back(frame);
        }
    }
    EXPECT_EQ(reported, (std::vector<int>{1, 7, 9}));
    // Without a direction bit the counter returns to 0, so the next press is reported at once
    // again instead of continuing the old rhythm.
    h.rdram.write(pad + 0x10, {0x00, 0xFF});
    h.call(func_802CAAE4, {{filtered, 8}});
    EXPECT_EQ(h.rdram.word(filtered), 0u);
    EXPECT_EQ(h.rdram.word(counter), 0u);
    // every direction bit is kept, and a release clears a report of the frame before
    h.rdram.write(pad + 0x10, {0x0D, 0x00});
    h.call(func_802CAAE4, {{filtered, 8}});
    EXPECT_EQ(h.rdram.word(filtered), 0x0D00u);
    h.rdram.write(pad + 0x10, {0xF0, 0xFF});
    h.call(func_802CAAE4, {{filtered, 8}});
    EXPECT_EQ(h.rdram.word(filtered), 0u);
    EXPECT_EQ(h.rdram.word(counter), 0u);
}

// Spawning needs page 3 and a gate of exactly 1. Each of the three button bits then acts on its
// own, in a fixed order: 0x0700 gives three spawns, and 0x0500 leaves out the middle one.
TEST(Group15_153, DebugSpawnerOnPageThree) {
    struct Case {
        int8_t page;
        uint16_t gate;
        uint16_t pressed;
        std::vector<std::pair<uint32_t, uint32_t>> spawns; // model, script
    };
    const Case cases[] = {
        {3, 1, 0x0700, {{190, 0x13001F3C}, {130, 0x13001650}, {190, 0x13000708}}},
        {3, 1, 0x0200, {{130, 0x13001650}}},
        {2, 1, 0x0700, {}},
        {3, 0, 0x0700, {}},
        {4, 1, 0x0700, {}},
        {3, 2, 0x0700, {}},
        {3, 0x0101, 0x0700, {}}, // the gate is the whole halfword
        {3, 1, 0xF8FF, {}},      // no other button spawns
        {3, 1, 0x0500, {{190, 0x13001F3C}, {190, 0x13000708}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        Fake<fn::func_8029EF64> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80320000); });
        Harness h;
        h.rdram.write(page, {static_cast<uint8_t>(c.page)});
        h.rdram.write(spawn_gate, {static_cast<uint8_t>(c.gate >> 8), static_cast<uint8_t>(c.gate)});
        h.rdram.write_words(controller_pointer, {pad});
        // The spawner reads the halfword at +0x12, not the one at +0x10 that the direction filter
        // uses.
        h.rdram.write(pad + 0x12, {static_cast<uint8_t>(c.pressed >> 8), static_cast<uint8_t>(c.pressed)});
        h.rdram.write_words(active_object, {obj});
        h.call(func_802CB264);
        ASSERT_EQ(spawn.calls().size(), c.spawns.size());
        for (size_t i = 0; i < c.spawns.size(); ++i) {
            const auto& call = spawn.calls()[i];
            // The first four arguments are the same for every spawn; the active object, the model
            // and the script follow on the stack.
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{0, 0, 100, 200}));
            EXPECT_EQ(call.stack[0], obj);
            EXPECT_EQ(call.stack[1], c.spawns[i].first);
            EXPECT_EQ(call.stack[2], c.spawns[i].second);
        }
    }
}
