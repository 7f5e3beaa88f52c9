// Function recompilation and instruction translation, seen through a generator that records
// every operation as a line.
#include "n64velkor/recompiler.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "mips_fixture.h"
#include "n64velkor/decoder_config.h"
#include "n64velkor/symbol_file.h"
#include "velkor/mod_code_handle.h"

namespace {

using namespace N64Velkor;
using testing::ElementsAre;
using testing::HasSubstr;

class RecordingGenerator final : public Generator {
public:
    std::vector<std::string> lines;

    void binary_operation(const BinaryOperation&, const InstructionFields& f) override { add(op(f)); }
    void unary_operation(const UnaryOperation&, const InstructionFields& f) override { add(op(f)); }
    void store_operation(const StoreOperation&, const InstructionFields&) override { add("store"); }
    void begin_function(const std::string& name, std::size_t index, std::ostream&) override {
        add("begin " + name + " " + n(index));
    }
    void end_function() override { add("end"); }
    void call_by_lookup(std::uint32_t vram) override { add(fmt::format("call_by_lookup 0x{:08X}", vram)); }
    void call_by_register(std::uint32_t reg) override { add("call_by_register " + n(reg)); }
    void call_reference_symbol(const SymbolContext&, std::uint16_t section, std::size_t symbol,
                               std::uint32_t offset) override {
        add(fmt::format("call_reference 0x{:X} {} 0x{:X}", section, symbol, offset));
    }
    void call_local_function(const SymbolContext&, std::size_t index, std::string_view) override {
        add("call_local " + n(index));
    }
    void call_by_name(const std::string& name) override { add("call_by_name " + name); }
    void announce_tail_call(const SymbolContext&) override { add("tail_call"); }
    void jump_to_label(const std::string& name) override { add("jump " + name); }
    void place_label(const std::string& name) override { add("label " + name); }
    void declare_jump_table_addend(const JumpTable&, std::uint32_t reg) override { add("addend " + n(reg)); }
    void open_branch(const ConditionalBranch&, const InstructionFields&) override { add("open_branch"); }
    void close_branch() override { add("close_branch"); }
    void begin_jump_table(const SymbolContext&, const JumpTable& table, std::uint32_t reg) override {
        add(fmt::format("jump_table 0x{:08X} r{}", table.vram, reg));
    }
    void jump_table_case(std::size_t i, const std::string& label) override { add("case " + n(i) + " " + label); }
    void jump_table_miss(std::uint32_t, std::uint32_t) override { add("miss"); }
    void end_jump_table() override { add("end_jump_table"); }
    void return_from_function(const SymbolContext&, std::size_t) override { add("return"); }
    void check_float_mode(std::uint32_t reg) override { add("float_mode " + n(reg)); }
    void check_nan(std::uint32_t reg, bool is_double) override { add("nan " + n(reg) + (is_double ? " d" : " s")); }
    void read_cop0_status(std::uint32_t) override { add("cop0_read"); }
    void write_cop0_status(std::uint32_t) override { add("cop0_write"); }
    void read_fpu_control(std::uint32_t) override { add("fcr_read"); }
    void write_fpu_control(std::uint32_t) override { add("fcr_write"); }
    void multiply_divide(mipsdec::InstrId id, std::uint32_t, std::uint32_t) override {
        add(std::string("muldiv ") + mipsdec::instr_name(id));
    }
    void system_call(std::uint32_t) override { add("syscall"); }
    void breakpoint(std::uint32_t) override { add("break"); }
    void pause_thread() override { add("pause"); }
    void trigger_mod_event(std::uint32_t index) override { add("event " + n(index)); }
    void annotate(const std::string& text) override { add("@" + text.substr(0, text.find(':'))); }

    /// The lines without annotations.
    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line[0] != '@') out.push_back(line);
        return out;
    }
    /// True when every "label L_X" is directly followed by the annotation of vram X.
    bool labels_at_own_vram() const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("label L_", 0) != 0) continue;
            if (i + 1 >= lines.size() || lines[i + 1] != "@0x" + lines[i].substr(8)) return false;
        }
        return true;
    }

