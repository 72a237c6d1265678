// The race's and the menu's sounds, listened to: the game's own mix rendered
// through OpenAL's loopback device (no sound card needed) and measured from
// the samples, and the mixer's levels as a plain function of the ship.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/audio.h"
#include "app/sound.h"
#include "menu/menu.h"
#include "race/racesound.h"
#include "session/soundmix.h"
#include "race/view.h"
#include "tests/sim/flight_setup.h"

namespace {

constexpr int kRate = 22050;
constexpr int kFrameSamples = kRate / 50;  // one 20 ms frame
constexpr double kPi = 3.14159265358979323846;

// Power of one frequency over a stretch of mono samples (Goertzel).
double powerAt(const std::vector<float>& mono, size_t from, size_t count, double hz) {
    const double w = 2.0 * std::cos(2.0 * kPi * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + count && i < mono.size(); ++i) {
        const double s0 = mono[i] + w * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - w * s1 * s2) / static_cast<double>(count * count);
}

// The strongest frequency between low and high, to the nearest hertz.
double dominantHz(const std::vector<float>& mono, size_t from, size_t count, double low = 30.0, double high = 1000.0) {
    double best = 0.0, bestHz = 0.0;
    for (double hz = low; hz <= high; hz += 1.0) {
        const double p = powerAt(mono, from, count, hz);
        if (p > best) best = p, bestHz = hz;
    }
    return bestHz;
}

double rms(const std::vector<float>& x, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count && i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// What is left above some 3 kHz: the fourth difference keeps the highs and
// takes the engine's and the wind's lows down by 30 dB and more.
double highRms(const std::vector<float>& x, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = std::max<size_t>(from, 4); i < from + count && i < x.size(); ++i) {
        const double d = x[i] - 4.0 * x[i - 1] + 6.0 * x[i - 2] - 4.0 * x[i - 3] + x[i - 4];
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

// The mix as it comes out, both channels summed to mono, and its peak.
struct Listener {
    std::vector<float> mono;
    float peak = 0.0f;
    std::vector<float> stereo = std::vector<float>(2 * kFrameSamples);
    void render(int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            audioRender(stereo.data(), kFrameSamples);
            for (int i = 0; i < kFrameSamples; ++i) {
                const float l = stereo[2 * i], r = stereo[2 * i + 1];
                peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
                mono.push_back(0.5f * (l + r));
            }
        }
    }
};

// The mix as a 16-bit mono WAV, to listen to or to draw (sox's spectrogram).
void saveWav(const std::string& path, const std::vector<float>& mono) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    auto put = [f](uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) std::fputc(static_cast<int>((v >> (8 * k)) & 0xFF), f);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(mono.size() * 2);
    std::fputs("RIFF", f);
    put(36 + dataBytes, 4);
    std::fputs("WAVEfmt ", f);
    put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
    std::fputs("data", f);
    put(dataBytes, 4);
    for (float v : mono) put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))), 2);
    std::fclose(f);
}

// A race on the default track with the loopback device as its output; the
// race loop runs with the fake platform and the listener hears each frame.
class RaceSoundTest : public ::testing::Test {
public:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "") << "build the gamedata target first";
        ASSERT_TRUE(soundStartLoopback(kRate)) << fakeReportText();
        ASSERT_EQ(fakeReportText(), "");
        current_ = this;
    }
    void TearDown() override {
        current_ = nullptr;
        fakeOnPoll(nullptr);
        setControlKeySource(nullptr);
        fakeSetKey(kKeyEscape, false);
        fakeSetKey(kKeyUp, false);
        soundShutdown();
        ASSERT_EQ(chdir(previousDir_.c_str()), 0);
    }

    // Runs the race loop for `frames` frames of 20 ms, hearing each one after
    // it ends; perFrame runs at the start of each frame with its number.
    void race(int frames, void (*perFrame)(RaceSoundTest&, int) = nullptr) {
        frames_ = frames;
        perFrame_ = perFrame;
        frameStart.clear();
        fakeOnPoll([](int poll) {
            RaceSoundTest& t = *current_;
            if (poll > 1) t.ear.render();  // the frame that just ended
            t.frameStart.push_back(t.ear.mono.size());
            t.pushCount.push_back(gameRace.racers[0].wallPushes);
            frameClock.timeFactor = 1.0;
            if (t.perFrame_) t.perFrame_(t, poll - 1);
            if (poll >= t.frames_) fakeSetKey(kKeyEscape, true);
        });
        raceLoop();
        fakeOnPoll(nullptr);
        fakeSetKey(kKeyEscape, false);
    }

    Listener ear;
    // Where the sound rendered after each frame ends begins in ear.mono.
    std::vector<size_t> frameStart;
    std::vector<int> pushCount;  // gameRace.racers[0].wallPushes as each frame starts
    int lapFrame = -1;
    int frames_ = 0;  // the frame at which Escape goes down
    static RaceSoundTest* current_;

