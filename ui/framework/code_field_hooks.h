// What windows of the framework ask of the code checks of the list views (which lie in a
// higher layer and install them at start-up): the check of an account field when the user
// leaves it, the auto-fill dropdown while the user types into one, and the note that the
// user leaves an empty code field by Tab (so that the check lists every account instead of
// accepting the empty code). Without an installation leaving accepts the text as it is and
// typing opens nothing. Main thread only.
#pragma once

class CPane;

struct CodeFieldHooks {
  bool (*checkAccount)(CPane& field) = nullptr;
  void (*accountTyped)(CPane& field) = nullptr;
  void (*emptyFieldTabbed)() = nullptr;
};

// The installed hooks (none until the list views install theirs).
CodeFieldHooks& TheCodeFieldHooks();
