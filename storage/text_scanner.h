// The text scanners: CTextScanner reads lines of up to 60,000 bytes of a text file, splits
// them into tab- or comma-separated fields and hands fields out as UTF-8 Str255s;
// CLineScanner, the older reader of tab-separated lines of up to 2,000 bytes, hands out
// one token after another and parses them straight into record fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/object.h"
#include "foundation/types.h"

class CTextFile;
class CStringList;
struct FieldDescriptor;

// Modes of CTextScanner (set after Init).
constexpr std::int16_t kScanTabs = 1;
constexpr std::int16_t kScanTabsWithHeader = 2;
constexpr std::int16_t kScanCommas = 3;
constexpr std::int16_t kScanCommasWithHeader = 4;

// status of CTextScanner.
constexpr std::uint8_t kLineCut = 'e';         // the line reached 60,000 bytes and was cut
constexpr std::uint8_t kQuoteOpenAtEnd = 'd';  // a quoted CSV field was open at the line end

constexpr std::int32_t kTextScannerLineMax = 60000;
constexpr std::int32_t kLineScannerLineMax = 2000;
constexpr std::int32_t kLongFieldMax = 1020;   // GetLongField delivers at most this many bytes

// The sub-field separator inside a field (GS); GetField shows it as '/'.
constexpr std::uint8_t kSubFieldSeparator = 0x1D;

// The line-end byte of a text: LF when the first maximum bytes (up to the first zero byte)
// hold an LF and no CR, else CR. Reads into a scanner's line buffer (maximum + 1 bytes) from
// position 0, leaves the file at 0 and the whole buffer zeros: a fresh buffer (zeros
// already) has only the bytes it read cleared again, so that its pages past them stay
// untouched; a used one is cleared whole.
std::uint8_t DetectLineDelimiter(CTextFile* file, char* buffer, std::int32_t maximum, bool fresh);

// The abstract reader of records of fields.
class CScanner : public CObject {
 public:
  virtual void Rewind() = 0;
  virtual void NextLine() = 0;
  virtual void PreviousLine() = 0;
  virtual bool AtEnd() = 0;
  virtual bool AtStart() = 0;
  // Field n (from 1) as a Str255 in out, which is returned.
  virtual StringPtr GetField(std::int32_t n, StringPtr out, bool keepCR) = 0;
  virtual StringPtr GetSubField(std::int32_t n, std::int32_t k, StringPtr out, bool keepCR) = 0;
  virtual std::int16_t CountSubFields(std::int32_t n) = 0;
  virtual void SplitLine() = 0;

 protected:
  CScanner() = default;
  CScanner(const CScanner&) = default;
};

// Keeps only the current line: fields handed out earlier stay valid as copies. Reads the
// file (not owned) through its own mark. One thread.
class CTextScanner : public CScanner {
 public:
  CTextScanner() = default;
  ~CTextScanner() override;

  // Dispose (CObject's) frees the buffers and the string list through the destructor;
  // the file stays.
  // A copy with its own buffers and string list, over the same file.
  CObject* Clone() override;

  // Sets the scanner up over file (mode kScanTabs) and detects its line end.
  void Init(CTextFile* file);

  // Back to the start; the header modes read and skip the header line. lineNumber 0.
  void Rewind() override;
  // Reads and splits the next line (a read error gives an empty line).
  void NextLine() override;
  // Reads and splits the line before the current one; nothing when at the start.
  void PreviousLine() override;
  // Nothing but line-end bytes (or one control byte) is left.
  bool AtEnd() override;
  // lineNumber below 2.
  bool AtStart() override;
  // Field n up to 255 bytes, GS shown as '/'; a CR (a line break within the field) ends
  // it unless keepCR. Text that is not UTF-8 is logged and converted from the ANSI code
  // page. A field beyond the line's is empty.
  StringPtr GetField(std::int32_t n, StringPtr out, bool keepCR) override;
  // The k-th GS-separated part of field n (fewer parts: empty), by the rules of GetField.
  StringPtr GetSubField(std::int32_t n, std::int32_t k, StringPtr out, bool keepCR) override;
  // A field's parts in order, each found once: `rest` starts as the field (SplitField) and
  // each call delivers its next part as GetSubField would and leaves `rest` after it (past the
  // last part, a view of no bytes at all, and empty parts). A whole part of a line already known
  // to be well-formed UTF-8 (LineIsUTF8) is delivered without a check of its bytes.
  StringPtr TakeSubField(std::string_view& rest, StringPtr out, bool keepCR);
  // 0 when field n does not exist, else 1 + its GS count.
  std::int16_t CountSubFields(std::int32_t n) override;
  // Whether field n holds no byte or does not exist: GetField and GetSubField deliver it
  // empty, CountSubFields counts it as one part (or none), without a copy.
  bool EmptyField(std::int32_t n) const {
    SplitIfPending();
    if (n < 1 || n > fieldCount) return true;
    return lineBuffer[FieldStart(n - 1)] == 0;
  }
  // The bytes of field n as the split left them, without a copy or a conversion (a CR of a
  // line break or a GS stands as it is); empty when the field is empty or does not exist.
  // On a line whose fields are plain (below) a field ends where the next one's start says,
  // so no byte of it is read.
  std::string_view SplitField(std::int32_t n) const {
    const SSplitFields fields = SplitFields();
    if (fields.plain) return fields.PlainField(n);
    return n < 1 || n > fields.count ? std::string_view() : ScannedField(n);
  }
  // The current line's fields as split, for a reader that looks at many of them in turn:
  // what EmptyField, SplitField and FieldCount answer, without the look for a split left
  // pending at each. Valid until the next line is read.
  struct SSplitFields {
    const char* line;
    const unsigned char* starts;  // the unsigned 16-bit offsets of fieldStarts
    std::int32_t count;
    std::int32_t end;  // where the line's end bytes start
    bool plain;        // FieldsPlain

