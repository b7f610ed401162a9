#!/usr/bin/env python3
"""Match harness: engine A against engine B over UCI, refereed by Debian's Stockfish.

Usage (from anywhere; relative default paths are taken from the repository root):

    tools/match.py --engine "cmd=build/mavo" \\
        --engine "cmd=/usr/games/stockfish option.UCI_LimitStrength=true option.UCI_Elo=1500 name=sf1500" \\
        --games 20 --tc 10+0.1 --concurrency 4 --pgn games.pgn

Engine description: whitespace-separated words, split like a shell line (quote words with spaces):
    cmd=PROGRAM       the program (required); a relative path is tried against the repository root
    ARG or arg=ARG    a command-line argument, e.g. "cmd=/usr/games/gnuchess --uci"
    name=LABEL        name in the PGN and the summary (default: the program's file name)
    option.NAME=VALUE sent as "setoption name NAME value VALUE", e.g. "'option.Skill Level=3'"
    proto=xboard      an xboard (CECP v2) engine instead of UCI; option.NAME=VALUE is then sent as
                      "option NAME=VALUE"
    ponder=1          xboard: "hard" (pondering on); default "easy"
With two --engine the first is A and the second B; with one it is B and A is build/mavo; with
none A is build/mavo and B is Stockfish at UCI_Elo 1350.

Time: --tc [MOVES/]SECONDS[+INC] (e.g. 10+0.1, 40/5), or --movetime MS. The harness keeps the
clocks: it measures from writing "go" to reading "bestmove"; a move that comes after the clock
ran out loses on time. When the clock (or movetime + --forfeit-margin) runs out the harness sends
"stop"; no bestmove within --grace after that is a hang. With --movetime a move later than
movetime + --slow-margin only counts as slow; later than movetime + --forfeit-margin it loses.

Every move is checked against the legal moves that a separate Stockfish (the referee) lists with
"go perft 1"; its "d" command gives the FEN (fifty-move counter and, by its first four fields,
repetitions) and the
checkers (mate or stalemate). Losses: illegal move, "bestmove 0000"/"(none)" with legal moves
(counted as illegal), time, crash (process ended), hang. Draws: stalemate, threefold repetition,
fifty moves, insufficient material, and games longer than --max-plies (adjudication).

Openings: each FEN/EPD line is played twice with colours swapped, in file order (or --shuffle).
In Chess960 (--variant chess960) engines that offer UCI_Chess960 get it set, and castling is
king-takes-rook (e1h1). The PGN keeps the moves in coordinate (UCI) notation.

An xboard engine gets "new", "variant fischerandom" in Chess960, "level MOVES MIN:SEC INC" (or
"st"), "post", "hard"/"easy", "force", "setboard FEN" and the moves so far, then "go" once; after
that each opponent's move as "usermove" (or bare, per its features), with "time"/"otim" unless it
announced time=0, and "?" when its clock runs out. Castling is sent as O-O/O-O-O in Chess960. A
"1-0", "0-1" or "1/2-1/2" claim while the referee sees the game going on is a fault ("claim"); at
a repetition or fifty-move end the xboard engine to move gets the last move and its claim is
counted in the summary; "resign" ends the game normally.

Needs Debian's stockfish package for the referee. Glaurung starts several search threads unless
given option.Threads=1; other engines start with their own defaults.

Exit status: 0, or 1 if engine A made an illegal move, lost on time, crashed or hung; 2 on a
harness error.
"""
import argparse
import collections
import datetime
import math
import os
import random
import re
import shlex
import shutil
import sys
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

from engine_process import ROOT, EngineError, EngineProcess

FAULTS = ("illegal", "time", "crash", "hang", "claim")
INIT_TIMEOUT = 10.0  # seconds for uci/uciok and isready/readyok
WARNED = set()  # engines already reported as lacking UCI_Chess960


class Forfeit(Exception):
    """An engine loses the game by the rules: kind is one of FAULTS. An engine that ends or
    does not answer raises EngineError instead, a crash or a hang."""

    def __init__(self, kind, detail):
        super().__init__(detail)
        self.kind, self.detail = kind, detail


