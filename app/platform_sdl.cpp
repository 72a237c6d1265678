// The game's door to SDL 1.2 and SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <vector>

#include "app/paths.h"
#include "app/pngcheck.h"
#include "app/platform.h"
#include "app/wavcheck.h"

uint32_t platformTicks() { return SDL_GetTicks(); }
void platformSleep(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

namespace {
// SDL 1.2's drivers that give a window with GL: X11's own, and DGA on X.
bool drawsInAWindow(const std::string& driver) { return driver == "x11" || driver == "dga"; }
}  // namespace

namespace {
std::string howToRun() {
    return std::string("; run it on a desktop, or without one under Xvfb: xvfb-run -a -s '-screen 0 "
                       "1024x768x24' ") +
           program_invocation_short_name;
}
}  // namespace

std::string platformInitProblem() {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // X11 was chosen because DISPLAY was set; failing there, nothing answered at it.
    if (display && *display && driver && std::string(driver) == "x11" && !SDL_WasInit(SDL_INIT_VIDEO))
        return std::string("No display: DISPLAY=") + display +
               " names no X server that answers, so the game has nowhere to open its window" + howToRun();
    return "Unable to start SDL: " + platformLastError();
}

std::string platformDisplayProblem() {
    const std::string how = howToRun();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
        // aalib, caca, fbcon and the like take over the terminal and have no GL.
        if (!drawsInAWindow(chosen))
            return std::string("SDL_VIDEODRIVER=") + chosen + " does not open a window with OpenGL; unset it" + how;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "No display: DISPLAY is not set, so the game has nowhere to open its window" + how;
    // Left to itself SDL would fall back to a text-mode driver when X fails.
    if (!chosen || !*chosen) setenv("SDL_VIDEODRIVER", "x11", 1);
    return "";
}

bool platformInitSubsystems(bool platformAudio) {
#ifdef __GLIBC__
    // A software GL driver allocates and frees large vertex and scene buffers
    // every frame. By default glibc hands such memory back to the kernel, and
    // the next frame faults every page in again (hundreds of faults, a third
    // of a frame's time). Keep freed memory in the heap instead.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
    if (platformAudio) return SDL_Init(0xFFFF) == 0;
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_JOYSTICK) == 0;
}

bool platformOpenWindow(const VideoRequest& request) {
    Uint32 flags = SDL_HWSURFACE | SDL_OPENGL;
    if (request.fullScreen) flags |= SDL_FULLSCREEN;
    if (request.multisampleSamples > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.multisampleSamples);
    }
    if (!SDL_SetVideoMode(request.width, request.height, request.depth, flags)) return false;
    SDL_WM_SetCaption(request.caption, "");
    // Key events carry the character typed: names are typed from events.
    SDL_EnableUNICODE(1);
    return true;
}

void platformWindowSize(int& width, int& height) {
    const SDL_Surface* surface = SDL_GetVideoSurface();
    if (!surface) return;
    width = surface->w;
    height = surface->h;
}

std::vector<VideoSize> platformVideoModes(bool* anySize) {
    if (anySize) *anySize = false;
    std::vector<VideoSize> sizes;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return sizes;
    SDL_Rect** modes = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_OPENGL);
    if (modes == reinterpret_cast<SDL_Rect**>(-1)) {
        if (anySize) *anySize = true;
        return sizes;
    }
    for (int i = 0; modes && modes[i]; ++i) sizes.push_back({modes[i]->w, modes[i]->h});
    return sizes;
}

void platformShowCursor(bool show) { SDL_ShowCursor(show ? 1 : 0); }
void platformSwapBuffers() { SDL_GL_SwapBuffers(); }
void platformShutdown() { SDL_Quit(); }
std::string platformLastError() {
    const char* text = SDL_GetError();
    return text && *text ? text : "no reason given";
}

bool platformPollEvent(PlatformEvent& event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event = PlatformEvent();
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        event.type = PlatformEventType::MouseButtonDown;
        event.button = e.button.button;
    } else if (e.type == SDL_QUIT) {
        event.type = PlatformEventType::Quit;
    } else if (e.type == SDL_KEYDOWN) {
        event.type = PlatformEventType::KeyDown;
        event.key = e.key.keysym.sym;
        event.character = e.key.keysym.unicode;
    }
    return true;
}

void platformPumpEvents() { SDL_PumpEvents(); }
namespace {
Uint8 heldKeys[SDLK_LAST] = {};
Uint8 mergedKeys[SDLK_LAST] = {};
int heldCount = 0;
}  // namespace

const uint8_t* platformKeyState(int* count) {
    int n = 0;
    const Uint8* keys = SDL_GetKeyState(&n);
    if (heldCount == 0) {
        if (count) *count = n;
        return keys;
    }
    // SDL re-reads its own array from X on focus changes; held keys survive that.
    for (int i = 0; i < SDLK_LAST; ++i) mergedKeys[i] = (i < n && keys[i]) || heldKeys[i] ? 1 : 0;
    if (count) *count = SDLK_LAST;
    return mergedKeys;
}

void platformHoldKey(int code, bool held) {
    if (code < 0 || code >= SDLK_LAST || (heldKeys[code] != 0) == held) return;
    heldKeys[code] = held ? 1 : 0;
    heldCount += held ? 1 : -1;
}
uint8_t platformMouseState(int& x, int& y) { return SDL_GetMouseState(&x, &y); }
bool platformHasInputFocus() { return (SDL_GetAppState() & SDL_APPINPUTFOCUS) != 0; }

