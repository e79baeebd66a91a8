#pragma once

#include <QString>

#include <cstdint>

// One curve read-out queued by a playback step, sent after the step's sleep.
struct SvCurveMessage {
    QString host;
    int32_t port = 0;
    int32_t cursorGroupID = 0;
    int32_t cursorCustomID = 0;
    int32_t curveGroupID = 0;
    int32_t curveCustomID = 0;
    float angleDifference = 0.0f; // curve angle minus cursor angle, degrees
    float value = 0.0f;

    friend bool operator==(const SvCurveMessage &, const SvCurveMessage &) = default;
};
