#pragma once

#include <QWidget>

// The 3D window: a plain widget that nothing creates yet.
class Sv3DRender : public QWidget
{
    Q_OBJECT

public:
    explicit Sv3DRender(QWidget *parent = nullptr);

protected slots:
    // Qt 6 has no language-change hook of this name; kept as the window's
    // only slot.
    virtual void languageChange();
};
