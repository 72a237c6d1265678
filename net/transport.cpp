/*
 * Wraps one ENet host, either a listening server or a client with a single peer, and names peers
 * by their index in ENet's peer array. Opening by listen() or connect() closes the previous host,
 * creates a new one and sizes the per-peer vectors to match it. From then on repeated service()
 * calls do the socket work and hand out one event at a time, while send() queues packets. Tracked
 * packets carry a pointer into tracked_, so that vector must not be resized while a host lives.
 */
#include "net/transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// enet_initialize once, for the whole program, and only when a host opens.
bool enetReady() {
    // The static runs its initialiser once, so a failed start is remembered too: later calls
    // return false without trying again.
    static const bool ready = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ready;
}

bool resolve(const std::string& host, uint16_t port, ENetAddress& address, std::string& problem) {
    // ENET_HOST_ANY stays in place for an empty name, which makes a server bind every interface.
    // Any other name goes to ENet's lookup, which may wait on DNS.
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (host.empty()) return true;
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        problem = "cannot find the address " + host;
        return false;
    }
    return true;
}

// ENet runs this as it frees a tracked packet, whether it was delivered, refused by the send or
// thrown away with its peer.
void untrack(ENetPacket* packet) {
    if (packet->userData) --*static_cast<int*>(packet->userData);
}

// The last two states are finished handshakes whose connect event has yet to be handed out.
bool halfOpen(const ENetPeer& p) {
    return p.state == ENET_PEER_STATE_CONNECTING || p.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
           p.state == ENET_PEER_STATE_CONNECTION_PENDING || p.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

}  // namespace

bool parseNetAddress(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port,
                     std::string& problem) {
    host.clear();
    port = defaultPort;
    const size_t colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text. The first colon splits, so
    // "::1" leaves an empty host and is refused below.
    host = text.substr(0, colon);
    if (host.empty()) {
        problem = "no host in \"" + text + "\"";
        return false;
    }
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-';
        if (!ok) {
            problem = "\"" + text + "\" is not a host name or address";
            return false;
        }
    }
    if (colon == std::string::npos) return true;
    const std::string digits = text.substr(colon + 1);
    // Five digits at most keep strtol far from overflow; "99999" gets through here and fails the
    // range test. "host:" is refused and does not fall back to the default port.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
        problem = "\"" + digits + "\" is not a port";
        return false;
    }
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value < 1 || value > 65535) {
        problem = "port " + digits + " is out of range (1-65535)";
        return false;
    }
    // The parsed port is stored only here, so after a failure port holds the default, while host
    // may hold rejected text.
    port = static_cast<uint16_t>(value);
    return true;
}

NetHost::NetHost() = default;
NetHost::~NetHost() { close(false); }

bool NetHost::listen(const std::string& bindHost, uint16_t port, int maxPeers, std::string& problem) {
    // This comes first because destroying the old host frees its packets, whose callbacks still
    // write to tracked_; only then may the vectors be refilled.
    close(false);
    if (!enetReady()) {
        problem = "the network library would not start";
        return false;
    }
    ENetAddress address;
    if (!resolve(bindHost, port, address, problem)) return false;
    // The clamp keeps a negative maxPeers from turning into a huge size_t and stays below ENet's
    // own ceiling of 4095 peers. The closing zeros set no bandwidth limit.
    host_ = enet_host_create(&address, static_cast<size_t>(std::clamp(maxPeers, 1, 4000)), kChannels, 0, 0);
    if (!host_) {
        problem = "cannot listen on UDP port " + std::to_string(port) + " (in use, or not allowed)";
        return false;
    }
    tracked_.assign(host_->peerCount, 0);
    halfOpenSince_.assign(host_->peerCount, -1);
    halfOpenId_.assign(host_->peerCount, 0);
    return true;
}

void NetHost::limitPacketBytes(size_t most) {
    // The limit belongs to the current host and a new host starts with ENet's default, so this has
    // to follow each listen() or connect().
    if (host_) host_->maximumPacketSize = most;
}

