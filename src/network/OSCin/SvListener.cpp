#include "SvListener.h"

SvListener::SvListener(SvOscTarget &target)
    : m_target(target)
{
}

void SvListener::receiveDatagram(const char *data, std::size_t size)
{
    if (data == nullptr)
        return;
    ++m_datagramsReceived;
    m_bytesReceived += int64_t(size);
}
