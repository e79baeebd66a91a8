/*
 * Compares packets from the buffer writer with golden bytes, and has oscpack parse them as an
 * independent reader. Before each data row the storage is filled with a marker byte, the writer
 * set up over it and the last error cleared. A test then makes its calls on that one writer, where
 * each call appends to what came before, and checks the bytes, the space after them or the error
 * text. The error table carries functions instead of arguments: one brings the writer into a
 * state, the next makes the call that must fail.
 */
#include "SvOscBuffer.h"
#include "SvOscText.h"

#include <QTest>
#include <QVariant>

#include <osc/OscException.h>
#include <osc/OscReceivedElements.h>

#include <cstring>
#include <functional>
#include <limits>

using Setup = std::function<void(SvOscBuffer *)>;
using Operation = std::function<int(SvOscBuffer *)>;
// Test data columns hold QVariants, which need these types declared to the meta-type system; the
// macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(SvOscTimeTag)

namespace {

constexpr int StorageSize = 1000;
// Every byte the writer leaves unwritten keeps this value, so missing padding
// shows up in the golden bytes.
constexpr char Sentinel = char(0xEE);

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

// Chooses the typed write by the variant's own type, so a table must say 1.0f and not 1.0: a
// double ends in the default. Its -1 matches no expected code, so the caller's comparison with 0
// fails.
int writeArgument(SvOscBuffer *buffer, const QVariant &argument)
{
    switch (argument.typeId()) {
    case QMetaType::Int:
        return oscBufferWriteInt(buffer, argument.toInt());
    case QMetaType::Float:
        return oscBufferWriteFloat(buffer, argument.toFloat());
    case QMetaType::QByteArray:
        return oscBufferWriteString(buffer, argument.toByteArray().constData());
    default:
        return -1;
    }
}

} // namespace

class tst_SvOscBuffer : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void paddedLength_data();
    void paddedLength();
    void typedMessage_data();
    void typedMessage();
    void readerRoundTrip_data();
    void readerRoundTrip();
    void untypedMessage_data();
    void untypedMessage();
    void errors_data();
    void errors();
    void resetStartsNewPacket();
    void errorTextSurvivesSuccess();
    void bundles();
    void failedOpenKeepsDepth();
    void unalignedStorage();
    void timeTagCompare_data();
    void timeTagCompare();
    void longestSystemMessage();

private:
    // Copies from the start of m_storage, so it fits only packets that begin there. As a copy it
    // can also serve as a snapshot across later writes.
    QByteArray written() const
    {
        return QByteArray(m_storage, oscBufferPacketSize(&m_buffer));
    }

    // Aligned so that adding 1 to the start gives an address that is truly unaligned for the test
    // that wants one.
    alignas(4) char m_storage[StorageSize];
    SvOscBuffer m_buffer;
};

void tst_SvOscBuffer::init()
{
    std::memset(m_storage, Sentinel, sizeof m_storage);
    oscBufferInit(&m_buffer, StorageSize, m_storage);
    // A success does not clear this, so a leftover error from an earlier row would spoil the
    // checks for null.
    oscLastError = nullptr;
}

void tst_SvOscBuffer::paddedLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("padded");

    // Expected is the length plus one null, rounded up to a multiple of 4: 3 + 1 stays 4, while 4
    // + 1 becomes 8.
    QTest::newRow("empty") << 0 << 4;
    QTest::newRow("one") << 1 << 4;
    QTest::newRow("three") << 3 << 4;
    QTest::newRow("four") << 4 << 8;
    QTest::newRow("seven") << 7 << 8;
    QTest::newRow("eight") << 8 << 12;
    QTest::newRow("ninety-nine") << 99 << 100;
}

void tst_SvOscBuffer::paddedLength()
{
    QFETCH(int, length);
    QFETCH(int, padded);
    QCOMPARE(oscPaddedLength(length), padded);
}

