/*
 * Turns each network message into bytes and back. An encode function appends the type byte and
 * then the fields through a Writer, cutting counts and many of the values to what the other end
 * accepts; decodeMessage switches on the type byte and reads the same fields in the same order
 * through a Reader. The Reader keeps one failure flag that, once down, stays down, so a case can
 * read many fields and let the last line settle whether the message was good. Angles, speeds,
 * levels and object places travel rounded, through pack and unpack pairs that have to change
 * together. A change to the order, width or bound of a field in an encoder needs the same change
 * in its decode case.
 */
#include "net/protocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Little-endian writing; the reader checks every length and never reads past the end.
struct Writer {
    NetBytes out;
    // Only the low eight bits go out; callers cast signed values to uint8_t first, so -1 travels
    // as 255.
    void u8(uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
    // Low byte first: 0x1234 goes out as 34 12. Bits above the sixteenth are dropped.
    void u16(uint32_t v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void hash(const TrackHash& h) { out.insert(out.end(), h.begin(), h.end()); }
    // The bit pattern is copied, not converted, so the float arrives exactly as it was.
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void vec(const Vec3f& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    // One length byte, then the characters, with no terminator. A longer string is cut without a
    // sign of it, and most has to stay below 256 for the length to fit its byte.
    void str(const std::string& s, size_t most) {
        const size_t n = std::min(s.size(), most);
        u8(static_cast<uint32_t>(n));
        out.insert(out.end(), s.begin(), s.begin() + static_cast<long>(n));
    }
};

// A cursor over bytes owned by the caller: p and left move together. After the first failure ok
// stays false and the plain integer reads give 0, so no caller has to test between fields, but a
// value read is worth nothing until ok or done() has been looked at.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool ok = true;
    bool need(size_t n) {
        if (!ok || left < n) ok = false;
        return ok;
    }
    uint32_t u8() {
        if (!need(1)) return 0;
        --left;
        return *p++;
    }
    // The low byte is read in a statement of its own: within one expression the order of the two
    // reads would not be fixed.
    uint32_t u16() {
        const uint32_t lo = u8();
        return lo | (u8() << 8);
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | (u16() << 16);
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    // Taken whole or not at all: with too few bytes left the hash comes back as zeros and ok is
    // false.
    TrackHash hash() {
        TrackHash h = {};
        if (!need(h.size())) return h;
        std::memcpy(h.data(), p, h.size());
        p += h.size();
        left -= h.size();
        return h;
    }
    // Floats on the wire are finite: a NaN or an infinity makes the message bad.
    float f32() {
        // Copied back through memcpy as Writer::f32 sent it. Any earlier failure also gives 0, so
        // a NaN never leaves this method.
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        if (!std::isfinite(v)) ok = false;
        return ok ? v : 0.0f;
    }
    Vec3f vec() {
        Vec3f v;
        v.x = f32();
        v.y = f32();
        v.z = f32();
        return v;
    }
    // Only 0 and 1 are taken: a 2 is a bad message, not another way to say true.
    bool flag() {
        const uint32_t v = u8();
        if (v > 1) ok = false;
        return v == 1;
    }
    // The length is held against both the field's limit and the bytes left before anything is
    // copied; either one failing gives an empty string and a bad message.
    std::string str(size_t most) {
        const size_t n = u8();
        if (n > most || !need(n)) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
    // Bytes left over are as bad as bytes missing, so a message has to be exactly as long as its
    // fields.
    bool done() const { return ok && left == 0; }
    // A field outside what the game can reach makes the message bad.
    template <typename T>
    T within(T v, T lo, T hi) {
        // Written as "not inside" so that a NaN would fail as well. The value is returned even
        // when it is out of range: nothing may use it as an index before ok is checked.
        if (!(v >= lo && v <= hi)) ok = false;
        return v;
    }
    float f32(float lo, float hi) { return within(f32(), lo, hi); }
    int32_t i32(int32_t lo, int32_t hi) { return within(i32(), lo, hi); }
    Vec3f vec(float reach) {
        Vec3f v;
        v.x = f32(-reach, reach);
        v.y = f32(-reach, reach);
        v.z = f32(-reach, reach);
        return v;
    }
};

// Angles travel as a sixteenth of a degree, wrapped: exact enough to draw.
int16_t packAngle(float degrees) {
    // fmod keeps the sign, so d lies between -360 and 360 and one turn either way brings it into
    // -180 up to, not including, 180. 270 becomes -90 and travels as -1440; 179.99 becomes
    // 2879.84, rounds to 2880 and is sent as -2880.
    double d = std::fmod(static_cast<double>(degrees), 360.0);
    if (d >= 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    long v = std::lround(d * 16.0);
    // Just under a half turn rounds up to it: that is the half turn the other way.
    if (v >= 180 * 16) v -= 360 * 16;
    return static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
}
// A packed angle is within a half turn either way; anything else was not written by packAngle.
constexpr int kHalfTurnPacked = 180 * 16;
// The cast to int16_t brings the sign back: 0xFA60 is -1440, which is -90 degrees. Accepted values
// run from -2880 to 2879, the range packAngle produces.
float unpackAngle(Reader& r) {
    const int16_t v = static_cast<int16_t>(r.u16());
    if (v < -kHalfTurnPacked || v >= kHalfTurnPacked) r.ok = false;
    return static_cast<float>(v / 16.0);
}
// Velocities in world units a step, to a millionth.
int16_t packSpeed(float v) {
    // 0.0125 goes as 12500. Sixteen bits end at about 0.0328 either way, and a faster axis is held
    // at that end, not wrapped to the other sign.
    const long q = std::lround(static_cast<double>(v) * 1e6);
    return static_cast<int16_t>(std::clamp(q, -32768L, 32767L));
}
// The cast to int16_t restores the sign that the unsigned read lost.
float unpackSpeed(uint32_t bits) { return static_cast<float>(static_cast<int16_t>(bits) / 1e6); }
// Clamped to 0 to 1 and spread over 255 steps: 0.5 gives 127.5, which rounds up to 128 and reads
// back as about 0.502.
uint8_t packUnit(float v) { return static_cast<uint8_t>(std::lround(std::clamp(static_cast<double>(v), 0.0, 1.0) * 255.0)); }
// 0 and 255 read back as exactly 0 and 1, and a byte unpacked and packed again is the same byte.
float unpackUnit(uint32_t b) { return static_cast<float>(b / 255.0); }

// The receiver's own ship, in full floats, unlike the rounded pose writeShipPose sends for each
// racer. The two loops must list the fields in the order readShip takes them: every one is four
// bytes wide, so a swap would not show in the message's length.
void writeShip(Writer& w, const ShipState& s) {
    w.vec(s.position);
    w.vec(s.velocity);
    for (float f : {s.pitch, s.heading, s.roll, s.rollLag}) w.f32(f);
    w.i32(s.currentNode);
    w.i32(s.previousNearest);
    for (float f : {s.thrust1, s.thrust2, s.brake, s.steerLeft, s.steerRight, s.halfSteerLeft, s.halfSteerRight,
                    s.thrustFraction, s.trackAlignment, s.enginePower, s.speed, s.hoverHeight})
        w.f32(f);
}
// Reports nothing itself: a field out of bounds lowers r.ok, and s may already hold the bad value
// by then.
void readShip(Reader& r, ShipState& s) {
    s.position = r.vec(kNetWorldReach);
    s.velocity = r.vec(kNetMostSpeed);
    for (float* f : {&s.pitch, &s.heading, &s.roll, &s.rollLag}) *f = r.f32(-kNetMostAngle, kNetMostAngle);
    // Node numbers index tables: out of range is a bad message, not a bad index later.
    s.currentNode = r.i32(0, kNodeSlots - 1);
    s.previousNearest = r.i32(0, kNodeSlots - 1);
    // The control levels ease towards what the axes (0 to 1) ask, never past it.
    s.thrust1 = r.f32(0.0f, 20.0f);
    s.thrust2 = r.f32(0.0f, 20.0f);
    s.brake = r.f32(0.0f, 45.0f);
    // Left levels run from zero down and right ones from zero up, so a level with the wrong sign
    // is refused too.
    s.steerLeft = r.f32(-60.0f, 0.0f);
    s.steerRight = r.f32(0.0f, 60.0f);
    s.halfSteerLeft = r.f32(-30.0f, 0.0f);
    s.halfSteerRight = r.f32(0.0f, 30.0f);
    s.thrustFraction = r.f32(0.0f, 1.0f);
    s.trackAlignment = r.f32(-1.0001f, 1.0001f);  // a cosine, worked in double
    s.enginePower = r.f32(0.0f, kNetMostEnginePower);
    // Twice the bound on one axis: three axes all at kNetMostSpeed make a length of about 1.73
    // times it.
    s.speed = r.f32(0.0f, 2.0f * kNetMostSpeed);
    s.hoverHeight = r.f32(0.0f, kNetMostHover);
}

// A racer's pose takes 31 bytes: the id, 12 for the place in full floats, 6 for the velocity, 6
// for the angles, 3 levels, the lap count, the place in the race and the flags.
void writeShipPose(Writer& w, const NetShipPose& p) {
    w.u8(p.id);
    w.vec(p.position);
    for (float v : {p.velocity.x, p.velocity.y, p.velocity.z}) w.u16(static_cast<uint16_t>(packSpeed(v)));
    for (float a : {p.pitch, p.heading, p.roll}) w.u16(static_cast<uint16_t>(packAngle(a)));
    // A single byte for 0 to 1: engine power above 1 arrives as 1 here, while writeShip sends it
    // whole.
    w.u8(packUnit(p.enginePower));
    w.u8(packUnit(p.thrustFraction));
    w.u8(packUnit(p.fade));
    w.u8(p.lapCount);
    w.u8(p.place);
    w.u8((p.gone ? 1u : 0u) | (p.done ? 2u : 0u));
}
void readShipPose(Reader& r, NetShipPose& p) {
    p.id = static_cast<uint8_t>(r.u8());
    if (p.id >= kMaxRacers) r.ok = false;
    p.position = r.vec(kNetWorldReach);
    // Every 16-bit value is a speed packSpeed can write, so no range test follows; the angles
    // below have one because they use only part of the range.
    p.velocity.x = unpackSpeed(r.u16());
    p.velocity.y = unpackSpeed(r.u16());
    p.velocity.z = unpackSpeed(r.u16());
    p.pitch = unpackAngle(r);
    p.heading = unpackAngle(r);
    p.roll = unpackAngle(r);
    p.enginePower = unpackUnit(r.u8());
    p.thrustFraction = unpackUnit(r.u8());
    p.fade = unpackUnit(r.u8());
    p.lapCount = static_cast<uint8_t>(r.u8());
    // Zero is let through as well as 1 to kMaxRacers.
    p.place = static_cast<uint8_t>(r.within<uint32_t>(r.u8(), 0, kMaxRacers));
    const uint32_t flags = r.u8();
    // Two flags are defined, so a value above 3 has a bit set that writeShipPose never sets.
    if (flags > 3) r.ok = false;
    p.gone = flags & 1;
    p.done = flags & 2;
}

// A racer's combat state as its own game needs it: the shield in hundredths,
// what it carries, the hit timers in 20 ms steps (none is longer than a
// knock-out) and the low bytes of the counts its sounds follow.
constexpr uint32_t kNetMostCombatSteps = kKnockOutMs / 20;

// A small place travels as an offset from a point, in steps of 1/units. Far
// from the origin a float cannot hold every step, so two offsets could read
// back as one place: the writer sends the one that reads back to itself, and
// the reader takes no other, so each place has one packet.
long wireOffset(double from, float to, double units, long most) {
    // The loop turns the offset into a float and back until it gives itself again, four tries at
    // most. With from 0, to 1.5 and 100 units the offset is 150, which reads back as 150, and the
    // first pass ends it.
    long off = std::clamp(std::lround((double(to) - from) * units), -most, most);
    for (int k = 0; k < 4; ++k) {
        const float back = static_cast<float>(from + off / units);
        const long again = std::clamp(std::lround((double(back) - from) * units), -most, most);
        if (again == off) break;
        off = again;
    }
    return off;
}
// Added in double and rounded to float once, just as wireOffset tries it; if the two differed, the
// reader would refuse offsets the writer had settled on.
float fromWireOffset(double from, long off, double units) { return static_cast<float>(from + off / units); }
// True when the offset survives being read and packed again. From 200, at 100000 steps a unit,
// floats lie about 0.0000153 apart: 1 reads back as 200.0000153, which packs as 2, so 1 is refused
// and 2 is taken.
bool wireOffsetCanonical(double from, long off, double units, long most) {
    return std::clamp(std::lround((double(fromWireOffset(from, off, units)) - from) * units), -most, most) == off;
}
// An object's place from the anchor, in the wire's steps, before any bound.
constexpr long kFarPlaceOffset = 1L << 30;
// Objects further than this from the anchor are not sent; the reader takes no further.
constexpr long kMostPlaceOffset = static_cast<long>(kNetObjectReach * kNetObjectUnits);
// Bounded far beyond what is sent, so a distant object shows as distant in nearAnchor instead of
// being squeezed onto the edge of the reach.
long placeOffset(double from, float to) { return wireOffset(from, to, kNetObjectUnits, kFarPlaceOffset); }
// Near is judged on the offsets the wire would hold, so a place read back is near again.
bool nearAnchor(const Vec3f& anchor, const Vec3f& p) {
    // Judged axis by axis, so the reach is a box and not a ball. Objects that pass are then cast
    // to int16_t in encodeSnapshot, so kMostPlaceOffset has to fit sixteen bits.
    return std::labs(placeOffset(anchor.x, p.x)) <= kMostPlaceOffset &&
           std::labs(placeOffset(anchor.y, p.y)) <= kMostPlaceOffset &&
           std::labs(placeOffset(anchor.z, p.z)) <= kMostPlaceOffset;
}

// Values are clamped to the very bounds readCombat checks: a figure outside them is sent as the
// nearest allowed one and does not cost the receiver the whole snapshot.
void writeCombat(Writer& w, const RacerCombat& c) {
    w.u16(static_cast<uint32_t>(std::lround(std::clamp(static_cast<double>(c.energy), 0.0, double(kFullEnergy)) * 100.0)));
    w.u8(static_cast<uint32_t>(std::clamp(c.rockets, 0, kCarryMax)));
    w.u8(static_cast<uint32_t>(std::clamp(c.mines, 0, kCarryMax)));
    // Rounded up: a timer still running stays so.
    for (int32_t t : {c.immuneMs, c.wobbleMs, c.knockedOutMs, c.flashMs})
        w.u8(std::min<uint32_t>(static_cast<uint32_t>(std::max(t, 0) + 19) / 20, kNetMostCombatSteps));
    // 300 goes as 44: the receiver can see that a count has moved, but not how high it stands.
    for (int32_t f : {c.pickups, c.rocketsFired, c.minesDropped}) w.u8(static_cast<uint32_t>(f) & 0xFF);
}
void readCombat(Reader& r, RacerCombat& c) {
    // The bound is in the wire's hundredths, before the division, so it is compared as whole
    // numbers.
    c.energy = static_cast<float>(r.within<uint32_t>(r.u16(), 0, uint32_t(kFullEnergy) * 100u) / 100.0);
    c.rockets = static_cast<int32_t>(r.within<uint32_t>(r.u8(), 0, kCarryMax));
    c.mines = static_cast<int32_t>(r.within<uint32_t>(r.u8(), 0, kCarryMax));
    // Timers come back as multiples of 20: 1 ms was sent as one step and returns as 20, while 0
    // stays 0.
    for (int32_t* t : {&c.immuneMs, &c.wobbleMs, &c.knockedOutMs, &c.flashMs})
        *t = static_cast<int32_t>(r.within<uint32_t>(r.u8(), 0, kNetMostCombatSteps)) * 20;
    for (int32_t* f : {&c.pickups, &c.rocketsFired, &c.minesDropped}) *f = static_cast<int32_t>(r.u8());
}

// For messages that are only their type byte; decodeMessage refuses one with anything after it.
NetBytes just(NetMessageType t) {
    Writer w;
    w.u8(static_cast<uint8_t>(t));
    return w.out;
}

// Printable ASCII only, space included, so no line break or control character gets into a name
// that is shown or printed. An empty name passes.
bool validName(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

}  // namespace

// The recover flag has no place in ShipControls: a caller that needs it reads it from the
// NetControls itself.
ShipControls controlsFromNet(const NetControls& c) {
    ShipControls s;
    for (int a = 0; a < kShipControlAxes; ++a) s.axis[a] = unpackUnit(c.axis[a]);
    s.fire = c.fire ? 1.0f : 0.0f;
    s.mine = c.mine ? 1.0f : 0.0f;
    return s;
}

NetControls netFromControls(const ShipControls& c, bool recover) {
    NetControls n;
    for (int a = 0; a < kShipControlAxes; ++a) n.axis[a] = packUnit(c.axis[a]);
    n.recover = recover;
    // As the race reads them: a press is over half way.
    n.fire = c.fire > 0.5f;
    n.mine = c.mine > 0.5f;
    return n;
}

// True when two fifths of the step count passes a whole number: steps 3, 5, 8 and 10, so two in
// every five with gaps of two and three by turns. Step 0 is due as well, because step - 1 wraps
// round to the largest number.
bool snapshotDue(uint32_t step) { return (step * 2u) / 5u != ((step - 1u) * 2u) / 5u; }

// Magic and version stand first, at fixed places, because helloVersion reads them without knowing
// the rest.
NetBytes encodeHello(const HelloMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::Hello));
    w.u32(m.magic);
    w.u16(m.version);
    // A name may be twice as long here as in the messages that carry it back; a longer one is cut.
    w.str(m.pilot, kPilotNameMax * 2);
    return w.out;
}

// The numbers go out unchecked, but decodeMessage refuses the whole message for zero laps, too
// many players or a name with unprintable characters, so the caller has to fill them in range.
NetBytes encodeWelcome(const WelcomeMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::Welcome));
    w.u16(m.version);
    w.u8(m.pilotId);
    w.hash(m.trackHash);
    w.str(m.trackName, kNetTrackNameMax);
    w.u8(m.laps);
    w.u8(m.rivals);
    w.u8(m.maxPlayers);
    w.str(m.pilot, kPilotNameMax);
    return w.out;
}

NetBytes encodeRefused(const RefusedMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::Refused));
    w.u8(static_cast<uint8_t>(m.reason));
    w.u16(m.serverVersion);
    return w.out;
}

