// The configuration file engine: how it finds sections and keys, how it
// edits the text, and how it writes the file back (whole, or not at all).
#include "config/ini.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_fixture.h"
#include "kernel/near_heap.h"
#include "platform/emudos/emudos_kernel.h"

namespace mirvo::config::test {
namespace {

// One file text, one lookup and the answer wanted. The loop gives each row a machine of its own,
// so rows do not depend on their order. A null expected stands for "nothing found", which is not
// the same as "", a key that is there with an empty value.
struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  const char* expected;  // null: absent
};

// The rows come down to a few rules. Section and key names match whole and in any case, but blanks
// inside the brackets count as part of the name. A key starts in column one. Blanks around the =
// are skipped while those at the end of the value stay, so "k   =   a b  " reads as "a b  ".
TEST(IniRead, FindsSectionsAndKeysAsTheFileSyntaxSays) {
  // The first match wins, for sections as well as keys. With "[A]\r\n[a]\r\nk=1" the lookup
  // settles on the first header, whose section ends at once at the second, and k is absent
  // although a later section of the same name has it.
  const ReadCase cases[] = {
      {"case of names", "[viewer global]\r\nVIDZOOMDISABLE = 1\r\n", "Viewer Global",
       "vidZoomDisable", "1"},
      {"blanks inside the brackets", "[ Viewer Global ]\r\nvidZoomDisable=1\r\n", "Viewer Global",
       "vidZoomDisable", nullptr},
      {"text after the header", "[A] old settings\r\nk=v\r\n", "A", "k", "v"},
      {"LF line ends", "[A]\n;c\nk=v\nj=w\n", "A", "j", "w"},
      {"semicolon comment", "[A]\r\n;k=1\r\nk=2\r\n", "A", "k", "2"},
      {"rem comment", "[A]\r\nREM k=1\r\nk=2\r\n", "A", "k", "2"},
      {"Remark is a comment", "[A]\r\nRemark=1\r\n", "A", "Remark", nullptr},
      {"blanks around =", "[A]\r\nk   =   a b  \r\n", "A", "k", "a b  "},
      {"empty value", "[A]\r\nk=\r\n", "A", "k", ""},
      {"first of two", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "1"},
      {"key of another section", "[A]\r\nx=1\r\n[B]\r\nk=2\r\n", "A", "k", nullptr},
      {"key of the next section", "[B]\r\nk=2\r\n[A]\r\nk=1\r\n", "A", "k", "1"},
      {"key not in column one", "[A]\r\n k=1\r\n", "A", "k", nullptr},
      {"longer key", "[A]\r\nkey2=1\r\n", "A", "key", nullptr},
      {"no = after the key", "[A]\r\nk 1\r\n", "A", "k", nullptr},
      {"key before any header", "k=1\r\n[A]\r\n", "A", "k", nullptr},
      {"first header of two", "[A]\r\n[a]\r\nk=1\r\n", "A", "k", nullptr},
      {"a longer name is another section", "[AB]\r\nk=1\r\n[A]\r\nk=2\r\n", "A", "k", "2"},
      {"a title that starts with the name", "[Tour of Mirvo]\r\nk=1\r\n[Tour]\r\nk=2\r\n", "Tour",
       "k", "2"},
      {"a shorter name is another section", "[A]\r\nk=1\r\n[AB]\r\nk=2\r\n", "AB", "k", "2"},
      {"unknown lines skipped", "[A]\r\n\r\ngarbage\r\nk=1\r\n", "A", "k", "1"},
      {"last line without line end", "[A]\r\nk=tail", "A", "k", "tail"},
      {"Ctrl-Z as last byte", "[A]\r\nk=z\x1a", "A", "k", "z"},
      {"Ctrl-Z elsewhere is text", "[A]\r\nk=\x1az\r\n", "A", "k", "\x1az"},
      {"header at the very end", "[A]", "A", "k", nullptr},
  };
  for (const ReadCase& c : cases) {
    ConfigMachine machine;
    machine.writeConfig(c.file);
    // A failed ASSERT leaves the whole test, so the rows after it are not run; the EXPECT checks
    // below let the loop go on.
    ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok) << c.name;
    // The marker tells a lookup that wrote nothing from one that wrote an empty string. The limit
    // of 63 below leaves the last byte for the terminating zero.
    char value[64] = "untouched";
    const std::uint16_t length = iniGetString(c.section, c.key, nullptr, value, 63);
    if (c.expected == nullptr) {
      // Length 0 alone proves little, since the "empty value" row returns 0 too. Only the
      // untouched buffer shows that the key was absent.
      EXPECT_EQ(length, 0) << c.name;
      EXPECT_STREQ(value, "untouched") << c.name;
    } else {
      EXPECT_STREQ(value, c.expected) << c.name;
      // The length counts characters without the terminating zero: 5 for "a b  ".
      EXPECT_EQ(length, std::string(c.expected).size()) << c.name;
    }
    EXPECT_EQ(iniClose(), IniResult::ok) << c.name;
    // Reading must not cause a rewrite. The rows with a last Ctrl-Z would show one, because a
    // rewrite drops that byte.
    EXPECT_EQ(machine.readConfig(), c.file) << c.name << ": reading changed the file";
  }
}

