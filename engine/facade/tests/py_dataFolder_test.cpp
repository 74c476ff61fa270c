// The engine started as JXInput starts it, with its data folder found from
// XDG_DATA_HOME, over data folders of lengths on both sides of the user
// manager's bound and of the bound on a file's whole name: Chinese, English
// and web addresses are typed from the system data at every length, the
// user is told once where nothing can be kept, and nothing of the user's is
// changed, nor anything written outside the data folder or under a name
// that does not fit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "facade/py_api.h"
#include "facade/tests/facade_test_util.h"
#include "testsupport/jx_test_support.h"

namespace py_dataFolder_test {
namespace {

namespace fs = std::filesystem;

using facadetest::Convert;
using jxtest::U16;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry below `root` (links not followed) by its path relative to
// root: the bytes of a file, "<folder>" or "<link>".
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = it->path().string();
    const std::string name = path.substr(root.size());
    if (it->is_symlink())
      tree[name] = "<link>";
    else if (it->is_directory())
      tree[name] = "<folder>";
    else
      tree[name] = ReadAll(path);
  }
  return tree;
}

// A folder of exactly `units` characters below `base`, nested in parts of
// at most 40, so that it is that long at any TMPDIR.
std::string FolderOfLength(const std::string& base, size_t units) {
  std::string folder = base;
  while (folder.size() < units) {
    size_t part = std::min<size_t>(40, units - folder.size() - 1);
    if (units - folder.size() - 1 - part == 1) --part;  // never leave room for "/" alone
    folder += "/" + std::string(part, 'd');
  }
  return folder;
}

std::string g_reports;

void KeepReport(const char16_t* report) { std::ofstream(g_reports, std::ios::app) << jxtest::Utf8(report) << '\n'; }

