/*
 * Keeps the ledgers of an account in step with the departments of its group, and moves detail
 * lines and the account codes held by items, jobs and off-ledger records along with them. The
 * operations that convert or merge ledgers read what they need through a CStructureChange, work
 * out one SAccountPlan per account and hand the plans to RunPlans, which takes the locks for all
 * of them before it writes in one transaction. A refusal while planning goes to the program log
 * and leaves nothing written. Creating ledgers, deleting them and repointing references alone do
 * without plans. Searches replace the selections of the shared records, so results are carried as
 * slots and copied strings.
 */
#include "admin/ledger_structure.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "accounting/record_rewrite.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/change_notices.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// The department code that marks an account's currency delta ledger, as in "1200-~~DEL". Merges
// and department changes leave that ledger and its lines out.
constexpr char kDeltaDepartment[] = "~~DEL";
// Field widths less the length byte.
// Item flags a matching sales / cost-of-goods account clears.
constexpr std::uint32_t kItemSalesAccountFlag = 0x40;
constexpr std::uint32_t kItemCostAccountFlag = 0x20;

// Returns a copy, so the text stays good after the record has been read again or moved to another
// slot.
std::string Text(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  return PStrToString(record.ShortFieldText(field, text));
}

// Compares byte by byte. The casts are needed because std::toupper is undefined for negative
// values, which a plain char can hold for bytes above 127.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The account part of a code: before its first hyphen (at most 7 bytes).
std::string AccountPart(const std::string& code) {
  // Without a hyphen, find gives npos and substr returns the whole code, so "5000" and "5000-A"
  // both give "5000".
  return CutUTF8(code.substr(0, code.find('-')), LedgerTextMax::AccountCode);
}
// An empty department still leaves the hyphen: "5000" and "" give "5000-", the form a plain
// ledger's combined code has.
std::string Combined(const std::string& account, const std::string& department) {
  return CutUTF8(account + "-" + department, LedgerTextMax::Concat);
}

// Returns nothing, so that an operation returning void can log and leave in one statement.
void Refuse(const char* operation, const std::string& why) {
  LogMessage("[ERROR] %s: %s", operation, why.c_str());
}

// A text of 16 bytes or more is left out of the record, not cut: null is passed in its place and
// the other texts keep their positions.
void AddLogEntry(FourCharCode kind, const std::string& info1, const std::string* info2 = nullptr,
                 const std::string* info3 = nullptr) {
  Str255 texts[3] = {};
  StringToPStr(info1, texts[0]);
  if (info2) StringToPStr(*info2, texts[1]);
  if (info3) StringToPStr(*info3, texts[2]);
  CLog log;
  log.AddEntry(kind, texts[0][0] < 16 ? texts[0] : nullptr,
               info2 && texts[1][0] < 16 ? texts[1] : nullptr, info3 && texts[2][0] < 16 ? texts[2] : nullptr);
}

// One ledger of an account.
struct SLedgerRef {
  // The slot, not an index into a selection, because the selection it was found in is replaced by
  // the next search or lock on that record.
  std::int32_t slot;
  std::string department;
};

// A department as ledgers take it: its code and classification.
struct SDepartment {
  std::string code;
  std::string classification;
};

// The reads and writes one operation makes, with the locks it holds.
class CStructureChange {
 public:
  // Keeps the pointer without copying the text, so the name must outlive the object; the callers
  // pass literals.
  explicit CStructureChange(const char* operation) : mOperation(operation) {}

  const char* Operation() const { return mOperation; }

  // Selects the account with that code on the account record; false (refused) unless
  // exactly one.
  bool ReadAccount(const std::string& code) {
    // Checked before the search, because searches also take patterns such as the "-@" used further
    // down, and this code has to stand for one account.
    if (!IsExactCode(code)) return Fail("bad code \"" + code + "\"");
    if (SearchText(*mAccount->Selection(), kSearchNew, AccountFields::Code, code) != 1 || !mAccount->LoadAt(0))
      return Fail("account " + code + " not found");
    return true;
  }
  CRecord& Account() { return *mAccount; }
  std::string AccountCode() { return Text(*mAccount, AccountFields::Code); }

