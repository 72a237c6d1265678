// The packaged launcher, run on a small installed tree of its own: a fake
// program in the programs folder writes where it was started, so each test
// reads what the launcher made of the player's game folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/sim/scratch_dir.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& root = scratch.path();
        prefix = root + "/usr";
        home = root + "/home";
        system(("mkdir -p " + prefix + "/lib/games/skarn " + prefix + "/games " + prefix +
                "/share/games/skarn/data/tracks " + prefix + "/share/games/skarn/data/ships " + home)
                   .c_str());
        system(("cp '" SOURCE_DIR "/packaging/skarn-launch' " + prefix + "/lib/games/skarn/").c_str());
        for (const char* name : {"skarn", "skarn-race", "skarn-demo", "skarn-editor", "skarn-server"})
            symlink("../lib/games/skarn/skarn-launch", (prefix + "/games/" + name).c_str());
        // Each fake program notes its name, working directory and arguments.
        for (const char* program : {"skarn", "skarn-menu", "skarn-demo", "skarn-editor", "skarn-server"}) {
            std::string path = prefix + "/lib/games/skarn/" + program;
            ScratchDir::write(path, std::string("#!/bin/sh\necho ") + program + " \"$(pwd)\" \"$@\" > \"" + root +
                                        "/started\"\necho \"${LP_NUM_THREADS-unset}\" > \"" + root + "/threads\"\n");
            chmod(path.c_str(), 0755);
        }
        share = prefix + "/share/games/skarn";
        ScratchDir::write(share + "/configVars.dat", "installed config\n");
        ScratchDir::write(share + "/data/tracks/0.trk", "track 0 as shipped");
        ScratchDir::write(share + "/data/tracks/names.txt", "BRENLO\n");
        ScratchDir::write(share + "/data/tracks/seg1.obj", "mesh");
        ScratchDir::write(share + "/data/5x5.fnt", "font");
        ScratchDir::write(share + "/data/ships/pigeon.obj", "ship");
    }

    // Runs a launcher by name with HOME (and XDG_DATA_HOME when given); the exit status.
    int launch(const std::string& name, const std::string& xdg = "") {
        // The fake programs need no display, but the launcher asks for one.
        std::string command = "env -u XDG_DATA_HOME HOME='" + home + "' DISPLAY=:9 ";
        if (!xdg.empty()) command += "XDG_DATA_HOME='" + xdg + "' ";
        command += prefix + "/games/" + name + " >/dev/null 2>&1";
        return WEXITSTATUS(std::system(command.c_str()));
    }

    std::string started() { return slurp(scratch.path() + "/started"); }

    struct Run {
        int status = -1;
        std::string errors;
    };
    // Runs a launcher (the menu's unless named) with the environment given before the command
    // (env's own syntax), as a plain user: root writes into any folder, so as
    // root the launcher runs as nobody. What it prints on stderr comes back.
    Run launchAsPlayer(const std::string& environment, const std::string& name = "skarn") {
        const std::string errors = scratch.path() + "/errors";
        std::string command = "env " + environment + (environment.find("DISPLAY") == std::string::npos ? " DISPLAY=:9 " : " ");
        if (geteuid() == 0) {
            chmod(scratch.path().c_str(), 0777);  // nobody reaches the tree and writes "started"
            command += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        }
        command += prefix + "/games/" + name + " >/dev/null 2>'" + errors + "'";
        Run run;
        run.status = WEXITSTATUS(std::system(command.c_str()));
        run.errors = slurp(errors);
        return run;
    }

    ScratchDir scratch;
    std::string prefix, home, share;
};

TEST_F(Launcher, EachNameStartsItsProgramInThePlayersGameFolder) {
    const std::string game = home + "/.local/share/skarn";
    const struct {
        const char* launcher;
        const char* program;
    } cases[] = {{"skarn", "skarn-menu"}, {"skarn-race", "skarn"}, {"skarn-demo", "skarn-demo"},
                 {"skarn-editor", "skarn-editor"}, {"skarn-server", "skarn-server"}};
    for (const auto& c : cases) {
        ASSERT_EQ(launch(c.launcher), 0) << c.launcher;
        EXPECT_EQ(started(), std::string(c.program) + " " + game + "\n") << c.launcher;
    }
}

