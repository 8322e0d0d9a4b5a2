#pragma once
// Whether this build runs under a sanitizer: its runtime replaces the allocator, so tests that count
// allocations skip themselves there.

#if defined(__SANITIZE_ADDRESS__)
#define KORVESSA_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVESSA_UNDER_SANITIZER 1
#endif
#endif
#ifndef KORVESSA_UNDER_SANITIZER
#define KORVESSA_UNDER_SANITIZER 0
#endif

namespace kv::test {
inline constexpr bool kUnderSanitizer = KORVESSA_UNDER_SANITIZER != 0;
}  // namespace kv::test
