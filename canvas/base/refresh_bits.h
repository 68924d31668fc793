#pragma once
// The main window's panel-refresh bits: pointer entry points and commands return a mask of them, and the
// canvas window hands it to the host's mangaUpdate.

namespace refresh_bits {

constexpr unsigned LAYER = 0x1;
constexpr unsigned OBJECT = 0x2;
constexpr unsigned BRUSHCONTROL = 0x4;
constexpr unsigned COLOR = 0x8;
constexpr unsigned NAVI = 0x10;
constexpr unsigned NAVI_R = 0x20;
constexpr unsigned ALIGN = 0x40;
constexpr unsigned OBJECT_R = 0x80;
constexpr unsigned CHILD = 0x100;
constexpr unsigned CHILD_R = 0x200;
constexpr unsigned BRUSHLIST = 0x400;
constexpr unsigned LAYER_R = 0x800;
constexpr unsigned COLOR_CHANGE = 0x1000;
constexpr unsigned TOOL = 0x2000;
constexpr unsigned CONTROL = 0x10000;
constexpr unsigned CHILD_SCROLL = 0x40000;

}  // namespace refresh_bits
