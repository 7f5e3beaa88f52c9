// Shared game records: field accessors, the sine table and display-list commands.
#include "game_test_kit.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using gvda::testing::Rdram;

TEST(GameRecords, FieldsReadTheWidthAndSignTheyName) {
    Rdram mem;
    uint8_t* rdram = mem.data();
    constexpr uint32_t obj = 0x8033D488;
    // The top bit is set on purpose: 0x8021 reads as -32735 signed and 32801 unsigned, so an
    // accessor with the wrong sign cannot pass.
    mem.write(obj + 0x74, {0x80, 0x21});
    EXPECT_EQ(object::active::load(rdram, obj), static_cast<int16_t>(0x8021));
    EXPECT_EQ(object::active_u16::load(rdram, obj), 0x8021);
    EXPECT_EQ(object::active_low_byte::load(rdram, obj), 0x21); // +0x75 is the halfword's low byte

    object::state::store(rdram, obj, -2);
    EXPECT_EQ(mem.word(obj + 0x14C), 0xFFFFFFFEu);
    object::pos_y::store(rdram, obj, 1.5f);
    EXPECT_EQ(mem.f32(obj + 0xA4), 1.5f);
    // Both offsets fit 0x88 + 4 * index: 0x88 + 24 = 0xA0 and 0x88 + 176 = 0x138.
    EXPECT_EQ(object::variable(6), 0xA0u);
    EXPECT_EQ(object::variable(44), 0x138u);
}

TEST(GameRecords, SineAndCosineShareOneTable) {
    Rdram mem;
    // Entries 1024 and 4095 of a synthetic table; the cosine table is 1024 entries on.
    mem.write_f32(sine_table + 4 * 1024, 1.0f);
    // The other entries stay zero, so reading a wrong index gives 0 instead of one of the three
    // planted values.
    mem.write_f32(sine_table + 4 * 4095, -0.25f);
    mem.write_f32(sine_table + 4 * (sine_table_entries - 1), 0.5f);
    // The values fit an index of the low 16 angle bits shifted right by 4: 0x4000 gives 1024,
    // 0xFFFF gives 4095.
    EXPECT_EQ(sine(mem.data(), 0x4000), 1.0f);
    EXPECT_EQ(cosine(mem.data(), 0), 1.0f);
    EXPECT_EQ(sine(mem.data(), 0xFFFF), -0.25f);
    // Bits above the low 16 must not reach the index: -1 has to land on entry 4095 like 0xFFFF.
    EXPECT_EQ(sine(mem.data(), static_cast<uint32_t>(-1)), -0.25f);
    EXPECT_EQ(cosine(mem.data(), 0xFFFF), 0.5f); // the last of the 5120 entries
}

TEST(GameRecords, AppendedCommandsAdvanceTheHeadFirst) {
    Rdram mem;
    mem.write_words(global::display_list_head, {0x80210000});
    append_command(mem.data(), 0xE7000000, 0);
    append_command(mem.data(), 0xB900031D, 0x0F0A4000);
    // Two commands of 8 bytes each move the head by 0x10; the second one therefore lies at
    // 0x80210008.
    EXPECT_EQ(mem.word(global::display_list_head), 0x80210010u);
    EXPECT_EQ(mem.word(0x80210008), 0xB900031Du);
    EXPECT_EQ(mem.word(0x8021000C), 0x0F0A4000u);
}

TEST(GameRecords, AddressesInsideThePlayerStateAreItsFields) {
    static_assert(player::address == global::player_state);
    static_assert(player::action::at(player::address) == 0x8033B17C);
    Rdram mem;
    // Planted at the absolute address and read through the base, so the two ways of naming the
    // word must agree.
    mem.write_words(0x8033B17C, {0x0C400201});
    EXPECT_EQ(player::action::load(mem.data(), global::player_state), 0x0C400201u);
}

TEST(GameRecords, SharedWordsHaveOneNameEach) {
    static_assert(global::pool_free == 0x8033B480);
    static_assert(global::pool_bottom == 0x8033B48C);
    static_assert(global::pool_top == 0x8033B490);
    static_assert(global::hold_flag == 0x8032D5F0);
    static_assert(global::touch_flag == 0x8033B270);
    static_assert(global::object_parent_node == 0x8038BD88);
    static_assert(global::sound_requests == 0x80361498);
    static_assert(cosine_table == sine_table + 4 * 1024);
    // A word one reading takes as s32 and another as f32 has an accessor for each.
    Rdram mem;
    constexpr uint32_t obj = 0x8033D488;
    mem.write_f32(obj + 0x19C, -1.0f);
    EXPECT_EQ(object::allocation_distance::load(mem.data(), obj), -1.0f);
    // Reads the same bits without converting them: -1.0f is 0xBF800000, whereas a numeric
    // conversion would give -1.
    EXPECT_EQ(object::allocation_distance_s32::load(mem.data(), obj), static_cast<int32_t>(0xBF800000));
}
