// Mods assembled at test time, read from their symbol file, recompiled by the live code handle,
// placed and linked as the loader does, and run against host-written game functions.
#include "velkor/mod_code_handle.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mips_fixture.h"
#include "n64velkor/decoder_config.h"
#include "n64velkor/symbol_file.h"
#include "velkor/mod_events.h"
#include "velkor/mod_hooks.h"
#include "velkor/overlays.h"
#include "velkor/recomp.h"

namespace {

namespace ov = velkor::overlays;
using N64Velkor::SymbolContext;
using velkor::mods::LiveRecompilerCodeHandle;

// Assembles small MIPS mods, recompiles them and runs the result against references written in
// C++. LoadedMod does the loader's work in order: register the game, read the symbol file,
// recompile, place the sections in RDRAM, bind imports and resolve game symbols; its call method
// then runs a function by name. The parameterized fixture sets up one event and two hook slots and
// repeats the same checks at two placements. The remaining tests cover refused code, missing game
// functions, indices past the mod, syscall, and hooked game code. Callbacks report through one
// global log, which must be cleared before the calls it is compared with.
constexpr std::uint32_t rdram_size = 0x100000;
constexpr std::uint32_t game_rom = 0x1000;
constexpr std::uint32_t game_vram = 0x80300000;
constexpr std::uint32_t game_mix_offset = 0x20;
constexpr std::uint32_t buffer = 0x80080000; ///< scratch memory the fixtures read and write
// The stack grows down from just below the 1 MiB end of RDRAM at 0x80100000, well above `buffer`
// and the placed sections.
constexpr std::uint32_t stack_top = 0x800FFF00;

// MIPS keeps 32-bit results sign-extended in 64-bit registers, so the references do the same:
// 0xFFFFFFFF becomes -1, not 4294967295.
std::int64_t sext(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::uint64_t reg(std::int64_t v) { return static_cast<std::uint64_t>(v); }
// The references compute on unsigned low words, where overflow wraps as addu and subu do; signed
// overflow would be undefined in C++.
std::uint32_t lo32(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

// The game: one code section with a host-written function, and what the callbacks saw.
void game_mix(std::uint8_t*, velkor_context* ctx) {
    // Registers 4 and 5 are a0 and a1, and register 2 is v0. The differing weights show swapped
    // arguments: (1, 2) gives 9 and (2, 1) gives 15.
    ctx->gpr[2] = reg(sext(lo32(ctx->gpr[4]) * 7 + lo32(ctx->gpr[5])));
}
void import_scale(std::uint8_t*, velkor_context* ctx) { ctx->gpr[2] = reg(sext(lo32(ctx->gpr[4]) * 3)); }
std::vector<std::string> callback_log;
void log_register(const char* what, const velkor_context* ctx, int r) {
    callback_log.push_back(std::string(what) + " " + std::to_string(sext(lo32(ctx->gpr[r]))));
}
void event_callback(std::uint8_t*, velkor_context* ctx) { log_register("event", ctx, 4); }
void entry_hook(std::uint8_t*, velkor_context* ctx) { log_register("entry", ctx, 4); }
// Logs v0 where the entry hook logs a0, so the entry shows that the hook ran after the result was
// computed.
void return_hook(std::uint8_t*, velkor_context* ctx) { log_register("return", ctx, 2); }

std::array<velkor::FuncEntry, 1> game_functions = {{{game_mix, game_mix_offset, 0x40}}};
std::array<velkor::SectionTableEntry, 1> game_sections = {
    {{game_rom, game_vram, 0x1000, 0, game_functions.data(), game_functions.size(), nullptr, 0, 0}}};

void register_game() {
    // The static initializer registers the game's tables once per process, while the overlay state
    // and the decoder are set up again on each call, before a new mod is read.
    static const bool registered = [] {
        ov::register_overlays({game_sections.data(), game_sections.size(), game_sections.size()}, {});
        return true;
    }();
    (void)registered;
    ov::init_overlays();
    velkor::mods::configure_mips_decoder();
}

const mips_fixture::GameSymbol game_mix_symbol{"game_mix", game_rom, game_vram, game_vram + game_mix_offset};

// One mod of the features the recompiler must carry, with a C++ reference for each function.
constexpr const char* feature_mod = R"(
fn switch6
  sltiu $t0, $a0, 6
  beq $t0, $zero, .Ldefault
  sll $t1, $a0, 2
  lui $t2, %hi(jtbl)
  addu $t2, $t2, $t1
  lw $t2, %lo(jtbl)($t2)
  jr $t2
  nop
.Lcase0:
  jr $ra
  addiu $v0, $zero, 11
.Lcase1:
  jr $ra
  addiu $v0, $a1, 7
.Lcase2:
  b .Lend
  sll $v0, $a1, 3
.Lcase3:
  jr $ra
  subu $v0, $a1, $a0
.Lcase4:
  jr $ra
  xor $v0, $a1, $a0
.Lcase5:
  b .Lend
  addiu $v0, $zero, -5
.Ldefault:
  addiu $v0, $zero, 99
.Lend:
  jr $ra
  nop
endfn switch6

fn beql_loop
  addu $v0, $zero, $zero
  addu $t0, $zero, $zero
1:
  addiu $t0, $t0, 1
  slt $t1, $t0, $a0
  beql $t1, $zero, 2f
  addu $v0, $v0, $a1
  b 1b
  addu $v0, $v0, $t0
2:
  jr $ra
  nop
endfn beql_loop

fn bnel_loop
  addu $v0, $zero, $zero
  blez $a0, 2f
  nop
1:
  addiu $a0, $a0, -1
  bnel $a0, $zero, 1b
  addu $v0, $v0, $a1
2:
  jr $ra
  addiu $v0, $v0, 1
endfn bnel_loop

fn dwords
  ld $t0, 0($a0)
  ld $t1, 8($a0)
  dsll32 $t2, $t0, 4
  daddu $t2, $t2, $t1
  ddiv $zero, $t2, $t1
  mflo $t3
  mfhi $t4
  sd $t3, 16($a0)
  sd $t4, 24($a0)
  jr $ra
  dsra32 $v0, $t2, 0
endfn dwords

fn floats
  mtc1 $a0, $f0
  cvt.s.w $f0, $f0
  mtc1 $a1, $f2
  cvt.s.w $f2, $f2
  div.s $f4, $f0, $f2
  round.w.s $f6, $f4
  mfc1 $v0, $f6
  c.lt.s $f0, $f2
  bc1t 1f
  nop
  addiu $v0, $v0, 1000
1:
  jr $ra
  nop
endfn floats

fn unaligned
  lwl $v0, 0($a0)
  lwr $v0, 3($a0)
  swl $v0, 0($a1)
  jr $ra
  swr $v0, 3($a1)
endfn unaligned

fn calls
  addiu $sp, $sp, -24
  sw $ra, 20($sp)
  sw $s0, 16($sp)
  jal add3
  addu $a0, $a0, $a0
  addu $s0, $v0, $zero
  lui $t9, %hi(twice)
  addiu $t9, $t9, %lo(twice)
  jalr $t9
  addu $a0, $s0, $zero
  addu $s0, $v0, $zero
  bgezal $a1, add3
  addu $a0, $s0, $a1
  lw $ra, 20($sp)
  lw $s0, 16($sp)
  jr $ra
  addiu $sp, $sp, 24
endfn calls

fn add3
  jr $ra
  addiu $v0, $a0, 3
endfn add3

fn twice
  jr $ra
  sll $v0, $a0, 1
endfn twice

fn tail
  addiu $a0, $a0, 5
  j twice
  nop
endfn tail

fn call_game
  addiu $sp, $sp, -24
  sw $ra, 20($sp)
  jal game_mix
  addiu $a1, $a1, 1
  lw $ra, 20($sp)
  jr $ra
  addiu $sp, $sp, 24
endfn call_game

fn call_import
  addiu $sp, $sp, -24
  sw $ra, 20($sp)
  jal scale
  nop
  lw $ra, 20($sp)
  jr $ra
  addiu $v0, $v0, 1
endfn call_import

fn fire
  addiu $sp, $sp, -24
  sw $ra, 20($sp)
  jal fired
  addiu $a0, $a0, 2
  lw $ra, 20($sp)
  jr $ra
  nop
endfn fire

fn hooked
  jr $ra
  addiu $v0, $a0, 1
endfn hooked

.section .rodata
jtbl: .word .Lcase0, .Lcase1, .Lcase2, .Lcase3, .Lcase4, .Lcase5
)";

// Nonzero on purpose of the check: the mod's own event 0 must arrive as event 3, so a handle that
// ignored the base would miss the callback.
constexpr std::uint32_t base_event = 3;

// RDRAM, a context, and a mod read, recompiled, placed and linked.
struct LoadedMod {
    std::vector<std::uint8_t> rdram = std::vector<std::uint8_t>(rdram_size);
    velkor_context ctx{};
    SymbolContext context;
    std::unique_ptr<LiveRecompilerCodeHandle> handle;
    // Maps a name to its position in context.functions, which is also the index that the handle's
    // get_function takes.
    std::map<std::string, std::size_t> index_of;

    // Works in the order the steps depend on: the game's sections must be known before the file is
    // read, and the handle must exist before it can be told addresses. Both hook maps go from
    // function index to hook slot.
    LoadedMod(const mips_fixture::ModSource& source, std::uint32_t place_at,
              const velkor::mods::HookSlotMap& entry_hooks = {}, const velkor::mods::HookSlotMap& return_hooks = {}) {
        register_game();
        const mips_fixture::ModFiles files = mips_fixture::build_mod(source);
        EXPECT_EQ(N64Velkor::read_symbol_file(files.syms.data(), files.syms.size(), files.binary.data(),
                                              files.binary.size(), ov::get_code_sections_by_rom(), context),
                  N64Velkor::SymbolFileStatus::ok);
        velkor::mods::prepare_mod_symbol_context(context, files.binary);
        for (std::size_t i = 0; i < context.functions.size(); ++i) index_of[context.functions[i].name] = i;
        handle = std::make_unique<LiveRecompilerCodeHandle>(context, velkor::mods::make_code_mod_abi(base_event),
                                                            entry_hooks, return_hooks, std::vector<std::uint64_t>{},
                                                            false);
        // Code that failed to recompile is neither placed nor linked, and `ctx` is not
        // initialized, so on such an object only good() is of use.
        if (!handle->good()) return;
        place(files.binary, place_at);
        // Index 0 is `scale`, the single entry in feature_source's import list.
        handle->set_imported_function(0, import_scale);
        std::string error;
        // Binds calls to game symbols, such as the jal to game_mix, to the functions registered
        // for the game.
        EXPECT_EQ(handle->resolve_reference_symbols(context, error), velkor::mods::CodeModLoadError::Good) << error;
        velkor::init_context(&ctx);
    }

    // Copies the sections from `at` on (each 16-aligned), fixes their 32-bit words, tells the
    // handle where they went and registers every function under its new vram.
    void place(const std::vector<std::uint8_t>& binary, std::uint32_t at) {
        // The start addresses are collected in a first pass because a word may refer to a section
        // that comes later; the relocation pass needs them complete.
        std::vector<std::uint32_t> placed;
        for (const N64Velkor::SymbolSection& s : context.sections) {
            placed.push_back(at);
            for (std::uint32_t i = 0; i < s.size; ++i) byte(at + i) = binary.at(s.rom + i);
            for (std::uint32_t i = 0; i < s.bss_size; ++i) byte(at + s.size + i) = 0;
            // Rounds up to 16 and leaves a gap of 1024 bytes. A section of 0x234 bytes at
            // 0x80002000 puts the next at 0x80002640, so code that relied on the sections being
            // adjacent would fail.
            at = ((at + s.size + s.bss_size + 15) & ~15u) + 1024;
        }
        for (std::size_t i = 0; i < context.sections.size(); ++i) {
            const N64Velkor::SymbolSection& s = context.sections[i];
            for (const N64Velkor::SymbolReloc& r : s.relocs) {
                // Type 2 is the MIPS 32-bit absolute relocation. Words that refer to the game are
                // skipped, because the game does not move with the mod.
                if (r.type != 2 || r.reference) continue;
                // Adds the distance the target section moved, not that of the section holding the
                // word. If the target goes from 0x80002000 to 0x80041230, a table word 0x80002028
                // grows by 0x3F230 to 0x80041258. Unsigned wrap makes a move to a lower address
                // work as well.
                word(placed[i] + r.address - s.vram) += placed.at(r.target_section) - context.sections[r.target_section].vram;
            }
            // The recompiled code forms addresses from lui and addiu pairs, which this pass leaves
            // alone, so the handle has to know where each section went.
            handle->set_local_section_address(i, placed[i]);
        }
        for (std::size_t i = 0; i < context.functions.size(); ++i) {
            const N64Velkor::SymbolFunction& f = context.functions[i];
            const N64Velkor::SymbolSection& s = context.sections[f.section_index];
            // A call through a register has just an address to go by: `calls` loads the address of
            // `twice` and uses jalr, so the function must be registered where it was placed, not
            // where it was linked.
            ov::add_loaded_function(static_cast<std::int32_t>(f.vram - s.vram + placed[f.section_index]),
                                    std::get<velkor_func_t*>(handle->get_function(i)));
        }
    }

    // RDRAM holds words in host order, so the byte at a big-endian address sits at the index with
    // its low two bits flipped: address 0x80000000 is index 3. The at() call throws for an address
    // outside RDRAM.
    std::uint8_t& byte(std::uint32_t vram) { return rdram.at((vram - 0x80000000u) ^ 3); }
    // Needs no flip because a whole aligned word is already in host order; `vram` must be a
    // multiple of 4 inside RDRAM.
    std::uint32_t& word(std::uint32_t vram) {
        return *reinterpret_cast<std::uint32_t*>(rdram.data() + (vram - 0x80000000u));
    }
    // The word at the lower address is the high half, as ld and sd see it.
    std::uint64_t load64(std::uint32_t vram) { return (std::uint64_t{word(vram)} << 32) | word(vram + 4); }
    void store64(std::uint32_t vram, std::uint64_t v) {
        word(vram) = static_cast<std::uint32_t>(v >> 32);
        word(vram + 4) = static_cast<std::uint32_t>(v);
    }

    /// Runs a function with a0 and a1 and returns v0.
    std::int64_t call(const std::string& name, std::int64_t a0, std::int64_t a1 = 0) {
        ctx.gpr[4] = reg(a0);
        ctx.gpr[5] = reg(a1);
        ctx.gpr[29] = reg(sext(stack_top));
        std::get<velkor_func_t*>(handle->get_function(index_of.at(name)))(rdram.data(), &ctx);
        return static_cast<std::int64_t>(ctx.gpr[2]);
    }
};

mips_fixture::ModSource feature_source() {
    mips_fixture::ModSource source(feature_mod);
    source.imports = {"scale"};
    source.events = {"fired"};
    source.game_symbols = {game_mix_symbol};
    return source;
}

// The same references hold wherever the sections are placed.
class LiveRecompE2E : public testing::TestWithParam<std::uint32_t> {
protected:
    // Events and hooks are process-wide, so each is reset first, then given its count, and only
    // then its callbacks. Slot 0 serves the entry hook and slot 1 the return hook, matching the
    // maps that the test passes.
    void SetUp() override {
        callback_log.clear();
        velkor::mods::reset_events();
        velkor::mods::set_num_events(base_event + 1);
        velkor::mods::register_event_callback(base_event, 0, event_callback);
        velkor::mods::reset_hooks();
        velkor::mods::set_hook_slot_count(2);
        velkor::mods::set_hook_slot_at_return(1, 1);
        velkor::mods::add_hook_callback(0, 0, entry_hook);
        velkor::mods::add_hook_callback(1, 0, return_hook);
    }
    void TearDown() override {
        velkor::mods::reset_events();
        velkor::mods::reset_hooks();
    }
    // The seed is fixed and the fixture is new for each parameter, so both placements run on the
    // same values.
    std::mt19937_64 rng{54};
    // Gives a value from -range to range, both included: small(15) is rng() % 31 minus 15.
    std::int64_t small(int range) { return static_cast<std::int64_t>(rng() % (2 * range + 1)) - range; }
    std::int64_t word_value() { return sext(static_cast<std::uint32_t>(rng())); }
};

TEST_P(LiveRecompE2E, FunctionsMatchTheirReferences) {
    std::unique_ptr<LoadedMod> loaded;
    {
        // Hook slots by function index, known once the file is read.
        const mips_fixture::ModSource source = feature_source();
        // This first load, without hooks, only serves to find the index of `hooked`. The same
        // source is then loaded again with the two maps keyed by that index.
        LoadedMod probe(source, GetParam());
        ASSERT_TRUE(probe.handle->good());
        const std::size_t hooked = probe.index_of.at("hooked");
        loaded = std::make_unique<LoadedMod>(source, GetParam(), velkor::mods::HookSlotMap{{hooked, 0}},
                                             velkor::mods::HookSlotMap{{hooked, 1}});
    }
    LoadedMod& m = *loaded;
    ASSERT_TRUE(m.handle->good());

    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const std::int64_t a = small(1000), b = word_value();

        // Values 0 to 5 go through the jump table, and 6 and 7 take the default branch that
        // returns 99.
        const std::int64_t selector = static_cast<std::int64_t>(rng() % 8);
        const std::int64_t cases[] = {11, sext(lo32(b) + 7), sext(lo32(b) << 3), sext(lo32(b) - lo32(selector)),
                                      sext(lo32(b) ^ lo32(selector)), -5};
        EXPECT_EQ(m.call("switch6", selector, b), selector < 6 ? cases[selector] : 99);

        const std::int64_t n = 1 + static_cast<std::int64_t>(rng() % 20);
        std::uint32_t expected = 0;
        // beql runs its delay slot only when the branch is taken, so `b` is added once, on leaving
        // the loop. For n = 4 the result is 1 + 2 + 3 + b; if the slot ran on each pass, `b` would
        // be added four times.
        for (std::uint32_t t = 1;; ++t) {
            if (!(static_cast<std::int64_t>(t) < n)) {
                expected += lo32(b);
                break;
            }
            expected += t;
        }
        EXPECT_EQ(m.call("beql_loop", n, b), sext(expected));

        const std::int64_t count = small(15);
        expected = 0;
        // The last bnel is not taken and its delay slot is skipped, so a count of 4 adds `b` three
        // times. A count of zero or less leaves at the blez, and the result is 1.
        for (std::int64_t k = count; k > 0;) {
            if (--k == 0) break;
            expected += lo32(b);
        }
        EXPECT_EQ(m.call("bnel_loop", count, b), sext(expected + 1));

        // `y` is odd and below 2^62, hence positive and nonzero, which rules out both division by
        // zero and the overflow of the lowest value divided by -1.
        const std::uint64_t x = rng(), y = (rng() >> 2) | 1;
        m.store64(buffer, x);
        m.store64(buffer + 8, y);
        // dsll32 by 4 shifts by 36. The mod returns the upper half of this sum through dsra32, and
        // divides the sum by `y`.
        const std::uint64_t sum = (x << 36) + y;
        EXPECT_EQ(m.call("dwords", sext(buffer)), static_cast<std::int64_t>(sum) >> 32);
        // The mod stores the quotient from LO at offset 16 and the remainder from HI at offset 24;
        // both truncate toward zero, as in C++.
        EXPECT_EQ(m.load64(buffer + 16), reg(static_cast<std::int64_t>(sum) / static_cast<std::int64_t>(y)));
        EXPECT_EQ(m.load64(buffer + 24), reg(static_cast<std::int64_t>(sum) % static_cast<std::int64_t>(y)));

        std::int64_t divisor = small(1000);
        // A zero divisor would make the quotient infinite or NaN, which has no integer to round
        // to.
        if (divisor == 0) divisor = 7;
        const float fa = static_cast<float>(a), fb = static_cast<float>(divisor);
        // nearbyint in the default mode rounds halves to even, as round.w.s does: 5 / 2 gives 2.
        // Since 5 is not less than 2, the function then adds 1000 and returns 1002.
        const std::int64_t rounded = static_cast<std::int64_t>(std::nearbyint(fa / fb));
        EXPECT_EQ(m.call("floats", a, divisor), fa < fb ? rounded : rounded + 1000);

        // Source and destination take their alignment independently, so over the rounds lwl/lwr
        // and swl/swr meet different splits of a word across two aligned words.
        const std::uint32_t from = buffer + 0x101 + static_cast<std::uint32_t>(rng() % 4);
        const std::uint32_t to = buffer + 0x201 + static_cast<std::uint32_t>(rng() % 4);
        std::uint32_t source_word = 0;
        for (int i = 0; i < 4; ++i) {
            m.byte(from + i) = static_cast<std::uint8_t>(rng());
            source_word = (source_word << 8) | m.byte(from + i);
        }
        // Marks the bytes on either side of the destination; the swl and swr pair must write four
        // bytes and leave these two alone.
        m.byte(to - 1) = 0x5A;
        m.byte(to + 4) = 0xA5;
        EXPECT_EQ(m.call("unaligned", sext(from), sext(to)), sext(source_word));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(m.byte(to + i), static_cast<std::uint8_t>(source_word >> (24 - 8 * i)));
        EXPECT_EQ(m.byte(to - 1), 0x5A);
        EXPECT_EQ(m.byte(to + 4), 0xA5);

        const std::int64_t c = small(5000);
        // Follows the first two calls: the jal's delay slot doubles `a`, add3 adds 3 and `twice`
        // doubles the sum. The bgezal then calls add3 with s0 + c only if `c` is not negative.
        // With a = 10 and c = 4, s0 is 46 and the result 53; with c = -1 it stays 46.
        const std::uint32_t s0 = (lo32(a) * 2 + 3) * 2;
        EXPECT_EQ(m.call("calls", a, c), c >= 0 ? sext(s0 + lo32(c) + 3) : sext(s0));
        // `calls` lowers the stack by 24 and must give it back.
        EXPECT_EQ(m.ctx.gpr[29], reg(sext(stack_top)));

        // `tail` ends in a plain j to another function, which has to act as a call followed by a
        // return.
        EXPECT_EQ(m.call("tail", a), sext((lo32(a) + 5) * 2));
        // The extra 1 comes from the jal's delay slot, which raises a1 before game_mix runs.
        EXPECT_EQ(m.call("call_game", a, b), sext(lo32(a) * 7 + lo32(b) + 1));
        EXPECT_EQ(m.call("call_import", a), sext(lo32(a) * 3 + 1));

        callback_log.clear();
        m.call("fire", a);
        m.call("hooked", b);
        // The event sees a + 2 because the delay slot of its jal runs first. The entry hook sees
        // the argument and the return hook the result, so their order is checked as well as their
        // values.
        EXPECT_EQ(callback_log, (std::vector<std::string>{"event " + std::to_string(a + 2),
                                                          "entry " + std::to_string(b),
                                                          "return " + std::to_string(sext(lo32(b) + 1))}));
    }
}

// The second address differs from the first in both its upper and lower 16 bits, so a %hi or %lo
// half left at its link value gives a wrong address.
INSTANTIATE_TEST_SUITE_P(Placement, LiveRecompE2E, testing::Values(0x80002000u, 0x80041230u),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                             return info.param == 0x80002000u ? "AtItsLinkAddress" : "Elsewhere";
                         });

