// Shape vertex write-back and body description.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;

namespace {

// Display-vertex entries that fit in the scene memory: the bound of a vertex's list.
constexpr uint32_t entry_list_bound = memory_bytes / 12;

// Writes the vertex objects of `group` into their display vertices; with `bytes` also the
// direction as a byte triple.
void write_back(uint8_t* rdram, uint32_t group, bool bytes) {
    for_each_member(rdram, group, [&](uint32_t v) {
        const uint16_t x = static_cast<uint16_t>(trunc_w(lwc1(rdram, v + 0x20)));
        const uint16_t y = static_cast<uint16_t>(trunc_w(lwc1(rdram, v + 0x24)));
        const uint16_t z = static_cast<uint16_t>(trunc_w(lwc1(rdram, v + 0x28)));
        uint8_t b[3];
        for (uint32_t i = 0; i < 3; ++i) {
            b[i] = static_cast<uint8_t>(trunc_w(lwc1(rdram, v + 0x2C + 4 * i) * 255.0f));
        }
        uint32_t e = lw(rdram, v + 0x44);
        BoundedWalk walk(entry_list_bound, "display-vertex list");
        while (e != 0 && walk.next()) {
            const uint32_t dv = lw(rdram, e + 0x08);
            sh(rdram, dv, x);
            sh(rdram, dv + 2, y);
            sh(rdram, dv + 4, z);
            if (bytes) {
                sb(rdram, dv + 0x0C, b[0]);
                sb(rdram, dv + 0x0D, b[1]);
                sb(rdram, dv + 0x0E, b[2]);
            }
            e = lw(rdram, e);
        }
    });
}

} // namespace

// Writes positions and direction bytes of the vertex objects of group a0.
GVDA_FUNC(func_801930D8) { write_back(rdram, gpr(ctx, reg::a0), true); }

// Writes the positions of the vertex objects of group a0.
GVDA_FUNC(func_80193424) { write_back(rdram, gpr(ctx, reg::a0), false); }

// The write-back that body a0's shape asks for.
GVDA_FUNC(func_8019353C) {
    const uint32_t body = gpr(ctx, reg::a0);
    const uint32_t shape = lw(rdram, body + 0x1A8);
    if (shape != 0 && lw(rdram, shape + 0x30) != 0) {
        call_with(rdram, ctx, fn::func_801930D8, {lw(rdram, shape + 0x20)});
    }
    if (lw_s(rdram, body + 0x1EC) == 2 && shape != 0) {
        call_with(rdram, ctx, fn::func_80193424, {lw(rdram, shape + 0x24)});
    }
}

// Passes body a0's fields with their texts to the formatter and the report routines.
GVDA_FUNC(func_801939FC) {
    const uint32_t body = gpr(ctx, reg::a0);
    uint32_t text = 0x801B87FC;
    auto next_text = [&]() {
        const uint32_t t = text;
        text += 12;
        return t;
    };
    auto say = [&](std::initializer_list<uint32_t> values) {
        const uint32_t t = next_text();
        uint32_t v[3] = {0, 0, 0};
        uint32_t i = 0;
        for (const uint32_t x : values) {
            v[i++] = x;
        }
        call_with(rdram, ctx, fn::func_8019B53C, {t, v[0], v[1], v[2]});
    };
    auto widened = [&](uint32_t at) {
        const double d = static_cast<double>(lwc1(rdram, body + at));
        uint64_t b;
        std::memcpy(&b, &d, sizeof(b));
        // A double takes an even register pair: a2 (upper) and a3 (lower).
        call_with(rdram, ctx, fn::func_8019B53C, {next_text(), 0, static_cast<uint32_t>(b >> 32), static_cast<uint32_t>(b)});
    };
    say({lw(rdram, body + 0x34)});
    for (const uint32_t at : {0x14u, 0x44u, 0x50u, 0x5Cu, 0x74u, 0x80u, 0x8Cu, 0x98u, 0xA4u, 0xB0u}) {
        call_with(rdram, ctx, fn::func_801970CC, {next_text(), body + at});
    }
    call_with(rdram, ctx, fn::func_801970E8, {next_text(), body + 0xBC});
    call_with(rdram, ctx, fn::func_801970CC, {next_text(), body + 0xD4});
    widened(0xE0);
    widened(0xE4);
    say({});
    call_with(rdram, ctx, fn::func_80197104, {body + 0x128});
    const uint32_t shape = lw(rdram, body + 0x1A8);
    const uint32_t with_shape = next_text(), without_shape = next_text();
    if (shape != 0) {
        call_with(rdram, ctx, fn::func_8019B53C, {with_shape, shape, lw(rdram, shape + 0x5C)});
    } else {
        call_with(rdram, ctx, fn::func_8019B53C, {without_shape});
    }
    call_with(rdram, ctx, fn::func_801970CC, {next_text(), body + 0x1AC});
    widened(0x1B8);
    for (const uint32_t at : {0x1BCu, 0x1C8u, 0x1CCu, 0x1D0u}) {
        say({lw(rdram, body + at)});
    }
}