  // The departments of the group's links in link order; false (refused) when a link names
  // a department that does not exist.
  bool GroupDepartments(const std::string& group, std::vector<SDepartment>& out) {
    // An empty group succeeds with no departments, which callers take to mean an account with a
    // plain ledger. After a refusal the list may hold the departments read so far and must not be
    // used.
    out.clear();
    if (group.empty()) return true;
    OwnedRecord link = NewRecordOnSelection(kLinkTable);
    SearchText(*link->Selection(), kSearchNew, LinkFields::Group, group);
    for (std::int32_t i = 0; i < link->Selection()->Count(); ++i) {
      if (!link->LoadAt(i)) continue;
      SDepartment department;
      if (!FindDepartment(Text(*link, LinkFields::Dept), department)) return false;
      out.push_back(department);
    }
    return true;
  }
  // The department with that code; false (refused) unless exactly one.
  bool FindDepartment(const std::string& code, SDepartment& out) {
    // The conditions run in this order: the search has to select the department before LoadAt can
    // read it. out is untouched on refusal.
    if (!IsExactCode(code) || SearchText(*mDepartment->Selection(), kSearchNew, DepartmentFields::Code, code) != 1 ||
        !mDepartment->LoadAt(0))
      return Fail("department " + code + " not found");
    // The code comes from the record and not from the argument, so later writes use the stored
    // spelling.
    out = {Text(*mDepartment, DepartmentFields::Code), Text(*mDepartment, DepartmentFields::Classification)};
    return true;
  }

  // The account's ledgers, its currency delta ledger left out.
  std::vector<SLedgerRef> Ledgers(const std::string& account) {
    CSelection& selection = *mLedger->Selection();
    // The pattern covers every department as well as the plain ledger, whose department is empty;
    // the second search then takes the delta ledger back out of the same selection.
    SearchText(selection, kSearchNew, LedgerFields::Concat, account + "-@");
    SearchText(selection, kSearchRemove, LedgerFields::Department, kDeltaDepartment);
    std::vector<SLedgerRef> ledgers;
    // The slots are copied out first, since Select replaces the very selection being walked.
    for (std::int32_t slot : SelectedSlots(selection)) {
      if (!Select(*mLedger, slot)) continue;
      ledgers.push_back({slot, Text(*mLedger, LedgerFields::Department)});
    }
    return ledgers;
  }
  // The slots of the detail lines on the ledgers of the pattern (the delta ledger's aside).
  std::vector<std::int32_t> DetailLines(const std::string& pattern) {
    // Returns slots for the same reason as Ledgers: locking the lines goes through this record and
    // replaces its selection.
    CSelection& selection = *mDetail->Selection();
    SearchText(selection, kSearchNew, DetailFields::Account, pattern);
    SearchText(selection, kSearchRemove, DetailFields::Dept, kDeltaDepartment);
    return SelectedSlots(selection);
  }

  void LockLedgers(const std::vector<SLedgerRef>& ledgers) {
    for (const SLedgerRef& ledger : ledgers) LockSlot(*mLedger, ledger.slot);
  }
  void LockDetails(const std::vector<std::int32_t>& slots) {
    for (std::int32_t slot : slots) LockSlot(*mDetail, slot);
  }
  void LockAccount() { locks.Lock(kAccountTable, mAccount->Selection()->CurrentSequenceNumber()); }

  // ---- Writes (under the locks taken) ----