// Each expected string is grouped in 4-byte words: padded address, padded type tags, then the
// arguments in big-endian order. fromHex skips the blanks.
void tst_SvOscBuffer::typedMessage_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("types");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("/a ,i 1") << QByteArray("/a") << QByteArray(",i") << QVariantList{1}
                             << hex("2f610000 2c690000 00000001");
    // Three characters and the null fill one word; the next row's fourth character pushes the null
    // into a second word.
    QTest::newRow("address of three characters") << QByteArray("/ab") << QByteArray(",")
                                                 << QVariantList{} << hex("2f616200 2c000000");
    QTest::newRow("address of four characters")
        << QByteArray("/abc") << QByteArray(",") << QVariantList{}
        << hex("2f616263 00000000 2c000000");
    // Even an empty string takes a full word of nulls.
    QTest::newRow("empty address") << QByteArray("") << QByteArray(",") << QVariantList{}
                                   << hex("00000000 2c000000");
    QTest::newRow("trigger, every switch off")
        << QByteArray("/sorvan/triggers") << QByteArray(",") << QVariantList{}
        << hex("2f736f72 76616e2f 74726967 67657273 00000000 2c000000");
    // The six characters of the tags and their null pad to 8 bytes; with 20 for the address and 20
    // for five ints the packet is 48.
    QTest::newRow("trigger, every switch on")
        << QByteArray("/sorvan/triggers") << QByteArray(",iiiii") << QVariantList{1, 2, 3, 4, 5}
        << hex("2f736f72 76616e2f 74726967 67657273 00000000 2c696969 69690000"
               "00000001 00000002 00000003 00000004 00000005");
    QTest::newRow("trigger, cursor custom ID only")
        << QByteArray("/sorvan/triggers") << QByteArray(",i") << QVariantList{2}
        << hex("2f736f72 76616e2f 74726967 67657273 00000000 2c690000 00000002");
    // Seven tag characters and the null fill 8 bytes exactly. 1.0f is 3f800000 and -2.5f is
    // c0200000, the IEEE 754 bit patterns.
    QTest::newRow("curve, every switch on")
        << QByteArray("/sorvan/curves") << QByteArray(",iiiiff")
        << QVariantList{1, 2, 3, 4, 1.0f, -2.5f}
        << hex("2f736f72 76616e2f 63757276 65730000 2c696969 69666600"
               "00000001 00000002 00000003 00000004 3f800000 c0200000");
    QTest::newRow("curve, angle and value only")
        << QByteArray("/sorvan/curves") << QByteArray(",ff") << QVariantList{0.5f, 1.0f}
        << hex("2f736f72 76616e2f 63757276 65730000 2c666600 3f000000 3f800000");
    QTest::newRow("int 1979") << QByteArray("/n") << QByteArray(",i") << QVariantList{1979}
                              << hex("2f6e0000 2c690000 000007bb");
    QTest::newRow("int -1") << QByteArray("/n") << QByteArray(",i") << QVariantList{-1}
                            << hex("2f6e0000 2c690000 ffffffff");
    QTest::newRow("int minimum") << QByteArray("/n") << QByteArray(",i")
                                 << QVariantList{std::numeric_limits<int>::min()}
                                 << hex("2f6e0000 2c690000 80000000");
    QTest::newRow("int maximum") << QByteArray("/n") << QByteArray(",i")
                                 << QVariantList{std::numeric_limits<int>::max()}
                                 << hex("2f6e0000 2c690000 7fffffff");
    QTest::newRow("float -2.5") << QByteArray("/n") << QByteArray(",f") << QVariantList{-2.5f}
                                << hex("2f6e0000 2c660000 c0200000");
    // The same bytes as the smallest int; only the tag tells them apart. A numeric comparison
    // would not see the sign, since -0.0f equals 0.0f.
    QTest::newRow("float negative zero") << QByteArray("/n") << QByteArray(",f")
                                         << QVariantList{-0.0f}
                                         << hex("2f6e0000 2c660000 80000000");
    QTest::newRow("float infinity") << QByteArray("/n") << QByteArray(",f")
                                    << QVariantList{std::numeric_limits<float>::infinity()}
                                    << hex("2f6e0000 2c660000 7f800000");
    QTest::newRow("float smallest denormal")
        << QByteArray("/n") << QByteArray(",f")
        << QVariantList{std::numeric_limits<float>::denorm_min()}
        << hex("2f6e0000 2c660000 00000001");
    QTest::newRow("string of three") << QByteArray("/s") << QByteArray(",s")
                                     << QVariantList{QByteArray("abc")}
                                     << hex("2f730000 2c730000 61626300");
    QTest::newRow("string of four") << QByteArray("/s") << QByteArray(",s")
                                    << QVariantList{QByteArray("abcd")}
                                    << hex("2f730000 2c730000 61626364 00000000");
    QTest::newRow("empty string") << QByteArray("/s") << QByteArray(",s")
                                  << QVariantList{QByteArray("")}
                                  << hex("2f730000 2c730000 00000000");
    // With type tags the comma is written once, unlike a first string in a message without them.
    QTest::newRow("typed string with leading comma")
        << QByteArray("/s") << QByteArray(",s") << QVariantList{QByteArray(",x")}
        << hex("2f730000 2c730000 2c780000");
    QTest::newRow("int, float and string")
        << QByteArray("/m") << QByteArray(",ifs") << QVariantList{7, 0.5f, QByteArray("hi")}
        << hex("2f6d0000 2c696673 00000000 00000007 3f000000 68690000");
}

