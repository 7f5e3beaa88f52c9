// Save data: EEPROM image, record checks, backup copies and course ranks.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <array>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The 512-byte image starts with four files of two 56-byte copies, 4 * 112 = 448 = 0x1C0 bytes,
// followed by two 32-byte copies of the shared record. An image offset divided by 8 is the EEPROM
// block number.
constexpr uint32_t image = 0x80207700;
constexpr uint32_t eeprom_present = 0x8033B079;
constexpr uint32_t shared_dirty = 0x8033B4A5;
constexpr uint32_t file_dirty = 0x8033B4A6;
constexpr uint32_t queue = 0x8033AF78;
constexpr uint32_t shared0 = image + 0x1C0;
constexpr uint32_t shared1 = image + 0x1E0;
constexpr Range whole_image{image, 512};
// Four bytes that include both dirty flags, for calls that may set or clear them.
constexpr Range flags{0x8033B4A4, 4};

// Both copies of a file are adjacent, so a store of 112 bytes from copy 0 covers the pair. For
// example file 2, copy 1 is at offset 224 + 56 = 280, block 35.
constexpr uint32_t file_copy(uint32_t file, uint32_t copy) { return image + 112 * file + 56 * copy; }

// The EEPROM as the console library's routines see it: 512 bytes, and a count of
// failures to give before a transfer succeeds.
struct Eeprom {
    std::array<uint8_t, 512> bytes{};
    // Counts down with each failed transfer; the transfer after it reaches 0 succeeds.
    int failures = 0;
    uint32_t error = static_cast<uint32_t>(-1); // what a failed transfer gives
    Fake<fn::osEepromLongRead_velkor> read{[this](uint8_t* r, velkor_context* c) { run(r, c, false); }};
    Fake<fn::osEepromLongWrite_velkor> write{[this](uint8_t* r, velkor_context* c) { run(r, c, true); }};

    void run(uint8_t* r, velkor_context* c, bool to_eeprom) {
        // A failed transfer moves no bytes, so neither the EEPROM nor the memory changes.
        if (failures > 0) {
            --failures;
            sub16::returns_v0(c, error);
            return;
        }
        // The address argument counts blocks of 8 bytes and sits in the low byte of a1: block 0x38
        // is byte 448, the first shared copy.
        const uint32_t at = 8 * (gpr(c, reg::a1) & 0xFF), from = gpr(c, reg::a2), count = gpr(c, reg::a3);
        for (uint32_t i = 0; i < count; ++i) {
            if (to_eeprom) {
                bytes[at + i] = lbu(r, from + i);
            } else {
                sb(r, from + i, bytes[at + i]);
            }
        }
        sub16::returns_v0(c, 0);
    }
};

// The byte copy and fill of the console library.
struct Memory {
    // The source comes first and the destination second, unlike memcpy. Going through a temporary
    // keeps the copy right when the two areas overlap.
    Fake<fn::func_80324910> copy{[](uint8_t* r, velkor_context* c) {
        const uint32_t from = gpr(c, reg::a0), to = gpr(c, reg::a1), n = gpr(c, reg::a2);
        std::vector<uint8_t> tmp(n);
        for (uint32_t i = 0; i < n; ++i) tmp[i] = lbu(r, from + i);
        for (uint32_t i = 0; i < n; ++i) sb(r, to + i, tmp[i]);
        sub16::returns_v0(c, to);
    }};
    Fake<fn::func_80324570> zero{[](uint8_t* r, velkor_context* c) {
        for (uint32_t i = 0; i < gpr(c, reg::a1); ++i) sb(r, gpr(c, reg::a0) + i, 0);
    }};
};

// Each byte is 7 more than the last, modulo 256. Since 7 and 256 share no factor, no value repeats
// within 256 bytes, so a shifted or partial copy shows up in a comparison.
void plant_bytes(Harness& h, uint32_t at, uint32_t count, uint8_t first) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + 7 * i);
    h.rdram.write(at, bytes);
}

// A second computation of the checksum, independent of the routine under test. Writing the bound
// as i + 2 < size avoids the unsigned wrap that size - 2 would have for sizes below 2.
uint16_t checksum_of(Harness& h, uint32_t at, uint32_t size) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i + 2 < size; ++i) sum += h.rdram.byte(at + i);
    return static_cast<uint16_t>(sum);
}

// A record with its magic and a checksum that is right, or off by one.
void plant_record(Harness& h, uint32_t at, uint32_t size, uint16_t magic, bool good, uint8_t first) {
    // The payload takes size - 4 bytes, then come the magic and the checksum, two bytes each with
    // the high byte first. The magic has to be in place before the sum is taken, because the sum
    // covers it.
    plant_bytes(h, at, size - 4, first);
    h.rdram.write(at + size - 4, {static_cast<uint8_t>(magic >> 8), static_cast<uint8_t>(magic)});
    const uint16_t sum = static_cast<uint16_t>(checksum_of(h, at, size) + (good ? 0 : 1));
    h.rdram.write(at + size - 2, {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)});
}

// Runs the game's own record check, so other tests can ask for validity. No range is passed, as
// the check should not write.
uint32_t valid(Harness& h, uint32_t at, uint32_t size, uint32_t magic) {
    h.args({at, size, magic}).sets({reg::v0}).call(func_80279314);
    return h.v0();
}

} // namespace

