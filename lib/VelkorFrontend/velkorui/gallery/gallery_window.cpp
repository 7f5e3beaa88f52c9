/*
 * Shows the gallery in an on-screen window through Vulkan and can save what the X server displays
 * as PNG pictures. run_window owns the window, the device objects and the swap chain; for each
 * frame it sets the gallery's clock, updates the layout and lets present_frame record, submit and
 * present one image. After the first two frames grab_window can read the window back. One command
 * list, fence and acquire semaphore serve all frames, which works because present_frame waits for
 * the fence before it returns.
 */
#include "gallery_window.h"

#include "headless_gallery.h"

#include "qeld/application_window.h"
#include "velkorui/rml_render_interface.h"
#include "vlarn/render_interface.h"
#include "vlarn/vulkan_interface.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "png_image.h"

namespace velkorui::gallery {

namespace {

// Frame i is drawn at kStartNs + i * kFrameNs: 1.000 s, 1.375 s, 1.750 s and so on. Animations
// therefore depend on the frame number, not on how long drawing takes.
constexpr int64_t kStartNs = 1'000'000'000;
constexpr int64_t kFrameNs = 375'000'000;

/// What the X server shows of the window, as RGBA; false when it cannot be read.
bool grab_window(SDL_Window* window, Picture& out) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own, so it must be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Display* display = info.info.x11.display;
    // Waits until the server has handled the requests sent on this connection; False keeps the
    // queued events for SDL.
    XSync(display, False);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    out.width = attributes.width;
    out.height = attributes.height;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* rgba = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
            // The mask picks the channel and its trailing zero count is the shift: with red_mask
            // 0xff0000 the shift is 16, so pixel 0x336699 gives red 0x33.
            rgba[0] = static_cast<uint8_t>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            rgba[1] = static_cast<uint8_t>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            rgba[2] = static_cast<uint8_t>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            // Alpha is set rather than read, so the picture is opaque.
            rgba[3] = 255;
        }
    }
    // The image belongs to the caller; the failure returns above all come before it exists.
    XDestroyImage(image);
    return true;
}

// Borrowed pointers to what run_window owns, the same for each frame. drawn is a reference because
// present_frame grows it, and its semaphores must outlive the call that made them.
struct Frame {
    vlarn::RenderDevice* device;
    vlarn::RenderCommandQueue* queue;
    vlarn::RenderCommandList* list;
    vlarn::RenderCommandFence* fence;
    vlarn::RenderCommandSemaphore* acquired;
    std::vector<std::unique_ptr<vlarn::RenderCommandSemaphore>>& drawn;
    vlarn::RenderSwapChain* swap_chain;
};

/// Draws the gallery's last layout into the next swap-chain image and presents it.
bool present_frame(const Frame& f, RmlRenderInterface_QELD& ui, HeadlessGallery& gallery) {
    uint32_t index = 0;
    // The index is the swap chain's choice and need not follow frame order. drawn is filled up to
    // it, so a first index of 2 makes three semaphores. There is one per image because a
    // presentation may still be waiting on its semaphore after the fence has signalled.
    if (!f.swap_chain->acquireTexture(f.acquired, &index)) return false;
    while (f.drawn.size() <= index) f.drawn.push_back(f.device->createCommandSemaphore());
    vlarn::RenderTexture* texture = f.swap_chain->getTexture(index);
    const vlarn::RenderTexture* attachments[] = {texture};
    vlarn::RenderFramebufferDescription description;
    description.colorAttachments = attachments;
    description.colorAttachmentsCount = 1;
    // Lives until the function returns, which is after the fence wait, so the GPU no longer uses
    // it when it is destroyed.
    const std::unique_ptr<vlarn::RenderFramebuffer> framebuffer = f.device->createFramebuffer(description);
    f.list->begin();
    vlarn::RenderTextureBarrier to_colour = {texture, vlarn::RenderTextureLayout::COLOR_WRITE};
    f.list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &to_colour, 1);
    f.list->setFramebuffer(framebuffer.get());
    const Color& background = get_theme_color(ThemeColor::Background1);
    const float clear[4] = {background.red / 255.0f, background.green / 255.0f, background.blue / 255.0f, 1.0f};
    f.list->clearColor(0, clear, nullptr, 0);
    // The gallery's draw calls go into the list only between start and end, after the clear that
    // they paint over.
    ui.start(f.list, f.swap_chain->getWidth(), f.swap_chain->getHeight());
    gallery.render();
    ui.end(f.list, framebuffer.get());
    vlarn::RenderTextureBarrier to_present = {texture, vlarn::RenderTextureLayout::PRESENT};
    f.list->barriers(vlarn::RenderBarrierStage::NONE, nullptr, 0, &to_present, 1);
    f.list->end();
    const vlarn::RenderCommandList* lists[] = {f.list};
    vlarn::RenderCommandSemaphore* waits[] = {f.acquired};
    vlarn::RenderCommandSemaphore* signals[] = {f.drawn[index].get()};
    // The GPU starts once the acquired image is ready, then signals the image's own semaphore for
    // the presentation and the fence for the wait below.
    f.queue->executeCommandLists(lists, 1, waits, 1, signals, 1, f.fence);
    f.queue->waitForCommandFence(f.fence);
    vlarn::RenderCommandSemaphore* present_waits[] = {f.drawn[index].get()};
    return f.swap_chain->present(index, present_waits, 1);
}

} // namespace

