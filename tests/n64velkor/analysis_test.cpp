/*
 * Checks how jump tables are found in MIPS code and how their entries are read. Each test
 * assembles instruction words into a small mod at a fixed address. The first tests feed single
 * instructions to the analysis and look at the tables it records, which have no entries yet. The
 * later ones analyze a whole function, where entries are read from the words behind the code or in
 * another section, and where bad stack offsets or an empty table make the analysis fail.
 */
#include "n64velkor/analysis.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mips_asm.h"
#include "n64velkor/decoder_config.h"

namespace {

using namespace mips_asm;
using N64Velkor::JumpTable;

// Equal to what lui with 0x8040 loads, so in most tests the lw offset is also the table's distance
// from the start of the code. Instruction number i, counted from 0, is at base + 4 * i.
constexpr std::uint32_t base = 0x80400000;

class Analysis : public testing::Test {
protected:
    // Runs ahead of each test body, so the decoder is configured before a test builds its Mod.
    void SetUp() override { velkor::mods::configure_mips_decoder(); }

    // Runs the per-instruction pass alone and returns the tables it records.
    static std::vector<JumpTable> record(const std::vector<std::uint32_t>& code) {
        const Mod mod(base, code);
        // Register and stack state starts out empty and is passed on from one instruction to the
        // next. That is how a lui can still be known at the jr, even after a spill to the stack
        // and a reload.
        N64Velkor::RegisterTracks tracks{};
        std::vector<N64Velkor::RegisterTrack> stack;
        std::vector<JumpTable> tables;
        for (const mipsdec::Instruction& i : mod.instructions) {
            EXPECT_TRUE(N64Velkor::analyze_instruction(i, tables, tracks, stack));
        }
        return tables;
    }
};

struct RecordCase {
    const char* what;
    std::vector<std::uint32_t> code;
    std::optional<std::uint32_t> table; // the table's vram, when one is recorded
};

TEST_F(Analysis, TablesFoundFromTheirPatterns) {
    // A table needs a lui address plus an index, loaded and jumped to. The low half may come from
    // addiu or from the lw offset, but not both. The lw offset is signed: 0x80400000 with -4 gives
    // 0x803FFFFC. Moves through zero keep the track, while other writes to the register end it.
    const RecordCase cases[] = {
        {"lui, addu, lw with offset", {lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, 0x1230, t0), jr(t0)}, 0x80401230},
        {"negative lw offset is sign-extended", {lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, -4, t0), jr(t0)},
         0x803FFFFC},
        {"lui, addiu, addu, lw 0",
         {lui(t0, 0x8040), addiu(t0, t0, 0x1230), addu(t0, t0, t1), lw(t0, 0, t0), jr(t0)}, 0x80401230},
        {"addiu and a lw offset both", {lui(t0, 0x8040), addiu(t0, t0, 0x1230), addu(t0, t0, t1), lw(t0, 8, t0), jr(t0)},
         std::nullopt},
        {"lui in rt of the addu", {lui(t0, 0x8040), addu(t0, t1, t0), lw(t0, 0x10, t0), jr(t0)}, 0x80400010},
        {"address spilled and reloaded",
         {lui(t0, 0x8040), addiu(t0, t0, 0x1230), sw(t0, 16, sp), lw(t2, 16, sp), addu(t2, t2, t1), lw(t2, 0, t2),
          jr(t2)},
         0x80401230},
        {"entry passed by addu from zero",
         {lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, 0x20, t0), addu(t2, zero, t0), jr(t2)}, 0x80400020},
        {"entry passed by or with zero", {lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, 0x20, t0), or_(t2, t0, zero), jr(t2)},
         0x80400020},
        {"or of two registers clears", {lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, 0x20, t0), or_(t2, t0, t3), jr(t2)},
         std::nullopt},
        {"both addu inputs from lui", {lui(t0, 0x8040), lui(t1, 1), addu(t0, t0, t1), lw(t0, 0, t0), jr(t0)},
         std::nullopt},
        {"entry overwritten", {lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, 0, t0), sll(t0, t0, 2), jr(t0)}, std::nullopt},
        {"jr ra is a return", {lui(ra, 0x8040), addu(ra, ra, t1), lw(ra, 0, ra), jr(ra)}, std::nullopt},
        {"jr t9 without a load", {addiu(t9, t9, 4), jr(t9)}, std::nullopt},
    };
    for (const RecordCase& c : cases) {
        const std::vector<JumpTable> tables = record(c.code);
        if (c.table) {
            ASSERT_EQ(tables.size(), 1u) << c.what;
            EXPECT_EQ(tables[0].vram, *c.table) << c.what;
            // Every case that expects a table uses t1 as the index, whichever operand of the addu
            // holds it.
            EXPECT_EQ(tables[0].addend_register, std::uint32_t{t1}) << c.what;
            // The jr is the last word of each case, so four instructions put it at base + 12.
            EXPECT_EQ(tables[0].jr_vram, base + 4 * (c.code.size() - 1)) << c.what;
        } else {
            EXPECT_TRUE(tables.empty()) << c.what;
        }
    }
}

