// The current name table (gNameTable of script/parser.h): the table expressions and scripts
// look names up in after their own, the global table at start-up. StNameTableScope puts
// another table in its place for a stretch of code and puts the previous one back however
// the stretch ends (return or exception). A follower table, the script built-ins' table,
// always has the current table as its parent, so a script's chain (script, built-ins,
// current names) sees the names of the scope it runs in.
#pragma once

class CNameTable;

// Makes table current and the global table, and relinks the follower: the parser's start-up
// and shutdown only; everything else uses StNameTableScope.
void SetCurrentNameTable(CNameTable* table);

// The global table (the language's globals and built-ins) whatever scope is current: what
// tables that outlive a scope hang under.
CNameTable* GlobalNameTable();

// The table whose parent follows the current table (null: none). Its parent is set now.
void SetNameTableFollower(CNameTable* follower);

// Makes table current for the scope's life; the previous table is current again after it.
class StNameTableScope {
 public:
  explicit StNameTableScope(CNameTable* table);
  ~StNameTableScope();
  StNameTableScope(const StNameTableScope&) = delete;
  StNameTableScope& operator=(const StNameTableScope&) = delete;

 private:
  CNameTable* mSaved;
};
