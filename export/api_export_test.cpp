// The shared export operation on a real document: table and field specs, searches,
// sorting, ranges, output to the reply, a temporary file or a path, the table layouts,
// privileges on every road, and the refusals with their error texts.
#include "export/api_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "export/record_export_test_util.h"
#include "foundation/log.h"

namespace {

using namespace record_export_test;

// A request of the fields given (in any order as name-value pairs of the shell).
ExportRequest Request(std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  ExportRequest request;
  for (const auto& [name, value] : fields) {
    if (name == "table") request.table = value;
    if (name == "format") request.format = value;
    if (name == "search") request.search = value;
    if (name == "start") request.start = value;
    if (name == "limit") request.limit = value;
    if (name == "output") request.output = value;
  }
  return request;
}

class APIExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    AddName("BETA", "Beta", 250);
    AddName("ACME", "Acme", 500);
    AddName("ZULU", "Zulu", 0);
  }
  std::string Run(ExportRequest request) {
    error = "unset";
    return APIExport(request, error);
  }
  // The codes of a generic text reply, in line order.
  static std::vector<std::string> Codes(const std::string& reply) {
    std::vector<std::string> codes;
    for (const std::string& line : Lines(reply)) codes.push_back(Split(line, "\t")[NameFields::Code - 1]);
    return codes;
  }

  std::string error;
};

TEST(ParseTableFieldSpecTest, SplitsTableFieldAndDirection) {
  InstallCurrentSchema();
  struct Case {
    const char* input;
    const char* table;
    std::int16_t field;
    std::uint32_t direction;
  };
  const Case cases[] = {
      {"Name", "Name", -1, kDirectionAscending},
      {"Name.Code", "Name", NameFields::Code, kDirectionAscending},
      {"Name.Code-", "Name", NameFields::Code, kDirectionDescending},
      {"Name.NoSuchField", "Name", -1, kDirectionAscending},
      {"Nothing.Code", "Nothing", -1, kDirectionAscending},
      {"Name.", "Name", -1, kDirectionAscending},
  };
  for (const Case& c : cases) {
    std::string table;
    std::int16_t field = 0;
    std::uint32_t direction = 0;
    EXPECT_EQ(ParseTableFieldSpec(c.input, table, field, direction), c.field >= 0) << c.input;
    EXPECT_EQ(table, c.table) << c.input;
    EXPECT_EQ(field, c.field) << c.input;
    EXPECT_EQ(direction, c.direction) << c.input;
  }
}

