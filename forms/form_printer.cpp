/*
 * Runs a form layout through an output device: it evaluates the fields of each record, decides
 * which items appear on a page, and moves on through pages, section copies, sections and record
 * copies. PrintForm frames a run. It borrows the layout, builds a record name table with an items
 * table inside it, runs the device's job and then takes everything down again, so the methods that
 * work on records and pages rely on state that exists only in between. Items that need totals not
 * yet known are put off and tried again at the end of their page. CSelectionFormPrinter adds the
 * walk through the records of a selection, and MakeFormPrinter picks the printer for a layout's
 * file type.
 */
#include "forms/form_printer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "forms/child_rows_form_printer.h"
#include "forms/field_item.h"
#include "forms/invc_form_printer.h"
#include "forms/list_functions.h"
#include "forms/list_item.h"
#include "forms/list_printing.h"
#include "forms/remt_form_printer.h"
#include "forms/start_label.h"
#include "forms/stmt_form_printer.h"
#include "foundation/builtin_strings.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/name_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "output/spool_file.h"
#include "output/spool_mail.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "script/builtins/record_fields.h"
#include "script/builtins/text_builtins.h"
#include "script/error_codes.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/name_table_scope.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

// The printer whose PrintForm is running, or null. PrintForm saves the earlier value and puts it
// back, so a form printed from within another form's job leaves the outer one current.
CFormPrinter* gCurrentFormPrinter = nullptr;

const ProcessStateReset kResetCurrentFormPrinter([] { gCurrentFormPrinter = nullptr; });

// The variables for the message, the page and the copy take their names from this string list, not
// from the code. An empty name defines nothing.
constexpr std::int16_t kNamedConstantsGroup = 147;
constexpr std::int16_t kMessageEntry = 1;
constexpr std::int16_t kPageEntry = 2;
constexpr std::int16_t kCopyEntry = 9;
constexpr std::int16_t kParserMessageLimit = 10;
constexpr std::uint32_t kThumbnailTicks = 360;
// Marks a visibility condition and a list search in the current object number; messages
// leave both out.
constexpr std::int16_t kVisibilityObjectFlag = 0x4000;
// PrintCell has the parser ignore this error while a page prints, and ShouldPrintItem takes it as
// the sign to put an item off.
constexpr ScriptErrorCode kErrSubtotalUnavailable = 13;

std::string Group147Name(std::int16_t entry) {
  Str255 name;
  GetIndString(name, kNamedConstantsGroup, entry);
  return PStrToString(name);
}

// Inserts a number variable, replacing one of the same name.
void InsertVariable(CNameTable* table, const std::string& name, double number) {
  Str255 pascal;
  StringToPStr(name, pascal, kMaxIdentifierName);
  table->Insert(NewIdentifier(pascal, kValueNumber, number));
}

}  // namespace

CFormPrinter* CurrentFormPrinter() { return gCurrentFormPrinter; }

// ---- Life ----

CFormPrinter::CFormPrinter() = default;

// Only the printer that is current clears the pointer; destroying another one during a job must
// not disturb it.
CFormPrinter::~CFormPrinter() {
  if (gCurrentFormPrinter == this) gCurrentFormPrinter = nullptr;
}

// Must run before PrintForm, which uses the parser made here without testing for it. The time
// limit for thumbnails also counts from this call, not from the start of each job.
void CFormPrinter::Init() {
  sections = nullptr;
  cellsPerPage = 1;
  mParser.reset(new CParser);
  mStartTicks = Ticks();
}

// Keeps pointers into the layout, not copies of its sections and fonts: the layout must outlive
// the run, its section list must not be resized meanwhile, and changes made to items during
// printing are made to the caller's layout. The gaps reach the device only if it is already set.
void CFormPrinter::SetLayout(FormLayout& layout) {
  formWidth = layout.formWidth;
  formHeight = layout.formHeight;
  downFirst = layout.printOrder != 0;
  std::copy(layout.margins.begin(), layout.margins.end(), layoutMargins.begin());
  sections = &layout.sections;
  fonts = &layout.fonts;
  currentItems = sections->empty() ? nullptr : &sections->front();
  copiesFunction = layout.copiesFunction;
  sectionCopiesFunction = layout.sectionCopies;
  nameTemplate = layout.attachmentName;
  autoScale = layout.autoScale;
  if (device) {
    device->horizontalGap = layout.hSpacing;
    device->verticalGap = layout.vSpacing;
  }
}

