/*
 * Takes the player from the choice of host or join through the lobby and into races, with the
 * connection's state kept in mainMenu.network. Both ways in meet in startClient, which creates the
 * client and switches the menu to the lobby; from there lobbyStep polls it each frame and hands
 * over to runNetRace when a race begins. Failures and Escape in the lobby go out through
 * leaveNetworkGame, which drops the client, stops a hosted server and shows a line on the NETWORK
 * screen. The picture functions at the end turn the client's state into text and draw nothing.
 */
#include "menu/network.h"

#include "app/config.h"
#include "app/console.h"
#include "app/display.h"
#include "app/input.h"
#include "app/platform.h"
#include "menu/choices.h"
#include "menu/menu.h"
#include "net/hosted.h"
#include "session/weapons.h"
#include "net/netloop.h"


namespace {

constexpr int kRepeatDelay = 125;  // the menu's pace for held arrows
// The lobby flies no ship.
const NetPilot kNoPilot = [](const ShipState&, bool& recover) {
    recover = false;
    return ShipControls();
};

void toLobby() {
    mainMenu.menuState = kMenuLobby;
    mainMenu.network.status.clear();
}

// The client is stored before connect is tried, so on failure leaveNetworkGame finds it and drops
// it, and stops the server too when hostNetworkRace has just started one.
bool startClient(const std::string& address) {
    std::string problem;
    mainMenu.network.client = std::make_unique<NetClient>();
    mainMenu.network.address = address;
    if (!mainMenu.network.client->connect(address, playerChoices.pilot, netClockMs(), problem)) {
        leaveNetworkGame(problem.empty() ? "cannot join " + address : problem);
        return false;
    }
    toLobby();
    return true;
}

}  // namespace

void openNetworkScreen() {
    mainMenu.menuState = kMenuNetwork;
    mainMenu.networkSelection = kNetworkHost;
    mainMenu.network.status.clear();
}

bool hostNetworkRace() {
    const std::string binary = serverBesideThisProgram();
    const int rivals = raceModeOffered() ? playerChoices.rivals : 0;
    std::string problem;
    // An empty path skips start and leaves problem empty, which is what picks the "cannot find"
    // line below.
    if (binary.empty() ||
        !hostedServer().start(binary,
                              hostedServerArguments(playerChoices.track, raceLapsOption(), rivals, rivalLevelOption(),
                                                    weaponsChoiceOf(configVars.option[kOptionWeapons]), kHostPort),
                              problem)) {
        leaveNetworkGame(problem.empty() ? "cannot find skarn-server beside the game" : problem);
        return false;
    }
    // Set after the server has started and before the client connects: a failed connect relies on
    // it to get the server stopped again.
    mainMenu.network.hosting = true;
    if (!startClient("127.0.0.1:" + std::to_string(kHostPort))) return false;
    // The game joins its own server on 127.0.0.1; a friend needs the machine's LAN address.
    mainMenu.network.address = hostedAddressText(lanAddresses(), kHostPort);
    return true;
}

bool joinNetworkRace(const std::string& address) {
    mainMenu.network.hosting = false;
    // With hosting false, leaving a joined game does not touch hostedServer().
    return startClient(address);
}

// Works from a half-started game too, since the client and the server are each checked first. The
// client leaves before a hosted server is stopped, while there is still a server to leave.
void leaveNetworkGame(std::string line) {
    if (mainMenu.network.client) {
        mainMenu.network.client->leave();
        mainMenu.network.client.reset();
    }
    if (mainMenu.network.hosting) hostedServer().stop();
    mainMenu.network.hosting = false;
    mainMenu.network.status = line;
    if (!line.empty()) reportLine(line);
    mainMenu.menuState = kMenuNetwork;
    // An arrow still held waits one repeat delay before it moves the selection.
    mainMenu.repeatTick = static_cast<int32_t>(platformTicks()) + kRepeatDelay;
}

void networkScreenKeys(int32_t now, bool arrows) {
    MenuState& m = mainMenu;
    if (menuFreshPress(kKeyEscape)) {
        m.menuState = kMenuStats;
        m.selection = kStatsNetwork;
        m.repeatTick = now + kRepeatDelay;
        mainMenu.network.status.clear();
        return;
    }
    if (arrows && (menuKeyDown(kKeyUp) || menuKeyDown(kKeyDown))) {
        // Up adds kNetworkEntries - 1 rather than -1, so the sum cannot go negative before the
        // remainder: from 0 it gives (0 + 1) % 2 = 1. With both arrows held, Down wins.
        m.networkSelection = (m.networkSelection + (menuKeyDown(kKeyDown) ? 1 : kNetworkEntries - 1)) % kNetworkEntries;
        m.repeatTick = now + kRepeatDelay;
    }
    if (!menuFreshPress(kKeyReturn)) return;
    if (m.networkSelection == kNetworkHost) {
        // The result needs no check: a failure has already put the menu back on this screen with
        // its reason.
        hostNetworkRace();
    } else {
        openMenuTyping(playerChoices.netAddress);
    }
}

void networkAddressKeys() {
    for (int i = 0; i < inputState.typedCount; ++i) {
        const EntryKey key = menuTextKey(inputState.typedKeys[i], true);
        if (key == EntryKey::Cancel) return;
        if (key == EntryKey::Typing) continue;
        // Copied before typing stops, so the join does not depend on what becomes of the draft.
        const std::string address = mainMenu.nameDraft;
        if (address.empty()) continue;  // nothing to join yet: keep typing
        stopMenuTyping();
        // Saved before the join is tried, so an address that fails is still offered the next time.
        // An unchanged one causes no write.
        if (address != playerChoices.netAddress) {
            playerChoices.netAddress = address;
            writePlayerChoices(playerChoices, mainMenu.playerFileFailureSaid);
        }
        joinNetworkRace(address);
        return;
    }
}

