// The mod UI exports called through the base export table over a headless UI: handles,
// argument conventions, the fatal checks, and the delivery of queued callbacks to mod code
// through the game-frame hook.
#include "ui_fixture.h"
#include "ui_modapi_fixture.h"
#include "threads_within_hang_bound.h"

#include "velkorui/inputs.h"
#include "api/mod_arguments.h"
#include "core/context_record.h"
#include "velkorui/mod_ui_api.h"

#include "velkor/os_replacements.h"

#include <docui/element.h>
#include <docui/input.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace velkorui::test {
namespace {

// As a parent argument this makes an element without a parent. The misuse cases also pass it as an
// id that names no element.
constexpr uint32_t kNone = 0xFFFFFFFF;
// The 32-bit form of -2, the parent argument that stands for the context's root element.
constexpr uint32_t kRoot = 0xFFFFFFFE;
// Scratch addresses for strings and pointer arrays. They lie below kHeapStart, so heap blocks
// handed out during a test don't overlap them.
constexpr uint32_t kText = 0x80003000;
constexpr uint32_t kArray = 0x80004100;
// A code address, not data. Only ui_modapi_delivery puts a function there; the other tests just
// hand the number to the register export.
constexpr uint32_t kCallback = 0x80400000;
using docui::PropertyId;

// Gives each test a new context, already open on the test's own thread, and game memory to call
// the exports with. Tests act through mem_ as a mod would and then check the result on the host
// side through element() and style().
class ui_modapi : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The queue is not part of the fixture object, so records left by an earlier test could
        // still be waiting. Emptying it first lets tests count queued records from zero.
        QueuedCallback stale;
        while (take_queued_element_callback(stale)) {
        }
        context_ = mem_.call32("velkorui_create_context", {});
        mem_.call("velkorui_open_context", {context_});
    }
    void TearDown() override {
        // Some tests close the context themselves, so this only tries to close it. It has to come
        // before the base class takes the UI down.
        try_close_current_context();
        UiFixture::TearDown();
    }
    uint32_t create_element(uint32_t parent = kRoot) { return mem_.call32("velkorui_create_element", {context_, parent}); }
    uint32_t create_style() { return mem_.call32("velkorui_create_style", {context_}); }
    // Looks the id up directly, without an export. The id carries no context of its own, so call
    // this while the context is open; a test that has closed it reopens it around the lookup.
    static Element* element(uint32_t id) { return ResourceId{id}.get_element(); }
    static Style* style(uint32_t id) { return ResourceId{id}.get(); }
    // Float results come back in f0, so the value returned by call(), which is v0, says nothing
    // about them. Read this straight after the call.
    float float_result() { return velkor::get_f32(&mem_.ctx(), velkor::reg::f0); }
    /// Allocates every block the mod heap has left.
    void fill_heap() {
        // Takes blocks of one size until that fails, then halves the size, from 1 GiB down to 16
        // bytes. The first size exceeds the whole RDRAM and fails at once. When the loop ends, a
        // request for 16 bytes has just failed. Nothing is freed, so a test does this last or
        // expects no further allocation.
        for (uint32_t size = 1u << 30; size >= 16; size /= 2) {
            while (velkor::alloc(mem_.rdram(), size) != nullptr) {
            }
        }
    }

    // Built together with the fixture object, before SetUp runs, so the exports are registered and
    // the heap is ready for SetUp's first call. It is released only after TearDown.
    ModMemory mem_;
    uint32_t context_ = kNone;
};

// Passes when both threads finish in time. Two locks taken in opposite orders would leave each
// thread waiting for the other, and the many rounds make that overlap likely.
TEST_F(ui_modapi, TwoThreadsMakingAndDestroyingTexturesInOneOpenContextBothFinish) {
    // Each thread makes and destroys textures with the context open, as mod code does: the
    // registry of texture ids is taken inside the open context, never the other way round.
    try_close_current_context();
    constexpr uint32_t kPixels = 0x80010000;
    // One pixel of four 0xFF bytes. Both threads only read it, so they can share it.
    for (uint32_t i = 0; i < 4; i++) velkor::store_u8(mem_.rdram(), kPixels + i, 0xFF);
    const auto body = [this] {
        // Arguments and results travel in the registers, so each thread needs its own context;
        // sharing mem_'s would let one thread overwrite the other's texture id.
        velkor_context ctx{};
        velkor::init_context(&ctx);
        for (int i = 0; i < 20000; i++) {
            mem_.call_with(ctx, "velkorui_open_context", {context_});
            const uint32_t texture = uint32_t(mem_.call_with(ctx, "velkorui_create_texture_rgba32", {kPixels, 1, 1}));
            mem_.call_with(ctx, "velkorui_destroy_texture", {texture});
            mem_.call_with(ctx, "velkorui_close_context", {context_});
        }
    };
    velkor::test::run_threads_within_hang_bound({body, body}, "making and destroying textures");
    // Puts back the open context that SetUp left, now that the worker threads are done with it.
    mem_.call("velkorui_open_context", {context_});
}

