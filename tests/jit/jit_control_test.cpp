// Labels, jumps, calls, rewritable calls and trampolines.
#include "jit_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace velkor::jit;
using jit_test::Generated;
using jit_test::in;
using jit_test::out;

TEST(JitControl, LabelsBindForwardAndBackwardAndALoopRuns) {
    // out0 <- n + (n-1) + ... + 1 with a backward jump; out1 is skipped by a forward jump.
    for (std::int64_t n : {1, 2, 10, 1000}) {
        std::int64_t input[1] = {n};
        // The 7 is a sentinel: it survives if the forward jump skips the store of 0.
        std::int64_t output[2] = {-1, 7};
        Generated g([&](Compiler& c) {
            c.emit_op1(MOV, reg(R0), imm(0));
            c.emit_op1(MOV, reg(R1), in(0));
            // The condition is tested at the bottom, so n must be at least 1. For n = 2, R0
            // becomes 2 and then 3 while R1 falls to 1 and 0, and the loop ends with 3 = 2 * 3 /
            // 2.
            Label* loop = c.emit_label();
            c.emit_op2(ADD, reg(R0), reg(R0), reg(R1));
            c.emit_op2(SUB, reg(R1), reg(R1), imm(1));
            set_label(c.emit_cmp(NOT_EQUAL, reg(R1), imm(0)), loop);
            c.emit_op1(MOV, out(0), reg(R0));
            Jump* skip = c.emit_jump(JUMP);
            c.emit_op1(MOV, out(1), imm(0));
            set_label(skip, c.emit_label());
        });
        g(input, output);
        EXPECT_EQ(output[0], n * (n + 1) / 2);
        EXPECT_EQ(output[1], 7);
    }
}

TEST(JitControl, IndirectJumpThroughATableOfLabelAddresses) {
    // The code holds the address of this array and reads it when it runs, so the entries can be
    // filled in after generation, but the array must stay in place until the last call.
    std::uintptr_t table[3] = {};
    std::vector<Label*> cases;
    Compiler c;
    Label* entry = c.emit_label();
    c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 0);
    c.emit_op1(MOV, reg(R0), in(0));
    // Turns the index into a byte offset into 8-byte entries, 2 into 16. The emitted code does not
    // check the index, so it must be 0 to 2.
    c.emit_op2(SHL, reg(R0), reg(R0), imm(3));
    c.emit_op1(MOV, reg(R1), imm(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(table))));
    c.emit_op1(MOV, reg(R0), mem(R0, R1));
    c.emit_ijump(JUMP, reg(R0));
    std::vector<Jump*> to_end;
    for (int i = 0; i < 3; ++i) {
        cases.push_back(c.emit_label());
        c.emit_op1(MOV, out(0), imm(100 + i));
        // Without this jump a case would run on into the next ones, and each would end with 102.
        to_end.push_back(c.emit_jump(JUMP));
    }
    Label* end = c.emit_label();
    for (Jump* j : to_end) set_label(j, end);
    c.emit_return_void();
    void* code = c.generate_code();
    ASSERT_NE(code, nullptr);
    for (int i = 0; i < 3; ++i) table[i] = get_label_addr(cases[i]);
    auto fn = reinterpret_cast<jit_test::Fn>(get_label_addr(entry));
    for (std::int64_t i : {2, 0, 1}) {
        std::int64_t input[1] = {i};
        std::int64_t output[1] = {};
        fn(input, output);
        EXPECT_EQ(output[0], 100 + i);
    }
    free_code(code);
}

