// Pictures, barcodes, QR codes and charts in report lines. A cell shown as Image, As Chart or
// Barcode, and a Chart part, make an object taller than a text line: the cell reserves the
// object's height as carriage returns in its text (one per ruler line), the object is
// queued with its tab, and once the heading row holding the cell has printed the queue is
// drawn at that row's top. HTML, which has no canvas, takes the queue with the line as PNG
// pictures. The chart text is rows separated by LF and cells by TAB: a title cell and the
// series names first, then one row per category (its label, then a number per series).
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "documents/record_pictures.h"
#include "documents/transaction_attachments.h"
#include "foundation/log.h"
#include "output/barcodes.h"
#include "output/chart.h"
#include "platform/embedded_resources.h"
#include "reports/interp/report_interpreter.h"
#include "reports/interp/report_queued_object.h"
#include "reports/report_device.h"
#include "script/parser.h"
#include "script/value_conversions.h"
#include "storage/xml_writer.h"

namespace {

// DisplayCellObject sends images and barcodes straight to QueueImage and tables to DoChart, which
// parses the table, builds the series, finds a rectangle on the page and either draws the chart or
// hands it to QueueChart. Both queueing methods append to mQueue, which owns its objects.
// RenderQueuedImageAndCharts draws and removes them in order, while QueueAsPictures only reads
// them, so its caller must clear the queue. Columns count from 1 and queued tabs from 0, so a
// column is reduced by one on its way into the queue.
constexpr std::int16_t kDisplayImage = 1;
constexpr std::int16_t kDisplayChart = 2;
constexpr std::int16_t kDisplayBarcode = 4;
// Chart height as a share of its width, cut to a whole number: 310 wide gives 204 high.
constexpr double kChartAspect = 0.66;
constexpr COLORREF kMovingAverageColour = RGBColour(160, 160, 255);
// Cap on the lines one object reserves, applied in CarriageReturns.
constexpr std::size_t kMaxReservedLines = 255;

// Text shorter than the prefix never matches, because the comparison stops at its end.
bool StartsNoCase(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The picture a cell of display Image names.
std::string CellPicture(const std::string& text) {
  // Stays empty when a built-in picture is not found; DisplayCellObject tests for that before
  // measuring.
  std::string data;
  if (StartsNoCase(text, "builtin:")) {
    // The offsets here and below are the lengths of the prefixes just matched, colon included.
    const std::string name = text.substr(8);
    if (HRSRC found = FindEmbeddedResource("PNG ", name)) data.assign(reinterpret_cast<const char*>(found->data), found->size);
    return data;
  }
  if (StartsNoCase(text, "transaction:")) {
    GetTransactionImage(std::atoi(text.c_str() + 12), data);
    return data;
  }
  if (StartsNoCase(text, "key:")) {
    GetUserImage(text.substr(4), data);
    return data;
  }
  // Text with none of the prefixes is taken whole as the product's name.
  GetProductImage(StartsNoCase(text, "product:") ? text.substr(8) : text, data);
  return data;
}

// A series name's type suffix, removed from the name: 'C', 'c', 'S', 'L', 'l', 'P' or 'M'
// (with its period), else the part's type.
char SeriesType(std::string& name, char partType, int& lastPeriod, int& period) {
  // Suffixes are tried in this order and found anywhere in the name: "Costs|L" gives type L and
  // the name "Costs". Case matters, since C and c, and L and l, are different types.
  static const char* const kSuffixes[] = {"|C", "|c", "|S", "|L", "|l", "|P", "|M"};
  for (const char* suffix : kSuffixes) {
    const std::size_t at = name.find(suffix);
    if (at == std::string::npos) continue;
    const char type = suffix[1];
    std::size_t cut = 2;
    // One digit from 1 to 9 is read after M: "Price|M5" sets period 5 and loses three characters.
    // The digit is kept in lastPeriod, so a later "|M" without a digit uses 5 as well.
    if (type == 'M' && at + 2 < name.size() && name[at + 2] >= '1' && name[at + 2] <= '9') {
      lastPeriod = name[at + 2] - '0';
      cut = 3;
    }
    if (type == 'M') period = lastPeriod;
    name.erase(at, cut);
    return type;
  }
  return partType == 0 ? 'C' : partType;
}

double ChartNumber(std::string cell) {
  // Thousands separators go first, so that "1,250" reads as 1250 and not as 1.
  cell.erase(std::remove(cell.begin(), cell.end(), ','), cell.end());
  cell = cell.substr(0, 60);
  if (cell == "inf") return INFINITY;
  if (cell.empty()) return 0;
  // Reading stops at the first character that is not part of a number, and text without a number
  // gives 0.
  return std::strtod(cell.c_str(), nullptr);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(separator, from);
    // After the last separator the count wraps to a huge value, which substr limits to the rest of
    // the text. There is always at least one part, and neighbouring separators give an empty one,
    // so cells keep their columns.
    parts.push_back(text.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// The chart table: labels and series. False when it has no numeric column.
bool ParseChartTable(const std::string& text, ChartLabels& labels, std::vector<ChartSeries>& series) {
  std::vector<std::string> rows = Split(text, '\n');
  for (std::string& row : rows)
    if (!row.empty() && row.back() == '\r') row.pop_back();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  // A heading without a category row, or a heading of one cell, is no chart. Both tests come
  // before labels and series are touched.
  if (rows.size() < 2) return false;
  const std::vector<std::string> heading = Split(rows[0], '\t');
  if (heading.size() < 2) return false;
  labels.name = heading[0];
  for (std::size_t c = 1; c < heading.size(); ++c) series.push_back(ChartSeries{heading[c], {}});
  // Each series gets exactly one value per category: a missing cell counts as 0 and cells beyond
  // the heading are ignored.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string> cells = Split(rows[r], '\t');
    labels.Add(cells[0]);
    for (std::size_t c = 0; c < series.size(); ++c)
      series[c].values.push_back(c + 1 < cells.size() ? ChartNumber(cells[c + 1]) : 0);
  }
  return true;
}

std::string CarriageReturns(std::int32_t height, std::int32_t lineHeight, std::int32_t whenNoLine) {
  // Rounds down: 100 high with lines of 12 reserves 8. A height below one line reserves nothing,
  // and whenNoLine serves devices without a line height.
  const std::int32_t n = lineHeight > 0 ? height / lineHeight : whenNoLine;
  return std::string(std::size_t(std::clamp<std::int32_t>(n, 0, std::int32_t(kMaxReservedLines))), '\r');
}

}  // namespace

// Replaces the cell's text, and value when given, by the reserved returns. The result is false
// only for a chart cell with a value; an empty image or barcode cell is left as it was.
bool CRGTerp::DisplayCellObject(const CRGCell& cell, std::string& text, ScriptValue* value) {
  const std::int32_t tab = columnNumber - 1;
  const std::int32_t lineHeight = mReport->DeviceLineHeight();
  const auto reserve = [&](const std::string& returns) {
    text = returns;
    if (value) value->SetText(returns);
  };
  if (cell.display == kDisplayImage) {
    if (text.empty()) return true;
    std::string picture = CellPicture(text);
    std::int32_t height = 1;
    CReport::PictureSize size;
    // This call supplies the picture's size before anything is queued. If it fails, height stays
    // 1, which reserves no line unless lines are one unit high.
    if (!picture.empty() && mReport->DrawPictureCell(picture, tab, &size, true) && size.height > 0) {
      height = size.height;
      QueueImage(tab, std::move(picture), size.height, size.width, cell.alignment);
    }
    reserve(CarriageReturns(height, lineHeight, 0));
    return true;
  }
  if (cell.display == kDisplayChart) {
    // The table comes from the value and not from the text, so without a value there is nothing to
    // chart.
    if (!value) return true;
    const std::int32_t height = DoChart(columnNumber, value, true);
    reserve(CarriageReturns(height, lineHeight, 1));
    return false;
  }
  if (cell.display != kDisplayBarcode || text.empty()) return true;
  // A column outside the ruler has width 0, which the barcode sizes below take over.
  const std::int32_t width = tab < std::int32_t(mColumnRuler.tabs.size()) ? mColumnRuler.tabs[std::size_t(tab)].width : 0;
  std::int32_t reserved = 1;
  if (StartsNoCase(text, "EAN13:")) {
    // Thirty characters at most are looked at, prefix included, leaving up to 24 for the code.
    const BarcodePicture picture = MakeEAN13Picture(text.substr(0, 30).substr(6));
    const double w = picture.bounds.right - picture.bounds.left;
    // Shrinks to fit the column but never enlarges: a code 100 wide in a column of 80 gives k 0.8,
    // a picture 80 wide and 57 high. The room reserved stays 72.
    const double k = w > 0 ? std::min(1.0, width / w) : 1.0;
    if (!picture.png.empty())
      QueueImage(tab, picture.png, std::int32_t(72 * k), std::int32_t(w * k), cell.alignment);
    reserved = 72;
  } else if (StartsNoCase(text, "qrcode") && text.find(':') != std::string::npos) {
    // A QR code is a square as wide as the column, made from what follows the first colon.
    if (auto picture = MakeQRCodePicture(text.substr(text.find(':') + 1)))
      QueueImage(tab, std::move(picture->png), width, width, cell.alignment);
    // Room is kept even when no picture could be made.
    reserved = width;
  } else {
    // Other text becomes Code 128, 36 high and no wider than the column. If no picture results,
    // reserved stays 1.
    const std::string symbols = Code128Symbols(text, 0);
    if (auto picture = MakeCode128Picture(symbols)) {
      const std::int32_t w = std::min<std::int32_t>(picture->bounds.right - picture->bounds.left, width);
      QueueImage(tab, std::move(picture->png), 36, w, cell.alignment);
      reserved = 36;
    }
  }
  reserve(CarriageReturns(reserved, lineHeight, 1));
  return true;
}

// Column 0 is a Chart part and a higher number is a cell of that column. Without a value the
// current part's text is evaluated. Returns the chart's height, or 0 when there is no table to
// chart or the page could not begin.
std::int32_t CRGTerp::DoChart(std::int32_t column, ScriptValue* value, bool queue) {
  if (mReport->WritesHTML()) queue = true;
  ScriptValue table;
  if (value) {
    // The conversion to text below works on this copy, so the caller's value keeps its kind.
    value->CopyTo(table);
  } else {
    std::string ignored;
    EvaluateText(mCurrentPart ? mCurrentPart->SpecText() : std::string(), ignored, &table);
  }
  if (!table.IsText() && !ValueToText(mParser->Modes(), table, kFormatDefault, 0)) return 0;
  // Copied out before Clear releases the value it came from.
  const std::string text(table.Text());
  table.Clear();
  Trace("Part %d Chart \n\"%s\"", partNumber, text.c_str());
  auto labels = std::make_unique<ChartLabels>();
  std::vector<ChartSeries> series;
  if (!ParseChartTable(text, *labels, series)) return 0;

  auto chart = std::make_unique<Chart>("", std::move(labels), mReport);
  // The part's chart type applies to the part itself; series in a cell without a suffix fall back
  // to columns.
  const char partType = column == 0 && mCurrentPart ? mCurrentPart->chartType : 0;
  std::uint8_t colours = 0;
  // Period of a moving average when no series so far has given a digit.
  int lastPeriod = 9;
  Stacked* stacked = nullptr;
  bool named = false, notPie = false;
  const std::size_t points = chart->Labels()->labels.size();
  for (ChartSeries& one : series) {
    int period = lastPeriod;
    const char type = SeriesType(one.name, partType, lastPeriod, period);
    named = named || !one.name.empty();
    auto data = std::make_shared<ChartSeries>(std::move(one));
    if (type == 'L' || type == 'l') {
      auto line = std::make_unique<ZigZag>(chart.get(), data, NextChartColour(colours));
      line->decorated = type == 'L';
      chart->GetPlot().Add(std::move(line));
    } else if (type == 'M') {
      // Takes a fixed colour, so it does not advance the colour sequence of the other series.
      chart->GetPlot().Add(std::make_unique<Smooth>(chart.get(), data, kMovingAverageColour, period));
    } else if (type == 'P') {
      chart->GetPlot().Add(std::make_unique<Pavlova>(chart.get(), data));
    } else if (type == 'S') {
      // All S series share one Stacked, made at the first of them. The plot owns it and the raw
      // pointer is only used to add further series.
      if (!stacked) stacked = static_cast<Stacked*>(chart->GetPlot().Add(std::make_unique<Stacked>(chart.get(), points)));
      stacked->AddSeries(data, NextChartColour(colours));
    } else {
      auto columns = std::make_unique<Column>(chart.get(), data, NextChartColour(colours));
      columns->decorated = type != 'c';
      chart->GetPlot().Add(std::move(columns));
    }
    // A single series of a type other than P is enough to give the chart axes.
    notPie = notPie || type != 'P';
  }
  auto legend = std::make_unique<Legend>(chart.get());
  // The legend is hidden when every series name is empty once its suffix is removed.
  legend->visible = named;
  chart->SetLegend(std::move(legend));
  if (notPie) chart->MakeAxes();

  // The page must have begun before a rectangle is measured on it, and beginning it can set
  // errorCode.
  if (!mReport->PageBegun()) mReport->BeginPage();
  if (mReport->errorCode != 0) return 0;

  Rect r;
  if (column >= 1) {
    if (!mReport->CurrentRuler()) mReport->SetRuler(&mColumnRuler);
    r = mReport->CellRect(column - 1);
    r.bottom = r.top + std::int32_t((r.right - r.left) * kChartAspect);
    // Moves the body's height into the rectangle's coordinates: with lineTop 500 and r.top 530, a
    // body of 700 ends at 730. Text and HTML output skip the test.
    if (!mReport->WritesText() && !mReport->WritesHTML() && r.bottom > mReport->bodyHeight + (r.top - mReport->lineTop)) {
      mReport->ForcePageBreak();
      mReport->NewLine();
      // The page break moved the line, so the rectangle is measured again.
      r = mReport->CellRect(column - 1);
      r.bottom = r.top + std::int32_t((r.right - r.left) * kChartAspect);
    }
    if (std::size_t(column - 1) < mColumnRuler.tabs.size()) {
      const CRepTab& tab = mColumnRuler.tabs[std::size_t(column - 1)];
      mReport->CanvasCreateFont(tab.fontId, tab.fontSize, tab.style);
    }
  } else {
    mReport->SetRuler(mReport->NewRuler());
    r = mReport->CellRect(0);
    r.bottom = r.top + std::int32_t((r.right - r.left) * kChartAspect);
    const std::int32_t bodyBottom = mReport->bodyHeight + (r.top - mReport->lineTop);
    if (!mReport->WritesText() && !mReport->WritesHTML() && r.bottom > bodyBottom) {
      // A part's chart may be squeezed: one 400 high is drawn 320 high if that is what remains,
      // but with 250 left it moves to the next page.
      if (bodyBottom - r.top > 0.75 * (r.bottom - r.top)) {
        r.bottom = bodyBottom;
      } else {
        mReport->ForcePageBreak();
        mReport->NewLine();
        r = mReport->CellRect(0);
        r.bottom = r.top + std::int32_t((r.right - r.left) * kChartAspect);
      }
    }
    mReport->CanvasCreateFont(0, 10, 0);
  }
  chart->SetBounds(r);
  const std::int32_t height = r.bottom - r.top;
  if (queue) {
    QueueChart(column >= 1 ? column - 1 : 0, std::move(chart));
  } else {
    if (!mReport->WritesText()) chart->Draw();
    if (column == 0) {
      const std::int16_t lineHeight = mReport->DeviceLineHeight();
      // Rounds up, so the next line clears the chart: 198 high with lines of 12 moves down 17
      // lines. Text output draws nothing but still takes this room.
      for (std::int32_t moved = 0; lineHeight > 0 && moved < height; moved += lineHeight) mReport->NewLine();
    }
  }
  // A chart part has no heading row to carry the queue, so an otherwise empty line is put out with
  // the pictures.
  if (mReport->WritesHTML() && column == 0) {
    mReport->SetRuler(mReport->NewRuler());
    const std::vector<CCellObject> pictures = QueueAsPictures();
    mReport->PutLine("\n", &pictures);
    mQueue.clear();
  }
  return height;
}

void CRGTerp::QueueImage(std::int32_t tab, std::string picture, std::int32_t height, std::int32_t width,
                         char alignment) {
  auto object = std::make_unique<QueuedObject>();
  object->tab = tab;
  object->picture = std::move(picture);
  object->height = height;
  object->width = width;
  object->alignment = alignment;
  mQueue.push_back(std::move(object));
}

void CRGTerp::QueueChart(std::int32_t tab, std::unique_ptr<Chart> chart) {
  auto object = std::make_unique<QueuedObject>();
  object->tab = tab;
  // Size and bounds are read before the chart is moved into the object below.
  object->height = chart->rect.bottom - chart->rect.top;
  object->width = chart->rect.right - chart->rect.left;
  if (XMLWriter* spool = mReport->SpoolWriter()) {
    spool->attributes.Add("msg", "queueing chart");
    spool->AddIntAttribute("l", chart->rect.left);
    spool->AddIntAttribute("t", chart->rect.top);
    spool->AddIntAttribute("r", chart->rect.right);
    spool->AddIntAttribute("b", chart->rect.bottom);
    spool->WriteEmptyElement("comment");
  }
  object->chart = std::move(chart);
  mQueue.push_back(std::move(object));
}

std::vector<CCellObject> CRGTerp::QueueAsPictures() {
  std::vector<CCellObject> pictures;
  for (const auto& object : mQueue) {
    CCellObject cell;
    cell.column = std::int16_t(object->tab);
    cell.height = std::int16_t(object->height);
    cell.width = std::int16_t(object->width);
    if (object->chart) {
      Chart& chart = *object->chart;
      // At least one pixel each way, whatever size was queued.
      auto canvas = MakeOffscreenCanvas(std::max(1, object->width), std::max(1, object->height), true);
      canvas->SetForeColour(RGBColour(255, 255, 255), 1.0f);
      canvas->FillRect(Rect{0, 0, object->width, object->height});
      canvas->CreateFont("Arial", 10, 0);
      // The chart draws on a temporary canvas that ends with this block, so its own canvas pointer
      // must be put back.
      MDrawingCanvas* saved = chart.canvas;
      chart.canvas = canvas.get();
      chart.SetBounds(Rect{0, 0, object->width, object->height});
      chart.Draw();
      chart.canvas = saved;
      cell.picture = SaveCanvasAsPNG(*canvas);
    } else {
      cell.picture = object->picture;
    }
    pictures.push_back(std::move(cell));
  }
  return pictures;
}

// lineTop is the top of the row that holds the objects. The report's own line position is set to
// it while drawing and ends at the old position or at the lowest chart's bottom, whichever is
// further down.
void CRGTerp::RenderQueuedImageAndCharts(std::int16_t lineTop) {
  if (mQueue.empty()) return;
  std::int16_t bottom = mReport->lineTop;
  const CRepRuler* ruler = mReport->CurrentRuler();
  while (!mQueue.empty()) {
    QueuedObject& object = *mQueue.front();
    // Set again for each object, because CellRect measures from the report's line position.
    mReport->lineTop = lineTop;
    const bool tabInRuler = ruler && std::size_t(object.tab) < ruler->tabs.size();
    if (!object.chart) {
      if (!tabInRuler) {
        LogMessage("[ERROR] RenderQueuedImageAndCharts wrong ruler");
        mReport->lineTop = bottom;
        return;
      }
      Rect r = mReport->CellRect(object.tab);
      // An aligned picture keeps its queued width. In a cell from 100 to 300, one 80 wide starts
      // at 160 for C and at 220 for D or R; a letter not handled here starts it at the line's left
      // edge.
      if (object.alignment) {
        const std::int32_t w = object.width, h = object.height;
        std::int32_t left = r.left;
        if (object.alignment == 'C')
          left = r.left + ((r.right - r.left) - w) / 2;
        else if (object.alignment == 'D' || object.alignment == 'R')
          left = r.right - w;
        else if (object.alignment != 'L')
          left = mReport->CellRect(0).left - ruler->tabs.front().start;
        r = Rect{left, r.top, left + w, r.top + h};
      } else {
        // Without an alignment the picture fills the column's width.
        r.bottom = r.top + object.height;
      }
      if (!mReport->PageBegun()) mReport->BeginPage();
      if (mReport->errorCode == 0 && !mReport->WritesText() && !mReport->WritesHTML()) mReport->DrawImage(object.picture, r, 0);
    } else {
      Chart& chart = *object.chart;
      Rect r = chart.rect;
      // The row may have moved since DoChart measured it, so position, height and font are taken
      // afresh from the tab. Otherwise the chart keeps its earlier rectangle.
      if (tabInRuler) {
        const CRepTab& tab = ruler->tabs[std::size_t(object.tab)];
        mReport->CanvasCreateFont(tab.fontId, tab.fontSize, tab.style);
        r = mReport->CellRect(object.tab);
        r.bottom = r.top + std::int32_t((r.right - r.left) * kChartAspect);
      }
      chart.SetBounds(r);
      if (!mReport->WritesText() && !mReport->WritesHTML()) chart.Draw();
      bottom = std::max<std::int16_t>(bottom, std::int16_t(lineTop + chart.Height()));
    }
    // Erased last, because object refers to the front of the queue.
    mQueue.erase(mQueue.begin());
  }
  mReport->lineTop = bottom;
}
