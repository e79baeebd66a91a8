#pragma once

#include <QDialog>

class SvObject;
class SvToolHost;

// The object editor of one score view: an application-modal dialog that
// creates single objects. Built hidden; its pages come with the tool windows.
class SvObjectEditor : public QDialog
{
    Q_OBJECT

public:
    SvObjectEditor(SvToolHost &host, QWidget *parent);

    // Resets the editor for a new object at the score position (x, y);
    // selected may be null.
    void prepareNewObject(float x, float y, SvObject *selected);

private:
    SvToolHost &m_host;
};
