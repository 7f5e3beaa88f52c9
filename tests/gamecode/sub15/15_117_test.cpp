// Save data: load and repair of the EEPROM image, save-file fields.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Tests loading the save image, with its repair, and the accessors of a file's fields. The
// 512-byte image holds four files of two 56-byte copies, then two 32-byte copies of a main block,
// and each copy ends in a tag and a checksum. SaveModule fakes the routines that func_802799DC
// calls; they work on the same memory, so the choices it makes between keeping, repairing and
// recreating can be read from the final bytes as well as from the call counts. The last two tests
// call the accessors without these fakes.
constexpr uint32_t image = 0x80207700;
// 0x1C0 bytes into the image, just after the files: 4 * 112 = 448.
constexpr uint32_t main_block = 0x802078C0;
constexpr uint32_t main_dirty = 0x8033B4A5;
constexpr uint32_t file_dirty = 0x8033B4A6;

// Files are numbered from 0 and copies are 0 or 1; file 2 copy 1 lies at image + 224 + 56.
uint32_t file_copy(uint32_t f, uint32_t k) { return image + 112 * f + 56 * k; }
uint32_t main_copy(uint32_t k) { return main_block + 32 * k; }

uint16_t checksum(uint8_t* rdram, uint32_t at, uint32_t size) {
    uint16_t sum = 0;
    // Stops before the last two bytes, where the sum itself is stored, but includes the tag. The
    // sum wraps at 16 bits.
    for (uint32_t i = 0; i < size - 2; ++i) {
        sum = static_cast<uint16_t>(sum + lbu(rdram, at + i));
    }
    return sum;
}

void seal(uint8_t* rdram, uint32_t at, uint32_t size, uint16_t tag) {
    // The tag goes in first because the checksum covers it. A zeroed block with tag 0x4849 gets
    // the sum 0x48 + 0x49 = 0x91.
    sh(rdram, at + size - 4, tag);
    sh(rdram, at + size - 2, checksum(rdram, at, size));
}

void copy_over(uint8_t* rdram, uint32_t from, uint32_t to, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
        sb(rdram, to + i, lbu(rdram, from + i));
    }
}

// The save module's routines as their callers know them.
struct SaveModule {
    Fake<fn::func_80324570> clear{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < gpr(ctx, reg::a1); ++i) {
            sb(rdram, gpr(ctx, reg::a0) + i, 0);
        }
    }};
    // Read through the captured this when the fake runs, so a test may fill it after construction.
    std::vector<uint8_t> eeprom; // empty: no EEPROM present
    Fake<fn::func_80279174> read{[this](uint8_t* rdram, velkor_context* ctx) {
        for (size_t i = 0; i < eeprom.size(); ++i) {
            sb(rdram, gpr(ctx, reg::a0) + static_cast<uint32_t>(i), eeprom[i]);
        }
        // The result is 0 with or without data. With no EEPROM nothing is written, and the image
        // stays as the loader left it before the read.
        set_gpr(ctx, reg::v0, 0);
    }};
    Fake<fn::func_80279314> valid{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t at = gpr(ctx, reg::a0), size = gpr(ctx, reg::a1);
        // Both parts are needed: in an all-zero block the stored sum 0 matches the computed one,
        // and only the missing tag makes it invalid.
        const bool ok = lhu(rdram, at + size - 4) == gpr(ctx, reg::a2) && lhu(rdram, at + size - 2) == checksum(rdram, at, size);
        set_gpr(ctx, reg::v0, ok ? 1 : 0);
    }};
    Fake<fn::func_8027951C> main_initial{[](uint8_t* rdram, velkor_context*) {
        for (uint32_t i = 0; i < 32; ++i) {
            sb(rdram, main_copy(0) + i, 0);
        }
        sw(rdram, main_copy(0) + 0, 0x3FFFFFFF);
        sw(rdram, main_copy(0) + 4, 0x2AAAAAAA);
        sw(rdram, main_copy(0) + 8, 0x15555555);
        seal(rdram, main_copy(0), 32, 0x4849);
        // Copied after sealing, so that the second copy carries the tag and checksum as well.
        copy_over(rdram, main_copy(0), main_copy(1), 32);
    }};
    Fake<fn::func_802793FC> main_repair{[](uint8_t* rdram, velkor_context* ctx) {
        // The argument names the good copy; the other one, 1 - k, is overwritten.
        const uint32_t k = gpr(ctx, reg::a0);
        seal(rdram, main_copy(k), 32, 0x4849);
        copy_over(rdram, main_copy(k), main_copy(1 - k), 32);
    }};
    Fake<fn::func_802798FC> file_initial{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t f = gpr(ctx, reg::a0);
        for (uint32_t i = 0; i < 56; ++i) {
            sb(rdram, file_copy(f, 0) + i, 0);
        }
        seal(rdram, file_copy(f, 0), 56, 0x4441);
        copy_over(rdram, file_copy(f, 0), file_copy(f, 1), 56);
    }};
    // Takes the file and then its good copy. Because it seals the source anew, a bad source would
    // end up with a valid checksum in both places.
    Fake<fn::func_80279748> file_repair{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t f = gpr(ctx, reg::a0), k = gpr(ctx, reg::a1);
        seal(rdram, file_copy(f, k), 56, 0x4441);
        copy_over(rdram, file_copy(f, k), file_copy(f, 1 - k), 56);
    }};
    Fake<fn::func_80279160> done;
};

