/*
 * Reads an edit field's options from the tags in front of its text and applies the rules for what
 * may be entered. ParseEditOptions collects flag bits, and the character and paste checks take
 * those bits as arguments; CheckPastedText puts each character through IsEditCharAllowed after its
 * own tests. The functions keep no state between calls. Two small helpers compare and round
 * numeric values.
 */
#include "controls/edit_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

struct FlagTag {
  const char* tag;
  std::uint32_t flags;
};

// Tags that do nothing but set flag bits; one tag may set several. Tags with a value or an effect
// on other options are handled in ParseEditOptions, and a tag found in neither place is ignored.
constexpr FlagTag kFlagTags[] = {
    {"READ", kEditReadOnly},  {"CODE", 0x9C},  {"IDEN", 0x98},          {"TIME", kEditDeferChanges},
    {"LOCK", kEditLocked},    {"NSYM", kEditNoSymbols}, {"AR!O", 0x820}, {"ARRO", kEditArrowsStay},
    {"ACAP", kEditUpperCase}, {"FLOP", kEditGrows},     {"WHIT", kEditShowWhiteSpace},
};

// The cast matters because isdigit is undefined for negative values, which a plain char above 127
// can be.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// "<LEN=20READ>Name" gives a limit of 20, the read-only flag and the text "Name". Without a
// leading "<" and a closing ">" the text is kept whole, and literal text is not examined at all.
EditOptions ParseEditOptions(const std::string& text, bool literal, bool returnPreference) {
  EditOptions options;
  options.text = text;
  if (literal) return options;
  if (text == "*") {
    options.singleLine = true;
    options.text.clear();
    return options;
  }
  const std::size_t close = text.find('>');
  if (text.empty() || text[0] != '<' || close == std::string::npos) return options;
  const std::string tags = text.substr(1, close - 1);
  options.text = text.substr(close + 1);
  // Tags are 4 characters with no separator, so a value must be consumed exactly for the next tag
  // to be read in step. A remainder shorter than 4 is ignored.
  for (std::size_t at = 0; at + 4 <= tags.size();) {
    const std::string tag = tags.substr(at, 4);
    at += 4;
    if (tag == "LEN=") {
      std::size_t end = at;
      while (end < tags.size() && IsDigit(tags[end])) ++end;
      if (end > at) options.maxLength = static_cast<std::int32_t>(std::min(std::stoll(tags.substr(at, end - at)), 0x7FFFFFFFLL));
      at = end;
    } else if (tag == "VALI") {
      std::size_t end = at;
      while (end < tags.size() && end < at + 4 && IsDigit(tags[end])) ++end;
      if (end > at) options.validationList = static_cast<std::int16_t>(std::stoi(tags.substr(at, end - at)));
      at = end;
    } else if (tag == "LNG=") {
      // The language takes up to 29 of the remaining characters and ends the parsing, so this tag
      // has to come last.
      options.language = tags.substr(at, 29);
      break;
    } else if (tag == "SBA2") {
      options.codeEditor = options.scrollBar = true;
    } else if (tag == "SBAR") {
      options.scrollBar = true;
    } else if (tag == "BORD") {
      options.bordered = true;
    } else if (tag == "MONO") {
      options.mono = true;
    } else if (tag == "PASS") {
      options.password = true;
    } else if (tag == "AHLT") {
      options.keepSelection = true;
    } else if (tag == "ARTN") {
      options.flags |= kEditLineEnds | (returnPreference ? 0 : kEditReturnTypes);
    } else {
      for (const FlagTag& f : kFlagTags)
        if (tag == f.tag) options.flags |= f.flags;
    }
  }
  return options;
}

std::int32_t EditLengthLimit(const EditOptions& options, std::int8_t kind) {
  // A limit given by a tag wins over the defaults, even 0; a negative value means none was given.
  if (options.maxLength >= 0) return options.maxLength;
  if (options.codeEditor) return kCodeEditorLength;
  return kind == kIntegerFieldKind || kind == kNumberFieldKind || kind == kDateFieldKind ? kNumberEditLength : kDefaultEditLength;
}

bool IsEditCharAllowed(std::uint32_t flags, bool codeEditor, std::uint32_t c, bool pasting) {
  // Line ends and tabs are settled first, since the control character tests below would otherwise
  // decide them.
  if (c == '\r' || c == '\n') return (flags & kEditLineEnds) != 0;
  if (c == '\t') return codeEditor;
  if (pasting && !codeEditor && c < 32) return false;
  if (c == 8 || c == 127) return true;
  if (c < 28) return false;
  // Typed codes 28 to 31 pass because they are movement keys, such as 30 for up and 31 for down,
  // not text.
  if (c < 32) return true;
  if ((flags & kEditNoAt) && c == '@') return false;
  if ((flags & kEditNoHyphen) && c == '-') return false;
  // The bound keeps strchr to ASCII. strchr would also match a zero, but that has already been
  // refused above.
  if ((flags & kEditNoSymbols) && c < 128 && std::strchr("\"'*+:;`", static_cast<int>(c))) return false;
  return true;
}

// Judges the text up to its first zero byte and stops at the first offence. Text that would need
// changing, such as lower-case letters in an upper-case field, is refused, not converted.
PasteVerdict CheckPastedText(std::uint32_t flags, bool codeEditor, std::string_view text) {
  const bool lineEnds = (flags & kEditLineEnds) != 0;
  char previous = 0;
  std::size_t length = 0;
  for (; length < text.size() && text[length] != 0; ++length) {
    const char c = text[length];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      if (!lineEnds) return PasteVerdict::kRefused;
      // Where line ends are allowed, "a\r\nb" passes, while "a\nb" gets its own verdict so that
      // the caller can tell it from a refusal.
      if (previous != '\r') return PasteVerdict::kUnixLineEnds;
    } else if ((c == '\r' && !lineEnds) || (c == '\t' && !codeEditor)) {
      return PasteVerdict::kRefused;
    }
    if ((flags & kEditSpaceToUnderscore) && c == ' ') return PasteVerdict::kRefused;
    if (!IsEditCharAllowed(flags, codeEditor, byte, true)) return PasteVerdict::kRefused;
    if ((flags & kEditUpperCase) && c >= 'a' && c <= 'z') return PasteVerdict::kRefused;
    previous = c;
  }
  if ((flags & kEditNoLeadingSpace) && length > 0 && text[0] == ' ') return PasteVerdict::kRefused;
  return PasteVerdict::kAccepted;
}

// The wider tolerance applies at the two limits: with a maximum of 100, 100.00005 is accepted and
// 100.001 is not. A NaN fails every comparison and is out of range.
bool WithinFieldRange(double value, double min, double max) {
  return (min - 1e-10 <= value && value <= max + 1e-10) || std::fabs(value - min) < 1e-4 ||
         std::fabs(value - max) < 1e-4;
}

// Halves go upwards for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
double RoundHalfUp(double value) { return std::floor(value + 0.5); }
