#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

// The Score Settings dialog: four pages of input widgets and Cancel/Apply.
// It only holds the widgets; the main window fills them in, wires them and
// reads them back. Parentless, application-modal, deleted when it closes.
class SvSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    SvSettingsDialog();

    QTabWidget *pages = nullptr;

    // "Score"
    QSlider *gridOpacitySlider = nullptr;
    QSlider *cursorZonesOpacitySlider = nullptr;
    QPushButton *backgroundColorButton = nullptr;
    QPushButton *scoreColorButton = nullptr;
    QPushButton *gridColorButton = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *idEdit = nullptr;
    QLineEdit *lengthEdit = nullptr;
    QLineEdit *heightEdit = nullptr;

    // "OSC"; the check boxes in the order of the messages' arguments.
    QLineEdit *broadcastAddressEdit = nullptr;
    QLineEdit *inPortEdit = nullptr;
    QLineEdit *curvesOSCEdit = nullptr;
    QCheckBox *curveCursorGroupIDCheck = nullptr;
    QCheckBox *curveCursorCustomIDCheck = nullptr;
    QCheckBox *curveGroupIDCheck = nullptr;
    QCheckBox *curveCustomIDCheck = nullptr;
    QCheckBox *curveAngleCheck = nullptr;
    QCheckBox *curveValueCheck = nullptr;
    QLineEdit *triggersOSCEdit = nullptr;
    QCheckBox *triggerCursorGroupIDCheck = nullptr;
    QCheckBox *triggerCursorCustomIDCheck = nullptr;
    QCheckBox *triggerGroupIDCheck = nullptr;
    QCheckBox *triggerCustomIDCheck = nullptr;
    QCheckBox *triggerValueCheck = nullptr;

    // "Time"
    QLineEdit *speedEdit = nullptr;
    QSpinBox *fpsSpin = nullptr;
    QCheckBox *customStepCheck = nullptr;
    QSpinBox *schedulerStepSpin = nullptr;

    // "Default Values"
    QLineEdit *hostEdit = nullptr;
    QLineEdit *outPortEdit = nullptr;
    QLineEdit *intValueEdit = nullptr;
    QLineEdit *mappingMinEdit = nullptr;
    QLineEdit *mappingMaxEdit = nullptr;
    QSpinBox *scanPeriodSpin = nullptr;

    QPushButton *cancelButton = nullptr;
    QPushButton *applyButton = nullptr;

private:
    QWidget *createScorePage();
    QWidget *createOSCPage();
    QWidget *createTimePage();
    QWidget *createDefaultsPage();
};
