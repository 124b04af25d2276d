/*
 * Lists the installed font families and offers the list as a platform service. An enumerator
 * reports names to GetFonts, which filters them into a list on first use and afterwards returns
 * that same list. A constant at namespace scope creates the service and holds its registration, so
 * registering and removing follow the lifetime of that object.
 */
#include "graphics/fmx/KvFmxPlatform.h"

#include <fontconfig/fontconfig.h>

#include "platform/rtl/StrUtils.h"

namespace kv::gfx::fmx {

void EnumerateFontconfigFamilies(const std::function<void(const String& Family)>& Report) {
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
  // Set up before the early return and before Report runs, so whatever was created is freed even
  // if Report raises.
  struct TRelease {
    FcPattern* P;
    FcObjectSet* O;
    FcFontSet* F;
    ~TRelease() {
      if (F) FcFontSetDestroy(F);
      if (O) FcObjectSetDestroy(O);
      if (P) FcPatternDestroy(P);
    }
  } release{pattern, objects, fonts};
  if (!fonts) return;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // Asks for family 0, 1, 2 and so on until fontconfig has no further value for this font.
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
      Report(Utf8ToString(reinterpret_cast<const char*>(family)));
  }
}

TKvPlatformServices::TKvPlatformServices(TFontFamilyEnumerator Enumerator)
    : FEnumerator(Enumerator ? std::move(Enumerator) : TFontFamilyEnumerator(&EnumerateFontconfigFamilies)) {}

TKvPlatformServices::~TKvPlatformServices() = default;

TStrings* TKvPlatformServices::GetFonts() {
  // If the enumerator raises, the flag stays unset and the next call tries again; the list is
  // stored only when complete.
  std::call_once(FOnce, [this] {
    auto list = std::make_unique<TStringList>();
    FEnumerator([&list](const String& Family) {
      // A name ends at its first NUL, as the platform's face names do.
      const String name = Family.substr(0, Family.find(u'\0'));
      const int32_t count = list->GetCount();
      // Only the last entry is compared: Sans, sans, Mono, Sans gives Sans, Mono, Sans.
      if (count > 0 && AnsiSameText(list->Get(count - 1), name)) return;
      list->Add(name);
    });
    FFonts = std::move(list);
  });
  return FFonts.get();
}

TKvPlatformServiceRegistration::TKvPlatformServiceRegistration(kv::fmx::TPlatformServices& Registry,
                                                               TIntf<IKvFMXSystemFontsService> Service)
    : FRegistry(Registry), FService(std::move(Service)) {
  FRegistry.AddPlatformService(IKvFMXSystemFontsService::IID, TIntf<IInterface>(FService));
}

TKvPlatformServiceRegistration::~TKvPlatformServiceRegistration() {
  const TIntf<IInterface> registered = FRegistry.GetPlatformService(IKvFMXSystemFontsService::IID);
  // Compares identity through IInterface, the type the registry returns, so a service that has
  // since replaced this one stays registered.
  if (registered && registered.Get() == static_cast<IInterface*>(FService.Get()))
    FRegistry.RemovePlatformService(IKvFMXSystemFontsService::IID);
}

namespace {

// Quillon's registration: from load to unload.
struct TQuillonFonts {
  TKvPlatformServiceRegistration Registration{kv::fmx::TPlatformServices::Current(),
                                              NewIntf<TKvPlatformServices>()};
};
const TQuillonFonts QuillonFonts;

}  // namespace

// The reference points into QuillonFonts and is valid only as long as that object.
const TIntf<IKvFMXSystemFontsService>& VelkorinPlatform() { return QuillonFonts.Registration.Service(); }

}  // namespace kv::gfx::fmx
