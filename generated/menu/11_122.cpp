// Build handlers: making, naming, grouping and attaching objects.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

// Creates objects by maker number, registers them under names, and lets later calls find them by
// name to group or attach them. Each handler takes its arguments from the emulated registers, and
// most also act on two shared globals, the current object and its name-table entry, so the order
// of calls matters: making or selecting an object decides what the next handler works on. A
// sub-assembly is opened and later closed by name, and the objects registered in between are swept
// into its group at the close. Attaching links two objects both ways, through a group held by the
// target and words written in the current object.
constexpr uint32_t current_object = global::building_item;
constexpr uint32_t current_entry = global::current_named_entry;
// Byte stride of the name table: entry i lies at the table address plus 20 * i, so entry 3 is at
// +60.
constexpr uint32_t entry_size = 20;
constexpr uint32_t name_table_capacity = 3000;

namespace name_entry {
using object = Field<uint32_t, 0x08>;
using index = Field<int32_t, 0x0C>;
} // namespace name_entry

// The first argument is the format's address; the rest are the values it reports.
void fatal(uint8_t* rdram, velkor_context* ctx, std::initializer_list<uint32_t> args) {
    call_with(rdram, ctx, fn::func_8018D298, args);
}

// The name-table entry of `name`; none is fatal with `format` and the name.
uint32_t entry_of(uint8_t* rdram, velkor_context* ctx, uint32_t name, uint32_t format) {
    // The result is the entry, not the object: callers still load the object from +0x08, and
    // func_80186CDC also needs the index at +0x0C.
    const uint32_t e = call_with(rdram, ctx, fn::func_80184510, {name});
    if (e == 0) {
        fatal(rdram, ctx, {format, name});
    }
    return e;
}

uint32_t kind_of(uint8_t* rdram, uint32_t object) { return menu_object::kind::load(rdram, object); }

// A wrong-kind report: format, the operation's text, the current entry and the kind.
void wrong_kind(uint8_t* rdram, velkor_context* ctx, uint32_t format, uint32_t text, uint32_t kind) {
    fatal(rdram, ctx, {format, text, lw(rdram, current_entry), kind});
}

// Calls a maker with the given word arguments (the others 0) and zero words at sp+16 on.
uint32_t call_maker(uint8_t* rdram, velkor_context* ctx, fn::Id maker, std::initializer_list<uint32_t> args,
                    uint32_t zero_stack_words) {
    // The frame must exist before the stack words are written, since outgoing_arg addresses lie
    // inside it. The largest use here, four words, fills sp+16 to sp+31 of the 40 bytes.
    StackFrame frame(ctx, 40);
    for (uint32_t i = 0; i < zero_stack_words; ++i) {
        sw(rdram, frame.outgoing_arg(i), 0);
    }
    // Clearing comes before call_with, which then fills in only the listed arguments. Without it a
    // short list would leave values from earlier calls in the other registers.
    for (int r = reg::a0; r <= reg::a3; ++r) {
        set_gpr(ctx, r, 0);
    }
    return call_with(rdram, ctx, maker, args);
}

} // namespace

