// Files of the in-memory archive: open by name, read bytes and lines.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

constexpr uint32_t header_bytes = 0x44; // size word and 64-byte name
constexpr uint32_t console_memory_end = 0x80800000;
constexpr uint32_t directory_bound = (console_memory_end - 0x80000000) / header_bytes;

constexpr uint32_t flag_found_nothing = 4;

bool line_end(int32_t c) { return c == 10 || c == 13; }

} // namespace

// Sets handle a0's flag 4 (a read found nothing left).
GVDA_FUNC(func_8018E14C) {
    const uint32_t h = gpr(ctx, reg::a0);
    sw(rdram, h + 0x0C, lw(rdram, h + 0x0C) | flag_found_nothing);
}

// v0 = a handle of the archive's file named a0, opened with the mode text a1.
GVDA_FUNC(func_8018E16C) {
    const uint32_t name = gpr(ctx, reg::a0), mode = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x68);
    const uint32_t local = frame.slot(0x18);
    uint32_t entry = lw(rdram, g::archive_base);
    BoundedWalk walk(directory_bound, "archive directory");
    while (walk.next()) {
        // An entry whose header or data would lie past the console's memory ends the directory.
        const bool inside = entry >= 0x80000000 && entry < console_memory_end - header_bytes;
        uint32_t size = 0;
        if (inside) {
            // Entries follow their data unaligned: the header is copied byte by byte.
            menu::copy_bytes(rdram, entry, local, header_bytes);
            call_with(rdram, ctx, fn::func_801A5AEC, {local});
            size = lw(rdram, local);
        }
        const uint32_t data = entry + header_bytes;
        if (size == 0 || size > console_memory_end - data) {
            fatal(rdram, ctx, 0x801B84FC, name);
            return;
        }
        entry = data + size;
        if (call_with(rdram, ctx, fn::func_8018DFF0, {local + 4, name}) != 0) {
            continue;
        }
        const uint32_t h = call_with(rdram, ctx, fn::func_8019BD58, {84});
        if (h == 0) {
            fatal(rdram, ctx, 0x801B851C, name);
            return;
        }
        sw(rdram, h + 0x08, data);
        sw(rdram, h + 0x50, size);
        sw(rdram, h + 0x0C, 0);
        sw(rdram, h + 0x04, 0);
        if (call_with(rdram, ctx, fn::func_8018E098, {mode, 0x801B8544}) != 0) {
            sw(rdram, h + 0x0C, lw(rdram, h + 0x0C) | 1);
        }
        if (call_with(rdram, ctx, fn::func_8018E098, {mode, 0x801B8548}) != 0) {
            sw(rdram, h + 0x0C, lw(rdram, h + 0x0C) | 2);
        }
        set_gpr(ctx, reg::v0, h);
        return;
    }
    fatal(rdram, ctx, 0x801B84FC, name);
}

// Reads up to a1 bytes of handle a3 into a0; v0 = the bytes copied, or -1 at the end.
GVDA_FUNC(func_8018E37C) {
    const uint32_t to = gpr(ctx, reg::a0), h = gpr(ctx, reg::a3);
    uint32_t n = gpr(ctx, reg::a1);
    const uint32_t position = lw(rdram, h + 0x04), size = lw(rdram, h + 0x50);
    if (position + n > size) {
        n = size - position;
    }
    if (n == 0) {
        sw(rdram, h + 0x0C, lw(rdram, h + 0x0C) | flag_found_nothing);
        set_gpr(ctx, reg::v0, 0xFFFFFFFF);
        return;
    }
    const uint32_t from = lw(rdram, h + 0x08) + position;
    for (uint32_t i = 0; i < n; ++i) {
        sb(rdram, to + i, lbu(rdram, from + i));
    }
    sw(rdram, h + 0x04, position + n);
    set_gpr(ctx, reg::v0, n);
}

// v0 = a0, which also goes to its home word.
GVDA_FUNC(func_8018E4A8) {
    sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0));
    set_gpr(ctx, reg::v0, gpr(ctx, reg::a0));
}

// v0 = the size of handle a0's file.
GVDA_FUNC(func_8018E4C4) { set_gpr(ctx, reg::v0, lw(rdram, gpr(ctx, reg::a0) + 0x50)); }

// v0 = 1 for a line feed or carriage return, else 0.
GVDA_FUNC(func_8018E4E0) { set_gpr(ctx, reg::v0, line_end(gpr_s(ctx, reg::a0)) ? 1 : 0); }

// Reads one line of handle a2 into a0, at most a1 characters; v0 = the characters + 1.
GVDA_FUNC(func_8018E518) {
    const uint32_t to = gpr(ctx, reg::a0), h = gpr(ctx, reg::a2);
    const uint32_t limit = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x20);
    const uint32_t byte = frame.slot(0x18);
    auto read = [&]() { return static_cast<int32_t>(call_with(rdram, ctx, fn::func_8018E37C, {byte, 1, 1, h})) != -1; };
    auto is_end = [&](uint8_t c) { return call_with(rdram, ctx, fn::func_8018E4E0, {c}) != 0; };
    uint32_t count = 0;
    bool more = read();
    while (more && is_end(lbu(rdram, byte))) {
        more = read();
    }
    while (more && count < limit) {
        const uint8_t c = lbu(rdram, byte);
        if (is_end(c) || c == 0xFF) {
            break;
        }
        sb(rdram, to + count, c);
        ++count;
        if (count < limit) {
            more = read();
        }
    }
    sb(rdram, to + count, 0);
    set_gpr(ctx, reg::v0, count + 1);
}