private:
    std::string previousDir_;
    void (*perFrame_)(RaceSoundTest&, int) = nullptr;
};
RaceSoundTest* RaceSoundTest::current_ = nullptr;

// One second at rest, then two with Up held: the dominant frequency of the
// mix at rest and at the end, and the quietest frame.
struct EngineHeard {
    double restHz, thrustHz, quietest;
};
EngineHeard listenToTheEngine(RaceSoundTest& t) {
    t.race(150, [](RaceSoundTest&, int frame) { fakeSetKey(kKeyUp, frame >= 50); });
    const size_t half = kRate / 2;
    EngineHeard heard;
    heard.restHz = dominantHz(t.ear.mono, t.frameStart[50] - half, half);
    heard.thrustHz = dominantHz(t.ear.mono, t.ear.mono.size() - half, half);
    heard.quietest = 1.0;
    // The last frame's sound is never rendered: Escape ends the race in it.
    for (int f = 1; f < 149; ++f) heard.quietest = std::min(heard.quietest, rms(t.ear.mono, t.frameStart[f], kFrameSamples));
    return heard;
}

TEST_F(RaceSoundTest, HoldingUpRaisesTheEnginesPitchAndAtRestItHums) {
    const EngineHeard heard = listenToTheEngine(*this);
    // The engine file's 110 Hz at the idle pitch of 0.6.
    EXPECT_NEAR(heard.restHz, 66.0, 3.0);
    EXPECT_GT(heard.thrustHz, heard.restHz * 1.5);
    // Never silent while the race runs: the hum is there from the first frame.
    EXPECT_GT(heard.quietest, 0.02);
}

TEST_F(RaceSoundTest, TheEngineRisesTheSameAtSteadyGameSpeed) {
    configVars.option[kOptionSteadyGameSpeed] = 1;
    const EngineHeard heard = listenToTheEngine(*this);
    EXPECT_NEAR(heard.restHz, 66.0, 3.0);
    EXPECT_GT(heard.thrustHz, heard.restHz * 1.5);
    EXPECT_GT(heard.quietest, 0.02);
}

TEST_F(RaceSoundTest, ScrapeSoundsWhileTheWallPushesAndNotInFreeFlight) {
    // Straight down the track first, then turned hard into the wall, then let go.
    race(220, [](RaceSoundTest&, int frame) {
        fakeSetKey(kKeyUp, frame < 140);
        fakeSetKey(kKeyLeft, frame >= 60 && frame < 140);
    });
    fakeSetKey(kKeyLeft, false);
    auto pushedIn = [this](size_t f) { return pushCount[f + 1] > pushCount[f]; };
    double freeHigh = 0.0, pushedHigh = 0.0;
    int freeFrames = 0, pushedFrames = 0;
    for (size_t f = 3; f + 1 < pushCount.size(); ++f) {
        const double high = highRms(ear.mono, frameStart[f], kFrameSamples);
        // Two frames in a row pushed: the scrape has had time to rise.
        if (pushedIn(f) && pushedIn(f - 1)) pushedHigh += high, ++pushedFrames;
        if (f < 60 && !pushedIn(f) && !pushedIn(f - 1) && !pushedIn(f - 2)) freeHigh += high, ++freeFrames;
    }
    ASSERT_GT(pushedFrames, 5) << "the ship never stayed on the wall";
    ASSERT_GT(freeFrames, 40) << "the ship touched the wall before it was turned";
    EXPECT_GT(pushedHigh / pushedFrames, 5.0 * freeHigh / freeFrames);
}