class EngineConfig:
    def __init__(self, text):
        self.cmd, self.name, self.options = [], None, []
        self.proto, self.ponder = "uci", False
        for word in shlex.split(text):
            key, eq, value = word.partition("=")
            if eq and key == "cmd":
                self.cmd.insert(0, value)
            elif eq and key == "arg":
                self.cmd.append(value)
            elif eq and key == "name":
                self.name = value
            elif eq and key.startswith("option."):
                self.options.append((key[len("option."):], value))
            elif eq and key == "proto" and value in ("uci", "xboard"):
                self.proto = value
            elif eq and key == "ponder":
                self.ponder = value in ("1", "on", "true")
            else:
                self.cmd.append(word)
        if not self.cmd:
            raise ValueError(f"engine description without cmd=: {text!r}")
        program = self.cmd[0]
        if not os.path.isabs(program) and os.sep in program and not os.path.exists(program):
            self.cmd[0] = os.path.join(ROOT, program)
        self.name = self.name or os.path.basename(program)


class Player:
    """An engine in a game behind its process, whose reader stamps each line as it arrives, so
    that timing does not depend on when the harness gets round to reading."""

    def __init__(self, cmd, label):
        self.process = EngineProcess(cmd, label)
        self.label, self.options = label, set()

    def send(self, line):
        self.process.send(line)

    def close(self):
        self.process.close()


class UciPlayer(Player):
    def start(self, options, chess960):
        self.send("uci")
        seen = []
        self.process.expect("uciok", INIT_TIMEOUT, seen, what="uciok after uci")
        self.options = {line[12:].split(" type ")[0] for line in seen if line.startswith("option name ")}
        for name, value in options:
            self.send(f"setoption name {name} value {value}")
        if chess960 and "UCI_Chess960" in self.options:
            self.send("setoption name UCI_Chess960 value true")
        elif chess960 and self.label not in WARNED:
            WARNED.add(self.label)
            print(f"warning: {self.label} does not offer UCI_Chess960", file=sys.stderr, flush=True)
        self.send("ucinewgame")
        self.send("isready")
        self.process.expect("readyok", INIT_TIMEOUT, what="readyok after isready")

    def go(self, position, command, limit, grace):
        """Move text and seconds used; at limit seconds "stop", then grace seconds more."""
        self.process.drain()  # late info lines of the previous search
        self.send(position)
        start = time.monotonic()
        self.send(command)
        try:
            stamp, line = self.process.expect("bestmove", start + limit - time.monotonic())
        except EngineError as e:
            if e.ended:
                raise
            self.send("stop")
            stamp, line = self.process.expect("bestmove", grace, what=f"bestmove after stop at {limit:.2f} s")
        words = line.split()
        return (words[1] if len(words) > 1 else ""), stamp - start


class Referee:
    """Stockfish as the judge of legality and of the game's state."""

    def __init__(self, path, chess960):
        try:
            self.engine = UciPlayer([path], "referee")
            self.engine.start([("Threads", "1"), ("Hash", "1"),
                               ("UCI_Chess960", "true" if chess960 else "false")], False)
        except EngineError as e:
            raise RuntimeError(str(e)) from None

    def state(self, fen, moves):
        e = self.engine.process
        info, legal = {}, set()
        deadline = time.monotonic() + INIT_TIMEOUT
        try:  # the referee's end is the harness's fault, not the engine's to move
            e.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
            e.send("d")
            e.send("go perft 1")
        except EngineError:
            raise RuntimeError("referee ended") from None
        while True:
            try:
                got = e.get(deadline)
            except EngineError:
                raise RuntimeError("referee ended") from None
            if got is None:
                raise RuntimeError("referee does not answer")
            line = got[1].strip()
            key, _, value = line.partition(":")
            if key in ("Fen", "Key", "Checkers"):
                info[key] = value.strip()
            elif key == "Nodes searched":
                break
            elif value.strip() == "1" and re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", key):
                legal.add(key)
        if len(legal) != int(value):
            raise RuntimeError(f"referee listed {len(legal)} of {value} moves")
        # The repetition key is the position itself (board, side, castling, en passant):
        # Stockfish's own key also changes with the fifty-move counter.
        return info["Fen"], " ".join(info["Fen"].split()[:4]), bool(info["Checkers"]), legal


def insufficient_material(board):
    """No mate is possible: bare kings, one minor piece, or only bishops all on one colour."""
    others = []
    for rank, row in enumerate(board.split("/")):
        file = 0
        for c in row:
            if c.isdigit():
                file += int(c)
                continue
            if c not in "Kk":
                others.append((c.lower(), (rank + file) % 2))
            file += 1
    if any(p in "pqr" for p, _ in others):
        return False
    return len(others) <= 1 or (all(p == "b" for p, _ in others) and len({s for _, s in others}) == 1)