// A transfer is repeated until it succeeds, up to four tries in all. Three failures still end in
// success on the fourth try, while nine pending failures stop after four calls with the last
// result.
TEST(Group16_126, TransfersTryFourTimesAndGiveTheLastResult) {
    struct Case {
        bool write;
        int failures;
        size_t calls;
        uint32_t v0;
        // The error is 8 in two rows. That value coming back shows that the result of the last
        // transfer is passed on and not replaced by a fixed -1.
        uint32_t error = 0xFFFFFFFF;
    };
    const Case cases[] = {{false, 0, 1, 0}, {false, 3, 4, 0}, {false, 4, 4, 0xFFFFFFFF},
                          {true, 0, 1, 0},  {true, 2, 3, 0},  {true, 9, 4, 0xFFFFFFFF},
                          {false, 2, 3, 0, 8}, {true, 5, 4, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.write << " " << c.failures);
        Eeprom e;
        e.failures = c.failures;
        e.error = c.error;
        Harness h;
        // The presence byte is 2 here and 1 in other tests: a value other than 1 also counts as
        // present.
        h.rdram.write({eeprom_present}, {2});
        plant_bytes(h, shared0, 8, 1);
        h.args({shared0, 8}).sets({reg::v0}).call(c.write ? func_80279218 : func_80279174, {{shared0, 8}});
        const auto& calls = c.write ? e.write.calls() : e.read.calls();
        ASSERT_EQ(calls.size(), c.calls);
        EXPECT_TRUE((c.write ? e.read.calls() : e.write.calls()).empty());
        // Each retry must repeat the same arguments. Block 0x38 is the image offset 0x1C0 divided
        // by 8.
        for (const auto& call : calls) EXPECT_EQ(call.a, (std::array<uint32_t, 4>{queue, 0x38, shared0, 8}));
        EXPECT_EQ(h.v0(), c.v0);
    }
}

// The presence byte is not set, so no transfer may be started. Note the difference in results: the
// read reports 0, the same as success, while the write reports 1.
TEST(Group16_126, WithoutEepromReadsGiveZeroAndWritesOne) {
    Eeprom e;
    Harness h;
    h.args({image, 512}).sets({reg::v0}).call(func_80279174);
    EXPECT_EQ(h.v0(), 0u);
    h.args({image, 512}).sets({reg::v0}).call(func_80279218);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_TRUE(call_log().empty());
}

TEST(Group16_126, ChecksumSumsAllButTheLastTwoBytesModulo65536) {
    Harness h;
    // 32 bytes: the magic at 28..29 counts, the checksum at 30..31 does not
    plant_bytes(h, shared0, 32, 0x90);
    h.args({shared0, 32}).sets({reg::v0}).call(func_802792C0);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 30; ++i) sum += static_cast<uint8_t>(0x90 + 7 * i);
    // Thirty bytes add up to at most 30 * 255 = 7650, so this sum needs no reduction; the next
    // case is the one that wraps.
    EXPECT_EQ(h.v0(), sum);
    // 300 bytes of 0xFF: 298 x 255 = 75990 wraps to 10454
    std::vector<uint8_t> ones(300, 0xFF);
    h.rdram.write(0x80300000, ones);
    h.args({0x80300000, 300}).sets({reg::v0}).call(func_802792C0);
    EXPECT_EQ(h.v0(), 10454u);
    // With a size of 2 nothing is left to add once the checksum itself is excluded, so the sum is
    // 0.
    h.args({0x80300000, 2}).sets({reg::v0}).call(func_802792C0);
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group16_126, ARecordIsValidOnlyWithItsMagicAndChecksum) {
    Harness h;
    plant_record(h, shared0, 32, 0x4849, true, 3);
    EXPECT_EQ(valid(h, shared0, 32, 0x4849), 1u);
    EXPECT_EQ(valid(h, shared0, 32, 0x77774849), 1u); // only the low half is the magic
    // The checksum still holds here, so the mismatched magic alone must reject the record. The
    // next record is the reverse, with the right magic and a checksum that is off by one.
    EXPECT_EQ(valid(h, shared0, 32, 0x4441), 0u);
    plant_record(h, shared0, 32, 0x4849, false, 3);
    EXPECT_EQ(valid(h, shared0, 32, 0x4849), 0u);
    plant_record(h, file_copy(1, 0), 56, 0x4849, true, 5);
    EXPECT_EQ(valid(h, file_copy(1, 0), 56, 0x4441), 0u);
}

TEST(Group16_126, SealingWritesTheMagicThenAChecksumThatCoversIt) {
    Harness h;
    plant_bytes(h, file_copy(2, 1), 56, 0x40);
    const std::vector<uint8_t> before = h.rdram.read(file_copy(2, 1), 52);
    // Just the last four bytes of the copy may change: the magic at 52 and the checksum at 54.
    // Computing the sum before the magic is written would leave a record that fails its own check.
    h.args({file_copy(2, 1), 56, 0x4441}).call(func_8027939C, {{file_copy(2, 1) + 52, 4}});
    EXPECT_EQ(h.rdram.read(file_copy(2, 1), 52), before);
    EXPECT_EQ(h.rdram.half(file_copy(2, 1) + 52), 0x4441u);
    EXPECT_EQ(h.rdram.half(file_copy(2, 1) + 54), checksum_of(h, file_copy(2, 1), 56));
    EXPECT_EQ(valid(h, file_copy(2, 1), 56, 0x4441), 1u);
}

