// The in-house encoding of the frequent instructions gives asmjit's bytes for every operand
// combination it accepts, and accepts the combinations the generator emits most.
#include "fast_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace x86 = asmjit::x86;
using velkor::jit::fast::InstBytes;

namespace {

struct Recorder : asmjit::ErrorHandler {
    bool failed = false;
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { failed = true; }
};

// asmjit's bytes for one instruction; empty when asmjit refuses it.
std::vector<std::uint8_t> reference(asmjit::InstId id, const asmjit::Operand_& o0, const asmjit::Operand_& o1) {
    Recorder errors;
    asmjit::CodeHolder code;
    code.init(asmjit::Environment::host());
    code.setErrorHandler(&errors);
    x86::Assembler a(&code);
    a.emit(id, o0, o1);
    if (errors.failed) return {};
    return {a.bufferData(), a.bufferData() + a.offset()};
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    char b[4];
    for (std::uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}

const std::int64_t kDisps[] = {0, 1, -1, 8, 127, 128, -128, -129, 0x7FFFFFFF, INT32_MIN};
const std::int64_t kImms[] = {0, 1, -1, 3, 127, 128, -128, -129, 0x7FFFFFFF, INT32_MIN, 0xFFFFFFFF, 0x80000000,
                              0x100000000, -0x80000001LL};
const std::int64_t kCounts[] = {0, 1, 2, 3, 31, 32, 63, 64, 255};

x86::Gp gp(unsigned id, unsigned size) { return size == 8 ? x86::Gp(x86::gpq(id)) : x86::Gp(x86::gpd(id)); }

using Pairs = std::function<void(unsigned size, const std::function<void(const asmjit::Operand&, const asmjit::Operand&)>&)>;

struct Shape {
    const char* name;
    std::vector<asmjit::InstId> ids;
    Pairs pairs;
    bool all_accepted;  // every pair of 32- or 64-bit operands is taken by the in-house path
};

const std::vector<asmjit::InstId> kAlu = {x86::Inst::kIdMov, x86::Inst::kIdAdd, x86::Inst::kIdOr, x86::Inst::kIdAnd,
                                          x86::Inst::kIdSub, x86::Inst::kIdXor, x86::Inst::kIdCmp};
const std::vector<asmjit::InstId> kShifts = {x86::Inst::kIdRol, x86::Inst::kIdShl, x86::Inst::kIdShr,
                                             x86::Inst::kIdSar};

const std::vector<asmjit::InstId> kScalar = {x86::Inst::kIdMovss, x86::Inst::kIdMovsd, x86::Inst::kIdAddss,
                                             x86::Inst::kIdAddsd, x86::Inst::kIdSubss, x86::Inst::kIdSubsd,
                                             x86::Inst::kIdMulss, x86::Inst::kIdMulsd, x86::Inst::kIdDivss,
                                             x86::Inst::kIdDivsd};

std::vector<asmjit::InstId> operator+(std::vector<asmjit::InstId> a, const std::vector<asmjit::InstId>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<asmjit::InstId> kAluAndScalar = kAlu + kScalar;

const Shape kShapes[] = {
    {"register, register", kAlu,
     [](unsigned size, const auto& f) {
         for (unsigned d = 0; d < 16; ++d)
             for (unsigned s = 0; s < 16; ++s) f(gp(d, size), gp(s, size));
     },
     true},
    {"register, memory", kAlu,
     [](unsigned size, const auto& f) {
         for (unsigned d = 0; d < 16; ++d)
             for (unsigned b = 0; b < 16; ++b)
                 for (std::int64_t disp : kDisps) f(gp(d, size), x86::ptr(x86::gpq(b), static_cast<std::int32_t>(disp), size));
     },
     true},
    {"memory, register", kAlu,
     [](unsigned size, const auto& f) {
         for (unsigned s = 0; s < 16; ++s)
             for (unsigned b = 0; b < 16; ++b)
                 for (std::int64_t disp : kDisps) f(x86::ptr(x86::gpq(b), static_cast<std::int32_t>(disp), size), gp(s, size));
     },
     true},
    {"register, immediate", kAlu,
     [](unsigned size, const auto& f) {
         for (unsigned d = 0; d < 16; ++d)
             for (std::int64_t v : kImms) f(gp(d, size), asmjit::Imm(v));
     },
     false},
    {"memory, immediate", kAlu,
     [](unsigned size, const auto& f) {
         for (unsigned b = 0; b < 16; ++b)
             for (std::int64_t disp : kDisps)
                 for (std::int64_t v : kImms) f(x86::ptr(x86::gpq(b), static_cast<std::int32_t>(disp), size), asmjit::Imm(v));
     },
     false},
    {"shift by an immediate", kShifts,
     [](unsigned size, const auto& f) {
         for (unsigned d = 0; d < 16; ++d)
             for (std::int64_t c : kCounts) f(gp(d, size), asmjit::Imm(c));
     },
     false},
    {"float register, float register", kScalar,
     [](unsigned, const auto& f) {
         for (unsigned d = 0; d < 16; ++d)
             for (unsigned s = 0; s < 16; ++s) f(x86::xmm(d), x86::xmm(s));
     },
     true},
    {"float register and memory, either way", kScalar,
     [](unsigned size, const auto& f) {
         for (unsigned r = 0; r < 16; ++r)
             for (unsigned b = 0; b < 16; ++b)
                 for (std::int64_t disp : kDisps) {
                     const x86::Mem m = x86::ptr(x86::gpq(b), static_cast<std::int32_t>(disp), size);
                     f(x86::xmm(r), m);
                     f(m, x86::xmm(r));
                 }
     },
     false},
    {"sign extension of 32 bits", {x86::Inst::kIdMovsxd},
     [](unsigned size, const auto& f) {
         for (unsigned d = 0; d < 16; ++d)
             for (unsigned s = 0; s < 16; ++s) {
                 f(x86::gpq(d), gp(s, size));
                 for (std::int64_t disp : kDisps) f(x86::gpq(d), x86::ptr(x86::gpq(s), static_cast<std::int32_t>(disp), size));
             }
     },
     false},
    // Forms left to asmjit: byte and word registers, an index, a rip base, mismatched sizes.
    {"other forms", kAluAndScalar,
     [](unsigned size, const auto& f) {
         f(x86::al, x86::dl);
         f(x86::ax, x86::ptr(x86::r12, 8, 2));
         f(gp(0, size), x86::ptr(x86::rbx, x86::rax, 0, 0, size));
         f(gp(0, size), x86::ptr(x86::rip, 0, size));
         f(gp(0, size), x86::ptr(x86::r12, 8, size == 8 ? 4 : 8));
         f(gp(0, size), gp(1, size == 8 ? 4 : 8));
         f(x86::xmm(0), x86::ptr(x86::rbx, x86::rax, 0, 0, size));
         f(x86::xmm(0), x86::ymm(1));
     },
     false},
};

TEST(JitEncoding, InHouseBytesEqualAsmjitsForEveryAcceptedForm) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        int accepted = 0, offered = 0;
        for (asmjit::InstId id : shape.ids) {
            for (unsigned size : {4u, 8u}) {
                shape.pairs(size, [&](const asmjit::Operand& o0, const asmjit::Operand& o1) {
                    ++offered;
                    InstBytes bytes;
                    if (!velkor::jit::fast::encode(bytes, id, o0, o1)) {
                        EXPECT_FALSE(shape.all_accepted) << "instruction " << id << " not taken";
                        return;
                    }
                    ++accepted;
                    ASSERT_LE(bytes.length, velkor::jit::fast::kMaxLength);
                    std::uint8_t raw[velkor::jit::fast::kMaxLength];
                    std::memcpy(raw, &bytes.bits, sizeof raw);
                    const std::vector<std::uint8_t> ours(raw, raw + bytes.length);
                    const std::vector<std::uint8_t> theirs = reference(id, o0, o1);
                    ASSERT_EQ(hex(ours), hex(theirs)) << "instruction " << id << ", size " << size;
                });
            }
        }
        if (std::string(shape.name) == "other forms")
            EXPECT_EQ(accepted, 0);
        else
            EXPECT_GT(accepted, offered / 4);
    }
}

}  // namespace
