/*
 * Applies single property changes to objects found by ID. Commands for one type check the matching
 * table themselves, while those shared by several types take a kind and go through objectOf. An
 * absent object gives a console line and an unknown kind is ignored silently. Several geometry
 * changes are first tried for finite results and dropped if they fail, before the lock is taken.
 * Changing a trajectory's length or radius also reaches the cursors attached to it, whose offsets
 * are clamped again.
 */
#include "SvGLScore.h"

#include "SvConsole.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvFiniteGeometry.h"
#include "SvNumbers.h"
#include "SvObjectRows.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewHost.h"

#include <cmath>

// The OSC commands that change one property of one object, and the
// score-wide tempo, info and move-cursors commands. Each changes what
// playback reads under the edit lock, then, after releasing it, refreshes
// the object's row and calls what takes the lock itself.

namespace {

void line(const char *text)
{
    SvConsole::line(QString::fromLatin1(text));
}

// "OSC Layer - Curve doesn't exist" and its kin.
void missing(const char *command, int32_t kind)
{
    // kind is used directly as the index, so it must lie in 0..3 and the words must stand in the
    // order of the kind constants. Callers filter the kind before they get here; a new kind needs
    // a word in this table.
    static const char *const words[] = {"Curve", "Trajectory", "Cursor", "Trigger"};
    SvConsole::line(QStringLiteral("%1 - %2 doesn't exist")
                        .arg(QString::fromLatin1(command), QString::fromLatin1(words[kind])));
}

SvPoint point(float x, float y, float z)
{
    return SvPoint{0, x, y, z};
}

SvColor color(int32_t red, int32_t green, int32_t blue)
{
    // QColor keeps no channel outside 0..255: it becomes an invalid colour.
    QColor c;
    c.setRgb(red, green, blue, 255);
    return SvColor{0, c};
}

} // namespace

// Does nothing when the view has no object rows. Callers in this code release the edit lock before
// calling it.
void SvGLScore::oscRefreshRow(int32_t kind, int32_t ID)
{
    if (SvObjectRows *rows = objectRows())
        rows->refreshObjectRow(kind, ID);
}

// The true argument means add; the removal code passes false to the same function. Call it once
// the object is in the score, as the creation commands do.
void SvGLScore::oscAddRow(int32_t kind, int32_t ID)
{
    if (SvObjectRows *rows = objectRows())
        rows->addOrRemoveObjectRow(kind, true, ID);
}

// The tempo is passed on in whole hundredths, rounded down: 1.0 becomes 100, and 0.29, which a
// float stores as slightly less than 0.29, becomes 28.
void SvGLScore::oscTempo(float factor)
{
    // floor(factor * 100) in double: in float, 0.29 * 100 would round to 29.
    m_mainWindow->changeTempo(SvNumbers::hundredths(factor, SvNumbers::Rounding::Floor));
}

void SvGLScore::oscInfo()
{
    m_scheduler->sendConfiguration();
}

// Only a value of exactly 1 switches the movement on. The view's flag and the scheduler's are set
// together so they agree before the view state is stored and the menus are updated.
void SvGLScore::oscMoveCursors(int32_t value)
{
    m_moveCursors = value == 1;
    m_scheduler->setMoveCursors(m_moveCursors);
    storeViewState();
    updateViewMenus();
}

void SvGLScore::oscTriggerValue(int32_t triggerID, int32_t value)
{
    if (!m_score->containsTrigger(triggerID)) {
        line("OSC Trigger Value - Trigger doesn't exist");
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        m_score->trigger(triggerID)->setValue(value);
    }
    oscRefreshRow(TriggerObject, triggerID);
}

void SvGLScore::oscCurveAngle(int32_t curveID, float degrees)
{
    if (!m_score->containsCurve(curveID)) {
        line("OSC Curve Angle - Curve doesn't exist");
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        m_score->curve(curveID)->setAngle(degrees);
    }
    oscRefreshRow(CurveObject, curveID);
}

void SvGLScore::oscCurveScale(int32_t curveID, float scale)
{
    if (!m_score->containsCurve(curveID)) {
        line("OSC Curve Scale - Curve doesn't exist");
        return;
    }
    SvCurve *curve = m_score->curve(curveID);
    // The box depends on the scale, so both change in one step. The same lambda serves as the
    // trial in staysFinite and as the real change, which keeps the test and the result in
    // agreement.
    const auto change = [&](SvCurve &c) {
        c.setScale(scale);
        c.updateBounds(c.position(), glyphSize());
    };
    // Finite values can still overflow: such a change is dropped.
    if (!curve->staysFinite(change))
        return;
    {
        SvEditLock lock(*m_scheduler);
        change(*curve);
    }
    oscRefreshRow(CurveObject, curveID);
}

