#include "forms/list_item.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <strings.h>

#include "documents/record_pictures.h"
#include "forms/layout_resources.h"
#include "forms/list_printing.h"
#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "output/barcodes.h"
#include "output/canvas.h"
#include "platform/drawing/graphics.h"
#include "platform/ui_port.h"
#include "script/builtins/text_builtins.h"

namespace {

constexpr FourCharCode kColumnList = MakeFourCharCode("CBLB");
constexpr FourCharCode kColumnRecord = MakeFourCharCode("COLM");
constexpr FourCharCode kColumnBlobType = MakeFourCharCode("MBED");
constexpr std::size_t kMaxListNameBytes = 32;
constexpr std::size_t kMaxLineBytes = 255;
constexpr std::int16_t kFallbackLineHeight = 16;

// Stored column alignments.
constexpr std::uint8_t kStoredRight = 255;
constexpr std::uint8_t kOldLeft = 'L';
constexpr std::uint8_t kOldRight = 'R';
constexpr std::int16_t kDecimal = 'D';

// Special cells.
constexpr char kBarcodePrefix[] = "<<code128:";
constexpr char kPicturePrefix[] = "<<prodimg:";
constexpr std::size_t kPrefixBytes = 10;
constexpr char kLineCountStart = 3;
constexpr char kLineCountEnd = 4;
constexpr std::int32_t kMostPictureLines = 200;
constexpr std::int32_t kBarcodeCellLines = 4;

const COLORREF kPaleYellow = RGBColour(255, 255, 160);
const COLORREF kWindowColour = RGBColour(255, 255, 255);

bool IsLineEnd(unsigned char c) { return c == '\n' || c == '\r' || c == 0x0B; }

// The length of the UTF-8 sequence starting at text[at]; 0 for a byte that begins none.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || at + n > text.size()) return n == 1 ? 1 : 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

// The barcode's size in a column: its scale and height (Code 128 bounds: 11 modules a
// symbol and 22 more).
void BarcodeSize(std::size_t symbols, std::int32_t columnWidth, double* scale, double* height) {
  const double modules = 11.0 * double(symbols) + 22;
  double s = double(columnWidth) / modules;
  double h = std::max(36.0, 0.15 * modules);
  if (s > 2) {
    s = 2;
    h = std::max(96.0, 0.15 * modules);
  } else if (s > 1) {
    s = 1;
  }
  *scale = s;
  *height = h;
}

// A right-aligned cell that reads as an amount lines up on its decimal separator.
bool ReadsAsAmount(const std::string& text) {
  const std::size_t point = text.find(char(DecimalSeparator));
  if (point == std::string::npos || point == 0 || point + 1 >= text.size()) return false;
  if (!std::isdigit(static_cast<unsigned char>(text[point - 1])) ||
      !std::isdigit(static_cast<unsigned char>(text[point + 1])))
    return false;
  for (std::size_t i = point + 2; i < text.size(); ++i) {
    const char c = text[i];
    if (!std::isdigit(static_cast<unsigned char>(c)) && !std::strchr(" ()BCDR", c)) return false;
  }
  return true;
}

// The decimal-alignment tail of a column's amounts: its own number format's, else the
// document's money format's; null when the format has none.
const char* AmountTail(const CListColumn& column) {
  return DecimalAlignTail(column.FormatKind() == 2 ? column.FormatIndex() : StartNumFormatter().mMoneyFormat);
}

// What an amount column keeps room for after the decimals of its figures (" CR" of
// ".00 CR"); empty for a column without a number format of its own.
std::string AmountSuffix(const CListColumn& column) {
  const char* tail = column.FormatKind() == 2 ? AmountTail(column) : nullptr;
  if (!tail) return "";
  std::string suffix = tail;
  std::size_t digits = suffix.empty() ? 0 : 1;  // the separator
  while (digits < suffix.size() && std::isdigit(static_cast<unsigned char>(suffix[digits]))) ++digits;
  return suffix.substr(digits);
}

// The picture of a product code, decoded; none when it has none or it does not decode.
std::unique_ptr<ImageSurface> ProductPicture(const std::string& code) {
  std::string data;
  if (!GetProductImage(code, data)) return nullptr;
  return DecodeImage(data);
}

}  // namespace

// ---- Columns ----

std::string CListColumn::ValueName(std::size_t number) const { return name.empty() ? std::to_string(number) : name; }

