// The spool reader on expat: one pass checks that the text is well-formed, a second plays
// it. The second pass keeps a small state machine in place of nested handler objects:
// outside the document, inside it, inside a drawn page, or skipping an element (a page
// not asked for, an element the reader does not know) together with everything in it.
#include "output/spool_reader.h"

#include <expat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/base64.h"
#include "foundation/log.h"
#include "output/canvas.h"
#include "platform/embedded_resources.h"

namespace {

// Attribute presence flags.
constexpr std::uint32_t kHasLeft = 1, kHasTop = 2, kHasRight = 4, kHasBottom = 8, kHasFore = 0x10, kHasBack = 0x20,
                        kHasFileNum = 0x100, kHasSize = 0x200, kHasFont = 0x400, kHasStyle = 0x800,
                        kHasPenWidth = 0x4000;
constexpr std::uint32_t kCompleteRect = kHasLeft | kHasTop | kHasRight | kHasBottom;
constexpr std::size_t kMaxFormat = 32;
constexpr std::size_t kMaxLinkText = 255;

double Float(const char* text) { return std::strtod(text, nullptr); }

// A font size in points: no page holds a letter past a thousand points (the renderer draws
// none larger), so a larger size, or one that is not a number, from a damaged spool is
// taken as the nearest size a page can hold.
double FontSize(const char* text) {
  constexpr double kLargest = 1000.0;
  const double size = Float(text);
  return size == size ? std::clamp(size, 0.0, kLargest) : 0.0;
}

std::int32_t Integer(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  return std::int32_t(std::clamp<long>(value, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max()));
}


// The drawing state of a page; most values persist from element to element.
struct ItemState {
  double left = 0, top = 0, right = 0, bottom = 0;  // per element
  double h = 0, v = 0;
  double penWidth = 1.0;
  std::uint32_t fore = 0xFF000000;
  std::uint32_t back = 0xFFFFFFFF;
  std::string font;
  double size = 10.0;
  std::int16_t style = 0;
  std::string format;  // per element
  bool hasFormat = false;
  std::int32_t pdfPage = 1;  // per element
  std::int16_t fileNum = 0;
  bool fill = false, stroke = false;  // per element
  char align = 0;
  double radius = 0;
  std::int16_t join = 0;
  std::int16_t shadowH = 0, shadowV = 0, shadowSize = 0;
  std::int16_t lineHeight = 10;
  std::int16_t leading = 0;
  std::string tip, extendedTip, clickCoach;  // per element
  char key = 0;                              // per element
  std::string arrow;                         // per element

  Rect Box() const {
    return Rect{SpoolCoordinate(left), SpoolCoordinate(top), SpoolCoordinate(right), SpoolCoordinate(bottom)};
  }
  float Opacity() const { return float(fore >> 24) / 255.0f; }
  COLORREF Colour() const { return RGBColour(int(fore >> 16), int(fore >> 8), int(fore)); }
};

class SpoolPlayer {
 public:
  explicit SpoolPlayer(const SpoolPlayback& playback)
      : mPlayback(playback), mSavedSeparator(playback.canvas ? playback.canvas->mDecimalSeparator : 0) {}
  // The canvas's separator comes back however the text ends.
  ~SpoolPlayer() {
    if (mPlayback.canvas) mPlayback.canvas->mDecimalSeparator = mSavedSeparator;
  }

  void Start(const char* name, const char** attributes);
  void End(const char* name);
  void Text(const char* bytes, int length) {
    if (mState == State::kPage && mSkipDepth == 0) mText.append(bytes, std::size_t(length));
  }

 private:
  enum class State { kOutside, kDocument, kPage };

  std::uint32_t ReadAttributes(const char** attributes);
  void StartInPage(const char* name, const char** attributes);
  void EndInPage(const char* name);
  void DrawBuiltin();

