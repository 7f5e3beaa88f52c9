// What the action dispatchers of the other subsystems expect of the player step routines:
// v0 = 0 while the action goes on, non-zero after an action change.
#include "sub16_support.h"

#include <algorithm>
#include <vector>

using namespace gvda;
using namespace sub16;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t player = 0x8033B170;
constexpr uint32_t body = 0x8033D488;

// Every callee slot answers as a quiet frame would (v0 = 0, f0 = 0.0: no exit taken, no
// animation end) while this lives; fakes made afterwards sit on top (the ground step that
// stays on the ground answers 1).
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


// The records the player state names: floor, area (with its camera record), the object
// it uses, the body state, the camera state and the controller, all empty.
constexpr uint32_t scratch = 0x80320000;
void plant_surroundings(Harness& h) {
    h.rdram.write_words(player + 0x60, {scratch + 0x000, scratch + 0x100, scratch + 0x200});
    h.rdram.write_words(player + 0x80, {body + 0x260});
    h.rdram.write_words(player + 0x88, {body, scratch + 0x300, scratch + 0x400, scratch + 0x500, scratch + 0x600,
                                        scratch + 0x700});
    h.rdram.write_words(scratch + 0x400 + 0x24, {scratch + 0x800});
    h.rdram.plant_table<int16_t>(player + 0xAE, {0x0880}); // a healthy character
}

struct Step {
    const char* action;
    velkor_func_t* routine;
    uint16_t change_input;  // an input that makes the routine change the action itself
    fn::Id decider;         // or a callee whose non-zero answer it passes on (fn::count: none)
};

} // namespace

// A change row only where the routine itself also answers non-zero after it.
TEST(Contracts16, StepRoutinesAnswerZeroWhileTheActionGoesOnAndNonZeroAfterAChange) {
    constexpr fn::Id none = fn::count;
    const Step steps[] = {
        {"0x00001302", func_80258420, 0, none},          {"0x00001303", func_802584DC, 0, none},
        {"0x00021312", func_80258964, 0, none},          {"0x0000132E", func_80258BA8, 0, none},
        {"0x0000132F", func_80258DAC, 0, none},          {"0x00001322", func_802593CC, 0, none},
        {"0x00001932", func_80259FCC, 0, none},          {"0x0000133D", func_8025AE0C, 0, none},
        {"0x0C40020B", func_8026168C, 0x0400, none},     {"0x0C008221", func_80262530, 0x0400, none},
        {"0x0C008223", func_80262770, 0x0010, none},     {"0x0C000230", func_80262D68, 0, fn::func_80262C34},
        {"0x0C000233", func_80262E20, 0, fn::func_80262C34}, {"0x08000239", func_80262FEC, 0, fn::func_80262C34},
        {"0x0800023B", func_8026305C, 0, fn::func_80262C34}, {"stationary checks", func_80263784, 0x0040, none},
        {"0x00800457", func_802665B4, 0, fn::func_80265458}, {"0x00020464", func_80268BFC, 0, none},
        {"0x04000473", func_802691D8, 0, fn::func_80268F78}, {"group 1 checks", func_80269830, 0x0040, none},
        {"0x01000889", func_8026C5D0, 0, none},          {"0x010208BD", func_8026D608, 0, none},
        {"0x010208B6", func_8026D6FC, 0, fn::func_8026D33C}, {"group 5", func_802605D0, 0, fn::func_80260568},
    };
    for (const Step& step : steps) {
        for (bool changing : {false, true}) {
            if (changing && step.change_input == 0 && step.decider == none) {
                continue;
            }
            QuietCallees quiet;
            if (changing && step.decider != none) {
                callee_slots[step.decider] = &one;
            }
            Fake<fn::func_80252CF4> change(one);
            Fake<fn::func_80253178> change_with_cleanup(one);
            Fake<fn::func_80255D88> on_the_ground(one);
            Harness h;
            plant_surroundings(h);
            h.rdram.plant_table<uint16_t>(player + 0x02, {changing ? step.change_input : uint16_t{0}});
            h.args({player}).sets({reg::v0}).call(step.routine, {{player, 0xC8}, {body, 2 * 0x260}, {scratch, 0x900}});
            const size_t changes = change.calls().size() + change_with_cleanup.calls().size();
            if (!changing) {
                EXPECT_EQ(h.v0(), 0u) << step.action;
                EXPECT_EQ(changes, 0u) << step.action;
            } else {
                EXPECT_NE(h.v0(), 0u) << step.action << " changing";
                if (step.decider == none) {
                    EXPECT_EQ(changes, 1u) << step.action;
                }
            }
        }
    }
}
