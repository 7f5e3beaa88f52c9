/*
 * Runs a game function on simulated console memory and registers and reports what it did beyond
 * its contract. Contexts start with a recognisable sentinel in nearly every register; the harness
 * fills in arguments, takes a snapshot of memory and registers, calls the function and compares
 * the state afterwards. Fakes put at game addresses record their calls both in their own list and
 * in one shared log, which the harness clears before each call. The checked memory size, the log
 * and the table of indirect fakes are shared by the whole program, so tests using them must not
 * overlap.
 */
#include "game_test_kit.h"
#include "velkor/overlays.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace gvda::testing {

namespace {

// The registers that a callee must hand back unchanged under the MIPS calling convention,
// including sp and the return address.
constexpr int preserved_gprs[] = {reg::s0, reg::s1, reg::s2, reg::s3, reg::s4, reg::s5,
                                  reg::s6, reg::s7, reg::gp, reg::sp, reg::fp, reg::ra};

// Builds the word from single bytes, highest first, so it also works at addresses that are not a
// multiple of 4.
uint32_t read_word(const uint8_t* rdram, uint32_t vram) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        value = (value << 8) | rdram[Rdram::offset_of(vram + i)];
    }
    return value;
}

std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

// Having an Rdram alive is what turns on the checks of the memory helpers; the destructor turns
// them off by setting the size to 0.
Rdram::Rdram() : bytes_(rdram_size, 0) { set_checked_rdram_size(rdram_size); }

Rdram::~Rdram() { set_checked_rdram_size(0); }

// Address 0x80000001 gives offset 2 and 0x80000004 gives 7. An address below 0x80000000 wraps to a
// huge offset, which the at() calls in the accessors turn into an exception.
size_t Rdram::offset_of(uint32_t vram) {
    const uint32_t physical = vram - 0x80000000u;
    const size_t word = physical & ~3u;
    return word + (3 - (physical & 3)); // the console's big-endian byte in a host word
}

void Rdram::write(uint32_t vram, std::span<const uint8_t> image) {
    for (size_t i = 0; i < image.size(); ++i) {
        bytes_.at(offset_of(vram + static_cast<uint32_t>(i))) = image[i];
    }
}

void Rdram::write_words(uint32_t vram, std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> image;
    for (uint32_t w : words) {
        image.insert(image.end(), {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
                                   static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)});
    }
    write(vram, image);
}

void Rdram::write_f32(uint32_t vram, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    write_words(vram, {bits});
}

void Rdram::write_f64(uint32_t vram, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // The upper half goes to the lower address, as in the console's doubles.
    write_words(vram, {static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)});
}

std::vector<uint8_t> Rdram::read(uint32_t vram, size_t count) const {
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = bytes_.at(offset_of(vram + static_cast<uint32_t>(i)));
    }
    return out;
}

uint32_t Rdram::word(uint32_t vram) const { return read_word(bytes_.data(), vram); }

uint16_t Rdram::half(uint32_t vram) const {
    return static_cast<uint16_t>((bytes_.at(offset_of(vram)) << 8) | bytes_.at(offset_of(vram + 1)));
}

