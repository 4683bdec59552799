#include "foundation/pstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/memory.h"
#include "foundation/pstring_test_util.h"

namespace {

TEST(CuttingRule, DropsOnlyAnIncompleteTrailingSequence) {
  struct Case {
    std::string bytes;
    std::size_t kept;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"abc", 3},
      {"ab\xC3", 2},              // lone lead of two
      {"ab\xC3\xA9", 4},          // complete é
      {"ab\xE2\x82", 2},          // two bytes of €
      {"ab\xE2\x82\xAC", 5},      // complete €
      {"ab\xF0\x9F\x98", 2},      // three bytes of a four-byte sequence
      {"ab\xF0\x9F\x98\x80", 6},  // complete
      {"ab\xF0\x9F", 2},
      {"\xE2\x82", 0},            // incomplete at the very start
      {"\xF0\x9F\x98", 0},
      {"\xE2", 0},
      {"\x82", 1},                // a stray continuation byte is no sequence to drop
  };
  for (const Case& c : cases)
    EXPECT_EQ(UTF8CutLength(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.kept)
        << testing::PrintToString(c.bytes);
}

TEST(PStrConstant, InternsLiteralsOnce) {
  ConstStr255Param saveAs = PStrConstant("pSave As:");
  EXPECT_EQ(Text(saveAs), "Save As:");
  EXPECT_EQ(PStrConstant("Save As:"), saveAs);
  EXPECT_EQ(PStrConstant("pSave As:"), saveAs);
  EXPECT_EQ(Text(PStrConstant("p")), "");
  // Keys differing only in length or in one byte stay apart.
  EXPECT_NE(PStrConstant("pSave"), saveAs);
  EXPECT_EQ(Text(PStrConstant("pSave")), "Save");
  EXPECT_EQ(Text(PStrConstant("pSave As:x")), "Save As:x");
  EXPECT_EQ(PStrConstant("pSave"), PStrConstant("Save"));
  const std::string longest(300, 'q');
  EXPECT_EQ(PStrConstant(("p" + longest).c_str())[0], 255);
}

TEST(PStrConstant, ConcurrentInterningGivesOnePointer) {
  std::vector<std::thread> threads;
  std::vector<ConstStr255Param> seen(8);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &seen] {
      for (int i = 0; i < 200; ++i) PStrConstant(("pthread literal " + std::to_string(i)).c_str());
      seen[t] = PStrConstant("pthread literal 77");
    });
  for (auto& thread : threads) thread.join();
  for (ConstStr255Param p : seen) EXPECT_EQ(p, seen[0]);
}

// Texts laid back to back in byte order, offered as the interned copies before anything
// was interned (a fresh process: the death-test child runs only this test).
const unsigned char kSeedTexts[] = "\001A" "\003Bcd" "\004Code" "\004code";
const std::uint16_t kSeedOffsets[] = {0, 2, 6, 11};

// In a fresh process: the seed is taken, a second refused, and every thread interns the
// seeded texts to the seed and the others to one copy each. 0 when all holds.
int SeedAndInternFromThreads() {
  bool ok = PStrInternSeed(kSeedTexts, kSeedOffsets, 4);
  ok = ok && !PStrInternSeed(kSeedTexts, kSeedOffsets, 4);  // one seed a process
  std::vector<std::thread> threads;
  std::vector<std::array<ConstStr255Param, 5>> seen(4);
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([t, &seen] {
      seen[t] = {PStrConstant("pCode"), PStrConstant("pcode"), PStrConstant("pA"), PStrConstant("pBc"),
                 PStrConstant("pZ")};
    });
  for (auto& thread : threads) thread.join();
  for (const auto& pointers : seen) {
    ok = ok && pointers[0] == kSeedTexts + 6 && pointers[1] == kSeedTexts + 11 && pointers[2] == kSeedTexts;
    // Texts the seed lacks (a prefix of one included) are interned as before.
    ok = ok && pointers[3] == seen[0][3] && Text(pointers[3]) == "Bc" && pointers[4] == seen[0][4];
  }
  return ok ? 0 : 1;
}

TEST(PStrInternSeed, SeededTextsAreTheInternedCopiesForEveryThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(SeedAndInternFromThreads()), testing::ExitedWithCode(0), "");
}

TEST(PStrInternSeed, ASeedOfferedAfterInterningIsRefused) {
  PStrConstant("pinterned before the seed");
  EXPECT_FALSE(PStrInternSeed(kSeedTexts, kSeedOffsets, 4));
  EXPECT_NE(PStrConstant("pCode"), kSeedTexts + 6);
}

