// OpenAL Soft: the player's output device, or its loopback device for tests.
#include <AL/al.h>
#include <AL/alc.h>
#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "app/audio.h"

namespace {

// The whole module works on the one instance below. The first sourceCount entries of sources are
// live handles, and pausedByUs runs parallel to them by index. A null context means nothing is
// open, which the calls below test first. opened counts over the whole run, so it outlives the
// reset in audioClose.
struct AudioDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int opened = 0;
    // Sources the game made, so pausing needs no query for them and no allocation.
    ALuint sources[16] = {};
    int sourceCount = 0;
    bool pausedByUs[16] = {};
};
AudioDevice audio;

// Expects audio.device to be open already. On failure it closes that device too, so a caller can
// return the result as it is. Null attributes leave the format to the device.
bool makeContext(const ALCint* attributes, std::string& problem) {
    audio.context = alcCreateContext(audio.device, attributes);
    if (!audio.context || !alcMakeContextCurrent(audio.context)) {
        problem = "the audio device would not take a context";
        audioClose();
        return false;
    }
    // The game's own voices sit around the listener and take no fall-off
    // (their roll-off is 0); the world's sources fade with distance.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // In metres a second, to match the header's units. A source closing at 34.33 m/s on a still
    // listener is then heard at 1 / (1 - 0.1), about 1.11 times its pitch.
    alSpeedOfSound(343.3f);
    alDopplerFactor(1.0f);
    return true;
}

// The sound libraries print lines of their own while they look for a device
// (ALSA's configuration, OpenAL's backends); the player gets our one line.
struct QuietStderr {
    // -1 means stderr was never redirected, and the destructor then leaves it alone.
    int saved = -1;
    QuietStderr() {
        // Text already buffered must reach the real stderr before descriptor 2 changes.
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved = dup(2);
        if (saved >= 0) dup2(null, 2);
        // Descriptor 2 is its own reference to /dev/null after dup2, so this one is no longer
        // needed.
        close(null);
    }
    // Flushes first, so that whatever was buffered meanwhile goes to /dev/null and not to the
    // restored stderr.
    ~QuietStderr() {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
};

}  // namespace

bool audioOpenOutput(std::string& problem) {
    // There is one device at a time: without this close, the assignment below would lose the old
    // handle and its context.
    audioClose();
    // Lives until the function returns, so it covers making the context as well as opening the
    // device.
    QuietStderr quiet;
    audio.device = alcOpenDevice(nullptr);
    if (!audio.device) {
        problem = "no audio device could be opened";
        return false;
    }
    // Counted as soon as the device opens, even if its context then fails.
    ++audio.opened;
    audio.loopback = false;
    return makeContext(nullptr, problem);
}

bool audioOpenLoopback(int rate, std::string& problem) {
    audioClose();
    audio.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!audio.device) {
        problem = "no loopback audio device";
        return false;
    }
    ++audio.opened;
    audio.loopback = true;
    // Float samples and no limiter: a mix that would clip shows as values past 1.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                 0};
    // No context exists yet, so on failure audioClose only has the device to close.
    if (alcIsRenderFormatSupportedSOFT(audio.device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        problem = "the loopback device cannot render stereo floats";
        audioClose();
        return false;
    }
    return makeContext(attributes, problem);
}

void audioRender(float* stereoFrames, int frames) {
    // The buffer must hold two floats a frame: 256 frames fill 512 floats. Without a loopback
    // device it is left untouched.
    if (audio.device && audio.loopback && frames > 0) alcRenderSamplesSOFT(audio.device, stereoFrames, frames);
}

// The order matters: sources are deleted while their context is still current, and the context is
// released and destroyed before its device closes. Source handles from before the call mean
// nothing afterwards. With nothing open it only resets the fields.
void audioClose() {
    if (audio.context) {
        if (audio.sourceCount > 0) alDeleteSources(audio.sourceCount, audio.sources);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(audio.context);
    }
    if (audio.device) alcCloseDevice(audio.device);
    const int opened = audio.opened;
    audio = AudioDevice();
    audio.opened = opened;
}

bool audioIsOpen() { return audio.context != nullptr; }