// A handle is good only when every function recompiled and the code was finished.
struct GoodCase {
    const char* what;
    const char* assembly;
    bool good;
};

TEST(LiveRecompilerCodeHandle, GoodOnlyWhenEveryFunctionAndFinishSucceed) {
    // The failures come from different stages: a branch out of its own function, a stack load that
    // the analysis rejects, an instruction that is not translated, and a jal to g + 4, where no
    // function starts.
    const GoodCase cases[] = {
        {"plain", "fn f\n  jr $ra\n  nop\nendfn f\nfn g\n  j f\n  nop\nendfn g\n", true},
        {"branch below the function", "fn f\n  jr $ra\n  nop\nendfn f\nfn g\n  bnez $a0, f + 4\n  nop\n  jr $ra\n  nop\nendfn g\n",
         false},
        {"failed analysis", "fn f\n  lw $t0, -4($sp)\n  jr $ra\n  nop\nendfn f\n", false},
        {"refused instruction", "fn f\n  sync\n  jr $ra\n  nop\nendfn f\n", false},
        {"call to no function (only finish refuses it)",
         "fn f\n  jal g + 4\n  nop\n  jr $ra\n  nop\nendfn f\nfn g\n  nop\n  jr $ra\n  nop\nendfn g\n", false},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Captures and drops the messages that the failing cases print; what counts is the value
        // of good().
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const LoadedMod m{mips_fixture::ModSource(c.assembly), 0x80002000};
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(m.handle->good(), c.good);
    }
}

