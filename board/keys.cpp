// The generator is a lagged sum of rotated words; every run is seeded from the clock.
#include "board/keys.h"

#include <cstring>

#include "board/bitboard.h"

uint64_t side_key;
uint64_t ep_key;
uint64_t castle_keys[16];
uint64_t piece_keys[2][6][64];

namespace {

// A ring of 17 words; rng_i and rng_j walk down it together, so their distance never changes
// between seedings.
uint64_t rng_state[17];
int rng_i, rng_j;

// The two leading zeros are never copied: seed_random fills those slots from the ticks.
constexpr uint64_t RNG_INITIAL[17] = {
    0,
    0,
    0x4ef7b8f8e76ccae7ull,
    0x03519154af3ec239ull,
    0x195e36fe715fad23ull,
    0x86f2729c24a590adull,
    0x9ff2414a69e4b5efull,
    0x631205a6bf456141ull,
    0x6de386f196bc1b7bull,
    0x5db2d651a7bdf825ull,
    0x0d2f2c86c1de75b7ull,
    0x5f72ed908858a9c9ull,
    0xfb2629812da87693ull,
    0xf3088fedb657f9ddull,
    0x00d47d10ffdc8a9full,
    0xd9e323088121da71ull,
    0x801600328b823ecbull,
};

// n must lie in 1 to 63, as a shift by 64 is undefined.
constexpr uint64_t rotate_left(uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }

}  // namespace

void seed_random(uint32_t tick1, uint32_t tick2) {
  for (int i = 2; i < 17; ++i) rng_state[i] = RNG_INITIAL[i];
  // The tick is read as a signed 32-bit number and widened with its sign.
  rng_state[0] = uint64_t(int64_t(int32_t(tick1))) | 0x92930cb295f24000ull;
  // The OR keeps the constant's bits set for every tick, so this word cannot be zero.
  rng_state[1] = (uint64_t(int64_t(int32_t(tick2))) << 13) | 0x0d2f2c860b000215ull;
  rng_i = 0;
  rng_j = 10;
  for (int i = 0; i < 300; ++i) random_u64();
}

// Draw n is the sum of draws n-17 and n-10, rotated by 5 and 3. After seeding, the first call
// reads slots 0 and 10, overwrites slot 0, then moves to slots 16 and 9.
uint64_t random_u64() {
  const uint64_t r = rotate_left(rng_state[rng_i], 5) + rotate_left(rng_state[rng_j], 3);
  rng_state[rng_i] = r;
  rng_i = rng_i == 0 ? 16 : rng_i - 1;
  rng_j = rng_j == 0 ? 16 : rng_j - 1;
  return r;
}

// Equal ticks give equal keys only while this order of draws stands.
void fill_keys() {
  side_key = random_u64();
  ep_key = random_u64();
  for (uint64_t& key : castle_keys) key = random_u64();
  for (auto& side : piece_keys)
    for (auto& type : side)
      for (uint64_t& key : type) key = random_u64();
}

void save_keys(HashKeys* keys) {
  keys->side = side_key;
  keys->ep = ep_key;
  std::memcpy(keys->castle, castle_keys, sizeof castle_keys);
  std::memcpy(keys->piece, piece_keys, sizeof piece_keys);
}

// Keys already stored in a position or its undo stack are not recomputed, so they match only the
// set they were built with.
void load_keys(const HashKeys* keys) {
  side_key = keys->side;
  ep_key = keys->ep;
  std::memcpy(castle_keys, keys->castle, sizeof castle_keys);
  std::memcpy(piece_keys, keys->piece, sizeof piece_keys);
}

uint64_t hash_key_from_scratch(const Position* pos) {
  uint64_t key = 0;
  // Type 0 holds the side's whole occupancy, hence the start at PAWN and the index t - 1.
  for (int s = 0; s < 2; ++s)
    for (int t = PAWN; t <= KING; ++t)
      for (Bitboard b = pos->pieces[s][t]; b;) key ^= piece_keys[s][t - 1][pop_lowest(&b)];
  if (pos->ep_square != NO_SQUARE) key ^= ep_key;
  key ^= castle_keys[pos->castling_info];
  if (pos->side == BLACK) key ^= side_key;
  return key;
}

uint64_t pawn_key_from_scratch(const Position* pos) {
  uint64_t key = 0;
  for (int s = 0; s < 2; ++s)
    for (Bitboard b = pos->pieces[s][PAWN]; b;) key ^= piece_keys[s][0][pop_lowest(&b)];
  // make_move toggles ep_key in both keys, so it belongs here too.
  if (pos->ep_square != NO_SQUARE) key ^= ep_key;
  return key;
}
