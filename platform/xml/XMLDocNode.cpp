// Nodes, node lists and node collections of the XMLDoc unit.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/xml/XMLConsts.h"
#include "platform/xml/XMLDoc.h"
#include "platform/xml/XMLDocInternal.h"
#include "platform/xml/XMLSpace.h"

namespace kv {

using namespace xmldetail;

namespace xmldetail {

// Converts only after the whole text has passed. Both searches give npos when they find nothing,
// the largest value, so std::min yields the first offending position: for "a", U+0000, "b" the
// error carries code 0 and position 1.
std::string ToUtf8(StringView s) {
  size_t at = s.find(u'\0');
  at = std::min(at, FindLoneSurrogate(s));
  if (at != StringView::npos)
    throw EXMLDocError(xmlconsts::SNotXMLCharacter, {Integer{s[at]}, static_cast<Integer>(at)});
  return StringToUtf8(s);
}
String FromUtf8(const char* s) { return Utf8ToString(s ? std::string_view(s) : std::string_view()); }

// The one filter behind HasChildNodes, the child list and the index of AddChild; all three must
// keep using it, or counts and insert positions would disagree.
bool IsListedChild(const pugi::xml_node& n) {
  switch (n.type()) {
    case pugi::node_pcdata:
      // Blank text is an element's value (a name " "), never structure: a list element that
      // a pretty-printer filled with indentation only still has no children.
      return !IsXMLBlank(std::string_view(n.value()));
    case pugi::node_element:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
      return true;
    default:
      return false;
  }
}

// Every character from 0x80 on is accepted, also as the first one, so only ASCII is really sorted:
// "a-1" passes, "1a", "-a" and the empty name are refused. Lone surrogates pass here and are
// refused by ToUtf8.
void CheckName(StringView Name) {
  auto start = [](Char c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':' || c >= 0x80;
  };
  bool ok = !Name.empty() && start(Name[0]);
  for (size_t i = 1; ok && i < Name.size(); ++i) {
    const Char c = Name[i];
    ok = start(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
  }
  if (!ok) throw EXMLDocError(xmlconsts::SInvalidXMLName, {String(Name)});
}

// Callers rely on this never returning: the code after a failed range check goes on to use the
// index.
void RaiseIndex(Integer Index) { throw EListError(rtlconsts::SListIndexError, {Index}); }

// Walks down to a leaf, removes it and steps back to its parent until Child has no children left.
// With A holding B holding C, it goes to C, removes C, then B, stops at A and removes A from
// Parent. Node objects must have been forgotten before the call, since the tree addresses die
// here.
void RemoveChild(pugi::xml_node Parent, pugi::xml_node Child) {
  for (pugi::xml_node n = Child; n != Child || n.first_child();) {
    if (pugi::xml_node first = n.first_child()) {
      n = first;
      continue;
    }
    pugi::xml_node up = n.parent();
    up.remove_child(n);
    n = up;
  }
  Parent.remove_child(Child);
}

// Where Text[At] starts the markup Open, the position after the matching Close (the end of
// Text when it has none); otherwise At.
static size_t SkipMarkup(std::string_view Text, size_t At, std::string_view Open, std::string_view Close) {
  // At must not lie beyond the end of Text, where substr would throw. Near the end substr gives a
  // shorter piece, which simply does not match.
  if (Text.substr(At, Open.size()) != Open) return At;
  const size_t end = Text.find(Close, At + Open.size());
  return end == std::string_view::npos ? Text.size() : end + Close.size();
}

// A reader turns a carriage return in text into a line feed (line-end normalisation), so text
// that holds one is written with a character reference, which reads back as itself. pugixml
// already writes the characters that attribute values normalise (tab, line feed, carriage
// return) as references; a carriage return left raw sits in text, in a CDATA section, which
// is closed around the reference, or in a comment or processing instruction, which hold no
// data and stay as they are. A "<" in the written text always opens markup.
std::string EscapeCarriageReturns(std::string Written) {
  if (Written.find('\r') == std::string::npos) return Written;
  const std::string_view Text = Written;
  std::string out;
  out.reserve(Text.size() + 16);
  constexpr std::string_view kCDataOpen = "<![CDATA[", kCDataClose = "]]>";
  for (size_t i = 0; i < Text.size();) {
    if (Text[i] == '<') {
      size_t end = SkipMarkup(Text, i, "<!--", "-->");
      if (end == i) end = SkipMarkup(Text, i, "<?", "?>");
      // A match always moves past at least the opening characters, so an unchanged position means
      // that this kind of markup does not start here.
      if (end != i) {
        out.append(Text.substr(i, end - i));
        i = end;
        continue;
      }
      end = SkipMarkup(Text, i, kCDataOpen, kCDataClose);
      if (end != i) {
        // A reference is not recognised inside CDATA, so the section is closed before it and
        // opened again after it: "<![CDATA[a\rb]]>" becomes "<![CDATA[a]]>&#13;<![CDATA[b]]>".
        for (const char c : Text.substr(i, end - i)) {
          if (c == '\r')
            out.append(kCDataClose).append("&#13;").append(kCDataOpen);
          else
            out.push_back(c);
        }
        i = end;
        continue;
      }
    }
    if (Text[i] == '\r')
      out.append("&#13;");
    else
      out.push_back(Text[i]);
    ++i;
  }
  return out;
}

}  // namespace xmldetail

namespace {

// Unlike IsListedChild this includes blank text, so an element holding a single space has a value
// although it shows no child nodes.
bool IsText(const pugi::xml_node& n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

// pugixml reports failed allocations through empty handles and false results.
template <class H>
H Checked(H h) {
  // The handle is passed through, so that calls can be nested around the creation of a node and
  // the setting of its value.
  if (!h) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
  return h;
}
// A plain bool result picks this overload, because a non-template is preferred to the template
// when both match equally well.
void Checked(bool ok) {
  if (!ok) throw EOutOfMemory(String(rtlconsts::SOutOfMemory));
}

struct TStringWriter : pugi::xml_writer {
  std::string Text;
  void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
};

// An attribute value as written between double quotes; tab, line feed and carriage return as
// references, which a reader does not turn into spaces.
String EscapeAttribute(const String& s) {
  // Only what matters between double quotes is replaced; "'" and ">" stay as they are. A value a"b
  // followed by a line feed gives a&quot;b&#10;.
  String r;
  r.reserve(s.size());
  for (Char c : s) {
    switch (c) {
      case u'&': r += u"&amp;"; break;
      case u'<': r += u"&lt;"; break;
      case u'"': r += u"&quot;"; break;
      case u'\t': r += u"&#9;"; break;
      case u'\n': r += u"&#10;"; break;
      case u'\r': r += u"&#13;"; break;
      default: r += c;
    }
  }
  return r;
}

// Null for an object of another implementation of IXMLNode; Remove and IndexOf then answer -1
// instead of failing.
TXMLNode* NodeObject(const TIntf<IXMLNode>& Node) { return dynamic_cast<TXMLNode*>(Node.Get()); }

// From, or the first sibling after it, that is an element named Tag; empty when none is.
pugi::xml_node FirstElementNamed(pugi::xml_node From, const std::string& Tag) {
  // The comparison is by exact bytes of the full name, so case and a namespace prefix count.
  for (; From; From = From.next_sibling())
    if (From.type() == pugi::node_element && Tag == From.name()) return From;
  return pugi::xml_node();
}

}  // namespace

Int64 CountNestedElements(IXMLNode* Node, StringView Tag, Int64 Limit) {
  const auto* node = dynamic_cast<const TXMLNode*>(Node);
  // A detached node still has its document but no tree address, so the flag has to be tested
  // besides the document pointer.
  if (!node || node->FDetached || !node->FDocument || node->FNodeType != TNodeType::ntElement) return 0;
  const std::string tag = ToUtf8(Tag);
  const pugi::xml_node root(node->FNode);
  Int64 count = 0;
  // Pre-order without recursion: down to the first tagged child, else on to the next tagged
  // sibling of the nearest level that has one.
  for (pugi::xml_node n = root; n;) {
    // Counted before the test, so with Limit 2 the third element makes the count 3 and ends the
    // walk.
    if (++count > Limit) break;
    if (pugi::xml_node child = FirstElementNamed(n.first_child(), tag)) {
      n = child;
      continue;
    }
    // Climbs until a level has a further tagged sibling. The test against root comes first, so
    // siblings of root are never looked at and reaching root leaves next empty, which ends the
    // loop. For root with A (holding A1) and B, all of the tag, the order is root, A, A1, B and
    // the result is 4.
    pugi::xml_node next;
    while (n != root && !(next = FirstElementNamed(n.next_sibling(), tag))) n = n.parent();
    n = next;
  }
  return count;
}

// ---------------------------------------------------------------------------------------
// TXMLNode

TXMLNode::TXMLNode() = default;
// Defined here because the unique_ptr to TXMLNodeList needs the complete class to delete it, and
// the public header only declares that class.
TXMLNode::~TXMLNode() = default;

// The result is the count returned by the document, not the number of references to this node. A
// collection passes the call to its owner node, which then counts on itself and on the document. A
// reference taken before Attach is not counted, so it must not be released after it.
int32_t TXMLNode::_AddRef() {
  if (FOwnerNode) return FOwnerNode->_AddRef();
  if (!FDocument) return 1;
  FRefs.fetch_add(1, std::memory_order_relaxed);
  return FDocument->_AddRef();
}

int32_t TXMLNode::_Release() {
  if (FOwnerNode) return FOwnerNode->_Release();
  // Read into a local because FreeTransient may delete this object; no member may be touched after
  // that call. A detached node is not freed here, as it has already left the cache that
  // FreeTransient works on. Releasing the document comes last, since that may free everything.
  TXMLDocument* doc = FDocument;
  if (!doc) return 1;
  // The node goes first: the document's own reference keeps the document alive until then.
  if (FRefs.fetch_sub(1, std::memory_order_acq_rel) == 1 && FTransient && !FDetached) doc->FreeTransient(this);
  return doc->_Release();
}

// The gate before each use of FNode or FAttribute, which are null after Detach. The detached test
// comes first because a detached node keeps FDocument and would otherwise pass.
TXMLDocument& TXMLNode::Doc() const {
  if (FDetached) throw EXMLDocError(String(xmlconsts::SNodeDetached));
  if (!FDocument) throw EXMLDocError(String(xmlconsts::SNodeUnattached));
  return *FDocument;
}

pugi::xml_node_struct* TXMLNode::Element() const {
  Doc();
  if (FNodeType != TNodeType::ntElement) throw EXMLDocError(String(xmlconsts::SNotAnElement));
  return FNode;
}

// Passes the tree address on to the collections, which covers those created in AfterConstruction,
// before the node had a document. The node lists need no such step, because they read the address
// from their owner at each use.
void TXMLNode::Attach(TXMLDocument* Document, TNodeType NodeType, pugi::xml_node_struct* Node,
                      pugi::xml_attribute_struct* Attribute) {
  FDocument = Document;
  FNodeType = NodeType;
  FNode = Node;
  FAttribute = Attribute;
  FDetached = false;
  for (auto& c : FCollections) c->Attach(Document, NodeType, Node, nullptr);
}

// Clears the tree addresses, so that a reference still held gets EXMLDocError from Doc instead of
// reaching a destroyed tree node. The collections hold copies of the address and must be detached
// with it.
void TXMLNode::Detach() {
  // The document stays: references to a detached node still count on it.
  FDetached = true;
  FNode = nullptr;
  FAttribute = nullptr;
  for (auto& c : FCollections) c->Detach();
}

void TXMLNode::RegisterChildNode(StringView TagName, TClass ChildNodeClass) {
  if (!ChildNodeClass || !ChildNodeClass->InheritsFrom(TXMLNode::StaticClass()))
    throw EXMLDocError(xmlconsts::SNotXMLNodeClass, {ChildNodeClass ? ChildNodeClass->ClassName() : String(u"nil")});
  // A second registration of a tag replaces the first, so a descendant class can override the
  // binding by registering after its base class.
  for (auto& [tag, cls] : FChildNodeClasses)
    if (tag == TagName) {
      cls = ChildNodeClass;
      return;
    }
  FChildNodeClasses.emplace_back(String(TagName), ChildNodeClass);
}

TClass TXMLNode::ChildNodeClass(StringView TagName) const {
  for (const auto& [tag, cls] : FChildNodeClasses)
    if (tag == TagName) return cls;
  return nullptr;
}

TXMLNodeCollection* TXMLNode::DoCreateCollection(TClass CollectionClass, const TGUID& ItemInterface,
                                                 StringView ItemTag) {
  if (!CollectionClass || !CollectionClass->InheritsFrom(TXMLNodeCollection::StaticClass()))
    throw EXMLDocError(xmlconsts::SNotXMLNodeClass,
                       {CollectionClass ? CollectionClass->ClassName() : String(u"nil")});
  std::unique_ptr<TXMLNodeCollection> c = NewInstance<TXMLNodeCollection>(CollectionClass);
  c->SetItemTag(ItemTag);
  c->SetItemInterface(ItemInterface);
  // Set before the collection is handed out, so that every reference to it counts on this node.
  c->FOwnerNode = this;
  // During AfterConstruction there is usually no document yet, and Attach does this later; a
  // collection created on a node already in the tree is attached here.
  if (FDocument && !FDetached) c->Attach(FDocument, FNodeType, FNode, nullptr);
  // The vector owns the collections through pointers, so when it grows only the pointers move and
  // the addresses returned earlier stay valid.
  FCollections.push_back(std::move(c));
  return FCollections.back().get();
}

// Does not go through Doc, so the type can still be asked of a detached node.
TNodeType TXMLNode::GetNodeType() const { return FNodeType; }

String TXMLNode::GetNodeName() const {
  Doc();
  switch (FNodeType) {
    case TNodeType::ntAttribute: return FromUtf8(pugi::xml_attribute(FAttribute).name());
    case TNodeType::ntText: return u"#text";
    case TNodeType::ntCData: return u"#cdata-section";
    case TNodeType::ntComment: return u"#comment";
    case TNodeType::ntElement:
    // Both kinds take their name from the tree: the tag of an element, the target of a processing
    // instruction.
    case TNodeType::ntProcessingInstr: break;
  }
  return FromUtf8(pugi::xml_node(FNode).name());
}

TXMLValue TXMLNode::GetNodeValue() const {
  Doc();
  if (FNodeType == TNodeType::ntAttribute) return FromUtf8(pugi::xml_attribute(FAttribute).value());
  const pugi::xml_node n(FNode);
  if (FNodeType != TNodeType::ntElement) return FromUtf8(n.value());
  // Joins all direct text and CDATA children and skips comments: "x", a comment and a CDATA "y"
  // give "xy". A child element anywhere among them raises the error, even after text was
  // collected. The flag, not the length, decides about null, so an empty CDATA section gives an
  // empty string and an element without text gives null.
  std::string text;
  bool hasText = false;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) throw EXMLDocError(xmlconsts::SNotSingleTextNode, {FromUtf8(n.name())});
    if (IsText(c)) {
      hasText = true;
      text += c.value();
    }
  }
  if (!hasText) return std::nullopt;
  return Utf8ToString(text);
}

void TXMLNode::SetNodeValue(const TXMLValue& Value) {
  TXMLDocument& doc = Doc();
  // Converted before anything is changed, so a refused character leaves the node as it was. Null
  // becomes an empty value: an attribute stays, with an empty value, and an element loses its
  // text.
  const std::string text = Value ? ToUtf8(*Value) : std::string();
  if (FNodeType == TNodeType::ntAttribute) {
    Checked(pugi::xml_attribute(FAttribute).set_value(text.c_str()));
    return;
  }
  pugi::xml_node n(FNode);
  if (FNodeType != TNodeType::ntElement) {
    Checked(n.set_value(text.c_str()));
    return;
  }
  // Only text and CDATA go; child elements and comments stay, and the new text is put after them.
  // The next sibling is fetched first, because the current node may be destroyed, and its node
  // object is forgotten while the tree address is still valid.
  for (pugi::xml_node c = n.first_child(); c;) {
    const pugi::xml_node next = c.next_sibling();
    if (IsText(c)) {
      doc.ForgetSubtree(c.internal_object());
      RemoveChild(n, c);
    }
    c = next;
  }
  // An empty value adds no text node, so the element then reads back as null, not as an empty
  // string.
  if (!text.empty()) Checked(Checked(n.append_child(pugi::node_pcdata)).set_value(text.c_str()));
  // Reported as no append even though text is added at the end, because text before it may have
  // been removed and the cached addresses must be dropped.
  doc.ChildrenChanged(FNode, false);
}

// Folds a null value into an empty string; the error for an element with child elements still
// comes through.
String TXMLNode::GetText() const { return GetNodeValue().value_or(String()); }

void TXMLNode::SetText(StringView Value) { SetNodeValue(String(Value)); }

// For an element this is true exactly when GetNodeValue would return a value, neither null nor an
// error, so it can be tested first.
bool TXMLNode::GetIsTextElement() const {
  Doc();
  if (FNodeType != TNodeType::ntElement) return false;
  bool hasText = false;
  for (pugi::xml_node c = pugi::xml_node(FNode).first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) return false;
    hasText = hasText || IsText(c);
  }
  return hasText;
}

