/*
 * Checks how SvVertexBatch sorts vertices sent between begin and end into flat lists of line
 * pairs, triangle triples and single points. Each test sends vertices whose x is a running number,
 * and indices() reads those numbers back, so an expected list shows which vertex went where and in
 * what order. Table rows cover the shapes one at a time. The other tests cover what lasts across
 * calls: the current colour, leftover vertices and the effect of clear.
 */
#include "SvVertexBatch.h"

#include <QtTest>

#include <vector>

// The test tables hold their values by meta type, so the enum has to be declared to Qt before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(SvPrimitive)

namespace {

// Input vertex i of a row lies at (i, 10 i, -i).
std::vector<int> indices(const std::vector<SvVertexBatch::Vertex> &vertices)
{
    std::vector<int> out;
    for (const SvVertexBatch::Vertex &v : vertices)
        out.push_back(static_cast<int>(v.x));
    return out;
}

} // namespace

class tst_SvVertexBatch : public QObject
{
    Q_OBJECT

private slots:
    void primitives_data();
    void primitives();
    void colourAtEachVertex();
    void unfinishedPrimitiveKeepsTheOnesBefore();
    void clearForgetsAndVerticesOutsideAreIgnored();
    void joinedRunDropsRepeats_data();
    void joinedRunDropsRepeats();
};

void tst_SvVertexBatch::primitives_data()
{
    // Expected lists are flat: two entries make a line and three make a triangle.
    QTest::addColumn<SvPrimitive>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<std::vector<int>>("lines");
    QTest::addColumn<std::vector<int>>("triangles");
    QTest::addColumn<std::vector<int>>("points");

    using V = std::vector<int>;
    QTest::newRow("lines") << SvPrimitive::Lines << 4 << V{0, 1, 2, 3} << V{} << V{};
    // Five vertices give the pairs 0-1 and 2-3; vertex 4 has no partner.
    QTest::newRow("lines, odd vertex dropped") << SvPrimitive::Lines << 5 << V{0, 1, 2, 3} << V{} << V{};
    QTest::newRow("strip into pairs") << SvPrimitive::LineStrip << 4 << V{0, 1, 1, 2, 2, 3} << V{} << V{};
    QTest::newRow("strip of one") << SvPrimitive::LineStrip << 1 << V{} << V{} << V{};
    QTest::newRow("loop closes") << SvPrimitive::LineLoop << 3 << V{0, 1, 1, 2, 2, 0} << V{} << V{};
    // The segment 0-1 is followed by the closing segment 1-0, so the same edge appears twice.
    QTest::newRow("loop of two goes there and back") << SvPrimitive::LineLoop << 2 << V{0, 1, 1, 0} << V{} << V{};
    QTest::newRow("loop of one") << SvPrimitive::LineLoop << 1 << V{} << V{} << V{};
    QTest::newRow("triangles") << SvPrimitive::Triangles << 6 << V{} << V{0, 1, 2, 3, 4, 5} << V{};
    QTest::newRow("triangles, rest dropped") << SvPrimitive::Triangles << 5 << V{} << V{0, 1, 2} << V{};
    QTest::newRow("quad split (0,1,3), (1,2,3)")
        << SvPrimitive::Quads << 4 << V{} << V{0, 1, 3, 1, 2, 3} << V{};
    // 11 is two full quads and 3 left over. The second quad starts at 4, so its split (0,1,3),
    // (1,2,3) becomes (4,5,7), (5,6,7).
    QTest::newRow("two quads and three corners")
        << SvPrimitive::Quads << 11 << V{} << V{0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7} << V{};
    QTest::newRow("points") << SvPrimitive::Points << 3 << V{} << V{} << V{0, 1, 2};
    QTest::newRow("empty") << SvPrimitive::Quads << 0 << V{} << V{} << V{};
}

void tst_SvVertexBatch::primitives()
{
    QFETCH(SvPrimitive, type);
    QFETCH(int, count);
    QFETCH(std::vector<int>, lines);
    QFETCH(std::vector<int>, triangles);
    QFETCH(std::vector<int>, points);

    SvVertexBatch batch;
    batch.begin(type);
    for (int i = 0; i < count; ++i)
        batch.vertex(float(i), 10.0f * float(i), -float(i));
    batch.end();
    QCOMPARE(indices(batch.lines()), lines);
    QCOMPARE(indices(batch.triangles()), triangles);
    QCOMPARE(indices(batch.points()), points);
    // The pointers let one loop visit all three lists without copying them.
    for (const auto *list : {&batch.lines(), &batch.triangles(), &batch.points()})
        for (const SvVertexBatch::Vertex &v : *list) {
            // Both coordinates follow from x, so a vertex put together from two different inputs
            // would fail here.
            QCOMPARE(v.y, 10.0f * v.x);
            QCOMPARE(v.z, -v.x);
        }
    QCOMPARE(batch.empty(), lines.empty() && triangles.empty() && points.empty());
}