// ---- Evaluation ----

bool CFormPrinter::Evaluate(const std::string& text, ScriptValue& value) {
  value.Clear();
  // With an items table, names are sought there first, then in the record table and outwards. On
  // an error the result is false and the value still holds the error, whose code ShouldPrintItem
  // reads.
  mParser->ParseExpression(text.c_str(), value, mItemTable ? mItemTable : gNameTable);
  return !value.IsError();
}

void CFormPrinter::DefineInRecordTable(const std::string& name, double number) {
  if (mRecordTable && !name.empty()) InsertVariable(mRecordTable, name, number);
}

// Takes ownership of the identifier: it ends up in the record table or is disposed. A name already
// defined in a table between the record table and the global one wins over this default; the
// global table itself is not searched. Without a record table the default is dropped.
void CFormPrinter::DefaultInRecordTable(CIdentifier* identifier) {
  if (!identifier) return;
  bool callerGives = !mRecordTable;
  for (CNameTable* table = mRecordTable ? mRecordTable->mParent : nullptr;
       table && table != GlobalNameTable() && !callerGives; table = table->mParent)
    callerGives = CNameTable::Lookup(table, identifier->mName, 1) != nullptr;
  if (callerGives) {
    identifier->Dispose();
    return;
  }
  mRecordTable->Insert(identifier);
}

void CFormPrinter::DefineGroup147(std::int16_t entry, double number) {
  DefineInRecordTable(Group147Name(entry), number);
}

// An entry here does more than report: both MoreToPrint methods below answer false once the list
// is not empty, so a single error ends the run.
void CFormPrinter::AddError(const std::string& text) {
  // Keeps at most 255 bytes; a message of 300 loses its last 45.
  const std::string line = text.substr(0, 255);
  errors.push_back(line);
  LogMessage("[ERROR] %s", line.c_str());
}

// Copies the parser's messages, numbered from 1, without emptying its list. Both callers here
// follow it with SetErrorList.
void CFormPrinter::CollectParserErrors(const std::string& prefix) {
  if (!mParser->mErrorList) return;
  for (std::int32_t i = 1; i <= mParser->mErrorList->Count(); ++i) {
    AddError(prefix + PStrToString(mParser->mErrorList->StringAt(i)->Text()));
  }
}

// Works out a copies function under a message list of its own, limited to one, then returns the
// parser to the job's limit. A result that is not a number gives 0 copies, and a message also
// stops the printing through AddError.
std::int32_t CFormPrinter::EvaluateCopies(const std::string& function, const char* prefix) {
  mParser->SetErrorList(true, 1);
  ScriptValue value;
  Evaluate(function, value);
  std::int32_t copies = 0;
  if (value.kind == kValueNumber) {
    const double whole = std::trunc(value.payload.number);
    // Fractions are cut off, so 2.9 gives 2, and 40000 is held to 32767, which lets StartRecord
    // narrow the result to 16 bits. Infinity and NaN are sorted out first because converting them
    // to an integer is undefined.
    copies = std::isfinite(whole) ? std::int32_t(std::clamp(whole, -32768.0, 32767.0)) : 0;
  }
  value.Clear();
  CollectParserErrors(prefix);
  mParser->SetErrorList(true, kParserMessageLimit);
  return copies;
}

// ---- Records, copies and sections ----

void CFormPrinter::SelectSection(std::int16_t n) {
  // Starts at section n, counted from 1, and moves past sections with no copies left: with counts
  // 0, 2, 1 a call for section 1 selects section 2. Running past the last section leaves section 0
  // and no items, which StartRecord and PrintCell test for.
  const std::int16_t count = std::int16_t(sections ? sections->size() : 0);
  std::int16_t s = n;
  while (s < std::int16_t(kMaxFormSections) && s <= count && sectionCopiesLeft[s - 1] == 0) ++s;
  if (s > count) {
    recordComplete = true;
    currentSection = 0;
    currentItems = nullptr;
  } else {
    currentSection = s;
    currentItems = &(*sections)[s - 1];
  }
  // Restarts with each selection, whereas pageNumber counts on through the whole record.
  sectionPageNumber = 1;
  DefineInRecordTable("sectionPageNum", 1);
}

