// Stand-in of the options page until the configuration option rows are built.
#include "velkorui/basic_elements.h"
#include "velkorui/config_options_menu.h"

namespace velkorui {

ConfigPageOptionsMenu::ConfigPageOptionsMenu(ResourceId id, Element* parent, velkor::config::Config& config,
                                             bool rml_descriptions)
    : ConfigPage(id, parent, 0u), config_(&config), rml_descriptions_(rml_descriptions) {
    const ContextId context = get_current_context();
    for (const velkor::config::ConfigOption& option : config.get_config_schema().options) {
        context.create_element<Label>(body->left, option.name, LabelStyle::Normal);
    }
}

} // namespace velkorui
