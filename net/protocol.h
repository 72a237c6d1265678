// What goes over the wire between skarn-server and the games that join it.
// Every message is one ENet packet: a type byte, then its fields in little-
// endian order. One decoder reads them all and checks every length; a packet
// it cannot read whole is dropped. Nothing here touches a socket.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "session/pilotname.h"
#include "session/race.h"
#include "session/weapons.h"
#include "ship/ship.h"

// Bump on any change to a message's layout. Hello keeps its first fields
// (type, magic, version) forever, so every version can tell another one so.
constexpr uint16_t kNetProtocolVersion = 3;
constexpr uint32_t kNetMagic = 0x4E524B53u;  // "SKRN" read as little-endian bytes
constexpr uint16_t kDefaultNetPort = 41230;
constexpr int kMostNetPlayers = kMaxRacers;

// Channel 0 carries the events, reliable and in order; channel 1 the inputs
// and snapshots, unreliable and sequenced (a late one is dropped by ENet).
enum NetChannel : uint8_t { kChannelEvents = 0, kChannelStream = 1, kNetChannelCount = 2 };

// A client that sends no controls says it is still there this often.
constexpr int64_t kAliveEveryMs = 500;
// A server tells the pilots waiting in its lobby who is there this often, so
// a game notices a dead server within 5 s there too.
constexpr int64_t kLobbyEveryMs = 1000;
// Why a server dropped a game, carried by its disconnect notice.
enum class DropReason : uint32_t { None = 0, Silent = 1, Unreadable = 2 };
// Every input packet repeats the steps before its newest, so one lost packet loses nothing.
constexpr int kInputsPerPacket = 6;
// A track file sent to a client that lacks it is at most this big.
constexpr uint32_t kMostTrackBytes = 1u << 20;
// A track is named on the wire by a cryptographic hash of its file's bytes
// (trackHash in net/trackstore.h): a server cannot pass other bytes off as it.
constexpr size_t kTrackHashBytes = 32;
using TrackHash = std::array<uint8_t, kTrackHashBytes>;
// The largest message there is: a track of the most bytes with its header.
// Neither side takes a bigger packet.
constexpr size_t kMostMessageBytes = 1 + kTrackHashBytes + 4 + kMostTrackBytes;
// Longest track name on the wire.
constexpr int kNetTrackNameMax = 32;

// What the game itself can reach. The decoder refuses a field beyond these,
// so nothing a peer sends can choose a loop's count or overflow a conversion.
constexpr float kNetWorldReach = 100000.0f;   // any coordinate, world units
constexpr float kNetMostSpeed = 1.0f;         // world units a step; full thrust tops out under 0.02
constexpr float kNetMostAngle = 1.0e6f;       // degrees; a heading keeps turning through a long race
constexpr float kNetMostEnginePower = 2.5f;   // the level full thrust on both engines eases to
constexpr float kNetMostHover = 25.0f;        // the hover height follows the roll, under this for any angle above
constexpr int32_t kNetMostRaceMs = 24 * 3600 * 1000;  // lap clocks and counters, ms
constexpr int kNetMostLaps = 99;
constexpr uint8_t kNetMostPilotId = 250;      // ids run 1 to this, then round again
constexpr uint8_t kNetRivalPilotId = 255;     // a racer flown by the server's computer

enum class NetMessageType : uint8_t {
    Hello = 1,      // client: who it is and which protocol it speaks
    Welcome = 2,    // server: accepted; the track, the laps, your pilot id
    Refused = 3,    // server: not accepted, and why
    Lobby = 4,      // server: the pilots waiting and what the server is doing
    StartAsk = 5,   // client (the host): start the race
    TrackAsk = 6,   // client: send me the track file
    TrackData = 7,  // server: the track file
    RaceStart = 8,  // server: the racers on the grid
    Input = 9,      // client: controls for steps
    Snapshot = 10,  // server: the race after a step
    LapDone = 11,   // server: a racer finished a lap
    Finished = 12,  // server: a racer finished the race
    Results = 13,   // server: the final table
    Alive = 14,     // client: still here, while it sends no controls
};

enum class RefuseReason : uint8_t { Version = 1, Full = 2, BadName = 3, BadHello = 4, Address = 5 };
enum class ServerPhase : uint8_t { Lobby = 0, Racing = 1, Results = 2 };

struct HelloMsg {
    uint32_t magic = kNetMagic;
    uint16_t version = kNetProtocolVersion;
    std::string pilot;  // as typed; the server keeps pilotNameFrom of it
};