namespace {

struct CallRecord {
    const void* a = nullptr;
    std::uint64_t b = 0;
    std::uint64_t c = 0;
    // Not a multiple of 16, so the alignment checks fail if the target never ran.
    std::uintptr_t frame = 1;
    std::uintptr_t return_address = 0;
    int calls = 0;
};
CallRecord g_record;

// Not inlining keeps a frame of its own, on which both builtins depend. The return address tells
// the trampoline test who gets control back, and the frame address is a multiple of 16 if the
// caller kept the stack aligned.
__attribute__((noinline)) void record3(void* a, void* b, std::uint64_t c) {
    g_record.a = a;
    g_record.b = reinterpret_cast<std::uintptr_t>(b);
    g_record.c = c;
    g_record.frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    g_record.return_address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    ++g_record.calls;
}

// The added 1000 tells this target from record3, which stores the same argument unchanged.
__attribute__((noinline)) void record_other(void* a, void* b) {
    g_record.a = a;
    g_record.b = reinterpret_cast<std::uintptr_t>(b) + 1000;
    ++g_record.calls;
}

// Takes the bits unsigned and reads them as signed: 0xfffffffb is -5, and the result is -15 in 64
// bits.
std::int64_t times_three(std::uint32_t v) { return 3 * static_cast<std::int64_t>(static_cast<std::int32_t>(v)); }
float half(float f) { return f / 2; }
std::int32_t floor_to_int(double d) { return static_cast<std::int32_t>(std::floor(d)); }
double root(double d) { return std::sqrt(d); }

}  // namespace

TEST(JitControl, CallsToImmediateAddressesPassArgumentsAndResults) {
    std::int64_t input[2] = {-5, 0};
    std::int64_t output[5] = {};
    g_record = {};
    Generated g([&](Compiler& c) {
        // These stay in saved registers across the five calls below; their sum, 66, is checked at
        // the end.
        c.emit_op1(MOV, reg(S2), imm(11));
        c.emit_op1(MOV, reg(S3), imm(22));
        c.emit_op1(MOV, reg(S4), imm(33));
        c.emit_op1(MOV32, reg(R0), in(0));
        // The first type given to args is the result, the rest are the arguments; args_v has no
        // result.
        c.emit_icall(CALL, args(ARG_W, ARG_32), imm(reinterpret_cast<std::intptr_t>(&times_three)));
        c.emit_op1(MOV, out(0), reg(R0));
        c.emit_fop1(CONV_F32_FROM_S32, freg(FR0), imm(9));
        c.emit_icall(CALL, args(ARG_F32, ARG_F32), imm(reinterpret_cast<std::intptr_t>(&half)));
        c.emit_fop1(CONV_SW_FROM_F32, out(1), freg(FR0));  // 4.5 truncated
        c.emit_fop1(CONV_F64_FROM_S32, freg(FR0), imm(-3));
        c.emit_icall(CALL, args(ARG_32, ARG_F64), imm(reinterpret_cast<std::intptr_t>(&floor_to_int)));
        // A 32-bit result leaves the upper half of the register open, so it is sign-extended
        // before the 64-bit store; otherwise -3 might be read back as 4294967293.
        c.emit_op1(MOV_S32, reg(R0), reg(R0));
        c.emit_op1(MOV, out(2), reg(R0));
        c.emit_fop1(CONV_F64_FROM_S32, freg(FR0), imm(81));
        c.emit_icall(CALL, args(ARG_F64, ARG_F64), imm(reinterpret_cast<std::intptr_t>(&root)));
        // Stores the bits of the double, which is why the test copies them back with memcpy
        // instead of converting.
        c.emit_fop1(MOV_F64, out(4), freg(FR0));
        c.emit_op1(MOV, reg(R0), reg(S0));
        c.emit_op1(MOV, reg(R1), reg(S1));
        // Wider than 32 bits, so an argument cut to a 32-bit word would be noticed.
        c.emit_op1(MOV, reg(R2), imm(0x123456789LL));
        c.emit_icall(CALL, args_v(ARG_P, ARG_P, ARG_W), imm(reinterpret_cast<std::intptr_t>(&record3)));
        // Saved registers survive the calls.
        c.emit_op2(ADD, reg(R0), reg(S2), reg(S3));
        c.emit_op2(ADD, out(3), reg(R0), reg(S4));
    });
    g(input, output);
    EXPECT_EQ(output[0], -15);
    EXPECT_EQ(output[1], 4);
    EXPECT_EQ(output[2], -3);
    EXPECT_EQ(output[3], 66);
    double r = 0;
    std::memcpy(&r, &output[4], sizeof r);
    EXPECT_EQ(r, 9.0);
    EXPECT_EQ(g_record.a, input);
    EXPECT_EQ(g_record.b, reinterpret_cast<std::uintptr_t>(output));
    EXPECT_EQ(g_record.c, 0x123456789ull);
    EXPECT_EQ(g_record.frame % 16, 0u) << "the stack was not 16-byte aligned at the call";
}

