#include "velkorui/render_hooks.h"

#include "qeld/platform.h"

namespace velkorui {

// Stand-in: the UI draws nothing with the renderer yet, so its hooks have nothing to do.
void register_render_hooks() {
    QELD::setRenderHooks([](vlarn::RenderInterface*, vlarn::RenderDevice*) {},
                         [](vlarn::RenderCommandList*, vlarn::RenderFramebuffer*) {}, [] {});
    QELD::setRenderHookDeviceReset([](vlarn::RenderInterface*, vlarn::RenderDevice*) {});
}

} // namespace velkorui
