// The open document's signing key: 32 random bytes, made once (on the document's first
// keyed signature) and kept among the document's own resources, so that it travels with
// the books (copies, backups) but leaves them by no other road: the whole-document dump
// and the API export skip its type, a loaded dump cannot bring one in, and no script or
// query built-in reads resources of the document.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/types.h"

constexpr FourCharCode kSigningKeyType = MakeFourCharCode("SigK");
constexpr std::size_t kSigningKeySize = 32;

// The key's bytes, or "" when the open document has none. With create, a missing key is
// made and stored in the document's resources (saved with the document), except in a
// server document, whose resources are this session's copy (logged). "" also when no
// document with resources is open, or the stored key is not kSigningKeySize bytes (logged;
// such a key is damage and is not replaced).
std::string DocumentSigningKey(bool create);