TEST_F(ui_modapi, ContextRootLeavesMinusTwoAndIdsReadBackUnchanged) {
    // The full 64-bit v0 is compared: kRoot sign-extended, since a 32-bit result with bit 31 set
    // fills the upper half with ones.
    EXPECT_EQ(mem_.call("velkorui_context_root", {}), 0xFFFFFFFFFFFFFFFEull);
    const uint64_t id = mem_.call("velkorui_create_element", {context_, kRoot});
    // Shifting by 31 checks bits 31 to 63 together, so this also shows that the upper half is
    // zero.
    EXPECT_EQ(id >> 31, 0u) << "an element id has bit 31 clear, so its sign extension adds nothing";
    EXPECT_NE(element(uint32_t(id)), nullptr);
}

TEST_F(ui_modapi, FloatArgumentsAreTheirRegistersBitsAndUnitsFollow) {
    const uint32_t id = create_element();
    // The word 1 is read as the bits of a float, which is 2^-149, the smallest denormal. An export
    // that converted the integer would store 1.0, whose bits are 0x3F800000. The last argument is
    // the unit: 0 gives Px here and 2 gives Percent below.
    mem_.call("velkorui_set_width", {id, 1, 0});
    const docui::Property& width = style(id)->get_properties().at(PropertyId::Width);
    EXPECT_EQ(width.value.Get<float>(), std::numeric_limits<float>::denorm_min()) << "the integer 1 is no 1.0";
    EXPECT_EQ(width.unit, docui::Unit::Px);
    mem_.call("velkorui_set_height", {id, ModMemory::bits(50.0f), 2});
    const docui::Property& height = style(id)->get_properties().at(PropertyId::Height);
    EXPECT_EQ(height.value.Get<float>(), 50.0f);
    EXPECT_EQ(height.unit, docui::Unit::Percent);
    mem_.call("velkorui_set_opacity", {id, ModMemory::bits(0.25f)});
    EXPECT_EQ(style(id)->get_properties().at(PropertyId::Opacity).value.Get<float>(), 0.25f);
}

TEST_F(ui_modapi, SliderTakesItsMinimumFromA3AndTheRestFromTheStack) {
    const float stack[] = {3.0f, 1.5f, 2.9f}; // maximum, step, initial value
    // The first four arguments go in a0 to a3, and their 16 bytes of stack stay reserved. The
    // fifth to seventh are therefore read from sp + 16, + 20 and + 24, here 0x80100010, 0x80100014
    // and 0x80100018. They must be stored before the call.
    for (int i = 0; i < 3; i++) velkor::store_u32(mem_.rdram(), kStackTop + 16 + 4 * i, ModMemory::bits(stack[i]));
    const uint32_t id = mem_.call32("velkorui_create_slider", {context_, kRoot, 0, ModMemory::bits(-1.5f)});
    ASSERT_EQ(element(id)->get_type_name(), "Slider");
    mem_.call("velkorui_get_input_value_float", {id});
    // With a minimum of -1.5 and a step of 1.5 the slider can hold -1.5, 0, 1.5 and 3, and 3 is
    // the nearest to 2.9.
    EXPECT_EQ(float_result(), 3.0f) << "2.9 snapped to the step 1.5";
    // Each key moves by the step, held between the minimum and the maximum.
    const std::pair<NavDirection, float> keys[] = {{NavDirection::Right, 3.0f}, {NavDirection::Left, 1.5f},
                                                   {NavDirection::Left, 0.0f},  {NavDirection::Left, -1.5f},
                                                   {NavDirection::Left, -1.5f}};
    // The first Right starts at the maximum and must stay at 3. Three Lefts then walk down to
    // -1.5, and the fourth shows that the minimum holds as well.
    for (const auto& [direction, expected] : keys) {
        element(id)->dispatch_event({EventType::Navigate, EventNavigate{direction}});
        mem_.call("velkorui_get_input_value_float", {id});
        EXPECT_EQ(float_result(), expected);
    }
}

