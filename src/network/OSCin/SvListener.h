#pragma once

#include <cstddef>
#include <cstdint>

class SvOscTarget;

// The OSC command listener of one score view. For now it only counts what it
// is handed; the parsing and the dispatch of "/sorvan/ctrl/" commands come
// with the remote control. GUI thread only.
class SvListener
{
public:
    // target must outlive the listener.
    explicit SvListener(SvOscTarget &target);

    SvListener(const SvListener &) = delete;
    SvListener &operator=(const SvListener &) = delete;

    // One datagram's bytes, a bundle or a single message.
    void receiveDatagram(const char *data, std::size_t size);

    SvOscTarget &target() const { return m_target; }
    int64_t datagramsReceived() const { return m_datagramsReceived; }
    int64_t bytesReceived() const { return m_bytesReceived; }

private:
    SvOscTarget &m_target;
    int64_t m_datagramsReceived = 0;
    int64_t m_bytesReceived = 0;
};
