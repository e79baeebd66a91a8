#pragma once

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvFakeView.h"
#include "SvScriptedPrompts.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvView.h"

#include <QColor>
#include <QLineEdit>

#include <memory>

// Records the about boxes and answers the colour chooser from a list
// (an invalid colour once it is empty: cancelled).
class SvClipPrompts : public SvScriptedPrompts
{
public:
    using SvPrompts::chooseColor;
    QStringList boxes;
    QList<QColor> colors;
    int colorRuns = 0;

    void about(QWidget *, const QString &title, const QString &text) override
    {
        boxes << title + QLatin1Char('|') + text;
    }
    QColor chooseColor(QWidget *parent, const QColor &initial) override
    {
        ++colorRuns;
        log << QStringLiteral("color:%1:%2").arg(initial.name()).arg(parent ? 1 : 0);
        return colors.isEmpty() ? QColor() : colors.takeFirst();
    }
};

// A fake view with a selection, a mouse position and a grid step set by the
// test, whose removal and trigger creation act on its score as the real
// view's do. While another score is lent to it, score() answers that one.
class SvClipView : public SvFakeView
{
public:
    using SvFakeView::SvFakeView;

    SvScore *score() const override { return lent ? lent : SvFakeView::score(); }
    SvObject *selectedObject() const override { return selected; }
    SvPoint mousePosition() const override { return mouse; }
    int32_t gridStepHundredths() const override { return hundredths; }
    float glyphSize() const override { return 0.1f; }

    void removeObject(SvObject *object) override
    {
        stopPlaybackAndWait();
        SvEditLock lock(*scheduler());
        if (object->type() == TrajectObject) {
            for (int32_t ID : static_cast<SvTraject *>(object)->cursorIDs()) {
                SvCursor *cursor = score()->cursor(ID);
                if (cursor && cursor->parentTraject() == object)
                    score()->removeObject(ID, CursorObject);
            }
        } else if (object->type() == CursorObject) {
            if (SvTraject *parent = static_cast<SvCursor *>(object)->parentTraject())
                parent->removeCursorID(object->id());
        }
        score()->removeObject(object->id(), object->type());
    }
    void addTrigger(SvPoint position, int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                    const QString &name, SvColor color, const QString &host, int32_t port,
                    int32_t value) override
    {
        {
            SvEditLock lock(*scheduler());
            score()->addTrigger(position, ID, customID, groupID, layer, name, color, host, port,
                                value);
        }
        scheduler()->triggerAdded();
    }
    void placeCursors() override { ++placings; }

    SvObject *selected = nullptr;
    SvPoint mouse{0, 3.0f, 4.0f, 0.0f};
    int32_t hundredths = 100;
    int placings = 0;
    SvScore *lent = nullptr;
};

// One main window over clip views with recording prompts.
struct SvClipFixture {
    SvClipPrompts prompts;
    std::unique_ptr<SvView> window;

    SvClipFixture()
    {
        window = std::make_unique<SvView>(
            [](SvViewHost *host, const QString &name, int length, int height, bool given) {
                return new SvClipView(host, name, length, height, given);
            },
            prompts);
    }

    SvClipView *view(int i) const { return static_cast<SvClipView *>(window->views().at(i)); }
    SvClipView *current() const { return view(window->current()); }

    // A new score through the New Score Settings dialog.
    SvClipView *newScore(const QString &name = QStringLiteral("s"))
    {
        prompts.press(QStringLiteral("Create Score"), [=](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("name"))->setText(name);
            d->findChild<QLineEdit *>(QStringLiteral("ID"))->setText(QStringLiteral("1"));
            d->findChild<QLineEdit *>(QStringLiteral("length"))->setText(QStringLiteral("100"));
            d->findChild<QLineEdit *>(QStringLiteral("height"))->setText(QStringLiteral("50"));
        });
        window->newScore();
        return current();
    }
};
