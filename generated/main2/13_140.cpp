// Scheduled follow actions at 0x80293328.
#include "13_131.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

constexpr uint32_t second_target = g::saved_second_point; // f32[3]
constexpr uint32_t first_target = g::saved_first_point;   // f32[3]
constexpr uint32_t centre = g::orbit_point;               // f32[3]
constexpr uint32_t anchor = g::anchor_point;              // f32[3]
constexpr uint32_t anchor_y = g::sequence_object_link_8033cad4;
constexpr uint32_t divisor = g::data_8033caac;            // f32
constexpr uint32_t orbit_yaw = 0x8033CB32;                // s16

struct Row {
    uint32_t action;
    int32_t first, last;
};
constexpr Row schedule_rows[] = {
    {0x8029228C, 0, 10}, {0x80293354, 0, 10}, {0x80293164, 0, 0},  {0x802931C0, 20, 20}, {0x80293220, 35, 35},
    {0x8029328C, 52, 52}, {0x802930F0, 11, -1}, {0x802932F4, 54, 54}, {0x80293328, 52, -1},
};

void follow_mode(uint8_t* rdram, velkor_context* ctx, uint32_t m) { call(rdram, ctx, GVDA_SLOT(func_80288888), {m}); }

void orbit_toward(uint8_t* rdram, velkor_context* ctx, uint32_t x, float distance, int32_t pitch, int32_t yaw, int32_t fifth) {
    call_stack(rdram, ctx, GVDA_SLOT(func_80294428), {x, f(distance), s32_arg(pitch), s32_arg(yaw)}, {s32_arg(fifth)});
}

} // namespace

// Follow mode 1.
GVDA_FUNC(func_80293328) {
    home_a0(rdram, ctx);
    follow_mode(rdram, ctx, 1);
}

// Eases X's first point toward P's front.
GVDA_FUNC(func_80293354) { call(rdram, ctx, GVDA_SLOT(func_802921FC), {gpr(ctx, reg::a0), 0, 0x3E4CCCCD}); }

// A schedule of nine actions.
GVDA_FUNC(func_8029338C) {
    const uint32_t x = gpr(ctx, reg::a0);
    for (const Row& row : schedule_rows) {
        schedule(rdram, ctx, row.action, x, row.first, row.last);
    }
}

// Marks the recorded object (its word +0x88 = 1).
GVDA_FUNC(func_802934B4) {
    home_a0(rdram, ctx);
    sw(rdram, lw(rdram, g::anchored_object) + 0x88, 1);
}

// Reads the sequence count for request 0.
GVDA_FUNC(func_80293708) {
    home_a0(rdram, ctx);
    call(rdram, ctx, GVDA_SLOT(func_802903B8), {0});
}

// Stops the sequence: flag 0x1, count -32768, X+0x30 = 0.
GVDA_FUNC(func_80293D5C) {
    const uint32_t x = gpr(ctx, reg::a0);
    or_s16(rdram, flags, 1);
    sh(rdram, sequence_count, 0x8000);
    sb(rdram, x + 0x30, 0);
}

// Eases X's first height toward the linked object's.
GVDA_FUNC(func_80294088) {
    const uint32_t x = gpr(ctx, reg::a0);
    call(rdram, ctx, GVDA_SLOT(func_802893F4),
         {x + 0x08, lw(rdram, object::pos_y::at(lw(rdram, g::sequence_object_link))), 0x3DCCCCCD});
}

// An orbit at 300 with a turning yaw, follow mode 1.
GVDA_FUNC(func_802947A4) {
    const uint32_t x = gpr(ctx, reg::a0);
    orbit_toward(rdram, ctx, x, 300.0f, 0x2000, 0, lh(rdram, orbit_yaw));
    call(rdram, ctx, GVDA_SLOT(func_8028976C), {orbit_yaw, 1024, 17});
    follow_mode(rdram, ctx, 1);
}

// Eases both of X's points toward the targets, or snaps them there from afar.
GVDA_FUNC(func_802948A0) {
    const uint32_t x = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x20);
    call(rdram, ctx, GVDA_SLOT(func_8028AC28), {x + second_point, second_target});
    swc1(rdram, frame.slot(0x1C), get_f32(ctx, 0));
    if (lwc1(rdram, frame.slot(0x1C)) < 8000.0f) {
        const uint32_t pairs[][2] = {{x + 0x10, second_target}, {x + 0x14, second_target + 4}, {x + 0x18, second_target + 8},
                                     {x + 0x04, first_target},  {x + 0x08, first_target + 4},  {x + 0x0C, first_target + 8}};
        for (const auto& pair : pairs) {
            call(rdram, ctx, GVDA_SLOT(func_8029480C), {pair[0], lw(rdram, pair[1])});
        }
    } else {
        copy3(rdram, ctx, x + first_point, first_target);
        copy3(rdram, ctx, x + second_point, second_target);
        clear_s16(rdram, flags, 1);
    }
    if (lwc1(rdram, divisor) > 1.0f) {
        swc1(rdram, divisor, lwc1(rdram, divisor) - 1.0f);
    }
}

// An orbit at 400.
GVDA_FUNC(func_80294B78) { orbit_toward(rdram, ctx, gpr(ctx, reg::a0), 400.0f, 4096, 768, 0); }

// The orbit centre at X's first point and the anchor 70 above P.
GVDA_FUNC(func_80294BB4) {
    const uint32_t x = gpr(ctx, reg::a0);
    copy3(rdram, ctx, centre, x + first_point);
    copy3(rdram, ctx, anchor, subject(rdram) + subject_position);
    swc1(rdram, anchor_y, lwc1(rdram, anchor_y) + 70.0f);
}

// The orbit at 400 in follow mode 4.
GVDA_FUNC(func_80294C28) {
    call(rdram, ctx, GVDA_SLOT(func_80294B78), {gpr(ctx, reg::a0)});
    follow_mode(rdram, ctx, 4);
}
