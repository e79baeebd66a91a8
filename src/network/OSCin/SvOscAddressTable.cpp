/*
 * Maps each OSC address to the type tags it expects, a kind and a function that reads the
 * arguments and calls the target. Every function that takes arguments reads them in wire order
 * into locals, checks that none are left and only then makes its call, so a message that fails to
 * parse has no effect on the target. Addresses shared by several kinds of object use one function
 * and tell the kinds apart by the entry's kind; the others carry -1 and ignore it. Lookups go
 * through a sorted index built on the first call to find.
 */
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

// Takes the next argument and moves the stream on. oscpack throws an osc::Exception when the
// argument is missing or is not an int32, and the listener catches it.
int32_t i(Args &args)
{
    osc::int32 value = 0;
    args >> value;
    return value;
}

// An int argument is not converted: oscpack throws unless the tag is a float.
float f(Args &args)
{
    float value = 0.0f;
    args >> value;
    // A NaN or an infinity counts as a wrong type: none may reach geometry.
    if (!std::isfinite(value))
        throw osc::WrongArgumentTypeException("non-finite float");
    return value;
}

// The pointer leads into the received bytes and is good only as long as that buffer is. A target
// that keeps the text must copy it.
const char *s(Args &args)
{
    const char *value = nullptr;
    args >> value;
    return value;
}

// oscpack throws here if arguments are left over. It has to run before the target is called, or a
// message with too many arguments would take effect and then be reported as an error.
void end(Args &args)
{
    args >> osc::EndMessage;
}

// The calls shared by the per-kind addresses: the entry's kind comes first.
void callDelete(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a);
    end(a);
    t.oscDelete(k, id);
}

// Serves traject, curve and trigger; k tells the target which kind the id belongs to.
void callPos(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a);
    // Each variable in a declaration list is set before the next one is begun, so x, y and z take
    // the arguments in the order they were sent.
    const float x = f(a), y = f(a), z = f(a);
    end(a);
    t.oscPos(k, id, x, y, z);
}

// The three colour parts are passed on as plain ints; no range is checked here.
void callColor(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a), r = i(a), g = i(a), b = i(a);
    end(a);
    t.oscColor(k, id, r, g, b);
}

void callLayer(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a), v = i(a);
    end(a);
    t.oscLayer(k, id, v);
}

// The id must be read before the text, as in the tags "is". Text of any length is handed over,
// still pointing into the message.
void callName(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a);
    const char *text = s(a);
    end(a);
    t.oscName(k, id, text);
}

void callCID(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a), v = i(a);
    end(a);
    t.oscCID(k, id, v);
}

void callGID(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a), v = i(a);
    end(a);
    t.oscGID(k, id, v);
}

// The int goes through unchanged, so what values other than 0 and 1 mean is up to the target.
void callAct(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a), v = i(a);
    end(a);
    t.oscAct(k, id, v);
}

// Only curve and trigger have an address for this, and likewise for callPort.
void callHost(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a);
    const char *text = s(a);
    end(a);
    t.oscHost(k, id, text);
}

// No port range is checked here; the target gets the number as sent.
void callPort(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t id = i(a), v = i(a);
    end(a);
    t.oscPort(k, id, v);
}

// Takes no id: the value goes to the target with the kind alone, and the tags are a single "i".
void callShow(SvOscTarget &t, int32_t k, Args &a)
{
    const int32_t v = i(a);
    end(a);
    t.oscShow(k, v);
}

