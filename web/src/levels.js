// The strength settings whose rating was measured (README, "Playing against Mavo"): the
// UCI_Elo sent and the rating the calibration games gave it, and full strength on the same
// ladder. The page's level labels and the PGN's Elo tags read them from here only.
export const MEASURED_LEVELS = [
  { elo: 1000, measured: 979 },
  { elo: 1200, measured: 1229 },
  { elo: 1400, measured: 1398 },
  { elo: 1600, measured: 1677 },
];
export const FULL_STRENGTH_ELO = 1790;
