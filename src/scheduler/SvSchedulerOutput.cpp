// The OSC messages of playback and the configuration series. Each message is
// one datagram through a socket made for it (for the final pair and for the
// series, one for the group) and deleted on the thread that made it.

#include "SvScheduler.h"

#include "SvConsole.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvNetwork.h"
#include "SvNumbers.h"
#include "SvOscText.h"
#include "SvScore.h"
#include "SvScoreHost.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <algorithm>

namespace {

// Writes OSC messages into a byte buffer and hands each to a socket as one packet. Trigger and
// curve messages collected during a step go to the host and port each one carries; the start and
// stop messages are broadcast on the run's port; the configuration series describes the score
// object by object. Playback messages share m_oscBuffer, which has to be empty when the next one
// begins, while the configuration series fills a buffer on its own stack. m_messagesSent links the
// two halves of playback: trigger and curve sends raise it, and the final pair reports it.
constexpr auto relaxed = std::memory_order_relaxed;

// The IPv4 limited broadcast address: it reaches hosts on the local network, and routers do not
// forward it.
const QString broadcastHost = QStringLiteral("255.255.255.255");

// Sends what the buffer holds, then empties it, so that a caller can write the next message at
// once. Without the reset, the next address would land behind the old arguments.
void send(SvNetwork &sender, SvOscBuffer &buffer)
{
    sender.send(oscBufferPacket(&buffer), oscBufferPacketSize(&buffer), false);
    oscBufferReset(&buffer);
}

// The first n IDs of a kind, n being the count the settings hold, never
// more than the table has.
QList<int32_t> firstIDs(const QList<int32_t> &ids, int32_t count)
{
    // A negative count gives an empty list; a count of 5 over 3 IDs gives all 3.
    return ids.mid(0, std::clamp<qsizetype>(count, 0, ids.size()));
}

} // namespace

// Triggers go out before curves, each group in its queued order. The argument choice comes from
// messages, copied under the mutex together with the queues, so a change made since then does not
// affect this step.
void SvScheduler::flushMessages(const SvStepMessages &messages)
{
    for (const SvTriggerMessage &message : messages.triggers)
        sendTriggerMessage(message, messages.triggersArgs);
    for (const SvCurveMessage &message : messages.curves)
        sendCurveMessage(message, messages.curvesArgs);
}

void SvScheduler::sendTriggerMessage(const SvTriggerMessage &message, const SvTriggerArgs &args)
{
    // The order here is the order of the SvTriggerArgs indices: isOn(k) decides whether values[k]
    // is sent.
    const int32_t values[SvTriggerArgs::Count] = {message.cursorGroupID, message.cursorCustomID,
                                                  message.triggerGroupID, message.triggerCustomID,
                                                  message.triggerValue};
    // Room for the comma, one tag per argument and the closing zero, which the initializer
    // supplies by zeroing the rest.
    char types[SvTriggerArgs::Count + 2] = {','};
    int nbTypes = 1;
    for (int k = 0; k < SvTriggerArgs::Count; ++k) {
        if (args.isOn(k))
            types[nbTypes++] = 'i';
    }

    // The tags must match the arguments written below one for one, so both loops ask the same
    // isOn(k). With only 2 and 4 on, the tags are ",ii", followed by the trigger's group ID and
    // value.
    oscBufferWriteAddressAndTypes(&m_oscBuffer, m_triggersOSCBuf.constData(), types);
    for (int k = 0; k < SvTriggerArgs::Count; ++k) {
        if (args.isOn(k))
            oscBufferWriteInt(&m_oscBuffer, values[k]);
    }

    m_triggerSender = std::make_unique<SvNetwork>(message.host, message.port);
    m_triggerSender->send(oscBufferPacket(&m_oscBuffer), oscBufferPacketSize(&m_oscBuffer),
                          m_broadcastMode.load(relaxed));
    // Nothing resets the buffer on entry, so the next trigger or curve message relies on this.
    oscBufferReset(&m_oscBuffer);
    m_triggerSender.reset();
    // Counts messages handed to the socket, whether or not they arrive. Relaxed order is enough,
    // as the number guards no other data.
    m_messagesSent.fetch_add(1, relaxed);
}

