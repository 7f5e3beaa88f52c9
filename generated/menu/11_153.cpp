// Model file readers: a line tokeniser, two text formats and a binary one.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

// Loads a model file into vertex, face and group objects attached to a model record. The loader
// picks a binary reader from the file name, or one of two text readers from the first word of the
// first line. The text readers share one line buffer, read position and file handle at fixed
// addresses, so only one text file can be in progress at a time. They pull fields from the current
// line, mark it used, and let the token search fetch the next one. All three readers add to counts
// in the model, which the loader zeroes first.
constexpr uint32_t line = g::char_256;       // 0x801BACD8, 256 bytes
constexpr uint32_t position = g::data_801badd8; // 0x801BADD8
constexpr uint32_t handle = 0x801BADDC;
// Each table entry is a 4-byte object address, so a full table of this many entries takes 16000
// bytes.
constexpr int32_t capacity = 4000; // vertices and faces per file
// Room for 255 characters and the closing zero.
constexpr uint32_t word_bytes = 256;

int32_t peek(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80197B44);
    return gpr_s(ctx, reg::v0);
}
// Unlike peek, this moves the read position, but a zero is never passed, so repeated calls at the
// end of the line keep returning 0.
int32_t take(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80197B70);
    return gpr_s(ctx, reg::v0);
}
bool is_blank(int32_t c) { return c == 9 || c == 32; }
bool is_end(int32_t c) { return c == 10 || c == 13; }
bool token_ahead(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80197CC4);
    return gpr(ctx, reg::v0) != 0;
}
void next_line(uint8_t* rdram, velkor_context* ctx) { GVDA_CALL(func_80197BD4); }
void line_used(uint8_t* rdram, velkor_context* ctx) { GVDA_CALL(func_80197B14); }

// Reads an integer field into the word at `at`; false when no character was collected.
bool read_int(uint8_t* rdram, velkor_context* ctx, uint32_t at) { return call_with(rdram, ctx, fn::func_80198028, {at}) != 0; }
bool read_float(uint8_t* rdram, velkor_context* ctx, uint32_t at) { return call_with(rdram, ctx, fn::func_80197E90, {at}) != 0; }

uint32_t make_vertex(uint8_t* rdram, velkor_context* ctx, Vec3 p) {
    call_xyz(rdram, ctx, fn::func_8019764C, p.x, p.y, p.z);
    return gpr(ctx, reg::v0);
}

// The colour travels as raw float bits in integer arguments; z is the fifth argument, so it goes
// on the stack.
uint32_t material_of(uint8_t* rdram, velkor_context* ctx, uint32_t group, Vec3 c) {
    return call_with_stack(rdram, ctx, fn::func_801991F4, {group, 0, f32_to_bits(c.x), f32_to_bits(c.y)},
                           {f32_to_bits(c.z)});
}

void add_word(uint8_t* rdram, uint32_t at, int32_t n) { sw(rdram, at, static_cast<uint32_t>(lw_s(rdram, at) + n)); }

} // namespace

// Marks the line used: position 0, first character 13.
GVDA_FUNC(func_80197B14) {
    sw(rdram, position, 0);
    // A line end rather than 0: token_ahead answers 13 by fetching the next line, whereas a 0
    // would make it report the end of input. Whatever was left on the old line is dropped.
    sb(rdram, line, 13);
}

// v0 = the line's character at the read position (signed), not consumed.
GVDA_FUNC(func_80197B44) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, line + lw(rdram, position))))); }

// v0 = the line's character at the read position, consumed unless it is 0.
GVDA_FUNC(func_80197B70) {
    const int32_t c = peek(rdram, ctx);
    if (c != 0) {
        sw(rdram, position, lw(rdram, position) + 1);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(c));
}

