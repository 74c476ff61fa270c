/*
 * Holds the typing counts of one user in a renewable block shared by processes and keeps them in a
 * binary file. t_renewAble fills the block: PrepareLoadPath records the current user's id and file
 * path, then Load allocates a t_data, initialises it and reads the file into it. Each public call
 * locks the block with t_lockerMemSharable, reaches the image through GetData and changes it in
 * place. AddWordAt shifts the newest-first second and hour arrays by the time since the last
 * commit before counting. Save writes a copy taken under the lock, and MergeEnv moves counts kept
 * in the user's settings into the image.
 */
#include "auxdict/t_inputStatistics.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/n_crossProcessNames.h"
#include "base/t_fileBuffer.h"
#include "base/t_fileText.h"
#include "base/t_singleton.h"
#include "base/t_str.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace {

constexpr const char16_t* c_statisticsBlockName = n_crossProcessNames::c_inputStatisticsBlock;
constexpr const char16_t* c_statisticsFileName = u"InputStaticstics.dat";
constexpr const char16_t* c_saveFailed = u"保存字数统计数据失败";
constexpr unsigned int c_statisticsNoSuffix = 0xFFFFFFFF;

// Moves the entries of a newest-first array d places older: entry i takes
// the old entry i - d; entries with no source become zero. A negative d
// (the clock went back) moves them the other way.
template <typename T>
void ShiftBuckets(T* entries, int n, int64_t d) {
  if (d == 0) return;
  // A shift of n places or more leaves no entry with a source, so the array is simply cleared:
  // with n = 60 and d = 90 every second count becomes zero.
  if (d >= n || d <= -n) {
    std::memset(static_cast<void*>(entries), 0, sizeof(T) * static_cast<size_t>(n));
    return;
  }
  const int k = static_cast<int>(d > 0 ? d : -d);
  const size_t moved = sizeof(T) * static_cast<size_t>(n - k);
  // memmove is used because source and target overlap; with n = 60 and d = 3, entries 0..56 move
  // to 3..59 and entries 0..2 are zeroed.
  if (d > 0) {
    std::memmove(static_cast<void*>(entries + k), entries, moved);
    std::memset(static_cast<void*>(entries), 0, sizeof(T) * static_cast<size_t>(k));
  } else {
    std::memmove(static_cast<void*>(entries), entries + k, moved);
    std::memset(static_cast<void*>(entries + (n - k)), 0, sizeof(T) * static_cast<size_t>(k));
  }
}

bool ReadItem(t_error& err, t_byteStreamRead& in, t_inputStatistics::t_data::t_item& item) {
  return in.ReadDword(err, item.local) && in.ReadDword(err, item.remote) && in.ReadDword(err, item.speed);
}

bool WriteItem(t_error& err, t_byteStreamWrite& out, const t_inputStatistics::t_data::t_item& item) {
  return out.WriteDword(err, item.local) && out.WriteDword(err, item.remote) && out.WriteDword(err, item.speed);
}

bool ReadInt64(t_error& err, t_byteStreamRead& in, int64_t& v) {
  unsigned long long raw = 0;
  if (!in.ReadDword64(err, raw)) return false;
  v = static_cast<int64_t>(raw);
  return true;
}

void DumpTime(t_fileTextWrite& out, const char16_t* label, int64_t seconds) {
  t_str when;
  when.FormatTime(static_cast<time_t>(seconds), u"%Y-%M-%D(%W) %h:%m:%s");
  out.Printf(u"%s%lld ", label, static_cast<long long>(seconds));
  out << when.sz() << t_fileTextWrite::endl;
}

void DumpItem(t_fileTextWrite& out, const char16_t* prefix, int index, const t_inputStatistics::t_data::t_item& item) {
  out.Printf(u"%s_%d_local: %u\r\n", prefix, index, item.local);
  out.Printf(u"%s_%d_remote: %u\r\n", prefix, index, item.remote);
  out.Printf(u"%s_%d_speed: %u\r\n", prefix, index, item.speed);
}

}  // namespace

// ---- t_data ----------------------------------------------------------------

void t_inputStatistics::t_data::t_clock::Init() {
  seconds = static_cast<int64_t>(std::time(nullptr));
  tick = ZVGetTickCount();
}

int64_t t_inputStatistics::t_data::t_clock::now() {
  // Only whole seconds are added, and tick advances by exactly those seconds so the remainder
  // carries over: tick 10000 read at 12500 gives elapsed 2, seconds + 2 and tick 12000, leaving
  // 500 ms for the next call.
  const uint32_t elapsed = (ZVGetTickCount() - tick) / 1000u;
  seconds += elapsed;
  tick += elapsed * 1000u;
  return seconds;
}

