// Object opacity node callback.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Handles one drawing callback on a node: it picks the object to draw, reads its opacity, and
// turns that into a short command list, a bucket in the node and a mode word in the object. The
// list is allocated first, so a null result skips the commands while node and object are still
// updated.
constexpr uint32_t drawn_object = global::display_ancestor_24; // the object being drawn
constexpr uint32_t drawn_override = global::display_object;    // record whose +0x1C replaces it
constexpr uint32_t node_kind = 0x18;                           // u32 of the node
constexpr uint32_t opacity_mode = 0xF0;                        // u32 of the object
constexpr uint32_t special_script = 0x13001850;

constexpr uint32_t bucket_opaque = 1;
constexpr uint32_t bucket_translucent = 5;
constexpr uint32_t bucket_kind_20 = 6;

} // namespace

// Code 1: the environment alpha list of the drawn object's opacity, and the node's bucket by
// that opacity; v0 the list, or 0.
GVDA_FUNC(func_8029D924) {
    const uint32_t code = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    const uint32_t flag = gpr(ctx, reg::a2);
    if (code != 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t x = lw(rdram, drawn_object);
    const uint32_t override_record = lw(rdram, drawn_override);
    if (override_record != 0) {
        x = lw(rdram, override_record + 0x1C);
    }
    const uint32_t alpha = static_cast<uint32_t>(object::opacity::load(rdram, x));
    // 24 bytes hold three commands of two words each, the most this function writes.
    set_gpr(ctx, reg::a0, 24);
    GVDA_CALL(func_80278F2C);
    const uint32_t list = gpr(ctx, reg::v0);
    uint32_t at = list;
    const auto put = [&](uint32_t word0, uint32_t word1) {
        sw(rdram, at, word0);
        sw(rdram, at + 4, word1);
        at += 8;
    };
    const uint32_t kind = lw(rdram, node + node_kind);
    const auto set_bucket = [&](uint32_t bucket) {
        // The bucket fills the high byte and the low flag byte is kept: bucket 5 with flags 0x0123
        // gives 0x0523.
        sh(rdram, node + 0x02, static_cast<uint16_t>((bucket << 8) | (node::flags::load(rdram, node) & 0xFF)));
    };
    if (alpha == 255) {
        set_bucket(kind == 20 ? bucket_kind_20 : bucket_opaque);
        sw(rdram, x + opacity_mode, 0);
    } else {
        set_bucket(kind == 20 ? bucket_kind_20 : bucket_translucent);
        sw(rdram, x + opacity_mode, 1);
        if (flag == 0) {
            set_gpr(ctx, reg::a0, special_script);
            GVDA_CALL(func_80277F50);
            if (object::behaviour_script::load(rdram, x) == gpr(ctx, reg::v0)) {
                // Mode 2 replaces the 1 just stored, so it needs opacity other than 255, a zero
                // flag and a script match.
                sw(rdram, x + opacity_mode, 2);
            }
        }
        if (list != 0 && kind != 10 && (object::active::load(rdram, x) & 0x80) != 0) {
            put(0xB9000002, 3);
        }
    }
    if (list != 0) {
        // Opacity fills the lowest byte: 128 gives 0xFFFFFF80.
        put(0xFB000000, 0xFFFFFF00u | alpha);
        put(0xB8000000, 0);
    }
    // The script lookup may have overwritten v0, so the saved list pointer is put back.
    set_gpr(ctx, reg::v0, list);
}