TEST_F(ui_modapi, ColoursAreReadByteByByteAtAnyAddress) {
    const uint32_t id = create_element();
    for (uint32_t address : {0x80002000u, 0x80002001u, 0x80002003u}) {
        // The bytes depend on the address, so a colour left over from the previous pass can't
        // match. At 0x80002001 the remainder is 1 and the bytes are 11, 21, 31 and 41.
        for (uint32_t i = 0; i < 4; i++) velkor::store_u8(mem_.rdram(), address + i, uint8_t(10 * (i + 1) + address % 4));
        mem_.call("velkorui_set_background_color", {id, address});
        const auto c = style(id)->get_properties().at(PropertyId::BackgroundColor).value.Get<docui::Colourb>();
        const uint8_t k = address % 4;
        EXPECT_EQ(c, (docui::Colourb{uint8_t(10 + k), uint8_t(20 + k), uint8_t(30 + k), uint8_t(40 + k)}))
            << std::hex << address;
    }
}

TEST_F(ui_modapi, InputTextComesBackAsACopyInTheModHeapAndAFullHeapGivesZero) {
    const uint32_t id = mem_.call32("velkorui_create_textinput", {context_, kRoot});
    mem_.put_string(kText, "typed text");
    mem_.call("velkorui_set_input_text", {id, kText});
    const uint64_t v0 = mem_.call("velkorui_get_input_text", {id});
    // Heap addresses have bit 31 set, so as a sign-extended register value the upper half is all
    // ones.
    EXPECT_EQ(v0 >> 32, 0xFFFFFFFFu);
    const uint32_t copy = uint32_t(v0);
    // An address inside the heap shows that the result is a new block and not the string the test
    // placed at kText.
    EXPECT_GE(copy, kHeapStart);
    EXPECT_EQ(mem_.get_string(copy), "typed text");

    const uint32_t password = mem_.call32("velkorui_create_passwordinput", {context_, kRoot});
    EXPECT_EQ(element(password)->get_rml_element()->GetAttribute<std::string>("type", ""), "password");

    // With no room for the copy the export returns a null address and the process goes on, unlike
    // the misuse cases, which end it.
    fill_heap();
    EXPECT_EQ(mem_.call("velkorui_get_input_text", {id}), 0u);
}

TEST_F(ui_modapi, StringsEndAtTheirNulOrAfterOneMebibyte) {
    const uint32_t id = mem_.call32("velkorui_create_textinput", {context_, kRoot});
    const std::string long_text(mod_api::kMaxStringBytes + 10, 'a');
    // put_string ends the long text with a NUL too, so it is the cap that cuts it, ten bytes
    // early, and not a missing terminator. The empty text must come back as an empty string in a
    // block of its own, not as address 0.
    for (const std::string& text : {std::string(), std::string("abc"), long_text}) {
        mem_.put_string(0x80200000, text);
        mem_.call("velkorui_set_input_text", {id, 0x80200000});
        const std::string copy = mem_.get_string(mem_.call32("velkorui_get_input_text", {id}));
        EXPECT_EQ(copy, text.substr(0, mod_api::kMaxStringBytes)) << "a text of " << text.size() << " bytes";
    }
}

TEST_F(ui_modapi, LabelRadioHasOneOptionPerStringAndCountZeroMakesAnEmptyGroup) {
    mem_.put_string(0x80004000, "Low");
    mem_.put_string(0x80004010, "High");
    // The array holds 32-bit game addresses of the strings, four bytes apart, not the strings
    // themselves.
    velkor::store_u32(mem_.rdram(), kArray, 0x80004000);
    velkor::store_u32(mem_.rdram(), kArray + 4, 0x80004010);
    // The array address is 0, which is outside game memory. With a count of 0 the call still
    // succeeds, so no string pointer may be read or checked in that case.
    const uint32_t empty = mem_.call32("velkorui_create_labelradio", {context_, kRoot, 0, 0});
    ASSERT_NE(element(empty), nullptr);
    EXPECT_EQ(element(empty)->get_type_name(), "LabelRadio");
    EXPECT_TRUE(element(empty)->get_children().empty());
    const uint32_t two = mem_.call32("velkorui_create_labelradio", {context_, kRoot, kArray, 2});
    EXPECT_EQ(element(two)->get_children().size(), 2u);
    mem_.call("velkorui_get_input_value_u32", {two});
    EXPECT_EQ(mem_.ctx().gpr[velkor::reg::v0], 0u) << "the first option is selected";
}

TEST_F(ui_modapi, ParentsMinusTwoIsTheRootMinusOneNoneAndChildrenNestAndGo) {
    Element* root = ContextId{context_}.get_root_element();
    const uint32_t top = create_element(kRoot);
    // The characters &, < and > have meaning in markup. A label made from them must still come out
    // as one element nested under top.
    mem_.put_string(kText, "Label & <more>");
    const uint32_t label = mem_.call32("velkorui_create_label", {context_, top, kText, 1});
    const uint32_t loose = create_element(kNone);
    EXPECT_EQ(element(top)->get_parent(), root);
    // The UI keeps its own parent links beside the document library's node tree, so both are
    // checked.
    EXPECT_EQ(element(top)->get_rml_element()->GetParentNode(), root->get_rml_element());
    EXPECT_EQ(element(label)->get_parent(), element(top));
    EXPECT_EQ(element(loose)->get_parent(), nullptr);
    // The parent comes first and the child second. The root is named by kRoot here too, not by a
    // real id.
    mem_.call("velkorui_destroy_element", {kRoot, top});
    EXPECT_TRUE(root->get_children().empty());
}

