// JSON to XML writes the tree of json_reader.h as tagged elements, one per line, indented
// by tabs. XML to JSON runs expat over the text and writes each element when it ends: its
// children grouped by name in the order the names first appear (a repeated name becomes an
// array), its own text typed as a number, boolean, date, null or string by the exported
// table's field of that name or, without one, by its form. Every output is well formed:
// keys become XML names ("_" for each other byte, "_" before a leading digit), characters
// XML forbids are dropped, and JSON strings escape every control byte.
#include "script/builtins/json_xml_conversion.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log.h"
#include "records/schema_tables.h"
#include "script/builtins/json_reader.h"
#include "storage/schema.h"

namespace {

// ---- JSON to XML ----

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The element name of a key: every byte that is not an ASCII letter or digit becomes "_";
// a name that would be empty or begin with a digit gets a "_" in front.
std::string TagName(const std::string& key) {
  std::string tag;
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) tag = "_";
  for (char c : key) tag += IsAsciiAlnum(static_cast<unsigned char>(c)) ? c : '_';
  return tag;
}

// UTF-8 text into XML content or an attribute value: "&", "<" (and ">" in content, the
// double quote in attributes) as entities; control codes other than TAB, LF and CR and the
// non-characters U+FFFE and U+FFFF dropped, for XML allows none of them.
void AppendXmlText(std::string& out, const std::string& text, bool attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      i += 2;
      continue;
    }
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>' && !attribute) out += "&gt;";
    else if (c == '"' && attribute) out += "&quot;";
    else out += static_cast<char>(c);
  }
}

// JSON string escapes: the named ones, every other control byte as \u00XX, and with
// escapeSlash "/" as "\/" (the form of keys in the name attribute).
std::string EscapeJsonText(const std::string& text, bool escapeSlash = false) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += escapeSlash ? "\\/" : "/"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", c);
          out += code;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

const char* TypeName(JsonNode::Kind kind) {
  switch (kind) {
    case JsonNode::kObject: return "json:object";
    case JsonNode::kArray: return "json:array";
    case JsonNode::kString: return "json:string";
    case JsonNode::kNumber: return "json:number";
    case JsonNode::kTrue:
    case JsonNode::kFalse: return "json:boolean";
    case JsonNode::kNull: break;
  }
  return "json:null";
}

void WriteItem(std::string& out, int depth, const std::string* key, const JsonNode& node) {
  const std::string indent(static_cast<std::size_t>(depth), '\t');
  const std::string tag = key ? TagName(*key) : "JsonItem";
  out += indent + "<" + tag + " type=\"" + TypeName(node.kind) + "\"";
  if (key) {
    out += " name=\"";
    AppendXmlText(out, EscapeJsonText(*key, true), true);
    out += "\"";
  }
  const std::string end = "</" + tag + ">\n";
  switch (node.kind) {
    case JsonNode::kNull: out += " />\n"; return;
    case JsonNode::kTrue: out += ">true" + end; return;
    case JsonNode::kFalse: out += ">false" + end; return;
    case JsonNode::kNumber: {
      char number[40];
      std::snprintf(number, sizeof number, "%.16g", node.number);
      out += std::string(">") + number + end;
      return;
    }
    case JsonNode::kString:
      out += ">";
      AppendXmlText(out, node.text, false);
      out += end;
      return;
    case JsonNode::kArray:
      out += ">\n";
      for (const JsonMember& element : node.children) WriteItem(out, depth + 1, nullptr, element.value);
      out += indent + end;
      return;
    case JsonNode::kObject: {
      out += ">\n";
      // In byte order of the keys; of equal keys the last one read.
      std::map<std::string, const JsonNode*> members;
      for (const JsonMember& member : node.children) members[member.key] = &member.value;
      for (const auto& [name, value] : members) WriteItem(out, depth + 1, &name, *value);
      out += indent + end;
      return;
    }
  }
}

// ---- XML to JSON ----

// Elements nest at most this deep: every level indents the whole text below it again, so
// the output of a deep text would grow with the square of its depth.
constexpr std::size_t kXmlJsonMaxDepth = 64;

enum class JsonKind { kString, kNumber, kDate, kBoolean, kNull };

// One open element.
struct XmlJsonElement {
  std::string name;
  std::vector<std::pair<std::string, std::vector<std::string>>> children;  // groups by name
  std::map<std::string, std::string> attributes;
  std::string text;

