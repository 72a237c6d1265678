// NETWORK on the statistics screen: where it stands and when, the NETWORK
// screen's HOST and JOIN, JOIN's address typed and kept, the lobby's way
// back, and the lobby's picture for each state of the client.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/config.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/platform_fake.h"
#include "menu/choices.h"
#include "menu/menu.h"
#include "menu/network.h"
#include "net/hosted.h"
#include "net/server.h"
#include "tests/sim/scratch_dir.h"

extern int runNetRaceStubCalls;

namespace {

std::string fileText(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<none>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MenuNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        pollInput();
        mainMenu = MenuState();
        mainMenu.menuState = kMenuStats;
        mainMenu.network.status.clear();
        fakeSetTicks(ticks_);
        mkdir("data", 0755);
        mkdir("data/tracks", 0755);
        ScratchDir::write("data/tracks/0.trk", "track\n");
        ScratchDir::write("data/tracks/names.txt", "BRENLO\r\n");
        loadPlayerChoices();
        fakeReportText().clear();
    }
    void TearDown() override {
        leaveNetworkGame("");
        loopExit = 0;
        configVars.option[kOptionRaceLaps] = 0;
        playerChoices = PlayerChoices();
        foundTracks.clear();
    }
    // A key tap past the repeat delay, with the character SDL would give.
    void tap(int key, uint32_t character = 0) {
        fakeTypeKey(key, character != 0 ? character : key < 128 ? static_cast<uint32_t>(key) : 0);
        fakeSetKey(key, true);
        frame();
        fakeSetKey(key, false);
        frame();
        ticks_ += 250;
        fakeSetTicks(ticks_);
    }
    void frame() {
        pollInput();
        menuLogic();
    }
    void type(const std::string& text) {
        for (char c : text) tap(static_cast<unsigned char>(c));
    }
    // The entries met walking Down from the first until it comes round.
    std::vector<int> walkDown() {
        std::vector<int> seen{mainMenu.selection};
        for (int i = 0; i < 8; ++i) {
            tap(kKeyDown);
            if (mainMenu.selection == seen.front()) break;
            seen.push_back(mainMenu.selection);
        }
        return seen;
    }
    ScratchDir dir_;
    uint32_t ticks_ = 1000;
};

// Without a config that names a race's laps the first screen is the five
// entries it always was; with one, NETWORK stands before LEAVE MENU, so Up
// from the first entry is still LEAVE MENU.
TEST_F(MenuNetwork, TheEntryStandsOnlyWhenTheConfigOffersIt) {
    EXPECT_EQ(walkDown(), (std::vector<int>{kStatsStartRace, kStatsTrack, kStatsPilot, kStatsOptions, kStatsLeave}));
    configVars.option[kOptionRaceLaps] = 3;
    mainMenu.selection = kStatsStartRace;
    EXPECT_EQ(walkDown(), (std::vector<int>{kStatsStartRace, kStatsTrack, kStatsPilot, kStatsOptions, kStatsNetwork,
                                            kStatsLeave}));
    mainMenu.selection = kStatsStartRace;
    tap(kKeyUp);
    EXPECT_EQ(mainMenu.selection, kStatsLeave);
    tap(kKeyUp);
    EXPECT_EQ(mainMenu.selection, kStatsNetwork);
    tap(kKeyReturn);
    EXPECT_EQ(mainMenu.menuState, kMenuNetwork);
    EXPECT_EQ(mainMenu.networkSelection, kNetworkHost);
    // Escape goes back with NETWORK still chosen.
    tap(kKeyEscape);
    EXPECT_EQ(mainMenu.menuState, kMenuStats);
    EXPECT_EQ(mainMenu.selection, kStatsNetwork);
    EXPECT_EQ(loopExit, 0);
}