// Fills the items table for one section, counted from 1, in three passes whose order matters: the
// named fields must all be known before any expression is evaluated, so that an expression can use
// a field standing later in the list.
void CFormPrinter::SetUpSectionFields(std::int16_t section) {
  FormItemList& items = (*sections)[section - 1];
  auto fieldAt = [&items](std::size_t i) { return dynamic_cast<CFieldItem*>(items[i].get()); };
  // Named fields become variables holding their expression: evaluated once when first
  // needed, or at every use (Always Calculate; such fields without a name get one).
  for (std::size_t i = 0; i < items.size(); ++i) {
    CFieldItem* field = fieldAt(i);
    if (!field) continue;
    const auto position = std::int16_t(i + 1);
    // Field 3 of section 2 becomes "100003". The leading digit is how PrintForm later recognises
    // such a name and clears it.
    if (field->name.empty() && field->alwaysCalculate) field->name = std::to_string((section - 1) * 100000 + position);
    if (field->name.empty()) continue;
    CVariable* variable = NewVariableWithText(field->name.c_str(), field->expression);
    variable->mValue.kind = field->alwaysCalculate ? kValueExpr : kValueUneval;
    variable->mObjectNumber = position;
    // Insert hands something back when the name was already taken. The duplicate is recorded as an
    // error, which ends the run.
    if (mItemTable->Insert(variable)) {
      AddError("Object " + std::to_string(position) + ", Duplicate identifier: " + field->name);
    }
  }
  // Unnamed fields are evaluated now, in item order, into "<section>_<position>"; the
  // parser collects their messages.
  for (std::size_t i = 0; i < items.size(); ++i) {
    CFieldItem* field = fieldAt(i);
    if (!field || !field->name.empty()) continue;
    const auto position = std::int16_t(i + 1);
    ScriptValue value;
    {
      // The object number holds for this evaluation alone, so that its messages name the right
      // item.
      const StObjectNumber object(position);
      Evaluate(field->expression, value);
    }
    CVariable* variable = NewVariableWithText(field->VariableName(position).c_str(), "");
    variable->mValue.Clear();
    value.MoveTo(variable->mValue);
    mItemTable->Insert(variable);
  }
  // Named fields no expression has needed yet are evaluated now; one left waiting for
  // totals keeps that error.
  for (std::size_t i = 0; i < items.size(); ++i) {
    CFieldItem* field = fieldAt(i);
    if (!field || field->name.empty() || field->alwaysCalculate) continue;
    Str255 name;
    StringToPStr(field->name, name, kMaxIdentifierName);
    CIdentifier* found = CNameTable::Lookup(mItemTable, name, 1);
    CVariable* variable = found ? found->AsVariable() : nullptr;
    // A field that an earlier expression called for has already left the unevaluated state and is
    // not worked out twice.
    if (!variable || variable->mValue.kind != kValueUneval) continue;
    ScriptValue value;
    {
      const StObjectNumber object(std::int16_t(i + 1));
      // Evaluates the name, not the expression, so that the result is kept in the field's
      // variable; the local value is only thrown away.
      Evaluate(field->name, value);
    }
    value.Clear();
  }
}