// A sealed 512-byte image; `broken` names copies (0..9: file f copy k as 2f + k, 8 and 9 the main
// block copies) whose checksum is spoiled. Every copy holds its own marker byte.
std::vector<uint8_t> sealed_image(const std::vector<int>& broken) {
    std::vector<uint8_t> bytes(512, 0);
    // The same layout as seal, but written into a plain byte vector, so the high byte of each
    // halfword is placed by hand.
    const auto put_seal = [&](uint32_t offset, uint32_t size, uint16_t tag, bool spoil) {
        bytes[offset + size - 4] = static_cast<uint8_t>(tag >> 8);
        bytes[offset + size - 3] = static_cast<uint8_t>(tag);
        uint16_t sum = 0;
        for (uint32_t i = 0; i < size - 2; ++i) {
            sum = static_cast<uint16_t>(sum + bytes[offset + i]);
        }
        if (spoil) {
            // One off is enough to fail the check. The tag stays right, so it is the checksum that
            // rejects the copy.
            sum = static_cast<uint16_t>(sum + 1);
        }
        bytes[offset + size - 2] = static_cast<uint8_t>(sum >> 8);
        bytes[offset + size - 1] = static_cast<uint8_t>(sum);
    };
    const auto is_broken = [&](int n) { return std::find(broken.begin(), broken.end(), n) != broken.end(); };
    for (uint32_t n = 0; n < 10; ++n) {
        // Copy 5 is file 2 copy 1 at 112 * 2 + 56 = 280; copy 9 is the second main copy at 0x1C0 +
        // 32 = 480.
        const uint32_t offset = n < 8 ? 112 * (n / 2) + 56 * (n % 2) : 0x1C0 + 32 * (n - 8);
        // Has to come before the seal, as the marker is part of the sum.
        bytes[offset + 1] = static_cast<uint8_t>(0x10 + n); // marker of the copy
        put_seal(offset, n < 8 ? 56 : 32, n < 8 ? 0x4441 : 0x4849, is_broken(static_cast<int>(n)));
    }
    return bytes;
}

} // namespace