TEST_F(ui_modapi, StyleSettersTakeStylesAndElementsAndNavigationNamesTheTarget) {
    // This id names a bare style, not an element. The setters below accept it just as they accept
    // element ids in the other tests.
    const uint32_t s = create_style();
    mem_.call("velkorui_set_flex_grow", {s, ModMemory::bits(2.0f)});
    mem_.call("velkorui_set_display", {s, uint32_t(Display::Flex)});
    EXPECT_EQ(style(s)->get_properties().at(PropertyId::FlexGrow).value.Get<float>(), 2.0f);
    EXPECT_EQ(style(s)->get_display(), Display::Flex);
    const uint32_t a = create_element(), b = create_element();
    mem_.call("velkorui_set_nav", {a, uint32_t(NavDirection::Down), b});
    // Navigation is stored as a selector string, "#" followed by the target's document id, not as
    // the numeric id the mod passed.
    EXPECT_EQ(style(a)->get_properties().at(PropertyId::NavDown).value.Get<std::string>(), "#" + element(b)->get_id());
}

// Fatal misuse: each case's export, arguments and message.
struct Misuse {
    // Used only in the trace, to tell apart cases that share an export.
    const char* what;
    const char* export_name;
    std::vector<uint32_t> args; // kContext, kStyle, kElement and kChild stand for the ids made in the test
    std::string message;
    const char* function = nullptr; // the export when null
};

// Placeholders, because the table is written before the real ids exist; the loop swaps them in.
// Element ids have bit 31 clear, so one can't be mistaken for a placeholder by a later
// replacement.
constexpr uint32_t kContext = 0xAAAA0000, kStyle = 0xAAAA0001, kElement = 0xAAAA0002, kChild = 0xAAAA0003;

using ui_modapi_death = ui_modapi;

