// Documents of the XMLDoc unit: node objects by tree node, loading with the well-formedness
// checks pugixml leaves out, saving.
#include "platform/xml/XMLDoc.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf8.h"
#include "platform/xml/XMLConsts.h"
#include "platform/xml/XMLDocInternal.h"

namespace kv {

using namespace xmldetail;

namespace {

// Everything pugixml can report except entity expansion, which it never does. Fragment mode
// keeps text outside the document element, so that the check below can refuse it. Blank text
// is kept where it is an element's whole content (a value " " or "\t"), and dropped between
// other nodes, where it is indentation.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_doctype | pugi::parse_fragment |
                                   pugi::parse_ws_pcdata_single;

[[noreturn]] void RaiseParse(StringView Reason, ptrdiff_t Offset) {
  throw EDOMParseError(xmlconsts::SXMLParseError, {String(Reason), static_cast<int64_t>(Offset)});
}

// Strict UTF-8 (no overlong forms, surrogates or code points beyond U+10FFFF), by the decoder
// every reader uses. pugixml keeps the bytes of UTF-8 input as they are, and text in any other
// encoding reaches it converted. Its names and values end at a NUL, which XML text cannot hold.
bool IsValidUtf8(const char* s) { return IsWellFormedUtf8(std::string_view(s)); }

// pugixml drops unpaired surrogates of UTF-16 input without a word: such text is refused
// before it is parsed. Bytes are taken as UTF-16 when they start as pugixml detects it.
bool IsValidUtf16(const uint8_t* p, size_t Units, bool BigEndian) {
  auto unit = [&](size_t i) -> unsigned {
    return BigEndian ? (p[2 * i] << 8 | p[2 * i + 1]) : (p[2 * i + 1] << 8 | p[2 * i]);
  };
  for (size_t i = 0; i < Units; ++i) {
    const unsigned u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= Units || unit(i + 1) < 0xDC00 || unit(i + 1) > 0xDFFF) return false;
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// Visits every node of the tree below Root, and Root, in document order, without recursion:
// documents may nest deeply.
template <class F>
void ForEachNode(const pugi::xml_node& Root, F&& Visit) {
  for (pugi::xml_node n = Root; n;) {
    Visit(n);
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != Root && !n.next_sibling()) n = n.parent();
    n = n == Root ? pugi::xml_node() : n.next_sibling();
  }
}

// The code units pugixml reads the bytes in: their width and byte order, detected as pugixml
// detects them, from a byte-order mark or from how the text starts ('<' beside zero bytes).
// Anything else is read a byte at a time (UTF-8, or a declared single-byte encoding).
struct TCodeUnits {
  size_t Width = 1;
  bool BigEndian = false;
};

TCodeUnits DetectCodeUnits(const uint8_t* b, size_t Size) {
  if (Size < 4) return {};
  auto starts = [&](std::initializer_list<uint8_t> prefix) { return std::equal(prefix.begin(), prefix.end(), b); };
  if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, 0x3C})) return {4, true};
  if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x3C, 0x00, 0x00, 0x00})) return {4, false};
  if (starts({0xFE, 0xFF}) || starts({0x00, 0x3C})) return {2, true};
  if (starts({0xFF, 0xFE}) || starts({0x3C, 0x00})) return {2, false};
  return {};
}

TCodeUnits CheckEncoding(const void* Data, size_t Size, bool Utf16Native) {
  const auto* b = static_cast<const uint8_t*>(Data);
  const TCodeUnits units =
      Utf16Native ? TCodeUnits{2, std::endian::native == std::endian::big} : DetectCodeUnits(b, Size);
  if (units.Width == 2 && !IsValidUtf16(b, Size / 2, units.BigEndian)) RaiseParse(xmlconsts::SInvalidEncoding, 0);
  // XML text cannot hold U+0000, and pugixml takes one for the end of the text: whatever
  // follows it would be dropped without a word, or read as a truncated document.
  for (size_t at = 0; at + units.Width <= Size; at += units.Width)
    if (std::all_of(b + at, b + at + units.Width, [](uint8_t x) { return x == 0; }))
      RaiseParse(Format(xmlconsts::SNotXMLCharacter, {Integer{0}, static_cast<int64_t>(at / units.Width)}),
                 static_cast<ptrdiff_t>(at));
  return units;
}

