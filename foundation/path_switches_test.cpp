#include "foundation/path_switches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/process_state.h"

namespace {

// Clears every variable of the table and the master switch for the test, and puts what the
// process's environment said back after it (the suite may run with any of them set).
class PathSwitchesTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : Names()) {
      const char* value = std::getenv(name);
      mSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : mSaved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  static std::vector<const char*> Names() {
    std::vector<const char*> names{"BV_GENERAL_PATHS"};
    for (std::size_t row = 0; row < PathSwitchCount(); ++row) names.push_back(PathSwitchRow(row).variable);
    return names;
  }

  // Every row's setting in the objects given.
  static std::vector<bool> Switches(const SFastPaths& fast, const SPathSettings& settings) {
    const SPathSettings saved = gPathSettings;
    const StFastPaths paths(fast);
    gPathSettings = settings;
    std::vector<bool> on;
    for (std::size_t row = 0; row < PathSwitchCount(); ++row) on.push_back(PathSwitchOn(row));
    gPathSettings = saved;
    return on;
  }
  // As the environment now gives them.
  static std::vector<bool> ReadSwitches() {
    return Switches(SFastPaths::FromEnvironment(), SPathSettings::FromEnvironment());
  }

  static std::vector<bool> Defaults() {
    std::vector<bool> on;
    for (std::size_t row = 0; row < PathSwitchCount(); ++row) on.push_back(PathSwitchRow(row).byDefault);
    return on;
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

// Each row sets a field of its own (a second row on one field would leave the first's
// variable without effect), and says what it speeds and what it falls back to.
TEST_F(PathSwitchesTest, EveryRowNamesAVariableAndAFieldOfItsOwn) {
  ASSERT_GT(PathSwitchCount(), 0u);
  std::set<std::string> variables, fields;
  for (std::size_t row = 0; row < PathSwitchCount(); ++row) {
    const SPathSwitchRow r = PathSwitchRow(row);
    EXPECT_EQ(std::string(r.variable).rfind("BV_", 0), 0u) << r.variable;
    EXPECT_TRUE(variables.insert(r.variable).second) << r.variable;
    EXPECT_TRUE(fields.insert(r.field).second) << r.field;
    EXPECT_NE(*r.speeds, '\0') << r.variable;
    EXPECT_NE(*r.generalPath, '\0') << r.variable;
  }
  EXPECT_EQ(ReadSwitches(), Defaults());
  EXPECT_EQ(Switches(SFastPaths{}, SPathSettings{}), Defaults()) << "the objects' own defaults are the table's";
}

// A row's variable moves its own switch away from its default and no other; a variable
// whose name only begins with a row's, and a value that is neither "0" nor "1", move none.
TEST_F(PathSwitchesTest, AVariableTurnsItsOwnSwitchAlone) {
  for (std::size_t row = 0; row < PathSwitchCount(); ++row) {
    const SPathSwitchRow r = PathSwitchRow(row);
    const std::string longer = std::string(r.variable) + "_MORE";
    setenv(longer.c_str(), r.byDefault ? "0" : "1", 1);
    setenv(r.variable, "yes", 1);
    EXPECT_EQ(ReadSwitches(), Defaults()) << longer;
    unsetenv(longer.c_str());
    setenv(r.variable, r.byDefault ? "0" : "1", 1);
    std::vector<bool> expected = Defaults();
    expected[row] = !r.byDefault;
    EXPECT_EQ(ReadSwitches(), expected) << r.variable;
    unsetenv(r.variable);
  }
}

// The master switch turns every fast path off, even one its variable asks for, and leaves
// every setting as the environment gives it.
TEST_F(PathSwitchesTest, TheMasterSwitchTurnsEveryFastPathOffAndNoSetting) {
  setenv("BV_GENERAL_PATHS", "1", 1);
  std::vector<bool> expected;
  for (std::size_t row = 0; row < PathSwitchCount(); ++row) {
    const SPathSwitchRow r = PathSwitchRow(row);
    if (r.fastPath) setenv(r.variable, "1", 1);
    else setenv(r.variable, r.byDefault ? "0" : "1", 1);
    expected.push_back(r.fastPath ? false : !r.byDefault);
  }
  EXPECT_EQ(ReadSwitches(), expected);
  EXPECT_TRUE(SFastPaths::FromEnvironment().generalPaths);
  setenv("BV_GENERAL_PATHS", "0", 1);
  EXPECT_FALSE(SFastPaths::FromEnvironment().generalPaths);
}

// The process's switches, read for both sets in one pass at a reset (as at the start), are
// what each set's own read gives: every variable away from its default, then under the
// master switch too.
TEST_F(PathSwitchesTest, TheProcessReadsBothSetsAsEachReadsItself) {
  for (std::size_t row = 0; row < PathSwitchCount(); ++row) {
    const SPathSwitchRow r = PathSwitchRow(row);
    setenv(r.variable, r.byDefault ? "0" : "1", 1);
  }
  for (const char* master : {"0", "1"}) {
    setenv("BV_GENERAL_PATHS", master, 1);
    ResetProcessState();
    EXPECT_EQ(Switches(gFastPaths, gPathSettings), ReadSwitches()) << master;
    EXPECT_NE(Switches(gFastPaths, gPathSettings), Defaults()) << master;
    EXPECT_EQ(gFastPaths.generalPaths, *master == '1');
  }
}

// A test pins the switch it tests over the master switch; the scopes nest and put back.
TEST_F(PathSwitchesTest, AScopePinsOneSwitchOverTheMasterAndPutsItBack) {
  const StFastPaths general(SFastPaths::General());
  {
    const StPathSwitch<&SFastPaths::mappedBlocks> on(true);
    EXPECT_TRUE(gFastPaths.mappedBlocks);
    EXPECT_FALSE(gFastPaths.storage);
    {
      const StPathSwitch<&SFastPaths::mappedBlocks> off(false);
      EXPECT_FALSE(gFastPaths.mappedBlocks);
    }
    EXPECT_TRUE(gFastPaths.mappedBlocks);
    const StFastPaths fast(SFastPaths{});
    EXPECT_TRUE(gFastPaths.storage);
    EXPECT_FALSE(gFastPaths.generalPaths);
  }
  EXPECT_FALSE(gFastPaths.mappedBlocks);
  EXPECT_TRUE(gFastPaths.generalPaths);
  const bool writeback = gPathSettings.earlyWriteback;
  {
    const StPathSwitch<&SPathSettings::earlyWriteback> flipped(!writeback);
    EXPECT_EQ(gPathSettings.earlyWriteback, !writeback);
  }
  EXPECT_EQ(gPathSettings.earlyWriteback, writeback);
}

}  // namespace
