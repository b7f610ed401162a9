// The engine client: the UCI handshake, the options the engine offers and the values it
// was given, info lines read into plain objects, and searches whose best moves arrive after
// they were given up (stopped, or replaced by another) dropped. No page access: it talks
// through the send function it is given and the handlers it calls.

const NUMBERS = new Set(['depth', 'seldepth', 'multipv', 'nodes', 'nps', 'time', 'hashfull', 'tbhits', 'currmovenumber']);

// An info line as { multipv, depth, nodes, time, nps, score: { mate, value, bound? } from
// the searching side, wdl: { win, draw, loss } per mille from the searching side, pv: [UCI
// moves], string }, only the fields it has (multipv 1 and an empty pv when it names none);
// null for any other line.
export function parseInfo(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info') return null;
  const info = { multipv: 1, pv: [] };
  for (let i = 1; i < words.length; i++) {
    const word = words[i];
    if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
    if (word === 'string') {
      info.string = words.slice(i + 1).join(' ');
      break;
    }
    if (word === 'score') {
      const value = Number(words[i + 2]);
      if ((words[i + 1] === 'cp' || words[i + 1] === 'mate') && Number.isFinite(value)) {
        info.score = { mate: words[i + 1] === 'mate', value };
        i += 2;
        if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.score.bound = words[++i].slice(0, 5);
      }
    } else if (word === 'wdl') {
      const [win, draw, loss] = words.slice(i + 1, i + 4).map(Number);
      if ([win, draw, loss].every(Number.isFinite)) info.wdl = { win, draw, loss };
      i += 3;
    } else if (word === 'currmove') info.currmove = words[++i];
    else if (NUMBERS.has(word)) {
      const value = Number(words[i + 1]);
      if (Number.isFinite(value)) info[word] = value;
      i++;
    }
  }
  return info;
}

// An option line as { name, type, default, min, max, vars }, or null. Names may have spaces.
export function parseOption(line) {
  const m = line.trim().match(/^option\s+name\s+(.+?)\s+type\s+(\S+)(.*)$/);
  if (!m) return null;
  const option = { name: m[1], type: m[2], vars: [] };
  const rest = m[3].trim().split(/\s+/).filter(Boolean);
  for (let i = 0; i < rest.length; i++) {
    const key = rest[i];
    if (!['default', 'min', 'max', 'var'].includes(key)) continue;
    // A value runs to the next keyword (a combo's values may have spaces).
    let j = i + 1;
    while (j < rest.length && !['default', 'min', 'max', 'var'].includes(rest[j])) j++;
    const value = rest.slice(i + 1, j).join(' ');
    if (key === 'var') option.vars.push(value);
    else option[key] = key === 'default' ? value : Number(value);
    i = j - 1;
  }
  return option;
}

// handlers: { log(text), option(option), ready(), info(search, info), bestmove(search, move) }.
// A search is any object the caller gives go(); info and bestmove name the one wanted.
export class EngineClient {
  constructor(send, handlers) {
    this.sendLine = send;
    this.handlers = handlers;
    this.options = new Map();  // name -> option as offered
    this.given = new Map();    // name -> the value last sent
    this.ready = false;
    this.search = null;        // the search whose answer is wanted
    this.stale = 0;            // searches given up whose best moves are still to come
    this.afterStale = [];      // what waits for those best moves
  }

  start() {
    this.send('uci');
  }

  send(line) {
    this.handlers.log?.('> ' + line);
    this.sendLine(line);
  }

  receive(line) {
    if (!line.startsWith('info currmove')) this.handlers.log?.(line);
    const word = line.trim().split(/\s+/, 1)[0];
    if (word === 'option') {
      const option = parseOption(line);
      if (option) {
        this.options.set(option.name, option);
        this.handlers.option?.(option);
      }
    } else if (word === 'uciok') this.send('isready');
    else if (word === 'readyok' && !this.ready) {
      this.ready = true;
      this.handlers.ready?.();
    } else if (word === 'info') {
      const info = parseInfo(line);
      if (this.search) this.handlers.info?.(this.search, info);
    } else if (word === 'bestmove') this.bestMove(line.trim().split(/\s+/)[1]);
  }

  offers(name) {
    return this.options.has(name);
  }

  // Sends an option the engine offers, unless it has that value already.
  setOption(name, value) {
    if (!this.offers(name) || this.given.get(name) === String(value)) return;
    this.given.set(name, String(value));
    this.send(`setoption name ${name} value ${value}`);
  }

  // Sends the commands of a search (position, go) and waits for its answer.
  go(search, commands) {
    for (const command of commands) this.send(command);
    this.search = search;
  }

  // Runs action once no search runs, stopping one whose move would no longer fit.
  whenIdle(action) {
    if (!this.search && this.stale === 0) return action();
    this.afterStale.push(action);
    if (this.search) {
      this.search = null;
      this.stale++;
      this.send('stop');
    }
  }

  // The search wanted ends now with its best move so far (Move now).
  finishNow() {
    if (this.search) this.send('stop');
  }

  bestMove(move) {
    if (this.stale > 0) {
      if (--this.stale === 0) {
        const actions = this.afterStale;
        this.afterStale = [];
        // One may start a search: the next then stops it first.
        for (const action of actions) this.whenIdle(action);
      }
      return;
    }
    const finished = this.search;
    this.search = null;
    if (finished) this.handlers.bestmove?.(finished, move);
  }
}