// Reads the next line of the current file (or marks the end of input); v0 = its first character.
GVDA_FUNC(func_80197BD4) {
    sw(rdram, position, 0);
    if (call_with(rdram, ctx, fn::func_8018E128, {lw(rdram, handle)}) != 0) {
        // An empty line is the end-of-input signal that token_ahead and the field readers test
        // for.
        sb(rdram, line, 0);
    } else {
        // The limit of 255 is one less than the 256-byte buffer.
        call_with(rdram, ctx, fn::func_8018E518, {line, 255, lw(rdram, handle)});
    }
    // The result is not used here because the call itself leaves the character in v0, which is
    // this function's return value.
    peek(rdram, ctx);
}

// v0 = 1 for a line feed or carriage return.
GVDA_FUNC(func_80197C54) { set_gpr(ctx, reg::v0, is_end(gpr_s(ctx, reg::a0)) ? 1 : 0); }

// v0 = 1 for a tab or a space.
GVDA_FUNC(func_80197C8C) { set_gpr(ctx, reg::v0, is_blank(gpr_s(ctx, reg::a0)) ? 1 : 0); }

// Skips blanks and line ends; v0 = 1 when a token follows, 0 at the end of input.
GVDA_FUNC(func_80197CC4) {
    for (;;) {
        const int32_t c = peek(rdram, ctx);
        // Character 26, the old text end-of-file mark, ends the input just as 0 does.
        if (c == 0 || c == 26) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        if (is_blank(c)) {
            take(rdram, ctx);
        } else if (is_end(c)) {
            // Blank lines are passed over by looping: the new line may itself begin with blanks or
            // a line end.
            next_line(rdram, ctx);
            if (peek(rdram, ctx) == 0) {
                set_gpr(ctx, reg::v0, 0);
                return;
            }
        } else {
            set_gpr(ctx, reg::v0, 1);
            return;
        }
    }
}

// v0 = 1 when the next word of the line equals the text a0.
GVDA_FUNC(func_80197DB0) {
    // Saved before any nested call, since those calls reuse the argument registers.
    const uint32_t text = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x18 + word_bytes);
    const uint32_t word = frame.slot(0x18);
    uint32_t n = 0;
    for (;;) {
        // The delimiter is consumed along with the word, and leading blanks are not skipped, so a
        // line that starts with a space yields an empty word.
        const int32_t c = take(rdram, ctx);
        if (c == 0 || is_blank(c) || is_end(c) || n == word_bytes - 1) {
            break;
        }
        sb(rdram, word + n++, static_cast<uint8_t>(c));
    }
    sb(rdram, word + n, 0);
    set_gpr(ctx, reg::v0, call_with(rdram, ctx, fn::func_8018DFF0, {word, text}) == 0 ? 1 : 0);
}

// Reads a float field into the single at a0; v0 = 1 when characters were read.
GVDA_FUNC(func_80197E90) {
    const uint32_t to = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x18 + word_bytes);
    const uint32_t field = frame.slot(0x18);
    trace_push(rdram, ctx, 0x801B8A9C);
    // Asking for a field when the line has already ended is fatal, so callers with a variable
    // number of fields must check for the line end first.
    if (is_end(peek(rdram, ctx))) {
        fatal(rdram, ctx, 0x801B8AA8);
        return;
    }
    while (is_blank(peek(rdram, ctx))) {
        take(rdram, ctx);
    }
    uint32_t n = 0;
    for (;;) {
        // The character is only peeked at before the test, so the delimiter stays unread and the
        // caller can still see a line end after the last field.
        const int32_t c = peek(rdram, ctx);
        if (c == 0 || is_blank(c) || is_end(c) || n == word_bytes - 1) {
            break;
        }
        take(rdram, ctx);
        sb(rdram, field + n++, static_cast<uint8_t>(c));
    }
    // If the line ends after the blanks, n is 0: the empty text is still converted and stored, and
    // only the 0 in v0 tells the caller that no field was there.
    sb(rdram, field + n, 0);
    call_with(rdram, ctx, fn::func_8018D948, {field});
    swc1(rdram, to, get_f32(ctx, 0));
    trace_pop(rdram, ctx);
    set_gpr(ctx, reg::v0, n != 0 ? 1 : 0);
}

// *a0 = f12.
GVDA_FUNC(func_801981A8) { swc1(rdram, gpr(ctx, reg::a0), get_f32(ctx, 12)); }

