#pragma once

class QString;
class QWidget;

// The one seam for everything modal. The real implementations open the
// toolkit's dialogs and block; tests inject a scripted subclass so that no
// modal loop ever runs in a test.
class SvPrompts
{
public:
    virtual ~SvPrompts();

    // A message box of the about kind: a title, a text, one OK button.
    virtual void about(QWidget *parent, const QString &title, const QString &text);
};
