// The mod UI exports: contexts, elements, text, input values, callbacks, navigation and the style
// setters, each a recompiled-function host call over the calling game thread's context.
#include "velkorui/inputs.h"
#include "mod_arguments.h"

#include "core/context_record.h"
#include "velkorui/basic_elements.h"
#include "velkorui/mod_ui_api.h"
#include "velkorui/ui.h"

#include "velkor/os_replacements.h"
#include "velkor/overlays.h"

#include <cstring>
#include <iterator>

namespace velkorui {

namespace {

using namespace mod_api;
namespace reg = velkor::reg;

// Lets an export report a missing context in its own words; it has to run before the handle is
// resolved, or the general context error would come first.
void require_open_context(const char* function, std::string_view message) {
    if (detail::open_context_record() == nullptr) fatal(function, message);
}

NavDirection direction_argument(const char* function, uint32_t value) {
    // The comparison is unsigned, so a mod passing -1 arrives as 0xFFFFFFFF and is refused too.
    if (value > static_cast<uint32_t>(NavDirection::Left)) {
        fatal(function, std::string(function) + " was given a navigation direction other than 0 to 3");
    }
    return static_cast<NavDirection>(value);
}

// Only wraps the id in a0; nothing is looked up until a method of the ContextId is called.
ContextId context_arg(const velkor_context* ctx) { return ContextId{arg_u32(ctx, reg::a0)}; }

// Creates the element and leaves its id in v0, the handle the mod passes to later calls. Exports
// that must still configure the new element call create_element themselves.
template <typename T, typename... Args>
void create_and_return(velkor_context* ctx, ContextId context, Args&&... args) {
    T* element = context.create_element<T>(std::forward<Args>(args)...);
    return_u32(ctx, element->get_resource_id().slot_map_key);
}

// Messages of the element exports.
constexpr const char* kSetTextMessage = "attempted to set text of non-element or element not found in context";
// Shared by the u32 and float getters, so the message box reads the same for both; the function
// name goes to the exit status call instead.
constexpr const char* kGetValueMessage = "attempted to get value of non-element or element not found in context";
constexpr const char* kGetTextMessage = "attempted to get input text of non-element or element not found in context";
constexpr const char* kSetValueMessage = "attempted to set value of non-element or element not found in context";
constexpr const char* kSetInputTextMessage =
    "attempted to set input text of non-element or element not found in context";
// The three navigation exports check for an open context first and use this text, then
// kNavElementMessage for the element in a0.
constexpr const char* kNavNoContextMessage = "attempted to set element navigation with no active context";
constexpr const char* kNavElementMessage =
    "attempted to set navigation on non-element or element not found in context";

// Contexts.

void velkorui_create_context(uint8_t*, velkor_context* ctx) { return_u32(ctx, create_context().slot_map_key); }
// The exports that take an element or style handle look it up in the context opened here, so a mod
// opens its context before using them.
void velkorui_open_context(uint8_t*, velkor_context* ctx) { context_arg(ctx).open(); }
void velkorui_close_context(uint8_t*, velkor_context* ctx) { context_arg(ctx).close(); }
// Ignores a0 and returns the fixed root id. That id is bound to a context only when used: the open
// one in resolve_resource, or the one named in a0 when it is a creating export's parent.
void velkorui_context_root(uint8_t*, velkor_context* ctx) { return_u32(ctx, kRootResource.slot_map_key); }
void velkorui_show_context(uint8_t*, velkor_context* ctx) { show_context(context_arg(ctx)); }
void velkorui_hide_context(uint8_t*, velkor_context* ctx) { hide_context(context_arg(ctx)); }
void velkorui_set_context_captures_input(uint8_t*, velkor_context* ctx) {
    // Any non-zero word counts as true.
    context_arg(ctx).set_captures_input(arg_u32(ctx, reg::a1) != 0);
}
void velkorui_set_context_captures_mouse(uint8_t*, velkor_context* ctx) {
    context_arg(ctx).set_captures_mouse(arg_u32(ctx, reg::a1) != 0);
}

// Resources and elements.

void velkorui_create_style(uint8_t*, velkor_context* ctx) {
    return_u32(ctx, context_arg(ctx).create_style()->get_resource_id().slot_map_key);
}

void velkorui_create_element(uint8_t*, velkor_context* ctx) {
    const ContextId context = context_arg(ctx);
    // A parent of -1 yields null here, so the element is created without a parent; a style as
    // parent is fatal.
    Element* parent = resolve_parent("velkorui_create_element", context, arg_u32(ctx, reg::a1));
    create_and_return<Element>(ctx, context, parent, 0u, "div");
}

void velkorui_destroy_element(uint8_t*, velkor_context* ctx) {
    const char* name = "velkorui_destroy_element";
    // a0 is the parent and a1 the child to remove. A style or -1 as parent gives null and the
    // message below, while an id that names nothing already ends in resolve_resource.
    Element* parent = resolve_element_or_null(arg_u32(ctx, reg::a0));
    if (parent == nullptr) {
        fatal(name, "attempted to remove child from non-element or element not found in context");
    }
    // The child id is not resolved first; remove_child returning false is what tells that it does
    // not belong to this parent.
    if (!parent->remove_child(ResourceId{arg_u32(ctx, reg::a1)}, true)) {
        fatal(name, "attempted to remove child from wrong parent");
    }
}

void velkorui_create_button(uint8_t* rdram, velkor_context* ctx) {
    const char* name = "velkorui_create_button";
    const ContextId context = context_arg(ctx);
    Element* parent = resolve_parent(name, context, arg_u32(ctx, reg::a1));
    // Read before the button is created, so a bad text address ends the call with no half-made
    // element in the context.
    const std::string text = read_string(name, rdram, arg_u32(ctx, reg::a2));
    create_and_return<Button>(ctx, context, parent, text, static_cast<ButtonStyle>(arg_u32(ctx, reg::a3)), 72u);
}

void velkorui_create_label(uint8_t* rdram, velkor_context* ctx) {
    const char* name = "velkorui_create_label";
    const ContextId context = context_arg(ctx);
    Element* parent = resolve_parent(name, context, arg_u32(ctx, reg::a1));
    // As for a button, the parent and text are settled before the label is created.
    const std::string text = read_string(name, rdram, arg_u32(ctx, reg::a2));
    create_and_return<Label>(ctx, context, parent, text, static_cast<LabelStyle>(arg_u32(ctx, reg::a3)));
}

void velkorui_create_textinput(uint8_t*, velkor_context* ctx) {
    const ContextId context = context_arg(ctx);
    Element* parent = resolve_parent("velkorui_create_textinput", context, arg_u32(ctx, reg::a1));
    // The final flag is the only difference from the password export, which passes false to the
    // same TextInput type.
    create_and_return<TextInput>(ctx, context, parent, true);
}

void velkorui_create_passwordinput(uint8_t*, velkor_context* ctx) {
    const ContextId context = context_arg(ctx);
    Element* parent = resolve_parent("velkorui_create_passwordinput", context, arg_u32(ctx, reg::a1));
    create_and_return<TextInput>(ctx, context, parent, false);
}

void velkorui_create_labelradio(uint8_t* rdram, velkor_context* ctx) {
    const char* name = "velkorui_create_labelradio";
    const ContextId context = context_arg(ctx);
    Element* parent = resolve_parent(name, context, arg_u32(ctx, reg::a1));
    const uint32_t array = arg_u32(ctx, reg::a2);
    const uint32_t count = arg_u32(ctx, reg::a3);
    // Widened to 64 bits before multiplying: a count of 0x40000000 times 4 would be 0 in 32 bits
    // and pass as an empty range. A count of 0 passes with any address and gives a radio without
    // options.
    require_game_memory(name, array, uint64_t{count} * 4);
    // Every string is read before the group exists, so a bad one leaves nothing half made.
    std::vector<std::string> texts;
    // Comes after the range check, so the count is already limited by the size of game memory.
    texts.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        // The array holds one 32-bit game address per option. The words were checked as a whole
        // above; the string each points to is checked by read_string.
        texts.push_back(read_string(name, rdram, velkor::load_u32(rdram, array + 4 * i)));
    }
    // Options are added in array order, so option i of the radio is string i of the mod's array.
    Radio* radio = context.create_element<Radio>(parent);
    for (const std::string& text : texts) radio->add_option(text);
    return_u32(ctx, radio->get_resource_id().slot_map_key);
}

// Takes seven arguments: context, parent, type and minimum in a0 to a3, then maximum, step and
// initial value on the stack at sp + 16, sp + 20 and sp + 24.
void velkorui_create_slider(uint8_t* rdram, velkor_context* ctx) {
    const char* name = "velkorui_create_slider";
    const ContextId context = context_arg(ctx);
    const auto type = static_cast<SliderType>(arg_u32(ctx, reg::a2));
    // The minimum is a float that travels in an integer register, so its bits are reinterpreted
    // rather than converted.
    const float min_value = arg_f32(ctx, reg::a3);
    float stack[3];
    for (int i = 0; i < 3; i++) {
        const uint32_t word = stack_word(name, rdram, ctx, i);
        // The stack words are floats as well and are copied bit for bit.
        std::memcpy(&stack[i], &word, sizeof(word));
    }
    Element* parent = resolve_parent(name, context, arg_u32(ctx, reg::a1));
    Slider* slider = context.create_element<Slider>(parent, type);
    // Limits and step go in before the value, so the value is set on a slider whose range is
    // already final.
    slider->set_min_value(min_value);
    slider->set_max_value(stack[0]);
    slider->set_step_value(stack[1]);
    slider->set_value(stack[2]);
    return_u32(ctx, slider->get_resource_id().slot_map_key);
}

// Text, input values, callbacks and navigation.

void velkorui_set_text(uint8_t* rdram, velkor_context* ctx) {
    const char* name = "velkorui_set_text";
    // The element is resolved before the string is read, so when both arguments are bad the
    // element error is the one shown.
    Element* element = resolve_element(name, arg_u32(ctx, reg::a0), kSetTextMessage);
    element->set_text(read_string(name, rdram, arg_u32(ctx, reg::a1)));
}

void velkorui_get_input_value_u32(uint8_t*, velkor_context* ctx) {
    Element* element = resolve_element("velkorui_get_input_value_u32", arg_u32(ctx, reg::a0), kGetValueMessage);
    // return_u32 sign-extends, so 0x80000000 fills the upper half of the 64-bit register with
    // ones; the low 32 bits are the value itself.
    return_u32(ctx, element->get_input_value_u32());
}

void velkorui_get_input_value_float(uint8_t*, velkor_context* ctx) {
    Element* element = resolve_element("velkorui_get_input_value_float", arg_u32(ctx, reg::a0), kGetValueMessage);
    // A float result goes to f0, where o32 code expects it, and v0 is left as it was.
    velkor::set_f32(ctx, reg::f0, element->get_input_value_float());
}

void velkorui_get_input_text(uint8_t* rdram, velkor_context* ctx) {
    Element* element = resolve_element("velkorui_get_input_text", arg_u32(ctx, reg::a0), kGetTextMessage);
    // Each call makes a new NUL-terminated block in the mod heap, one byte long for empty text,
    // and this export keeps no record of it. The mod gets 0 when the heap has no room, so it must
    // test the address before reading.
    return_u32(ctx, copy_to_mod_heap(rdram, element->get_input_text()));
}

void velkorui_set_input_value_u32(uint8_t*, velkor_context* ctx) {
    Element* element = resolve_element("velkorui_set_input_value_u32", arg_u32(ctx, reg::a0), kSetValueMessage);
    // Passed on as an unsigned integer; the float export below builds its ElementValue from a
    // float instead.
    element->set_input_value(ElementValue{arg_u32(ctx, reg::a1)});
}

void velkorui_set_input_value_float(uint8_t*, velkor_context* ctx) {
    Element* element = resolve_element("velkorui_set_input_value_float", arg_u32(ctx, reg::a0), kSetValueMessage);
    // The float comes in a1 because o32 passes it in an integer register when the first argument
    // is an integer.
    element->set_input_value(ElementValue{arg_f32(ctx, reg::a1)});
}

void velkorui_set_input_text(uint8_t* rdram, velkor_context* ctx) {
    const char* name = "velkorui_set_input_text";
    Element* element = resolve_element(name, arg_u32(ctx, reg::a0), kSetInputTextMessage);
    // Text beyond kMaxStringBytes is cut by read_string rather than refused.
    element->set_input_text(read_string(name, rdram, arg_u32(ctx, reg::a1)));
}

void velkorui_register_callback(uint8_t*, velkor_context* ctx) {
    const char* name = "velkorui_register_callback";
    // Must come before get_current_context below, which needs an open context to return.
    require_open_context(name, "attempted to register callback with no active context");
    Element* element = resolve_element(name, arg_u32(ctx, reg::a0),
                                       "attempted to register callback on non-element or element not found in context");
    // The element is given the context along with a1 and a2, which are handed on as plain 32-bit
    // words.
    element->register_callback(get_current_context(), arg_u32(ctx, reg::a1), arg_u32(ctx, reg::a2));
}

void velkorui_set_nav_auto(uint8_t*, velkor_context* ctx) {
    const char* name = "velkorui_set_nav_auto";
    // The checks run in a fixed order, context, element, then direction, so the first thing wrong
    // decides the message.
    require_open_context(name, kNavNoContextMessage);
    Element* element = resolve_element(name, arg_u32(ctx, reg::a0), kNavElementMessage);
    element->set_nav_auto(direction_argument(name, arg_u32(ctx, reg::a1)));
}

void velkorui_set_nav_none(uint8_t*, velkor_context* ctx) {
    const char* name = "velkorui_set_nav_none";
    require_open_context(name, kNavNoContextMessage);
    Element* element = resolve_element(name, arg_u32(ctx, reg::a0), kNavElementMessage);
    // The direction is validated while the argument is evaluated, so set_nav_none is not entered
    // with a value outside 0 to 3.
    element->set_nav_none(direction_argument(name, arg_u32(ctx, reg::a1)));
}

void velkorui_set_nav(uint8_t*, velkor_context* ctx) {
    const char* name = "velkorui_set_nav";
    require_open_context(name, kNavNoContextMessage);
    Element* element = resolve_element(name, arg_u32(ctx, reg::a0), kNavElementMessage);
    const NavDirection direction = direction_argument(name, arg_u32(ctx, reg::a1));
    // The target must be a real element: -1 is fatal here, and a mod that wants no neighbour calls
    // velkorui_set_nav_none. The root id is accepted.
    Element* target = resolve_element(
        name, arg_u32(ctx, reg::a2),
        "attempted to set element navigation to non-element or target element not found in context");
    element->set_nav(direction, target);
}

// Style setters, by argument shape.

template <void (Style::*Setter)(float, Unit)> void length_setter(uint8_t*, velkor_context* ctx) {
    // Setters resolve with resolve_resource, so a0 may name a shared style as well as an element.
    // The length follows as float bits in a1 and its unit in a2.
    Style* style = resolve_resource(arg_u32(ctx, reg::a0));
    (style->*Setter)(arg_f32(ctx, reg::a1), static_cast<Unit>(arg_u32(ctx, reg::a2)));
}

// The setter takes no value, so a0 is the only register read.
template <void (Style::*Setter)()> void auto_setter(uint8_t*, velkor_context* ctx) {
    (resolve_resource(arg_u32(ctx, reg::a0))->*Setter)();
}

// Name is a template parameter because read_color needs the export's name for its error, and a
// function of the fixed export signature has no other way to receive it.
template <const char* Name, void (Style::*Setter)(const Color&)> void color_setter(uint8_t* rdram, velkor_context* ctx) {
    Style* style = resolve_resource(arg_u32(ctx, reg::a0));
    // The colour is passed by address: a1 points to four bytes, R, G, B, A, in game memory.
    const Color color = read_color(Name, rdram, arg_u32(ctx, reg::a1));
    (style->*Setter)(color);
}

template <void (Style::*Setter)(float)> void float_setter(uint8_t*, velkor_context* ctx) {
    // As with lengths, the number is the bit pattern in a1, but no unit follows.
    Style* style = resolve_resource(arg_u32(ctx, reg::a0));
    (style->*Setter)(arg_f32(ctx, reg::a1));
}

// Value must be the exact parameter type of the Style method, since a member pointer used as a
// template argument is not converted. It also picks the cast for a1, so enums and plain integers
// share one body.
template <typename Value, void (Style::*Setter)(Value)> void integer_setter(uint8_t*, velkor_context* ctx) {
    Style* style = resolve_resource(arg_u32(ctx, reg::a0));
    (style->*Setter)(static_cast<Value>(arg_u32(ctx, reg::a1)));
}

// Builds a table row from the property name: VELKORUI_LENGTH(left) becomes {"velkorui_set_left",
// length_setter<&Style::set_left>}. Each row gets its own instantiation, so no property lookup
// happens during a call.
#define VELKORUI_LENGTH(property) {"velkorui_set_" #property, length_setter<&Style::set_##property>}
// The property includes the suffix: width_auto gives velkorui_set_width_auto and
// Style::set_width_auto.
#define VELKORUI_AUTO(property) {"velkorui_set_" #property, auto_setter<&Style::set_##property>}
#define VELKORUI_FLOAT(property) {"velkorui_set_" #property, float_setter<&Style::set_##property>}
// The type is spelled out in the row because it cannot be deduced from the property name;
// font_weight uses uint32_t and so passes its number through unchanged.
#define VELKORUI_INTEGER(property, type) {"velkorui_set_" #property, integer_setter<type, &Style::set_##property>}
// A string literal cannot be a template argument, but a named array with static storage can, so
// each colour export's name gets its own.
#define VELKORUI_COLOR_NAME(property) constexpr char k_##property[] = "velkorui_set_" #property;
// Uses the same array for the export name and for error reports, so the two agree.
#define VELKORUI_COLOR(property) {k_##property, color_setter<k_##property, &Style::set_##property>}

// Each VELKORUI_COLOR row in the table needs its name declared here first; a missing one fails to
// compile.
VELKORUI_COLOR_NAME(background_color)
VELKORUI_COLOR_NAME(border_color)
VELKORUI_COLOR_NAME(border_left_color)
VELKORUI_COLOR_NAME(border_top_color)
VELKORUI_COLOR_NAME(border_right_color)
VELKORUI_COLOR_NAME(border_bottom_color)
VELKORUI_COLOR_NAME(color)

struct Export {
    // Points to a string literal or one of the k_ arrays, both of which last for the whole run.
    const char* name;
    // velkor_func_t is a function type, hence the pointer; the entries share the signature (rdram,
    // ctx).
    velkor_func_t* function;
};

// Takes the exported name from the function's own identifier, so renaming the function also
// renames what mods import.
#define VELKORUI_EXPORT(name) {#name, name}

// A function above is reachable by mods only through its row here. The texture and image view
// exports are not listed, as they register themselves in register_ui_image_exports.
const Export kExports[] = {
    VELKORUI_EXPORT(velkorui_create_context),
    VELKORUI_EXPORT(velkorui_open_context),
    VELKORUI_EXPORT(velkorui_close_context),
    VELKORUI_EXPORT(velkorui_context_root),
    VELKORUI_EXPORT(velkorui_show_context),
    VELKORUI_EXPORT(velkorui_hide_context),
    VELKORUI_EXPORT(velkorui_set_context_captures_input),
    VELKORUI_EXPORT(velkorui_set_context_captures_mouse),
    VELKORUI_EXPORT(velkorui_create_style),
    VELKORUI_EXPORT(velkorui_create_element),
    VELKORUI_EXPORT(velkorui_destroy_element),
    VELKORUI_EXPORT(velkorui_create_button),
    VELKORUI_EXPORT(velkorui_create_label),
    VELKORUI_EXPORT(velkorui_create_textinput),
    VELKORUI_EXPORT(velkorui_create_passwordinput),
    VELKORUI_EXPORT(velkorui_create_labelradio),
    VELKORUI_EXPORT(velkorui_create_slider),
    VELKORUI_EXPORT(velkorui_set_text),
    VELKORUI_EXPORT(velkorui_get_input_value_u32),
    VELKORUI_EXPORT(velkorui_get_input_value_float),
    VELKORUI_EXPORT(velkorui_get_input_text),
    VELKORUI_EXPORT(velkorui_set_input_value_u32),
    VELKORUI_EXPORT(velkorui_set_input_value_float),
    VELKORUI_EXPORT(velkorui_set_input_text),
    VELKORUI_EXPORT(velkorui_register_callback),
    VELKORUI_EXPORT(velkorui_set_nav_auto),
    VELKORUI_EXPORT(velkorui_set_nav_none),
    VELKORUI_EXPORT(velkorui_set_nav),
    VELKORUI_LENGTH(left),
    VELKORUI_LENGTH(top),
    VELKORUI_LENGTH(right),
    VELKORUI_LENGTH(bottom),
    VELKORUI_LENGTH(width),
    VELKORUI_LENGTH(height),
    VELKORUI_LENGTH(min_width),
    VELKORUI_LENGTH(min_height),
    VELKORUI_LENGTH(max_width),
    VELKORUI_LENGTH(max_height),
    VELKORUI_LENGTH(padding),
    VELKORUI_LENGTH(padding_left),
    VELKORUI_LENGTH(padding_top),
    VELKORUI_LENGTH(padding_right),
    VELKORUI_LENGTH(padding_bottom),
    VELKORUI_LENGTH(margin),
    VELKORUI_LENGTH(margin_left),
    VELKORUI_LENGTH(margin_top),
    VELKORUI_LENGTH(margin_right),
    VELKORUI_LENGTH(margin_bottom),
    VELKORUI_LENGTH(border_width),
    VELKORUI_LENGTH(border_left_width),
    VELKORUI_LENGTH(border_top_width),
    VELKORUI_LENGTH(border_right_width),
    VELKORUI_LENGTH(border_bottom_width),
    VELKORUI_LENGTH(border_radius),
    VELKORUI_LENGTH(border_top_left_radius),
    VELKORUI_LENGTH(border_top_right_radius),
    VELKORUI_LENGTH(border_bottom_left_radius),
    VELKORUI_LENGTH(border_bottom_right_radius),
    VELKORUI_LENGTH(flex_basis),
    VELKORUI_LENGTH(font_size),
    VELKORUI_LENGTH(letter_spacing),
    VELKORUI_LENGTH(line_height),
    VELKORUI_LENGTH(gap),
    VELKORUI_LENGTH(row_gap),
    VELKORUI_LENGTH(column_gap),
    VELKORUI_AUTO(width_auto),
    VELKORUI_AUTO(height_auto),
    VELKORUI_AUTO(margin_auto),
    VELKORUI_AUTO(margin_left_auto),
    VELKORUI_AUTO(margin_top_auto),
    VELKORUI_AUTO(margin_right_auto),
    VELKORUI_AUTO(margin_bottom_auto),
    VELKORUI_AUTO(flex_basis_auto),
    VELKORUI_COLOR(background_color),
    VELKORUI_COLOR(border_color),
    VELKORUI_COLOR(border_left_color),
    VELKORUI_COLOR(border_top_color),
    VELKORUI_COLOR(border_right_color),
    VELKORUI_COLOR(border_bottom_color),
    VELKORUI_COLOR(color),
    VELKORUI_FLOAT(opacity),
    VELKORUI_FLOAT(flex_grow),
    VELKORUI_FLOAT(flex_shrink),
    VELKORUI_INTEGER(visibility, Visibility),
    VELKORUI_INTEGER(position, Position),
    VELKORUI_INTEGER(cursor, Cursor),
    VELKORUI_INTEGER(display, Display),
    VELKORUI_INTEGER(justify_content, JustifyContent),
    VELKORUI_INTEGER(flex_direction, FlexDirection),
    VELKORUI_INTEGER(align_items, AlignItems),
    VELKORUI_INTEGER(overflow, Overflow),
    VELKORUI_INTEGER(overflow_x, Overflow),
    VELKORUI_INTEGER(overflow_y, Overflow),
    VELKORUI_INTEGER(font_style, FontStyle),
    VELKORUI_INTEGER(font_weight, uint32_t),
    VELKORUI_INTEGER(text_align, TextAlign),
    VELKORUI_INTEGER(drag, Drag),
    VELKORUI_INTEGER(tab_index, TabIndex),
};
// Counts 28 named exports, 37 lengths, 8 autos, 7 colours, 3 floats and 15 integers. Adding or
// dropping a row without changing the number stops the build; a row listed twice in place of
// another would still pass.
static_assert(std::size(kExports) == 98);

} // namespace

void register_ui_exports() {
    // The table has static storage, so the names and function pointers handed over stay valid
    // after this returns.
    for (const Export& row : kExports) velkor::overlays::register_base_export(row.name, row.function);
    register_ui_image_exports();
    // Installs deliver_element_callbacks as the game frame hook, so registering the exports also
    // sets up the delivery side for velkorui_register_callback.
    velkor::set_game_frame_hook(&deliver_element_callbacks);
}

} // namespace velkorui
