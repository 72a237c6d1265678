// The statistics screen's track and pilot entries: choosing with fed keys,
// racing the chosen track, typing a name, and player.dat across a restart.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/frameclock.h"
#include "app/input.h"
#include "app/paths.h"
#include "app/platform_fake.h"
#include "menu/menu.h"
#include "menu/choices.h"
#include "session/recordsfile.h"
#include "ship/ship.h"
#include "tests/sim/scratch_dir.h"
#include "tests/game_records.h"

extern int enterRaceStubCalls;
extern std::string enterRaceStubTrack;
extern int enterRaceStubRivals;

namespace {


std::string fileText(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<none>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MenuChoices : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        pollInput();
        resetGameRecords();
        mainMenu = MenuState();
        mainMenu.menuState = kMenuStats;
        enterRaceStubCalls = 0;
        enterRaceStubTrack.clear();
        ticks_ = 1000;
        fakeSetTicks(ticks_);
        mkdir("data", 0755);
        mkdir("data/tracks", 0755);
    }
    void TearDown() override {
        loopExit = 0;
        configVars.option[kOptionRaceLaps] = 0;
        playerChoices = PlayerChoices();
        foundTracks.clear();
    }
    void makeTracks(const std::vector<int>& numbers) {
        for (int n : numbers) ScratchDir::write("data/tracks/" + std::to_string(n) + ".trk", "track\n");
        ScratchDir::write("data/tracks/names.txt", "BRENLO\r\nHALDEN REACH\r\nKORRIN KNOT\r\n");
    }
    // One frame with the key down, then one with it up, a quarter second on:
    // a player's key tap, past the navigation's repeat delay. The press comes
    // as SDL gives it too: an event with the character typed.
    void tap(int key) {
        fakeTypeKey(key, key < 128 ? static_cast<uint32_t>(key) : 0);
        fakeSetKey(key, true);
        pollInput();
        menuLogic();
        fakeSetKey(key, false);
        pollInput();
        menuLogic();
        ticks_ += 250;
        fakeSetTicks(ticks_);
    }
    void type(const std::string& keys) {
        for (char c : keys) tap(static_cast<unsigned char>(c));
    }
    ScratchDir dir_;
    uint32_t ticks_ = 1000;
};

// The whole story: no file, the second track and a new name chosen with keys,
// the race started on that track, and a fresh read finding both.
TEST_F(MenuChoices, ChosenTrackAndPilotRaceThatTrackAndSurviveARestart) {
    makeTracks({0, 1, 2});
    loadPlayerChoices();
    EXPECT_EQ(fakeReportText(), "") << "no file is the first start";
    EXPECT_EQ(statsEntryName(kStatsTrack), "BRENLO");
    EXPECT_EQ(statsEntryName(kStatsPilot), "OLVEK");

    tap(kKeyDown);   // TRACK
    tap(kKeyRight);  // the second track
    EXPECT_EQ(statsEntryName(kStatsTrack), "HALDEN REACH");
    EXPECT_EQ(fileText("player.dat"), "1\nOLVEK\n");
    tap(kKeyDown);  // PILOT
    tap(kKeyReturn);
    EXPECT_EQ(mainMenu.editingName, 1);
    EXPECT_EQ(statsEntryName(kStatsPilot), "OLVEK") << "the old name shows selected, without a cursor";
    EXPECT_TRUE(pilotEntryView().selected);
    type("ada 7");
    EXPECT_EQ(statsEntryName(kStatsPilot), "ADA 7_");
    EXPECT_EQ(fileText("player.dat"), "1\nOLVEK\n") << "nothing written while typing";
    tap(kKeyReturn);
    EXPECT_EQ(mainMenu.editingName, 0);
    EXPECT_EQ(fileText("player.dat"), "1\nADA 7\n");

    tap(kKeyUp);
    tap(kKeyUp);
    ASSERT_EQ(mainMenu.selection, kStatsStartRace);
    tap(kKeyReturn);
    EXPECT_EQ(enterRaceStubCalls, 1);
    EXPECT_EQ(enterRaceStubTrack, "data\\tracks\\1.trk");

    // A restart: fresh records, the file read again.
    playerChoices = PlayerChoices();
    mainMenu = MenuState();
    fakeReportText().clear();
    loadPlayerChoices();
    EXPECT_EQ(fakeReportText(), "");
    EXPECT_EQ(playerChoices.track, 1);
    EXPECT_EQ(playerChoices.pilot, "ADA 7");
    EXPECT_EQ(statsEntryName(kStatsTrack), "HALDEN REACH");
}

