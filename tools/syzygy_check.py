#!/usr/bin/env python3
"""Checks Mavo's play in the endgame tables against python-chess's own Syzygy prober.

Random legal positions are drawn per table (a table of the folder at random, then its pieces
placed at random, either side to move, the fifty-move counter at 0); Mavo searches each with
SyzygyPath set to the folder, and the move it plays must keep the tables' result: the position
after it must be, by python-chess's chess.syzygy, exactly the other side of the root's win,
cursed win, draw, blessed loss or loss (a mate counts as keeping a win). For comparison the
same positions are played by the search alone (SyzygyProbeLimit 0), which fails some.

    tools/syzygy_check.py [--engine build/mavo] [--python-chess DIR] [--tables ../shared/syzygy]
                          [--positions 200] [--max-pieces 5] [--depth 4] [--seed 1]
                          [--endings /usr/games/stockfish]

With --endings, two rook endings of the KRPvKR table are also played out against that engine
(0.2 s a move, draws claimed) and must end as the tables say: the Lucena position, Mavo
winning with White, and the Philidor position, Mavo holding the draw with Black.

CI runs it on the 3- and 4-piece tables (--max-pieces 4). python-chess is found as
tools/python_chess_path.py says. Prints a line per failure and a summary; exit status 1
on any failure.
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_process import ROOT  # noqa: E402
from python_chess_path import import_python_chess, python_chess_argument  # noqa: E402
PIECES = {"K": 6, "Q": 5, "R": 4, "B": 3, "N": 2, "P": 1}
# (name, FEN, Mavo's colour, the result the tables give)
ENDINGS = [
    ("Lucena", "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1", "white", "1-0"),
    ("Philidor", "4k3/8/r7/4PK2/8/8/8/7R b - - 0 1", "black", "1/2-1/2"),
]


def play_out(chess, fen, mavo, mavo_white, opponent, max_plies=300):
    board = chess.Board(fen)
    while not board.is_game_over(claim_draw=True) and board.ply() < max_plies:
        player = mavo if (board.turn == chess.WHITE) == mavo_white else opponent
        board.push(player.play(board, chess.engine.Limit(time=0.2)).move)
    return board.result(claim_draw=True), board.ply()


def tables(folder, max_pieces):
    names = sorted(f[:-5] for f in os.listdir(folder) if f.endswith(".rtbw"))
    return [n for n in names if len(n) - 1 <= max_pieces and os.path.exists(os.path.join(folder, n + ".rtbz"))]


def random_position(chess, name, rng):
    """A legal position of the table's material with a legal move, or None."""
    white, black = name.split("v")
    board = chess.Board(None)
    squares = rng.sample(range(64), len(white) + len(black))
    for colour, part in ((chess.WHITE, white), (chess.BLACK, black)):
        for letter in part:
            sq = squares.pop()
            if letter == "P" and chess.square_rank(sq) in (0, 7):
                return None
            board.set_piece_at(sq, chess.Piece(PIECES[letter], colour))
    board.turn = rng.choice([chess.WHITE, chess.BLACK])
    if not board.is_valid() or board.is_game_over():
        return None
    return board


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "mavo"))
    python_chess_argument(parser)
    parser.add_argument("--tables", default=os.path.join(ROOT, "..", "shared", "syzygy"))
    parser.add_argument("--positions", type=int, default=200)
    parser.add_argument("--max-pieces", type=int, default=5)
    parser.add_argument("--depth", type=int, default=4)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--endings", help="an engine to play the Lucena and Philidor positions against")
    args = parser.parse_args()
    chess = import_python_chess(args.python_chess)
    import chess.engine
    import chess.syzygy

    names = tables(args.tables, args.max_pieces)
    if not names:
        print(f"syzygy_check: no tables of up to {args.max_pieces} pieces in {args.tables}")
        return 1
    rng = random.Random(args.seed)
    failures = 0
    by_result = {}
    alone_kept = 0
    with chess.syzygy.open_tablebase(args.tables) as tb, chess.engine.SimpleEngine.popen_uci([args.engine]) as engine, \
            chess.engine.SimpleEngine.popen_uci([args.engine]) as alone:
        engine.configure({"SyzygyPath": os.path.abspath(args.tables)})
        alone.configure({"SyzygyPath": os.path.abspath(args.tables), "SyzygyProbeLimit": 0})
        done = 0
        while done < args.positions:
            name = rng.choice(names)
            board = random_position(chess, name, rng)
            if board is None:
                continue
            wdl = tb.probe_wdl(board)

            def result_after(player):
                move = player.play(board, chess.engine.Limit(depth=args.depth)).move
                board.push(move)
                after = 2 if board.is_checkmate() else -tb.probe_wdl(board)
                board.pop()
                return move, after

            move, after = result_after(engine)
            alone_kept += result_after(alone)[1] == wdl
            done += 1
            by_result[wdl] = by_result.get(wdl, 0) + 1
            if after != wdl:
                failures += 1
                print(f"FAIL {name} {board.fen()}: tables {wdl}, after {move.uci()} {after}")
        for name, fen, colour, expected in ENDINGS if args.endings else []:
            with chess.engine.SimpleEngine.popen_uci([args.endings]) as opponent:
                result, plies = play_out(chess, fen, engine, colour == "white", opponent)
            ok = result == expected
            failures += not ok
            print(f"{'ok' if ok else 'FAIL'} {name} ({fen}), Mavo {colour} against {args.endings}: {result} "
                  f"after {plies} plies, the tables say {expected}")
    results = ", ".join(f"{by_result.get(w, 0)} {label}" for w, label in
                        ((2, "won"), (1, "cursed wins"), (0, "drawn"), (-1, "blessed losses"), (-2, "lost")))
    print(f"syzygy_check: {done} positions of {len(names)} tables of up to {args.max_pieces} pieces ({results}), "
          f"{done - failures} kept the tables' result, {failures} did not (the search alone kept {alone_kept})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
