// The options' values to their defaults.
#include "engine/options.h"

void reset_options(Engine* engine) {
  for (const OptionValue* v : option_value::ALL) *v->field(engine) = v->default_value;
}
