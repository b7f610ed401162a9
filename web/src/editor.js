// The board editor: pick a piece, click the squares to put it on (a click on the same piece
// takes it off), choose the side to move; until it is a legal position it says what is
// wrong. The game waits meanwhile, its clock and its analysis stopped. page gives it the
// board and what it calls: { board, shownPosition(), leave(), playFrom(fen, toAnalyse),
// drawn(fen) }.
import { POINTER_EVENTS } from './lib/cm-chessboard/src/Chessboard.js';
import * as rules from './rules.js';
import { $ } from './views.js';

const PALETTE = ['wk', 'wq', 'wr', 'wb', 'wn', 'wp', '', 'bk', 'bq', 'br', 'bb', 'bn', 'bp'];
const ROLE_NAMES = { k: 'king', q: 'queen', r: 'rook', b: 'bishop', n: 'knight', p: 'pawn' };

export function createEditor(page) {
  // Its pieces by square (0 = a1, as rules.piecesOf gives them) and the piece the clicks put
  // down ('' takes pieces off); null when the editor is closed.
  let editing = null;
  const { board } = page;

  for (const piece of PALETTE) {
    const button = document.createElement('button');
    button.dataset.piece = piece;
    button.title = piece ? `${piece[0] === 'w' ? 'White' : 'Black'} ${ROLE_NAMES[piece[1]]}` : 'Take pieces off';
    if (piece) button.innerHTML = `<svg viewBox="0 0 40 40"><use href="assets/pieces/standard.svg#${piece}"></use></svg>`;
    else button.textContent = '✕';
    button.addEventListener('click', () => {
      editing.picked = piece;
      draw();
    });
    $('palette').append(button);
  }

  const fen = () => rules.fenOfPieces(editing.pieces, $('editor-turn').value);

  function open() {
    const pos = page.shownPosition();
    editing = { pieces: rules.piecesOf(pos), picked: 'wk' };
    $('editor-turn').value = rules.turnOf(pos);
    board.disableMoveInput();
    board.removeArrows();
    board.removeMarkers();
    board.enableSquareSelect(POINTER_EVENTS.pointerdown, square);
    draw();
  }

  function square(event) {
    const at = rules.parseSquare(event.square || '');
    if (at === undefined) return;
    const piece = editing.picked;
    editing.pieces[at] = piece && editing.pieces[at] !== piece ? piece : null;
    draw();
  }

  function draw() {
    const text = fen();
    board.setPosition(text.split(' ')[0], false);
    page.drawn(text);
    const problem = rules.setupProblem(text);
    $('editor-fen').textContent = problem ? `Not yet a position to play: ${problem}.` : text;
    $('editor-fen').classList.toggle('problem', !!problem);
    $('editor-play').disabled = $('editor-analyse').disabled = !!problem;
    for (const button of $('palette').children) button.classList.toggle('picked', button.dataset.piece === editing.picked);
    document.body.dataset.state = 'edit';
    document.body.dataset.mode = 'edit';
    $('status').textContent = 'Board editor';
    $('result').hidden = true;
    $('evalbar').hidden = true;
  }

  function close() {
    if (!editing) return;
    editing = null;
    board.disableSquareSelect(POINTER_EVENTS.pointerdown);
  }

  $('editor-turn').addEventListener('change', () => editing && draw());
  $('editor-initial').addEventListener('click', () => {
    editing.pieces = rules.piecesOf(rules.positionFromFen(rules.INITIAL_FEN));
    $('editor-turn').value = 'w';
    draw();
  });
  $('editor-empty').addEventListener('click', () => {
    editing.pieces = Array(64).fill(null);
    draw();
  });
  for (const [id, toAnalyse] of [['editor-play', false], ['editor-analyse', true]]) {
    $(id).addEventListener('click', () => {
      if (!rules.setupProblem(fen())) page.playFrom(rules.fenOf(rules.positionFromFen(fen())), toAnalyse);
    });
  }
  $('editor-cancel').addEventListener('click', () => {
    close();
    page.leave();
  });

  return { open, close, draw, isOpen: () => !!editing };
}