// Arguments are read into locals first: the order in which a call's
// arguments are evaluated is unspecified.
constexpr SvOscEntry table[] = {
    {"/sorvan/ctrl/trigger/new", "fffiiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // The reads follow the tags "fffiiiiii": three floats, then six ints. When an entry
         // changes, its tags and its reads must change together; otherwise a message that passes
         // the tag check would throw here.
         const float x = f(a), y = f(a), z = f(a);
         const int32_t cid = i(a), gid = i(a), value = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscNewTrigger(x, y, z, cid, gid, value, r, g, b);
     }},
    {"/sorvan/ctrl/trigger/value", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), value = i(a);
         end(a);
         t.oscTriggerValue(id, value);
     }},
    {"/sorvan/ctrl/curve/add/begin", "fffiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // Three addresses share the building of a curve. This one carries position, ids and
         // colour, and the points follow in messages of their own.
         const float x = f(a), y = f(a), z = f(a);
         const int32_t cid = i(a), gid = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscCurveBegin(x, y, z, cid, gid, r, g, b);
     }},
    {"/sorvan/ctrl/curve/add/pt", "ff", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // No curve id is sent, so the target has to know by itself which curve is being built.
         const float x = f(a), y = f(a);
         end(a);
         t.oscCurveAddPoint(x, y);
     }},
    {"/sorvan/ctrl/curve/add/end", nullptr, -1,
     [](SvOscTarget &t, int32_t, Args &) { t.oscCurveEnd(); }},
    {"/sorvan/ctrl/curve/pt/new", "iff", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // The id comes first and the point after it; unlike the two entries below, there is no
         // index.
         const int32_t id = i(a);
         const float x = f(a), y = f(a);
         end(a);
         t.oscCurvePointNew(id, x, y);
     }},
    {"/sorvan/ctrl/curve/pt/del", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // The index is not checked against the curve here, because the table knows nothing of the
         // objects.
         const int32_t id = i(a), index = i(a);
         end(a);
         t.oscCurvePointDelete(id, index);
     }},
    {"/sorvan/ctrl/curve/pt/chg", "iiff", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // Two ints and then two floats need two declarations, in the order of the tags "iiff".
         const int32_t id = i(a), index = i(a);
         const float x = f(a), y = f(a);
         end(a);
         t.oscCurvePointChange(id, index, x, y);
     }},
    {"/sorvan/ctrl/curve/min", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // Minimum and maximum arrive in separate messages, so nothing here compares the two.
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCurveMin(id, v);
     }},
    {"/sorvan/ctrl/curve/max", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCurveMax(id, v);
     }},
    {"/sorvan/ctrl/curve/angle", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCurveAngle(id, v);
     }},
    {"/sorvan/ctrl/curve/scale", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCurveScale(id, v);
     }},
    {"/sorvan/ctrl/curve/style", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), style = i(a);
         end(a);
         t.oscCurveStyle(id, style);
     }},
    {"/sorvan/ctrl/traject/newcircle", "ffffiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // The fourth float is the radius; the five ints after it are the two ids and the colour.
         const float x = f(a), y = f(a), z = f(a), radius = f(a);
         const int32_t cid = i(a), gid = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscNewCircle(x, y, z, radius, cid, gid, r, g, b);
     }},
    {"/sorvan/ctrl/traject/newline", "ffffffiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // With eleven arguments this is the longest entry: both end points come as six floats,
         // then the two ids and the colour.
         const float x1 = f(a), y1 = f(a), z1 = f(a), x2 = f(a), y2 = f(a), z2 = f(a);
         const int32_t cid = i(a), gid = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscNewLine(x1, y1, z1, x2, y2, z2, cid, gid, r, g, b);
     }},
    {"/sorvan/ctrl/traject/radius", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscTrajectRadius(id, v);
     }},
    {"/sorvan/ctrl/traject/length", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscTrajectLength(id, v);
     }},
    {"/sorvan/ctrl/traject/pt", "iifff", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // The second int says which point is meant and is passed on unchecked.
         const int32_t id = i(a), which = i(a);
         const float x = f(a), y = f(a), z = f(a);
         end(a);
         t.oscLinePoint(id, which, x, y, z);
     }},
    {"/sorvan/ctrl/cursor/new", "iiiffiiiii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // Ints and floats alternate in the tags "iiiffiiiii", so the reads are split into three
         // declarations. Joining the int groups would take the arguments out of order.
         const int32_t traject = i(a), cid = i(a), gid = i(a);
         const float speed = f(a), width = f(a);
         const int32_t forward = i(a), mode = i(a), r = i(a), g = i(a), b = i(a);
         end(a);
         t.oscCursorNew(traject, cid, gid, speed, width, forward, mode, r, g, b);
     }},
    {"/sorvan/ctrl/cursor/offset", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCursorOffset(id, v);
     }},
    {"/sorvan/ctrl/cursor/speed", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCursorSpeed(id, v);
     }},
    {"/sorvan/ctrl/cursor/width", "if", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a);
         const float v = f(a);
         end(a);
         t.oscCursorWidth(id, v);
     }},
    {"/sorvan/ctrl/cursor/forward", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // Sent as an int, not as an OSC boolean: a T or F tag fails the comparison with "ii".
         const int32_t id = i(a), v = i(a);
         end(a);
         t.oscCursorForward(id, v);
     }},
    {"/sorvan/ctrl/cursor/mode", "ii", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t id = i(a), v = i(a);
         end(a);
         t.oscCursorMode(id, v);
     }},
    {"/sorvan/ctrl/cursor/delete", "i", CursorObject, callDelete},
    {"/sorvan/ctrl/trigger/delete", "i", TriggerObject, callDelete},
    {"/sorvan/ctrl/curve/delete", "i", CurveObject, callDelete},
    {"/sorvan/ctrl/traject/delete", "i", TrajectObject, callDelete},
    {"/sorvan/ctrl/traject/pos", "ifff", TrajectObject, callPos},
    {"/sorvan/ctrl/curve/pos", "ifff", CurveObject, callPos},
    {"/sorvan/ctrl/trigger/pos", "ifff", TriggerObject, callPos},
    {"/sorvan/ctrl/traject/color", "iiii", TrajectObject, callColor},
    {"/sorvan/ctrl/cursor/color", "iiii", CursorObject, callColor},
    {"/sorvan/ctrl/curve/color", "iiii", CurveObject, callColor},
    {"/sorvan/ctrl/trigger/color", "iiii", TriggerObject, callColor},
    {"/sorvan/ctrl/traject/layer", "ii", TrajectObject, callLayer},
    {"/sorvan/ctrl/cursor/layer", "ii", CursorObject, callLayer},
    {"/sorvan/ctrl/curve/layer", "ii", CurveObject, callLayer},
    {"/sorvan/ctrl/trigger/layer", "ii", TriggerObject, callLayer},
    {"/sorvan/ctrl/traject/name", "is", TrajectObject, callName},
    {"/sorvan/ctrl/cursor/name", "is", CursorObject, callName},
    {"/sorvan/ctrl/curve/name", "is", CurveObject, callName},
    {"/sorvan/ctrl/trigger/name", "is", TriggerObject, callName},
    {"/sorvan/ctrl/traject/cid", "ii", TrajectObject, callCID},
    {"/sorvan/ctrl/cursor/cid", "ii", CursorObject, callCID},
    {"/sorvan/ctrl/curve/cid", "ii", CurveObject, callCID},
    {"/sorvan/ctrl/trigger/cid", "ii", TriggerObject, callCID},
    {"/sorvan/ctrl/traject/gid", "ii", TrajectObject, callGID},
    {"/sorvan/ctrl/cursor/gid", "ii", CursorObject, callGID},
    {"/sorvan/ctrl/curve/gid", "ii", CurveObject, callGID},
    {"/sorvan/ctrl/trigger/gid", "ii", TriggerObject, callGID},
    {"/sorvan/ctrl/traject/act", "ii", TrajectObject, callAct},
    {"/sorvan/ctrl/cursor/act", "ii", CursorObject, callAct},
    {"/sorvan/ctrl/curve/act", "ii", CurveObject, callAct},
    {"/sorvan/ctrl/trigger/act", "ii", TriggerObject, callAct},
    {"/sorvan/ctrl/curve/host", "is", CurveObject, callHost},
    {"/sorvan/ctrl/trigger/host", "is", TriggerObject, callHost},
    {"/sorvan/ctrl/curve/port", "ii", CurveObject, callPort},
    {"/sorvan/ctrl/trigger/port", "ii", TriggerObject, callPort},
    {"/sorvan/ctrl/traject/show", "i", TrajectObject, callShow},
    {"/sorvan/ctrl/cursor/show", "i", CursorObject, callShow},
    {"/sorvan/ctrl/curve/show", "i", CurveObject, callShow},
    {"/sorvan/ctrl/trigger/show", "i", TriggerObject, callShow},
    {"/sorvan/ctrl/movecursors", "i", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // The switch value is passed as an int and not turned into a bool, so the target decides
         // what each number does.
         const int32_t v = i(a);
         end(a);
         t.oscMoveCursors(v);
     }},
    {"/sorvan/ctrl/broadcast", "i", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         const int32_t v = i(a);
         end(a);
         t.oscBroadcast(v);
     }},
    {"/sorvan/ctrl/osc", "i", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // The address ends in plain "osc", but the call is oscOSCout.
         const int32_t v = i(a);
         end(a);
         t.oscOSCout(v);
     }},
    // The argument-less entries (types null) run whatever arguments come.
    {"/sorvan/ctrl/play", nullptr, -1, [](SvOscTarget &t, int32_t, Args &) { t.togglePlayback(); }},
    {"/sorvan/ctrl/stop", nullptr, -1, [](SvOscTarget &t, int32_t, Args &) { t.stopPlayback(); }},
    {"/sorvan/ctrl/reset", nullptr, -1, [](SvOscTarget &t, int32_t, Args &) { t.resetPlayback(); }},
    {"/sorvan/ctrl/tempo", "f", -1,
     [](SvOscTarget &t, int32_t, Args &a) {
         // The value is known to be finite at this point; zero, negative or very large numbers are
         // left to the target.
         const float v = f(a);
         end(a);
         t.oscTempo(v);
     }},
    {"/sorvan/ctrl/info", nullptr, -1, [](SvOscTarget &t, int32_t, Args &) { t.oscInfo(); }},
};


