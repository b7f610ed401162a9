// The ratings of Mavo's levels measured on the ladder: tools/levels/ladder.py rate --labels writes it.
export default {
  "ladder": "10 s + 0.1 s",
  "date": "2027-01-04",
  "commit": "12224d4, 12cd13f, 5840a91, 730e3db, d2f3c33",
  "games": 1064,
  "levels": [
    {
      "elo": 600,
      "measured": 592,
      "low": 457,
      "high": 726,
      "games": 160,
      "commit": "12224d4, 5840a91",
      "opponents": "sf1500 4-1-75 (788); mavo1000 5-0-75 (503)"
    },
    {
      "elo": 1000,
      "measured": 973,
      "low": 890,
      "high": 1057,
      "games": 280,
      "commit": "5840a91",
      "opponents": "fairymax 0-0-40 (below 1106); hoichess 0-1-79 (591); sf1500 13-2-65 (1009); mavo600 75-0-5 (1062)"
    },
    {
      "elo": 1400,
      "measured": 1379,
      "low": 1317,
      "high": 1441,
      "games": 159,
      "commit": "730e3db",
      "opponents": "sjeng 0-5-35 (1270); fairymax 8-7-24 (1399); hoichess 8-13-19 (1374); sf1500 27-0-13 (1405)"
    },
    {
      "elo": 1600,
      "measured": 1609,
      "low": 1548,
      "high": 1670,
      "games": 160,
      "commit": "d2f3c33",
      "opponents": "sjeng 7-5-28 (1537); fairymax 21-7-12 (1630); hoichess 23-12-5 (1640); sf1500 35-1-4 (1637)"
    },
    {
      "elo": 1750,
      "measured": 1775,
      "low": 1713,
      "high": 1838,
      "games": 160,
      "commit": "730e3db",
      "opponents": "gnuchess 0-1-39 (1259); sf2000 5-2-33 (1699); sjeng 23-8-9 (1867); fairymax 36-1-3 (1957)"
    }
  ],
  "full": {
    "measured": 1824,
    "low": 1771,
    "high": 1876,
    "games": 221,
    "commit": "12cd13f, 730e3db",
    "opponents": "gnuchess 4-3-46 (1643); sf2000 11-1-44 (1765); sjeng 38-5-13 (1907); fairymax 51-1-4 (1973)"
  }
};