// JOIN types the address with the pilot's entry: the last one selected, a
// typed character replaces it, only the characters of an address count.
// Return keeps it in player.dat and joins; Escape while typing keeps the old.
TEST_F(MenuNetwork, JoinTypesTheAddressAndKeepsIt) {
    configVars.option[kOptionRaceLaps] = 3;
    playerChoices.netAddress = "old.host";
    mainMenu.menuState = kMenuNetwork;
    tap(kKeyDown);
    EXPECT_EQ(mainMenu.networkSelection, kNetworkJoin);
    tap(kKeyReturn);
    ASSERT_TRUE(mainMenu.editingName);
    EXPECT_EQ(joinAddressText(), "old.host") << "selected whole: no cursor";
    type("Race-Host");
    EXPECT_EQ(joinAddressText(), "Race-Host_") << "letters keep their case";
    tap(kKeyEscape);
    EXPECT_FALSE(mainMenu.editingName);
    EXPECT_EQ(mainMenu.menuState, kMenuNetwork);
    EXPECT_EQ(playerChoices.netAddress, "old.host");
    EXPECT_EQ(fileText("player.dat"), "<none>") << "nothing written for a cancelled address";

    tap(kKeyReturn);
    type("127.0 0/1");
    EXPECT_EQ(joinAddressText(), "127.001_");
    tap(kKeyBackspace);
    tap(kKeyBackspace);
    type(".0.1");
    tap(':', ':');
    tap(kKeyPad4, 0);
    tap(kKeyPad1, 0);
    EXPECT_EQ(joinAddressText(), "127.0.0.1:41_");
    tap(kKeyReturn);
    EXPECT_FALSE(mainMenu.editingName);
    EXPECT_EQ(playerChoices.netAddress, "127.0.0.1:41");
    EXPECT_EQ(fileText("player.dat"), "0\nOLVEK\n0\n127.0.0.1:41\n");
    EXPECT_EQ(mainMenu.menuState, kMenuLobby);
    ASSERT_NE(mainMenu.network.client, nullptr);
    EXPECT_EQ(currentLobbyPicture().heading, "NETWORK RACE ON 127.0.0.1:41");

    // Escape in the lobby leaves the server and comes back to the NETWORK screen.
    tap(kKeyEscape);
    EXPECT_EQ(mainMenu.menuState, kMenuNetwork);
    EXPECT_EQ(mainMenu.network.client, nullptr);
    EXPECT_EQ(runNetRaceStubCalls, 0);
}

// The Return that accepts nothing typed opens no join: an empty address keeps the entry open.
TEST_F(MenuNetwork, AnEmptyAddressKeepsTyping) {
    mainMenu.menuState = kMenuNetwork;
    mainMenu.networkSelection = kNetworkJoin;
    tap(kKeyReturn);
    ASSERT_TRUE(mainMenu.editingName);
    tap(kKeyReturn);
    EXPECT_TRUE(mainMenu.editingName);
    EXPECT_EQ(mainMenu.menuState, kMenuNetwork);
    EXPECT_EQ(mainMenu.network.client, nullptr);
}

// A hosted server that ends at once (its port taken) is said in one line,
// and the lobby goes back to the NETWORK screen with that line at its foot.
TEST_F(MenuNetwork, AHostedServerThatEndsAtOnceIsSaid) {
    std::string problem;
    ASSERT_TRUE(hostedServer().start("/bin/sh", {"sh", "-c", "exit 1"}, problem));
    mainMenu.network.hosting = true;
    mainMenu.network.client = std::make_unique<NetClient>();
    mainMenu.menuState = kMenuLobby;
    for (int i = 0; i < 300 && mainMenu.menuState == kMenuLobby; ++i) {
        frame();
        usleep(10000);
    }
    EXPECT_EQ(mainMenu.menuState, kMenuNetwork);
    const std::string line = "skarn-server ended at once (status 1): port 41230 may be in use";
    EXPECT_EQ(mainMenu.network.status, line);
    EXPECT_EQ(fakeReportText(), line + "\n");
    EXPECT_FALSE(mainMenu.network.hosting);
    EXPECT_EQ(mainMenu.network.client, nullptr);
}

