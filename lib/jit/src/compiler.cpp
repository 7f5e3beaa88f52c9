// Emission over asmjit's x86 assembler. asmjit encodes single instructions (the most
// frequent forms are encoded in fast_encoding.h into the same bytes); labels, jumps,
// rip-relative references and the memory layout are handled here, so every jump is a
// rel32 patched when the code is placed.
#include "velkor/jit/jit.h"

#include "checks.h"
#include "code_memory.h"
#include "fast_encoding.h"

#include <asmjit/x86.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace velkor::jit {

namespace x86 = asmjit::x86;

namespace {

constexpr int kMaxScratches = 4;
constexpr int kMaxSaveds = 5;

// Virtual to host registers. rcx, r10, r11, xmm14 and xmm15 are the emitter's own.
const x86::Gp kScratchRegs[kMaxScratches] = {x86::rax, x86::rdx, x86::r8, x86::r9};
// Callee-saved in the System V convention: emit_enter pushes the declared ones in this order and
// emit_epilogue pops them in reverse. Their values therefore outlive calls, unlike those of the
// scratch registers.
const x86::Gp kSavedRegs[kMaxSaveds] = {x86::rbx, x86::r12, x86::r13, x86::r14, x86::r15};
// The first three integer arguments of the System V convention. rdx is also R1, and that overlap
// dictates the order of the moves in emit_enter and move_call_args.
const x86::Gp kArgRegs[3] = {x86::rdi, x86::rsi, x86::rdx};
const x86::Gp kValueTmp = x86::r10;
const x86::Gp kAddrTmp = x86::r11;
// Takes a float result that goes to memory, or one that must not overwrite FR0 before FR0 has been
// read as an operand.
const x86::Xmm kFloatTmp = x86::xmm15;

const char* const kRegNames[] = {"R0", "R1", "R2", "R3", "S0", "S1", "S2", "S3", "S4"};

// Offsets of the float masks in the constant pool placed after the code.
enum class FloatConst { Sign32, Abs32, Sign64, Abs64, Count };

// Apart from the 64-bit mov into a register, x86-64 instructions take immediates of at most 32
// bits, sign-extended to 64. So 0x7FFFFFFF passes and 0x80000000 does not, because it would be
// extended to 0xFFFFFFFF80000000.
bool fits_i32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

bool is_mem(const Operand& o) {
    return o.kind == Operand::Kind::MemBase || o.kind == Operand::Kind::MemBaseIndex ||
           o.kind == Operand::Kind::MemAbs;
}

bool is_int_cond(Cond c) { return c <= SIG_LESS_EQUAL; }
bool is_float_cond(Cond c) { return c >= F_EQUAL && c <= F_LESS_EQUAL; }

x86::CondCode int_cc(Cond c) {
    switch (c) {
    case EQUAL: return x86::CondCode::kE;
    case NOT_EQUAL: return x86::CondCode::kNE;
    case LESS: return x86::CondCode::kB;
    case GREATER_EQUAL: return x86::CondCode::kAE;
    case GREATER: return x86::CondCode::kA;
    case LESS_EQUAL: return x86::CondCode::kBE;
    case SIG_LESS: return x86::CondCode::kL;
    case SIG_GREATER_EQUAL: return x86::CondCode::kGE;
    case SIG_GREATER: return x86::CondCode::kG;
    default: return x86::CondCode::kLE;
    }
}

// Byte of the jcc rel32 opcode (0F 8x) for an integer condition.
std::uint8_t jcc_opcode(Cond c) {
    // The low four bits are the x86 number of the condition: LESS is "below", number 2, giving
    // 0x82, and SIG_LESS is "less", number 12, giving 0x8C.
    switch (c) {
    case EQUAL: return 0x84;
    case NOT_EQUAL: return 0x85;
    case LESS: return 0x82;
    case GREATER_EQUAL: return 0x83;
    case GREATER: return 0x87;
    case LESS_EQUAL: return 0x86;
    case SIG_LESS: return 0x8C;
    case SIG_GREATER_EQUAL: return 0x8D;
    case SIG_GREATER: return 0x8F;
    default: return 0x8E;
    }
}

// asmjit reports encoding errors through this handler, and since fail does not return, the emit
// calls can ignore the Error values they get back.
class FatalErrorHandler : public asmjit::ErrorHandler {
public:
    void handleError(asmjit::Error, const char* message, asmjit::BaseEmitter*) override {
        fail("assembler", "cannot encode an instruction: %s", message);
    }
};

// asmjit's holder and assembler, kept per thread from one compiler to the next: a fresh holder
// starts with an empty buffer that grows, and is freed, again for every function. A thread keeps
// one, with the buffer of the largest code it made.
struct Encoder {
    FatalErrorHandler error_handler;
    asmjit::CodeHolder code;
    x86::Assembler a;

    Encoder() {
        code.init(asmjit::Environment::host());
        code.setErrorHandler(&error_handler);
        code.attach(&a);
    }
};

thread_local std::unique_ptr<Encoder> t_spare_encoder;

// asmjit's named instruction methods over a direct call of the x86 encoder. The generic emitter
// forwards each instruction through an indirect call, which costs as much as the encoding of a
// small instruction.
class DirectAssembler : public x86::EmitterImplicitT<DirectAssembler> {
public:
    explicit DirectAssembler(x86::Assembler& a) : a_(a) {}

    template <typename... Args>
    asmjit::Error emit(asmjit::InstId id, Args&&... operands) {
        return _emitI(id, asmjit::Support::ForwardOp<Args>::forward(operands)...);
    }

    asmjit::Error _emitI(asmjit::InstId id) { return encode(id, kNone[0], kNone[0], kNone[0]); }
    asmjit::Error _emitI(asmjit::InstId id, const asmjit::Operand_& o0) {
        return encode(id, o0, kNone[0], kNone[0]);
    }
    asmjit::Error _emitI(asmjit::InstId id, const asmjit::Operand_& o0, const asmjit::Operand_& o1) {
        return encode(id, o0, o1, kNone[0]);
    }
    asmjit::Error _emitI(asmjit::InstId id, const asmjit::Operand_& o0, const asmjit::Operand_& o1,
                         const asmjit::Operand_& o2) {
        return encode(id, o0, o1, o2);
    }

    std::size_t offset() const { return a_.offset(); }
    const std::uint8_t* bufferData() const { return a_.bufferData(); }
    void embed(const void* data, std::size_t size) { a_.embed(data, size); }
    void embedUInt32(std::uint32_t value, std::size_t repeat) { a_.embedUInt32(value, repeat); }
    void embedUInt64(std::uint64_t value, std::size_t repeat) { a_.embedUInt64(value, repeat); }
    void align(asmjit::AlignMode mode, std::uint32_t alignment) { a_.align(mode, alignment); }

private:
    static constexpr asmjit::Operand_ kNone[3] = {};

    asmjit::Error encode(asmjit::InstId id, const asmjit::Operand_& o0, const asmjit::Operand_& o1,
                         const asmjit::Operand_& o2) {
        // The shortcut covers at most two operands with no pending option, prefix or inline
        // comment, which it would drop. It also wants room for kMaxLength bytes: the copy below
        // writes that many whatever the instruction's length, the pointer advances by the real
        // length, and the next instruction overwrites the surplus. This path does not grow the
        // buffer; asmjit's own does.
        if (o2.isNone() && a_.remainingSpace() >= fast::kMaxLength &&
            (a_.instOptions() | a_.forcedInstOptions()) == asmjit::InstOptions::kNone && !a_.inlineComment()) {
            fast::InstBytes bytes;
            if (fast::encode(bytes, id, o0, o1)) {
                std::memcpy(a_._bufferPtr, &bytes.bits, fast::kMaxLength);
                a_._bufferPtr += bytes.length;
                return asmjit::kErrorOk;
            }
        }
        return a_.x86::Assembler::_emit(id, o0, o1, o2, kNone);
    }

