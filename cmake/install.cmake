# What `cmake --install` puts under the prefix (GNUInstallDirs; any prefix, also one given only at
# install time with --prefix), and the Debian package that `cpack -G DEB` makes of the same tree:
#   bin/velmorinth                          the program
#   <libdir>/libvelmorinth_engine.so.1      the engine: versioned, with its SONAME
#   include/velmorinth/                     the engine's public C headers (engine/include, no more)
#   <libdir>/pkgconfig/velmorinth.pc        cc demo.c $(pkg-config --cflags --libs velmorinth)
#   share/applications/, share/metainfo/, share/mime/packages/, share/icons/hicolor/
# An engine-only build installs the engine part alone.
include(GNUInstallDirs)

set(VELMORINTH_APP_ID org.velmorinth.Velmorinth)

set_target_properties(velmorinth_engine PROPERTIES VERSION ${PROJECT_VERSION}
                                                   SOVERSION ${PROJECT_VERSION_MAJOR})
install(TARGETS velmorinth_engine LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The C headers only: engine/include also holds its README.md, which is no header.
file(GLOB velmorinth_public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/include/*.h)
install(FILES ${velmorinth_public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmorinth)

# The pkg-config file names the prefix actually installed to, so it is written at install time.
configure_file(${CMAKE_CURRENT_LIST_DIR}/write_pkgconfig.cmake.in
               ${PROJECT_BINARY_DIR}/write_pkgconfig.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/write_pkgconfig.cmake)

if(TARGET velmorinth)
  # Outside the system's library folders the program finds its engine relative to itself.
  list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" system_libdir)
  if(system_libdir EQUAL -1)
    file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
    set_target_properties(velmorinth PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  endif()
  install(TARGETS velmorinth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(resources ${PROJECT_SOURCE_DIR}/resources)
  install(FILES ${resources}/${VELMORINTH_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${resources}/${VELMORINTH_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${resources}/velmorinth-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME velmorinth.xml)
  install(DIRECTORY ${resources}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

# cpack -G DEB: one package with the program, the engine and its development files. Configure with
# -DCMAKE_INSTALL_PREFIX=/usr so that the library goes to the multiarch folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorinth)
set(CPACK_PACKAGE_VENDOR "Velmorinth developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio player with live effects on the final mix")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmorinth plays one file at a time: module songs (MOD, S3M, XM, IT and more), MIDI, and \
WAV, MP2/MP3, Ogg Vorbis and WMA streams. Six effects shape the final mix while it plays: a \
ten-band equaliser, chorus, flanger, echo, gargle and I3DL2 reverb. The package also holds the \
sound engine as a shared library with its C headers and pkg-config file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmorinth developers <velmorinth@users.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The libraries the binaries link come from dpkg-shlibdeps; MIDI needs a General MIDI SoundFont.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | sf2-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, libasound2-plugins")
include(CPack)
