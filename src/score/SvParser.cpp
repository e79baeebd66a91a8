#include "SvParser.h"

#include "SvConsole.h"
#include "SvCurve.h"
#include "SvCursor.h"
#include "SvNumbers.h"
#include "SvStartTagGuard.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Names are matched without their namespace prefix, and of two attributes
// with one local name the later counts, as the toolkit's DOM has it.
QStringView valueOf(const QXmlStreamAttributes &a, QLatin1StringView name)
{
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        const QXmlStreamAttribute &attribute = a.at(i);
        if (attribute.name() == name)
            return attribute.value();
    }
    return {};
}

QString text(const QXmlStreamAttributes &a, QLatin1StringView name)
{
    return valueOf(a, name).toString();
}

int intOf(const QXmlStreamAttributes &a, QLatin1StringView name)
{
    return SvNumbers::toInt(valueOf(a, name));
}

float floatOf(const QXmlStreamAttributes &a, QLatin1StringView name)
{
    return SvNumbers::toFloat(valueOf(a, name));
}

// Object flags: anything that begins with 1 ("1", "10", "1x").
bool flagOf(const QXmlStreamAttributes &a, QLatin1StringView name)
{
    return valueOf(a, name).startsWith(u'1');
}

// Settings flags: exactly "1".
bool boolOf(const QXmlStreamAttributes &a, QLatin1StringView name)
{
    return valueOf(a, name) == u"1"_s;
}

SvPoint pointOf(const QXmlStreamAttributes &a)
{
    return SvPoint{intOf(a, "ID"_L1), floatOf(a, "x"_L1), floatOf(a, "y"_L1), floatOf(a, "z"_L1)};
}

// An object colour as the file gives it. It becomes a colour only when its
// reader runs, and once for each reader that finds it, as with the DOM:
// a channel outside 0..255 makes the whole colour invalid, and Qt warns.
struct RawColor {
    int ID = 0;
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

RawColor rawColorOf(const QXmlStreamAttributes &a)
{
    return RawColor{intOf(a, "ID"_L1), intOf(a, "r"_L1), intOf(a, "g"_L1), intOf(a, "b"_L1),
                    intOf(a, "a"_L1)};
}

QList<SvColor> colorsOf(const QList<RawColor> &raw)
{
    QList<SvColor> colors;
    colors.reserve(raw.size());
    for (const RawColor &c : raw) {
        QColor color;
        color.setRgb(c.r, c.g, c.b, c.a);
        colors.append(SvColor{c.ID, color});
    }
    return colors;
}

// Settings colours are limited channel by channel.
SvColor envColorOf(const QXmlStreamAttributes &a)
{
    const auto channel = [&](QLatin1StringView name) { return qBound(0, intOf(a, name), 255); };
    return SvColor{intOf(a, "ID"_L1),
                   QColor(channel("r"_L1), channel("g"_L1), channel("b"_L1), channel("a"_L1))};
}

struct Shared {
    int ID = 0;
    int customID = 0;
    int groupID = 0;
    int layer = 0;
    QString name;
    bool active = false;
};

Shared sharedOf(const QXmlStreamAttributes &a)
{
    return Shared{intOf(a, "ID"_L1),    intOf(a, "customID"_L1), intOf(a, "groupID"_L1),
                  intOf(a, "layer"_L1), text(a, "name"_L1),      flagOf(a, "active"_L1)};
}

// The children of the settings element that the reader looks up.
constexpr std::array<QLatin1StringView, 17> envChildren{
    "Version"_L1,  "XMLVersion"_L1,      "ID"_L1,         "Bounds"_L1,    "Stats"_L1,
    "Time"_L1,     "Network"_L1,         "Display"_L1,    "BackgroundColor"_L1,
    "ScoreColor"_L1, "GridColor"_L1,     "Grid"_L1,       "Trajects"_L1,  "Cursors"_L1,
    "Curves"_L1,   "Triggers"_L1,        "Render"_L1};

template <typename Tag>
int envChild(Tag tag)
{
    for (size_t i = 0; i < envChildren.size(); ++i)
        if (envChildren[i] == tag)
            return int(i);
    return -1;
}

// What each object element yields: its own attributes, and of its
// descendants what the readers take (every point or colour, or the first).
struct CurveRecord {
    Shared shared;
    // The first is the second colour, the next the object's.
    QList<RawColor> colors;
    SvPoint position;
    bool hasPosition = false;
    QVector<SvPoint> points;
    QString texturePath;
    QString shape;
    QString host;
    float angle = 0.0f;
    float realMin = 0.0f;
    float realMax = 0.0f;
    float scale = 0.0f;
    int spatialPeriod = 0;
    int port = 0;
    int drawType = 0;
};

struct TrajectRecord {
    Shared shared;
    int nbCursors = 0;
    QList<int> cursorIDs;
    QList<RawColor> colors;
    int shapeType = 0;
    bool hasShape = false;
    SvCircle circle;
    bool hasCircle = false;
    int orientation = 0;
    bool hasOrientation = false;
    // Only the first two points are used (a line's start and end).
    std::array<SvPoint, 2> points;
    int nbPoints = 0;
};

struct CursorRecord {
    Shared shared;
    int parentID = 0;
    bool playFinished = false;
    bool forward = false;
    int mode = 0;
    float offset = 0.0f;
    float initOffset = 0.0f;
    float finalOffset = 0.0f;
    float width = 0.0f;
    SvPoint position;
    bool hasPosition = false;
    QList<RawColor> colors;
    float factor = 0.0f;
    bool hasFactor = false;
};

struct TriggerRecord {
    Shared shared;
    SvPoint position;
    bool hasPosition = false;
    QList<RawColor> colors;
    QString host;
    int port = 0;
    int value = 0;
};

enum class Kind { Curve, Traject, Cursor, Trigger, Env };

// An open element whose descendants feed a record.
struct Collector {
    Kind kind;
    int depth;
    qsizetype index;
    // An object inside one of its own kind takes its descendants alone:
    // the outer one pauses meanwhile (the one it pauses, or -1).
    qsizetype paused = -1;
    bool active = true;
};

} // namespace

