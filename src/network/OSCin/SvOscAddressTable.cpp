#include "SvOscAddressTable.h"

#include "SvOscTarget.h"
#include "SvTypes.h"

#include <osc/OscReceivedElements.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

using Args = osc::ReceivedMessageArgumentStream;

int32_t i(Args &args)
{
    osc::int32 value = 0;
    args >> value;
    return value;
}

float f(Args &args)
{
    float value = 0.0f;
    args >> value;
    // A NaN or an infinity counts as a wrong type: none may reach geometry.
    if (!std::isfinite(value))
        throw osc::WrongArgumentTypeException("non-finite float");
    return value;
}

const char *s(Args &args)
{
    const char *value = nullptr;
    args >> value;
    return value;
}

void end(Args &args)
{
    args >> osc::EndMessage;
}

#define SV_PREFIX "/sorvan/ctrl/"

// Arguments are read into locals first: the order in which a call's
// arguments are evaluated is unspecified.
constexpr SvOscEntry table[] = {
    {SV_PREFIX "trigger/new", "fffiiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const float x = f(a), y = f(a), z = f(a);
         const int32_t cid = i(a), gid = i(a), value = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscNewTrigger(x, y, z, cid, gid, value, r, g, b);
     }},
    {SV_PREFIX "trigger/value", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), value = i(a);
         end(a);
         t.oscTriggerValue(id, value);
     }},
    {SV_PREFIX "curve/add/begin", "fffiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const float x = f(a), y = f(a), z = f(a);
         const int32_t cid = i(a), gid = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscCurveBegin(x, y, z, cid, gid, r, g, b);
     }},
    {SV_PREFIX "curve/add/pt", "ff", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const float x = f(a), y = f(a);
         end(a);
         t.oscCurveAddPoint(x, y);
     }},
    {SV_PREFIX "curve/add/end", nullptr, -1,
     [](SvOscTarget &t, int32_t, Args &) { t.oscCurveEnd(); }},
    {SV_PREFIX "curve/pt/new", "iff", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float x = f(a), y = f(a);
         end(a);
         t.oscCurvePointNew(id, x, y);
     }},
    {SV_PREFIX "curve/pt/del", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), index = i(a);
         end(a);
         t.oscCurvePointDelete(id, index);
     }},
    {SV_PREFIX "curve/pt/chg", "iiff", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), index = i(a);
         const float x = f(a), y = f(a);
         end(a);
         t.oscCurvePointChange(id, index, x, y);
     }},
    {SV_PREFIX "curve/min", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCurveMin(id, v);
     }},
    {SV_PREFIX "curve/max", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCurveMax(id, v);
     }},
    {SV_PREFIX "curve/angle", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCurveAngle(id, v);
     }},
    {SV_PREFIX "curve/scale", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCurveScale(id, v);
     }},
    {SV_PREFIX "curve/style", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), style = i(a);
         end(a);
         t.oscCurveStyle(id, style);
     }},
    {SV_PREFIX "traject/newcircle", "ffffiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const float x = f(a), y = f(a), z = f(a), radius = f(a);
         const int32_t cid = i(a), gid = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscNewCircle(x, y, z, radius, cid, gid, r, g, b);
     }},
    {SV_PREFIX "traject/newline", "ffffffiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const float x1 = f(a), y1 = f(a), z1 = f(a), x2 = f(a), y2 = f(a), z2 = f(a);
         const int32_t cid = i(a), gid = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscNewLine(x1, y1, z1, x2, y2, z2, cid, gid, r, g, b);
     }},
    {SV_PREFIX "traject/radius", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscTrajectRadius(id, v);
     }},
    {SV_PREFIX "traject/length", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscTrajectLength(id, v);
     }},
    {SV_PREFIX "traject/pt", "iifff", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), which = i(a);
         const float x = f(a), y = f(a), z = f(a);
         end(a);
         t.oscLinePoint(id, which, x, y, z);
     }},
    {SV_PREFIX "cursor/new", "iiiffiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t traject = i(a), cid = i(a), gid = i(a);
         const float speed = f(a), width = f(a);
         const int32_t forward = i(a), mode = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscCursorNew(traject, cid, gid, speed, width, forward, mode, r, g, b);
     }},
    {SV_PREFIX "cursor/offset", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCursorOffset(id, v);
     }},
    {SV_PREFIX "cursor/speed", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCursorSpeed(id, v);
     }},
    {SV_PREFIX "cursor/width", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCursorWidth(id, v);
     }},
    {SV_PREFIX "cursor/forward", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), v = i(a);
         end(a);
         t.oscCursorForward(id, v);
     }},
    {SV_PREFIX "cursor/mode", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), v = i(a);
         end(a);
         t.oscCursorMode(id, v);
     }},
