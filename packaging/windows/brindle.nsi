; BrindleSetup.exe: installs Brindle for every user of the machine.
;
; The program folder (chosen by the user, default "C:\Program Files\Brindle") gets the files of
; the Windows install layout; the engine goes into the Windows folder, where Brindle.exe looks
; for it. The setup then runs the registrar, adds a Start-menu entry and registers its
; uninstaller. make_setup.cmake runs makensis on this script with these defines:
;   VERSION         the project's version (a.b.c)
;   OUTFILE         the setup program to write
;   LISTS           the folder of the lists made from STAGE: install.nsh, uninstall.nsh and
;                   engine.nsh (ENGINE, the engine's file, and ESTIMATED_SIZE_KB)
;   BRINDLE         the front-end's file name; REGISTRAR the registrar's; ICON its icon
; The user's settings (ShellApp.ini, CodeOut.ini) and decompiled sources in the program folder
; are never written or removed here.

Unicode true
Target amd64-unicode
ManifestSupportedOS all
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include "${LISTS}/engine.nsh"

!define PRODUCT "Brindle"
!define PUBLISHER "The Brindle developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brindle"
!define UNINSTALLER "Uninstall.exe"
; A Jad.exe that was in the Windows folder before the setup put its own there, kept in the
; program folder and put back by the uninstaller.
!define REPLACED_ENGINE "Jad.exe.replaced"
; The association Typebind.exe writes: the extension's key names the file type, whose open
; command starts Brindle.exe with the file.
!define EXTENSION_KEY ".Class"
!define FILE_TYPE "CoolBrindle"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; A 64-bit program that every user may run but none may change: the machine's 64-bit program
; folder. An earlier install's folder is offered again.
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The engine's size and last write time as "size:high:low", or "" when there is none: enough to
; tell the file the setup placed from one put there later. RESULT is none of $R7 to $R9.
!macro ENGINE_STAMP RESULT
  Push $R7
  Push $R8
  Push $R9
  StrCpy ${RESULT} ""
  ClearErrors
  GetFileTime "$WINDIR\Jad.exe" $R7 $R8
  ${IfNot} ${Errors}
    FileOpen $R9 "$WINDIR\Jad.exe" r
    ${IfNot} ${Errors}
      FileSeek $R9 0 END ${RESULT}
      FileClose $R9
      StrCpy ${RESULT} "${RESULT}:$R7:$R8"
    ${EndIf}
  ${EndIf}
  Pop $R9
  Pop $R8
  Pop $R7
!macroend

; Where Windows does not ask for an administrator (its user account control turned off), a
; user without the rights is told so before anything is written.
!define NEEDS_ADMINISTRATOR "Installing or removing ${PRODUCT} needs an administrator: it writes to the Windows folder and to the machine's registry."
!macro REQUIRE_ADMINISTRATOR
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "${NEEDS_ADMINISTRATOR}" /SD IDOK
    SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro REQUIRE_ADMINISTRATOR
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  !insertmacro REQUIRE_ADMINISTRATOR
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Brindle"
  ; An earlier install is removed first by its own uninstaller, which takes away what it put
  ; there (files this version no longer has among them) and leaves the user's files.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    DetailPrint "Removing the earlier install in $0"
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0'
    ; Run in place, it cannot remove itself.
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  !include "${LISTS}/install.nsh"

  ; A Jad.exe already in the Windows folder is not the setup's (an earlier install's was
  ; removed above): it is kept for the uninstaller to put back.
  ${If} ${FileExists} "$WINDIR\Jad.exe"
  ${AndIfNot} ${FileExists} "$INSTDIR\${REPLACED_ENGINE}"
    DetailPrint "Keeping the Jad.exe found in $WINDIR as $INSTDIR\${REPLACED_ENGINE}"
    CopyFiles /SILENT "$WINDIR\Jad.exe" "$INSTDIR\${REPLACED_ENGINE}"
  ${EndIf}
  SetOutPath "$WINDIR"
  File "/oname=Jad.exe" "${ENGINE}"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ExecWait '"$INSTDIR\${REGISTRAR}"'
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${BRINDLE}" "" "$INSTDIR\${BRINDLE}" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${BRINDLE},0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE_KB}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  !insertmacro ENGINE_STAMP $1
  WriteRegStr HKLM "${UNINSTALL_KEY}" "EngineStamp" $1
SectionEnd

; Removes the association under one hive's classes when its open command still starts this
; install's Brindle.exe; another program's (or another copy's) association stays.
!macro REMOVE_ASSOCIATION HIVE
  ReadRegStr $0 ${HIVE} "Software\Classes\${FILE_TYPE}\Shell\Open\Command" ""
  ${If} $0 == '"$INSTDIR\${BRINDLE}" "%1"'
    DeleteRegKey ${HIVE} "Software\Classes\${FILE_TYPE}"
    ReadRegStr $0 ${HIVE} "Software\Classes\${EXTENSION_KEY}" ""
    ${If} $0 == "${FILE_TYPE}"
      DeleteRegValue ${HIVE} "Software\Classes\${EXTENSION_KEY}" ""
      DeleteRegKey /ifempty ${HIVE} "Software\Classes\${EXTENSION_KEY}"
    ${EndIf}
  ${EndIf}
!macroend

Section "Uninstall"
  ; The engine only when it is still the file the setup placed; then a Jad.exe that was there
  ; before goes back.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "EngineStamp"
  !insertmacro ENGINE_STAMP $1
  ${If} $0 != ""
  ${AndIf} $0 == $1
    Delete "$WINDIR\Jad.exe"
    ${If} ${FileExists} "$INSTDIR\${REPLACED_ENGINE}"
      CopyFiles /SILENT "$INSTDIR\${REPLACED_ENGINE}" "$WINDIR\Jad.exe"
      Delete "$INSTDIR\${REPLACED_ENGINE}"
    ${EndIf}
  ${EndIf}

  !insertmacro REMOVE_ASSOCIATION HKLM
  !insertmacro REMOVE_ASSOCIATION HKCU

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !include "${LISTS}/uninstall.nsh"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: the user's settings and sources keep it.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
