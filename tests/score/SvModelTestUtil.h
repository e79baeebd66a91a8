/*
 * Gives Qt Test what it needs to handle points and bounds: the metatype declarations let them be
 * columns of data tables, and the toString() specialisations print their fields when a QCOMPARE
 * fails. svPt() shortens the writing of points, and SV_COMPARE_EXACT checks a float with plain ==,
 * so -0 and 0 pass as equal while a NaN never passes.
 */
#pragma once

#include "SvTypes.h"

#include <QByteArray>
#include <QMetaType>
#include <QTest>

Q_DECLARE_METATYPE(SvPoint)
Q_DECLARE_METATYPE(SvBounds)

// Exact float comparison: QCOMPARE on floats is fuzzy, which would hide a
// result that differs in the last few bits from the one the file and the
// peers expect.
#define SV_COMPARE_EXACT(actual, expected)                                                       \
    do {                                                                                         \
        const float sv_a = (actual);                                                             \
        const float sv_e = (expected);                                                           \
        QVERIFY2(sv_a == sv_e, QByteArray(#actual " is " + QByteArray::number(sv_a, 'g', 9)      \
                                          + ", expected " + QByteArray::number(sv_e, 'g', 9))    \
                                   .constData());                                                \
    } while (false)

inline SvPoint svPt(float x, float y, float z = 0.0f)
{
    return SvPoint{0, x, y, z};
}

namespace QTest {

// Qt Test frees the returned text with delete[], so it has to be a qstrdup() copy and not a
// pointer into the temporary QByteArray.
template <>
inline char *toString(const SvPoint &p)
{
    return qstrdup(QByteArray("SvPoint(" + QByteArray::number(p.ID) + ", "
                              + QByteArray::number(p.x, 'g', 9) + ", "
                              + QByteArray::number(p.y, 'g', 9) + ", "
                              + QByteArray::number(p.z, 'g', 9) + ")")
                       .constData());
}

template <>
inline char *toString(const SvBounds &b)
{
    char *tl = toString(b.topLeft);
    char *br = toString(b.bottomRight);
    char *out = qstrdup(QByteArray(QByteArray(tl) + " .. " + br).constData());
    delete[] tl;
    delete[] br;
    return out;
}

} // namespace QTest
