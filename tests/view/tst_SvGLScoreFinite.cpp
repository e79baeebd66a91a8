/*
 * Pushes numbers near the largest float (about 3.4028e38) through OSC datagrams, dialogs and
 * editor calls, and checks what becomes of the score. The two table-driven tests build a fresh
 * Scene for each row, bring it close to the limit with setup datagrams or a prepare function, and
 * compare the score as written before and after the one input under test. The OSC rows also
 * compare the printed lines and set accepted values beside refused ones, so a check that refuses
 * too much fails as well. The other two tests take a line whose length is already infinite and a
 * group move that only some members can follow.
 */
#include "SvEditFixture.h"
#include "SvGlobalDialogs.h"
#include "SvGroupDialogs.h"
#include "SvListener.h"
#include "SvObjectDialogs.h"
#include "SvOscTestSupport.h"
#include "SvStdoutCapture.h"
#include "SvViewEvents.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

// Finite numbers that overflow once they meet the geometry (a line from
// -3.4e38 to 3.4e38 has no float length) are refused where they enter: the
// OSC commands refuse with their lines or silently, the dialogs keep the old
// values. Each row's score is written before and after the refused input;
// the two files must be the same.

using namespace SvViewFixture;
using namespace SvEditFixture;
using namespace SvOscTest;

namespace {

// Curve c0 (points (0, 0), (4, 4), bounds 0..4) at (1, 2); circle t0 of
// radius 1 at (5, 5) with cursor k0; line t1 from (0, 0) to (10, 0) with
// cursor k1; trigger g0. All in group 0.
struct Scene {
    // Stands before view, so it is built first and destroyed after the view that was made with it.
    SvRecordingHost host;
    std::unique_ptr<SvTestView> view;
    SvRecordingRows rows;
    // Handed out by the fixture's adders and never deleted here. The datagrams below address them
    // by id: curve 0 is c0, traject 0 is t0 and traject 1 is t1.
    SvCurve *c0 = nullptr;
    SvTraject *t0 = nullptr;
    SvTraject *t1 = nullptr;
    SvCursor *k0 = nullptr;
    SvCursor *k1 = nullptr;
    SvTrigger *g0 = nullptr;
    QTemporaryDir dir;
    int files = 0;

    Scene()
    {
        view = newSizedView(host);
        SvScore &s = *view->score();
        SvEnv env = s.env();
        env.oscOutMode = false;
        s.setEnv(env);
        view->scheduler()->setOSCoutMode(false);
        c0 = SvFixture::addRamp(s, 0, SvFixture::pt(1, 2), 4.0f);
        t0 = SvFixture::addCircle(s, 0, SvFixture::pt(5, 5), 1.0f);
        t1 = SvFixture::addLine(s, 1, SvFixture::pt(0, 0), SvFixture::pt(10, 0));
        // k0 ends at its circle's own length; k1 ends at 10, the distance from (0, 0) to (10, 0).
        k0 = SvFixture::addCursor(s, 0, t0, true, RepeatMode, 0.5f, 0.0f, t0->length());
        k1 = SvFixture::addCursor(s, 1, t1, true, RepeatMode, 0.5f, 0.0f, 10.0f);
        g0 = SvFixture::addTrigger(s, 0, 2.0f, 2.0f);
        // One common group lets the group move below reach the circle, the line and the trigger
        // together.
        for (SvObject *o : std::initializer_list<SvObject *>{c0, t0, t1, k0, k1, g0})
            setGroup(o, 0);
        // Runs after the last object is added, since the fixture gave them fixed ids.
        s.updateNextIDs();
        view->loadStatsAndBounds();
        view->setObjectRows(&rows);
        view->placeCursors();
    }

    // Passes the bytes straight to the listener with no socket between, so the callers can check
    // the score as soon as this returns.
    void send(const QByteArray &datagram)
    {
        view->listener()->receiveDatagram(datagram.constData(), std::size_t(datagram.size()));
    }

