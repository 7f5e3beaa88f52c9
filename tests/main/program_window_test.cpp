// The built program in a window of a virtual display: what the player sees before a game starts.
#include <gtest/gtest.h>

#include "eventually.h"
#include "program_run.h"
#include "screenshot.h"
#include "temp_folder.h"
#include "ui_assets.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

/// The width x height rectangle of shot at (x, y); empty when it does not fit.
velkor::test::Screenshot crop(const velkor::test::Screenshot& shot, uint32_t x, uint32_t y, uint32_t width,
                              uint32_t height) {
    velkor::test::Screenshot out;
    if (shot.rgb.empty() || x + width > shot.width || y + height > shot.height) return out;
    out.width = width;
    out.height = height;
    for (uint32_t row = 0; row < height; ++row) {
        const auto begin = shot.rgb.begin() + (size_t(y + row) * shot.width + x) * 3;
        out.rgb.insert(out.rgb.end(), begin, begin + size_t(width) * 3);
    }
    return out;
}

struct Rgb {
    uint8_t r, g, b;
};

Rgb pixel(const velkor::test::Screenshot& shot, uint32_t x, uint32_t y) {
    const size_t i = (size_t(y) * shot.width + x) * 3;
    return {shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]};
}

// The theme's Primary (the notes) against the greys and whites of names and choices.
bool is_blue(Rgb p) { return p.b >= 100 && p.b > 2 * p.r && p.b * 10 > p.g * 16; }
bool is_lit(Rgb p) { return std::max({p.r, p.g, p.b}) > 40; }
bool is_white(Rgb p) { return std::min({p.r, p.g, p.b}) >= 200; }

struct Span {
    uint32_t first, last;
};

/// One option row of an options page with a note beside its choices, read from the picture.
struct NotedRow {
    Span lines;                 // the rows of the note's lines
    uint32_t names_above = 0;   // option names above it
    std::vector<Span> choices;  // the choices' ink, left to right
    uint32_t note_left = 0;
};

/// The noted rows in the left column [x0, x1) between y0 and y1, spans of ink closer than
/// `word` pixels making one choice.
std::vector<NotedRow> noted_rows(const velkor::test::Screenshot& shot, uint32_t x0, uint32_t x1, uint32_t y0,
                                 uint32_t y1, uint32_t word) {
    // Rows holding pixels of a kind, joined over gaps of up to `join` rows.
    const auto bands = [&](bool (*kind)(Rgb), uint32_t join, uint32_t min_height) {
        std::vector<Span> out;
        for (uint32_t y = y0; y < y1; ++y) {
            bool any = false;
            for (uint32_t x = x0; x < x1 && !any; ++x) any = kind(pixel(shot, x, y));
            if (!any) continue;
            if (!out.empty() && y - out.back().last <= join) out.back().last = y;
            else out.push_back({y, y});
        }
        std::erase_if(out, [&](const Span& s) { return s.last - s.first + 1 < min_height; });
        return out;
    };
    const std::vector<Span> names = bands(&is_white, 1, 10); // the names are the tall white lines
    std::vector<NotedRow> rows;
    for (const Span& lines : bands(&is_blue, 3, 1)) {
        NotedRow row;
        row.lines = lines;
        row.names_above = uint32_t(std::count_if(names.begin(), names.end(), [&](const Span& n) { return n.last < lines.first; }));
        row.note_left = x1;
        for (uint32_t y = lines.first; y <= lines.last; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                if (is_blue(pixel(shot, x, y))) row.note_left = std::min(row.note_left, x);
        // The note's own soft edge is left out.
        for (uint32_t x = x0; x + 2 < row.note_left; ++x) {
            bool ink = false;
            for (uint32_t y = lines.first; y <= lines.last && !ink; ++y) ink = is_lit(pixel(shot, x, y));
            if (!ink) continue;
            if (!row.choices.empty() && x - row.choices.back().last < word) row.choices.back().last = x;
            else row.choices.push_back({x, x});
        }
        rows.push_back(row);
    }
    return rows;
}

/// The program's window in the middle of the screen.
velkor::test::Screenshot window_of(const char* display, uint32_t width, uint32_t height) {
    const velkor::test::Screenshot screen = velkor::test::take_screenshot(display);
    return crop(screen, (screen.width - width) / 2, (screen.height - height) / 2, width, height);
}

/// The 800 x 600 window once `done` holds for what it shows; empty when it never does.
std::optional<velkor::test::Screenshot> window_once(const char* display,
                                                    const std::function<bool(const velkor::test::Screenshot&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        const velkor::test::Screenshot window = window_of(display, 800, 600);
        if (!window.rgb.empty() && done(window)) return window;
        std::this_thread::sleep_for(250ms);
    }
    return std::nullopt;
}

bool xdotool_key(const char* display, const std::string& keys) {
    return std::system(("DISPLAY='" + std::string(display) + "' xdotool key --delay 50 " + keys).c_str()) == 0;
}

/// Where xdotool says the pointer is, as "x y"; empty when it cannot tell.
std::string pointer_location(const char* display) {
    std::string out;
    FILE* pipe = popen(("DISPLAY='" + std::string(display) + "' xdotool getmouselocation").c_str(), "r");
    if (pipe == nullptr) return out;
    int x = -1, y = -1;
    if (fscanf(pipe, "x:%d y:%d", &x, &y) == 2) out = std::to_string(x) + " " + std::to_string(y);
    pclose(pipe);
    return out;
}

/// The runs of rows in [y0, y1) holding a pixel of the kind in columns [x0, x1).
std::vector<Span> rows_with(const velkor::test::Screenshot& shot, bool (*kind)(Rgb), uint32_t x0, uint32_t x1,
                            uint32_t y0, uint32_t y1) {
    std::vector<Span> out;
    for (uint32_t y = y0; y < y1; ++y) {
        bool any = false;
        for (uint32_t x = x0; x < x1 && !any; ++x) any = kind(pixel(shot, x, y));
        if (!any) continue;
        if (!out.empty() && out.back().last + 1 == y) out.back().last = y;
        else out.push_back({y, y});
    }
    return out;
}

// The focus look: the pulse between the theme's Secondary and SecondaryL, a gold.
bool is_gold(Rgb p) { return p.r >= 200 && p.g >= 130 && p.b <= 170 && p.r >= p.b + 70; }
// The box of a selected or hovered launcher option against the launcher's background.
bool is_option_box(Rgb p) { return std::max({p.r, p.g, p.b}) >= 30 && std::max({p.r, p.g, p.b}) < 80; }

} // namespace

