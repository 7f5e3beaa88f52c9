// The 112-byte records at 0x80207700.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t records = 0x80207700;
// Records are numbered from 1, so number 3 starts two records in, at 0x802077E0.
constexpr uint32_t r3 = records + 2 * 112; // record number 3

// The value n picks the record, with 3 meaning r3, and m picks a byte inside it at 0xC + m. The
// tests rely on the defaults 3 and 5 unless they pass their own.
struct Saves : Harness {
    Saves(int16_t n = 3, int16_t m = 5) {
        rdram.plant_table<int16_t>(0x8032DDF4, {n});
        rdram.plant_table<int16_t>(0x8033BAC6, {m});
    }
};

} // namespace

TEST(Group13_125, CopyBackAndFlagBits) {
    {
        Fake<fn::func_80324910> copy;
        Saves h;
        // Both bytes are set so that one call makes both copies. Each must be back at 0
        // afterwards, or the next call would copy again.
        h.rdram.write(0x8033B4A5, {1, 1});
        h.call(func_80279BC8, {{0x8033B4A5, 2}});
        ASSERT_EQ(copy.calls().size(), 2u);
        // A 112-byte record is handled as two halves of 56 bytes. The block in the second copy
        // starts right after four records, 0x80207700 + 4 * 112 = 0x802078C0, and is two halves of
        // 32.
        EXPECT_EQ(a3(copy.calls()[0]), (std::array<uint32_t, 3>{r3 + 56, r3, 56}));
        EXPECT_EQ(a3(copy.calls()[1]), (std::array<uint32_t, 3>{0x802078E0, 0x802078C0, 32}));
        EXPECT_EQ(h.rdram.byte(0x8033B4A5), 0u);
        EXPECT_EQ(h.rdram.byte(0x8033B4A6), 0u);
    }
    // The result is the top bit of the byte moved down to 0 or 1: 0xFF gives 1 and 0x7F gives 0.
    // With m = -2 the byte is at r3 + 10, so m has to be added as a signed number.
    for (auto [m, byte, bit] : {std::tuple<int16_t, uint8_t, uint32_t>{5, 0xFF, 1}, {5, 0x7F, 0}, {-2, 0x80, 1}}) {
        Saves h(3, m);
        h.rdram.write(r3 + 0xC + m, {byte});
        h.sets({reg::v0}).call(func_8027A340);
        EXPECT_EQ(h.v0(), bit) << m;
    }
    Saves h;
    h.rdram.write(r3 + 0xC + 5, {0x12});
    h.rdram.write_words(r3 + 8, {0x100});
    h.call(func_8027A390, {{r3 + 0xC + 5, 1}, {r3 + 8, 4}, {0x8033B4A6, 1}});
    // Bit 0x80 is added to the byte and the rest stays, 0x12 becoming 0x92. Bit 0 joins the word
    // at r3 + 8 in the same way, and the byte at 0x8033B4A6 is raised, one of the two that
    // func_80279BC8 acts on.
    EXPECT_EQ(h.rdram.byte(r3 + 0x11), 0x92u);
    EXPECT_EQ(h.rdram.word(r3 + 8), 0x101u);
    EXPECT_EQ(h.rdram.byte(0x8033B4A6), 1u);
}

TEST(Group13_125, StoresAndSoundMode) {
    // Each argument passes on as its s16, sign-extended.
    for (auto [in, out] : {std::pair{std::array<uint32_t, 3>{0x00018000, 0xFFFF0007, 0x12347FFF},
                                     std::array<uint32_t, 3>{0xFFFF8000, 7, 0x7FFF}},
                           {{0x00000005, 0x0001FFF9, 0x0000800F}, {5, 0xFFFFFFF9, 0xFFFF800F}}}) {
        Fake<fn::func_8037897C> store;
        Fake<fn::func_8027A0A8> flags;
        Saves h;
        // The stored bytes are the low halves of these two values, so 0x0109 is kept as 9 and
        // 0x0203 as 3.
        h.rdram.plant_table<int16_t>(0x8032DDF8, {0x0109});
        h.rdram.plant_table<int16_t>(0x8033BACA, {0x0203});
        h.args({in[0], in[1], in[2]}).call(func_8027A418, {{r3, 2}});
        EXPECT_EQ(h.rdram.byte(r3), 0x09u);
        EXPECT_EQ(h.rdram.byte(r3 + 1), 0x03u);
        ASSERT_EQ(store.calls().size(), 1u);
        EXPECT_EQ(store.calls()[0].a, (std::array<uint32_t, 4>{r3 + 2, out[0], out[1], out[2]}));
        ASSERT_EQ(flags.calls().size(), 1u);
        // The bit passed here, 0x10000, is the same one that func_8027A5D4 looks for in the next
        // test.
        EXPECT_EQ(flags.calls()[0].a[0], 0x10000u);
    }
    {
        Fake<fn::func_80248E08> mode;
        Fake<fn::func_802794A0> save;
        Saves h;
        // Just the low 16 bits count, so 0xABCD0002 selects mode 2. The byte at 0x8033B4A5 must be
        // raised as well, and the mode call comes before the save.
        h.args({0xABCD0002}).call(func_8027A564, {{0x802078D0, 2}, {0x8033B4A5, 1}});
        ASSERT_EQ(mode.calls().size(), 1u);
        EXPECT_EQ(mode.calls()[0].a[0], 2u);
        EXPECT_EQ(h.rdram.half(0x802078D0), 2u);
        EXPECT_EQ(h.rdram.byte(0x8033B4A5), 1u);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_80248E08, fn::func_802794A0}));
    }
}

