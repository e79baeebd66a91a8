#pragma once

// Shared by the editing command tests: recording rows and a small scene.

#include "SvObjectRows.h"
#include "SvViewFixture.h"

#include <QAction>
#include <QStringList>

// Every row call as "refresh k id", "add k id", "remove k id" or "titles";
// with a scheduler, also whether its thread ran at the call.
class SvRecordingRows : public SvObjectRows
{
public:
    explicit SvRecordingRows(const SvScheduler *scheduler = nullptr)
        : m_scheduler(scheduler)
    {
    }

    void refreshObjectRow(int kind, int id) override
    {
        record(QStringLiteral("refresh %1 %2").arg(kind).arg(id));
    }
    void addOrRemoveObjectRow(int kind, bool add, int id) override
    {
        record(QStringLiteral("%1 %2 %3")
                   .arg(add ? QStringLiteral("add") : QStringLiteral("remove"))
                   .arg(kind)
                   .arg(id));
    }
    void updateTabTitles() override { record(QStringLiteral("titles")); }

    QStringList calls;
    // Thread running at each call, in call order.
    QList<bool> running;

private:
    void record(const QString &call)
    {
        calls.append(call);
        running.append(m_scheduler && m_scheduler->isRunning());
    }

    const SvScheduler *m_scheduler;
};

namespace SvEditFixture {

inline void setGroup(SvObject *object, int32_t group)
{
    object->setGroupID(group);
}

// A menu action as the context menu makes it: "%1 - %2" with the ID as data.
inline std::unique_ptr<QAction> actionFor(const SvObject *object, bool withData = true)
{
    auto action = std::make_unique<QAction>(
        QStringLiteral("%1 - %2").arg(object->id()).arg(object->name()));
    if (withData)
        action->setData(object->id());
    return action;
}

// Selects object through the view's own menu entry for its kind.
inline void select(SvGLScore &view, SvObject *object)
{
    auto action = actionFor(object);
    switch (object->type()) {
    case CurveObject:
        view.selectCurve(action.get());
        break;
    case TrajectObject:
        view.selectTraject(action.get());
        break;
    case CursorObject:
        view.selectCursor(action.get());
        break;
    default:
        view.selectTrigger(action.get());
        break;
    }
}

// The start of a playing scene: OSC output off, a 2 ms step that runs only
// when asked; a circle at (5, 5) with two cursors, a line from (0, 0) to
// (10, 0) with one.
struct PlayingBase {
    SvTraject *circle = nullptr;
    SvTraject *line = nullptr;
    SvCursor *lineCursor = nullptr;
};

inline PlayingBase addPlayingBase(SvGLScore &view)
{
    SvScore &s = *view.score();
    SvEnv env = s.env();
    env.oscOutMode = false;
    env.schedulerStep = 2;
    s.setEnv(env);
    view.scheduler()->setOSCoutMode(false);
    view.scheduler()->setAutoStep(false);
    PlayingBase base;
    base.circle = SvFixture::addCircle(s, 0, SvFixture::pt(5, 5), 1.0f);
    base.line = SvFixture::addLine(s, 1, SvFixture::pt(0, 0), SvFixture::pt(10, 0));
    SvFixture::addCursor(s, 0, base.circle, true, RepeatMode, 0.5f, 0.0f, base.circle->length());
    SvFixture::addCursor(s, 1, base.circle, true, RepeatMode, 0.5f, 0.0f, base.circle->length());
    base.lineCursor = SvFixture::addCursor(s, 2, base.line, true, RepeatMode, 0.5f, 0.0f, 10.0f);
    return base;
}

template <typename Dialog>
Dialog *newest(const SvGLScore &view)
{
    const QList<Dialog *> dialogs = view.findChildren<Dialog *>();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

} // namespace SvEditFixture
