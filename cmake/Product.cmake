# KV-3T's identity and its places on disk, written once. The plug-ins and programs take them
# from the header ProductInfo.h, the shell scripts (install.sh, uninstall.sh, demo.sh and
# the packaging scripts) from product.sh, the installer from makensis's defines and the
# manual pages by configuration; all are generated here from these variables.

set (KV3T_VENDOR "Quillmark")
set (KV3T_PRODUCT "KV-3T")
set (KV3T_VERSION ${PROJECT_VERSION})
# The vendor's web site: the VST3 factory's URL and the CLAP plug-ins' URL; none yet.
set (KV3T_VENDOR_URL "")
# The name of the Debian package, of the programs, and of the folders that hold the manual.
set (KV3T_PACKAGE "kv3t")

# The plug-ins' identifiers, which hosts keep in projects: they never change. The VST3 class
# identifiers are made by the framework from the manufacturer and plug-in codes.
set (KV3T_MANUFACTURER_CODE "Qmrk")
set (KV3T_PLUGIN_CODE "Kv3t")
set (KV3T_LV2_URI "urn:quillmark:kv3t")
set (KV3T_CLAP_ID "com.quillmark.kv3t")

# Windows keeps the installation under this key of "Apps & features"; the editor's menu
# finds the manual through it.
set (KV3T_UNINSTALL_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${KV3T_PRODUCT}")

# Inside an installation prefix (/usr for the Debian package, /usr/local or ~/.local for
# the archive), laid out as Linux distributions do.
set (KV3T_VST3_DIR "lib/vst3")
set (KV3T_LV2_DIR "lib/lv2")
set (KV3T_CLAP_DIR "lib/clap")
set (KV3T_PRESETS_DIR_IN_PREFIX "share/vst3/presets")
set (KV3T_DOC_DIR "share/doc/${KV3T_PACKAGE}")
# Under a VST3 presets folder, a plug-in's presets lie in its vendor's and its own folder.
set (KV3T_PRESET_SUBDIR "${KV3T_VENDOR}/${KV3T_PRODUCT}")

# The archive's install.sh (and scripts/demo.sh): for the user, the plug-ins in the folders
# of the home folder where hosts look and the rest under ~/.local; for every user, /usr/local.
set (KV3T_USER_VST3 ".vst3")
set (KV3T_USER_LV2 ".lv2")
set (KV3T_USER_CLAP ".clap")
set (KV3T_USER_PRESETS ".vst3/presets")
set (KV3T_USER_PREFIX ".local")
set (KV3T_SYSTEM_PREFIX "/usr/local")
set (KV3T_PACKAGE_PREFIX "/usr")

# The key as a C++ string literal spells its backslashes twice.
string (REPLACE "\\" "\\\\" KV3T_UNINSTALL_KEY_IN_CXX "${KV3T_UNINSTALL_KEY}")

set (KV3T_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file (${PROJECT_SOURCE_DIR}/src/ProductInfo.h.in ${KV3T_GENERATED_DIR}/ProductInfo.h @ONLY)
configure_file (${PROJECT_SOURCE_DIR}/packaging/product.sh.in ${PROJECT_BINARY_DIR}/packaging/product.sh @ONLY)
