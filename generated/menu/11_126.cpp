// Matrix row normalising, scaled copies, weighted pushes and tracked points.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

constexpr uint32_t tracker = 0x801BA030;
constexpr uint32_t owner_matrix = 0x801BA038;
constexpr uint32_t owner = 0x801BA078;
constexpr uint32_t ordinal = 0x801BAAF0;

} // namespace

// Normalises the first three components of rows 0, 1 and 2 of matrix a0.
GVDA_FUNC(func_80181720) {
    const uint32_t m = gpr(ctx, reg::a0);
    for (uint32_t row = 0; row < 3; ++row) {
        call_with(rdram, ctx, fn::func_80194D34, {m + 16 * row});
    }
}

// Every member of group a0: result +0x20 = source +0x14 x factor +0x3C (zero for factor 0).
GVDA_FUNC(func_801818A0) {
    for_each_member(rdram, gpr(ctx, reg::a0), [&](uint32_t m) {
        const float k = lwc1(rdram, m + 0x3C);
        if (k == 0.0f) {
            store_vec3(rdram, m + 0x20, {0.0f, 0.0f, 0.0f});
        } else {
            const Vec3 s = load_vec3(rdram, m + 0x14);
            store_vec3(rdram, m + 0x20, {s.x * k, s.y * k, s.z * k});
        }
    });
}

// The scaled copies of the group +0x24 of object a0's record +0x1A8.
GVDA_FUNC(func_8018197C) {
    const uint32_t record = lw(rdram, gpr(ctx, reg::a0) + 0x1A8);
    if (record != 0) {
        call_with(rdram, ctx, fn::func_801818A0, {lw(rdram, record + 0x24)});
    }
}

// The weighted push: each member of owner a0's group +0x1F4 with a positive weight adds
// its vector, turned by the owner's matrix, times the weight to its target.
GVDA_FUNC(func_801819D4) {
    const uint32_t o = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const uint32_t v = frame.slot(0x18);
    for_each_member(rdram, lw(rdram, o + 0x1F4), [&](uint32_t m) {
        const float weight = lwc1(rdram, m + 0x38);
        if (!(static_cast<double>(weight) > 0.0)) {
            return;
        }
        copy_words(rdram, m + 0x20, v, 3);
        call_with(rdram, ctx, fn::func_80196570, {v, o + 0xE8});
        const uint32_t target = lw(rdram, m + 0x3C);
        const Vec3 p = load_vec3(rdram, v);
        const Vec3 t = load_vec3(rdram, target + 0x20);
        store_vec3(rdram, target + 0x20, {t.x + weight * p.x, t.y + weight * p.y, t.z + weight * p.z});
    });
}

// Keeps owner a0's matrix and runs the trackers of its group +0x1F4.
GVDA_FUNC(func_80181CC8) {
    const uint32_t o = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_80194FBC, {o + 0xE8, owner_matrix});
    sw(rdram, owner, o);
    walk(rdram, ctx, 0x1000, 0x80181C20, lw(rdram, o + 0x1F4));
}

// Tracker a0 follows the candidate of its ordinal among the current body's kind-256 objects.
GVDA_FUNC(func_80181C20) {
    const uint32_t t = gpr(ctx, reg::a0);
    sw(rdram, tracker, t);
    sw(rdram, ordinal, 0);
    const uint32_t candidates = lw(rdram, lw(rdram, g::current_body_object) + 0x1C4);
    if (candidates == 0) {
        fatal(rdram, ctx, 0x801B5EE0);
        return;
    }
    walk(rdram, ctx, 0x100, 0x80181B10, candidates);
    if (lw(rdram, t + 0x3C) == 0) {
        fatal(rdram, ctx, 0x801B5F0C, lw(rdram, t + 0x1C));
    }
}

// Candidate a0 of the tracker's walk: the one of the tracker's ordinal is tracked.
GVDA_FUNC(func_80181B10) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t t = lw(rdram, tracker);
    const int32_t count = lw_s(rdram, ordinal);
    sw(rdram, ordinal, static_cast<uint32_t>(count + 1));
    if (count != lw_s(rdram, t + 0x1C)) {
        return;
    }
    sw(rdram, t + 0x3C, v);
    copy_words(rdram, v + 0x20, t + 0x20, 3);
    call_with(rdram, ctx, fn::func_80196570, {t + 0x20, owner_matrix});
    swc1(rdram, v + 0x3C, lwc1(rdram, v + 0x3C) - lwc1(rdram, t + 0x38));
}
