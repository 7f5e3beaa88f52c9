// What the action dispatchers of the other subsystems expect of the step handlers of
// action group 0x0C0 and the climbing handler: a v0 they return unchanged, 0 while the
// action goes on.
#include "object_lists.h"

#include <algorithm>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t pelbo = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
constexpr uint32_t scratch = 0x80320000;

// Every callee slot answers as a quiet frame would (v0 = 0, f0 = 0.0) while this lives;
// fakes made afterwards sit on top.
class QuietCallees {
public:
    QuietCallees() : saved_(callee_slots, callee_slots + fn::count) { std::fill_n(callee_slots, fn::count, &quiet); }
    ~QuietCallees() { std::copy(saved_.begin(), saved_.end(), callee_slots); }
    QuietCallees(const QuietCallees&) = delete;
    QuietCallees& operator=(const QuietCallees&) = delete;

private:
    static void quiet(uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, 0);
        set_f32(ctx, 0, 0.0f);
    }
    std::vector<velkor_func_t*> saved_;
};

// Floor, wall, ceiling, area (with its camera record), the body state, the camera state
// and the controller, all empty but for what a row sets; a healthy character.
void plant_surroundings(Harness& h) {
    h.rdram.write_words(pelbo + 0x60, {scratch + 0x000, scratch + 0x100, scratch + 0x200});
    h.rdram.write_words(pelbo + 0x80, {body + 0x260});
    h.rdram.write_words(pelbo + 0x88, {body, scratch + 0x300, scratch + 0x400, scratch + 0x500, scratch + 0x600,
                                       scratch + 0x700});
    h.rdram.write_words(scratch + 0x400 + 0x24, {scratch + 0x800});
    h.rdram.plant_table<int16_t>(pelbo + 0xAE, {0x0880});
}

} // namespace

TEST(Contracts13, GroupC0AndClimbingHandlersAnswerZeroWhileTheActionGoesOn) {
    struct Step {
        const char* action;
        velkor_func_t* handler;
        uint16_t input; // what keeps the action going (the held button of the two gliding ones)
    };
    const Step steps[] = {
        {"0x380022C0", func_802711D4, 0},      {"0x380022C1", func_802712C0, 0}, {"0x300022C2", func_802713BC, 0},
        {"0x300022C3", func_802714A8, 0},      {"0x300024D1", func_80271D04, 0}, {"0x300024D2", func_80271EB4, 0x0080},
        {"0x300024D3", func_8027202C, 0},      {"0x300024D4", func_8027226C, 0}, {"0x300024D5", func_802723F0, 0x0080},
        {"0x300024D6", func_80272548, 0},      {"0x00100343", func_8025E5A8, 0},
    };
    for (const Step& step : steps) {
        QuietCallees quiet;
        Fake<fn::func_80252CF4> change(one);
        Fake<fn::func_80253178> change_with_cleanup(one);
        Harness h;
        plant_surroundings(h);
        h.rdram.plant_table<uint16_t>(pelbo + 0x02, {step.input});
        h.rdram.write_f32(scratch + 0x700 + 0x08, 10.0f); // the stick held forward (climbing)
        h.args({pelbo}).sets({reg::v0}).call(step.handler, {{pelbo, 0xC8}, {body, 2 * 0x260}, {scratch, 0x900},
                                                             {0x8032DD34, 2}});
        EXPECT_EQ(h.v0(), 0u) << step.action;
        EXPECT_TRUE(change.calls().empty()) << step.action;
        EXPECT_TRUE(change_with_cleanup.calls().empty()) << step.action;
    }
}