// One session tries the limit, the fallback and the number rules in turn. After the close the same
// lookups must still answer, but from the fallback alone.
TEST(IniRead, FallbacksLimitsAndNumbers) {
  ConfigMachine machine;
  machine.writeConfig("[A]\r\nlong=abcdef\r\nn=0x1F\r\nblank=\r\nword=abc\r\nbig=123456789\r\n");
  ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok);
  char value[16];
  // The last argument is the number of characters wanted, not the buffer size: 3 of "abcdef" gives
  // "abc" plus a zero, four bytes in all.
  EXPECT_EQ(iniGetString("A", "long", nullptr, value, 3), 3);
  EXPECT_STREQ(value, "abc");
  // The fallback is cut by the same limit as a value from the file, so a long default cannot
  // overrun a short buffer.
  EXPECT_EQ(iniGetString("A", "none", "fallback", value, 4), 4);
  EXPECT_STREQ(value, "fall");
  // A missing section is treated like a missing key.
  EXPECT_EQ(iniGetString("B", "long", "x", value, 15), 1);
  EXPECT_STREQ(value, "x");
  // The 0x prefix selects hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(iniGetInt("A", "n", 7), 31);
  EXPECT_EQ(iniGetInt("A", "blank", 59), 59);  // empty counts as absent
  EXPECT_EQ(iniGetInt("A", "word", 59), 0);    // not a digit reads as 0
  EXPECT_EQ(iniGetInt("A", "none", 59), 59);
  // "123456789" is first cut to "1234567"; 1234567 - 18 * 65536 leaves 54919.
  EXPECT_EQ(iniGetInt("A", "big", 1), 1234567 % 65536);  // seven characters, 16 bits
  EXPECT_EQ(iniClose(), IniResult::ok);
  // A closed engine answers with the fallbacks.
  EXPECT_EQ(iniGetString("A", "long", "closed", value, 15), 6);
  EXPECT_STREQ(value, "closed");
  EXPECT_EQ(iniSetString("A", "k", "v"), IniResult::fileError);
  // A second close is an error, so it cannot be mistaken for a successful save.
  EXPECT_EQ(iniClose(), IniResult::fileError);
}

// One call on the open file. For remove the value is not used, and the rows pass null.
struct Edit {
  enum Kind { set, remove } kind;
  const char* section;
  const char* key;
  const char* value;
};

// The edits run in order within one session, and after is compared with the whole file, byte for
// byte, once it is closed.
struct WriteCase {
  const char* name;
  std::string before;
  std::vector<Edit> edits;
  std::string after;
};