def game_over(fen, key, in_check, legal, keys, plies, max_plies):
    """(result, PGN termination, reason) or None while the game goes on."""
    fields = fen.split()
    if not legal:
        if not in_check:
            return "1/2-1/2", "normal", "stalemate"
        return ("0-1" if fields[1] == "w" else "1-0"), "normal", "checkmate"
    if keys.count(key) >= 3:
        return "1/2-1/2", "normal", "threefold repetition"
    if int(fields[4]) >= 100:
        return "1/2-1/2", "normal", "fifty-move rule"
    if insufficient_material(fields[0]):
        return "1/2-1/2", "normal", "insufficient material"
    if max_plies and plies >= max_plies:
        return "1/2-1/2", "adjudication", f"draw after {max_plies} plies"
    return None


class TimeControl:
    def __init__(self, tc, movetime):
        self.movetime = movetime
        self.moves = self.base = self.inc = 0
        if tc:
            m = re.fullmatch(r"(?:(\d+)/)?(\d+(?:\.\d*)?)(?:\+(\d+(?:\.\d*)?))?", tc)
            if not m:
                raise ValueError(f"bad time control {tc!r}")
            self.moves, self.base, self.inc = int(m[1] or 0), float(m[2]), float(m[3] or 0)

    def pgn(self):
        if self.movetime:
            return f"{self.movetime / 1000:g}/move"
        return (f"{self.moves}/" if self.moves else "") + f"{self.base:g}" + (f"+{self.inc:g}" if self.inc else "")


class XboardBoard:
    """Just enough of the rules to follow a game in coordinate moves: the pieces, so that a
    castling move can be told apart and sent as "O-O"/"O-O-O" in Chess960."""

    def __init__(self, fen):
        self.squares = {}
        for rank, row in enumerate(fen.split()[0].split("/")):
            file = 0
            for c in row:
                if c.isdigit():
                    file += int(c)
                else:
                    self.squares["abcdefgh"[file] + str(8 - rank)] = c
                    file += 1

    def castling_side(self, move, chess960):
        """"O-O", "O-O-O" or None for a coordinate move."""
        piece, target = self.squares.get(move[:2], ""), self.squares.get(move[2:4], "")
        if piece.lower() != "k":
            return None
        kingside = move[2] > move[0]
        if chess960:
            own_rook = target == ("R" if piece == "K" else "r")
            return ("O-O" if kingside else "O-O-O") if own_rook else None
        return ("O-O" if kingside else "O-O-O") if abs(ord(move[2]) - ord(move[0])) == 2 else None

    def apply(self, move, chess960):
        """Makes the move; returns its text for an xboard engine."""
        castle = self.castling_side(move, chess960)
        sq = self.squares
        piece = sq.pop(move[:2])
        if castle:
            rank = move[1]
            rook_from = move[2:4] if chess960 else ("h" if castle == "O-O" else "a") + rank
            rook = sq.pop(rook_from)
            sq[("g" if castle == "O-O" else "c") + rank] = piece
            sq[("f" if castle == "O-O" else "d") + rank] = rook
            return castle if chess960 else move
        if piece.lower() == "p" and move[0] != move[2] and move[2:4] not in sq:
            sq.pop(move[2] + move[1], None)  # en passant
        sq[move[2:4]] = (move[4].upper() if piece.isupper() else move[4]) if len(move) > 4 else piece
        return move