// Whether the text may hold a character reference to code 0 ("&#0;", "&#x00;"): an ampersand,
// a number sign, perhaps an x, then a zero, in the document's code units. A cheap look that
// finds every such reference and, in ordinary documents, nothing.
bool MayHoldZeroReference(const uint8_t* b, size_t Size, const TCodeUnits& Units) {
  const size_t count = Size / Units.Width;
  auto unit = [&](size_t i) {
    uint32_t u = 0;
    for (size_t k = 0; k < Units.Width; ++k) {
      const uint8_t x = b[i * Units.Width + (Units.BigEndian ? k : Units.Width - 1 - k)];
      u = u << 8 | x;
    }
    return u;
  };
  for (size_t i = 0; i + 2 < count; ++i) {
    if (unit(i) != '&' || unit(i + 1) != '#') continue;
    size_t j = i + 2;
    if (unit(j) == 'x' || unit(j) == 'X') ++j;
    if (j < count && unit(j) == '0') return true;
  }
  return false;
}

// Whether a value, as written (references not decoded), holds a reference to code 0.
bool HoldsZeroReference(std::string_view Value) {
  for (size_t at = Value.find("&#"); at != std::string_view::npos; at = Value.find("&#", at + 1)) {
    size_t j = at + 2;
    const bool hex = j < Value.size() && (Value[j] == 'x' || Value[j] == 'X');
    if (hex) ++j;
    const size_t digits = j;
    while (j < Value.size() && Value[j] == '0') ++j;
    if (j > digits && j < Value.size() && Value[j] == ';') return true;
  }
  return false;
}

// pugixml decodes a reference to code 0 in text or an attribute value into a NUL that ends the
// value, so the rest of it would be dropped without a word; XML text cannot hold that
// character. The text is parsed once more with references left as written to find one.
void CheckZeroReferences(const void* Data, size_t Size, const TCodeUnits& Units, pugi::xml_encoding Encoding) {
  if (!MayHoldZeroReference(static_cast<const uint8_t*>(Data), Size, Units)) return;
  pugi::xml_document raw;
  if (!raw.load_buffer(Data, Size, kParseOptions & ~pugi::parse_escapes, Encoding)) return;
  ForEachNode(raw, [](const pugi::xml_node& n) {
    bool zero = n.type() == pugi::node_pcdata && HoldsZeroReference(n.value());
    for (pugi::xml_attribute a = n.first_attribute(); !zero && a; a = a.next_attribute())
      zero = HoldsZeroReference(a.value());
    if (zero)
      RaiseParse(Format(xmlconsts::SNotXMLCharacter, {Integer{0}, static_cast<int64_t>(n.offset_debug())}),
                 n.offset_debug());
  });
}

void CheckText(const pugi::xml_node& n) {
  bool ok = IsValidUtf8(n.name()) && IsValidUtf8(n.value());
  for (pugi::xml_attribute a = n.first_attribute(); ok && a; a = a.next_attribute())
    ok = IsValidUtf8(a.name()) && IsValidUtf8(a.value());
  if (!ok) RaiseParse(xmlconsts::SInvalidEncoding, n.offset_debug());
}

void CheckAttributes(const pugi::xml_node& e) {
  size_t count = 0;
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) ++count;
  if (count < 2) return;
  auto raise = [&e](const char* name) {
    RaiseParse(Format(xmlconsts::SDuplicateAttribute, {FromUtf8(name), FromUtf8(e.name())}), e.offset_debug());
  };
  if (count <= 8) {
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
      for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
        if (std::string_view(a.name()) == b.name()) raise(a.name());
    return;
  }
  std::unordered_set<std::string_view> seen;
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
    if (!seen.insert(a.name()).second) raise(a.name());
}

