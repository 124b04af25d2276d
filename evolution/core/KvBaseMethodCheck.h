// Whether an object's class keeps a base class's virtual method: the flat roads of a
// generation stand in for virtual methods only when nothing overrides them.
// Private to the evolution library.
// Thread safety: KeepsBaseMethod only reads the two objects' virtual tables.
#pragma once

namespace kv {

#if defined(__GNUC__) && !defined(__clang__)
#define KV_HAS_BASE_METHOD_CHECK 1
// g++ resolves a member-function pointer bound to an object to the function that a call would
// reach; the same for a plain object of the base class tells whether Self's class overrides it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
template <class C, class M>
bool KeepsBaseMethod(C* Self, C* Plain, M Method) {
  return reinterpret_cast<void*>(Self->*Method) == reinterpret_cast<void*>(Plain->*Method);
}
#pragma GCC diagnostic pop
#endif

}  // namespace kv
