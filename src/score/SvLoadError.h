#pragma once

#include <QString>

// Why a score file could not be read, and where when the reader knows:
// a line counted from 1 and the column of the character it stopped at.
// The score keeps it as data; whoever opened the file decides how to tell.
struct SvLoadError {
    QString reason;
    qint64 line = 0;
    qint64 column = 0;

    bool isError() const { return !reason.isEmpty(); }
    bool hasPosition() const { return line > 0; }

    // "line 14, column 3: <reason>", or the reason alone.
    QString describe() const
    {
        if (!hasPosition())
            return reason;
        return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(reason);
    }
};