// The good copy is sealed again, copied over the other, and then just the other is written to the
// EEPROM. The rows cover both directions for the shared record and for files.
TEST(Group16_126, RestoringCopiesTheGoodCopyAndStoresOnlyTheRestoredOne) {
    struct Case {
        bool shared;
        uint32_t file;
        uint32_t good;
        uint32_t good_at, other_at, size, block;
        bool stale = false; // the good copy's checksum is sealed again before the copy
    };
    const Case cases[] = {
        {true, 0, 0, shared0, shared1, 32, 0x3C},
        {true, 0, 1, shared1, shared0, 32, 0x38},
        {false, 2, 0, file_copy(2, 0), file_copy(2, 1), 56, (112 * 2 + 56) / 8},
        {false, 3, 1, file_copy(3, 1), file_copy(3, 0), 56, 112 * 3 / 8},
        {true, 0, 1, shared1, shared0, 32, 0x38, true},
        {false, 1, 0, file_copy(1, 0), file_copy(1, 1), 56, (112 + 56) / 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.good_at);
        Eeprom e;
        Memory m;
        Harness h;
        h.rdram.write({eeprom_present}, {1});
        // A stale row plants the good copy with a checksum that is one too high, so the test can
        // tell whether it is sealed again.
        plant_record(h, c.good_at, c.size, c.shared ? 0x4849 : 0x4441, !c.stale, 11);
        plant_bytes(h, c.other_at, c.size, 0xEE);
        std::vector<uint8_t> good = h.rdram.read(c.good_at, c.size);
        // The expected bytes carry the right checksum even in stale rows, so both copies have to
        // end up with the corrected footer.
        const uint16_t sum = checksum_of(h, c.good_at, c.size);
        good[c.size - 2] = static_cast<uint8_t>(sum >> 8);
        good[c.size - 1] = static_cast<uint8_t>(sum);
        if (c.shared) {
            h.args({c.good}).call(func_802793FC, {whole_image});
        } else {
            h.args({c.file, c.good}).call(func_80279748, {whole_image});
        }
        EXPECT_EQ(h.rdram.read(c.good_at, c.size), good);
        EXPECT_EQ(h.rdram.read(c.other_at, c.size), good);
        ASSERT_EQ(m.copy.calls().size(), 1u);
        EXPECT_EQ(m.copy.calls()[0].a[0], c.good_at);
        EXPECT_EQ(m.copy.calls()[0].a[1], c.other_at);
        EXPECT_EQ(m.copy.calls()[0].a[2], c.size);
        ASSERT_EQ(e.write.calls().size(), 1u);
        EXPECT_EQ(e.write.calls()[0].a, (std::array<uint32_t, 4>{queue, c.block, c.other_at, c.size}));
        // Checks the content on the EEPROM itself, which would still be the zeros it started with
        // if the write had come before the copy in memory.
        for (uint32_t i = 0; i < c.size; ++i) EXPECT_EQ(e.bytes[8 * c.block + i], good[i]);
    }
}

// A clean record causes no copy and no transfer. A dirty one is sealed, copied to the second place
// and written in one transfer of 2 * 32 = 64 bytes, after which the flag is cleared.
TEST(Group16_126, TheSharedRecordIsStoredOnlyWhenDirty) {
    Eeprom e;
    Memory m;
    Harness h;
    h.rdram.write({eeprom_present}, {1});
    plant_bytes(h, shared0, 32, 9);
    h.call(func_802794A0);
    EXPECT_TRUE(call_log().empty());

    h.rdram.write({shared_dirty}, {0x80}); // any non-zero value is dirty
    h.call(func_802794A0, {whole_image, flags});
    EXPECT_EQ(h.rdram.byte(shared_dirty), 0u);
    EXPECT_EQ(valid(h, shared0, 32, 0x4849), 1u);
    EXPECT_EQ(h.rdram.read(shared1, 32), h.rdram.read(shared0, 32));
    ASSERT_EQ(e.write.calls().size(), 1u);
    EXPECT_EQ(e.write.calls()[0].a, (std::array<uint32_t, 4>{queue, 0x38, shared0, 64}));
}

// The record is zeroed, then given ranks 3, 2, 1 and 0 for files 0 to 3 on each of the 15 courses.
// A rank takes two bits, so fifteen 3s make 0x3FFFFFFF, fifteen 2s 0x2AAAAAAA and fifteen 1s
// 0x15555555, with the top two bits left at 0.
TEST(Group16_126, ResettingTheSharedRecordGivesTheDefaultRanksAndStoresThem) {
    Eeprom e;
    Memory m;
    Harness h;
    h.rdram.write({eeprom_present}, {1});
    plant_bytes(h, shared0, 64, 0x55);
    h.call(func_8027951C, {whole_image, flags});
    EXPECT_EQ(h.rdram.word(shared0), 0x3FFFFFFFu);
    EXPECT_EQ(h.rdram.word(shared0 + 4), 0x2AAAAAAAu);
    EXPECT_EQ(h.rdram.word(shared0 + 8), 0x15555555u);
    EXPECT_EQ(h.rdram.word(shared0 + 12), 0u);
    EXPECT_EQ(h.rdram.word(shared0 + 16), 0u);
    // A flag of 0 after the call, along with the single EEPROM write below, shows that the reset
    // also stores the record and does not leave that to the caller.
    EXPECT_EQ(h.rdram.byte(shared_dirty), 0u);
    EXPECT_EQ(valid(h, shared1, 32, 0x4849), 1u);
    ASSERT_EQ(m.zero.calls().size(), 1u);
    EXPECT_EQ(m.zero.calls()[0].a[0], shared0);
    EXPECT_EQ(m.zero.calls()[0].a[1], 32u);
    EXPECT_EQ(e.write.calls().size(), 1u);
    for (uint32_t j = 0; j < 15; ++j) {
        for (uint32_t i = 0; i < 4; ++i) {
            h.args({i, j}).sets({reg::v0}).call(func_802795A0);
            EXPECT_EQ(h.v0(), 3 - i);
        }
    }
}

