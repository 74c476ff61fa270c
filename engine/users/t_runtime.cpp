/*
 * Fills the process's runtime record at start-up. Init derives the data paths, a hex suffix hashed
 * from the user-profile path and the build number, then ComputeHostFlags sets the host-program
 * flags from name lists. Each list here holds only its terminating null, so every list test is
 * false. Each flag therefore reduces to its constant or to its m_inGame or m_inBrowser part. The
 * getters read what Init left.
 */
#include "users/t_runtime.h"

#include <iterator>

#include "base/ZVos.h"
#include "base/common.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/t_singleton.h"

namespace {

// The host-program name lists hold Windows program names; none of them can
// match a process on this platform, so every list is kept empty and the
// flags come out as the rules give for an unknown program.
constexpr const char16_t* c_aNoNames[] = {nullptr};

}  // namespace

t_runtime::t_runtime() = default;

t_runtime* GetRuntime() {
  return &t_singleton<t_runtime>::Get([] { return new t_runtime(); });
}

bool t_runtime::Init(t_error&) {
  // Only the first call does the work. A short name set by SetProcessShortName before Init
  // survives it, because Init fills the name only when it is empty.
  if (m_inited) return true;
  m_safeMode = false;
  m_systemUser = false;

  const char16_t* appData = ZVGetAppDataPath();
  // A null folder from the OS layer gives an empty path. The user-profile path takes the same
  // value.
  m_appDataPath = t_path(appData != nullptr ? appData : u"");
  m_userProfilePath = m_appDataPath;
  // The suffix is the 32-bit hash of the profile path written in base 16. That is at most 8 digits
  // plus the terminator, which fits the 17-unit buffer; a hash of 4096 gives "1000".
  crt__ultow_s(n_commonFunc::HashStringToDword(m_userProfilePath.sz()), m_userPathSuffix, std::size(m_userPathSuffix),
               16);

  const char16_t* build = n_imeVersion::GetBuildVersionString();
  // A missing build string becomes "0000".
  crt_wcscpy_s(m_buildNo, std::size(m_buildNo), build != nullptr ? build : u"0000");
  m_commandLine.Reset();
  m_processName = u"unknown";
  // Per-application data is named after the short name, which must never be
  // empty; the program's own name is not known here.
  if (m_processShortName.IsEmpty()) m_processShortName = u"unknown";

  ComputeHostFlags();
  m_inited = true;
  return true;
}

void t_runtime::ComputeHostFlags() {
  m_resetComp = false;
  m_disableTSF = false;
  // With empty lists, m_needTopmost and m_correctUiStatus both equal m_inBrowser.
  m_needTopmost = CheckInCommandList(c_aNoNames) || m_inBrowser;
  m_correctUiStatus = m_inBrowser && !CheckInCommandList(c_aNoNames);
  // This flag and m_showMenu negate a list test, so both come out true. NoLoadDll therefore
  // reports false and ShowMenu reports true.
  m_loadDll = !CheckInCommandList(c_aNoNames);
  m_fixRecomp = CheckInCommandList(c_aNoNames) || CheckInProcessList(c_aNoNames);
  // This is the only flag read from system state: it is false exactly while IsInLogon reports
  // true.
  m_runExe = !n_commonFunc::IsInLogon();
  m_forceDisplay = CheckInCommandList(c_aNoNames);
  m_forceHide = CheckInCommandList(c_aNoNames);
  // This flag, m_embBlack, m_editModeBlack, m_fnKeyBlack and m_pasteCtrlV all reduce to m_inGame.
  m_outputUseIMC = m_inGame || CheckInCommandList(c_aNoNames);
  m_correctCandNum = CheckInCommandList(c_aNoNames);
  m_correctHintComp = CheckInCommandList(c_aNoNames);
  m_embBlack = m_inGame || CheckInCommandList(c_aNoNames) || CheckInProcessList(c_aNoNames);
  m_editModeBlack = m_inGame || CheckInCommandList(c_aNoNames);
  m_fnKeyBlack = m_inGame;
  m_noLayered = CheckInCommandList(c_aNoNames) || CheckInProcessList(c_aNoNames);
  m_noOutputReturn = CheckInCommandList(c_aNoNames);
  m_pasteCtrlV = m_inGame || CheckInCommandList(c_aNoNames);
  m_correctCompPos = CheckInCommandList(c_aNoNames);
  m_caretCompPos = CheckInCommandList(c_aNoNames);
  m_correctEnState = CheckInCommandList(c_aNoNames);
  m_correctProcessKey = false;
  m_cloudBlack = CheckInCommandList(c_aNoNames);
  m_noLongOutput = CheckInCommandList(c_aNoNames);
  m_correctCandSize = CheckInProcessList(c_aNoNames);
  m_immSaveProc = CheckInCommandList(c_aNoNames);
  // ExploreProcessId reports this -1.
  m_browserIndex = -1;
  m_menuBlack = false;
  m_smallStack = CheckInCommandList(c_aNoNames);
  m_showMenu = !CheckInProcessList(c_aNoNames);
}

// The returned pointer is to the member, so a pointer kept from an earlier call shows the value
// read by the latest call.
t_path* t_runtime::GetInstallPath() {
  const char16_t* dir = ZVGetSystemDictPath();
  m_installPath = t_path(dir != nullptr ? dir : u"");
  return &m_installPath;
}

bool t_runtime::SetAppDataPath(t_error&, const char16_t* path) {
  // A null path gives an empty path. The call always succeeds and err is never written.
  m_appDataPath = t_path(path != nullptr ? path : u"");
  return true;
}

void t_runtime::SetProcessShortName(const char16_t* name) {
  // A null or empty name becomes "unknown", which keeps the short name non-empty.
  m_processShortName = (name != nullptr && *name != 0) ? name : u"unknown";
}

bool t_runtime::IsProcessName(const char16_t* name) const {
  // Case is ignored: a short name "Notepad" matches "notepad".
  return name != nullptr && crt_wcsicmp(m_processShortName.sz(), name) == 0;
}

bool t_runtime::IsInCommandLine(const char16_t* name) const {
  // An empty name is refused, because a substring search for "" would match any text.
  return name != nullptr && *name != 0 && crt_wcsstr(m_searchText.sz(), name) != nullptr;
}

bool t_runtime::CheckInCommandList(const char16_t* const* list) const {
  // A null list, or one whose first element is null, gives false.
  for (; list != nullptr && *list != nullptr; ++list)
    if (IsInCommandLine(*list)) return true;
  return false;
}

bool t_runtime::CheckInProcessList(const char16_t* const* list) const {
  for (; list != nullptr && *list != nullptr; ++list)
    if (IsProcessName(*list)) return true;
  return false;
}

bool t_runtime::IsImeVersionSameToReg(t_error&, bool& same) const {
  // Reports the same version and success without looking anything up.
  same = true;
  return true;
}