#define SV_DELETE(word, kindCode)                                                                  \
    {SV_PREFIX word "/delete", "i", kindCode, [](SvOscTarget &t, int32_t k, Args &a) {             \
         const int32_t id = i(a);                                                                  \
         end(a);                                                                                   \
         t.oscDelete(k, id);                                                                       \
     }}
    SV_DELETE("cursor", CursorObject),
    SV_DELETE("trigger", TriggerObject),
    SV_DELETE("curve", CurveObject),
    SV_DELETE("traject", TrajectObject),
#undef SV_DELETE
#define SV_POS(word, kindCode)                                                                     \
    {SV_PREFIX word "/pos", "ifff", kindCode, [](SvOscTarget &t, int32_t k, Args &a) {             \
         const int32_t id = i(a);                                                                  \
         const float x = f(a), y = f(a), z = f(a);                                                 \
         end(a);                                                                                   \
         t.oscPos(k, id, x, y, z);                                                                 \
     }}
    SV_POS("traject", TrajectObject),
    SV_POS("curve", CurveObject),
    SV_POS("trigger", TriggerObject),
#undef SV_POS
#define SV_COLOR(word, kindCode)                                                                   \
    {SV_PREFIX word "/color", "iiii", kindCode, [](SvOscTarget &t, int32_t k, Args &a) {           \
         const int32_t id = i(a), r = i(a), g = i(a), b = i(a);                                    \
         end(a);                                                                                   \
         t.oscColor(k, id, r, g, b);                                                               \
     }}
    SV_COLOR("traject", TrajectObject),
    SV_COLOR("cursor", CursorObject),
    SV_COLOR("curve", CurveObject),
    SV_COLOR("trigger", TriggerObject),
#undef SV_COLOR
// An object ID and one int.
#define SV_II(word, suffix, kindCode, method)                                                      \
    {SV_PREFIX word "/" suffix, "ii", kindCode, [](SvOscTarget &t, int32_t k, Args &a) {           \
         const int32_t id = i(a), v = i(a);                                                        \
         end(a);                                                                                   \
         t.method(k, id, v);                                                                       \
     }}
// An object ID and one string.
#define SV_IS(word, suffix, kindCode, method)                                                      \
    {SV_PREFIX word "/" suffix, "is", kindCode, [](SvOscTarget &t, int32_t k, Args &a) {           \
         const int32_t id = i(a);                                                                  \
         const char *text = s(a);                                                                  \
         end(a);                                                                                   \
         t.method(k, id, text);                                                                    \
     }}
    SV_II("traject", "layer", TrajectObject, oscLayer),
    SV_II("cursor", "layer", CursorObject, oscLayer),
    SV_II("curve", "layer", CurveObject, oscLayer),
    SV_II("trigger", "layer", TriggerObject, oscLayer),
    SV_IS("traject", "name", TrajectObject, oscName),
    SV_IS("cursor", "name", CursorObject, oscName),
    SV_IS("curve", "name", CurveObject, oscName),
    SV_IS("trigger", "name", TriggerObject, oscName),
    SV_II("traject", "cid", TrajectObject, oscCID),
    SV_II("cursor", "cid", CursorObject, oscCID),
    SV_II("curve", "cid", CurveObject, oscCID),
    SV_II("trigger", "cid", TriggerObject, oscCID),
    SV_II("traject", "gid", TrajectObject, oscGID),
    SV_II("cursor", "gid", CursorObject, oscGID),
    SV_II("curve", "gid", CurveObject, oscGID),
    SV_II("trigger", "gid", TriggerObject, oscGID),
    SV_II("traject", "act", TrajectObject, oscAct),
    SV_II("cursor", "act", CursorObject, oscAct),
    SV_II("curve", "act", CurveObject, oscAct),
    SV_II("trigger", "act", TriggerObject, oscAct),
    SV_IS("curve", "host", CurveObject, oscHost),
    SV_IS("trigger", "host", TriggerObject, oscHost),
    SV_II("curve", "port", CurveObject, oscPort),
    SV_II("trigger", "port", TriggerObject, oscPort),