bool TXMLNode::HasChildNodes() const {
  Doc();
  // An attribute node keeps its owner in FNode; without this test it would answer for the children
  // of that element.
  if (FNodeType == TNodeType::ntAttribute) return false;
  for (pugi::xml_node c = pugi::xml_node(FNode).first_child(); c; c = c.next_sibling())
    if (IsListedChild(c)) return true;
  return false;
}

TIntf<IXMLNodeList> TXMLNode::GetChildNodes() {
  Doc();
  // Made once and kept, so each call returns the same live list. References to it count on this
  // node, so holding the list also holds a transient node.
  if (!FChildNodes) FChildNodes = std::make_unique<TXMLNodeList>(this, TXMLNodeList::TKind::lkChildren);
  return TIntf<IXMLNodeList>(static_cast<IXMLNodeList*>(FChildNodes.get()));
}

TIntf<IXMLNodeList> TXMLNode::GetAttributeNodes() {
  Doc();
  if (!FAttributeNodes) FAttributeNodes = std::make_unique<TXMLNodeList>(this, TXMLNodeList::TKind::lkAttributes);
  return TIntf<IXMLNodeList>(static_cast<IXMLNodeList*>(FAttributeNodes.get()));
}

// An attribute with an empty value is present; only a missing one gives null.
bool TXMLNode::HasAttribute(StringView Name) const { return GetAttribute(Name).has_value(); }

