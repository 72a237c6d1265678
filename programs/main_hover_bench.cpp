// skarn-hover-bench: the ship on its probe springs over one track piece.
#include "programs/startup.h"
#include "testbench/testbench.h"

int main() { startUp(runHoverTest); }
