// Current-object field accessors: one field of the object being built, at its kind's offset.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;

namespace {

constexpr uint32_t kind_2 = 0x2, kind_4 = 0x4, kind_8 = 0x8, kind_16 = 0x10, kind_32 = 0x20, kind_64 = 0x40,
                   kind_128 = 0x80, kind_256 = 0x100, kind_512 = 0x200, kind_2048 = 0x800, kind_8192 = 0x2000,
                   kind_4000 = 0x4000, kind_8000 = 0x8000, kind_80000 = 0x80000, kind_100000 = 0x100000;

struct Bits3 {
    uint32_t x, y, z;
};

// x, y, z as the console passes three singles: f12, f14 and the bits in a2.
Bits3 xyz_args(const velkor_context* ctx) { return {get_fpr_bits(ctx, 12), get_fpr_bits(ctx, 14), gpr(ctx, reg::a2)}; }

void store3(uint8_t* rdram, uint32_t at, Bits3 v) {
    sw(rdram, at, v.x);
    sw(rdram, at + 4, v.y);
    sw(rdram, at + 8, v.z);
}
Bits3 load3(uint8_t* rdram, uint32_t at) { return {lw(rdram, at), lw(rdram, at + 4), lw(rdram, at + 8)}; }
void fill3(uint8_t* rdram, uint32_t at, float value) { store3(rdram, at, {f32_to_bits(value), f32_to_bits(value), f32_to_bits(value)}); }

void copy_matrix(uint8_t* rdram, uint32_t from, uint32_t to) { copy_words(rdram, from, to, 16); }

} // namespace

// Sets the triple at a0: kind 4 at +0x78, kind 32 at +0x50.
GVDA_FUNC(func_8018710C) {
    const uint32_t source = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B69AC);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, o + 0x78, load3(rdram, source));
    } else if (kind == kind_32) {
        store3(rdram, o + 0x50, load3(rdram, source));
    } else {
        wrong_kind(rdram, ctx, 0x801B69D0, kind);
    }
}

// Gets the triple into a0: kind 4 from +0x78, kind 32 from +0x50, any other kind zeros.
GVDA_FUNC(func_80187244) {
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B6A14);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, destination, load3(rdram, o + 0x78));
    } else if (kind == kind_32) {
        store3(rdram, destination, load3(rdram, o + 0x50));
    } else {
        fill3(rdram, destination, 0.0f);
    }
}

// Sets the triple at a0: kind 32 at +0xA4.
GVDA_FUNC(func_8018739C) {
    const uint32_t source = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B6A38);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_32) {
        store3(rdram, o + 0xA4, load3(rdram, source));
    } else {
        wrong_kind(rdram, ctx, 0x801B6A5C, kind);
    }
}

// Gets the triple into a0: kind 4 from +0x6C, kind 32 from +0x68, kind 0x80000 zeros.
GVDA_FUNC(func_80187608) {
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B6B08);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, destination, load3(rdram, o + 0x6C));
    } else if (kind == kind_32) {
        store3(rdram, destination, load3(rdram, o + 0x68));
    } else if (kind == kind_80000) {
        fill3(rdram, destination, 0.0f);
    } else {
        wrong_kind(rdram, ctx, 0x801B6B2C, kind);
    }
}

// Sets the position (f12, f14, a2) by kind; kind 512 also sets its derived points.
GVDA_FUNC(func_80187794) {
    const Bits3 v = xyz_args(ctx);
    const uint32_t o = require_current(rdram, ctx, 0x801B6B70);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    switch (kind) {
    case kind_4:
        store3(rdram, o + 0x3C, v);
        break;
    case kind_8:
    case kind_256:
        store3(rdram, o + 0x20, v);
        break;
    case kind_8000:
        store3(rdram, o + 0x14, v);
        break;
    case kind_32:
        break;
    case kind_512: {
        store3(rdram, o + 0x40, v);
        store3(rdram, o + 0x140, v);
        const float x = bits_to_f32(v.x), y = bits_to_f32(v.y), z = bits_to_f32(v.z);
        swc1(rdram, o + 0x14C, static_cast<float>(static_cast<double>(x) * 1.5));
        swc1(rdram, o + 0x150, static_cast<float>(static_cast<double>(y) * 1.5));
        swc1(rdram, o + 0x154, static_cast<float>(static_cast<double>(z) * 1.5));
        swc1(rdram, o + 0x158, x * 2.0f);
        swc1(rdram, o + 0x15C, y * 2.0f);
        swc1(rdram, o + 0x160, z * 2.0f);
        sw(rdram, o + 0x170, 2);
        break;
    }
    default:
        wrong_kind(rdram, ctx, 0x801B6B94, kind);
        break;
    }
}

