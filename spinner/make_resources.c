/* Build-time tool: writes the spinner library's resource section (its bitmaps and name
 * table) as a C source file, so the pictures live inside libspinner.so itself. */
#include "ccontrol_interface.h"
#include "spinner_names.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* 16-colour palette indices (the standard VGA order). */
enum { BLACK = 0, LIGHT_GREY = 7, DARK_GREY = 8, WHITE = 15 };

/* Red, green, blue for each index; PutBitmap reverses them on output. */
static const uint8_t kPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

/* Both buttons raised: K black, W white, D dark grey, L light grey. */
/* clang-format off */
static const char* const kNormalArt[SPIN_BITMAP_HEIGHT] = {
    "KKKKKKKKKKKKK",
    "KWWWWWWWWWWDK",
    "KWLLLLLLLLLDK",
    "KWLLLLKLLLLDK",
    "KWLLLKKKLLLDK",
    "KWLLKKKKKLLDK",
    "KWLKKKKKKKLDK",
    "KWLLLLLLLLLDK",
    "KDDDDDDDDDDDK",
    "KKKKKKKKKKKKK",
    "KWWWWWWWWWWDK",
    "KWLLLLLLLLLDK",
    "KWLKKKKKKKLDK",
    "KWLLKKKKKLLDK",
    "KWLLLKKKLLLDK",
    "KWLLLLKLLLLDK",
    "KWLLLLLLLLLDK",
    "KDDDDDDDDDDDK",
    "KKKKKKKKKKKKK",
};
/* clang-format on */

enum { MAX_SIDE = 28 };

/* Holds one palette index per byte, top row first. The array is part of the struct, so pictures
   copy by value and neither side may exceed MAX_SIDE. */
typedef struct Picture {
    int width;
    int height;
    uint8_t pixels[MAX_SIDE][MAX_SIDE];
} Picture;

/* L has no case of its own: it and any unlisted letter come out light grey. */
static uint8_t ColourOf(char c) {
    switch (c) {
    case 'K':
        return BLACK;
    case 'W':
        return WHITE;
    case 'D':
        return DARK_GREY;
    default:
        return LIGHT_GREY;
    }
}

/* pressedFirstRow: 1 sinks the top button, 10 the bottom one, 0 none. A sunken button swaps
 * its white and dark grey edges; the triangle stays where it is. */
static Picture ControlPicture(int pressedFirstRow) {
    Picture p = {SPIN_BITMAP_WIDTH, SPIN_BITMAP_HEIGHT, {{0}}};
    for (int y = 0; y < p.height; ++y) {
        /* 1 covers rows 1 to 8 and 10 covers rows 10 to 17; row 9 is the black line between the
           buttons and stays out of both. */
        int sunken = pressedFirstRow && y >= pressedFirstRow && y < pressedFirstRow + 8;
        for (int x = 0; x < p.width; ++x) {
            uint8_t c = ColourOf(kNormalArt[y][x]);
            if (sunken && x >= 1 && x <= 11)
                c = c == WHITE ? DARK_GREY : c == DARK_GREY ? WHITE : c;
            p.pixels[y][x] = c;
        }
    }
    return p;
}

typedef enum { FRAME_UP, FRAME_DOWN, FRAME_MONO } FrameKind;

/* A toolbox picture: the spinner inside a button frame. */
static Picture ToolboxPicture(int width, int height, FrameKind kind) {
    Picture p = {width, height, {{0}}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            /* The edge flags overlap at corners, so the order of the tests below decides. The
               sunken frame tests top and left first and gets black bottom-left and top-right
               corners; the raised frame tests bottom and right first, which makes the same two
               corners black. */
            int top = y == 0, left = x == 0, bottom = y == height - 1, right = x == width - 1;
            int innerBottom = y == height - 2 && x > 0 && x < width - 1;
            int innerRight = x == width - 2 && y > 0 && y < height - 1;
            int innerTop = y == 1 && x > 0 && x < width - 1;
            int innerLeft = x == 1 && y > 0 && y < height - 1;
            uint8_t c = LIGHT_GREY;
            if (kind == FRAME_DOWN) {
                if (top || left)
                    c = BLACK;
                else if (innerTop || innerLeft)
                    c = DARK_GREY;
                else if (bottom || right)
                    c = WHITE;
            } else if (bottom || right) {
                c = BLACK;
            } else if (innerBottom || innerRight) {
                c = DARK_GREY;
            } else if (top || left) {
                c = WHITE;
            }
            p.pixels[y][x] = c;
        }
    Picture spinner = ControlPicture(0);
    int shift = kind == FRAME_DOWN ? 1 : 0;
    /* Centres the spinner, one pixel further right and down when sunken. A 13 by 19 spinner in a
       28 by 28 frame lands at 7,4, or 8,5 when sunken; in a 28 by 22 frame at 7,1. Nothing clips
       the copy below, so the frame must have room for the spinner and its shift. */
    int ox = (width - spinner.width) / 2 + shift, oy = (height - spinner.height) / 2 + shift;
    for (int y = 0; y < spinner.height; ++y)
        for (int x = 0; x < spinner.width; ++x)
            p.pixels[oy + y][ox + x] = spinner.pixels[y][x];
    /* Runs after the spinner is copied in, so frame and spinner are both reduced: light grey turns
       white and dark grey turns black. The pixels remain palette indices, and PutBitmap still
       writes 4 bits for each. */
    if (kind == FRAME_MONO)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                p.pixels[y][x] =
                    p.pixels[y][x] == LIGHT_GREY || p.pixels[y][x] == WHITE ? WHITE : BLACK;
    return p;
}

