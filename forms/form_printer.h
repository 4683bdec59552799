// CFormPrinter: the engine that turns a form layout into pages. For each record of a
// selection (or once, for a context-free form) it builds the name tables the layout's
// expressions are resolved in, decides how many copies of the record and of each section
// print, evaluates the field items, decides per item whether it prints on this page and
// draws the items through the output device's canvas. The device owns the page loop
// (output/output_device.h): it asks whether there is more to print, moves to the next
// record and has the printer print one cell at a time.
//
// Name tables while a form prints, innermost first: the item table (field item variables,
// emptied at every record and copy), the record table (the record's fields and the
// constants "Message", "Page", "sectionPageNum" and "Copy"), then the caller's current
// table (gNameTable, which the caller may have put its own variables in front of).
//
// Expression errors never stop a cell: the item concerned is skipped or empty and the
// message ("Object n, ...") is collected; collected messages end the job at the next
// record. Main thread only; nothing else may evaluate expressions while a form prints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"
#include "forms/form_layout.h"
#include "output/output_device.h"

class CAssociativeArray;
class CListItem;
class CIdentifier;
class CNameTable;
class CParser;
class CRecord;
class CSelection;
struct ScriptValue;

// Output kinds a form prints to.
constexpr std::int32_t kFormOutputPrinter = 0;
constexpr std::int32_t kFormOutputPreview = 1;
constexpr std::int32_t kFormOutputEmail = 6;
constexpr std::int32_t kFormOutputThumbnail = 7;
constexpr std::int32_t kFormOutputPDF = 11;
constexpr std::int32_t kFormOutputSpool = 14;

class CFormPrinter : public CObject, public MFormPrinter {
 public:
  CFormPrinter();
  ~CFormPrinter() override;
  CFormPrinter(const CFormPrinter&) = delete;
  CFormPrinter& operator=(const CFormPrinter&) = delete;

  // A parser of its own; startTicks now.
  virtual void Init();
  // Takes the layout's geometry, sections, copies functions and name template, and gives
  // the device its gaps.
  virtual void SetLayout(FormLayout& layout);
  // Per-record and per-copy set-up: fields declared and evaluated, copies decided.
  void StartRecord() override;
  void AfterRecord() override {}
  // May rename the job after its record when it prints one record only (invoices do).
  virtual void SetSingleRecordName(std::string&) {}
  // Pushes the record table (the kinds bind their record here).
  virtual void BindSelection(CSelection* selection);
  virtual void EndPrinting() {}
  void NextRecord() override;
  bool MoreToPrint() override;
  bool TimedOut() override;
  // Prints the current page of the current section at the canvas origin.
  void PrintCell(MCanvas& canvas) override;
  // The output name of the current record: the name template expanded, made safe for a
  // file name; "ReadMe" without a template.
  std::string GetTitle() override;

  // Prints the layout over the selection (none: a context-free form) through device (set
  // by the caller and attached to this printer); true when the device reported success.
  // The name tables are as they were afterwards; the layout is not kept.
  bool PrintForm(FormLayout& layout, const std::string& file, CSelection* selection, const std::string& documentName,
                 const std::string* message, std::int32_t outputKind, bool askSettings);

  // For a layout that asks for its start label and prints several labels a page, the
  // installed question (start_label.h) decides the labels to leave empty; false when the
  // user cancelled. Other layouts and runs: true.
  bool AskStartLabel(const FormLayout& layout);
  // Asked once the layout is set, before anything binds or prints: false (the user
  // cancelled) stops the run. The base asks nothing; remittances on cheques ask for the
  // stationery.
  virtual bool ConfirmPrinting(const FormLayout& layout, CSelection* selection);

  // From section n on, the first section with printings left (section 6 without that
  // test); none left: recordComplete and currentSection 0.
  void SelectSection(std::int16_t n);
  void AddError(const std::string& text);