// Two first starts at the same moment (a double click) both start the game
// in a folder set up whole, and neither prints a copying tool's complaint.
TEST_F(Launcher, FirstStartsAtOnceSayNothingAndSetTheFolderUpWhole) {
    for (int i = 0; i < 40; ++i) ScratchDir::write(share + "/data/tracks/" + std::to_string(i + 1) + ".trk", "track");
    for (int i = 0; i < 40; ++i) ScratchDir::write(share + "/data/part" + std::to_string(i) + ".png", "png");
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const std::string player = scratch.path() + "/home" + std::to_string(round);
        const std::string errors = scratch.path() + "/together-errors";
        std::string command = "rm -f '" + errors + "'; for k in 1 2 3 4 5 6; do env -u XDG_DATA_HOME HOME='" + player +
                              "' DISPLAY=:9 " + prefix + "/games/skarn >/dev/null 2>>'" + errors +
                              "' || echo \"status $?\" >>'" + errors + "' & done; wait";
        ASSERT_EQ(std::system(("mkdir -p '" + player + "' && " + command).c_str()), 0);
        EXPECT_EQ(slurp(errors), "");
        const std::string game = player + "/.local/share/skarn";
        EXPECT_EQ(slurp(game + "/configVars.dat"), "installed config\n");
        EXPECT_EQ(slurp(game + "/data/tracks/40.trk"), "track");
        EXPECT_TRUE(isLink(game + "/data/part39.png"));
    }
}

// Mesa's renderer threads: 4 unless the player set the variable, even to nothing.
TEST_F(Launcher, RendererThreadsAreFourUnlessThePlayerChose) {
    const struct {
        const char* environment;
        const char* threads;
    } cases[] = {{"-u LP_NUM_THREADS", "4"}, {"LP_NUM_THREADS=2", "2"}, {"LP_NUM_THREADS=16", "16"},
                 {"LP_NUM_THREADS=", ""}};
    for (const auto& c : cases) {
        const Run run = launchAsPlayer(std::string(c.environment) + " HOME='" + home + "'");
        ASSERT_EQ(run.status, 0) << c.environment << ": " << run.errors;
        EXPECT_EQ(slurp(scratch.path() + "/threads"), std::string(c.threads) + "\n") << c.environment;
    }
}

TEST_F(Launcher, FirstStartCopiesThePlayersFilesAndLinksTheRest) {
    ASSERT_EQ(launch("skarn"), 0);
    const std::string game = home + "/.local/share/skarn";
    EXPECT_EQ(slurp(game + "/configVars.dat"), "installed config\n");
    EXPECT_FALSE(isLink(game + "/configVars.dat"));
    EXPECT_EQ(slurp(game + "/data/tracks/0.trk"), "track 0 as shipped");
    EXPECT_FALSE(isLink(game + "/data/tracks/0.trk"));
    for (const char* linked : {"/data/5x5.fnt", "/data/ships", "/data/tracks/names.txt", "/data/tracks/seg1.obj"}) {
        EXPECT_TRUE(isLink(game + linked)) << linked;
        EXPECT_TRUE(exists(game + linked)) << linked;
    }
    EXPECT_EQ(slurp(game + "/data/ships/pigeon.obj"), "ship");
}

TEST_F(Launcher, ANewerPackageReachesThePlayerWithoutTouchingTheirFiles) {
    ASSERT_EQ(launch("skarn"), 0);
    const std::string game = home + "/.local/share/skarn";
    ScratchDir::write(game + "/configVars.dat", "player's config\n");
    ScratchDir::write(game + "/data/tracks/0.trk", "track 0 as edited");
    ScratchDir::write(game + "/player.dat", "1\nMIRA\n");
    ScratchDir::write(game + "/records.dat", "records");
    ASSERT_EQ(mkdir((game + "/records").c_str(), 0755), 0);
    ScratchDir::write(game + "/records/000000000000002a.rec", "track records");

    // The newer package: a new track, a new data file, a changed config and
    // track 0, and one file gone.
    ScratchDir::write(share + "/configVars.dat", "newer config\n");
    ScratchDir::write(share + "/data/tracks/0.trk", "track 0, newer");
    ScratchDir::write(share + "/data/tracks/3.trk", "track 3");
    ScratchDir::write(share + "/data/sounds.wav", "new sound");
    unlink((share + "/data/5x5.fnt").c_str());
    ASSERT_EQ(launch("skarn"), 0);

    EXPECT_EQ(slurp(game + "/configVars.dat"), "player's config\n");
    EXPECT_EQ(slurp(game + "/data/tracks/0.trk"), "track 0 as edited");
    EXPECT_EQ(slurp(game + "/player.dat"), "1\nMIRA\n");
    EXPECT_EQ(slurp(game + "/records.dat"), "records");
    EXPECT_EQ(slurp(game + "/records/000000000000002a.rec"), "track records");
    EXPECT_FALSE(isLink(game + "/records"));
    EXPECT_EQ(slurp(game + "/data/tracks/3.trk"), "track 3");
    EXPECT_EQ(slurp(game + "/data/sounds.wav"), "new sound");
    EXPECT_FALSE(isLink(game + "/data/5x5.fnt")) << "a link to a file the package no longer has stays behind";
}