    std::uint16_t Start(std::int32_t index) const {
      std::uint16_t offset = 0;
      std::memcpy(&offset, starts + index * std::int32_t(sizeof offset), sizeof offset);
      return offset;
    }
    bool Empty(std::int32_t n) const { return n < 1 || n > count || line[Start(n - 1)] == 0; }
    // SplitField of a plain line (of any other, the scanner's).
    std::string_view PlainField(std::int32_t n) const {
      if (n < 1 || n > count) return {};
      const std::uint16_t start = Start(n - 1);
      const std::int32_t stop = n < count ? Start(n) - 1 : end;
      return {line + start, std::size_t(std::max(stop - start, 0))};
    }
    // Whether fields first to last (1-based, first <= last) are all Empty, of a plain line,
    // without a look at each: there every field but the last ends one byte (its zero) before
    // the next one's start, so a stretch of empty fields spans one byte each.
    bool PlainFieldsEmpty(std::int32_t first, std::int32_t last) const {
      const std::int32_t to = std::min(last, count);
      if (first > to) return true;
      if (to == count && !Empty(count)) return false;
      const std::int32_t through = to < count ? to : count - 1;
      return std::int32_t(Start(through)) - std::int32_t(Start(first - 1)) == through - first + 1;
    }
    // Of the first 64 fields, which are Empty: bit n - 1 for field n. Of a plain line, from
    // the starts alone (a field but the last is empty when the next starts one byte after
    // it), eight fields at a time where the processor has SSE2.
    std::uint64_t EmptyBits() const;
  };
  SSplitFields SplitFields() const {
    SplitIfPending();
    return {lineBuffer, reinterpret_cast<const unsigned char*>(*fieldStarts), fieldCount, fieldsEnd, fieldsPlain};
  }
  // Whether the current line, as split, held no control byte but its tabs before its end
  // bytes, so that no field of it holds a byte below 32 (no CR of a line break, no GS).
  // False with BV_STORAGE_FAST_PATHS=0, where the split does not tell.
  bool FieldsPlain() const {
    SplitIfPending();
    return fieldsPlain;
  }
  // Whether the current line's bytes, as split, are well-formed UTF-8, and so every field
  // of it (the split writes only ASCII bytes); worked out once a line, when first asked (a
  // line the split found seven-bit is so at once).
  bool LineIsUTF8() {
    SplitIfPending();
    return lineUTF8 < 0 ? WorkOutUTF8() : lineUTF8 == 1;
  }
  // Turns lineBuffer into zero-terminated fields: a cut line has none; the comma modes
  // first rewrite CSV quoting and commas into tab-separated text (an unterminated quote
  // sets kQuoteOpenAtEnd); then a tab ends a field, CR and LF end the text, a vertical tab
  // becomes CR (a line break within a field) and other control bytes except GS blanks.
  // Sixteen bytes at a time where the processor has SSE2 (not with BV_STORAGE_FAST_PATHS=0);
  // the same bytes and starts either way.
  void SplitLine() override;

  // Field n (LF dropped, GS as '/') into buffer, which holds kLongFieldMax + 1 bytes: at
  // most kLongFieldMax bytes of UTF-8 and no terminator; text that is not UTF-8 is logged,
  // converted, cut to kLongFieldMax - 1 bytes and zero-terminated. *length gets the count.
  void GetLongField(std::int32_t n, char* buffer, std::int32_t* length);

  // The number of fields of the current line.
  std::int32_t FieldCount() const {
    SplitIfPending();
    return fieldCount;
  }

  // Split on demand (off at Init): a tab-separated line that is not cut is left as read by
  // NextLine and PreviousLine, and split by the first look at its fields (any call above);
  // till then LineUnsplit is true and lineBuffer holds the bytes read. A reader that takes
  // a line it has seen before by its bytes passes so the split it does not need. The fields
  // delivered are the same either way.
  void SplitOnDemand(bool on) { splitsOnDemand = on; }
  bool LineUnsplit() const { return splitPending; }
  // The current line's bytes as read; empty once it is split.
  std::string_view LineAsRead() const { return splitPending ? std::string_view(lineBuffer, std::size_t(lineLength)) : std::string_view(); }

