// Every graphics setting that changes the picture, end to end: the application set up in a
// 1280x720 window on the software Vulkan driver (validation layer on) under a virtual display
// starts from the runtime's graphics settings as the program maps them, draws a small hand-made
// F3D frame, takes a change as the program takes it (the Graphics tab's Apply through the
// renderer context's mapping, or the game editor's own controls), draws the frame again, and the
// picture or the pipeline state it produced is read back each time: the resolved colour target,
// the window's pixels, the frame's draw keys or the state's switches. Then the presented picture
// itself: a 1-pixel checkerboard in each filter, the outermost pixels of a full-screen fill, the
// shape of the first picture and the grid of anchored fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dl_kit.h"
#include "editor_fixture.h"
#include "eventually.h"
#include "qeld/app/application.h"
#include "qeld/render_target.h"
#include "screenshot.h"
#include "strict_validation.h"
#include "velkorui/qeld_context.h"

namespace QELD::test {
namespace {

using ostrakern::renderer::GraphicsConfig;
using namespace TexturedQuad;

constexpr uint32_t ListAddress = 0x60000;
constexpr uint32_t TextAddress = 0x1000, DataAddress = 0x3000;
constexpr uint32_t CheckerAddress = 0x70800;
constexpr uint32_t WindowWidth = 1280, WindowHeight = 720;

/// The Graphics tab's record: Vulkan, windowed, no antialiasing, standard precision, the game's
/// own rate, and the four options a row varies.
GraphicsConfig settings(int32_t resolution, int32_t aspect, int32_t hud, int32_t downsampling) {
    GraphicsConfig config;
    config.res_option = resolution;
    config.ar_option = aspect;
    config.hr_option = hud;
    config.ds_option = downsampling;
    config.api_option = 2;
    config.hpfb_option = 2;
    config.rr_manual_value = 60;
    return config;
}

// 16-bit colours of the frames.
constexpr uint16_t Black = 0x0001, White = 0xFFFF, Red = 0xF801, Blue = 0x003F;
/// The colour of the strip across the top of each frame: which of a row's two frames it is.
constexpr uint16_t Sentinels[2] = {Red, Blue};

struct RGB {
    uint8_t r, g, b;
    bool operator==(const RGB&) const = default;
};
RGB rgb(uint16_t c) { return {uint8_t(widen5(c >> 11)), uint8_t(widen5((c >> 6) & 31)), uint8_t(widen5((c >> 1) & 31))}; }

void otherModeH(ListBuilder& list, uint32_t shift, uint32_t length, uint32_t data) {
    list.raw(0xBA000000 | shift << 8 | length, data);
}

/// A fill of pixels [x0, x1) x [y0, y1); anchored at `origin` (0 left, 512 centre, 1024 right)
/// through the extended fill command, its x then counted from the anchor, else with no origin.
void fill(ListBuilder& list, uint16_t color, int32_t x0, uint32_t y0, int32_t x1, uint32_t y1,
          int32_t origin = -1) {
    otherModeH(list, 20, 2, 3u << 20);
    list.raw(0xF7000000, uint32_t(color) << 16 | color);
    if (origin < 0) {
        list.raw(0xF6000000 | uint32_t(x1 - 1) << 14 | (y1 - 1) << 2, uint32_t(x0) << 14 | y0 << 2);
    } else {
        auto quarters = [](int32_t pixels) { return uint32_t(pixels * 4) & 0xFFFF; };
        list.extended(0xD0, 3, uint32_t(origin) | uint32_t(origin) << 12)
            .raw(quarters(x0) << 16 | y0 * 4, quarters(x1 - 1) << 16 | (y1 - 1) * 4);
    }
}

/// The start of every frame: the extended commands on, the colour image and its scissor.
ListBuilder begin() {
    ListBuilder list;
    list.control(1, 0xD0).setColorImage(0, 2, Width, ColorImage).setScissor(0, 0, Width * 4, Height * 4);
    return list;
}

/// The textured quad over green (x 96..224 of 320, full-width viewport), a strip in `sentinel`
/// across the top, a red 16x16 fill at the left edge with no origin and a blue one anchored left.
ListBuilder sceneFrame(uint16_t sentinel) {
    ListBuilder list = begin();
    appendCommands(list, {0, 0});
    fill(list, sentinel, 0, 0, Width, 4);
    fill(list, Red, 0, 8, 16, 24);
    fill(list, Blue, 0, 32, 16, 48, 0);
    list.fullSync().end();
    return list;
}

/// Black with the strip, then `draw`'s commands.
ListBuilder blackFrame(uint16_t sentinel, const std::function<void(ListBuilder&)>& draw) {
    ListBuilder list = begin();
    fill(list, Black, 0, 0, Width, Height);
    fill(list, sentinel, 0, 0, Width, 4);
    draw(list);
    list.fullSync().end();
    return list;
}

/// Black with the strip, a red marker in the bottom-right corner and a 64x64 texture rectangle
/// at (64, 64) of an 8x8 black and white checkerboard, point-sampled, `step` texels a pixel
/// (s5.10) on both axes.
ListBuilder checkerFrame(uint16_t sentinel, uint32_t step) {
    return blackFrame(sentinel, [step](ListBuilder& list) {
        fill(list, Red, 296, 216, Width, Height);
        otherModeH(list, 20, 2, 0);  // one cycle
        otherModeH(list, 12, 2, 0);  // point sampled
        otherModeH(list, 14, 2, 0);  // no palette
        list.setOtherModeL(3, 29, 0).raw(0xFCFFFFFF, 0xFFFCF279);  // texel 0 straight out
        // 64 RGBA16 texels, two TMEM words a row, into tile 0 with masks of 8.
        list.raw(0xFD100007, CheckerAddress).raw(0xF5100000, 0x07000000).raw(0xE6000000, 0)
            .raw(0xF3000000, 0x07000000 | 63u << 12 | 1024).raw(0xE7000000, 0);
        list.raw(0xF5100400, 3u << 14 | 3u << 4).raw(0xF2000000, 28u << 12 | 28u);
        list.textureRect(64 * 4, 64 * 4, 128 * 4, 128 * 4, 0, 0, 0, step, step);
    });
}

/// Black with the strip and a white 40x40 fill at (100, 100) that reaches no screen edge.
ListBuilder edgesFrame(uint16_t sentinel) {
    return blackFrame(sentinel, [](ListBuilder& list) { fill(list, White, 100, 100, 140, 140); });
}

/// One fill over the whole picture.
ListBuilder fullFrame(uint16_t sentinel) {
    ListBuilder list = begin();
    fill(list, sentinel, 0, 0, Width, Height);
    list.fullSync().end();
    return list;
}

/// Black with the strip; on row 40 a red 16-pixel fill anchored left and a blue one anchored
/// right; on row 80 a white one anchored at the centre (x 140-155 of the picture) followed by a
/// red one with no origin.
ListBuilder anchoredFrame(uint16_t sentinel) {
    return blackFrame(sentinel, [](ListBuilder& list) {
        fill(list, Red, 0, 32, 16, 48, 0);
        fill(list, Blue, -16, 32, 0, 48, 1024);
        fill(list, White, -20, 72, -4, 88, 512);
        fill(list, Red, 156, 72, 172, 88);
    });
}

/// Black with the strip and a white fill down the picture's last column, anchored right.
ListBuilder lastColumnFrame(uint16_t sentinel) {
    return blackFrame(sentinel, [](ListBuilder& list) { fill(list, White, -1, 8, 0, Height - 8, 1024); });
}

/// A colour target read back: RGBA8 rows.
struct TargetPicture {
    uint32_t width = 0, height = 0;
    float scaleY = 1.0f;
    std::vector<uint8_t> rgba;
    RGB at(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    /// The first pixel of `color` on the target row of console row `row`, and how many follow it.
    std::pair<double, double> run(uint32_t row, RGB color) const {
        const uint32_t y = uint32_t(float(row) * scaleY);
        for (uint32_t x = 0; x < width; x++) {
            if (!(at(x, y) == color)) continue;
            uint32_t end = x;
            while (end < width && at(end, y) == color) end++;
            return {double(x), double(end - x)};
        }
        return {-1.0, 0.0};
    }
};

/// The application in its window with the runtime's registers and an RDRAM image holding the
/// frames' data.
class SettingsRig {
public:
    explicit SettingsRig(const GraphicsConfig& start,
                         UserConfiguration::Filtering filtering = UserConfiguration::Filtering::AntiAliasedPixelScaling)
        : applied_(start) {
        writeSyntheticUCode(rdram, TextAddress, DataAddress, 1, "RSP SW Version: 2.0D, 04-01-96");
        writeScene(rdram);
        const float perspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, -2, 0}};
        writeFixedMatrix(rdram, MatrixAddress, perspective);
        std::string checker;
        for (uint32_t t = 0; t < 8; t++) {
            for (uint32_t s = 0; s < 8; s++) {
                const uint16_t texel = ((s + t) & 1) != 0 ? White : Black;
                checker += char(texel >> 8);
                checker += char(texel & 0xFF);
            }
        }
        rdram.writeConsoleBytes(CheckerAddress, checker);
        Core core;
        core.rdram = rdram.data();
        core.dpRegisters = dp;
        core.miInterruptRegister = &mi;
        core.viRegisters = vi;
        app = std::make_unique<Application>(core, ApplicationPathsRequest{}, validatingFactory());
        // As the renderer context starts the application: the runtime's settings over the file's.
        // The filtering is the game editor's, kept in the renderer's configuration.
        app->configurationOverride = [start, filtering](UserConfiguration& config) {
            velkorui::renderer::map_graphics_config(start, config, true);
            config.filtering = filtering;
        };
    }
    ~SettingsRig() {
        if (app != nullptr) app->end();
    }

