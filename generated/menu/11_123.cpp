// Build handlers: setters of the current object, by the object's kind.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

// Writes single properties into the object being built. A handler takes the current object, turns
// a name into an object where the property is a reference, and picks the field offset from the
// object's kind, since the same property sits at different places in different kinds. A kind with
// no such field ends in an error report instead of a store. For some kinds a refresh routine
// follows the store so that the object is brought up to date with its new reference. The current
// object must therefore have been made or selected beforehand.
constexpr uint32_t current_object = global::building_item;
constexpr uint32_t current_entry = global::current_named_entry;

// The names mix bases: kind_16 to kind_8192 are decimal (kind_16 is 0x10), but kind_10000 and
// kind_80000 spell the hex values 0x10000 and 0x80000. Each value is a single bit, yet the
// handlers compare the whole word.
constexpr uint32_t kind_2 = 0x2, kind_4 = 0x4, kind_8 = 0x8, kind_16 = 0x10, kind_32 = 0x20, kind_256 = 0x100,
                   kind_512 = 0x200, kind_2048 = 0x800, kind_8192 = 0x2000, kind_10000 = 0x10000,
                   kind_80000 = 0x80000;

// The current object; none is fatal with `format`.
uint32_t require_current(uint8_t* rdram, velkor_context* ctx, uint32_t format) {
    const uint32_t object = lw(rdram, current_object);
    if (object == 0) {
        call_with(rdram, ctx, fn::func_8018D298, {format});
    }
    return object;
}

// The object registered under `name`; none is fatal with `format` and the name.
uint32_t named_object(uint8_t* rdram, velkor_context* ctx, uint32_t name, uint32_t format) {
    // Looks up the name-table entry first; the object is a word inside it.
    const uint32_t e = call_with(rdram, ctx, fn::func_80184510, {name});
    if (e == 0) {
        call_with(rdram, ctx, fn::func_8018D298, {format, name});
        return 0;
    }
    // Gives the object address held in the entry, so the setters store objects and not table
    // entries.
    return lw(rdram, e + 0x08);
}

// Passes the current entry as well as the kind, so the report can tell which object was being
// built.
void wrong_kind(uint8_t* rdram, velkor_context* ctx, uint32_t format, uint32_t text, uint32_t kind) {
    call_with(rdram, ctx, fn::func_8018D298, {format, text, lw(rdram, current_entry), kind});
}

uint32_t kind_of(uint8_t* rdram, uint32_t object) { return menu_object::kind::load(rdram, object); }

// Copies raw words, so float coordinates arrive as bit patterns and are stored without conversion:
// 1.0 goes in as 0x3F800000.
void store_xyz(uint8_t* rdram, uint32_t at, uint32_t x, uint32_t y, uint32_t z) {
    sw(rdram, at, x);
    sw(rdram, at + 4, y);
    sw(rdram, at + 8, z);
}