  void AddChildValue(const std::string& child, std::string value) {
    for (auto& group : children)
      if (group.first == child) return group.second.push_back(std::move(value));
    children.push_back({child, {std::move(value)}});
  }
};

std::string Quoted(const std::string& text) { return "\"" + EscapeJsonText(text) + "\""; }

std::string TrimXmlText(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Each line of text with four blanks before it.
std::string IndentLines(const std::string& text) {
  std::string out = "    ";
  for (char c : text) {
    out += c;
    if (c == '\n') out += "    ";
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a number's text reads as a double without overflowing: JSON readers refuse
// numbers outside that range (a long enough run of digits is one).
bool FitsDouble(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A JSON number: an optional "-", digits without a leading zero, an optional fraction of
// at least one digit and, when exponent is allowed, an optional exponent; its value within
// the range of a double.
bool IsJsonNumber(const std::string& text, bool exponent) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  if (i >= n || !IsDigit(text[i])) return false;
  if (text[i] == '0') ++i;
  else while (i < n && IsDigit(text[i])) ++i;
  if (i < n && text[i] == '.') {
    if (++i >= n || !IsDigit(text[i])) return false;
    while (i < n && IsDigit(text[i])) ++i;
  }
  if (exponent && i < n && (text[i] == 'e' || text[i] == 'E')) {
    if (++i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= n || !IsDigit(text[i])) return false;
    while (i < n && IsDigit(text[i])) ++i;
  }
  return i == n && FitsDouble(text);
}

bool SameNameIgnoringCase(ConstStr255Param field, const std::string& name) {
  if (!field || field[0] != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char a = field[i + 1], b = static_cast<unsigned char>(name[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The field of table named name ("detail." names a field of the transaction detail table),
// or null.
const FieldDescriptor* FindField(const TableDescriptor* table, std::string name) {
  constexpr char kDetailPrefix[] = "detail.";
  if (name.rfind(kDetailPrefix, 0) == 0) {
    name.erase(0, sizeof kDetailPrefix - 1);
    table = gCurrentSchema && gCurrentSchema->tableCount > kDetailTable ? &gCurrentSchema->tables[kDetailTable]
                                                                         : nullptr;
  }
  if (!table || !table->fields) return nullptr;
  for (std::int16_t i = 0; i < table->fieldCount; ++i)
    if (SameNameIgnoringCase(table->fields[i].name, name)) return &table->fields[i];
  return nullptr;
}

JsonKind ValueKind(const TableDescriptor* table, const std::string& name, const std::string& text) {
  if (const FieldDescriptor* field = FindField(table, name)) {
    switch (field->type) {
      case kLongField:
      case kShortField:
      case kMoneyField:
      case kDoubleField:
      case kFloatField:
        // A value that is not a JSON number stays a string, so the output stays JSON.
        return IsJsonNumber(text, true) ? JsonKind::kNumber : JsonKind::kString;
      case kBooleanField: return JsonKind::kBoolean;
      case kDateField:
      case kDateTimeField:
        return text.rfind("1904", 0) == 0 || text.rfind("0000", 0) == 0 ? JsonKind::kNull : JsonKind::kDate;
      default: return JsonKind::kString;
    }
  }
  return IsJsonNumber(text, false) ? JsonKind::kNumber : JsonKind::kString;
}

// The forms the XML export writes dates in: YYYYMMDDhhmmss, YYYYMMDD and the wire form
// "YYYY-MM-DD hh:mm:ss"; any other text unchanged.
std::string XmlDateToIso(const std::string& text) {
  if (text.size() == 14)
    return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2) + "T" + text.substr(8, 2) + ":" +
           text.substr(10, 2) + ":" + text.substr(12, 2);
  if (text.size() == 8) return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
  if (text.size() == 19 && text[10] == ' ') return text.substr(0, 10) + "T" + text.substr(11);
  return text;
}

class XmlJsonConverter {
 public:
  explicit XmlJsonConverter(const TableDescriptor* table) : mTable(table) {}

  std::string Convert(const std::string& xml) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return {};
    mParser = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &StartElement, &EndElement);
    XML_SetCharacterDataHandler(parser, &CharacterData);
    // One final call over the whole text, however long, in pieces expat's int can count.
    constexpr std::size_t kPiece = 1 << 30;
    bool ok = true;
    std::size_t at = 0;
    do {
      const std::size_t n = std::min(kPiece, xml.size() - at);
      ok = XML_Parse(parser, xml.data() + at, static_cast<int>(n), at + n == xml.size()) == XML_STATUS_OK;
      at += n;
    } while (ok && at < xml.size());
    if (!ok) LogMessage("[ERROR] xml parsing failed");
    XML_ParserFree(parser);
    return mOutput;
  }

 private:
  static void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<XmlJsonConverter*>(data);
    if (self->mOpen.size() >= kXmlJsonMaxDepth) {
      XML_StopParser(self->mParser, XML_FALSE);
      return;
    }
    XmlJsonElement element;
    element.name = name;
    for (const XML_Char** a = attributes; a[0]; a += 2) element.attributes[a[0]] = a[1];
    self->mOpen.push_back(std::move(element));
  }

  static void XMLCALL CharacterData(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<XmlJsonConverter*>(data);
    if (!self->mOpen.empty()) self->mOpen.back().text.append(text, static_cast<std::size_t>(length));
  }

  static void XMLCALL EndElement(void* data, const XML_Char*) {
    auto* self = static_cast<XmlJsonConverter*>(data);
    XmlJsonElement element = std::move(self->mOpen.back());
    self->mOpen.pop_back();
    element.text = TrimXmlText(element.text);
    std::string value;
    const bool attributesOnly = element.children.empty() && element.text.empty() && !element.attributes.empty();
    if (!element.children.empty()) value = self->ObjectText(element);
    else if (!element.text.empty()) value = self->TypedValue(element.name, element.text);
    else if (!attributesOnly) value = "\"\"";
    if (!self->mOpen.empty()) {
      if (!attributesOnly) self->mOpen.back().AddChildValue(element.name, std::move(value));
      return;
    }
    if (attributesOnly) return self->WriteAttributeRoot(element);
    self->mOutput = "{ " + Quoted(element.name) + ": " + value + " }";
  }

  // The root with attributes only: one member per attribute, "root#attribute".
  void WriteAttributeRoot(const XmlJsonElement& root) {
    std::string lines;
    for (const auto& [name, value] : root.attributes) {
      if (!lines.empty()) lines += ",\n";
      lines += "  " + Quoted(root.name + "#" + name) + ": " + Quoted(value);
    }
    mOutput = "{ " + Quoted(root.name) + ": {\n" + lines + "\n } }";
  }

  std::string ObjectText(const XmlJsonElement& element) const {
    std::string out = "{\n";
    bool first = true;
    for (const auto& [name, values] : element.children) {
      if (!first) out += ",\n";
      first = false;
      out += "  " + Quoted(name) + ": ";
      if (values.size() == 1) {
        out += values[0].find('\n') != std::string::npos ? "\n" + IndentLines(values[0]) : values[0];
        continue;
      }
      out += "[\n";
      for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ",\n" : "") + IndentLines(values[i]);
      out += "\n  ]";
    }
    if (!element.text.empty()) out += ",\n  " + Quoted(element.name) + ": " + TypedValue(element.name, element.text);
    return out + "\n}";
  }

  std::string TypedValue(const std::string& name, const std::string& text) const {
    switch (ValueKind(mTable, name, text)) {
      case JsonKind::kNumber: return text;
      case JsonKind::kNull: return "null";
      case JsonKind::kDate: return Quoted(XmlDateToIso(text));
      case JsonKind::kBoolean: {
        if (text == "1") return "true";
        if (text == "0") return "false";
        const char c = text[0];
        return c == 'y' || c == 'Y' || c == 't' || c == 'T' ? "true" : "false";
      }
      case JsonKind::kString: break;
    }
    return Quoted(text);
  }

  const TableDescriptor* mTable;
  XML_Parser mParser = nullptr;
  std::vector<XmlJsonElement> mOpen;  // innermost last
  std::string mOutput;
};

}  // namespace

std::string ConvertJSONToXML(const std::string& json) {
  std::string out = kXmlDeclaration;
  std::size_t start = 0;
  while (start < json.size() && static_cast<unsigned char>(json[start]) <= ' ') ++start;
  if (start == json.size() || (json[start] != '{' && json[start] != '[')) return out;
  JsonNode root;
  JsonReadError error;
  if (!ReadJson(std::string_view(json).substr(start), root, error)) return out;
  WriteItem(out, 0, nullptr, root);
  return out;
}

std::string ConvertXMLToJSON(const std::string& xml, const TableDescriptor* table) {
  return XmlJsonConverter(table).Convert(xml);
}
