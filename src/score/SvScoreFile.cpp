// Score file: the writers and the constructor that loads a file.

#include "SvScore.h"

#include "SvCurve.h"
#include "SvCursor.h"
#include "SvNumbers.h"
#include "SvParser.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QSaveFile>
#include <QTextStream>

#include <cfloat>
#include <cmath>

namespace {

// Decides which characters go into the file unchanged. Surrogates count as not plain even when
// they form a valid pair, so that escaped stops at them and checks for the partner itself.
bool isPlain(char16_t c)
{
    return c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'"'
           && !QChar::isSurrogate(c) && c < 0xFFFE;
}

// Attribute text. Besides the four predefined entities, TAB, LF and CR go as
// character references (a parser turns raw ones into blanks), and whatever
// XML 1.0 cannot hold at all becomes U+FFFD, so every file reads back.
QString escaped(const QString &text)
{
    const qsizetype n = text.size();
    const QChar *d = text.constData();
    qsizetype i = 0;
    while (i < n && isPlain(d[i].unicode()))
        ++i;
    // Nothing to escape, the usual case: the string is returned as it came and shares its data
    // instead of being built again.
    if (i == n)
        return text;

    // The plain run found above is copied in one go and the loop carries on from the first special
    // character. The 16 extra places are only a reservation; append grows the string when more are
    // needed.
    QString out;
    out.reserve(n + 16);
    out.append(d, i);
    for (; i < n; ++i) {
        const char16_t c = d[i].unicode();
        switch (c) {
        case u'&': out.append(QLatin1String("&amp;")); break;
        case u'<': out.append(QLatin1String("&lt;")); break;
        case u'>': out.append(QLatin1String("&gt;")); break;
        case u'"': out.append(QLatin1String("&quot;")); break;
        case u'\t': out.append(QLatin1String("&#9;")); break;
        case u'\n': out.append(QLatin1String("&#10;")); break;
        case u'\r': out.append(QLatin1String("&#13;")); break;
        default:
            // A complete pair is copied whole, and the ++i steps over its low half so the loop
            // does not meet it again. For example D83D DE00 passes unchanged, while D83D alone
            // falls through to the replacement character.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(d[i + 1].unicode())) {
                out.append(d[i]);
                out.append(d[++i]);
            } else if (isPlain(c)) {
                out.append(d[i]);
            } else {
                out.append(QChar(QChar::ReplacementCharacter));
            }
        }
    }
    return out;
}

// What the file holds for a float: "inf" or "nan" would read back as 0, so a
// value that is not finite goes as the largest finite float of its sign, and
// NaN as 0.
float storable(float value)
{
    if (std::isnan(value))
        return 0.0f;
    // The sign survives: minus infinity becomes -FLT_MAX, plus infinity FLT_MAX.
    if (std::isinf(value))
        return std::signbit(value) ? -FLT_MAX : FLT_MAX;
    return value;
}

// One start tag at a depth of TABs: "<tag", the attributes in the order they
// are added, each as ` key="value"`, then the ending the caller chooses.
class Tag
{
public:
    // Writing starts in the constructor and each call streams at once, so the order of the calls
    // is the order in the file. A chain must end with exactly one empty() or open(), or the tag
    // stays unfinished.
    Tag(QTextStream &stream, int depth, const char *tag) : m_stream(stream)
    {
        indent(m_stream, depth);
        m_stream << '<' << tag;
    }

    Tag &text(const char *key, const QString &value) { return raw(key, escaped(value)); }
    // Callers cast their integers with int(...) because only int and float overloads exist: an
    // unsigned or 64-bit argument would convert equally well to both and not compile.
    Tag &number(const char *key, int value) { return raw(key, SvNumbers::formatInt(value)); }
    Tag &number(const char *key, float value)
    {
        return raw(key, SvNumbers::formatFloat(storable(value)));
    }
    Tag &flag(const char *key, bool value) { return raw(key, value ? QStringLiteral("1") : QStringLiteral("0")); }

