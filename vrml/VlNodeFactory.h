// Nodes made by their VRML97 keywords, for the reader of a scene.
#pragma once

#include "VlNode.h"

// The 54 names of the VRML97 node table, in its order: their number, and name index (null
// outside); whether keyword is one of them (exact comparison).
int VlNodeNameCount();
const char* VlNodeName(int index);
bool VlIsNodeName(const char* keyword);

// The keywords of the node classes the library holds, in the VRML97 node table's order:
// their number, and keyword index (null outside).
int VlNodeKeywordCount();
// Whether the library holds the class keyword names (exact comparison).
bool VlHasNodeClass(const char* keyword);
const char* VlNodeKeyword(int index);

// A new default node of the class named by keyword (exact comparison; the class is "Vl"
// followed by it), uncounted; null for a keyword the library has no class for (a name of
// the table or not), silently.
VlNode* VlCreateBuiltInNode(const char* keyword);
