#pragma once

#include <cstdint>

// OSC 1.0 packet writer: plain functions that lay a packet out in storage the
// caller owns. Numbers go out big-endian, texts NUL-padded to a multiple of
// 4 bytes. Nothing is allocated and nothing is thread-aware: one buffer is
// written by one thread at a time.
//
// Every writing function returns 0 or an error code from 1 to 9 and then also
// points oscLastError at a fixed text. The writer stops at the first error;
// what was written before it stays in the storage and counts in the packet
// size, so a caller that sends after an error sends exactly that much.

inline constexpr int MAX_BUNDLE_NESTING = 32;

enum SvOscBufferState : int32_t {
    EmptyBuffer = 0,
    SingleMessageBuffer = 1,
    InBundleBuffer = 2,
    MessageInBundleBuffer = 3,
    DoneBuffer = 4,
};

struct SvOscTimeTag {
    uint32_t seconds = 0;
    uint32_t fraction = 0;
};

// The size slots are byte positions inside the storage: sizes are written
// into them byte by byte, as the storage has no alignment of its own.
struct SvOscBuffer {
    char *start = nullptr;
    int32_t size = 0;
    char *writePos = nullptr;
    int32_t state = EmptyBuffer;
    char *messageSizeSlot = nullptr;
    char *bundleSizeSlots[MAX_BUNDLE_NESTING] = {};
    int32_t bundleDepth = 0;
    char *outermostTimeTag = nullptr;
    // Next type tag the next argument must match; null while the current
    // message is not checked against a type-tag string.
    char *typeTagPos = nullptr;
    int32_t expectFirstUntyped = 0;
};

// Text of the most recent error on this thread; never cleared, never set on
// success. Per thread, since the playback thread and the GUI thread each
// write packets of their own.
extern thread_local const char *oscLastError;

// Bytes a text takes on the wire: its length plus the NUL, rounded up to 4.
int64_t oscPaddedLength(int64_t length);

void oscBufferInit(SvOscBuffer *buffer, int32_t size, char *storage);
// Starts a new packet at the beginning of the storage; the storage is not cleared.
void oscBufferReset(SvOscBuffer *buffer);

char *oscBufferPacket(const SvOscBuffer *buffer);
int32_t oscBufferPacketSize(const SvOscBuffer *buffer);
int32_t oscBufferFreeSpace(const SvOscBuffer *buffer);
bool oscBufferIsEmpty(const SvOscBuffer *buffer);
bool oscBufferIsDone(const SvOscBuffer *buffer);

// types must begin with ','; the following arguments are checked against it.
int oscBufferWriteAddressAndTypes(SvOscBuffer *buffer, const char *address, const char *types);
// An address without a type-tag string: its arguments are not checked.
int oscBufferWriteAddress(SvOscBuffer *buffer, const char *address);

int oscBufferWriteInt(SvOscBuffer *buffer, int32_t value);
int oscBufferWriteFloat(SvOscBuffer *buffer, float value);
int oscBufferWriteFloats(SvOscBuffer *buffer, int count, const float *values);
int oscBufferWriteString(SvOscBuffer *buffer, const char *text);

int oscBufferOpenBundle(SvOscBuffer *buffer, SvOscTimeTag timeTag);
int oscBufferCloseBundle(SvOscBuffer *buffer);
int oscBufferCloseAllBundles(SvOscBuffer *buffer);
int oscBufferSetOutermostTimeTag(SvOscBuffer *buffer, SvOscTimeTag timeTag);

SvOscTimeTag oscTimeTagImmediately();
SvOscTimeTag oscTimeTagBiggest();
int32_t oscTimeTagCompare(SvOscTimeTag a, SvOscTimeTag b);
