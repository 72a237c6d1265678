// A server and its clients in one test, on 127.0.0.1, run on a clock of the
// test's own: each tick is a millisecond, as fast as the machine goes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "net/client.h"
#include "net/server.h"
#include "ship/autopilot.h"
#include "tests/sim/flight_setup.h"
#include "tests/sim/net_relay.h"

namespace nettest {

struct AutopilotClient {
    NetClient client;
    Autopilot autopilot;
    std::string name;
    bool active = true;  // polled; false once it has left
    bool idle = false;   // its pilot never touches the controls
    bool trigger = false;  // presses fire now and then, and mine less often
    int asked = 0;         // steps its pilot was asked for
    NetPilot pilot() {
        return [this](const ShipState& ship, bool& recover) {
            recover = false;
            if (idle) return ShipControls();
            ShipControls c = autopilot.controls(ship, currentTrack(), 1.0);
            if (trigger) {
                asked += 1;
                c.fire = (asked / 10) % 4 == 0 ? 1.0f : 0.0f;
                c.mine = (asked / 15) % 6 == 3 ? 1.0f : 0.0f;
            }
            return c;
        };
    }
};

struct Harness {
    NetServer server;
    std::vector<std::unique_ptr<AutopilotClient>> clients;
    std::vector<std::string> lines;
    int64_t now = 1000;
    LossyRelay* relay = nullptr;  // pumped every tick when set

    // The game's data loaded as the flights load it; the server on a free port.
    std::string begin(NetServerOptions options) {
        const std::string problem = flight::enterRaceWithoutWindow(GAME_DIR);
        if (!problem.empty()) return problem;
        options.bindHost = "127.0.0.1";
        options.port = 0;
        options.loadTrack = false;
        if (options.trackPath.empty()) options.trackPath = kTrackFilePath;
        server.say = [this](const std::string& line) { lines.push_back(line); };
        std::string why;
        if (!server.start(options, now, why)) return why;
        return "";
    }

    // A client joining as name, through port (the server's own by default).
    AutopilotClient& join(const std::string& name, uint16_t port = 0,
                          const NetClientOptions& options = NetClientOptions()) {
        auto c = std::make_unique<AutopilotClient>();
        c->name = name;
        c->autopilot.surveyTrack(currentTrack());
        NetClientOptions o = options;
        o.loadTrack = false;
        std::string problem;
        const std::string address = "127.0.0.1:" + std::to_string(port ? port : server.port());
        c->client.connect(address, name, now, problem, o);
        clients.push_back(std::move(c));
        return *clients.back();
    }

    // One millisecond: the server, then every client still in.
    void tick() {
        now += 1;
        if (relay) relay->pump(now);
        server.poll(now);
        for (auto& c : clients)
            if (c->active) c->client.poll(now, c->pilot());
    }

    // What the server said and where each client stands, for a failure's message.
    std::string describe() const {
        std::string text = "at " + std::to_string(now) + " ms; server said:";
        for (const std::string& l : lines) text += "\n  " + l;
        for (const auto& c : clients)
            text += "\n  " + c->name + ": state " + std::to_string(static_cast<int>(c->client.state())) + " " +
                    c->client.problem();
        return text;
    }

    template <class Done>
    bool runUntil(Done done, int64_t mostMs) {
        const int64_t end = now + mostMs;
        while (now < end) {
            tick();
            if (done()) return true;
        }
        return false;
    }
};

}  // namespace nettest
