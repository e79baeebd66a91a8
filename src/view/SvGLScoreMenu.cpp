/*
 * Builds a fresh context menu from the view's state each time one is wanted, runs it, and turns a
 * chosen entry back into an object of the score. The Select and Paste submenus are filled from
 * object lists, while the select slots look the entry's ID up again, so no entry keeps a pointer.
 * buildContextMenu lays out the whole menu, disables what depends on a selection, then enables
 * what suits the selected object's type. A choice made in a Select submenu is stored in m_ix,
 * which the mouse handlers share.
 */
#include "SvGLScore.h"

#include "SvCurve.h"
#include "SvCursor.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>

// The context menu, its Select and Paste submenus, and the select slots.
// Entries carry their object's ID in QAction::data(): the text may gain
// accelerator marks and a negative ID has a '-' of its own.

namespace {

// The title is a pattern whose %1 becomes the object count: three cursors give "Cursors (3)", and
// an empty list gives "Cursors (0)" on a greyed submenu. The submenu belongs to the menu passed
// in, so callers only connect to it and do not delete it.
QMenu *objectsMenu(QMenu *menu, const QString &title, const QVector<SvObject *> &objects)
{
    QMenu *sub = menu->addMenu(title.arg(objects.size()));
    for (SvObject *object : objects) {
        // The ID is filled in before the name, so a "%1" inside a name stays plain text: no arg
        // call follows it.
        QAction *action =
            sub->addAction(QStringLiteral("%1 - %2").arg(object->id()).arg(object->name()));
        action->setData(object->id());
    }
    sub->setEnabled(!objects.isEmpty());
    return sub;
}

// Turns IDs into pointers through the caller's lookup, keeping their order. An ID whose lookup
// gives null is dropped, so the count in a submenu title is that of the objects found, not of the
// IDs.
template <typename Get>
QVector<SvObject *> objectsOf(const QList<int32_t> &ids, Get get)
{
    QVector<SvObject *> objects;
    objects.reserve(ids.size());
    for (int32_t id : ids) {
        if (SvObject *object = get(id))
            objects.append(object);
    }
    return objects;
}

// Shared by the Select and Paste builders; objectsMenu fills in the %1.
const QString trajectsTitle = QStringLiteral("Trajects (%1)");
const QString cursorsTitle = QStringLiteral("Cursors (%1)");
const QString curvesTitle = QStringLiteral("Curves (%1)");
const QString triggersTitle = QStringLiteral("Triggers (%1)");

} // namespace

// The lists are those left by the last hover pick in pickObjectsAt. objectsMenu reads the ID and
// name through each pointer, so the lists must hold only live objects when the menu is built.
void SvGLScore::buildSelectHighlightedMenus(QMenu *menu)
{
    // One connection to the submenu's signal serves all its entries, because QMenu::triggered
    // passes on the chosen action and its data tells the slot which object is meant.
    connect(objectsMenu(menu, trajectsTitle, m_ix.highlightedTrajects), &QMenu::triggered, this,
            &SvGLScore::selectTraject);
    connect(objectsMenu(menu, cursorsTitle, m_ix.highlightedCursors), &QMenu::triggered, this,
            &SvGLScore::selectCursor);
    connect(objectsMenu(menu, curvesTitle, m_ix.highlightedCurves), &QMenu::triggered, this,
            &SvGLScore::selectCurve);
    connect(objectsMenu(menu, triggersTitle, m_ix.highlightedTriggers), &QMenu::triggered, this,
            &SvGLScore::selectTrigger);
}

// Offers the same four kinds and slots as the highlighted menus, but reads the score itself, so
// objects away from the mouse can be reached too.
void SvGLScore::buildSelectAllMenus(QMenu *menu)
{
    const SvScore &s = *m_score;
    const auto trajects = objectsOf(s.trajectIDs(), [&](int32_t id) { return s.traject(id); });
    const auto cursors = objectsOf(s.cursorIDs(), [&](int32_t id) { return s.cursor(id); });
    const auto curves = objectsOf(s.curveIDs(), [&](int32_t id) { return s.curve(id); });
    const auto triggers = objectsOf(s.triggerIDs(), [&](int32_t id) { return s.trigger(id); });
    connect(objectsMenu(menu, trajectsTitle, trajects), &QMenu::triggered, this,
            &SvGLScore::selectTraject);
    connect(objectsMenu(menu, cursorsTitle, cursors), &QMenu::triggered, this,
            &SvGLScore::selectCursor);
    connect(objectsMenu(menu, curvesTitle, curves), &QMenu::triggered, this,
            &SvGLScore::selectCurve);
    connect(objectsMenu(menu, triggersTitle, triggers), &QMenu::triggered, this,
            &SvGLScore::selectTrigger);
}

