// The settings record that start-up fills (defaults, then the configuration
// file, then the command line) and hands to the viewer, which keeps its own
// copy; and the two run-state bytes beside it. The configuration file, the
// database's own settings and the setup commands change these fields.
//
// Plain fixed-size fields in the record's order. Path fields hold host
// paths of up to 255 characters; every other text field keeps its own limit.
#pragma once

#include <cstdint>

#include "platform/machine/address.h"
#include "ui/color_scheme.h"

namespace mirvo::config {

inline constexpr std::uint16_t kPathFieldSize = 256;    // a host path and its NUL
inline constexpr std::uint16_t kPrinterNameSize = 256;  // a device or a host path and its NUL
inline constexpr std::uint16_t kPrinterSetupSize = 64;  // at most 63 characters
inline constexpr std::uint8_t kDefaultPrinterLines = 59;
inline constexpr std::uint8_t kMinimumWindowRows = 8;  // the viewer refuses fewer

// Bits of `optionFlags`.
inline constexpr std::uint16_t kOptCgaSnow = 0x0001;
inline constexpr std::uint16_t kOptBlackAndWhite = 0x0002;
inline constexpr std::uint16_t kOptNoZoom = 0x0004;
inline constexpr std::uint16_t kOptNoPrint = 0x0008;
inline constexpr std::uint16_t kOptFilterBoxChars = 0x0010;
inline constexpr std::uint16_t kOptNoBeep = 0x0020;
inline constexpr std::uint16_t kOptMouseIgnore = 0x0040;
inline constexpr std::uint16_t kOptNoLinkTracking = 0x0080;
inline constexpr std::uint16_t kOptNoPointerChars = 0x0100;
inline constexpr std::uint16_t kOptNoShadow = 0x0200;
inline constexpr std::uint16_t kOptThinScrollBar = 0x0400;
inline constexpr std::uint16_t kOptThinCursor = 0x0800;
inline constexpr std::uint16_t kOptNoCopy = 0x1000;
inline constexpr std::uint16_t kOptHideButtonBar = 0x2000;
inline constexpr std::uint16_t kOptHideMenuBar = 0x4000;
inline constexpr std::uint16_t kOptNoBlink = 0x8000;

struct ViewerSettings {
  platform::RealAddress pageBuffer;  // the DOS block is used from its byte 12
  std::uint16_t bufferSize = 0;      // usable bytes of the page buffer
  ui::ColorScheme colors{};
  std::uint8_t windowTop = 0;
  std::uint8_t windowLeft = 0;
  std::uint8_t windowRows = 0;
  std::uint8_t windowColumns = 0;
  std::uint8_t reserved[4] = {};  // the install code's
  std::uint16_t optionFlags = 0;
  std::uint8_t prnLines = kDefaultPrinterLines;
  char prnName[kPrinterNameSize] = {};
  char prnSetup[kPrinterSetupSize] = {};
  char databaseName[kPathFieldSize] = {};  // the database opened at start-up
};

// Bits of `viewerFlags`.
inline constexpr std::uint8_t kViewerResident = 0x02;
inline constexpr std::uint8_t kViewerQuiet = 0x08;
inline constexpr std::uint8_t kViewerBacktracking = 0x80;

// Bits of `runFlags`.
inline constexpr std::uint8_t kRunInstall = 0x01;
inline constexpr std::uint8_t kRunDelimiters = 0x02;
inline constexpr std::uint8_t kRunKeepScreen = 0x04;
inline constexpr std::uint8_t kRunMaximumLines = 0x08;

}  // namespace mirvo::config
