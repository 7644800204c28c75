// The settings record the start-up hands to the viewer, and the two
// run-state bytes beside it. Stand-in until the configuration module's own
// header lands; it keeps the record's fields in their order and sizes.
#pragma once

#include <cstdint>

#include "platform/address.h"
#include "ui/color_scheme.h"

namespace mirvo::config {

// optionFlags.
inline constexpr std::uint16_t kOptSnowControl = 0x0001;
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
inline constexpr std::uint16_t kOptNoBlinkColors = 0x8000;

// viewerFlags.
inline constexpr std::uint8_t kViewerResident = 0x02;
inline constexpr std::uint8_t kViewerQuiet = 0x08;
inline constexpr std::uint8_t kViewerBacktracking = 0x80;
// runFlags.
inline constexpr std::uint8_t kRunInstall = 0x01;
inline constexpr std::uint8_t kRunDelimiters = 0x02;
inline constexpr std::uint8_t kRunKeepScreen = 0x04;
inline constexpr std::uint8_t kRunMaxLines = 0x08;

inline constexpr int kDatabaseNameSize = 256;  // a host path of up to 255 characters

struct ViewerSettings {
  platform::RealAddress pageBuffer;
  std::uint16_t bufferSize = 0;
  ui::ColorScheme colors{};
  std::uint8_t windowTop = 0;
  std::uint8_t windowLeft = 0;
  std::uint8_t windowRows = 25;
  std::uint8_t windowColumns = 80;
  std::uint8_t reserved[4] = {};
  std::uint16_t optionFlags = 0;
  std::uint8_t prnLines = 59;
  char prnName[14] = {};
  char prnSetup[64] = {};
  char databaseName[kDatabaseNameSize] = {};
};

}  // namespace mirvo::config
