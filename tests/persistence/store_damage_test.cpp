// The preference store on a disk that is not kind to it: rows of the wrong shape, files cut
// short or with a damaged page, something that is no database at all, a second process on the
// same store, a full disk, a file the game may not write. The store must never crash, never
// take damage for an empty store, keep what can be read, and say what went wrong.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/prefs.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using Failure = engine::Prefs::Failure;
using Kind = engine::Prefs::Incident::Kind;

void Spit(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A store written by the game itself, with small pages so that each long value has pages of
// its own, folded into the one file (no write-ahead log left beside it).
struct Fixture {
  std::map<std::string, std::string> texts;
  std::map<std::string, int32_t> ints;
};

Fixture Sample() {
  Fixture f;
  f.texts["data"] = "DATA:" + std::string(3000, 'd');
  f.texts["data.backup"] = "BACKUP:" + std::string(3000, 'b');
  f.ints["Music"] = 0;
  f.ints["SoundEffect"] = 1;
  f.ints["Achievement1"] = 12;
  return f;
}

void WriteStore(const std::string& path, const Fixture& f, int pageSize = 1024) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The page size only takes once the file is made: make it with the store's own table.
    const std::string pragma = "PRAGMA page_size=" + std::to_string(pageSize) +
                               "; CREATE TABLE prefs (key TEXT PRIMARY KEY, is_text INTEGER NOT NULL, "
                               "int_value INTEGER, text_value TEXT);";
    ASSERT_EQ(sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  Prefs p;
  std::string err;
  ASSERT_TRUE(p.Open(path, err)) << err;
  for (const auto& [k, v] : f.texts) p.SetString(k, v);
  for (const auto& [k, v] : f.ints) p.SetInt(k, v);
  ASSERT_TRUE(p.Save()) << p.lastError();
}

void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
  sqlite3_close(db);
}

// Every value the reopened store holds is one that was written: damage may lose a value, it
// must never change one.
void ExpectOnlyTrueValues(const Prefs& p, const Fixture& f) {
  const nlohmann::json dump = p.Dump();
  for (const auto& [key, value] : dump.items()) {
    if (value.is_string()) {
      ASSERT_TRUE(f.texts.count(key)) << "a value from nowhere: " << key;
      EXPECT_EQ(value.get<std::string>(), f.texts.at(key)) << key;
    } else {
      ASSERT_TRUE(f.ints.count(key)) << "a value from nowhere: " << key;
      EXPECT_EQ(value.get<int32_t>(), f.ints.at(key)) << key;
    }
  }
}

bool Has(const Prefs& p, Kind kind, const std::string& words = "") {
  for (const auto& i : p.incidents())
    if (i.kind == kind && (i.detail + i.file).find(words) != std::string::npos) return true;
  return false;
}

std::vector<std::string> AsideFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos) out.push_back(name);
  }
  return out;
}

class StoreDamage : public ::testing::Test {
 protected:
  std::string Path() const { return dir.path() + "/prefs.sqlite3"; }
  testing_support::TempDir dir;
};

// ---- rows of the wrong shape ----------------------------------------------------------------

