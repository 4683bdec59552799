/*
 * Keeps the operand strings of parts and columns packed inside fixed byte arrays, the cell list in
 * key order, and part nesting derived from part kinds. The setters clear an array, write one
 * length-prefixed string, and use the offset that write returns as the place of the next. The
 * getters walk the same lengths to find a later string, so a setter and its getters must change
 * together. Cell lookup and insertion both bisect the same sorted vector, which therefore has to
 * stay sorted by Key.
 */
#include "reports/report_document.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// A length-prefixed string at offset of a raw field; empty when it runs past the field.
std::string RawString(const unsigned char* field, std::size_t size, std::size_t offset) {
  if (offset >= size) return {};
  const std::size_t length = field[offset];
  if (offset + 1 + length > size) return {};
  return std::string(reinterpret_cast<const char*>(field + offset + 1), length);
}

// Writes text as a length-prefixed string at offset, cut to limit and to the field.
std::size_t PutRawString(unsigned char* field, std::size_t size, std::size_t offset, std::string_view text,
                         std::size_t limit = 255) {
  if (offset >= size) return offset;
  // One byte of the remaining room goes to the length itself. In a 256-byte field at offset 0 that
  // leaves 255, the largest count the length byte can hold.
  std::size_t length = std::min({text.size(), limit, size - offset - 1});
  field[offset] = static_cast<unsigned char>(length);
  std::memcpy(field + offset + 1, text.data(), length);
  return offset + 1 + length;
}

}  // namespace

SubSummarySpec InitDefaultSubSummary() {
  SubSummarySpec spec;
  spec.levelCount = 2;
  spec.levels[0] = {0, 7, 7, "=SubSummaryScope", "=`Subtotal for ` + SubSummaryScope"};
  spec.levels[1] = {0, 4, 7, "", ""};
  return spec;
}

std::string CRGPart::SpecText() const { return RawString(spec.data(), spec.size(), 0); }

void CRGPart::SetSpecText(std::string_view text) {
  spec.fill(0);
  PutRawString(spec.data(), spec.size(), 0, text);
}

// "1000" and "1999" give a 4 at byte 0, the first code in bytes 1 to 4, then a 4 at byte 5. A
// first code of 255 bytes fills the field, so the last code is dropped and reads back empty.
void CRGPart::SetRange(std::string_view first, std::string_view last) {
  spec.fill(0);
  PutRawString(spec.data(), spec.size(), PutRawString(spec.data(), spec.size(), 0, first), last);
}

std::string CRGPart::RangeFirst() const { return RawString(spec.data(), spec.size(), 0); }
std::string CRGPart::RangeLast() const { return RawString(spec.data(), spec.size(), 1u + spec[0]); }

// The operation takes byte 0, so the name's length is at byte 1 and the operand's at 2 plus the
// name length: with "Net", byte 5.
void CRGPart::SetAccumulatorOp(char operation, std::string_view name, std::string_view operand) {
  spec.fill(0);
  spec[0] = static_cast<unsigned char>(operation);
  PutRawString(spec.data(), spec.size(), PutRawString(spec.data(), spec.size(), 1, name), operand);
}

std::string CRGPart::AccumulatorName() const { return RawString(spec.data(), spec.size(), 1); }
std::string CRGPart::AccumulatorOperand() const { return RawString(spec.data(), spec.size(), 2u + spec[1]); }

bool CRGPart::AccumulatorOpFits(char operation, std::size_t nameLength, std::size_t operandLength) {
  // The 2 counts the two length bytes. 'P' has code 80, which leaves 78 bytes for name and operand
  // together.
  return 2 + nameLength + operandLength <= static_cast<unsigned char>(operation);
}

bool CRGPart::AcceptsCells() const {
  switch (partKind) {
    case kPartHeading:
    case kPartAccountCode:
    case kPartAccountsOfType:
    case kPartAccountsOfCategory:
    case kPartAccountRange:
    case kPartColumnHeadings:
    case kPartFindAccounts:
    case kPartRemark:
    case kPartFindLedgers:
      return true;
    case kPartAccumulatorOp: {
      const char op = AccumulatorOperation();
      return op == ' ' || op == 'P' || op == 'p';
    }
    default:
      return false;
  }
}

