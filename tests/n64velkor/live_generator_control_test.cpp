// Control operations, host calls, finishing, linking and trampolines of the live generator.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "live_test_support.h"
#include "velkor/jit/jit.h"

namespace {

using namespace live_test;
using mipsdec::InstrId;

// Operands for a two-register comparison. The destination field stays 0, since a branch writes no
// result.
InstructionFields compare(std::uint32_t rs, std::uint32_t rt) { return r_form(0, rs, rt); }
void emit_addiu(Generator& g, std::uint32_t rt, std::uint32_t rs, std::int16_t imm) {
    g.binary_operation(binary_table.at(InstrId::addiu), i_form(rt, rs, imm));
}

// Five passes of the loop take r4 from 5 to 0 and add 2 to r5 each time, giving 10. The forward
// jump then skips the write of 99, so r6 stays 0.
TEST(LiveGeneratorControl, ForwardAndBackwardLabels) {
    Program program([](LiveGenerator& g) {
        g.place_label("L_80001000");
        emit_addiu(g, 5, 5, 2);
        emit_addiu(g, 4, 4, -1);
        // What is emitted between open_branch and close_branch runs when the condition holds. Here
        // that is the jump back, so the loop ends once r4 equals register 0.
        g.open_branch(branch_table.at(InstrId::bne), compare(4, 0));
        g.jump_to_label("L_80001000"); // backward: the label exists
        g.close_branch();
        g.jump_to_label("L_80001020"); // forward: bound when placed
        emit_addiu(g, 6, 0, 99);
        g.place_label("L_80001020");
    });
    ASSERT_TRUE(program.good());
    Machine m;
    m.ctx.gpr[4] = 5;
    program.run(m);
    EXPECT_EQ(m.ctx.gpr[4], 0u);
    EXPECT_EQ(m.ctx.gpr[5], 10u);
    EXPECT_EQ(m.ctx.gpr[6], 0u);
}

TEST(LiveGeneratorControl, SignedAndUnsignedBranches) {
    // rs goes into r4 and is compared with r5, which holds 7, or with zero for the one-operand
    // branches. The value ~0ull is -1 when read as signed, so bltz is taken and bgtz is not. An
    // unsigned comparison would give the opposite answers.
    struct Case {
        InstrId id;
        std::uint64_t rs;
        bool taken;
    };
    const Case cases[] = {
        {InstrId::bltz, ~0ull, true},  {InstrId::bltz, 0, false},   {InstrId::bgez, 0, true},
        {InstrId::bgtz, ~0ull, false}, {InstrId::blez, 0, true},    {InstrId::beq, 7, true},
        {InstrId::bne, 7, false},      {InstrId::bgezal, 1, true},  {InstrId::blezl, 1, false},
    };
    for (const Case& c : cases) {
        // A fresh program for each case. The guarded write sets r6 to 1 if the branch is taken,
        // and r6 keeps its initial 0 otherwise.
        Program program([&](LiveGenerator& g) {
            g.open_branch(branch_table.at(c.id), compare(4, 5));
            emit_addiu(g, 6, 0, 1);
            g.close_branch();
        });
        ASSERT_TRUE(program.good());
        Machine m;
        m.ctx.gpr[4] = c.rs;
        m.ctx.gpr[5] = 7;
        program.run(m);
        EXPECT_EQ(m.ctx.gpr[6], c.taken ? 1u : 0u) << mipsdec::instr_name(c.id) << " " << c.rs;
    }
}

// Each of these leaves the output not good and empty, even with calls that would be linked.
TEST(LiveGeneratorControl, FailedGenerationGivesAnEmptyOutput) {
    const SymbolContext& context = empty_context();
    // Used as test_inputs returns it, because the syscall case depends on no handler being set
    // there.
    LiveGeneratorInputs without_syscall = test_inputs();
    LiveGeneratorInputs without_hook_runner = test_inputs();
    // Function 0 is given a return hook while there is nothing to run it. That alone must make
    // generation fail, which is why the body of that case is empty.
    without_hook_runner.run_hook = nullptr;
    without_hook_runner.return_hooks[0] = 1;
    struct Case {
        const char* what;
        std::function<void(LiveGenerator&)> body;
        LiveGeneratorInputs inputs;
    };
    const Case cases[] = {
        {"label never placed", [](LiveGenerator& g) { g.jump_to_label("L_80001234"); }, test_inputs()},
        {"two open branches",
         [](LiveGenerator& g) {
             g.open_branch(branch_table.at(InstrId::beq), compare(4, 5));
             g.open_branch(branch_table.at(InstrId::beq), compare(4, 5));
             g.close_branch();
         },
         test_inputs()},
        {"branch never closed", [](LiveGenerator& g) { g.open_branch(branch_table.at(InstrId::beq), compare(4, 5)); },
         test_inputs()},
        {"close without open", [](LiveGenerator& g) { g.close_branch(); }, test_inputs()},
        {"call by name", [](LiveGenerator& g) { g.call_by_name("osGetTime"); }, test_inputs()},
        {"call of a function never begun",
         [&](LiveGenerator& g) { g.call_local_function(context, 1, "func_1"); }, test_inputs()},
        {"syscall without a handler", [](LiveGenerator& g) { g.system_call(0x80001000); }, without_syscall},
        {"return hook without a runner", [](LiveGenerator&) {}, without_hook_runner},
        {"high word operand",
         [](LiveGenerator& g) {
             g.unary_operation({ValueConversion::none, OperandKind::rt, OperandKind::fs_high_word, false, false},
                               compare(0, 5));
         },
         test_inputs()},
        {"relocation on or",
         [](LiveGenerator& g) {
             // A valid or with a LO16 relocation attached. The operands are fine, so the
             // relocation is what the generator has to refuse.
             InstructionFields f = compare(4, 5);
             f.rd = 6;
             f.reloc_type = reloc_mips_lo16;
             g.binary_operation(binary_table.at(InstrId::or_), f);
         },
         test_inputs()},
    };
    for (const Case& c : cases) {
        // Room for two functions, of which function 0 is the one begun. A call to function 1
        // therefore has no code to bind to.
        LiveGenerator generator(2, c.inputs);
        std::ostringstream text;
        generator.begin_function("func_0", 0, text);
        // One import call and one reference call are recorded ahead of the faulty step. The checks
        // on imports and references below would prove little if nothing had been recorded before
        // the failure.
        generator.call_reference_symbol(context, import_section, 3, 0);
        generator.call_reference_symbol(context, 2, 0, 0x40);
        c.body(generator);
        generator.return_from_function(context, 0);
        generator.end_function();
        // A call to a function never begun shows only when finish binds the calls.
        EXPECT_EQ(generator.has_failed(), std::string(c.what) != "call of a function never begun") << c.what;
        // finish is called even after a failure has been noted, and must hand back an output with
        // no code, functions or references.
        LiveGeneratorOutput output;
        generator.finish(output);
        EXPECT_FALSE(output.good) << c.what;
        EXPECT_EQ(output.code, nullptr) << c.what;
        EXPECT_TRUE(output.functions.empty()) << c.what;
        EXPECT_EQ(output.num_references(), 0u) << c.what;
        EXPECT_TRUE(output.imports.empty()) << c.what;
    }
}

// A two-function mod whose functions each dispatch through a jump table in the mod's section.
struct JumpTableMod {
    SymbolContext context;
    // Members are initialized in declaration order, and program's constructor reads the context,
    // this array and the tables, so program must stay last. The inputs keep a pointer to this
    // array, so the object must stay in place while its code runs.
    std::int32_t section_addresses[1] = {static_cast<std::int32_t>(0x80004000)};
    JumpTable tables[2];
    Program program;

