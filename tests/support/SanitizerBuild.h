#pragma once

// Whether this test was built with AddressSanitizer or ThreadSanitizer: runs that are bound by the
// processor do less there, runs that wait on the real timer keep their length.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// How much slower a sanitized build runs work bound by the processor, roughly.
inline constexpr int kSlowdown = kSanitized ? 4 : 1;
