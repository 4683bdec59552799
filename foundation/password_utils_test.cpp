#include "foundation/password_utils.h"

#include <gtest/gtest.h>

#include "platform/testing/run_tool.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

std::string Scrambled(const std::string& password) {
  Str255 p;
  p[0] = static_cast<unsigned char>(password.size());
  std::memcpy(p + 1, password.data(), password.size());
  ScramblePassword(p);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

TEST(ScramblePasswordTest, OneWayAndStable) {
  std::string a = Scrambled("SECRET");
  EXPECT_EQ(a.size(), 29u);
  EXPECT_EQ(a, Scrambled("SECRET"));  // the check compares digests
  EXPECT_NE(a, Scrambled("SECRES"));
  EXPECT_EQ(a.find("SECRET"), std::string::npos);
  EXPECT_EQ(Scrambled(""), "");  // no password stays no password

  // One character typed composed or decomposed is one password.
  EXPECT_EQ(Scrambled("CAF\xC3\x89"), Scrambled("CAFE\xCC\x81"));

  // Nothing of a long password survives past the digest.
  Str255 p;
  std::string longPassword(200, 'P');
  p[0] = 200;
  std::memcpy(p + 1, longPassword.data(), 200);
  ScramblePassword(p);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 30), 171), std::string(171, '\0'));
}

// PBKDF2-HMAC-SHA256 as Python's hashlib computes it.
TEST(ScramblePasswordTest, MatchesAnIndependentKdf) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is not available";
  std::optional<std::string> output = RunOracle(
      {"python3", "-c",
       "import hashlib;print(hashlib.pbkdf2_hmac('sha256',b'SECRET',b'Brantovale document password',100000,29).hex())"});
  ASSERT_TRUE(output.has_value());
  std::string expected = output->substr(0, output->find('\n'));
  EXPECT_EQ(Hex(Scrambled("SECRET")), expected);
}

// A log-in record's hash as the document format has it: MD5 of the password upper-cased
// and in Windows-1252, checked against iconv and openssl.
TEST(LoginPasswordHash, UpperCasedWindows1252MD5) {
  const struct {
    const char* typed;
    const char* upper;  // what the oracle hashes
  } cases[] = {
      {"wonder", "WONDER"},
      {"Pässwort", "PÄSSWORT"},
      {"straße", "STRASSE"},    // full upper case
      {"naïve€", "NAÏVE€"},     // € is 0x80 in Windows-1252
      {"日本", "??"},           // characters the code page lacks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string hash = HashPasswordMD5Hex(c.typed);
    ASSERT_EQ(hash.size(), 32u);
    EXPECT_EQ(hash, HashPasswordMD5Hex(c.upper)) << "not case-sensitive";
    EXPECT_TRUE(LoginPasswordMatches(hash, c.typed));
    const auto oracle = RunOracle({"sh", "-c",
                                   std::string("printf %s '") + c.upper +
                                       "' | iconv -f UTF-8 -t WINDOWS-1252//TRANSLIT | openssl md5 -r"});
    if (!oracle) continue;
    EXPECT_EQ(oracle->substr(0, 32), hash);
  }
  EXPECT_FALSE(LoginPasswordMatches(HashPasswordMD5Hex("wonder"), "wander"));
  EXPECT_EQ(HashPasswordMD5Hex(""), "");
  EXPECT_FALSE(LoginPasswordMatches("", ""));
  EXPECT_FALSE(LoginPasswordMatches(HashPasswordMD5Hex("x"), "")) << "no way in without a password";
  EXPECT_TRUE(ConstantTimeEqual("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEqual("abc", "abd"));
  EXPECT_FALSE(ConstantTimeEqual("abc", "ab"));
}

}  // namespace
