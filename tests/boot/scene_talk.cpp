#include "scene_talk.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gvda/game.h"
#include "gvda/records.h"
#include "scene_dialog.h"
#include "scene_pelbo.h"
#include "scene_words.h"
#include "velkor/recomp.h"

namespace gvda::boot {

namespace {

namespace rec = gvda::records;
namespace player = gvda::records::player;
using velkor::load_u16;
using velkor::load_u32;
using velkor::load_u8;
using namespace words;

// The talking object: its behaviour starts it in the state of its routine that holds the
// conversation (the u16 at +0x1AC), on the dialog `dialog_number`; it stands 200 to Pelbo's
// right (+x), a quarter turn from his facing.
constexpr uint32_t talk_routine = 0x802BBA3C;
constexpr uint16_t talking_state = 7, talked_state = 3;
constexpr int16_t dialog_number = 100;
constexpr int16_t object_position[3] = {pelbo::start[0] + 200, pelbo::start[1], pelbo::start[2]};
constexpr uint8_t object_list = 8;
// Object variable i is the word at +0x88 + 4i.
constexpr uint8_t state_variable = (0x1AC - 0x88) / 4;

std::vector<uint32_t> talker_behaviour() {
    return {
        op(object::object_list, object_list, 0),
        op(object::set_word, state_variable, 0), uint32_t(talking_state) << 16,
        op(object::forever, 0, 0),
        op(object::native, 0, 0), talk_routine,
        op(object::forever_end, 0, 0),
    };
}

Image image() {
    pelbo::Level level;
    level.extra.push_back({talker_behaviour(), {object_position[0], object_position[1], object_position[2]}});
    Image image = pelbo::image(level);
    dialog::put(image, dialog_number);
    return image;
}

// The object's fields of the conversation: its step (s16 +0x92), the answer it keeps (s16 +0x90),
// the routine's state (u16 +0x1AC) and the flags it sets when the conversation has ended (+0x190).
constexpr uint32_t step_at = 0x92, answer_at = 0x90, state_at = 0x1AC, flags_at = 0x190;
constexpr uint32_t talked_flag = 0x40;

// Pelbo's actions: standing, the sequence with an object (the turn to it and the wait), and the
// close view (which the routine that allows the sequence excludes). With neither the controller
// script nor a warp, the level's start leaves Pelbo's action as the set-up made it (0), which
// allows the sequence; he stands when it ends.
constexpr uint32_t idle = 0x0C400201, with_object = 0x20001306, close_view = 0x0C000227;
// The sequence's argument of the conversation (a0 of the conversation routine, 2) turns the
// second action value by 1024 a frame; it waits at timer 8 and stands again at 23.
constexpr uint32_t conversation_argument = 2;
constexpr int32_t value_step = 1024, turn_limit = 2048;
constexpr uint16_t wait_at = 8, stand_at = 23;

bool may_start(uint32_t action) {
    const uint32_t group = action & 0x1C0;
    return (action == 0x130A || group == 0 || group == 0x040) && (action & 0x00030000) == 0 && action != close_view;
}

// The camera's update reads R (0x0010): with the second request on (bit 0x0004 of the alternative
// modes word, as the level's camera starts) a newly pressed R toggles the alternative mode table
// (bit 0x0001), and the indicator shows 1 with it, 2 without.
constexpr uint16_t button_r = 0x0010, second_request = 0x0004, alternative = 0x0001;
constexpr uint32_t indicator = 0x80332608;

int16_t load_s16(uint8_t* rdram, uint32_t vram) { return int16_t(load_u16(rdram, vram)); }

class TalkChecks;
TalkChecks* checks = nullptr;
velkor_func_t* original[fn::count] = {};

// What the scene shows, each relation read around the game function that keeps it:
// - the conversation routine (steps 0 to 4 in +0x92; the object's routine runs it): step 0 starts Pelbo's sequence with the
//   object when he may start it; step 1 waits for his wait at timer 8; step 2 asks for the dialog;
//   step 3 waits until no dialog is pending, then keeps the answer 3 and releases Pelbo (timer 8
//   to 9); step 4 waits until Pelbo has left the sequence, then gives the answer, and the routine
//   marks the object talked to and goes to its state 3;
// - Pelbo's sequence step: the second value falls by 1024 a frame to the wait and rises back
//   after it, he turns toward the object by at most 2048 a frame, waits at 8 and stands at 23;
// - the dialog box (dialog::Box): opened, drawn glyph by glyph, closed by A;
// - the camera's update: R as above.
class TalkChecks : public SceneChecks {
public:
    dialog::Box box_{*this, "talk"};

