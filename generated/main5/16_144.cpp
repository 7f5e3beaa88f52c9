// View sequence player.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// Plays a view sequence as a table of timed steps. The sequence id selects a table, the step
// counter selects an eight-byte entry holding a routine address and a duration, and the routine
// runs before the counters move. Routines steer playback through shared memory, by writing the
// frame counter or zeroing the view's sequence id.
constexpr uint32_t sequence_step = global::data_8033ca5a;     // s16
constexpr uint32_t sequence_frame = global::sequence_frame;   // s16
constexpr uint32_t last_sequence = global::camera_flash_on;   // u8 0x8032DF54
constexpr uint32_t region_yaw_step = global::camera_roll_direction;
constexpr uint32_t target_hold = 0x1E;                        // s16 of the ViewTarget
constexpr uint32_t entry_size = 8;
constexpr uint32_t entry_duration = 0x04;

// The entry table of each sequence id from 130 on; 0 = none.
constexpr uint8_t first_id = 130;
constexpr uint32_t entry_tables[] = {
    0x8032F574, 0x8032F59C, 0,          0x8032F5F4, 0x8032F634, 0x8032F63C, 0,          0,          0,          0x8032F554,
    0x8032F5C4, 0x8032F5DC, 0x8032F674, 0x8032F74C, 0x8032F734, 0x8032F544, 0,          0x8032F65C, 0,          0x8032F774,
    0x8032F69C, 0x8032F784, 0x8032F6F4, 0x8032F70C, 0x8032F714, 0x8032F71C, 0x8032F72C, 0x8032F794, 0x8032F7A4, 0,
    0x8032F64C, 0x8032F76C, 0x8032F7D4, 0x8032F7D4, 0x8032F6CC, 0x8032F754, 0x8032F75C, 0x8032F764, 0x8032F6DC, 0x8032F7B4,
    0x8032F7C4, 0x8032F7EC, 0x8032F4D4, 0x8032F60C, 0x8032F534, 0x8032F74C, 0x8032F624, 0x8032F564, 0x8032F56C, 0x8032F6AC,
    0x8032F6BC, 0x8032F6FC,
};
static_assert(sizeof(entry_tables) / sizeof(entry_tables[0]) == 181 - 130 + 1);

// Id 134 gives index 4, so 0x8032F634; ids outside 130 to 181 give 0, like the empty slots.
uint32_t entry_table(uint8_t id) {
    if (id < first_id || id - first_id >= static_cast<int>(sizeof(entry_tables) / sizeof(entry_tables[0]))) {
        return 0;
    }
    return entry_tables[id - first_id];
}

} // namespace

// Runs the view's sequence for one frame and advances its counters.
GVDA_FUNC(func_802994E8) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint8_t id = lbu(rdram, v + view::sequence);
    clear_view_flag(rdram, 0x0001);
    sh(rdram, view_flags2, static_cast<uint16_t>(lhu(rdram, view_flags2) & ~0x0100));

    int16_t duration = 0;
    const uint32_t table = entry_table(id);
    if (table != 0) {
        const uint32_t entry = table + entry_size * static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, sequence_step)));
        // Read before the call, so the duration belongs to the entry that runs even if its routine
        // changes the step counter.
        duration = lh(rdram, entry + entry_duration);
        set_gpr(ctx, reg::a0, v);
        call_indirect(rdram, ctx, lw(rdram, entry));
    }

    // A routine that stores 0x8000 makes the signed frame negative, which forces the reset below.
    if (duration != 0 && lh(rdram, sequence_frame) >= 0) {
        // Counting stops at 0x3FFF, so a duration of 0x7FFF is met only when a routine writes
        // 0x7FFF itself.
        if (lh(rdram, sequence_frame) < 0x3FFF) {
            sh(rdram, sequence_frame, static_cast<uint16_t>(lh(rdram, sequence_frame) + 1));
        }
        // With duration 30 the routine runs on frames 0 to 29, then the next entry starts at frame
        // 0.
        if (lh(rdram, sequence_frame) == duration) {
            sh(rdram, sequence_step, static_cast<uint16_t>(lh(rdram, sequence_step) + 1));
            sh(rdram, sequence_frame, 0);
        }
    } else {
        sh(rdram, view_target(rdram) + target_hold, 0);
        sh(rdram, sequence_step, 0);
        sh(rdram, sequence_frame, 0);
    }
    sh(rdram, region_yaw_step, 0);
    // The id saved at entry is needed here, because the routine may have cleared the field.
    if (lbu(rdram, v + view::sequence) == 0 && id != 0) {
        sb(rdram, last_sequence, id);
    }
}
