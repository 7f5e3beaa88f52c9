#include "n64velkor/operation_tables.h"

#include <gtest/gtest.h>

#include <map>

#include "mipsdec/decoder.h"

namespace {

using mipsdec::InstrId;
using namespace N64Velkor;

TEST(OperationTables, RowCounts) {
    EXPECT_EQ(unary_table.size(), 35u);
    EXPECT_EQ(binary_table.size(), 92u);
    EXPECT_EQ(branch_table.size(), 20u);
    EXPECT_EQ(store_table.size(), 10u);
}

TEST(OperationTables, NoIdentityStandsInTwoTables) {
    std::map<InstrId, int> rows;
    for (const auto& [id, row] : unary_table) ++rows[id];
    for (const auto& [id, row] : binary_table) ++rows[id];
    for (const auto& [id, row] : branch_table) ++rows[id];
    for (const auto& [id, row] : store_table) ++rows[id];
    EXPECT_EQ(rows.size(), 35u + 92u + 20u + 10u);
    for (const auto& [id, count] : rows) {
        EXPECT_EQ(count, 1) << mipsdec::instr_name(id);
        EXPECT_NE(id, InstrId::invalid);
        EXPECT_FALSE(mipsdec::instr_is_system_only(id)) << mipsdec::instr_name(id);
    }
}

TEST(OperationTables, InstructionsWithoutRecord) {
    // Handled by translation itself, or not at all.
    for (InstrId id : {InstrId::teq, InstrId::sync, InstrId::cache, InstrId::trunc_l_s, InstrId::ll, InstrId::b,
                       InstrId::j, InstrId::jal, InstrId::jr, InstrId::jalr, InstrId::nop, InstrId::mult,
                       InstrId::mfc0, InstrId::cfc1, InstrId::syscall, InstrId::break_}) {
        EXPECT_FALSE(unary_table.count(id) || binary_table.count(id) || branch_table.count(id) ||
                     store_table.count(id))
            << mipsdec::instr_name(id);
    }
}

TEST(OperationTables, TrappingFormsMatchTheirUnsignedTwins) {
    const std::pair<InstrId, InstrId> twins[] = {{InstrId::add, InstrId::addu},   {InstrId::addi, InstrId::addiu},
                                                 {InstrId::dadd, InstrId::daddu}, {InstrId::daddi, InstrId::daddiu},
                                                 {InstrId::sub, InstrId::subu},   {InstrId::dsub, InstrId::dsubu},
                                                 {InstrId::negu, InstrId::subu}};
    for (const auto& [trapping, plain] : twins) {
        const BinaryOperation& a = binary_table.at(trapping);
        const BinaryOperation& b = binary_table.at(plain);
        EXPECT_EQ(a.kind, b.kind) << mipsdec::instr_name(trapping);
        EXPECT_EQ(a.output, b.output);
        EXPECT_EQ(a.inputs, b.inputs);
        EXPECT_EQ(a.input_conversions, b.input_conversions);
    }
}

TEST(OperationTables, SignednessAndConditionRows) {
    const BinaryOperation& sltiu = binary_table.at(InstrId::sltiu);
    EXPECT_EQ(sltiu.kind, BinaryKind::LT);
    EXPECT_EQ(sltiu.input_conversions[0], ValueConversion::to_u64);
    EXPECT_EQ(sltiu.inputs[1], OperandKind::imm_sign_extended);
    EXPECT_EQ(binary_table.at(InstrId::srl).input_conversions[0], ValueConversion::to_u32);
    EXPECT_EQ(binary_table.at(InstrId::sra).input_conversions[0], ValueConversion::to_s64);
    EXPECT_EQ(binary_table.at(InstrId::sllv).input_conversions[1], ValueConversion::mask_5_bits);
    EXPECT_EQ(binary_table.at(InstrId::dsllv).input_conversions[1], ValueConversion::mask_6_bits);
    EXPECT_EQ(binary_table.at(InstrId::c_un_s).kind, BinaryKind::FALSE);
    EXPECT_EQ(binary_table.at(InstrId::c_ngle_d).kind, BinaryKind::FALSE);
    EXPECT_EQ(binary_table.at(InstrId::c_ueq_s).kind, binary_table.at(InstrId::c_eq_s).kind);
    const ConditionalBranch& bc1tl = branch_table.at(InstrId::bc1tl);
    EXPECT_EQ(bc1tl.comparison, BinaryKind::NE);
    EXPECT_EQ(bc1tl.inputs[0], OperandKind::fpu_condition);
    EXPECT_TRUE(bc1tl.likely);
    EXPECT_FALSE(bc1tl.links);
    EXPECT_TRUE(branch_table.at(InstrId::bgezal).links);
    EXPECT_EQ(store_table.at(InstrId::sdc1).value, OperandKind::ft_raw);
    EXPECT_EQ(store_table.at(InstrId::swc1).value, OperandKind::ft_low_word);
}

} // namespace
