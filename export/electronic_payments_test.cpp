// Bank payment files of three payees in every built-in format, compared byte for byte with
// records the test lays out itself from hand-cleaned field values: fixed-width fields
// padded here, cents, counts, the New Zealand hash total, the TSB digit sum and the ABA
// totals recomputed from the payees' account numbers. Also the payee check (a bad number
// refuses the export and writes nothing) and the marking of the exported payments.
#include "export/electronic_payments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "export/api_export.h"
#include "export/export_test_util.h"
#include "foundation/dates.h"
#include "foundation/spelling.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

using record_test::FieldText;
using record_test::SetMoney;
using record_test::SetText;

// ---- The test's own layout of the records ----

std::string Left(const std::string& text, std::size_t width) {
  // Cuts a longer text on the right and fills a shorter one with spaces, as the left-justified
  // fields need.
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}
// Keeps the rightmost characters when the text is too long, which is how the hash total loses its
// leading digit: "133587846166" in 11 places becomes "33587846166".
std::string Right(const std::string& text, std::size_t width, char fill) {
  return text.size() >= width ? text.substr(text.size() - width) : std::string(width - text.size(), fill) + text;
}
// Padded(5, 10) gives "0000000005". A value wider than the field loses its leading digits.
std::string Padded(long long value, std::size_t width, char fill = '0') { return Right(std::to_string(value), width, fill); }
std::string Spaces(std::size_t n) { return std::string(n, ' '); }
std::string Two(int value) { return Padded(value, 2); }

// Splits a number at its hyphens into values, so leading zeros are dropped: "083-004-12345" gives
// 83, 4 and 12345. A part without leading digits makes stoll throw, so this is for well-formed
// numbers only.
std::vector<long long> Parts(const std::string& account) {
  std::vector<long long> parts;
  std::size_t at = 0;
  while (at <= account.size()) {
    // find gives npos after the last hyphen; min turns that into the end of the text, and the next
    // step past it ends the loop.
    const std::size_t hyphen = std::min(account.find('-', at), account.size());
    parts.push_back(std::stoll(account.substr(at, hyphen - at)));
    at = hyphen + 1;
  }
  return parts;
}
// A New Zealand number as 2-4-w-s digits without hyphens.
std::string Digits(const std::string& account, std::size_t accountWidth, std::size_t suffixWidth) {
  // With widths 8 and 3, "12-3456-0123456-00" gives "12", "3456", "00123456" and "000", joined to
  // 17 digits. Going through values lets a two-digit suffix fill a field of three or four.
  const std::vector<long long> p = Parts(account);
  return Padded(p[0], 2) + Padded(p[1], 4) + Padded(p[2], accountWidth) + Padded(p[3], suffixWidth);
}

// One payee with its payment. The first fields are stored in the records; the last ones are the
// texts expected in the files, typed by hand so that the test does not lean on the cleaning code
// it checks.
struct Payee {
  const char* code;
  const char* name;
  const char* theirRef;
  const char* accountName;
  const char* bankAccount;
  const char* ourRef;
  const char* description;
  long long cents;
  // Hand-cleaned texts: letters, digits and spaces (kind 1), and the same upper-cased.
  const char* toFromPlain;
  const char* toFromUpper;
  const char* descriptionUpper;
  const char* payeeRefPlain;  // TheirRef, else the description
  const char* payeeRefUpper;
  const char* payerCodePlain;  // TheirRef, else our name (12)
};

// Long enough to be cut at 12, 16 and 20 characters in the various records, and padded where a
// field is wider than its 22.
constexpr const char* kOurName = "Brantovale Widgets Ltd";
constexpr const char* kOurAccount = "02-0500-0987654-001";

// ALPHA has all its texts. BETA lacks a TheirRef and an account name, so the fallbacks show, and
// its "&" is dropped, leaving two spaces. GAMMA has a letter outside ASCII, a hyphen in its
// reference, no description and an amount of 5 cents. The suffixes have two or three digits, which
// tests their padding.
const std::vector<Payee>& NZPayees() {
  static const std::vector<Payee> payees = {
      {"ALPHA", "Alpha Supplies Ltd", "ACME01", "Alpha Supplies", "12-3456-0123456-00", "AP0001", "Invoice 1001", 123456,
       "Alpha Supplies Ltd", "ALPHA SUPPLIES LTD", "INVOICE 1001", "ACME01", "ACME01", "ACME01"},
      {"BETA", "Beta & Co", "", "", "01-0902-0068389-000", "AP0002", "Rent March", 200000, "Beta  Co", "BETA  CO",
       "RENT MARCH", "Rent March", "RENT MARCH", "Brantovale W"},
      {"GAMMA", "Gamma \xC3\x89lectrique", "G-77", "", "38-9000-7654321-12", "AP0003", "", 5, "Gamma lectrique",
       "GAMMA LECTRIQUE", "", "G77", "G77", "G77"},
  };
  return payees;
}