    // The first attributes of every object: "ID" "customID" "groupID" "layer".
    Tag &ids(const SvObject &o)
    {
        return number("ID", int(o.id()))
            .number("customID", int(o.customID()))
            .number("groupID", int(o.groupID()))
            .number("layer", int(o.layer()));
    }

    Tag &nameActive(const SvObject &o) { return text("name", o.name()).flag("active", o.isActive()); }

    Tag &point(SvPoint p)
    {
        return number("ID", int(p.ID)).number("x", p.x).number("y", p.y).number("z", p.z);
    }

    Tag &color(const SvColor &c)
    {
        return number("ID", int(c.ID))
            .number("r", c.color.red())
            .number("g", c.color.green())
            .number("b", c.color.blue())
            .number("a", c.color.alpha());
    }

    // The start tag goes on at the next line; its next attribute follows the
    // TABs without a blank.
    Tag &wrap(int depth)
    {
        // m_wrapped stays set until the next attribute, which raw then writes straight after the
        // TABs: a line break, two TABs and texture_path="..." for wrap(2).
        m_stream << '\n';
        indent(m_stream, depth);
        m_wrapped = true;
        return *this;
    }

    // empty() ends an element without children. After open() the caller writes the children and
    // then calls closeTag with the same depth and tag name.
    void empty() { m_stream << "/>\n"; }
    void open() { m_stream << ">\n"; }

    static void indent(QTextStream &stream, int depth)
    {
        for (int i = 0; i < depth; ++i)
            stream << '\t';
    }

private:
    // Writes the value as it stands. Free text must therefore come through text(), which escapes
    // it; a bare quote here would end the attribute early.
    Tag &raw(const char *key, const QString &value)
    {
        if (!m_wrapped)
            m_stream << ' ';
        // One use only: the attributes after the first one on a wrapped line get their blank
        // again.
        m_wrapped = false;
        m_stream << key << "=\"" << value << '"';
        return *this;
    }

    QTextStream &m_stream;
    bool m_wrapped = false;
};

// Nothing remembers which elements are open, so the depth and tag given here must repeat those of
// the Tag that was ended with open().
void closeTag(QTextStream &stream, int depth, const char *tag)
{
    Tag::indent(stream, depth);
    stream << "</" << tag << ">\n";
}

// The name and path a save under fileName gives the score, and the file it
// writes: ".xml" appended when the name holds none.
struct SaveNames {
    QString file;
    QString name;
    QString path;
};

// Shared by writeFile and setFileName so that both derive the same names. "/a/b/song" gives the
// file "/a/b/song.xml", the path "/a/b/" and the name "song".
SaveNames saveNames(QString fileName)
{
    if (!fileName.contains(QLatin1String(".xml")))
        fileName.append(QLatin1String(".xml"));
    // Without a "/" this is -1, so left(0) makes the path empty and mid(0) takes the whole string
    // as the name.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    SaveNames names;
    names.path = fileName.left(slash + 1);
    names.name = fileName.mid(slash + 1).remove(QLatin1String(".xml"));
    names.file = fileName;
    return names;
}

} // namespace

