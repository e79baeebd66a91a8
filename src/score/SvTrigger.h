#pragma once

#include "SvObject.h"

// A point event: a cursor of the same layer passing over it makes playback
// send the trigger's value to its host and port.
class SvTrigger : public SvObject
{
public:
    SvTrigger(int32_t ID, int32_t customID, int32_t groupID, int32_t layer, const QString &name,
              bool active, SvPoint position, SvColor color, const QString &host, int32_t port,
              int32_t value);

    // Square box of half width glyphSize around position.
    void updateBounds(SvPoint position, float glyphSize) override;

    // Inclusive box test; false for a NaN coordinate.
    bool contains(float x, float y) const;

    QString host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; changed(); }

    int32_t port() const { return m_port; }
    void setPort(int32_t port) { m_port = port; changed(); }

    int32_t value() const { return m_value; }
    void setValue(int32_t value) { m_value = value; changed(); }

private:
    QString m_host;
    int32_t m_port = 0;
    int32_t m_value = 0;
};
