// XMLWriter: escaping, tags and leaf elements. Text is made UTF-8 and then reduced to the
// characters XML 1.0 allows, so that whatever bytes a record holds the output parses.
#include "storage/xml_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/text_search.h"
#include "storage/text_file.h"

namespace {

constexpr int kMaxIndent = 6;
constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\n";
constexpr char kCDataEnd[] = "]]>";
// Replaces a "]]>" inside CDATA: the section ends after the two brackets and a new one
// begins before the '>'.
constexpr char kCDataEndSplit[] = "]]]]><![CDATA[>";
// U+2042, which stands in for the non-characters U+FFFE and U+FFFF (not allowed in XML).
constexpr char kNonCharacterStandIn[] = "\xE2\x81\x82";

// The length of the well-formed UTF-8 sequence at p (no overlong forms, no surrogates, at
// most U+10FFFF), 0 when the byte does not begin one.
std::size_t SequenceLength(const unsigned char* p, std::size_t left) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

// How text bytes below 0x80 are written.
enum class TextKind { kEscaped, kCData };

// UTF-8 text reduced to XML 1.0 characters: bytes that begin no well-formed sequence become
// '?', U+FFFE and U+FFFF become U+2042, control bytes are dropped. Escaped text writes the
// five markup characters, LF and CR as entities and a tab as "&#9;" or not at all; CDATA
// keeps tab, LF and CR as they are and escapes nothing.
std::string XMLCharacters(const std::string& text, TextKind kind, bool tabsAsEntities) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const bool escaped = kind == TextKind::kEscaped;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = bytes[i];
    if (c >= 0x80) {
      std::size_t length = SequenceLength(bytes + i, text.size() - i);
      if (length == 0) {
        out += '?';
        ++i;
      } else if (length == 3 && c == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE) {
        out += kNonCharacterStandIn;
        i += 3;
      } else {
        out.append(text, i, length);
        i += length;
      }
      continue;
    }
    ++i;
    if (!escaped) {
      if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += char(c);
      continue;
    }
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t':
        if (tabsAsEntities) out += "&#9;";
        break;
      default:
        if (c >= 0x20) out += char(c);
        break;
    }
  }
  return out;
}

// True when every byte is printable ASCII and none needs an entity.
bool IsPlainText(const unsigned char* bytes, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    const unsigned char c = bytes[i];
    if (c < 0x20 || c > 0x7E || c == '"' || c == '&' || c == '\'' || c == '<' || c == '>') return false;
  }
  return true;
}

// The byte count left once trailing blanks and trailing bytes 0 to 6 are dropped.
std::int32_t TrimmedLength(const unsigned char* bytes, std::int32_t n) {
  while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] <= 6)) --n;
  return n;
}

template <class Number>
std::string NumberText(Number value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The C library's fixed or general form of a double in the "C" locale.
std::string DoubleText(double value, std::chars_format format, int precision) {
  char text[400];  // "%lf" of the largest double has 309 digits before the point
  auto result = std::to_chars(text, text + sizeof text, value, format, precision);
  return std::string(text, result.ptr);
}

}  // namespace

XMLWriter::XMLWriter(CTextFile* file, bool indent, bool checkUTF8, bool tabsAsEntities)
    : file(file), indent(indent), checkUTF8(checkUTF8), tabsAsEntities(tabsAsEntities) {}

void XMLWriter::Write(const void* bytes, std::int32_t n) {
  if (n < 0) {
    LogMessage("[ERROR] bad length");
    return;
  }
  if (n == 0) return;
  if (capture) {
    capture->append(static_cast<const char*>(bytes), std::size_t(n));
  } else if (file) {
    file->WriteSome(bytes, std::uint32_t(n));
  } else {
    std::fwrite(bytes, 1, std::size_t(n), stdout);
  }
}

std::string XMLWriter::MakeUTF8(const void* bytes, std::int32_t n) const {
  const auto* text = static_cast<const unsigned char*>(bytes);
  while (n > 0 && text[n - 1] == 0) --n;
  std::string utf8(reinterpret_cast<const char*>(text), std::size_t(n));
  if (!checkUTF8) return ANSIToUTF8(utf8.data(), utf8.size());
  if (IsValidUTF8(utf8.data(), utf8.size())) return utf8;
  LogMessage("[ERROR] invalid utf8 in source text");
  // A sequence cut at the end leaves its lead byte last.
  while (!utf8.empty() && static_cast<unsigned char>(utf8.back()) >= 0xC0) utf8.pop_back();
  if (IsValidUTF8(utf8.data(), utf8.size())) return utf8;
  return ANSIToUTF8(utf8.data(), utf8.size());
}

void XMLWriter::WriteEscaped(const void* bytes, std::int32_t n) {
  if (n <= 0) return;
  if (IsPlainText(static_cast<const unsigned char*>(bytes), n)) {
    Write(bytes, n);
    return;
  }
  Write(XMLCharacters(MakeUTF8(bytes, n), TextKind::kEscaped, tabsAsEntities));
}