struct DateParts {
  int day, month, year;
};
DateParts SplitDate(Date1904 date) { return {DateDay(date), DateMonth(date), DateYear(date)}; }

// For amounts of zero or more: 123456 gives "1234.56" and 5 gives "0.05".
std::string Cents(long long cents) { return std::to_string(cents / 100) + "." + Padded(cents % 100, 2); }

// Gives each test a book of its own and keeps what the last Export call returned, so a test can
// look at the bytes, the error and the suggested file name separately.
class ElectronicPaymentsTest : public export_test::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // CountryType is global, so the value found is kept and put back in TearDown; otherwise a test
    // that changes it would affect the tests after it.
    savedCountry = CountryType;
    CountryType = 0;
    // Two days before the payment date that Export asks for, so a record that carries the
    // transaction's own date can be told from one that carries the file's.
    paid = MakeDate(28, 6, 2025);
  }
  void TearDown() override {
    CountryType = savedCountry;
    ExportTest::TearDown();
  }

  static void AddBank(const char* code, const char* number) {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    record_test::SetText(*account, AccountFields::Code, code);
    record_test::SetText(*account, AccountFields::BankAccountNumber, number);
    ASSERT_EQ(account->Write(), noErr);
  }

  // The payee and a payment to it from BANK, with its line on the bank account.
  void AddPayment(const Payee& payee) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Clear();
    record_test::SetText(*name, NameFields::Code, payee.code);
    record_test::SetText(*name, NameFields::Name, payee.name);
    record_test::SetText(*name, NameFields::TheirRef, payee.theirRef);
    record_test::SetText(*name, NameFields::AccountName, payee.accountName);
    record_test::SetText(*name, NameFields::BankAccountNumber, payee.bankAccount);
    ASSERT_EQ(name->Write(), noErr);
    OwnedRecord payment = NewRecordOnSelection(kTransactionTable);
    payment->Clear();
    record_test::SetText(*payment, TransactionFields::OurRef, payee.ourRef);
    record_test::SetText(*payment, TransactionFields::Type, "CP");
    record_test::SetText(*payment, TransactionFields::NameCode, payee.code);
    record_test::SetText(*payment, TransactionFields::ToFrom, payee.name);
    // The description goes through a different setter from the other texts, with the long text
    // limit.
    payment->SetTextFromString(TransactionFields::Description, payee.description, kLongTextMax);
    record_test::SetText(*payment, TransactionFields::Contra, "BANK");
    record_test::SetMoney(*payment, TransactionFields::Gross, double(payee.cents) / 100);
    payment->SetField(TransactionFields::TransDate, &paid);
    ASSERT_EQ(payment->Write(), noErr);
    // The sequence number is read after the write, as the detail lines below refer to the stored
    // payment by it.
    const auto parent = std::int32_t(payment->Selection()->CurrentSequenceNumber());
    // Two lines with empty descriptions: the bank line, which the export should fill, and a second
    // one that shows whether it keeps to the bank account.
    for (const char* account : {"BANK-", "ACCPAY-"}) {
      OwnedRecord line = NewRecordOnSelection(kDetailTable);
      line->Clear();
      line->SetField(DetailFields::ParentSeq, &parent);
      record_test::SetText(*line, DetailFields::Account, account);
      ASSERT_EQ(line->Write(), noErr);
    }
  }

  void AddNZBook() {
    AddBank("BANK", kOurAccount);
    for (const Payee& payee : NZPayees()) AddPayment(payee);
  }

  // The file of the format over every payment; empty after a refusal (error set).
  std::string Export(const std::string& format, const std::string& batch = "B1") {
    Owned<CSelection> payments = All(kTransactionTable);
    // bankCode and ourAccount stay empty, so these exports also test the fallbacks: the code comes
    // from the first payment's Contra and the number from the BANK account record.
    ElectronicPaymentRequest request;
    request.payments = payments.get();
    request.format = format;
    request.batch = batch;
    request.date = MakeDate(30, 6, 2025);
    request.ourName = kOurName;
    request.userId = "123";
    ElectronicPaymentResult result;
    const std::string path = PathOf("bank.txt");
    // A file left by an earlier export in the same test must not be read as this one's. After a
    // refusal the path then has no file and the bytes read are empty.
    std::remove(path.c_str());
    ok = ExportElectronicPayments(request, path, result, error);
    fileName = result.fileName;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (ok) {
      EXPECT_EQ(bytes, result.text);
    }
    return bytes;
  }

  int savedCountry = 0;
  Date1904 paid = 0;
  bool ok = false;
  std::string error, fileName;
};

