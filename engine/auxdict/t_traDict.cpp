/*
 * Holds the traditional phrase dictionary: Load finds the system file and maps it, then
 * t_traDictOperator checks and reads its image. A file with a bad format is unmapped, so IsValid
 * stays false and a later Load tries again.
 */
#include "auxdict/t_traDict.h"

#include "auxdict/n_auxFolders.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"

t_traDict& t_traDict::Instance() {
  return t_singleton<t_traDict>::Get([] { return new t_traDict(); });
}

bool t_traDict::Load(t_error& err) {
  if (IsValid()) return true;
  t_path path;
  return GetDictPath(err, path) && Attach(err, path);
}

bool t_traDict::GetDictPath(t_error& err, t_path& out) {
  out = n_auxFolders::SystemFile(u"ruzu_tra.bin");
  return !out.IsEmpty() || (err << u"获取繁体词库路径失败");
}

bool t_traDict::Attach(t_error& err, const t_path& path) {
  m_map.Destroy();
  // The operator is reset before remapping so it never keeps pointers into the old mapping.
  m_operator = t_traDictOperator();
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return err << u"Load Tra Dict error!";
  if (!m_map.OpenFile(err, lock, path.sz(), n_crossProcessNames::c_traditionalMap)) return false;
  // The shared-memory lock covers only opening the map; parsing the image runs without it.
  lock.Unlock();
  if (!m_operator.Init(static_cast<const unsigned char*>(m_map.GetBasePtr()), m_map.GetLength())) {
    m_map.Destroy();
    return err << u"繁体词库格式错误";
  }
  return true;
}

int t_traDict::MatchPrefix(t_error&, char16_t* out, int capacity, const char16_t* text, int length) const {
  return m_operator.MatchPrefix(out, capacity, text, length);
}