// Prepares the record just loaded: page numbers back to 1, the previous record's variables
// disposed, then fields, lists and copy counts. The copies functions come after the fields and
// lists of their section, so they can refer to them.
void CFormPrinter::StartRecord() {
  pageNumber = 1;
  sectionPageNumber = 1;
  DefineGroup147(kPageEntry, 1);
  DefineInRecordTable("sectionPageNum", 1);
  if (mItemTable) mItemTable->DisposeItems();
  if (!MoreToPrint()) {
    copiesLeft = 0;  // no record: nothing of it prints
    return;
  }
  // With every count at 1, the SelectSection calls in the loop below land on the very section
  // asked for. The real counts are filled in as the loop goes.
  sectionCopiesLeft.fill(1);
  currentSection = 0;
  const std::int16_t count = std::int16_t(sections ? sections->size() : 0);
  for (std::int16_t s = 1; s <= count; ++s) {
    SelectSection(s);
    SetUpSectionFields(s);
    SearchSectionLists(s);
    if (!sectionCopiesFunction[s - 1].empty()) {
      sectionCopiesLeft[s - 1] = EvaluateCopies(sectionCopiesFunction[s - 1], "Error in section copies Function: ");
    }
  }
  // Returns from the last section set up to the first one that prints, now that the counts are
  // known.
  SelectSection(1);
  copiesLeft = 1;
  if (!copiesFunction.empty()) {
    // An empty function leaves the one copy set above; a negative result counts as 0.
    copiesLeft = std::int16_t(std::max(0, EvaluateCopies(copiesFunction, "Error in Copies Function: ")));
  }
  // A record none of whose sections prints has nothing to print: a copy of it would open
  // an empty page and never complete.
  if (currentSection == 0) copiesLeft = 0;
}

bool CFormPrinter::ShouldPrintItem(CFormItem& item, std::int16_t position) {
  // The page flags are tested before the condition, so a condition is not evaluated on a page its
  // item is barred from. They depend on lastPage, which LayOutPageLists must have settled by now.
  if (item.invisible || (item.firstPageOnly && sectionPageNumber > 1) || (item.lastPageOnly && !lastPage) ||
      (item.notOnFirstPage && sectionPageNumber == 1) || (item.notOnLastPage && lastPage)) {
    return false;
  }
  if (item.visibility.empty()) return true;
  ScriptValue value;
  {
    // Item 5 is evaluated as object 0x4005.
    const StObjectNumber object(std::int16_t(position | kVisibilityObjectFlag));
    Evaluate(item.visibility, value);
  }
  // The parser collects the message of any other error; the item then prints.
  bool print = true;
  if (value.IsError() && value.payload.code == kErrSubtotalUnavailable) {
    // PrintCell's second pass finds the item by this marker and needs the real kind from savedKind
    // to restore it.
    item.savedKind = item.kind;
    item.kind = kFormDeferredItem;
    print = false;
  } else if (value.kind == kValueNumber) {
    // Zero hides the item; any other number, or a value that is not a number, lets it print.
    print = value.payload.number != 0;
  }
  value.Clear();
  return print;
}

// Prints one page of the current section and then moves on. Until its closing steps this method
// only lowers recordComplete, so the flag has to be true on entry for the section to count as
// finished.
void CFormPrinter::PrintCell(MCanvas& canvas) {
  // Assumed until a trial layout in LayOutPageLists shows that a list needs another page. That
  // call has to come before the first item, since items are chosen by this flag.
  lastPage = true;
  DefineGroup147(kCopyEntry, copyNumber);
  mParser->mIgnoredError = kErrSubtotalUnavailable;
  if (currentSection == 0) return;
  LayOutPageLists(canvas);
  std::int16_t position = 0;
  for (auto& item : *currentItems) {
    ++position;
    if (TimedOut()) break;
    const bool printed = ShouldPrintItem(*item, position);
    if (printed) PrintItem(*item, position, canvas);
    auto* list = dynamic_cast<CListItem*>(item.get());
    if (!list || !list->iteration) continue;
    // The rows for this page; a list that is not drawn still has its rows consumed and
    // totalled. Rows left over keep the copy open for another page.
    accumulating = totalling = true;
    PrintListRows(*list, ItemContext(canvas), printed);
    accumulating = totalling = false;
    // Lists limited to one page drop whatever rows are left.
    if (!(list->styleFlags & kListOnePageOnly) && ListHasMoreRows(*list)) recordComplete = false;
  }
  // The rows may all have fitted once the bottom inset was left out, yet the copy still needs a
  // further page for its last-page items.
  if (!lastPage) recordComplete = false;
  // Items whose condition or value needed totals are tried again once the page's rows
  // are in, with their own kind back.
  position = 0;
  totalling = true;  // the page's totals are known: SubTotal answers
  for (auto& item : *currentItems) {
    ++position;
    if (item->kind != kFormDeferredItem) continue;
    // The kind is restored before the time check, and a timeout continues instead of breaking off,
    // so no item stays marked as deferred in the caller's layout.
    item->kind = item->savedKind;
    if (TimedOut()) continue;
    if (ShouldPrintItem(*item, position)) PrintItem(*item, position, canvas);
    // An item put off a second time gets no third try on this page, but must start the next page
    // with its own kind.
    if (item->kind == kFormDeferredItem) item->kind = item->savedKind;
  }
  totalling = false;
  mParser->mIgnoredError = kScriptNoError;
  // The numbers move on only after the page is done, so expressions on it saw its own number.
  ++pageNumber;
  ++sectionPageNumber;
  DefineGroup147(kPageEntry, pageNumber);
  DefineInRecordTable("sectionPageNum", sectionPageNumber);
  if (recordComplete) {
    const std::int16_t count = std::int16_t(sections->size());
    // Copies of a section come before the next section, and copies of the record last. With
    // section counts 1 and 2 the finished sections run 1, 2, 2, and only then does the record's
    // copy count go down.
    if (sectionCopiesLeft[currentSection - 1] > 1) {
      --sectionCopiesLeft[currentSection - 1];
      recordComplete = false;
    } else if (currentSection >= count) {
      SelectSection(1);
      recordComplete = true;
    } else {
      // Cleared before the call because SelectSection sets it again when no later section prints.
      recordComplete = false;
      SelectSection(std::int16_t(currentSection + 1));
    }
  }
  if (recordComplete) {
    --copiesLeft;
    ++copyNumber;
    DefineGroup147(kCopyEntry, copyNumber);
  }
}

