// The options' values to their defaults.
#include "engine/options.h"

bool option_value_kept(const OptionValue* value) { return value->number || value->flag; }

int32_t read_option_value(Engine* engine, const OptionValue* value) {
  return value->flag ? *value->flag(engine) : *value->number(engine);
}

// A flag keeps only zero or nonzero: writing 5 reads back as 1.
void write_option_value(Engine* engine, const OptionValue* value, int32_t number) {
  if (value->flag)
    *value->flag(engine) = number != 0;
  else
    *value->number(engine) = number;
}

void reset_options(Engine* engine) {
  // Each entry of ALL must set number or flag, since the write calls one of them unconditionally.
  for (const OptionValue* v : option_value::ALL) write_option_value(engine, v, v->default_value);
}
