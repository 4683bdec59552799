#include "forms/layout_resources.h"

#include <algorithm>

#include "foundation/blob_list.h"
#include "foundation/encodings.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"

std::string ReadLayoutString(CResource& resource, std::size_t limit) {
  Str255 text;
  resource.GetPString(text);
  std::string result(reinterpret_cast<const char*>(text + 1), text[0]);
  if (!IsValidUTF8(result.data(), result.size())) result = MacRomanToUTF8(result.data(), result.size());
  return CutUTF8(result, limit);
}

void WriteLayoutString(CResource& resource, const std::string& text, std::size_t limit) {
  Str255 stored;
  StringToPStr(CutUTF8(text, std::min<std::size_t>(limit, 255)), stored);
  resource.PutPString(stored);
}

bool GetResourceBytes(CBlobList& list, FourCharCode type, std::int16_t id, std::string& bytes) {
  bytes.clear();
  CResource* resource = list.FindResource(type, id);
  if (!resource) return false;
  if (resource->data) bytes.assign(*resource->data, GetHandleSize(resource->data));
  return true;
}

void PutLayoutResourceBytes(CBlobList& list, FourCharCode type, std::int16_t id, const std::string& bytes) {
  AddResourceBytes(&list, bytes.data(), std::int32_t(bytes.size()), type, id);
}

std::string RemainingBytes(CResource& resource) {
  if (!resource.data) return {};
  const auto size = std::int64_t(GetHandleSize(resource.data));
  if (resource.cursor >= size) return {};
  std::string rest(*resource.data + resource.cursor, std::size_t(size - resource.cursor));
  resource.cursor = std::int32_t(size);
  return rest;
}
