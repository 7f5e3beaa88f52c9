// Linked-segment objects and the streak record.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Runs objects joined by their parent word: column segments under a head, walkers with a link, and
// a head that counts reactions into a streak. Segments share the head's mask, count, growth and
// hit words, so each segment's pass changes what the next one reads. The streak lives at fixed
// addresses outside the objects: func_803043F8 resets its count and func_80304BA8 advances it. The
// same offset can mean different things by object: +0xF8 is a segment count on the column head, a
// timer on a segment and a float scale on a walker.
constexpr uint32_t word_f0 = 0xF0, mask_f4 = 0xF4, count_f8 = 0xF8, growth_fc = 0xFC, hit_100 = 0x100;
constexpr uint32_t countdown_104 = 0x104, countdown_110 = 0x110;
constexpr uint32_t number_s16 = 0x146, linked_number_s16 = 0x8A;

// Streak record.
constexpr uint32_t streak_object = global::chain_word;
// Zero means that no run is going on, and the stored position below is then not looked at.
constexpr uint32_t streak_count = 0x80361478;
constexpr uint32_t streak_position = 0x8036147C; // f32 x3

// Game data.
constexpr uint32_t speed_factor = 0x80338A88, streak_distance = 0x80338B5C;
constexpr uint32_t segment_setup = 0x80332880, segment_reactions = 0x80332890;
constexpr uint32_t walker_setup = 0x803328C0, walker_reactions = 0x803328F4, walker_reactions_alt = 0x803328FA;
constexpr uint32_t head_reactions = 0x80332998;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

void release(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    GVDA_CALL(func_802A0568);
}

// The callers treat a zero result as "do nothing else": they write 1 to their +0xF0 word and skip
// the normal step.
bool in_normal_state(uint8_t* rdram, velkor_context* ctx, float value) {
    set_f32(ctx, 12, value);
    GVDA_CALL(func_802FB87C);
    return gpr(ctx, reg::v0) != 0;
}

// The first argument is the address of the counter word, not its value, so the callee can update
// it in place.
void countdown(uint8_t* rdram, velkor_context* ctx, uint32_t word, uint32_t a, uint32_t b, uint32_t c) {
    set_gpr(ctx, reg::a0, word);
    set_gpr(ctx, reg::a1, a);
    set_gpr(ctx, reg::a2, b);
    set_gpr(ctx, reg::a3, c);
    GVDA_CALL(func_802FAD34);
}

void ground_step(uint8_t* rdram, velkor_context* ctx, int32_t slope) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(slope));
    GVDA_CALL(func_802A2348);
}

// Only the low five bits of n count, so the shift stays within 0 to 31. This lets bit(i + 31)
// stand for bit(i - 1): for i = 3 it is 1 << 2.
uint32_t bit(int32_t n) { return 1u << (static_cast<uint32_t>(n) & 31); }

} // namespace

GVDA_FUNC(func_802FF94C) { object::state::store(rdram, current(rdram), 1); }