void tst_SvOscBuffer::typedMessage()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, types);
    QFETCH(QVariantList, arguments);
    QFETCH(QByteArray, expected);

    QCOMPARE(oscBufferWriteAddressAndTypes(&m_buffer, address.constData(), types.constData()), 0);
    for (const QVariant &argument : arguments)
        QCOMPARE(writeArgument(&m_buffer, argument), 0);

    QCOMPARE(written().toHex(' '), expected.toHex(' '));
    QVERIFY(oscBufferPacket(&m_buffer) == m_storage);
    QCOMPARE(oscBufferFreeSpace(&m_buffer), StorageSize - expected.size());
    // One byte past the packet still holds the marker, so the last write did not run over.
    QCOMPARE(m_storage[expected.size()], Sentinel);
    QCOMPARE(oscLastError, nullptr);
}

void tst_SvOscBuffer::readerRoundTrip_data()
{
    typedMessage_data();
}

void tst_SvOscBuffer::readerRoundTrip()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, types);
    QFETCH(QVariantList, arguments);

    // Return codes are left to typedMessage, which checks them on these rows.
    oscBufferWriteAddressAndTypes(&m_buffer, address.constData(), types.constData());
    for (const QVariant &argument : arguments)
        writeArgument(&m_buffer, argument);

    try {
        // The reader works on the writer's memory without copying it, so nothing may be written
        // until the parsed objects are done with.
        osc::ReceivedPacket packet(oscBufferPacket(&m_buffer),
                                   osc::osc_bundle_element_size_t(oscBufferPacketSize(&m_buffer)));
        QVERIFY(packet.IsMessage());
        osc::ReceivedMessage message(packet);
        QCOMPARE(QByteArray(message.AddressPattern()), address);
        // oscpack leaves the comma out of the tags, so it is put back for the comparison.
        QCOMPARE(QByteArray(",") + message.TypeTags(), types);
        // Must hold before the loop, which advances the reader's iterator once per expected
        // argument and never tests for its end.
        QCOMPARE(qsizetype(message.ArgumentCount()), arguments.size());

        auto received = message.ArgumentsBegin();
        for (const QVariant &argument : arguments) {
            switch (argument.typeId()) {
            case QMetaType::Int:
                // The checked accessors throw if the received type differs, so this tests the tag
                // along with the value.
                QCOMPARE(received->AsInt32(), argument.toInt());
                break;
            case QMetaType::Float:
                // QCOMPARE on floats tolerates tiny differences; the exact bits are covered by the
                // golden bytes.
                QCOMPARE(received->AsFloat(), argument.toFloat());
                break;
            default:
                QCOMPARE(QByteArray(received->AsString()), argument.toByteArray());
                break;
            }
            ++received;
        }
    } catch (const osc::Exception &e) {
        QFAIL(e.what());
    }
}

// Without type tags a reader could take a first argument that begins with a comma for the tags.
// The rows expect that comma doubled, and only in first place.
void tst_SvOscBuffer::untypedMessage_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no argument") << QVariantList{} << hex("2f610000");
    QTest::newRow("int") << QVariantList{1} << hex("2f610000 00000001");
    QTest::newRow("float then int") << QVariantList{1.0f, 2} << hex("2f610000 3f800000 00000002");
    QTest::newRow("first string with leading comma")
        << QVariantList{QByteArray(",x")} << hex("2f610000 2c2c7800");
    QTest::newRow("first string a lone comma") << QVariantList{QByteArray(",")}
                                               << hex("2f610000 2c2c0000");
    // ",ab" alone would fit one word with its null; the second comma makes four characters, so the
    // null needs another word.
    QTest::newRow("doubled comma moves the padding")
        << QVariantList{QByteArray(",ab")} << hex("2f610000 2c2c6162 00000000");
    // After another argument the comma cannot be mistaken, so it stays single.
    QTest::newRow("comma string after an int")
        << QVariantList{1, QByteArray(",x")} << hex("2f610000 00000001 2c780000");
    QTest::newRow("comma string after a string")
        << QVariantList{QByteArray("a"), QByteArray(",b")} << hex("2f610000 61000000 2c620000");
}

void tst_SvOscBuffer::untypedMessage()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QByteArray, expected);

    QCOMPARE(oscBufferWriteAddress(&m_buffer, "/a"), 0);
    for (const QVariant &argument : arguments)
        QCOMPARE(writeArgument(&m_buffer, argument), 0);

    QCOMPARE(written().toHex(' '), expected.toHex(' '));
    QCOMPARE(m_storage[expected.size()], Sentinel);
}

