#pragma once

#include <QString>

#include <cstdint>

// One trigger crossing queued by a playback step, sent after the step's sleep.
struct SvTriggerMessage {
    QString host;
    int32_t port = 0;
    int32_t cursorGroupID = 0;
    int32_t cursorCustomID = 0;
    int32_t triggerGroupID = 0;
    int32_t triggerCustomID = 0;
    int32_t triggerValue = 0;

    friend bool operator==(const SvTriggerMessage &, const SvTriggerMessage &) = default;
};
