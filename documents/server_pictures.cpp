/*
 * Turns picture owners into the parameters of two server requests and sends them. Fetches go
 * straight from OwnerParams to SendServerRequest. Puts pass through FitsThePut and then Put, which
 * asks whether the server takes the operation. Removal is a put with empty data, so it skips the
 * size checks but still needs a server that takes puts.
 */
#include "documents/server_pictures.h"

#include "documents/picture_data.h"
#include "documents/picture_folder.h"
#include "foundation/base64.h"
#include "foundation/log.h"
#include "foundation/server_hooks.h"
#include "foundation/server_op_codes.h"
#include "platform/ui_port.h"

namespace {

// The largest picture the wire carries (its hexadecimal text at most 29,999,000
// characters), and the least that can be a picture put from memory.
constexpr std::size_t kLargestPicture = 14999500;
constexpr std::size_t kSmallestPicture = 10;

std::string Hex(std::string_view bytes) { return HexEncodeBytes(bytes.data(), bytes.size()); }

// "type" and the owner's parameter, as both requests begin.
ServerRequestParams OwnerParams(const ServerPictureOwner& owner) {
  // The sequence number travels as plain decimal, while codes and keys go as hexadecimal: product
  // "AB" gives type=product, prodcode=4142.
  if (owner.type == "transaction") return {{"type", owner.type}, {"seq", owner.key}};
  return {{"type", owner.type}, {owner.type == "product" ? "prodcode" : "key", Hex(owner.key)}};
}

// The data fit the wire (and, put from memory, can be a picture); false after the alert.
bool FitsThePut(std::string_view data, bool fromMemory) {
  // The limit counts raw bytes, before hexadecimal doubles them: exactly 14,999,500 bytes pass and
  // one more is refused.
  if (data.size() > kLargestPicture) {
    DoAlert("Image file too large", "Try reducing the size of the file", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  if (fromMemory && data.size() < kSmallestPicture) {
    DoAlert("Image file appears to be corrupt", "Not enough data to be an image", 2, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    return false;
  }
  return true;
}

bool Put(const ServerPictureOwner& owner, std::string_view data, std::string_view extension) {
  // Asked before the data are encoded, so a refusal costs no large hexadecimal string and sends
  // nothing.
  if (!ServerAnswersRequest(kServerOpStorePicture)) {
    LogMessage("[ERROR] the server takes no pictures");
    return false;
  }
  ServerRequestParams params = OwnerParams(owner);
  // Empty data send have_image 0 with neither imagedata nor file_ext.
  params.emplace_back("have_image", data.empty() ? "0" : "1");
  if (!data.empty()) params.emplace_back("imagedata", Hex(data));
  if (!data.empty() && !extension.empty()) params.emplace_back("file_ext", std::string(extension));
  return SendServerRequest(kServerOpStorePicture, params, nullptr);
}

}  // namespace

ServerPictureOwner ProductPictureOwner(std::string_view code) { return {"product", std::string(code)}; }
ServerPictureOwner UserPictureOwner(std::string_view key) { return {"user", std::string(key)}; }
ServerPictureOwner TransactionPictureOwner(std::int32_t sequence) { return {"transaction", std::to_string(sequence)}; }
ServerPictureOwner PictureOwnerOfKind(std::string_view code, std::string_view kind) {
  return kind == "product" ? ProductPictureOwner(code) : UserPictureOwner(code);
}

// Clears data before the request, so a failed fetch never leaves the caller holding an earlier
// picture. A reply that decodes to no bytes also returns false, although the request itself
// succeeded.
bool GetServerPicture(const ServerPictureOwner& owner, std::string& data) {
  ServerReplyValues reply;
  data.clear();
  if (!SendServerRequest(kServerOpFetchPicture, OwnerParams(owner), &reply)) return false;
  data = HexToString(reply["#imagedata"].c_str());
  return !data.empty();
}

std::string GetServerPicturePath(const ServerPictureOwner& owner) {
  ServerRequestParams params = OwnerParams(owner);
  params.emplace_back("#pathOnly", "1");
  ServerReplyValues reply;
  // A failed request gives the same empty path as a missing picture, so callers cannot tell the
  // two apart.
  if (!SendServerRequest(kServerOpFetchPicture, params, &reply)) return "";
  return reply["#imagepath"];
}

bool PutServerPicture(const ServerPictureOwner& owner, std::string_view data) {
  // Must come before FitsThePut, which would refuse empty data as under 10 bytes and show the
  // corrupt-image alert.
  if (data.empty()) return RemoveServerPicture(owner);
  if (!FitsThePut(data, true)) return false;
  // Recognised picture data must be whole, as a local store requires.
  if (!PictureDataExtension(data).empty() && !IsWholePicture(data)) {
    LogMessage("[ERROR] damaged picture data for %s", owner.key.c_str());
    return false;
  }
  // No file extension is known for bytes from memory, so file_ext is left out.
  return Put(owner, data, "");
}

bool PutServerPictureFile(const ServerPictureOwner& owner, const CFileSpec& source) {
  if (source.IsEmpty()) return RemoveServerPicture(owner);
  std::string extension, data;
  if (!ReadPictureFileToImport(source, extension, data)) {
    LogMessage("[ERROR] Error reading image file %s", owner.key.c_str());
    return false;
  }
  // Passing false waives the 10-byte minimum for files; the upper limit still holds, and Put is
  // not reached when it fails.
  return FitsThePut(data, false) && Put(owner, data, extension);
}

bool RemoveServerPicture(const ServerPictureOwner& owner) { return Put(owner, "", ""); }