TEST(ProgramWindow, ShowsTheLauncherNotABlackWindowAndQuitsOnSigterm) {
    const char* display = getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    if (!velkor::test::can_take_screenshots()) GTEST_SKIP() << "xwd or convert is not installed.";
    velkor::test::TempFolder folder("program_window");
    velkor::test::link_ui_assets(folder.path());
    std::ofstream(folder.path() / "portable.txt") << "";
    // A window smaller than the virtual screen, so that all of it is on the screenshot.
    velkor::test::ProgramRun run(PROGRAM_PATH, folder.path(),
                                 {{"--window", "800x600"}, {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "VELKOR_NO_MESSAGE_BOX=1"}, 0});
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: x11\n", velkor::test::hang_bound)) << run.output();
    // The launcher's label is drawn over a black picture: wait until some of it is lit.
    velkor::test::Screenshot shot;
    size_t lit = 0;
    velkor::test::eventually([&] {
        shot = velkor::test::take_screenshot(display);
        lit = velkor::test::lit_pixels(shot);
        return lit > 100; // the program's name in small type
    });
    EXPECT_GT(lit, 100u) << "the window stayed black (" << shot.width << "x" << shot.height << ")\n" << run.output();
    // The launcher with no stored ROM: the name, "Load ROM" focused (its text pulses) and the
    // other four options, the version (the golden shows v0.1.16; a new version needs a new
    // golden). The window sits in the middle of the screen, the pointer over "Controls", which
    // does not look hovered before the pointer moves.
    const velkor::test::Screenshot golden = velkor::test::read_png(VELKOR_GOLDEN_DIR "/launcher_window.png");
    ASSERT_EQ(golden.width, 800u);
    size_t differing = SIZE_MAX;
    velkor::test::eventually([&] {
        const velkor::test::Screenshot window =
            crop(velkor::test::take_screenshot(display), (shot.width - 800) / 2, (shot.height - 600) / 2, 800, 600);
        differing = velkor::test::differing_pixels(window, golden);
        return differing < 2000;
    });
    EXPECT_LT(differing, 2000u) << "the launcher differs from the golden";
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(velkor::test::hang_bound), 0) << run.output();
    EXPECT_EQ(run.output().find("validation error"), std::string::npos) << run.output();
}