TXMLValue TXMLNode::GetAttribute(StringView Name) const {
  Doc();
  if (FNodeType != TNodeType::ntElement) return std::nullopt;
  const pugi::xml_attribute a = pugi::xml_node(FNode).attribute(ToUtf8(Name).c_str());
  if (!a) return std::nullopt;
  return FromUtf8(a.value());
}

void TXMLNode::SetAttribute(StringView Name, const TXMLValue& Value) {
  pugi::xml_node n(Element());
  CheckName(Name);
  const std::string name = ToUtf8(Name);
  pugi::xml_attribute a = n.attribute(name.c_str());
  // Null removes the attribute and does nothing when there is none. The node object is forgotten
  // first, while the attribute's address is still valid, and the change is counted after the
  // removal so that cached attribute lists are rebuilt.
  if (!Value) {
    if (a) {
      Doc().ForgetAttribute(a.internal_object());
      n.remove_attribute(a);
      Doc().AttributesChanged(FNode);
    }
    return;
  }
  const std::string value = ToUtf8(*Value);  // refused before the element changes
  // Only adding an attribute counts as a change. The lists cache addresses, not values, so a new
  // value for an existing attribute leaves them valid.
  if (!a) {
    a = Checked(n.append_attribute(name.c_str()));
    Doc().AttributesChanged(FNode);
  }
  Checked(a.set_value(value.c_str()));
}

