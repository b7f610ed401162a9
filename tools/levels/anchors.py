"""The rating ladder: the opponents Mavo's levels are measured against, how a runner starts
each, and the rating each is held at. The ratings are fixed (measured on this ladder at
10 s + 0.1 s, one thread each, all on the same day); every fit takes them from here.
"""

# name: (rating, cutechess-cli engine options). Every opponent plays with one thread.
ANCHORS = {
    "sf1500": (1278, "cmd=/usr/games/stockfish proto=uci option.Threads=1 option.Hash=16 "
                     "option.UCI_LimitStrength=true option.UCI_Elo=1500"),
    "hoichess": (1472, "cmd=/usr/games/hoichess arg=-x proto=xboard"),
    "fairymax": (1550, "cmd=/usr/games/fairymax proto=xboard"),
    "sjeng": (1740, "cmd=/usr/games/sjeng proto=xboard"),
    "sf2000": (2000, "cmd=/usr/games/stockfish proto=uci option.Threads=1 option.Hash=16 "
                     "option.UCI_LimitStrength=true option.UCI_Elo=2000"),
    "gnuchess": (2018, "cmd=/usr/games/gnuchess arg=--uci proto=uci"),
    "phalanx": (2054, "cmd=/usr/games/phalanx arg=-l- proto=xboard"),
    "glaurung": (2180, "cmd=/usr/games/glaurung proto=uci option.Threads=1 option.Hash=16"),
}

RATINGS = {name: rating for name, (rating, _) in ANCHORS.items()}