constexpr std::size_t tableSize = sizeof(table) / sizeof(table[0]);
// Adding or removing an entry stops the build until this number is changed to match.
static_assert(tableSize == 71);

// The table sorted by address, for a binary search.
struct SortedIndex {
    // Holds pointers into the static table, which lives as long as the program; the entries
    // themselves are not copied or moved.
    std::array<const SvOscEntry *, tableSize> byAddress{};
    SortedIndex()
    {
        for (std::size_t n = 0; n < tableSize; ++n)
            byAddress[n] = &table[n];
        // The order must be the one find searches by. strcmp and string_view both compare chars as
        // unsigned bytes, so they agree.
        std::sort(byAddress.begin(), byAddress.end(),
                  [](const SvOscEntry *a, const SvOscEntry *b) {
                      return std::strcmp(a->address, b->address) < 0;
                  });
    }
};

} // namespace

namespace SvOscAddressTable {

// Gives the entries in the order they are written above, not sorted; size() says how many may be
// read.
const SvOscEntry *entries()
{
    return table;
}

std::size_t size()
{
    return tableSize;
}

// Finds an exact address or returns null. OSC wildcards are compared as plain characters and so
// match nothing here. The address must not be null, since a string_view is made from it.
const SvOscEntry *find(const char *address)
{
    // Sorted once, on the first call; C++ makes the set-up of a local static safe against two
    // threads arriving together.
    static const SortedIndex index;
    const std::string_view wanted(address);
    // Gives the first entry whose address is not less than the wanted one, in about seven
    // comparisons for 71 entries.
    const auto it = std::lower_bound(index.byAddress.begin(), index.byAddress.end(), wanted,
                                     [](const SvOscEntry *e, std::string_view w) {
                                         return std::string_view(e->address) < w;
                                     });
    // The end test must come first, as the end iterator cannot be read. The second test rejects
    // near hits: "/sorvan/ctrl/curve/p" lands on "/sorvan/ctrl/curve/port" and gives null.
    if (it == index.byAddress.end() || std::string_view((*it)->address) != wanted)
        return nullptr;
    return *it;
}

} // namespace SvOscAddressTable
