// The rules of edit-text fields that need no window: the option tags at the head of a
// field's item text ("<CODELEN=5>") and what they set, which characters a field takes
// when typed or pasted, the test of pasted text, the range test of number fields and the
// half-up rounding of integer fields. The edit text (edit_text.h) applies them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Option flags of an edit text.
constexpr std::uint32_t kEditChangePending = 0x1;     // a deferred change notice waits
constexpr std::uint32_t kEditDeferChanges = 0x2;      // "TIME": notices wait for a pause
constexpr std::uint32_t kEditUpperCase = 0x4;         // typed letters upper case, pasted lower case refused
constexpr std::uint32_t kEditNoLeadingSpace = 0x8;
constexpr std::uint32_t kEditSpaceToUnderscore = 0x10;  // pasted spaces refused
constexpr std::uint32_t kEditLineEnds = 0x20;         // Ctrl+Return types a line end
constexpr std::uint32_t kEditModified = 0x40;
constexpr std::uint32_t kEditNoAt = 0x80;
constexpr std::uint32_t kEditNoHyphen = 0x100;
constexpr std::uint32_t kEditLocked = 0x200;
constexpr std::uint32_t kEditGrows = 0x400;
constexpr std::uint32_t kEditReturnTypes = 0x800;     // Return alone types a line end
constexpr std::uint32_t kEditNoFormulas = 0x1000;
constexpr std::uint32_t kEditReadOnly = 0x4000;
constexpr std::uint32_t kEditSkipped = 0x8000;       // passed over by Tab unless Ctrl is held
constexpr std::uint32_t kEditArrowsStay = 0x10000;
constexpr std::uint32_t kEditNoSymbols = 0x20000;     // " ' * + : ; ` refused
constexpr std::uint32_t kEditAtLeaves = 0x40000;
constexpr std::uint32_t kEditShowWhiteSpace = 0x80000;

// Field kinds of FORM edit items.
enum EditFieldKind : std::int8_t { kTextFieldKind = 1, kIntegerFieldKind = 2, kNumberFieldKind = 3, kDateFieldKind = 4 };

// The default maximum lengths in bytes of UTF-8.
constexpr std::int32_t kDefaultEditLength = 255, kNumberEditLength = 64, kCodeEditorLength = 10000000;

// What a field's item text asks for.
struct EditOptions {
  std::uint32_t flags = 0;
  std::int32_t maxLength = -1;  // "LEN=": -1 when not given
  std::int16_t validationList = 0;
  std::string language;         // "LNG="
  bool codeEditor = false, scrollBar = false, bordered = false, mono = false, password = false;
  bool keepSelection = false;   // "AHLT"
  bool singleLine = false;      // the text was exactly "*"
  std::string text;             // what the field shows at first
};

// Reads the tags of "<....>" at the head of text (skipped, with "*", when literal).
// returnTypesLineEnd is the user preference for Return in multi-line fields ("ARTN" adds
// kEditReturnTypes when it is off).
EditOptions ParseEditOptions(const std::string& text, bool literal, bool returnPreference = true);
// The maximum length of a field of that kind with these options.
std::int32_t EditLengthLimit(const EditOptions& options, std::int8_t kind);

// Whether a field with these flags takes character c (typed, or one byte of pasted text).
bool IsEditCharAllowed(std::uint32_t flags, bool codeEditor, std::uint32_t c, bool pasting);

enum class PasteVerdict { kAccepted, kRefused, kUnixLineEnds };
// The test of clipboard text before it is pasted (up to a NUL or the end).
PasteVerdict CheckPastedText(std::uint32_t flags, bool codeEditor, std::string_view text);

// The range test of number fields: within [min, max] give or take 1e-10, or within 1e-4
// of either bound.
bool WithinFieldRange(double value, double min, double max);
// Integer fields round half up: 2.5 gives 3, -2.5 gives -2.
double RoundHalfUp(double value);
