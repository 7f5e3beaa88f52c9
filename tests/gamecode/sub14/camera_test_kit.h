#pragma once
// What the camera tests share: vector services faked from their stated contracts, a camera
// record and the followed state.
#include "object_test_kit.h"

#include "gvda/records.h"

#include <cmath>
#include <deque>

namespace gvda::testing::cameras {

constexpr uint32_t cam = 0x80306000;        // the CameraRecord
constexpr uint32_t target = 0x80306100;     // the followed state: +0x04 position, +0x12 yaw
constexpr uint32_t target_pointer = 0x8032DF60;

inline void put_vec(Harness& h, uint32_t at, float x, float y, float z) {
    h.rdram.write_f32(at, x);
    h.rdram.write_f32(at + 4, y);
    h.rdram.write_f32(at + 8, z);
}

inline void expect_vec(Harness& h, uint32_t at, float x, float y, float z) {
    EXPECT_EQ(h.rdram.f32(at), x) << "x at " << std::hex << at;
    EXPECT_EQ(h.rdram.f32(at + 4), y) << "y at " << std::hex << at;
    EXPECT_EQ(h.rdram.f32(at + 8), z) << "z at " << std::hex << at;
}

inline void follow(Harness& h, float x, float y, float z) {
    h.rdram.write_words(target_pointer, {target});
    put_vec(h, target + 4, x, y, z);
}

/// func_80378800: copies the vector.
struct Copy {
    Fake<fn::func_80378800> fake{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(c, reg::a0) + i, lw(rdram, gpr(c, reg::a1) + i));
        }
    }};
};

/// func_8037A69C faked from a list of (distance, pitch, yaw) results, in order.
struct Measures {
    struct Result {
        float distance;
        int16_t pitch, yaw;
    };
    std::deque<Result> results;
    Fake<fn::func_8037A69C> fake{[this](uint8_t* rdram, velkor_context* c) {
        const Result r = results.empty() ? Result{0.0f, 0, 0} : results.front();
        if (!results.empty()) {
            results.pop_front();
        }
        swc1(rdram, gpr(c, reg::a2), r.distance);
        sh(rdram, gpr(c, reg::a3), static_cast<uint16_t>(r.pitch));
        sh(rdram, lw(rdram, gpr(c, reg::sp) + 0x10), static_cast<uint16_t>(r.yaw));
    }};
};

/// func_8037A788 as its contract says, with the planted sine table.
struct Place {
    Fake<fn::func_8037A788> fake{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t from = gpr(c, reg::a0), to = gpr(c, reg::a1);
        const float d = bits_to_f32(gpr(c, reg::a2));
        const uint16_t pitch = static_cast<uint16_t>(gpr(c, reg::a3));
        const uint16_t yaw = static_cast<uint16_t>(lw(rdram, gpr(c, reg::sp) + 0x10));
        swc1(rdram, to, lwc1(rdram, from) + d * gvda::records::cosine(rdram, pitch) * gvda::records::sine(rdram, yaw));
        swc1(rdram, to + 4, lwc1(rdram, from + 4) + d * gvda::records::sine(rdram, pitch));
        swc1(rdram, to + 8, lwc1(rdram, from + 8) + d * gvda::records::cosine(rdram, pitch) * gvda::records::cosine(rdram, yaw));
    }};
};

/// func_8028AC28: the distance between the two points.
struct Distance {
    Fake<fn::func_8028AC28> fake{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t a = gpr(c, reg::a0), b = gpr(c, reg::a1);
        float s = 0.0f;
        for (uint32_t i = 0; i < 12; i += 4) {
            const float d = lwc1(rdram, b + i) - lwc1(rdram, a + i);
            s += d * d;
        }
        set_f32(c, 0, std::sqrt(s));
    }};
};

} // namespace gvda::testing::cameras