  void MakeLedger(const SDepartment* department) {
    ::MakeLedger(static_cast<CLedger&>(*mLedger), *mAccount, department ? &DepartmentRecord(*department) : nullptr);
  }
  // The account's currency delta ledger.
  void MakeDeltaLedger() {
    // Needs the account read beforehand through ReadAccount. Unlike MakeLedger it sets neither
    // type nor system type, which stay as Clear leaves them.
    mLedger->Clear();
    SetTextField(*mLedger, LedgerFields::AccountCode, CutUTF8(AccountCode(), LedgerTextMax::AccountCode));
    SetTextField(*mLedger, LedgerFields::Department, kDeltaDepartment);
    SetTextField(*mLedger, LedgerFields::Category, Text(*mAccount, AccountFields::Category));
    static_cast<CLedger&>(*mLedger).BuildAccountDeptCode();
    mLedger->Write();
  }
  // The ledger at slot gets the department (none: a plain ledger), balances kept.
  void SetLedgerDepartment(std::int32_t slot, const SDepartment* department) {
    MergeLedgers(slot, {}, department);
  }
  // Adds the other ledgers into the target, gives it the department and deletes them.
  void MergeLedgers(std::int32_t target, const std::vector<std::int32_t>& others, const SDepartment* department) {
    // The amounts are added and the target is written before any other ledger is deleted. In the
    // reverse order the balances to be added would already be gone.
    auto& ledger = static_cast<CLedger&>(*mLedger);
    // A second ledger record is needed, because the target stays loaded in the shared one while
    // the others are read.
    OwnedRecord otherRecord = NewRecordOnSelection(kLedgerTable);
    auto& other = static_cast<CLedger&>(*otherRecord);
    // An unreadable target ends the merge here, before the deletions, so the other ledgers keep
    // their balances.
    if (!Select(ledger, target)) return;
    ledger.ReadLocked();
    for (std::int32_t slot : others)
      if (Select(other, slot)) ledger.Accumulate(other);
    SetTextField(ledger, LedgerFields::Department,
                 department ? CutUTF8(department->code, LedgerTextMax::Department) : "");
    SetTextField(ledger, LedgerFields::Classification,
                 department ? CutUTF8(department->classification, LedgerTextMax::Classification) : "");
    // Follows the change of department, because the combined code is built from the account and
    // department codes.
    ledger.BuildAccountDeptCode();
    ledger.WriteUnlockAndEnd();
    for (std::int32_t slot : others) {
      // Selected again, since this record's selection holds one slot at a time and was left on the
      // last ledger added.
      if (!Select(other, slot)) continue;
      other.Selection()->DeleteRecord();
    }
  }
  // An empty department turns the lines into lines of the plain ledger. The code is converted
  // once, outside the callback that runs for each line.
  void MoveDetails(const std::vector<std::int32_t>& slots, const std::string& department) {
    Str255 code;
    StringToPStr(department, code);
    RewriteSlots(*mDetail, slots, [&](CRecord& line) { static_cast<CDetail&>(line).SetDepartment(code); });
  }
  void ClearAccountGroup() {
    // Acts on whichever account is selected at the moment, so ReadAccount must have run for the
    // right one; ApplyPlan does this first.
    RewriteSlots(*mAccount, {std::int32_t(mAccount->Selection()->CurrentSlot())},
                 [](CRecord& account) { SetTextField(account, AccountFields::Group, ""); });
  }

  // Lasts as long as this object, so the locks outlive the transaction that RunPlans opens and
  // closes. It is public because CollectReferences adds its own locks to it.
  StRecordLocks locks;

 private:
  bool Fail(const std::string& why) {
    Refuse(mOperation, why);
    return false;
  }
  // Makes the slot the record's whole selection and reads it; false when the read fails. Whatever
  // was selected before is lost.
  static bool Select(CRecord& record, std::int32_t slot) {
    record.Selection()->Clear();
    record.Selection()->AddRecordBySlot(slot);
    return record.ReadCurrent() == noErr;
  }
  // Replaces the selection like Select, but does not read the record: the lock goes by table and
  // sequence number, which the selection supplies for the slot.
  void LockSlot(CRecord& record, std::int32_t slot) {
    record.Selection()->Clear();
    record.Selection()->AddRecordBySlot(slot);
    locks.Lock(record.TableNumber(), record.Selection()->CurrentSequenceNumber());
  }
  // Searches again because an SDepartment holds copied texts, while MakeLedger takes the record
  // itself. Relies on the department having been found through FindDepartment earlier.
  CRecord& DepartmentRecord(const SDepartment& department) {
    SearchText(*mDepartment->Selection(), kSearchNew, DepartmentFields::Code, department.code);
    mDepartment->LoadAt(0);
    return *mDepartment;
  }

  const char* mOperation;
  // One record per table, each with its own selection, so that a search for ledgers does not move
  // the account or the department in use.
  OwnedRecord mAccount = NewRecordOnSelection(kAccountTable);
  OwnedRecord mDepartment = NewRecordOnSelection(kDepartmentTable);
  OwnedRecord mLedger = NewRecordOnSelection(kLedgerTable);
  OwnedRecord mDetail = NewRecordOnSelection(kDetailTable);
};

// ---- References to an account in items, jobs and off-ledger records ----

