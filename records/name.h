// CName: the record object of table 10 Name, a customer or supplier: address blocks,
// payment details, categories, the debtor aging buckets with their balance and the roll
// of every customer's aging one cycle on (AgeDebtors), and the contact persons of a name
// by role (its own two contacts and the Contacts sub-table, class CPerson).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/types.h"
#include "records/record.h"

class CLog;
class CSelection;

// Role masks: bits 0-15 are the roles of the document's role list; these two pick the
// name's first and second contact whatever their roles.
constexpr std::uint32_t kFirstContactMask = 0x10000;
constexpr std::uint32_t kSecondContactMask = 0x20000;

// Payment method of a credit card (GetNamePaymentDetails).
constexpr std::int16_t kCreditCardPaymentMethod = 4;

// One contact in the layout of a Contacts record's data (the fields after the header).
// The name's own contacts are presented in it too.
using ContactImage = std::vector<unsigned char>;

// The least that names need of the document, its server and its user. Every default is
// neutral: a local document with aging cycle 0, no role list, a log writer made per entry,
// no server and a user who may delete names. Installed by the document layer; tests
// install doubles.
// Main thread.
class MNameServices {
 public:
  virtual ~MNameServices() = default;

  // ---- Document globals ----
  // AgingCycle of the document globals; the setter changes the value in memory only.
  virtual std::int16_t AgingCycle() { return mAgingCycle; }
  virtual void SetAgingCycle(std::int16_t cycle) { mAgingCycle = cycle; }
  // Defaults of new names.
  virtual std::int16_t DefaultCustomerType() { return 0; }
  virtual std::int16_t DefaultSupplierType() { return 0; }
  virtual std::int16_t DefaultDebtorTerms() { return 0; }
  // The ";"-separated names of the 16 contact roles of the document settings.
  virtual std::string RoleList() { return {}; }
  // A legacy-format document during its conversion keeps long texts in string spaces.
  virtual bool UsesStringSpaces() { return false; }
  // Shared variables: a server client reloads / writes back AgingCycle ("aging"), a
  // local document writes its globals.
  virtual void RefreshSharedVariables(const char*) {}
  virtual void StoreSharedVariables(const char*) {}
  // Announces that records of a table changed (records/change_notices.h).
  virtual void NotifyTablesChanged(std::int32_t first, std::int32_t second, std::int32_t third);
  // A free name code built from text (the reference-number coder's suggestion).
  virtual std::string SuggestCodeForName(const std::string& text) { return text; }

  // ---- User ----
  // Privilege 104 "Delete Names" (or an elevated script handler) where the document has
  // users and log-in; true otherwise.
  virtual bool MayDeleteNames() { return true; }

  // ---- Log ----
  // The document's log writer (not owned); null: entries go through a writer made for
  // the call.
  virtual CLog* DocumentLog() { return nullptr; }

  // ---- Server ----
  // The open document is on a server without a local file system.
  virtual bool IsServerDocument() { return false; }
  virtual std::string ServerVersion() { return {}; }
  // False when no traffic statistics exist yet.
  virtual bool AverageRoundTrip(double&) { return false; }
  // Sends a server operation with its parameters; false when the request fails.
  virtual bool DoServerRequest(std::int32_t, const std::map<std::string, std::string>&,
                               std::map<std::string, std::string>&) {
    return false;
  }

  // ---- Selections ----
  // A new selection of the table, owned by the caller (NewSelection).
  virtual CSelection* MakeSelection(std::int16_t table);

 private:
  std::int16_t mAgingCycle = 0;
};

// The installed services (never null; null restores the defaults).
MNameServices& NameServices();
void SetNameServices(MNameServices* services);

// A record of Name; owns what CRecord owns.
class CName : public CRecordOf<CName> {
 public:
  // ---- CRecord ----
  // ProductPricing empty stores "A"; Colour as the base (label to number); any other
  // field parsed straight into the buffer by the selection.
  void Stash(std::int16_t field, ConstStr255Param text) override;
  // Not ProductPricing.
  bool StashesAsScanned(std::int16_t field) override;
  // Colour & 7.
  std::uint16_t GetColour() override;
  // As the base; a legacy document in conversion adds the names' string table (16).
  CRecord* AttachSelection(CSelection* bound) override;
  // A new name by the document's defaults: customer and supplier types, debtor terms,
  // creditor terms -20, price code "A", Kind 1.
  void Clear() override;
  // Colour: a colour label; PaymentMethod, ReceiptMethod: 0-9; ProductPricing: "A"-"F";
  // other fields only in the support debug mode.
  bool AcceptsFieldText(std::int16_t field, ConstStr255Param text) override;
  // The user may delete names, every balance is zero and no transaction names the code.
  bool CanDelete() override;
  // A record window shows this name.
  bool IsOpenInWindow() override;

