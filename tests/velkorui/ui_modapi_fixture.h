#pragma once
// The mod UI exports called as mod code calls them: looked up in the base export table, with
// arguments in a register context and in a 512 MiB RDRAM (pages committed as they are touched)
// that holds the mod heap.
#include "velkor/heap.h"
#include "velkor/overlays.h"
#include "velkor/platform/virtual_memory.h"
#include "velkor/recomp.h"
#include "velkorui/ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace velkorui::test {

constexpr uint64_t kRdramBytes = 0x20000000;
constexpr uint32_t kHeapStart = 0x81000000;
constexpr uint32_t kStackTop = 0x80100000;

class ModMemory {
public:
    ModMemory() {
        rdram_ = static_cast<uint8_t*>(velkor::platform::reserve_memory(kRdramBytes));
        if (rdram_ == nullptr || !velkor::platform::commit_memory(rdram_, kRdramBytes)) {
            ADD_FAILURE() << "no RDRAM";
            return;
        }
        EXPECT_TRUE(velkor::init_heap(rdram_, kHeapStart));
        velkor::init_context(&ctx_);
        ctx_.gpr[velkor::reg::sp] = velkor::sign_extend(kStackTop);
        velkorui::register_ui_exports();
    }
    ~ModMemory() {
        if (rdram_ != nullptr) velkor::platform::release_memory(rdram_, kRdramBytes);
    }

    /// Calls the export with a0.. set to args (32-bit values, sign-extended); returns v0.
    uint64_t call(const char* name, std::initializer_list<uint32_t> args) { return call_with(ctx_, name, args); }
    /// As call, in another register context (another thread's).
    uint64_t call_with(velkor_context& ctx, const char* name, std::initializer_list<uint32_t> args) {
        velkor_func_t* function = velkor::overlays::get_base_export(name);
        EXPECT_NE(function, nullptr) << name << " is not registered";
        if (function == nullptr) return 0;
        int n = velkor::reg::a0;
        for (uint32_t value : args) ctx.gpr[n++] = velkor::sign_extend(value);
        function(rdram_, &ctx);
        return ctx.gpr[velkor::reg::v0];
    }
    /// call's v0 as a 32-bit handle.
    uint32_t call32(const char* name, std::initializer_list<uint32_t> args) {
        return static_cast<uint32_t>(call(name, args));
    }

    void put_string(uint32_t address, const std::string& text) {
        for (size_t i = 0; i < text.size(); i++) velkor::store_u8(rdram_, address + i, uint8_t(text[i]));
        velkor::store_u8(rdram_, address + text.size(), 0);
    }
    std::string get_string(uint32_t address) {
        std::string text;
        for (uint8_t c; (c = velkor::load_u8(rdram_, address + text.size())) != 0;) text.push_back(char(c));
        return text;
    }
    static uint32_t bits(float value) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    }

    uint8_t* rdram() { return rdram_; }
    velkor_context& ctx() { return ctx_; }

private:
    uint8_t* rdram_ = nullptr;
    velkor_context ctx_{};
};

} // namespace velkorui::test
