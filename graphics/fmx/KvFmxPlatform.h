// The system-fonts platform service of the FMX build: the font families installed on the
// machine, for a font picker say. Quillon registers one service object with the FMX
// platform-services registry under IKvFMXSystemFontsService::IID when it loads, and removes
// that registration when it unloads, so the registry never holds an object whose code is gone.
//
// The families come from fontconfig in its order; a family reported again right after itself
// (ignoring letter case, by the locale) is listed once, one that comes again later is listed
// again. The list is built on the first GetFonts and kept: fonts installed later are not seen.
//
// Thread-safety: GetFonts may be called from any thread (the list is built once, under a
// once-flag); the list it returns must not be changed.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/fmx/PlatformServices.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/StringList.h"

namespace kv::gfx::fmx {

struct IKvFMXSystemFontsService : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{725981BF-689E-400A-8C9F-D78816954A88}");
  // The installed font family names; owned by the service.
  virtual TStrings* GetFonts() = 0;
};

// Reports font family names one by one, in the platform's order.
using TFontFamilyEnumerator = std::function<void(const std::function<void(const String& Family)>& Report)>;

// The families fontconfig knows, in its order (a font with several family names reports each).
void EnumerateFontconfigFamilies(const std::function<void(const String& Family)>& Report);

class TKvPlatformServices : public TInterfacedObject, public IKvFMXSystemFontsService {
  KV_CLASS(TKvPlatformServices, TInterfacedObject)
  KV_INTERFACES(TInterfacedObject, IKvFMXSystemFontsService)
 public:
  // Enumerator nil: fontconfig's families.
  explicit TKvPlatformServices(TFontFamilyEnumerator Enumerator = nullptr);
  ~TKvPlatformServices() override;
  TStrings* GetFonts() override;

 private:
  TFontFamilyEnumerator FEnumerator;
  std::once_flag FOnce;
  std::unique_ptr<TStringList> FFonts;
};

// Registers Service with Registry under IKvFMXSystemFontsService::IID for its lifetime; at the
// end it removes the registration when it is still Service's (a service registered earlier by
// someone else is left alone).
class TKvPlatformServiceRegistration {
 public:
  TKvPlatformServiceRegistration(kv::fmx::TPlatformServices& Registry, TIntf<IKvFMXSystemFontsService> Service);
  ~TKvPlatformServiceRegistration();
  TKvPlatformServiceRegistration(const TKvPlatformServiceRegistration&) = delete;
  TKvPlatformServiceRegistration& operator=(const TKvPlatformServiceRegistration&) = delete;
  const TIntf<IKvFMXSystemFontsService>& Service() const { return FService; }

 private:
  kv::fmx::TPlatformServices& FRegistry;
  TIntf<IKvFMXSystemFontsService> FService;
};

// The service object Quillon registered while it is loaded (nil before and after).
const TIntf<IKvFMXSystemFontsService>& VelkorinPlatform();

}  // namespace kv::gfx::fmx