struct WelcomeMsg {
    uint16_t version = kNetProtocolVersion;
    uint8_t pilotId = 0;     // the client's id on this server
    TrackHash trackHash = {};  // of the track file's bytes
    std::string trackName;
    uint8_t laps = 0;
    uint8_t rivals = 0;
    uint8_t maxPlayers = 0;
    std::string pilot;       // the name the server kept (made unique among the pilots)
};

struct RefusedMsg {
    RefuseReason reason = RefuseReason::BadHello;
    uint16_t serverVersion = kNetProtocolVersion;
};

struct LobbyPilot {
    uint8_t id = 0;
    bool host = false;
    bool racing = false;  // in the race that is running
    std::string name;
};

struct LobbyMsg {
    ServerPhase phase = ServerPhase::Lobby;
    uint8_t hostId = 0;
    std::vector<LobbyPilot> pilots;
};

struct TrackDataMsg {
    TrackHash hash = {};
    std::string bytes;
};

struct NetRacerInfo {
    uint8_t pilotId = 0;   // the pilot flying it; 255 for a computer rival
    uint8_t livery = 0;    // 0 the player's paint, 1-7 the rivals'
    std::string name;
};

struct RaceStartMsg {
    uint32_t startStep = 0;  // the server step the race begins after (its countdown's first step is startStep + 1)
    uint8_t laps = 0;
    bool countdown = true;
    bool recovery = false;
    uint8_t weapons = 0;     // the race's weapons, a WeaponsChoice (0 to 3)
    uint32_t seed = 0;       // the pads' draw, so a client foresees its own pickups
    int8_t yourRacer = -1;   // the receiving client's racer, -1 when it only watches
    std::vector<NetRacerInfo> racers;
};

// Controls as they travel: each axis 0-255 for 0 to 1.
struct NetControls {
    uint8_t axis[kShipControlAxes] = {};
    bool recover = false;
    bool fire = false;   // the fire and mine keys, held or not
    bool mine = false;
};
ShipControls controlsFromNet(const NetControls& c);
NetControls netFromControls(const ShipControls& c, bool recover);

struct InputMsg {
    uint32_t clientTime = 0;  // echoed back in snapshots, for the round trip
    uint32_t newestStep = 0;  // step of controls[0]; controls[k] is for newestStep - k
    uint8_t count = 0;        // 1 to kInputsPerPacket
    NetControls controls[kInputsPerPacket];
};

// The receiver's own ship in full: what a replay of its steps starts from.
struct OwnShipState {
    ShipState ship;
    uint8_t probeCount = 0;
    float hitHeight[kProbeSlots] = {};
    RecoveryPhase recovery = RecoveryPhase::None;
    int32_t recoveryMs = 0, offRoadMs = 0, stuckMs = 0;
    float fade = 0;
};

// Another ship as it is drawn.
struct NetShipPose {
    uint8_t id = 0;      // its racer's number in RaceStart, which a leaver's going does not change
    Vec3f position;
    Vec3f velocity;
    float pitch = 0, heading = 0, roll = 0;
    float enginePower = 0, thrustFraction = 0;
    float fade = 0;
    uint8_t lapCount = 0;
    uint8_t place = 0;
    bool gone = false;   // its pilot left: not drawn
    bool done = false;
};

// A rocket, a mine and a burst as they are drawn.
struct NetRocket {
    uint8_t owner = 0;   // its racer's number
    Vec3f position;
    Vec3f before;        // a step ago: the trail and the warning's way
};
struct NetMine {
    uint8_t owner = 0;
    bool armed = false;
    Vec3f position;
};
struct NetBurst {
    uint8_t kind = 0;    // a BurstKind
    uint16_t ageMs = 0;
    uint32_t serial = 0; // grows with each burst, so a frame knows which are new
    Vec3f position;
};
// A burst is drawn this long; an older one never travels.
constexpr uint16_t kNetMostBurstMs = 1000;
// A rocket's step is at most this long in each axis (it flies about 0.05 a step).
constexpr float kNetMostRocketStep = 0.3f;
// Rockets, mines and bursts travel as where they are from the receiver's ship,
// to 1/2048 of a unit; one further off than this in any axis is too small to
// see (a mine is under a pixel there) and is left out.
constexpr double kNetObjectUnits = 2048.0;
constexpr float kNetObjectReach = 15.99f;