class XboardPlayer(Player):
    """An xboard (CECP v2) engine behind the same go/close interface as a UCI one. The game
    loop's "position ... moves" and "go wtime ..." lines are turned into the engine's own:
    setboard in force mode, usermove (or the bare move), time/otim when the engine does not
    keep its own clocks, go once. Draw claims are checked by the referee's state: one made
    while the game goes on is a fault; at a repetition or fifty-move end the engine to move is
    given the last move and is expected to claim."""

    def __init__(self, cmd, label, tc, ponder):
        super().__init__(cmd, label)
        self.tc, self.ponder = tc, ponder
        self.features, self.sent, self.own_move_pending = {}, None, False
        self.chess960 = False

    def start(self, options, chess960):
        self.send("xboard")
        self.send("protover 2")
        deadline = time.monotonic() + INIT_TIMEOUT
        while True:
            _, line = self.process.expect("feature", deadline - time.monotonic(), what="feature done=1")
            pairs = re.findall(r'(\w+)=("[^"]*"|\S+)', line)
            for name, value in pairs:
                if name == "done":
                    continue
                if name == "option":
                    self.options.add(value.strip('"').split(" -")[0])
                else:
                    self.features[name] = value.strip('"')
                self.send(f"accepted {name}")
            if ("done", "1") in pairs:
                break
        if self.features.get("setboard") != "1":
            raise RuntimeError(f"{self.label} has no setboard")
        self.chess960 = chess960
        if chess960 and "fischerandom" not in self.features.get("variants", "").split(","):
            raise RuntimeError(f"{self.label} does not play fischerandom")
        for name, value in options:
            self.send(f"option {name}={value}")

    def _move_text(self, move):
        text = self.board.apply(move, self.chess960)
        return f"usermove {text}" if self.features.get("usermove") == "1" else text

    def _send_clocks(self, clocks, own):
        if self.features.get("time", "1") != "0" and clocks:
            self.send(f"time {max(0, clocks[own]) // 10}")
            self.send(f"otim {max(0, clocks['b' if own == 'w' else 'w']) // 10}")

    def _catch_up(self, fen, moves):
        """Brings the engine to the position; returns the moves it has yet to receive."""
        if self.sent is None:
            tc = self.tc
            self.send("new")
            if self.chess960:
                self.send("variant fischerandom")
            if tc.movetime:
                self.send(f"st {tc.movetime / 1000:g}")
            else:
                base = f"{int(tc.base // 60)}:{tc.base % 60:02g}" if tc.base % 60 else f"{int(tc.base // 60)}"
                self.send(f"level {tc.moves} {base} {tc.inc:g}")
            self.send("post")
            self.send("hard" if self.ponder else "easy")
            self.send("force")
            self.send(f"setboard {fen}")
            self.board, self.sent = XboardBoard(fen), []
        if moves[:len(self.sent)] != self.sent:
            raise RuntimeError(f"{self.label}: the game's moves differ from those sent")
        if self.own_move_pending:  # the engine made it itself
            self.board.apply(moves[len(self.sent)], self.chess960)
            self.sent.append(moves[len(self.sent)])
            self.own_move_pending = False
        return moves[len(self.sent):]

    def _send_moves(self, moves):
        for m in moves:
            self.send(self._move_text(m))
            self.sent.append(m)

    def go(self, position, command, limit, grace):
        words = position.split()
        fen = " ".join(words[2:8])
        moves = words[9:] if len(words) > 8 else []
        args = command.split()
        clocks = {"w": int(args[args.index("wtime") + 1]), "b": int(args[args.index("btime") + 1])} \
            if "wtime" in args else None
        own = fen.split()[1] if len(moves) % 2 == 0 else ("b" if fen.split()[1] == "w" else "w")
        for line in self.process.drain():  # lines of the previous search and of the ponder search
            if line.split()[:1] == ["move"]:
                raise Forfeit("illegal", f"{self.label} moved out of turn: {line}")
        first = self.sent is None
        new = self._catch_up(fen, moves)
        start = time.monotonic()
        if first or len(new) != 1:  # force mode: the moves, then "go"
            if not first:
                self.send("force")
            self._send_moves(new)
            self._send_clocks(clocks, own)
            start = time.monotonic()
            self.send("go")
        else:
            self._send_clocks(clocks, own)
            start = time.monotonic()
            self._send_moves(new)
        deadline, stopped = start + limit, False
        while True:
            got = self.process.get(deadline)
            if got is None:
                if stopped:
                    raise EngineError(f"{self.label}: no move within {limit + grace:.2f} s")
                self.send("?")
                deadline, stopped = time.monotonic() + grace, True
                continue
            stamp, line = got[0], got[1].strip()
            first_word = line.split()[:1]
            if first_word == ["move"] and len(line.split()) > 1:
                self.own_move_pending = True
                return line.split()[1], stamp - start
            if first_word == ["resign"] or line.startswith("tellics resign"):
                return "resign", stamp - start
            if line.startswith("Illegal move"):
                raise Forfeit("illegal", f"{self.label} refused a legal move: {line}")
            if re.match(r"(1-0|0-1|1/2-1/2)\s", line + " "):
                raise Forfeit("claim", f"{self.label} claimed {line!r} in a game that goes on")

    def to_uci(self, move, state_fen, legal):
        """The engine's move text as the referee writes it (castling, check signs, case)."""
        text = move.rstrip("+#")
        castle = text.replace("0", "O")
        if castle in ("O-O", "O-O-O"):
            board = XboardBoard(state_fen)
            king = "K" if state_fen.split()[1] == "w" else "k"
            for m in sorted(legal):
                if board.squares.get(m[:2]) == king and board.castling_side(m, self.chess960) == castle:
                    return m
            return move
        return text.lower() if len(text) == 5 else text

    def game_end(self, fen, moves, result, reason):
        """Gives the engine the last move when it is the one to move at a repetition or
        fifty-move end; returns "claimed", "missed" or None (no claim due)."""
        status = None
        if self.sent is not None:
            try:
                new = self._catch_up(fen, moves)
                if new and reason in ("threefold repetition", "fifty-move rule"):
                    self._send_moves(new)
                    status = "missed"
                    _, line = self.process.expect(lambda l: l.split()[:1] in (["1/2-1/2"], ["move"]), 2.0,
                                                  what="a claim or a move")
                    if line.split()[0] != "move":
                        status = "claimed"
            except (EngineError, RuntimeError):  # the status so far stands
                pass
        try:
            self.send(f"result {result} {{{reason}}}")
        except EngineError:
            pass
        return status


