// The only door to SDL. Two implementations sit behind it: platform_sdl.cpp
// for the game and the GL tests, platform_fake.cpp for windowless tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Event kinds the game cares about; everything else arrives as Other.
enum class PlatformEventType { Other, MouseButtonDown, Quit, KeyDown };
struct PlatformEvent {
    PlatformEventType type = PlatformEventType::Other;
    int button = 0;
    // KeyDown: the SDL key code and the character it typed (0 for none), so
    // a key pressed and released between two frames still arrives.
    int key = 0;
    uint32_t character = 0;
};

// One joystick reading: buttons as a bit mask, six axes X Y Z R U V in -1..1,
// -1000 for an axis the device lacks.
struct JoystickReading {
    uint32_t buttons = 0;
    float axes[6] = {0, 0, 0, 0, 0, 0};
};

// A decoded image, rows top first, each row padded to a multiple of 4 bytes.
struct DecodedImage {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    int pitch = 0;
    std::vector<unsigned char> pixels;
};

struct VideoRequest {
    int width = 800;
    int height = 600;
    int depth = 32;
    bool fullScreen = false;
    int multisampleSamples = 0;  // 0: no multisample attributes
    const char* caption = "";
};

// Clock and pacing.
uint32_t platformTicks();
void platformSleep(int ms);

// Video: false when SDL or the video mode cannot be had. Without
// platformAudio SDL's own audio is left alone (the game's sound goes through
// OpenAL), so nothing probes the sound card twice.
bool platformInitSubsystems(bool platformAudio = true);
// Why no window can be opened before SDL tries: "" when there may be one,
// else one line for the player (no display, or a video driver that draws in
// the terminal rather than in a window).
std::string platformDisplayProblem();
bool platformOpenWindow(const VideoRequest& request);
// The size of the window as opened (SDL picks the screen's size for 0 x 0).
void platformWindowSize(int& width, int& height);
// The full-screen sizes the display offers, as SDL lists them; empty when it
// lists none, and anySize (when given) set when it says any size will do.
struct VideoSize {
    int width = 0;
    int height = 0;
};
std::vector<VideoSize> platformVideoModes(bool* anySize = nullptr);
void platformShowCursor(bool show);
void platformSwapBuffers();
void platformShutdown();  // SDL_Quit
// SDL's own text for the last failure, for the one line a player reads.
std::string platformLastError();
// The one line to say when platformInitSubsystems failed: a DISPLAY that
// names no X server is said as no display is, else SDL's own reason.
std::string platformInitProblem();

// Input.
bool platformPollEvent(PlatformEvent& event);
void platformPumpEvents();
// Indexed by SDL key code; count, when given, receives the array's length.
const uint8_t* platformKeyState(int* count = nullptr);
// Holds a key down on top of the keyboard, read by the next platformKeyState:
// a test drives a whole loop with it on the loop's own thread.
void platformHoldKey(int code, bool held);
uint8_t platformMouseState(int& x, int& y);     // button bits 1 left, 2 middle, 4 right
bool platformHasInputFocus();

// Joystick reader: false when id does not answer.
bool platformReadJoystick(int id, JoystickReading& reading);

// Images through SDL_image, converted to 3 or 4 bytes per pixel (R, G, B[, A]).
// false (and no pixels) when the file cannot be decoded.
bool platformDecodeImage(const std::string& fsPath, int bytesPerPixel, DecodedImage& out);

// A sound file's samples, mono 16-bit at the file's rate.
struct DecodedSound {
    int rate = 0;
    std::vector<int16_t> samples;
};
// The bytes of a WAV file through SDL_LoadWAV (the fake platform decodes them
// itself): plain 8- or 16-bit PCM only, checked before the decoder sees it.
// false (and no samples) when they cannot be decoded.
bool platformDecodeWav(const std::vector<unsigned char>& bytes, DecodedSound& out);

// Process end.
[[noreturn]] void platformExit(int status);

// Console text: row and column start at 1.
void platformConsoleMove(int row, int column);
void platformConsoleWrite(const std::string& text);

// Lines about missing or bad data go to stderr, away from the read-out rows.
void platformReportLine(const std::string& text);
