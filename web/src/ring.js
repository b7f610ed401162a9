// The engine's standard input: a byte ring in a SharedArrayBuffer, written here and read
// by the engine's worker (platform_web.cpp), which waits on it with Atomics.wait while it
// has no line and looks at it without waiting while it searches.
//   Int32 0: bytes written (wraps), Int32 1: bytes read (wraps), Int32 2: 1 at end of input;
//   the bytes from offset 16, a power-of-two count of them.

const HEADER_BYTES = 16;

export function createRing(capacity = 1 << 20) {
  const buffer = new SharedArrayBuffer(HEADER_BYTES + capacity);
  return { buffer, head: new Int32Array(buffer, 0, 4), data: new Uint8Array(buffer, HEADER_BYTES), pending: [] };
}

// Copies what fits of bytes into the ring and wakes the reader; returns the count copied.
function writeBytes(ring, bytes) {
  const mask = ring.data.length - 1;
  const written = Atomics.load(ring.head, 0);
  const free = ring.data.length - ((written - Atomics.load(ring.head, 1)) | 0);
  const n = Math.min(free, bytes.length);
  for (let i = 0; i < n; i++) ring.data[(written + i) & mask] = bytes[i];
  Atomics.store(ring.head, 0, (written + n) | 0);
  Atomics.notify(ring.head, 0);
  return n;
}

// Sends bytes in order; what does not fit now is kept and sent once the engine has read.
export function ringWrite(ring, bytes) {
  if (ring.pending.length === 0) {
    const n = writeBytes(ring, bytes);
    if (n === bytes.length) return;
    bytes = bytes.subarray(n);
  }
  ring.pending.push(bytes);
  if (ring.pending.length === 1) setTimeout(() => flushPending(ring), 1);
}

function flushPending(ring) {
  while (ring.pending.length > 0) {
    const bytes = ring.pending[0];
    const n = writeBytes(ring, bytes);
    if (n < bytes.length) {
      ring.pending[0] = bytes.subarray(n);
      setTimeout(() => flushPending(ring), 1);
      return;
    }
    ring.pending.shift();
  }
  if (ring.closing) ringClose(ring);
}

const encoder = new TextEncoder();

export function ringWriteLine(ring, line) {
  ringWrite(ring, encoder.encode(line + '\n'));
}

// End of input, after what is still waiting to be sent.
export function ringClose(ring) {
  if (ring.pending.length > 0) {
    ring.closing = true;
    return;
  }
  Atomics.store(ring.head, 2, 1);
  Atomics.notify(ring.head, 0);
}