    x86::Assembler& a_;
};

// Moving the spare out leaves t_spare_encoder null, so a second compiler alive on the same thread
// makes its own encoder. Offset 0 lets new code overwrite the old bytes while the buffer keeps its
// capacity.
std::unique_ptr<Encoder> take_encoder() {
    if (!t_spare_encoder) return std::make_unique<Encoder>();
    std::unique_ptr<Encoder> encoder = std::move(t_spare_encoder);
    encoder->a.setOffset(0);
    return encoder;
}

}  // namespace

struct Label {
    Compiler::Impl* owner;
    std::uint32_t offset;
};

// A jump or call awaiting its target. A plain one needs a label before generation; a rewritable
// one goes through a table entry that can still change after the code is sealed.
struct Jump {
    Compiler::Impl* owner;
    std::uint32_t patch_offset;  // rel32 field, or the disp32 of "call [rip+slot]"
    bool rewritable;
    std::uint32_t slot;
    // Address from set_target, passed to the report when the slot is still unset; it is not
    // called.
    std::uintptr_t placeholder;
    const Label* label;
};

// State of one compiler. Code goes out linearly into the encoder's buffer while jumps and constant
// references are recorded by offset, and generate() fills them in after copying the code to its
// final place. Offsets are used because the buffer may move as it grows.
struct Compiler::Impl {
    struct RipFixup {
        std::uint32_t patch_offset;
        FloatConst constant;
    };

    // Must precede a, whose initializer reads it.
    std::unique_ptr<Encoder> encoder = take_encoder();
    DirectAssembler a{encoder->a};

    // Deques, because callers hold pointers to these elements and push_back on a deque leaves
    // existing elements in place. The pointers die with the compiler.
    std::deque<Label> labels;
    std::deque<Jump> jumps;
    std::vector<RipFixup> rip_fixups;
    std::vector<Jump*> slot_jumps;

    // Frame of the function last entered.
    bool entered = false;
    int scratches = 0;
    int saveds = 0;
    int fscratches = 0;
    bool stack_pad = false;

    Op flags = 0;  // flag requests still valid, 0 when none

    bool generated = false;
    std::uint8_t* code_ptr = nullptr;
    std::size_t code_size = 0;
    std::uint8_t* slot_table = nullptr;