void CListColumn::Read(CResource& record) {
  heading = ReadLayoutString(record, kMaxListNameBytes);
  name = ReadLayoutString(record, kMaxListNameBytes);
  expression = ReadLayoutString(record);
  width = record.GetShort();
  const std::uint8_t stored = record.GetByte();
  alignment = stored == kStoredRight || stored == kOldRight ? kAlignRight : stored == kOldLeft ? kAlignLeft : stored;
  const std::uint8_t wrap = record.GetByte();
  const std::uint8_t formatKind = record.GetByte();
  const std::uint8_t formatIndex = record.GetByte();
  elastic = record.GetByte();
  flags = (wrap ? 0x1 : 0) | (std::int32_t(formatKind & 0x3) << 10) | (std::int32_t(formatIndex) << 12);
  lines.clear();
}

void CListColumn::Write(CResource& record) const {
  WriteLayoutString(record, heading, kMaxListNameBytes);
  WriteLayoutString(record, name, kMaxListNameBytes);
  WriteLayoutString(record, expression);
  record.PutShort(width);
  record.PutByte(std::uint8_t(alignment));
  record.PutByte(Wraps() ? 1 : 0);
  record.PutByte(FormatKind());
  record.PutByte(FormatIndex());
  record.PutByte(elastic);
  for (int i = 0; i < 3; ++i) record.PutByte(0);
}

// ---- The item ----

CListItem::CListItem() { kind = kFormListItem; }

CListItem::CListItem(const CListItem& other)
    : CRectItem(other),
      columns(other.columns),
      listName(other.listName),
      searchFunction(other.searchFunction),
      headingHeight(other.headingHeight),
      columnCounter(other.columnCounter),
      styleFlags(other.styleFlags),
      calculatedRows(other.calculatedRows),
      tableRecords(other.tableRecords),
      sourceTable(other.sourceTable),
      sortField1(other.sortField1),
      sortField2(other.sortField2),
      sortDescending1(other.sortDescending1),
      sortDescending2(other.sortDescending2),
      sortCalculation(other.sortCalculation),
      topInset(other.topInset),
      bottomInset(other.bottomInset),
      unreadColumns(other.unreadColumns) {
  for (CListColumn& column : columns) column.lines.clear();
}

CListItem::~CListItem() = default;

bool CListItem::Read(CResource& record, CBlobList& list) {
  if (!CFormItem::Read(record, list)) return false;
  listName = ReadLayoutString(record, kMaxListNameBytes);
  searchFunction = ReadLayoutString(record);
  headingHeight = record.GetShort();
  columnCounter = record.GetShort();
  styleFlags = record.GetShort();
  const std::int16_t columnCount = record.GetShort();
  const std::uint8_t sourceKind = record.GetByte();
  calculatedRows = (sourceKind & 0x2) ? 1 : 0;
  tableRecords = sourceKind & 0x1;
  sourceTable = record.GetByte();
  sortField1 = std::int8_t(record.GetByte());
  sortField2 = std::int8_t(record.GetByte());
  sortDescending1 = record.GetByte();
  sortDescending2 = record.GetByte();
  leading = std::int8_t(record.GetByte());
  sortCalculation = ReadLayoutString(record);
  topInset = std::max<std::int16_t>(0, record.GetShort());
  bottomInset = std::max<std::int16_t>(0, record.GetShort());
  RemainingBytes(record);
  // Lists of old files with a border had their frame and column lines implied.
  if (recordVersion == 0 && !(styleFlags & kListNoSeparators) && lineStyle != kNoBorder) {
    styleFlags |= kListFrame | kListColumnLines;
  }

  columns.clear();
  unreadColumns.reset();
  std::string bytes;
  if (!GetResourceBytes(list, kColumnList, record.id, bytes)) return true;
  StBlobList stored;
  Handle blob = NewHandle(bytes.size());
  if (!bytes.empty()) std::memcpy(*blob, bytes.data(), bytes.size());
  const OSErr error = stored.list.ReadFrom(blob);
  DisposeHandle(blob);
  if (error != noErr) {
    // Kept as it was, so that writing the layout back loses nothing.
    LogMessage("[ERROR] the columns of list %s could not be read (%d)", listName.c_str(), int(error));
    unreadColumns = bytes;
    return true;
  }
  // The ids of the column records the list holds, within the count: a count read from the
  // file costs no more searches than there are records.
  std::set<std::int16_t> ids;
  for (std::int32_t i = 1; i <= stored.list.Count(); ++i) {
    const CResource* resource = stored.list.ResourceAt(i);
    if (resource && resource->type == kColumnRecord && resource->id >= 1 && resource->id <= columnCount)
      ids.insert(resource->id);
  }
  for (const std::int16_t id : ids) {
    CResource* column = stored.list.FindResource(kColumnRecord, id);
    if (!column) continue;
    column->cursor = 0;
    columns.emplace_back();
    columns.back().Read(*column);
  }
  return true;
}