namespace {
SDL_Joystick* openSticks[16] = {};
bool joystickReady() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) return true;
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}
}  // namespace

bool platformReadJoystick(int id, JoystickReading& reading) {
    if (id < 0 || id >= 16 || !joystickReady()) return false;
    if (id >= SDL_NumJoysticks()) return false;
    if (!openSticks[id]) openSticks[id] = SDL_JoystickOpen(id);
    SDL_Joystick* stick = openSticks[id];
    if (!stick) return false;
    SDL_JoystickUpdate();
    reading = JoystickReading();
    int buttons = SDL_JoystickNumButtons(stick);
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(stick, b)) reading.buttons |= 1u << b;
    int axes = SDL_JoystickNumAxes(stick);
    const double lo = -32768.0, hi = 32767.0;
    for (int a = 0; a < 6; ++a)
        reading.axes[a] = a < axes ? static_cast<float>((SDL_JoystickGetAxis(stick, a) - lo) * 2.0 / (hi - lo + 1.0) - 1.0)
                                   : -1000.0f;
    return true;
}

bool platformDecodeImage(const std::string& fsPath, int bytesPerPixel, DecodedImage& out) {
    out = DecodedImage();
    // Regular files only: IMG_Load on a FIFO or a device would never return.
    FILE* file = openRegularFile(fsPath, nullptr, kMostAssetBytes);
    if (!file) return false;
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    // Every picture of the game is a PNG: other formats would only reach
    // decoders we never need. A chunk longer than the file would send libpng
    // reading past its end for minutes.
    if (!looksLikePng(bytes.data(), bytes.size()) || pngChunksOverrun(bytes.data(), bytes.size())) return false;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) return false;
    SDL_Surface* image = IMG_Load_RW(source, 1);
    if (!image) return false;
    // A lying header can leave a surface without pixels or with a depth SDL
    // cannot blit from; converting that would read through a null pointer.
    const int depth = image->format ? image->format->BitsPerPixel : 0;
    if (!image->pixels || image->w <= 0 || image->h <= 0 ||
        (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)) {
        SDL_FreeSurface(image);
        return false;
    }
    // Byte order R, G, B[, A] in memory on this little-endian target.
    SDL_PixelFormat format;
    std::memset(&format, 0, sizeof format);
    format.BitsPerPixel = static_cast<Uint8>(bytesPerPixel * 8);
    format.BytesPerPixel = static_cast<Uint8>(bytesPerPixel);
    format.Rmask = 0x000000FF;
    format.Gmask = 0x0000FF00;
    format.Bmask = 0x00FF0000;
    format.Amask = bytesPerPixel == 4 ? 0xFF000000 : 0;
    format.Gshift = 8;
    format.Bshift = 16;
    format.Ashift = bytesPerPixel == 4 ? 24 : 0;
    format.Aloss = bytesPerPixel == 4 ? 0 : 8;
    format.alpha = 255;
    SDL_Surface* converted = SDL_ConvertSurface(image, &format, SDL_SWSURFACE);
    SDL_FreeSurface(image);
    if (!converted) return false;
    out.width = converted->w;
    out.height = converted->h;
    out.bytesPerPixel = bytesPerPixel;
    out.pitch = (out.width * bytesPerPixel + 3) & ~3;
    out.pixels.assign(static_cast<size_t>(out.pitch) * static_cast<size_t>(out.height), 0);
    SDL_LockSurface(converted);
    for (int row = 0; row < out.height; ++row)
        std::memcpy(&out.pixels[static_cast<size_t>(row) * out.pitch],
                    static_cast<const unsigned char*>(converted->pixels) + static_cast<size_t>(row) * converted->pitch,
                    static_cast<size_t>(out.width) * bytesPerPixel);
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

bool platformDecodeWav(const std::vector<unsigned char>& bytes, DecodedSound& out) {
    out = DecodedSound();
    // Compressed and odd layouts would reach decoders we never need.
    WavLayout layout;
    if (!wavPcmLayout(bytes.data(), bytes.size(), layout)) return false;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) return false;
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(source, 1, &format, &buffer, &length)) return false;
    // What SDL decoded, in the layout our own reader widens and mixes down.
    WavLayout decoded;
    decoded.channels = format.channels;
    decoded.rate = format.freq;
    decoded.bitsPerSample = format.format == AUDIO_S16LSB ? 16 : (format.format == AUDIO_U8 ? 8 : 0);
    const size_t frameBytes = static_cast<size_t>(decoded.channels * decoded.bitsPerSample / 8);
    if (frameBytes > 0 && decoded.channels <= 2 && decoded.rate > 0) {
        decoded.dataBytes = length / frameBytes * frameBytes;
        out.rate = decoded.rate;
        out.samples = wavMonoSamples(buffer, decoded);
    }
    if (out.samples.empty()) out.rate = 0;
    SDL_FreeWAV(buffer);
    return !out.samples.empty();
}

void platformExit(int status) {
    std::fflush(stdout);
    std::exit(status);
}

void platformConsoleMove(int row, int column) { std::printf("\x1b[%d;%dH", row, column); }
void platformConsoleWrite(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!text.empty() && text.back() == '\n') std::fflush(stdout);
}
void platformReportLine(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
