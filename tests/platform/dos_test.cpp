/*
 * Tests the DOS services by calling interrupt 21h as a program would: names and data are placed in
 * the machine's memory, registers are loaded, and the results are read back from registers, memory
 * and the host folder behind the DOS drive. The fixture's helpers build on one another, from a raw
 * call to one with a file name, and from there to opening and searching. Errors come back as the
 * carry flag with a code in AX, while the end of the program arrives as an exception.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "tests/platform/fixture.h"

namespace {

// File data and search records have segments of their own, away from the names at 2000:0000, so
// that one call's results do not overwrite another's input.
const pc::farptr buffer(0x3000, 0);
const pc::farptr dta(0x2800, 0);

int criticalcalls = 0;
uint8_t criticalanswer = 0;
// Stands in for a program's interrupt 24h handler. The answer goes back in AL: 0 ignores the
// error, 1 retries, 2 ends the program and 3 fails the call.
void criticalhandler(pc::regs& r) {
  ++criticalcalls;
  EXPECT_EQ(r.di, 2);  // drive not ready
  EXPECT_TRUE(pc::onprogramstack());
  r.al = criticalanswer;
}

}  // namespace

class dostest : public machinetest {
 protected:
  // Returns the registers as the call left them. Functions that want a number in DX instead of a
  // pointer get it through the offset of dsdx.
  pc::regs dos(uint8_t function, uint8_t al = 0, uint16_t bx = 0, uint16_t cx = 0,
               pc::farptr dsdx = {}) {
    pc::regs r;
    r.ah = function;
    r.al = al;
    r.bx = bx;
    r.cx = cx;
    r.ds = dsdx.seg;
    r.dx = dsdx.off;
    pc::intr(0x21, r);
    return r;
  }
  pc::regs named(uint8_t function, const std::string& name, uint8_t al = 0, uint16_t cx = 0) {
    return dos(function, al, 0, cx, place(name));
  }
  // The mode is 0 for reading and 1 for writing. A failure is recorded but does not stop the test,
  // and the value returned is then the error code.
  uint16_t open(const std::string& name, uint8_t mode = 0) {
    pc::regs r = named(0x3D, name, mode);
    EXPECT_FALSE(r.carry) << name << " error " << r.ax;
    return r.ax;
  }
  std::vector<std::string> find(const std::string& pattern, uint16_t attributes) {
    // The transfer address must be set before the search, because both find calls leave their
    // record there. The name is at offset 30 and takes 13 bytes: eight, a dot, three and the
    // ending zero. The first carry ends the loop, so no match gives an empty list.
    dos(0x1A, 0, 0, 0, dta);
    std::vector<std::string> names;
    for (pc::regs r = named(0x4E, pattern, 0, attributes); !r.carry; r = dos(0x4F))
      names.push_back(pc::peekstring(dta + 30, 13));
    return names;
  }
};

TEST_F(dostest, CreateWriteSeekAndReadBack) {
  pc::regs created = named(0x3C, "DATA.BIN");
  ASSERT_FALSE(created.carry);
  uint16_t handle = created.ax;
  pc::write(buffer, "0123456789", 10);
  EXPECT_EQ(dos(0x40, 0, handle, 10, buffer).ax, 10);
  pc::regs position = dos(0x42, 0, handle, 0, pc::farptr(0, 4));  // CX:DX = 4
  EXPECT_EQ(position.ax, 4);
  EXPECT_EQ(position.dx, 0);
  // Method 2 counts from the end, so an offset of zero returns the file's length and leaves the
  // position there.
  EXPECT_EQ(dos(0x42, 2, handle).ax, 10);  // from the end: the length
  dos(0x3E, 0, handle);
  EXPECT_TRUE(std::filesystem::exists(folder / "data.bin"));

  handle = open("data.bin");
  dos(0x42, 0, handle, 0, pc::farptr(0, 4));
  // Only six of the ten bytes lie past position 4, so asking for 100 gives a short read, which is
  // not an error.
  pc::regs got = dos(0x3F, 0, handle, 100, buffer);
  EXPECT_EQ(got.ax, 6);
  EXPECT_EQ(pc::peekstring(buffer, 6), "456789");
  EXPECT_EQ(dos(0x3F, 0, handle, 100, buffer).ax, 0);  // at the end
  dos(0x3E, 0, handle);
}

TEST_F(dostest, AFullDiskIsAShortWriteAndACommitGoesToTheDisk) {
  std::filesystem::create_symlink("/dev/full", folder / "full.dat");  // no room for any byte
  uint16_t handle = open("full.dat", 1);
  pc::write(buffer, "0123456789", 10);
  // DOS reports a full disk with carry clear and a count below the one asked for, so a program has
  // to compare AX with CX to notice it.
  pc::regs put = dos(0x40, 0, handle, 10, buffer);
  EXPECT_FALSE(put.carry);
  EXPECT_EQ(put.ax, 0);
  dos(0x3E, 0, handle);
  handle = named(0x3C, "DATA.BIN").ax;
  EXPECT_EQ(dos(0x40, 0, handle, 10, buffer).ax, 10);
  EXPECT_FALSE(dos(0x68, 0, handle).carry);
  dos(0x3E, 0, handle);
  // The same commit on the closed handle must fail, which shows that the success above depended on
  // the handle being open.
  pc::regs closed = dos(0x68, 0, handle);
  EXPECT_TRUE(closed.carry);
  EXPECT_EQ(closed.ax, pc::doserror::invalidhandle);
}

TEST_F(dostest, NamesMatchWhateverCaseTheHostUses) {
  makefile("Track.TRK", "abc");
  std::filesystem::create_directory(folder / "Cars");
  makefile("Cars/RED.car", "r");
  for (const char* name : {"track.trk", "TRACK.TRK", "c:\\TrAcK.tRk", "\\track.trk",
                           "cars\\red.car", "C:\\CARS\\RED.CAR", "cars/../track.trk", ".\\TRACK.TRK"}) {
    SCOPED_TRACE(name);
    pc::regs r = named(0x3D, name);
    EXPECT_FALSE(r.carry);
    if (!r.carry) dos(0x3E, 0, r.ax);
  }
  // Creating an existing file under another case reuses it.
  pc::regs r = named(0x3C, "TRACK.TRK");
  dos(0x3E, 0, r.ax);
  // Creating empties the three-byte file but keeps the host's spelling of its name, and no second
  // file appears beside it.
  EXPECT_EQ(std::filesystem::file_size(folder / "Track.TRK"), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "track.trk"));
}

TEST_F(dostest, LongNamesAreCutToEightAndThreeAsDosCutsThem) {
  makefile("pcplovti.sng", "song");
  std::filesystem::create_directory(folder / "sounddir");
  makefile("sounddir/geplovov.sng", "over");
  struct cut {
    const char* asked;
    bool found;
  };
  // Each part of the path is cut separately: "sounddirectory" becomes "sounddir" and
  // "geplovover.sng" becomes "geplovov.sng". "pcplovtx" already has eight letters, so nothing is
  // cut and it must not match "pcplovti". A second dot is not cut away either.
  for (const cut& c : {cut{"pcplovtitl.sng", true}, cut{"PCPLOVTITLE.SNGX", true}, cut{"pcplovti.sng", true},
                       cut{"sounddirectory\\geplovover.sng", true}, cut{"pcplovtx.sng", false},
                       cut{"pcplov.ti.sng", false}}) {
    SCOPED_TRACE(c.asked);
    pc::regs r = named(0x3D, c.asked);
    EXPECT_EQ(!r.carry, c.found);
    if (!r.carry) dos(0x3E, 0, r.ax);
  }
  pc::regs r = named(0x3C, "longername.text");
  ASSERT_FALSE(r.carry);
  dos(0x3E, 0, r.ax);
  // A created name is cut in the same way and reaches the host in lower case.
  EXPECT_TRUE(std::filesystem::exists(folder / "longerna.tex"));
}

TEST_F(dostest, FailuresComeBackAsErrorCodesWithCarry) {
  makefile("here.txt", "x");
  std::filesystem::create_directory(folder / "sub");
  struct failure {
    const char* what;
    uint8_t function;
    std::string name;
    uint8_t al;
    uint16_t error;
  };
  // A missing last part is "file not found", a missing folder before it "path not found". The file
  // here.txt exists in the top folder, so the two climbing cases would succeed if extra ".." parts
  // were merely dropped.
  const failure failures[] = {
      {"open a missing file", 0x3D, "missing.txt", 0, pc::doserror::filenotfound},
      {"open in a missing folder", 0x3D, "nowhere\\here.txt", 0, pc::doserror::pathnotfound},
      {"climb out of the folder", 0x3D, "..\\here.txt", 0, pc::doserror::pathnotfound},
      {"climb out further down", 0x3D, "sub\\..\\..\\here.txt", 0, pc::doserror::pathnotfound},
      {"open a folder", 0x3D, "sub", 0, pc::doserror::accessdenied},
      {"bad access mode", 0x3D, "here.txt", 7, pc::doserror::invalidaccess},
      {"create with wildcards", 0x3C, "a*.txt", 0, pc::doserror::pathnotfound},
      {"delete a missing file", 0x41, "missing.txt", 0, pc::doserror::filenotfound},
      {"find nothing", 0x4E, "*.zzz", 0, pc::doserror::nomorefiles},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    pc::regs r = named(f.function, f.name, f.al);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, f.error);
  }
  pc::regs r = dos(0x3F, 0, 9, 10, buffer);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, pc::doserror::invalidhandle);
  // A buffer that runs past 1 MiB is the caller's fault, not a disk error.
  EXPECT_THROW(dos(0x3F, 0, 9, 0x21, pc::farptr(0xF000, 0xFFF0)), pc::memoryfault);
  EXPECT_EQ(dos(0x77).ax, pc::doserror::invalidfunction);
}

TEST_F(dostest, ReadOnlyFilesRefuseWritesAndDeletes) {
  makefile("locked.dat", "x");
  pc::setfileattributes("LOCKED.DAT", pc::attribute::readonly);
  EXPECT_EQ(named(0x3D, "locked.dat", 1).ax, pc::doserror::accessdenied);
  // Creating over an existing file would empty it, so the read-only attribute has to stop that as
  // well as opening for writing.
  EXPECT_EQ(named(0x3C, "locked.dat").ax, pc::doserror::accessdenied);
  EXPECT_EQ(named(0x41, "locked.dat").ax, pc::doserror::accessdenied);
  EXPECT_FALSE(named(0x3D, "locked.dat", 0).carry);
}

TEST_F(dostest, FindListsSortedEightThreeNamesByAttribute) {
  for (const char* name : {"b.trk", "A.TRK", "a.trk", "c.trk", "d.txt", "longername.trk", "e.trkx", "sys.trk"})
    makefile(name, "data");
  std::filesystem::create_directory(folder / "tracks.trk");
  pc::setfileattributes("c.trk", pc::attribute::hidden);
  pc::setfileattributes("sys.trk", pc::attribute::system);
  struct search {
    std::string pattern;
    uint16_t attributes;
    std::vector<std::string> names;
  };
  // The attributes widen a search: plain files are listed in any case, and hidden, system or
  // folder entries join only when asked for. A.TRK and a.trk are one DOS name and appear once.
  // Names too long for eight and three, such as longername.trk and e.trkx, are not listed,
  // although an open would cut what it is asked for.
  const search searches[] = {
      {"*.TRK", 0, {"A.TRK", "B.TRK"}},
      {"*.trk", pc::attribute::hidden, {"A.TRK", "B.TRK", "C.TRK"}},
      {"*.trk", pc::attribute::hidden | pc::attribute::system, {"A.TRK", "B.TRK", "C.TRK", "SYS.TRK"}},
      {"*.trk", pc::attribute::directory, {"A.TRK", "B.TRK", "TRACKS.TRK"}},
      {"?.t*", 0, {"A.TRK", "B.TRK", "D.TXT"}},
      {"C:\\B.TRK", 0, {"B.TRK"}},
      {"*.*", 0, {"A.TRK", "B.TRK", "D.TXT"}},
  };
  for (const auto& s : searches) {
    SCOPED_TRACE(s.pattern);
    EXPECT_EQ(find(s.pattern, s.attributes), s.names);
  }
}

// DOS keeps a folder's listing between calls; what another program creates,
// removes or renames there meanwhile is seen all the same, by open and by
// find. The folders settle first, as a game folder has, so that their
// listings are kept.
TEST_F(dostest, ChangesAnotherProgramMakesInAFolderAreSeen) {
  namespace fs = std::filesystem;
  struct change {
    const char* folder;
    std::function<void(const fs::path&)> make;
    std::vector<std::string> names;  // what find lists afterwards
    const char* gone;                // a name no longer there, or null
    const char* contents;            // what EARLY.DAT holds afterwards, or null
  };
  const change changes[] = {
      {"created", [](const fs::path& f) { std::ofstream(f / "Late.Dat") << "late"; }, {"EARLY.DAT", "LATE.DAT"},
       nullptr, "early"},
      {"removed", [](const fs::path& f) { fs::remove(f / "early.dat"); }, {}, "EARLY.DAT", nullptr},
      {"renamed", [](const fs::path& f) { fs::rename(f / "early.dat", f / "later.dat"); }, {"LATER.DAT"},
       "EARLY.DAT", nullptr},
      // A name that differs only in case and sorts first takes the DOS name over.
      {"shadowed", [](const fs::path& f) { std::ofstream(f / "EARLY.DAT") << "upper"; }, {"EARLY.DAT"}, nullptr,
       "upper"},
  };
  // Every change has a folder of its own, and all are made before the wait, so a single sleep
  // settles them together.
  for (const change& c : changes) {
    fs::create_directory(folder / c.folder);
    makefile(std::string(c.folder) + "/early.dat", "early");
  }
  std::this_thread::sleep_for(pc::foldersettling + std::chrono::milliseconds(100));
  for (const change& c : changes) {
    SCOPED_TRACE(c.folder);
    const std::string dospath = std::string(c.folder) + "\\";
    // This search and the open after it use the folder's listing before the change, so that a
    // stale copy would show up in the checks below.
    ASSERT_EQ(find(dospath + "*.*", 0), std::vector<std::string>{"EARLY.DAT"});
    dos(0x3E, 0, open(dospath + "early.dat"));
    c.make(folder / c.folder);
    EXPECT_EQ(find(dospath + "*.*", 0), c.names);
    for (const std::string& name : c.names) dos(0x3E, 0, open(dospath + name));
    if (c.gone) {
      EXPECT_EQ(named(0x3D, dospath + c.gone).ax, pc::doserror::filenotfound);
    }
    // In the "shadowed" case both spellings exist on the host. Capitals sort before small letters,
    // so EARLY.DAT must now open the new file and read "upper", not "early".
    if (c.contents) {
      const uint16_t handle = open(dospath + "EARLY.DAT");
      const pc::regs got = dos(0x3F, 0, handle, 16, buffer);
      EXPECT_EQ(pc::peekstring(buffer, got.ax), c.contents);
      dos(0x3E, 0, handle);
    }
  }
}

TEST_F(dostest, FindFillsTheSearchRecord) {
  makefile("track.trk", std::string(1234, 'x'));
  makefile("hidden.trk", "x");
  pc::setfileattributes("hidden.trk", pc::attribute::hidden);
  ASSERT_EQ(find("t*.trk", 0).size(), 1u);
  EXPECT_EQ(pc::peek8(dta + 21), pc::attribute::archive);
  EXPECT_EQ(pc::peek32(dta + 26), 1234u);
  // The date word holds the year in its top seven bits, counted from 1980, so 40 stands for 2020.
  EXPECT_GE(pc::peek16(dta + 24) >> 9, 40);  // a year after 2020
  ASSERT_EQ(find("h*.trk", pc::attribute::hidden).size(), 1u);
  EXPECT_EQ(pc::peek8(dta + 21), pc::attribute::archive | pc::attribute::hidden);
}

TEST_F(dostest, CriticalErrorsAskInterrupt24AndHonourTheAnswer) {
  makefile("disk.dat", "abcdef");
  pc::setvector(0x24, criticalhandler);
  struct answer {
    const char* what;
    uint8_t al;
    int errors;
    int calls;
    bool carry;
    uint16_t ax;
  };
  // With three errors and the answer "retry", the handler is asked three times and the fourth
  // attempt reads all six bytes. "Fail" gives up at the first error, so it is asked once though
  // three were injected.
  const answer answers[] = {
      {"retry until the drive is ready", 1, 3, 3, false, 6},
      {"fail the call", 3, 3, 1, true, pc::doserror::failoncritical},
      {"ignore: the read does nothing", 0, 1, 1, false, 0},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.what);
    // The file is opened before the errors are injected, so that the read meets them and not the
    // open.
    uint16_t handle = open("disk.dat");
    criticalcalls = 0;
    criticalanswer = a.al;
    pc::injectdiskerrors(a.errors);
    pc::regs r = dos(0x3F, 0, handle, 100, buffer);
    EXPECT_EQ(criticalcalls, a.calls);
    EXPECT_EQ(r.carry, a.carry);
    EXPECT_EQ(r.ax, a.ax);
    dos(0x3E, 0, handle);
    // The "fail" case leaves injected errors unused; they would otherwise hit the next case's
    // open.
    pc::injectdiskerrors(0);
  }
  // Opening cannot be ignored: it fails instead.
  criticalanswer = 0;
  pc::injectdiskerrors(1);
  EXPECT_EQ(named(0x3D, "disk.dat").ax, pc::doserror::failoncritical);
  criticalanswer = 2;
  pc::injectdiskerrors(1);
  try {
    named(0x3D, "disk.dat");
    FAIL() << "the answer 2 ends the program";
  } catch (const pc::programexit& end) {
    // Ending the program from the critical handler gives exit code 3, not a code the program
    // chose.
    EXPECT_EQ(end.code, 3);
  }
}

TEST_F(dostest, DefaultCriticalHandlerFailsTheCall) {
  makefile("disk.dat", "abc");
  // No handler is installed here, so the answer comes from the one present after boot.
  pc::injectdiskerrors(1);
  EXPECT_EQ(named(0x3D, "disk.dat").ax, pc::doserror::failoncritical);
}

TEST_F(dostest, FileReadsLetInterruptsInOnDosStack) {
  // The handler is a plain function pointer and cannot capture, so it reports through statics. The
  // flag starts as true, and only a handler that ran on another stack can make it false.
  static int ticks = 0;
  static bool onprogram = true;
  ticks = 0;
  pc::setvector(0x08, +[](pc::regs&) {
    ++ticks;
    onprogram = pc::onprogramstack();
    pc::outb(0x20, 0x20);
  });
  makefile("disk.dat", "abc");
  uint16_t handle = open("disk.dat");
  pc::cli();
  pc::idle();  // a tick comes due while interrupts are off
  EXPECT_EQ(ticks, 0);
  // The tick stays latched while interrupts are off. The read lets it in while DOS is on its own
  // stack, and afterwards the caller has its stack and its cleared interrupt flag back.
  dos(0x3F, 0, handle, 3, buffer);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(onprogram);
  EXPECT_TRUE(pc::onprogramstack());
  EXPECT_FALSE(pc::interruptsenabled());
}

TEST_F(dostest, MemoryGrowsUpToTheTopOfConventionalMemory) {
  pc::regs first = dos(0x48, 0, 100);
  ASSERT_FALSE(first.carry);
  EXPECT_EQ(first.ax, pc::arenastart);
  uint16_t segment = first.ax;
  // Resizing takes the block's segment in ES, which the dos helper does not set. Sizes are in
  // paragraphs of 16 bytes.
  auto resize = [&](uint16_t paragraphs) {
    pc::regs r;
    r.ah = 0x4A;
    r.es = segment;
    r.bx = paragraphs;
    pc::intr(0x21, r);
    return r;
  };
  // The first block starts at the arena's beginning, so this is the whole arena, and one paragraph
  // more must be refused.
  uint16_t all = pc::arenaend - segment;
  pc::regs refused = resize(static_cast<uint16_t>(all + 1));
  EXPECT_TRUE(refused.carry);
  EXPECT_EQ(refused.ax, pc::doserror::outofmemory);
  EXPECT_EQ(refused.bx, all);  // the largest DOS could give
  EXPECT_FALSE(resize(all).carry);
  pc::regs none = dos(0x48, 0, 1);
  EXPECT_TRUE(none.carry);
  // A refused request reports the largest size available in BX, which is 0 once the first block
  // has taken everything.
  EXPECT_EQ(none.bx, 0);
  EXPECT_FALSE(resize(0x100).carry);
  pc::regs second = dos(0x48, 0, 0x10);
  // The second block starts directly behind the first, with no paragraph between them, so the
  // first cannot grow from 0x100 to 0x101.
  EXPECT_EQ(second.ax, segment + 0x100);
  EXPECT_EQ(resize(0x101).bx, 0x100);  // now blocked by the second block
  pc::regs r;
  r.ah = 0x4A;
  // No block starts at this segment, so there is nothing to resize.
  r.es = 0x5555;
  pc::intr(0x21, r);
  EXPECT_EQ(r.ax, pc::doserror::invalidblock);
}

TEST_F(dostest, VectorsVersionAndTermination) {
  pc::regs set;
  set.ah = 0x25;
  set.al = 0x66;
  set.ds = 0x1234;
  set.dx = 0x5678;
  pc::intr(0x21, set);
  pc::regs get;
  get.ah = 0x35;
  get.al = 0x66;
  pc::intr(0x21, get);
  // Function 25h takes the vector in DS:DX, but 35h returns it in ES:BX, so the two halves are
  // checked in different registers.
  EXPECT_EQ(get.es, 0x1234);
  EXPECT_EQ(get.bx, 0x5678);
  EXPECT_EQ(dos(0x30).al, 5);
  try {
    dos(0x4C, 42);
    FAIL();
  } catch (const pc::programexit& end) {
    EXPECT_EQ(end.code, 42);
  }
}

TEST_F(dostest, StandardOutputGoesToTheScreen) {
  pc::write(buffer, "Hi", 2);
  // Handle 1 is standard output and needs no opening. In text mode each cell is a character byte
  // and a colour byte, so the second letter is at offset 2.
  EXPECT_EQ(dos(0x40, 0, 1, 2, buffer).ax, 2);
  EXPECT_EQ(pc::peek8(pc::farptr(0xB800, 0)), 'H');
  EXPECT_EQ(pc::peek8(pc::farptr(0xB800, 2)), 'i');
}

TEST_F(dostest, RenameAndDelete) {
  makefile("old.txt", "x");
  pc::regs r;
  r.ah = 0x56;
  r.ds = 0x2000;
  r.dx = 0;
  place("OLD.TXT");
  // A rename needs both names in memory at once, the old one at DS:DX and the new one at ES:DI, so
  // the second goes to a segment of its own.
  place("NEW.TXT", pc::farptr(0x2100, 0));
  r.es = 0x2100;
  r.di = 0;
  pc::intr(0x21, r);
  EXPECT_FALSE(r.carry);
  EXPECT_TRUE(std::filesystem::exists(folder / "new.txt"));
  EXPECT_FALSE(named(0x41, "New.Txt").carry);
  EXPECT_FALSE(std::filesystem::exists(folder / "new.txt"));
}
