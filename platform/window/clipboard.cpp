/*
 * Maps format names to MIME types and keeps the in-memory clipboard as one map from format name to
 * bytes, with text as just another entry.
 */
#include "platform/window/clipboard.h"

std::string ClipboardMimeType(std::string_view format) {
  // The kinds other programs read travel under their standard types.
  if (format == kHTMLClipFormat) return "text/html";
  if (format == kRTFClipFormat) return "text/rtf";
  if (format == kFileListClipFormat) return "text/uri-list";
  return "application/x-brantovale-" + std::string(format);
}

bool CMemoryClipboard::SetText(std::string_view text) {
  // Drops the other formats too, so a caller offering several sets the text first and then adds
  // the rest with SetData.
  mData.clear();
  mData[std::string(kTextFormat)] = std::string(text);
  return true;
}

bool CMemoryClipboard::SetData(std::string_view format, std::string_view bytes) {
  mData[std::string(format)] = std::string(bytes);
  return true;
}

std::optional<std::string> CMemoryClipboard::GetData(std::string_view format) {
  auto found = mData.find(format);
  if (found == mData.end()) return std::nullopt;
  return found->second;
}
