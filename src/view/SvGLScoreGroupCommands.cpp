/*
 * Switches, moves, colours or deletes the objects of a group, one kind at a time as ticked in the
 * dialog. Each apply method holds a generic lambda that takes a lookup function and a list of IDs,
 * so a single loop body serves cursors, curves, triggers and trajectories. Colouring needs an
 * earlier step: pickColorFor has to store a usable colour in the dialog before applyGroupColor
 * paints anything. Deleting first gathers the matching objects and then passes them on in one
 * list.
 */
#include "SvGLScore.h"

#include "SvConsole.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvFiniteGeometry.h"
#include "SvGroupDialogs.h"
#include "SvNumbers.h"
#include "SvObjectRows.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

// The four group commands. Each object is changed under its own hold of the
// edit lock, so playback waits at most for one object's change; rows are
// refreshed after the hold (the lock is not recursive).

namespace {

const QString noColor = QStringLiteral("Color wasn't Choosed");

// Alpha is ignored. A default-constructed QColor also reads 0, 0, 0 and so counts as black, which
// pickColorFor takes to mean that no colour was chosen.
bool isBlack(const QColor &color)
{
    return color.red() == 0 && color.green() == 0 && color.blue() == 0;
}

} // namespace

void SvGLScore::changeGroupActivity()
{
    auto *dialog = new SvGroupActivityDialog(this);
    m_groupActivityDialog = dialog;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyGroupActivity(*dialog); });
    dialog->show();
}

void SvGLScore::setGroupActivity()
{
    if (m_groupActivityDialog)
        applyGroupActivity(*m_groupActivityDialog);
}

void SvGLScore::applyGroupActivity(SvGroupActivityDialog &dialog)
{
    dialog.accept();
    const bool active = dialog.setActive->isChecked();
    // The lookup is passed in because each kind has its own accessor and return type. The result
    // is used as a plain SvObject, which is enough to read the group and set the activity.
    const auto apply = [&](auto lookUp, const QList<int32_t> &ids) {
        for (int32_t id : ids) {
            SvObject *object = lookUp(id);
            if (!object || !dialog.matches(object->groupID()))
                continue;
            // Declared inside the loop, so the lock is released before the next object is looked
            // up.
            SvEditLock lock(*m_scheduler);
            object->setActive(active);
        }
    };
    if (dialog.cursors->isChecked())
        apply([this](int32_t id) { return m_score->cursor(id); }, m_score->cursorIDs());
    if (dialog.curves->isChecked())
        apply([this](int32_t id) { return m_score->curve(id); }, m_score->curveIDs());
    if (dialog.triggers->isChecked())
        apply([this](int32_t id) { return m_score->trigger(id); }, m_score->triggerIDs());
}

void SvGLScore::translateGroup()
{
    auto *dialog = new SvTranslateGroupDialog(this);
    m_translateGroupDialog = dialog;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyTranslatedGroup(*dialog); });
    dialog->show();
}

void SvGLScore::setTranslatedGroup()
{
    if (m_translateGroupDialog)
        applyTranslatedGroup(*m_translateGroupDialog);
}

