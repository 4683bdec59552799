// CReport links: pending links of the line being written, and immediate links, written as
// link and linkset elements of the preview spool document.
#include <algorithm>

#include "reports/report_device.h"
#include "storage/xml_writer.h"

namespace {

bool TakesLinks(std::int32_t kind) {
  return kind == kReportPreview || kind == kReportPDF || kind == kReportXMLSpool;
}

void AddRectAttributes(XMLWriter& writer, const Rect& r) {
  writer.AddIntAttribute("l", r.left);
  writer.AddIntAttribute("t", r.top);
  writer.AddIntAttribute("r", r.right);
  writer.AddIntAttribute("b", r.bottom);
}

std::string RecordSetText(const std::vector<std::int32_t>& records) {
  std::string text;
  for (std::int32_t record : records) {
    if (!text.empty()) text += ',';
    text += std::to_string(record);
  }
  return text;
}

}  // namespace

void CReport::SetCellLink(std::string_view text, std::int32_t column) {
  if (!TakesLinks(outputKind) || !mRuler || column < 0) return;
  const std::int32_t last = std::min<std::int32_t>(column, std::int32_t(mRuler->tabs.size()) - 1);
  if (column >= kReportLinkColumns || last >= kReportLinkColumns || last < 0) return;
  auto link = std::make_unique<CHotRect>();
  link->column = column;
  link->lastColumn = last;
  link->linkText = std::string(text);
  mCellLinks[std::size_t(column)] = std::move(link);
}

void CReport::SetCellLinkSet(std::int16_t fileNum, std::vector<std::int32_t> records, std::int32_t column) {
  if (!TakesLinks(outputKind) || !mRuler || column < 0) return;
  const std::int32_t last = std::min<std::int32_t>(column, std::int32_t(mRuler->tabs.size()) - 1);
  if (column >= kReportLinkColumns || last >= kReportLinkColumns || last < 0) return;
  auto link = std::make_unique<CHotRect>();
  link->column = column;
  link->lastColumn = last;
  link->fileNum = fileNum;
  link->records = std::move(records);
  link->isSet = true;
  mCellLinks[std::size_t(column)] = std::move(link);
}

void CReport::FlushCellLinks() {
  XMLWriter* writer = SpoolWriter();
  for (std::size_t column = 0; column < mCellLinks.size(); ++column) {
    std::unique_ptr<CHotRect> link = std::move(mCellLinks[column]);
    if (!link || !mRuler || column >= mRuler->tabs.size() || !writer) continue;
    Rect r = cellRects[std::size_t(link->column)];
    r.right = cellRects[std::size_t(std::max(link->column, link->lastColumn))].right;
    AddRectAttributes(*writer, r);
    if (link->isSet) {
      writer->AddIntAttribute("fileNum", link->fileNum);
      const std::string text = RecordSetText(link->records);
      writer->WriteString("linkset", text.c_str());
    } else {
      writer->WriteText("link", link->linkText.data(), std::int32_t(link->linkText.size()));
    }
  }
}

void CReport::PutLink(std::string_view text, std::int32_t first, std::int32_t last) {
  if (!TakesLinks(outputKind) || first < 0 || first >= kReportLinkColumns || !mRuler) return;
  Rect r = cellRects[std::size_t(first)];
  if (last >= 1) {
    last = std::min<std::int32_t>(last, std::int32_t(mRuler->tabs.size()) - 1);
    if (last > 39 || last < 0) return;
    r.right = cellRects[std::size_t(last)].right;
  }
  if (XMLWriter* writer = SpoolWriter()) {
    AddRectAttributes(*writer, r);
    writer->WriteText("link", text.data(), std::int32_t(text.size()));
  }
}