TEST_F(ui_modapi_death, MisuseEndsTheProcessWithItsMessage) {
    const std::string set_text = "attempted to set text of non-element or element not found in context";
    const std::string get_value = "attempted to get value of non-element or element not found in context";
    const std::string set_value = "attempted to set value of non-element or element not found in context";
    const std::string nav = "attempted to set navigation on non-element or element not found in context";
    const std::string outside = " was given an address outside game memory";
    // RDRAM covers 0x80000000 to 0x9FFFFFFF, and the address cases cross one of its ends. A colour
    // at 0x9FFFFFFE needs two bytes too many, and a 17-byte file at 0x9FFFFFF0 needs one. A 65536
    // x 16384 texture would take 2^32 bytes, which is 0 in 32 bits, so it must be refused by its
    // size before any address check could pass it.
    const Misuse cases[] = {
        {"style parent", "velkorui_destroy_element", {kStyle, kChild},
         "attempted to remove child from non-element or element not found in context"},
        {"wrong parent", "velkorui_destroy_element", {kElement, kChild}, "attempted to remove child from wrong parent"},
        {"style parent", "velkorui_create_element", {kContext, kStyle}, "attempted to create an element under a non-element parent"},
        {"style", "velkorui_set_text", {kStyle, kText}, set_text},
        {"none", "velkorui_set_text", {kNone, kText}, set_text},
        {"style", "velkorui_get_input_value_u32", {kStyle}, get_value},
        {"style", "velkorui_get_input_value_float", {kStyle}, get_value},
        {"style", "velkorui_get_input_text", {kStyle},
         "attempted to get input text of non-element or element not found in context"},
        {"style", "velkorui_set_input_value_u32", {kStyle, 1}, set_value},
        {"style", "velkorui_set_input_value_float", {kStyle, 0}, set_value},
        {"style", "velkorui_set_input_text", {kStyle, kText},
         "attempted to set input text of non-element or element not found in context"},
        {"style", "velkorui_register_callback", {kStyle, kCallback, 0},
         "attempted to register callback on non-element or element not found in context"},
        {"style", "velkorui_set_nav_auto", {kStyle, 0}, nav},
        {"style", "velkorui_set_nav_none", {kStyle, 0}, nav},
        {"style", "velkorui_set_nav", {kStyle, 0, kElement}, nav},
        {"style target", "velkorui_set_nav", {kElement, 0, kStyle},
         "attempted to set element navigation to non-element or target element not found in context"},
        {"direction 4", "velkorui_set_nav_auto", {kElement, 4},
         "velkorui_set_nav_auto was given a navigation direction other than 0 to 3"},
        {"style", "velkorui_set_imageview_texture", {kStyle, 0}, "attempted to set texture of non-element"},
        {"none", "velkorui_set_imageview_texture", {kNone, 0}, "attempted to set texture of non-element"},
        {"string below RDRAM", "velkorui_set_text", {kElement, 0x7FFFFFF0}, "velkorui_set_text" + outside},
        {"string without NUL", "velkorui_create_label", {kContext, kRoot, 0x9FFFFFF0, 0}, "velkorui_create_label" + outside},
        {"colour across the end", "velkorui_set_color", {kElement, 0x9FFFFFFE}, "velkorui_set_color" + outside},
        {"count 0xFFFFFFFF", "velkorui_create_labelradio", {kContext, kRoot, kArray, 0xFFFFFFFF},
         "velkorui_create_labelradio" + outside},
        {"65536 x 16384", "velkorui_create_texture_rgba32", {0x80005000, 65536, 16384},
         "texture size 65536 x 16384 is too large"},
        {"pixels past the end", "velkorui_create_texture_rgba32", {0x9FFFFFF0, 16384, 16384},
         "velkorui_create_texture_rgba32" + outside},
        {"file past the end", "velkorui_create_texture_image_bytes", {0x9FFFFFF0, 17},
         "velkorui_create_texture_image_bytes" + outside},
    };
    // Fills the last 16 bytes of RDRAM, so the string that starts there reaches the end of memory
    // without meeting a NUL.
    for (uint32_t i = 0; i < 16; i++) velkor::store_u8(mem_.rdram(), 0x9FFFFFF0 + i, 'x');
    mem_.put_string(kText, "text");
    // The child hangs under other, not under parent. That makes the pair kElement and kChild the
    // wrong-parent case, although both are valid elements.
    const uint32_t s = create_style(), parent = create_element(), other = create_element();
    const uint32_t child = create_element(other);
    for (const Misuse& misuse : cases) {
        SCOPED_TRACE(std::string(misuse.export_name) + ", " + misuse.what);
        std::vector<uint32_t> args = misuse.args;
        std::replace(args.begin(), args.end(), kStyle, s);
        std::replace(args.begin(), args.end(), kElement, parent);
        std::replace(args.begin(), args.end(), kChild, child);
        std::replace(args.begin(), args.end(), kContext, context_);
        // Looked up in the test process, so an export that isn't registered fails here by name and
        // not as a puzzling death-test mismatch.
        velkor_func_t* function = velkor::overlays::get_base_export(misuse.export_name);
        ASSERT_NE(function, nullptr);
        // Loads the registers as ModMemory::call does. It runs only in the death test's child
        // process, so the ids, the open context and the registers stay intact for the next case.
        auto run = [&] {
            int n = velkor::reg::a0;
            for (uint32_t value : args) mem_.ctx().gpr[n++] = velkor::sign_extend(value);
            function(mem_.rdram(), &mem_.ctx());
        };
        // The process must exit with code 1, and the mod message must come before the exit line
        // that names the function. The comma after the name matters: without it velkorui_set_nav
        // would also match velkorui_set_nav_auto.
        EXPECT_EXIT(run(), testing::ExitedWithCode(1),
                    literal("box: Fatal error in mod - " + misuse.message) + ".*" +
                        literal(std::string("Exiting with exit status '1'. Function ") +
                                (misuse.function ? misuse.function : misuse.export_name) + ","));
    }
}

TEST_F(ui_modapi_death, CallbacksAndNavigationNeedAnOpenContext) {
    const uint32_t id = create_element();
    // The id is still a valid element, so the messages below come from the missing open context
    // and not from a bad id.
    mem_.call("velkorui_close_context", {context_});
    EXPECT_EXIT(mem_.call("velkorui_register_callback", {id, kCallback, 0}), testing::ExitedWithCode(1),
                literal("box: Fatal error in mod - attempted to register callback with no active context"));
    EXPECT_EXIT(mem_.call("velkorui_set_nav_none", {id, 0}), testing::ExitedWithCode(1),
                literal("box: Fatal error in mod - attempted to set element navigation with no active context"));
}

TEST_F(ui_modapi_death, SliderStackWordsMustLieInGameMemory) {
    // The stack arguments start at sp + 16, which is 0xA0000000 here, the first address past
    // RDRAM. The four register arguments are valid, so only the stack read can fail.
    mem_.ctx().gpr[velkor::reg::sp] = velkor::sign_extend(0x9FFFFFF0);
    EXPECT_EXIT(mem_.call("velkorui_create_slider", {context_, kRoot, 0, 0}), testing::ExitedWithCode(1),
                literal("box: Fatal error in mod - velkorui_create_slider was given an address outside game memory"));
}

