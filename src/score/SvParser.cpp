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

QString text(const QDomElement &e, const char *name)
{
    return e.attribute(QLatin1String(name));
}

int intOf(const QDomElement &e, const char *name)
{
    return SvNumbers::toInt(text(e, name));
}

float floatOf(const QDomElement &e, const char *name)
{
    return SvNumbers::toFloat(text(e, name));
}

// Object flags: anything that begins with 1 ("1", "10", "1x").
bool flagOf(const QDomElement &e, const char *name)
{
    return text(e, name).startsWith(QLatin1Char('1'));
}

// Settings flags: exactly "1".
bool boolOf(const QDomElement &e, const char *name)
{
    return text(e, name) == QLatin1String("1");
}

SvPoint pointOf(const QDomElement &e)
{
    return SvPoint{intOf(e, "ID"), floatOf(e, "x"), floatOf(e, "y"), floatOf(e, "z")};
}

// Settings colours are limited channel by channel; object colours are not
// (readColors).
SvColor envColorOf(const QDomElement &e)
{
    const auto channel = [&](const char *name) { return qBound(0, intOf(e, name), 255); };
    return SvColor{intOf(e, "ID"),
                   QColor(channel("r"), channel("g"), channel("b"), channel("a"))};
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
    return Shared{intOf(e, "ID"),          intOf(e, "customID"), intOf(e, "groupID"),
                  intOf(e, "layer"),       text(e, "name"),      flagOf(e, "active")};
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

    const QString older = text(child("Version"), "v");
    env.version = older.contains(QLatin1String("0.6")) ? older : text(child("XMLVersion"), "v");
    const float number = SvNumbers::toFloat(QString(env.version).remove(QLatin1Char('b')));
    SvConsole::line(QStringLiteral("XML Version Number Parsed: ")
                    + SvNumbers::formatFixed6(double(number)));
    const double version = double(number);

    const QDomElement id = child("ID");
    env.name = text(id, "name");
    env.ID = intOf(id, "ID");
    env.visualMode = boolOf(id, "visualMode");
    env.oscOutMode = boolOf(id, "oscOutMode");
    env.oscInMode = boolOf(id, "oscInMode");

    const QDomElement bounds = child("Bounds");
    env.length = intOf(bounds, "length");
    env.height = intOf(bounds, "height");

    const QDomElement stats = child("Stats");
    env.nbCurves = intOf(stats, "nbCurves");
    env.nbTrajects = intOf(stats, "nbTrajects");
    env.nbTriggers = intOf(stats, "nbTriggers");
    env.nbCursors = intOf(stats, "nbCursors");

    const QDomElement time = child("Time");
    env.circlesAlgo = boolOf(time, "circlesAlgo");
    env.globalTempo = floatOf(time, "globalTempo");
    env.startTime = floatOf(time, "startTime");
    env.stopTime = floatOf(time, "stopTime");
    env.displayStep = intOf(time, "displayStep");
    env.schedulerStep = intOf(time, "schedulerStep");

    const QDomElement network = child("Network");
    env.host = text(network, "host");
    env.inPort = intOf(network, "inPort");
    env.outPort = intOf(network, "outPort");
    env.broadcastMode = boolOf(network, "broadcastMode");
    env.curvesOSC = text(network, "curvesOSC");
    env.triggersOSC = text(network, "triggersOSC");
    if (version >= 0.6385) {
        env.sendIFmessages = boolOf(network, "sendIFmessages");
        env.curvesArgs = SvCurveArgs::fromDigits(text(network, "curvesArgs"));
        env.triggersArgs = SvTriggerArgs::fromDigits(text(network, "triggersArgs"));
    } else {
        env.sendIFmessages = false;
        env.curvesArgs = SvCurveArgs();
        env.triggersArgs = SvTriggerArgs();
    }

    const QDomElement display = child("Display");
    env.zoom = floatOf(display, "zoom");
    env.scoreDraw = boolOf(display, "scoreDraw");
    env.displayOn = boolOf(display, "displayOn");
    env.crossesDraw = boolOf(display, "crossesDraw");

    env.backgroundColor = envColorOf(child("BackgroundColor"));
    env.scoreColor = envColorOf(child("ScoreColor"));
    env.gridColor = version >= 0.6375 ? envColorOf(child("GridColor"))
                                      : SvColor{0, QColor(255, 255, 255, 255)};

    const QDomElement grid = child("Grid");
    env.showGrid = boolOf(grid, "showGrid");
    env.snapGrid = boolOf(grid, "snapGrid");
    env.autoGridStep = boolOf(grid, "autoGridStep");
    env.gridStep = floatOf(grid, "gridStep");

    env.showTrajects = boolOf(child("Trajects"), "show");

    const QDomElement cursors = child("Cursors");
    env.showCursors = boolOf(cursors, "show");
    env.showCursorsArea = boolOf(cursors, "showCursorsArea");

    const QDomElement curves = child("Curves");
    env.showCurves = boolOf(curves, "show");
    env.circlesDraw = boolOf(curves, "circlesDraw");
    env.rectDraw = boolOf(curves, "rectDraw");
    env.mappingDefaultMin = floatOf(curves, "mappingDefaultMin");
    env.mappingDefaultMax = floatOf(curves, "mappingDefaultMax");
    env.defaultScanPeriod = intOf(curves, version <= 0.6355 ? "defaultSpatialPeriod"
                                                            : "defaultScanPeriod");

    const QDomElement triggers = child("Triggers");
    env.showTriggers = boolOf(triggers, "show");
    env.defaultIntValue = intOf(triggers, "defaultIntValue");

    env.comments.clear();
    forEachDescendant(root, QLatin1StringView("comment"),
                      [&](const QDomElement &e) { env.comments.append(text(e, "str")); });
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
        const float angle = floatOf(e, "angle");

        SvCurve *curve = keep(std::make_unique<SvCurve>(
            s.ID, s.customID, s.groupID, s.layer, s.name, s.active, position, color, points,
            int32_t(points.size()), color2, true, text(e, "texture_path"), text(e, "shape"),
            floatOf(e, "realMin"), floatOf(e, "realMax"), floatOf(e, "scale"), angle,
            intOf(e, "spatialPeriod"), text(e, "host"), intOf(e, "port")));
        // A curve of fewer than two points keeps draw type 7 without a spline.
        curve->setDrawType(intOf(e, "drawType"));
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
            intOf(e, "nbCursors"), cursorIDs));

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
            traject->setOrientation(intOf(orientation, "type"));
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
        const int parentID = intOf(e, "parentID");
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
            firstOr(readPoints(e)), firstOr(readColors(e)), flagOf(e, "playFinished"),
            flagOf(e, "forward"), intOf(e, "mode"), nullptr, nullptr, 0, 0, floatOf(e, "width"),
            floatOf(e, "init_offset"), floatOf(e, "final_offset")));
        cursor->setOffset(floatOf(e, "offset"));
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
            firstOr(readColors(e)), text(e, "host"), intOf(e, "port"), intOf(e, "value")));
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
        color.setRgb(intOf(e, "r"), intOf(e, "g"), intOf(e, "b"), intOf(e, "a"));
        colors.append(SvColor{intOf(e, "ID"), color});
    });
    return colors;
}

QList<int> SvParser::readCursorIDs(const QDomElement &element)
{
    QList<int> ids;
    forEachDescendant(element, QLatin1StringView("SvCursor"),
                      [&](const QDomElement &e) { ids.append(intOf(e, "ID")); });
    return ids;
}

int SvParser::readShapeType(const QDomElement &element)
{
    return intOf(firstDescendant(element, QLatin1StringView("shape")), "type");
}

SvCircle SvParser::readCircle(const QDomElement &element)
{
    const QDomElement e = firstDescendant(element, QLatin1StringView("circle"));
    return SvCircle{floatOf(e, "radius"), pointOf(e)};
}

float SvParser::readFactor(const QDomElement &element)
{
    return floatOf(firstDescendant(element, QLatin1StringView("factor")), "coeff");
}
