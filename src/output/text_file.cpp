// The text file viewer: the head of the page, the chunked loading and the
// conversion of each chunk into stored lines, the closing box.
#include "output/text_file.h"

#include <algorithm>
#include <cstring>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "navigation/file_list.h"
#include "ui/host_text.h"
#include "ui/list_pages.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::output {

namespace {

using kernel::KdbResult;

constexpr int kMaxLineChars = 132;  // what one page line holds
constexpr int kHeadTextSize = 1596;
constexpr int kTitleLimit = 61;  // what the list builder keeps of a title
constexpr int kPathSize = 256;
constexpr std::uint16_t kChunkSlack = 10;
constexpr int kFileError = 5;
constexpr char kTitleFormat[] = "<< File: %1 >>";
constexpr char kHeadFormat[] = "Text File: %1";
constexpr char kGoBack[] = "<< Go Back >>";
constexpr char kEndOfFile[] = "End of File";
constexpr char kPartialFile[] = "(partial file)";

constexpr std::uint8_t kRun = 0x01;
constexpr std::uint8_t kLight = 0xB0;
constexpr std::uint8_t kMedium = 0xB1;
constexpr std::uint8_t kFull = 0xDB;
constexpr std::uint8_t kLower = 0xDC;
constexpr std::uint8_t kUpper = 0xDF;
constexpr std::uint8_t kEndOfFileMark = 0x1A;
constexpr std::uint8_t kLastCode = 0x05;    // 01h .. 05h are codes of the stored text
constexpr std::uint8_t kEscapeCode = 0xFF;  // and FFh escapes the byte after it

// The closing box's lines around its runs of the panel width: margin, top
// edge, the message, bottom edge, shadow, margin.
struct BoxLine {
  std::uint8_t left[3];
  std::uint8_t fill;  // 0: the message line
  std::uint8_t right[7];
};
constexpr BoxLine kBox[6] = {
    {{kMedium, kMedium, kMedium},
     kMedium,
     {kMedium, kMedium, kMedium, kMedium, kMedium, kMedium, kMedium}},
    {{kMedium, kMedium, kFull},
     kUpper,
     {kFull, kMedium, kMedium, kMedium, kMedium, kMedium, kMedium}},
    {{kMedium, kMedium, kFull}, 0, {kFull, kLight, kLight, kMedium, kMedium, kMedium, kMedium}},
    {{kMedium, kMedium, kFull},
     kLower,
     {kFull, kLight, kLight, kMedium, kMedium, kMedium, kMedium}},
    {{kMedium, kMedium, kMedium},
     kLight,
     {kLight, kLight, kLight, kMedium, kMedium, kMedium, kMedium}},
    {{kMedium, kMedium, kMedium},
     kMedium,
     {kMedium, kMedium, kMedium, kMedium, kMedium, kMedium, kMedium}},
};

int buildHead(const char* hostPath) {
  // The path is shown: in its code page 437 form.
  char path[kPathSize];
  ui::hostNameForDisplay(hostPath, path, sizeof path);
  const config::ViewerSettings& settings = context::session().settings;
  ui::listSetLayout(settings.windowColumns, context::pageWindow().textHeight);
  if (ui::listBegin(1, 0, kHeadTextSize) != 0) return 4;
  char line[kPathSize + 16];
  ui::strFormat(line, kHeadFormat, path, nullptr, nullptr, sizeof line);
  int failed = ui::listLine(line, 0);
  failed |= ui::listLine("-", 0);
  failed |= ui::listChoice(kGoBack, 0, cmdBacktrack);
  // The title keeps its closing " >>": the path gives way instead.
  char shortPath[kPathSize];
  ui::strCopyMax(shortPath, path, kPathSize - 1);
  ui::strEllipsis(shortPath, static_cast<std::uint16_t>(kTitleLimit - (sizeof kTitleFormat - 3)));
  char title[kTitleLimit + 1];
  ui::strFormat(title, kTitleFormat, shortPath, nullptr, nullptr, sizeof title);
  const int built = ui::listEnd(cmdTextFile, title, 0);
  return built != 0 || failed != 0 ? 4 : 0;
}

KdbResult appendClosingBox(bool partial) {
  const int width = ui::listWidth();
  char text[6 * (3 + 256 + 7 + 1)];
  int n = 0;
  for (const BoxLine& line : kBox) {
    for (std::uint8_t b : line.left) text[n++] = static_cast<char>(b);
    if (line.fill != 0) {
      text[n++] = static_cast<char>(kRun);
      text[n++] = static_cast<char>(width);
      text[n++] = static_cast<char>(line.fill);
    } else {
      char message[256];
      ui::strCopyMax(message, partial ? kPartialFile : kEndOfFile, 255);
      ui::strCenter(message, static_cast<std::uint16_t>(width));
      const int length = static_cast<int>(std::strlen(message));
      std::memcpy(text + n, message, static_cast<std::size_t>(length));
      n += length;
    }
    for (std::uint8_t b : line.right) text[n++] = static_cast<char>(b);
    text[n++] = '\0';
  }
  return kernel::kdbAppendLines(6, text, static_cast<std::uint16_t>(n));
}

// Whether the part of the file that is loaded is UTF-8 text, read through
// the work buffer (a character that two reads cut is read again whole).
bool fileIsUtf8(int handle, std::uint32_t size, bool partial, char* buffer, std::uint16_t k) {
  std::uint32_t p = 0;
  while (p < size) {
    const auto want = static_cast<std::uint16_t>(std::min<std::uint32_t>(size - p, k));
    std::uint16_t got = 0;
    if (dos::dosSeekStart(handle, p) != 0 || dos::dosRead(handle, buffer, want, &got) != 0 ||
        got == 0) {
      return false;
    }
    const bool end = p + got >= size;
    std::uint16_t whole = got;
    if (!end) {
      // Back to the start of a character the read may have cut.
      std::uint16_t back = 0;
      while (back < 3 && back < got &&
             (static_cast<std::uint8_t>(buffer[got - 1 - back]) & 0xC0) == 0x80) {
        ++back;
      }
      if (back < got && (static_cast<std::uint8_t>(buffer[got - 1 - back]) & 0xC0) == 0xC0) {
        whole = static_cast<std::uint16_t>(got - 1 - back);
      }
    }
    if (whole == 0 || !textIsUtf8(buffer, whole, end && partial)) return false;
    p += whole;
  }
  return true;
}

// Loads the file's lines onto the built page. 0, or 5 when the file or the
// work buffer is not to be had; otherwise the closing box's append result.
int loadFile(const char* path, int width) {
  const int handle = dos::dosOpen(path, dos::kOpenRead);
  if (handle < 0) return kFileError;
  const std::uint32_t bufferSize = context::session().settings.bufferSize;
  const std::uint32_t limit = bufferSize - bufferSize / 4;
  std::uint32_t size = dos::dosFileLength(handle);
  bool partial = false;
  if (size > limit) {
    size = limit;
    partial = true;
  }
  kernel::NearHeap& heap = kernel::nearHeap();
  const std::size_t largest = kernel::nearHeapLargestFree(heap);
  const std::size_t room = largest - largest / 4;
  constexpr std::size_t kExtra = kTextChunkLead + kChunkSlack;
  const auto k = static_cast<std::uint16_t>(
      room > kExtra ? std::min<std::size_t>(room - kExtra, 0xFFFF - kExtra) : 0);
  char* buffer = k > 0 ? static_cast<char*>(kernel::nearHeapAllocate(heap, k + kExtra)) : nullptr;
  if (buffer == nullptr) {
    dos::dosClose(handle);
    return kFileError;
  }
  char* chunkStart = buffer + kTextChunkLead;
  const bool utf8 = fileIsUtf8(handle, size, partial, chunkStart, k);
  std::uint32_t p = 0;
  bool skipping = false;
  while (p < size) {
    std::uint16_t want = k;
    bool last = false;
    // A remainder of exactly one buffer is the last chunk too, so its
    // unfinished line is not lost.
    if (size - p <= k) {
      want = static_cast<std::uint16_t>(size - p);
      last = true;
    }
    std::uint16_t got = 0;
    if (dos::dosSeekStart(handle, p) != 0 || dos::dosRead(handle, chunkStart, want, &got) != 0) {
      partial = true;
      break;
    }
    if (got < want) last = true;  // the file shrank under us
    const TextChunk chunk = convertTextChunk(buffer, got, last, width, &skipping, utf8);
    if (chunk.bytes > 0 &&
        kernel::kdbAppendLines(chunk.lines, buffer, chunk.bytes) != KdbResult::ok) {
      partial = true;
      break;
    }
    if (chunk.consumed == 0) break;
    p += chunk.consumed;
    // A last chunk whose lines outgrew the room goes on from where it ended.
    if (last && chunk.consumed == got) {
      if (got < want) partial = partial || p < size;
      break;
    }
  }
  dos::dosClose(handle);
  kernel::nearHeapFree(heap, buffer);
  return static_cast<int>(appendClosingBox(partial));
}

}  // namespace

