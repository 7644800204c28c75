// Reads a database file into a Database (decoded texts, resolved tables), and
// keeps what the dump shows about the file's own layout: the chunks in file
// order, the sizing terms, every page record's offset and sizes. Any input is
// safe: a damaged file gives a message, never a crash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/database_model.h"

namespace mirvo::authoring {

struct ChunkInfo {
  char tag[2] = {0, 0};
  std::uint32_t offset = 0;
  std::uint32_t length = 0;  // L, 0 for "FZ"
};

struct PageRecordInfo {
  std::uint32_t offset = 0;
  std::uint32_t storedSize = 0;
  std::uint32_t plainSize = 0;
};

struct DatabaseLayout {
  std::uint16_t reserved = 0;
  std::uint16_t pageCount = 0;
  std::uint16_t sizeTermA = 0;
  std::uint16_t sizeTermB = 0;
  std::uint16_t fileFlags = 0;
  std::uint32_t memoryNeeded = 0;
  std::uint16_t treeNodes = 0;
  std::vector<ChunkInfo> chunks;
  std::vector<PageRecordInfo> records;
};

// False with `problem` set when the file is not a usable database.
[[nodiscard]] bool readDatabase(std::string_view file, Database& database, DatabaseLayout& layout,
                                std::string& problem);

}  // namespace mirvo::authoring
