/*
 * Lets scripts make, list and look up Ed25519 key pairs by identity in a credential store. The
 * private key is stored as the credential's secret and the public key, behind a fixed prefix, as
 * its comment, which is what a lookup returns. The store is opened anew for each call, at the path
 * an installed function gives. Without such a path, listing and lookup answer an empty text and
 * making a pair answers handle 0.
 */
#include "script/compiler/code_signing_builtins.h"

#include <openssl/evp.h>

#include <memory>

#include "foundation/base64.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/startup_code.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

// A function rather than a path: it is asked again each time a store is opened, so its answer may
// change between calls.
IdentityStorePath sStorePath = nullptr;
const ProcessStateReset kResetIdentityStore([] { sStorePath = nullptr; });

constexpr char kPublicKeyPrefix[] = "public key: ";
// Raw Ed25519 private and public keys are both 32 bytes long, which makes 44 base64 characters.
constexpr std::size_t kRawKeySize = 32;

// This deleter and the next let unique_ptr free the OpenSSL objects on every return path.
struct PKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PKeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// The base64 of a key's raw 32 bytes; "" on failure.
std::string RawKeyBase64(EVP_PKEY* key, bool isPrivate) {
  unsigned char raw[kRawKeySize];
  // Goes in as the size of the buffer and comes back as the number of bytes written, so it is
  // checked again after the call.
  std::size_t length = sizeof raw;
  const int ok = isPrivate ? EVP_PKEY_get_raw_private_key(key, raw, &length)
                           : EVP_PKEY_get_raw_public_key(key, raw, &length);
  if (ok != 1 || length != kRawKeySize) return {};
  return Base64EncodeString(raw, length);
}

// The store, or null (logged) when the program has none.
std::unique_ptr<CCredentialStore> OpenStore() {
  const std::string path = sStorePath ? sStorePath() : std::string();
  if (path.empty()) return nullptr;
  return std::make_unique<CCredentialStore>(path);
}

// Argument index must already be text (no conversion): else error 17.
bool TextOnly(CParser* parser, ParameterArray* args, std::int32_t index, std::string& out) {
  const ScriptValue& value = *(*args)[index];
  // A number such as 12 is refused rather than taken as the identity "12".
  if (!value.IsText()) {
    ReportError(parser, kErrTypeConversion);
    return false;
  }
  out.assign(value.Text());
  return true;
}

}  // namespace

BV_STARTUP_CODE void InstallIdentityStore(IdentityStorePath path) { sStorePath = path; }

bool MakeEd25519KeyPair(std::string& privateKey, std::string& publicKey) {
  // Cleared first, so that a failure at any step leaves both texts empty instead of holding the
  // caller's old values.
  privateKey.clear();
  publicKey.clear();
  std::unique_ptr<EVP_PKEY_CTX, PKeyContextFree> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  EVP_PKEY* made = nullptr;
  // The order matters: keygen needs an initialised context, and made is set only when keygen
  // succeeds.
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1)
    return false;
  std::unique_ptr<EVP_PKEY, PKeyFree> key(made);
  privateKey = RawKeyBase64(key.get(), true);
  publicKey = RawKeyBase64(key.get(), false);
  // A pair is returned whole or not at all: if one half cannot be encoded, the other is dropped
  // too.
  if (privateKey.empty() || publicKey.empty()) {
    privateKey.clear();
    publicKey.clear();
    return false;
  }
  return true;
}

void IntrinsicEnumerateIdentities(CParser*, ParameterArray*, ScriptValue* result) {
  std::unique_ptr<CCredentialStore> store = OpenStore();
  SetTextResult(result, store ? store->ListAccounts(kIdentityService) : std::string());
}

void IntrinsicMakeEd25519KeyPairForIdentity(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string identity;
  if (!TextOnly(parser, args, 0, identity)) return;
  std::string privateKey;
  std::string publicKey;
  // With one or two arguments a new pair is made; from three on, the second is taken as the
  // private key and the third as the public key.
  if (args->Count() >= 3) {
    // Keys the script brings are kept as they are.
    if (!TextOnly(parser, args, 1, privateKey) || !TextOnly(parser, args, 2, publicKey)) return;
  } else if (!MakeEd25519KeyPair(privateKey, publicKey)) {
    LogMessage("[ERROR] could not make a key pair for identity %s", identity.c_str());
  }
  std::unique_ptr<CCredentialStore> store = OpenStore();
  // A missing store is given an error code of its own, so it takes the same way out as a failed
  // write.
  const int stored = store ? store->StoreCredential(IdentityCredentialTarget(kIdentityService, identity), privateKey,
                                                    kPublicKeyPrefix + publicKey)
                           : kCredentialBadTarget;
  // The keys reach the script only once they are stored; otherwise the result is handle 0, even
  // for keys the script brought.
  if (stored != 0) {
    result->SetHandle(0);
    return;
  }
  auto* array = new CAssociativeArray;
  // A temporary variable holds the array while its two elements are filled in by key.
  CVariable* holder = NewIdentifier(PStrConstant("keys"), kValueArray, static_cast<void*>(array));
  holder->ElementForText("private")->SetText(privateKey);
  holder->ElementForText("public")->SetText(publicKey);
  // The array moves to the result before the holder is disposed of, because disposing of a
  // variable releases the array it still holds.
  holder->mValue.MoveTo(*result);
  holder->Dispose();
}

void IntrinsicGetPublicKeyForIdentity(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string identity;
  if (!TextOnly(parser, args, 0, identity)) return;
  std::string secret;
  std::string comment;
  std::unique_ptr<CCredentialStore> store = OpenStore();
  // The comment is cleared on failure, so an unknown identity gives an empty text. The secret is
  // read along with it but not passed on.
  if (!store || store->ReadCredential(IdentityCredentialTarget(kIdentityService, identity), &secret, &comment) != 0)
    comment.clear();
  // The text still carries its prefix: a script gets "public key: " followed by the base64.
  SetTextResult(result, comment);
}

// Scripts find these functions by the names inserted here, so renaming one breaks the scripts that
// call it.
void RegisterCodeSigningIntrinsics(CNameTable* table) {
  table->Insert(NewVariable(PStrConstant("EnumerateIdentities"), &IntrinsicEnumerateIdentities));
  table->Insert(NewVariable(PStrConstant("MakeEd25519KeyPairForIdentity"), &IntrinsicMakeEd25519KeyPairForIdentity));
  table->Insert(NewVariable(PStrConstant("GetPublicKeyForIdentity"), &IntrinsicGetPublicKeyForIdentity));
}
