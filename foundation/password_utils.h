// The one-way form in which the document keeps its password: the password is replaced
// by a slow salted digest, so the stored value never yields the password back. Equal
// passwords give equal digests, which is all the document's password check needs.
#pragma once

#include "foundation/types.h"

// Replaces the password in place by its digest (29 bytes); an empty password stays empty.
void ScramblePassword(StringPtr password);