// Loads in three steps: the settings, then the four object tables, then the handover of the
// objects into this score. A failed load does not stop it; m_fileRead and m_loadError record the
// outcome.
SvScore::SvScore(const QString &fileName)
{
    SvParser parser(fileName);
    m_fileRead = parser.isLoaded();
    m_loadError = parser.loadError();
    SvEnv env = parser.readEnv();

    // Only "/" separates folders; the name attribute in the file is ignored.
    QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    // Cuts the four characters of the ending: "dir/song.xml" has become "song.xml" above and ends
    // as "song".
    if (name.contains(QLatin1String(".xml")))
        name.chop(4);
    env.name = name;

    // The tables set the counts; the next free IDs still start from the
    // counts the file stores.
    const int32_t storedCurves = env.nbCurves;
    const int32_t storedTrajects = env.nbTrajects;
    const int32_t storedCursors = env.nbCursors;
    const int32_t storedTriggers = env.nbTriggers;
    setEnv(env);

    // These maps only point at the objects and own nothing. Ownership comes from takeObjects
    // below, and the maps then tell which object of each ID its table has kept.
    const QMap<int, SvCurve *> curves = parser.readCurves();
    const QMap<int, SvTraject *> trajects = parser.readTrajects();
    const QMap<int, SvCursor *> cursors = parser.readCursors();
    const QMap<int, SvTrigger *> triggers = parser.readTriggers();

    // Objects that a later element displaced from a table are kept too.
    for (std::unique_ptr<SvObject> &object : parser.takeObjects()) {
        // The plain pointer is kept because the branches compare it with the table entry. If two
        // curves carry ID 7, only the one the table holds under 7 is inserted; the other fails the
        // comparison and is adopted. The type is checked before each static_cast, which does no
        // check of its own.
        SvObject *raw = object.get();
        const int32_t id = raw->id();
        if (raw->type() == CurveObject && curves.value(id) == raw)
            insertCurve(std::unique_ptr<SvCurve>(static_cast<SvCurve *>(object.release())));
        else if (raw->type() == TrajectObject && trajects.value(id) == raw)
            insertTraject(std::unique_ptr<SvTraject>(static_cast<SvTraject *>(object.release())));
        else if (raw->type() == CursorObject && cursors.value(id) == raw)
            insertCursor(std::unique_ptr<SvCursor>(static_cast<SvCursor *>(object.release())));
        else if (raw->type() == TriggerObject && triggers.value(id) == raw)
            insertTrigger(std::unique_ptr<SvTrigger>(static_cast<SvTrigger *>(object.release())));
        else
            adopt(std::move(object));
    }

    // Set after the loop, so the stored counts replace whatever value the inserts left here.
    // updateNextIDs must come last, as it starts from these numbers.
    m_nextCurveID = storedCurves;
    m_nextTrajectID = storedTrajects;
    m_nextCursorID = storedCursors;
    m_nextTriggerID = storedTriggers;
    updateNextIDs();
}

// Saves under the given name without renaming the score; setFileName does that. Returns true only
// when every byte was streamed and the new file has taken its place.
bool SvScore::writeFile(QString fileName)
{
    const SaveNames names = saveNames(fileName);

    // The old file stays in place until the new one is complete.
    QSaveFile file(names.file);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    // The settings element carries the new name and path; the score's own
    // record is left alone (the playback thread copies it meanwhile).
    SvEnv env = m_env;
    env.name = names.name;
    env.path = names.path;

    // The write methods below all send their output to m_stream, so it needs its device first. The
    // status is cleared as well, because an error left from an earlier save would make this one
    // count as failed.
    m_stream.setDevice(&file);
    m_stream.resetStatus();
    m_stream.setEncoding(QStringConverter::Utf8);
    m_stream.setGenerateByteOrderMark(false);
    m_stream << "<SvScore>\n";
    writeEnv(env);
    writeCurves();
    writeTrajects();
    writeTriggers();
    m_stream << "</SvScore>\n";
    // The stream buffers its text, so a failed write may show only after the flush; the status is
    // read after it.
    m_stream.flush();
    const bool streamed = m_stream.status() == QTextStream::Ok;
    // The stream is a member and outlives the local file, so it must let go of it before the
    // function returns.
    m_stream.setDevice(nullptr);

    // When streaming failed, commit is not called and QSaveFile discards its temporary file on
    // destruction, which leaves the old file as it was.
    return streamed && file.commit();
}

// Only records the new name and path; nothing is written to disk.
void SvScore::setFileName(const QString &fileName)
{
    const SaveNames names = saveNames(fileName);
    bumpRevision();
    m_env.name = names.name;
    m_env.path = names.path;
}

