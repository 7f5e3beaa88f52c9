/*
 * Answers questions about SPIR-V opcodes for code that walks a module: the name and result shape
 * of an opcode, whether it is supported, and which of its words are IDs. The first comes from a
 * sorted generated table by binary search, the others from hand-kept switches with numeric ranges
 * in their default cases. stringWordCount() serves forEachIdOperand(), which must step over the
 * name in OpEntryPoint to reach the IDs after it.
 */
#include "spirv_opcodes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace QELD::spirv {

namespace {

constexpr OpcodeInfo opcodeTable[] = {
#include "spirv_opcode_table.inc"
};

// Strict order also rules out duplicate rows; findOpcode() depends on it, and the assert turns a
// badly ordered table into a build error.
constexpr bool opcodeTableSorted() {
    for (size_t i = 1; i < std::size(opcodeTable); ++i) {
        if (opcodeTable[i - 1].opcode >= opcodeTable[i].opcode) return false;
    }
    return true;
}
static_assert(opcodeTableSorted());

constexpr bool inRange(uint32_t opcode, Op first, Op last) {
    return opcode >= static_cast<uint32_t>(first) && opcode <= static_cast<uint32_t>(last);
}

} // namespace

const OpcodeInfo* findOpcode(uint32_t opcode) {
    // lower_bound stops at the first row not below the opcode, which for an unknown opcode is the
    // next larger row or the end, so the match is confirmed afterwards.
    const auto* it = std::lower_bound(std::begin(opcodeTable), std::end(opcodeTable), opcode,
                                      [](const OpcodeInfo& row, uint32_t op) { return row.opcode < op; });
    return (it != std::end(opcodeTable) && it->opcode == opcode) ? it : nullptr;
}

std::string opcodeName(uint32_t opcode) {
    const OpcodeInfo* info = findOpcode(opcode);
    return info ? std::string(info->name) : "Unknown opcode " + std::to_string(opcode);
}

bool isSupported(uint32_t opcode) {
    switch (static_cast<Op>(opcode)) {
    case Op::OpUndef:
    case Op::OpSource:
    case Op::OpName:
    case Op::OpMemberName:
    case Op::OpExtension:
    case Op::OpExtInstImport:
    case Op::OpExtInst:
    case Op::OpMemoryModel:
    case Op::OpEntryPoint:
    case Op::OpExecutionMode:
    case Op::OpCapability:
    case Op::OpTypePointer:
    case Op::OpTypeFunction:
    case Op::OpConstantTrue:
    case Op::OpConstantFalse:
    case Op::OpConstant:
    case Op::OpConstantComposite:
    case Op::OpConstantNull:
    case Op::OpSpecConstant:
    case Op::OpFunction:
    case Op::OpFunctionParameter:
    case Op::OpFunctionEnd:
    case Op::OpFunctionCall:
    case Op::OpVariable:
    case Op::OpLoad:
    case Op::OpStore:
    case Op::OpAccessChain:
    case Op::OpDecorate:
    case Op::OpMemberDecorate:
    case Op::OpImageQuerySizeLod:
    case Op::OpImageQueryLevels:
    case Op::OpBitcast:
    case Op::OpAny:
    case Op::OpAll:
    case Op::OpDPdx:
    case Op::OpDPdy:
    case Op::OpFwidth:
    case Op::OpCopyLogical:
        return true;
    default:
        // The ranges rest on SPIR-V's opcode numbering and take in everything between their ends:
        // OpPhi to OpUnreachable also covers the merge instructions, OpLabel and the branches.
        return inRange(opcode, Op::OpTypeVoid, Op::OpTypeStruct) ||
               inRange(opcode, Op::OpVectorShuffle, Op::OpTranspose) ||
               inRange(opcode, Op::OpSampledImage, Op::OpImage) ||
               inRange(opcode, Op::OpConvertFToU, Op::OpConvertUToF) ||
               inRange(opcode, Op::OpSNegate, Op::OpSMulExtended) ||
               inRange(opcode, Op::OpLogicalEqual, Op::OpFUnordGreaterThanEqual) ||
               inRange(opcode, Op::OpShiftRightLogical, Op::OpBitCount) ||
               inRange(opcode, Op::OpPhi, Op::OpUnreachable);
    }
}

