#include "tools/sounds.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Our own generator, so the noise is the same on every machine.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;  // -1 to 1
    }
};

std::vector<double> silence(double seconds) { return std::vector<double>(static_cast<size_t>(seconds * kSoundRate), 0.0); }

// Scales to the given peak and rounds to 16 bits.
std::vector<short> toPcm(const std::vector<double>& wave, double peak) {
    double top = 0.0;
    for (double v : wave) top = std::fmax(top, std::fabs(v));
    const double scale = top > 0.0 ? peak * 32767.0 / top : 0.0;
    std::vector<short> out(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) out[i] = static_cast<short>(std::nearbyint(wave[i] * scale));
    return out;
}

double sine(double hz, size_t i) { return std::sin(2.0 * kPi * hz * static_cast<double>(i) / kSoundRate); }

// Every frequency in a loop is a whole number of cycles per loop, so the last
// sample runs into the first without a step, at any pitch.
std::vector<double> engineLoop() {
    std::vector<double> w = silence(1.0);  // 110 Hz: 110 whole cycles
    const double harmonics[] = {1.0, 0.45, 0.3, 0.18, 0.1, 0.06};
    for (size_t i = 0; i < w.size(); ++i) {
        double v = 0.0;
        for (int h = 0; h < 6; ++h) v += harmonics[h] * sine(110.0 * (h + 1), i);
        v += 0.25 * sine(55.0, i);                 // the hull's hum under it
        v *= 1.0 + 0.08 * sine(10.0, i);           // a slow throb
        w[i] = v;
    }
    return w;
}

// Noise through a filter, run twice round the loop so the filter's memory at
// the end is what it was at the start.
std::vector<double> filteredNoiseLoop(double seconds, uint32_t seed, double lowCut, double highCut) {
    const size_t n = static_cast<size_t>(seconds * kSoundRate);
    std::vector<double> raw(n);
    Noise noise(seed);
    for (double& v : raw) v = noise.next();
    const double a = std::exp(-2.0 * kPi * highCut / kSoundRate);  // low pass
    const double b = std::exp(-2.0 * kPi * lowCut / kSoundRate);   // high pass
    std::vector<double> out(n);
    double low1 = 0.0, low = 0.0, slow = 0.0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            // Two poles: the highs fall away at 12 dB an octave.
            low1 = a * low1 + (1.0 - a) * raw[i];
            low = a * low + (1.0 - a) * low1;
            slow = b * slow + (1.0 - b) * low;
            out[i] = low - slow;
        }
    return out;
}

// Long, so the ear finds no cycle in it at any pitch; its slow swells are
// whole cycles of the loop and stay under 1 dB together.
std::vector<double> rushLoop() {
    std::vector<double> w = filteredNoiseLoop(6.0, 7u, 120.0, 700.0);
    for (size_t i = 0; i < w.size(); ++i) w[i] *= 1.0 + 0.03 * sine(1.0 / 3.0, i) + 0.02 * sine(5.0 / 6.0, i);
    return w;
}

std::vector<double> scrapeLoop() {
    std::vector<double> w = filteredNoiseLoop(1.0, 29u, 1500.0, 6000.0);
    // It rises over the first 5 ms and falls over the last: the scrape
    // starts without a click, and the loop still joins end to start.
    const double edge = 0.005 * kSoundRate;
    for (size_t i = 0; i < w.size(); ++i) {
        const double fromEdge = std::fmin(static_cast<double>(i), static_cast<double>(w.size() - i));
        const double attack = fromEdge >= edge ? 1.0 : 0.5 - 0.5 * std::cos(kPi * fromEdge / edge);
        const double grit = 0.6 + 0.4 * sine(31.0, i) * sine(7.0, i);
        const double ring = 0.3 * sine(1210.0, i) + 0.2 * sine(1873.0, i) + 0.15 * sine(2633.0, i);
        w[i] = (w[i] * grit * 2.0 + ring) * attack;
    }
    return w;
}

// Struck notes: partials of each note decaying, a 2 ms rise so nothing clicks.
struct Note {
    double start, hz, length;
};
std::vector<double> chime(const std::vector<Note>& notes, const std::vector<double>& partials, double seconds) {
    std::vector<double> w = silence(seconds);
    for (const Note& note : notes) {
        const size_t first = static_cast<size_t>(note.start * kSoundRate);
        for (size_t i = first; i < w.size(); ++i) {
            const double t = static_cast<double>(i - first) / kSoundRate;
            const double envelope = std::fmin(t / 0.002, 1.0) * std::exp(-t * 4.0 / note.length);
            double v = 0.0;
            for (size_t p = 0; p < partials.size(); ++p) v += partials[p] * sine(note.hz * (p + 1), i - first);
            w[i] += envelope * v;
        }
    }
    const size_t fade = static_cast<size_t>(0.01 * kSoundRate);  // the tail ends at zero
    for (size_t k = 0; k < fade && k < w.size(); ++k) w[w.size() - 1 - k] *= static_cast<double>(k) / fade;
    return w;
}

std::vector<double> click(double hz, double seconds, double decay) {
    std::vector<double> w = silence(seconds);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        w[i] = std::fmin(t / 0.001, 1.0) * std::exp(-t * decay) * sine(hz, i) * (1.0 - t / seconds);
    }
    return w;
}

