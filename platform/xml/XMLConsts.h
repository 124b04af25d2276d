// The XML layer's own message texts, kept in one place.
#pragma once

namespace kv::xmlconsts {

// Takes the reason, then the offset. Other texts here serve as the reason: SNoDocumentElement
// yields "XML document is not well-formed: No document element found (offset 0)".
inline constexpr char16_t SXMLParseError[] = u"XML document is not well-formed: %s (offset %d)";
// Thrown directly rather than as a reason inside SXMLParseError, so it carries its own offset.
inline constexpr char16_t SDocTypeProhibited[] =
    u"XML documents with a document type definition (DOCTYPE) are not accepted (offset %d)";
inline constexpr char16_t SNoDocumentElement[] = u"No document element found";
inline constexpr char16_t SMultipleRoots[] = u"Only one top level element is allowed in an XML document";
inline constexpr char16_t STopLevelText[] = u"Text is not allowed outside the document element";
inline constexpr char16_t SMisplacedDeclaration[] = u"The XML declaration must come first in the document";
// Used for unpaired UTF-16 surrogates before parsing, with offset 0, and for malformed UTF-8 found
// in the parsed tree, with the node's offset.
inline constexpr char16_t SInvalidEncoding[] = u"Text that is not valid in the document's encoding";
// The attribute name comes first, then the element name.
inline constexpr char16_t SDuplicateAttribute[] = u"Attribute \"%s\" appears twice in element \"%s\"";
inline constexpr char16_t SDocElementExists[] = u"The XML document already has a document element";
inline constexpr char16_t SNotSingleTextNode[] = u"Element \"%s\" does not contain a single text node";
inline constexpr char16_t SNotAnElement[] = u"Operation is only valid on an element node";
inline constexpr char16_t SNodeDetached[] = u"The XML node is no longer part of its document";
inline constexpr char16_t SNodeUnattached[] = u"The XML node does not belong to a document";
// The code is padded to four hexadecimal digits, so 0 shows as U+0000. For a raw NUL the index
// counts code units: at byte 6 of UTF-16 text it is 3.
inline constexpr char16_t SNotXMLCharacter[] = u"The character U+%.4X at index %d cannot be held in an XML document";
inline constexpr char16_t SInvalidXMLName[] = u"\"%s\" is not a valid XML name";
// Receives the class name, or "nil" when RegisterDocBinding is given no class.
inline constexpr char16_t SNotXMLNodeClass[] = u"%s is not an XML node class";

}  // namespace kv::xmlconsts