// Colours are set between primitives; a loop's closing pair and a quad's
// triangles carry the colour of their own primitive, not the next one's.
void tst_SvVertexBatch::colourAtEachVertex()
{
    const SvRgba red{1, 0, 0, 1};
    const SvRgba faint{0, 0, 1, 0.3f};
    SvVertexBatch batch;
    batch.setColor(red);
    batch.begin(SvPrimitive::LineLoop);
    for (int i = 0; i < 3; ++i)
        batch.vertex(float(i), 0, 0);
    batch.end();
    // No colour is set since the loop, so the quad must still be red.
    batch.begin(SvPrimitive::Quads);
    for (int i = 0; i < 4; ++i)
        batch.vertex(float(i), 1, 0);
    batch.end();
    batch.setColor(faint);
    batch.begin(SvPrimitive::Lines);
    batch.vertex(7, 0, 0);
    batch.vertex(8, 0, 0);
    batch.end();

    QCOMPARE(batch.lines().size(), size_t(8));
    // Three loop vertices give six line vertices, with the closing pair 2-0 at 4 and 5. The faint
    // line follows at 6 and 7.
    for (size_t i = 0; i < 6; ++i)
        QCOMPARE(batch.lines()[i].color, red);
    QCOMPARE(batch.lines()[6].color, faint);
    QCOMPARE(batch.lines()[7].color, faint);
    QCOMPARE(batch.triangles().size(), size_t(6));
    for (const SvVertexBatch::Vertex &v : batch.triangles())
        QCOMPARE(v.color, red);
}

void tst_SvVertexBatch::unfinishedPrimitiveKeepsTheOnesBefore()
{
    SvVertexBatch batch;
    batch.begin(SvPrimitive::Lines);
    batch.vertex(0, 0, 0);
    batch.vertex(1, 0, 0);
    batch.end();
    batch.begin(SvPrimitive::LineStrip);
    batch.vertex(2, 0, 0);
    batch.vertex(3, 0, 0);
    batch.end();
    // Vertex 4 is left without a partner and must not show up in the lines.
    batch.begin(SvPrimitive::Lines);
    batch.vertex(4, 0, 0);
    batch.end();
    batch.begin(SvPrimitive::Triangles);
    // Vertices 5 to 8 make one triangle and leave 8 over. It must not join vertex 9 of the next
    // primitive.
    for (int i = 5; i < 9; ++i)
        batch.vertex(float(i), 0, 0);
    batch.end();
    batch.begin(SvPrimitive::Triangles);
    batch.vertex(9, 0, 0);
    batch.end();
    QCOMPARE(indices(batch.lines()), (std::vector<int>{0, 1, 2, 3}));
    QCOMPARE(indices(batch.triangles()), (std::vector<int>{5, 6, 7}));
}

void tst_SvVertexBatch::clearForgetsAndVerticesOutsideAreIgnored()
{
    SvVertexBatch batch;
    batch.vertex(0, 0, 0);
    QVERIFY(batch.empty());
    batch.begin(SvPrimitive::Points);
    batch.vertex(1, 0, 0);
    batch.end();
    batch.vertex(2, 0, 0);
    QCOMPARE(indices(batch.points()), std::vector<int>{1});
    batch.begin(SvPrimitive::LineStrip);
    batch.vertex(3, 0, 0);
    batch.clear();
    batch.vertex(4, 0, 0);
    batch.end();
    QVERIFY(batch.empty());
}

void tst_SvVertexBatch::joinedRunDropsRepeats_data()
{
    QTest::addColumn<SvPrimitive>("type");
    QTest::addColumn<std::vector<int>>("run");
    QTest::addColumn<std::vector<int>>("lines");

    using V = std::vector<int>;
    QTest::newRow("strip, repeats at both ends and between")
        << SvPrimitive::LineStrip << V{0, 0, 1, 1, 1, 2, 2} << V{0, 1, 1, 2};
    // Only neighbours in the run count as repeats, so the last 0 stays and the closing pair is
    // 0-0, a line of no length.
    QTest::newRow("loop, back to its start") << SvPrimitive::LineLoop << V{0, 1, 2, 0} << V{0, 1, 1, 2, 2, 0, 0, 0};
    // Dropping the repeats leaves a single vertex, which makes no line even in a loop.
    QTest::newRow("loop, one vertex repeated") << SvPrimitive::LineLoop << V{3, 3, 3} << V{};
    QTest::newRow("strip, empty run") << SvPrimitive::LineStrip << V{} << V{};
    // Lines keep their repeats: 0-0 is a pair, and 1 is left over.
    QTest::newRow("lines take it vertex by vertex") << SvPrimitive::Lines << V{0, 0, 1} << V{0, 0};
}

// A run gives what the same vertices one by one give once the repeats are
// left out.
void tst_SvVertexBatch::joinedRunDropsRepeats()
{
    QFETCH(SvPrimitive, type);
    QFETCH(std::vector<int>, run);
    QFETCH(std::vector<int>, lines);

    std::vector<SvVertex> vertices;
    for (int i : run)
        vertices.push_back({float(i), 10.0f * float(i), 0.0f});
    SvVertexBatch batch;
    batch.setColor({0.5f, 0.5f, 0.5f, 0.5f});
    batch.begin(type);
    // The run needs an open primitive, just as single vertices do. For the empty row the length is
    // 0, so there is nothing to read.
    batch.joinedRun(vertices.data(), vertices.size());
    batch.end();
    QCOMPARE(indices(batch.lines()), lines);
    for (const SvVertexBatch::Vertex &v : batch.lines()) {
        QCOMPARE(v.y, 10.0f * v.x);
        QCOMPARE(v.color, (SvRgba{0.5f, 0.5f, 0.5f, 0.5f}));
    }
}

QTEST_APPLESS_MAIN(tst_SvVertexBatch)
#include "tst_SvVertexBatch.moc"
