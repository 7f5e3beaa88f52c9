// Particle field: kind dispatch, set-up, placement and vertex groups.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// One byte naming the kind that holds the field, with 0 for none. The entry compares it with the
// requested kind to choose between setting up, drawing and freeing.
constexpr uint32_t owner_at = 0x80331750;
// Holds the pointer to the particle array, whose entries are 56 bytes each: the tests use a
// halfword at +2 and the position as three words at +4, +8 and +12.
constexpr uint32_t field_at = 0x80361400;
constexpr uint32_t field = 0x80300000;
constexpr uint32_t pool = 0x80200000;
constexpr uint32_t v1 = 0x803F0100, v2 = 0x803F0200, v3 = 0x803F0300;
constexpr uint32_t display = 0x80280000;

// Gives the raw bits of a float, needed where one is passed in an integer register and so cannot
// be compared as a float.
uint32_t bits(float f) { return f32_to_bits(f); }

// Random values handed out in order, as func_80383CB4 gives them.
struct Randoms {
    std::vector<float> values;
    size_t next = 0;
    // at() throws once the planted values run out, so a surplus draw fails loudly, while next
    // tells the test how many were used.
    void operator()(uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, values.at(next++)); }
};

} // namespace

TEST(Group15_164, EntryByKind) {
    struct Case {
        const char* name;
        int16_t pending;
        int8_t owner;
        int32_t kind;
        uint32_t allocates; // what func_802DDDF0 gives
        fn::Id routine;     // fn::count: none
        int32_t routine_kind;
        bool sets_up, frees;
        uint32_t v0;
    };
    // A pending value other than -1 ends the call at once. An owner that differs from the
    // requested kind is freed, and nothing is drawn in that call. Kinds from 10 up go to
    // func_802E1F48, which does its own set-up, so kind 11 without an owner does not call
    // func_802DDDF0 here.
    const Case cases[] = {
        {"a pending request", 5, 0, 1, 1, fn::count, 0, false, false, 0},
        {"kind 1 set up", -1, 0, 1, 1, fn::func_802DF748, 1, true, false, display},
        {"kind 1 without memory", -1, 0, 1, 0, fn::count, 0, true, false, 0},
        {"kind 2 owned", -1, 2, 2, 1, fn::func_802DF748, 2, false, false, display},
        {"kind 3 while 2 owns frees", -1, 2, 3, 1, fn::count, 0, false, true, 0},
        {"kind 0 with no owner", -1, 0, 0, 0, fn::count, 0, true, false, 0},
        {"kind 5 owned", -1, 5, 5, 1, fn::count, 0, false, false, 0},
        {"kind 3 owned", -1, 3, 3, 1, fn::func_802DF748, 3, false, false, display},
        {"kind 4 owned", -1, 4, 4, 1, fn::count, 0, false, false, 0},
        {"kind 9 owned", -1, 9, 9, 1, fn::count, 0, false, false, 0},
        {"kind 10 owned", -1, 10, 10, 1, fn::func_802E1F48, 10, false, false, display},
        {"kind 11", -1, 0, 11, 1, fn::func_802E1F48, 11, false, false, display},
        {"kind 11 while 12 owns frees", -1, 12, 11, 1, fn::count, 0, false, true, 0},
        {"kind 11 owned", -1, 11, 11, 1, fn::func_802E1F48, 11, false, false, display},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast through int32_t keeps the sign, so -1 arrives as 0xFFFFFFFF, the way a signed
        // halfword is returned in a register.
        Fake<fn::func_802D8C6C> pending(gives(static_cast<uint32_t>(static_cast<int32_t>(c.pending))));
        Fake<fn::func_802DDDF0> set_up(gives(c.allocates));
        Fake<fn::func_802DE0BC> release;
        Fake<fn::func_802DF748> small_kinds(gives(display));
        Fake<fn::func_802E1F48> large_kinds(gives(display));
        Harness h;
        h.rdram.write(owner_at, {static_cast<uint8_t>(c.owner)});
        h.rdram.write_words(field_at, {field});
        h.sets({reg::v0}).args({static_cast<uint32_t>(c.kind), v1, v2, v3}).call(func_802DFBC8);
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(pending.calls().size(), 1u);
        ASSERT_EQ(set_up.calls().size(), c.sets_up ? 1u : 0u);
        if (c.sets_up) {
            EXPECT_EQ(set_up.calls()[0].a[0], static_cast<uint32_t>(c.kind));
        }
        ASSERT_EQ(release.calls().size(), c.frees ? 1u : 0u);
        if (c.frees) {
            EXPECT_EQ(release.calls()[0].a[0], field);
        }
        ASSERT_EQ(small_kinds.calls().size(), c.routine == fn::func_802DF748 ? 1u : 0u);
        ASSERT_EQ(large_kinds.calls().size(), c.routine == fn::func_802E1F48 ? 1u : 0u);
        if (c.routine == fn::func_802DF748) {
            const auto& call = small_kinds.calls()[0];
            // The second and third vectors change places on the way to this routine. The large
            // kinds below get them in the original order.
            EXPECT_EQ(std::vector<uint32_t>(call.a.begin(), call.a.end()),
                      (std::vector<uint32_t>{static_cast<uint32_t>(c.routine_kind), v1, v3, v2}));
        }
        if (c.routine == fn::func_802E1F48) {
            const auto& call = large_kinds.calls()[0];
            EXPECT_EQ(std::vector<uint32_t>(call.a.begin(), call.a.end()),
                      (std::vector<uint32_t>{static_cast<uint32_t>(c.routine_kind), v1, v2, v3}));
        }
    }
}