// Left, Right and Return on the track entry step through the files found,
// wrapping, and skip numbers without a file. Other entries ignore Left/Right.
TEST_F(MenuChoices, TrackEntryStepsThroughTheFilesFound) {
    const struct {
        std::vector<int> files;
        int from, key, expected;
    } cases[] = {
        {{0, 1, 2}, 0, kKeyRight, 1},  {{0, 1, 2}, 0, kKeyLeft, 2},   {{0, 1, 2}, 2, kKeyReturn, 0},
        {{0, 1, 2}, 2, kKeyLeft, 1},   {{0, 3, 7}, 3, kKeyRight, 7},  {{0, 3, 7}, 0, kKeyLeft, 7},
        {{1, 2}, 0, kKeyRight, 1},     {{1, 2}, 0, kKeyLeft, 2},      {{0}, 0, kKeyRight, 0},
    };
    for (const auto& c : cases) {
        ScratchDir scratch;
        mkdir("data", 0755);
        mkdir("data/tracks", 0755);
        makeTracks(c.files);
        foundTracks = findTrackFiles();
        playerChoices.track = c.from;
        mainMenu.selection = kStatsTrack;
        tap(c.key);
        EXPECT_EQ(playerChoices.track, c.expected) << c.from << " key " << c.key;
        // Written only when the choice changed.
        EXPECT_EQ(fileText("player.dat"),
                  c.expected == c.from ? "<none>" : std::to_string(c.expected) + "\nOLVEK\n");
        EXPECT_EQ(enterRaceStubCalls, 0);
    }
    makeTracks({0, 1});
    foundTracks = findTrackFiles();
    playerChoices.track = 0;
    for (int entry : {kStatsStartRace, kStatsPilot, kStatsOptions, kStatsLeave}) {
        mainMenu.selection = entry;
        tap(kKeyRight);
        tap(kKeyLeft);
        tap(kKeyLeft);
        EXPECT_EQ(playerChoices.track, 0) << entry;
    }
}

// A folder that cannot be written is said once, however often the track
// changes; once a write gets through, a later failure is said again.
TEST_F(MenuChoices, AnUnwritablePlayerFileIsSaidOnce) {
    makeTracks({0, 1, 2, 3});
    foundTracks = findTrackFiles();
    mainMenu.playerFileFailureSaid = false;
    ASSERT_EQ(mkdir("player.dat.tmp", 0755), 0);
    ASSERT_EQ(mkdir("player.dat.tmp/keep", 0755), 0);  // so the failed write cannot clear it away
    fakeReportText().clear();
    mainMenu.selection = kStatsTrack;
    for (int k = 0; k < 5; ++k) tap(kKeyRight);
    const std::string line = "player.dat: could not be written; the choices last only until the program ends\n";
    EXPECT_EQ(fakeReportText(), line);
    ASSERT_EQ(rmdir("player.dat.tmp/keep"), 0);
    ASSERT_EQ(rmdir("player.dat.tmp"), 0);
    tap(kKeyRight);
    EXPECT_EQ(fakeReportText(), line);
    EXPECT_NE(fileText("player.dat"), "<none>");
    ASSERT_EQ(mkdir("player.dat.tmp", 0755), 0);
    ASSERT_EQ(mkdir("player.dat.tmp/keep", 0755), 0);
    tap(kKeyRight);
    EXPECT_EQ(fakeReportText(), line + line);
    mainMenu.playerFileFailureSaid = false;
}