    bool setUp() { return app->setup(0) == Application::SetupResult::Success; }

    /// The Graphics tab's Apply, as the renderer context hands it to the application.
    void apply(const GraphicsConfig& next) {
        velkorui::renderer::apply_graphics_config_to(*app, applied_, next);
        applied_ = next;
    }

    /// The game editor's controls, acting on this application's configurations.
    void inEditor(const std::function<void(EditorFixture&)>& act) {
        EditorFixture editor;
        GameEditorTargets& targets = editor.targets;
        targets.sharedFrameState = app->sharedFrameState.get();
        targets.userConfiguration = &app->userConfig;
        targets.emulatorConfiguration = &app->emulatorConfig;
        targets.enhancementConfiguration = &app->enhancementConfig;
        targets.members = &app->state->inspector;
        act(editor);
    }

    /// Runs `list` as a task, waits for its workload, shows the framebuffer and waits for the
    /// present (each frame's VI differs from the last one's, so each is presented).
    void draw(const ListBuilder& list) {
        rdram.writeWords(ListAddress, list.words());
        app->state->rsp.reset();
        app->interpreter->loadUCodeGBI(TextAddress, DataAddress, true);
        app->processDisplayLists(rdram.data(), ListAddress, 0, true);
        app->workloadQueue->waitForProcessedWorkload(app->state->lastWorkloadId());
        vi[0] = 2;
        vi[1] = ColorImage + Width * 2;
        vi[2] = Width;
        vi[4] = ++frames_;
        vi[9] = 0x006C02EC;
        vi[10] = 0x002501FF;
        vi[12] = 0x200;
        vi[13] = 0x400;
        app->updateScreen();
        app->presentQueue->waitForPresentId(app->state->lastPresentId());
        app->presentQueue->waitForPresentThread();
    }

