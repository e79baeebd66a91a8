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

template <typename Dialog>
Dialog *newest(const SvGLScore &view)
{
    const QList<Dialog *> dialogs = view.findChildren<Dialog *>();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

} // namespace SvEditFixture