TEST(JitControl, CallThroughARegisterOrMemoryReadsTheTargetBeforeArgumentsMove) {
    // R1 points at a cell holding the target and is also the second argument; with three
    // arguments its host register receives the third one before the call.
    std::uintptr_t cell[1] = {reinterpret_cast<std::uintptr_t>(&record3)};
    struct Case {
        const char* name;
        Operand target;
        bool three_args;
    };
    const Case cases[] = {
        {"R3, arguments in R0 and R1", reg(R3), false},
        {"R3, three arguments", reg(R3), true},
        {"[R1], three arguments", mem(R1, 0), true},
        {"S2", reg(S2), true},
        {"absolute cell", mem_abs(cell), true},
    };
    for (const Case& k : cases) {
        std::int64_t output[1] = {};
        g_record = {};
        Generated g([&](Compiler& c) {
            c.emit_op1(MOV, reg(R3), imm(static_cast<std::int64_t>(cell[0])));
            c.emit_op1(MOV, reg(S2), reg(R3));
            c.emit_op1(MOV, reg(R0), reg(S1));
            c.emit_op1(MOV, reg(R1), imm(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(cell))));
            c.emit_op1(MOV, reg(R2), imm(88));
            if (k.three_args)
                c.emit_icall(CALL, args_v(ARG_P, ARG_P, ARG_W), k.target);
            else
                c.emit_icall(CALL, args_v(ARG_P, ARG_P), k.target);
        });
        g(nullptr, output);
        EXPECT_EQ(g_record.calls, 1) << k.name;
        EXPECT_EQ(g_record.a, output) << k.name;
        EXPECT_EQ(g_record.b, reinterpret_cast<std::uintptr_t>(cell)) << k.name;
        if (k.three_args) {
            EXPECT_EQ(g_record.c, 88u) << k.name;
        }
    }
}

TEST(JitControl, SavedRegistersAreRestoredForTheCaller) {
    // f keeps values in S2-S4 across a call of g, which overwrites all five saved
    // registers; f then stores them.
    Compiler c;
    Label* f = c.emit_label();
    c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 0);
    c.emit_op1(MOV, reg(S2), imm(0x2222));
    c.emit_op1(MOV, reg(S3), imm(-0x3333));
    c.emit_op1(MOV, reg(S4), imm(0x4444444444LL));
    c.emit_op1(MOV, reg(R0), reg(S0));
    c.emit_op1(MOV, reg(R1), reg(S1));
    Jump* call = c.emit_call(CALL, args_v(ARG_P, ARG_P));
    // Each store below addresses through S1, so it relies on g having restored that register as
    // well; S0 is stored to be compared with the input pointer.
    c.emit_op1(MOV, mem(S1, 0), reg(S0));
    c.emit_op1(MOV, mem(S1, 8), reg(S2));
    c.emit_op1(MOV, mem(S1, 16), reg(S3));
    c.emit_op1(MOV, mem(S1, 24), reg(S4));
    c.emit_return_void();
    Label* g = c.emit_label();
    c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 0);
    // Written while S1 still points at the output, before the next line overwrites it. The mark in
    // slot 4 proves that g ran, since registers that were never touched would pass the other
    // checks.
    c.emit_op1(MOV, mem(S1, 32), imm(1));
    for (Reg r : {S0, S1, S2, S3, S4}) c.emit_op1(MOV, reg(r), imm(-1));
    c.emit_return_void();
    set_label(call, g);
    void* code = c.generate_code();
    ASSERT_NE(code, nullptr);
    std::int64_t input[1] = {};
    std::int64_t output[5] = {};
    reinterpret_cast<jit_test::Fn>(get_label_addr(f))(input, output);
    EXPECT_EQ(output[4], 1) << "g did not run";
    EXPECT_EQ(output[0], reinterpret_cast<std::intptr_t>(input));
    EXPECT_EQ(output[1], 0x2222);
    EXPECT_EQ(output[2], -0x3333);
    EXPECT_EQ(output[3], 0x4444444444LL);
    free_code(code);
}

