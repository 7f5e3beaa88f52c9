/*
 * Runs a game function against linked records in test memory while its callees are replaced by
 * hooks. The Scene constructor puts a hook into each listed callee slot; a hook passes the call to
 * the newest live Scene, which records it and then runs a scripted body, the real function or a
 * small imitation of it. After the run, the recorded calls are turned into text such as
 * "rumble(50,80)" for comparison. Scenes may overlap, but they share the slots and the live
 * pointer, so they must end in reverse order of their creation.
 */
#include "scene_kit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gvda::testing {

namespace {

// The newest Scene, which receives the hooked calls. It is non-null as long as hooks are in the
// slots, so hook can use it unchecked.
Scene* live = nullptr;

// A slot holds a plain function pointer that cannot carry data, so the id is built into a separate
// instance for each callee.
template <fn::Id id>
void hook(uint8_t* rdram, velkor_context* ctx) {
    Scene::current()->dispatch(id, rdram, ctx);
}

enum class Kind : uint8_t {
    fake,    // does what its service entry says
    forward, // recorded, then the landed function runs (rumble engine, this unit's own callees)
};

// Argument letters by position (0-3 in a0-a3 or f12/f14, 4 on in the stack words):
// x hex word, d signed word, h signed half, f float bits in a word, F float register.
struct Callee {
    fn::Id id;
    const char* name;
    // One letter per argument, so the length of the string is also the number of arguments
    // printed; "" prints an empty pair of brackets.
    const char* args;
    char result; // '-' none, 'i' v0, 'f' f0
    Kind kind;
    velkor_func_t* hook;
};

// The name is used three ways: as the id, as the text for traces and to pick the hook instance.
#define FAKE(n, args, result) {fn::n, #n, args, result, Kind::fake, &hook<fn::n>}
#define FORWARD(n, args, result) {fn::n, #n, args, result, Kind::forward, &hook<fn::n>}

const Callee callees[] = {
    // Menu segment
    FAKE(func_8016F000, "d", 'i'), FAKE(func_801702E8, "ddf", 'i'), FAKE(func_80170D60, "x", '-'),
    FAKE(func_8017137C, "x", '-'), FAKE(func_80171C0C, "x", '-'), FAKE(func_8017236C, "x", '-'),
    // Main and engine segments
    FAKE(func_802461EC, "", '-'), FAKE(func_802463EC, "", '-'), FAKE(func_8024651C, "d", '-'),
    FAKE(func_8024659C, "", '-'), FAKE(func_80246648, "", '-'), FAKE(func_80248C58, "d", '-'),
    FAKE(func_80248FEC, "", '-'), FAKE(func_80249070, "", '-'), FAKE(func_80249178, "xxx", '-'),
    FAKE(func_8024922C, "x", '-'), FAKE(func_8024927C, "x", '-'), FAKE(func_802496B8, "", 'i'),
    FAKE(func_80249764, "d", '-'), FAKE(func_8024983C, "d", '-'), FAKE(func_8024A124, "", '-'),
    FAKE(func_8024A18C, "", '-'), FAKE(func_8024A1D8, "", '-'), FAKE(func_8024A374, "", '-'),
    FAKE(func_8024A700, "xxxx", '-'), FAKE(func_8024A7B4, "", 'i'), FAKE(func_8024A9CC, "xx", '-'),
    FAKE(func_8024AEDC, "", '-'), FAKE(func_8024B13C, "", '-'), FAKE(func_8024B798, "xx", '-'),
    FAKE(func_8024C0B8, "xxx", 'i'), FAKE(func_8024C1D8, "xx", 'i'), FAKE(func_8024C51C, "xx", '-'),
    FAKE(func_8024C618, "x", '-'), FAKE(func_8024C66C, "x", '-'), FAKE(func_8024C6C0, "x", '-'),
    FAKE(func_8024C780, "x", '-'), FAKE(func_8024C894, "x", '-'), FAKE(func_8024CC7C, "x", 'i'),
    FAKE(func_8024CE08, "x", 'i'), FAKE(func_8024D0B4, "xxf", '-'), FAKE(func_8024D130, "xx", '-'),
    FAKE(func_8024D578, "xxf", '-'), FAKE(func_8024D72C, "xx", '-'), FAKE(func_8024D998, "xx", 'i'),
    FAKE(func_8024DAAC, "x", '-'), FAKE(func_802503F0, "x", '-'), FAKE(func_802507FC, "x", '-'),
    FAKE(func_80250940, "x", 'i'), FAKE(func_8025097C, "x", 'i'), FAKE(func_802509B8, "xx", 'i'),
    FAKE(func_80250B04, "xxx", '-'), FAKE(func_80250C7C, "xd", '-'), FAKE(func_80251120, "xxx", '-'),
    FAKE(func_80251274, "x", '-'), FAKE(func_80251310, "xxd", '-'), FAKE(func_802514AC, "xx", '-'),
    FAKE(func_80251510, "xx", '-'), FAKE(func_80251574, "xx", '-'), FAKE(func_8025163C, "xxx", '-'),
    FAKE(func_80251708, "xf", '-'), FAKE(func_80251BD4, "x", 'i'), FAKE(func_802521A0, "x", '-'),
    FAKE(func_80252CF4, "xxx", 'i'), FAKE(func_802530A0, "xxx", 'i'), FAKE(func_80253178, "xxx", 'i'),
    FAKE(func_802531C4, "xxxd", 'i'), FAKE(func_80253588, "x", '-'), FAKE(func_80253D58, "x", '-'),
    FAKE(func_80253EC0, "x", '-'), FAKE(func_802542B4, "x", '-'), FAKE(func_80254338, "x", '-'),
    FAKE(func_80254390, "x", '-'), FAKE(func_80254588, "x", '-'), FAKE(func_80254B20, "", '-'),
    FAKE(func_802552FC, "xd", '-'), FAKE(func_802559B0, "x", '-'), FAKE(func_80255A34, "x", '-'),
    FAKE(func_80255D88, "x", 'i'), FAKE(func_80256B24, "xx", 'i'), FAKE(func_80258B24, "xxxf", 'i'),
    FAKE(func_8025D798, "x", 'i'), FAKE(func_8025DD70, "x", '-'), FAKE(func_8025DE1C, "xd", '-'),
    FAKE(func_8025DF04, "xd", 'i'), FAKE(func_8025ECFC, "x", 'i'), FAKE(func_8025EED0, "x", '-'),
    FAKE(func_802605D0, "x", 'i'), FAKE(func_80263898, "x", 'i'), FAKE(func_80263EE4, "xdx", '-'),
    FAKE(func_80264024, "x", '-'), FAKE(func_802642B4, "xxx", '-'), FAKE(func_80264740, "xf", 'i'),
    FAKE(func_80264B54, "x", '-'), FAKE(func_80264E18, "x", '-'), FAKE(func_802661CC, "xh", '-'),
    FAKE(func_80269954, "x", 'i'), FAKE(func_80269F40, "xddd", '-'), FAKE(func_8026A12C, "x", '-'),
    FAKE(func_8026A494, "x", 'i'), FAKE(func_8026AA48, "x", '-'), FAKE(func_8026ACD8, "x", '-'),
    FAKE(func_8026B17C, "x", '-'), FAKE(func_8026FB04, "x", 'i'), FAKE(func_802701CC, "x", 'i'),
    FAKE(func_80270918, "x", 'i'), FAKE(func_80270A74, "x", '-'), FAKE(func_80270B4C, "x", '-'),
    FAKE(func_80270C94, "xf", '-'), FAKE(func_80270E40, "x", '-'), FAKE(func_80270FD8, "x", '-'),
    FAKE(func_802715EC, "x", '-'), FAKE(func_80271704, "xd", '-'), FAKE(func_8027197C, "x", 'i'),
    FAKE(func_8027499C, "x", 'i'), FAKE(func_80274EB0, "xxx", '-'), FAKE(func_80275FE0, "x", 'i'),
    FAKE(func_80277F50, "x", 'i'), FAKE(func_80277FA8, "xx", 'i'), FAKE(func_802798FC, "d", '-'),
    FAKE(func_80279960, "dd", '-'), FAKE(func_80279C44, "dd", '-'), FAKE(func_80279E44, "d", 'i'),
    FAKE(func_8027A010, "ddx", 'i'), FAKE(func_8027A0A8, "x", '-'), FAKE(func_8027A564, "d", '-'),
    FAKE(func_8027A6B0, "x", '-'), FAKE(func_8027A718, "x", 'i'), FAKE(func_8027A8B0, "", '-'),
    FAKE(func_8027AFBC, "", '-'), FAKE(func_8027B164, "", '-'), FAKE(func_8027B1A0, "ddddd", '-'),
    FAKE(func_8027B35C, "dddddd", '-'), FAKE(func_8027E520, "d", '-'), FAKE(func_8027E5CC, "", '-'),
    FAKE(func_8027F590, "d", '-'), FAKE(func_8027F8B8, "d", '-'), FAKE(func_80286188, "xdd", '-'),
    FAKE(func_802868F8, "x", '-'), FAKE(func_80286F68, "x", '-'), FAKE(func_8029E27C, "", 'f'),
    FAKE(func_8029E494, "FFf", 'f'), FAKE(func_8029EDCC, "xxx", '-'), FAKE(func_8029F430, "F", '-'),
    FAKE(func_8029F694, "", '-'), FAKE(func_8029F95C, "x", 'i'), FAKE(func_802A04C0, "x", '-'),
    FAKE(func_802A05B4, "", '-'), FAKE(func_802A05D4, "", '-'), FAKE(func_802A1424, "xx", 'i'),
    FAKE(func_802A34A4, "xx", '-'), FAKE(func_802A3754, "", 'i'), FAKE(func_802A37AC, "", '-'),
    FAKE(func_802A3B40, "ddff", '-'), FAKE(func_802A3CFC, "", 'i'), FAKE(func_802A4BE4, "dddd", 'i'),
    FAKE(func_802A50FC, "d", '-'), FAKE(func_802A51AC, "", 'i'), FAKE(func_802A5620, "", '-'),
    FAKE(func_802AB558, "d", '-'), FAKE(func_802AE0CC, "ddfd", '-'), FAKE(func_802AE4C0, "dh", '-'),
    FAKE(func_802CA190, "x", '-'), FAKE(func_802D77DC, "ddx", '-'), FAKE(func_8031EB00, "xx", '-'),
    FAKE(func_803206BC, "ddd", '-'), FAKE(func_8032174C, "dx", '-'), FAKE(func_803218D8, "dd", '-'),
    FAKE(func_80321D38, "", '-'), FAKE(func_803220F0, "", '-'), FAKE(func_80378800, "xx", 'i'),
    FAKE(func_80378840, "xfff", 'i'), FAKE(func_8037897C, "xhhh", 'i'), FAKE(func_8037A860, "dddd", 'i'),
    FAKE(func_8037A8B4, "FFff", 'f'), FAKE(func_8037A9A8, "FF", 'i'), FAKE(func_80380DE8, "xxxff", '-'),
    FAKE(func_80381900, "FFfx", 'f'), FAKE(func_803839CC, "", '-'),
    FAKE(osSendMesg_velkor, "xxx", '-'),
    // The rumble engine: the requests reach it, the reset and the update do not.
    FORWARD(func_80801A50, "dd", '-'), FORWARD(func_80801A8C, "d", '-'), FORWARD(func_80801A9C, "", 'i'),
    FORWARD(func_80801AE0, "", '-'), FORWARD(func_80801B34, "d", '-'), FORWARD(func_80801BA0, "", '-'),
    FAKE(func_80801BD0, "", '-'), FAKE(func_80801C4C, "", '-'),
    // This unit's functions that its others call: recorded, then run.
    FORWARD(func_802CA1E0, "x", '-'), FORWARD(func_80171784, "xd", '-'), FORWARD(func_80172014, "xd", '-'),
    FORWARD(func_8024A85C, "", '-'), FORWARD(func_80254060, "x", '-'), FORWARD(func_8026A224, "xx", 'i'),
    FORWARD(func_8026A598, "xx", 'i'), FORWARD(func_8026B444, "xxxx", 'i'), FORWARD(func_80267CE4, "xxxx", '-'),
};

#undef FAKE
#undef FORWARD

struct Alias {
    fn::Id id;
    const char* text;
};
const Alias aliases[] = {
    {fn::func_80801A50, "rumble"}, {fn::func_80801A8C, "decay"},   {fn::func_80801AE0, "pulse"},
    {fn::func_80801B34, "pulse5"}, {fn::func_80801BA0, "pulse4"},  {fn::func_8031EB00, "sound"},
    {fn::func_80252CF4, "state"},  {fn::func_80256B24, "move"},    {fn::func_802509B8, "anim"},
    {fn::func_80251708, "speed"},
};

// The lookup table is built on the first call and indexed by id, so id must be below fn::count. An
// id that is not in callees gives null.
const Callee* find(fn::Id id) {
    static const std::vector<const Callee*> table = [] {
        std::vector<const Callee*> t(fn::count, nullptr);
        for (const Callee& c : callees) {
            t[c.id] = &c;
        }
        return t;
    }();
    return table[id];
}

// An alias wins; otherwise the "func_" prefix is dropped, so func_8016F000 prints as "8016F000"
// while osSendMesg_velkor keeps its full name.
std::string name_of(const Callee& c) {
    for (const Alias& a : aliases) {
        if (a.id == c.id) {
            return a.text;
        }
    }
    std::string n = c.name;
    return n.rfind("func_", 0) == 0 ? n.substr(5) : n;
}

struct Place {
    uint32_t at;
    uint32_t size;
    const char* name;
};
const Place places[] = {
    {Scene::R, 0x1000, "R"}, {Scene::M, 0x1000, "M"}, {Scene::O, 0x1000, "O"}, {Scene::H, 0x1000, "H"},
    {Scene::K, 0x1000, "K"}, {Scene::F, 0x100, "F"},  {Scene::W, 0x100, "W"},  {Scene::C, 0x100, "C"},
    {Scene::A, 0x100, "A"},  {Scene::I, 0x100, "I"},  {Scene::Q, 0x80, "Q"},   {Scene::P, 0x80, "P"},
    {Scene::B, 0x100, "B"},  {Scene::V, 0x100, "V"},  {Scene::L, 0x10, "L"},
};

// Names an address by the record it lies in, so that expected traces need no raw addresses: K +
// 0x54 prints as "K+0x54", K itself as "K", and 0x2033C, which is in no record, as "0x2033C".
std::string hex_word(uint32_t v) {
    for (const Place& p : places) {
        // The subtraction is unsigned, so an address below the record wraps to a huge value and
        // fails this single test as well.
        if (v - p.at < p.size) {
            char text[24];
            if (v == p.at) {
                return p.name;
            }
            std::snprintf(text, sizeof(text), "%s+0x%X", p.name, v - p.at);
            return text;
        }
    }
    // Addresses in the stack window print alike, because the exact position of a local variable is
    // of no interest to a test.
    if (v - (stack_top - stack_window) < stack_window) {
        return "local";
    }
    if (v == 0) {
        return "0";
    }
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", v);
    return text;
}

// Gives a float one stable spelling. Whole numbers below 1e7 in size print without a decimal
// point, so -16.0f is "-16"; others get the fewest digits that read back as the same float, so
// 0.1f is "0.1".
std::string float_text(float f) {
    char text[32];
    if (f == std::trunc(f) && std::fabs(f) < 1e7f) {
        std::snprintf(text, sizeof(text), "%.0f", static_cast<double>(f));
        return text;
    }
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(f));
        // NaN never equals itself, so it needs its own test to stop the loop. Nine digits are
        // enough for any other float to read back unchanged.
        if (std::strtof(text, nullptr) == f || std::isnan(f)) {
            break;
        }
    }
    return text;
}

