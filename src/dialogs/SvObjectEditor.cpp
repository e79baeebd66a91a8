#include "SvObjectEditor.h"

SvObjectEditor::SvObjectEditor(SvToolHost &host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
{
    setWindowModality(Qt::ApplicationModal);
}

void SvObjectEditor::prepareNewObject(float, float, SvObject *)
{
}
