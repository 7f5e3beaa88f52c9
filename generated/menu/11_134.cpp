// Named usage counters and frame meters.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

constexpr uint32_t entries = 32;

// Counter slot (16 bytes).
constexpr uint32_t counters = global::report_table;
constexpr uint32_t counter_stride = 16;
namespace counter {
using name = Field<uint32_t, 0x00>;
using start = Field<float, 0x04>;
using stop = Field<float, 0x08>;
using total = Field<float, 0x0C>;
} // namespace counter
constexpr uint32_t counter_stack = global::running_timer_stack;
constexpr int32_t counter_stack_size = 16;
constexpr uint32_t counter_depth = global::running_timer_count;

// Frame meter (36 bytes).
constexpr uint32_t meters = global::named_timers;
constexpr uint32_t meter_stride = 36;
namespace meter {
using begin = Field<uint32_t, 0x00>;
using end = Field<uint32_t, 0x04>;
using ticks = Field<int32_t, 0x08>;
using cleared = Field<uint32_t, 0x0C>;
using share = Field<float, 0x10>;
using previous_share = Field<float, 0x14>;
using name = Field<uint32_t, 0x18>;
using colour = Field<uint32_t, 0x1C>;
using hits = Field<int32_t, 0x20>;
} // namespace meter
constexpr uint32_t meters_enabled = global::timing_switch;

bool enabled(uint8_t* rdram) { return lw(rdram, meters_enabled) != 0; }

[[gnu::noinline]] void fatal(uint8_t* rdram, velkor_context* ctx, uint32_t format, uint32_t a1 = 0, uint32_t a2 = 0) {
    set_gpr(ctx, reg::a0, format);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    GVDA_CALL(func_8018D298);
}


// The heap's held-byte count as an unsigned number in single precision.
float usage_now(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_8019B060);
    const int32_t count = gpr_s(ctx, reg::v0);
    float value = static_cast<float>(count);
    if (count < 0) {
        value = value + 4294967296.0f;
    }
    return value;
}

uint32_t clock_now(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_8019B080);
    return gpr(ctx, reg::v0);
}

bool names_equal(uint8_t* rdram, velkor_context* ctx, uint32_t a, uint32_t b) {
    set_gpr(ctx, reg::a0, a);
    set_gpr(ctx, reg::a1, b);
    GVDA_CALL(func_8018DFF0);
    return gpr(ctx, reg::v0) == 0;
}

// The first entry of a table whose name equals `name`, or 0.
uint32_t find_named(uint8_t* rdram, velkor_context* ctx, uint32_t table, uint32_t stride, uint32_t name_offset,
                    uint32_t name) {
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t entry = table + stride * i;
        const uint32_t own = lw(rdram, entry + name_offset);
        if (own != 0 && names_equal(rdram, ctx, own, name)) {
            return entry;
        }
    }
    return 0;
}

// A meter found by name or taken free; none is fatal with `format`.
uint32_t meter_for(uint8_t* rdram, velkor_context* ctx, uint32_t name, uint32_t format) {
    uint32_t m = call_with(rdram, ctx, fn::func_8018CB34, {name});
    if (m == 0) {
        m = call_with(rdram, ctx, fn::func_8018CA88, {name});
        if (m == 0) {
            fatal(rdram, ctx, format, name);
        }
    }
    return m;
}

// The double of a single in a2:a3.
void double_to_a2_a3(velkor_context* ctx, float value) {
    const double wide = static_cast<double>(value);
    uint64_t bits;
    std::memcpy(&bits, &wide, sizeof(bits));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(bits >> 32));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(bits));
}

} // namespace

