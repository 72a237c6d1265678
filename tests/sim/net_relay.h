// A bad network between the clients and the server, inside the test: every
// datagram is held for a delay on the test's clock, some are lost and some
// are held a little longer, so they overtake one another. 127.0.0.1 only.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <vector>

namespace nettest {

struct RelayRules {
    int delayMs = 100;        // each way
    double loss = 0.05;       // share of datagrams lost, each way
    double late = 0.1;        // share held longer
    int lateMostMs = 30;      // by up to this
};

class LossyRelay {
public:
    // Listens on a free port of 127.0.0.1 and passes on to serverPort there.
    bool open(uint16_t serverPort, const RelayRules& rules, uint32_t seed) {
        rules_ = rules;
        random_.seed(seed);
        server_ = local(serverPort);
        front_ = socketOn(0);
        return front_ >= 0;
    }
    ~LossyRelay() {
        if (front_ >= 0) ::close(front_);
        for (Link& l : links_) ::close(l.socket);
    }
    uint16_t port() const {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        getsockname(front_, reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }

    // Takes what arrived, sends what is due at now.
    void pump(int64_t now) {
        uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t n = sizeof from;
        ssize_t got;
        while ((got = recvfrom(front_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &n)) >
               0) {
            const Link& link = linkFor(from);
            hold(now, link.socket, server_, buffer, static_cast<size_t>(got));
            n = sizeof from;
        }
        for (const Link& l : links_) {
            while ((got = recvfrom(l.socket, buffer, sizeof buffer, MSG_DONTWAIT, nullptr, nullptr)) > 0)
                hold(now, front_, l.client, buffer, static_cast<size_t>(got));
        }
        for (size_t i = 0; i < held_.size();) {
            if (held_[i].at <= now) {
                const Held& h = held_[i];
                sendto(h.socket, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&h.to),
                       sizeof h.to);
                held_.erase(held_.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    // The loss can start later: ENet resends a lost reliable packet on the real clock,
    // which the test's clock outruns, so a join through loss would wait on it.
    void setLoss(double loss) { rules_.loss = loss; }
    void setDelay(int delayMs) { rules_.delayMs = delayMs; }
    int lost() const { return lost_; }
    int passed() const { return passed_; }

private:
    struct Link {
        sockaddr_in client{};
        int socket = -1;  // toward the server, one per client so it sees them apart
    };
    struct Held {
        int64_t at;
        int socket;
        sockaddr_in to;
        std::vector<uint8_t> bytes;
    };

    static sockaddr_in local(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static int socketOn(uint16_t port) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        if (s < 0) return -1;
        sockaddr_in a = local(port);
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }
    const Link& linkFor(const sockaddr_in& from) {
        for (const Link& l : links_)
            if (l.client.sin_port == from.sin_port && l.client.sin_addr.s_addr == from.sin_addr.s_addr) return l;
        Link l;
        l.client = from;
        l.socket = socketOn(0);
        links_.push_back(l);
        return links_.back();
    }
    void hold(int64_t now, int socket, const sockaddr_in& to, const uint8_t* bytes, size_t size) {
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        if (chance(random_) < rules_.loss) {
            lost_ += 1;
            return;
        }
        passed_ += 1;
        int64_t at = now + rules_.delayMs;
        if (chance(random_) < rules_.late) at += 1 + static_cast<int64_t>(chance(random_) * rules_.lateMostMs);
        held_.push_back(Held{at, socket, to, std::vector<uint8_t>(bytes, bytes + size)});
    }

    RelayRules rules_;
    std::mt19937 random_;
    sockaddr_in server_{};
    int front_ = -1;
    std::vector<Link> links_;
    std::vector<Held> held_;
    int lost_ = 0, passed_ = 0;
};

}  // namespace nettest
