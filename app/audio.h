// The audio device, behind a thin door: OpenAL is called only in
// audio_openal.cpp. A device is either the player's output or a loopback one
// that renders the mix into memory (the tests listen to that).
#pragma once
#include <string>

#include "app/platform.h"

// false, with what failed in problem, when no device or context can be had.
bool audioOpenOutput(std::string& problem);
// A device that plays nowhere: audioRender fills stereo float frames at rate.
bool audioOpenLoopback(int rate, std::string& problem);
void audioRender(float* stereoFrames, int frames);
void audioClose();
bool audioIsOpen();
// True once the open device has said it is gone (unplugged, server died).
bool audioDeviceLost();
// Devices opened since the program started, of either kind.
int audioDevicesOpened();

// Buffers and sources by small handles; 0 is none.
unsigned audioCreateBuffer(const DecodedSound& sound);
unsigned audioCreateSource();
// Gain 0 to 1; pitch 1 plays at the buffer's rate; pan -1 left to 1 right.
void audioSetSource(unsigned source, float gain, float pitch, float pan);
// A source placed in the world rather than round the listener: full gain
// within referenceDistance, falling as the inverse of the distance beyond
// it and no further past maxDistance; its and the listener's motion bend its
// pitch (Doppler). Positions in metres, velocities in metres a second.
unsigned audioCreateWorldSource(float referenceDistance, float maxDistance);
void audioPlaceSource(unsigned source, float gain, float pitch, const float position[3], const float velocity[3]);
// The listener for the world's sources: where it is, how it moves, where it looks (up is +y).
void audioSetListener(const float position[3], const float velocity[3], const float forward[3]);
// Starts the buffer from its beginning.
void audioPlay(unsigned source, unsigned buffer, bool loop);
void audioStop(unsigned source);
bool audioPlaying(unsigned source);
// Pauses every playing source, or resumes those it paused.
void audioPauseAll(bool paused);