  std::int32_t lineNumber = 0;        // the current line, 0 before the first
  char* lineBuffer = nullptr;         // kTextScannerLineMax + 1 bytes, owned
  Handle fieldStarts = nullptr;       // unsigned 16-bit offsets into lineBuffer, owned
  std::int32_t lineLength = 0;
  std::uint8_t status = 0;            // 0, kLineCut or kQuoteOpenAtEnd
  CStringList* strings = nullptr;     // for the scanner's users, owned
  CTextFile* file = nullptr;          // not owned
  std::uint32_t nextLinePos = 0;      // where the next line starts
  std::int16_t mode = kScanTabs;
  std::uint8_t delimiter = '\r';      // CR or LF
  std::uint32_t fileLength = 0;       // the file's length at Init

 protected:
  CTextScanner(const CTextScanner&) = default;

 private:
  // Reads a line at the mark into lineBuffer; sets status for a cut line and lineLength
  // (a read error counts as an empty line).
  void ReadInto(std::int32_t count);
  // The rewrite of a comma-separated line into tab-separated fields, in place.
  void RewriteCommaLine();
  // The bytes of field n (up to its zero), or null when there is no such field.
  const char* FieldText(std::int32_t n, std::size_t* length) const;
  // LineIsUTF8's answer, from the line's bytes.
  bool WorkOutUTF8();
  // SplitField of an existing field by its bytes, up to its zero.
  std::string_view ScannedField(std::int32_t n) const;
  // The offset in lineBuffer of the field after index fields (0 for the first).
  std::uint16_t FieldStart(std::int32_t index) const {
    std::uint16_t offset = 0;
    std::memcpy(&offset, *fieldStarts + index * std::int32_t(sizeof offset), sizeof offset);
    return offset;
  }
  // Room in fieldStarts for count starts.
  void ReserveFieldStarts(std::int32_t count);
  // The split of a line left for it, before a look at the fields. The split changes only
  // the line's bytes and the starts, which are the scanner's cache of the line's fields;
  // a scanner is never made const.
  void SplitIfPending() const {
    if (splitPending) const_cast<CTextScanner*>(this)->CTextScanner::SplitLine();
  }

  std::int32_t fieldCount = 0;
  bool splitsOnDemand = false;
  bool splitPending = false;  // the current line is as read (SplitOnDemand)
  std::int8_t lineUTF8 = -1;  // LineIsUTF8's answer for the current line, -1 before it
  bool fieldsPlain = false;   // FieldsPlain's answer, set by the split
  std::int32_t fieldsEnd = 0;  // where the line's end bytes (CR, LF) start: the last field's end
};

// Status codes of CLineScanner.
constexpr std::int32_t kScanOK = 0;
constexpr std::int32_t kScanLineTooLong = 2;
constexpr std::int32_t kScanTokenTooLong = 3;
constexpr std::int32_t kScanValueRefused = 4;
constexpr std::int32_t kScanReadError = 6;

// The last token that CLineScanner found too long or could not parse (a Str255 handle),
// for the caller's message; each new one replaces and frees the previous one. Null before
// the first. Main thread.
extern Handle LastBadToken;

// Reads tab-separated lines of up to 2,000 bytes from a file (not owned); every field of
// a line, the last included, ends with a tab. One thread.
class CLineScanner : public CObject {
 public:
  CLineScanner() = default;
  ~CLineScanner() override;

  // Dispose (CObject's) frees the buffer through the destructor; the file stays.
  // A copy with its own buffer, over the same file.
  CObject* Clone() override;

  // Takes the file, makes the buffer (out of memory ends the process) and detects the
  // line end.
  void Open(CTextFile* file);
  // Reads the next line: kScanOK, kScanLineTooLong or kScanReadError (after the OS error
  // alert).
  std::int32_t NextLine();
  // The next token, at most maximum (and 255) bytes: kScanOK, or kScanTokenTooLong with
  // the token cut and kept in LastBadToken. With upper, upper-cased with blanks as '_'.
  std::int32_t ReadToken(StringPtr out, std::int32_t maximum, bool upper);
  // The next token parsed into the field's place in recordData (the record image without
  // its 16-byte header): kScanOK, a ReadToken status, or kScanValueRefused (the token in
  // LastBadToken). A cut token is accepted by a field flagged truncatable.
  std::int32_t ReadField(void* recordData, const FieldDescriptor& field, bool upper);

  CTextFile* file = nullptr;       // not owned
  char* lineBuffer = nullptr;      // kLineScannerLineMax + 1 bytes, owned
  std::uint32_t fileLength = 0;    // the file's length when opened
  std::uint32_t position = 0;      // kept by the users, compared with fileLength - 2
  std::int32_t lineCount = 0;
  std::int32_t lineLength = 0;     // the current line with its closing tab
  std::int32_t tokenPos = 0;       // where the next token starts
  std::uint8_t delimiter = '\r';

 protected:
  CLineScanner(const CLineScanner&) = default;
};
