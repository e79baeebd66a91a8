#pragma once

#include <QDialog>

class SvToolHost;

// A cursor profile editor: kind 1 edits speed, kind 0 width. An
// application-modal dialog, built hidden; its table and plot come with the
// tool windows.
class SvTime : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Width = 0, Speed = 1 };

    SvTime(SvToolHost &host, int kind, QWidget *parent);

    int kind() const { return m_kind; }

private:
    SvToolHost &m_host;
    int m_kind;
};