// Ship against ship: a low knock falling in pitch, a burst of grit on top.
std::vector<double> thud() {
    std::vector<double> w = silence(0.35);
    const std::vector<double> grit = filteredNoiseLoop(0.35, 53u, 200.0, 2500.0);
    double phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        const double hz = 45.0 + 75.0 * std::exp(-t * 18.0);
        phase += 2.0 * kPi * hz / kSoundRate;
        const double rise = std::fmin(t / 0.002, 1.0);
        const double end = 1.0 - t / 0.35;  // ends at zero
        w[i] = rise * end * (std::exp(-t * 12.0) * std::sin(phase) + 0.5 * std::exp(-t * 60.0) * grit[i]);
    }
    return w;
}

// A plain tone with a soft start and end: the countdown's beeps.
std::vector<double> beep(double hz, double seconds) {
    std::vector<double> w = silence(seconds);
    const double edge = 0.008;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        const double fromEdge = std::fmin(t, seconds - t);
        const double envelope = fromEdge >= edge ? 1.0 : 0.5 - 0.5 * std::cos(kPi * fromEdge / edge);
        w[i] = envelope * (sine(hz, i) + 0.2 * sine(2.0 * hz, i));
    }
    return w;
}

// A rocket's launch: a hiss that rises and fades.
std::vector<double> launch() {
    std::vector<double> w = silence(0.45);
    const std::vector<double> hiss = filteredNoiseLoop(0.45, 71u, 600.0, 6000.0);
    double phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        phase += 2.0 * kPi * (220.0 + 900.0 * t) / kSoundRate;
        const double envelope = std::fmin(t / 0.01, 1.0) * std::exp(-t * 5.0) * (1.0 - t / 0.45);
        w[i] = envelope * (0.8 * hiss[i] + 0.3 * std::sin(phase));
    }
    return w;
}

// A burst: a deep knock under a long crackle.
std::vector<double> burst() {
    std::vector<double> w = silence(0.8);
    const std::vector<double> crackle = filteredNoiseLoop(0.8, 97u, 80.0, 4000.0);
    double phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        phase += 2.0 * kPi * (40.0 + 90.0 * std::exp(-t * 10.0)) / kSoundRate;
        const double rise = std::fmin(t / 0.002, 1.0), end = 1.0 - t / 0.8;
        w[i] = rise * end * (std::exp(-t * 7.0) * std::sin(phase) + 0.8 * std::exp(-t * 5.0) * crackle[i]);
    }
    return w;
}

void putLe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<unsigned char>(value >> (8 * k)));
}

}  // namespace

std::vector<NamedSound> buildSounds() {
    // Peaks leave room for all of them at once (the race mixes at most five).
    const std::vector<Note> lap = {{0.0, 1568.0, 0.5}, {0.12, 2093.0, 0.6}};
    const std::vector<Note> record = {{0.0, 1568.0, 0.4}, {0.09, 2093.0, 0.4}, {0.18, 2637.0, 0.5}, {0.27, 3136.0, 0.8}};
    std::vector<double> choose = click(660.0, 0.14, 18.0);
    const std::vector<double> second = click(990.0, 0.1, 22.0);
    for (size_t i = 0; i < second.size(); ++i) choose[i + static_cast<size_t>(0.04 * kSoundRate)] += second[i];
    return {
        {"data/sounds/engine.wav", toPcm(engineLoop(), 0.6)},
        {"data/sounds/rush.wav", toPcm(rushLoop(), 0.5)},
        {"data/sounds/scrape.wav", toPcm(scrapeLoop(), 0.5)},
        {"data/sounds/lap.wav", toPcm(chime(lap, {1.0, 0.3, 0.1}, 0.9), 0.6)},
        {"data/sounds/record.wav", toPcm(chime(record, {1.0, 0.5, 0.35, 0.2}, 1.4), 0.6)},
        {"data/sounds/move.wav", toPcm(click(2200.0, 0.03, 160.0), 0.5)},
        {"data/sounds/choose.wav", toPcm(choose, 0.5)},
        {"data/sounds/thud.wav", toPcm(thud(), 0.7)},
        {"data/sounds/beep.wav", toPcm(beep(880.0, 0.2), 0.5)},
        {"data/sounds/go.wav", toPcm(beep(1760.0, 0.5), 0.5)},
        {"data/sounds/launch.wav", toPcm(launch(), 0.5)},
        {"data/sounds/burst.wav", toPcm(burst(), 0.7)},
        {"data/sounds/minedrop.wav", toPcm(click(330.0, 0.12, 30.0), 0.5)},
        {"data/sounds/minearm.wav", toPcm(click(1320.0, 0.05, 90.0), 0.4)},
        {"data/sounds/pickup.wav", toPcm(chime({{0.0, 1047.0, 0.2}, {0.07, 1568.0, 0.3}}, {1.0, 0.3}, 0.45), 0.5)},
        {"data/sounds/warning.wav", toPcm(beep(1320.0, 0.12), 0.5)},
    };
}

std::vector<unsigned char> wavFileBytes(const std::vector<short>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    putLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, kSoundRate, 4);
    putLe(out, kSoundRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLe(out, dataBytes, 4);
    for (short s : samples) putLe(out, static_cast<uint16_t>(s), 2);
    return out;
}
