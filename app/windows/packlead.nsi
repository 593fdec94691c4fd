; The Windows installer of Packlead: the programs under Program Files, a Start-menu shortcut and an
; uninstaller that Windows lists with the installed programs. Built by the Windows build
; (app/windows/CMakeLists.txt), which passes:
;   VERSION     the project's version
;   BUILD_DIR   the folder that holds the built programs
;   OUTFILE     the installer to write
; "setup.exe /S" installs and "uninstall.exe /S" uninstalls without asking anything.

Unicode true
; Windows on 64 bits only: a 32-bit installer would also write to the 32-bit views of the folders and
; the registry.
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Packlead"

Name "Packlead ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Packlead"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Packlead"
  SetOutPath "$INSTDIR"
  File "${BUILD_DIR}/packlead.exe"
  File "${BUILD_DIR}/packlead-sim.exe"
  File "${BUILD_DIR}/packlead-sim-pictures.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Packlead.lnk" "$INSTDIR\packlead.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\packlead.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Packlead"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the Packlead developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Packlead.lnk"
  Delete "$INSTDIR\packlead.exe"
  Delete "$INSTDIR\packlead-sim.exe"
  Delete "$INSTDIR\packlead-sim-pictures.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
