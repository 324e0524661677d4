// Whether the test program is built with the address sanitizer, which keeps freed memory in
// quarantine, pads every allocation and runs everything several times slower: tests that bound
// time or memory allow for it, by the factor the program's own limits use.
#pragma once

#include "Platform/Sanitizers.h"

namespace UlvoTest
{
constexpr bool UnderAddressSanitizer = Ulvo::Platform::UnderAddressSanitizer;

// How many times longer than in a plain build a deadline allows (a file dialog's first showing,
// or a sample's first run compiling its shaders, takes several times as long there under load).
constexpr int DeadlineFactor = Ulvo::Platform::SanitizedSlowdown;
} // namespace UlvoTest
