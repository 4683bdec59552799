/*
 * Picks a record class by table number through two constant tables whose rows pair a number with a
 * function that builds the object. A lookup calls the maker of the first matching row. For a
 * number without a row, one lookup falls back to a generic record and the other fails.
 */
#include "records/record_factory.h"

#include <new>

#include "foundation/failure.h"
#include "records/account.h"
#include "records/build_record.h"
#include "records/contact.h"
#include "records/department.h"
#include "records/detail.h"
#include "records/general.h"
#include "records/generic_record.h"
#include "records/job.h"
#include "records/job_entry.h"
#include "records/ledger.h"
#include "records/list_record.h"
#include "records/log_record.h"
#include "records/login.h"
#include "records/message.h"
#include "records/name.h"
#include "records/off_ledger.h"
#include "records/payment.h"
#include "records/person.h"
#include "records/product.h"
#include "records/schema_tables.h"
#include "records/split.h"
#include "records/tax_rate.h"
#include "records/transaction.h"

namespace {

// Gives each class a maker of the same signature, so that its address fits a table row. Only
// bad_alloc becomes null; another exception from a constructor passes through.
template <class T>
CRecord* Make() {
  try {
    return new T;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

using Maker = CRecord* (*)();

struct TableClass {
  std::int16_t table;
  Maker make;
};

constexpr TableClass kTableClasses[] = {
    {kAccountTable, Make<CAccount>},       {kLedgerTable, Make<CLedger>},     {kGeneralTable, Make<CGeneral>},
    {kDepartmentTable, Make<CDepartment>}, {kTransactionTable, Make<CTransaction>},
    {kDetailTable, Make<CDetail>},         {kLogTable, Make<CLogRec>},        {kTaxRateTable, Make<CTaxRate>},
    {kMessageTable, Make<CMessage>},       {kNameTable, Make<CName>},         {kPaymentsTable, Make<CPayment>},
    {kProductTable, Make<CProduct>},       {kJobTable, Make<CJob>},           {kJobSheetTable, Make<CJobEntry>},
    {kAutoSplitTable, Make<CSplit>},       {kMemoTable, Make<CContact>},      {kOffLedgerTable, Make<COffLedger>},
    {kListsTable, Make<CListRec>},         {kLoginTable, Make<CLogin>},
};

// Contact persons and build rows have a class only here: NewRecordForTable gives a CGenericRecord
// for those two tables.
constexpr TableClass kSubRecordClasses[] = {
    {kDetailTable, Make<CDetail>},
    {kContactsTable, Make<CPerson>},
    {kBuildTable, Make<CBuildRec>},
    {kMemoTable, Make<CContact>},
};

}  // namespace

CRecord* NewRecordForTable(std::int16_t table) {
  for (const TableClass& row : kTableClasses) {
    // A null from the maker is returned as it is, so a failed allocation is not replaced by a
    // generic record.
    if (row.table == table) return row.make();
  }
  return Make<CGenericRecord>();
}

CRecord* NewSubRecordForTable(std::int16_t table) {
  for (const TableClass& row : kSubRecordClasses) {
    if (row.table == table) return row.make();
  }
  BV_FAIL("sub rec n/k");
}
