// Finds the multipliers of board/magics.h and prints them as that file's two tables:
//   g++ -O2 -o magic_search tools/magic_search.cpp && ./magic_search
// For each square, a sparse random number is tried until the occupancies of the square's
// inner line squares, multiplied by it and shifted, never share a slot with another attack set.
// The generator's seed is fixed, so the output is always the same.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bitboard = uint64_t;

Bitboard random_state = 0x9E3779B97F4A7C15ull;
Bitboard next_random() {  // xorshift64*
  random_state ^= random_state >> 12;
  random_state ^= random_state << 25;
  random_state ^= random_state >> 27;
  return random_state * 2685821657736338717ull;
}

// One ray from sq; with `inner` it leaves out the square at the board's edge and ignores
// `occupied`, else it stops on the first occupied square.
Bitboard ray(int sq, int df, int dr, Bitboard occupied, bool inner) {
  Bitboard result = 0;
  for (int f = sq % 8 + df, r = sq / 8 + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
    const bool last = !(f + df >= 0 && f + df < 8 && r + dr >= 0 && r + dr < 8);
    if (inner && last) break;
    result |= Bitboard(1) << (f + 8 * r);
    if (!inner && (occupied >> (f + 8 * r) & 1)) break;
  }
  return result;
}

Bitboard slider_attacks(int sq, bool rook, Bitboard occupied, bool inner) {
  static const int ROOK_STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  static const int BISHOP_STEPS[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  Bitboard result = 0;
  for (const auto& step : rook ? ROOK_STEPS : BISHOP_STEPS) result |= ray(sq, step[0], step[1], occupied, inner);
  return result;
}

Bitboard find_multiplier(int sq, bool rook) {
  const Bitboard mask = slider_attacks(sq, rook, 0, true);
  const int bits = __builtin_popcountll(mask), count = 1 << bits;
  std::vector<Bitboard> occupancy, attacks;
  Bitboard subset = 0;
  do {
    occupancy.push_back(subset);
    attacks.push_back(slider_attacks(sq, rook, subset, false));
    subset = (subset - mask) & mask;
  } while (subset);
  std::vector<Bitboard> slot(count);
  std::vector<int> filled_in(count, 0);
  for (int attempt = 1;; ++attempt) {
    const Bitboard m = next_random() & next_random() & next_random();
    if (__builtin_popcountll((mask * m) >> 56) < 6) continue;  // too few bits reach the index
    bool separates = true;
    for (size_t i = 0; i < occupancy.size() && separates; ++i) {
      const unsigned index = unsigned((occupancy[i] * m) >> (64 - bits));
      if (filled_in[index] != attempt) {
        filled_in[index] = attempt;
        slot[index] = attacks[i];
      } else if (slot[index] != attacks[i]) {
        separates = false;
      }
    }
    if (separates) return m;
  }
}

}  // namespace

int main() {
  for (const bool rook : {true, false}) {
    std::printf("inline constexpr Bitboard %s_MAGIC_MULTIPLIERS[64] = {\n", rook ? "ROOK" : "BISHOP");
    for (int sq = 0; sq < 64; ++sq)
      std::printf("%s0x%016llxull,%s", sq % 4 ? " " : "    ", (unsigned long long)find_multiplier(sq, rook),
                  sq % 4 == 3 ? "\n" : "");
    std::printf("};\n");
  }
}
