// The page: games against Mavo on a Fischer clock or a time per move, and an analysis board.
// Its parts, by job: page.js (the one state object, the board, the engine's client, the
// editor), play.js (the game played), analysis.js (analysis and the review), screen.js (the
// page drawn from the state, the board's input, stepping through the game), box.js (PGN and
// FEN in and out); below them rules.js, tree.js, game.js, uci.js, review.js, editor.js and
// views.js, which keep no page state. This file wires them together and starts the engine.
import * as games from './game.js';
import { client, hooks, state } from './page.js';
import { pgnOf } from './box.js';
import { beginGame, bestMove, drawClocks, engineToMove, mayDiscard, readInfo, start } from './play.js';
import { analyse } from './analysis.js';
import { update } from './screen.js';
import { $ } from './views.js';

const SETTINGS_KEY = 'mavo.settings';

// A measured rating with its 95% interval, as the ladder gave it.
const ratingText = (r) => `Elo ${r.measured} (${r.low}-${r.high})`;

// Levels are offered only by an engine that has them, and only those it can be set to.
function readOption(option) {
  if (option.name === 'UCI_Elo' && option.type === 'spin') {
    const select = $('strength');
    for (const level of games.MEASURED_LEVELS.filter((l) => l.elo >= option.min && l.elo <= option.max)) {
      select.add(new Option(`${ratingText(level)}, level ${level.elo}`, String(level.elo)));
    }
    const full = games.LADDER.full;
    select.add(new Option(full ? `Full strength, ${ratingText(full)}` : 'Full strength', 'full', true, true));
    $('strength-note').textContent = `measured ${games.LADDER.date}, commit ${games.LADDER.commit}`;
    state.levelsOffered = true;
    $('strength-label').hidden = false;
  }
}

// ---- Settings the player keeps ----

try {
  Object.assign(state.settings, JSON.parse(localStorage.getItem(SETTINGS_KEY)) || {});
} catch {
  // Defaults.
}
$('sounds').checked = state.settings.sounds;
$('show-thinking').checked = state.settings.showThinking;
for (const [id, key] of [['sounds', 'sounds'], ['show-thinking', 'showThinking']]) {
  $(id).addEventListener('change', () => {
    state.settings[key] = $(id).checked;
    try {
      localStorage.setItem(SETTINGS_KEY, JSON.stringify(state.settings));
    } catch {
      // Kept for this visit only.
    }
    update();
  });
}

Object.assign(hooks, {
  option: readOption,
  ready: start,
  info: readInfo,
  bestmove: bestMove,
  drawClocks,
  leaveEditor: () => {
    state.turnStartedAt = performance.now();
    state.analysedKey = null;
    update();
    engineToMove();
  },
  playFrom: (fen, toAnalyse) => {
    if (!mayDiscard()) return;
    beginGame({ start: fen, chess960: false });
    if (toAnalyse) client.whenIdle(analyse);
  },
});

// For the browser test and for curious users: window.mavo.send('isready').
self.mavo = {
  send: (line) => client.send(line),
  state: () => ({ game: state.game && { start: state.game.start, chess960: state.game.chess960, moves: games.moves(state.game).map((n) => n.data.uci) }, viewPly: state.ply, analysis: !!state.analysis, premove: state.premove, sounds: state.sounds }),
  pgn: () => pgnOf(),
};

client.start();