TEST_F(Analysis, TableRecordNamesItsInstructions) {
    // The nops make the distances uneven, so an address derived from a neighbouring instruction
    // instead of the instruction itself would show.
    const std::vector<JumpTable> tables = record({lui(t0, 0x8040), nop, addu(t0, t0, t1), lw(t0, 0x1230, t0), nop, jr(t0)});
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].addu_vram, base + 8);
    EXPECT_EQ(tables[0].lw_vram, base + 12);
    EXPECT_EQ(tables[0].jr_vram, base + 20);
    // This pass leaves rom and entries unset; they are filled in when the whole function is
    // analyzed.
    EXPECT_EQ(tables[0].rom, 0u);
    EXPECT_TRUE(tables[0].entries.empty());
}

struct StackFault {
    std::uint32_t word;
    const char* message;
};

TEST_F(Analysis, BadStackOffsetsFailTheFunction) {
    // The alignment is checked before the sign: -2 breaks both rules and is reported as
    // misaligned, while -4 and -8 are aligned and reported as negative.
    const StackFault cases[] = {
        {sw(t0, -4, sp), "Negative offset for sw to stack: -4\n"},
        {lw(t0, -8, sp), "Negative offset for lw from stack: -8\n"},
        {sw(t0, 6, sp), "Invalid alignment on offset for sw to stack: 6\n"},
        {lw(t0, -2, sp), "Invalid alignment on offset for lw from stack: -2\n"},
    };
    for (const StackFault& c : cases) {
        const Mod mod(base, {addiu(sp, sp, -24), c.word, jr(ra), nop});
        std::vector<JumpTable> tables;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(N64Velkor::analyze_function(mod.context, mod.function(), mod.instructions, tables));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    // The limits that must pass: offset 0, and 32764, the largest multiple of 4 that a signed
    // 16-bit offset can hold. Loading from a slot that was never stored to is no error either.
    const Mod fine(base, {sw(t0, 0, sp), lw(t0, 32764, sp), jr(ra), nop});
    std::vector<JumpTable> tables;
    EXPECT_TRUE(N64Velkor::analyze_function(fine.context, fine.function(), fine.instructions, tables));
}

// Two switches; the code names the later table first. Code is 12 words, so the tables start at
// base + 0x30: the first (3 entries) at 0x30, the second (2 entries, then a word that is no code
// address) at 0x3C.
TEST_F(Analysis, TwoTablesInOneFunction) {
    const std::vector<std::uint32_t> code = {
        lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, 0x3C, t0), jr(t0), nop,
        lui(t2, 0x8040), addu(t2, t2, t3), lw(t2, 0x30, t2), jr(t2), nop,
        jr(ra),          nop,
    };
    const std::vector<std::uint32_t> data = {base + 0x14, base + 0x18, base + 0x28, base + 0x00, base + 0x24, 0x12345678};
    const Mod mod(base, code, data);
    std::vector<JumpTable> tables;
    ASSERT_TRUE(N64Velkor::analyze_function(mod.context, mod.function(), mod.instructions, tables));
    ASSERT_EQ(tables.size(), 2u);
    // Tables come out by address and not in code order, so the first result belongs to the second
    // jr, at word 8.
    EXPECT_EQ(tables[0].vram, base + 0x30);
    EXPECT_EQ(tables[0].rom, 0x30u);
    EXPECT_EQ(tables[0].jr_vram, base + 0x20);
    EXPECT_EQ(tables[0].addend_register, std::uint32_t{t3});
    // Stops at the second table although its words are code addresses of the function.
    EXPECT_EQ(tables[0].entries, (std::vector<std::uint32_t>{base + 0x14, base + 0x18, base + 0x28}));
    EXPECT_EQ(tables[1].vram, base + 0x3C);
    EXPECT_EQ(tables[1].jr_vram, base + 0x0C);
    EXPECT_EQ(tables[1].entries, (std::vector<std::uint32_t>{base + 0x00, base + 0x24}));
    EXPECT_EQ(tables[1].section_index, 0u);
}