    /// The colour target of the framebuffer, read back.
    TargetPicture target() {
        TargetPicture picture;
        vlarn::RenderWorker worker(app->device.get(), "Test Readback", vlarn::RenderCommandListType::DIRECT);
        std::lock_guard lock(app->sharedFrameState->renderTargetMutex);
        ColorTargetLookup* pool = app->sharedFrameState->targetPool;
        RenderTarget* found = pool != nullptr ? pool->findColorTarget(ColorImage) : nullptr;
        if (found == nullptr || found->isEmpty()) return picture;
        picture.width = found->width;
        picture.height = found->height;
        picture.scaleY = found->resolutionScale[1];
        const uint32_t rowTexels = (picture.width + 63) / 64 * 64;
        auto buffer = app->device->createBuffer(
            vlarn::RenderBufferDescription::ReadbackBuffer(uint64_t(rowTexels) * 4 * picture.height));
        {
            vlarn::RenderWorkerExecution execution(&worker);
            vlarn::RenderCommandList* list = worker.commandList.get();
            const vlarn::RenderTextureBarrier toCopy = {found->texture.get(), vlarn::RenderTextureLayout::COPY_SOURCE};
            list->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
            list->copyTextureRegion(vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                        buffer.get(), vlarn::RenderFormat::R8G8B8A8_UNORM, picture.width,
                                        picture.height, 1, rowTexels),
                                    vlarn::RenderTextureCopyLocation::Subresource(found->texture.get()), 0, 0, 0,
                                    nullptr);
            const vlarn::RenderTextureBarrier toRead = {found->texture.get(), vlarn::RenderTextureLayout::SHADER_READ};
            list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
        }
        const auto* mapped = static_cast<const uint8_t*>(buffer->map());
        picture.rgba.resize(size_t(picture.width) * picture.height * 4);
        for (uint32_t y = 0; y < picture.height; y++) {
            std::copy_n(mapped + size_t(y) * rowTexels * 4, size_t(picture.width) * 4, &picture.rgba[size_t(y) * picture.width * 4]);
        }
        buffer->unmap();
        return picture;
    }

