// The mapping database built into the program: a few common pads that are
// not XInput pads, in the controller-database line format.
#include "runner/input/GamepadMapping.h"

// Holds the whole database as one string, joined from adjacent literals, so each entry has to
// close with its own newline or it would run into the next. An entry is a device GUID in hex, a
// display name and then element:input pairs, ending with the platform it applies to. In a pair, b2
// means raw button 2, a3 raw axis 3, and h0.4 hat 0 with direction bit 4; the bits are 1 up, 2
// right, 4 down and 8 left. One entry has the word xinput in place of a GUID. Lines starting with
// # are headings.
const char* const kGamepadEmbeddedMappings =
    "# Windows\n"
    "03000000300f00000a01000000000000,3 In 1 Conversion Box,a:b2,b:b1,back:b9,dpdown:h0.4,dpleft:h0.8,"
    "dpright:h0.2,dpup:h0.1,leftshoulder:b6,leftstick:b10,lefttrigger:b4,leftx:a0,lefty:a1,rightshoulder:b7,"
    "rightstick:b11,righttrigger:b5,rightx:a3,righty:a2,start:b8,x:b3,y:b0,platform:Windows,\n"
    "030000004c050000c405000000000000,Sony DualShock 4,a:b1,b:b2,x:b0,y:b3,back:b8,guide:b12,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,lefttrigger:a3,righttrigger:a4,leftstick:b10,rightstick:b11,dpup:h0.1,"
    "dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a2,righty:a5,touchpad:b13,platform:Windows,\n"
    "030000006d04000016c2000000000000,Logitech Dual Action,a:b1,b:b2,x:b0,y:b3,back:b8,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,righttrigger:b7,leftstick:b10,rightstick:b11,dpup:h0.1,"
    "dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a2,righty:a3,platform:Windows,\n"
    "03000000790000000600000000000000,Generic USB Gamepad,a:b2,b:b1,x:b3,y:b0,back:b8,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,righttrigger:b7,leftstick:b10,rightstick:b11,dpup:h0.1,"
    "dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a3,righty:a4,platform:Windows,\n"
    "xinput,XInput Controller,a:b0,b:b1,x:b2,y:b3,back:b6,guide:b10,start:b7,leftshoulder:b4,"
    "rightshoulder:b5,lefttrigger:a2,righttrigger:a5,leftstick:b8,rightstick:b9,dpup:h0.1,dpdown:h0.4,"
    "dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a3,righty:a4,platform:Windows,\n"
    "# Linux\n"
    "030000004c050000cc09000011810000,Sony DualShock 4 v2,a:b0,b:b1,x:b3,y:b2,back:b8,guide:b10,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,lefttrigger:a2,righttrigger:a5,leftstick:b11,rightstick:b12,dpup:h0.1,"
    "dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a3,righty:a4,platform:Linux,\n"
    "03000000790000000600000010010000,Generic USB Gamepad,a:b2,b:b1,x:b3,y:b0,back:b8,start:b9,"
    "leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,righttrigger:b7,leftstick:b10,rightstick:b11,dpup:h0.1,"
    "dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a3,righty:a4,platform:Linux,\n";
