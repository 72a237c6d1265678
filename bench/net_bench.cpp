// The network race's costs, measured on a race of eight autopilot clients
// and a server in one process on 127.0.0.1 (the test's millisecond clock):
// the server's time a step (the step with contact, its snapshots and
// everything it takes in), its share of a core at the race's real pace, the
// bytes a second each way per client, and a client's time a frame for its
// prediction, reconciliation and view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "race/view.h"
#include "tests/sim/net_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The server of a one-lap race that starts once `pilots` have joined.
bool beginOneLap(benchmark::State& state, nettest::Harness& h, int pilots, int weapons = 0) {
    NetServerOptions options;
    options.weapons = weapons;
    options.laps = 1;
    options.autostart = pilots;
    options.maxPerAddress = 0;  // every pilot comes from 127.0.0.1
    const std::string problem = h.begin(options);
    if (!problem.empty()) state.SkipWithError(problem.c_str());
    return problem.empty();
}

void BM_NetRaceOfEight(benchmark::State& state) {
    for (auto _ : state) {
        nettest::Harness h;
        // Arg 1: with rockets and mines, every pilot firing now and then.
        const bool weapons = state.range(0) != 0;
        if (!beginOneLap(state, h, 8, weapons ? 1 : 0)) return;
        const char* names[] = {"ARLO", "BETH", "CASS", "DREW", "EMBER", "FINN", "GALE", "HOLT"};
        for (const char* n : names) h.join(n).trigger = weapons;
        h.runUntil([&] { return h.server.phase() == ServerPhase::Racing; }, 5000);
        const int64_t raceFrom = h.now;
        const uint32_t stepFrom = h.server.step();
        const uint64_t sentFrom = h.server.host().bytesSent(), receivedFrom = h.server.host().bytesReceived();
        double serverMicros = 0, clientMicros = 0;
        long clientFrames = 0;
        RaceView view;
        while (h.now - raceFrom < 120000) {
            h.now += 1;
            const Clock::time_point s = Clock::now();
            h.server.poll(h.now);
            serverMicros += microsSince(s);
            for (size_t i = 0; i < h.clients.size(); ++i) {
                auto& c = h.clients[i];
                // Client 0 is timed as a game's frame every 16 ms: its poll and its view.
                const bool timed = i == 0 && h.now % 16 == 0;
                const Clock::time_point t = Clock::now();
                c->client.poll(h.now, c->pilot());
                if (timed) {
                    c->client.makeView(view, h.now);
                    clientMicros += microsSince(t);
                    clientFrames += 1;
                } else if (i == 0) {
                    clientMicros += microsSince(t);  // its polls between frames belong to its frames
                }
            }
            bool over = true;
            for (auto& c : h.clients) over = over && c->client.raceOver();
            if (over) break;
        }
        const double seconds = (h.now - raceFrom) / 1000.0;
        const uint32_t steps = h.server.step() - stepFrom;
        state.counters["server_us_per_step"] = serverMicros / steps;
        state.counters["server_core_share_pct"] = serverMicros / (seconds * 1e6) * 100.0;
        state.counters["from_server_kBps_per_client"] =
            (h.server.host().bytesSent() - sentFrom) / seconds / 1000.0 / h.clients.size();
        state.counters["to_server_kBps_per_client"] =
            (h.server.host().bytesReceived() - receivedFrom) / seconds / 1000.0 / h.clients.size();
        state.counters["client_us_per_frame"] = clientMicros / clientFrames;
        state.counters["race_s"] = seconds;
    }
}
BENCHMARK(BM_NetRaceOfEight)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A client's frames through 100 (or 250) ms each way and 5% loss, where each
// correction replays every step since the server's: the mean and the worst.
void BM_NetClientThroughLoss(benchmark::State& state) {
    for (auto _ : state) {
        nettest::Harness h;
        if (!beginOneLap(state, h, 2)) return;
        nettest::LossyRelay relay;
        nettest::RelayRules rules;
        rules.loss = 0;  // from the start of the race
        rules.delayMs = static_cast<int>(state.range(0));
        relay.open(h.server.port(), rules, 11);
        h.relay = &relay;
        h.join("ARLO", relay.port());
        h.join("BETH", relay.port());
        double micros = 0, worst = 0, frame = 0;
        long frames = 0;
        RaceView view;
        auto& c = *h.clients[0];
        while (!c.client.raceOver() && h.now < 200000) {
            h.now += 1;
            if (c.client.state() == NetClientState::Racing) relay.setLoss(0.05);
            relay.pump(h.now);
            h.server.poll(h.now);
            h.clients[1]->client.poll(h.now, h.clients[1]->pilot());
            const Clock::time_point t = Clock::now();
            c.client.poll(h.now, c.pilot());
            if (h.now % 16 == 0) c.client.makeView(view, h.now);
            frame += microsSince(t);
            if (h.now % 16 == 0) {
                if (c.client.state() == NetClientState::Racing) {
                    micros += frame;
                    worst = std::max(worst, frame);
                    frames += 1;
                }
                frame = 0;
            }
        }
        state.counters["client_us_per_frame"] = micros / std::max(frames, 1L);
        state.counters["client_worst_frame_us"] = worst;
        state.counters["replays"] = static_cast<double>(c.client.replays());
        state.counters["lead_steps"] = c.client.lead();
    }
}
BENCHMARK(BM_NetClientThroughLoss)->Arg(100)->Arg(250)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