    void pass(uint8_t* rdram, uint32_t pass) override {
        const uint32_t action = player::action::load(rdram, player::address);
        // The dialog and its box, pass by pass: A newly pressed while a dialog is open must be taken
        // by the box (which closes on it) by the next pass.
        const int16_t dialog = load_s16(rdram, rec::global::dialog_id);
        const uint8_t state = load_u8(rdram, dialog::box_state);
        record_.push_back({pass, dialog, state});
        if (a_pass_ != 0 && box_.takes() == a_takes_) {
            std::string seen;
            for (const Record& r : record_) {
                if (r.pass + 3 >= a_pass_) seen += " " + std::to_string(r.pass) + ":" + std::to_string(r.dialog) + "/" +
                                                    std::to_string(r.state);
            }
            fail("talk: pass %u: A is shown with the dialog %d open and the box in state %u, and no box takes it "
                 "(pass:dialog/box state%s)",
                 a_pass_, a_dialog_, a_state_, seen.c_str());
        }
        a_pass_ = 0;
        const uint16_t pressed = load_u16(rdram, load_u32(rdram, rec::global::controller_copy) + 0x12);
        if ((pressed & 0x8000) != 0 && dialog != -1) {
            a_pass_ = pass, a_takes_ = box_.takes(), a_dialog_ = dialog, a_state_ = state;
        }
        // The conversation's answer ends the object's talking state: it is marked talked to.
        if (talker_ != 0 && !marked_) {
            marked_ = true;
            if (load_u16(rdram, talker_ + state_at) != talked_state || (load_u32(rdram, talker_ + flags_at) & talked_flag) == 0) {
                fail("talk: pass %u: the conversation ended, but the object is in state %u with flags 0x%08X, not in "
                     "%u with 0x%X",
                     pass, load_u16(rdram, talker_ + state_at), load_u32(rdram, talker_ + flags_at), talked_state,
                     talked_flag);
            }
        }
        if (last_action_ == with_object && action == idle) {
            stood_again_ = pass;
            note("talk: pass %u: Pelbo stands again", pass);
        }
        last_action_ = action;
    }

    void finish(uint8_t*, uint32_t) override {
        const char* const names[] = {"started the sequence", "saw Pelbo wait", "asked for the dialog",
                                     "released Pelbo", "ended the conversation"};
        for (size_t i = 0; i < std::size(names); ++i) {
            if (steps_seen_[i] == 0) fail("talk: the conversation never %s", names[i]);
        }
        if (box_.opened_in() == 0) fail("talk: the dialog box never opened");
        if (box_.closed_in() == 0) fail("talk: the dialog was never closed with A");
        if (box_.walks() == 0) fail("talk: the dialog's text was never drawn");
        if (stood_again_ == 0) fail("talk: Pelbo never stood again after the sequence");
        if (turns_ == 0) fail("talk: Pelbo never turned toward the object");
        if (r_toggles_ < 2) fail("talk: R toggled the camera's alternative modes %u times, not twice", r_toggles_);
        note("talk: conversation steps at passes %u %u %u %u %u; box open in %u, closed in %u; Pelbo stood again "
             "at pass %u; R toggled the camera's modes %u times",
             steps_seen_[0], steps_seen_[1], steps_seen_[2], steps_seen_[3], steps_seen_[4], box_.opened_in(),
             box_.closed_in(), stood_again_, r_toggles_);
    }