TextChunk convertTextChunk(char* buffer, std::uint16_t length, bool last, int width, bool* skipping,
                           bool utf8) {
  auto* out = reinterpret_cast<std::uint8_t*>(buffer);
  const std::uint8_t* in = out + kTextChunkLead;
  const char* text = buffer + kTextChunkLead;
  std::uint16_t n = length;
  if (last && n > 0 && in[n - 1] == kEndOfFileMark) --n;
  width = std::clamp(width, 1, kMaxLineChars);
  TextChunk result;
  std::uint16_t w = 0;          // where the next kept byte goes
  std::uint16_t lineStart = 0;  // the current line's first kept byte
  std::uint16_t lineLength = 0;
  bool cut = false;  // the current line is past its limit
  std::uint16_t lines = 0;
  std::uint16_t endIn = 0;   // input bytes up to the last line end
  std::uint16_t endOut = 0;  // kept bytes up to it
  bool sawEnd = false;
  bool full = false;  // the next line might overtake the input: the chunk ends
  // One character of the current line; past 132 the line keeps what the
  // window shows.
  const auto keep = [&](std::uint8_t b) {
    if (cut) return;
    if (lineLength == kMaxLineChars) {
      w = static_cast<std::uint16_t>(lineStart + width);
      cut = true;
      return;
    }
    out[w++] = b;
    ++lineLength;
  };
  std::uint16_t r = 0;
  while (r < n) {
    std::uint8_t b = in[r];
    const bool crlf = b == '\r' && r + 1 < n && in[r + 1] == '\n';
    if (b == '\n' || crlf) {
      r = static_cast<std::uint16_t>(r + (crlf ? 2 : 1));
      if (*skipping) {
        *skipping = false;  // the kept part of that line went out already
      } else {
        out[w++] = 0;
        ++lines;
      }
      lineStart = w;
      lineLength = 0;
      cut = false;
      endIn = r;
      endOut = w;
      sawEnd = true;
      // A whole stored line must fit between the output and the input.
      if (w > r) {
        full = true;
        break;
      }
      continue;
    }
    int used = 1;
    if (utf8 && b >= 0x80) {
      char32_t code = 0;
      used = ui::hostDecodeUtf8(text + r, n - r, code);
      if (used > 1) {
        b = ui::hostCp437Nearest(code);
      } else {
        used = 1;
      }
    }
    r = static_cast<std::uint16_t>(r + used);
    if (*skipping) continue;
    if (b == '\t') {
      do {
        keep(' ');
      } while (!cut && lineLength % 8 != 0);
      continue;
    }
    if (b <= kLastCode || b == kEscapeCode) b = ' ';
    keep(b);
  }
  if (last && !full) {
    if (w > endOut) {
      out[w++] = 0;
      ++lines;
    }
    *skipping = false;
    result.lines = lines;
    result.consumed = length;
    result.bytes = w;
    return result;
  }
  if (sawEnd) {
    result.lines = lines;
    result.consumed = endIn;
    result.bytes = endOut;
    return result;
  }
  // No line end in the whole buffer: the line is longer than any page line
  // can be. What the window shows of it goes out now, its rest is dropped as
  // it comes, so loading always advances.
  result.consumed = length;
  if (!*skipping) {
    w = std::min<std::uint16_t>(w, static_cast<std::uint16_t>(width));
    out[w++] = 0;
    result.lines = 1;
    result.bytes = w;
    *skipping = true;
  }
  return result;
}