TEST(Group15_117, LoadWithoutAnEepromRecreatesEveryArea) {
    SaveModule save;
    Harness h;
    // Filled with neither zeros nor valid data, so that what is found afterwards comes from the
    // load.
    h.rdram.write(image, std::vector<uint8_t>(512, 0xEE));
    // Both dirty flags start at 1, next to each other, to show that the load clears them.
    h.rdram.write(main_dirty, {1, 1});
    h.call(func_802799DC, {{image, 512}, {main_dirty, 2}});
    EXPECT_EQ(h.rdram.byte(main_dirty), 0u);
    EXPECT_EQ(h.rdram.byte(file_dirty), 0u);
    ASSERT_EQ(save.clear.calls().size(), 1u);
    EXPECT_EQ(save.clear.calls()[0].a[0], image);
    EXPECT_EQ(save.clear.calls()[0].a[1], 512u);
    EXPECT_EQ(save.read.calls()[0].a[0], image);
    EXPECT_EQ(save.read.calls()[0].a[1], 512u);
    EXPECT_EQ(save.main_initial.calls().size(), 1u);
    // With no usable copy each file is recreated once, in order, and no repair is tried.
    ASSERT_EQ(save.file_initial.calls().size(), 4u);
    for (uint32_t f = 0; f < 4; ++f) {
        EXPECT_EQ(save.file_initial.calls()[f].a[0], f);
    }
    EXPECT_TRUE(save.main_repair.calls().empty());
    EXPECT_TRUE(save.file_repair.calls().empty());
    // Read from the second copy, which shows that both were filled.
    EXPECT_EQ(h.rdram.word(main_copy(1)), 0x3FFFFFFFu);
    EXPECT_EQ(save.done.calls().size(), 1u);
    // The validity checks in order: main block copies, then each file's two copies.
    std::vector<uint32_t> checked;
    for (const auto& call : save.valid.calls()) {
        checked.push_back(call.a[0]);
    }
    EXPECT_EQ(checked, (std::vector<uint32_t>{main_copy(0), main_copy(1), file_copy(0, 0), file_copy(0, 1), file_copy(1, 0),
                                              file_copy(1, 1), file_copy(2, 0), file_copy(2, 1), file_copy(3, 0), file_copy(3, 1)}));
    EXPECT_EQ(save.valid.calls()[0].a[1], 32u);
    EXPECT_EQ(save.valid.calls()[0].a[2], 0x4849u);
    // Calls 0 and 1 are for the main block, so 2 is the first check of a file, with its own size
    // and tag.
    EXPECT_EQ(save.valid.calls()[2].a[1], 56u);
    EXPECT_EQ(save.valid.calls()[2].a[2], 0x4441u);
}

