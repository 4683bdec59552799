#include "documents/document_signing_key.h"

#include <cstring>

#include "documents/general_data.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/random_bytes.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

std::string DocumentSigningKey(bool create) {
  CXDataFile* file = CurrentDocumentFile;
  if (!file || !file->IsOpenWithResources()) return {};
  if (Handle stored = file->GetResourceData(kSigningKeyType, 0)) {
    const std::size_t size = std::size_t(GetHandleSize(stored));
    if (size == kSigningKeySize) return std::string(*stored, size);
    LogMessage("[ERROR] the document's signing key is damaged");
    return {};
  }
  if (!create) return {};
  // A server document's resources are a copy fetched for this session: a key made here
  // would be gone at the next log-in, and another client would make its own.
  if (GeneralDataServer().IsServerDocument()) {
    LogMessage("[ERROR] a server document's signing key can only come from the server");
    return {};
  }
  std::string key(kSigningKeySize, '\0');
  FillRandomBytes(key.data(), key.size());
  Handle data = NewHandle(std::int32_t(key.size()));
  if (!data) return {};
  std::memcpy(*data, key.data(), key.size());
  if (file->AddResource(kSigningKeyType, 0, data) != noErr) return {};
  return key;
}
