// The engine's worker. Mavo's main loop runs here and never returns to this worker's event
// loop: it reads its input from the shared ring the page writes (ring.js), and its output
// lines go to the page as messages.
self.onmessage = (event) => {
  self.onmessage = null;
  importScripts('mavo.js');
  createMavo({
    mavoInput: event.data.input,
    print: (line) => postMessage({ line }),
    printErr: (line) => postMessage({ error: line }),
  });
};
