/*
 * Turns XML text or files into script handles and evaluates XPath over them with libxml2. Both
 * parse calls check their arguments, read a tree and pass it to MakeDocumentResult, which joins it
 * with an XPath context in a CXmlScriptDocument and gives that object to the handle registry.
 * Numbers, strings and booleans come back from XPathEval as plain values, while a node set stays
 * inside its document under a handle that XPathEval and XmlFree also accept. Such handles are not
 * in the registry: they are found by searching sDocuments, which the class's constructor and
 * destructor keep up to date.
 */
#include "script/builtins/xml_document_builtins.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_handles.h"
#include "script/builtins/script_sandbox.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"

namespace {

constexpr ScriptHandleFamily kXml = ScriptHandleFamily::kXml;
// Node-set handles carry a tag of their own above the registries' family tags.
constexpr ScriptHandle kNodeSetTag = ScriptHandle(0x80) << 56;
// The library's default settings, less its messages on standard error and the network.
constexpr int kParseOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET;

class CXmlScriptDocument;
// The live documents in order of creation (node-set handles are found through them).
std::vector<CXmlScriptDocument*> sDocuments;
// Shared by the documents, so two live documents do not hand out the same node-set handle between
// resets.
ScriptHandle sNextNodeSet = 1;

const ProcessStateReset kResetXmlDocuments([] { sNextNodeSet = 1; });

// XPath errors go to no stream: a failed evaluation is reported by its log line.
void IgnoreXmlError(void*, xmlErrorPtr) {}

// A parsed document, its XPath context and the node sets handed out for it.
class CXmlScriptDocument : public MScriptHandleObject {
 public:
  // Takes ownership of both pointers; after this the caller must not free them. The raw pointer
  // put in sDocuments stays valid because the destructor takes it out again.
  CXmlScriptDocument(xmlDocPtr document, xmlXPathContextPtr context) : mDocument(document), mContext(context) {
    sDocuments.push_back(this);
  }
  ~CXmlScriptDocument() override {
    sDocuments.erase(std::remove(sDocuments.begin(), sDocuments.end(), this), sDocuments.end());
    // Sets go before the tree: freeing a node set reads the type of each node it lists, and those
    // nodes belong to mDocument.
    for (auto it = mNodeSets.rbegin(); it != mNodeSets.rend(); ++it) xmlXPathFreeObject(it->second);
    xmlXPathFreeContext(mContext);
    xmlFreeDoc(mDocument);
  }
  // A copy would free the same tree, context and sets twice.
  CXmlScriptDocument(const CXmlScriptDocument&) = delete;
  CXmlScriptDocument& operator=(const CXmlScriptDocument&) = delete;

  xmlDocPtr Document() const { return mDocument; }
  xmlXPathContextPtr Context() const { return mContext; }

  // Takes the node set; its handle.
  ScriptHandle AddNodeSet(xmlXPathObjectPtr set) {
    // The first set gets 0x8000000000000001, the next 0x8000000000000002.
    const ScriptHandle handle = kNodeSetTag | sNextNodeSet++;
    mNodeSets.emplace_back(handle, set);
    return handle;
  }
  std::size_t NodeSetCount() const { return mNodeSets.size(); }
  // The pointer is lent: it lasts until FreeNodeSet takes this handle or the document is
  // destroyed.
  xmlXPathObjectPtr FindNodeSet(ScriptHandle handle) const {
    for (const auto& [id, set] : mNodeSets)
      if (id == handle) return set;
    return nullptr;
  }
  bool FreeNodeSet(ScriptHandle handle) {
    for (auto it = mNodeSets.begin(); it != mNodeSets.end(); ++it) {
      if (it->first != handle) continue;
      xmlXPathFreeObject(it->second);
      // Erasing invalidates the iterator, so the loop must end here.
      mNodeSets.erase(it);
      return true;
    }
    return false;
  }

