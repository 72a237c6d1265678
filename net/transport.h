// ENet behind a few calls: one host that listens or connects, its peers by
// number, and what arrived. The only file that includes ENet's header is
// transport.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NetEvent {
    enum Kind { None, Connected, Disconnected, Received } kind = None;
    int peer = -1;
    uint8_t channel = 0;
    std::vector<uint8_t> bytes;
    uint32_t reason = 0;  // Disconnected: the code the other side gave, 0 none
};

// "host", "host:port" or "[v6]:port"-free IPv4 names; the port defaults.
// False (and a problem) when the text is not an address.
bool parseNetAddress(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port,
                     std::string& problem);

class NetHost {
public:
    NetHost();
    ~NetHost();
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    // A server on bindHost (empty: every address) and port (0: any free one),
    // with room for maxPeers connections, half-open ones included.
    bool listen(const std::string& bindHost, uint16_t port, int maxPeers, std::string& problem);
    // No packet larger than this is sent or taken (ENet's own default is 32 MB).
    void limitPacketBytes(size_t most);
    // A client with one connection under way to host:port.
    bool connect(const std::string& host, uint16_t port, std::string& problem);
    bool open() const { return host_ != nullptr; }
    uint16_t port() const;  // the port it listens on (or its own, for a client)

    // One event, without waiting; false when nothing is waiting.
    bool service(NetEvent& event);
    // A tracked packet counts in tracked(peer) until the peer has it all (or is gone).
    void send(int peer, uint8_t channel, bool reliable, const std::vector<uint8_t>& bytes, bool tracked = false);
    int tracked(int peer) const;
    // Connections whose handshake has not finished after halfOpenMs are given
    // up; so are the oldest of one address's past mostPerAddress (0: no limit),
    // so a burst from one address cannot hold every place. Returns how many.
    int giveUpHalfOpen(int64_t nowMs, int64_t halfOpenMs, int mostPerAddress);
    // The peer's address: "a.b.c.d:port", and the address alone as a number.
    std::string addressOf(int peer) const;
    uint32_t hostOf(int peer) const;
    void flush();
    // Polite: the peer is told; a Disconnected event follows.
    void disconnect(int peer);
    // At once, without a word: for peers that misbehave.
    void drop(int peer);
    // At once, with one notice carrying reason (its Disconnected event's) that may be lost.
    void dropSaying(int peer, uint32_t reason);
    // The client's one peer (-1 before connect).
    int serverPeer() const { return serverPeer_; }
    uint32_t roundTripMs(int peer) const;
    // ENet's counts of what went out and came in, headers included.
    uint64_t bytesSent() const;
    uint64_t bytesReceived() const;
    // Closes everything, telling connected peers when polite is set.
    void close(bool polite = true);

private:
    static constexpr int kChannels = 2;
    struct _ENetHost* host_ = nullptr;
    int serverPeer_ = -1;
    uint64_t sentBefore_ = 0, receivedBefore_ = 0;
    // By peer: tracked packets alive (ENet's free callback counts them down),
    // and when a handshake was first seen under way (-1 none).
    std::vector<int> tracked_;
    std::vector<int64_t> halfOpenSince_;
    std::vector<uint32_t> halfOpenId_;
};