// Adds the triple at a0 to the position: kind 4 at +0x3C, kinds 8 and 256 at +0x20.
GVDA_FUNC(func_80187AB0) {
    const uint32_t source = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B6BD8);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    uint32_t field;
    if (kind == kind_4) {
        field = o + 0x3C;
    } else if (kind == kind_8 || kind == kind_256) {
        field = o + 0x20;
    } else {
        wrong_kind(rdram, ctx, 0x801B6BFC, kind);
        return;
    }
    for (uint32_t i = 0; i < 12; i += 4) {
        swc1(rdram, field + i, lwc1(rdram, field + i) + lwc1(rdram, source + i));
    }
}

// Gets the position into a0: kind 4 from +0x3C, kinds 8 and 256 from +0x20, kind 512 from +0x40.
GVDA_FUNC(func_80187C80) {
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B6C40);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, destination, load3(rdram, o + 0x3C));
    } else if (kind == kind_8 || kind == kind_256) {
        store3(rdram, destination, load3(rdram, o + 0x20));
    } else if (kind == kind_512) {
        store3(rdram, destination, load3(rdram, o + 0x40));
    } else {
        wrong_kind(rdram, ctx, 0x801B6C64, kind);
    }
}

// v0 = the group of children: kind 4 +0x1F8, kind 32 +0x1D4.
GVDA_FUNC(func_80187E78) {
    const uint32_t o = require_current(rdram, ctx, 0x801B6CA8);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        set_gpr(ctx, reg::v0, lw(rdram, o + 0x1F8));
    } else if (kind == kind_32) {
        set_gpr(ctx, reg::v0, lw(rdram, o + 0x1D4));
    } else {
        wrong_kind(rdram, ctx, 0x801B6CCC, kind);
    }
}

// v0 = word: kind 4 +0x20C, kind 32 +0x1E8.
GVDA_FUNC(func_80187F54) {
    const uint32_t o = require_current(rdram, ctx, 0x801B6D14);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        set_gpr(ctx, reg::v0, lw(rdram, o + 0x20C));
    } else if (kind == kind_32) {
        set_gpr(ctx, reg::v0, lw(rdram, o + 0x1E8));
    } else {
        wrong_kind(rdram, ctx, 0x801B6D38, kind);
    }
}

// Gets the scale into a0: kind 4 from +0x9C, kind 32 from +0x1AC, kind 0x80000 ones.
GVDA_FUNC(func_80188030) {
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B6D7C);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, destination, load3(rdram, o + 0x9C));
    } else if (kind == kind_32) {
        store3(rdram, destination, load3(rdram, o + 0x1AC));
    } else if (kind == kind_80000) {
        fill3(rdram, destination, 1.0f);
    } else {
        wrong_kind(rdram, ctx, 0x801B6DA0, kind);
    }
}

// Sets the triple at a0 twice: kind 4 at +0x200 and +0x54, kind 32 at +0x1D8 and +0x20;
// kind 8 is accepted and keeps its fields.
GVDA_FUNC(func_801881B8) {
    const uint32_t source = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B6DE0);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, o + 0x200, load3(rdram, source));
        store3(rdram, o + 0x54, load3(rdram, source));
    } else if (kind == kind_32) {
        store3(rdram, o + 0x1D8, load3(rdram, source));
        store3(rdram, o + 0x20, load3(rdram, source));
    } else if (kind != kind_8) {
        wrong_kind(rdram, ctx, 0x801B6E04, kind);
    }
}

// Gets the triple into a0: kind 4 from +0x200, kind 32 from +0x1D8; kind 8 writes nothing.
GVDA_FUNC(func_801884D0) {
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B6EEC);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, destination, load3(rdram, o + 0x200));
    } else if (kind == kind_32) {
        store3(rdram, destination, load3(rdram, o + 0x1D8));
    } else if (kind != kind_8) {
        wrong_kind(rdram, ctx, 0x801B6F10, kind);
    }
}

