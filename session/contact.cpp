#include "session/contact.h"

#include <cmath>

namespace {

constexpr double kTouch = 2.0 * static_cast<double>(kShipContactRadius);
// Pushes leave a pair this much beyond touching, more than a float position
// rounds by on any track, so the next check does not find them touching again.
constexpr double kSlop = 1e-5;
// Rounds of pushing apart for ships in a pile; a pair needs one.
constexpr int kPushRounds = 8;

// The order ships are taken in, from their own states alone, so the racers'
// order never shows in the result.
bool takenBefore(const ShipState& a, const ShipState& b) {
    if (a.position.x != b.position.x) return a.position.x < b.position.x;
    if (a.position.z != b.position.z) return a.position.z < b.position.z;
    if (a.velocity.x != b.velocity.x) return a.velocity.x < b.velocity.x;
    if (a.velocity.z != b.velocity.z) return a.velocity.z < b.velocity.z;
    if (a.heading != b.heading) return a.heading < b.heading;
    return a.position.y < b.position.y;
}

struct Pair {
    ShipState* a;
    ShipState* b;
    float* closeA;
    float* closeB;
};

void noteSpeed(ShipState& s) {
    s.speed = static_cast<float>(std::sqrt(static_cast<double>(s.velocity.x) * s.velocity.x +
                                           static_cast<double>(s.velocity.z) * s.velocity.z));
}

// Equal hulls: the closing part of the velocity along n (from a to b) is
// shared out so the two part at kContactRestitution of it. True when they
// were closing.
bool trade(const Pair& p, double nx, double nz) {
    ShipState& a = *p.a;
    ShipState& b = *p.b;
    const double rel = (static_cast<double>(b.velocity.x) - a.velocity.x) * nx +
                       (static_cast<double>(b.velocity.z) - a.velocity.z) * nz;
    if (!(rel < 0.0)) return false;
    const double share = (1.0 + kContactRestitution) * 0.5 * rel;
    a.velocity.x = static_cast<float>(a.velocity.x + share * nx);
    a.velocity.z = static_cast<float>(a.velocity.z + share * nz);
    b.velocity.x = static_cast<float>(b.velocity.x - share * nx);
    b.velocity.z = static_cast<float>(b.velocity.z - share * nz);
    noteSpeed(a);
    noteSpeed(b);
    const float closing = static_cast<float>(-rel);
    if (closing > *p.closeA) *p.closeA = closing;
    if (closing > *p.closeB) *p.closeB = closing;
    return true;
}

// When, as a share of the step, the straight path from d0 to d1 first comes
// within touching distance; -1 when it never does.
double firstTouch(double d0x, double d0z, double d1x, double d1z) {
    const double c = d0x * d0x + d0z * d0z - kTouch * kTouch;
    if (c <= 0.0) return 0.0;
    const double ex = d1x - d0x, ez = d1z - d0z;
    const double a = ex * ex + ez * ez;
    const double b = 2.0 * (d0x * ex + d0z * ez);
    if (a <= 0.0 || b >= 0.0) return -1.0;
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0) return -1.0;
    const double t = (-b - std::sqrt(disc)) / (2.0 * a);
    return t <= 1.0 ? t : -1.0;
}

// The pair's paths over the step: if they met, they trade velocity at that
// moment and fly the rest of the step apart.
bool sweepPair(const Pair& p, const double* startA, const double* startB) {
    ShipState& a = *p.a;
    ShipState& b = *p.b;
    const double d0x = startB[0] - startA[0], d0z = startB[1] - startA[1];
    const double d1x = static_cast<double>(b.position.x) - a.position.x;
    const double d1z = static_cast<double>(b.position.z) - a.position.z;
    const double t = firstTouch(d0x, d0z, d1x, d1z);
    if (t < 0.0) return false;
    double nx = d0x + t * (d1x - d0x), nz = d0z + t * (d1z - d0z);
    double len = std::sqrt(nx * nx + nz * nz);
    if (!(len > 1e-12)) {
        nx = d1x;
        nz = d1z;
        len = std::sqrt(nx * nx + nz * nz);
    }
    if (!(len > 1e-12)) return false;  // one on top of the other: the pushes part them
    nx /= len;
    nz /= len;
    if (!trade(p, nx, nz)) return false;
    // Where each was when they met, then the rest of the step at the new velocity.
    auto refly = [t](ShipState& s, const double* start) {
        const double mx = start[0] + t * (static_cast<double>(s.position.x) - start[0]);
        const double mz = start[1] + t * (static_cast<double>(s.position.z) - start[1]);
        s.position.x = static_cast<float>(mx + (1.0 - t) * s.velocity.x);
        s.position.z = static_cast<float>(mz + (1.0 - t) * s.velocity.z);
    };
    refly(a, startA);
    refly(b, startB);
    return true;
}

// Ships still overlapping are pushed apart, each by half, along the line
// between them; closing ones also trade velocity. True when it pushed.
bool pushPair(const Pair& p) {
    ShipState& a = *p.a;
    ShipState& b = *p.b;
    double dx = static_cast<double>(b.position.x) - a.position.x;
    double dz = static_cast<double>(b.position.z) - a.position.z;
    const double dist = std::sqrt(dx * dx + dz * dz);
    if (dist >= kTouch) return false;
    if (dist > 1e-12) {
        dx /= dist;
        dz /= dist;
    } else {
        dx = 1.0;  // exactly on top: any line will do, and the order of the pair picks the side
        dz = 0.0;
    }
    const double half = (kTouch - dist) * 0.5 + kSlop;
    a.position.x = static_cast<float>(a.position.x - dx * half);
    a.position.z = static_cast<float>(a.position.z - dz * half);
    b.position.x = static_cast<float>(b.position.x + dx * half);
    b.position.z = static_cast<float>(b.position.z + dz * half);
    trade(p, dx, dz);
    return true;
}

}  // namespace

int resolveShipContacts(ShipState* const* ships, float* closing, int count) {
    constexpr int kMost = 64;
    if (count > kMost) count = kMost;
    int order[kMost];
    double start[kMost][2];
    for (int i = 0; i < count; ++i) {
        closing[i] = 0.0f;
        order[i] = i;
        const ShipState& s = *ships[i];
        start[i][0] = static_cast<double>(s.position.x) - s.velocity.x;
        start[i][1] = static_cast<double>(s.position.z) - s.velocity.z;
    }
    for (int i = 1; i < count; ++i) {
        const int k = order[i];
        int j = i;
        for (; j > 0 && takenBefore(*ships[k], *ships[order[j - 1]]); --j) order[j] = order[j - 1];
        order[j] = k;
    }
    auto pairOf = [&](int i, int j) {
        const int a = order[i], b = order[j];
        return Pair{ships[a], ships[b], &closing[a], &closing[b]};
    };
    int contacts = 0;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (sweepPair(pairOf(i, j), start[order[i]], start[order[j]])) ++contacts;
    for (int round = 0; round < kPushRounds; ++round) {
        bool pushed = false;
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if (pushPair(pairOf(i, j))) {
                    pushed = true;
                    if (round == 0) ++contacts;
                }
        if (!pushed) break;
    }
    return contacts;
}