TEST_F(ElectronicPaymentsTest, CommaSeparatedNewZealandFiles) {
  AddNZBook();
  const auto& payees = NZPayees();
  const std::string our5 = "02-0500-0987654-001";
  // The ASB file keeps the hyphens but fills the account to 7 digits and the suffix to 3, so
  // "12-3456-0123456-00" is expected as "12-3456-0123456-000".
  auto format5 = [](const Payee& p) {
    const std::vector<long long> parts = Parts(p.bankAccount);
    return Padded(parts[0], 2) + "-" + Padded(parts[1], 4) + "-" + Padded(parts[2], 7) + "-" + Padded(parts[3], 3);
  };

  std::string asb;
  for (std::size_t i = 0; i < payees.size(); ++i) {
    const Payee& p = payees[i];
    const std::string description = std::string(p.description).substr(0, 12);
    asb += "B1,2025/06/30," + our5 + "," + Padded(p.cents, 10) + "," + description + "," + p.payerCodePlain + "," +
           p.ourRef + "," + format5(p) + "," + description + "," + p.code + "," + p.ourRef + "," + p.toFromPlain;
    // The records are separated by line ends, not closed by them: the last has none, unlike in the
    // other formats tested here.
    if (i + 1 < payees.size()) asb += "\r\n";
  }
  EXPECT_EQ(Export("ASB FastNet"), asb);
  EXPECT_EQ(fileName, "FASTNET.CSV");

  // The ASB export marked the payments: their Analysis now holds its batch.
  std::string national;
  // This format writes amounts with a decimal point and the account as 17 digits without hyphens,
  // where the ASB file has zero-filled cents and hyphens.
  for (const Payee& p : payees)
    national += Cents(p.cents) + "," + Digits(p.bankAccount, 8, 3) + "," + p.toFromPlain + "," + p.ourRef + ",B1," +
                p.code + "," + p.description + "," + p.payeeRefPlain + ",Brantovale W\r\n";
  EXPECT_EQ(Export("National DirectLink"), national);
  EXPECT_EQ(fileName, "NBFILE.TXT");

  // The family's records 2 and 3, and the hash total: branch * 10^7 + account, summed,
  // its rightmost 11 digits.
  std::string records;
  // By payee the hash adds 34560123456, 9020068389 and 90007654321.
  long long total = 0, hash = 0;
  for (const Payee& p : payees) {
    records += "2," + Digits(p.bankAccount, 7, 3) + ",50," + std::to_string(p.cents) + "," + p.toFromUpper + "," +
               p.descriptionUpper + "," + p.payeeRefUpper + ",,,BRANTOVALE WIDGETS L,," + p.ourRef + ",\r\n";
    total += p.cents;
    const std::vector<long long> parts = Parts(p.bankAccount);
    hash += parts[1] * 10000000 + parts[2];
  }
  EXPECT_EQ(hash, 133587846166LL);  // worked by hand: 12 digits, so the trailer keeps 11
  const std::string trailer = "3," + std::to_string(total) + ",3," + Right(std::to_string(hash), 11, '0') + "\r\n";
  // The header carries the day the file is made beside the payment date, so the expected text has
  // to be built from today's date.
  const DateParts today = SplitDate(DateToday());
  EXPECT_EQ(Export("ANZ Direct"), "1,,,,,,20250630," + Padded(today.year, 4) + Two(today.month) + Two(today.day) +
                                      ",\r\n" + records + trailer);
  EXPECT_EQ(fileName, "ANZFILE.TXT");
  // Our account appears here as 15 digits with a two-digit suffix: 02, 0500, 0987654 and 01. Both
  // dates are year, month and day in two digits each.
  const std::string bnzHeader = "1,,,,020500098765401,7,250630," + Two(today.year % 100) + Two(today.month) +
                                Two(today.day) + ",\r\n";
  EXPECT_EQ(Export("BNZ Cash Management"), bnzHeader + records + trailer);
  EXPECT_EQ(fileName, "BNZFILE.AFI");
  // Apart from the suggested file name, Kiwibank is expected to match the BNZ file byte for byte.
  EXPECT_EQ(Export("Kiwibank"), bnzHeader + records + trailer);
  EXPECT_EQ(fileName, "PAYMENTS.KBB");
}

