#!/usr/bin/env python3
"""Mavo driven by python-chess, the library that lichess-bot and many scripts use, under UCI
(SimpleEngine.popen_uci) and xboard (popen_xboard): play() with clocks, increments and
pondering, analyse() with MultiPV 3 and INFO_ALL, the limits depth, nodes (also 1), mate and
time, configure() with every option the engine offers at its bounds, Chess960 boards with
castling both ways, and a whole game under each protocol against Debian's Stockfish at
UCI_Elo 1500. Under xboard also: an analysis after a one-node move, play() in a game that is
over, the scores of moves played with pondering, and a mate-in-3 analysis. python-chess's own log is watched at DEBUG: a warning or error it logs about
the engine's output fails the check, as does an EngineError, an illegal move, or a move
played after the engine's clock ran out.

Usage: tools/python_chess_check.py [--engine build/mavo] [--python-chess DIR]
           [--stockfish /usr/games/stockfish] [--games-tc 5+0.05] [--only uci|xboard]

python-chess is pure Python and not in Debian 12: --python-chess names the unpacked source
(the folder holding chess/); without it the first python-chess-*/ folder of build-clients/ is
used, else the one on PYTHONPATH. Prints one line per check and a summary; exit status 1 on
any failure.
"""
import argparse
import glob
import logging
import os
import shutil
import sys
import time
import traceback

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def import_python_chess(folder):
    candidates = [folder] if folder else sorted(glob.glob(os.path.join(ROOT, "build-clients", "python-chess-*")))
    for c in candidates:
        if os.path.isdir(os.path.join(c, "chess")):
            sys.path.insert(0, os.path.abspath(c))
            break
    global chess
    import chess
    import chess.engine
    return chess


class LogWatch(logging.Handler):
    """Keeps python-chess's complaints (warnings and up) and counts the engine lines it read."""

    # python-chess rejects sigterm=0 on principle and says so; the engine announces it because
    # it needs no signal to end (it reads "quit"). Not about a fault in the engine's output.
    # Setting SyzygyPath answers with what it found there, a line python-chess reads while no
    # command of its own waits for one.
    TOLERATED = ("Rejecting feature sigterm=0", "output: 'info string Found ",
                 "output: 'info string SyzygyPath folder")

    def __init__(self):
        super().__init__(logging.DEBUG)
        self.problems, self.problems_seen, self.tolerated = [], [], []
        self.lines = self.ponderhits = 0

    def emit(self, record):
        text = record.getMessage()
        if record.levelno < logging.WARNING:
            # python-chess logs what it reads as ">> line", what it sends as "<< line".
            self.lines += ": >> " in text
            self.ponderhits += text.endswith(": << ponderhit")
            return
        tolerated = [t for t in self.TOLERATED if t in text]
        if tolerated:
            self.tolerated.append(tolerated[0])
        else:
            self.problems.append(f"{record.levelname}: {text}")
            self.problems_seen.append(text)

    def take(self):
        problems, self.problems = self.problems, []
        return problems


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def legal_line(board, moves):
    """The moves of a line are legal one after the other from board."""
    b = board.copy()
    for m in moves:
        if m not in b.legal_moves:
            return False
        b.push(m)
    return True


class Checker:
    def __init__(self, args, watch):
        self.args, self.watch = args, watch
        self.results = []  # (protocol, name, ok, detail)

    def open(self, protocol):
        popen = chess.engine.SimpleEngine.popen_uci if protocol == "uci" else chess.engine.SimpleEngine.popen_xboard
        return popen([self.args.engine], timeout=20.0)

    def run(self, protocol, name, body):
        """Runs body(engine) on a fresh engine; any exception or log complaint fails it."""
        start = time.monotonic()
        detail, ok = "", True
        engine = None
        try:
            engine = self.open(protocol)
            detail = body(engine, protocol) or ""
            engine.quit()
            engine = None
        except Exception as e:  # anything from the engine or python-chess fails this check only
            ok, detail = False, f"{type(e).__name__}: {e}"
            if not isinstance(e, Failure):
                detail += " @ " + traceback.extract_tb(e.__traceback__)[-1].name
        finally:
            if engine is not None:
                try:
                    engine.close()
                except Exception:  # already gone: its failure is reported above
                    pass
        problems = self.watch.take()
        if problems:
            ok = False
            detail = (detail + "; " if detail else "") + f"{len(problems)} log complaints, first: {problems[0]}"
        self.results.append((protocol, name, ok, detail))
        print(f"{'ok  ' if ok else 'FAIL'} {protocol:6} {name:28} {time.monotonic() - start:5.1f} s  {detail}", flush=True)