    /// The window's pixels once it shows the frame whose strip is `sentinel` (the picture reaches
    /// the screen a moment after its present); empty when it never does.
    velkor::test::Screenshot window(uint16_t sentinel) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(app->appWindow->sdlWindow(), &left, &top);
        velkor::test::Screenshot shot;
        const bool shown = velkor::test::eventually([&] {
            velkor::test::Screenshot taken = velkor::test::take_screenshot(display());
            if (taken.rgb.empty() || taken.width < uint32_t(left) + WindowWidth ||
                taken.height < uint32_t(top) + WindowHeight) {
                return false;
            }
            // The window's own part.
            shot.width = WindowWidth;
            shot.height = WindowHeight;
            shot.rgb.resize(size_t(WindowWidth) * WindowHeight * 3);
            for (uint32_t y = 0; y < WindowHeight; y++) {
                std::copy_n(&taken.rgb[((size_t(top) + y) * taken.width + size_t(left)) * 3], size_t(WindowWidth) * 3,
                            &shot.rgb[size_t(y) * WindowWidth * 3]);
            }
            const uint8_t* p = &shot.rgb[(size_t(4) * WindowWidth + WindowWidth / 2) * 3];
            return RGB{p[0], p[1], p[2]} == rgb(sentinel);
        });
        if (!shown) shot.rgb.clear();
        return shot;
    }

    static const char* display() { return std::getenv("DISPLAY"); }

    RDRAMImage rdram{State::kDefaultRDRAMSize};
    uint32_t vi[14] = {}, dp[8] = {}, mi = 0;
    std::unique_ptr<Application> app;

private:
    GraphicsConfig applied_;
    uint32_t frames_ = 0;
};

RGB pixel(const velkor::test::Screenshot& shot, uint32_t x, uint32_t y) {
    const uint8_t* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
    return {p[0], p[1], p[2]};
}
bool grey(RGB c, int level, int within) {
    return std::abs(int(c.r) - level) <= within && std::abs(int(c.g) - level) <= within &&
           std::abs(int(c.b) - level) <= within;
}

// What a row reads back of one frame. `frame` is 0 before the change and 1 after it.
using Measure = std::function<std::vector<double>(SettingsRig&, int frame)>;

/// The scene's target: the quad's share of the picture's width (percent) on the middle row, and
/// where the red fill with no origin starts and how wide it is.
std::vector<double> sceneShares(SettingsRig& rig, int) {
    const TargetPicture target = rig.target();
    if (target.width == 0) return {};
    const uint32_t y = uint32_t(120.0f * target.scaleY);
    uint32_t quad = 0;
    for (uint32_t x = 0; x < target.width; x++) quad += !(target.at(x, y) == RGB{0, 255, 0});
    const auto [left, width] = target.run(16, rgb(Red));
    return {100.0 * quad / target.width, left, width};
}

/// Where the blue fill anchored left starts and how wide it is.
std::vector<double> anchoredFill(SettingsRig& rig, int) {
    const auto [left, width] = rig.target().run(40, rgb(Blue));
    return {left, width};
}

/// A 4:3 picture in the window: whether the red marker shows in its bottom-right corner, and the
/// share (percent) of the checkerboard's console pixels that show as one grey.
std::vector<double> wholeBoxFilteredPicture(SettingsRig& rig, int frame) {
    const velkor::test::Screenshot shot = rig.window(Sentinels[frame]);
    if (shot.rgb.empty()) return {};
    // 320 x 240 fitted into 1280 x 720: 3 window pixels a console pixel from x 160.
    auto at = [&](uint32_t x, uint32_t y) { return pixel(shot, 160 + 3 * x + 1, 3 * y + 1); };
    const double marker = at(308, 228) == rgb(Red) ? 1.0 : 0.0;
    uint32_t greys = 0, samples = 0;
    for (uint32_t y = 72; y < 120; y += 4) {
        for (uint32_t x = 72; x < 120; x += 4) {
            greys += grey(at(x, y), 128, 12);
            samples++;
        }
    }
    return {marker, 100.0 * greys / samples};
}