bool textIsUtf8(const char* data, std::uint16_t length, bool cut) {
  std::uint16_t at = 0;
  while (at < length) {
    char32_t code = 0;
    const int used = ui::hostDecodeUtf8(data + at, length - at, code);
    if (used == 0) {
      // A character the cut went through: what there is of it must begin
      // one.
      return cut && length - at < ui::kUtf8Longest &&
             (static_cast<std::uint8_t>(data[at]) & 0xC0) == 0xC0;
    }
    at = static_cast<std::uint16_t>(at + used);
  }
  return true;
}

std::int16_t showTextFile() {
  const kernel::DatabaseInfo& database = context::session().currentDatabase;
  char path[kPathSize];
  ui::strCopyMax(path, database.path != nullptr ? database.path : "", kPathSize - 1);
  if (buildHead(path) != 0) {
    ui::beep();
    return cmdBacktrack;
  }
  context::computeLayout();
  const int loaded = loadFile(path, context::pageWindow().textWidth);
  if (loaded != 0) {
    // A file replaced since the list was made (by a FIFO, a device or a
    // directory, say) opens no more: said with the beep.
    if (loaded == kFileError) {
      navigation::showFileMessage(navigation::kNotAText, path);
    } else {
      ui::beep();
    }
    return cmdBacktrack;
  }
  return context::showPage(cmdTextFile);
}

std::int16_t showTextFileAgain() {
  kernel::PageInfo info;
  // Only the built page is shown again; after anything replaced it, the
  // file is loaded anew.
  if (kernel::kdbGetPageInfo(&info) != KdbResult::ok || info.pageNumber != cmdTextFile) {
    return showTextFile();
  }
  return context::showPage(cmdTextFile);
}

}  // namespace mirvo::output
