// The game's door to SDL 1.2 and SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/platform.h"

uint32_t platformTicks() { return SDL_GetTicks(); }
void platformSleep(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

bool platformInitSubsystems() { return SDL_Init(0xFFFF) == 0; }

bool platformOpenWindow(const VideoRequest& request) {
    Uint32 flags = SDL_HWSURFACE | SDL_OPENGL;
    if (request.fullScreen) flags |= SDL_FULLSCREEN;
    if (request.multisampleSamples > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.multisampleSamples);
    }
    if (!SDL_SetVideoMode(request.width, request.height, request.depth, flags)) return false;
    SDL_WM_SetCaption(request.caption, "");
    return true;
}

void platformShowCursor(bool show) { SDL_ShowCursor(show ? 1 : 0); }
void platformSwapBuffers() { SDL_GL_SwapBuffers(); }
void platformShutdown() { SDL_Quit(); }

bool platformPollEvent(PlatformEvent& event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event = PlatformEvent();
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        event.type = PlatformEventType::MouseButtonDown;
        event.button = e.button.button;
    } else if (e.type == SDL_QUIT) {
        event.type = PlatformEventType::Quit;
    }
    return true;
}

void platformPumpEvents() { SDL_PumpEvents(); }
const uint8_t* platformKeyState(int* count) {
    int keys = 0;
    const uint8_t* state = SDL_GetKeyState(&keys);
    if (count) *count = keys;
    return state;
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
    SDL_Surface* image = IMG_Load(fsPath.c_str());
    if (!image) return false;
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
