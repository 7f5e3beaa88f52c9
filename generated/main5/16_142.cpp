// View regions, per-stage view rules and sequence requests.
#include "16_141.h"

#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// Indexed by stage number in 4-byte steps, so stage 3 reads its table address from region_tables +
// 12; a zero word means the stage has no regions.
constexpr uint32_t region_tables = 0x8032ECB0;                    // word per stage, game image
constexpr int16_t last_stage = 40;
constexpr uint32_t region_size = 24;
constexpr uint32_t previous_mode = global::camera_prev_mode;      // s16
constexpr uint32_t fixed_point = global::vector_8032df6c;         // vec3f
constexpr uint32_t floor_height = global::camera_status_height;   // f32
constexpr uint32_t floor_type = global::data_8033c5f0;            // s16
constexpr uint32_t view_setting = global::camera_saved_default_mode; // u8
constexpr uint32_t mode14_yaw = global::view_flags_8033c776;      // s16
constexpr uint32_t stage_value = global::area_selector;           // s16 0x8033BAC8
constexpr uint32_t request_id = global::pending_camera_mode;      // u8 0x8032DF50
constexpr uint32_t last_sequence = global::camera_flash_on;       // u8 0x8032DF54
constexpr uint32_t last_result = global::data_8032df5c;           // u8
constexpr uint32_t request_parameter = global::data_8033c690;     // s16
constexpr uint16_t regions_off = 0x1000;

// ViewRegion fields.
constexpr uint32_t region_area = 0x00;    // s8
// A zero word here ends the table, so an entry in use must hold a routine.
constexpr uint32_t region_routine = 0x04; // game address
constexpr uint32_t region_centre = 0x08;  // three s16
constexpr uint32_t region_half = 0x0E;    // three s16
constexpr uint32_t region_yaw = 0x14;     // s16

// Reads the flag afresh on each call because a region routine may set it in mid-walk, as
// func_8028DF24 does.
bool regions_allowed(uint8_t* rdram) { return (lhu(rdram, view_flags) & regions_off) == 0; }

void change_mode(uint8_t* rdram, velkor_context* ctx, uint32_t v, int16_t mode, int16_t frames) {
    STRETCH16_CALL(func_80286088, v, static_cast<uint32_t>(mode), static_cast<uint32_t>(frames));
}

// The routine gets v in a0 and nothing else is set up for it; what it does to the view is seen
// through memory, since its v0 is not read.
void run_region(uint8_t* rdram, velkor_context* ctx, uint32_t v, uint32_t routine) {
    set_gpr(ctx, reg::a0, v);
    call_indirect(rdram, ctx, routine);
}

