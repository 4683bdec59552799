// Analyse's argument checks: the count first, then the document.
#include <gtest/gtest.h>

#include "script/builtins/builtin_test_util.h"

namespace {

using builtin_test::BuiltinTest;
using AnalyseTest = BuiltinTest;

TEST_F(AnalyseTest, SixArgumentsAreTooFewAndADocumentIsNeeded) {
  ExpectErrors({
      {"Analyse(\"Trans\", \"Transaction\", \"\", \"NameCode\", \"3\", 201)", 6},
      {"Analyse(\"Trans\", \"Transaction\", \"\", \"NameCode\", \"3\", 201, 212)", 20},
  });
}

}  // namespace
