/*
 * Runs the dialog that creates a curve, trajectory, cursor or trigger in two steps on one window.
 * prepareNewObject loads defaults from the score and opens step one, where a tab picks the kind
 * and its settings. The next button then runs setSecondInformations, which locks the tabs and
 * opens the general fields, and a second click runs setObject, which parses the widgets and hands
 * the values to the host. The steps share the copied environment, the next IDs and the length of
 * the selected trajectory, and setObject relies on the earlier steps having set them. Hiding the
 * window drops the trajectory chosen as cursor parent.
 */
#include "SvObjectEditor.h"

#include "SvConsole.h"
#include "SvNumbers.h"
#include "SvScore.h"
#include "SvToolHost.h"
#include "SvTraject.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shown at two points: on the step to the general fields when no trajectory was selected, and
// after Apply when the score does not hold the new cursor.
const QString cursorWarning = QStringLiteral("You have to select a Trajectory \nto make a Cursor !");

QGroupBox *titledBox(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setAlignment(Qt::AlignHCenter);
    return box;
}

// Also used without any content, as the last item of the trajectory and trigger pages.
QGroupBox *flatBox(QWidget *parent)
{
    auto *box = new QGroupBox(parent);
    box->setFlat(true);
    return box;
}

// Opaque colour for the defaults in setObject, used for a kind whose colour was not picked.
SvColor rgba(int r, int g, int b)
{
    return SvColor{0, QColor(r, g, b, 255)};
}

} // namespace

// The order matters. The environment is read first because the page builders take their starting
// texts from it, the page boxes must exist before the builders fill them, and the colour buttons
// are made in buildGeneralBox, so they can be connected only after it. The widgets all have Qt
// parents, so nothing is deleted by hand.
SvObjectEditor::SvObjectEditor(SvToolHost &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog)
    , m_host(host)
{
    // Without a score m_env keeps its initial values, and the pages are built from those.
    if (const SvScore *score = m_host.score())
        m_env = score->env();
    setWindowTitle(tr("Sorvan Object Editor"));
    loadNextIds();

    m_tabs = new QTabWidget(this);
    m_generalBox = flatBox(this);
    m_generalBox->setObjectName(QStringLiteral("generalBox"));
    m_curvePage = flatBox(m_tabs);
    m_trajectPage = flatBox(m_tabs);
    m_cursorPage = flatBox(m_tabs);
    m_triggerPage = flatBox(m_tabs);
    m_buttonBox = new QGroupBox(this);

    buildGeneralBox();
    buildCurvePage();
    buildTrajectPage();
    buildTriggerPage();
    buildCursorPage();
    // Tab order is independent of build order. The later steps compare the current page with the
    // page pointers, never with a tab index, so tabs may be moved without touching them.
    m_tabs->addTab(m_curvePage, QStringLiteral("Curve"));
    m_tabs->addTab(m_trajectPage, QStringLiteral("Trajectory"));
    m_tabs->addTab(m_cursorPage, QStringLiteral("Cursor"));
    m_tabs->addTab(m_triggerPage, QStringLiteral("Trigger"));

    m_cancelButton = new QPushButton(tr("Cancel"), m_buttonBox);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_nextButton = new QPushButton(QStringLiteral("->"), m_buttonBox);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    // Return works from every field through the shortcut and never rejects:
    // neither button is a default button.
    m_nextButton->setShortcut(QKeySequence(Qt::Key_Return));
    m_cancelButton->setAutoDefault(false);
    m_nextButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout(m_buttonBox);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_nextButton);

    auto *layout = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    columns->addWidget(m_tabs);
    columns->addWidget(m_generalBox);
    layout->addLayout(columns);
    layout->addWidget(m_buttonBox);

    // Step one: the general fields stay locked until setSecondInformations enables them.
    m_generalBox->setEnabled(false);

    // Equal minimum and maximum make the window a fixed size, so a field added to a page has to
    // fit into the height that is there.
    setMinimumSize(670, 580);
    setMaximumSize(670, 580);
    move(250, 80);
    // The modality works together with show() in prepareNewObject: other windows get no input
    // while the editor is up, yet the caller is not held as it would be by exec().
    setWindowModality(Qt::ApplicationModal);

    connect(m_color1Button, &QPushButton::clicked, this, &SvObjectEditor::pickColor1);
    connect(m_color2Button, &QPushButton::clicked, this, &SvObjectEditor::pickColor2);
    // Needs m_nextButton to exist already. The first call has no earlier connection to drop, and
    // disconnecting an empty QMetaObject::Connection does nothing.
    wireNextButton(false);
    // Goes through close() and not reject(), so closeEvent runs before the window is hidden.
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

