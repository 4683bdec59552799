// Editing settings: titles follow a level's field or a column's kind until the user
// changes them; the negative and zero numbers name every untitled level or column.
#include "books/analysis/analysis_settings.h"

#include <gtest/gtest.h>

#include "records/field_numbers.h"
#include "records/schema_tables.h"

namespace {

TEST(AnalysisSettingsTest, ColumnTitlesFollowTheirKindUntilTheUserChangesThem) {
  AnalysisSettings settings;
  settings.columnCount = 2;
  SetAnalysisColumnKind(settings, 1, kValueNet);
  EXPECT_EQ(settings.columns[0].title, "Net");
  settings.columns[0].title = "NET";  // the old kind's name in another case still follows
  SetAnalysisColumnKind(settings, 1, kValueGross);
  EXPECT_EQ(settings.columns[0].title, "Gross");
  settings.columns[0].title = "Sales";
  SetAnalysisColumnKind(settings, 1, kValueMargin);
  EXPECT_EQ(settings.columns[0].title, "Sales");
  // Below 1: every untitled column takes its kind's name, by the basis's list.
  settings.flags = kAnalysisBasisLedger;
  settings.columns[1].kind = 5;
  SetAnalysisColumnKind(settings, 0, 0);
  EXPECT_EQ(settings.columns[1].title, "Balance");
  EXPECT_EQ(settings.columns[0].title, "Sales");
  EXPECT_EQ(AnalysisValueKindName(kAnalysisBasisJobSheet, 8), "Budget Variance");
  EXPECT_EQ(AnalysisValueKindName(0, 12), "");
}

TEST(AnalysisSettingsTest, LevelTitlesFollowTheirFieldUntilTheUserChangesThem) {
  AnalysisSettings settings;
  SetAnalysisLevelField(settings, 1, kTransactionTable, TransactionFields::NameCode);
  EXPECT_EQ(settings.levels[0].title, "NameCode");
  SetAnalysisLevelField(settings, 1, kTransactionTable, TransactionFields::Period);
  EXPECT_EQ(settings.levels[0].title, "Period");
  settings.levels[0].title = "Month";
  SetAnalysisLevelField(settings, 1, kDetailTable, DetailFields::StockCode);
  EXPECT_EQ(settings.levels[0].title, "Month");
  settings.levels[1] = {kDetailTable, DetailFields::Account, "", ""};
  settings.levels[2] = {kNameTable, NameFields::Code, "Who", ""};
  SetAnalysisLevelField(settings, -1, 0, 0);
  EXPECT_EQ(settings.levels[1].title, "Account");
  EXPECT_EQ(settings.levels[2].title, "Who");
}

}  // namespace