TEST(CToPStr, CutsAtTheLimitOnACharacterBoundary) {
  Str255 out;
  EXPECT_EQ(CToPStr(std::string(300, 'a').c_str(), out, 255), 255);
  EXPECT_EQ(out[0], 255);

  std::string lead2 = std::string(254, 'a') + "\xC3\xA9";  // byte 255 begins é
  CToPStr(lead2.c_str(), out, 255);
  EXPECT_EQ(out[0], 254);

  std::string lead3 = std::string(253, 'a') + "\xE2\x82\xAC";  // bytes 254, 255 begin €
  EXPECT_EQ(CToPStr(lead3.c_str(), out, 255), 255);
  EXPECT_EQ(out[0], 253);

  // Stopping at a smaller limit applies the rule even when the source ends there.
  CToPStr("ab\xE2\x82", out, 4);
  EXPECT_EQ(Text(out), "ab");
  EXPECT_EQ(CToPStr("short", out, 255), 5);
  EXPECT_EQ(Text(out), "short");
  EXPECT_EQ(CToPStr(nullptr, out, 255), 0);
  EXPECT_EQ(out[0], 0);
}

TEST(StringToPStr, CopiesWholeOrCutsOnACharacterBoundary) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string stored;
  };
  const std::string a254(254, 'a'), a253(253, 'a');
  const std::vector<Case> cases = {
      {"", 255, ""},
      {"short", 255, "short"},
      {std::string(255, 'x'), 255, std::string(255, 'x')},
      {std::string(300, 'x'), 255, std::string(255, 'x')},
      {std::string(300, 'x'), 1000, std::string(255, 'x')},  // never past the length byte
      {a254 + "\xC3\xA9", 255, a254},                         // byte 255 begins é
      {a253 + "\xE2\x82\xAC", 255, a253},                   // bytes 254, 255 begin €
      {"ab\xC3\xA9", 4, "ab\xC3\xA9"},                       // whole: nothing is cut
      {"ab\xE2\x82\xAC", 4, "ab"},
      {std::string("a\0b", 3), 255, std::string("a\0b", 3)},  // bytes, not a C string
  };
  for (const Case& c : cases) {
    Str255 out;
    EXPECT_EQ(StringToPStr(c.text, out, c.limit), c.stored.size()) << c.text.size() << " bytes, limit " << c.limit;
    EXPECT_EQ(Text(out), c.stored);
  }

  // The text may be the destination's own bytes (a string cut in place).
  Str255 inPlace;
  StringToPStr("hello world", inPlace);
  StringToPStr(std::string_view(reinterpret_cast<const char*>(inPlace + 7), 5), inPlace);
  EXPECT_EQ(Text(inPlace), "world");
}

TEST(PStrCopyMax, CopiesWholeOrCutsToTheBuffer) {
  Str255 out;
  std::memset(out, 'z', sizeof out);
  PStrCopyMax(P("hello"), out, 6);
  EXPECT_EQ(Text(out), "hello");
  PStrCopyMax(P("hello"), out, 4);
  EXPECT_EQ(Text(out), "hel");
  PStrCopyMax(P("a\xE2\x82\xAC"), out, 4);  // room for a and two bytes of €
  EXPECT_EQ(Text(out), "a");
  PStrCopyMax(P(""), out, 10);
  EXPECT_EQ(out[0], 0);
}

TEST(PStrCopyMax, WritesOnlyTheTextAndMayOverlap) {
  // Each length to 60 into a buffer that just holds it, one byte short (cut) and roomy, and
  // moved within one buffer a few bytes either way: the bytes past the copy stay as they were.
  for (int length = 0; length <= 60; ++length) {
    Str255 source;
    source[0] = static_cast<unsigned char>(length);
    for (int i = 1; i <= length; ++i) source[i] = static_cast<unsigned char>('a' + i % 26);
    for (const int size : {length + 1, length, 255}) {
      if (size < 1) continue;
      std::array<unsigned char, 300> out;
      out.fill(0xA5);
      PStrCopyMax(source, out.data(), size);
      const int kept = std::min(length, size - 1);
      ASSERT_EQ(out[0], kept) << length << " into " << size;
      ASSERT_EQ(std::memcmp(out.data() + 1, source + 1, std::size_t(kept)), 0) << length << " into " << size;
      ASSERT_TRUE(std::all_of(out.begin() + 1 + kept, out.end(), [](unsigned char b) { return b == 0xA5; }))
          << length << " into " << size;
    }
    for (const int shift : {-5, -1, 1, 5}) {
      std::array<unsigned char, 300> buffer;
      buffer.fill(0xA5);
      std::memcpy(buffer.data() + 20, source, std::size_t(length) + 1);
      PStrCopyMax(buffer.data() + 20, buffer.data() + 20 + shift, 256);
      ASSERT_EQ(Text(buffer.data() + 20 + shift), Text(source)) << length << " moved by " << shift;
    }
  }
}

