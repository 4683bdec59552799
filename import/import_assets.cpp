/*
 * Turns each source line into an asset record, checks it against the stored tables and the codes
 * seen earlier in the pass, and in the writing pass creates an asset or updates the stored one.
 * While a line is read, FitToField shapes each text and StashSmart can fill the rate from the
 * category; ImportRecord then runs CheckRecord in both passes and stops there when mPass is 0 or
 * an error was found. The map's update option, read in OpenSource, decides whether a stored code
 * is an update or an error.
 */
#include "import/import_assets.h"

#include "accounting/detail_lines.h"
#include "foundation/app_flags.h"
#include "foundation/encodings.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/account_import.h"
#include "import/import_names.h"
#include "import/transaction_fields.h"
#include "import/transaction_importer.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {


// The fields an import may change on a stored asset.
constexpr std::int16_t kUpdatableFields[] = {
    AssetFields::Description, AssetFields::SerialNum, AssetFields::ExpectedLife, AssetFields::Location,
    AssetFields::Dept,        AssetFields::UserNum,   AssetFields::UserText,     AssetFields::Colour,
    AssetFields::Comment,     AssetFields::Custom1,   AssetFields::Custom2,      AssetFields::Custom3,
    AssetFields::Custom4};

void ParamFirst(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  ParamText(p, nullptr, nullptr, nullptr);
}

}  // namespace

CImportAsset::CImportAsset() : CImport(kAssetTable) {}

CImportAsset::~CImportAsset() = default;

void CImportAsset::OpenSource(CTextFile* source) {
  CImport::OpenSource(source);
  mUpdateIfExists = (mMap.options & kMapUpdateIfExists) != 0;
}

void CImportAsset::SetUpParser() {
  // CheckRecord refuses a code already in this set and runs in both passes, so codes left from the
  // check would make every line of the import a duplicate.
  mKeys.clear();
  CImport::SetUpParser();
}

void CImportAsset::FitToField(StringPtr text, std::int16_t table, std::int16_t field) {
  // The code has its own fitting and returns early, so neither the base class nor the upper-casing
  // below touches it.
  if (table == kAssetTable && field == AssetFields::Code) {
    FitCode(text, AssetTextMax::Code);
    return;
  }
  CImport::FitToField(text, table, field);
  if (table != kAssetTable) return;
  switch (field) {
    case AssetFields::Category:
    case AssetFields::SerialNum:
    case AssetFields::Dept:
    case AssetFields::Status:
    case AssetFields::Type:
      PStrToUpper(text);
      break;
    default:
      break;
  }
}

void CImportAsset::StashSmart(std::int16_t table, std::int16_t field, std::int16_t) {
  // The category must already be assigned, so its column has to come before the rate for this to
  // work. With an unknown category the rate stays as it was, and CheckRecord reports the category.
  if (table != kAssetTable || field != AssetFields::Rate || !IsAssigned(AssetFields::Category)) return;
  Owned<CRecord> category =
      FindOneByCode(kAssetCatTable, AssetCatFields::Code, TextOf(*mRecord, AssetFields::Category));
  if (!category) return;
  SetDoubleField(*mRecord, AssetFields::Rate, category->GetNumber(AssetCatFields::Rate));
  NoteAssigned(field);
}

// A missing or used code ends the checks at once; past that point every problem of the line is
// reported and counted.
std::int32_t CImportAsset::CheckRecord(const std::string& code) {
  if (code.empty()) {
    ReportError(mLine, kMsgAssetCodeMissing);
    return 1;
  }
  Owned<CRecord> stored = FindOneByCode(kAssetTable, AssetFields::Code, code);
  // A code repeated within the source is refused even when updating is on.
  if (mKeys.count(code) || (stored && !mUpdateIfExists)) {
    ParamFirst(code);
    ReportError(mLine, kMsgAssetCodeInUse);
    return 1;
  }
  // Added before the other checks, so a later line with the same code is refused even if this one
  // fails.
  mKeys.insert(code);
  std::int32_t errors = 0;
  auto fail = [&](std::int16_t message) {
    ReportError(mLine, message);
    ++errors;
  };
  if (!FindOneByCode(kAssetCatTable, AssetCatFields::Code, TextOf(*mRecord, AssetFields::Category)))
    fail(kMsgAssetCategory);
  const std::string department = TextOf(*mRecord, AssetFields::Dept);
  if (!department.empty() && !FindOneByCode(kDepartmentTable, DepartmentFields::Code, department)) {
    ParamFirst(department);
    fail(kMsgDepartmentMissing);
  }
  if (!(mRecord->GetNumber(AssetFields::Qty) > 0)) fail(kMsgAssetQuantity);
  if (!(mRecord->GetNumber(AssetFields::Cost) > 0)) fail(kMsgAssetCost);
  if (RawField32(*mRecord, AssetFields::AcquisitionDate) == 0) fail(kMsgTrnBadDate);
  const std::string type = TextOf(*mRecord, AssetFields::Type);
  if (type != "DV" && type != "SL") fail(kMsgAssetType);
  const double rate = mRecord->GetNumber(AssetFields::Rate);
  // Both ends are excluded, so 0 and 100 are refused and 99.5 passes, while private use below
  // accepts 0 and 100. Written as a negated range, the test also refuses a NaN.
  if (!(rate > 0 && rate < 100)) fail(kMsgAssetRate);
  const double privateUse = mRecord->GetNumber(AssetFields::PrivateUsePercent);
  if (!(privateUse >= 0 && privateUse <= 100)) fail(kMsgAssetPercentage);
  return errors;
}

std::int32_t CImportAsset::UpdateStored(CRecord& stored) {
  if (!stored.LoadWithLock()) {
    // Left as it is, not an error of the line; reported where warnings are shown.
    ++mLockedOut;
    if (HeadlessFlag) ReportError(mLine, kMsgRecordLocked);
    return 0;
  }
  // Only fields the map applies to are copied; the rest of the stored asset keeps its values.
  for (const std::int16_t field : kUpdatableFields) {
    if (!MapApplies(field)) continue;
    if (mRecord->Field(field).IsLongText()) {
      stored.SetTextFromString(field, mRecord->GetFieldString(field), 1024);
    } else {
      Str255 text;
      mRecord->GetFieldText(field, text);
      stored.Stash(field, text);
    }
  }
  // The error is kept so that the record is unlocked whether or not the write succeeded, before
  // the outcome is noted.
  const OSErr error = stored.Write();
  stored.Selection()->UnlockCurrentRecord();
  return NoteWritten(error, *stored.Selection(), false);
}

std::int32_t CImportAsset::ImportRecord() {
  const std::string code = TextOf(*mRecord, AssetFields::Code);
  // Replaces any status the source gave. Status is not among the updatable fields, so a stored
  // asset keeps its own.
  SetTextField(*mRecord, AssetFields::Status, "NEW");
  const std::int32_t errors = CheckRecord(code);
  if (mPass == 0 || errors > 0) return errors;
  // The asset is looked up again to be changed in place; a code not yet stored falls through to a
  // new record.
  if (mUpdateIfExists)
    if (Owned<CRecord> stored = FindOneByCode(kAssetTable, AssetFields::Code, code)) return UpdateStored(*stored);
  return WriteNewRecord();
}