TEST(Group15_164, LargeKinds) {
    struct Case {
        const char* name;
        int8_t owner;
        int32_t kind;
        uint32_t set_up_gives, in_use;
        bool sets_up, counts, draws;
    };
    // The set-up is called only without an owner, and its failure ends the call before the count
    // is refreshed. After that the count is refreshed even for kinds 10 and 15, which draw
    // nothing, and a count of zero also skips the drawing.
    const Case cases[] = {
        {"set up and drawn", 0, 12, 1, 5, true, true, true},
        {"no memory", 0, 12, 0, 5, true, false, false},
        {"owned and drawn", 13, 13, 1, 60, false, true, true},
        {"none in use", 13, 13, 1, 0, false, true, false},
        {"kind 10 draws nothing", 0, 10, 1, 5, true, true, false},
        {"kind 15 draws nothing", 0, 15, 1, 5, true, true, false},
        {"kind 14", 14, 14, 1, 1, false, true, true},
        {"kind 11", 11, 11, 1, 30, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802E1238> set_up(gives(c.set_up_gives));
        // Kinds 13 and 14: the number in use comes from the s16 at 0x8036142E.
        Fake<fn::func_802E1ED8> in_use([](uint8_t* rdram, velkor_context* ctx) {
            const int32_t kind = gpr_s(ctx, reg::a0);
            if (kind == 13 || kind == 14) {
                sw(rdram, 0x8036143C, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, 0x8036142E))));
            }
        });
        Fake<fn::func_802E1BB8> draw(gives(display));
        Harness h;
        h.rdram.write(owner_at, {static_cast<uint8_t>(c.owner)});
        const bool counted_by_state = c.kind == 13 || c.kind == 14;
        // The planted value differs from the right one, as 7 - n cannot equal n for a whole
        // number. With none in use it is 7, so reading the count before it is refreshed would
        // wrongly draw.
        h.rdram.write_words(0x8036143C, {counted_by_state ? 7 - c.in_use : c.in_use}); // stale for 13 and 14
        half(h, 0x8036142E, static_cast<int16_t>(c.in_use));
        h.sets({reg::v0}).args({static_cast<uint32_t>(c.kind), v1, v2, v3}).call(func_802E1F48, {{0x8036143C, 4}});
        EXPECT_EQ(h.rdram.word(0x8036143C), c.in_use);
        EXPECT_EQ(h.v0(), c.draws ? display : 0u);
        ASSERT_EQ(set_up.calls().size(), c.sets_up ? 1u : 0u);
        if (c.sets_up) {
            EXPECT_EQ(set_up.calls()[0].a[0], static_cast<uint32_t>(c.kind));
        }
        ASSERT_EQ(in_use.calls().size(), c.counts ? 1u : 0u);
        if (c.counts) {
            EXPECT_EQ(in_use.calls()[0].a[0], static_cast<uint32_t>(c.kind));
        }
        ASSERT_EQ(draw.calls().size(), c.draws ? 1u : 0u);
        if (c.draws) {
            const auto& call = draw.calls()[0];
            // This is where the large kinds swap the last two vectors, one level deeper than the
            // small ones.
            EXPECT_EQ(std::vector<uint32_t>(call.a.begin(), call.a.end()),
                      (std::vector<uint32_t>{static_cast<uint32_t>(c.kind), v1, v3, v2}));
        }
    }
}