// Each row gives a setup, the call that must fail, its code and its text. Code 1 covers both lack
// of space and a missing time tag, and code 9 three type tag errors, so the text is compared as
// well.
void tst_SvOscBuffer::errors_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("text");
    // Packet after the failed operation; null when it must be unchanged.
    QTest::addColumn<QByteArray>("after");

    const QByteArray overflow("buffer overflow");
    const QByteArray moreArguments("According to the type tag I expected more arguments.");
    const QByteArray noMoreArguments(
        "According to the type tag I didn't expect any more arguments.");
    const QByteArray differentType(
        "According to the type tag I expected an argument of a different type.");

    // Captures by value: the functions run in errors(), after this one has returned. b->start
    // keeps the same storage under a smaller limit, so a write past the limit would still hit a
    // marker byte.
    auto resize = [](int size) {
        return [size](SvOscBuffer *b) { oscBufferInit(b, size, b->start); };
    };
    auto message = [](const char *types, int size = StorageSize) {
        return [types, size](SvOscBuffer *b) {
            oscBufferInit(b, size, b->start);
            oscBufferWriteAddressAndTypes(b, "/a", types);
        };
    };
    auto finishedBundle = [](SvOscBuffer *b) {
        oscBufferOpenBundle(b, oscTimeTagImmediately());
        oscBufferCloseBundle(b);
    };
    auto messageInBundle = [](SvOscBuffer *b) {
        oscBufferOpenBundle(b, oscTimeTagImmediately());
        oscBufferWriteAddressAndTypes(b, "/a", ",i");
    };
    auto writeInt = [](SvOscBuffer *b) { return oscBufferWriteInt(b, 1); };
    auto writeFloat = [](SvOscBuffer *b) { return oscBufferWriteFloat(b, 1.0f); };
    auto writeString = [](SvOscBuffer *b) { return oscBufferWriteString(b, "abcd"); };
    auto writeAddress = [](SvOscBuffer *b) { return oscBufferWriteAddress(b, "/b"); };
    auto writeAddressAndTypes = [](SvOscBuffer *b) {
        return oscBufferWriteAddressAndTypes(b, "/b", ",");
    };
    auto open = [](SvOscBuffer *b) { return oscBufferOpenBundle(b, oscTimeTagImmediately()); };
    auto close = [](SvOscBuffer *b) { return oscBufferCloseBundle(b); };
    auto closeAll = [](SvOscBuffer *b) { return oscBufferCloseAllBundles(b); };
    auto setTimeTag = [](SvOscBuffer *b) {
        return oscBufferSetOutermostTimeTag(b, oscTimeTagBiggest());
    };

    QTest::newRow("int with 3 bytes free") << Setup(message(",i", 11)) << Operation(writeInt)
                                           << 1 << overflow << QByteArray();
    QTest::newRow("float with 3 bytes free") << Setup(message(",f", 11)) << Operation(writeFloat)
                                             << 1 << overflow << QByteArray();
    // Four bytes are free, but "abcd" and its null pad to 8.
    QTest::newRow("string larger than free space")
        << Setup(message(",s", 12)) << Operation(writeString) << 1 << overflow << QByteArray();
    // The address takes 4 of 12 bytes, leaving 8, just what ",abc" pads to on its own; with the
    // comma to be doubled the writer asks for 12.
    QTest::newRow("untyped first string with comma needs 4 bytes more")
        << Setup([](SvOscBuffer *b) {
               oscBufferInit(b, 12, b->start);
               oscBufferWriteAddress(b, "/a");
           })
        << Operation([](SvOscBuffer *b) { return oscBufferWriteString(b, ",abc"); }) << 1
        << overflow << QByteArray();
    // 12 bytes are taken, so 8 are free and two floats would fit. The call must refuse all three
    // and write none.
    QTest::newRow("floats that do not all fit")
        << Setup(message(",fff", 20)) << Operation([](SvOscBuffer *b) {
               const float values[] = {1.0f, 2.0f, 3.0f};
               return oscBufferWriteFloats(b, 3, values);
           })
        << 1 << overflow << QByteArray();
    QTest::newRow("address larger than storage")
        << Setup(resize(4)) << Operation([](SvOscBuffer *b) {
               return oscBufferWriteAddressAndTypes(b, "/abc", ",");
           })
        << 1 << overflow << QByteArray();
    // The address fills the 8 bytes before the tags fail, and it stays: this call is not undone as
    // a whole.
    QTest::newRow("type tags after an address that fits")
        << Setup(resize(8)) << Operation([](SvOscBuffer *b) {
               return oscBufferWriteAddressAndTypes(b, "/abc", ",i");
           })
        << 1 << overflow << hex("2f616263 00000000");
    // The bundle header leaves 4 of 20 bytes; a message needs 4 for its size and 4 for this
    // address.
    QTest::newRow("address in bundle without room for its size")
        << Setup([](SvOscBuffer *b) {
               oscBufferInit(b, 20, b->start);
               oscBufferOpenBundle(b, oscTimeTagImmediately());
           })
        << Operation(writeAddress) << 1 << overflow << QByteArray();
    // A bundle header takes 16 bytes: 8 for the name and 8 for the time tag.
    QTest::newRow("outermost bundle larger than storage")
        << Setup(resize(15)) << Operation(open) << 1 << overflow << QByteArray();
    // 35 - 16 leaves 19 bytes, one short of a size field plus a 16-byte header.
    QTest::newRow("nested bundle without room for its size")
        << Setup([](SvOscBuffer *b) {
               oscBufferInit(b, 35, b->start);
               oscBufferOpenBundle(b, oscTimeTagImmediately());
           })
        << Operation(open) << 1 << overflow << QByteArray();

    QTest::newRow("time tag of an empty packet")
        << Setup([](SvOscBuffer *) {}) << Operation(setTimeTag) << 1
        << QByteArray("No outermost timestamp to change.") << QByteArray();
    QTest::newRow("time tag of a single message")
        << Setup(message(",")) << Operation(setTimeTag) << 1
        << QByteArray("No outermost timestamp to change.") << QByteArray();

    // 31 open bundles take 16 + 30 * 20 = 616 of 1000 bytes, so the refusal comes from the depth
    // and not from space.
    QTest::newRow("32nd nested bundle")
        << Setup([](SvOscBuffer *b) {
               for (int i = 0; i < 31; ++i)
                   oscBufferOpenBundle(b, oscTimeTagImmediately());
           })
        << Operation(open) << 2
        << QByteArray("Bundles nested too deeply; change MAX_BUNDLE_NESTING in OpenSoundControl")
        << QByteArray();
    QTest::newRow("bundle in a single message")
        << Setup(message(",")) << Operation(open) << 3
        << QByteArray("Can't open a bundle in a one-message packet") << QByteArray();
    QTest::newRow("bundle after the outermost closed")
        << Setup(finishedBundle) << Operation(open) << 4
        << QByteArray("This packet is finished; can't open a new bundle") << QByteArray();
    QTest::newRow("close with no bundle") << Setup(message(",")) << Operation(close) << 5
                                          << QByteArray("Can't close bundle; no bundle is open!")
                                          << QByteArray();
    QTest::newRow("close all with no bundle")
        << Setup([](SvOscBuffer *) {}) << Operation(closeAll) << 6
        << QByteArray("Can't close all bundles; no bundle is open!") << QByteArray();
    QTest::newRow("second address after a single message")
        << Setup([](SvOscBuffer *b) {
               oscBufferWriteAddressAndTypes(b, "/a", ",i");
               oscBufferWriteInt(b, 1);
           })
        << Operation(writeAddressAndTypes) << 7
        << QByteArray("This packet is not a bundle, so you can't write another address")
        << QByteArray();
    // Code 7 here, but 9 for the typed call below in the same state: that one looks for missing
    // arguments first.
    QTest::newRow("plain address while a single message lacks arguments")
        << Setup(message(",i")) << Operation(writeAddress) << 7
        << QByteArray("This packet is not a bundle, so you can't write another address")
        << QByteArray();
    QTest::newRow("address after the outermost closed")
        << Setup(finishedBundle) << Operation(writeAddress) << 8
        << QByteArray("This packet is finished; can't write another address") << QByteArray();

    QTest::newRow("typed address while a message lacks arguments")
        << Setup(message(",i")) << Operation(writeAddressAndTypes) << 9 << moreArguments
        << QByteArray();
    QTest::newRow("next message in bundle while one lacks arguments")
        << Setup(messageInBundle) << Operation(writeAddress) << 9 << moreArguments
        << QByteArray();
    QTest::newRow("open bundle while a message lacks arguments")
        << Setup(messageInBundle) << Operation(open) << 9 << moreArguments << QByteArray();
    QTest::newRow("close bundle while a message lacks arguments")
        << Setup(messageInBundle) << Operation(close) << 9 << moreArguments << QByteArray();
    QTest::newRow("close all while a message lacks arguments")
        << Setup(messageInBundle) << Operation(closeAll) << 9 << moreArguments << QByteArray();
    QTest::newRow("third int after ,ii")
        << Setup([](SvOscBuffer *b) {
               oscBufferWriteAddressAndTypes(b, "/a", ",ii");
               oscBufferWriteInt(b, 1);
               oscBufferWriteInt(b, 2);
           })
        << Operation(writeInt) << 9 << noMoreArguments << QByteArray();
    // A lone comma declares an empty argument list, unlike no tags at all, where the types are not
    // checked.
    QTest::newRow("float after ,") << Setup(message(",")) << Operation(writeFloat) << 9
                                   << noMoreArguments << QByteArray();
    QTest::newRow("string after ,") << Setup(message(",")) << Operation(writeString) << 9
                                    << noMoreArguments << QByteArray();
    QTest::newRow("float where i") << Setup(message(",i")) << Operation(writeFloat) << 9
                                   << differentType << QByteArray();
    QTest::newRow("int where f") << Setup(message(",f")) << Operation(writeInt) << 9
                                 << differentType << QByteArray();
    QTest::newRow("string where i") << Setup(message(",i")) << Operation(writeString) << 9
                                    << differentType << QByteArray();
    QTest::newRow("int where s") << Setup(message(",s")) << Operation(writeInt) << 9
                                 << differentType << QByteArray();
    // Unlike lack of space, a mismatch is found one float at a time, so the first value stays in
    // the packet: 12 bytes instead of 8.
    QTest::newRow("floats stop at the first mismatch")
        << Setup(message(",fi")) << Operation([](SvOscBuffer *b) {
               const float values[] = {1.0f, 2.0f};
               return oscBufferWriteFloats(b, 2, values);
           })
        << 9 << differentType << hex("2f610000 2c666900 3f800000");
}