// No validator is set, so a field accepts whatever is typed, and a number is parsed only when
// setObject reads the text.
QLineEdit *SvObjectEditor::lineEdit(const char *name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Qt makes radio buttons with the same parent exclude each other, so the parent passed here
// defines the group. Two independent choices therefore need two boxes, as with the edition mode
// and the drawing style on the curve page.
QRadioButton *SvObjectEditor::radio(const char *name, const QString &text, bool checked,
                                    QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setChecked(checked);
    return button;
}

// Builds the fields common to the four kinds. They are filled in step two, so the ID and name
// start out empty here.
void SvObjectEditor::buildGeneralBox()
{
    auto *layout = new QVBoxLayout(m_generalBox);

    auto *idBox = titledBox(tr("Position / Identification"), m_generalBox);
    auto *idLayout = new QHBoxLayout(idBox);
    auto *left = new QGridLayout;
    auto *right = new QGridLayout;
    idLayout->addLayout(left);
    idLayout->addLayout(right);
    // Puts a label and its field on one grid row. The width is only an upper limit, and the height
    // is capped at 20.
    auto addRow = [idBox](QGridLayout *grid, int row, const QString &label, QLineEdit *edit,
                          int width) {
        grid->addWidget(new QLabel(label, idBox), row, 0);
        grid->addWidget(edit, row, 1);
        edit->setMaximumSize(width, 20);
    };
    // prepareNewObject writes X and Y anew at each opening but leaves Z, group and layer alone, so
    // what was typed there for one object is still there for the next one made with this dialog.
    m_xEdit = lineEdit("xEdit", QStringLiteral("0.0"), idBox);
    m_yEdit = lineEdit("yEdit", QStringLiteral("0.0"), idBox);
    m_zEdit = lineEdit("zEdit", QStringLiteral("0.0"), idBox);
    m_nameEdit = lineEdit("nameEdit", QString(), idBox);
    m_idEdit = lineEdit("idEdit", QString(), idBox);
    m_groupEdit = lineEdit("groupEdit", QStringLiteral("0"), idBox);
    m_layerEdit = lineEdit("layerEdit", QStringLiteral("0"), idBox);
    addRow(left, 0, QStringLiteral("<b>X</b>"), m_xEdit, 100);
    addRow(left, 1, QStringLiteral("<b>Y</b>"), m_yEdit, 100);
    addRow(left, 2, QStringLiteral("<b>Z</b>"), m_zEdit, 100);
    addRow(right, 0, QStringLiteral("<b>Name</b>"), m_nameEdit, 120);
    addRow(right, 1, QStringLiteral("<b>ID</b>"), m_idEdit, 50);
    addRow(right, 2, QStringLiteral("<b>Group ID</b>"), m_groupEdit, 50);
    addRow(right, 3, QStringLiteral("<b>Layer</b>"), m_layerEdit, 50);
    layout->addWidget(idBox);

    auto *colorBox = titledBox(tr("Color"), m_generalBox);
    auto *colorLayout = new QVBoxLayout(colorBox);
    m_color1Button = new QPushButton(tr("Choose Color 1"), colorBox);
    m_color1Button->setObjectName(QStringLiteral("color1Button"));
    m_color2Button = new QPushButton(tr("Choose Color 2"), colorBox);
    m_color2Button->setObjectName(QStringLiteral("color2Button"));
    // A push button inside a QDialog is auto-default unless told otherwise, and Return typed in a
    // field could then open the colour chooser.
    m_color1Button->setAutoDefault(false);
    m_color2Button->setAutoDefault(false);
    colorLayout->addWidget(m_color1Button);
    colorLayout->addWidget(m_color2Button);
    layout->addWidget(colorBox);

    // Nothing reads this box; it stays disabled. Its file chooser is a
    // disabled field with a button that opens nothing.
    m_specialBox = titledBox(tr("Special"), m_generalBox);
    m_specialBox->setObjectName(QStringLiteral("specialBox"));
    auto *special = new QGridLayout(m_specialBox);
    auto *chooser = new QWidget(m_specialBox);
    auto *chooserLayout = new QHBoxLayout(chooser);
    chooserLayout->setContentsMargins(0, 0, 0, 0);
    auto *fileEdit = new QLineEdit(chooser);
    fileEdit->setEnabled(false);
    auto *browse = new QPushButton(QStringLiteral("..."), chooser);
    browse->setAutoDefault(false);
    chooserLayout->addWidget(fileEdit);
    chooserLayout->addWidget(browse);
    chooser->setEnabled(false);
    special->addWidget(new QRadioButton(tr("Select from file..."), m_specialBox), 0, 0);
    special->addWidget(chooser, 0, 1);
    special->addWidget(new QRadioButton(tr("Custom"), m_specialBox), 1, 0);
    special->addWidget(new QCheckBox(tr("Texture"), m_specialBox), 1, 1);
    special->addWidget(new QCheckBox(tr("Transparency"), m_specialBox), 2, 0);
    special->addWidget(new QCheckBox(tr("Remanence"), m_specialBox), 2, 1);
    m_specialBox->setEnabled(false);
    layout->addWidget(m_specialBox);
}

void SvObjectEditor::buildCurvePage()
{
    using SvNumbers::formatInt;
    using SvNumbers::truncToInt;

    auto *layout = new QVBoxLayout(m_curvePage);

    auto *modeBox = titledBox(tr("Edition Mode"), m_curvePage);
    auto *modeLayout = new QHBoxLayout(modeBox);
    m_graphicalRadio = radio("graphicalRadio", tr("Graphical Edition"), true, modeBox);
    m_randomRadio = radio("randomRadio", tr("Random"), false, modeBox);
    modeLayout->addWidget(m_graphicalRadio);
    modeLayout->addWidget(m_randomRadio);
    layout->addWidget(modeBox);

    auto *styleBox = titledBox(tr("Drawing Style"), m_curvePage);
    auto *styleLayout = new QHBoxLayout(styleBox);
    m_linesRadio = radio("linesRadio", tr("Lines"), true, styleBox);
    m_splinesRadio = radio("splinesRadio", tr("Splines"), false, styleBox);
    styleLayout->addWidget(m_linesRadio);
    styleLayout->addWidget(m_splinesRadio);
    layout->addWidget(styleBox);

    // Lays out one label and field pair per row, in list order. The fields must already have the
    // box as parent, since the labels are created in it too.
    auto grid = [](QGroupBox *box, const QList<std::pair<QString, QLineEdit *>> &rows) {
        auto *g = new QGridLayout(box);
        g->setVerticalSpacing(2);
        for (int i = 0; i < rows.size(); ++i) {
            g->addWidget(new QLabel(rows[i].first, box), i, 0);
            g->addWidget(rows[i].second, i, 1);
        }
    };

    auto *mappingBox = titledBox(tr("Mapping"), m_curvePage);
    m_graphicScaleEdit = lineEdit("graphicScaleEdit", QStringLiteral("1"), mappingBox);
    // This text and the one for the maximum last until prepareNewObject, which writes both bounds
    // again with formatFloat from a freshly read environment.
    m_affectedMinEdit = lineEdit("affectedMinEdit",
                                 formatInt(truncToInt(double(m_env.mappingDefaultMin))),
                                 mappingBox);
    m_affectedMaxEdit = lineEdit("affectedMaxEdit",
                                 formatInt(truncToInt(double(m_env.mappingDefaultMax))),
                                 mappingBox);
    grid(mappingBox, {{tr("Graphic Scale (in s)"), m_graphicScaleEdit},
                      {tr("Affected Minimum"), m_affectedMinEdit},
                      {tr("Affected Maximum"), m_affectedMaxEdit}});
    layout->addWidget(mappingBox);

    auto *paramBox = titledBox(tr("Parameters"), m_curvePage);
    m_nbPointsEdit = lineEdit("nbPointsEdit", QStringLiteral("8"), paramBox);
    m_durationEdit = lineEdit("durationEdit", QStringLiteral("5000"), paramBox);
    // This range is separate from the affected range above. setObject passes both pairs for a
    // random curve, but only the affected pair for a drawn one.
    m_valueMinEdit = lineEdit("valueMinEdit",
                              formatInt(truncToInt(double(m_env.mappingDefaultMin))), paramBox);
    m_valueMaxEdit = lineEdit("valueMaxEdit",
                              formatInt(truncToInt(double(m_env.mappingDefaultMax))), paramBox);
    grid(paramBox, {{tr("Number of control points"), m_nbPointsEdit},
                    {tr("Duration (in ms)"), m_durationEdit},
                    {tr("Value Min"), m_valueMinEdit},
                    {tr("Value Max"), m_valueMaxEdit}});
    // These four fields matter only to a random curve, so they follow the Random button. They must
    // be disabled by hand at first: toggled is emitted on a change only, and Random starts
    // unchecked.
    for (QLineEdit *edit : {m_nbPointsEdit, m_durationEdit, m_valueMinEdit, m_valueMaxEdit}) {
        edit->setEnabled(false);
        connect(m_randomRadio, &QRadioButton::toggled, edit, &QWidget::setEnabled);
    }
    layout->addWidget(paramBox);

    auto *oscBox = titledBox(tr("OSC Messages"), m_curvePage);
    m_curveHostEdit = lineEdit("curveHostEdit", m_env.host, oscBox);
    m_curvePortEdit = lineEdit("curvePortEdit", formatInt(m_env.outPort), oscBox);
    grid(oscBox, {{tr("Host IP"), m_curveHostEdit}, {tr("UDP Port"), m_curvePortEdit}});
    layout->addWidget(oscBox);

    // Five boxes in the fixed window height: with the style's margins the
    // "Parameters" fields were squeezed below one text line.
    layout->setSpacing(2);
    // Runs after the five boxes have their layouts, since layout() would be null for a box without
    // one. The left and right margins of the style are kept.
    for (QGroupBox *box : {modeBox, styleBox, mappingBox, paramBox, oscBox}) {
        QMargins m = box->layout()->contentsMargins();
        m.setTop(4);
        m.setBottom(4);
        box->layout()->setContentsMargins(m);
    }
}

// Line and Circle each enable their own box, so only the settings of the chosen shape can be
// edited. The disabled box still keeps its values, and setObject can read them.
void SvObjectEditor::buildTrajectPage()
{
    auto *layout = new QVBoxLayout(m_trajectPage);

    auto *shapeBox = titledBox(tr("Shape"), m_trajectPage);
    auto *shapeLayout = new QHBoxLayout(shapeBox);
    m_lineRadio = radio("lineRadio", tr("Line"), true, shapeBox);
    m_circleRadio = radio("circleRadio", tr("Circle"), false, shapeBox);
    shapeLayout->addWidget(m_lineRadio);
    shapeLayout->addWidget(m_circleRadio);
    layout->addWidget(shapeBox);

    m_lineBox = titledBox(tr("Line"), m_trajectPage);
    m_lineBox->setObjectName(QStringLiteral("lineBox"));
    auto *lineLayout = new QHBoxLayout(m_lineBox);
    m_verticalRadio = radio("verticalRadio", tr("Vertical"), false, m_lineBox);
    m_horizontalRadio = radio("horizontalRadio", tr("Horizontal"), true, m_lineBox);
    m_freeRadio = radio("freeRadio", tr("Free"), false, m_lineBox);
    lineLayout->addWidget(m_verticalRadio);
    lineLayout->addWidget(m_horizontalRadio);
    lineLayout->addWidget(m_freeRadio);
    layout->addWidget(m_lineBox);

    m_circleBox = titledBox(tr("Circle"), m_trajectPage);
    m_circleBox->setObjectName(QStringLiteral("circleBox"));
    auto *circleLayout = new QGridLayout(m_circleBox);
    // The two buttons have no text of their own because the labels stand in the next grid column.
    // Whichever is checked decides which field setObject uses for the radius.
    m_radiusRadio = radio("radiusRadio", QString(), true, m_circleBox);
    m_radiusEdit = lineEdit("radiusEdit", QStringLiteral("1"), m_circleBox);
    m_circumferenceRadio = radio("circumferenceRadio", QString(), false, m_circleBox);
    m_circumferenceEdit = lineEdit("circumferenceEdit", QStringLiteral("5"), m_circleBox);
    // Matches the starting choice, Radius, because no toggled signal has been sent yet.
    m_circumferenceEdit->setEnabled(false);
    circleLayout->addWidget(m_radiusRadio, 0, 0);
    circleLayout->addWidget(new QLabel(tr("Radius"), m_circleBox), 0, 1);
    circleLayout->addWidget(m_radiusEdit, 0, 2);
    circleLayout->addWidget(m_circumferenceRadio, 1, 0);
    circleLayout->addWidget(new QLabel(tr("Circumference"), m_circleBox), 1, 1);
    circleLayout->addWidget(m_circumferenceEdit, 1, 2);
    connect(m_radiusRadio, &QRadioButton::toggled, m_radiusEdit, &QWidget::setEnabled);
    connect(m_circumferenceRadio, &QRadioButton::toggled, m_circumferenceEdit,
            &QWidget::setEnabled);
    // Line is the starting shape. Disabling the box also disables its children, but Qt remembers a
    // child disabled on its own, so enabling the box later does not wake the circumference field
    // while Radius is checked.
    m_circleBox->setEnabled(false);
    connect(m_circleRadio, &QRadioButton::toggled, m_circleBox, &QWidget::setEnabled);
    connect(m_lineRadio, &QRadioButton::toggled, m_lineBox, &QWidget::setEnabled);
    layout->addWidget(m_circleBox);

    layout->addWidget(flatBox(m_trajectPage));
}

void SvObjectEditor::buildTriggerPage()
{
    using SvNumbers::formatInt;

    auto *layout = new QVBoxLayout(m_triggerPage);
    auto *oscBox = titledBox(tr("OSC Messages"), m_triggerPage);
    // The height limit leaves the rest of the page to the empty box added below.
    oscBox->setMaximumSize(800, 200);
    auto *grid = new QGridLayout(oscBox);
    // The three texts are written again by prepareNewObject, so an edit made for one trigger does
    // not carry over to the next opening.
    m_triggerHostEdit = lineEdit("triggerHostEdit", m_env.host, oscBox);
    m_triggerPortEdit = lineEdit("triggerPortEdit", formatInt(m_env.outPort), oscBox);
    m_triggerValueEdit = lineEdit("triggerValueEdit", formatInt(m_env.defaultIntValue), oscBox);
    grid->addWidget(new QLabel(tr("Host IP"), oscBox), 0, 0);
    grid->addWidget(m_triggerHostEdit, 0, 1);
    grid->addWidget(new QLabel(tr("UDP Port"), oscBox), 1, 0);
    grid->addWidget(m_triggerPortEdit, 1, 1);
    grid->addWidget(new QLabel(tr("Int Value"), oscBox), 2, 0);
    grid->addWidget(m_triggerValueEdit, 2, 1);
    layout->addWidget(oscBox);
    layout->addWidget(flatBox(m_triggerPage));
}

// Playback, mode and the two offset choices are separate radio groups, each in its own box. Speed
// and width are plain fields that are not reset between openings.
void SvObjectEditor::buildCursorPage()
{
    auto *layout = new QVBoxLayout(m_cursorPage);

    auto *playbackBox = titledBox(tr("Playback"), m_cursorPage);
    auto *playbackLayout = new QHBoxLayout(playbackBox);
    m_forwardRadio = radio("forwardRadio", tr("Forward"), true, playbackBox);
    m_backwardRadio = radio("backwardRadio", tr("Backward"), false, playbackBox);
    playbackLayout->addWidget(m_forwardRadio);
    playbackLayout->addWidget(m_backwardRadio);
    layout->addWidget(playbackBox);

    auto *modeBox = titledBox(tr("Mode"), m_cursorPage);
    auto *modeLayout = new QHBoxLayout(modeBox);
    m_singleRadio = radio("singleRadio", tr("Single"), true, modeBox);
    m_repeatRadio = radio("repeatRadio", tr("Repeat"), false, modeBox);
    m_fwdBckwdRadio = radio("fwdBckwdRadio", tr("Fwd/Bckwd"), false, modeBox);
    modeLayout->addWidget(m_singleRadio);
    modeLayout->addWidget(m_repeatRadio);
    modeLayout->addWidget(m_fwdBckwdRadio);
    layout->addWidget(modeBox);

    auto *speedBox = titledBox(tr("Speed / Width"), m_cursorPage);
    auto *speedLayout = new QGridLayout(speedBox);
    m_speedEdit = lineEdit("speedEdit", QStringLiteral("1.0"), speedBox);
    m_widthEdit = lineEdit("widthEdit", QStringLiteral("2"), speedBox);
    speedLayout->addWidget(new QLabel(tr("Speed Factor"), speedBox), 0, 0);
    speedLayout->addWidget(m_speedEdit, 0, 1);
    speedLayout->addWidget(new QLabel(tr("Width (in s)"), speedBox), 1, 0);
    speedLayout->addWidget(m_widthEdit, 1, 1);
    layout->addWidget(speedBox);

    // Builds one offset box and stores the four new widgets through the reference parameters, so
    // the members passed in are set by the call. Object names are put together from the short
    // names: "initSec" gives "initSecRadio" and "initSecEdit". The temporary QByteArray lives
    // until the helper returns, and the helper has copied the name by then.
    auto offsetBox = [&](const QString &title, const char *secName, const char *pctName,
                         const QString &pctText, QRadioButton *&secRadio, QLineEdit *&secEdit,
                         QRadioButton *&pctRadio, QLineEdit *&pctEdit) {
        auto *box = titledBox(title, m_cursorPage);
        auto *grid = new QGridLayout(box);
        secRadio = radio((QByteArray(secName) + "Radio").constData(), QString(), true, box);
        secEdit = lineEdit((QByteArray(secName) + "Edit").constData(), QStringLiteral("0"), box);
        pctRadio = radio((QByteArray(pctName) + "Radio").constData(), QString(), false, box);
        pctEdit = lineEdit((QByteArray(pctName) + "Edit").constData(), pctText, box);
        // Seconds is checked at the start, so the percent field begins locked and follows its own
        // button from then on.
        pctEdit->setEnabled(false);
        grid->addWidget(secRadio, 0, 0);
        grid->addWidget(new QLabel(tr("Offset (in s)"), box), 0, 1);
        grid->addWidget(secEdit, 0, 2);
        grid->addWidget(pctRadio, 1, 0);
        grid->addWidget(new QLabel(tr("Offset (in %)"), box), 1, 1);
        grid->addWidget(pctEdit, 1, 2);
        connect(secRadio, &QRadioButton::toggled, secEdit, &QWidget::setEnabled);
        connect(pctRadio, &QRadioButton::toggled, pctEdit, &QWidget::setEnabled);
        layout->addWidget(box);
    };
    offsetBox(tr("Initial Offset"), "initSec", "initPct", QStringLiteral("0"), m_initSecRadio,
              m_initSecEdit, m_initPctRadio, m_initPctEdit);
    // The percent text starts at 100, which setObject turns into the full trajectory length. The
    // seconds field gets that same length from prepareNewObject when a trajectory is selected.
    offsetBox(tr("Final Offset"), "finalSec", "finalPct", QStringLiteral("100"), m_finalSecRadio,
              m_finalSecEdit, m_finalPctRadio, m_finalPctEdit);
}

// Copies the four counters the score holds at this moment. Objects created afterwards are not seen
// until the next call, and without a score the old numbers stay.
void SvObjectEditor::loadNextIds()
{
    const SvScore *score = m_host.score();
    if (!score)
        return;
    m_nextTriggerID = score->nextTriggerID();
    m_nextCurveID = score->nextCurveID();
    m_nextCursorID = score->nextCursorID();
    m_nextTrajectID = score->nextTrajectID();
}

// One button serves both steps. The connection kept from the last call has to go first, or a click
// would run both setSecondInformations and setObject.
void SvObjectEditor::wireNextButton(bool toSetObject)
{
    disconnect(m_nextConnection);
    if (toSetObject) {
        // This is reached from inside the button's own clicked signal. Qt does not deliver a
        // running signal to a connection made during it, so setObject waits for the next click.
        m_nextConnection = connect(m_nextButton, &QPushButton::clicked, this,
                                   &SvObjectEditor::setObject);
        m_nextButton->setText(tr("Apply"));
    } else {
        m_nextConnection = connect(m_nextButton, &QPushButton::clicked, this,
                                   &SvObjectEditor::setSecondInformations);
        m_nextButton->setText(QStringLiteral("->"));
    }
}

// Opens step one for a new object at x, y and undoes what an earlier run left behind. If the
// selected object is a trajectory, it becomes the base for a cursor: its length is stored and
// m_trajectSelected is set. With nothing selected the window title stays as it was.
void SvObjectEditor::prepareNewObject(float x, float y, SvObject *selected)
{
    using SvNumbers::formatFloat;
    using SvNumbers::formatInt;

    // Read again at each opening because the environment may have changed since the dialog was
    // built. It has to come before the fields below are filled.
    if (const SvScore *score = m_host.score())
        m_env = score->env();
    loadNextIds();

    wireNextButton(false);
    m_generalBox->setEnabled(false);
    m_tabs->setEnabled(true);
    // An earlier cursor may have locked these three in setSecondInformations.
    m_xEdit->setEnabled(true);
    m_yEdit->setEnabled(true);
    m_zEdit->setEnabled(true);

    m_affectedMinEdit->setText(formatFloat(m_env.mappingDefaultMin));
    m_affectedMaxEdit->setText(formatFloat(m_env.mappingDefaultMax));
    m_curveHostEdit->setText(m_env.host);
    m_triggerHostEdit->setText(m_env.host);
    m_curvePortEdit->setText(formatInt(m_env.outPort));
    m_triggerPortEdit->setText(formatInt(m_env.outPort));
    m_triggerValueEdit->setText(formatInt(m_env.defaultIntValue));

    // The position travels as text: setObject parses these fields and x and y are not stored, so
    // the object gets the position with the precision shown here.
    m_xEdit->setText(SvNumbers::formatFixed4(double(x)));
    m_yEdit->setText(SvNumbers::formatFixed4(double(y)));

    // Both are filled by setSecondInformations, once the kind is known.
    m_nameEdit->clear();
    m_idEdit->clear();

    // The type test is what makes the static_cast valid.
    if (selected && selected->type() == TrajectObject) {
        const auto *traject = static_cast<const SvTraject *>(selected);
        setWindowTitle(QStringLiteral("%1 / ID = %2 / Name = %3")
                           .arg(QStringLiteral("Trajectory"), formatInt(traject->customID()),
                                traject->name()));
        m_idEdit->setText(formatInt(traject->customID()));
        // A copy taken at opening time. setObject uses it to turn percent offsets into lengths, so
        // it does not follow a later change of the trajectory.
        m_trajectLength = traject->length();
        // By default the cursor's final offset is the end of the trajectory.
        m_finalSecEdit->setText(formatFloat(m_trajectLength));
        m_trajectSelected = true;
    } else if (selected) {
        setWindowTitle(QStringLiteral("Sorvan"));
    }

    show();
    raise();
    activateWindow();
    setFocus();
}

// Moves from the kind settings to the general fields and proposes an ID and a name for the chosen
// kind. For a cursor it also checks that a trajectory was selected, and ends the dialog if not.
void SvObjectEditor::setSecondInformations()
{
    wireNextButton(true);
    // Locks the kind as well as its settings, so setObject finds the same current page that the
    // proposal was made for.
    m_tabs->setEnabled(false);
    m_generalBox->setEnabled(true);
    // A second colour is passed to the host only for curves, so the curve branch below enables the
    // button again.
    m_color2Button->setEnabled(false);

    QWidget *page = m_tabs->currentWidget();
    // The name counts one higher than the ID: with 4 as the next curve ID, the fields show 4 and
    // "Curv5".
    auto propose = [this](int next, const QString &prefix) {
        m_idEdit->setText(SvNumbers::formatInt(next));
        m_nameEdit->setText(prefix + SvNumbers::formatInt(next + 1));
    };
    if (page == m_curvePage) {
        propose(m_nextCurveID, QStringLiteral("Curv"));
        m_color2Button->setEnabled(true);
    } else if (page == m_trajectPage) {
        propose(m_nextTrajectID, QStringLiteral("Traj"));
    } else if (page == m_triggerPage) {
        propose(m_nextTriggerID, QStringLiteral("Trigg"));
    } else if (page == m_cursorPage) {
        propose(m_nextCursorID, QStringLiteral("Curs"));
        // A cursor's position cannot be typed. The fields keep their text, and setObject still
        // reads and passes it.
        m_xEdit->setEnabled(false);
        m_yEdit->setEnabled(false);
        m_zEdit->setEnabled(false);
        // The flag is used up here, so one selection serves for one pass through this step.
        // prepareNewObject sets it again.
        const bool haveTraject = m_trajectSelected;
        m_trajectSelected = false;
        if (!haveTraject) {
            m_host.clearCursorParent();
            // Closes the dialog before the warning, which would otherwise appear while this
            // application-modal window is still open.
            accept();
            m_host.warning(QStringLiteral("Warning"), cursorWarning);
        }
    }
}

// Reads the general fields, takes fresh IDs, then lets the branch of the current page create the
// object through the host. The cleanup at the end is shared by the four kinds. Without a score it
// returns at once and leaves the dialog open with its contents.
void SvObjectEditor::setObject()
{
    using SvNumbers::toFloat;
    using SvNumbers::toInt;

    SvScore *score = m_host.score();
    if (!score)
        return;

    const SvPoint position{0, toFloat(m_xEdit->text()), toFloat(m_yEdit->text()),
                           toFloat(m_zEdit->text())};
    const int groupID = toInt(m_groupEdit->text());
    int customID = toInt(m_idEdit->text());
    const int layer = toInt(m_layerEdit->text());
    m_newObjectName = m_nameEdit->text();
    // Emptiness is tested on the text, so that a blank field can be told from a typed number.
    const bool idEmpty = m_idEdit->text().isEmpty();

    // OSC input may have created objects since "->": the ID is taken fresh,
    // since adding under an ID already held displaces that object.
    score->updateNextIDs();
    loadNextIds();

    QWidget *page = m_tabs->currentWidget();
    // Fills in what was left blank. For n = 6 and "Curv", an empty name becomes "Curv7" and an
    // empty ID becomes 7, while a filled ID field is kept even if n has moved on since it was
    // proposed. alwaysName replaces the name in either case; only cursors use it.
    auto defaults = [&](int n, const QString &prefix, bool alwaysName) {
        if (alwaysName || m_newObjectName.isEmpty())
            m_newObjectName = prefix + SvNumbers::formatInt(n + 1);
        if (idEmpty)
            customID = n + 1;
    };
    bool cursorFailed = false;

    if (page == m_curvePage) {
        const int n = m_nextCurveID;
        defaults(n, QStringLiteral("Curv"), false);
        const SvColor color1 = m_color1Chosen ? m_color1 : rgba(255, 0, 0);
        const SvColor color2 = m_color2Chosen ? m_color2 : rgba(0, 180, 50);
        // Set before the curve is created, because neither call below takes the drawing style as
        // an argument.
        m_host.setNewCurveDrawType(m_splinesRadio->isChecked() ? SplinesDraw : LinesDraw);
        const float realMin = toFloat(m_affectedMinEdit->text());
        const float realMax = toFloat(m_affectedMaxEdit->text());
        const float scale = toFloat(m_graphicScaleEdit->text());
        const QString host = m_curveHostEdit->text();
        const int port = toInt(m_curvePortEdit->text());
        // The random call also takes the point count, value range and duration. The drawn one
        // takes none of them, which is why those fields are locked in graphical mode.
        if (m_randomRadio->isChecked()) {
            m_host.addRandomCurve(position, n, customID, groupID, layer, m_newObjectName, color1,
                                  color2, toInt(m_nbPointsEdit->text()),
                                  toFloat(m_valueMinEdit->text()), toFloat(m_valueMaxEdit->text()),
                                  toInt(m_durationEdit->text()), realMin, realMax, scale,
                                  m_env.defaultScanPeriod, host, port);
        } else {
            m_host.beginDrawnCurve(position, n, customID, groupID, layer, m_newObjectName, color1,
                                   color2, realMin, realMax, scale, m_env.defaultScanPeriod, host,
                                   port);
        }
    } else if (page == m_trajectPage) {
        const int n = m_nextTrajectID;
        defaults(n, QStringLiteral("Traj"), false);
        const SvColor color1 = m_color1Chosen ? m_color1 : rgba(200, 200, 0);
        const int shape = m_circleRadio->isChecked() ? CircleShape : LineShape;
        // Stays 0 for a line.
        float radius = 0.0f;
        if (shape == CircleShape) {
            // A circumference is divided by two pi to give the radius: 5 becomes about 0.796. The
            // division is done in double and narrowed to float afterwards.
            radius = m_radiusRadio->isChecked()
                         ? toFloat(m_radiusEdit->text())
                         : float(double(toFloat(m_circumferenceEdit->text())) / 6.283185307179586);
        }
        // Read for a circle too, since the buttons in the disabled line box keep their state. Free
        // is what remains when neither of the other two is checked.
        const int orientation = m_horizontalRadio->isChecked() ? HorizontalOrientation
                                : m_verticalRadio->isChecked() ? VerticalOrientation
                                                               : FreeOrientation;
        m_host.addTraject(position, n, customID, groupID, layer, m_newObjectName, color1, shape,
                          orientation, radius);
    } else if (page == m_triggerPage) {
        const int n = m_nextTriggerID;
        defaults(n, QStringLiteral("Trigg"), false);
        const SvColor color1 = m_color1Chosen ? m_color1 : rgba(0, 0, 200);
        m_host.addTrigger(position, n, customID, groupID, layer, m_newObjectName, color1,
                          m_triggerHostEdit->text(), toInt(m_triggerPortEdit->text()),
                          toInt(m_triggerValueEdit->text()));
    } else if (page == m_cursorPage) {
        const int n = m_nextCursorID;
        defaults(n, QStringLiteral("Curs"), true);
        const SvColor color1 = m_color1Chosen ? m_color1 : rgba(200, 0, 0);
        const float speedFactor = toFloat(m_speedEdit->text());
        const float width = toFloat(m_widthEdit->text());
        // Seconds are passed on as typed. A percentage is taken of the stored trajectory length:
        // 25 with a length of 8 gives 2.
        auto offset = [this](QRadioButton *secRadio, QLineEdit *secEdit, QLineEdit *pctEdit) {
            return secRadio->isChecked() ? toFloat(secEdit->text())
                                         : toFloat(pctEdit->text()) * m_trajectLength / 100.0f;
        };
        const float initOffset = offset(m_initSecRadio, m_initSecEdit, m_initPctEdit);
        const float finalOffset = offset(m_finalSecRadio, m_finalSecEdit, m_finalPctEdit);
        const int mode = m_fwdBckwdRadio->isChecked() ? FwdBckwdMode
                         : m_repeatRadio->isChecked() ? RepeatMode
                                                      : SingleMode;
        // No trajectory is passed here; the parent is the one the host has marked. The call must
        // therefore come before clearCursorParent and accept below, as both lead to that mark
        // being cleared.
        m_host.addCursorFromEditor(position, n, customID, groupID, layer, m_newObjectName, color1,
                                   m_forwardRadio->isChecked(), mode, speedFactor, width,
                                   initOffset, finalOffset);
        // No trajectory marked, or the marked one deleted meanwhile.
        cursorFailed = !score->containsCursor(n);
    }

    // Brings the score's counters up to date with the object just added.
    score->updateNextIDs();
    m_host.clearCursorParent();
    // A picked colour holds for one Apply. The next object starts from the default of its kind
    // unless a colour is picked again.
    m_color1Chosen = false;
    m_color2Chosen = false;
    accept();
    // Comes after accept for the same reason as in setSecondInformations: the modal window is gone
    // when the message appears.
    if (cursorFailed)
        m_host.warning(QStringLiteral("Warning"), cursorWarning);
}

// Stores the picked colour even when it returns false. The result is what counts: setObject looks
// at the colour only if the matching flag is true.
bool SvObjectEditor::pickColor(SvColor &color)
{
    const QColor picked = m_host.chooseColor();
    color.color = picked;
    // A cancel gives an invalid colour, whose channels read as 0, as black does.
    if (picked.red() == 0 && picked.green() == 0 && picked.blue() == 0) {
        SvConsole::line(QStringLiteral("Default Color Choosed"));
        return false;
    }
    return true;
}

void SvObjectEditor::pickColor1()
{
    // The flag is overwritten, not only raised, so cancelling a second pick also drops the first
    // one and brings back the default colour.
    m_color1Chosen = pickColor(m_color1);
}

void SvObjectEditor::pickColor2()
{
    m_color2Chosen = pickColor(m_color2);
}

// Reaches hideEvent like the other ways out, so the cursor parent is dropped here as well.
void SvObjectEditor::hideEditor()
{
    hide();
}

void SvObjectEditor::giveKeyboard()
{
}

void SvObjectEditor::raiseNetBox(bool)
{
}

void SvObjectEditor::closeEvent(QCloseEvent *event)
{
    m_host.clearCursorParent();
    QDialog::closeEvent(event);
}

// Cancel, the close button, Escape (whose reject skips closeEvent), Apply
// and hideEditor all end here.
void SvObjectEditor::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimised.
    // The dialog is still in use then, and clearing the trajectory would make a cursor in progress
    // fail.
    if (event->spontaneous())
        return;
    m_host.clearCursorParent();
    // Keeps a selection from one opening out of the next, where the user may have selected
    // something else or nothing.
    m_trajectSelected = false;
}
