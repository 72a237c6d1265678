/*
 * Tracks the cursor's column beside what it writes, so that text can be padded to a print zone.
 * Moves, writes and line ends must go through these functions, or column no longer matches the
 * screen. Problem reports take their own route through reportLine, which keeps the latest line and
 * a count.
 */
#include "app/console.h"

#include "app/numfmt.h"
#include "app/platform.h"

namespace {
int column = 1;
constexpr int kZone = 14;
constexpr size_t kRowWidth = 79;
std::string lastReport;
int reportCount = 0;
}  // namespace

void consoleMoveTo(int row, int col) {
    platformConsoleMove(row, col);
    column = col;
}

void consoleWrite(const std::string& text) {
    platformConsoleWrite(text);
    column += static_cast<int>(text.size());
}

void consoleNextZone() {
    // Column 5 leads to 15. Column 15, already a zone start, leads to 29, so at least one blank is
    // written.
    int next = ((column - 1) / kZone + 1) * kZone + 1;
    consoleWrite(std::string(static_cast<size_t>(next - column), ' '));
}

void consoleEndLine() {
    platformConsoleWrite("\n");
    column = 1;
}

void consoleLineNumber(double value) {
    consoleWrite(formatGeneral(value));
    consoleEndLine();
}

void consoleWriteRow(int row, const std::string& text) {
    consoleMoveTo(row, 1);
    std::string line = text.substr(0, kRowWidth);
    line.resize(kRowWidth, ' ');
    consoleWrite(line);
    consoleEndLine();
}

void reportProblem(const std::string& gamePath, const std::string& what) { reportLine(gamePath + ": " + what); }

void reportLine(const std::string& text) {
    lastReport = text;
    reportCount += 1;
    platformReportLine(text);
}

const std::string& lastReportedLine() { return lastReport; }
int reportedLineCount() { return reportCount; }
