/*
 * Calls reaching the recorder go through one private function, which counts them, notes non-finite
 * floats and, unless text is turned off, appends one line per call in arrival order. The message
 * and bundle builders return byte arrays that own their contents, so a bundle can take messages or
 * other bundles as elements. Such a datagram can be placed against the guard page, where it stays
 * until the next placement. The watchdog runs a thread of its own and shares just a tick counter
 * and a mutex-protected stop flag with the code it watches.
 */
#pragma once

// Shared by the OSC input tests and benchmarks: a target that records every
// call, datagram builders over our packet writer, a buffer that ends flush
// against an inaccessible page, and a watchdog.

#include "SvOscBuffer.h"
#include "SvOscTarget.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <variant>

// Each call as "method(arg,arg,...)": ints in decimal, floats with 9
// significant digits, strings read as Latin-1 and quoted.
class SvRecordingTarget : public SvOscTarget
{
public:
    // In arrival order. Nothing here empties the list, so a target reused for a second datagram
    // still holds the calls of the first.
    QStringList calls;
    // Set when a call carried a float that is not finite.
    bool nonFinite = false;
    // Goes up for every call, with or without text, so a benchmark can check that its calls
    // arrived.
    int64_t count = 0;
    // A counting target records no text (for benchmarks).
    bool recordText = true;

    // In the overrides, the parameter's static type picks the alternative of Value, and with it
    // the text form. A float 2 and an int 2 both print as "2", so a test that must tell them apart
    // needs a fractional value.
    void togglePlayback() override { rec("togglePlayback", {}); }
    void stopPlayback() override { rec("stopPlayback", {}); }
    void resetPlayback() override { rec("resetPlayback", {}); }
    void oscInfo() override { rec("oscInfo", {}); }
    void oscTempo(float v) override { rec("oscTempo", {v}); }
    void oscMoveCursors(int32_t v) override { rec("oscMoveCursors", {v}); }
    void oscBroadcast(int32_t v) override { rec("oscBroadcast", {v}); }
    void oscOSCout(int32_t v) override { rec("oscOSCout", {v}); }
    void oscShow(int32_t k, int32_t v) override { rec("oscShow", {k, v}); }
    void oscNewTrigger(float x, float y, float z, int32_t c, int32_t g, int32_t v, int32_t r,
                       int32_t gr, int32_t b) override
    {
        rec("oscNewTrigger", {x, y, z, c, g, v, r, gr, b});
    }
    void oscNewCircle(float x, float y, float z, float rad, int32_t c, int32_t g, int32_t r,
                      int32_t gr, int32_t b) override
    {
        rec("oscNewCircle", {x, y, z, rad, c, g, r, gr, b});
    }
    void oscNewLine(float x1, float y1, float z1, float x2, float y2, float z2, int32_t c,
                    int32_t g, int32_t r, int32_t gr, int32_t b) override
    {
        rec("oscNewLine", {x1, y1, z1, x2, y2, z2, c, g, r, gr, b});
    }
    void oscCursorNew(int32_t t, int32_t c, int32_t g, float s, float w, int32_t f, int32_t m,
                      int32_t r, int32_t gr, int32_t b) override
    {
        rec("oscCursorNew", {t, c, g, s, w, f, m, r, gr, b});
    }
    void oscCurveBegin(float x, float y, float z, int32_t c, int32_t g, int32_t r, int32_t gr,
                       int32_t b) override
    {
        rec("oscCurveBegin", {x, y, z, c, g, r, gr, b});
    }
    void oscCurveAddPoint(float x, float y) override { rec("oscCurveAddPoint", {x, y}); }
    void oscCurveEnd() override { rec("oscCurveEnd", {}); }
    void oscCurvePointNew(int32_t id, float x, float y) override
    {
        rec("oscCurvePointNew", {id, x, y});
    }
    void oscCurvePointChange(int32_t id, int32_t n, float x, float y) override
    {
        rec("oscCurvePointChange", {id, n, x, y});
    }
    void oscCurvePointDelete(int32_t id, int32_t n) override
    {
        rec("oscCurvePointDelete", {id, n});
    }
    void oscDelete(int32_t k, int32_t id) override { rec("oscDelete", {k, id}); }
    void oscCurveMin(int32_t id, float v) override { rec("oscCurveMin", {id, v}); }
    void oscCurveMax(int32_t id, float v) override { rec("oscCurveMax", {id, v}); }
    void oscCurveAngle(int32_t id, float v) override { rec("oscCurveAngle", {id, v}); }
    void oscCurveScale(int32_t id, float v) override { rec("oscCurveScale", {id, v}); }
    void oscCurveStyle(int32_t id, int32_t v) override { rec("oscCurveStyle", {id, v}); }
    void oscTrajectRadius(int32_t id, float v) override { rec("oscTrajectRadius", {id, v}); }
    void oscTrajectLength(int32_t id, float v) override { rec("oscTrajectLength", {id, v}); }
    void oscLinePoint(int32_t id, int32_t e, float x, float y, float z) override
    {
        rec("oscLinePoint", {id, e, x, y, z});
    }
    void oscCursorOffset(int32_t id, float v) override { rec("oscCursorOffset", {id, v}); }
    void oscCursorSpeed(int32_t id, float v) override { rec("oscCursorSpeed", {id, v}); }
    void oscCursorWidth(int32_t id, float v) override { rec("oscCursorWidth", {id, v}); }
    void oscCursorForward(int32_t id, int32_t v) override { rec("oscCursorForward", {id, v}); }
    void oscCursorMode(int32_t id, int32_t v) override { rec("oscCursorMode", {id, v}); }
    void oscTriggerValue(int32_t id, int32_t v) override { rec("oscTriggerValue", {id, v}); }
    void oscPos(int32_t k, int32_t id, float x, float y, float z) override
    {
        rec("oscPos", {k, id, x, y, z});
    }
    void oscColor(int32_t k, int32_t id, int32_t r, int32_t g, int32_t b) override
    {
        rec("oscColor", {k, id, r, g, b});
    }
    void oscLayer(int32_t k, int32_t id, int32_t v) override { rec("oscLayer", {k, id, v}); }
    // The pointer is read before rec() returns and its text copied into calls, so the string need
    // not outlive this call.
    void oscName(int32_t k, int32_t id, const char *s) override { rec("oscName", {k, id, s}); }
    void oscCID(int32_t k, int32_t id, int32_t v) override { rec("oscCID", {k, id, v}); }
    void oscGID(int32_t k, int32_t id, int32_t v) override { rec("oscGID", {k, id, v}); }
    void oscAct(int32_t k, int32_t id, int32_t v) override { rec("oscAct", {k, id, v}); }
    void oscHost(int32_t k, int32_t id, const char *s) override { rec("oscHost", {k, id, s}); }
    void oscPort(int32_t k, int32_t id, int32_t v) override { rec("oscPort", {k, id, v}); }

private:
    using Value = std::variant<int32_t, float, const char *>;