def make_player(config, args):
    if config.proto == "xboard":
        return XboardPlayer(config.cmd, config.name, args.timecontrol, config.ponder)
    return UciPlayer(config.cmd, config.name)


def play_game(job, args):
    """Plays one game; returns a dict with the result, the moves and the faults by engine."""
    white, black = job["white"], job["black"]
    fen, chess960, tc = job["fen"], args.variant == "chess960", args.timecontrol
    game = dict(job, moves=[], times=[], faults=[], slow=collections.Counter(), claims=[])
    engines = {}
    referee = Referee(args.referee, chess960)
    side, fault = "w", None
    try:
        for side, config in (("w", white), ("b", black)):
            engines[side] = make_player(config, args)
            engines[side].start(config.options, chess960)
        clock = {"w": tc.base, "b": tc.base}
        done = {"w": 0, "b": 0}
        keys = []
        while True:
            state_fen, key, in_check, legal = referee.state(fen, game["moves"])
            keys.append(key)
            end = game_over(state_fen, key, in_check, legal, keys, len(game["moves"]), args.max_plies)
            if end:
                game["result"], game["termination"], game["reason"] = end
                for e in engines.values():  # the xboard engine to move gets the last move
                    if hasattr(e, "game_end"):
                        claim = e.game_end(fen, game["moves"], end[0], end[2])
                        if claim:
                            game["claims"].append((e.label, end[2], claim))
                break
            side = state_fen.split()[1]
            eng = engines[side]
            position = f"position fen {fen}" + (" moves " + " ".join(game["moves"]) if game["moves"] else "")
            if tc.movetime:
                command, limit = f"go movetime {tc.movetime}", (tc.movetime + args.forfeit_margin) / 1000
            else:
                command = (f"go wtime {max(0, int(clock['w'] * 1000))} btime {max(0, int(clock['b'] * 1000))}"
                           f" winc {int(tc.inc * 1000)} binc {int(tc.inc * 1000)}")
                if tc.moves:
                    command += f" movestogo {tc.moves - done[side] % tc.moves}"
                limit = clock[side]
            move, used = eng.go(position, command, limit, args.grace / 1000)
            if hasattr(eng, "to_uci"):
                move = eng.to_uci(move, state_fen, legal)
            if move == "resign" and used <= limit:
                game["result"] = "0-1" if side == "w" else "1-0"
                game["termination"], game["reason"] = "normal", f"{eng.label} resigns"
                break
            if used > limit:
                raise Forfeit("time", f"{eng.label} used {used * 1000:.1f} ms of {limit * 1000:.1f} ms")
            if tc.movetime and used * 1000 > tc.movetime + args.slow_margin:
                game["slow"][eng.label] += 1
            if move not in legal:
                what = "a null move" if move in ("0000", "(none)", "") else f"illegal move {move}"
                raise Forfeit("illegal", f"{eng.label} played {what} in {state_fen}")
            if not tc.movetime:
                clock[side] += tc.inc - used
                done[side] += 1
                if tc.moves and done[side] % tc.moves == 0:
                    clock[side] += tc.base
            game["moves"].append(move)
            game["times"].append(used)
    except EngineError as error:  # the engine to move ended (a crash) or did not answer (a hang)
        fault = Forfeit("crash" if error.ended else "hang", str(error))
    except Forfeit as f:
        fault = f
    finally:
        for e in list(engines.values()) + [referee.engine]:
            e.close()
    if fault:
        loser = engines[side].label if side in engines else (white if side == "w" else black).name
        game["faults"].append((loser, fault.kind, fault.detail))
        game["result"] = "0-1" if side == "w" else "1-0"
        game["termination"] = {"time": "time forfeit", "illegal": "rules infraction"}.get(fault.kind, "abandoned")
        game["reason"] = fault.detail
    return game


