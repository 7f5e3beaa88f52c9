// Current-object field accessors: one field of the object being built, at its kind's offset.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <bit>
#include <initializer_list>

using namespace gvda;
using namespace gvda::scene;

namespace {

constexpr uint32_t kind_2 = 0x2, kind_4 = 0x4, kind_8 = 0x8, kind_16 = 0x10, kind_32 = 0x20, kind_64 = 0x40,
                   kind_128 = 0x80, kind_256 = 0x100, kind_512 = 0x200, kind_2048 = 0x800, kind_8192 = 0x2000,
                   kind_4000 = 0x4000, kind_8000 = 0x8000, kind_80000 = 0x80000, kind_100000 = 0x100000;

/// The kinds (one bit each) that keep an accessor's field at `offset`; `kept` serves them
/// without a field.
struct Field {
    uint32_t kinds;
    uint32_t offset;
};
constexpr uint32_t kept = 0xFFFFFFFF;

/// An accessor's reports: no current object, and a kind none of its fields serves (0: that
/// kind is not reported).
struct Reports {
    uint32_t missing;
    uint32_t unserved;
};

/// The current object, its kind, and the address of the field the kind keeps.
struct Target {
    uint32_t object = 0; // 0: there is none (reported)
    uint32_t kind = 0;
    uint32_t at = 0; // 0: the kind has no field here
    bool served = false;
    explicit operator bool() const { return at != 0; }
    /// A kind the accessor serves without a field.
    bool kept() const { return served && at == 0; }
};

/// The current object's kind and the field `fields` give it; a missing object is reported
/// with `reports.missing`, a kind no entry serves with `reports.unserved`.
Target target(uint8_t* rdram, velkor_context* ctx, Reports reports, std::initializer_list<Field> fields) {
    Target t;
    t.object = require_current(rdram, ctx, reports.missing);
    if (t.object == 0) {
        return t;
    }
    t.kind = kind_of(rdram, t.object);
    for (const Field& f : fields) {
        if (std::has_single_bit(t.kind) && (f.kinds & t.kind) != 0) {
            t.served = true;
            t.at = f.offset == kept ? 0 : t.object + f.offset;
            return t;
        }
    }
    if (reports.unserved != 0) {
        wrong_kind(rdram, ctx, reports.unserved, t.kind);
    }
    return t;
}

struct Bits3 {
    uint32_t x, y, z;
};

// x, y, z as the console passes three singles: f12, f14 and the bits in a2.
Bits3 xyz_args(const velkor_context* ctx) {
    return {get_fpr_bits(ctx, 12), get_fpr_bits(ctx, 14), gpr(ctx, reg::a2)};
}

void store3(uint8_t* rdram, uint32_t at, Bits3 v) {
    sw(rdram, at, v.x);
    sw(rdram, at + 4, v.y);
    sw(rdram, at + 8, v.z);
}
Bits3 load3(uint8_t* rdram, uint32_t at) {
    return {lw(rdram, at), lw(rdram, at + 4), lw(rdram, at + 8)};
}
void fill3(uint8_t* rdram, uint32_t at, float value) {
    store3(rdram, at, {f32_to_bits(value), f32_to_bits(value), f32_to_bits(value)});
}

void copy_matrix(uint8_t* rdram, uint32_t from, uint32_t to) {
    copy_words(rdram, from, to, 16);
}

/// Stores `v` at the kind's field.
Target set_triple(uint8_t* rdram, velkor_context* ctx, Reports reports, std::initializer_list<Field> fields, Bits3 v) {
    const Target t = target(rdram, ctx, reports, fields);
    if (t) {
        store3(rdram, t.at, v);
    }
    return t;
}

/// Copies the triple at `source` to the kind's field.
void set_triple_from(uint8_t* rdram, velkor_context* ctx, Reports reports, std::initializer_list<Field> fields,
                     uint32_t source) {
    if (const Target t = target(rdram, ctx, reports, fields)) {
        store3(rdram, t.at, load3(rdram, source));
    }
}

/// Copies the kind's triple to `destination`.
Target get_triple(uint8_t* rdram, velkor_context* ctx, Reports reports, std::initializer_list<Field> fields,
                  uint32_t destination) {
    const Target t = target(rdram, ctx, reports, fields);
    if (t) {
        store3(rdram, destination, load3(rdram, t.at));
    }
    return t;
}

/// Copies the kind's triple to `destination`; a kind served without a field gives `value` thrice.
void get_triple_or(uint8_t* rdram, velkor_context* ctx, Reports reports, std::initializer_list<Field> fields,
                   uint32_t destination, float value) {
    if (get_triple(rdram, ctx, reports, fields, destination).kept()) {
        fill3(rdram, destination, value);
    }
}

/// Stores the word `value` at the kind's field.
Target set_word(uint8_t* rdram, velkor_context* ctx, Reports reports, std::initializer_list<Field> fields,
                uint32_t value) {
    const Target t = target(rdram, ctx, reports, fields);
    if (t) {
        sw(rdram, t.at, value);
    }
    return t;
}

/// v0 = the word at the kind's field.
void return_word(uint8_t* rdram, velkor_context* ctx, Reports reports, std::initializer_list<Field> fields) {
    if (const Target t = target(rdram, ctx, reports, fields)) {
        set_gpr(ctx, reg::v0, lw(rdram, t.at));
    }
}

/// v0 = the address of the kind's field.
void return_address(uint8_t* rdram, velkor_context* ctx, Reports reports, std::initializer_list<Field> fields) {
    if (const Target t = target(rdram, ctx, reports, fields)) {
        set_gpr(ctx, reg::v0, t.at);
    }
}

/// Copies the matrix at `source` to the kind's field.
void set_matrix(uint8_t* rdram, velkor_context* ctx, Reports reports, std::initializer_list<Field> fields,
                uint32_t source) {
    if (const Target t = target(rdram, ctx, reports, fields)) {
        copy_matrix(rdram, source, t.at);
    }
}

} // namespace