NetBytes encodeLobby(const LobbyMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::Lobby));
    w.u8(static_cast<uint8_t>(m.phase));
    w.u8(m.hostId);
    // Worked out once for both the count byte and the loop, so the two cannot disagree; pilots
    // past the limit are left out.
    const size_t n = std::min<size_t>(m.pilots.size(), kMostNetPlayers);
    w.u8(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const LobbyPilot& p = m.pilots[i];
        w.u8(p.id);
        // Bit 0 is the host and bit 1 is racing: a host who is racing sends 3.
        w.u8((p.host ? 1u : 0u) | (p.racing ? 2u : 0u));
        w.str(p.name, kPilotNameMax);
    }
    return w.out;
}

NetBytes encodeStartAsk() { return just(NetMessageType::StartAsk); }
NetBytes encodeTrackAsk() { return just(NetMessageType::TrackAsk); }
NetBytes encodeAlive() { return just(NetMessageType::Alive); }

NetBytes encodeTrackData(const TrackDataMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::TrackData));
    w.hash(m.hash);
    // The same n is written as the length and used for the copy. The length takes four bytes,
    // since a track is not held to the 255 of a string.
    const size_t n = std::min<size_t>(m.bytes.size(), kMostTrackBytes);
    w.u32(static_cast<uint32_t>(n));
    w.out.insert(w.out.end(), m.bytes.begin(), m.bytes.begin() + static_cast<long>(n));
    return w.out;
}

