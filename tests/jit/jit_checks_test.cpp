// Malformed calls print what is wrong and end the process.
#include "velkor/jit/jit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

using namespace velkor::jit;

namespace {

// Each body gets a fresh Compiler and must end the process itself. The message is a regular
// expression searched for in the error output, so a part of the line is enough, and literal
// parentheses have to be escaped.
struct Malformed {
    const char* name;
    std::function<void(Compiler&)> body;
    const char* message;
};

// Four scratch and five saved registers and no local area, so a case built on it fails for the
// reason it names and not for an undeclared register.
void enter(Compiler& c) { c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 0); }

// A frame of three scratch registers and no saved ones: R3 and S1 must be refused in it.
void enter_trampoline(Compiler& c) {
    c.emit_enter(0, args_v(ARG_P | ARG_SCRATCH_REG, ARG_P | ARG_SCRATCH_REG), 3, 0, 0, 0);
}

// The process ends at the last call of each body; the calls before it set up the state it objects
// to.
const Malformed kMalformed[] = {
    {"unknown register",
     [](Compiler& c) { enter(c); c.emit_op1(MOV, reg(R0), reg(static_cast<Reg>(42))); },
     "jit: emit_op1: unknown register 42"},
    {"register beyond the declared scratches",
     [](Compiler& c) { enter_trampoline(c); c.emit_op1(MOV, reg(R3), imm(1)); },
     "jit: emit_op1: register R3 is not available: the entry declared 3 scratch registers"},
    {"saved register in a frame without saved registers",
     [](Compiler& c) { enter_trampoline(c); c.emit_op2(ADD, reg(R0), reg(S1), imm(1)); },
     "jit: emit_op2: register S1 is not available: the entry declared 0 saved registers"},
    {"operation before any entry",
     [](Compiler& c) { c.emit_op1(MOV, reg(R0), imm(1)); },
     "jit: emit_op1: no function was entered"},
    {"move code passed to emit_op2",
     [](Compiler& c) { enter(c); c.emit_op2(MOV, reg(R0), reg(R0), imm(1)); },
     "jit: emit_op2: unknown operation 0x10"},
    {"immediate destination",
     [](Compiler& c) { enter(c); c.emit_op2(ADD, imm(1), reg(R0), imm(1)); },
     "jit: emit_op2: the destination cannot be an immediate"},
    {"shift by a register count without masking",
     [](Compiler& c) { enter(c); c.emit_op2(SHL, reg(R0), reg(R0), reg(R1)); },
     "jit: emit_op2: SHL takes an immediate count"},
    {"condition that was not set",
     [](Compiler& c) {
         enter(c);
         // Asks for the zero flag alone, so LESS, condition 2, has no flags to read.
         c.emit_op2(OR | SET_Z, reg(R0), reg(R0), reg(R1));
         c.emit_op_flags(MOV, reg(R0), LESS);
     },
     "jit: emit_op_flags: condition 2 was not set by the latest flag-setting operation"},
    {"flags ended by an arithmetic operation",
     [](Compiler& c) {
         enter(c);
         c.emit_op2u(SUB | SET_Z, reg(R0), reg(R1));
         // This ADD asks for no flags, yet it ends those of the SUB above; without it ZERO would
         // still be readable by the select.
         c.emit_op2(ADD, reg(R2), reg(R2), imm(1));
         c.emit_select(ZERO, R1, imm(1), R1);
     },
     "jit: emit_select: condition 0 was not set"},
    {"float register in an integer operation",
     [](Compiler& c) { enter(c); c.emit_op1(MOV, reg(R0), freg(FR0)); },
     "jit: emit_op1: the source is a float register in an integer operation"},
    {"two float arguments",
     [](Compiler& c) {
         enter(c);
         c.emit_icall(CALL, args_v(ARG_F64, ARG_F64), imm(0x1000));
     },
     "jit: emit_icall: more than one float argument"},
    {"jump never given a label",
     [](Compiler& c) { enter(c); c.emit_jump(JUMP); c.emit_return_void(); c.generate_code(); },
     "jit: generate_code: a jump or call was never given a label"},
    {"label of another compiler",
     [](Compiler& c) {
         Compiler other;
         Label* l = other.emit_label();
         enter(c);
         set_label(c.emit_jump(JUMP), l);
     },
     "jit: set_label: the jump and the label belong to different compilers"},
    {"address of a label before generation",
     [](Compiler& c) { get_label_addr(c.emit_label()); },
     "jit: get_label_addr: the code has not been generated"},
    {"tail call through a rewritable call",
     [](Compiler& c) { enter(c); c.emit_call(CALL | REWRITABLE_JUMP | CALL_RETURN, args_v()); },
     "jit: emit_call: CALL_RETURN is supported by emit_icall only"},
    {"a local area",
     [](Compiler& c) { c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 16); },
     "jit: emit_enter: a local area \\(16 bytes\\) is not supported"},
};

class JitChecksDeathTest : public testing::TestWithParam<Malformed> {};

}  // namespace

TEST_P(JitChecksDeathTest, EndsTheProcessWithItsMessage) {
    // In this style the child process starts the test binary anew and runs up to the death
    // statement, instead of going on from a fork of a possibly threaded parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Malformed& m = GetParam();
    // The compiler is created inside the statement, so it exists in the child alone. A body that
    // returns normally fails the test.
    EXPECT_DEATH(
        {
            Compiler c;
            m.body(c);
        },
        m.message);
}

INSTANTIATE_TEST_SUITE_P(Calls, JitChecksDeathTest, testing::ValuesIn(kMalformed),
                         [](const testing::TestParamInfo<Malformed>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them to be unique, so two cases must not differ in
                             // punctuation alone: "unknown register" becomes unknown_register.
                             std::string name;
                             // The cast matters because isalnum is undefined for a negative char.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(JitChecks, FreeCodeIgnoresNull) { free_code(nullptr); }