void SvGLScore::oscCurveStyle(int32_t curveID, int32_t style)
{
    if (!m_score->containsCurve(curveID)) {
        line("OSC Curve Drawing Style - Curve doesn't exist");
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        // Style 1 selects splines; every other value, including an unknown one, falls back to
        // straight lines.
        m_score->curve(curveID)->setDrawType(style == 1 ? SplinesDraw : LinesDraw);
    }
    oscRefreshRow(CurveObject, curveID);
}

void SvGLScore::oscCurveMin(int32_t curveID, float value)
{
    if (!m_score->containsCurve(curveID)) {
        line("OSC Curve Min - Curve doesn't exist");
        return;
    }
    SvCurve *curve = m_score->curve(curveID);
    // The trial runs the same setter as the real change below. A minimum that makes the curve's
    // geometry overflow is dropped without a console line, and the row is left as it is.
    if (!curve->staysFinite([value](SvCurve &c) { c.setRealMin(value); }))
        return;
    {
        SvEditLock lock(*m_scheduler);
        curve->setRealMin(value);
    }
    oscRefreshRow(CurveObject, curveID);
}

void SvGLScore::oscCurveMax(int32_t curveID, float value)
{
    if (!m_score->containsCurve(curveID)) {
        line("OSC Curve Max - Curve doesn't exist");
        return;
    }
    SvCurve *curve = m_score->curve(curveID);
    // Same trial as for the minimum: the setter is tested first, so a refused maximum never
    // reaches the curve that playback reads.
    if (!curve->staysFinite([value](SvCurve &c) { c.setRealMax(value); }))
        return;
    {
        SvEditLock lock(*m_scheduler);
        curve->setRealMax(value);
    }
    oscRefreshRow(CurveObject, curveID);
}

// Here end 0 stands for the start point and 1 for the end point. The new point is tested together
// with the opposite one, which stays where it is. Any other value of end passes both tests and
// changes nothing.
void SvGLScore::oscLinePoint(int32_t trajectID, int32_t end, float x, float y, float z)
{
    if (!m_score->containsTraject(trajectID)) {
        line("OSC Line Pts - Line doesn't exist");
        return;
    }
    SvTraject *traject = m_score->traject(trajectID);
    // Start and end points are set on lines only, so a trajectory of another shape is turned away
    // before its ends are read.
    if (traject->shapeType() != LineShape) {
        line("OSC Line Pts - Circle ?? ");
        return;
    }
    const SvPoint p = point(x, y, z);
    // A line whose length would not be a float keeps its ends.
    if ((end == 0 && !SvTraject::finiteLine(p, traject->end()))
        || (end == 1 && !SvTraject::finiteLine(traject->start(), p)))
        return;
    SvEditLock lock(*m_scheduler);
    if (end == 0)
        traject->setStart(p);
    else if (end == 1)
        traject->setEnd(p);
}

void SvGLScore::oscCursorOffset(int32_t cursorID, float percent)
{
    if (!m_score->containsCursor(cursorID)) {
        line("OSC Offset - Cursor doesn't exist");
        return;
    }
    SvCursor *cursor = m_score->cursor(cursorID);
    // The offset is a percentage of the trajectory's length: 25 percent of a length of 8 gives 25
    // * 8 / 100 = 2. The product is formed before the division, so it can overflow even where the
    // final quotient would fit in a float.
    const float offset = percent * cursor->parentTraject()->length() / 100.0f;
    // Finite arguments can still overflow: no NaN or infinity reaches an offset.
    if (!std::isfinite(offset)) {
        line("OSC Offset - Cursor doesn't exist");
        return;
    }
    SvEditLock lock(*m_scheduler);
    cursor->setOffset(offset);
}

void SvGLScore::oscCursorSpeed(int32_t cursorID, float factor)
{
    if (!m_score->containsCursor(cursorID)) {
        line("OSC Speed - Cursor doesn't exist");
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        m_score->cursor(cursorID)->setSpeedFactor(factor);
    }
    oscRefreshRow(CursorObject, cursorID);
}

void SvGLScore::oscCursorWidth(int32_t cursorID, float width)
{
    if (!m_score->containsCursor(cursorID)) {
        line("OSC Width - Cursor doesn't exist");
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        m_score->cursor(cursorID)->setWidth(width);
    }
    oscRefreshRow(CursorObject, cursorID);
}

void SvGLScore::oscCursorForward(int32_t cursorID, int32_t value)
{
    // The unsigned cast covers both ends of the range in one comparison: -1 becomes 4294967295 and
    // is refused like 2, so only 0 and 1 pass.
    if (!m_score->containsCursor(cursorID) || uint32_t(value) > 1) {
        line("OSC Forward - Cursor doesn't exist (or wrong value)");
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        m_score->cursor(cursorID)->setForward(value == 1);
    }
    oscRefreshRow(CursorObject, cursorID);
}

