// The browser build under node (web/mavo_node.mjs), where the native engine's process tests
// cannot reach: what differs in its platform file.
//   node --test web/test/engine_test.mjs     (after bash web/build.sh: it runs build-web/mavo.js)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const engineFile = process.env.MAVO_WEB_ENGINE || path.join(here, '..', '..', 'build-web', 'mavo.js');

// The engine's session: send lines, wait for a line that starts with a word.
function startEngine() {
  const child = spawn(process.execPath, [path.join(here, '..', 'mavo_node.mjs'), engineFile], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  let waiter = null, rest = '';
  child.stdout.on('data', (data) => {
    const parts = (rest + data).split('\n');
    rest = parts.pop();
    lines.push(...parts);
    waiter?.();
  });
  const until = (word) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${word} line in 60 s`)), 60000);
    waiter = () => {
      const at = lines.findIndex((line) => line.split(' ')[0] === word);
      if (at < 0) return;
      clearTimeout(timer);
      resolve(lines.splice(0, at + 1));
    };
    waiter();
  });
  return {
    send: (...text) => child.stdin.write(text.join('\n') + '\n'),
    until,
    // The nodes of a search's last info line, read once its bestmove is in.
    async nodes(go) {
      this.send(go);
      const seen = await until('bestmove');
      return Number(seen.filter((line) => / nodes /.test(line)).at(-1).match(/ nodes (\d+)/)[1]);
    },
    end: () => new Promise((resolve) => { child.on('exit', resolve); child.stdin.end('quit\n'); }),
  };
}

// A table set again takes memory the search wrote before (the table it replaces, freed): a
// search in it must count the nodes of one in a fresh engine, as it does when it is clean.
test('a table made again from memory used before starts clean', async () => {
  const position = 'position startpos moves e2e4 c7c5 g1f3';
  const fresh = startEngine();
  fresh.send('uci', 'setoption name Hash value 16', 'ucinewgame', position);
  const want = await fresh.nodes('go depth 10');
  await fresh.end();

  const used = startEngine();
  try {
    used.send('uci', 'setoption name Hash value 16', 'ucinewgame', position);
    await used.nodes('go depth 10');
    // Set again at once and after a smaller table: the block freed, then taken again whole or in part.
    for (const sizes of [[16], [8, 16]]) {
      for (const mb of sizes) used.send(`setoption name Hash value ${mb}`, 'ucinewgame', position);
      assert.equal(await used.nodes('go depth 10'), want, `Hash set again to ${sizes.join(', then ')}`);
    }
  } finally {
    await used.end();
  }
});
