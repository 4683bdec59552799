// Analyse's arguments: the count first, then the document; then the parameters it hands
// to the analysis engine (caught at the engine's seam) and the result rules.
#include <gtest/gtest.h>

#include <optional>

#include "script/builtins/analysis_spec.h"
#include "script/builtins/book_document_test_util.h"
#include "script/builtins/builtin_test_util.h"

namespace {

using builtin_test::BuiltinTest;
using AnalyseTest = BuiltinTest;

TEST_F(AnalyseTest, SixArgumentsAreTooFewAndADocumentIsNeeded) {
  ExpectErrors({
      {"Analyse(\"Trans\", \"Transaction\", \"\", \"NameCode\", \"3\", 201, 212)", 20},
      {"Analyse(\"Trans\", \"Transaction\", \"\", \"NameCode\", \"3\", 201)", 6},
  });
}

// The engine's seam, answering "text" and keeping the last parameters.
std::optional<AnalysisSpec> sSpec;
std::optional<std::string> sAnswer;
std::optional<std::string> CatchSpec(const AnalysisSpec& spec, CNameTable*) {
  sSpec = spec;
  return sAnswer;
}

class AnalyseSpecTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    SetAnalysisTextRoutine(&CatchSpec);
    sSpec.reset();
    sAnswer = "text";
  }
  void TearDown() override {
    SetAnalysisTextRoutine(nullptr);
    BookDocumentTest::TearDown();
  }
  // The parameters of a call (its other arguments fixed).
  AnalysisSpec Spec(const std::string& basis, const std::string& breakdowns, const std::string& outputs,
                    const std::string& range, const std::string& rest = "") {
    sSpec.reset();
    const std::string shown = Shown("Analyse(\"" + basis + "\", \"Transaction\", \"\", \"" + breakdowns + "\", \"" +
                                    outputs + "\", " + range + rest + ")");
    EXPECT_EQ(shown, "text");
    EXPECT_TRUE(sSpec.has_value());
    return sSpec.value_or(AnalysisSpec());
  }
};

TEST_F(AnalyseSpecTest, OutputColumnsHeadingsAndTheTableForm) {
  AnalysisSpec spec = Spec("Trans", "Transaction.NameCode", "3, 5^, 9#", "201, 202");
  ASSERT_EQ(spec.columns.size(), 3u);
  EXPECT_EQ(spec.columns[0].kind, 3);
  EXPECT_EQ(spec.columns[0].heading, "");
  EXPECT_EQ(spec.columns[1].heading, "Gross");
  EXPECT_EQ(spec.columns[2].kind, 9);
  EXPECT_EQ(spec.columns[2].heading, "Margin");
  EXPECT_EQ(spec.mode, 1);
  EXPECT_EQ(spec.flags, 0x2000u | 0x1 | 0x2 | 0x1000 | 0x804);  // "IEBU"
  // Out-of-range kinds become 2; one column and two breakdowns: the table, "#" a total.
  spec = Spec("Trans", "Transaction.NameCode, Transaction.Period", "12#", "201, 202", ", \"I\"");
  ASSERT_EQ(spec.columns.size(), 1u);
  EXPECT_EQ(spec.columns[0].kind, 2);
  EXPECT_EQ(spec.mode, 2);
  EXPECT_EQ(spec.flags, 0x1u);
  spec = Spec("Trans", "Transaction.NameCode", "3", "201, 202", ", \"ie\"");
  EXPECT_EQ(spec.mode, 1);
  EXPECT_EQ(spec.flags, 0x2000u);  // lower-case letters set nothing
  spec = Spec("Job", "JobSheet.Job", "3", "201, 202", ", \"FZT\"");
  EXPECT_EQ(spec.flags, 0x400u | 0x20008 | 0x40000);
}

TEST_F(AnalyseSpecTest, BreakdownsAndRanges) {
  AnalysisSpec spec = Spec("Trans", "[Left(NameCode, 2)], Transaction.Period", "1, 3", "5, 999");
  ASSERT_EQ(spec.breakdowns.size(), 2u);
  EXPECT_EQ(spec.breakdowns[0].expression, "Left(NameCode, 2)");
  EXPECT_EQ(spec.breakdowns[0].field, 0);
  EXPECT_EQ(spec.breakdowns[1].table, kTransactionTable);
  EXPECT_EQ(spec.breakdowns[1].field, TransactionFields::Period);
  EXPECT_EQ(spec.from, 101u);  // raised to the first period
  EXPECT_EQ(spec.to, 202u);    // capped at the current period
  // Dates on a transaction basis stay dates.
  const std::string dates = "Date(15, 1, 2024), Date(31, 1, 2024)";
  spec = Spec("Trans", "Transaction.NameCode", "3", dates);
  EXPECT_EQ(spec.flags & 0x10, 0x10u);
  EXPECT_EQ(spec.from, MakeDate(15, 1, 2024));
  // A number as the to date is capped at the current period like any number.
  spec = Spec("Trans", "Transaction.NameCode", "3", std::to_string(MakeDate(15, 1, 2024)) + ", 201");
  EXPECT_EQ(spec.from, MakeDate(15, 1, 2024));
  EXPECT_EQ(spec.to, 201u);
  // Ledgers turn dates into periods.
  spec = Spec("Ledger", "Ledger.AccountCode", "2", dates);
  EXPECT_EQ(spec.flags & 0x10, 0u);
  EXPECT_EQ(spec.from, 201u);
  EXPECT_EQ(spec.to, 201u);
}

TEST_F(AnalyseSpecTest, BadFieldsRaiseAndAFailingEngineGivesTheErrorValue) {
  ExpectErrors({
      {"Analyse(\"Trans\", \"Transaction\", \"\", \"Transaction.Nothing\", \"3\", 201, 202)", 29},
      {"Analyse(\"Trans\", \"Nowhere\", \"\", \"Transaction.NameCode\", \"3\", 201, 202)", 29},
      {"Analyse(\"Trans\", \"Transaction\", \"\", \"Transaction.NameCode\", \"3\", 201, 113)", 28},
  });
  sAnswer.reset();
  ScriptValue value = Evaluate("Analyse(\"Trans\", \"Transaction\", \"\", \"Transaction.NameCode\", \"3\", 201, 202)");
  EXPECT_EQ(value.kind, kValueError);
  EXPECT_EQ(value.payload.code, 21);
}

}  // namespace