    void rec(const char *method, std::initializer_list<Value> args)
    {
        // Counting and the finite check come before the early return, so count and nonFinite stay
        // valid when recordText is off.
        ++count;
        for (const Value &v : args)
            if (const float *f = std::get_if<float>(&v); f && !std::isfinite(*f))
                nonFinite = true;
        if (!recordText)
            return;
        QStringList texts;
        // Nine significant digits are enough to tell any two different floats apart: 0.29f prints
        // as 0.289999992, while 1.5f stays 1.5 because 'g' drops trailing zeros.
        for (const Value &v : args) {
            if (const int32_t *i = std::get_if<int32_t>(&v))
                texts << QString::number(*i);
            else if (const float *f = std::get_if<float>(&v))
                texts << QString::number(*f, 'g', 9);
            else
                texts << QLatin1Char('"') + QString::fromLatin1(std::get<const char *>(v))
                             + QLatin1Char('"');
        }
        // Both places are filled by one arg() call. With two chained calls, a "%1" or "%2" inside
        // a recorded string could be taken for a place marker.
        calls << QStringLiteral("%1(%2)").arg(QLatin1String(method), texts.join(QLatin1Char(',')));
    }
};

// One OSC argument for the builders.
using SvOscArg = std::variant<int32_t, float, QByteArray>;

