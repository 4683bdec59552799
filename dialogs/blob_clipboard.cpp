/*
 * Carries a resource list to and from the clipboard as one run of bytes under a private format;
 * without a clipboard all three calls return false.
 */
#include "dialogs/blob_clipboard.h"

#include "platform/window/clipboard.h"
#include "scriptide/windows/resource_list_bytes.h"

bool PutBlobListOnClipboard(MClipboard* clipboard, CBlobList& list) {
  if (!clipboard) return false;
  // The bytes are made before the clipboard is cleared, so a list that yields none leaves the old
  // contents standing.
  const std::string bytes = ResourceListBytes(list, kBlobClipKind);
  if (bytes.empty()) return false;
  // The blob replaces whatever the clipboard held, as a copy of text would.
  clipboard->Clear();
  return clipboard->SetData(kBlobClipFormat, bytes);
}

bool BlobListOnClipboard(MClipboard* clipboard) {
  return clipboard && clipboard->GetData(kBlobClipFormat).has_value();
}

bool GetBlobListFromClipboard(MClipboard* clipboard, CBlobList& list) {
  if (!clipboard) return false;
  const std::optional<std::string> bytes = clipboard->GetData(kBlobClipFormat);
  return bytes && ReadResourceListBytes(*bytes, list) == noErr;
}
