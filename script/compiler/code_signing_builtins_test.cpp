/*
 * Compiles one small script whose handlers wrap the three built-ins, then calls those handlers by
 * name, so the built-ins run through the compiler and run time as a user's script would reach
 * them. Results come back as text, and an error as "error" and its number. SetUp must remove the
 * credential file and install the path before a test begins, since the tests share one process and
 * one store file.
 */
#include "script/compiler/code_signing_builtins.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/base64.h"
#include "script/compiler/compiler_test_util.h"

namespace {

using script_test::ScriptTest;

// Needs XDG_CONFIG_HOME to be set, since a std::string cannot be made from the null that getenv
// answers otherwise.
std::string StorePath() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/credentials"; }

// The base64 public key that belongs to a base64 private key; "" when it is no key.
std::string PublicKeyOf(const std::string& privateKey) {
  const std::string raw = Base64DecodeString(privateKey.data(), privateKey.size());
  // OpenSSL answers null unless the raw text is exactly the 32 bytes of an Ed25519 key.
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  if (!key) return {};
  unsigned char out[32];
  // Goes in as the room in the buffer and comes back as the bytes written.
  std::size_t length = sizeof out;
  const bool ok = EVP_PKEY_get_raw_public_key(key, out, &length) == 1;
  EVP_PKEY_free(key);
  return ok ? Base64EncodeString(out, length) : std::string();
}

class CodeSigningTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The store is a file of the process's private config folder: each test starts without it.
    std::filesystem::remove(StorePath());
    InstallIdentityStore(&StorePath);
    // An empty error text means the script compiled. In "bad", a number that no branch tests falls
    // past the endif to the last return.
    ASSERT_EQ(Compile("on make(who)\n let keys = MakeEd25519KeyPairForIdentity(who)\n"
                      " return keys[\"private\"] + \" \" + keys[\"public\"]\nend\n"
                      "on give(who, p, q)\n let keys = MakeEd25519KeyPairForIdentity(who, p, q)\n"
                      " return keys[\"public\"]\nend\n"
                      "on pub(who)\n return GetPublicKeyForIdentity(who)\nend\n"
                      "on list\n return EnumerateIdentities()\nend\n"
                      "on bad(n)\n if n = 1\n  return MakeEd25519KeyPairForIdentity()\n elseif n = 2\n"
                      "  return MakeEd25519KeyPairForIdentity(5)\n elseif n = 3\n"
                      "  return MakeEd25519KeyPairForIdentity(\"x\", \"p\", 3)\n elseif n = 4\n"
                      "  return GetPublicKeyForIdentity(\"a\", \"b\")\n endif\n return GetPublicKeyForIdentity(1)\nend\n"),
              "");
  }
  static ScriptValue Text(const char* text) {
    ScriptValue value;
    value.SetText(text);
    return value;
  }
};

TEST_F(CodeSigningTest, MakesKeepsAndListsIdentities) {
  EXPECT_EQ(Call("list"), "");
  const std::string pair = Call("make", {Text("alice")});
  const std::size_t space = pair.find(' ');
  ASSERT_NE(space, std::string::npos) << pair;
  const std::string privateKey = pair.substr(0, space);
  const std::string publicKey = pair.substr(space + 1);
  // 32 bytes make 11 groups of at most three, each written as 4 characters: 44 with the padding.
  EXPECT_EQ(publicKey.size(), 44u);
  EXPECT_EQ(PublicKeyOf(privateKey), publicKey);  // one key pair, not two halves of others
  EXPECT_EQ(Call("pub", {Text("alice")}), "public key: " + publicKey);

  // Keys a script brings are kept as given; a second make replaces the identity.
  EXPECT_EQ(Call("give", {Text("bob"), Text("p"), Text("q")}), "q");
  EXPECT_EQ(Call("pub", {Text("bob")}), "public key: q");
  EXPECT_NE(Call("make", {Text("alice")}), pair);
  // The second make for alice replaced her entry, so she is listed once.
  EXPECT_EQ(Call("list"), "alice\nbob\n");
  EXPECT_EQ(Call("pub", {Text("nobody")}), "");
}

TEST_F(CodeSigningTest, ArgumentErrors) {
  // Each number picks a branch of "bad": 1 and 4 pass a wrong count of arguments, the others a
  // number where a text belongs.
  const std::pair<double, const char*> cases[] = {{1, "error 6"}, {2, "error 17"}, {3, "error 17"}, {4, "error 6"},
                                                  {5, "error 17"}};
  for (const auto& [n, shown] : cases) EXPECT_EQ(Call("bad", {Number(n)}), shown) << n;
}

TEST_F(CodeSigningTest, WithoutAStoreNothingIsKept) {
  // Takes back the path SetUp installed, so the calls below find no store at all.
  InstallIdentityStore(nullptr);
  EXPECT_EQ(Call("give", {Text("carol"), Text("p"), Text("q")}), "error 40");  // no array came back
  EXPECT_EQ(Call("list"), "");
}

}  // namespace