TEST_F(StoreDamage, RowsOfTheWrongShapeAreSkippedAndNamedAndTheRestIsRead) {
  const Fixture f = Sample();
  WriteStore(Path(), f);
  struct Case {
    const char* sql;
    const char* named;
  };
  const Case bad[] = {
      {"INSERT INTO prefs VALUES (NULL,0,1,NULL)", "no key"},
      {"INSERT INTO prefs VALUES (x'00ff',0,1,NULL)", "not text"},
      {"INSERT INTO prefs VALUES ('textless',1,NULL,NULL)", "\"textless\" should hold text"},
      {"INSERT INTO prefs VALUES ('blob',1,NULL,x'7b7d')", "\"blob\" should hold text"},
      {"INSERT INTO prefs VALUES ('wordy',0,'loud',NULL)", "\"wordy\" should hold a 32-bit integer"},
      {"INSERT INTO prefs VALUES ('huge',0,4294967306,NULL)", "\"huge\" should hold a 32-bit integer"},
      {"INSERT INTO prefs VALUES ('real',0,1.5,NULL)", "\"real\" should hold a 32-bit integer"},
      {"INSERT INTO prefs VALUES ('kindless',7,1,NULL)", "\"kindless\" does not say"},
  };
  std::string sql;
  for (const Case& c : bad) sql += std::string(c.sql) + ";";
  Sql(Path(), sql);

  Prefs p;
  std::string err;
  ASSERT_TRUE(p.Open(Path(), err)) << err;
  EXPECT_EQ(p.Dump().size(), f.texts.size() + f.ints.size()) << p.Dump().dump();
  ExpectOnlyTrueValues(p, f);
  for (const Case& c : bad) EXPECT_TRUE(Has(p, Kind::SkippedRow, c.named)) << c.sql;
  EXPECT_FALSE(Has(p, Kind::MovedAside)) << "a store with odd rows is still whole";
  EXPECT_EQ(p.lastFailure(), Failure::None);
  // A key that was skipped is written over by the game's own value; rows without a key go
  // with that write, so the next start has only what is left to say.
  p.SetString("textless", "now text");
  ASSERT_TRUE(p.Save()) << p.lastError();
  Prefs again;
  p.Close();
  ASSERT_TRUE(again.Open(Path(), err)) << err;
  EXPECT_EQ(again.GetString("textless"), "now text");
  EXPECT_FALSE(Has(again, Kind::SkippedRow, "no key"));
  EXPECT_FALSE(Has(again, Kind::SkippedRow, "not text"));
  EXPECT_TRUE(Has(again, Kind::SkippedRow, "\"wordy\"")) << "a row under a key waits for the game to write it";
  ExpectOnlyTrueValues(again, [&] {
    Fixture f2 = f;
    f2.texts["textless"] = "now text";
    return f2;
  }());
}

// ---- damaged files --------------------------------------------------------------------------

// The page that holds `marker` in the store file.
size_t PageOf(const std::string& bytes, const std::string& marker, size_t pageSize) {
  const size_t at = bytes.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  return at / pageSize;
}

