// NETWORK, from the statistics screen: HOST starts this game's own
// skarn-server for the chosen track and joins it; JOIN asks for an address
// (kept in player.dat) and joins that. Then the lobby: the pilots, the track
// and the laps, Return for the host to start, and the races run from there.
// Escape leaves, back to the NETWORK screen. Windowless; network_gl.cpp draws.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/client.h"

// The port HOST's server takes.
constexpr int kHostPort = kDefaultNetPort;

// The NETWORK screen's entries.
enum NetworkEntry : int32_t { kNetworkHost = 0, kNetworkJoin = 1, kNetworkEntries = 2 };


// From the statistics screen's NETWORK.
void openNetworkScreen();
// One frame of the NETWORK screen's keys, past the menu's repeat delay when
// arrows is set; the typed keys while the address is typed.
void networkScreenKeys(int32_t now, bool arrows);
void networkAddressKeys();
// One frame of the lobby: what arrived, the host's Return, Escape, and the
// race while the server runs one. Without keys (the window lacks focus) only
// the talk with the server and the race go on.
void lobbyStep(bool keys = true);
// The menu's step while the window lacks focus: a lobby keeps its server.
void menuUnfocusedStep();
// The two ways into the lobby; false (and the status says why) when it cannot start.
bool hostNetworkRace();
bool joinNetworkRace(const std::string& address);
// Leaves the server, stops a hosted one, and goes back to the NETWORK screen
// with line at its foot (and on the console, when there is one).
// The line is taken by value: it is often the client's own problem(), and the client goes first.
void leaveNetworkGame(std::string line);

// What the screens show.
std::string networkEntryLabel(int entry);  // "HOST", "JOIN"
// JOIN's row while the address is typed, with a "_" at its end as the pilot's entry has.
std::string joinAddressText();
struct LobbyRow {
    std::string name;
    bool host = false;  // the pilot who starts the race
    bool own = false;   // this game's pilot
};
struct LobbyPicture {
    std::string heading;  // "NETWORK RACE ON 127.0.0.1:41230"
    std::string track;    // "TRACK: BRENLO"
    std::string laps;     // "LAPS: 3" (with the rivals when there are)
    std::vector<LobbyRow> pilots;
    std::string foot;     // what the player waits for, or may do
};
LobbyPicture lobbyPicture(NetClientState state, const WelcomeMsg& welcome, const LobbyMsg& lobby, bool isHost,
                          const std::string& address);
// The same of the menu's network client (mainMenu.network).
LobbyPicture currentLobbyPicture();
// Drawn by the lobby and the demo's --join while it waits (GL layer).
void drawLobbyScreen(const LobbyPicture& picture);
void drawNetworkScreen();
