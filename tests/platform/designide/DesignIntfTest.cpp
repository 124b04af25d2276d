/*
 * Exercises component editors and design-time registration through fakes that record what reaches
 * them. The editor test builds editors from class references and shared arguments, then looks at
 * which verb ran or which component was passed to the designer. The registration test makes the
 * same calls before, inside and after a registrar scope, since the free functions work only while
 * a registrar is installed.
 */
#include "platform/designide/DesignIntf.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::designide {
namespace {

class TRecordingDesigner : public IDesigner {
 public:
  // The counter must be zero at the start, while Edited keeps plain pointers, so the test's
  // component has to outlive the checks.
  void Modified() override { ++ModifiedCount; }
  void EditDefaultEvent(TComponent* Component) override { Edited.push_back(Component); }
  int ModifiedCount = 0;
  std::vector<TComponent*> Edited;
};

class TTwoVerbEditor : public TComponentEditor {
  KV_CLASS(TTwoVerbEditor, TComponentEditor)
 public:
  using TComponentEditor::TComponentEditor;
  void ExecuteVerb(Integer Index) override { Ran.push_back(Index); }
  Integer GetVerbCount() override { return 2; }
  std::vector<Integer> Ran;
};

class TRecordingRegistrar : public IDesignRegistrar {
 public:
  // Adds one page and class pair for each class in the span, so a call with two classes would add
  // two Palette entries.
  void RegisterComponents(const String& Page, std::span<const TClass> Classes) override {
    for (TClass c : Classes) Palette.emplace_back(Page, c);
  }
  void RegisterComponentEditor(TClass C, TClass E) override { Editors.emplace_back(C, E); }
  ISplashScreenServices* GetSplashScreenServices() override { return nullptr; }
  std::vector<std::pair<String, TClass>> Palette;
  std::vector<std::pair<TClass, TClass>> Editors;
};

TEST(DesignIntfTest, EditRunsTheFirstVerbOrTheDefaultEvent) {
  TRecordingDesigner designer;
  auto component = New<TComponent>(nullptr);
  // Both editors are built from this one struct. The component and designer are declared before
  // the editors and so are destroyed after them.
  const TComponentEditorArgs args{component.get(), &designer};

  auto verbs = NewInstance<TTwoVerbEditor>(TTwoVerbEditor::StaticClass(), &args);
  verbs->Edit();
  // Two verbs exist, but Edit runs index 0 alone and then leaves the designer untouched.
  EXPECT_EQ(verbs->Ran, std::vector<Integer>{0});
  EXPECT_TRUE(designer.Edited.empty());

  // With a verb count of 0, Edit has nothing to run and hands the component to the designer's
  // EditDefaultEvent instead.
  auto plain = NewInstance<TComponentEditor>(TDefaultEditor::StaticClass(), &args);
  EXPECT_EQ(plain->GetVerbCount(), 0);
  EXPECT_EQ(plain->GetVerb(0), u"");
  plain->Edit();
  EXPECT_EQ(designer.Edited, std::vector<TComponent*>{component.get()});
  EXPECT_EQ(plain->GetComponent(), component.get());
  EXPECT_EQ(plain->GetDesigner(), &designer);
}

TEST(DesignIntfTest, RegistrationNeedsAHostAndClassesOfTheRightKind) {
  // The class itself is acceptable here; the call fails because no registrar is installed yet.
  EXPECT_THROW(RegisterComponents(u"AI", {TComponent::StaticClass()}), EInvalidOperation);
  EXPECT_THROW(RegisterComponentEditor(TComponent::StaticClass(), TDefaultEditor::StaticClass()), EInvalidOperation);
  EXPECT_EQ(SplashScreenServices(), nullptr);

  TRecordingRegistrar registrar;
  {
    TDesignRegistrarScope scope(&registrar);
    RegisterComponents(u"AI", {TComponent::StaticClass()});
    RegisterComponentEditor(TComponent::StaticClass(), TDefaultEditor::StaticClass());
    // The host is present now, so the error changes to EInvalidCast: TPersistent is not a
    // component class. The next two calls break the editor argument and then the component
    // argument in the same way.
    EXPECT_THROW(RegisterComponents(u"AI", {TPersistent::StaticClass()}), EInvalidCast);
    EXPECT_THROW(RegisterComponentEditor(TComponent::StaticClass(), TComponent::StaticClass()), EInvalidCast);
    EXPECT_THROW(RegisterComponentEditor(TPersistent::StaticClass(), TDefaultEditor::StaticClass()), EInvalidCast);
  }
  // One entry in each list shows that the three rejected calls never reached the registrar.
  EXPECT_EQ(registrar.Palette.size(), 1u);
  EXPECT_EQ(registrar.Editors.size(), 1u);
  EXPECT_THROW(RegisterComponents(u"AI", {TComponent::StaticClass()}), EInvalidOperation) << "the scope ended";
}

}  // namespace
}  // namespace kv::designide
