/*
 * Takes raw OSC datagrams, unpacks bundles element by element and hands each message to the table
 * entry for its address, which calls the target. Structural errors end the datagram in
 * receiveDatagram, while an error in one message's arguments is caught in ProcessMessage and costs
 * that message alone.
 */
#include "SvListener.h"

#include "SvConsole.h"
#include "SvOscAddressTable.h"
#include "SvOscChecks.h"

#include <ip/IpEndpointName.h>
#include <osc/OscReceivedElements.h>

#include <cstring>

namespace {

const char *const parseErrorLine = "OSC Message Received but not interpreted (ERROR While Parsing) !!!";

} // namespace

SvListener::SvListener(SvOscTarget &target)
    : m_target(target)
{
}

SvListener::~SvListener() = default;

void SvListener::receiveDatagram(const char *data, std::size_t size)
{
    if (data == nullptr)
        return;
    // Counted before parsing, so malformed datagrams are included in both totals; a null pointer
    // is not.
    ++m_datagramsReceived;
    m_bytesReceived += int64_t(size);
    try {
        processElement(data, size, IpEndpointName());
    } catch (const osc::Exception &) {
        // Malformed: dropped silently, the next datagram runs.
    }
}

// One packet or bundle element: a bundle when it is not empty and begins
// with '#', else a message. Checked before oscpack wraps it.
void SvListener::processElement(const char *data, std::size_t size, const IpEndpointName &endpoint)
{
    const osc::ReceivedPacket packet(data, size);
    if (packet.IsBundle()) {
        SvOscChecks::checkBundle(data, size);
        ProcessBundle(osc::ReceivedBundle(packet), endpoint);
    } else {
        SvOscChecks::checkMessageBlobs(data, size);
        ProcessMessage(osc::ReceivedMessage(packet), endpoint);
    }
}

void SvListener::ProcessBundle(const osc::ReceivedBundle &bundle,
                               const IpEndpointName &remoteEndpoint)
{
    // Going back through processElement lets bundles nest and has every level checked before it is
    // read.
    for (auto element = bundle.ElementsBegin(); element != bundle.ElementsEnd(); ++element)
        processElement(element->Contents(), std::size_t(element->Size()), remoteEndpoint);
}

void SvListener::ProcessMessage(const osc::ReceivedMessage &message, const IpEndpointName &)
{
    const SvOscEntry *entry = SvOscAddressTable::find(message.AddressPattern());
    // An unknown address is ignored without a console line.
    if (entry == nullptr)
        return;
    try {
        // The tags must match exactly: "if" does not accept "ii". A message without tags is
        // compared as an empty string.
        if (entry->types != nullptr) {
            const char *tags = message.TypeTags();
            if (std::strcmp(tags == nullptr ? "" : tags, entry->types) != 0)
                throw osc::WrongArgumentTypeException();
        }
        osc::ReceivedMessageArgumentStream args = message.ArgumentStream();
        entry->call(m_target, entry->kind, args);
    } catch (const osc::Exception &) {
        // Caught here and not further out, so the later elements of the same bundle still run.
        SvConsole::line(QString::fromLatin1(parseErrorLine));
    }
}