// A hosted server that says why it ends is quoted: its last line, not a guess.
TEST_F(MenuNetwork, AHostedServerThatEndsAtOnceIsQuoted) {
    std::string problem;
    ASSERT_TRUE(hostedServer().start(
        "/bin/sh", {"sh", "-c", "echo 'skarn-server: starting'; printf '%s\\n' 'skarn-server: data\\tracks\\0.trk: cannot read the track file' >&2; exit 1"},
        problem));
    mainMenu.network.hosting = true;
    mainMenu.network.client = std::make_unique<NetClient>();
    mainMenu.menuState = kMenuLobby;
    for (int i = 0; i < 300 && mainMenu.menuState == kMenuLobby; ++i) {
        frame();
        usleep(10000);
    }
    EXPECT_EQ(mainMenu.network.status,
              "skarn-server ended at once (status 1): skarn-server: data\\tracks\\0.trk: cannot read the track file");
}

// HOST with no server beside the program: one line, and the screen stays.
TEST_F(MenuNetwork, HostWithoutAServerProgramIsOneLine) {
    configVars.option[kOptionRaceLaps] = 3;
    mainMenu.menuState = kMenuNetwork;
    tap(kKeyReturn);
    EXPECT_EQ(mainMenu.menuState, kMenuNetwork);
    EXPECT_EQ(mainMenu.network.status, serverBesideThisProgram() + ": No such file or directory; no server to host the race");
    EXPECT_EQ(fakeReportText(), mainMenu.network.status + "\n");
    EXPECT_FALSE(hostedServer().started());
}

// A server in the test for the lobby to talk to, polled on the fake clock.
struct TestServer {
    NetServer server;
    bool start(int maxPlayers = kMostNetPlayers) {
        NetServerOptions options;
        options.bindHost = "127.0.0.1";
        options.port = 0;
        options.trackPath = "data\\tracks\\0.trk";
        options.loadTrack = false;
        options.maxPlayers = maxPlayers;
        std::string problem;
        const bool started = server.start(options, platformTicks(), problem);
        fakeReportText().clear();  // the scratch folder has no ship model to lay probes from
        return started;
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(server.port()); }
};

class MenuLobby : public MenuNetwork {
protected:
    // Frames of the lobby, the server polled between them, until done or mostMs of the fake clock.
    template <class Done>
    bool lobbyFrames(TestServer& t, Done done, int mostMs, bool focus = true) {
        fakeSetFocus(focus);
        for (int ms = 0; ms < mostMs; ms += 20) {
            ticks_ += 20;
            fakeSetTicks(ticks_);
            t.server.poll(platformTicks());
            if (focus)
                frame();
            else
                menuUnfocusedStep();
            usleep(200);
            if (done()) break;
        }
        fakeSetFocus(true);
        return done();
    }
};

// The lobby's lost and refused paths end on the NETWORK screen with the
// client's own line whole (the client is gone by then), and write nothing.
TEST_F(MenuLobby, LostAndRefusedSayTheClientsLineWhole) {
    struct Case {
        const char* pilot;
        int maxPlayers;
        std::string (*line)(const std::string& address);
    } cases[] = {
        // The track the server names is the scratch folder's own, which does not load.
        {"ARLO", kMostNetPlayers, [](const std::string&) { return std::string("data\\tracks\\0.trk: the server's track would not load"); }},
        {"   ", kMostNetPlayers, [](const std::string& a) { return "the server at " + a + " refused the pilot's name"; }},
    };
    for (const Case& c : cases) {
        TestServer t;
        ASSERT_TRUE(t.start(c.maxPlayers));
        playerChoices.pilot = c.pilot;
        playerChoices.netAddress = t.address();
        mainMenu.menuState = kMenuNetwork;
        ASSERT_TRUE(joinNetworkRace(t.address()));
        ASSERT_TRUE(lobbyFrames(t, [] { return mainMenu.menuState != kMenuLobby; }, 3000));
        EXPECT_EQ(mainMenu.menuState, kMenuNetwork);
        EXPECT_EQ(mainMenu.network.status, c.line(t.address()));
        const std::string said = fakeReportText(), last = c.line(t.address()) + "\n";  // the loader may say its own line first
        EXPECT_TRUE(said.size() >= last.size() && said.compare(said.size() - last.size(), last.size(), last) == 0) << said;
        EXPECT_EQ(mainMenu.network.client, nullptr);
        EXPECT_EQ(fileText("player.dat"), "<none>") << "a lost game writes nothing";
        fakeReportText().clear();
    }
}