bool NetHost::connect(const std::string& host, uint16_t port, std::string& problem) {
    close(false);
    if (!enetReady()) {
        problem = "the network library would not start";
        return false;
    }
    ENetAddress address;
    if (!resolve(host, port, address, problem)) return false;
    host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host_) {
        problem = "cannot open a UDP socket";
        return false;
    }
    tracked_.assign(host_->peerCount, 0);
    halfOpenSince_.assign(host_->peerCount, -1);
    halfOpenId_.assign(host_->peerCount, 0);
    // This only starts the handshake, so a true result does not mean connected; service() reports
    // the outcome later.
    ENetPeer* peer = enet_host_connect(host_, &address, kChannels, 0);
    if (!peer) {
        problem = "cannot start a connection to " + host;
        close(false);
        return false;
    }
    serverPeer_ = static_cast<int>(peer - host_->peers);
    return true;
}

uint16_t NetHost::port() const {
    if (!host_) return 0;
    ENetAddress address;
    // After listen() with port 0 the system picks the number, so the socket itself is asked.
    if (enet_socket_get_address(host_->socket, &address) != 0) return host_->address.port;
    return address.port;
}

bool NetHost::service(NetEvent& event) {
    event = NetEvent();
    if (!host_) return false;
    ENetEvent e;
    // A garbled datagram makes ENet report an error; the next call goes on.
    for (int tries = 0; tries < 64; ++tries) {
        // A timeout of 0 sends and receives what is due without waiting. The 64 tries stop a run
        // of errors from holding the caller here.
        const int got = enet_host_service(host_, &e, 0);
        if (got < 0) continue;
        if (got == 0) return false;
        event.peer = static_cast<int>(e.peer - host_->peers);
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            // The first 0 below keeps ENet's default resend limit; the last 0 is the throttle's
            // deceleration.
            event.kind = NetEvent::Connected;
            // ENet gives up on a link after 15 s of unanswered resends, not 30: on a
            // lossy link a resend may take seconds. A silent client is dropped sooner,
            // after 5 s without a packet, by the server's own count.
            enet_peer_timeout(e.peer, 0, 5000, 15000);
            // ENet would drop unreliable packets when the round trip wavers; a race
            // sends a few KB a second and needs every snapshot more than less load.
            enet_peer_throttle_configure(e.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE,
                                         0);
            return true;
        case ENET_EVENT_TYPE_DISCONNECT:
            event.kind = NetEvent::Disconnected;
            // The code is 0 too when the link timed out. ENet has already reset the peer, so a new
            // connection may take its number.
            event.reason = e.data;
            return true;
        case ENET_EVENT_TYPE_RECEIVE:
            event.kind = NetEvent::Received;
            event.channel = e.channelID;
            event.bytes.assign(e.packet->data, e.packet->data + e.packet->dataLength);
            // A received packet belongs to the caller, so it is destroyed once its bytes are
            // copied.
            enet_packet_destroy(e.packet);
            return true;
        default:
            return false;
        }
    }
    return false;
}

void NetHost::send(int peer, uint8_t channel, bool reliable, const std::vector<uint8_t>& bytes, bool tracked) {
    if (!host_ || peer < 0 || peer >= static_cast<int>(host_->peerCount) || bytes.empty()) return;
    ENetPeer* p = &host_->peers[peer];
    if (p->state != ENET_PEER_STATE_CONNECTED) return;
    const enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return;
    if (tracked) {
        packet->userData = &tracked_[static_cast<size_t>(peer)];
        packet->freeCallback = untrack;
        // Counted before the send, because a refused packet is destroyed below and its callback
        // takes the count down again.
        ++tracked_[static_cast<size_t>(peer)];
    }
    // On success ENet owns the packet and frees it later; only a refused one is left to destroy
    // here.
    if (enet_peer_send(p, channel, packet) != 0) enet_packet_destroy(packet);
}

int NetHost::tracked(int peer) const {
    if (!host_ || peer < 0 || peer >= static_cast<int>(tracked_.size())) return 0;
    return tracked_[static_cast<size_t>(peer)];
}

