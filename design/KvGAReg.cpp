/*
 * Presents the package to the design-time host, with the splash step first, so that a failure
 * there leaves the components unregistered.
 */
#include "design/KvGAReg.h"

#include "design/KvGAComponentClasses.h"
#include "design/KvGAImages.h"
#include "design/KvGAPropertyEditors.h"
#include "platform/designide/DesignIntf.h"
#include "platform/designide/DesignPackage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Bitmap.h"

namespace kv {

namespace KvGAReg {

void RegisterSplashEntry() {
  std::unique_ptr<vcl::TBitmap> bitmap = LoadKvResource(KvSplashResourceName);
  // Tested before the host is asked for a splash screen, so a missing bitmap raises even when
  // there is none to show it on.
  if (!bitmap) throw designide::EResNotFound(designide::SResNotFound, {String(KvSplashResourceName)});
  if (designide::ISplashScreenServices* splash = designide::SplashScreenServices())
    splash->AddPluginBitmap(KvSplashCaption, bitmap.get());
}

void Register() {
  RegisterSplashEntry();
  for (size_t i = 0; i < KvPaletteComponents.size(); ++i)
    designide::RegisterComponents(KvPalettePage, {KvPaletteComponentClass(i)});
  KvGAPropertyEditors::Register();
}

}  // namespace KvGAReg

}  // namespace kv