  const SpoolPlayback& mPlayback;
  unsigned char mSavedSeparator;
  State mState = State::kOutside;
  int mSkipDepth = 0;   // elements being skipped, with their content
  int mPageDepth = 0;   // open elements inside the drawn page
  std::int16_t mPageNumber = 0;
  std::int32_t mTextElements = 0;  // text elements met so far (the search numbers them)
  ItemState mItem;
  std::uint32_t mFlags = 0;
  std::string mText;
};

void SpoolPlayer::Start(const char* name, const char** attributes) {
  if (mSkipDepth > 0) {
    ++mSkipDepth;
    return;
  }
  switch (mState) {
    case State::kOutside:
      if (std::strcmp(name, "document") == 0) mState = State::kDocument;
      else mSkipDepth = 1;
      return;
    case State::kDocument: {
      if (std::strcmp(name, "page") != 0) {
        mSkipDepth = 1;
        return;
      }
      std::int32_t number = 0;
      for (const char** a = attributes; *a; a += 2) {
        if (std::strcmp(a[0], "pageNum") == 0) number = Integer(a[1]);
        if (std::strcmp(a[0], "decimal_sep") == 0 && mPlayback.canvas)
          mPlayback.canvas->mDecimalSeparator = static_cast<unsigned char>(Integer(a[1]));
      }
      if (mPlayback.page != 0 && number != mPlayback.page) {
        mSkipDepth = 1;
        return;
      }
      mState = State::kPage;
      mPageNumber = std::int16_t(number);
      mPageDepth = 0;
      mItem = ItemState();
      return;
    }
    case State::kPage:
      ++mPageDepth;
      StartInPage(name, attributes);
      return;
  }
}

void SpoolPlayer::End(const char* name) {
  if (mSkipDepth > 0) {
    --mSkipDepth;
    return;
  }
  if (mState == State::kPage) {
    if (mPageDepth == 0) {
      mState = State::kDocument;
      return;
    }
    --mPageDepth;
    EndInPage(name);
    return;
  }
  if (mState == State::kDocument) {
    mState = State::kOutside;
  }
}

std::uint32_t SpoolPlayer::ReadAttributes(const char** attributes) {
  std::uint32_t flags = 0;
  ItemState& s = mItem;
  MCanvas* canvas = mPlayback.canvas;
  for (const char** a = attributes; *a; a += 2) {
    const std::string_view name = a[0];
    const char* value = a[1];
    if (name == "l") { s.left = Float(value); flags |= kHasLeft; }
    else if (name == "t") { s.top = Float(value); flags |= kHasTop; }
    else if (name == "r") { s.right = Float(value); flags |= kHasRight; }
    else if (name == "b") { s.bottom = Float(value); flags |= kHasBottom; }
    else if (name == "h") s.h = Float(value);
    else if (name == "v") s.v = Float(value);
    else if (name == "fg") { s.fore = ParseHexColour(value); flags |= kHasFore; }
    else if (name == "bg") { s.back = ParseHexColour(value); flags |= kHasBack; }
    else if (name == "penWidth") { s.penWidth = Float(value); flags |= kHasPenWidth; }
    else if (name == "font") { s.font = value; flags |= kHasFont; }
    else if (name == "size") { s.size = FontSize(value); flags |= kHasSize; }
    else if (name == "style") { s.style = std::int16_t(Integer(value)); flags |= kHasStyle; }
    else if (name == "format") { s.format = value; s.hasFormat = true; }
    else if (name == "pdfpage") s.pdfPage = Integer(value);
    else if (name == "fileNum") { s.fileNum = std::int16_t(Integer(value)); flags |= kHasFileNum; }
    else if (name == "fill") s.fill = std::strcmp(value, "no") != 0;
    else if (name == "stroke") s.stroke = std::strcmp(value, "no") != 0;
    else if (name == "align") s.align = value[0];
    else if (name == "radius") s.radius = Float(value);
    else if (name == "join") s.join = std::int16_t(Integer(value));
    else if (name == "sh_hoff") s.shadowH = std::int16_t(Integer(value));
    else if (name == "sh_voff") s.shadowV = std::int16_t(Integer(value));
    else if (name == "sh_size") s.shadowSize = std::int16_t(Integer(value));
    else if (name == "lineheight") s.lineHeight = std::int16_t(Integer(value));
    else if (name == "leading") s.leading = std::int16_t(Integer(value));
    else if (name == "tip") s.tip = value;
    else if (name == "extendedTip") s.extendedTip = value;
    else if (name == "clickCoach") s.clickCoach = value;
    else if (name == "key") s.key = value[0];
    else if (name == "arrow") s.arrow = value;
    else if (name == "penstyle" && canvas) {
      canvas->SetPenStyle(std::strcmp(value, "dotted") == 0, std::strcmp(value, "dashed") == 0, 0, s.join);
    } else if (name == "cap" && canvas) {
      canvas->SetPenStyle(canvas->mDotted, canvas->mDashed, std::int16_t(Integer(value)), 0);
    }
  }
  return flags;
}

void SpoolPlayer::StartInPage(const char* tag, const char** attributes) {
  ItemState& s = mItem;
  s.left = s.top = s.right = s.bottom = 0;
  s.format.clear();
  s.hasFormat = false;
  s.pdfPage = 1;
  s.fill = s.stroke = false;
  s.tip.clear();
  s.extendedTip.clear();
  s.clickCoach.clear();
  s.key = 0;
  s.arrow.clear();
  mText.clear();
  const std::string_view name = tag;
  // shadowspool holds a recorded layer's drawing (see shadow_layer.h).
  static constexpr std::string_view kKnown[] = {
      "state", "rect", "roundrect", "moveto", "lineto", "line", "segment", "text", "wrapped_text", "image", "pdf",
      "emf", "builtin", "transparencylayer", "shadowspool", "link", "linkset", "x_meta", "chart"};
  if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) {
    --mPageDepth;
    mSkipDepth = 1;
    return;
  }
  mFlags = ReadAttributes(attributes);
  MCanvas* canvas = mPlayback.canvas;
  if (!canvas) return;
  const Rect box = s.Box();
  const bool complete = (mFlags & kCompleteRect) == kCompleteRect;
  if (name == "moveto") {
    canvas->MoveTo(SpoolCoordinate(s.h), SpoolCoordinate(s.v));
  } else if (name == "lineto") {
    canvas->LineTo(SpoolCoordinate(s.h), SpoolCoordinate(s.v));
  } else if (name == "line") {
    // "both": heads at both points; "end": at the to point; "start": at the from point.
    const bool both = s.arrow == "both";
    canvas->DrawLine(box.left, box.top, box.right, box.bottom, both || s.arrow == "end", both || s.arrow == "start");
  } else if (name == "rect" && complete) {
    if (s.fill) canvas->FillRect(box);
    if (s.stroke) canvas->FrameRect(box);
  } else if (name == "roundrect" && complete) {
    const auto radius = std::int16_t(std::clamp(s.radius, -32768.0, 32767.0));
    if (s.fill) canvas->FillRoundRect(box, radius);
    if (s.stroke) canvas->FrameRoundRect(box, radius);
  } else if (name == "state") {
    if (mFlags & kHasFore) canvas->SetForeColour(s.Colour(), s.Opacity());
    if ((mFlags & (kHasFont | kHasSize | kHasStyle)) == (kHasFont | kHasSize | kHasStyle)) {
      canvas->mLeading = s.leading;
      canvas->CreateFont(s.font.c_str(), float(s.size), s.style);
    }
    if (mFlags & kHasPenWidth) canvas->SetPenWidth(float(s.penWidth));
  } else if (name == "segment") {
    double start = 0, finish = 0;
    for (const char** a = attributes; *a; a += 2) {
      if (std::strcmp(a[0], "start") == 0) start = Float(a[1]);
      if (std::strcmp(a[0], "finish") == 0) finish = Float(a[1]);
    }
    canvas->DrawArc(box, start, finish);
  } else if (name == "transparencylayer") {
    canvas->BeginShadowLayer(s.shadowH, s.shadowV, s.shadowSize, box.left < box.right ? &box : nullptr);
  }
}

