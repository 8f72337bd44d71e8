// The printer of KWF3 documents: the exact bytes of a file.
//
// The declaration "<?xml version="1.0" encoding="<name>" ?>" comes first. Every line ends
// with CR LF. An element stands on a line of its own, indented by one TAB per level (the
// root at level 0), its attributes in the order the tree keeps them (by name), closed by
// "/>" when it has no children; otherwise its children follow one level deeper and its
// end tag closes at its own indentation. A text is indented like its element's children
// and, after every line feed inside it but a last one, indented again.
//
// Escapes: "&", "<" and ">" everywhere; in attribute values also '"', TAB, LF and CR, which
// a reader would otherwise end or fold the value at; a CR in a text, which a reader would
// fold into the line feed. A character the encoding has no bytes for is written as a
// character reference. A character XML does not allow at all (a control character, a
// lone surrogate, U+FFFE, U+FFFF) becomes U+FFFD, so that the file always reads back.
// The bookkeeping attributes ZnID and ZnIX are never printed.
#pragma once

#include <xercesc/dom/DOMNode.hpp>

#include <string>

namespace znKWF3 {

// The file of the document declared in encoding. An encoding no converter knows, or one
// that does not write plain ASCII as itself, gives a file declared "UTF-8".
std::string PrintDocument(const xercesc::DOMNode* document, const char* encoding);

}  // namespace znKWF3
