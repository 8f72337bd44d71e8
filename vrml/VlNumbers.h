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

// While a watch lives, the floats the readers on its thread take from a scene's text are
// watched, and the first that VlIsFloatBeyondRange in one of the fields named (every
// field of a node for none) is kept with its line, its field and its node's class. A
// field is named alone ("point": that field of any node) or after its node's VRML name
// and a dot ("Material.transparency": of that node only). The library reads such numbers
// as 0 whatever the watch sees; whoever made the watch decides what to do. Watches nest:
// the innermost one watches.
class VlFloatWatch {
  public:
    struct Fault {
        int line = 0;
        std::string node;
        std::string field;
        std::string text;
    };

    explicit VlFloatWatch(std::vector<const char*> fields = {});
    ~VlFloatWatch();
    VlFloatWatch(const VlFloatWatch&) = delete;
    VlFloatWatch& operator=(const VlFloatWatch&) = delete;

    // The first fault seen, or null.
    const Fault* First() const { return seen_ ? &first_ : nullptr; }

    // Called by the readers with the token of a float that read as 0.
    static void NoteZero(const VlToken& token);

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
    std::vector<const char*> fields_;
    VlFloatWatch* outer_;
    bool seen_ = false;
    Fault first_;
};

// Appends value as printf's "%.6g" writes it in the "C" locale.
void VlAppendG6(std::string* text, double value);
// Appends value as "%d".
void VlAppendInt(std::string* text, int value);
// Appends the numbers as "%.6g", separated by single blanks.
void VlAppendNumbers(std::string* text, std::initializer_list<float> numbers);
