// The server's document window: the server user's own folder is left out of the rows, two
// rows showing the same text are noticed, OK hands over the chosen path with the document's
// user and upper-cased password, and the document chosen is selected at the next opening.
#include "dialogs/server_document_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "dialogs/rollback_window.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "server/connect_to_server.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { L_LIST = 2, T_LOCAL, B_OK, E_USERNAME = 11, E_PASSWORD = 14 };

class ServerDocumentWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    SetConnectPreference("User", "", 32);
    SetConnectPreference("VHDc", "", 255);
  }
  bool Choose(const std::string& documents, const std::function<void(CProxyConnectionForm&)>& act, int key) {
    return RunAnswering<CProxyConnectionForm>(
        act, key, [&] { return ChooseServerDocumentWindow(documents, "anna", answers); });
  }
  DocumentWindowAnswers answers;
};

TEST_F(ServerDocumentWindowTest, ListsTheDocumentsAndHandsOverTheChoice) {
  const std::string documents = "anna/Books.brantovale\nshared/Books.brantovale\nANNA/books.brantovale\nlost";
  EXPECT_TRUE(Choose(
      documents,
      [this](CProxyConnectionForm& form) {
        EXPECT_EQ(form.List()->rows,
                  (std::vector<std::string>{"Books.brantovale", "shared/Books.brantovale", "books.brantovale"}));
        EXPECT_TRUE(form.Duplicates());
        EXPECT_FALSE(form.GetPane(B_OK)->active);
        // A click on the second row chooses it.
        CPane* list = form.GetPane(L_LIST);
        host.Click(ws.ClientToScreen(form.window->hwnd, {int(list->hEncl) + 40, int(list->vEncl) + 27}));
        ws.RunUntilIdle();
        EXPECT_EQ(form.SelectedRow(), 1);
        EXPECT_TRUE(form.GetPane(B_OK)->active);
        form.SetTextString(E_USERNAME, "bob");
        form.SetTextString(E_PASSWORD, "secret");
      },
      VK_RETURN));
  EXPECT_EQ(answers.path, "shared/Books.brantovale");
  EXPECT_EQ(answers.userName, "bob");
  EXPECT_EQ(answers.password, "SECRET");
  EXPECT_EQ(ConnectPreference("User"), "bob");

  // The next opening selects it again; Cancel hands nothing over.
  answers = DocumentWindowAnswers();
  EXPECT_FALSE(Choose(
      documents,
      [](CProxyConnectionForm& form) {
        EXPECT_EQ(form.SelectedRow(), 1);
        EXPECT_TRUE(form.GetPane(B_OK)->active);
        EXPECT_EQ(form.GetTextString(E_USERNAME), "bob");
      },
      VK_ESCAPE));
  EXPECT_TRUE(answers.path.empty());
}

}  // namespace