// Whether a reference field names code: equal to it, or, for a bare account code, that
// account with any department (letter case ignored).
bool NamesCode(const std::string& field, const std::string& code) {
  // With code "5000", the fields "5000" and "5000-A" match and "50001" does not, as its next byte
  // is no hyphen. With code "5000-A" only that same code matches, whatever its letter case.
  if (EqualsNoCase(field, code)) return true;
  if (code.find('-') != std::string::npos) return false;
  // The size test comes first and keeps the index after it inside the string.
  return field.size() > code.size() && field[code.size()] == '-' && EqualsNoCase(field.substr(0, code.size()), code);
}

struct SReferenceTable {
  std::int16_t table;
  std::vector<std::int16_t> fields;
};
// The order of the rows counts: CollectReferences adds one entry per row, and RewriteReferences
// pairs entry and row by index.
const SReferenceTable kReferenceTables[] = {
    {kProductTable, {ProductFields::SalesAcct, ProductFields::StockAcct, ProductFields::COGAcct}},
    {kJobTable, {JobFields::WIPAccount}},
    {kOffLedgerTable, {OffLedgerFields::LinkedAccountU, OffLedgerFields::LinkedAccountR}},
};

// The records of one table that name a code, selected on a record of their own.
struct SReferences {
  // Kept together with its slots, so that each table is rewritten through the record it was
  // searched on.
  OwnedRecord record;
  std::vector<std::int32_t> slots;
};

// The references to code, locked.
std::vector<SReferences> CollectReferences(const std::string& code, StRecordLocks& locks) {
  std::vector<SReferences> found;
  const bool bare = code.find('-') == std::string::npos;
  for (const SReferenceTable& table : kReferenceTables) {
    SReferences references{NewRecordOnSelection(table.table), {}};
    CSelection& selection = *references.record->Selection();
    // Starts from an empty selection, because the searches below add to it, one field after
    // another.
    selection.Clear();
    for (std::int16_t field : table.fields) {
      SearchText(selection, kSearchAdd, field, code);
      if (bare) SearchText(selection, kSearchAdd, field, code + "-@");
    }
    locks.LockAll(selection);
    references.slots = SelectedSlots(selection);
    // Added even when nothing was found, which keeps the entries aligned with the table rows.
    found.push_back(std::move(references));
  }
  return found;
}

// The item's account field with the account of code and the department (none: bare).
std::string ItemAccount(const std::string& field, const std::optional<std::string>& department) {
  // Keeps the account as the item spells it: "5000-A" becomes "5000-B" for department B and "5000"
  // for none.
  return department ? Combined(AccountPart(field), *department) : AccountPart(field);
}

// The references must come from CollectReferences for the same code, which has also locked them.
void RewriteReferences(std::vector<SReferences>& references, const std::string& code,
                       const std::optional<std::string>& department) {
  const std::string account = AccountPart(code);
  const std::string repointed = department ? Combined(account, *department) : account;
  for (std::size_t t = 0; t < references.size(); ++t) {
    const SReferenceTable& table = kReferenceTables[t];
    RewriteSlots(*references[t].record, references[t].slots, [&](CRecord& record) {
      // Read once, changed by each matching field and written back once after the loop. For the
      // other tables the value is a dummy that is not stored.
      std::uint32_t flags = table.table == kProductTable ? RawField32(record, ProductFields::Flags) : 0;
      for (std::int16_t field : table.fields) {
        const std::string text = Text(record, field);
        // A record was selected because at least one of its fields named the code; its other
        // fields may name other accounts and must stay as they are.
        if (!NamesCode(text, code)) continue;
        SetTextField(record, field, table.table == kProductTable ? ItemAccount(text, department) : repointed);
        if (field == ProductFields::SalesAcct) flags &= ~kItemSalesAccountFlag;
        if (field == ProductFields::COGAcct) flags &= ~kItemCostAccountFlag;
      }
      if (table.table == kProductTable) SetField32(record, ProductFields::Flags, flags);
    });
  }
}

void AnnounceReferenceTables() { NotifyTablesChanged({kJobTable, kOffLedgerTable, kProductTable}); }

// Null gives an empty optional, which the rewriting takes as a bare account code without a hyphen.
std::optional<std::string> DepartmentOf(const SDepartment* department) {
  return department ? std::optional<std::string>(department->code) : std::nullopt;
}

// The pointer leads into the vector passed in, so it is good only while that vector lives and is
// not resized. Departmentalise also compares its address with the elements.
const SDepartment* FindIn(const std::vector<SDepartment>& departments, const std::string& code) {
  for (const SDepartment& department : departments)
    if (EqualsNoCase(department.code, code)) return &department;
  return nullptr;
}

