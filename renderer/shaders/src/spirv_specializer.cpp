/*
 * Turns a SPIR-V module into a dependency graph and an order in which its instructions can be
 * handled. load clears the previous state and runs three passes, stopping at the first that fails:
 * parse finds the instruction boundaries and who defines each result ID, process turns ID
 * references into edges, and sort rejects cycles and fills order. Later passes index with values
 * that earlier ones have checked, so they cannot be reordered. Instructions are named by index,
 * and None means both an undefined ID and the end of an edge list. The module's words are read
 * through the caller's pointer, not copied.
 */
#include "shaders/spirv_specializer.h"

#include <cstdarg>
#include <cstdio>

#include "spirv_opcodes.h"

namespace QELD {

using namespace spirv;

namespace {

constexpr uint32_t spirvMagic = 0x07230203u;
// The major version sits in bits 16 to 23 and the minor in bits 8 to 15, so this is 1.6 and a
// plain integer comparison orders versions.
constexpr uint32_t maxSupportedVersion = 0x10600u;
// Magic, version, generator, ID bound and schema; the first instruction starts at word 5.
constexpr uint32_t headerWords = 5;
// A bound far above the module's size would only serve to make the tables huge.
constexpr uint32_t maxIdBoundPerWord = 4;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

/// Word count an instruction needs for the fixed words read from it here.
uint32_t minimumWordCount(uint32_t opcode) {
    // These are the words process reads without a further length check, not the full length the
    // standard gives. Type and result words are checked separately in parse, and the SpecId
    // literal in process.
    switch (static_cast<Op>(opcode)) {
    case Op::OpBranch: return 2;
    case Op::OpSelectionMerge:
    case Op::OpSwitch:
    case Op::OpDecorate:
    case Op::OpTypeInt: return 3;
    case Op::OpLoopMerge:
    case Op::OpMemberDecorate:
    case Op::OpBranchConditional: return 4;
    default: return 1;
    }
}

} // namespace

// Returns false so that a pass can report and leave in one statement. The message is printed
// before the move empties it.
bool SpirvSpecializer::fail(std::string message) {
    std::fputs(message.c_str(), stderr);
    error_ = std::move(message);
    return false;
}

// Each instruction heads a linked list threaded through the shared edges vector, with new edges
// put in front. If a source gets edges 0 and 4, its head is 4, edge 4 links to 0, and edge 0 links
// to None. Using an operand twice adds two edges, which sort counts and removes one by one.
void SpirvSpecializer::addEdge(uint32_t source, uint32_t target) {
    edges.push_back({target, instructions[source].adjacentListIndex});
    instructions[source].adjacentListIndex = static_cast<uint32_t>(edges.size() - 1);
}

bool SpirvSpecializer::load(const uint32_t* words, size_t byteSize) {
    loaded_ = false;
    error_.clear();
    instructions.clear();
    edges.clear();
    results.clear();
    degreeIn.clear();
    degreeOut.clear();
    order.clear();
    specializations.clear();
    decorations.clear();
    phis.clear();
    switchConstantId = None;
    spirvWords = words;
    // A null pointer becomes zero words, which parse rejects as too short. Trailing bytes that do
    // not fill a word are ignored.
    spirvWordCount = words ? byteSize / 4 : 0;
    loaded_ = parse() && process() && sort();
    return loaded_;
}

bool SpirvSpecializer::parse() {
    if (spirvWordCount < headerWords) return fail("Not enough words in SPIR-V.\n");
    // Keeps the cast to 32 bits lossless and the product wordCount * maxIdBoundPerWord from
    // overflowing.
    if (spirvWordCount > 0xFFFFFFFFu / maxIdBoundPerWord) return fail("SPIR-V Parsing error. Module is too large.\n");
    const uint32_t* words = spirvWords;
    if (words[0] != spirvMagic) return fail("Invalid SPIR-V Magic Number on header.\n");
    if (words[1] > maxSupportedVersion) {
        return fail(format("SPIR-V Version is too new for the library. Max version for the library is 0x%X.\n",
                           maxSupportedVersion));
    }
    const uint32_t bound = words[3];
    const uint32_t wordCount = static_cast<uint32_t>(spirvWordCount);
    if (bound > wordCount * maxIdBoundPerWord) {
        return fail(format("SPIR-V Parsing error. ID bound %u is too large for a module of %u words.\n", bound,
                           wordCount));
    }
    // One slot per possible ID, holding the index of the defining instruction. The ID bound is
    // exclusive, so a valid ID is below it.
    results.assign(bound, None);

    uint32_t position = headerWords;
    while (position < wordCount) {
        const uint32_t instructionWords = wordCountOf(words[position]);
        const uint32_t opcode = opcodeOf(words[position]);
        // A zero count would leave position where it is and loop forever.
        if (instructionWords == 0) {
            return fail(format("SPIR-V Parsing error. Instruction at word %u has a word count of zero.\n", position));
        }
        // The subtraction cannot wrap because position is below wordCount. After this check, any
        // word within the instruction's own count lies inside the module.
        if (instructionWords > wordCount - position) {
            return fail(format("SPIR-V Parsing error. Instruction at word %u runs past the end of the module.\n",
                               position));
        }
        const uint32_t index = static_cast<uint32_t>(instructions.size());
        if (const OpcodeInfo* info = findOpcode(opcode); info && info->hasResult) {
            // The result ID follows the type ID when there is one: it is word 2 of OpConstant but
            // word 1 of OpLabel.
            const uint32_t resultWord = info->hasType ? 2 : 1;
            if (resultWord >= instructionWords) {
                return fail(format("SPIR-V Parsing error. %s at word %u has too few words.\n", info->name, position));
            }
            const uint32_t resultId = words[position + resultWord];
            if (resultId >= bound) return fail(format("SPIR-V Parsing error. Invalid Result ID: %u.\n", resultId));
            results[resultId] = index;
        }
        if (instructionWords < minimumWordCount(opcode)) {
            return fail(format("SPIR-V Parsing error. %s at word %u has too few words.\n", opcodeName(opcode).c_str(),
                               position));
        }
        if (is(opcode, Op::OpDecorate) || is(opcode, Op::OpMemberDecorate)) decorations.push_back(index);
        if (is(opcode, Op::OpPhi)) phis.push_back(index);
        instructions.push_back({position, None});
        position += instructionWords;
    }
    return true;
}

// Runs after parse has filled results, because operands may name IDs defined later, as a forward
// branch does. Edges run from a definition to its users, from a branch or merge to its labels, and
// from a parent label to a phi.
bool SpirvSpecializer::process() {
    const uint32_t* words = spirvWords;
    const uint32_t bound = static_cast<uint32_t>(results.size());
    bool hasSwitch = false;
    std::string operandError;

    // On failure returns None and leaves the text in operandError, which the caller must pass to
    // fail.
    auto definerOf = [&](uint32_t id, const char* invalidMessage) -> uint32_t {
        if (id >= bound) {
            operandError = format(invalidMessage, id);
            return None;
        }
        if (results[id] == None) {
            operandError = format("SPIR-V Parsing error. Result %u is not valid.\n", id);
            return None;
        }
        return results[id];
    };
    // A branch target or phi parent must name a label.
    auto labelOf = [&](uint32_t id, const char* invalidMessage) -> uint32_t {
        if (id >= bound || results[id] == None ||
            !is(opcodeOf(words[instructions[results[id]].wordIndex]), Op::OpLabel)) {
            operandError = format(invalidMessage, id);
            return None;
        }
        return results[id];
    };

    const uint32_t instructionCount = static_cast<uint32_t>(instructions.size());
    for (uint32_t index = 0; index < instructionCount; ++index) {
        const uint32_t* instruction = words + instructions[index].wordIndex;
        const uint32_t opcode = opcodeOf(instruction[0]);
        const uint32_t instructionWords = wordCountOf(instruction[0]);
        if (!isSupported(opcode)) return fail(opcodeName(opcode) + " is not supported yet.\n");

        const OpcodeInfo* info = findOpcode(opcode);
        if (info->hasType) {
            const uint32_t typeId = instruction[1];
            const uint32_t typeIndex = definerOf(typeId, "SPIR-V Parsing error. Invalid Type ID: %u.\n");
            if (typeIndex == None) return fail(operandError);
            addEdge(typeIndex, index);
            // Remembers the first OpConstant whose type is a 32-bit integer; word 2 of OpTypeInt
            // is the width. Signedness is not looked at.
            if (is(opcode, Op::OpConstant) && switchConstantId == None) {
                const uint32_t* type = words + instructions[typeIndex].wordIndex;
                if (is(opcodeOf(type[0]), Op::OpTypeInt) && type[2] == 32) switchConstantId = instruction[2];
            }
        }

        bool operandsValid = true;
        forEachIdOperand(instruction, [&](uint32_t id) {
            // The callback cannot stop the walk, so later IDs are skipped to keep the first error.
            if (!operandsValid) return;
            const uint32_t definer = definerOf(id, "SPIR-V Parsing error. Invalid Operand ID: %u.\n");
            if (definer == None) {
                operandsValid = false;
                return;
            }
            addEdge(definer, index);
        });
        if (!operandsValid) return fail(operandError);

        // Here the current instruction is the source, the reverse of an operand edge, so the label
        // is ordered after the branch.
        auto branchTo = [&](uint32_t word) {
            const uint32_t label = labelOf(instruction[word], "SPIR-V Parsing error. Invalid Operand ID: %u.\n");
            if (label == None) return false;
            addEdge(index, label);
            return true;
        };
        switch (static_cast<Op>(opcode)) {
        case Op::OpPhi:
            // Words 3 onwards are pairs of value and parent label, so a phi of seven words has its
            // parents at words 4 and 6.
            for (uint32_t word = 4; word < instructionWords; word += 2) {
                const uint32_t label = labelOf(instruction[word], "SPIR-V Parsing error. Invalid Parent ID: %u.\n");
                if (label == None) return fail(operandError);
                addEdge(label, index);
            }
            break;
        case Op::OpLoopMerge:
            if (!branchTo(1) || !branchTo(2)) return fail(operandError);
            break;
        case Op::OpSelectionMerge:
        case Op::OpBranch:
            if (!branchTo(1)) return fail(operandError);
            break;
        case Op::OpBranchConditional:
            if (!branchTo(2) || !branchTo(3)) return fail(operandError);
            break;
        case Op::OpSwitch:
            hasSwitch = true;
            if (!branchTo(2)) return fail(operandError);
            // Word 1 is the selector and word 2 the default label. Pairs of literal and label
            // follow, each literal taken as one word, so case labels are at words 4, 6 and so on.
            for (uint32_t word = 4; word < instructionWords; word += 2) {
                if (!branchTo(word)) return fail(operandError);
            }
            break;
        case Op::OpDecorate:
            if (instruction[2] == static_cast<uint32_t>(spv::Decoration::SpecId)) {
                // minimumWordCount only guarantees three words for OpDecorate, and the SpecId
                // literal is the fourth.
                if (instructionWords < 4) {
                    return fail(format("SPIR-V Parsing error. OpDecorate at word %u has too few words.\n",
                                       instructions[index].wordIndex));
                }
                const uint32_t specId = instruction[3];
                // The ID comes from the module and sets the size of the table below, so it is
                // limited before the resize.
                if (specId >= MaxSpecId) return fail(format("SPIR-V Parsing error. SpecId %u is too large.\n", specId));
                const uint32_t target = definerOf(instruction[1], "SPIR-V Parsing error. Invalid Operand ID: %u.\n");
                if (target == None) return fail(operandError);
                // The table is indexed by SpecId and gaps keep default entries: IDs 0 and 5 alone
                // give six entries.
                if (specializations.size() <= specId) specializations.resize(specId + 1);
                specializations[specId] = {target, index};
            }
            break;
        default: break;
        }
    }

    // Tested after the whole walk, so it does not matter whether the switch or the constant comes
    // first.
    if (hasSwitch && switchConstantId == None) {
        return fail("Unable to find an OpConstantInt to use as replacement for switches. Adding this instruction "
                    "automatically is not supported yet.\n");
    }
    return true;
}

// Removes instructions with no unmet dependencies until none are left, then places all of them by
// level. An instruction on a cycle never reaches zero, so sorted comes up short and the module is
// refused.
bool SpirvSpecializer::sort() {
    const size_t count = instructions.size();
    degreeIn.assign(count, 0);
    degreeOut.assign(count, 0);
    for (size_t source = 0; source < count; ++source) {
        for (uint32_t e = instructions[source].adjacentListIndex; e != None; e = edges[e].adjacentListIndex) {
            ++degreeOut[source];
            ++degreeIn[edges[e].instructionIndex];
        }
    }

    // A working copy, because the countdown would destroy degreeIn, which stays as a member.
    std::vector<uint32_t> remaining = degreeIn;
    std::vector<uint32_t> stack;
    std::vector<uint32_t> sorted;
    sorted.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (remaining[i] == 0) stack.push_back(static_cast<uint32_t>(i));
    }
    while (!stack.empty()) {
        const uint32_t index = stack.back();
        stack.pop_back();
        sorted.push_back(index);
        for (uint32_t e = instructions[index].adjacentListIndex; e != None; e = edges[e].adjacentListIndex) {
            if (--remaining[edges[e].instructionIndex] == 0) stack.push_back(edges[e].instructionIndex);
        }
    }
    if (sorted.size() < count) {
        return fail("Sorting shader failed, possibly due to a cyclic dependency in the instruction graph (possibly "
                    "from loop operations).\n");
    }

