// Ed25519 code signatures of scripts, window definitions, package manifests and blob and
// package files. A signature text is "sig:" identity ":" base64 signature (64 bytes); keys
// travel as the base64 of their 32 raw bytes. Identities (key pairs) live in the user's
// credential store under kIdentityService "/" identity; the public keys that loading for
// running trusts come from the settings (TrustedSignerList), never from the program.
//
// What is signed:
//   package-folder file      its bytes exactly as written (tail of its manifest line)
//   package manifest         every byte after its first line (the "manifest:sig:" line)
//   blob / package file      'ssig' 0: "BrantovaleBlobFile" or "BrantovalePackageFile" and
//                            the version in decimal (kind and version only), and 'ssig' 2:
//                            that text, ":" and the SHA-256 (hex) of the items, so that
//                            changed scripts or windows no longer verify (ItemsDigest).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <openssl/evp.h>

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using SigningKey = std::unique_ptr<EVP_PKEY, KeyFree>;

// The base64 signature of text, or "" on any failure.
std::string SignText(std::string_view text, EVP_PKEY* privateKey);
// True only when base64Signature is a valid signature of text under publicKey.
bool VerifySignature(std::string_view text, std::string_view base64Signature, EVP_PKEY* publicKey);

// A key from the base64 of its 32 raw bytes; null when the text is not one.
SigningKey PublicKeyFromBase64(std::string_view text);
SigningKey PrivateKeyFromBase64(std::string_view text);
// The base64 of a key's raw 32 bytes; "" on failure.
std::string RawPublicKeyBase64(EVP_PKEY* key);
std::string RawPrivateKeyBase64(EVP_PKEY* key);

struct ParsedSignature {
  std::string identity;
  std::string signature;
};
// Splits the first "sig:" of text into identity (up to the next ':') and signature (the
// rest), each cut to 999 characters. Without "sig:" (or for 3 characters or fewer) both
// are empty; without the second ':' the whole rest is both.
ParsedSignature ParseSignatureText(std::string_view text);
// "sig:" identity ":" SignText(text, key); "" when signing fails (never a signature text
// with an empty signature).
std::string MakeSignatureText(std::string_view text, const std::string& identity, EVP_PKEY* privateKey);

// The public keys that loading for running trusts: one entry per identity, the maker's
// among them when the settings name it. Identities compared ignoring ASCII case.
struct TrustedSigners {
  std::vector<std::pair<std::string, std::string>> entries;  // identity, base64 public key
  std::string makerIdentity;                                 // "" when none is set
  // The key of identity, or "" when it is not trusted.
  std::string KeyFor(std::string_view identity) const;
  std::string MakerKey() const { return makerIdentity.empty() ? std::string() : KeyFor(makerIdentity); }
};

// Settings key of the trusted signers: text values, name = identity, value = base64
// public key; the text value kMakerIdentityValue names the maker's identity among them.
extern const char kTrustedSignersKey[];
extern const char kMakerIdentityValue[];

// Where the signing code finds the settings and the credential store (paths read at every
// call; empty: none). Installed at start-up.
using SigningStorePath = std::string (*)();
void InstallSigningStores(SigningStorePath settings, SigningStorePath credentials);
// The trusted signers of the installed settings (empty when none are installed).
TrustedSigners TrustedSignerList();
// The private key of identity from the credential store, and the comment stored beside it
// ("public key: ..."); null when the user holds none.
SigningKey IdentityPrivateKey(const std::string& identity, std::string* comment = nullptr);

// Check of a package-folder file or manifest against its signature text. Without trusted
// signers: true. With: the identity must be trusted (or the maker's key verifies) and the
// signature must verify.
bool VerifyTextSignature(std::string_view text, std::string_view signatureText, const TrustedSigners* trusted);

// What VerifyDataFileSignature checks of a blob or package file.
struct DataFileSignature {
  bool packageFile = false;     // 'Sbpk' (else 'ZOra')
  std::int16_t version = 0;     // 'ssig' 1, 0 when absent
  std::string signatureText;    // 'ssig' 0
  std::string contentSignature; // 'ssig' 2
  std::string itemsDigest;      // ItemsDigest of the file's items
};
// The signed kind text: "BrantovaleBlobFile" or "BrantovalePackageFile" and the version.
std::string DataFileMessage(bool packageFile, std::int16_t version);
// The text 'ssig' 2 signs: the kind text, ':' and the items' digest.
std::string DataFileContentMessage(bool packageFile, std::int16_t version, const std::string& itemsDigest);
// Verification mode: without trusted signers true; with them, both the kind signature and
// the content signature must verify under the key of the file's identity (the maker's when
// the identity is empty or the maker's). A failure is never excused.
bool VerifyDataFileSignature(const DataFileSignature& file, const TrustedSigners* trusted);