// Settles lastPage and the list insets before anything is drawn. Without an item tied to first or
// last pages the insets stay 0 and no trial is made.
void CFormPrinter::LayOutPageLists(MCanvas& canvas) {
  bool pageFlags = false;
  for (auto& item : *currentItems) {
    if (auto* list = dynamic_cast<CListItem*>(item.get())) list->printTopInset = list->printBottomInset = 0;
    pageFlags = pageFlags || item->firstPageOnly || item->lastPageOnly || item->notOnFirstPage || item->notOnLastPage;
  }
  if (!pageFlags) return;
  const FormPrintContext context = ItemContext(canvas);
  const bool firstPage = sectionPageNumber == 1;
  std::int16_t position = 0;
  for (auto& item : *currentItems) {
    ++position;
    auto* list = dynamic_cast<CListItem*>(item.get());
    if (!list || !list->iteration || (list->styleFlags & kListOnePageOnly)) continue;
    // The top inset applies on the section's first page alone. It is still set for lists that
    // follow one already found to need another page; only their trial is skipped.
    if (firstPage) list->printTopInset = list->topInset;
    if (!lastPage) continue;
    if (TrialLayoutList(*list, position, context)) {
      list->printBottomInset = list->bottomInset;
    } else {
      lastPage = false;
    }
  }
}

FormPrintContext CFormPrinter::ItemContext(MCanvas& canvas) {
  FormPrintContext context;
  context.canvas = &canvas;
  context.fonts = fonts;
  context.names = mItemTable;
  context.section = currentSection;
  return context;
}

void CFormPrinter::PrintItem(CFormItem& item, std::int16_t position, MCanvas& canvas) {
  const StObjectNumber object(position);
  item.Print(position, ItemContext(canvas));
}

// Runs again for each record, after StartRecord has emptied the items table; otherwise the markers
// of the record before would count as duplicates.
void CFormPrinter::SearchSectionLists(std::int16_t section) {
  std::int16_t position = 0;
  for (auto& item : (*sections)[section - 1]) {
    ++position;
    auto* list = dynamic_cast<CListItem*>(item.get());
    if (!list) continue;
    SearchList(*list);
    if (list->listName.empty()) continue;
    // Marks the name as a list's: a second list of the name is an error.
    Str255 marker;
    // A list called Lines leaves the marker "Lines._listid".
    StringToPStr(list->listName + "._listid", marker, kMaxIdentifierName);
    if (mItemTable->Insert(NewIdentifier(marker, kValueNumber, 0.0))) {
      AddError("Object " + std::to_string(position) + ", Duplicate identifier: " + list->listName);
    }
  }
}

