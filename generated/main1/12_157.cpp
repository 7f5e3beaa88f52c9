// Note pools and note allocation.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_154.h"

#include <initializer_list>
#include <utility>

using namespace gvda;
using namespace gvda::sound;

namespace {

// Moves notes between circular lists and picks one for a layer that wants to sound. Channel,
// player and global pool each have the same four lists, and a channel's policy bits decide which
// pools are searched and in what order. Filling a pool takes notes from the global lists into the
// lists of the same kind, so a note's state survives the move. The note count bounds the list
// walks, and a result of zero means that no note was found.
uint32_t note_count(uint8_t* rdram) { return lw(rdram, g::note_count); }

} // namespace

// Gives note pool a0 up to a1 notes from the global pool, list by list.
GVDA_FUNC(func_8031A494) {
    const uint32_t pool_record = gpr(ctx, reg::a0);
    const int32_t wanted = gpr_s(ctx, reg::a1);
    // Runs before the count is tested, so a call with zero or a negative count does this and
    // nothing else.
    call_fn(rdram, ctx, fn::func_8031A368, pool_record);
    if (wanted <= 0) {
        return;
    }
    int32_t moved = 0;
    // Every note once, and one empty take per list.
    BoundedWalk walk(note_count(rdram) + 4, "global note pool");
    // Free notes go first and active ones last, so sounding notes are touched only when the rest
    // are used up. Wanting 5 with 3 free and 4 released takes 3 and then 2.
    for (uint32_t list : {note_pool::free, note_pool::released, note_pool::taken_over, note_pool::active}) {
        while (moved < wanted && walk.next()) {
            const uint32_t owner = call_fn(rdram, ctx, fn::func_8031BF54, global_note_pool + list);
            if (owner == 0) {
                // Leaves just this list; the outer loop goes on with the next kind.
                break;
            }
            // The take returns the note, while the insert wants its list item, hence the added
            // offset.
            call_fn(rdram, ctx, fn::func_8031BF14, pool_record + list, owner + note::list_item);
            ++moved;
        }
    }
}

// Removes and returns the lowest-priority note of list a0 when a1 is at least its priority; else 0.
GVDA_FUNC(func_8031A63C) {
    const uint32_t head = gpr(ctx, reg::a0);
    const int32_t limit = gpr_s(ctx, reg::a1);
    uint32_t best = item::next::load(rdram, head);
    // A head whose next is itself has no items; without this test the head's owner would be read
    // as a note.
    if (best == head) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    int32_t best_priority = note::priority::load(rdram, item::owner::load(rdram, best));
    BoundedWalk walk(note_count(rdram), "note list");
    for (uint32_t it = item::next::load(rdram, best); it != head && walk.next(); it = item::next::load(rdram, it)) {
        const int32_t priority = note::priority::load(rdram, item::owner::load(rdram, it));
        // Equal priorities move the choice along, so the last of several lowest notes wins: for 3,
        // 1, 1 it is the third.
        if (priority <= best_priority) {
            best = it;
            best_priority = priority;
        }
    }
    // An equal priority is enough: limit 4 takes a note of priority 4, and limit 3 returns zero
    // with the list unchanged.
    if (limit < best_priority) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    call_fn(rdram, ctx, fn::func_8031A610, best);
    // The owner is read after the removal, so the removal routine must leave that field intact.
    set_gpr(ctx, reg::v0, item::owner::load(rdram, best));
}

// Finds a note for layer a0 by its channel's policy; v0 = the note or 0.
GVDA_FUNC(func_8031A94C) {
    const uint32_t l = gpr(ctx, reg::a0);
    const uint32_t k = layer::channel::load(rdram, l);
    const uint32_t p = k + channel::notes;
    const uint32_t q = channel::player::load(rdram, k) + player::notes;
    const uint32_t gp = global_note_pool;
    const uint8_t f = channel::policy::load(rdram, k);
    const uint32_t current = layer::current_note::load(rdram, l);
    // Policy bit 0x1 reuses the layer's own note, but only while the note still names this layer;
    // it may have gone to another one since. If the test fails, the search below goes on with the
    // other bits.
    if ((f & 0x1) != 0 && current != 0 && note::layer::load(rdram, current) == l) {
        call_fn(rdram, ctx, fn::func_8031A7C8, current, l);
        call_fn(rdram, ctx, fn::func_8031A610, current + note::list_item);
        call_fn(rdram, ctx, fn::func_8031BF14, gp + note_pool::taken_over, current + note::list_item);
        set_gpr(ctx, reg::v0, current);
        return;
    }
    constexpr fn::Id take_free = fn::func_8031A820, take_released = fn::func_8031A89C, take_over = fn::func_8031A8F0;
    // Runs the steps in list order and stops at the first note, so the order in each list is the
    // preference.
    auto attempt = [&](std::initializer_list<std::pair<fn::Id, uint32_t>> steps) {
        for (const auto& [step, pool_record] : steps) {
            const uint32_t found = call_fn(rdram, ctx, step, pool_record, l);
            if (found != 0) {
                return found;
            }
        }
        return 0u;
    };
    uint32_t found;
    // The lowest set bit wins: policy 0x6 acts like 0x2 and searches the channel's pool alone.
    if ((f & 0x2) != 0) {
        found = attempt({{take_free, p}, {take_released, p}, {take_over, p}});
    } else if ((f & 0x4) != 0) {
        // Kind comes before pool: a free note of the player is preferred to a released one of the
        // channel.
        found = attempt({{take_free, p}, {take_free, q}, {take_released, p}, {take_released, q}, {take_over, p},
                         {take_over, q}});
    } else if ((f & 0x8) != 0) {
        found = attempt({{take_free, gp}, {take_released, gp}, {take_over, gp}});
    } else {
        found = attempt({{take_free, p}, {take_free, q}, {take_free, gp}, {take_released, p}, {take_released, q},
                         {take_released, gp}, {take_over, p}, {take_over, q}, {take_over, gp}});
    }
    if (found == 0) {
        // On failure the layer's byte is cleared; a found note leaves it as it was.
        layer::byte_01::store(rdram, l, 0);
    }
    set_gpr(ctx, reg::v0, found);
}