// An empty department finds the plain ledger. The result points into the vector, as with FindIn.
const SLedgerRef* LedgerOf(const std::vector<SLedgerRef>& ledgers, const std::string& department) {
  for (const SLedgerRef& ledger : ledgers)
    if (EqualsNoCase(ledger.department, department)) return &ledger;
  return nullptr;
}

// One account's change of structure, planned before anything is written.
struct SAccountPlan {
  std::string code;
  std::int32_t accountSlot = 0;
  // The ledger that takes the others in and the department it gets (null: none).
  std::optional<std::int32_t> target;
  // Slots of the ledgers whose balances go into the target and which are then deleted.
  std::vector<std::int32_t> merged;
  std::optional<SDepartment> targetDepartment;
  // Empty ledgers to make; lines moved to the target's department; references repointed
  // (the code they name, one per merged ledger or the account itself).
  std::vector<SDepartment> made;
  std::vector<std::int32_t> details;
  std::vector<std::string> repointed;
  bool clearGroup = false;
};

// Locks what the plan touches; references are collected (and locked) per repointed code.
void LockPlan(CStructureChange& change, const SAccountPlan& plan, std::vector<std::vector<SReferences>>& references) {
  // Just the slot counts for locking, so the department is left empty.
  if (plan.target) change.LockLedgers({{*plan.target, ""}});
  for (std::int32_t slot : plan.merged) change.LockLedgers({{slot, ""}});
  change.LockDetails(plan.details);
  // Locks the account selected at this moment; RunPlans reads the plan's account right before the
  // call.
  if (plan.clearGroup) change.locks.Lock(kAccountTable, change.Account().Selection()->CurrentSequenceNumber());
  // Collected in the order of the plan's codes, since ApplyPlan matches references to codes by
  // index.
  for (const std::string& code : plan.repointed) references.push_back(CollectReferences(code, change.locks));
}

void ApplyPlan(CStructureChange& change, const SAccountPlan& plan, std::vector<std::vector<SReferences>>& references) {
  // Read again because locking went through all the plans and left the record on the last account.
  if (!change.ReadAccount(plan.code)) return;
  const SDepartment* targetDepartment = plan.targetDepartment ? &*plan.targetDepartment : nullptr;
  if (plan.target) change.MergeLedgers(*plan.target, plan.merged, targetDepartment);
  for (const SDepartment& department : plan.made) change.MakeLedger(&department);
  // Without a target department this is empty, and the lines lose their department just as the
  // target ledger does.
  const std::string department = plan.targetDepartment ? plan.targetDepartment->code : "";
  change.MoveDetails(plan.details, department);
  if (plan.clearGroup) change.ClearAccountGroup();
  for (std::size_t i = 0; i < plan.repointed.size(); ++i)
    RewriteReferences(references[i], plan.repointed[i], DepartmentOf(targetDepartment));
  if (!plan.repointed.empty()) AnnounceReferenceTables();
}

// The plan that merges all of the account's ledgers into one plain ledger.
SAccountPlan MergeToPlain(CStructureChange& change, const std::string& code, const std::vector<SLedgerRef>& ledgers) {
  // Needs at least one ledger, since front() on an empty vector is undefined; both callers refuse
  // that case first. The first ledger stays as the target, so of three ledgers two are merged into
  // it. No target department is set, which makes it plain.
  SAccountPlan plan;
  plan.code = code;
  plan.target = ledgers.front().slot;
  for (std::size_t i = 1; i < ledgers.size(); ++i) plan.merged.push_back(ledgers[i].slot);
  plan.details = change.DetailLines(code + "-@");
  // The bare code also catches references that carry a department, so "5000-A" and "5000-B" both
  // end as "5000".
  plan.repointed = {code};
  return plan;
}

