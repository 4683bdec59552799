/*
 * Folds one account into another by first gathering the changes to ledgers, detail lines, items,
 * jobs and other references, then writing them together. MergeAccounts turns away unusable codes
 * and hands the rest to a CAccountMerge, whose Run reads the facts of both accounts, derives two
 * flags from them and lets the Queue methods add edits to the shared mRewrite. The edits are
 * lambdas that run during Commit and use the object's members again at that point. The facts must
 * therefore be read before queueing starts, and the object has to live until Commit returns.
 */
#include "admin/account_merge.h"

#include <cstdint>
#include <vector>

#include "accounting/account_types.h"
#include "accounting/detail_lines.h"
#include "admin/code_references.h"
#include "admin/code_renames.h"
#include "accounting/record_rewrite.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/change_notices.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/job.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr std::uint16_t kSystemLineFlag = 0x8000;  // Detail.Flags: the transaction's system line
constexpr std::uint32_t kContraKeptFlag = 0x2;     // Account.Flags of a bank account
constexpr std::uint32_t kSalesAccountFlag = 0x40;  // Product.Flags
constexpr std::uint32_t kCostAccountFlag = 0x20;   // Product.Flags

// A broken invariant of the caller: "[FAIL]" with the operation's name, before any write.
[[noreturn]] void MergeFail(int line) { FailAt("", "MergeAccounts", line); }

// One merge: the codes and the facts fixed at its start.
class CAccountMerge {
 public:
  CAccountMerge(const std::string& source, const std::string& destination)
      : mSource(source),
        mDestination(destination),
        mPattern(source + "-@"),
        mLedgers(NewRecordOnSelection(kLedgerTable)),
        mTransactions(NewRecordOnSelection(kTransactionTable)) {
    // "4600-SALES" gives mAccount 4600 and mDepartment SALES, while "4600" leaves mDepartment
    // empty. An empty mDepartment is what later lets a split destination be filled department by
    // department.
    const SAccountDeptParts parts = SplitAccountDeptCode(destination);
    mAccount = parts.account;
    mDepartment = parts.department;
  }

  void Run() {
    // Must come first: the facts read next, and the decisions drawn from them, presume exactly one
    // destination account.
    if (CountAccounts(mAccount) != 1) MergeFail(__LINE__);
    mTo = ReadAccountFacts(mAccount);
    mFrom = ReadAccountFacts(mSource);
    // Contras stay put only if the destination is a bank account with the flag and the source,
    // when it is a bank account too, has it as well. With source flags 0 and destination flags 2
    // this is false, so the contras move.
    mContraKept = mTo.Is("BK") && (mTo.flags & kContraKeptFlag) && (!mFrom.Is("BK") || (mFrom.flags & kContraKeptFlag));
    // Decides whether a moved line keeps its own department. Merging grouped 4500 into split 4600
    // turns 4500-SHOP into 4600-SHOP; naming 4600-SALES fills mDepartment, so the line becomes
    // 4600-SALES. For a BK, AR or AP destination the line's department is kept in either case.
    mKeepDepartments =
        (mFrom.grouped && mTo.split && mDepartment.empty()) || mTo.Is("BK") || mTo.Is("AR") || mTo.Is("AP");
    QueueLedgers();
    QueueBySystem();
    QueueDetailLines();
    QueueItems();
    QueueJobsAndCurrencies();
    RewriteSplitAccounts(mRewrite, mSource, mDestination, mFrom.split);
    // A department in the category's code survives unless the destination names one: 4500-SHOP
    // becomes 4600-SHOP for destination 4600, but 4600-SALES for destination 4600-SALES. Unlike
    // Repointed, this does not ask whether the accounts are split.
    QueueEachField(mRewrite, kAssetCatTable, kAssetCategoryFields, [this](const std::string& text) {
      if (!OfAccountOrBare(text, mSource)) return text;
      const std::string department = SplitAccountDeptCode(text).department;
      return department.empty() || mDestination.find('-') != std::string::npos ? mDestination
                                                                               : mDestination + "-" + department;
    });
    QueueLogEntry(mRewrite, MakeFourCharCode("MACC"), mSource, mDestination);
    // Last: the tax table is saved whole and cannot be put back.
    if (mTo.Is("GP") || mTo.Is("GR")) mRewrite.AddFinal([this] { RenameTaxAccount(mSource, mDestination); });
    mRewrite.Commit();
    NotifyTablesChanged({kAccountTable, kLedgerTable, kDetailTable});
  }

 private:
  // The one ledger with that Concat; none or several is a broken invariant.
  std::int32_t DestinationLedger(const std::string& concat) {
    // Called while edits are still being queued, so a missing or duplicated ledger stops the merge
    // ahead of Commit.
    const std::vector<std::int32_t> slots =
        FindSlots(kLedgerTable, LedgerFields::Concat, concat, FieldEquals(LedgerFields::Concat, concat));
    if (slots.size() != 1) MergeFail(__LINE__);
    return slots.front();
  }

