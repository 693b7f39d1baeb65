; SPDX-License-Identifier: MIT
; The Windows installer: the zip's three files, per user and without
; administrator rights, in the user's own program folder (Windows'
; FOLDERID_UserProgramFiles, %LOCALAPPDATA%\Programs unless moved), with a
; Start-menu shortcut and an entry in Settings > Apps. Its pages are in
; English or Polish, as the system's language picks. /S installs silently,
; and the uninstaller's /S removes everything the installer made.
;
; An install first removes the one it replaces, wherever that is, with its
; own uninstaller. An older version over a newer one asks first; under /S it
; is refused (exit status 2) unless /ALLOWDOWNGRADE is given.
;
;   makensis -WX -DVERSION=<version> "-DPUBLISHER=..." -DSTAGE=<folder> \
;            -DIMAGES=<folder> -DOUTFILE=<setup.exe> -DSTRINGS=<file> \
;            length-converter.nsi
;
; STAGE holds the files to install (cmake --install of a Windows build),
; IMAGES the product's icon and the finish page's bitmap (tools/icons.sh
; IMAGES ico installer), STRINGS the texts made from the package's
; description (make-setup.sh). The
; installer is the same to the byte for the same inputs when their
; modification times are (NSIS stores them): tools/dist.sh sets them to
; the release's date.

!ifndef VERSION | PUBLISHER | STAGE | IMAGES | OUTFILE | STRINGS
  !error "Define VERSION, PUBLISHER, STAGE, IMAGES, OUTFILE and STRINGS (makensis -D)."
!endif

Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT length-converter
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER uninstall.exe
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The line under every page names the product, not the tool that made it.
BrandingText "${PRODUCT} ${VERSION}"
; An upgrade goes where the last install went; with neither that nor /D=,
; .onInit finds the user's program folder.
InstallDir ""
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
; The licence's own copyright line, for the setup file's Properties.
!searchparse /file "${STAGE}/LICENSE.txt" "Copyright (c) " COPYRIGHT
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) ${COPYRIGHT}"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinCore.nsh
!include WordFunc.nsh

!define MUI_ABORTWARNING
; The product's icon for the installer and the uninstaller, the program's
; own carrying it too; its bitmap on the pages that have one.
!define MUI_ICON "${IMAGES}/length-converter.ico"
!define MUI_UNICON "${IMAGES}/length-converter.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${IMAGES}/length-converter-installer.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${IMAGES}/length-converter-installer.bmp"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; A console program started by the installer gets a console window of its
; own, as from the shortcut.
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT}.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first is the default where the system's language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Polish"

; SHORTCUT_COMMENT, in both languages.
!include /CHARSET=UTF8 "${STRINGS}"

; The install this one replaces, as its uninstall entry names it.
Var OLD_FOLDER
Var OLD_VERSION
LangString DOWNGRADE_QUESTION ${LANG_ENGLISH} \
  "${PRODUCT} $OLD_VERSION is installed, which is newer than this installer's ${VERSION}.$\r$\n$\r$\nReplace it with the older version?"
LangString DOWNGRADE_QUESTION ${LANG_POLISH} \
  "Zainstalowany jest ${PRODUCT} $OLD_VERSION, nowszy niż ${VERSION} z tego instalatora.$\r$\n$\r$\nCzy zastąpić go starszą wersją?"
LangString OLD_UNINSTALL_FAILED ${LANG_ENGLISH} \
  "The installed ${PRODUCT} in $OLD_FOLDER could not be removed."
LangString OLD_UNINSTALL_FAILED ${LANG_POLISH} \
  "Nie udało się usunąć programu ${PRODUCT} zainstalowanego w $OLD_FOLDER."

Function .onInit
  ; Neither /D= nor a last install: the user's program folder, where
  ; Windows keeps it (a user or an administrator may have moved it), or its
  ; default on a Windows that has none.
  ${If} $INSTDIR == ""
    GetKnownFolderPath $INSTDIR ${FOLDERID_UserProgramFiles}
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
    ${EndIf}
    StrCpy $INSTDIR "$INSTDIR\${PRODUCT}"
  ${EndIf}

  ReadRegStr $OLD_FOLDER HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $OLD_VERSION HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $OLD_VERSION == ""
    Return
  ${EndIf}
  ; 2: the installed version is the newer. Silent, the answer is No.
  ${VersionCompare} "${VERSION}" "$OLD_VERSION" $0
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/ALLOWDOWNGRADE" $2
  ${If} $0 == 2
  ${AndIf} ${Errors}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(DOWNGRADE_QUESTION)" /SD IDNO IDYES +2
    Abort
  ${EndIf}
FunctionEnd

; Removes the install this one replaces with its own uninstaller, run
; silently in place (_?=: not from a copy in %TEMP%, so that ExecWait waits
; for it), wherever it is: a different folder keeps neither its files nor
; its uninstaller, and Settings keeps one entry. Stops the install where the
; old one cannot be removed.
Function RemoveReplacedInstall
  ${If} $OLD_FOLDER == ""
  ${OrIfNot} ${FileExists} "$OLD_FOLDER\${UNINSTALLER}"
    Return
  ${EndIf}
  ClearErrors
  ExecWait '"$OLD_FOLDER\${UNINSTALLER}" /S _?=$OLD_FOLDER' $0
  ${If} ${Errors}
  ${OrIf} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "$(OLD_UNINSTALL_FAILED)" /SD IDOK
    Abort
  ${EndIf}
  ; Run in place, the uninstaller cannot delete itself.
  Delete "$OLD_FOLDER\${UNINSTALLER}"
  RMDir "$OLD_FOLDER"
FunctionEnd

; The installed files, named once for the install and the uninstall:
; !insertmacro INSTALLED_FILES INSTALL_FILE (or REMOVE_FILE).
!macro INSTALLED_FILES COMMAND
  !insertmacro ${COMMAND} "${PRODUCT}.exe"
  !insertmacro ${COMMAND} "LICENSE.txt"
  !insertmacro ${COMMAND} "README.txt"
!macroend
!macro INSTALL_FILE NAME
  File "${STAGE}/${NAME}"
!macroend
!macro REMOVE_FILE NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Section
  Call RemoveReplacedInstall
  SetOutPath "$INSTDIR"
  !insertmacro INSTALLED_FILES INSTALL_FILE
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${PRODUCT}.exe" "" "" 0 SW_SHOWNORMAL "" \
    "$(SHORTCUT_COMMENT)"

  ; Settings > Apps reads these; the key's name is the same in every
  ; version, so an upgrade leaves one entry.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  ; Nothing to change or repair: Settings offers only Uninstall.
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as Windows shows it: every file in the folder, the uninstaller's
  ; too.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  !insertmacro INSTALLED_FILES REMOVE_FILE
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: a folder the user chose may hold files of their own.
  ; The user's program folder around it is Windows', shared by every
  ; program installed for the user, and stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The list of entries itself, where this entry was the first: on a new
  ; account, or Wine's.
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