void tst_SvOscBuffer::errors()
{
    QFETCH(Setup, setup);
    QFETCH(Operation, operation);
    QFETCH(int, code);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, after);

    setup(&m_buffer);
    // Shows that the setup itself went through, so the error below belongs to the operation.
    QCOMPARE(oscLastError, nullptr);
    // Taken after the setup, for the rows whose operation must leave the packet as it was.
    const QByteArray before = written();

    QCOMPARE(operation(&m_buffer), code);
    QVERIFY(oscLastError != nullptr);
    QCOMPARE(QByteArray(oscLastError), text);
    QCOMPARE(written().toHex(' '), (after.isNull() ? before : after).toHex(' '));
    QCOMPARE(m_storage[oscBufferPacketSize(&m_buffer)], Sentinel);
}

void tst_SvOscBuffer::resetStartsNewPacket()
{
    QVERIFY(oscBufferIsEmpty(&m_buffer));
    QVERIFY(!oscBufferIsDone(&m_buffer));
    oscBufferWriteAddressAndTypes(&m_buffer, "/sorvan/score/play", ",f");
    oscBufferWriteFloat(&m_buffer, 1.0f);
    QVERIFY(!oscBufferIsEmpty(&m_buffer));
    QVERIFY(oscBufferIsDone(&m_buffer));

    oscBufferReset(&m_buffer);
    QVERIFY(oscBufferIsEmpty(&m_buffer));
    QVERIFY(!oscBufferIsDone(&m_buffer));
    QCOMPARE(oscBufferPacketSize(&m_buffer), 0);
    QCOMPARE(oscBufferFreeSpace(&m_buffer), StorageSize);
    // A reset moves the write position but leaves the old bytes, so the first character of the
    // former address is still there.
    QCOMPARE(m_storage[0], '/');

    QCOMPARE(oscBufferWriteAddressAndTypes(&m_buffer, "/a", ",i"), 0);
    QCOMPARE(oscBufferWriteInt(&m_buffer, 1), 0);
    QCOMPARE(written().toHex(' '), hex("2f610000 2c690000 00000001").toHex(' '));

    // A reset also forgets the type tags of a message left incomplete.
    oscBufferReset(&m_buffer);
    oscBufferWriteAddressAndTypes(&m_buffer, "/a", ",ii");
    oscBufferReset(&m_buffer);
    // Were the two ints still pending, this address would be refused.
    QCOMPARE(oscBufferWriteAddress(&m_buffer, "/b"), 0);
    QCOMPARE(oscBufferWriteFloat(&m_buffer, 1.0f), 0);
    QCOMPARE(written().toHex(' '), hex("2f620000 3f800000").toHex(' '));
}

