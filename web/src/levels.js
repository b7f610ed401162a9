// The ratings of Mavo's levels measured on the ladder: tools/levels/ladder.py rate --labels writes it.
export default {
  "ladder": "10 s + 0.1 s",
  "date": "2027-01-04",
  "commit": "014fc97, 4f9340d, 6c5244d, 79a4702",
  "games": 840,
  "levels": [
    {
      "elo": 600,
      "measured": 462,
      "low": 234,
      "high": 689,
      "games": 150,
      "commit": "79a4702",
      "opponents": "fairymax 0-0-30 (below 1158); hoichess 0-0-30 (below 1080); sf1500 0-0-30 (below 886); mavo1000 2-2-56 (489)"
    },
    {
      "elo": 1000,
      "measured": 1000,
      "low": 875,
      "high": 1125,
      "games": 149,
      "commit": "79a4702",
      "opponents": "fairymax 0-0-29 (below 1165); hoichess 0-2-28 (887); sf1500 6-3-21 (1087); mavo600 56-2-2 (973)"
    },
    {
      "elo": 1400,
      "measured": 1264,
      "low": 1185,
      "high": 1343,
      "games": 120,
      "commit": "79a4702",
      "opponents": "sjeng 0-0-30 (below 1348); fairymax 0-1-29 (842); hoichess 1-10-19 (1231); sf1500 21-1-8 (1439)"
    },
    {
      "elo": 1600,
      "measured": 1699,
      "low": 1636,
      "high": 1762,
      "games": 152,
      "commit": "4f9340d",
      "opponents": "sf2000 5-3-25 (1756); sjeng 10-3-27 (1582); fairymax 25-11-3 (1772); hoichess 28-10-2 (1741)"
    },
    {
      "elo": 1665,
      "measured": 1643,
      "low": 1565,
      "high": 1720,
      "games": 150,
      "commit": "014fc97",
      "opponents": "phalanx 2-2-36 (1618); gnuchess 0-1-38 (1263); sf2000 2-3-26 (1642); sjeng 15-7-18 (1714)"
    }
  ],
  "full": {
    "measured": 1802,
    "low": 1739,
    "high": 1864,
    "games": 157,
    "commit": "6c5244d",
    "opponents": "phalanx 3-4-33 (1716); gnuchess 6-1-32 (1738); sf2000 7-2-29 (1770); sjeng 27-5-8 (1919)"
  }
};