private:
    static std::string n(std::uint64_t v) { return std::to_string(v); }
    static std::string op(const InstructionFields& f) {
        std::string line = "op rd=" + n(f.rd);
        if (f.reloc_type != reloc_none)
            line += " reloc=" + n(f.reloc_type) + " section=" + n(f.reloc_section) + (f.reloc_is_reference ? " ref" : "");
        return line;
    }
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// A mod from a fixture source, read and prepared as the loader does.
struct Fixture {
    SymbolContext context;

    explicit Fixture(const mips_fixture::ModSource& source) {
        velkor::mods::configure_mips_decoder();
        const mips_fixture::ModFiles files = mips_fixture::build_mod(source);
        const SymbolFileStatus status =
            read_symbol_file(files.syms.data(), files.syms.size(), files.binary.data(), files.binary.size(),
                             mips_fixture::game_sections_by_rom(source), context);
        EXPECT_EQ(status, SymbolFileStatus::ok);
        velkor::mods::prepare_mod_symbol_context(context, files.binary);
    }
    explicit Fixture(const std::string& assembly) : Fixture(mips_fixture::ModSource{assembly}) {}

    /// Recompiles function `index`; `ok` is what recompile_function answered.
    RecordingGenerator recompile(std::size_t index, bool& ok, StaticFunctions* lists = nullptr) const {
        RecordingGenerator g;
        std::ostringstream text;
        ok = recompile_function_live(g, context, index, text, lists, true);
        return g;
    }
    RecordingGenerator recompile(std::size_t index = 0) const {
        bool ok = false;
        RecordingGenerator g = recompile(index, ok);
        EXPECT_TRUE(ok);
        return g;
    }
};

TEST(RecompileFunction, ConsecutiveBranchLikelyNestSkipLabels) {
    const Fixture mod(R"(
fn f
  beql $a0, $zero, 1f
  bnel $a1, $zero, 1f
  addiu $v0, $zero, 1
1:
  jr $ra
  nop
endfn f
)");
    EXPECT_THAT(mod.recompile().operations(),
                ElementsAre("begin f 0",
                            // beql: its slot (bnel, with its own slot) inside the branch
                            "open_branch", "open_branch", "op rd=0", "jump L_8000200C", "close_branch", "jump L_8000200C",
                            "close_branch",
                            // the main copy of bnel, bracketed by skip_0
                            "jump skip_0", "open_branch", "op rd=0", "jump L_8000200C", "close_branch", "label skip_0",
                            // the main copy of bnel's slot, bracketed by skip_1
                            "jump skip_1", "op rd=0", "label skip_1",
                            "label L_8000200C", "return", "end"));
}

TEST(RecompileFunction, CallReturnsBehindTheMainDelaySlot) {
    const Fixture mod(R"(
fn f
  jal g
  addiu $a0, $zero, 3
  jr $ra
  nop
endfn f
fn g
  jr $ra
  addu $v0, $a0, $a0
endfn g
)");
    EXPECT_THAT(mod.recompile().operations(),
                ElementsAre("begin f 0", "op rd=0", "call_local 1", "jump after_0", "op rd=0", "label after_0", "return",
                            "end"));
}

TEST(RecompileFunction, JumpToItselfIsPauseAlone) {
    const Fixture mod("fn f\n  j f\n  addiu $v0, $zero, 1\nendfn f\n");
    EXPECT_THAT(mod.recompile().operations(), ElementsAre("begin f 0", "label L_80002000", "pause", "op rd=0", "end"));
}

TEST(RecompileFunction, BeqZeroZeroIsAnUnconditionalJump) {
    const Fixture mod("fn f\n  beq $zero, $zero, 1f\n  addiu $v0, $zero, 1\n  addiu $v0, $zero, 2\n1:\n  jr $ra\n  nop\nendfn f\n");
    EXPECT_THAT(mod.recompile().operations(),
                ElementsAre("begin f 0", "op rd=0", "jump L_8000200C", "op rd=0", "op rd=0", "label L_8000200C", "return",
                            "end"));
}

