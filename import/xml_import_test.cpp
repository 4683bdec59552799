// The XML import on a real document: import files of transactions with their detail lines,
// of names and of the tables read in fixed columns, the options and attributes a file
// carries, and every refusal (malformed XML, unknown tables, records and fields, a bad
// record) with what it leaves written.
#include "import/xml_import.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "import/transaction_fields.h"
#include "import/transaction_import_test_util.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "storage/text_io_test_util.h"

namespace {

using namespace trn_import_test;

// Each import resets xmlResult and the messages, but records stay in the document from one import
// to the next within a test. A later import therefore meets the codes an earlier one wrote, and
// several tests depend on that.
class XMLImportTest : public TransactionImportTest {
 protected:
  // Returns the importer's own answer, which is true even when records were rejected. A test that
  // expects a clean import must also look at xmlResult.errors.
  bool ImportXML(const std::string& xml, bool check = false) {
    // A fresh result keeps counts of an earlier import in the same test out of this one.
    xmlResult = ImportResult();
    xmlResult.importAfterCheck = check ? 0 : 1;
    // Messages left from an earlier import could satisfy a later Said check by mistake.
    gMessages.clear();
    CMemTextFile* source = MemTextFileWith(xml);
    const bool read = ImportXMLFile(*source, xmlResult);
    source->Dispose();
    return read;
  }
  static std::string Head() { return "<?xml version=\"1.0\"?>\n"; }

  // Besides the counts, nextSequence matters after a transaction import: it is the key by which
  // the test finds the stored transaction.
  ImportResult xmlResult;
};

// Imports one invoice of two lines, 100.00 + 50.00 net and 15.00 + 7.50 tax, which make up its
// gross of 172.50. It then imports the same invoice again as a replacement of the first.
TEST_F(XMLImportTest, TransactionsComeWithTheirDetailLines) {
  // The break in the description is written as &#13; because an XML parser turns a literal line
  // end into a line feed. Only the character reference brings a carriage return through, as the
  // check of Description expects.
  const std::string xml = Head() +
      "<table name=\"Transaction\">\n"
      "<transaction><type>DI</type><ourref>INV9</ourref><namecode>CUST</namecode><contra>1100</contra>"
      "<transdate>20240215</transdate><description>Two&#13;lines</description>\n"
      "<subfile name=\"Detail\">"
      "<detail><detail.account>4000</detail.account><detail.taxcode>S</detail.taxcode><detail.net>100.00</detail.net>"
      "<detail.tax>15.00</detail.tax><detail.gross>115.00</detail.gross></detail>"
      "<detail><detail.account>4100</detail.account><detail.taxcode>S</detail.taxcode><detail.net>50.00</detail.net>"
      "<detail.tax>7.50</detail.tax><detail.gross>57.50</detail.gross></detail>"
      "</subfile><gross>172.50</gross></transaction>\n"
      "</table>\n";
  ASSERT_TRUE(ImportXML(xml)) << AllMessages();
  EXPECT_EQ(xmlResult.errors, 0) << AllMessages();
  EXPECT_EQ(xmlResult.created, 1);
  OwnedRecord trans = Stored(xmlResult.nextSequence);
  EXPECT_EQ(TextOf(*trans, TransactionFields::OurRef), "INV9");
  EXPECT_EQ(TextOf(*trans, TransactionFields::Description), "Two\rlines");
  // For this DI transaction the detail.net amounts arrive on the credit side, C100.00 and C50.00,
  // while the debit stays at 0.00.
  EXPECT_EQ(Lines(xmlResult.nextSequence),
            (std::vector<std::string>{"4000- D0.00 C100.00 T15.00 G115.00", "4100- D0.00 C50.00 T7.50 G57.50"}));

  // The table's update and seqnum replace it: the earlier invoice goes, the replacement stays.
  const std::uint32_t first = xmlResult.nextSequence;
  std::string replacing = xml;
  // The 27 characters replaced are the 26 of the opening tag and the line break after it. The new
  // tag can only be built now, since it carries the sequence number the first import gave.
  replacing.replace(replacing.find("<table name=\"Transaction\">"), 27,
                    "<table name=\"Transaction\" update=\"true\" seqnum=\"" + std::to_string(first) + "\">");
  ASSERT_TRUE(ImportXML(replacing)) << AllMessages();
  EXPECT_EQ(xmlResult.errors, 0) << AllMessages();
  // The replacement is stored under a sequence number of its own, so anything still holding the
  // old number no longer finds the invoice.
  EXPECT_NE(xmlResult.nextSequence, first);
  Owned<CSelection> earlier(NewSelection(kTransactionTable));
  earlier->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(first));
  EXPECT_EQ(earlier->Count(), 0) << "the replaced invoice is still there";
}

