/*
 * Compares a set of int32 keys with std::set as the reference. One test drives both with the same
 * pseudo-random insertions, removals and lookups, checks the size after each operation and the
 * whole contents at the end, and then clears the set. The other removes keys by a condition and
 * looks up each key it had inserted.
 */
#include "SvIntSet.h"

#include <QTest>

#include <cstdint>
#include <set>

class tst_SvIntSet : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithOrderedSet_data();
    void agreesWithOrderedSet();
    void eraseIfKeepsTheRest();
};

void tst_SvIntSet::agreesWithOrderedSet_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("operations");
    // Few keys: runs of collisions that wrap around the table's end, and
    // removals in their middle.
    QTest::newRow("few keys") << 40 << 20000;
    QTest::newRow("many keys, growth") << 5000 << 60000;
    QTest::newRow("large keys") << 2147483647 << 20000;
    // Keys near the int32 limit, few enough to be hit again.
    QTest::newRow("large keys, reused") << -64 << 20000;
}

// Random insertions, removals and lookups give the same answers as std::set.
void tst_SvIntSet::agreesWithOrderedSet()
{
    QFETCH(int, keys);
    QFETCH(int, operations);

    SvIntSet set;
    std::set<int32_t> reference;
    // A xorshift generator with a fixed start, so each run repeats the same sequence. The start
    // must not be 0, since shifts and xors of 0 stay 0.
    uint32_t random = 2463534242u;
    auto next = [&] {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        return random;
    };
    for (int op = 0; op < operations; ++op) {
        // A negative count takes keys downwards from INT32_MAX: with -64, from 2147483584 to
        // 2147483647.
        const int32_t key = keys > 0 ? int32_t(next() % uint32_t(keys))
                                     : INT32_MAX - int32_t(next() % uint32_t(-keys));
        switch (next() % 3) {
        case 0:
            set.insert(key);
            reference.insert(key);
            break;
        case 1:
            set.erase(key);
            reference.erase(key);
            break;
        default:
            QCOMPARE(set.contains(key), reference.count(key) == 1);
        }
        QCOMPARE(set.size(), reference.size());
    }
    std::set<int32_t> visited;
    set.forEach([&](int32_t key) { visited.insert(key); });
    QCOMPARE(visited, reference);
    for (int32_t key : reference)
        QVERIFY(set.contains(key));
    set.clear();
    QCOMPARE(set.size(), size_t(0));
    // reference is not cleared, so its smallest key was in the set until clear().
    QVERIFY(!set.contains(reference.empty() ? 0 : *reference.begin()));
}

void tst_SvIntSet::eraseIfKeepsTheRest()
{
    SvIntSet set;
    for (int32_t key = 0; key < 100; ++key)
        set.insert(key);
    set.eraseIf([](int32_t key) { return key >= 30; });
    QCOMPARE(set.size(), size_t(30));
    for (int32_t key = 0; key < 100; ++key)
        QCOMPARE(set.contains(key), key < 30);
}

QTEST_APPLESS_MAIN(tst_SvIntSet)
#include "tst_SvIntSet.moc"