/* ---- Byte output ---- */

typedef struct Buffer {
    /* Growing may move the block, so places in it are remembered as offsets, not pointers. */
    uint8_t* data;
    size_t size;
    size_t capacity;
} Buffer;

/* Each Put function ends up here. Capacity starts at 4096 and doubles when full; running out of
   memory ends the program, so callers check nothing. Only the low 8 bits of v are kept. */
static void Put8(Buffer* b, unsigned v) {
    if (b->size == b->capacity) {
        b->capacity = b->capacity ? b->capacity * 2 : 4096;
        b->data = realloc(b->data, b->capacity);
        if (!b->data) {
            perror("make_resources");
            exit(1);
        }
    }
    b->data[b->size++] = (uint8_t)v;
}

/* Low byte first: 0x1234 is written as 34 12. */
static void Put16(Buffer* b, unsigned v) {
    Put8(b, v & 0xFF);
    Put8(b, (v >> 8) & 0xFF);
}

static void Put32(Buffer* b, unsigned long v) {
    Put16(b, (unsigned)(v & 0xFFFF));
    Put16(b, (unsigned)((v >> 16) & 0xFFFF));
}

/* Overwrites four bytes already in the buffer, low byte first, without changing its size. */
static void Patch32(Buffer* b, size_t at, unsigned long v) {
    for (size_t i = 0; i < 4; ++i)
        b->data[at + i] = (uint8_t)((v >> (8 * i)) & 0xFF);
}

/* A 4-bit device-independent bitmap, bottom-up, rows padded to 4 bytes. */
static void PutBitmap(Buffer* b, const Picture* p) {
    /* Bytes per row, rounded up to a multiple of 4: width 13 needs 52 bits and gets 8 bytes, width
       28 needs 112 bits and gets 16. */
    unsigned stride = (unsigned)((p->width * 4 + 31) / 32 * 4);
    /* The 40-byte information header starts here. The positive height is what tells a reader that
       rows run bottom-up, as the loop below writes them. */
    Put32(b, 40);
    Put32(b, (unsigned long)p->width);
    Put32(b, (unsigned long)p->height);
    Put16(b, 1);
    Put16(b, 4);
    Put32(b, 0);
    Put32(b, (unsigned long)stride * (unsigned long)p->height);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 16);
    Put32(b, 0);
    for (int i = 0; i < 16; ++i) {
        /* Colour table entries are stored blue, green, red, then a zero byte. */
        Put8(b, kPalette[i][2]);
        Put8(b, kPalette[i][1]);
        Put8(b, kPalette[i][0]);
        Put8(b, 0);
    }
    for (int y = p->height - 1; y >= 0; --y) {
        unsigned written = 0;
        for (int x = 0; x < p->width; x += 2, ++written) {
            unsigned hi = p->pixels[y][x];
            /* The left pixel takes the high half of the byte. With an odd width the last byte has
               no right pixel and its low half is 0. */
            unsigned lo = x + 1 < p->width ? p->pixels[y][x + 1] : 0;
            Put8(b, (hi << 4) | lo);
        }
        for (; written < stride; ++written)
            Put8(b, 0);
    }
}

static void PutNameEntry(Buffer* b, const char* name, unsigned id) {
    /* The length counts its own two bytes and the closing NUL, so a five-letter name gives 13. */
    size_t length = 2 + 2 + 2 + 1 + strlen(name) + 1;
    Put16(b, (unsigned)length);
    Put16(b, CC_RT_BITMAP);
    Put16(b, id | 0x8000);
    Put8(b, 0);
    for (const char* c = name; *c; ++c)
        Put8(b, (unsigned char)*c);
    Put8(b, 0);
}