// v0 = a new object of maker number a0, registered under the name a1 and made current.
GVDA_FUNC(func_80184BF8) {
    // Both arguments are copied out first because the calls below reuse a0 and a1.
    const uint32_t maker = gpr(ctx, reg::a0);
    const uint32_t name = gpr(ctx, reg::a1);
    // The compare is unsigned, so a negative number is rejected too: -1 reads as 0xFFFFFFFF, which
    // is above 18.
    if (maker > 18) {
        fatal(rdram, ctx, {0x801B617C});
    }
    uint32_t made = 0;
    switch (maker) {
    case 0:
        fatal(rdram, ctx, {0x801B6154});
        break;
    case 1:
        made = call_maker(rdram, ctx, fn::func_801924F4, {0, 0, 0, 0}, 1);
        break;
    case 4:
        made = call_maker(rdram, ctx, fn::func_8017D010, {0, 0}, 0);
        break;
    case 5:
        // call_maker clears only the integer registers, so the two float arguments have to be set
        // here.
        set_f32(ctx, 12, 0.0f);
        set_f32(ctx, 14, 0.0f);
        made = call_maker(rdram, ctx, fn::func_8019764C, {0, 0, 0}, 0);
        break;
    case 6: {
        // Three doubles are passed: two in f12 and f14, the third on the stack at sp+16. The frame
        // has to stay open until the call returns.
        StackFrame frame(ctx, 32);
        set_f64(ctx, 12, 1.0);
        set_f64(ctx, 14, 1.0);
        sdc1(rdram, frame.outgoing_arg(0), 1.0);
        GVDA_CALL(func_80197764);
        made = gpr(ctx, reg::v0);
        break;
    }
    case 7:
        made = call_maker(rdram, ctx, fn::func_8017CF7C, {0, 0}, 0);
        break;
    case 8:
        made = call_maker(rdram, ctx, fn::func_8018FEDC, {0, 0, 0, 0}, 0);
        break;
    case 9:
        made = call_maker(rdram, ctx, fn::func_8017D22C, {0, 0, 0}, 0);
        break;
    case 10: {
        // This maker gets the result of func_80184B84 for the name, not the name itself.
        const uint32_t formatted = call_with(rdram, ctx, fn::func_80184B84, {name});
        made = call_maker(rdram, ctx, fn::func_8019797C, {0, formatted}, 0);
        break;
    }
    case 11:
        made = call_maker(rdram, ctx, fn::func_8018BBC0, {0, 0}, 0);
        break;
    case 12:
        made = call_maker(rdram, ctx, fn::func_8018BB00, {0, 0, 8, 0}, 2);
        break;
    case 13:
        made = call_maker(rdram, ctx, fn::func_8017D3E8, {0, 0xE6018, 2, 0}, 4);
        break;
    case 14:
        made = call_maker(rdram, ctx, fn::func_8017D67C, {}, 0);
        break;
    case 15:
        // The nested call already registers the object, so this case returns early; falling
        // through to the shared tail would register it a second time.
        made = call_with(rdram, ctx, fn::func_80184BF8, {18, name});
        // Works through the global because the nested call has just made the new object current.
        sw(rdram, lw(rdram, current_object) + 0x30, 1);
        set_gpr(ctx, reg::v0, made);
        return;
    case 16:
        made = call_maker(rdram, ctx, fn::func_80182630, {0, 0, 0, 0}, 1);
        break;
    case 17:
        made = call_maker(rdram, ctx, fn::func_8017D2D4, {0, 0, 0}, 0);
        // The object joins the current top group here, before the shared tail registers it.
        call_with(rdram, ctx, fn::func_8017DC14, {lw(rdram, global::current_top_group), made});
        break;
    case 18:
        made = call_maker(rdram, ctx, fn::func_8017DA04, {0}, 0);
        break;
    default: // 2, 3
        made = call_maker(rdram, ctx, fn::func_8018F188, {0, 0, 0, 0}, 0);
        break;
    }
    // Shared tail of the cases that break: a maker only builds the object, and this step puts it
    // under its name.
    call_with(rdram, ctx, fn::func_801848E8, {made, name});
    // Set again because the registration call may have left another value in v0.
    set_gpr(ctx, reg::v0, made);
}

// v0 = a new group object (maker number 18) named a0.
GVDA_FUNC(func_80186CAC) {
    // v0 is not touched afterwards, so the nested call's result passes straight to the caller.
    call_with(rdram, ctx, fn::func_80184BF8, {18, gpr(ctx, reg::a0)});
}

// Makes the object named a0 current; v0 = the object.
GVDA_FUNC(func_80186BFC) {
    const uint32_t e = entry_of(rdram, ctx, gpr(ctx, reg::a0), 0x801B66DC);
    const uint32_t object = name_entry::object::load(rdram, e);
    // The two globals change together; error reports print the current entry, so it has to belong
    // to the current object.
    sw(rdram, current_object, object);
    sw(rdram, current_entry, e);
    set_gpr(ctx, reg::v0, object);
}

// Adds every object registered after the group named a0 (other than groups) to it.
GVDA_FUNC(func_80186CDC) {
    const uint32_t e = entry_of(rdram, ctx, gpr(ctx, reg::a0), 0x801B68FC);
    const uint32_t group = name_entry::object::load(rdram, e);
    // An entry stores its own table index, so adding 1 skips the group itself: a group at index 7
    // starts the scan at 8.
    const int32_t first = name_entry::index::load(rdram, e) + 1;
    // The entry count is read again on each pass, and the scan also stops at 3000 entries, the
    // table's capacity.
    for (int32_t i = first; i < lw_s(rdram, global::name_table_entries) &&
                            i < static_cast<int32_t>(name_table_capacity);
         ++i) {
        const uint32_t entry = lw(rdram, global::name_table) + entry_size * static_cast<uint32_t>(i);
        const uint32_t object = name_entry::object::load(rdram, entry);
        // Kind 1 marks a group; nested groups are left out, while their members registered later
        // than this group are still added one by one.
        if (kind_of(rdram, object) != 1) {
            call_with(rdram, ctx, fn::func_8017DC14, {group, object});
        }
    }
}

