#pragma once
#include "velkorui/containers.h"

// The frame of a settings page: header bar, two-column body and footer bar. Made in the open context.
namespace velkorui {

/// A bar with a left and a right row of content; a header has a soft line below, a footer one
/// above and rounded bottom corners.
class ConfigHeaderFooter : public Element {
public:
    ConfigHeaderFooter(ResourceId id, Element* parent, bool is_header);
    std::string_view get_type_name() const override { return "ConfigHeaderFooter"; }

    Container* left = nullptr;
    Container* right = nullptr;
};

/// Two columns sharing the width equally.
class ConfigBody : public Element {
public:
    ConfigBody(ResourceId id, Element* parent);
    std::string_view get_type_name() const override { return "ConfigBody"; }

    Element* left = nullptr;
    Element* right = nullptr;
};

/// A column filling its parent: a hidden header, the body and a hidden footer.
class ConfigPage : public Element {
public:
    ConfigPage(ResourceId id, Element* parent, uint32_t events);
    std::string_view get_type_name() const override { return "ConfigPage"; }

    /// Shows the header and returns it (always the same one).
    ConfigHeaderFooter* add_header();
    void remove_header();
    /// Shows the footer, squares the page's bottom corners and returns the footer.
    ConfigHeaderFooter* add_footer();
    /// Hides the footer and rounds the page's bottom corners again.
    void remove_footer();

    ConfigHeaderFooter* header = nullptr;
    ConfigBody* body = nullptr;
    ConfigHeaderFooter* footer = nullptr;
};

} // namespace velkorui
