// Numbers in VRML97 text, independent of the process's locale: a decimal comma locale
// neither changes what is read nor what is written.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class VlToken;

// A 32-bit float from a token's text: one leading '+' is allowed, then a decimal number
// (the longest that parses: "2.5cm" reads 2.5). Text that is no number, a hexadecimal
// float, an infinity, a NaN and a value beyond the float range read as 0.
float VlStrToFloat(const char* text);

// Whether text stands for a number that VlStrToFloat cannot hold and reads as 0: an
// infinity, a NaN or a value beyond the float range. A value too small for a float is
// none of these (0 is the float nearest to it), and neither is text that is no number.
bool VlIsFloatBeyondRange(const char* text);

// Whether VlAtoi reads text as some other value than the one it stands for: text that is
// no number ("nan", "abc", "0X1F", "0x"), a decimal number with a fraction or an exponent
// ("1.5", "1e2", "1e999", though "1.0" reads 1), one beyond the int range, or hexadecimal
// digits past 32 bits. A null text is no token and none of these.
bool VlIsIntegerMisread(const char* text);

// The same for VlAtou, which reads a pixel: only decimal digits up to 4294967295, or "0x"
// and at most 32 bits of hexadecimal digits, are read as they stand.
bool VlIsPixelMisread(const char* text);

// While a watch lives, the numbers the readers on its thread take from a scene's text are
// watched, and the first in one of the fields named (every field of a node for none) that
// the library cannot hold is kept with its line, its field, its node's class and its kind:
// a float that VlIsFloatBeyondRange, an integer or a pixel value the library misreads. A
// field is named alone ("point": that field of any node) or after its node's VRML name and
// a dot ("Material.transparency": of that node only). The library reads such numbers as it
// always does (a float as 0, "nan" as the integer 0, "1.5" as 1) whatever the watch sees;
// whoever made the watch decides what to do. Watches nest: the innermost one watches.
class VlNumberWatch {
  public:
    enum class Kind { kFloat, kInteger, kPixel };

    struct Fault {
        int line = 0;
        std::string node;
        std::string field;
        std::string text;
        Kind kind = Kind::kFloat;
    };

    explicit VlNumberWatch(std::vector<const char*> fields = {});
    ~VlNumberWatch();
    VlNumberWatch(const VlNumberWatch&) = delete;
    VlNumberWatch& operator=(const VlNumberWatch&) = delete;

    // The first fault seen, or null.
    const Fault* First() const { return seen_ ? &first_ : nullptr; }

    // Called by the readers with the token of a float that read as 0, and with the token
    // of every integer and pixel value they read.
    static void NoteZero(const VlToken& token);
    static void NoteInteger(const VlToken& token);
    static void NotePixel(const VlToken& token);

    // The node class and field a node's reader is reading while it lives (names that
    // outlive it), restored afterwards.
    class FieldScope {
      public:
        FieldScope(const char* node, const char* field);
        ~FieldScope();
        FieldScope(const FieldScope&) = delete;
        FieldScope& operator=(const FieldScope&) = delete;

      private:
        const char* node_;
        const char* field_;
    };

  private:
    // Keeps the token when the innermost watch has seen nothing yet, misread(its text)
    // holds, and the watch names the field being read.
    static void Check(const VlToken& token, Kind kind, bool (*misread)(const char*));

    std::vector<const char*> fields_;
    VlNumberWatch* outer_;
    bool seen_ = false;
    Fault first_;
};

// Appends value as printf's "%.6g" writes it in the "C" locale.
void VlAppendG6(std::string* text, double value);
// Appends a float as the text with the fewest significant digits, six at least, that
// VlStrToFloat reads back as the same float: "%.6g" wherever that text does (so a file of
// values that six digits keep is written as it always was), else "%.7g", "%.8g" or "%.9g"
// in the same layout; nine digits give back every finite float. An infinity or a NaN,
// which no text gives back, is written "%.6g".
void VlAppendFloat(std::string* text, float value);
// Appends value as "%d".
void VlAppendInt(std::string* text, int value);
// Appends the numbers as VlAppendFloat writes each, separated by single blanks.
void VlAppendNumbers(std::string* text, std::initializer_list<float> numbers);
