// The player's keys as the network race's pilot: the bound keys fly the
// predicted ship, and RECOVER asks once per press however many steps a
// frame predicts, only where the server's race has the way back.
#include <gtest/gtest.h>

#include "app/config.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "net/netloop.h"

namespace {

TEST(NetKeysPilot, FliesTheKeysAndAsksForTheWayBackOncePerPress) {
    fakeReset();
    const ConfigVars saved = configVars;
    configVars = defaultConfig();
    configVars.controlMode = 0;
    configVars.binding[kAxisRecover] = 29 + ('r' - 'a');
    KeysPilot keys;
    const NetPilot pilot = keys.pilot();
    // One frame: the keys as given, then three predicted steps; how many asked.
    auto frame = [&](bool recoverDown, bool allowed, ShipControls& last) {
        fakeSetKey('r', recoverDown);
        pollInput();
        keys.frame(allowed);
        int asked = 0;
        for (int step = 0; step < 3; ++step) {
            bool recover = false;
            last = pilot(ShipState(), recover);
            asked += recover ? 1 : 0;
        }
        return asked;
    };
    ShipControls c;
    EXPECT_EQ(frame(false, true, c), 0);
    EXPECT_EQ(frame(true, true, c), 1) << "the press asks on the frame's first step only";
    EXPECT_EQ(frame(true, true, c), 0) << "held, it asks no more";
    EXPECT_EQ(frame(false, true, c), 0);
    EXPECT_EQ(frame(true, true, c), 1);
    EXPECT_EQ(frame(false, false, c), 0);
    EXPECT_EQ(frame(true, false, c), 0) << "without the way back the key does nothing";

    // The thrust key held: the pilot's controls are the keys' own.
    const int thrustKey = kKeyUp;
    fakeSetKey(thrustKey, true);
    frame(false, true, c);
    const ShipControls keysNow = readShipControls();
    bool anyOn = false;
    for (int a = 0; a < kShipControlAxes; ++a) {
        EXPECT_EQ(c.axis[a], keysNow.axis[a]) << "axis " << a;
        anyOn = anyOn || c.axis[a] > 0.5f;
    }
    EXPECT_TRUE(anyOn) << "Up, bound to thrust in the default config, gives an axis";
    fakeSetKey(thrustKey, false);
    fakeSetKey('r', false);
    configVars = saved;
}

}  // namespace