TEST(Group16_126, RanksAreTwoBitsPerCourse) {
    Harness h;
    // Course c uses bits 2c and 2c + 1. The top byte 0x9C is 10 01 11 00 in binary, which gives
    // course 15 the rank 2, course 14 the rank 1, course 13 the rank 3 and course 12 the rank 0;
    // the lowest pair gives course 0 the rank 1.
    h.rdram.write_words(shared0 + 8, {0x9C000001});
    struct Case {
        uint32_t course, rank;
    };
    // Course 15 uses the top two bits of the word, where a signed shift without a mask would bring
    // in copies of the sign bit and not give 2.
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{12, 0}, Case{13, 3}, Case{14, 1}, Case{15, 2}}) {
        h.args({2, c.course}).sets({reg::v0}).call(func_802795A0);
        EXPECT_EQ(h.v0(), c.rank) << c.course;
    }
    // Setting course 13 from 3 to 1 changes 0x9C to 0x94 in the top byte. The old pair has to be
    // cleared first: merging 1 into 3 would leave 3.
    h.args({2, 13, 1}).call(func_802795D4, {{shared0 + 8, 4}});
    EXPECT_EQ(h.rdram.word(shared0 + 8), 0x94000001u);
    h.args({2, 0, 2}).call(func_802795D4, {{shared0 + 8, 4}});
    EXPECT_EQ(h.rdram.word(shared0 + 8), 0x94000002u);
    h.args({2, 15, 0}).call(func_802795D4, {{shared0 + 8, 4}});
    EXPECT_EQ(h.rdram.word(shared0 + 8), 0x14000002u);
}

// Rank 0 is the most recent. The chosen file gets 0 and files whose rank was below its old one go
// up by 1; larger ranks stay. With 2, 3, 0, 1 and file 0, the old rank is 2, so 0 becomes 1, 1
// becomes 2, and 3 stays.
TEST(Group16_126, MakingAFileTheMostRecentMovesTheNewerOnesBack) {
    struct Case {
        std::array<uint32_t, 4> before;
        uint32_t file;
        std::array<uint32_t, 4> after;
        bool dirty;
    };
    const Case cases[] = {
        {{3, 2, 1, 0}, 0, {0, 3, 2, 1}, true},
        {{3, 2, 1, 0}, 3, {3, 2, 1, 0}, false},
        {{3, 2, 1, 0}, 2, {3, 2, 0, 1}, true},
        {{2, 3, 0, 1}, 0, {0, 3, 1, 2}, true},
        {{2, 2, 0, 1}, 0, {0, 2, 1, 2}, true}, // a rank equal to the file's stays
    };
    for (const Case& c : cases) {
        Harness h;
        // course 5 carries the case, course 4 and 6 ranks that must stay
        for (uint32_t i = 0; i < 4; ++i) h.rdram.write_words(shared0 + 4 * i, {c.before[i] << 10 | 0xE7FFF3FFu});
        h.args({c.file, 5}).call(func_80279650, {{shared0, 16}, flags});
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(h.rdram.word(shared0 + 4 * i), c.after[i] << 10 | 0xE7FFF3FFu) << c.file << " " << i;
        }
        // A file that already has rank 0 changes nothing, and the record then stays clean, which
        // spares an EEPROM write.
        EXPECT_EQ(h.rdram.byte(shared_dirty), c.dirty ? 1u : 0u);
    }
}

TEST(Group16_126, AFileMadeMostRecentOnEveryCourse) {
    Harness h;
    h.rdram.write_words(shared0, {0x3FFFFFFF, 0x2AAAAAAA, 0x15555555, 0});
    // File 1 starts with rank 2 on the 15 courses. It goes to 0, file 2 goes from 1 to 2, file 3
    // from 0 to 1, and file 0 keeps 3.
    h.args({1}).call(func_80279700, {{shared0, 16}, flags});
    EXPECT_EQ(h.rdram.word(shared0), 0x3FFFFFFFu);
    EXPECT_EQ(h.rdram.word(shared0 + 4), 0u);
    EXPECT_EQ(h.rdram.word(shared0 + 8), 0x2AAAAAAAu);
    EXPECT_EQ(h.rdram.word(shared0 + 12), 0x15555555u);
}

