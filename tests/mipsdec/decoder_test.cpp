#include "mipsdec/decoder.h"

#include <gtest/gtest.h>

#include "recompiler_options.h"

#include <cstring>
#include <random>
#include <string>

namespace {

using mipsdec::InstrId;
using mipsdec::Instruction;

class Decoder : public mipsdec_test::RecompilerOptions {};

struct PseudoCase {
    std::uint32_t word;
    InstrId recompiler; // b and negu on, the rest off
    InstrId all_on;     // every pseudo-instruction on
};

TEST_F(Decoder, PseudoInstructionsFollowTheOptions) {
    const PseudoCase cases[] = {
        {0x00000000, InstrId::nop, InstrId::nop},       // the zero word
        {0x10000003, InstrId::b, InstrId::b},           // beq $zero, $zero
        {0x10800003, InstrId::beq, InstrId::beqz},      // beq $a0, $zero
        {0x10040003, InstrId::beq, InstrId::beq},       // beq $zero, $a0
        {0x14800003, InstrId::bne, InstrId::bnez},      // bne $a0, $zero
        {0x50000003, InstrId::beql, InstrId::beql},     // beql $zero, $zero is no b
        {0x00031023, InstrId::negu, InstrId::negu},     // subu $v0, $zero, $v1
        {0x00621023, InstrId::subu, InstrId::subu},     // subu $v0, $v1, $v0
        {0x00A03025, InstrId::or_, InstrId::move},      // or $a2, $a1, $zero
        {0x00053025, InstrId::or_, InstrId::or_},       // or $a2, $zero, $a1
        {0x00A03021, InstrId::addu, InstrId::move},     // addu $a2, $a1, $zero
        {0x00A0302D, InstrId::daddu, InstrId::move},    // daddu $a2, $a1, $zero
        {0x00A03027, InstrId::nor, InstrId::not_},      // nor $a2, $a1, $zero
        {0x04110005, InstrId::bgezal, InstrId::bal},    // bgezal $zero
        {0x04910005, InstrId::bgezal, InstrId::bgezal}, // bgezal $a0
        {0x00000040, InstrId::sll, InstrId::sll},       // sll $zero, $zero, 1 is no nop
    };
    for (const PseudoCase& c : cases) {
        EXPECT_EQ(mipsdec::decode_id(c.word), c.recompiler) << std::hex << c.word;
    }
    mipsdec::set_pseudo_options(mipsdec::PseudoOptions{});
    for (const PseudoCase& c : cases) {
        EXPECT_EQ(mipsdec::decode_id(c.word), c.all_on) << std::hex << c.word;
    }
}

TEST_F(Decoder, PseudoFormsKeepTheirRawFields) {
    const Instruction negu(0x00031023, 0x80000000); // subu $v0, $zero, $v1
    EXPECT_EQ(negu.rs(), 0);
    EXPECT_EQ(negu.rt(), 3);
    EXPECT_EQ(negu.rd(), 2);
    EXPECT_EQ(negu.disassemble(), "negu       $v0, $v1");
    const Instruction b(0x1000FFFF, 0x80000010);
    EXPECT_EQ(b.disassemble(), "b          L_80000010");
}

TEST_F(Decoder, FieldsComeFromTheirBits) {
    // 0b000000 10101 01010 11100 00111 000000 with every field distinct.
    const Instruction i(0x02AAE1C0 | 0x2A, 0);
    EXPECT_EQ(i.rs(), 0x15);
    EXPECT_EQ(i.rt(), 0x0A);
    EXPECT_EQ(i.rd(), 0x1C);
    EXPECT_EQ(i.sa(), 0x07);
    EXPECT_EQ(i.fs(), i.rd());
    EXPECT_EQ(i.ft(), i.rt());
    EXPECT_EQ(i.fd(), i.sa());
    const Instruction lw(0x8D08FFFC, 0); // lw $t0, -4($t0)
    EXPECT_EQ(lw.immediate(), 0xFFFC);
    EXPECT_EQ(lw.signed_immediate(), -4);
    const Instruction cfc1(0x4442F800, 0); // cfc1 $v0, $31
    EXPECT_EQ(cfc1.id(), InstrId::cfc1);
    EXPECT_EQ(cfc1.fpu_control_register(), 31);
    const Instruction mtc0(0x40826000, 0); // mtc0 $v0, $12
    EXPECT_EQ(mtc0.cop0_register(), 12);
    EXPECT_EQ(Instruction(0x0FFFFFFF, 0).jump_field(), 0x03FFFFFFu);
}

struct TargetCase {
    std::uint32_t word;
    std::uint32_t vram;
    std::uint32_t target;
};

TEST_F(Decoder, BranchAndJumpTargets) {
    const TargetCase cases[] = {
        {0x10000003, 0x80000000, 0x80000010}, // b +3
        {0x1000FFFF, 0x80000010, 0x80000010}, // b to itself
        {0x1000FFFE, 0x80000000, 0x7FFFFFFC}, // backwards across 0x80000000
        {0x10008000, 0x80400000, 0x803E0004}, // most negative offset
        {0x45010003, 0x80000100, 0x80000110}, // bc1t
        {0x04110005, 0x80000000, 0x80000018}, // bgezal $zero
        {0x0C000100, 0x80001234, 0x80000400}, // jal: upper bits of vram + 4
        {0x08000000, 0x8FFFFFFC, 0x90000000}, // j in a delay slot crossing 256 MiB
        {0x0BFFFFFF, 0x80000000, 0x8FFFFFFC},
        {0x03E00008, 0x80000000, 0},          // jr has no static target
        {0x27BDFFE8, 0x80000000, 0},          // neither has addiu
    };
    for (const TargetCase& c : cases) {
        EXPECT_EQ(Instruction(c.word, c.vram).target_vram(), c.target) << std::hex << c.word;
    }
}

struct FlagCase {
    std::uint32_t word;
    InstrId id;
    bool branch;
    bool jump;
    bool writes_rd;
    bool writes_rt;
};

TEST_F(Decoder, BranchAndDestinationFlags) {
    const FlagCase cases[] = {
        {0x10000003, InstrId::b, true, false, false, false},
        {0x10850003, InstrId::beq, true, false, false, false},
        {0x50850003, InstrId::beql, true, false, false, false},
        {0x04110005, InstrId::bgezal, true, false, false, false},
        {0x04930005, InstrId::bgezall, true, false, false, false},
        {0x45030003, InstrId::bc1tl, true, false, false, false},
        {0x08000000, InstrId::j, false, true, false, false},
        {0x0C000000, InstrId::jal, false, true, false, false},
        {0x03E00008, InstrId::jr, false, true, false, false},
        {0x0320F809, InstrId::jalr, false, true, true, false},
        {0x00851021, InstrId::addu, false, false, true, false},
        {0x00001010, InstrId::mfhi, false, false, true, false},
        {0x27BDFFE8, InstrId::addiu, false, false, false, true},
        {0x8D08FFFC, InstrId::lw, false, false, false, true},
        {0x44021000, InstrId::mfc1, false, false, false, true},
        {0x4442F800, InstrId::cfc1, false, false, false, true},
        {0xC4A20000, InstrId::lwc1, false, false, false, false},
        {0xD4A20000, InstrId::ldc1, false, false, false, false},
        {0x44821000, InstrId::mtc1, false, false, false, false},
        {0xAFBF0014, InstrId::sw, false, false, false, false},
        {0x46020000, InstrId::add_s, false, false, false, false},
    };
    for (const FlagCase& c : cases) {
        const Instruction i(c.word, 0x80000000);
        EXPECT_EQ(i.id(), c.id) << std::hex << c.word;
        EXPECT_EQ(i.is_branch(), c.branch) << i.name();
        EXPECT_EQ(i.is_jump(), c.jump) << i.name();
        EXPECT_EQ(i.writes_rd(), c.writes_rd) << i.name();
        EXPECT_EQ(i.writes_rt(), c.writes_rt) << i.name();
    }
}

TEST_F(Decoder, SystemOnlyInstructionsAreNamed) {
    struct Case {
        std::uint32_t word;
        const char* name;
    };
    const Case cases[] = {{0x00000034, "teq"}, {0x0000000F, "sync"},  {0xBC000000, "cache"},
                          {0xC0A20000, "ll"},  {0xE0A20000, "sc"},    {0x42000002, "tlbwi"},
                          {0x42000018, "eret"}, {0x48020800, "mfc2"}, {0x4A000000, "cop2"}};
    for (const Case& c : cases) {
        const Instruction i(c.word, 0);
        EXPECT_STREQ(i.name(), c.name);
        EXPECT_TRUE(i.is_valid());
        EXPECT_TRUE(i.is_system_only()) << c.name;
    }
    EXPECT_FALSE(Instruction(0x46000025, 0).is_system_only()); // cvt.l.s is a COP1 instruction
    EXPECT_STREQ(Instruction(0x46000025, 0).name(), "cvt.l.s");
    EXPECT_STREQ(Instruction(0x4622003A, 0).name(), "c.seq.d");
    EXPECT_STREQ(Instruction(0x46220038, 0).name(), "c.sf.d");
}

TEST_F(Decoder, ReservedEncodingsAreInvalid) {
    const std::uint32_t words[] = {
        0x00000001, // SPECIAL function 1
        0x00200000, // sll with rs set
        0x03E00408, // jr with hint bits
        0x4C000000, // COP3
        0x70000000, // opcode 0x1C
        0x46800000, // add.w
        0x46020131, // c.un.s with a condition-code field
        0x45040003, // bc1f with a condition-code field
        0x42000010, // COP0 function 0x10
        0xCC000000, // opcode 0x33
    };
    for (std::uint32_t word : words) {
        const Instruction i(word, 0);
        EXPECT_EQ(i.id(), InstrId::invalid) << std::hex << word;
        EXPECT_FALSE(i.is_valid());
        EXPECT_STREQ(i.name(), "invalid");
        EXPECT_EQ(i.disassemble(), "invalid");
    }
}

TEST_F(Decoder, DisassemblyText) {
    struct Case {
        std::uint32_t word;
        std::uint32_t vram;
        const char* text;
    };
    const Case cases[] = {
        {0x27BDFFE8, 0x80000000, "addiu      $sp, $sp, -24"},
        {0x0C000100, 0x80001000, "jal        0x80000400"},
        {0x08000100, 0x80001000, "j          L_80000400"},
        {0x10850003, 0x80000000, "beq        $a0, $a1, L_80000010"},
        {0x3C088040, 0x80000000, "lui        $t0, 0x8040"},
        {0x8FDF0010, 0x80000000, "lw         $ra, 16($fp)"},
        {0xC7A2FFF8, 0x80000000, "lwc1       $f2, -8($sp)"},
        {0x46201005, 0x80000000, "abs.d      $f0, $f2"},
        {0x00000000, 0x80000000, "nop"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Instruction(c.word, c.vram).disassemble(), c.text) << std::hex << c.word;
    }
    char small[6];
    const Instruction addiu(0x27BDFFE8, 0);
    EXPECT_EQ(addiu.disassemble(small, sizeof small), std::strlen("addiu      $sp, $sp, -24"));
    EXPECT_STREQ(small, "addiu");
}

// Any word decodes to a named identity, with a disassembly that fits 64 bytes, under either
// set of options.
TEST_F(Decoder, RandomWordsDecodeSafely) {
    std::mt19937 rng(12);
    char text[64];
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < 2'000'000; ++n) {
            // Every primary opcode gets its share; the rest of the word is random.
            const std::uint32_t word = (rng() & 0x03FFFFFF) | (static_cast<std::uint32_t>(n & 63) << 26);
            const Instruction i(word, rng());
            ASSERT_LT(static_cast<std::size_t>(i.id()), mipsdec::instr_id_count);
            ASSERT_NE(i.name(), nullptr);
            ASSERT_LT(i.disassemble(text, sizeof text), sizeof text) << std::hex << word;
            ASSERT_EQ(i.is_valid(), std::strcmp(i.name(), "invalid") != 0);
            if (i.is_branch() || i.is_jump()) {
                ASSERT_TRUE(i.is_valid());
            }
        }
        mipsdec::set_pseudo_options(mipsdec::PseudoOptions{});
    }
}

} // namespace
