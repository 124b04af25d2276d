// Menu helpers, tree-view searches and the type hierarchy of KvVclHelperFunctions.
#include <algorithm>
#include <vector>

#include "graphics/vcl/KvVclHelperFunctions.h"
#include "platform/rtl/Objects.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/UpdateScope.h"

namespace kv::gfx::vcl {

using kv::vcl::TMenuItem;
using kv::vcl::TTreeNode;
using kv::vcl::TTreeView;

bool IsSubmenuVisible(const TMenuItem* Item) {
  if (!Item) return false;
  for (Integer i = 0; i < Item->GetCount(); ++i) {
    const TMenuItem* child = Item->GetItem(i);
    if (child->GetVisible() && !child->IsLine()) return true;
  }
  return false;
}

void CreateMenuItemChildren(TMenuItem* Item, const TStrings* Captions, const TNotifyEvent& OnClick, bool Numbered) {
  if (!Item || !Captions) return;
  for (Integer i = 0; i < Captions->GetCount(); ++i) {
    auto child = std::make_unique<TMenuItem>(Numbered ? IntToStr(i) + u" " + Captions->Get(i) : Captions->Get(i));
    child->SetOnClick(OnClick);
    Item->Add(std::move(child));
  }
}

TTreeNode* FindTextInTreeView(const kv::vcl::TCustomTreeView* TreeView, StringView Text) {
  if (!TreeView) return nullptr;
  const auto* items = TreeView->GetItems();
  for (Integer i = 0; i < items->GetCount(); ++i)
    if (SameText(items->GetItem(i)->GetText(), Text)) return items->GetItem(i);
  return nullptr;
}

namespace {

// The first node from Start on (in pre-order) that passes Test; below ParentNode only when
// it is given.
template <class TTest>
TTreeNode* Search(const TTreeView* TreeView, const TTreeNode* ParentNode, TTest Test) {
  if (!TreeView) return nullptr;
  if (!ParentNode) {
    for (TTreeNode* n = TreeView->GetItems()->GetFirstNode(); n; n = n->GetNext())
      if (Test(n)) return n;
    return nullptr;
  }
  const Integer level = ParentNode->GetLevel();
  for (TTreeNode* n = ParentNode->GetFirstChild(); n && n->GetLevel() > level; n = n->GetNext())
    if (Test(n)) return n;
  return nullptr;
}

}  // namespace

TTreeNode* FindTreeNode(const TTreeView* TreeView, StringView Text, bool CaseSensitive, TCompareStringsOption Option) {
  return FindTreeNode(TreeView, nullptr, Text, CaseSensitive, Option);
}

TTreeNode* FindTreeNode(const TTreeView* TreeView, const TTreeNode* ParentNode, StringView Text, bool CaseSensitive,
                        TCompareStringsOption Option) {
  const TCompareStringsFunction match = GetStrCompareFunction(CaseSensitive, Option);
  return Search(TreeView, ParentNode, [&](const TTreeNode* n) { return match(Text, n->GetText()); });
}

TTreeNode* FindTreeNode(const TTreeView* TreeView, const TObject* Data) { return FindTreeNode(TreeView, nullptr, Data); }

TTreeNode* FindTreeNode(const TTreeView* TreeView, const TTreeNode* ParentNode, const TObject* Data) {
  return Search(TreeView, ParentNode, [&](const TTreeNode* n) { return n->GetData() == Data; });
}

namespace {

class THierarchyBuilder {
 public:
  THierarchyBuilder(const TStrings* TypeList, TTreeView* TreeView, const TStrings* ParentList)
      : FTypes(TypeList), FTree(TreeView), FParents(ParentList) {}

  // Places Name below the node of ParentName and returns Name's node. The names still
  // waiting for their parents' nodes are kept on a list, so a long chain of parents is placed
  // in flat stack space.
  TTreeNode* Place(String Name, String ParentName) {
    auto& items = *FTree->GetItems();
    // A name waiting for its parent's node, and the text its own node gets.
    struct TWaiting {
      String Name;
      String Shown;
    };
    std::vector<TWaiting> waiting;
    // FPlacing holds the waiting names (and, for a step, the name being placed) and is left as
    // it was found, also when a step raises.
    struct TRestore {
      std::vector<String>& V;
      size_t Size;
      ~TRestore() { V.resize(Size); }
    } restore{FPlacing, FPlacing.size()};

    TTreeNode* node = nullptr;
    for (;;) {
      if (ParentName.empty() && FParents) ParentName = FParents->GetValue(Name);
      if (TTreeNode* found = FindTextInTreeView(FTree, Name)) {
        node = found;
        break;
      }
      // A name met again while its own parents are being placed closes a cycle: it becomes a
      // root, and the names placed on the way hang below it.
      if (std::any_of(FPlacing.begin(), FPlacing.end(), [&](const String& p) { return SameText(p, Name); })) {
        node = items.Add(nullptr, Name);
        break;
      }
      if (TClass cls = GetClass(Name)) {
        TClass parent = cls->ClassParent();
        if (!parent) {
          node = items.Add(nullptr, cls->ClassName());
          break;
        }
        FPlacing.push_back(Name);
        waiting.push_back({Name, cls->ClassName()});
        Name = parent->ClassName();
        ParentName = TypeValue(Name);
        continue;
      }
      if (ParentName.empty()) {
        node = items.Add(nullptr, Name);
        break;
      }
      if (TTreeNode* parentNode = FindTextInTreeView(FTree, ParentName)) {
        node = items.AddChild(parentNode, Name);
        break;
      }
      FPlacing.push_back(Name);
      waiting.push_back({Name, Name});
      const String fromTypes = TypeValue(ParentName);
      const String fromParents = !fromTypes.empty() || !FParents ? String() : FParents->GetValue(ParentName);
      if (fromTypes.empty() && fromParents.empty()) {
        node = items.Add(nullptr, ParentName);
        break;
      }
      Name = std::move(ParentName);
      ParentName = !fromTypes.empty() ? fromTypes : fromParents;
    }
    // Each waiting name, the nearest first, hangs below the node placed for its parent.
    while (!waiting.empty()) {
      const TWaiting& w = waiting.back();
      TTreeNode* found = FindTextInTreeView(FTree, w.Name);
      node = found ? found : items.AddChild(node, w.Shown);
      waiting.pop_back();
      FPlacing.pop_back();
    }
    return node;
  }

  String TypeValue(const String& Name) const { return FTypes ? FTypes->GetValue(Name) : String(); }

 private:
  const TStrings* FTypes;
  TTreeView* FTree;
  const TStrings* FParents;
  std::vector<String> FPlacing;  // the names whose parents are being placed
};

}  // namespace

void CreateHierarchy(const TStrings* TypeList, TTreeView* TreeView, const TStrings* ParentList) {
  if (!TreeView) return;
  auto& items = *TreeView->GetItems();
  TUpdateScope<kv::vcl::TTreeNodes> update(items);
  items.Clear();
  items.AddChild(items.Add(nullptr, u"TObject"), u"Exception");
  items.Add(nullptr, u"IInterface");
  if (TypeList) {
    THierarchyBuilder builder(TypeList, TreeView, ParentList);
    for (Integer i = 0; i < TypeList->GetCount(); ++i) {
      const String name = TypeList->GetName(i);
      if (name.empty()) continue;  // not a TypeName=ParentName line
      builder.Place(name, builder.TypeValue(name));
    }
  }
  TreeView->AlphaSort(true);
}

}  // namespace kv::gfx::vcl
