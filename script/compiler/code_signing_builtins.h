// The built-ins of the code signing of scripts: a signing identity is a named Ed25519 key
// pair kept in the user's credential store (platform/credential_store.h) under the target
// kIdentityService "/" identity, the secret the base64 private key and the comment
// "public key: " followed by the base64 public key (keys travel as the standard base64 of
// their 32 raw bytes). Scripts make, list and read identities with
//   MakeEd25519KeyPairForIdentity(identity [, private, public]) -> array private/public
//   GetPublicKeyForIdentity(identity) -> "public key: ..." or ""
//   EnumerateIdentities() -> the identities, each followed by a line feed
// The program installs the store's file at start-up; without one no identity is kept.
#pragma once

#include <string>

class CNameTable;
class CParser;
struct ParameterArray;
struct ScriptValue;

constexpr char kIdentityService[] = "YKAwupxz_Tytvezzk";

// The path of the credential store file, read at every call (null: none).
using IdentityStorePath = std::string (*)();
void InstallIdentityStore(IdentityStorePath path);

// A new Ed25519 key pair as base64 texts; false (both empty) when generation fails.
bool MakeEd25519KeyPair(std::string& privateKey, std::string& publicKey);

// Inserts the three built-ins into table (the scripts' built-in table).
void RegisterCodeSigningIntrinsics(CNameTable* table);

void IntrinsicEnumerateIdentities(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicMakeEd25519KeyPairForIdentity(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicGetPublicKeyForIdentity(CParser* parser, ParameterArray* args, ScriptValue* result);