#undef SV_II
#undef SV_IS
#define SV_SHOW(word, kindCode)                                                                    \
    {SV_PREFIX word "/show", "i", kindCode, [](SvOscTarget &t, int32_t k, Args &a) {               \
         const int32_t v = i(a);                                                                   \
         end(a);                                                                                   \
         t.oscShow(k, v);                                                                          \
     }}
    SV_SHOW("traject", TrajectObject),
    SV_SHOW("cursor", CursorObject),
    SV_SHOW("curve", CurveObject),
    SV_SHOW("trigger", TriggerObject),
#undef SV_SHOW
    {SV_PREFIX "movecursors", "i", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t v = i(a);
         end(a);
         t.oscMoveCursors(v);
     }},
    {SV_PREFIX "broadcast", "i", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t v = i(a);
         end(a);
         t.oscBroadcast(v);
     }},
    {SV_PREFIX "osc", "i", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t v = i(a);
         end(a);
         t.oscOSCout(v);
     }},
    // The argument-less entries (types null) run whatever arguments come.
    {SV_PREFIX "play", nullptr, -1, [](SvOscTarget &t, int32_t, Args &) { t.togglePlayback(); }},
    {SV_PREFIX "stop", nullptr, -1, [](SvOscTarget &t, int32_t, Args &) { t.stopPlayback(); }},
    {SV_PREFIX "reset", nullptr, -1, [](SvOscTarget &t, int32_t, Args &) { t.resetPlayback(); }},
    {SV_PREFIX "tempo", "f", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const float v = f(a);
         end(a);
         t.oscTempo(v);
     }},
    {SV_PREFIX "info", nullptr, -1, [](SvOscTarget &t, int32_t, Args &) { t.oscInfo(); }},
};

#undef SV_PREFIX

constexpr std::size_t tableSize = sizeof(table) / sizeof(table[0]);
static_assert(tableSize == 71);

// The table sorted by address, for a binary search.
struct SortedIndex {
    std::array<const SvOscEntry *, tableSize> byAddress{};
    SortedIndex()
    {
        for (std::size_t n = 0; n < tableSize; ++n)
            byAddress[n] = &table[n];
        std::sort(byAddress.begin(), byAddress.end(),
                  [](const SvOscEntry *a, const SvOscEntry *b) {
                      return std::strcmp(a->address, b->address) < 0;
                  });
    }
};

} // namespace

namespace SvOscAddressTable {

const SvOscEntry *entries()
{
    return table;
}

std::size_t size()
{
    return tableSize;
}

const SvOscEntry *find(const char *address)
{
    static const SortedIndex index;
    const std::string_view wanted(address);
    const auto it = std::lower_bound(index.byAddress.begin(), index.byAddress.end(), wanted,
                                     [](const SvOscEntry *e, std::string_view w) {
                                         return std::string_view(e->address) < w;
                                     });
    if (it == index.byAddress.end() || std::string_view((*it)->address) != wanted)
        return nullptr;
    return *it;
}

} // namespace SvOscAddressTable
