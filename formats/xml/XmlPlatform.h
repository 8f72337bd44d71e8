// The XML parser library's process-wide start and end. The library is started by the
// first use and ended after the last: every object that needs it (a document, a parser,
// an input source) is made while an XmlPlatformUse lives, and that use is the last thing
// it gives up. Nothing is started before the program needs XML, and nothing of the
// library's outlives the last document.
#pragma once

class XmlPlatformUse {
  public:
    // Starts the library when no other use holds it. A library that cannot start throws
    // znErrNoModule (znErrNoMemory when it ran out of memory) and holds nothing.
    XmlPlatformUse();
    ~XmlPlatformUse();
    XmlPlatformUse(const XmlPlatformUse&) = delete;
    XmlPlatformUse& operator=(const XmlPlatformUse&) = delete;

    // The number of uses that hold the library now.
    static int Count();
};