def pgn_text(game, args):
    fen = game["fen"]
    tags = [("Event", args.event), ("Site", "?"), ("Date", datetime.date.today().strftime("%Y.%m.%d")),
            ("Round", str(game["round"])), ("White", game["white"].name), ("Black", game["black"].name),
            ("Result", game["result"]), ("SetUp", "1"), ("FEN", fen)]
    if args.variant == "chess960":
        tags.append(("Variant", "chess960"))
    tags += [("TimeControl", args.timecontrol.pgn()), ("Termination", game["termination"]),
             ("PlyCount", str(len(game["moves"])))]
    out = [f'[{k} "{v}"]' for k, v in tags]
    words = ["{moves in coordinate (UCI) notation}"]
    number, black_first = int(fen.split()[5]), fen.split()[1] == "b"
    for i, (move, used) in enumerate(zip(game["moves"], game["times"])):
        if (i % 2 == 0) != black_first:
            words.append(f"{number}.")
        elif i == 0:
            words.append(f"{number}...")
        if (i % 2 == 1) != black_first:
            number += 1
        words += [move, f"{{{used:.3f}s}}"]
    words += [f"{{{game['reason']}}}", game["result"]]
    lines, line = [], ""
    for w in words:
        if line and len(line) + 1 + len(w) > 79:
            lines.append(line)
            line = w
        else:
            line = f"{line} {w}" if line else w
    return "\n".join(out) + "\n\n" + "\n".join(lines + [line]) + "\n\n"


def elo(score):
    if score <= 0:
        return -math.inf
    if score >= 1:
        return math.inf
    return -400 * math.log10(1 / score - 1)


def summary(games, a, b):
    """Prints the summary from A's view; returns True if A committed a fault."""
    w = sum(1 for g in games if g["result"] == ("1-0" if g["white"] is a else "0-1"))
    d = sum(1 for g in games if g["result"] == "1/2-1/2")
    n = len(games)
    losses = n - w - d
    line = f"\n{a.name} vs {b.name}: {n} games, +{w} ={d} -{losses}"
    if n:
        s = (w + d / 2) / n
        sd = math.sqrt((w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + losses * s ** 2) / n) / math.sqrt(n)
        line += f", score {100 * s:.1f}%, Elo {elo(s):+.0f}"
        if 0 < s < 1:  # the logistic curve has no finite bound at 0% or 100%
            margin = (elo(min(1.0, s + 1.96 * sd)) - elo(max(0.0, s - 1.96 * sd))) / 2
            line += f" +/- {margin:.0f} (95%)"
    print(line)
    faults = collections.Counter((who, kind) for g in games for who, kind, _ in g["faults"])
    slow = sum((g["slow"] for g in games), collections.Counter())
    for e in (a, b):
        print(f"  {e.name:>16}: " + ", ".join(f"{k} {faults[e.name, k]}" for k in FAULTS)
              + (f", slow moves {slow[e.name]}" if slow[e.name] else ""))
    claims = collections.Counter((who, status) for g in games for who, _, status in g["claims"])
    for e in (a, b):
        if any(who == e.name for who, _ in claims):
            print(f"  {e.name:>16}: draw claims at repetition/fifty-move ends: claimed {claims[e.name, 'claimed']},"
                  f" missed {claims[e.name, 'missed']}")
    for reason, count in collections.Counter(
            g["reason"] if not g["faults"] else "%s (%s)" % g["faults"][0][1::-1] for g in games).most_common():
        print(f"  {count:5} {reason}")
    return any(faults[a.name, k] for k in FAULTS)


