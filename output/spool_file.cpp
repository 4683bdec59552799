// Spool files: naming and creation, page offsets recorded while writing or rebuilt by
// indexing, single pages read back, and the meta tags of replayed jobs.
#include "output/spool_file.h"

#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "output/canvas.h"
#include "output/spool_reader.h"
#include "storage/temp_folder.h"

namespace {

constexpr char kSpoolPrologue[] = "<?xml version=\"1.0\"?>\n<document>\n";
constexpr char kSpoolEpilogue[] = "</document>";
constexpr std::int64_t kPageEndTagLength = 7;  // "</page>"
constexpr int kSpoolNameAttempts = 100;

// A spool laid out at a print scale holds the sheet enlarged by 1 / scale; the sheet itself
// is the rectangle shrunk back, to the nearest point.
Rect SheetAtScale(const Rect& laidOut, float scale) {
  const auto at = [scale](std::int32_t v) { return std::int32_t(std::lround(double(v) * scale)); };
  return Rect{at(laidOut.left), at(laidOut.top), at(laidOut.right), at(laidOut.bottom)};
}

// Makes spool file names unique within the process.
std::uint16_t gSpoolNameCounter = 0;
const ProcessStateReset kResetSpoolNameCounter([] {
  gSpoolNameCounter = 0;
});

std::int32_t ReadCoordinate(const char** attributes, const char* name) {
  for (int i = 0; attributes[i]; i += 2) {
    if (std::strcmp(attributes[i], name) == 0) return SpoolCoordinate(std::strtod(attributes[i + 1], nullptr));
  }
  return 0;
}

Rect ReadRect(const char** attributes) {
  return Rect{ReadCoordinate(attributes, "left"), ReadCoordinate(attributes, "top"),
              ReadCoordinate(attributes, "right"), ReadCoordinate(attributes, "bottom")};
}

// The value after tag up to the next line feed; false when the tag is absent.
bool TagValue(const std::string& text, const char* tag, std::string& value) {
  const std::size_t at = text.find(tag);
  if (at == std::string::npos) return false;
  const std::size_t start = at + std::strlen(tag);
  const std::size_t end = text.find('\n', start);
  value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

}  // namespace

// The expat handlers of IndexSpoolPages.
struct SpoolIndexer {
  static void Start(void* data, const char* name, const char** attributes) {
    auto* indexer = static_cast<SpoolIndexer*>(data);
    CSpoolFile& file = *indexer->file;
    if (std::strcmp(name, "page") == 0) {
      if (file.mPageCount == 0) file.SetOffset(0, XML_GetCurrentByteIndex(indexer->parser));
    } else if (std::strcmp(name, "document") == 0) {
      const std::int32_t percent = ReadCoordinate(attributes, "scale");
      file.mScalePercent = percent >= 25 && percent <= 400 ? percent : 100;
    } else if (std::strcmp(name, "paperrect") == 0) {
      file.mPaper = ReadRect(attributes);
    } else if (std::strcmp(name, "pagerect") == 0) {
      file.mPage = ReadRect(attributes);
    } else if (std::strcmp(name, "x_meta") == 0) {
      file.mHasMetaTags = true;
    }
  }
  static void End(void* data, const char* name) {
    auto* indexer = static_cast<SpoolIndexer*>(data);
    if (std::strcmp(name, "page") != 0) return;
    CSpoolFile& file = *indexer->file;
    ++file.mPageCount;
    file.SetOffset(file.mPageCount, XML_GetCurrentByteIndex(indexer->parser) + kPageEndTagLength);
  }