// Setting a key takes out its old line and puts the new one below the header and the comments
// directly after it. In "a=1, b=2", setting b to 3 drops "b=2" and inserts "b=3" above "a=1". Line
// ends of lines not written stay as they were.
TEST(IniWrite, EditsKeepEveryOtherByte) {
  // A new section is preceded by one CR LF. It ends a last line left open, as after "x=1", and in
  // an empty file it stands as a blank first line.
  const WriteCase cases[] = {
      {"section appended after a last line without line end",
       "[A]\r\nx=1",
       {{Edit::set, "B", "k", "v"}},
       "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
      {"section appended to an empty file", "", {{Edit::set, "A", "k", "v"}}, "\r\n[A]\r\nk=v\r\n"},
      {"written key moves to the top",
       "[A]\r\na=1\r\nb=2\r\n",
       {{Edit::set, "A", "b", "3"}},
       "[A]\r\nb=3\r\na=1\r\n"},
      {"reverse order of writing",
       "[A]\r\n",
       {{Edit::set, "A", "one", "1"}, {Edit::set, "A", "two", "2"}},
       "[A]\r\ntwo=2\r\none=1\r\n"},
      {"comment after the header stays above",
       "[A]\r\n; mine\r\nrem also mine\r\na=1\r\n",
       {{Edit::set, "A", "b", "2"}},
       "[A]\r\n; mine\r\nrem also mine\r\nb=2\r\na=1\r\n"},
      {"old line of any case replaced",
       "[a]\r\nKEY = 1\r\n",
       {{Edit::set, "A", "key", "2"}},
       "[a]\r\nkey=2\r\n"},
      {"other sections and comments kept",
       "; top\r\n[A]\r\nx=1\r\n[B]\r\n;b\r\ny=2\r\nz=3\r\n[C]\r\n",
       {{Edit::set, "B", "z", "4"}},
       "; top\r\n[A]\r\nx=1\r\n[B]\r\n;b\r\nz=4\r\ny=2\r\n[C]\r\n"},
      {"LF lines kept, new ones CR LF",
       "[A]\nx=1\n",
       {{Edit::set, "A", "y", "2"}},
       "[A]\ny=2\r\nx=1\n"},
      {"header without line end gets one", "[A]", {{Edit::set, "A", "k", "v"}}, "[A]\r\nk=v\r\n"},
      {"comment without line end gets one",
       "[A]\r\n;c",
       {{Edit::set, "A", "k", "v"}},
       "[A]\r\n;c\r\nk=v\r\n"},
      {"last key without line end replaced",
       "[A]\r\nk=1",
       {{Edit::set, "A", "k", "2"}},
       "[A]\r\nk=2\r\n"},
      {"value cut at its line end",
       "[A]\r\n",
       {{Edit::set, "A", "k", "a\r\n[Viewer Global]\r\nx=1"}},
       "[A]\r\nk=a\r\n"},
      {"Ctrl-Z dropped on rewrite",
       "[A]\r\nk=1\r\n\x1a",
       {{Edit::set, "A", "k", "2"}},
       "[A]\r\nk=2\r\n"},
      {"key removed",
       "[A]\r\nk=1\r\nj=2\r\n",
       {{Edit::remove, "A", "K", nullptr}},
       "[A]\r\nj=2\r\n"},
      {"removing an absent key changes nothing",
       "[A]\r\nk=1\r\n\x1a",
       {{Edit::remove, "A", "j", nullptr}, {Edit::remove, "B", "k", nullptr}},
       "[A]\r\nk=1\r\n\x1a"},
  };
  for (const WriteCase& c : cases) {
    ConfigMachine machine;
    machine.writeConfig(c.before);
    ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok) << c.name;
    // Later edits work on the text the earlier ones left: "one" goes under the header, then "two"
    // goes above it.
    for (const Edit& edit : c.edits) {
      if (edit.kind == Edit::set) {
        EXPECT_EQ(iniSetString(edit.section, edit.key, edit.value), IniResult::ok) << c.name;
      } else {
        iniDeleteKey(edit.section, edit.key);
      }
    }
    EXPECT_EQ(iniClose(), IniResult::ok) << c.name;
    // In the last row nothing was removed, so even the Ctrl-Z survives; an edit that changes the
    // text loses it.
    EXPECT_EQ(machine.readConfig(), c.after) << c.name;
    // A temporary file left behind by the rewrite would show up in this list.
    EXPECT_EQ(machine.names(), std::vector<std::string>{"MIRVO.INI"}) << c.name;
  }
}