// The ship on the wall stays there, so the push is set by hand here: the
// scrape's loudness follows how hard it pushes, and it stops when the push does.
TEST_F(RaceSoundTest, ScrapeFollowsThePushAndStopsWithIt) {
    raceSoundBegin();
    shipState.speed = kTopShipSpeed;
    // The rush eases up to its level (0.2 s) first, so the first measure
    // without a push hears it as the last one does.
    for (int frame = 0; frame < 30; ++frame) {
        raceSoundFrame(shipState, lapTimer, 0.02, false, 0.0f);
        ear.render();
    }
    std::vector<double> high;
    for (float push : {0.0f, 0.01f, 0.03f, 0.06f, 0.0f}) {
        double loudest = 0.0;
        for (int frame = 0; frame < 15; ++frame) {
            raceSoundFrame(shipState, lapTimer, 0.02, false, push * kTopShipSpeed);
            const size_t from = ear.mono.size();
            ear.render();
            if (frame >= 10) loudest = std::max(loudest, highRms(ear.mono, from, kFrameSamples));
        }
        high.push_back(loudest);
    }
    EXPECT_GT(high[1], 3.0 * high[0]);
    EXPECT_GT(high[2], 1.5 * high[1]);
    EXPECT_GT(high[3], 1.3 * high[2]);
    EXPECT_LT(high[4], 1.5 * high[0]);
    EXPECT_FALSE(soundVoicePlaying(kVoiceScrape));
}

TEST_F(RaceSoundTest, ChimeSoundsWithinATenthOfASecondOfTheLap) {
    gameRace.racers[0].human = false;  // the autopilot flies
    race(4000, [](RaceSoundTest& t, int frame) {
        if (t.lapFrame < 0 && lapTimer.lapCount == 1) {
            t.lapFrame = frame - 1;  // the frame that just ended completed it
            t.frames_ = frame + 20;
        }
    });
    ASSERT_GE(lapFrame, 10) << "no lap in 4000 frames";
    // The chime's first note, 1568 Hz, in 10 ms windows against the second before.
    const size_t window = kRate / 100;
    const size_t lapAt = frameStart[static_cast<size_t>(lapFrame)];
    double before = 0.0;
    for (size_t at = lapAt - kRate; at + window <= lapAt; at += window)
        before = std::max(before, powerAt(ear.mono, at, window, 1568.0));
    size_t heardAt = 0;
    for (size_t at = lapAt; at + window <= ear.mono.size() && heardAt == 0; at += window)
        if (powerAt(ear.mono, at, window, 1568.0) > 10.0 * before + 1e-6) heardAt = at;
    ASSERT_NE(heardAt, 0u) << "no chime after the lap";
    // From the start of the completing frame, 20 ms before its sound is rendered.
    const size_t frameBegin = lapAt - kFrameSamples;
    EXPECT_LE(heardAt - frameBegin, static_cast<size_t>(kRate / 10));
    // The whole lap as the player hears it, beside the tests (build/race-lap.wav).
    EXPECT_LT(ear.peak, 1.0f);
    saveWav(std::string(GAME_DIR) + "/../race-lap.wav", ear.mono);
}

// A lap that beats the record rings the brighter chime: its third note,
// 2637 Hz, is in neither note nor overtone of the lap chime (1568, 2093 Hz).
TEST_F(RaceSoundTest, ALapThatBeatsTheRecordRingsTheBrighterChime) {
    double heard[2] = {0.0, 0.0};
    for (bool beat : {false, true}) {
        raceSoundBegin();
        lapTimer.lapCount = 0;
        const size_t from = ear.mono.size();
        for (int frame = 0; frame < 40; ++frame) {
            if (frame == 5) lapTimer.lapCount = 1;
            raceSoundFrame(shipState, lapTimer, 0.02, beat && frame >= 5, 0.0f);
            ear.render();
        }
        heard[beat] = powerAt(ear.mono, from + 5 * kFrameSamples, 30 * kFrameSamples, 2637.0);
        raceSoundEnd();
    }
    EXPECT_GT(heard[1], 20.0 * heard[0] + 1e-9);
}

TEST_F(RaceSoundTest, FullThrustWithEverythingPlayingNeverClips) {
    race(150, [](RaceSoundTest&, int frame) {
        fakeSetKey(kKeyUp, true);
        // The walls, both chimes and the menu's sound on top of full thrust at speed.
        gameRace.racers[0].wallPush = kTopShipSpeed;
        if (frame == 120) playLapChime(true);
        if (frame == 125) playLapChime(false);
        if (frame == 121) playMenuChoose();
    });
    EXPECT_GT(shipState.speed, 0.8f * kTopShipSpeed);
    EXPECT_GT(ear.peak, 0.3f);  // it is loud
    EXPECT_LT(ear.peak, 1.0f);
}