// A held Right steps once every 125 ms, as the arrows move the selection.
TEST_F(MenuChoices, HeldRightStepsAtTheRepeatRate) {
    makeTracks({0, 1, 2, 3});
    foundTracks = findTrackFiles();
    mainMenu.selection = kStatsTrack;
    fakeSetKey(kKeyRight, true);
    for (uint32_t t = 1000; t <= 1250; t += 25) {
        fakeSetTicks(t);
        menuLogic();
    }
    // Steps at 1000, 1150 (first frame past 1125) only; 1275 would be the next.
    EXPECT_EQ(playerChoices.track, 2);
}

// Name entry from the given start: Return on the entry, keys typed one tap
// each, then what the entry shows and the name kept afterwards.
TEST_F(MenuChoices, NameEntryEdits) {
    const struct {
        const char* what;
        const char* start;
        std::vector<int> keys;
        const char* shown;  // statsEntryName while typing, or after
        const char* name;   // the pilot's name at the end
        int editing;
    } cases[] = {
        {"the first letter replaces the selected name", "OLVEK", {'r', 'y', kKeyReturn}, "RY", "RY", 0},
        {"a digit or a space replaces it too", "OLVEK", {'7'}, "7_", "OLVEK", 1},
        {"Backspace keeps the name and rubs out its last letter", "OLVEK", {kKeyBackspace, 's', kKeyReturn},
         "OLVES", "OLVES", 0},
        {"Right keeps it with the cursor at its end", "TESS", {kKeyRight, 'a', kKeyReturn}, "TESSA", "TESSA", 0},
        {"Left keeps it and steps into it", "TESS", {kKeyLeft, kKeyLeft, 'x', kKeyReturn}, "TEXSS", "TEXSS", 0},
        {"Home, Delete and End", "RYN", {kKeyHome, kKeyDelete, 'w', kKeyEnd, 'e'}, "WYNE_", "RYN", 1},
        {"Left and Right stop at the ends", "AB", {kKeyRight, kKeyRight, kKeyLeft, kKeyLeft, kKeyLeft, 'c'}, "CAB",
         "AB", 1},
        {"a 13th character is refused", "ABCDEFGHIJKL", {kKeyRight, 'm', 'n', kKeyReturn}, "ABCDEFGHIJKL",
         "ABCDEFGHIJKL", 0},
        {"the 12th is taken and then no cursor shows", "ABCDEFGHIJK", {kKeyEnd, 'm', 'n'}, "ABCDEFGHIJKM",
         "ABCDEFGHIJK", 1},
        {"twelve letters typed over the old name", "OLVEK", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm'},
         "ABCDEFGHIJKL", "OLVEK", 1},
        {"Backspace on empty does nothing", "AB", {kKeyBackspace, kKeyBackspace, kKeyBackspace, 'z', kKeyReturn}, "Z",
         "Z", 0},
        {"Escape on the selected name keeps it", "OLVEK", {kKeyEscape}, "OLVEK", "OLVEK", 0},
        {"Escape after edits restores the old name", "OLVEK", {kKeyBackspace, 'x', kKeyEscape}, "OLVEK", "OLVEK", 0},
        {"other keys are ignored and leave the selection", "OLVEK",
         {'-', ',', kKeyF1, kKeyUp, kKeyDown, kKeyTab, kKeyPadPlus, kKeyLeftShift}, "OLVEK", "OLVEK", 1},
        {"digits from both rows, spaces", "A", {'1', kKeyPad9, kKeySpace, 'q', kKeyReturn}, "19 Q", "19 Q", 0},
        {"Return on an empty draft keeps typing", "AB", {kKeyBackspace, kKeyBackspace, kKeyReturn}, "_", "AB", 1},
        {"Return on spaces only keeps typing", "A", {kKeySpace, kKeyReturn}, " _", "A", 1},
        {"the keypad's Enter keeps the name", "A", {kKeyEnd, 'b', kKeyPadEnter}, "AB", "AB", 0},
    };
    for (const auto& c : cases) {
        mainMenu = MenuState();
        mainMenu.menuState = kMenuStats;
        mainMenu.selection = kStatsPilot;
        playerChoices.pilot = c.start;
        tap(kKeyReturn);
        ASSERT_EQ(mainMenu.editingName, 1) << c.what;
        for (int code : c.keys) tap(code);
        EXPECT_EQ(statsEntryName(kStatsPilot), c.shown) << c.what;
        EXPECT_EQ(playerChoices.pilot, c.name) << c.what;
        EXPECT_EQ(mainMenu.editingName, c.editing) << c.what;
        EXPECT_EQ(mainMenu.selection, kStatsPilot) << c.what << ": the arrows do not move while typing";
    }
}

