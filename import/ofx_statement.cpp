/*
 * Turns an OFX text into statement lines in two passes. OpenSource splits the text into a flat
 * list of elements with trimmed, decoded values, and Run walks that list as a state machine whose
 * flags say whether it is inside the OFX element, the transaction list and a transaction. Inside a
 * transaction the known elements fill mTrans; EndTransaction then checks it, applies the
 * allocation rule and hands it to ImportRecord. Run works from mElements, so OpenSource must have
 * succeeded first.
 */
#include "import/ofx_statement.h"

#include <cctype>
#include <cstdlib>

#include "foundation/encodings.h"
#include "foundation/pstring.h"
#include "import/importer.h"
#include "platform/progress.h"

namespace {

constexpr std::int16_t kMsgInvalidDate = 45;
constexpr std::int16_t kProgressReadingStatement = 9;
constexpr std::size_t kValueBytes = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsTagCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == ':';
}

// Appends one code point as one to four bytes. U+2019 takes the three-byte branch: 0xE0 | 2, 0x80
// | 0 and 0x80 | 0x19 give E2 80 99.
void AppendUTF8(std::string& out, std::uint32_t code) {
  // Zero, surrogates and values past U+10FFFF append nothing. The caller still counts the
  // reference as decoded, so "&#0;" vanishes from the value.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// The five entities and numeric character references decoded; any other "&" stays.
std::string DecodeEntities(std::string_view text) {
  // The names carry their ";", so an entity without it stays as written. Adding the name's length
  // to i lands on the ";", which the loop's ++i then passes.
  static const struct {
    const char* name;
    char character;
  } kEntities[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::string_view rest = text.substr(i + 1);
    bool decoded = false;
    for (const auto& entity : kEntities) {
      if (rest.substr(0, std::char_traits<char>::length(entity.name)) == entity.name) {
        out += entity.character;
        i += std::char_traits<char>::length(entity.name);
        decoded = true;
        break;
      }
    }
    if (!decoded && !rest.empty() && rest[0] == '#') {
      const std::size_t end = rest.find(';');
      // end is the index of ";" in rest. It must leave at least one character after "#", and as it
      // is at most 9, a decimal reference has no more than eight digits, which fit an unsigned
      // long.
      if (end != std::string_view::npos && end > 1 && end < 10) {
        const bool hex = rest[1] == 'x' || rest[1] == 'X';
        const std::string digits(rest.substr(hex ? 2 : 1, end - (hex ? 2 : 1)));
        char* stop = nullptr;
        const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
        if (!digits.empty() && stop && *stop == 0) {
          AppendUTF8(out, std::uint32_t(code));
          i += end + 1;
          decoded = true;
        }
      }
    }
    if (!decoded) out += '&';
  }
  return out;
}

std::string ElementValue(std::string_view raw) {
  // Blanks are trimmed before decoding, so a blank written as "&#32;" at either end survives.
  std::size_t from = 0, to = raw.size();
  while (from < to && IsBlank(raw[from])) ++from;
  while (to > from && IsBlank(raw[to - 1])) --to;
  const std::string decoded = DecodeEntities(raw.substr(from, to - from));
  return CutUTF8(EnsureUTF8String(decoded.data(), decoded.size()), kValueBytes);
}

// Calendar date of the first eight characters, YYYYMMDD; 0 when they are none.
Date1904 OFXDate(const std::string& value) {
  if (value.size() < 8) return 0;
  for (std::size_t i = 0; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(value[i]))) return 0;
  const int year = std::atoi(value.substr(0, 4).c_str());
  const int month = std::atoi(value.substr(4, 2).c_str());
  const int day = std::atoi(value.substr(6, 2).c_str());
  // DaysInMonth is asked only once month is known to be 1 to 12. "20240231" fails here, as
  // February 2024 has 29 days.
  if (year < 1904 || year > 2039 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) return 0;
  return MakeDate(day, month, year);
}

}  // namespace

std::vector<SOFXElement> ReadOFXElements(std::string_view text, bool& complete) {
  std::vector<SOFXElement> elements;
  complete = true;
  std::uint32_t line = 1;
  std::size_t counted = 0;  // newlines before this position are in line
  // The scan only moves forward, so counting resumes where the last call stopped. A smaller
  // position than before would still return the later line.
  const auto lineAt = [&](std::size_t position) {
    for (; counted < position; ++counted)
      if (text[counted] == '\n') ++line;
    return line;
  };
  std::size_t at = text.find('<');
  while (at != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    // Declarations, processing instructions and comments.
    if (rest.substr(0, 4) == "<!--" || rest.substr(0, 2) == "<?" || rest.substr(0, 2) == "<!") {
      // Each kind has its own end mark: a comment may contain ">" and even whole tags, which must
      // not be read as elements.
      const char* close = rest.substr(0, 4) == "<!--" ? "-->" : (rest[1] == '?' ? "?>" : ">");
      const std::size_t end = text.find(close, at + 2);
      if (end == std::string_view::npos) {
        complete = false;
        break;
      }
      at = text.find('<', end);
      continue;
    }
    const std::size_t close = text.find('>', at + 1);
    if (close == std::string_view::npos) {
      complete = false;
      break;
    }
    std::string_view tag = text.substr(at + 1, close - at - 1);
    const bool closing = !tag.empty() && tag[0] == '/';
    std::string_view name = closing ? tag.substr(1) : tag;
    // An XML empty element or attributes: the name alone counts.
    std::size_t nameEnd = 0;
    while (nameEnd < name.size() && IsTagCharacter(name[nameEnd])) ++nameEnd;
    name = name.substr(0, nameEnd);
    const std::size_t next = text.find('<', close + 1);
    if (!name.empty()) {
      SOFXElement element;
      element.line = lineAt(at);
      element.tag = closing ? "/" : "";
      for (char c : name) element.tag += char(std::toupper(static_cast<unsigned char>(c)));
      if (!closing) element.value = ElementValue(text.substr(close + 1, (next == std::string_view::npos ? text.size() : next) - close - 1));
      elements.push_back(std::move(element));
    }
    at = next;
  }
  return elements;
}

