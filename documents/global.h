// CGlobal: the document globals - the open document's general data (its settings, counters,
// labels, company details and period table, the stored part) and the program's preferences
// block - and the one process-wide instance gGlobal. The stored part is a real byte buffer
// in the document's own layout (little-endian numbers): the session journal registers its
// areas by address and the general-data reader and writer (general_data.h) copy it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/periods.h"
#include "foundation/dates.h"
#include "foundation/object.h"
#include "foundation/types.h"

class CSession;

// ---- Layout of the stored part (5,418 bytes) ----
constexpr std::size_t kGlobalStoredSize = 5418;
constexpr std::size_t kGeneralBlockOffset = 0;
constexpr std::size_t kGeneralBlockSize = 3096;
constexpr std::size_t kCompanyBlockOffset = 3096;
constexpr std::size_t kCompanyBlockSize = 766;
constexpr std::size_t kPeriodBlockOffset = 3862;  // kPeriodBlockSize (1,556) is the accounting engine's
constexpr std::size_t kGlobalPreferencesSize = 2600;

constexpr int kGlobalLongCount = 20;
constexpr int kGlobalShortCount = 36;
constexpr int kGlobalBooleanCount = 182;
constexpr int kGlobalCharCount = 35;
constexpr int kGlobalDoubleCount = 2;

// The areas of the stored part, numbered as the session registers them (CGlobal::RegisterAreas)
// and as WriteGlobalArea names them: the three blocks, then the six areas of the general block.
enum GlobalAreaNumber : std::int16_t {
  kGeneralBlockArea = 0,
  kCompanyBlockArea = 1,
  kPeriodBlockArea = 2,
  kLongsArea = 3,
  kShortsArea = 4,
  kBooleansArea = 5,
  kCharsArea = 6,
  kDoublesArea = 7,
  kTextsArea = 8,
};
constexpr int kGlobalAreaCount = 9;

// One area: its item name ("gen_data.l", "company_data" ...; the general block has none of
// its own), offset in the stored part, size, and the width of the numbers it holds (1 when
// it holds bytes and texts only).
struct GlobalAreaLayout {
  std::string itemName;
  std::size_t offset = 0;
  std::size_t size = 0;
  std::size_t unit = 1;
};
// The layout of an area (a number outside 0..8 is a broken invariant).
const GlobalAreaLayout& GlobalAreaLayoutOf(int area);

// A named text slot of the stored part: a length byte and at most capacity - 1 bytes.
// Texts of the general block and fields of the company block are both slots; company
// fields are also found by the script variable that reads them (Company_Name ...).
// The texts are the generated slot tables' own, which live for the process.
struct GlobalTextSlot {
  std::string_view name;
  std::string_view variable;  // the company field's script variable; empty for general texts
  std::size_t offset = 0;     // in the stored part
  std::size_t capacity = 0;   // length byte included
  std::string_view defaultText;  // what SetDefaults writes
  bool binary = false;       // password_hash and guid: raw bytes, hexadecimal on the wire
  // What loading checks: nothing; the length byte and control characters (the texts that
  // later versions added, emptied when unreadable); control characters only.
  enum class LoadCheck { kNone, kWhole, kControls } loadCheck = LoadCheck::kNone;
};
// Every slot: the general texts in offset order, then the company fields. The two former
// slots that are never written have no entry.
std::span<const GlobalTextSlot> GlobalTextSlots();
// The slot of a name or company script variable (exact spelling); null when unknown.
const GlobalTextSlot* FindGlobalTextSlot(std::string_view name);

// ---- Members with a meaning of their own (index into their area) ----
constexpr int kLongStateCode = 2;
constexpr int kLongGSTCycleEndDate = 4;
constexpr int kLongClosedAt = 7;  // written at every orderly close
constexpr int kLongLastBackup = 9;
constexpr int kLongFixedDateMarker = 11;  // negative: the sample document
constexpr int kLongLastStocktake = 12;
constexpr int kLongPreferredContactRole = 16;
// The window sidebars' colour: 0 the default, 1-7 a colour label's colour, else 0xRRGGBB.
constexpr int kLongSidebarColour = 19;
// The Navigator's company background picture type: 'JPEG', 'PNG ' or 0 for none.
constexpr int kLongNavigatorBackgroundType = 15;

constexpr int kShortDocumentVersion = 0;
constexpr int kShortCreditHoldGraceDays = 1;  // Auto Credit Hold: days an invoice may be overdue
constexpr int kShortDefaultDebtorTerms = 3;  // n >= 0: n days; -d: day d of the next month
constexpr int kShortAgingCycle = 4;
constexpr int kShortGSTCycleNum = 5;
// The import settings: bits 0x4 and 0x8 make every file or text brought to a list open the
// Import Field Order window first (a new document starts with 8).
constexpr int kShortImportSettings = 17;
constexpr int kShortEditionLevel = 31;
// The Navigator's background preference: negative the plain ground, 0 none set, positive
// background pictures.
constexpr int kShortNavigatorBackground = 33;