void t_inputStatistics::t_data::Init(uint32_t id) {
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  uid = id;
  tick = ZVGetTickCount();
  clock.Init();
}

void t_inputStatistics::t_data::Reset() { Init(uid); }

void t_inputStatistics::t_data::AddWord(uint32_t k) {
  const int64_t now = Now();
  AddWordAt(k, now, ZVGetTickCount());
}

void t_inputStatistics::t_data::AddWordAt(uint32_t k, int64_t now, uint32_t nowTick) {
  // A start below 1000000000 or after now counts as unknown and becomes now, and last is raised to
  // it so the shifts below never measure from an earlier time.
  if (start < 1000000000 || start > now) start = now;
  if (last < start) last = start;
  // Seconds shift by the seconds since the last commit and hours by the change of hour number:
  // last = 7199 and now = 7201 are 2 seconds apart, yet they fall in hours 1 and 2, so the hour
  // array moves by one place.
  ShiftBuckets(seconds, c_seconds, now - last);
  ShiftBuckets(hours, c_hours, now / 3600 - last / 3600);
  seconds[0] += k;
  hours[0].local += k;
  totals.local += k;
  last = now;
  tick = nowTick;
  // The speed is the sum of the last 60 one-second counts, the characters of the past minute;
  // SetSpeed keeps it only when it beats the stored best.
  uint32_t speed = 0;
  for (uint32_t count : seconds) speed += count;
  hours[0].SetSpeed(speed);
  totals.SetSpeed(speed);
}

bool t_inputStatistics::t_data::Load(t_error& err, const t_path& path) {
  // A missing file is success and leaves the image as Init made it; a file that fails to read is
  // moved aside and the error is cleared, so only a failed move reaches the caller.
  if (!path.FileExists() || LoadFromFile(err, path)) return t_error::SUCCEED();
  err << u"加载字数统计数据失败";
  if (!path.DeleteAndBackup(err)) return false;
  err.Reset();
  return t_error::SUCCEED();
}

bool t_inputStatistics::t_data::LoadFromFile(t_error& err, const t_path& path) {
  // Only the counts and times are cleared; uid and the clock keep the values set by Init.
  start = 0;
  last = 0;
  totals = {};
  std::memset(seconds, 0, sizeof seconds);
  std::memset(static_cast<void*>(hours), 0, sizeof hours);
  tick = ZVGetTickCount();

  t_fileBufferRead in;
  if (!in.Open(err, path, nullptr, t_fileBufferRead::e_wholeFile)) return false;
  int64_t fileStart = 0;
  int64_t fileLast = 0;
  if (!ReadInt64(err, in, fileStart) || !ReadInt64(err, in, fileLast)) return err << c_saveFailed;
  start = fileStart;
  last = fileLast;
  uint32_t marker = 0;
  if (!ReadItem(err, in, totals) || !in.ReadDword(err, marker)) return false;
  // The short form ends after the totals.
  if (marker != c_marker) return t_error::SUCCEED();

  // Counts beyond what the image keeps are skipped; a count that promises
  // more than the file holds is refused before anything is read.
  uint32_t n = 0;
  // Each second count takes 4 bytes, so 100 remaining bytes allow a count of at most 25; entries
  // past c_seconds are still read so that the hour part starts at the right place.
  if (!in.ReadDword(err, n) || n > in.GetRemain() / 4) return err << u"字数统计数据长度错误";
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t v = 0;
    if (!in.ReadDword(err, v)) return false;
    if (i < c_seconds) seconds[i] = v;
  }
  // Each hour item takes 12 bytes, so the same check uses 12.
  if (!in.ReadDword(err, n) || n > in.GetRemain() / 12) return err << u"字数统计数据长度错误";
  for (uint32_t j = 0; j < n; ++j) {
    t_item item{};
    if (!ReadItem(err, in, item)) return false;
    if (j < c_hours) hours[j] = item;
  }
  return t_error::SUCCEED();
}

