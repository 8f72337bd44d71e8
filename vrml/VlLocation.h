// Locations of the files a VRML97 scene names in its url fields, and the conversions that
// keep a url naming the same file when the scene is written to another place: resolved
// against the location of the file it was read from, then expressed relative to the
// location of the file being written.
//
// Paths are POSIX: a local location has no host and starts at the root "/". URLs keep
// their scheme and host. A Windows drive or share path ("D:\x\b.bmp", "\\server\x") names
// nothing here: it is a foreign location, written back as it was written. "." drops out,
// ".." takes back one whole element (and drops out at the root); "a..b.png" is a name.
// Directories compare case-sensitively, a URL's scheme and host case-insensitively.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct VlLocation {
    enum class Kind : std::uint8_t {
        kLocal,    // an absolute POSIX path
        kUrl,      // scheme://host/path
        kForeign,  // a Windows drive or share path, kept as written
    };
    Kind kind = Kind::kLocal;
    // A URL's scheme, "://" and host name; a foreign location's whole text; empty for a
    // local path.
    std::string host;
    // The elements between the host (or the root) and the file name, joined by "/", with
    // no "/" at either end; empty for none.
    std::string directory;
    // The last element.
    std::string fileName;

    bool IsUrl() const { return kind == Kind::kUrl; }
    // The whole location as one text: "/dir/file", "scheme://host/dir/file", or a foreign
    // location's text.
    std::string Join() const;
};

// ConvertPath's modes.
enum VlPathMode : int {
    kPathKeep = 0,      // the text unchanged
    kPathRelative = 1,  // MakeRelative
    kPathAbsolute = 2,  // MakeAbsolute
};

// Parses text into result, a relative text against base (without a base, against the
// current directory). A leading "file://" in any case is dropped; with a base, a text
// that starts with a single "/" takes the base's host in front (a URL base's, that is);
// against a URL base a relative text is a URL. 0 on success, and a null text succeeds
// leaving result alone; 1 when a URL has no "/" after its host, when a relative text
// meets a foreign base, or when the current directory cannot be had.
int ParseLocation(const char* text, const VlLocation* base, VlLocation* result);

// Mode kPathKeep: a copy of the text; kPathRelative: MakeRelative; kPathAbsolute:
// MakeAbsolute; any other mode: nothing. Nothing when the text is null or cannot be parsed.
std::optional<std::string> ConvertPath(const VlLocation* base, const char* text, int mode);

// The text parsed against base, joined whole.
std::optional<std::string> MakeAbsolute(const VlLocation* base, const char* text);

// The text parsed against base and expressed relative to base's directory ("../" up to
// the common directory, then down to the file). A location that shares no root with the
// base (no base, another kind, another URL host) is given whole; a foreign one as written.
std::optional<std::string> MakeRelative(const VlLocation* base, const char* text);

// The text contains "://".
bool HasScheme(std::string_view text);
// The text is a Windows drive path (a letter and a colon first) or share path (two
// backslashes first).
bool IsForeignPath(std::string_view text);
// The text names a place relative to another: no scheme, no "/" first, not foreign.
bool IsRelativePath(std::string_view text);
