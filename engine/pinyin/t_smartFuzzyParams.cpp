/*
 * Reads the smart-fuzzy thresholds from a text file of three lines: a format version that must
 * equal c_formatVersion, a content version of at least 1, and the four comma-separated values.
 * Every line is checked before anything is stored, so a failed load leaves the previous values and
 * content version in force; the no-argument Load resolves the current user's file first.
 */
#include "pinyin/t_smartFuzzyParams.h"

#include <climits>

#include "base/crt.h"
#include "base/t_fileText.h"
#include "base/t_singleton.h"
#include "base/t_userHooks.h"

namespace {

// One whole decimal integer (blanks around it allowed) into value; false
// for anything else or a value outside 32 bits.
bool ScanInt(const char16_t* line, int32_t& value) {
  long long v = 0;
  char16_t rest[2] = {};
  // The trailing %1s matches any non-blank text after the number, so "42" and " 42 " give 1 and
  // pass, while "42x" or "4 2" give 2 and fail.
  const int got = crt_swscanf_s(line, u" %lld %1s", &v, rest, 2u);
  if (got != 1 || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

bool t_smartFuzzyParams::Load(t_error& err, const t_path& path) {
  if (!path.FileExists()) return t_error::SUCCEED();
  t_fileTextRead file;
  if (!file.Open(err, path, nullptr, 936)) return err << u"加载智能模糊音提示判断条件参数失败";

  const char16_t* line = file.GetNextLine(true);
  if (line == nullptr) return err << u"SFP参数文件找不到格式版本号";
  int32_t format = 0;
  if (!ScanInt(line, format) || format != c_formatVersion) return err << u"SFP参数文件的格式版本号错误";

  line = file.GetNextLine(true);
  if (line == nullptr) return err << u"SFP参数文件找不到内容版本号";
  int32_t content = 0;
  if (!ScanInt(line, content) || content < 1) return err << u"SFP参数文件的内容版本号错误";

  line = file.GetNextLine(true);
  if (line == nullptr) return err << u"SFP参数文件找不到参数值行";
  int maxUsr = 0;
  int maxSys = 0;
  int minFreq = 0;
  float ratio = 0;
  // A line such as "0,3,100,1.5" fills all four; a shorter one yields fewer than 4 and fails.
  if (crt_swscanf_s(line, u"%d,%d,%d,%f", &maxUsr, &maxSys, &minFreq, &ratio) < 4)
    return err << u"SFP参数文件的参数值行格式不正确";
  if (maxUsr < 0 || maxSys < 0 || minFreq < 0 || ratio < 0) return err << u"SFP参数文件的参数值不正确";

  m_params = t_params(maxUsr, maxSys, static_cast<short>(minFreq), ratio);
  m_contentVersion = content;
  return t_error::SUCCEED();
}

bool t_smartFuzzyParams::Load(t_error& err) {
  const t_path file = t_userHooks::GetUserFile(c_fileName);
  // Without a user file the values in force stay, as for a missing file.
  if (file.IsEmpty()) return t_error::SUCCEED();
  return Load(err, file);
}

t_smartFuzzyParams* smartFuzzyParamsSingleton() { return &t_singleton<t_smartFuzzyParams>::Get(); }
