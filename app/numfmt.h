// Number texts shared by the console read-out, the HUD and the track file.
#pragma once
#include <string>

// General form: up to 7 significant digits, no trailing point, a leading
// blank when not negative ("% .7g").
std::string formatGeneral(double value);
// Integer with a leading blank when not negative.
std::string formatInteger(long long value);
// Float to int, nearest with ties to even; non-finite gives 0, huge values clamp.
int roundEven(double value);
