#include "script/global_variables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "script/global_value_source.h"
#include "script/name_table.h"
#include "script/parser_test_util.h"

namespace {

// A document as the owners of the document globals, the period table and the server
// client would describe it.
class FakeDocument : public CGlobalValueSource {
 public:
  bool IsDocumentOpen() override { return open; }
  bool IsServerDocument() override { return server; }
  bool HasLocalFile() override { return localFile; }
  bool HasDataFile() override { return dataFile; }
  std::string DocumentPath() override { return "/home/u/Documents/Acme.bvd"; }
  std::string DocumentName() override { return "Acme.bvd"; }
  std::string DocumentText(std::string_view name) override { return texts[std::string(name)]; }
  Date1904 DocumentDate(std::string_view name) override { return dates[std::string(name)]; }
  std::uint8_t DocumentFlag(int number) override { return flags[number]; }
  std::string UserName() override { return "Fred Nerk"; }
  std::string UserInitials() override { return "FN"; }
  bool HasPeriodTable() override { return !periodNames.empty(); }
  std::int32_t CurrentPeriod() override { return 104; }
  std::int32_t PeriodsInYear() override { return static_cast<std::int32_t>(periodNames.size()); }
  bool PeriodName(std::int32_t period, std::string& name) override {
    if (periodNames[period - 1] == "<missing>") return false;
    name = periodNames[period - 1];
    return true;
  }
  double AverageRoundTrip() override { return 7.5; }
  bool HasLogoPicture() override { return logo; }
  std::string TaxNumberLabel(int code) override { return "label " + std::to_string(code); }

  bool open = true, server = false, localFile = false, dataFile = true, logo = false;
  std::map<std::string, std::string> texts;
  std::map<std::string, Date1904> dates;
  std::map<int, std::uint8_t> flags;
  std::vector<std::string> periodNames;
};

class GlobalVariablesTest : public ParserStateTest {
 protected:
  CIdentifier* Find(const char* name) {
    Str255 pascal;
    CToPStr(name, pascal);
    return CNameTable::Lookup(gNameTable, pascal, 1);
  }

  ScriptValue Read(const char* name) {
    CIdentifier* global = Find(name);
    EXPECT_NE(global, nullptr) << name;
    ScriptValue value;
    if (global) global->AsVariable()->GetValue(value);
    return value;
  }
  std::string Text(const char* name) {
    ScriptValue value = Read(name);
    EXPECT_EQ(value.kind, kValueText) << name;
    std::string text(value.Text());
    value.Clear();
    return text;
  }
  double Number(const char* name) {
    ScriptValue value = Read(name);
    EXPECT_EQ(value.kind, kValueNumber) << name;
    return value.payload.number;
  }