// A device that cannot report a disconnection counts as present, and connected starts as true so
// that a query that writes nothing reads the same way.
bool audioDeviceLost() {
    if (!audio.device || !alcIsExtensionPresent(audio.device, "ALC_EXT_disconnect")) return false;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(audio.device, ALC_CONNECTED, 1, &connected);
    return connected == ALC_FALSE;
}

int audioDevicesOpened() { return audio.opened; }

unsigned audioCreateBuffer(const DecodedSound& sound) {
    if (!audio.context || sound.samples.empty() || sound.rate <= 0) return 0;
    // Clears any older error, so the check below sees only what this function caused.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes: 1000 mono samples are 2000.
    alBufferData(buffer, AL_FORMAT_MONO16, sound.samples.data(),
                 static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)), sound.rate);
    if (alGetError() != AL_NO_ERROR) {
        // If generating the name failed, buffer is still 0, which alDeleteBuffers ignores.
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

unsigned audioCreateSource() {
    // sources has 16 places, shared by both kinds of source; a seventeenth request gets 0, which
    // the other calls ignore.
    if (!audio.context || audio.sourceCount == 16) return 0;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Relative to the listener and without fall-off, so the position audioSetSource gives acts as
    // pan alone.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    audio.sources[audio.sourceCount++] = source;
    return source;
}

// Takes its source from audioCreateSource, so pausing and closing cover it too, then undoes the
// listener-relative settings. With a referenceDistance of 10, a source 40 metres away plays at 10
// / 40 = 0.25 of its gain.
unsigned audioCreateWorldSource(float referenceDistance, float maxDistance) {
    const unsigned source = audioCreateSource();
    if (source == 0) return 0;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, referenceDistance);
    alSourcef(source, AL_MAX_DISTANCE, maxDistance);
    return source;
}

void audioPlaceSource(unsigned source, float gain, float pitch, const float position[3], const float velocity[3]) {
    if (!audio.context || source == 0) return;
    alSourcef(source, AL_GAIN, gain);
    alSourcef(source, AL_PITCH, pitch);
    alSourcefv(source, AL_POSITION, position);
    alSourcefv(source, AL_VELOCITY, velocity);
}

void audioSetListener(const float position[3], const float velocity[3], const float forward[3]) {
    if (!audio.context) return;
    const ALfloat orientation[6] = {forward[0], forward[1], forward[2], 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_VELOCITY, velocity);
    alListenerfv(AL_ORIENTATION, orientation);
}

void audioSetSource(unsigned source, float gain, float pitch, float pan) {
    if (!audio.context || source == 0) return;
    alSourcef(source, AL_GAIN, gain);
    alSourcef(source, AL_PITCH, pitch);
    // Pan as a point on a half circle in front of the listener.
    const float side = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    // The listener faces -z, and the point stays at distance 1: pan 0.6 gives x 0.6 and z -0.8.
    // The clamp above keeps the root's argument from going negative.
    alSource3f(source, AL_POSITION, side, 0.0f, -std::sqrt(1.0f - side * side));
}

void audioPlay(unsigned source, unsigned buffer, bool loop) {
    if (!audio.context || source == 0 || buffer == 0) return;
    // OpenAL refuses a new buffer on a source that is playing or paused, so it is stopped first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
}

void audioStop(unsigned source) {
    if (audio.context && source != 0) alSourceStop(source);
}

// A paused source counts as playing, so a pause is not taken for the end of the sound.
bool audioPlaying(unsigned source) {
    if (!audio.context || source == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Pausing twice is harmless: the second call finds the sources paused, not playing, and leaves
// their marks in place for the resume.
void audioPauseAll(bool paused) {
    if (!audio.context) return;
    for (int i = 0; i < audio.sourceCount; ++i) {
        ALint state = AL_STOPPED;
        alGetSourcei(audio.sources[i], AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) {
            alSourcePause(audio.sources[i]);
            audio.pausedByUs[i] = true;
        } else if (!paused && audio.pausedByUs[i]) {
            // A source stopped or started afresh during the pause is no longer AL_PAUSED; it only
            // loses its mark and is not restarted.
            if (state == AL_PAUSED) alSourcePlay(audio.sources[i]);
            audio.pausedByUs[i] = false;
        }
    }
}