  // ---- Lists (list_printing.cpp) ----
  // The list's record source (CListIteration) under parent: calculated rows, or the
  // records of its table; the kinds add their default records. False: no source.
  virtual bool CreateListContext(CNameTable* parent, CListItem& list);
  // The records the list's search starts from (all of its table); false for none.
  virtual bool PrepareListSearch(CListItem& list);
  // After the search: the base changes nothing.
  virtual bool RefineListSearch(CListItem& list);
  // Sorts by the list's sort fields (or its sort calculation).
  virtual void SortList(CListItem& list, CSelection& selection);
  // Once a job: the list's source made, its row table and empty line buffers.
  void PrepareListItem(CListItem& list);
  // For every record and copy: the rows searched and sorted, totals 0, before the first.
  void SearchList(CListItem& list);
  // The callback of a list search run record by record (a search text holding
  // "//force_exhaustive"): the current list search evaluated in its list's names for the
  // record loaded there; a non-zero number keeps it.
  static bool ListSearch(CRecord& record);
  // Prints (or with draw false consumes) the list's rows that fit on this page; the rest
  // stays buffered for the next page.
  void PrintListRows(CListItem& list, const FormPrintContext& context, bool draw);
  // Whether the list still has rows to print for this record.
  static bool ListHasMoreRows(const CListItem& list);
  // Whether the list's remaining rows finish on this page, in the space its bottom inset
  // leaves: its rows laid out without ink and without accumulating, the list put back as it
  // was afterwards. True for a list that would not print here were the page not the last.
  bool TrialLayoutList(CListItem& list, std::int16_t position, const FormPrintContext& context);
  // The values of expression for rows first..last (counted from 1) of the list's rows for
  // the current record, in row order (at most 32767), into array; the list's source is let
  // go afterwards. A list without a source: the error "No context for list".
  void CollectListValues(CListItem& list, const std::string& expression, std::int32_t first, std::int32_t last,
                         CAssociativeArray& array);
  // The list item of the current section with that list name (letter case ignored); null.
  CListItem* FindListItem(const std::string& name) const;

  // The printer's state.
  CXPrinter* device = nullptr;  // set by the caller of PrintForm; not owned
  std::vector<FormItemList>* sections = nullptr;  // the layout's; not owned
  const std::vector<std::string>* fonts = nullptr;  // the layout's font names
  FormItemList* currentItems = nullptr;  // the current section's items
  std::int16_t currentSection = 0;
  std::int16_t pageNumber = 1;
  std::int16_t sectionPageNumber = 1;
  std::string copiesFunction;
  std::array<std::string, kMaxFormSections> sectionCopiesFunction;
  std::array<std::int32_t, kMaxFormSections> sectionCopiesLeft{};
  std::string nameTemplate;
  std::vector<std::string> errors;
  bool singleSheet = false;  // stop after one sheet (context-free forms, test prints)
  std::int32_t recordsDone = 0;
  std::int32_t outputKind = kFormOutputPreview;
  std::int32_t contactRoles = 0;  // statements and invoices: whose addresses a mail goes to
  bool includeBranches = false;  // statements: branch names too
  bool userCancelled = false;    // the user cancelled the run before it printed (no error to report)
  bool accumulating = false;  // list rows printed add into their columns' totals
  bool totalling = false;     // list totals are being made

