// The real executables, started the way a player starts them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/gl/model_gl_helpers.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct ProgramRun {
    int status = -1;
    std::string errors;
};

// Runs a game program in dir with a time limit; stderr is collected, and
// stdout too with bothStreams. environment goes before it (env's syntax:
// its -u options first).
ProgramRun runProgram(const std::string& dir, const std::string& program, int seconds,
                      const std::string& environment = "SDL_AUDIODRIVER=dummy", bool bothStreams = false) {
    std::string command = "cd '" + dir + "' && env " + environment + " timeout " + std::to_string(seconds) + " '" +
                          std::string(GAME_DIR) + "/" + program + "' " + (bothStreams ? "2>&1" : "2>&1 >/dev/null");
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.errors += buffer;
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(StartUp, EmptyDataFolderGivesOneLinePerMissingFileAndStatusOne) {
    char pattern[] = "/tmp/skarn-empty-XXXXXX";
    std::string dir = mkdtemp(pattern);
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/data'").c_str()), 0);
    ProgramRun run = runProgram(dir, "skarn", 20);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("configVars.dat"), std::string::npos);
    EXPECT_NE(run.errors.find("data\\tracks\\0.trk"), std::string::npos);
    EXPECT_NE(run.errors.find("data\\envMap\\sky.png"), std::string::npos);
    // Each line names one file.
    size_t lines = 0;
    for (char c : run.errors) lines += c == '\n';
    EXPECT_GE(lines, 20u);
    EXPECT_EQ(run.errors.find("Segmentation"), std::string::npos);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(StartUp, AWindowThatCannotOpenIsSaidInOneLineWithSdlsReason) {
    char pattern[] = "/tmp/skarn-video-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    struct Case {
        int width, height, depth, multisample;
        const char* window;
    } cases[] = {
        {99999999, 99999999, 32, 0, "99999999x99999999 at 32 bits"},
        {-800, -800, 32, 0, "-800x-800 at 32 bits"},
        {800, 600, 127, 0, "800x600 at 127 bits"},
        {800, 600, 32, 99, "800x600 at 32 bits, 2147483647 samples"},  // 2^99 is held at the largest integer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // The first three items, the calibration, and option 7 as item 36.
        std::string config = std::to_string(c.width) + "\n" + std::to_string(c.height) + "\n" +
                             std::to_string(c.depth) + "\n0\n0\n";
        for (int i = 6; i <= 35; ++i) config += (i <= 17 ? "1\n" : "0\n");
        config += std::to_string(c.multisample) + "\n";
        FILE* f = std::fopen((dir + "/configVars.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(config.c_str(), f);
        std::fclose(f);
        const ProgramRun run = runProgram(dir, "skarn", 20);
        EXPECT_EQ(run.status, 1);
        const std::string head = std::string("Unable to open a window of ") + c.window + " (configVars.dat): ";
        ASSERT_EQ(run.errors.rfind(head, 0), 0u) << run.errors;
        // One line, ending in SDL's own reason.
        EXPECT_GT(run.errors.size(), head.size() + 2) << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    }
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// In a forked child before exec: no signal blocked, as for a program the
// player starts, and the child ends with the test. The caller closes the
// descriptors it does not pass on (the test's own X connection among them).
void startChild() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// A game folder of its own in /tmp: the shipped config and a link to the data.
std::string makeGameFolder(const char* name, const std::string& config = "") {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    const std::string dir = mkdtemp(pattern.data());
    const std::string copy = config.empty() ? "cp '" + std::string(GAME_DIR) + "/configVars.dat' '" + dir + "/'"
                                            : "printf '%s' '" + config + "' > '" + dir + "/configVars.dat'";
    if (std::system(("ln -s '" + std::string(GAME_DIR) + "/data' '" + dir + "/data' && " + copy).c_str()) != 0)
        return "";
    return dir;
}

size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Without a display the game never takes over the terminal with a text-mode
// video driver: one line says there is no display and how to run it
// headless, and it ends with status 1, before a window or a sound.
TEST(StartUp, WithoutADisplayOneLineSaysHowToRunIt) {
    const std::string dir = makeGameFolder("skarn-nodisplay");
    ASSERT_FALSE(dir.empty());
    const struct {
        const char* environment;
        const char* begins;
    } cases[] = {
        {"-u DISPLAY -u SDL_VIDEODRIVER", "No display: DISPLAY is not set"},
        {"-u SDL_VIDEODRIVER DISPLAY=", "No display: DISPLAY is not set"},
        {"-u SDL_VIDEODRIVER DISPLAY=:4093", "No display: DISPLAY=:4093 names no X server that answers"},
        {"-u DISPLAY SDL_VIDEODRIVER=aalib", "SDL_VIDEODRIVER=aalib does not open a window with OpenGL"},
        {"SDL_VIDEODRIVER=caca", "SDL_VIDEODRIVER=caca does not open a window with OpenGL"},
        {"-u DISPLAY SDL_VIDEODRIVER=fbcon", "SDL_VIDEODRIVER=fbcon does not open a window with OpenGL"},
    };
    for (const auto& c : cases) {
        for (const char* program : {"skarn", "skarn-menu", "skarn-demo"}) {
            SCOPED_TRACE(std::string(c.environment) + " " + program);
            const ProgramRun run =
                runProgram(dir, program, 20, std::string(c.environment) + " SDL_AUDIODRIVER=dummy", true);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.errors.rfind(c.begins, 0), 0u) << run.errors;
            EXPECT_EQ(lineCount(run.errors), 1u) << "one line and nothing else on the terminal: " << run.errors;
            EXPECT_NE(run.errors.find("xvfb-run -a -s '-screen 0 1024x768x24' " + std::string(program)),
                      std::string::npos)
                << run.errors;
        }
    }
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// With sound on and no sound card, SDL's own audio stays shut: the only
// line is the game's own about the sound (ALSA, were it asked, would print
// its complaints about card 0). The gear scene opens the sound at once and
// runs until stopped.
TEST(StartUp, SoundOnWithoutASoundCardPrintsOnlyTheGamesLine) {
    std::string config = "800\n600\n32\n0\n0\n";
    for (int k = 0; k < 6; ++k) config += "-1\n1\n";
    config += "0\n86\n87\n54\n52\n84\n84\n85\n0\n0\n0\n";
    for (int i = 0; i < 24; ++i) config += i == 12 ? "1\n" : "0\n";
    const std::string dir = makeGameFolder("skarn-quiet", config);
    ASSERT_FALSE(dir.empty());
    // No driver named: each library looks for the machine's own device.
    const ProgramRun run = runProgram(dir, "skarn-gears", 4, "-u SDL_AUDIODRIVER -u ALSOFT_DRIVERS -u AUDIODEV");
    EXPECT_EQ(run.status, 124) << "the gear scene ran until stopped: " << run.errors;
    EXPECT_EQ(run.errors.find("ALSA"), std::string::npos) << run.errors;
    if (!run.errors.empty()) {
        EXPECT_EQ(run.errors, "sound: no audio device could be opened; the game goes on silent\n");
    }
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// An advisory lock on the game folder in this process, as a running copy holds it.
struct FolderLock {
    explicit FolderLock(const std::string& dir) {
        fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~FolderLock() {
        if (fd >= 0) close(fd);
    }
    int fd = -1;
    bool held = false;
};

// Two copies in one game folder would each write player.dat, configVars.dat
// and records.dat over the other's. The programs that write them refuse to
// start beside another: one line, status 1, before any window. The demo and
// the gear scene write nothing and run beside them, as the tests run them.
TEST(StartUp, ASecondCopyInTheSameFolderSaysSoAndStops) {
    const std::string dir = makeGameFolder("skarn-twice");
    ASSERT_FALSE(dir.empty());
    const std::string busy =
        "The game is already running in this folder (" + dir + "); close it before starting another.\n";
    {
        FolderLock running(dir);
        ASSERT_TRUE(running.held);
        for (const char* program : {"skarn", "skarn-menu", "skarn-editor"}) {
            const ProgramRun run = runProgram(dir, program, 20);
            EXPECT_EQ(run.status, 1) << program;
            EXPECT_EQ(run.errors, busy) << program;
        }
        for (const char* program : {"skarn-gears", "skarn-demo"}) {
            const ProgramRun run = runProgram(dir, program, 3);
            EXPECT_EQ(run.status, 124) << program << " runs until stopped: " << run.errors;
            EXPECT_EQ(run.errors.find("already running"), std::string::npos) << program;
        }
    }

    // Two real copies: the menu holds the folder while it runs, a second
    // race is refused, and the folder is free again once the menu has gone.
    const pid_t menu = fork();
    if (menu == 0) {
        startChild();
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        closefrom(3);
        const std::string program = std::string(GAME_DIR) + "/skarn-menu";
        execl(program.c_str(), "skarn-menu", static_cast<char*>(nullptr));
        _exit(127);
    }
    bool taken = false;
    for (int tries = 0; tries < 200 && !taken; ++tries) {
        usleep(50000);
        taken = !FolderLock(dir).held;
    }
    EXPECT_TRUE(taken) << "the menu never held its folder";
    const ProgramRun second = runProgram(dir, "skarn", 20);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.errors, busy);
    EXPECT_EQ(waitpid(menu, nullptr, WNOHANG), 0) << "the first copy runs on";
    kill(menu, SIGKILL);
    waitpid(menu, nullptr, 0);
    EXPECT_TRUE(FolderLock(dir).held) << "the lock ends with the copy that held it";
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A game folder that cannot be written still starts the game, which says
// once that nothing is saved. Root writes anywhere, so as root the program
// runs as nobody; nobody may not reach this display, so the run ends at the
// window, after the line.
TEST(StartUp, AReadOnlyFolderIsSaidOnceAtTheStart) {
    const std::string dir = makeGameFolder("skarn-readonly");
    ASSERT_FALSE(dir.empty());
    chmod(dir.c_str(), 0555);
    const std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string command = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy timeout 3 " + as + "'" +
                                std::string(GAME_DIR) + "/skarn-menu' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
    pclose(pipe);
    const std::string line = "This game folder (" + dir + ") cannot be written: nothing is saved in this run.\n";
    EXPECT_EQ(said.rfind(line, 0), 0u) << said;
    EXPECT_EQ(said.find(line, 1), std::string::npos) << "said once";
    chmod(dir.c_str(), 0755);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}


// A display of the test's own, so the screen's size is known here and no
// other test's window lies over the game's.
class PrivateDisplay {
public:
    PrivateDisplay(int width, int height) {
        int ready[2];
        if (pipe(ready) != 0) return;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        pid_ = fork();
        if (pid_ == 0) {
            startChild();
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            dup2(ready[1], 3);
            closefrom(4);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number once it takes connections, then a
        // newline in a write of its own: it ends when that one finds no reader.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && c != '\n' && poll(&wait, 1, 20000) == 1 && read(ready[0], &c, 1) == 1) number += c;
        if (c == '\n') name_ = ":" + std::to_string(std::atoi(number.c_str()));
        close(ready[0]);
    }
    ~PrivateDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The screen as the X server holds it, top row first, three bytes a pixel.
struct Screen {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    int brightness(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return p[0] + p[1] + p[2];
    }
};

Screen grabScreen(Display* display) {
    Screen screen;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return screen;
    screen.width = attributes.width;
    screen.height = attributes.height;
    screen.rgb.resize(static_cast<size_t>(screen.width) * screen.height * 3);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* p = &screen.rgb[(static_cast<size_t>(y) * screen.width + x) * 3];
            p[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
            p[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
            p[2] = static_cast<unsigned char>(pixel & image->blue_mask);
        }
    XDestroyImage(image);
    return screen;
}

// Lit pixels in a block of the screen (x0 <= x < x1, y0 <= y < y1, y down).
int litIn(const Screen& s, int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) lit += s.brightness(x, y) > 30;
    return lit;
}

TEST(StartUp, AnEmptyConfigGetsTheWindowSdlOpened) {
    // Every item of an empty file reads 0, every option off; SDL opens the
    // screen's size for 0 x 0. A screen of 1024 x 768 puts the race's
    // 1680:1050 letterbox at 1024 x 640, 64 rows from the top.
    constexpr int kWidth = 1024, kHeight = 768, kBar = 64;
    const PrivateDisplay server(kWidth, kHeight);
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    char pattern[] = "/tmp/skarn-empty-config-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    ASSERT_EQ(std::system(("ln -s '" + std::string(GAME_DIR) + "/data' '" + dir + "/data' && : > '" + dir +
                           "/configVars.dat'")
                              .c_str()),
              0);
    // The game starts once the server answers with its screen.
    Display* display = nullptr;
    for (int tries = 0; tries < 80 && !display; ++tries) {
        display = XOpenDisplay(server.name().c_str());
        if (!display) usleep(250000);
    }
    ASSERT_NE(display, nullptr) << "no answer from Xvfb at " << server.name();
    ASSERT_EQ(DisplayWidth(display, DefaultScreen(display)), kWidth);
    ASSERT_EQ(DisplayHeight(display, DefaultScreen(display)), kHeight);
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    const pid_t game = fork();
    if (game == 0) {
        startChild();
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("DISPLAY", server.name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dup2(open("/dev/null", O_WRONLY), 1);
        dup2(errors[1], 2);
        close(errors[0]);
        closefrom(3);
        const std::string program = std::string(GAME_DIR) + "/skarn";
        execl(program.c_str(), "skarn", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(errors[1]);

    // The race is drawn once the picture reaches the letterbox's far corners:
    // the road at the foot on both sides, and the HUD's right-hand lap clocks,
    // which stand 635 to about 720 of 800 units across (at x 813 to 922 here)
    // just above the middle. Wait for the first such frame.
    Screen screen;
    bool drawn = false, running = true;
    for (int tries = 0; tries < 240 && !drawn && running; ++tries) {
        usleep(250000);
        running = waitpid(game, nullptr, WNOHANG) == 0;
        screen = grabScreen(display);
        if (screen.width != kWidth || screen.height != kHeight) continue;
        const int mid = kBar + 320;
        drawn = litIn(screen, 0, kBar + 560, 200, kBar + 640) > 200 &&
                litIn(screen, kWidth - 200, kBar + 560, kWidth, kBar + 640) > 200 &&
                litIn(screen, 813, mid - 80, 922, mid) > 40;
    }
    EXPECT_TRUE(running) << "the race ended by itself";
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
    XCloseDisplay(display);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(errors[0]);

    EXPECT_NE(said.find("configVars.dat: a window of 0x0 was asked for; SDL opened 1024x768, which is used"),
              std::string::npos)
        << said;
    ASSERT_EQ(screen.width, kWidth);
    ASSERT_EQ(screen.height, kHeight);
    const std::string shots = std::string(GAME_DIR) + "/../screenshots";
    if (std::system(("mkdir -p '" + shots + "'").c_str()) == 0)
        modeltest::writePng(shots + "/startup_empty_config.png", kWidth, kHeight, 2, screen.rgb);
    EXPECT_TRUE(drawn) << "no race picture across the 1024 x 640 letterbox; see startup_empty_config.png";
    // The bars above and below the letterbox stay black.
    EXPECT_EQ(litIn(screen, 0, 0, kWidth, kBar) + litIn(screen, 0, kHeight - kBar, kWidth, kHeight), 0);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
