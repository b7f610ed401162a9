// UCI reports of a search: current move, PV lines, progress, best move and statistics.
#pragma once

struct Session;
struct SearchHooks;

// The hooks the UCI front end gives the search.
const SearchHooks* uci_search_hooks();
// Holds the answer of a search that ended by itself while the interface still takes it for
// pondering or infinite: UCI allows "bestmove" only after "stop" or "ponderhit".
void uci_wait_for_stop(Session* session);