void SvGLScore::oscCursorMode(int32_t cursorID, int32_t mode)
{
    // With the same unsigned cast, modes 0, 1 and 2 pass, and negative values are refused along
    // with those above 2.
    if (!m_score->containsCursor(cursorID) || uint32_t(mode) > 2) {
        line("OSC Mode - Cursor doesn't exist (or wrong value)");
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        m_score->cursor(cursorID)->setMode(mode);
    }
    oscRefreshRow(CursorObject, cursorID);
}

namespace {

// Returns null both for an absent ID and for an unknown kind, so callers that report a missing
// object must check the kind first. Each table is asked whether it has the ID before the object is
// fetched. The score keeps ownership of the result.
SvObject *objectOf(const SvScore &score, int32_t kind, int32_t ID)
{
    switch (kind) {
    case CurveObject:
        return score.containsCurve(ID) ? score.curve(ID) : nullptr;
    case TrajectObject:
        return score.containsTraject(ID) ? score.traject(ID) : nullptr;
    case CursorObject:
        return score.containsCursor(ID) ? score.cursor(ID) : nullptr;
    case TriggerObject:
        return score.containsTrigger(ID) ? score.trigger(ID) : nullptr;
    default:
        return nullptr;
    }
}

// Relies on the kind constants being consecutive, with CurveObject the lowest and TriggerObject
// the highest. A kind added outside that span would be ignored by every command that calls this.
bool knownKind(int32_t kind)
{
    return kind >= CurveObject && kind <= TriggerObject;
}

} // namespace

void SvGLScore::oscLayer(int32_t kind, int32_t ID, int32_t layer)
{
    // This test must come before the lookup: objectOf would return null for an unknown kind, and
    // missing() would then index its word table out of range.
    if (!knownKind(kind))
        return;
    SvObject *object = objectOf(*m_score, kind, ID);
    if (!object) {
        missing("OSC Layer", kind);
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        object->setLayer(layer);
    }
    oscRefreshRow(kind, ID);
}

void SvGLScore::oscName(int32_t kind, int32_t ID, const char *name)
{
    if (!knownKind(kind))
        return;
    SvObject *object = objectOf(*m_score, kind, ID);
    if (!object) {
        missing("OSC Name", kind);
        return;
    }
    {
        // The playback thread copies names into its messages.
        SvEditLock lock(*m_scheduler);
        // Each byte becomes one character, up to the terminating zero. The QString holds its own
        // copy, so the caller's buffer need not outlive the call.
        object->setName(QString::fromLatin1(name));
    }
    oscRefreshRow(kind, ID);
}

// Only the custom ID changes. The object stays in its table under ID, which is why the row can
// still be refreshed with the same ID afterwards.
void SvGLScore::oscCID(int32_t kind, int32_t ID, int32_t customID)
{
    if (!knownKind(kind))
        return;
    SvObject *object = objectOf(*m_score, kind, ID);
    if (!object) {
        missing("OSC CID", kind);
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        object->setCustomID(customID);
    }
    oscRefreshRow(kind, ID);
}

void SvGLScore::oscGID(int32_t kind, int32_t ID, int32_t groupID)
{
    if (!knownKind(kind))
        return;
    SvObject *object = objectOf(*m_score, kind, ID);
    if (!object) {
        missing("OSC GID", kind);
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        object->setGroupID(groupID);
    }
    oscRefreshRow(kind, ID);
}

void SvGLScore::oscPos(int32_t kind, int32_t ID, float x, float y, float z)
{
    // Cursors have no pos address: their place follows from their trajectory.
    if (kind != CurveObject && kind != TrajectObject && kind != TriggerObject)
        return;
    SvObject *object = objectOf(*m_score, kind, ID);
    if (!object) {
        missing("OSC pos", kind);
        return;
    }
    const SvPoint p = point(x, y, z);
    // Tested with the same glyph size as the updateBounds call below, so the box that is checked
    // is the box that gets stored. A place that does not fit is dropped silently.
    if (!SvFiniteGeometry::placeFits(*object, p, glyphSize()))
        return;
    // Position and box change under one hold of the lock, so code that takes the lock never finds
    // a new position with an old box.
    SvEditLock lock(*m_scheduler);
    object->setPosition(p);
    object->updateBounds(p, glyphSize());
}