// With "COL1", '%' and "COL2" the marker 1 is at byte 5, the operator at 6 and the second
// operand's length at 7. Cutting both operands to 31 bytes bounds the whole at 66 bytes.
void CRGColumn::SetCalculation(std::string_view first, char op, std::string_view second) {
  formula.fill(0);
  std::size_t at = PutRawString(formula.data(), formula.size(), 0, first, 31);
  formula[at] = 1;
  formula[at + 1] = static_cast<unsigned char>(op);
  PutRawString(formula.data(), formula.size(), at + 2, second, 31);
}

std::string CRGColumn::FormulaFirst() const { return RawString(formula.data(), formula.size(), 0); }

// Even a length byte of 255 gives index 257, the last one of the 258-byte array.
char CRGColumn::FormulaOperator() const { return char(formula[std::size_t(formula[0]) + 2]); }

std::string CRGColumn::FormulaSecond() const {
  return RawString(formula.data(), formula.size(), std::size_t(formula[0]) + 3);
}

// Part 6, column 2 has the key 6 * 65536 + 2 = 393218, so cells sort by part and then by column.
// The pointer refers into the vector and goes stale when a cell is inserted or erased.
CRGCell* CReportDocument::FindCell(std::int32_t part, std::int32_t column) {
  const std::int32_t key = part * 65536 + column;
  auto it = std::lower_bound(cells.begin(), cells.end(), key,
                             [](const CRGCell& cell, std::int32_t k) { return cell.Key() < k; });
  return (it != cells.end() && it->Key() == key) ? &*it : nullptr;
}

bool CReportDocument::AddCell(const CRGCell& cell) {
  // The range test comes first because the next line indexes parts with this 1-based number.
  if (cell.partNumber < 1 || std::size_t(cell.partNumber) > parts.size()) return false;
  if (!parts[std::size_t(cell.partNumber) - 1].AcceptsCells()) return false;
  if (FindCell(cell.partNumber, cell.columnNumber)) return false;
  auto it = std::lower_bound(cells.begin(), cells.end(), cell.Key(),
                             [](const CRGCell& c, std::int32_t k) { return c.Key() < k; });
  cells.insert(it, cell);
  return true;
}

std::string CReportDocument::NextFreeColumnIdent() const {
  // Plain caseless equality: a wildcard match could call every name taken. Among
  // columns.size() + 1 candidates one is always free, so the loop ends.
  for (std::size_t n = columns.size() + 1;; ++n) {
    const std::string candidate = "COL" + std::to_string(n);
    const bool taken = std::any_of(columns.begin(), columns.end(), [&](const CRGColumn& c) {
      return strcasecmp(c.ident.c_str(), candidate.c_str()) == 0;
    });
    if (!taken) return candidate;
  }
}

// The column is returned but not added to the report; until the caller adds it, another call
// yields the same ident.
CRGColumn CReportDocument::NewColumn() const {
  CRGColumn column;
  column.ident = NextFreeColumnIdent();
  return column;
}

// An opener takes the current depth and then raises it; a closer lowers the depth first, so both
// ends of a block share one level. An Else If steps back to the level of its If without changing
// the depth. A closer with no opener takes the counter below zero, and counting goes on from
// there.
void ComputeNestLevels(std::vector<CRGPart>& parts) {
  std::int16_t counter = 0;
  for (CRGPart& part : parts) {
    switch (part.partKind) {
      case kPartIf:
      case kPartForEach:
        part.nestLevel = counter++;
        break;
      case kPartElseIf:
        part.nestLevel = std::int16_t(counter - 1);
        break;
      case kPartEndIf:
      case kPartEndFor:
        part.nestLevel = --counter;
        break;
      default:
        part.nestLevel = counter;
    }
  }
}