void CFormPrinter::ForEachList(void (CFormPrinter::*operation)(CListItem&)) {
  if (!sections) return;
  for (auto& section : *sections) {
    for (auto& item : section) {
      if (auto* list = dynamic_cast<CListItem*>(item.get())) (this->*operation)(*list);
    }
  }
}

void CFormPrinter::ReleaseListItem(CListItem& list) {
  // A null iteration also tells PrintCell and LayOutPageLists to pass over the list.
  list.iteration.reset();
  for (CListColumn& column : list.columns) column.lines.clear();
}

// Creates the record table, so an override has to call this before adding names to it. PrintForm
// disposes the table.
void CFormPrinter::BindSelection(CSelection*) { mRecordTable = new CNameTable(gNameTable, "record"); }

void CFormPrinter::NextRecord() { ++recordsDone; }

std::int32_t CFormPrinter::SheetsDone() const { return device ? device->pagesOutput : 0; }

bool CFormPrinter::MoreToPrint() {
  // A single-sheet job ends once a sheet is out and no page is open; an open page may still be
  // filled.
  if (singleSheet && SheetsDone() > 0 && device && !device->IsPageOpen()) return false;
  // There is no selection here to run out of, so the count is the limit: with one cell a page the
  // test holds at 0 and 1 records and fails at 2.
  return recordsDone <= cellsPerPage && errors.empty();
}

// Other kinds of output have no time limit.
bool CFormPrinter::TimedOut() { return outputKind == kFormOutputThumbnail && Ticks() - mStartTicks >= kThumbnailTicks; }

std::string CFormPrinter::GetTitle() {
  // With OurRef at 1001, "Invoice <<OurRef>>" gives "Invoice 1001".
  return SafeFormTitle(nameTemplate.empty() ? "ReadMe" : ExpandEmbeddedExpressions(nameTemplate, "<<", ">>", mItemTable));
}

std::string SafeFormTitle(const std::string& name) {
  Str255 safe;
  StringToPStr(name, safe);
  SanitiseFileName(safe);
  return PStrToString(safe);
}

// ---- The job ----

// A form larger than the printable area is printed at the scale that fits it (the device's
// SetupPage then centres it on the paper). The scale stays within 25..400 percent: a form
// more than twice the page's size would otherwise give a scale of 0 or below.
void CFormPrinter::FitToPage() {
  Rect paper{}, page{};
  device->GetPageRect(paper, page);
  // A form that fits keeps the scale the device already has.
  if (formWidth <= page.right - page.left && formHeight <= page.bottom - page.top) return;
  page.left = std::max(page.left, paper.left + 36);
  page.top = std::max(page.top, paper.top + 36);
  page.right = std::max(page.right, paper.right - 36);
  page.bottom = std::max(page.bottom, paper.bottom - 36);
  // The lower limit of 1 keeps the divisions below from dividing by zero.
  const double width = std::max(1, page.right - page.left);
  const double height = std::max(1, page.bottom - page.top);
  // This amounts to 200 - 100 * form / page, which is never more than the exact ratio. A form 600
  // wide on a page of 500 gives 80, where the exact fit is 83.3; the factor 0.99 and truncation
  // then make it 79. Taking the smaller of the two scales suits both directions.
  const double sx = (width - formWidth) * 100 / width + 100;
  const double sy = (height - formHeight) * 100 / height + 100;
  device->printScale = std::int16_t(std::clamp(0.99 * std::min(sx, sy), 25.0, 400.0));
}

bool CFormPrinter::AskStartLabel(const FormLayout& layout) {
  StartLabelAsker asker = GetStartLabelAsker();
  // False means that the user cancelled, so every case without a question answers true.
  if (!asker || !layout.askStartLabel || outputKind == kFormOutputThumbnail || outputKind == kFormOutputSpool) return true;
  StartLabelRecord record;
  device->GetPageRect(record.paper, record.page);
  record.margins = layoutMargins;
  record.labelWidth = formWidth;
  record.labelHeight = formHeight;
  record.horizontalGap = device->horizontalGap;
  record.verticalGap = device->verticalGap;
  record.downFirst = downFirst;
  if (LabelsAcross(record) * LabelsDown(record) < 2) return true;  // one form a page: no labels
  if (!asker(record)) return false;
  // Labels count from 1: choosing the fourth skips three cells.
  device->cellsToSkip = std::int16_t(std::max(0, record.chosen - 1));
  return true;
}