// One numbered segment of a column under its head: keeps its height and place, closes gaps,
// and works the head's mask and counters when hit.
GVDA_FUNC(func_802FDA28) {
    if (!in_normal_state(rdram, ctx, 3.0f)) {
        sw(rdram, current(rdram) + word_f0, 1);
    } else if (object::state::load(rdram, object::parent::load(rdram, current(rdram))) == 2) {
        release(rdram, ctx);
    } else {
        GVDA_CALL(func_802A2320);
        countdown(rdram, ctx, current(rdram) + countdown_110, 30, 60, 4);
        uint32_t o = current(rdram);
        uint32_t head = object::parent::load(rdram, o);
        const int32_t i = object::parameter::load(rdram, o);
        // Segments 0 and 1 stay put, and so does a higher one while the bit of the number below it
        // is set.
        if (i < 2 || (lw(rdram, head + mask_f4) & bit(i + 31)) != 0) {
            // Only the last segment, whose number is the count less 1, grows the column back.
            // Growth is on the head, so it is read again after the call, and at 1.0 it gives the
            // full scale of 3.
            if (lwc1(rdram, head + growth_fc) < 1.0f && i + 1 == lw_s(rdram, head + count_f8)) {
                set_gpr(ctx, reg::a0, head + growth_fc);
                set_gpr(ctx, reg::a1, f32_to_bits(1.0f));
                set_gpr(ctx, reg::a2, f32_to_bits(0.1f));
                GVDA_CALL(func_802FA544);
                set_f32(ctx, 12, lwc1(rdram, object::parent::load(rdram, current(rdram)) + growth_fc) * 3.0f);
                GVDA_CALL(func_8029F430);
            }
        } else {
            // Moves down one number by setting the lower bit and clearing its own. With mask 0x17
            // and i = 4, bit 3 is free, so the mask becomes 0x0F and the segment becomes 3.
            sw(rdram, head + mask_f4, (lw(rdram, head + mask_f4) | bit(i + 31)) & ~bit(i));
            object::parameter::store(rdram, o, i - 1);
        }
        o = current(rdram);
        head = object::parent::load(rdram, o);
        const int32_t n = object::parameter::load(rdram, o);
        // The sway takes 32 frames for a full turn, and neighbouring segments are a quarter turn
        // apart.
        const uint32_t a = (lw(rdram, global::frame_counter) * 2048u + static_cast<uint32_t>(n) * 16384u) & 0xFFFF;
        object::pos_x::store(rdram, o, object::pos_x::load(rdram, head) + cosine(rdram, a) * 6.0f);
        object::pos_z::store(rdram, o, object::pos_z::load(rdram, head) + sine(rdram, a) * 6.0f);
        // Lower numbers sit higher. With count 5 and growth 1, segment 4 is level with the head
        // and segment 0 is 480 above it. At growth 0 everything sits 120 lower.
        const int32_t rise = (lw_s(rdram, head + count_f8) - n) * 120 - 240;
        const float y = (object::pos_y::load(rdram, head) + static_cast<float>(rise)) + lwc1(rdram, head + growth_fc) * 120.0f;
        // Only lifts the segment. One above its place is left to come down, and clearing vel_y
        // stops the fall once it is held.
        if (y > object::pos_y::load(rdram, o)) {
            object::pos_y::store(rdram, o, y);
            object::vel_y::store(rdram, o, 0.0f);
        }
        object::interaction_value_2::store(rdram, o, n == 0 ? 1 : 0);
        set_gpr(ctx, reg::a0, segment_setup);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::state::load(rdram, o)));
        set_gpr(ctx, reg::a2, segment_reactions);
        GVDA_CALL(func_802FB518);
        const uint32_t r = gpr(ctx, reg::v0);
        o = current(rdram);
        head = object::parent::load(rdram, o);
        if (r != 0) {
            // The bit cleared below opens a gap in the mask, which segments numbered 2 or more
            // above it then close one step per pass.
            sw(rdram, head + count_f8, lw(rdram, head + count_f8) - 1);
            if (object::parameter::load(rdram, o) == 0) {
                // Losing number 0 raises a flag on the head that sends the remaining segments into
                // their own countdown.
                sw(rdram, head + hit_100, 1);
                object::interaction_value_2::store(rdram, o, -1);
            }
            sw(rdram, head + mask_f4, lw(rdram, head + mask_f4) & ~bit(object::parameter::load(rdram, o)));
        } else if (lw(rdram, head + hit_100) != 0) {
            GVDA_CALL(func_802A05B4);
            o = current(rdram);
            sw(rdram, o + count_f8, lw(rdram, o + count_f8) - 1);
            if (lw_s(rdram, o + count_f8) < 0) {
                head = object::parent::load(rdram, o);
                sw(rdram, head + count_f8, lw(rdram, head + count_f8) - 1);
                GVDA_CALL(func_802FB128);
            }
        } else {
            // Reloaded on every pass while the flag is clear, so the countdown starts from the
            // current number. Segment 2 starts at 28 and segment 3 at 32, which makes them go one
            // after another, four passes apart.
            sw(rdram, o + count_f8, static_cast<uint32_t>(object::parameter::load(rdram, o) * 4 + 20));
        }
        ground_step(rdram, ctx, -78);
    }
    const uint32_t o = current(rdram);
    // Runs in every branch, also after a release. At scale 3 the offset is 66.
    object::vertical_offset::store(rdram, o, object::scale_y::load(rdram, o) * 22.0f);
}

// A walker that follows its link's state, scales by +0xF8 and animates by its speed.
GVDA_FUNC(func_802FF96C) {
    if (!in_normal_state(rdram, ctx, lwc1(rdram, current(rdram) + count_f8))) {
        sw(rdram, current(rdram) + word_f0, 1);
        return;
    }
    const uint32_t link = object::parent::load(rdram, current(rdram));
    // A walker that is its own parent has no link to follow and skips this test.
    if (link != current(rdram) && object::state::load(rdram, link) == 0) {
        release(rdram, ctx);
    }
    set_f32(ctx, 12, lwc1(rdram, current(rdram) + count_f8));
    GVDA_CALL(func_8029F430);
    countdown(rdram, ctx, current(rdram) + countdown_104, 30, 50, 5);
    GVDA_CALL(func_802A2320);
    uint32_t o = current(rdram);
    // Dividing by the scale makes a large walker animate more slowly at the same speed, so +0xF8
    // must not be 0. The rate is never below 1, even when standing still.
    float k = lwc1(rdram, speed_factor) * (object::forward_speed::load(rdram, o) / lwc1(rdram, o + count_f8));
    if (k < 1.0f) {
        k = 1.0f;
    }
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, f32_to_bits(k));
    GVDA_CALL(func_8029F514);
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802FF600);
        break;
    case 1:
        GVDA_CALL(func_802FF868);
        break;
    case 2:
        GVDA_CALL(func_802FF8E8);
        break;
    default:
        break;
    }
    o = current(rdram);
    set_gpr(ctx, reg::a0, walker_setup);
    set_gpr(ctx, reg::a1, 1);
    // Bit 0 of the walker's own +0xF4 chooses between the two reaction tables.
    set_gpr(ctx, reg::a2, (lw(rdram, o + mask_f4) & 1) != 0 ? walker_reactions_alt : walker_reactions);
    GVDA_CALL(func_802FB518);
    if (gpr(ctx, reg::v0) != 0) {
        GVDA_CALL(func_802FF584);
    }
    ground_step(rdram, ctx, -78);
}

