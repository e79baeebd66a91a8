/*
 * Writes an OSC packet front to back through writePos, with state deciding which calls are allowed
 * next. An empty buffer becomes either one bare message, or a bundle that takes messages and
 * nested bundles until its outermost level closes. Elements inside a bundle start with a
 * placeholder size, which is filled in once the next element begins or the bundle closes. With a
 * type-tag string, typeTagPos moves along the tags as arguments arrive, and no new element or
 * close is accepted while tags remain.
 */
#include "SvOscBuffer.h"

#include <bit>
#include <cstring>

thread_local const char *oscLastError = nullptr;

namespace {

// Placeholders held by a size field while its element is still open.
constexpr uint32_t OpenMessageSize = 0xBBBBBBBBu;
constexpr uint32_t OpenBundleSize = 0xAAAAAAAAu;

// "#bundle" and its NUL, then the time tag.
constexpr int BundleHeaderSize = 16;

// Keeps the pointer, not a copy, so text must be a string literal or live as long. Returning the
// code lets callers fail in one statement.
int fail(int code, const char *text)
{
    oscLastError = text;
    return code;
}

// Code 1 is also what oscBufferSetOutermostTimeTag returns, so only the text tells the two apart.
int overflow()
{
    return fail(1, "buffer overflow");
}

// Shifts give big-endian order whatever the host's own order, and single-byte stores need no
// alignment.
void putUint32(char *at, uint32_t value)
{
    at[0] = char(value >> 24);
    at[1] = char(value >> 16);
    at[2] = char(value >> 8);
    at[3] = char(value);
}

// Does not check the space: callers must have passed fits() first.
void appendUint32(SvOscBuffer *buffer, uint32_t value)
{
    putUint32(buffer->writePos, value);
    buffer->writePos += 4;
}

// Copies the text with its NUL and pads with NULs to its padded length; the
// caller has checked the space.
void appendPadded(SvOscBuffer *buffer, const char *text, size_t length)
{
    // At least one NUL is always added: "abc" becomes 4 bytes with one NUL, "abcd" becomes 8 with
    // four.
    const auto padded = size_t(oscPaddedLength(int64_t(length)));
    std::memcpy(buffer->writePos, text, length);
    std::memset(buffer->writePos + length, 0, padded - length);
    buffer->writePos += padded;
}

// Takes 64 bits so that a long text or a large count is compared before any narrowing.
bool fits(const SvOscBuffer *buffer, int64_t bytes)
{
    return bytes <= int64_t(oscBufferFreeSpace(buffer));
}

// The size field counts from the byte after itself to the current end.
void fillSize(SvOscBuffer *buffer, char *slot)
{
    // With the slot at offset 16 and writePos at 32, the size is 32 - 20 = 12.
    putUint32(slot, uint32_t(buffer->writePos - (slot + 4)));
}

// Resting on the tag string's NUL means that every announced argument was written.
int checkEndOfTags(const SvOscBuffer *buffer)
{
    if (buffer->typeTagPos == nullptr || *buffer->typeTagPos == '\0')
        return 0;
    return fail(9, "According to the type tag I expected more arguments.");
}

// Moves on only when the tag matches; a mismatch leaves the position unchanged.
int checkTypeTag(SvOscBuffer *buffer, char kind)
{
    if (buffer->typeTagPos == nullptr)
        return 0;
    if (*buffer->typeTagPos == kind) {
        ++buffer->typeTagPos;
        return 0;
    }
    if (*buffer->typeTagPos == '\0')
        return fail(9, "According to the type tag I didn't expect any more arguments.");
    return fail(9, "According to the type tag I expected an argument of a different type.");
}

} // namespace

int64_t oscPaddedLength(int64_t length)
{
    // Adding 1 makes room for the NUL and 3 rounds up: 0 gives 4, 3 gives 4, 4 gives 8.
    return (length + 1 + 3) & ~int64_t(3);
}

void oscBufferInit(SvOscBuffer *buffer, int32_t size, char *storage)
{
    buffer->start = storage;
    buffer->size = size;
    oscBufferReset(buffer);
}

void oscBufferReset(SvOscBuffer *buffer)
{
    buffer->writePos = buffer->start;
    buffer->state = EmptyBuffer;
    buffer->bundleDepth = 0;
    buffer->outermostTimeTag = nullptr;
    // The outermost bundle has no size field and deeper slots are set on opening, so old values in
    // the others are never read. messageSizeSlot is likewise set before the state that uses it.
    buffer->bundleSizeSlots[0] = nullptr;
    buffer->typeTagPos = nullptr;
    buffer->expectFirstUntyped = 0;
}

char *oscBufferPacket(const SvOscBuffer *buffer)
{
    return buffer->start;
}

