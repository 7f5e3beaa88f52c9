#pragma once
#include "gvda/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// Test kit for game functions: a synthetic RDRAM filled from big-endian byte images and
// tables, a context with a sentinel in every register, a call harness that checks what a
// call may and may not change and which registers it must set, fake callees (direct and
// indirect) that record their calls, and a death test for the fatal paths.
namespace gvda::testing {

constexpr uint32_t rdram_size = 32u << 20; // reaches past the mod heap start 0x81000000
constexpr uint32_t stack_top = 0x80400000;
constexpr uint32_t stack_window = 0x10000; // bytes below sp a call may scribble on

/// RDRAM of `rdram_size` bytes, zero-filled; checked mode is on while it lives. Images
/// are placed by this class's own byte arithmetic, not by the helpers under test.
class Rdram {
public:
    Rdram();
    ~Rdram();
    Rdram(const Rdram&) = delete;
    Rdram& operator=(const Rdram&) = delete;

    uint8_t* data() { return bytes_.data(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    /// Host offset of the byte at game address `vram`.
    static size_t offset_of(uint32_t vram);

    /// Writes bytes in the console's order from `vram` on.
    void write(uint32_t vram, std::span<const uint8_t> image);
    void write(uint32_t vram, std::initializer_list<uint8_t> image) { write(vram, std::span(image.begin(), image.size())); }
    /// Big-endian words from `vram` on.
    void write_words(uint32_t vram, std::initializer_list<uint32_t> words);
    void write_f32(uint32_t vram, float value);
    /// A double, upper word first.
    void write_f64(uint32_t vram, double value);
    /// A table of the game image from the test's own values: `values[i]` at `vram` +
    /// i * sizeof(T) in the console's order. T: an integer of 1, 2 or 4 bytes, or float.
    template <typename T>
    void plant_table(uint32_t vram, std::span<const T> values);
    template <typename T>
    void plant_table(uint32_t vram, std::initializer_list<T> values) {
        plant_table(vram, std::span<const T>(values.begin(), values.size()));
    }

    std::vector<uint8_t> read(uint32_t vram, size_t count) const;
    uint32_t word(uint32_t vram) const;
    uint16_t half(uint32_t vram) const;
    uint8_t byte(uint32_t vram) const { return bytes_[offset_of(vram)]; }
    float f32(uint32_t vram) const;

private:
    std::vector<uint8_t> bytes_;
};

/// Register names as the game's assembly writes them ("v0", "a1", "f0").
std::string gpr_name(int reg);
std::string fpr_name(int reg);

/// Registers a call may change without restoring them.
constexpr int caller_saved_gprs[] = {reg::at, reg::v0, reg::v1, reg::a0, reg::a1, reg::a2, reg::a3,
                                     reg::t0, reg::t1, reg::t2, reg::t3, reg::t4, reg::t5, reg::t6,
                                     reg::t7, reg::t8, reg::t9};
constexpr int caller_saved_fpr_slots[] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}; // with their odd halves

/// A register context in a fixed place (its odd-float pointer points into itself): every
/// general register but r0 and sp (at `stack_top`) holds `sentinel(reg)`, every float
/// register `float_sentinel(reg)`, and hi and lo a sentinel too, so no result or argument
/// is ever zero by chance.
class Context {
public:
    Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    velkor_context* get() { return &ctx_; }
    velkor_context* operator->() { return &ctx_; }

    /// Sign-extended 0xA5A500rr: never zero, and outside RDRAM as an address.
    static uint64_t sentinel(int reg);
    /// The 32-bit pattern float register `reg` starts with: a quiet NaN naming the register
    /// (an even slot read as a double is a quiet NaN too).
    static uint32_t float_sentinel(int reg);

private:
    velkor_context ctx_;
};

/// A game range [vram, vram + size) that a call is allowed to change.
struct Range {
    uint32_t vram;
    uint32_t size;
};

/// What a fake saw at one call.
struct Call {
    fn::Id callee; // fn::count for an indirect callee
    uint32_t vram; // an indirect callee's game address, 0 for a direct one
    std::array<uint32_t, 4> a;
    std::array<uint32_t, 12> stack; // words at sp + 0x10 .. sp + 0x3C
    float f12;
    float f14;
    uint32_t sp;

    /// The first N stack words, for a callee that takes N of them.
    template <size_t N>
    std::array<uint32_t, N> stack_words() const {
        static_assert(N <= std::tuple_size_v<decltype(stack)>);
        std::array<uint32_t, N> out{};
        std::copy_n(stack.begin(), N, out.begin());
        return out;
    }
};

/// Recorded calls. Reading one past the end fails the current test with the count
/// recorded and gives an all-zero call instead of reading past the list.
class CallList {
public:
    const Call& operator[](size_t i) const { return at(i); }
    const Call& at(size_t i) const;
    const Call& front() const { return at(0); }
    const Call& back() const { return at(calls_.empty() ? 0 : calls_.size() - 1); }
    size_t size() const { return calls_.size(); }
    bool empty() const { return calls_.empty(); }
    auto begin() const { return calls_.begin(); }
    auto end() const { return calls_.end(); }
    void push_back(const Call& call) { calls_.push_back(call); }
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

/// Every call that any fake received, in order.
CallList& call_log();

/// Calls a game function with arguments and checks, afterwards, that sp and the
/// preserved registers hold their values, that every register named by `sets` no longer
/// holds its sentinel, and that RDRAM changed only inside the declared ranges (or in the
/// stack below sp and the caller's argument home area). Each call starts with the
/// sentinels in every caller-saved register that `args`/`float_args` did not give.
class Harness {
public:
    Rdram rdram;
    Context ctx;

