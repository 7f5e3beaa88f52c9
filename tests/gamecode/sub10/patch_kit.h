#pragma once
#include "game_test_kit.h"

#include "../../../generated/patch/10_101.h"

#include <functional>
#include <vector>

// Fakes for the patch symbols (0x8F000000 + 4k): each test program registers one row per
// symbol, whose host function forwards to the live fake of that address.
namespace gvda::testing {

class SymbolFake {
public:
    using Body = std::function<void(uint8_t* rdram, velkor_context* ctx)>;

    explicit SymbolFake(uint32_t address, Body body = {});
    ~SymbolFake();
    SymbolFake(const SymbolFake&) = delete;
    SymbolFake& operator=(const SymbolFake&) = delete;

    const CallList& calls() const { return calls_; }
    void on_call(uint8_t* rdram, velkor_context* ctx);

    /// A fake that returns `value` in v0 / f0.
    static Body returns(uint32_t value) {
        return [value](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, value); };
    }
    static Body returns_float(float value) {
        return [value](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, value); };
    }

private:
    uint32_t address_;
    Body body_;
    CallList calls_;
};

/// Every call of `calls` whose callee is `callee` (direct) or at `vram` (indirect).
inline CallList calls_to(fn::Id callee, uint32_t vram = 0) {
    CallList out;
    for (const Call& c : call_log()) {
        if (c.callee == callee && c.vram == vram) {
            out.push_back(c);
        }
    }
    return out;
}

/// The order of the callees in the call log, by id (direct) or address (indirect).
inline std::vector<uint32_t> call_order() {
    std::vector<uint32_t> out;
    for (const Call& c : call_log()) {
        out.push_back(c.callee == fn::count ? c.vram : 0x10000u + c.callee);
    }
    return out;
}
inline uint32_t direct(fn::Id id) { return 0x10000u + id; }

/// Reference of the identifier mixing, step by step on 64-bit values.
inline uint32_t ref_mix(uint64_t x) {
    x &= 0xFFFFFFFF;
    x ^= x >> 16;
    x = (x * 0x85EBCA6Bull) & 0xFFFFFFFF;
    x ^= x >> 13;
    x = (x * 0xC2B2AE35ull) & 0xFFFFFFFF;
    x ^= x >> 16;
    return static_cast<uint32_t>(x);
}
inline uint32_t ref_usable(uint32_t x) { return x == 0 || x == 0xFFFFFFFF ? 1 : x; }
inline uint32_t ref_chain3(uint32_t a, uint32_t b, uint32_t c) { return ref_usable(ref_mix(ref_mix(ref_mix(a) ^ b) ^ c)); }

/// `count` words from `from` on.
inline std::vector<uint32_t> words(Harness& h, uint32_t from, uint32_t count) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count; ++i) {
        out.push_back(h.rdram.word(from + 4 * i));
    }
    return out;
}
/// The words appended at the display-list head since it stood at `start`.
inline std::vector<uint32_t> appended(Harness& h, uint32_t start) {
    return words(h, start, (h.rdram.word(0x8033B06C) - start) / 4);
}

/// A frame pool (`func_80278F2C`) handing out blocks from `next` upwards, or 0 when
/// exhausted.
struct FramePool {
    uint32_t next;
    bool exhausted = false;
    Fake<fn::func_80278F2C> take;
    explicit FramePool(uint32_t start)
        : next(start), take([this](uint8_t*, velkor_context* ctx) {
              set_gpr(ctx, reg::v0, exhausted ? 0 : next);
              if (!exhausted) {
                  next += (gpr(ctx, reg::a0) + 7) & ~7u;
              }
          }) {}
};

} // namespace gvda::testing