    // The score as its file holds it.
    QByteArray file()
    {
        // The counter gives each call a new name (s1.xml, s2.xml), so a later write cannot be
        // mistaken for an earlier one. A failed write or read returns an empty array, which is why
        // the tests check the first result before they compare.
        const QString name = dir.filePath(QStringLiteral("s%1.xml").arg(++files));
        if (!view->score()->writeFile(name))
            return QByteArray();
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray bytes = f.readAll();
        // The settings name the file.
        bytes.replace(QStringLiteral("s%1").arg(files).toLatin1(), "s");
        return bytes;
    }

    // Looks at curves, trajectories and cursors; triggers are not covered. A cursor is judged by
    // its three offsets, because these are tied to the length of its trajectory and go infinite
    // along with it.
    bool geometryFinite() const
    {
        const SvScore &s = *view->score();
        for (int32_t id : s.curveIDs()) {
            if (!s.curve(id)->isFinite())
                return false;
        }
        for (int32_t id : s.trajectIDs()) {
            if (!s.traject(id)->isFinite())
                return false;
        }
        for (int32_t id : s.cursorIDs()) {
            const SvCursor *k = s.cursor(id);
            if (!std::isfinite(k->offset()) || !std::isfinite(k->initOffset())
                || !std::isfinite(k->finalOffset()))
                return false;
        }
        return true;
    }
};

// Builds one datagram below the common address prefix. The type string opens with a comma and has
// one letter for each argument, so ",iifff" goes with two ints and three floats; a lone comma goes
// with no arguments.
QByteArray ctrl(const char *suffix, const char *types, std::initializer_list<SvOscArg> args = {})
{
    return message((QByteArray("/sorvan/ctrl/") + suffix).constData(), types, args);
}

using Datagrams = QList<QByteArray>;
using Edit = std::function<void(Scene &)>;

} // namespace

// Lets a std::function serve as a test data column and be fetched again by type. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Edit)

class tst_SvGLScoreFinite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installQuietShows(); }
    void oscInputs_data();
    void oscInputs();
    void cursorOnOverflowingLine();
    void dialogInputs_data();
    void dialogInputs();
    void groupMoveKeepsWhatWouldOverflow();
};

