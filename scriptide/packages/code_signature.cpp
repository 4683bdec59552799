/*
 * Signs and checks texts with Ed25519 through OpenSSL, and looks up the keys for this in two
 * stores whose path functions InstallSigningStores sets. SignText and VerifySignature handle bare
 * base64, while MakeSignatureText and ParseSignatureText put the identity around it and take it
 * off again. The checks for files parse that text, pick a public key from a TrustedSigners list
 * and end in VerifyWithKeyText. Until the path functions are installed, TrustedSignerList gives an
 * empty list and IdentityPrivateKey gives null. A null list turns checking off, whereas an empty
 * list makes the checks fail.
 */
#include "scriptide/packages/code_signature.h"

#include <algorithm>

#include "foundation/base64.h"
#include "foundation/process_state.h"
#include "foundation/str_case.h"
#include "platform/credential_store.h"
#include "platform/settings_store.h"
#include "platform/startup_code.h"
#include "script/compiler/code_signing_builtins.h"

const char kTrustedSignersKey[] = "Code Signing\\Trusted Signers";
const char kMakerIdentityValue[] = "*maker";

namespace {

constexpr std::size_t kRawKeySize = 32;
constexpr std::size_t kSignatureSize = 64;
constexpr std::size_t kMaxSignaturePart = 999;
constexpr char kPublicKeyPrefix[] = "public key: ";

SigningStorePath sSettingsPath = nullptr;
SigningStorePath sCredentialsPath = nullptr;
// Puts both pointers back to null; after that InstallSigningStores has to run again before a
// signer or private key can be found.
const ProcessStateReset kResetSigningStores([] {
  sSettingsPath = nullptr;
  sCredentialsPath = nullptr;
});

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

SigningKey KeyFromBase64(std::string_view text, bool isPrivate) {
  // 32 bytes encode to 44 characters with padding (11 groups of 4). The decoded size is still
  // checked below, because 44 characters without padding would give 33 bytes.
  if (text.size() != 44) return nullptr;
  const std::string raw = Base64DecodeString(text.data(), text.size());
  if (raw.size() != kRawKeySize) return nullptr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  EVP_PKEY* key = isPrivate ? EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes, raw.size())
                            : EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes, raw.size());
  return SigningKey(key);
}

std::string RawKeyBase64(EVP_PKEY* key, bool isPrivate) {
  if (!key) return {};
  std::size_t length = 0;
  const int sized = isPrivate ? EVP_PKEY_get_raw_private_key(key, nullptr, &length)
                              : EVP_PKEY_get_raw_public_key(key, nullptr, &length);
  // The length is asked for before any bytes, so a key of another size is refused before the fixed
  // 32-byte buffer is written.
  if (sized != 1 || length != kRawKeySize) return {};
  unsigned char raw[kRawKeySize];
  const int ok = isPrivate ? EVP_PKEY_get_raw_private_key(key, raw, &length)
                           : EVP_PKEY_get_raw_public_key(key, raw, &length);
  if (ok != 1) return {};
  return Base64EncodeString(raw, length);
}

bool VerifyWithKeyText(std::string_view text, std::string_view signature, const std::string& keyText) {
  SigningKey key = PublicKeyFromBase64(keyText);
  return key && VerifySignature(text, signature, key.get());
}

}  // namespace

std::string SignText(std::string_view text, EVP_PKEY* privateKey) {
  if (!privateKey) return {};
  DigestContext context(EVP_MD_CTX_new());
  // Ed25519 does its own hashing: the digest argument has to stay null, and the text goes in whole
  // through one EVP_DigestSign call instead of updates.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, privateKey) != 1) return {};
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t length = 0;
  // With a null buffer the call just reports the signature length; insisting on 64 keeps the
  // second call inside the array.
  if (EVP_DigestSign(context.get(), nullptr, &length, bytes, text.size()) != 1 || length != kSignatureSize) return {};
  unsigned char signature[kSignatureSize];
  if (EVP_DigestSign(context.get(), signature, &length, bytes, text.size()) != 1) return {};
  return Base64EncodeString(signature, length);
}

bool VerifySignature(std::string_view text, std::string_view base64Signature, EVP_PKEY* publicKey) {
  // 64 bytes encode to 88 characters (22 groups of 4), so other lengths fail before decoding. 88
  // characters can also hold 65 or 66 bytes, hence the second size check.
  if (!publicKey || base64Signature.size() != 88) return false;
  const std::string signature = Base64DecodeString(base64Signature.data(), base64Signature.size());
  if (signature.size() != kSignatureSize) return false;
  DigestContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey) != 1) return false;
  // OpenSSL returns 1 for a match and 0 or a negative value otherwise, so the result is compared
  // with 1 and not used as a truth value.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
}

SigningKey PublicKeyFromBase64(std::string_view text) { return KeyFromBase64(text, false); }
SigningKey PrivateKeyFromBase64(std::string_view text) { return KeyFromBase64(text, true); }
std::string RawPublicKeyBase64(EVP_PKEY* key) { return RawKeyBase64(key, false); }
std::string RawPrivateKeyBase64(EVP_PKEY* key) { return RawKeyBase64(key, true); }