// Answering false makes PrintForm stop before it builds any name table.
bool CFormPrinter::ConfirmPrinting(const FormLayout&, CSelection*) { return true; }

bool CFormPrinter::PrintForm(FormLayout& layout, const std::string& file, CSelection* selection,
                             const std::string& documentName, const std::string* message, std::int32_t kind,
                             bool askSettings) {
  (void)file;
  // Set before AskStartLabel, which asks nothing for thumbnails and spool output.
  outputKind = kind;
  SetLayout(layout);
  if (!device) return false;
  // Cancelling the label question skips the confirmation. The flag tells a cancelled run from a
  // failed one, as both return false.
  userCancelled = !AskStartLabel(layout) || !ConfirmPrinting(layout, selection);
  if (userCancelled) {
    sections = nullptr;
    currentItems = nullptr;
    fonts = nullptr;
    device = nullptr;
    return false;  // cancelled: nothing prints
  }
  for (std::size_t s = 0; s < sections->size(); ++s)
    for (auto& item : (*sections)[s]) item->section = std::int16_t(s + 1);
  // Each run counts its own records: a Form Group's members share one printer.
  recordsDone = 0;
  recordComplete = true;
  // Creates the record table that the list functions and the message are put into, so it has to
  // come first.
  BindSelection(selection);
  AddFormListFunctions(mRecordTable);
  std::string jobName = documentName;
  SetSingleRecordName(jobName);
  if (message) {
    Str255 text;
    StringToPStr(*message, text);
    Str255 name;
    StringToPStr(Group147Name(kMessageEntry), name, kMaxIdentifierName);
    if (name[0] != 0) mRecordTable->Insert(NewIdentifier(name, kValueText, text));
  }
  CFormPrinter* previous = gCurrentFormPrinter;
  gCurrentFormPrinter = this;
  // Sits inside the record table, so an item's name hides a record name that is the same.
  mItemTable = new CNameTable(mRecordTable, "items");
  bool ok = false;
  {
    // The form's items and record names come first while the job runs.
    const StNameTableScope items(mItemTable);
    mParser->SetErrorList(true, kParserMessageLimit);
    ForEachList(&CFormPrinter::PrepareListItem);
    needsFirstRecord = true;
    // Sets the device's scale, so it belongs before the job starts.
    if (autoScale) FitToPage();
    ok = device->RunJob(askSettings, jobName);
    ForEachList(&CFormPrinter::ReleaseListItem);
    // Messages still in the parser are taken over before its list is switched off.
    CollectParserErrors("");
    mParser->SetErrorList(false, 0);
  }
  // The inner table goes before the one it has as its parent.
  mItemTable->DisposeAll();
  mItemTable = nullptr;
  mRecordTable->DisposeAll();
  mRecordTable = nullptr;
  gCurrentFormPrinter = previous;
  // Fields named for Always Calculate get their empty names back.
  for (auto& section : *sections) {
    for (auto& item : section) {
      auto* field = dynamic_cast<CFieldItem*>(item.get());
      // The cast matters: isdigit is undefined for negative values, which a byte above 127 can be
      // as a plain char.
      if (field && !field->name.empty() && std::isdigit(std::uint8_t(field->name[0]))) field->name.clear();
    }
  }
  // Comes before the pointers are dropped, so an override can still use the layout and the device.
  EndPrinting();
  sections = nullptr;
  currentItems = nullptr;
  fonts = nullptr;
  // The device is given up after each run and has to be set again before the next.
  device = nullptr;
  return ok;
}

// ---- Records of a selection ----

CSelectionFormPrinter::~CSelectionFormPrinter() {
  // EndPrinting normally disposes the record and clears the pointer; this covers a printer
  // destroyed before reaching it.
  if (mRecord) mRecord->Dispose();
}

