#pragma once

#include <QDialog>

class SvToolHost;

// The control center of one score view: a non-modal dialog with one table
// per object kind. Built hidden; its tables come with the tool windows.
class SvControlCenter : public QDialog
{
    Q_OBJECT

public:
    SvControlCenter(SvToolHost &host, QWidget *parent);

    // Rewrites the row of that object from its current values.
    void refreshObjectRow(int kind, int ID);
    // add: the kind's table follows the score and the object's row is
    // filled; otherwise the row whose ID cell equals ID goes.
    void addOrRemoveObjectRow(int kind, bool add, int ID);
    void updateTabTitles();

private:
    SvToolHost &m_host;
};