// Cursors have no Paste submenu; the other three kinds are listed from the score as it stands when
// the menu is built.
void SvGLScore::buildPasteMenus(QMenu *menu)
{
    const SvScore &s = *m_score;
    const auto trajects = objectsOf(s.trajectIDs(), [&](int32_t id) { return s.traject(id); });
    const auto curves = objectsOf(s.curveIDs(), [&](int32_t id) { return s.curve(id); });
    const auto triggers = objectsOf(s.triggerIDs(), [&](int32_t id) { return s.trigger(id); });
    connect(objectsMenu(menu, trajectsTitle, trajects), &QMenu::triggered, this,
            &SvGLScore::pasteTraject);
    connect(objectsMenu(menu, curvesTitle, curves), &QMenu::triggered, this,
            &SvGLScore::pasteCurve);
    connect(objectsMenu(menu, triggersTitle, triggers), &QMenu::triggered, this,
            &SvGLScore::pasteTrigger);
}

// The caller owns the returned menu. Submenus and actions are its children and are destroyed with
// it, so the raw pointers used below must not outlive it.
std::unique_ptr<QMenu> SvGLScore::buildContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    // Qt merges neighbouring separators by default, which would shrink the runs of three below to
    // a single line.
    menu->setSeparatorsCollapsible(false);
    QMenu *root = menu.get();

    QMenu *highlighted = root->addMenu(QStringLiteral("Select Highlighted Object..."));
    QMenu *selectAll = root->addMenu(QStringLiteral("Select Object..."));
    root->addSeparator();
    QMenu *paste = root->addMenu(QStringLiteral("Paste Object..."));
    buildSelectHighlightedMenus(highlighted);
    buildSelectAllMenus(selectAll);
    buildPasteMenus(paste);
    for (int i = 0; i < 3; ++i)
        root->addSeparator();

    // A selection that holds rejects is treated as no selection, so its pointer is not read
    // anywhere below.
    SvObject *s = holds(m_ix.selected) ? m_ix.selected : nullptr;
    // The arg calls apply to the literal alone, not to the name joined in front, so a "%1" in a
    // name is left as it is. Custom ID 3 and group 2 end the heading with "CID:3 GID:2".
    const QString headingText =
        s ? s->name() + QStringLiteral(" CID:%1 GID:%2").arg(s->customID()).arg(s->groupID())
          : QStringLiteral("Nothing Selected");
    QAction *heading = root->addAction(headingText);
    heading->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        root->addSeparator();

    // The slots take no argument, so the checked state sent by triggered is dropped. Checkable
    // entries therefore rely on slots that flip the stored value themselves.
    const auto add = [this](QMenu *m, const char *text, void (SvGLScore::*slot)()) {
        QAction *action = m->addAction(tr(text));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu *cursorMenu = root->addMenu(QStringLiteral("Cursor"));
    // This action is not in cursorItems, so the loop that disables those entries passes it by; the
    // disabled Cursor submenu keeps it out of reach until a cursor is selected.
    QAction *playFinished = add(cursorMenu, "&Play When Finished", &SvGLScore::switchPlayFinished);
    playFinished->setCheckable(true);
    const QList<QAction *> cursorItems = {
        add(cursorMenu, "&Set Current Offset...", &SvGLScore::changeCurrentOffset),
        add(cursorMenu, "&Set Initial Offset", &SvGLScore::setInitOffset),
        add(cursorMenu, "&Set Final Offset", &SvGLScore::setFinalOffset),
        add(cursorMenu, "&Change Offsets...", &SvGLScore::changeOffsets),
        // The profile editors open from here only.
        add(cursorMenu, "&Edit Width Timeline", &SvGLScore::editWidth),
        add(cursorMenu, "&Edit Speed Timeline", &SvGLScore::editSpeed),
    };

    QMenu *trajectMenu = root->addMenu(QStringLiteral("Trajectory"));
    QAction *changeRadius = add(trajectMenu, "&Change Radius...", &SvGLScore::changeTrajectRadius);
    QAction *changeLength = add(trajectMenu, "&Change Length...", &SvGLScore::changeTrajectLength);

    QMenu *curveMenu = root->addMenu(QStringLiteral("Curve"));
    const QList<QAction *> curveItems = {
        add(curveMenu, "&Change Curve Bounds...", &SvGLScore::changeCurveMinMax),
        add(curveMenu, "&Flatten Curve", &SvGLScore::changeFlattenCurve),
        add(curveMenu, "&Change Curve Angle...", &SvGLScore::changeCurveAngle),
        add(curveMenu, "&Change Curve Graphical Scale...", &SvGLScore::changeCurveScale),
        add(curveMenu, "&Change Curve Scan Period...", &SvGLScore::changeCurveSpatialPeriod),
    };
    root->addSeparator();

    QAction *active = add(root, "&Active", &SvGLScore::switchActivity);
    active->setCheckable(true);
    QAction *moveTo = add(root, "&Move to...", &SvGLScore::changeObjectPos);
    QAction *setLayer = add(root, "&Set Layer...", &SvGLScore::changeObjectLayer);
    QAction *setColor = add(root, "&Set Color...", &SvGLScore::changeObjectColor);
    QAction *remove = add(root, "&Delete", &SvGLScore::removeSelected);
    root->addSeparator();
    add(root, "&Set Group Activity...", &SvGLScore::changeGroupActivity);
    add(root, "&Move or Rotate Group...", &SvGLScore::translateGroup);
    add(root, "&Set Group Color...", &SvGLScore::changeGroupColor);
    add(root, "&Delete Group...", &SvGLScore::deleteGroup);
    root->addSeparator();
    root->addSeparator();
    QAction *autoGrid = add(root, "&Auto Grid Step", &SvGLScore::switchAutoGridStep);
    autoGrid->setCheckable(true);
    autoGrid->setChecked(m_autoGridStep);
    add(root, "&Set grid step...", &SvGLScore::changeGridStep);
    add(root, "&Display...", &SvGLScore::changeDisplay);

    const QList<QAction *> objectCommands = {active, moveTo, setLayer, setColor, remove};
    // Everything tied to a selection starts disabled, so each case of the switch below only has to
    // enable what it supports. Group, grid and display commands are not touched and work without a
    // selection.
    for (QAction *a : cursorItems + curveItems + objectCommands)
        a->setEnabled(false);
    changeRadius->setEnabled(false);
    changeLength->setEnabled(false);
    cursorMenu->setEnabled(false);
    trajectMenu->setEnabled(false);
    curveMenu->setEnabled(false);
    if (!s) {
        highlighted->setEnabled(false);
        return menu;
    }

    for (QAction *a : objectCommands)
        a->setEnabled(true);
    active->setChecked(s->isActive());
    switch (s->type()) {
    case CursorObject: {
        auto *cursor = static_cast<SvCursor *>(s);
        // Set only when the selection is a cursor; for other types this function leaves the
        // earlier value in place.
        m_ix.contextCursor = cursor;
        cursorMenu->setEnabled(true);
        playFinished->setEnabled(true);
        playFinished->setChecked(cursor->isPlayFinished());
        for (QAction *a : cursorItems)
            a->setEnabled(true);
        // A cursor's place follows from its offset along a trajectory, and changeObjectPos turns
        // cursors away as well.
        moveTo->setEnabled(false);
        break;
    }
    case TrajectObject:
        active->setEnabled(false);
        trajectMenu->setEnabled(true);
        changeLength->setEnabled(true);
        // Only a circle has a radius to edit, and changeTrajectRadius repeats this test. Length is
        // offered for every shape.
        changeRadius->setEnabled(static_cast<SvTraject *>(s)->shapeType() == CircleShape);
        break;
    case CurveObject:
        curveMenu->setEnabled(true);
        for (QAction *a : curveItems)
            a->setEnabled(true);
        break;
    // Triggers need nothing more than the object commands enabled above.
    default:
        break;
    }
    return menu;
}

