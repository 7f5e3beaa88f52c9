#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "mipsdec/instr_id.h"

namespace mipsdec {

/// Which pseudo-instructions the decoder reports in place of the plain encoding.
/// A process-wide setting; everything is on until `set_pseudo_options` says otherwise.
struct PseudoOptions {
    bool b = true;    ///< beq $zero, $zero, target
    bool bal = true;  ///< bgezal $zero, target
    bool beqz = true; ///< beq rs, $zero, target
    bool bnez = true; ///< bne rs, $zero, target
    bool move = true; ///< or, addu or daddu rd, rs, $zero
    bool not_ = true; ///< nor rd, rs, $zero
    bool negu = true; ///< subu rd, $zero, rt

    bool operator==(const PseudoOptions&) const = default;
};

/// Replaces the process-wide pseudo-instruction options; later decodes on any thread see them.
void set_pseudo_options(const PseudoOptions& options);
/// The current process-wide pseudo-instruction options.
PseudoOptions pseudo_options();

/// Mnemonic of an identity ("addu", "c.eq.s", "invalid").
const char* instr_name(InstrId id);

namespace detail {
enum InstrFlag : std::uint8_t {
    flag_branch = 1 << 0,
    flag_jump = 1 << 1,
    flag_writes_rd = 1 << 2,
    flag_writes_rt = 1 << 3,
    flag_system = 1 << 4,
    flag_jump_field = 1 << 5, ///< j and jal: the target comes from the 26-bit field
};
/// InstrFlag bits of every identity, indexed by identity.
extern const std::array<std::uint8_t, instr_id_count> instr_flags;
inline bool has_flag(InstrId id, InstrFlag flag) { return (instr_flags[static_cast<std::size_t>(id)] & flag) != 0; }

// The decode table: a word's primary opcode picks a step, each step picks the next entry from
// `next` plus the field (word >> shift) & mask, and the entry after two steps is the word's leaf
// (a step of an entry that is already a leaf leads back to itself).
struct DecodeStep {
    std::uint16_t next;
    std::uint8_t shift;
    std::uint8_t mask;
};

// Results are an identity (bits 0-15) with its InstrFlag bits (bits 16-23). A word with a bit of
// `zero_mask` set is invalid (0); otherwise alt1, then alt2, replaces `result` when the word,
// with pseudo_off as its bits 32-63, has no bit of their mask set.
struct alignas(32) DecodeLeaf {
    std::uint64_t alt1_mask;
    std::uint64_t alt2_mask;
    std::uint32_t zero_mask;
    std::uint32_t result;
    std::uint32_t alt1;
    std::uint32_t alt2;
};

inline constexpr std::size_t decode_table_size = 672;
extern const std::array<DecodeStep, decode_table_size> decode_steps;
extern const std::array<DecodeLeaf, decode_table_size> decode_leaves;
/// The pseudo-instructions that are off, in the form that the leaves' masks test.
extern std::atomic<std::uint64_t> pseudo_off;

// Either value by a condition that a mixed stream of words does not let the processor predict:
// the even odds keep it a conditional move instead of a branch.
inline std::uint32_t select_unpredictable(bool condition, std::uint32_t if_true, std::uint32_t if_false) {
    return __builtin_expect_with_probability(condition, 1, 0.5) ? if_true : if_false;
}

inline std::uint32_t decode_word(std::uint32_t w) {
    DecodeStep s = decode_steps[w >> 26];
    s = decode_steps[s.next + ((w >> s.shift) & s.mask)];
    const DecodeLeaf& leaf = decode_leaves[s.next + ((w >> s.shift) & s.mask)];
    const std::uint64_t tested = w | pseudo_off.load(std::memory_order_relaxed);
    std::uint32_t result = leaf.result;
    result = select_unpredictable((tested & leaf.alt2_mask) == 0, leaf.alt2, result);
    result = select_unpredictable((tested & leaf.alt1_mask) == 0, leaf.alt1, result);
    // A mask, not a selection: the compiler would branch on validity into the caller's use of it.
    return result & (0u - ((w & leaf.zero_mask) == 0));
}
} // namespace detail

/// Identity of a 32-bit instruction word under the current pseudo-instruction options.
/// The all-zero word is `nop`; reserved encodings are `invalid`.
inline InstrId decode_id(std::uint32_t word) { return static_cast<InstrId>(detail::decode_word(word) & 0xFFFF); }

/// True for the conditional branches: likely, linking, bc0x, bc1x and bc2x forms, and the
/// pseudo-instructions b, bal, beqz and bnez. Not j, jal, jr or jalr.
inline bool instr_is_branch(InstrId id) { return detail::has_flag(id, detail::flag_branch); }
/// True for j, jal, jr and jalr.
inline bool instr_is_jump(InstrId id) { return detail::has_flag(id, detail::flag_jump); }
/// True when the instruction writes general register rd.
inline bool instr_writes_rd(InstrId id) { return detail::has_flag(id, detail::flag_writes_rd); }
/// True when the instruction writes general register rt (FPU loads, mtc1 and stores do not).
inline bool instr_writes_rt(InstrId id) { return detail::has_flag(id, detail::flag_writes_rt); }
/// True for valid instructions that only system software uses and that the recompiler has no
/// translation for: traps, sync, cache, linked loads and stores, TLB operations, eret, the
/// COP0 branches and all of COP2.
inline bool instr_is_system_only(InstrId id) { return detail::has_flag(id, detail::flag_system); }

/// Conventional name of general register n, with its dollar sign ("$sp"); n is taken modulo 32.
const char* gpr_name(unsigned n);

/// One decoded instruction: the word, the address it was decoded at, its identity and that
/// identity's flags.
class Instruction {
public:
    Instruction() = default;
    /// Decodes `word` as the instruction at `vram`.
    Instruction(std::uint32_t word, std::uint32_t vram) : Instruction(word, vram, detail::decode_word(word)) {}

