#pragma once
#include "gvda/game.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// Test kit for game functions: a synthetic RDRAM filled from big-endian byte images, a
// context with sentinels in the preserved registers, a call harness that checks what a
// call may and may not change, fake callees that record their calls, and a death test
// for the fatal paths.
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

    std::vector<uint8_t> read(uint32_t vram, size_t count) const;
    uint32_t word(uint32_t vram) const;
    uint16_t half(uint32_t vram) const;
    uint8_t byte(uint32_t vram) const { return bytes_[offset_of(vram)]; }
    float f32(uint32_t vram) const;

private:
    std::vector<uint8_t> bytes_;
};

/// A register context in a fixed place (its odd-float pointer points into itself), with
/// sentinels in s0-s7, gp, fp, ra and f20-f31 and sp at `stack_top`.
class Context {
public:
    Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    velkor_context* get() { return &ctx_; }
    velkor_context* operator->() { return &ctx_; }

    static uint64_t sentinel(int reg);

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
    fn::Id callee;
    std::array<uint32_t, 4> a;
    std::array<uint32_t, 4> stack; // words at sp + 16 .. sp + 28
    float f12;
    float f14;
    uint32_t sp;
};

/// Every call that any fake received, in order.
std::vector<Call>& call_log();

/// Calls a game function with arguments and checks, afterwards, that sp and the
/// preserved registers hold their values and that RDRAM changed only inside the
/// declared ranges (or in the stack below sp and the caller's argument home area).
class Harness {
public:
    Rdram rdram;
    Context ctx;

    Harness& args(std::initializer_list<uint32_t> a);
    Harness& float_args(float f12, float f14 = 0.0f);
    Harness& stack_args(std::initializer_list<uint32_t> words);
    void call(velkor_func_t* func, std::initializer_list<Range> may_change = {});

    uint32_t v0() { return gpr(ctx.get(), reg::v0); }

private:
    std::vector<uint32_t> stack_args_;
};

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

    const std::vector<Call>& calls() const { return calls_; }

private:
    static void trampoline(uint8_t* rdram, velkor_context* ctx);

    Body body_;
    velkor_func_t* saved_;
    std::vector<Call> calls_;
    static inline Fake* active_ = nullptr;
};

Call record_call(fn::Id callee, uint8_t* rdram, const velkor_context* ctx);

template <fn::Id id>
void Fake<id>::trampoline(uint8_t* rdram, velkor_context* ctx) {
    active_->calls_.push_back(record_call(id, rdram, ctx));
    if (active_->body_) {
        active_->body_(rdram, ctx);
    }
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

} // namespace gvda::testing