struct SnapshotMsg {
    uint32_t step = 0;        // the server step just run
    uint32_t echoTime = 0;    // the newest clientTime the server had from this client
    uint16_t heldMs = 0;      // how long the server held it before this snapshot
    uint8_t lateSteps = 0;    // steps this client's controls came too late for, so far (wraps)
    int8_t yourRacer = -1;    // the receiver's ship in racers[], -1 none
    bool finished = false;    // the receiver's racer has finished
    bool over = false;        // the results are final
    bool recentContact = false;  // the receiver's ship touched another in the last half second
    uint8_t finishPlace = 0;
    // The receiver's lap figures, on the race's game clock (ms since GO).
    int32_t lapStartMs = 0, bestLapMs = 0, lapTotalMs = 0;
    int32_t gapAheadMs = -1, gapBehindMs = -1;
    bool hasOwn = false;
    OwnShipState own;
    // The receiver's combat state, when the race has weapons: what its
    // prediction reads (the shield, what it carries, its timers) and its figures.
    bool hasCombat = false;
    RacerCombat ownCombat;
    // And what every ship sees of combat: the dark pads (a bit each), the
    // rockets in flight, the mines lying and the bursts lately seen.
    uint16_t darkPads = 0;
    Vec3f anchor;  // the receiver's ship, which the objects' places are written from
    uint8_t rocketCount = 0;
    NetRocket rockets[kRocketSlots];
    uint8_t mineCount = 0;
    NetMine mines[kMineSlots];
    uint8_t burstCount = 0;
    NetBurst bursts[kBurstSlots];
    uint8_t racerCount = 0;
    NetShipPose racers[kMaxRacers];
};

struct LapDoneMsg {
    uint8_t racer = 0;
    uint8_t lapCount = 0;
    int32_t lapMs = 0;
};

struct FinishedMsg {
    uint8_t racer = 0;
    uint8_t place = 0;
    int32_t totalMs = 0;
};

constexpr int kNetCombatFigures = 6;
// A figure beyond this no race reaches (a pickup at most every 3 s of a day).
constexpr uint16_t kNetMostCombatFigure = 60000;

struct NetResultRow {
    uint8_t place = 0;
    uint8_t racer = 0;   // its number in RaceStart
    std::string name;
    int32_t totalMs = 0, bestLapMs = 0, gapMs = -1;
    uint8_t lapsDown = 0;
    bool completed = false;
    // Combat figures: pickups, rockets fired, mines dropped, hits given, hits taken, knock-outs.
    uint16_t combat[kNetCombatFigures] = {};
};

struct ResultsMsg {
    std::vector<NetResultRow> rows;
};

// Exactly one of the members is meaningful, as type says.
struct NetMessage {
    NetMessageType type = NetMessageType::Hello;
    HelloMsg hello;
    WelcomeMsg welcome;
    RefusedMsg refused;
    LobbyMsg lobby;
    TrackDataMsg trackData;
    RaceStartMsg raceStart;
    InputMsg input;
    SnapshotMsg snapshot;
    LapDoneMsg lapDone;
    FinishedMsg finished;
    ResultsMsg results;
};

using NetBytes = std::vector<uint8_t>;

NetBytes encodeHello(const HelloMsg& m);
NetBytes encodeWelcome(const WelcomeMsg& m);
NetBytes encodeRefused(const RefusedMsg& m);
NetBytes encodeLobby(const LobbyMsg& m);
NetBytes encodeStartAsk();
NetBytes encodeTrackAsk();
NetBytes encodeAlive();
NetBytes encodeTrackData(const TrackDataMsg& m);
NetBytes encodeRaceStart(const RaceStartMsg& m);
NetBytes encodeInput(const InputMsg& m);
NetBytes encodeSnapshot(const SnapshotMsg& m);
NetBytes encodeLapDone(const LapDoneMsg& m);
NetBytes encodeFinished(const FinishedMsg& m);
NetBytes encodeResults(const ResultsMsg& m);

// The one decoder: true when the bytes are one whole message of a known type
// with every field in range and nothing left over; out is then that message.
bool decodeMessage(const uint8_t* data, size_t size, NetMessage& out);
// The version a Hello claims, read before anything else is checked: any
// packet whose type is Hello and that holds the magic and a version; 0 else.
uint16_t helloVersion(const uint8_t* data, size_t size);

// Snapshots go out about 20 times a second: after every second or third step,
// alternately (2.5 steps of 20 ms on average).
bool snapshotDue(uint32_t step);