// The value setters of opcodes 24 and 25: the field of the kind, kind 4 also clearing +0x1C8.
bool store_value(uint8_t* rdram, uint32_t object, uint32_t kind, uint32_t value, bool with_80000) {
    // Returns false without storing when the kind has no field for the value; the caller then
    // makes the report with its own texts.
    switch (kind) {
    case kind_2:
        sw(rdram, object + 0xF0, value);
        return true;
    case kind_4:
        sw(rdram, object + 0x20, value);
        // Cleared on every store for this kind, whether the new value is zero or not.
        sw(rdram, object + 0x1C8, 0);
        return true;
    case kind_8:
        sw(rdram, object + 0x1C, value);
        return true;
    case kind_32:
        sw(rdram, object + 0x1A8, value);
        return true;
    case kind_8192:
        sw(rdram, object + 0x50, value);
        return true;
    case kind_80000:
        // Only func_801868A4 passes true. From func_80186A60 this kind counts as wrong.
        if (with_80000) {
            sw(rdram, object + 0x9C, value);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Call it after the store, so that the routine works on the new value.
void refresh(uint8_t* rdram, velkor_context* ctx, fn::Id routine, uint32_t object) {
    call_with(rdram, ctx, routine, {object});
}

} // namespace

// Position setter (opcode 1): f12 X, f14 Y, a2 Z.
GVDA_FUNC(func_80186E74) {
    // X and Y are taken as bits, matching Z, which arrives in an integer register. All three are
    // held in locals because later calls may overwrite the registers.
    const uint32_t x = get_fpr_bits(ctx, 12);
    const uint32_t y = get_fpr_bits(ctx, 14);
    const uint32_t z = gpr(ctx, reg::a2);
    const uint32_t object = require_current(rdram, ctx, 0x801B6944);
    const uint32_t kind = kind_of(rdram, object);
    switch (kind) {
    case kind_4:
        // This kind keeps three copies of the position, and all are set alike. In the first, X
        // goes to +0x14, Y to +0x18 and Z to +0x1C.
        store_xyz(rdram, object + 0x14, x, y, z);
        store_xyz(rdram, object + 0x3C, x, y, z);
        store_xyz(rdram, object + 0x54, x, y, z);
        break;
    case kind_8:
        store_xyz(rdram, object + 0x20, x, y, z);
        break;
    case kind_32:
        store_xyz(rdram, object + 0x14, x, y, z);
        store_xyz(rdram, object + 0x20, x, y, z);
        break;
    case kind_256:
        // Loads the argument registers again for func_80187794, which takes the same three
        // coordinates; the store after it uses the locals, so it does not depend on what that call
        // leaves behind.
        set_fpr_bits(ctx, 12, x);
        set_fpr_bits(ctx, 14, y);
        set_gpr(ctx, reg::a2, z);
        GVDA_CALL(func_80187794);
        store_xyz(rdram, object + 0x14, x, y, z);
        break;
    case kind_512:
        store_xyz(rdram, object + 0x14, x, y, z);
        break;
    default:
        wrong_kind(rdram, ctx, 0x801B6968, 0x801B699C, kind);
        break;
    }
}

// Value setter (opcode 24): the word a0 points to, or 0.
GVDA_FUNC(func_801868A4) {
    const uint32_t at = gpr(ctx, reg::a0);
    const uint32_t object = require_current(rdram, ctx, 0x801B6804);
    // A zero address stores 0, which clears the field, instead of reading from address 0.
    const uint32_t value = at != 0 ? lw(rdram, at) : 0;
    const uint32_t kind = kind_of(rdram, object);
    if (!store_value(rdram, object, kind, value, true)) {
        wrong_kind(rdram, ctx, 0x801B6828, 0x801B685C, kind);
    }
}

// Named-object setter (opcode 25); a0 = 0 does nothing.
GVDA_FUNC(func_80186A60) {
    const uint32_t name = gpr(ctx, reg::a0);
    // Unlike func_801868A4, where zero clears the field, a zero name here leaves the object as it
    // was.
    if (name == 0) {
        return;
    }
    const uint32_t value = named_object(rdram, ctx, name, 0x801B6870);
    const uint32_t object = lw(rdram, current_object);
    const uint32_t kind = kind_of(rdram, object);
    // Shares the field offsets with opcode 24, so whichever of the two runs last decides the
    // value; here it is an object address.
    if (!store_value(rdram, object, kind, value, false)) {
        wrong_kind(rdram, ctx, 0x801B6898, 0x801B68CC, kind);
    }
}

// Named-object setter (opcode 23).
GVDA_FUNC(func_80186784) {
    const uint32_t object = require_current(rdram, ctx, 0x801B6770);
    const uint32_t value = named_object(rdram, ctx, gpr(ctx, reg::a0), 0x801B6794);
    const uint32_t kind = kind_of(rdram, object);
    if (kind == kind_16) {
        // The reference is stored first because func_80185A18 is given only the object and has to
        // find the new value there. Kind 32 needs no such call.
        sw(rdram, object + 0x1C, value);
        refresh(rdram, ctx, fn::func_80185A18, object);
    } else if (kind == kind_32) {
        sw(rdram, object + 0x1CC, value);
    } else {
        wrong_kind(rdram, ctx, 0x801B67BC, 0x801B67F0, kind);
    }
}

// Named-object setter (opcode 21).
GVDA_FUNC(func_801861B0) {
    // Also called by func_80184740 when a sub-assembly is closed, to store its group in the object
    // just made current.
    const uint32_t object = require_current(rdram, ctx, 0x801B6460);
    const uint32_t value = named_object(rdram, ctx, gpr(ctx, reg::a0), 0x801B6484);
    const uint32_t kind = kind_of(rdram, object);
    switch (kind) {
    case kind_16:
        sw(rdram, object + 0x20, value);
        refresh(rdram, ctx, fn::func_80185A18, object);
        break;
    case kind_32:
        // Two fields take the same object here; change them together.
        sw(rdram, object + 0x1C8, value);
        sw(rdram, object + 0x1D0, value);
        break;
    case kind_8192:
        sw(rdram, object + 0x54, value);
        break;
    case kind_10000:
        sw(rdram, object + 0x18, value);
        // This kind has its own refresh routine, different from the one kind 16 uses.
        refresh(rdram, ctx, fn::func_8018545C, object);
        break;
    default:
        wrong_kind(rdram, ctx, 0x801B64AC, 0x801B64E0, kind);
        break;
    }
}

// Named-object setter (opcode 20).
GVDA_FUNC(func_80186350) {
    const uint32_t object = require_current(rdram, ctx, 0x801B64F0);
    const uint32_t value = named_object(rdram, ctx, gpr(ctx, reg::a0), 0x801B6514);
    const uint32_t kind = kind_of(rdram, object);
    if (kind == kind_16) {
        // One of three references of a kind 16 object, beside +0x1C and +0x20 set by opcodes 23
        // and 21; each store is followed by the same refresh.
        sw(rdram, object + 0x2C, value);
        refresh(rdram, ctx, fn::func_80185A18, object);
    } else {
        wrong_kind(rdram, ctx, 0x801B6538, 0x801B656C, kind);
    }
}

// Setter of opcode 22: the word +0x20 of the object named a0.
GVDA_FUNC(func_80186588) {
    const uint32_t object = require_current(rdram, ctx, 0x801B664C);
    const uint32_t named = named_object(rdram, ctx, gpr(ctx, reg::a0), 0x801B6670);
    const uint32_t kind = kind_of(rdram, object);
    if (kind == kind_32) {
        // Copies the word as it is now, not a link to the named object, so a later change there is
        // not seen here. In a named object of kind 4 this is the word that opcodes 24 and 25 set,
        // so set it first.
        sw(rdram, object + 0x1C4, lw(rdram, named + 0x20));
    } else {
        wrong_kind(rdram, ctx, 0x801B6698, 0x801B66CC, kind);
    }
}

// Setter of opcode 52: the value a0.
GVDA_FUNC(func_801864DC) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t object = require_current(rdram, ctx, 0x801B65E4);
    const uint32_t kind = kind_of(rdram, object);
    if (kind == kind_2048) {
        // The argument is stored as a raw word, with no lookup or range check; a name address
        // would be kept as a plain number.
        sw(rdram, object + 0x58, value);
    } else {
        wrong_kind(rdram, ctx, 0x801B6608, 0x801B663C, kind);
    }
}

// Setter of opcode 53 (f12, f14 not stored): accepted for kind 256 only.
GVDA_FUNC(func_80186440) {
    const uint32_t object = require_current(rdram, ctx, 0x801B657C);
    const uint32_t kind = kind_of(rdram, object);
    // The kind check is the whole effect: an accepted call leaves the object unchanged.
    if (kind != kind_256) {
        wrong_kind(rdram, ctx, 0x801B65A0, 0x801B65D4, kind);
    }
}

// Opcode 37: links the current object with the object named a0 (func_8017B1A4).
GVDA_FUNC(func_8018666C) {
    const uint32_t object = require_current(rdram, ctx, 0x801B66DC);
    const uint32_t other = named_object(rdram, ctx, gpr(ctx, reg::a0), 0x801B6700);
    // No kind is checked here. The current object goes first and the named one second.
    call_with(rdram, ctx, fn::func_8017B1A4, {object, other});
}

// Opcode 38: pairs the current object with the object named a0 (func_8017B538).
GVDA_FUNC(func_801866F8) {
    const uint32_t object = require_current(rdram, ctx, 0x801B6728);
    const uint32_t other = named_object(rdram, ctx, gpr(ctx, reg::a0), 0x801B674C);
    // Same argument order as opcode 37, again with no kind check in this handler.
    call_with(rdram, ctx, fn::func_8017B538, {object, other});
}
