// skarn: straight into the race, as the start-up sequence has it.
#include "programs/startup.h"
#include "race/enter.h"

int main() { startUp(enterRace); }