TEST(LiveRecompilerCodeHandle, MissingGameFunctionIsErrorTen) {
    register_game();
    mips_fixture::ModSource source("fn f\n  jal absent\n  nop\n  jr $ra\n  nop\nendfn f\n");
    // The symbol lies 0x24 bytes into a ROM section that register_game does not register. The map
    // given to read_symbol_file still gives that section index 5, so the file reads without error.
    source.game_symbols = {{"absent", 0x5000, 0x80500000, 0x80500024}};
    const mips_fixture::ModFiles files = mips_fixture::build_mod(source);
    SymbolContext context;
    ASSERT_EQ(N64Velkor::read_symbol_file(files.syms.data(), files.syms.size(), files.binary.data(), files.binary.size(),
                                          {{0x5000, 5}}, context),
              N64Velkor::SymbolFileStatus::ok);
    velkor::mods::prepare_mod_symbol_context(context, files.binary);
    LiveRecompilerCodeHandle handle(context, velkor::mods::make_code_mod_abi(0), {}, {}, {}, false);
    // Recompiling succeeds without the game function; its absence shows only when the references
    // are resolved.
    ASSERT_TRUE(handle.good());
    std::string error;
    EXPECT_EQ(handle.resolve_reference_symbols(context, error), velkor::mods::CodeModLoadError::InvalidReferenceSymbol);
    // The offset is the symbol's vram minus its section's: 0x80500024 - 0x80500000.
    EXPECT_EQ(error, "section: 5 func offset: 0x24");
}