// The fixed rules of particular stage areas.
void area_rule(uint8_t* rdram, velkor_context* ctx, uint32_t v) {
    // These values are taken once, before any call below, so a case that calls out first and then
    // needs the floor type or mode has to read it again.
    const uint32_t t = view_target(rdram);
    const float t_y = lwc1(rdram, t + target_position + 4);
    const uint8_t mode = lbu(rdram, v + view::mode);
    const int16_t type = lh(rdram, floor_type);
    switch (lw_s(rdram, global::place_code)) {
    case 65:
        if (STRETCH16_CALL(func_80289198, fixed_point, f32_to_bits(210.0f), f32_to_bits(420.0f), f32_to_bits(3109.0f)) != 0 &&
            t_y < 1800.0f) {
            change_mode(rdram, ctx, v, 4, 30);
        }
        break;
    case 129:
        STRETCH16_CALL(func_8028ED30, v, 1);
        break;
    case 130:
    case 225:
        STRETCH16_CALL(func_8028ED30, v, 2);
        break;
    case 145:
        // The floor rules apply only when this call returns 0. They reload floor type and mode
        // because the call may have changed them.
        if (STRETCH16_CALL(func_8028ED30, v, 0) == 0) {
            if (lh(rdram, floor_type) == 101) {
                STRETCH16_CALL(func_8028D5FC, v);
            } else if (lbu(rdram, v + view::mode) == 4) {
                change_mode(rdram, ctx, v, 1, 60);
            } else {
                STRETCH16_CALL(func_8028D698, v, 60);
            }
        }
        break;
    case 177:
        if (type == 27) {
            sb(rdram, v + 0x01, 1);
        }
        break;
    case 178:
        if (type == 28) {
            sb(rdram, v + 0x01, 4);
        }
        break;
    case 210:
        STRETCH16_CALL(func_8028ED98, v);
        break;
    case 369:
        sb(rdram, view_setting, 2);
        break;
    case 370:
        // Modes 3 and 8 are left alone. Otherwise the state bit or a floor above 800 wins over the
        // height test: with the floor at 900 and the target at 700, mode 14 is requested, not 16.
        if (mode != 3 && mode != 8) {
            if ((lw(rdram, t) & 0x00100000) != 0 || lwc1(rdram, floor_height) > 800.0f) {
                change_mode(rdram, ctx, v, 14, 60);
            } else if (t_y < 800.0f) {
                change_mode(rdram, ctx, v, 16, 60);
            }
        }
        sb(rdram, view_setting, 16);
        break;
    case 385:
        // The state test comes before the floor types, so state 1192 on floor 101 still requests
        // mode 9.
        if (lw(rdram, t) == 1192) {
            change_mode(rdram, ctx, v, 9, 60);
        } else if (type == 101) {
            if (lh(rdram, stage_value) == 1) {
                STRETCH16_CALL(func_8028D5FC, v);
            } else {
                STRETCH16_CALL(func_8028D698, v, 60);
            }
        } else if (type == 105) {
            change_mode(rdram, ctx, v, 14, 90);
            sh(rdram, mode14_yaw, 0x4000);
        } else {
            STRETCH16_CALL(func_8028D698, v, 60);
        }
        break;
    default:
        break;
    }
}

} // namespace

// The walk of the stage's view regions; v0 = the mode after it.
GVDA_FUNC(func_8028EEB0) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint8_t area = lbu(rdram, lw(rdram, global::area_record));
    const uint8_t first_mode = lbu(rdram, v + view::mode);
    bool called = false;
    // While mode 6 is on, the remembered mode takes its place so that the region routines and area
    // rules act on that one. With previous mode 4 and a region asking for 14, the walk ends with
    // 14 remembered and mode 6 back in the view.
    if (first_mode == 6) {
        sb(rdram, v + view::mode, static_cast<uint8_t>(lh(rdram, previous_mode)));
    }
    STRETCH16_CALL(func_8028D92C, v);

    // Stages past the last entry share it: stage 45 uses entry 40.
    int16_t stage = lh(rdram, global::level_number);
    if (stage > last_stage) {
        stage = last_stage;
    }
    const uint32_t table = lw(rdram, region_tables + 4 * static_cast<uint32_t>(static_cast<int32_t>(stage)));
    if (table != 0) {
        StackFrame frame(ctx, 0x38);
        const uint32_t centre = frame.slot(0x18);
        const uint32_t half = frame.slot(0x24);
        BoundedWalk walk(0x800000 / region_size, "view region table");
        // The zero routine is tested before the walk counter, which is sized to the 349525 whole
        // entries that fit in 0x800000 bytes.
        for (uint32_t e = table; lw(rdram, e + region_routine) != 0 && walk.next(); e += region_size) {
            // The region byte is signed and the area byte unsigned, so 0xFF becomes -1 here and
            // can never equal an area from 0 to 255.
            const int8_t region = static_cast<int8_t>(lbu(rdram, e + region_area));
            if (static_cast<int32_t>(region) == static_cast<int32_t>(area)) {
                for (uint32_t i = 0; i < 3; ++i) {
                    // The table holds 16-bit integers, while the box test is handed addresses of
                    // float vectors, hence the copy to the stack.
                    swc1(rdram, centre + 4 * i, static_cast<float>(lh(rdram, e + region_centre + 2 * i)));
                    swc1(rdram, half + 4 * i, static_cast<float>(lh(rdram, e + region_half + 2 * i)));
                }
                const uint32_t inside = STRETCH16_CALL(func_8028A8E8, view_target(rdram) + target_position, centre, half,
                                                       static_cast<uint32_t>(lh(rdram, e + region_yaw)));
                // Overlapping regions each run in table order until one of them sets the flag,
                // which also holds back the rest of the walk and the area rules.
                if (inside != 0 && regions_allowed(rdram)) {
                    run_region(rdram, ctx, v, lw(rdram, e + region_routine));
                    called = true;
                }
            }
            // A -1 entry is the fallback when no region has run so far, so its place matters: put
            // ahead of a matching region, it runs as well. It does not set called, so a later -1
            // entry can run too.
            if (region == -1 && !called && regions_allowed(rdram)) {
                run_region(rdram, ctx, v, lw(rdram, e + region_routine));
            }
        }
    }

    if (regions_allowed(rdram)) {
        area_rule(rdram, ctx, v);
    }
    // Cleared after its last test, so a block lasts for one walk at most.
    clear_view_flag(rdram, regions_off);
    // Tests the mode saved at entry, since the view's mode byte now holds the substitute.
    if (first_mode == 6) {
        sh(rdram, previous_mode, lbu(rdram, v + view::mode));
        sb(rdram, v + view::mode, 6);
    }
    set_gpr(ctx, reg::v0, lbu(rdram, v + view::mode));
}

