#include "SvParser.h"

#include "SvConsole.h"
#include "SvCurve.h"
#include "SvCursor.h"
#include "SvNumbers.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QDomElement>
#include <QDomNodeList>
#include <QFile>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Pre-order walk of the elements below root, root itself excluded. Stops
// when visit returns true; returns whether it stopped.
template <typename Visit>
bool walkDescendants(const QDomNode &root, Visit &&visit)
{
    QDomNode node = root.firstChild();
    while (!node.isNull()) {
        if (node.isElement() && visit(node.toElement()))
            return true;
        QDomNode next = node.firstChild();
        while (next.isNull()) {
            next = node.nextSibling();
            if (!next.isNull())
                break;
            node = node.parentNode();
            if (node.isNull() || node == root)
                return false;
        }
        node = next;
    }
    return false;
}

QDomElement firstDescendant(const QDomNode &root, QLatin1StringView tag)
{
    QDomElement found;
    walkDescendants(root, [&](const QDomElement &e) {
        if (e.tagName() != tag)
            return false;
        found = e;
        return true;
    });
    return found;
}

template <typename Visit>
void forEachDescendant(const QDomNode &root, QLatin1StringView tag, Visit &&visit)
{
    walkDescendants(root, [&](const QDomElement &e) {
        if (e.tagName() == tag)
            visit(e);
        return false;
    });
}

QString text(const QDomElement &e, const QString &name)
{
    return e.attribute(name);
}

int intOf(const QDomElement &e, const QString &name)
{
    return SvNumbers::toInt(text(e, name));
}

float floatOf(const QDomElement &e, const QString &name)
{
    return SvNumbers::toFloat(text(e, name));
}

// Object flags: anything that begins with 1 ("1", "10", "1x").
bool flagOf(const QDomElement &e, const QString &name)
{
    return text(e, name).startsWith(QLatin1Char('1'));
}

// Settings flags: exactly "1".
bool boolOf(const QDomElement &e, const QString &name)
{
    return text(e, name) == QLatin1String("1");
}

SvPoint pointOf(const QDomElement &e)
{
    return SvPoint{intOf(e, u"ID"_s), floatOf(e, u"x"_s), floatOf(e, u"y"_s), floatOf(e, u"z"_s)};
}

// Settings colours are limited channel by channel; object colours are not
// (readColors).
SvColor envColorOf(const QDomElement &e)
{
    const auto channel = [&](const QString &name) { return qBound(0, intOf(e, name), 255); };
    return SvColor{intOf(e, u"ID"_s),
                   QColor(channel(u"r"_s), channel(u"g"_s), channel(u"b"_s), channel(u"a"_s))};
}

struct Shared {
    int ID = 0;
    int customID = 0;
    int groupID = 0;
    int layer = 0;
    QString name;
    bool active = false;
};

Shared sharedOf(const QDomElement &e)
{
    return Shared{intOf(e, u"ID"_s),          intOf(e, u"customID"_s), intOf(e, u"groupID"_s),
                  intOf(e, u"layer"_s),       text(e, u"name"_s),      flagOf(e, u"active"_s)};
}

template <typename T>
T firstOr(const QList<T> &list)
{
    return list.isEmpty() ? T{} : list.first();
}

} // namespace

SvParser::SvParser(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SvConsole::line(QStringLiteral("AARGH : XML loading failed !!! "));
        return;
    }
    loadDocument(&file);
}

SvParser::~SvParser() = default;

