// The platform-services registry: services are interfaces registered under an interface
// identifier and looked up by that identifier's value (two equal GUIDs name the same
// service, wherever they were declared). The registry holds one counted reference per
// service. One registry serves the process (Current); all its operations lock, so it may be
// used from any thread.
#pragma once

#include <map>
#include <mutex>

#include "platform/rtl/Interfaces.h"

namespace kv::fmx {

class TPlatformServices {
 public:
  TPlatformServices() = default;
  TPlatformServices(const TPlatformServices&) = delete;
  TPlatformServices& operator=(const TPlatformServices&) = delete;

  // The process's registry.
  static TPlatformServices& Current();

  // Registers Service under AServiceGUID; a service already registered under it stays and
  // the call changes nothing (as the platform does). A nil service is not registered.
  void AddPlatformService(const TGUID& AServiceGUID, const TIntf<IInterface>& Service);
  // Removes the registration (nothing when there is none).
  void RemovePlatformService(const TGUID& AServiceGUID);
  // The service registered under AServiceGUID, or nil.
  TIntf<IInterface> GetPlatformService(const TGUID& AServiceGUID) const;
  // True and Service set when a service is registered under AServiceGUID; else false and
  // Service nil.
  bool SupportsPlatformService(const TGUID& AServiceGUID, TIntf<IInterface>& Service) const;
  // Typed form: the registered service as I (looked up and queried by I::IID).
  template <class I>
  bool SupportsPlatformService(TIntf<I>& Service) const {
    Service = nullptr;
    const TIntf<IInterface> s = GetPlatformService(I::IID);
    return s && Supports(s, Service);
  }

 private:
  struct TGUIDLess {
    bool operator()(const TGUID& a, const TGUID& b) const;
  };
  mutable std::mutex FLock;
  std::map<TGUID, TIntf<IInterface>, TGUIDLess> FServices;
};

}  // namespace kv::fmx