TEST(LiveRecompilerCodeHandle, AnswersForIndicesPastTheMod) {
    const LoadedMod m{mips_fixture::ModSource("fn f\n  jr $ra\n  nop\nendfn f\n"), 0x80002000};
    ASSERT_TRUE(m.handle->good());
    EXPECT_EQ(m.handle->get_api_version(), 1u);
    EXPECT_EQ(m.handle->get_base_event_index(), base_event);
    // The mod has one function, so index 1 is the first past the end and gives a null pointer.
    EXPECT_EQ(std::get<velkor_func_t*>(m.handle->get_function(1)), nullptr);
    m.handle->set_local_section_address(7, 0x80001000); // ignored
}

TEST(LiveRecompilerCodeHandleDeathTest, SyscallReportsAndEnds) {
    LoadedMod m{mips_fixture::ModSource("fn f\n  syscall\n  jr $ra\n  nop\nendfn f\n"), 0x80002000};
    ASSERT_TRUE(m.handle->good());
    // EXPECT_EXIT runs the call in a child process, so ending it does not end the tests. The
    // syscall is the first instruction, which is why the message names the address where the
    // section starts.
    EXPECT_EXIT(m.call("f", 0), testing::ExitedWithCode(EXIT_FAILURE), "SYSCALL in mod code at 0x80002000");
}

