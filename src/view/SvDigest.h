#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A cheap fingerprint of what a frame or a cached strip was made from,
// compared only with earlier fingerprints of the same run. It takes eight
// bytes a step: it runs over every curve's points on every frame. Each step
// is one to one on the state, so inputs that differ in one word always give
// different fingerprints.
struct SvDigest {
    uint64_t h = 1469598103934665603ull;

    void addBytes(const void *data, size_t size)
    {
        const auto *b = static_cast<const unsigned char *>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            add(w);
        }
        if (i < size) {
            uint64_t w = 0;
            std::memcpy(&w, b + i, size - i);
            // The tail's length, so that trailing zero bytes count.
            add(w);
            add(static_cast<uint64_t>(size - i));
        }
    }
    void add(uint64_t v)
    {
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 32;
    }
    void add(float f) { add(static_cast<uint64_t>(std::bit_cast<uint32_t>(f))); }
};