TEST_F(RaceSoundTest, SoundPausesWithoutFocusAndStopsAtOnceOnEscape) {
    race(100, [](RaceSoundTest&, int frame) {
        fakeSetKey(kKeyUp, true);
        fakeSetFocus(frame < 40 || frame >= 60);
        if (frame >= 40 && frame < 60) fakeAdvanceTicks(20);  // time goes by without frames
    });
    // The unfocused polls render too; the first poll after focus returns
    // renders what the pause left: silence.
    double unfocused = 0.0;
    for (int f = 42; f < 60; ++f) unfocused = std::max(unfocused, rms(ear.mono, frameStart[f], kFrameSamples));
    EXPECT_LT(unfocused, 1e-4);
    EXPECT_GT(rms(ear.mono, frameStart[70], kFrameSamples), 0.02);
    // The race is over: nothing is left playing.
    ear.render(5);
    EXPECT_LT(rms(ear.mono, ear.mono.size() - kFrameSamples, kFrameSamples), 1e-4);
}

// With option 12 off, or no configVars.dat, the race and the menu open no device.
TEST(SoundOff, NoDeviceIsOpenedWithoutTheOption) {
    char cwd[4096];
    const std::string previous = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    for (int option : {0, 2, -1}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "");
        soundShutdown();
        if (option < 0)
            configVars = defaultConfig();  // what the game uses without configVars.dat
        else
            configVars.option[kOptionSound] = static_cast<int8_t>(option);
        const int opened = audioDevicesOpened();
        fakeOnPoll([](int poll) {
            fakeSetKey(kKeyUp, true);
            if (poll >= 30) fakeSetKey(kKeyEscape, true);
        });
        raceLoop();
        fakeOnPoll(nullptr);
        fakeSetKey(kKeyEscape, false);
        fakeSetKey(kKeyUp, false);
        mainMenu = MenuState();
        fakeSetKey(kKeyDown, true);
        menuLogic();
        fakeSetKey(kKeyDown, false);
        EXPECT_EQ(mainMenu.selection, 1);
        EXPECT_EQ(audioDevicesOpened(), opened);
        EXPECT_FALSE(soundOn());
        EXPECT_EQ(fakeReportText(), "");
    }
    ASSERT_EQ(chdir(previous.c_str()), 0);
}

// The options screen turns sound off and on while the device stays open:
// menu sounds and the race's voices follow the option at once.
TEST(SoundOff, TheOptionTurnedOffSilencesAtOnce) {
    char cwd[4096];
    const std::string previous = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "");
    configVars.option[kOptionSound] = 1;
    ASSERT_TRUE(soundStartLoopback(kRate, true));
    Listener ear;
    auto heardAfter = [&ear](void (*play)()) {
        play();
        const size_t from = ear.mono.size();
        ear.render(4);
        const double heard = rms(ear.mono, from, 4 * kFrameSamples);
        raceSoundEnd();
        ear.render(20);  // let it die away
        return heard;
    };
    auto race = [] {
        raceSoundBegin();
        raceSoundFrame(shipState, lapTimer, 0.02, false, 0.0f);
    };
    EXPECT_GT(heardAfter(playMenuMove), 0.01);
    EXPECT_GT(heardAfter(race), 0.01);
    configVars.option[kOptionSound] = 0;
    EXPECT_LT(heardAfter(playMenuMove), 1e-4);
    EXPECT_LT(heardAfter(race), 1e-4);
    configVars.option[kOptionSound] = 1;
    EXPECT_GT(heardAfter(playMenuChoose), 0.01);
    soundShutdown();
    ASSERT_EQ(chdir(previous.c_str()), 0);
}

// The menu: a click when the selection moves, another sound on Return.
TEST(MenuSound, MovesClickAndReturnSounds) {
    char cwd[4096];
    const std::string previous = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    ASSERT_EQ(chdir(GAME_DIR), 0);
    fakeReset();
    resetGameRecords();
    ASSERT_TRUE(soundStartLoopback(kRate));
    Listener ear;
    struct Step {
        int32_t state;
        int key;
        double hz;  // what should sound: 2200 Hz move, 660 Hz choose, 0 nothing
    };
    const Step steps[] = {
        {kMenuStats, kKeyDown, 2200.0}, {kMenuStats, kKeyUp, 2200.0}, {kMenuGearList, kKeyDown, 2200.0},
        {kMenuGearList, kKeyReturn, 660.0}, {kMenuStats, kKeyReturn, 660.0}, {kMenuGearShip, kKeyDown, 0.0},
        {kMenuStats, kKeyTab, 0.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.state) + " key " + std::to_string(s.key));
        mainMenu = MenuState();
        mainMenu.menuState = s.state;
        mainMenu.selection = s.key == kKeyReturn && s.state == kMenuStats ? kStatsPilot : 0;
        fakeSetTicks(100000);
        pollInput();
        menuLogic();  // a frame without the key
        fakeSetKey(s.key, true);
        pollInput();
        menuLogic();
        fakeSetKey(s.key, false);
        pollInput();
        menuLogic();
        const size_t from = ear.mono.size();
        ear.render(4);
        const double heard = rms(ear.mono, from, 4 * kFrameSamples);
        if (s.hz == 0.0) {
            EXPECT_LT(heard, 1e-4);
        } else {
            EXPECT_GT(heard, 0.01);
            EXPECT_NEAR(dominantHz(ear.mono, from, 2 * kFrameSamples, 300.0, 3000.0), s.hz, 30.0);
        }
        ear.render(10);  // let it die away
    }
    mainMenu = MenuState();
    soundShutdown();
    ASSERT_EQ(chdir(previous.c_str()), 0);
}

}  // namespace