    // Level = longest chain of dependencies leading to the instruction; the order is by
    // level, then module position (a counting sort keeps module order within a level).
    std::vector<uint32_t> level(count, 0);
    uint32_t maxLevel = 0;
    // sorted puts every source before its targets, so level[index] is final when it is read. An
    // integer type is at level 0, a constant of it at 1, and an addition using both at 2.
    for (uint32_t index : sorted) {
        for (uint32_t e = instructions[index].adjacentListIndex; e != None; e = edges[e].adjacentListIndex) {
            uint32_t& target = level[edges[e].instructionIndex];
            if (target < level[index] + 1) target = level[index] + 1;
        }
        if (level[index] > maxLevel) maxLevel = level[index];
    }
    // Counts are stored one slot up so that the running sum turns them into start positions.
    // Levels 0, 1, 0, 2 give counts 0, 2, 1, 1, then starts 0, 2, 3, 4, and the order becomes 0,
    // 2, 1, 3.
    std::vector<uint32_t> start(size_t(maxLevel) + 2, 0);
    for (size_t i = 0; i < count; ++i) ++start[level[i] + 1];
    for (size_t l = 1; l < start.size(); ++l) start[l] += start[l - 1];
    order.assign(count, 0);
    for (size_t i = 0; i < count; ++i) order[start[level[i]]++] = static_cast<uint32_t>(i);
    return true;
}

} // namespace QELD
