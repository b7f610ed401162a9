// The ratings of Mavo's levels measured on the ladder: tools/levels/ladder.py rate --labels writes it.
export default {
  "levels": [
    { "elo": 1000, "measured": 979 },
    { "elo": 1200, "measured": 1229 },
    { "elo": 1400, "measured": 1398 },
    { "elo": 1600, "measured": 1677 }
  ],
  "full": { "measured": 1790 }
};