int NetHost::giveUpHalfOpen(int64_t nowMs, int64_t halfOpenMs, int mostPerAddress) {
    if (!host_) return 0;
    int given = 0;
    for (size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer& p = host_->peers[i];
        if (!halfOpen(p)) {
            halfOpenSince_[i] = -1;
            continue;
        }
        // A new handshake in a place just let go starts its own clock.
        if (halfOpenSince_[i] < 0 || halfOpenId_[i] != p.connectID) {
            halfOpenSince_[i] = nowMs;
            halfOpenId_[i] = p.connectID;
        }
        // With halfOpenMs 4000, a handshake first seen at 1000 is reset by a call at 5000. The age
        // runs from the first call that saw it, so it is only as exact as the calls are frequent.
        if (nowMs - halfOpenSince_[i] >= halfOpenMs) {
            // A reset raises no event, so the caller learns of it only through the returned count.
            enet_peer_reset(&p);
            halfOpenSince_[i] = -1;
            ++given;
        }
    }
    if (mostPerAddress <= 0) return given;
    // Past the limit for one address, the oldest go: a pilot's fresh connect outlives a burst.
    for (size_t i = 0; i < host_->peerCount; ++i) {
        if (!halfOpen(host_->peers[i])) continue;
        const enet_uint32 address = host_->peers[i].address.host;
        std::vector<size_t> same;
        for (size_t k = 0; k < host_->peerCount; ++k)
            if (halfOpen(host_->peers[k]) && host_->peers[k].address.host == address) same.push_back(k);
        if (static_cast<int>(same.size()) <= mostPerAddress) continue;
        std::stable_sort(same.begin(), same.end(),
                         [&](size_t a, size_t b) { return halfOpenSince_[a] < halfOpenSince_[b]; });
        // Stops when mostPerAddress are left: with 5 in the list and a limit of 3, k takes 0 and
        // 1, and the two oldest are reset.
        for (size_t k = 0; k + static_cast<size_t>(mostPerAddress) < same.size(); ++k) {
            enet_peer_reset(&host_->peers[same[k]]);
            halfOpenSince_[same[k]] = -1;
            ++given;
        }
    }
    return given;
}

std::string NetHost::addressOf(int peer) const {
    if (!host_ || peer < 0 || peer >= static_cast<int>(host_->peerCount)) return "?";
    const ENetAddress& a = host_->peers[peer].address;
    char text[32];
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&a.host);  // network order
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], static_cast<unsigned>(a.port));
    return text;
}

uint32_t NetHost::hostOf(int peer) const {
    if (!host_ || peer < 0 || peer >= static_cast<int>(host_->peerCount)) return 0;
    return host_->peers[peer].address.host;
}

void NetHost::flush() {
    if (host_) enet_host_flush(host_);
}

void NetHost::disconnect(int peer) {
    if (host_ && peer >= 0 && peer < static_cast<int>(host_->peerCount))
        enet_peer_disconnect_later(&host_->peers[peer], 0);
}

void NetHost::drop(int peer) {
    // No Disconnected event follows on this side, so the caller has to clear its own record of the
    // peer.
    if (host_ && peer >= 0 && peer < static_cast<int>(host_->peerCount)) enet_peer_reset(&host_->peers[peer]);
}

void NetHost::dropSaying(int peer, uint32_t reason) {
    if (host_ && peer >= 0 && peer < static_cast<int>(host_->peerCount))
        enet_peer_disconnect_now(&host_->peers[peer], reason);
}

uint32_t NetHost::roundTripMs(int peer) const {
    if (!host_ || peer < 0 || peer >= static_cast<int>(host_->peerCount)) return 0;
    return host_->peers[peer].roundTripTime;
}

uint64_t NetHost::bytesSent() const { return sentBefore_ + (host_ ? host_->totalSentData : 0); }
uint64_t NetHost::bytesReceived() const { return receivedBefore_ + (host_ ? host_->totalReceivedData : 0); }

void NetHost::close(bool polite) {
    if (!host_) return;
    if (polite) {
        // Only connected peers are told. The flush sends the notices and nothing waits for an
        // answer, since the host is destroyed next.
        for (size_t i = 0; i < host_->peerCount; ++i)
            if (host_->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect(&host_->peers[i], 0);
        enet_host_flush(host_);
    }
    // ENet's counters go with the host, so they are added up first: 1000 bytes on one host and 500
    // on the next give 1500.
    sentBefore_ += host_->totalSentData;
    receivedBefore_ += host_->totalReceivedData;
    // This frees queued packets and runs untrack on the tracked ones, so tracked_ must still
    // exist; the destructor ensures that by closing in its body.
    enet_host_destroy(host_);
    host_ = nullptr;
    serverPeer_ = -1;
}