// v0 = word: kind 4 +0x1FC, kind 8 +0xB8, kind 32 +0x1E4.
GVDA_FUNC(func_80188624) {
    const uint32_t o = require_current(rdram, ctx, 0x801B6F54);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        set_gpr(ctx, reg::v0, lw(rdram, o + 0x1FC));
    } else if (kind == kind_8) {
        set_gpr(ctx, reg::v0, lw(rdram, o + 0xB8));
    } else if (kind == kind_32) {
        set_gpr(ctx, reg::v0, lw(rdram, o + 0x1E4));
    } else {
        wrong_kind(rdram, ctx, 0x801B6F78, kind);
    }
}

// Sets the unit vector of (f12, f14, a2): kind 256 at +0x2C.
GVDA_FUNC(func_801889A8) {
    const Bits3 v = xyz_args(ctx);
    const uint32_t o = require_current(rdram, ctx, 0x801B7024);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind != kind_256) {
        wrong_kind(rdram, ctx, 0x801B7048, kind);
        return;
    }
    StackFrame frame(ctx, 0x28);
    const uint32_t vector = frame.slot(0x18);
    store3(rdram, vector, v);
    menu::call_with(rdram, ctx, fn::func_80194D34, {vector});
    store3(rdram, lw(rdram, current_object) + 0x2C, load3(rdram, vector));
}

// v0 = the address of the position: kinds 8 and 256, object + 0x20.
GVDA_FUNC(func_80188AB0) {
    const uint32_t o = require_current(rdram, ctx, 0x801B708C);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_8 || kind == kind_256) {
        set_gpr(ctx, reg::v0, o + 0x20);
    } else {
        wrong_kind(rdram, ctx, 0x801B70B0, kind);
    }
}

// Sets the scale (f12, f14, a2): kind 4 at +0x9C, kind 32 at +0x1AC, kind 0x4000 at +0x54,
// kind 8192 at +0x40 after scaling its model; kinds 8 and 0x80000 keep their fields.
GVDA_FUNC(func_80189240) {
    const Bits3 v = xyz_args(ctx);
    const uint32_t o = require_current(rdram, ctx, 0x801B7160);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    switch (kind) {
    case kind_4:
        store3(rdram, o + 0x9C, v);
        break;
    case kind_32:
        store3(rdram, o + 0x1AC, v);
        break;
    case kind_4000:
        store3(rdram, o + 0x54, v);
        break;
    case kind_8192: {
        const uint32_t model = lw(rdram, o + 0x50);
        if (model != 0) {
            GVDA_CALL(func_80183A50);
            menu::call_with(rdram, ctx, fn::func_8019848C, {model, v.x, v.y, v.z});
            GVDA_CALL(func_80183A80);
        }
        store3(rdram, o + 0x40, v);
        break;
    }
    case kind_8:
    case kind_80000:
        break;
    default:
        wrong_kind(rdram, ctx, 0x801B7184, kind);
        break;
    }
}

// Sets the angles (f12, f14, a2): kind 4 at +0x6C, kind 32 at +0x68.
GVDA_FUNC(func_8018945C) {
    const Bits3 v = xyz_args(ctx);
    const uint32_t o = require_current(rdram, ctx, 0x801B71C4);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, o + 0x6C, v);
    } else if (kind == kind_32) {
        store3(rdram, o + 0x68, v);
    } else {
        wrong_kind(rdram, ctx, 0x801B71E8, kind);
    }
}

// Sets the triple (f12, f14, a2): kind 32 at +0xB0.
GVDA_FUNC(func_80189584) {
    const Bits3 v = xyz_args(ctx);
    const uint32_t o = require_current(rdram, ctx, 0x801B722C);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_32) {
        store3(rdram, o + 0xB0, v);
    } else {
        wrong_kind(rdram, ctx, 0x801B7250, kind);
    }
}

// Sets the triple (f12, f14, a2): kind 4 at +0xC0.
GVDA_FUNC(func_80189660) {
    const Bits3 v = xyz_args(ctx);
    const uint32_t o = require_current(rdram, ctx, 0x801B728C);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, o + 0xC0, v);
    } else {
        wrong_kind(rdram, ctx, 0x801B72B0, kind);
    }
}

