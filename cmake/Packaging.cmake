# Installation, laid out as a Linux distribution does (prefix /usr for the Debian package,
# /usr/local or ~/.local for the archive's install.sh; the folders are Product.cmake's), and
# the Debian package made by CPack:
#
#   lib/vst3/KV-3T.vst3, lib/lv2/KV-3T.lv2,
#   lib/clap/KV-3T.clap                            the plug-ins
#   share/vst3/presets/Quillmark/KV-3T             the factory presets, where VST3 hosts look
#   bin/kv3t, bin/kv3t-render                      the standalone application, the renderer
#   share/applications, share/icons, share/man     the desktop entry, its icon, manual pages
#   share/doc/kv3t                                 the manual, README, licences, changelog

set (packagingDir ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set (generatedDir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set (iconSizes 48 64 128 256)

# The icon is drawn from the panel by the editor's own code; the manual pages and the
# changelog are compressed as Debian keeps them.
set (generatedFiles)
foreach (size IN LISTS iconSizes)
    list (APPEND generatedFiles ${generatedDir}/kv3t-${size}.png)
endforeach()
list (JOIN iconSizes "," iconSizeList)
add_custom_command (OUTPUT ${generatedFiles}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generatedDir}
    COMMAND kv3t-snapshot --out kv3t --icon ${iconSizeList} > /dev/null
    WORKING_DIRECTORY ${generatedDir}
    DEPENDS kv3t-snapshot
    VERBATIM)

# The manual pages name the version and the places from Product.cmake.
foreach (page kv3t.1 kv3t-render.1)
    configure_file (${packagingDir}/${page}.in ${generatedDir}/${page} @ONLY)
endforeach()

foreach (document ${generatedDir}/kv3t.1 ${generatedDir}/kv3t-render.1 ${packagingDir}/changelog)
    get_filename_component (name ${document} NAME)
    add_custom_command (OUTPUT ${generatedDir}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${generatedDir}
        COMMAND gzip -9 -n -c ${document} > ${generatedDir}/${name}.gz
        DEPENDS ${document})
    list (APPEND generatedFiles ${generatedDir}/${name}.gz)
endforeach()

add_custom_target (kv3t-install-files ALL DEPENDS ${generatedFiles})

# The user's manual: one self-contained page, made from docs/manual.md and its pictures.
file (GLOB manualPictures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/manual/*.png)
set (manualPage ${CMAKE_CURRENT_BINARY_DIR}/manual/manual.html)
add_custom_command (OUTPUT ${manualPage}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/manual-html.py ${CMAKE_CURRENT_SOURCE_DIR}/docs/manual.md ${manualPage}
    DEPENDS docs/manual.md docs/kv3t-editor.png ${manualPictures} tools/manual-html.py
    VERBATIM)
add_custom_target (kv3t-manual ALL DEPENDS ${manualPage})

# The plug-ins' shared objects are loaded, never run: like every library, not executable.
install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:KV3T_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>" DESTINATION ${KV3T_VST3_DIR}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install (DIRECTORY "$<TARGET_FILE_DIR:KV3T_LV2>" DESTINATION ${KV3T_LV2_DIR}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install (FILES $<TARGET_FILE:KV3T_CLAP> DESTINATION ${KV3T_CLAP_DIR}
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install (DIRECTORY ${KV3T_PRESETS_DIR}/ DESTINATION ${KV3T_PRESETS_DIR_IN_PREFIX}/${KV3T_PRESET_SUBDIR} FILES_MATCHING PATTERN "*.vstpreset")
install (PROGRAMS $<TARGET_FILE:KV3T_Standalone> DESTINATION bin RENAME ${KV3T_PACKAGE})
install (PROGRAMS $<TARGET_FILE:kv3t-render> DESTINATION bin)

install (FILES ${packagingDir}/kv3t.desktop DESTINATION share/applications)
foreach (size IN LISTS iconSizes)
    install (FILES ${generatedDir}/kv3t-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME kv3t.png)
endforeach()
install (FILES ${generatedDir}/kv3t.1.gz ${generatedDir}/kv3t-render.1.gz DESTINATION share/man/man1)

install (FILES README.md LICENSE ${packagingDir}/copyright ${generatedDir}/changelog.gz ${manualPage} DESTINATION ${KV3T_DOC_DIR})
install (FILES docs/kv3t-editor@2x.png docs/kv3t-demo-plot.png DESTINATION ${KV3T_DOC_DIR}/docs)
install (FILES
        resources/fonts/README.md
        resources/fonts/OFL-Jost.txt
        resources/fonts/OFL-BarlowCondensed.txt
        resources/fonts/GUST-FONT-LICENSE.txt
        resources/fonts/README-TeX-Gyre-Heros.txt
    DESTINATION ${KV3T_DOC_DIR}/fonts)

# "cmake --install --strip" strips the binaries as Debian's tools do; the plug-ins' shared
# objects are not installed as targets, so CMake's own stripping would miss them.
set (installedBinaries ${KV3T_VST3_DIR}/${KV3T_PRODUCT}.vst3/Contents/x86_64-linux/${KV3T_PRODUCT}.so ${KV3T_LV2_DIR}/${KV3T_PRODUCT}.lv2/lib${KV3T_PRODUCT}.so
                      ${KV3T_CLAP_DIR}/${KV3T_PRODUCT}.clap bin/${KV3T_PACKAGE} bin/kv3t-render)
install (CODE "
    if (CMAKE_INSTALL_DO_STRIP)
        foreach (binary ${installedBinaries})
            execute_process (COMMAND ${CMAKE_STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note
                                     \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\"
                             COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")

# ------------------------------------------------------------------------------
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME ${KV3T_PACKAGE})
set (CPACK_PACKAGE_VERSION ${KV3T_VERSION})
set (CPACK_PACKAGE_VENDOR "${KV3T_VENDOR}")
set (CPACK_PACKAGE_CONTACT "${KV3T_VENDOR} ${KV3T_PRODUCT} maintainers <maintainers@users.noreply.c-seed-8f124a3a.example>")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "leveling amplifier audio plug-in (VST3, LV2, CLAP) and tools")
set (CPACK_OUTPUT_FILE_PREFIX packages)
set (CPACK_PACKAGING_INSTALL_PREFIX ${KV3T_PACKAGE_PREFIX})
set (CPACK_STRIP_FILES ON)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The standalone application loads JACK's client library when it is there.
set (CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0")
# The synopsis above is the description's first line; CPack indents these lines.
set (CPACK_DEBIAN_PACKAGE_DESCRIPTION "KV-3T is a leveling amplifier for mono and stereo audio: a feedback
compressor/limiter with a programme-dependent release, running at twice the
host's sample rate through a soft, asymmetric saturator. PEAK REDUCTION sets
how hard the detector is driven, GAIN the make-up gain, a switch picks a
gentle compression or a steep limiting curve, and a moving-coil VU meter
shows the output level or the gain reduction.

This package holds the VST3, LV2 and CLAP plug-ins for digital audio
workstations, a standalone application that levels audio from the sound card
through ALSA or JACK, and kv3t-render, which processes audio files from the
command line.")
include (CPack)
