// The data operations of the live generator run as generated code on a test RDRAM and
// context, against the reference meanings of the operation tables.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "live_test_support.h"

namespace {

using namespace live_test;
using mipsdec::InstrId;

// Sorting makes the order follow the ids rather than the iteration order of the tables, so a fixed
// seed draws the same instruction at the same step in every run. Duplicates are kept: an id
// present in two tables would be listed twice and would raise the total checked below.
std::vector<mipsdec::InstrId> table_identities() {
    std::vector<mipsdec::InstrId> ids;
    for (const auto& [id, row] : binary_table) ids.push_back(id);
    for (const auto& [id, row] : unary_table) ids.push_back(id);
    for (const auto& [id, row] : store_table) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every row of the binary, unary and store tables, each in several random instances and states.
TEST(LiveGeneratorData, EveryTableRowMatchesItsMeaning) {
    std::mt19937_64 rng(53);
    const std::vector<mipsdec::InstrId> ids = table_identities();
    // The sum is the row count of the binary, unary and store tables in that order, so adding or
    // removing a row means changing the matching term.
    EXPECT_EQ(ids.size(), 92u + 35u + 10u);
    for (mipsdec::InstrId id : ids) {
        for (int round = 0; round < 24; ++round) {
            // The control mode is state that the generated code and the reference share, so it is
            // set once, before both run. The draw gives 0 to 3, the four rounding modes.
            velkor::fpu::ctc1(static_cast<std::uint32_t>(rng() % 4));
            const Machine start = random_machine(rng);
            const std::vector<TableInstruction> one{random_instance(id, rng)};
            const std::string diff = differences(start, one);
            // The first mismatch ends the test, and the message carries the fields, FR and mode
            // needed to repeat that one instruction.
            ASSERT_EQ(diff, "") << describe(one) << " FR=" << start.fr << " mode " << velkor::fpu::cfc1();
        }
    }
    // Back to mode 0, so that tests running later in the same process do not inherit the last
    // random mode.
    velkor::fpu::ctc1(0);
}

// Hand-computed results, independent of the reference.
TEST(LiveGeneratorData, ResultsOfSelectedInstructions) {
    // Operand values and the expected register. Fields that an instruction does not read are left
    // at 0.
    struct Case {
        InstrId id;
        std::uint64_t rs, rt;
        std::uint16_t imm;
        std::uint32_t sa;
        std::uint64_t expected; // rd, or rt for immediate forms
    };
    // The values sit where widths matter. addu of 0x7FFFFFFF and 1 gives 0x80000000, which is then
    // sign-extended. sltiu extends 0xFFFF to 2^64-1 and compares unsigned, so 5 is below it but
    // 2^64-1 is not. Variable shift counts are masked: 33 acts as 1 for srav, 36 as 4 for sllv and
    // 68 as 4 for dsllv. dsra32 by 4 shifts by 36.
    const Case cases[] = {
        {InstrId::addu, 0x7FFFFFFF, 1, 0, 0, 0xFFFFFFFF80000000},
        {InstrId::add, 0x7FFFFFFF, 1, 0, 0, 0xFFFFFFFF80000000},
        {InstrId::daddiu, 0x100000000, 0, 0xFFFF, 0, 0xFFFFFFFF},
        {InstrId::subu, 0, 1, 0, 0, 0xFFFFFFFFFFFFFFFF},
        {InstrId::sltiu, 5, 0, 0xFFFF, 0, 1},
        {InstrId::sltiu, 0xFFFFFFFFFFFFFFFF, 0, 0xFFFF, 0, 0},
        {InstrId::slt, 0xFFFFFFFFFFFFFFFF, 0, 0, 0, 1},
        {InstrId::sltu, 0xFFFFFFFFFFFFFFFF, 0, 0, 0, 0},
        {InstrId::srl, 0, 0x1234567880000000, 0, 0, 0xFFFFFFFF80000000},
        {InstrId::sra, 0, 0xFFFFFFFF80000000, 0, 31, 0xFFFFFFFFFFFFFFFF},
        {InstrId::sll, 0, 0x00000000FFFFFFFF, 0, 0, 0xFFFFFFFFFFFFFFFF},
        {InstrId::srav, 33, 0xFFFFFFFF80000000, 0, 0, 0xFFFFFFFFC0000000},
        {InstrId::sllv, 36, 1, 0, 0, 16},
        {InstrId::dsllv, 68, 1, 0, 0, 16},
        {InstrId::dsra32, 0, 0x8000000000000000, 0, 4, 0xFFFFFFFFF8000000},
        {InstrId::dsrl32, 0, 0x8000000000000000, 0, 0, 0x80000000},
        {InstrId::nor, 0xF0, 0x0F, 0, 0, 0xFFFFFFFFFFFFFF00},
        {InstrId::ori, 0x10000, 0, 0x8001, 0, 0x18001},
        {InstrId::andi, 0xFFFFFFFFFFFFFFFF, 0, 0x8001, 0, 0x8001},
    };
    for (const Case& c : cases) {
        Machine m;
        m.ctx.gpr[4] = c.rs;
        m.ctx.gpr[5] = c.rt;
        // at() throws for an id outside the binary table, so unary and store instructions cannot
        // be added to this list.
        const BinaryOperation& row = binary_table.at(c.id);
        InstructionFields f;
        f.rs = 4;
        // An immediate form writes rt, so rt is pointed at r6. A register form reads rt, which
        // then has to be r5 where the operand was put. Either way the result lands in r6.
        f.rt = row.output == OperandKind::rt ? 6 : 5;
        f.rd = 6;
        f.sa = c.sa;
        f.immediate = c.imm;
        Program program([&](LiveGenerator& g) { g.binary_operation(row, f); });
        ASSERT_TRUE(program.good());
        program.run(m);
        EXPECT_EQ(m.ctx.gpr[6], c.expected) << mipsdec::instr_name(c.id);
    }
}

// Runs one compare per program and reads the condition back through r28. A NaN operand makes
// equality and less-than false, as IEEE comparison does, so c.eq.s of NaN with itself expects 0.
TEST(LiveGeneratorData, FloatComparesAndTheirUnorderedForms) {
    struct Case {
        InstrId id;
        float a, b;
        bool expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {InstrId::c_eq_s, 1.0f, 1.0f, true},  {InstrId::c_ueq_s, 1.0f, 1.0f, true}, {InstrId::c_eq_s, nan, nan, false},
        {InstrId::c_un_s, nan, 1.0f, false},  {InstrId::c_lt_s, 1.0f, 2.0f, true},  {InstrId::c_lt_s, 2.0f, 1.0f, false},
        {InstrId::c_le_s, 2.0f, 2.0f, true},  {InstrId::c_olt_s, nan, 1.0f, false}, {InstrId::c_f_s, 1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        Machine m;
        // The operands go into even registers, whose single value lies in the low word of their
        // own slot whichever way FR is set.
        m.set_f32(2, c.a);
        m.set_f32(4, c.b);
        InstructionFields f;
        f.fs = 2;
        f.ft = 4;
        // The observation has to follow the compare inside the same function, because it turns the
        // condition into a register value that the test can read after the run.
        Program program([&](LiveGenerator& g) {
            g.binary_operation(binary_table.at(c.id), f);
            emit_observation(g);
        });
        ASSERT_TRUE(program.good());
        // emit_observation writes r28 only when the condition is set, so r28 must start at 0 for a
        // false result to be visible.
        m.ctx.gpr[28] = 0;
        program.run(m);
        EXPECT_EQ(m.ctx.gpr[28], c.expected ? 1u : 0u) << mipsdec::instr_name(c.id) << " " << c.a << " " << c.b;
    }
}

// Compares code sizes with those of a program that has an empty body. Both contain the same
// function framing and return, so a single instruction emitted for a write to r0 would make the
// size differ.
TEST(LiveGeneratorData, DestinationRegisterZeroEmitsNoCode) {
    const Program empty([](LiveGenerator&) {});
    ASSERT_TRUE(empty.good());
    InstructionFields to_zero;
    // The source fields are nonzero on purpose: only the destination, rt or rd depending on the
    // row, gives the generator a reason to emit nothing.
    to_zero.rs = 4;
    to_zero.rt = 0;
    to_zero.rd = 0;
    to_zero.fs = 3;
    to_zero.immediate = 0x1234;
    const std::vector<std::function<void(LiveGenerator&)>> writes_of_r0 = {
        [&](LiveGenerator& g) { g.binary_operation(binary_table.at(InstrId::addu), to_zero); },
        [&](LiveGenerator& g) { g.unary_operation(unary_table.at(InstrId::lui), to_zero); },
        [&](LiveGenerator& g) { g.unary_operation(unary_table.at(InstrId::mfc1), to_zero); },
        [&](LiveGenerator& g) { g.read_fpu_control(0); },
    };
    for (const auto& body : writes_of_r0) {
        const Program program(body);
        ASSERT_TRUE(program.good());
        EXPECT_EQ(program.output.code_size, empty.output.code_size);
    }
}

// lwl, lwr, ldl, ldr, swl, swr, sdl and sdr at every offset of their unit.
TEST(LiveGeneratorData, UnalignedAccessesAtEveryOffset) {
    std::mt19937_64 rng(7);
    const InstrId ids[] = {InstrId::lwl, InstrId::lwr, InstrId::ldl, InstrId::ldr,
                           InstrId::swl, InstrId::swr, InstrId::sdl, InstrId::sdr};
    for (InstrId id : ids) {
        // Eight offsets cover the doubleword unit once and the word unit twice. 0x100 is a
        // multiple of 8 and so is the base address, so offset equals the position inside the unit.
        for (std::uint16_t offset = 0; offset < 8; ++offset) {
            // In neither value is the upper half the sign extension of the low word. This
            // separates a partial lwr, which keeps the upper half, from a load that sign-extends.
            for (std::uint64_t old : {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull}) {
                Machine start = random_machine(rng);
                // r5 is the merge target of the loads and the source of the stores, so one setup
                // serves both groups.
                start.ctx.gpr[5] = old;
                InstructionFields f;
                f.rs = base_register;
                f.rt = 5;
                f.immediate = static_cast<std::uint16_t>(0x100 + offset);
                const std::vector<TableInstruction> one{{id, f}};
                EXPECT_EQ(differences(start, one), "") << describe(one);
            }
        }
    }
    // Spot values of the byte model: lwl aligned and lwr at offset 3 load the whole word.
    Machine m;
    // The bytes 88 99 AA BB lie at 0x80000100 to 0x80000103. lwl from the first byte and lwr from
    // the last one both cover the whole word, so both replace the old upper half 0x11111111 with
    // the sign extension.
    m.store(0x80000100, 4, 0x8899AABB);
    for (InstrId id : {InstrId::lwl, InstrId::lwr}) {
        InstructionFields f;
        f.rs = 4;
        f.rt = 5;
        m.ctx.gpr[4] = sext32(id == InstrId::lwl ? 0x80000100 : 0x80000103);
        m.ctx.gpr[5] = 0x1111111111111111;
        Program program([&](LiveGenerator& g) { g.binary_operation(binary_table.at(id), f); });
        program.run(m);
        EXPECT_EQ(m.ctx.gpr[5], 0xFFFFFFFF8899AABBull) << mipsdec::instr_name(id);
    }
}

// Checks the memory layout itself. The bytes are written straight into the host array, not through
// Machine::store, so an error in the byte model cannot hide one in the generated code.
TEST(LiveGeneratorData, ByteLanesAndDoublewordHalves) {
    Machine m;
    // Game address 0x80000001 maps to host offset 1 ^ 3 = 2. The top bit of 0x85 is set, so lb has
    // to sign-extend it.
    m.rdram[2] = 0x85;
    m.rdram[0] = 0x11; // the halfword at 0x80000002 is the host halfword at offset 0
    m.rdram[1] = 0x92;
    InstructionFields f;
    f.rs = 4;
    f.rt = 5;
    m.ctx.gpr[4] = sext32(0x80000001);
    Program lb([&](LiveGenerator& g) { g.binary_operation(binary_table.at(InstrId::lb), f); });
    lb.run(m);
    EXPECT_EQ(m.ctx.gpr[5], 0xFFFFFFFFFFFFFF85ull);
    // The halfword's bytes are at host offsets 1 and 0, which gives 0x92 then 0x11. lhu must leave
    // the upper bits clear although bit 15 is set.
    m.ctx.gpr[4] = sext32(0x80000002);
    Program lhu([&](LiveGenerator& g) { g.binary_operation(binary_table.at(InstrId::lhu), f); });
    lhu.run(m);
    EXPECT_EQ(m.ctx.gpr[5], 0x9211u);

    // sd, then lw of both words: the high word lies at the lower address.
    m.ctx.gpr[4] = sext32(0x80000010);
    // The two halves differ, so swapped words would show. A plain 64-bit store on a little-endian
    // host would put 0x55667788 at the lower address, where lw expects 0x11223344.
    m.ctx.gpr[5] = 0x1122334455667788;
    InstructionFields low_word = f, high_word = f;
    high_word.rt = 6;
    low_word.rt = 7;
    low_word.immediate = 4;
    Program sd_lw([&](LiveGenerator& g) {
        g.store_operation(store_table.at(InstrId::sd), f);
        g.binary_operation(binary_table.at(InstrId::lw), high_word);
        g.binary_operation(binary_table.at(InstrId::lw), low_word);
    });
    sd_lw.run(m);
    EXPECT_EQ(m.ctx.gpr[6], 0x11223344u);
    EXPECT_EQ(m.ctx.gpr[7], 0x55667788u);
}

// lwc1 into an even register keeps the odd one; into an odd one it goes through the odd-float
// pointer in both FR modes, also when the value comes back from a helper call.
TEST(LiveGeneratorData, OddFloatRegistersFollowTheFrMode) {
    for (bool fr : {false, true}) {
        Machine m;
        m.set_fr(fr);
        m.store(0x80000020, 4, 0x40490FDB);
        m.ctx.gpr[4] = sext32(0x80000020);
        // Each slot gets its own pattern in both halves, so a write to the wrong slot or the wrong
        // half shows in the expectations below.
        m.ctx.fpr[2] = 0xAAAAAAAABBBBBBBB;
        m.ctx.fpr[3] = 0xCCCCCCCCDDDDDDDD;
        m.ctx.fpr[4] = 0xEEEEEEEEFFFFFFFF;
        m.ctx.fpr[5] = 0x9999999988888888;
        InstructionFields even, odd, convert;
        even.rs = odd.rs = 4;
        even.ft = 2;
        odd.ft = 5;
        convert.fs = 6;
        convert.fd = 3;
        m.set_f32(6, 2.5f);
        // In mode 2 the value 2.5 converts to 3, while mode 0 would give 2, so the result also
        // shows that the conversion used the mode set here.
        velkor::fpu::ctc1(2);
        // The order matters with FR off: lwc1 fills the low half of slot 2, then the conversion
        // into f3 fills the upper half of that slot, giving 0x0000000340490FDB.
        Program program([&](LiveGenerator& g) {
            g.binary_operation(binary_table.at(InstrId::lwc1), even);
            g.binary_operation(binary_table.at(InstrId::lwc1), odd);
            g.unary_operation(unary_table.at(InstrId::cvt_w_s), convert);
        });
        ASSERT_TRUE(program.good());
        program.run(m);
        velkor::fpu::ctc1(0);
        if (fr) {
            EXPECT_EQ(m.ctx.fpr[2], 0xAAAAAAAA40490FDBull);
            EXPECT_EQ(m.ctx.fpr[5], 0x9999999940490FDBull);
            EXPECT_EQ(m.ctx.fpr[3], 0xCCCCCCCC00000003ull); // cvt.w.s of 2.5 toward +infinity
            EXPECT_EQ(m.ctx.fpr[4], 0xEEEEEEEEFFFFFFFFull);
        } else {
            EXPECT_EQ(m.ctx.fpr[4], 0x40490FDBFFFFFFFFull);
            EXPECT_EQ(m.ctx.fpr[2], 0x0000000340490FDBull); // f3 is the upper half of f2's slot
            EXPECT_EQ(m.ctx.fpr[3], 0xCCCCCCCCDDDDDDDDull);
            EXPECT_EQ(m.ctx.fpr[5], 0x9999999988888888ull);
        }
    }
}

// Multiplies and divides are emitted by id through multiply_divide, not from a table row, so
// Reference has no meaning for them and HI and LO are worked out by hand.
TEST(LiveGeneratorData, MultiplyAndDivide) {
    struct Case {
        InstrId id;
        std::uint64_t rs, rt;
        std::uint64_t hi, lo;
    };
    const std::uint64_t min64 = 0x8000000000000000;
    // Division by zero leaves rs in HI. LO becomes all ones, except that a signed division of a
    // negative rs gives 1. The smallest value divided by -1 gives itself with remainder 0. Signed
    // quotients truncate toward zero: -7 / 2 is -3 with remainder -1. mult of 3 and -2^31 is
    // 0xFFFFFFFE80000000, and each half is sign-extended separately.
    const Case cases[] = {
        {InstrId::div, sext32(0x80000000), sext32(0xFFFFFFFF), 0, sext32(0x80000000)},
        {InstrId::ddiv, min64, ~0ull, 0, min64},
        {InstrId::div, 7, 0, 7, ~0ull},
        {InstrId::div, sext32(-7), 0, sext32(-7), 1},
        {InstrId::ddiv, static_cast<std::uint64_t>(-7), 0, static_cast<std::uint64_t>(-7), 1},
        {InstrId::divu, 7, 0, 7, ~0ull},
        {InstrId::ddivu, 7, 0, 7, ~0ull},
        {InstrId::div, sext32(-7), 2, sext32(-1), sext32(-3)},
        {InstrId::divu, sext32(0xFFFFFFF9), 2, 1, 0x7FFFFFFC},
        {InstrId::ddivu, ~0ull, 2, 1, 0x7FFFFFFFFFFFFFFF},
        // rs not sign-extended: the product of the two low words.
        {InstrId::mult, 0x00000000FFFFFFFF, 2, ~0ull, sext32(0xFFFFFFFE)},
        {InstrId::mult, 0x1234567800000003, sext32(0x80000000), sext32(0xFFFFFFFE), sext32(0x80000000)},
        {InstrId::multu, 0xFFFFFFFF, 0xFFFFFFFF, sext32(0xFFFFFFFE), 1},
        {InstrId::dmult, ~0ull, 2, ~0ull, static_cast<std::uint64_t>(-2)},
        {InstrId::dmultu, ~0ull, 2, 1, static_cast<std::uint64_t>(-2)},
    };
    for (const Case& c : cases) {
        Machine m;
        m.ctx.gpr[4] = c.rs;
        m.ctx.gpr[5] = c.rt;
        Program program([&](LiveGenerator& g) {
            g.multiply_divide(c.id, 4, 5);
            emit_observation(g);
        });
        ASSERT_TRUE(program.good());
        program.run(m);
        EXPECT_EQ(m.ctx.gpr[30], c.hi) << mipsdec::instr_name(c.id) << " " << c.rs << " " << c.rt;
        EXPECT_EQ(m.ctx.gpr[31], c.lo) << mipsdec::instr_name(c.id) << " " << c.rs << " " << c.rt;
    }
}

// Conversions as the statically recompiled code does them; the host mode is never touched.
TEST(LiveGeneratorData, ConversionsAgreeWithTheStaticHelpers) {
    struct Case {
        InstrId id;
        std::uint32_t mode;
        double value;
        std::int32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // cvt follows the mode: 2.5 gives 2 in mode 0 (ties to even), 3 in mode 2 (up) and 2 in mode 3
    // (down), and mode 1 cuts -2.7 to -2. round, trunc, ceil and floor ignore it, as round.w.s of
    // 2.5 in mode 2 shows by giving 2. NaN and values outside 32 bits give INT32_MIN.
    const Case cases[] = {
        {InstrId::cvt_w_s, 0, 2.5, 2},         {InstrId::cvt_w_s, 2, 2.5, 3},           {InstrId::cvt_w_s, 3, 2.5, 2},
        {InstrId::cvt_w_s, 1, -2.7, -2},       {InstrId::cvt_w_d, 3, -2.1, -3},         {InstrId::round_w_s, 2, 2.5, 2},
        {InstrId::round_w_s, 0, 3.5, 4},       {InstrId::round_w_d, 0, -2.5, -2},       {InstrId::trunc_w_s, 0, -2.7, -2},
        {InstrId::trunc_w_d, 3, 2.7, 2},       {InstrId::ceil_w_s, 0, -0.5, 0},         {InstrId::floor_w_d, 0, -0.5, -1},
        {InstrId::cvt_w_s, 0, 3e10, INT32_MIN}, {InstrId::trunc_w_s, 0, 3e10, INT32_MIN}, {InstrId::round_w_d, 0, nan, INT32_MIN},
        {InstrId::cvt_w_d, 0, nan, INT32_MIN}, {InstrId::floor_w_s, 0, nan, INT32_MIN}, {InstrId::ceil_w_d, 0, -3e10, INT32_MIN},
    };
    for (const Case& c : cases) {
        const UnaryOperation& row = unary_table.at(c.id);
        // The input kind of the row decides how the value is stored, because a double's bits read
        // as a single would be a different number.
        const bool single = row.input == OperandKind::fs_single;
        Machine m;
        if (single)
            m.set_f32(4, static_cast<float>(c.value));
        else
            m.set_f64(4, c.value);
        InstructionFields f;
        f.fs = 4;
        f.fd = 6;
        f.rt = 7;
        m.ctx.gpr[7] = c.mode;
        // The mode is set, used, read back into r8 and then cleared from r0, all in generated
        // code. Reading it after the conversion shows that the conversion left it unchanged.
        Program program([&](LiveGenerator& g) {
            g.write_fpu_control(7);
            g.unary_operation(row, f);
            g.read_fpu_control(8);
            g.write_fpu_control(0);
        });
        ASSERT_TRUE(program.good());
        program.run(m);
        EXPECT_EQ(static_cast<std::int32_t>(*m.low_word(6)), c.expected)
            << mipsdec::instr_name(c.id) << " mode " << c.mode << " " << c.value;
        EXPECT_EQ(m.ctx.gpr[8], c.mode);
        EXPECT_EQ(velkor::fpu::cfc1(), 0u); // ctc1 from r0 sets mode 0
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    }
}

// Seeded random straight-line sequences of table instructions, as generated code and in the
// reference.
TEST(LiveGeneratorData, RandomSequencesMatchTheReference) {
    // Sequences test what single instructions cannot: a value passed from one instruction to the
    // next in registers, memory, HI, LO or the FPU condition.
    std::mt19937_64 rng(0x5EED);
    const std::vector<mipsdec::InstrId> ids = table_identities();
    for (int sequence = 0; sequence < 1000; ++sequence) {
        velkor::fpu::ctc1(static_cast<std::uint32_t>(rng() % 4));
        const Machine start = random_machine(rng);
        // The length is 1 to 24, so a sequence is never empty.
        std::vector<TableInstruction> instructions(1 + rng() % 24);
        // Random instances do not write r29, so the base address stays valid for memory accesses
        // late in the sequence.
        for (TableInstruction& in : instructions) in = random_instance(ids[rng() % ids.size()], rng);
        const std::string diff = differences(start, instructions);
        ASSERT_EQ(diff, "") << "sequence " << sequence << ": " << describe(instructions);
    }
    velkor::fpu::ctc1(0);
}

} // namespace