    // Static, so it can be called while program is still being constructed, and by tests that
    // supply their own section addresses.
    static LiveGeneratorInputs inputs(const std::int32_t* sections) {
        LiveGeneratorInputs in = test_inputs();
        in.switch_error = &switch_error;
        in.section_addresses = sections;
        return in;
    }

    JumpTableMod()
        : context(make_context()), tables{make_table(0), make_table(1)},
          program({body(0), body(1)}, inputs(section_addresses)) {}

    // One relocatable section from 0x80001000 to 0x80001400. It covers both tables, the second of
    // which occupies 0x80001200 to 0x80001207.
    static SymbolContext make_context() {
        SymbolContext c;
        SymbolSection section;
        section.vram = 0x80001000;
        section.size = 0x400;
        section.relocatable = true;
        c.sections.push_back(section);
        return c;
    }
    // Everything belonging to function 1 lies 0x100 above its counterpart in function 0: table at
    // 0x80001200, jr at 0x80001110, entries 0x80001120 and 0x80001130. Labels and tables therefore
    // differ between the functions, and a mix-up shows in the result.
    static JumpTable make_table(std::uint32_t function) {
        JumpTable t;
        t.vram = 0x80001100 + 0x100 * function;
        t.jr_vram = 0x80001010 + 0x100 * function;
        t.entries = {0x80001020 + 0x100 * function, 0x80001030 + 0x100 * function};
        return t;
    }
    // Emits a dispatch on r4, which holds the run-time address of the chosen table entry, not an
    // index. Each target writes its own number to r5, so function 1 with entry 1 gives 10 + 1 + 1
    // = 12.
    std::function<void(LiveGenerator&)> body(std::uint32_t function) {
        return [this, function](LiveGenerator& g) {
            const JumpTable& t = tables[function];
            g.begin_jump_table(context, t, 4);
            for (std::size_t i = 0; i < t.entries.size(); ++i) g.jump_table_case(i, fmt::format("L_{:08X}", t.entries[i]));
            g.jump_table_miss(t.jr_vram, t.vram);
            g.end_jump_table();
            for (std::size_t i = 0; i < t.entries.size(); ++i) {
                g.place_label(fmt::format("L_{:08X}", t.entries[i]));
                emit_addiu(g, 5, 0, static_cast<std::int16_t>(10 * function + i + 1));
                // Without this return the code of the first target would run on into the second
                // and overwrite r5.
                g.return_from_function(empty_context(), function);
            }
        };
    }
    // The run-time address of entry i of function f's table (section moved to 0x80004000).
    std::uint64_t entry(std::uint32_t f, std::int64_t i) const {
        // For f = 1 and i = 1 this is 0x80004000 + 0x200 + 4 = 0x80004204. The index is signed so
        // that a test can point just before the table: f = 0 and i = -1 gives 0x800040FC. The sum
        // is cut to 32 bits and sign-extended, as a MIPS register holds an address.
        return sext32(static_cast<std::uint32_t>(0x80004000 + (tables[f].vram - 0x80001000) + 4 * i));
    }
};

TEST(LiveGeneratorControl, JumpTablesDispatchThroughTheSectionAddress) {
    JumpTableMod mod;
    ASSERT_TRUE(mod.program.good());
    // Names are kept for the report of an out-of-range index. A program without jump tables has
    // none, as the last check of this test shows.
    EXPECT_EQ(mod.program.output.function_names.size(), 2u);
    EXPECT_EQ(mod.program.output.jump_tables.size(), 2u);
    for (std::uint32_t f = 0; f < 2; ++f) {
        for (std::int64_t i = 0; i < 2; ++i) {
            Machine m;
            m.ctx.gpr[4] = mod.entry(f, i);
            mod.program.run(m, f);
            EXPECT_EQ(m.ctx.gpr[5], 10 * f + i + 1);
        }
    }
    const Program no_tables([](LiveGenerator&) {});
    EXPECT_TRUE(no_tables.output.function_names.empty());
}

TEST(LiveGeneratorControl, JumpTableTargetNeverPlacedFails) {
    JumpTable table = JumpTableMod::make_table(0);
    const SymbolContext context = JumpTableMod::make_context();
    // This program is never run, so the section address has no effect on the result.
    const std::int32_t sections[1] = {0};
    // The table has entries 0x80001020 and 0x80001030, but a label is placed for the first alone.
    // The second entry has no code to point to, so the output must not be good.
    Program program([&](LiveGenerator& g) {
        g.begin_jump_table(context, table, 4);
        g.place_label("L_80001020");
    }, JumpTableMod::inputs(sections));
    EXPECT_FALSE(program.good());
}

// EXPECT_EXIT matches its message against the child's stderr, so stdout is pointed there for a
// report written to either stream. Call this inside a death test statement: the redirection is not
// undone.
void run_with_stdout_on_stderr(const JumpTableMod& mod, std::uint64_t r4) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    Machine m;
    m.ctx.gpr[4] = r4;
    mod.program.run(m, 0);
}