 protected:
  // With a contact mask, addresses the record just loaded to the name of that code: the
  // "mailto:" marker of its addresses under the mask and the "job:" marker of the output
  // name for the spool, and e-mailed, the recipient of the record's form (none: "null").
  void AddressRecordTo(const std::string& nameCode);
  // Evaluates text in the current table; false with value holding the error.
  bool Evaluate(const std::string& text, ScriptValue& value);
  // Defines a number constant in the record table, replacing one of the same name.
  void DefineInRecordTable(const std::string& name, double number);
  void DefineGroup147(std::int16_t entry, double number);
  // The layout kind's default of a caller's option ("Print_Copy", "Omit_Zero"): held by the
  // record table for the print unless a caller's table between it and the global names holds
  // the name (that value wins). The global names' statement variables are never written.
  void DefaultInRecordTable(CIdentifier* identifier);
  // Moves the parser's collected messages into errors, each after prefix.
  void CollectParserErrors(const std::string& prefix);
  // The whole part of a copies function's value (0 for a non-number), errors collected
  // with prefix.
  std::int32_t EvaluateCopies(const std::string& function, const char* prefix);
  // Whether the item prints on this page; a condition waiting for totals marks the item
  // deferred (kind 99) and answers false.
  bool ShouldPrintItem(CFormItem& item, std::int16_t position);
  // Declares the section's field variables and evaluates those that are evaluated once.
  void SetUpSectionFields(std::int16_t section);
  void PrintItem(CFormItem& item, std::int16_t position, MCanvas& canvas);
  // Before a page of a section some of whose items depend on the page's position: whether
  // it is the section's last page (lastPage false once a list does not finish on it), and
  // the lists' print-time insets (the top one on the section's first page, the bottom one
  // on the page where the list finishes).
  void LayOutPageLists(MCanvas& canvas);
  // The context the items of the current section print with.
  FormPrintContext ItemContext(MCanvas& canvas);
  // The section's lists searched for the record; each named list marked in the item table.
  void SearchSectionLists(std::int16_t section);
  // Runs operation on every list item of the layout.
  void ForEachList(void (CFormPrinter::*operation)(CListItem&));
  // The list's record source and buffers let go at the end of the job.
  void ReleaseListItem(CListItem& list);
  // Evaluates text in table; false with value holding the error.
  bool EvaluateIn(const std::string& text, CNameTable* table, ScriptValue& value);
  // The next row of the list into its row table; false at the end of its source.
  bool LoadListRow(CListItem& list);
  // The row's column values evaluated, added into the totals while accumulating.
  void AccumulateListTotals(CListItem& list);
  // The row's column values into the columns' line buffers.
  void FormatListRow(CListItem& list, const FormPrintContext& context);
  std::int32_t SheetsDone() const;
  void FitToPage();

  Owned<CParser> mParser;
  CNameTable* mRecordTable = nullptr;  // owned from BindSelection to the end of PrintForm
  CNameTable* mItemTable = nullptr;    // owned within PrintForm
  std::uint32_t mStartTicks = 0;
};

// The base printer bound to the records of a selection: each record in turn, its fields
// named as expressions name them ("Table.Field" and "Field"). The kinds with records derive
// their printers from it.
class CSelectionFormPrinter : public CFormPrinter {
 public:
  ~CSelectionFormPrinter() override;
  void BindSelection(CSelection* selection) override;
  void EndPrinting() override;
  void NextRecord() override;
  bool MoreToPrint() override;
  void SetLayout(FormLayout& layout) override;
  // Invoices: a list's default records are the current transaction's detail lines.
  bool CreateListContext(CNameTable* parent, CListItem& list) override;
  bool PrepareListSearch(CListItem& list) override;
  void SortList(CListItem& list, CSelection& selection) override;

 protected:
  // Whether the record just loaded prints; the kinds leave out the records their rules skip
  // (unposted invoices, statements of names the options omit).
  virtual bool AcceptRecord() { return true; }
  // The list takes the default records of an invoice layout.
  bool ListsDetailLines(const CListItem& list) const;
  // Makes the record's selection the records whose field equals value and reads the first;
  // false (the record cleared) when there is none.
  static bool ReadFirstWhere(CRecord& record, std::int16_t field, std::intptr_t value);
  // Reads into name the name whose code is the transaction's NameCode (cleared without one).
  static bool ReadNameOf(CRecord& transaction, CRecord& name);
  // The link marker of the record for the preview ("trnseq:", "namecode:").
  void WriteLinkMarker(const std::string& marker);

  FourCharCode mLayoutType = 0;
  CSelection* mSelection = nullptr;  // not owned
  CRecord* mRecord = nullptr;        // owned
  std::int32_t mNextIndex = 0;       // 0-based position of the next record to load
  bool mLoaded = false;
};

// A new printer for a layout file type, not yet initialised: the base printer for 'REPT',
// the kind's own printer for the kinds with records; the kind's defaults ("Print_Copy" 0
// and "Include_Remit" 1 for 'INVC'; "Omit_Zero", "Omit_Credit" 0 and "Stmt_Date" today for
// 'STMT') hold for its print where the caller gives none (DefaultInRecordTable). Null for
// another type ("[FAIL]" "bad form file type" logged).
CFormPrinter* MakeFormPrinter(FourCharCode fileType);

// A form's output name made safe for a file name (at most 255 bytes).
std::string SafeFormTitle(const std::string& name);

// The printer being run by PrintForm; null otherwise.
CFormPrinter* CurrentFormPrinter();
