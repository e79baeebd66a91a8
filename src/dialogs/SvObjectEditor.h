#pragma once

#include "SvEnv.h"
#include "SvTypes.h"

#include <QDialog>
#include <QMetaObject>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class SvObject;
class SvToolHost;

// The object editor of one score view: an application-modal dialog that
// makes one object in two steps. "->" proposes an ID and a name for the kind
// of the current tab and opens the general box; the same button, now
// "Apply", hands the fields to the view's creators and hides the editor.
//
// Every hide clears the view's cursor-parent mark and trajectSelected, so no
// cursor is ever made on a trajectory marked for an abandoned edit. The
// fields keep what they held between showings. GUI thread only.
//
// The widgets carry object names (xEdit, nextButton, ...) for tests.
class SvObjectEditor : public QDialog
{
    Q_OBJECT

public:
    SvObjectEditor(SvToolHost &host, QWidget *parent);

    // Resets the editor for a new object at the score position (x, y);
    // selected may be null. Shows the editor and gives it the focus.
    void prepareNewObject(float x, float y, SvObject *selected);
    void loadNextIds();

    bool trajectSelected() const { return m_trajectSelected; }
    float trajectLength() const { return m_trajectLength; }
    SvColor color1() const { return m_color1; }
    SvColor color2() const { return m_color2; }
    bool color1Chosen() const { return m_color1Chosen; }
    bool color2Chosen() const { return m_color2Chosen; }
    QString newObjectName() const { return m_newObjectName; }

public slots:
    virtual void hideEditor();
    virtual void giveKeyboard();

protected slots:
    virtual void raiseNetBox(bool on);
    virtual void setSecondInformations();
    virtual void setObject();
    virtual void pickColor1();
    virtual void pickColor2();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildGeneralBox();
    void buildCurvePage();
    void buildTrajectPage();
    void buildTriggerPage();
    void buildCursorPage();
    void wireNextButton(bool toSetObject);
    QLineEdit *lineEdit(const char *name, const QString &text, QWidget *parent);
    QRadioButton *radio(const char *name, const QString &text, bool checked, QWidget *parent);
    bool pickColor(SvColor &color);

    SvToolHost &m_host;
    SvEnv m_env;
    int m_nextCurveID = 0;
    int m_nextTrajectID = 0;
    int m_nextCursorID = 0;
    int m_nextTriggerID = 0;
    SvColor m_color1{0, QColor()};
    SvColor m_color2{0, QColor()};
    bool m_color1Chosen = false;
    bool m_color2Chosen = false;
    bool m_trajectSelected = false;
    float m_trajectLength = 0.0f;
    QString m_newObjectName;

    QTabWidget *m_tabs = nullptr;
    QGroupBox *m_generalBox = nullptr;
    QGroupBox *m_curvePage = nullptr;
    QGroupBox *m_trajectPage = nullptr;
    QGroupBox *m_cursorPage = nullptr;
    QGroupBox *m_triggerPage = nullptr;
    QGroupBox *m_buttonBox = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QMetaObject::Connection m_nextConnection;

    // General box.
    QLineEdit *m_xEdit = nullptr;
    QLineEdit *m_yEdit = nullptr;
    QLineEdit *m_zEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_idEdit = nullptr;
    QLineEdit *m_groupEdit = nullptr;
    QLineEdit *m_layerEdit = nullptr;
    QPushButton *m_color1Button = nullptr;
    QPushButton *m_color2Button = nullptr;
    QGroupBox *m_specialBox = nullptr;

    // Curve page.
    QRadioButton *m_graphicalRadio = nullptr;
    QRadioButton *m_randomRadio = nullptr;
    QRadioButton *m_linesRadio = nullptr;
    QRadioButton *m_splinesRadio = nullptr;
    QLineEdit *m_graphicScaleEdit = nullptr;
    QLineEdit *m_affectedMinEdit = nullptr;
    QLineEdit *m_affectedMaxEdit = nullptr;
    QLineEdit *m_nbPointsEdit = nullptr;
    QLineEdit *m_durationEdit = nullptr;
    QLineEdit *m_valueMinEdit = nullptr;
    QLineEdit *m_valueMaxEdit = nullptr;
    QLineEdit *m_curveHostEdit = nullptr;
    QLineEdit *m_curvePortEdit = nullptr;

    // Trajectory page.
    QRadioButton *m_lineRadio = nullptr;
    QRadioButton *m_circleRadio = nullptr;
    QGroupBox *m_lineBox = nullptr;
    QRadioButton *m_verticalRadio = nullptr;
    QRadioButton *m_horizontalRadio = nullptr;
    QRadioButton *m_freeRadio = nullptr;
    QGroupBox *m_circleBox = nullptr;
    QRadioButton *m_radiusRadio = nullptr;
    QLineEdit *m_radiusEdit = nullptr;
    QRadioButton *m_circumferenceRadio = nullptr;
    QLineEdit *m_circumferenceEdit = nullptr;

    // Cursor page.
    QRadioButton *m_forwardRadio = nullptr;
    QRadioButton *m_backwardRadio = nullptr;
    QRadioButton *m_singleRadio = nullptr;
    QRadioButton *m_repeatRadio = nullptr;
    QRadioButton *m_fwdBckwdRadio = nullptr;
    QLineEdit *m_speedEdit = nullptr;
    QLineEdit *m_widthEdit = nullptr;
    QRadioButton *m_initSecRadio = nullptr;
    QLineEdit *m_initSecEdit = nullptr;
    QRadioButton *m_initPctRadio = nullptr;
    QLineEdit *m_initPctEdit = nullptr;
    QRadioButton *m_finalSecRadio = nullptr;
    QLineEdit *m_finalSecEdit = nullptr;
    QRadioButton *m_finalPctRadio = nullptr;
    QLineEdit *m_finalPctEdit = nullptr;

    // Trigger page.
    QLineEdit *m_triggerHostEdit = nullptr;
    QLineEdit *m_triggerPortEdit = nullptr;
    QLineEdit *m_triggerValueEdit = nullptr;
};