// A switch whose case 1 lands on the loop head that a branch also targets.
constexpr const char* switch_with_shared_label = R"(
fn f
  sltiu $t0, $a0, 3
  beqz $t0, 9f
  sll $t1, $a0, 2
  lui $t2, %hi(table)
  addu $t2, $t2, $t1
  lw $t2, %lo(table)($t2)
  jr $t2
  nop
0:
  addiu $v0, $zero, 10
1:
  addiu $v0, $v0, -1
  bnez $v0, 1b
  nop
2:
9:
  jr $ra
  nop
endfn f
.section .rodata
table: .word 0b, 1b, 2b
)";

TEST(RecompileFunction, JumpTableEntryAndBranchTargetShareOneLabel) {
    const Fixture mod(switch_with_shared_label);
    const RecordingGenerator g = mod.recompile();
    const std::vector<std::string> ops = g.operations();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "label L_80002024"), 1);
    EXPECT_THAT(ops, testing::IsSupersetOf({"addend 9", "jump_table 0x80002040 r10", "case 0 L_80002020",
                                            "case 1 L_80002024", "case 2 L_80002030", "miss", "end_jump_table"}));
    EXPECT_TRUE(g.labels_at_own_vram());
}

TEST(RecompileFunction, TailCallBelowLeavesLaterLabelsInPlace) {
    const Fixture mod(R"(
fn low
  jr $ra
  nop
endfn low
fn f
  beqz $a0, 1f
  nop
  j low
  nop
1:
  addiu $a0, $a0, -1
  bnez $a0, 1b
  nop
  jr $ra
  nop
endfn f
)");
    testing::internal::CaptureStdout();
    const RecordingGenerator g = mod.recompile(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Info] Tail call in f to 0x80002000\n");
    const std::vector<std::string> ops = g.operations();
    EXPECT_THAT(ops, testing::Contains("call_local 0"));
    EXPECT_THAT(ops, testing::Not(testing::Contains("label L_80002000")));
    EXPECT_TRUE(g.labels_at_own_vram());
}

TEST(RecompileFunction, BranchBelowTheFunctionPlacesNoLabel) {
    const Fixture mod("fn low\n  jr $ra\n  nop\nendfn low\nfn f\n  bnez $a0, low + 4\n  nop\n  jr $ra\n  nop\nendfn f\n");
    testing::internal::CaptureStderr();
    const RecordingGenerator g = mod.recompile(1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("branching outside of the function (to 0x80002004)"));
    const std::vector<std::string> ops = g.operations();
    EXPECT_THAT(ops, testing::Contains("jump L_80002004"));
    EXPECT_THAT(ops, testing::Not(testing::Contains("label L_80002004")));
}

TEST(RecompileFunction, StaticTargetIsRecordedOnlyWhereAListExists) {
    // A jal into the middle of g: inside the section, but no function starts there.
    const Fixture mod("fn f\n  jal g + 4\n  nop\n  jr $ra\n  nop\nendfn f\nfn g\n  nop\n  jr $ra\n  nop\nendfn g\n");
    bool ok = false;
    StaticFunctions lists(1);
    EXPECT_THAT(mod.recompile(0, ok, &lists).operations(), testing::Contains("call_by_name static_0_80002014"));
    EXPECT_TRUE(ok);
    EXPECT_THAT(lists[0], ElementsAre(0x80002014u));
    StaticFunctions none;
    EXPECT_THAT(mod.recompile(0, ok, &none).operations(), testing::Contains("call_by_name static_0_80002014"));
    EXPECT_TRUE(ok);
    EXPECT_THAT(mod.recompile(0, ok, nullptr).operations(), testing::Contains("call_by_name static_0_80002014"));
}

