/*
 * Tests signing, parsing and verification against keys and trusted signers set up through
 * SigningStores. The first test compares the results with the openssl program, so that signing and
 * checking cannot merely agree with each other. The later tests build signature texts with
 * MakeSignatureText, take the trusted list from TrustedSignerList, and then alter one input at a
 * time to see the check fail. Null trusted lists are covered too, where verification is expected
 * to succeed without a signature.
 */
#include "scriptide/packages/code_signature.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "foundation/base64.h"
#include "scriptide/packages/signing_test_util.h"

namespace {

using signing_test::KeyPair;
using signing_test::SigningStores;

// Asks the openssl program whether signature (base64) signs text under the raw public
// key (base64), given as DER with the Ed25519 SPKI prefix.
bool OpenSSLVerifies(const std::filesystem::path& folder, const std::string& text, const std::string& signature,
                     const std::string& publicKey) {
  // The 24 hex digits give 12 bytes; with the 32 raw key bytes after them the DER file is 44 bytes
  // long.
  const std::string prefix = HexToString("302a300506032b6570032100");
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before openssl reads it.
  std::ofstream(folder / "key.der", std::ios::binary) << prefix + Base64DecodeString(publicKey.data(), publicKey.size());
  std::ofstream(folder / "text", std::ios::binary) << text;
  std::ofstream(folder / "sig", std::ios::binary) << Base64DecodeString(signature.data(), signature.size());
  const std::string command = "openssl pkeyutl -verify -rawin -pubin -keyform DER -inkey " + (folder / "key.der").string() +
                              " -in " + (folder / "text").string() + " -sigfile " + (folder / "sig").string() +
                              " >/dev/null 2>&1";
  // A missing openssl program also gives a nonzero status and reads as "does not verify", so the
  // positive expectation needs the program to be installed.
  return std::system(command.c_str()) == 0;
}

TEST(CodeSignatureTest, SignaturesVerifyHereAndWithOpenSSL) {
  SigningStores stores;
  const KeyPair pair = stores.MakeIdentity("Alice");
  SigningKey privateKey = PrivateKeyFromBase64(pair.privateKey);
  SigningKey publicKey = PublicKeyFromBase64(pair.publicKey);
  ASSERT_TRUE(privateKey && publicKey);
  // An Ed25519 private key object carries its public half as well, so both raw forms can be read
  // from the one key.
  EXPECT_EQ(RawPublicKeyBase64(privateKey.get()), pair.publicKey);
  EXPECT_EQ(RawPrivateKeyBase64(privateKey.get()), pair.privateKey);

  const std::string text = "on Load\n  SysLog(\"hi\")\nend\n";
  const std::string signature = SignText(text, privateKey.get());
  ASSERT_EQ(signature.size(), 88u);
  EXPECT_TRUE(VerifySignature(text, signature, publicKey.get()));
  EXPECT_TRUE(OpenSSLVerifies(stores.Folder(), text, signature, pair.publicKey));
  // A single added space is enough to invalidate the signature, here and in openssl alike.
  EXPECT_FALSE(VerifySignature(text + " ", signature, publicKey.get()));
  EXPECT_FALSE(OpenSSLVerifies(stores.Folder(), text + " ", signature, pair.publicKey));
  // 16 characters instead of 88: refused by its length, before decoding.
  EXPECT_FALSE(VerifySignature(text, "bm90IGJhc2U2NA==", publicKey.get()));
  // Five characters instead of 44, so no key is built.
  EXPECT_EQ(PublicKeyFromBase64("short"), nullptr);
  EXPECT_EQ(SignText(text, nullptr), "");

  // The private key is read back from the credential store with its comment.
  std::string comment;
  SigningKey stored = IdentityPrivateKey("Alice", &comment);
  ASSERT_TRUE(stored);
  EXPECT_EQ(comment, "public key: " + pair.publicKey);
  // No identity of this name was made, so the lookup ends in a null key.
  EXPECT_EQ(IdentityPrivateKey("Bob"), nullptr);
}

TEST(CodeSignatureTest, ParseSignatureText) {
  struct Case {
    const char* text;
    const char* identity;
    const char* signature;
  };
  // The rows cover text before the marker, a missing second colon (the word becomes both parts), a
  // text of just 3 characters, no marker, an empty identity, and a further colon that stays in the
  // signature.
  const Case cases[] = {
      {"sig:Alice:c2ln", "Alice", "c2ln"},
      {"disabled sig:Alice:c2ln", "Alice", "c2ln"},
      {"sig:word", "word", "word"},
      {"sig", "", ""},
      {"no signature here", "", ""},
      {"sig::abc", "", "abc"},
      {"sig:a:b:c", "a", "b:c"},
  };
  for (const Case& c : cases) {
    const ParsedSignature parsed = ParseSignatureText(c.text);
    EXPECT_EQ(parsed.identity, c.identity) << c.text;
    EXPECT_EQ(parsed.signature, c.signature) << c.text;
  }
  // The 1200 characters after the marker contain no colon, so they take the branch without a
  // second part and are cut to 999.
  EXPECT_EQ(ParseSignatureText("sig:" + std::string(1200, 'x')).identity.size(), 999u);
}

TEST(CodeSignatureTest, TextSignaturesNeedATrustedSigner) {
  SigningStores stores;
  const KeyPair alice = stores.MakeIdentity("Alice");
  const KeyPair maker = stores.MakeIdentity("Maker");
  const KeyPair mallory = stores.MakeIdentity("Mallory");
  // Stored in lower case while the signature texts below say "Alice", so the first check passes
  // only if identities are compared ignoring case.
  stores.Trust("alice", alice.publicKey);
  stores.Trust("Maker", maker.publicKey, true);
  const TrustedSigners trusted = TrustedSignerList();
  EXPECT_EQ(trusted.makerIdentity, "Maker");

  const std::string text = "manifest lines\n";
  const auto signedBy = [&](const std::string& identity, const KeyPair& pair) {
    return MakeSignatureText(text, identity, PrivateKeyFromBase64(pair.privateKey).get());
  };
  EXPECT_TRUE(VerifyTextSignature(text, signedBy("Alice", alice), &trusted));
  // The maker's key is accepted whatever identity the text names.
  EXPECT_TRUE(VerifyTextSignature(text, signedBy("Anyone", maker), &trusted));
  // The signature itself is valid, but the identity has no entry in the list and the maker's key
  // does not match.
  EXPECT_FALSE(VerifyTextSignature(text, signedBy("Mallory", mallory), &trusted));
  // Here the identity is trusted, yet the signature was made with another key: the name alone is
  // not enough.
  EXPECT_FALSE(VerifyTextSignature(text, signedBy("Alice", mallory), &trusted));
  EXPECT_FALSE(VerifyTextSignature(text + "x", signedBy("Alice", alice), &trusted));
  // An empty signature text parses to an empty identity, which is rejected while a list is given;
  // the next line passes null instead and expects success.
  EXPECT_FALSE(VerifyTextSignature(text, "", &trusted));
  EXPECT_TRUE(VerifyTextSignature(text, "", nullptr));
}

TEST(CodeSignatureTest, DataFileSignatureCoversKindVersionAndItems) {
  SigningStores stores;
  const KeyPair alice = stores.MakeIdentity("Alice");
  const KeyPair maker = stores.MakeIdentity("Maker");
  stores.Trust("Alice", alice.publicKey);
  stores.Trust("Maker", maker.publicKey, true);
  const TrustedSigners trusted = TrustedSignerList();
  // Builds a consistently signed file: both signatures use the same key and identity, and the same
  // digest goes into the content message and the itemsDigest field.
  const auto file = [](const KeyPair& pair, const std::string& identity, bool package, std::int16_t version,
                       const std::string& digest) {
    SigningKey key = PrivateKeyFromBase64(pair.privateKey);
    return DataFileSignature{package, version, MakeSignatureText(DataFileMessage(package, version), identity, key.get()),
                             MakeSignatureText(DataFileContentMessage(package, version, digest), identity, key.get()),
                             digest};
  };
  EXPECT_EQ(DataFileMessage(false, 1), "BrantovaleBlobFile1");
  EXPECT_EQ(DataFileMessage(true, 2), "BrantovalePackageFile2");
  EXPECT_TRUE(VerifyDataFileSignature(file(alice, "Alice", false, 1, "d1"), &trusted));
  // The empty identity gives a text starting "sig::", which selects the maker's key.
  EXPECT_TRUE(VerifyDataFileSignature(file(maker, "", true, 2, "d1"), &trusted));
  EXPECT_TRUE(VerifyDataFileSignature(file(maker, "Maker", false, 0, "d1"), &trusted));

  DataFileSignature changed = file(alice, "Alice", false, 1, "d1");
  // The kind signature still verifies, since it covers no items; the content signature is the one
  // that fails.
  changed.itemsDigest = "d2";  // an item changed after signing
  EXPECT_FALSE(VerifyDataFileSignature(changed, &trusted));
  DataFileSignature otherKind = file(alice, "Alice", false, 1, "d1");
  // The rebuilt kind text changes from "BrantovaleBlobFile1" to "BrantovalePackageFile1", so the
  // kind signature no longer fits.
  otherKind.packageFile = true;
  EXPECT_FALSE(VerifyDataFileSignature(otherKind, &trusted));
  EXPECT_FALSE(VerifyDataFileSignature(file(maker, "Alice", false, 1, "d1"), &trusted));  // wrong key
  EXPECT_FALSE(VerifyDataFileSignature(DataFileSignature{false, 2, "", "", "d1"}, &trusted));  // unsigned
  EXPECT_TRUE(VerifyDataFileSignature(DataFileSignature{false, 2, "", "", "d1"}, nullptr));
  // Without a maker in the settings, the legacy form (no identity) has no key to check.
  TrustedSigners noMaker = trusted;
  // Clears the name in a copy; the maker's entry stays in the list, but MakerKey now returns "".
  noMaker.makerIdentity.clear();
  EXPECT_FALSE(VerifyDataFileSignature(file(maker, "", false, 0, "d1"), &noMaker));
}

}  // namespace