void CListItem::Write(CResource& record, CBlobList& list) {
  CFormItem::Write(record, list);
  WriteLayoutString(record, listName, kMaxListNameBytes);
  WriteLayoutString(record, searchFunction);
  record.PutShort(headingHeight);
  record.PutShort(columnCounter);
  record.PutShort(styleFlags);
  record.PutShort(std::int16_t(columns.size()));
  record.PutByte(std::uint8_t(calculatedRows * 2 + tableRecords));
  record.PutByte(sourceTable);
  record.PutByte(std::uint8_t(sortField1));
  record.PutByte(std::uint8_t(sortField2));
  record.PutByte(sortDescending1);
  record.PutByte(sortDescending2);
  record.PutByte(std::uint8_t(leading));
  WriteLayoutString(record, sortCalculation);
  record.PutShort(topInset);
  record.PutShort(bottomInset);

  list.DisposeResource(kColumnList, record.id);
  if (unreadColumns) {
    PutLayoutResourceBytes(list, kColumnList, record.id, *unreadColumns);
    return;
  }
  if (columns.empty()) return;
  StBlobList stored;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i].Write(*NewResource(&stored.list, kColumnRecord, std::int16_t(i + 1)));
  }
  Handle blob = stored.list.WriteTo(kColumnBlobType);
  if (!blob) {
    LogMessage("[ERROR] the columns of list %s could not be written (%d)", listName.c_str(), int(stored.list.lastError));
    list.lastError = stored.list.lastError;
    return;
  }
  PutLayoutResourceBytes(list, kColumnList, record.id, std::string(*blob, GetHandleSize(blob)));
  DisposeHandle(blob);
}

// ---- Geometry and fonts ----

std::int32_t CListItem::BodyHeight() const {
  return std::abs(rect.bottom - rect.top) - printTopInset - printBottomInset - headingHeight;
}

std::int32_t CListItem::PenAllowance() const { return std::max(1, int((penWidth + 1) / 2)); }