// The plan that gives an account the departments of its group: its plain ledger becomes
// D's, ledgers are made for the departments without one; false (refused) unless the
// account has exactly one plain ledger, no ledger of D and none of a department outside
// the group.
bool Departmentalise(CStructureChange& change, const std::string& code, const std::vector<SLedgerRef>& ledgers,
                     const std::vector<SDepartment>& departments, const SDepartment* d, SAccountPlan& plan) {
  // The department is looked up by the caller and is null when the group does not have it. The
  // plain ledger's balances would then have nowhere to go.
  if (!d) {
    Refuse(change.Operation(), "the department taking over is not in the group");
    return false;
  }
  const auto plain = std::count_if(ledgers.begin(), ledgers.end(), [](const SLedgerRef& l) { return l.department.empty(); });
  const bool foreign = std::any_of(ledgers.begin(), ledgers.end(), [&](const SLedgerRef& l) {
    return !l.department.empty() && !FindIn(departments, l.department);
  });
  // With groups A, B and C, B taking over and one plain ledger, the plan turns that ledger into
  // B's with its balances and makes empty ones for A and C.
  if (plain != 1 || foreign || LedgerOf(ledgers, d->code)) {
    Refuse(change.Operation(), "account " + code + " has no single plain ledger to convert");
    return false;
  }
  plan.code = code;
  plan.target = LedgerOf(ledgers, "")->slot;
  plan.targetDepartment = *d;
  // Compares addresses, so d must point into this same vector; a copy of the department would not
  // be recognised and would get a second ledger.
  for (const SDepartment& department : departments)
    if (&department != d && !LedgerOf(ledgers, department.code)) plan.made.push_back(department);
  plan.details = change.DetailLines(code + "-@");
  plan.repointed = {code};
  return true;
}

// Runs the plans as one change: locks, then the writes in one database transaction.
void RunPlans(CStructureChange& change, const std::vector<SAccountPlan>& plans) {
  // Indexed by plan, then by repointed code, then by reference table.
  std::vector<std::vector<std::vector<SReferences>>> references(plans.size());
  for (std::size_t i = 0; i < plans.size(); ++i) {
    // An account that cannot be read ends the run before the transaction is opened, with nothing
    // written for any plan.
    if (!change.ReadAccount(plans[i].code)) return;
    LockPlan(change, plans[i], references[i]);
  }
  // Opened after the locks of every plan are held, so the writes do not begin with part of the
  // records still to be locked.
  StSessionTransaction transaction(kTransSpecialOperation);
  for (std::size_t i = 0; i < plans.size(); ++i) ApplyPlan(change, plans[i], references[i]);
}

// The codes of the accounts of a group.
std::vector<std::string> GroupAccounts(const std::string& group) {
  std::vector<std::string> codes;
  // Uses an account record of its own, leaving the selection of the operation's account record
  // alone.
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  SearchText(*account->Selection(), kSearchNew, AccountFields::Group, group);
  for (std::int32_t i = 0; i < account->Selection()->Count(); ++i)
    if (account->LoadAt(i)) codes.push_back(Text(*account, AccountFields::Code));
  return codes;
}

std::string Either(const std::string& first, const std::string& second) { return first.empty() ? second : first; }

}  // namespace

// The account, and the department if given, must already be loaded. Without a department, that
// field and the classification stay as Clear leaves them.
void MakeLedger(CLedger& ledger, CRecord& account, CRecord* department) {
  ledger.Clear();
  SetTextField(ledger, LedgerFields::AccountCode,
               CutUTF8(Text(account, AccountFields::Code), LedgerTextMax::AccountCode));
  if (department) {
    SetTextField(ledger, LedgerFields::Department,
                 CutUTF8(Text(*department, DepartmentFields::Code), LedgerTextMax::Department));
    SetTextField(ledger, LedgerFields::Classification,
                 CutUTF8(Text(*department, DepartmentFields::Classification), LedgerTextMax::Classification));
  }
  // Has to follow the account and department codes it is built from.
  ledger.BuildAccountDeptCode();
  SetTextField(ledger, LedgerFields::Category,
               CutUTF8(Text(account, AccountFields::Category), LedgerTextMax::Category));
  // The type is taken over unchanged; the integrity check reports a ledger whose type does not
  // match.
  SetField16(ledger, LedgerFields::Type, RawField16(account, AccountFields::Type));
  SetField16(ledger, LedgerFields::System, RawField16(account, AccountFields::System));
  ledger.Write();
}

