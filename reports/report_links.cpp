// CReport links: pending links of the line being written, and immediate links, written as
// link and linkset elements of the preview spool document.
#include <algorithm>
#include <cctype>

#include "output/pdf_document.h"
#include "reports/report_device.h"
#include "storage/xml_writer.h"

namespace {

// For other output kinds the link calls do nothing, so report code can make them without checking
// the device.
bool TakesLinks(std::int32_t kind) {
  return kind == kReportPreview || kind == kReportPDF || kind == kReportXMLSpool;
}

void AddRectAttributes(XMLWriter& writer, const Rect& r) {
  writer.AddIntAttribute("l", r.left);
  writer.AddIntAttribute("t", r.top);
  writer.AddIntAttribute("r", r.right);
  writer.AddIntAttribute("b", r.bottom);
}

// Link texts the preview opens, which alone become links in a PDF.
bool IsKnownURLScheme(std::string_view text) {
  for (std::string_view scheme : {"http://", "https://", "mailto:", "brantovale://"}) {
    if (text.size() >= scheme.size() && std::equal(scheme.begin(), scheme.end(), text.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        })) {
      return true;
    }
  }
  return false;
}

// Joins the records with commas: 3, 7 and 12 become "3,7,12", and an empty list gives an empty
// text.
std::string RecordSetText(const std::vector<std::int32_t>& records) {
  std::string text;
  for (std::int32_t record : records) {
    if (!text.empty()) text += ',';
    text += std::to_string(record);
  }
  return text;
}

}  // namespace

// Puts a fresh link in the column's slot, replacing one still pending there. The slot owns it; the
// pointer is for filling it in at once. Null means that no link can be taken.
CHotRect* CReport::NewPendingLink(std::int32_t column) {
  if (!TakesLinks(outputKind) || !mRuler || column < 0) return nullptr;
  // Column 7 on a ruler of five tabs gives 4; a ruler without tabs gives -1 and is turned down
  // below.
  const std::int32_t last = std::min<std::int32_t>(column, std::int32_t(mRuler->tabs.size()) - 1);
  if (column >= kReportLinkColumns || last >= kReportLinkColumns || last < 0) return nullptr;
  auto link = std::make_unique<CHotRect>();
  link->column = column;
  link->lastColumn = last;
  mCellLinks[std::size_t(column)] = std::move(link);
  return mCellLinks[std::size_t(column)].get();
}

void CReport::SetCellLink(std::string_view text, std::int32_t column) {
  if (CHotRect* link = NewPendingLink(column)) link->target = std::string(text);
}

void CReport::SetCellLinkSet(std::int16_t fileNum, std::vector<std::int32_t> records, std::int32_t column) {
  if (CHotRect* link = NewPendingLink(column)) {
    link->table = fileNum;
    link->recordPositions = std::move(records);
    link->isSet = true;
  }
}

void CReport::WriteLink(const Rect& r, const CHotRect& link) {
  if (XMLWriter* writer = SpoolWriter()) {
    // The rectangle's attributes are added before the element that carries them is written.
    AddRectAttributes(*writer, r);
    if (link.isSet) {
      writer->AddIntAttribute("fileNum", link.table);
      const std::string text = RecordSetText(link.recordPositions);
      writer->WriteString("linkset", text.c_str());
    } else {
      writer->WriteText("link", link.target.data(), std::int32_t(link.target.size()));
    }
  } else if (CPdfDocument* pdf = PdfDocument(); pdf && !link.isSet && IsKnownURLScheme(link.target)) {
    // Takes a width and a height, not edges: left 10 and right 110 are passed as 10 and 100.
    pdf->AddURILink(r.left, r.top, r.right - r.left, r.bottom - r.top, link.target);
  }
}

void CReport::FlushCellLinks() {
  for (std::size_t column = 0; column < mCellLinks.size(); ++column) {
    // Moving the link out empties the slot even when the link is then skipped, so it cannot turn
    // up on a later line.
    std::unique_ptr<CHotRect> link = std::move(mCellLinks[column]);
    if (!link || !mRuler || column >= mRuler->tabs.size()) continue;
    // The rectangles come from DrawCell, so the line's cells must be drawn before its links are
    // flushed.
    Rect r = cellRects[std::size_t(link->column)];
    r.right = cellRects[std::size_t(std::max(link->column, link->lastColumn))].right;
    WriteLink(r, *link);
  }
}

// Writes a link at once over cells already drawn, from first to last. A last below 1 means the
// first cell alone; one past the ruler is cut back, so 12 on six tabs becomes 5.
void CReport::PutLink(std::string_view text, std::int32_t first, std::int32_t last) {
  if (!TakesLinks(outputKind) || first < 0 || first >= kReportLinkColumns || !mRuler) return;
  Rect r = cellRects[std::size_t(first)];
  if (last >= 1) {
    last = std::min<std::int32_t>(last, std::int32_t(mRuler->tabs.size()) - 1);
    if (last > 39 || last < 0) return;
    r.right = cellRects[std::size_t(last)].right;
  }
  CHotRect link;
  link.target = std::string(text);
  WriteLink(r, link);
}
