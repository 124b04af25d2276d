// Which sanitizer instruments the build, under g++ (which defines __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__) and clang (which answers __has_feature instead):
//   KV_SANITIZE_ADDRESS  1 under AddressSanitizer, else 0
//   KV_SANITIZE_THREAD   1 under ThreadSanitizer, else 0
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KV_SANITIZE_ADDRESS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_SANITIZE_ADDRESS 1
#endif
#endif
#ifndef KV_SANITIZE_ADDRESS
#define KV_SANITIZE_ADDRESS 0
#endif

#if defined(__SANITIZE_THREAD__)
#define KV_SANITIZE_THREAD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV_SANITIZE_THREAD 1
#endif
#endif
#ifndef KV_SANITIZE_THREAD
#define KV_SANITIZE_THREAD 0
#endif