std::string argument(const Call& call, size_t position, char letter) {
    const bool in_register = position < 4;
    // The first four positions are a0 to a3; position 4 is the first stack word, call.stack[0].
    const uint32_t word = in_register ? call.a[position] : call.stack[position - 4];
    char text[24];
    switch (letter) {
    case 'd':
        std::snprintf(text, sizeof(text), "%d", static_cast<int32_t>(word));
        return text;
    case 'h':
        // Only the low 16 bits count, read as signed: 0x0000FFFF prints as -1.
        std::snprintf(text, sizeof(text), "%d", static_cast<int16_t>(word));
        return text;
    case 'f':
        return float_text(bits_to_f32(word));
    case 'F':
        // Float registers serve only positions 0 and 1. They still use up those positions, so in
        // "FFff" the third and fourth arguments come from a2 and a3.
        return float_text(position == 0 ? call.f12 : call.f14);
    default:
        return hex_word(word);
    }
}

// Moves current towards target by at most one step and never past it: from 0 to 10 with up 4 it
// gives 4, 8, then 10. When both are equal, the step down is taken and then clamped back to
// target.
float approach_float(float current, float target, float up, float down) {
    if (current < target) {
        current += up;
        return current > target ? target : current;
    }
    current -= down;
    return current < target ? target : current;
}