NetBytes encodeRaceStart(const RaceStartMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::RaceStart));
    w.u32(m.startStep);
    w.u8(m.laps);
    w.u8(m.countdown ? 1 : 0);
    w.u8(m.recovery ? 1 : 0);
    w.u8(m.weapons);
    w.u32(m.seed);
    // -1 is allowed and travels as 255; the decoder's cast to int8_t makes it -1 again.
    w.u8(static_cast<uint8_t>(m.yourRacer));
    // An empty list can be encoded, but the decoder wants at least one racer.
    const size_t n = std::min<size_t>(m.racers.size(), kMaxRacers);
    w.u8(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        w.u8(m.racers[i].pilotId);
        w.u8(m.racers[i].livery);
        w.str(m.racers[i].name, kPilotNameMax);
    }
    return w.out;
}

NetBytes encodeInput(const InputMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::Input));
    w.u32(m.clientTime);
    w.u32(m.newestStep);
    // At least one step is sent whatever count says, because the decoder refuses a packet with
    // none.
    const int n = std::clamp<int>(m.count, 1, kInputsPerPacket);
    w.u8(static_cast<uint32_t>(n));
    // Held keys repeat from step to step: a step like the one after it is one bit.
    uint32_t same = 0, recover = 0, fire = 0, mine = 0;
    for (int k = 0; k < n; ++k) {
        // Step k is compared with k - 1, the one written before it. For axes A, A, B only bit 1 is
        // set, so same is 2 and the bytes of steps 0 and 2 follow. The buttons are not part of the
        // comparison, as they have masks of their own.
        if (k > 0 && std::memcmp(m.controls[k].axis, m.controls[k - 1].axis, kShipControlAxes) == 0) same |= 1u << k;
        if (m.controls[k].recover) recover |= 1u << k;
        if (m.controls[k].fire) fire |= 1u << k;
        if (m.controls[k].mine) mine |= 1u << k;
    }
    // The masks go before the axes because same tells the decoder which steps have axis bytes at
    // all. Each is one byte, so kInputsPerPacket cannot grow past 8 without widening them.
    w.u8(same);
    w.u8(recover);
    w.u8(fire);
    w.u8(mine);
    for (int k = 0; k < n; ++k)
        if (!(same & (1u << k)))
            for (uint8_t a : m.controls[k].axis) w.u8(a);
    return w.out;
}