TEST_F(APIExportTest, TextOfATableSortedBySpecOrSearchedAndCut) {
  struct Case {
    ExportRequest request;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {Request({{"table", "Name"}}), {"BETA", "ACME", "ZULU"}},
      {Request({{"table", "Name.Code"}}), {"ACME", "BETA", "ZULU"}},
      {Request({{"table", "Name.Code-"}}), {"ZULU", "BETA", "ACME"}},
      {Request({{"table", "name"}, {"search", "CreditLimit > 100"}}), {"BETA", "ACME"}},
      {Request({{"table", "Name.Code"}, {"start", "1"}, {"limit", "1"}}), {"BETA"}},
      {Request({{"table", "Name"}, {"search", "*Highlight"}}), {}},
      {Request({{"table", "Name.Code"}, {"output", "tmp"}}), {"ACME", "BETA", "ZULU"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Codes(Run(c.request)), c.codes) << c.request.table << " " << c.request.search;
    EXPECT_EQ(error, "");
  }
}

TEST_F(APIExportTest, EqualsSearchAnswersTheColumnHeadings) {
  const std::string reply = Run(Request({{"table", "Name"}, {"search", "="}}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(reply.rfind("Slot\tSequenceNumber\tLastModifiedTime\tCode\tName\t", 0), 0u) << reply;
}

TEST_F(APIExportTest, RefusalsAnswerTheirErrorTexts) {
  struct Case {
    ExportRequest request;
    std::vector<std::int16_t> denied;
    std::string error;
  };
  const std::string file = folder + "/names.txt";
  const Case cases[] = {
      {Request({{"table", "NoSuchTable"}}), {}, "the logical file name is not valid"},
      {Request({{"table", "Name"}, {"search", "CreditLimit >"}}), {}, "could not understand the expression"},
      {Request({{"table", "Name"}, {"search", "[NoSuchOperation"}}), {}, "could not understand the expression"},
      {Request({{"table", "Name"}}), {kExportingPrivilege}, "Privilege violation"},
      {Request({{"table", "TaxRate"}}), {kExportingPrivilege}, "Privilege violation"},
      {Request({{"table", "xmldump"}}), {kExportingPrivilege}, "Privilege violation"},
      {Request({{"table", "Name"}, {"output", file}}), {kViewNamesPrivilege}, "Privilege violation"},
      {Request({{"table", "xmlschema"}}), {kExportingPrivilege}, "Privilege violation"},
      {Request({{"table", "userdata"}}), {kExportingPrivilege}, "Privilege violation"},
      {Request({{"table", "Name"}, {"format", "[Code]"}}), {kExportingPrivilege}, "Privilege violation"},
      {Request({{"table", "Name"}, {"format", "[Code]\\"}}), {}, "export failed"},
      {Request({{"table", "Name"}, {"format", "[Code +]"}}), {}, "export failed"},
      {Request({{"table", "Name"}, {"format", "accountant:NoSuchPackage"}}), {}, "there is no accountant's format \"NoSuchPackage\""},
      {Request({{"table", "Transaction"}, {"format", "bank:NoSuchBank"}}), {}, "there is no bank format \"NoSuchBank\" for this country"},
  };
  for (const Case& c : cases) {
    ResetPrivilegeState();
    if (!c.denied.empty()) DenyPrivileges(c.denied);
    EXPECT_EQ(Run(c.request), "") << c.request.table;
    EXPECT_EQ(error, c.error) << c.request.table << " " << c.request.search;
  }
}

// A template of the caller's: expressions per record, escapes, no separator between records;
// a template error ends the export and leaves no output file.
TEST_F(APIExportTest, CustomTemplatesWriteOnePiecePerRecord) {
  EXPECT_EQ(Run(Request({{"table", "Name"}, {"format", "[Code]\\t[Name]\\r\\n"}, {"search", "CreditLimit > 0"}})),
            "BETA\tBeta\r\nACME\tAcme\r\n");
  EXPECT_EQ(error, "");
  EXPECT_EQ(Run(Request({{"table", "Name"}, {"format", "\\x41\\x4G\\q[Code]\\q;"}, {"limit", "1"}})),
            "A\xFF\"BETA\";");
  EXPECT_EQ(Run(Request({{"table", "Name"}, {"format", "[CreditLimit * 2],"}, {"start", "1"}})), "1000,0,");
  const std::string file = folder + "/custom.txt";
  EXPECT_EQ(Run(Request({{"table", "Name"}, {"format", "[Code]\\"}, {"output", file}})), "");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(APIExportTest, WithoutViewNamesTheExportIsEmptyNotAnError) {
  DenyPrivileges({kViewNamesPrivilege});
  EXPECT_EQ(Run(Request({{"table", "Name"}})), "");
  EXPECT_EQ(error, "");
}

TEST_F(APIExportTest, AnOutputPathGetsTheTablesOwnLayoutAndAnswersThePath) {
  const std::string file = folder + "/names.txt";
  std::ofstream(file) << "old contents that are longer than nothing";
  EXPECT_EQ(Run(Request({{"table", "Name"}, {"output", file}})), file);
  EXPECT_EQ(error, "");
  const std::vector<std::string> lines = Lines(ReadFile(file));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Code\tName\tContact\t", 0), 0u);
  EXPECT_EQ(lines[1].rfind("ACME\tAcme\t", 0), 0u);
  // A new export file is private: exports carry bank numbers.
  const std::string fresh = folder + "/fresh.txt";
  EXPECT_EQ(Run(Request({{"table", "TaxRate"}, {"output", fresh}})), fresh);
  EXPECT_EQ((std::filesystem::status(fresh).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(APIExportTest, AnOutputPathThatCannotBeMadeIsTheFileSystemsError) {
  EXPECT_EQ(Run(Request({{"table", "Name"}, {"output", folder + "/no/such/folder/names.txt"}})), "");
  EXPECT_NE(error, "");
  EXPECT_NE(error, "export failed");
  EXPECT_EQ(Run(Request({{"table", "Name"}, {"output", folder}})), "") << "a folder";
  EXPECT_NE(error, "");
}

TEST_F(APIExportTest, AFullFileIsAFailure) {
  for (int i = 0; i < 60; ++i) AddName("N" + std::to_string(i), std::string(200, 'n'), i);
  const std::string file = folder + "/names.txt";
  std::string reply;
  {
    StFileSizeLimit limit(4096);
    reply = Run(Request({{"table", "Name"}, {"output", file}}));
  }
  EXPECT_EQ(reply, "");
  EXPECT_NE(error, "");
  EXPECT_FALSE(std::filesystem::exists(file)) << "a failed export leaves no part of its file";
}

TEST_F(APIExportTest, BlobsAreAnXMLDocumentOfTheResourceList) {
  const std::string reply = Run(Request({{"table", "blobs"}}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(reply.rfind("<?xml version=\"1.0\"?>\n", 0), 0u) << reply;
  EXPECT_NE(reply.find("<document>"), std::string::npos) << reply;
  EXPECT_NE(reply.find("</document>"), std::string::npos) << reply;
}

}  // namespace
