// docs/bad-input.md held to the program: every row whose input is cheap to
// make without a window is fed to the game's reader, and the one console line
// that comes out must be the line the row quotes, placeholders filled in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/console.h"
#include "app/platform_fake.h"
#include "app/input.h"
#include "menu/options.h"
#include "app/sound.h"
#include "menu/choices.h"
#include "session/recordsfile.h"
#include "model/font.h"
#include "model/model.h"
#include "tests/sim/bad_input_doc.h"
#include "tests/sim/scratch_dir.h"
#include "tests/sim/track_meshes.h"
#include "track/track.h"

namespace {

using badinputdoc::Fill;

// Counts on for the whole test program and is not reset between cases, so no two calls of
// countingListName give the same number and the first gives 1.
uint32_t listCounter = 0;
uint32_t countingListName() { return ++listCounter; }

// The standard track's file, cut after `keep` lines (all when negative), with
// line `at` replaced by `value` (none when negative).
void writeTrackFile(int at, const std::string& value, int keep = -1) {
    // The text comes from the freshly reset track, so the file differs from the standard one only
    // by the cut or the replaced line. Cases that call this function need no initTrackTables of
    // their own before loadTrack.
    initTrackTables(countingListName);
    resetTrack();
    const std::string text = trackFileText();
    std::string out;
    int line = 0;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2, ++line) {
        if (keep >= 0 && line >= keep) break;
        // The line end is put back here, so callers pass `value` without one. A negative `at`
        // matches no line.
        out += (line == at ? value : text.substr(start, end - start)) + "\r\n";
    }
    ScratchDir::write("data/tracks/0.trk", out);
}

// Both paths must name the same file, gamePath with the game's backslashes and fsPath with forward
// slashes. Only the console line matters to the callers, so the loaded model is not looked at.
void loadModelFile(const std::string& gamePath, const std::string& fsPath, const std::string& contents) {
    ScratchDir::write(fsPath, contents);
    loadModel(gamePath);
}

// The game's sound files in the scratch folder, one of them left out (and so
// free to be replaced), then the sounds started on a loopback device.
void startSoundWithout(const std::string& left, void (*replace)() = nullptr) {
    // Needs data/ to be there and data/sounds not to be. A failed set-up step aborts the program,
    // so that it cannot pass for a wrong answer from the game.
    if (mkdir("data/sounds", 0755) != 0) std::abort();
    for (const char* gamePath : kSoundFiles) {
        std::string file = gamePath;  // "data\\sounds\\<name>.wav"
        // The game's path becomes a file system path, which also lets the next line compare it:
        // left = "rush" skips data/sounds/rush.wav. A name that matches no entry would leave
        // nothing out.
        for (char& ch : file) ch = ch == '\\' ? '/' : ch;
        if (file == "data/sounds/" + left + ".wav") continue;
        FILE* in = std::fopen((std::string(GAME_DIR) + "/" + file).c_str(), "rb");
        if (!in) std::abort();
        std::string bytes;
        char block[65536];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
        std::fclose(in);
        ScratchDir::write(file, bytes);
    }
    // Runs after the copying, when the folder exists and the left-out name is still free, and
    // before the sounds start, so that they meet the replacement.
    if (replace) replace();
    soundStartLoopback(22050);
    soundShutdown();
}

// One row of the table and the way to provoke it. `make` is a plain function pointer, so its
// lambda can capture nothing, and it must bring out exactly one console line.
struct Case {
    const char* input;     // the row, by its first cell
    // Applied in order, each pair replacing one occurrence, so a placeholder that stands twice in
    // the line needs its pair twice, as `<n>` does in the names.txt row.
    Fill fill;             // its placeholders, filled in for this input
    void (*make)();        // feeds the input to the game, in a scratch folder holding data/
    const char* lineFrom;  // another row whose line this one says it gives ("the same line"), or none
};