// Three parts of varying length follow the fixed head: the own ship, the combat state with the
// objects around it, and a pose for each racer. The flags in the head say whether the first two
// are there.
NetBytes encodeSnapshot(const SnapshotMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::Snapshot));
    w.u32(m.step);
    w.u32(m.echoTime);
    w.u16(m.heldMs);
    w.u8(m.lateSteps);
    w.u8(static_cast<uint8_t>(m.yourRacer));
    w.u8((m.finished ? 1u : 0u) | (m.over ? 2u : 0u) | (m.recentContact ? 4u : 0u) | (m.hasOwn ? 8u : 0u) |
         (m.hasCombat ? 16u : 0u));
    w.u8(m.finishPlace);
    w.i32(m.lapStartMs);
    w.i32(m.bestLapMs);
    w.i32(m.lapTotalMs);
    w.i32(m.gapAheadMs);
    w.i32(m.gapBehindMs);
    if (m.hasOwn) {
        const OwnShipState& o = m.own;
        writeShip(w, o.ship);
        // Held to kProbeSlots for the count and the loop alike, so a larger probeCount does not
        // read past hitHeight.
        const int probes = std::min<int>(o.probeCount, kProbeSlots);
        w.u8(static_cast<uint32_t>(probes));
        for (int k = 0; k < probes; ++k) w.f32(o.hitHeight[k]);
        w.u8(static_cast<uint8_t>(o.recovery));
        w.i32(o.recoveryMs);
        w.i32(o.offRoadMs);
        w.i32(o.stuckMs);
        w.f32(o.fade);
    }
    if (m.hasCombat) {
        writeCombat(w, m.ownCombat);
        // Bits above the last pad are dropped, since the decoder refuses a mask that has any of
        // them.
        w.u16(m.darkPads & ((1u << kPadCount) - 1u));
        // The objects' places are written from the receiver's own ship, or from a point given.
        const Vec3f anchor = m.hasOwn ? m.own.ship.position : m.anchor;
        // Sent only without an own ship. With one, the receiver already has the position in exact
        // floats, and both ends measure from the same point.
        if (!m.hasOwn) w.vec(anchor);
        auto near = [&](const Vec3f& p) { return nearAnchor(anchor, p); };
        auto place = [&](const Vec3f& p) {
            const double from[3] = {anchor.x, anchor.y, anchor.z};
            const float to[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a)
                w.u16(static_cast<uint16_t>(static_cast<int16_t>(placeOffset(from[a], to[a]))));
        };
        int rockets = 0;
        // Counted first because the number goes ahead of the rows. Both loops use the same limit
        // and the same near test; if they differed, the receiver would take one object's bytes for
        // the next field. Mines and bursts are done the same way.
        for (int k = 0; k < std::min<int>(m.rocketCount, kRocketSlots); ++k) rockets += near(m.rockets[k].position);
        w.u8(static_cast<uint32_t>(rockets));
        for (int k = 0; k < std::min<int>(m.rocketCount, kRocketSlots); ++k) {
            const NetRocket& r = m.rockets[k];
            if (!near(r.position)) continue;
            w.u8(r.owner);
            place(r.position);
            // Where it was a step ago, to a hundred-thousandth of a unit.
            const long most = static_cast<long>(kNetMostRocketStep * 1e5);
            const float at[3] = {r.position.x, r.position.y, r.position.z};
            const float was[3] = {r.before.x, r.before.y, r.before.z};
            // The sign is turned so that the step's motion is sent: a rocket that moved 0.1
            // forward along an axis sends 10000 if the bound allows it, and the decoder turns the
            // sign back.
            for (int a = 0; a < 3; ++a)
                w.u16(static_cast<uint16_t>(static_cast<int16_t>(-wireOffset(at[a], was[a], 1e5, most))));
        }
        int mines = 0;
        for (int k = 0; k < std::min<int>(m.mineCount, kMineSlots); ++k) mines += near(m.mines[k].position);
        w.u8(static_cast<uint32_t>(mines));
        for (int k = 0; k < std::min<int>(m.mineCount, kMineSlots); ++k) {
            if (!near(m.mines[k].position)) continue;
            // The owner takes the low seven bits and armed the top one: an armed mine of racer 3
            // is 0x83.
            w.u8(m.mines[k].owner | (m.mines[k].armed ? 0x80u : 0u));
            place(m.mines[k].position);
        }
        int bursts = 0;
        for (int k = 0; k < std::min<int>(m.burstCount, kBurstSlots); ++k) bursts += near(m.bursts[k].position);
        w.u8(static_cast<uint32_t>(bursts));
        for (int k = 0; k < std::min<int>(m.burstCount, kBurstSlots); ++k) {
            const NetBurst& b = m.bursts[k];
            if (!near(b.position)) continue;
            w.u8(b.kind);
            // An older burst is sent at the greatest age the decoder takes.
            w.u16(std::min(b.ageMs, kNetMostBurstMs));
            // The top bit is cleared, so a serial also fits a signed 32-bit number; the decoder
            // refuses one with that bit set.
            w.u32(b.serial & 0x7FFFFFFFu);
            place(b.position);
        }
    }
    // The poses come last, and their count is also what the decoder holds yourRacer against.
    const int n = std::min<int>(m.racerCount, kMaxRacers);
    w.u8(static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) writeShipPose(w, m.racers[i]);
    return w.out;
}