int32_t oscBufferPacketSize(const SvOscBuffer *buffer)
{
    return int32_t(buffer->writePos - buffer->start);
}

int32_t oscBufferFreeSpace(const SvOscBuffer *buffer)
{
    return buffer->size - oscBufferPacketSize(buffer);
}

bool oscBufferIsEmpty(const SvOscBuffer *buffer)
{
    return buffer->writePos == buffer->start;
}

bool oscBufferIsDone(const SvOscBuffer *buffer)
{
    // A lone message counts as done from its address on, since nothing marks its last argument.
    return buffer->state == SingleMessageBuffer || buffer->state == DoneBuffer;
}

int oscBufferWriteAddressAndTypes(SvOscBuffer *buffer, const char *address, const char *types)
{
    // Tested ahead of the state checks in oscBufferWriteAddress, so missing arguments give 9 here
    // even where that call would give 7.
    if (int error = checkEndOfTags(buffer))
        return error;
    if (int error = oscBufferWriteAddress(buffer, address))
        return error;

    // The address is already in the packet here and stays there if the tags do not fit.
    const size_t length = std::strlen(types);
    if (!fits(buffer, oscPaddedLength(int64_t(length))))
        return overflow();
    // Points at the first tag after the ','; for a text without one it still
    // lands inside the padded copy, on a NUL at worst.
    buffer->typeTagPos = buffer->writePos + 1;
    appendPadded(buffer, types, length);
    buffer->expectFirstUntyped = 0;
    return 0;
}

int oscBufferWriteAddress(SvOscBuffer *buffer, const char *address)
{
    if (buffer->state == SingleMessageBuffer)
        return fail(7, "This packet is not a bundle, so you can't write another address");
    if (buffer->state == DoneBuffer)
        return fail(8, "This packet is finished; can't write another address");
    if (int error = checkEndOfTags(buffer))
        return error;

    const size_t length = std::strlen(address);
    if (buffer->state == EmptyBuffer) {
        if (!fits(buffer, oscPaddedLength(int64_t(length))))
            return overflow();
        buffer->state = SingleMessageBuffer;
    } else {
        // The extra 4 bytes are the size field, which a lone message does not have.
        if (!fits(buffer, oscPaddedLength(int64_t(length)) + 4))
            return overflow();
        // A new address is what ends the previous message, so its size is known only now, before
        // writePos moves on.
        if (buffer->state == MessageInBundleBuffer)
            fillSize(buffer, buffer->messageSizeSlot);
        buffer->messageSizeSlot = buffer->writePos;
        appendUint32(buffer, OpenMessageSize);
        buffer->state = MessageInBundleBuffer;
    }
    appendPadded(buffer, address, length);
    buffer->typeTagPos = nullptr;
    buffer->expectFirstUntyped = 1;
    return 0;
}

int oscBufferWriteInt(SvOscBuffer *buffer, int32_t value)
{
    // Space comes before the tag, so an argument that does not fit does not use up its tag.
    if (!fits(buffer, 4))
        return overflow();
    if (int error = checkTypeTag(buffer, 'i'))
        return error;
    appendUint32(buffer, uint32_t(value));
    buffer->expectFirstUntyped = 0;
    return 0;
}

int oscBufferWriteFloat(SvOscBuffer *buffer, float value)
{
    if (!fits(buffer, 4))
        return overflow();
    if (int error = checkTypeTag(buffer, 'f'))
        return error;
    appendUint32(buffer, std::bit_cast<uint32_t>(value));
    buffer->expectFirstUntyped = 0;
    return 0;
}

int oscBufferWriteFloats(SvOscBuffer *buffer, int count, const float *values)
{
    if (!fits(buffer, int64_t(count) * 4))
        return overflow();
    // Space is checked for all values at once but tags one by one: three values against ",ffi"
    // write two floats, then return 9.
    for (int i = 0; i < count; ++i) {
        if (int error = checkTypeTag(buffer, 'f'))
            return error;
        appendUint32(buffer, std::bit_cast<uint32_t>(values[i]));
    }
    buffer->expectFirstUntyped = 0;
    return 0;
}

int oscBufferWriteString(SvOscBuffer *buffer, const char *text)
{
    if (int error = checkTypeTag(buffer, 's'))
        return error;

    const size_t length = std::strlen(text);
    // The first argument of an untyped message must not look like a
    // type-tag string, so a leading ',' is doubled.
    if (buffer->expectFirstUntyped && text[0] == ',') {
        // The second ',' costs at most 4 bytes more: ",ab" grows from 4 to 8, while ",a" still
        // takes 4.
        if (!fits(buffer, oscPaddedLength(int64_t(length)) + 4))
            return overflow();
        *buffer->writePos = ',';
        const auto padded = size_t(oscPaddedLength(int64_t(length) + 1));
        std::memcpy(buffer->writePos + 1, text, length);
        std::memset(buffer->writePos + 1 + length, 0, padded - 1 - length);
        buffer->writePos += padded;
    } else {
        if (!fits(buffer, oscPaddedLength(int64_t(length))))
            return overflow();
        appendPadded(buffer, text, length);
    }
    buffer->expectFirstUntyped = 0;
    return 0;
}