ParsedSignature ParseSignatureText(std::string_view text) {
  ParsedSignature parsed;
  if (text.size() <= 3) return parsed;
  // The marker may stand anywhere: in "disabled sig:Alice:c2ln" it is found at 9, rest becomes
  // "Alice:c2ln" and the colon at 5 splits it.
  const std::size_t start = text.find("sig:");
  if (start == std::string_view::npos) return parsed;
  const std::string_view rest = text.substr(start + 4);
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) {
    parsed.identity = parsed.signature = std::string(rest.substr(0, kMaxSignaturePart));
    return parsed;
  }
  // The colon is searched in the uncut rest and the parts are cut afterwards, so an overlong
  // identity is shortened without moving the start of the signature.
  parsed.identity = std::string(rest.substr(0, std::min(colon, kMaxSignaturePart)));
  parsed.signature = std::string(rest.substr(colon + 1, kMaxSignaturePart));
  return parsed;
}

std::string MakeSignatureText(std::string_view text, const std::string& identity, EVP_PKEY* privateKey) {
  const std::string signature = SignText(text, privateKey);
  if (signature.empty()) return {};
  // The identity is written without escaping and parsing ends it at the first colon, so it must
  // not contain one itself.
  return "sig:" + identity + ":" + signature;
}

std::string TrustedSigners::KeyFor(std::string_view identity) const {
  // The first matching entry wins when two names differ in case alone.
  for (const auto& [name, key] : entries)
    if (StrCaseEqual(name, identity)) return key;
  return {};
}

BV_STARTUP_CODE void InstallSigningStores(SigningStorePath settings, SigningStorePath credentials) {
  sSettingsPath = settings;
  sCredentialsPath = credentials;
}

TrustedSigners TrustedSignerList() {
  TrustedSigners signers;
  const std::string path = sSettingsPath ? sSettingsPath() : std::string();
  if (path.empty()) return signers;
  CSettingsStore store(path);
  if (store.Load() != 0) return signers;
  for (const std::string& name : store.ValueNames(kTrustedSignersKey)) {
    const SettingValue* value = store.GetValue(kTrustedSignersKey, name);
    // Values of another kind are skipped, so they neither add a signer nor name the maker.
    if (!value || value->kind != SettingKind::kText) continue;
    // This value holds an identity, not a key. The maker's key must be present as an ordinary
    // entry under that identity, or MakerKey returns "".
    if (StrCaseEqual(name, kMakerIdentityValue)) {
      signers.makerIdentity = value->bytes;
    } else {
      signers.entries.emplace_back(name, value->bytes);
    }
  }
  return signers;
}

SigningKey IdentityPrivateKey(const std::string& identity, std::string* comment) {
  if (comment) comment->clear();
  const std::string path = sCredentialsPath ? sCredentialsPath() : std::string();
  if (path.empty() || identity.empty()) return nullptr;
  CCredentialStore store(path);
  std::string secret;
  std::string stored;
  if (store.ReadCredential(IdentityCredentialTarget(kIdentityService, identity), &secret, &stored) != 0)
    return nullptr;
  // Set before the secret is decoded, so the comment can be filled although the returned key is
  // null.
  if (comment) *comment = stored;
  return PrivateKeyFromBase64(secret);
}

bool VerifyTextSignature(std::string_view text, std::string_view signatureText, const TrustedSigners* trusted) {
  if (!trusted) return true;
  const ParsedSignature parsed = ParseSignatureText(signatureText);
  // An empty identity fails here even for the maker's signature, unlike in
  // VerifyDataFileSignature.
  if (parsed.identity.empty()) return false;
  const std::string maker = trusted->MakerKey();
  if (!maker.empty() && VerifyWithKeyText(text, parsed.signature, maker)) return true;
  const std::string key = trusted->KeyFor(parsed.identity);
  return !key.empty() && VerifyWithKeyText(text, parsed.signature, key);
}

std::string DataFileMessage(bool packageFile, std::int16_t version) {
  return std::string(packageFile ? "BrantovalePackageFile" : "BrantovaleBlobFile") + std::to_string(version);
}

std::string DataFileContentMessage(bool packageFile, std::int16_t version, const std::string& itemsDigest) {
  return DataFileMessage(packageFile, version) + ":" + itemsDigest;
}

bool VerifyDataFileSignature(const DataFileSignature& file, const TrustedSigners* trusted) {
  if (!trusted) return true;
  const ParsedSignature kind = ParseSignatureText(file.signatureText);
  const ParsedSignature content = ParseSignatureText(file.contentSignature);
  // The content signature must come from the same identity as the kind signature.
  if (content.identity != kind.identity) return false;
  // The maker's key serves just the empty identity and the maker's own. A name differing from the
  // maker's in case goes through KeyFor, which ignores case and reaches the same entry.
  const bool maker = kind.identity.empty() || kind.identity == trusted->makerIdentity;
  const std::string key = maker ? trusted->MakerKey() : trusted->KeyFor(kind.identity);
  if (key.empty()) return false;
  // Both messages are rebuilt from the file's present kind, version and digest, so a change to one
  // of these after signing makes a comparison fail.
  return VerifyWithKeyText(DataFileMessage(file.packageFile, file.version), kind.signature, key) &&
         VerifyWithKeyText(DataFileContentMessage(file.packageFile, file.version, file.itemsDigest), content.signature,
                           key);
}
