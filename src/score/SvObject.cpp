#include "SvObject.h"

#include <atomic>

namespace {

// Objects may be made on any thread (a file read in the background).
std::atomic<uint64_t> nextGeneration{1};

} // namespace

SvObject::SvObject(int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                   const QString &name, bool active, SvPoint position, SvColor color)
    : m_position(position)
    , m_color(color)
    , m_customID(customID)
    , m_ID(ID)
    , m_groupID(groupID)
    , m_layer(layer)
    , m_name(name)
    , m_active(active)
    , m_generation(nextGeneration.fetch_add(1, std::memory_order_relaxed))
{
}

SvObject::~SvObject() = default;

void SvObject::updateBounds(SvPoint, float)
{
}