# The checks. Each returns a short detail for the report or raises.

def check_options(engine, protocol):
    """Every option at its bounds (or each of its values), one at a time, then back to its
    default; managed options (MultiPV, Ponder, UCI_Chess960) python-chess sets itself."""
    names, slowest = [], (0.0, "")
    engine.timeout = 180.0  # a table of 8 GB takes half a minute to be given and cleared
    for name, opt in engine.options.items():
        if opt.is_managed():
            continue
        if opt.type == "spin":
            values = [v for v in (opt.min, opt.max) if v is not None] + [opt.default]
        elif opt.type == "check":
            values = [not opt.default, opt.default]
        elif opt.type == "combo":
            values = list(opt.var) + [opt.default]
        elif opt.type == "button":
            values = [None]
        elif opt.type == "string":
            values = ["python-chess check", opt.default]
        else:
            values = [opt.default]
        for v in values:
            start = time.monotonic()
            engine.configure({name: v})
            engine.ping()  # a table is given and cleared before the answer
            slowest = max(slowest, (time.monotonic() - start, f"{name} {v}"))
        names.append(name)
    # Still a working engine after all of them.
    board = chess.Board()
    r = engine.play(board, chess.engine.Limit(depth=4))
    expect(r.move in board.legal_moves, f"illegal move {r.move} after configure")
    return f"{len(names)} options ({', '.join(names)}); slowest {slowest[1]}: {slowest[0]:.1f} s"


def play_clock_game(engine, protocol, plies, base, inc, ponder, movestogo=None):
    """Mavo plays both sides with a real clock each, charged with the wall time of every
    play(); no move may arrive after its side's clock ran out. Returns the lowest clock."""
    board = chess.Board()
    clocks = [base, base]  # black, white (chess.BLACK = 0)
    lowest = base
    to_go = movestogo
    for ply in range(plies):
        if board.is_game_over():
            break
        limit = chess.engine.Limit(white_clock=clocks[chess.WHITE], black_clock=clocks[chess.BLACK],
                                   white_inc=inc, black_inc=inc, remaining_moves=to_go)
        start = time.monotonic()
        r = engine.play(board, limit, ponder=ponder, info=chess.engine.INFO_ALL)
        spent = time.monotonic() - start
        side = board.turn
        expect(r.move in board.legal_moves, f"illegal move {r.move} at ply {ply}")
        clocks[side] -= spent
        expect(clocks[side] > 0, f"move {r.move} at ply {ply} came {-clocks[side]:.3f} s after the clock ran out")
        lowest = min(lowest, clocks[side])
        clocks[side] += inc
        if r.ponder is not None:
            b = board.copy()
            b.push(r.move)
            expect(r.ponder in b.legal_moves, f"illegal ponder move {r.ponder} at ply {ply}")
        board.push(r.move)
        if movestogo and side == chess.BLACK:
            to_go -= 1
            if to_go == 0:
                to_go = movestogo
                clocks = [c + base for c in clocks]
    return board, lowest


def check_play_clock(engine, protocol):
    board, lowest = play_clock_game(engine, protocol, 30, 3.0, 0.05, ponder=False)
    return f"{len(board.move_stack)} plies at 3+0.05, lowest clock {lowest:.2f} s"


def check_play_ponder(engine, protocol):
    # Both sides from one engine: each play() after a pondering one is a ponder miss or hit.
    board, lowest = play_clock_game(engine, protocol, 24, 2.0, 0.1, ponder=True)
    return f"{len(board.move_stack)} plies at 2+0.1 pondering, lowest clock {lowest:.2f} s"


def check_play_moves_to_go(engine, protocol):
    board, lowest = play_clock_game(engine, protocol, 44, 1.0, 0.0, ponder=False, movestogo=10)
    return f"{len(board.move_stack)} plies at 10 moves in 1 s, lowest clock {lowest:.2f} s"


def check_tiny_clock(engine, protocol):
    """A clock nearly gone, and one of zero with an increment."""
    out = []
    for white_clock, inc in ((0.05, 0.0), (0.0, 2.0), (0.01, 0.0)):
        board = chess.Board()
        start = time.monotonic()
        r = engine.play(board, chess.engine.Limit(white_clock=white_clock, black_clock=white_clock,
                                                  white_inc=inc, black_inc=inc))
        expect(r.move in board.legal_moves, f"illegal move {r.move}")
        out.append(f"{white_clock}+{inc}: {time.monotonic() - start:.2f} s")
    return ", ".join(out)