// Without input focus the lobby still talks to its server: the pilot is not
// dropped as silent, and a server that goes is still noticed.
TEST_F(MenuLobby, WithoutFocusTheLobbyKeepsItsServer) {
    TestServer t;
    ASSERT_TRUE(t.start());
    playerChoices.netAddress = t.address();
    mainMenu.menuState = kMenuNetwork;
    ASSERT_TRUE(joinNetworkRace(t.address()));
    // Welcomed once it has been heard; the track fails to load only past the welcome, so stop short of it.
    ASSERT_TRUE(lobbyFrames(t, [&] { return t.server.pilotCount() == 1; }, 3000, false));
    lobbyFrames(t, [] { return false; }, 8000, false);
    EXPECT_EQ(t.server.pilotCount(), 1) << "the unfocused lobby went silent";
    EXPECT_EQ(runNetRaceStubCalls, 0);
}

// The lobby's picture: what the player waits for in each state, the track
// and laps once welcomed, the pilots with the host marked and one's own.
TEST(LobbyPicture, SaysWhatThePlayerWaitsFor) {
    WelcomeMsg welcome;
    welcome.pilotId = 3;
    welcome.trackName = "HALDEN REACH";
    welcome.laps = 4;
    welcome.rivals = 2;
    LobbyMsg lobby;
    lobby.hostId = 1;
    LobbyPilot a;
    a.id = 1;
    a.host = true;
    a.name = "MIRA";
    LobbyPilot b;
    b.id = 3;
    b.name = "ZED";
    lobby.pilots = {a, b};

    const struct {
        NetClientState state;
        ServerPhase phase;
        bool host;
        const char* foot;
        bool figures;
        size_t pilots;
    } cases[] = {
        {NetClientState::Connecting, ServerPhase::Lobby, false, "CONNECTING TO h:5", false, 0},
        {NetClientState::Joining, ServerPhase::Lobby, false, "JOINING", false, 0},
        {NetClientState::FetchingTrack, ServerPhase::Lobby, false, "FETCHING THE TRACK", true, 0},
        {NetClientState::Lobby, ServerPhase::Lobby, true, "PRESS RETURN TO START", true, 2},
        {NetClientState::Lobby, ServerPhase::Lobby, false, "WAITING FOR THE HOST", true, 2},
        {NetClientState::Lobby, ServerPhase::Racing, false, "A RACE IS UNDER WAY: WAITING FOR THE NEXT", true, 2},
    };
    for (const auto& c : cases) {
        lobby.phase = c.phase;
        const LobbyPicture p = lobbyPicture(c.state, welcome, lobby, c.host, "h:5");
        EXPECT_EQ(p.foot, c.foot);
        EXPECT_EQ(p.heading, "NETWORK RACE ON h:5");
        EXPECT_EQ(p.track, c.figures ? "TRACK: HALDEN REACH" : "") << c.foot;
        EXPECT_EQ(p.laps, c.figures ? "LAPS: 4   2 RIVALS" : "") << c.foot;
        ASSERT_EQ(p.pilots.size(), c.pilots) << c.foot;
        if (c.pilots == 0) continue;
        EXPECT_EQ(p.pilots[0].name, "MIRA");
        EXPECT_TRUE(p.pilots[0].host);
        EXPECT_FALSE(p.pilots[0].own);
        EXPECT_EQ(p.pilots[1].name, "ZED");
        EXPECT_FALSE(p.pilots[1].host);
        EXPECT_TRUE(p.pilots[1].own);
    }
    welcome.rivals = 0;
    EXPECT_EQ(lobbyPicture(NetClientState::Lobby, welcome, lobby, false, "h").laps, "LAPS: 4");
}

}  // namespace