std::string XMLWriter::Indentation() const {
  if (!indent) return std::string();
  const int tabs = depth < 0 || depth > kMaxIndent ? kMaxIndent : int(depth);
  return std::string(std::size_t(tabs), '\t');
}

std::string XMLWriter::ComposeTag(const char* name, bool reversed) {
  std::string tag = Indentation() + "<" + name;
  const std::size_t count = attributes.Count();
  std::string* saved = capture;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = reversed ? count - 1 - i : i;
    const std::string& raw = attributes.ValueAt(at);
    // Escaping turns both quote characters into entities, so double quotes always serve.
    std::string value;
    capture = &value;
    WriteEscaped(raw.data(), std::int32_t(raw.size()));
    tag += " " + attributes.NameAt(at) + "=\"" + value + "\"";
  }
  capture = saved;
  attributes.Clear();
  return tag;
}

void XMLWriter::StartElement(const char* name) {
  // One declaration per writer: a second one (after the first root closed) would make the
  // output malformed wherever it stood.
  if (depth == 0 && !mDeclared) {
    Write(kDeclaration, std::int32_t(sizeof kDeclaration - 1));
    mDeclared = true;
  }
  OpenTag(name);
  if (indent) Write("\n", 1);
  ++depth;
}

void XMLWriter::EndElement(const char* name) {
  --depth;
  Write(Indentation() + "</" + name + ">\n");
}

void XMLWriter::OpenTag(const char* name) { Write(ComposeTag(name, true) + ">"); }

void XMLWriter::CloseTag(const char* name) { Write(std::string("</") + name + (indent ? ">\n" : ">")); }

void XMLWriter::WriteEmptyElement(const char* name) { Write(ComposeTag(name, false) + (indent ? " />\n" : " />")); }

void XMLWriter::WriteLeaf(const char* name, const void* bytes, std::int32_t n) {
  OpenTag(name);
  WriteEscaped(bytes, n);
  CloseTag(name);
}

void XMLWriter::WriteString(const char* name, const char* text) {
  if (!text) text = "";
  WriteLeaf(name, text, std::int32_t(std::strlen(text)));
}

void XMLWriter::WriteText(const char* name, const void* bytes, std::int32_t n) {
  if (n < 0) n = 0;
  WriteLeaf(name, bytes, TrimmedLength(static_cast<const unsigned char*>(bytes), n));
}

void XMLWriter::WritePString(const char* name, ConstStr255Param text) {
  Str255 copy = {0};
  if (text) std::memcpy(copy, text, std::size_t(text[0]) + 1);
  EnsureUTF8(copy, sizeof copy);
  WriteLeaf(name, copy + 1, TrimmedLength(copy + 1, copy[0]));
}

void XMLWriter::WriteInt(const char* name, std::int32_t value) {
  std::string text = NumberText(value);
  WriteLeaf(name, text.data(), std::int32_t(text.size()));
}

void XMLWriter::WriteUnsigned(const char* name, std::uint32_t value) {
  std::string text = NumberText(value);
  WriteLeaf(name, text.data(), std::int32_t(text.size()));
}

void XMLWriter::WriteDouble(const char* name, double value, bool isMoney) {
  std::string text;
  if (isMoney) {
    text = DoubleText(value, std::chars_format::fixed, 2);
  } else if (std::isinf(value)) {
    text = value > 0 ? "inf" : "-inf";
  } else if (value != 0 && std::fabs(value) < 1) {
    text = DoubleText(value, std::chars_format::fixed, 16);
  } else {
    text = DoubleText(value, std::chars_format::fixed, 6);
  }
  WriteLeaf(name, text.data(), std::int32_t(text.size()));
}

void XMLWriter::WriteCDATA(const char* name, const void* bytes, std::int32_t n) {
  OpenTag(name);
  Write("<![CDATA[", 9);
  // Control bytes and broken UTF-8 cannot stand in XML even inside CDATA.
  std::string text = n > 0 ? XMLCharacters(MakeUTF8(bytes, n), TextKind::kCData, false) : std::string();
  TextSearchContext search;
  InitTextSearch(&search, kCDataEnd, 3, false);
  std::size_t from = 0;
  for (;;) {
    std::int32_t found = FindText(&search, text.data() + from, std::int32_t(text.size() - from));
    if (found < 0) break;
    Write(text.data() + from, found);
    Write(kCDataEndSplit, std::int32_t(sizeof kCDataEndSplit - 1));
    from += std::size_t(found) + 3;
  }
  Write(text.data() + from, std::int32_t(text.size() - from));
  Write(kCDataEnd, 3);
  CloseTag(name);
}

void XMLWriter::AddPStrAttribute(const char* name, ConstStr255Param text) {
  attributes.Add(std::string(name), text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string());
}

void XMLWriter::AddIntAttribute(const char* name, std::int32_t value) { attributes.Add(std::string(name), NumberText(value)); }

void XMLWriter::AddFloatAttribute(const char* name, float value) {
  attributes.Add(std::string(name), DoubleText(double(value), std::chars_format::general, 6));
}