// Loads the model file a1 into model a0 with the reader its name or first word picks;
// v0 = the handle word.
GVDA_FUNC(func_801997A0) {
    const uint32_t model = gpr(ctx, reg::a0), name = gpr(ctx, reg::a1);
    call_with(rdram, ctx, fn::func_8018C44C, {name});
    // The readers only ever add to the face count at 0x34 and the vertex count at 0x38, so both
    // must start at 0.
    sw(rdram, model + 0x3C, 0);
    sw(rdram, model + 0x34, 0);
    sw(rdram, model + 0x38, 0);
    // The binary reader opens the file itself and keeps its handle in a local, so the shared line
    // state is set up only in the other branch.
    if (call_with(rdram, ctx, fn::func_8018E098, {name, 0x801B8C98}) != 0) {
        call_with(rdram, ctx, fn::func_80199330, {model, name});
    } else {
        const uint32_t h = call_with(rdram, ctx, fn::func_8018E16C, {name, 0x801B8CA0});
        sw(rdram, handle, h);
        if (h == 0) {
            fatal(rdram, ctx, 0x801B8CA4, name);
            return;
        }
        sw(rdram, position, 0);
        sb(rdram, line, 0);
        next_line(rdram, ctx);
        // The test consumes the first word. The counted reader then moves to the next line, while
        // the tagged reader rewinds to read this line again.
        if (call_with(rdram, ctx, fn::func_80197DB0, {0x801B8CBC}) != 0) {
            call_with(rdram, ctx, fn::func_80198844, {model});
        } else {
            call_with(rdram, ctx, fn::func_80198D40, {model});
        }
        call_with(rdram, ctx, fn::func_8018E4A8, {lw(rdram, handle)});
    }
    call_with(rdram, ctx, fn::func_8018C598, {name});
    set_gpr(ctx, reg::v0, lw(rdram, handle));
}

