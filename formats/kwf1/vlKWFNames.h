// The words of KWF version 1 files, and the DEF names the writer gives material nodes.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace vlkwf {

inline constexpr char kVersionPrefix[] = "KWF_VERSION_";
inline constexpr char kVersion1[] = "KWF_VERSION_1";
inline constexpr char kPolygon[] = "KWF_POLYGON";
inline constexpr char kZentrac[] = "KWF_ZENTRAC";
inline constexpr char kGregory[] = "KWF_GREGORY";
inline constexpr char kComposite[] = "KWF_COMPO";
// The older marker form: this text, then a second choice naming the kind.
inline constexpr char kOldVersion[] = "VUR_INFORMATION_VER_0.1";
inline constexpr char kOldZentrac[] = "VUR_ZENTRAC";
inline constexpr char kOldEdge[] = "VUR_EDGE";

inline constexpr char kMaterialGroup[] = "VUR_MATERIAL_GROUP";
inline constexpr char kDefaultMaterial[] = "VUR_DEF_MATERIAL";
inline constexpr char kMaterialPrefix[] = "VUR_";
// DEF names a reader made for a table index: this prefix and the index.
inline constexpr char kCachePrefix[] = "_Mtl";

inline constexpr std::size_t kMaxLabel = 255;

// Whether the text begins with a decimal integer as "%d" reads one (blanks, a sign,
// digits).
bool ReadsAsInteger(std::string_view text);

// The text as a VRML97 identifier: every byte that may not stand where it is becomes "_"
// (bytes of 128 and more, the UTF-8 of other characters, stay), cut to at most max bytes
// without splitting a character.
std::string ToIdentifier(std::string_view text, std::size_t max = kMaxLabel);

// The DEF name of the node of table entry index whose name is name (UTF-8, empty for
// none), given the names other nodes have taken; empty for no name. Without the
// material Switch: the name as an identifier, none for an empty or numeric one, name_index
// when taken. With it: "VUR_" in front unless there already, VUR_index for an empty or
// numeric rest, for "VUR_DEF_MATERIAL" made by the prefix and for a name taken; a name
// that is "VUR_DEF_MATERIAL" already stays.
std::string MaterialLabel(const std::string& name, int index, bool withSwitch,
                          const std::unordered_set<std::string>& taken);

}  // namespace vlkwf