// Takes the first free counter slot for the name a0; v0 = the slot or 0.
GVDA_FUNC(func_8018C2F0) {
    const uint32_t name = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t slot = counters + counter_stride * i;
        if (counter::name::load(rdram, slot) == 0) {
            counter::name::store(rdram, slot, name);
            counter::total::store(rdram, slot, 0.0f);
            set_gpr(ctx, reg::v0, slot);
            return;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// v0 = the counter slot named a0, or 0.
GVDA_FUNC(func_8018C3A4) {
    set_gpr(ctx, reg::v0, find_named(rdram, ctx, counters, counter_stride, 0x00, gpr(ctx, reg::a0)));
}

// Counter start of the name a0; v0 = its slot.
GVDA_FUNC(func_8018C44C) {
    const uint32_t name = gpr(ctx, reg::a0);
    uint32_t slot = call_with(rdram, ctx, fn::func_8018C3A4, {name});
    if (slot == 0) {
        slot = call_with(rdram, ctx, fn::func_8018C2F0, {name});
        if (slot == 0) {
            fatal(rdram, ctx, 0x801B82F0, name);
        }
    }
    counter::start::store(rdram, slot, usage_now(rdram, ctx));
    const int32_t depth = lw_s(rdram, counter_depth);
    if (depth >= counter_stack_size) {
        fatal(rdram, ctx, 0x801B8310);
    }
    if (depth >= 0 && depth < counter_stack_size) {
        sw(rdram, counter_stack + 4 * static_cast<uint32_t>(depth), slot);
    }
    sw(rdram, counter_depth, static_cast<uint32_t>(depth + 1));
    set_gpr(ctx, reg::v0, slot);
}

// Prints the name of the counter on top of the counter stack (nothing when it is empty).
GVDA_FUNC(func_8018C550) {
    const int32_t depth = lw_s(rdram, counter_depth);
    if (depth <= 0 || depth > counter_stack_size) {
        return;
    }
    const uint32_t slot = lw(rdram, counter_stack + 4 * static_cast<uint32_t>(depth - 1));
    set_gpr(ctx, reg::a0, 0x801B832C);
    set_gpr(ctx, reg::a1, counter::name::load(rdram, slot));
    GVDA_CALL(func_8019B53C);
}

// Counter stop of the name a0; v0 = its total, 0xFFFFFFFF when negative.
GVDA_FUNC(func_8018C598) {
    const uint32_t name = gpr(ctx, reg::a0);
    const int32_t depth = lw_s(rdram, counter_depth);
    sw(rdram, counter_depth, static_cast<uint32_t>(depth - 1));
    if (depth < 0) {
        fatal(rdram, ctx, 0x801B8330);
    }
    const uint32_t slot = call_with(rdram, ctx, fn::func_8018C3A4, {name});
    if (slot == 0) {
        fatal(rdram, ctx, 0x801B8348, name);
    }
    counter::stop::store(rdram, slot, usage_now(rdram, ctx));
    const float grown = counter::stop::load(rdram, slot) - counter::start::load(rdram, slot);
    const float total = counter::total::load(rdram, slot) + grown;
    counter::total::store(rdram, slot, total);
    const int32_t whole = trunc_w(total);
    set_gpr(ctx, reg::v0, whole < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(whole));
}

// Clears all counter slots.
GVDA_FUNC(func_8018C704) {
    for (uint32_t i = 0; i < entries * counter_stride; i += 4) {
        sw(rdram, counters + i, 0);
    }
}

// v0 = address of counter slot a0.
GVDA_FUNC(func_8018C790) {
    set_gpr(ctx, reg::v0, counters + counter_stride * gpr(ctx, reg::a0));
}

// Counter report: each named slot with its total in units of 1024 bytes.
GVDA_FUNC(func_8018C7B4) {
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t slot = counters + counter_stride * i;
        const uint32_t name = counter::name::load(rdram, slot);
        if (name == 0) {
            continue;
        }
        set_gpr(ctx, reg::a0, 0x801B8364);
        set_gpr(ctx, reg::a1, name);
        set_gpr(ctx, reg::a2,
                static_cast<uint32_t>(trunc_w(static_cast<double>(counter::total::load(rdram, slot)) / 1024.0)));
        GVDA_CALL(func_8019B53C);
    }
}

// Meter report: the heading, then each named meter's share and hit count.
GVDA_FUNC(func_8018C86C) {
    set_gpr(ctx, reg::a0, 0x801B8370);
    GVDA_CALL(func_8019B53C);
    StackFrame frame(ctx, 24);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t m = meters + meter_stride * i;
        const uint32_t name = meter::name::load(rdram, m);
        if (name == 0) {
            continue;
        }
        set_gpr(ctx, reg::a0, 0x801B837C);
        set_gpr(ctx, reg::a1, name);
        double_to_a2_a3(ctx, meter::share::load(rdram, m));
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(meter::hits::load(rdram, m)));
        GVDA_CALL(func_8019B53C);
    }
}

// Meters off.
GVDA_FUNC(func_8018C920) {
    sw(rdram, meters_enabled, 0);
}

// Meters on.
GVDA_FUNC(func_8018C938) {
    sw(rdram, meters_enabled, 1);
}

