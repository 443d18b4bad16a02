; The Windows installer of Zolvane: the program and its command line beside
; it, with its licence and the notices of the others' work, a Start-menu
; entry (for the window only) and an
; uninstaller listed in Programs and Features. Per machine into Program
; Files by default; per user, without administrator rights, when the user
; chooses it or has no such rights. Built by the `installer` target of the
; Windows build (scripts/package-windows), which defines:
;   VERSION   the version shown to the user, e.g. 0.1
;   VERSION4  the same in four numbers, e.g. 0.1.0.0
;   EXE       the built zolvane.exe
;   CLI_EXE   the built zolvane-cli.exe, the console program
;   QT_CHINESE_TEXTS  Qt's own Chinese texts, qtbase_zh_CN.qm
;   LICENSE_TXT  the GNU GPL version 3, installed as LICENSE.txt
;   NOTICES_TXT  the third-party notices, installed as THIRD-PARTY-NOTICES.txt
;   ICON      the program's .ico
;   OUTFILE   the installer to write
Unicode true
; zolvane.exe is a 64-bit program: a 64-bit installer sees the 64-bit
; Program Files and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS all

!define APP_NAME "Zolvane"
!define PUBLISHER "Zolvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
BrandingText "${APP_NAME} ${VERSION}"

; Per machine when the account may, otherwise or by choice per user; a
; later installer and the uninstaller find the same place again through the
; uninstall key.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP_NAME}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
; The GNU GPL asks nothing of whoever only installs and runs the program:
; the page shows the terms, and its button goes on rather than agrees.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LICENSE_PAGE_BOTTOM)"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE_TXT}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one shown where the system's is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString SHORTCUT_COMMENT ${LANG_ENGLISH} "Give all files of a folder new names in one go"
LangString SHORTCUT_COMMENT ${LANG_SIMPCHINESE} "一次为文件夹中的所有文件改名"
LangString LICENSE_PAGE_BOTTOM ${LANG_ENGLISH} \
  "Zolvane is free software under the GNU GPL, version 3 or later. You need not accept the licence to install or use it."
LangString LICENSE_PAGE_BOTTOM ${LANG_SIMPCHINESE} \
  "Zolvane 是依照 GNU GPL 第 3 版或更新版本发布的自由软件。安装或使用它无须接受此许可证。"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${APP_NAME} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${APP_NAME} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "版权所有 (C) 2026 ${PUBLISHER}"

Function .onInit
  !insertmacro MULTIUSER_INIT
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "${APP_NAME}"
  SetOutPath "$INSTDIR"
  File "/oname=zolvane.exe" "${EXE}"
  File "/oname=zolvane-cli.exe" "${CLI_EXE}"
  File "/oname=LICENSE.txt" "${LICENSE_TXT}"
  File "/oname=THIRD-PARTY-NOTICES.txt" "${NOTICES_TXT}"
  SetOutPath "$INSTDIR\translations"
  File "${QT_CHINESE_TEXTS}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; MultiUser has chosen the Start menu of all users or of this one.
  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\zolvane.exe" "" \
    "$INSTDIR\zolvane.exe" 0 SW_SHOWNORMAL "" "$(SHORTCUT_COMMENT)"

  ; SHCTX is HKLM for a machine-wide installation and HKCU for a per-user
  ; one; the uninstaller is told which, so it removes the same entries.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zolvane.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"
  Delete "$INSTDIR\zolvane.exe"
  Delete "$INSTDIR\zolvane-cli.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\translations\qtbase_zh_CN.qm"
  RMDir "$INSTDIR\translations"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: whatever the user put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