TEST(JitControl, CompilerFreedWithoutGeneratingReleasesEverything) {
    // Checked by the leak checkers of the ASan and valgrind runs.
    Compiler c;
    for (int i = 0; i < 100; ++i) {
        Label* entry = c.emit_label();
        c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 0);
        set_label(c.emit_jump(JUMP), entry);
        set_target(c.emit_call(CALL | REWRITABLE_JUMP, args_v(ARG_P, ARG_P)), static_cast<std::uintptr_t>(-1));
        c.emit_fop1(NEG_F64, freg(FR0), freg(FR0));
        c.emit_return_void();
    }
    EXPECT_EQ(c.get_generated_code_size(), 0u);
}

TEST(JitControl, CallsBetweenFunctionsOfOneCompilerBindToEntryLabels) {
    // f calls g, which is emitted after it; g stores its second argument + 1.
    Compiler c;
    Label* f = c.emit_label();
    c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 0);
    c.emit_op1(MOV, reg(R0), reg(S0));
    c.emit_op1(MOV, reg(R1), reg(S1));
    Jump* call = c.emit_call(CALL, args_v(ARG_P, ARG_P));
    // Runs after g has returned and reads what g stored: 41 + 1 = 42, then 42 + 10 = 52 in the
    // second slot. This fails if the call does not come back or S1 is lost.
    c.emit_op2(ADD, mem(S1, 8), mem(S1, 0), imm(10));
    c.emit_return_void();
    Label* g = c.emit_label();
    c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 2, 0, 0);
    c.emit_op2(ADD, mem(S1, 0), mem(S0, 0), imm(1));
    c.emit_return_void();
    set_label(call, g);
    void* code = c.generate_code();
    ASSERT_NE(code, nullptr);
    std::int64_t input[1] = {41};
    std::int64_t output[2] = {};
    reinterpret_cast<jit_test::Fn>(get_label_addr(f))(input, output);
    EXPECT_EQ(output[0], 42);
    EXPECT_EQ(output[1], 52);
    free_code(code);
}

namespace {

// A function that makes a rewritable call with (in, out), its slot and its code.
struct Rewritable {
    // Owned by this object and freed in the destructor; a test that wants to free it itself takes
    // the pointer and leaves null.
    void* code = nullptr;
    jit_test::Fn fn = nullptr;
    std::uintptr_t slot = 0;
    std::intptr_t offset = 0;

    // `calls` must be at least 1, because the first jump gives the slot. The compiler lives only
    // inside this constructor, so slot, entry and offset are read out before it goes; the code
    // itself outlives it.
    explicit Rewritable(int calls) {
        Compiler c;
        Label* entry = c.emit_label();
        c.emit_enter(0, args_v(ARG_P, ARG_P), 4, 5, 1, 0);
        std::vector<Jump*> jumps;
        for (int i = 0; i < calls; ++i) {
            // The arguments are loaded anew for each call, as scratch registers do not survive
            // one.
            c.emit_op1(MOV, reg(R0), reg(S0));
            c.emit_op1(MOV, reg(R1), reg(S1));
            jumps.push_back(c.emit_call(CALL | REWRITABLE_JUMP, args_v(ARG_P, ARG_P)));
            // This placeholder, -2, is what the death test finds again in the message as
            // 0xfffffffffffffffe.
            set_target(jumps.back(), static_cast<std::uintptr_t>(-2));
        }
        c.emit_return_void();
        code = c.generate_code();
        fn = reinterpret_cast<jit_test::Fn>(get_label_addr(entry));
        slot = get_jump_addr(jumps.front());
        offset = c.get_executable_offset();
        // Each later call must have a slot apart from the first, or setting the first would
        // redirect it too.
        for (std::size_t i = 1; i < jumps.size(); ++i) EXPECT_NE(get_jump_addr(jumps[i]), slot);
    }
    ~Rewritable() { free_code(code); }
};

}  // namespace

TEST(JitControl, RewritableCallReachesTheTargetSetAfterGeneration) {
    Rewritable r(1);
    int input = 0, output = 0;
    g_record = {};
    set_jump_addr(r.slot, reinterpret_cast<std::uintptr_t>(&record3), r.offset);
    r.fn(&input, &output);
    EXPECT_EQ(g_record.calls, 1);
    EXPECT_EQ(g_record.a, &input);
    EXPECT_EQ(g_record.b, reinterpret_cast<std::uintptr_t>(&output));

    set_jump_addr(r.slot, reinterpret_cast<std::uintptr_t>(&record_other), r.offset);
    r.fn(&input, &output);
    EXPECT_EQ(g_record.calls, 2);
    EXPECT_EQ(g_record.b, reinterpret_cast<std::uintptr_t>(&output) + 1000);
}