// Adds the current object to the group named a0.
GVDA_FUNC(func_80186DE0) {
    const uint32_t e = entry_of(rdram, ctx, gpr(ctx, reg::a0), 0x801B6920);
    // Only the group is looked up by name. The current object stays current, so further setters
    // still apply to it.
    call_with(rdram, ctx, fn::func_8017DC14, {name_entry::object::load(rdram, e), lw(rdram, current_object)});
}

// Opens the sub-assembly named a1.
GVDA_FUNC(func_8018468C) {
    const uint32_t name = gpr(ctx, reg::a1);
    // The same name is used twice: here for the object of maker 1, and below for a group made
    // between func_801844A8 and func_801844DC. Closing repeats that bracket to reach the group.
    call_with(rdram, ctx, fn::func_80184BF8, {1, name});
    call_with(rdram, ctx, fn::func_8018A530, {2});
    // The counter is raised before use, so each opening formats a new number into the shared
    // buffer.
    const uint32_t count = lw(rdram, global::numbered_name_counter) + 1;
    sw(rdram, global::numbered_name_counter, count);
    call_with(rdram, ctx, fn::func_803224F0, {global::numbered_name_buffer, 0x801B6040, count});
    call_with(rdram, ctx, fn::func_8018A590, {4});
    GVDA_CALL(func_801844A8);
    call_with(rdram, ctx, fn::func_8018435C, {global::numbered_name_buffer});
    call_with(rdram, ctx, fn::func_80186CAC, {name});
    GVDA_CALL(func_801844DC);
    // Making the group moved the current object to it, so the name is looked up again outside the
    // bracket.
    call_with(rdram, ctx, fn::func_80186BFC, {name});
    // Kept until func_80184740 clears it to 0.
    sw(rdram, global::saved_name_entry, lw(rdram, current_entry));
}

// Closes the sub-assembly named a0.
GVDA_FUNC(func_80184740) {
    const uint32_t name = gpr(ctx, reg::a0);
    // Must come first: func_801861B0 below writes into whatever object is current.
    call_with(rdram, ctx, fn::func_80186BFC, {name});
    GVDA_CALL(func_801844A8);
    // Reuses the text the last opening left in the buffer, so nothing may rewrite it between
    // opening and closing.
    call_with(rdram, ctx, fn::func_8018435C, {global::numbered_name_buffer});
    // Sweeps in the objects registered since the opening, then the next call stores the group in
    // the current object. Both look the group up by name, so both stay inside the bracket.
    call_with(rdram, ctx, fn::func_80186CDC, {name});
    call_with(rdram, ctx, fn::func_801861B0, {name});
    GVDA_CALL(func_801844DC);
    sw(rdram, global::saved_name_entry, 0);
}

// Registers a copy of the object named a0 under a generated name.
GVDA_FUNC(func_80184828) {
    const uint32_t e = entry_of(rdram, ctx, gpr(ctx, reg::a0), 0x801B6044);
    const uint32_t copy = call_with(rdram, ctx, fn::func_8019A024, {name_entry::object::load(rdram, e)});
    // Name 0 asks the registration step for a generated name.
    call_with(rdram, ctx, fn::func_801848E8, {copy, 0});
}

// Checks that the name a0 exists and that the current object has kind 4.
GVDA_FUNC(func_80184EFC) {
    const uint32_t name = gpr(ctx, reg::a0);
    if (lw(rdram, current_object) == 0) {
        fatal(rdram, ctx, {0x801B619C});
    }
    // The result is dropped; the lookup is made only for its fatal report on a missing name. This
    // handler stores nothing.
    entry_of(rdram, ctx, name, 0x801B61C0);
    const uint32_t kind = kind_of(rdram, lw(rdram, current_object));
    if (kind != 4) {
        wrong_kind(rdram, ctx, 0x801B61E0, 0x801B6214, kind);
    }
}

