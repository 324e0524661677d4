// Whether the test program is built with the address sanitizer, which keeps freed memory in
// quarantine, pads every allocation and runs everything several times slower: tests that bound
// time or memory allow for it.
#pragma once

namespace UlvoTest
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// How many times longer than in a plain build a deadline allows (a file dialog's first showing,
// or a sample's first run compiling its shaders, takes several times as long there under load).
constexpr int DeadlineFactor = UnderAddressSanitizer ? 6 : 1;
} // namespace UlvoTest
