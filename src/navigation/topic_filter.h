// The live topic filter of Topic Search: as the user types in the "Search
// All Databases" box, the list under the field shows the index topics of
// every database on the file list whose names start with the text, then
// those that only contain it (letters A-Z in either case), best first, and
// Up/Down (PgUp/PgDn) choose one that Enter (or a click) opens. An empty
// list leaves the box as it always was: Enter looks the text up as before.
//
// Best first: a topic whose whole name is the text, then those that start
// with it, then those that contain it; within each, the current database's
// topics before the others, which follow in file-list order, each
// database's in its index's order.
//
// The topics are gathered once (gatherTopics): the current database's index
// is read where it stands, every other database's by opening it in the
// kernel on its own for a moment; then the database that was open is open
// again. A database that cannot be opened, has no index or needs more memory
// than the page buffer holds gives no topics. The store holds at most
// kTopicCapacity topics of kTopicTextBytes bytes of names; what does not fit
// is left out of the list (Enter still looks the text up everywhere).
//
// The store and the filter's answer live in this module's one record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mirvo::navigation {

inline constexpr int kTopicCapacity = 16384;
inline constexpr std::size_t kTopicTextBytes = 512 * 1024;
inline constexpr int kTopicListRows = 8;  // the list's rows in the box (fewer on a short screen)

// The store.
void topicsClear();
// Adds a topic of file-list entry `database`, index link `link`; false when
// the store is full.
bool topicsAdd(const char* name, int database, std::int16_t link);
int topicsCount();
const char* topicName(int topic);
int topicDatabase(int topic);
std::int16_t topicLink(int topic);

// Reads the index topics of every database of the file list (building the
// list first) that the store does not hold yet; databases it holds stay as
// they are while the file list keeps them at the same place.
void gatherTopics();

// The topics for `text`, best first, with the database `current` (a
// file-list index, -1 for none) before the others: how many there are.
int topicsMatch(const char* text, int current);
// The n-th of those (0 first).
int topicMatch(int n);

// The Topic Search box with its list over the gathered topics, with
// `current` the current database: as lookup.h's askForText (false when
// cancelled or empty), and *topic the topic chosen, -1 when the list was
// empty.
bool askForTopic(const char* title, const char* prompt, char* field, int current, int* topic);

// Forgets every topic (a new run in tests, a new search path).
void topicFilterReset();

}  // namespace mirvo::navigation
