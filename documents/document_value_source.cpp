/*
 * Maps the names and flag numbers scripts use onto live document state: the file spec, gGlobal,
 * gPeriods, the startup sequence numbers and the user texts. Queries that need a document test
 * Open first, and period queries test gPeriods; a failed test gives an empty, zero or false answer
 * instead of an error. The text, number, date and flag lookups read the globals without that test,
 * and answer an unknown name or flag with the same kind of neutral value. The one state kept here
 * is the server document's name.
 */
#include "documents/document_value_source.h"

#include <utility>

#include "accounting/gst_cycle.h"
#include "accounting/tax_table.h"
#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "documents/record_pictures.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "foundation/spelling.h"
#include "storage/file_system.h"
#include "storage/special_folders.h"

namespace {

// Script names whose slot in the globals has a name of its own.
constexpr std::pair<std::string_view, std::string_view> kTextAliases[] = {
    {"BaseCurrency", "baseCurrency"},
    {"DocUUID", "documentUUID"},
    {"stocktakeLocation", "preferredStockLocation"},
};

// A client of a server counts as having a document open even though it has no local file system.
bool Open() { return gFileSys != nullptr || ServerClientMode; }

std::string sServerDocumentName;
// Clears the name when the process state is reset, so that it cannot carry over into the next
// document.
const ProcessStateReset kResetServerDocumentName([] { sServerDocumentName.clear(); });

}  // namespace

bool CDocumentValueSource::IsDocumentOpen() { return Open(); }

std::string CDocumentValueSource::DocumentPath() { return Open() ? DocumentFileSpec.GetPathString() : std::string(); }

void SetServerDocumentName(std::string name) { sServerDocumentName = std::move(name); }

// The server name is used only while no local file system exists; a client that has one takes the
// name from the file spec like a local document.
std::string CDocumentValueSource::DocumentName() {
  if (ServerClientMode && gFileSys == nullptr) return sServerDocumentName;
  return Open() ? DocumentFileSpec.GetNameString() : std::string();
}

// An alias replaces the name before the slot lookup, so DocUUID reads the slot documentUUID. No
// slot name in the table is also an alias, so carrying on with the loop after a match changes
// nothing.
std::string CDocumentValueSource::DocumentText(std::string_view name) {
  for (const auto& [script, slot] : kTextAliases)
    if (name == script) name = slot;
  return FindGlobalTextSlot(name) ? gGlobal->Text(name) : std::string();
}

double CDocumentValueSource::DocumentNumber(std::string_view name) {
  if (name == "AgingCycle") return gGlobal->Short(kShortAgingCycle);
  if (name == "GSTCycleNum") return gGlobal->Short(kShortGSTCycleNum);
  if (name == "preferredContactRole") return gGlobal->Long(kLongPreferredContactRole);
  // Built inside the call because the sequence numbers are set anew when a document opens; a
  // static table would keep the first document's values.
  const std::pair<std::string_view, std::int32_t> startup[] = {
      {"StartupSequenceNumTransaction", StartupSequenceNumTransaction},
      {"StartupSequenceNumName", StartupSequenceNumName},
      {"StartupSequenceNumJob", StartupSequenceNumJob},
      {"StartupSequenceNumJobSheet", StartupSequenceNumJobSheet},
      {"StartupSequenceNumProduct", StartupSequenceNumProduct},
      {"StartupSequenceNumUser", StartupSequenceNumUser},
  };
  for (const auto& [script, value] : startup)
    if (name == script) return value;
  return 0;
}

// The globals hold dates as signed longs; going through an unsigned value keeps a date with its
// top bit set from turning negative.
Date1904 CDocumentValueSource::DocumentDate(std::string_view name) {
  if (name == "GSTCycleEndDate") return Date1904(std::uint32_t(gGlobal->Long(kLongGSTCycleEndDate)));
  if (name == "LastBackup") return Date1904(std::uint32_t(gGlobal->Long(kLongLastBackup)));
  if (name == "LastStocktake") return Date1904(std::uint32_t(gGlobal->Long(kLongLastStocktake)));
  return 0;
}

// The two ranges join without a gap: with 182 booleans, flag 181 is the last boolean and flag 182
// is char 0. A flag past the last char gives 0.
std::uint8_t CDocumentValueSource::DocumentFlag(int flag) {
  if (flag < 0) return 0;
  if (flag < kGlobalBooleanCount) return gGlobal->BooleanByte(flag);
  if (flag < kGlobalBooleanCount + kGlobalCharCount) return gGlobal->Char(flag - kGlobalBooleanCount);
  return 0;
}

std::string CDocumentValueSource::UserName() { return PStrToString(gUserName); }

std::string CDocumentValueSource::UserInitials() { return PStrToString(gUserInitials); }

bool CDocumentValueSource::HasPeriodTable() { return Open() && gPeriods != nullptr; }

std::int32_t CDocumentValueSource::CurrentPeriod() { return gPeriods ? gPeriods->Current() : 0; }

std::int32_t CDocumentValueSource::PeriodsInYear() { return gPeriods ? gPeriods->PeriodsPerYear() : 0; }

// The range test comes before the cast to 16 bits, so a large number cannot wrap into a real
// period. On false, name is left as the caller had it.
bool CDocumentValueSource::PeriodName(std::int32_t period, std::string& name) {
  if (!gPeriods || period < 1 || period > gPeriods->PeriodsPerYear()) return false;
  Str255 text;
  name = PStrToString(gPeriods->GetPeriodName(std::int16_t(period), text));
  return true;
}

std::string CDocumentValueSource::TaxNumberLabel(int code) {
  return Open() ? GetTaxNumberLabel(code) : std::string();
}

std::string CDocumentValueSource::TaxGuideName() {
  std::string name;
  if (Open()) GetTaxGuideName(CountryTypeOfLetter(gGlobal->CountryLetter()), name);
  return name;
}

bool CDocumentValueSource::IsReadOnly() { return Open() && DocumentHooks().IsReadOnly(); }

// A picture that is stored but empty counts as no logo.
bool CDocumentValueSource::HasLogoPicture() {
  std::string logo;
  return Open() && GetUserImage(kLogoPictureKey, logo) && !logo.empty();
}
