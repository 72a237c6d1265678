#include "app/console.h"

#include "app/numfmt.h"
#include "app/platform.h"

namespace {
int column = 1;
constexpr int kZone = 14;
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

void reportProblem(const std::string& gamePath, const std::string& what) {
    platformReportLine(gamePath + ": " + what);
}

void reportLine(const std::string& text) { platformReportLine(text); }