void SvScheduler::sendCurveMessage(const SvCurveMessage &message, const SvCurveArgs &args)
{
    const int32_t ints[4] = {message.cursorGroupID, message.cursorCustomID, message.curveGroupID,
                             message.curveCustomID};
    // Arguments 4 and 5, hence floats[k - 4] below; 0 to 3 are the integer IDs.
    const float floats[2] = {message.angleDifference, message.value};
    char types[SvCurveArgs::Count + 2] = {','};
    int nbTypes = 1;
    for (int k = 0; k < SvCurveArgs::Count; ++k) {
        if (args.isOn(k))
            types[nbTypes++] = k < 4 ? 'i' : 'f';
    }

    oscBufferWriteAddressAndTypes(&m_oscBuffer, m_curvesOSCBuf.constData(), types);
    for (int k = 0; k < SvCurveArgs::Count; ++k) {
        if (!args.isOn(k))
            continue;
        // The same split at 4 as in the tags: a receiver decodes each four-byte argument by its
        // tag alone.
        if (k < 4)
            oscBufferWriteInt(&m_oscBuffer, ints[k]);
        else
            oscBufferWriteFloat(&m_oscBuffer, floats[k - 4]);
    }

    m_curveSender = std::make_unique<SvNetwork>(message.host, message.port);
    m_curveSender->send(oscBufferPacket(&m_oscBuffer), oscBufferPacketSize(&m_oscBuffer),
                        m_broadcastMode.load(relaxed));
    oscBufferReset(&m_oscBuffer);
    m_curveSender.reset();
    m_messagesSent.fetch_add(1, relaxed);
}

void SvScheduler::sendInitialMessage()
{
    const int32_t outPort = runSettings().outPort;
    SvConsole::line(QStringLiteral("Sending OSC Initial Message (255.255.255.255:%1) ...")
                        .arg(SvNumbers::formatInt(outPort)));
    m_initialSender = std::make_unique<SvNetwork>(broadcastHost, outPort);
    // Clears anything left in the shared buffer before the first message of a run.
    oscBufferReset(&m_oscBuffer);
    oscBufferWriteAddressAndTypes(&m_oscBuffer, "/sorvan/score/play", ",f");
    oscBufferWriteFloat(&m_oscBuffer, time());
    send(*m_initialSender, m_oscBuffer);
    m_initialSender.reset();
}

// Sends the stop message and then the packet count through one socket, which is released only
// after both.
void SvScheduler::sendFinalMessages()
{
    const int32_t outPort = runSettings().outPort;
    SvConsole::line(QStringLiteral("Sending OSC Final Message (255.255.255.255:%1) ...")
                        .arg(SvNumbers::formatInt(outPort)));
    m_finalSender = std::make_unique<SvNetwork>(broadcastHost, outPort);
    oscBufferReset(&m_oscBuffer);
    oscBufferWriteAddressAndTypes(&m_oscBuffer, "/sorvan/score/stop", ",f");
    oscBufferWriteFloat(&m_oscBuffer, time());
    send(*m_finalSender, m_oscBuffer);
    // No reset is needed here: send() has just emptied the buffer.
    oscBufferWriteAddressAndTypes(&m_oscBuffer, "/sorvan/score/packets", ",i");
    // Trigger and curve messages only: 3 of one and 2 of the other report 5. The start, stop and
    // configuration messages are not counted.
    oscBufferWriteInt(&m_oscBuffer, m_messagesSent.load(relaxed));
    send(*m_finalSender, m_oscBuffer);
    m_finalSender.reset();
}