  // Each source ledger is added into the destination's ledger of its own department
  // (department by department, or the plain and currency delta ledgers of an account that is
  // not grouped), or all into the destination as given.
  void QueueLedgers() {
    const std::vector<std::int32_t> sources =
        FindSlots(kLedgerTable, LedgerFields::Concat, mPattern, FieldOfAccount(LedgerFields::Concat, mSource));
    // A grouped source is spread over departments only if the destination is split and names none.
    // A source that is not grouped is matched ledger by ledger once it has two or more; a single
    // ledger goes to the destination as given.
    const bool byDepartment = mFrom.grouped ? mDepartment.empty() && mTo.split : sources.size() >= 2;
    // A ledger's Concat carries the hyphen even without a department, so "4000" has to be looked
    // up as "4000-".
    const std::string whole = mDestination.find('-') == std::string::npos ? mDestination + "-" : mDestination;
    CSelection& selection = *mLedgers->Selection();
    for (std::int32_t source : sources) {
      selection.Clear();
      selection.AddRecordBySlot(source);
      if (mLedgers->ReadCurrent() != noErr) MergeFail(__LINE__);
      const std::string target =
          byDepartment ? mAccount + "-" + FieldString(*mLedgers, LedgerFields::Department) : whole;
      // Several sources may share one target: with destination 4600-SALES, both 4500-SALES and
      // 4500-SHOP queue an edit on that ledger, and their amounts add up.
      mRewrite.Add(
          kLedgerTable, DestinationLedger(target),
          [this, source](CRecord& ledger) {
            // mLedgers is shared by all these edits and was left on the last ledger read while
            // queueing, so each edit must load its own source again before accumulating. A failure
            // here happens during the commit and is thrown, unlike the MergeFail used while
            // gathering.
            mLedgers->Selection()->Clear();
            mLedgers->Selection()->AddRecordBySlot(source);
            if (const auto failed = mLedgers->ReadCurrent(); failed != noErr)
              throw Exception(failed, "a source ledger could not be read");
            static_cast<CLedger&>(ledger).Accumulate(static_cast<CLedger&>(*mLedgers));
          },
          true);
    }
  }

  void QueueField(std::int16_t table, std::int16_t field) {
    for (std::int32_t slot : FindSlots(table, field, mSource, FieldEquals(field, mSource)))
      mRewrite.Add(table, slot, [this, field](CRecord& record) { PutCode(record, field, mDestination); });
  }

  // The destination's System alone picks the extra tables; the source's is not consulted.
  // QueueField compares the whole field with the bare source code.
  void QueueBySystem() {
    if (mTo.Is("PL")) QueueField(kAccountTable, AccountFields::PandL);
    if (mTo.Is("AR")) QueueField(kNameTable, NameFields::RecAccount);
    if (mTo.Is("AP")) QueueField(kNameTable, NameFields::PayAccount);
    if (mTo.Is("BK")) QueueField(kBankRecsTable, BankRecsFields::Account);
  }

