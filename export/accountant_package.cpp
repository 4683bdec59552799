/*
 * Turns the tab-separated transactions export into one of four package layouts, chosen by looking
 * the format name up in the formats table. The conversion works on strings alone: the reader
 * splits one line at a time and derives its values, and the writer branch prints them before the
 * next line overwrites them. With accountant's codes the text is read twice, first to collect
 * account and code pairs, then, after a rewind, to write. The caller's file is written only once
 * the whole package stands in memory without an error.
 */
#include "export/accountant_package.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "export/data/accountant_formats_table.h"
#include "export/transactions_export.h"
#include "foundation/dates.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "foundation/str_case.h"
#include "platform/tsv_table.h"
#include "storage/text_file.h"
#include "storage/text_file_temp.h"

using export_data::kAccountantFormatsTable;

namespace {

// Columns of the transactions export (one line per detail line) that the reader uses.
enum Column : std::size_t {
  // Zero-based positions, so a line needs 81 fields to reach kSequence. Shorter lines are accepted
  // and their missing columns read as empty.
  kOurRef = 0, kTransDate = 1, kType = 3, kDescription = 7, kContra = 10, kAccount = 50, kLineDescription = 52,
  kDebit = 54, kCredit = 55, kTax = 57, kSystem = 75, kAccountant = 79, kSequence = 80
};
constexpr std::size_t kFieldMax = 27;
constexpr std::size_t kFieldsMax = 100;
constexpr std::size_t kLineMax = 5000;
// The accountant's code pool holds pairs of C strings in 4,988 bytes.
constexpr std::size_t kPoolBytes = 4988;

// Holds a reference to the text, so the text must outlive the reader. The public members describe
// the line last read and are meaningful only after Next has answered a positive number.
class ExportLineReader {
 public:
  explicit ExportLineReader(const std::string& text) : mText(text) {}

  // The fields of the next line ended by CR: their number; 0 at the end; -1, -2 as above.
  int Next() {
    // Starting with one empty field makes a blank line count as 1, so that it is not taken for the
    // end of the text.
    fields.assign(1, std::string());
    std::size_t taken = 0;
    while (mAt < mText.size()) {
      const char c = mText[mAt++];
      if (c == '\r') return Finish();
      if (c == '\t') {
        if (fields.size() >= kFieldsMax) return -1;
        fields.emplace_back();
        ++taken;
      } else if (c != '\n' && c != ',') {
        // Characters past the 27th are dropped without an error and do not count towards the
        // line's length: 6,000 characters in one field count as 27.
        if (fields.back().size() < kFieldMax) {
          fields.back() += c == '"' ? '\'' : c;
          ++taken;
        }
      }
      if (taken + 1 >= kLineMax) return -2;
    }
    // Text after the last CR is not delivered, even when some of its fields are already filled.
    return 0;
  }
  void Rewind() { mAt = 0; }

  std::string Field(std::size_t column) const { return column < fields.size() ? fields[column] : std::string(); }

  std::vector<std::string> fields;
  std::string kind;
  double net = 0;
  int day = 0, month = 0, year = 0;
  std::string contra;
  const std::map<std::string, std::string>* translation = nullptr;
  bool monthFirst = false;  // a numeric date reads month, day, year

 private:
  // The first letter is tested before the second. "CP" gives Pay, while "DI" and even "DR" give
  // Jnl because of their D.
  int Finish() {
    const std::string type = Field(kType);
    if (type.empty() || type[0] == 'J' || type[0] == 'D') kind = "Jnl";
    else if (type.size() > 1 && type[1] == 'R') kind = "Rec";
    else if (type.size() > 1 && type[1] == 'P') kind = "Pay";
    else kind = "Jnl";
    // Debits count positive and credits negative: a credit of 2070.00 gives -2070.00. Empty text
    // counts as 0.
    net = std::atof(Field(kDebit).c_str()) - std::atof(Field(kCredit).c_str());
    contra = Field(kContra);
    // A contra account without an entry in the pool keeps its own code.
    if (translation) {
      const auto found = translation->find(contra);
      if (found != translation->end()) contra = found->second;
    }
    ReadDate(Field(kTransDate));
    return int(fields.size());
  }

  // Looks at no more letters than are needed to tell the months apart, in either case: "June" has
  // J, then no A, then no L in third place, so 6. A name that fits nothing gives 12.
  static int Month(const std::string& name) {
    const auto letter = [&name](std::size_t i) { return i < name.size() ? char(std::toupper(static_cast<unsigned char>(name[i]))) : '\0'; };
    switch (letter(0)) {
      case 'A': return letter(1) == 'P' ? 4 : 8;
      case 'F': return 2;
      case 'J': return letter(1) == 'A' ? 1 : letter(2) == 'L' ? 7 : 6;
      case 'M': return letter(2) == 'R' ? 3 : 5;
      case 'N': return 11;
      case 'O': return 10;
      case 'S': return 9;
      default: return 12;
    }
  }

