# Debian's framework uses the system's zlib, libpng and libjpeg, never its bundled copies. For
# Windows they are static libraries built for mingw-w64 (zlib from Debian's mingw package,
# libpng and libjpeg from Debian's sources, by scripts/build-windows.sh).
find_library (KV3T_ZLIB_LIBRARY NAMES libz.a REQUIRED)
find_library (KV3T_PNG_LIBRARY NAMES libpng16.a REQUIRED)
find_library (KV3T_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
find_path (KV3T_IMAGE_INCLUDE_DIR NAMES png.h jpeglib.h REQUIRED)

target_include_directories (juce_graphics INTERFACE ${KV3T_IMAGE_INCLUDE_DIR})
target_link_libraries (juce_graphics INTERFACE ${KV3T_PNG_LIBRARY} ${KV3T_JPEG_LIBRARY})
target_link_libraries (juce_core INTERFACE ${KV3T_ZLIB_LIBRARY})
