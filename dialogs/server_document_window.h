// CProxyConnectionForm: the server's document window, the "Log In" window (FORM 18291) with
// the server's documents in place of its servers. It shows each path less the server user's
// own folder, selects the document chosen last time, fills a password the credential store
// keeps for the document and user, and on OK hands over the chosen path, the document's
// user and password (upper-cased) and the choices.
#pragma once

#include <string>

#include "dialogs/connect_window.h"

struct DocumentWindowAnswers;

// What the window is opened with and hands back.
struct DocumentWindowRequest {
  std::string documents;   // paths, each ending with a line feed
  std::string serverUser;  // the server log-in's user: "root" has no own folder
  DocumentWindowAnswers* answers = nullptr;
};

class CProxyConnectionForm : public CConnectionForm {
 public:
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  // No discovery here: the framework's idle work.
  void Dawdle(std::uint32_t& wantedTicks) override { CForm::Dawdle(wantedTicks); }

  // Two rows show the same text (compared ignoring case).
  bool Duplicates() const { return mDuplicates; }

 private:
  void AddDocumentRow(const std::string& path);

  DocumentWindowRequest* mRequest = nullptr;
  bool mDuplicates = false;
};

// The server log-in's document window; false for Cancel.
bool ChooseServerDocumentWindow(const std::string& documents, const std::string& serverUser,
                                DocumentWindowAnswers& answers);
// Installs the connect, server document and clone windows as the server log-in's.
void InstallServerConnectWindows();
