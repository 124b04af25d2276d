// A design-time package for the host's own tests. Unit "First" puts two components on the page
// "Test", registers an editor for the first one twice and adds a splash line; unit "Second"
// puts one component on the page "Other", or raises when the test asked it to fail. The
// package counts its finalisations. A test that opens the library itself before the host
// loads it keeps these settings across the host's load and unload.
#include <atomic>

#include "platform/designide/DesignIntf.h"
#include "platform/designide/DesignPackage.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Bitmap.h"

namespace kv::testpackage {

class TTestWidget : public TComponent {
  KV_CLASS(TTestWidget, TComponent)
 public:
  using TComponent::TComponent;
};

class TTestGadget : public TTestWidget {
  KV_CLASS(TTestGadget, TTestWidget)
 public:
  using TTestWidget::TTestWidget;
};

class TTestOther : public TComponent {
  KV_CLASS(TTestOther, TComponent)
 public:
  using TComponent::TComponent;
};

class TTestWidgetEditor : public designide::TComponentEditor {
  KV_CLASS(TTestWidgetEditor, designide::TComponentEditor)
 public:
  using designide::TComponentEditor::TComponentEditor;
  Integer GetVerbCount() override { return 1; }
  String GetVerb(Integer Index) override { return Index == 0 ? u"Poke" : u""; }
};

namespace {

std::atomic<bool> Failing{false};
std::atomic<int> Finalized{0};

void RegisterFirst() {
  designide::RegisterComponents(u"Test", {TTestWidget::StaticClass(), TTestGadget::StaticClass()});
  designide::RegisterComponentEditor(TTestWidget::StaticClass(), TTestWidgetEditor::StaticClass());
  designide::RegisterComponentEditor(TTestWidget::StaticClass(), TTestWidgetEditor::StaticClass());
  if (designide::ISplashScreenServices* splash = designide::SplashScreenServices())
    splash->AddPluginBitmap(u"Test line", nullptr);
}

void RegisterSecond() {
  if (Failing) throw EInvalidOperation(u"Second unit refuses");
  designide::RegisterComponents(u"Other", {TTestOther::StaticClass()});
}

void Finalize() { ++Finalized; }

std::unique_ptr<vcl::TBitmap> LoadResource(StringView Name) {
  if (!SameText(Name, u"TTESTWIDGET")) return nullptr;
  auto bitmap = std::make_unique<vcl::TBitmap>(16, 16);
  bitmap->SetPixel(3, 4, vcl::clRed);
  return bitmap;
}

constexpr designide::TDesignUnit Units[] = {{u"First", &RegisterFirst}, {u"Quiet", nullptr}, {u"Second", &RegisterSecond}};
constexpr designide::TDesignPackageInfo Info{u"Host test package", Units, 3, &Finalize, &LoadResource};

}  // namespace
}  // namespace kv::testpackage

KV_DESIGN_PACKAGE(kv::testpackage::Info)

extern "C" __attribute__((visibility("default"))) void KvTestPackageSetFailing(bool Value) {
  kv::testpackage::Failing = Value;
}
extern "C" __attribute__((visibility("default"))) int KvTestPackageFinalizeCount() {
  return kv::testpackage::Finalized;
}
