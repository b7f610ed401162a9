// The options' values to their defaults.
#include "engine/options.h"

namespace {

constexpr const OptionValue* VALUES[] = {
    &option_value::HASH,     &option_value::EVAL_CACHE,     &option_value::PAWN_CACHE,
    &option_value::MULTIPV,  &option_value::FEN_VERSION,    &option_value::INFO_DEPTH,
    &option_value::DEBUG,    &option_value::LIMIT_STRENGTH, &option_value::ELO,
    &option_value::MOVE_OVERHEAD, &option_value::SHOW_WDL,  &option_value::THREADS,
#if MAVO_SYZYGY
    &option_value::SYZYGY_PROBE_DEPTH, &option_value::SYZYGY_RULE50, &option_value::SYZYGY_PROBE_LIMIT,
#endif
};

}  // namespace

void reset_options(Engine* engine) {
  for (const OptionValue* v : VALUES) *v->field(engine) = v->default_value;
}