TEST(Group16_126, EveryCourseGetsTheFileEvenWhenTheCalleeUsesA0) {
    Harness h;
    // the rank update may use a0 as it likes: the file is given again for each course
    Fake<fn::func_80279650> update{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::a0, 0xDEAD); }};
    h.args({2}).call(func_80279700);
    // The courses are visited in order from 0 to 14, one call for each.
    ASSERT_EQ(update.calls().size(), 15u);
    for (uint32_t course = 0; course < 15; ++course) {
        EXPECT_EQ(update.calls()[course].a[0], 2u);
        EXPECT_EQ(update.calls()[course].a[1], course);
    }
}

TEST(Group16_126, ErasingAFileZeroesCopyZeroAndStoresIt) {
    Memory m;
    // the store reads the dirty flag and copy 0 as they are at its call
    std::vector<uint8_t> stored;
    uint32_t dirty_at_store = 0;
    // This fake records what the store would see. The erase must zero the copy and set the dirty
    // flag before the call, because the store skips a clean file.
    Fake<fn::func_80279840> store{[&](uint8_t* r, velkor_context*) {
        dirty_at_store = lbu(r, file_dirty);
        for (uint32_t i = 0; i < 56; ++i) stored.push_back(lbu(r, file_copy(2, 0) + i));
    }};
    Harness h;
    h.rdram.write_words(shared0, {0x3FFFFFFF, 0x2AAAAAAA, 0x15555555, 0});
    plant_bytes(h, file_copy(2, 0), 112, 1);
    const std::vector<uint8_t> backup = h.rdram.read(file_copy(2, 1), 56);
    h.args({2}).call(func_802798FC, {whole_image, flags});
    EXPECT_EQ(h.rdram.read(file_copy(2, 0), 56), std::vector<uint8_t>(56, 0));
    // The erase itself leaves the backup copy alone; with the store faked, nothing overwrites it
    // here.
    EXPECT_EQ(h.rdram.read(file_copy(2, 1), 56), backup);
    EXPECT_EQ(h.rdram.byte(file_dirty), 1u);
    // File 2 had rank 1 on the 15 courses and becomes the most recent with 0, which pushes file 3
    // from 0 to 1.
    EXPECT_EQ(h.rdram.word(shared0 + 8), 0u);
    EXPECT_EQ(h.rdram.word(shared0 + 12), 0x15555555u);
    ASSERT_EQ(store.calls().size(), 1u);
    EXPECT_EQ(store.calls()[0].a[0], 2u);
    EXPECT_EQ(dirty_at_store, 1u);
    EXPECT_EQ(stored, std::vector<uint8_t>(56, 0));
    // The rank updates run for real and are not logged, so the log holds just the fill and the
    // store, in that order.
    ASSERT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[0].callee, fn::func_80324570);
    EXPECT_EQ(call_log()[0].a[0], file_copy(2, 0));
    EXPECT_EQ(call_log()[0].a[1], 56u);
    EXPECT_EQ(call_log()[1].callee, fn::func_80279840);
}

namespace {

// A course result with the save accessors faked from their contracts.
struct ResultKit {
    // The answers are plain members that the fakes read at call time through this, so a test can
    // set them after construction and before call.
    Harness h;
    uint32_t best_all = 0;   // func_80279E80: (file + 1) << 16 | best count
    uint32_t best_file = 0;  // func_8027A310
    uint32_t flags_word = 0; // func_8027A16C
    uint32_t items = 0;      // func_8027A1C8
    Fake<fn::func_8027A16C> flags{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, flags_word); }};
    Fake<fn::func_80279E80> all{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, best_all); }};
    Fake<fn::func_8027A310> file{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, best_file); }};
    Fake<fn::func_8027A0A8> set_flags;
    Fake<fn::func_8027A1C8> item_bits{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, items); }};
    Fake<fn::func_8027A23C> set_item;

    ResultKit(int16_t course, int16_t level) {
        // The file number is kept as a halfword counting from 1: the 3 planted here means file 2
        // in the arguments and in file_copy.
        h.rdram.write({0x8032DDF4}, {0, 3});
        h.rdram.write({0x8033BAC6}, {static_cast<uint8_t>(course >> 8), static_cast<uint8_t>(course)});
        h.rdram.write({0x8032DDF8}, {static_cast<uint8_t>(level >> 8), static_cast<uint8_t>(level)});
        h.rdram.write_words(shared0, {0x3FFFFFFF, 0x2AAAAAAA, 0x15555555, 0});
        // Different filler in the four words shows that the routine replaces just the first byte
        // of the result words and leaves the other three.
        h.rdram.write_words(0x8032DD80, {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC, 0xDDDDDDDD});
    }
    void call(uint32_t count, uint32_t item) {
        h.args({count, item}).call(func_80279C44, {{0x8032DD80, 16}, whole_image, flags_range});
    }
    // Needs a name of its own, because the member flags hides the range called flags of the
    // enclosing namespace.
    static constexpr Range flags_range{0x8033B4A4, 4};
};

} // namespace

