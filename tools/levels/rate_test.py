"""The ladder's fit against scores whose rating is known in closed form, and the PGN reading.

    /usr/bin/python3 -m pytest -q tools/levels
"""
import math

import pytest

import rate


def games(white, black, wins, draws, losses):
    """wins, draws and losses of white against black, all with white to move first."""
    return ([{"White": white, "Black": black, "Result": "1-0"}] * wins +
            [{"White": white, "Black": black, "Result": "1/2-1/2"}] * draws +
            [{"White": white, "Black": black, "Result": "0-1"}] * losses)


def test_fit_matches_the_closed_form_and_chains_through_a_level():
    # 75% against one anchor is 400 log10(3) above it; a level that met only that level
    # scores 25% against it and so lands back on the anchor, its error the two added.
    played = games("mavo1000", "sf1500", 25, 10, 5) + games("mavo1000", "mavo600", 25, 10, 5)
    rating, error = rate.fit(played)
    anchor = rate.RATINGS["sf1500"]
    assert rating["mavo1000"] == pytest.approx(anchor + 400 * math.log10(3), abs=0.1)
    assert rating["mavo600"] == pytest.approx(anchor, abs=0.1)
    one = 1 / (rate.K * math.sqrt(40 * 0.75 * 0.25))
    assert error["mavo1000"] == pytest.approx(one, rel=1e-3)
    assert error["mavo600"] == pytest.approx(math.sqrt(2) * one, rel=1e-3)


@pytest.mark.parametrize("points, n, text", [
    (60, 120, "1550"),       # an even score is the opponent's rating
    (90, 120, "1741"),
    (0, 120, "below 911"),   # no point: where scoring none of 120 has a chance of 5%
    (120, 120, "above 2189"),
])
def test_performance_against_one_opponent(points, n, text):
    assert rate.performance(points, n, 1550) == text


PGN = """[Event "Mavo ladder abc1234"]
[Date "2027.01.04"]
[White "mavo1000"]
[Black "hoichess"]
[Result "0-1"]

1. e4 {+0.10/5 0.1s} e5 {White loses on time} 0-1

[Event "Mavo ladder abc1234"]
[Date "2027.01.05"]
[White "hoichess"]
[Black "mavo1000"]
[Result "*"]

1. d4 *

[Event "Mavo ladder abc1234"]
[Date "2027.01.05"]
[White "hoichess"]
[Black "mavo1000"]
[Result "1/2-1/2"]

1. d4 d5 {Draw by 3-fold repetition} 1/2-1/2
"""


def test_reading_games_their_faults_and_the_labels(tmp_path):
    path = tmp_path / "1000.pgn"
    path.write_text(PGN)
    played = rate.read_games([tmp_path], moves=True)
    # The unfinished game is left out; the last comment says how a game ended.
    assert [(g["Moves"], g["End"]) for g in played] == [
        ("e2e4 e7e5", "White loses on time"), ("d2d4 d7d5", "Draw by 3-fold repetition")]
    assert [who for who, _ in rate.faults(played)] == ["mavo1000"]
    labels = rate.labels(rate.ladder_table(played, prior=1), played)
    assert (labels["date"], labels["commit"], labels["games"]) == ("2027-01-05", "abc1234", 2)
    (level,) = labels["levels"]
    assert level["elo"] == 1000 and level["low"] < level["measured"] < level["high"]
    assert level["opponents"] == "hoichess 0-1-1 (1281)"