// What each fake does by its service entry, before any scripted result.
void contract(fn::Id id, uint8_t* rdram, velkor_context* ctx) {
    const uint32_t a0 = gpr(ctx, reg::a0), a1 = gpr(ctx, reg::a1), a2 = gpr(ctx, reg::a2), a3 = gpr(ctx, reg::a3);
    switch (id) {
    // The three state changes are imitated alike: the old state moves to +0x10, the new one comes
    // from a1 and its argument from a2.
    case fn::func_80252CF4:
    case fn::func_80253178:
    case fn::func_802530A0: {
        // Read before +0x0C is overwritten below, as both the flag test and +0x10 need the state
        // being left.
        const uint32_t old = lw(rdram, a0 + 0x0C);
        uint32_t flags = lw(rdram, a0 + 0x04) & ~0x30000u;
        // Flag 0x40000 survives the change only when the old state has bit 0x800; the two bits of
        // 0x30000 are dropped in either case.
        if ((old & 0x800) == 0) {
            flags &= ~0x40000u;
        }
        sw(rdram, a0 + 0x04, flags);
        sw(rdram, a0 + 0x10, old);
        sw(rdram, a0 + 0x0C, a1);
        sw(rdram, a0 + 0x1C, a2);
        // One word store clears both halfwords, +0x18 and +0x1A.
        sw(rdram, a0 + 0x18, 0); // phase and frame counter
        set_gpr(ctx, reg::v0, 1);
        break;
    }
    case fn::func_802531C4:
        set_gpr(ctx, reg::v0, 1);
        break;
    case fn::func_802509B8: {
        const uint32_t model = lw(rdram, a0 + 0x88);
        // The animation id is written only when it differs. The result is the model's current
        // frame in either case, which is 3 in a new Scene.
        if (static_cast<uint16_t>(lhu(rdram, model + 0x38)) != static_cast<uint16_t>(a1)) {
            sh(rdram, model + 0x38, static_cast<uint16_t>(a1));
        }
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, model + 0x40))));
        break;
    }
    case fn::func_80250940:
    case fn::func_8025097C: {
        const uint32_t model = lw(rdram, a0 + 0x88);
        const int32_t frame = lh(rdram, model + 0x40);
        const int32_t count = lh(rdram, lw(rdram, model + 0x3C) + 0x08);
        // func_80250940 is true on the last frame alone, func_8025097C from the one before it on.
        // With the Scene's 40 frames that means frame 39, and frames 38 and up.
        const bool last = id == fn::func_80250940 ? frame + 1 == count : frame >= count - 2;
        set_gpr(ctx, reg::v0, last ? 1 : 0);
        break;
    }
    case fn::func_80251708: {
        // The float follows an integer argument, so it arrives as raw bits in a1 and not in a
        // float register.
        const float speed = bits_to_f32(a1);
        const int16_t yaw = lh(rdram, a0 + 0x2E);
        const float x = speed * records::sine(rdram, static_cast<uint32_t>(yaw));
        const float z = speed * records::cosine(rdram, static_cast<uint32_t>(yaw));
        // The speed goes to +0x54, and its x and z parts are stored twice, at +0x58 and +0x5C and
        // again at +0x48 and +0x50. The word between the last two, +0x4C, is left as it was.
        swc1(rdram, a0 + 0x54, speed);
        swc1(rdram, a0 + 0x58, x);
        swc1(rdram, a0 + 0x5C, z);
        swc1(rdram, a0 + 0x48, x);
        swc1(rdram, a0 + 0x50, z);
        break;
    }
    case fn::func_80251120:
        // The bits are added only if none of them is set yet; a mask that is already partly set
        // leaves the word unchanged.
        if ((lw(rdram, a0 + 0x04) & a2) == 0) {
            sw(rdram, a0 + 0x04, lw(rdram, a0 + 0x04) | a2);
        }
        break;
    case fn::func_80378800:
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, a0 + i, lw(rdram, a1 + i));
        }
        set_gpr(ctx, reg::v0, a0);
        break;
    // The three floats arrive as raw bits in a1 to a3, so they can be stored as words without
    // conversion.
    case fn::func_80378840:
        sw(rdram, a0, a1);
        sw(rdram, a0 + 4, a2);
        sw(rdram, a0 + 8, a3);
        set_gpr(ctx, reg::v0, a0);
        break;
    case fn::func_8037897C:
        sh(rdram, a0, static_cast<uint16_t>(a1));
        sh(rdram, a0 + 2, static_cast<uint16_t>(a2));
        sh(rdram, a0 + 4, static_cast<uint16_t>(a3));
        set_gpr(ctx, reg::v0, a0);
        break;
    // The integer form of approach_float, with a2 as the step up and a3 as the step down: 100
    // towards 0 with a3 = 30 gives 70, and 20 gives 0.
    case fn::func_8037A860: {
        int32_t current = static_cast<int32_t>(a0);
        const int32_t target = static_cast<int32_t>(a1);
        if (current < target) {
            current = current + static_cast<int32_t>(a2) > target ? target : current + static_cast<int32_t>(a2);
        } else {
            current = current - static_cast<int32_t>(a3) < target ? target : current - static_cast<int32_t>(a3);
        }
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(current));
        break;
    }
    case fn::func_8037A8B4:
        set_f32(ctx, 0, approach_float(get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(a2), bits_to_f32(a3)));
        break;
    case fn::func_8029E494:
        // This one has a single step size, so a2 serves for both directions.
        set_f32(ctx, 0, approach_float(get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(a2), bits_to_f32(a2)));
        break;
    case fn::func_80277F50:
        // The top byte picks a base from the table at 0x8033B400 and the low 24 bits are the
        // offset. With 0x00100000 in entry 4, 0x04001000 becomes 0x80101000.
        set_gpr(ctx, reg::v0, (lw(rdram, 0x8033B400 + 4 * (a0 >> 24)) + (a0 & 0xFFFFFF)) | 0x80000000u);
        break;
    default:
        break;
    }
}

} // namespace

