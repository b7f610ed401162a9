// Move and capture sounds, made by the Web Audio API (no sound files to load): a short
// knock for a move, a lower, longer one for a capture. Off when the player switches them off.
let context = null;

export function playSound(kind) {
  try {
    context ||= new AudioContext();
    if (context.state === 'suspended') context.resume();
    const now = context.currentTime;
    const osc = context.createOscillator();
    const gain = context.createGain();
    osc.type = 'triangle';
    osc.frequency.setValueAtTime(kind === 'capture' ? 220 : 440, now);
    osc.frequency.exponentialRampToValueAtTime(kind === 'capture' ? 110 : 300, now + 0.08);
    gain.gain.setValueAtTime(0.25, now);
    gain.gain.exponentialRampToValueAtTime(0.001, now + (kind === 'capture' ? 0.18 : 0.09));
    osc.connect(gain).connect(context.destination);
    osc.start(now);
    osc.stop(now + 0.2);
  } catch {
    // A browser without audio plays silently.
  }
}
