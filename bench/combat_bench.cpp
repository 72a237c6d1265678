// Combat: the race step for eight ships with 24 rockets and 60 mines in
// flight against the same step unarmed (and the allocations either makes);
// then the fields measured: 7 rivals and the autopilot, seeded races on every
// track, with weapons against the same field without.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "race/enter.h"
#include "session/grid.h"
#include "session/weapons.h"
#include "tests/sim/flight_setup.h"

namespace {
// Raised by each call of the operator new below. It is a plain long, so the figures hold only
// while a single thread allocates.
long allocations = 0;
}
void* operator new(std::size_t size) {
    ++allocations;
    // malloc may answer a request for 0 bytes with null, which would look like running out of
    // memory, so 1 byte is asked for instead.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above came from malloc, so both forms of delete have to give it
// back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// On false the benchmark is already marked as skipped with its error, and the caller must return
// before its timing loop.
bool enter(benchmark::State& state) {
    const std::string problem = flight::enterRaceWithoutWindow(GAME_DIR);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return false;
    }
    return true;
}

// Eight ships under way; armed, 24 rockets fly ahead of the field and 60
// mines lie half a lap away, none of them near a ship while timed.
Race fieldInFlight(bool armed) {
    RaceSetup setup;
    setup.autopilotFlies = true;
    setup.rivals = 7;
    setup.weapons = armed ? kWeaponsAll : kWeaponsNone;
    prepareRaceState(gameRace, setup);
    // The rockets and mines go into a copy, so gameRace keeps the state prepareRaceState gave it.
    Race race = gameRace;
    race.countdownMs = 0;
    const TrackView track = currentTrack();
    if (armed) {
        RaceCombat& c = race.combat;
        placePads(c, track);
        for (int k = 0; k < 24; ++k) {
            Rocket& r = c.rockets[k];
            r.live = 1;
            // Three rockets for each of the eight ships: ship 0 owns rockets 0, 8 and 16.
            r.owner = static_cast<int8_t>(k % 8);
            // Rockets 0 to 23 start 20 to 43 nodes below the start node, one to a node, wrapped
            // where that passes the end of the track.
            r.node = wrappedNode(track.startNode - 20 - k, track);
            // Five lanes from -0.04 to 0.04, so neighbouring rockets do not share a line.
            r.lateral = static_cast<float>((k % 5 - 2) * 0.02);
            r.height = 0.0015f;
            // The previous position is set as well, so the first step does not see a jump from the
            // origin.
            r.position = r.before = rocketPoint(track, r.node, 0, r.lateral, r.height);
        }
        for (int k = 0; k < 60; ++k) {
            Mine& m = c.mines[k];
            m.live = 1;
            m.ageMs = kMineArmMs;
            // One mine to a node from the half-way point on: with 1000 usable nodes and start node
            // 0, they lie on nodes 500 to 559.
            m.position = track.nodes[wrappedNode(track.startNode + usableNodeCount(track) / 2 + k, track)].position;
        }
    }
    return race;
}

void BM_RaceStepEightShips(benchmark::State& state) {
    if (!enter(state)) return;
    const bool armed = state.range(0) != 0;
    const Race start = fieldInFlight(armed);
    static Race race;
    race = start;
    const TrackView track = currentTrack();
    ShipControls controls[kMaxRacers];
    for (ShipControls& c : controls) c.axis[kAxisThrust1] = c.axis[kAxisThrust2] = 1.0f;
    StepClock clock;
    int steps = 0;
    long made = 0;
    for (auto _ : state) {
        // Read right around the step, so the copy that puts the race back is not counted.
        const long before = allocations;
        clock.fixedNow += kStepMs;
        raceStep(race, controls, track, 1.0, clock);
        made += allocations - before;
        if (++steps == 60) {  // back before any rocket ages out or reaches a ship
            state.PauseTiming();
            // Only the race goes back to its start; the clock runs on, so fixedNow keeps rising
            // across the whole measurement.
            race = start;
            steps = 0;
            state.ResumeTiming();
        }
    }
    state.counters["allocations_per_step"] = benchmark::Counter(static_cast<double>(made) / state.iterations());
    // Counted in the state the last step left, which shows whether the load was still there: a
    // figure under 24 for the armed field means rockets were lost during the timed steps.
    state.counters["rockets"] = rocketsInFlight(race.combat);
    state.counters["mines"] = minesLying(race.combat);
    fakeConsoleText().clear();
}
BENCHMARK(BM_RaceStepEightShips)->Arg(0)->Arg(1)->ArgName("armed")->Unit(benchmark::kMicrosecond);