Scene* Scene::current() { return live; }

// From here on, hooked calls go to this Scene and follow its scripts, even if the code under test
// is run through an older one. The older Scene takes over again when this one ends.
Scene::Scene() : previous_(live) {
    live = this;
    if (previous_ != nullptr) {
        // The slots already hold hooks at this point. Saving them as the real callees would make a
        // forwarded call land in its own hook again without end.
        saved_ = previous_->saved_; // the hooks are in place; the real callees were saved
    } else {
        for (const Callee& c : callees) {
            // Guards against an id listed twice: the second pass would save the hook in place of
            // the real function.
            if (saved_.count(c.id) == 0) {
                saved_[c.id] = callee_slots[c.id];
                callee_slots[c.id] = c.hook;
            }
        }
    }
    // The records and their links.
    word(0x8032D93C, R);
    word(records::global::current_object, K);
    word(records::global::reference_object, M);
    word(R + 0x88, M);
    word(R + 0x80, O);
    word(R + 0x68, F);
    word(R + 0x64, C);
    word(R + 0x9C, I);
    word(R + 0x90, Q);
    word(Q + 0x24, P);
    word(R + 0x98, B);
    word(R + 0x94, V);
    word(M + 0x3C, A);
    // Tests rely on these two numbers: 3 is far from the end of 40 frames, and setting M+0x40 to
    // 39 makes an animation end.
    half(A + 0x08, 40); // animation frame count
    half(M + 0x40, 3);  // current frame
}