// Meter reset: names, ticks, shares and hits cleared, colours from the table; meters on.
GVDA_FUNC(func_8018C954) {
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t m = meters + meter_stride * i;
        meter::name::store(rdram, m, 0);
        meter::ticks::store(rdram, m, 0);
        meter::cleared::store(rdram, m, 0);
        meter::share::store(rdram, m, 0.0f);
        meter::previous_share::store(rdram, m, 0.0f);
        meter::hits::store(rdram, m, 0);
        meter::colour::store(rdram, m, lw(rdram, global::meter_colour_table + 4 * (i % 7)));
    }
    sw(rdram, meters_enabled, 1);
}

// v0 = the meter named a0, or 0.
GVDA_FUNC(func_8018CB34) {
    set_gpr(ctx, reg::v0, find_named(rdram, ctx, meters, meter_stride, 0x18, gpr(ctx, reg::a0)));
}

// v0 = address of meter a0; 32 or more is fatal.
GVDA_FUNC(func_8018CC54) {
    const uint32_t index = gpr(ctx, reg::a0);
    if (index >= entries) {
        fatal(rdram, ctx, 0x801B83A4, index, entries);
    }
    set_gpr(ctx, reg::v0, meters + meter_stride * index);
}

// When the meters are on, every named meter's begin count becomes now.
GVDA_FUNC(func_8018CE0C) {
    if (!enabled(rdram)) {
        return;
    }
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t m = call_with(rdram, ctx, fn::func_8018CC54, {i});
        if (meter::name::load(rdram, m) != 0) {
            meter::begin::store(rdram, m, clock_now(rdram, ctx));
        }
    }
}

// Meter begin of the name a0: the first stretch of the frame.
GVDA_FUNC(func_8018CEA0) {
    if (!enabled(rdram)) {
        return;
    }
    const uint32_t m = meter_for(rdram, ctx, gpr(ctx, reg::a0), 0x801B83DC);
    meter::previous_share::store(rdram, m, meter::share::load(rdram, m));
    meter::begin::store(rdram, m, clock_now(rdram, ctx));
    meter::ticks::store(rdram, m, 0);
    meter::hits::store(rdram, m, 1);
}

// Meter mark of the name a0: another stretch.
GVDA_FUNC(func_8018CF70) {
    if (!enabled(rdram)) {
        return;
    }
    const uint32_t m = meter_for(rdram, ctx, gpr(ctx, reg::a0), 0x801B8408);
    meter::begin::store(rdram, m, clock_now(rdram, ctx));
    meter::hits::store(rdram, m, meter::hits::load(rdram, m) + 1);
}

// Meter end of the name a0, restarting from the end.
GVDA_FUNC(func_8018D02C) {
    if (!enabled(rdram)) {
        return;
    }
    const uint32_t m = call_with(rdram, ctx, fn::func_8018CBF4, {gpr(ctx, reg::a0)});
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_8018CCC0);
}

// Meter end of the name a0.
GVDA_FUNC(func_8018D088) {
    if (!enabled(rdram)) {
        return;
    }
    const uint32_t m = call_with(rdram, ctx, fn::func_8018CBF4, {gpr(ctx, reg::a0)});
    meter::end::store(rdram, m, clock_now(rdram, ctx));
    int32_t ticks = static_cast<int32_t>(static_cast<uint32_t>(meter::ticks::load(rdram, m)) +
                                         (meter::end::load(rdram, m) - meter::begin::load(rdram, m)));
    meter::ticks::store(rdram, m, ticks);
    if (ticks < 0) {
        ticks = 0;
        meter::ticks::store(rdram, m, 0);
    }
    GVDA_CALL(func_8019B0B0);
    meter::share::store(rdram, m, static_cast<float>(ticks) / get_f32(ctx, 0));
}

// v0 = the share word of the meter named a0.
GVDA_FUNC(func_8018D160) {
    const uint32_t m = call_with(rdram, ctx, fn::func_8018CBF4, {gpr(ctx, reg::a0)});
    set_gpr(ctx, reg::v0, lw(rdram, meter::share::at(m)));
}

// f0 = the accumulated ticks of the meter named a0.
GVDA_FUNC(func_8018D1A8) {
    const uint32_t m = call_with(rdram, ctx, fn::func_8018CBF4, {gpr(ctx, reg::a0)});
    set_f32(ctx, 0, static_cast<float>(meter::ticks::load(rdram, m)));
}