struct SvParser::Document {
    bool hasEnv = false;
    std::array<QXmlStreamAttributes, envChildren.size()> envAttributes;
    std::array<bool, envChildren.size()> envFound{};
    QStringList comments;
    std::vector<CurveRecord> curves;
    std::vector<TrajectRecord> trajects;
    std::vector<CursorRecord> cursors;
    std::vector<TriggerRecord> triggers;

    void read(QXmlStreamReader &reader);
    void collect(const Collector &c, QStringView tag, const QXmlStreamAttributes &a);
};

void SvParser::Document::read(QXmlStreamReader &reader)
{
    // Usually two at most are open (a trajectory and its cursor); never
    // more than the depth limit.
    std::vector<Collector> open;
    int depth = 0;
    // So each element feeds one object of each kind at most.
    const auto push = [&](Kind kind, qsizetype index) {
        Collector c{kind, depth, index};
        for (qsizetype i = qsizetype(open.size()) - 1; i >= 0; --i) {
            if (open[size_t(i)].kind == kind && open[size_t(i)].active) {
                open[size_t(i)].active = false;
                c.paused = i;
                break;
            }
        }
        open.push_back(c);
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!open.empty() && open.back().depth == depth) {
                if (open.back().paused >= 0)
                    open[size_t(open.back().paused)].active = true;
                open.pop_back();
            }
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > maxDepth) {
            reader.raiseError(QStringLiteral("nesting deeper than %1 elements").arg(maxDepth));
            break;
        }
        const QStringView tag = reader.name();
        const QXmlStreamAttributes a = reader.attributes();
        for (const Collector &c : open)
            if (c.active)
                collect(c, tag, a);

        if (tag == u"SvCurve") {
            CurveRecord &r = curves.emplace_back();
            r.shared = sharedOf(a);
            r.texturePath = text(a, "texture_path"_L1);
            r.shape = text(a, "shape"_L1);
            r.angle = floatOf(a, "angle"_L1);
            r.realMin = floatOf(a, "realMin"_L1);
            r.realMax = floatOf(a, "realMax"_L1);
            r.scale = floatOf(a, "scale"_L1);
            r.spatialPeriod = intOf(a, "spatialPeriod"_L1);
            r.host = text(a, "host"_L1);
            r.port = intOf(a, "port"_L1);
            r.drawType = intOf(a, "drawType"_L1);
            push(Kind::Curve, qsizetype(curves.size()) - 1);
        } else if (tag == u"SvTraject") {
            TrajectRecord &r = trajects.emplace_back();
            r.shared = sharedOf(a);
            r.nbCursors = intOf(a, "nbCursors"_L1);
            push(Kind::Traject, qsizetype(trajects.size()) - 1);
        } else if (tag == u"SvCursor") {
            CursorRecord &r = cursors.emplace_back();
            r.shared = sharedOf(a);
            r.parentID = intOf(a, "parentID"_L1);
            r.playFinished = flagOf(a, "playFinished"_L1);
            r.forward = flagOf(a, "forward"_L1);
            r.mode = intOf(a, "mode"_L1);
            r.offset = floatOf(a, "offset"_L1);
            r.initOffset = floatOf(a, "init_offset"_L1);
            r.finalOffset = floatOf(a, "final_offset"_L1);
            r.width = floatOf(a, "width"_L1);
            push(Kind::Cursor, qsizetype(cursors.size()) - 1);
        } else if (tag == u"SvTrigger") {
            TriggerRecord &r = triggers.emplace_back();
            r.shared = sharedOf(a);
            r.host = text(a, "host"_L1);
            r.port = intOf(a, "port"_L1);
            r.value = intOf(a, "value"_L1);
            push(Kind::Trigger, qsizetype(triggers.size()) - 1);
        } else if (tag == u"SvEnv" && !hasEnv) {
            // Only the first settings element counts.
            hasEnv = true;
            push(Kind::Env, 0);
        }
    }
}

