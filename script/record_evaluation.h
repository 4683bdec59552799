// The record-evaluation flag: set while a search, a filter, a sort or a replace evaluates
// an expression per record. Such expressions are stored in the document, where any user
// may write them, so while the flag is set the built-ins that reach files, the network,
// other processes, settings or record writing refuse to run (error 48); their names are in
// data/side_effect_functions.tsv. Main thread.
#pragma once

// The flag itself (1 while a per-record evaluation runs).
extern unsigned char gNoSideEffects;
// Set beside it while a script property's initial value is computed: the builders of
// arrays and tables (AllowedWhileDeclaring) still work then.
extern bool gArraysAllowed;

// Sets the flag for its scope and puts the previous value back on every exit, so that
// evaluations nest.
class SavedFlagRestorer {
 public:
  SavedFlagRestorer() : mSaved(gNoSideEffects) { gNoSideEffects = 1; }
  ~SavedFlagRestorer() { gNoSideEffects = mSaved; }
  SavedFlagRestorer(const SavedFlagRestorer&) = delete;
  SavedFlagRestorer& operator=(const SavedFlagRestorer&) = delete;

 private:
  unsigned char mSaved;
};

// Sets the flag and gArraysAllowed for its scope, while a script property's initial value is
// computed, and puts both back on every exit.
class DeclaringFlagsRestorer {
 public:
  DeclaringFlagsRestorer() : mSaved(gNoSideEffects), mSavedArrays(gArraysAllowed) {
    gNoSideEffects = 1;
    gArraysAllowed = true;
  }
  ~DeclaringFlagsRestorer() {
    gNoSideEffects = mSaved;
    gArraysAllowed = mSavedArrays;
  }
  DeclaringFlagsRestorer(const DeclaringFlagsRestorer&) = delete;
  DeclaringFlagsRestorer& operator=(const DeclaringFlagsRestorer&) = delete;

 private:
  unsigned char mSaved;
  bool mSavedArrays;
};

// Whether the built-in of that name (letter case ignored; a record method by the part after
// its last dot) is refused while the flag is set.
bool IsSideEffectFunction(const unsigned char* pascalName);
// Whether the built-in of that name (letter case ignored) builds a value that a script
// property may start with (CreateArray, CreateTable), so that it runs while gArraysAllowed
// is set.
bool AllowedWhileDeclaring(const unsigned char* pascalName);
