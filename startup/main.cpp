// Mavo: a UCI and xboard chess engine.
#include "startup/startup.h"

int main() { return run_engine(); }