void SvGLScore::applyTranslatedGroup(SvTranslateGroupDialog &dialog)
{
    dialog.accept();
    // The group ID is read once, before any object changes, and each object is compared with this
    // fixed number.
    const int32_t group = dialog.group();
    const bool shift = dialog.shiftBy->isChecked();
    // Index 0, 1 and 2 stand for x, y and z, in the same order as the coord array in the lambda
    // below.
    bool axisOn[3];
    float delta[3];
    for (int i = 0; i < 3; ++i) {
        axisOn[i] = dialog.axis[i]->isChecked();
        delta[i] = SvNumbers::toFloat(dialog.axisEdit[i]->text());
    }
    const bool setAngle = dialog.setAngle->isChecked();
    const float angle = SvNumbers::toFloat(dialog.angleEdit->text());
    const bool setLayer = dialog.setLayer->isChecked();
    const int32_t layer = SvNumbers::toInt(dialog.layerEdit->text());
    const bool setGroup = dialog.changeGroup->isChecked();
    const int32_t newGroup = SvNumbers::toInt(dialog.groupIDEdit->text());
    const float glyph = glyphSize();

    // Works on a copy and returns it. With x = 3 and 2 in the field, a shift gives 5 and a plain
    // set gives 2; an axis that is not ticked keeps its 3.
    const auto moved = [&](SvPoint p) {
        float *coord[3] = {&p.x, &p.y, &p.z};
        for (int i = 0; i < 3; ++i) {
            if (axisOn[i])
                *coord[i] = shift ? *coord[i] + delta[i] : delta[i];
        }
        return p;
    };
    const auto relayer = [&](SvObject *object) {
        if (setLayer)
            object->setLayer(layer);
        if (setGroup)
            object->setGroupID(newGroup);
    };
    // Matched against the group before any change, so an object regrouped
    // here is not visited again.
    const auto move = [&](auto lookUp, const QList<int32_t> &ids, int kind, bool rotate,
                          bool position) {
        // Collects the IDs so that rows are refreshed after all objects of this kind are done,
        // with no lock held.
        QList<int32_t> changed;
        for (int32_t id : ids) {
            SvObject *object = lookUp(id);
            if (!object || object->groupID() != group)
                continue;
            {
                SvEditLock lock(*m_scheduler);
                const SvPoint p = moved(object->position());
                // The cast is valid only because rotate is true just for the call that passes
                // curve IDs. Passing true with another kind would treat that object as a curve.
                auto *curve = rotate ? static_cast<SvCurve *>(object) : nullptr;
                // The angle has its own set-or-add choice, separate from the shift of the axes: a
                // curve at 30 with 15 entered ends at 15 or at 45. Other kinds get 0, which passes
                // the finite test below.
                const float turned = curve ? (setAngle ? angle : curve->angle() + angle) : 0.0f;
                // An object whose geometry would overflow keeps its place.
                if (position && std::isfinite(turned)
                    && SvFiniteGeometry::placeFits(*object, p, glyph)) {
                    // Position and angle are both in place before updateBounds runs. A turned
                    // angle that is not finite blocks the move as well, so a curve takes both
                    // changes or neither.
                    object->setPosition(p);
                    if (curve)
                        curve->setAngle(turned);
                    object->updateBounds(p, glyph);
                }
                // Outside the test above, so layer and group change even when the object keeps its
                // place.
                relayer(object);
            }
            // Added whether or not the object moved, since its layer or group may have changed.
            changed.append(id);
        }
        if (SvObjectRows *rows = objectRows()) {
            for (int32_t id : changed)
                rows->refreshObjectRow(kind, id);
        }
    };
    if (dialog.curves->isChecked())
        move([this](int32_t id) { return m_score->curve(id); }, m_score->curveIDs(), CurveObject,
             true, true);
    if (dialog.trajects->isChecked())
        move([this](int32_t id) { return m_score->traject(id); }, m_score->trajectIDs(),
             TrajectObject, false, true);
    if (dialog.triggers->isChecked())
        move([this](int32_t id) { return m_score->trigger(id); }, m_score->triggerIDs(),
             TriggerObject, false, true);
    // The last two arguments switch off turning and moving, so cursors take only the new layer and
    // group here.
    if (dialog.cursors->isChecked())
        move([this](int32_t id) { return m_score->cursor(id); }, m_score->cursorIDs(),
             CursorObject, false, false);
    // Runs once after all kinds are done, when curves and trajectories have their final places.
    placeCursors();
}

void SvGLScore::changeGroupColor()
{
    auto *dialog = new SvGroupColorDialog(this);
    m_groupColorDialog = dialog;
    // The view's flag starts over with each new dialog. applyGroupColor goes by the dialog's own
    // flag, not by this one.
    m_colorPicked = false;
    connect(dialog->colorButton, &QPushButton::clicked, dialog,
            [this, dialog] { pickColorFor(*dialog); });
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyGroupColor(*dialog); });
    dialog->show();
}