// The characters SDL reports decide the letter: shifted letters, and keys
// whose code is not their letter (another keyboard layout) type what they show.
TEST_F(MenuChoices, TypedCharactersComeFromTheEvents) {
    mainMenu.selection = kStatsPilot;
    tap(kKeyReturn);
    const struct {
        int key;
        uint32_t character;
    } presses[] = {{'q', 'A'}, {'z', 'w'}, {kKeyLeftShift, 0}, {'e', 'E'}, {'1', '!'}, {'e', 0xE9}, {kKeyPad4, '4'},
                   {kKeyPad5, 0}};
    for (const auto& p : presses) fakeTypeKey(p.key, p.character);
    pollInput();
    menuLogic();
    EXPECT_EQ(mainMenu.nameDraft, "AWE45") << "shifted letters, a French keyboard's Q and Z, no '!' or accent";
}

// Every key typed arrives, in order, however many fall into one frame and
// however many frames pass between them; none comes from the key states.
TEST_F(MenuChoices, EveryKeyArrivesAtAnyFrameRate) {
    const std::string typed = "tess ryn";
    std::vector<int> keys = {kKeyReturn};
    for (char c : typed) keys.push_back(c);
    keys.push_back(kKeyBackspace);
    keys.push_back('n');
    keys.push_back(kKeyReturn);
    const struct {
        const char* what;
        int perFrame;     // presses that arrive between two frames
        int idleFrames;   // frames with no press after each batch
    } rates[] = {{"twenty keys a frame", 20, 0}, {"one key every ten frames", 1, 9}, {"one a frame", 1, 0}};
    for (const auto& r : rates) {
        mainMenu = MenuState();
        mainMenu.menuState = kMenuStats;
        mainMenu.selection = kStatsPilot;
        playerChoices.pilot = "OLVEK";
        // Return opens the entry from the key states, as the menu's keys do.
        fakeSetKey(kKeyReturn, true);
        pollInput();
        menuLogic();
        fakeSetKey(kKeyReturn, false);
        ASSERT_EQ(mainMenu.editingName, 1) << r.what;
        size_t next = 1;
        while (next < keys.size()) {
            // Each key went down and up again between the frames: only its event is left.
            for (int i = 0; i < r.perFrame && next < keys.size(); ++i, ++next)
                fakeTypeKey(keys[next], keys[next] < 128 ? static_cast<uint32_t>(keys[next]) : 0);
            for (int frame = 0; frame <= r.idleFrames; ++frame) {
                fakeSetTicks(ticks_ += 53);
                pollInput();
                menuLogic();
            }
        }
        EXPECT_EQ(playerChoices.pilot, "TESS RYN") << r.what;
        EXPECT_EQ(mainMenu.editingName, 0) << r.what;
    }
}

// Keys held across the frames: a held letter types once (SDL sends one
// press), tweak letters type, and the Return that accepts a name does not
// open the entry again while it stays down.
TEST_F(MenuChoices, HeldKeysActOnceAndTweakLettersType) {
    mainMenu.selection = kStatsPilot;
    playerChoices.pilot = "A";
    tap(kKeyReturn);
    tap(kKeyEnd);
    fakeTypeKey('s', 's');
    fakeSetKey('s', true);  // S is a tweak key outside the name entry
    for (int i = 0; i < 10; ++i) {
        fakeSetTicks(ticks_ += 30);
        pollInput();
        menuLogic();
    }
    fakeSetKey('s', false);
    EXPECT_EQ(mainMenu.nameDraft, "AS");
    for (float value : debugTweak) EXPECT_EQ(value, 0.0f);
    fakeTypeKey(kKeyReturn, '\r');
    fakeSetKey(kKeyReturn, true);
    for (int i = 0; i < 10; ++i) {
        fakeSetTicks(ticks_ += 200);
        pollInput();
        menuLogic();
    }
    EXPECT_EQ(playerChoices.pilot, "AS");
    EXPECT_EQ(mainMenu.editingName, 0);
}