def read_openings(path):
    """FENs from a FEN or EPD file (EPD lines get a halfmove clock of 0 and move number 1)."""
    fens = []
    with open(path) as f:
        for line in f:
            fields = line.split(";")[0].split()
            if len(fields) < 4 or line.startswith("#"):
                continue
            tail = fields[4:6] if len(fields) >= 6 and all(x.isdigit() for x in fields[4:6]) else ["0", "1"]
            fens.append(" ".join(fields[:4] + tail))
    return fens


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--engine", action="append", default=[], help="engine description (see above); twice: A, B")
    p.add_argument("--games", type=int, default=2, help="total games (default 2)")
    p.add_argument("--variant", choices=("standard", "chess960"), default="standard")
    p.add_argument("--openings", help="FEN/EPD file (default ../shared/openings/standard.epd or chess960.epd)")
    p.add_argument("--shuffle", action="store_true", help="take the openings in random order")
    p.add_argument("--seed", type=int, help="seed for --shuffle")
    p.add_argument("--tc", help="[MOVES/]SECONDS[+INC], e.g. 10+0.1 or 40/5 (default 10+0.1)")
    p.add_argument("--movetime", type=int, help="milliseconds per move instead of a clock")
    p.add_argument("--slow-margin", type=int, default=150, help="ms over movetime that count as slow")
    p.add_argument("--forfeit-margin", type=int, default=1000, help="ms over movetime that lose")
    p.add_argument("--grace", type=int, default=1000, help="ms to wait after stop before a hang")
    p.add_argument("--max-plies", type=int, default=400, help="adjudicate a draw after so many plies (0: never)")
    p.add_argument("--concurrency", type=int, default=1, help="games at once")
    p.add_argument("--pgn", help="append the games to this PGN file")
    p.add_argument("--event", default="Mavo match")
    p.add_argument("--referee", default="/usr/games/stockfish", help="Stockfish for the rules")
    args = p.parse_args()
    if args.tc and args.movetime:
        p.error("--tc and --movetime exclude each other")
    try:
        configs = [EngineConfig(text) for text in args.engine]
        args.timecontrol = TimeControl(args.tc or (None if args.movetime else "10+0.1"), args.movetime)
    except ValueError as e:
        p.error(str(e))
    defaults = [EngineConfig("cmd=build/mavo"),
                EngineConfig("cmd=/usr/games/stockfish option.UCI_LimitStrength=true option.UCI_Elo=1350 name=sf1350")]
    if len(configs) > 2:
        p.error("at most two --engine")
    configs = defaults[:2 - len(configs)] + configs if len(configs) < 2 else configs
    a, b = configs
    if a.name == b.name:
        b.name += "-2"
    for program in [a.cmd[0], b.cmd[0], args.referee]:
        if not shutil.which(program):
            p.error(f"not an executable program: {program}")
    path = args.openings or os.path.join(ROOT, "..", "shared", "openings",
                                         "chess960.epd" if args.variant == "chess960" else "standard.epd")
    try:
        openings = read_openings(path)
    except OSError as e:  # exit status 1 would read as a fault of engine A
        p.error(f"cannot read openings: {e}")
    if not openings:
        p.error(f"no openings in {path}")
    if args.shuffle:
        random.Random(args.seed).shuffle(openings)
    jobs = [dict(round=i + 1, fen=openings[i // 2 % len(openings)],
                 white=a if i % 2 == 0 else b, black=b if i % 2 == 0 else a) for i in range(args.games)]
    games = []
    print(f"{a.name} vs {b.name}, {args.games} games, {args.variant}, tc {args.timecontrol.pgn()}, "
          f"concurrency {args.concurrency}", flush=True)
    pool = ThreadPoolExecutor(max_workers=max(1, args.concurrency))
    try:
        for fut in as_completed([pool.submit(play_game, j, args) for j in jobs]):
            g = fut.result()
            games.append(g)
            print(f"game {g['round']:3}: {g['white'].name} - {g['black'].name} {g['result']:7} "
                  f"{len(g['moves']):3} plies, {g['reason']}", flush=True)
            if args.pgn:  # only this thread writes, so no lock
                with open(args.pgn, "a") as f:
                    f.write(pgn_text(g, args))
    except (RuntimeError, OSError) as e:
        print(f"harness error: {e}", file=sys.stderr)
        return 2
    finally:
        pool.shutdown(wait=True, cancel_futures=True)
    games.sort(key=lambda g: g["round"])
    return 1 if summary(games, a, b) else 0


if __name__ == "__main__":
    sys.exit(main())