void tst_SvGLScoreFinite::oscInputs_data()
{
    QTest::addColumn<Datagrams>("setup");
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("lines");
    // False: the input is refused and the score's file stays the same.
    QTest::addColumn<bool>("changes");

    // Silence alone does not mean refusal: most accepted rows print nothing either, and only the
    // changes column tells the two apart.
    const QStringList none;
    // Finite by itself, but a span from its negative to itself is 6.8e38, twice what a float can
    // hold.
    const float big = 3.4e38f;
    auto row = [](const char *name, const Datagrams &setup, const QByteArray &d,
                  const QStringList &lines, bool changes) {
        QTest::newRow(name) << setup << d << lines << changes;
    };

    row("new line overflowing", {},
        ctrl("traject/newline", ",ffffffiiiii", {-big, 0.0f, 0.0f, big, 0.0f, 0.0f, 1, 1, 1, 1, 1}),
        none, false);
    // The length is 2e38, which fits, while its square, 4e76, does not. A length worked out with
    // float squares would come out infinite here.
    row("new line within", {},
        ctrl("traject/newline", ",ffffffiiiii",
             {-1e38f, 0.0f, 0.0f, 1e38f, 0.0f, 0.0f, 1, 1, 1, 1, 1}),
        none, true);
    // A radius of 1e38 gives a circumference of about 6.28e38, too much; the 5e37 used further
    // down gives about 3.14e38, which fits.
    row("new circle overflowing", {},
        ctrl("traject/newcircle", ",ffffiiiii", {0.0f, 0.0f, 0.0f, 1e38f, 1, 1, 1, 1, 1}), none,
        false);
    // The circumference fits this time, but the right edge would lie at 3.4e38 + 5e37 = 3.9e38.
    row("new circle whose box overflows", {},
        ctrl("traject/newcircle", ",ffffiiiii", {big, 0.0f, 0.0f, 5e37f, 1, 1, 1, 1, 1}), none,
        false);
    row("new circle within", {},
        ctrl("traject/newcircle", ",ffffiiiii", {0.0f, 0.0f, 0.0f, 5e37f, 1, 1, 1, 1, 1}), none,
        true);
    // Each coordinate fits, but the diagonal from (0, 0) is about 4.8e38 long. The second argument
    // picks the point: 1 for the end, 0 for the start.
    row("line end overflowing", {}, ctrl("traject/pt", ",iifff", {1, 1, big, big, 0.0f}), none,
        false);
    row("line start overflowing", {ctrl("traject/pt", ",iifff", {1, 1, big, 0.0f, 0.0f})},
        ctrl("traject/pt", ",iifff", {1, 0, -big, 0.0f, 0.0f}), none, false);
    row("line end within", {}, ctrl("traject/pt", ",iifff", {1, 1, big, 0.0f, 0.0f}), none, true);
    // The setup leaves a line from 1e38 to 2e38. With its start kept, a length of 3.4e38 would put
    // the end at 4.4e38. The expected line is worded as for a missing trajectory, though t1
    // exists.
    row("length overflowing",
        {ctrl("traject/pt", ",iifff", {1, 1, 2e38f, 0.0f, 0.0f}),
         ctrl("traject/pt", ",iifff", {1, 0, 1e38f, 0.0f, 0.0f})},
        ctrl("traject/length", ",if", {1, big}),
        {"OSC Length - Traject doesn't exist (or = 0)"}, false);
    // Expects a change, whatever the row's name says: a circumference of 3.4e38 means a radius of
    // about 5.4e37, and both are finite.
    row("length of a circle overflowing", {}, ctrl("traject/length", ",if", {0, big}), none, true);
    row("radius overflowing", {}, ctrl("traject/radius", ",if", {0, 1e38f}),
        {"OSC Radius - Circle doesn't exist (or = 0)"}, false);
    // With the start taken from 0 to 1e38, the end would go from 3e38 to 4e38. In the next row the
    // shift is 3e37 and the end stops at 3.3e38.
    row("line moved overflowing", {ctrl("traject/pt", ",iifff", {1, 1, 3e38f, 0.0f, 0.0f})},
        ctrl("traject/pos", ",ifff", {1, 1e38f, 0.0f, 0.0f}), none, false);
    row("line moved within", {ctrl("traject/pt", ",iifff", {1, 1, 3e38f, 0.0f, 0.0f})},
        ctrl("traject/pos", ",ifff", {1, 3e37f, 0.0f, 0.0f}), none, true);
    // The centre at 3e38 plus the radius of 5e37 gives 3.5e38, just past the limit.
    row("circle moved overflowing", {ctrl("traject/radius", ",if", {0, 5e37f})},
        ctrl("traject/pos", ",ifff", {0, 3e38f, 0.0f, 0.0f}), none, false);
    // The ramp reaches 4, so at this scale it is 2e38 tall; from a position of 3e38 its top would
    // lie at 5e38.
    row("curve moved overflowing", {ctrl("curve/scale", ",if", {0, 5e37f})},
        ctrl("curve/pos", ",ifff", {0, 0.0f, 3e38f, 0.0f}), none, false);
    row("curve scale overflowing", {}, ctrl("curve/scale", ",if", {0, big}), none, false);
    // 4 times 8e37 is 3.2e38, close below the limit.
    row("curve scale within", {}, ctrl("curve/scale", ",if", {0, 8e37f}), none, true);
    // Either bound may go to the limit while the other stays small; the second one is refused, as
    // the range would be 6.8e38. The next row takes them in the opposite order.
    row("curve max overflowing", {ctrl("curve/min", ",if", {0, -big})},
        ctrl("curve/max", ",if", {0, big}), none, false);
    row("curve min overflowing", {ctrl("curve/max", ",if", {0, big})},
        ctrl("curve/min", ",if", {0, -big}), none, false);
    // The new point would lie 6.8e38 above the lower bound. The line is printed even though the
    // curve stays as it was, and the same holds for the moved point below.
    row("point added overflowing", {ctrl("curve/min", ",if", {0, -big})},
        ctrl("curve/pt/new", ",iff", {0, 2.0f, big}), {"Curve Point Add"}, false);
    row("point moved overflowing", {ctrl("curve/max", ",if", {0, big})},
        ctrl("curve/pt/chg", ",iiff", {0, 1, 3.0f, -big}), {"Curve Point Modif"}, false);
    // A curve sent in pieces is judged when the closing datagram arrives, so the begin and the
    // points belong to the setup. These two points are 6.8e38 apart; the accepted row has them
    // 3.4e38 apart.
    row("curve sent overflowing",
        {ctrl("curve/add/begin", ",fffiiiii", {0.0f, 0.0f, 0.0f, 1, 1, 1, 1, 1}),
         ctrl("curve/add/pt", ",ff", {0.0f, big}), ctrl("curve/add/pt", ",ff", {1.0f, -big})},
        ctrl("curve/add/end", ","), none, false);
    row("curve sent within",
        {ctrl("curve/add/begin", ",fffiiiii", {0.0f, 0.0f, 0.0f, 1, 1, 1, 1, 1}),
         ctrl("curve/add/pt", ",ff", {0.0f, big}), ctrl("curve/add/pt", ",ff", {1.0f, 0.0f})},
        ctrl("curve/add/end", ","), {"End : add curve"}, true);
}