TEST_F(ElectronicPaymentsTest, FixedWidthNewZealandFiles) {
  AddNZBook();
  const auto& payees = NZPayees();
  // Our own number as 18 digits, "020500009876540001": the account part fills 8 places and the
  // suffix 4.
  const std::string our18 = Digits(kOurAccount, 8, 4);

  std::string westpac;
  int sequence = 1;
  for (const Payee& p : payees) {
    const std::string record = "D" + Padded(sequence++, 6) + Digits(p.bankAccount, 8, 4) + "50DC" + Padded(p.cents, 15) +
                               Left(p.toFromUpper, 20) + Left(p.descriptionUpper, 12) + Left(p.payeeRefUpper, 12) +
                               Spaces(12) + our18 + Left("BRANTOVALE WIDGETS LTD", 20) + Spaces(42);
    // Checks the test's own layout first, so that a slip in a width here is not taken for an error
    // of the format.
    ASSERT_EQ(record.size(), 180u);
    westpac += record + "\r\n";
  }
  EXPECT_EQ(Export("WestPac DeskBank"), westpac);
  EXPECT_EQ(fileName, "WESTPAC.TXT");

  // TSB: the check number of record A is YY + DD + MM; record S sums the last digit of
  // each payee's 8-digit account part.
  std::string tsb = "A0300625" "0000" + Padded(25 + 30 + 6, 3, ' ') + our18 + "0000" + Spaces(123) + "\r\n";
  long long total = 0, digits = 0;
  for (const Payee& p : payees) {
    // The date near the end, 28062025, is the transaction's own, while record A carries the
    // payment date, 30 June.
    const std::string record = "D0" + Digits(p.bankAccount, 8, 4) + "000000" + Padded(p.cents, 11, ' ') +
                               "    153960    " + Left(p.toFromUpper, 20) + Left(p.descriptionUpper, 12) +
                               Left(p.payeeRefUpper, 12) + Left(p.ourRef, 12) + Left("BRANTOVALE WIDGETS LTD", 20) +
                               "0" + our18 + "N28062025" + Spaces(5);
    ASSERT_EQ(record.size(), 160u);
    tsb += record + "\r\n";
    total += p.cents;
    digits += Parts(p.bankAccount)[2] % 10;
  }
  // The count is 3, the total 323461 cents fills 11 places, and the last digits 6, 9 and 1 add up
  // to 16, written "0016".
  tsb += "S0003" + Padded(total, 11) + Padded(digits, 4) + Spaces(140) + "\r\n";
  EXPECT_EQ(Export("TSB Bank Access"), tsb);
  EXPECT_EQ(fileName, "TSBFILE.TXT");
}

struct ABAPayee {
  const char* code;
  const char* name;
  const char* accountName;
  const char* bankAccount;
  const char* description;
  long long cents;
  const char* title;      // hand-cleaned: the account name, else the payee name (32)
  const char* lodgement;  // hand-cleaned: TheirRef (none here), else the description (18)
};

// An account number's BSB and account part as the detail record lays them out: the part
// after "nnn-nnn-" right-justified in 9 with leading zeros as spaces, or zero-filled.
std::string ABAAccount(const std::string& number, bool zeroFilled) {
  // The account 12345 gives "    12345", or "000012345" when zero-filled.
  const long long account = Parts(number)[2];
  return zeroFilled ? Padded(account, 9) : Padded(account, 9, ' ');
}
std::string BSB(const std::string& number) {
  const std::vector<long long> parts = Parts(number);
  return Padded(parts[0], 3) + "-" + Padded(parts[1], 3);
}