// Each line is read on its own: a bad one gives its default and one line
// naming the file, and the other line is kept. No file says nothing; a file
// that is there but will not open says so.
TEST_F(MenuChoices, PlayerFileReading) {
    makeTracks({0, 1, 2});
    const struct {
        const char* text;  // nullptr: no file
        int track;
        const char* pilot;
        const char* report;
    } cases[] = {
        {"2\nZED\n", 2, "ZED", ""},
        {"1\r\nmixed Case 9\r\n", 1, "MIXED CASE 9", ""},
        {"0\nABCDEFGHIJKL", 0, "ABCDEFGHIJKL", ""},
        {nullptr, 0, "OLVEK", ""},
        {"", 0, "OLVEK",
         "player.dat: line 1 is not a track number from 0 to 99; using track 0; line 2 is not a pilot's name of 1 to "
         "12 letters, digits or spaces; using pilot OLVEK\n"},
        {"x\nZED\n", 0, "ZED", "player.dat: line 1 is not a track number from 0 to 99; using track 0\n"},
        {"-1\nZED\n", 0, "ZED", "player.dat: line 1 is not a track number from 0 to 99; using track 0\n"},
        {"1\n", 1, "OLVEK",
         "player.dat: line 2 is not a pilot's name of 1 to 12 letters, digits or spaces; using pilot OLVEK\n"},
        {"1\nABCDEFGHIJKLM\n", 1, "OLVEK",
         "player.dat: line 2 is not a pilot's name of 1 to 12 letters, digits or spaces; using pilot OLVEK\n"},
        {"2\nZ-D\n", 2, "OLVEK",
         "player.dat: line 2 is not a pilot's name of 1 to 12 letters, digits or spaces; using pilot OLVEK\n"},
        {"5\nZED\n", 0, "ZED", "player.dat: data\\tracks\\5.trk is not there; using track 0\n"},
    };
    for (const auto& c : cases) {
        std::remove("player.dat");
        if (c.text) ScratchDir::write("player.dat", c.text);
        fakeReportText().clear();
        const PlayerChoices read = readPlayerChoices();
        EXPECT_EQ(read.track, c.track) << (c.text ? c.text : "none");
        EXPECT_EQ(read.pilot, c.pilot) << (c.text ? c.text : "none");
        EXPECT_EQ(fakeReportText(), c.report) << (c.text ? c.text : "none");
    }

    // Something there that will not open is no first start.
    std::remove("player.dat");
    ASSERT_EQ(mkdir("player.dat", 0755), 0);
    fakeReportText().clear();
    readPlayerChoices();
    EXPECT_EQ(fakeReportText(), "player.dat: not a regular file; using track 0 and pilot OLVEK\n");
    ASSERT_EQ(rmdir("player.dat"), 0);
    ASSERT_EQ(symlink("player.dat", "player.dat"), 0);
    fakeReportText().clear();
    readPlayerChoices();
    EXPECT_EQ(fakeReportText(), "player.dat: cannot be opened; using track 0 and pilot OLVEK\n");
    std::remove("player.dat");
}

// The race's rivals on the third line: none there is the time trial, as every
// older file is; a bad one is said and gives the time trial.
TEST_F(MenuChoices, PlayerFileRivals) {
    makeTracks({0, 1});
    const struct {
        const char* text;
        int rivals;
        const char* report;
    } cases[] = {
        {"1\nZED\n", 0, ""},
        {"1\nZED\n5\n", 5, ""},
        {"1\nZED\n7", 7, ""},
        {"1\nZED\n0\n", 0, ""},
        {"1\nZED\n8\n", 0, "player.dat: line 3 is not a number of rivals from 0 to 7; using the time trial\n"},
        {"1\nZED\nx\n", 0, "player.dat: line 3 is not a number of rivals from 0 to 7; using the time trial\n"},
    };
    for (const auto& c : cases) {
        ScratchDir::write("player.dat", c.text);
        fakeReportText().clear();
        const PlayerChoices read = readPlayerChoices();
        EXPECT_EQ(read.rivals, c.rivals) << c.text;
        EXPECT_EQ(read.pilot, "ZED") << c.text;
        EXPECT_EQ(fakeReportText(), c.report) << c.text;
    }
}

