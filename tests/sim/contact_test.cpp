// Ship against ship, on hand-made ships: no overlap after the pass, momentum
// kept, energy only lost, and the same ships whatever order they come in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "session/contact.h"
#include "session/soundmix.h"

namespace {

constexpr float kTop = kTopShipSpeed;
constexpr double kTouch = 2.0 * kShipContactRadius;

// A ship that has just flown one step: it left `from` at velocity (vx, vz).
ShipState flown(double x, double z, double vx, double vz) {
    ShipState s;
    s.velocity = {static_cast<float>(vx), 0, static_cast<float>(vz)};
    s.position = {static_cast<float>(x + vx), 0.5f, static_cast<float>(z + vz)};
    s.speed = static_cast<float>(std::sqrt(vx * vx + vz * vz));
    return s;
}

double flatDistance(const ShipState& a, const ShipState& b) {
    const double dx = static_cast<double>(a.position.x) - b.position.x;
    const double dz = static_cast<double>(a.position.z) - b.position.z;
    return std::sqrt(dx * dx + dz * dz);
}

std::vector<ShipState> resolve(std::vector<ShipState> ships, std::vector<float>* closing = nullptr) {
    std::vector<ShipState*> pointers;
    for (ShipState& s : ships) pointers.push_back(&s);
    std::vector<float> close(ships.size());
    resolveShipContacts(pointers.data(), close.data(), static_cast<int>(ships.size()));
    if (closing) *closing = close;
    return ships;
}

struct ContactCase {
    std::string name;
    std::vector<ShipState> ships;  // as the physics step left them
    bool touch;                    // some pair meets during the step
};

std::vector<ContactCase> contactCases() {
    const double gap = 3.0 * kShipScale;  // the grid's spacing
    return {
        // Head on at top speed: 0.035 closing a step against a 0.0096 touch,
        // so without a sweep they would end the step through each other.
        {"head-on at top speed", {flown(-0.01, 0, kTop, 0), flown(0.01, 0, -kTop, 0)}, true},
        {"head-on, a little off centre", {flown(-0.01, 0.003, kTop, 0), flown(0.01, -0.002, -kTop, 0)}, true},
        {"rear: fast into slow", {flown(0, 0.02, 0, -kTop), flown(0, 0.0, 0, -0.3 * kTop)}, true},
        {"side by side, drifting together",
         {flown(0.0, 0, 0.0004, -kTop), flown(0.0094, 0, -0.0004, -kTop)}, true},
        {"on the grid, at rest",
         {flown(-gap / 2, 0, 0, 0), flown(gap / 2, gap, 0, 0), flown(-gap / 2, 2 * gap, 0, 0),
          flown(gap / 2, 3 * gap, 0, 0)},
         false},
        {"three in a pile",
         {flown(0.0, 0.0, 0.004, -0.01), flown(0.003, 0.001, -0.002, -0.012), flown(0.001, 0.004, 0.0, -0.016)},
         true},
        {"three in a line, the last at top speed",
         {flown(0, 0.0, 0, -0.002), flown(0, 0.0097, 0, -0.002), flown(0, 0.03, 0, -kTop)}, true},
    };
}

TEST(ShipContact, NoOverlapMomentumKeptEnergyLostAnyOrder) {
    for (const ContactCase& c : contactCases()) {
        SCOPED_TRACE(c.name);
        std::vector<float> closing;
        const std::vector<ShipState> after = resolve(c.ships, &closing);
        double px = 0, pz = 0, qx = 0, qz = 0, e0 = 0, e1 = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            px += c.ships[i].velocity.x;
            pz += c.ships[i].velocity.z;
            qx += after[i].velocity.x;
            qz += after[i].velocity.z;
            e0 += c.ships[i].speed * static_cast<double>(c.ships[i].speed);
            e1 += after[i].velocity.x * static_cast<double>(after[i].velocity.x) +
                  after[i].velocity.z * static_cast<double>(after[i].velocity.z);
            EXPECT_EQ(after[i].position.y, c.ships[i].position.y) << "the pass keeps to the horizontal";
            for (size_t j = i + 1; j < after.size(); ++j)
                EXPECT_GE(flatDistance(after[i], after[j]), kTouch * 0.9999) << i << " and " << j;
        }
        EXPECT_NEAR(qx, px, 1e-8);
        EXPECT_NEAR(qz, pz, 1e-8);
        EXPECT_LE(e1, e0 * (1 + 1e-6));
        float strongest = 0;
        for (float f : closing) strongest = std::max(strongest, f);
        if (c.touch) {
            EXPECT_GT(strongest, 0.0f);
            EXPECT_LT(e1, e0);
        } else {
            EXPECT_EQ(strongest, 0.0f);
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(std::memcmp(&after[i], &c.ships[i], sizeof(ShipState)), 0) << "untouched ship moved";
        }
        // Every other order: reversed, and each rotation.
        const size_t n = c.ships.size();
        for (size_t shift = 0; shift < n; ++shift) {
            for (bool reversed : {false, true}) {
                std::vector<size_t> at(n);
                for (size_t k = 0; k < n; ++k) at[k] = reversed ? (n - 1 - (k + shift) % n) : (k + shift) % n;
                std::vector<ShipState> permuted(n);
                for (size_t k = 0; k < n; ++k) permuted[k] = c.ships[at[k]];
                std::vector<float> close2;
                const std::vector<ShipState> again = resolve(permuted, &close2);
                for (size_t k = 0; k < n; ++k) {
                    EXPECT_EQ(std::memcmp(&again[k], &after[at[k]], sizeof(ShipState)), 0)
                        << "ship " << at[k] << " in order shift " << shift << (reversed ? " reversed" : "");
                    EXPECT_EQ(close2[k], closing[at[k]]);
                }
            }
        }
    }
}