/// On the row through the white fill, at 1.5 window pixels a target pixel with each fill edge on a
/// texel seam that a window pixel's centre hits: how many window pixels are the half grey of a
/// seam, and how many are neither pure (black or white) nor that grey.
std::vector<double> blendedEdgePixels(SettingsRig& rig, int frame) {
    const velkor::test::Screenshot shot = rig.window(Sentinels[frame]);
    if (shot.rgb.empty()) return {};
    uint32_t halves = 0, others = 0, white = 0;
    for (uint32_t x = 0; x < WindowWidth; x++) {
        const RGB c = pixel(shot, x, 360);
        white += grey(c, 255, 8);
        if (grey(c, 128, 8)) {
            halves++;
        } else if (!grey(c, 0, 8) && !grey(c, 255, 8)) {
            others++;
        }
    }
    if (white == 0) return {};
    return {double(halves), double(others)};
}

/// The texture rectangle's upscale and linear-filtering bits in the frame's draw keys.
std::vector<double> rectangleFlags(SettingsRig& rig, int) {
    const Workload& workload = rig.app->workloadQueue->workload(rig.app->workloadQueue->lastWorkloadIndex());
    for (const RenderParams& key : workload.drawCallKeys) {
        if ((key.flags & RenderFlagBits::rect) == 0 || (key.flags & RenderFlagBits::usesTexture0) == 0) continue;
        return {(key.flags & RenderFlagBits::upscale) != 0 ? 1.0 : 0.0,
                (key.flags & RenderFlagBits::linearFiltering) != 0 ? 1.0 : 0.0};
    }
    return {};
}

std::vector<double> branchesForced(SettingsRig& rig, int) { return {rig.app->state->rsp.branchesForced() ? 1.0 : 0.0}; }

struct Row {
    const char* name;
    GraphicsConfig start;
    ListBuilder (*frame)(uint16_t sentinel);
    std::function<void(SettingsRig&)> change;
    Measure measure;
    std::vector<double> before, after;
    double within;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

ListBuilder checker2x(uint16_t s) { return checkerFrame(s, 0x800); }
ListBuilder checker4x(uint16_t s) { return checkerFrame(s, 0x1000); }
ListBuilder checkerOneToOne(uint16_t s) { return checkerFrame(s, 0x400); }

const Row rows[] = {
    // In a 16:9 window the 3-D quad keeps its shape (its share of the width scales by
    // 4/3 / (16/9)) and a fill that reaches no screen edge is squeezed round the centre: 16
    // pixels wide at x 53 of the 427-pixel target.
    {"AspectRatioExpandWidensTheProjectionAndMovesTheFills", settings(0, 0, 0, 0), sceneFrame,
     [](SettingsRig& rig) { rig.apply(settings(0, 1, 0, 0)); }, sceneShares, {40, 0, 16}, {30, 53, 16}, 1.0},
    // Original placement anchors the left fill as if it were centred; Expand puts it at the edge.
    {"HUDPlacementMovesAnOriginAnchoredFillByItsWeight", settings(0, 1, 0, 0), sceneFrame,
     [](SettingsRig& rig) { rig.apply(settings(0, 1, 2, 0)); }, anchoredFill, {53, 16}, {0, 16}, 1.0},
    // Drawn at twice (four times) the scale, each 2x2 (4x4) block of the checkerboard's texels
    // is one grey pixel of the whole picture.
    {"Downsampling2xShowsTheWholePictureBoxFiltered", settings(0, 0, 0, 0), checker2x,
     [](SettingsRig& rig) { rig.apply(settings(0, 0, 0, 2)); }, wholeBoxFilteredPicture, {1, 0}, {1, 100}, 0.5},
    {"Downsampling4xShowsTheWholePictureBoxFiltered", settings(0, 0, 0, 0), checker4x,
     [](SettingsRig& rig) { rig.apply(settings(0, 0, 0, 4)); }, wholeBoxFilteredPicture, {1, 0}, {1, 100}, 0.5},
    // The default (anti-aliased pixel scaling) blends only the two window pixels the fill's edges
    // fall in, half and half; "Nearest", chosen in the game editor, blends none.
    {"FilteringFollowsTheUserConfiguration", settings(1, 1, 0, 0), edgesFrame,
     [](SettingsRig& rig) { rig.inEditor([](EditorFixture& editor) { editor.choose("Filtering", 0, "Nearest"); }); },
     blendedEdgePixels, {2, 0}, {0, 0}, 0.5},
    {"Upscale2DModeAndThreePointFilteringChangedWhileRunning", settings(0, 0, 0, 0), checkerOneToOne,
     [](SettingsRig& rig) {
         rig.inEditor([](EditorFixture& editor) {
             editor.choose("Upscale 2D Mode", 2, "All");
             editor.click("Game editor", configurationItem("Three-Point Filtering"));
         });
     },
     rectangleFlags, {0, 0}, {1, 1}, 0.5},
    {"ForceBranchToggledAloneInTheEditor", settings(0, 0, 0, 0), checkerOneToOne,
     [](SettingsRig& rig) {
         rig.inEditor([](EditorFixture& editor) { editor.click("Game editor", configurationItem("Force Branch")); });
     },
     branchesForced, {0}, {1}, 0.5},
};

/// Skips without the image converter or a display; the window is made on the display's own
/// window system.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!velkor::test::can_take_screenshots()) GTEST_SKIP() << "the image converter is not installed";
        const char* display = SettingsRig::display();
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display (run through with_display.sh)";
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
};

