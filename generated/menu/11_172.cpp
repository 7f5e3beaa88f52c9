// Controller input state: opening the controllers and the per-frame input update.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <cstdlib>

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;
namespace view = gvda::records::menu_view;

namespace {

// Turns the pad record into the menu's input state on each call of the update. The old state is
// first saved through the pointer at +0xF0, then stick values, button words, A press bits, the
// selected view and the cursor are worked out from the new record. Presses are found by comparing
// with the state's own words and with previous_pad, so each is overwritten only after its last
// comparison.
constexpr uint32_t state = records::menu_input::address; // 0x801B9AB0, 244 bytes
constexpr uint32_t state_bytes = 244;
constexpr uint32_t pad = g::copy_latest_input_record; // 0x801BB000
constexpr uint32_t previous_pad = 0x801BB018;
constexpr uint32_t queue = 0x801BE9C0, messages = 0x801BE9D8;
constexpr uint32_t selectable_count = 0x801A8880, selected = 0x801A8884;
constexpr uint32_t selectable = 0x801BD930;

constexpr uint32_t bit31 = 0x80000000u, bit30 = 0x40000000u, bit29 = 0x20000000u, bit28 = 0x10000000u,
                   bit25 = 0x02000000u;

uint32_t flag(uint16_t buttons, int bit) { return (buttons >> bit) & 1u; }

} // namespace

// Opens the controllers and clears the previous controller record.
GVDA_FUNC(func_801A4468) {
    // The three calls after this one all take the queue, so it has to be created first.
    call_with(rdram, ctx, fn::osCreateMesgQueue_velkor, {queue, messages, 10});
    call_with(rdram, ctx, fn::osSetEventMesg_velkor, {5, queue, 0x33333333});
    call_with(rdram, ctx, fn::osContInit_velkor, {queue, 0x801BAFF0, 0x801BB030});
    call_with(rdram, ctx, fn::osContStartReadData_velkor, {queue});
    // Zero bytes mean no button was down, so a Start or Z already held at the first update counts
    // as a new press.
    for (uint32_t i = 0; i < 6; ++i) {
        sb(rdram, previous_pad + i, 0);
    }
}