// The valid entries are at 0x80004100 and 0x80004104. The two runs use the addresses just outside
// them, 0x800040FC and 0x80004108, to cover both bounds. The message gives the addresses from the
// symbol context, not the ones after the section moved.
TEST(LiveGeneratorControlDeathTest, JumpTableIndexOutOfRangeReportsTheFunction) {
    JumpTableMod mod;
    ASSERT_TRUE(mod.program.good());
    const char* message = "Switch-case out of bounds in func_0 at 0x80001010 for jump table at 0x80001100";
    EXPECT_EXIT(run_with_stdout_on_stderr(mod, mod.entry(0, -1)), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(run_with_stdout_on_stderr(mod, mod.entry(0, 2)), testing::ExitedWithCode(1), message);
}

TEST(LiveGeneratorControl, HooksRunAtEntryAndBeforeEveryReturn) {
    // The hook maps are keyed by function index, and the values 7 and 9 are the hook numbers that
    // appear in the log. Function 1 has no hooks, so its call adds no line.
    LiveGeneratorInputs inputs = test_inputs();
    inputs.entry_hooks[0] = 7;
    inputs.return_hooks[0] = 9;
    const SymbolContext& context = empty_context();
    Program program({[&](LiveGenerator& g) {
                         emit_addiu(g, 2, 0, 5);
                         g.open_branch(branch_table.at(InstrId::beq), compare(4, 0));
                         // A tail call is a call followed by a return, and the return hook has to
                         // run between the two. With r4 = 0 it sees r2 = 77 from function 1. With
                         // r4 = 1 the branch is skipped and the hook at the end of the body sees
                         // 6.
                         g.announce_tail_call(context);
                         g.call_local_function(context, 1, "func_1");
                         g.return_from_function(context, 0);
                         g.close_branch();
                         emit_addiu(g, 2, 0, 6);
                     },
                     [](LiveGenerator& g) { emit_addiu(g, 2, 0, 77); }},
                    inputs);
    ASSERT_TRUE(program.good());
    for (std::uint64_t r4 : {0, 1}) {
        // The log is shared by the tests and by both passes, so it is emptied before each run.
        host_log().calls.clear();
        Machine m;
        m.ctx.gpr[4] = r4;
        program.run(m);
        const std::vector<std::string> expected = {"hook 7 r2=0", r4 == 0 ? "hook 9 r2=77" : "hook 9 r2=6"};
        EXPECT_EQ(host_log().calls, expected);
    }
}

// Logs the address it is asked for and returns a function that adds 1 to r2. The final r2 thus
// counts how many looked-up functions were really called, not just looked up.
velkor_func_t* lookup(std::int32_t vram) {
    host_log().calls.push_back(fmt::format("lookup {:08X}", static_cast<std::uint32_t>(vram)));
    return [](std::uint8_t*, velkor_context* ctx) { ctx->gpr[2] += 1; };
}

TEST(LiveGeneratorControl, HostCallsReceiveTheirArguments) {
    LiveGeneratorInputs inputs = test_inputs();
    inputs.base_event_index = 40;
    inputs.get_function = &lookup;
    // The write to rdram shows that the handler receives the machine's own memory, and the logged
    // r4 shows the same for the context.
    inputs.system_call_handler = [](std::uint8_t* rdram, velkor_context* ctx, std::uint32_t vram) {
        host_log().calls.push_back(fmt::format("syscall {:08X} r4={}", vram, ctx->gpr[4]));
        rdram[0] = 0x5A;
    };
    Program program(
        [](LiveGenerator& g) {
            // The calls are emitted in the order of the expected log, so a call that is moved,
            // dropped or doubled shows up there.
            g.trigger_mod_event(2);
            g.write_cop0_status(4);
            g.read_cop0_status(5);
            g.call_by_lookup(0x80245000);
            g.call_by_register(6);
            g.system_call(0x80001004);
            g.breakpoint(0x80001008);
            g.pause_thread();
        },
        inputs);
    ASSERT_TRUE(program.good());
    host_log().calls.clear();
    Machine m;
    // Sign-extended, 0x84000001 becomes 0xFFFFFFFF84000001, the decimal number expected in the
    // syscall line. The status register keeps the low 32 bits, and reading it back into r5 extends
    // the sign again.
    m.ctx.gpr[4] = sext32(0x84000001);
    // The upper half is deliberately not a sign extension. A call by register must use the low 32
    // bits, so the lookup is for 80246000.
    m.ctx.gpr[6] = 0x1234567880246000;
    program.run(m);
    const std::vector<std::string> expected = {"event",          "status_write",   "status_read",
                                               "lookup 80245000", "lookup 80246000", "syscall 80001004 r4=18446744071629176833",
                                               "break",          "idle"};
    EXPECT_EQ(host_log().calls, expected);
    EXPECT_EQ(m.ctx.status, 0x84000001u);
    EXPECT_EQ(m.ctx.gpr[5], sext32(0x84000001));
    EXPECT_EQ(m.ctx.gpr[2], 2u);
    EXPECT_EQ(m.rdram[0], 0x5A);
    EXPECT_EQ(host_log().last_value, 0x80001008u);

    // In the first run breakpoint overwrote last_value after the event had set it. A program with
    // the event alone lets the index be checked: base 40 plus event 2 is 42.
    Program event([](LiveGenerator& g) { g.trigger_mod_event(2); }, inputs);
    event.run(m);
    EXPECT_EQ(host_log().last_value, 42u);
}

TEST(LiveGeneratorControl, EntryZeroesTheConditionHiAndLo) {
    // Function 1 sets hi, lo and the condition, then calls function 0, which sees them cleared.
    InstructionFields from_r4, compare_f0;
    // The source of both moves is r4, which holds 0x77, so a value left over in hi or lo would be
    // seen as nonzero.
    from_r4.rs = 4;
    Program program({[](LiveGenerator& g) { emit_observation(g); },
                     [&](LiveGenerator& g) {
                         g.unary_operation(unary_table.at(InstrId::mthi), from_r4);
                         g.unary_operation(unary_table.at(InstrId::mtlo), from_r4);
                         // compare_f0 keeps its default fields. The comparison is there to leave
                         // the condition set in the caller just before the call.
                         g.binary_operation(binary_table.at(InstrId::c_eq_s), compare_f0);
                         g.call_local_function(empty_context(), 0, "func_0");
                     }});
    ASSERT_TRUE(program.good());
    Machine m;
    m.ctx.gpr[4] = 0x77;
    m.ctx.gpr[28] = 0x55;
    // Starts at function 1, the caller. Starting at function 0 would skip the part that sets the
    // three values, and the checks would pass without testing anything.
    program.run(m, 1);
    EXPECT_EQ(m.ctx.gpr[28], 0x55u); // condition clear: the guarded ori did not run
    EXPECT_EQ(m.ctx.gpr[30], 0u);
    EXPECT_EQ(m.ctx.gpr[31], 0u);
}

// A global counter, since an import is a plain function pointer and cannot carry state of its own.
int calls_of_import = 0;
void count_import(std::uint8_t*, velkor_context* ctx) {
    ++calls_of_import;
    ctx->gpr[2] += 10;
}
// Two targets that differ in what they leave in r3, which tells the test which of them the
// reference call reached.
void first_game_function(std::uint8_t*, velkor_context* ctx) { ctx->gpr[3] = 1; }
void second_game_function(std::uint8_t*, velkor_context* ctx) { ctx->gpr[3] = 2; }

TEST(LiveGeneratorOutput, ImportsAndReferencesAreSetAfterGeneration) {
    const SymbolContext& context = empty_context();
    // Three function slots, of which 0 and 2 are begun. The output still has three entries, with
    // null at index 1, so functions keep their own indices.
    LiveGenerator generator(3, test_inputs());
    std::ostringstream text;
    generator.begin_function("func_0", 0, text);
    for (int i = 0; i < 3; ++i) generator.call_reference_symbol(context, import_section, 3, 0);
    generator.call_reference_symbol(context, 5, 0, 0x120);
    generator.return_from_function(context, 0);
    generator.end_function();
    generator.begin_function("func_2", 2, text);
    generator.return_from_function(context, 2);
    generator.end_function();
    LiveGeneratorOutput output;
    generator.finish(output);
    ASSERT_TRUE(output.good);
    EXPECT_NE(output.code, nullptr);
    EXPECT_GT(output.code_size, 0u);
    ASSERT_EQ(output.functions.size(), 3u);
    EXPECT_NE(output.functions[0], nullptr);
    EXPECT_EQ(output.functions[1], nullptr); // never begun
    EXPECT_NE(output.functions[2], nullptr);
    // One entry is stored per call site, so three calls of import 3 give three entries under the
    // same key.
    EXPECT_EQ(output.imports.count(3), 3u);
    ASSERT_EQ(output.num_references(), 1u);
    // A reference packs its section into the low 32 bits and its offset into the high 32 bits:
    // section 5, offset 0x120.
    EXPECT_EQ(output.get_reference(0), 5u | (std::uint64_t{0x120} << 32));

    calls_of_import = 0;
    // One call has to bind all three call sites of import 3. A site left out would end the process
    // when reached, and the counter would not get to 3.
    output.set_import(3, &count_import);
    output.set_import(99, &count_import); // no call uses it
    // The index here counts the recorded references, from 0 to num_references() - 1. It is not the
    // section number 5.
    output.set_reference(0, &first_game_function);
    Machine m;
    output.functions[0](m.rdram.data(), &m.ctx);
    EXPECT_EQ(calls_of_import, 3);
    EXPECT_EQ(m.ctx.gpr[2], 30u);
    EXPECT_EQ(m.ctx.gpr[3], 1u);
    // Binding again after the code has run takes effect on the next run, with no new generation.
    output.set_reference(0, &second_game_function);
    output.functions[0](m.rdram.data(), &m.ctx);
    EXPECT_EQ(m.ctx.gpr[3], 2u);

    // The moved-to object takes over the code together with its bindings, and the source is left
    // empty and not good. Calls go through moved from here on. Its run adds three import calls to
    // the six already counted, which makes 9.
    LiveGeneratorOutput moved(std::move(output));
    EXPECT_TRUE(moved.good);
    EXPECT_FALSE(output.good);
    EXPECT_EQ(output.code, nullptr);
    EXPECT_TRUE(output.functions.empty());
    moved.functions[0](m.rdram.data(), &m.ctx);
    EXPECT_EQ(calls_of_import, 9);
}

TEST(LiveGeneratorOutputDeathTest, ImportNeverSetReportsTheUnresolvedCall) {
    // The import is left unbound on purpose. Generation still succeeds, because imports are bound
    // later, and the failure appears when the call runs. It is the program's single call, hence
    // slot 0 in the message.
    Program program([](LiveGenerator& g) { g.call_reference_symbol(empty_context(), import_section, 1, 0); });
    ASSERT_TRUE(program.good());
    Machine m;
    EXPECT_DEATH(program.run(m), "jit: call through unresolved call slot 0");
}

// Holds what the last trampoline call received. It is global because the target is a plain
// function with no other way to report back to the test.
struct TrampolineCall {
    std::uint8_t* rdram = nullptr;
    velkor_context* ctx = nullptr;
    std::uint64_t constant = 0;
} trampoline_call;

void trampoline_target(std::uint8_t* rdram, velkor_context* ctx, std::uint64_t constant) {
    trampoline_call = {rdram, ctx, constant};
    ctx->gpr[2] = 100;
}

TEST(LiveGeneratorOutput, TrampolinePassesItsConstantAndReturnsToTheCaller) {
    // The entry is called with the usual two arguments, and the trampoline supplies 5 as the third
    // one that the target expects.
    Trampoline trampoline = make_trampoline(&trampoline_target, 5);
    ASSERT_NE(trampoline.entry, nullptr);
    Machine m;
    trampoline.entry(m.rdram.data(), &m.ctx);
    EXPECT_EQ(trampoline_call.rdram, m.rdram.data());
    EXPECT_EQ(trampoline_call.ctx, &m.ctx);
    EXPECT_EQ(trampoline_call.constant, 5u);

    // Called from generated code, which goes on after it.
    Program program([](LiveGenerator& g) {
        g.call_reference_symbol(empty_context(), import_section, 0, 0);
        // Runs after the trampoline has returned: the target sets r2 to 100 and this makes it 101.
        // A trampoline that did not come back to its caller would leave 100 at best.
        emit_addiu(g, 2, 2, 1);
    });
    ASSERT_TRUE(program.good());
    program.output.set_import(0, trampoline.entry);
    // Cleared so that the 5 recorded by the direct call above cannot satisfy the check after the
    // second call.
    trampoline_call = {};
    program.run(m);
    EXPECT_EQ(trampoline_call.constant, 5u);
    EXPECT_EQ(m.ctx.gpr[2], 101u);
    // Released after the program's last run, because its import slot still holds the trampoline's
    // entry. Running the program again from here would jump to memory that has been given up.
    trampoline.release();
    EXPECT_EQ(trampoline.code, nullptr);
    EXPECT_EQ(trampoline.entry, nullptr);
}

} // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Caps the address space at what the process holds now: the next mapping fails.
void cap_address_space() {
    // The first field of statm is the total size of the address space in pages. Exit code 3 marks
    // a failure of this setup, distinct from the 0 and 1 with which the test reports its result.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!statm || std::fscanf(statm, "%lu", &pages) != 1) std::_Exit(3);
    std::fclose(statm);
    const rlim_t size = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    // The hard limit is lowered along with the soft one, so an ordinary process cannot raise it
    // again. Call this in a child process.
    const rlimit limit{size, size};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
}