  void QueueDetailLines() {
    // Contras follow the account only for control-type destinations, and not when mContraKept says
    // they stay.
    const bool moveContra = !mContraKept && (mTo.Is("BK") || mTo.Is("AR") || mTo.Is("AP"));
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    for (std::int32_t slot :
         FindSlots(kDetailTable, DetailFields::Account, mPattern, FieldOfAccount(DetailFields::Account, mSource))) {
      mRewrite.Add(kDetailTable, slot, [this](CRecord& record) { MoveLine(static_cast<CDetail&>(record)); });
      if (!moveContra) continue;
      line->Selection()->Clear();
      line->Selection()->AddRecordBySlot(slot);
      // Every line found is already queued to move; from here on only system lines matter, since
      // they lead to the transaction whose contra is changed. An unreadable line is passed over.
      if (line->ReadCurrent() != noErr || !(RawField16(*line, DetailFields::Flags) & kSystemLineFlag)) continue;
      const std::uint32_t parent = RawField32(*line, DetailFields::ParentSeq);
      CSelection& owner = *mTransactions->Selection();
      // The contra is changed only when the parent number finds exactly one transaction; otherwise
      // it is left alone and the loop goes on.
      if (owner.Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent)) != noErr ||
          owner.Count() != 1) {
        continue;
      }
      owner.GoToFirst();
      mRewrite.Add(kTransactionTable, std::int32_t(owner.CurrentSlot()),
                   [this](CRecord& record) { PutCode(record, TransactionFields::Contra, mDestination); });
    }
  }

  // The old department has to be read before SetAccountCode replaces the code, then put back
  // afterwards. For 1000-SHOP moving to 1010, SHOP is saved, the new code is cut after its hyphen
  // to "1010-", and SHOP is appended to give 1010-SHOP. Dept is written as well so that it agrees
  // with the account text.
  void MoveLine(CDetail& line) {
    std::string department;
    if (mKeepDepartments) {
      const std::string account = FieldString(line, DetailFields::Account);
      const std::size_t hyphen = account.find('-');
      if (hyphen == std::string::npos) {
        // The line still moves; it just ends up with an empty department.
        LogMessage("[ERROR] bad detail.acc: %s", account.c_str());
      } else {
        department = account.substr(hyphen + 1);
      }
    }
    Str255 code;
    StringToPStr(mDestination, code);
    line.SetAccountCode(code);
    if (!mKeepDepartments) return;
    const std::string account = FieldString(line, DetailFields::Account);
    PutCode(line, DetailFields::Account, account.substr(0, account.find('-') + 1) + department);
    PutCode(line, DetailFields::Dept, department);
  }

  // The destination for a reference that held the source: its department part kept when
  // both accounts are split and the destination names no department.
  std::string Repointed(const std::string& department) const {
    // With both accounts split, SHOP and destination 4600 give 4600-SHOP. If any condition fails,
    // for example with destination 4600-SALES, the destination is used unchanged.
    return !department.empty() && mFrom.split && mTo.split && mDepartment.empty() ? mDestination + "-" + department
                                                                                  : mDestination;
  }

  void QueueItems() {
    static const std::int16_t kFields[] = {ProductFields::SalesAcct, ProductFields::StockAcct, ProductFields::COGAcct};
    // Compares just the account part, ignoring case, so a field holding 4500-SHOP counts as a
    // reference to 4500.
    const auto held = [this](CRecord& item, std::int16_t field) {
      const std::string text = FieldString(item, field);
      return !text.empty() && SameCaseless(SplitAccountDeptCode(text).account, mSource);
    };
    for (std::int32_t slot : FilterSlots(kProductTable, [held](CRecord& item) {
           for (std::int16_t field : kFields)
             if (held(item, field)) return true;
           return false;
         })) {
      // Tests each field again at write time, because an item is queued when any one of its three
      // accounts matches and the others must keep their values.
      mRewrite.Add(kProductTable, slot, [this, held](CRecord& item) {
        std::uint32_t flags = RawField32(item, ProductFields::Flags);
        for (std::int16_t field : kFields) {
          if (!held(item, field)) continue;
          PutCode(item, field, Repointed(SplitAccountDeptCode(FieldString(item, field)).department));
          // The flags survive when the destination is split and no department was named. In other
          // cases the flag of a repointed sales or cost account is cleared; the stock account has
          // no flag here.
          if (mTo.split && mDepartment.empty()) continue;
          if (field == ProductFields::SalesAcct) flags &= ~kSalesAccountFlag;
          if (field == ProductFields::COGAcct) flags &= ~kCostAccountFlag;
        }
        SetField32(item, ProductFields::Flags, flags);
      });
    }
  }

  // A job's work-in-progress account (the document's default when empty) and a currency's
  // linked accounts: with a split source every combined code of it, else the bare code.
  void QueueJobsAndCurrencies() {
    // A split source matches its combined codes too, whereas an unsplit one must equal the field
    // as a whole, ignoring case.
    const auto holds = [this](const std::string& text) {
      return mFrom.split ? OfAccount(text, mSource) : SameCaseless(text, mSource);
    };
    const auto rewritten = [this, holds](const std::string& text) {
      if (!holds(text)) return text;
      return mFrom.split ? Repointed(SplitAccountDeptCode(text).department) : mDestination;
    };
    // A job with an empty field counts as using the default account. If that default is the
    // source, the job is selected and gets the destination written into it explicitly.
    const auto wip = [](CRecord& job) {
      const std::string text = FieldString(job, JobFields::WIPAccount);
      return text.empty() ? JobServices().DefaultWIPAccount() : text;
    };
    for (std::int32_t slot : FilterSlots(kJobTable, [holds, wip](CRecord& job) { return holds(wip(job)); })) {
      mRewrite.Add(kJobTable, slot,
                   [rewritten, wip](CRecord& job) { PutCode(job, JobFields::WIPAccount, rewritten(wip(job))); });
    }
    QueueEachField(mRewrite, kOffLedgerTable, {OffLedgerFields::LinkedAccountU, OffLedgerFields::LinkedAccountR},
                   rewritten, IsCurrency);
  }

  std::string mSource, mDestination, mPattern, mAccount, mDepartment;
  SAccountFacts mFrom, mTo;
  bool mContraKept = false, mKeepDepartments = false;
  OwnedRecord mLedgers;       // reads the source ledgers
  OwnedRecord mTransactions;  // finds the transactions of system lines
  // Its queued lambdas hold this object's address, so the object must not be moved or destroyed
  // between queueing and Commit.
  CRecordRewrite mRewrite;
};

}  // namespace

void MergeAccounts(const std::string& source, const std::string& destination) {
  // An unusable code on either side ends the call silently, with no error and no log entry.
  if (!UsableOldCode(source) || !UsableOldCode(destination)) return;
  CAccountMerge(source, destination).Run();
}
