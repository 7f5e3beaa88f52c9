/*
 * Routes calls to patch symbols to the SymbolFake alive for that address. Each symbol has its own
 * trampoline, which looks up its slot in live; constructing a fake fills the slot and destroying
 * it empties the slot. The first fake also registers the trampolines, once per program.
 */
#include "patch_kit.h"

#include "velkor/overlays.h"
#include "velkor/sections.h"

#include <array>
#include <utility>

namespace gvda::testing {

namespace {

SymbolFake* live[patch::symbol::count] = {};

// Symbols lie 4 bytes apart, so first + 8 has index 2.
uint32_t index_of(uint32_t address) { return (address - patch::symbol::first) >> 2; }

template <int k>
void trampoline(uint8_t* rdram, velkor_context* ctx) {
    if (live[k] == nullptr) {
        ADD_FAILURE() << "patch symbol 0x" << std::hex << (patch::symbol::first + 4 * k) << " called without a fake";
        return;
    }
    live[k]->on_call(rdram, ctx);
}

template <int... k>
constexpr std::array<velkor_func_t*, sizeof...(k)> trampolines(std::integer_sequence<int, k...>) {
    return {&trampoline<k>...};
}

void register_once() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    // Static, so the rows outlive this call; the extra last row stays zero.
    static velkor::ManualPatchSymbol table[patch::symbol::count + 1] = {};
    const auto funcs = trampolines(std::make_integer_sequence<int, patch::symbol::count>());
    for (uint32_t k = 0; k < patch::symbol::count; ++k) {
        table[k] = {patch::symbol::first + 4 * k, funcs[k]};
    }
    velkor::overlays::register_manual_patch_symbols(table);
}

} // namespace

SymbolFake::SymbolFake(uint32_t address, Body body) : address_(address), body_(std::move(body)) {
    register_once();
    live[index_of(address_)] = this;
}

SymbolFake::~SymbolFake() { live[index_of(address_)] = nullptr; }

void SymbolFake::on_call(uint8_t* rdram, velkor_context* ctx) {
    // fn::count marks an indirect call, which calls_to and call_order then tell apart by address.
    calls_.push_back(record_call(fn::count, rdram, ctx, address_));
    if (body_) {
        body_(rdram, ctx);
    }
}

} // namespace gvda::testing
