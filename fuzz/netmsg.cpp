// Any bytes as a packet off the wire: the one decoder must read them without
// touching memory past them, and a packet it takes must be the very bytes
// its message's encoder writes (so no two packets mean the same message, and
// nothing out of range gets through), and that encoding must decode again to
// the same message.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_scratch.h"
#include "net/protocol.h"

namespace {

NetBytes encodeAgain(const NetMessage& m) {
    switch (m.type) {
        case NetMessageType::Hello: return encodeHello(m.hello);
        case NetMessageType::Welcome: return encodeWelcome(m.welcome);
        case NetMessageType::Refused: return encodeRefused(m.refused);
        case NetMessageType::Lobby: return encodeLobby(m.lobby);
        case NetMessageType::StartAsk: return encodeStartAsk();
        case NetMessageType::TrackAsk: return encodeTrackAsk();
        case NetMessageType::Alive: return encodeAlive();
        case NetMessageType::TrackData: return encodeTrackData(m.trackData);
        case NetMessageType::RaceStart: return encodeRaceStart(m.raceStart);
        case NetMessageType::Input: return encodeInput(m.input);
        case NetMessageType::Snapshot: return encodeSnapshot(m.snapshot);
        case NetMessageType::LapDone: return encodeLapDone(m.lapDone);
        case NetMessageType::Finished: return encodeFinished(m.finished);
        case NetMessageType::Results: return encodeResults(m.results);
    }
    check(false);  // the decoder took a type it has no encoder for
    return {};
}

}  // namespace

void fuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A hello's version is read before anything else; it must hold to the bytes given.
    const uint16_t version = helloVersion(data, size);
    if (version != 0) check(size >= 7 && data[0] == static_cast<uint8_t>(NetMessageType::Hello));

    NetMessage first;
    if (!decodeMessage(data, size, first)) return 0;
    check(size > 0 && data[0] == static_cast<uint8_t>(first.type));
    if (first.type == NetMessageType::Hello) check(version == first.hello.version);

    const NetBytes encoded = encodeAgain(first);
    check(encoded.size() == size && std::memcmp(encoded.data(), data, size) == 0);

    NetMessage second;
    check(decodeMessage(encoded.data(), encoded.size(), second));
    check(second.type == first.type);
    const NetBytes again = encodeAgain(second);
    check(again == encoded);
    return 0;
}
