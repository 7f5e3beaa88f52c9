// Audio frame: output buffers and the audio task record.
#include "gvda/game.h"
#include "gvda/records.h"

#include <iterator>

using namespace gvda;
using namespace gvda::records;

namespace {

// Runs one audio frame over a ring of three sample buffers and a pair of task records. A call
// fills one buffer and queues the one filled two calls before, so a buffer's sample count must be
// kept until its turn comes. The amount still queued steers how many samples are made next. The
// command list is built before the task record, which needs its length.
constexpr uint32_t guard_open = 0x76557364;
constexpr uint32_t command_list_end = 0x80226B98;
constexpr uint32_t task_records = 0x80226BA0; // two of 80 bytes
constexpr uint32_t task_record_size = 80;

// The fixed words of the audio task record, from +0x00 to +0x2C.
constexpr uint32_t task_head[] = {
    2,          // type: audio
    0,          // flags
    0x8032B260, // boot code
    0xD0,
    0x8032C740, // microcode
    0x800,
    0x8033A2C0, // microcode data
    0x2C0,
    0, 0, 0, 0,
};

} // namespace

// Once per audio frame: queues the finished buffer, sizes the next from what is still queued,
// builds the frame's command list and fills a task record. v0 = the record, or 0 while a
// loader holds the guard word.
GVDA_FUNC(func_8031E7B8) {
    // Counted even when the guard word stops the frame; the buffer and task indices then stay as
    // they were.
    sw(rdram, global::audio_frame_counter, lw(rdram, global::audio_frame_counter) + 1);
    if (lw(rdram, global::load_lock_word) != guard_open) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    StackFrame frame(ctx, 0x28);
    const uint32_t count_slot = frame.slot(0x24);

    // With the old index 2, this frame fills buffer 0 and queues buffer 1, the oldest of the
    // three.
    const int32_t b = static_cast<int32_t>(div32(lw_s(rdram, global::index_0_2_sample) + 1, 3).hi);
    sw(rdram, global::index_0_2_sample, static_cast<uint32_t>(b));
    const int32_t next = static_cast<int32_t>(div32(b + 1, 3).hi);
    sw(rdram, global::index_0_1_task, lw(rdram, global::index_0_1_task) ^ 1);

    GVDA_CALL(osAiGetLength_velkor);
    // The length is in bytes and a stereo 16-bit sample takes 4. It is read before the next buffer
    // is queued.
    const uint32_t queued = gpr(ctx, reg::v0) >> 2;
    const int16_t next_count = lh(rdram, global::sample_counts_three_buffers + 2 * static_cast<uint32_t>(next));
    // A zero count means there is nothing to queue from this buffer.
    if (next_count != 0) {
        set_gpr(ctx, reg::a0, lw(rdram, global::sample_buffers + 4 * static_cast<uint32_t>(next)));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(next_count * 4));
        GVDA_CALL(osAiSetNextBuffer_velkor);
    }

    sw(rdram, global::cache_transfers, 0);
    const uint32_t t = lw(rdram, global::index_0_1_task);
    const uint32_t task = task_records + task_record_size * t;
    sw(rdram, global::address_task_record_use, task);
    const uint32_t list = lw(rdram, global::rdram_addresses_two_command + 4 * t);
    sw(rdram, command_list_end, list);

    const uint32_t buffer = lw(rdram, global::sample_buffers + 4 * static_cast<uint32_t>(b));
    sw(rdram, global::address_sample_buffer_being, buffer);
    const int32_t nominal = lw_s(rdram, global::nominal_samples_frame);
    const int32_t minimum = lw_s(rdram, global::audio_frame_samples);
    // The more is queued, the fewer samples are made, in steps of 16. With nominal 544 and 100
    // queued, 508 rounds down to 496 and gives 512; with nothing queued, 624 is cut to 560. The
    // upper bound also wins over the minimum.
    int32_t count = static_cast<int32_t>((static_cast<uint32_t>(nominal) - queued + 64) & 0xFFF0) + 16;
    if (count < minimum) {
        count = minimum;
        if (count > nominal + 16) {
            count = nominal + 16;
        }
    } else if (count > nominal + 16) {
        count = nominal + 16;
    }
    const uint32_t count_at = global::sample_counts_three_buffers + 2 * static_cast<uint32_t>(b);
    sh(rdram, count_at, static_cast<uint16_t>(count));

    if (lw(rdram, global::data_80332e54) != 0) {
        GVDA_CALL(func_8031FDAC);
        sw(rdram, global::data_80332e54, 0);
    }

    set_gpr(ctx, reg::a0, list);
    set_gpr(ctx, reg::a1, count_slot);
    set_gpr(ctx, reg::a2, buffer);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, count_at))));
    GVDA_CALL(func_80314DE4);
    // The builder returns the end of the list and leaves the command count in the stack slot.
    sw(rdram, command_list_end, gpr(ctx, reg::v0));

    const uint32_t c = lw(rdram, global::audio_frame_counter);
    // The product wraps at 32 bits: counter 3 with old value 5 gives 24.
    sw(rdram, global::variation_counter, c * (c + lw(rdram, global::variation_counter)));

    for (uint32_t i = 0; i < std::size(task_head); ++i) {
        sw(rdram, task + 4 * i, task_head[i]);
    }
    sw(rdram, task + 0x30, list);
    // A command is 8 bytes, so this is the list's size in bytes.
    sw(rdram, task + 0x34, lw(rdram, count_slot) * 8);
    sw(rdram, task + 0x38, 0);
    sw(rdram, task + 0x3C, 0);
    sw(rdram, task + 0x40, 0);
    sw(rdram, task + 0x44, 0);

    GVDA_CALL(func_803181EC);
    // Set last, since the call before it may change v0.
    set_gpr(ctx, reg::v0, task);
}
