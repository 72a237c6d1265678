// Controls for the windowless platform: tests feed ticks, keys, the pointer,
// events, focus and joystick readings, and read back what went to the console.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/platform.h"

void fakeReset();
void fakeSetTicks(uint32_t ticks);
void fakeAdvanceTicks(uint32_t ms);
void fakeSetKey(int code, bool down);
// The length platformKeyState gives for its array (SDL's is shorter than 512).
void fakeSetKeyCount(int count);
void fakeSetMouse(int x, int y, uint8_t buttons);
void fakePushEvent(const PlatformEvent& event);
// Queues a key press as SDL reports it: the key code and the character typed.
void fakeTypeKey(int code, uint32_t character);
void fakeSetFocus(bool focus);
void fakeSetJoystick(int id, bool answers, const JoystickReading& reading);
int fakeJoystickReads();          // reads since the last reset
std::string& fakeConsoleText();   // everything written to the console
std::string& fakeReportText();    // every problem line, each ending in '\n'
int fakeSleptMs();                // total sleep requested
int fakeSwapCount();
// Called at the start of every event poll with the number of polls so far.
void fakeOnPoll(void (*hook)(int pollCount));
// What platformVideoModes reports (none, and not any size, after a reset).
void fakeSetVideoModes(const std::vector<VideoSize>& sizes, bool anySize);