TEST_F(XMLImportTest, TablesOfAnImportElementAndTheirAttributes) {
  // Reads the sequence number the next name will get, so that the contact can point to its parent
  // in the same file, before that parent exists. This holds only while Acme is the first name
  // written after this point.
  const std::uint32_t acme = [] {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    return name->Selection()->NextSequenceNumber();
  }();
  const std::string xml = Head() + "<brantovale>\n<import>\n"
      "<table name=\"name\">\n"
      "<name><code>acme co</code><name>Acme</name><comment system=\"true\">kept out</comment></name>\n"
      "<name system=\"true\"><code>SKIPPED</code></name>\n"
      "</table>\n"
      "<table name=\"Contacts\"><contacts><parentseq>" + std::to_string(acme) +
      "</parentseq><contact>Ann</contact></contacts></table>\n"
      "<table name=\"User\" do_import=\"false\"><user><key>checked</key><data>only</data></user></table>\n"
      "</import>\n</brantovale>\n";
  ASSERT_TRUE(ImportXML(xml)) << AllMessages();
  // The two are Acme and the contact Ann. Neither the record marked system nor the user record
  // that is only checked adds to the count.
  EXPECT_EQ(xmlResult.created, 2) << AllMessages();
  // The file says "acme co"; the code is stored in capitals with the space turned into an
  // underscore.
  Owned<CRecord> name = FindOneByCode(kNameTable, NameFields::Code, "ACME_CO");
  ASSERT_TRUE(name);
  // Passing over a system field costs only that field: the record is still written and a message
  // names its line.
  EXPECT_EQ(TextOf(*name, NameFields::Comment), "");
  EXPECT_TRUE(Said("Line 5: field not importable"));
  EXPECT_FALSE(FindOneByCode(kNameTable, NameFields::Code, "SKIPPED"));
  EXPECT_EQ(Count(kContactsTable), 1);
  EXPECT_EQ(Count(kUserTable), 0);  // do_import="false": checked only
}

