// What the processor offers beyond the build's baseline: a question for the compiler's
// target, the same on every system.
#include "platform/platform.h"

int cpu_has_popcount() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") ? 1 : 0;
#else
  return 0;  // WebAssembly and others: one variant, nothing optional to ask for
#endif
}