// The error text outlives a later success, so a caller has to go by the return code. The refused
// float also leaves the writer usable: the int that the tag asks for is still accepted.
void tst_SvOscBuffer::errorTextSurvivesSuccess()
{
    oscBufferWriteAddressAndTypes(&m_buffer, "/a", ",i");
    QCOMPARE(oscBufferWriteFloat(&m_buffer, 1.0f), 9);
    const char *text = oscLastError;
    QCOMPARE(oscBufferWriteInt(&m_buffer, 1), 0);
    QCOMPARE(oscLastError, text);
}

// Follows the size fields through their life. An element's size is unknown while it is open, so a
// filler stands in its place: at offset 16 for the first message, at 32 for the inner bundle and
// at 52 for the message inside it.
void tst_SvOscBuffer::bundles()
{
    QCOMPARE(oscBufferOpenBundle(&m_buffer, oscTimeTagImmediately()), 0);
    QCOMPARE(m_buffer.state, int32_t(InBundleBuffer));
    QCOMPARE(oscBufferWriteAddressAndTypes(&m_buffer, "/a", ",i"), 0);
    QCOMPARE(oscBufferWriteInt(&m_buffer, 1), 0);
    QCOMPARE(m_buffer.state, int32_t(MessageInBundleBuffer));
    // The outer header ends at 16. All arguments are in, yet the size is still filler, as the
    // message ends only with a later call that starts or closes something.
    QCOMPARE(QByteArray(m_storage + 16, 4).toHex(), QByteArray("bbbbbbbb"));

    QCOMPARE(oscBufferOpenBundle(&m_buffer, SvOscTimeTag{5, 6}), 0);
    // Opening the inner bundle ended the message and filled in its 12 bytes: 4 for the address, 4
    // for the tags, 4 for the int.
    QCOMPARE(QByteArray(m_storage + 16, 4).toHex(), QByteArray("0000000c"));
    QCOMPARE(oscBufferWriteAddressAndTypes(&m_buffer, "/b", ",f"), 0);
    QCOMPARE(oscBufferWriteFloat(&m_buffer, 1.0f), 0);
    QCOMPARE(QByteArray(m_storage + 32, 4).toHex(), QByteArray("aaaaaaaa"));
    QCOMPARE(QByteArray(m_storage + 52, 4).toHex(), QByteArray("bbbbbbbb"));
    // Settles both open sizes, the message's 12 and the bundle's 32, which is 16 + 4 + 12.
    QCOMPARE(oscBufferCloseBundle(&m_buffer), 0);
    QCOMPARE(m_buffer.bundleDepth, 1);
    QCOMPARE(m_buffer.state, int32_t(InBundleBuffer));

    QCOMPARE(oscBufferWriteAddressAndTypes(&m_buffer, "/c", ","), 0);
    // A complete message does not finish the packet while the outermost bundle is open.
    QVERIFY(!oscBufferIsDone(&m_buffer));
    QCOMPARE(oscBufferCloseAllBundles(&m_buffer), 0);
    QCOMPARE(m_buffer.bundleDepth, 0);
    QVERIFY(oscBufferIsDone(&m_buffer));

    // 80 bytes: the 16-byte header, then elements of 12, 32 and 8 bytes, each behind its 4-byte
    // size.
    const QByteArray expected = hex("2362756e 646c6500 00000000 00000001"
                                    "0000000c 2f610000 2c690000 00000001"
                                    "00000020 2362756e 646c6500 00000005 00000006"
                                    "0000000c 2f620000 2c660000 3f800000"
                                    "00000008 2f630000 2c000000");
    QCOMPARE(written().toHex(' '), expected.toHex(' '));
    QCOMPARE(m_storage[expected.size()], Sentinel);

    try {
        osc::ReceivedPacket packet(oscBufferPacket(&m_buffer),
                                   osc::osc_bundle_element_size_t(oscBufferPacketSize(&m_buffer)));
        QVERIFY(packet.IsBundle());
        osc::ReceivedBundle outer(packet);
        QCOMPARE(outer.TimeTag(), osc::uint64(1));
        QCOMPARE(outer.ElementCount(), osc::uint32(3));
        auto element = outer.ElementsBegin();
        QVERIFY(element->IsMessage());
        QCOMPARE(osc::ReceivedMessage(*element).ArgumentsBegin()->AsInt32(), 1);
        ++element;
        QVERIFY(element->IsBundle());
        osc::ReceivedBundle inner(*element);
        QCOMPARE(inner.TimeTag(), (osc::uint64(5) << 32) | 6);
        QCOMPARE(inner.ElementCount(), osc::uint32(1));
        osc::ReceivedMessage b(*inner.ElementsBegin());
        QCOMPARE(QByteArray(b.AddressPattern()), QByteArray("/b"));
        QCOMPARE(b.ArgumentsBegin()->AsFloat(), 1.0f);
        ++element;
        QCOMPARE(QByteArray(osc::ReceivedMessage(*element).AddressPattern()), QByteArray("/c"));
        ++element;
        // Reaching the end exactly after three elements shows that the size fields add up.
        QVERIFY(element == outer.ElementsEnd());
    } catch (const osc::Exception &e) {
        QFAIL(e.what());
    }

    // The outermost time tag can still be changed once the packet is finished.
    QCOMPARE(oscBufferSetOutermostTimeTag(&m_buffer, SvOscTimeTag{0x01020304, 0x05060708}), 0);
    // The tag follows the 8-byte name and is overwritten in place, so the packet keeps its size.
    QCOMPARE(QByteArray(m_storage + 8, 8).toHex(), QByteArray("0102030405060708"));
    QCOMPARE(oscBufferPacketSize(&m_buffer), expected.size());
}