TEST_F(ui_modapi_death, ATextureDestroyedTwiceEndsTheProcess) {
    const uint32_t id = mem_.call32("velkorui_create_texture_rgba32", {0x80005000, 1, 1});
    // The first destroy runs in the test process and must succeed; only the second runs in the
    // child. Its exit line names release_texture and not the export, unlike the cases in the
    // table.
    mem_.call("velkorui_destroy_texture", {id});
    EXPECT_EXIT(mem_.call("velkorui_destroy_texture", {id}), testing::ExitedWithCode(1),
                literal("box: Fatal error in mod - attempted to destroy texture that doesn't exist!") + ".*" +
                    literal("Function release_texture,"));
}

// Delivery: a host function at a game address stands in for the mod's callback.
struct Delivered {
    // Kept at full register width, so the tests can check the sign extension as well as the value.
    uint64_t a0, a1, a2, sp;
    // A fixed six words are copied for every event, and how many of them have meaning depends on
    // the event type in word 0. Block and text are copied during the call because delivery frees
    // them afterwards.
    uint32_t words[6];
    std::string text;
};
// The callback is a plain function pointer and can't capture the fixture, so what it records has
// to be global.
std::vector<Delivered> g_delivered;
// Run at the end of each recorded call when set. Tests store lambdas that refer to their own
// locals, so it must be cleared before the test's scope is gone for good.
std::function<void()> g_during_callback;

void record_callback(uint8_t* rdram, velkor_context* ctx) {
    Delivered call{ctx->gpr[velkor::reg::a0], ctx->gpr[velkor::reg::a1], ctx->gpr[velkor::reg::a2],
                   ctx->gpr[velkor::reg::sp], {}, {}};
    // a1 points to the event block: the event type in word 0, then that event's data, one word
    // each.
    for (uint32_t i = 0; i < 6; i++) call.words[i] = velkor::load_u32(rdram, ctx->gpr[velkor::reg::a1] + 4 * i);
    // For a text event word 1 is the game address of a NUL-terminated string, which is followed
    // here.
    if (call.words[0] == uint32_t(EventType::Text)) {
        for (uint32_t p = call.words[1]; velkor::load_u8(rdram, p) != 0; p++) call.text.push_back(char(velkor::load_u8(rdram, p)));
    }
    // Recorded before the registers are overwritten and before the hook runs, so the entry shows
    // what delivery passed in.
    g_delivered.push_back(call);
    // Mod code uses the registers as it likes.
    for (int r = 1; r < 32; r++) ctx->gpr[r] = 0x1111111111111111ull * r;
    // Together with the loop above this changes every register except r0, even sp. Delivery can
    // only pass expect_registers_unchanged by saving and restoring the whole set itself.
    for (uint64_t& f : ctx->fpr) f = ~f;
    ctx->hi = ctx->lo = 7;
    if (g_during_callback) g_during_callback();
}

// Adds a host function at kCallback and drives the frame hook. Events are queued first,
// swap_buffers then delivers them on the test's thread, and g_delivered holds the calls in order.
class ui_modapi_delivery : public ui_modapi {
protected:
    void SetUp() override {
        ui_modapi::SetUp();
        velkor::overlays::add_loaded_function(int32_t(kCallback), record_callback);
        g_delivered.clear();
        g_during_callback = nullptr;
        // Gives each register its own value, for example 0x80000020 for r4, so a register restored
        // from the wrong slot shows up. sp is set again afterwards because the callback needs a
        // real stack.
        for (int r = 1; r < 32; r++) mem_.ctx().gpr[r] = velkor::sign_extend(0x80000000u + 8 * r);
        mem_.ctx().gpr[velkor::reg::sp] = velkor::sign_extend(kStackTop);
        for (int f = 0; f < 32; f++) mem_.ctx().fpr[f] = f;
    }
    void TearDown() override {
        // Cleared first, as the stored lambda may refer to locals of the test that has just ended.
        g_during_callback = nullptr;
        ui_modapi::TearDown();
    }
    /// Ends the game frame as the game does; the hook delivers what waits.
    void swap_buffers() {
        mem_.ctx().gpr[velkor::reg::a0] = velkor::sign_extend(0x80200000);
        // The snapshot is taken after a0 is set, so the frame buffer argument must survive the
        // delivery too.
        before_ = mem_.ctx();
        osViSwapBuffer_velkor(mem_.rdram(), &mem_.ctx());
    }
    void expect_registers_unchanged() {
        // Compares the whole array, so v0 and the temporaries must come back as well, not just the
        // registers a callee has to preserve.
        EXPECT_EQ(std::memcmp(mem_.ctx().gpr, before_.gpr, sizeof(before_.gpr)), 0);
        EXPECT_EQ(std::memcmp(mem_.ctx().fpr, before_.fpr, sizeof(before_.fpr)), 0);
        EXPECT_EQ(mem_.ctx().hi, before_.hi);
        EXPECT_EQ(mem_.ctx().lo, before_.lo);
    }
    // Tests compare this figure before and after a swap to see that delivery gave back what it
    // allocated.
    size_t heap_in_use() const { return velkor::get_heap()->allocated; }

