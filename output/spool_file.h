// CSpoolFile: a spool document (output/spool_format.h) on disk, with the table of page
// offsets that lets any single page be read back as a complete document. Devices write
// pages through an XMLWriter on the file and record each page's offsets as they go; an
// existing file (copied from a server, left by the XML spooler) is indexed from its bytes.
//
// Page k of a spool file is the byte range [offset k-1, offset k):
//   offset 0       the first byte of the first `page` start tag
//   offset k >= 1  the byte just after the end tag of page k
// Offsets are 64-bit in memory so that files past 2 GiB read the right pages.
//
// A spool file is outside input. Indexing refuses text that is not well-formed XML, and
// reading a page refuses offsets that are not increasing or lie past the end of the file,
// so a damaged file is reported as an error and draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/rect.h"
#include "foundation/types.h"
#include "storage/destination_file.h"
#include "storage/text_file.h"

// Result of IndexSpoolPages for text that is not a well-formed spool document.
constexpr OSErr kSpoolDamagedErr = -1302;
// Result of a replay whose PDF could not be written.
constexpr OSErr kPDFNotWrittenErr = -1303;

class CSpoolFile : public CTextFile {
 public:
  static constexpr std::int32_t kBufferSize = 8192;

  CSpoolFile();
  ~CSpoolFile() override;

  // A spool file made for a caller's path is written beside it (storage/destination_file.h):
  // once flushed whole, Commit puts it in the path's place and the file takes the path's
  // name. 0 or the error (the path then as it was); nothing to do for a temporary spool file.
  OSErr Commit();

  // Offsets recorded by a device while it writes: the current write position becomes
  // offset 0 (first page) or offset pageCount after page pageCount ended.
  void RecordFirstPageStart();
  void RecordPageEnd();
  // The page-offset table: a new file's has page count 0 and room for 100 pages; growing
  // records the file's current position as the start of page index, making room in steps
  // of 100 entries when index is past the end (the table never shrinks).
  void InitPageOffsets();
  void GrowPageOffsets(std::int32_t index);

  // Rebuilds the page count, the offsets, the two rectangles, the scale and the meta-tag flag from the
  // file's bytes. 0, or kSpoolDamagedErr (logged "[ERROR] parse error") when the text is
  // not a well-formed document; the pages found before the damage stay indexed.
  OSErr IndexSpoolPages();

  // Page n as a complete spool document: the prologue, the page's bytes, "</document>".
  // A page outside 1..PageCount() or one whose offsets are damaged gives a document
  // without pages.
  std::string ReadPage(std::int32_t n);

  // Replays pages first..last into one PDF file at path through the canvas's PDF mode,
  // stopping after a page whose meta texts hold
  // "eject:" unless ignoreEjects. first is advanced past the replayed pages. Then the
  // job's meta tags: "mailto:" gives recipient, and with a jobName the job's file
  // name, transaction sequence and name code are read (else the last two are cleared).
  // 0, or kPDFNotWrittenErr when the PDF could not be written (what was at path stays as
  // it was: a file there is replaced only by a whole PDF, a link or device is refused).
  // paper and page are the spool's rectangles, laid out at the print scale (a fraction, 0.8
  // for 80 %): each PDF page is the sheet, paper times scale, with the drawing shrunk by the
  // scale onto it, as a printer prints it. A scale that is not a positive number counts as 1.
  OSErr Replay(const Rect& paper, const Rect& page, float scale, const std::string& path, std::int32_t& first,
               std::int32_t last, std::string* jobName);

  std::int32_t PageCount() const { return mPageCount; }
  const std::vector<std::int64_t>& PageOffsets() const { return mOffsets; }
  const Rect& PaperRect() const { return mPaper; }
  const Rect& PageRect() const { return mPage; }
  bool HasMetaTags() const { return mHasMetaTags; }
  // The print scale the pages were laid out at (a fraction, 0.8 for 80 %), as the document
  // records it: 1 when it records none or a value outside the print scale's 25..400 %.
  float Scale() const { return float(mScalePercent) / 100.0f; }

  // Replay treats the whole page range as one job.
  bool ignoreEjects = false;
  // The last replayed job's "mailto:" address, none when the job named none.
  std::optional<std::string> recipient;
  // The last replayed job's "trnseq:" number and "namecode:" text (at most 35 bytes).
  std::uint32_t transactionSequence = 0;
  std::string nameCode;

 private:
  friend struct SpoolIndexer;
  void SetOffset(std::int32_t index, std::int64_t offset);
  std::int64_t CurrentWritePosition();

  std::int32_t mPageCount = 0;
  std::vector<std::int64_t> mOffsets;
  Rect mPaper{0, 0, 0, 0};
  Rect mPage{0, 0, 0, 0};
  bool mHasMetaTags = false;
  std::int32_t mScalePercent = 100;
  std::unique_ptr<CDestinationFile> mDestination;  // the caller's path, until Commit
  friend Owned<CSpoolFile> MakeSpoolFileSpec(const std::string* path);
};

// A new spool file, open for reading and writing: for path when one is given (written
// beside it until Commit; a link, folder, device, FIFO or socket at path is refused), else a
// new file "com.brantovale.Spool_<time><n>.xml" in the private temporary folder, made
// exclusively. Null, with the error logged, when none can be made.
Owned<CSpoolFile> MakeSpoolFileSpec(const std::string* path);

// What the meta tags of one replayed job say. The job text holds x_meta texts, each
// followed by a line feed; a tag's value runs to the next line feed.
struct SpoolJobTags {
  bool eject = false;          // the job ends after its page
  bool hasRecipient = false;   // "mailto:" was there
  std::string recipient;
  std::string jobFileName;     // "<job:>.pdf", or empty without "job:"
  std::uint32_t transactionSequence = 0;
  std::string nameCode;
};
SpoolJobTags ReadSpoolJobTags(const std::string& jobText);