// Course 4 is passed to the save accessors as index 3. The count must be strictly greater than a
// best to count as new, and the best over the files and the best of the file are judged
// separately: 0x10 against 0x10 and 0x0F gives 0 and 1.
TEST(Group16_126, ACourseResultRecordsTheNumbersAndANewBest) {
    struct Case {
        uint32_t best_all, best_file, count;
        uint8_t new_all, new_file;
    };
    const Case cases[] = {
        {0x00030010, 0x0F, 0x10, 0, 1}, {0x00030011, 0x10, 0x10, 0, 0},
        {0x0002000F, 0x0F, 0x10, 1, 1}, {0x00040020, 0x20, 0xFFFF0021, 1, 1}, {0x0001FFF0, 0x20, 0x21, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best_all);
        ResultKit k(4, 34);
        k.best_all = c.best_all;
        k.best_file = c.best_file;
        // The item also counts by its low half, and is recorded plus one: 0x00010006 becomes 6 + 1
        // = 7.
        k.call(c.count, 0x00010006);
        EXPECT_EQ(k.h.rdram.word(0x8032DD80) >> 24, 4u);
        EXPECT_EQ(k.h.rdram.word(0x8032DD84) >> 24, 7u);
        EXPECT_EQ(k.h.rdram.word(0x8032DD88) >> 24, c.new_all);
        EXPECT_EQ(k.h.rdram.word(0x8032DD8C) >> 24, c.new_file);
        EXPECT_EQ(k.h.rdram.word(0x8032DD80) & 0xFFFFFF, 0xAAAAAAu);
        ASSERT_EQ(k.all.calls().size(), 1u);
        EXPECT_EQ(k.all.calls()[0].a[0], 3u);
        ASSERT_EQ(k.file.calls().size(), 1u);
        EXPECT_EQ(k.file.calls()[0].a[0], 2u);
        EXPECT_EQ(k.file.calls()[0].a[1], 3u);
        EXPECT_EQ(k.flags.calls().size(), 1u);
        // The counts by course are single bytes from offset 0x25 of the file's first copy, indexed
        // from 0, so course 4 is at 0x25 + 3.
        const uint8_t stored = k.h.rdram.byte(file_copy(2, 0) + 0x25 + 3);
        EXPECT_EQ(k.h.rdram.byte(0x8033B4A6), c.new_file);
        EXPECT_EQ(stored, c.new_file ? static_cast<uint8_t>(c.count) : 0u);
        // a new best makes file 2 the most recent on course 3 (its rank there was 1)
        EXPECT_EQ(k.h.rdram.word(shared0 + 8), c.new_file ? 0x15555515u : 0x15555555u);
    }
}

// Course number 16 gives index 15, past the fifteen that have a best count, so both best queries
// are skipped. The item of the level is still set under index 15, with 1 << 2 = 4 for item 2.
TEST(Group16_126, ACourseResultPastTheFifteenCoursesOnlySetsTheLevelFlags) {
    ResultKit k(16, 12);
    k.call(50, 2);
    EXPECT_TRUE(k.all.calls().empty());
    EXPECT_TRUE(k.file.calls().empty());
    EXPECT_EQ(k.h.rdram.word(0x8032DD80) >> 24, 16u);
    ASSERT_EQ(k.item_bits.calls().size(), 1u);
    EXPECT_EQ(k.item_bits.calls()[0].a[0], 2u);
    EXPECT_EQ(k.item_bits.calls()[0].a[1], 15u);
    ASSERT_EQ(k.set_item.calls().size(), 1u);
    EXPECT_EQ(k.set_item.calls()[0].a[0], 2u);
    EXPECT_EQ(k.set_item.calls()[0].a[1], 15u);
    EXPECT_EQ(k.set_item.calls()[0].a[2], 4u);
}