// Takes the settings as an argument instead of reading m_env, so that writeFile can pass its copy
// with the new name and path.
void SvScore::writeEnv(const SvEnv &e)
{
    QTextStream &s = m_stream;
    s << "\t<SvEnv>\n";
    Tag(s, 2, "XMLVersion").text("v", QStringLiteral("0.639b")).empty();
    Tag(s, 2, "ID")
        .text("name", e.name)
        .number("ID", int(e.ID))
        .text("path", e.path)
        .flag("visualMode", e.visualMode)
        .flag("oscOutMode", e.oscOutMode)
        .flag("oscInMode", e.oscInMode)
        .empty();
    Tag(s, 2, "Bounds").number("length", int(e.length)).number("height", int(e.height)).empty();
    // The counts come from the settings, not from the tables written later. They matter on
    // loading, where the constructor starts the next free IDs from them.
    Tag(s, 2, "Stats")
        .number("nbCurves", int(e.nbCurves))
        .number("nbTrajects", int(e.nbTrajects))
        .number("nbTriggers", int(e.nbTriggers))
        .number("nbCursors", int(e.nbCursors))
        .empty();
    Tag(s, 2, "Time")
        .flag("circlesAlgo", e.circlesAlgo)
        .number("globalTempo", e.globalTempo)
        .number("startTime", e.startTime)
        .number("stopTime", e.stopTime)
        .number("displayStep", int(e.displayStep))
        .number("schedulerStep", int(e.schedulerStep))
        .empty();
    Tag(s, 2, "Network")
        .text("host", e.host)
        .number("inPort", int(e.inPort))
        .number("outPort", int(e.outPort))
        .flag("sendIFmessages", e.sendIFmessages)
        .flag("broadcastMode", e.broadcastMode)
        .text("curvesOSC", e.curvesOSC)
        .text("curvesArgs", e.curvesArgs.toDigits())
        .text("triggersOSC", e.triggersOSC)
        .text("triggersArgs", e.triggersArgs.toDigits())
        .empty();
    Tag(s, 2, "Display")
        .number("zoom", e.zoom)
        .flag("scoreDraw", e.scoreDraw)
        .flag("displayOn", e.displayOn)
        .flag("crossesDraw", e.crossesDraw)
        .empty();
    Tag(s, 2, "BackgroundColor").color(e.backgroundColor).empty();
    Tag(s, 2, "ScoreColor").color(e.scoreColor).empty();
    Tag(s, 2, "GridColor").color(e.gridColor).empty();
    // Three fixed values with no setting behind them.
    Tag(s, 2, "Render").flag("texturing", true).flag("transparency", true).flag("background", false).empty();
    Tag(s, 2, "Grid")
        .flag("showGrid", e.showGrid)
        .flag("snapGrid", e.snapGrid)
        .flag("autoGridStep", e.autoGridStep)
        .number("gridStep", e.gridStep)
        .empty();
    Tag(s, 2, "Trajects").flag("show", e.showTrajects).empty();
    Tag(s, 2, "Cursors").flag("show", e.showCursors).flag("showCursorsArea", e.showCursorsArea).empty();
    Tag(s, 2, "Curves")
        .flag("show", e.showCurves)
        .flag("circlesDraw", e.circlesDraw)
        .flag("rectDraw", e.rectDraw)
        .number("mappingDefaultMin", e.mappingDefaultMin)
        .number("mappingDefaultMax", e.mappingDefaultMax)
        .number("defaultScanPeriod", int(e.defaultScanPeriod))
        .empty();
    Tag(s, 2, "Triggers").flag("show", e.showTriggers).number("defaultIntValue", int(e.defaultIntValue)).empty();
    // The list itself, whatever nbComments says.
    for (const QString &comment : e.comments)
        Tag(s, 2, "comment").text("str", comment).empty();
    s << "\t</SvEnv>\n";
}

