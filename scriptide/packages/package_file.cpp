/*
 * Converts between the bytes of a blob or package file and a PackageContents of window forms and
 * scripts, held as typed, numbered records in a blob list. Reading and writing feed the stored
 * record bytes to an ItemsDigest in the same order, forms first and then scripts, each by rising
 * id. The writer signs the resulting hex digest; the reader hands it out with the signature texts
 * and version, and does not verify them itself. A change to record order, numbering or layout must
 * therefore be made on both sides, or signed files stop verifying.
 */
#include "scriptide/packages/package_file.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

#include "foundation/base64.h"
#include "foundation/blob_list.h"
#include "foundation/byte_order.h"
#include "foundation/compression.h"
#include "foundation/encodings.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "scriptide/packages/code_signature.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "script/compiler/native_script.h"

namespace {

constexpr FourCharCode kFormType = MakeFourCharCode("form");
constexpr FourCharCode kScriptType = MakeFourCharCode("scpz");
constexpr FourCharCode kSignatureType = MakeFourCharCode("ssig");
constexpr FourCharCode kHeaderType = MakeFourCharCode("fhdr");
constexpr std::size_t kMaxName = 31;

// A length-prefixed name at data[at], made valid UTF-8 and cut to 31 bytes; false when it
// runs past the end.
bool ReadName(const std::string& data, std::size_t& at, std::string& name) {
  if (at >= data.size()) return false;
  const std::size_t length = static_cast<unsigned char>(data[at]);
  // The check above ensures at is below the size, so the subtraction cannot wrap; comparing what
  // remains also avoids overflow in a sum.
  if (data.size() - at - 1 < length) return false;
  Str255 text;
  text[0] = static_cast<unsigned char>(length);
  // The length comes from one byte, at most 255, so it fits behind the length byte of the Str255.
  std::memcpy(text + 1, data.data() + at + 1, length);
  // Advances by the stored length, not the cut one, so the fields after a name longer than 31
  // bytes are still found.
  at += 1 + length;
  EnsureUTF8(text, sizeof text);
  Str255 cut;
  StringToPStr(PStrToString(text), cut, kMaxName);
  name = PStrToString(cut);
  return true;
}

// One 'scpz' record; false when damaged (the record is dropped).
bool ReadScript(const std::string& data, PackageScript& script) {
  std::size_t at = 0;
  if (!ReadName(data, at, script.name)) return false;
  // Six bytes follow the name: 2 for the flags and 4 for the compressed length, both big-endian.
  if (data.size() - at < 6) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data()) + at;
  script.flags = ReadBig16(bytes);
  const std::uint32_t length = ReadBig32(bytes + 2);
  at += 6;
  // A length beyond the remaining bytes marks the record as damaged; extra bytes after the
  // compressed text are ignored.
  if (data.size() - at < length) return false;
  try {
    // Decompression can throw on bad data. Catching it here loses this one script, while
    // ReadPackageFile goes on with the next.
    script.text = ConvertLineEnds(decompress_string(data.substr(at, length)));
  } catch (const Exception& failure) {
    LogMessage("[ERROR] script %s of a package not loaded: %s", script.name.c_str(), failure.Message().c_str());
    return false;
  }
  return true;
}

// Writes the layout that ReadScript expects. A script named "Main" takes 1 + 4 bytes for the name,
// 6 for the numbers, then the compressed text.
std::string ScriptRecord(const PackageScript& script) {
  Str255 name;
  StringToPStr(script.name, name, kMaxName);
  const std::string compressed = compress_string(script.text);
  std::string record(reinterpret_cast<const char*>(name), std::size_t(name[0]) + 1);
  unsigned char numbers[6];
  WriteBig16(numbers, script.flags);
  WriteBig32(numbers + 2, std::uint32_t(compressed.size()));
  record.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  return record + compressed;
}

// Adds one record's type, id, length and bytes to the items digest.
void DigestRecord(EVP_MD_CTX* context, FourCharCode type, std::int16_t id, const std::string& data) {
  // 4 bytes of type, 2 of id and 4 of length. The length keeps neighbouring records apart, so
  // moving bytes from one to the next changes the digest.
  unsigned char head[10];
  WriteBig32(head, type);
  WriteBig16(head + 4, std::uint16_t(id));
  WriteBig32(head + 6, std::uint32_t(data.size()));
  EVP_DigestUpdate(context, head, sizeof head);
  EVP_DigestUpdate(context, data.data(), data.size());
}

struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The SHA-256 (hex) of the records in the order given.
class ItemsDigest {
 public:
  ItemsDigest() : mContext(EVP_MD_CTX_new()) { EVP_DigestInit_ex(mContext.get(), EVP_sha256(), nullptr); }
  void Add(FourCharCode type, std::int16_t id, const std::string& data) { DigestRecord(mContext.get(), type, id, data); }
  // Finishes the context, so it is called once, after the last Add. The 32 digest bytes become 64
  // hex digits.
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(mContext.get(), digest, &length);
    return HexEncodeBytes(digest, length);
  }

 private:
  std::unique_ptr<EVP_MD_CTX, DigestFree> mContext;
};

}  // namespace

// A form's definition is itself a resource list; its name stands at the start of the header record
// with id 0.
bool WindowDefinitionName(const std::string& definition, std::string& name) {
  OwnedBlobList form;
  if (ReadResourceListBytes(definition, form.list) != noErr) return false;
  CResource* header = form.list.FindResource(kHeaderType, 0);
  if (!header) return false;
  std::size_t at = 0;
  return ReadName(BytesOfHandle(header->data), at, name);
}

OSErr ReadPackageFile(const std::string& bytes, FourCharCode expectedType, PackageFile& file) {
  // Clears results of an earlier read first, so after an error the caller sees just the expected
  // type and empty contents.
  file = PackageFile();
  file.type = expectedType;
  OwnedBlobList owned;
  CBlobList& list = owned.list;
  if (const OSErr error = ReadResourceListBytes(bytes, list); error != noErr) return error;
  if (FourCharCode(list.versionRead) != expectedType) return kWrongPackageType;
  // Package files number their records from 1000, blob files from 0; WritePackageFile uses the
  // same bases.
  const std::int16_t base = expectedType == kPackageFileType ? 1000 : 0;
  ItemsDigest digest;
  for (std::int16_t id = base;; ++id) {
    CResource* resource = list.FindResource(kFormType, id);
    // Ids must run without a gap, since the first missing one ends the loop: with 0, 1 and 3
    // present, reading stops after 1.
    if (!resource) break;
    PackageForm form;
    form.definition = BytesOfHandle(resource->data);
    // Added before the name is checked, so a form left out of the contents still counts in the
    // digest; the script loop does the same with damaged records.
    digest.Add(kFormType, id, form.definition);
    if (WindowDefinitionName(form.definition, form.name)) file.contents.forms.push_back(std::move(form));
  }
  for (std::int16_t id = base;; ++id) {
    CResource* resource = list.FindResource(kScriptType, id);
    if (!resource) break;
    const std::string data = BytesOfHandle(resource->data);
    digest.Add(kScriptType, id, data);
    PackageScript script;
    if (ReadScript(data, script)) file.contents.scripts.push_back(std::move(script));
  }
  file.itemsDigest = digest.Hex();
  file.signatureText = ResourceBytes(list, kSignatureType, 0);
  file.contentSignature = ResourceBytes(list, kSignatureType, 2);
  file.version = GetResourceShort(&list, kSignatureType, 1);
  return noErr;
}

std::string WritePackageFile(const PackageContents& contents, FourCharCode type, const std::string& identity,
                             EVP_PKEY* key, std::int16_t version) {
  OwnedBlobList owned;
  CBlobList& list = owned.list;
  const bool package = type == kPackageFileType;
  const std::int16_t base = package ? 1000 : 0;
  ItemsDigest digest;
  std::int16_t id = base;
  for (const PackageForm& form : contents.forms) {
    PutResourceBytes(list, kFormType, id, form.definition);
    // The id moves on only here, after the record was stored under it, so that list and digest see
    // the same number.
    digest.Add(kFormType, id++, form.definition);
  }
  // Scripts start again at the base, because ids are counted separately for each type.
  id = base;
  for (const PackageScript& script : contents.scripts) {
    const std::string record = ScriptRecord(script);
    PutResourceBytes(list, kScriptType, id, record);
    digest.Add(kScriptType, id++, record);
  }
  // Without a key the passed version is replaced by 2 and no signature records are written.
  if (!key) version = 2;
  unsigned char versionBytes[2];
  WriteBig16(versionBytes, std::uint16_t(version));
  if (key) {
    const std::string kind = MakeSignatureText(DataFileMessage(package, version), identity, key);
    const std::string items =
        MakeSignatureText(DataFileContentMessage(package, version, digest.Hex()), identity, key);
    // Either signature failing gives an empty result, so a file with just one of the two is not
    // produced.
    if (kind.empty() || items.empty()) return {};
    PutResourceBytes(list, kSignatureType, 0, kind);
    PutResourceBytes(list, kSignatureType, 2, items);
  }
  // The version record is not part of the items digest; in a signed file both signed messages
  // contain the number, so it has to equal the one stored here.
  AddResourceBytes(&list, versionBytes, 2, kSignatureType, 1);
  return ResourceListBytes(list, type);
}
