/*
 * Checks the Unicode functions on UTF-8 text, single code points and whole strings, mostly by
 * running tables of inputs beside their expected results. The UTF-8 tests tie decoding, encoding,
 * walking, counting and offsets to one mixed-width sample, then cover ill-formed bytes. The
 * property tests ask many predicates about the same code point, so that neighbouring notions such
 * as decimal, digit and numeric are told apart. Trimming, case mapping and normalisation follow,
 * with inputs whose length or form changes. No state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/unicode.h"

namespace {

namespace u = telvar::unicode;

// --- UTF-8 ---

// 1, 2, 3 and 4 bytes per character: a, é, €, 😀, b.
constexpr std::string_view k_mixed = "a\u00e9\u20ac\U0001F600b";

// Decoding is compared with a literal first, so the round trip and the walk below rest on a known
// result and cannot agree merely by sharing a mistake.
TEST(UnicodeUtf8, DecodesEncodesAndWalksMixedText) {
  auto decoded = u::utf8_decode(k_mixed);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, U"a\u00e9\u20ac\U0001F600b");
  EXPECT_EQ(u::utf8_encode(*decoded), k_mixed);
  EXPECT_TRUE(u::utf8_valid(k_mixed));

  std::u32string walked;
  // The loop has no increment of its own: utf8_next moves pos past the character it returns, by 1,
  // 2, 3, 4 and 1 bytes here.
  for (std::size_t pos = 0; pos < k_mixed.size();) walked.push_back(u::utf8_next(k_mixed, pos));
  EXPECT_EQ(walked, *decoded);
}

TEST(UnicodeUtf8, CountsAndOffsets) {
  EXPECT_EQ(u::utf8_count(""), 0u);
  EXPECT_EQ(u::utf8_count(k_mixed), 5u);
  // Running sums of the widths 1, 2, 3, 4 and 1. The sixth entry, for index 5, is the end of the
  // text, so an index equal to the character count is valid.
  const std::size_t offsets[] = {0, 1, 3, 6, 10, 11};
  for (std::size_t i = 0; i < std::size(offsets); ++i)
    EXPECT_EQ(u::utf8_offset(k_mixed, i), offsets[i]) << i;
  // An index past the last character gives the end of the text, not an error.
  EXPECT_EQ(u::utf8_offset(k_mixed, 99), k_mixed.size());
  EXPECT_EQ(u::utf8_offset("abc", 2), 2u);

  // Long enough for the word-at-a-time paths, with characters straddling word boundaries.
  std::string text;
  // Each round adds 11 + 3 = 14 bytes and 8 characters. As 14 is no multiple of 8, the multi-byte
  // characters fall at changing places within 8-byte words.
  for (int i = 0; i < 13; ++i) text += std::string(k_mixed) + "xyz";
  EXPECT_EQ(u::utf8_count(text), 13u * 8u);
  // Character 60 lies after seven whole rounds, 7 * 14 = 98 bytes, and four more characters, which
  // take 1 + 2 + 3 + 4 = 10 bytes: offset 108.
  EXPECT_EQ(u::utf8_offset(text, 8 * 7 + 4), 7 * 14 + 10u);
  EXPECT_EQ(u::utf8_offset(text, 13 * 8), text.size());
}

TEST(UnicodeUtf8, AsciiCheck) {
  EXPECT_TRUE(u::is_ascii(""));
  // 0x7F is the highest ASCII value, so it must still pass.
  EXPECT_TRUE(u::is_ascii("plain ASCII text, longer than a word\x7f"));
  EXPECT_FALSE(u::is_ascii("ab\xc3\xa9"));
  EXPECT_FALSE(u::is_ascii("0123456789abcdef\x80"));  // high byte in the tail after full words
  // The literal is split because a hex escape takes in every hex digit that follows it; unsplit,
  // the digits would become part of \xff.
  EXPECT_FALSE(u::is_ascii("\xff" "0123456789abcdef"));
}

// An ill-formed input and its full message. The message names one byte by value, or gives a range
// when the bad sequence has several bytes: in "a", E2, 82, "A" the two bytes at 1-2 start a
// character that "A" cuts short.
struct DecodeErrorCase {
  std::string_view bytes;
  const char* message;
};
// Messages as Python 3.11 words them for bytes.decode("utf-8").
const DecodeErrorCase k_decode_errors[] = {
    {"\xC0\xAF", "'utf-8' codec can't decode byte 0xc0 in position 0: invalid start byte"},  // overlong
    {"\xED\xA0\x80", "'utf-8' codec can't decode byte 0xed in position 0: invalid continuation byte"},  // surrogate
    {"\xE2\x82", "'utf-8' codec can't decode bytes in position 0-1: unexpected end of data"},
    {"\xF4\x90\x80\x80", "'utf-8' codec can't decode byte 0xf4 in position 0: invalid continuation byte"},  // > U+10FFFF
    {"ab\xE2", "'utf-8' codec can't decode byte 0xe2 in position 2: unexpected end of data"},
    {"\x80", "'utf-8' codec can't decode byte 0x80 in position 0: invalid start byte"},
    {"a\xE2\x82" "A", "'utf-8' codec can't decode bytes in position 1-2: invalid continuation byte"},
    {"\xF0\x9F\x98", "'utf-8' codec can't decode bytes in position 0-2: unexpected end of data"},
    {"\xE0\x80\x80", "'utf-8' codec can't decode byte 0xe0 in position 0: invalid continuation byte"},
    {"\xF5\x80", "'utf-8' codec can't decode byte 0xf5 in position 0: invalid start byte"},
    {"\xF0\x80", "'utf-8' codec can't decode byte 0xf0 in position 0: invalid continuation byte"},
    {"\xC3\xA9\xFF", "'utf-8' codec can't decode byte 0xff in position 2: invalid start byte"},
};

// The validity check and the decoder must both refuse each input. The reported position is that of
// the first bad sequence: after the good C3 A9, the byte FF is at 2.
TEST(UnicodeUtf8, IllFormedInputIsAnError) {
  for (const DecodeErrorCase& c : k_decode_errors) {
    EXPECT_FALSE(u::utf8_valid(c.bytes)) << c.message;
    auto decoded = u::utf8_decode(c.bytes);
    ASSERT_FALSE(decoded) << c.message;
    EXPECT_EQ(decoded.error().kind, "UnicodeDecodeError");
    EXPECT_EQ(decoded.error().message, c.message);
  }
}

TEST(UnicodeUtf8, BrokenInputNeverReadsPastTheEnd) {
  // utf8_next and utf8_append guard their preconditions instead of producing or reading bad bytes.
  const std::string_view truncated = "a\xF0\x9F\x98";
  // Position 1 is the lead byte of a four-byte character of which three bytes are there. The whole
  // rest becomes one U+FFFD, and pos stops at the end, 4, so a walking loop finishes.
  std::size_t pos = 1;
  EXPECT_EQ(u::utf8_next(truncated, pos), U'\uFFFD');
  EXPECT_EQ(pos, truncated.size());

  std::string out;
  // A surrogate and a value just past the code space are each written as U+FFFD, while 0x10FFFF,
  // the last code point, is kept. The output therefore stays valid UTF-8.
  u::utf8_append(out, 0xD800);
  u::utf8_append(out, 0x110000);
  u::utf8_append(out, 0x10FFFF);
  EXPECT_EQ(out, "\uFFFD\uFFFD\U0010FFFF");
  EXPECT_TRUE(u::utf8_valid(out));
}

// --- Properties of one code point ---

struct PropertyCase {
  // One row of the table: a code point and the answer expected from each function. The order of
  // the fields is the order of the columns, so a new field needs a new column in every row.
  char32_t c;
  bool white_space, alpha, decimal, digit, numeric, alnum, lower, upper, titlecase, printable, id_start;
  // The digit's value from 0 to 9, or -1 where the code point is no decimal. Thai zero shows why 0
  // cannot mean "none".
  int decimal_value;
};
// Expected values from CPython 3.11: isspace, isalpha, isdecimal, isdigit, isnumeric, isalnum,
// islower, isupper, unicodedata.category == "Lt", isprintable, isidentifier, unicodedata.decimal.
const PropertyCase k_properties[] = {
    // c         ws al de di nu an lo up lt pr id  dv
    {U'a',       0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, -1},
    {U'Z',       0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, -1},
    {U'5',       0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 5},
    {U'_',       0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, -1},
    {U' ',       1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, -1},
    {U'\t',      1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
    {0x1C,       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},  // Python's isspace says yes; not White_Space
    {0xA0,       1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
    {0x2028,     1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
    {0x3000,     1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
    {0xB2,       0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, -1},  // ² is a digit, not a decimal
    {0x2460,     0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, -1},  // ①
    {0xBD,       0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, -1},  // ½ is only numeric
    {0x663,      0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 3},   // Arabic-Indic three
    {0xE50,      0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0},   // Thai zero
    {0x1D7D8,    0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0},   // mathematical double-struck zero
    {0x2167,     0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, -1},  // Roman numeral eight: Nl, Uppercase
    {0x4E09,     0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, -1},  // 三: a letter with a numeric value
    {0x1C5,      0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1, -1},  // ǅ
    {0x1C6,      0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, -1},
    {0xDF,       0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, -1},
    {0x130,      0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, -1},
    {0xAA,       0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, -1},  // ª: Lo with Other_Lowercase
    {0x2B0,      0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, -1},  // ʰ: Lm
    {0x345,      0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, -1},  // combining ypogegrammeni: Mn, Lowercase
    {0x301,      0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, -1},
    {0x200B,     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},  // zero width space: Cf
    {0xAD,       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
    {0xE000,     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},  // private use
    {0x378,      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},  // unassigned
    {0xD800,     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},  // lone surrogate
    {0x1F600,    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, -1},
    {0x110000,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},  // past the code space
};

TEST(UnicodeProperties, MatchCPython) {
  for (const PropertyCase& p : k_properties) {
    // Names the code point in any failure below, since the compared values are only true, false or
    // a small number. The cast makes it print as a hex number.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(p.c));
    EXPECT_EQ(u::is_white_space(p.c), p.white_space);
    EXPECT_EQ(u::is_alpha(p.c), p.alpha);
    EXPECT_EQ(u::is_decimal(p.c), p.decimal);
    EXPECT_EQ(u::is_digit(p.c), p.digit);
    EXPECT_EQ(u::is_numeric(p.c), p.numeric);
    EXPECT_EQ(u::is_alnum(p.c), p.alnum);
    EXPECT_EQ(u::is_lower(p.c), p.lower);
    EXPECT_EQ(u::is_upper(p.c), p.upper);
    EXPECT_EQ(u::is_titlecase(p.c), p.titlecase);
    EXPECT_EQ(u::is_printable(p.c), p.printable);
    EXPECT_EQ(u::is_identifier_start(p.c), p.id_start);
    EXPECT_EQ(u::decimal_value(p.c), p.decimal_value);
  }
}

// These predicates are not columns of the table above. U+0345 is cased although is_alpha denies
// it, and U+4E09 is a letter without case, so neither notion can stand in for the other.
TEST(UnicodeProperties, CasedIgnorableAlphabeticAndIdentifierContinue) {
  EXPECT_TRUE(u::is_cased(U'a'));
  EXPECT_TRUE(u::is_cased(0x345));
  EXPECT_FALSE(u::is_cased(0x4E09));
  EXPECT_TRUE(u::is_case_ignorable(U'.'));
  EXPECT_TRUE(u::is_case_ignorable(U'\''));
  EXPECT_TRUE(u::is_case_ignorable(0x301));
  EXPECT_FALSE(u::is_case_ignorable(U'a'));
  EXPECT_TRUE(u::is_alphabetic(0x2167));  // Alphabetic holds Nl, unlike is_alpha
  EXPECT_FALSE(u::is_alpha(0x2167));
  EXPECT_TRUE(u::is_alphabetic(0x345));
  for (char32_t c : {U'a', U'5', U'_', char32_t{0x301}, char32_t{0x663}})
    EXPECT_TRUE(u::is_identifier_continue(c)) << static_cast<unsigned>(c);
  // Superscript two is a digit but not a decimal, and may not continue an identifier; the decimal
  // U+0663 above may.
  for (char32_t c : {U'-', U' ', char32_t{0xB2}})
    EXPECT_FALSE(u::is_identifier_continue(c)) << static_cast<unsigned>(c);
}

// --- White space ---

TEST(UnicodeWhiteSpace, TrimAndSkip) {
  struct Case {
    std::string_view text, trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"  a b  ", "a b"},
      {"\u00a0\u3000x\u2028\u0085", "x"},  // two-, three-byte and NEL white space
      {"\u200bx\ufeff", "\u200bx\ufeff"},  // zero-width space and BOM are no White_Space
      {"\u00e9 \u00e9", "\u00e9 \u00e9"},  // a multi-byte character at either end stays whole
      {"\x1f" "1\x1f", "\x1f" "1\x1f"},  // not White_Space, though Python's strip() drops it
      {"\u2009\u2009", ""},
  };
  // Trimming works on whole characters, so the expected text never begins or ends inside a
  // multi-byte sequence.
  for (const Case& c : cases) EXPECT_EQ(u::trim_white_space(c.text), c.trimmed) << c.text;

  // Byte layout: "a" at 0, U+3000 at 1-3, the space at 4, U+00A0 at 5-6 and "b" at 7, 8 bytes in
  // all.
  const std::string_view text = "a\u3000 \u00a0b";
  std::size_t pos = 0;
  // On a character that is not white space the call returns false and must leave pos alone.
  EXPECT_FALSE(u::skip_white_space(text, pos));
  EXPECT_EQ(pos, 0u);
  pos = 1;
  // One call skips one character, so pos goes from 1 to 4 and not on over the space. The plural
  // function below skips the whole run and returns 7, where "b" stands.
  EXPECT_TRUE(u::skip_white_space(text, pos));
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(u::skip_white_spaces(text, 1), text.size() - 1);
  EXPECT_EQ(u::skip_white_spaces(text, text.size()), text.size());
}

// --- Case mapping ---

TEST(UnicodeCase, FullMappingsOfOneCharacter) {
  struct Case {
    // A pointer to the mapping under test, so one table serves upper, lower, title and fold. The
    // result is a string because one character may become several: U+0390 gives three.
    std::u32string (*map)(char32_t);
    char32_t c;
    std::u32string_view expected;
  };
  const Case cases[] = {
      {u::char_upper, 0xDF, U"SS"},
      {u::char_title, 0xDF, U"Ss"},
      {u::char_fold, 0xDF, U"ss"},
      {u::char_lower, 0xDF, U"\u00df"},
      {u::char_lower, 0x130, U"i\u0307"},
      {u::char_lower, 0x3A3, U"\u03c3"},  // alone, Σ is no final sigma
      {u::char_upper, 0x390, U"\u0399\u0308\u0301"},
      {u::char_title, 0x1C6, U"\u01c5"},
      {u::char_upper, 0x1C5, U"\u01c4"},
      {u::char_title, 0xFB01, U"Fi"},
      {u::char_upper, 0x149, U"\u02bcN"},
      {u::char_title, 0x345, U"\u0399"},
      {u::char_fold, 0x345, U"\u03b9"},
      {u::char_lower, U'Q', U"q"},
      {u::char_title, U'q', U"Q"},
      {u::char_fold, U'Q', U"q"},
      {u::char_upper, U'7', U"7"},
      {u::char_upper, 0xD800, U"\xD800"},
  };
  // A lone surrogate has no mapping and comes back unchanged.
  for (const Case& c : cases)
    EXPECT_EQ(c.map(c.c), c.expected) << "U+" << std::hex << static_cast<unsigned>(c.c);
}

// Whole texts add context that one character lacks. A capital sigma after a letter and at the end
// of its word lowers to U+03C2, also before a full stop or a space, while the first one in the
// same text gives U+03C3. Case folding ignores position and gives U+03C3 for both, so that the
// forms compare equal.
TEST(UnicodeCase, WholeTexts) {
  struct Case {
    std::string (*map)(std::string_view);
    std::string_view in, expected;
  };
  // Expected texts from CPython's str.lower, str.upper and str.casefold.
  const Case cases[] = {
      {u::upper, "\u00df", "SS"},
      {u::lower, "\u0130", "i\u0307"},
      {u::lower, "a\u0130", "ai\u0307"},
      {u::lower, "\u03a3\u0391\u03a3", "\u03c3\u03b1\u03c2"},  // final sigma
      {u::lower, "\u0391\u03a3.", "\u03b1\u03c2."},
      {u::lower, "\u0391\u03a3 a", "\u03b1\u03c2 a"},
      {u::casefold, "\u00df", "ss"},
      {u::casefold, "\u03a3\u0391\u03a3", "\u03c3\u03b1\u03c3"},
      {u::upper, "Stra\u00dfe", "STRASSE"},
      {u::casefold, "Stra\u00dfe", "strasse"},
      {u::upper, "\ufb01", "FI"},
      {u::lower, "\u00c0\u00c9\u00ce", "\u00e0\u00e9\u00ee"},
      {u::lower, "", ""},
      {u::upper, "Az@[`{09 hello", "AZ@[`{09 HELLO"},  // ASCII path: neighbours of the letters stay
      {u::lower, "Az@[`{09 HELLO", "az@[`{09 hello"},
      {u::casefold, "HeLLo World", "hello world"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.map(c.in), c.expected) << c.in;
}

// --- Normalisation ---

TEST(UnicodeNormalisation, NfcAndNfkc) {
  // The letter and its combining accent join into one code point.
  EXPECT_EQ(u::nfc("e\u0301"), "\u00e9");
  EXPECT_EQ(u::nfc("\u212b"), "\u00c5");  // Angstrom sign
  // NFC leaves the ligature alone because it differs from "fi" by compatibility only; NFKC on the
  // next line takes it apart.
  EXPECT_EQ(u::nfc("\ufb01"), "\ufb01");
  EXPECT_EQ(u::nfkc("\ufb01"), "fi");
  EXPECT_EQ(u::nfkc("x\u00b2"), "x2");
  // Takes three steps: the long s becomes a plain s, the dot below is ordered before the dot
  // above, and the three compose into one character.
  EXPECT_EQ(u::nfkc("\u1e9b\u0323"), "\u1e69");
  EXPECT_EQ(u::nfc("plain"), "plain");
  EXPECT_EQ(u::nfkc(""), "");
}

}  // namespace