// One seeded race of 7 rivals, 3 laps, flown to its end.
struct FieldRace {
    // 0 means that no ship finished its three laps; the same goes for bestRivalTotal, which leaves
    // out the autopilot's ship.
    int32_t winnerTotal = 0;
    int32_t bestRivalTotal = 0;
    int rivalsNotFiring = 0;
    int mostHitsIn10s = 0;
    int hits = 0;
    int knockouts = 0;
    int fired = 0;
    int pickups = 0;
};

FieldRace flyField(int trackIndex, uint32_t seed, RivalLevel level, int weapons) {
    FieldRace out;
    // A race that cannot be entered comes back as all zeros, with no error given to the benchmark.
    if (!flight::enterRaceWithoutWindow(GAME_DIR, trackFilePath(trackIndex)).empty()) return out;
    RaceSetup setup;
    setup.autopilotFlies = true;
    setup.rivals = 7;
    setup.rivalLevel = level;
    setup.rivalSeed = seed;
    setup.laps = 3;
    setup.weapons = weapons;
    prepareRaceState(gameRace, setup);
    Race& race = gameRace;
    const TrackView track = currentTrack();
    ShipControls controls[kMaxRacers];
    StepClock clock;
    // Each ship's hits, by the step they came at.
    int hitSteps[kMaxRacers][64];
    int hitCount[kMaxRacers] = {};
    int seen[kMaxRacers] = {};
    // Ends after 23400 steps at the latest, so a ship that never completes its laps cannot hold up
    // the run.
    for (int step = 0; step < 3 * 3 * 2600; ++step) {
        readRaceControls(race, controls, 1.0);
        clock.fixedNow = kStepMs * (step + 1);
        raceStep(race, controls, track, 1.0, clock);
        if (step % 256 == 0) fakeConsoleText().clear();
        bool allIn = true;
        for (int i = 0; i < race.racerCount; ++i) {
            const int taken = race.racers[i].combat.hitsTaken;
            // Catches up with the ship's hit total one at a time, so two hits in the same step
            // make two entries. Past 64 entries a hit is no longer stored for the ten-second
            // window, but it still counts in out.hits.
            for (; seen[i] < taken; ++seen[i])
                if (hitCount[i] < 64) hitSteps[i][hitCount[i]++] = step;
            // The race goes on until the last ship has its three laps, not just the winner, so the
            // hit and shot counts cover the whole field.
            allIn = allIn && race.racers[i].lap.lapCount >= 3;
        }
        if (allIn) break;
    }
    fakeConsoleText().clear();
    for (int i = 0; i < race.racerCount; ++i) {
        const Racer& r = race.racers[i];
        int32_t total = 0;
        for (int k = 0; k < 3 && k < r.lap.lapCount; ++k) total += r.lap.lapTimes[k];
        // The 0 stands for no total yet; without that test the minimum would stay at 0.
        if (r.lap.lapCount >= 3 && (out.winnerTotal == 0 || total < out.winnerTotal)) out.winnerTotal = total;
        if (r.rival.flies && r.lap.lapCount >= 3 && (out.bestRivalTotal == 0 || total < out.bestRivalTotal))
            out.bestRivalTotal = total;
        if (r.rival.flies && r.combat.rocketsFired + r.combat.minesDropped == 0) out.rivalsNotFiring += 1;
        out.hits += r.combat.hitsTaken;
        out.knockouts += r.combat.knockouts;
        out.fired += r.combat.rocketsFired + r.combat.minesDropped;
        out.pickups += r.combat.pickups;
        for (int a = 0; a < hitCount[i]; ++a) {
            int within = 0;
            // Counts the hits in the ten seconds from hit a on. The steps are stored in rising
            // order, so the first one outside ends the count. If kStepMs were 20, the window would
            // be 500 steps, and hits at steps 100, 300, 599 and 600 would give 3 from the first.
            for (int b = a; b < hitCount[i] && hitSteps[i][b] - hitSteps[i][a] < 10000 / kStepMs; ++b) ++within;
            out.mostHitsIn10s = std::max(out.mostHitsIn10s, within);
        }
    }
    return out;
}

