// The index lists of a KWF3 shell element name its point lists by position; after the
// points are merged (znPointMerge.h) the lists are rewritten to the merged positions.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct IndexAttributeText;

namespace znKWF3 {

// An index list with each value at or above first, other than -1, moved to first plus its
// new position (values the merge did not see stay).
std::string RemapIndexText(std::string_view text, int first, std::span<const int> moved);

// The same for each attribute's text as first written, set on its element again.
void RemapIndexAttributes(const std::vector<IndexAttributeText>& attributes, int first,
                          std::span<const int> moved);

}  // namespace znKWF3
