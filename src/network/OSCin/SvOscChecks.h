#pragma once

#include <cstddef>

// Checks that oscpack 1.1.0 leaves out, made on the raw bytes before oscpack
// wraps them. Each throws oscpack's own exception type, so a failure ends the
// datagram exactly as oscpack's own verdict would.
namespace SvOscChecks {

// A bundle of size bytes: "#bundle\0", an 8-byte time tag, then elements
// whose big-endian int32 sizes are each at least 0, a multiple of 4, within
// what is left, and end exactly at the bundle's end. oscpack adds 4 + size in
// 32 bits, so a size of 0xFFFFFFFC wraps to 0 and it loops for ever.
// Throws osc::MalformedBundleException.
void checkBundle(const char *data, std::size_t size);

// A message of size bytes, walked by oscpack's own size rules: every blob's
// size field and padded data must lie inside it (oscpack tests this but does
// not throw). Nothing else is judged here: whatever else is wrong is left for
// oscpack to refuse. Throws osc::MalformedMessageException.
void checkMessageBlobs(const char *data, std::size_t size);

} // namespace SvOscChecks