void tst_SvGLScoreFinite::oscInputs()
{
    QFETCH(Datagrams, setup);
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, lines);
    QFETCH(bool, changes);

    Scene s;
    {
        // The braces end this capture before the next one starts, which keeps the setup's lines
        // out of the comparison.
        SvStdoutCapture quiet;
        for (const QByteArray &d : setup)
            s.send(d);
        quiet.lines();
    }
    // Ensures that the setup was itself within range, so that a failure further down comes from
    // the tested datagram.
    QVERIFY(s.geometryFinite());
    const QByteArray before = s.file();
    QVERIFY(!before.isEmpty());
    SvStdoutCapture out;
    s.send(datagram);
    QCOMPARE(out.lines(), lines);
    QVERIFY(s.geometryFinite());
    const QByteArray after = s.file();
    // Searches the whole text, so a label containing these letters would fail as well.
    QVERIFY(!after.contains("inf") && !after.contains("nan"));
    QCOMPARE(after != before, changes);
}

// A file can still hold such a line (its ends are finite): no cursor is
// made on it, since its offsets could not be finite.
void tst_SvGLScoreFinite::cursorOnOverflowingLine()
{
    Scene s;
    // Set on the object itself, past the checks the OSC commands make: both ends are finite, but
    // the length is not.
    s.t1->setLine(SvFixture::pt(-3.4e38f, 0), SvFixture::pt(3.4e38f, 0));
    QVERIFY(std::isinf(s.t1->length()));
    const int cursors = s.view->score()->cursorIDs().size();
    SvStdoutCapture out;
    s.send(ctrl("cursor/new", ",iiiffiiiii", {1, 0, 0, 1.0f, 1.0f, 1, 0, 1, 1, 1}));
    // The refusal is worded as for a missing trajectory, although traject 1 is in the score.
    QCOMPARE(out.lines(), QStringList{QStringLiteral("OSC New Cursor - Traject doesn't exist")});
    QCOMPARE(s.view->score()->cursorIDs().size(), cursors);

    // Nor from the object editor.
    select(*s.view, s.t1);
    // Double-clicking the line at (5, 0) makes it the parent for the next cursor. The two checks
    // that follow prove this, so the refusal cannot be due to a missing parent.
    SvViewEvents::mouse(*s.view, QEvent::MouseButtonDblClick, SvViewEvents::pixelOf(*s.view, 5, 0),
                        Qt::LeftButton, Qt::LeftButton);
    QVERIFY(s.view->cursorParentMarked());
    QCOMPARE(s.view->cursorParent(), s.t1);
    s.view->addCursorFromEditor(SvPoint{}, 7, 0, 0, 0, QStringLiteral("k"), SvFixture::white, true,
                                RepeatMode, 1.0f, 1.0f, 0.0f, 1.0f);
    QVERIFY(!s.view->score()->containsCursor(7));
}

