// skarn-flame-bench: the engine flames at a fixed power.
#include "programs/startup.h"
#include "testbench/testbench.h"

int main() { startUp(runFlameTest); }