def check_analyse_multipv(engine, protocol):
    board = chess.Board("r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 2 3")
    infos = engine.analyse(board, chess.engine.Limit(depth=6), multipv=3, info=chess.engine.INFO_ALL)
    expect(len(infos) == 3, f"{len(infos)} lines for MultiPV 3")
    firsts = set()
    for i, info in enumerate(infos, 1):
        expect(info.get("multipv", 1) == i, f"line {i} numbered {info.get('multipv')}")
        pv = info.get("pv")
        expect(pv, f"line {i} without pv: {info}")
        expect(legal_line(board, pv), f"line {i} illegal: {pv}")
        expect("score" in info and "depth" in info, f"line {i} without score or depth: {info}")
        firsts.add(pv[0])
    expect(len(firsts) == 3, f"the three lines start with {len(firsts)} different moves")
    best = infos[0]["score"].relative
    expect(best.is_mate() and best.mate() == 1, f"Qxf7 is mate in 1, scored {best}")
    return ", ".join(f"{board.san(i['pv'][0])} {i['score'].relative}" for i in infos)


def check_analyse_xboard(engine, protocol):
    board = chess.Board("r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 2 3")
    info = engine.analyse(board, chess.engine.Limit(depth=5), info=chess.engine.INFO_ALL)
    pv = info.get("pv")
    expect(pv and legal_line(board, pv), f"pv {pv}")
    expect(pv[0] == chess.Move.from_uci("f3f7"), f"analysis prefers {pv[0]} to the mate Qxf7")
    return f"depth {info.get('depth')} {board.san(pv[0])} {info.get('score')}"


def check_limits(engine, protocol):
    """Each limit from the start position; depth and mate also where a mate in one waits."""
    out = []
    start_board = chess.Board()
    mate_board = chess.Board("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4")
    # Depth limits last: under xboard Mavo keeps "sd" through "new" (python-chess expects it
    # cleared), so an earlier one would end the node and time searches below it.
    cases = [("nodes 1", chess.engine.Limit(nodes=1)), ("nodes 20000", chess.engine.Limit(nodes=20000)),
             ("time 0.1", chess.engine.Limit(time=0.1)), ("time 0.5", chess.engine.Limit(time=0.5)),
             ("time 1.5", chess.engine.Limit(time=1.5)), ("depth 1", chess.engine.Limit(depth=1)),
             ("depth 8", chess.engine.Limit(depth=8)), ("mate-in-1 depth 8", chess.engine.Limit(depth=8))]
    if protocol == "uci":  # xboard has no mate limit
        cases.append(("mate 1", chess.engine.Limit(mate=1)))
    for label, limit in cases:
        board = mate_board if label.startswith("mate") else start_board
        start = time.monotonic()
        # A new game for each: under xboard "sd" and "st" stay until "new".
        r = engine.play(board, limit, info=chess.engine.INFO_ALL, game=label)
        spent = time.monotonic() - start
        expect(r.move in board.legal_moves, f"{label}: illegal move {r.move}")
        if limit.time:
            # A time per move is a time per move: spent, and well under a second beyond it.
            expect(limit.time / 2 < spent < limit.time + 1.0, f"{label}: took {spent:.2f} s")
        if label == "nodes 1":
            # One node asked for: the first iteration, no deeper.
            expect(r.info.get("depth") in (None, 1), f"{label}: searched to depth {r.info.get('depth')}")
        if label == "nodes 20000":
            # Past the first iteration, also after another node-limited search of this engine.
            expect((r.info.get("depth") or 0) > 1, f"{label}: searched to depth {r.info.get('depth')}")
        if board is mate_board:
            expect(r.move == chess.Move.from_uci("h5f7"), f"{label}: {r.move} instead of the mate Qxf7")
        depth = r.info.get("depth")
        out.append(f"{label} {spent:.2f} s" + (f" (depth {depth})" if depth else ""))
    return ", ".join(out)


def check_nodes_then_analyse(engine, protocol):
    """A move at one node, then an analysis: the node limit is the move's alone, so the
    analysis deepens and ends on time."""
    engine.timeout = 5.0  # an engine that no longer reads would hold the check for long
    board = chess.Board()
    r = engine.play(board, chess.engine.Limit(nodes=1))
    expect(r.move in board.legal_moves, f"illegal move {r.move}")
    board.push(r.move)
    start = time.monotonic()
    info = engine.analyse(board, chess.engine.Limit(time=0.5))
    spent = time.monotonic() - start
    expect(spent < 2.0, f"the analysis took {spent:.2f} s")
    expect((info.get("depth") or 0) >= 4, f"the analysis reached depth {info.get('depth')}")
    return f"analysis after nodes=1: depth {info.get('depth')} in {spent:.2f} s"