namespace SvOscTest {

// A message from our packet writer. types with its leading ',' (checked
// against the arguments), or null for a message without a type-tag string.
inline QByteArray message(const char *address, const char *types,
                          std::initializer_list<SvOscArg> args = {})
{
    // One buffer serves every call, so messages must be built by one thread at a time. Several
    // calls within one expression are fine, because each result is copied out before the next call
    // starts.
    static char storage[4096];
    SvOscBuffer buffer;
    oscBufferInit(&buffer, int32_t(sizeof storage), storage);
    if (types)
        oscBufferWriteAddressAndTypes(&buffer, address, types);
    else
        oscBufferWriteAddress(&buffer, address);
    // The alternative held by each argument decides which writer runs, so 1 and 1.0f produce
    // different data. The order has to follow the tags in types.
    for (const SvOscArg &arg : args) {
        if (const int32_t *i = std::get_if<int32_t>(&arg))
            oscBufferWriteInt(&buffer, *i);
        else if (const float *f = std::get_if<float>(&arg))
            oscBufferWriteFloat(&buffer, *f);
        else
            oscBufferWriteString(&buffer, std::get<QByteArray>(arg).constData());
    }
    // The size is passed explicitly because a packet contains zero bytes, at which a plain
    // C-string copy would stop.
    return QByteArray(oscBufferPacket(&buffer), oscBufferPacketSize(&buffer));
}

// Shifting instead of copying memory gives the same bytes on every host: 3 becomes 00 00 00 03.
inline QByteArray bigEndian(uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// "#bundle\0", the time tag, then each element after its size.
inline QByteArray bundle(const QList<QByteArray> &elements, uint64_t timeTag = 1)
{
    // Length 8 takes in the literal's own terminating zero, which is the eighth byte of the bundle
    // header. The default time tag 1 is OSC's value for "immediately".
    QByteArray out("#bundle", 8);
    out += bigEndian(uint32_t(timeTag >> 32));
    out += bigEndian(uint32_t(timeTag));
    // Sizes count the element alone, not the four size bytes. A 20-byte message thus gives a
    // bundle of 8 + 8 + 4 + 20 = 40 bytes.
    for (const QByteArray &e : elements)
        out += bigEndian(uint32_t(e.size())) + e;
    return out;
}

} // namespace SvOscTest

// Holds bytes so that they end exactly where an inaccessible page begins:
// a read one byte past the end faults, also where ASan does not look (the
// system's oscpack is not instrumented).
class SvGuardedBuffer
{
public:
    explicit SvGuardedBuffer(std::size_t capacity)
    {
        m_page = std::size_t(::sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages, then adds one for the guard. With 4096-byte pages, a capacity
        // of 5000 gives two data pages and a 12288-byte mapping; a capacity of 0 leaves the guard
        // page alone.
        m_dataPages = (capacity + m_page - 1) / m_page;
        m_size = (m_dataPages + 1) * m_page;
        void *p = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            std::abort();
        m_base = static_cast<char *>(p);
        ::mprotect(m_base + m_dataPages * m_page, m_page, PROT_NONE);
    }
    // Unmaps data and guard pages together, so pointers returned by place() end with this object.
    ~SvGuardedBuffer() { ::munmap(m_base, m_size); }
    // A copy would hold the same mapping and unmap it a second time.
    SvGuardedBuffer(const SvGuardedBuffer &) = delete;
    SvGuardedBuffer &operator=(const SvGuardedBuffer &) = delete;

    // Copies bytes flush against the guard page and returns where they start.
    const char *place(const char *data, std::size_t size)
    {
        // The limit is the rounded-up size, so slightly more than the requested capacity is
        // accepted.
        if (size > m_dataPages * m_page)
            std::abort();
        // The end is fixed and the start moves: 100 bytes in two 4096-byte pages start at offset
        // 8092. Each placement overwrites the tail of the previous one, so use one before placing
        // the next.
        char *start = m_base + m_dataPages * m_page - size;
        // An empty array may come with a null pointer, which memcpy must not receive even for zero
        // bytes. The result then points at the guard page itself and must not be read.
        if (size)
            std::memcpy(start, data, size);
        return start;
    }
    const char *place(const QByteArray &bytes)
    {
        return place(bytes.constData(), std::size_t(bytes.size()));
    }

private:
    char *m_base = nullptr;
    std::size_t m_page = 0;
    std::size_t m_dataPages = 0;
    std::size_t m_size = 0;
};

// Ends the process when the work it guards makes no progress: each tick()
// restarts the period. A hang fails within the period instead of stalling the
// suite.
class SvWatchdog
{
public:
    explicit SvWatchdog(std::chrono::milliseconds period)
        : m_period(period)
        , m_thread([this] { run(); })
    {
    }
    ~SvWatchdog()
    {
        {
            // Setting the flag under the mutex keeps it from slipping in between run()'s test of
            // the flag and its going to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        // The thread uses the other members, so it has to end before they are destroyed.
        m_thread.join();
    }
    SvWatchdog(const SvWatchdog &) = delete;
    SvWatchdog &operator=(const SvWatchdog &) = delete;

    // Relaxed order is enough: the thread compares the number and reads no other data on the
    // strength of it.
    void tick() { m_ticks.fetch_add(1, std::memory_order_relaxed); }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        uint64_t seen = m_ticks.load(std::memory_order_relaxed);
        // False comes back just when the period has run out with m_done unset; spurious wake-ups
        // go back to waiting. The mutex is free during the wait, which lets the destructor in.
        while (!m_wake.wait_for(lock, m_period, [this] { return m_done; })) {
            const uint64_t now = m_ticks.load(std::memory_order_relaxed);
            // Ticks are sampled once per period and do not wake the thread. With 1000 ms, a last
            // tick at 10 ms is noticed at 1000 and the process ends at 2000.
            if (now == seen) {
                std::fprintf(stderr, "watchdog: no progress within %lld ms\n",
                             static_cast<long long>(m_period.count()));
                std::fflush(stderr);
                // Leaves without running destructors or exit handlers, which might wait for the
                // hung work. Stream buffers need not be flushed on this path, hence the explicit
                // flush before it.
                std::_Exit(3);
            }
            seen = now;
        }
    }

    std::chrono::milliseconds m_period;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<uint64_t> m_ticks{0};
    // Declared last because members are initialised in declaration order: run() may start at once
    // and needs the mutex, the condition and the counter ready.
    std::thread m_thread;
};