Scene::~Scene() {
    // Only the outermost Scene puts the real callees back; an inner one must leave the hooks in
    // place for the Scene it was created under.
    if (previous_ == nullptr) {
        for (const auto& [id, slot] : saved_) {
            callee_slots[id] = slot;
        }
    }
    live = previous_;
}

// The body replaces everything the callee would do, including its imitation and any values given
// to returns, so it must set v0 itself if the caller reads it.
void Scene::on(fn::Id id, Body body) { scripts_[id].body = std::move(body); }

// The values are used up one per call and the last one stays: {1, 0} gives 1, then 0 from then on.
// A second call to returns replaces the list.
void Scene::returns(fn::Id id, std::initializer_list<uint32_t> v0s) { scripts_[id].v0s.assign(v0s); }

void Scene::returns_float(fn::Id id, std::initializer_list<float> f0s) { scripts_[id].f0s.assign(f0s); }

void Scene::dispatch(fn::Id id, uint8_t* rdram, velkor_context* ctx) {
    // Recorded first, while the argument registers still hold what the caller passed. It also puts
    // a forwarded function ahead of the calls it makes itself.
    record_call(id, rdram, ctx);
    const Callee* c = find(id);
    auto it = scripts_.find(id);
    if (it != scripts_.end() && it->second.body) {
        it->second.body(rdram, ctx);
        return;
    }
    if (c->kind == Kind::forward) {
        // The saved pointer is called, not the slot, which holds the hook.
        saved_.at(id)(rdram, ctx);
    } else {
        // Results start at zero so that a caller never reads a stale register. contract runs
        // afterwards and may put its own result there.
        if (c->result == 'i') {
            set_gpr(ctx, reg::v0, 0);
        } else if (c->result == 'f') {
            set_f32(ctx, 0, 0.0f);
        }
        contract(id, rdram, ctx);
    }
    // Scripted results come last, so they override v0 or f0 while the memory changes made by the
    // imitation or the real function remain.
    if (it != scripts_.end()) {
        Script& s = it->second;
        if (!s.v0s.empty()) {
            set_gpr(ctx, reg::v0, s.v0s.front());
            // The last value is kept in the queue so that it answers all later calls.
            if (s.v0s.size() > 1) {
                s.v0s.pop_front();
            }
        }
        if (!s.f0s.empty()) {
            set_f32(ctx, 0, s.f0s.front());
            if (s.f0s.size() > 1) {
                s.f0s.pop_front();
            }
        }
    }
}