def check_play_finished(engine, protocol):
    """play() in a game that is over: the engine gives the result, python-chess no move."""
    engine.timeout = 5.0
    out = []
    for label, fen in (("mated", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"),
                       ("stalemated", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1")):
        board = chess.Board(fen)
        r = engine.play(board, chess.engine.Limit(time=0.5))
        expect(r.move is None, f"{label}: a move {r.move}")
        out.append(f"{label}: no move")
    return ", ".join(out)


def check_ponder_scores(engine, protocol):
    """Ten moves of a game a queen up, both sides played with pondering: every move's score
    has the sign of its side (python-chess reads the lines before its pong as the move's)."""
    board = chess.Board("rnb1kbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2")
    right = 0
    for ply in range(20):
        r = engine.play(board, chess.engine.Limit(time=0.1), ponder=True, info=chess.engine.INFO_ALL)
        expect(r.move in board.legal_moves, f"illegal move {r.move} at ply {ply}")
        score = r.info.get("score")
        expect(score is not None, f"no score at ply {ply}: {r.info}")
        white = score.white().score(mate_score=100000)
        expect(white > 500, f"ply {ply} ({board.san(r.move)}): White a queen up scored {white} from White's side")
        expect(r.info.get("pv") and r.info["pv"][0] == r.move, f"ply {ply}: the line {r.info.get('pv')} is not the move's")
        right += 1
        board.push(r.move)
        if board.is_game_over():
            break
    return f"{right} moves scored for White a queen up"


def check_mate_analysis(engine, protocol):
    board = chess.Board("2k5/8/8/K5Q1/8/8/8/8 w - - 0 1")
    info = engine.analyse(board, chess.engine.Limit(depth=8))
    score = info.get("score")
    expect(score is not None and score.relative == chess.engine.Mate(3), f"mate in 3 reported as {score}")
    return f"{score.relative}"


# Chess960 positions whose only legal move castles (the king stays where it is), for White; the
# mirrored ones give Black's. Rooks beside the king: O-O as g1h1, O-O-O as c1b1.
CASTLE_ONLY = ["k7/8/b7/8/8/7p/r6P/6KR w H - 0 1", "3r3k/8/8/8/8/1p6/1P6/BRK5 w B - 0 1"]


def check_chess960(engine, protocol):
    # Castling both ways for both sides, played by the engine and then part of the history.
    for fen in CASTLE_ONLY:
        for board in (chess.Board(fen, chess960=True), chess.Board(fen, chess960=True).mirror()):
            r = engine.play(board, chess.engine.Limit(depth=3))
            expect(board.is_castling(r.move), f"{board.fen()}: {r.move} is not the castling")
            board.push(r.move)
            if not board.is_game_over():
                r2 = engine.play(board, chess.engine.Limit(depth=3))
                expect(r2.move in board.legal_moves, f"after {board.move_stack[-1]}: illegal reply {r2.move}")
    # Start positions: a few moves of each, the engine's castling kept where it plays one.
    castled = 0
    for n in (0, 518, 959, 357, 200):
        board = chess.Board.from_chess960_pos(n)
        for _ in range(16):
            if board.is_game_over():
                break
            r = engine.play(board, chess.engine.Limit(nodes=3000))
            expect(r.move in board.legal_moves, f"position {n}: illegal move {r.move}")
            castled += board.is_castling(r.move)
            board.push(r.move)
    if protocol == "uci":
        # Castling chosen among moves, in king-takes-rook form, as searchmoves.
        board = chess.Board("rk5r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w AHah - 0 1", chess960=True)
        for castle in ("e1h1", "e1a1"):
            move = chess.Move.from_uci(castle)
            expect(board.is_castling(move), f"{castle} not castling")
            r = engine.play(board, chess.engine.Limit(depth=4), root_moves=[move])
            expect(r.move == move, f"searchmoves {castle}: played {r.move}")
    return f"forced castling both ways for both sides, {castled} castlings in 5 start positions"


def whole_game(engine, protocol, stockfish, base, inc, ponder):
    """Mavo against Stockfish at UCI_Elo 1500, each with its own clock; Mavo plays the colour
    that alternates with the protocol."""
    sf = chess.engine.SimpleEngine.popen_uci([stockfish], timeout=20.0)
    try:
        sf.configure({"UCI_LimitStrength": True, "UCI_Elo": 1500})
        board = chess.Board()
        mavo_colour = chess.WHITE if protocol == "uci" else chess.BLACK
        clocks = {chess.WHITE: base, chess.BLACK: base}
        lowest = base
        while not board.is_game_over(claim_draw=True) and len(board.move_stack) < 300:
            limit = chess.engine.Limit(white_clock=clocks[chess.WHITE], black_clock=clocks[chess.BLACK],
                                       white_inc=inc, black_inc=inc)
            player = engine if board.turn == mavo_colour else sf
            start = time.monotonic()
            r = player.play(board, limit, ponder=ponder and player is engine, info=chess.engine.INFO_ALL)
            spent = time.monotonic() - start
            if player is engine:
                expect(r.move in board.legal_moves, f"illegal move {r.move} at ply {len(board.move_stack)}")
                expect(clocks[board.turn] - spent > 0, f"lost on time at ply {len(board.move_stack)}")
                lowest = min(lowest, clocks[board.turn] - spent)
            elif r.move is None:  # Stockfish resigned or failed: the game ends there
                break
            clocks[board.turn] += inc - spent
            if clocks[board.turn] < 0 and player is sf:
                break  # Stockfish flagged: Mavo wins
            board.push(r.move)
        outcome = board.outcome(claim_draw=True)
        result = outcome.result() if outcome else "*"
        colour = "White" if mavo_colour else "Black"
        return f"Mavo {colour}: {result} in {len(board.move_stack)} plies, Mavo's lowest clock {lowest:.2f} s"
    finally:
        sf.quit()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--engine", default=os.path.join(ROOT, "build", "mavo"))
    p.add_argument("--python-chess", help="folder of python-chess's source (holding chess/)")
    p.add_argument("--stockfish", default="/usr/games/stockfish")
    p.add_argument("--games-tc", default="5+0.05", help="clock of the games against Stockfish, seconds+increment")
    p.add_argument("--only", choices=("uci", "xboard"))
    args = p.parse_args()
    args.engine = os.path.abspath(args.engine)
    if not os.access(args.engine, os.X_OK):
        p.error(f"not an executable program: {args.engine}")
    import_python_chess(args.python_chess)
    base, inc = (float(x) for x in args.games_tc.split("+"))

    watch = LogWatch()
    log = logging.getLogger("chess.engine")
    log.setLevel(logging.DEBUG)
    log.addHandler(watch)
    log.propagate = False
    print(f"python-chess {chess.__version__} from {os.path.dirname(chess.__file__)}; engine {args.engine}")

    c = Checker(args, watch)
    start = time.monotonic()
    for protocol in ("uci", "xboard"):
        if args.only and protocol != args.only:
            continue
        c.run(protocol, "configure every option", check_options)
        c.run(protocol, "play with clocks", check_play_clock)
        c.run(protocol, "play pondering", check_play_ponder)
        c.run(protocol, "play moves to go", check_play_moves_to_go)
        c.run(protocol, "play on a tiny clock", check_tiny_clock)
        c.run(protocol, "limits", check_limits)
        if protocol == "uci":
            c.run(protocol, "analyse MultiPV 3", check_analyse_multipv)
        else:
            c.run(protocol, "analyse", check_analyse_xboard)
            c.run(protocol, "analyse after nodes=1", check_nodes_then_analyse)
            c.run(protocol, "play a finished game", check_play_finished)
            c.run(protocol, "ponder scores' sign", check_ponder_scores)
            c.run(protocol, "mate-in-3 analysis", check_mate_analysis)
        c.run(protocol, "Chess960", check_chess960)
        if shutil.which(args.stockfish):
            c.run(protocol, "game against Stockfish 1500",
                  lambda e, pr: whole_game(e, pr, args.stockfish, base, inc, ponder=True))
        else:
            c.results.append((protocol, "game against Stockfish 1500", False, f"{args.stockfish} is missing"))
            print(f"FAIL {protocol:6} game against Stockfish: {args.stockfish} is missing")

    failed = [r for r in c.results if not r[2]]
    print(f"\npython-chess check: {len(c.results) - len(failed)} passed, {len(failed)} failed; "
          f"{watch.lines} engine lines read by python-chess ({watch.ponderhits} ponder hits under UCI), "
          f"{len(watch.problems_seen)} log complaints, "
          f"{len(watch.tolerated)} tolerated ({'; '.join(sorted(set(watch.tolerated))) or 'none'}), "
          f"{time.monotonic() - start:.0f} s")
    for protocol, name, ok, detail in failed:
        print(f"  FAILED {protocol} {name}: {detail}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