// A refused open must not count as a level, or the later close would have a bundle too many. Tried
// for both reasons, space first and then depth.
void tst_SvOscBuffer::failedOpenKeepsDepth()
{
    oscBufferInit(&m_buffer, 35, m_storage);
    QCOMPARE(oscBufferOpenBundle(&m_buffer, oscTimeTagImmediately()), 0);
    QCOMPARE(oscBufferOpenBundle(&m_buffer, oscTimeTagImmediately()), 1);
    QCOMPARE(m_buffer.bundleDepth, 1);
    QCOMPARE(m_buffer.state, int32_t(InBundleBuffer));

    oscBufferInit(&m_buffer, StorageSize, m_storage);
    for (int i = 0; i < 31; ++i)
        QCOMPARE(oscBufferOpenBundle(&m_buffer, oscTimeTagImmediately()), 0);
    QCOMPARE(oscBufferOpenBundle(&m_buffer, oscTimeTagImmediately()), 2);
    QCOMPARE(m_buffer.bundleDepth, 31);
    // Closing works only if the depth is still right; all 31 bundles end here.
    QCOMPARE(oscBufferCloseAllBundles(&m_buffer), 0);
    QVERIFY(oscBufferIsDone(&m_buffer));

    try {
        osc::ReceivedPacket packet(oscBufferPacket(&m_buffer),
                                   osc::osc_bundle_element_size_t(oscBufferPacketSize(&m_buffer)));
        osc::ReceivedBundle bundle(packet);
        int depth = 1;
        // Walks down while a bundle holds one bundle. The count is tested first, so the first
        // element is read only if there is one.
        while (bundle.ElementCount() == 1 && bundle.ElementsBegin()->IsBundle()) {
            bundle = osc::ReceivedBundle(*bundle.ElementsBegin());
            ++depth;
        }
        QCOMPARE(depth, 31);
        QCOMPARE(bundle.ElementCount(), osc::uint32(0));
    } catch (const osc::Exception &e) {
        QFAIL(e.what());
    }
}