std::int16_t CListItem::SetUpFont(const FormPrintContext& context) {
  MCanvas& canvas = *context.canvas;
  canvas.mLeading = leading;
  CreateItemFont(context);
  canvas.EnsureFont();
  lineHeight = canvas.mLineHeight;
  if (lineHeight <= 0) {
    lineHeight = kFallbackLineHeight;
    DoAlert("Cannot lay out form. Bad font?",
            "Brantovale could not get metrics for the selected font. Please check for corrupt/duplicated fonts.", 2,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }
  return lineHeight;
}

// ---- Cells into lines ----

std::string CListItem::BreakLine(MCanvas& canvas, const std::string& text, std::int32_t width, std::size_t* consumed) {
  std::string line;
  std::size_t at = 0;
  // A token and its line-count marker never break and are not measured.
  if (text.compare(0, 2, "<<") == 0) {
    const std::size_t close = text.find(">>");
    if (close != std::string::npos && close + 2 <= kMaxLineBytes) {
      at = close + 2;
      if (at < text.size() && text[at] == kLineCountStart) {
        const std::size_t end = text.find(kLineCountEnd, at);
        if (end != std::string::npos && end + 1 <= kMaxLineBytes) at = end + 1;
      }
      line = text.substr(0, at);
    }
  }
  std::size_t breakLength = std::string::npos;  // the line's length up to its last space or hyphen
  std::size_t breakConsumed = 0;
  while (at < text.size()) {
    if (IsLineEnd(static_cast<unsigned char>(text[at]))) {
      *consumed = at + 1;
      return line;
    }
    std::size_t n = SequenceLength(text, at);
    if (n == 0) {
      LogMessage("[ERROR] bad utf-8 sequence");
      n = 1;
    }
    if (line.size() + n > kMaxLineBytes) break;
    const std::string candidate = line + text.substr(at, n);
    if (canvas.TextWidth(candidate.data(), std::int32_t(candidate.size())) > float(width)) {
      if (breakLength != std::string::npos) {
        line.resize(breakLength);
        if (!line.empty() && line.back() == ' ') line.pop_back();
        *consumed = breakConsumed;
        return line;
      }
      *consumed = at;
      return line;
    }
    line = candidate;
    at += n;
    if ((text[at - n] == ' ' || text[at - n] == '-') && line.size() > n) {
      breakLength = line.size();
      breakConsumed = at;
    }
  }
  *consumed = at;
  return line;
}

bool CListItem::IsSpecialCell(const std::string& line, std::string* payload, std::int32_t* linesNeeded) {
  const std::string head = line.substr(0, kMaxLineBytes);
  const bool picture = strncasecmp(head.c_str(), kPicturePrefix, kPrefixBytes) == 0;
  const bool barcode = !picture && strncasecmp(head.c_str(), kBarcodePrefix, kPrefixBytes) == 0;
  if (!picture && !barcode) return false;
  pictureCells = true;
  const std::size_t close = head.find(">>", kPrefixBytes);
  if (payload) *payload = head.substr(kPrefixBytes, close == std::string::npos ? std::string::npos : close - kPrefixBytes);
  if (linesNeeded) {
    *linesNeeded = kBarcodeCellLines;
    if (picture) {
      *linesNeeded = 1;
      const std::size_t start = close == std::string::npos ? std::string::npos : head.find(kLineCountStart, close);
      const std::size_t end = start == std::string::npos ? std::string::npos : head.find(kLineCountEnd, start);
      if (end != std::string::npos) *linesNeeded = std::max(1, std::atoi(head.substr(start + 1, end - start - 1).c_str()));
    }
  }
  return true;
}

void CListItem::InsertText(const FormPrintContext& context, std::size_t c, const std::string& cell, std::int32_t row) {
  MCanvas& canvas = *context.canvas;
  const std::int16_t height = SetUpFont(context);
  CListColumn& column = columns[c];
  column.lines.clear();
  const std::int32_t available = column.width - 2;
  const std::int32_t breakWidth = std::max(0, available - 2);
  std::string text = cell;

  const std::string head = text.substr(0, kMaxLineBytes);
  const bool picture = strncasecmp(head.c_str(), kPicturePrefix, kPrefixBytes) == 0;
  const bool barcode = strncasecmp(head.c_str(), kBarcodePrefix, kPrefixBytes) == 0;
  const std::size_t close = head.find(">>", kPrefixBytes);
  if ((picture || barcode) && close != std::string::npos) {
    pictureCells = true;
    const std::string payload = head.substr(kPrefixBytes, close - kPrefixBytes);
    const std::string token = text.substr(0, close + 2);
    const std::string rest = text.substr(close + 2);
    if (barcode) {
      double scale = 1, barHeight = 0;
      BarcodeSize(payload.size(), column.width, &scale, &barHeight);
      const auto count = std::int32_t(std::lround(barHeight * scale / height));
      text = token + std::string(std::size_t(std::max(0, count)), '\n') + rest;
    } else if (std::unique_ptr<ImageSurface> image = ProductPicture(payload)) {
      const double pictureHeight =
          std::trunc(double(image->Height()) / std::max(1, image->Width()) * double(column.width - 2));
      const auto count = std::min(kMostPictureLines, std::int32_t(std::lround(pictureHeight / height)));
      text = token + kLineCountStart + std::to_string(count) + kLineCountEnd +
             std::string(std::size_t(std::max(0, count)), '\n') + rest;
    }
  }

  std::size_t at = 0;
  bool first = true;
  while (true) {
    std::size_t consumed = 0;
    std::string line = BreakLine(canvas, text.substr(at), breakWidth, &consumed);
    if (!line.empty() && line.front() == '\n') line.erase(0, 1);
    if (consumed > 0 || first) column.lines.push_back(ListLine{line, row});
    first = false;
    at += consumed;
    if (at >= text.size() || !column.Wraps() || consumed == 0) break;
  }
}

void CListItem::ShuntUnwrappedLines() {
  std::size_t height = 0;
  for (const CListColumn& column : columns) {
    if (column.Wraps()) height = std::max(height, column.lines.size());
  }
  for (CListColumn& column : columns) {
    const std::int32_t row = column.lines.empty() ? rowCounter : column.lines.front().row;
    while (column.lines.size() < height) {
      if (column.Wraps()) {
        column.lines.push_back(ListLine{std::string(), row});
      } else {
        column.lines.push_front(ListLine{std::string(), row});
      }
    }
  }
}

std::int32_t CListItem::LinesRemaining(const FormPrintContext& context) {
  const std::int16_t height = SetUpFont(context);
  const std::int32_t lines = (BodyHeight() - y - PenAllowance() - 1) / height;
  return y == 0 ? std::max(1, lines) : lines;
}

std::int32_t CListItem::LinesToKeepTogether(const FormPrintContext& context) {
  const std::int16_t height = SetUpFont(context);
  const std::int32_t capacity = std::max(1, (BodyHeight() - PenAllowance() - 1) / height);
  if (!HasBufferedLines()) return 1;
  std::int32_t g = 1, h = 1;
  for (CListColumn& column : columns) {
    if (column.lines.empty()) continue;
    const ListLine& first = column.lines.front();
    std::int32_t needed = 0;
    if (IsSpecialCell(first.text, nullptr, &needed)) {
      g = std::max(g, needed);
      h = std::max(h, needed);
    }
    if (pictureCells) {
      std::int32_t sameRow = 0;
      for (const ListLine& line : column.lines) {
        if (line.row != first.row) break;
        ++sameRow;
      }
      h = std::max(h, sameRow);
    }
  }
  if (h < capacity) return h;
  return g < capacity ? g : 1;
}

// ---- Drawing ----

void CListItem::DrawSpecialCell(const FormPrintContext& context, const std::string& line, const Rect& cell,
                                std::int16_t alignment) {
  std::string payload;
  if (!IsSpecialCell(line, &payload, nullptr)) return;
  if (strncasecmp(line.c_str(), kPicturePrefix, kPrefixBytes) != 0) {
    // A barcode at the size its lines were reserved for, placed as its column aligns.
    if (std::optional<BarcodePicture> barcode = MakeCode128Picture(payload)) {
      const char placed = alignment == kAlignCentre ? 'C' : alignment == kDecimal ? 'D' : char(alignment);
      DrawCode128(context.canvas, *barcode, cell, placed);
    }
    return;
  }
  std::string data;
  if (!GetProductImage(payload, data)) return;
  std::unique_ptr<ImageSurface> image = DecodeImage(data);
  if (!image || image->Width() <= 0) return;
  Rect into{std::int16_t(cell.left + 2), std::int16_t(cell.top + 2), std::int16_t(cell.right - 2), 0};
  const double height = double(image->Height()) / image->Width() * (into.right - into.left) - 2;
  into.bottom = std::int16_t(into.top + std::max(0.0, height));
  context.canvas->DrawImage(data, into, 1);
}

void CListItem::DrawLineOfText(const FormPrintContext& context, bool draw) {
  MCanvas& canvas = *context.canvas;
  const std::int16_t height = SetUpFont(context);
  canvas.SetForeColour(textColour, 1.0f);
  NormaliseRect();
  if (HasBufferedLines()) {
    std::int32_t left = rect.left;
    for (CListColumn& column : columns) {
      const std::int32_t right = left + column.width;
      if (!column.lines.empty()) {
        const std::string text = column.lines.front().text;
        column.lines.pop_front();
        const std::int32_t top = rect.top + printTopInset + headingHeight + y - 4;
        Rect cell{std::int16_t(left + 2), std::int16_t(top + 3), std::int16_t(right - 2),
                  std::int16_t(top + height + 5)};
        char align = char(column.alignment);
        std::string sample;
        if (column.alignment == kAlignRight && ReadsAsAmount(text)) {
          align = char(kDecimal);
          if (const char* tail = AmountTail(column)) sample = tail;
        } else if (column.alignment == kAlignLeft) {
          cell.right = std::int16_t(cell.right + 4);
        } else if (column.alignment == kAlignRight) {
          cell.left = std::int16_t(cell.left - 2);
        }
        if (draw) {
          if (IsSpecialCell(text, nullptr, nullptr)) {
            DrawSpecialCell(context, text, cell, column.alignment);
          } else {
            Str255 pascal;
            StringToPStr(text, pascal);
            canvas.mDecimalAlignSample = sample;
            canvas.DrawString(pascal, cell, align);
            canvas.mDecimalAlignSample.clear();
          }
        }
      }
      left = right;
    }
  }
  y += height;
  if (draw && (styleFlags & kListRowLines) && !columns.empty() && columns.back().lines.empty() && penWidth > 0) {
    const std::int32_t at = rect.top + printTopInset + headingHeight + y;
    canvas.SetPenWidth(penWidth);
    canvas.SetPenStyle(lineStyle == kDottedLine, lineStyle == kDashedLine, lineCap, lineJoin);
    canvas.SetForeColour(borderColour, float(borderOpacity) / 100.0f);
    canvas.MoveTo(rect.left, at);
    canvas.LineTo(rect.right, at);
    canvas.SetPenStyle(false, false, lineCap, lineJoin);
    canvas.SetForeColour(textColour, 1.0f);
  }
}

void CListItem::Print(std::int32_t, const FormPrintContext& context) {
  if (!context.canvas) return;
  MCanvas& canvas = *context.canvas;
  NormaliseRect();
  PrintHints(context);
  Rect box = rect;
  box.top = std::int16_t(box.top + printTopInset);
  box.bottom = std::int16_t(box.bottom - printBottomInset);
  const bool bordered = lineStyle != kNoBorder && borderOpacity > 0 && penWidth > 0;

  if ((styleFlags & kListFrame) && bordered && shadow) BeginItemShadow(canvas, box);
  FillBody(context, box);

  canvas.SetPenWidth(penWidth);
  canvas.SetPenStyle(lineStyle == kDottedLine, lineStyle == kDashedLine, lineCap, lineJoin);
  canvas.SetForeColour(borderColour, float(borderOpacity) / 100.0f);
  if ((styleFlags & kListFrame) && bordered) canvas.FrameRect(box);
  if ((styleFlags & kListFrame) && bordered && shadow) canvas.EndShadowLayer();
  const std::int32_t headingBottom = box.top + std::min<std::int32_t>(headingHeight, box.bottom - box.top);
  if (bordered && headingHeight > 0 && (styleFlags & (kListFrame | kListRowLines))) {
    canvas.MoveTo(box.left, headingBottom);
    canvas.LineTo(box.right, headingBottom);
  }

  CNameTable* names = iteration ? iteration->Names() : context.names;
  std::int32_t left = box.left;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const CListColumn& column = columns[i];
    const std::int32_t right = left + column.width;
    if (bordered && !(styleFlags & kListNoSeparators) && (styleFlags & kListColumnLines) && i + 1 < columns.size()) {
      canvas.SetForeColour(borderColour, float(borderOpacity) / 100.0f);
      canvas.MoveTo(right, headingBottom);
      canvas.LineTo(right, box.bottom);
    }
    if (headingHeight > 0 && !column.heading.empty()) {
      Rect cell{std::int16_t(left + 1), box.top, std::int16_t(right - 1), std::int16_t(headingBottom + 1)};
      // A right-aligned heading ends where the column's figures end: at the values' edge,
      // less the room decimal-aligned amounts keep after their digits (" CR").
      if (column.alignment == kAlignRight)
        cell.right = std::int16_t(right - 2 - std::lround(canvas.TextAdvance(AmountSuffix(column))));
      DrawHeading(canvas, ExpandEmbeddedExpressions(column.heading, "<<", ">>", names), cell, column.alignment);
    }
    left = right;
  }
  canvas.SetPenWidth(1.0f);
  canvas.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  canvas.SetPenStyle(false, false, 0, 0);
}