TEST(JitControlDeathTest, UnresolvedRewritableCallReportsAndExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Rewritable r(2);
    // Resolves the first of two calls. The second keeps its placeholder, and the message counts
    // slots from 0, so it is reported as slot 1.
    set_jump_addr(r.slot, reinterpret_cast<std::uintptr_t>(&record_other), r.offset);
    int input = 0, output = 0;
    // The first call is resolved, the second is not.
    EXPECT_DEATH(r.fn(&input, &output),
                 "jit: call through unresolved call slot 1 \\(placeholder target 0xfffffffffffffffe\\)");
}

TEST(JitControl, TrampolinePassesAFixedThirdArgumentAndReturnsToTheOriginalCaller) {
    Compiler c;
    Label* entry = c.emit_label();
    // The arguments stay in R0 and R1 and no register is saved, so they are already in place for
    // the target and just the third one has to be set.
    c.emit_enter(0, args_v(ARG_P | ARG_SCRATCH_REG, ARG_P | ARG_SCRATCH_REG), 3, 0, 0, 0);
    c.emit_op1(MOV, reg(R2), imm(5));
    // CALL_RETURN leaves the trampoline for good: record3 returns to the caller of `fn`, so its
    // return address lies outside the range from begin to end.
    c.emit_icall(CALL | CALL_RETURN, args_v(ARG_P, ARG_P, ARG_W), imm(reinterpret_cast<std::intptr_t>(&record3)));
    void* code = c.generate_code();
    ASSERT_NE(code, nullptr);
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(code);
    const std::uintptr_t end = begin + c.get_generated_code_size();

    g_record = {};
    int rdram = 0, context = 0;
    auto fn = reinterpret_cast<void (*)(void*, void*)>(get_label_addr(entry));
    fn(&rdram, &context);
    EXPECT_EQ(g_record.calls, 1);
    EXPECT_EQ(g_record.a, &rdram);
    EXPECT_EQ(g_record.b, reinterpret_cast<std::uintptr_t>(&context));
    EXPECT_EQ(g_record.c, 5u);
    EXPECT_FALSE(g_record.return_address >= begin && g_record.return_address < end)
        << "the target returned into the trampoline instead of its caller";
    EXPECT_EQ(g_record.frame % 16, 0u);
    free_code(code);
}

TEST(JitControlDeathTest, GeneratedCodeIsNotWritable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The volatile access below keeps the store from being optimised away, and the empty pattern
    // matches whatever output the fault leaves.
    Rewritable r(1);
    // The code pages are read+execute; a store into them faults.
    EXPECT_DEATH(*static_cast<volatile std::uint8_t*>(r.code) = 0x90, "");
}

namespace {

// The permissions ("r-xp") of the mapping that holds address, empty when none does.
std::string permissions_at(std::uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t begin = 0, end = 0;
        char permissions[5] = {};
        // The range includes begin and excludes end, as in the maps file. The buffer holds the
        // four permission characters and the terminating zero.
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, permissions) == 3 && address >= begin &&
            address < end)
            return permissions;
    }
    return {};
}

}  // namespace

// Freed code goes back to the code arena: it can no longer run, and freeing it again dies; once
// no code lives in its mapping, the mapping can be given back to the system.
TEST(JitControlDeathTest, FreedCodeIsNoLongerExecutable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* code = nullptr;
    {
        Rewritable r(1);
        code = r.code;
        // Takes the code away from the fixture, whose destructor then frees null, which free_code
        // ignores.
        r.code = nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(code);
    ASSERT_EQ(permissions_at(address).substr(0, 3), "r-x");
    free_code(code);
    // Holds both for pages that stay mapped without execute permission and for pages no longer
    // mapped, where the string is empty.
    EXPECT_EQ(permissions_at(address).find('x'), std::string::npos) << permissions_at(address);
    EXPECT_DEATH(free_code(code), "is not code made by generate_code");
    // Must come after the free, and the check that follows needs the mapping to hold no other live
    // code, so earlier tests in the process must have freed theirs.
    EXPECT_GT(release_free_code_memory(), 0u);
    EXPECT_EQ(permissions_at(address), "");
}