    InstrId id() const { return id_; }
    std::uint32_t word() const { return word_; }
    std::uint32_t vram() const { return vram_; }

    std::uint8_t rs() const { return (word_ >> 21) & 31; }
    std::uint8_t rt() const { return (word_ >> 16) & 31; }
    std::uint8_t rd() const { return (word_ >> 11) & 31; }
    std::uint8_t sa() const { return (word_ >> 6) & 31; }
    std::uint8_t fs() const { return (word_ >> 11) & 31; }
    std::uint8_t ft() const { return (word_ >> 16) & 31; }
    std::uint8_t fd() const { return (word_ >> 6) & 31; }
    /// COP0 register of mfc0, mtc0, dmfc0 and dmtc0 (bits 11-15).
    std::uint8_t cop0_register() const { return rd(); }
    /// FPU control register of cfc1 and ctc1 (bits 11-15).
    std::uint8_t fpu_control_register() const { return rd(); }
    /// The raw 16-bit immediate.
    std::uint16_t immediate() const { return static_cast<std::uint16_t>(word_); }
    /// The 16-bit immediate, sign-extended.
    std::int32_t signed_immediate() const { return static_cast<std::int16_t>(word_); }
    /// The raw 26-bit jump field.
    std::uint32_t jump_field() const { return word_ & 0x03FFFFFF; }

    /// Target of a branch (vram + 4 + 4 x sign-extended immediate) or of j and jal (the upper four
    /// bits of vram + 4 with the 26-bit field shifted left by 2); 0 for any other instruction.
    std::uint32_t target_vram() const {
        // Masks rather than branches: decoding a mixed stream, these do not predict.
        const std::uint32_t jump = ((vram_ + 4) & 0xF0000000u) | (jump_field() << 2);
        const std::uint32_t branch = vram_ + 4 + (static_cast<std::uint32_t>(signed_immediate()) << 2);
        const std::uint32_t branch_mask = 0u - ((flags_ & detail::flag_branch) != 0);
        const std::uint32_t jump_mask = 0u - ((flags_ & detail::flag_jump_field) != 0);
        return (branch & branch_mask) | (jump & jump_mask);
    }

    const char* name() const { return instr_name(id_); }
    bool is_valid() const { return id_ != InstrId::invalid; }
    bool is_branch() const { return (flags_ & detail::flag_branch) != 0; }
    bool is_jump() const { return (flags_ & detail::flag_jump) != 0; }
    bool writes_rd() const { return (flags_ & detail::flag_writes_rd) != 0; }
    bool writes_rt() const { return (flags_ & detail::flag_writes_rt) != 0; }
    bool is_system_only() const { return (flags_ & detail::flag_system) != 0; }

    /// Writes the disassembly ("addiu      $sp, $sp, -24"; branch and j targets as "L_XXXXXXXX",
    /// jal targets as "0xXXXXXXXX") NUL-terminated into `out`, truncating to `size` - 1
    /// characters; returns the untruncated length. 64 bytes always suffice.
    std::size_t disassemble(char* out, std::size_t size) const;
    /// The disassembly as a string.
    std::string disassemble() const;

private:
    Instruction(std::uint32_t word, std::uint32_t vram, std::uint32_t decoded)
        : word_(word), vram_(vram), id_(static_cast<InstrId>(decoded & 0xFFFF)),
          flags_(static_cast<std::uint8_t>(decoded >> 16)) {}

    std::uint32_t word_ = 0;
    std::uint32_t vram_ = 0;
    InstrId id_ = InstrId::nop;
    std::uint8_t flags_ = 0; ///< InstrFlag bits of id_, from the decode table
};

/// Decodes `word` as the instruction at `vram`.
inline Instruction decode(std::uint32_t word, std::uint32_t vram) { return Instruction(word, vram); }

} // namespace mipsdec