    velkor_context before_{};
};

TEST_F(ui_modapi_delivery, AClickReachesTheCallbackOnceWithItsBlockAndUserData) {
    mem_.put_string(kText, "OK");
    const uint32_t button = mem_.call32("velkorui_create_button", {context_, kRoot, kText, 0});
    mem_.call("velkorui_set_position", {button, uint32_t(Position::Absolute)});
    // Left and top of 10 with a size of 100 x 50 put the button's centre at (60, 35), where the
    // mouse clicks below.
    for (const char* setter : {"velkorui_set_left", "velkorui_set_top"}) mem_.call(setter, {button, ModMemory::bits(10), 0});
    mem_.call("velkorui_set_width", {button, ModMemory::bits(100), 0});
    mem_.call("velkorui_set_height", {button, ModMemory::bits(50), 0});
    mem_.call("velkorui_register_callback", {button, kCallback, 0xC0FFEE});
    ContextId{context_}.get_document()->Show(docui::FocusFlag::None);
    // Closed before drawing and input, since those belong to the present side and the mod is done
    // with the context by then.
    mem_.call("velkorui_close_context", {context_});
    draw();

    // The present side.
    docui_context_->ProcessMouseMove(60, 35);
    docui_context_->ProcessMouseButtonDown(docui::kMouseLeft);
    docui_context_->ProcessMouseButtonUp(docui::kMouseLeft);
    // Moving and pressing the mouse can queue other events besides the click, so the test asks
    // only for more than none here and counts the clicks after delivery.
    ASSERT_GT(count_queued_element_callbacks(), 0u);
    const size_t heap_before = heap_in_use();

    swap_buffers();
    EXPECT_EQ(count_queued_element_callbacks(), 0u);
    const auto clicks = std::count_if(g_delivered.begin(), g_delivered.end(),
                                      [](const Delivered& d) { return d.words[0] == uint32_t(EventType::Click); });
    ASSERT_EQ(clicks, 1);
    const Delivered& click = *std::find_if(g_delivered.begin(), g_delivered.end(),
                                           [](const Delivered& d) { return d.words[0] == uint32_t(EventType::Click); });
    EXPECT_EQ(click.a0, velkor::sign_extend(button));
    EXPECT_EQ(click.a2, velkor::sign_extend(0xC0FFEE));
    EXPECT_EQ(click.a1 >> 32, 0xFFFFFFFFu) << "a game address of the mod heap";
    EXPECT_GE(uint32_t(click.a1), kHeapStart);
    // The callback runs 32 bytes below the game's stack pointer, at 0x800FFFE0, and
    // expect_registers_unchanged then checks that sp was put back.
    EXPECT_EQ(click.sp, velkor::sign_extend(kStackTop - 32));
    // The position is in context coordinates. Measured from the button's corner it would be (50,
    // 25).
    EXPECT_EQ(click.words[1], ModMemory::bits(60.0f));
    EXPECT_EQ(click.words[2], ModMemory::bits(35.0f));
    expect_registers_unchanged();
    EXPECT_EQ(heap_in_use(), heap_before) << "blocks are freed after the calls";
}