// Refuses what pugixml accepts but XML does not: a document type definition, text or a second
// element outside the document element, a misplaced declaration, duplicate attributes.
void CheckWellFormed(pugi::xml_document& Tree) {
  int elements = 0, position = 0;
  for (pugi::xml_node c = Tree.first_child(); c; c = c.next_sibling(), ++position) {
    switch (c.type()) {
      case pugi::node_doctype:
        throw EDOMParseError(xmlconsts::SDocTypeProhibited, {static_cast<int64_t>(c.offset_debug())});
      case pugi::node_declaration:
        if (position != 0) RaiseParse(xmlconsts::SMisplacedDeclaration, c.offset_debug());
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        RaiseParse(xmlconsts::STopLevelText, c.offset_debug());
      case pugi::node_element:
        if (++elements > 1) RaiseParse(xmlconsts::SMultipleRoots, c.offset_debug());
        break;
      default:
        break;
    }
  }
  if (elements == 0) RaiseParse(xmlconsts::SNoDocumentElement, 0);
  const pugi::xml_node root = Tree;
  ForEachNode(root, [&root](const pugi::xml_node& n) {
    CheckText(n);
    if (n.type() == pugi::node_doctype)
      throw EDOMParseError(xmlconsts::SDocTypeProhibited, {static_cast<int64_t>(n.offset_debug())});
    if (n.type() == pugi::node_declaration && n.parent() != root)
      RaiseParse(xmlconsts::SMisplacedDeclaration, n.offset_debug());
    if (n.type() == pugi::node_element) CheckAttributes(n);
  });
  // The text in memory is Unicode and is saved as UTF-8: an encoding named by the loaded
  // declaration no longer applies.
  if (pugi::xml_node decl = Tree.first_child(); decl.type() == pugi::node_declaration)
    decl.remove_attribute("encoding");
}

struct TStringWriter : pugi::xml_writer {
  std::string Text;
  void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
};

TNodeType NodeTypeOf(const pugi::xml_node& n) {
  switch (n.type()) {
    case pugi::node_element: return TNodeType::ntElement;
    case pugi::node_pcdata: return TNodeType::ntText;
    case pugi::node_cdata: return TNodeType::ntCData;
    case pugi::node_comment: return TNodeType::ntComment;
    case pugi::node_pi: return TNodeType::ntProcessingInstr;
    default: throw EXMLDocError(String(xmlconsts::SNotAnElement));
  }
}

std::string Serialize(const pugi::xml_document& Tree, TXMLDocOptions Options) {
  TStringWriter w;
  const unsigned flags = pugi::format_no_declaration |
                         (Options.Contains(TXMLDocOption::doNodeAutoIndent) ? pugi::format_indent : pugi::format_raw);
  Tree.save(w, "  ", flags, pugi::encoding_utf8);
  return EscapeCarriageReturns(std::move(w.Text));
}

}  // namespace

TXMLDocument::TXMLDocument() : FState(std::make_unique<TState>()) {}

TXMLDocument::~TXMLDocument() = default;

TXMLNode* TXMLDocument::NodeFor(pugi::xml_node_struct* Node) {
  if (auto it = FState->Cache.find(Node); it != FState->Cache.end()) return it->second.get();
  // Parents come first: their registrations pick the class. Parents are normally known
  // already; the chain is followed without recursion all the same.
  std::vector<pugi::xml_node_struct*> chain{Node};
  for (pugi::xml_node p = pugi::xml_node(Node).parent(); p && p.type() == pugi::node_element; p = p.parent()) {
    if (FState->Cache.count(p.internal_object())) break;
    chain.push_back(p.internal_object());
  }
  TXMLNode* made = nullptr;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) made = CreateNodeFor(*it);
  return made;
}

TXMLNode* TXMLDocument::CreateNodeFor(pugi::xml_node_struct* Node) {
  const pugi::xml_node n(Node);
  const TNodeType type = NodeTypeOf(n);
  TClass cls = TXMLNode::StaticClass();
  if (type == TNodeType::ntElement) {
    const String tag = FromUtf8(n.name());
    const pugi::xml_node parent = n.parent();
    if (parent.type() == pugi::node_element) {
      if (TClass c = FState->Cache.at(parent.internal_object())->ChildNodeClass(tag)) cls = c;
    } else {
      for (const auto& [t, c] : FDocBindings)
        if (t == tag) cls = c;
    }
  }
  std::unique_ptr<TXMLNode> obj = NewInstance<TXMLNode>(cls);
  obj->Attach(this, type, Node, nullptr);
  obj->FTransient = FState->TransientScopes > 0;
  TXMLNode* r = obj.get();
  FState->Cache.emplace(Node, std::move(obj));
  return r;
}