void SvGLScore::oscColor(int32_t kind, int32_t ID, int32_t red, int32_t green, int32_t blue)
{
    if (!knownKind(kind))
        return;
    SvObject *object = objectOf(*m_score, kind, ID);
    if (!object) {
        missing("OSC Color", kind);
        return;
    }
    object->setColor(color(red, green, blue));
}

void SvGLScore::oscAct(int32_t kind, int32_t ID, int32_t value)
{
    if (!knownKind(kind))
        return;
    SvObject *object = objectOf(*m_score, kind, ID);
    if (!object) {
        missing("OSC Act", kind);
        return;
    }
    SvEditLock lock(*m_scheduler);
    // Any value other than 1 deactivates the object. This is looser than oscCursorForward, which
    // refuses values other than 0 and 1.
    object->setActive(value == 1);
}

void SvGLScore::oscHost(int32_t kind, int32_t ID, const char *host)
{
    // Only curves and triggers take a host here. This filter is also what makes the casts below
    // valid: objectOf looks in the table of the given kind, so anything that is not a curve must
    // be a trigger.
    if (kind != CurveObject && kind != TriggerObject)
        return;
    SvObject *object = objectOf(*m_score, kind, ID);
    if (!object) {
        missing("OSC Host", kind);
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        const QString text = QString::fromLatin1(host);
        if (kind == CurveObject)
            static_cast<SvCurve *>(object)->setHost(text);
        else
            static_cast<SvTrigger *>(object)->setHost(text);
    }
    oscRefreshRow(kind, ID);
}

void SvGLScore::oscPort(int32_t kind, int32_t ID, int32_t port)
{
    // The same filter as in oscHost, needed for the same reason: the else branch below casts to a
    // trigger without a further test.
    if (kind != CurveObject && kind != TriggerObject)
        return;
    SvObject *object = objectOf(*m_score, kind, ID);
    if (!object) {
        missing("OSC Port", kind);
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        if (kind == CurveObject)
            static_cast<SvCurve *>(object)->setPort(port);
        else
            static_cast<SvTrigger *>(object)->setPort(port);
    }
    oscRefreshRow(kind, ID);
}

// The sign of the length is ignored once it has passed the checks: -5 is stored as 5, while 0 is
// refused. The new length also affects the attached cursors, so they are clamped under the same
// lock and placed again afterwards.
void SvGLScore::oscTrajectLength(int32_t trajectID, float length)
{
    // A length whose line or circle would not be finite is refused like 0.
    if (!m_score->containsTraject(trajectID) || length == 0.0f
        || !m_score->traject(trajectID)->fitsLength(length)) {
        line("OSC Length - Traject doesn't exist (or = 0)");
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        SvTraject *traject = m_score->traject(trajectID);
        traject->setLength(std::fabs(length));
        traject->updateBounds(traject->position(), glyphSize());
        // Must follow setLength, because offsets have to be clamped against the new length. A
        // cursor whose offset equals an old length of 8 would otherwise keep it on a trajectory
        // now 5 long. Cursors on other trajectories, or without one, are skipped.
        for (int32_t id : m_score->cursorIDs()) {
            SvCursor *cursor = m_score->cursor(id);
            if (cursor->parentTraject() && cursor->parentTraject()->id() == trajectID)
                cursor->clampOffsets();
        }
    }
    oscRefreshRow(TrajectObject, trajectID);
    placeCursors();
}

// The radius is checked before the shape, so a line given a radius of 0 gets the first message and
// not the one about lines.
void SvGLScore::oscTrajectRadius(int32_t trajectID, float radius)
{
    // A radius whose circle would not be finite is refused like a radius of 0.
    if (!m_score->containsTraject(trajectID) || radius == 0.0f
        || !SvTraject::finiteCircle(radius, m_score->traject(trajectID)->position())) {
        line("OSC Radius - Circle doesn't exist (or = 0)");
        return;
    }
    SvTraject *traject = m_score->traject(trajectID);
    if (traject->shapeType() != CircleShape) {
        line("OSC Radius - Line ?? ");
        return;
    }
    {
        SvEditLock lock(*m_scheduler);
        // The circle is replaced whole, with the current position as its centre, so only the
        // radius changes.
        traject->setCircle(SvCircle{radius, traject->position()});
        traject->updateBounds(traject->position(), 0.0f);
        // A circle's circumference grows and shrinks with its radius: going from 2 to 1 cuts it
        // from about 12.57 to 6.28. The cursors on this circle are therefore clamped again before
        // the lock is released.
        for (int32_t id : m_score->cursorIDs()) {
            SvCursor *cursor = m_score->cursor(id);
            if (cursor->parentTraject() && cursor->parentTraject()->id() == trajectID)
                cursor->clampOffsets();
        }
    }
    oscRefreshRow(TrajectObject, trajectID);
}