// A first start with the pointer over "Controls", keys only. Before the pointer moves, one
// option looks selected, the focused "Load ROM"; the program leaves the pointer where it was.
// Down, Return opens the controls, and Down walks from the tab row to the last binding, which
// is shown inside the list with its focus look.
TEST(ProgramWindow, AFirstStartShowsOneSelectedOptionAndTheControlsKeepTheFocusedBindingInView) {
    const char* display = getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    if (!velkor::test::can_take_screenshots()) GTEST_SKIP() << "xwd or convert is not installed.";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed.";
    velkor::test::TempFolder folder("program_controls_walk");
    velkor::test::link_ui_assets(folder.path());
    std::ofstream(folder.path() / "portable.txt") << "";
    // The window opens in the middle of the screen; its middle, where "Controls" lies, is under
    // the pointer.
    const velkor::test::Screenshot screen = velkor::test::take_screenshot(display);
    ASSERT_FALSE(screen.rgb.empty());
    const std::string middle = std::to_string(screen.width / 2) + " " + std::to_string(screen.height / 2);
    ASSERT_EQ(std::system(("DISPLAY='" + std::string(display) + "' xdotool mousemove " + middle).c_str()), 0);
    ASSERT_EQ(pointer_location(display), middle);
    velkor::test::ProgramRun run(PROGRAM_PATH, folder.path(),
                                 {{"--window", "800x600"}, {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "VELKOR_NO_MESSAGE_BOX=1"}, 0});
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: x11\n", 30s)) << run.output();
    // Each step waits for what it leads to; the deadline only catches a hang.
    const auto until = [&](const std::function<bool(const velkor::test::Screenshot&)>& done) {
        return window_once(display, done);
    };
    // The options' boxes down the column left of their names (x 210), in the launcher.
    const auto option_boxes = [](const velkor::test::Screenshot& shot) {
        return rows_with(shot, &is_option_box, 210, 214, 220, 450);
    };
    const std::optional<velkor::test::Screenshot> launcher =
        until([&](const auto& shot) { return !option_boxes(shot).empty(); });
    ASSERT_TRUE(launcher) << "no launcher option looks selected\n" << run.output();
    const std::vector<Span> boxes = option_boxes(*launcher);
    EXPECT_EQ(boxes.size(), 1u) << "more than the focused option looks selected";
    EXPECT_LE(boxes[0].first, 255u) << "the box is not Load ROM's";
    EXPECT_GE(boxes[0].last, 255u) << "the box is not Load ROM's";
    EXPECT_EQ(pointer_location(display), middle) << "the program moved the pointer";

    ASSERT_TRUE(xdotool_key(display, "Down Return"));
    // The settings open at the controls, whose tab (from x 160 in the tab row) has the focus look.
    ASSERT_TRUE(until([&](const auto& shot) { return !rows_with(shot, &is_gold, 160, 300, 40, 75).empty(); }))
        << "the controls did not open";
    std::string downs;
    for (int i = 0; i < 24; ++i) downs += " Down"; // from the tab row to the 24th and last binding
    ASSERT_TRUE(xdotool_key(display, downs));
    // The list of bindings: below the tab row, above the footer, the two binding columns.
    constexpr uint32_t kListTop = 82, kListBottom = 500, kBindingsLeft = 172, kBindingsRight = 342;
    const std::optional<velkor::test::Screenshot> page = until([&](const auto& shot) {
        const std::vector<Span> gold = rows_with(shot, &is_gold, kBindingsLeft, kBindingsRight, kListTop, kListBottom);
        return !gold.empty() && gold.back().last > (kListTop + kListBottom) / 2;
    });
    EXPECT_TRUE(page) << "the focused binding is not in view at the foot of the list";
    EXPECT_EQ(pointer_location(display), middle) << "the program moved the pointer";
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(20s), 0) << run.output();
}