TXMLNode* TXMLDocument::AttributeNodeFor(pugi::xml_node_struct* Owner, pugi::xml_attribute_struct* Attribute) {
  if (auto it = FState->Cache.find(Attribute); it != FState->Cache.end()) return it->second.get();
  auto obj = New<TXMLNode>();
  obj->Attach(this, TNodeType::ntAttribute, Owner, Attribute);
  obj->FTransient = FState->TransientScopes > 0;
  TXMLNode* r = obj.get();
  FState->Cache.emplace(Attribute, std::move(obj));
  return r;
}

const TXMLDocument::TChanges& TXMLDocument::ChangesOf(const pugi::xml_node_struct* Node) const {
  static const TChanges kUnchanged;
  auto it = FState->Changes.find(Node);
  return it == FState->Changes.end() ? kUnchanged : it->second;
}

void TXMLDocument::ChildrenChanged(pugi::xml_node_struct* Node, bool Appended) {
  TChanges& c = FState->Changes[Node];
  ++c.Children;
  if (!Appended) c.AppendsFrom = c.Children;
}

void TXMLDocument::AttributesChanged(pugi::xml_node_struct* Node) { ++FState->Changes[Node].Attributes; }

void TXMLDocument::Retire(std::unique_ptr<TXMLNode> Node) {
  Node->Detach();
  if (Node->FTransient && Node->FRefs.load(std::memory_order_acquire) <= 0) return;  // freed here
  FState->Detached.push_back(std::move(Node));
}

void TXMLDocument::FreeTransient(TXMLNode* Node) {
  const void* key = Node->FNodeType == TNodeType::ntAttribute ? static_cast<const void*>(Node->FAttribute)
                                                               : static_cast<const void*>(Node->FNode);
  auto it = FState->Cache.find(key);
  if (it == FState->Cache.end() || it->second.get() != Node) return;
  // Out of the cache before it is freed: its destructor may release references of its own.
  std::unique_ptr<TXMLNode> freed = std::move(it->second);
  FState->Cache.erase(it);
}

void TXMLDocument::ForgetAttribute(pugi::xml_attribute_struct* Attribute) {
  auto it = FState->Cache.find(Attribute);
  if (it == FState->Cache.end()) return;
  std::unique_ptr<TXMLNode> node = std::move(it->second);
  FState->Cache.erase(it);
  Retire(std::move(node));
}

void TXMLDocument::ForgetSubtree(pugi::xml_node_struct* Node) {
  if (FState->Cache.empty() && FState->Changes.empty()) return;
  const pugi::xml_node root(Node);
  for (pugi::xml_node n = root; n;) {
    FState->Changes.erase(n.internal_object());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) ForgetAttribute(a.internal_object());
    if (auto it = FState->Cache.find(n.internal_object()); it != FState->Cache.end()) {
      std::unique_ptr<TXMLNode> node = std::move(it->second);
      FState->Cache.erase(it);
      Retire(std::move(node));
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != root && !n.next_sibling()) n = n.parent();
    n = n == root ? pugi::xml_node() : n.next_sibling();
  }
}

void TXMLDocument::ForgetAll() {
  std::unordered_map<const void*, std::unique_ptr<TXMLNode>> cache = std::move(FState->Cache);
  FState->Cache.clear();
  for (auto& [key, obj] : cache) Retire(std::move(obj));
  FState->Changes.clear();
}

TIntf<IXMLNode> TXMLDocument::GetDocumentElement() {
  const pugi::xml_node e = FState->Tree->document_element();
  if (!e) return nullptr;
  return TIntf<IXMLNode>(NodeFor(e.internal_object()));
}

TIntf<IXMLNode> TXMLDocument::AddChild(StringView TagName) {
  if (FState->Tree->document_element()) throw EXMLDocError(String(xmlconsts::SDocElementExists));
  CheckName(TagName);
  const pugi::xml_node e = FState->Tree->append_child(ToUtf8(TagName).c_str());
  if (!e) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
  return TIntf<IXMLNode>(NodeFor(e.internal_object()));
}

void TXMLDocument::RegisterDocBinding(StringView TagName, TClass DocNodeClass) {
  if (!DocNodeClass || !DocNodeClass->InheritsFrom(TXMLNode::StaticClass()))
    throw EXMLDocError(xmlconsts::SNotXMLNodeClass, {DocNodeClass ? DocNodeClass->ClassName() : String(u"nil")});
  bool found = false;
  for (auto& [tag, cls] : FDocBindings)
    if (tag == TagName) {
      cls = DocNodeClass;
      found = true;
    }
  if (!found) FDocBindings.emplace_back(String(TagName), DocNodeClass);
  // A document element reached before the binding was made gets a new node of the class.
  const pugi::xml_node e = FState->Tree->document_element();
  if (!e || FromUtf8(e.name()) != TagName) return;
  auto it = FState->Cache.find(e.internal_object());
  if (it == FState->Cache.end() || it->second->ClassType() == DocNodeClass) return;
  ForgetSubtree(e.internal_object());
}