void SpoolPlayer::DrawBuiltin() {
  // Only the program's own pictures: a spool never names a file.
  HRSRC resource = FindEmbeddedResource("PNG ", mText);
  std::unique_ptr<ImageSurface> picture;
  if (resource) picture = DecodeImage(std::string_view(reinterpret_cast<const char*>(resource->data), resource->size));
  if (!picture) {
    LogMessage("[ERROR] missing builtin image: %s", mText.c_str());
    return;
  }
  // Fitted into the rectangle keeping its proportions, centred.
  const Rect box = mItem.Box();
  const double width = box.right - box.left, height = box.bottom - box.top;
  const double scale = std::min(width / picture->Width(), height / picture->Height());
  const auto w = std::int32_t(picture->Width() * scale), h = std::int32_t(picture->Height() * scale);
  const std::int32_t left = box.left + std::int32_t(width - w) / 2, top = box.top + std::int32_t(height - h) / 2;
  mPlayback.canvas->DrawLoadedImage(*picture, Rect{left, top, left + w, top + h}, mItem.Opacity(), false, nullptr, 0);
}

void SpoolPlayer::EndInPage(const char* tag) {
  const std::string_view name = tag;
  ItemState& s = mItem;
  MCanvas* canvas = mPlayback.canvas;
  if (name == "x_meta") {
    if (mPlayback.jobText) mPlayback.jobText->append(mText).append("\n");
    return;
  }
  if (name == "link" || name == "linkset") {
    if (!mPlayback.hotRects) return;
    CHotRect hot;
    hot.rect = s.Box();
    hot.page = mPageNumber;
    if (name == "link") {
      hot.target = mText.substr(0, kMaxLinkText);
      if (hot.target.empty()) return;
      hot.tip = s.tip.substr(0, kMaxLinkText);
      hot.extendedTip = s.extendedTip.substr(0, kMaxLinkText);
      hot.clickCoach = s.clickCoach.substr(0, kMaxLinkText);
      hot.key = s.key;
    } else {
      hot.table = s.fileNum;
      hot.records = mText;
    }
    mPlayback.hotRects->push_back(std::move(hot));
    return;
  }
  if (name == "text" || name == "wrapped_text") {
    const std::int32_t element = mTextElements++;
    if (const int hit = canvas && mPlayback.searchHit ? mPlayback.searchHit(element) : 0) {
      const std::uint32_t colour = hit == 2 ? kCurrentSearchHitColour : kSearchHitColour;
      const COLORREF saved = canvas->GetForeColour(nullptr);
      canvas->SetForeColour(RGBColour(int(colour >> 16) & 0xFF, int(colour >> 8) & 0xFF, int(colour) & 0xFF), 1.0f);
      canvas->FillRect(s.Box());
      canvas->SetForeColour(saved, s.Opacity());
    }
  }
  if (!canvas) return;
  if (name == "text" || name == "wrapped_text") {
    std::replace(mText.begin(), mText.end(), '\t', '\r');
    const auto length = std::int16_t(std::min<std::size_t>(mText.size(), 32767));
    canvas->mLeading = s.leading;
    if (name == "text") {
      if (s.hasFormat) canvas->mDecimalAlignSample = s.format.substr(0, kMaxFormat);
      canvas->DrawText(mText.data(), length, s.Box(), s.align);
    } else {
      canvas->mLineHeight = s.lineHeight;
      canvas->DrawWrappedText(mText.data(), length, s.Box(), s.align);
    }
  } else if (name == "image") {
    std::string bytes(mText.size() / 2, '\0');
    HexDecodeBytes(mText.data(), bytes.size(), bytes.data());
    canvas->DrawImage(bytes, s.Box(), s.pdfPage);
  } else if (name == "emf") {
    std::string bits(mText.size() / 2, '\0');
    HexDecodeBytes(mText.data(), bits.size(), bits.data());
    canvas->DrawMetafile(bits, s.Box(), s.pdfPage);
  } else if (name == "builtin") {
    DrawBuiltin();
  } else if (name == "transparencylayer") {
    canvas->EndShadowLayer();
  }
}