// The view update step of the region walk and the two fixed-point modes.
GVDA_FUNC(func_80299404) {
    const uint32_t v = gpr(ctx, reg::a0);
    STRETCH16_CALL(func_8029051C, v);
    STRETCH16_CALL(func_8028EEB0, v);
    // The mode is read after the walk, which may just have changed it.
    if (lbu(rdram, v + view::mode) == 13) {
        const uint32_t yaw = STRETCH16_CALL(func_80282280, v, v + view::focus, v + view::eye);
        sh(rdram, v + 0x3A, static_cast<uint16_t>(yaw));
    }
    if (lbu(rdram, v + view::mode) == 12) {
        const uint32_t yaw = STRETCH16_CALL(func_80281904, v, v + view::focus, v + view::eye);
        sh(rdram, v + 0x3A, static_cast<uint16_t>(yaw));
    }
    // Runs in every mode, so outside modes 12 and 13 the yaw already stored at +0x3A is what gets
    // copied.
    sh(rdram, v + 0x02, lhu(rdram, v + 0x3A));
    const uint32_t state = lw(rdram, view_target(rdram));
    // In any state but these three the sequence byte returns to 0, the value func_8028FF04 needs
    // in the active camera before it takes a request.
    if (state != 0x1331 && state != 0x1320 && state != 0x1321) {
        sh(rdram, global::sequence_frame, 0x8000);
        sb(rdram, v + view::sequence, 0);
    }
}

// A behaviour's request of view sequence a0 with word a1 and parameter a2; v0 = the
// result byte once the last sequence that ended is a0, else 0.
GVDA_FUNC(func_8028FF04) {
    const uint8_t id = static_cast<uint8_t>(gpr(ctx, reg::a0));
    const uint32_t word = gpr(ctx, reg::a1);
    const int16_t parameter = static_cast<int16_t>(gpr(ctx, reg::a2));
    uint8_t result = 0;
    // While a sequence runs or a request waits, the caller gets 0 and nothing is changed, so it
    // can simply ask again later.
    if (lbu(rdram, lw(rdram, global::active_camera) + view::sequence) == 0 && lbu(rdram, request_id) == 0) {
        if (lbu(rdram, last_sequence) == id) {
            result = lbu(rdram, last_result);
        } else {
            STRETCH16_CALL(func_8028FE24, id, word);
            // A parameter of -1 stands for the default of 1.
            sh(rdram, request_parameter, static_cast<uint16_t>(parameter == -1 ? 1 : parameter));
        }
        // Clearing this hands a result out once: the next call with the same nonzero id files a
        // new request. A result left by a different id is dropped here too.
        sb(rdram, last_sequence, 0);
    }
    set_gpr(ctx, reg::v0, result);
}