TIntf<IXMLNode> TXMLNode::AddChild(StringView TagName, Integer Index) {
  pugi::xml_node n(Element());
  CheckName(TagName);
  const std::string tag = ToUtf8(TagName);
  pugi::xml_node added;
  if (Index == -1) {
    added = n.append_child(tag.c_str());
  } else {
    if (Index < 0) RaiseIndex(Index);
    // Index counts listed children only, and i advances only on those. With blank text, a, blank
    // text, b, Index 1 inserts directly before b; Index 2 finds no such child but equals the final
    // i and appends; Index 3 is an error.
    Integer i = 0;
    pugi::xml_node before;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (IsListedChild(c) && i++ == Index) {
        before = c;
        break;
      }
    if (before) added = n.insert_child_before(tag.c_str(), before);
    else if (i == Index) added = n.append_child(tag.c_str());
    else RaiseIndex(Index);
  }
  Checked(added);
  // Whether it was an append is read from the tree, since an Index equal to the number of children
  // appends as well. Reporting an insertion in the middle as an append would leave the caches
  // without the new child.
  Doc().ChildrenChanged(FNode, added == n.last_child());
  return TIntf<IXMLNode>(Doc().NodeFor(added.internal_object()));
}

TIntf<IXMLNode> TXMLNode::GetParentNode() {
  TXMLDocument& doc = Doc();
  // For an attribute FNode is the owning element, which is its parent here.
  if (FNodeType == TNodeType::ntAttribute) return TIntf<IXMLNode>(doc.NodeFor(FNode));
  const pugi::xml_node p = pugi::xml_node(FNode).parent();
  // The document element has the tree's document node as parent, which is no element, so its
  // parent is null.
  if (!p || p.type() != pugi::node_element) return nullptr;
  return TIntf<IXMLNode>(doc.NodeFor(p.internal_object()));
}

