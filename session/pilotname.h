// The one rule for a pilot's name, kept alike by player.dat and the records.
#pragma once
#include <string>

constexpr int kPilotNameMax = 12;

// A pilot's name as stored: upper case; empty when it is not a usable name.
std::string pilotNameFrom(const std::string& text);
// A name already as stored (player.dat, the records): pilotNameFrom keeps it as it is.
bool pilotNameUsable(const std::string& name);
