// Any bytes as configVars.dat, with a joystick fed through the windowless
// platform: readConfig must read them, every control axis must stay finite in
// keyboard and joystick mode, and one physics step on those controls must
// leave the ship finite.
//
// Input: 11 bytes of joystick (which id answers, buttons, six axes), then the file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/config.h"
#include "app/frameclock.h"
#include "app/platform_fake.h"
#include "fuzz/fuzz_scratch.h"
#include "race/loop.h"
#include "ship/ship.h"
#include "track/track.h"

// The harness flies a ship of its own.
static ShipState shipState;
static ProbeSet shipProbes = freshProbes();

namespace {

constexpr size_t kJoystickBytes = 11;

bool finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A reading as the platform gives one: -1..1, or -1000 for a missing axis.
void feedJoystick(const uint8_t* data) {
    fakeReset();
    JoystickReading reading;
    reading.buttons = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
    for (int a = 0; a < 6; ++a)
        reading.axes[a] = data[5 + a] == 255 ? -1000.0f : static_cast<float>((data[5 + a] - 127.0) / 127.0);
    if (data[0] & 16) fakeSetJoystick(data[0] & 15, true, reading);
}

}  // namespace

void fuzzSetUp() {
    initTrackTables([]() -> uint32_t { return 0; });
    buildTrackNodes();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kJoystickBytes) return 0;
    feedJoystick(data);
    writeScratchFile("configVars.dat", std::string(reinterpret_cast<const char*>(data) + kJoystickBytes,
                                                   size - kJoystickBytes));
    readConfig();
    check(configVars.joystickFound >= -1 && configVars.joystickFound < 16);

    // Both control modes, whatever the file chose.
    const int8_t fileMode = configVars.controlMode;
    for (int8_t mode : {fileMode, int8_t(0), int8_t(1)}) {
        configVars.controlMode = mode;
        for (int axis = -1; axis <= 10; ++axis) check(std::isfinite(controlAxis(axis)));
    }

    configVars.controlMode = fileMode;
    shipState = ShipState();
    shipState.position = trackNodes[0].position;
    shipState.trackAlignment = 1.0f;
    frameClock = FrameClock();
    frameClock.timeFactor = 1.0;
    for (int step = 0; step < 3; ++step) raceFrameStep(gameRace);
    const ShipState& s = shipState;
    check(finite(s.position) && finite(s.velocity) && std::isfinite(s.heading) && std::isfinite(s.pitch) &&
          std::isfinite(s.roll) && std::isfinite(s.speed) && std::isfinite(s.thrustFraction));
    return 0;
}