TIntf<IXMLDocument> TXMLNode::GetOwnerDocument() {
  return TIntf<IXMLDocument>(static_cast<IXMLDocument*>(&Doc()));
}

String TXMLNode::GetXML() const {
  Doc();
  if (FNodeType == TNodeType::ntAttribute) {
    const pugi::xml_attribute a(FAttribute);
    return FromUtf8(a.name()) + u"=\"" + EscapeAttribute(FromUtf8(a.value())) + u"\"";
  }
  TStringWriter w;
  // Raw format adds no indentation or line breaks, which would otherwise become part of the
  // content.
  pugi::xml_node(FNode).print(w, "", pugi::format_raw, pugi::encoding_utf8);
  return Utf8ToString(EscapeCarriageReturns(std::move(w.Text)));
}

// ---------------------------------------------------------------------------------------
// TXMLNodeCollection

TXMLNodeCollection::TXMLNodeCollection() = default;
TXMLNodeCollection::~TXMLNodeCollection() = default;

const std::vector<pugi::xml_node_struct*>& TXMLNodeCollection::Items() const {
  // Throws for a detached collection before the cache is looked at, so old addresses are not
  // handed out.
  const TXMLDocument::TChanges& changes = Doc().ChangesOf(FNode);
  if (FItemsValid && FItemsVersion == changes.Children) return FItems;
  const pugi::xml_node parent(FNode);
  pugi::xml_node from = parent.first_child();
  // Suppose the cache was taken at count 5 and the count is now 7. With AppendsFrom 4, only the
  // siblings after FItemsSeen are read and added; with AppendsFrom 6, the cache is emptied and all
  // children are read. A usable cache with a null FItemsSeen was taken when there were no
  // children, so reading starts at the first child without clearing.
  if (FItemsValid && FItemsVersion >= changes.AppendsFrom && FItemsSeen) {
    from = pugi::xml_node(FItemsSeen).next_sibling();  // only appends since: read the new children
  } else if (!(FItemsValid && FItemsVersion >= changes.AppendsFrom)) {
    FItems.clear();
  }
  if (FNodeType == TNodeType::ntElement && !FItemTag.empty()) {
    const std::string tag = ToUtf8(FItemTag);
    for (pugi::xml_node c = from; c; c = c.next_sibling())
      if (c.type() == pugi::node_element && tag == c.name()) FItems.push_back(c.internal_object());
  }
  // The last child of any kind, not the last item, so that children already passed over are not
  // read again. The address stays usable only because each removal must be reported as a change
  // that is no append.
  FItemsSeen = FNodeType == TNodeType::ntElement ? parent.last_child().internal_object() : nullptr;
  FItemsVersion = changes.Children;
  FItemsValid = true;
  return FItems;
}