int oscBufferOpenBundle(SvOscBuffer *buffer, SvOscTimeTag timeTag)
{
    if (buffer->state == SingleMessageBuffer)
        return fail(3, "Can't open a bundle in a one-message packet");
    if (buffer->state == DoneBuffer)
        return fail(4, "This packet is finished; can't open a new bundle");
    // Depth stops at 31, which keeps the index bundleDepth + 1 below inside the 32 slots.
    if (buffer->bundleDepth >= MAX_BUNDLE_NESTING - 1)
        return fail(2, "Bundles nested too deeply; change MAX_BUNDLE_NESTING in OpenSoundControl");
    if (int error = checkEndOfTags(buffer))
        return error;

    // If the header then does not fit, the message stays open and its size is filled again later.
    if (buffer->state == MessageInBundleBuffer)
        fillSize(buffer, buffer->messageSizeSlot);
    if (buffer->state != EmptyBuffer) {
        if (!fits(buffer, BundleHeaderSize + 4))
            return overflow();
        buffer->bundleSizeSlots[buffer->bundleDepth + 1] = buffer->writePos;
        appendUint32(buffer, OpenBundleSize);
    } else if (!fits(buffer, BundleHeaderSize)) {
        return overflow();
    }

    std::memcpy(buffer->writePos, "#bundle", 8);
    buffer->writePos += 8;
    // Only the outermost bundle still sees EmptyBuffer here, so state must not change before this
    // test.
    if (buffer->state == EmptyBuffer)
        buffer->outermostTimeTag = buffer->writePos;
    appendUint32(buffer, timeTag.seconds);
    appendUint32(buffer, timeTag.fraction);

    ++buffer->bundleDepth;
    buffer->state = InBundleBuffer;
    buffer->typeTagPos = nullptr;
    buffer->expectFirstUntyped = 0;
    return 0;
}

int oscBufferCloseBundle(SvOscBuffer *buffer)
{
    if (buffer->bundleDepth == 0)
        return fail(5, "Can't close bundle; no bundle is open!");
    if (int error = checkEndOfTags(buffer))
        return error;

    if (buffer->state == MessageInBundleBuffer)
        fillSize(buffer, buffer->messageSizeSlot);
    // The outermost bundle ends the packet; an inner one gets its size, header included, and its
    // parent can take more elements.
    if (buffer->bundleDepth == 1) {
        buffer->state = DoneBuffer;
    } else {
        fillSize(buffer, buffer->bundleSizeSlots[buffer->bundleDepth]);
        buffer->state = InBundleBuffer;
    }
    --buffer->bundleDepth;
    buffer->typeTagPos = nullptr;
    buffer->expectFirstUntyped = 0;
    return 0;
}

int oscBufferCloseAllBundles(SvOscBuffer *buffer)
{
    if (buffer->bundleDepth == 0)
        return fail(6, "Can't close all bundles; no bundle is open!");
    if (int error = checkEndOfTags(buffer))
        return error;
    // The results can be ignored: depth is above 0, and the tags were checked before the loop.
    while (buffer->bundleDepth > 0)
        oscBufferCloseBundle(buffer);
    return 0;
}

int oscBufferSetOutermostTimeTag(SvOscBuffer *buffer, SvOscTimeTag timeTag)
{
    // Null until a bundle is opened, so a lone message fails here. Afterwards the tag can be
    // rewritten in place, even once the packet is done.
    if (buffer->outermostTimeTag == nullptr)
        return fail(1, "No outermost timestamp to change.");
    putUint32(buffer->outermostTimeTag, timeTag.seconds);
    putUint32(buffer->outermostTimeTag + 4, timeTag.fraction);
    return 0;
}

SvOscTimeTag oscTimeTagImmediately()
{
    // The OSC value for "immediately": 63 zero bits, then a one.
    return {0, 1};
}

SvOscTimeTag oscTimeTagBiggest()
{
    return {0xFFFFFFFFu, 0xFFFFFFFFu};
}

int32_t oscTimeTagCompare(SvOscTimeTag a, SvOscTimeTag b)
{
    // Fractions count only when the seconds are equal: {5, 9} against {5, 2} gives 7, the
    // difference itself rather than just a sign.
    if (a.seconds != b.seconds)
        return int32_t(a.seconds - b.seconds);
    return int32_t(a.fraction - b.fraction);
}