// Each `input` must equal the first cell of its row character for character, backticks included,
// or lineOf finds no row.
const Case kCases[] = {
    {"`configVars.dat` missing", {}, [] { readConfig(); }, nullptr},
    {"short `configVars.dat`", {},
     [] {
         ScratchDir::write("configVars.dat", "800\n600\n32\n0\n1\n");  // joystick mode, no calibration
         readConfig();
     },
     nullptr},
    {"track file missing", {},
     [] {
         std::remove("data/tracks/0.trk");
         initTrackTables(countingListName);
         loadTrack();
     },
     nullptr},
    {"track names `data\\tracks\\names.txt` missing", {{"<n>", "1"}}, [] { trackName(1); }, nullptr},
    {"`data\\tracks\\names.txt` empty, or without a line (or with a blank name) for track n", {{"<n>", "2"}, {"<n>", "2"}},
     [] {
         // Two names serve tracks 0 and 1, so track 2 is the first one without a line.
         ScratchDir::write("data/tracks/names.txt", "BRENLO\r\nHALDEN REACH\r\n");
         trackName(2);
     },
     nullptr},
    {"the track file is a FIFO", {},
     [] {
         initTrackTables(countingListName);
         // mkfifo fails when the name is taken, so any track file there goes first. Nobody writes
         // to the pipe: a reader that simply opened it and waited would hang the test.
         std::remove("data/tracks/0.trk");
         if (mkfifo("data/tracks/0.trk", 0644) != 0) std::abort();
         loadTrack();
     },
     nullptr},
    {"empty or cut-short track file (also when blank lines follow the cut)",
     {{"<the item it was reading>", "the start node"}},
     [] {
         writeTrackFile(-1, "", 2);
         loadTrack();
     },
     nullptr},
    {"segment count other than 32 or node count other than 512", {{"S segments", "40 segments"}, {"N nodes", "512 nodes"}},
     [] {
         writeTrackFile(0, " 40");
         loadTrack();
     },
     nullptr},
    {"start node outside 0 to 511", {{"node N", "node 512"}},
     [] {
         writeTrackFile(2, " 512");
         loadTrack();
     },
     nullptr},
    {"negative object count", {{"segment S", "segment 3"}, {"of N", "of -2"}},
     [] {
         // The index is 3 + 12 + 3 = 18, the object count of segment 3, counted from 0. The sum
         // holds because the reset track's segments have no objects; each would add lines.
         writeTrackFile(3 + 3 * 4 + 3, "-2");  // header, three segments of four lines, the control point
         loadTrack();
     },
     nullptr},
    {"object count larger than the objects that follow", {{"...", "object 0 of segment 31"}},
     [] {
         // 3 + 124 + 3 = 130, the object count of the last segment. Keeping 131 lines makes it the
         // last line of the file, so object 0 is already absent.
         const int count = 3 + 31 * 4 + 3;
         writeTrackFile(count, " 1000000", count + 1);  // no object follows
         loadTrack();
     },
     nullptr},
    {"a number too large for a single in the track file (`1e999`, `-1e39`)",
     {{"<the item>", "the control point of segment 0"}},
     [] {
         writeTrackFile(3, " 1e999");
         loadTrack();
     },
     nullptr},
    {"something in the way of the temporary file", {},
     [] {
         initTrackTables(countingListName);
         resetTrack();
         // A folder under the temporary name stops the file from being opened for writing even for
         // root, whom a read-only folder would not stop.
         if (mkdir("data/tracks/0.trk.tmp", 0755) != 0) std::abort();
         saveTrack();
     },
     "save into a read-only folder"},
    {"OBJ model missing (ship, scenery, style mesh, gear, building)", {{"<path>", "data\\props\\none.obj"}},
     [] { loadModel("data\\props\\none.obj"); }, nullptr},
    {"a model that is a FIFO or a device (`\\dev\\zero`), such as a scenery model of the track", {{"<path>", "\\dev\\zero"}},
     [] { loadModel("\\dev\\zero"); }, nullptr},
    {"MTL library missing", {{"<path>", "data\\props\\none.mtl"}},
     [] { loadModelFile("data\\props\\m.obj", "data/props/m.obj", "mtllib none.mtl\nv 0 0 0\n"); }, nullptr},
    {"MTL library is a FIFO", {{"<path>", "data\\props\\pipe.mtl"}},
     [] {
         // The pipe must be there before the model is written, because loadModelFile loads the
         // model at once.
         if (mkfifo("data/props/pipe.mtl", 0644) != 0) std::abort();
         loadModelFile("data\\props\\m.obj", "data/props/m.obj", "mtllib pipe.mtl\nv 0 0 0\n");
     },
     nullptr},
    {"a number too large for a single in OBJ or MTL", {{"<path>", "data\\props\\m.obj"}, {"N numbers", "2 numbers"}},
     [] { loadModelFile("data\\props\\m.obj", "data/props/m.obj", "v 1e999 0 -1e39\nv 1 2 3\n"); }, nullptr},
    {"`data\\5x5.fnt` missing", {}, [] { loadBlockFont(); }, nullptr},
    {"`player.dat` is a folder, a FIFO or a device, or will not open", {},
     [] {
         if (mkfifo("player.dat", 0644) != 0) std::abort();
         readPlayerChoices();
     },
     nullptr},
    {"`player.dat` whose first line is not a number from 0 to 99", {},
     [] {
         // The second line is a good name, so only the first gives cause for a report.
         ScratchDir::write("player.dat", "one\nZED\n");
         readPlayerChoices();
     },
     nullptr},
    {"`player.dat` whose second line is missing, longer than 12 or holds other than letters, digits and spaces", {},
     [] {
         // The full stop is the one character outside letters, digits and spaces; the name is well
         // within 12.
         ScratchDir::write("player.dat", "0\nZED.\n");
         readPlayerChoices();
     },
     nullptr},
    {"`player.dat` naming a track file that is not there", {{"<n>", "5"}},
     [] {
         ScratchDir::write("player.dat", "5\nZED\n");
         readPlayerChoices();
     },
     nullptr},
    {"`player.dat` whose fourth line is not a network address", {},
     [] {
         ScratchDir::write("player.dat", "0\nZED\n0\nhost name\n");
         readPlayerChoices();
     },
     nullptr},
    {"something in the way of `player.dat`'s temporary file", {},
     [] {
         if (mkdir("player.dat.tmp", 0755) != 0) std::abort();
         bool said = false;
         writePlayerChoices(PlayerChoices(), said);
     },
     nullptr},
    {"something in the way of `configVars.dat`'s temporary file", {},
     [] {
         // The folder is in place before the step below changes the window size, which is what
         // makes the game write its settings.
         if (mkdir("configVars.dat.tmp", 0755) != 0) std::abort();
         optionsScreen = OptionsScreen();
         // One poll with the key still up, then the press and another poll, so that the step works
         // from input in which the key is down.
         pollInput();
         openOptionsScreen();
         fakeSetKey(kKeyRight, true);  // the window size's next value
         pollInput();
         optionsScreenStep();
         // The fake keyboard is reset once per test, not per case, so a key left down would carry
         // over into the cases that follow.
         fakeSetKey(kKeyRight, false);
     },
     nullptr},
    {"a track's records file that is not a records file, cut short, of another version, of another track, or with "
     "laps, names or poses out of range or order",
     {{"<key>", "000000000000002a"}, {"<what>", "version 2 is not known"}, {"<key>", "000000000000002a"}},
     [] {
         if (mkdir("records", 0755) != 0) std::abort();
         // The length is given because the text holds zero bytes: 8 letters, the 2 and 7 zeros
         // make 16. Without it the string would end after the 2. The file name is the track's key,
         // 42, as 16 hex digits.
         ScratchDir::write("records/000000000000002a.rec", std::string("SKRECORD\x02\0\0\0\0\0\0\0", 16));
         readTrackRecords(42);
     },
     nullptr},
    {"a track's records file is a folder, a FIFO or a device", {{"<key>", "000000000000002a"}},
     [] {
         if (mkdir("records", 0755) != 0 || mkfifo("records/000000000000002a.rec", 0644) != 0) std::abort();
         readTrackRecords(42);
     },
     nullptr},
    {"a track's records file that exists but will not open (no permission, an I/O error, a link that loops, a file "
     "in the place of `records`)",
     {{"<key>", "000000000000002a"}},
     [] {
         // With a plain file named `records`, opening a path below it fails with "not a directory"
         // rather than "no such file", so this differs from a track that has no records yet.
         ScratchDir::write("records", "a file, not a folder");
         readTrackRecords(42);
     },
     nullptr},
    {"something in the way of a track's records file's temporary file", {{"<key>", "000000000000002a"}},
     [] {
         if (mkdir("records", 0755) != 0 || mkdir("records/000000000000002a.rec.tmp", 0755) != 0) std::abort();
         writeTrackRecords(TrackRecords{42, {}, {}});
     },
     nullptr},
    {"an old `records.dat` that is not a records file, cut short, of another version, or with laps, names or poses "
     "out of range or order",
     {{"<what>", "version 2 is not known"}},
     [] {
         // This flag is a global that outlives the scratch folder, so it is cleared here rather
         // than left to the order of the cases.
         oldRecordsSplitFailed = false;
         ScratchDir::write("records.dat", std::string("SKRECORD\x02\0\0\0\0\0\0\0", 16));
         readTrackRecords(42);
     },
     nullptr},
    {"an old `records.dat` that cannot be split: a track's file in the way, or one that cannot be written",
     {{"<key>", "0000000000000007"}},
     [] {
         oldRecordsSplitFailed = false;
         RecordsFile old;
         // The old file holds track 7 while track 42 is asked for below: the line names key 7,
         // because the split fails on the track being moved out, not on the one being read.
         old.tracks.push_back(TrackRecords{7, {{41000, "OLVEK", 20261216}}, {}});
         ScratchDir::write("records.dat", recordsFileBytes(old));
         if (mkdir("records", 0755) != 0 || mkdir("records/0000000000000007.rec", 0755) != 0) std::abort();
         readTrackRecords(42);
         // The split has just failed on purpose; clearing the flag keeps that from reaching later
         // cases.
         oldRecordsSplitFailed = false;
     },
     nullptr},
    {"a sound file missing (`data\\sounds\\engine.wav` and the others), with option 12 on",
     {{"<path>", "data\\sounds\\rush.wav"}}, [] { startSoundWithout("rush"); }, nullptr},
    {"a sound file that is a FIFO, a device or a folder", {{"<path>", "data\\sounds\\scrape.wav"}},
     [] {
         startSoundWithout("scrape", [] {
             if (mkfifo("data/sounds/scrape.wav", 0644) != 0) std::abort();
         });
     },
     nullptr},
    {"a sound file that is not a WAV, a compressed WAV, other than 8- or 16-bit or more than two channels, "
     "a WAV cut short or with a chunk that claims more bytes than the file holds, or an empty file",
     {{"<path>", "data\\sounds\\lap.wav"}},
     [] { startSoundWithout("lap", [] { ScratchDir::write("data/sounds/lap.wav", "RIFF and not much else"); }); },
     nullptr},
    {"`data\\5x5.fnt` is a FIFO", {},
     [] {
         if (mkfifo("data/5x5.fnt", 0644) != 0) std::abort();
         loadBlockFont();
     },
     nullptr},
};