extern "C" void StartHandler(void* user, const XML_Char* name, const XML_Char** attributes) {
  static_cast<SpoolPlayer*>(user)->Start(name, attributes);
}

extern "C" void EndHandler(void* user, const XML_Char* name) { static_cast<SpoolPlayer*>(user)->End(name); }

extern "C" void TextHandler(void* user, const XML_Char* bytes, int length) {
  static_cast<SpoolPlayer*>(user)->Text(bytes, length);
}

struct RootCheck {
  bool first = true;
  bool document = false;
};

extern "C" void CheckRoot(void* user, const XML_Char* name, const XML_Char**) {
  auto* check = static_cast<RootCheck*>(user);
  if (check->first) check->document = std::strcmp(name, "document") == 0;
  check->first = false;
}

bool Parse(std::string_view text, void* user, XML_StartElementHandler start, XML_EndElementHandler end,
           XML_CharacterDataHandler characters, std::string* error) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, user);
  XML_SetElementHandler(parser, start, end);
  if (characters) XML_SetCharacterDataHandler(parser, characters);
  bool ok = true;
  std::size_t offset = 0;
  // Fed in pieces: expat takes an int length.
  constexpr std::size_t kPiece = 1 << 24;
  do {
    const std::size_t n = std::min(kPiece, text.size() - offset);
    const bool last = offset + n == text.size();
    if (XML_Parse(parser, text.data() + offset, int(n), last) != XML_STATUS_OK) {
      ok = false;
      if (error) {
        *error = std::string("damaged spool document: ") + XML_ErrorString(XML_GetErrorCode(parser)) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser));
      }
      break;
    }
    offset += n;
  } while (offset < text.size());
  XML_ParserFree(parser);
  return ok;
}

}  // namespace

// Coordinates beyond this reach no page; keeping them inside it leaves the canvas room to
// compute widths and offsets without overflow.
constexpr double kMaxCoordinate = 1 << 24;

std::int32_t SpoolCoordinate(double value) {
  if (!(value == value)) return 0;
  return std::int32_t(std::clamp(value, -kMaxCoordinate, kMaxCoordinate));
}

std::uint32_t ParseHexColour(const char* text) {
  std::uint32_t value = 0;
  if (!text || !*text) return 0;
  for (const char* p = text + 1; *p; ++p) {
    const char c = *p;
    std::uint32_t digit = 0xF;
    if (c >= '0' && c <= '9') digit = std::uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f') digit = std::uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = std::uint32_t(c - 'A' + 10);
    value = (value << 4) | digit;
  }
  return value;
}

bool PlaySpoolDocument(std::string_view text, const SpoolPlayback& playback, std::string* error) {
  RootCheck check;
  if (!Parse(text, &check, CheckRoot, nullptr, nullptr, error)) return false;
  if (!check.document) {
    if (error) *error = "not a spool document: the root element is not document";
    return false;
  }
  SpoolPlayer player(playback);
  return Parse(text, &player, StartHandler, EndHandler, TextHandler, error);
}
