// Builds tiny functions void f(void* in, void* out) with the emitter and runs them.
#pragma once

#include "velkor/jit/jit.h"

#include <cstdint>
#include <functional>

namespace jit_test {

using Fn = void (*)(void* in, void* out);

/// Generated code of one test function: S0 holds `in`, S1 holds `out`.
class Generated {
public:
    explicit Generated(const std::function<void(velkor::jit::Compiler&)>& body) {
        velkor::jit::Compiler c;
        velkor::jit::Label* entry = c.emit_label();
        c.emit_enter(0, velkor::jit::args_v(velkor::jit::ARG_P, velkor::jit::ARG_P), 4, 5, 1, 0);
        body(c);
        c.emit_return_void();
        code_ = c.generate_code();
        size_ = c.get_generated_code_size();
        fn_ = reinterpret_cast<Fn>(velkor::jit::get_label_addr(entry));
    }
    ~Generated() { velkor::jit::free_code(code_); }
    Generated(const Generated&) = delete;
    Generated& operator=(const Generated&) = delete;

    void operator()(void* in, void* out) const { fn_(in, out); }
    void* code() const { return code_; }
    std::size_t size() const { return size_; }

private:
    void* code_ = nullptr;
    std::size_t size_ = 0;
    Fn fn_ = nullptr;
};

/// Slot i of the 64-bit arrays behind S0 (inputs) and S1 (outputs).
inline velkor::jit::Operand in(int i) { return velkor::jit::mem(velkor::jit::S0, 8 * i); }
inline velkor::jit::Operand out(int i) { return velkor::jit::mem(velkor::jit::S1, 8 * i); }

}  // namespace jit_test