NetBytes encodeLapDone(const LapDoneMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::LapDone));
    w.u8(m.racer);
    w.u8(m.lapCount);
    w.i32(m.lapMs);
    return w.out;
}

NetBytes encodeFinished(const FinishedMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::Finished));
    w.u8(m.racer);
    w.u8(m.place);
    w.i32(m.totalMs);
    return w.out;
}

NetBytes encodeResults(const ResultsMsg& m) {
    Writer w;
    w.u8(static_cast<uint8_t>(NetMessageType::Results));
    const size_t n = std::min<size_t>(m.rows.size(), kMaxRacers);
    w.u8(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const NetResultRow& r = m.rows[i];
        w.u8(r.place);
        w.u8(r.racer);
        w.str(r.name, kPilotNameMax);
        w.i32(r.totalMs);
        w.i32(r.bestLapMs);
        w.i32(r.gapMs);
        w.u8(r.lapsDown);
        w.u8(r.completed ? 1 : 0);
        // Figures above the limit are sent as the limit, so one large count does not make the
        // whole table unreadable.
        for (uint16_t f : r.combat) w.u16(std::min(f, kNetMostCombatFigure));
    }
    return w.out;
}

// Gets the version even when the rest of the Hello is laid out in a way decodeMessage would
// refuse. Seven bytes are the type, four of magic and two of version. 0 means that this is not a
// Hello, so 0 cannot serve as a version number.
uint16_t helloVersion(const uint8_t* data, size_t size) {
    if (!data || size < 7 || data[0] != static_cast<uint8_t>(NetMessageType::Hello)) return 0;
    Reader r{data + 1, size - 1};
    if (r.u32() != kNetMagic) return 0;
    return static_cast<uint16_t>(r.u16());
}

