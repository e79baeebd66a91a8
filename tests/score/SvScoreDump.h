/*
 * Turns a loaded score into plain text that can be compared line by line. load() silences Qt's
 * messages, collects the console lines while the SvScore is built, and passes both to dump().
 * dump() walks through the settings, the next IDs and the object tables in a fixed order; object()
 * writes the fields that the four kinds share, and the loop around it adds the rest. All lines go
 * through one Writer, whose text and indent are carried from call to call.
 */
#pragma once

#include "SvCurve.h"
#include "SvCursor.h"
#include "SvScore.h"
#include "SvSpline.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include "SvStdoutCapture.h"

#include <QByteArray>
#include <QStringList>

#include <cmath>
#include <memory>

// Everything a score loaded from a file holds, as text: the settings field by
// field, every object of the four tables with every field, the next IDs and
// what the load printed. Two loads that read a file the same way give the
// same dump, to the bit of every float.
namespace SvScoreDump {

// Builds the text one line at a time: key() starts a line, the value methods append to it and
// end() closes it. Each value leaves a blank behind it for the next one. With an indent of one,
// key("ID").num(7).end() gives " ID 7" and a line break.
class Writer
{
public:
    Writer &key(const char *name)
    {
        m_out += m_indent;
        m_out += name;
        m_out += ' ';
        return *this;
    }

    Writer &num(float v)
    {
        // Nine digits tell every float apart; the sign tells -0 from 0.
        if (v == 0.0f && std::signbit(v))
            m_out += "-0";
        else
            m_out += QByteArray::number(double(v), 'g', 9);
        m_out += ' ';
        return *this;
    }
    Writer &num(int v)
    {
        m_out += QByteArray::number(v);
        m_out += ' ';
        return *this;
    }
    Writer &flag(bool v) { return num(v ? 1 : 0); }
    Writer &text(const QString &v)
    {
        // Escaped so that a line break or a blank inside a text stays visible.
        m_out += '"';
        for (const QChar c : v) {
            if (c == u'"' || c == u'\\' || c.unicode() < 0x20 || c.unicode() >= 0x7f)
                m_out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
            else
                m_out += char(c.unicode());
        }
        m_out += "\" ";
        return *this;
    }
    Writer &point(const SvPoint &p) { return num(int(p.ID)).num(p.x).num(p.y).num(p.z); }
    Writer &color(const SvColor &c)
    {
        // An invalid QColor reads as black in its components, so the validity goes first to tell
        // it from a real black.
        num(int(c.ID)).flag(c.color.isValid());
        return num(c.color.red()).num(c.color.green()).num(c.color.blue()).num(c.color.alpha());
    }
    Writer &bounds(const SvBounds &b) { return point(b.topLeft).point(b.bottomRight); }

    void end()
    {
        // Only the one separator is cut off, which turns a key without values into the bare name.
        // A text that ends in a blank keeps it, as the closing quote stands in between.
        if (m_out.endsWith(' '))
            m_out.chop(1);
        m_out += '\n';
    }
    void in() { m_indent += ' '; }
    // Each in() needs its out(): a missing one shifts all the lines that follow, while one too
    // many at the outermost level goes unnoticed, since chop() leaves an empty array empty.
    void out() { m_indent.chop(1); }

