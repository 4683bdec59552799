// Temporary text files in the private temporary folder.
#include "storage/text_file_temp.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/log.h"
#include "storage/file_spec.h"
#include "storage/temp_folder.h"

namespace {

// How the name of a temporary file of each kind begins and ends around its random part.
struct TempFileName {
  FourCharCode kind;
  const char* prefix;
  const char* suffix;
};

constexpr TempFileName kTempFileNames[] = {
    {MakeFourCharCode("HTML"), "Brantovale.", ".html"}, {MakeFourCharCode("JPEG"), "Image ", ".jpeg"},
    {MakeFourCharCode("JSON"), "Data ", ".json"},       {MakeFourCharCode("PDF "), "Document ", ".pdf"},
    {MakeFourCharCode("PNG "), "Image ", ".png"},       {MakeFourCharCode("QIF "), "Statement ", ".qif"},
    {MakeFourCharCode("SQL "), "Data ", ".sql"},        {MakeFourCharCode("XML "), "Data ", ".xml"},
    {MakeFourCharCode("XMLX"), "Data ", ".xmlix"},      {MakeFourCharCode("plst"), "Brantovale.", ".plist"},
};
constexpr TempFileName kOtherTempFileName = {0, "TempText", ".txt"};

constexpr int kTempFileAttempts = 6;
// Named files: how many numbered names are tried before giving up.
constexpr int kNamedTempFileAttempts = 10000;
// Names past this length keep their first kKeepHead bytes, a '-' and their last kKeepTail.
constexpr std::size_t kNameLimit = 250;
constexpr std::size_t kKeepHead = 19;
constexpr std::size_t kKeepTail = 230;

const TempFileName& TempFileNameFor(FourCharCode kind) {
  for (const TempFileName& row : kTempFileNames) {
    if (row.kind == kind) return row;
  }
  return kOtherTempFileName;
}

// A text file object for the new file at path, opened read-write; on failure the file is
// deleted and null returned.
CTextFile* OpenNewTextFile(const std::string& path) {
  auto* file = new CTextFile;
  file->Init();
  file->crlfLineEnds = true;
  if (file->SetPath(path.c_str()) == noErr && file->Open(GENERIC_READ | GENERIC_WRITE) == noErr) return file;
  if (file->GetPath()[0]) file->Delete();
  file->Dispose();
  return nullptr;
}

// One attempt: a new file with a random name of the kind, open read-write.
CTextFile* MakeRandomTempFile(FourCharCode kind) {
  const TempFileName& name = TempFileNameFor(kind);
  std::string path;
  int fd = CreatePrivateTempFile(name.prefix, name.suffix, path);
  if (fd < 0) return nullptr;
  close(fd);
  return OpenNewTextFile(path);
}

}  // namespace

CTextFile* MakeTempFile(FourCharCode kind) {
  for (int attempt = 0; attempt < kTempFileAttempts; ++attempt) {
    if (CTextFile* file = MakeRandomTempFile(kind)) return file;
  }
  LogMessage("[ERROR] failed to create a temp file");
  return nullptr;
}

std::string NamedTempFileName(ConstStr255Param title, int n) {
  std::string name(reinterpret_cast<const char*>(title + 1), title[0]);
  if (n > 0) name += "-" + std::to_string(n);
  name += ".html";
  if (name.size() > kNameLimit) name = name.substr(0, kKeepHead) + "-" + name.substr(name.size() - kKeepTail);
  return PathComponentFromText(name);
}

CTextFile* MakeNamedTempFile(FourCharCode kind, ConstStr255Param title) {
  if (kind != MakeFourCharCode("HTML")) return MakeRandomTempFile(kind);
  std::string folder = PrivateTempFolder();
  if (folder.empty()) return nullptr;
  for (int n = 0; n < kNamedTempFileAttempts; ++n) {
    std::string name = NamedTempFileName(title, n);
    if (name.empty()) return nullptr;
    std::string path = folder + name;
    // The title chooses the name, so the name is foreseeable: the file is made only when
    // no file, folder or link of that name is there.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return OpenNewTextFile(path);
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

CFileSpec* WriteStringToTempFile(const std::string& text) {
  Str255 title;
  title[0] = 12;
  std::copy_n("Message Body", 12, title + 1);
  CTextFile* file = MakeNamedTempFile(MakeFourCharCode("TEXT"), title);
  if (!file) return nullptr;
  if (file->WriteSome(text.data(), std::uint32_t(text.size())) != noErr || file->Close() != noErr) {
    file->Dispose();
    return nullptr;
  }
  CFileSpec* spec = file->NewSpec();
  file->Dispose();
  return spec;
}
