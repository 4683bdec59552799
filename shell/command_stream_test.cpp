#include "shell/command_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/log.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs PairsOf(const AssociativeList& list) {
  Pairs pairs;
  for (std::size_t i = 0; i < list.Count(); ++i) pairs.emplace_back(list.NameAt(i), list.ValueAt(i));
  return pairs;
}

struct ParseCase {
  const char* line;
  bool ok;
  const char* word;  // what the line holds afterwards: the word, or the unparsed rest
  Pairs pairs;
};

void ExpectParse(const ParseCase& c) {
  SCOPED_TRACE(c.line);
  std::string line = c.line;
  AssociativeList parameters;
  EXPECT_EQ(ParseCommandParameters(line, parameters), c.ok);
  EXPECT_EQ(line, c.word);
  EXPECT_EQ(PairsOf(parameters), c.pairs);
}

TEST(ParseCommandParametersTest, SplitsWordsAndDelimitedValues) {
  const ParseCase cases[] = {
      {"version", true, "version", {}},
      {"version\r", true, "version", {}},
      {"version and other words", true, "version", {}},
      {"=2+3*4", true, "evaluate", {{"expr", "2+3*4"}}},
      {"=a = \"b\"", true, "evaluate", {{"expr", "a = \"b\""}}},
      {"open file=\"/a b/c=d.brantovale\"", true, "open", {{"file", "/a b/c=d.brantovale"}}},
      {"open   FILE=`x`   user='' pass=/p\"q/", true, "open", {{"FILE", "x"}, {"user", ""}, {"pass", "p\"q"}}},
      {"open my name=\"v\" rest", true, "open", {{"my name", "v"}}},
      {"open\tfile=\"x\"", true, "open\tfile=\"x\"", {}},
      {"open a=\"1\" file=\"x", false, "file=\"x", {{"a", "1"}}},
      {"open file=\"", false, "file=\"", {}},
      {"open file=", false, "file=", {}},
  };
  for (const ParseCase& c : cases) ExpectParse(c);
}

// What a line holds after parsing is logged and echoed (the XML name attribute), so no
// secret may stay in it, however the line fails.
TEST(ParseCommandParametersTest, MasksSecretsInWhatTheLineHoldsAfterwards) {
  const ParseCase cases[] = {
      {"open file=\"Books.brantovale\" login=\"anna:s3cret", false, "login=\"anna:***", {{"file", "Books.brantovale"}}},
      {"open pass=\"s3cret", false, "pass=\"***", {}},
      {"open DocPass=/s3cret", false, "DocPass=/***", {}},
      {"open file=\"brantovale://anna:s3cret@host/?doc=B", false, "file=\"brantovale://anna:***@host/?doc=B", {}},
      // An unclosed value swallows the pairs after it; they are masked inside it.
      {"open file='x.brantovale\" pass=\"s3cret\" user=\"anna\"", false,
       "file='x.brantovale\" pass=\"***\" user=\"anna\"", {}},
      {"open file='x\" login=\"anna:s3cret\"", false, "file='x\" login=\"anna:***\"", {}},
      // Parameters written without a space after the word become the word.
      {"open=\"x\"pass=\"s3cret\"", true, "open=\"x\"pass=\"***\"", {}},
      {"login=\"anna:s3cret\" open", true, "login=\"anna:***\"", {}},
      // Nothing secret: the rest as it was.
      {"open a=\"1\" file=\"x", false, "file=\"x", {{"a", "1"}}},
      {"open pass=", false, "pass=", {}},
  };
  for (const ParseCase& c : cases) ExpectParse(c);
}

TEST(ParseCommandParametersTest, LogsWhyALineIsMalformed) {
  std::string unmatched = "open file=\"x";
  std::string shortValue = "open file=";
  AssociativeList parameters;
  ParseCommandParameters(unmatched, parameters);
  EXPECT_EQ(GetLastMessage(), "unmatched param delimiter");
  ParseCommandParameters(shortValue, parameters);
  EXPECT_EQ(GetLastMessage(), "malformed parameter");
}

TEST(ParseCommandParametersTest, ConvertsNonUTF8ValuesOnlyWhenAsked) {
  std::string line = "x v=\"caf\xE9\"";
  std::string copy = line;
  AssociativeList converted;
  AssociativeList raw;
  ParseCommandParameters(line, converted, true);
  ParseCommandParameters(copy, raw, false);
  EXPECT_EQ(converted.Lookup("v"), "caf\xC3\xA9");
  EXPECT_EQ(raw.Lookup("v"), "caf\xE9");
}

TEST(ParameterConventionsTest, SwitchesFlagsAndNumbers) {
  AssociativeList p;
  p.Add("a", "true");
  p.Add("b", "TRUE");
  p.Add("c", "no");
  p.Add("d", "0");
  p.Add("e", "yes");
  p.Add("n", "42abc");
  p.Add("m", "-7");
  EXPECT_TRUE(IsTrueSwitch(p, "A"));
  EXPECT_FALSE(IsTrueSwitch(p, "b"));
  EXPECT_FALSE(IsTrueSwitch(p, "missing"));
  EXPECT_FALSE(FlagWithFalseSet(p, "c"));
  EXPECT_FALSE(FlagWithFalseSet(p, "d"));
  EXPECT_TRUE(FlagWithFalseSet(p, "e"));
  EXPECT_TRUE(FlagWithFalseSet(p, "missing"));
  EXPECT_EQ(DecimalParameter(p, "n"), 42);
  EXPECT_EQ(DecimalParameter(p, "m"), -7);
  EXPECT_EQ(DecimalParameter(p, "a"), 0);
}

TEST(ParameterListLogTextTest, MasksEverySecret) {
  AssociativeList p;
  p.Add("file", "brantovale://anna:s3cret@host:4000/?doc=Books");
  p.Add("login", "anna:hunter2");
  p.Add("PASS", "pw1");
  p.Add("docpass", "pw2");
  p.Add("user", "anna");
  const std::string text = ParameterListLogText(p);
  for (const char* secret : {"s3cret", "hunter2", "pw1", "pw2"}) EXPECT_EQ(text.find(secret), std::string::npos) << text;
  EXPECT_NE(text.find("brantovale://anna:***@host:4000/?doc=Books"), std::string::npos) << text;
  EXPECT_NE(text.find("login: anna:*** "), std::string::npos) << text;
  EXPECT_NE(text.find("user: anna "), std::string::npos) << text;
}

}  // namespace
