// The text built-ins of the script language (rows in data/intrinsics/text.tsv; handlers in
// text_builtins.cpp and text_cut_builtins.cpp, reached through the built-in tables). Texts
// are UTF-8; the helpers here count their characters and expand embedded expressions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CNameTable;
struct ScriptValue;

// A byte 0x80-0xBF: it continues a UTF-8 character instead of starting one.
bool IsUTF8Continuation(unsigned char byte);
// The characters of a UTF-8 text: its bytes that are not continuation bytes.
std::size_t UTF8CharacterCount(std::string_view text);

// The text through UTF-16 with a case mode of UTF8ToWideHandle (encodings.h), back to UTF-8.
std::string ChangeCaseThroughWide(std::string_view text, int mode);
// Makes result the text with its ASCII letters in upper case (upper) or lower case, written
// straight into the result's bytes; false (result left empty) when the text holds any other
// character, whose case the wide conversion changes. text must not be the result's own.
bool SetASCIICaseResult(ScriptValue* result, std::string_view text, bool upper);
// The same in place: the size bytes of text with their letters' case changed; false (text
// untouched) when it holds a character other than ASCII.
bool ChangeASCIICaseInPlace(char* text, std::size_t size, bool upper);

// Replaces every expression between start and end (searched left to right; the search goes
// on after each inserted value) by its value evaluated against names: a text as it is, any
// other value through the value-to-text conversion. A failing expression is logged
// ("[ERROR] Error in embedded expression: %s") and replaced by nothing. Expressions whose
// end delimiter starts more than 1023 bytes after the start delimiter stop the expansion.
std::string ExpandEmbeddedExpressions(std::string_view text, std::string_view start, std::string_view end,
                                      CNameTable* names);

// While one lives, failing embedded expressions show where they stand instead of being
// logged: the message between two warning signs (U+26A0 U+FE0F), or with html as
// <span class="error">message</span> with the message's <, > and & escaped. A test print
// of a layout and the test rendering of a mail template show their errors so. Main thread.
class StInlineEmbeddedErrors {
 public:
  explicit StInlineEmbeddedErrors(bool html);
  ~StInlineEmbeddedErrors();
  StInlineEmbeddedErrors(const StInlineEmbeddedErrors&) = delete;
  StInlineEmbeddedErrors& operator=(const StInlineEmbeddedErrors&) = delete;

 private:
  bool mSavedInline, mSavedHTML;
};