  // Reads number, month name or number, then number, with any punctuation or blanks between them.
  // "30 Jun 25" gives 30, 6 and 2025.
  void ReadDate(const std::string& text) {
    std::size_t at = 0;
    auto digits = [&text, &at] {
      int value = 0;
      // The bound stops the number at six digits, so a long run of digits cannot overflow the int.
      // Digits left over are taken by the next number.
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 100000)
        value = value * 10 + (text[at++] - '0');
      return value;
    };
    auto skipPunctuation = [&text, &at] {
      while (at < text.size() && !std::isalnum(static_cast<unsigned char>(text[at]))) ++at;
    };
    skipPunctuation();
    day = digits();
    skipPunctuation();
    if (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) {
      const std::size_t start = at;
      while (at < text.size() && (std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == ' ')) ++at;
      month = Month(text.substr(start, at - start));
    } else {
      month = digits();
      // Only a date of three numbers is swapped, as a named month cannot be mistaken for the day.
      // "06/30/25" is read as day 6, month 30 and becomes day 30, month 6.
      if (monthFirst) std::swap(day, month);
    }
    skipPunctuation();
    year = digits();
    // Years 0 to 89 fall in the 2000s and 90 to 99 in the 1900s, so 89 is 2089 and 90 is 1990.
    // Larger years stay as written.
    if (year < 90) year += 2000;
    else if (year < 100) year += 1900;
  }

  const std::string& mText;
  std::size_t mAt = 0;
};

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[1024];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf answers the length the whole text would need, not what it stored. The clamp keeps
  // the string inside the buffer and turns a negative answer into an empty string.
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return std::string(buffer, std::size_t(std::clamp(length, 0, int(sizeof buffer) - 1)));
}

// The package date is day first, also when the export's dates were read month first.
std::string DateText(const ExportLineReader& r) { return Printf("%02i/%02i/%04i", r.day, r.month, r.year); }

// An empty answer means that no row has this name, and both callers refuse the format on it.
std::string FormatWriter(const std::string& format) {
  const TsvTable& data = kAccountantFormatsTable;
  for (std::size_t row = 0; row < data.rows; ++row)
    if (StrCaseEqual(data.Cell(row, data.Column("name")), format)) return data.Cell(row, data.Column("writer"));
  return {};
}

}  // namespace

std::vector<std::string> AccountantFormatNames() {
  std::vector<std::string> names;
  for (std::size_t row = 0; row < kAccountantFormatsTable.rows; ++row)
    names.push_back(kAccountantFormatsTable.Cell(row, kAccountantFormatsTable.Column("name")));
  return names;
}

std::string AccountantFormatFileName(const std::string& format) {
  const TsvTable& data = kAccountantFormatsTable;
  for (std::size_t row = 0; row < data.rows; ++row)
    if (StrCaseEqual(data.Cell(row, data.Column("name")), format)) return data.Cell(row, data.Column("file"));
  return {};
}

