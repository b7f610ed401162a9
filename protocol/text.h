// Small text helpers shared by the front ends.
#pragma once

#include <cstddef>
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

// A word from the input made safe to print back: each byte outside printable ASCII as
// \xHH, and the text cut (ending in "...") where it would not fit out (size bytes, >= 8).
inline void printable_word(const char* word, char* out, size_t size) {
  static const char HEX[] = "0123456789abcdef";
  size_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(word); *p; ++p) {
    const bool plain = *p > ' ' && *p < 0x7f;
    if (n + (plain ? 1 : 4) + 4 > size) {
      std::memcpy(out + n, "...", 3);
      n += 3;
      break;
    }
    if (plain) {
      out[n++] = char(*p);
    } else {
      out[n++] = '\\';
      out[n++] = 'x';
      out[n++] = HEX[*p >> 4];
      out[n++] = HEX[*p & 15];
    }
  }
  out[n] = '\0';
}

// A "#" word (a '#' with a blank or the line's end on both sides) and what follows it are a
// note for a person, as in the README's examples: the line is cut before it. No interface
// sends such a word outside a free text, which its callers leave alone.
inline void cut_note(char* line) {
  for (char* p = line; (p = std::strchr(p, '#')); ++p) {
    if ((p == line || p[-1] == ' ') && (p[1] == ' ' || p[1] == '\0')) {
      *p = '\0';
      return;
    }
  }
}

// True when the line begins with the word (blanks before it skipped) followed by a blank or
// its end.
inline bool line_begins_with_word(const char* line, const char* word) {
  while (*line == ' ') ++line;
  const size_t n = std::strlen(word);
  return std::strncmp(line, word, n) == 0 && (line[n] == ' ' || line[n] == '\0');
}

// The words of a line, taken one at a time. Splits the line in place; a copy of the reader
// looks ahead without consuming.
struct WordReader {
  char* next;
  char* end;
};

inline WordReader read_words(char* line) { return WordReader{line, line + std::strlen(line)}; }

// The next word, or null when the line has no more. Only the space separates words.
inline char* next_word(WordReader* words) {
  char* p = words->next;
  while (p < words->end && (*p == ' ' || *p == '\0')) ++p;
  if (p == words->end) {
    words->next = p;
    return nullptr;
  }
  char* word = p;
  while (p < words->end && *p != ' ' && *p != '\0') ++p;
  *p = '\0';
  words->next = p < words->end ? p + 1 : p;
  return word;
}

// The rest of the line from the reader on, the blanks around it dropped (in place): a value
// that may hold blanks, such as a folder list.
inline char* trimmed_rest(WordReader* words) {
  char* text = words->next;
  while (*text == ' ') ++text;
  for (char* end = text + std::strlen(text); end > text && end[-1] == ' ';) *--end = '\0';
  return text;
}

// The six FEN fields of a command, each followed by one blank, fit in this many characters.
constexpr int MAX_FEN_TEXT = 111;

// Joins the next four to six words (the last two, the counters, may be left out) into text
// (MAX_FEN_TEXT + 1 bytes), each followed by one blank, stopping before a word that begins
// with `stop` (when given); false when fewer than four come or they do not fit. The words
// that fitted stay in text either way.
inline bool join_fen_words(WordReader* words, char* text, const char* stop = nullptr) {
  size_t length = 0;
  int count = 0;
  text[0] = '\0';
  for (; count < 6; ++count) {
    WordReader ahead = *words;
    const char* word = next_word(&ahead);
    if (!word || (stop && begins_with(word, stop))) break;
    *words = ahead;
    const size_t n = std::strlen(word);
    if (length + n + 1 > size_t(MAX_FEN_TEXT)) return false;
    std::memcpy(text + length, word, n);
    length += n;
    text[length++] = ' ';
    text[length] = '\0';
  }
  return count >= 4;
}
