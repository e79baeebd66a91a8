#pragma once

#include <cstdint>

// What the "/sorvan/ctrl/" dispatcher calls: the score view implements it,
// tests use a recording fake. Arguments come in message order, unchanged;
// kind is the object kind code (0 curve, 1 trajectory, 2 cursor, 3 trigger)
// that the address names. Floats are always finite: the dispatcher refuses
// the others. Strings are the datagram's NUL-terminated bytes, valid only
// during the call; read them as Latin-1. GUI thread only.
class SvOscTarget
{
public:
    virtual ~SvOscTarget();

    // Score-wide commands.
    virtual void togglePlayback() = 0;
    virtual void stopPlayback() = 0;
    virtual void resetPlayback() = 0;
    virtual void oscInfo() = 0;
    virtual void oscTempo(float factor) = 0;
    virtual void oscMoveCursors(int32_t value) = 0;
    virtual void oscBroadcast(int32_t value) = 0;
    virtual void oscOSCout(int32_t value) = 0;
    virtual void oscShow(int32_t kind, int32_t value) = 0;

    // Creation.
    virtual void oscNewTrigger(float x, float y, float z, int32_t customID, int32_t groupID,
                               int32_t value, int32_t red, int32_t green, int32_t blue) = 0;
    virtual void oscNewCircle(float x, float y, float z, float radius, int32_t customID,
                              int32_t groupID, int32_t red, int32_t green, int32_t blue) = 0;
    virtual void oscNewLine(float x1, float y1, float z1, float x2, float y2, float z2,
                            int32_t customID, int32_t groupID, int32_t red, int32_t green,
                            int32_t blue) = 0;
    virtual void oscCursorNew(int32_t trajectID, int32_t customID, int32_t groupID,
                              float speedFactor, float width, int32_t forward, int32_t mode,
                              int32_t red, int32_t green, int32_t blue) = 0;
    virtual void oscCurveBegin(float x, float y, float z, int32_t customID, int32_t groupID,
                               int32_t red, int32_t green, int32_t blue) = 0;
    virtual void oscCurveAddPoint(float x, float y) = 0;
    virtual void oscCurveEnd() = 0;

    // Curve points and deletion.
    virtual void oscCurvePointNew(int32_t curveID, float x, float y) = 0;
    virtual void oscCurvePointChange(int32_t curveID, int32_t index, float x, float y) = 0;
    virtual void oscCurvePointDelete(int32_t curveID, int32_t index) = 0;
    virtual void oscDelete(int32_t kind, int32_t ID) = 0;

    // Properties of one object.
    virtual void oscCurveMin(int32_t curveID, float value) = 0;
    virtual void oscCurveMax(int32_t curveID, float value) = 0;
    virtual void oscCurveAngle(int32_t curveID, float degrees) = 0;
    virtual void oscCurveScale(int32_t curveID, float scale) = 0;
    virtual void oscCurveStyle(int32_t curveID, int32_t style) = 0;
    virtual void oscTrajectRadius(int32_t trajectID, float radius) = 0;
    virtual void oscTrajectLength(int32_t trajectID, float length) = 0;
    virtual void oscLinePoint(int32_t trajectID, int32_t end, float x, float y, float z) = 0;
    virtual void oscCursorOffset(int32_t cursorID, float percent) = 0;
    virtual void oscCursorSpeed(int32_t cursorID, float factor) = 0;
    virtual void oscCursorWidth(int32_t cursorID, float width) = 0;
    virtual void oscCursorForward(int32_t cursorID, int32_t value) = 0;
    virtual void oscCursorMode(int32_t cursorID, int32_t mode) = 0;
    virtual void oscTriggerValue(int32_t triggerID, int32_t value) = 0;
    virtual void oscPos(int32_t kind, int32_t ID, float x, float y, float z) = 0;
    virtual void oscColor(int32_t kind, int32_t ID, int32_t red, int32_t green, int32_t blue) = 0;
    virtual void oscLayer(int32_t kind, int32_t ID, int32_t layer) = 0;
    virtual void oscName(int32_t kind, int32_t ID, const char *name) = 0;
    virtual void oscCID(int32_t kind, int32_t ID, int32_t customID) = 0;
    virtual void oscGID(int32_t kind, int32_t ID, int32_t groupID) = 0;
    virtual void oscAct(int32_t kind, int32_t ID, int32_t value) = 0;
    virtual void oscHost(int32_t kind, int32_t ID, const char *host) = 0;
    virtual void oscPort(int32_t kind, int32_t ID, int32_t port) = 0;
};
