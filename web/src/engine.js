// Mavo in a worker, spoken to in UCI: lines in through the shared ring, lines out as
// messages.
import { createRing, ringWriteLine } from './ring.js';

export class Engine {
  constructor({ onLine, onError }) {
    this.ring = createRing();
    this.worker = new Worker('worker.js');
    this.worker.onmessage = (event) => (event.data.error !== undefined ? onError(event.data.error) : onLine(event.data.line));
    this.worker.onerror = (event) => onError(event.message || 'the engine worker failed');
    this.worker.postMessage({ input: this.ring.buffer });
  }

  send(line) {
    ringWriteLine(this.ring, line);
  }
}
