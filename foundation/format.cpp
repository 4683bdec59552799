#include "foundation/format.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

// Free space that a size of 0 (no limit) stands for.
constexpr std::int64_t kUnlimitedFree = 10000000;
// Amounts below this magnitude are left out by "%&" and "%#&".
constexpr double kMoneyThreshold = 0.00001;
// Number-format types of the money conversions: two decimals, with and without the symbol.
constexpr std::int32_t kMoneyWithSymbol = 1 | kNumberFormatCurrencyFlag;
constexpr std::int32_t kMoneyPlain = 1;
// The longest C form a width or length form may become ("%" + modifiers + letter).
constexpr std::size_t kMaxFormLength = 24;

// How much room the bounded engine asks of an item before it writes it.
enum class Fit {
  kLiteral,  // needs free > 1 (the last byte is kept for the terminator)
  kChar,     // needs free >= 1
  kPString,  // min(length, free) bytes
  kCString,  // whole with its terminator when shorter than free, else cut to free - 1 (PutFormatted)
  kInt32,    // needs free > 20
  kInt64,    // needs free > 40
  kFloat,    // needs free > 25, at most 24 characters
  kMoney,    // needs length < free
};

// One argument taken for a C form.
struct Value {
  enum Kind { kSigned, kUnsigned, kSigned64, kUnsigned64, kDouble, kText } kind;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  long long i64 = 0;
  unsigned long long u64 = 0;
  double real = 0;
  const char* text = "";
};

int FormatValue(char* out, std::size_t size, const char* form, const Value& v) {
  switch (v.kind) {
    case Value::kSigned: return std::snprintf(out, size, form, v.i32);
    case Value::kUnsigned: return std::snprintf(out, size, form, v.u32);
    case Value::kSigned64: return std::snprintf(out, size, form, v.i64);
    case Value::kUnsigned64: return std::snprintf(out, size, form, v.u64);
    case Value::kDouble: return std::snprintf(out, size, form, v.real);
    case Value::kText: return std::snprintf(out, size, form, v.text);
  }
  return -1;
}

// Both engines: one grammar; the bounded engine leaves out or cuts what does not fit.
class Engine {
 public:
  Engine(char* buffer, std::size_t size, bool bounded)
      : mBuffer(buffer), mSize(static_cast<std::int64_t>(size)), mBounded(bounded),
        mFree(bounded && size != 0 ? static_cast<std::int64_t>(size) : kUnlimitedFree) {}

  // False when the format holds a conversion outside the grammar.
  bool Run(const char* format, va_list* args);
  int Result() const { return static_cast<int>(mBuffer ? mWritten : mNeeded); }

 private:
  bool Stopped() const { return mBounded && mSize != 0 && mFree <= 0; }
  void Put(const char* bytes, std::int64_t length, Fit fit);
  void PutFormatted(const char* form, const Value& value, Fit fit);
  void PutMoney(double amount, ConstStr255Param code, bool withCode, bool skipTiny);
  void Advance(std::int64_t count);
  bool WidthForm(const char*& p);

  char* mBuffer;
  std::int64_t mSize;
  bool mBounded;
  std::int64_t mFree;
  std::int64_t mWritten = 0;
  std::int64_t mNeeded = 0;
  va_list* mArgs = nullptr;
};

void Engine::Advance(std::int64_t count) {
  mWritten += count;
  if (mBounded && mSize != 0) mFree = mSize - mWritten;
}

bool Writes(Fit fit, std::int64_t length, std::int64_t free) {
  switch (fit) {
    case Fit::kLiteral: return free > 1;
    case Fit::kChar: return free >= 1;
    case Fit::kPString:
    case Fit::kCString: return true;
    case Fit::kInt32: return free > 20 && length < free;
    case Fit::kInt64: return free > 40 && length < free;
    case Fit::kFloat: return free > 25 && length <= 24;
    case Fit::kMoney: return length < free;
  }
  return false;
}

void Engine::Put(const char* bytes, std::int64_t length, Fit fit) {
  mNeeded += length;
  if (!mBuffer) return;
  char* out = mBuffer + mWritten;
  if (!mBounded) {
    std::memcpy(out, bytes, static_cast<std::size_t>(length));
    Advance(length);
    return;
  }
  if (!Writes(fit, length, mFree)) {
    Advance(0);
    return;
  }
  std::int64_t count = length;
  if (fit == Fit::kPString && length > mFree)
    count = static_cast<std::int64_t>(UTF8CutLength(reinterpret_cast<const unsigned char*>(bytes), mFree));
  std::memcpy(out, bytes, static_cast<std::size_t>(count));
  Advance(count);
}