 private:
  xmlDocPtr mDocument;
  xmlXPathContextPtr mContext;
  std::vector<std::pair<ScriptHandle, xmlXPathObjectPtr>> mNodeSets;
};

const xmlChar* XmlText(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

std::string ScriptNameOf(CParser* parser) { return PStrToString(parser->ScriptName()); }

// Registers "prefix=href" entries separated by blanks.
bool RegisterXPathNamespaces(xmlXPathContextPtr context, const std::string& list) {
  // For "p=urn:p  q=urn:q" the first pass takes prefix "p" and href "urn:p" (positions 2 to 6) and
  // leaves at on the blank at 7; the next skips to 9 and reads q to the end of the text. An empty
  // or all-blank list succeeds. Entries before a bad one stay registered, so the caller has to
  // discard the context on false.
  std::size_t at = 0;
  while (true) {
    while (at < list.size() && list[at] == ' ') ++at;
    if (at >= list.size()) return true;
    const std::size_t equals = list.find('=', at);
    if (equals == std::string::npos) {
      LogMessage("[ERROR] Error: invalid namespaces list format");
      return false;
    }
    const std::string prefix = list.substr(at, equals - at);
    std::size_t end = list.find(' ', equals + 1);
    if (end == std::string::npos) end = list.size();
    const std::string href = list.substr(equals + 1, end - equals - 1);
    if (prefix.empty() || xmlXPathRegisterNs(context, XmlText(prefix), XmlText(href)) != 0) {
      LogMessage("[ERROR] Error: unable to register NS with prefix=\"%s\" and href=\"%s\"", prefix.c_str(),
                 href.c_str());
      return false;
    }
    at = end;
  }
}

// The common tail of both parses: a document handle, or a handle with no object after
// the failure's log line.
void MakeDocumentResult(CParser* parser, xmlDocPtr document, const std::string& namespaces, ScriptValue* result) {
  // Set first, so that the early returns below all leave a null handle. Until the
  // CXmlScriptDocument exists, each of them must also free what was made so far.
  result->SetHandle(0);
  if (!document) return LogMessage("[ERROR] Error: unable to parse XML");
  xmlXPathContextPtr context = xmlXPathNewContext(document);
  if (!context) {
    LogMessage("[ERROR] Error: unable to create new XPath context");
    return xmlFreeDoc(document);
  }
  context->error = &IgnoreXmlError;
  if (!namespaces.empty() && !RegisterXPathNamespaces(context, namespaces)) {
    LogMessage("[ERROR] Error: failed to register namespaces list \"%s\"\n", namespaces.c_str());
    xmlXPathFreeContext(context);
    return xmlFreeDoc(document);
  }
  result->SetHandle(AddScriptHandle(kXml, parser, std::make_unique<CXmlScriptDocument>(document, context)));
  // Tested for equality after the add: the tenth document logs, the eleventh does not, and falling
  // to nine and rising again logs once more.
  if (ScriptHandleCount(kXml) == kXmlHandleWarning)
    LogMessage("[ERROR] Excessive unfreed LibXML handles in script '%s'", ScriptNameOf(parser).c_str());
}

// The checks both parses begin with: the guard, one argument or more, the optional list
// (an empty text is none) and a first argument that is already text.
bool ParseArguments(CParser* parser, ParameterArray* args, std::string& namespaces) {
  if (gNoSideEffects) {
    ReportError(parser, kErrNotNow);
    return false;
  }
  if (!CheckArgumentCount(parser, args, 1)) return false;
  if (args->Count() > 1 && !TextArgument(parser, args, 1, namespaces)) return false;
  // A number is not converted: XmlParseString(12) is a type error, not a parse of "12".
  if ((*args)[0]->IsText()) {
    xmlInitParser();
    return true;
  }
  ReportError(parser, kErrTypeConversion);
  return false;
}

// The document whose node-set list holds handle (with the set), or null.
CXmlScriptDocument* FindNodeSetOwner(ScriptHandle handle, xmlXPathObjectPtr* set) {
  // Each miss writes null to *set, but with no live document the loop writes nothing, so callers
  // start their pointer at null.
  for (CXmlScriptDocument* document : sDocuments)
    if ((*set = document->FindNodeSet(handle))) return document;
  return nullptr;
}

// The result of an evaluation as a script value.
void SetXPathResult(CParser* parser, CXmlScriptDocument* document, const std::string& expression,
                    xmlXPathObjectPtr object, ScriptValue* result) {
  if (!object) {
    LogMessage("[ERROR] Error: unable to evaluate xpath expression \"%s\"\n", expression.c_str());
    return result->SetHandle(0);
  }
  switch (object->type) {
    case XPATH_NODESET:
      // The document now owns the object, hence the return that skips the free at the end. The
      // other result types are read and then freed there.
      result->SetHandle(document->AddNodeSet(object));
      if (document->NodeSetCount() == kXmlHandleWarning)
        LogMessage("[ERROR] Excessive unfreed XPath handles in script '%s'", ScriptNameOf(parser).c_str());
      return;
    case XPATH_STRING:
      result->SetText(object->stringval ? reinterpret_cast<const char*>(object->stringval) : "");
      break;
    case XPATH_BOOLEAN: result->SetNumber(object->boolval ? 1 : 0); break;
    case XPATH_NUMBER: result->SetNumber(object->floatval); break;
    default: break;
  }
  xmlXPathFreeObject(object);
}

}  // namespace

void IntrinsicXmlParseString(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string namespaces;
  if (!ParseArguments(parser, args, namespaces)) return;
  const std::string_view text = (*args)[0]->Text();
  // xmlReadMemory takes its size as an int. A longer text is not cut but treated as a failed
  // parse, with the same log line and null handle.
  xmlDocPtr document = text.size() > std::size_t(INT32_MAX)
                           ? nullptr
                           : xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, kParseOptions);
  MakeDocumentResult(parser, document, namespaces, result);
}