bool t_inputStatistics::t_data::Save(t_error& err, const t_path& path) const {
  t_fileBufferWrite out;
  // Always the long form: 8 + 8 bytes of times, 12 of totals, the marker, then each array preceded
  // by its length, 8,920 bytes in all; Close, which writes to path, runs only after every write
  // succeeded.
  bool ok = out.WriteDword64(err, static_cast<unsigned long long>(start)) &&
            out.WriteDword64(err, static_cast<unsigned long long>(last)) && WriteItem(err, out, totals) &&
            out.WriteDword(err, c_marker) && out.WriteDword(err, c_seconds);
  for (int i = 0; ok && i < c_seconds; ++i) ok = out.WriteDword(err, seconds[i]);
  ok = ok && out.WriteDword(err, c_hours);
  for (int j = 0; ok && j < c_hours; ++j) ok = WriteItem(err, out, hours[j]);
  if (!ok || !out.Close(err, path)) return err << c_saveFailed;
  return t_error::SUCCEED();
}

bool t_inputStatistics::t_data::DumpTo(t_error& err, const t_path& path) const {
  t_fileTextWrite out;
  DumpTime(out, u"TimeStart: ", start);
  DumpTime(out, u"TimeEnd: ", last);
  DumpItem(out, u"History", 0, totals);
  out.Printf(u"Version: %u\r\n", c_marker);
  for (int i = 0; i < c_seconds; ++i) out.Printf(u"Second_%d: %u\r\n", i, seconds[i]);
  for (int j = 0; j < c_hours; ++j) DumpItem(out, u"Hour", j, hours[j]);
  if (!out.Close(err, path, nullptr)) return err << c_saveFailed;
  return t_error::SUCCEED();
}

uint32_t t_inputStatistics::t_data::GetSpeedCurrent(int64_t now) const {
  // After more than an hour without a commit the speed is 0; otherwise it is the sum of the second
  // counts as they stood at the last commit.
  if (now - last > 3600) return 0;
  uint32_t speed = 0;
  for (uint32_t count : seconds) speed += count;
  return speed;
}

void t_inputStatistics::t_data::ScanDay(int64_t dayStart, uint32_t& count, uint32_t& speed) const {
  count = 0;
  speed = 0;
  if (last < dayStart) return;
  // hours[i] is the hour i hours before the hour of last, so the day's first hour is at index j
  // and its last at j - 23: last in hour 1000 and dayStart in hour 990 give j = 10 and indices 10
  // down to 0.
  const int64_t j = last / 3600 - dayStart / 3600;
  const int64_t lowest = j - 23 > 0 ? j - 23 : 0;
  for (int64_t i = j; i >= lowest; --i) {
    if (i >= c_hours) continue;
    count += hours[i].Counter();
    if (hours[i].speed > speed) speed = hours[i].speed;
  }
}

uint32_t t_inputStatistics::t_data::GetSpeedDay(int64_t dayStart) const {
  uint32_t count = 0;
  uint32_t speed = 0;
  ScanDay(dayStart, count, speed);
  return speed;
}

uint32_t t_inputStatistics::t_data::GetCountDay(int64_t dayStart) const {
  uint32_t count = 0;
  uint32_t speed = 0;
  ScanDay(dayStart, count, speed);
  return count;
}

int64_t t_inputStatistics::t_data::GetIntervalHistory(int64_t& outStart, int64_t& outNow) const {
  outStart = 0;
  outNow = 0;
  if (start == 0 || last == 0 || last < start) return 0;
  outStart = start;
  outNow = last;
  return last - start;
}

int64_t t_inputStatistics::t_data::DayBreakAt(int n, int64_t now) {
  long tz = 0;
  if (crt__get_timezone(&tz) != 0) tz = 0;
  // now is shifted by tz, cut to whole days, stepped back n days and shifted back: with tz = 0,
  // now = 3 * 86400 + 500 and n = 1 the result is 2 * 86400. A failed read of tz uses 0.
  const int64_t day = (now - tz) / 86400;
  return (day - n) * 86400 + tz;
}

// ---- t_renewAble -----------------------------------------------------------

t_inputStatistics::t_renewAble::t_renewAble() : m_mutex(c_statisticsBlockName) {}

bool t_inputStatistics::t_renewAble::PrepareLoadPath(t_error& err) {
  uint32_t id = 0;
  if (!UserManagerSingleton()->GetCurrentUserId(err, id)) return false;
  m_uid = id;
  m_path = FilePath(id);
  return t_error::SUCCEED();
}

bool t_inputStatistics::t_renewAble::Load(t_error& err, unsigned char*& data, unsigned long& size) {
  data = nullptr;
  size = 0;
  // The image is handed to the caller through data and size; on a failed load it is freed here and
  // data stays null.
  auto* image = static_cast<t_data*>(std::malloc(sizeof(t_data)));
  if (image == nullptr) return err << u"加载字数统计数据失败";
  image->Init(m_uid);
  if (!image->Load(err, m_path)) {
    std::free(image);
    return false;
  }
  data = reinterpret_cast<unsigned char*>(image);
  size = sizeof(t_data);
  return t_error::SUCCEED();
}

