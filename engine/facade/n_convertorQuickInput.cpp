#include "facade/n_convertorQuickInput.h"

#include "auxdict/t_quickInputDict.h"
#include "facade/n_convertorAuxAccess.h"
#include "facade/n_convertorSupport.h"

namespace n_convertor {

namespace {

constexpr const char16_t* c_noUsageStore = u"快捷输入使用数据不可用";

}  // namespace

int SearchQuickInput(t_error& err, const char16_t* text, t_quickInputEntry**& out) {
  g_convertorHeap.Clear();
  out = nullptr;
  const t_quickInputDict* dict = QuickInputDict();
  int count = 0;
  if (dict == nullptr || !dict->MatchByString(err, g_convertorHeap, text, out, count)) return -1;
  return count;
}

int GetQuickInputByType(t_error& err, e_quickTypeL1 type, int typeL2, int typeL3, t_quickInputEntry**& out) {
  g_convertorHeap.Clear();
  out = nullptr;
  const t_quickInputDict* dict = QuickInputDict();
  int count = 0;
  if (dict == nullptr || !dict->MatchByType(err, g_convertorHeap, type, typeL2, typeL3, out, count)) return -1;
  return count;
}

int GetQuickInputLastUsed(t_error& err, e_quickTypeL1, t_quickInputEntry**& out) {
  out = nullptr;
  err << c_noUsageStore;
  return -1;
}

bool LearnQuickInputBySysIndex(t_error& err, int) { return err << c_noUsageStore; }

bool LearnQuickInput(t_error& err, e_quickTypeL1, int, const unsigned char*, const unsigned char*,
                     const unsigned char*) {
  return err << c_noUsageStore;
}

bool LearnQuickInput(t_error& err, e_quickTypeL1, int, const char16_t*, const char16_t*, const char16_t*) {
  return err << c_noUsageStore;
}

}  // namespace n_convertor