TEST_F(Launcher, XdgDataHomeChoosesTheFolderUnlessItIsRelative) {
    const std::string xdg = scratch.path() + "/xdg";
    ASSERT_EQ(launch("skarn", xdg), 0);
    EXPECT_EQ(started(), "skarn-menu " + xdg + "/skarn\n");
    EXPECT_TRUE(exists(xdg + "/skarn/configVars.dat"));

    ASSERT_EQ(launch("skarn", "relative/place"), 0);
    EXPECT_EQ(started(), "skarn-menu " + home + "/.local/share/skarn\n");
}

TEST_F(Launcher, MissingInstalledDataFailsWithoutMakingAFolder) {
    unlink((share + "/configVars.dat").c_str());
    EXPECT_NE(launch("skarn"), 0);
    EXPECT_FALSE(exists(home + "/.local/share/skarn"));
    EXPECT_FALSE(exists(scratch.path() + "/started"));
}

// Without HOME (and without a full XDG_DATA_HOME) there is no game folder:
// the launcher says so in one line of its own and starts nothing.
TEST_F(Launcher, WithoutHomeOneLineSaysSo) {
    for (const char* xdg : {"-u XDG_DATA_HOME", "XDG_DATA_HOME=relative/place", "XDG_DATA_HOME="}) {
        SCOPED_TRACE(xdg);
        const Run run = launchAsPlayer(std::string("-u HOME ") + xdg);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors,
                  "skarn: HOME is not set (nor XDG_DATA_HOME to a full path), so there is no place for the game "
                  "folder\n");
        EXPECT_FALSE(exists(scratch.path() + "/started"));
    }
    // A full XDG_DATA_HOME needs no HOME.
    const Run run = launchAsPlayer("-u HOME XDG_DATA_HOME=" + scratch.path() + "/xdg");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(started(), "skarn-menu " + scratch.path() + "/xdg/skarn\n");
}

// A game folder that cannot be written: one line says so, and the game
// starts all the same, in the player's folder when it was made before, else
// in the installed data.
TEST_F(Launcher, AReadOnlyFolderStillStartsTheGame) {
    const std::string game = home + "/.local/share/skarn";
    const std::string line = "skarn: the game folder " + game + " cannot be written, so nothing is saved in this run\n";
    chmod(home.c_str(), 0555);
    Run run = launchAsPlayer("-u XDG_DATA_HOME HOME='" + home + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, line);
    EXPECT_EQ(started(), "skarn-menu " + share + "\n") << "no folder could be made: the installed data";

    chmod(home.c_str(), 0755);
    ASSERT_EQ(launch("skarn"), 0);
    // A newer package brings a file the read-only folder cannot link.
    ScratchDir::write(share + "/data/sounds.wav", "new sound");
    for (const char* folder : {"/data/tracks", "/data", ""}) chmod((game + folder).c_str(), 0555);
    unlink((scratch.path() + "/started").c_str());
    run = launchAsPlayer("-u XDG_DATA_HOME HOME='" + home + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, line) << "one line, not ln's own";
    EXPECT_EQ(started(), "skarn-menu " + game + "\n");
    EXPECT_FALSE(exists(game + "/data/sounds.wav"));
    for (const char* folder : {"", "/data", "/data/tracks"}) chmod((game + folder).c_str(), 0755);
}

// Without a display the launcher says so in one line, with the command to
// run under Xvfb in the name the player typed (the game's own programs are
// not on the player's path), and starts nothing.
TEST_F(Launcher, WithoutADisplayOneLineNamesTheLauncher) {
    for (const char* name : {"skarn", "skarn-race", "skarn-editor"}) {
        const Run run = launchAsPlayer("-u DISPLAY -u SDL_VIDEODRIVER HOME='" + home + "'", name);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.errors,
                  "No display: DISPLAY is not set, so the game has nowhere to open its window; run it on a desktop, "
                  "or without one under Xvfb: xvfb-run -a -s '-screen 0 1024x768x24' " +
                      std::string(name) + "\n");
        EXPECT_FALSE(exists(scratch.path() + "/started")) << name;
        EXPECT_FALSE(exists(home + "/.local/share/skarn")) << name;
    }
}

// The server is headless: it starts without a display, in the player's game
// folder, with the arguments given (the demo gets its own the same way).
TEST_F(Launcher, TheServerNeedsNoDisplayAndGetsItsArguments) {
    const std::string xdg = scratch.path() + "/xdg";
    const Run run = launchAsPlayer("-u DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME=" + xdg, "skarn-server --port 0 --track 2");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(started(), "skarn-server " + xdg + "/skarn --port 0 --track 2\n");
    EXPECT_EQ(launch("skarn-demo --rivals 3"), 0);
    EXPECT_EQ(started(), "skarn-demo " + home + "/.local/share/skarn --rivals 3\n");
}

}  // namespace