// Resets the fake platform, the loaded models and the settings once per test. The cases inside one
// test share them, so the loop below clears again what must not carry over.
class BadInputTable : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        freeAllModels();
        configVars = ConfigVars();
    }
    void TearDown() override { freeAllModels(); }
};

TEST_F(BadInputTable, EveryCheapRowSaysWhatTheGameSays) {
    const std::vector<badinputdoc::Row> table = badinputdoc::rows();
    // rows() gives an empty table when the file cannot be read, so the test stops here instead of
    // failing once for each case.
    ASSERT_GT(table.size(), 30u) << "docs/bad-input.md not found or not read";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.input);
        // An unknown row or placeholder does not stop the test: lineOf and filled answer with a
        // text that says so, which then shows up as the wanted line in the failed comparison.
        const std::string wanted =
            badinputdoc::filled(badinputdoc::lineOf(table, c.lineFrom ? c.lineFrom : c.input), c.fill);
        // A new folder for each case, gone at the end of the turn. It must exist before
        // writeTrackData and make, which work with relative paths.
        ScratchDir dir;
        trackfixture::writeTrackData();
        // Several cases load data\props\m.obj with different contents, so no model may stay loaded
        // from the case before.
        freeAllModels();
        fakeReportText().clear();
        // The count is compared as a difference. Exactly one new line is wanted, so a second
        // message fails the case even when the last one is right.
        const int before = reportedLineCount();
        c.make();
        EXPECT_EQ(reportedLineCount() - before, 1) << fakeReportText();
        EXPECT_EQ(lastReportedLine(), wanted);
    }
}