void SvParser::Document::collect(const Collector &c, QStringView tag, const QXmlStreamAttributes &a)
{
    switch (c.kind) {
    case Kind::Curve: {
        CurveRecord &r = curves[size_t(c.index)];
        if (tag == u"SvPoint") {
            r.points.append(pointOf(a));
        } else if (tag == u"color") {
            r.colors.append(rawColorOf(a));
        } else if (tag == u"Position" && !r.hasPosition) {
            r.position = pointOf(a);
            r.hasPosition = true;
        }
        break;
    }
    case Kind::Traject: {
        TrajectRecord &r = trajects[size_t(c.index)];
        if (tag == u"SvCursor") {
            r.cursorIDs.append(intOf(a, "ID"_L1));
        } else if (tag == u"SvPoint") {
            if (r.nbPoints < 2)
                r.points[size_t(r.nbPoints)] = pointOf(a);
            ++r.nbPoints;
        } else if (tag == u"color") {
            r.colors.append(rawColorOf(a));
        } else if (tag == u"shape" && !r.hasShape) {
            r.shapeType = intOf(a, "type"_L1);
            r.hasShape = true;
        } else if (tag == u"circle" && !r.hasCircle) {
            r.circle = SvCircle{floatOf(a, "radius"_L1), pointOf(a)};
            r.hasCircle = true;
        } else if (tag == u"Orientation" && !r.hasOrientation) {
            r.orientation = intOf(a, "type"_L1);
            r.hasOrientation = true;
        }
        break;
    }
    case Kind::Cursor: {
        CursorRecord &r = cursors[size_t(c.index)];
        if (tag == u"SvPoint" && !r.hasPosition) {
            r.position = pointOf(a);
            r.hasPosition = true;
        } else if (tag == u"color") {
            r.colors.append(rawColorOf(a));
        } else if (tag == u"factor" && !r.hasFactor) {
            r.factor = floatOf(a, "coeff"_L1);
            r.hasFactor = true;
        }
        break;
    }
    case Kind::Trigger: {
        TriggerRecord &r = triggers[size_t(c.index)];
        if (tag == u"SvPoint" && !r.hasPosition) {
            r.position = pointOf(a);
            r.hasPosition = true;
        } else if (tag == u"color") {
            r.colors.append(rawColorOf(a));
        }
        break;
    }
    case Kind::Env: {
        if (tag == u"comment") {
            comments.append(text(a, "str"_L1));
            break;
        }
        const int k = envChild(tag);
        if (k >= 0 && !envFound[size_t(k)]) {
            envAttributes[size_t(k)] = a;
            envFound[size_t(k)] = true;
        }
        break;
    }
    }
}