// Makes just the ledgers that are missing, so a second call for the same account adds none. The
// new code is preferred and the old one used when it is empty.
void CreateAccountLedgers(const std::string& oldCode, const std::string& newCode) {
  CStructureChange change("CreateAccountLedgers");
  if (!change.ReadAccount(Either(newCode, oldCode))) return;
  const std::string code = change.AccountCode();
  std::vector<SDepartment> departments;
  if (!change.GroupDepartments(Text(change.Account(), AccountFields::Group), departments)) return;
  const std::vector<SLedgerRef> ledgers = change.Ledgers(code);
  {
    StSessionTransaction transaction(kTransSpecialOperation);
    // Read once more inside the transaction, because the ledgers made below take their fields from
    // this record.
    if (!change.ReadAccount(code)) return;
    if (departments.empty() && !LedgerOf(ledgers, "")) change.MakeLedger(nullptr);
    for (const SDepartment& department : departments)
      if (!LedgerOf(ledgers, department.code)) change.MakeLedger(&department);
    if (!Text(change.Account(), AccountFields::Currency).empty()) {
      OwnedRecord delta = NewRecordOnSelection(kLedgerTable);
      // Searched for directly, since the list from Ledgers leaves the delta ledger out. Only an
      // account with a currency gets one.
      if (SearchText(*delta->Selection(), kSearchNew, LedgerFields::Concat, code + "-" + kDeltaDepartment) == 0)
        change.MakeDeltaLedger();
    }
  }
  // Reached after the inner block has closed the transaction, so the log entry and the notices
  // follow the writes.
  AddLogEntry(MakeFourCharCode("NACC"), code);
  NotifyTablesChanged({kAccountTable, kLedgerTable});
}

void DeleteAccountLedgers(const std::string& oldCode, const std::string& newCode) {
  // The old code comes first here, the reverse of creation. The account itself is not read, so it
  // need not exist any more.
  const std::string code = Either(oldCode, newCode);
  if (!IsExactCode(code)) {
    Refuse("DeleteAccountLedgers", "bad code \"" + code + "\"");
    return;
  }
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  CSelection& ledgers = *ledger->Selection();
  // Searches on its own and not through Ledgers, so that the currency delta ledger is deleted
  // along with the others.
  SearchText(ledgers, kSearchNew, LedgerFields::Concat, code + "-@");
  {
    // Declared before the transaction and therefore destroyed after it: the locks are still held
    // when the transaction ends.
    StRecordLocks locks;
    locks.LockAll(ledgers);
    StSessionTransaction transaction(kTransSpecialOperation);
    ledgers.DeleteSelection();
  }
  AddLogEntry(MakeFourCharCode("DACC"), code);
  NotifyTablesChanged({kAccountTable, kLedgerTable});
}

// The account's group decides the direction. With a group, its plain ledger is split by department
// and newCode names the department that takes the balances; without one, its ledgers are merged
// into a plain one.
void ChangeAcct(const std::string& oldCode, const std::string& newCode) {
  CStructureChange change("ChangeAcct");
  if (!change.ReadAccount(oldCode)) return;
  const std::string code = change.AccountCode();
  const std::string group = Text(change.Account(), AccountFields::Group);
  const std::vector<SLedgerRef> ledgers = change.Ledgers(code);
  SAccountPlan plan;
  if (!group.empty()) {
    std::vector<SDepartment> departments;
    if (!change.GroupDepartments(group, departments)) return;
    // A group without departments changes no ledger, but the assignment is still logged below.
    if (!departments.empty()) {
      if (!Departmentalise(change, code, ledgers, departments, FindIn(departments, newCode), plan)) return;
      RunPlans(change, {plan});
    }
    AddLogEntry(MakeFourCharCode("ASST"), code, &group, &newCode);
  } else {
    if (ledgers.empty()) return Refuse("ChangeAcct", "account " + code + " has no ledger");
    RunPlans(change, {MergeToPlain(change, code, ledgers)});
    AddLogEntry(MakeFourCharCode("DSST"), code);
  }
  NotifyTablesChanged({kLedgerTable});
}

