// The main menu: its assets, its state and the two screens (gear scene and
// ship statistics).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/input.h"
#include "net/client.h"

struct MenuAssets {
    int32_t menuShipModel = 0;
    uint32_t menuShipList = 0;
    uint32_t mapTexture = 0;
    uint32_t mapSTexture = 0;
    uint32_t mapS2Texture = 0;
    uint32_t logoTexture = 0;
    uint32_t logoBlurTextures[4] = {};
    uint32_t sevenTexture = 0;
    uint32_t sevenBlurTextures[2] = {};
    uint32_t optionsTexture = 0;
    int32_t ringModel = 0;
    int32_t middleGearModel = 0;
    int32_t innerGearModel = 0;
    int32_t outerGearModel = 0;
    int32_t centreGearModel = 0;
    uint32_t entriesTexture = 0;
};
extern MenuAssets menuAssets;

void loadMenuAssets();  // GL layer

// The statistics screen's logo for a track: the track's name as the heading
// over "SKARN", and its two glow layers. Track 0's is the menu's own logo;
// another's is loaded from "data\logos\<n>.png", "<n>blur0.png" and
// "<n>blur1.png" the first time it is shown. Null when the track has none
// (a track of the player's own): the name is then written in its place.
struct MenuLogo {
    uint32_t logo = 0;
    uint32_t blur[2] = {};
};
const MenuLogo* trackLogo(int track);  // GL layer
std::string trackLogoPath(int track, const char* suffix);  // "data\logos\<n><suffix>.png"

// Menu states.
enum MenuScreen : int32_t {
    kMenuStats = 0,       // ship statistics screen, five entries
    kMenuGearList = 10,   // gear scene with its list of three entries
    kMenuGearShip = 11,   // gear scene, camera at the ship view
    kMenuGearOther = 12,  // gear scene, second entry: no camera, list or ship
    kMenuOptions = 20,    // the options screen over the statistics screen's tunnel
    kMenuNetwork = 30,    // NETWORK: HOST and JOIN, and JOIN's address as it is typed
    kMenuLobby = 31,      // a network race's lobby; its races run from here
};

// Camera pose: position x, y, z, then angles about x, y, z in degrees.
struct MenuPose {
    float v[6];
};
constexpr MenuPose kGearListPose = {{2.06f, 0.215f, -5.8f, 37.95f, 0.0f, 0.0f}};
constexpr MenuPose kGearShipPose = {{0.0f, -1.31f, -11.382252f, 18.359941f, 120.0f, 0.0f}};

// The NETWORK screen's game: the client, this game's own server, the last outcome.
struct NetGame {
    std::unique_ptr<NetClient> client;  // while joining, in the lobby and racing
    bool hosting = false;               // this game's own server runs
    std::string address;                // the server joined
    std::string status;                 // the last outcome, at the NETWORK screen's foot
};

struct MenuState {
    int32_t menuState = 0;
    int32_t selection = 0;
    int32_t repeatTick = 0;      // tick before which the navigation keys are not read
    int32_t visitedSubmenu = 0;  // set when the gear list is first left; never cleared
    float introProgress = 0.0f;  // p: camera approach to the list pose
    float viewProgress = 0.0f;   // q: camera approach to the ship pose
    float logoProgress = 0.0f;   // r: logo and list fade-in
    float gearAngle = 0.0f;
    float bobPhase = 0.0f;
    float blurPhase = 0.0f;
    float colourPhase = 0.0f;
    float panelScroll = 0.0f;
    float tunnelScroll = 0.0f;
    float tunnelTexScroll = 0.0f;
    float viewPose[6] = {};
    float viewStart[6] = {};
    int32_t editingName = 0;  // the pilot entry takes typed keys
    std::string nameDraft;    // the name being typed, upper case
    int32_t nameSelected = 0; // the old name shows selected: a typed letter replaces it
    int32_t nameCursor = 0;   // where the next letter goes, 0 to the draft's length
    // The NETWORK screen types JOIN's address with the same entry (editingName
    // and the draft) and keeps its own selection here.
    int32_t networkSelection = 0;
    NetGame network;
    // Keys that were down when the menu came back from a race, the options
    // or the network race: they act again only once let go and pressed anew.
    uint8_t heldOver[kKeyStateSize] = {};
    bool playerFileFailureSaid = false;  // player.dat's failed write is said once
};
extern MenuState mainMenu;

