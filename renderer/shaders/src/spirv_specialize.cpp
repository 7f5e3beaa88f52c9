/*
 * Produces a specialised copy of a loaded SPIR-V module: given values replace specialization
 * constants and, when optimizing, the branches and computations they decide are folded away. Each
 * run works on a scratch copy of the words plus counts of the references left to blocks and
 * results. Dropping a reference puts an ID on a worklist; an item whose count reaches zero is
 * overwritten in place with a marker, which may release more IDs. Instruction positions therefore
 * stay fixed until the last step closes the gaps. Control passes from patching through folding,
 * phi repair and decoration cleanup to a check for dangling uses.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "shaders/spirv_specializer.h"
#include "spirv_opcodes.h"

namespace QELD {

using namespace spirv;

namespace {

// Fills every word of an erased instruction, so its first word tells erased from live. Read as a
// header it would mean opcode 65535 with 65535 words.
constexpr uint32_t erasedWord = 0xFFFFFFFFu;
constexpr uint32_t None = SpirvSpecializer::None;

// Constant means a value known now, Variable one left to run time. Unsolved marks an ID not yet
// visited; resolve() fails when it has to read one.
enum class ResolutionState : uint32_t { Unsolved = 0, Constant = 1, Variable = 2 };

struct Resolution {
    ResolutionState state = ResolutionState::Unsolved;
    // Raw 32 bits, meaningful only for Constant; booleans are kept as 0 or 1.
    uint32_t value = 0;
};

/// Per-thread scratch state, reused from call to call.
struct Scratch {
    std::vector<uint32_t> words;
    // By instruction index: for an OpLabel, the references still held by branches and merge
    // declarations.
    std::vector<uint32_t> degreeIn;
    // By instruction index: the uses still left of the instruction's result.
    std::vector<uint32_t> degreeOut;
    // By result ID, unlike the two counts above.
    std::vector<Resolution> resolutions;
    // Holds label IDs, one entry for each reference lost, so a label listed twice loses two.
    std::vector<uint32_t> labelWorklist;
    std::vector<uint32_t> pruneList;
    std::vector<uint32_t> lostLabels;
    std::vector<uint32_t> selectionMerges;
};

// One specialization pass over a module. It borrows the specializer, which it only reads, and the
// scratch vectors, which it overwrites, so both must outlive it.
class Specialization {
public:
    Specialization(const SpirvSpecializer& specializer, Scratch& scratch, std::string* error)
        : s_(specializer), words_(scratch.words), degreeIn_(scratch.degreeIn), degreeOut_(scratch.degreeOut),
          resolutions_(scratch.resolutions), labels_(scratch.labelWorklist), prune_(scratch.pruneList),
          lost_(scratch.lostLabels), merges_(scratch.selectionMerges), error_(error) {}

    // Patching comes first because fold() reads the patched constants. Phis are repaired after
    // folding, since a block can be erased after resolve() has already visited the phi it led to.
    // Decorations follow, as phi repair can erase further results, and the check for dangling uses
    // comes last before output is written.
    bool run(const std::vector<SpecConstant>& constants, std::vector<uint8_t>& output, bool optimize) {
        words_.assign(s_.spirvWords, s_.spirvWords + s_.spirvWordCount);
        degreeIn_ = s_.degreeIn;
        degreeOut_ = s_.degreeOut;
        resolutions_.assign(s_.results.size(), Resolution{});
        labels_.clear();
        prune_.clear();
        // Bounds on the worklists over a whole run (each erased instruction hands on its
        // ID operands once, each folded branch its condition), so that capacity depends
        // on the module alone and a thread that has seen a module allocates no more.
        labels_.reserve(s_.edges.size() + 1);
        prune_.reserve(s_.edges.size() + s_.instructions.size());
        lost_.reserve(s_.spirvWordCount);
        merges_.reserve(s_.instructions.size());
        resultErased_ = false;

        for (const SpecConstant& constant : constants) {
            if (!patch(constant)) return false;
        }
        if (optimize && !fold()) return false;
        for (uint32_t phi : s_.phis) {
            if (!erased(phi) && !fixUpPhi(phi)) return false;
        }
        eraseOrphanDecorations();
        if (resultErased_ && !checkNoUseOfErased()) return false;
        compact(output, optimize);
        return true;
    }

private:
    bool fail(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        // The result is always false so that callers can write return fail(...). Text beyond 511
        // characters is cut off by vsnprintf.
        char buffer[512];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(buffer, sizeof(buffer), fmt, args);
        va_end(args);
        std::fputs(buffer, stderr);
        if (error_) *error_ = buffer;
        return false;
    }

    // The pointer stays good for the whole run, because words_ keeps its size after the first
    // assignment.
    uint32_t* at(uint32_t index) { return words_.data() + s_.instructions[index].wordIndex; }
    bool erased(uint32_t index) { return at(index)[0] == erasedWord; }
    uint32_t opcode(uint32_t index) { return opcodeOf(at(index)[0]); }
    uint32_t wordCount(uint32_t index) { return wordCountOf(at(index)[0]); }
    uint32_t definer(uint32_t id) const { return id < s_.results.size() ? s_.results[id] : None; }

    // The length is read from the first word before that word is overwritten. Reference counts are
    // not touched here: the caller must queue the instruction's operands and labels if those uses
    // are to be released.
    void erase(uint32_t index) {
        uint32_t* instruction = at(index);
        if (const OpcodeInfo* info = findOpcode(opcodeOf(instruction[0])); info && info->hasResult) resultErased_ = true;
        std::fill(instruction, instruction + wordCountOf(instruction[0]), erasedWord);
    }

    bool patch(const SpecConstant& constant) {
        // A constant whose ID the module does not declare is ignored, not an error.
        if (constant.specId >= s_.specializations.size()) return true;
        const SpirvSpecializer::Specialization& slot = s_.specializations[constant.specId];
        if (slot.constantInstructionIndex == None) return true;
        const uint32_t index = slot.constantInstructionIndex;
        const uint32_t op = opcode(index);
        // A second value for the same ID ends here, because the first one already turned the
        // instruction into OpConstant.
        if (!is(op, Op::OpSpecConstant)) return fail("Optimization error. Can't patch opCode %u.\n", op);
        const uint32_t count = wordCount(index);
        if (count < 4) return fail("Optimization error. Specialization constant has less words than expected.\n");
        // The values start at word 3: a 32-bit constant has 4 words and takes one value, a 64-bit
        // one has 5 and takes two.
        if (constant.values.size() != count - 3) {
            return fail("Optimization error. Value count for specialization constant %u differs from the expected "
                        "size.\n",
                        constant.specId);
        }
        uint32_t* instruction = at(index);
        // OpConstant has the same word layout as OpSpecConstant, so changing the opcode is enough
        // and no word moves.
        instruction[0] = makeFirstWord(count, Op::OpConstant);
        std::copy(constant.values.begin(), constant.values.end(), instruction + 3);
        // SpecId may only decorate a specialization constant, so its decoration has to go with the
        // old opcode.
        if (!erased(slot.decorationInstructionIndex)) erase(slot.decorationInstructionIndex);
        return true;
    }

    // --- Folding -------------------------------------------------------------------

    bool fold() {
        // Two passes: the first, in module order, notes selection merges and removes blocks
        // nothing refers to; the second, in s_.order, resolves results and folds branches. That
        // order must place operands ahead of their users, or resolve() reports an unsolved
        // operand.
        merges_.clear();
        const uint32_t instructionCount = static_cast<uint32_t>(s_.instructions.size());
        for (uint32_t index = 0; index < instructionCount; ++index) {
            if (erased(index)) continue;
            const uint32_t op = opcode(index);
            if (is(op, Op::OpSelectionMerge)) merges_.push_back(index);
            // A block no branch reaches may use values of blocks that folding removes.
            if (is(op, Op::OpLabel) && degreeIn_[index] == 0 && !isEntryLabel(index)) {
                eraseBlock(index);
                processLostPredecessors();
            }
        }
        for (uint32_t index : s_.order) {
            if (erased(index)) continue;
            const uint32_t op = opcode(index);
            const OpcodeInfo* info = findOpcode(op);
            bool folded = false;
            if (info && info->hasResult) {
                if (!resolve(index, *info)) return false;
            } else if (is(op, Op::OpBranchConditional)) {
                folded = foldBranchConditional(index);
            } else if (is(op, Op::OpSwitch)) {
                folded = foldSwitch(index);
            }
            // At once, so that instructions of such a block still to be visited are gone.
            if (folded) emptyUnreachableMergeBlocks();
        }
        return true;
    }

    // A folded switch keeps its selection header, so its merge block can be left with no
    // branch to it, only the header's declaration, while it still uses values of blocks
    // the folding erased. Such a block is reduced to OpLabel and OpUnreachable.
    void emptyUnreachableMergeBlocks() {
        // Repeats until nothing changes, since emptying one merge block can take the last branch
        // from another.
        for (bool changed = true; changed;) {
            changed = false;
            for (uint32_t index : merges_) {
                // The slot may no longer hold a merge: foldBranchConditional() writes its OpBranch
                // over it.
                if (erased(index) || !is(opcode(index), Op::OpSelectionMerge)) continue;
                const uint32_t label = definer(at(index)[1]);
                // The one reference left is the merge declaration itself; with two or more, a
                // branch may still lead here.
                if (label == None || erased(label) || degreeIn_[label] != 1) continue;
                changed |= emptyBlock(label);
            }
        }
    }

    /// Erases everything in the block between its label and its terminator, which becomes
    /// OpUnreachable; false when there was nothing to do.
    bool emptyBlock(uint32_t label) {
        const uint32_t instructionCount = static_cast<uint32_t>(s_.instructions.size());
        uint32_t terminator = None;
        bool hasBody = false;
        for (uint32_t index = label + 1; index < instructionCount; ++index) {
            if (erased(index)) continue;
            const uint32_t op = opcode(index);
            if (is(op, Op::OpLabel) || is(op, Op::OpFunctionEnd)) return false;
            if (isBlockTerminator(op)) {
                terminator = index;
                break;
            }
            hasBody = true;
        }
        // An already reduced block counts as unchanged, which lets the caller's loop end.
        if (terminator == None || (!hasBody && is(opcode(terminator), Op::OpUnreachable))) return false;
        for (uint32_t index = label + 1; index <= terminator; ++index) {
            if (erased(index)) continue;
            const uint32_t* instruction = at(index);
            if (isLabelOperandBranch(opcodeOf(instruction[0]))) pushBranchLabels(instruction);
            forEachIdOperand(instruction, [&](uint32_t id) { prune_.push_back(id); });
            erase(index);
        }
        // Reuses the first word of the erased terminator; its other words keep the marker and
        // compact() never reads them as instructions.
        at(terminator)[0] = makeFirstWord(1, Op::OpUnreachable);
        processLostPredecessors();
        return true;
    }

    bool resolve(uint32_t index, const OpcodeInfo& info) {
        // Pairs from erased parents go first, so that their values cannot hold the result back
        // from being constant.
        if (is(opcode(index), Op::OpPhi) && !fixUpPhi(index)) return false;
        const uint32_t* instruction = at(index);
        const uint32_t resultId = instruction[info.hasType ? 2 : 1];
        bool solved = true;
        bool constant = true;
        uint32_t unsolvedId = 0;
        forEachIdOperand(instruction, [&](uint32_t id) {
            // The first operand that is not constant decides, so those after it may still be
            // unsolved.
            if (!solved || !constant) return;
            const ResolutionState state = resolutions_[id].state;
            if (state == ResolutionState::Unsolved) {
                solved = false;
                unsolvedId = id;
            } else if (state == ResolutionState::Variable) {
                constant = false;
            }
        });
        if (!solved) return fail("Error in resolution of the operations. Operand %u was not solved.\n", unsolvedId);
        resolutions_[resultId] = constant ? evaluate(instruction) : Resolution{ResolutionState::Variable, 0};
        return true;
    }

    static Resolution known(uint32_t value) { return {ResolutionState::Constant, value}; }
    static Resolution known(bool value) { return {ResolutionState::Constant, value ? 1u : 0u}; }
    static Resolution variable() { return {ResolutionState::Variable, 0}; }

    // Requires every ID operand listed for the instruction to be Constant. Whatever it has no rule
    // for, such as a type, a function parameter or an unpatched OpSpecConstant, comes out as
    // Variable and is kept for run time.
    Resolution evaluate(const uint32_t* instruction) {
        const uint32_t op = opcodeOf(instruction[0]);
        const uint32_t count = wordCountOf(instruction[0]);
        auto operand = [&](uint32_t word) { return resolutions_[instruction[word]].value; };

        switch (static_cast<Op>(op)) {
        case Op::OpConstantTrue: return known(1u);
        case Op::OpConstantFalse: return known(0u);
        case Op::OpConstant: {
            const uint32_t type = definer(instruction[1]);
            if (count < 4 || type == None) return variable();
            const uint32_t* typeInstruction = at(type);
            // Word 2 of OpTypeInt is the width. Floats and other widths stay Variable, as the
            // arithmetic below works on 32-bit integers.
            if (!is(opcodeOf(typeInstruction[0]), Op::OpTypeInt) || typeInstruction[2] != 32) return variable();
            return known(instruction[3]);
        }
        case Op::OpBitcast: return count >= 4 ? known(operand(3)) : variable();
        case Op::OpLogicalNot: return count >= 4 ? known(operand(3) == 0) : variable();
        case Op::OpNot: return count >= 4 ? known(~operand(3)) : variable();
        // Five words mean a single value and parent pair, so the phi equals that value; with more
        // pairs the choice depends on the path taken.
        case Op::OpPhi: return count == 5 ? resolutions_[instruction[3]] : variable();
        case Op::OpSelect:
            if (count < 6) return variable();
            return operand(3) != 0 ? resolutions_[instruction[4]] : resolutions_[instruction[5]];
        default: break;
        }

        // The rest fold two ID operands, at words 3 and 4.
        const OperandLayout layout = operandLayout(op);
        if (layout.firstWord != 3 || layout.count != 2 || count < 5) return variable();
        const uint32_t a = operand(3);
        const uint32_t b = operand(4);
        const int32_t sa = static_cast<int32_t>(a);
        const int32_t sb = static_cast<int32_t>(b);
        switch (static_cast<Op>(op)) {
        case Op::OpIAdd: return known(a + b);
        case Op::OpISub: return known(a - b);
        case Op::OpIMul: return known(a * b);
        case Op::OpUDiv: return b == 0 ? variable() : known(a / b);
        case Op::OpSDiv:
            // Division by zero and INT_MIN / -1 have no defined result: leave them to run time.
            if (b == 0 || (sa == std::numeric_limits<int32_t>::min() && sb == -1)) return variable();
            return known(static_cast<uint32_t>(sa / sb));
        case Op::OpLogicalEqual: return known((a != 0) == (b != 0));
        case Op::OpLogicalNotEqual: return known((a != 0) != (b != 0));
        case Op::OpLogicalOr: return known(a != 0 || b != 0);
        case Op::OpLogicalAnd: return known(a != 0 && b != 0);
        case Op::OpIEqual: return known(a == b);
        case Op::OpINotEqual: return known(a != b);
        case Op::OpUGreaterThan: return known(a > b);
        case Op::OpUGreaterThanEqual: return known(a >= b);
        case Op::OpULessThan: return known(a < b);
        case Op::OpULessThanEqual: return known(a <= b);
        case Op::OpSGreaterThan: return known(sa > sb);
        case Op::OpSGreaterThanEqual: return known(sa >= sb);
        case Op::OpSLessThan: return known(sa < sb);
        case Op::OpSLessThanEqual: return known(sa <= sb);
        // The count is taken modulo 32 because C++ leaves a shift by 32 or more undefined; 33
        // shifts by 1.
        case Op::OpShiftRightLogical: return known(a >> (b % 32));
        case Op::OpShiftRightArithmetic: return known(static_cast<uint32_t>(sa >> (b % 32)));
        case Op::OpShiftLeftLogical: return known(a << (b % 32));
        case Op::OpBitwiseOr: return known(a | b);
        case Op::OpBitwiseXor: return known(a ^ b);
        case Op::OpBitwiseAnd: return known(a & b);
        default: return variable();
        }
    }

    const Resolution* knownCondition(uint32_t id) {
        if (id >= resolutions_.size() || resolutions_[id].state != ResolutionState::Constant) return nullptr;
        return &resolutions_[id];
    }

    /// True when the branch was made unconditional.
    bool foldBranchConditional(uint32_t index) {
        uint32_t* instruction = at(index);
        const Resolution* condition = knownCondition(instruction[1]);
        if (!condition) return false;
        // Copied out now: losePredecessor() can erase this very block and overwrite the
        // instruction's words.
        const uint32_t conditionId = instruction[1];
        const uint32_t taken = condition->value != 0 ? instruction[2] : instruction[3];
        const uint32_t untaken = condition->value != 0 ? instruction[3] : instruction[2];
        const uint32_t position = s_.instructions[index].wordIndex;
        const uint32_t end = position + wordCount(index);

        losePredecessor(untaken);
        uint32_t writePosition = position;
        // A selection merge must be followed by a conditional branch or switch, so it goes too and
        // the new OpBranch takes its place. With the merge at words 50 to 52 and the branch at 53
        // to 56, OpBranch fills 50 and 51, and 52 to 56 are erased. A loop merge may precede
        // OpBranch and stays.
        if (index > 0 && !erased(index - 1) && is(opcode(index - 1), Op::OpSelectionMerge) &&
            s_.instructions[index - 1].wordIndex + 3 == position) {
            losePredecessor(at(index - 1)[1]);
            writePosition = position - 3;
        }
        // The block may have been erased with a lost predecessor (a block branching to itself).
        if (words_[position] != erasedWord) {
            words_[writePosition] = makeFirstWord(2, Op::OpBranch);
            words_[writePosition + 1] = taken;
            std::fill(words_.begin() + writePosition + 2, words_.begin() + end, erasedWord);
        }
        prune_.push_back(conditionId);
        processPruneList();
        return true;
    }

    /// True when the switch was reduced to its one target.
    bool foldSwitch(uint32_t index) {
        uint32_t* instruction = at(index);
        const Resolution* selector = knownCondition(instruction[1]);
        if (!selector) return false;
        const uint32_t selectorId = instruction[1];
        const uint32_t count = wordCount(index);
        const uint32_t defaultLabel = instruction[2];
        const uint32_t value = selector->value;
        std::vector<uint32_t>& lost = lost_;
        lost.clear();
        uint32_t target = None;
        // Cases are literal and label pairs from word 3. With selector 2, case 1 to label 10, case
        // 2 to label 20 and default 30, the lost labels are 10 and 30 and the target is 20.
        for (uint32_t word = 3; word + 1 < count; word += 2) {
            if (instruction[word] != value) {
                lost.push_back(instruction[word + 1]);
            } else {
                target = instruction[word + 1];
            }
        }
        if (target != None) {
            lost.push_back(defaultLabel);
        } else {
            target = defaultLabel;
        }
        for (uint32_t label : lost) losePredecessor(label);
        if (erased(index)) return true; // erased with its own block
        instruction = at(index);
        // The switch keeps its selection header valid; its selector becomes the module's
        // integer constant so that the old selector's computation can go.
        const uint32_t constantIndex = s_.results[s_.switchConstantId];
        // Pruning may have removed the constant earlier. Raising its use count keeps it from being
        // pruned again while this switch needs it. Its value does not matter, as only the default
        // target is left.
        if (erased(constantIndex)) restore(constantIndex);
        ++degreeOut_[constantIndex];
        instruction[0] = makeFirstWord(3, Op::OpSwitch);
        instruction[1] = s_.switchConstantId;
        instruction[2] = target;
        std::fill(instruction + 3, instruction + count, erasedWord);
        prune_.push_back(selectorId);
        processPruneList();
        return true;
    }

    // Takes the length from the source module, because the working copy holds only markers there.
    // An integer constant has no ID operands in operandLayout(), so nothing else has to be revived
    // with it.
    void restore(uint32_t index) {
        const uint32_t position = s_.instructions[index].wordIndex;
        const uint32_t count = wordCountOf(s_.spirvWords[position]);
        std::copy(s_.spirvWords + position, s_.spirvWords + position + count, words_.begin() + position);
    }

    static bool isLabelOperandBranch(uint32_t op) {
        return is(op, Op::OpLoopMerge) || is(op, Op::OpSelectionMerge) || is(op, Op::OpBranch) ||
               is(op, Op::OpBranchConditional) || is(op, Op::OpSwitch);
    }

    static bool isBlockTerminator(uint32_t op) {
        return op >= static_cast<uint32_t>(Op::OpBranch) && op <= static_cast<uint32_t>(Op::OpUnreachable);
    }

    // Must run before erase(), while the words are intact. An OpLoopMerge gives up two labels,
    // merge block and continue target; an OpSwitch its default at word 2 and case labels at 4, 6
    // and so on.
    void pushBranchLabels(const uint32_t* instruction) {
        const uint32_t op = opcodeOf(instruction[0]);
        const uint32_t count = wordCountOf(instruction[0]);
        if (is(op, Op::OpLoopMerge)) {
            labels_.push_back(instruction[1]);
            labels_.push_back(instruction[2]);
        } else if (is(op, Op::OpSelectionMerge) || is(op, Op::OpBranch)) {
            labels_.push_back(instruction[1]);
        } else if (is(op, Op::OpBranchConditional)) {
            labels_.push_back(instruction[2]);
            labels_.push_back(instruction[3]);
        } else if (is(op, Op::OpSwitch)) {
            labels_.push_back(instruction[2]);
            for (uint32_t word = 4; word < count; word += 2) labels_.push_back(instruction[word]);
        }
    }

    /// The label loses one predecessor; a block left with none is erased, and so in turn
    /// are the blocks only it led to.
    void losePredecessor(uint32_t labelId) {
        labels_.push_back(labelId);
        processLostPredecessors();
    }

    /// Each label on the worklist loses one predecessor, depth first.
    void processLostPredecessors() {
        while (!labels_.empty()) {
            const uint32_t label = definer(labels_.back());
            labels_.pop_back();
            // A count already at zero is left alone, as decrementing it would wrap around.
            if (label == None || degreeIn_[label] == 0) continue;
            if (--degreeIn_[label] != 0 || erased(label)) continue;
            eraseBlock(label);
        }
        // Pruning waits until the label list is empty; it removes only results and so adds no new
        // labels.
        processPruneList();
    }

    /// Erases the block from its label to its terminator; the labels it branches to go on
    /// the worklist, the IDs it used on the pruning list.
    void eraseBlock(uint32_t label) {
        const uint32_t instructionCount = static_cast<uint32_t>(s_.instructions.size());
        // Goes by position in the module, since a block's instructions lie together. The two
        // worklists are only filled here; the caller has to process them.
        for (uint32_t index = label; index < instructionCount; ++index) {
            if (erased(index)) continue;
            const uint32_t op = opcode(index);
            if (index != label && (is(op, Op::OpLabel) || is(op, Op::OpFunctionEnd))) break;
            const uint32_t* instruction = at(index);
            if (isLabelOperandBranch(op)) pushBranchLabels(instruction);
            forEachIdOperand(instruction, [&](uint32_t id) { prune_.push_back(id); });
            erase(index);
            if (isBlockTerminator(op)) break;
        }
    }

    /// True for the first block of a function, which nothing branches to.
    bool isEntryLabel(uint32_t label) {
        for (uint32_t index = label; index-- > 0;) {
            if (erased(index)) continue;
            const uint32_t op = opcode(index);
            return is(op, Op::OpFunction) || is(op, Op::OpFunctionParameter);
        }
        return false;
    }

    // Instructions whose removal would break the module or drop side effects even when
    // nothing uses their result.
    static bool isPrunable(uint32_t op) {
        // A call may write memory, and a label's life is governed by degreeIn_ instead of its use
        // count.
        return !(is(op, Op::OpFunction) || is(op, Op::OpFunctionParameter) || is(op, Op::OpFunctionCall) ||
                 is(op, Op::OpLabel));
    }

    void processPruneList() {
        // Each entry stands for one dropped use. A result with two uses survives the first entry
        // and is erased at the second, which queues its own operands and so lets a whole unused
        // chain unravel.
        while (!prune_.empty()) {
            const uint32_t index = definer(prune_.back());
            prune_.pop_back();
            if (index == None || erased(index) || degreeOut_[index] == 0) continue;
            if (--degreeOut_[index] != 0 || !isPrunable(opcode(index))) continue;
            forEachIdOperand(at(index), [&](uint32_t id) { prune_.push_back(id); });
            erase(index);
        }
    }

    // --- Phis, decorations, output ---------------------------------------------------

    /// Drops every (value, parent) pair of the phi whose parent block no longer branches
    /// to the phi's block.
    bool fixUpPhi(uint32_t phi) {
        uint32_t blockLabel = None;
        for (uint32_t index = phi; index-- > 0;) {
            if (!erased(index) && is(opcode(index), Op::OpLabel)) {
                blockLabel = at(index)[1];
                break;
            }
        }
        if (blockLabel == None) return fail("Unable to find a label before OpPhi.\n");

        uint32_t* instruction = at(phi);
        const uint32_t count = wordCountOf(instruction[0]);
        uint32_t kept = 0;
        for (uint32_t word = 3; word + 1 < count; word += 2) {
            const uint32_t value = instruction[word];
            const uint32_t parent = instruction[word + 1];
            if (parentBranchesTo(definer(parent), blockLabel)) {
                // Packs kept pairs forward in place; the write position never passes the read
                // position. Dropping the middle of three pairs turns 9 words into 7 and marks the
                // last two as erased.
                instruction[3 + 2 * kept] = value;
                instruction[4 + 2 * kept] = parent;
                ++kept;
            } else {
                prune_.push_back(value);
            }
        }
        const uint32_t newCount = 3 + 2 * kept;
        if (newCount < count) {
            instruction[0] = makeFirstWord(newCount, Op::OpPhi);
            std::fill(instruction + newCount, instruction + count, erasedWord);
        }
        processPruneList();
        return true;
    }

    // Finds the parent's terminator by walking on from its label and looks for blockLabel among
    // its targets. Merge declarations are passed over, because naming a block is not branching to
    // it.
    bool parentBranchesTo(uint32_t parent, uint32_t blockLabel) {
        if (parent == None || erased(parent)) return false;
        const uint32_t instructionCount = static_cast<uint32_t>(s_.instructions.size());
        for (uint32_t index = parent + 1; index < instructionCount; ++index) {
            if (erased(index)) continue;
            const uint32_t* instruction = at(index);
            const uint32_t op = opcodeOf(instruction[0]);
            const uint32_t count = wordCountOf(instruction[0]);
            if (is(op, Op::OpBranch)) return instruction[1] == blockLabel;
            if (is(op, Op::OpBranchConditional)) return instruction[2] == blockLabel || instruction[3] == blockLabel;
            if (is(op, Op::OpSwitch)) {
                if (instruction[2] == blockLabel) return true;
                for (uint32_t word = 4; word < count; word += 2) {
                    if (instruction[word] == blockLabel) return true;
                }
                return false;
            }
            if (isBlockTerminator(op) || is(op, Op::OpLabel) || is(op, Op::OpFunctionEnd)) return false;
        }
        return false;
    }

    /// A module that still uses a removed result is never handed out as a success.
    bool checkNoUseOfErased() {
        const uint32_t instructionCount = static_cast<uint32_t>(s_.instructions.size());
        for (uint32_t index = 0; index < instructionCount; ++index) {
            if (erased(index)) continue;
            // Remembers the first bad ID for the message; an ID with no known definer counts as
            // missing too.
            uint32_t missing = None;
            forEachIdOperand(at(index), [&](uint32_t id) {
                const uint32_t target = definer(id);
                if (missing == None && (target == None || erased(target))) missing = id;
            });
            if (missing != None) return fail("Optimization error. Result %u is used after its removal.\n", missing);
        }
        return true;
    }

    void eraseOrphanDecorations() {
        for (uint32_t decoration : s_.decorations) {
            if (erased(decoration)) continue;
            const uint32_t target = definer(at(decoration)[1]);
            // A decoration with an unknown target is kept; only one whose target was erased goes,
            // since it would name an ID that no longer exists.
            if (target != None && erased(target)) erase(decoration);
        }
    }

    void compact(std::vector<uint8_t>& output, bool optimize) {
        // The five header words stay as they are, ID bound included, because IDs are not
        // renumbered.
        size_t kept = 5;
        const size_t instructionCount = s_.instructions.size();
        for (size_t index = 0; index < instructionCount; ++index) {
            const uint32_t* instruction = at(static_cast<uint32_t>(index));
            if (instruction[0] == erasedWord) continue;
            const uint32_t op = opcodeOf(instruction[0]);
            // checkNoUseOfErased() does not see names, as operandLayout() lists no IDs for them;
            // dropping them here leaves none that point at an erased result.
            if (optimize && (is(op, Op::OpSource) || is(op, Op::OpName) || is(op, Op::OpMemberName))) continue;
            const uint32_t count = wordCountOf(instruction[0]);
            // Compaction never moves words forward past unread ones: kept <= position.
            std::memmove(words_.data() + kept, instruction, count * sizeof(uint32_t));
            kept += count;
        }
        output.resize(kept * sizeof(uint32_t));
        std::memcpy(output.data(), words_.data(), output.size());
    }

    const SpirvSpecializer& s_;
    std::vector<uint32_t>& words_;
    std::vector<uint32_t>& degreeIn_;
    std::vector<uint32_t>& degreeOut_;
    std::vector<Resolution>& resolutions_;
    std::vector<uint32_t>& labels_;
    std::vector<uint32_t>& prune_;
    std::vector<uint32_t>& lost_;
    std::vector<uint32_t>& merges_;
    std::string* error_;
    // Set by erase() when an instruction with a result goes; a restored constant does not clear
    // it.
    bool resultErased_ = false;
};

} // namespace

// Each thread works in its own scratch and only reads the specializer's module, so concurrent
// calls share no working state. The error pointer may be null; messages then go to stderr alone.
bool specialize(const SpirvSpecializer& specializer, const std::vector<SpecConstant>& constants,
                std::vector<uint8_t>& output, bool optimize, std::string* error) {
    // A failed run leaves nothing in `output`, so a partly patched module is never used.
    output.clear();
    if (!specializer.isLoaded()) {
        const char* message = "The SPIR-V specialiser has no module loaded.\n";
        std::fputs(message, stderr);
        if (error) *error = message;
        return false;
    }
    thread_local Scratch scratch;
    Specialization specialization(specializer, scratch, error);
    return specialization.run(constants, output, optimize);
}

} // namespace QELD