void menuUnfocusedStep() {
    if (mainMenu.menuState == kMenuLobby) lobbyStep(false);
}

void lobbyStep(bool keys) {
    if (!mainMenu.network.client) {
        leaveNetworkGame("");
        return;
    }
    // leaveNetworkGame destroys the client behind this reference, so after each call below the
    // function returns or ends without using it again.
    NetClient& client = *mainMenu.network.client;
    // A hosted server that ends at once could not open its port.
    if (mainMenu.network.hosting && !hostedServer().running()) {
        const int status = hostedServer().exitStatus();
        const std::string said = hostedServer().lastLine();
        // Cleared first, so that leaveNetworkGame does not stop a server that has already ended.
        mainMenu.network.hosting = false;
        // Its own last line says why; one that said nothing most likely found its port taken.
        const std::string why = !said.empty() ? said : "port " + std::to_string(kHostPort) + " may be in use";
        leaveNetworkGame(status == 127 ? "skarn-server could not be run"
                                       : "skarn-server ended at once (status " + std::to_string(status) + "): " + why);
        return;
    }
    if (keys && menuFreshPress(kKeyEscape)) {
        leaveNetworkGame("");
        return;
    }
    // Polled before the state is read, so the tests below see what arrived in this frame.
    client.poll(netClockMs(), kNoPilot);
    if (client.state() == NetClientState::Refused || client.state() == NetClientState::Lost) {
        leaveNetworkGame(client.problem());
        return;
    }
    // The client can be in its Lobby state while the server is still racing or showing results, so
    // the server's phase is tested as well.
    if (keys && client.state() == NetClientState::Lobby && client.isHost() && client.lobby().phase == ServerPhase::Lobby &&
        menuFreshPress(kKeyReturn))
        client.askStart();
    if (client.state() != NetClientState::Racing) return;
    const NetRaceEnd end = runNetRace(client);
    setViewportMode(0);  // the race leaves its letterbox behind
    menuRememberKeys();  // the key that ended the race does not act here too
    menuHoldOverKeys();
    // Any other end keeps the client, and the next frame goes on with the same connection.
    if (end == NetRaceEnd::Left)
        leaveNetworkGame("");
    else if (end == NetRaceEnd::Lost)
        leaveNetworkGame(client.problem());
}

std::string networkEntryLabel(int entry) { return entry == kNetworkHost ? "HOST" : "JOIN"; }

std::string joinAddressText() {
    const MenuState& m = mainMenu;
    if (!m.editingName) return playerChoices.netAddress;
    // The "_" shows only with the caret at the end, nothing selected and room for another
    // character; a full address is shown as it is.
    const bool caretAtEnd = !m.nameSelected && m.nameCursor >= static_cast<int32_t>(m.nameDraft.size());
    return caretAtEnd && m.nameDraft.size() < static_cast<size_t>(kNetAddressMax) ? m.nameDraft + "_" : m.nameDraft;
}

LobbyPicture lobbyPicture(NetClientState state, const WelcomeMsg& welcome, const LobbyMsg& lobby, bool isHost,
                          const std::string& address) {
    LobbyPicture p;
    p.heading = "NETWORK RACE ON " + address;
    // Before the welcome, and after Refused or Lost, the track, laps and pilots stay empty and
    // only the heading and foot are filled.
    const bool welcomed = state == NetClientState::FetchingTrack || state == NetClientState::Lobby ||
                          state == NetClientState::Racing;
    if (welcomed) {
        p.track = "TRACK: " + welcome.trackName;
        p.laps = "LAPS: " + std::to_string(welcome.laps);
        if (welcome.rivals > 0)
            p.laps += welcome.rivals == 1 ? "   1 RIVAL" : "   " + std::to_string(welcome.rivals) + " RIVALS";
    }
    if (state == NetClientState::Lobby || state == NetClientState::Racing) {
        for (const LobbyPilot& pilot : lobby.pilots) {
            LobbyRow row;
            row.name = pilot.name;
            row.host = pilot.host || pilot.id == lobby.hostId;
            row.own = pilot.id == welcome.pilotId;
            p.pilots.push_back(row);
        }
    }
    // There is no default: a state added to the enum leaves the foot empty until it gets a case
    // here.
    switch (state) {
        case NetClientState::Idle:
        case NetClientState::Connecting: p.foot = "CONNECTING TO " + address; break;
        case NetClientState::Joining: p.foot = "JOINING"; break;
        case NetClientState::FetchingTrack: p.foot = "FETCHING THE TRACK"; break;
        case NetClientState::Lobby:
            if (lobby.phase == ServerPhase::Racing)
                p.foot = "A RACE IS UNDER WAY: WAITING FOR THE NEXT";
            else if (lobby.phase == ServerPhase::Results)
                p.foot = "THE RESULTS ARE IN: THE LOBBY IS NEXT";
            else
                p.foot = isHost ? "PRESS RETURN TO START" : "WAITING FOR THE HOST";
            break;
        case NetClientState::Racing: p.foot = "RACING"; break;
        case NetClientState::Refused:
        case NetClientState::Lost: p.foot = "NOT CONNECTED"; break;
    }
    return p;
}

LobbyPicture currentLobbyPicture() {
    if (!mainMenu.network.client) return LobbyPicture();
    const NetClient& c = *mainMenu.network.client;
    return lobbyPicture(c.state(), c.welcome(), c.lobby(), c.isHost(), mainMenu.network.address);
}