// Positions count from the instruction's first word, and entries read first word, count, step,
// literal. Result types, result IDs and branch labels are left out. {3, all, 1, 2} for
// OpImageFetch visits the image at word 3 and the coordinate at word 4, steps over the
// image-operands mask at word 5 and goes on from word 6.
OperandLayout operandLayout(uint32_t opcode) {
    constexpr uint32_t all = OperandLayout::AllRemaining;
    switch (static_cast<Op>(opcode)) {
    case Op::OpExtInst: return {3, all, 1, 1};
    case Op::OpEntryPoint: return {2, all, 1, 1};
    case Op::OpExecutionMode:
    case Op::OpDecorate:
    case Op::OpMemberDecorate:
    case Op::OpBranchConditional:
    case Op::OpSwitch:
    case Op::OpReturnValue: return {1, 1};
    case Op::OpTypeVector:
    case Op::OpTypeMatrix: // the column type, so a vector type is never pruned from under a matrix
    case Op::OpTypeImage:
    case Op::OpTypeSampledImage:
    case Op::OpTypeRuntimeArray: return {2, 1};
    case Op::OpTypeArray: return {2, 2};
    case Op::OpTypeStruct:
    case Op::OpTypeFunction: return {2, all};
    case Op::OpTypePointer:
    case Op::OpLoad:
    case Op::OpCompositeExtract:
    case Op::OpCopyObject:
    case Op::OpTranspose:
    case Op::OpImage:
    case Op::OpImageQueryLevels:
    case Op::OpConvertFToU:
    case Op::OpConvertFToS:
    case Op::OpConvertSToF:
    case Op::OpConvertUToF:
    case Op::OpBitcast:
    case Op::OpSNegate:
    case Op::OpFNegate:
    case Op::OpAny:
    case Op::OpAll:
    case Op::OpLogicalNot:
    case Op::OpNot:
    case Op::OpBitReverse:
    case Op::OpBitCount:
    case Op::OpDPdx:
    case Op::OpDPdy:
    case Op::OpFwidth:
    case Op::OpCopyLogical: return {3, 1};
    case Op::OpConstantComposite:
    case Op::OpFunctionCall:
    case Op::OpAccessChain:
    case Op::OpCompositeConstruct: return {3, all};
    case Op::OpFunction:
    case Op::OpVariable: return {4, 1};
    case Op::OpStore: return {1, 2};
    case Op::OpVectorShuffle:
    case Op::OpCompositeInsert:
    case Op::OpSampledImage:
    case Op::OpImageQuerySizeLod: return {3, 2};
    case Op::OpImageSampleImplicitLod:
    case Op::OpImageSampleExplicitLod:
    case Op::OpImageSampleProjImplicitLod:
    case Op::OpImageSampleProjExplicitLod:
    case Op::OpImageFetch:
    case Op::OpImageRead: return {3, all, 1, 2};
    case Op::OpImageSampleDrefImplicitLod:
    case Op::OpImageSampleDrefExplicitLod:
    case Op::OpImageSampleProjDrefImplicitLod:
    case Op::OpImageSampleProjDrefExplicitLod:
    case Op::OpImageGather:
    case Op::OpImageDrefGather: return {3, all, 1, 3};
    case Op::OpImageWrite: return {1, all, 1, 3};
    case Op::OpSelect:
    case Op::OpBitFieldSExtract:
    case Op::OpBitFieldUExtract: return {3, 3};
    case Op::OpBitFieldInsert: return {3, 4};
    // Step 2 picks the values at words 3, 5, 7 and passes over the parent labels between them.
    case Op::OpPhi: return {3, all, 2};
    default:
        if (inRange(opcode, Op::OpIAdd, Op::OpSMulExtended) || inRange(opcode, Op::OpLogicalEqual, Op::OpLogicalAnd) ||
            inRange(opcode, Op::OpIEqual, Op::OpFUnordGreaterThanEqual) ||
            inRange(opcode, Op::OpShiftRightLogical, Op::OpBitwiseAnd)) {
            return {3, 2};
        }
        // No operands: an opcode without an entry has none of its IDs visited.
        return {};
    }
}

uint32_t stringWordCount(const uint32_t* words, uint32_t available) {
    for (uint32_t i = 0; i < available; ++i) {
        unsigned char bytes[4];
        // Four characters share a word, so "main" needs a second word for its nul and gives 2.
        std::memcpy(bytes, &words[i], 4);
        if (std::memchr(bytes, 0, 4) != nullptr) return i + 1;
    }
    // One more than available carries forEachIdOperand() past the instruction's end, which stops
    // its loop.
    return available + 1;
}

} // namespace QELD::spirv
