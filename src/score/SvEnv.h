#pragma once

#include "SvTypes.h"

#include <QString>
#include <QStringList>

// Switches of the curve message's arguments. Argument k of the message and
// character k of the file's digit string ("111111") are the same switch, in
// the order of Arg; both go through the one table behind isOn/setOn.
struct SvCurveArgs {
    enum Arg { CursorGroupID, CursorCustomID, ObjectGroupID, ObjectCustomID, Angle, Value, Count };

    bool cursorGroupID = true;
    bool cursorCustomID = true;
    bool objectGroupID = true;
    bool objectCustomID = true;
    bool angle = true;
    bool value = true;

    // False for k outside [0, Count); setOn ignores such k.
    bool isOn(int k) const;
    void setOn(int k, bool on);

    QString toDigits() const;
    // Switch k is on exactly when character k is '1': a missing character
    // counts as off like any other; characters past the last switch are ignored.
    static SvCurveArgs fromDigits(const QString &digits);

    friend bool operator==(const SvCurveArgs &, const SvCurveArgs &) = default;
};

// Switches of the trigger message's arguments, same rules as SvCurveArgs.
struct SvTriggerArgs {
    enum Arg { CursorGroupID, CursorCustomID, ObjectGroupID, ObjectCustomID, Value, Count };

    bool cursorGroupID = true;
    bool cursorCustomID = true;
    bool objectGroupID = true;
    bool objectCustomID = true;
    bool value = true;

    bool isOn(int k) const;
    void setOn(int k, bool on);

    QString toDigits() const;
    static SvTriggerArgs fromDigits(const QString &digits);

    friend bool operator==(const SvTriggerArgs &, const SvTriggerArgs &) = default;
};

// Settings of one score, a plain value: handed out as a copy and written back
// whole. The default constructor gives the new-score defaults with an empty
// name and a zero workspace.
struct SvEnv {
    SvEnv() = default;
    // New-score defaults; gridStep is length / 10 in float (7 gives 0.7).
    SvEnv(const QString &name, int32_t ID, int32_t length, int32_t height);

    QString version = QStringLiteral("0.639b");
    QString name;
    QString path = QStringLiteral("./");
    int32_t ID = 0;
    int32_t length = 0;
    int32_t height = 0;
    // Kept equal to the sizes of the score's tables by the score itself.
    int32_t nbCurves = 0;
    int32_t nbTrajects = 0;
    int32_t nbTriggers = 0;
    int32_t nbCursors = 0;
    int32_t nbComments = 0;
    QStringList comments;
    bool visualMode = true;
    bool oscOutMode = true;
    bool oscInMode = false;
    bool showTrajects = true;
    bool showCursors = true;
    bool showCurves = true;
    bool showTriggers = true;
    int32_t defaultScanPeriod = 20;
    int32_t defaultIntValue = 1;
    float mappingDefaultMin = 0.0f;
    float mappingDefaultMax = 10.0f;
    int32_t displayStep = 33;
    int32_t schedulerStep = 4;
    SvColor backgroundColor{0, QColor(0, 0, 0, 255)};
    SvColor scoreColor{0, QColor(10, 10, 10, 255)};
    SvColor gridColor{0, QColor(255, 255, 255, 255)};
    float zoom = 1.0f;
    bool showGrid = true;
    bool crossesDraw = false;
    bool scoreDraw = true;
    bool displayOn = false;
    bool circlesDraw = false;
    bool rectDraw = true;
    bool snapGrid = false;
    bool autoGridStep = false;
    float gridStep = 0.0f;
    bool showCursorsArea = false;
    bool circlesAlgo = false;
    bool moveCursors = true;
    float globalTempo = 1.0f;
    float startTime = 0.0f;
    float stopTime = 0.0f;
    bool broadcastMode = false;
    bool sendIFmessages = false;
    QString host = QStringLiteral("localhost");
    int32_t outPort = 1979;
    int32_t inPort = 1980;
    QString curvesOSC = QStringLiteral("/sorvan/curves");
    QString triggersOSC = QStringLiteral("/sorvan/triggers");
    SvCurveArgs curvesArgs;
    SvTriggerArgs triggersArgs;
    // Only the destination of the configuration dump; broadcast mode always
    // sends to 255.255.255.255.
    QString broadcastAddress = QStringLiteral("255.255.255.255");

    friend bool operator==(const SvEnv &, const SvEnv &) = default;
};