// A first start, keys only: Down, Down, Return opens the settings; Right, Right, Return shows the
// graphics tab. At 800 x 600 (24 dp are 13.3 pixels) the rows with a note (downsampling at Auto,
// and anti-aliasing on a device without programmable sample positions) keep their choices
// apart and the note wraps beside them.
TEST(ProgramWindow, TheGraphicsTabOfAFirstStartKeepsEachNotedRowsChoicesApart) {
    const char* display = getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    if (!velkor::test::can_take_screenshots()) GTEST_SKIP() << "xwd or convert is not installed.";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed.";
    velkor::test::TempFolder folder("program_graphics_tab");
    velkor::test::link_ui_assets(folder.path());
    std::ofstream(folder.path() / "portable.txt") << "";
    velkor::test::ProgramRun run(PROGRAM_PATH, folder.path(),
                                 {{"--window", "800x600"}, {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "VELKOR_NO_MESSAGE_BOX=1"}, 0});
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: x11\n", 30s)) << run.output();
    // Each step waits for what it leads to; the deadline only catches a hang.
    const auto until = [&](const std::function<bool(const velkor::test::Screenshot&)>& done) {
        return window_once(display, done);
    };
    const auto blue_pixels = [](const velkor::test::Screenshot& shot) {
        size_t blue = 0;
        for (uint32_t y = 0; y < shot.height; ++y)
            for (uint32_t x = 0; x < shot.width; ++x) blue += is_blue(pixel(shot, x, y));
        return blue;
    };
    // The launcher's blue title, then the settings without it.
    ASSERT_TRUE(until([&](const auto& shot) { return blue_pixels(shot) > 500; })) << run.output();
    ASSERT_TRUE(xdotool_key(display, "Down Down Return"));
    ASSERT_TRUE(until([&](const auto& shot) { return blue_pixels(shot) < 50; })) << "the settings did not open";
    ASSERT_TRUE(xdotool_key(display, "Right Right Return"));
    constexpr uint32_t kLeft = 45, kMiddle = 400, kTop = 80, kBottom = 515;
    const std::optional<velkor::test::Screenshot> page = until([&](const auto& shot) {
        return !noted_rows(shot, kLeft, kMiddle, kTop, kBottom, 9).empty();
    });
    ASSERT_TRUE(page) << "no row of the graphics tab shows a note";
    const float dp = 600.0f / 1080.0f;
    const std::vector<NotedRow> rows = noted_rows(*page, kLeft, kMiddle, kTop, kBottom, 9);
    EXPECT_EQ(rows.front().names_above, 2u) << "the first note is downsampling's, the second row";
    for (const NotedRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "the row noted at y " << row.lines.first);
        ASSERT_EQ(row.choices.size(), 3u) << "three choices, told apart";
        for (size_t i = 0; i + 1 < row.choices.size(); ++i) {
            EXPECT_GE(float(row.choices[i + 1].first - row.choices[i].last - 1), 24 * dp - 1) << "after choice " << i;
        }
        EXPECT_GE(float(row.note_left - row.choices.back().last - 1), 12 * dp - 1) << "the note after the choices";
    }
    const NotedRow& downsampling = rows.front();
    EXPECT_GT(downsampling.lines.last - downsampling.lines.first, uint32_t(24 * dp)) << "the note wraps";
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(20s), 0) << run.output();
}

namespace {

/// The processes whose parent is pid, from /proc.
std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream list(task.path() / "children");
        for (pid_t child; list >> child;) children.push_back(child);
    }
    return children;
}

std::string command_of(pid_t pid) {
    std::string name;
    std::ifstream("/proc/" + std::to_string(pid) + "/comm") >> name;
    return name;
}

/// Makes this test program the reaper of the processes orphaned below it, for as long as it
/// lives: what outlives the program under test comes here instead of to init. Afterwards
/// leftovers() names them (and ends them).
class OrphanCatcher {
public:
    OrphanCatcher() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~OrphanCatcher() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    /// The children of this program once ours has been reaped, which are the orphans; each is
    /// ended and reaped. Waits for them to go first: ending them may take the program a moment.
    std::string leftovers() {
        std::vector<pid_t> left;
        velkor::test::eventually([&] {
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            left = children_of(getpid());
            return left.empty();
        });
        std::string names;
        for (pid_t pid : left) {
            names += " " + command_of(pid) + " (" + std::to_string(pid) + ")";
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return names;
    }
};

std::filesystem::path program_of(pid_t pid) {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
}

std::string arguments_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

/// The first child of the program that runs another program (a fork of the program still runs
/// the program) without `not_with` among its arguments; 0 while there is none.
pid_t box_process(pid_t program, const std::string& not_with = "") {
    const std::filesystem::path own = program_of(program);
    for (pid_t child : children_of(program)) {
        const std::filesystem::path runs = program_of(child);
        if (runs.empty() || runs == own) continue;
        // A child on its way out has no command line left while its program still shows: the
        // chooser ending is no box.
        const std::string arguments = arguments_of(child);
        if (arguments.empty()) continue;
        if (not_with.empty() || arguments.find(not_with) == std::string::npos) return child;
    }
    return 0;
}

} // namespace