// A head starts a streak; other objects count their +0xF4 down.
GVDA_FUNC(func_803043F8) {
    const uint32_t o = current(rdram);
    // A head is an object that is its own parent.
    if (object::parent::load(rdram, o) == o) {
        set_gpr(ctx, reg::a0, 0x13004A58);
        GVDA_CALL(func_803041A0);
        sw(rdram, streak_object, gpr(ctx, reg::v0));
        sw(rdram, streak_count, 0);
    } else if (lw_s(rdram, o + mask_f4) > 0) {
        sw(rdram, o + mask_f4, lw(rdram, o + mask_f4) - 1);
    }
}

// A head that counts reactions in place; the seventh in a row within the distance rewards.
GVDA_FUNC(func_80304BA8) {
    uint32_t o = current(rdram);
    object::defeat_sound::store(rdram, o, 0x50244081);
    GVDA_CALL(func_802A2320);
    o = current(rdram);
    // Height above the floor, stored before the switch so that the state routines can use it.
    swc1(rdram, o + count_f8, object::pos_y::load(rdram, o) - object::floor_height::load(rdram, o));
    switch (static_cast<uint32_t>(object::state::load(rdram, o))) {
    case 0:
        GVDA_CALL(func_803044DC);
        break;
    case 1:
        GVDA_CALL(func_80304710);
        break;
    case 2:
        GVDA_CALL(func_803047AC);
        break;
    case 3:
        GVDA_CALL(func_80304864);
        break;
    case 4:
        GVDA_CALL(func_803048EC);
        break;
    case 5:
        GVDA_CALL(func_80304958);
        break;
    case 6:
        GVDA_CALL(func_80304A70);
        break;
    case 7:
        GVDA_CALL(func_80304AE0);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::a0, head_reactions);
    // Loaded after the switch, so a state changed by one of those routines already counts here.
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::state::load(rdram, current(rdram))));
    GVDA_CALL(func_802FB938);
    if (gpr(ctx, reg::v0) != 0) {
        if (lw(rdram, streak_count) != 0) {
            o = current(rdram);
            const float dx = object::pos_x::load(rdram, o) - lwc1(rdram, streak_position);
            const float dy = object::pos_y::load(rdram, o) - lwc1(rdram, streak_position + 4);
            const float dz = object::pos_z::load(rdram, o) - lwc1(rdram, streak_position + 8);
            set_f32(ctx, 12, dz * dz + (dy * dy + dx * dx));
            GVDA_CALL(func_80323A50);
            if (lwc1(rdram, streak_distance) > get_f32(ctx, 0)) {
                // Tested before the count is raised, so 7 means that seven reactions have been
                // counted before this one. The first reaction finds 0 and leaves 1.
                if (lw(rdram, streak_count) == 7) {
                    GVDA_CALL(func_803220F0);
                    set_gpr(ctx, reg::a0, current(rdram));
                    set_gpr(ctx, reg::a1, 212);
                    set_gpr(ctx, reg::a2, 0x13003FDC);
                    GVDA_CALL(func_8029EDCC);
                }
            } else {
                // Too far away breaks the run. The increment below then makes the count 1, so this
                // reaction is the first of a new run.
                sw(rdram, streak_count, 0);
            }
        }
        sw(rdram, streak_count, lw(rdram, streak_count) + 1);
        o = current(rdram);
        // Replaced on every reaction, so the distance is measured from the previous one and not
        // from the start of the run.
        swc1(rdram, streak_position, object::pos_x::load(rdram, o));
        swc1(rdram, streak_position + 4, object::pos_y::load(rdram, o));
        swc1(rdram, streak_position + 8, object::pos_z::load(rdram, o));
        GVDA_CALL(func_80304A14);
        object::held::store(rdram, current(rdram), 0);
    }
    ground_step(rdram, ctx, 78);
}

// Gone when its number is not 1 to 5 above its link's.
GVDA_FUNC(func_80305BB0) {
    const uint32_t o = current(rdram);
    const uint32_t link = object::parent::load(rdram, o);
    // The extra 1 shifts the range: with 10 on the link, 11 gives 0 and is released, while 12 to
    // 16 give 1 to 5 and stay. The cast wraps the difference to 16 bits.
    const int32_t d = static_cast<int16_t>(lh(rdram, o + number_s16) - lh(rdram, link + linked_number_s16) - 1);
    if (d <= 0 || d > 5) {
        release(rdram, ctx);
    }
}