// Without executable memory the output is not good and holds no code; a trampoline has no entry.
TEST(LiveGeneratorOutputDeathTest, NoExecutableMemoryIsNotSuccess) {
    // The statement runs in a child, so the cap does not reach the other tests. Order matters
    // inside it: room for the function list is reserved and free code pages are given back before
    // the cap, so that what fails afterwards is the mapping of new code memory. The child leaves
    // through _Exit, with 0 if both the output and the trampoline report failure.
    EXPECT_EXIT(
        {
            LiveGenerator generator(1, test_inputs());
            std::ostringstream text;
            generator.begin_function("func_0", 0, text);
            generator.return_from_function(empty_context(), 0);
            generator.end_function();
            LiveGeneratorOutput output;
            output.functions.reserve(4);
            velkor::jit::release_free_code_memory();  // the arena's pages of earlier tests
            cap_address_space();
            generator.finish(output);
            const Trampoline trampoline = make_trampoline(&trampoline_target, 5);
            std::_Exit(!output.good && !output.code && output.functions.empty() && !trampoline.entry ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
#endif

// lui, addiu, lw and sw with HI16/LO16 relocations against mod and game sections; the mod's
// section addresses are read each time the code runs.
TEST(LiveGeneratorControl, RelocatedAddressesPairTheirHalves) {
    // The target is 0x80007000 + 0x1F10 = 0x80008F10. Its low half is negative as a signed 16-bit
    // number, so the high half must be rounded up to 0x8001. The pair then adds up as 0x80010000 -
    // 0x70F0 = 0x80008F10.
    std::int32_t mod_sections[1] = {static_cast<std::int32_t>(0x80007000)};
    // The reference relocation below names section 1 at offset 0x20, which gives 0x80002020.
    // Section 0 is at address 0, so taking the wrong entry would store somewhere else.
    const std::int32_t game_sections[2] = {0, static_cast<std::int32_t>(0x80002000)};
    LiveGeneratorInputs inputs = test_inputs();
    inputs.section_addresses = mod_sections;
    inputs.reference_section_addresses = game_sections;
    // Attaches a relocation to fields whose immediate is 0, so the address has to come from the
    // section and offset alone.
    auto relocated = [](InstructionFields f, std::uint8_t type, bool reference, std::uint32_t section,
                        std::uint32_t offset) {
        f.reloc_type = type;
        f.reloc_is_reference = reference;
        f.reloc_section = section;
        f.reloc_offset = offset;
        return f;
    };
    Program program(
        [&](LiveGenerator& g) {
            g.unary_operation(unary_table.at(InstrId::lui), relocated(i_form(4, 0, 0), reloc_mips_hi16, false, 0, 0x1F10));
            g.binary_operation(binary_table.at(InstrId::lw), relocated(i_form(5, 4, 0), reloc_mips_lo16, false, 0, 0x1F10));
            g.binary_operation(binary_table.at(InstrId::addiu),
                               relocated(i_form(7, 4, 0), reloc_mips_lo16, false, 0, 0x1F10));
            g.unary_operation(unary_table.at(InstrId::lui), relocated(i_form(6, 0, 0), reloc_mips_hi16, true, 1, 0x20));
            // Stores the word loaded by the lw above through the game section address. The check
            // on 0x80002020 thus covers both the load and the store.
            g.store_operation(store_table.at(InstrId::sw), relocated(i_form(5, 6, 0), reloc_mips_lo16, true, 1, 0x20));
        },
        inputs);
    ASSERT_TRUE(program.good());
    Machine m;
    m.store(0x80008F10, 4, 0xCAFEF00D);
    program.run(m);
    EXPECT_EQ(m.ctx.gpr[4], sext32(0x80010000)); // the low half 0x8F10 is negative
    EXPECT_EQ(m.ctx.gpr[5], sext32(0xCAFEF00D));
    EXPECT_EQ(m.ctx.gpr[7], sext32(0x80008F10));
    EXPECT_EQ(m.load(0x80002020, 4), 0xCAFEF00Du);

    // The same code runs again without being regenerated. It must pick up the new section address:
    // 0x80007100 + 0x1F10 = 0x80009010.
    mod_sections[0] = static_cast<std::int32_t>(0x80007100);
    program.run(m);
    EXPECT_EQ(m.ctx.gpr[7], sext32(0x80009010));
}

// The table's run-time address: its vram in a fixed section, or the section address picked
// directly or through the section index table.
TEST(LiveGeneratorControl, JumpTableAddressForms) {
    struct Case {
        const char* what;
        bool relocatable;
        std::vector<std::uint64_t> section_index_table;
        std::uint32_t runtime_table; // where the code finds the table
    };
    // The table lies 0x100 into its section. That gives 0x80001100 at its own vram, 0x80004100
    // through sections[0] and 0x80005100 when the index table leads to sections[1].
    const Case cases[] = {
        {"fixed section", false, {}, 0x80001100},
        {"relocatable section", true, {}, 0x80004100},
        {"through the index table", true, {0x70001}, 0x80005100},
    };
    const std::int32_t sections[2] = {static_cast<std::int32_t>(0x80004000), static_cast<std::int32_t>(0x80005000)};
    for (const Case& c : cases) {
        SymbolContext context = JumpTableMod::make_context();
        context.sections[0].relocatable = c.relocatable;
        const JumpTable table = JumpTableMod::make_table(0);
        LiveGeneratorInputs inputs = JumpTableMod::inputs(sections);
        inputs.section_index_table = c.section_index_table;
        Program program([&](LiveGenerator& g) {
            // The dispatch comes from begin_jump_table alone: no case, miss or end call follows,
            // and control still reaches the labels placed afterwards.
            g.begin_jump_table(context, table, 4);
            for (std::size_t i = 0; i < table.entries.size(); ++i) {
                g.place_label(fmt::format("L_{:08X}", table.entries[i]));
                emit_addiu(g, 5, 0, static_cast<std::int16_t>(i + 1));
                g.return_from_function(empty_context(), 0);
            }
        }, inputs);
        ASSERT_TRUE(program.good()) << c.what;
        Machine m;
        // Four bytes past the start of the table is entry 1, whose target writes 2. If the code
        // assumed another table address, this register value would not fall on that entry.
        m.ctx.gpr[4] = sext32(c.runtime_table + 4);
        program.run(m);
        EXPECT_EQ(m.ctx.gpr[5], 2u) << c.what;
    }
}
