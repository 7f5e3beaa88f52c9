#pragma once
// Shared pieces of the menu-segment tests: a fatal-report trap and the heap set-up.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace menu_test {

using namespace gvda;
using gvda::testing::Fake;

/// What a faked fatal_printf was called with; thrown so that the caller stops there, as
/// the real report never returns.
struct FatalReport {
    uint32_t format;
    uint32_t a1;
    uint32_t a2;
    uint32_t a3;
};

/// Replaces fatal_printf for its lifetime by a throw of FatalReport.
class FatalTrap {
public:
    FatalTrap()
        : fake_([](uint8_t*, velkor_context* ctx) {
              throw FatalReport{gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3)};
          }) {}

private:
    Fake<fn::func_8018D298> fake_;
};

/// Runs `body`, which must end in a fatal report; returns that report.
inline std::optional<FatalReport> fatal_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const FatalReport& report) {
        return report;
    }
    return std::nullopt;
}

#define EXPECT_FATAL(statement, format_address)                                                                  \
    do {                                                                                                         \
        const auto report_ = ::menu_test::fatal_of([&] { statement; });                                          \
        if (report_) {                                                                                           \
            EXPECT_EQ(report_->format, static_cast<uint32_t>(format_address));                                   \
        } else {                                                                                                 \
            ADD_FAILURE() << "expected a fatal report with 0x" << std::hex << (format_address);                  \
        }                                                                                                        \
    } while (0)

/// The maths routines the matrix code calls: the sine and cosine of the double in f12:f13
/// (double result in f0:f1, of single precision) and the single square root.
struct MathsFakes {
    Fake<fn::func_8019B41C> sine{[](uint8_t*, velkor_context* ctx) {
        set_f64(ctx, 0, static_cast<double>(static_cast<float>(std::sin(get_f64(ctx, 12)))));
    }};
    Fake<fn::func_8019B45C> cosine{[](uint8_t*, velkor_context* ctx) {
        set_f64(ctx, 0, static_cast<double>(static_cast<float>(std::cos(get_f64(ctx, 12)))));
    }};
    Fake<fn::func_80193C70> root{[](uint8_t*, velkor_context* ctx) {
        set_f32(ctx, 0, static_cast<float>(std::sqrt(static_cast<double>(get_f32(ctx, 12)))));
    }};
};

/// A 4x4 single matrix in game memory, row-major.
using Matrix = std::array<float, 16>;
inline void plant_matrix(gvda::testing::Rdram& rdram, uint32_t at, const Matrix& m) {
    for (uint32_t i = 0; i < 16; ++i) {
        rdram.write_f32(at + 4 * i, m[i]);
    }
}
inline Matrix matrix_at(gvda::testing::Rdram& rdram, uint32_t at) {
    Matrix m{};
    for (uint32_t i = 0; i < 16; ++i) {
        m[i] = rdram.f32(at + 4 * i);
    }
    return m;
}
inline void plant_vec3(gvda::testing::Rdram& rdram, uint32_t at, float x, float y, float z) {
    rdram.write_f32(at, x);
    rdram.write_f32(at + 4, y);
    rdram.write_f32(at + 8, z);
}
inline std::array<float, 3> vec3_at(gvda::testing::Rdram& rdram, uint32_t at) {
    return {rdram.f32(at), rdram.f32(at + 4), rdram.f32(at + 8)};
}

/// A call that a fake saw, with as many arguments as the callee takes.
struct Logged {
    fn::Id callee;
    std::vector<uint32_t> a;
    bool operator==(const Logged&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Logged& l) {
    out << "callee " << static_cast<int>(l.callee) << std::hex;
    for (uint32_t v : l.a) {
        out << " 0x" << v;
    }
    return out;
}

/// The calls of the kit's call log, each with the number of arguments given for its callee
/// (none for a callee not listed).
inline std::vector<Logged> logged(std::initializer_list<std::pair<fn::Id, int>> arity) {
    std::vector<Logged> out;
    for (const gvda::testing::Call& c : gvda::testing::call_log()) {
        int n = 0;
        for (const auto& [id, count] : arity) {
            if (id == c.callee) {
                n = count;
            }
        }
        out.push_back({c.callee, std::vector<uint32_t>(c.a.begin(), c.a.begin() + n)});
    }
    return out;
}

/// The segment heap: start, capacity, nothing used.
inline void plant_heap(gvda::testing::Rdram& rdram, uint32_t start, uint32_t capacity) {
    rdram.write_words(gvda::records::global::heap_start, {start});
    rdram.write_words(gvda::records::global::heap_capacity, {capacity});
    rdram.write_words(gvda::records::global::heap_bytes_used, {0});
}

/// A NUL-terminated text at `vram`.
inline void plant_text(gvda::testing::Rdram& rdram, uint32_t vram, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    rdram.write(vram, bytes);
}

inline std::string text_at(gvda::testing::Rdram& rdram, uint32_t vram, size_t limit = 1024) {
    std::string out;
    for (size_t i = 0; i < limit; ++i) {
        const uint8_t c = rdram.byte(vram + static_cast<uint32_t>(i));
        if (c == 0) {
            break;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace menu_test
