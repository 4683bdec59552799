// The two dialog built-ins through which a script asks the user for values: Ask (a row of
// controls per definition: check boxes, radio buttons, popups, text, password, number and
// date fields, static lines and invisible values; answered as an array of the answers by
// element name and "OK") and ChooseFromList (the lines of a tab-separated text as the rows
// of a column list; answered with the lines chosen). Both are rows of the window table: a
// run without windows binds them to HeadlessWindowFunctionStub (error 56), and the windowed
// program installs the dialogs that show them (dialogs/custom_ask.h); until it has, they
// raise 56 too. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/operand_node.h"

class CAssociativeArray;
class CParser;
struct ScriptValue;

// Control kinds of the Ask dialog.
enum AskControlKind : std::int16_t {
  kAskCheckBox = 1, kAskPopup, kAskText, kAskNumber, kAskDate, kAskStatic, kAskInvisible, kAskRadio,
};

// One control of an Ask dialog, in argument order.
struct AskControl {
  std::int16_t kind = kAskStatic;
  std::string prompt;      // name and label, at most 63 bytes
  std::string definition;  // popup items, "#PER", "=expression" or "password"; at most 255
  std::string value;       // the initial value, after OK the answer; at most 255
  // An invisible control's "=" definition evaluated (null when it has none).
  std::shared_ptr<ScriptValue> computed;
};

// What the dialog gets: the controls, the window title ("" none) and width in points (0:
// the layout's).
struct AskRequest {
  std::vector<AskControl> controls;
  std::string title;
  std::int32_t width = 0;
};

// A new control of the kind a type word names (letter case significant); any other word
// gives a static line whose prompt is the word cut to 63 bytes.
AskControl ParseAskControlType(std::string_view word);
// The element name of a prompt: up to its first ":" that is not its last character, every
// character that is not a letter, "_" or (after the first) a digit made "_".
std::string AskElementName(const std::string& prompt);
// The record kind of a text control's code field ("product", "account", "job" or "name"
// after a ":" of the prompt), "" when it is none; label gets the part before the ":".
std::string AskCodeFieldKind(const AskControl& control, std::string* label = nullptr);
// Evaluates an expression text against the global name table with the global parser and
// converts the value to text with the default formats; false (value an error) when it fails.
bool EvaluateAskExpression(const std::string& expression, ScriptValue& value, std::string& text);
// The answers as the result array: each control's element (check boxes, radio buttons and
// number fields numbers, popups texts or "#PER" whole numbers, text fields texts, date
// fields dates, invisible values their computed value or text; static lines none) and "OK".
CAssociativeArray* AskControlsToTable(const std::vector<AskControl>& controls, bool accepted);

// Runs the Ask dialog modally; true when the user accepted with OK (the controls' values
// are then the answers). Null: no dialog (error 56).
using AskDialogRunner = bool (*)(AskRequest& request);
void InstallAskDialog(AskDialogRunner runner);

// The answers of AskValuesDialog: each control's answer (its value as text) by element
// name, static lines left out, and whether the user accepted with OK.
struct AskAnswers {
  bool accepted = false;
  std::vector<std::pair<std::string, std::string>> values;
  // The answer of the element of that name (letter case ignored); "" when none.
  std::string Text(const std::string& name) const;
};
// The Ask dialog for the program's own questions: the definitions are read as Ask reads its
// arguments (type words with their name, value and popup items, "title", "width", other
// texts static lines); without "title" the dialog keeps its layout's title, and it has no
// meta text. After Cancel the answers are the initial values. No answers (nullopt) when
// no dialog can run (a run without windows) or a type word lacks its arguments.
std::optional<AskAnswers> AskValuesDialog(const std::vector<std::string>& definitions);

// ---- ChooseFromList ----
// List-mode flags: several selectable rows, one only, rows draggable.
constexpr std::int32_t kChooseSelectable = 32768, kChooseOnlyOne = 16384, kChooseDraggable = 512;

struct ChooseListRequest {
  std::string title;     // the window's; "" for the dialog's own ("Script")
  std::string prompt;    // at most 255 bytes
  std::string meta;      // the running script's meta text, at most 255 bytes
  std::string modeText;  // at most 32 bytes; "" none
  std::int32_t numericMode = -1;
  std::vector<std::string> rows;  // each line of the text ended by a newline
};
// The rows of a tabular text: one per newline, plus one when the text does not end with
// one; each ends with a newline. The empty text has none.
std::vector<std::string> ChooseListRows(std::string_view text);
// Cell k of a row (tab-separated, cut to 255 bytes, one trailing newline dropped); "" none.
std::string ChooseListCell(const std::string& row, std::int32_t column);
// The list-mode flags of a request: a mode text gives several rows with "multiple", else
// one; a numeric mode is the flags; none gives one selectable row.
std::int32_t ChooseListFlags(const ChooseListRequest& request);
bool ChooseListDraggable(const ChooseListRequest& request);
// Whether every row is answered, not only the chosen ones ("all" in the mode text).
bool ChooseListAnswersAll(const ChooseListRequest& request);
// Columns (tabs of the first row plus one), column width (320 / columns for one to three,
// else 80) and the dialog's width in points before scaling (400 below 320 total, else the
// total plus 80).
std::int32_t ChooseListColumns(const ChooseListRequest& request);
std::int32_t ChooseListColumnWidth(std::int32_t columns);
std::int32_t ChooseListDialogWidth(std::int32_t columns);

// Runs the dialog modally; true when accepted, rows then holding the rows to answer in
// list order. Null: no dialog (error 56).
using ChooseListRunner = bool (*)(ChooseListRequest& request);
void InstallChooseListDialog(ChooseListRunner runner);

// Ask(controlType, name, value, definition, ...) and ChooseFromList(prompt, tabularText,
// [mode]).
void IntrinsicAsk(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicChooseFromList(CParser* parser, ParameterArray* args, ScriptValue* result);
