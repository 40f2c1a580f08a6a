// Text from bytes that need not be UTF-8: which bytes are marked, and that they come back.
#include "platform/system/byte_text.h"

#include "platform/ini/profile.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <random>

using namespace qxbar;

TEST(TextFromBytes, MarksEveryByteThatIsNotUtf8AndGivesItBack) {
    const auto marked = [](uchar byte) { return QString(QChar(0xDC00 + byte)); };
    struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", QString::fromUtf8("café € 😀")},
        {"\xef\xbf\xbd", QString(QChar(QChar::ReplacementCharacter))}, // a real U+FFFD
        {"caf\xe9", "caf" + marked(0xe9)},
        {"\xc0\x80", marked(0xc0) + marked(0x80)},                    // overlong zero
        {"\xe0\x80\xaf", marked(0xe0) + marked(0x80) + marked(0xaf)}, // overlong "/"
        {"\xed\xa0\x80", marked(0xed) + marked(0xa0) + marked(0x80)}, // a surrogate
        {"\xf4\x90\x80\x80", marked(0xf4) + marked(0x90) + marked(0x80) + marked(0x80)},
        {"\xe2\x82", marked(0xe2) + marked(0x82)}, // cut short at the end
        {"\xe2\x82x\xff", marked(0xe2) + marked(0x82) + "x" + marked(0xff)},
        {"\xf0\x9f\x98\x80\x80", QString::fromUtf8("😀") + marked(0x80)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFromBytes(c.bytes), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(BytesFromText(c.text), c.bytes) << c.bytes.toHex().constData();
    }
    // Any bytes at all come back as they were, and text is marked exactly when they are
    // not UTF-8.
    std::mt19937 random(18);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes(int(random() % 8), '\0');
        for (char& b : bytes)
            b = char(round % 2 ? 0x80 + random() % 0x80 : random() % 0x100);
        const QString text = TextFromBytes(bytes);
        ASSERT_EQ(BytesFromText(text), bytes) << bytes.toHex().constData();
        ASSERT_EQ(text.isValidUtf16(), QByteArrayView(bytes).isValidUtf8())
            << bytes.toHex().constData();
    }
}

// An INI value read and written again keeps the bytes it had, valid or not.
TEST(TextFromBytes, AnIniValueWrittenBackKeepsItsBytes) {
    qxtest::TempHome home;
    const QByteArray value = "caf\xe9 \xef\xbf\xbd \xc3\xa9";
    const QString ini = qxtest::writeFile(home.file("bytes.ini"), "[S]\r\nk=" + value + "\r\n");
    const QString read = GetPrivateProfileString("S", "k", "", 4096, ini);
    EXPECT_EQ(read, "caf" + QString(QChar(0xDCE9)) + QString::fromUtf8(" \xef\xbf\xbd \xc3\xa9"));
    ASSERT_TRUE(WritePrivateProfileString("S", "copy", read, ini));
    EXPECT_TRUE(qxtest::readFile(ini).contains("copy=" + value + "\r\n"))
        << qxtest::readFile(ini).constData();
}