TIntf<IXMLNode> TXMLNodeCollection::ItemNode(pugi::xml_node_struct* Item) {
  // Held before it is queried: a transient node would go with the query's reference.
  TIntf<IXMLNode> node(Doc().NodeFor(Item));
  // Checks at access that the item's class answers for the item interface, so a wrong registration
  // shows up here. The caller still gets the plain IXMLNode reference.
  if (!(FItemInterface == IXMLNode::IID)) {
    void* p = nullptr;
    if (node->QueryInterface(FItemInterface, &p) != S_OK) RaiseNoInterface();
    node->_Release();  // the query's reference
  }
  return node;
}

Integer TXMLNodeCollection::GetCount() const { return static_cast<Integer>(Items().size()); }

TIntf<IXMLNode> TXMLNodeCollection::GetNode(Integer Index) {
  const auto& items = Items();
  if (Index < 0 || Index >= static_cast<Integer>(items.size())) RaiseIndex(Index);
  return ItemNode(items[Index]);
}

void TXMLNodeCollection::Clear() {
  // Removes the items only; other children stay. The change is counted once, after the loop, so
  // until then Items would still return the removed addresses and must not be called inside it.
  const std::vector<pugi::xml_node_struct*> items = Items();
  if (items.empty()) return;
  TXMLDocument& doc = Doc();
  pugi::xml_node n(FNode);
  for (pugi::xml_node_struct* item : items) {
    doc.ForgetSubtree(item);
    RemoveChild(n, pugi::xml_node(item));
  }
  doc.ChildrenChanged(FNode, false);
}

