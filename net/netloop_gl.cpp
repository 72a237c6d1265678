#include <GL/gl.h>

#include "app/display.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform.h"
#include "app/sound.h"
#include "net/netloop.h"
#include "race/effects.h"
#include "race/enter.h"
#include "race/pause.h"
#include "race/racesound.h"
#include "race/render.h"
#include "race/view.h"
#include "ship/ship.h"
#include "track/track.h"

namespace {

RaceView netView;  // a frame allocates nothing

// As race entry readies its race: the assets once, the letterbox, the lines,
// the sound device, and the lists of the track the client loaded.
void readyNetRace() {
    readyRaceDisplay();
    soundStart();
    buildTrackLists();
    buildDomeList();
}

// The watched ship's sound, as the race on this machine hears it; the scrape
// takes a wall push the prediction noted since the last frame.
struct NetSound {
    int wallPushes = 0;
    void frame(const NetClient& client, const RaceView& view, double seconds) {
        const Race& race = client.race();
        const int own = client.ownRacer() >= 0 ? client.ownRacer() : race.viewed;
        if (own < 0 || own >= race.racerCount) return;
        const Racer& r = race.racers[own];
        const float push = r.wallPushes != wallPushes ? r.wallPush : 0.0f;
        wallPushes = r.wallPushes;
        raceSoundFrame(view.viewedShip(), r.lap, seconds, false, push);
        raceRivalSoundFrame(view, seconds);
    }
};

}  // namespace

NetRaceEnd runNetRace(NetClient& client, const NetRaceHooks& hooks) {
    readyNetRace();
    if (client.race().combat.weapons != kWeaponsNone) loadWeaponModels();
    KeysPilot keys;
    const NetPilot pilot = hooks.pilot ? hooks.pilot : keys.pilot();
    NetSound sound;
    raceSoundBegin();
    frameClock.tick = static_cast<int32_t>(platformTicks());
    int64_t last = netClockMs();
    NetRaceEnd end = NetRaceEnd::Lobby;
    // With option 18 Escape asks before leaving; the race goes on meanwhile.
    const bool asks = optionOn(kOptionPause);
    PausePanel question;
    seedPausePanel(question, panelKeysNow());
    for (;;) {
        pollInput();
        const int64_t now = netClockMs();
        // The server's race goes on without the window's focus: the client
        // keeps up with it, and only the keys are left alone.
        const bool focus = platformHasInputFocus();
        const bool leaving = asks ? focus && pausePanelStep(question, PanelKind::Leave, panelKeysNow()) == PanelChoice::Leave
                                  : keyDown(kKeyEscape) && keyGuardOpen() && focus;
        if (leaving) {
            client.leave();
            end = NetRaceEnd::Left;
            break;
        }
        keys.frame(focus && client.race().rules.recovery);
        // While the question shows, the arrows are its: the keys fly nothing.
        const bool keysFly = focus && question.kind == PanelKind::None;
        client.poll(now, keysFly || hooks.pilot ? pilot : NetPilot([](const ShipState&, bool& recover) {
            recover = false;
            return ShipControls();
        }));
        if (netRaceEnds(client.state(), end)) break;
        client.makeView(netView, now);  // the server's table too, once it has come
        netView.panel = question.kind;
        netView.panelSelected = question.selected;
        renderRaceFrame(netView);
        sound.frame(client, netView, static_cast<double>(now - last) / 1000.0);
        last = now;
        platformSwapBuffers();
        platformPumpEvents();
        tickFrameClock();
        if (hooks.stop && hooks.stop(client)) {
            end = NetRaceEnd::Stopped;
            break;
        }
        paceFrame();
    }
    raceSoundEnd();
    endModeLoop();
    return end;
}