// With a config that offers the race, Left and Right on START RACE choose the
// mode within a few presses, the file keeps it and the race gets it; without
// one, the keys do nothing there and the time trial starts.
TEST_F(MenuChoices, StartRaceChoosesTheModeWhenTheConfigOffersIt) {
    makeTracks({0});
    loadPlayerChoices();
    configVars.option[kOptionRaceLaps] = 3;
    EXPECT_EQ(statsModeLine(), "MODE: TIME TRIAL");
    tap(kKeyRight);
    EXPECT_EQ(statsModeLine(), "MODE: RACE - 1 RIVAL");
    tap(kKeyRight);
    tap(kKeyRight);
    EXPECT_EQ(statsModeLine(), "MODE: RACE - 3 RIVALS");
    EXPECT_EQ(fileText("player.dat"), "0\nOLVEK\n3\n");
    tap(kKeyReturn);
    EXPECT_EQ(enterRaceStubCalls, 1);
    EXPECT_EQ(enterRaceStubRivals, 3);
    tap(kKeyLeft);
    tap(kKeyLeft);
    tap(kKeyLeft);
    tap(kKeyLeft);
    EXPECT_EQ(statsModeLine(), "MODE: RACE - 7 RIVALS") << "Left from the time trial wraps to seven";
    tap(kKeyRight);
    EXPECT_EQ(fileText("player.dat"), "0\nOLVEK\n") << "the time trial's file as it always was";

    configVars.option[kOptionRaceLaps] = 0;
    playerChoices.rivals = 4;
    tap(kKeyRight);
    EXPECT_EQ(playerChoices.rivals, 4);
    tap(kKeyReturn);
    EXPECT_EQ(enterRaceStubRivals, 0);
    configVars.option[kOptionRaceLaps] = 0;
}

// The last network address on the fourth line: written only once there is
// one, so every other player's file stays byte for byte as it was; with an
// address and the time trial the third line says 0. A bad fourth line is
// said in the file's one line and gives no address; the other lines are kept.
TEST_F(MenuChoices, PlayerFileAddress) {
    makeTracks({0, 1});
    const struct {
        int rivals;
        const char* address;
        const char* file;
    } writes[] = {
        {0, "", "1\nZED\n"},
        {3, "", "1\nZED\n3\n"},
        {0, "192.168.1.20", "1\nZED\n0\n192.168.1.20\n"},
        {5, "race-host.lan:41231", "1\nZED\n5\nrace-host.lan:41231\n"},
    };
    for (const auto& w : writes) {
        PlayerChoices c;
        c.track = 1;
        c.pilot = "ZED";
        c.rivals = w.rivals;
        c.netAddress = w.address;
        bool said = false;
        ASSERT_TRUE(writePlayerChoices(c, said));
        EXPECT_EQ(fileText("player.dat"), w.file);
        fakeReportText().clear();
        const PlayerChoices read = readPlayerChoices();
        EXPECT_EQ(read.rivals, w.rivals) << w.file;
        EXPECT_EQ(read.netAddress, w.address) << w.file;
        EXPECT_EQ(read.pilot, "ZED") << w.file;
        EXPECT_EQ(fakeReportText(), "") << w.file;
    }

    const std::string bad =
        "player.dat: line 4 is not a network address of 1 to 63 letters, digits, '.', ':' or '-'; using none\n";
    const struct {
        const char* text;
        int rivals;
        const char* address;
        std::string report;
    } reads[] = {
        {"1\nZED\n2\nlocalhost\n", 2, "localhost", ""},
        {"1\nZED\n0\n10.0.0.1:5000\r\n", 0, "10.0.0.1:5000", ""},
        {"1\nZED\n0\n\n", 0, "", ""},
        {"1\nZED\n4\nhost name\n", 4, "", bad},
        {"1\nZED\n4\n[::1]:41230\n", 4, "", bad},
        {"1\nZED\n0\n" "a1234567890123456789012345678901234567890123456789012345678901234\n", 0, "", bad},
        {"1\nZED\n9\nhost;rm\n", 0, "",
         "player.dat: line 3 is not a number of rivals from 0 to 7; using the time trial; line 4 is not a network "
         "address of 1 to 63 letters, digits, '.', ':' or '-'; using none\n"},
    };
    for (const auto& r : reads) {
        ScratchDir::write("player.dat", r.text);
        fakeReportText().clear();
        const PlayerChoices read = readPlayerChoices();
        EXPECT_EQ(read.track, 1) << r.text;
        EXPECT_EQ(read.pilot, "ZED") << r.text;
        EXPECT_EQ(read.rivals, r.rivals) << r.text;
        EXPECT_EQ(read.netAddress, r.address) << r.text;
        EXPECT_EQ(fakeReportText(), r.report) << r.text;
    }
}