TEST(Group15_164, SetUp) {
    struct Case {
        const char* name;
        int32_t kind;
        uint32_t allocated;
        uint32_t count, in_use; // afterwards
        bool allocates;
        uint32_t v0;
    };
    // Kinds 11 and 12 set both the count and the number in use; 13 and 14 set the count to 60 and
    // leave the number in use at 9. In the case without memory the counts are already changed to
    // 30 when the allocation fails.
    const Case cases[] = {
        {"kind 11", 11, field, 30, 30, true, 1},  {"kind 12", 12, field, 15, 15, true, 1},
        {"kind 13", 13, field, 60, 9, true, 1},   {"kind 14", 14, field, 60, 9, true, 1},
        {"kind 10 keeps the count", 10, field, 7, 9, true, 1},
        {"kind 0", 0, field, 7, 9, false, 0},      {"no memory", 11, 0, 30, 30, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80278C58> alloc(gives(c.allocated));
        // Really clears the memory, so that the order matters: values given before the clearing
        // would be lost and the checks on them would fail.
        Fake<fn::func_80324570> clear([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < gpr(ctx, reg::a1); ++k) {
                sb(rdram, gpr(ctx, reg::a0) + k, 0);
            }
        });
        Randoms randoms{{0.0f, 0.999f, 0.5f, 0.142857f, 0.142858f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f, 0.1f, 0.2f,
                         0.25f, 0.75f}};
        Fake<fn::func_80383CB4> random(std::ref(randoms));
        Harness h;
        h.rdram.write_words(0x8033B494, {pool});
        h.rdram.write_words(0x80361438, {7, 9});
        h.rdram.write(owner_at, {0});
        for (uint32_t k = 0; k < 15; ++k) {
            // Makes the first word of each of 15 particles nonzero, so the later check for zero
            // proves that the clearing took place.
            h.rdram.write_words(field + 56 * k, {0x5A5A5A5A}); // left over from an earlier field
        }
        h.sets({reg::v0}).args({static_cast<uint32_t>(c.kind)});
        h.call(func_802E1238, {{0x80361438, 8}, {field_at, 4}, {owner_at, 1}, {field, 15 * 56}});
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(h.rdram.word(0x80361438), c.count);
        EXPECT_EQ(h.rdram.word(0x8036143C), c.in_use);
        ASSERT_EQ(alloc.calls().size(), c.allocates ? 1u : 0u);
        if (c.allocates) {
            EXPECT_EQ(alloc.calls()[0].a[0], pool);
            EXPECT_EQ(alloc.calls()[0].a[1], c.count * 56);
            // The result is stored even when it is 0, so a failed allocation leaves a null field
            // pointer behind, with the owner byte unchanged.
            EXPECT_EQ(h.rdram.word(field_at), c.allocated);
        }
        const bool done = c.v0 == 1;
        ASSERT_EQ(clear.calls().size(), done ? 2u : 0u);
        if (done) {
            EXPECT_EQ(clear.calls()[0].a[0], field);
            EXPECT_EQ(clear.calls()[0].a[1], c.count * 56);
            EXPECT_EQ(clear.calls()[1].a[0], 0x80361420u);
            EXPECT_EQ(clear.calls()[1].a[1], 20u);
        }
        EXPECT_EQ(h.rdram.byte(owner_at), done ? static_cast<uint8_t>(c.kind) : 0u);
        EXPECT_EQ(randoms.next, c.kind == 12 ? 15u : 0u);
        if (c.kind == 12) {
            // Each value is the random number times 7, cut to a whole number: 0.999 gives 6.993
            // and so 6. The pair 0.142857 and 0.142858 lies on either side of one seventh and
            // gives 0 and 1.
            const uint16_t expected[15] = {0, 6, 3, 0, 1, 2, 2, 4, 4, 5, 6, 0, 1, 1, 5};
            for (uint32_t k = 0; k < 15; ++k) {
                EXPECT_EQ(h.rdram.half(field + 56 * k + 2), expected[k]) << k;
            }
        }
        if (done) {
            // Limited to 15 because only that many particles were filled with old data, though
            // kinds 11, 13 and 14 have more.
            for (uint32_t k = 0; k < c.count && k < 15; ++k) {
                EXPECT_EQ(h.rdram.half(field + 56 * k), 0u) << k; // cleared before the values are given
            }
        }
    }
}