void SvScore::writeCurves()
{
    QTextStream &s = m_stream;
    for (const SvCurve *c : std::as_const(m_curves)) {
        // Taken once, so that nbPoints and the SvPoint elements below come from the same list and
        // agree.
        const QVector<SvPoint> points = c->points();
        // Unlike the flags, which go as 1 or 0, transparency is written as the words "true" or
        // "false".
        Tag(s, 1, "SvCurve")
            .ids(*c)
            .nameActive(*c)
            .number("nbPoints", int(points.size()))
            .text("transparency", c->isTransparent() ? QStringLiteral("true") : QStringLiteral("false"))
            .wrap(2)
            .text("texture_path", c->texturePath())
            .text("shape", c->shape())
            .number("drawType", int(c->drawType()))
            .number("angle", c->angle())
            .number("realMin", c->realMin())
            .number("realMax", c->realMax())
            .number("scale", c->scale())
            .number("spatialPeriod", int(c->spatialPeriod()))
            .text("host", c->host())
            .number("port", int(c->port()))
            .open();
        // Both colours use the same tag, so only their order tells them apart: color2 first, then
        // color.
        Tag(s, 2, "color").color(c->color2()).empty();
        Tag(s, 2, "color").color(c->color()).empty();
        Tag(s, 2, "Position").point(c->position()).empty();
        for (const SvPoint &p : points)
            Tag(s, 2, "SvPoint").point(p).empty();
        closeTag(s, 1, "SvCurve");
    }
}

void SvScore::writeTrajects()
{
    QTextStream &s = m_stream;
    for (const SvTraject *t : std::as_const(m_trajects)) {
        Tag(s, 1, "SvTraject").ids(*t).nameActive(*t).number("nbCursors", int(t->nbCursors())).open();
        Tag(s, 2, "color").color(t->color()).empty();
        // The shape element is written for every type. One that is neither circle nor line gets
        // the type number and no children.
        Tag(s, 2, "shape").number("type", int(t->shapeType())).open();
        if (t->shapeType() == CircleShape) {
            const SvCircle circle = t->circle();
            Tag(s, 3, "circle").point(circle.center).number("radius", circle.radius).empty();
        } else if (t->shapeType() == LineShape) {
            // Start and end are both plain SvPoint elements; the first is the start, so their
            // order must stay.
            Tag(s, 3, "Orientation").number("type", int(t->orientation())).empty();
            Tag(s, 3, "SvPoint").point(t->start()).empty();
            Tag(s, 3, "SvPoint").point(t->end()).empty();
        }
        closeTag(s, 2, "shape");
        // Cursors are nested in their traject and writeFile has no pass of its own for them, so a
        // cursor that no traject lists is not saved.
        const QList<int32_t> cursorIDs = t->cursorIDs();
        for (const int32_t id : cursorIDs)
            writeCursor(id);
        closeTag(s, 1, "SvTraject");
    }
}

void SvScore::writeCursor(int32_t ID)
{
    // An ID without an entry yields null and is skipped before any output, so no half element is
    // left behind.
    const SvCursor *c = m_cursors.value(ID);
    if (!c)
        return;
    QTextStream &s = m_stream;
    // The parent's ID is read through parentTraject(), so a cursor in the table must have a parent
    // traject when the score is saved.
    Tag(s, 2, "SvCursor")
        .ids(*c)
        .number("parentID", int(c->parentTraject()->id()))
        .nameActive(*c)
        .flag("playFinished", c->isPlayFinished())
        .flag("forward", c->isForward())
        .number("mode", int(c->mode()))
        .number("offset", c->offset())
        .number("init_offset", c->initOffset())
        .number("final_offset", c->finalOffset())
        .number("width", c->width())
        .open();
    Tag(s, 3, "color").color(c->color()).empty();
    Tag(s, 3, "SvPoint").point(c->position()).empty();
    Tag(s, 3, "factor").number("coeff", c->speedFactor()).empty();
    closeTag(s, 2, "SvCursor");
}

void SvScore::writeTriggers()
{
    QTextStream &s = m_stream;
    for (const SvTrigger *t : std::as_const(m_triggers)) {
        Tag(s, 1, "SvTrigger")
            .ids(*t)
            .nameActive(*t)
            .wrap(2)
            .text("host", t->host())
            .number("port", int(t->port()))
            .number("value", int(t->value()))
            .open();
        Tag(s, 2, "color").color(t->color()).empty();
        Tag(s, 2, "SvPoint").point(t->position()).empty();
        closeTag(s, 1, "SvTrigger");
    }
}
