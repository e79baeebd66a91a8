#include "SvGLScore.h"

#include "SvConsole.h"
#include "SvEditLock.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvViewHost.h"

// Saving to the score's file or under a name the user chooses. A failed
// write changes nothing: the score keeps its name, path and saved state.

bool SvGLScore::save()
{
    if (m_neverSaved)
        return saveAs();
    const SvEnv env = m_score->env();
    // Rebuilding the name from path and name can name another file (a score
    // loaded from piece.xml.bak would be written to piece.xml): while they are
    // still the ones the file gave, the file itself is written.
    const bool unchanged =
        !m_savedFile.isEmpty() && env.path == m_savedPath && env.name == m_savedName;
    return writeScore(unchanged ? m_savedFile : env.path + env.name);
}

bool SvGLScore::saveAs()
{
    const QString name = m_score->env().name;
    const QString chosen =
        prompts().chooseSaveFile(name, QStringLiteral("./") + name + QStringLiteral(".xml"),
                                 QStringLiteral("XML Files (*.xml)"));
    // A single character counts as a cancelled dialog.
    if (chosen.size() < 2) {
        setSavedTabText();
        return false;
    }
    if (!writeScore(chosen))
        return false;
    m_neverSaved = false;
    setSavedTabText();
    return true;
}

bool SvGLScore::writeScore(const QString &fileName)
{
    if (!m_score->writeFile(fileName)) {
        // The console line alone is unseen by a user of the window.
        const QString text = QStringLiteral("Score could not be saved to %1").arg(fileName);
        SvConsole::line(text);
        prompts().warning(this, QStringLiteral("Warning"), text);
        return false;
    }
    {
        SvEditLock lock(*m_scheduler);
        m_score->setFileName(fileName);
    }
    const SvEnv env = m_score->env();
    m_savedFile = fileName.contains(QLatin1String(".xml")) ? fileName
                                                           : fileName + QStringLiteral(".xml");
    m_savedPath = env.path;
    m_savedName = env.name;
    return true;
}

void SvGLScore::setSavedTabText()
{
    m_mainWindow->setCurrentTabText(QStringLiteral("[%1x%2] %3")
                                        .arg(m_camera.length())
                                        .arg(m_camera.height())
                                        .arg(m_score->env().name));
}