// The dispatch duplicated: two jr through one table both get its entries, in jr order.
TEST_F(Analysis, TwoJumpsThroughOneTable) {
    const std::vector<std::uint32_t> code = {
        lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, 0x28, t0), jr(t0), nop,
        lui(t2, 0x8040), addu(t2, t2, t1), lw(t2, 0x28, t2), jr(t2), nop,
    };
    const Mod mod(base, code, {base + 0x10, base + 0x24, 0});
    std::vector<JumpTable> tables;
    ASSERT_TRUE(N64Velkor::analyze_function(mod.context, mod.function(), mod.instructions, tables));
    ASSERT_EQ(tables.size(), 2u);
    // Two tables at the same address must not end each other. If the start of the next table
    // counted here, the first one would have no entries and the function would fail.
    for (const JumpTable& table : tables) {
        EXPECT_EQ(table.vram, base + 0x28);
        EXPECT_EQ(table.entries, (std::vector<std::uint32_t>{base + 0x10, base + 0x24}));
    }
    EXPECT_EQ(tables[0].jr_vram, base + 0x0C);
    EXPECT_EQ(tables[1].jr_vram, base + 0x20);
}

TEST_F(Analysis, TableInAnotherSection) {
    const std::vector<std::uint32_t> code = {lui(t0, 0x8050), addu(t0, t0, t1), lw(t0, 8, t0), jr(t0), nop, jr(ra), nop};
    Mod mod(base, code);
    N64Velkor::SymbolSection data;
    data.vram = 0x80500000;
    // Taken before the words are appended, so that it names the place where they will land: 7 code
    // words make it 28.
    data.rom = static_cast<std::uint32_t>(mod.context.code_bytes.size());
    data.size = 16;
    mod.context.sections.push_back(data);
    // The load uses offset 8, so the first two words lie before the table and must not be read as
    // entries.
    mod.append_words({0xDEADBEEF, 0xDEADBEEF, base + 0x10, base + 0x14});
    std::vector<JumpTable> tables;
    ASSERT_TRUE(N64Velkor::analyze_function(mod.context, mod.function(), mod.instructions, tables));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].section_index, 1u);
    EXPECT_EQ(tables[0].rom, data.rom + 8);
    EXPECT_EQ(tables[0].entries, (std::vector<std::uint32_t>{base + 0x10, base + 0x14}));
}

TEST_F(Analysis, TableEndsAtAMisalignedEntry) {
    const std::vector<std::uint32_t> code = {lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, 0x18, t0), jr(t0), nop, jr(ra)};
    // The third word is inside the function but not on an instruction, so it ends the table. The
    // valid word after it must not be picked up.
    const Mod mod(base, code, {base + 0x10, base + 0x14, base + 0x12, base + 0x10});
    std::vector<JumpTable> tables;
    ASSERT_TRUE(N64Velkor::analyze_function(mod.context, mod.function(), mod.instructions, tables));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].entries, (std::vector<std::uint32_t>{base + 0x10, base + 0x14}));
}

struct EmptyTableCase {
    const char* what;
    // Kept below 0x8000, because lw sign-extends its offset and the expected message simply adds
    // it to base.
    std::uint16_t table_offset;           // lw offset from base
    std::vector<std::uint32_t> data;      // words after the 6 code words
};

TEST_F(Analysis, TableWithoutEntriesFailsWithItsSize) {
    // The function covers 6 words, so base + 0x18 is the first address outside it. With one data
    // word the code bytes end at 0x1C, exactly where the fourth case puts its table.
    const EmptyTableCase cases[] = {
        {"first word outside the function", 0x18, {0x80001000, base}},
        {"first word just past the function", 0x18, {base + 0x18}},
        {"first word inside the function but not an instruction address", 0x18, {base + 0x6, base + 0x10}},
        {"table beyond the code bytes", 0x1C, {base}},
        {"table far beyond the code bytes", 0x7FF0, {}},
    };
    for (const EmptyTableCase& c : cases) {
        const Mod mod(base, {lui(t0, 0x8040), addu(t0, t0, t1), lw(t0, c.table_offset, t0), jr(t0), nop, jr(ra)},
                      c.data);
        std::vector<JumpTable> tables;
        // This failure is reported on stdout, while the stack offset errors go to stderr.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(N64Velkor::analyze_function(mod.context, mod.function(), mod.instructions, tables)) << c.what;
        char expected[128];
        // The instruction named is the jr, the fourth word at base + 12, and not the lw that loads
        // from the table.
        std::snprintf(expected, sizeof expected,
                      "Failed to determine size of jump table at 0x%08X for instruction at 0x%08X\n",
                      base + c.table_offset, base + 12);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected) << c.what;
    }
}

} // namespace