// Without its assets the program shows why in a box before it ends; a quit signal then ends the
// program, and the box goes with it.
TEST(ProgramWindow, TheStartUpBoxGoesWithTheProgramThatAQuitSignalEnds) {
    const char* display = getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    OrphanCatcher orphans;
    velkor::test::TempFolder folder("program_no_assets");
    std::ofstream(folder.path() / "portable.txt") << "";
    velkor::test::ProgramRun run(PROGRAM_PATH, folder.path(),
                                 {{"--window", "800x600"}, {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "VELKOR_NO_MESSAGE_BOX=0"}, 0});
    ASSERT_TRUE(velkor::test::eventually([&] { return box_process(run.pid()) != 0; })) << "no box\n" << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(velkor::test::hang_bound), -SIGTERM) << run.output();
    EXPECT_EQ(orphans.leftovers(), "") << "outlived the program";
}

// "Load ROM" with a file that is no ROM: while its box is up a quit signal closes the box and the
// program quits as ever, with status 0.
TEST(ProgramWindow, AQuitSignalDuringTheRomBoxClosesItAndQuitsAsUsual) {
    const char* display = getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "No display (run through xvfb-run).";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed.";
    if (access("/usr/bin/zenity", X_OK) != 0) GTEST_SKIP() << "zenity is not installed.";
    OrphanCatcher orphans;
    velkor::test::TempFolder folder("program_rom_box");
    velkor::test::link_ui_assets(folder.path());
    std::ofstream(folder.path() / "portable.txt") << "";
    // The chooser picks a text file at once; the desktop's boxes are the real ones.
    const std::filesystem::path bin = folder.path() / "bin", not_a_rom = folder.path() / "notes.txt";
    std::filesystem::create_directories(bin);
    std::ofstream(not_a_rom) << "not a ROM at all";
    std::ofstream(bin / "zenity") << "#!/bin/sh\nif [ \"$1\" != --file-selection ]; then exec /usr/bin/zenity \"$@\"; fi\necho '"
                                  << not_a_rom.string() << "'\n";
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    // The window opens in the middle of the screen, under the pointer, which gives it the keys.
    const velkor::test::Screenshot screen = velkor::test::take_screenshot(display);
    const std::string middle = std::to_string(screen.width / 2) + " " + std::to_string(screen.height / 2);
    ASSERT_EQ(std::system(("DISPLAY='" + std::string(display) + "' xdotool mousemove " + middle).c_str()), 0);
    velkor::test::ProgramRun run(PROGRAM_PATH, folder.path(),
                                 {{"--window", "800x600"},
                                  {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "VELKOR_NO_MESSAGE_BOX=0",
                                   "PATH=" + bin.string() + ":" + getenv("PATH")},
                                  0});
    ASSERT_TRUE(run.wait_for_output("SDL Video Driver: x11\n", velkor::test::hang_bound)) << run.output();
    // Return on the focused "Load ROM", once the launcher is drawn.
    ASSERT_TRUE(window_once(display, [](const velkor::test::Screenshot& shot) { return velkor::test::lit_pixels(shot) > 100; }));
    ASSERT_TRUE(xdotool_key(display, "Return"));
    ASSERT_TRUE(velkor::test::eventually([&] { return box_process(run.pid(), "--file-selection") != 0; }))
        << "no box\n" << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(velkor::test::hang_bound), 0) << "the quit signal waited for the box\n" << run.output();
    EXPECT_NE(run.output().find("[ERROR] This is not a valid ROM file.\n"), std::string::npos) << run.output();
    EXPECT_EQ(orphans.leftovers(), "") << "outlived the program";
}
