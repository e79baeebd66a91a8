#pragma once

#include "SvTypes.h"

#include <QString>

#include <atomic>
#include <cstdint>

// Base of the four kinds of score object. Not a QObject: objects are plain
// heap values owned by their score and shared by pointer with the view, the
// clipboard and the playback thread.
class SvObject
{
public:
    virtual ~SvObject();

    // Places the geometry at position (glyph size g in workspace units) and
    // recomputes the bounding box. Does not store the position itself.
    virtual void updateBounds(SvPoint position, float glyphSize);

    SvBounds boundingBox() const { return m_bounds; }

    SvPoint position() const { return m_position; }
    void setPosition(SvPoint position) { m_position = position; changed(); }

    int32_t type() const { return m_type; }

    SvColor color() const { return m_color; }
    void setColor(SvColor color) { m_color = color; changed(); }

    int32_t customID() const { return m_customID; }
    void setCustomID(int32_t customID) { m_customID = customID; changed(); }

    int32_t id() const { return m_ID; }

    int32_t groupID() const { return m_groupID; }
    void setGroupID(int32_t groupID) { m_groupID = groupID; changed(); }

    int32_t layer() const { return m_layer; }
    void setLayer(int32_t layer) { m_layer = layer; changed(); }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; changed(); }

    bool isSelected() const { return m_selected; }
    // Hover picking sets both on every object at each mouse move: only a real
    // change counts, or playback would rebuild its caches as the mouse moves.
    void setSelected(bool selected)
    {
        if (selected != m_selected) {
            m_selected = selected;
            changed();
        }
    }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted)
    {
        if (highlighted != m_highlighted) {
            m_highlighted = highlighted;
            changed();
        }
    }

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; changed(); }

    // The revision counter of the score that owns the object, set when the
    // score takes it; null for an object in no score. Every setter of a
    // field that playback or the view's picture holds bumps it; updateBounds
    // does not, since drawing and zooming call it on every frame.
    void setRevisionCounter(std::atomic<uint64_t> *counter) { m_revision = counter; }

    // Unique to this object among all made in the process, never reused. A
    // pointer kept with its generation names this very object, also once a
    // freed object's address has been given to a newer one.
    uint64_t generation() const { return m_generation; }

protected:
    void changed() const
    {
        if (m_revision)
            m_revision->fetch_add(1, std::memory_order_relaxed);
    }

    SvObject(int32_t ID, int32_t customID, int32_t groupID, int32_t layer, const QString &name,
             bool active, SvPoint position, SvColor color);

    SvObject(const SvObject &) = delete;
    SvObject &operator=(const SvObject &) = delete;

    SvBounds m_bounds;
    SvPoint m_position;
    int32_t m_type = -1;
    SvColor m_color;
    int32_t m_customID = 0;
    int32_t m_ID = 0;
    int32_t m_groupID = 0;
    int32_t m_layer = 0;
    QString m_name;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_active = true;
    std::atomic<uint64_t> *m_revision = nullptr;

private:
    const uint64_t m_generation;
};