// Entry with the state to start in (0 or 10); returns when the loop ends (GL layer).
void runMenu(int start);
void setUpGearScene();    // GL layer
void setUpStatsScreen();  // GL layer
// Poll, logic, draw, swap, clock, sleep until loopExit.
void menuLoop();
// The statistics screen's entries, in their order.
enum StatsEntry : int32_t {
    kStatsStartRace = 0,
    kStatsTrack = 1,
    kStatsPilot = 2,
    kStatsOptions = 3,
    kStatsLeave = 4,
    kStatsNetwork = 5,  // shown between OPTIONS and LEAVE MENU when the config offers it
};
// The entries as they stand on the screen, top to bottom: the five, with
// NETWORK before LEAVE MENU when networkOffered().
int statsEntryCount();
int statsEntryAt(int row);
// The same rule as the race's mode: a config that names a race's laps.
bool networkOffered();
// What entries 1 and 2 show after their sheet labels: the track's name and
// the pilot's (while it is typed: the draft, with a "_" after it when the
// cursor stands at its end and there is room).
std::string statsEntryName(int entry);
// Typing the pilot's name, for the picture: the selection or the cursor.
struct PilotEntryView {
    bool editing = false;
    bool selected = false;  // the whole name shows selected
    int cursor = 0;         // letters before the cursor
    int length = 0;         // letters in the draft
};
PilotEntryView pilotEntryView();
// The text entry the pilot's name and JOIN's address share: the draft as
// typed, the old text selected until a letter replaces it, the cursor keys.
struct TypedKey;
enum class EntryKey { Typing, Accept, Cancel };
void openMenuTyping(const std::string& text);
EntryKey menuTextKey(const TypedKey& typed, bool address);
void stopMenuTyping();
// A key down this frame that was up the last frame the menu saw; after a
// mode run from the menu, menuRememberKeys takes the keys as they are.
bool menuFreshPress(int code);
void menuRememberKeys();
// A key as the menu reads it: down, and not held over from the mode it came back from.
bool menuKeyDown(int code);
// The menu comes back: every key down now is held over until it is let go.
void menuHoldOverKeys();
// The row under the statistics for the chosen track's best lap: time and pilot.
struct RecordLap;
std::string statsRecordLine(const RecordLap& record);
// A config that names a race's laps (option 16, as the shipped one does)
// offers the race against rivals: Left and Right on "START RACE" choose the
// mode, shown on a row under the entries. Without it the screen is as it was.
bool raceModeOffered();
std::string statsModeLine();  // "MODE: TIME TRIAL", "MODE: RACE - 5 RIVALS"

// Tweak keys, console read-out, navigation and state changes, then the
// animation phases of the state it leaves (advanceMenuPhases).
void menuLogic();
// One frame of the current state's animation: the gear scene's progress,
// camera pose, gear turn and panel drift, or the statistics screen's tunnel;
// the ship's bob, the colour cycle and the logo's blur pulse in both.
void advanceMenuPhases();
// Draws the current state (GL layer).
void renderMenu();
void drawGearScene();    // states 10, 11, 12
void drawStatsScreen();  // state 0
// The statistics screen's backdrop, which the options screen shares: the
// tunnel in its fog from the screen's camera (onto the current matrix), and
// in the overlay the two stacks of strips and the centred logo.
void drawMenuTunnel();
void drawMenuBanner();
// Texture-font text with its capitals capHeight pixels tall from capsTop,
// drawn smaller when wider than maxWidth (0: any width), as the options
// screen writes its lines; and its width.
void drawMenuText(float x, float capsTop, float capHeight, const std::string& text, float maxWidth);
float menuTextWidth(const std::string& text, float capHeight);
// A filled quad in the overlay's coordinates; both menu screens draw their panels with it.
void menuQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

// Pieces of advanceMenuPhases.
// Intro, logo and view progress of the gear scene.
void stepGearProgress();
// Moves viewPose between viewStart and the target of states 10 and 11;
// false in the states that apply no camera.
bool placeGearCamera();
// The statistics screen's colour that cycles through the hues.
struct MenuColour {
    float r, g, b;
};
MenuColour cyclingColour(float phase);
// The cycling colour lifted halfway to white, so its deep blues still read
// over the blue tunnel: each channel clamped to 0..1, then 0.5 + half of it.
MenuColour readableColour(const MenuColour& c);
// The lowest tunnel ring still drawn for a scroll value (rings run 500 down to it).
int tunnelLastRing(float tunnelScroll);