std::int32_t ConvertToAccountantPackage(const std::string& exportText, const std::string& format, bool useCodes,
                                        std::string& out, bool monthFirst) {
  out.clear();
  const std::string writer = FormatWriter(format);
  if (writer.empty()) return 3;
  ExportLineReader reader(exportText);
  reader.monthFirst = monthFirst;
  std::map<std::string, std::string> pool;
  // The pool must be complete before the first line is written, because a line's contra account
  // may get its code from a later line. In a payment whose first line has contra BANK, the code of
  // BANK may come only with the third.
  if (useCodes) {
    std::size_t poolBytes = 0;
    reader.Next();  // the header line
    // A line the reader refuses ends this pass quietly. The second pass meets it again and returns
    // its error.
    for (int read; (read = reader.Next()) > 0;) {
      // Tested on every line, not just system lines, since each line written takes its account
      // from this column. Nothing has been written yet, so out is still empty here.
      if (reader.Field(kAccountant).empty()) return -6;
      if (reader.Field(kSystem).rfind('S', 0) != 0) continue;
      const std::string account = reader.Field(kAccount);
      if (pool.count(account)) continue;
      // The 2 stands for the closing zeros of the two strings: BANK with A1000 takes 4 + 5 + 2 =
      // 11 bytes. An account already in the pool costs nothing and keeps its first code.
      poolBytes += account.size() + reader.Field(kAccountant).size() + 2;
      if (poolBytes > kPoolBytes) return -5;
      pool[account] = reader.Field(kAccountant);
    }
    reader.Rewind();
    reader.translation = &pool;
  }
  const auto accountColumn = [&reader, useCodes] { return reader.Field(useCodes ? kAccountant : kAccount); };
  const auto description = [&reader] {
    const std::string line = reader.Field(kLineDescription);
    return line.empty() ? reader.Field(kDescription) : line;
  };
  if (writer == "aps") out += "A, \"\",\"\", \"\"\r\n";
  if (writer == "mas51") out += "v1.0 Data from Brantovale 3.x for MAS5.1a\r\n";
  if (writer == "mas41") out += "v1.01 Data from Brantovale 3.x for MAS4.1a\r\n";
  int count = 0;
  double positive = 0, negative = 0;
  bool first = true;
  int read = reader.Next();  // the header line, dropped
  while (read > 0 && (read = reader.Next()) > 0) {
    if (writer == "aps") {
      // The tax goes onto the remaining line instead: a net of 1800.00 with tax 270.00 is written
      // as 2070.00 gross.
      if (reader.Field(kSystem).rfind('S', 0) == 0) continue;
      const std::string type = reader.Field(kType);
      // The first letter decides before the second: "CP" gives '2', but "DI" gives '1' although
      // its second letter is I.
      char kind = '0';
      if (!type.empty() && type[0] == 'J') kind = '0';
      else if (!type.empty() && type[0] == 'D') kind = '1';
      else if (type.size() > 1 && type[1] == 'R') kind = '1';
      else if (type.size() > 1 && (type[1] == 'P' || type[1] == 'I')) kind = '2';
      double tax = std::atof(reader.Field(kTax).c_str());
      // Outside kind '2' the tax is negated before it joins the net. An invoice line of -2500.00
      // with tax 375.00 gives -2500.00 - 375.00 = -2875.00.
      if (kind != '2') tax = -tax;
      if (tax == 0) tax = 0;  // no "-0.00"
      const double gross = reader.net + tax;
      out += Printf("B,\"%s\",%i,\"%s\",\"%s\",%.2f,\"%s\",\"%c\",%.2f,0.00\r\n", DateText(reader).c_str(),
                    kind == '2' ? 0 : 50, reader.Field(kSequence).c_str(), accountColumn().c_str(), gross,
                    description().c_str(), kind, tax);
      ++count;
      (gross < 0 ? negative : positive) += gross;
    } else if (writer == "mas51" || writer == "mas41") {
      std::string contra = reader.contra;
      if (writer == "mas51" && reader.Field(kAccount) == contra) contra.clear();
      out += Printf("%s,%s,,%s,%s,%.2f,,%s,%s\r\n", DateText(reader).c_str(), reader.kind.c_str(),
                    reader.Field(kSequence).c_str(), accountColumn().c_str(), reader.net, description().c_str(),
                    contra.c_str());
    } else {
      std::string check;
      // The first line alone carries the check text. A net of 1800.00 has the digit sum 9, three
      // times that is 27, and ",727" is added.
      if (first) {
        int sum = 0;
        // fabs leaves no minus sign to be summed as a digit, and floor keeps the cents from
        // rounding the amount up: 1999.99 is summed as 1999, not 2000.
        for (const char c : Printf("%.0f", std::floor(std::fabs(reader.net)))) sum += c - '0';
        check = ",7" + std::to_string(3 * sum);
      }
      const bool moved = reader.Field(kAccount) != reader.contra || reader.kind == "Jnl";
      out += Printf("%s,%c,,%s,%s,%.2f,,%s,%s<<%c%s\r\n", DateText(reader).c_str(), reader.kind[0],
                    reader.Field(kOurRef).c_str(), accountColumn().c_str(), reader.net, description().c_str(),
                    reader.Field(kSequence).c_str(), moved ? 'm' : 'c', check.c_str());
    }
    first = false;
  }
  if (writer == "aps") {
    out += Printf("C,%i,%.2f,%.2f,0.00\r\n", count, positive, negative);
    out += "Z, End of file\r\n";
  }
  // The loop ends with 0 at the end of the text, or with the reader's negative code, which is
  // passed on.
  return read < 0 ? read : 0;
}

std::int32_t WriteAccountantPackage(CSelection& transactions, const std::string& format, bool useCodes,
                                    CTextFile& file, std::string& error) {
  if (FormatWriter(format).empty()) {
    error = "there is no accountant's format \"" + format + "\"";
    return 3;
  }
  // The transactions export goes through a private temporary file (0600), deleted after.
  Owned<CTextFile> temporary(MakeTempFile(MakeFourCharCode("TEXT")));
  if (!temporary) return 2;
  temporary->Close();
  const OSErr exported = ExportTransactions(transactions, temporary.get(), kTransExportPerLine);
  std::string text;
  if (exported == noErr) {
    if (Handle contents = temporary->GetContents()) {
      text.assign(*contents, GetHandleSize(contents));
      DisposeHandle(contents);
    }
    temporary->Close();
  }
  // Deleted before the export's error is returned, so the temporary copy goes on failure too.
  temporary->Delete();
  if (exported != noErr) return exported;
  std::string out;
  const std::int32_t converted = ConvertToAccountantPackage(text, format, useCodes, out, IsMonthFirst());
  if (converted != 0) {
    error = converted == -6 ? "an account has no accountant's code" : "the transactions could not be converted (" +
                                                                        std::to_string(converted) + ")";
    return converted;
  }
  return file.WriteAllFromString(out);
}