TEST(Group15_164, PlacementAroundACentre) {
    struct Case {
        const char* name;
        float k1, k2, k3, k4, r1, r2;
        int16_t cx, cz;
        float ground;
        uint32_t surface;
        int16_t surface_kind;
        int32_t x, y, z;
    };
    constexpr uint32_t surface = 0x80290000;
    // x is k1 * r1 - k2 + cx, here 1000 * 0.5 - 100 + 10 = 410, and z follows from k3, k4 and r2
    // in the same way. Beyond 8000 the value folds back from 16000, so 8001 becomes 7999. The
    // height is cut to a signed halfword: 70000 - 65536 = 4464. Without a surface of kind 1 it is
    // -10000.
    const Case cases[] = {
        {"a spread around the centre", 1000, 100, 600, 50, 0.5f, 0.25f, 10, -20, 123.9f, surface, 1, 410, 123, 80},
        {"8000 stays", 0, -8000, 0, 8000, 0, 0, 0, 0, 0, surface, 1, 8000, 0, -8000},
        {"8001 folds back", 0, -8001, 0, 8001, 0, 0, 0, 0, 0, surface, 1, 7999, 0, -7999},
        {"a negative height truncates up", 0, 0, 0, 0, 0, 0, 0, 0, -3.7f, surface, 1, 0, -3, 0},
        {"a height past a halfword", 0, 0, 0, 0, 0, 0, 0, 0, 70000.0f, surface, 1, 0, 4464, 0},
        {"no surface", 0, 0, 0, 0, 0, 0, 0, 0, 50.0f, 0, 1, 0, -10000, 0},
        {"another surface kind", 0, 0, 0, 0, 0, 0, 0, 0, 50.0f, surface, 2, 0, -10000, 0},
        {"a truncated placement", 3, 0, -3, 0, 0.5f, 0.5f, 0, 0, 0, surface, 1, 1, 0, -1},
        // (K x r - K') + c in single: -7711; K x r - (K' - c), (K x r + c) - K' or doubles give -7710.
        {"the order of the sum", 0x1.2ca38cp+10f, 0x1.13fd54p+13f, 0x1.2ca38cp+10f, 0x1.13fd54p+13f, 0x1.9a260ap-2f,
         0x1.9a260ap-2f, 639, 639, 0, surface, 1, -7711, 0, -7711},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Randoms randoms{{c.r1, c.r2}};
        Fake<fn::func_80383CB4> random(std::ref(randoms));
        Fake<fn::func_80381900> ground([&](uint8_t* rdram, velkor_context* ctx) {
            // The surface comes back through the pointer in a3 and the height as the float result,
            // so a null surface can be paired with a usable height to show that the height is then
            // ignored.
            sw(rdram, gpr(ctx, reg::a3), c.surface);
            set_f32(ctx, 0, c.ground);
        });
        Harness h;
        h.rdram.write_f32(0x803382C4, c.k1);
        h.rdram.write_f32(0x803382C8, c.k2);
        h.rdram.write_f32(0x803382CC, c.k3);
        h.rdram.write_f32(0x803382D0, c.k4);
        h.rdram.write_words(field_at, {field});
        half(h, surface, c.surface_kind);
        constexpr uint32_t centre = 0x80298000;
        half(h, centre, c.cx);
        half(h, centre + 2, 250);
        half(h, centre + 4, c.cz);
        // Particle 3 starts at 3 * 56 = 168 bytes into the field, and just its three position
        // words are expected to change.
        h.args({3, centre}).call(func_802E0120, {{field + 3 * 56 + 4, 12}});
        EXPECT_EQ(randoms.next, 2u);
        ASSERT_EQ(ground.calls().size(), 1u);
        // The ground is looked up at the finished position, after folding and cutting to whole
        // numbers, so the stored height belongs to the stored x and z.
        EXPECT_EQ(ground.calls()[0].f12, static_cast<float>(c.x));
        // The search starts 500 above the centre's height of 250.
        EXPECT_EQ(ground.calls()[0].f14, 750.0f);
        EXPECT_EQ(ground.calls()[0].a[2], bits(static_cast<float>(c.z)));
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(field + 3 * 56 + 4)), c.x);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(field + 3 * 56 + 8)), c.y);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(field + 3 * 56 + 12)), c.z);
    }
}

