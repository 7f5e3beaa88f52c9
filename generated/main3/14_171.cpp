// Screen icon rectangle and overlay dispatcher.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

// An 8 x 8 16-bit RGBA image a2 copied to the screen with its top-left corner at (a0, a1).
GVDA_FUNC(func_802E2E58) {
    const int32_t x = gpr_s(ctx, reg::a0);
    const int32_t y = gpr_s(ctx, reg::a1);
    const uint32_t image = gpr(ctx, reg::a2);
    // The mask keeps a 12-bit field and clears the two fraction bits, so callers pass pixels times
    // four: pixel 10 becomes 40.
    auto fixed = [](int32_t v) { return static_cast<uint32_t>(v) & 0xFFC; };
    append_command(rdram, 0xF5100000, 0x07000000);
    append_command(rdram, 0xE8000000, 0);
    append_command(rdram, 0xF5100400, 0x0008C230);
    append_command(rdram, 0xF2000000, 0x0001C01C);
    append_command(rdram, 0xE7000000, 0);
    append_command(rdram, 0xFD100000, image);
    append_command(rdram, 0xE6000000, 0);
    append_command(rdram, 0xF3000000, 0x0703F400);
    // Both corners are inclusive, which is why 28 (4 * 7) is added and not 32: x = 10 covers
    // columns 10 to 17, eight in all. The far corner goes in the first word, the near one in the
    // second.
    append_command(rdram, 0xE4000000 | fixed(4 * x + 28) << 12 | fixed(4 * y + 28), fixed(4 * x) << 12 | fixed(4 * y));
    append_command(rdram, 0xB3000000, 0);
    append_command(rdram, 0xB2000000, 0x10000400);
}

// The overlay of the mode byte, once a frame.
GVDA_FUNC(func_802E3654) {
    const int16_t v = lh(rdram, global::overlay_argument);
    const uint32_t arg = static_cast<uint32_t>(static_cast<int32_t>(v));
    // Mode 0 also passes through this call.
    if (lbu(rdram, global::overlay_mode) != 3) {
        set_gpr(ctx, reg::a0, arg);
        GVDA_CALL(func_802E352C);
    }
    // Reading the mode again picks up a change made by the call above; zero leaves without drawing
    // or counting the frame.
    const uint8_t mode = lbu(rdram, global::overlay_mode);
    if (mode == 0) {
        return;
    }
    switch (mode) {
    case 1:
        GVDA_CALL(func_802E33B8);
        break;
    case 2:
        GVDA_CALL(func_802E3430);
        break;
    case 3:
        GVDA_CALL(func_802E34E4);
        break;
    default:
        break;
    }
    // The argument is loaded again because the calls above share the a0 register.
    set_gpr(ctx, reg::a0, arg);
    GVDA_CALL(func_802E3214);
    sw(rdram, global::overlay_frames, lw(rdram, global::overlay_frames) + 1);
}