TEST(Group13_125, KindFlagMoves) {
    struct Case {
        uint32_t flags;
        uint8_t kind;
        std::vector<uint32_t> set;
        bool cleared;
    };
    // Bit 0x10000 is the gate: 0x0FFFF has all the bits below it and still does nothing, while an
    // extra bit 1 does no harm. Kinds 8, 10 and 36 set 0x20000, 0x80000 and 0x40000. Kind 9 sets
    // nothing, but the gate bit is cleared all the same.
    const Case cases[] = {{0x10000, 8, {0x20000}, true},  {0x10001, 10, {0x80000}, true}, {0x10000, 36, {0x40000}, true},
                          {0x10000, 9, {}, true},         {0x0FFFF, 8, {}, false},         {0x20000, 8, {}, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8027A16C> flags([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        Fake<fn::func_8027A0A8> set;
        Fake<fn::func_8027A0F4> clear;
        Saves h;
        h.rdram.write(r3, {c.kind});
        h.call(func_8027A5D4);
        std::vector<uint32_t> made;
        for (const auto& call : set.calls()) made.push_back(call.a[0]);
        EXPECT_EQ(made, c.set) << int(c.kind);
        ASSERT_EQ(clear.calls().size(), c.cleared ? 1u : 0u);
        if (c.cleared) {
            EXPECT_EQ(clear.calls()[0].a[0], 0x10000u);
            // The clear has to be the last call, after the replacement flag has been set.
            EXPECT_EQ(callees().back(), fn::func_8027A0F4);
        }
    }
}

TEST(Group13_125, ServingARequest) {
    constexpr uint32_t req = 0x80320000;
    struct Case {
        uint8_t pending;
        int16_t area_flag;
        int16_t selector;
        uint8_t star;
        uint32_t served;
        uint8_t area = 7; // the u8 at 0x8033B4A0
    };
    // Star number 0x85 & 0x7F = 5 reads the s8 at 0x8032DD9C: -3.
    const Case cases[] = {{1, -3, 7, 0x85, 1}, {0, -3, 7, 0x85, 0}, {1, 253, 7, 0x85, 0}, {1, -3, 6, 0x85, 0},
                          {1, 4, 7, 0x00, 1},
                          // The area byte is read unsigned: 0x90 matches the selector 144, not -112.
                          {1, -3, 144, 0x85, 1, 0x90}, {1, -3, -112, 0x85, 0, 0x90}};
    for (const Case& c : cases) {
        Harness h;
        // The table starts at 0x8032DD97, so index 5 lands on the 0xFD at 0x8032DD9C.
        h.rdram.write(0x8032DD97, {4, 0, 0, 0, 0, 0xFD});
        h.rdram.write(0x8033B4A0, {c.area, c.pending, 0x11, 0x22, 0x33});
        h.rdram.plant_table<int16_t>(0x8033BACC, {c.area_flag});
        h.rdram.plant_table<int16_t>(0x8033BAC8, {c.selector});
        h.rdram.write(req, {0xAA, c.star, 0xBB, 0xCC});
        h.args({req}).sets({reg::v0}).call(func_8027A718, {{req, 4}, {0x8033B4A1, 1}});
        EXPECT_EQ(h.v0(), c.served) << int(c.pending) << " " << c.area_flag << " " << c.selector;
        if (c.served) {
            // The three bytes after the pending byte replace the last three of the request; its
            // first byte, 0xAA, is kept.
            EXPECT_EQ(h.rdram.read(req, 4), (std::vector<uint8_t>{0xAA, 0x11, 0x22, 0x33}));
            EXPECT_EQ(h.rdram.byte(0x8033B4A1), 1u);
        } else {
            EXPECT_EQ(h.rdram.read(req, 4), (std::vector<uint8_t>{0xAA, c.star, 0xBB, 0xCC}));
            // A mismatch also uses up the pending byte: it drops from 1 to 0, whereas a served
            // request leaves it at 1.
            EXPECT_EQ(h.rdram.byte(0x8033B4A1), 0u);
        }
    }
}