    Impl() = default;
    ~Impl() {
        // Keeps the encoder for the next compiler if this thread has no spare; otherwise the
        // unique_ptr frees it. The generated code is not touched here: it lives on until
        // free_code.
        if (!t_spare_encoder) t_spare_encoder = std::move(encoder);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // --- checks --------------------------------------------------------------------
    // The checks and operand helpers run for every emitted instruction and are inlined into
    // each emit call: out of line, the asmjit operands they return pass through the stack.

    void begin(const char* call, bool keeps_flags = false) {
        // Flag requests expire here unless the caller states that its instructions leave the flags
        // alone, as moves do. That stops a later emit_op_flags or emit_select from reading flags
        // that other instructions have overwritten.
        if (generated) fail(call, "the code was generated already");
        if (!entered) fail(call, "no function was entered (emit_enter)");
        if (!keeps_flags) flags = 0;
    }

    // Maps a virtual register to its host register after checking that the entry declared it. With
    // 2 scratch registers and 1 saved register, R1 gives rdx and S0 gives rbx, while R2 and S1 end
    // in fail.
    [[gnu::always_inline]] x86::Gp gp(const char* call, Reg r) {
        auto n = static_cast<unsigned>(r);
        if (n > static_cast<unsigned>(Reg::S4)) fail(call, "unknown register %u", n);
        if (n < 4) {
            if (static_cast<int>(n) >= scratches)
                fail(call, "register %s is not available: the entry declared %d scratch registers",
                     kRegNames[n], scratches);
            return kScratchRegs[n];
        }
        if (static_cast<int>(n) - 4 >= saveds)
            fail(call, "register %s is not available: the entry declared %d saved registers",
                 kRegNames[n], saveds);
        return kSavedRegs[n - 4];
    }

    [[gnu::always_inline]] x86::Xmm xmm(const char* call, FReg r) {
        if (r != FReg::FR0) fail(call, "unknown float register %u", static_cast<unsigned>(r));
        if (fscratches < 1) fail(call, "register FR0 is not available: the entry declared no float registers");
        return x86::xmm0;
    }

    // Validates without emitting anything. Base and index registers must have been declared as
    // well as plain ones. mem_of, load and source rely on this check having run.
    [[gnu::always_inline]] void check_int_operand(const char* call, const Operand& o, const char* what, bool allow_imm) {
        switch (o.kind) {
        case Operand::Kind::Reg: gp(call, o.base); return;
        case Operand::Kind::FReg: fail(call, "%s is a float register in an integer operation", what);
        case Operand::Kind::Imm:
            if (!allow_imm) fail(call, "%s cannot be an immediate", what);
            return;
        case Operand::Kind::MemBase: gp(call, o.base); return;
        case Operand::Kind::MemBaseIndex: gp(call, o.base); gp(call, o.index); return;
        case Operand::Kind::MemAbs: return;
        }
        fail(call, "%s has an unknown operand kind %u", what, static_cast<unsigned>(o.kind));
    }

    [[gnu::always_inline]] void check_float_operand(const char* call, const Operand& o, const char* what) {
        switch (o.kind) {
        case Operand::Kind::FReg: xmm(call, o.freg); return;
        case Operand::Kind::Reg: fail(call, "%s is an integer register in a float operation", what);
        case Operand::Kind::Imm: fail(call, "%s cannot be an immediate in a float operation", what);
        case Operand::Kind::MemBase: gp(call, o.base); return;
        case Operand::Kind::MemBaseIndex: gp(call, o.base); gp(call, o.index); return;
        case Operand::Kind::MemAbs: return;
        }
        fail(call, "%s has an unknown operand kind %u", what, static_cast<unsigned>(o.kind));
    }

    // --- operand helpers (operands already checked) --------------------------------

    // Memory operand of the given size; an absolute address goes through kAddrTmp.
    [[gnu::always_inline]] x86::Mem mem_of(const Operand& o, unsigned size) {
        // May emit a mov into kAddrTmp, so callers get the operand before emitting the instruction
        // that uses it, and two absolute addresses cannot be live at once. A copy between two of
        // them loads the value into kValueTmp and then reuses kAddrTmp for the second address.
        switch (o.kind) {
        case Operand::Kind::MemBase:
            return x86::ptr(gp("", o.base), static_cast<std::int32_t>(o.value), size);
        case Operand::Kind::MemBaseIndex:
            return x86::ptr(gp("", o.base), gp("", o.index), 0, 0, size);
        default:
            a.mov(kAddrTmp, asmjit::Imm(o.value));
            return x86::ptr(kAddrTmp, 0, size);
        }
    }

    [[gnu::always_inline]] static x86::Gp sized(const x86::Gp& r, unsigned width) {
        switch (width) {
        case 1: return r.r8();
        case 2: return r.r16();
        case 4: return r.r32();
        default: return r.r64();
        }
    }

    // True when reading o depends on r, as the value, the base or the index; writing r first would
    // change what o yields.
    static bool uses_reg(const Operand& o, Reg r) {
        switch (o.kind) {
        case Operand::Kind::Reg:
        case Operand::Kind::MemBase: return o.base == r;
        case Operand::Kind::MemBaseIndex: return o.base == r || o.index == r;
        default: return false;
        }
    }

    // dst <- src at the given width (4: 32-bit, upper half cleared; 8).
    [[gnu::always_inline]] void load(const x86::Gp& dst, const Operand& src, unsigned width) {
        x86::Gp d = sized(dst, width);
        switch (src.kind) {
        case Operand::Kind::Reg: {
            x86::Gp s = sized(gp("", src.base), width);
            // A 32-bit mov of a register onto itself is kept, because it clears the upper half. At
            // 64 bits the same move would do nothing.
            if (width == 4 || s.id() != d.id()) a.mov(d, s);
            return;
        }
        // mov serves even for zero, since an xor would change flags that emit_op1 and emit_select
        // must preserve.
        case Operand::Kind::Imm:
            if (width == 4)
                a.mov(d, asmjit::Imm(static_cast<std::uint32_t>(src.value)));
            else
                a.mov(d, asmjit::Imm(src.value));
            return;
        default: a.mov(d, mem_of(src, width)); return;
        }
    }

    // Second operand of a two-operand instruction: register, imm32 or memory.
    [[gnu::always_inline]] asmjit::Operand source(const Operand& src, unsigned width) {
        switch (src.kind) {
        case Operand::Kind::Reg: return sized(gp("", src.base), width);
        case Operand::Kind::Imm:
            // Passed as a signed value with the same 32 bits: 0xFFFFFFFF becomes -1, which an
            // imm32 can hold.
            if (width == 4) return asmjit::Imm(static_cast<std::int32_t>(static_cast<std::uint32_t>(src.value)));
            if (fits_i32(src.value)) return asmjit::Imm(src.value);
            // Too wide for an immediate, so it takes kAddrTmp. The other operand must then not be
            // an absolute address, which would need the same register; emit_two_operand loads such
            // a first source into kValueTmp.
            a.mov(kAddrTmp, asmjit::Imm(src.value));
            return kAddrTmp;
        default: return mem_of(src, width);
        }
    }

    // mem <- value register at the given width.
    [[gnu::always_inline]] void store(const Operand& dst, const x86::Gp& value, unsigned width) {
        // Nothing but mov is emitted in this function, so flags set by the preceding operation
        // survive the store.
        if (dst.kind == Operand::Kind::Reg) {
            x86::Gp d = sized(gp("", dst.base), width);
            x86::Gp s = sized(value, width);
            if (width == 4 || d.id() != s.id()) a.mov(d, s);
            return;
        }
        a.mov(mem_of(dst, width), sized(value, width));
    }

    void emit_bytes(std::initializer_list<std::uint8_t> bytes) { a.embed(bytes.begin(), bytes.size()); }

    // Call right after emitting the instruction: the last four bytes are taken as the field to
    // patch. After a 5-byte jump placed at offset 16, a.offset() is 21 and the field starts at 17.
    Jump* new_jump(bool rewritable) {
        jumps.push_back(Jump{this, static_cast<std::uint32_t>(a.offset() - 4), rewritable, 0, 0, nullptr});
        return &jumps.back();
    }

    // Records the disp32 of the rip-relative instruction just emitted.
    void rip_fixup(FloatConst c) { rip_fixups.push_back({static_cast<std::uint32_t>(a.offset() - 4), c}); }

    // 16-byte operand at [rip + disp32], the displacement patched by rip_fixup.
    static x86::Mem float_const() { return x86::ptr(x86::rip, 0, 16); }

    // --- calls ---------------------------------------------------------------------

    // Checks a call signature; returns the number of integer arguments.
    int check_call_args(const char* call, const ArgTypes& t) {
        // Integer arguments are counted apart from float ones, since the two kinds travel in
        // different registers. For pointer, double, word the result is 2: the pointer is in R0,
        // the double in FR0 and the word in R1.
        if (t.count > 3) fail(call, "%u arguments; at most three are supported", t.count);
        if (t.result > ARG_F32) fail(call, "unknown result type %u", t.result);
        int ints = 0, floats = 0;
        for (unsigned i = 0; i < t.count; ++i) {
            ArgType at = t.args[i];
            if (at == ARG_W || at == ARG_32 || at == ARG_P) {
                gp(call, static_cast<Reg>(ints));
                ++ints;
            } else if (at == ARG_F64 || at == ARG_F32) {
                xmm(call, FReg::FR0);
                if (++floats > 1) fail(call, "more than one float argument; only FR0 carries one");
            } else {
                fail(call, "argument %u has an unknown or void type %u", i + 1, at);
            }
        }
        return ints;
    }

    void move_call_args(int ints) {
        // rdi <- R0 (rax), rsi <- R1 (rdx), rdx <- R2 (r8): in this order no source is
        // overwritten before it is read. A float argument already sits in xmm0.
        for (int i = 0; i < ints; ++i) a.mov(kArgRegs[i], kScratchRegs[i]);
    }

    void emit_epilogue() {
        // Undoes emit_enter in reverse. It leaves kAddrTmp and the argument registers alone, so
        // emit_icall can run it between setting up a tail call and jumping.
        if (stack_pad) a.add(x86::rsp, 8);
        for (int i = saveds - 1; i >= 0; --i) a.pop(kSavedRegs[i]);
    }

    // --- generation ----------------------------------------------------------------

    void emit_unresolved_stub(std::uint32_t slot, std::uintptr_t placeholder) {
        // Comes first, because the alignment below moves rsp away from the return address. The
        // stub is entered by a call, so that address is on top of the stack.
        a.mov(x86::rdx, x86::ptr(x86::rsp, 0, 8));  // return address: the call site
        // report_unresolved_call expects a 16-byte aligned stack at the call; the old rsp can be
        // lost since that function does not return.
        a.and_(x86::rsp, -16);
        a.mov(x86::edi, slot);
        a.mov(x86::rsi, asmjit::Imm(static_cast<std::int64_t>(placeholder)));
        a.mov(x86::rax, asmjit::Imm(reinterpret_cast<std::int64_t>(&report_unresolved_call)));
        a.call(x86::rax);
        a.ud2();
    }

    void* generate();
};

Compiler::Compiler() : impl_(std::make_unique<Impl>()) {}
Compiler::~Compiler() = default;

// Checks the declaration, records which registers later emit calls may use, then emits the pushes
// and argument moves. A further call starts another function in the same code and replaces the
// recorded frame.
void Compiler::emit_enter(std::uint32_t options, ArgTypes arg_types, int scratches, int saveds,
                          int fscratches, int local_size) {
    const char* call = "emit_enter";
    Impl& m = *impl_;
    if (m.generated) fail(call, "the code was generated already");
    if (options != 0) fail(call, "unknown options 0x%x", options);
    if (local_size != 0) fail(call, "a local area (%d bytes) is not supported", local_size);
    if (scratches < 0 || scratches > kMaxScratches)
        fail(call, "%d scratch registers; 0 to %d are available", scratches, kMaxScratches);
    if (saveds < 0 || saveds > kMaxSaveds)
        fail(call, "%d saved registers; 0 to %d are available", saveds, kMaxSaveds);
    if (fscratches < 0 || fscratches > 1)
        fail(call, "%d float scratch registers; 0 or 1 are available", fscratches);
    if (arg_types.count > 3) fail(call, "%u arguments; at most three are supported", arg_types.count);
    if (arg_types.result != ARG_VOID) fail(call, "only functions without a result can be entered");

    Reg dest[3];
    for (unsigned i = 0; i < arg_types.count; ++i) {
        // ARG_SCRATCH_REG picks between Ri and Si for argument i. With a plain first argument and
        // a flagged second, they go to S0 and R1. The index counts all arguments, so a plain
        // second argument takes S1 even if the first went to R0.
        ArgType at = arg_types.args[i] & ~ARG_SCRATCH_REG;
        bool in_scratch = (arg_types.args[i] & ARG_SCRATCH_REG) != 0;
        if (at != ARG_W && at != ARG_32 && at != ARG_P)
            fail(call, "argument %u has type %u; only integer and pointer arguments can be received",
                 i + 1, at);
        if (in_scratch && static_cast<int>(i) >= scratches)
            fail(call, "argument %u is received in R%u, but only %d scratch registers are declared", i + 1,
                 i, scratches);
        if (!in_scratch && static_cast<int>(i) >= saveds)
            fail(call, "argument %u is received in S%u, but only %d saved registers are declared", i + 1, i,
                 saveds);
        dest[i] = static_cast<Reg>(in_scratch ? i : 4 + i);
    }

    m.entered = true;
    m.scratches = scratches;
    m.saveds = saveds;
    m.fscratches = fscratches;
    m.flags = 0;
    // The return address leaves rsp 8 off 16-byte alignment; an odd number of pushes
    // restores it, an even number needs 8 more bytes.
    m.stack_pad = saveds % 2 == 0;
    for (int i = 0; i < saveds; ++i) m.a.push(kSavedRegs[i]);
    // With 2 saved registers, 8 + 16 bytes are on the stack and the pad makes 32; with 3, 8 + 24
    // is 32 without it.
    if (m.stack_pad) m.a.sub(x86::rsp, 8);
    // Last argument first: rdx (the third) is R1's register.
    for (int i = static_cast<int>(arg_types.count) - 1; i >= 0; --i)
        m.a.mov(m.gp(call, dest[i]), kArgRegs[i]);
}

void Compiler::emit_return_void() {
    impl_->begin("emit_return_void");
    impl_->emit_epilogue();
    impl_->a.ret();
}

// Multiply and divide with implicit operands. R0 and R1 are rax and rdx, the registers these x86
// instructions work on, so both must be declared. A product leaves its low half in R0 and its high
// half in R1; a division leaves the quotient in R0 and the remainder in R1.
void Compiler::emit_op0(Op op) {
    const char* call = "emit_op0";
    Impl& m = *impl_;
    m.begin(call);
    bool is32 = (op & OP32) != 0;
    Op base = op & ~OP32;
    if (base < LMUL_UW || base > DIVMOD_SW || (op & ~(OP32 | 0xFFu)) != 0)
        fail(call, "unknown operation 0x%x", op);
    m.gp(call, R0);
    m.gp(call, R1);
    switch (base) {
    case LMUL_UW:
    case LMUL_SW:
        if (is32) fail(call, "the widening multiply has no 32-bit form");
        if (base == LMUL_UW)
            m.a.mul(x86::rdx);
        else
            m.a.imul(x86::rdx);
        return;
    default: {
        x86::Gp divisor = Impl::sized(kAddrTmp, is32 ? 4 : 8);
        // The divisor moves out of rdx first, since the dividend occupies rdx:rax. With R0 = 17
        // and R1 = 5, r11 takes 5, rdx becomes 0 and div leaves 3 in R0 and 2 in R1.
        m.a.mov(divisor, Impl::sized(x86::rdx, is32 ? 4 : 8));
        if (base == DIVMOD_UW) {
            m.a.xor_(x86::edx, x86::edx);
            m.a.div(divisor);
        } else {
            // cdq and cqo spread the sign of R0 through edx or rdx: R0 = -7 gives an upper half of
            // -1, and idiv by 2 yields -3 with remainder -1.
            if (is32)
                m.a.cdq();
            else
                m.a.cqo();
            m.a.idiv(divisor);
        }
        return;
    }
    }
}

// Emits moves alone, so flags from an earlier operation remain usable. The operation is first
// reduced to a width and a signedness. A register destination gets the value extended to 64 bits;
// memory receives just the low bytes.
void Compiler::emit_op1(Op op, Operand dst, Operand src) {
    const char* call = "emit_op1";
    Impl& m = *impl_;
    m.begin(call, true);
    m.check_int_operand(call, dst, "the destination", false);
    m.check_int_operand(call, src, "the source", true);
    Op base = op & ~OP32;
    if (base < MOV || base > MOV_P || (op & ~(OP32 | 0xFFu)) != 0) fail(call, "unknown operation 0x%x", op);
    if ((op & OP32) && base != MOV) fail(call, "only MOV has a 32-bit form (MOV32)");

    unsigned width = 8;
    bool sign = false;
    switch (base) {
    case MOV_U8: width = 1; break;
    case MOV_S8: width = 1; sign = true; break;
    case MOV_U16: width = 2; break;
    case MOV_S16: width = 2; sign = true; break;
    case MOV_U32: width = 4; break;
    case MOV_S32: width = 4; sign = true; break;
    default: width = (op & OP32) ? 4 : 8; break;
    }

    if (dst.kind == Operand::Kind::Reg) {
        x86::Gp d = m.gp(call, dst.base);
        if (src.kind == Operand::Kind::Imm) {
            // The extension is done here, at emit time: 0x1FF becomes 255 with MOV_U8 and -1 with
            // MOV_S8.
            std::int64_t v = src.value;
            switch (width) {
            case 1: v = sign ? std::int64_t{static_cast<std::int8_t>(v)} : std::int64_t{static_cast<std::uint8_t>(v)}; break;
            case 2: v = sign ? std::int64_t{static_cast<std::int16_t>(v)} : std::int64_t{static_cast<std::uint16_t>(v)}; break;
            case 4: v = sign ? std::int64_t{static_cast<std::int32_t>(v)} : std::int64_t{static_cast<std::uint32_t>(v)}; break;
            default: break;
            }
            m.a.mov(d, asmjit::Imm(v));
            return;
        }
        if (width == 8 || (width == 4 && !sign)) {
            m.load(d, src, width);
            return;
        }
        if (width == 4) {
            if (src.kind == Operand::Kind::Reg)
                m.a.movsxd(d, m.gp(call, src.base).r32());
            else
                m.a.movsxd(d, m.mem_of(src, 4));
            return;
        }
        asmjit::Operand s;
        if (src.kind == Operand::Kind::Reg)
            s = Impl::sized(m.gp(call, src.base), width);
        else
            s = m.mem_of(src, width);
        // Writing the 32-bit register is enough for zero extension, because that clears the upper
        // half; sign extension has to fill all 64 bits.
        if (sign)
            m.a.emit(x86::Inst::kIdMovsx, d, s);
        else
            m.a.emit(x86::Inst::kIdMovzx, d.r32(), s);
        return;
    }

    // Into memory the low `width` bytes of the source are stored.
    if (src.kind == Operand::Kind::Reg) {
        m.a.mov(m.mem_of(dst, width), Impl::sized(m.gp(call, src.base), width));
        return;
    }
    // A store takes an immediate of at most 32 bits. Narrow values are sign-extended, which does
    // not change the stored bytes: 0xFF at width 1 becomes -1 and still stores FF.
    if (src.kind == Operand::Kind::Imm && (width < 8 || fits_i32(src.value))) {
        std::int64_t v = src.value;
        if (width == 1) v = static_cast<std::int8_t>(v);
        if (width == 2) v = static_cast<std::int16_t>(v);
        if (width == 4) v = static_cast<std::int32_t>(v);
        m.a.mov(m.mem_of(dst, width), asmjit::Imm(v));
        return;
    }
    // Memory to memory, or a 64-bit immediate: through a register, reading only the
    // bytes that are stored.
    if (width < 4 && src.kind != Operand::Kind::Imm)
        m.a.movzx(kValueTmp.r32(), m.mem_of(src, width));
    else
        m.load(kValueTmp, src, width < 4 ? 4 : width);
    m.store(dst, kValueTmp, width);
}

namespace {

struct Op2Info {
    bool shift;
    bool masked;
    asmjit::InstId inst;
};

}  // namespace

using Impl = Compiler::Impl;

// Shared by emit_op2, emit_op2u and emit_cmp; a null dst means that the flags are the sole result.
// After the checks, SUB without a destination becomes a cmp, and the rest computes in a work
// register and stores it.
static void emit_two_operand(Compiler::Impl& m, const char* call, Op op, const Operand* dst,
                             const Operand& src1, const Operand& src2) {
    // Bits 10 to 14 hold a condition number plus one, so that zero means no condition was
    // requested; SET_Z is a flag of its own.
    const Op kFlagMask = SET_Z | (0x1Fu << 10);
    Op req = op & kFlagMask;
    bool is32 = (op & OP32) != 0;
    Op base = op & ~(OP32 | kFlagMask);
    if (base < ADD || base > ROTL || (op & ~(OP32 | kFlagMask | 0xFFu)) != 0)
        fail(call, "unknown operation 0x%x", op);
    if (dst) m.check_int_operand(call, *dst, "the destination", false);
    m.check_int_operand(call, src1, "the first source", true);
    m.check_int_operand(call, src2, "the second source", true);

    Cond set_cond = (req >> 10) & 0x1Fu;
    if (set_cond != 0) {
        if (!is_int_cond(set_cond - 1))
            fail(call, "an integer operation cannot set condition %u", set_cond - 1);
        if (base != SUB) fail(call, "only SUB can set conditions other than SET_Z");
    }
    // x86 leaves the flags unchanged when a shift count is zero, and rotates do not touch ZF, so
    // ZF would not describe the result.
    if ((req & SET_Z) && base >= SHL) fail(call, "shifts and rotates do not set flags");

    unsigned width = is32 ? 4 : 8;
    Op2Info info{};
    switch (base) {
    case ADD: info = {false, false, x86::Inst::kIdAdd}; break;
    case SUB: info = {false, false, x86::Inst::kIdSub}; break;
    case AND: info = {false, false, x86::Inst::kIdAnd}; break;
    case OR: info = {false, false, x86::Inst::kIdOr}; break;
    case XOR: info = {false, false, x86::Inst::kIdXor}; break;
    case SHL: info = {true, false, x86::Inst::kIdShl}; break;
    case MSHL: info = {true, true, x86::Inst::kIdShl}; break;
    case MLSHR: info = {true, true, x86::Inst::kIdShr}; break;
    case MASHR: info = {true, true, x86::Inst::kIdSar}; break;
    default: info = {true, true, x86::Inst::kIdRol}; break;
    }
    if (base == SHL && (src2.kind != Operand::Kind::Imm || src2.value < 0 ||
                        src2.value >= static_cast<std::int64_t>(width * 8)))
        fail(call, "SHL takes an immediate count from 0 to %u; use MSHL for other counts", width * 8 - 1);

    // Flags only: a compare, or the operation into a scratch register.
    if (!dst && base == SUB) {
        // cmp takes a register first, or memory first with a register or imm32 second. Otherwise
        // src1 is loaded into kValueTmp: for two memory operands, an immediate src1, or memory
        // against a wide immediate, where both might want kAddrTmp.
        bool direct = src1.kind == Operand::Kind::Reg ||
                      (is_mem(src1) && (src2.kind == Operand::Kind::Reg ||
                                        (src2.kind == Operand::Kind::Imm &&
                                         (is32 || fits_i32(src2.value)))));
        if (direct) {
            asmjit::Operand first = src1.kind == Operand::Kind::Reg
                                        ? asmjit::Operand(Impl::sized(m.gp(call, src1.base), width))
                                        : asmjit::Operand(m.mem_of(src1, width));
            asmjit::Operand second = m.source(src2, width);
            m.a.emit(x86::Inst::kIdCmp, first, second);
        } else {
            m.load(kValueTmp, src1, width);
            m.a.emit(x86::Inst::kIdCmp, Impl::sized(kValueTmp, width), m.source(src2, width));
        }
        m.flags = req;
        return;
    }

    // Computes directly in the destination unless src2 reads it. For R0 = R1 - R0, loading R1 into
    // rax would destroy the subtrahend, so the work happens in r10 and is copied to rax
    // afterwards.
    x86::Gp work = kValueTmp;
    if (dst && dst->kind == Operand::Kind::Reg && !Impl::uses_reg(src2, dst->base))
        work = m.gp(call, dst->base);
    work = Impl::sized(work, width);

    // Variable shifts take their count in cl. A 32-bit load suffices because the hardware uses
    // just the low 5 or 6 bits.
    if (info.shift && src2.kind != Operand::Kind::Imm) m.load(x86::rcx, src2, 4);
    m.load(work, src1, width);
    if (info.shift) {
        if (src2.kind == Operand::Kind::Imm) {
            // A count of 33 for a 32-bit MSHL becomes 1; a count of 0 emits nothing, the load
            // having already produced the result.
            unsigned count = static_cast<unsigned>(src2.value) & (width * 8 - 1);
            if (count != 0) m.a.emit(info.inst, work, asmjit::Imm(count));
        } else {
            m.a.emit(info.inst, work, x86::cl);
        }
    } else {
        m.a.emit(info.inst, work, m.source(src2, width));
    }
    if (dst && !(dst->kind == Operand::Kind::Reg && m.gp(call, dst->base).id() == work.id()))
        m.store(*dst, work, width);
    m.flags = req;
}

void Compiler::emit_op2(Op op, Operand dst, Operand src1, Operand src2) {
    impl_->begin("emit_op2");
    emit_two_operand(*impl_, "emit_op2", op, &dst, src1, src2);
}

void Compiler::emit_op2u(Op op, Operand src1, Operand src2) {
    impl_->begin("emit_op2u");
    emit_two_operand(*impl_, "emit_op2u", op, nullptr, src1, src2);
}

// The condition must follow from what the last operation requested. Integer conditions whose
// numbers differ in the lowest bit alone answer for each other, which relies on opposites being
// numbered that way. An integer condition also answers EQUAL and NOT_EQUAL, since the subtraction
// or cmp sets ZF. Float conditions must match exactly, because the operand order of the compare
// depends on the one requested.
static void check_condition_set(const char* call, Op flags, Cond type) {
    bool ok = false;
    if (type == EQUAL || type == NOT_EQUAL) ok = (flags & SET_Z) != 0;
    Cond set = (flags >> 10) & 0x1Fu;
    if (set != 0) {
        --set;
        if (is_int_cond(type) && is_int_cond(set) && (set & ~1u) == (type & ~1u)) ok = true;
        if (is_int_cond(set) && (type == EQUAL || type == NOT_EQUAL)) ok = true;
        if (is_float_cond(type) && set == type) ok = true;
    }
    if (!ok) fail(call, "condition %u was not set by the latest flag-setting operation", type);
}

// Writes 1 or 0 into dst. The value is built in rcx, an emitter register, so the registers that
// address a memory destination stay intact.
void Compiler::emit_op_flags(Op op, Operand dst, Cond type) {
    const char* call = "emit_op_flags";
    Impl& m = *impl_;
    m.begin(call, true);
    if (op != MOV && op != MOV32) fail(call, "operation 0x%x; only MOV and MOV32 are supported", op);
    if (!is_int_cond(type) && !is_float_cond(type)) fail(call, "unknown condition %u", type);
    m.check_int_operand(call, dst, "the destination", false);
    check_condition_set(call, m.flags, type);

    // None of these instructions changes the flags.
    switch (type) {
    // An unordered compare sets ZF, PF and CF together, so ZF alone would call a NaN equal. ecx
    // starts as the inverse of PF and is replaced by 0 when ZF is clear: 1.0 against NaN gives PF
    // = 1 and ecx = 0.
    case F_EQUAL:  // ZF set and PF clear
        m.a.setnp(x86::cl);
        m.a.movzx(x86::ecx, x86::cl);
        // A mov and not an xor, which would overwrite ZF before cmovne reads it.
        m.a.mov(kValueTmp.r32(), 0);
        m.a.cmovne(x86::ecx, kValueTmp.r32());
        break;
    // The compare was emitted with its operands swapped, so "above" means that the first source is
    // less. Unordered sets CF, which makes both seta and setae give 0.
    case F_LESS: m.a.seta(x86::cl); m.a.movzx(x86::ecx, x86::cl); break;
    case F_LESS_EQUAL: m.a.setae(x86::cl); m.a.movzx(x86::ecx, x86::cl); break;
    default:
        m.a.set(int_cc(type), x86::cl);
        m.a.movzx(x86::ecx, x86::cl);
        break;
    }
    m.store(dst, x86::rcx, op == MOV32 ? 4 : 8);
}

// Sets dst_reg to src1 if the condition holds and to src2_reg otherwise. mov and cmov leave the
// flags as they are, so several selects can follow one compare.
void Compiler::emit_select(Cond type, Reg dst_reg, Operand src1, Reg src2_reg) {
    const char* call = "emit_select";
    Impl& m = *impl_;
    m.begin(call, true);
    Cond cond = type & ~OP32;
    unsigned width = (type & OP32) ? 4 : 8;
    if (!is_int_cond(cond)) fail(call, "condition %u; only integer conditions are supported", type);
    check_condition_set(call, m.flags, cond);
    x86::Gp d = Impl::sized(m.gp(call, dst_reg), width);
    x86::Gp s2 = Impl::sized(m.gp(call, src2_reg), width);
    m.check_int_operand(call, src1, "the first source", true);

    // cmov has no immediate form, and src1 may depend on dst_reg, which the mov below overwrites.
    // Such a value goes to kValueTmp first; another register is used directly.
    x86::Gp s1 = Impl::sized(kValueTmp, width);
    if (src1.kind == Operand::Kind::Reg && src1.base != dst_reg)
        s1 = Impl::sized(m.gp(call, src1.base), width);
    else
        m.load(s1, src1, width);
    if (d.id() != s2.id() || width == 4) m.a.mov(d, s2);
    m.a.cmov(int_cc(cond), d, s1);
}

namespace {

bool float_op_in(Op base, Op lo, Op hi) { return base >= lo && base <= hi; }

}  // namespace

// Float operations with one source, plus the compare, which takes its two operands in dst and src.
// A result for memory is computed in kFloatTmp, so FR0 keeps its value then.
void Compiler::emit_fop1(Op op, Operand dst, Operand src) {
    const char* call = "emit_fop1";
    Impl& m = *impl_;
    m.begin(call);
    const Op kFlagMask = SET_Z | (0x1Fu << 10);
    Op req = op & kFlagMask;
    bool single = (op & OP32) != 0;
    Op base = op & ~(OP32 | kFlagMask);
    if (!float_op_in(base, MOV_F64, CMP_F64) || (op & ~(OP32 | kFlagMask | 0xFFu)) != 0)
        fail(call, "unknown operation 0x%x", op);
    if (req != 0 && base != CMP_F64) fail(call, "only CMP_F64 and CMP_F32 set flags");
    unsigned fsize = single ? 4 : 8;

    auto xmm_or_mem = [&](const Operand& o, unsigned size) -> asmjit::Operand {
        if (o.kind == Operand::Kind::FReg) return m.xmm(call, o.freg);
        return m.mem_of(o, size);
    };
    // Working register for a float result: FR0 when it is the destination.
    x86::Xmm work = dst.kind == Operand::Kind::FReg ? x86::xmm0 : kFloatTmp;
    auto load_float = [&](const x86::Xmm& to, const Operand& from, bool is_single) {
        if (from.kind == Operand::Kind::FReg) {
            if (to.id() != 0) m.a.movapd(to, x86::xmm0);
        } else if (is_single) {
            m.a.movss(to, m.mem_of(from, 4));
        } else {
            m.a.movsd(to, m.mem_of(from, 8));
        }
    };
    auto store_float = [&](const x86::Xmm& from, bool is_single) {
        if (dst.kind == Operand::Kind::FReg) {
            if (from.id() != 0) m.a.movapd(x86::xmm0, from);
        } else if (is_single) {
            m.a.movss(m.mem_of(dst, 4), from);
        } else {
            m.a.movsd(m.mem_of(dst, 8), from);
        }
    };

    switch (base) {
    case MOV_F64:
        m.check_float_operand(call, dst, "the destination");
        m.check_float_operand(call, src, "the source");
        if (dst.kind == Operand::Kind::FReg && src.kind == Operand::Kind::FReg) return;
        load_float(work, src, single);
        store_float(work, single);
        return;
    case NEG_F64:
    case ABS_F64: {
        m.check_float_operand(call, dst, "the destination");
        m.check_float_operand(call, src, "the source");
        load_float(work, src, single);
        // The sign is changed bitwise, which also covers zeros and NaNs: xor with Sign64 turns 0.0
        // into -0.0, where subtracting from zero would give 0.0. The and with Abs64 clears the top
        // bit.
        FloatConst c = base == NEG_F64 ? (single ? FloatConst::Sign32 : FloatConst::Sign64)
                                       : (single ? FloatConst::Abs32 : FloatConst::Abs64);
        if (base == NEG_F64)
            m.a.xorps(work, Impl::float_const());
        else
            m.a.andps(work, Impl::float_const());
        // Must follow the xorps or andps at once: the displacement is the last four bytes emitted,
        // and the store below may add more.
        m.rip_fixup(c);
        store_float(work, single);
        return;
    }
    case CONV_F64_FROM_F32:
        m.check_float_operand(call, dst, "the destination");
        m.check_float_operand(call, src, "the source");
        // Plain: single to double. With OP32: double to single.
        if (single)
            m.a.emit(x86::Inst::kIdCvtsd2ss, work, xmm_or_mem(src, 8));
        else
            m.a.emit(x86::Inst::kIdCvtss2sd, work, xmm_or_mem(src, 4));
        store_float(work, single);
        return;
    case CONV_SW_FROM_F64:
    case CONV_S32_FROM_F64: {
        m.check_int_operand(call, dst, "the destination", false);
        m.check_float_operand(call, src, "the source");
        unsigned iw = base == CONV_SW_FROM_F64 ? 8 : 4;
        x86::Gp w = Impl::sized(dst.kind == Operand::Kind::Reg ? m.gp(call, dst.base) : kValueTmp, iw);
        // Truncates toward zero, 2.9 to 2 and -2.9 to -2. A NaN or a value out of range gives the
        // smallest integer of the width, the x86 answer to an invalid conversion.
        m.a.emit(single ? x86::Inst::kIdCvttss2si : x86::Inst::kIdCvttsd2si, w,
                 xmm_or_mem(src, single ? 4 : 8));
        if (dst.kind != Operand::Kind::Reg) m.store(dst, w, iw);
        return;
    }
    case CONV_F64_FROM_SW:
    case CONV_F64_FROM_S32: {
        m.check_float_operand(call, dst, "the destination");
        m.check_int_operand(call, src, "the source", true);
        unsigned iw = base == CONV_F64_FROM_SW ? 8 : 4;
        asmjit::Operand s;
        if (src.kind == Operand::Kind::Imm) {
            m.load(kValueTmp, src, iw);
            s = Impl::sized(kValueTmp, iw);
        } else if (src.kind == Operand::Kind::Reg) {
            s = Impl::sized(m.gp(call, src.base), iw);
        } else {
            s = m.mem_of(src, iw);
        }
        m.a.emit(single ? x86::Inst::kIdCvtsi2ss : x86::Inst::kIdCvtsi2sd, work, s);
        store_float(work, single);
        return;
    }
    default: {  // CMP_F64
        m.check_float_operand(call, dst, "the first source");
        m.check_float_operand(call, src, "the second source");
        Cond set = (req >> 10) & 0x1Fu;
        if ((req & SET_Z) || set == 0 || !is_float_cond(set - 1))
            fail(call, "a float compare sets exactly one of SET_F_EQUAL, SET_F_LESS, SET_F_LESS_EQUAL");
        // Equality compares src1 with src2; the ordered less forms compare src2 with
        // src1 so that "above" (false when unordered) answers them.
        const Operand& first = set - 1 == F_EQUAL ? dst : src;
        const Operand& second = set - 1 == F_EQUAL ? src : dst;
        // The compare needs a register first, so a memory operand is loaded into kFloatTmp. For
        // F_LESS with FR0 and memory, the memory value goes to xmm15 and is compared with xmm0.
        x86::Xmm f = x86::xmm0;
        if (first.kind != Operand::Kind::FReg) {
            load_float(kFloatTmp, first, single);
            f = kFloatTmp;
        }
        m.a.emit(single ? x86::Inst::kIdUcomiss : x86::Inst::kIdUcomisd, f, xmm_or_mem(second, fsize));
        m.flags = req;
        return;
    }
    }
}

void Compiler::emit_fop2(Op op, Operand dst, Operand src1, Operand src2) {
    const char* call = "emit_fop2";
    Impl& m = *impl_;
    m.begin(call);
    bool single = (op & OP32) != 0;
    Op base = op & ~OP32;
    if (!float_op_in(base, ADD_F64, DIV_F64) || (op & ~(OP32 | 0xFFu)) != 0)
        fail(call, "unknown operation 0x%x", op);
    m.check_float_operand(call, dst, "the destination");
    m.check_float_operand(call, src1, "the first source");
    m.check_float_operand(call, src2, "the second source");
    unsigned size = single ? 4 : 8;

    // Working in FR0 is possible unless src2 is FR0, whose value loading src1 would destroy. For
    // FR0 = [mem] - FR0 the difference forms in xmm15 and is copied back.
    x86::Xmm work = (dst.kind == Operand::Kind::FReg && src2.kind != Operand::Kind::FReg) ? x86::xmm0
                                                                                          : kFloatTmp;
    if (src1.kind == Operand::Kind::FReg) {
        if (work.id() != 0) m.a.movapd(work, x86::xmm0);
    } else {
        m.a.emit(single ? x86::Inst::kIdMovss : x86::Inst::kIdMovsd, work, m.mem_of(src1, size));
    }
    asmjit::Operand s2 = src2.kind == Operand::Kind::FReg ? asmjit::Operand(x86::xmm0)
                                                          : asmjit::Operand(m.mem_of(src2, size));
    // Both tables follow the order of the operation numbers from ADD_F64 to DIV_F64; a new
    // operation in between needs an entry in each.
    static const asmjit::InstId kDouble[] = {x86::Inst::kIdAddsd, x86::Inst::kIdSubsd, x86::Inst::kIdMulsd,
                                             x86::Inst::kIdDivsd};
    static const asmjit::InstId kSingle[] = {x86::Inst::kIdAddss, x86::Inst::kIdSubss, x86::Inst::kIdMulss,
                                             x86::Inst::kIdDivss};
    m.a.emit((single ? kSingle : kDouble)[base - ADD_F64], work, s2);
    if (dst.kind == Operand::Kind::FReg) {
        if (work.id() != 0) m.a.movapd(x86::xmm0, work);
    } else {
        m.a.emit(single ? x86::Inst::kIdMovss : x86::Inst::kIdMovsd, m.mem_of(dst, size), work);
    }
}

Label* Compiler::emit_label() {
    Impl& m = *impl_;
    if (m.generated) fail("emit_label", "the code was generated already");
    // Flag requests end here, because a jump to the label can arrive with different flags.
    m.flags = 0;
    m.labels.push_back(Label{&m, static_cast<std::uint32_t>(m.a.offset())});
    return &m.labels.back();
}

Jump* Compiler::emit_jump(std::uint32_t type) {
    const char* call = "emit_jump";
    Impl& m = *impl_;
    m.begin(call);
    if (type != JUMP) fail(call, "jump type 0x%x; only JUMP is supported", type);
    // The displacement stays zero until generate() knows the label; new_jump records where it
    // lies.
    m.emit_bytes({0xE9, 0, 0, 0, 0});
    return m.new_jump(false);
}

Jump* Compiler::emit_cmp(std::uint32_t type, Operand src1, Operand src2) {
    const char* call = "emit_cmp";
    Impl& m = *impl_;
    m.begin(call);
    Cond cond = type & ~OP32;
    if (!is_int_cond(cond) || (type & ~(OP32 | 0xFFu)) != 0)
        fail(call, "condition 0x%x; only integer conditions are supported", type);
    // No flags are requested: the jcc below reads them at once, and nothing is left for later
    // consumers.
    emit_two_operand(m, call, SUB | (type & OP32), nullptr, src1, src2);
    m.flags = 0;
    m.emit_bytes({0x0F, jcc_opcode(cond), 0, 0, 0, 0});
    return m.new_jump(false);
}

void Compiler::emit_ijump(std::uint32_t type, Operand src) {
    const char* call = "emit_ijump";
    Impl& m = *impl_;
    m.begin(call);
    if (type != JUMP) fail(call, "jump type 0x%x; only JUMP is supported", type);
    m.check_int_operand(call, src, "the target", true);
    if (src.kind == Operand::Kind::Reg) {
        m.a.jmp(m.gp(call, src.base));
    } else {
        m.load(kAddrTmp, src, 8);
        m.a.jmp(kAddrTmp);
    }
}

Jump* Compiler::emit_call(std::uint32_t type, ArgTypes arg_types) {
    const char* call = "emit_call";
    Impl& m = *impl_;
    m.begin(call);
    if ((type & ~REWRITABLE_JUMP) != CALL) {
        if ((type & CALL_RETURN) != 0) fail(call, "CALL_RETURN is supported by emit_icall only");
        fail(call, "call type 0x%x; only CALL, optionally with REWRITABLE_JUMP, is supported", type);
    }
    // Arguments are taken from R0 to R2 in order and moved to the argument registers, where a
    // function begun with emit_enter looks for them.
    m.move_call_args(m.check_call_args(call, arg_types));
    if (type & REWRITABLE_JUMP) {
        // Calls through memory, so the target can change without writing to the sealed code. The
        // slot number is the position in slot_jumps, which generate() uses to lay out the table.
        m.emit_bytes({0xFF, 0x15, 0, 0, 0, 0});  // call [rip + slot]
        Jump* j = m.new_jump(true);
        j->slot = static_cast<std::uint32_t>(m.slot_jumps.size());
        m.slot_jumps.push_back(j);
        return j;
    }
    m.emit_bytes({0xE8, 0, 0, 0, 0});
    return m.new_jump(false);
}

void Compiler::emit_icall(std::uint32_t type, ArgTypes arg_types, Operand src) {
    const char* call = "emit_icall";
    Impl& m = *impl_;
    m.begin(call);
    if ((type & ~CALL_RETURN) != CALL)
        fail(call, "call type 0x%x; only CALL, optionally with CALL_RETURN, is supported", type);
    int ints = m.check_call_args(call, arg_types);
    m.check_int_operand(call, src, "the target", true);
    // The target is read first, so argument moves cannot overwrite it.
    m.load(kAddrTmp, src, 8);
    m.move_call_args(ints);
    // A tail call: the frame is gone before the jump, so the target returns straight to this
    // function's caller.
    if (type & CALL_RETURN) {
        m.emit_epilogue();
        m.a.jmp(kAddrTmp);
    } else {
        m.a.call(kAddrTmp);
    }
}

// Appends stubs and constants, copies everything into a block, fills in the displacements and
// slots, then seals it. Returns null when memory or the sealing is refused; even then it cannot be
// repeated.
void* Compiler::Impl::generate() {
    const char* call = "generate_code";
    if (generated) fail(call, "the code was generated already");
    for (const Jump& j : jumps)
        if (!j.rewritable && !j.label) fail(call, "a jump or call was never given a label (set_label)");

    std::vector<std::uint32_t> stub_offsets;
    stub_offsets.reserve(slot_jumps.size());
    // One stub per rewritable call, behind the function code and reached through the initial slot
    // value. An unset call thus ends in a report naming its slot.
    for (const Jump* j : slot_jumps) {
        stub_offsets.push_back(static_cast<std::uint32_t>(a.offset()));
        emit_unresolved_stub(j->slot, j->placeholder);
    }
    std::size_t pool_offset = 0;
    if (!rip_fixups.empty()) {
        // xorps and andps fault on a memory operand that is not 16-byte aligned. The block starts
        // on a 16-byte boundary, so aligning the offset aligns the address.
        a.align(asmjit::AlignMode::kZero, 16);
        pool_offset = a.offset();
        const std::uint32_t sign32 = 0x80000000u, abs32 = 0x7FFFFFFFu;
        const std::uint64_t sign64 = 0x8000000000000000ull, abs64 = 0x7FFFFFFFFFFFFFFFull;
        // The order must be that of FloatConst, 16 bytes per entry: Sign64, the third, lies at
        // pool_offset + 32.
        a.embedUInt32(sign32, 4);
        a.embedUInt32(abs32, 4);
        a.embedUInt64(sign64, 2);
        a.embedUInt64(abs64, 2);
    }

    generated = true;
    code_size = a.offset();
    CodeBlock block = allocate_code_block(code_size, slot_jumps.size() * sizeof(std::uint64_t));
    if (!block.code) {
        code_size = 0;
        return nullptr;
    }
    std::uint8_t* out = block.code;
    if (code_size != 0) { // an empty buffer may have no storage
        std::memcpy(out, a.bufferData(), code_size);
    }

    // Displacements count from the end of the four-byte field, hence the + 4 in the calls below.
    // memcpy is used since the field need not be aligned.
    auto put32 = [&](std::uint32_t at, std::int64_t v) {
        std::int32_t v32 = static_cast<std::int32_t>(v);
        std::memcpy(out + at, &v32, 4);
    };
    // A rewritable call reaches its slot in the data pages; a plain jump needs offsets alone. With
    // the field at 1 and the label at 20, the value is 20 - (1 + 4) = 15.
    for (const Jump& j : jumps) {
        if (j.rewritable) {
            std::uint8_t* slot = block.data + 8 * j.slot;
            put32(j.patch_offset, slot - (out + j.patch_offset + 4));
        } else {
            put32(j.patch_offset, static_cast<std::int64_t>(j.label->offset) - (j.patch_offset + 4));
        }
    }
    for (const RipFixup& f : rip_fixups) {
        std::int64_t target = static_cast<std::int64_t>(pool_offset + 16 * static_cast<std::size_t>(f.constant));
        put32(f.patch_offset, target - (f.patch_offset + 4));
    }
    for (std::size_t i = 0; i < slot_jumps.size(); ++i) {
        std::uint64_t stub = reinterpret_cast<std::uintptr_t>(out + stub_offsets[i]);
        std::memcpy(block.data + 8 * i, &stub, 8);
    }
    // After this the code pages are read and execute, so the patching above had to be complete;
    // the slots stay writable in their own pages.
    if (!seal_code_block(block)) {
        free_code_block(out);
        code_size = 0;
        return nullptr;
    }
    code_ptr = out;
    slot_table = block.data;
    return out;
}

void* Compiler::generate_code() { return impl_->generate(); }

// Includes the stubs, alignment and constants that generate() appended, but not the slot table.
std::size_t Compiler::get_generated_code_size() const { return impl_->code_ptr ? impl_->code_size : 0; }

std::intptr_t Compiler::get_executable_offset() const { return 0; }

void set_label(Jump* jump, Label* label) {
    const char* call = "set_label";
    if (!jump || !label) fail(call, "null jump or label");
    if (jump->owner != label->owner) fail(call, "the jump and the label belong to different compilers");
    if (jump->owner->generated) fail(call, "the code was generated already");
    if (jump->rewritable) fail(call, "a rewritable call takes its target through set_target");
    jump->label = label;
}

void set_target(Jump* jump, std::uintptr_t target) {
    const char* call = "set_target";
    if (!jump) fail(call, "null jump");
    if (jump->owner->generated) fail(call, "the code was generated already");
    if (!jump->rewritable) fail(call, "only rewritable calls take a target address; use set_label");
    // Recorded for the stub's report and not written into the slot; the call gets a real target
    // through set_jump_addr.
    jump->placeholder = target;
}

std::uintptr_t get_label_addr(const Label* label) {
    const char* call = "get_label_addr";
    if (!label) fail(call, "null label");
    if (!label->owner->code_ptr) fail(call, "the code has not been generated");
    return reinterpret_cast<std::uintptr_t>(label->owner->code_ptr + label->offset);
}

std::uintptr_t get_jump_addr(const Jump* jump) {
    const char* call = "get_jump_addr";
    if (!jump) fail(call, "null jump");
    if (!jump->rewritable) fail(call, "only rewritable calls have a settable target");
    if (!jump->owner->code_ptr) fail(call, "the code has not been generated");
    // The address of the slot, not of the call instruction. It is what set_jump_addr expects, and
    // it remains usable after the compiler is gone, as long as the code exists.
    return reinterpret_cast<std::uintptr_t>(jump->owner->slot_table + 8 * jump->slot);
}

void set_jump_addr(std::uintptr_t addr, std::uintptr_t new_target, std::intptr_t executable_offset) {
    const char* call = "set_jump_addr";
    if (executable_offset != 0) fail(call, "executable offset %ld; generated code has 0", static_cast<long>(executable_offset));
    if (addr == 0 || addr % 8 != 0) fail(call, "0x%lx is not the address of a call slot", static_cast<unsigned long>(addr));
    // An aligned 8-byte atomic store: a thread calling through the slot meanwhile reads the old or
    // the new target, not a mix. Release order is meant for what this thread wrote before, such as
    // the target's code, to become visible ahead of the new address.
    __atomic_store_n(reinterpret_cast<std::uintptr_t*>(addr), new_target, __ATOMIC_RELEASE);
}

void free_code(void* code) {
    // Null is accepted, as generate_code returns it on failure. The call slots share the block and
    // go with the code, so no thread may still be running in it or using its slot addresses.
    if (code) free_code_block(static_cast<std::uint8_t*>(code));
}

}  // namespace velkor::jit