// A prepare step sets objects directly, while an edit step goes the user's way: select, open the
// dialog, fill in its fields and click apply. The last rows call what the editor calls.
void tst_SvGLScoreFinite::dialogInputs_data()
{
    QTest::addColumn<Edit>("prepare");
    QTest::addColumn<Edit>("edit");

    const QString big = QStringLiteral("3.4e38");
    auto row = [](const char *name, Edit prepare, Edit edit) {
        QTest::newRow(name) << prepare << edit;
    };
    // A real function that does nothing, since the test calls prepare in every row and calling an
    // empty std::function throws.
    const Edit nothing = [](Scene &) {};

    // Moving the start to 1e38 would carry the end from 3e38 to 4e38.
    row("move a long line where its end overflows",
        [](Scene &s) { s.t1->setEnd(SvFixture::pt(3e38f, 0)); },
        [](Scene &s) {
            select(*s.view, s.t1);
            s.view->changeObjectPos();
            auto *d = newest<SvObjectPosDialog>(*s.view);
            d->x->setText(QStringLiteral("1e38"));
            d->applyButton()->click();
        });
    // The curve is 4 times 8e37 = 3.2e38 tall, so placed at 3e38 it would reach 6.2e38.
    row("move a tall curve where its box overflows",
        [](Scene &s) { s.c0->setScale(8e37f); },
        [](Scene &s) {
            select(*s.view, s.c0);
            s.view->changeObjectPos();
            auto *d = newest<SvObjectPosDialog>(*s.view);
            d->y->setText(QStringLiteral("3e38"));
            d->applyButton()->click();
        });
    row("radius overflowing", nothing, [](Scene &s) {
        select(*s.view, s.t0);
        s.view->changeTrajectRadius();
        auto *d = newest<SvRadiusDialog>(*s.view);
        // The size of this negative value is already enough: a radius of 1e38 has a circumference
        // of 6.28e38.
        d->radius->setText(QStringLiteral("-1e38"));
        d->applyButton()->click();
    });
    row("length overflowing",
        [](Scene &s) {
            // Changing the line directly leaves the rest to the caller, so position and bounds are
            // set to match by hand. From a start at 1e38, the length typed below would end at
            // 4.4e38.
            s.t1->setLine(SvFixture::pt(1e38f, 0), SvFixture::pt(2e38f, 0));
            s.t1->setPosition(SvFixture::pt(1e38f, 0));
            s.t1->updateBounds(s.t1->position(), 0.1f);
        },
        [big](Scene &s) {
            select(*s.view, s.t1);
            s.view->changeTrajectLength();
            auto *d = newest<SvLengthDialog>(*s.view);
            d->length->setText(big);
            d->applyButton()->click();
        });
    row("curve scale overflowing", nothing, [big](Scene &s) {
        select(*s.view, s.c0);
        s.view->changeCurveScale();
        auto *d = newest<SvCurveScaleDialog>(*s.view);
        d->scale->setText(big);
        d->applyButton()->click();
    });
    row("curve bounds overflowing", nothing, [big](Scene &s) {
        select(*s.view, s.c0);
        s.view->changeCurveMinMax();
        auto *d = newest<SvCurveBoundsDialog>(*s.view);
        d->minEdit->setText(QLatin1Char('-') + big);
        d->maxEdit->setText(big);
        d->applyButton()->click();
    });
    row("curve bounds rescaled overflowing", nothing, [big](Scene &s) {
        select(*s.view, s.c0);
        s.view->changeCurveMinMax();
        auto *d = newest<SvCurveBoundsDialog>(*s.view);
        d->minEdit->setText(QLatin1Char('-') + big);
        d->maxEdit->setText(big);
        d->boxes.rescale->setChecked(true);
        d->applyButton()->click();
    });
    row("all curves' bounds overflowing", nothing, [big](Scene &s) {
        s.view->changeGlobalCurvesBounds();
        auto *d = newest<SvCurvesBoundsDialog>(*s.view);
        d->minEdit->setText(QLatin1Char('-') + big);
        d->maxEdit->setText(big);
        d->applyButton()->click();
    });
    // No dialog is involved in this row or the two after it: the view is called directly with id
    // 9, and the unchanged file shows that nothing was added.
    row("editor circle overflowing", nothing, [](Scene &s) {
        s.view->addTraject(SvFixture::pt(0, 0), 9, 0, 0, 0, QStringLiteral("o"),
                           SvFixture::white, CircleShape, FreeOrientation, 1e38f);
    });
    row("editor random curve overflowing", nothing, [](Scene &s) {
        s.view->addRandomCurve(SvFixture::pt(0, 0), 9, 0, 0, 0, QStringLiteral("c"),
                               SvFixture::white, SvFixture::white, 4, 0.0f, 1.0f, 2, -3.4e38f,
                               3.4e38f, 1.0f, 20, QStringLiteral("localhost"), 1979);
    });
    row("editor drawn curve overflowing", nothing, [](Scene &s) {
        s.view->beginDrawnCurve(SvFixture::pt(0, 0), 9, 0, 0, 0, QStringLiteral("c"),
                                SvFixture::white, SvFixture::white, -3.4e38f, 3.4e38f, 1.0f, 20,
                                QStringLiteral("localhost"), 1979);
    });
}

