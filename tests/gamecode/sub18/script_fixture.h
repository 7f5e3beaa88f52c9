#pragma once
// What the command-script tests share: a script builder, the interpreter's state, a runner that
// dispatches by opcode as the run routine does, and fakes of the segment lookup and the condition.
#include "call_helpers.h"
#include "game_test_kit.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

namespace script_test {

using sub18::call_args;
using sub18::callee_id;

using gvda::testing::Fake;
using gvda::testing::Harness;

constexpr uint32_t command_pointer = 0x8038BE28;
constexpr uint32_t value_register = 0x8038BE24;
constexpr uint32_t run_flag = 0x8038BE20;
constexpr uint32_t wait_a = 0x8038B8A4;
constexpr uint32_t wait_b = 0x8038B8A8;
constexpr uint32_t stack_pointer = 0x8038B8B0;
constexpr uint32_t frame_pointer = 0x8038B8B4;
constexpr uint32_t segment_table = 0x8033B400;
constexpr uint32_t script_base = 0x80100000; // segment 0x10 in these tests
constexpr uint32_t stack_base = 0x80120000;  // the script stack

/// One command: opcode, length byte, operands at their offsets.
class Cmd {
public:
    Cmd(uint8_t opcode, uint8_t length) : bytes_(length, 0) {
        bytes_[0] = opcode;
        bytes_[1] = length;
    }
    Cmd& u8(size_t at, uint8_t v) {
        bytes_.at(at) = v;
        return *this;
    }
    Cmd& s16(size_t at, int32_t v) {
        bytes_.at(at) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
        bytes_.at(at + 1) = static_cast<uint8_t>(v);
        return *this;
    }
    Cmd& word(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

/// Commands laid out one after another; `at(i)` is the game address of command i.
class Script {
public:
    explicit Script(uint32_t base = script_base) : base_(base) {}
    size_t add(const Cmd& c) {
        offsets_.push_back(static_cast<uint32_t>(bytes_.size()));
        bytes_.insert(bytes_.end(), c.bytes().begin(), c.bytes().end());
        return offsets_.size() - 1;
    }
    uint32_t at(size_t i) const { return base_ + offsets_.at(i); }
    uint32_t end() const { return base_ + static_cast<uint32_t>(bytes_.size()); }
    /// The segmented address of command i in segment 0x10.
    uint32_t seg(size_t i) const { return 0x10000000u | (at(i) - script_base); }
    void plant(Harness& h) const { h.rdram.write(base_, bytes_); }

private:
    uint32_t base_;
    std::vector<uint32_t> offsets_;
    std::vector<uint8_t> bytes_;
};

/// func_80277F50's contract: v0 = segment table word + offset, bit 31 set.
inline void segment_lookup(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t a = gvda::gpr(ctx, gvda::reg::a0);
    const uint32_t base = gvda::lw(rdram, segment_table + 4 * (a >> 24));
    gvda::set_gpr(ctx, gvda::reg::v0, (base + (a & 0x00FFFFFF)) | 0x80000000u);
}

/// func_8037E1A0's contract: the value register compared with a1 by the kind a0 (low byte, signed).
inline void compare(uint8_t* rdram, velkor_context* ctx) {
    const int32_t v = static_cast<int32_t>(gvda::lw(rdram, value_register));
    const int32_t x = gvda::gpr_s(ctx, gvda::reg::a1);
    bool r = false;
    switch (static_cast<int8_t>(gvda::gpr(ctx, gvda::reg::a0))) {
    case 0: r = (v & x) != 0; break;
    case 1: r = (v & x) == 0; break;
    case 2: r = v == x; break;
    case 3: r = v != x; break;
    case 4: r = v < x; break;
    case 5: r = v <= x; break;
    case 6: r = v > x; break;
    case 7: r = v >= x; break;
    default: r = false;
    }
    gvda::set_gpr(ctx, gvda::reg::v0, r ? 1 : 0);
}

/// The interpreter's state for a script in segment 0x10 and an empty stack.
inline void plant_state(Harness& h) {
    h.rdram.write_words(segment_table + 4 * 0x10, {script_base & 0x1FFFFFFF});
    h.rdram.write_words(stack_pointer, {stack_base, stack_base});
}

/// One run as the run routine does it: from `start` while the run flag is 1, each command's
/// handler by its opcode; gives the command pointer. A handler of `trace` records where it ran.
class Runner {
public:
    using Handler = velkor_func_t*;
    explicit Runner(Harness& h) : h_(h) {}
    void handle(uint8_t opcode, Handler f) { handlers_[opcode] = f; }
    /// Opcodes whose commands only record their address and advance.
    void trace(uint8_t opcode) { traced_.push_back(opcode); }

    uint32_t run(uint32_t start) {
        uint8_t* rdram = h_.rdram.data();
        gvda::sh(rdram, run_flag, 1);
        gvda::sw(rdram, command_pointer, start);
        for (int steps = 0; gvda::lh(rdram, run_flag) == 1; ++steps) {
            if (steps == 10000) {
                ADD_FAILURE() << "run did not end";
                break;
            }
            const uint32_t at = gvda::lw(rdram, command_pointer);
            const uint8_t op = gvda::lbu(rdram, at);
            if (std::find(traced_.begin(), traced_.end(), op) != traced_.end()) {
                seen.push_back({at, runs_});
                gvda::sw(rdram, command_pointer, at + gvda::lbu(rdram, at + 1));
                continue;
            }
            const auto f = handlers_.find(op);
            if (f == handlers_.end()) {
                ADD_FAILURE() << "no handler for opcode " << int(op);
                break;
            }
            f->second(rdram, h_.ctx.get());
        }
        ++runs_;
        return gvda::lw(rdram, command_pointer);
    }

    struct Seen {
        uint32_t at;
        int run;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen; // traced commands with the run (from 0) they ran in

private:
    Harness& h_;
    std::map<uint8_t, Handler> handlers_;
    std::vector<uint8_t> traced_;
    int runs_ = 0;
};

} // namespace script_test