namespace {
// Adds the record block and the rumble variables to the caller's ranges. The braced list has a
// fixed length, so unused places are passed as zero ranges, and a seventh range fails the test
// instead of being dropped silently.
void call_with(Harness& h, velkor_func_t* func, std::initializer_list<uint32_t> args, std::initializer_list<Range> more) {
    Range r[6] = {};
    size_t n = 0;
    for (const Range& m : more) {
        if (n < 6) {
            r[n++] = m;
        } else {
            ADD_FAILURE() << "at most six further ranges";
        }
    }
    h.args(args).call(func, {Scene::block, Scene::rumble_vars, r[0], r[1], r[2], r[3], r[4], r[5]});
}
} // namespace

void Scene::run(velkor_func_t* func, std::initializer_list<uint32_t> args, std::initializer_list<Range> more) {
    call_with(h, func, args, more);
}

uint32_t Scene::run_v0(velkor_func_t* func, std::initializer_list<uint32_t> args, std::initializer_list<Range> more) {
    // v0 is announced to the harness before the call, since here it is a result the test reads.
    h.sets({reg::v0});
    call_with(h, func, args, more);
    return h.v0();
}

std::string describe(const Call& call) {
    // Indirect calls are recorded with fn::count, which would lie outside the lookup table. They
    // and callees without an entry print as "?".
    const Callee* c = call.callee < fn::count ? find(call.callee) : nullptr;
    if (c == nullptr) {
        return "?";
    }
    std::string out = name_of(*c) + "(";
    for (size_t i = 0; c->args[i] != '\0'; ++i) {
        if (i > 0) {
            out += ",";
        }
        out += argument(call, i, c->args[i]);
    }
    return out + ")";
}