void tst_SvOscBuffer::unalignedStorage()
{
    // Storage inside a larger packet or a QByteArray need not be aligned;
    // every number and size field is written byte by byte.
    char *start = m_storage + 1;
    // One byte less, because the start moved by one within the same storage.
    oscBufferInit(&m_buffer, StorageSize - 1, start);
    oscBufferOpenBundle(&m_buffer, SvOscTimeTag{0x01020304, 0x05060708});
    oscBufferWriteAddressAndTypes(&m_buffer, "/a", ",if");
    oscBufferWriteInt(&m_buffer, -2);
    oscBufferWriteFloat(&m_buffer, -2.5f);
    // The element size becomes 16: address 4, tags 4 and two arguments of 4 each.
    QCOMPARE(oscBufferCloseBundle(&m_buffer), 0);
    oscBufferSetOutermostTimeTag(&m_buffer, oscTimeTagImmediately());

    const QByteArray expected = hex("2362756e 646c6500 00000000 00000001"
                                    "00000010 2f610000 2c696600 fffffffe c0200000");
    QCOMPARE(QByteArray(start, oscBufferPacketSize(&m_buffer)).toHex(' '), expected.toHex(' '));
    QCOMPARE(m_storage[0], Sentinel);
    QCOMPARE(start[expected.size()], Sentinel);
}

void tst_SvOscBuffer::timeTagCompare_data()
{
    QTest::addColumn<SvOscTimeTag>("a");
    QTest::addColumn<SvOscTimeTag>("b");
    QTest::addColumn<int>("result");

    QTest::newRow("equal") << SvOscTimeTag{3, 4} << SvOscTimeTag{3, 4} << 0;
    // The result is the difference and not just its sign: 5 - 3 gives 2, and the larger fraction
    // on the other side does not count.
    QTest::newRow("seconds decide") << SvOscTimeTag{5, 0} << SvOscTimeTag{3, 9} << 2;
    QTest::newRow("fraction when seconds equal") << SvOscTimeTag{3, 1} << SvOscTimeTag{3, 2} << -1;
    QTest::newRow("immediately against zero") << oscTimeTagImmediately() << SvOscTimeTag{0, 0} << 1;
    // The difference is taken in 32 bits, so far-apart tags wrap.
    QTest::newRow("biggest against immediately")
        << oscTimeTagBiggest() << oscTimeTagImmediately() << -1;
}

void tst_SvOscBuffer::timeTagCompare()
{
    QFETCH(SvOscTimeTag, a);
    QFETCH(SvOscTimeTag, b);
    QFETCH(int, result);
    QCOMPARE(oscTimeTagCompare(a, b), result);
}

void tst_SvOscBuffer::longestSystemMessage()
{
    // Text conversion cuts the 120 characters to 99, which with the null make 100 bytes, already a
    // multiple of 4.
    const QByteArray address = SvOscText::fromString(QString(120, QLatin1Char('c')));
    QCOMPARE(address.size(), 99);

    // 100 for the address, 8 for the tags and 6 * 4 for the arguments give the 132 bytes checked
    // below.
    QCOMPARE(oscBufferWriteAddressAndTypes(&m_buffer, address.constData(), ",iiiiff"), 0);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(oscBufferWriteInt(&m_buffer, i), 0);
    QCOMPARE(oscBufferWriteFloat(&m_buffer, 1.0f), 0);
    QCOMPARE(oscBufferWriteFloat(&m_buffer, 2.0f), 0);
    QCOMPARE(oscBufferPacketSize(&m_buffer), 132);
    QCOMPARE(m_storage[99], '\0');
    QCOMPARE(m_storage[132], Sentinel);
}

QTEST_APPLESS_MAIN(tst_SvOscBuffer)
#include "tst_SvOscBuffer.moc"