void TXMLNodeCollection::Delete(Integer Index) {
  const auto& items = Items();
  if (Index < 0 || Index >= static_cast<Integer>(items.size())) RaiseIndex(Index);
  // The order is fixed: forget the node objects while the subtree can still be walked, remove it
  // from the tree, then count the change so that the next Items call rebuilds.
  pugi::xml_node_struct* item = items[Index];
  TXMLDocument& doc = Doc();
  doc.ForgetSubtree(item);
  RemoveChild(pugi::xml_node(FNode), pugi::xml_node(item));
  doc.ChildrenChanged(FNode, false);
}

// Matches by tree address and returns the index the item had before its removal, or -1 when the
// node is no element of this document or not an item here.
Integer TXMLNodeCollection::Remove(const TIntf<IXMLNode>& Node) {
  const TXMLNode* obj = NodeObject(Node);
  const auto& items = Items();
  if (!obj || obj->FDocument != FDocument || obj->FDetached || obj->FNodeType != TNodeType::ntElement) return -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == obj->FNode) {
      Delete(static_cast<Integer>(i));
      return static_cast<Integer>(i);
    }
  return -1;
}

TIntf<IXMLNode> TXMLNodeCollection::AddItem(Integer Index) {
  pugi::xml_node n(Element());
  const auto& items = Items();
  const Integer count = static_cast<Integer>(items.size());
  const std::string tag = ToUtf8(FItemTag);
  CheckName(FItemTag);
  pugi::xml_node added;
  // Index Count appends behind all children, not behind the last item: with children Item and
  // Other, Index 1 puts the new Item after Other, while Index 0 puts it before the first Item.
  if (Index == -1 || Index == count) added = n.append_child(tag.c_str());
  else if (Index >= 0 && Index < count) added = n.insert_child_before(tag.c_str(), pugi::xml_node(items[Index]));
  else RaiseIndex(Index);
  Checked(added);
  Doc().ChildrenChanged(FNode, added == n.last_child());
  return ItemNode(added.internal_object());
}

// ---------------------------------------------------------------------------------------
// TXMLNodeList

const std::vector<const void*>& TXMLNodeList::Items() const {
  const TXMLDocument::TChanges& changes = FOwner->Doc().ChangesOf(FOwner->FNode);
  const bool element = FOwner->FNodeType == TNodeType::ntElement;
  // A node that is no element gets an empty handle, on which pugixml finds no children or
  // attributes, so its lists are empty.
  const pugi::xml_node n(element ? FOwner->FNode : nullptr);
  if (FKind == TKind::lkAttributes) {
    // Attributes have their own count and no append shortcut: after each change the whole list is
    // read again.
    if (FItemsValid && FItemsVersion == changes.Attributes) return FItems;
    FItems.clear();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) FItems.push_back(a.internal_object());
    FItemsVersion = changes.Attributes;
    FItemsValid = true;
    return FItems;
  }
  if (FItemsValid && FItemsVersion == changes.Children) return FItems;
  pugi::xml_node from = n.first_child();
  if (FItemsValid && FItemsVersion >= changes.AppendsFrom && FItemsSeen) {
    from = pugi::xml_node(FItemsSeen).next_sibling();  // only appends since: read the new children
  } else if (!(FItemsValid && FItemsVersion >= changes.AppendsFrom)) {
    FItems.clear();
  }
  for (pugi::xml_node c = from; c; c = c.next_sibling())
    if (IsListedChild(c)) FItems.push_back(c.internal_object());
  // Taken even when the last child is unlisted, such as blank text, so that the next catch-up
  // starts behind it.
  FItemsSeen = n.last_child().internal_object();
  FItemsVersion = changes.Children;
  FItemsValid = true;
  return FItems;
}

