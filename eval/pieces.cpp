// placeholder, replaced by the evaluation work
#include "eval/eval.h"
#include "startup/engine.h"