// A track that is gone keeps the pilot, and the next change in the menu
// writes the pilot back as it was, not the default.
TEST_F(MenuChoices, ATrackThatIsGoneKeepsThePilot) {
    makeTracks({0, 1, 2});
    ScratchDir::write("player.dat", "7\nMIRA\n");
    loadPlayerChoices();
    EXPECT_EQ(playerChoices.track, 0);
    EXPECT_EQ(playerChoices.pilot, "MIRA");
    EXPECT_EQ(statsEntryName(kStatsPilot), "MIRA");
    mainMenu.selection = kStatsTrack;
    tap(kKeyRight);
    EXPECT_EQ(fileText("player.dat"), "1\nMIRA\n");
}

// A track change reads that track's records file alone, whatever else lies
// in the records folder: the others, even bad ones, are not opened.
TEST_F(MenuChoices, ATrackChangeReadsOnlyThatTracksRecords) {
    const ConfigVars saved = configVars;
    configVars.option[kOptionGhost] = 1;
    for (int n = 0; n < 3; ++n)
        ScratchDir::write("data/tracks/" + std::to_string(n) + ".trk", "track " + std::to_string(n) + "\r\n");
    ScratchDir::write("data/tracks/names.txt", "BRENLO\r\nHALDEN REACH\r\nKORRIN KNOT\r\n");
    ASSERT_TRUE(writeTrackRecords(TrackRecords{trackKey("track 1\r\n"), {{38000, "ZED", 20261216}}, {}}));
    const std::string track2 = trackRecordsPath(trackKey("track 2\r\n"));
    ScratchDir::write(toFsPath(track2), "not records");
    // Many other tracks' files, all spoiled: reading any would set it aside.
    for (int n = 0; n < 50; ++n) ScratchDir::write(toFsPath(trackRecordsPath(1000 + n)), "not records");
    fakeReportText().clear();
    loadPlayerChoices();
    EXPECT_EQ(menuTrackRecord(0), nullptr);
    mainMenu.selection = kStatsTrack;
    tap(kKeyRight);
    ASSERT_EQ(playerChoices.track, 1);
    const RecordLap* record = menuTrackRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->pilot, "ZED");
    EXPECT_EQ(record->time, 38000);
    EXPECT_EQ(fakeReportText(), "");
    EXPECT_EQ(fileText((toFsPath(track2) + ".bad").c_str()), "<none>");

    // Track 2's own file is read when it is chosen, and only then set aside.
    tap(kKeyRight);
    EXPECT_EQ(menuTrackRecord(2), nullptr);
    EXPECT_EQ(fakeReportText(), track2 + ": not a records file; set aside as " + track2 + ".bad, new records start\n");
    for (int n = 0; n < 50; ++n)
        EXPECT_EQ(fileText(toFsPath(trackRecordsPath(1000 + n)).c_str()), "not records") << n;
    configVars = saved;
}

}  // namespace
