// The system's private clip type for structured data, "UBLO" ("Brantovale Data"): a resource
// list (foundation/blob_list.h) serialised as one "MooM" blob of kind 'BLOB'. List windows
// and the List View Options window put column layouts and column collections on it; other
// running copies of the program read it back (on X11 it travels as the MIME type
// "application/x-brantovale-UBLO"). Readers check the header and let CBlobList::ReadFrom
// bound every count and length; a clip that does not read gives an empty list. Main thread.
#pragma once

#include <string>
#include <string_view>

#include "foundation/blob_list.h"

class MClipboard;

constexpr std::string_view kBlobClipFormat = "UBLO";
constexpr FourCharCode kBlobClipKind = MakeFourCharCode("BLOB");

// Replaces the clipboard's contents with the list; false without a clipboard or when the
// list cannot be written or the clipboard not owned.
bool PutBlobListOnClipboard(MClipboard* clipboard, CBlobList& list);
// Whether the clipboard holds the blob clip type (the paste commands are offered only then).
bool BlobListOnClipboard(MClipboard* clipboard);
// Reads the clipboard's blob list into list; false when there is none or it does not read.
bool GetBlobListFromClipboard(MClipboard* clipboard, CBlobList& list);
