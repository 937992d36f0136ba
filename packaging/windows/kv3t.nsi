; KV-3T's Windows installer, for all users. packaging/windows/make-installer.sh builds it with
; makensis from the staged Windows package, with the product's names, version and uninstall
; key from the build (cmake/Product.cmake):
;   makensis -DPRODUCT=... -DPUBLISHER=... -DVERSION=... -DUNINSTALL_KEY=...
;            -DSTAGE=<staged folder> -DFILES=<file list> -DOUTFILE=<setup.exe>
; The file list (generated from the staged folder) names each file the installer puts in the
; program folder and the presets folder, so that the uninstaller removes exactly those.
;
; The installer itself is a 32-bit program, as Windows installers are, so that on a 32-bit
; Windows it runs far enough to say why it cannot install there.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh
!include ${FILES}

!define BUNDLE_DIR "$COMMONFILES64\VST3\${PRODUCT}.vst3"
!define CLAP_DIR "$COMMONFILES64\CLAP"
!define PRESET_DIR "$APPDATA\VST3 Presets\${PUBLISHER}\${PRODUCT}" ; $APPDATA is ProgramData for all users
!define MENU_DIR "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
; No InstallDir: .onInit chooses the earlier installation's folder, or Program Files, unless /D= gave one.

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GNU General Public License version 3"

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var previousFolder
Var createdFolder ; the outermost folder of the program folder's path that the installer made

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs a 64-bit (x64) Windows. This Windows is 32-bit, so nothing was installed." /SD IDOK
        Abort
    ${EndIf}

    SetRegView 64
    SetShellVarContext all
    ReadRegStr $previousFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"

    ${If} $INSTDIR == ""
        ${If} $previousFolder != ""
            StrCpy $INSTDIR $previousFolder
        ${Else}
            StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
        ${EndIf}
    ${EndIf}
FunctionEnd

; An earlier installation, of this version or another, is removed by its own uninstaller first,
; so that an upgrade leaves one copy and one entry, wherever the earlier one was.
Section "-Remove the earlier installation"
    ${If} $previousFolder != ""
    ${AndIf} ${FileExists} "$previousFolder\uninstall.exe"
        DetailPrint "Removing the installed ${PRODUCT} from $previousFolder"
        ExecWait '"$previousFolder\uninstall.exe" /S _?=$previousFolder'
        Delete "$previousFolder\uninstall.exe"
        RMDir "$previousFolder"
    ${EndIf}
SectionEnd

!macro InstallProgramFile folder name
    SetOutPath "$INSTDIR${folder}"
    File "${STAGE}${folder}/${name}"
!macroend

!macro RemoveProgramFile folder name
    Delete "$INSTDIR${folder}\${name}"
!macroend

!macro RemoveProgramFolder folder
    RMDir "$INSTDIR${folder}"
!macroend

!macro InstallPreset name
    File "${STAGE}/Presets/${name}"
!macroend

!macro RemovePreset name
    Delete "${PRESET_DIR}\${name}"
!macroend

Section "VST3 plug-in" SectionVst3
    SectionIn RO
    StrCpy $createdFolder ""
    StrCpy $0 $INSTDIR
    ${DoUntil} ${FileExists} "$0\*.*"
        StrCpy $createdFolder $0
        ${GetParent} $0 $0
        ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    ${Loop}

    SetOutPath "${BUNDLE_DIR}"
    File /r "${STAGE}/${PRODUCT}.vst3/*"

    !insertmacro ProgramFiles InstallProgramFile
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateDirectory "${MENU_DIR}"
    CreateShortcut "${MENU_DIR}\${PRODUCT} Manual.lnk" "$INSTDIR\manual.html"
    CreateShortcut "${MENU_DIR}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"
SectionEnd

Section "CLAP plug-in" SectionClap
    SetOutPath "${CLAP_DIR}"
    File "${STAGE}/${PRODUCT}.clap"
SectionEnd

Section "Standalone application" SectionStandalone
    SetOutPath "$INSTDIR"
    File "${STAGE}/${PRODUCT}.exe"
    CreateShortcut "${MENU_DIR}\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
SectionEnd

Section "Command-line renderer" SectionRenderer
    SetOutPath "$INSTDIR"
    File "${STAGE}/kv3t-render.exe"
SectionEnd

Section "Factory presets" SectionPresets
    SetOutPath "${PRESET_DIR}"
    !insertmacro FactoryPresets InstallPreset
SectionEnd

!macro AddSelectedSize section
    ${If} ${SectionIsSelected} ${section}
        SectionGetSize ${section} $1
        IntOp $0 $0 + $1
    ${EndIf}
!macroend

Section "-Register with Windows"
    StrCpy $0 0
    !insertmacro AddSelectedSize ${SectionVst3}
    !insertmacro AddSelectedSize ${SectionClap}
    !insertmacro AddSelectedSize ${SectionStandalone}
    !insertmacro AddSelectedSize ${SectionRenderer}
    !insertmacro AddSelectedSize ${SectionPresets}

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "CreatedFolder" $createdFolder
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionVst3} "The plug-in, in Common Files\VST3, where every VST3 host looks. Always installed."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionClap} "The CLAP plug-in, in Common Files\CLAP, where CLAP hosts look."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionStandalone} "${PRODUCT} as a program of its own, on your audio interface, with a Start-menu shortcut."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionRenderer} "kv3t-render.exe, which processes WAV files from the command line."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionPresets} "The factory presets, for your host's preset browser."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Removes what the installer put in place, file by file, and each folder only once it is empty:
; the user's own presets (in their documents) and settings (in their AppData) stay.
Section "Uninstall"
    RMDir /r "${BUNDLE_DIR}"
    RMDir "$COMMONFILES64\VST3"
    Delete "${CLAP_DIR}\${PRODUCT}.clap"
    RMDir "${CLAP_DIR}"

    !insertmacro ProgramFiles RemoveProgramFile
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\kv3t-render.exe"
    Delete "$INSTDIR\uninstall.exe"
    !insertmacro ProgramFolders RemoveProgramFolder
    RMDir "$INSTDIR"
    ; and the folders above it that the installer made, as far as they are empty
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "CreatedFolder"
    ${If} $0 != ""
        StrCpy $1 $INSTDIR
        ${DoUntil} $1 == $0
            ${GetParent} $1 $1
            ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
            RMDir $1
        ${Loop}
    ${EndIf}

    !insertmacro FactoryPresets RemovePreset
    RMDir "${PRESET_DIR}"
    RMDir "$APPDATA\VST3 Presets\${PUBLISHER}"
    RMDir "$APPDATA\VST3 Presets"

    Delete "${MENU_DIR}\${PRODUCT}.lnk"
    Delete "${MENU_DIR}\${PRODUCT} Manual.lnk"
    Delete "${MENU_DIR}\Uninstall ${PRODUCT}.lnk"
    RMDir "${MENU_DIR}"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
