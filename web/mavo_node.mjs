#!/usr/bin/env node
// Runs the WebAssembly build like the native engine: standard input and output, in a
// worker thread as in the page. For the bench, perft and pipe scripts of tools/.
//
//   node web/mavo_node.mjs [build-web/mavo.js]
import { Worker } from 'node:worker_threads';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { createRing, ringWrite, ringClose } from './src/ring.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const engine = path.resolve(process.argv[2] || path.join(here, '..', 'build-web', 'mavo.js'));
const ring = createRing();

// The worker is CommonJS, as the Emscripten glue is.
const workerSource = `
const { workerData, parentPort } = require('node:worker_threads');
require(workerData.engine)({
  // This Emscripten would fetch the file by its path when the node has fetch: read it here.
  wasmBinary: require('node:fs').readFileSync(workerData.engine.replace(/\\.js$/, '.wasm')),
  mavoInput: workerData.ring,
  print: (line) => parentPort.postMessage([1, line]),
  printErr: (line) => parentPort.postMessage([2, line]),
});
`;
const worker = new Worker(workerSource, { eval: true, workerData: { ring: ring.buffer, engine } });
worker.on('message', ([stream, line]) => (stream === 1 ? process.stdout : process.stderr).write(line + '\n'));
worker.on('error', (error) => {
  process.stderr.write(String(error) + '\n');
  process.exitCode = 1;
});
worker.on('exit', (code) => {
  if (!process.exitCode) process.exitCode = code;
  process.stdin.destroy();
});
process.stdin.on('data', (chunk) => ringWrite(ring, new Uint8Array(chunk)));
process.stdin.on('end', () => ringClose(ring));
