// Whether the program is built with the address sanitizer, which keeps freed memory in quarantine,
// pads every allocation and runs everything several times slower: time limits allow for it.
#pragma once

namespace Ulvo
{
namespace Platform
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

// How many times longer than in a plain build a time limit allows (a graph's first run compiling
// its shaders, or a file dialog's first showing, takes several times as long there under load).
constexpr int SanitizedSlowdown = UnderAddressSanitizer ? 6 : 1;
} // namespace Platform
} // namespace Ulvo