// Values are read back before the close, so lookups must see the edited text in memory and not the
// file on disk, which is still empty.
TEST(IniWrite, WrittenValuesReadBack) {
  ConfigMachine machine;
  machine.writeConfig("");
  ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok);
  EXPECT_EQ(iniSetString("Some Title", "bkmk3", "12,0,Page name "), IniResult::ok);
  // The largest 16-bit value must come back as 65535, not as a negative number.
  EXPECT_EQ(iniSetInt("Some Title", "n", 65535), IniResult::ok);
  char value[64];
  iniGetString("SOME TITLE", "BKMK3", nullptr, value, 63);
  EXPECT_STREQ(value, "12,0,Page name ");
  EXPECT_EQ(iniGetInt("some title", "n", 0), 65535);
  // Names that would break the line structure are refused.
  EXPECT_EQ(iniSetString("A\r\n[Viewer Global]", "k", "v"), IniResult::noRoom);
  EXPECT_EQ(iniSetString("A", "k\n", "v"), IniResult::noRoom);
  // None of these could be found again under its own name: "" is no name, ";k" and "Remark" would
  // read as comments, the bracketed one as a header, and "a=b" as key a.
  for (const char* key : {"", ";k", "[Viewer Global]", "Remark", "a=b"}) {
    EXPECT_EQ(iniSetString("A", key, "v"), IniResult::noRoom) << key;
  }
  // Two letters of "rem" do not make a comment, so this key is allowed.
  EXPECT_EQ(iniSetString("A", "re", "v"), IniResult::ok);
  EXPECT_EQ(iniClose(), IniResult::ok);
}

TEST(IniWrite, GrowsByAtMostAThousandBytesAndARefusedEditChangesNothing) {
  ConfigMachine machine;
  const std::string before = "[A]\r\nk=old\r\n";
  machine.writeConfig(before);
  ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok);
  // The room is fixed when the file is opened: the text is 12 bytes, and edits share what is added
  // to it.
  EXPECT_EQ(iniFile().capacity, before.size() + kIniGrowth);
  // "j=" + value + CR LF: 996 characters of value fill the room exactly.
  EXPECT_EQ(iniSetString("A", "j", std::string(996, 'x').c_str()), IniResult::ok);
  EXPECT_EQ(iniFile().length, iniFile().capacity);
  // The text is now exactly full, which is allowed; the next line, however short, is refused.
  EXPECT_EQ(iniSetString("A", "m", "1"), IniResult::noRoom);
  // An empty value does not help, since the new header needs room as well.
  EXPECT_EQ(iniSetString("B", "m", ""), IniResult::noRoom);
  // Replacing a key with a longer value that does not fit keeps the old one.
  EXPECT_EQ(iniSetString("A", "k", "longer"), IniResult::noRoom);
  char value[8];
  iniGetString("A", "k", nullptr, value, 7);
  EXPECT_STREQ(value, "old");
  // A shorter value fits where the old one stood.
  EXPECT_EQ(iniSetString("A", "k", "ne"), IniResult::ok);
  EXPECT_EQ(iniClose(), IniResult::ok);
  // Writing k again moved it above j, and the refused m and [B] left no trace.
  EXPECT_EQ(machine.readConfig(), "[A]\r\nk=ne\r\nj=" + std::string(996, 'x') + "\r\n");
}