TEST_F(ElectronicPaymentsTest, ABAFilesBalancedAndNot) {
  CountryType = 1;
  // ALPHA's number begins with 08 and BETA's does not, which matters for the zero filling below.
  // BETA's account fills all 9 places, and with neither an account name nor a description it is
  // expected to show its payee name and a "?".
  const std::vector<ABAPayee> payees = {
      {"ALPHA", "Alpha Supplies Pty", "Alpha Supplies", "083-004-12345", "Invoice 1001", 123456, "ALPHA SUPPLIES",
       "INVOICE 1001"},
      {"BETA", "Beta & Co", "", "633-000-987654321", "", 200000, "BETA  CO", "?"},
  };
  for (const auto& [ourAccount, file, mnemonic] :
       {std::tuple{"062-000-012345678", "CBA.EFT", "CBA"}, std::tuple{"083-170-000111222", "NAB.ABA", "NAB"}}) {
    SCOPED_TRACE(ourAccount);
    // Starts a fresh book for each of our two accounts. TearDown has to come first: it restores
    // CountryType before SetUp saves it again, so the value 1 set by this test is not what gets
    // saved. SetUp leaves 0, hence the assignment after it.
    TearDown();
    SetUp();
    CountryType = 1;
    AddBank("BANK", ourAccount);
    // The hand-cleaned fields of Payee stay empty, as this test takes its expected texts from
    // ABAPayee.
    for (const ABAPayee& p : payees)
      AddPayment({p.code, p.name, "", p.accountName, p.bankAccount, "AP", p.description, p.cents, "", "", "", "", "",
                  ""});
    const std::string descriptive = "0" + Spaces(17) + "01" + mnemonic + Spaces(7) + "BRANTOVALE WIDGETS LTD    " +
                                    "000123" + "PAYMENTS    " + "300625" + Spaces(40) + "\r\n";
    for (const bool balanced : {false, true}) {
      // Zero filling is expected only in the balanced file from the NAB account, for our own
      // number and for payees whose number begins with 08. Our account then reads "000111222", and
      // otherwise "   111222".
      const bool nab = balanced && std::string(mnemonic) == "NAB";
      std::string expected = descriptive;
      long long total = 0;
      const std::string traceAccount = ABAAccount(ourAccount, nab);
      for (const ABAPayee& p : payees) {
        const bool payeeNab = std::string(p.bankAccount).substr(0, 2) == "08";
        const std::string record = "1" + BSB(p.bankAccount) + ABAAccount(p.bankAccount, nab && payeeNab) + " 50" +
                                   Padded(p.cents, 10) + Left(p.title, 32) + Left(p.lodgement, 18) + BSB(ourAccount) +
                                   traceAccount + "BRANTOVALE WIDGE" + "00000000";
        EXPECT_EQ(record.size(), 120u);
        expected += record + "\r\n";
        total += p.cents;
      }
      // The balanced file has one more detail record, against our own account, with code 13 and
      // the sum of the payments; the batch stands in its reference field.
      if (balanced)
        expected += "1" + BSB(ourAccount) + traceAccount + " 13" + Padded(total, 10) + Left("BRANTOVALE WIDGETS LTD", 32) +
                    Left("B1", 18) + BSB(ourAccount) + traceAccount + "BRANTOVALE WIDGE" + "00000000\r\n";
      // With payments of 123456 and 200000 cents the balanced trailer shows 0, 323456, 323456 and
      // 3 records. The other one shows 323456, 323456, 0 and 2 records.
      expected += "7999-999" + Spaces(12) + Padded(balanced ? 0 : total, 10) + Padded(total, 10) +
                  Padded(balanced ? total : 0, 10) + Spaces(24) + Padded(balanced ? 3 : 2, 6) + Spaces(40) + "\r\n";
      EXPECT_EQ(Export(balanced ? "ABA balanced" : "ABA non balanced"), expected) << balanced;
      EXPECT_EQ(fileName, file);
    }
  }
}