void IntrinsicXmlParseFile(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string namespaces;
  if (!ParseArguments(parser, args, namespaces)) return;
  std::string resolved;
  // The file is opened by resolved, the path the sandbox check filled in, not by the script's own
  // text.
  if (!parser->MayAccessFiles() || !IsScriptPathAllowed(QualifyScriptPath(std::string((*args)[0]->Text())), &resolved))
    return ReportError(parser, kErrPrivilege);
  MakeDocumentResult(parser, xmlReadFile(resolved.c_str(), nullptr, kParseOptions), namespaces, result);
}

void IntrinsicXPathEval(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  std::string expression;
  if (!CheckArgumentCount(parser, args, 2) || !TextArgument(parser, args, 1, expression)) return;
  double index = 0;
  if (args->Count() > 2) {
    if (!NumberArgument(parser, args, 2, index)) return;
    // Scripts count nodes from 1: 2 becomes 1, 2.7 becomes 1 and 0 becomes -1. Without a third
    // argument index stays 0, the first node.
    index = std::trunc(index - 1);
  }
  // A document handle evaluates from the context's current node; the index, though checked to be a
  // number, is not used.
  if (auto* document = FindScriptHandleObject<CXmlScriptDocument>(kXml, *(*args)[0])) {
    xmlXPathObjectPtr object = xmlXPathEvalExpression(XmlText(expression), document->Context());
    return SetXPathResult(parser, document, expression, object, result);
  }
  xmlXPathObjectPtr set = nullptr;
  CXmlScriptDocument* document =
      (*args)[0]->kind == kValueHandle ? FindNodeSetOwner((*args)[0]->payload.scriptHandle, &set) : nullptr;
  if (!document) return ReportObjectNotFound(parser);
  if (set->type != XPATH_NODESET || !set->nodesetval) {
    LogMessage("[ERROR] node is not a nodeset");
    return SetXPathResult(parser, document, expression, nullptr, result);
  }
  const int count = set->nodesetval->nodeNr;
  // Exactly "count" is answered here without XPath, and before the range check, so that an empty
  // set gives 0 instead of an error.
  if (expression == "count") return result->SetNumber(count);
  // Written as a negated range so that NaN, which fails both comparisons, is refused before the
  // cast to int.
  if (!(index >= 0 && index < count)) return ReportError(parser, kErrNumberRange);
  xmlNodePtr node = set->nodesetval->nodeTab[static_cast<int>(index)];
  // A namespace node is no tree node (it has no document to check): nothing to start at.
  if (!node || node->type == XML_NAMESPACE_DECL || node->doc != document->Document())
    return SetXPathResult(parser, document, expression, nullptr, result);
  // Stays set after this call: a later relative path on the document handle starts at this node.
  document->Context()->node = node;
  SetXPathResult(parser, document, expression, xmlXPathEvalExpression(XmlText(expression), document->Context()),
                 result);
}

void IntrinsicXmlFree(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 1)) return;
  const ScriptValue& value = *(*args)[0];
  if (value.kind != kValueHandle) return ReportObjectNotFound(parser);
  // Removing a document destroys its object and with it the node sets. Any other handle is tried
  // as a node set, whose removal leaves the document alive.
  if (RemoveScriptHandle(kXml, value.payload.scriptHandle)) return;
  xmlXPathObjectPtr set = nullptr;
  CXmlScriptDocument* document = FindNodeSetOwner(value.payload.scriptHandle, &set);
  if (!document || !document->FreeNodeSet(value.payload.scriptHandle)) ReportObjectNotFound(parser);
}