TEST_F(ui_modapi_delivery, ATextChangeDeliversItsTextAndEachDatumHasItsWords) {
    const uint32_t input = mem_.call32("velkorui_create_textinput", {context_, kRoot});
    mem_.call("velkorui_register_callback", {input, kCallback, 5});
    mem_.call("velkorui_close_context", {context_});
    // Reopened just for the lookup. The events below are raised with the context closed, as the
    // present side would raise them.
    ContextId{context_}.open();
    docui::Element* rml = element(input)->get_rml_element();
    ContextId{context_}.close();
    // The attribute is set before the event is sent, because the text delivered is the input's
    // value at that moment.
    rml->SetAttribute("value", std::string("typed"));
    rml->DispatchEvent("change", {});
    const size_t heap_before = heap_in_use();
    swap_buffers();
    ASSERT_EQ(g_delivered.size(), 1u);
    EXPECT_EQ(g_delivered[0].words[0], uint32_t(EventType::Text));
    EXPECT_EQ(g_delivered[0].text, "typed");
    EXPECT_EQ(g_delivered[0].a2, 5u);
    expect_registers_unchanged();
    EXPECT_EQ(heap_in_use(), heap_before) << "the block and the text are freed";

    // The other data, straight from records queued on this thread.
    const CallbackRegistration registration{ContextId{context_}, kCallback, 0};
    // Each event is paired with the words its block must start with: the type, then the data. A
    // drag to (1.5, 2.5) that ends gives 5, the two floats as bits, and 3. An update has no data,
    // and its word 1 must read 0.
    const std::pair<Event, std::vector<uint32_t>> cases[] = {
        {{EventType::Focus, EventFocus{true}}, {2, 1}},
        {{EventType::Drag, EventDrag{1.5f, 2.5f, DragPhase::End}}, {5, ModMemory::bits(1.5f), ModMemory::bits(2.5f), 3}},
        {{EventType::Navigate, EventNavigate{NavDirection::Left}}, {8, 3}},
        {{EventType::MouseButton, EventMouseButton{4, 8, MouseButton::Right, true}},
         {9, ModMemory::bits(4), ModMemory::bits(8), 1, 1}},
        {{EventType::MenuAction, EventMenuAction{MenuAction(2)}}, {10, 2}},
        {{EventType::Update, std::monostate{}}, {7, 0}},
    };
    // Drops the text event, so the index into g_delivered matches the index into cases. This
    // relies on records being delivered in the order they were queued.
    g_delivered.clear();
    for (const auto& [event, words] : cases) queue_element_callback(ResourceId{input}, event, registration);
    swap_buffers();
    ASSERT_EQ(g_delivered.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        // Only the expected words are compared; the rest of the six have no meaning for that
        // event.
        EXPECT_TRUE(std::equal(cases[i].second.begin(), cases[i].second.end(), g_delivered[i].words)) << "case " << i;
    }
}

TEST_F(ui_modapi_delivery, AFullHeapSkipsTheRecordWithAWarning) {
    const CallbackRegistration registration{ContextId{context_}, kCallback, 0};
    queue_element_callback(ResourceId{1}, {EventType::Click, EventClick{1, 2}}, registration);
    // A text record needs room for its string as well as its block, so both kinds of allocation
    // are covered by the two records.
    queue_element_callback(ResourceId{1}, {EventType::Text, EventText{"lost"}}, registration);
    // The heap is filled after queueing and before the swap, since the blocks are allocated at
    // delivery.
    fill_heap();
    testing::internal::CaptureStderr();
    swap_buffers();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g_delivered.empty());
    // Skipped records are gone; they don't wait for a later frame with more room.
    EXPECT_EQ(count_queued_element_callbacks(), 0u);
    EXPECT_NE(err.find("[WARN] The mod heap is full"), std::string::npos) << err;
}

TEST_F(ui_modapi_delivery, AtMost65536RecordsWaitAndEachFrameWarnsOnceForItsDrops) {
    const CallbackRegistration registration{ContextId{context_}, kCallback, 0};
    const Event update{EventType::Update, std::monostate{}};
    auto overfill = [&] {
        testing::internal::CaptureStderr();
        // Goes three past the limit. The queue must stay at the limit, and the three drops must
        // give one warning between them.
        for (size_t i = 0; i < kMaxQueuedCallbacks + 3; i++) queue_element_callback(ResourceId{1}, update, registration);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count_queued_element_callbacks(), kMaxQueuedCallbacks);
        size_t warnings = 0;
        for (size_t at = err.find("[WARN]"); at != std::string::npos; at = err.find("[WARN]", at + 1)) warnings++;
        EXPECT_EQ(warnings, 1u) << err;
    };
    overfill();
    swap_buffers();
    EXPECT_EQ(g_delivered.size(), kMaxQueuedCallbacks);
    // The swap began a new frame, so the warning must appear once more. A flag that was set once
    // and not reset would give none here.
    overfill();
}

TEST_F(ui_modapi_delivery, RecordsQueuedByACallbackWaitForTheNextFrame) {
    const CallbackRegistration registration{ContextId{context_}, kCallback, 0};
    const Event update{EventType::Update, std::monostate{}};
    // Each delivery queues another record. If the hook ran until the queue was empty, the swap
    // below would not return.
    g_during_callback = [&] { queue_element_callback(ResourceId{1}, update, registration); };
    queue_element_callback(ResourceId{1}, update, registration);
    swap_buffers();
    EXPECT_EQ(g_delivered.size(), 1u);
    EXPECT_EQ(count_queued_element_callbacks(), 1u);
    // Stops the chain, so the second swap delivers the waiting record and adds no new one.
    g_during_callback = nullptr;
    swap_buffers();
    EXPECT_EQ(g_delivered.size(), 2u);
}

} // namespace
} // namespace velkorui::test
