// Spool files written by a canvas and read back: the offsets a writer records equal those
// indexing finds, single pages come back as documents the reader plays, damage is refused,
// the meta tags of a job are read as replay needs them, and a replay at a print scale keeps
// the sheet.
#include "output/spool_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "output/canvas.h"
#include "output/pdf_test_util.h"
#include "output/spool_reader.h"
#include "storage/xml_writer.h"

namespace {

constexpr Rect kPaper{-18, -18, 630, 810};
constexpr Rect kPage{0, 0, 594, 774};

// Writes pages through a canvas in spool mode, recording offsets as a device does; the
// text of page k is "Page k", and page metaPage carries the meta text.
void WriteSpool(CSpoolFile& file, int pages, const std::string& meta = "", int metaPage = 0) {
  MCanvas canvas;
  canvas.BeginSpoolDocument(kPaper, kPage, std::make_unique<XMLWriter>(&file));
  for (int k = 1; k <= pages; ++k) {
    if (k == 1) file.RecordFirstPageStart();
    canvas.BeginCanvasPage();
    canvas.CreateFont("Arial", 12, 0);
    const std::string text = "Page " + std::to_string(k);
    canvas.DrawText(text.c_str(), std::int16_t(text.size()), Rect{10, 10, 200, 30}, kAlignLeft);
    if (k == metaPage) canvas.SpoolWriter()->WriteText("x_meta", meta.data(), std::int32_t(meta.size()));
    canvas.EndCanvasPage();
    file.RecordPageEnd();
  }
  canvas.EndCanvasOutput();
  ASSERT_EQ(file.Flush(), noErr);
}

// Two pages laid out on the given paper, each with one word at the same place.
void WriteLaidOut(CSpoolFile& file, const Rect& paper, const Rect& page, std::int16_t scalePercent = 100) {
  MCanvas canvas;
  canvas.BeginSpoolDocument(paper, page, std::make_unique<XMLWriter>(&file), scalePercent);
  for (int k = 1; k <= 2; ++k) {
    if (k == 1) file.RecordFirstPageStart();
    canvas.BeginCanvasPage();
    canvas.CreateFont("Arial", 12, 0);
    canvas.DrawText("Scaled", 6, Rect{200, 300, 400, 320}, kAlignLeft);
    canvas.EndCanvasPage();
    file.RecordPageEnd();
  }
  canvas.EndCanvasOutput();
  ASSERT_EQ(file.Flush(), noErr);
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The written file closed, and another file object on the same path to index its bytes.
Owned<CSpoolFile> Reopen(CSpoolFile& written) {
  EXPECT_EQ(written.Close(), noErr);
  Owned<CSpoolFile> file(new CSpoolFile);
  EXPECT_EQ(file->SetPath(written.GetPath()), noErr);
  EXPECT_EQ(file->Open(GENERIC_READ), noErr);
  return file;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A writer records its position around the indentation and line ends it writes; indexing
// finds the tags themselves. Both must bound the same pages: only blanks lie between them.
void ExpectSameUpToBlanks(const std::string& path, const std::vector<std::int64_t>& written,
                          const std::vector<std::int64_t>& indexed, int pages) {
  const std::string bytes = FileBytes(path);
  for (int k = 0; k <= pages; ++k) {
    const auto a = std::size_t(std::min(written[std::size_t(k)], indexed[std::size_t(k)]));
    const auto b = std::size_t(std::max(written[std::size_t(k)], indexed[std::size_t(k)]));
    ASSERT_GT(b, 0u);
    EXPECT_EQ(bytes.substr(a, b - a).find_first_not_of(" \t\n"), std::string::npos) << "offset " << k;
  }
}

TEST(SpoolFileTest, RecordedOffsetsBoundTheIndexedPagesAcrossTableGrowth) {
  for (int pages : {1, 3, 150}) {
    Owned<CSpoolFile> file = MakeSpoolFileSpec(nullptr);
    ASSERT_TRUE(file);
    WriteSpool(*file, pages);
    Owned<CSpoolFile> read = Reopen(*file);
    ASSERT_EQ(read->IndexSpoolPages(), noErr);
    EXPECT_EQ(read->PageCount(), pages);
    ExpectSameUpToBlanks(file->GetPath(), file->PageOffsets(), read->PageOffsets(), pages);
    EXPECT_GT(read->PageOffsets().size(), std::size_t(pages));
    EXPECT_EQ(read->PageOffsets().size() % 100, 0u);
    EXPECT_TRUE(SameRect(read->PaperRect(), kPaper));
    EXPECT_TRUE(SameRect(read->PageRect(), kPage));
    EXPECT_FALSE(read->HasMetaTags());
    read->Close();
    file->Delete();
  }
}

TEST(SpoolFileTest, ThePageOffsetTableGrowsInStepsOfAHundredAtTheWritePosition) {
  Owned<CSpoolFile> file = MakeSpoolFileSpec(nullptr);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->PageCount(), 0);
  EXPECT_EQ(file->PageOffsets().size(), 100u);
  ASSERT_EQ(file->WriteSome("abcde", 5), noErr);
  file->GrowPageOffsets(99);
  EXPECT_EQ(file->PageOffsets().size(), 100u);
  EXPECT_EQ(file->PageOffsets()[99], 5);
  file->GrowPageOffsets(100);
  EXPECT_EQ(file->PageOffsets().size(), 200u);
  EXPECT_EQ(file->PageOffsets()[100], 5);
  file->InitPageOffsets();
  EXPECT_EQ(file->PageOffsets(), std::vector<std::int64_t>(100, 0));
  file->Delete();
}

TEST(SpoolFileTest, ReadPageGivesOneWholeDocument) {
  Owned<CSpoolFile> file = MakeSpoolFileSpec(nullptr);
  ASSERT_TRUE(file);
  WriteSpool(*file, 3, "eject:", 2);
  Owned<CSpoolFile> read = Reopen(*file);
  ASSERT_EQ(read->IndexSpoolPages(), noErr);
  EXPECT_TRUE(read->HasMetaTags());
  const std::string page2 = read->ReadPage(2);
  EXPECT_EQ(page2.rfind("<?xml version=\"1.0\"?>\n<document>\n", 0), 0u);
  EXPECT_NE(page2.find("Page 2"), std::string::npos);
  EXPECT_EQ(page2.find("Page 1"), std::string::npos);
  EXPECT_EQ(page2.find("Page 3"), std::string::npos);
  EXPECT_EQ(page2.substr(page2.size() - 11), "</document>");
  for (int outside : {0, -1, 4}) {
    EXPECT_EQ(read->ReadPage(outside), "<?xml version=\"1.0\"?>\n<document>\n</document>");
  }
  std::string jobs;
  std::string error;
  ASSERT_TRUE(PlaySpoolDocument(read->ReadPage(2), SpoolPlayback{nullptr, 0, nullptr, &jobs}, &error));
  EXPECT_EQ(jobs, "eject:\n");
  read->Close();
  file->Delete();
}

TEST(SpoolFileTest, DamagedFileIsRefused) {
  Owned<CSpoolFile> file = MakeSpoolFileSpec(nullptr);
  ASSERT_TRUE(file);
  WriteSpool(*file, 3);
  const std::string path = file->GetPath();
  file->Close();
  const std::string bytes = FileBytes(path);
  const std::string cases[] = {bytes.substr(0, bytes.size() / 2), bytes.substr(0, bytes.find("</page>") + 3) + "x",
                               std::string("\x00\x01garbage", 9), "<document><page></document>"};
  for (const std::string& damaged : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    Owned<CSpoolFile> read(new CSpoolFile);
    ASSERT_EQ(read->SetPath(path.c_str()), noErr);
    ASSERT_EQ(read->Open(GENERIC_READ), noErr);
    EXPECT_EQ(read->IndexSpoolPages(), kSpoolDamagedErr) << damaged.size();
    EXPECT_LE(read->PageCount(), 1);
    read->Close();
  }
  std::remove(path.c_str());
}

// The paper of a damaged file may name any number: each coordinate is held within the
// reach of a page (and NaN read as 0) instead of overflowing a whole number.
TEST(SpoolFileTest, PaperCoordinatesOutOfReachAreHeldAtTheBound) {
  Owned<CSpoolFile> file = MakeSpoolFileSpec(nullptr);
  ASSERT_TRUE(file);
  WriteSpool(*file, 1);
  const std::string path = file->GetPath();
  file->Close();
  std::string bytes = FileBytes(path);
  const std::size_t start = bytes.find("<paperrect");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = bytes.find("/>", start);
  bytes.replace(start, end - start, "<paperrect left=\"-1e300\" top=\"nan\" right=\"1e78\" bottom=\"630.9\" ");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  Owned<CSpoolFile> read(new CSpoolFile);
  ASSERT_EQ(read->SetPath(path.c_str()), noErr);
  ASSERT_EQ(read->Open(GENERIC_READ), noErr);
  ASSERT_EQ(read->IndexSpoolPages(), noErr);
  EXPECT_TRUE(SameRect(read->PaperRect(), Rect{-(1 << 24), 0, 1 << 24, 630}));
  EXPECT_TRUE(SameRect(read->PageRect(), kPage));
  read->Close();
  std::remove(path.c_str());
}

// An A4 sheet with 18-point hardware margins, and the same sheet laid out at 80 per cent
// (each coordinate divided by 0.8, to the nearest point, as the report device lays it out):
// both replays give A4 pages, the second with its word at 80 per cent of the first's
// distance from the printable corner, and as many pages.
TEST(SpoolFileTest, ReplayAtAPrintScaleKeepsTheSheetAndShrinksTheDrawing) {
  struct Run {
    Rect paper, page;
    float scale;
    std::string pdf;
  } runs[] = {{Rect{-18, -18, 577, 824}, Rect{0, 0, 559, 806}, 1.0f, {}},
              {Rect{-23, -23, 721, 1030}, Rect{0, 0, 699, 1008}, 0.8f, {}}};
  for (Run& run : runs) {
    Owned<CSpoolFile> file = MakeSpoolFileSpec(nullptr);
    ASSERT_TRUE(file);
    WriteLaidOut(*file, run.paper, run.page);
    ASSERT_EQ(file->IndexSpoolPages(), noErr);
    run.pdf = std::string(file->GetPath()) + ".pdf";
    std::int32_t first = 1;
    file->ignoreEjects = true;
    ASSERT_EQ(file->Replay(file->PaperRect(), file->PageRect(), run.scale, run.pdf, first, 2, nullptr), noErr);
    EXPECT_EQ(first, 3);
    file->Delete();
    EXPECT_EQ(PdfPageSize(run.pdf), "595 x 842") << "scale " << run.scale;
    EXPECT_EQ(PdfPages(run.pdf), 2) << "scale " << run.scale;
  }
  const std::vector<PdfWord> full = PdfWords(runs[0].pdf), scaled = PdfWords(runs[1].pdf);
  ASSERT_FALSE(full.empty());
  ASSERT_FALSE(scaled.empty());
  EXPECT_EQ(scaled[0].text, "Scaled");
  // Measured from the printable area's corner, 18 points in from the sheet's.
  EXPECT_NEAR(scaled[0].xMin - 18, 0.8 * (full[0].xMin - 18), 0.6);
  EXPECT_NEAR(scaled[0].yMin - 18, 0.8 * (full[0].yMin - 18), 0.6);
  EXPECT_NEAR(scaled[0].xMax - 18, 0.8 * (full[0].xMax - 18), 0.6);
  EXPECT_NEAR(scaled[0].yMax - 18, 0.8 * (full[0].yMax - 18), 0.6);
  for (const Run& run : runs) std::remove(run.pdf.c_str());
}

// A file laid out at a print scale records it, so that one read back from disk (by a
// script's SpoolToPdf, an e-mail of a spool document, a preview) replays at that scale and
// gives the sheet, not a page enlarged by 1 / scale. A scale outside 25..400 % or none is 1.
TEST(SpoolFileTest, TheLaidOutScaleIsReadBackFromTheFile) {
  const struct {
    std::int16_t written;
    const char* damaged;  // replaces the recorded attribute when set (as long: the file is open)
    float read;
  } cases[] = {{100, nullptr, 1.0f}, {80, nullptr, 0.8f}, {400, nullptr, 4.0f},
               {80, "scale=\"10\"", 1.0f}, {80, "scale=\"-8\"", 1.0f}};
  for (const auto& c : cases) {
    Owned<CSpoolFile> written = MakeSpoolFileSpec(nullptr);
    ASSERT_TRUE(written);
    WriteLaidOut(*written, Rect{-23, -23, 721, 1030}, Rect{0, 0, 699, 1008}, c.written);
    const std::string path = written->GetPath();
    Owned<CSpoolFile> file = Reopen(*written);
    if (c.damaged) {
      std::string bytes = FileBytes(path);
      const std::size_t at = bytes.find("scale=\"");
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at, bytes.find('"', at + 7) + 1 - at, c.damaged);
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    ASSERT_EQ(file->IndexSpoolPages(), noErr);
    EXPECT_FLOAT_EQ(file->Scale(), c.read) << c.written << (c.damaged ? c.damaged : "");
    if (c.read == 0.8f) {
      const std::string pdf = path + ".pdf";
      std::int32_t first = 1;
      ASSERT_EQ(file->Replay(file->PaperRect(), file->PageRect(), file->Scale(), pdf, first, 2, nullptr), noErr);
      EXPECT_EQ(PdfPageSize(pdf), "595 x 842");
      std::remove(pdf.c_str());
    }
    EXPECT_EQ(file->Close(), noErr);
    std::remove(path.c_str());
  }
}

TEST(SpoolFileTest, NamesAreNewFilesInThePrivateFolder) {
  Owned<CSpoolFile> a = MakeSpoolFileSpec(nullptr);
  Owned<CSpoolFile> b = MakeSpoolFileSpec(nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_STRNE(a->GetPath(), b->GetPath());
  EXPECT_NE(std::string(a->GetPath()).find("com.brantovale.Spool_"), std::string::npos);
  a->Delete();
  b->Delete();
}

TEST(SpoolFileTest, JobTags) {
  struct Case {
    const char* text;
    bool eject;
    bool hasRecipient;
    const char* recipient;
    const char* file;
    std::uint32_t sequence;
    const char* nameCode;
  } cases[] = {
      {"", false, false, "", "", 0, ""},
      {"eject:\n", true, false, "", "", 0, ""},
      {"mailto:a@b.example\njob:Invoice 7\ntrnseq:42\nnamecode:ACME\neject:\n", true, true, "a@b.example",
       "Invoice 7.pdf", 42, "ACME"},
      {"trnseq:abc\n", false, false, "", "", 0, ""},
      {"job:Last", false, false, "", "Last.pdf", 0, ""},
      {"namecode:0123456789012345678901234567890123456789\n", false, false, "", "", 0,
       "01234567890123456789012345678901234"},
  };
  for (const Case& c : cases) {
    const SpoolJobTags tags = ReadSpoolJobTags(c.text);
    EXPECT_EQ(tags.eject, c.eject) << c.text;
    EXPECT_EQ(tags.hasRecipient, c.hasRecipient) << c.text;
    EXPECT_EQ(tags.recipient, c.recipient) << c.text;
    EXPECT_EQ(tags.jobFileName, c.file) << c.text;
    EXPECT_EQ(tags.transactionSequence, c.sequence) << c.text;
    EXPECT_EQ(tags.nameCode, c.nameCode) << c.text;
  }
}

}  // namespace
