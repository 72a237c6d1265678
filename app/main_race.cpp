/*
 * Starts the program by handing control to startUp in race mode.
 */
#include "app/startup.h"

int main() { startUp(StartMode::Race); }
