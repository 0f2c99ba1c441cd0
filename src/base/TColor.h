#pragma once

#include <cstdint>

// A colour as the windows store it: 0x00BBGGRR for a plain RGB colour (red in the low byte),
// or 0x80000000 plus an index for a system colour, which ColorToRGB resolves at the moment it
// is asked. Plain integers on purpose: the game rules compare and store them without Qt.
using TColor = std::int32_t;

constexpr TColor systemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(index)); }

constexpr bool isSystemColor(TColor colour) { return colour < 0; }

// The standard sixteen colours, in palette order.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// The system colours the controls and the About dialog use.
constexpr TColor clWindow = systemColor(5);
constexpr TColor clWindowText = systemColor(8);
constexpr TColor clHighlightText = systemColor(14);
constexpr TColor clBtnFace = systemColor(15);
constexpr TColor clGrayText = systemColor(17);
