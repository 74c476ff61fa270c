// t_runtime: what the engine knows about the process it runs in: the install
// (system data) folder, the per-user data root and a suffix derived from it,
// the build number, the program's name and the host-program flags. One
// instance per process, reached through GetRuntime(); start-up calls Init
// before anything else. Init and the setters take no lock: the engine calls
// them from its one thread; the getters only read.
#pragma once

#include "base/t_error.h"
#include "base/t_path.h"
#include "base/t_str.h"

class t_runtime {
 public:
  t_runtime();
  t_runtime(const t_runtime&) = delete;
  t_runtime& operator=(const t_runtime&) = delete;

  // Fills the object once; later calls succeed at once.
  bool Init(t_error& err);
  bool IsInited() const { return m_inited; }

  // The system data folder, read anew from the OS layer at every call.
  t_path* GetInstallPath();
  t_path* GetAppDataPath() { return &m_appDataPath; }
  // Replaces the application-data path only; the user-profile path and the
  // suffix keep what Init computed.
  bool SetAppDataPath(t_error& err, const char16_t* path);
  t_path* GetUserProfilePath() { return &m_userProfilePath; }
  const char16_t* GetUserPathSuffix() const { return m_userPathSuffix; }
  const char16_t* GetBuildNoString() const { return m_buildNo; }
  const char16_t* GetCommandLine() const { return m_commandLine.sz(); }
  // Never empty once Init ran: per-application files are named after it.
  const char16_t* GetProcessShortName() const { return m_processShortName.sz(); }
  void SetProcessShortName(const char16_t* name);
  const char16_t* GetProcessName() const { return m_processName.sz(); }

  // The short name equals name, ignoring case.
  bool IsProcessName(const char16_t* name) const;
  // The searched command-line text contains name.
  bool IsInCommandLine(const char16_t* name) const;
  // Either test for any name of a null-terminated list.
  bool CheckInCommandList(const char16_t* const* list) const;
  bool CheckInProcessList(const char16_t* const* list) const;

  // There is one installed version on this platform: always the same.
  bool IsImeVersionSameToReg(t_error& err, bool& same) const;
  int GetType() const { return m_installType; }

  bool IsVista() const { return m_vista; }
  bool IsVistaIE7() const { return m_vistaIE7; }
  bool NeedResetComp() const { return m_resetComp; }
  bool IsDisableTSF() const { return m_disableTSF; }
  bool IsInGame() const { return m_inGame; }
  bool IsInBrowser() const { return m_inBrowser; }
  bool IsInBrowser2() const { return m_inBrowser2; }
  bool IsInSafeMode() const { return m_safeMode; }
  bool IsSystemUser() const { return m_systemUser; }
  bool IsNeedTopmost() const { return m_needTopmost; }
  bool IsNeedCorrectUiStatus() const { return m_correctUiStatus; }
  bool InEmbBlackList() const { return m_embBlack; }
  bool InEditModeBlackList() const { return m_editModeBlack; }
  bool InFnKeyBlackList() const { return m_fnKeyBlack; }
  bool NoLoadDll() const { return !m_loadDll; }
  bool IsFixRecomp() const { return m_fixRecomp; }
  bool NoRunExe() const { return !m_runExe; }
  bool ForceDisplay() const { return m_forceDisplay; }
  bool CorrectHintComp() const { return m_correctHintComp; }
  bool PasteUseCtrlV() const { return m_pasteCtrlV; }
  bool CorrectCompPos() const { return m_correctCompPos; }
  bool CaretUseCompPos() const { return m_caretCompPos; }
  bool CorrectEnState() const { return m_correctEnState; }
  bool CorrectProcessKey() const { return m_correctProcessKey; }
  bool IsForceLayered() const { return m_forceLayered; }
  bool ForceHide() const { return m_forceHide; }
  bool ForceOutputUseIMC() const { return m_outputUseIMC; }
  bool IsNoLayered() const { return m_noLayered; }
  bool CorrectCandNum() const { return m_correctCandNum; }
  bool InCloudBlackList() const { return m_cloudBlack; }
  bool NoLongOutput() const { return m_noLongOutput; }
  bool NoOutputReturn() const { return m_noOutputReturn; }
  bool CorrectCandSize() const { return m_correctCandSize; }
  bool IsInImmSaveProc() const { return m_immSaveProc; }
  int ExploreProcessId() const { return m_browserIndex; }
  bool CorrectActive() const { return m_correctActive; }
  bool GetXMenuInBlackList() const { return m_menuBlack; }
  bool IsSmallStack() const { return m_smallStack; }
  bool ShowMenu() const { return m_showMenu; }

 private:
  void ComputeHostFlags();

  bool m_vista = false;
  bool m_vistaIE7 = false;
  bool m_resetComp = false;
  bool m_disableTSF = false;
  bool m_inGame = false;
  bool m_inBrowser = false;
  bool m_inBrowser2 = false;
  bool m_safeMode = false;
  bool m_systemUser = false;
  bool m_needTopmost = false;
  bool m_correctUiStatus = false;
  t_path m_installPath;
  t_path m_appDataPath;
  t_path m_userProfilePath;
  char16_t m_userPathSuffix[17] = {};
  char16_t m_buildNo[11] = {};
  t_str m_commandLine;
  t_str m_searchText;
  t_str m_processShortName;
  t_str m_processName;
  bool m_inited = false;
  bool m_embBlack = false;
  bool m_editModeBlack = false;
  bool m_fnKeyBlack = false;
  bool m_loadDll = true;
  bool m_fixRecomp = false;
  bool m_runExe = true;
  bool m_forceDisplay = false;
  bool m_correctHintComp = false;
  bool m_pasteCtrlV = false;
  bool m_correctCompPos = false;
  bool m_caretCompPos = false;
  bool m_correctEnState = false;
  bool m_correctProcessKey = false;
  bool m_forceLayered = false;
  bool m_forceHide = false;
  bool m_outputUseIMC = false;
  bool m_noLayered = false;
  bool m_correctCandNum = false;
  bool m_cloudBlack = false;
  bool m_noLongOutput = false;
  bool m_noOutputReturn = false;
  bool m_correctCandSize = false;
  bool m_immSaveProc = false;
  int m_browserIndex = -1;
  int m_installType = 0;
  bool m_correctActive = false;
  bool m_menuBlack = false;
  bool m_smallStack = false;
  bool m_showMenu = true;
};

// The process's instance, made at the first call (safe against concurrent
// first callers) and destroyed at exit.
t_runtime* GetRuntime();