TEST(RecompileFunction, ImportEventAndLinkingBranch) {
    mips_fixture::ModSource source{R"(
fn f
  jal scale
  nop
  jal done
  nop
  bgezal $a0, g
  nop
  jr $ra
  nop
endfn f
fn g
  jr $ra
  nop
endfn g
)"};
    source.imports = {"zero_import", "scale"};
    source.events = {"done"};
    const Fixture mod(source);
    EXPECT_THAT(mod.recompile().operations(),
                ElementsAre("begin f 0", "call_reference 0xFFFD 1 0x0", "jump after_0", "label after_0", "event 0",
                            "jump after_1", "label after_1", "open_branch", "call_local 1", "jump after_2", "close_branch",
                            "label after_2", "return", "end"));
}

TEST(RecompileFunction, BranchAndRegisterTailCalls) {
    const Fixture mod(R"(
fn low
  jr $ra
  nop
endfn low
fn f
  beq $a0, $zero, low
  nop
  jr $t9
  addiu $a0, $zero, 1
endfn f
)");
    testing::internal::CaptureStdout();
    const std::vector<std::string> ops = mod.recompile(1).operations();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tail call in f to 0x80002000\n[Info] Indirect tail call in f\n");
    EXPECT_THAT(ops, ElementsAre("begin f 1", "open_branch", "tail_call", "call_local 0", "return", "close_branch",
                                 "op rd=0", "tail_call", "call_by_register 25", "return", "op rd=0", "end"));
}

TEST(RecompileFunction, SystemInstructionsWithTheirHandlers) {
    const Fixture mod("fn f\n  mfc0 $v0, $12\n  ctc1 $a0, $31\n  mult $a0, $a1\n  syscall\n  break\n  jr $ra\n  nop\nendfn f\n");
    EXPECT_THAT(mod.recompile().operations(),
                ElementsAre("begin f 0", "cop0_read", "fcr_write", "muldiv mult", "syscall", "return", "break", "return",
                            "end"));
}

struct RefusalCase {
    const char* source;
    const char* message;
};

TEST(TranslateInstruction, RefusalsNameTheInstruction) {
    const RefusalCase cases[] = {
        {"teq $a0, $a1", "Unhandled instruction: teq\n"},
        {"sync", "Unhandled instruction: sync\n"},
        {"cache 0, 0($a0)", "Unhandled instruction: cache\n"},
        {"ll $v0, 0($a0)", "Unhandled instruction: ll\n"},
        {"sc $v0, 0($a0)", "Unhandled instruction: sc\n"},
        {"trunc.l.s $f0, $f2", "Unhandled instruction: trunc.l.s\n"},
        {"jalr $a1, $t9\n  nop", "Invalid return address reg for jalr: f5\n"},
        {"mfc0 $v0, $9", "Unhandled cop0 register in mfc0: 9\n"},
        {"mtc0 $v0, $9", "Unhandled cop0 register in mtc0: 9\n"},
        {"cfc1 $v0, $30", "Invalid FP control register for cfc1: 30\n"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.source);
        const Fixture mod(std::string("fn f\n  ") + c.source + "\n  jr $ra\n  nop\nendfn f\n");
        testing::internal::CaptureStderr();
        bool ok = true;
        const RecordingGenerator g = mod.recompile(0, ok);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(c.message) + "Error in recompiling f, clearing output file\n");
        EXPECT_FALSE(ok);
        EXPECT_THAT(g.operations(), testing::Not(testing::Contains("end")));
    }
}