TXMLNode* TXMLNodeList::ItemObject(const void* Item) const {
  TXMLDocument& doc = FOwner->Doc();
  if (FKind == TKind::lkChildren)
    return doc.NodeFor(static_cast<pugi::xml_node_struct*>(const_cast<void*>(Item)));
  // The owner goes along because the attribute node keeps it as its FNode and returns it as its
  // parent.
  return doc.AttributeNodeFor(FOwner->FNode, static_cast<pugi::xml_attribute_struct*>(const_cast<void*>(Item)));
}

Integer TXMLNodeList::GetCount() const { return static_cast<Integer>(Items().size()); }

TIntf<IXMLNode> TXMLNodeList::GetNode(Integer Index) {
  const auto& items = Items();
  if (Index < 0 || Index >= static_cast<Integer>(items.size())) RaiseIndex(Index);
  return TIntf<IXMLNode>(ItemObject(items[Index]));
}

// By name only elements match among children, so "#text" finds nothing, but the index counts all
// listed children: with a comment followed by a, the result for "a" is 1.
Integer TXMLNodeList::IndexOf(StringView NodeName) const {
  const auto& items = Items();
  const std::string name = ToUtf8(NodeName);
  for (size_t i = 0; i < items.size(); ++i) {
    if (FKind == TKind::lkChildren) {
      const pugi::xml_node c(static_cast<pugi::xml_node_struct*>(const_cast<void*>(items[i])));
      if (c.type() == pugi::node_element && name == c.name()) return static_cast<Integer>(i);
    } else {
      const pugi::xml_attribute a(static_cast<pugi::xml_attribute_struct*>(const_cast<void*>(items[i])));
      if (name == a.name()) return static_cast<Integer>(i);
    }
  }
  return -1;
}

TIntf<IXMLNode> TXMLNodeList::FindNode(StringView NodeName) {
  const Integer i = IndexOf(NodeName);
  if (i < 0) return nullptr;
  // Nothing changes the tree after IndexOf, so the index still fits. Only the node found gets a
  // node object, not those passed over.
  return TIntf<IXMLNode>(ItemObject(Items()[i]));
}

Integer TXMLNodeList::IndexOf(const TIntf<IXMLNode>& Node) const {
  const TXMLNode* obj = NodeObject(Node);
  const auto& items = Items();
  if (!obj || obj->FDocument != FOwner->FDocument || obj->FDetached) return -1;
  const bool attr = obj->FNodeType == TNodeType::ntAttribute;
  // The kinds must agree before addresses are compared, because an attribute node also carries the
  // address of its owning element.
  if (attr != (FKind == TKind::lkAttributes)) return -1;
  const void* key = attr ? static_cast<const void*>(obj->FAttribute) : static_cast<const void*>(obj->FNode);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == key) return static_cast<Integer>(i);
  return -1;
}

// Item is passed by value, so it does not depend on the cached vector. Each call counts its own
// change, and the caches are rebuilt at the next Items call.
void TXMLNodeList::DeleteItem(const void* Item) {
  TXMLDocument& doc = FOwner->Doc();
  pugi::xml_node n(FOwner->FNode);
  if (FKind == TKind::lkChildren) {
    auto* p = static_cast<pugi::xml_node_struct*>(const_cast<void*>(Item));
    doc.ForgetSubtree(p);
    RemoveChild(n, pugi::xml_node(p));
  } else {
    auto* a = static_cast<pugi::xml_attribute_struct*>(const_cast<void*>(Item));
    doc.ForgetAttribute(a);
    n.remove_attribute(pugi::xml_attribute(a));
  }
  if (FKind == TKind::lkChildren) doc.ChildrenChanged(FOwner->FNode, false);
  else doc.AttributesChanged(FOwner->FNode);
}

void TXMLNodeList::Delete(Integer Index) {
  const auto& items = Items();
  if (Index < 0 || Index >= static_cast<Integer>(items.size())) RaiseIndex(Index);
  DeleteItem(items[Index]);
}

Integer TXMLNodeList::Remove(const TIntf<IXMLNode>& Node) {
  const Integer i = IndexOf(Node);
  if (i >= 0) Delete(i);
  // The index is the one before the removal; -1 means that nothing was removed.
  return i;
}

void TXMLNodeList::Clear() {
  // Covers the listed items only, so blank text between the children stays in the tree.
  const std::vector<const void*> items = Items();
  for (const void* item : items) DeleteItem(item);
}

}  // namespace kv