  CSpoolFile* file;
  XML_Parser parser;
};

CSpoolFile::CSpoolFile() {
  CTextFile::Init();
  SetBufferSize(kBufferSize);
  InitPageOffsets();
}

CSpoolFile::~CSpoolFile() = default;

OSErr CSpoolFile::Commit() {
  if (!mDestination) return noErr;
  const OSErr committed = mDestination->Commit();
  if (committed == noErr) SetPath(mDestination->Path().c_str());
  mDestination.reset();
  return committed;
}

void CSpoolFile::InitPageOffsets() {
  mPageCount = 0;
  mOffsets.assign(100, 0);
}

// The table grows by 100 entries at a time.
void CSpoolFile::SetOffset(std::int32_t index, std::int64_t offset) {
  if (index < 0) return;
  while (std::size_t(index) >= mOffsets.size()) mOffsets.resize(mOffsets.size() + 100, 0);
  mOffsets[std::size_t(index)] = offset;
}

std::int64_t CSpoolFile::CurrentWritePosition() {
  std::uint32_t mark = 0;
  if (GetMark(&mark) != noErr) return -1;
  return mark;
}

void CSpoolFile::GrowPageOffsets(std::int32_t index) { SetOffset(index, CurrentWritePosition()); }

void CSpoolFile::RecordFirstPageStart() { GrowPageOffsets(0); }

void CSpoolFile::RecordPageEnd() {
  ++mPageCount;
  GrowPageOffsets(mPageCount);
}

OSErr CSpoolFile::IndexSpoolPages() {
  InitPageOffsets();
  mHasMetaTags = false;
  mScalePercent = 100;
  if (Flush() != noErr || SetMark(0, 0) != noErr) return ioErr;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  SpoolIndexer indexer{this, parser};
  XML_SetUserData(parser, &indexer);
  XML_SetElementHandler(parser, &SpoolIndexer::Start, &SpoolIndexer::End);
  std::uint32_t length = 0;
  GetEOF(&length);
  OSErr result = noErr;
  std::vector<char> chunk(kBufferSize);
  for (std::uint32_t done = 0;;) {
    const std::uint32_t n = std::min<std::uint32_t>(kBufferSize, length - done);
    if (n > 0 && ReadSome(chunk.data(), n) != noErr) {
      result = ioErr;
      break;
    }
    done += n;
    const bool last = done >= length;
    if (XML_Parse(parser, chunk.data(), int(n), last) != XML_STATUS_OK) {
      LogMessage("[ERROR] parse error");
      result = kSpoolDamagedErr;
      break;
    }
    if (last) break;
  }
  XML_ParserFree(parser);
  return result;
}

std::string CSpoolFile::ReadPage(std::int32_t n) {
  std::string page = kSpoolPrologue;
  if (n >= 1 && n <= mPageCount) {
    const std::int64_t start = mOffsets[std::size_t(n - 1)];
    const std::int64_t end = mOffsets[std::size_t(n)];
    std::uint32_t length = 0;
    Flush();
    GetEOF(&length);
    if (start >= 0 && start <= end && end <= std::int64_t(length)) {
      std::string bytes(std::size_t(end - start), '\0');
      if (SetMark(start, 0) == noErr && ReadSome(bytes.data(), std::uint32_t(bytes.size())) == noErr) page += bytes;
    }
  }
  page += kSpoolEpilogue;
  return page;
}

OSErr CSpoolFile::Replay(const Rect& paper, const Rect& page, float scale, const std::string& path,
                         std::int32_t& first, std::int32_t last, std::string* jobName) {
  // The PDF pages are the sheet the user chose, the drawing shrunk onto it by the scale.
  if (!(std::isfinite(scale) && scale > 0)) scale = 1.0f;
  MCanvas canvas;
  if (!canvas.BeginPDFDocument(SheetAtScale(paper, scale), SheetAtScale(page, scale), scale, path))
    return kPDFNotWrittenErr;
  std::string jobText;
  for (std::int32_t i = first; i <= last; ++i) {
    canvas.BeginCanvasPage();
    std::string error;
    if (!PlaySpoolDocument(ReadPage(i), SpoolPlayback{&canvas, 0, nullptr, &jobText}, &error)) {
      LogMessage("[ERROR] spool page %d: %s", int(i), error.c_str());
    }
    first = i + 1;
    if (!ignoreEjects && ReadSpoolJobTags(jobText).eject) break;
  }
  const SpoolJobTags tags = ReadSpoolJobTags(jobText);
  recipient = tags.hasRecipient ? std::optional<std::string>(tags.recipient) : std::nullopt;
  transactionSequence = 0;
  nameCode.clear();
  if (jobName) {
    if (!tags.jobFileName.empty()) *jobName = tags.jobFileName;
    transactionSequence = tags.transactionSequence;
    nameCode = tags.nameCode;
  }
  return canvas.EndCanvasOutput() ? noErr : kPDFNotWrittenErr;
}

Owned<CSpoolFile> MakeSpoolFileSpec(const std::string* path) {
  Owned<CSpoolFile> file(new CSpoolFile);
  if (path) {
    auto destination = std::make_unique<CDestinationFile>(*path);
    if (destination->Begin() != noErr || file->SetPath(destination->NewPath().c_str()) != noErr ||
        file->Open(GENERIC_READ | GENERIC_WRITE) != noErr) {
      LogMessage("[ERROR] could not make spool file %s", path->c_str());
      return nullptr;
    }
    file->mDestination = std::move(destination);
    return file;
  }
  const std::string folder = PrivateTempFolder();
  if (folder.empty()) return nullptr;
  for (int attempt = 0; attempt < kSpoolNameAttempts; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "com.brantovale.Spool_%08x%d.xml", std::uint32_t(DateTimeNow()),
                  int(gSpoolNameCounter++));
    const std::string candidate = folder + name;
    const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    close(fd);
    if (file->SetPath(candidate.c_str()) == noErr && file->Open(GENERIC_READ | GENERIC_WRITE) == noErr) return file;
    unlink(candidate.c_str());
    break;
  }
  LogMessage("[ERROR] could not make a spool file in %s", folder.c_str());
  return nullptr;
}

SpoolJobTags ReadSpoolJobTags(const std::string& jobText) {
  SpoolJobTags tags;
  std::string value;
  tags.eject = jobText.size() >= 6 && jobText.find("eject:") != std::string::npos;
  if (jobText.size() >= 7 && TagValue(jobText, "mailto:", value)) {
    tags.hasRecipient = true;
    tags.recipient = value;
  }
  if (jobText.size() >= 4 && TagValue(jobText, "job:", value)) tags.jobFileName = value + ".pdf";
  if (jobText.size() >= 7 && TagValue(jobText, "trnseq:", value)) {
    tags.transactionSequence = std::uint32_t(std::strtoul(value.c_str(), nullptr, 10));
  }
  // The name code field holds 35 bytes; a longer code is cut there.
  if (jobText.size() >= 9 && TagValue(jobText, "namecode:", value)) tags.nameCode = value.substr(0, 35);
  return tags;
}