TEST(IniOpen, FailsCleanlyOnFilesItCannotUse) {
  ConfigMachine machine;
  const std::string path = machine.configFile();
  EXPECT_EQ(iniExists(path.c_str()), 0);
  EXPECT_EQ(iniOpen(path.c_str()), IniResult::fileError);  // missing
  EXPECT_FALSE(iniIsOpen());

  // Too large for the heap (20000 bytes with the growth room): unreadable,
  // and not an internal error.
  static int reports = 0;
  // The counter is static so that the lambda can use it without a capture. It keeps its value when
  // the test is repeated in one process, hence the reset.
  reports = 0;
  const auto previous = kernel::setInternalErrorReporter([](const char*) { ++reports; });
  machine.writeConfig(std::string(19500, ';'));
  // The file is there and still cannot be loaded, so existing does not promise that iniOpen will
  // succeed.
  EXPECT_EQ(iniExists(path.c_str()), 1);
  EXPECT_EQ(iniOpen(path.c_str()), IniResult::tooLarge);
  EXPECT_FALSE(iniIsOpen());
  EXPECT_EQ(reports, 0);
  kernel::setInternalErrorReporter(previous);

  // A file that cannot be opened for writing fails like a missing one (the
  // first open is the lock file's).
  machine.writeConfig("[A]\r\n");
  platform::emudosAddFault(machine.pc(), {.function = 0x3D, .after = 1});
  EXPECT_EQ(iniOpen(path.c_str()), IniResult::fileError);
  // The lock file was already open when the second open failed, so its handle has to be given back
  // too.
  EXPECT_EQ(platform::emudosOpenHandles(machine.pc()), 0);

  // A read error closes the file and frees the text.
  const std::size_t freeBefore = kernel::nearHeapLargestFree(kernel::nearHeap());
  // (The first read is the lock file's.)
  platform::emudosAddFault(machine.pc(), {.function = 0x3F, .after = 1});
  EXPECT_EQ(iniOpen(path.c_str()), IniResult::fileError);
  EXPECT_EQ(platform::emudosOpenHandles(machine.pc()), 0);
  // Text still allocated in that block would make it smaller than before.
  EXPECT_EQ(kernel::nearHeapLargestFree(kernel::nearHeap()), freeBefore);

  // Only one file at a time.
  ASSERT_EQ(iniOpen(path.c_str()), IniResult::ok);
  EXPECT_EQ(iniOpen(path.c_str()), IniResult::fileError);
  // The refused second open must leave the first session usable.
  EXPECT_EQ(iniClose(), IniResult::ok);
  EXPECT_EQ(platform::emudosOpenHandles(machine.pc()), 0);
}

// Each pass breaks one step of the rewrite on a machine of its own. Whichever step fails, the old
// text must still be under its name.
TEST(IniClose, AFailedWriteLeavesTheOldFileWhole) {
  // The calls of a rewrite: create the temporary file (5Ah), write it (40h),
  // rename it over the old one (56h).
  for (const std::uint8_t function : {0x5A, 0x40, 0x56}) {
    ConfigMachine machine;
    const std::string before = "; mine\r\n[A]\r\nk=1\r\n";
    machine.writeConfig(before);
    ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok);
    // Without a change there would be nothing to rewrite, and the fault would not be met.
    EXPECT_EQ(iniSetString("A", "k", "2"), IniResult::ok);
    platform::emudosAddFault(machine.pc(), {.function = function, .after = 0});
    EXPECT_EQ(iniClose(), IniResult::fileError) << std::hex << int{function};
    // The session ends even when the save fails: the edit is gone, and calling iniClose again
    // cannot retry it.
    EXPECT_FALSE(iniIsOpen());
    EXPECT_EQ(machine.readConfig(), before) << std::hex << int{function};
    EXPECT_EQ(machine.names(), std::vector<std::string>{"MIRVO.INI"}) << std::hex << int{function};
    EXPECT_EQ(platform::emudosOpenHandles(machine.pc()), 0);
  }
}

TEST(IniClose, ReplacesTheFileFoundWithoutRegardToCase) {
  ConfigMachine machine;
  machine.writeFile(machine.directory() + "/mirvo.ini", "[A]\r\nk=1\r\n");
  ASSERT_EQ(iniExists(machine.configFile().c_str()), 1);
  ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok);
  EXPECT_EQ(iniSetString("A", "k", "2"), IniResult::ok);
  EXPECT_EQ(iniClose(), IniResult::ok);
  // The file keeps the spelling it was found with. A rename to the spelling asked for could leave
  // two files on a host that tells case apart.
  EXPECT_EQ(machine.names(), std::vector<std::string>{"mirvo.ini"});
  EXPECT_EQ(machine.readFile(machine.directory() + "/mirvo.ini"), "[A]\r\nk=2\r\n");
}

}  // namespace
}  // namespace mirvo::config::test
