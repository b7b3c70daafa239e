# Installation and the Debian package. The programs and their private libraries go together
# into lib/pellorin (they find each other through $ORIGIN), the runtime data into
# share/pellorin, and the launchers on the PATH are links into lib/pellorin. A program that
# finds no data beside itself looks in the data folder installed for it.
include(GNUInstallDirs)
set(PELLORIN_INSTALL_PROGRAMS ${CMAKE_INSTALL_LIBDIR}/pellorin)
set(PELLORIN_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/pellorin)
set(PELLORIN_INSTALL_LAUNCHERS games)
file(RELATIVE_PATH data_from_programs /${PELLORIN_INSTALL_PROGRAMS} /${PELLORIN_INSTALL_DATA})
target_compile_definitions(pellorin_platform PRIVATE
    PELLORIN_DATA_FROM_PROGRAMS="${data_from_programs}")

set(programs Pellorin pellorin-levels)
if(TARGET PellorinEditor)
    list(APPEND programs PellorinEditor)
endif()
install(TARGETS ${programs} imx pellorin_platform
        RUNTIME DESTINATION ${PELLORIN_INSTALL_PROGRAMS}
        LIBRARY DESTINATION ${PELLORIN_INSTALL_PROGRAMS})
install(DIRECTORY ${PELLORIN_RUNTIME_DIR}/Modes ${PELLORIN_RUNTIME_DIR}/Fonts
                  ${PELLORIN_RUNTIME_DIR}/Mouse ${PELLORIN_RUNTIME_DIR}/audio
        DESTINATION ${PELLORIN_INSTALL_DATA})
install(DIRECTORY ${PELLORIN_RUNTIME_DIR}/Levels DESTINATION ${PELLORIN_INSTALL_DATA}
        FILES_MATCHING PATTERN "*.map")
install(FILES ${PELLORIN_RUNTIME_DIR}/game.dat DESTINATION ${PELLORIN_INSTALL_DATA})

# Relative links keep the installed tree movable (a package's staging folder, any prefix).
file(RELATIVE_PATH launcher_to_programs /${PELLORIN_INSTALL_LAUNCHERS} /${PELLORIN_INSTALL_PROGRAMS})
set(launchers pellorin Pellorin pellorin-levels pellorin-levels)
if(TARGET PellorinEditor)
    list(APPEND launchers pellorin-editor PellorinEditor)
endif()
while(launchers)
    list(POP_FRONT launchers name program)
    install(CODE "
        set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PELLORIN_INSTALL_LAUNCHERS}\")
        file(MAKE_DIRECTORY \"\${dir}\")
        file(CREATE_LINK \"${launcher_to_programs}/${program}\" \"\${dir}/${name}\" SYMBOLIC)
        message(STATUS \"Installing: \${dir}/${name} -> ${launcher_to_programs}/${program}\")")
endwhile()

set(CPACK_PACKAGE_NAME pellorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pellorin developers <pellorin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bat-and-ball arcade game with cannons, money and bonuses")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer the bat with the mouse and keep the balls in play; balls break blocks, cannons shoot at\nthe bat, broken blocks drop money and bonuses. Seven missions, high scores, a saved game, a\ndemonstration and a level editor.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/runtime)
include(CPack)
