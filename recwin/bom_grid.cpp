/*
 * Edits the list of parts a product is built from: stored rows become CBomLine objects, the grid
 * shows and changes them, and saving replaces the product's stored rows as a whole. Part code,
 * quantity and memo (columns 0, 1 and 3) live in the line; the other columns are worked out from
 * the part's product record, which the grid looks up by code and keeps until another code is asked
 * for. A typed code must pass ValidateCell before the cell can be left. Totals are added up from
 * the cells' text.
 */
#include "recwin/bom_grid.h"

#include <cmath>
#include <cstring>

#include "accounting/ledger_posting_records.h"
#include "foundation/checksum.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/application.h"

namespace {

using posting_records::ShortText;

// The limits in bytes for typed text, the same as Length_ gives the editor. WriteBillOfMaterials
// passes one more, 32 and 256, as the sizes of the fields.
constexpr std::size_t kPartCodeBytes = 31, kMemoBytes = 255;

std::string Formatted(std::int32_t format, double value) {
  Str255 out = {0};
  return PStrToString(StartNumFormatter().FormatNumber(format, value, out));
}

double Parsed(std::int32_t format, const std::string& text) {
  Str255 in = {0};
  StringToPStr(text, in);
  return CNumFormatter::ParseNumber(format, in);
}

// Cuts to at most n bytes without splitting a UTF-8 character. With n = 31 and a two-byte
// character at bytes 30 and 31, byte 31 is a continuation byte, so keep steps back to 30 and the
// whole character is dropped.
std::string Cut(const std::string& text, std::size_t n) {
  if (text.size() <= n) return text;
  std::size_t keep = n;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return text.substr(0, keep);
}

// The cost of replacing one unit of the part: its buy price per selling unit at today's
// rate of its buy currency when it is bought, else its cost price.
double ReplacementCost(CProduct& part) {
  const std::uint32_t flags = RawField32(part, ProductFields::Flags);
  if (!(flags & 0x2)) return part.GetNumber(ProductFields::CostPrice);
  // A serial-tracked part is priced by the single piece, so its conversion factor is left out.
  const double factor = (flags & kProductSerialTracked) ? 1 : part.GetNumber(ProductFields::ConversionFactor);
  Str255 currency = {0};
  part.ShortFieldText(ProductFields::BuyPriceCurrency, currency);
  double rate = currency[0] ? ProductServices().CurrencyRateToday(currency) : 1;
  // A rate of 0 would divide by zero, so the price is then taken unconverted, as it is when no
  // currency is named. With a price of 50, a factor of 0.1 and a rate of 0.5 the cost is 50 * 0.1
  // / 0.5 = 10.
  if (rate == 0) rate = 1;
  return part.GetNumber(ProductFields::BuyPrice) * factor / rate;
}

// A refusal's alert, shown when the main loop next runs: not from inside the key that left
// the cell, whose editor keeps the typed code meanwhile.
class CPartRefusalChore : public CChore {
 public:
  CPartRefusalChore(PartRefusal refusal, std::string code) : mRefusal(refusal), mCode(std::move(code)) {}
  void Perform() override { ShowPartRefusal(mRefusal, mCode); }

 private:
  PartRefusal mRefusal;
  // A copy, because the text of the cell may have changed or gone by the time Perform runs.
  std::string mCode;
};

void RefuseLater(PartRefusal refusal, const std::string& code) {
  // Without an application there is no main loop to run the chore, so the alert is shown at once.
  if (gApplication) gApplication->PostChore(new CPartRefusalChore(refusal, code));
  else ShowPartRefusal(refusal, code);
}

}  // namespace

// Answers only for what the line itself stores; the columns that need the product record are
// filled in by CProdBuildList::GetText.
std::string CBomLine::GetText(std::int32_t column) const {
  switch (column) {
    case 0: return partCode;
    case 1: return Formatted(9, qty);
    case 3: return memo;
    default: return {};
  }
}

void CBomLine::SetText(std::int32_t column, const std::string& text) {
  switch (column) {
    case 0: partCode = Cut(text, kPartCodeBytes); break;
    case 1: qty = Parsed(9, text); break;
    case 3: memo = Cut(text, kMemoBytes); break;
    default: break;
  }
}