TEST(Group15_117, MixedCopiesAreRepairedFromTheGoodOne) {
    struct Case {
        const char* name;
        std::vector<int> broken;
    };
    const std::vector<Case> cases = {
        {"all valid", {}},
        {"file 0 copy 1 bad", {1}},
        {"file 2 copy 0 bad", {4}},
        {"file 3 both bad", {6, 7}},
        {"main copy 0 bad, file 1 copy 1 bad", {8, 3}},
        {"main copy 1 bad", {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the call counts start at 0.
        SaveModule save;
        save.eeprom = sealed_image(c.broken);
        Harness h;
        h.call(func_802799DC, {{image, 512}, {main_dirty, 2}});
        const auto is_broken = [&](int n) { return std::find(c.broken.begin(), c.broken.end(), n) != c.broken.end(); };
        for (uint32_t f = 0; f < 4; ++f) {
            const bool bad0 = is_broken(2 * f), bad1 = is_broken(2 * f + 1);
            const uint8_t marker0 = h.rdram.byte(file_copy(f, 0) + 1), marker1 = h.rdram.byte(file_copy(f, 1) + 1);
            if (bad0 && bad1) {
                // Recreating the file zeroes it, which removes the markers of both old copies.
                EXPECT_EQ(marker0, 0u);
                EXPECT_EQ(marker1, 0u);
            } else if (bad0) {
                EXPECT_EQ(marker0, 0x10 + 2 * f + 1); // the good copy 1 wins
                EXPECT_EQ(marker1, 0x10 + 2 * f + 1);
            } else if (bad1) {
                EXPECT_EQ(marker0, 0x10 + 2 * f);
                EXPECT_EQ(marker1, 0x10 + 2 * f);
            } else {
                EXPECT_EQ(marker0, 0x10 + 2 * f);
                EXPECT_EQ(marker1, 0x10 + 2 * f + 1); // both valid: left as they are
            }
        }
        const bool main_bad0 = is_broken(8), main_bad1 = is_broken(9);
        // Main copies are numbers 8 and 9 with markers 0x18 and 0x19. If copy 0 is bad it takes
        // 0x19 from copy 1, and the other way round.
        EXPECT_EQ(h.rdram.byte(main_copy(0) + 1), main_bad0 ? 0x19u : 0x18u);
        EXPECT_EQ(h.rdram.byte(main_copy(1) + 1), main_bad1 ? 0x18u : 0x19u);
        size_t repairs = 0;
        for (uint32_t f = 0; f < 4; ++f) {
            // Adds 1 only when exactly one copy is bad: two good ones are left alone and two bad
            // ones are recreated.
            repairs += is_broken(2 * f) != is_broken(2 * f + 1);
        }
        EXPECT_EQ(save.file_repair.calls().size(), repairs);
        for (const auto& call : save.file_repair.calls()) {
            // 2 * file + copy gives back the number used in broken. With file 0 copy 1 bad, the
            // call is (0, 0), number 0, which is good.
            EXPECT_FALSE(is_broken(static_cast<int>(2 * call.a[0] + call.a[1]))) << "repair from a bad copy";
        }
        EXPECT_EQ(save.main_repair.calls().size(), main_bad0 != main_bad1 ? 1u : 0u);
        // No case breaks both main copies, so the main block is never recreated here.
        EXPECT_TRUE(save.main_initial.calls().empty());
    }
}

TEST(Group15_117, FileFields) {
    Harness h;
    const uint32_t base = image + 112 * 2;
    // Index -1 reads the top byte of this word, and indexes from 0 read the bytes from 0x0C on.
    h.rdram.write_words(base + 0x08, {0xD5000000});
    h.rdram.write(base + 0x0C, {0x7F, 0xFF, 0x80, 0x15});
    h.rdram.write(base + 0x25 + 3, {0xC8});
    struct Case {
        int32_t index;
        uint32_t value, bits;
    };
    // Bit 0x80 is left out of both the value and the count: 0xD5 gives 0x55 with four bits set,
    // 0xFF gives 0x7F with seven, and 0x80 gives 0.
    for (const Case c : {Case{-1, 0x55, 4}, Case{0, 0x7F, 7}, Case{1, 0x7F, 7}, Case{2, 0, 0}, Case{3, 0x15, 3}}) {
        SCOPED_TRACE(c.index);
        h.sets({reg::v0}).args({2, static_cast<uint32_t>(c.index)}).call(func_8027A1C8);
        EXPECT_EQ(h.v0(), c.value);
        h.sets({reg::v0}).args({2, static_cast<uint32_t>(c.index)}).call(func_80279F80);
        EXPECT_EQ(h.v0(), c.bits);
    }
    h.sets({reg::v0}).args({2, 3}).call(func_8027A310);
    // The byte comes back unsigned: 0xC8, not the sign-extended 0xFFFFFFC8.
    EXPECT_EQ(h.v0(), 0xC8u);
}

TEST(Group15_117, SettingBitsMarksTheFile) {
    Harness h;
    const uint32_t base = image + 112 * 1;
    h.rdram.write_words(base + 0x08, {0x01000000});
    h.rdram.write(base + 0x0C + 4, {0x81});
    h.args({1, 4, 0x06}).call(func_8027A23C, {{base + 0x08, 4}, {base + 0x10, 1}, {file_dirty, 1}});
    // New bits are added to the old ones: 0x81 with 0x06 gives 0x87, and bit 0x80, which the
    // readers leave out, survives.
    EXPECT_EQ(h.rdram.byte(base + 0x10), 0x87u);
    // Setting bits also sets the lowest bit of the word at 0x08, while its top byte stays.
    EXPECT_EQ(h.rdram.word(base + 0x08), 0x01000001u);
    EXPECT_EQ(h.rdram.byte(file_dirty), 1u);
    // 0xFFFFFFFF is index -1, which goes to the top byte of the word: 0x01 with 0x22 gives 0x23.
    // The low bit set earlier stays.
    h.args({1, 0xFFFFFFFF, 0x22}).call(func_8027A23C, {{base + 0x08, 4}, {file_dirty, 1}});
    EXPECT_EQ(h.rdram.word(base + 0x08), 0x23000001u);
    h.args({1, 4, 0}).call(func_8027A23C, {{base + 0x08, 4}, {base + 0x10, 1}, {file_dirty, 1}});
    EXPECT_EQ(h.rdram.byte(base + 0x10), 0x87u); // never clears
}
