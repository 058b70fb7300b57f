# What `cmake --install` puts into a prefix, and the release archive (cpack):
#   include/zeltcore.h, include/zeltcore_host.h
#   native: lib/libzeltcore.so
#   win32:  bin/zeltcore.dll (stripped), lib/zeltcore.def, lib/libzeltcore.dll.a
#           (MinGW import library), lib/zeltcore.lib (MSVC-style import library
#           made from the .def)
#   lib/cmake/zeltcore/ (find_package(zeltcore) gives zeltcore::zeltcore)
#   lib/pkgconfig/zeltcore.pc
#   share/doc/zeltcore/ README.md and reference.md
# The rules name only the built target and its files, whatever options link it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS zeltcore EXPORT zeltcoreTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/zeltcore.h ${CMAKE_SOURCE_DIR}/include/zeltcore_host.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/reference.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(ZELT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zeltcore)
install(EXPORT zeltcoreTargets NAMESPACE zeltcore:: DESTINATION ${ZELT_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zeltcoreConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/zeltcoreConfig.cmake
                              INSTALL_DESTINATION ${ZELT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zeltcoreConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zeltcoreConfig.cmake
              ${CMAKE_BINARY_DIR}/zeltcoreConfigVersion.cmake
        DESTINATION ${ZELT_CMAKE_DIR})
configure_file(${CMAKE_SOURCE_DIR}/cmake/zeltcore.pc.in ${CMAKE_BINARY_DIR}/zeltcore.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zeltcore.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(WIN32)
  install(FILES ${ZELT_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # The import library that MSVC's linker reads, made from the .def file.
  find_program(ZELT_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  set(ZELT_MSVC_IMPLIB ${CMAKE_BINARY_DIR}/lib/zeltcore.lib)
  add_custom_command(OUTPUT ${ZELT_MSVC_IMPLIB}
                     COMMAND ${ZELT_DLLTOOL} -m i386 -d ${ZELT_DEF} -l ${ZELT_MSVC_IMPLIB}
                     DEPENDS ${ZELT_DEF} VERBATIM)
  add_custom_target(zeltcore_msvc_implib ALL DEPENDS ${ZELT_MSVC_IMPLIB})
  install(FILES ${ZELT_MSVC_IMPLIB} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # The installed DLL carries no symbols or debug sections.
  find_program(ZELT_STRIP NAMES ${CMAKE_STRIP} i686-w64-mingw32-strip REQUIRED)
  install(CODE "execute_process(COMMAND \"${ZELT_STRIP}\" --strip-all
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zeltcore.dll\"
                COMMAND_ERROR_IS_FATAL ANY)")
endif()

# cpack makes the release archive of what is installed: a .zip for win32,
# a .tar.gz natively.
set(CPACK_PACKAGE_NAME zeltcore)
set(CPACK_PACKAGE_VENDOR zeltcore)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zeltcore-${PROJECT_VERSION}-win32)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME zeltcore-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
