// The one Qt-key to key-code table that the bar and the custom controls share.
#include "platform/forms/key_codes.h"

#include <gtest/gtest.h>

using namespace qxbar;

// Checks three mappings from Qt input values to plain integers: keys to Windows virtual-key codes,
// modifiers to a bit sum and mouse buttons to single bits. Different Qt keys may share a code, as
// Tab and Backtab both give 9. A key without an entry gives 0, as F25 does although F24 gives 135.
TEST(KeyCodes, EveryMappedKeyHasItsWindowsCode) {
    const struct {
        int qtKey;
        int code;
    } cases[] = {
        {Qt::Key_A, 'A'},          {Qt::Key_Z, 'Z'},       {Qt::Key_0, '0'},
        {Qt::Key_9, '9'},          {Qt::Key_F1, 112},      {Qt::Key_F12, 123},
        {Qt::Key_F24, 135},        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},
        {Qt::Key_Backtab, 9},      {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},
        {Qt::Key_Escape, 27},      {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},    {Qt::Key_End, 35},      {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},        {Qt::Key_Up, 38},       {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},        {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},
        {Qt::Key_ScrollLock, 145}, {Qt::Key_CapsLock, 0},  {Qt::Key_Exclam, 0},
        {Qt::Key_F25, 0},          {Qt::Key_unknown, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyCode(c.qtKey), c.code) << std::hex << c.qtKey;
}

// Shift counts 1, Ctrl and Alt together 6, so the three make 7. Meta adds nothing: with it the sum
// stays 7. The Back button has no value and gives 0.
TEST(KeyCodes, ShiftAndMouseButtonValues) {
    EXPECT_EQ(ShiftValue(Qt::NoModifier), 0);
    EXPECT_EQ(ShiftValue(Qt::ShiftModifier), 1);
    EXPECT_EQ(ShiftValue(Qt::ControlModifier | Qt::AltModifier), 6);
    EXPECT_EQ(
        ShiftValue(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
        7);
    EXPECT_EQ(MouseButtonValue(Qt::LeftButton), 1);
    EXPECT_EQ(MouseButtonValue(Qt::RightButton), 2);
    EXPECT_EQ(MouseButtonValue(Qt::MiddleButton), 4);
    EXPECT_EQ(MouseButtonValue(Qt::BackButton), 0);
}