// Sends dimensions and time, then for cursors, trajects, curves and triggers a count followed by
// one message per object. Without a view or a score it sends nothing.
void SvScheduler::sendConfiguration()
{
    SvScore *score = m_view ? m_view->score() : nullptr;
    if (!score)
        return;
    // A copy, so the counts, address and port stay the same through the whole series.
    const SvEnv env = score->env();
    const QByteArray address = SvOscText::fromString(env.broadcastAddress);
    SvConsole::line(QStringLiteral("Sending OSC Configuration Message (%1:%2) ...")
                        .arg(QString::fromLatin1(env.broadcastAddress.toLatin1()),
                             SvNumbers::formatInt(env.outPort)));

    // Storage of its own: the playback thread may be writing a message into
    // the scheduler's packet at this moment.
    char packet[1000];
    SvOscBuffer buffer;
    // The buffer writes into packet, so both must live until the last send. The longest message, a
    // cursor's, takes 64 bytes: 24 of padded address, 12 of padded tags and 28 of arguments.
    oscBufferInit(&buffer, int32_t(sizeof packet), packet);
    m_configSender = std::make_unique<SvNetwork>(QString::fromLatin1(address), env.outPort);
    SvNetwork &sender = *m_configSender;

    oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/dimensions", ",ii");
    oscBufferWriteInt(&buffer, env.length);
    oscBufferWriteInt(&buffer, env.height);
    send(sender, buffer);

    oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/time", ",f");
    oscBufferWriteFloat(&buffer, time());
    send(sender, buffer);

    oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/cursors", ",i");
    oscBufferWriteInt(&buffer, env.nbCursors);
    send(sender, buffer);
    // Objects are used without a null test, here and in the loops below: each listed ID must still
    // resolve in the score while its loop runs.
    for (int32_t id : firstIDs(score->cursorIDs(), env.nbCursors)) {
        const SvCursor *cursor = score->cursor(id);
        oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/cursor", ",iiiffii");
        oscBufferWriteInt(&buffer, cursor->id());
        oscBufferWriteInt(&buffer, cursor->customID());
        oscBufferWriteInt(&buffer, cursor->groupID());
        oscBufferWriteFloat(&buffer, cursor->speedFactor());
        oscBufferWriteFloat(&buffer, cursor->width());
        // Sent as 1 or 0, to fit the integer tag in sixth place.
        oscBufferWriteInt(&buffer, cursor->isForward() ? 1 : 0);
        oscBufferWriteInt(&buffer, cursor->mode());
        send(sender, buffer);
    }

    oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/trajects", ",i");
    oscBufferWriteInt(&buffer, env.nbTrajects);
    send(sender, buffer);
    for (int32_t id : firstIDs(score->trajectIDs(), env.nbTrajects)) {
        const SvTraject *traject = score->traject(id);
        oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/traject", ",iiif");
        oscBufferWriteInt(&buffer, traject->id());
        oscBufferWriteInt(&buffer, traject->customID());
        oscBufferWriteInt(&buffer, traject->groupID());
        oscBufferWriteFloat(&buffer, traject->length());
        send(sender, buffer);
    }

    oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/curves", ",i");
    oscBufferWriteInt(&buffer, env.nbCurves);
    send(sender, buffer);
    for (int32_t id : firstIDs(score->curveIDs(), env.nbCurves)) {
        const SvCurve *curve = score->curve(id);
        oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/curve", ",iiifff");
        oscBufferWriteInt(&buffer, curve->id());
        oscBufferWriteInt(&buffer, curve->customID());
        oscBufferWriteInt(&buffer, curve->groupID());
        oscBufferWriteFloat(&buffer, curve->realMin());
        oscBufferWriteFloat(&buffer, curve->realMax());
        oscBufferWriteFloat(&buffer, curve->width());
        send(sender, buffer);
    }

    oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/triggers", ",i");
    oscBufferWriteInt(&buffer, env.nbTriggers);
    send(sender, buffer);
    for (int32_t id : firstIDs(score->triggerIDs(), env.nbTriggers)) {
        const SvTrigger *trigger = score->trigger(id);
        oscBufferWriteAddressAndTypes(&buffer, "/sorvan/score/trigger", ",iiii");
        oscBufferWriteInt(&buffer, trigger->id());
        oscBufferWriteInt(&buffer, trigger->customID());
        oscBufferWriteInt(&buffer, trigger->groupID());
        oscBufferWriteInt(&buffer, trigger->value());
        send(sender, buffer);
    }

    m_configSender.reset();
}
