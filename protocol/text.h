// Small text helpers shared by the front ends.
#pragma once

#include <cstring>

inline bool begins_with(const char* word, const char* prefix) {
  return std::strncmp(word, prefix, std::strlen(prefix)) == 0;
}

// Leading optional sign and digits as a decimal number; no digits give 0. Saturates.
inline int parse_int(const char* text) {
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    if (value < 3000000000LL) value = value * 10 + (*text - '0');
  if (negative) value = -value;
  if (value > 2147483647LL) return 2147483647;
  if (value < -2147483647LL) return -2147483647;
  return int(value);
}

// Splits line at spaces, in place; returns the number of words (at most max_words).
inline int split_words(char* line, char** words, int max_words) {
  int count = 0;
  for (char* p = line; *p && count < max_words;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    words[count++] = p;
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = '\0';
  }
  return count;
}