// ---- t_inputStatistics -----------------------------------------------------

t_inputStatistics::t_inputStatistics()
    : m_memory(&m_renewer, c_statisticsBlockName, t_versionReg::vrInputStatistics, c_statisticsNoSuffix,
               t_blockMode::shared) {}

t_inputStatistics* inputStatisticsSingleton() { return &t_singleton<t_inputStatistics>::Get(); }

uint32_t t_inputStatistics::CountHz(const char16_t* text) {
  uint32_t n = 0;
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p)
    if (*p >= 0x4E00 && *p <= 0x9FA5) ++n;
  return n;
}

t_path t_inputStatistics::FilePath(uint32_t uid) {
  return UserManagerSingleton()->GetUserFile(uid, c_statisticsFileName);
}

t_inputStatistics::t_data* t_inputStatistics::GetData(t_error& err, t_lockerMemSharable& lock) {
  unsigned char* image = nullptr;
  if (!m_memory.GetBasePtr(err, lock, image, 0) || image == nullptr) return nullptr;
  // A block smaller than the image is refused rather than read past its end.
  if (m_memory.GetSize() < static_cast<int>(sizeof(t_data))) return nullptr;
  return reinterpret_cast<t_data*>(image);
}

bool t_inputStatistics::AddWord(t_error& err, t_env&, const char16_t* text) {
  const uint32_t k = CountHz(text);
  if (k == 0) return t_error::SUCCEED();
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"输入统计：追加数据失败";
  t_data* data = GetData(err, lock);
  if (data == nullptr) return err << u"输入统计：追加数据失败";
  data->AddWord(k);
  return t_error::SUCCEED();
}

bool t_inputStatistics::Save(t_error& err) {
  // The block's process mutex is held for the whole save, but the shared lock only while the copy
  // is taken, so the file is written without holding the block.
  t_mutex::t_locker procLock(nullptr, 100);
  t_mutex* procMutex = m_renewer.GetProcMutex();
  if (procMutex == nullptr || !procLock.Lock(err, *procMutex)) return err << u"字数统计数据保存失败";
  t_data copy;
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return false;
    const t_data* data = GetData(err, lock);
    if (data == nullptr) return false;
    std::memcpy(static_cast<void*>(&copy), data, sizeof copy);
  }
  // Without a user folder the counts live for the session only.
  const t_path path = FilePath(copy.uid);
  if (path.IsEmpty()) return err << u"字数统计数据保存失败：没有可用的用户目录";
  return copy.Save(err, path);
}

bool t_inputStatistics::GetUid(t_error& err, uint32_t& id) {
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"输入统计：合并Env数据失败";
  const t_data* data = GetData(err, lock);
  if (data == nullptr) return err << u"无法取得当前用户id";
  id = data->uid;
  return t_error::SUCCEED();
}

bool t_inputStatistics::MergeEnv(t_error& err) {
  constexpr const char16_t* failed = u"输入统计：合并Env数据失败";
  uint32_t uid = 0;
  if (!GetUid(err, uid)) return false;
  t_env env;
  if (!GetUserEnv()->GetEnv(err, env, uid)) return err << failed;
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return err << failed;
    t_data* data = GetData(err, lock);
    if (data == nullptr) return err << failed;
    // Settings counts are added to the local total, their best speed is kept only if higher, and
    // their first time replaces start only when it is earlier or start is unknown.
    data->totals.local += static_cast<uint32_t>(env.GetValueInt(INT_InputStatistics_HistoryCount));
    data->totals.SetSpeed(static_cast<uint32_t>(env.GetValueInt(INT_InputStatistics_SpeedMax)));
    const int64_t first = env.GetValueDword(DWORD_InputStatistics_TimeFirst);
    if (first != 0 && (data->start == 0 || data->start > first)) data->start = first;
  }
  // The settings values are zeroed before they are saved so that a later merge does not add the
  // same counts again.
  env.SetValueInt(INT_InputStatistics_HistoryCount, 0);
  env.SetValueInt(INT_InputStatistics_SpeedMax, 0);
  env.SetValueDword(DWORD_InputStatistics_TimeFirst, 0);
  if (!Save(err) || !GetUserEnv()->MergeSave(err, uid, env, true)) return err << failed;
  return t_error::SUCCEED();
}
