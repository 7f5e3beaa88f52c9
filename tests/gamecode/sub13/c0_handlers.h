// The player record, its object and body record planted for the group-0x0C0 handler
// tests, and fakes of the animation and action-change services.
#pragma once
#include "object_lists.h"

#include <functional>

namespace sub13::c0 {

constexpr uint32_t m = 0x8033B170;
inline const uint32_t pelbo = object_at(0);
inline const uint32_t held = object_at(1);
constexpr uint32_t body = 0x80300100;
constexpr uint32_t stick = 0x80300000;
constexpr uint32_t floor_record = 0x80300200;

/// A player on the level surface: object, body record, stick and floor records planted.
struct Player : gvda::testing::Harness {
    Player() {
        rdram.write_words(m + 0x68, {floor_record});
        rdram.write_words(m + 0x88, {pelbo});
        rdram.write_words(m + 0x98, {body, stick});
    }
    void input(uint16_t bits) { rdram.plant_table<uint16_t>(m + 0x02, {bits}); }
    void flags(uint32_t bits) { rdram.write_words(m + 0x04, {bits}); }
    void state(uint16_t s) { rdram.plant_table<uint16_t>(m + 0x18, {s}); }
    void timer(uint16_t t) { rdram.plant_table<uint16_t>(m + 0x1A, {t}); }
    void speed(float s) { rdram.write_f32(m + 0x54, s); }
    void object_hit(bool hit) { rdram.write_words(pelbo + 0x134, {hit ? 0x8u : 0x7u}); }
    uint16_t state() const { return rdram.half(m + 0x18); }
    uint16_t timer() const { return rdram.half(m + 0x1A); }
    float speed() const { return rdram.f32(m + 0x54); }

    /// Calls a handler with a0 = m; it must set v0.
    void handle(velkor_func_t* handler, std::initializer_list<gvda::testing::Range> ranges = {}) {
        args({m}).sets({gvda::reg::v0});
        std::vector<gvda::testing::Range> all = {{m, 0xC8}, {body, 0x20}};
        all.insert(all.end(), ranges.begin(), ranges.end());
        call_with(handler, all);
    }

private:
    void call_with(velkor_func_t* handler, const std::vector<gvda::testing::Range>& r) {
        // Harness::call takes an initializer list: the common ranges plus up to four more.
        const gvda::testing::Range none{0, 0};
        auto at = [&](size_t i) { return i < r.size() ? r[i] : none; };
        call(handler, {at(0), at(1), at(2), at(3), at(4), at(5)});
    }
};

/// func_802509B8: the frame given by `frame` (the n-th call gets frame(n)).
struct Animation {
    std::function<int16_t(uint32_t)> frame = [](uint32_t) { return int16_t{5}; };
    bool ended = false;
    gvda::testing::Fake<gvda::fn::func_802509B8> play{[this](uint8_t*, velkor_context* ctx) {
        returns(ctx, static_cast<uint32_t>(static_cast<int32_t>(frame(static_cast<uint32_t>(play.calls().size() - 1)))));
    }};
    gvda::testing::Fake<gvda::fn::func_80250940> end{[this](uint8_t*, velkor_context* ctx) { returns(ctx, ended ? 1 : 0); }};

    /// The animation numbers played, in order.
    std::vector<uint32_t> played() const {
        std::vector<uint32_t> out;
        for (const auto& c : play.calls()) {
            out.push_back(c.a[1]);
        }
        return out;
    }
};

/// The action changes: func_80252CF4 and func_80253178, each answering 1.
struct Changes {
    gvda::testing::Fake<gvda::fn::func_80252CF4> set{one};
    gvda::testing::Fake<gvda::fn::func_80253178> releasing{one};

    /// (a1, a2) of every change through func_80252CF4, each checked to name m.
    std::vector<std::pair<uint32_t, uint32_t>> made() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : set.calls()) {
            EXPECT_EQ(c.a[0], m);
            out.emplace_back(c.a[1], c.a[2]);
        }
        return out;
    }
    std::vector<std::pair<uint32_t, uint32_t>> released() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : releasing.calls()) {
            EXPECT_EQ(c.a[0], m);
            out.emplace_back(c.a[1], c.a[2]);
        }
        return out;
    }
};

using Made = std::vector<std::pair<uint32_t, uint32_t>>;

} // namespace sub13::c0