// Sets the word a0: kind 0x8000 at +0x2C.
GVDA_FUNC(func_801898D8) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B7380);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_8000) {
        sw(rdram, o + 0x2C, value);
    } else {
        wrong_kind(rdram, ctx, 0x801B73A4, kind);
    }
}

// ORs a0 into the flags word of the kind.
GVDA_FUNC(func_80189DA8) {
    const uint32_t bits = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B74B8);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    uint32_t offset;
    switch (kind) {
    case kind_2:
        offset = 0x104;
        break;
    case kind_4:
        offset = 0x1BC;
        break;
    case kind_8:
        offset = 0x54;
        break;
    case kind_16:
        offset = 0x44;
        break;
    case kind_32:
        offset = 0x34;
        break;
    case kind_512:
        offset = 0x2C;
        break;
    case kind_4000:
        offset = 0x34;
        break;
    case kind_80000:
        offset = 0x2C;
        break;
    default:
        wrong_kind(rdram, ctx, 0x801B74DC, kind);
        return;
    }
    sw(rdram, o + offset, lw(rdram, o + offset) | bits);
}

// Clears the bits a0 in the flags word of the kind.
GVDA_FUNC(func_80189FB4) {
    const uint32_t bits = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B751C);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    uint32_t offset;
    switch (kind) {
    case kind_2:
        offset = 0x104;
        break;
    case kind_4:
        offset = 0x1BC;
        break;
    case kind_8:
        offset = 0x54;
        break;
    case kind_32:
        offset = 0x34;
        break;
    case kind_512:
        offset = 0x2C;
        break;
    default:
        wrong_kind(rdram, ctx, 0x801B7540, kind);
        return;
    }
    sw(rdram, o + offset, lw(rdram, o + offset) & ~bits);
}

// Sets the word a1 at the field that kind and selector a0 choose.
GVDA_FUNC(func_8018A12C) {
    const uint32_t selector = gpr(ctx, reg::a0);
    const uint32_t value = gpr(ctx, reg::a1);
    const uint32_t o = require_current(rdram, ctx, 0x801B7580);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_16) {
        if (selector == 1) {
            sw(rdram, o + 0x58, value);
        } else {
            wrong_kind(rdram, ctx, 0x801B75A4, kind);
        }
    } else if (kind == kind_256) {
        if (selector == 1) {
            sw(rdram, o + 0x40, value);
        } else {
            wrong_kind(rdram, ctx, 0x801B764C, kind);
        }
    } else if (kind == kind_8192) {
        if (selector == 2) {
            sw(rdram, o + 0x38, value);
        } else if (selector == 3) {
            sw(rdram, o + 0x3C, value);
        } else if (selector == 6) {
            sw(rdram, o + 0x30, value);
        } else {
            wrong_kind(rdram, ctx, 0x801B75F8, kind);
        }
    } else {
        wrong_kind(rdram, ctx, 0x801B76A0, kind);
    }
}

// Kind 128 with selector 1 appends a1 to its list of four; kinds 0x4000 and 0x8000 with
// selector 5 set a word.
GVDA_FUNC(func_8018A358) {
    const uint32_t selector = gpr(ctx, reg::a0);
    const uint32_t value = gpr(ctx, reg::a1);
    const uint32_t o = require_current(rdram, ctx, 0x801B76E0);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_128) {
        if (selector != 1) {
            wrong_kind(rdram, ctx, 0x801B7738, kind);
            return;
        }
        const int32_t count = lw_s(rdram, o + 0x30);
        if (count > 3) {
            wrong_kind(rdram, ctx, 0x801B771C, kind);
            return;
        }
        sw(rdram, o + 0x34 + 4 * static_cast<uint32_t>(count), value);
        sw(rdram, o + 0x30, static_cast<uint32_t>(count + 1));
    } else if (kind == kind_4000) {
        if (selector == 5) {
            sw(rdram, o + 0x6C, value);
        } else {
            wrong_kind(rdram, ctx, 0x801B7710, kind);
        }
    } else if (kind == kind_8000) {
        if (selector == 5) {
            sw(rdram, o + 0x20, value);
        } else {
            wrong_kind(rdram, ctx, 0x801B7704, kind);
        }
    } else {
        wrong_kind(rdram, ctx, 0x801B7744, kind);
    }
}