void CSelectionFormPrinter::BindSelection(CSelection* selection) {
  CFormPrinter::BindSelection(selection);
  mSelection = selection;
  mNextIndex = 0;
  mLoaded = false;
  if (!selection) return;
  // One record object serves the whole run: its fields are entered as names once, and NextRecord
  // loads each record into it.
  mRecord = NewRecordForTable(selection->TableNumber());
  if (!mRecord) return;
  mRecord->AttachSelection(selection);
  AddRecordFields(mRecordTable, mRecord, kBothFieldNames, false, nullptr);
}

// The search works on the record's own selection, so passing mRecord would disturb the selection
// NextRecord is walking. The value is a number or, as in ReadNameOf, the address of a string. When
// nothing is found the record is cleared, so no fields of an earlier one linger.
bool CSelectionFormPrinter::ReadFirstWhere(CRecord& record, std::int16_t field, std::intptr_t value) {
  CSelection* selection = record.Selection();
  if (selection->Search(kSearchNew, field, kRelationEqual, value) == noErr && selection->Count() > 0 &&
      record.LoadAt(0))
    return true;
  record.Clear();
  return false;
}

bool CSelectionFormPrinter::ReadNameOf(CRecord& transaction, CRecord& name) {
  Str255 code;
  transaction.ShortFieldText(TransactionFields::NameCode, code);
  return ReadFirstWhere(name, NameFields::Code, reinterpret_cast<std::intptr_t>(code));
}

void CFormPrinter::AddressRecordTo(const std::string& nameCode) {
  if (contactRoles == 0) return;
  const std::string address = NameMailAddress(nameCode, std::uint32_t(contactRoles));
  mailtoText = "mailto:" + address;
  jobText = "job:" + GetTitle();
  // The recipient is set for e-mail output only, with the word "null" standing for a missing
  // address.
  if (outputKind == kFormOutputEmail) recipient = address.empty() ? "null" : address;
}

void CSelectionFormPrinter::WriteLinkMarker(const std::string& marker) {
  if (mLoaded && device) device->AddMetaTag(marker);
}

void CSelectionFormPrinter::SetLayout(FormLayout& layout) {
  CFormPrinter::SetLayout(layout);
  mLayoutType = layout.fileType;
}

// Passes over records that AcceptRecord refuses: with the second of three refused, the calls load
// indexes 0 and 2, and the third call finds none. The index moves on even when nothing loads, so
// MoreToPrint can take 0 to mean that no record has been tried.
void CSelectionFormPrinter::NextRecord() {
  do {
    mLoaded = mRecord && mSelection && mNextIndex < mSelection->Count() && mRecord->LoadAt(mNextIndex);
    ++mNextIndex;
  } while (mLoaded && !AcceptRecord());
}

bool CSelectionFormPrinter::MoreToPrint() {
  if (!errors.empty() || !mSelection || !mRecord) return false;
  // Before the first record is loaded: whether there are any; then whether one was loaded
  // (the kinds may have passed over every record left).
  return mNextIndex == 0 ? mSelection->Count() > 0 : mLoaded;
}

// The record was made by BindSelection and is disposed here; the selection belongs to the caller
// and is only let go.
void CSelectionFormPrinter::EndPrinting() {
  CFormPrinter::EndPrinting();
  if (mRecord) mRecord->Dispose();
  mRecord = nullptr;
  mSelection = nullptr;
}

// ---- Kinds ----

CFormPrinter* MakeFormPrinter(FourCharCode fileType) {
  // The caller owns the printer and must be ready for null, which an unknown type gives.
  if (fileType == MakeFourCharCode("REPT")) return new CFormPrinter;
  if (fileType == MakeFourCharCode("INVC")) return new CINVCFormPrinter;
  if (fileType == MakeFourCharCode("STMT")) return new CSTMTFormPrinter;
  if (fileType == MakeFourCharCode("REMT")) return new CREMTFormPrinter;
  if (fileType == MakeFourCharCode("JOB_")) return new CJOB_FormPrinter;
  if (fileType == MakeFourCharCode("PROD")) return new CPRODFormPrinter;
  if (fileType == MakeFourCharCode("ASST")) return new CASSTFormPrinter;
  LogMessage("[FAIL]  bad form file type (MakeFormPrinter)");
  return nullptr;
}
