/*
 * Queues texts and paints them in the order they were added, so later ones cover earlier ones.
 */
#include "SvTextLayer.h"

#include <QPainter>

void SvTextLayer::add(QPoint position, const QString &text, const QFont &font, const QColor &color)
{
    m_texts.push_back({position, text, font, color});
}

void SvTextLayer::paint(QPaintDevice *device) const
{
    // Leaves before a painter is opened on the device.
    if (m_texts.empty())
        return;
    QPainter painter(device);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Text &t : m_texts) {
        painter.setPen(t.color);
        painter.setFont(t.font);
        painter.drawText(t.position, t.text);
    }
}