// True only for a complete message with every field in bounds. On false, out may be half filled,
// type included, and must not be used. On true, only the member that belongs to out.type has been
// written; the others keep what they held before.
bool decodeMessage(const uint8_t* data, size_t size, NetMessage& out) {
    if (!data || size == 0) return false;
    Reader r{data + 1, size - 1};
    const uint8_t type = data[0];
    out.type = static_cast<NetMessageType>(type);
    switch (out.type) {
    case NetMessageType::Hello: {
        HelloMsg& m = out.hello;
        m.magic = r.u32();
        // Passed on without a check: whether the two versions fit together is for the caller to
        // decide.
        m.version = static_cast<uint16_t>(r.u16());
        m.pilot = r.str(kPilotNameMax * 2);
        if (m.magic != kNetMagic || !validName(m.pilot)) return false;
        break;
    }
    case NetMessageType::Welcome: {
        WelcomeMsg& m = out.welcome;
        m.version = static_cast<uint16_t>(r.u16());
        m.pilotId = static_cast<uint8_t>(r.within<uint32_t>(r.u8(), 1, kNetMostPilotId));
        m.trackHash = r.hash();
        m.trackName = r.str(kNetTrackNameMax);
        m.laps = static_cast<uint8_t>(r.u8());
        m.rivals = static_cast<uint8_t>(r.u8());
        m.maxPlayers = static_cast<uint8_t>(r.u8());
        m.pilot = r.str(kPilotNameMax);
        // A failed read gives 0, so a message cut short before the laps already ends here. Rivals
        // stay below kMaxRacers, which leaves a place for at least one player.
        if (m.laps < 1 || m.laps > kNetMostLaps || m.rivals >= kMaxRacers || m.maxPlayers < 1 ||
            m.maxPlayers > kMostNetPlayers || !validName(m.trackName) || !validName(m.pilot))
            return false;
        break;
    }
    case NetMessageType::Refused: {
        const uint32_t reason = r.u8();
        out.refused.reason = static_cast<RefuseReason>(reason);
        out.refused.serverVersion = static_cast<uint16_t>(r.u16());
        // Reasons run from 1 to 5, so 0 is refused, including the 0 that a missing byte gives.
        if (reason < 1 || reason > 5) return false;
        break;
    }
    case NetMessageType::Lobby: {
        LobbyMsg& m = out.lobby;
        const uint32_t phase = r.u8();
        m.phase = static_cast<ServerPhase>(phase);
        // 0 is accepted for the host, although a pilot's own id starts at 1.
        m.hostId = static_cast<uint8_t>(r.within<uint32_t>(r.u8(), 0, kNetMostPilotId));
        const uint32_t n = r.u8();
        // The count is checked before the resize, so the list never grows past kMostNetPlayers.
        if (phase > 2 || n > kMostNetPlayers) return false;
        m.pilots.resize(n);
        for (LobbyPilot& p : m.pilots) {
            p.id = static_cast<uint8_t>(r.within<uint32_t>(r.u8(), 1, kNetMostPilotId));
            const uint32_t flags = r.u8();
            if (flags > 3) return false;
            p.host = flags & 1;
            p.racing = flags & 2;
            p.name = r.str(kPilotNameMax);
            if (!validName(p.name)) return false;
        }
        break;
    }
    case NetMessageType::StartAsk:
    case NetMessageType::TrackAsk:
    case NetMessageType::Alive:
        // These have no fields: the test at the end refuses them if any byte follows the type.
        break;
    case NetMessageType::TrackData: {
        out.trackData.hash = r.hash();
        const uint32_t n = r.u32();
        // The bytes are copied straight from p, past the Reader's own methods, so need() has to be
        // asked first and p and left moved on by hand afterwards. The hash is handed on as sent
        // and is not compared with the bytes here.
        if (n > kMostTrackBytes || !r.need(n)) return false;
        out.trackData.bytes.assign(reinterpret_cast<const char*>(r.p), n);
        r.p += n;
        r.left -= n;
        break;
    }
    case NetMessageType::RaceStart: {
        RaceStartMsg& m = out.raceStart;
        m.startStep = r.u32();
        m.laps = static_cast<uint8_t>(r.u8());
        m.countdown = r.flag();
        m.recovery = r.flag();
        m.weapons = static_cast<uint8_t>(r.within<uint32_t>(r.u8(), kWeaponsNone, kWeaponsMines));
        m.seed = r.u32();
        m.yourRacer = static_cast<int8_t>(r.u8());
        const uint32_t n = r.u8();
        // yourRacer may be -1 or a place in the list that follows; the test has to wait for n.
        if (n < 1 || n > kMaxRacers || m.laps < 1 || m.laps > kNetMostLaps || m.yourRacer < -1 ||
            m.yourRacer >= static_cast<int>(n))
            return false;
        m.racers.resize(n);
        for (NetRacerInfo& i : m.racers) {
            i.pilotId = static_cast<uint8_t>(r.u8());
            // Either a player's id, from 1 up, or the single number that marks a rival.
            if ((i.pilotId < 1 || i.pilotId > kNetMostPilotId) && i.pilotId != kNetRivalPilotId) return false;
            i.livery = static_cast<uint8_t>(r.u8());
            i.name = r.str(kPilotNameMax);
            if (i.livery >= kLiveryCount || !validName(i.name)) return false;
        }
        break;
    }
    case NetMessageType::Input: {
        InputMsg& m = out.input;
        m.clientTime = r.u32();
        m.newestStep = r.u32();
        m.count = static_cast<uint8_t>(r.u8());
        // Checked before anything else because count sets the shifts below and how far into
        // controls the loop writes.
        if (m.count < 1 || m.count > kInputsPerPacket) return false;
        // Declarations in one statement are carried out from left to right, so the four reads
        // follow the encoder's order.
        const uint32_t same = r.u8(), recover = r.u8(), fire = r.u8(), mine = r.u8();
        // With a count of 3 these are all bits but the lowest three; a mask that touches them
        // speaks of a step that was not sent.
        const uint32_t unused = ~((1u << m.count) - 1u);
        // Bit 0 of same has to be clear: step 0 has no step before it, and the copy below would
        // reach for index -1.
        if ((same & 1u) || (same & unused) || (recover & unused) || (fire & unused) || (mine & unused)) return false;
        for (int k = 0; k < m.count; ++k) {
            NetControls& c = m.controls[k];
            if (same & (1u << k)) {
                // Step k - 1 is already filled, because the loop goes upwards; a run of repeats
                // passes the same axes along.
                std::memcpy(c.axis, m.controls[k - 1].axis, kShipControlAxes);
            } else {
                for (uint8_t& a : c.axis) a = static_cast<uint8_t>(r.u8());
                // One way to write a step: a repeat written out in full is not the encoder's.
                if (k > 0 && std::memcmp(c.axis, m.controls[k - 1].axis, kShipControlAxes) == 0) return false;
            }
            c.recover = recover & (1u << k);
            c.fire = fire & (1u << k);
            c.mine = mine & (1u << k);
        }
        break;
    }
    case NetMessageType::Snapshot: {
        SnapshotMsg& m = out.snapshot;
        m.step = r.u32();
        m.echoTime = r.u32();
        m.heldMs = static_cast<uint16_t>(r.u16());
        m.lateSteps = static_cast<uint8_t>(r.u8());
        m.yourRacer = static_cast<int8_t>(r.u8());
        const uint32_t flags = r.u8();
        // Five flags are defined, worth 31 together.
        if (flags > 31) return false;
        m.finished = flags & 1;
        m.over = flags & 2;
        m.recentContact = flags & 4;
        m.hasOwn = flags & 8;
        m.hasCombat = flags & 16;
        m.finishPlace = static_cast<uint8_t>(r.within<uint32_t>(r.u8(), 0, kMaxRacers));
        m.lapStartMs = r.i32(0, kNetMostRaceMs);
        m.bestLapMs = r.i32(0, kNetMostRaceMs);
        m.lapTotalMs = r.i32(0, kNetMostRaceMs);
        // The two gaps may be -1, while the times above start at 0.
        m.gapAheadMs = r.i32(-1, kNetMostRaceMs);
        m.gapBehindMs = r.i32(-1, kNetMostRaceMs);
        // Without its flag this part is skipped and m.own keeps its earlier contents, so hasOwn
        // has to be asked before own is used. The same goes for hasCombat and the combat fields.
        if (m.hasOwn) {
            OwnShipState& o = m.own;
            readShip(r, o.ship);
            o.probeCount = static_cast<uint8_t>(r.u8());
            // Must come before the loop, which writes into hitHeight by this count.
            if (o.probeCount > kProbeSlots) return false;
            for (int k = 0; k < o.probeCount; ++k) o.hitHeight[k] = r.f32(-kNetWorldReach, kNetWorldReach);
            const uint32_t phase = r.u8();
            if (phase > 2) return false;
            o.recovery = static_cast<RecoveryPhase>(phase);
            o.recoveryMs = r.i32(0, kNetMostRaceMs);
            o.offRoadMs = r.i32(0, kNetMostRaceMs);
            o.stuckMs = r.i32(0, kNetMostRaceMs);
            o.fade = r.f32(0.0f, 1.0f);
        }
        if (m.hasCombat) {
            readCombat(r, m.ownCombat);
            m.darkPads = static_cast<uint16_t>(r.within<uint32_t>(r.u16(), 0, (1u << kPadCount) - 1u));
            // The same choice of point as in encodeSnapshot; from any other the offsets would
            // place every object wrongly.
            m.anchor = m.hasOwn ? m.own.ship.position : r.vec(kNetWorldReach);
            auto place = [&]() {
                const double from[3] = {m.anchor.x, m.anchor.y, m.anchor.z};
                float to[3];
                for (int a = 0; a < 3; ++a) {
                    const long off = static_cast<int16_t>(r.u16());
                    // Refuses what the writer would not send: an offset beyond the reach, or one
                    // that packs to a different number when read back.
                    if (std::labs(off) > kMostPlaceOffset || !wireOffsetCanonical(from[a], off, kNetObjectUnits, kFarPlaceOffset))
                        r.ok = false;
                    to[a] = fromWireOffset(from[a], off, kNetObjectUnits);
                }
                return Vec3f{to[0], to[1], to[2]};
            };
            const uint32_t rockets = r.u8();
            if (rockets > kRocketSlots) return false;
            m.rocketCount = static_cast<uint8_t>(rockets);
            // Stops at the first bad field; the slots after it are not touched.
            for (uint32_t k = 0; k < rockets && r.ok; ++k) {
                NetRocket& o = m.rockets[k];
                o.owner = static_cast<uint8_t>(r.within<uint32_t>(r.u8(), 0, kMaxRacers - 1));
                o.position = place();
                // The product has to be the one the encoder clamps to, or the fastest rockets
                // would be refused.
                const int most = static_cast<int>(kNetMostRocketStep * 1e5);
                float* back[3] = {&o.before.x, &o.before.y, &o.before.z};
                const float from[3] = {o.position.x, o.position.y, o.position.z};
                for (int a = 0; a < 3; ++a) {
                    const int d = r.within<int>(static_cast<int16_t>(r.u16()), -most, most);
                    if (!wireOffsetCanonical(from[a], -d, 1e5, most)) r.ok = false;
                    *back[a] = fromWireOffset(from[a], -d, 1e5);
                }
            }
            const uint32_t mines = r.u8();
            if (mines > kMineSlots) return false;
            m.mineCount = static_cast<uint8_t>(mines);
            for (uint32_t k = 0; k < mines && r.ok; ++k) {
                const uint32_t b = r.u8();
                // Seven bits can name more owners than there are racers, so the number is checked
                // without the armed bit.
                if ((b & 0x7Fu) >= kMaxRacers) return false;
                m.mines[k].owner = static_cast<uint8_t>(b & 0x7Fu);
                m.mines[k].armed = b & 0x80u;
                m.mines[k].position = place();
            }
            const uint32_t bursts = r.u8();
            if (bursts > kBurstSlots) return false;
            m.burstCount = static_cast<uint8_t>(bursts);
            for (uint32_t k = 0; k < bursts && r.ok; ++k) {
                NetBurst& b = m.bursts[k];
                b.kind = static_cast<uint8_t>(r.within<uint32_t>(r.u8(), kBurstRocket, kBurstWall));
                b.ageMs = static_cast<uint16_t>(r.within<uint32_t>(r.u16(), 0, kNetMostBurstMs));
                b.serial = r.within<uint32_t>(r.u32(), 0, 0x7FFFFFFFu);
                b.position = place();
            }
        }
        const uint32_t n = r.u8();
        if (n > kMaxRacers) return false;
        m.racerCount = static_cast<uint8_t>(n);
        for (uint32_t i = 0; i < n; ++i) readShipPose(r, m.racers[i]);
        // Read near the start but only checked here, since the number of racers comes after
        // everything else.
        if (m.yourRacer < -1 || m.yourRacer >= static_cast<int>(n)) return false;
        break;
    }
    case NetMessageType::LapDone:
        out.lapDone.racer = static_cast<uint8_t>(r.u8());
        out.lapDone.lapCount = static_cast<uint8_t>(r.u8());
        out.lapDone.lapMs = r.i32(0, kNetMostRaceMs);
        if (out.lapDone.racer >= kMaxRacers) return false;
        break;
    case NetMessageType::Finished:
        out.finished.racer = static_cast<uint8_t>(r.u8());
        out.finished.place = static_cast<uint8_t>(r.u8());
        out.finished.totalMs = r.i32(0, kNetMostRaceMs);
        // A place of 0 passes, as it does in a pose and in a results row.
        if (out.finished.racer >= kMaxRacers || out.finished.place > kMaxRacers) return false;
        break;
    case NetMessageType::Results: {
        const uint32_t n = r.u8();
        if (n > kMaxRacers) return false;
        out.results.rows.resize(n);
        for (NetResultRow& row : out.results.rows) {
            row.place = static_cast<uint8_t>(r.u8());
            row.racer = static_cast<uint8_t>(r.u8());
            row.name = r.str(kPilotNameMax);
            row.totalMs = r.i32(0, kNetMostRaceMs);
            row.bestLapMs = r.i32(0, kNetMostRaceMs);
            row.gapMs = r.i32(-1, kNetMostRaceMs);
            row.lapsDown = static_cast<uint8_t>(r.within<uint32_t>(r.u8(), 0, kNetMostLaps));
            row.completed = r.flag();
            for (uint16_t& f : row.combat) f = static_cast<uint16_t>(r.within<uint32_t>(r.u16(), 0, kNetMostCombatFigure));
            // Tested row by row, so the first bad one ends the decoding.
            if (row.racer >= kMaxRacers || row.place > kMaxRacers || !validName(row.name)) return false;
        }
        break;
    }
    default:
        return false;
    }
    // The one place where failures noted by the Reader along the way count, such as a value out of
    // range or a message that ran short. Leftover bytes fail here too: an Alive of two bytes is
    // refused.
    return r.done();
}