// Sets the triple at a0: kind 4 at +0x78, kind 32 at +0x50.
GVDA_FUNC(func_8018710C) {
    set_triple_from(rdram, ctx, {0x801B69AC, 0x801B69D0}, {{kind_4, 0x78}, {kind_32, 0x50}}, gpr(ctx, reg::a0));
}

// Gets the triple into a0: kind 4 from +0x78, kind 32 from +0x50, any other kind zeros.
GVDA_FUNC(func_80187244) {
    const uint32_t destination = gpr(ctx, reg::a0);
    const Target t = get_triple(rdram, ctx, {0x801B6A14, 0}, {{kind_4, 0x78}, {kind_32, 0x50}}, destination);
    if (t.object != 0 && !t.served) {
        fill3(rdram, destination, 0.0f);
    }
}

// Sets the triple at a0: kind 32 at +0xA4.
GVDA_FUNC(func_8018739C) {
    set_triple_from(rdram, ctx, {0x801B6A38, 0x801B6A5C}, {{kind_32, 0xA4}}, gpr(ctx, reg::a0));
}

// Gets the triple into a0: kind 4 from +0x6C, kind 32 from +0x68, kind 0x80000 zeros.
GVDA_FUNC(func_80187608) {
    get_triple_or(rdram, ctx, {0x801B6B08, 0x801B6B2C}, {{kind_4, 0x6C}, {kind_32, 0x68}, {kind_80000, kept}},
                  gpr(ctx, reg::a0), 0.0f);
}

// Sets the position (f12, f14, a2) by kind; kind 512 also sets its derived points.
GVDA_FUNC(func_80187794) {
    const Bits3 v = xyz_args(ctx);
    const Target t = set_triple(
        rdram, ctx, {0x801B6B70, 0x801B6B94},
        {{kind_4, 0x3C}, {kind_8 | kind_256, 0x20}, {kind_8000, 0x14}, {kind_32, kept}, {kind_512, 0x40}}, v);
    if (t && t.kind == kind_512) {
        const uint32_t o = t.object;
        store3(rdram, o + 0x140, v);
        const float x = bits_to_f32(v.x), y = bits_to_f32(v.y), z = bits_to_f32(v.z);
        swc1(rdram, o + 0x14C, static_cast<float>(static_cast<double>(x) * 1.5));
        swc1(rdram, o + 0x150, static_cast<float>(static_cast<double>(y) * 1.5));
        swc1(rdram, o + 0x154, static_cast<float>(static_cast<double>(z) * 1.5));
        swc1(rdram, o + 0x158, x * 2.0f);
        swc1(rdram, o + 0x15C, y * 2.0f);
        swc1(rdram, o + 0x160, z * 2.0f);
        sw(rdram, o + 0x170, 2);
    }
}

