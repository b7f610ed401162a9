// Mavo: a UCI and xboard chess engine.
#include "startup/startup.h"

int main(int argc, char** argv) { return run_engine(argc, argv); }