// Attaches the current object to the object named a1 with the flags a0.
GVDA_FUNC(func_8018536C) {
    const uint32_t flags = gpr(ctx, reg::a0);
    const uint32_t name = gpr(ctx, reg::a1);
    // Tested before the current object, so a zero name is accepted even when nothing is current.
    if (name == 0) {
        return;
    }
    if (lw(rdram, current_object) == 0) {
        fatal(rdram, ctx, {0x801B62C4});
    }
    const uint32_t e = entry_of(rdram, ctx, name, 0x801B62E8);
    call_with(rdram, ctx, fn::func_80184FC4, {flags, name_entry::object::load(rdram, e)});
}

// Attaches the current object S to the target a1 with the flags a0.
GVDA_FUNC(func_80184FC4) {
    const uint32_t flags = gpr(ctx, reg::a0);
    const uint32_t target = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 64);
    // Three 12-byte vectors laid end to end at 24, 36 and 48, ending at 60 inside the 64-byte
    // frame.
    const uint32_t own_position = frame.slot(24);
    const uint32_t target_position = frame.slot(36);
    const uint32_t offset = frame.slot(48);
    GVDA_CALL(func_80183A50);
    const uint32_t s = lw(rdram, current_object);
    if (s == 0) {
        fatal(rdram, ctx, {0x801B6220});
    }
    const uint32_t target_kind = kind_of(rdram, target);
    // Address of the word in the target that holds its group of attached objects; its offset
    // depends on the target's kind.
    uint32_t slot = 0;
    switch (target_kind) {
    case 0x4:
        slot = target + 0x1F8;
        break;
    case 0x8:
        slot = target + 0xB4;
        break;
    case 0x20:
        slot = target + 0x1D4;
        break;
    case 0x10000:
        slot = target + 0x30;
        break;
    default:
        wrong_kind(rdram, ctx, 0x801B6244, 0x801B6278, target_kind);
        return;
    }
    // The group is made on the first attachment only. It is the same maker as number 18, but
    // without the registration step.
    if (lw(rdram, slot) == 0) {
        sw(rdram, slot, call_with(rdram, ctx, fn::func_8017DA04, {0}));
    }
    const uint32_t group = lw(rdram, slot);
    // Membership is tested first, so attaching the same object twice does not add it twice.
    if (call_with(rdram, ctx, fn::func_8017DDFC, {group, s}) == 0) {
        call_with(rdram, ctx, fn::func_8017DC14, {group, s});
    }
    // Bit 0 or bit 3 asks for an offset: flags 1, 8 or 9 do, flags 2 or 4 do not.
    const bool with_offset = (flags & 9) != 0;
    if (with_offset) {
        // The order matters: the first position is read before func_80186C84 switches to the
        // target, the second after it.
        call_with(rdram, ctx, fn::func_80188B7C, {own_position});
        call_with(rdram, ctx, fn::func_80186C84, {target});
        call_with(rdram, ctx, fn::func_80188B7C, {target_position});
        // Own position minus target position on each axis: 5 against 2 gives 3.
        for (uint32_t i = 0; i < 12; i += 4) {
            swc1(rdram, offset + i, lwc1(rdram, own_position + i) - lwc1(rdram, target_position + i));
        }
    }
    GVDA_CALL(func_80183A80);
    const uint32_t own_kind = kind_of(rdram, s);
    // These offsets follow the kind of S, not the target's, because the words are written into S.
    uint32_t flags_at = 0;
    uint32_t target_at = 0;
    switch (own_kind) {
    case 0x4:
        flags_at = 0x1FC;
        target_at = 0x20C;
        break;
    case 0x8:
        flags_at = 0xB8;
        target_at = 0xBC;
        break;
    case 0x20:
        flags_at = 0x1E4;
        target_at = 0x1E8;
        break;
    case 0x10000:
        flags_at = 0x34;
        target_at = 0x44;
        break;
    default:
        wrong_kind(rdram, ctx, 0x801B6284, 0x801B62B8, own_kind);
        return;
    }
    // Second half of the link: the target's group lists S, and S now records the target and the
    // raw flags.
    sw(rdram, s + flags_at, flags);
    sw(rdram, s + target_at, target);
    // The offset computed above is handed over only after the flags and target are stored in S.
    if (with_offset) {
        call_with(rdram, ctx, fn::func_801881B8, {offset});
    }
}