bool Has(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The words of the first page of an English or a string-input conversion.
std::vector<std::string> Offered(std::u16string input, bool english, bool stringInput) {
  t_candEntry* entries[10] = {};
  const int n = py_convert_any(input.data(), entries, 10, nullptr, nullptr, english, stringInput);
  std::vector<std::string> words;
  for (int i = 0; i < n; ++i) words.push_back(facadetest::LstrUtf8(entries[i]->m_lstrCand));
  return words;
}

// A web address no system list holds, learned in the session, and its
// text as the engine keeps it (UTF-16LE).
constexpr char16_t c_learned[] = u"www.gzqxq.cn";

std::string Utf16le(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

// JXInput's start, typing and saves in the working folder args[1]: the
// system folder args[0], the root args[3] ("*": the engine's default, else
// the data folder from XDG_DATA_HOME as JXInput builds it); the reports
// told are appended to the file args[2].
JX_CHILD_BODY(TypeInDataFolder) {
  if (args.size() != 4 || ::chdir(args[1].c_str()) != 0) return 90;
  g_reports = args[2];
  py_set_user_dict_recovery_listener(&KeepReport);
  const std::u16string sys = U16(args[0]);
  const std::u16string root = args[3] == "*" ? u"*" : U16(jxtest::Env("XDG_DATA_HOME") + "/JXInput/");
  if (!py_init(sys.c_str(), root.c_str(), 0)) return 91;
  const std::vector<std::string> shi = Convert(u"shi");
  const std::vector<std::string> hel = Offered(u"hel", true, false);
  const std::vector<std::string> www = Offered(u"www.g", false, true);
  // A web address learned now is offered for the rest of the session,
  // whether or not its file can keep it.
  const std::string text = Utf16le(c_learned);
  std::vector<unsigned char> lstr{static_cast<unsigned char>(text.size()), 0};
  lstr.insert(lstr.end(), text.begin(), text.end());
  const bool learnedOffered =
      py_learn_word(lstr.data(), nullptr) && Has(Offered(u"www.gzq", false, true), jxtest::Utf8(c_learned));
  std::u16string input = u"nihao";
  t_candEntry* entries[10] = {};
  const int n = py_convert_any(input.data(), entries, 10, nullptr, nullptr, false, false);
  std::vector<std::string> nihao;
  for (int i = 0; i < n; ++i) nihao.push_back(facadetest::LstrUtf8(entries[i]->m_lstrCand));
  for (const auto& words : {shi, hel, www, nihao}) {
    for (const std::string& word : words) std::printf("%s ", word.c_str());
    std::printf("\n");
  }
  if (!Has(shi, "是")) return 92;
  if (!Has(hel, "hello")) return 94;
  if (!Has(www, "www.google.com")) return 95;
  if (!learnedOffered) return 96;
  if (n <= 0 || !Has(nihao, "你好")) return 93;
  // A chosen word, then the saves JXInput makes on its timer and at quit.
  py_record_last_cand(entries[std::find(nihao.begin(), nihao.end(), "你好") - nihao.begin()]);
  py_save_usr_dict();
  py_save_ini();
  py_save_usr_dict();
  return 0;
}

TEST(DataFolderTest, ChineseAtEveryLengthTheUserToldOnceAndNothingOfTheirsChanged) {
  const char16_t* built = ZVGetSystemDictPath();
  const std::string data = built != nullptr ? ZVToUtf8(built) : std::string();
  if (data.empty() || ::access((data + "/ruzu_core.bin").c_str(), F_OK) != 0)
    GTEST_SKIP() << "no built system data beside the test";
  const std::string sys = jxtest::LinkFolder("sys", data) + "/";
  const struct {
    size_t units;      // of XDG_DATA_HOME
    const char* root;  // what the program hands the engine
    bool taken;        // the user manager takes the folder
  } cases[] = {
      {238, "", true},  {239, "", true},  {249, "", true},   {250, "", true},
      {251, "", false}, {300, "", false}, {251, "*", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("XDG_DATA_HOME of " + std::to_string(c.units) + " characters, root \"" + c.root + "\"");
    // The runtime folder is short at any TMPDIR.
    const std::string base = jxtest::MakeRuntimeDir("xdg");
    ASSERT_LT(base.size() + 2, 249u) << "the runtime folder leaves no room for the case";
    const std::string xdg = FolderOfLength(base, c.units);
    ASSERT_EQ(xdg.size(), c.units);
    const std::string user = xdg + "/JXInput/";
    fs::create_directories(user + "Backup");
    fs::create_directories(user + "usrapp");
    WriteAll(user + "ruzu_usr_v1.bin", std::string("the user's words\0\1\2", 19));
    WriteAll(user + "Backup/ruzu_usr_v1_20240102_030405.bin", "an older copy");
    WriteAll(user + "usrapp/ruzu_usr_v1.abcd.bin", "words of an application");
    WriteAll(user + "Phrases.ini", "hi,1=hello\n");
    WriteAll(user + "env.ini", "[setting]\nPageSize=7\n");
    WriteAll(user + "notes.txt", "a file of the user's");
    const std::map<std::string, std::string> before = Tree(base);
    const std::string work = jxtest::MakeTempDir("work");
    const std::string reports = jxtest::MakeTempDir("told") + "/reports.txt";

    const int status = jxtest::RunChild("TypeInDataFolder", {sys, work, reports, c.root},
                                        {{"XDG_DATA_HOME", xdg}, {"XDG_RUNTIME_DIR", jxtest::MakeTempDir("run")}});
    EXPECT_EQ(status, 0) << "91: no start, 92: no 是 for shi, 93: no 你好 for nihao, 94: no hello for English hel, "
                            "95: no www.google.com for www.g, 96: the learned web address not offered";

    // One report, naming the folder, the bound and where to choose another.
    std::vector<std::string> told;
    std::ifstream in(reports);
    for (std::string line; std::getline(in, line);) told.push_back(line);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("路径过长"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("260"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("XDG_DATA_HOME"), std::string::npos) << told[0];
    if (!c.taken) {
      EXPECT_EQ(told[0].find("用户目录" + user), 0u) << told[0];
      EXPECT_NE(told[0].find("学到的词和更改的设置都无法保存"), std::string::npos) << told[0];
    }
    // The settings are saved where their file's whole name fits; where it
    // does not, the report says that they cannot be kept either.
    const bool settingsKept = c.taken && (user + "env.ini").size() < 260;
    EXPECT_EQ(told[0].find("更改的设置") == std::string::npos, settingsKept) << told[0];

    // Every entry there before is there after, byte for byte (env.ini is
    // the settings' save where its name fits); nothing is written
    // outside the data folder, and past the bound nothing at all.
    const std::map<std::string, std::string> after = Tree(base);
    const std::string inData = user.substr(base.size());
    for (const auto& [name, bytes] : before) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(after.count(name) != 0);
      if (c.taken && name == inData + "env.ini") continue;
      EXPECT_EQ(after.at(name), bytes);
    }
    EXPECT_EQ(after.at(inData + "env.ini") != before.at(inData + "env.ini"), settingsKept);
    for (const auto& [name, bytes] : after) {
      if (before.count(name) != 0) continue;
      EXPECT_TRUE(c.taken) << "written past the bound: " << name;
      EXPECT_EQ(name.rfind(inData, 0), 0u) << "written outside the data folder: " << name;
      EXPECT_LT(base.size() + name.size(), 260u) << "written under a name that does not fit: " << name;
    }
    // The learned address is kept where its file's whole name fits, and
    // only there.
    const std::string kept = inData + "ruzu_url.bin";
    EXPECT_EQ(after.count(kept) != 0, (user + "ruzu_url.bin").size() < 260);
    if (after.count(kept) != 0) {
      EXPECT_NE(after.at(kept).find(Utf16le(c_learned)), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(work)) << "the working folder was written";
    fs::remove_all(base);
  }
}

}  // namespace
}  // namespace py_dataFolder_test
