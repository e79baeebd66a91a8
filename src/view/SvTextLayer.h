#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

#include <vector>

class QPaintDevice;

// Stands in for the renderText of the old GL widget: texts are collected
// while the GL pass runs and drawn by one QPainter after it, each with its
// baseline at its widget-pixel position.
class SvTextLayer
{
public:
    struct Text {
        QPoint position;
        QString text;
        QFont font;
        QColor color;
    };

    void add(QPoint position, const QString &text, const QFont &font, const QColor &color);
    // Keeps the storage, so a long run of frames allocates nothing new here.
    void clear() { m_texts.clear(); }
    const std::vector<Text> &texts() const { return m_texts; }

    // One QPainter over the device; nothing is drawn when there is no text.
    void paint(QPaintDevice *device) const;

private:
    std::vector<Text> m_texts;
};
