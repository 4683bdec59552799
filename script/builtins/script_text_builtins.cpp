// Scripts that work with other scripts and with the documentation: GetScriptText (the source
// of a loaded script of the caller's own package or of none), LoadScriptFile (a script or
// package loaded at run time into the document's or the application's domain) and
// _GetHelpForKeywords (the manual's entry for a word). The script hosts answer through
// ScriptApplication (script_application.h). Registered from data/intrinsics/script_text.tsv.
// Main thread.
#include <strings.h>
#include <unistd.h>

#include <string>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/script_application.h"
#include "script/builtins/unzip_builtin.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "storage/file_spec.h"

void IntrinsicGetScriptText(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string name;
  if (!TextArgument(parser, args, 0, name)) return;
  std::string text;
  ScriptApplication().ScriptText(parser->ScriptName(), name.substr(0, 255), text);
  result->SetText(text);
}

void IntrinsicLoadScriptFile(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string path, mode;
  if (!TextArgument(parser, args, 0, path)) return;
  const ScriptValue* parameters = args->Count() > 1 && (*args)[1]->kind == kValueArray ? (*args)[1] : nullptr;
  if (args->Count() > 2 && (*args)[2]->IsText() && !TextArgument(parser, args, 2, mode)) return;
  ResolveScriptFolderPrefix(path);
  result->SetNumber(0);
  if (::access(path.c_str(), F_OK) != 0) return;
  const bool appDomain = strcasecmp(mode.substr(0, 32).c_str(), "app") == 0;
  CFileSpec spec;
  spec.SetPath(path.c_str());
  LogMessage("Loading external script package: %s %s", spec.GetNameString().c_str(),
             appDomain ? " into app domain" : " into doc domain");
  result->SetNumber(ScriptApplication().LoadScriptFile(spec.GetPathString(), parameters, appDomain) ? 1 : 0);
}

void IntrinsicGetHelpForKeywords(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string word;
  if (!TextArgument(parser, args, 0, word)) return;
  word = CutUTF8(word, 255);
  // Without a manual entry, or nothing to show it with, the help asked for is logged.
  if (!ScriptApplication().ShowHelpForKeywords(word)) LogMessage("[INFO] help asked for: %s", word.c_str());
}