// If the platform sends this event at the press, rightButtonDown is still set and
// mouseReleaseEvent opens the menu later; if it comes after the release, the menu opens here.
void SvGLScore::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // A right press opens the menu at its release, after the release's own
    // steps; the menu key opens it at once.
    if (m_ix.rightButtonDown) {
        m_ix.menuPending = true;
        return;
    }
    openContextMenu();
}

void SvGLScore::openContextMenu()
{
    const std::unique_ptr<QMenu> menu = buildContextMenu();
    // exec blocks in its own event loop and the chosen slot runs before it returns, so the menu
    // and its actions outlive their use. The position is read now, so a postponed menu appears
    // where the mouse is at the release.
    menu->exec(QCursor::pos());
}

// The kind is needed beside the ID because each kind has its own lookup. An unknown kind, a
// missing action or unusable data gives null.
SvObject *SvGLScore::objectOfAction(const QAction *action, int kind) const
{
    if (!action)
        return nullptr;
    bool ok = false;
    // An action without data converts to 0 with ok false; without the check it would be taken for
    // the object with ID 0.
    const int id = action->data().toInt(&ok);
    if (!ok)
        return nullptr;
    switch (kind) {
    case CurveObject:
        return m_score->curve(id);
    case TrajectObject:
        return m_score->traject(id);
    case CursorObject:
        return m_score->cursor(id);
    case TriggerObject:
        return m_score->trigger(id);
    default:
        return nullptr;
    }
}

namespace {

// A null object leaves the present selection as it was. selectedFromMenu then holds back the hover
// pick in mouseMoveEvent, which would otherwise replace this choice at the next mouse move.
void selectFromMenu(SvObject *object, SvViewInteraction &ix)
{
    if (!object)
        return;
    ix.selected = object;
    object->setSelected(true);
    object->setHighlighted(true);
    ix.selectedFromMenu = true;
}

} // namespace

// The kind named in each of these four slots must match the submenu connected to it, or the ID is
// looked up among the wrong objects.
void SvGLScore::selectTraject(QAction *action)
{
    selectFromMenu(objectOfAction(action, TrajectObject), m_ix);
}

void SvGLScore::selectCursor(QAction *action)
{
    selectFromMenu(objectOfAction(action, CursorObject), m_ix);
}

void SvGLScore::selectCurve(QAction *action)
{
    selectFromMenu(objectOfAction(action, CurveObject), m_ix);
}

void SvGLScore::selectTrigger(QAction *action)
{
    selectFromMenu(objectOfAction(action, TriggerObject), m_ix);
}