// Sets a0: kind 4 word +0x1B4, kind 256 halfword +0x38, kinds 2048 and 0x80000 word +0x1C.
GVDA_FUNC(func_8018A700) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B780C);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        sw(rdram, o + 0x1B4, value);
    } else if (kind == kind_256) {
        sh(rdram, o + 0x38, static_cast<uint16_t>(value));
    } else if (kind == kind_2048 || kind == kind_80000) {
        sw(rdram, o + 0x1C, value);
    } else {
        wrong_kind(rdram, ctx, 0x801B7830, kind);
    }
}

// Sets the word a0 by kind; kind 128 takes the colour of index a0 and the index.
GVDA_FUNC(func_8018A828) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B7870);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    switch (kind) {
    case kind_4:
        sw(rdram, o + 0x1C8, value);
        break;
    case kind_8:
        sw(rdram, o + 0x58, value);
        break;
    case kind_32:
        sw(rdram, o + 0x40, value);
        break;
    case kind_8192:
        sw(rdram, o + 0x5C, value);
        break;
    case kind_128: {
        const uint32_t entry = menu::call_with(rdram, ctx, fn::func_80178ED8, {value});
        if (entry == 0) {
            fatal(rdram, ctx, 0x801B7894);
            return;
        }
        copy_words(rdram, entry, o + 0x14, 3);
        sw(rdram, o + 0x20, value);
        break;
    }
    default:
        wrong_kind(rdram, ctx, 0x801B78B8, kind);
        break;
    }
}

// Sets the word a1 (a0 unused): kind 128 at +0x44.
GVDA_FUNC(func_8018A9EC) {
    const uint32_t value = gpr(ctx, reg::a1);
    const uint32_t o = require_current(rdram, ctx, 0x801B78FC);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_128) {
        sw(rdram, o + 0x44, value);
    } else {
        wrong_kind(rdram, ctx, 0x801B7920, kind);
    }
}

// Sets the triple (f12, f14, a2): kind 4 at +0xDC.
GVDA_FUNC(func_8018AA9C) {
    const Bits3 v = xyz_args(ctx);
    const uint32_t o = require_current(rdram, ctx, 0x801B7964);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        store3(rdram, o + 0xDC, v);
    } else {
        wrong_kind(rdram, ctx, 0x801B7988, kind);
    }
}

// Sets the single f12: kind 2 at +0x110.
GVDA_FUNC(func_8018AB78) {
    const uint32_t value = get_fpr_bits(ctx, 12);
    const uint32_t o = require_current(rdram, ctx, 0x801B79C8);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_2) {
        sw(rdram, o + 0x110, value);
    } else {
        wrong_kind(rdram, ctx, 0x801B79EC, kind);
    }
}

// Sets the triple (f12, f14, a2): kind 2048 at +0x30.
GVDA_FUNC(func_8018AC24) {
    const Bits3 v = xyz_args(ctx);
    const uint32_t o = require_current(rdram, ctx, 0x801B7A30);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_2048) {
        store3(rdram, o + 0x30, v);
    } else {
        wrong_kind(rdram, ctx, 0x801B7A54, kind);
    }
}

// Sets the point (f12, f14, a2): kind 2048 at +0x3C, kind 0x80000 at +0x50.
GVDA_FUNC(func_8018AD00) {
    const Bits3 v = xyz_args(ctx);
    const uint32_t o = require_current(rdram, ctx, 0x801B7A98);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_2048) {
        store3(rdram, o + 0x3C, v);
    } else if (kind == kind_80000) {
        store3(rdram, o + 0x50, v);
    } else {
        wrong_kind(rdram, ctx, 0x801B7ABC, kind);
    }
}

// Sets the word a0: kind 32 at +0x210.
GVDA_FUNC(func_8018AE30) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B7B00);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_32) {
        sw(rdram, o + 0x210, value);
    } else {
        wrong_kind(rdram, ctx, 0x801B7B24, kind);
    }
}

// v0 = the address of the bounds: kind 32 +0xBC, 64 +0x28, 0x100000 +0x14, else 0x801A83E8.
GVDA_FUNC(func_8018AEDC) {
    const uint32_t o = require_current(rdram, ctx, 0x801B7B68);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_32) {
        set_gpr(ctx, reg::v0, o + 0xBC);
    } else if (kind == kind_64) {
        set_gpr(ctx, reg::v0, o + 0x28);
    } else if (kind == kind_100000) {
        set_gpr(ctx, reg::v0, o + 0x14);
    } else {
        set_gpr(ctx, reg::v0, 0x801A83E8);
    }
}

