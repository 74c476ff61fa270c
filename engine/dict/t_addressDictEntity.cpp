/*
 * Address dictionary over ruzu_address.bin in the user folder. GetCurrentFileName keeps the cached
 * name until a refresh finds the user folder changed. GetWord_Ex reads a position's words from the
 * image the base returns for the caller's lock. It chooses between the major part and the minor
 * block area by the gateway.
 */
#include "dict/t_addressDictEntity.h"

#include "base/crt.h"
#include "base/t_userHooks.h"
#include "dict/t_minorUsrDict.h"

t_addressDictEntity::t_addressDictEntity(const char16_t* blockName, const char16_t* appName)
    : t_usrDictEntity(blockName, appName, t_versionReg::vrAddressDict) {}

const char16_t* t_addressDictEntity::GetFileNameNoExt() const { return u"ruzu_address"; }

t_versionReg::t_serial t_addressDictEntity::GetSerialForVersion() const { return t_versionReg::vrAddressDict; }

bool t_addressDictEntity::GetCurrentFileName(t_error& err, const char16_t*& name, bool refresh) {
  name = m_fileName;
  // Without refresh, a name already built is returned as it stands.
  if (m_nameReady && !refresh) return true;
  bool unchanged = false;
  if (!RefreshUserFolder(err, unchanged)) return false;
  // An unchanged folder keeps the previous name, so the file is not renamed on every refresh.
  if (unchanged) return true;
  m_nameReady = false;
  m_fileName[0] = 0;
  SetFileName(t_userHooks::UserFileIn(m_userDir, u"ruzu_address.bin").sz());
  return true;
}

int t_addressDictEntity::GetWord_Ex(t_lockerMemSharable& lock, int32_t pos, int32_t* ids, uint16_t* flags,
                                    int32_t* values, int max) {
  unsigned char* image = GetBasePtr(lock);
  if (image == nullptr) return -1;
  t_UDHeaderMgr mgr(image);
  const t_majorUsrDict major(&mgr);
  // Positions below the gateway index the major part; positions at or past it are offsets into the
  // minor area.
  if (pos < mgr.GetGateWay()) return major.GetWord_Address(pos, ids, flags, values, max);
  const t_minorUsrDict minor(&mgr);
  const int32_t block = pos - mgr.GetGateWay();
  int n = minor.GetWord_Address(block, ids, flags, values, max);
  int32_t index = -1;
  // After the minor words, if room is left, the major part is searched over all its entries for
  // the same pinyin, and that entry's words fill the remaining max - n slots.
  if (n > 0 && n < max && major.Search(minor.GetPyLstr(block), index, 0, major.GetPysCounter() - 1))
    n += major.GetWord_Address(index, ids + n, flags + n, values + n, max - n);
  return n;
}
