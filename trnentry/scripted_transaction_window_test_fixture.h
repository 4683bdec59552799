// Test support: the transaction window of transaction_window_test_fixture.h with the
// program's script host and the windows and lists that scripts reach, and a document
// script stored and loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/helper_script.h"
#include "dialogs/list_script_windows.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/script_host_services.h"
#include "trnentry/transaction_window_test_fixture.h"

class ScriptedTransactionWindowTest : public TransactionWindowTest {
 protected:
  void SetUp() override {
    TransactionWindowTest::SetUp();
    InstallScriptHosts();
    InstallListEventQueries();
    InstallListScriptWindows();
  }
  // Stores the script under the name and loads the document's scripts.
  void LoadScript(const std::string& name, const std::string& text) {
    ASSERT_NE(gHelperScript, nullptr);
    ASSERT_TRUE(StoreDocumentScript(name, text, true));
    LoadDocumentScripts(nullptr);
  }
};