bool CImportQBO::OpenSource(std::string text) {
  mText = std::move(text);
  bool complete = true;  // a cut tag at the end shows as a list that never ends
  mElements = ReadOFXElements(mText, complete);
  for (const SOFXElement& element : mElements)
    if (element.tag == "OFX") return true;
  ReportLineError(0, kMsgInvalidRecordFormat, " The file is not an OFX statement: it has no <OFX> element.");
  return false;
}

bool CImportQBO::Run() {
  mMessages.clear();
  mRepeats = CStatementRepeats(mOptions.bankAccount, mOptions.autoReconcile);
  // Must be read before StartProgress, which sets gProgress. Only a display opened here is made
  // stoppable; one already open keeps its setting.
  const bool ownProgress = gProgress == nullptr;
  StartProgress(kProgressReadingStatement, std::int32_t(mElements.size()), 0);
  if (ownProgress) gProgress->mStoppable = true;
  bool body = false, inList = false, inTrans = false, listSeen = false, listEnded = false, cancelled = false;
  std::uint32_t lastLine = 0;
  for (std::size_t i = 0; i < mElements.size() && !listEnded; ++i) {
    if (gProgress && gProgress->mStop) {
      cancelled = true;
      break;
    }
    if (gProgress) gProgress->SetValue(std::int32_t(i));
    const SOFXElement& element = mElements[i];
    lastLine = element.line;
    if (element.tag == "OFX") body = true;
    if (!body) continue;
    if (element.tag == "BANKTRANLIST") {
      inList = listSeen = true;
      inTrans = false;
    } else if (element.tag == "/BANKTRANLIST") {
      if (inTrans) EndTransaction();
      // A closing tag with no open list leaves listEnded false, so reading goes on to a list that
      // may follow.
      listEnded = inList;
      inList = inTrans = false;
    } else if (!inList) {
      continue;
    } else if (element.tag == "STMTTRN") {
      // A transaction that was never closed ends where the next begins.
      if (inTrans) EndTransaction();
      StartTransaction();
      // Set after StartTransaction, which zeroes it; a missing date is reported on this line.
      mTransLine = element.line;
      inTrans = true;
    } else if (element.tag == "/STMTTRN") {
      if (inTrans) EndTransaction();
      inTrans = false;
    } else if (inTrans) {
      const std::string& value = element.value;
      if (element.tag == "DTPOSTED") {
        // A bad date also sets error, which keeps EndTransaction from reporting the date again and
        // from dropping the transaction by date range.
        mTrans.date = OFXDate(value);
        if (mTrans.date == 0) {
          ReportLineError(element.line, kMsgInvalidDate, " \"" + CutUTF8(value, 40) + "\"");
          mTrans.error = true;
        }
      } else if (element.tag == "CHECKNUM") {
        mTrans.reference = CutUTF8(value, kStatementReferenceBytes);
      } else if (element.tag == "MEMO") {
        (mOptions.swapPayeeAndMemo ? mTrans.toFrom : mTrans.description) = value;
      } else if (element.tag == "NAME") {
        (mOptions.swapPayeeAndMemo ? mTrans.description : mTrans.toFrom) = value;
      } else if (element.tag == "TRNAMT") {
        TakeAmount(value, "TRNAMT", element.line);
      }
    }
  }
  EndProgress();
  // Returns before the checks below, so a stopped walk is not reported as a missing or cut list.
  if (cancelled) return false;
  if (!listSeen) {
    ReportLineError(0, kMsgInvalidRecordFormat, " The OFX file holds no transaction list (<BANKTRANLIST>).");
  } else if (!listEnded) {
    // The file was cut short: what was read stays, the rest is reported missing.
    ReportLineError(lastLine, kMsgInvalidRecordFormat, " The statement ends before its transaction list does.");
  }
  return true;
}

// Run calls this at a transaction's closing tag, at the start of the next one or at the end of the
// list. A transaction without an amount is dropped with no message.
void CImportQBO::EndTransaction() {
  if (mTrans.type == "DI") return;  // no amount
  if (mTrans.date == 0 && !mTrans.error) {
    ReportLineError(mTransLine, kMsgInvalidDate, " (the transaction has no <DTPOSTED>)");
    mTrans.error = true;
  }
  // The range applies only when both bounds are set. A transaction with an error is exempt,
  // because its date may be 0, which would fall below firstDate and drop it.
  if (!mTrans.error && mOptions.firstDate != 0 && mOptions.lastDate != 0 &&
      (mTrans.date < mOptions.firstDate || mTrans.date > mOptions.lastDate)) {
    return;
  }
  // Set before the rule is looked up, because the query copies contra.
  mTrans.contra = CutUTF8(mOptions.bankAccount, 7);
  if (ApplyAllocationRule()) return;
  // A rule that sets only nameCode or invoice adds no details, so its transaction gets the default
  // line too.
  if (mTrans.details.empty()) {
    MakeDefaultLine();
    mTrans.flag = "?";
  }
  ImportRecord();
}