// The measures, printed a line a track and level; the counters are the worst seen.
void BM_CombatFields(benchmark::State& state) {
    const int races = static_cast<int>(state.range(0));
    double worstRatio = 0;
    int notFiring = 0, mostHits = 0, orderBroken = 0;
    for (auto _ : state) {
        for (int t = 0; t < 3; ++t) {
            double mean[3] = {};
            for (RivalLevel level : {RivalLevel::Easy, RivalLevel::Normal, RivalLevel::Hard}) {
                // Used as the index into mean and to pick the printed name, so Easy, Normal and
                // Hard must keep the values 0, 1 and 2.
                const int l = static_cast<int>(level);
                double ratioSum = 0, worst = 0;
                int hits = 0, knockouts = 0, fired = 0, pickups = 0, quiet = 0, most = 0;
                for (int s = 0; s < races; ++s) {
                    // Gives 1000, 8919, 16838 and so on, the same for each track and level, so
                    // runs can be repeated and compared.
                    const uint32_t seed = 1000u + static_cast<uint32_t>(s) * 7919u;
                    // Both fields fly with the same seed, so the weapons are the only setting that
                    // differs between them.
                    const FieldRace armed = flyField(t, seed, level, kWeaponsAll);
                    const FieldRace plain = flyField(t, seed, level, kWeaponsNone);
                    // Armed 126000 ms against unarmed 120000 ms gives 1.05. With no unarmed winner
                    // the ratio is 0, which the next lines turn into a change of 100%.
                    const double ratio = plain.winnerTotal > 0 ? double(armed.winnerTotal) / plain.winnerTotal : 0;
                    ratioSum += ratio;
                    // The size of the change without its direction: 0.95 and 1.05 both give 0.05,
                    // printed as +5.0%.
                    worst = std::max(worst, std::fabs(ratio - 1.0));
                    hits += armed.hits;
                    knockouts += armed.knockouts;
                    fired += armed.fired;
                    pickups += armed.pickups;
                    quiet += armed.rivalsNotFiring;
                    most = std::max(most, armed.mostHitsIn10s);
                    mean[l] += armed.bestRivalTotal / static_cast<double>(races);
                }
                std::printf("track %d %-6s races %d: winner armed/unarmed mean %.3f worst %+.1f%%, rivals never "
                            "firing %d, most hits on one ship in 10 s %d, a race's hits %.1f knock-outs %.1f "
                            "shots %.1f pickups %.1f\n",
                            t, l == 0 ? "EASY" : (l == 1 ? "NORMAL" : "HARD"), races, ratioSum / races,
                            100.0 * worst, quiet, most, double(hits) / races, double(knockouts) / races,
                            double(fired) / races, double(pickups) / races);
                worstRatio = std::max(worstRatio, worst);
                notFiring += quiet;
                mostHits = std::max(mostHits, most);
            }
            std::printf("track %d the best rival's mean total armed: EASY %.0f NORMAL %.0f HARD %.0f ms\n", t, mean[0], mean[1],
                        mean[2]);
            // A harder level must have a strictly lower mean, so two equal means also count as out
            // of order.
            if (!(mean[2] < mean[1] && mean[1] < mean[0])) orderBroken += 1;
        }
        std::fflush(stdout);
    }
    state.counters["worst_winner_change_pct"] = 100.0 * worstRatio;
    state.counters["rivals_never_firing"] = notFiring;
    state.counters["most_hits_in_10s"] = mostHits;
    state.counters["tracks_levels_out_of_order"] = orderBroken;
}
// One iteration is a full set: 3 tracks, 3 levels and 2 fields make 36 flights at 2 races and 360
// at 20. The sums behind the counters run on across iterations, so more than one would inflate
// them.
BENCHMARK(BM_CombatFields)->Arg(2)->Arg(20)->ArgName("races")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