// Hooked game code: a context made from the game's own words, with the program-code flag.
TEST(LiveRecompilerCodeHandle, HookedGameCodeUsesTheRuntimeSections) {
    register_game();
    // Lies beyond the registered game section, which ends at 0x80301000, so the static tables
    // cannot supply this function.
    constexpr std::uint32_t unknown_game_function = 0x80310000;
    mips_fixture::ModSource source(R"(
.space 0x100
fn game_switch
  addiu $sp, $sp, -24
  sw $ra, 20($sp)
  sltiu $t0, $a0, 3
  beq $t0, $zero, 8f
  sll $t1, $a0, 2
  lui $t2, %hi(table)
  addu $t2, $t2, $t1
  lw $t2, %lo(table)($t2)
  jr $t2
  nop
0:
  b 9f
  addiu $a0, $zero, 4
1:
  b 9f
  addiu $a1, $zero, 9
2:
  b 9f
  addiu $a0, $a0, 100
8:
  addiu $a0, $zero, -1
9:
  jal elsewhere
  nop
  lw $ra, 20($sp)
  jr $ra
  addiu $sp, $sp, 24
endfn game_switch
table: .word 0b, 1b, 2b
)");
    // Linked at the game section's own vram, so that addresses in the assembled code match game
    // section 0.
    source.vram = game_vram;
    source.game_symbols = {{"elsewhere", 0x2000, unknown_game_function, unknown_game_function}};
    const mips_fixture::ModFiles files = mips_fixture::build_mod(source);
    SymbolContext context;
    ASSERT_EQ(N64Velkor::read_symbol_file(files.syms.data(), files.syms.size(), files.binary.data(), files.binary.size(),
                                          {{0x2000, 1}}, context),
              N64Velkor::SymbolFileStatus::ok);
    // As the game's code: the words of ROM at game_rom, the table addressed through game
    // section 0, and a bare jal to a vram that no function of the context starts.
    context.code_bytes = files.binary;
    context.keep_game_section_hi_lo = true;
    context.is_program_code = true;
    std::vector<N64Velkor::SymbolReloc> kept;
    // Keeps just the %hi and %lo relocations, types 5 and 6, and turns them toward the game's
    // section 0. The relocation of the jal is dropped, which leaves a call known only by its
    // target address.
    for (N64Velkor::SymbolReloc r : context.sections[0].relocs) {
        if (r.type != 5 && r.type != 6) continue;
        r.reference = true;
        r.target_section = 0;
        kept.push_back(r);
    }
    context.sections[0].relocs = kept;
    // The pair that loads the jump table's address is what must remain.
    ASSERT_EQ(kept.size(), 2u);

    LiveRecompilerCodeHandle handle(context, velkor::mods::make_code_mod_abi(0), {}, {}, {0}, true);
    ASSERT_TRUE(handle.good());
    // Registered after the handle was built, so the call to this address has to be looked up when
    // the code runs.
    ov::add_loaded_function(static_cast<std::int32_t>(unknown_game_function), game_mix);
    // This memory is zero and ends far below the table at 0x80300000 and up, so the switch must
    // get its targets from the code bytes at recompile time, not from a load.
    std::vector<std::uint8_t> rdram(rdram_size);
    velkor_context ctx{};
    velkor::init_context(&ctx);
    // Each value is game_mix of the registers that the case leaves. Case 0 sets a0 to 4, case 1
    // sets a1 to 9, case 2 adds 100 to a0, and the default sets a0 to -1: 48, 16, 734 and 13.
    const std::int64_t expected[] = {4 * 7 + 20, 1 * 7 + 9, 102 * 7 + 20, -1 * 7 + 20};
    for (std::int64_t selector = 0; selector < 4; ++selector) {
        // The fourth round passes 5, which is outside the three-entry table and takes the default
        // path.
        ctx.gpr[4] = reg(selector == 3 ? 5 : selector);
        ctx.gpr[5] = 20;
        ctx.gpr[29] = reg(sext(stack_top));
        std::get<velkor_func_t*>(handle.get_function(0))(rdram.data(), &ctx);
        EXPECT_EQ(static_cast<std::int64_t>(ctx.gpr[2]), expected[selector]) << selector;
    }
}

} // namespace