TEST(Group15_164, VertexGroups) {
    constexpr uint32_t command = 0x80288000, corners = 0x8028A000, templates = 0x8028C000, vertices = 0x80290000;
    Fake<fn::func_80278F2C> alloc(gives(vertices));
    Harness h;
    h.rdram.write_words(field_at, {field});
    for (uint32_t k = 0; k < 8; ++k) {
        // Each particle gets its own position, and more are planted than the group uses, so a
        // wrong starting index changes the result.
        h.rdram.write_words(field + 56 * k + 4, {100 * k, static_cast<uint32_t>(-10 * static_cast<int32_t>(k)),
                                                 1000 + k});
    }
    const int16_t offsets[3][3] = {{1, 2, 3}, {-4, -5, -6}, {7, 8, 9}};
    for (uint32_t c = 0; c < 3; ++c) {
        for (uint32_t a = 0; a < 3; ++a) {
            half(h, corners + 8 * c + 2 * a, offsets[c][a]);
        }
        h.rdram.write_words(templates + 16 * c, {0xAAAA0000 + c, 0xBBBB0000 + c, 0xCCCC0000 + c, 0xDDDD0000 + c});
    }
    // The group starts at particle 2. The third corner and the templates are the fifth and sixth
    // arguments and travel on the stack.
    h.args({command, 2, corners, corners + 8}).stack_args({corners + 16, templates});
    h.call(func_802E1618, {{command, 8}, {vertices, 240}});
    ASSERT_EQ(alloc.calls().size(), 1u);
    EXPECT_EQ(alloc.calls()[0].a[0], 240u);
    // The lower half, 0xF0, is the size of the group in bytes: 5 particles times 3 corners times
    // 16 bytes is 240.
    EXPECT_EQ(h.rdram.word(command), 0x04E000F0u);
    // The mask strips the segment bits, so the command holds the physical address 0x00290000.
    EXPECT_EQ(h.rdram.word(command + 4), vertices & 0x1FFFFFFFu);
    for (uint32_t v = 0; v < 15; ++v) {
        SCOPED_TRACE(v);
        // Three vertices in a row belong to one particle. Vertex 7 is corner 1 of particle 4, so
        // its x is 400 - 4 = 396, its y is -40 - 5 = -45 and its z is 1004 - 6 = 998.
        const uint32_t k = 2 + v / 3, c = v % 3, at = vertices + 16 * v;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(at)), static_cast<int16_t>(100 * k + offsets[c][0]));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(at + 2)), static_cast<int16_t>(-10 * static_cast<int32_t>(k) + offsets[c][1]));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(at + 4)), static_cast<int16_t>(1000 + k + offsets[c][2]));
        // The position replaces only the first six bytes of the template. This halfword is the
        // lower half of its second word, 0xBBBB0000 + c, and must survive along with the last two
        // words.
        EXPECT_EQ(h.rdram.half(at + 6), 0x0000u + c);
        EXPECT_EQ(h.rdram.word(at + 8), 0xCCCC0000u + c);
        EXPECT_EQ(h.rdram.word(at + 12), 0xDDDD0000u + c);
    }
    // An exhausted graphics pool writes nothing.
    Fake<fn::func_80278F2C> empty(gives(0));
    Harness e;
    // Planted with nonzero words so that a command written despite the failed allocation would be
    // noticed.
    e.rdram.write_words(command, {0x11111111, 0x22222222});
    e.args({command, 0, corners, corners + 8}).stack_args({corners + 16, templates}).call(func_802E1618);
    EXPECT_EQ(e.rdram.word(command), 0x11111111u);
}