// The counted text format into model a0.
GVDA_FUNC(func_80198844) {
    const uint32_t model = gpr(ctx, reg::a0);
    sw(rdram, model + 0x2C, call_with(rdram, ctx, fn::func_8017DA04, {0}));
    trace_push(rdram, ctx, 0x801B8AFC);
    // Both tables turn a position in the file into an object address; the vertex table is what
    // resolves the indices on the face lines.
    const uint32_t vertices = call_with(rdram, ctx, fn::func_8019BD58, {288000});
    const uint32_t faces = call_with(rdram, ctx, fn::func_8019BD58, {304000});
    // A face's material is made before its corners are read, so each face takes the colour worked
    // out from the face before it. This value serves the first face.
    Vec3 colour{0.0f, 0.0f, 1.0f};
    StackFrame frame(ctx, 0x38);
    const uint32_t word = frame.slot(0x18), p = frame.slot(0x1C);
    // Leaves the line with the identifying word and moves to the one holding the vertex count.
    next_line(rdram, ctx);
    if (!read_int(rdram, ctx, word)) {
        fatal(rdram, ctx, 0x801B8B0C);
        return;
    }
    const int32_t wanted = lw_s(rdram, word);
    next_line(rdram, ctx);
    int32_t n = 0, nf = 0;
    uint32_t first_vertex = 0, first_face = 0;
    // Stops at the declared count or at the end of input, whichever comes first; a count of 0 or
    // less reads no vertices.
    while (n < wanted && token_ahead(rdram, ctx)) {
        read_float(rdram, ctx, p);
        read_float(rdram, ctx, p + 4);
        read_float(rdram, ctx, p + 8);
        const uint32_t v = make_vertex(rdram, ctx, load_vec3(rdram, p));
        sw(rdram, vertices + 4 * static_cast<uint32_t>(n), v);
        if (first_vertex == 0) {
            first_vertex = v;
        }
        // Turns the vertex by the stored model angles now, so that the face normals computed later
        // use the turned positions.
        call_with(rdram, ctx, fn::func_801981BC, {v});
        // The 4000th vertex is already fatal: it is stored in the last slot, 3999, and then n
        // becomes 4000. At most 3999 are accepted.
        if (++n > capacity - 1) {
            fatal(rdram, ctx, 0x801B8B28);
            return;
        }
        add_word(rdram, model + 0x38, 1);
        // Ignores anything after the third coordinate.
        line_used(rdram, ctx);
    }
    while (token_ahead(rdram, ctx)) {
        if (!read_int(rdram, ctx, word)) {
            fatal(rdram, ctx, 0x801B8B48);
            return;
        }
        const int32_t k = lw_s(rdram, word);
        const uint32_t material = material_of(rdram, ctx, lw(rdram, model + 0x2C), colour);
        const uint32_t f = call_with(rdram, ctx, fn::func_80197810, {material});
        sw(rdram, faces + 4 * static_cast<uint32_t>(nf), f);
        if (first_face == 0) {
            first_face = f;
        }
        if (++nf > capacity - 1) {
            fatal(rdram, ctx, 0x801B8B6C);
            return;
        }
        int32_t count = 0;
        while (count < k && peek(rdram, ctx) != 0) {
            if (!read_int(rdram, ctx, word)) {
                break;
            }
            // A face has four corner words, from 0x34 to 0x40. A fifth would land on 0x44, which
            // func_80197810 fills from the material.
            if (count == 4) {
                fatal(rdram, ctx, 0x801B8B8C, static_cast<uint32_t>(count));
                return;
            }
            const int32_t index = lw_s(rdram, word);
            // Indices count from 0 here: with 8 vertices read, 0 to 7 are valid.
            if (index < 0 || index >= n) {
                fatal(rdram, ctx, 0x801B8B8C, static_cast<uint32_t>(index));
                return;
            }
            sw(rdram, f + 0x34 + 4 * static_cast<uint32_t>(count), lw(rdram, vertices + 4 * static_cast<uint32_t>(index)));
            ++count;
            // A line may hold fewer corners than it declares; the face then keeps the number
            // actually read.
            if (is_end(peek(rdram, ctx))) {
                break;
            }
        }
        // Must be stored before func_80197400 runs, because that call computes a normal only when
        // this count is above 2.
        sw(rdram, f + 0x30, static_cast<uint32_t>(count));
        // Four corners fit in the face but are still refused, so no face with more than three gets
        // through.
        if (count > 3) {
            fatal(rdram, ctx, 0x801B8BAC, static_cast<uint32_t>(count));
            return;
        }
        call_with(rdram, ctx, fn::func_80197400, {f});
        const Vec3 normal = load_vec3(rdram, f + 0x24);
        // Each positive component becomes 1 and the rest 0: a normal of (0.6, -0.8, 0) colours the
        // next face (1, 0, 0).
        colour = {normal.x > 0.0f ? 1.0f : 0.0f, normal.y > 0.0f ? 1.0f : 0.0f, normal.z > 0.0f ? 1.0f : 0.0f};
        add_word(rdram, model + 0x34, 1);
        line_used(rdram, ctx);
    }
    call_with(rdram, ctx, fn::func_8019BB44, {vertices});
    call_with(rdram, ctx, fn::func_8019BB44, {faces});
    // The kinds 0x100 and 0x80 match those used when vertices and faces are created. The
    // model-wide transforms start from the vertex group stored at 0x20.
    sw(rdram, model + 0x20, call_with(rdram, ctx, fn::func_8017D76C, {0x100, first_vertex, 0}));
    sw(rdram, model + 0x1C, call_with(rdram, ctx, fn::func_8017D76C, {0x80, first_face, 0}));
    trace_pop(rdram, ctx);
}