// Two ships that overlap without closing (set down in one another, or
// drifting apart) are pushed apart half each: the point between them stays,
// each moves the same way out, and they end just touching.
TEST(ShipContact, AnOverlapIsPushedApartHalfEach) {
    const struct {
        const char* name;
        ShipState a, b;
    } cases[] = {
        {"at rest along x", flown(-0.002, 0.0, 0, 0), flown(0.003, 0.0, 0, 0)},
        {"at rest on a slant", flown(0.001, 0.002, 0, 0), flown(0.004, 0.006, 0, 0)},
        {"drifting apart", flown(0.0, 0.0, -0.0002, 0), flown(0.0, 0.004, 0.0002, 0.0001)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ShipState> after = resolve({c.a, c.b});
        const double mx = (double(c.a.position.x) + c.b.position.x) / 2, mz = (double(c.a.position.z) + c.b.position.z) / 2;
        EXPECT_NEAR((double(after[0].position.x) + after[1].position.x) / 2, mx, 1e-7);
        EXPECT_NEAR((double(after[0].position.z) + after[1].position.z) / 2, mz, 1e-7);
        const double movedA = std::hypot(double(after[0].position.x) - c.a.position.x, double(after[0].position.z) - c.a.position.z);
        const double movedB = std::hypot(double(after[1].position.x) - c.b.position.x, double(after[1].position.z) - c.b.position.z);
        EXPECT_GT(movedA, 0.0);
        EXPECT_NEAR(movedA, movedB, 1e-7);
        EXPECT_NEAR(flatDistance(after[0], after[1]), kTouch, 1e-4);
    }
}

// Worked by hand: equal hulls head on at closing speed 2k along x part at
// half of it, k/2 each, and each keeps its side.
TEST(ShipContact, HeadOnAtTopSpeedBouncesBackAtHalfTheClosingSpeed) {
    const std::vector<ShipState> after = resolve({flown(-0.01, 0, kTop, 0), flown(0.01, 0, -kTop, 0)});
    EXPECT_NEAR(after[0].velocity.x, -kTop / 2, 1e-7);
    EXPECT_NEAR(after[1].velocity.x, kTop / 2, 1e-7);
    EXPECT_NEAR(after[0].velocity.z, 0.0, 1e-9);
    EXPECT_LT(after[0].position.x, after[1].position.x) << "passed through";
    EXPECT_FLOAT_EQ(after[0].speed, kTop / 2);
}

// No speed the game reaches lets one ship through another: head on, at every
// speed up to the top and a spread of offsets across the hull, from every
// starting distance within a step.
TEST(ShipContact, NoShipPassesThroughAnother) {
    int met = 0;
    for (int s = 1; s <= 10; ++s) {
        const double v = kTop * s / 10.0;
        for (int o = -9; o <= 9; ++o) {
            const double offset = kTouch * o / 10.0;
            for (int d = 0; d < 8; ++d) {
                const double apart = kTouch + 2 * v * d / 8.0 + 1e-4;
                const std::vector<ShipState> after =
                    resolve({flown(-apart / 2, 0, v, 0), flown(apart / 2, offset, -v, 0)});
                const double dx = static_cast<double>(after[1].position.x) - after[0].position.x;
                const double dz = static_cast<double>(after[1].position.z) - after[0].position.z;
                ASSERT_GE(std::sqrt(dx * dx + dz * dz), kTouch * 0.9999) << v << " " << offset << " " << apart;
                // Nearly in line, through would leave the second ship on the
                // first one's left, still closing; a glancing pair may slide past.
                const bool through = std::abs(o) <= 4 && dx < 0 && after[1].velocity.x < after[0].velocity.x;
                ASSERT_FALSE(through) << v << " " << offset << " " << apart;
                if (after[0].velocity.x != static_cast<float>(v)) ++met;
            }
        }
    }
    EXPECT_GT(met, 1000);
}

}  // namespace