void CListItem::FillBody(const FormPrintContext& context, const Rect& box) {
  MCanvas& canvas = *context.canvas;
  if (!(styleFlags & kListShaded) && fillOpacity > 0) {
    canvas.SetForeColour(fillColour, float(fillOpacity) / 100.0f);
    canvas.FillRect(box);
  }
  const std::int16_t height = SetUpFont(context);
  if (styleFlags & kListShaded) {
    const bool ownShade = fillOpacity > 0 && fillColour != RGBColour(0, 0, 0) && fillColour != kWindowColour;
    canvas.SetForeColour(ownShade ? fillColour : kPaleYellow, ownShade ? float(fillOpacity) / 100.0f : 1.0f);
    for (std::int32_t band = box.top + headingHeight + height; band + height <= box.bottom; band += 2 * height) {
      canvas.FillRect(Rect{box.left, std::int16_t(band), box.right, std::int16_t(band + height)});
    }
  }
}

void CListItem::DrawHeading(MCanvas& canvas, const std::string& heading, const Rect& cell, std::int16_t align) {
  canvas.SetForeColour(textColour, 1.0f);
  if (styleFlags & kListHeadingsOnOneLine) {
    Str255 pascal;
    StringToPStr(heading, pascal);
    canvas.DrawString(pascal, cell, char(align));
  } else {
    canvas.DrawWrappedText(heading.data(), std::int16_t(std::min<std::size_t>(heading.size(), 32767)), cell, char(align));
  }
}