  FakeDocument document;
};

TEST_F(GlobalVariablesTest, EveryGlobalIsInstalledUnderItsNameAsAnUnassignableGlobal) {
  ASSERT_GT(GlobalVariableCount(), 0);
  for (std::int16_t index = 1; index <= GlobalVariableCount(); ++index) {
    const std::string name(GlobalVariableName(index));
    auto* global = dynamic_cast<CGlobalVar*>(Find(name.c_str()));
    EXPECT_NE(global, nullptr) << name;
    if (!global) continue;
    EXPECT_EQ(global->Index(), index) << name << ": two globals share a name";
    EXPECT_EQ(global->IdentifierClass(), kClassGlobalVar);
    EXPECT_FALSE(global->IsAssignable());
    EXPECT_FALSE(global->mBound);
    // Every row has a source the program computes: reading never leaves the value empty.
    ScriptValue value;
    global->GetValue(value);
    EXPECT_NE(value.kind, kValueEmpty) << name;
    value.Clear();
  }
  EXPECT_EQ(GlobalVariableName(0), "");
  EXPECT_EQ(GlobalVariableName(GlobalVariableCount() + 1), "");
}

TEST_F(GlobalVariablesTest, WithNoDocumentOpenTheDocumentGlobalsAreEmpty) {
  document.open = false;
  document.texts["Company_Name"] = "Acme Ltd";
  document.periodNames = {"Jan", "Feb"};
  document.flags[147] = 1;
  SetGlobalValueSource(&document);
  for (const char* name : {"Company_Name", "Name", "DocumentPath", "DocumentName", "PeriodNames", "UserName"})
    EXPECT_EQ(Text(name), "") << name;
  EXPECT_EQ(Number("Print_Address"), 0);
  EXPECT_EQ(Number("NetworkLatency"), 0);
}

TEST_F(GlobalVariablesTest, VersionPlatformAndFoldersAnswerWhateverIsOpen) {
  for (bool open : {false, true}) {
    document.open = open;
    SetGlobalValueSource(&document);
    EXPECT_EQ(Text("Version"), "9.2.3");
    EXPECT_EQ(Text("BuildNumber"), "202511.07.1526");
    EXPECT_EQ(Text("Platform"), "Linux");
    EXPECT_EQ(Text("cacheFolderPath"), ProgramDataFolder() + "Cache/");
  }
  EXPECT_FALSE(Text("ApplicationPath").empty());
  EXPECT_EQ(Text("PlatformApplicationPath"), Text("ApplicationPath"));
}

TEST_F(GlobalVariablesTest, AliasesReadTheSameCompanyFields) {
  document.texts = {{"Company_Name", "Acme Ltd"}, {"Company_Mobile", "021 555 123"}, {"Company_Address3", "Wellington"}};
  SetGlobalValueSource(&document);
  for (auto [canonical, alias] : {std::pair{"Company_Name", "Name"}, {"Company_Mobile", "Mobile"}, {"Company_Address3", "Address3"}}) {
    EXPECT_FALSE(Text(canonical).empty()) << canonical;
    EXPECT_EQ(Text(alias), Text(canonical)) << alias;
    EXPECT_EQ(Find(alias)->IdentifierClass(), kClassGlobalVar);
  }
}

TEST_F(GlobalVariablesTest, PeriodNamesAreJoinedByCommasWithoutATrailingOne) {
  document.periodNames = {"Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar"};
  SetGlobalValueSource(&document);
  EXPECT_EQ(Text("PeriodNames"), "Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec,Jan,Feb,Mar");
  EXPECT_EQ(Number("PeriodsInYear"), 12);
  EXPECT_EQ(Number("CurrentPer"), 104);

  document.periodNames = {"Q1", "<missing>", "Q3"};
  EXPECT_EQ(Text("PeriodNames"), "Q1,?,Q3");
}

TEST_F(GlobalVariablesTest, FlagsGateTheValuesThatDependOnThem) {
  SetGlobalValueSource(&document);
  document.flags = {{7, 1}, {182, 3}};
  EXPECT_EQ(Number("Print_Address"), 1);
  EXPECT_EQ(Number("GSTCycleMonths"), 3);  // a flag byte's own value
  EXPECT_EQ(Number("MultiCurrencyEnabled"), 0);

  // User name and initials only with user log-ins (flag 147).
  EXPECT_EQ(Text("UserName"), "");
  document.flags[147] = 1;
  EXPECT_EQ(Text("UserName"), "Fred Nerk");
  EXPECT_EQ(Text("Initials"), "FN");

  // The logo needs both its flag (2) and the picture.
  document.logo = true;
  EXPECT_EQ(Number("Have_Logo"), 0);
  document.flags[2] = 1;
  EXPECT_EQ(Number("Have_Logo"), 1);
  document.logo = false;
  EXPECT_EQ(Number("Have_Logo"), 0);
}

TEST_F(GlobalVariablesTest, DocumentPathsAndLatencyFollowWhereTheDocumentLives) {
  SetGlobalValueSource(&document);
  EXPECT_EQ(Text("DocumentName"), "Acme.bvd");
  EXPECT_EQ(Text("PlatformDocumentPath"), "/home/u/Documents/Acme.bvd");
  EXPECT_EQ(Number("NetworkLatency"), 0);

  document.server = true;
  EXPECT_EQ(Text("DocumentPath"), "/home/u/Documents/Acme.bvd");
  EXPECT_EQ(Text("PlatformDocumentPath"), "");
  EXPECT_EQ(Number("NetworkLatency"), 7.5);
  document.localFile = true;
  EXPECT_EQ(Number("NetworkLatency"), 0);

  document.dataFile = false;
  EXPECT_EQ(Text("DocumentName"), "<no document is open>");
}

TEST_F(GlobalVariablesTest, DatesAndTaxLabelsComeFromTheirSources) {
  document.dates["LastBackup"] = MakeDate(31, 1, 2024);
  SetGlobalValueSource(&document);
  ScriptValue backup = Read("LastBackup");
  EXPECT_EQ(backup.kind, kValueDate);
  EXPECT_EQ(backup.payload.date, MakeDate(31, 1, 2024));
  EXPECT_EQ(Text("GSTRegName"), "label 20");
  EXPECT_EQ(Text("TaxName2"), "label 23");
}

TEST_F(GlobalVariablesTest, GlobalsReadAsTextThroughTheVariableInterface) {
  document.texts["Company_Name"] = "Acme Ltd";
  SetGlobalValueSource(&document);
  Str255 text;
  gNameTable->GetText("Name", text);
  EXPECT_EQ(PStrToString(text), "Acme Ltd");
  gNameTable->GetText("PeriodsInYear", text);
  EXPECT_EQ(PStrToString(text), "0");
}

TEST_F(GlobalVariablesTest, StatementVariablesAreOrdinaryAssignableVariables) {
  for (auto [name, number] : {std::pair{"Print_Copy", 0.0}, {"Include_Remit", 1.0}, {"Omit_Zero", 0.0}, {"Omit_Credit", 0.0}}) {
    CIdentifier* variable = Find(name);
    ASSERT_NE(variable, nullptr) << name;
    EXPECT_TRUE(variable->AsVariable()->IsAssignable()) << name;
    EXPECT_EQ(variable->mValue.kind, kValueNumber) << name;
    EXPECT_EQ(variable->mValue.payload.number, number) << name;
  }
  CIdentifier* message = Find("Message");
  EXPECT_TRUE(message->AsVariable()->IsAssignable());
  EXPECT_EQ(Text("Message"), "");
  CIdentifier* statementDate = Find("Stmt_Date");
  EXPECT_EQ(statementDate->mValue.kind, kValueDate);
  EXPECT_EQ(statementDate->mValue.payload.date, DateToday());

  message->AsVariable()->SetText("Thank you");
  EXPECT_EQ(Text("Message"), "Thank you");
}

}  // namespace
