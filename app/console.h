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
// The last line reported and the count so far, for a mode that shows a
// problem again where the player looks.
const std::string& lastReportedLine();
int reportedLineCount();
// Text on a console row of its own, blanked to 79 columns so a shorter line
// leaves nothing of a longer one; the cursor ends at the start of the next row.
void consoleWriteRow(int row, const std::string& text);
