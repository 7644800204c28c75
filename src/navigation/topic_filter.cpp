// The live topic filter: the store of gathered topics, the ranking, and the
// list the Topic Search box shows under its field.
#include "navigation/topic_filter.h"

#include <algorithm>
#include <cstring>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "kernel/kdb.h"
#include "navigation/file_list.h"
#include "navigation/lookup.h"
#include "ui/color_scheme.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/ui_settings.h"
#include "vocabulary/commands.h"
#include "vocabulary/keys.h"

namespace mirvo::navigation {

namespace {

using kernel::KdbResult;

constexpr int kNameSize = 64;           // an index link's text and its NUL
constexpr int kClasses = 3;             // the whole name, its start, anywhere in it
constexpr int kBuckets = 2 * kClasses;  // each class for the current database, then the rest
constexpr std::uint8_t kNoMatch = kBuckets;
constexpr int kLabelMaximum = 12;      // the database's name beside a topic of another one
constexpr int kBoxRowsBesideList = 7;  // the Topic Search box's rows besides its list

struct TopicEntry {
  std::uint32_t offset = 0;  // of the name in `names` and `folded`
  std::uint8_t length = 0;
  std::uint8_t database = 0;  // file-list index
  std::int16_t link = 0;      // in that database's index page
};

// The list as the box shows it.
struct ListView {
  int rows = 0;      // shown at a time
  int current = -1;  // the current database's file-list index
  int count = 0;     // topics that match the field
  int selected = 0;  // among them
  int top = 0;       // the first one shown
};

struct TopicFilterState {
  char names[kTopicTextBytes] = {};
  char folded[kTopicTextBytes] = {};  // the same names with A-Z as a-z
  TopicEntry topics[kTopicCapacity] = {};
  int count = 0;
  std::uint32_t used = 0;
  bool full = false;
  // The databases gathered, by file-list index, and the path each had then.
  bool gathered[kFileListCapacity] = {};
  char gatheredPath[kFileListCapacity][config::kPathFieldSize] = {};
  // The filter's last answer: the matching topics, best first.
  std::uint8_t bucket[kTopicCapacity] = {};
  std::uint16_t matches[kTopicCapacity] = {};
  int matchCount = 0;
  ListView view;
};

TopicFilterState state;

char foldedOf(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The path of the database the kernel has open ("" when none).
void kernelPath(char* path) {
  path[0] = '\0';
  kernel::DatabaseInfo open;
  if (kernel::kdbGetDatabaseInfo(&open) == KdbResult::ok && open.path != nullptr) {
    ui::strCopyMax(path, open.path, config::kPathFieldSize - 1);
  }
}

// The index topics of the database the kernel has open, as entry `database`.
void gatherIndex(int database) {
  std::int16_t index = pgIndex;
  if (kernel::kdbRedirect(pgIndex, &index) != KdbResult::ok || index < 0) return;
  if (kernel::kdbLoadPage(static_cast<std::uint16_t>(index)) != KdbResult::ok) return;
  kernel::PageInfo page;
  if (kernel::kdbGetPageInfo(&page) != KdbResult::ok) return;
  for (int k = 0; k < page.linkCount; ++k) {
    char text[kNameSize];
    if (kernel::kdbGetLinkText(static_cast<std::int16_t>(k), text) != KdbResult::ok) continue;
    if (text[0] != '\0' && !topicsAdd(text, database, static_cast<std::int16_t>(k))) return;
  }
}

// True when the store was gathered from a file list that is no longer the
// one there is (cleared and built anew since).
bool listChanged() {
  for (int i = 0; i < kFileListCapacity; ++i) {
    if (!state.gathered[i]) continue;
    const char* path = fileEntryPath(i);
    if (path == nullptr || std::strcmp(path, state.gatheredPath[i]) != 0) return true;
  }
  return false;
}

void moveSelection(int by) {
  ListView& v = state.view;
  if (v.count == 0) return;
  v.selected = std::clamp(v.selected + by, 0, v.count - 1);
  if (v.selected < v.top) v.top = v.selected;
  if (v.selected >= v.top + v.rows) v.top = v.selected - v.rows + 1;
}

// One row of the list: the topic's name and, for another database, that
// database's name at the right.
void drawRow(int row, int left, int width, int n, std::uint8_t attribute) {
  char line[kNameSize + kLabelMaximum + 4];
  std::memset(line, ' ', static_cast<std::size_t>(width));
  line[width] = '\0';
  if (n < state.view.count) {
    const int topic = state.matches[n];
    const TopicEntry& t = state.topics[topic];
    int room = width - 2;
    if (t.database != state.view.current) {
      const char* name = fileEntryName(t.database);
      char label[kLabelMaximum + 1];
      ui::strCopyMax(label, name != nullptr ? name : "", kLabelMaximum);
      const int length = static_cast<int>(std::strlen(label));
      std::memcpy(line + width - 1 - length, label, static_cast<std::size_t>(length));
      room = width - length - 3;
    }
    const int shown = std::min<int>(t.length, std::max(room, 0));
    std::memcpy(line + 1, state.names + t.offset, static_cast<std::size_t>(shown));
  }
  ui::vidPutString(line, row, left, attribute);
}

void drawList() {
  if (state.view.rows == 0) return;
  const ui::Rect box = ui::dlgBox();
  const int left = box.left + 1;
  const int width = std::min(box.right - box.left - 1, kNameSize + kLabelMaximum);
  const ListView& v = state.view;
  // The heading: how many topics match, at the right of row 3.
  char heading[kNameSize];
  std::memset(heading, ' ', static_cast<std::size_t>(width));
  heading[width] = '\0';
  if (v.count > 0) {
    char count[24];
    (void)ui::numToDec(count, static_cast<std::uint16_t>(v.count));
    ui::strAppend(count, v.count == 1 ? " topic" : " topics");
    const int length = static_cast<int>(std::strlen(count));
    std::memcpy(heading + width - 1 - length, count, static_cast<std::size_t>(length));
  }
  ui::vidPutString(heading, box.top + kTextListTop - 1, left, ui::uiColor(ui::kColorDialog));
  for (int i = 0; i < v.rows; ++i) {
    const int n = v.top + i;
    const bool chosen = n == v.selected && n < v.count;
    drawRow(box.top + kTextListTop + i, left, width, n,
            ui::uiColor(chosen ? ui::kColorSelected : ui::kColorDialog));
  }
}

void fieldChanged(const char* text, void*) {
  state.view.count = topicsMatch(text, state.view.current);
  state.view.selected = 0;
  state.view.top = 0;
  drawList();
}

int fieldKey(int code, void*) {
  if (code >= kTextListRowCode && code < kTextListRowCode + state.view.rows) {
    const int n = state.view.top + code - kTextListRowCode;
    if (n >= state.view.count) return ui::kEditTaken;
    state.view.selected = n;
    drawList();
    return ui::kEditEnter;
  }
  switch (code) {
    case kKeyDown:
      moveSelection(1);
      break;
    case kKeyUp:
      moveSelection(-1);
      break;
    case kKeyPgDn:
      moveSelection(state.view.rows);
      break;
    case kKeyPgUp:
      moveSelection(-state.view.rows);
      break;
    default:
      return ui::kEditOwn;
  }
  drawList();
  return ui::kEditTaken;
}

}  // namespace

void topicsClear() {
  const ListView view = state.view;
  state.count = 0;
  state.used = 0;
  state.full = false;
  state.matchCount = 0;
  std::fill(std::begin(state.gathered), std::end(state.gathered), false);
  state.view = view;
}

bool topicsAdd(const char* name, int database, std::int16_t link) {
  const std::size_t length = std::min<std::size_t>(std::strlen(name), kNameSize - 1);
  if (state.count >= kTopicCapacity || state.used + length + 1 > kTopicTextBytes || database < 0 ||
      database >= kFileListCapacity) {
    state.full = true;
    return false;
  }
  TopicEntry& t = state.topics[state.count++];
  t = TopicEntry{state.used, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(database),
                 link};
  for (std::size_t i = 0; i < length; ++i) {
    state.names[state.used + i] = name[i];
    state.folded[state.used + i] = foldedOf(name[i]);
  }
  state.names[state.used + length] = '\0';
  state.folded[state.used + length] = '\0';
  state.used += static_cast<std::uint32_t>(length + 1);
  return true;
}

int topicsCount() {
  return state.count;
}
const char* topicName(int topic) {
  return topic >= 0 && topic < state.count ? state.names + state.topics[topic].offset : nullptr;
}
int topicDatabase(int topic) {
  return topic >= 0 && topic < state.count ? state.topics[topic].database : -1;
}
std::int16_t topicLink(int topic) {
  return topic >= 0 && topic < state.count ? state.topics[topic].link : std::int16_t{-1};
}

void gatherTopics() {
  buildFileList(true);
  (void)currentDatabaseId();  // the current database is on the list too
  if (listChanged()) topicsClear();
  const config::ViewerSettings& settings = context::session().settings;
  char open[config::kPathFieldSize];
  kernelPath(open);
  bool moved = false;  // another database than `open` was opened
  for (int i = 0; i < fileEntryCount() && i < kFileListCapacity && !state.full; ++i) {
    if (state.gathered[i]) continue;
    state.gathered[i] = true;
    ui::strCopyMax(state.gatheredPath[i], fileEntryPath(i), config::kPathFieldSize - 1);
    if (fileEntryKind(i) != kKindDatabase || fileEntryMemory(i) > settings.bufferSize) continue;
    if (std::strcmp(fileEntryPath(i), open) != 0) {
      moved = true;
      (void)kernel::kdbClose();
      if (kernel::kdbOpen(fileEntryPath(i), settings.pageBuffer, settings.bufferSize) !=
          KdbResult::ok) {
        continue;
      }
    }
    gatherIndex(i);
  }
  if (!moved) return;
  (void)kernel::kdbClose();
  if (open[0] == '\0' ||
      kernel::kdbOpen(open, settings.pageBuffer, settings.bufferSize) != KdbResult::ok) {
    return;
  }
  // The title and path the session holds point into the page buffer, which
  // the other databases wrote over: take them from the database open again.
  kernel::DatabaseInfo& current = context::session().currentDatabase;
  if (current.version != kKindText) (void)kernel::kdbGetDatabaseInfo(&current);
}

int topicsMatch(const char* text, int current) {
  char wanted[kNameSize];
  std::size_t n = 0;
  for (; text[n] != '\0' && n < kNameSize - 1; ++n) wanted[n] = foldedOf(text[n]);
  wanted[n] = '\0';
  state.matchCount = 0;
  if (n == 0) return 0;
  // One sweep of memmem over all the folded names, which lie one after
  // another in store order: a hit belongs to the topic whose name holds it
  // (no name holds a NUL, so no hit runs into the next one), and the first
  // hit in a name is at its start if any is, so the rest of that name can
  // be skipped.
  std::fill(state.bucket, state.bucket + state.count, kNoMatch);
  int sizes[kBuckets + 1] = {};
  const char* const pool = state.folded;
  const char* const end = pool + state.used;
  int topic = 0;
  for (const char* at = pool; at < end && topic < state.count;) {
    const auto* hit =
        static_cast<const char*>(memmem(at, static_cast<std::size_t>(end - at), wanted, n));
    if (hit == nullptr) break;
    const auto offset = static_cast<std::uint32_t>(hit - pool);
    while (topic < state.count &&
           state.topics[topic].offset + state.topics[topic].length < offset + n) {
      ++topic;
    }
    if (topic >= state.count) break;
    const TopicEntry& t = state.topics[topic];
    const int cls = offset != t.offset ? 2 : t.length == n ? 0 : 1;
    const auto b = static_cast<std::uint8_t>(2 * cls + (t.database == current ? 0 : 1));
    state.bucket[topic] = b;
    ++sizes[b];
    at = pool + t.offset + t.length + 1;
    ++topic;
  }
  // Each bucket's first place in the answer, then the topics in store order.
  int start[kBuckets];
  int at = 0;
  for (int b = 0; b < kBuckets; ++b) {
    start[b] = at;
    at += sizes[b];
  }
  for (int i = 0; i < state.count; ++i) {
    const std::uint8_t b = state.bucket[i];
    if (b != kNoMatch) state.matches[start[b]++] = static_cast<std::uint16_t>(i);
  }
  state.matchCount = at;
  return at;
}

int topicMatch(int n) {
  return n >= 0 && n < state.matchCount ? state.matches[n] : -1;
}

bool askForTopic(const char* title, const char* prompt, char* field, int current, int* topic) {
  // A short screen shows fewer rows: the box (7 rows and the list's) and
  // its shadow stay on it; with no room at all, the box is as it was.
  const int rows = std::clamp(ui::vidRows() - kBoxRowsBesideList - 2, 0, kTopicListRows);
  state.view = ListView{rows, current, 0, 0, 0};
  const ui::EditWatch watch{fieldKey, fieldChanged, nullptr};
  const bool entered = askForText(title, prompt, field, rows, rows > 0 ? &watch : nullptr);
  *topic = state.view.count > 0 ? topicMatch(state.view.selected) : -1;
  return entered;
}

void topicFilterReset() {
  state.view = ListView{};
  topicsClear();
}

}  // namespace mirvo::navigation