  // ---- Texts ----
  // Category1-4 for n = 1-4; another n leaves out / the record unchanged. SetCategory cuts
  // the text to 15 bytes.
  void GetCategory(StringPtr out, std::int16_t n);
  void SetCategory(ConstStr255Param text, std::int16_t n);
  // Address blocks, lines separated by carriage returns, at most 255 bytes.
  void GetMailingAddress(StringPtr out);
  void GetDeliveryAddress(StringPtr out);
  void GetTaxCode(StringPtr out);
  void GetCurrency(StringPtr out);
  // Code becomes the next free code suggested from the current one.
  void MakeNextCode();

  // ---- Aging ----
  // Sets the bucket (an amount in units), then DBalance to the sum of the four buckets.
  void SetD90Plus(double amount);
  void SetD60Plus(double amount);
  void SetD30Plus(double amount);
  void SetDCurrent(double amount);
  // Adds to the bucket of the cycle's age (AgingCycle - cycle: 0 current, 1 30+, 2 60+,
  // else 90+); a non-zero amount makes the name a customer (type 2).
  void AddToAgingBalance(double amount, std::int16_t cycle);
  // Adds to CCurrent; a non-zero amount makes the name a supplier (type 2).
  void AddToCreditorBalance(double amount);

  // ---- Contacts ----
  // The first contact matching mask (see kFirstContactMask) into image: the name's own
  // first, then second contact, then its Contacts records by Order. False (image zeroed)
  // when none matches.
  bool GetContactForMask(std::uint32_t mask, ContactImage& image);
  // Every matching contact as a tab-separated line ending in a line feed.
  std::string ContactLines(std::uint32_t mask);
  // Every matching contact's address, "Contact <Email>" or the bare address, ", "-joined
  // (bare in a run without windows unless detailed).
  std::string ContactEmails(std::uint32_t mask, bool detailed = false);
  // ContactEmails with every contact's name, windows or not.
  std::string ContactEmailsDetailed(std::uint32_t mask);

 private:
  void SetBucket(std::int16_t field, double amount);
  void BuildAddress(StringPtr out, const std::int16_t (&lines)[4], std::int16_t state, std::int16_t postCode,
                    std::int16_t country);
  // The name's own first (which 0) or second (1) contact in the Contacts layout.
  void OwnContactImage(int which, ContactImage& image);
  // Whether the name's own first / second contact matches mask.
  bool FirstContactMatches(std::uint32_t mask);
  bool SecondContactMatches(std::uint32_t mask);
  // The name's Contacts records whose Role has a bit of mask, by Order.
  std::vector<ContactImage> ContactPersons(std::uint32_t mask);
  // Every matching contact in order (first, second, persons).
  std::vector<ContactImage> MatchingContacts(std::uint32_t mask);
};

// The shared name record of the open document: GetNamePaymentDetails and the SetName...
// functions work on it as the caller loaded it. Installed by the document layer (not
// owned); null when none.
CName* SharedNameRecord();
void SetSharedNameRecord(CName* record);

// Card method (4): CreditCardExpiry, CreditCardName, CreditCardNum; other methods: Bank,
// BankBranch, AccountName (63 bytes).
void GetNamePaymentDetails(std::int16_t method, StringPtr first, StringPtr second, StringPtr third);
void SetNameContact2(ConstStr255Param text);
void SetNameEmail(ConstStr255Param text);
void SetNameEmail2(ConstStr255Param text);

// The ", "-separated names of the set bits of a 16-bit role mask, from the document's
// role list.
void RolesToText(std::uint16_t mask, StringPtr out);
// "Contact1" 0x10000, "Contact2" 0x20000, else the bit of the role of that name (ASCII
// case ignored), else 0.
std::uint32_t RoleMaskForName(const std::string& role);

// A text field of a contact image (the Contacts layout), empty for another type.
std::string ContactImageText(const ContactImage& image, std::int16_t field);
std::uint16_t ContactImageRole(const ContactImage& image);

// A text search value in the stored form of a text field (for CSelection::Search).
std::vector<unsigned char> StoredTextValue(std::int16_t table, std::int16_t field, const std::string& text);

// Rolls every customer's aging one cycle on; with an end date (not 0), posted sales
// invoices dated after it stay current. False, nothing changed, when those invoices
// cannot be locked (or the server refuses). A DieException from a refused invoice lock
// leaves every name, invoice and the aging cycle as they were.
bool AgeDebtors(Date1904 endDate);