TEST(PStrConversions, InPlaceAndCopies) {
  P s("abc");
  char* c = PToCStr(s);
  EXPECT_STREQ(c, "abc");
  EXPECT_EQ(Text(CToPStrInPlace(c)), "abc");

  char copy[256];
  EXPECT_STREQ(PToCStrCopy(P("xyz"), copy), "xyz");
}

TEST(StringHandles, NewStringAndSetString) {
  EXPECT_EQ(NewString(nullptr), nullptr);
  Handle empty = NewString(P(""));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GetHandleSize(empty), 1u);
  EXPECT_EQ((*empty)[0], 0);
  EXPECT_EQ(MemError(), 0);

  Handle h = NewString(P("abc"));
  EXPECT_EQ(GetHandleSize(h), 4u);
  SetString(h, P("longer text"));
  EXPECT_EQ(GetHandleSize(h), 12u);
  EXPECT_EQ(Text(reinterpret_cast<ConstStr255Param>(*h)), "longer text");
  SetString(h, P("x"));
  EXPECT_EQ(GetHandleSize(h), 2u);
  EXPECT_EQ(Text(reinterpret_cast<ConstStr255Param>(*h)), "x");
  DisposeHandle(h);
  DisposeHandle(empty);
}

TEST(PStrCompare, CaselessOrder) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{"abc", "ABC", 0},
                                         {"ab", "abc", -1},
                                         {"", "a", -1},
                                         {"a", "", 1},
                                         {"", "", 0},
                                         {"b", "a", 1},
                                         {"[", "a", 1},         // a folds to A, which is below [
                                         {"\xC3\xA9", "\xC3\x89", 1},  // only ASCII folds
                                         {"Zebra", "apple", 1}}) {
    EXPECT_EQ(PStrCompare(P(c.a), P(c.b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(PStrCompareC(P(c.a), c.b), c.expected) << c.a << " vs " << c.b;
  }
  // A shorter string padded by zero bytes still comes first.
  EXPECT_EQ(PStrCompare(P("ab"), P(std::string("ab\0", 3))), -1);
}

TEST(PStrCompare, RandomNamesKeepThePaddedCaselessOrder) {
  // The order as first defined: positions past an end count as the byte 0, ASCII letters
  // fold to upper case, the first difference decides, else the shorter comes first.
  auto padded = [](const std::string& a, const std::string& b) {
    auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : int(c); };
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const int d = fold(i < a.size() ? a[i] : 0) - fold(i < b.size() ? b[i] : 0);
      if (d != 0) return d < 0 ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  };
  const std::string alphabet("aAzZ_@[`{09\xC3\xA9\x7F\x00", 15);
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string a(random() % 6, ' ');
    for (char& c : a) c = alphabet[random() % alphabet.size()];
    std::string b = a.substr(0, random() % (a.size() + 1));
    for (std::size_t n = random() % 4; n > 0; --n) b += alphabet[random() % alphabet.size()];
    EXPECT_EQ(PStrCompare(P(a), P(b)), padded(a, b)) << i;
  }
}

TEST(PStrMatch, AtEndsTheComparisonAndAtInnerAtSearches) {
  struct Case {
    const char* s;
    const char* pattern;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{"DUVIVIER", "Duvi@", 0},
                                         {"duvi", "Duvi@", 0},
                                         {"Duv", "Duvi@", -1},
                                         {"Smith and Duvivier", "@duviv@", 0},
                                         {"Smith", "@duviv@", 1},
                                         {"", "@", 0},
                                         {"", "", 0},
                                         {"", "a", -1},
                                         {"a", "", 1},
                                         {"abc", "ABC", 0},
                                         {"abd", "abc", 1},
                                         {"a@", "ab", -1},  // '@' in s is an ordinary byte
                                         {"@@", "@@", 0}}) {
    EXPECT_EQ(PStrMatch(P(c.s), P(c.pattern)), c.expected) << c.s << " ~ " << c.pattern;
    EXPECT_EQ(PStrMatchC(P(c.s), c.pattern), c.expected) << c.s << " ~ " << c.pattern;
  }
}

