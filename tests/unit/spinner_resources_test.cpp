// The spinner library's embedded pictures and name table, checked against the drawing rules,
// and the host's resource reader fed with damaged sections.
#include "ccontrol_interface.h"
#include "platform/controls/ccontrol_resources.h"
#include "spinner_names.h"

#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Compares the pictures and name table inside the built libspinner.so with a drawing model and a
// byte layout written down here. The fixture loads the library once and keeps a view of its
// resource section, which the tests read through qxbar::ccontrol. expectedPixel gives the colours
// the control bitmaps must have, and findPicture looks for the same control inside the toolbox
// pictures. The last two tests feed the reader cut and altered sections, where a null image is the
// accepted way to fail.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kDark = qRgb(128, 128, 128);
const QRgb kLight = qRgb(192, 192, 192);

enum class Sunken { None, Bottom, Top };

// The colour the layout gives pixel (x, y) of a control bitmap.
QRgb expectedPixel(int x, int y, Sunken sunken) {
    if (x == 0 || x == 12 || y == 0 || y == 18 || y == 9)
        return kBlack; // outline and divider
    const bool top = y < 9;
    // Triangle rows, counted from its tip: 1, 3, 5, 7 pixels wide around column 6.
    const int fromTip = top ? y - 3 : 15 - y;
    // The tip is at y 3 in the top half and y 15 in the bottom one. At y 5 fromTip is 2, so
    // columns 4..8 are black. Pressing does not move the triangle.
    if (fromTip >= 0 && fromTip <= 3 && std::abs(x - 6) <= fromTip)
        return kBlack;
    const int row = top ? y - 1 : y - 10; // 0..7 inside the button
    const int column = x - 1;             // 0..10
    // The dark edge is tested before the white one, so the two corners they share, top right and
    // bottom left, are dark. Pixel (11, 1) has row 0 and column 10 and gives kDark.
    QRgb colour = kLight;
    if (row == 7 || column == 10)
        colour = kDark;
    else if (row == 0 || column == 0)
        colour = kWhite;
    // Pressing swaps the white and dark edges of that half and leaves the light face alone: (11,
    // 1) turns from kDark to kWhite under Sunken::Top.
    const bool pressed = (sunken == Sunken::Top && top) || (sunken == Sunken::Bottom && !top);
    if (pressed && colour != kLight)
        colour = colour == kWhite ? kDark : kWhite;
    return colour;
}

class SpinnerResources : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_handle = dlopen(QXBAR_SPINNER_BUILD_DIR "/libspinner.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_handle, nullptr) << dlerror();
        auto* section = static_cast<const CCResourceSection*>(dlsym(s_handle, CC_RESOURCES_SYMBOL));
        ASSERT_NE(section, nullptr);
        // The span borrows the bytes the library points to and owns nothing, so it must not be
        // used after the dlclose in TearDownTestSuite.
        s_section = {section->data, section->size};
    }
    static void TearDownTestSuite() { dlclose(s_handle); }

    static std::span<const uint8_t> section() { return s_section; }
    static QImage bitmap(const char* name) {
        return qxbar::ccontrol::loadBitmapResource(s_section, name);
    }
    // Carries a number in the pointer itself. The result is no address, so it may only go to code
    // that tells ids from names before reading.
    static const char* byId(uintptr_t id) { return reinterpret_cast<const char*>(id); }

    static inline void* s_handle = nullptr;
    static inline std::span<const uint8_t> s_section;
};

TEST_F(SpinnerResources, ControlBitmapsFollowTheLayoutPixelByPixel) {
    const std::pair<const char*, Sunken> cases[] = {{SPIN_NAME_NORMAL, Sunken::None},
                                                    {SPIN_NAME_BOTTOM, Sunken::Bottom},
                                                    {SPIN_NAME_TOP, Sunken::Top}};
    for (const auto& [name, sunken] : cases) {
        const QImage image = bitmap(name);
        ASSERT_EQ(image.size(), QSize(13, 19)) << name;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(image.pixel(x, y), expectedPixel(x, y, sunken))
                    << name << " at " << x << "," << y;
    }
}

TEST_F(SpinnerResources, BitmapsAreSixteenColourResourcesWithTheirIds) {
    struct Case {
        uint16_t id;
        int width;
        int height;
    } cases[] = {{1, 13, 19},    {2, 13, 19},    {3, 13, 19},   {8000, 28, 28},
                 {8001, 28, 28}, {8003, 28, 28}, {8006, 28, 22}};
    for (const Case& c : cases) {
        const auto dib = qxbar::ccontrol::findResource(section(), CC_RT_BITMAP, c.id);
        // Forty bytes are a BITMAPINFOHEADER. Stopping on fewer keeps the read of dib[14], the low
        // byte of its bit count, inside the data.
        ASSERT_GE(dib.size(), 40u) << c.id;
        EXPECT_EQ(dib[14], 4) << "bits per pixel of " << c.id;
        const QImage image = qxbar::ccontrol::decodeBitmap(dib);
        EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.id;
    }
    // The names, "#id" and an id in the pointer find the same picture.
    EXPECT_EQ(bitmap(SPIN_NAME_TOP), bitmap("#3"));
    EXPECT_EQ(bitmap(SPIN_NAME_TOP), bitmap(byId(3)));
    EXPECT_EQ(bitmap("idbmp_spin_bottom"), bitmap(byId(2)));
    EXPECT_TRUE(bitmap("IDBMP_SPIN_MISSING").isNull());
    EXPECT_TRUE(bitmap(byId(4)).isNull());
}