std::string Garbage(std::string bytes, size_t page, size_t pageSize) {
  for (size_t i = page * pageSize + 8; i < (page + 1) * pageSize && i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
  return bytes;
}

TEST_F(StoreDamage, AStoreCutShortOpensWithWhatCanBeReadAndIsMovedAside) {
  const Fixture f = Sample();
  WriteStore(Path(), f);
  const std::string whole = testing_support::ReadFile(Path());
  ASSERT_GT(whole.size(), 6000u);
  int movedAside = 0;
  for (size_t keep : {whole.size() - 1024, whole.size() - 600, whole.size() / 2, size_t{1500}, size_t{100}}) {
    SCOPED_TRACE("cut to " + std::to_string(keep) + " of " + std::to_string(whole.size()) + " bytes");
    testing_support::TempDir d;
    const std::string path = d.path() + "/prefs.sqlite3";
    Spit(path, whole.substr(0, keep));
    Prefs p;
    std::string err;
    ASSERT_TRUE(p.Open(path, err)) << err;
    ExpectOnlyTrueValues(p, f);
    if (Has(p, Kind::MovedAside)) {
      ++movedAside;
      const auto aside = AsideFiles(d.path());
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(testing_support::ReadFile(d.path() + "/" + aside[0]), whole.substr(0, keep))
          << "the damaged file is kept as it was";
    }
    // Whatever was lost, the store works again.
    p.SetInt("after", 1);
    EXPECT_TRUE(p.Save()) << p.lastError();
  }
  EXPECT_GE(movedAside, 3) << "cutting the file should be noticed";
}

TEST_F(StoreDamage, ADamagedIndexPageIsFoundAtOnceAndEveryValueIsKept) {
  const Fixture f = Sample();
  WriteStore(Path(), f);
  const std::string bytes = testing_support::ReadFile(Path());
  // The key index of a five-row store fits one page, its root.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name='sqlite_autoindex_prefs_1'", -1, &st,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const size_t indexPage = static_cast<size_t>(sqlite3_column_int(st, 0)) - 1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  Spit(Path(), Garbage(bytes, indexPage, 1024));

  Prefs p;
  std::string err;
  ASSERT_TRUE(p.Open(Path(), err)) << err;
  EXPECT_TRUE(Has(p, Kind::MovedAside)) << "the damage is found when the store is opened, not at the first save";
  EXPECT_EQ(p.lastFailure(), Failure::None) << "the new store works";
  EXPECT_EQ(p.Dump().size(), f.texts.size() + f.ints.size()) << "the table itself is whole: nothing is lost";
  ExpectOnlyTrueValues(p, f);
  p.SetString("data", "next save");
  ASSERT_TRUE(p.Save()) << p.lastError();
  p.Close();
  Prefs again;
  ASSERT_TRUE(again.Open(Path(), err)) << err;
  EXPECT_TRUE(again.incidents().empty()) << "the rebuilt store is sound";
  EXPECT_EQ(again.GetString("data"), "next save");
  EXPECT_EQ(again.GetString("data.backup"), f.texts.at("data.backup"));
}

TEST_F(StoreDamage, ADamagedTablePageLosesOnlyItsOwnRows) {
  const Fixture f = Sample();
  WriteStore(Path(), f, 512);
  const std::string bytes = testing_support::ReadFile(Path());
  Spit(Path(), Garbage(bytes, PageOf(bytes, "DATA:", 512), 512));

  Prefs p;
  std::string err;
  ASSERT_TRUE(p.Open(Path(), err)) << err;
  EXPECT_TRUE(Has(p, Kind::MovedAside));
  ExpectOnlyTrueValues(p, f);
  EXPECT_FALSE(p.HasKey("data")) << "its page is gone";
  EXPECT_EQ(p.GetString("data.backup"), f.texts.at("data.backup")) << "the backup on its own pages survives";
  EXPECT_EQ(p.GetInt("Music", 7), 0);
  ASSERT_EQ(AsideFiles(dir.path()).size(), 1u);
}

TEST_F(StoreDamage, AFileThatIsNoDatabaseIsMovedAsideAndAFreshStoreStarts) {
  Spit(Path(), "These are not the droids you are looking for.\n" + std::string(5000, '#'));
  Prefs p;
  std::string err;
  ASSERT_TRUE(p.Open(Path(), err)) << err;
  EXPECT_TRUE(Has(p, Kind::MovedAside));
  EXPECT_EQ(p.lastFailure(), Failure::None);
  EXPECT_TRUE(p.Dump().empty());
  const auto aside = AsideFiles(dir.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(testing_support::ReadFile(dir.path() + "/" + aside[0]).substr(0, 10), "These are ");
  p.SetInt("Music", 1);
  EXPECT_TRUE(p.Save()) << p.lastError();
}

TEST(StoreNames, TheDamagedFileIsNamedWithTheTime) {
  const std::string name = Prefs::AsideName("/d/prefs.sqlite3", 1766491512);
  EXPECT_EQ(name.rfind("/d/prefs.sqlite3.damaged-", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("/d/prefs.sqlite3.damaged-20251223-121512").size()) << name;
}

// ---- one owner ------------------------------------------------------------------------------

TEST_F(StoreDamage, OneStoreHasOneOwnerAtATime) {
  Prefs first;
  std::string err;
  ASSERT_TRUE(first.Open(Path(), err)) << err;
  first.SetInt("Music", 0);
  ASSERT_TRUE(first.Save());

  Prefs second;
  std::string err2;
  EXPECT_FALSE(second.Open(Path(), err2));
  EXPECT_EQ(second.lastFailure(), Failure::InUse);
  EXPECT_NE(err2.find("another copy of the game"), std::string::npos) << err2;
  EXPECT_NE(err2.find("process " + std::to_string(getpid())), std::string::npos) << err2;
  EXPECT_FALSE(second.HasKey("Music")) << "the refused copy read nothing";

  // A child process is refused the same way, and gets it once the owner is gone.
  auto childOpens = [&]() {
    const pid_t child = fork();
    if (child == 0) {
      Prefs p;
      std::string e;
      _exit(p.Open(Path(), e) ? 0 : (p.lastFailure() == Failure::InUse ? 3 : 4));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(childOpens(), 3);
  first.Close();
  EXPECT_EQ(childOpens(), 0);
  EXPECT_TRUE(second.Open(Path(), err2)) << err2;
  EXPECT_EQ(second.GetInt("Music", 7), 0);
}

TEST_F(StoreDamage, ClosingFoldsTheLogIntoTheStoreFile) {
  Prefs p;
  std::string err;
  ASSERT_TRUE(p.Open(Path(), err)) << err;
  p.SetString("data", std::string(30000, 'z'));
  ASSERT_TRUE(p.Save());
  ASSERT_TRUE(fs::exists(Path() + "-wal")) << "written through the log while open";
  p.Close();
  std::error_code ec;
  EXPECT_TRUE(!fs::exists(Path() + "-wal") || fs::file_size(Path() + "-wal", ec) == 0);
  // The store file alone, copied elsewhere, is the whole game.
  testing_support::TempDir other;
  fs::copy_file(Path(), other.path() + "/prefs.sqlite3");
  Prefs copy;
  ASSERT_TRUE(copy.Open(other.path() + "/prefs.sqlite3", err)) << err;
  EXPECT_EQ(copy.GetString("data").size(), 30000u);
}

// ---- why a write failed -----------------------------------------------------------------------

TEST(StoreFailures, ResultCodesAreSortedByWhatThePlayerCanDo) {
  struct Case {
    int code;
    int sysErrno;
    Failure expected;
  };
  const Case cases[] = {
      {SQLITE_FULL, 0, Failure::DiskFull},
      {SQLITE_IOERR_WRITE, ENOSPC, Failure::DiskFull},
      {SQLITE_IOERR_FSYNC, EDQUOT, Failure::DiskFull},
      {SQLITE_IOERR_WRITE, EFBIG, Failure::DiskFull},
      {SQLITE_READONLY, 0, Failure::NoPermission},
      {SQLITE_CANTOPEN, EACCES, Failure::NoPermission},
      {SQLITE_IOERR_WRITE, EROFS, Failure::NoPermission},
      {SQLITE_CORRUPT, 0, Failure::Damaged},
      {SQLITE_NOTADB, 0, Failure::Damaged},
      {SQLITE_CORRUPT, ENOSPC, Failure::Damaged},  // a stale errno does not override the code
      {SQLITE_IOERR_READ, EIO, Failure::IoError},
      {SQLITE_BUSY, 0, Failure::Busy},
      {SQLITE_MISUSE, 0, Failure::Other},
      {SQLITE_OK, 0, Failure::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Prefs::Classify(c.code, c.sysErrno), c.expected) << c.code << " / " << c.sysErrno;
}

// Runs `body` in a child process and returns its exit status; the child is where limits and
// identities are changed.
template <class F>
int InChild(F&& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// As root every file may be written; the check runs as an ordinary user.
bool BecomeNobody() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0;
}

TEST_F(StoreDamage, AFileTheGameMayNotWriteIsReportedAtOnceAndSavesResumeWhenItMay) {
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const int status = InChild([&] {
    if (!BecomeNobody()) return 10;
    {
      Prefs p;
      std::string err;
      if (!p.Open(Path(), err)) return 11;
      p.SetInt("Music", 1);
      if (!p.Save()) return 12;
    }
    if (chmod(Path().c_str(), 0444) != 0) return 13;
    Prefs p;
    std::string err;
    if (!p.Open(Path(), err)) return 14;
    if (p.lastFailure() != Failure::NoPermission) return 15;
    if (p.GetInt("Music") != 1) return 16;
    p.SetInt("Music", 0);
    if (p.Save()) return 17;
    if (p.lastFailure() != Failure::NoPermission) return 18;
    if (chmod(Path().c_str(), 0644) != 0) return 19;
    if (!p.Save()) return 20;
    return p.lastFailure() == Failure::None ? 0 : 21;
  });
  EXPECT_EQ(status, 0) << "15: not reported at once, 17-18: a refused save passed or was misnamed, 20-21: no recovery";
}

}  // namespace
