"""lichess-bot plays one game with Mavo through its mocked lichess, offline, under the engine
settings of the README's section "Under lichess-bot and python-chess". Copied into
lichess-bot's test_bot/ by tools/lichess_bot_check.sh and run there by pytest.

The mocked server gives both sides 10 s + 0.1 s and charges each the time it takes. White is
Debian's Stockfish at its lowest skill; Mavo is Black and must play the game to its end
without flagging, under UCI and under xboard. It nearly always wins, but a lost game is a
matter of strength, not of the client, and does not fail the check. Environment: MAVO_ENGINE (the engine program), MAVO_README (the README
whose engine: block is used), MAVO_STOCKFISH (default /usr/games/stockfish).
"""
import datetime
import logging
import os
import re
import tempfile
import textwrap
from queue import Queue

import chess
import chess.engine
import pytest
import yaml

import test_bot.test_bot as lichess_test
from lib.timer import Timer, seconds

START, INCREMENT = seconds(10), seconds(0.1)


def readme_engine_block():
    """The YAML engine: block of the README's lichess-bot section (an indented code block)."""
    with open(os.environ["MAVO_README"]) as f:
        text = f.read()
    section = text.split("## Under lichess-bot and python-chess", 1)[1].split("\n## ", 1)[0]
    m = re.search(r"\n((?:    engine:\n)(?:(?:    .*)?\n)+)", section)
    assert m, "no engine: block in the README's lichess-bot section"
    return yaml.safe_load(textwrap.dedent(m[1]))["engine"]


def simulator(sf, move_queue, board_queue, clock_queue, results):
    """The mocked lichess.org: Stockfish (sf) plays White; Mavo's time is charged to its clock."""
    board = chess.Board()
    wtime, btime = START, START
    flagged = False
    # The mocked game stream ends on is_game_over(): no draw claims, no move cap.
    while not board.is_game_over():
        if board.turn == chess.WHITE:
            move = sf.play(board, chess.engine.Limit(time=0.05)).move
            board.push(move)
            board_queue.put(board)
            clock_queue.put((wtime, btime, INCREMENT))
        else:
            timer = Timer()
            while (move := move_queue.get()) is None:  # the bot asks for the game state
                board_queue.put(board)
                clock_queue.put((wtime, btime, INCREMENT))
                move_queue.task_done()
            board.push(move)
            move_queue.task_done()
            if len(board.move_stack) > 2:  # lichess starts the clocks after each side's first move
                btime -= timer.time_since_reset()
                flagged = flagged or btime <= datetime.timedelta(0)
                btime += INCREMENT
    # Stockfish's last move was sent already. The stream stops at the first finished board, and
    # run_bot waits for every board sent to be read: a second copy would keep it waiting.
    if board.turn == chess.WHITE:
        board_queue.put(board)
        clock_queue.put((wtime, btime, INCREMENT))
    outcome = board.outcome()
    print(f"game: {outcome.result() if outcome else '*'} in {len(board.move_stack)} plies, "
          f"Mavo's clock at the end {btime.total_seconds():.2f} s{', flagged' if flagged else ''}")
    results.put(not flagged and outcome is not None)


@pytest.mark.parametrize("protocol", ["uci", "xboard"])
def test_mavo_game(protocol, monkeypatch):
    with open("./config.yml.default") as f:
        config = yaml.safe_load(f)
    engine = readme_engine_block()
    engine["protocol"] = protocol
    engine["dir"], engine["name"] = os.path.split(os.path.abspath(os.environ["MAVO_ENGINE"]))
    config["engine"].update(engine)
    config["token"] = ""
    # Stockfish starts here, before lichess-bot forks its processes: started by the simulator's
    # thread, a fork at the same moment could keep a copy of its output pipe open, and its
    # quit() then waits for an end of file that never comes.
    sf = chess.engine.SimpleEngine.popen_uci([os.environ.get("MAVO_STOCKFISH", "/usr/games/stockfish")])
    try:
        sf.configure({"Skill Level": 0})
        monkeypatch.setattr(lichess_test, "lichess_org_simulator", lambda *queues: simulator(sf, *queues))
        with tempfile.TemporaryDirectory() as temp:
            config["pgn_directory"] = os.path.join(temp, "games")
            # INFO: at DEBUG the log of every engine line takes longer than the game's clocks.
            assert lichess_test.run_bot(config, logging.INFO)
    finally:
        sf.quit()
