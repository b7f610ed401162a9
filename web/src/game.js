// The game record: where it starts, its tree of moves, who plays which side, the clock, a
// result the rules alone do not give (a flag, resignation, agreement, a PGN's), the tags of a
// game read from a PGN; the clocks left, the take-back, the PGN written and the record kept
// in storage and read back. No page access: times are given in, storage is handed over.
import labels from './levels.js';
import * as rules from './rules.js';
import * as tree from './tree.js';

// The levels whose rating was measured (levels.js, written by the ladder's tool), each the
// UCI_Elo sent, the rating measured and its 95% interval, and full strength on the same
// ladder; the date and commit of the measurement with them.
export const LADDER = labels;
export const MEASURED_LEVELS = labels.levels;
export const FULL_STRENGTH_ELO = labels.full ? labels.full.measured : null;

export const levelOf = (value) => MEASURED_LEVELS.find((l) => String(l.elo) === String(value));

export function today(now = new Date()) {
  return `${now.getFullYear()}.${String(now.getMonth() + 1).padStart(2, '0')}.${String(now.getDate()).padStart(2, '0')}`;
}

// tc: { base, inc } in ms (a Fischer clock) or { movetime } in ms.
export function newGame({ start = rules.INITIAL_FEN, chess960 = false, number = null, root = tree.newRoot(), player = 'w', tc = { base: 300000, inc: 3000 }, level = 'full', date = today(), result = null, tags = null, comments = [] } = {}) {
  const clocks = tc.base ? { w: tc.base, b: tc.base } : null;
  return { start, chess960, number, root, player, tc, clocks, level, date, result, tags, comments };
}

export const moves = (game) => tree.mainline(game.root);

// The game's result: the stored one (flag, resignation, agreement) or the rules' own.
export const resultOf = (game, positions) => game.result || rules.gameEnd(positions);

// The clock runs once the game's first move is made, as on chess sites, and until its end.
export const clockStarted = (game) => !!game.clocks && game.root.children.length > 0;

// Time left for colour in ms at now, counting the running turn of turn since startedAt.
export function remaining(game, colour, { running, turn, now, startedAt }) {
  if (!game.clocks) return Infinity;
  return game.clocks[colour] - (running && turn === colour ? now - startedAt : 0);
}

// The clocks shown at ply of line, in seconds, from the [%clk] of each side's last move up to
// there, else the start time of the game's clock (or of its TimeControl tag); null for a side
// with neither.
export function clocksAt(game, line, ply, turnAt) {
  const base = game.tags ? baseOfTag(game.tags.get('TimeControl')) : game.clocks ? game.tc.base / 1000 : null;
  const out = { w: base, b: base };
  const seen = { w: false, b: false };
  for (let i = ply - 1; i >= 0 && !(seen.w && seen.b); i--) {
    const mover = turnAt(i);
    if (seen[mover]) continue;
    const clock = tree.clockOf(line[i]);
    if (clock !== undefined) {
      out[mover] = clock;
      seen[mover] = true;
    }
  }
  return out;
}

// Whether the clocks can be shown at all: a game played on a clock here, or one read with a
// TimeControl of a clock or a [%clk] on a move.
export const hasClocks = (game) => (game.tags ? baseOfTag(game.tags.get('TimeControl')) !== null || moves(game).some((n) => tree.clockOf(n) !== undefined) : !!game.clocks);

function baseOfTag(tag) {
  const m = tag && tag.match(/^(\d+)(\+\d+)?$/);
  return m ? Number(m[1]) : null;
}

// The ply to take back to: the last position where the player was to move, or null.
export function takeBackPly(game, positions) {
  let n = positions.length - 2;
  while (n > 0 && rules.turnOf(positions[n]) !== game.player) n--;
  return n >= 0 && rules.turnOf(positions[n]) === game.player ? n : null;
}

// Cuts the main line after ply n.
export function truncate(game, n) {
  const line = moves(game);
  if (n < line.length) tree.remove(line[n]);
}

// The tags of the PGN: a game read keeps its own (Result as the game now gives it), a game
// played here gets the seven standard ones and the engine's level and rating.
export function pgnTags(game, { site, result, player = game.player }) {
  if (game.tags) {
    const tags = new Map(game.tags);
    tags.set('Result', result ? result.result : game.tags.get('Result') || '*');
    return tags;
  }
  const level = levelOf(game.level);
  const engineName = level ? `Mavo (level ${level.elo})` : 'Mavo';
  const engineElo = level ? level.measured : FULL_STRENGTH_ELO;
  const names = { w: player === 'w' ? 'You' : engineName, b: player === 'b' ? 'You' : engineName };
  const tags = new Map([
    ['Event', 'Game against Mavo'],
    ['Site', site],
    ['Date', game.date],
    ['Round', '-'],
    ['White', names.w],
    ['Black', names.b],
    ['Result', result ? result.result : '*'],
  ]);
  if (engineElo) tags.set(player === 'w' ? 'BlackElo' : 'WhiteElo', String(engineElo));
  tags.set('TimeControl', game.clocks ? `${game.tc.base / 1000}+${game.tc.inc / 1000}` : '-');
  if (game.chess960) tags.set('Variant', 'Chess960');
  if (result && game.result && /time/.test(result.reason)) tags.set('Termination', 'time forfeit');
  if (game.chess960 || game.start !== rules.INITIAL_FEN) {
    tags.set('SetUp', '1');
    tags.set('FEN', rules.engineFen(rules.positionFromFen(game.start), game.chess960));
  }
  return tags;
}

// The names of the players: the tags' of a game read, else You and Mavo at its level.
export function playerName(game, colour) {
  if (game.tags) return game.tags.get(colour === 'w' ? 'White' : 'Black') || (colour === 'w' ? 'White' : 'Black');
  if (colour === game.player) return 'You';
  const level = levelOf(game.level);
  return level ? `Mavo ${level.measured}` : 'Mavo';
}

// The record as kept in storage: the settings, the clocks left, and the tree as PGN.
export function serialise(game, clocksLeft) {
  const { root, tags, ...rest } = game;
  const pgnTagsKept = new Map([['FEN', rules.engineFen(rules.positionFromFen(game.start), game.chess960)]]);
  if (game.chess960) pgnTagsKept.set('Variant', 'Chess960');
  return JSON.stringify({ ...rest, clocks: clocksLeft, tags: tags ? [...tags] : null, pgn: tree.writePgn(pgnTagsKept, root) });
}

export function deserialise(text) {
  try {
    const record = JSON.parse(text);
    if (!record || typeof record.pgn !== 'string' || !rules.positionFromFen(record.start)) return null;
    const read = tree.readPgn(record.pgn);
    if (read.error) return null;
    const { pgn, tags, ...rest } = record;
    return { ...rest, root: read.root, tags: tags ? new Map(tags) : null };
  } catch {
    return null;
  }
}