// Here oldCode is the group and newCode the department that takes over from those that left. The
// plans for all accounts are complete before anything is written, so a refusal for one account
// leaves the whole group unchanged.
void ChangeSet(const std::string& oldCode, const std::string& newCode) {
  CStructureChange change("ChangeSet");
  const std::string& group = oldCode;
  if (!IsExactCode(group)) return Refuse("ChangeSet", "bad group \"" + group + "\"");
  std::vector<SDepartment> departments;
  if (!change.GroupDepartments(group, departments)) return;
  const SDepartment* d = FindIn(departments, newCode);
  std::vector<SAccountPlan> plans;
  for (const std::string& code : GroupAccounts(group)) {
    const std::vector<SLedgerRef> ledgers = change.Ledgers(code);
    if (ledgers.empty()) return Refuse("ChangeSet", "account " + code + " has no ledger");
    SAccountPlan plan;
    if (departments.empty()) {
      plan = MergeToPlain(change, code, ledgers);
      // A group with no departments left is dissolved: its accounts go back to one plain ledger
      // and drop the group code.
      plan.clearGroup = true;
    } else if (ledgers.size() == 1 && ledgers.front().department.empty()) {
      if (!Departmentalise(change, code, ledgers, departments, d, plan)) return;
    } else {
      // The account already has department ledgers. If it has A, B and C, the group is now A and
      // B, and B takes over, then C's ledger is added into B's and deleted, its lines move to B
      // and no ledger is made.
      plan.code = code;
      for (const SDepartment& department : departments)
        if (!LedgerOf(ledgers, department.code)) plan.made.push_back(department);
      std::vector<const SLedgerRef*> departed;
      for (const SLedgerRef& ledger : ledgers)
        if (!FindIn(departments, ledger.department)) departed.push_back(&ledger);
      if (!departed.empty()) {
        // Needed only when some department left, so newCode may be empty or unknown if departments
        // were merely added.
        const SLedgerRef* target = d ? LedgerOf(ledgers, d->code) : nullptr;
        if (!target) return Refuse("ChangeSet", "account " + code + " has no ledger of the department taking over");
        plan.target = target->slot;
        plan.targetDepartment = *d;
        for (const SLedgerRef* ledger : departed) {
          plan.merged.push_back(ledger->slot);
          // The full code with its department, so that references to the departments that stay are
          // not repointed.
          const std::string combined = code + "-" + ledger->department;
          const std::vector<std::int32_t> lines = change.DetailLines(combined);
          plan.details.insert(plan.details.end(), lines.begin(), lines.end());
          plan.repointed.push_back(combined);
        }
      }
    }
    plans.push_back(std::move(plan));
  }
  RunPlans(change, plans);
}

// Expects the link between group and department to exist already: the groups are found through the
// department's links, and the department is then looked up among each group's own.
void AddDepartmentLedgers(const std::string& oldCode, const std::string& newCode) {
  CStructureChange change("AddDepartmentLedgers");
  SDepartment x;
  if (!change.FindDepartment(Either(newCode, oldCode), x)) return;
  OwnedRecord link = NewRecordOnSelection(kLinkTable);
  SearchText(*link->Selection(), kSearchNew, LinkFields::Dept, x.code);
  std::vector<std::string> groups;
  for (std::int32_t i = 0; i < link->Selection()->Count(); ++i)
    if (link->LoadAt(i)) groups.push_back(Text(*link, LinkFields::Group));
  std::vector<SAccountPlan> plans;
  for (const std::string& group : groups) {
    std::vector<SDepartment> departments;
    if (!change.GroupDepartments(group, departments)) return;
    const SDepartment* joined = FindIn(departments, x.code);
    for (const std::string& code : GroupAccounts(group)) {
      const std::vector<SLedgerRef> ledgers = change.Ledgers(code);
      SAccountPlan plan;
      // The first department of a group takes over the plain ledger with its balances. If the
      // group already had others, the account just gets an empty ledger for the new one, unless it
      // has one.
      if (departments.size() == 1 && ledgers.size() == 1 && ledgers.front().department.empty()) {
        if (!Departmentalise(change, code, ledgers, departments, joined, plan)) return;
      } else if (departments.size() > 1 && !LedgerOf(ledgers, x.code)) {
        plan.code = code;
        plan.made.push_back(*joined);
      } else {
        continue;
      }
      plans.push_back(std::move(plan));
    }
  }
  RunPlans(change, plans);
}

// Changes neither ledgers nor detail lines. An empty department gives the bare account code, not a
// code ending in a hyphen.
void RepointAccountReferences(const std::string& code, const std::string& department) {
  if (!IsExactCode(code)) return Refuse("RepointAccountReferences", "bad code \"" + code + "\"");
  StRecordLocks locks;
  std::vector<SReferences> references = CollectReferences(code, locks);
  {
    StSessionTransaction transaction(kTransSpecialOperation);
    RewriteReferences(references, code, department.empty() ? std::nullopt : std::optional<std::string>(department));
  }
  AnnounceReferenceTables();
}
