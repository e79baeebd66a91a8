#pragma once

#include <osc/OscPacketListener.h>

#include <cstddef>
#include <cstdint>

class SvOscTarget;

// The OSC command listener of one score view: walks each datagram's bundles
// in order, ignoring time tags, and dispatches every "/sorvan/ctrl/" message
// to its target. It reaches the view only through SvOscTarget, so this
// library never depends on the view. GUI thread only.
class SvListener : public osc::OscPacketListener
{
public:
    // target must outlive the listener.
    explicit SvListener(SvOscTarget &target);
    ~SvListener() override;

    SvListener(const SvListener &) = delete;
    SvListener &operator=(const SvListener &) = delete;

    // One datagram's bytes, a bundle or a single message. Every check and
    // every osc::Exception stay inside: a malformed datagram ends where it is
    // found, what already ran keeps its effect, and the call returns.
    void receiveDatagram(const char *data, std::size_t size);

    SvOscTarget &target() const { return m_target; }
    int64_t datagramsReceived() const { return m_datagramsReceived; }
    int64_t bytesReceived() const { return m_bytesReceived; }

protected:
    void ProcessBundle(const osc::ReceivedBundle &bundle,
                       const IpEndpointName &remoteEndpoint) override;
    // The dispatcher.
    void ProcessMessage(const osc::ReceivedMessage &message,
                        const IpEndpointName &remoteEndpoint) override;

private:
    void processElement(const char *data, std::size_t size, const IpEndpointName &endpoint);

    SvOscTarget &m_target;
    int64_t m_datagramsReceived = 0;
    int64_t m_bytesReceived = 0;
};
