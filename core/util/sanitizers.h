#pragma once

// Whether this build runs under AddressSanitizer or ThreadSanitizer: GCC defines __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define INKTHISTLE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INKTHISTLE_UNDER_ASAN 1
#endif
#endif
#ifndef INKTHISTLE_UNDER_ASAN
#define INKTHISTLE_UNDER_ASAN 0
#endif

#if defined(__SANITIZE_THREAD__)
#define INKTHISTLE_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define INKTHISTLE_UNDER_TSAN 1
#endif
#endif
#ifndef INKTHISTLE_UNDER_TSAN
#define INKTHISTLE_UNDER_TSAN 0
#endif