    // The conversation routine, which the object's routine runs in its talking state with the
    // sequence's argument, the dialog's options (bit 0x2: a dialog of the box) and its number.
    void talk(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t o = load_u32(rdram, rec::global::current_object);
        const uint32_t m = player::address;
        const uint32_t args[3] = {uint32_t(gpr(ctx, reg::a0)), uint32_t(gpr(ctx, reg::a1)), uint32_t(gpr(ctx, reg::a2))};
        const int16_t step = load_s16(rdram, o + step_at);
        const uint32_t action = player::action::load(rdram, m);
        const uint16_t timer = player::action_state::load(rdram, m);
        const int16_t pending = load_s16(rdram, rec::global::dialog_id);
        original[fn::func_802A4960](rdram, ctx);
        ++calls_;
        const uint32_t result = uint32_t(gpr(ctx, reg::v0));
        const int16_t now_step = load_s16(rdram, o + step_at);
        const uint32_t now_action = player::action::load(rdram, m);
        const uint16_t now_timer = player::action_state::load(rdram, m);
        if (args[0] != conversation_argument || args[1] != 2 || args[2] != uint32_t(dialog_number)) {
            fail("talk: the conversation ran with %u %u %u, not %u 2 %d", args[0], args[1], args[2],
                 conversation_argument, dialog_number);
        }
        if (step != 4 && result != 0) fail("talk: step %d gave %u, not 0", step, result);
        if (calls_ == 1) note("talk: Pelbo is in action 0x%08X before the conversation", action);
        auto saw = [&](size_t i) {
            if (steps_seen_[i] == 0) {
                steps_seen_[i] = calls_;
                note("talk: call %u: the conversation step %d -> %d (Pelbo 0x%08X timer %u)", calls_, step, now_step,
                     now_action, now_timer);
            }
        };
        switch (step) {
        case 0:
            if (!may_start(action)) {
                if (now_step != 0) fail("talk: the conversation began with Pelbo in action 0x%08X", action);
                break;
            }
            if (now_step != 1 || now_action != with_object || player::action_argument::load(rdram, m) !=
                                                                  conversation_argument ||
                player::used_object::load(rdram, m) != o || now_timer != 0) {
                fail("talk: step 0 with Pelbo standing left step %d, Pelbo in 0x%08X argument %u with object 0x%08X "
                     "timer %u, not step 1 in 0x%08X argument %u with 0x%08X",
                     now_step, now_action, player::action_argument::load(rdram, m), player::used_object::load(rdram, m),
                     now_timer, with_object, conversation_argument, o);
            }
            saw(0);
            break;
        case 1: {
            const bool waiting = action == with_object && timer == wait_at;
            if (now_step != (waiting ? 2 : 1)) {
                fail("talk: step 1 with Pelbo in 0x%08X timer %u went to step %d", action, timer, now_step);
            }
            if (waiting) saw(1);
            break;
        }
        case 2:
            if (now_step != 3 || (pending == -1 && load_s16(rdram, rec::global::dialog_id) != dialog_number)) {
                fail("talk: step 2 went to step %d with the dialog %d pending, not step 3 with %d", now_step,
                     load_s16(rdram, rec::global::dialog_id), dialog_number);
            }
            saw(2);
            break;
        case 3:
            if (pending != -1) {
                if (now_step != 3 || now_timer != timer) {
                    fail("talk: step 3 with the dialog %d pending went to step %d, Pelbo's timer %u -> %u", pending,
                         now_step, timer, now_timer);
                }
                break;
            }
            if (now_step != 4 || load_s16(rdram, o + answer_at) != 3 || timer != wait_at || now_timer != wait_at + 1) {
                fail("talk: step 3 with no dialog pending went to step %d with the answer %d, Pelbo's timer %u -> %u; "
                     "not step 4, 3, %u -> %u",
                     now_step, load_s16(rdram, o + answer_at), timer, now_timer, wait_at, wait_at + 1);
            }
            saw(3);
            break;
        case 4:
            if (action == with_object) {
                if (now_step != 4) fail("talk: step 4 with Pelbo still in the sequence went to step %d", now_step);
                break;
            }
            if (now_step != 0 || result != 3) {
                fail("talk: step 4 with Pelbo in 0x%08X went to step %d with the answer %u, not step 0 with 3", action,
                     now_step, result);
            }
            talker_ = o;
            saw(4);
            break;
        default:
            fail("talk: the conversation is in step %d", step);
        }
    }