void SvParser::loadDocument(QIODevice *device)
{
    if (!m_document.setContent(device, true)) {
        m_document = QDomDocument();
        SvConsole::line(QStringLiteral("AARGH : XML loading failed !!! "));
    }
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

    const QDomElement root = firstDescendant(m_document, QLatin1StringView("SvEnv"));
    if (root.isNull())
        return env;

    const auto child = [&](const char *tag) { return firstDescendant(root, QLatin1StringView(tag)); };

    const QString older = text(child("Version"), u"v"_s);
    env.version = older.contains(QLatin1String("0.6")) ? older : text(child("XMLVersion"), u"v"_s);
    const float number = SvNumbers::toFloat(QString(env.version).remove(QLatin1Char('b')));
    SvConsole::line(QStringLiteral("XML Version Number Parsed: ")
                    + SvNumbers::formatFixed6(double(number)));
    const double version = double(number);

    const QDomElement id = child("ID");
    env.name = text(id, u"name"_s);
    env.ID = intOf(id, u"ID"_s);
    env.visualMode = boolOf(id, u"visualMode"_s);
    env.oscOutMode = boolOf(id, u"oscOutMode"_s);
    env.oscInMode = boolOf(id, u"oscInMode"_s);

    const QDomElement bounds = child("Bounds");
    env.length = intOf(bounds, u"length"_s);
    env.height = intOf(bounds, u"height"_s);

    const QDomElement stats = child("Stats");
    env.nbCurves = intOf(stats, u"nbCurves"_s);
    env.nbTrajects = intOf(stats, u"nbTrajects"_s);
    env.nbTriggers = intOf(stats, u"nbTriggers"_s);
    env.nbCursors = intOf(stats, u"nbCursors"_s);

    const QDomElement time = child("Time");
    env.circlesAlgo = boolOf(time, u"circlesAlgo"_s);
    env.globalTempo = floatOf(time, u"globalTempo"_s);
    env.startTime = floatOf(time, u"startTime"_s);
    env.stopTime = floatOf(time, u"stopTime"_s);
    env.displayStep = intOf(time, u"displayStep"_s);
    env.schedulerStep = intOf(time, u"schedulerStep"_s);

    const QDomElement network = child("Network");
    env.host = text(network, u"host"_s);
    env.inPort = intOf(network, u"inPort"_s);
    env.outPort = intOf(network, u"outPort"_s);
    env.broadcastMode = boolOf(network, u"broadcastMode"_s);
    env.curvesOSC = text(network, u"curvesOSC"_s);
    env.triggersOSC = text(network, u"triggersOSC"_s);
    if (version >= 0.6385) {
        env.sendIFmessages = boolOf(network, u"sendIFmessages"_s);
        env.curvesArgs = SvCurveArgs::fromDigits(text(network, u"curvesArgs"_s));
        env.triggersArgs = SvTriggerArgs::fromDigits(text(network, u"triggersArgs"_s));
    } else {
        env.sendIFmessages = false;
        env.curvesArgs = SvCurveArgs();
        env.triggersArgs = SvTriggerArgs();
    }

    const QDomElement display = child("Display");
    env.zoom = floatOf(display, u"zoom"_s);
    env.scoreDraw = boolOf(display, u"scoreDraw"_s);
    env.displayOn = boolOf(display, u"displayOn"_s);
    env.crossesDraw = boolOf(display, u"crossesDraw"_s);

    env.backgroundColor = envColorOf(child("BackgroundColor"));
    env.scoreColor = envColorOf(child("ScoreColor"));
    env.gridColor = version >= 0.6375 ? envColorOf(child("GridColor"))
                                      : SvColor{0, QColor(255, 255, 255, 255)};

    const QDomElement grid = child("Grid");
    env.showGrid = boolOf(grid, u"showGrid"_s);
    env.snapGrid = boolOf(grid, u"snapGrid"_s);
    env.autoGridStep = boolOf(grid, u"autoGridStep"_s);
    env.gridStep = floatOf(grid, u"gridStep"_s);

    env.showTrajects = boolOf(child("Trajects"), u"show"_s);

    const QDomElement cursors = child("Cursors");
    env.showCursors = boolOf(cursors, u"show"_s);
    env.showCursorsArea = boolOf(cursors, u"showCursorsArea"_s);

    const QDomElement curves = child("Curves");
    env.showCurves = boolOf(curves, u"show"_s);
    env.circlesDraw = boolOf(curves, u"circlesDraw"_s);
    env.rectDraw = boolOf(curves, u"rectDraw"_s);
    env.mappingDefaultMin = floatOf(curves, u"mappingDefaultMin"_s);
    env.mappingDefaultMax = floatOf(curves, u"mappingDefaultMax"_s);
    env.defaultScanPeriod = intOf(curves, version <= 0.6355 ? u"defaultSpatialPeriod"_s
                                                            : u"defaultScanPeriod"_s);

    const QDomElement triggers = child("Triggers");
    env.showTriggers = boolOf(triggers, u"show"_s);
    env.defaultIntValue = intOf(triggers, u"defaultIntValue"_s);

    env.comments.clear();
    forEachDescendant(root, QLatin1StringView("comment"),
                      [&](const QDomElement &e) { env.comments.append(text(e, u"str"_s)); });
    env.nbComments = int32_t(env.comments.size());

    env.broadcastAddress = QStringLiteral("255.255.255.255");
    return env;
}

