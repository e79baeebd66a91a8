#pragma once

#include "SvCurveMessage.h"
#include "SvEnv.h"
#include "SvTriggerMessage.h"

#include <QVector>

// The messages of one playback step, moved out of the scheduler's queues
// under its lock together with the argument switches in force, so that the
// sending after the sleep needs no lock and never races a rebuild.
struct SvStepMessages {
    QVector<SvTriggerMessage> triggers;
    QVector<SvCurveMessage> curves;
    SvTriggerArgs triggersArgs;
    SvCurveArgs curvesArgs;
};
