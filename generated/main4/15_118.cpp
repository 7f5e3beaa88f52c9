// Object link pass, animation draw state and a four-bar display list.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t linked_objects = global::data_8038bd98; // an object of a circular list through +0x08
constexpr uint32_t circular_next = 0x08;
constexpr uint32_t linked_entry_object = 0x04;

// Animation record and header.
namespace animation {
using rate = Field<int16_t, 0x02>;
using header = Field<uint32_t, 0x04>;
using frame = Field<int16_t, 0x08>;
using stamp = Field<uint16_t, 0x0A>;
constexpr uint32_t state = 0x0C;
} // namespace animation
namespace header {
using flags = Field<int16_t, 0x00>;
using rate = Field<int16_t, 0x02>;
using first_data = Field<uint32_t, 0x0C>;
using second_data = Field<uint32_t, 0x10>;
} // namespace header

// Animation draw state at `global::draw_state`.
namespace draw {
constexpr uint32_t kind = global::draw_state + 0x00;  // u8
constexpr uint32_t loops = global::draw_state + 0x01; // u8
constexpr uint32_t frame = global::draw_state + 0x02; // s16
constexpr uint32_t ratio = global::draw_state + 0x04; // f32
constexpr uint32_t second_data = global::draw_state + 0x08;
constexpr uint32_t first_data = global::draw_state + 0x0C;
} // namespace draw

uint32_t resolve(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) {
    set_gpr(ctx, reg::a0, segmented);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

struct Bar {
    uint32_t colour;
    uint32_t rectangle0;
    uint32_t rectangle1;
};
constexpr Bar bars[] = {
    {0x2ABF2ABF, 0xF613C378, 0x00078370}, // (30, 220)-(79, 222)
    {0xFFCBFFCB, 0xF6200378, 0x0013C370}, // (79, 220)-(128, 222)
    {0xFBCBFBCB, 0xF62C4378, 0x00200370}, // (128, 220)-(177, 222)
    {0xF94BF94B, 0xF6388378, 0x002C4370}, // (177, 220)-(226, 222)
};

} // namespace

// Links every active object of the circular list to the entry its link number finds, when its
// kind is in the kind table.
GVDA_FUNC(func_8027AA74) {
    const uint32_t first = lw(rdram, linked_objects);
    uint32_t o = first;
    BoundedWalk walk(object::pool_count, "linked object list");
    while (walk.next()) {
        if (object::active::load(rdram, o) != 0) {
            set_gpr(ctx, reg::a0, o);
            GVDA_CALL(func_8027A93C);
            if (gpr(ctx, reg::v0) != 0) {
                set_gpr(ctx, reg::a0, o);
                GVDA_CALL(func_8027AA28);
                const uint32_t entry = gpr(ctx, reg::v0);
                if (entry != 0) {
                    sw(rdram, entry + linked_entry_object, o);
                }
            }
        }
        o = lw(rdram, o + circular_next);
        if (o == first) {
            break;
        }
    }
}

// Publishes the state of the animation record a0 (advanced first when a1 is set) for drawing.
GVDA_FUNC(func_8027CF38) {
    const uint32_t a = gpr(ctx, reg::a0);
    if (gpr(ctx, reg::a1) != 0) {
        set_gpr(ctx, reg::a0, a);
        set_gpr(ctx, reg::a1, a + animation::state);
        GVDA_CALL(func_8037C844);
        animation::frame::store(rdram, a, static_cast<int16_t>(gpr(ctx, reg::v0)));
    }
    animation::stamp::store(rdram, a, lhu(rdram, global::tick_counter));
    const uint32_t h = animation::header::load(rdram, a);
    const int16_t flags = header::flags::load(rdram, h);
    uint8_t kind = 1;
    if (flags & 0x0008) {
        kind = 2;
    } else if (flags & 0x0010) {
        kind = 3;
    } else if (flags & 0x0040) {
        kind = 4;
    }
    sb(rdram, draw::kind, kind);
    sh(rdram, draw::frame, static_cast<uint16_t>(animation::frame::load(rdram, a)));
    sb(rdram, draw::loops, (flags & 0x0020) == 0 ? 1 : 0);
    sw(rdram, draw::second_data, resolve(rdram, ctx, header::second_data::load(rdram, h)));
    sw(rdram, draw::first_data, resolve(rdram, ctx, header::first_data::load(rdram, h)));
    const int16_t header_rate = header::rate::load(rdram, h);
    swc1(rdram, draw::ratio,
         header_rate != 0 ? static_cast<float>(animation::rate::load(rdram, a)) / static_cast<float>(header_rate) : 1.0f);
}

// Appends four coloured bars.
GVDA_FUNC(func_8027E958) {
    for (const Bar& bar : bars) {
        append_command(rdram, 0xE7000000, 0);
        append_command(rdram, 0xF7000000, bar.colour);
        append_command(rdram, bar.rectangle0, bar.rectangle1);
    }
}