void Engine::PutFormatted(const char* form, const Value& value, Fit fit) {
  const int length = FormatValue(nullptr, 0, form, value);
  if (length < 0) return;
  mNeeded += length;
  if (!mBuffer) return;
  char* out = mBuffer + mWritten;
  if (!mBounded) {
    FormatValue(out, static_cast<std::size_t>(length) + 1, form, value);
    Advance(length);
    return;
  }
  if (!Writes(fit, length, mFree)) {
    Advance(0);
    return;
  }
  if (fit == Fit::kCString && length >= mFree) {
    // Cut to free - 1 bytes and a terminator, on a character boundary.
    FormatValue(out, static_cast<std::size_t>(mFree), form, value);
    const auto kept = UTF8CutLength(reinterpret_cast<const unsigned char*>(out), static_cast<std::size_t>(mFree - 1));
    out[kept] = 0;
    Advance(static_cast<std::int64_t>(kept));
    return;
  }
  FormatValue(out, static_cast<std::size_t>(length) + 1, form, value);
  Advance(length);
}

void Engine::PutMoney(double amount, ConstStr255Param code, bool withCode, bool skipTiny) {
  if (skipTiny && std::fabs(amount) < kMoneyThreshold) return;
  const CNumFormatter& formatter = gNumFormatter ? *gNumFormatter : StartNumFormatter();
  Str255 text;
  if (withCode && code && code[0] != 0) {
    Str255 money;
    formatter.FormatNumber(kMoneyPlain, amount, money);
    psprintf(text, "%s %s", PStrToString(code).c_str(), PStrToString(money).c_str());
  } else {
    formatter.FormatNumber(kMoneyWithSymbol, amount, text);
  }
  Put(reinterpret_cast<const char*>(text + 1), text[0], Fit::kMoney);
}

bool IsFormLetter(char c) { return std::strchr("fgedxXus", c) != nullptr && c != 0; }

// A width or length form: "%02d", "%1.2f", "%lld", "%123s", "%f", "%g". The modifiers
// between '%' and the letter may only be digits, '.', 'l' and 'L'; the letter picks the
// argument. "ll" before d, u, x or X takes a 64-bit integer.
bool Engine::WidthForm(const char*& p) {
  const char* start = p + 1;
  const bool wide = start[0] == 'l' && start[1] == 'l';
  const char* q = start;
  while (*q && !IsFormLetter(*q)) {
    if (!std::strchr("0123456789.lL", *q)) return false;
    ++q;
  }
  if (*q == 0) return false;
  const char letter = *q;
  const bool integer = std::strchr("dxXu", letter) != nullptr;

  char form[kMaxFormLength + 1];
  std::size_t n = 0;
  form[n++] = '%';
  if (wide && integer) {
    form[n++] = 'l';
    form[n++] = 'l';
  } else {
    for (const char* m = start; m < q; ++m) {
      if (*m == 'l' || *m == 'L') continue;
      if (n + 2 > kMaxFormLength) return false;
      form[n++] = *m;
    }
  }
  form[n++] = letter;
  form[n] = 0;
  p = q + 1;

  Value value{Value::kDouble};
  Fit fit = Fit::kFloat;
  if (integer && wide) {
    fit = Fit::kInt64;
    if (letter == 'd') {
      value.kind = Value::kSigned64;
      value.i64 = va_arg(*mArgs, long long);
    } else {
      value.kind = Value::kUnsigned64;
      value.u64 = va_arg(*mArgs, unsigned long long);
    }
  } else if (integer) {
    fit = Fit::kInt32;
    if (letter == 'd') {
      value.kind = Value::kSigned;
      value.i32 = va_arg(*mArgs, int);
    } else {
      value.kind = Value::kUnsigned;
      value.u32 = va_arg(*mArgs, unsigned);
    }
  } else if (letter == 's') {
    fit = Fit::kCString;
    value.kind = Value::kText;
    const char* text = va_arg(*mArgs, const char*);
    value.text = text ? text : "";
  } else {
    value.real = va_arg(*mArgs, double);
  }
  PutFormatted(form, value, fit);
  return true;
}

