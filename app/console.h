// Console read-out rows (ANSI cursor moves) and one-line problem reports.
#pragma once
#include <string>

void consoleMoveTo(int row, int column);
void consoleWrite(const std::string& text);
// Blanks up to the start of the next 14-column print zone.
void consoleNextZone();
void consoleEndLine();
// Writes one value in the general number form followed by an end of line.
void consoleLineNumber(double value);

// One clear line naming the file and what is wrong with it.
void reportProblem(const std::string& gamePath, const std::string& what);
void reportLine(const std::string& text);