float Rdram::f32(uint32_t vram) const {
    const uint32_t bits = word(vram);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

namespace {

// An even float slot with the sentinels of its register and of the odd one above it.
uint64_t fpr_slot_sentinel(int slot) {
    // For slot 12 the lower half holds the sentinel of register 12 and the upper half that of 13.
    return (static_cast<uint64_t>(Context::float_sentinel(slot + 1)) << 32) | Context::float_sentinel(slot);
}

} // namespace

std::string gpr_name(int reg) {
    static const char* const names[32] = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                                          "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                                          "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra"};
    return reg >= 0 && reg < 32 ? names[reg] : "r" + std::to_string(reg);
}

std::string fpr_name(int reg) { return "f" + std::to_string(reg); }

Context::Context() {
    velkor::init_context(&ctx_);
    // Starts at 1 because register zero has to read as 0.
    for (int r = 1; r < 32; ++r) {
        ctx_.gpr[r] = sentinel(r);
    }
    // This replaces the sentinel just written, since the function under test needs a usable stack.
    ctx_.gpr[reg::sp] = velkor::sign_extend(stack_top);
    for (int f = 0; f < 32; f += 2) {
        ctx_.fpr[f] = fpr_slot_sentinel(f);
    }
    // 32 and 33 are simply the next numbers after the general registers, which gives these two
    // sentinels of their own.
    ctx_.hi = sentinel(32);
    ctx_.lo = sentinel(33);
}

// Register 2 gives 0xFFFFFFFFA5A50002. Bit 31 is set and the upper half is all ones, so the value
// has the form of a properly sign-extended word.
uint64_t Context::sentinel(int reg) { return 0xFFFFFFFFA5A50000ull | static_cast<uint64_t>(reg); }

// Even: 0x7FE5E0rr, a quiet NaN; odd: 0x7FFE5Err, a quiet NaN as a single and, as the
// upper word of a double, a quiet NaN too.
uint32_t Context::float_sentinel(int reg) {
    return (reg & 1 ? 0x7FFE5E00u : 0x7FE5E000u) | static_cast<uint32_t>(reg);
}

const Call& CallList::at(size_t i) const {
    if (i < calls_.size()) {
        return calls_[i];
    }
    // A read past the end adds a test failure but still returns a valid, zeroed record, so the
    // test can go on.
    static const Call none{};
    ADD_FAILURE() << "call " << i << " was read but only " << calls_.size() << " call"
                  << (calls_.size() == 1 ? " was" : "s were") << " recorded";
    return none;
}

CallList& call_log() {
    static CallList log;
    return log;
}

// Takes the arguments as they stand at the moment of the call, so it must run before anything
// changes the registers.
Call record_call(fn::Id callee, uint8_t* rdram, const velkor_context* ctx, uint32_t vram) {
    Call call{};
    call.callee = callee;
    call.vram = vram;
    for (int i = 0; i < 4; ++i) {
        call.a[i] = static_cast<uint32_t>(ctx->gpr[reg::a0 + i]);
    }
    call.sp = static_cast<uint32_t>(ctx->gpr[reg::sp]);
    for (uint32_t i = 0; i < call.stack.size(); ++i) {
        // The first 16 bytes above sp belong to the four register arguments; stack arguments
        // follow them.
        call.stack[i] = read_word(rdram, call.sp + 16 + 4 * i);
    }
    call.f12 = velkor::get_f32(ctx, 12);
    call.f14 = velkor::get_f32(ctx, 14);
    call_log().push_back(call);
    return call;
}

// Values go to a0, a1 and onward in order. The bits set here keep call() from overwriting these
// registers with sentinels, and they last for one call only.
Harness& Harness::args(std::initializer_list<uint32_t> a) {
    int r = reg::a0;
    for (uint32_t value : a) {
        given_gprs_ |= 1u << r;
        ctx->gpr[r++] = velkor::sign_extend(value);
    }
    return *this;
}

Harness& Harness::float_args(float f12, float f14) {
    velkor::set_f32(ctx.get(), 12, f12);
    velkor::set_f32(ctx.get(), 14, f14);
    given_fpr_slots_ |= (1u << 12) | (1u << 14);
    return *this;
}

Harness& Harness::sets(std::initializer_list<int> gprs) {
    sets_.insert(sets_.end(), gprs);
    return *this;
}

Harness& Harness::sets_float(std::initializer_list<int> fprs) {
    sets_float_.insert(sets_float_.end(), fprs);
    return *this;
}

namespace {

// Compares the exact bits, so a function that really returned the sentinel's value would be
// reported as not having set the register.
void report_unset(const velkor_context* ctx, std::span<const int> gprs, std::span<const int> fprs) {
    for (int r : gprs) {
        if (ctx->gpr[r] == Context::sentinel(r)) {
            ADD_FAILURE() << gpr_name(r) << " was expected to be set but still holds its sentinel "
                          << hex(Context::sentinel(r));
        }
    }
    for (int f : fprs) {
        if (get_fpr_bits(ctx, f) == Context::float_sentinel(f)) {
            ADD_FAILURE() << fpr_name(f) << " was expected to be set but still holds its sentinel "
                          << hex(Context::float_sentinel(f));
        }
    }
}

} // namespace

void expect_set(const velkor_context* ctx, std::initializer_list<int> gprs, std::initializer_list<int> fprs) {
    report_unset(ctx, std::span(gprs.begin(), gprs.size()), std::span(fprs.begin(), fprs.size()));
}

// Replaces the earlier list. Unlike register arguments, the words are kept and written again at
// each later call.
Harness& Harness::stack_args(std::initializer_list<uint32_t> words) {
    stack_args_.assign(words);
    return *this;
}

// The order matters: arguments and sentinels are put in place before the snapshot, so they are not
// taken for changes made by the function. The expectations are cleared after the check and apply
// to one call.
void Harness::call(velkor_func_t* func, std::initializer_list<Range> may_change) {
    const uint32_t sp = static_cast<uint32_t>(ctx->gpr[reg::sp]);
    for (size_t i = 0; i < stack_args_.size(); ++i) {
        const uint32_t w = stack_args_[i];
        rdram.write(sp + 16 + 4 * static_cast<uint32_t>(i),
                    {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                     static_cast<uint8_t>(w)});
    }
    for (int r : caller_saved_gprs) {
        if ((given_gprs_ & (1u << r)) == 0) {
            ctx->gpr[r] = Context::sentinel(r);
        }
    }
    for (int f : caller_saved_fpr_slots) {
        if ((given_fpr_slots_ & (1u << f)) == 0) {
            ctx->fpr[f] = fpr_slot_sentinel(f);
        }
    }
    given_gprs_ = 0;
    given_fpr_slots_ = 0;
    // Kept between calls: a fresh copy of the whole RDRAM each call was most of a call's time.
    std::vector<uint8_t>& before = before_;
    before.assign(rdram.bytes().begin(), rdram.bytes().end());
    velkor_context saved;
    std::memcpy(&saved, ctx.get(), sizeof(saved));
    call_log().clear();

    func(rdram.data(), ctx.get());

    for (int r : preserved_gprs) {
        EXPECT_EQ(hex(ctx->gpr[r]), hex(saved.gpr[r]))
            << "general register " << r << " (" << gpr_name(r) << ") not preserved";
    }
    // Even slots 20 to 30 are the float registers that a callee must preserve.
    for (int f = 20; f < 32; f += 2) {
        EXPECT_EQ(hex(ctx->fpr[f]), hex(saved.fpr[f])) << "float register " << f << " not preserved";
    }
    EXPECT_EQ(ctx->gpr[0], 0u);
    report_unset(ctx.get(), sets_, sets_float_);
    sets_.clear();
    sets_float_.clear();

    auto allowed = [&](uint32_t vram) {
        // Reaches 16 bytes above sp because the callee may store its register arguments there.
        if (vram >= sp - stack_window && vram < sp + 16) {
            return true; // the stack below sp and the caller's argument home area
        }
        for (const Range& range : may_change) {
            // One unsigned comparison tests both ends: for a range of 4 bytes at 0x80100000,
            // address 0x80100003 gives 3 and passes, while 0x800FFFFF wraps to 0xFFFFFFFF and
            // fails.
            if (vram - range.vram < range.size) {
                return true;
            }
        }
        return false;
    };
    int reported = 0;
    const std::vector<uint8_t>& after = rdram.bytes();
    constexpr size_t block = 4096;
    for (size_t off = 0; off < after.size() && reported < 8; ++off) {
        // Equal blocks are skipped whole, and the loop's own increment then moves to the next
        // block. The memory size must be a multiple of 4096, or the last comparison would run past
        // the end.
        if (off % block == 0 && std::memcmp(&after[off], &before[off], block) == 0) {
            off += block - 1;
            continue;
        }
        if (after[off] != before[off]) {
            // Turns the host offset back into a game address: offset 0 is the byte at 0x80000003.
            const uint32_t vram = 0x80000000u + static_cast<uint32_t>((off & ~size_t{3}) + (3 - (off & 3)));
            if (!allowed(vram)) {
                ADD_FAILURE() << "undeclared change of the byte at " << hex(vram) << ": " << hex(before[off]) << " -> "
                              << hex(after[off]);
                ++reported;
            }
        }
    }
}

namespace {

IndirectFake* indirect_fakes[IndirectFake::max_indirect_fakes] = {};

// A loaded function is a plain pointer that cannot carry an object. Each slot therefore has its
// own function, which finds its fake through the slot number built into it.
template <int slot>
void indirect_trampoline(uint8_t* rdram, velkor_context* ctx) {
    indirect_fakes[slot]->on_call(rdram, ctx);
}

template <int... slots>
constexpr std::array<velkor_func_t*, sizeof...(slots)> make_trampolines(std::integer_sequence<int, slots...>) {
    return {&indirect_trampoline<slots>...};
}

constexpr auto indirect_trampolines =
    make_trampolines(std::make_integer_sequence<int, IndirectFake::max_indirect_fakes>());

} // namespace

IndirectFake::IndirectFake(uint32_t vram, Body body) : vram_(vram), body_(std::move(body)), slot_(-1) {
    for (int s = 0; s < max_indirect_fakes && slot_ < 0; ++s) {
        if (indirect_fakes[s] == nullptr) {
            slot_ = s;
        }
    }
    if (slot_ < 0) {
        std::fprintf(stderr, "more than %d indirect fakes at once\n", max_indirect_fakes);
        std::abort();
    }
    // The slot is filled before the address is redirected, so the trampoline never meets an empty
    // entry.
    indirect_fakes[slot_] = this;
    saved_ = velkor::overlays::exchange_loaded_function(static_cast<int32_t>(vram_), indirect_trampolines[slot_]);
}

IndirectFake::~IndirectFake() {
    // Puts back what the constructor found. Two fakes on one address must therefore be destroyed
    // in reverse order of their creation.
    velkor::overlays::exchange_loaded_function(static_cast<int32_t>(vram_), saved_);
    indirect_fakes[slot_] = nullptr;
}

void IndirectFake::on_call(uint8_t* rdram, velkor_context* ctx) {
    // Recorded before the body runs, as the body may change the arguments.
    calls_.push_back(record_call(fn::count, rdram, ctx, vram_));
    if (body_) {
        body_(rdram, ctx);
    }
    clobber_arguments(ctx);
}

// A callee may destroy its argument registers, so code that relies on them after a call reads
// values that differ from the sentinels; each half of the float slots is NaN as a single.
void clobber_arguments(velkor_context* ctx) {
    for (int r = reg::a0; r <= reg::a3; ++r) {
        ctx->gpr[r] = 0xFFFFFFFFC1BB0000ull | static_cast<uint64_t>(r);
    }
    for (int f : {12, 14}) {
        ctx->fpr[f] = 0x7FBB00007FBB0000ull | (static_cast<uint64_t>(f + 1) << 32) | static_cast<uint64_t>(f);
    }
}

void join_stdout_to_stderr() {
    // Flushed first, so text already buffered still goes to the old output.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

} // namespace gvda::testing
