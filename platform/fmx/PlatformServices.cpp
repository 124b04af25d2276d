#include "platform/fmx/PlatformServices.h"

#include <cstring>
#include <tuple>

namespace kv::fmx {

bool TPlatformServices::TGUIDLess::operator()(const TGUID& a, const TGUID& b) const {
  if (a.D1 != b.D1) return a.D1 < b.D1;
  if (a.D2 != b.D2) return a.D2 < b.D2;
  if (a.D3 != b.D3) return a.D3 < b.D3;
  return std::memcmp(a.D4, b.D4, sizeof a.D4) < 0;
}

TPlatformServices& TPlatformServices::Current() {
  // Built on first use and kept to the end of the process: services registered while
  // libraries load must still be reachable while they unload.
  static TPlatformServices* const registry = new TPlatformServices;
  return *registry;
}

void TPlatformServices::AddPlatformService(const TGUID& AServiceGUID, const TIntf<IInterface>& Service) {
  if (!Service) return;
  const std::lock_guard lock(FLock);
  FServices.try_emplace(AServiceGUID, Service);
}

void TPlatformServices::RemovePlatformService(const TGUID& AServiceGUID) {
  TIntf<IInterface> released;  // released outside the lock
  {
    const std::lock_guard lock(FLock);
    const auto it = FServices.find(AServiceGUID);
    if (it == FServices.end()) return;
    released = std::move(it->second);
    FServices.erase(it);
  }
}

TIntf<IInterface> TPlatformServices::GetPlatformService(const TGUID& AServiceGUID) const {
  const std::lock_guard lock(FLock);
  const auto it = FServices.find(AServiceGUID);
  return it == FServices.end() ? TIntf<IInterface>() : it->second;
}

bool TPlatformServices::SupportsPlatformService(const TGUID& AServiceGUID, TIntf<IInterface>& Service) const {
  Service = GetPlatformService(AServiceGUID);
  return static_cast<bool>(Service);
}

}  // namespace kv::fmx