TEST(PStrMatchWild, QuestionMarkAndAtInEitherString) {
  struct Case {
    const char* s;
    const char* pattern;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{"abc", "a?c", 0},
                                         {"a?c", "abc", 0},
                                         {"abc", "a?d", -1},
                                         {"ab@zzz", "abc", 0},
                                         {"abc", "ab@", 0},
                                         {"@x", "", 0},
                                         {"x", "", 1},
                                         {"Smith and Co", "@and@", 0}}) {
    EXPECT_EQ(PStrMatchWild(P(c.s), P(c.pattern)), c.expected) << c.s << " ~ " << c.pattern;
  }
}

TEST(CompareBytes, RangesWithAtRules) {
  auto plain = [](const std::string& a, const std::string& b) {
    return CompareBytesCaseless(a.data(), int(a.size()), b.data(), int(b.size()));
  };
  auto at = [](const std::string& a, const std::string& b) {
    return CompareBytesCaselessAt(a.data(), int(a.size()), b.data(), int(b.size()));
  };
  EXPECT_EQ(plain("abc", "ABC"), 0);
  EXPECT_EQ(plain("ab", "abc"), -1);
  EXPECT_EQ(plain("", "@x"), 0);
  EXPECT_EQ(plain("", "x"), -1);
  EXPECT_EQ(plain("@x", ""), 0);
  EXPECT_EQ(plain("x", ""), 1);
  EXPECT_EQ(plain("a@c", "abc"), -1);  // '@' is below 'B'
  EXPECT_EQ(at("a@c", "abz"), 0);
  EXPECT_EQ(at("abz", "a@c"), 0);
  EXPECT_EQ(at("abd", "abc"), 1);
}

TEST(PStrSearch, FindCharPosAndPosExact) {
  P text("Detail.Account");
  EXPECT_EQ(PStrFindChar(text, '.', 1), 7);
  EXPECT_EQ(PStrFindChar(text, 'A', 1), 8);
  EXPECT_EQ(PStrFindChar(text, 'A', 9), 0);
  EXPECT_EQ(PStrFindChar(text, 'D', 0), 1);

  EXPECT_EQ(PStrPos(text, P("detail.")), 1);
  EXPECT_EQ(PStrPos(text, P("account")), 8);
  EXPECT_EQ(PStrPos(text, P("ledger")), 0);
  EXPECT_EQ(PStrPos(P(""), P("x")), 0);

  EXPECT_EQ(PStrPosExact(P("Acc"), text), 8);
  EXPECT_EQ(PStrPosExact(P("acc"), text), 0);
  EXPECT_EQ(PStrPosExact(P("unt"), text), 12);
  EXPECT_EQ(PStrPosExact(P("ntx"), text), 0);
}

TEST(PStrEditing, DeleteFrontAbbreviateUnderscores) {
  P s("abcdef");
  PStrDeleteFront(s, 0);
  PStrDeleteFront(s, -3);
  EXPECT_EQ(Text(s), "abcdef");
  PStrDeleteFront(s, 2);
  EXPECT_EQ(Text(s), "cdef");
  PStrDeleteFront(s, 99);
  EXPECT_EQ(Text(s), "");

  P a("abcdefghij");
  PStrAbbreviate(a, 4, 6);
  EXPECT_EQ(Text(a), "abc-ij");
  P b("short");
  PStrAbbreviate(b, 2, 10);
  EXPECT_EQ(Text(b), "short");
  P c("abcdefghij");
  PStrAbbreviate(c, 50, 6);  // a position past the result lands on its last byte
  EXPECT_EQ(Text(c), "abcde-");

  P u("a b@c");
  SpacesToUnderscores(u);
  EXPECT_EQ(Text(u), "a_b_c");
}

TEST(PStrReplaceAll, LeftToRightWithinTheBuffer) {
  P s("a-b-c");
  PStrReplaceAll(s, P("-"), P("--"));  // continues after each replacement: no runaway
  EXPECT_EQ(Text(s), "a--b--c");
  PStrReplaceAll(s, P("--"), P(""));
  EXPECT_EQ(Text(s), "abc");
  PStrReplaceAll(s, P("B"), P("x"));  // case-sensitive
  EXPECT_EQ(Text(s), "abc");
  PStrReplaceAll(s, P(""), P("x"));   // empty find: nothing
  EXPECT_EQ(Text(s), "abc");

  // Growing past 255 bytes cuts the result on a character boundary.
  P big(std::string(200, 'e'));
  PStrReplaceAll(big, P("e"), P("\xE2\x82\xAC"));
  EXPECT_EQ(big.s[0], 255);
  EXPECT_EQ(UTF8CutLength(big.s + 1, big.s[0]), big.s[0]);
  EXPECT_EQ(Text(big), [] {
    std::string r;
    for (int i = 0; i < 85; ++i) r += "\xE2\x82\xAC";
    return r;
  }());
}

}  // namespace