SvParser::SvParser(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error.reason = QFileInfo::exists(fileName)
                             ? QStringLiteral("cannot be read: ") + file.errorString()
                             : QStringLiteral("file not found");
        SvConsole::line(QStringLiteral("AARGH : XML loading failed !!! "));
        return;
    }
    loadDocument(&file);
}

SvParser::~SvParser() = default;

void SvParser::loadDocument(QIODevice *device)
{
    auto document = std::make_unique<Document>();
    SvStartTagGuard guard(device, maxAttributes, maxNamespaces, maxNamespaceBytes);
    // Unbuffered: each read of the reader is one read of the guard, so the
    // short read that stops before a bad sequence is not joined with the
    // next one, which the reader's decoder would then fail as a whole.
    guard.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QXmlStreamReader reader(&guard);
    reader.setNamespaceProcessing(true);
    document->read(reader);
    m_error = {};
    static const QString badEncoding =
        QCoreApplication::translate("QXmlStream", "Encountered incorrectly encoded content.");
    const bool utf8 = guard.checksUtf8();
    // The guard hands a bad sequence over only in a read of its own, so the
    // reader has read everything before it. It fails that read as a whole,
    // standing before it or reporting a premature end; the guard knows the
    // byte. An error of the reader's own that stands before it comes first.
    const auto badFirst = [&] {
        if (!reader.hasError() || !utf8 || !guard.badUtf8Passed())
            return false;
        if (reader.errorString() == badEncoding
            || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return true;
        const qint64 line = reader.lineNumber();
        return line > guard.badUtf8Line()
               || (line == guard.badUtf8Line() && reader.columnNumber() >= guard.badUtf8Column());
    };
    if (badFirst()) {
        m_error = {badEncoding, guard.badUtf8Line(), guard.badUtf8Column()};
    } else if (reader.hasError()
               && !((guard.refused() || guard.sourceFailed())
                    && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)) {
        // The reader stops at the end of what the guard passed on: an error
        // of its own came first in the file, running out of text did not.
        // Before the first character of a line it stands at column 0.
        m_error = {reader.errorString(), reader.lineNumber(),
                   std::max<qint64>(1, reader.columnNumber())};
    } else if (guard.sourceFailed()) {
        m_error.reason = QStringLiteral("cannot be read: ") + device->errorString();
    } else if (guard.refusal() == SvStartTagGuard::Refusal::Attributes) {
        m_error = {QStringLiteral("start tag with more than %1 attributes").arg(maxAttributes),
                   guard.refusedLine(), guard.refusedColumn()};
    } else if (guard.refusal() == SvStartTagGuard::Refusal::DocumentType) {
        m_error = {QStringLiteral("document type declarations are not read"), guard.refusedLine(),
                   guard.refusedColumn()};
    } else if (guard.refusal() == SvStartTagGuard::Refusal::MisplacedDocumentType) {
        m_error = {QStringLiteral("document type declaration out of place"), guard.refusedLine(),
                   guard.refusedColumn()};
    } else if (guard.refusal() == SvStartTagGuard::Refusal::Entity) {
        // In the reader's words, as it refuses one when no outside file is
        // named.
        m_error = {QCoreApplication::translate("QXmlStream", "Entity '%1' not declared.")
                       .arg(guard.refusedEntity()),
                   guard.refusedLine(), guard.refusedColumn()};
    } else if (guard.refusal() == SvStartTagGuard::Refusal::Encoding) {
        const QString &name = guard.refusedEncoding();
        m_error = {(name.isEmpty() ? QStringLiteral("this encoding")
                                   : QStringLiteral("encoding ") + name)
                       + QStringLiteral(" is not read: score files are UTF-8"),
                   guard.refusedLine(), guard.refusedColumn()};
    } else if (guard.refusal() == SvStartTagGuard::Refusal::UndefinedByte) {
        const QString byte = QString::number(guard.refusedByte(), 16).toUpper();
        m_error = {QStringLiteral("byte 0x%1 is not defined in encoding %2")
                       .arg(byte, guard.refusedEncoding()),
                   guard.refusedLine(), guard.refusedColumn()};
    } else if (guard.refusal() == SvStartTagGuard::Refusal::BadUtf8) {
        // As the toolkit's own decoder would fail it.
        m_error = {badEncoding, guard.refusedLine(), guard.refusedColumn()};
    } else if (guard.refusal() == SvStartTagGuard::Refusal::Namespaces) {
        m_error = {QStringLiteral("more than %1 namespace declarations in scope").arg(maxNamespaces),
                   guard.refusedLine(), guard.refusedColumn()};
    } else if (guard.refusal() == SvStartTagGuard::Refusal::NamespaceBytes) {
        m_error = {QStringLiteral("more than %1 bytes of namespace URIs in scope")
                       .arg(maxNamespaceBytes),
                   guard.refusedLine(), guard.refusedColumn()};
    }
    if (m_error.isError()) {
        m_document.reset();
        m_loaded = false;
        SvConsole::line(QStringLiteral("AARGH : XML loading failed !!! "));
        return;
    }
    m_document = std::move(document);
    m_loaded = true;
}

template <typename T>
T *SvParser::keep(std::unique_ptr<T> object)
{
    T *raw = object.get();
    m_created.push_back(std::move(object));
    return raw;
}

std::vector<std::unique_ptr<SvObject>> SvParser::takeObjects()
{
    return std::exchange(m_created, {});
}

SvEnv SvParser::readEnv() const
{
    // Fields that no attribute carries (moveCursors) keep the new-score
    // defaults, and so does everything when the file has no settings.
    SvEnv env;
    env.version.clear();
    env.path.clear();

    if (!m_document || !m_document->hasEnv)
        return env;
    const Document &d = *m_document;
    // A missing child reads as one without attributes.
    const auto child = [&](QLatin1StringView tag) -> const QXmlStreamAttributes & {
        return d.envAttributes[size_t(envChild(tag))];
    };

    const QString older = text(child("Version"_L1), "v"_L1);
    env.version = older.contains("0.6"_L1) ? older : text(child("XMLVersion"_L1), "v"_L1);
    const float number = SvNumbers::toFloat(QString(env.version).remove(QLatin1Char('b')));
    SvConsole::line(QStringLiteral("XML Version Number Parsed: ")
                    + SvNumbers::formatFixed6(double(number)));
    const double version = double(number);

    const QXmlStreamAttributes &id = child("ID"_L1);
    env.name = text(id, "name"_L1);
    env.ID = intOf(id, "ID"_L1);
    env.visualMode = boolOf(id, "visualMode"_L1);
    env.oscOutMode = boolOf(id, "oscOutMode"_L1);
    env.oscInMode = boolOf(id, "oscInMode"_L1);

    const QXmlStreamAttributes &bounds = child("Bounds"_L1);
    env.length = intOf(bounds, "length"_L1);
    env.height = intOf(bounds, "height"_L1);

    const QXmlStreamAttributes &stats = child("Stats"_L1);
    env.nbCurves = intOf(stats, "nbCurves"_L1);
    env.nbTrajects = intOf(stats, "nbTrajects"_L1);
    env.nbTriggers = intOf(stats, "nbTriggers"_L1);
    env.nbCursors = intOf(stats, "nbCursors"_L1);

    const QXmlStreamAttributes &time = child("Time"_L1);
    env.circlesAlgo = boolOf(time, "circlesAlgo"_L1);
    env.globalTempo = floatOf(time, "globalTempo"_L1);
    env.startTime = floatOf(time, "startTime"_L1);
    env.stopTime = floatOf(time, "stopTime"_L1);
    env.displayStep = intOf(time, "displayStep"_L1);
    env.schedulerStep = intOf(time, "schedulerStep"_L1);

    const QXmlStreamAttributes &network = child("Network"_L1);
    env.host = text(network, "host"_L1);
    env.inPort = intOf(network, "inPort"_L1);
    env.outPort = intOf(network, "outPort"_L1);
    env.broadcastMode = boolOf(network, "broadcastMode"_L1);
    env.curvesOSC = text(network, "curvesOSC"_L1);
    env.triggersOSC = text(network, "triggersOSC"_L1);
    if (version >= 0.6385) {
        env.sendIFmessages = boolOf(network, "sendIFmessages"_L1);
        env.curvesArgs = SvCurveArgs::fromDigits(text(network, "curvesArgs"_L1));
        env.triggersArgs = SvTriggerArgs::fromDigits(text(network, "triggersArgs"_L1));
    } else {
        env.sendIFmessages = false;
        env.curvesArgs = SvCurveArgs();
        env.triggersArgs = SvTriggerArgs();
    }

    const QXmlStreamAttributes &display = child("Display"_L1);
    env.zoom = floatOf(display, "zoom"_L1);
    env.scoreDraw = boolOf(display, "scoreDraw"_L1);
    env.displayOn = boolOf(display, "displayOn"_L1);
    env.crossesDraw = boolOf(display, "crossesDraw"_L1);

    env.backgroundColor = envColorOf(child("BackgroundColor"_L1));
    env.scoreColor = envColorOf(child("ScoreColor"_L1));
    env.gridColor = version >= 0.6375 ? envColorOf(child("GridColor"_L1))
                                      : SvColor{0, QColor(255, 255, 255, 255)};

    const QXmlStreamAttributes &grid = child("Grid"_L1);
    env.showGrid = boolOf(grid, "showGrid"_L1);
    env.snapGrid = boolOf(grid, "snapGrid"_L1);
    env.autoGridStep = boolOf(grid, "autoGridStep"_L1);
    env.gridStep = floatOf(grid, "gridStep"_L1);

    env.showTrajects = boolOf(child("Trajects"_L1), "show"_L1);

    const QXmlStreamAttributes &cursors = child("Cursors"_L1);
    env.showCursors = boolOf(cursors, "show"_L1);
    env.showCursorsArea = boolOf(cursors, "showCursorsArea"_L1);

    const QXmlStreamAttributes &curves = child("Curves"_L1);
    env.showCurves = boolOf(curves, "show"_L1);
    env.circlesDraw = boolOf(curves, "circlesDraw"_L1);
    env.rectDraw = boolOf(curves, "rectDraw"_L1);
    env.mappingDefaultMin = floatOf(curves, "mappingDefaultMin"_L1);
    env.mappingDefaultMax = floatOf(curves, "mappingDefaultMax"_L1);
    env.defaultScanPeriod = intOf(curves, version <= 0.6355 ? "defaultSpatialPeriod"_L1
                                                            : "defaultScanPeriod"_L1);

    const QXmlStreamAttributes &triggers = child("Triggers"_L1);
    env.showTriggers = boolOf(triggers, "show"_L1);
    env.defaultIntValue = intOf(triggers, "defaultIntValue"_L1);

    env.comments = d.comments;
    env.nbComments = int32_t(env.comments.size());

    env.broadcastAddress = QStringLiteral("255.255.255.255");
    return env;
}

// Each reader makes the objects of its kind in the order their elements
// start, so that of two under one ID the later one stays in the table, and
// then lets go of the records.
QMap<int, SvCurve *> SvParser::readCurves()
{
    if (!m_document)
        return m_curves;
    for (CurveRecord &r : m_document->curves) {
        const Shared &s = r.shared;
        const QList<SvColor> colors = colorsOf(r.colors);
        SvCurve *curve = keep(std::make_unique<SvCurve>(
            s.ID, s.customID, s.groupID, s.layer, s.name, s.active, r.position, colors.value(1),
            r.points, int32_t(r.points.size()), colors.value(0), true, r.texturePath, r.shape,
            r.realMin, r.realMax, r.scale, r.angle, r.spatialPeriod, r.host, r.port));
        // A curve of fewer than two points keeps draw type 7 without a spline.
        curve->setDrawType(r.drawType);
        curve->setAngle(r.angle);
        m_curves.insert(s.ID, curve);
        r.points = {};
    }
    m_document->curves = {};
    return m_curves;
}

QMap<int, SvTraject *> SvParser::readTrajects()
{
    if (!m_document)
        return m_trajects;
    for (const TrajectRecord &r : m_document->trajects) {
        const Shared &s = r.shared;
        const int shapeType = r.shapeType;
        const SvCircle circle = shapeType == CircleShape ? r.circle : SvCircle{};
        const SvPoint position = shapeType == CircleShape ? circle.center : SvPoint{};

        SvTraject *traject = keep(std::make_unique<SvTraject>(
            s.ID, s.customID, s.groupID, s.layer, s.name, s.active, position,
            colorsOf(r.colors).value(0), shapeType,
            r.nbCursors, r.cursorIDs));

        if (shapeType == CircleShape) {
            traject->setCircle(circle);
            traject->updateBounds(circle.center, 1.0f);
        } else if (shapeType == LineShape) {
            // The trajectory's own points come before those of its cursors.
            const SvPoint start = r.nbPoints > 0 ? r.points[0] : SvPoint{};
            const SvPoint end = r.nbPoints > 1 ? r.points[1] : SvPoint{};
            traject->setLine(start, end);
            traject->setPosition(start);
            traject->updateBounds(start, 1.0f);
            traject->setOrientation(r.orientation);
        }
        m_trajects.insert(s.ID, traject);
    }
    m_document->trajects = {};
    return m_trajects;
}

QMap<int, SvCursor *> SvParser::readCursors()
{
    if (!m_document)
        return m_cursors;
    QList<int> orphans;
    // Every cursor made, in document order: those that no kept list holds
    // are listed at the end.
    QList<SvCursor *> unlisted;
    for (const CursorRecord &r : m_document->cursors) {
        const Shared &s = r.shared;
        SvTraject *parent = m_trajects.value(r.parentID);
        if (!parent) {
            // Every cursor needs its trajectory; a file that names a missing
            // one loses that cursor rather than the whole score.
            SvConsole::line(QStringLiteral("Cursor %1 not loaded: no trajectory %2 in the file")
                                .arg(s.ID)
                                .arg(r.parentID));
            orphans.append(s.ID);
            continue;
        }

        SvCursor *cursor = keep(std::make_unique<SvCursor>(
            s.ID, s.customID, s.groupID, s.layer, parent, s.name, s.active, r.position,
            colorsOf(r.colors).value(0), r.playFinished, r.forward, r.mode, nullptr, nullptr, 0,
            0, r.width, r.initOffset, r.finalOffset));
        cursor->setOffset(r.offset);
        cursor->setSpeedFactor(r.factor);
        m_cursors.insert(s.ID, cursor);
        unlisted.append(cursor);
    }
    m_document->cursors = {};

    // An ID stays listed when another element created a cursor under it.
    // One pass over the lists: one per left-out cursor grows with the square.
    QSet<int32_t> gone;
    for (const int id : std::as_const(orphans))
        if (!m_cursors.contains(id))
            gone.insert(id);
    if (!gone.isEmpty())
        for (SvTraject *traject : std::as_const(m_trajects))
            traject->removeCursorIDs(gone);

    // Only the lists are written, so a cursor that none of them holds would
    // be lost on the next save: one from outside every trajectory element,
    // or one nested in a trajectory that a later element of its ID
    // displaced. The trajectory it runs on takes it, after its nested ones.
    // An ID some list already holds is written there.
    if (!unlisted.isEmpty()) {
        QSet<int32_t> listed;
        for (const SvTraject *traject : std::as_const(m_trajects))
            for (const int32_t id : traject->cursorIDs())
                listed.insert(id);
        for (SvCursor *cursor : std::as_const(unlisted)) {
            const int32_t id = cursor->id();
            // A later element under the same ID displaced this one.
            if (m_cursors.value(id) != cursor || listed.contains(id))
                continue;
            cursor->parentTraject()->addCursorID(id);
            listed.insert(id);
        }
    }
    return m_cursors;
}

QMap<int, SvTrigger *> SvParser::readTriggers()
{
    if (!m_document)
        return m_triggers;
    for (const TriggerRecord &r : m_document->triggers) {
        const Shared &s = r.shared;
        SvPoint position = r.position;
        position.ID = 0;
        SvTrigger *trigger = keep(std::make_unique<SvTrigger>(
            s.ID, s.customID, s.groupID, s.layer, s.name, s.active, position,
            colorsOf(r.colors).value(0), r.host,
            r.port, r.value));
        m_triggers.insert(s.ID, trigger);
    }
    m_document->triggers = {};
    return m_triggers;
}