// The per-frame input update from the controller records.
GVDA_FUNC(func_801A2984) {
    const uint32_t copy = lw(rdram, state + 0xF0);
    // Must run before anything below changes the state; the 244 bytes include the pointer at +0xF0
    // itself.
    menu::copy_bytes(rdram, state, copy, state_bytes);
    for (const uint32_t at : {0x14u, 0x10u, 0x4Cu, 0x50u}) {
        sw(rdram, state + at, 0);
    }
    const int32_t sx = lb(rdram, pad + 2), sy = lb(rdram, pad + 3);
    swc1(rdram, state + 0x7C, static_cast<float>(sx));
    swc1(rdram, state + 0x80, static_cast<float>(sy));
    sw(rdram, state + 0xC0, lw(rdram, state + 0xC8));
    sw(rdram, state + 0xC4, lw(rdram, state + 0xCC));
    sw(rdram, state + 0xC8, static_cast<uint32_t>(sx));
    sw(rdram, state + 0xCC, static_cast<uint32_t>(sy));
    // The stored movement is old minus new: a stick going from 10 to 30 leaves -20.
    sw(rdram, state + 0xC0, lw(rdram, state + 0xC0) - lw(rdram, state + 0xC8));
    sw(rdram, state + 0xC4, lw(rdram, state + 0xC4) - lw(rdram, state + 0xCC));

    const uint16_t buttons = lhu(rdram, pad);
    const struct {
        uint32_t at, value;
    } fields[] = {
        {0x44, flag(buttons, 5)},  {0x48, flag(buttons, 4)},  {0x34, flag(buttons, 15)}, {0x38, flag(buttons, 14)},
        {0x18, flag(buttons, 1)},  {0x1C, flag(buttons, 0)},  {0x20, flag(buttons, 3)},  {0x24, flag(buttons, 2)},
        {0x08, buttons & 0x0200u}, {0x0C, buttons & 0x0100u}, {0x10, buttons & 0x0800u}, {0x14, buttons & 0x0400u},
    };
    // The first eight values are 0 or 1, but the last four keep their mask bit (0x0200 stays
    // 0x200), so test those against zero, not against 1.
    for (const auto& f : fields) {
        sw(rdram, state + f.at, f.value);
    }

    uint32_t bits = lw(rdram, state + 0xD8);
    const bool a = lw(rdram, state + 0x34) != 0;
    // Bit 31 still holds A from the last update, so it may be rewritten only after this test. For
    // A up, down, down, up, bit 28 reads 0, 1, 0, 0.
    if (a && (bits & bit31) == 0) {
        bits |= bit28;
    } else {
        bits &= ~bit28;
    }
    bits = a ? bits | bit31 : bits & ~bit31;
    bits &= ~bit30;
    bits = (bits & bit30) != 0 ? bits | bit29 : bits & ~bit29;
    bits &= ~bit25;
    if ((bits & bit28) != 0) {
        sw(rdram, state + 0xB8, lw(rdram, state + 0xD0));
        sw(rdram, state + 0xBC, lw(rdram, state + 0xD4));
        // Updates since A was last down, taken before +0xDC is refreshed below, which would make
        // it 0. Last down at 100 and pressed at 105 gives 5 and sets bit 25; pressed at 110 gives
        // 10 and does not.
        if (lw(rdram, state + 0xE8) - lw(rdram, state + 0xDC) < 10) {
            bits |= bit25;
        }
    }
    sw(rdram, state + 0xD8, bits);
    if ((bits & bit31) != 0) {
        sw(rdram, state + 0xDC, lw(rdram, state + 0xE8));
    }
    sw(rdram, state + 0xE8, lw(rdram, state + 0xE8) + 1);

    const uint16_t before = lhu(rdram, previous_pad);
    if ((buttons & 0x1000) != 0 && (before & 0x1000) == 0) {
        sw(rdram, state + 0x54, lw(rdram, state + 0x54) ^ 1);
    }
    if ((buttons & 0x2000) != 0 && (before & 0x2000) == 0) {
        sw(rdram, selected, lw(rdram, selected) + 1);
    }
    const int32_t count = lw_s(rdram, selectable_count);
    int32_t k = lw_s(rdram, selected);
    // The range is 0 to count, where 0 selects no view and k selects entry k - 1. With three views
    // Z steps through 1, 2, 3 and back to 0.
    if (count < k) {
        k = 0;
    } else if (k < 0) {
        k = count;
    }
    sw(rdram, selected, static_cast<uint32_t>(k));
    if (k != 0) {
        GVDA_CALL(func_8018C920);
    } else {
        GVDA_CALL(func_8018C938);
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t v = lw(rdram, selectable + 4 * static_cast<uint32_t>(i));
        view::flags::store(rdram, v, view::flags::load(rdram, v) & ~0x800u);
    }
    if (k != 0) {
        const uint32_t v = lw(rdram, selectable + 4 * static_cast<uint32_t>(k - 1));
        view::flags::store(rdram, v, view::flags::load(rdram, v) | 0x800u);
    }

    const int32_t ix = lw_s(rdram, state + 0xC8), iy = lw_s(rdram, state + 0xCC);
    if (std::abs(ix) > 5) {
        const double x = static_cast<double>(ix) * ldc1(rdram, 0x801B9978) + static_cast<double>(lw_s(rdram, state + 0xD0));
        sw(rdram, state + 0xD0, static_cast<uint32_t>(trunc_w(x)));
    }
    if (std::abs(iy) > 5) {
        const double y = static_cast<double>(lw_s(rdram, state + 0xD4)) - static_cast<double>(iy) * ldc1(rdram, 0x801B9980);
        sw(rdram, state + 0xD4, static_cast<uint32_t>(trunc_w(y)));
    }

    const uint32_t owner = view::owner_view::load(rdram, lw(rdram, g::current_view_801a886c));
    const float ox = view::x::load(rdram, owner), oy = view::y::load(rdram, owner);
    const float w = view::width::load(rdram, owner), hgt = view::height::load(rdram, owner);
    auto clamp = [&](uint32_t at, float low, float high) {
        const float v = static_cast<float>(lw_s(rdram, state + at));
        if (v < low) {
            sw(rdram, state + at, static_cast<uint32_t>(trunc_w(low)));
        }
        // The word is read again because the lower bound may have just raised it; if the bounds
        // cross, the upper one wins.
        if (static_cast<float>(lw_s(rdram, state + at)) > high) {
            sw(rdram, state + at, static_cast<uint32_t>(trunc_w(high)));
        }
    };
    // An owner at (0, 0) of 320 by 240 keeps the cursor within x 16 to 272 and y 16 to 208.
    clamp(0xD0, ox + 16.0f, ox + w - 48.0f);
    clamp(0xD4, oy + 16.0f, oy + hgt - 32.0f);

    // Comes last because the Start and Z tests above need the buttons of the previous update.
    menu::copy_bytes(rdram, pad, previous_pad, 6);
}