QMap<int, SvCurve *> SvParser::readCurves()
{
    const QDomNodeList elements = m_document.elementsByTagName(QStringLiteral("SvCurve"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement e = elements.item(i).toElement();
        const Shared s = sharedOf(e);
        const QList<SvColor> colors = readColors(e);
        const SvColor color2 = colors.value(0);
        const SvColor color = colors.value(1);
        const SvPoint position = pointOf(firstDescendant(e, QLatin1StringView("Position")));
        const QVector<SvPoint> points = readPoints(e);
        const float angle = floatOf(e, u"angle"_s);

        SvCurve *curve = keep(std::make_unique<SvCurve>(
            s.ID, s.customID, s.groupID, s.layer, s.name, s.active, position, color, points,
            int32_t(points.size()), color2, true, text(e, u"texture_path"_s), text(e, u"shape"_s),
            floatOf(e, u"realMin"_s), floatOf(e, u"realMax"_s), floatOf(e, u"scale"_s), angle,
            intOf(e, u"spatialPeriod"_s), text(e, u"host"_s), intOf(e, u"port"_s)));
        // A curve of fewer than two points keeps draw type 7 without a spline.
        curve->setDrawType(intOf(e, u"drawType"_s));
        curve->setAngle(angle);
        m_curves.insert(s.ID, curve);
    }
    return m_curves;
}

QMap<int, SvTraject *> SvParser::readTrajects()
{
    const QDomNodeList elements = m_document.elementsByTagName(QStringLiteral("SvTraject"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement e = elements.item(i).toElement();
        const Shared s = sharedOf(e);
        const QList<int> cursorIDs = readCursorIDs(e);
        const SvColor color = firstOr(readColors(e));
        const int shapeType = readShapeType(e);
        const SvCircle circle = shapeType == CircleShape ? readCircle(e) : SvCircle{};
        const SvPoint position = shapeType == CircleShape ? circle.center : SvPoint{};

        SvTraject *traject = keep(std::make_unique<SvTraject>(
            s.ID, s.customID, s.groupID, s.layer, s.name, s.active, position, color, shapeType,
            intOf(e, u"nbCursors"_s), cursorIDs));

        const QDomElement orientation = firstDescendant(e, QLatin1StringView("Orientation"));
        if (shapeType == CircleShape) {
            traject->setCircle(circle);
            traject->updateBounds(circle.center, 1.0f);
        } else if (shapeType == LineShape) {
            // The trajectory's own points come before those of its cursors.
            const QVector<SvPoint> points = readPoints(e);
            const SvPoint start = points.value(0);
            const SvPoint end = points.value(1);
            traject->setLine(start, end);
            traject->setPosition(start);
            traject->updateBounds(start, 1.0f);
            traject->setOrientation(intOf(orientation, u"type"_s));
        }
        m_trajects.insert(s.ID, traject);
    }
    return m_trajects;
}

QMap<int, SvCursor *> SvParser::readCursors()
{
    QList<int> orphans;
    const QDomNodeList elements = m_document.elementsByTagName(QStringLiteral("SvCursor"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement e = elements.item(i).toElement();
        const Shared s = sharedOf(e);
        const int parentID = intOf(e, u"parentID"_s);
        SvTraject *parent = m_trajects.value(parentID);
        if (!parent) {
            // Every cursor needs its trajectory; a file that names a missing
            // one loses that cursor rather than the whole score.
            SvConsole::line(QStringLiteral("Cursor %1 not loaded: no trajectory %2 in the file")
                                .arg(s.ID)
                                .arg(parentID));
            orphans.append(s.ID);
            continue;
        }

        SvCursor *cursor = keep(std::make_unique<SvCursor>(
            s.ID, s.customID, s.groupID, s.layer, parent, s.name, s.active,
            firstOr(readPoints(e)), firstOr(readColors(e)), flagOf(e, u"playFinished"_s),
            flagOf(e, u"forward"_s), intOf(e, u"mode"_s), nullptr, nullptr, 0, 0, floatOf(e, u"width"_s),
            floatOf(e, u"init_offset"_s), floatOf(e, u"final_offset"_s)));
        cursor->setOffset(floatOf(e, u"offset"_s));
        cursor->setSpeedFactor(readFactor(e));
        m_cursors.insert(s.ID, cursor);
    }

    // An ID stays listed when another element created a cursor under it.
    for (const int id : std::as_const(orphans)) {
        if (m_cursors.contains(id))
            continue;
        for (SvTraject *traject : std::as_const(m_trajects))
            traject->removeCursorID(id);
    }
    return m_cursors;
}

QMap<int, SvTrigger *> SvParser::readTriggers()
{
    const QDomNodeList elements = m_document.elementsByTagName(QStringLiteral("SvTrigger"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement e = elements.item(i).toElement();
        const Shared s = sharedOf(e);
        SvPoint position = firstOr(readPoints(e));
        position.ID = 0;

        SvTrigger *trigger = keep(std::make_unique<SvTrigger>(
            s.ID, s.customID, s.groupID, s.layer, s.name, s.active, position,
            firstOr(readColors(e)), text(e, u"host"_s), intOf(e, u"port"_s), intOf(e, u"value"_s)));
        m_triggers.insert(s.ID, trigger);
    }
    return m_triggers;
}

QVector<SvPoint> SvParser::readPoints(const QDomElement &element)
{
    QVector<SvPoint> points;
    forEachDescendant(element, QLatin1StringView("SvPoint"),
                      [&](const QDomElement &e) { points.append(pointOf(e)); });
    return points;
}

QList<SvColor> SvParser::readColors(const QDomElement &element)
{
    QList<SvColor> colors;
    forEachDescendant(element, QLatin1StringView("color"), [&](const QDomElement &e) {
        // Refused as a whole when a channel lies outside 0..255: the colour
        // is then invalid (and Qt warns).
        QColor color;
        color.setRgb(intOf(e, u"r"_s), intOf(e, u"g"_s), intOf(e, u"b"_s), intOf(e, u"a"_s));
        colors.append(SvColor{intOf(e, u"ID"_s), color});
    });
    return colors;
}

QList<int> SvParser::readCursorIDs(const QDomElement &element)
{
    QList<int> ids;
    forEachDescendant(element, QLatin1StringView("SvCursor"),
                      [&](const QDomElement &e) { ids.append(intOf(e, u"ID"_s)); });
    return ids;
}

int SvParser::readShapeType(const QDomElement &element)
{
    return intOf(firstDescendant(element, QLatin1StringView("shape")), "type");
}

SvCircle SvParser::readCircle(const QDomElement &element)
{
    const QDomElement e = firstDescendant(element, QLatin1StringView("circle"));
    return SvCircle{floatOf(e, u"radius"_s), pointOf(e)};
}

float SvParser::readFactor(const QDomElement &element)
{
    return floatOf(firstDescendant(element, QLatin1StringView("factor")), "coeff");
}