// The other tables of an import file, each through its importer: memos and recipes attach
// to the name and item their link field's SequenceNumber names, user records by key, job
// sheet items and fixed assets by field name, a worked-out field among them.
TEST_F(XMLImportTest, MemosRecipesUserRecordsJobSheetItemsAndAssets) {
  // Stores one record directly, without the importer, and returns its sequence number for use as a
  // link. The write is checked with EXPECT because a fatal ASSERT cannot be used in a function
  // that returns a value.
  auto Write = [](std::int16_t table, const std::function<void(CRecord&)>& fill) {
    OwnedRecord record = NewRecordOnSelection(table);
    record->Clear();
    fill(*record);
    EXPECT_EQ(record->Write(), noErr);
    return record->Selection()->CurrentSequenceNumber();
  };
  // Both items get the account 5100, which the job sheet check further down relies on.
  auto Item = [&](const std::string& code, std::uint32_t flags) {
    return Write(kProductTable, [&](CRecord& item) {
      SetTextField(item, ProductFields::Code, code);
      SetTextField(item, ProductFields::COGAcct, "5100");
      SetField32(item, ProductFields::Flags, flags);
    });
  };
  const std::uint32_t kit = Item("KIT", 0x8);
  Item("PART", 0x4);
  Write(kJobTable, [](CRecord& job) { SetTextField(job, JobFields::Code, "J1"); });
  // The rate of 12.5 is set only here; the asset in the file asks for its rate to be worked out
  // and names this category.
  Write(kAssetCatTable, [](CRecord& category) {
    SetTextField(category, AssetCatFields::Code, "PLANT");
    SetDoubleField(category, AssetCatFields::Rate, 12.5);
  });
  const std::uint32_t customer = FindOneByCode(kNameTable, NameFields::Code, "CUST")->Selection()->CurrentSequenceNumber();
  // The values "part", "j1" and "dv" are in small letters on purpose: the checks expect them
  // stored as PART, J1 and DV. The two link fields must hold real sequence numbers, so the text is
  // built after the records above are written.
  const std::string xml = Head() + "<brantovale><import>\n"
      "<table name=\"Memo\"><memo><memo.nameseq>" + std::to_string(customer) +
      "</memo.nameseq><memo.date>20240215</memo.date><memo.text>Rang about the order</memo.text></memo></table>\n"
      "<table name=\"Build\"><build><build.productseq>" + std::to_string(kit) +
      "</build.productseq><build.qty>2</build.qty><build.partcode>part</build.partcode></build></table>\n"
      "<table name=\"User2\"><user2><devkey>7</devkey><key>colours</key><text1>navy</text1></user2></table>\n"
      "<table name=\"JobSheet\"><jobsheet><job>j1</job><qty>1</qty><resource>PART</resource>"
      "<status>Budget</status><costprice>-40</costprice><type work-it-out=\"true\"/></jobsheet></table>\n"
      "<table name=\"Asset\"><asset><code>LATHE</code><description>Lathe</description><category>PLANT</category>"
      "<qty>1</qty><cost>5000</cost><acquisitiondate>20240110</acquisitiondate><type>dv</type>"
      "<rate work-it-out=\"true\"/></asset></table>\n"
      "</import></brantovale>\n";
  ASSERT_TRUE(ImportXML(xml)) << AllMessages();
  EXPECT_EQ(xmlResult.errors, 0) << AllMessages();
  // One record from each of the five tables.
  EXPECT_EQ(xmlResult.created, 5) << AllMessages();
  Owned<CRecord> memo = FindOneByCode(kMemoTable, MemoFields::Text, "Rang about the order");
  ASSERT_TRUE(memo);
  EXPECT_EQ(RawField32(*memo, MemoFields::NameSeq), customer);
  // The file gives no order; the importer numbers this memo 1.
  EXPECT_EQ(RawField16(*memo, MemoFields::Order), 1);
  Owned<CRecord> row = FindOneByCode(kBuildTable, BuildFields::PartCode, "PART");
  ASSERT_TRUE(row);
  EXPECT_EQ(RawField32(*row, BuildFields::ProductSeq), kit);
  EXPECT_DOUBLE_EQ(row->GetNumber(BuildFields::Qty), 2);
  Owned<CRecord> user = FindOneByCode(kUser2Table, User2Fields::Key, "colours");
  ASSERT_TRUE(user);
  EXPECT_EQ(RawField32(*user, User2Fields::DevKey), 7u);
  EXPECT_EQ(TextOf(*user, User2Fields::Text1), "navy");
  Owned<CRecord> item = FindOneByCode(kJobSheetTable, JobSheetFields::Job, "J1");
  ASSERT_TRUE(item);
  // The job sheet item names no account in the file, so 5100 comes from the PART item it uses as
  // its resource.
  EXPECT_EQ(TextOf(*item, JobSheetFields::Account), "5100");
  Str255 type;
  item->GetFieldText(JobSheetFields::Type, type);
  EXPECT_EQ(PStrToString(type), "IN");  // a budget item of negative cost
  Owned<CRecord> asset = FindOneByCode(kAssetTable, AssetFields::Code, "LATHE");
  ASSERT_TRUE(asset);
  EXPECT_EQ(TextOf(*asset, AssetFields::Type), "DV");
  // Matches the rate of the PLANT category, as the file leaves the asset's own rate to be worked
  // out.
  EXPECT_DOUBLE_EQ(asset->GetNumber(AssetFields::Rate), 12.5);
}

// "update" (exactly "true", its name in any case) updates the record of the same code;
// without it the code is refused as in use.
TEST_F(XMLImportTest, UpdateChangesTheRecordOfTheSameCode) {
  // The attributes are put straight after the table's name, so each caller begins them with a
  // space.
  auto File = [](const std::string& attributes) {
    return Head() + "<table name=\"Name\"" + attributes + "><name><code>CUST</code><name>Renamed Ltd</name></name></table>\n";
  };
  // The name "Update" is accepted in any case but the value "TRUE" is not, so the flag stays off
  // and CUST is refused. The import still answers true, since the file itself was read to its end.
  ASSERT_TRUE(ImportXML(File(" Update=\"TRUE\"")));
  EXPECT_TRUE(Said("Line 2: The code “CUST” is already in use.")) << AllMessages();
  ASSERT_TRUE(ImportXML(File(" UPDATE=\"true\"")));
  EXPECT_EQ(xmlResult.errors, 0) << AllMessages();
  EXPECT_EQ(xmlResult.updated, 1);
  EXPECT_EQ(TextOf(*FindOneByCode(kNameTable, NameFields::Code, "CUST"), NameFields::Name), "Renamed Ltd");
  // The count is unchanged because the record was altered in place, not added beside the old one.
  EXPECT_EQ(Count(kNameTable), 2);
}