constexpr int kBooleanActivityLog = 0;
constexpr int kBooleanPrintLogo = 2;
constexpr int kBooleanPrintAddress = 7;
constexpr int kBooleanGSTIncomeInvoiceBasis = 12;
constexpr int kBooleanGSTExpensesInvoiceBasis = 13;
// What a duplicated transaction's reference becomes: asked each time (R_DUPASK), else the
// original's kept (R_DUPSAME) or a new number (R_DUPNEW). The question's answer is kept.
constexpr int kBooleanShowMargins = 24;  // the transaction window's margin row
constexpr int kBooleanDuplicateAsk = 29;
constexpr int kBooleanDuplicateKeepSame = 36;
constexpr int kBooleanAutoCreditHold = 62;
constexpr int kBooleanReindexAtOpen = 68;
constexpr int kBooleanOfferNewPeriod = 70;
constexpr int kBooleanExtendedJobCosting = 81;
constexpr int kBooleanGSTProcessingSuppressed = 100;
// The statement import's options: the payee of a statement fills the description and its
// memo the to/from; the statement's bank lines are marked for the next reconciliation.
constexpr int kBooleanStatementSwapPayeeMemo = 130;
constexpr int kBooleanStatementAutoReconcile = 131;
constexpr int kBooleanMultiUserPasswords = 147;
constexpr int kBooleanMultiCurrencyEnabled = 151;
constexpr int kBooleanStocktakeModeActive = 159;
constexpr int kBooleanStockLocationTracking = 162;
constexpr int kBooleanSerialTrackingEnabled = 163;
constexpr int kBooleanDetailDateColumnEnabled = 164;
// What a recurring run does with the item lines of the transactions it copies: warn of
// changed prices, take the items' current prices, take the items' descriptions.
constexpr int kBooleanRecurringWarnPriceChanges = 170;
constexpr int kBooleanRecurringUpdatePrices = 171;
constexpr int kBooleanRecurringUpdateDescriptions = 172;

// The two doubles: the largest on-the-fly write-off allowed without privilege 110 (0 allows
// none), and the default job markup in percent. The Preferences window writes them here.
constexpr int kDoubleWriteOffLimit = 0;
constexpr int kDoubleDefaultMarkup = 1;

constexpr int kCharGSTCycleMonths = 0;
constexpr int kCharPromptPaymentMode = 7;  // the document's prompt-payment tax mode
constexpr int kCharLastJournalKind = 13;  // the kind of the journal last saved: a new one starts so
constexpr int kCharCountryLetter = 27;
constexpr int kCharCurrencySymbolPlacement = 29;  // 2: the document's symbol follows the amount
constexpr int kCharRoundingMode = 31;  // copied into RoundingMode at every load

// State codes (longs 2).
constexpr FourCharCode kDocumentStateOpening = MakeFourCharCode("OPEN");  // file opened by the start-up
constexpr FourCharCode kDocumentStateOpen = MakeFourCharCode("open");     // ready for use
constexpr FourCharCode kDocumentStateClosed = MakeFourCharCode("CLSD");   // orderly close / none open

// Document versions (shorts 0).
constexpr std::int16_t kCurrentDocumentVersion = 29;

// Edition level set when a document is created or opened locally (shorts 31).
constexpr std::int16_t kLocalEditionLevel = 8;

// The contact roles a document gets when it has none, and the preferred role then.
constexpr const char kDefaultContactRoles[] =
    "Payables;Receivables;CEO;CFO;Sales;Purchasing;Accountant;Role 8;Role 9;Role 10;Role 11;"
    "Role 12;Role 13;Role 14;Role 15;Role 16";
constexpr std::int32_t kDefaultPreferredContactRole = 0x10000;

// Country letters in country-type order: the type is the letter's index.
constexpr const char kCountryLetters[] = "NAGUSFRMHCZTVXPIEc";

// ---- Preferences block (laid out by the global preferences) ----
// The block's four variable-length strings live beside it, named by their offsets.
constexpr std::size_t kPrefSafeScriptingPathsOffset = 2200;
constexpr std::size_t kPrefString2232Offset = 2232;
constexpr std::size_t kPrefLastURLOffset = 2264;
constexpr std::size_t kPrefString2568Offset = 2568;
constexpr std::size_t kPrefCompanyNameOffset = 67;  // 80 bytes, copied by SetDefaults
constexpr std::size_t kPrefMotdDateOffset = 1436;   // 32-bit date
constexpr std::size_t kPrefMotdMessageOffset = 1440;  // text, 256
constexpr std::size_t kMotdTextSize = 256;  // the message and the link
constexpr std::size_t kPrefMotdLinkOffset = 1696;     // text, 256