// The line-tagged text format into model a0; v0 = the face group.
GVDA_FUNC(func_80198D40) {
    const uint32_t model = gpr(ctx, reg::a0);
    const Vec3 colour{1.0f, 0.5f, 1.0f};
    // Both tables live in the frame: 24 + 16000 + 16000 bytes, then 4 for the integer and 12 for
    // the point make 32040 of the 32088. A larger capacity needs a larger frame.
    StackFrame frame(ctx, 32088);
    const uint32_t vertices = frame.slot(0x18), faces = vertices + 4 * capacity;
    const uint32_t word = faces + 4 * capacity, p = word + 4;
    // The first slots double as the first vertex and first face for the groups below, so they must
    // read as 0 when the file has none.
    sw(rdram, vertices, 0);
    sw(rdram, faces, 0);
    // Rewinds over the word consumed by the loader's format test, so the first line is handled
    // like the others.
    sw(rdram, position, 0);
    int32_t nv = 0, nf = 0;
    for (;;) {
        if (!token_ahead(rdram, ctx)) {
            sw(rdram, model + 0x20, call_with(rdram, ctx, fn::func_8017D76C, {0x100, lw(rdram, vertices), 0}));
            const uint32_t face_group = call_with(rdram, ctx, fn::func_8017D76C, {0x80, lw(rdram, faces), 0});
            sw(rdram, model + 0x1C, face_group);
            set_gpr(ctx, reg::v0, face_group);
            return;
        }
        const int32_t tag = take(rdram, ctx);
        if (tag == 'v') {
            read_float(rdram, ctx, p);
            read_float(rdram, ctx, p + 4);
            read_float(rdram, ctx, p + 8);
            const uint32_t v = make_vertex(rdram, ctx, load_vec3(rdram, p));
            sw(rdram, vertices + 4 * static_cast<uint32_t>(nv), v);
            call_with(rdram, ctx, fn::func_801981BC, {v});
            if (++nv >= capacity) {
                fatal(rdram, ctx, 0x801B8BCC);
                return;
            }
            add_word(rdram, model + 0x38, 1);
        } else if (tag == 'f') {
            // These faces get a fixed colour and no material, and this reader makes no material
            // group for the model.
            call_xyz(rdram, ctx, fn::func_80197764, colour.x, colour.y, colour.z);
            const uint32_t f = gpr(ctx, reg::v0);
            sw(rdram, faces + 4 * static_cast<uint32_t>(nf), f);
            if (++nf >= capacity) {
                fatal(rdram, ctx, 0x801B8BEC);
                return;
            }
            int32_t count = 0;
            // The corner count is not declared in this format, so the end of the line decides it.
            while (!is_end(peek(rdram, ctx)) && peek(rdram, ctx) != 0) {
                if (!read_int(rdram, ctx, word)) {
                    break;
                }
                if (count == 4) {
                    fatal(rdram, ctx, 0x801B8C0C, static_cast<uint32_t>(count));
                    return;
                }
                const int32_t index = lw_s(rdram, word);
                // Indices count from 1 and may only name vertices already read: with nv at 8,
                // index 1 is slot 0 and index 8 is slot 7.
                if (index < 1 || index > nv) {
                    fatal(rdram, ctx, 0x801B8C0C, static_cast<uint32_t>(index));
                    return;
                }
                sw(rdram, f + 0x34 + 4 * static_cast<uint32_t>(count),
                   lw(rdram, vertices + 4 * static_cast<uint32_t>(index - 1)));
                ++count;
            }
            sw(rdram, f + 0x30, static_cast<uint32_t>(count));
            if (count > 3) {
                fatal(rdram, ctx, 0x801B8C2C, static_cast<uint32_t>(count));
                return;
            }
            call_with(rdram, ctx, fn::func_80197400, {f});
            add_word(rdram, model + 0x34, 1);
        }
        // Lines with any other tag reach this point untouched and are skipped whole.
        line_used(rdram, ctx);
    }
}

