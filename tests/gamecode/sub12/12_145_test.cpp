// Placement stream loader.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Checks a loader that walks a stream of 16-bit values, looks up each record's key in a table and
// calls one of three faked creators with what it finds. The fixture plants the table and the
// cursor, a test then plants its stream, and the load call comes last because it reads all of
// them. The final test runs one of those creators for real and fakes the routine beneath it.
constexpr uint32_t stream = 0x80300000;
constexpr uint32_t cursor = 0x80300F00;
constexpr uint32_t table = 0x80332350;

struct Loader : Harness {
    Loader() {
        // key, form, p, model, kind data
        const std::vector<std::array<uint32_t, 5>> entries = {
            {0x10, 0, 7, 1, 0x13000100}, {0x11, 1, 7, 2, 0x13000200}, {0x12, 2, 7, 3, 0x13000300},
            {0x13, 3, 7, 4, 0x13000400}, {0x94, 4, 0x55, 5, 0x13000500}, // a key byte of 0x80 or more {0x15, 5, 7, 6, 0x13000600},
            {0x11, 0, 7, 9, 0x13000900}, // a second 0x11: never found
        };
        // An entry takes 8 bytes: key, form, p and model as single bytes, then the kind data as a
        // word at offset 4. Entry 1 thus starts at table + 8 and has its word at table + 12.
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            rdram.write(table + 8 * static_cast<uint32_t>(i), {static_cast<uint8_t>(e[0]), static_cast<uint8_t>(e[1]),
                                                               static_cast<uint8_t>(e[2]), static_cast<uint8_t>(e[3])});
            rdram.write_words(table + 8 * static_cast<uint32_t>(i) + 4, {e[4]});
        }
        rdram.write_words(cursor, {stream});
    }
    void values(const std::vector<int16_t>& v) { rdram.plant_table<int16_t>(stream, std::span<const int16_t>(v.data(), v.size())); }
    // The loader gets the address of the cursor word, not of the stream, so that it can move the
    // cursor on. The pairs cover that word and the two area bytes, which the tests read back.
    void load(uint32_t area) { args({area, cursor}).call(func_802E28EC, {{cursor, 4}, {0x80360EA0, 2}}); }
};

// Stream values reach the creators sign-extended to 32 bits, so a -1 is expected as 0xFFFFFFFF.
uint32_t s(int32_t v) { return static_cast<uint32_t>(v); }

} // namespace

TEST(Group12_145, LoadsEveryForm) {
    Fake<fn::func_802E2134> create;
    Fake<fn::func_802E2284> create3;
    Fake<fn::func_802E21DC> create4;
    Loader h;
    h.values({6,
              0x0110, 1, 2, 3,                 // form 0 (the high byte of the kind is ignored)
              0x11, -1, -2, -3, 40,            // form 1
              0x12, 4, 5, 6, 41, 42,           // form 2
              0x13, 7, 8, 9, -1, 43, 44,       // form 3
              0x94, 10, 11, 12, 45,            // form 4
              0x15, 13, 14, 15,                // form 5: nothing more is read
              0x7777});
    h.load(0x1A3);
    EXPECT_EQ(h.rdram.byte(0x80360EA0), 0xA3u);
    EXPECT_EQ(h.rdram.byte(0x80360EA1), 0xA3u);
    // Forms 0, 1 and 2 share this creator and differ in the last two stack words, where a value
    // the form does not read is passed as 0.
    ASSERT_EQ(create.calls().size(), 3u);
    EXPECT_EQ(create.calls()[0].a, (std::array<uint32_t, 4>{1, 0x13000100, 1, 2}));
    EXPECT_EQ(create.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{3, 0, 0}));
    EXPECT_EQ(create.calls()[1].a, (std::array<uint32_t, 4>{2, 0x13000200, s(-1), s(-2)}));
    EXPECT_EQ(create.calls()[1].stack_words<3>(), (std::array<uint32_t, 3>{s(-3), 40, 0}));
    EXPECT_EQ(create.calls()[2].stack_words<3>(), (std::array<uint32_t, 3>{6, 41, 42}));
    ASSERT_EQ(create3.calls().size(), 1u);
    EXPECT_EQ(create3.calls()[0].a, (std::array<uint32_t, 4>{4, 0x13000400, 7, 8}));
    EXPECT_EQ(create3.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{9, s(-1), 43, 44}));
    ASSERT_EQ(create4.calls().size(), 1u);
    EXPECT_EQ(create4.calls()[0].a, (std::array<uint32_t, 4>{5, 0x13000500, 10, 11}));
    // Form 4 passes its one extra value, 45, followed by the table's p, 0x55.
    EXPECT_EQ(create4.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{12, 45, 0x55}));
    // The cursor stops just past the last value read.
    EXPECT_EQ(h.rdram.word(cursor), stream + 2 * 32);
}

TEST(Group12_145, EmptyStreamAndAbsentKinds) {
    Fake<fn::func_802E2134> create;
    Loader h;
    h.values({0, 0x10, 1, 2, 3});
    h.load(4);
    EXPECT_TRUE(create.calls().empty());
    EXPECT_EQ(h.rdram.word(cursor), stream + 2);
    EXPECT_EQ(h.rdram.byte(0x80360EA0), 4u);
    // An absent kind places nothing and reads no further values.
    Loader g;
    g.values({2, 0x66, 1, 2, 3, 0x10, 4, 5, 6});
    g.load(0);
    ASSERT_EQ(create.calls().size(), 1u);
    EXPECT_EQ(create.calls()[0].a[2], 4u);
    EXPECT_EQ(g.rdram.word(cursor), stream + 2 * 9);
    // The search covers 256 entries: a key first met at entry 256 is absent.
    Loader f;
    f.rdram.write(table + 8 * 256, {0x66, 0, 7, 1});
    f.values({1, 0x66, 1, 2, 3});
    f.load(0);
    // The fake outlives the loaders, so this 1 is the call made for g, and f has added none.
    EXPECT_EQ(create.calls().size(), 1u);
}

TEST(Group12_145, ObjectWithThreeValues) {
    Fake<fn::func_8029E9AC> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80340000); });
    Harness h;
    // Bits above the low 16 must be dropped: 0xFFFF8 becomes -8, and 0x18000 becomes -32768.0f at
    // object + 0x110.
    h.args({4, 0x13000400, 0x10007, 0xFFFF8}).stack_args({0x2FFFD, 0xFFFF, 0x7FFF, 0x18000}).call(func_802E2284, {{0x80340108, 12}});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{0x80360E88, 0, 4, 0x13000400}));
    EXPECT_EQ(spawn.calls()[0].stack_words<6>(), (std::array<uint32_t, 6>{7, s(-8), s(-3), 0, 0, 0}));
    EXPECT_EQ(h.rdram.f32(0x80340108), -1.0f);
    EXPECT_EQ(h.rdram.f32(0x8034010C), 32767.0f);
    EXPECT_EQ(h.rdram.f32(0x80340110), -32768.0f);
}