std::vector<std::string> Scene::trace() const {
    std::vector<std::string> out;
    for (const Call& call : call_log()) {
        out.push_back(describe(call));
    }
    return out;
}

// The result follows the order of the calls, not that of the ids in the list.
std::vector<std::string> Scene::trace(std::initializer_list<fn::Id> only) const {
    std::vector<std::string> out;
    for (const Call& call : call_log()) {
        for (fn::Id id : only) {
            if (call.callee == id) {
                out.push_back(describe(call));
            }
        }
    }
    return out;
}

// Just the requests with a rumble alias; func_80801A9C, though also forwarded, is left out, as are
// the engine's faked functions.
std::vector<std::string> Scene::rumbles() const {
    return trace({fn::func_80801A50, fn::func_80801A8C, fn::func_80801AE0, fn::func_80801B34, fn::func_80801BA0});
}

CallList Scene::calls(fn::Id id) const {
    CallList out;
    for (const Call& call : call_log()) {
        if (call.callee == id) {
            out.push_back(call);
        }
    }
    return out;
}

void Scene::word(uint32_t at, uint32_t v) { h.rdram.write_words(at, {v}); }
// The high byte goes first, as the game's memory is big-endian: 0x1234 is stored as 0x12, 0x34. A
// byte written at an odd address is therefore the low half of its halfword.
void Scene::half(uint32_t at, uint16_t v) { h.rdram.write(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }
void Scene::byte(uint32_t at, uint8_t v) { h.rdram.write(at, {v}); }
void Scene::flt(uint32_t at, float v) { h.rdram.write_f32(at, v); }
uint32_t Scene::word(uint32_t at) const { return h.rdram.word(at); }
uint16_t Scene::half(uint32_t at) const { return h.rdram.half(at); }
uint8_t Scene::byte(uint32_t at) const { return h.rdram.byte(at); }
float Scene::flt(uint32_t at) const { return h.rdram.f32(at); }

void run_cases(velkor_func_t* func, const std::vector<Case>& cases, std::function<void(Scene&)> common,
               std::initializer_list<uint32_t> args, std::initializer_list<Range> more) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Scene for each case, so no record, script or recorded call carries over to the
        // next.
        Scene s;
        if (common) {
            common(s);
        }
        // Runs after common, so a case can overwrite what the shared setup put in place.
        if (c.setup) {
            c.setup(s);
        }
        EXPECT_EQ(s.run_v0(func, args, more), c.v0);
        EXPECT_EQ(s.trace(), c.trace);
        if (c.check) {
            c.check(s);
        }
    }
}

// Takes a by value and extends that copy, so a shared start of a trace can be reused for several
// cases.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The outcome holds for every movement step of the run, as a single scripted value is repeated.
std::function<void(Scene&)> moves(uint32_t outcome) {
    return [outcome](Scene& s) { s.returns(fn::func_80256B24, {outcome}); };
}

std::function<void(Scene&)> steps(uint32_t outcome) {
    return [outcome](Scene& s) { s.returns(fn::func_80255D88, {outcome}); };
}

// Reads back what the forwarded requests left in memory, as two bytes and two halfwords.
// rumble(60,70) followed by decay(1) reads {2, 70, 60, 1}: the second argument is at +1, the first
// at +2 and the decay at +4.
std::vector<uint32_t> Scene::pending_request() const {
    constexpr uint32_t pending = 0x80877E20;
    return {byte(pending), byte(pending + 1), half(pending + 2), half(pending + 4)};
}

} // namespace gvda::testing
