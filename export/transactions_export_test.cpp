// The transactions export on a document the program made: the round trip (transactions
// exported in the repeating shape import again through the default map as the same
// transactions and post to the same ledger movements), the shapes' columns and line
// choices, the options window's modes, and the Exporting privilege.
#include "export/transactions_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/posting_command.h"
#include "export/api_export.h"
#include "foundation/object.h"
#include "import/transaction_import_test_util.h"
#include "documents/privileges.h"
#include "documents/global.h"
#include "storage/text_file.h"

namespace {

using namespace trn_import_test;

// getline yields nothing after a final separator, so the last empty part is added by hand: "a" and
// a tab give two parts. Without it, rows ending in empty columns would be counted short. Empty
// text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// Runs exports against the imported document and keeps the latest output both as lines and as raw
// text.
class TransactionsExportTest : public TransactionImportTest {
 protected:
  // The export of the transactions with these sequence numbers (all when empty) as lines.
  std::vector<std::string> Export(std::uint8_t mode, const std::vector<std::uint32_t>& sequences = {},
                                  OSErr* code = nullptr) {
    Owned<CSelection> selection(NewSelection(kTransactionTable));
    if (sequences.empty()) selection->SelectAll();
    else selection->Clear();
    for (std::uint32_t sequence : sequences)
      selection->Search(kSearchAdd, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
    const std::string path = folder + "/export.txt";
    // Each export starts without the file of the one before, so old output cannot pass for new.
    std::remove(path.c_str());
    Owned<CTextFile> file(new CTextFile);
    file->Init();
    EXPECT_EQ(file->SetPath(path.c_str()), noErr);
    EXPECT_EQ(file->Create(0, 0, false), noErr);
    const OSErr result = ExportTransactions(*selection, file.get(), mode);
    // Without a code pointer any error fails the test; with one, the caller judges the result.
    if (code) *code = result;
    else EXPECT_EQ(result, noErr);
    std::ifstream in(path, std::ios::binary);
    // The file can be read back here because the export closes it before returning. The unchanged
    // bytes are kept for tests that import them or look at the XML.
    text = std::string(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> lines;
    for (std::string line : Split(text, '\n')) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  static void Post(const std::vector<std::uint32_t>& sequences) {
    Owned<CSelection> selection(NewSelection(kTransactionTable));
    selection->Clear();
    for (std::uint32_t sequence : sequences)
      selection->Search(kSearchAdd, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
    ASSERT_TRUE(PostSelectedTransactions(*selection, kPostSilently, -1));
  }
  // Each line's columns without the first (a journal's reference is always new).
  static std::vector<std::string> WithoutReferences(std::vector<std::string> lines) {
    // Every line must contain a tab, since substr throws when find returns npos. Sorting
    // afterwards makes the comparison independent of the order of the transactions.
    for (std::string& line : lines) line = line.substr(line.find('\t'));
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // One transaction for each of several types, so that the round trip covers sales, purchases,
  // receipts, payments and a journal. The journal's amounts, 80 and -80, cancel out.
  std::vector<Cells> Fixture() {
    return {Invoice("INV1"), Transaction("CI", "B1", "SUPP", "2000", {"5000", "5100"}, {200, 10}),
            Transaction("CR", "R1", "", "1000", {"4000", "4100"}, {20, 30}),
            Transaction("CP", "P1", "SUPP", "1000", {"5000"}, {40}),
            Transaction("JN", "", "", "", {"5000", "4000"}, {80, -80})};
  }

  // The latest export as written; the next call of Export replaces it.
  std::string text;
};

// Compares two things after the second import: the exported rows, and how far each ledger balance
// moved.
TEST_F(TransactionsExportTest, ExportedTransactionsImportAgainAsTheSameAndPostTheSame) {
  const std::map<std::string, double> start = Balances();
  ASSERT_TRUE(Import(Source(Fixture()))) << AllMessages();
  // A copy, because the second import fills written with its own sequence numbers.
  const std::vector<std::uint32_t> originals = written;
  Post(originals);
  const std::map<std::string, double> once = Balances();
  const std::vector<std::string> exported = Export(kTransExportRepeating, originals);
  // The header and one row per transaction.
  ASSERT_EQ(exported.size(), originals.size() + 1);

  // The file goes back in through the default map unchanged.
  ASSERT_TRUE(Import(text)) << AllMessages();
  ASSERT_EQ(written.size(), originals.size());
  // Posted before exporting again, as the originals were; otherwise the status column would read
  // "U" against "P".
  Post(written);
  const std::vector<std::string> again = Export(kTransExportRepeating, written);
  EXPECT_EQ(again.front(), exported.front());
  EXPECT_EQ(WithoutReferences({again.begin() + 1, again.end()}), WithoutReferences({exported.begin() + 1, exported.end()}));
  // Both postings must move a ledger equally: from 0 to 100 and then to 200, for example. The
  // tolerance of half a cent absorbs floating-point rounding.
  for (const auto& [ledger, balance] : Balances())
    EXPECT_NEAR(balance - once.at(ledger), once.at(ledger) - start.at(ledger), 0.005) << ledger;
}

TEST_F(TransactionsExportTest, ShapesChooseTheirColumnsAndLines) {
  ASSERT_TRUE(Import(Source({Invoice("INV1"), Transaction("JN", "", "", "", {"5000", "4000"}, {80, -80})})))
      << AllMessages();
  const std::uint32_t invoice = written[0], journal = written[1];
  // Only the invoice is posted; the journal stays unposted for the status check at the end.
  Post({invoice});

  // Repeating: 39 + 24 + 15 + 9 columns; the user lines' accounts joined by GS; the
  // system lines (the receivables contra and the tax) in their own block.
  std::vector<std::string> lines = Export(kTransExportRepeating, {invoice});
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> header = Split(lines[0], '\t');
  std::vector<std::string> columns = Split(lines[1], '\t');
  ASSERT_EQ(header.size(), 87u);
  ASSERT_EQ(columns.size(), 87u);
  EXPECT_EQ(header[39], "u.Detail.Account");
  EXPECT_EQ(header[44], "u.Detail.Net");
  EXPECT_EQ(header[78], "s.Detail.Account");
  EXPECT_EQ(columns[3], "DI");
  EXPECT_EQ(columns[39], std::string("4000") + kGS + "4100");
  EXPECT_EQ(columns[44], std::string("100.00") + kGS + "50.00");
  // The tax on each line is 15 % of the net above it: 15.00 on 100.00 and 7.50 on 50.00.
  EXPECT_EQ(columns[45], std::string("15.00") + kGS + "7.50");
  EXPECT_EQ(columns[39 + 24 + 9], "P");  // Status
  // Searched for within the joined accounts, so the place of the receivables line among the system
  // lines does not matter.
  EXPECT_NE(columns[78].find("1100"), std::string::npos);

  // Line per detail: 39 + 11 + 25 + 6 columns; system lines marked "S" unless left out.
  lines = Export(kTransExportPerLine, {invoice});
  const std::size_t all = lines.size() - 1;
  // The invoice has two user lines, so more than two rows means that system lines were exported as
  // well.
  ASSERT_GT(all, 2u);
  EXPECT_EQ(Split(lines[0], '\t').size(), 81u);
  std::size_t system = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    columns = Split(lines[i], '\t');
    ASSERT_EQ(columns.size(), 81u) << lines[i];
    // Index 75 is the first summary column, after 39 + 11 + 25; index 80 is the last.
    if (columns[75] == "S") ++system;
    EXPECT_EQ(columns[80], std::to_string(invoice));
  }
  EXPECT_EQ(system, all - 2);
  // The header and the two user lines.
  EXPECT_EQ(Export(kTransExportUserLines, {invoice}).size(), 3u);

  // A journal's net is its debit less its credit; an unposted transaction is "U".
  lines = Export(kTransExportUserLines, {journal});
  ASSERT_EQ(lines.size(), 3u);
  // Index 56 is the net: 50 transaction columns, then account, department and four more detail
  // columns come before it.
  EXPECT_EQ(Split(lines[1], '\t')[56], "80.00");
  EXPECT_EQ(Split(lines[2], '\t')[56], "-80.00");
  // Index 49 is the last of the 11 further transaction columns.
  EXPECT_EQ(Split(lines[2], '\t')[49], "U");
}

TEST_F(TransactionsExportTest, ATransactionWithoutLinesGivesEmptyLineColumns) {
  // Written directly as a record, without the import, so that no detail lines come with it.
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Clear();
  SetText(*trans, TransactionFields::Type, "JN");
  ASSERT_EQ(trans->Write(), noErr);
  const std::vector<std::string> lines = Export(kTransExportRepeating, {trans->Selection()->CurrentSequenceNumber()});
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> columns = Split(lines[1], '\t');
  ASSERT_EQ(columns.size(), 87u);
  // All 87 columns are still there: indexes 39 to 62 are the user-line block and 78 to 86 the
  // system-line block.
  for (std::size_t i = 39; i < 63; ++i) EXPECT_EQ(columns[i], "") << i;
  for (std::size_t i = 78; i < 87; ++i) EXPECT_EQ(columns[i], "") << i;
}

TEST_F(TransactionsExportTest, OptionsWindowModesAndPrivilege) {
  // Turning a mode into options and back must give the same mode for all four values.
  for (std::uint8_t mode = 0; mode <= kTransExportXML; ++mode)
    EXPECT_EQ(TransactionExportOptions::FromMode(mode).Mode(), mode);
  EXPECT_TRUE(TransactionExportOptions::FromMode(kTransExportPerLine).OmitSystemLinesEnabled());
  EXPECT_FALSE(TransactionExportOptions::FromMode(kTransExportRepeating).OmitSystemLinesEnabled());
  EXPECT_FALSE(TransactionExportOptions::FromMode(kTransExportXML).OmitSystemLinesEnabled());

  ASSERT_TRUE(Import(Source({Invoice("INV1")}))) << AllMessages();
  Export(kTransExportXML);
  // rfind with position 0 matches only at the very start, so this tests the prefix.
  EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("INV1"), std::string::npos);

  // A user holding every privilege but Exporting.
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  std::string held;
  for (std::int16_t privilege = 32; privilege <= 146; ++privilege)
    if (privilege != kExportingPrivilege) held += char(privilege);
  SetCurrentPrivileges(PrivilegeTextFromCharacters(held));
  // Starts as noErr, so the check below passes only if the export reported the refusal itself.
  OSErr code = noErr;
  Export(kTransExportRepeating, {}, &code);
  EXPECT_EQ(code, kExportPrivilegeErr);
  // The checks above are EXPECTs, which do not leave the test on failure, so this reset is reached
  // and later tests do not inherit the reduced privileges.
  ResetPrivilegeState();
}

}  // namespace