// Adds the triple at a0 to the position: kind 4 at +0x3C, kinds 8 and 256 at +0x20.
GVDA_FUNC(func_80187AB0) {
    const uint32_t source = gpr(ctx, reg::a0);
    if (const Target t = target(rdram, ctx, {0x801B6BD8, 0x801B6BFC}, {{kind_4, 0x3C}, {kind_8 | kind_256, 0x20}})) {
        for (uint32_t i = 0; i < 12; i += 4) {
            swc1(rdram, t.at + i, lwc1(rdram, t.at + i) + lwc1(rdram, source + i));
        }
    }
}

// Gets the position into a0: kind 4 from +0x3C, kinds 8 and 256 from +0x20, kind 512 from +0x40.
GVDA_FUNC(func_80187C80) {
    get_triple(rdram, ctx, {0x801B6C40, 0x801B6C64}, {{kind_4, 0x3C}, {kind_8 | kind_256, 0x20}, {kind_512, 0x40}},
               gpr(ctx, reg::a0));
}

// v0 = the group of children: kind 4 +0x1F8, kind 32 +0x1D4.
GVDA_FUNC(func_80187E78) {
    return_word(rdram, ctx, {0x801B6CA8, 0x801B6CCC}, {{kind_4, 0x1F8}, {kind_32, 0x1D4}});
}

// v0 = word: kind 4 +0x20C, kind 32 +0x1E8.
GVDA_FUNC(func_80187F54) {
    return_word(rdram, ctx, {0x801B6D14, 0x801B6D38}, {{kind_4, 0x20C}, {kind_32, 0x1E8}});
}

// Gets the scale into a0: kind 4 from +0x9C, kind 32 from +0x1AC, kind 0x80000 ones.
GVDA_FUNC(func_80188030) {
    get_triple_or(rdram, ctx, {0x801B6D7C, 0x801B6DA0}, {{kind_4, 0x9C}, {kind_32, 0x1AC}, {kind_80000, kept}},
                  gpr(ctx, reg::a0), 1.0f);
}

// Sets the triple at a0 twice: kind 4 at +0x200 and +0x54, kind 32 at +0x1D8 and +0x20;
// kind 8 is accepted and keeps its fields.
GVDA_FUNC(func_801881B8) {
    const uint32_t source = gpr(ctx, reg::a0);
    if (const Target t =
            target(rdram, ctx, {0x801B6DE0, 0x801B6E04}, {{kind_4, 0x200}, {kind_32, 0x1D8}, {kind_8, kept}})) {
        store3(rdram, t.at, load3(rdram, source));
        store3(rdram, t.object + (t.kind == kind_4 ? 0x54 : 0x20), load3(rdram, source));
    }
}

// Gets the triple into a0: kind 4 from +0x200, kind 32 from +0x1D8; kind 8 writes nothing.
GVDA_FUNC(func_801884D0) {
    get_triple(rdram, ctx, {0x801B6EEC, 0x801B6F10}, {{kind_4, 0x200}, {kind_32, 0x1D8}, {kind_8, kept}},
               gpr(ctx, reg::a0));
}

// v0 = word: kind 4 +0x1FC, kind 8 +0xB8, kind 32 +0x1E4.
GVDA_FUNC(func_80188624) {
    return_word(rdram, ctx, {0x801B6F54, 0x801B6F78}, {{kind_4, 0x1FC}, {kind_8, 0xB8}, {kind_32, 0x1E4}});
}

