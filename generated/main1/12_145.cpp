// Placement stream loader.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::player_steps;

namespace {

// The loader reads byte 0 of an entry as the key, byte 1 as the form, byte 2 as a value that only
// form 4 passes on, byte 3 as the model and the word at +4 as the data.
constexpr uint32_t kind_table = 0x80332350; // 8-byte entries
constexpr uint32_t kind_table_limit = 256;  // entries searched
constexpr uint32_t parent = 0x80360E88;
constexpr uint32_t area_bytes = 0x80360EA0;

// Keeps the low 16 bits and sign-extends them to a full register word, so 0xFFFF becomes
// 0xFFFFFFFF.
uint32_t s16w(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// The next s16 of the stream whose cursor word is at `cursor`.
int16_t next(uint8_t* rdram, uint32_t cursor) {
    // The advanced cursor is written back to memory, so the caller finds it just past the last
    // value read.
    const uint32_t at = lw(rdram, cursor);
    sw(rdram, cursor, at + 2);
    return lh(rdram, at);
}

// Calls `creator` with a0-a3 and the stack words.
void create(uint8_t* rdram, velkor_context* ctx, fn::Id creator, std::initializer_list<uint32_t> args) {
    // Ten arguments are the largest list used here: 0x10 bytes for a0-a3 plus six stack words make
    // 0x28. The frame must outlive the call, since the callee reads its words there.
    StackFrame frame(ctx, 0x28);
    uint32_t k = 0;
    uint32_t regs[4] = {};
    for (uint32_t v : args) {
        if (k < 4) {
            regs[k] = v;
        } else {
            sw(rdram, frame.outgoing_arg(k - 4), v);
        }
        ++k;
    }
    call_fn(rdram, ctx, creator, regs[0], regs[1], regs[2], regs[3]);
}

} // namespace

// Creates one object of model a0 and kind data a1 at (a2, a3, [sp+0x10]) with its three further values.
GVDA_FUNC(func_802E2284) {
    const uint32_t model = gpr(ctx, reg::a0), kind = gpr(ctx, reg::a1);
    const uint32_t x = s16w(static_cast<int32_t>(gpr(ctx, reg::a2))), y = s16w(static_cast<int32_t>(gpr(ctx, reg::a3)));
    const uint32_t z = s16w(static_cast<int32_t>(stack_arg(rdram, ctx, 0)));
    const int16_t e[] = {static_cast<int16_t>(stack_arg(rdram, ctx, 1)), static_cast<int16_t>(stack_arg(rdram, ctx, 2)),
                         static_cast<int16_t>(stack_arg(rdram, ctx, 3))};
    create(rdram, ctx, fn::func_8029E9AC, {parent, 0, model, kind, x, y, z, 0, 0, 0});
    const uint32_t object = gpr(ctx, reg::v0);
    for (uint32_t k = 0; k < 3; ++k) {
        swc1(rdram, object + 0x108 + 4 * k, static_cast<float>(e[k]));
    }
}

// Places the objects of the stream at cursor a1 for area a0.
GVDA_FUNC(func_802E28EC) {
    const uint32_t area = gpr(ctx, reg::a0) & 0xFF, cursor = gpr(ctx, reg::a1);
    // The count is signed: zero or less places nothing, yet the two area bytes are still written.
    const int16_t count = next(rdram, cursor);
    sb(rdram, area_bytes, static_cast<uint8_t>(area));
    sb(rdram, area_bytes + 1, static_cast<uint8_t>(area));
    for (int32_t i = 0; i < count; ++i) {
        // Only the low byte of the s16 is compared, so 0x0112 looks up key 0x12.
        const uint8_t key = static_cast<uint8_t>(next(rdram, cursor));
        // Each read moves the cursor, so the order of the reads is the stream layout and must not
        // change.
        const int16_t x = next(rdram, cursor), y = next(rdram, cursor), z = next(rdram, cursor);
        uint32_t entry = 0;
        for (uint32_t k = 0; k < kind_table_limit; ++k) {
            if (lbu(rdram, kind_table + 8 * k) == key) {
                entry = kind_table + 8 * k;
                break;
            }
        }
        if (entry == 0) {
            continue; // an absent kind places nothing
        }
        const uint8_t form = lbu(rdram, entry + 1), p = lbu(rdram, entry + 2), model = lbu(rdram, entry + 3);
        const uint32_t data = lw(rdram, entry + 4);
        const uint32_t m = model, px = s16w(x), py = s16w(y), pz = s16w(z);
        // The form decides how many s16 values follow the four common ones: none, one, two, three
        // and one for forms 0 to 4. A form 3 record is thus 14 bytes. Reading too few or too many
        // would shift each later record.
        switch (form) {
        case 0: create(rdram, ctx, fn::func_802E2134, {m, data, px, py, pz, 0, 0}); break;
        case 1: {
            const uint32_t e1 = s16w(next(rdram, cursor));
            create(rdram, ctx, fn::func_802E2134, {m, data, px, py, pz, e1, 0});
            break;
        }
        case 2: {
            const uint32_t e1 = s16w(next(rdram, cursor));
            const uint32_t e2 = s16w(next(rdram, cursor));
            create(rdram, ctx, fn::func_802E2134, {m, data, px, py, pz, e1, e2});
            break;
        }
        case 3: {
            const uint32_t e1 = s16w(next(rdram, cursor));
            const uint32_t e2 = s16w(next(rdram, cursor));
            const uint32_t e3 = s16w(next(rdram, cursor));
            create(rdram, ctx, fn::func_802E2284, {m, data, px, py, pz, e1, e2, e3});
            break;
        }
        // The last argument here comes from the table entry, not the stream, and is 0 to 255.
        case 4: {
            const uint32_t e1 = s16w(next(rdram, cursor));
            create(rdram, ctx, fn::func_802E21DC, {m, data, px, py, pz, e1, p});
            break;
        }
        default: break;
        }
    }
}