// Copies the matrix out to a0: kind 4 from +0xE8, 32 from +0x128, 512 from +0xE8; kinds 8
// and 16 give the identity.
GVDA_FUNC(func_8018AFB0) {
    const uint32_t destination = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B7B8C);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4 || kind == kind_512) {
        copy_matrix(rdram, o + 0xE8, destination);
    } else if (kind == kind_32) {
        copy_matrix(rdram, o + 0x128, destination);
    } else if (kind == kind_8 || kind == kind_16) {
        menu::call_with(rdram, ctx, fn::func_801963C0, {destination});
    } else {
        wrong_kind(rdram, ctx, 0x801B7BB0, kind);
    }
}

// Copies the matrix a0 in: kind 4 to +0xE8, 32 to +0x128, 512 to +0x64.
GVDA_FUNC(func_8018B0FC) {
    const uint32_t source = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B7BF4);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        copy_matrix(rdram, source, o + 0xE8);
    } else if (kind == kind_32) {
        copy_matrix(rdram, source, o + 0x128);
    } else if (kind == kind_512) {
        copy_matrix(rdram, source, o + 0x64);
    } else {
        wrong_kind(rdram, ctx, 0x801B7C18, kind);
    }
}

// Copies the matrix a0 in: kind 4 to +0x128, 32 to +0x168.
GVDA_FUNC(func_8018B210) {
    const uint32_t source = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B7C5C);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        copy_matrix(rdram, source, o + 0x128);
    } else if (kind == kind_32) {
        copy_matrix(rdram, source, o + 0x168);
    } else {
        wrong_kind(rdram, ctx, 0x801B7C80, kind);
    }
}

// v0 = the world matrix: kind 4 object + 0x128, 32 object + 0x168.
GVDA_FUNC(func_8018B2E8) {
    const uint32_t o = require_current(rdram, ctx, 0x801B7CC4);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        set_gpr(ctx, reg::v0, o + 0x128);
    } else if (kind == kind_32) {
        set_gpr(ctx, reg::v0, o + 0x168);
    } else {
        wrong_kind(rdram, ctx, 0x801B7CE8, kind);
    }
}

// Copies the matrix a0 in: kind 4 to +0x168, 32 to +0xE8; kind 0x80000 takes only its
// translation row, at +0x74.
GVDA_FUNC(func_8018B3A4) {
    const uint32_t source = gpr(ctx, reg::a0);
    const uint32_t o = require_current(rdram, ctx, 0x801B7D30);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        copy_matrix(rdram, source, o + 0x168);
    } else if (kind == kind_32) {
        copy_matrix(rdram, source, o + 0xE8);
    } else if (kind == kind_80000) {
        copy_words(rdram, source + 0x30, o + 0x74, 3);
    } else {
        wrong_kind(rdram, ctx, 0x801B7D54, kind);
    }
}

// v0 = the rotation matrix: kind 2 object + 0x70, 4 + 0xE8, 32 + 0x128, 512 + 0x64.
GVDA_FUNC(func_8018B4D4) {
    const uint32_t o = require_current(rdram, ctx, 0x801B7D98);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_2) {
        set_gpr(ctx, reg::v0, o + 0x70);
    } else if (kind == kind_4) {
        set_gpr(ctx, reg::v0, o + 0xE8);
    } else if (kind == kind_32) {
        set_gpr(ctx, reg::v0, o + 0x128);
    } else if (kind == kind_512) {
        set_gpr(ctx, reg::v0, o + 0x64);
    } else {
        wrong_kind(rdram, ctx, 0x801B7DBC, kind);
    }
}

// v0 = the local matrix: kind 4 object + 0x168, 32 + 0xE8.
GVDA_FUNC(func_8018B5E8) {
    const uint32_t o = require_current(rdram, ctx, 0x801B7E00);
    if (o == 0) {
        return;
    }
    const uint32_t kind = kind_of(rdram, o);
    if (kind == kind_4) {
        set_gpr(ctx, reg::v0, o + 0x168);
    } else if (kind == kind_32) {
        set_gpr(ctx, reg::v0, o + 0xE8);
    } else {
        wrong_kind(rdram, ctx, 0x801B7E24, kind);
    }
}
