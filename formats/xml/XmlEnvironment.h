// The XML environment: the world module in slot 2 that stands for the KWF3 machinery. It
// carries the encoding that KWF3 documents declare when their names are not plain ASCII
// ("Shift_JIS" in the configured program), and the code page that name selects for their
// text. Start-up registers it; its base puts the scene-attribute module into slot 0 when
// that slot is empty, so a world with an environment always has its scene tables.
//
// The encoding only selects a text converter: the process locale is never changed, and
// LC_NUMERIC stays "C".
#pragma once

#include <string>

#include "znModules.h"

class znWorld;

class XmlEnvironmentBase : public znWorldModule {
  public:
    // Installs the scene-attribute module in the current world when its slot 0 is empty;
    // a module already there stays.
    XmlEnvironmentBase();
    int Attach(znWorld*) override { return 0; }
    int Detach(znWorld*) override { return 0; }
};

class XmlEnvironment : public XmlEnvironmentBase {
  public:
    static constexpr int kSlot = 2;

    // The encoding "UTF-8", no code page selected.
    XmlEnvironment();

    int GetIndex() const override { return kSlot; }

    // Stores name as it is passed. A name of the Japanese or Korean encodings ("shift_jis",
    // "euc-jp", "iso-2022-jp"; "euc-kr", "iso-2022-kr", in any case) also selects its
    // code page; any other name keeps the code page selected before.
    void SetEncoding(const char* name);
    const char* GetEncoding() const { return encoding_.c_str(); }

    // The text converter's own name for the selected code page ("ibm-943_P15A-2003" for
    // Shift_JIS); empty while none is selected.
    const char* GetCodePage() const { return codePage_.c_str(); }

    // The environment registered in world, or null.
    static XmlEnvironment* Of(const znWorld* world);

    // The encoding a document of world declares when its names are not plain ASCII: the
    // environment's, or "UTF-8" without an environment or with an empty name.
    static const char* EncodingOf(const znWorld* world);

  private:
    std::string encoding_ = "UTF-8";
    std::string codePage_;
};
