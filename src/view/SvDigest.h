#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// FNV-1a over bytes: a cheap fingerprint of what a frame or a cached strip
// was made from, compared only with earlier fingerprints of the same run.
struct SvDigest {
    uint64_t h = 1469598103934665603ull;

    void addBytes(const void *data, size_t size)
    {
        const auto *b = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < size; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void add(uint64_t v) { addBytes(&v, sizeof v); }
    void add(float f) { add(static_cast<uint64_t>(std::bit_cast<uint32_t>(f))); }
};
