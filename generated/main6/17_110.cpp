// Animation selection and frame stepping.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The update stamp: the u16 update-pass count that func_8027B164 advances and func_8027CF38 stamps.
constexpr uint32_t update_stamp = global::tick_counter;

// Animation-state sub-record, at +0x38 of the records that the selectors take.
namespace anim {
constexpr uint32_t in_record = 0x38;
using cleared = Field<int16_t, 0x02>;
using header = Field<uint32_t, 0x04>;
using frame = Field<int16_t, 0x08>;
using stamp = Field<uint16_t, 0x0A>;
using frame_fixed = Field<int32_t, 0x0C>;
using step = Field<int32_t, 0x10>;
} // namespace anim

// Animation header.
namespace header {
using flags = Field<int16_t, 0x00>;
using start = Field<int16_t, 0x04>;
using loop_start = Field<int16_t, 0x06>;
using end = Field<int16_t, 0x08>;
constexpr int16_t clamp = 0x1, backward = 0x2, frozen = 0x4;
} // namespace header

uint32_t segmented(uint8_t* rdram, velkor_context* ctx, uint32_t address) {
    set_gpr(ctx, reg::a0, address);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

// The header of entry 0 of the segmented animation list a1.
uint32_t first_header(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t list = segmented(rdram, ctx, gpr(ctx, reg::a1));
    return segmented(rdram, ctx, lw(rdram, list));
}

} // namespace

// Selects the first animation of a list, starting one frame before its start.
GVDA_FUNC(func_8037C658) {
    const uint32_t sub = gpr(ctx, reg::a0) + anim::in_record;
    const uint32_t h = first_header(rdram, ctx);
    if (h == anim::header::load(rdram, sub)) {
        return;
    }
    anim::header::store(rdram, sub, h);
    const int16_t start = header::start::load(rdram, h);
    const bool back = (header::flags::load(rdram, h) & header::backward) != 0;
    anim::frame::store(rdram, sub, static_cast<int16_t>(back ? start + 1 : start - 1));
    anim::step::store(rdram, sub, 0);
    anim::cleared::store(rdram, sub, 0);
}

// Selects the first animation of a list with a 16.16 step (a2).
GVDA_FUNC(func_8037C708) {
    const uint32_t sub = gpr(ctx, reg::a0) + anim::in_record;
    const int32_t step = gpr_s(ctx, reg::a2);
    const uint32_t h = first_header(rdram, ctx);
    if (h != anim::header::load(rdram, sub)) {
        anim::header::store(rdram, sub, h);
        anim::cleared::store(rdram, sub, 0);
        const uint32_t start = static_cast<uint32_t>(static_cast<int32_t>(header::start::load(rdram, h))) << 16;
        const bool back = (header::flags::load(rdram, h) & header::backward) != 0;
        const uint32_t fixed = back ? start + static_cast<uint32_t>(step) : start - static_cast<uint32_t>(step);
        anim::frame_fixed::store(rdram, sub, static_cast<int32_t>(fixed));
        anim::frame::store(rdram, sub, static_cast<int16_t>(fixed >> 16));
    }
    anim::step::store(rdram, sub, step);
}

// The next frame of an animation state: wraps or clamps at the ends; *a1 = the 16.16 frame.
GVDA_FUNC(func_8037C844) {
    StackFrame frame(ctx, 8);
    const uint32_t sub = gpr(ctx, reg::a0);
    const uint32_t out = gpr(ctx, reg::a1);
    sw(rdram, frame.slot(0), anim::header::load(rdram, sub));
    const uint32_t h = lw(rdram, frame.slot(0));
    const int16_t flags = header::flags::load(rdram, h);
    if (lhu(rdram, update_stamp) == anim::stamp::load(rdram, sub) || (flags & header::frozen) != 0) {
        if (out != 0) {
            sw(rdram, out, static_cast<uint32_t>(anim::frame_fixed::load(rdram, sub)));
        }
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(anim::frame::load(rdram, sub))));
        return;
    }
    const uint32_t step = static_cast<uint32_t>(anim::step::load(rdram, sub));
    const uint32_t fixed = static_cast<uint32_t>(anim::frame_fixed::load(rdram, sub));
    const int32_t current = anim::frame::load(rdram, sub);
    const int32_t loop_start = header::loop_start::load(rdram, h);
    const int32_t end = header::end::load(rdram, h);
    uint32_t n;
    int32_t whole;
    if ((flags & header::backward) != 0) {
        n = step != 0 ? fixed - step : static_cast<uint32_t>(current - 1) << 16;
        whole = static_cast<int32_t>(n) >> 16;
        if (whole < loop_start) {
            whole = (flags & header::clamp) != 0 ? loop_start : end - 1;
        }
    } else {
        n = step != 0 ? fixed + step : static_cast<uint32_t>(current + 1) << 16;
        whole = static_cast<int32_t>(n) >> 16;
        if (whole >= end) {
            whole = (flags & header::clamp) != 0 ? end - 1 : loop_start;
        }
    }
    n = (static_cast<uint32_t>(whole) << 16) | (n & 0xFFFF);
    sw(rdram, frame.slot(4), n);
    if (out != 0) {
        sw(rdram, out, lw(rdram, frame.slot(4)));
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(whole))));
}