// Gives an empty list for sequence 0 and for a failed search, so a caller cannot tell an error
// from a product without parts. A row that cannot be read is passed over.
std::vector<std::unique_ptr<CEditLine>> ReadBillOfMaterials(std::uint32_t itemSequence) {
  std::vector<std::unique_ptr<CEditLine>> lines;
  if (itemSequence == 0) return lines;
  OwnedRecord row = NewRecordOnSelection(kBuildTable);
  CSelection* rows = row->Selection();
  if (rows->Search(kSearchNew, BuildFields::ProductSeq, kRelationEqual, std::intptr_t(itemSequence)) != noErr)
    return lines;
  // WriteBillOfMaterials numbers the rows in grid order, so sorting by that number brings the
  // lines back as the user left them.
  const std::int16_t order = BuildFields::Order;
  const std::uint32_t ascending = kDirectionAscending;
  rows->VSortByField(1, &order, &ascending);
  for (rows->GoToFirst(); !rows->EndSelection(); rows->NextRecord()) {
    if (row->ReadCurrent() != noErr) continue;
    auto line = std::make_unique<CBomLine>();
    line->partCode = ShortText(*row, BuildFields::PartCode);
    line->qty = row->GetNumber(BuildFields::Qty);
    line->memo = ShortText(*row, BuildFields::Memo);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Deletes the product's stored rows and writes the lines anew. The first error is returned at
// once, and the lines after it are not written.
OSErr WriteBillOfMaterials(std::uint32_t itemSequence, const std::vector<std::unique_ptr<CEditLine>>& lines) {
  OwnedRecord row = NewRecordOnSelection(kBuildTable);
  CSelection* rows = row->Selection();
  if (OSErr error = rows->Search(kSearchNew, BuildFields::ProductSeq, kRelationEqual, std::intptr_t(itemSequence)))
    return error;
  if (rows->Count() > 0)
    if (OSErr error = rows->DeleteSelection()) return error;
  std::int16_t order = 0;
  for (const auto& line : lines) {
    const auto* part = dynamic_cast<const CBomLine*>(line.get());
    if (!part || part->partCode.empty()) continue;  // an empty line is dropped
    // One record object serves every row, so it is cleared to keep values of the previous part out
    // of this one.
    row->Clear();
    SetField32(*row, BuildFields::ProductSeq, itemSequence);
    // Counted only for lines that are written, so the numbers have no gaps: lines "A", empty and
    // "B" are stored as 1 and 2.
    SetField16(*row, BuildFields::Order, std::uint16_t(++order));
    SetDoubleField(*row, BuildFields::Qty, part->qty);
    row->SetTextFromString(BuildFields::PartCode, part->partCode, 32);
    row->SetTextFromString(BuildFields::Memo, part->memo, 256);
    if (OSErr error = row->Write()) return error;
  }
  return noErr;
}

// Chains one running sum through each line's code and quantity, so changing, adding or reordering
// parts alters it. The memo is not included, and a line with an empty code still counts.
std::uint32_t PartsChecksum(const std::vector<std::unique_ptr<CEditLine>>& lines) {
  std::uint32_t sum = 0;
  for (const auto& line : lines) {
    const auto* part = dynamic_cast<const CBomLine*>(line.get());
    if (!part) continue;
    sum = SignedAdler32(sum, part->partCode.data(), static_cast<std::uint32_t>(part->partCode.size()));
    unsigned char bytes[8];
    // The quantity goes in as its raw bytes, not as formatted text, so even a change too small to
    // be displayed counts.
    std::memcpy(bytes, &part->qty, sizeof bytes);
    sum = SignedAdler32(sum, bytes, sizeof bytes);
  }
  return sum;
}

// The first reason that applies is the one reported: tracking with auto-build, then the product
// itself, then a missing account. A stocked part needs a stock account, any other a cost-of-goods
// account.
PartRefusal CheckPart(CProduct& part, const std::string& ownCode, bool autoBuild) {
  const std::uint32_t flags = RawField32(part, ProductFields::Flags);
  if ((flags & kProductTracked) && autoBuild) return PartRefusal::kTrackedWithAutoBuild;
  if (ShortText(part, ProductFields::Code) == ownCode) return PartRefusal::kItself;
  const bool stocked = flags & kProductStocked;
  if (ShortText(part, stocked ? ProductFields::StockAcct : ProductFields::COGAcct).empty())
    return PartRefusal::kNoCostAccount;
  return PartRefusal::kNone;
}

void ShowPartRefusal(PartRefusal refusal, const std::string& partCode) {
  switch (refusal) {
    case PartRefusal::kTrackedWithAutoBuild:
      DoAlert("Turn off auto-build to use serialised parts in BOM",
              "Cannot auto-build using serialised parts; you will need to use the Build command explicitly if using "
              "serialised parts",
              2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      break;
    case PartRefusal::kItself:
      DoAlert("Cannot build a product using itself as a part", "Assign the part or finished product a code of its own",
              2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      break;
    case PartRefusal::kNoCostAccount: {
      Str255 code = {0};
      StringToPStr(partCode, code);
      // ParamText has to come before the alert, since it supplies the code that the alert's text
      // shows.
      ParamText(code, nullptr, nullptr, nullptr);
      ErrorAlert(2, 146);
      break;
    }
    default:
      break;
  }
}

// Rounds to the nearest multiple of the minimum, a half going up. For a minimum of 5, 12 gives
// floor(2.9) = 2 and so 10, 12.5 gives 15, and 2 gives 0. A minimum that is zero, negative or not
// a number leaves the quantity as it is.
double RoundToMinimumBuild(double quantity, double minimum) {
  if (!(minimum > 0)) return quantity;
  return minimum * std::floor(quantity / minimum + 0.5);
}

CBomLine* CProdBuildList::Line(std::int32_t row) const {
  if (row < 0 || row >= static_cast<std::int32_t>(lines.size())) return nullptr;
  return dynamic_cast<CBomLine*>(lines[static_cast<std::size_t>(row)].get());
}

// Keeps one product record and searches again only when the code differs from the last one, so
// drawing the cells of a row costs one search; a failed search is remembered too. The record
// belongs to the grid and is reused, so the pointer holds only until a row with another code is
// asked for.
CProduct* CProdBuildList::Part(std::int32_t row) {
  CBomLine* line = Line(row);
  if (!line || line->partCode.empty()) return nullptr;
  if (!mPart) mPart = NewRecordOnSelection(kProductTable);
  if (line->partCode != mPartCode) {
    mPartCode = line->partCode;
    mPartFound = posting_records::SelectText(*mPart, ProductFields::Code, mPartCode) > 0 &&
                 (mPart->Selection()->GoToFirst(), mPart->ReadCurrent() == noErr);
  }
  return mPartFound ? static_cast<CProduct*>(mPart.get()) : nullptr;
}

std::string CProdBuildList::GetText(std::int32_t row, std::int32_t column) {
  CBomLine* line = Line(row);
  if (!line) {
    LogMessage("[ERROR] NULL item");
    return {};
  }
  // Answered before the product is looked up, so what the user typed shows even when no product
  // has that code.
  if (column == 0 || column == 1 || column == 3) return line->GetText(column);
  if (column < 0 || column > 7) {
    LogMessage("[ERROR] GetText column = %d", column);
    return {};
  }
  CProduct* part = Part(row);
  if (!part) return {};
  switch (column) {
    case 2: return ShortText(*part, ProductFields::Description);
    case 4: return Formatted(12, part->GetUnitCost());
    case 5: return Formatted(12, part->GetUnitCost() * line->qty);
    case 6: return Formatted(12, part->GetSellPrice('A', 0, line->qty, nullptr, true) * line->qty);
    // Only column 7 can get here, as the range was checked above.
    default: return Formatted(12, ReplacementCost(*part) * line->qty);
  }
}

std::int16_t CProdBuildList::Type(CellRef cell) {
  return cell.column == 1 || (cell.column >= 4 && cell.column <= 6) ? kCellNumber : kCellText;
}

std::int16_t CProdBuildList::Format(CellRef cell) {
  if (cell.column == 1) return 9;
  return cell.column >= 4 && cell.column <= 6 ? 1 : -1;
}

std::int32_t CProdBuildList::Length_(CellRef cell) {
  switch (cell.column) {
    case 0: return 31;
    case 1: return 16;
    case 3: return 255;
    default: return 0;
  }
}

bool CProdBuildList::IsCellEditable(CellRef cell) {
  return (cell.column == 0 || cell.column == 1 || cell.column == 3) && cell.row >= 0 && cell.row < rowCount &&
         CEditCList::IsCellEditable(cell);
}

// True lets the user leave the cell. An empty or unchanged code passes without a lookup; any other
// must match exactly one product and then satisfy CheckPart.
bool CProdBuildList::ValidateCell(CellRef cell, const std::string& text) {
  if (cell.column != 0) return true;
  CBomLine* line = Line(cell.row);
  if (!line || text.empty() || text == line->partCode) return true;
  // The item itself, stored or not, is never its own part.
  if (ownCode && text == ownCode()) {
    RefuseLater(PartRefusal::kItself, text);
    return false;
  }
  OwnedRecord found = NewRecordOnSelection(kProductTable);
  if (posting_records::SelectText(*found, ProductFields::Code, text) != 1) {
    SysBeep();
    return false;  // no such item: the editor keeps the typed code
  }
  found->Selection()->GoToFirst();
  if (found->ReadCurrent() != noErr) return false;
  // Both callbacks are optional: without them the part is checked against an empty own code and as
  // if auto-build were off.
  const PartRefusal refusal =
      CheckPart(static_cast<CProduct&>(*found), ownCode ? ownCode() : std::string(), autoBuild && autoBuild());
  if (refusal == PartRefusal::kNone) return true;
  RefuseLater(refusal, text);
  return false;
}

// Adds the amounts as the cells show them, already rounded by their format, so each total agrees
// with the column the user can add up.
void CProdBuildList::Totals(double& cost, double& sell, double& replace) {
  cost = sell = replace = 0;
  for (std::int32_t row = 0; row < rowCount; ++row) {
    cost += Parsed(11, GetText(row, 5));
    sell += Parsed(11, GetText(row, 6));
    replace += Parsed(11, GetText(row, 7));
  }
}

void CProdBuildList::Dispose() {
  mPart.reset();
  // The code must go together with the record: if it stayed, Part would take a fresh, empty record
  // for the product already found and skip the search.
  mPartCode.clear();
  CEditCList::Dispose();
}