TEST(Group16_126, ACourseResultChecksTheBestsOnlyForTheFifteenCourses) {
    struct Case {
        int16_t course;
        bool checked;
    };
    // The numbers on both sides of the range 1 to 15 are tested. The check matters because the
    // course number minus one is used as an index: 0 would give -1.
    const Case cases[] = {{0, false}, {1, true}, {15, true}, {16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        ResultKit k(c.course, 34);
        k.best_all = 0x00010005;
        k.best_file = 5;
        k.call(9, 0);
        EXPECT_EQ(k.all.calls().size(), c.checked ? 1u : 0u);
        EXPECT_EQ(k.file.calls().size(), c.checked ? 1u : 0u);
        EXPECT_EQ(k.h.rdram.word(0x8032DD88) >> 24, c.checked ? 1u : 0u);
        EXPECT_EQ(k.h.rdram.word(0x8032DD8C) >> 24, c.checked ? 1u : 0u);
        if (c.checked) {
            EXPECT_EQ(k.all.calls()[0].a[0], static_cast<uint32_t>(c.course - 1));
            EXPECT_EQ(k.h.rdram.byte(file_copy(2, 0) + 0x25 + static_cast<uint32_t>(c.course - 1)), 9u);
        }
    }
}

// Level 30 sets 0x10 unless 0x10 or 0x40 is already present, level 33 sets 0x20 unless 0x20 or
// 0x80 is, and level 34 sets nothing. Level 12 takes the path through the item bits, which sets
// the item's bit unless it is present. In rows such as 0xFFFFFFAF all bits but the two in question
// are on, so testing a wrong bit would show.
TEST(Group16_126, ACourseResultSetsTheFlagOfItsLevel) {
    struct Case {
        int16_t level;
        uint32_t flags_word, items, item;
        uint32_t set_flags;          // 0: no call
        bool item_query, item_set;
    };
    const Case cases[] = {
        {30, 0xFFFFFFAF, 0, 0, 0x10, false, false}, {30, 0x40, 0, 0, 0, false, false},
        {30, 0x10, 0, 0, 0, false, false},          {33, 0xFFFFFF5F, 0, 0, 0x20, false, false},
        {33, 0x80, 0, 0, 0, false, false},          {33, 0x20, 0, 0, 0, false, false},
        {34, 0, 0, 0, 0, false, false},             {12, 0, 0xFFFFFFDF, 5, 0, true, true},
        {12, 0, 0x20, 5, 0, true, false},           {12, 0, 0, 37, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.level << " " << c.flags_word);
        ResultKit k(2, c.level);
        k.flags_word = c.flags_word;
        k.items = c.items;
        // Both bests are 99 while the count is 1, so no new best is recorded and the row is about
        // the flags alone.
        k.best_all = 0x00010063;
        k.best_file = 0x63;
        k.call(1, c.item);
        if (c.set_flags != 0) {
            ASSERT_EQ(k.set_flags.calls().size(), 1u);
            EXPECT_EQ(k.set_flags.calls()[0].a[0], c.set_flags);
        } else {
            EXPECT_TRUE(k.set_flags.calls().empty());
        }
        EXPECT_EQ(k.item_bits.calls().size(), c.item_query ? 1u : 0u);
        ASSERT_EQ(k.set_item.calls().size(), c.item_set ? 1u : 0u);
        if (c.item_set) {
            // A shift uses the low five bits of its amount, so item 37 has the same bit as item 5,
            // 0x20.
            EXPECT_EQ(k.set_item.calls()[0].a[2], 1u << (c.item & 31));
        }
    }
}

// The object's script address is turned into a segmented address, and that is looked up among the
// twenty words at 0x8032DDFC; the byte with the same index at 0x8032DE4C is the result. The rows
// use entries 0, 19 and 6, and one address that is not in the table and gives 0.
TEST(Group16_126, BehaviourLookupFindsTheKeyOfTheObjectsScript) {
    struct Case {
        uint32_t script;
        uint32_t v0;
    };
    const Case cases[] = {{0x13000100, 0x81}, {0x13001400, 0x94}, {0x13000700, 0x87}, {0x13009999, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80277FA8> segmented([](uint8_t*, velkor_context* ctx) {
            // Rebuilds a segmented address from the segment number and the offset: segment 19 is
            // 0x13, so 0x80400100 becomes 0x13000100.
            sub16::returns_v0(ctx, (gpr(ctx, reg::a0) << 24) + (gpr(ctx, reg::a1) - 0x80400000));
        });
        Harness h;
        for (uint32_t e = 0; e < 20; ++e) {
            h.rdram.write_words(0x8032DDFC + 4 * e, {0x13000100 + 0x100 * e});
            h.rdram.write({0x8032DE4C + e}, {static_cast<uint8_t>(0x81 + e)});
        }
        constexpr uint32_t obj = 0x80300000;
        h.rdram.write_words(obj + 0x20C, {0x80400000 + (c.script & 0xFFFFFF)});
        h.args({obj}).sets({reg::v0}).call(func_8027A93C);
        ASSERT_EQ(segmented.calls().size(), 1u);
        EXPECT_EQ(segmented.calls()[0].a[0], 19u);
        EXPECT_EQ(segmented.calls()[0].a[1], 0x80400000 + (c.script & 0xFFFFFF));
        EXPECT_EQ(h.v0(), c.v0) << std::hex << c.script;
    }
}

namespace {

// The load of the save data as the loader does it, from the routines here.
void load(Harness& h) {
    // Clears both dirty flags, which are neighbouring bytes, so what is dirty later was made dirty
    // by the load.
    h.rdram.write({0x8033B4A5}, {0, 0});
    h.rdram.write(image, std::vector<uint8_t>(512, 0));
    h.args({image, 512}).call(func_80279174, {whole_image});
    // The sum is a two-bit code: 1 means copy 0 is good, 2 means copy 1 is, 0 means neither and 3
    // both. A 3 matches none of the branches below, so two good copies are left as they are. The
    // shared record is settled before the files, because erasing a file updates its ranks.
    const uint32_t s = valid(h, shared0, 32, 0x4849) + 2 * valid(h, shared1, 32, 0x4849);
    if (s == 0) h.call(func_8027951C, {whole_image, flags});
    if (s == 1) h.args({0}).call(func_802793FC, {whole_image});
    if (s == 2) h.args({1}).call(func_802793FC, {whole_image});
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t f = valid(h, file_copy(i, 0), 56, 0x4441) + 2 * valid(h, file_copy(i, 1), 56, 0x4441);
        if (f == 0) h.args({i}).call(func_802798FC, {whole_image, flags});
        if (f == 1) h.args({i, 0}).call(func_80279748, {whole_image});
        if (f == 2) h.args({i, 1}).call(func_80279748, {whole_image});
    }
    h.call(func_80279160);
}

} // namespace

TEST(Group16_126, LoadingGoodBadAndMixedCopiesKeepsEveryGoodCopy) {
    Eeprom e;
    Memory m;
    // The file store as its contract says (both copies sealed and written when dirty).
    Fake<fn::func_80279840> store([](uint8_t* r, velkor_context* c) {
        const uint32_t at = file_copy(gpr(c, reg::a0), 0);
        // A clean file returns here without writing anything, which is why the erase has to set
        // the flag first.
        if (lbu(r, file_dirty) == 0) return;
        // The arguments are set again before each routine because the one before may have changed
        // the registers.
        set_gpr(c, reg::a0, at);
        set_gpr(c, reg::a1, 56);
        set_gpr(c, reg::a2, 0x4441);
        func_8027939C(r, c);
        for (uint32_t i = 0; i < 56; ++i) sb(r, at + 56 + i, lbu(r, at + i));
        set_gpr(c, reg::a0, at);
        set_gpr(c, reg::a1, 112);
        func_80279218(r, c);
        sb(r, file_dirty, 0);
        // Erasing a file also changed the ranks, so the shared record is stored along with it if
        // it is dirty.
        func_802794A0(r, c);
    });
    Harness h;
    h.rdram.write({eeprom_present}, {1});
    // Build the EEPROM image in RDRAM, then move it to the EEPROM: shared copy 0 bad, copy 1
    // good; file 0 both good, file 1 only copy 0, file 2 only copy 1, file 3 neither.
    plant_record(h, shared0, 32, 0x4849, false, 1);
    plant_record(h, shared1, 32, 0x4849, true, 2);
    plant_record(h, file_copy(0, 0), 56, 0x4441, true, 3);
    plant_record(h, file_copy(0, 1), 56, 0x4441, true, 4);
    plant_record(h, file_copy(1, 0), 56, 0x4441, true, 5);
    // This copy has a correct checksum and a wrong magic, while copy 0 of file 2 has the right
    // magic and a wrong checksum, so both reasons for rejecting a file copy are covered.
    plant_record(h, file_copy(1, 1), 56, 0x4442, true, 6);
    plant_record(h, file_copy(2, 0), 56, 0x4441, false, 7);
    plant_record(h, file_copy(2, 1), 56, 0x4441, true, 8);
    plant_record(h, file_copy(3, 0), 56, 0x4441, false, 9);
    plant_record(h, file_copy(3, 1), 56, 0x4840, true, 10);
    for (uint32_t i = 0; i < 512; ++i) e.bytes[i] = h.rdram.byte(image + i);
    const std::array<uint8_t, 512> planted = e.bytes;
    // Gives the bytes that were planted at an RDRAM address, taken from a snapshot made before the
    // load changed either side.
    auto planted_at = [&](uint32_t at, uint32_t n) {
        return std::vector<uint8_t>(planted.begin() + (at - image), planted.begin() + (at - image) + n);
    };

    load(h);

    // the good shared copy is kept (the erase of file 3 only moved its ranks)
    EXPECT_EQ(h.rdram.read(shared0 + 16, 12), planted_at(shared1 + 16, 12));
    EXPECT_EQ(h.rdram.read(shared1, 32), h.rdram.read(shared0, 32));
    EXPECT_EQ(valid(h, shared0, 32, 0x4849), 1u);
    // The mask keeps 15 courses * 2 bits = 30 bits. The top two bits belong to none of these
    // courses and still hold planted data.
    EXPECT_EQ(h.rdram.word(shared0 + 12) & 0x3FFFFFFF, 0u); // erased file 3 is the most recent on all 15
    // The two copies of file 0 were planted with different contents, so a needless copy from one
    // to the other would show here.
    EXPECT_EQ(h.rdram.read(file_copy(0, 0), 112), planted_at(file_copy(0, 0), 112));
    EXPECT_EQ(h.rdram.read(file_copy(1, 1), 56), planted_at(file_copy(1, 0), 56));
    EXPECT_EQ(h.rdram.read(file_copy(1, 0), 56), planted_at(file_copy(1, 0), 56));
    EXPECT_EQ(h.rdram.read(file_copy(2, 0), 56), planted_at(file_copy(2, 1), 56));
    EXPECT_EQ(h.rdram.read(file_copy(2, 1), 56), planted_at(file_copy(2, 1), 56));
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(valid(h, file_copy(i, 0), 56, 0x4441), 1u) << i;
        EXPECT_EQ(valid(h, file_copy(i, 1), 56, 0x4441), 1u) << i;
    }
    // file 3 was erased: a zero record with its footer, and the EEPROM holds the image
    EXPECT_EQ(h.rdram.read(file_copy(3, 0), 52), std::vector<uint8_t>(52, 0));
    // Comparing the whole image shows that each repair also reached the EEPROM.
    for (uint32_t i = 0; i < 512; ++i) EXPECT_EQ(e.bytes[i], h.rdram.byte(image + i)) << i;
    EXPECT_EQ(h.rdram.byte(file_dirty), 0u);
}

// The read moves nothing and the image stays zero. A zero record has a matching checksum of 0 but
// not the magic, so the copies all fail, the shared record is reset and the four files are erased.
TEST(Group16_126, LoadingWithoutEepromResetsEverything) {
    Eeprom e;
    Memory m;
    Fake<fn::func_80279840> store;
    Harness h;
    load(h);
    EXPECT_TRUE(e.read.calls().empty());
    // Erasing files 0 to 3 in order brings the ranks back to their defaults: 3, 2, 1, 0 goes to 0,
    // 3, 2, 1, then 1, 0, 3, 2, then 2, 1, 0, 3, and back to 3, 2, 1, 0.
    EXPECT_EQ(h.rdram.word(shared0), 0x3FFFFFFFu);
    EXPECT_EQ(store.calls().size(), 4u);
    // The store is an empty fake here, so the flag set by the erase is still 1.
    EXPECT_EQ(h.rdram.byte(file_dirty), 1u);
}