// A check (the shared import's check parameter) names what the import would refuse and
// writes nothing, in every table.
TEST_F(XMLImportTest, ACheckNamesTheRefusedRecordsAndWritesNothing) {
  auto File = [](const std::string& code) {
    return Head() + "<brantovale><import>\n<table name=\"Name\"><name><code>NEW1</code></name>\n<name><code>" + code +
           "</code></name></table>\n<table name=\"User\"><user><key>k</key><data>d</data></user></table>\n"
           "</import></brantovale>\n";
  };
  ASSERT_TRUE(ImportXML(File("CUST"), true));
  EXPECT_TRUE(Said("Line 4: The code “CUST” is already in use.")) << AllMessages();
  ASSERT_TRUE(ImportXML(File("NEW2"), true));
  EXPECT_EQ(xmlResult.errors, 0) << AllMessages();
  // Records that pass a check are not counted as created, though all three here would be accepted.
  EXPECT_EQ(xmlResult.created, 0);
  EXPECT_EQ(Count(kNameTable), 2);
  EXPECT_EQ(Count(kUserTable), 0);
  ASSERT_TRUE(ImportXML(File("NEW2")));
  // NEW1, NEW2 and the user record. Had either check written anything, NEW1 would now be refused
  // as in use.
  EXPECT_EQ(xmlResult.created, 3);
}

TEST_F(XMLImportTest, RefusalsSayWhereAndWriteNothingOfTheirTable) {
  // The read member is the expected answer of the import: false where the text cannot be taken as
  // XML at all, true where it is read but its content is refused.
  struct Case {
    std::string body;
    bool read;
    const char* message;
  };
  const std::string good = "<name><code>GOOD</code></name>";
  const Case cases[] = {
      {"<table name=\"Name\">" + good + "<name><code>BAD", false, "xml error"},
      {"<table name=\"Name\">" + good + "\n" + good + "</table>", true, "Line 3: The code “GOOD” is already in use."},
      {"<table name=\"Account\"><account/></table>", true, "cannot import unknown table"},
      {"<table name=\"Name\"><job><code>X</code></job></table>", true, "expected recordname element"},
      {"<table name=\"Name\"><name><nosuchfield>1</nosuchfield></name></table>", true,
       "expected fieldname element or <subfile>"},
      {"<table name=\"Name\">" + good + "<name><code calculated=\"true\">Today()</code></name></table>", true,
       "error in expression: Today()"},
      {"<table name=\"Transaction\" update=\"true\"><transaction/></table>", true,
       "update needs the seqnum of the transaction to replace"},
      {"<!DOCTYPE t [<!ENTITY a \"GOOD\">]><table name=\"Name\"><name><code>&a;</code></name></table>", false,
       "entity declarations are not read"},
  };
  // All cases run in turn on the same document. They stay independent only because none writes
  // anything, which is why the names are counted after each one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(ImportXML(Head() + c.body), c.read);
    EXPECT_GE(xmlResult.errors, 1);
    EXPECT_TRUE(Said(c.message)) << AllMessages();
    EXPECT_EQ(Count(kNameTable), 2);  // CUST and SUPP of the fixture
  }
  // A structural error stops the file there: the tables before it stay imported.
  EXPECT_TRUE(ImportXML(Head() + "<import><table name=\"Name\">" + good +
                        "</table><table name=\"Nope\"/><table name=\"Name\"><name><code>LATER</code></name></table>"
                        "</import>"));
  // Only GOOD is counted. It could be added because no case above left that code behind, and
  // LATER, although valid, stands after the unknown table and is never reached.
  EXPECT_EQ(xmlResult.created, 1);
  EXPECT_TRUE(FindOneByCode(kNameTable, NameFields::Code, "GOOD"));
  EXPECT_FALSE(FindOneByCode(kNameTable, NameFields::Code, "LATER"));
}

}  // namespace