    // Pelbo's step of the sequence with the object.
    void sequence(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t m = uint32_t(gpr(ctx, reg::a0));
        const uint16_t timer = player::action_state::load(rdram, m);
        const int16_t value = player::action_timer_s16::load(rdram, m);
        const int16_t facing = player::facing_yaw::load(rdram, m);
        original[fn::func_80257748](rdram, ctx);
        if (player::action_argument::load(rdram, m) != conversation_argument) return;
        const uint16_t now_timer = player::action_state::load(rdram, m);
        const int16_t now_value = player::action_timer_s16::load(rdram, m);
        const int16_t now_facing = player::facing_yaw::load(rdram, m);
        const int32_t step = timer < wait_at ? -value_step : timer > wait_at && timer <= 16 ? value_step : 0;
        if (now_value != int16_t(value + step)) {
            fail("talk: Pelbo's sequence at timer %u took its value from %d to %d, not by %d", timer, value, now_value,
                 step);
        }
        if (timer < wait_at) {
            const int32_t turned = int16_t(uint16_t(now_facing - facing));
            if (std::abs(turned) > turn_limit) fail("talk: Pelbo turned by %d in a frame, more than %d", turned, turn_limit);
            if (turned != 0) ++turns_;
        } else if (now_facing != facing) {
            fail("talk: Pelbo turned at timer %u (from %d to %d)", timer, facing, now_facing);
        }
        if (timer == stand_at) {
            if (player::action::load(rdram, m) != idle) {
                fail("talk: Pelbo's sequence at timer %u entered 0x%08X, not standing", timer,
                     player::action::load(rdram, m));
            }
        } else if (now_timer != (timer == wait_at ? wait_at : timer + 1)) {
            fail("talk: Pelbo's sequence timer went from %u to %u", timer, now_timer);
        }
    }

    // The camera's update.
    void camera(uint8_t* rdram, velkor_context* ctx) {
        const uint32_t cam = uint32_t(gpr(ctx, reg::a0));
        const uint32_t pad = load_u32(rdram, rec::global::main_controller);
        const uint16_t pressed = load_u16(rdram, pad + 0x12);
        const uint16_t modes = load_u16(rdram, rec::global::camera_alt_modes);
        const bool scripted = load_u8(rdram, cam + 0x30) != 0;
        original[fn::func_802868F8](rdram, ctx);
        if (scripted) return;
        const uint16_t now_modes = load_u16(rdram, rec::global::camera_alt_modes);
        const int16_t shown = load_s16(rdram, indicator) & 7;
        const bool r_pressed = (pressed & button_r) != 0;
        if ((modes & second_request) != 0) {
            // The update first sets the indicator by the table in use, then R toggles the table.
            const uint16_t want = r_pressed ? modes ^ alternative : modes;
            if ((now_modes & alternative) != (want & alternative)) {
                fail("talk: the camera's alternative modes went from 0x%04X to 0x%04X with R %s", modes, now_modes,
                     r_pressed ? "newly pressed" : "not newly pressed");
            }
            const int16_t icon = (modes & alternative) != 0 ? 1 : 2;
            if (shown != icon) {
                fail("talk: the indicator shows %d with the alternative modes 0x%04X, not %d", shown, modes, icon);
            }
            if (r_pressed) ++r_toggles_;
        }
    }

private:
    struct Record {
        uint32_t pass;
        int16_t dialog;
        uint8_t state;
    };
    std::vector<Record> record_;
    uint32_t a_pass_ = 0, a_takes_ = 0;
    int16_t a_dialog_ = 0;
    uint8_t a_state_ = 0;
    uint32_t talker_ = 0;
    bool marked_ = false;
    uint32_t calls_ = 0, last_action_ = 0, stood_again_ = 0, turns_ = 0, r_toggles_ = 0;
    uint32_t steps_seen_[5] = {};
};

template <void (TalkChecks::*step)(uint8_t*, velkor_context*)>
void hooked(uint8_t* rdram, velkor_context* ctx) {
    (checks->*step)(rdram, ctx);
}

void hook(fn::Id id, velkor_func_t* with) {
    original[id] = callee_slots[id];
    callee_slots[id] = with;
}

std::unique_ptr<SceneChecks> start(const std::filesystem::path&) {
    auto made = std::make_unique<TalkChecks>();
    checks = made.get();
    made->box_.install();
    hook(fn::func_802A4960, hooked<&TalkChecks::talk>);
    hook(fn::func_80257748, hooked<&TalkChecks::sequence>);
    hook(fn::func_802868F8, hooked<&TalkChecks::camera>);
    return made;
}

} // namespace

const SceneEntry& talk_scene() {
    static const SceneEntry entry{"talk", image, fn::func_8029D690, start};
    return entry;
}

} // namespace gvda::boot