int run_window(const std::filesystem::path& shots, int frames) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "ui_gallery: no display (%s)\n", SDL_GetError());
        return 3;
    }
    int status = 0;
    {
        QELD::ApplicationWindow window;
        if (!window.setup("Gorvanda: Velkored - controls", nullptr)) return 3;
        SDL_SetWindowSize(window.sdlWindow(), HeadlessGallery::kWidth, HeadlessGallery::kHeight);
        // Wholly on the screen, so that the server can give back what it shows.
        SDL_SetWindowPosition(window.sdlWindow(), 0, 0);
        const vlarn::RenderWindow render_window = window.renderWindow();
        if (render_window.system == vlarn::RenderWindowSystem::UNKNOWN) return 3;
        std::unique_ptr<vlarn::RenderInterface> interface = vlarn::CreateVulkanInterface({});
        if (interface == nullptr) return 4;
        std::unique_ptr<vlarn::RenderDevice> device = interface->createDevice("");
        if (device == nullptr) return 4;
        std::unique_ptr<vlarn::RenderCommandQueue> queue = device->createCommandQueue(vlarn::RenderCommandListType::DIRECT);
        std::unique_ptr<vlarn::RenderCommandList> list = queue->createCommandList();
        std::unique_ptr<vlarn::RenderCommandFence> fence = device->createCommandFence();
        std::unique_ptr<vlarn::RenderCommandSemaphore> acquired = device->createCommandSemaphore();
        // Starts empty; present_frame adds semaphores as image indices turn up.
        std::vector<std::unique_ptr<vlarn::RenderCommandSemaphore>> drawn;
        vlarn::RenderSwapChainDescription description;
        description.window = render_window;
        description.format = vlarn::RenderFormat::B8G8R8A8_UNORM;
        description.textureCount = 3;
        std::unique_ptr<vlarn::RenderSwapChain> swap_chain = queue->createSwapChain(description);
        if (swap_chain == nullptr || !swap_chain->resize()) return 4;
        {
            // Declared before the gallery so that it is destroyed after it: the gallery's
            // destructor shuts docui down, which may still release resources through this
            // interface. The scope ends both while the device exists.
            RmlRenderInterface_QELD ui;
            ui.init(interface.get(), device.get());
            HeadlessGallery gallery(kStartNs, ui.get_rml_interface());
            const Frame frame{device.get(), queue.get(), list.get(), fence.get(), acquired.get(), drawn,
                              swap_chain.get()};
            for (int i = 0; i < frames && status == 0; ++i) {
                SDL_PumpEvents();
                // Set before update, so that this frame's layout and styles see the new time.
                gallery.set_time(kStartNs + i * kFrameNs);
                gallery.update();
                if (!present_frame(frame, ui, gallery)) {
                    std::fprintf(stderr, "ui_gallery: frame %d could not be drawn\n", i + 1);
                    status = 5;
                    break;
                }
                if (!shots.empty() && i < 2) {
                    // Presentation is asynchronous: give the server a moment to show the image.
                    SDL_Delay(200);
                    Picture shot;
                    const std::string path = (shots / ("window_" + std::to_string(i + 1) + ".png")).string();
                    // The file is written only when the grab succeeded. Either failure sets
                    // status, which ends the loop at its next test.
                    if (!grab_window(window.sdlWindow(), shot) ||
                        !docui::testing::WritePng(path, shot.width, shot.height, shot.rgba)) {
                        std::fprintf(stderr, "ui_gallery: no screenshot %s\n", path.c_str());
                        status = 5;
                    }
                }
            }
        }
        // The swap chain goes before the semaphores its presentations wait on, and both go before
        // the queue and device.
        swap_chain.reset();
        drawn.clear();
    }
    // Comes after the block so that the window is destroyed while SDL is still running.
    SDL_Quit();
    return status;
}

} // namespace velkorui::gallery