TEST(RecompileFunction, FailedAnalysisStopsAfterBegin) {
    const Fixture mod("fn f\n  lw $t0, 2($sp)\n  jr $ra\n  nop\nendfn f\n");
    testing::internal::CaptureStderr();
    bool ok = true;
    const RecordingGenerator g = mod.recompile(0, ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Invalid alignment on offset for lw from stack: 2\nFailed to analyze f\n");
    EXPECT_FALSE(ok);
    EXPECT_THAT(g.lines, ElementsAre("begin f 0"));
}

TEST(RecompileFunction, LastInstructionHasNoDelaySlot) {
    const Fixture mod("fn f\n  jr $ra\nendfn f\nfn g\n  addiu $v0, $zero, 1\n  jr $ra\n  nop\nendfn g\n");
    EXPECT_THAT(mod.recompile(0).operations(), ElementsAre("begin f 0", "return", "end"));
}

TEST(RecompileFunction, IndexPastTheFunctionsIsRefused) {
    const Fixture mod("fn f\n  jr $ra\n  nop\nendfn f\n");
    testing::internal::CaptureStderr();
    bool ok = true;
    const RecordingGenerator g = mod.recompile(1, ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No function 1 to recompile\n");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(g.lines.empty());
}

TEST(RecompileFunction, FloatChecksPrecedeTheOperation) {
    const Fixture mod("fn f\n  add.s $f0, $f2, $f4\n  sdc1 $f6, 0($a0)\n  jr $ra\n  nop\nendfn f\n");
    EXPECT_THAT(mod.recompile().operations(),
                ElementsAre("begin f 0", "float_mode 0", "float_mode 2", "float_mode 4", "nan 2 s", "nan 4 s", "op rd=2",
                            "float_mode 6", "store", "return", "end"));
}

TEST(TranslateInstruction, ProgramCodeCallsUnknownTargetsByLookup) {
    mips_fixture::ModSource source{"fn f\n  jal game_fn\n  nop\n  jr $ra\n  nop\nendfn f\n"};
    source.game_symbols = {{"game_fn", 0x1000, 0x80300000, 0x80300020}};
    Fixture mod(source);
    mod.context.sections[0].relocs.clear(); // a bare jal, as in game code
    testing::internal::CaptureStderr();
    bool ok = true;
    mod.recompile(0, ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "No function found for jal target: 0x80300020\nError in recompiling f, clearing output file\n");
    EXPECT_FALSE(ok);
    mod.context.is_program_code = true;
    EXPECT_THAT(mod.recompile().operations(), testing::Contains("call_by_lookup 0x80300020"));
}

TEST(TranslateInstruction, GameSectionHiLoKeptOnlyWithItsFlag) {
    mips_fixture::ModSource source("fn f\n  lui $t0, %hi(game_data)\n  jr $ra\n  addiu $v0, $t0, %lo(game_data)\nendfn f\n");
    source.game_symbols = {{"game_data", 0x1000, 0x80300000, 0x80300120}};
    Fixture mod(source);
    EXPECT_THAT(mod.recompile().operations(),
                ElementsAre("begin f 0", "op rd=16 reloc=5 section=0 ref", "op rd=0 reloc=6 section=0 ref", "return",
                            "op rd=0 reloc=6 section=0 ref", "end"));
    mod.context.keep_game_section_hi_lo = false;
    EXPECT_THAT(mod.recompile().operations(),
                ElementsAre("begin f 0", "op rd=16", "op rd=0", "return", "op rd=0", "end"));
}

TEST(TranslateInstruction, JumpOffsetsCheckedWithoutTheirFlag) {
    Fixture mod("fn f\n  jal g\n  nop\n  jr $ra\n  nop\nendfn f\nfn g\n  jr $ra\n  nop\nendfn g\n");
    N64Velkor::SymbolReloc& jal = mod.context.sections[0].relocs.at(0);
    ASSERT_EQ(jal.type, reloc_mips_26);
    jal.target_section_offset += 4; // names g + 4, while the jal field names g
    EXPECT_THAT(mod.recompile().operations(), testing::Contains("call_local 1"));
    mod.context.unchecked_jump_offsets = false;
    testing::internal::CaptureStderr();
    bool ok = true;
    mod.recompile(0, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Invalid R_MIPS_26 target offset 0x14 in f at 0x80002000\nError in recompiling f, clearing output file\n");
    jal.target_section_offset -= 4;
    EXPECT_THAT(mod.recompile().operations(), testing::Contains("call_local 1"));
}

} // namespace