class GraphicsSetting : public WindowTest, public testing::WithParamInterface<Row> {};

void expectNear(const std::vector<double>& got, const std::vector<double>& expected, double within,
                const char* when) {
    ASSERT_EQ(got.size(), expected.size()) << when << ": nothing to read back";
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_NEAR(got[i], expected[i], within) << when << ", value " << i;
    }
}

TEST_P(GraphicsSetting, TakesEffect) {
    const Row& row = GetParam();
    SettingsRig rig(row.start);
    ASSERT_TRUE(rig.setUp());
    // The swap chain takes the window's size at the first present; the frames after it know it.
    rig.draw(row.frame(Sentinels[1]));
    {
        std::lock_guard lock(rig.app->sharedFrameState->mutex);
        ASSERT_EQ(rig.app->sharedFrameState->swapChainWidth, WindowWidth);
        ASSERT_EQ(rig.app->sharedFrameState->swapChainHeight, WindowHeight);
    }
    rig.draw(row.frame(Sentinels[0]));
    expectNear(row.measure(rig, 0), row.before, row.within, "before the change");
    row.change(rig);
    rig.draw(row.frame(Sentinels[1]));
    expectNear(row.measure(rig, 1), row.after, row.within, "after the change");
}

INSTANTIATE_TEST_SUITE_P(Settings, GraphicsSetting, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The presented picture itself, read back from the window.

using Filtering = UserConfiguration::Filtering;

/// Window pixels farther than 8 from what was expected of them: how many, and the first one.
struct Misses {
    uint32_t count = 0;
    std::string first;
    void check(const velkor::test::Screenshot& shot, uint32_t x, uint32_t y, RGB expected) {
        const RGB c = pixel(shot, x, y);
        if (std::abs(int(c.r) - expected.r) <= 8 && std::abs(int(c.g) - expected.g) <= 8 &&
            std::abs(int(c.b) - expected.b) <= 8) {
            return;
        }
        if (count++ == 0) {
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(c.r) + " " +
                    std::to_string(c.g) + " " + std::to_string(c.b) + ", not " + std::to_string(expected.r) + " " +
                    std::to_string(expected.g) + " " + std::to_string(expected.b);
        }
    }
};

class FilteredChecker : public WindowTest, public testing::WithParamInterface<Filtering> {};

/// A 1-pixel checkerboard in the 4:3 picture at 3 window pixels a console pixel (from x 160; the
/// picture starts at console line 1, the VI's origin). Nearest and the default keep every window
/// pixel of a console pixel its pure colour; Linear keeps the middle one pure and blends the others
/// bilinearly between texel centres (a third of the neighbour on each axis it leans to).
TEST_P(FilteredChecker, OnePixelCheckerAtThreeTimes) {
    const Filtering filtering = GetParam();
    SettingsRig rig(settings(0, 0, 0, 0), filtering);
    ASSERT_TRUE(rig.setUp());
    rig.draw(checkerFrame(Sentinels[1], 0x400));
    rig.draw(checkerFrame(Sentinels[0], 0x400));
    const velkor::test::Screenshot shot = rig.window(Sentinels[0]);
    ASSERT_FALSE(shot.rgb.empty()) << "the picture never showed";
    auto console = [](int32_t x, int32_t y) { return ((x + y) & 1) != 0 ? 255.0 : 0.0; };
    Misses misses;
    for (int32_t y = 72; y < 120; y++) {
        for (int32_t x = 72; x < 120; x++) {
            for (int32_t j = 0; j < 3; j++) {
                for (int32_t i = 0; i < 3; i++) {
                    double level = console(x, y);
                    if (filtering == Filtering::Linear) {
                        // The window pixel's centre in texels, less half a texel: between centres.
                        const double u = x + (i + 0.5) / 3.0 - 0.5, v = y + (j + 0.5) / 3.0 - 0.5;
                        const int32_t x0 = int32_t(std::floor(u)), y0 = int32_t(std::floor(v));
                        const double fx = u - x0, fy = v - y0;
                        level = (1 - fx) * (1 - fy) * console(x0, y0) + fx * (1 - fy) * console(x0 + 1, y0) +
                                (1 - fx) * fy * console(x0, y0 + 1) + fx * fy * console(x0 + 1, y0 + 1);
                    }
                    const uint8_t l = uint8_t(std::lround(level));
                    misses.check(shot, uint32_t(160 + 3 * x + i), uint32_t(3 * (y - 1) + j), RGB{l, l, l});
                }
            }
        }
    }
    EXPECT_EQ(misses.count, 0u) << misses.first;
}

std::string filteringName(const testing::TestParamInfo<Filtering>& info) {
    const char* names[] = {"Nearest", "Linear", "AntiAliasedPixelScaling"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(PresentedPicture, FilteredChecker,
                         testing::Values(Filtering::Nearest, Filtering::Linear, Filtering::AntiAliasedPixelScaling),
                         filteringName);

struct EdgeCase {
    const char* name;
    GraphicsConfig start;
    Filtering filtering;
    /// The picture's columns in the window.
    uint32_t left, right;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class PictureEdges : public WindowTest, public testing::WithParamInterface<EdgeCase> {};

/// A fill over the whole picture reaches the picture's outermost window pixels at its full colour
/// in every filter: the 4:3 picture (x 160-1119), widened (x 0-1279, 426.7 console pixels of a
/// 427-pixel target), widened and downsampled by 2 and by 4 (targets 853 and 1707 wide), and
/// widened at the window's integer scale. The bottom line, past the framebuffer's last row (the VI
/// shows 240 lines from its origin, the framebuffer's second row), repeats that last row.
TEST_P(PictureEdges, FullScreenFillReachesTheEdgesAtFullColour) {
    const EdgeCase& c = GetParam();
    SettingsRig rig(c.start, c.filtering);
    ASSERT_TRUE(rig.setUp());
    rig.draw(fullFrame(Sentinels[1]));
    rig.draw(fullFrame(Sentinels[0]));
    const velkor::test::Screenshot shot = rig.window(Sentinels[0]);
    ASSERT_FALSE(shot.rgb.empty()) << "the picture never showed";
    const RGB fillColour = rgb(Sentinels[0]);
    Misses misses;
    for (uint32_t y = 0; y < WindowHeight; y += 7) {
        for (uint32_t x : {c.left, c.left + 1, c.left + 2, c.right - 3, c.right - 2, c.right - 1}) {
            misses.check(shot, x, y, fillColour);
        }
    }
    for (uint32_t x = c.left; x < c.right; x += 7) {
        for (uint32_t y : {0u, 1u, 2u, WindowHeight - 3, WindowHeight - 2, WindowHeight - 1}) {
            misses.check(shot, x, y, fillColour);
        }
    }
    EXPECT_EQ(misses.count, 0u) << misses.first;
}

const EdgeCase edgeCases[] = {
    {"OriginalNearest", settings(0, 0, 0, 0), Filtering::Nearest, 160, 1120},
    {"OriginalLinear", settings(0, 0, 0, 0), Filtering::Linear, 160, 1120},
    {"OriginalPixelScaling", settings(0, 0, 0, 0), Filtering::AntiAliasedPixelScaling, 160, 1120},
    {"ExpandNearest", settings(0, 1, 0, 0), Filtering::Nearest, 0, 1280},
    {"ExpandLinear", settings(0, 1, 0, 0), Filtering::Linear, 0, 1280},
    {"ExpandPixelScaling", settings(0, 1, 0, 0), Filtering::AntiAliasedPixelScaling, 0, 1280},
    {"ExpandDownsampling2xNearest", settings(0, 1, 0, 2), Filtering::Nearest, 0, 1280},
    {"ExpandDownsampling2xLinear", settings(0, 1, 0, 2), Filtering::Linear, 0, 1280},
    {"ExpandDownsampling2xPixelScaling", settings(0, 1, 0, 2), Filtering::AntiAliasedPixelScaling, 0, 1280},
    {"ExpandDownsampling4xPixelScaling", settings(0, 1, 0, 4), Filtering::AntiAliasedPixelScaling, 0, 1280},
    {"ExpandAtTheWindowScaleLinear", settings(2, 1, 0, 0), Filtering::Linear, 0, 1280},
};

INSTANTIATE_TEST_SUITE_P(PresentedPicture, PictureEdges, testing::ValuesIn(edgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

class PresentedPicture : public WindowTest {};

/// Widened and downsampled by 2, the picture is 426.7 texels of the copy: the 853-pixel target's
/// last column (852, white, with 851) is a block of its own that reaches the window's last columns
/// whole, next to the block of 850 (black) and 851 (white).
TEST_F(PresentedPicture, DownsamplingKeepsThePicturesLastColumn) {
    for (const Filtering filtering : {Filtering::Nearest, Filtering::AntiAliasedPixelScaling}) {
        SCOPED_TRACE(int(filtering));
        SettingsRig rig(settings(0, 1, 2, 2), filtering);
        ASSERT_TRUE(rig.setUp());
        rig.draw(lastColumnFrame(Sentinels[1]));
        rig.draw(lastColumnFrame(Sentinels[0]));
        const velkor::test::Screenshot shot = rig.window(Sentinels[0]);
        ASSERT_FALSE(shot.rgb.empty()) << "the picture never showed";
        Misses misses;
        for (uint32_t x : {WindowWidth - 2, WindowWidth - 1}) misses.check(shot, x, 360, RGB{255, 255, 255});
        misses.check(shot, WindowWidth - 4, 360, RGB{128, 128, 128});
        EXPECT_EQ(misses.count, 0u) << misses.first;
    }
}

/// With Expand at the window's integer scale from the start, the first workload is already drawn
/// at the window's shape: its target and the first picture in the window are 1280 wide.
TEST_F(PresentedPicture, TheFirstPictureHasTheShapeOfTheSettings) {
    SettingsRig rig(settings(2, 1, 0, 0));
    ASSERT_TRUE(rig.setUp());
    rig.draw(fullFrame(Sentinels[1]));
    const TargetPicture target = rig.target();
    EXPECT_EQ(target.width, 1280u);
    EXPECT_EQ(target.height, 720u);
    const velkor::test::Screenshot shot = rig.window(Sentinels[1]);
    ASSERT_FALSE(shot.rgb.empty()) << "the picture never showed";
    uint32_t filled = 0;
    for (uint32_t x = 0; x < WindowWidth; x++) filled += pixel(shot, x, 360) == rgb(Sentinels[1]);
    EXPECT_EQ(filled, WindowWidth);
}

/// Expand at 3 target pixels a console pixel: the 4:3 area starts at x 160 of the 1280-pixel target,
/// a grid of 3 whose origin is not 0. Fills anchored at the edges are whole (48 pixels) and flush
/// with them; one anchored at the centre lies on the centred content's grid and meets the fill with
/// no origin that follows it (x 156 of the picture: 3 x 156 + 160) without a gap.
TEST_F(PresentedPicture, AnchoredFillsAtThreeTimesKeepTheirGrid) {
    SettingsRig rig(settings(2, 1, 2, 0));
    ASSERT_TRUE(rig.setUp());
    rig.draw(anchoredFrame(Sentinels[1]));
    rig.draw(anchoredFrame(Sentinels[0]));
    const TargetPicture target = rig.target();
    ASSERT_EQ(target.width, 1280u);
    using Run = std::pair<double, double>;
    EXPECT_EQ(target.run(40, rgb(Red)), Run(0, 48)) << "anchored left";
    EXPECT_EQ(target.run(40, rgb(Blue)), Run(1232, 48)) << "anchored right";
    EXPECT_EQ(target.run(80, rgb(White)), Run(580, 48)) << "anchored at the centre";
    EXPECT_EQ(target.run(80, rgb(Red)), Run(628, 48)) << "no origin";
}

} // namespace
} // namespace QELD::test