namespace {

std::string le(uint32_t v, int bytes) {
    std::string s;
    for (int k = 0; k < bytes; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

// A RIFF WAVE file: chunks as given, the RIFF length from their size.
std::string riff(const std::string& chunks) { return "RIFF" + le(static_cast<uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks; }
std::string fmtChunk(int tag, int channels, int rate, int bits) {
    const int align = channels * bits / 8;
    return "fmt " + le(16, 4) + le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) +
           le(bits, 2);
}
std::string dataChunk(const std::string& bytes, uint32_t claimed = 0) {
    return "data" + le(claimed ? claimed : static_cast<uint32_t>(bytes.size()), 4) + bytes;
}

TEST(WavLayout, OnlyPlainPcmInsideTheFileIsTaken) {
    // 16-bit stereo frames (1000, 3000) and (-2000, -4000): their means.
    const std::string stereo16 = le(1000, 2) + le(3000, 2) + le(static_cast<uint16_t>(-2000), 2) + le(static_cast<uint16_t>(-4000), 2);
    // 8-bit mono 128 is silence, 255 the top, 0 the bottom.
    const std::string mono8 = std::string("\x80\xff", 2) + std::string(1, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int16_t> samples;  // empty: refused
    };
    const Case cases[] = {
        {"16-bit stereo", riff(fmtChunk(1, 2, 22050, 16) + dataChunk(stereo16)), {2000, -3000}},
        {"8-bit mono", riff(fmtChunk(1, 1, 8000, 8) + dataChunk(mono8)), {0, 127 * 256, -128 * 256}},
        {"a chunk before the format, odd length padded", riff("LIST" + le(3, 4) + "abc" + std::string(1, '\0') +
                                                               fmtChunk(1, 1, 8000, 8) + dataChunk(mono8)),
         {0, 127 * 256, -128 * 256}},
        {"a half frame at the end is dropped", riff(fmtChunk(1, 2, 22050, 16) + dataChunk(stereo16 + "xy")), {2000, -3000}},
        {"compressed", riff(fmtChunk(2, 1, 22050, 16) + dataChunk(stereo16)), {}},
        {"24-bit", riff(fmtChunk(1, 1, 22050, 24) + dataChunk("abcdef")), {}},
        {"three channels", riff(fmtChunk(1, 3, 22050, 16) + dataChunk("abcdef")), {}},
        {"data before the format", riff(dataChunk(stereo16) + fmtChunk(1, 2, 22050, 16)), {}},
        {"data claims more than the file", riff(fmtChunk(1, 2, 22050, 16) + dataChunk(stereo16, 0x7FFFFFF0u)), {}},
        {"no data", riff(fmtChunk(1, 2, 22050, 16)), {}},
        {"cut in the format", riff(fmtChunk(1, 2, 22050, 16)).substr(0, 30), {}},
        {"not RIFF", "RIFX" + riff(fmtChunk(1, 1, 8000, 8) + dataChunk(mono8)).substr(4), {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
        DecodedSound sound;
        EXPECT_EQ(platformDecodeWav(bytes, sound), !c.samples.empty());
        EXPECT_EQ(sound.samples, c.samples);
    }
}

// No sound card here, and none in CI: the game says so once and the race runs silent.
TEST(SoundDevice, NoDeviceGivesOneLineAndTheRaceRunsSilent) {
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);  // read when OpenAL first starts in this process
    char cwd[4096];
    const std::string previous = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    ASSERT_EQ(flight::enterRaceWithoutWindow(GAME_DIR), "");
    soundShutdown();
    configVars.option[kOptionSound] = 1;
    fakeReportText().clear();
    fakeOnPoll([](int poll) {
        fakeSetKey(kKeyUp, true);
        if (poll >= 30) fakeSetKey(kKeyEscape, true);
    });
    raceLoop();
    gameRace.starting = false;
    raceLoop();  // a second race asks no more
    fakeOnPoll(nullptr);
    fakeSetKey(kKeyEscape, false);
    fakeSetKey(kKeyUp, false);
    const bool opened = soundOn();
    soundShutdown();
    unsetenv("ALSOFT_DRIVERS");
    ASSERT_EQ(chdir(previous.c_str()), 0);
    if (opened) GTEST_SKIP() << "this machine's OpenAL had started with a device before the test";
    EXPECT_EQ(fakeReportText(), "sound: no audio device could be opened; the game goes on silent\n");
    EXPECT_GT(shipState.speed, 0.0f);  // the race ran
}

// The mixer alone: levels from the ship's state, eased without steps.
TEST(RaceSoundMix, LevelsFollowTheShip) {
    ShipState rest;
    const RaceSoundLevels idle = raceSoundTargets(rest, 0.0f);
    EXPECT_GT(idle.engineLeft.gain, 0.1f);  // the hum at rest
    EXPECT_EQ(idle.rush.gain, 0.0f);
    EXPECT_EQ(idle.scrape.gain, 0.0f);

    ShipState fast = rest;
    fast.thrust1 = fast.thrust2 = 20.0f;
    fast.speed = kTopShipSpeed;
    const RaceSoundLevels full = raceSoundTargets(fast, 0.0f);
    EXPECT_GT(full.engineLeft.pitch, idle.engineLeft.pitch * 2.0f);
    EXPECT_GT(full.engineLeft.gain, idle.engineLeft.gain);
    EXPECT_GT(full.rush.gain, 0.2f);

    // Only the left engine: it is the louder, and it sits left.
    ShipState left = rest;
    left.thrust1 = 20.0f;
    const RaceSoundLevels l = raceSoundTargets(left, 0.0f);
    EXPECT_GT(l.engineLeft.gain, l.engineRight.gain);
    EXPECT_LT(l.engineLeft.pan, 0.0f);

    // Harder pushes are louder, up to a ceiling; nonsense reads as nothing.
    float last = 0.0f;
    for (float push : {0.001f, 0.01f, 0.03f, 0.06f}) {
        const float gain = raceSoundTargets(fast, push * kTopShipSpeed).scrape.gain;
        EXPECT_GT(gain, last) << push;
        last = gain;
    }
    EXPECT_LE(raceSoundTargets(fast, 10.0f).scrape.gain, 0.5f);
    ShipState broken = fast;
    broken.speed = std::nanf("");
    broken.thrust1 = std::numeric_limits<float>::infinity();
    const RaceSoundLevels b = raceSoundTargets(broken, std::nanf(""));
    for (float v : {b.engineLeft.gain, b.engineLeft.pitch, b.rush.gain, b.scrape.gain}) EXPECT_TRUE(std::isfinite(v));
}

TEST(RaceSoundMix, EasingNeverSteps) {
    ShipState fast;
    fast.thrust1 = fast.thrust2 = 20.0f;
    fast.speed = kTopShipSpeed;
    const RaceSoundLevels target = raceSoundTargets(fast, 0.0f);
    // From rest to full in one frame of any length, even a stalled one of 5 s,
    // the pitch covers at most half the way; then it arrives in well under a second.
    for (double seconds : {0.005, 0.02, 0.05, 0.2, 5.0}) {
        SCOPED_TRACE(seconds);
        RaceSoundLevels levels = restingRaceSound();
        const float from = levels.engineLeft.pitch;
        easeRaceSound(levels, target, seconds);
        EXPECT_GT(levels.engineLeft.pitch, from);
        EXPECT_LT(levels.engineLeft.pitch - from, 0.5f * (target.engineLeft.pitch - from));
    }
    RaceSoundLevels levels = restingRaceSound();
    for (int frame = 0; frame < 50; ++frame) easeRaceSound(levels, target, 0.02);
    EXPECT_NEAR(levels.engineLeft.pitch, target.engineLeft.pitch, 0.01f);
}


// --- A race against rivals: the rivals' engines placed where they fly, the
// contact thud and the countdown's beeps, heard on the loopback device. The
// view is made by hand; the player's own voices stay off, so what is heard
// is the rivals' sound alone.
class RivalSoundTest : public ::testing::Test {
public:
    void SetUp() override {
        char cwd[4096];
        previousDir_ = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(soundStartLoopback(kRate)) << fakeReportText();
        raceSound = RaceSound();
        view.shipCount = 1;
        view.viewed = 0;
        view.camera = ChaseCamera();
    }
    void TearDown() override {
        raceSoundEnd();
        soundShutdown();
        ASSERT_EQ(chdir(previousDir_.c_str()), 0);
    }
    // One 20 ms frame: the sound follows the view, then the frame is heard.
    void frame() {
        raceRivalSoundFrame(view, 0.02);
        ear.render();
    }
    RaceView view;
    Listener ear;

private:
    std::string previousDir_;
};

// The camera's heading 0 looks along -z; a rival flies down the -x side of
// it at 90 % of the top speed, passing at 0.02 units (2.5 m) to the side.
// Coming, its engine sounds higher than going away: Doppler. Standing at the
// same places in turn, it keeps one pitch.
TEST_F(RivalSoundTest, APassingRivalIsHeardPassing) {
    double heard[2][2];  // moving or not; coming, going: the dominant frequency
    double loudness[2][3];
    for (int moving = 0; moving < 2; ++moving) {
        raceSoundEnd();
        raceSound = RaceSound();
        ear = Listener();
        view.shipCount = 2;
        ShipState& rival = view.ships[1];
        rival = ShipState();
        rival.speed = kTopShipSpeed;  // the engine's own pitch stays put
        const float step = 0.9f * kTopShipSpeed;
        rival.position = {-0.02f, 0.0f, -60 * step};
        const Vec3f velocity{0.0f, 0.0f, step};
        for (int f = 0; f < 120; ++f) {
            rival.velocity = moving ? velocity : Vec3f{};
            frame();
            rival.position.z += step;
        }
        const size_t third = ear.mono.size() / 3, window = kRate / 4;
        heard[moving][0] = dominantHz(ear.mono, third / 2, window, 40, 400);
        heard[moving][1] = dominantHz(ear.mono, ear.mono.size() - third / 2 - window, window, 40, 400);
        loudness[moving][0] = rms(ear.mono, 10 * kFrameSamples, window);
        loudness[moving][1] = rms(ear.mono, 60 * kFrameSamples - window / 2, window);
        loudness[moving][2] = rms(ear.mono, ear.mono.size() - window, window);
        if (moving) saveWav(std::string(GAME_DIR) + "/../rival-passing.wav", ear.mono);
    }
    // 98 m/s against 343 m/s: some 1.4 times the pitch coming, 0.78 going.
    EXPECT_GT(heard[1][0], 1.6 * heard[1][1]) << heard[1][0] << " " << heard[1][1];
    // Standing, it keeps its engine's own pitch, between the two.
    EXPECT_NEAR(heard[0][0], heard[0][1], 3.0);
    EXPECT_GT(heard[1][0], 1.25 * heard[0][0]);
    EXPECT_LT(heard[1][1], heard[0][0] / 1.15);
    // Louder as it passes than 60 m away, either way.
    for (int moving = 0; moving < 2; ++moving) {
        EXPECT_GT(loudness[moving][1], 3.0 * loudness[moving][0]) << moving;
        EXPECT_GT(loudness[moving][1], 3.0 * loudness[moving][2]) << moving;
    }
}

// Seven rivals at rest ahead, each at a distance of its own and an engine
// pitch of its own (its speed): the four nearest are heard, the other three
// not at all; a far one that comes nearest takes over the voice of the one
// that dropped out, and the others keep theirs.
TEST_F(RivalSoundTest, OnlyTheFourNearestRivalsSound) {
    view.shipCount = 8;
    view.viewed = 2;  // the watched ship sounds through its own voices, never these
    const float distance[8] = {0.30f, 0.05f, 0.0f, 0.20f, 0.08f, 0.40f, 0.11f, 0.60f};
    for (int i = 0; i < 8; ++i) {
        view.ships[i] = ShipState();
        view.ships[i].position = {0.0f, 0.0f, -distance[i]};
        view.ships[i].speed = kTopShipSpeed * (0.1f + 0.12f * i);
    }
    int nearest[4];
    ASSERT_EQ(nearestRivals(view, nearest, 4), 4);
    EXPECT_EQ(std::vector<int>(nearest, nearest + 4), (std::vector<int>{1, 4, 6, 3}));
    for (int f = 0; f < 25; ++f) frame();
    int playing = 0;
    for (int v = 0; v < kRivalEngineVoices; ++v) playing += soundVoicePlaying(static_cast<SoundVoice>(kVoiceRivalEngine0 + v));
    EXPECT_EQ(playing, 4);
    const size_t from = ear.mono.size() - kRate / 4;
    auto heardOf = [&](int racer) { return powerAt(ear.mono, from, kRate / 4, 110.0 * rivalEngineLevel(view.ships[racer], racer).pitch); };
    double quietestNear = 1e9, loudestFar = 0.0;
    for (int r : {1, 4, 6, 3}) quietestNear = std::min(quietestNear, heardOf(r));
    for (int r : {0, 5, 7}) loudestFar = std::max(loudestFar, heardOf(r));
    EXPECT_GT(quietestNear, 30.0 * loudestFar);

    int voiceOf[8];
    for (int& v : voiceOf) v = -1;
    for (int v = 0; v < kRivalEngineVoices; ++v) voiceOf[raceSound.rivalOf[v]] = v;
    view.ships[7].position.z = -0.01f;  // the farthest comes nearest; 3 drops out
    frame();
    for (int r : {1, 4, 6}) EXPECT_EQ(raceSound.rivalOf[voiceOf[r]], r);
    EXPECT_EQ(raceSound.rivalOf[voiceOf[3]], 7);

    // Fewer rivals than voices: the spare voices are silent; none at all in the time trial.
    view.shipCount = 3;
    frame();
    playing = 0;
    for (int v = 0; v < kRivalEngineVoices; ++v) playing += soundVoicePlaying(static_cast<SoundVoice>(kVoiceRivalEngine0 + v));
    EXPECT_EQ(playing, 2);
    view.shipCount = 1;
    view.viewed = 0;
    frame();
    ear.render(3);
    EXPECT_LT(rms(ear.mono, ear.mono.size() - kFrameSamples, kFrameSamples), 1e-5);
}

// A contact thuds once, louder the faster the ships closed; a graze is silent.
TEST_F(RivalSoundTest, TheThudGrowsWithTheClosingSpeed) {
    std::vector<double> peak;
    for (float share : {0.0f, 0.2f, 0.6f, 1.2f, 2.0f}) {
        raceSound = RaceSound();
        const size_t from = ear.mono.size();
        view.contactSpeed = share * kTopShipSpeed;
        for (int f = 0; f < 5; ++f) frame();  // the ships touch for a few frames
        view.contactSpeed = 0;
        for (int f = 0; f < 20; ++f) frame();
        double loudest = 0.0;
        for (size_t at = from; at + kFrameSamples <= ear.mono.size(); at += kFrameSamples)
            loudest = std::max(loudest, rms(ear.mono, at, kFrameSamples));
        peak.push_back(loudest);
        // Only one thud for the one contact: the frames after the first 20 ms hold nothing new.
        if (share > 0) {
            EXPECT_LT(rms(ear.mono, from + 18 * kFrameSamples, kFrameSamples), 0.2 * loudest) << share;
        }
    }
    EXPECT_LT(peak[0], 1e-5);
    EXPECT_GT(peak[1], 1e-3);
    EXPECT_GT(peak[2], 1.5 * peak[1]);
    EXPECT_GT(peak[3], 1.3 * peak[2]);
    EXPECT_GT(peak[4], 1.2 * peak[3]);
    EXPECT_LT(ear.peak, 1.0f);
    EXPECT_FLOAT_EQ(contactThudGain(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(contactThudGain(std::nanf("")), 0.0f);
    EXPECT_FLOAT_EQ(contactThudGain(10 * kTopShipSpeed), 1.0f);
}

// 3, 2, 1 beep at 880 Hz as each shows, GO at 1760 Hz; nothing between and
// nothing before.
TEST_F(RivalSoundTest, TheCountdownBeepsAtEachChange) {
    const int counts[] = {-1, 3, 2, 1, 0, -1};
    std::vector<size_t> starts;
    for (int c : counts) {
        view.countdown = c;
        starts.push_back(ear.mono.size());
        for (int f = 0; f < 50; ++f) frame();
    }
    const size_t window = kRate / 20;  // 50 ms
    auto at = [&](size_t from, double hz) { return powerAt(ear.mono, from, window, hz); };
    const double quiet = at(starts[0] + kRate / 2, 880.0) + 1e-9;
    for (int i = 1; i <= 4; ++i) {
        const bool go = counts[i] == 0;
        const double beep = at(starts[i], 880.0), high = at(starts[i], 1760.0);
        EXPECT_GT(go ? high : beep, 1000.0 * quiet) << counts[i];
        EXPECT_GT(go ? high : beep, 20.0 * (go ? beep : high)) << counts[i];
        // Half a second on, the beep is over and no other has come.
        EXPECT_LT(at(starts[i] + kRate * 3 / 5, 880.0) + at(starts[i] + kRate * 3 / 5, 1760.0), 1e-3 * (go ? high : beep));
    }
    EXPECT_LT(at(starts[5] + kRate / 2, 880.0) + at(starts[5] + kRate / 2, 1760.0), 1000.0 * quiet);
}

}  // namespace