typedef struct Resource {
    unsigned type;
    unsigned id;
    Picture picture; /* unused for the name table */
} Resource;

/* Builds the whole section in memory, then prints it as C source. The directory is written first
   with blank offsets and sizes, which are filled in as each resource is appended. The output is
   opened only after that, so running out of memory leaves an earlier output file untouched. */
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.c\n", argv[0]);
        return 2;
    }
    /* The eight entries below fill this exactly; a ninth needs a larger array. */
    static Resource resources[8];
    int count = 0;
    resources[count++] = (Resource){CC_RT_BITMAP, SPIN_BITMAP_NORMAL, ControlPicture(0)};
    resources[count++] = (Resource){CC_RT_BITMAP, SPIN_BITMAP_BOTTOM, ControlPicture(10)};
    resources[count++] = (Resource){CC_RT_BITMAP, SPIN_BITMAP_TOP, ControlPicture(1)};
    resources[count++] = (Resource){CC_RT_NAMETABLE, SPIN_NAMETABLE_ID, {0, 0, {{0}}}};
    resources[count++] =
        (Resource){CC_RT_BITMAP, SPIN_TOOLBOX_BITMAP_UP, ToolboxPicture(28, 28, FRAME_UP)};
    resources[count++] =
        (Resource){CC_RT_BITMAP, SPIN_TOOLBOX_BITMAP_DOWN, ToolboxPicture(28, 28, FRAME_DOWN)};
    resources[count++] =
        (Resource){CC_RT_BITMAP, SPIN_TOOLBOX_BITMAP_MONO, ToolboxPicture(28, 28, FRAME_MONO)};
    resources[count++] =
        (Resource){CC_RT_BITMAP, SPIN_TOOLBOX_BITMAP_EGA, ToolboxPicture(28, 22, FRAME_UP)};

    Buffer b = {NULL, 0, 0};
    Put8(&b, 'C');
    Put8(&b, 'C');
    Put8(&b, 'R');
    Put8(&b, 'S');
    Put16(&b, (unsigned)count);
    Put16(&b, 0);
    /* This is 8, just past the signature, the count and the zero word. */
    size_t directory = b.size;
    for (int i = 0; i < count; ++i) {
        Put16(&b, resources[i].type);
        Put16(&b, resources[i].id);
        /* Offset and size are not known yet; these eight bytes hold their place. */
        Put32(&b, 0);
        Put32(&b, 0);
    }
    for (int i = 0; i < count; ++i) {
        size_t start = b.size;
        if (resources[i].type == CC_RT_NAMETABLE) {
            PutNameEntry(&b, SPIN_NAME_NORMAL, SPIN_BITMAP_NORMAL);
            PutNameEntry(&b, SPIN_NAME_BOTTOM, SPIN_BITMAP_BOTTOM);
            PutNameEntry(&b, SPIN_NAME_TOP, SPIN_BITMAP_TOP);
        } else {
            PutBitmap(&b, &resources[i].picture);
        }
        /* Entries are 12 bytes, with the offset at 4 and the size at 8. Entry 3 starts at 8 + 36 =
           44, so its fields are at 48 and 52. No padding is put between resources, so a reader
           can't count on aligned offsets. */
        Patch32(&b, directory + (size_t)i * 12 + 4, (unsigned long)start);
        Patch32(&b, directory + (size_t)i * 12 + 8, (unsigned long)(b.size - start));
    }

    FILE* out = fopen(argv[1], "w");
    if (!out) {
        perror(argv[1]);
        return 1;
    }
    fprintf(out, "/* Generated by make_resources: the spinner library's resource section. */\n");
    fprintf(out, "#include \"ccontrol_interface.h\"\n\n");
    fprintf(out, "static const uint8_t kSection[%zu] = {", b.size);
    for (size_t i = 0; i < b.size; ++i)
        fprintf(out, "%s0x%02x,", i % 16 ? " " : "\n    ", b.data[i]);
    /* The separate declaration carries the export attribute; the definition printed next takes the
       size from the array itself. */
    fprintf(out, "\n};\n\nCC_EXPORT extern const CCResourceSection CCRESOURCES;\n");
    fprintf(out, "const CCResourceSection CCRESOURCES = {kSection, sizeof kSection};\n");
    free(b.data);
    /* Closing flushes what is still buffered, so a write that fails there also gives exit status
       1. */
    return fclose(out) == 0 ? 0 : 1;
}