TEST_F(SpinnerResources, NameTableEntriesHaveTheirLayout) {
    const auto table = qxbar::ccontrol::findResource(section(), CC_RT_NAMETABLE, SPIN_NAMETABLE_ID);
    const std::pair<const char*, uint16_t> entries[] = {
        {SPIN_NAME_NORMAL, 1}, {SPIN_NAME_BOTTOM, 2}, {SPIN_NAME_TOP, 3}};
    size_t at = 0;
    for (const auto& [name, id] : entries) {
        // Three little-endian 16-bit numbers, a zero byte, then the name and its terminator. A
        // name of 16 characters makes an entry of 24 bytes, the length stored in its first number.
        const size_t length = 7 + std::strlen(name) + 1;
        ASSERT_LE(at + length, table.size());
        EXPECT_EQ(table[at] | table[at + 1] << 8, int(length)) << name;
        EXPECT_EQ(table[at + 2] | table[at + 3] << 8, 2) << name;
        EXPECT_EQ(table[at + 4] | table[at + 5] << 8, 0x8000 | id) << name;
        EXPECT_EQ(table[at + 6], 0) << name;
        EXPECT_EQ(std::memcmp(&table[at + 7], name, std::strlen(name) + 1), 0) << name;
        at += length;
    }
    EXPECT_EQ(at, table.size());
}

// Where the normal control picture sits inside an image, or (-1, -1).
QPoint findPicture(const QImage& image, const QImage& picture) {
    // The limits are inclusive: a 13 by 19 picture in a 28 by 28 image is tried at ox 0..15 and oy
    // 0..9. A picture larger than the image is never tried and ends in (-1, -1).
    for (int oy = 0; oy + picture.height() <= image.height(); ++oy)
        for (int ox = 0; ox + picture.width() <= image.width(); ++ox)
            if (image.copy(ox, oy, picture.width(), picture.height()) == picture)
                return {ox, oy};
    return {-1, -1};
}

TEST_F(SpinnerResources, ToolboxPicturesShowTheSpinnerInAFrame) {
    const QImage spinner = bitmap(SPIN_NAME_NORMAL);
    // The version expected in the mono picture: a grey of 192 or more becomes white, so the light
    // face joins the white edges, and the 128 shadow goes black.
    QImage monoSpinner = spinner;
    for (int y = 0; y < monoSpinner.height(); ++y)
        for (int x = 0; x < monoSpinner.width(); ++x)
            monoSpinner.setPixel(x, y, qGray(spinner.pixel(x, y)) >= 192 ? kWhite : kBlack);

    const QImage up = bitmap(byId(SPIN_TOOLBOX_BITMAP_UP));
    const QImage down = bitmap(byId(SPIN_TOOLBOX_BITMAP_DOWN));
    const QImage mono = bitmap(byId(SPIN_TOOLBOX_BITMAP_MONO));
    const QImage ega = bitmap(byId(SPIN_TOOLBOX_BITMAP_EGA));
    const QPoint upAt = findPicture(up, spinner);
    const QPoint downAt = findPicture(down, spinner);
    EXPECT_NE(upAt, QPoint(-1, -1));
    EXPECT_EQ(downAt, upAt + QPoint(1, 1)) << "the pressed picture sinks by a pixel";
    EXPECT_NE(findPicture(mono, monoSpinner), QPoint(-1, -1));
    EXPECT_NE(findPicture(ega, spinner), QPoint(-1, -1));
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            ASSERT_TRUE(mono.pixel(x, y) == kBlack || mono.pixel(x, y) == kWhite) << x << "," << y;
    // A frame: the outermost ring of the up picture is not face grey.
    for (const QImage* image : {&up, &ega}) {
        // Only the middle pixel of each side is sampled: for a 28 by 22 picture (27, 11), (14,
        // 21), (0, 11) and (14, 0).
        const int w = image->width(), h = image->height();
        EXPECT_NE(image->pixel(w - 1, h / 2), kLight);
        EXPECT_NE(image->pixel(w / 2, h - 1), kLight);
        EXPECT_NE(image->pixel(0, h / 2), kLight);
        EXPECT_NE(image->pixel(w / 2, 0), kLight);
    }
}