    QByteArray result() const { return m_out; }

private:
    QByteArray m_out;
    QByteArray m_indent;
};

// Writes the head line and the common fields. On return the indent is still one level deeper, so
// that the caller can add the fields of its own kind; the caller must then call out().
inline void object(Writer &w, const char *kind, int key, const SvObject &o)
{
    // The table key stands next to the object's own ID, so an object filed under another key is
    // visible: key 5 holding object 6 gives "curve 5" followed by " ID 6".
    w.key(kind).num(key).end();
    w.in();
    w.key("ID").num(int(o.id())).end();
    w.key("type").num(int(o.type())).end();
    w.key("customID").num(int(o.customID())).end();
    w.key("groupID").num(int(o.groupID())).end();
    w.key("layer").num(int(o.layer())).end();
    w.key("name").text(o.name()).end();
    w.key("active").flag(o.isActive()).end();
    w.key("selected").flag(o.isSelected()).end();
    w.key("highlighted").flag(o.isHighlighted()).end();
    w.key("position").point(o.position()).end();
    w.key("color").color(o.color()).end();
    w.key("bounds").bounds(o.boundingBox()).end();
}

// The names and the order of the lines are the format: moving, renaming or adding one changes the
// text, so dumps made before and after such a change no longer match.
inline QByteArray dump(const SvScore &score, const QStringList &console)
{
    Writer w;
    w.key("fileRead").flag(score.isFileRead()).end();
    for (const QString &line : console)
        w.key("console").text(line).end();

    const SvEnv e = score.env();
    w.key("env").end();
    w.in();
    w.key("version").text(e.version).end();
    w.key("name").text(e.name).end();
    w.key("path").text(e.path).end();
    w.key("ID").num(int(e.ID)).end();
    w.key("length").num(int(e.length)).end();
    w.key("height").num(int(e.height)).end();
    // These counts come from the settings and not from the tables dumped further down, so a count
    // that disagrees with its table can be seen.
    w.key("nbCurves").num(int(e.nbCurves)).end();
    w.key("nbTrajects").num(int(e.nbTrajects)).end();
    w.key("nbTriggers").num(int(e.nbTriggers)).end();
    w.key("nbCursors").num(int(e.nbCursors)).end();
    w.key("nbComments").num(int(e.nbComments)).end();
    for (const QString &c : e.comments)
        w.key("comment").text(c).end();
    w.key("visualMode").flag(e.visualMode).end();
    w.key("oscOutMode").flag(e.oscOutMode).end();
    w.key("oscInMode").flag(e.oscInMode).end();
    w.key("showTrajects").flag(e.showTrajects).end();
    w.key("showCursors").flag(e.showCursors).end();
    w.key("showCurves").flag(e.showCurves).end();
    w.key("showTriggers").flag(e.showTriggers).end();
    w.key("defaultScanPeriod").num(int(e.defaultScanPeriod)).end();
    w.key("defaultIntValue").num(int(e.defaultIntValue)).end();
    w.key("mappingDefaultMin").num(e.mappingDefaultMin).end();
    w.key("mappingDefaultMax").num(e.mappingDefaultMax).end();
    w.key("displayStep").num(int(e.displayStep)).end();
    w.key("schedulerStep").num(int(e.schedulerStep)).end();
    w.key("backgroundColor").color(e.backgroundColor).end();
    w.key("scoreColor").color(e.scoreColor).end();
    w.key("gridColor").color(e.gridColor).end();
    w.key("zoom").num(e.zoom).end();
    w.key("showGrid").flag(e.showGrid).end();
    w.key("crossesDraw").flag(e.crossesDraw).end();
    w.key("scoreDraw").flag(e.scoreDraw).end();
    w.key("displayOn").flag(e.displayOn).end();
    w.key("circlesDraw").flag(e.circlesDraw).end();
    w.key("rectDraw").flag(e.rectDraw).end();
    w.key("snapGrid").flag(e.snapGrid).end();
    w.key("autoGridStep").flag(e.autoGridStep).end();
    w.key("gridStep").num(e.gridStep).end();
    w.key("showCursorsArea").flag(e.showCursorsArea).end();
    w.key("circlesAlgo").flag(e.circlesAlgo).end();
    w.key("moveCursors").flag(e.moveCursors).end();
    w.key("globalTempo").num(e.globalTempo).end();
    w.key("startTime").num(e.startTime).end();
    w.key("stopTime").num(e.stopTime).end();
    w.key("broadcastMode").flag(e.broadcastMode).end();
    w.key("sendIFmessages").flag(e.sendIFmessages).end();
    w.key("host").text(e.host).end();
    w.key("outPort").num(int(e.outPort)).end();
    w.key("inPort").num(int(e.inPort)).end();
    w.key("curvesOSC").text(e.curvesOSC).end();
    w.key("triggersOSC").text(e.triggersOSC).end();
    w.key("curvesArgs").text(e.curvesArgs.toDigits()).end();
    w.key("triggersArgs").text(e.triggersArgs.toDigits()).end();
    w.key("broadcastAddress").text(e.broadcastAddress).end();
    w.out();

    w.key("next").num(int(score.nextCurveID())).num(int(score.nextTrajectID()))
        .num(int(score.nextCursorID())).num(int(score.nextTriggerID())).end();

    // The dump follows the iteration order of the table, so two equal scores give the same text
    // only if that order depends on the content alone.
    for (auto it = score.curveTable().cbegin(); it != score.curveTable().cend(); ++it) {
        const SvCurve &c = **it;
        object(w, "curve", it.key(), c);
        w.key("drawType").num(int(c.drawType())).end();
        w.key("nbPoints").num(int(c.nbPoints())).end();
        for (const SvPoint &p : c.points())
            w.key("point").point(p).end();
        w.key("realMin").num(c.realMin()).end();
        w.key("realMax").num(c.realMax()).end();
        w.key("scale").num(c.scale()).end();
        w.key("angle").num(c.angle()).end();
        w.key("spatialPeriod").num(int(c.spatialPeriod())).end();
        w.key("host").text(c.host()).end();
        w.key("port").num(int(c.port())).end();
        w.key("edited").flag(c.isEdited()).end();
        w.key("color2").color(c.color2()).end();
        w.key("center").point(c.center()).end();
        w.key("halfWidth").num(c.halfWidth()).end();
        w.key("width").num(c.width()).end();
        w.key("range").num(c.range()).end();
        w.key("texturePath").text(c.texturePath()).end();
        w.key("shape").text(c.shape()).end();
        w.key("transparent").flag(c.isTransparent()).end();
        // A curve without a spline gets a quoted word in place of the numbers, which keeps the
        // line present and cannot be mistaken for a value.
        if (const SvSpline *s = c.spline()) {
            w.key("spline").num(int(s->count())).num(int(s->segmentCount())).point(s->position())
                .num(s->scale()).num(s->min()).num(s->max()).num(s->lowestY()).num(s->highestY())
                .end();
        } else {
            w.key("spline").text(QStringLiteral("none")).end();
        }
        w.out();
    }

    for (auto it = score.trajectTable().cbegin(); it != score.trajectTable().cend(); ++it) {
        const SvTraject &t = **it;
        object(w, "traject", it.key(), t);
        w.key("shapeType").num(int(t.shapeType())).end();
        w.key("orientation").num(int(t.orientation())).end();
        w.key("nbCursors").num(int(t.nbCursors())).end();
        w.key("circle").num(t.circle().radius).point(t.circle().center).end();
        w.key("start").point(t.start()).end();
        w.key("end").point(t.end()).end();
        w.key("length").num(t.length()).end();
        w.key("angle").num(t.angle()).end();
        // All the IDs go on one line in list order. With no cursors the line is just the key.
        w.key("cursorIDs");
        for (const int32_t id : t.cursorIDs())
            w.num(int(id));
        w.end();
        w.out();
    }

    for (auto it = score.cursorTable().cbegin(); it != score.cursorTable().cend(); ++it) {
        const SvCursor &c = **it;
        object(w, "cursor", it.key(), c);
        const SvTraject *parent = c.parentTraject();
        // -1 stands for no parent. The flag is 1 only if looking up the parent's ID in the score
        // gives the very same object, so a pointer to another trajectory with that ID shows as 0.
        // A parent 4 held by the score gives "parent 4 1", none gives "parent -1 0".
        w.key("parent").num(parent ? int(parent->id()) : -1)
            .flag(parent && score.traject(parent->id()) == parent).end();
        w.key("states").num(int(c.nbSpeedStates())).num(int(c.nbWidthStates())).end();
        w.key("offset").num(c.offset()).end();
        w.key("initOffset").num(c.initOffset()).end();
        w.key("finalOffset").num(c.finalOffset()).flag(c.isFinalOffsetSet()).end();
        w.key("forward").flag(c.isForward()).end();
        w.key("mode").num(int(c.mode())).end();
        w.key("directionChanged").flag(c.isDirectionChanged()).end();
        w.key("playFinished").flag(c.isPlayFinished()).end();
        w.key("speedFactor").num(c.speedFactor()).end();
        w.key("width").num(c.width()).end();
        w.key("angle").num(c.angle()).end();
        w.out();
    }

    for (auto it = score.triggerTable().cbegin(); it != score.triggerTable().cend(); ++it) {
        const SvTrigger &t = **it;
        object(w, "trigger", it.key(), t);
        w.key("host").text(t.host()).end();
        w.key("port").num(int(t.port())).end();
        w.key("value").num(int(t.value())).end();
        w.out();
    }
    return w.result();
}

// Loads the file as the program does and dumps the result. Qt's own warnings
// (an out-of-range object colour) are kept out of the dump and of the test log.
inline QByteArray load(const QString &fileName)
{
    // The handler is global to the process and drops all Qt messages, not just warnings, until the
    // previous one is put back. The lambda must capture nothing, or it would not convert to the
    // plain function pointer.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Has to exist before the score is built, because the constructor does the loading and prints
    // while it runs.
    SvStdoutCapture capture;
    auto score = std::make_unique<SvScore>(fileName);
    const QStringList console = capture.lines();
    qInstallMessageHandler(previous);
    return dump(*score, console);
}

} // namespace SvScoreDump