// The binary format of file a1 into model a0.
GVDA_FUNC(func_80199330) {
    const uint32_t model = gpr(ctx, reg::a0), name = gpr(ctx, reg::a1);
    const uint32_t materials = call_with(rdram, ctx, fn::func_8017DA04, {0});
    sw(rdram, model + 0x2C, materials);
    const uint32_t h = call_with(rdram, ctx, fn::func_8018E16C, {name, 0x801B8C4C});
    if (h == 0) {
        fatal(rdram, ctx, 0x801B8C50, name);
        return;
    }
    StackFrame frame(ctx, 0x70);
    // Each read overwrites this block, so values needed later are copied into locals first.
    const uint32_t buffer = frame.slot(0x18); // 72 bytes
    // A read that cannot fill its block ends on the failure path: the file is truncated.
    auto read = [&](uint32_t size) {
        // The result is compared with the size, so it is taken as a byte count: a full 16-byte
        // block must return 16.
        if (static_cast<int32_t>(call_with(rdram, ctx, fn::func_8018E37C, {buffer, size, 1, h})) !=
            static_cast<int32_t>(size)) {
            fatal(rdram, ctx, 0x801B8C50, name);
            return false;
        }
        return true;
    };
    auto integer = [&](uint32_t at) {
        // The word is passed by address and read back afterwards, so the call has to come before
        // the load.
        call_with(rdram, ctx, fn::func_801A5AD8, {at});
        return lw_s(rdram, at);
    };
    auto single = [&](uint32_t at) {
        call_with(rdram, ctx, fn::func_801A5B00, {at});
        return lwc1(rdram, at);
    };
    if (!read(72)) {
        return;
    }
    const int32_t material_count = integer(buffer + 64);
    uint32_t first_vertex = 0, first_face = 0;
    for (int32_t m = 0; m < material_count; ++m) {
        // A material record is 16 bytes: three colour floats, then the number of faces that follow
        // it.
        if (!read(16)) {
            return;
        }
        const Vec3 c{single(buffer), single(buffer + 4), single(buffer + 8)};
        const int32_t face_count = integer(buffer + 12);
        const uint32_t material = material_of(rdram, ctx, materials, c);
        for (int32_t fi = 0; fi < face_count; ++fi) {
            if (!read(16)) {
                return;
            }
            // Only the first word of the 16-byte face record is used.
            const int32_t corners = integer(buffer);
            add_word(rdram, model + 0x34, 1);
            const uint32_t f = call_with(rdram, ctx, fn::func_80197810, {material});
            if (first_face == 0) {
                first_face = f;
            }
            for (int32_t i = 0; i < corners; ++i) {
                if (!read(24)) {
                    return;
                }
                // Corners of a larger face are still read, to keep the file position in step. A
                // face of 4 consumes 96 bytes yet keeps 0 corners, adds no vertices and gets no
                // normal, though it is counted as a face.
                if (corners > 3) {
                    continue;
                }
                add_word(rdram, model + 0x38, 1);
                const Vec3 at{single(buffer), single(buffer + 4), single(buffer + 8)};
                store_vec3(rdram, buffer, at);
                // Runs on the point before the vertex exists, and the point is loaded again below,
                // so both position copies in the vertex receive the result.
                call_with(rdram, ctx, fn::func_80198228, {buffer});
                // Every corner makes its own vertex; nothing is shared, so two triangles give six
                // vertices.
                const uint32_t v = make_vertex(rdram, ctx, load_vec3(rdram, buffer));
                // The face's own corner count, which starts at 0 in func_80197810, is also the
                // next free slot.
                const int32_t held = lw_s(rdram, f + 0x30);
                if (held > 3) {
                    fatal(rdram, ctx, 0x801B8C68);
                    return;
                }
                sw(rdram, f + 0x34 + 4 * static_cast<uint32_t>(held), v);
                sw(rdram, f + 0x30, static_cast<uint32_t>(held + 1));
                if (first_vertex == 0) {
                    first_vertex = v;
                }
            }
            if (corners <= 3) {
                call_with(rdram, ctx, fn::func_80197400, {f});
            }
        }
    }
    sw(rdram, model + 0x20, call_with(rdram, ctx, fn::func_8017D76C, {0x100, first_vertex, 0}));
    sw(rdram, model + 0x1C, call_with(rdram, ctx, fn::func_8017D76C, {0x80, first_face, 0}));
    // Walks the chain from the first face once per material, gathering faces in material order;
    // the final 0 lets it run to the end of the chain.
    call_with(rdram, ctx, fn::func_801990D0, {materials, first_face, 0});
    call_with(rdram, ctx, fn::func_8018E4A8, {h});
}
