// The two identifiers a document carries in its globals: the GUID text of documentUUID
// and the 29-character unique stamp of guid (also the identifier of new serial and batch
// stock). Both are made fresh on each call.
#pragma once

#include "foundation/types.h"

// A new random GUID as "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X" (36 characters)
// into out; returns out.
StringPtr MakeGuidString(StringPtr out);
// A new 29-character stamp: this installation's identity text (without its first ten
// characters), the checksum of the open document's name, the date and time, the ticks
// since start and the name, cut to 29 characters ("x" fills a short one).
void MakeUniqueStamp(StringPtr out);
