/*
 * Keeps a trigger's target and value together with a square hit box. The constructor builds the
 * box with half width 1, so contains works at once; updateBounds replaces it when the position or
 * glyph size changes.
 */
#include "SvTrigger.h"

SvTrigger::SvTrigger(int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                     const QString &name, bool active, SvPoint position, SvColor color,
                     const QString &host, int32_t port, int32_t value)
    : SvObject(ID, customID, groupID, layer, name, active, position, color)
    , m_host(host)
    , m_port(port)
    , m_value(value)
{
    m_type = TriggerObject;
    updateBounds(position, 1.0f);
}

void SvTrigger::updateBounds(SvPoint position, float glyphSize)
{
    m_bounds.topLeft.x = position.x - glyphSize;
    m_bounds.topLeft.y = position.y + glyphSize;
    m_bounds.topLeft.z = 0.0f;
    m_bounds.bottomRight.x = position.x + glyphSize;
    m_bounds.bottomRight.y = position.y - glyphSize;
    m_bounds.bottomRight.z = 0.0f;
}

bool SvTrigger::contains(float x, float y) const
{
    // Relies on updateBounds putting the larger y in topLeft: position (2,3) with glyphSize 0.5
    // accepts x 1.5 to 2.5 and y 2.5 to 3.5.
    return m_bounds.topLeft.x <= x && x <= m_bounds.bottomRight.x
        && m_bounds.bottomRight.y <= y && y <= m_bounds.topLeft.y;
}
