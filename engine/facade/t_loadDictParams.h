// t_loadDictParams: the files that the engine's start-up attaches, as full
// paths (null skips an item), and the two settings the load reads. Filled by
// n_convertor::LoadDictionary on the engine's thread and used only during
// that call.
#pragma once

#include "base/t_path.h"

struct t_loadDictParams {
  t_path szPy;        // ruzu_py.bin, system folder: required
  t_path szHz;        // ruzu_hz.bin, system folder: required
  t_path szAnnex;     // ruzu_annex.bin, system folder: optional
  t_path szCore;      // ruzu_core.bin, system folder: required
  t_path szCoreUp;    // ruzu_coreup.bin, user folder: used when newer
  t_path szSysModel;  // sysmodel.bin, system folder: rebuilds a missing ruzu_core.bin
  t_path szExt;       // ruzu_ext.bin, user folder
  t_path szUsr;       // ruzu_usr_v1.bin, user folder
  t_path szQuick;     // ruzu_quick.bin, system folder: optional
  t_path szPred;      // ruzu_pred.bin, system folder: association, optional
  bool bUserPhrase = false;
  bool bEnableCloudRequest = false;
};