// Every prefix of the real section either yields the right picture or none, never a crash.
TEST_F(SpinnerResources, TruncatedSectionsAreRead) {
    const QImage whole = bitmap(SPIN_NAME_BOTTOM);
    int found = 0;
    for (size_t length = 0; length <= section().size(); ++length) {
        const QImage image =
            qxbar::ccontrol::loadBitmapResource(section().first(length), SPIN_NAME_BOTTOM);
        if (!image.isNull()) {
            EXPECT_EQ(image, whole) << "prefix " << length;
            ++found;
        }
    }
    // Keeps the loop from passing with null images throughout, which would also happen if whole
    // itself were null.
    EXPECT_GT(found, 0);
}

// Writes the low byte first, as the section stores its numbers. The vector is not grown, so at + 1
// must lie inside it.
void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    put16(bytes, at, uint16_t(v));
    put16(bytes, at + 2, uint16_t(v >> 16));
}

TEST_F(SpinnerResources, DamagedSectionsYieldNothing) {
    const std::vector<uint8_t> original(section().begin(), section().end());
    // Offsets of the name table resource and the bitmap the name leads to.
    size_t nameTable = 0, bitmapEntry = 0;
    // The count sits at byte 4 and the directory starts at byte 8, with 12 bytes an entry: type,
    // id, a four-byte offset and a four-byte size. The entry with i = 2 thus starts at 32.
    const size_t count = size_t(original[4] | original[5] << 8);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 8 + i * 12;
        const auto type = uint16_t(original[at] | original[at + 1] << 8);
        const auto id = uint16_t(original[at + 2] | original[at + 3] << 8);
        if (type == CC_RT_NAMETABLE)
            nameTable = size_t(original[at + 4] | original[at + 5] << 8 | original[at + 6] << 16);
        if (type == CC_RT_BITMAP && id == SPIN_BITMAP_NORMAL)
            bitmapEntry = at;
    }
    ASSERT_NE(nameTable, 0u);
    ASSERT_NE(bitmapEntry, 0u);
    // Takes the low two bytes of the offset, which is enough only while the picture starts below
    // 65536.
    const auto dib = uint32_t(original[bitmapEntry + 4] | original[bitmapEntry + 5] << 8);

    using Damage = void (*)(std::vector<uint8_t>&, size_t, size_t, uint32_t);
    // Each function gets the copied bytes, then the offsets of the name table, the directory entry
    // and the bitmap. The name cases change the table's first entry, which has to be the one for
    // SPIN_NAME_NORMAL. The bitmap cases write into its header: width at 4, height at 8, palette
    // count at 32.
    const std::pair<const char*, Damage> damages[] = {
        {"magic", [](auto& b, size_t, size_t, uint32_t) { b[0] = 'X'; }},
        {"count past the end", [](auto& b, size_t, size_t, uint32_t) { put16(b, 4, 0xFFFF); }},
        {"offset past the end",
         [](auto& b, size_t, size_t e, uint32_t) { put32(b, e + 4, 0xFFFFFFF0u); }},
        {"size wraps around",
         [](auto& b, size_t, size_t e, uint32_t) { put32(b, e + 8, 0xFFFFFFFFu); }},
        {"name entry too short", [](auto& b, size_t t, size_t, uint32_t) { put16(b, t, 3); }},
        {"name entry too long", [](auto& b, size_t t, size_t, uint32_t) { put16(b, t, 0x7FFF); }},
        {"name without end", [](auto& b, size_t t, size_t,
                                uint32_t) { b[t + 7 + std::strlen(SPIN_NAME_NORMAL)] = 'X'; }},
        {"header size past the end",
         [](auto& b, size_t, size_t, uint32_t d) { put32(b, d, 0x7FFFFFFFu); }},
        {"huge width", [](auto& b, size_t, size_t, uint32_t d) { put32(b, d + 4, 0x40000000u); }},
        {"zero height", [](auto& b, size_t, size_t, uint32_t d) { put32(b, d + 8, 0); }},
        {"palette too big", [](auto& b, size_t, size_t, uint32_t d) { put32(b, d + 32, 0x10000); }},
        {"palette past the end", [](auto& b, size_t, size_t, uint32_t d) {
             // With 8 bits per pixel 256 colours are a legal count, so what has to be caught is
             // the palette's size, 256 times 4 or 1024 bytes.
             put16(b, d + 14, 8);
             put32(b, d + 32, 256);
         }}};
    for (const auto& [what, damage] : damages) {
        std::vector<uint8_t> bytes = original;
        damage(bytes, nameTable, bitmapEntry, dib);
        EXPECT_TRUE(qxbar::ccontrol::loadBitmapResource(bytes, SPIN_NAME_NORMAL).isNull()) << what;
    }
    // The undamaged copy still reads, so each case above failed for its own reason.
    EXPECT_FALSE(qxbar::ccontrol::loadBitmapResource(original, SPIN_NAME_NORMAL).isNull());
}

} // namespace
