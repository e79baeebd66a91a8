/*
 * Walks raw OSC bytes by their size fields before anything reads the arguments, and throws where a
 * size cannot be right. The bundle walk steps from element to element without opening them, so a
 * nested bundle or message needs a call of its own. The message walk reads the type tags and moves
 * an offset past each argument just to find the blobs. Neither keeps state or changes the bytes.
 */
#include "SvOscChecks.h"

#include <osc/OscReceivedElements.h>

#include <cstdint>
#include <cstring>

namespace {

uint32_t readBigEndian32(const char *p)
{
    // Bytes go through unsigned char because a signed char of 0x80 or more would sign-extend and
    // spoil the OR.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | uint32_t(u[3]);
}

// oscpack's rule for a padded string starting at p: the byte after its
// 4-aligned NUL, or null when it does not end before end. A leading NUL (a
// SuperCollider integer address) takes 4 bytes.
const char *stringEnd(const char *p, const char *end)
{
    if (p >= end)
        return nullptr;
    if (p[0] == '\0')
        return end - p >= 4 ? p + 4 : nullptr;
    // Looks only at the last byte of each group of 4, where a padded string must have a NUL:
    // "/abc" takes 8 bytes, because the byte at offset 3 is 'c' and the one at 7 is NUL.
    p += 3;
    while (p < end && *p != '\0')
        p += 4;
    if (p >= end)
        return nullptr;
    return p + 1;
}

} // namespace

namespace SvOscChecks {

void checkBundle(const char *data, std::size_t size)
{
    constexpr std::size_t headerSize = 16;
    if (size < headerSize || size > std::size_t(osc::OSC_BUNDLE_ELEMENT_SIZE_MAX))
        throw osc::MalformedBundleException("bundle size out of range");
    if (size % 4 != 0)
        throw osc::MalformedBundleException("bundle size must be multiple of four");
    if (std::memcmp(data, "#bundle\0", 8) != 0)
        throw osc::MalformedBundleException("bad bundle address pattern");
    std::size_t at = headerSize;
    while (at < size) {
        if (size - at < 4)
            throw osc::MalformedBundleException("packet too short for elementSize");
        const int32_t elementSize = int32_t(readBigEndian32(data + at));
        at += 4;
        if (elementSize < 0)
            throw osc::MalformedBundleException("negative bundle element size");
        if (elementSize % 4 != 0)
            throw osc::MalformedBundleException("bundle element size must be multiple of four");
        // Compared with what is left rather than added to at, so the sum cannot overflow. With
        // size 28, an element of 8 moves at from 16 to 20, then to 28, and the walk ends.
        if (std::size_t(elementSize) > size - at)
            throw osc::MalformedBundleException("packet too short for bundle element");
        at += std::size_t(elementSize);
    }
}

void checkMessageBlobs(const char *data, std::size_t size)
{
    // Sizes oscpack refuses itself, before it looks at any argument.
    if (size == 0 || size % 4 != 0 || size > std::size_t(osc::OSC_BUNDLE_ELEMENT_SIZE_MAX))
        return;
    const char *const end = data + size;
    const char *tags = stringEnd(data, end);
    if (tags == nullptr || tags == end || *tags != ',' || tags[1] == '\0')
        return;
    const char *argument = stringEnd(tags, end);
    if (argument == nullptr)
        return;
    // Positions as offsets from the message's start, so no pointer leaves it.
    std::size_t at = std::size_t(argument - data);
    for (const char *tag = tags + 1; *tag != '\0'; ++tag) {
        switch (*tag) {
        case osc::INT32_TYPE_TAG:
        case osc::FLOAT_TYPE_TAG:
        case osc::CHAR_TYPE_TAG:
        case osc::RGBA_COLOR_TYPE_TAG:
        case osc::MIDI_MESSAGE_TYPE_TAG:
            if (size - at < 4)
                return;
            at += 4;
            break;
        case osc::INT64_TYPE_TAG:
        case osc::TIME_TAG_TYPE_TAG:
        case osc::DOUBLE_TYPE_TAG:
            if (size - at < 8)
                return;
            at += 8;
            break;
        case osc::STRING_TYPE_TAG:
        case osc::SYMBOL_TYPE_TAG: {
            const char *next = stringEnd(data + at, end);
            if (next == nullptr)
                return;
            at = std::size_t(next - data);
            break;
        }
        case osc::BLOB_TYPE_TAG: {
            if (size - at < 4)
                throw osc::MalformedMessageException("blob size exceeds message size");
            // 64 bits keep the rounding from wrapping: 0xFFFFFFFF pads to 0x100000000 and is
            // refused, where 32 bits would give 0. A size of 5 pads to 8, so at moves by 12.
            const uint64_t blobSize = readBigEndian32(data + at);
            const uint64_t padded = (blobSize + 3) & ~uint64_t(3);
            if (padded > uint64_t(size - at - 4))
                throw osc::MalformedMessageException("blob data exceeds message size");
            at += 4 + std::size_t(padded);
            break;
        }
        // These tags have no argument bytes, so at stays put.
        case osc::TRUE_TYPE_TAG:
        case osc::FALSE_TYPE_TAG:
        case osc::NIL_TYPE_TAG:
        case osc::INFINITUM_TYPE_TAG:
        case osc::ARRAY_BEGIN_TYPE_TAG:
        case osc::ARRAY_END_TYPE_TAG:
            break;
        // An unknown tag has an unknown length, so later arguments cannot be located.
        default:
            return;
        }
    }
}

} // namespace SvOscChecks