void SvGLScore::pickObjectColor()
{
    if (m_groupColorDialog)
        pickColorFor(*m_groupColorDialog);
}

void SvGLScore::pickColorFor(SvGroupColorDialog &dialog)
{
    const QColor color = prompts().chooseColor();
    m_pickedColor.color = color;
    // The colour is stored even when it is black; colorPicked alone decides whether it counts.
    // Picking black after a usable colour therefore withdraws the earlier choice.
    dialog.pickedColor = SvColor{0, color};
    dialog.colorPicked = !isBlack(color);
    m_colorPicked = dialog.colorPicked;
    if (!dialog.colorPicked)
        SvConsole::line(noColor);
}

void SvGLScore::setChangedGroupColor()
{
    if (m_groupColorDialog)
        applyGroupColor(*m_groupColorDialog);
}

void SvGLScore::applyGroupColor(SvGroupColorDialog &dialog)
{
    dialog.accept();
    // Without a usable colour the dialog still closes, a line goes to the console and no object is
    // touched.
    if (!dialog.colorPicked) {
        SvConsole::line(noColor);
        return;
    }
    const SvColor color = dialog.pickedColor;
    // Colours are not read by playback: no lock.
    const auto paint = [&](auto lookUp, const QList<int32_t> &ids) {
        for (int32_t id : ids) {
            SvObject *object = lookUp(id);
            if (object && dialog.matches(object->groupID()))
                object->setColor(color);
        }
    };
    if (dialog.cursors->isChecked())
        paint([this](int32_t id) { return m_score->cursor(id); }, m_score->cursorIDs());
    if (dialog.curves->isChecked())
        paint([this](int32_t id) { return m_score->curve(id); }, m_score->curveIDs());
    if (dialog.triggers->isChecked())
        paint([this](int32_t id) { return m_score->trigger(id); }, m_score->triggerIDs());
    if (dialog.trajects->isChecked())
        paint([this](int32_t id) { return m_score->traject(id); }, m_score->trajectIDs());
}

void SvGLScore::deleteGroup()
{
    auto *dialog = new SvDeleteGroupDialog(this);
    m_deleteGroupDialog = dialog;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyDeletedGroup(*dialog); });
    dialog->show();
}

void SvGLScore::setDeletedGroup()
{
    if (m_deleteGroupDialog)
        applyDeletedGroup(*m_deleteGroupDialog);
}

void SvGLScore::applyDeletedGroup(SvDeleteGroupDialog &dialog)
{
    dialog.accept();
    // Matched kind by kind, each kind's IDs from the last to the first, as
    // one removal after another would find them.
    QList<SvObject *> objects;
    // Only gathers pointers and removes nothing, so the lookups are not disturbed by the scan. IDs
    // 4, 7 and 9 are listed as 9, 7, 4.
    const auto collect = [&](auto lookUp, const QList<int32_t> &ids) {
        for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
            SvObject *object = lookUp(*it);
            if (object && dialog.matches(object->groupID()))
                objects.append(object);
        }
    };
    if (dialog.curves->isChecked())
        collect([this](int32_t id) { return m_score->curve(id); }, m_score->curveIDs());
    if (dialog.cursors->isChecked())
        collect([this](int32_t id) { return m_score->cursor(id); }, m_score->cursorIDs());
    // A trajectory takes its cursors along: those of the group that remain
    // are already listed, and go first.
    if (dialog.trajects->isChecked())
        collect([this](int32_t id) { return m_score->traject(id); }, m_score->trajectIDs());
    if (dialog.triggers->isChecked())
        collect([this](int32_t id) { return m_score->trigger(id); }, m_score->triggerIDs());
    // The call is made even when nothing matched, with an empty list.
    removeGroupObjects(objects);
}
