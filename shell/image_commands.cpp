// The picture commands of the command stream: "getimage" answers a product's, a key's or a
// transaction's picture as a temporary file, "putimage" stores a JPEG, PNG or PDF file as
// one (on a server document both go to the server), "putplugins" uploads the custom plug-ins to a server and "optimg" shrinks the JPEG
// and PDF files of a folder. Pictures are checked whole before they are stored; a refused
// one leaves the old picture in place.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "documents/image_optimiser.h"
#include "documents/picture_data.h"
#include "documents/record_pictures.h"
#include "documents/server_pictures.h"
#include "documents/transaction_attachments.h"
#include "foundation/object.h"
#include "server/document_files.h"
#include "server/server_client_state.h"
#include "shell/command_line_app.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"
#include "storage/scratch_file.h"
#include "storage/x_data_file.h"

namespace {

// Codes and keys of pictures are cut to 31 bytes.
constexpr std::size_t kPictureCodeLength = 31;

// The record a picture command names: the first non-empty of its parameters, in the
// order the command gives them.
struct PictureRecord {
  std::string product;
  std::string key;
  std::string transaction;
};

PictureRecord RecordOf(const AssociativeList& parameters) {
  return {parameters.Lookup("product").substr(0, kPictureCodeLength),
          parameters.Lookup("key").substr(0, kPictureCodeLength), parameters.Lookup("transaction")};
}

// A transaction parameter as a sequence number; 0 when it is none.
std::int32_t SequenceOf(const std::string& text) {
  char* end = nullptr;
  const long sequence = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end != 0 || sequence <= 0 || sequence > INT32_MAX) return 0;
  return std::int32_t(sequence);
}

}  // namespace

bool CShellApp::CommandGetImage(const AssociativeList& parameters) {
  const PictureRecord record = RecordOf(parameters);
  if (parameters.Lookup("pathonly") == "true") {
    // Paths are the server's; a local document's pictures have none to give.
    if (!IsServerClient()) {
      Reply(false, "pathonly is Vaulthaven only", "");
      return true;
    }
    std::string path;
    if (!record.product.empty()) {
      path = GetProductImagePath(record.product);
    } else if (!record.key.empty()) {
      path = GetUserImagePath(record.key);
    } else if (!record.transaction.empty()) {
      path = GetTransactionImagePath(SequenceOf(record.transaction));
    }
    if (path.empty()) {
      Reply(false, "no image", "");
    } else {
      ReplyWithFile(path);
    }
    return true;
  }
  std::string data;
  bool found = false;
  if (!record.product.empty()) {
    found = GetProductImage(record.product, data);
  } else if (!record.key.empty()) {
    found = GetUserImage(record.key, data);
  } else if (!record.transaction.empty()) {
    const std::int32_t sequence = SequenceOf(record.transaction);
    found = sequence > 0 && GetTransactionImage(sequence, data);
  }
  if (!found || data.empty()) {
    Reply(false, "no image", "");
    return true;
  }
  const FourCharCode type = ExchangedPictureType(data);
  if (type == 0) {
    Reply(false, "bad image type", "");
    return true;
  }
  // The file is the caller's to remove.
  Owned<CXDataFile> file(MakeTempDataFile("getimage", type));
  if (!file || file->WriteAllFromString(data) != noErr || file->Close() != noErr) {
    Reply(false, "no image", "");
    return true;
  }
  ReplyWithFile(file->GetPath());
  return true;
}

bool CShellApp::CommandPutImage(const AssociativeList& parameters) {
  CFileSpec input;
  const std::string path = parameters.Lookup("input");
  if (path.empty() || !input.SetPath(path.c_str()) || !input.Exists(0)) {
    Reply(false, "bad file", "");
    return true;
  }
  const std::string data = ReadFileToString(input);
  if (data.size() <= 4 || ExchangedPictureType(data) == 0 || !IsWholePicture(data)) {
    Reply(false, "bad image", "");
    return true;
  }
  const PictureRecord record = RecordOf(parameters);
  if (!record.transaction.empty()) {
    const std::int32_t sequence = SequenceOf(record.transaction);
    if (sequence == 0) {
      Reply(false, "Could not update Transaction", "");
    } else if (!LoadTransactionPictureFile(sequence, input)) {
      Reply(false, "Could not store image", "");
    } else if (!SetTransactionHasScan(std::uint32_t(sequence), true)) {
      Reply(false, "Could not update Transaction", "");
    } else {
      Reply(true, "", "OK");
    }
    return true;
  }
  if (record.product.empty() && record.key.empty()) {
    Reply(false, "bad param", "");
    return true;
  }
  const bool stored = record.product.empty() ? LoadPictureFile(record.key, input, kUserPictureKind)
                                             : LoadPictureFile(record.product, input, kProductPictureKind);
  Reply(stored, stored ? "" : "Could not store image", stored ? "OK" : "");
  return true;
}

bool CShellApp::CommandPutPlugins(const AssociativeList& parameters) {
  // Plug-ins are uploaded only to the server of a server document.
  if (!IsServerClient()) {
    Reply(false, "Not connected to Vaulthaven", "");
  } else if (CFileSpec custom = PlugInFolderSpec(PlugInFolder::CustomRoot);
             custom.GetPathString().empty() || !custom.Exists(kFolderKind)) {
    Reply(false, "User Plugins folder not found", "");
  } else if (UploadPluginsToServer(parameters.Lookup("file").c_str())) {
    Reply(true, "OK", "");
  } else {
    Reply(false, "Upload failed", "");
  }
  return true;
}

bool CShellApp::CommandOptimiseImages(const AssociativeList& parameters) {
  if (!parameters.Contains("dir")) {
    const auto state = [](bool present) { return present ? "found" : "expecting"; };
    Reply(true, "",
          std::string(state(HaveGhostscript())) + " gs at: " + GhostscriptPath() + "\n" +
              state(HaveJpegOptimiser()) + " jpegoptim at: " + JpegOptimiserPath() + "\n");
    return true;
  }
  CFileSpec folder;
  const std::string path = parameters.Lookup("dir");
  if (path.empty() || !folder.SetPath(path.c_str()) || !folder.Exists(kFolderKind)) {
    Reply(false, "dir not found", "");
    return true;
  }
  // The folder's files and those of its direct sub-folders; nothing is replied.
  ForEachFileInFolderLocked(nullptr, &folder, 0, 1, OptimiseImagesCallback);
  return true;
}