    Harness& args(std::initializer_list<uint32_t> a);
    Harness& float_args(float f12, float f14 = 0.0f);
    Harness& stack_args(std::initializer_list<uint32_t> words);
    /// Registers the next call must set (results such as v0); a float register by number.
    Harness& sets(std::initializer_list<int> gprs);
    Harness& sets_float(std::initializer_list<int> fprs);
    void call(velkor_func_t* func, std::initializer_list<Range> may_change = {});

    uint32_t v0() { return gpr(ctx.get(), reg::v0); }
    uint32_t v1() { return gpr(ctx.get(), reg::v1); }
    float f0() { return get_f32(ctx.get(), 0); }

private:
    std::vector<uint32_t> stack_args_;
    std::vector<int> sets_;
    std::vector<int> sets_float_;
    uint32_t given_gprs_ = 0;     // bit per register given since the last call
    uint32_t given_fpr_slots_ = 0; // bit per even float slot
    std::vector<uint8_t> before_;  // RDRAM as it was before the call
};

/// Fails the current test for every register of `gprs` and float register of `fprs` that
/// still holds its sentinel in `ctx`.
void expect_set(const velkor_context* ctx, std::initializer_list<int> gprs, std::initializer_list<int> fprs = {});

/// Puts a fake in the callee slot of `id` for the fake's lifetime and records its calls.
template <fn::Id id>
class Fake {
public:
    using Body = std::function<void(uint8_t* rdram, velkor_context* ctx)>;

    explicit Fake(Body body = {}) : body_(std::move(body)), saved_(callee_slots[id]) {
        active_ = this;
        callee_slots[id] = &trampoline;
    }
    ~Fake() {
        callee_slots[id] = saved_;
        active_ = nullptr;
    }
    Fake(const Fake&) = delete;
    Fake& operator=(const Fake&) = delete;

    const CallList& calls() const { return calls_; }

private:
    static void trampoline(uint8_t* rdram, velkor_context* ctx);

    Body body_;
    velkor_func_t* saved_;
    CallList calls_;
    static inline Fake* active_ = nullptr;
};

Call record_call(fn::Id callee, uint8_t* rdram, const velkor_context* ctx, uint32_t vram = 0);

/// A callee may leave anything in a0-a3, f12 and f14: a fake leaves values there that no caller
/// can take for its next call's arguments.
void clobber_arguments(velkor_context* ctx);

/// Puts a fake at game address `vram`, where `call_indirect` looks callees up, for the
/// fake's lifetime and records its calls; what was loaded there before returns after.
/// At most `max_indirect_fakes` live at once.
class IndirectFake {
public:
    using Body = std::function<void(uint8_t* rdram, velkor_context* ctx)>;
    static constexpr int max_indirect_fakes = 8;

    explicit IndirectFake(uint32_t vram, Body body = {});
    ~IndirectFake();
    IndirectFake(const IndirectFake&) = delete;
    IndirectFake& operator=(const IndirectFake&) = delete;

    const CallList& calls() const { return calls_; }
    void on_call(uint8_t* rdram, velkor_context* ctx);

private:
    uint32_t vram_;
    Body body_;
    int slot_;
    velkor_func_t* saved_;
    CallList calls_;
};

template <fn::Id id>
void Fake<id>::trampoline(uint8_t* rdram, velkor_context* ctx) {
    active_->calls_.push_back(record_call(id, rdram, ctx));
    if (active_->body_) {
        active_->body_(rdram, ctx);
    }
    clobber_arguments(ctx);
}

/// Runs `statement` in a child process with standard output joined to standard error
/// and expects exit status 1 with a message matching `regex`.
#define EXPECT_GAME_EXIT(statement, regex)                                                                       \
    EXPECT_EXIT(                                                                                                 \
        {                                                                                                        \
            ::gvda::testing::join_stdout_to_stderr();                                                            \
            statement;                                                                                           \
        },                                                                                                       \
        ::testing::ExitedWithCode(1), regex)

void join_stdout_to_stderr();

template <typename T>
void Rdram::plant_table(uint32_t vram, std::span<const T> values) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
    std::vector<uint8_t> image;
    image.reserve(values.size() * sizeof(T));
    for (const T& value : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T)); // a little-endian host: the low bytes
        for (int b = static_cast<int>(sizeof(T)) - 1; b >= 0; --b) {
            image.push_back(static_cast<uint8_t>(bits >> (8 * b)));
        }
    }
    write(vram, image);
}

} // namespace gvda::testing