// A row that quotes a console line is fed here, in the GL table test, or by
// its own test; a new row cannot slip past all three.
TEST_F(BadInputTable, EveryRowWithALineIsFedSomewhere) {
    const std::vector<badinputdoc::Row> table = badinputdoc::rows();
    ASSERT_GT(table.size(), 30u);
    std::vector<std::string> fed;
    for (const Case& c : kCases) {
        fed.push_back(c.input);
        // The row named by lineFrom counts as fed too, since its line is the one the case is
        // compared with.
        if (c.lineFrom) fed.push_back(c.lineFrom);
    }
    for (const auto* list : {&badinputdoc::rowsCheckedInGl(), &badinputdoc::rowsLeftToTheirOwnTests()})
        fed.insert(fed.end(), list->begin(), list->end());
    // First direction: each name in the cases and the two lists must still be a row of the table,
    // so rewording a first cell there fails until the name here follows.
    for (const std::string& input : fed)
        EXPECT_NE(badinputdoc::lineOf(table, input).rfind("(docs/bad-input.md has no row", 0), 0u) << input;
    // Second direction: each row that quotes a line must be among the names gathered above. Rows
    // without a quoted line promise nothing to compare and are passed over.
    for (const badinputdoc::Row& row : table) {
        if (row.line.empty()) continue;
        EXPECT_NE(std::find(fed.begin(), fed.end(), row.input), fed.end()) << "row not fed: " << row.input;
    }
}

}  // namespace