// Sets the unit vector of (f12, f14, a2): kind 256 at +0x2C.
GVDA_FUNC(func_801889A8) {
    const Bits3 v = xyz_args(ctx);
    if (!target(rdram, ctx, {0x801B7024, 0x801B7048}, {{kind_256, 0x2C}})) {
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
    return_address(rdram, ctx, {0x801B708C, 0x801B70B0}, {{kind_8 | kind_256, 0x20}});
}

// Sets the scale (f12, f14, a2): kind 4 at +0x9C, kind 32 at +0x1AC, kind 0x4000 at +0x54,
// kind 8192 at +0x40 after scaling its model; kinds 8 and 0x80000 keep their fields.
GVDA_FUNC(func_80189240) {
    const Bits3 v = xyz_args(ctx);
    const Target t =
        target(rdram, ctx, {0x801B7160, 0x801B7184},
               {{kind_4, 0x9C}, {kind_32, 0x1AC}, {kind_4000, 0x54}, {kind_8192, 0x40}, {kind_8 | kind_80000, kept}});
    if (!t) {
        return;
    }
    const uint32_t model = t.kind == kind_8192 ? lw(rdram, t.object + 0x50) : 0;
    if (model != 0) {
        GVDA_CALL(func_80183A50);
        menu::call_with(rdram, ctx, fn::func_8019848C, {model, v.x, v.y, v.z});
        GVDA_CALL(func_80183A80);
    }
    store3(rdram, t.at, v);
}

// Sets the angles (f12, f14, a2): kind 4 at +0x6C, kind 32 at +0x68.
GVDA_FUNC(func_8018945C) {
    set_triple(rdram, ctx, {0x801B71C4, 0x801B71E8}, {{kind_4, 0x6C}, {kind_32, 0x68}}, xyz_args(ctx));
}

// Sets the triple (f12, f14, a2): kind 32 at +0xB0.
GVDA_FUNC(func_80189584) {
    set_triple(rdram, ctx, {0x801B722C, 0x801B7250}, {{kind_32, 0xB0}}, xyz_args(ctx));
}

// Sets the triple (f12, f14, a2): kind 4 at +0xC0.
GVDA_FUNC(func_80189660) {
    set_triple(rdram, ctx, {0x801B728C, 0x801B72B0}, {{kind_4, 0xC0}}, xyz_args(ctx));
}

// Sets the word a0: kind 0x8000 at +0x2C.
GVDA_FUNC(func_801898D8) {
    set_word(rdram, ctx, {0x801B7380, 0x801B73A4}, {{kind_8000, 0x2C}}, gpr(ctx, reg::a0));
}

// ORs a0 into the flags word of the kind.
GVDA_FUNC(func_80189DA8) {
    const uint32_t bits = gpr(ctx, reg::a0);
    if (const Target t = target(rdram, ctx, {0x801B74B8, 0x801B74DC},
                                {{kind_2, 0x104},
                                 {kind_4, 0x1BC},
                                 {kind_8, 0x54},
                                 {kind_16, 0x44},
                                 {kind_32 | kind_4000, 0x34},
                                 {kind_512 | kind_80000, 0x2C}})) {
        sw(rdram, t.at, lw(rdram, t.at) | bits);
    }
}

// Clears the bits a0 in the flags word of the kind.
GVDA_FUNC(func_80189FB4) {
    const uint32_t bits = gpr(ctx, reg::a0);
    if (const Target t =
            target(rdram, ctx, {0x801B751C, 0x801B7540},
                   {{kind_2, 0x104}, {kind_4, 0x1BC}, {kind_8, 0x54}, {kind_32, 0x34}, {kind_512, 0x2C}})) {
        sw(rdram, t.at, lw(rdram, t.at) & ~bits);
    }
}

// Sets the word a1 at the field that kind and selector a0 choose.
GVDA_FUNC(func_8018A12C) {
    const uint32_t selector = gpr(ctx, reg::a0);
    const uint32_t value = gpr(ctx, reg::a1);
    const Target t = target(rdram, ctx, {0x801B7580, 0x801B76A0}, {{kind_16 | kind_256 | kind_8192, kept}});
    uint32_t offset = 0;
    if (t.kind == kind_16) {
        offset = selector == 1 ? 0x58 : 0;
    } else if (t.kind == kind_256) {
        offset = selector == 1 ? 0x40 : 0;
    } else if (t.kind == kind_8192) {
        offset = selector == 2 ? 0x38 : selector == 3 ? 0x3C : selector == 6 ? 0x30 : 0;
    }
    if (offset != 0) {
        sw(rdram, t.object + offset, value);
    } else if (t.served) {
        wrong_kind(rdram, ctx, t.kind == kind_16 ? 0x801B75A4 : t.kind == kind_256 ? 0x801B764C : 0x801B75F8, t.kind);
    }
}

// Kind 128 with selector 1 appends a1 to its list of four; kinds 0x4000 and 0x8000 with
// selector 5 set a word.
GVDA_FUNC(func_8018A358) {
    const uint32_t selector = gpr(ctx, reg::a0);
    const uint32_t value = gpr(ctx, reg::a1);
    const Target t =
        target(rdram, ctx, {0x801B76E0, 0x801B7744}, {{kind_4000, 0x6C}, {kind_8000, 0x20}, {kind_128, kept}});
    if (t && selector == 5) {
        sw(rdram, t.at, value);
    } else if (t) {
        wrong_kind(rdram, ctx, t.kind == kind_4000 ? 0x801B7710 : 0x801B7704, t.kind);
    } else if (t.kept() && selector != 1) {
        wrong_kind(rdram, ctx, 0x801B7738, t.kind);
    } else if (t.kept()) {
        const int32_t count = lw_s(rdram, t.object + 0x30);
        if (count > 3) {
            wrong_kind(rdram, ctx, 0x801B771C, t.kind);
        } else {
            sw(rdram, t.object + 0x34 + 4 * static_cast<uint32_t>(count), value);
            sw(rdram, t.object + 0x30, static_cast<uint32_t>(count + 1));
        }
    }
}

// Sets a0: kind 4 word +0x1B4, kind 256 halfword +0x38, kinds 2048 and 0x80000 word +0x1C.
GVDA_FUNC(func_8018A700) {
    const uint32_t value = gpr(ctx, reg::a0);
    const Target t = target(rdram, ctx, {0x801B780C, 0x801B7830},
                            {{kind_4, 0x1B4}, {kind_256, 0x38}, {kind_2048 | kind_80000, 0x1C}});
    if (t && t.kind == kind_256) {
        sh(rdram, t.at, static_cast<uint16_t>(value));
    } else if (t) {
        sw(rdram, t.at, value);
    }
}

// Sets the word a0 by kind; kind 128 takes the colour of index a0 and the index.
GVDA_FUNC(func_8018A828) {
    const uint32_t value = gpr(ctx, reg::a0);
    const Target t =
        set_word(rdram, ctx, {0x801B7870, 0x801B78B8},
                 {{kind_4, 0x1C8}, {kind_8, 0x58}, {kind_32, 0x40}, {kind_8192, 0x5C}, {kind_128, kept}}, value);
    if (!t.kept()) {
        return;
    }
    const uint32_t entry = menu::call_with(rdram, ctx, fn::func_80178ED8, {value});
    if (entry == 0) {
        fatal(rdram, ctx, 0x801B7894);
        return;
    }
    copy_words(rdram, entry, t.object + 0x14, 3);
    sw(rdram, t.object + 0x20, value);
}

// Sets the word a1 (a0 unused): kind 128 at +0x44.
GVDA_FUNC(func_8018A9EC) {
    set_word(rdram, ctx, {0x801B78FC, 0x801B7920}, {{kind_128, 0x44}}, gpr(ctx, reg::a1));
}

// Sets the triple (f12, f14, a2): kind 4 at +0xDC.
GVDA_FUNC(func_8018AA9C) {
    set_triple(rdram, ctx, {0x801B7964, 0x801B7988}, {{kind_4, 0xDC}}, xyz_args(ctx));
}

// Sets the single f12: kind 2 at +0x110.
GVDA_FUNC(func_8018AB78) {
    set_word(rdram, ctx, {0x801B79C8, 0x801B79EC}, {{kind_2, 0x110}}, get_fpr_bits(ctx, 12));
}

// Sets the triple (f12, f14, a2): kind 2048 at +0x30.
GVDA_FUNC(func_8018AC24) {
    set_triple(rdram, ctx, {0x801B7A30, 0x801B7A54}, {{kind_2048, 0x30}}, xyz_args(ctx));
}

// Sets the point (f12, f14, a2): kind 2048 at +0x3C, kind 0x80000 at +0x50.
GVDA_FUNC(func_8018AD00) {
    set_triple(rdram, ctx, {0x801B7A98, 0x801B7ABC}, {{kind_2048, 0x3C}, {kind_80000, 0x50}}, xyz_args(ctx));
}

// Sets the word a0: kind 32 at +0x210.
GVDA_FUNC(func_8018AE30) {
    set_word(rdram, ctx, {0x801B7B00, 0x801B7B24}, {{kind_32, 0x210}}, gpr(ctx, reg::a0));
}

// v0 = the address of the bounds: kind 32 +0xBC, 64 +0x28, 0x100000 +0x14, else 0x801A83E8.
GVDA_FUNC(func_8018AEDC) {
    const Target t = target(rdram, ctx, {0x801B7B68, 0}, {{kind_32, 0xBC}, {kind_64, 0x28}, {kind_100000, 0x14}});
    if (t.object != 0) {
        set_gpr(ctx, reg::v0, t ? t.at : 0x801A83E8);
    }
}

// Copies the matrix out to a0: kind 4 from +0xE8, 32 from +0x128, 512 from +0xE8; kinds 8
// and 16 give the identity.
GVDA_FUNC(func_8018AFB0) {
    const uint32_t destination = gpr(ctx, reg::a0);
    const Target t = target(rdram, ctx, {0x801B7B8C, 0x801B7BB0},
                            {{kind_4 | kind_512, 0xE8}, {kind_32, 0x128}, {kind_8 | kind_16, kept}});
    if (t) {
        copy_matrix(rdram, t.at, destination);
    } else if (t.kept()) {
        menu::call_with(rdram, ctx, fn::func_801963C0, {destination});
    }
}

// Copies the matrix a0 in: kind 4 to +0xE8, 32 to +0x128, 512 to +0x64.
GVDA_FUNC(func_8018B0FC) {
    set_matrix(rdram, ctx, {0x801B7BF4, 0x801B7C18}, {{kind_4, 0xE8}, {kind_32, 0x128}, {kind_512, 0x64}},
               gpr(ctx, reg::a0));
}

// Copies the matrix a0 in: kind 4 to +0x128, 32 to +0x168.
GVDA_FUNC(func_8018B210) {
    set_matrix(rdram, ctx, {0x801B7C5C, 0x801B7C80}, {{kind_4, 0x128}, {kind_32, 0x168}}, gpr(ctx, reg::a0));
}

// v0 = the world matrix: kind 4 object + 0x128, 32 object + 0x168.
GVDA_FUNC(func_8018B2E8) {
    return_address(rdram, ctx, {0x801B7CC4, 0x801B7CE8}, {{kind_4, 0x128}, {kind_32, 0x168}});
}

// Copies the matrix a0 in: kind 4 to +0x168, 32 to +0xE8; kind 0x80000 takes only its
// translation row, at +0x74.
GVDA_FUNC(func_8018B3A4) {
    const uint32_t source = gpr(ctx, reg::a0);
    const Target t =
        target(rdram, ctx, {0x801B7D30, 0x801B7D54}, {{kind_4, 0x168}, {kind_32, 0xE8}, {kind_80000, 0x74}});
    if (t && t.kind == kind_80000) {
        copy_words(rdram, source + 0x30, t.at, 3);
    } else if (t) {
        copy_matrix(rdram, source, t.at);
    }
}

// v0 = the rotation matrix: kind 2 object + 0x70, 4 + 0xE8, 32 + 0x128, 512 + 0x64.
GVDA_FUNC(func_8018B4D4) {
    return_address(rdram, ctx, {0x801B7D98, 0x801B7DBC},
                   {{kind_2, 0x70}, {kind_4, 0xE8}, {kind_32, 0x128}, {kind_512, 0x64}});
}

// v0 = the local matrix: kind 4 object + 0x168, 32 + 0xE8.
GVDA_FUNC(func_8018B5E8) {
    return_address(rdram, ctx, {0x801B7E00, 0x801B7E24}, {{kind_4, 0x168}, {kind_32, 0xE8}});
}
