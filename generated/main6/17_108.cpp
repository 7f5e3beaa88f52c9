// Scene-node header initialiser and the node constructors.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The common frame and steps of every constructor: a 24-byte frame with ra at sp+0x14
// and a0-a3 spilled to the caller's area (sp+0x18..0x24), stack arguments from sp+0x28;
// allocation from the pool when one is given, then the header.
class Constructor {
public:
    Constructor(uint8_t* rdram, velkor_context* ctx, uint16_t type, uint32_t size)
        : rdram_(rdram), ctx_(ctx), frame_(ctx, 0x18) {
        sw(rdram, frame_.slot(0x14), gpr(ctx, reg::ra));
        for (uint32_t i = 0; i < 4; ++i) {
            sw(rdram, frame_.slot(0x18 + 4 * i), gpr(ctx, reg::a0 + static_cast<int>(i)));
        }
        node_ = gpr(ctx, reg::a1);
        if (pool() != 0) {
            set_gpr(ctx, reg::a0, pool());
            set_gpr(ctx, reg::a1, size);
            GVDA_CALL(func_80278AB8);
            node_ = gpr(ctx, reg::v0);
        }
        if (node_ != 0) {
            set_gpr(ctx, reg::a0, node_);
            set_gpr(ctx, reg::a1, type);
            GVDA_CALL(func_8037B220);
        }
    }
    ~Constructor() { set_gpr(ctx_, reg::v0, node_); }
    Constructor(const Constructor&) = delete;
    Constructor& operator=(const Constructor&) = delete;

    uint32_t node() const { return node_; }
    uint32_t pool() const { return lw(rdram_, frame_.slot(0x18)); }
    // Argument n (2 = a2, 3 = a3, 5.. = the stack words).
    uint32_t arg(int n) const {
        const uint32_t offset = n <= 3 ? 0x18 + 4 * static_cast<uint32_t>(n) : 0x28 + 4 * static_cast<uint32_t>(n - 5);
        return lw(rdram_, frame_.slot(offset));
    }
    void word(uint32_t offset, uint32_t value) const { sw(rdram_, node_ + offset, value); }
    void half(uint32_t offset, uint32_t value) const { sh(rdram_, node_ + offset, static_cast<uint16_t>(value)); }
    void high_byte(uint32_t value) const {
        const uint16_t flags = node::flags::load(rdram_, node_);
        node::flags::store(rdram_, node_, static_cast<uint16_t>((flags & 0xFF) | (value << 8)));
    }
    void set_flags(uint16_t bits) const {
        node::flags::store(rdram_, node_, static_cast<uint16_t>(node::flags::load(rdram_, node_) | bits));
    }
    void s16_triple(uint32_t offset, uint32_t src) const { copy(offset, src, fn::func_8037893C); }
    void f32_triple(uint32_t offset, uint32_t src) const { copy(offset, src, fn::func_80378800); }
    // Calls the node's callback word (+0x14) with a0 = 0, a1 = node, a2 = pool.
    void callback() const {
        const uint32_t routine = node::routine::load(rdram_, node_);
        if (routine != 0) {
            set_gpr(ctx_, reg::a0, 0);
            set_gpr(ctx_, reg::a1, node_);
            set_gpr(ctx_, reg::a2, pool());
            call_indirect(rdram_, ctx_, routine);
        }
    }

private:
    void copy(uint32_t offset, uint32_t src, fn::Id id) const {
        set_gpr(ctx_, reg::a0, node_ + offset);
        set_gpr(ctx_, reg::a1, src);
        callee_slots[id](rdram_, ctx_);
    }

    uint8_t* rdram_;
    velkor_context* ctx_;
    StackFrame frame_;
    uint32_t node_;
};

} // namespace

// Writes a lone node's header: type, flags 1, itself as both siblings, no parent or child.
GVDA_FUNC(func_8037B220) {
    const uint32_t n = gpr(ctx, reg::a0);
    node::kind::store(rdram, n, static_cast<int16_t>(gpr(ctx, reg::a1)));
    node::flags::store(rdram, n, 1);
    node::previous::store(rdram, n, n);
    node::next::store(rdram, n, n);
    node::parent::store(rdram, n, 0);
    node::first_child::store(rdram, n, 0);
}

// Type 1.
GVDA_FUNC(func_8037B24C) {
    Constructor c(rdram, ctx, 1, 36);
    if (c.node() == 0) {
        return;
    }
    sb(rdram, c.node() + 0x14, static_cast<uint8_t>(c.arg(2)));
    sb(rdram, c.node() + 0x15, 0);
    c.half(0x16, c.arg(3));
    c.half(0x18, c.arg(5));
    c.half(0x1A, c.arg(6));
    c.half(0x1C, c.arg(7));
    c.word(0x20, 0);
    c.half(0x1E, 0);
}

