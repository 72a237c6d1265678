/*
 * Stands in for the real platform with one block of memory that tests write and the game reads.
 * The fake functions set ticks, keys, events and readings there, the platform functions answer
 * from it, and what the game does is counted or recorded for the test to read back. Time moves
 * only when a test sets or advances it or the game sleeps. The state outlives a single test, so
 * fakeReset must come first where a clean start matters.
 */
#include "app/platform_fake.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "app/input.h"
#include "app/wavcheck.h"

namespace {
// The initial values are also what fakeReset restores: focus held, no joystick answering, no poll
// hook.
struct FakeState {
    uint32_t ticks = 0;
    uint8_t keys[kKeyStateSize] = {};
    int keyCount = kKeyStateSize;
    int mouseX = 0, mouseY = 0;
    uint8_t buttons = 0;
    std::deque<PlatformEvent> events;
    bool focus = true;
    bool joyAnswers[16] = {};
    JoystickReading joy[16];
    int joyReads = 0;
    std::string console;
    std::string reports;
    int slept = 0;
    int swaps = 0;
    int polls = 0;
    void (*pollHook)(int) = nullptr;
    std::vector<VideoSize> videoModes;
    bool anyVideoSize = false;
};
FakeState fake;
}  // namespace

// Assigns into the same object, so references from fakeConsoleText and fakeReportText stay valid
// and simply read empty.
void fakeReset() { fake = FakeState(); }
void fakeSetTicks(uint32_t ticks) { fake.ticks = ticks; }
void fakeAdvanceTicks(uint32_t ms) { fake.ticks += ms; }
void fakeSetKey(int code, bool down) {
    if (code >= 0 && code < kKeyStateSize) fake.keys[code] = down ? 1 : 0;
}
// Changes only the length reported; the array keeps its kKeyStateSize entries.
void fakeSetKeyCount(int count) { fake.keyCount = count; }
void fakeSetMouse(int x, int y, uint8_t buttons) {
    fake.mouseX = x;
    fake.mouseY = y;
    fake.buttons = buttons;
}
void fakePushEvent(const PlatformEvent& event) { fake.events.push_back(event); }
void fakeTypeKey(int code, uint32_t character) {
    PlatformEvent event;
    event.type = PlatformEventType::KeyDown;
    event.key = code;
    event.character = character;
    fake.events.push_back(event);
}
void fakeSetFocus(bool focus) { fake.focus = focus; }
void fakeSetJoystick(int id, bool answers, const JoystickReading& reading) {
    // Ids outside the 16 slots are ignored here and do not answer in platformReadJoystick.
    if (id < 0 || id >= 16) return;
    fake.joyAnswers[id] = answers;
    fake.joy[id] = reading;
}
int fakeJoystickReads() { return fake.joyReads; }
std::string& fakeConsoleText() { return fake.console; }
std::string& fakeReportText() { return fake.reports; }
int fakeSleptMs() { return fake.slept; }
int fakeSwapCount() { return fake.swaps; }
void fakeOnPoll(void (*hook)(int)) { fake.pollHook = hook; }
void fakeSetVideoModes(const std::vector<VideoSize>& sizes, bool anySize) {
    fake.videoModes = sizes;
    fake.anyVideoSize = anySize;
}

uint32_t platformTicks() { return fake.ticks; }
// Returns at once but moves the clock, so a loop that sleeps until a given tick still gets there:
// ticks 100 and a sleep of 20 give 120.
void platformSleep(int ms) {
    fake.slept += ms;
    fake.ticks += static_cast<uint32_t>(ms);
}
bool platformInitSubsystems(bool) { return true; }
std::string platformDisplayProblem() { return ""; }
bool platformOpenWindow(const VideoRequest&) { return true; }
// Leaves both arguments as the caller set them.
void platformWindowSize(int&, int&) {}
std::vector<VideoSize> platformVideoModes(bool* anySize) {
    if (anySize) *anySize = fake.anyVideoSize;
    return fake.videoModes;
}
void platformShowCursor(bool) {}
void platformSwapBuffers() { ++fake.swaps; }
void platformShutdown() {}
std::string platformLastError() { return "no reason given"; }
std::string platformInitProblem() { return "Unable to start SDL: " + platformLastError(); }

bool platformPollEvent(PlatformEvent& event) {
    // The hook runs before the queue is looked at, so an event it pushes can be returned by this
    // same poll.
    if (fake.pollHook) fake.pollHook(++fake.polls);
    if (fake.events.empty()) return false;
    event = fake.events.front();
    fake.events.pop_front();
    return true;
}
void platformPumpEvents() {}
// Hands out the live array, so a pointer kept by the caller sees later key changes.
const uint8_t* platformKeyState(int* count) {
    if (count) *count = fake.keyCount;
    return fake.keys;
}
// Shares the array with fakeSetKey, so releasing a held key also clears one set there.
void platformHoldKey(int code, bool held) { fakeSetKey(code, held); }
uint8_t platformMouseState(int& x, int& y) {
    x = fake.mouseX;
    y = fake.mouseY;
    return fake.buttons;
}
bool platformHasInputFocus() { return fake.focus; }

bool platformReadJoystick(int id, JoystickReading& reading) {
    // Counted before the id is tested, so failed reads count too; those leave reading untouched.
    ++fake.joyReads;
    if (id < 0 || id >= 16 || !fake.joyAnswers[id]) return false;
    reading = fake.joy[id];
    return true;
}

// No picture ever decodes here, so callers take their failure path with out emptied.
bool platformDecodeImage(const std::string&, int, DecodedImage& out) {
    out = DecodedImage();
    return false;
}

bool platformDecodeWav(const std::vector<unsigned char>& bytes, DecodedSound& out) {
    out = DecodedSound();
    WavLayout layout;
    // On refusal out stays empty, with rate 0 and no samples.
    if (!wavPcmLayout(bytes.data(), bytes.size(), layout)) return false;
    out.rate = layout.rate;
    out.samples = wavMonoSamples(bytes.data(), layout);
    return true;
}

void platformExit(int status) {
    std::fflush(stdout);
    std::exit(status);
}

void platformConsoleMove(int row, int column) {
    // Records the terminal's cursor sequence as text: row 3, column 5 adds ESC[3;5H, which tests
    // can search for.
    fake.console += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}
void platformConsoleWrite(const std::string& text) { fake.console += text; }
void platformReportLine(const std::string& text) {
    fake.reports += text + "\n";
    std::fprintf(stderr, "%s\n", text.c_str());
}