// The document globals. Owns its buffers; the instance gGlobal lives for the whole run.
// Main thread only. Other instances (settings of another user, the preferences window's
// scratch copy) are made with new and released with Dispose.
class CGlobal : public CObject {
 public:
  // Every byte zero, the four preference strings empty, the period table at the accounting
  // engine's neutral values (not yet the document's).
  CGlobal();
  ~CGlobal() override;
  // A new instance with copies of every buffer and string.
  CObject* Clone() override;
  CGlobal(const CGlobal&) = delete;
  CGlobal& operator=(const CGlobal&) = delete;

  // Resets the stored part to a closed, new document's defaults (state 'CLSD', version 29,
  // the counters "000001", colour names ...) and the preferences' company-name copy;
  // clears an outdated message of the day. The period table is zeroed: CPeriods::SetDefaults
  // gives a new document its periods.
  void SetDefaults();
  // Everything zero, as the program's instance is made: the process-state reset.
  void Clear();
  // Copies the preferences block and its four strings from one instance to another.
  static void CopyPreferences(CGlobal& to, const CGlobal& from);

  // Registers the nine areas with a session, in area-number order (the journal records
  // changes of each by address).
  void RegisterAreas(CSession& session);

  // ---- The stored part ----
  unsigned char* Stored() { return mStored; }
  const unsigned char* Stored() const { return mStored; }
  unsigned char* Area(int area) { return mStored + GlobalAreaLayoutOf(area).offset; }
  const unsigned char* Area(int area) const { return mStored + GlobalAreaLayoutOf(area).offset; }

  // Typed members of the general block (index outside its area: a broken invariant).
  std::int32_t Long(int index) const;
  void SetLong(int index, std::int32_t value);
  std::int16_t Short(int index) const;
  void SetShort(int index, std::int16_t value);
  bool Boolean(int index) const;
  std::uint8_t BooleanByte(int index) const;
  void SetBoolean(int index, bool value);
  std::uint8_t Char(int index) const;
  void SetChar(int index, std::uint8_t value);
  double Double(int index) const;
  void SetDouble(int index, double value);

  FourCharCode StateCode() const { return FourCharCode(Long(kLongStateCode)); }
  void SetStateCode(FourCharCode code) { SetLong(kLongStateCode, std::int32_t(code)); }
  std::int16_t DocumentVersion() const { return Short(kShortDocumentVersion); }
  void SetDocumentVersion(std::int16_t version) { SetShort(kShortDocumentVersion, version); }
  char CountryLetter() const { return char(Char(kCharCountryLetter)); }

  // Named text slots (an unknown name is a broken invariant). Text reads a slot whose
  // length byte does not fit its capacity as empty; SetText cuts at capacity - 1 bytes
  // without leaving a partial UTF-8 sequence. TextSlot is the slot's length-prefixed bytes.
  std::string Text(std::string_view name) const;
  void SetText(std::string_view name, std::string_view text);
  StringPtr TextSlot(std::string_view name);
  // Whether a slot holds a readable text: its length fits and (when checkControls) no byte
  // is below 32. ClearText empties the slot.
  bool IsSlotClean(const GlobalTextSlot& slot, bool checkControls) const;
  void ClearText(const GlobalTextSlot& slot);

  // ---- The period table ----
  // The decoded period block that the document's CPeriods works on. The stored bytes and
  // this table are kept in step: DecodePeriods after the stored bytes change (load, a
  // session replay), EncodePeriods before they are journalled, sent or saved.
  PeriodBlock& Periods() { return mPeriods; }
  void DecodePeriods();
  void EncodePeriods();
  // Journals an area as its own database transaction (storage's WriteGlobalArea), encoding
  // the period table first when the area holds it.
  void WriteArea(std::int16_t area);

  // ---- Preferences block ----
  unsigned char* Preferences() { return mPreferences; }
  const unsigned char* Preferences() const { return mPreferences; }
  // The variable-length string at one of the four string offsets; null at any other.
  std::string* PreferenceString(std::size_t offset);
  const std::string* PreferenceString(std::size_t offset) const;

 private:
  unsigned char mStored[kGlobalStoredSize];
  unsigned char mPreferences[kGlobalPreferencesSize];
  std::string mPrefStrings[4];
  PeriodBlock mPeriods;

  void SetDefaultNumbers();
  void SetDefaultTexts();
};

// The document globals of the program, made at start and never freed.
extern CGlobal* const gGlobal;

// Whether large imports of a server document go to the server: 1 always, 2 never, any
// other value (0, the start) by the measured round trip. Set for the session by the
// script function SetDocumentGlobal("serverImport", n).
extern std::int16_t gServerImportUpload;

// The country letter of the current country type (CountryType), 'N' outside the table.
char CurrentCountryLetter();
// The country type of a letter: its index in kCountryLetters, 0 when absent.
int CountryTypeOfLetter(char letter);
// The end of the tax cycle running today for a country type: the day before the first
// day (the 16th for type 13) of the month three months after today's month.
Date1904 DefaultGSTCycleEndDate(Date1904 today, int countryType);