bool Engine::Run(const char* format, va_list* args) {
  mArgs = args;
  const char* p = format ? format : "";
  while (*p && !Stopped()) {
    if (*p != '%') {
      Put(p++, 1, Fit::kLiteral);
      continue;
    }
    const char c = p[1];
    switch (c) {
      case '%':
        Put("%", 1, Fit::kLiteral);
        p += 2;
        break;
      case 'c': {
        const char byte = static_cast<char>(va_arg(*mArgs, int));
        Put(&byte, 1, Fit::kChar);
        p += 2;
        break;
      }
      case 'd':
      case 'u':
      case 'x':
      case 'X':
      case 's':
      case 'f':
      case 'g':
      case 'e':
        if (!WidthForm(p)) return false;
        break;
      case '$':
      case '&':
        PutMoney(va_arg(*mArgs, double), nullptr, false, c == '&');
        p += 2;
        break;
      case '#': {
        const char what = p[2];
        if (what == 's') {
          const auto* text = va_arg(*mArgs, const unsigned char*);
          if (text) Put(reinterpret_cast<const char*>(text + 1), text[0], Fit::kPString);
        } else if (what == '$' || what == '&') {
          const double amount = va_arg(*mArgs, double);
          const auto* code = va_arg(*mArgs, const unsigned char*);
          PutMoney(amount, code, true, what == '&');
        }
        // "%#" and any other character: the character is consumed, nothing is printed.
        p += what ? 3 : 2;
        break;
      }
      default:
        if ((c >= '0' && c <= '9') || c == 'l' || c == 'L') {
          if (!WidthForm(p)) return false;
          break;
        }
        return false;
    }
  }
  if (mBuffer && (!mBounded || mSize == 0 || mWritten < mSize)) mBuffer[mWritten] = 0;
  return true;
}

// Runs one engine over a copy of args; false for a conversion outside the grammar.
bool RunEngine(char* buffer, std::size_t size, bool bounded, const char* format, va_list args, int& result) {
  Engine engine(buffer, size, bounded);
  va_list copy;
  va_copy(copy, args);
  const bool valid = engine.Run(format, &copy);
  va_end(copy);
  result = engine.Result();
  return valid;
}

}  // namespace

int my_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
  int count = 0;
  if (!RunEngine(buffer, size, true, format, args, count)) BV_FAIL("my_sprintf");
  return count;
}

int my_vsprintf(char* buffer, const char* format, va_list args) {
  int count = 0;
  if (!RunEngine(buffer, 0, false, format, args, count)) BV_FAIL("my_sprintf");
  return count;
}

int my_snprintf(char* buffer, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = my_vsnprintf(buffer, size, format, args);
  va_end(args);
  return count;
}

int my_sprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = my_vsprintf(buffer, format, args);
  va_end(args);
  return count;
}

int psprintf(StringPtr result, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = my_vsnprintf(reinterpret_cast<char*>(result + 1), 255, format, args);
  va_end(args);
  result[0] = static_cast<unsigned char>(count);
  return count;
}

int fprintf_message(FILE* stream, const char* format, ...) {
  char text[1000];
  va_list args;
  va_start(args, format);
  const int count = my_vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Written by count: a text that fills the area exactly has no terminator.
  std::fwrite(text, 1, static_cast<std::size_t>(count), stream);
  return count;
}

int VFormatString(char* buffer, std::size_t size, const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return -1;
  if (!buffer) return length;
  if (static_cast<std::size_t>(length) < size) {
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(buffer, size, format, copy);
    va_end(copy);
    return length;
  }
  // Too long: the first size bytes, unterminated. One byte more than size is needed to
  // get them from vsnprintf, which always terminates.
  char local[512];
  char* whole = static_cast<std::size_t>(length) < sizeof local ? local : new char[length + 1];
  va_list copy;
  va_copy(copy, args);
  std::vsnprintf(whole, static_cast<std::size_t>(length) + 1, format, copy);
  va_end(copy);
  std::memcpy(buffer, whole, size);
  if (whole != local) delete[] whole;
  return static_cast<std::size_t>(length) == size ? length : -1;
}

int FormatString(char* buffer, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = VFormatString(buffer, size, format, args);
  va_end(args);
  return count;
}

std::string my_vformat(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  int length = my_vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text(std::size_t(length > 0 ? length : 0) + 1, '\0');
  int written = my_vsprintf(text.data(), format, args);
  text.resize(std::size_t(written > 0 ? written : 0));
  return text;
}
