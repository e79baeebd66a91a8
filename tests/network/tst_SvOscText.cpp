/*
 * Checks SvOscText::fromString row by row, comparing exact bytes to pin down the 99-byte limit and
 * the Latin-1 conversion.
 */
#include "SvOscText.h"

#include <QTest>

class tst_SvOscText : public QObject
{
    Q_OBJECT

private slots:
    void fromString_data();
    void fromString();
};

void tst_SvOscText::fromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("default trigger address") << QStringLiteral("/sorvan/triggers")
                                             << QByteArray("/sorvan/triggers");
    // QByteArray equality treats null and empty alike, so either result passes.
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("99 characters kept") << QString(99, QLatin1Char('a')) << QByteArray(99, 'a');
    QTest::newRow("120 characters cut to 99") << QString(120, QLatin1Char('a'))
                                              << QByteArray(99, 'a');
    // 98 letters plus 0xE9 make 99 bytes, so the final b is cut; UTF-8 would spend two bytes on
    // 0xE9 and fail here.
    QTest::newRow("Latin-1 letter is one byte")
        << (QString(98, QLatin1Char('a')) + QChar(0xE9) + QLatin1Char('b'))
        << (QByteArray(98, 'a') + char(0xE9));
    QTest::newRow("outside Latin-1 becomes ?") << (QStringLiteral("/a") + QChar(0x263A))
                                               << QByteArray("/a?");
}

void tst_SvOscText::fromString()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(SvOscText::fromString(text), expected);
}

// No QCoreApplication is created, so rows can't rely on an event loop.
QTEST_APPLESS_MAIN(tst_SvOscText)
#include "tst_SvOscText.moc"
