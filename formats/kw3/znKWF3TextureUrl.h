// Texture urls read from a KWF3 document, made relative to the base location of the
// model's texture table when the document and the base lie on the same file system drive.
#pragma once

#include <string>
#include <string_view>

namespace znKWF3 {

// The url as the texture keeps it. documentPath is the path of the document read (empty
// when the read made its own model), base the texture table's base location (null or
// empty for none). Without both, for a document path that is neither a POSIX path (from
// "/"), a drive path ("D:\...") nor a url (with "://"), and for an absolute url, the url
// comes back as it is. Otherwise the url is first taken relative to the document's
// folder as a "file://" url (a drive's colon written "|", backslashes as slashes), and
// that url is made relative to the base ("../" for every folder of the base below the
// folder both share) when both are file urls on one drive and share a folder.
//
// Texts are UTF-8: no byte of a multibyte character is "/", "\" or ":", so the scans
// never split one.
std::string ResolveTextureUrl(std::string url, std::string_view documentPath, const char* base);

}  // namespace znKWF3