String TXMLDocument::GetVersion() const {
  const pugi::xml_node decl = FState->Tree->first_child();
  if (decl.type() != pugi::node_declaration) return String();
  return FromUtf8(decl.attribute("version").value());
}

void TXMLDocument::SetVersion(StringView Version) {
  pugi::xml_node decl = FState->Tree->first_child();
  if (decl.type() != pugi::node_declaration) {
    decl = FState->Tree->prepend_child(pugi::node_declaration);
    if (!decl) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
  }
  pugi::xml_attribute v = decl.attribute("version");
  if (!v) v = decl.prepend_attribute("version");
  if (!v || !v.set_value(ToUtf8(Version).c_str())) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
}

void TXMLDocument::LoadFromBuffer(const void* Data, size_t Size, bool Utf16Native) {
  // Parse into a tree of its own: the document changes only when the whole text is sound.
  const TCodeUnits units = CheckEncoding(Data, Size, Utf16Native);
  const pugi::xml_encoding encoding = Utf16Native ? pugi::encoding_utf16 : pugi::encoding_auto;
  auto tree = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result r = tree->load_buffer(Data, Size, kParseOptions, encoding);
  if (!r) RaiseParse(FromUtf8(r.description()), r.offset);
  CheckWellFormed(*tree);
  CheckZeroReferences(Data, Size, units, encoding);
  ForgetAll();
  FState->Tree = std::move(tree);
}

void TXMLDocument::LoadFromXML(StringView XML) { LoadFromBuffer(XML.data(), XML.size() * sizeof(Char), true); }

void TXMLDocument::LoadFromStream(TStream* Stream) {
  TBytes data;
  constexpr int64_t kChunk = 64 * 1024;
  for (;;) {
    const size_t used = data.size();
    data.resize(used + kChunk);
    const int64_t n = Stream->Read(data.data() + used, kChunk);
    data.resize(used + static_cast<size_t>(n > 0 ? n : 0));
    if (n <= 0) break;
  }
  LoadFromBuffer(data.data(), data.size(), false);
}

void TXMLDocument::LoadFromFile(const String& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TXMLDocument::SaveToStream(TStream* Stream) {
  const std::string text = Serialize(*FState->Tree, FOptions);
  Stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TXMLDocument::SaveToFile(const String& FileName) {
  const std::string text = Serialize(*FState->Tree, FOptions);
  WriteFileAtomically(FileName, [&text](TStream* Stream) {
    Stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  });
}

String TXMLDocument::GetXML() const { return Utf8ToString(Serialize(*FState->Tree, FOptions)); }

TXMLTransientNodes::TXMLTransientNodes(IXMLNode* Node) {
  const auto* node = dynamic_cast<const TXMLNode*>(Node);
  if (!node || !node->FDocument) return;
  FDocument = node->FDocument;
  FHold = TIntf<IXMLDocument>(static_cast<IXMLDocument*>(FDocument));
  ++FDocument->FState->TransientScopes;
}

TXMLTransientNodes::~TXMLTransientNodes() {
  if (FDocument) --FDocument->FState->TransientScopes;
}

TIntf<IXMLDocument> NewXMLDocument(StringView Version) {
  TIntf<TXMLDocument> doc = NewIntf<TXMLDocument>();
  doc->SetVersion(Version);
  return doc;
}

TIntf<IXMLDocument> LoadXMLDocument(const String& FileName) {
  TIntf<TXMLDocument> doc = NewIntf<TXMLDocument>();
  doc->LoadFromFile(FileName);
  return doc;
}

TIntf<IXMLNode> GetDocBinding(const TIntf<IXMLDocument>& Doc, StringView TagName, TClass DocNodeClass) {
  Doc->RegisterDocBinding(TagName, DocNodeClass);
  TIntf<IXMLNode> root = Doc->GetDocumentElement();
  if (!root) root = Doc->AddChild(TagName);
  return root;
}

}  // namespace kv
