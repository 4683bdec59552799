/*
 * Carries an export's file from opening to hand-over. Open has to succeed before text is written
 * or Finish is called, since both use the file without testing for null. Write errors are
 * remembered, and Fail and the rewriting function share one clean-up that deletes the half-made
 * file.
 */
#include "export/export_file.h"

#include <algorithm>

#include "foundation/log.h"
#include "storage/file.h"
#include "storage/text_file.h"
#include "storage/text_file_temp.h"

namespace {

constexpr std::int32_t kExportBufferSize = 16 * 1024;

// Closes the file, deletes it and, when it is ours, disposes of it.
void DiscardFile(CTextFile* file, bool ours) {
  // The object is disposed of last because closing and deleting still need it.
  file->Close();
  file->Delete();
  if (ours) file->Dispose();
}

}  // namespace

// With 10 found, start 8 and limit 5 give start 8 and count 2; start 15 gives start 10 and count
// 0. A negative found counts as an empty selection. The count is cut against what is left after
// the clamped start, so start + count never passes the end.
ExportRange ClampExportRange(std::int32_t found, std::int32_t start, std::int32_t limit) {
  ExportRange range;
  range.start = std::clamp(start, 0, std::max(found, 0));
  const std::int32_t left = std::max(found, 0) - range.start;
  range.count = std::clamp(limit, 0, left);
  return range;
}

// Without a given file alreadyOpen is ignored, so that Finish still closes and reopens the
// temporary one.
CExportTarget::CExportTarget(CTextFile* given, FourCharCode kind, bool alreadyOpen)
    : mFile(given), mKind(kind), mAlreadyOpen(alreadyOpen && given) {}

CExportTarget::~CExportTarget() = default;

bool CExportTarget::Open() {
  if (!mFile) {
    mFile = MakeTempFile(mKind);
    mMadeHere = mFile != nullptr;
  } else if (!mAlreadyOpen) {
    mFile->Close();
    if (mFile->CreateReplacing(MakeFourCharCode("D*iz"), mKind, false) != noErr ||
        mFile->Open(GENERIC_READ | GENERIC_WRITE) != noErr) {
      mFile->Close();
      mFile = nullptr;
    }
  }
  if (!mFile) {
    LogMessage("[ERROR] could not open temp file");
    return false;
  }
  mFile->SetBufferSize(kExportBufferSize);
  return true;
}

// After the first error later texts are dropped without touching the file. The string is emptied
// even then, so a caller can go on using it as its buffer.
bool CExportTarget::Write(std::string& text) {
  if (mError == noErr && !text.empty()) {
    mError = mFile->WriteSome(text.data(), std::uint32_t(text.size()));
  }
  text.clear();
  return mError == noErr;
}

CTextFile* CExportTarget::Fail(OSErr error) {
  LogMessage("[ERROR] error writing to file %d", int(error));
  if (mFile) DiscardFile(mFile, mMadeHere);
  mFile = nullptr;
  return nullptr;
}

// Looks at the flush, close and reopen only. An error kept from an earlier Write is not consulted,
// so the caller has to test for it and call Fail.
CTextFile* CExportTarget::Finish() {
  OSErr error = mFile->Flush();
  if (error == noErr && !mAlreadyOpen) error = mFile->Close();
  if (error == noErr && mMadeHere) error = mFile->Open(GENERIC_READ);
  if (error != noErr) return Fail(error);
  return mFile;
}

CTextFile* RewriteExportFile(CTextFile& file, bool madeHere,
                             const std::function<std::string(const std::string&)>& convert) {
  std::string content;
  OSErr error = noErr;
  if (!file.IsOpen()) error = file.Open(GENERIC_READ);
  if (error == noErr) error = file.ReadAllToString(content);
  // Closed even when the read failed; on success the file needs reopening with write access. The
  // conversion runs only once the whole content is in memory and that reopening has worked.
  file.Close();
  if (error == noErr) error = file.Open(GENERIC_READ | GENERIC_WRITE);
  if (error == noErr) error = file.WriteAllFromString(convert(content));
  if (error == noErr) error = file.Close();
  if (error == noErr && madeHere) error = file.Open(GENERIC_READ);
  if (error == noErr) return &file;
  LogMessage("[ERROR] error writing to file %d", int(error));
  DiscardFile(&file, madeHere);
  return nullptr;
}