TEST_F(ElectronicPaymentsTest, InvalidPayeeAccountRefusesAndWritesNothing) {
  AddNZBook();
  // One number lacks a part, one has nine digits in the account part, one is empty and one has a
  // letter among its digits.
  for (const char* bad : {"01-0902-68389", "01-0902-123456789-000", "", "01-09x2-0068389-000"}) {
    SCOPED_TRACE(bad);
    OwnedRecord payee(NewRecordOnSelection(kNameTable));
    payee->Selection()->SelectAll();
    for (std::int32_t i = 0; i < payee->Selection()->Count(); ++i) {
      // Only BETA is spoiled. ALPHA comes before it and passes, so the refusal comes after a good
      // payee has already been checked.
      if (!payee->LoadAt(i) || FieldText(*payee, NameFields::Code) != "BETA") continue;
      ASSERT_TRUE(payee->LoadWithLock());
      record_test::SetText(*payee, NameFields::BankAccountNumber, bad);
      ASSERT_EQ(payee->Write(), noErr);
      payee->Selection()->UnlockCurrentRecord();
    }
    EXPECT_EQ(Export("ANZ Direct"), "");
    EXPECT_FALSE(ok);
    // The message must quote the number just as stored, including the empty one, which leaves
    // empty brackets.
    EXPECT_EQ(error, std::string("The supplier BETA has an invalid bank account number (") + bad +
                         ").\r\rBank accounts must be formatted in the Name record in the form NN-NNNN-nNNNNNN-nNN.");
    EXPECT_FALSE(std::ifstream(PathOf("bank.txt")).good());
  }
  // No payment was marked.
  Owned<CSelection> payments = All(kTransactionTable);
  OwnedRecord payment(NewRecordForTable(kTransactionTable));
  payment->AttachSelection(payments.get());
  for (std::int32_t i = 0; i < payments->Count(); ++i) {
    ASSERT_TRUE(payment->LoadAt(i));
    // The payee check runs before any marking, so the batch must be missing from ALPHA and GAMMA
    // as well, whose numbers are valid.
    EXPECT_EQ(FieldText(*payment, TransactionFields::Analysis), "");
  }
}

TEST_F(ElectronicPaymentsTest, RefusalsOfFormatAndBatch) {
  AddNZBook();
  EXPECT_EQ(Export("ASB FastNet", ""), "");  // ASB needs a batch
  EXPECT_FALSE(ok);
  EXPECT_EQ(Export("ABA balanced"), "");  // not a New Zealand format
  EXPECT_FALSE(ok);
  // No format is offered for this country, so the export stops at its first check with the general
  // message and never looks up "ANZ Direct" by name.
  CountryType = 5;
  EXPECT_EQ(Export("ANZ Direct"), "");
  EXPECT_EQ(error, "There are no installed plugins for this facility that are appropriate for your country.");
}

TEST_F(ElectronicPaymentsTest, ExportMarksPaymentsAndTheirBankLines) {
  AddNZBook();
  // An empty answer would mean a refusal, so the marks are examined only after an export that gave
  // bytes.
  ASSERT_FALSE(Export("Kiwibank", "BATCH7").empty());
  Owned<CSelection> payments = All(kTransactionTable);
  OwnedRecord payment(NewRecordForTable(kTransactionTable));
  payment->AttachSelection(payments.get());
  for (std::int32_t i = 0; i < payments->Count(); ++i) {
    ASSERT_TRUE(payment->LoadAt(i));
    EXPECT_EQ(FieldText(*payment, TransactionFields::Analysis), "BATCH7");
  }
  // Each payment's line on the bank account now holds the payee's account number; the
  // other line is untouched.
  Owned<CSelection> lines = All(kDetailTable);
  OwnedRecord line(NewRecordForTable(kDetailTable));
  line->AttachSelection(lines.get());
  std::vector<std::string> bankLines, otherLines;
  for (std::int32_t i = 0; i < lines->Count(); ++i) {
    ASSERT_TRUE(line->LoadAt(i));
    (FieldText(*line, DetailFields::Account) == "BANK-" ? bankLines : otherLines)
        .push_back(line->GetFieldString(DetailFields::Description));
  }
  // The descriptions hold the numbers as stored in the name records: ALPHA keeps its two-digit
  // suffix, although the file pads it. The order is that in which the payments were added.
  EXPECT_EQ(bankLines, (std::vector<std::string>{"12-3456-0123456-00", "01-0902-0068389-000", "38-9000-7654321-12"}));
  EXPECT_EQ(otherLines, (std::vector<std::string>{"", "", ""}));
}

TEST_F(ElectronicPaymentsTest, ShellFormatWritesTheFile) {
  AddNZBook();
  ExportRequest request;
  request.table = "Transaction";
  // The text after "bank:" is the format's name, followed by options separated by semicolons. No
  // user number is given here.
  request.format = "bank:WestPac DeskBank;batch=B9;date=2025-06-30;name=Brantovale Widgets Ltd";
  request.output = PathOf("westpac.txt");
  std::string failure;
  EXPECT_EQ(APIExport(request, failure), request.output);
  EXPECT_EQ(failure, "");
  std::ifstream in(request.output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Three records of 180 characters, each with a two-byte line end: 546 bytes.
  EXPECT_EQ(bytes.size(), 3u * 182);
  EXPECT_EQ(bytes.substr(0, 7), "D000001");
}

}  // namespace