void tst_SvGLScoreFinite::dialogInputs()
{
    QFETCH(Edit, prepare);
    QFETCH(Edit, edit);

    Scene s;
    prepare(s);
    QVERIFY(s.geometryFinite());
    const QByteArray before = s.file();
    QVERIFY(!before.isEmpty());
    SvStdoutCapture out;
    edit(s);
    // Collects the printed lines without comparing them; unlike the OSC test, this one judges by
    // the score alone.
    out.lines();
    QVERIFY(s.geometryFinite());
    QCOMPARE(s.file(), before);
}

void tst_SvGLScoreFinite::groupMoveKeepsWhatWouldOverflow()
{
    Scene s;
    // Radius 5e37 is fine where the circle stands, but with the centre at 3e38 the box would reach
    // 3.5e38. The bounds are refreshed by hand because setCircle is called directly.
    s.t0->setCircle(SvCircle{5e37f, s.t0->position()});
    s.t0->updateBounds(s.t0->position(), 0.1f);
    const SvPoint circleBefore = s.t0->position();
    s.view->translateGroup();
    auto *d = newest<SvTranslateGroupDialog>(*s.view);
    d->moveTo->setChecked(true);
    // Only x is to move, so the other two axes are switched off.
    d->axis[1]->setChecked(false);
    d->axis[2]->setChecked(false);
    d->axisEdit[0]->setText(QStringLiteral("3e38"));
    d->cursors->setChecked(false);
    d->applyButton()->click();

    // The wide circle's box would overflow: it stays; the others move.
    QCOMPARE(s.t0->position(), circleBefore);
    QCOMPARE(s.t0->circle().center, circleBefore);
    QCOMPARE(s.g0->position().x, 3e38f);
    // Floats near 3e38 are about 2e31 apart, so an end 10 units further on rounds to the same x as
    // the start.
    QCOMPARE(s.t1->start().x, 3e38f);
    QVERIFY(s.geometryFinite());

    // Shifted by as much again, nothing would stay finite: nothing moves.
    const QByteArray before = s.file();
    s.view->translateGroup();
    d = newest<SvTranslateGroupDialog>(*s.view);
    d->shiftBy->setChecked(true);
    d->axis[1]->setChecked(false);
    d->axis[2]->setChecked(false);
    d->axisEdit[0]->setText(QStringLiteral("3e38"));
    d->cursors->setChecked(false);
    d->applyButton()->click();
    QVERIFY(s.geometryFinite());
    QCOMPARE(s.file(), before);
}

QTEST_MAIN(tst_SvGLScoreFinite)
#include "tst_SvGLScoreFinite.moc"