// Type 2.
GVDA_FUNC(func_8037B30C) {
    Constructor c(rdram, ctx, 2, 24);
    if (c.node() != 0) {
        c.word(0x14, c.arg(2));
    }
}

// Type 10.
GVDA_FUNC(func_8037B448) { Constructor c(rdram, ctx, 10, 20); }

// Type 4: flags bit 3 when the halfword a2 is non-zero.
GVDA_FUNC(func_8037B4AC) {
    Constructor c(rdram, ctx, 4, 84);
    if (c.node() != 0 && static_cast<int16_t>(c.arg(2)) != 0) {
        c.set_flags(0x08);
    }
}

// Type 11.
GVDA_FUNC(func_8037B530) {
    Constructor c(rdram, ctx, 11, 24);
    if (c.node() != 0) {
        c.half(0x14, c.arg(2));
        c.half(0x16, c.arg(3));
    }
}

// Type 268, with its callback.
GVDA_FUNC(func_8037B5B4) {
    Constructor c(rdram, ctx, 268, 32);
    if (c.node() == 0) {
        return;
    }
    c.half(0x1C, c.arg(2));
    c.half(0x1E, c.arg(3));
    c.word(0x14, c.arg(5));
    c.word(0x18, c.arg(6));
    c.callback();
}

// Type 276, with its callback.
GVDA_FUNC(func_8037B670) {
    Constructor c(rdram, ctx, 276, 60);
    if (c.node() == 0) {
        return;
    }
    c.f32_triple(0x1C, c.arg(2));
    c.f32_triple(0x28, c.arg(3));
    c.word(0x14, c.arg(5));
    c.word(0x18, c.arg(6));
    c.half(0x38, 0);
    c.half(0x3A, 0);
    c.callback();
}

// Type 21.
GVDA_FUNC(func_8037B744) {
    Constructor c(rdram, ctx, 21, 36);
    if (c.node() == 0) {
        return;
    }
    c.s16_triple(0x18, c.arg(5));
    c.s16_triple(0x1E, c.arg(6));
    c.high_byte(c.arg(2));
    c.word(0x14, c.arg(3));
}

namespace {
// Types 23 and 25: one s16 triple, the flags' high byte and a word.
void triple_byte_word(uint8_t* rdram, velkor_context* ctx, uint16_t type) {
    Constructor c(rdram, ctx, type, 32);
    if (c.node() == 0) {
        return;
    }
    c.s16_triple(0x18, c.arg(5));
    c.high_byte(c.arg(2));
    c.word(0x14, c.arg(3));
}
} // namespace

// Type 23.
GVDA_FUNC(func_8037B89C) { triple_byte_word(rdram, ctx, 23); }

// Type 24.
GVDA_FUNC(func_8037B9E0) {
    Constructor c(rdram, ctx, 24, 96);
    if (c.node() == 0) {
        return;
    }
    c.f32_triple(0x20, c.arg(3));
    c.f32_triple(0x2C, c.arg(6));
    c.s16_triple(0x1A, c.arg(5));
    c.word(0x14, c.arg(2));
    c.word(0x50, 0);
    c.half(0x38, 0);
    c.word(0x3C, 0);
    c.half(0x40, 0);
    c.word(0x44, 0);
    c.word(0x48, 0x10000);
    c.half(0x42, 0);
    c.set_flags(0x20);
}

// Type 25.
GVDA_FUNC(func_8037BB48) { triple_byte_word(rdram, ctx, 25); }

// Type 27.
GVDA_FUNC(func_8037BC90) {
    Constructor c(rdram, ctx, 27, 24);
    if (c.node() != 0) {
        c.high_byte(c.arg(2));
        c.word(0x14, c.arg(3));
    }
}

// Type 41: the single child slot.
GVDA_FUNC(func_8037BDB4) {
    Constructor c(rdram, ctx, 41, 24);
    if (c.node() != 0) {
        c.word(0x14, c.arg(2));
    }
}

// Type 300, with its callback.
GVDA_FUNC(func_8037BECC) {
    Constructor c(rdram, ctx, 300, 32);
    if (c.node() == 0) {
        return;
    }
    c.word(0x1C, (c.arg(2) & 0xFFFF) * 0x10001u);
    c.word(0x14, c.arg(3));
    c.word(0x18, c.arg(5));
    c.callback();
}

// Type 302, with its callback.
GVDA_FUNC(func_8037BF84) {
    Constructor c(rdram, ctx, 302, 40);
    if (c.node() == 0) {
        return;
    }
    c.s16_triple(0x20, c.arg(3));
    c.word(0x1C, c.arg(2));
    c.word(0x14, c.arg(5));
    c.word(0x18, c.arg(6));
    c.callback();
}
